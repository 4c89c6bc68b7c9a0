/*
 * Presents named expressions as a flat table in which formulas are edited and values are only
 * read. flags decides which cells accept an edit, cellData picks the formula or value text by
 * column and role, and setCell writes a new formula and reports the cells whose text depends on
 * it. The last column combines both texts, so its display and edit roles answer differently.
 */
#include "models/modelexpression.h"

modelExpression::modelExpression(undoRecorder *owner, QObject *parent)
    : modelBaseclass(owner, parent) {}

Qt::ItemFlags modelExpression::flags(const QModelIndex &index) const {
  if (!index.isValid() || index.parent().isValid())
    return Qt::NoItemFlags;
  // A locked expression takes no edit and no selection at all.
  if (!isEditable(index))
    return Qt::NoItemFlags;
  const Qt::ItemFlags base = QAbstractItemModel::flags(index);
  // The value text follows from the formula, so its cell keeps the default flags, which allow
  // selection but no editing.
  if (index.column() == columnValue)
    return base;
  return base | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant modelExpression::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the three shown columns are named; the rest has no header at all.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QVariant();
  switch (section) {
  case 0:
    return QStringLiteral("Name");
  case columnFormula:
    return QStringLiteral("Expression");
  case columnValue:
    return QStringLiteral("Value");
  default:
    return QVariant();
  }
}

QVariant modelExpression::cellData(const modelCell_t<absExpression> &cell) const {
  if (!cell.topLevel || !cell.entity)
    return QVariant();
  const bool display = cell.role == Qt::DisplayRole;
  if (!display && cell.role != Qt::EditRole)
    return QVariant();
  switch (cell.column) {
  case columnFormula:
    return cell.entity->formulaText();
  case columnValue:
    return cell.entity->valueText();
  case columnEditValue:
    // With the formula 2*3 the cell displays the value text while the editor opens on 2*3, so
    // confirming the editor keeps the formula instead of storing its result.
    return display ? cell.entity->valueText() : cell.entity->formulaText();
  default:
    return QVariant();
  }
}

bool modelExpression::setCell(cellEdit_t<absExpression> &edit, QList<cellRange_t> &refresh) {
  if (!edit.topLevel || edit.role != Qt::EditRole ||
      (edit.column != columnFormula && edit.column != columnEditValue))
    return false;
  edit.entity->setFormula(edit.value->toString());
  // The value and the other formula column follow the formula.
  refresh.append(cellRange_t{index(edit.row, columnFormula), index(edit.row, columnEditValue)});
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(absExpression);

#include "moc_modelexpression.cpp"
