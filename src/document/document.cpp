#include "document/document.h"

#include "models/modelbaseclass.h"

namespace {
// The list is trimmed once its weight reaches trimStart, down to trimTarget;
// a group end marker stops the trimming once the weight is at most
// groupEndLimit.
constexpr int trimStart = 0x10002;
constexpr int trimTarget = 0x8000;
constexpr int groupEndLimit = 0x10000;
} // namespace

document::document(QObject *parent) : QObject(parent) {}

document::~document() {
  undoList.records.clear();
}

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
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  if (model && entity) {
    r->kind = undoRecord::kindRemoved;
    r->model = model;
    r->entity = entity;
  }
  finishPush(2, false);
}

void document::pushUndoValueChange(QAbstractItemModel *model, const QModelIndex &index,
                                   const QVariant &oldValue, int role) {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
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
    r->cellPath = std::move(path);
    r->oldValue = std::make_unique<QVariant>(oldValue);
  }
  finishPush(1, false);
}

void document::beginUndoGroup() {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  r->kind = undoRecord::kindGroupBegin;
  ++undoList.openGroupDepth;
  finishPush(1, true);
}

void document::endUndoGroup() {
  undoRecord *r = newUndoRecord();
  if (!r)
    return;
  r->kind = undoRecord::kindGroupEnd;
  if (--undoList.openGroupDepth == 0)
    ++undoList.completeGroupCount;
  finishPush(1, true);
}

void document::clearUndo() {
  undoList.records.clear();
  undoList.undoWeight = 0;
  undoList.openGroupDepth = 0;
  undoList.completeGroupCount = 0;
  undoList.suspendCount = 0;
  emit signal_undoRecordChanged();
}

void document::trimUndo() {
  auto &records = undoList.records;
  while (undoList.undoWeight > trimTarget && !records.empty()) {
    if (records.back().kind != undoRecord::kindGroupEnd) {
      records.pop_back();
      --undoList.undoWeight;
      continue;
    }
    if (undoList.undoWeight <= groupEndLimit)
      return;
    // A group end whose group has already been dropped record by record: it
    // stands for nothing any more. Drop it alone and stop, so that the rest
    // of an enclosing group is kept whole.
    records.pop_back();
    --undoList.undoWeight;
    --undoList.completeGroupCount;
    return;
  }
}
