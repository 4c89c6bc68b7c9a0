#include "document/undo.h"
#include "document/undostep.h"

#include "entities/abssheet.h"
#include "entities/entitytype.h"
#include "entities/groupresult.h"
#include "entities/objtext.h"
#include "models/modelmember.h"

#include "document/document.h"
#include "document/selectionorder.h"
#include "expressions/absexpression.h"
#include "entities/abstractentity.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/object.h"
#include "entities/objparametric.h"
#include "entities/updatequeue.h"
#include "models/modelbaseclass.h"

#include <QSet>

namespace {
// The list is trimmed once its weight reaches trimStart, down to trimTarget.
constexpr int trimStart = 0x10002;
constexpr int trimTarget = 0x8000;

using ownedList = std::vector<std::pair<modelBaseclass_statics *, abstractEntity *>>;
} // namespace

struct undoParametric_t {
  std::vector<objectParametric::parameter_t> parameters;
  QString planeText;
  QString definition;
  absStyle *style = nullptr;
  // A text's string before the edit, when the edit may have changed it.
  bool restoresString = false;
  QString string;
};

undoResults_t::undoResults_t() = default;
undoResults_t::~undoResults_t() = default;

// ---------------------------------------------------------------- one record

void undoRecord::release() {
  kind = kindNone;
  model = nullptr;
  entity = nullptr;
  cellPath.reset();
  oldValue.reset();
  entityList.reset();
  definition.reset();
  parametric.reset();
  results.reset();
  places.reset();
  row = -1;
  neighbour = nullptr;
  closed = false;
  counted = false;
}

int undoRecord::apply(std::vector<abstractEntity *> *out, std::vector<abstractEntity *> *detached) {
  const int had = int(kind);
  auto *table = qobject_cast<modelBaseclass_statics *>(model.data());
  switch (kind) {
  case kindAdded:
    if (table && entity && table->detachEntity(entity) && detached)
      detached->push_back(entity);
    break;
  case kindValue: {
    if (!cellPath || !oldValue || !model)
      break;
    const cellPath_t &p = *cellPath;
    QModelIndex cell;
    if (table && entity) {
      // The entity's row now, wherever rows have moved since.
      const int r = table->rowOf(entity);
      if (r < 0)
        break; // not in its model any more: nothing to change back
      if (p.topLevel && p.column == 0 && p.role == Qt::EditRole) {
        table->restoreName(entity, oldValue->toString());
        break;
      }
      if (p.topLevel) {
        cell = table->index(r, p.column);
      } else {
        cell = table->index(p.row, p.column, table->index(r, p.parentColumn));
      }
    } else {
      const QModelIndex parent =
          p.topLevel ? QModelIndex() : model->index(p.parentRow, p.parentColumn, QModelIndex());
      cell = model->index(p.row, p.column, parent);
    }
    model->setData(cell, *oldValue, p.role);
    break;
  }
  case kindRemoved:
    if (table && entity)
      table->reinsertEntitiesAt({{entity, neighbour, row}});
    break;
  case kindSelected:
  case kindDeselected:
    if (out) {
      if (entityList) {
        *out = *entityList;
      } else {
        out->clear();
        if (entity)
          out->push_back(entity);
      }
    }
    break;
  case kindReferenceMove: {
    // Pointed back at the entity it referred to before a merge: only the
    // references that moved, as others may have named the kept one already.
    if (!entity || !neighbour || !entityList || entityList->size() != 1)
      break;
    abstractEntity *kept = entityList->front();
    if ((row & 7) != 0 && entity->typeCode() == entityType::typeMember &&
        neighbour->typeCode() == entityType::typeNode) {
      auto *m = static_cast<objMember *>(entity);
      auto *n = static_cast<objNode *>(neighbour);
      if (row & 1)
        m->setNodeA(n);
      if (row & 2)
        m->setNodeB(n);
      if (row & 4)
        m->setAxis(memberAxis_t{memberAxis_t::modeNode, n});
    }
    if (row & 8)
      entity->replaceReferenceTo(kept, neighbour);
    // The formula's text as it stood: its names read the merged entity
    // again, which is back in its model before this record is reached.
    if (definition) {
      if (entity->typeCode() == entityType::typeExpression)
        static_cast<absExpression *>(entity)->setFormula(*definition);
      else if (auto *o = dynamic_cast<object *>(entity))
        o->setExpressionText(*definition);
      if (table && table->rowOf(entity) >= 0)
        table->entityChanged(entity, true);
    }
    break;
  }
  case kindParametric:
    // The drawing object gets back the construction it had before the edit.
    if (auto *o = dynamic_cast<objectParametric *>(entity); o && parametric) {
      o->restoreDefinition(parametric->parameters, parametric->planeText, parametric->definition);
      o->setStyle(parametric->style);
      if (parametric->restoresString && o->typeCode() == entityType::typeText) {
        static_cast<objText *>(o)->text = parametric->string;
        o->update();
      }
      if (table && table->rowOf(o) >= 0)
        table->entityChanged(o, true);
    }
    break;
  case kindMemberSwap:
    // Swapping again restores the ends; nothing is recorded while undoing.
    if (table && entity && entity->typeCode() == entityType::typeMember &&
        table->rowOf(entity) >= 0)
      swapMemberEnds(table, static_cast<objMember *>(entity));
    break;
  default:
    break;
  }
  release();
  return had;
}

