// The one-click edits of the selection: merging coincident entities, adding
// a node, clearing the selection, toggling member pins, polarising members.

#include "document/document.h"

#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/messagepresenter.h"
#include "models/modeldof.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {
// Entities closer than this in every coordinate coincide.
constexpr double coincidence = 1.0 / 1024.0;

struct cell_t {
  qint64 x, y, z;
  bool operator==(const cell_t &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct cellHash {
  std::size_t operator()(const cell_t &c) const {
    return (std::size_t(c.x) * 73856093u) ^ (std::size_t(c.y) * 19349663u) ^
           (std::size_t(c.z) * 83492791u);
  }
};

qint64 cellOf(double c) {
  // Far-off or undefined coordinates share the outermost cells; the
  // coincidence test still decides.
  const double f = std::floor(c / coincidence);
  if (!(f > -4.0e18))
    return qint64(-4.0e18);
  if (f > 4.0e18)
    return qint64(4.0e18);
  return qint64(f);
}

cell_t cellAt(const vector3 &p) {
  return {cellOf(p.x()), cellOf(p.y()), cellOf(p.z())};
}

vector3 placeOf(const abstractEntity *e) {
  if (auto *o = dynamic_cast<const object *>(e))
    return o->position();
  return vector3();
}

// Candidates for merging, bucketed so that each target meets only the
// sources that could coincide with it: members by their pair of end nodes,
// everything else by the grid cell of its place (cells of the coincidence
// tolerance, so a partner lies in one of the 27 cells around).
class sourceIndex {
public:
  sourceIndex(const std::vector<abstractEntity *> &sources, bool byEnds) : ends(byEnds) {
    for (int i = 0; i < int(sources.size()); ++i) {
      if (ends)
        byPair[pairOf(sources[std::size_t(i)])].push_back(i);
      else
        byCell[cellAt(placeOf(sources[std::size_t(i)]))].push_back(i);
    }
  }

  // Source positions that may coincide with the target, ascending.
  void candidates(const abstractEntity *target, std::vector<int> &out) const {
    out.clear();
    if (ends) {
      auto it = byPair.find(pairOf(target));
      if (it != byPair.end())
        out = it->second;
      return;
    }
    const cell_t c = cellAt(placeOf(target));
    for (qint64 dx = -1; dx <= 1; ++dx)
      for (qint64 dy = -1; dy <= 1; ++dy)
        for (qint64 dz = -1; dz <= 1; ++dz) {
          auto it = byCell.find({c.x + dx, c.y + dy, c.z + dz});
          if (it != byCell.end())
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

private:
  using pair_t = std::pair<const void *, const void *>;
  struct pairHash {
    std::size_t operator()(const pair_t &p) const {
      return std::hash<const void *>()(p.first) * 31 + std::hash<const void *>()(p.second);
    }
  };
  static pair_t pairOf(const abstractEntity *e) {
    auto *m = static_cast<const objMember *>(e);
    const void *a = m->nodeA;
    const void *b = m->nodeB;
    return std::less<const void *>()(a, b) ? pair_t(a, b) : pair_t(b, a);
  }

  bool ends;
  std::unordered_map<pair_t, std::vector<int>, pairHash> byPair;
  std::unordered_map<cell_t, std::vector<int>, cellHash> byCell;
};

std::vector<abstractEntity *> ofType(const std::vector<abstractEntity *> &pool, int type) {
  std::vector<abstractEntity *> out;
  for (abstractEntity *e : pool)
    if (e && e->typeCode() == type)
      out.push_back(e);
  return out;
}
} // namespace

void document::slot_mobile_consolidate(ptrarray<abstractEntity> list) {
  // Coincidence is judged on computed places: moves still pending count.
  entityUpdater().flushPendingUpdates();
  // Selected entities take no part: neither merged away nor merged into.
  auto unselectedSorted = [this](const smallPtrVector<abstractEntity> &from) {
    std::vector<abstractEntity *> out;
    out.reserve(from.size());
    for (abstractEntity *e : from)
      if (e && !isSelected(e))
        out.push_back(e);
    std::sort(out.begin(), out.end(), std::less<const void *>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  ptrarray<abstractEntity> all;
  collectAllEntities(all);
  const std::vector<abstractEntity *> targetPool = unselectedSorted(all.items);
  const std::vector<abstractEntity *> sourcePool = unselectedSorted(list.items);

  static const int types[] = {entityType::typeNode,         entityType::typeMember,
                              entityType::typeNodeLoad,     entityType::typeDistLoad,
                              entityType::typeSettlement,   entityType::typeLackOfFit,
                              entityType::typeThermalEffect};
  std::vector<abstractEntity *> deps;
  std::vector<int> near;
  for (const int type : types) {
    modelBaseclass_statics *model = nullptr;
    for (modelBaseclass_statics *m : structureModels())
      if (m->typeCode() == type)
        model = m;
    if (!model)
      continue;
    const std::vector<abstractEntity *> targets = ofType(targetPool, type);
    std::vector<abstractEntity *> sources = ofType(sourcePool, type);
    std::vector<abstractEntity *> removed;
    if (!targets.empty() && !sources.empty()) {
      const sourceIndex index(sources, type == entityType::typeMember);
      QSet<const abstractEntity *> merged;
      for (abstractEntity *t : targets) {
        if (merged.contains(t))
          continue; // merged into an earlier target: never a target itself
        index.candidates(t, near);
        for (int i : near) {
          abstractEntity *s = sources[std::size_t(i)];
          if (!s || s == t || !t->isCoincident(s) || !t->canMergeWith(s))
            continue;
          deps = s->link ? s->link->dependants.toVector() : std::vector<abstractEntity *>();
          bool refused = false;
          for (abstractEntity *d : deps) {
            if (!d->replaceReferenceTo(s, t)) {
              refused = true;
              break;
            }
            // Recorded, so that one Undo puts every reference back.
            pushUndoReferenceMove(d, s, t);
          }
          if (refused || model->rowOf(s) < 0)
            continue;
          removed.push_back(s);
          sources[std::size_t(i)] = nullptr;
          merged.insert(s);
        }
      }
    }
    // One removal per model: row by row would cost the table per entity.
    if (!removed.empty()) {
      model->detachEntities(removed);
    } else {
      const int n = model->count();
      if (n > 0)
        emit model->dataChanged(model->index(0, 0), model->index(n - 1, 0));
      emit model->signal_modelChanged();
    }
  }
}

void document::slot_mobile_addNodes() {
  const std::vector<abstractEntity *> former = selection.items.toVector();
  auto *master = static_cast<objNode *>(lastSelectedOfType(entityType::typeNode));
  beginUndoGroup();
  objNode *node = nodeModel->createEntity(master ? master->name() : QString());
  if (node) {
    if (master)
      node->copyValuesFrom(master);
    else
      node->setPosition(vector3(0, 0, 0));
    node->recomputeAndPropagate();
    clearSelection();
    select(node);
    slot_mobile_consolidate(ptrarray<abstractEntity>(former));
  }
  endUndoGroup();
}

void document::slot_mobile_selectionClear() {
  if (selection.items.empty())
    return;
  waitCursorScope wait;
  const std::vector<abstractEntity *> former = selection.items.toVector();
  beginUndoGroup();
  clearSelection();
  slot_mobile_consolidate(ptrarray<abstractEntity>(former));
  endUndoGroup();
}

objDOF *document::findPinDOF(modelDOF *dofs) {
  if (!dofs)
    return nullptr;
  objDOF *found = nullptr;
  for (objDOF *d : dofs->container.rows()) {
    if (d->restrained != 15 || d->hasSprings)
      continue;
    // A library pin wins over the user's; the last library one, the first other.
    const bool library = d->link && d->link->flags.contains(QLatin1Char('L'));
    if (library || !found)
      found = d;
  }
  return found;
}

void document::slot_mobile_toggleMemberPins() {
  ptrarray<abstractEntity> nodes;
  ptrarray<abstractEntity> members;
  selectedOfType(entityType::typeNode, nodes);
  selectedOfType(entityType::typeMember, members);
  objDOF *pin = findPinDOF(dofModel);
  if (nodes.items.empty() || members.items.empty() || !pin) {
    messagePresenter::inform(
        QStringLiteral(
            "No action has been taken because members and associated nodes must be selected."),
        QStringLiteral("Toggling member pins"));
    return;
  }
  waitCursorScope wait;
  const QString pinName = pin->link ? pin->name() : QString();
  const QSet<const abstractEntity *> atNodes(nodes.items.begin(), nodes.items.end());
  beginUndoGroup();
  for (abstractEntity *e : members.items) {
    auto *m = static_cast<objMember *>(e);
    const int row = memberModel->rowOf(m);
    if (row < 0)
      continue;
    if (atNodes.contains(m->nodeA))
      memberModel->setData(memberModel->index(row, modelMember::columnDofA),
                           m->dofA ? QString() : pinName, Qt::EditRole);
    if (atNodes.contains(m->nodeB))
      memberModel->setData(memberModel->index(row, modelMember::columnDofB),
                           m->dofB ? QString() : pinName, Qt::EditRole);
  }
  endUndoGroup();
}

void document::slot_mobile_polariseMembers() {
  auto *master = static_cast<objNode *>(lastSelectedOfType(entityType::typeNode));
  ptrarray<abstractEntity> members;
  selectedOfType(entityType::typeMember, members);
  if (members.items.empty() || !master) {
    messagePresenter::inform(
        QStringLiteral(
            "No action has been taken because members and a master node must be selected."),
        QStringLiteral("Polarising members"));
    return;
  }
  waitCursorScope wait;
  beginUndoGroup();
  const vector3 p = master->position();
  for (abstractEntity *e : members.items) {
    auto *m = static_cast<objMember *>(e);
    if (!m->lengthValid || !m->nodeA || !m->nodeB)
      continue;
    const vector3 a = m->nodeA->position() - p;
    const vector3 b = m->nodeB->position() - p;
    // From the master node to the farther end; a tie takes end A.
    const vector3 s = b.length() > a.length() ? b : a;
    if (s.dot(m->direction) < 0.0)
      swapMemberEnds(memberModel, m);
  }
  endUndoGroup();
}
