#pragma once
// The table of nodes: entered coordinates, the parametric offset, the
// support, the computed position and one membership column per group (the
// rows of the group model, in its name order, from column 9 on).

#include "entities/entitytype.h"
#include "entities/objnode.h"
#include "models/modelbaseclass.h"
#include "models/modelgroup.h"

template <> struct modelTypeInfo<objNode> {
  static int typeCode() { return entityType::typeNode; }
  static QString typeName() { return QStringLiteral("Node"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objNode);

class modelNode : public modelBaseclass<containerPointer<objNode>, objNode> {
  Q_OBJECT
public:
  enum column_t {
    columnX = 1,
    columnY = 2,
    columnZ = 3,
    columnExpression = 4,
    columnSupport = 5,
    columnComputedX = 6,
    columnComputedZ = 8,
    firstGroupColumn = 9
  };
  // Packed keys of "Sort all", one nibble per pass (1 X, 2 Y, 3 Z), the
  // last pass the primary order.
  enum sortKeys_t { sortXZY = 0x231, sortXYZ = 0x321, sortX = 1, sortY = 2, sortZ = 3 };

  modelNode(undoRecorder *owner, QObject *parent);

  // The document's group model, whose rows become the membership columns,
  // and its DOF model, where support names are looked up.
  void setGroupModel(modelGroup *groups);
  void setDofModel(modelBaseclass_statics *dofs) { dofModel = dofs; }
  modelGroup *groupModel() const { return membership.model(); }

  int topColumnCount() const override;
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  int followedColumnOffset() const override { return firstGroupColumn; }
  Qt::ItemFlags columnFlags(int column) const override;
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override;
  QVariant cellData(const modelCell_t<objNode> &cell) const override;
  QVariant blankCellData(const modelCell_t<objNode> &cell) const override;
  bool setCell(cellEdit_t<objNode> &edit, QList<cellRange_t> &refresh) override;
  void sortCandidates(std::vector<objNode *> &out) const override;
  void sortByKeys(std::vector<objNode *> &nodes, int packedKeys) override;
  bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                    const QModelIndex &parent) override;

private:
  groupMembershipColumns membership{firstGroupColumn};
  modelBaseclass_statics *dofModel = nullptr;
};

// Entities whose groups are all sortable, in row order: the candidates of
// "Sort all" in the node and member models.
template <typename E> void sortableEntities(const std::vector<E *> &rows, std::vector<E *> &out) {
  out.clear();
  for (E *e : rows) {
    bool sortable = true;
    for (groupGroup *g : e->groups)
      if (!g->sortable) {
        sortable = false;
        break;
      }
    if (sortable)
      out.push_back(e);
  }
}