// ---------------------------------------------------------------- pushing

undoRecord *document::newUndoRecord() {
  if (undoList.suspendCount != 0)
    return nullptr;
  undoList.records.emplace_front();
  return &undoList.records.front();
}

void document::finishPush(int weight, bool groupMarker) {
  undoList.undoWeight += weight;
  if (!groupMarker && undoList.undoWeight >= trimStart && undoList.completeGroupCount > 0)
    trimUndo();
  emit signal_undoRecordChanged();
}

void document::pushUndoAdded(modelBaseclass_statics *model, abstractEntity *entity) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (model && entity) {
    r->kind = undoRecord::kindAdded;
    r->model = model;
    r->entity = entity;
  }
  finishPush(2, false);
}

void document::pushUndoRemoved(modelBaseclass_statics *model, abstractEntity *entity) {
  // Recorded before the entity leaves the container: where it goes back.
  const int row = model && entity ? model->rowOf(entity) : -1;
  pushUndoRemovedAt(model, entity, row, row >= 0 ? model->rowEntity(row + 1) : nullptr);
}

void document::pushUndoRemovedAt(modelBaseclass_statics *model, abstractEntity *entity, int row,
                                 abstractEntity *neighbour) {
  // Every entity that leaves its model passes here, also while an undo
  // takes back its creation: what is under the cursor, shown or pointed
  // out must not outlive it there.
  if (entity)
    forgetPicked({entity});
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (model && entity) {
    r->kind = undoRecord::kindRemoved;
    r->model = model;
    r->entity = entity;
    r->row = row;
    if (row >= 0)
      r->neighbour = neighbour;
    // Its groups and loadcases let it go with its references: put back, it
    // stands where it stood among their members. Removals one right after
    // another within a step pass one list on to the newest, in the order
    // taken: a deletion of thousands makes one list, which an undo reads
    // back to front all the same.
    std::unique_ptr<std::vector<listPlace_t>> places;
    if (undoList.openGroupDepth > 0) {
      const auto previous = std::next(undoList.records.begin());
      if (previous != undoList.records.end() && previous->kind == undoRecord::kindRemoved)
        places = std::move(previous->places);
    }
    if (places) {
      listPlaces::collectMemberships(entity, *places);
      r->places = std::move(places);
    } else {
      std::vector<listPlace_t> own;
      listPlaces::collectMemberships(entity, own);
      if (!own.empty())
        r->places = std::make_unique<std::vector<listPlace_t>>(std::move(own));
    }
  }
  finishPush(2, false);
}

void document::pushUndoValueChange(QAbstractItemModel *model, const QModelIndex &index,
                                   const QVariant &oldValue, int role) {
  pushUndoPlacedValueChange(model, index, oldValue, role, {});
}

