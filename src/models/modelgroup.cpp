/*
 * Presents groups as a flat table and supplies the membership columns that other tables append to
 * their own. A column number is turned into a position in the group model's name order, the group
 * found there is compared with the groups of an entity, and membershipData turns the answer into a
 * cell. Because columns are found by position and not stored, they follow the group model as it is
 * at each call. Switching to another group model goes through the table, which runs the actual
 * change itself.
 */
#include "models/modelgroup.h"

#include "entities/absresource.h"
#include "models/modelreference.h"

modelGroup::modelGroup(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

void modelGroup::slotRelay_modelChanged() {
  emit signal_modelChanged();
}

QVariant modelGroup::membershipData(const groupGroup *group, bool member, int role) {
  // Without a group each role gives an invalid value, so callers may pass on the null of a column
  // past the last group.
  if (!group)
    return QVariant();
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return variantFromEntityName(group);
  case Qt::BackgroundRole:
  case Qt::ForegroundRole:
    return highlightBrush(member, role);
  case Qt::CheckStateRole:
    return int(member ? Qt::Checked : Qt::Unchecked);
  default:
    return QVariant();
  }
}

bool modelGroup::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  return role == roleExactValue && topLevel && (index.column() == 3 || index.column() == 4);
}

QVariant modelGroup::cellData(const modelCell_t<groupGroup> &cell) const {
  const groupGroup *g = cell.entity;
  // The colours are numbers already; their exact value is the packed colour.
  if (cell.role == roleExactValue)
    return cell.topLevel && (cell.column == 3 || cell.column == 4)
               ? QVariant((cell.column == 3 ? g->nodeColour : g->memberColour).rgba())
               : QVariant();
  if (!cell.topLevel || (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole))
    return QVariant();
  switch (cell.column) {
  case 1: {
    const QStringList names = groupGroup::usageNames();
    // Usage counts from 1, so usage 1 is the first name in the list. Zero or a number past the end
    // shows as empty text.
    return g->usage >= 1 && g->usage <= names.size() ? names[g->usage - 1] : QString();
  }
  case 2:
    return g->sortable;
  case 3:
    return g->nodeColour.rgba();
  case 4:
    return g->memberColour.rgba();
  case 5:
    return variantFromEntityName(g->texture);
  default:
    return QVariant();
  }
}

QVariant modelGroup::blankCellData(const modelCell_t<groupGroup> &cell) const {
  // A group made from the blank row is sortable.
  if (cell.topLevel && cell.column == 2)
    return true;
  return defaultCellData(cell);
}

bool modelGroup::setCell(cellEdit_t<groupGroup> &edit, QList<cellRange_t> &) {
  const bool exact = edit.role == roleExactValue && (edit.column == 3 || edit.column == 4);
  if (!edit.topLevel || (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole && !exact))
    return false;
  groupGroup *g = edit.entity;
  switch (edit.column) {
  case 1: {
    const int position = stringListIndexOf(groupGroup::usageNames(), edit.value->toString());
    g->usage = position + 1;
    return true;
  }
  case 2:
    g->sortable = edit.value->toBool();
    return true;
  case 3:
  case 4: {
    // A text that is not a number is refused, never stored as transparent black.
    bool ok = false;
    // The number is the packed colour with alpha in the top byte, the form cellData hands out;
    // 4278190080, or 0xFF000000, is opaque black.
    const quint32 packed = edit.value->toUInt(&ok);
    if (!ok)
      return false;
    (edit.column == 3 ? g->nodeColour : g->memberColour).setRgba(packed);
    return true;
  }
  case 5: {
    absResource *resource = nullptr;
    // The name is resolved before the group is touched, so a refused name keeps the present
    // texture.
    if (!resolveTypedReference(resourceModel, edit.value->toString(), entityType::typeResource,
                               QStringLiteral("resource"), &resource))
      return false;
    g->setTexture(resource);
    return true;
  }
  default:
    return false;
  }
}

// ---------------------------------------------------------------- membership columns

void groupMembershipColumns::follow(modelBaseclass_statics *table, modelGroup *groupModel) {
  if (groups == groupModel)
    return;
  modelGroup *previous = groups;
  // The pointer changes only inside the callback, so until replaceFollowed runs it, columnCount
  // and groupAt still answer for the previous model.
  table->replaceFollowed(previous, groupModel, [this, groupModel]() { groups = groupModel; });
}

int groupMembershipColumns::columnCount() const {
  return groups ? groups->rowCount() : 0;
}

groupGroup *groupMembershipColumns::groupAt(int column) const {
  // With the first membership column at 7, column 9 asks for position 2. A column before the first
  // gives a negative position, which groupAtPosition answers with null.
  return groups ? groups->groupAtPosition(column - first) : nullptr;
}

QVariant groupMembershipColumns::cellData(const groupSet_t &memberOf, int column, int role) const {
  groupGroup *g = groupAt(column);
  return modelGroup::membershipData(g, g && memberOf.contains(g), role);
}

QVariant groupMembershipColumns::blankCellData(int column, int role,
                                               const QVariant &fallback) const {
  groupGroup *g = groupAt(column);
  // A column without a group stays invalid even when a fallback is given; the fallback serves only
  // roles that an existing group does not answer.
  if (!g)
    return QVariant();
  const QVariant v = modelGroup::membershipData(g, g == groups->currentEntity, role);
  return v.isValid() ? v : fallback;
}

ORMO_MODEL_TEMPLATE_CODE(groupGroup);

#include "moc_modelgroup.cpp"
