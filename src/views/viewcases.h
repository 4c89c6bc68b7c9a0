#pragma once
// The loadcase and group windows, twins over their tables: usage, the
// Sortable flag stored at every click, colour buttons showing swatches of
// the stored colours, and a "Selection" submenu that selects the loads (or
// nodes and members) of the shown item or those that belong to none, and
// applies the item to the selection in one undo step. The loadcase window
// also counts the loads of each kind; the group window names a texture.

#include "views/viewbaseclass.h"

#include <vector>

class QSortFilterProxyModel;
class groupGroup;
class groupLoadcase;

class viewCaseBase : public viewBaseclass {
  Q_OBJECT
public:
  viewCaseBase(document *doc, QAbstractItemModel *model, QWidget *parent, Qt::WindowFlags flags);

  QComboBox *usageField() const { return usageCombo; }
  QCheckBox *sortableField() const { return sortableCheck; }
  QAbstractButton *colourButton(int k) const;
  QMenu *selectionSubmenu() const { return selectionMenu; }
  QAction *selectNoneAction() const { return selectUnownedAction; }
  QAction *deselectNoneAction() const { return deselectUnownedAction; }
  QAction *applyItemAction() const { return applyAction; }
  QAction *applyItemExclusivelyAction() const { return applyExclusivelyAction; }
  QAction *unapplyItemAction() const { return unapplyAction; }

protected:
  // The usage combo with its entries, mapped to column 1.
  void makeUsageCombo(const QStringList &entries, const QString &toolTip, const QString &whatsThis);
  // The Sortable check box, stored at once through a mapper of its own.
  void makeSortableCheck(const QString &toolTip);
  // A colour button writing the column; disabled until an item is shown.
  QAbstractButton *makeColourButton(const QString &text, const QString &toolTip, int column);
  // The two actions over items that belong to no loadcase or group, and
  // the "Selection" submenu.
  void makeSelectionMenu(const QString &selectText, const QString &deselectText,
                         const QString &selectTip, const QString &deselectTip);
  // The swatches of the shown item, and the widgets enabled with it.
  void showColours();
  // The chooser of colour button k: the dialog's title and its column.
  void chooseColour(int k, const QString &title);
  // The selection state of a set of items: any selected, all selected.
  void selectionStateOf(const std::vector<abstractEntity *> &items, bool *anySelected,
                        bool *allSelected) const;
  void finishCaseView();

  virtual void selectUnowned(bool select) = 0;

  QComboBox *usageCombo = nullptr;
  QCheckBox *sortableCheck = nullptr;
  std::vector<QAbstractButton *> colourButtons;
  std::vector<int> colourColumns;
  std::vector<QWidget *> enabledWithItem;
  QAction *selectUnownedAction = nullptr;
  QAction *deselectUnownedAction = nullptr;
};

class viewLoadcase : public viewCaseBase {
  Q_OBJECT
public:
  viewLoadcase(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());

  QString settingsGroup() const override;
  void selectionState(bool *anySelected, bool *allSelected) override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  QLabel *countLabel(int k) const { return countLabels[k]; }

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;

private slots:
  void slot_nodeLoadColourClicked();
  void slot_distLoadColourClicked();
  void slot_settlementColourClicked();
  void slot_thermalColourClicked();
  void slot_lofColourClicked();

public slots:
  void slot_addToSelection() override;
  void slot_removeFromSelection() override;
  void slot_applyToSelection() override;
  void slot_applyExclusivelyToSelection() override;
  void slot_unapplyToSelection() override;

private slots:
  void slot_addUncasedToSelection();
  void slot_removeUncasedFromSelection();

protected:
  void selectUnowned(bool select) override;

private:
  groupLoadcase *currentLoadcase() const;
  // The loads of the loadcase, or those of no loadcase: node loads, member
  // loads, settlements, thermal effects, lacks of fit, each in model order.
  std::vector<abstractEntity *> loadsOf(const groupLoadcase *loadcase) const;
  std::vector<abstractEntity *> uncasedLoads() const;

  QLabel *countLabels[5] = {};
};

class viewGroup : public viewCaseBase {
  Q_OBJECT
public:
  viewGroup(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewGroup() override;

  QString settingsGroup() const override;
  void selectionState(bool *anySelected, bool *allSelected) override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  QComboBox *textureField() const { return textureCombo; }

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;

private slots:
  void slot_nodeColourClicked();
  void slot_memberColourClicked();

public slots:
  void slot_addToSelection() override;
  void slot_removeFromSelection() override;
  void slot_applyToSelection() override;
  void slot_applyExclusivelyToSelection() override;
  void slot_unapplyToSelection() override;

private slots:
  void slot_addUngroupedToSelection();
  void slot_removeUngroupedFromSelection();

protected:
  void selectUnowned(bool select) override;

private:
  groupGroup *currentGroup() const;
  std::vector<abstractEntity *> ungroupedItems() const;

  QComboBox *textureCombo = nullptr;
  QSortFilterProxyModel *textureProxy = nullptr;
};