void document::pushUndoListPlaces(std::vector<listPlace_t> places) {
  if (places.empty())
    return;
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  r->kind = undoRecord::kindListPlace;
  r->places = std::make_unique<std::vector<listPlace_t>>(std::move(places));
  finishPush(1, false);
}

void document::pushUndoPlacedValueChange(QAbstractItemModel *model, const QModelIndex &index,
                                         const QVariant &oldValue, int role,
                                         std::vector<listPlace_t> places) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (!places.empty())
    r->places = std::make_unique<std::vector<listPlace_t>>(std::move(places));
  if (model && index.row() >= 0 && index.column() >= 0 && index.model()) {
    r->kind = undoRecord::kindValue;
    r->model = model;
    auto path = std::make_unique<undoRecord::cellPath_t>();
    const QModelIndex parent = index.parent();
    path->topLevel = !parent.isValid();
    if (!path->topLevel) {
      path->parentRow = parent.row();
      path->parentColumn = parent.column();
    }
    path->row = index.row();
    path->column = index.column();
    path->role = role;
    if (auto *table = qobject_cast<modelBaseclass_statics *>(model))
      r->entity = table->rowEntity(path->topLevel ? path->row : path->parentRow);
    r->cellPath = std::move(path);
    r->oldValue = std::make_unique<QVariant>(oldValue);
  }
  finishPush(1, false);
}

void document::pushUndoRename(modelBaseclass_statics *model, abstractEntity *entity,
                              const QString &oldName) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (model && entity) {
    r->kind = undoRecord::kindValue;
    r->model = model;
    r->entity = entity;
    auto path = std::make_unique<undoRecord::cellPath_t>();
    path->row = model->rowOf(entity);
    path->column = 0;
    path->role = Qt::EditRole;
    r->cellPath = std::move(path);
    r->oldValue = std::make_unique<QVariant>(oldName);
  }
  finishPush(1, false);
}

void document::pushUndoMemberSwap(modelBaseclass_statics *model, objMember *member) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  r->kind = undoRecord::kindMemberSwap;
  r->model = model;
  r->entity = member;
  finishPush(2, false);
}

void document::pushUndoParametric(objectParametric *object,
                                  const std::vector<objectParametric::parameter_t> &parameters,
                                  const QString &planeText, const QString &definition,
                                  absStyle *style, const QString *string) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (object) {
    r->kind = undoRecord::kindParametric;
    r->model = modelOf(object);
    r->entity = object;
    r->parametric = std::make_shared<undoParametric_t>();
    r->parametric->parameters = parameters; // deep copies
    r->parametric->planeText = planeText;
    r->parametric->definition = definition;
    r->parametric->style = style;
    if (string) {
      r->parametric->restoresString = true;
      r->parametric->string = *string;
    }
  }
  finishPush(2, false);
}

void document::pushUndoReferenceMove(abstractEntity *entity, abstractEntity *from,
                                     abstractEntity *to) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (entity && from && to) {
    // A definition is replaced whenever its object's formula is edited: the
    // record names the object, which keeps its place, and the text.
    abstractEntity *holder = entity;
    bool itself = true;
    if (entity->typeCode() == entityType::typeExpression) {
      auto *x = static_cast<absExpression *>(entity);
      itself = false;
      if (x->owner && x->link && x->link->parametricOwned)
        holder = x->owner;
    }
    r->kind = undoRecord::kindReferenceMove;
    r->entity = holder;
    r->neighbour = from;
    r->row = 0;
    if (itself && entity->typeCode() == entityType::typeMember &&
        from->typeCode() == entityType::typeNode) {
      const auto *m = static_cast<const objMember *>(entity);
      r->row = (m->nodeA == from ? 1 : 0) | (m->nodeB == from ? 2 : 0) |
               (m->axis().node == from ? 4 : 0);
    } else if (itself) {
      r->row = 8;
    }
    const absExpression *formula = holder->typeCode() == entityType::typeExpression
                                       ? static_cast<const absExpression *>(holder)
                                   : dynamic_cast<const object *>(holder)
                                       ? static_cast<const object *>(holder)->expression()
                                       : nullptr;
    if (formula && formula->canReplaceReferenceTo(from, to)) {
      r->definition = std::make_unique<QString>(formula->formulaText());
      r->model = modelOf(holder);
    }
    r->entityList = std::make_unique<std::vector<abstractEntity *>>(1, to);
  }
  finishPush(1, false);
}

