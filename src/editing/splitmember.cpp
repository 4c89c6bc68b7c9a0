// Splitting members: at a fraction of the length or into equal fragments,
// through the node, member and load tables so that one Undo takes a split
// back; distributed loads and thermal effects are divided over the pieces,
// and a lack of fit keeps its whole amount.
// Also the cuts of the analysis working set, which touch no table.

#include "document/document.h"

#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objthermal.h"
#include "models/flatindex.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The list's entries filed by address as positions in the list (which
// only grows while the index is in use): no allocation per entry.
struct document::splitListIndex_t {
  const ptrarray<abstractEntity> *list = nullptr;
  // For a list that starts empty: the first creation number of the entities
  // it may take; an entity made before is not in it, without a look.
  int firstNew = 0;
  std::size_t seen = 0;
  flatSlots positions{&addressAt, this};

  static std::uint64_t addressAt(const void *context, std::uint32_t position) {
    const auto *self = static_cast<const splitListIndex_t *>(context);
    return std::uint64_t(reinterpret_cast<quintptr>(self->list->items[position]));
  }
  bool holds(const abstractEntity *entity) {
    if (firstNew > 0 && entity->creationNumber > 0 && entity->creationNumber < firstNew)
      return false;
    const auto &items = list->items;
    if (items.size() < seen) { // never expected: start again
      positions.clear();
      seen = 0;
    }
    for (; seen < items.size(); ++seen)
      positions.insert(addressAt(this, std::uint32_t(seen)), std::uint32_t(seen));
    return positions.findKey(std::uint64_t(reinterpret_cast<quintptr>(entity))) != flatSlots::npos;
  }
};

void document::beginSplitList(ptrarray<abstractEntity> *created) {
  endSplitList();
  if (!created)
    return;
  splitListIndex = new splitListIndex_t;
  splitListIndex->list = created;
  if (created->items.empty())
    splitListIndex->firstNew = abstractEntity::nextCreationNumber();
}

void document::endSplitList() {
  delete splitListIndex;
  splitListIndex = nullptr;
}

bool document::splitListHolds(const ptrarray<abstractEntity> &created,
                              const abstractEntity *entity) {
  if (splitListIndex && splitListIndex->list == &created)
    return splitListIndex->holds(entity);
  return created.contains(entity);
}

