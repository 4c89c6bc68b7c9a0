#include "models/modelsection.h"

#include <cmath>

modelSection::modelSection(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

QVariant modelSection::cellData(const modelCell_t<absSection> &cell) const {
  if (!cell.topLevel || (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole))
    return QVariant();
  if (cell.column < 1 || cell.column > absSection::valueCount)
    return QVariant();
  const int i = cell.column - 1;
  return variantFromDouble(cell.entity->value(i) * absSection::displayFactor(i), 4);
}

bool modelSection::setCell(cellEdit_t<absSection> &edit, QList<cellRange_t> &) {
  if (!edit.topLevel || edit.column < 1 || edit.column > absSection::valueCount)
    return false;
  if (!edit.doubleValid || !std::isfinite(edit.doubleValue))
    return false;
  const int i = edit.column - 1;
  edit.entity->setValue(i, edit.doubleValue / absSection::displayFactor(i));
  return true;
}
