// The one engine behind every move and copy of geometry: scaling, translation
// and rotation of the listed nodes, in place or as copies (fixed positions or
// formulas that follow their sources), with copies of the listed members and
// loads and the merging of coincident copies.

#include "document/coincidence.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "entities/namecompare.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "entities/prefetchahead.h"
#include "entities/updatequeue.h"
#include "expressions/absexpression.h"
#include "models/flatindex.h"
#include "models/messagepresenter.h"
#include "models/modelexpression.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

namespace {
constexpr double radiansPerDegree = 0.017453292519943295;
// The dependants' block of a source, asked for this many sources ahead (its
// link record was asked for earlier).
constexpr std::size_t dependantsAhead = 4;

bool takesPart(int type) {
  switch (type) {
  case entityType::typeNode:
  case entityType::typeMember:
  case entityType::typeNodeLoad:
  case entityType::typeSettlement:
  case entityType::typeDistLoad:
  case entityType::typeLackOfFit:
  case entityType::typeThermalEffect:
    return true;
  default:
    return false;
  }
}

// Numbers written into formulas read back to the same double.
QString number(double v) {
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString vectorText(const vector3 &v) {
  return QStringLiteral("{%1,%2,%3}").arg(number(v.x()), number(v.y()), number(v.z()));
}

QString refText(const char *kind, const abstractEntity *e) {
  return QStringLiteral("%1\"%2\"").arg(QLatin1String(kind), e->name());
}

// Name order; entities of equal keys (a node and a member both called "A")
// by type and then by age, so that the order never depends on addresses.
// The first code units of each key stand packed into numbers beside its
// length, read from the name without making the key: nearly every
// comparison of a large list is decided there, and whole keys are made only
// for the longer keys that tie in their first units.
void sortInListOrder(std::vector<abstractEntity *> &list) {
  constexpr qsizetype headWords = 3, headUnits = 4 * headWords;
  using head_t = std::array<quint64, headWords>;
  struct keyed_t {
    head_t head;      // code units 0-11 of the key (packSortKeyHead)
    qsizetype length; // of the key; headUnits + 1 when longer
    abstractEntity *entity;
  };
  std::vector<keyed_t> keyed;
  keyed.reserve(list.size());
  for (abstractEntity *e : list) {
    keyed_t k{head_t{}, 0, e};
    k.length = packSortKeyHead(e->nameView(), k.head.data(), headWords);
    keyed.push_back(k);
  }
  auto typeAndAge = [](const abstractEntity *a, const abstractEntity *b) {
    if (a->typeCode() != b->typeCode())
      return a->typeCode() < b->typeCode();
    return a->creationNumber < b->creationNumber;
  };
  std::sort(keyed.begin(), keyed.end(), [&](const keyed_t &a, const keyed_t &b) {
    // Where the heads differ, so do the keys, the same way: a key that
    // ends inside the head has zeros after it, as it comes before every
    // longer key it begins.
    if (a.head != b.head)
      return a.head < b.head;
    // Alike heads: the shorter key is the one the other begins (whose
    // further units may be nulls).
    if (a.length != b.length)
      return a.length < b.length;
    return typeAndAge(a.entity, b.entity);
  });
  // Runs of keys longer than the head that tie in it: their whole keys,
  // code unit by code unit, order them.
  std::vector<std::pair<QString, abstractEntity *>> tied;
  for (auto run = keyed.begin(); run != keyed.end();) {
    const auto end = std::find_if(run + 1, keyed.end(), [&](const keyed_t &k) {
      return k.head != run->head || k.length != run->length;
    });
    if (run->length > headUnits && end - run > 1) {
      tied.clear();
      for (auto k = run; k != end; ++k)
        tied.emplace_back(k->entity->nameSortKey(), k->entity);
      std::sort(tied.begin(), tied.end(), [&](const auto &a, const auto &b) {
        const std::u16string_view ka(reinterpret_cast<const char16_t *>(a.first.utf16()),
                                     std::size_t(a.first.size()));
        const std::u16string_view kb(reinterpret_cast<const char16_t *>(b.first.utf16()),
                                     std::size_t(b.first.size()));
        if (const int c = ka.compare(kb))
          return c < 0;
        return typeAndAge(a.second, b.second);
      });
      for (auto k = run; k != end; ++k)
        k->entity = tied[std::size_t(k - run)].second;
    }
    run = end;
  }
  for (std::size_t i = 0; i < keyed.size(); ++i)
    list[i] = keyed[i].entity;
}

struct transform_t {
  bool scale = false, translateBefore = false, rotate = false, translateAfter = false;
  vector3 scaleFactors, scaleOrigin, centre;
  matrix3x3 frame; // rows: axis, reference, axis x reference

  vector3 apply(vector3 p, double theta, const vector3 &v) const {
    if (scale)
      for (int i = 0; i < 3; ++i)
        p[i] = scaleOrigin[i] + (p[i] - scaleOrigin[i]) * scaleFactors[i];
    if (translateBefore)
      p = p + v;
    if (rotate) {
      const vector3 l = frame * (p - centre);
      const double c = std::cos(theta), s = std::sin(theta);
      const vector3 turned(l.x(), c * l.y() - s * l.z(), s * l.y() + c * l.z());
      p = centre + frame.transposed() * turned;
    }
    if (translateAfter)
      p = p + v;
    return p;
  }
};

// The copies of every listed source, copy k of source i at
// (k - 1) * sources + i (the order they are made in); null once merged away.
// Sources are found by address through a flat table of their positions: a
// copy of 10,000 members asks for node copies 200,000 times.
template <typename T> struct copyTable {
  static constexpr std::size_t absent = std::size_t(-1);
  const std::vector<T *> &listed;
  flatSlots positions{&addressAt, this};
  std::vector<T *> copies;

  static std::uint64_t address(const abstractEntity *e) {
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(e));
  }
  static std::uint64_t addressAt(const void *context, std::uint32_t position) {
    return address(static_cast<const copyTable *>(context)->listed[position]);
  }
  explicit copyTable(const std::vector<T *> &sources) : listed(sources) {
    positions.reserve(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
      if (positions.findKey(address(listed[i])) == flatSlots::npos) // the first listing counts
        positions.insert(address(listed[i]), std::uint32_t(i));
  }
  // The positions point back at the table.
  copyTable(const copyTable &) = delete;
  copyTable &operator=(const copyTable &) = delete;
  std::size_t sourceCount() const { return listed.size(); }
  // The source's position in the list, absent when it is not listed.
  std::size_t indexOf(const abstractEntity *source) const {
    if (!source)
      return absent;
    const std::size_t pos = positions.findKey(address(source));
    return pos == flatSlots::npos ? absent : std::size_t(positions.valueAt(pos));
  }
  // Copy k (from 1) of the source at that position, null when absent.
  T *copyAt(std::size_t index, int k) const {
    if (index == absent)
      return nullptr;
    const std::size_t at = std::size_t(k - 1) * sourceCount() + index;
    return at < copies.size() ? copies[at] : nullptr;
  }
  // Copy k (from 1) of the source, null when the source is not listed.
  T *copy(const abstractEntity *source, int k) const { return copyAt(indexOf(source), k); }
};

template <typename L, typename Table, typename Target>
bool copyLoad(Table *table, L *source, const copyTable<Target> &targets, const abstractEntity *on,
              int copies, ptrarray<abstractEntity> *created) {
  const QString name = source->name(); // made once, not once per copy
  // The copies of one node lie a table's worth of entities apart: their
  // memory is asked for ahead, all at once, before each load joins its
  // node's dependants.
  const std::size_t at = targets.indexOf(on);
  for (int k = 1; k <= copies; ++k)
    prefetchMemory(targets.copyAt(at, k));
  for (int k = 1; k <= copies; ++k)
    if (const Target *target = targets.copyAt(at, k))
      prefetchMemory(target->link);
  for (int k = 1; k <= copies; ++k)
    if (const Target *target = targets.copyAt(at, k))
      if (target->link)
        target->link->dependants.prefetch();
  bool held = false; // the name, once a copy is made
  for (int k = 1; k <= copies; ++k) {
    Target *target = targets.copyAt(at, k);
    if (!target)
      continue;
    L *copy = held ? table->createEntityBesideHeld(name) : table->createEntity(name);
    held = true;
    if (!copy)
      return false;
    copy->copyValuesFrom(source);
    if constexpr (std::is_base_of_v<nodeLoadBase, L>)
      copy->setNode(target);
    else
      copy->setMember(target);
    copy->update();
    if (created)
      created->append(copy);
  }
  return true;
}
} // namespace

bool document::transreplicate(int copies, bool translateBefore, bool scale, bool rotate,
                              bool translateAfter, bool rotateTranslationVector,
                              vector3 translation, vector3 centre, vector3 axis, vector3 reference,
                              double angle, vector3 scaleFactors, vector3 scaleOrigin,
                              absExpression *translationVariable, absExpression *rotationVariable,
                              objNode *rotationNode, objMember *rotationMember,
                              const ptrarray<abstractEntity> &entities,
                              ptrarray<abstractEntity> *created, bool consolidate) {
  const QString appTitle = QCoreApplication::applicationName();
  const std::ptrdiff_t createdBefore = created ? std::ptrdiff_t(created->items.size()) : 0;
  // The sorted list: each entity once, in name order.
  std::vector<abstractEntity *> list;
  for (abstractEntity *e : entities.items)
    if (e && takesPart(e->typeCode()))
      list.push_back(e);
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  sortInListOrder(list);
  // A move changes nodes only; a copy anything listed.
  const bool anyNode = std::any_of(list.begin(), list.end(), [](const abstractEntity *e) {
    return e->typeCode() == entityType::typeNode;
  });

  if (copies >= 1) {
    ptrarray<abstractEntity> listed(list);
    ptrarray<abstractEntity> missing;
    collectReferences(listed, missing);
    if (!missing.items.empty()) {
      reportEntityList(
          reportWidget(QStringLiteral("Copy failure report")), QStringLiteral("Unselected items"),
          QStringLiteral("The following items need to be selected before copying can occur."),
          missing);
      messagePresenter::warn(
          QStringLiteral("Copy-transreplication cannot be performed because not all nodes or "
                         "members involved have been selected.<br>A report has been opened "
                         "which lists the items which are dependent upon those marked for "
                         "copying."),
          appTitle);
      return false;
    }
  } else if (translationVariable || rotationVariable) {
    messagePresenter::warn(QStringLiteral("Moving cannot be performed parametrically."), appTitle);
    return false;
  }
  if (copies >= 1 ? list.empty() : !anyNode)
    return false;

  // Positions are read as computed: edits still pending count.
  entityUpdater().flushPendingUpdates();
  beginUndoGroup();
  beginBulkUpdateStructure();

  transform_t xf;
  xf.scale = scale;
  xf.translateBefore = translateBefore;
  xf.rotate = rotate;
  xf.translateAfter = translateAfter;
  xf.scaleFactors = scaleFactors;
  xf.scaleOrigin = scaleOrigin;
  xf.centre = centre;
  if (rotate) {
    axis.normalize();
    reference.normalize();
    // The landed cross product takes its factors the other way round.
    vector3 third = vector3::cross(reference, axis);
    third.normalize();
    xf.frame = matrix3x3::fromRows(axis, reference, third);
  }
  const matrix3x3 back = xf.frame.transposed();
  const bool mapTranslation = rotate && rotateTranslationVector;

  if (copies <= 0) {
    const double theta = angle * radiansPerDegree;
    const vector3 v = mapTranslation ? back * translation : translation;
    for (abstractEntity *e : list) {
      if (e->typeCode() != entityType::typeNode)
        continue;
      auto *n = static_cast<objNode *>(e);
      const vector3 p = xf.apply(n->computedPosition(), theta, v);
      const int row = nodeModel->rowOf(n);
      if (row < 0)
        continue;
      nodeModel->setData(nodeModel->index(row, modelNode::columnExpression), QString(),
                         Qt::EditRole);
      for (int i = 0; i < 3; ++i)
        nodeModel->setData(nodeModel->index(row, modelNode::columnX + i), p[i], Qt::EditRole);
    }
    endUndoGroup();
    endBulkUpdateStructure();
    slot_modelChanged();
    return true;
  }

  // Each copy's formula is read as it is made; the formulas the copies make
  // are not walked for cycles (they read only what stood before them).
  auto cycleCheck = std::make_unique<updateQueue::cycleCheckHold>();
  const bool parametric = translationVariable || rotationVariable;
  std::vector<objNode *> listedNodes;
  std::vector<objMember *> listedMembers;
  std::vector<abstractEntity *> listedLoads;
  for (abstractEntity *e : list) {
    if (e->typeCode() == entityType::typeNode)
      listedNodes.push_back(static_cast<objNode *>(e));
    else if (e->typeCode() == entityType::typeMember)
      listedMembers.push_back(static_cast<objMember *>(e));
    else
      listedLoads.push_back(e);
  }
  // The tables grow by the copies at once, not by doubling on the way.
  std::size_t nodeLoadCount = 0;
  for (const abstractEntity *e : listedLoads)
    nodeLoadCount += e->typeCode() == entityType::typeNodeLoad ? 1 : 0;
  const auto copyCount = std::size_t(copies);
  nodeModel->container.reserve(std::size_t(nodeModel->count()) + copyCount * listedNodes.size());
  memberModel->container.reserve(std::size_t(memberModel->count()) +
                                 copyCount * listedMembers.size());
  nodeLoadModel->container.reserve(std::size_t(nodeLoadModel->count()) + copyCount * nodeLoadCount);
  std::vector<abstractEntity *> N(listedNodes.begin(), listedNodes.end());
  std::vector<abstractEntity *> M(listedMembers.begin(), listedMembers.end());
  copyTable<objNode> nodeCopies(listedNodes);
  copyTable<objMember> memberCopies(listedMembers);
  nodeCopies.copies.reserve(std::size_t(copies) * listedNodes.size());
  memberCopies.copies.reserve(std::size_t(copies) * listedMembers.size());
  N.reserve(N.size() + nodeCopies.copies.capacity());
  M.reserve(M.size() + memberCopies.copies.capacity());
  // The sources' names (and their references in formulas) are made once for
  // all copies.
  std::vector<QString> nodeNames, memberNames, nodeRefs;
  // Whether a formula's reference to the source by its name finds the
  // source (asked once per source, as a compile of the formula asks).
  enum : signed char { unknown = -1 };
  std::vector<signed char> sourceFound;
  auto foundByName = [&](std::size_t i, const absExpression *formula) {
    if (sourceFound[i] == unknown) {
      const absExpressionIntermediary::compileScope asking(formula);
      const abstractEntity *found = absExpressionIntermediary::instance()->findReferenced(
          QStringLiteral("node\""), nodeNames[i]);
      sourceFound[i] = found == listedNodes[i] ? 1 : 0;
    }
    return sourceFound[i] == 1;
  };
  nodeNames.reserve(listedNodes.size());
  for (const objNode *source : listedNodes)
    nodeNames.push_back(source->name());
  memberNames.reserve(listedMembers.size());
  for (const objMember *source : listedMembers)
    memberNames.push_back(source->name());
  // Where each member's end and axis nodes stand among the listed nodes,
  // found once for all copies.
  struct memberNodes_t {
    std::size_t a, b, axis;
  };
  std::vector<memberNodes_t> memberNodes;
  memberNodes.reserve(listedMembers.size());
  for (const objMember *source : listedMembers)
    memberNodes.push_back(memberNodes_t{nodeCopies.indexOf(source->nodeA),
                                        nodeCopies.indexOf(source->nodeB),
                                        nodeCopies.indexOf(source->axis().node)});

  // A formula the program writes that does not compile, or an entity that
  // cannot be made, ends the operation: everything it did is taken back.
  QString failure;
  auto record = [&](abstractEntity *e) {
    if (created)
      created->append(e);
  };
  auto newExpression = [&](const QString &requested, const QString &formula) -> absExpression * {
    absExpression *x = expressionModel->createEntity(requested);
    if (!x) {
      failure = QStringLiteral("An expression could not be created.");
      return nullptr;
    }
    record(x);
    x->setFormula(formula);
    if (!x->isCompiled())
      failure = QStringLiteral("The formula \"%1\" of %2 does not compile (%3).")
                    .arg(formula.toHtmlEscaped(), x->name().toHtmlEscaped(),
                         x->errorText().toHtmlEscaped());
    return x;
  };

  QString T, C;
  absExpression *frameExpression = nullptr;
  absExpression *offsetSource = nullptr;
  if (parametric) {
    T = translationVariable ? refText("var", translationVariable) : vectorText(translation);
    C = rotationNode ? refText("node", rotationNode) : vectorText(centre);
    if (rotate) {
      QString frameText;
      if (rotationMember) {
        frameText = QStringLiteral("%1.matrix").arg(refText("member", rotationMember));
      } else {
        QStringList values;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j)
            values << number(xf.frame(i, j));
        frameText = values.join(QLatin1Char(','));
      }
      frameExpression = newExpression(QStringLiteral("xrep:rotmat1"), frameText);
    }
  }

