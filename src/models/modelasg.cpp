/*
 * Serves and stores the one text of each drawing in column 1 of its top-level row, alike for
 * display and edit; other cells read as an invalid value and refuse edits with false.
 */
#include "models/modelasg.h"

modelASG::modelASG(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

QVariant modelASG::cellData(const modelCell_t<absASG> &cell) const {
  if (cell.topLevel && cell.column == 1 &&
      (cell.role == Qt::DisplayRole || cell.role == Qt::EditRole))
    return cell.entity->content;
  return QVariant();
}

bool modelASG::setCell(cellEdit_t<absASG> &edit, QList<cellRange_t> &) {
  if (!edit.topLevel || edit.column != 1 ||
      (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole))
    return false;
  edit.entity->setContent(edit.value->toString());
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(absASG);

#include "moc_modelasg.cpp"
