/*
 * Serves and takes the cells of a small test model whose rows each stand for one entity. cellData
 * reads an entity's fields, blankCellData answers where there is no entity to read, and setCell
 * writes back the same columns and roles, so a change to one switch usually needs its match in the
 * other. Child rows index the factors, which may be shorter than the rows shown.
 */
#include "models_testmodel.h"

QVariant modelTestModel::cellData(const modelCell_t<modelTestEntity> &cell) const {
  const modelTestEntity *e = cell.entity;
  if (!cell.topLevel) {
    if (cell.role == roleFlags)
      return QStringLiteral("C"); // child rows pass a window's filter
    if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
      return QVariant();
    const std::size_t r = std::size_t(cell.childRow);
    // A child row past the end reads as 0, so reading never grows the factors; only setCell does.
    return variantFromDouble(r < e->factors.size() ? e->factors[r] : 0.0, 2);
  }
  switch (cell.column) {
  case 1:
    if (cell.role == roleExactValue)
      return e->value;
    if (cell.role == Qt::DisplayRole || cell.role == Qt::EditRole)
      return variantFromDouble(e->value, 3);
    break;
  case 2:
    if (cell.role == Qt::EditRole)
      return e->list;
    if (cell.role == Qt::DisplayRole)
      return e->list.join(QLatin1Char(','));
    break;
  case 3:
    if (cell.role == Qt::CheckStateRole)
      return int(e->checked ? Qt::Checked : Qt::Unchecked);
    break;
  default:
    break;
  }
  return QVariant();
}

QVariant modelTestModel::blankCellData(const modelCell_t<modelTestEntity> &cell) const {
  if (cell.topLevel && cell.column == 1 && cell.role == Qt::EditRole)
    return blankValue;
  if (cell.topLevel && cell.column == 2 && cell.role == Qt::EditRole)
    return QStringList();
  if (!cell.topLevel && cell.role == Qt::EditRole)
    return QStringLiteral("1.00");
  if (!cell.topLevel && cell.role == roleFlags)
    return QStringLiteral("C");
  return defaultCellData(cell);
}

bool modelTestModel::setCell(cellEdit_t<modelTestEntity> &edit, QList<cellRange_t> &refresh) {
  // Counted before any check, so declined edits count too.
  ++setCellCalls;
  modelTestEntity *e = edit.entity;
  if (!edit.topLevel) {
    if (edit.role != Qt::EditRole || !edit.doubleValid)
      return false;
    // An edit of child row 3 on an empty list makes four factors, the first three 0.0.
    if (e->factors.size() <= std::size_t(edit.childRow))
      e->factors.resize(std::size_t(edit.childRow) + 1, 0.0);
    e->factors[std::size_t(edit.childRow)] = edit.doubleValue;
    return true;
  }
  switch (edit.column) {
  case 1:
    // Both roles take a number of zero or more; a negative one is declined and the entity stays as
    // it was.
    if ((edit.role != Qt::EditRole && edit.role != roleExactValue) || !edit.doubleValid ||
        edit.doubleValue < 0)
      return false;
    e->value = edit.doubleValue;
    // the check column follows the value
    cellEdit_t<modelTestEntity>::firstRange(refresh).bottomRight = index(edit.row, 3);
    return true;
  case 2:
    if (edit.role != Qt::EditRole || edit.value->typeId() != QMetaType::QStringList)
      return false;
    e->list = edit.value->toStringList();
    return true;
  case 3:
    if (edit.role != Qt::CheckStateRole || !edit.intValid)
      return false;
    // A partly checked state is stored as unchecked.
    e->checked = edit.intValue == Qt::Checked;
    return true;
  default:
    return false;
  }
}

ORMO_MODEL_TEMPLATE_CODE(modelTestEntity);