  vector3 mapped = translation;
  for (int k = 1; k <= copies && failure.isEmpty(); ++k) {
    QString O, R;
    const bool translates = translateBefore || translateAfter;
    if (parametric) {
      if (translates && mapTranslation && frameExpression) {
        // The offset of the first copy needs a name for the built-in to map.
        if (!offsetSource)
          offsetSource = translationVariable ? translationVariable
                                             : newExpression(QStringLiteral("xrep:offset1"), T);
        if (!failure.isEmpty())
          break;
        absExpression *offset =
            newExpression(QStringLiteral("xrep:xfrmoff1"),
                          QStringLiteral("xrep:xfrmoffset(%1,%2,%3)")
                              .arg(refText("var", frameExpression), refText("var", offsetSource))
                              .arg(k));
        if (!failure.isEmpty())
          break;
        O = refText("var", offset);
      } else if (translates) {
        O = QStringLiteral("%1*%2").arg(T).arg(k);
      }
      if (rotate)
        R = rotationVariable
                ? QStringLiteral("rad(%1)*%2").arg(refText("var", rotationVariable)).arg(k)
                : number(k * angle * radiansPerDegree);
    }
    const double theta = k * angle * radiansPerDegree;
    if (k > 1 && mapTranslation)
      mapped = back * mapped;
    const vector3 v = mapTranslation ? mapped : translation * double(k);

    if (parametric && nodeRefs.empty()) {
      for (const objNode *source : listedNodes)
        nodeRefs.push_back(refText("node", source));
      sourceFound.assign(listedNodes.size(), unknown);
    }
    // The formulas of one copy differ only in their source's reference: the
    // first compiled that names its source once is the model of the others.
    const absExpression *model = nullptr;
    const objNode *modelSource = nullptr;
    for (std::size_t i = 0; i < listedNodes.size(); ++i) {
      objNode *source = listedNodes[i];
      if (parametric) {
        // Each formula joins its source's dependants: the sources' records
        // and blocks are asked for some places ahead.
        prefetchEntitiesAhead(listedNodes.data(), i, listedNodes.size());
        if (i + dependantsAhead < listedNodes.size())
          if (const objNode *ahead = listedNodes[i + dependantsAhead]; ahead->link)
            ahead->link->dependants.prefetch();
      }
      // From the second copy on, the source's name is held (by the source
      // or by the first copy): it is not looked up again.
      objNode *copy = k == 1 ? nodeModel->createEntity(nodeNames[i])
                             : nodeModel->createEntityBesideHeld(nodeNames[i]);
      if (!copy) {
        failure = QStringLiteral("A node could not be created.");
        break;
      }
      record(copy);
      copy->copyValuesFrom(source);
      if (!parametric) {
        const vector3 p = xf.apply(source->computedPosition(), theta, v);
        copy->removeExpression();
        copy->setPosition(p);
      } else {
        copy->setPosition(vector3(0, 0, 0));
        if (model && foundByName(i, model) &&
            copy->setExpressionRebound(*model, modelSource, source)) {
          copy->recomputeAndPropagate();
          nodeCopies.copies.push_back(copy);
          N.push_back(copy);
          continue;
        }
        QString f = nodeRefs[i];
        if (translateBefore)
          f += QLatin1Char('+') + O;
        if (rotate)
          f = QStringLiteral("xrep:rotate(%1,%2,%3,%4)")
                  .arg(refText("var", frameExpression), f, C, R);
        if (translateAfter)
          f += QLatin1Char('+') + O;
        copy->setExpressionText(f);
        const absExpression *x = copy->expression();
        if (!x || !x->isCompiled()) {
          failure = QStringLiteral("The formula \"%1\" of node %2 does not compile (%3).")
                        .arg(f.toHtmlEscaped(), copy->name().toHtmlEscaped(),
                             x ? x->errorText().toHtmlEscaped() : QString());
          break;
        }
        if (!model && foundByName(i, x) && x->canRebind(source, source)) {
          model = x;
          modelSource = source;
        }
      }
      copy->recomputeAndPropagate();
      nodeCopies.copies.push_back(copy);
      N.push_back(copy);
    }
    if (!failure.isEmpty())
      break;

    // Each member joins its end nodes' dependants: the node copies lie a
    // table of nodes (and their formulas) back; their records are asked for
    // some members ahead.
    auto endsAhead = [&](std::size_t i, auto ask) {
      if (i < listedMembers.size()) {
        const memberNodes_t &ends = memberNodes[i];
        ask(nodeCopies.copyAt(ends.a, k));
        ask(nodeCopies.copyAt(ends.b, k));
      }
    };
    for (std::size_t i = 0; i < listedMembers.size(); ++i) {
      objMember *source = listedMembers[i];
      endsAhead(i + prefetchEntityAhead, [](const objNode *n) { prefetchMemory(n); });
      endsAhead(i + prefetchLinkAhead, [](const objNode *n) {
        if (n)
          prefetchMemory(n->link);
      });
      endsAhead(i + dependantsAhead, [](const objNode *n) {
        if (n && n->link)
          n->link->dependants.prefetch();
        if (n)
          n->prefetchRareParts();
      });
      objMember *copy = k == 1 ? memberModel->createEntity(memberNames[i])
                               : memberModel->createEntityBesideHeld(memberNames[i]);
      if (!copy) {
        failure = QStringLiteral("A member could not be created.");
        break;
      }
      record(copy);
      copy->copyValuesFrom(source);
      const memberNodes_t &at = memberNodes[i];
      copy->setNodeA(nodeCopies.copyAt(at.a, k));
      copy->setNodeB(nodeCopies.copyAt(at.b, k));
      if (objNode *axisCopy = nodeCopies.copyAt(at.axis, k))
        copy->setAxis(memberAxis_t{memberAxis_t::modeNode, axisCopy});
      copy->recomputeAndPropagate();
      memberCopies.copies.push_back(copy);
      M.push_back(copy);
    }
  }

