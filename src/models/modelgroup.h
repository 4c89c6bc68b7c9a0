#pragma once
// The table of groups. The node and member models follow it: every group row
// is a membership column there, in the group model's name order.

#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "models/modelbaseclass.h"

template <> struct modelTypeInfo<groupGroup> {
  static int typeCode() { return entityType::typeGroup; }
  static QString typeName() { return QStringLiteral("Group"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(groupGroup);

class modelGroup : public modelBaseclass<containerPointer<groupGroup>, groupGroup> {
  Q_OBJECT
public:
  modelGroup(undoRecorder *owner, QObject *parent);

  int topColumnCount() const override { return 6; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<groupGroup> &cell) const override;
  QVariant blankCellData(const modelCell_t<groupGroup> &cell) const override;
  bool setCell(cellEdit_t<groupGroup> &edit, QList<cellRange_t> &refresh) override;

  // Where texture names are looked up (the document's resource model).
  void setResourceModel(modelBaseclass_statics *resources) { resourceModel = resources; }

  // The membership columns of the followers: the group at a name position
  // (null past the last group), and the cell of a column for an entity that
  // belongs to the group or not (on a blank row: whether it is the current
  // group). Invalid for roles the column does not answer.
  groupGroup *groupAtPosition(int position) const {
    return position >= 0 ? container.atByName(unsigned(position)) : nullptr;
  }
  static QVariant membershipData(const groupGroup *group, bool member, int role);

  // A membership edit: check state 0 leaves the group, 2 joins it; anything
  // else, or no group, is refused.
  template <typename E>
  static bool editMembership(E *entity, groupGroup *group, const cellEdit_t<E> &edit) {
    if (!group || edit.role != Qt::CheckStateRole || !edit.intValid)
      return false;
    if (edit.intValue == Qt::Unchecked)
      entity->leaveGroup(group);
    else if (edit.intValue == Qt::Checked)
      entity->joinGroup(group);
    else
      return false;
    return true;
  }

private slots:
  void slotRelay_modelChanged();

private:
  modelBaseclass_statics *resourceModel = nullptr;
};

// The membership columns of the node and member tables: one per group of the
// followed group model, in its name order, from the first membership column
// on. A new entity made from the blank row joins the current group.
class groupMembershipColumns {
public:
  explicit groupMembershipColumns(int firstColumn) : first(firstColumn) {}

  // Makes the table show the columns of another group model (or none).
  void follow(modelBaseclass_statics *table, modelGroup *groupModel);
  modelGroup *model() const { return groups; }

  bool holds(int column) const { return column >= first; }
  int columnCount() const;
  groupGroup *groupAt(int column) const;
  // The cell of an entity that belongs to the given groups.
  QVariant cellData(const groupSet_t &memberOf, int column, int role) const;
  // The cell of the blank row; `fallback` where the column answers nothing.
  QVariant blankCellData(int column, int role, const QVariant &fallback) const;
  template <typename E> bool setCell(E *entity, const cellEdit_t<E> &edit) const {
    return modelGroup::editMembership(entity, groupAt(edit.column), edit);
  }

private:
  const int first;
  modelGroup *groups = nullptr;
};
