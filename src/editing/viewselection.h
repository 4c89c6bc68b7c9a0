#pragma once
// The selection window: counts what is selected per kind, holds the type
// filters through which bulk selections and picks from the 3D views reach
// the selection, offers the bulk selection commands and carries the panels
// of the transform commands. It has no entity table of its own and works
// on the document's selection only. Built once by the main window; closing
// only hides it.

#include "entities/abstractentity.h"
#include "entities/ptrarray.h"
#include "views/viewbaseclass.h"

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
class QStackedWidget;
class QTabWidget;
class QWidgetAction;
class mainWindow;
class objMember;
class widgetMemberSplit;
class worldWidget;

// A number field's text as a number: empty or blank text is 0 (ok set);
// otherwise QString::toDouble of the untrimmed text, which sets ok.
double textToNumber(const QString &text, bool *ok);

class viewSelection : public viewBaseclass {
  Q_OBJECT
public:
  viewSelection(document *doc, mainWindow *main, QWidget *parent, Qt::WindowFlags flags);

  QSize sizeHint() const override;
  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  // The filter test of one entity, and of a set (failing ones dropped, the
  // rest made duplicate-free). The check boxes are read once per call.
  bool passesTypeFilters(const abstractEntity *entity) const;
  void applyTypeFilters(ptrarray<abstractEntity> &set) const;
  // Recounts the selection per kind and writes the labels.
  void refreshCounts();

  QLabel *totalLabel = nullptr;
  QTabWidget *tabs = nullptr;
  int countNodes = 0, countMembers = 0, countNodeLoads = 0, countMemberLoads = 0,
      countSettlements = 0, countLacksOfFit = 0, countThermals = 0, countOthers = 0, countTotal = 0;
  QCheckBox *filterNodes = nullptr, *filterMembers = nullptr, *filterNodeLoads = nullptr,
            *filterMemberLoads = nullptr, *filterSettlements = nullptr, *filterLacksOfFit = nullptr,
            *filterThermals = nullptr, *filterOthers = nullptr;
  QLabel *countLabels[8] = {};
  QStackedWidget *translateStack = nullptr;
  QLineEdit *offsetX = nullptr, *offsetY = nullptr, *offsetZ = nullptr;
  QComboBox *nodeToNodeFrom = nullptr, *nodeToNodeTo = nullptr;
  QComboBox *slideNode = nullptr;
  QLineEdit *slideDistance = nullptr;
  QComboBox *slideFromNode = nullptr;
  QComboBox *translateVariable = nullptr;
  QStackedWidget *rotateStack = nullptr;
  QLineEdit *axisAngle[3] = {};
  QLineEdit *memberAxisAngle = nullptr;
  QComboBox *axisPivot[3] = {};
  QComboBox *memberAxisPivot = nullptr, *memberAxisMember = nullptr;
  QComboBox *axisVariable[3] = {};
  QComboBox *memberAxisVariable = nullptr;
  QComboBox *axisVariablePivot[3] = {};
  QComboBox *memberAxisVariablePivot = nullptr, *memberAxisVariableMember = nullptr;
  QStackedWidget *scaleStack = nullptr;
  QLineEdit *scaleFactorX = nullptr, *scaleFactorY = nullptr, *scaleFactorZ = nullptr;
  QComboBox *scalePivot = nullptr;
  QCheckBox *rotateTranslationVector = nullptr;
  QCheckBox *translateBeforeRotate = nullptr;
  zeroSpinBox *copiesSpin = nullptr;
  QComboBox *flipPivot[3] = {};
  mainWindow *mainWin = nullptr;
  // deleteAction: the base's member, "Delete selection" here.
  // The member split panel goes into the split menu through this action.
  QWidgetAction *memberSplitAction = nullptr;
  widgetMemberSplit *memberSplit = nullptr;
  QMenu *splitMenu = nullptr;
  QComboBox *translateMethod = nullptr, *rotateMethod = nullptr, *scaleMethod = nullptr;
  bool copiesChanged = false;

  QSortFilterProxyModel *nodeListProxy = nullptr;
  QSortFilterProxyModel *memberListProxy = nullptr;
  QSortFilterProxyModel *variableListProxy = nullptr;

  // The node combos a click in the 3D view may fill, and the member combos.
  std::vector<QComboBox *> nodeCombos;
  std::vector<QComboBox *> memberCombos;

private slots:
  void slot_quantityChanged();
  void slot_selectionAutoAdd(int index);
  void slot_selectionQuickRep(int index);

protected slots:
  void slot_transreplicate();

public slots:
  void slot_selectionAutoSelectForDeletion();
  void slot_selectionAutoSelectForCopying();
  void slot_selectionAllFiltered();
  void slot_selectionAllVisible();
  void slot_selectionClear();
  void slot_selectionDelete();
  void slot_worldDeselected(std::vector<abstractEntity::identity_t> identities,
                            bool withDependants);
  void slot_worldSelected(std::vector<abstractEntity::identity_t> identities, bool withDependants);
  void slot_selectionChanged();
  void slot_splitFragments(int fragments);
  void slot_splitFraction(double fraction, bool fromA);

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  // A name combo over one of the proxies: editable, no current item.
  QComboBox *makeNameCombo(QSortFilterProxyModel *proxy);
  QComboBox *makeNodeCombo();
  QComboBox *makeMemberCombo();
  QComboBox *makeVariableCombo();
  QLineEdit *makeNumberEdit(const QString &text);
  // Whether the selection holds something a move (or a copy) changes.
  bool selectionTakesPart(bool copying) const;
  // Runs a split on each selected member in name order, in one undo group,
  // and selects what it made besides.
  void splitSelected(const std::function<void(objMember *, ptrarray<abstractEntity> *)> &split);
  // The entities of the identities, filtered, with their direct dependants
  // when asked.
  std::vector<abstractEntity *> picked(const std::vector<abstractEntity::identity_t> &identities,
                                       bool withDependants) const;
};