  // The copies are made: checked for cycles before any is merged.
  cycleCheck.reset();
  std::vector<abstractEntity *> failedNodes, failedMembers;
  if (failure.isEmpty() && consolidate) {
    // The earlier entity of a coincident pair survives; the grid offers each
    // one only the entities that may coincide with it. The sequence holds
    // the sources, then the copies in the order they were made.
    auto pass = [&](modelBaseclass_statics *table, const std::vector<abstractEntity *> &sequence,
                    bool byEnds, std::vector<abstractEntity *> &failed, auto &made) {
      const coincidenceIndex index(sequence, byEnds);
      const std::size_t sources = sequence.size() - made.copies.size();
      std::vector<char> gone(sequence.size(), 0);
      std::vector<abstractEntity *> taken;
      std::vector<int> near;
      for (std::size_t i = 0; i < sequence.size(); ++i) {
        if (gone[i])
          continue;
        abstractEntity *a = sequence[i];
        index.candidatesAt(int(i), a, near);
        for (int j : near) {
          if (std::size_t(j) <= i || gone[std::size_t(j)])
            continue;
          abstractEntity *b = sequence[std::size_t(j)];
          if (!a->isCoincident(b))
            continue;
          if (!a->canMergeWith(b) || table->rowOf(b) < 0 || !repointDependants(b, a)) {
            if (std::find(failed.begin(), failed.end(), b) == failed.end())
              failed.push_back(b);
            continue;
          }
          gone[std::size_t(j)] = 1;
          taken.push_back(b);
          if (std::size_t(j) >= sources)
            made.copies[std::size_t(j) - sources] = nullptr;
        }
      }
      if (!taken.empty())
        table->detachEntities(taken);
    };
    pass(nodeModel, N, false, failedNodes, nodeCopies);
    pass(memberModel, M, true, failedMembers, memberCopies);
  }

