/*
 * Reads and writes restraint sets: the mask in column 1, spring rates in columns 2 to 7 and the
 * mask's single bits in columns 8 to 13. A direction is the column less 2 for a spring and less 8
 * for a restraint, so columns 4 and 10 both address direction 2. Shown rates are scaled by
 * springFactor, while the exact role carries the stored number unscaled both ways.
 */
#include "models/modeldof.h"

#include "models/storablevalues.h"
#include "entities/numeric.h"

#include <cmath>

modelDOF::modelDOF(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

bool modelDOF::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  return role == roleExactValue && topLevel && index.column() >= 2 && index.column() <= 7;
}

QVariant modelDOF::cellData(const modelCell_t<objDOF> &cell) const {
  const objDOF *d = cell.entity;
  // Undo keeps the stored rate, not the three-decimal text.
  if (cell.role == roleExactValue)
    return cell.topLevel && cell.column >= 2 && cell.column <= 7
               ? QVariant(d->springRate(cell.column - 2))
               : QVariant();
  if (!cell.topLevel || (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole))
    return QVariant();
  // Only the low six bits count, so a set restrained in all directions reads 63.
  if (cell.column == 1)
    return int(d->restrained & 0x3F);
  if (cell.column >= 2 && cell.column <= 7)
    return variantFromDouble(d->springRate(cell.column - 2) * springFactor, 3);
  if (cell.column >= 8 && cell.column <= 13)
    return d->isRestrained(cell.column - 8);
  return QVariant();
}

QVariant modelDOF::blankCellData(const modelCell_t<objDOF> &cell) const {
  // A set made from the blank row is free in all six directions.
  if (cell.topLevel && cell.column == 1)
    return 0;
  if (cell.topLevel && cell.column >= 8 && cell.column <= 13)
    return false;
  return defaultCellData(cell);
}

bool modelDOF::setCell(cellEdit_t<objDOF> &edit, QList<cellRange_t> &) {
  if (!edit.topLevel)
    return false;
  objDOF *d = edit.entity;
  if (edit.role == roleExactValue) {
    if (edit.column < 2 || edit.column > 7 || !edit.doubleValid || !std::isfinite(edit.doubleValue))
      return false;
    // Neither scaled nor rounded, so undo returns the very number that was stored.
    d->setSpringRate(edit.column - 2, edit.doubleValue);
    d->updateHasSprings();
    return true;
  }
  if (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole)
    return false;
  if (edit.column == 1) {
    // A mask that is not a whole number is refused rather than ignored.
    bool ok = false;
    const uint mask = edit.value->toUInt(&ok);
    if (!ok)
      return false;
    // Higher bits are dropped rather than refused: 70 is stored as 6.
    d->restrained = quint8(mask & 0x3F);
  } else if (edit.column >= 2 && edit.column <= 7) {
    if (!edit.doubleValid || !std::isfinite(edit.doubleValue))
      return false;
    // A finite entry can still overflow here: 1e306 becomes 1e309, beyond the range of a double,
    // hence the second finite test.
    const double rate = edit.doubleValue / springFactor;
    if (!storableOrTold(std::isfinite(rate), edit.doubleValue, largestTyped(1 / springFactor)))
      return false;
    // Rounded to whole stored units, in line with the three decimals shown: 2.5004 gives 2500.4
    // and is kept as 2500.
    d->setSpringRate(edit.column - 2, roundToPowerOfTen(rate, 0));
  } else if (edit.column >= 8 && edit.column <= 13) {
    // Column 10 gives bit 4; the other five restraints keep their state.
    const quint8 bit = quint8(1u << (edit.column - 8));
    if (edit.value->toBool())
      d->restrained |= bit;
    else
      d->restrained &= quint8(~bit);
  } else {
    return false;
  }
  d->updateHasSprings();
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(objDOF);

#include "moc_modeldof.cpp"
