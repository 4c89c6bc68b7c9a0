/*
 * Reads and writes the property cells of library sections, converting between the SI values
 * absSection stores and the display units people see and type. Column c holds value index c - 1;
 * column 0 is not handled by these methods. The three methods accept roleExactValue for the same
 * columns, so what cellData reads for undo can be put back through setCell without factor or
 * rounding.
 */
#include "models/modelsection.h"

#include "models/storablevalues.h"

#include <cmath>

modelSection::modelSection(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

bool modelSection::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  return role == roleExactValue && topLevel && index.column() >= 1 &&
         index.column() <= absSection::valueCount;
}

QVariant modelSection::cellData(const modelCell_t<absSection> &cell) const {
  const bool exact = cell.role == roleExactValue;
  if (!cell.topLevel || (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole && !exact))
    return QVariant();
  if (cell.column < 1 || cell.column > absSection::valueCount)
    return QVariant();
  const int i = cell.column - 1;
  // Undo keeps the stored SI value, not the rounded display text.
  if (exact)
    return cell.entity->value(i);
  return variantFromDouble(cell.entity->value(i) * absSection::displayFactor(i), 4);
}

bool modelSection::setCell(cellEdit_t<absSection> &edit, QList<cellRange_t> &) {
  if (!edit.topLevel || edit.column < 1 || edit.column > absSection::valueCount)
    return false;
  const bool exact = edit.role == roleExactValue;
  if (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole && !exact)
    return false;
  if (!edit.doubleValid || !std::isfinite(edit.doubleValue))
    return false;
  const int i = edit.column - 1;
  // Typed text and numbers alike are display units; exact values are SI.
  const double factor = exact ? 1.0 : absSection::displayFactor(i);
  // For a cm^4 column the factor is 1e8, so a typed 250 is stored as 2.5e-6 m^4; an exact value is
  // divided by 1 and stays as it was.
  const double v = edit.doubleValue / factor;
  if (!storableOrTold(std::isfinite(v), edit.doubleValue, largestTyped(1 / factor)))
    return false;
  edit.entity->setValue(i, v);
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(absSection);

#include "moc_modelsection.cpp"