  if (failure.isEmpty()) {
    for (abstractEntity *e : listedLoads) {
      bool made = true;
      switch (e->typeCode()) {
      case entityType::typeNodeLoad: {
        auto *l = static_cast<objNodeLoad *>(e);
        made = copyLoad(nodeLoadModel, l, nodeCopies, l->node, copies, created);
        break;
      }
      case entityType::typeSettlement: {
        auto *l = static_cast<objSettlement *>(e);
        made = copyLoad(settlementModel, l, nodeCopies, l->node, copies, created);
        break;
      }
      case entityType::typeDistLoad: {
        auto *l = static_cast<objDistLoad *>(e);
        made = copyLoad(distLoadModel, l, memberCopies, l->member, copies, created);
        break;
      }
      case entityType::typeLackOfFit: {
        auto *l = static_cast<objLOF *>(e);
        made = copyLoad(lofModel, l, memberCopies, l->member, copies, created);
        break;
      }
      case entityType::typeThermalEffect: {
        auto *l = static_cast<objThermal *>(e);
        made = copyLoad(thermalModel, l, memberCopies, l->member, copies, created);
        break;
      }
      default:
        break;
      }
      if (!made) {
        failure = QStringLiteral("A load could not be created.");
        break;
      }
    }
  }

  if (failure.isEmpty() && (!failedNodes.empty() || !failedMembers.empty())) {
    widgetReport *report = reportWidget(QStringLiteral("Consolidation failure report"));
    if (!failedNodes.empty())
      reportEntityList(
          report, QStringLiteral("Coincident nodes"),
          QStringLiteral("The following nodes are coincident but could not be consolidated."),
          ptrarray<abstractEntity>(failedNodes));
    if (!failedMembers.empty())
      reportEntityList(
          report, QStringLiteral("Coincident members"),
          QStringLiteral("The following members are coincident but could not be consolidated."),
          ptrarray<abstractEntity>(failedMembers));
    if (!failedNodes.empty())
      messagePresenter::warn(QStringLiteral("Some coincident nodes could not be consolidated."),
                             appTitle);
    if (!failedMembers.empty())
      messagePresenter::warn(QStringLiteral("Some coincident members could not be consolidated."),
                             appTitle);
  }

  endUndoGroup();
  endBulkUpdateStructure();
  if (!failure.isEmpty()) {
    // Never a copy with silently wrong geometry: the whole operation goes.
    if (created)
      created->items.erase(created->items.begin() + createdBefore, created->items.end());
    undo();
    messagePresenter::warn(
        QStringLiteral("Transreplication cannot be performed: %1<br>Nothing has been changed.")
            .arg(failure),
        appTitle);
    return false;
  }
  if (created)
    created->setFlags(0);
  slot_modelChanged();
  return true;
}
