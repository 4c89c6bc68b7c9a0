/*
 * Answers reads and edits of the node table by column: columns 1 to 8 belong to the node itself,
 * and columns from firstGroupColumn on are passed to the membership helper, which follows the
 * group model. An edit runs through setCell, which checks the value, writes it with a setter of
 * the node and widens the refreshed range where the computed position depends on it. Text dropped
 * on a support cell joins that path through setData. Sorting works in two steps: sortCandidates
 * picks the nodes that may move, and sortByKeys orders them by computed position.
 */
#include "models/modelnode.h"

#include "models/storablevalues.h"
#include "entities/objdof.h"
#include "expressions/absexpression.h"
#include "models/modelgroup.h"
#include "models/modelreference.h"

#include <QMimeData>
#include <cmath>

modelNode::modelNode(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

void modelNode::setGroupModel(modelGroup *groupModel) {
  membership.follow(this, groupModel);
}

int modelNode::topColumnCount() const {
  return firstGroupColumn + membership.columnCount();
}

Qt::ItemFlags modelNode::columnFlags(int column) const {
  if (column < firstGroupColumn)
    return Qt::ItemIsSelectable | Qt::ItemIsEditable;
  return Qt::ItemIsUserCheckable;
}

bool modelNode::acceptsRole(int role, const QModelIndex &index, bool) const {
  if (role == roleExactValue)
    return index.column() >= columnX && index.column() <= columnZ;
  return role == Qt::CheckStateRole && index.column() >= firstGroupColumn;
}

QVariant modelNode::cellData(const modelCell_t<objNode> &cell) const {
  if (!cell.topLevel)
    return QVariant();
  const objNode *n = cell.entity;
  // Group columns are answered before the role filter below, which would turn their check state
  // away.
  if (membership.holds(cell.column))
    return membership.cellData(n->groups, cell.column, cell.role);
  // Undo keeps the stored coordinate, not the four-decimal text.
  if (cell.role == roleExactValue)
    return cell.column >= columnX && cell.column <= columnZ
               ? QVariant(n->coordinates()[cell.column - columnX])
               : QVariant();
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  switch (cell.column) {
  case columnX:
  case columnY:
  case columnZ:
    return variantFromDouble(n->coordinates()[cell.column - columnX], 4);
  case columnExpression:
    if (!n->expression())
      return QString(QLatin1String(""));
    // The cell shows the value of the expression, while an editor opens on its source text, so
    // that editing does not replace the formula with its result.
    return cell.role == Qt::DisplayRole ? n->expression()->valueText() : n->expressionText();
  case columnSupport:
    return variantFromEntityName(n->dof);
  case columnComputedX:
  case columnComputedX + 1:
  case columnComputedZ:
    return variantFromDouble(n->computedPosition()[cell.column - columnComputedX], 4);
  default:
    return QVariant();
  }
}

QVariant modelNode::blankCellData(const modelCell_t<objNode> &cell) const {
  // A node made from the blank row joins the current group.
  if (cell.topLevel && membership.holds(cell.column))
    return membership.blankCellData(cell.column, cell.role, defaultCellData(cell));
  return defaultCellData(cell);
}

bool modelNode::setCell(cellEdit_t<objNode> &edit, QList<cellRange_t> &refresh) {
  if (!edit.topLevel)
    return false;
  objNode *n = edit.entity;
  // This must come before the role test, which lets no check state through.
  if (membership.holds(edit.column))
    return membership.setCell(n, edit);
  const bool exact = edit.role == roleExactValue;
  if (edit.role != Qt::EditRole && edit.role != Qt::DisplayRole &&
      !(exact && edit.column >= columnX && edit.column <= columnZ))
    return false;
  cellRange_t &first = cellEdit_t<objNode>::firstRange(refresh);
  switch (edit.column) {
  case columnX:
  case columnY:
  case columnZ:
    if (!edit.doubleValid || !std::isfinite(edit.doubleValue))
      return false;
    // Kept to 0.1 mm: the rounding must stay finite.
    if (!storableOrTold(objNode::acceptsCoordinate(edit.doubleValue), edit.doubleValue,
                        largestTyped(1e4)))
      return false;
    if (exact) {
      // A stored value put back as it was, not rounded again on entry.
      n->setCoordinateExact(edit.column - columnX, edit.doubleValue);
    } else if (edit.column == columnX)
      n->setX(edit.doubleValue);
    else if (edit.column == columnY)
      n->setY(edit.doubleValue);
    else
      n->setZ(edit.doubleValue);
    // The refresh reaches from the edited cell to column 8, so the columns between are redrawn
    // too.
    first.bottomRight = index(edit.row, columnComputedZ); // the computed position follows
    return true;
  case columnExpression:
    n->setExpressionText(edit.value->toString());
    first.bottomRight = index(edit.row, columnComputedZ);
    return true;
  case columnSupport: {
    objDOF *d = nullptr;
    if (!resolveTypedReference(dofModel, edit.value->toString(), entityType::typeDOF,
                               QStringLiteral("DOF"), &d))
      return false;
    n->setDOF(d);
    return true;
  }
  default:
    return false;
  }
}

void modelNode::sortCandidates(std::vector<objNode *> &out) const {
  sortableEntities(container.rows(), out);
}

void modelNode::sortByKeys(std::vector<objNode *> &nodes, int packedKeys) {
  // Nibbles are taken from the lowest up: 0x231 sorts by X, then Z, then Y, so Y ends as the
  // primary order and X only breaks the last ties.
  for (int keys = packedKeys; (keys & 0xFFF) != 0; keys >>= 4) {
    const int axis = (keys & 0xF) - 1;
    if (axis < 0 || axis > 2)
      continue;
    // The sort has to be stable, or each pass would destroy the order left by the passes before
    // it.
    std::stable_sort(nodes.begin(), nodes.end(), [axis](const objNode *a, const objNode *b) {
      return numberLess(a->computedPosition()[axis], b->computedPosition()[axis]);
    });
  }
}

bool modelNode::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int column,
                             const QModelIndex &parent) {
  // Dropped onto a cell, Qt gives the cell as parent and no row.
  const QModelIndex target = row >= 0 ? index(row, column, parent) : parent;
  // A drop outside the cells gives an invalid target and is refused, as is any column but the
  // support.
  if (!data || !target.isValid() || target.column() != columnSupport)
    return false;
  return setData(target, data->text(), Qt::EditRole);
}

ORMO_MODEL_TEMPLATE_CODE(objNode);

#include "moc_modelnode.cpp"
