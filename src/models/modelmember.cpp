/*
 * Serves the member table to views and to undo, and writes typed values back into the members.
 * Reads go through cellData and writes through setCell; both pass the group columns, from
 * firstGroupColumn on, to the membership helper and handle the fixed columns themselves. Typed
 * names are looked up in the node, DOF and section type models, so what a name can match depends
 * on the models set beforehand. Mode and orientation node form one axis value, so an edit of one
 * may change the other and widen the range to refresh. swapMemberEnds works on the member
 * directly, past setCell, and so does its own update, undo record and signal.
 */
#include "models/modelmember.h"

#include "entities/objthermal.h"

#include "entities/objdistload.h"

#include "entities/abssectype.h"
#include "entities/objdof.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "models/modelnode.h"
#include "models/modelreference.h"

#include <QMimeData>

modelMember::modelMember(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {}

QStringList modelMember::modeNames() {
  return {QStringLiteral("Node"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
}

void modelMember::setGroupModel(modelGroup *groupModel) {
  membership.follow(this, groupModel);
}

int modelMember::topColumnCount() const {
  // The count moves with the groups: three membership columns give 8 + 3 = 11, that is columns 0
  // to 10.
  return firstGroupColumn + membership.columnCount();
}

Qt::ItemFlags modelMember::columnFlags(int column) const {
  if (column < firstGroupColumn)
    return Qt::ItemIsSelectable | Qt::ItemIsEditable;
  // A membership cell is only ticked, so these flags make it neither selectable nor editable as
  // text.
  return Qt::ItemIsUserCheckable;
}

bool modelMember::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  // The axis mode's exact value carries its orientation node too, so that
  // undoing a change of mode gives a node-mode member its node back; the
  // orientation node's the mode too, as typing a node switches to node mode.
  if (role == roleExactValue)
    return topLevel && (index.column() == columnMode || index.column() == columnAxisNode);
  // The row level is not tested here; cellData and setCell turn child rows away themselves.
  return role == Qt::CheckStateRole && index.column() >= firstGroupColumn;
}

QVariant modelMember::cellData(const modelCell_t<objMember> &cell) const {
  if (!cell.topLevel)
    return QVariant();
  const objMember *m = cell.entity;
  // Membership goes before the role tests below, which would turn its check states away.
  if (membership.holds(cell.column))
    return membership.cellData(m->groups, cell.column, cell.role);
  if (cell.role == roleExactValue) {
    if (cell.column != columnMode && cell.column != columnAxisNode)
      return QVariant();
    const QStringList names = modeNames();
    const int mode = m->axis().mode;
    // The list has two parts in every case, mode name then node name, as setCell demands. A
    // missing node or a mode outside 1 to 4 becomes an empty part and does not shorten the list.
    return QStringList{mode >= 1 && mode <= names.size() ? names[mode - 1] : QString(),
                       m->axis().node ? m->axis().node->name() : QString()};
  }
  if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
    return QVariant();
  switch (cell.column) {
  case columnNodeA:
    return variantFromEntityName(m->nodeA);
  case columnNodeB:
    return variantFromEntityName(m->nodeB);
  case columnMode: {
    const QStringList names = modeNames();
    return m->axis().mode >= 1 && m->axis().mode <= names.size() ? names[m->axis().mode - 1]
                                                                 : QString();
  }
  case columnAxisNode:
    return variantFromEntityName(m->axis().node);
  case columnDofA:
    return variantFromEntityName(m->dofA);
  case columnDofB:
    return variantFromEntityName(m->dofB);
  case columnSectionType:
    return variantFromEntityName(m->sectionType);
  default:
    return QVariant();
  }
}

QVariant modelMember::blankCellData(const modelCell_t<objMember> &cell) const {
  // A member made from the blank row joins the current group.
  if (cell.topLevel && membership.holds(cell.column))
    return membership.blankCellData(cell.column, cell.role, defaultCellData(cell));
  return defaultCellData(cell);
}

bool modelMember::setCell(cellEdit_t<objMember> &edit, QList<cellRange_t> &refresh) {
  if (!edit.topLevel)
    return false;
  objMember *m = edit.entity;
  if (membership.holds(edit.column))
    return membership.setCell(m, edit);
  if (edit.role == roleExactValue) {
    // Mode and orientation node together, as the exact value holds them.
    const QStringList parts = edit.value->toStringList();
    if ((edit.column != columnMode && edit.column != columnAxisNode) || parts.size() != 2)
      return false;
    objNode *n = nullptr;
    // The name is resolved before the axis is touched, so a refused name leaves the member as it
    // was.
    if (!resolveTypedReference(nodeModel, parts[1], entityType::typeNode, QStringLiteral("node"),
                               &n))
      return false;
    memberAxis_t a;
    a.mode = stringListIndexOf(modeNames(), parts[0]) + 1;
    // A node is kept in node mode alone: parts "X" and "N5" give mode 2 and no node.
    a.node = a.mode == memberAxis_t::modeNode ? n : nullptr;
    m->setAxis(a);
    // Either cell may have been the edited one, so the range is set to span both.
    cellRange_t &both = cellEdit_t<objMember>::firstRange(refresh);
    both.topLeft = index(edit.row, columnMode);
    both.bottomRight = index(edit.row, columnAxisNode);
    return true;
  }
  // A check state on a name column says nothing about a name.
  if (edit.role != Qt::EditRole && edit.role != Qt::DisplayRole)
    return false;
  const QString text = edit.value->toString();
  switch (edit.column) {
  case columnNodeA:
  case columnNodeB: {
    objNode *n = nullptr;
    if (!resolveTypedReference(nodeModel, text, entityType::typeNode, QStringLiteral("node"), &n))
      return false;
    if (edit.column == columnNodeA)
      m->setNodeA(n);
    else
      m->setNodeB(n);
    return true;
  }
  case columnMode: {
    // Position plus one: "Y" stands at position 2 and is stored as 3.
    const int mode = stringListIndexOf(modeNames(), text) + 1;
    if (mode == m->axis().mode)
      return true; // the orientation node stays
    memberAxis_t a;
    a.mode = mode;
    // A change of mode starts without a node, even a change to Node; the node then comes from an
    // edit of the next column.
    a.node = nullptr;
    m->setAxis(a);
    // Stretches the range right to the node cell, which has just been emptied.
    cellEdit_t<objMember>::firstRange(refresh).bottomRight = index(edit.row, columnAxisNode);
    return true;
  }
  case columnAxisNode: {
    objNode *n = nullptr;
    if (!resolveTypedReference(nodeModel, text, entityType::typeNode, QStringLiteral("node"), &n))
      return false;
    // Compared before the mode is touched: with no node before and none now, a member in mode X
    // keeps its mode.
    if (n == m->axis().node)
      return true;
    // Typing an orientation node switches to node mode.
    memberAxis_t a;
    a.mode = memberAxis_t::modeNode;
    a.node = n;
    m->setAxis(a);
    // Stretches the range left this time, as the mode cell may have changed with the node.
    cellEdit_t<objMember>::firstRange(refresh).topLeft = index(edit.row, columnMode);
    return true;
  }
  case columnDofA:
  case columnDofB: {
    objDOF *d = nullptr;
    if (!resolveTypedReference(dofModel, text, entityType::typeDOF, QStringLiteral("DOF"), &d))
      return false;
    if (edit.column == columnDofA)
      m->setDofA(d);
    else
      m->setDofB(d);
    return true;
  }
  case columnSectionType: {
    absSecType *t = nullptr;
    if (!resolveTypedReference(sectionTypeModel, text, entityType::typeSectionType,
                               QStringLiteral("section type"), &t))
      return false;
    m->setSectionType(t);
    return true;
  }
  default:
    return false;
  }
}

void modelMember::sortCandidates(std::vector<objMember *> &out) const {
  sortableEntities(container.rows(), out);
}

// The packed keys are ignored: this table has one fixed order, whatever keys are asked for.
void modelMember::sortByKeys(std::vector<objMember *> &members, int) {
  auto compare = [](const objNode *a, const objNode *b) {
    return abstractEntity::compareSortKeys(a->name(), b->name());
  };
  // Stable, so members with the same pair of end nodes keep the order they came in.
  std::stable_sort(members.begin(), members.end(), [&](const objMember *a, const objMember *b) {
    // Two members without node A count as equal, whatever their node B. The test is then false
    // both ways, which the sort needs for a consistent order.
    if (!a->nodeA || !b->nodeA)
      return !a->nodeA && b->nodeA;
    if (const int c = compare(a->nodeA, b->nodeA))
      return c < 0;
    if (!a->nodeB || !b->nodeB)
      return !a->nodeB && b->nodeB;
    return compare(a->nodeB, b->nodeB) < 0;
  });
}

bool modelMember::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int column,
                               const QModelIndex &parent) {
  // Dropped onto a cell, Qt gives the cell as parent and no row.
  const QModelIndex target = row >= 0 ? index(row, column, parent) : parent;
  if (!data || !target.isValid())
    return false;
  const int c = target.column();
  // Only these three columns take a drop. The text then goes through setData as an edit, so it is
  // looked up like a typed name.
  if (c != columnDofA && c != columnDofB && c != columnSectionType)
    return false;
  return setData(target, data->text(), Qt::EditRole);
}

void swapMemberEnds(modelBaseclass_statics *memberTable, objMember *member) {
  // A member with an end missing or invalid is left alone, and neither an undo record nor a signal
  // follows.
  if (!member || !member->nodeA || !member->nodeB || !member->nodeA->isValid() ||
      !member->nodeB->isValid())
    return;
  // The first end and its release are set aside, since the setters below overwrite them before
  // they are needed again.
  objNode *a = member->nodeA;
  objDOF *releaseA = member->dofA;
  member->setNodeA(member->nodeB);
  member->setNodeB(a);
  member->setDofA(member->dofB);
  member->setDofB(releaseA);
  // Distributed loads and thermal effects depend on which end comes first, so they are turned
  // along with the member; other dependants are passed over.
  if (member->link)
    for (abstractEntity *d : member->link->dependants.toVector()) {
      if (d->typeCode() == entityType::typeDistLoad)
        static_cast<objDistLoad *>(d)->swapEnds();
      else if (d->typeCode() == entityType::typeThermalEffect)
        static_cast<objThermal *>(d)->swapEnds();
    }
  member->update();
  // Without a table or its document the swap still takes place, it is just not recorded. The
  // record comes after the whole exchange, so it never stands for a half-swapped member.
  if (memberTable && memberTable->ownerDocument())
    memberTable->ownerDocument()->pushUndoMemberSwap(memberTable, member);
  if (memberTable)
    emit memberTable->signal_modelChanged();
}

ORMO_MODEL_TEMPLATE_CODE(objMember);

#include "moc_modelmember.cpp"
