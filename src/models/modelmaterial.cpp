/*
 * Shows and edits a material's constants in columns 1 to 5. cellData multiplies the stored value
 * by the column's display factor and setCell divides by it, while roleExactValue bypasses the
 * factor in both, so an undo round trip loses no digits.
 */
#include "models/modelmaterial.h"

#include "models/storablevalues.h"

#include <cmath>

modelMaterial::modelMaterial(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

bool modelMaterial::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  return role == roleExactValue && topLevel && index.column() >= 1 && index.column() <= 5;
}

QVariant modelMaterial::cellData(const modelCell_t<absMaterial> &cell) const {
  const bool exact = cell.role == roleExactValue;
  if (!cell.topLevel || (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole && !exact))
    return QVariant();
  if (cell.column < 1 || cell.column > 5)
    return QVariant();
  const int i = cell.column - 1;
  // Undo keeps the stored SI value, not the rounded display text.
  if (exact)
    return cell.entity->value(i);
  return variantFromDouble(cell.entity->value(i) * absMaterial::displayFactor(i), 4);
}

bool modelMaterial::setCell(cellEdit_t<absMaterial> &edit, QList<cellRange_t> &) {
  const bool exact = edit.role == roleExactValue;
  if (!edit.topLevel || (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole && !exact))
    return false;
  if (edit.column < 1 || edit.column > 5 || !edit.doubleValid || !std::isfinite(edit.doubleValue))
    return false;
  // Typed text and numbers alike are display units; exact values are SI.
  const double factor = exact ? 1.0 : absMaterial::displayFactor(edit.column - 1);
  const double v = edit.doubleValue / factor;
  // Dividing by a factor below 1 can overflow a finite input: 1e300 with a factor of 1e-9 becomes
  // infinite. Such an edit is refused before the material is touched.
  if (!storableOrTold(std::isfinite(v), edit.doubleValue, largestTyped(1 / factor)))
    return false;
  absMaterial *m = edit.entity;
  // cellData reads column n through value(n - 1), so each case must write the constant that index
  // returns. The range check above leaves only column 5 for the default.
  switch (edit.column) {
  case 1:
    m->E = v;
    break;
  case 2:
    m->G = v;
    break;
  case 3:
    m->density = v;
    break;
  case 4:
    m->alpha = v;
    break;
  default:
    m->Py = v;
    break;
  }
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(absMaterial);

#include "moc_modelmaterial.cpp"
