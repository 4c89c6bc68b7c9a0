#pragma once
// The table of members: end nodes, orientation (mode and orientation node),
// end releases, section type and one membership column per group (the rows
// of the group model, in its name order, from column 8 on).

#include "entities/entitytype.h"
#include "entities/objmember.h"
#include "models/modelbaseclass.h"
#include "models/modelgroup.h"

template <> struct modelTypeInfo<objMember> {
  static int typeCode() { return entityType::typeMember; }
  static QString typeName() { return QStringLiteral("Member"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objMember);

class modelMember : public modelBaseclass<containerPointer<objMember>, objMember> {
  Q_OBJECT
public:
  enum column_t {
    columnNodeA = 1,
    columnNodeB = 2,
    columnMode = 3,
    columnAxisNode = 4,
    columnDofA = 5,
    columnDofB = 6,
    columnSectionType = 7,
    firstGroupColumn = 8
  };

  modelMember(undoRecorder *owner, QObject *parent);

  // "Node", "X", "Y", "Z": stored mode = position + 1.
  static QStringList modeNames();

  // The models this one takes columns from or looks names up in.
  void setGroupModel(modelGroup *groups);
  void setNodeModel(modelBaseclass_statics *m) { nodeModel = m; }
  void setDofModel(modelBaseclass_statics *m) { dofModel = m; }
  void setSectionTypeModel(modelBaseclass_statics *m) { sectionTypeModel = m; }
  modelGroup *groupModel() const { return membership.model(); }

  int topColumnCount() const override;
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  int followedColumnOffset() const override { return firstGroupColumn; }
  Qt::ItemFlags columnFlags(int column) const override;
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<objMember> &cell) const override;
  QVariant blankCellData(const modelCell_t<objMember> &cell) const override;
  bool setCell(cellEdit_t<objMember> &edit, QList<cellRange_t> &refresh) override;
  void sortCandidates(std::vector<objMember *> &out) const override;
  // By the sort key of node A, then of node B; members without the node first.
  void sortByKeys(std::vector<objMember *> &members, int packedKeys) override;
  bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                    const QModelIndex &parent) override;

private:
  groupMembershipColumns membership{firstGroupColumn};
  modelBaseclass_statics *nodeModel = nullptr;
  modelBaseclass_statics *dofModel = nullptr;
  modelBaseclass_statics *sectionTypeModel = nullptr;
};

// Exchanges the end nodes and end releases of a member whose ends are both
// set and valid, swaps the ends of its distributed loads and thermal effects, and
// records the swap with the table's document for undo (undo swaps again).
void swapMemberEnds(modelBaseclass_statics *memberTable, objMember *member);