void document::pushUndoSelected(abstractEntity *entity) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (entity) {
    r->kind = undoRecord::kindSelected;
    r->entity = entity;
  }
  finishPush(2, false);
}

void document::pushUndoDeselected(abstractEntity *entity) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (entity) {
    r->kind = undoRecord::kindDeselected;
    r->entity = entity;
  }
  finishPush(2, false);
}

void document::pushUndoSelectedList(const std::vector<abstractEntity *> &entities) {
  if (entities.empty())
    return;
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  r->kind = undoRecord::kindSelected;
  r->entityList = std::make_unique<std::vector<abstractEntity *>>(entities);
  finishPush(2, false);
}

void document::pushUndoDeselectedList(const std::vector<abstractEntity *> &entities) {
  if (entities.empty())
    return;
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  r->kind = undoRecord::kindDeselected;
  r->entityList = std::make_unique<std::vector<abstractEntity *>>(entities);
  finishPush(2, false);
}

void document::pushUndoResults(std::shared_ptr<undoResults_t> cleared) {
  auto &records = undoList.records;
  if (!cleared || cleared->cases.empty() || undoList.suspendCount != 0 || records.empty())
    return;
  // Inside an open group the results join it like any record.
  if (undoList.openGroupDepth > 0) {
    undoRecord *r = newUndoRecord();
    r->kind = undoRecord::kindResults;
    r->results = std::move(cleared);
    finishPush(1, false);
    return;
  }
  const auto newest = records.begin();
  if (newest->kind == undoRecord::kindGroupEnd) {
    // The newest step is a closed group: the results go inside it.
    const auto r = records.emplace(std::next(newest));
    r->kind = undoRecord::kindResults;
    r->results = std::move(cleared);
    finishPush(1, true);
    return;
  }
  // The newest step is one record: it and the results become one group.
  const auto begin = records.emplace(std::next(newest));
  begin->kind = undoRecord::kindGroupBegin;
  const auto r = records.emplace(records.begin());
  r->kind = undoRecord::kindResults;
  r->results = std::move(cleared);
  const auto end = records.emplace(records.begin());
  end->kind = undoRecord::kindGroupEnd;
  begin->closed = true;
  begin->groupEnd = end;
  begin->counted = end->counted = true;
  ++undoList.completeGroupCount;
  finishPush(3, false);
}

void document::beginUndoGroup() {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  r->kind = undoRecord::kindGroupBegin;
  ++undoList.openGroupDepth;
  undoList.openBegins.push_back(undoList.records.begin());
  finishPush(1, true);
}

void endUndoStep(document &doc) {
  // Undo would spend itself on an empty group and change nothing.
  auto &list = doc.undoList;
  if (list.suspendCount == 0 && !list.openBegins.empty() &&
      list.openBegins.back() == list.records.begin()) {
    list.openBegins.pop_back();
    list.records.erase(list.records.begin());
    --list.openGroupDepth;
    --list.undoWeight;
    emit doc.signal_undoRecordChanged();
    return;
  }
  doc.endUndoGroup();
}

void document::endUndoGroup() {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  r->kind = undoRecord::kindGroupEnd;
  const bool outermost = --undoList.openGroupDepth == 0;
  if (outermost)
    ++undoList.completeGroupCount;
  if (!undoList.openBegins.empty()) {
    undoRecord &begin = *undoList.openBegins.back();
    undoList.openBegins.pop_back();
    begin.closed = true;
    begin.groupEnd = undoList.records.begin();
    begin.counted = outermost;
    r->counted = outermost;
  }
  finishPush(1, true);
}

