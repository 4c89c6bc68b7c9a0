// The one-click edits of the selection: merging coincident entities, adding
// a node, clearing the selection, toggling member pins, polarising members.

#include "document/document.h"

#include "document/coincidence.h"
#include "document/entityupdate.h"
#include "document/lookup.h"
#include "entities/entitytype.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "expressions/absexpression.h"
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
std::vector<abstractEntity *> ofType(const std::vector<abstractEntity *> &pool, int type) {
  std::vector<abstractEntity *> out;
  for (abstractEntity *e : pool)
    if (e && e->typeCode() == type)
      out.push_back(e);
  return out;
}
// A drawing object's construction formula: owned, yet naming no owner.
bool isConstructionFormula(const abstractEntity *e) {
  return e && e->typeCode() == entityType::typeExpression && e->link && e->link->parametricOwned &&
         !static_cast<const absExpression *>(e)->owner;
}

bool holdsFormula(const objectParametric *o, const abstractEntity *formula) {
  for (const auto *list : {&o->parameters(), &o->savedParameters()})
    for (const objectParametric::parameter_t &p : *list)
      if (p.formula == formula)
        return true;
  return false;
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
    // A load copied onto an item merged above stands there twice: it goes
    // too, as the nodes and members did.
    const bool loads = type != entityType::typeNode && type != entityType::typeMember;
    if (!targets.empty() && !sources.empty()) {
      const coincidenceIndex index(sources, type == entityType::typeMember);
      // Which of several coincident entities survives must not hang on where
      // they lie in memory: the targets near a source are visited in name
      // order, so the same model gives the same survivor every run. Only
      // those few are sorted; a large model's other targets take no part.
      std::vector<abstractEntity *> nearSources;
      for (abstractEntity *t : targets) {
        index.candidates(t, near);
        if (!near.empty())
          nearSources.push_back(t);
      }
      std::stable_sort(nearSources.begin(), nearSources.end(), lessByName);
      QSet<const abstractEntity *> merged;
      for (abstractEntity *t : nearSources) {
        if (merged.contains(t))
          continue; // merged into an earlier target: never a target itself
        index.candidates(t, near);
        for (int i : near) {
          abstractEntity *s = sources[std::size_t(i)];
          if (!s || s == t)
            continue;
          if (loads ? !isSameLoad(t, s) : !t->isCoincident(s) || !t->canMergeWith(s))
            continue;
          if (model->rowOf(s) < 0 || !repointDependants(s, t))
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

namespace {
// Points each dependant at `to`, then has it evaluated again: `to` may stand
// elsewhere, or have no value at all (a formula of its own on a cycle), and
// what was computed from `from` must not stay.
void moveReferences(const std::vector<abstractEntity *> &moving, abstractEntity *from,
                    abstractEntity *to) {
  for (abstractEntity *d : moving)
    d->replaceReferenceTo(from, to);
  for (abstractEntity *d : moving)
    d->update();
}

// The merged entity leaves its model next: a command on the selection would
// build on it (members to a node no longer saved), so it leaves the
// selection first, as anything deleted does.
void leaveSelection(document &doc, abstractEntity *merged) {
  if (doc.isSelected(merged))
    doc.deselect(merged);
}
} // namespace

bool document::repointDependants(abstractEntity *from, abstractEntity *to) {
  if (!from || !to || from == to)
    return false;
  const std::vector<abstractEntity *> deps =
      from->link ? from->link->dependants.toVector() : std::vector<abstractEntity *>();
  // Every dependant is asked before any moves: a refusal leaves both
  // entities exactly as they were, never half merged.
  for (abstractEntity *d : deps)
    if (!d || !d->canReplaceReferenceTo(from, to))
      return false;
  // Recorded before anything moves, so that one Undo puts every reference
  // back. Without formulas among them (members and loads on a node), each
  // is recorded as it is.
  if (std::none_of(deps.begin(), deps.end(), [](const abstractEntity *d) {
        return d->typeCode() == entityType::typeExpression;
      })) {
    for (abstractEntity *d : deps)
      pushUndoReferenceMove(d, from, to);
    moveReferences(deps, from, to);
    leaveSelection(*this, from);
    return true;
  }
  // A drawing object names `from` through formulas it owns and
  // replaces on every edit: it is recorded whole, once, as an edit of it
  // is. A construction formula that no drawing object holds is a copy kept
  // by an undo record: it reads the model as it stood then, and stays.
  std::vector<objectParametric *> drawingOf(deps.size(), nullptr);
  std::vector<objectParametric *> drawings;
  auto note = [&drawings](objectParametric *o) {
    if (o && std::find(drawings.begin(), drawings.end(), o) == drawings.end())
      drawings.push_back(o);
    return o;
  };
  std::vector<std::size_t> loose;
  for (std::size_t i = 0; i < deps.size(); ++i) {
    abstractEntity *d = deps[i];
    if (isConstructionFormula(d))
      loose.push_back(i);
    else if (d->typeCode() == entityType::typeExpression)
      drawingOf[i] = note(dynamic_cast<objectParametric *>(static_cast<absExpression *>(d)->owner));
    else
      drawingOf[i] = note(dynamic_cast<objectParametric *>(d));
  }
  if (!loose.empty()) {
    // Usually the object's definition names `from` too; else every drawing
    // object is asked, once.
    std::vector<objectParametric *> candidates = drawings;
    bool everyObject = false;
    for (const std::size_t i : loose) {
      auto holder = std::find_if(candidates.begin(), candidates.end(),
                                 [d = deps[i]](objectParametric *o) { return holdsFormula(o, d); });
      if (holder == candidates.end() && !everyObject) {
        everyObject = true;
        for (modelBaseclass_statics *m : allModels)
          if (m->count() > 0 && dynamic_cast<objectParametric *>(m->rowEntity(0)))
            for (int r = 0; r < m->count(); ++r)
              candidates.push_back(static_cast<objectParametric *>(m->rowEntity(r)));
        holder = std::find_if(candidates.begin(), candidates.end(),
                              [d = deps[i]](objectParametric *o) { return holdsFormula(o, d); });
      }
      if (holder != candidates.end())
        drawingOf[i] = note(*holder);
    }
  }
  for (objectParametric *o : drawings)
    pushUndoParametric(o, o->parameters(), o->planeText(), o->expressionText(), o->style);
  std::vector<abstractEntity *> moving;
  moving.reserve(deps.size());
  for (std::size_t i = 0; i < deps.size(); ++i) {
    if (!drawingOf[i]) {
      if (isConstructionFormula(deps[i]))
        continue;
      pushUndoReferenceMove(deps[i], from, to);
    }
    moving.push_back(deps[i]);
  }
  moveReferences(moving, from, to);
  leaveSelection(*this, from);
  return true;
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
  const QString title = QStringLiteral("Toggling member pins");
  const QSet<const abstractEntity *> atNodes(nodes.items.begin(), nodes.items.end());
  const bool endAtNode =
      std::any_of(members.items.begin(), members.items.end(), [&atNodes](abstractEntity *e) {
        auto *m = static_cast<objMember *>(e);
        return atNodes.contains(m->nodeA) || atNodes.contains(m->nodeB);
      });
  if (!endAtNode) {
    messagePresenter::inform(
        QStringLiteral(
            "No action has been taken because members and associated nodes must be selected."),
        title);
    return;
  }
  // The selection is right: the person needs to know what the model lacks.
  objDOF *pin = findPinDOF(dofModel);
  if (!pin) {
    messagePresenter::inform(
        QStringLiteral("No action has been taken because the model has no pin support: "
                       "a support with X, Y, Z and RX restrained, RY and RZ free, and no "
                       "springs."),
        title);
    return;
  }
  waitCursorScope wait;
  const QString pinName = pin->link ? pin->name() : QString();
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
