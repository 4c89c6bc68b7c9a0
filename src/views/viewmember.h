#pragma once
// The member window: name, end nodes, major axis (a global axis or a third
// node), section type, end releases and group memberships of one member.
// Clicks in the 3D view take nodes for the ends and the axis, or copy the
// releases, section type and axis of a clicked member; DOF and section-type
// icons drop on their fields; a section-type name that does not exist is
// created when typed. The item menu swaps ends, sorts, renumbers and
// consolidates the members.

#include "views/viewbaseclass.h"

class QListView;
class QSortFilterProxyModel;
class widgetMemberSplit;

class viewMember : public viewBaseclass {
  Q_OBJECT
public:
  viewMember(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewMember() override;

  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  bool dropOnField(QWidget *child, const QMimeData *data) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  // The fields, in the order of the member table's columns 1 to 7.
  QComboBox *nodeAField() const { return nodeACombo; }
  QComboBox *nodeBField() const { return nodeBCombo; }
  QComboBox *axisField() const { return axisCombo; }
  QComboBox *axisNodeField() const { return axisNodeCombo; }
  QComboBox *releaseAField() const { return releaseACombo; }
  QComboBox *releaseBField() const { return releaseBCombo; }
  QComboBox *sectionTypeField() const { return sectionTypeCombo; }
  QListView *groupField() const { return groupList; }
  QAction *swapEndsItem() const { return swapEndsAction; }
  QAction *selectionSwapEndsItem() const { return selectionSwapEndsAction; }
  QMenu *splitItem() const { return splitMenu; }
  widgetMemberSplit *splitPanel() const { return splitWidget; }

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  void slot_menuAboutToBeShown() override;

private slots:
  void slot_setFocusToSecType();
  void slot_splitFragments(int fragments);
  void slot_splitFraction(double fraction, bool fromA);
  void slot_sectypeNameChanged(const QString &text);
  void slot_sectypeEdited();
  void slot_selectionSwapEnds();
  void slot_swapEnds();
  void slot_sort();
  void slot_renumber();
  void slot_consolidate();

private:
  QComboBox *nodeACombo = nullptr;
  QComboBox *nodeBCombo = nullptr;
  QComboBox *axisCombo = nullptr;
  QComboBox *axisNodeCombo = nullptr;
  QComboBox *releaseACombo = nullptr;
  QComboBox *releaseBCombo = nullptr;
  QComboBox *sectionTypeCombo = nullptr;
  QListView *groupList = nullptr;
  QAction *swapEndsAction = nullptr;
  QAction *selectionSwapEndsAction = nullptr;
  widgetMemberSplit *splitWidget = nullptr;
  QString pendingSectionTypeName;
  QMenu *splitMenu = nullptr;
  int sectionTypeReturnRow = -1;
  // The combos' lists: user entities and "<none>" (DOFs: library ones too).
  QSortFilterProxyModel *nodeProxy = nullptr;
  QSortFilterProxyModel *dofProxy = nullptr;
  QSortFilterProxyModel *sectionTypeProxy = nullptr;
};
