#pragma once
// What the five load windows (node load, member load, settlement, thermal
// effect, lack of fit) have in common: the node or member the load acts on,
// the value fields with their freeze toggles, the "P" field, the list of
// loadcases the load belongs to, the drag icon that carries the load's
// name, clicks from the 3D view that fill the fields, and the menu entries
// "Sort all", "Renumber all" and the copy onto the selected nodes or
// members. A window describes itself once in a `loadWindowDesc_t`.

#include "views/viewbaseclass.h"

#include <vector>

class QListView;
class QSortFilterProxyModel;
class cursorLineEdit;

// One value field: its row label, tool tip, unit label, whether its freeze
// toggle starts on, and the factor that turns a clicked load's stored value
// into what the model takes as a number (1: the model takes SI numbers).
struct loadValueField_t {
  const char *label;
  const char *toolTip;
  const char *unit;
  bool frozen;
  double handover;
};

struct loadWindowDesc_t {
  int loadType;
  const char *title; // "%1" the file, "%2" the program
  const char *whatsThis;
  const char *settingsGroup;
  const char *referenceLabel; // "Node" or "Member"
  const char *referenceTip;
  const char *loadcaseTip;
  const char *parametricTip;
  const char *dragTip;
  const char *sortTip;
  const char *renumberTip;
  const char *applyText;
  int expressionColumn;
  int firstLoadcaseColumn;
  // The value fields of the windows laid out as one column of rows; empty
  // for a window that lays out its own.
  int firstValueColumn;
  std::vector<loadValueField_t> values;
};

class viewLoadBase : public viewBaseclass {
  Q_OBJECT
public:
  viewLoadBase(document *doc, QAbstractItemModel *model, const loadWindowDesc_t &desc,
               QWidget *parent, Qt::WindowFlags flags);
  ~viewLoadBase() override;

  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  QComboBox *referenceField() const { return referenceCombo; }
  QLineEdit *parametricField() const;
  QLineEdit *valueField(int k) const;
  int valueFieldCount() const { return int(valueEdits.size()); }
  QListView *loadcaseField() const { return loadcaseList; }
  draggableWidget *dragField() const { return dragIcon; }
  QMenu *selectionSubmenu() const { return selectionMenu; }
  QAction *copyAction() const { return applyAction; }
  QAction *formulaMarkAction() const { return formulaMark; }

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  void slot_applyToSelection() override;
  void slot_currentNameChanged(const QString &text) override;

private slots:
  void slot_sort();
  void slot_renumber();
  // Shows or hides the mark of a failing formula on the "P" field.
  void slot_markFormula();

protected:
  // The header row: freeze toggle of the name (its own cell when
  // `separateToggle`), the name field with previous and next, the goto
  // button, 8 pixels, the drag icon.
  void layOutNameRow(int firstColumn, int span, bool separateToggle);
  // A value field mapped to the column, with its freeze toggle; its
  // snap filter takes loads of the window's kind.
  QLineEdit *addValueField(int column, const char *toolTip, double handover);
  // Lays out the window description's value rows, the "P" row and the loadcase list.
  void layOutValueRows();
  // The loadcase list shows the memberships from this column on.
  void settleLoadcaseList();
  // Ends the construction: editors, menu, and the current item.
  void finishLoadView();

  const loadWindowDesc_t &desc;
  QComboBox *referenceCombo = nullptr;
  cursorLineEdit *parametricEdit = nullptr;
  // The cross in the "P" field while the load's formula fails; its tip says why.
  QAction *formulaMark = nullptr;
  std::vector<QLineEdit *> valueEdits;
  std::vector<int> valueColumns;
  std::vector<double> valueHandovers;
  QListView *loadcaseList = nullptr;
  draggableWidget *dragIcon = nullptr;
  QSortFilterProxyModel *referenceProxy = nullptr;
  // Editors of a window's own that follow the reference field.
  std::vector<QWidget *> extraEditors;
};

// The four windows whose values stand in one column.
class viewNodeLoad : public viewLoadBase {
  Q_OBJECT
public:
  viewNodeLoad(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
};

class viewSettlement : public viewLoadBase {
  Q_OBJECT
public:
  viewSettlement(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
};

class viewThermal : public viewLoadBase {
  Q_OBJECT
public:
  viewThermal(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
};

class viewLOF : public viewLoadBase {
  Q_OBJECT
public:
  viewLOF(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
};

// The member load window: axes and shape, forces at both ends and the
// torsions, with the end fields that the shape ties enabled or not.
class viewDistLoad : public viewLoadBase {
  Q_OBJECT
public:
  viewDistLoad(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());

  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  QComboBox *axesField() const { return axesCombo; }
  QComboBox *shapeField() const { return shapeCombo; }
  QLineEdit *forceField(int k) const { return valueEdits[std::size_t(k)]; }
  QLineEdit *torsionField(int end) const { return valueEdits[std::size_t(6 + end)]; }

  using viewLoadBase::slot_setCurrentIndex;

public slots:
  void slot_setCurrentIndex(int row) override;
  abstractEntity *slot_checkCurrentIndex() override;
  // The menu's refresh enables every editor again: the shape decides.
  void slot_menuAboutToBeShown() override;

private slots:
  void slot_enableShapes(int shape);

private:
  QComboBox *axesCombo = nullptr;
  QComboBox *shapeCombo = nullptr;
};
