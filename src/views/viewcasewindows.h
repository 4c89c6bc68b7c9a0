#pragma once
// The windows over the cases made of other cases (combinations, mass-cases,
// swaycases, forcings, footfall cases) and over natural modes. Each of the
// five composite cases shows its terms in a factor table: the child block of
// the current row of the window's own sort proxy, re-rooted whenever the
// current case changes. The dynamic cases name a mass-case, and forcings and
// footfall cases a response group that a node clicked in the 3D view fills.

#include "views/viewbaseclass.h"

class QComboBox;
class QLineEdit;
class QSortFilterProxyModel;
class QSpinBox;

class viewCaseWindow : public viewBaseclass {
  Q_OBJECT
public:
  viewCaseWindow(document *doc, QAbstractItemModel *model, QWidget *parent, Qt::WindowFlags flags);
  ~viewCaseWindow() override;

  widgetTableView *factors() const { return factorTable; }

  // The damping of the case (a combination's amplification, the modal
  // damping of forcings and footfall cases), and the masses of the dynamic
  // cases.
  QLineEdit *dampingEdit = nullptr;
  QLineEdit *selfWeightEdit = nullptr;
  QComboBox *masscaseCombo = nullptr;

  using viewBaseclass::slot_setCurrentIndex;

public slots:
  // The base's move, then the factor table follows the row shown.
  void slot_setCurrentIndex(int row) override;

protected:
  // How the factor table's columns share the width: the case name stretches
  // and the factor keeps a width of its own; or every value column follows
  // its contents (keeping column `interactive` resizable by hand, when
  // given).
  void makeFactorTable(bool valuesFitContents, int interactive, const QString &toolTip,
                       const QString &whatsThis);
  // A list of the rows of a table whose flags hold one of the letters, in
  // natural name order; the window owns it. The document's mass-cases
  // (real, library and "<none>") and groups (real and "<none>").
  QSortFilterProxyModel *nameList(QAbstractItemModel *source, const QString &letters);
  QSortFilterProxyModel *masscaseList();
  QSortFilterProxyModel *groupList();
  // The mass fields of the dynamic cases, made in this order and mapped to
  // their columns (-1: not made): the modal damping, the self-weight factor,
  // the mass-case (committed when picked) and the response group (which a
  // clicked node fills).
  struct massColumns_t {
    int damping = -1;
    int selfWeight = -1;
    int masscase = -1;
    int masscaseWidth = -1; // in average characters
    int responseGroup = -1;
  };
  void makeMassFields(const massColumns_t &columns);
  // A line edit with the width and alignment of every number field here.
  QLineEdit *makeNumberEdit(const QString &toolTip);
  // A non-editable combo that writes its picked text to the column at once,
  // wherever the focus is.
  void commitOnActivated(QComboBox *combo, int column);
  // A node clicked for the response group: the name of its first group by
  // name, empty when it has none. Anything else is not taken.
  bool responseGroupClick(QWidget *field, const nearestObject_t *nearest, int column);

  widgetTableView *factorTable = nullptr;
  QComboBox *responseGroupCombo = nullptr;
};

class viewCombination : public viewCaseWindow {
  Q_OBJECT
public:
  viewCombination(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;

  QCheckBox *secondOrderCheck = nullptr;
  QComboBox *modeCombo = nullptr;
  QLineEdit *forcingEdit = nullptr;
};

class viewMasscase : public viewCaseWindow {
  Q_OBJECT
public:
  viewMasscase(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;
};

class viewSwaycase : public viewCaseWindow {
  Q_OBJECT
public:
  viewSwaycase(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;

  // The force filter, then the X, Y and Z redirections.
  QComboBox *combos[4] = {};
};

class viewNaturalMode : public viewCaseWindow {
  Q_OBJECT
public:
  viewNaturalMode(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;

  using viewBaseclass::slot_setCurrentIndex;

  QSpinBox *modeSpin = nullptr;
  QAbstractButton *colourButton = nullptr;

public slots:
  void slot_setCurrentIndex(int row) override;

private slots:
  void slot_colourClicked();
};

class viewForcing : public viewCaseWindow {
  Q_OBJECT
public:
  viewForcing(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;
  QSize sizeHint() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  QLineEdit *unitsPerSecondEdit = nullptr;
  QLineEdit *rmsWindowEdit = nullptr;
  QLineEdit *recordFromEdit = nullptr;
  QLineEdit *recordUntilEdit = nullptr;
  QComboBox *responseField() const { return responseGroupCombo; }
};

class viewFootfall : public viewCaseWindow {
  Q_OBJECT
public:
  viewFootfall(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  QString settingsGroup() const override;
  QSize sizeHint() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;

  QComboBox *typeCombo = nullptr;
  QLineEdit *slowestRateEdit = nullptr;
  QLineEdit *fastestRateEdit = nullptr;
  QLineEdit *paceCountEdit = nullptr;
  QLineEdit *cutOffEdit = nullptr;
  QComboBox *responseField() const { return responseGroupCombo; }
};