// ---------------------------------------------------------------- undoing

void document::undo() {
  auto &records = undoList.records;
  if (records.empty())
    return;
  // Formulas put back read this document's names.
  const absExpressionIntermediary::workScope work(this);
  ++undoList.suspendCount;

  std::vector<abstractEntity *> scratch;
  std::vector<abstractEntity *> detached;
  ownedList released;
  // Results cleared by the step go back once everything else has: the
  // changes taken back first would clear them again.
  std::vector<std::shared_ptr<undoResults_t>> clearedResults;
  // Consecutive removals from one model go back in one insertion, each at
  // the row it had.
  std::vector<modelBaseclass_statics::reinsertion_t> batch;
  modelBaseclass_statics *batchModel = nullptr;
  auto flush = [&]() {
    if (!batch.empty() && batchModel)
      batchModel->reinsertEntitiesAt(batch);
    batch.clear();
    batchModel = nullptr;
  };

  // Each record leaves the list once applied: its neighbours are the list's
  // head and the record read next, and its memory goes back to the pool
  // (the records of a step lie side by side there, so this walks memory in
  // order and frees whole blocks).
  // Where the step took entities out of ordered lists, newest first: they
  // go back there once every record is applied (a membership given back
  // joins at the end first).
  std::vector<listPlace_t> places;
  auto next = records.begin();
  QAbstractItemModel *lastModel = nullptr;
  modelBaseclass_statics *lastTable = nullptr;
  auto applyNext = [&]() -> int {
    undoRecord &r = *next;
    const int kind = int(r.kind);
    if (r.kind == undoRecord::kindGroupBegin && !undoList.openBegins.empty() &&
        undoList.openBegins.back() == next)
      undoList.openBegins.pop_back();
    const auto after = std::next(next);
    // Asked for while this record is applied.
    if (after != records.end())
      prefetchMemory(&*after);
    QAbstractItemModel *model = r.model.data();
    if (model != lastModel) {
      lastModel = model;
      lastTable = qobject_cast<modelBaseclass_statics *>(model);
    }
    modelBaseclass_statics *table = lastTable;
    // A deselection's places are in the selection, put back with it.
    std::vector<listPlace_t> backInSelection;
    if (r.places && r.kind == undoRecord::kindDeselected) {
      backInSelection.swap(*r.places);
      r.places.reset();
    } else if (r.places) {
      // A record's places were taken one after another: the last goes back first.
      places.insert(places.end(), r.places->rbegin(), r.places->rend());
      r.places.reset();
    }
    if (r.kind == undoRecord::kindResults) {
      flush();
      if (r.results)
        clearedResults.push_back(std::move(r.results));
      r.release();
    } else if (r.kind == undoRecord::kindRemoved && table && r.entity) {
      if (table != batchModel)
        flush();
      batchModel = table;
      batch.push_back({r.entity, r.neighbour, r.row});
      r.release();
    } else {
      flush();
      detached.clear();
      r.apply(&scratch, &detached);
      for (abstractEntity *e : detached)
        released.emplace_back(table, e);
      if (kind == undoRecord::kindSelected)
        deselectList(std::vector<abstractEntity *>(scratch));
      else if (kind == undoRecord::kindDeselected) {
        selectList(std::vector<abstractEntity *>(scratch));
        selectionOrder::putBack(*this, backInSelection);
      }
    }
    next = records.erase(next);
    --undoList.undoWeight;
    return kind;
  };

  const int first = applyNext();
  if (first == undoRecord::kindGroupEnd) {
    --undoList.completeGroupCount;
    int level = 1;
    while (next != records.end()) {
      const int k = int(next->kind);
      if (k == undoRecord::kindGroupEnd)
        ++level;
      else if (k == undoRecord::kindGroupBegin)
        --level;
      applyNext();
      if (level <= 0)
        break;
    }
  }
  flush();
  listPlaces::restore(places);
  putBackResults(clearedResults);
  --undoList.suspendCount;
  // Entities whose creation was undone belong to nobody now.
  releaseDetached(released);
  emit signal_undoRecordChanged();
  emit signal_undone();
}

