#pragma once
// The node window: name, X, Y, Z, support and the parametric offset of one
// node, with its group memberships. Clicks in the 3D view go to a node, copy
// a position or a support, or insert a reference into the offset; a DOF icon
// dropped on Support sets the support. The item menu adds "Sort all" and
// "Renumber all" over every node.

#include "views/viewbaseclass.h"

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class cursorLineEdit;

class viewNode : public viewBaseclass {
  Q_OBJECT
public:
  viewNode(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewNode() override;

  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  bool dropOnField(QWidget *child, const QMimeData *data) override;

  QLineEdit *coordinateEdit(int axis) const { return coordinateEdits[axis]; }
  QComboBox *supportField() const { return supportCombo; }
  QLineEdit *parametricField() const;
  QListView *groupField() const { return groupList; }
  QAction *formulaMarkAction() const { return formulaMark; }
  QMenu *sortMenu() const { return sortAllMenu; }

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;

private slots:
  void slot_sort(int code);
  void slot_renumber();
  void slot_consolidate();
  // Shows or hides the mark of a failing formula on the "P" field.
  void slot_markFormula();

private:
  cursorLineEdit *parametricEdit = nullptr;
  // The cross in the "P" field while the node's formula fails; its tip says why.
  QAction *formulaMark = nullptr;
  QLineEdit *coordinateEdits[3] = {};
  QComboBox *supportCombo = nullptr;
  QListView *groupList = nullptr;
  QSortFilterProxyModel *supportProxy = nullptr;
  QMenu *sortAllMenu = nullptr;
};
