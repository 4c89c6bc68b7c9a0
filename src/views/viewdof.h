#pragma once
// The DOF window: six restraints and six spring rates of one DOF. It applies
// the DOF as the support of the selected nodes or the release of selected
// member ends (those whose node is selected too), selects what uses it,
// copies spring rates from a clicked node's support or member's release, and
// carries four drag icons that set or remove a support or an end release.

#include "views/viewbaseclass.h"

class draggableDOFmemberWidget;
class draggableDOFnodeWidget;
class objDOF;

class viewDOF : public viewBaseclass {
  Q_OBJECT
public:
  viewDOF(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());

  QString settingsGroup() const override;
  void selectionState(bool *anySelected, bool *allSelected) override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  QCheckBox *restraintBox(int k) const { return restraintBoxes[k]; }
  QLineEdit *springEdit(int k) const { return springEdits[k]; }
  // Set support, remove support, set release, remove release.
  draggableWidget *dragIcon(int k) const { return icons[k]; }
  QAction *applyToMembersItem() const { return applyToMembersAction; }
  QAction *unapplyFromMembersItem() const { return unapplyFromMembersAction; }
  QAction *applyItem() const { return applyAction; }
  QAction *unapplyItem() const { return unapplyAction; }
  QAction *selectItem() const { return selectAction; }
  QAction *deselectItem() const { return deselectAction; }

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  void slot_menuAboutToBeShown() override;
  void slot_addToSelection() override;
  void slot_removeFromSelection() override;
  void slot_applyToSelection() override;
  void slot_unapplyToSelection() override;
  void slot_applyToSelectedMembers();
  void slot_unapplyToSelectedMembers();
  void slot_currentNameChanged(const QString &text) override;

private:
  objDOF *currentDOF() const;
  // Writes the DOF name (or nothing) into the release columns of selected
  // members at the ends whose node is selected; `only`: just where the
  // release is that DOF.
  void writeMemberEnds(const QString &name, const objDOF *only);
  // The nodes the DOF supports and the members it releases.
  std::vector<abstractEntity *> users() const;

  QCheckBox *restraintBoxes[6] = {};
  QLineEdit *springEdits[6] = {};
  draggableDOFnodeWidget *supportIcon = nullptr;
  draggableDOFmemberWidget *releaseIcon = nullptr;
  QAction *applyToMembersAction = nullptr;
  QAction *unapplyFromMembersAction = nullptr;
  draggableWidget *icons[4] = {};
};