void document::clearUndo() {
  ownedList owned;
  for (undoRecord &r : undoList.records)
    if (r.kind == undoRecord::kindRemoved && r.entity)
      owned.emplace_back(qobject_cast<modelBaseclass_statics *>(r.model.data()), r.entity);
  undoList.records.clear();
  undoList.openBegins.clear();
  undoList.undoWeight = 0;
  undoList.openGroupDepth = 0;
  undoList.completeGroupCount = 0;
  undoList.suspendCount = 0;
  releaseDetached(owned);
  emit signal_undoRecordChanged();
}

void document::dropBackRecord(ownedList &owned) {
  undoRecord &r = undoList.records.back();
  if (r.kind == undoRecord::kindRemoved && r.entity)
    owned.emplace_back(qobject_cast<modelBaseclass_statics *>(r.model.data()), r.entity);
  undoList.records.pop_back();
  --undoList.undoWeight;
}

// Drops the oldest steps, each a whole group or one ungrouped record, so
// that what stays can always be undone whole. An open group and the newest
// step are never dropped.
void document::trimUndo() {
  auto &records = undoList.records;
  ownedList owned;
  while (undoList.undoWeight > trimTarget && !records.empty()) {
    undoRecord &back = records.back();
    if (back.kind == undoRecord::kindGroupBegin) {
      if (!back.closed || back.groupEnd == records.begin())
        break;
      const auto end = back.groupEnd;
      const bool counted = back.counted;
      for (;;) {
        const bool last = std::prev(records.end()) == end;
        dropBackRecord(owned);
        if (last)
          break;
      }
      if (counted)
        --undoList.completeGroupCount;
      continue;
    }
    if (back.kind != undoRecord::kindGroupEnd && records.size() == 1)
      break;
    // An ungrouped record, or an end marker whose begin went with a clear.
    dropBackRecord(owned);
  }
  releaseDetached(owned);
}

// ---------------------------------------------------------------- ownership

void document::modelDestroyed(modelBaseclass_statics *model) {
  // Nothing of this model can be undone any more: what it removed is the
  // list's alone now, so it is deleted here, once; every other record of
  // the model goes.
  ownedList owned;
  bool changed = false;
  for (undoRecord &r : undoList.records) {
    if (!model || r.model.data() != model)
      continue;
    if (r.kind == undoRecord::kindRemoved && r.entity)
      owned.emplace_back(model, r.entity);
    changed = true;
  }
  if (!changed)
    return;
  releaseDetached(owned);
  for (undoRecord &r : undoList.records)
    if (r.model.data() == model)
      r.release();
  emit signal_undoRecordChanged();
}

void document::releaseDetached(ownedList &list) {
  if (list.empty())
    return;
  std::vector<abstractEntity *> gone;
  QSet<abstractEntity *> seen;
  for (auto &[model, e] : list) {
    // Without its model the entity is nobody's to delete here: a model that
    // went away took what it held with it.
    if (!e || !model || seen.contains(e))
      continue;
    // Put back into a model by some other way: the model owns it again.
    if ((model && model->rowOf(e) >= 0) || modelOf(e))
      continue;
    seen.insert(e);
    gone.push_back(e);
  }
  list.clear();
  if (gone.empty())
    return;
  forgetEntities(gone);
  // Unlink all of them while every one is still alive, then delete.
  for (abstractEntity *e : gone)
    e->clearReferences();
  for (abstractEntity *e : gone)
    delete e;
}