namespace {
constexpr double minimumPiece = 0.001;
// Load ends closer than this to the cut count as lying at it.
constexpr double cutTolerance = 1e-7;

// The loads and effects on the member, in their table's row order.
template <typename T>
std::vector<T *> loadsOn(const objMember *member, int type, const modelBaseclass_statics *table) {
  std::vector<std::pair<int, T *>> found;
  if (member->link)
    member->link->dependants.forEach([&](abstractEntity *d) {
      if (d->typeCode() != type)
        return;
      auto *load = static_cast<T *>(d);
      if (load->member == member)
        found.emplace_back(table->rowOf(load), load);
    });
  std::sort(found.begin(), found.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<T *> out;
  out.reserve(found.size());
  for (const auto &f : found)
    out.push_back(f.second);
  return out;
}

// The values a shape gives its two ends, whatever was stored.
struct loadEnds_t {
  vector3 a, b;
  double ta = 0, tb = 0;
};

loadEnds_t effectiveEnds(const objDistLoad *d) {
  loadEnds_t e{d->linearA, d->linearB, d->torsionA, d->torsionB};
  switch (d->shape) {
  case 1: // "UDL"
    e.b = e.a;
    e.tb = e.ta;
    break;
  case 2: // "Triangle (A to 0)"
    e.b = vector3();
    e.tb = 0;
    break;
  case 3: // "Triangle (0 to B)"
    e.a = vector3();
    e.ta = 0;
    break;
  default:
    break;
  }
  return e;
}

// Equal to the bit, so that a zero keeps its sign.
bool sameNumber(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameNumbers(const vector3 &a, const vector3 &b) {
  return sameNumber(a.x(), b.x()) && sameNumber(a.y(), b.y()) && sameNumber(a.z(), b.z());
}

bool isZero(const vector3 &v, double t) {
  return v.x() == 0 && v.y() == 0 && v.z() == 0 && t == 0;
}
} // namespace

objMember *document::splitMember(objMember *member, double fraction, bool fromEndA, bool parametric,
                                 ptrarray<abstractEntity> *created, bool addNodeToList) {
  if (!member || !member->nodeA || !member->nodeB || !member->nodeA->isValid() ||
      !member->nodeB->isValid())
    return nullptr;
  const int memberRow = memberModel->rowOf(member);
  if (memberRow < 0)
    return nullptr; // only a member of the table can be split undoably
  // Lengths and positions as computed: edits still pending count.
  entityUpdater().flushPendingUpdates();
  const double L = member->length;
  if (!(L > 0) || !(minimumPiece / L <= fraction && fraction <= 1.0 - minimumPiece / L))
    return nullptr;

  beginUndoGroup();
  const std::vector<objDistLoad *> distLoads =
      loadsOn<objDistLoad>(member, entityType::typeDistLoad, distLoadModel);
  const std::vector<objThermal *> thermals =
      loadsOn<objThermal>(member, entityType::typeThermalEffect, thermalModel);
  const std::vector<objLOF *> lofs = loadsOn<objLOF>(member, entityType::typeLackOfFit, lofModel);
  const double t = fromEndA ? fraction : 1.0 - fraction;
  objNode *a = member->nodeA;
  objNode *b = member->nodeB;
  const vector3 direction = member->direction;

  objNode *n = nodeModel->createEntity(QString());
  if (!n) {
    endUndoGroup();
    return nullptr;
  }
  n->copyValuesFrom(a);
  if (parametric) {
    n->setExpressionText(QStringLiteral("node\"%1\"*%2+node\"%3\"*%4")
                             .arg(a->name(), QString::number(1.0 - t, 'f', 4), b->name(),
                                  QString::number(t, 'f', 4)));
    n->setPosition(vector3(0, 0, 0));
  } else {
    n->removeExpression();
    n->setPosition(a->computedPosition() + direction * (t * L));
  }
  n->setDOF(nullptr);
  n->recomputeAndPropagate();
  if (addNodeToList && created)
    created->append(n);

  objMember *m2 = memberModel->createEntity(QString());
  if (!m2) {
    endUndoGroup();
    return nullptr;
  }
  m2->copyValuesFrom(member);
  m2->setNodeA(n);
  m2->setDofA(nullptr);
  m2->recomputeAndPropagate();

  memberModel->setData(memberModel->index(memberRow, modelMember::columnNodeB), n->name(),
                       Qt::EditRole);
  // Without a release at B the cell already shows none: nothing to edit.
  if (member->dofB)
    memberModel->setData(memberModel->index(memberRow, modelMember::columnDofB), QString(),
                         Qt::EditRole);
  member->recomputeAndPropagate();

  // Where the new node really is along the member (its coordinates are
  // rounded), so that what the pieces carry adds up to what the member did.
  const double c =
      std::clamp((n->computedPosition() - a->computedPosition()).dot(direction), 0.0, L);
  const double q = c / L;
  auto offer = [&](abstractEntity *made, const abstractEntity *source) {
    if (created && !splitListHolds(*created, source))
      created->append(made);
  };
  auto setLoadCell = [this](int row, int column, const QVariant &value) {
    distLoadModel->setData(distLoadModel->index(row, column), value, Qt::EditRole);
  };
  // A span end already stored as the number its edit stores is left alone
  // (the load follows its member's change anyway): the edit would only
  // leave a record that undoes nothing.
  auto setLoadPosition = [&](int row, int column, double stored, double value) {
    if (!sameNumber(stored, value))
      setLoadCell(row, column, value);
  };

  for (objDistLoad *d : distLoads) {
    const int row = distLoadModel->rowOf(d);
    // The loaded span [s, E] along the old member, from the entered inputs.
    const double s = memberPosition::toDistance(d->from, L);
    const double e = memberPosition::toDistance(d->to, L);
    const double E = L - e;
    const loadEnds_t ends = effectiveEnds(d);
    if (E <= c + cutTolerance) {
      // Wholly on the first piece: its end now counts from the new node.
      if (row >= 0) {
        if (d->from < 0)
          setLoadCell(row, modelDistLoad::columnFrom, s);
        setLoadPosition(row, modelDistLoad::columnTo, d->to, std::max(0.0, c - E));
      }
      continue;
    }
    if (s >= c - cutTolerance) {
      // Wholly on the second piece: it moves there.
      if (row >= 0) {
        setLoadCell(row, modelDistLoad::columnMember, m2->name());
        setLoadCell(row, modelDistLoad::columnFrom, std::max(0.0, s - c));
        if (d->to < 0)
          setLoadCell(row, modelDistLoad::columnTo, e);
      } else {
        d->setMember(m2);
      }
      continue;
    }
    // Across the cut: cut there, with the value at the cut on both sides.
    const double r = E > s ? (c - s) / (E - s) : 0.0;
    const vector3 v = ends.a * (1.0 - r) + ends.b * r;
    const double vt = ends.ta * (1.0 - r) + ends.tb * r;
    const bool zeroAtCut = isZero(roundedVector(v, 0), roundToPowerOfTen(vt, 0));

    objDistLoad *d2 = distLoadModel->createEntity(QString());
    if (d2) {
      d2->copyValuesFrom(d);
      d2->setMember(m2);
      d2->from = 0;
      d2->update();
      d2->to = d->to < 0 ? e : d->to;
      d2->update();
      d2->setLinearA(v);
      d2->setTorsionA(vt);
      d2->setLinearB(ends.b);
      d2->setTorsionB(ends.tb);
      // A piece of a rising triangle that no longer starts at zero.
      if (d->shape == 3 && !zeroAtCut)
        d2->shape = 0;
      d2->recomputeAndPropagate();
      offer(d2, d);
    }
    if (row >= 0) {
      // A piece of a falling triangle that no longer ends at zero.
      if (d->shape == 2 && !zeroAtCut)
        setLoadCell(row, modelDistLoad::columnShape, objDistLoad::shapeNames().at(0));
      // A trapezoid's stored end that already holds the value at the cut
      // (every unloaded direction) is left alone: its edit would store the
      // same number and leave a record that undoes nothing. Only an end
      // already as its edit rounds it, so that nothing is left unrounded.
      const bool trapezoid = d->shape == 0;
      const bool endKept = trapezoid && sameNumbers(roundedVector(d->linearB, 0), d->linearB);
      for (int i = 0; i < 3; ++i)
        if (!(endKept && sameNumber(d->linearB[i], v[i])))
          setLoadCell(row, modelDistLoad::columnLoadB + i, v[i]);
      const double tb = d->torsionB;
      if (!(trapezoid && sameNumber(roundToPowerOfTen(tb, 0), tb) && sameNumber(tb, vt)))
        setLoadCell(row, modelDistLoad::columnTorsionB, vt);
      if (d->from < 0)
        setLoadCell(row, modelDistLoad::columnFrom, s);
      setLoadPosition(row, modelDistLoad::columnTo, d->to, 0.0);
    }
  }

  for (objThermal *th : thermals) {
    // Divided on the entered values: a formula's part is added to each
    // piece again by its own recompute.
    const double v = (1.0 - q) * th->ta + q * th->tb;
    objThermal *t2 = thermalModel->createEntity(QString());
    if (t2) {
      t2->copyValuesFrom(th);
      t2->setMember(m2);
      t2->setTa(v);
      t2->recomputeAndPropagate();
    }
    const int row = thermalModel->rowOf(th);
    if (row >= 0)
      thermalModel->setData(thermalModel->index(row, modelThermal::columnTa + 1), v, Qt::EditRole);
    if (t2)
      offer(t2, th);
  }

  for (objLOF *lof : lofs) {
    // The amount in millimetres stays whole on the first piece, which keeps
    // the lack of fit; its part per length is taken of that piece's length
    // now, so the second piece carries the same part of its own.
    const double perLength = lof->computedFraction;
    if (perLength == 0)
      continue;
    objLOF *l2 = lofModel->createEntity(QString());
    if (!l2)
      continue;
    l2->copyValuesFrom(lof);
    // A formula's amount is the first piece's already: the second takes the
    // part per length as it is now.
    l2->removeExpression();
    l2->setMember(m2);
    l2->delta = 0;
    l2->fraction = perLength; // as stored: no second rounding
    l2->update();
    l2->recomputeAndPropagate();
    offer(l2, lof);
  }

  endUndoGroup();
  return m2;
}

void document::splitMemberEqually(objMember *member, int n, bool parametric,
                                  ptrarray<abstractEntity> *created, bool addNodeToList) {
  if (n <= 1 || !member)
    return;
  entityUpdater().flushPendingUpdates();
  if ((1.0 / n) * member->length < minimumPiece)
    return;
  beginUndoGroup();
  objMember *p = member;
  for (int i = 1; i < n; ++i) {
    p = splitMember(p, 1.0 / (n - i + 1), true, parametric, created, addNodeToList);
    if (!p)
      break;
    if (created)
      created->append(p);
  }
  endUndoGroup();
}

// ---------------------------------------------------------------- analysis pieces

void document::splitMemberPiece(objMember *member, double fraction, memberPieces_t &pieces) {
  if (!member)
    return;
  std::vector<objMember *> &list = pieces[member];
  if (list.empty())
    list.push_back(member);
  const double L = member->length;
  const double d = fraction * L;
  double S = 0, E = 0, h = 0;
  std::size_t k = 0;
  for (; k < list.size(); ++k) {
    // The model member stands for the rest of its length.
    h = list[k] == member ? L - S : list[k]->length;
    E = S + h;
    if (d <= E || std::fabs(float(d - E)) <= 0.001f || k + 1 == list.size())
      break;
    S = E;
  }
  if (!(std::fabs(d - S) > 0.0005 && std::fabs(d - E) > 0.0005) || !(h > 0))
    return;
  objMember *piece = list[k];
  const double q = std::min((d - S) / h, 1.0);
  objNode *start = piece == member && k > 0 ? list[k - 1]->nodeB : piece->nodeA;
  objNode *end = piece->nodeB;
  if (!start || !end)
    return;
  auto *node = new objNode(QString());
  node->placeAt(start->computedPosition() * (1.0 - q) + end->computedPosition() * q);
  analysisNodes.push_back(node);
  auto *cut = new objMember(QString());
  cut->copyFields(piece);
  cut->setNodeARaw(start);
  cut->setNodeBRaw(node);
  analysisMembers.push_back(cut);
  list.insert(list.begin() + std::ptrdiff_t(k), cut);
  if (piece != member)
    piece->setNodeARaw(node);
}

void document::clearAnalysisPieces() {
  // Members first: they point at the nodes.
  for (objMember *m : analysisMembers)
    delete m;
  analysisMembers.clear();
  for (objNode *n : analysisNodes)
    delete n;
  analysisNodes.clear();
}