void document::forgetEntities(const std::vector<abstractEntity *> &entities) {
  if (entities.empty())
    return;
  QSet<const abstractEntity *> set;
  set.reserve(int(entities.size()));
  for (abstractEntity *e : entities)
    if (e)
      set.insert(e);

  // The selection, in one pass.
  bool selectionChanged = false;
  {
    smallPtrVector<abstractEntity> kept;
    kept.reserve(selection.items.size());
    for (abstractEntity *e : selection.items) {
      if (set.contains(e)) {
        selectionChanged = true;
        selectionCount.remove(e);
      } else {
        kept.push_back(e);
      }
    }
    if (selectionChanged) {
      // Dropping elements keeps the array sorted and unique if it was.
      const int flags = selection.flags();
      selection.items.swap(kept);
      selection.setFlags(selection.items.empty() ? 3 : flags);
    }
  }
  forgetPicked(entities);

  // The records that stay: none may name a deleted entity, and no entity
  // they keep may refer to one. A record emptied here that was a step of
  // its own leaves the list.
  std::vector<const undoRecord *> emptied;
  for (undoRecord &r : undoList.records) {
    if (r.entity && set.contains(r.entity)) {
      r.release();
      emptied.push_back(&r);
      continue;
    }
    if (r.results) {
      // Results of a case that is gone can go back nowhere.
      auto &cases = r.results->cases;
      cases.erase(std::remove_if(cases.begin(), cases.end(),
                                 [&set](const std::unique_ptr<heldResults> &h) {
                                   return !h || set.contains(h->owner);
                                 }),
                  cases.end());
    }
    if (r.neighbour && set.contains(r.neighbour))
      r.neighbour = nullptr; // the recorded row serves instead
    if (r.places) {
      // A list gone or an entity gone has no place to keep; a follower
      // gone leaves the end.
      auto &v = *r.places;
      v.erase(std::remove_if(v.begin(), v.end(),
                             [&set](const listPlace_t &p) {
                               return set.contains(p.owner) || set.contains(p.entity);
                             }),
              v.end());
      for (listPlace_t &p : v)
        if (set.contains(p.follower))
          p.follower = nullptr;
      if (v.empty()) {
        r.places.reset();
        if (r.kind == undoRecord::kindListPlace) {
          r.release();
          emptied.push_back(&r);
          continue;
        }
      }
    }
    if (r.parametric) {
      for (objectParametric::parameter_t &p : r.parametric->parameters) {
        if (set.contains(p.entity))
          p.entity = nullptr;
        if (set.contains(p.secondEntity))
          p.secondEntity = nullptr;
      }
      if (set.contains(r.parametric->style))
        r.parametric->style = nullptr;
    }
    if (r.entityList) {
      auto &v = *r.entityList;
      v.erase(
          std::remove_if(v.begin(), v.end(), [&set](abstractEntity *e) { return set.contains(e); }),
          v.end());
      if (v.empty()) {
        r.release();
        emptied.push_back(&r);
      }
      continue;
    }
    if (r.kind == undoRecord::kindRemoved && r.model && r.entity && r.entity->link) {
      abstractEntity *kept = r.entity;
      std::vector<abstractEntity *> lost;
      for (abstractEntity *t : kept->link->references)
        if (set.contains(t))
          lost.push_back(t);
      for (abstractEntity *t : lost) {
        kept->link->references.removeAll(t);
        kept->forgetTarget(t);
      }
    }
  }
  dropEmptiedSteps(emptied);
  if (selectionChanged)
    emit signal_selectionChanged();
}

void document::dropEmptiedSteps(const std::vector<const undoRecord *> &emptied) {
  if (emptied.empty())
    return;
  // A record outside every group is a step of its own: emptied, Undo would
  // spend itself on it and change nothing. Inside a group it goes with the
  // group's other records.
  const QSet<const undoRecord *> set(emptied.begin(), emptied.end());
  auto &records = undoList.records;
  int depth = undoList.openGroupDepth; // the newest records lie in the open groups
  bool dropped = false;
  for (auto it = records.begin(); it != records.end();) {
    if (it->kind == undoRecord::kindGroupEnd)
      ++depth;
    else if (it->kind == undoRecord::kindGroupBegin)
      --depth;
    else if (depth <= 0 && it->kind == undoRecord::kindNone && set.contains(&*it)) {
      it = records.erase(it);
      --undoList.undoWeight;
      dropped = true;
      continue;
    }
    ++it;
  }
  if (dropped)
    emit signal_undoRecordChanged();
}
