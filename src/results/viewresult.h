#pragma once
// The Results Viewer: the stored results of one chosen case in thirteen
// sortable read-only tables, tied to the 3D view through the document
// (hover picks, selection highlights, double-click locates, 3D clicks select
// rows), with CSV export of the table on show. It edits no entity.

#include "entities/ptrarray.h"
#include "views/viewbaseclass.h"

#include <QByteArrayView>
#include <QItemSelection>
#include <functional>
#include <vector>

class QComboBox;
class QDataWidgetMapper;
class QHeaderView;
class QLabel;
class QAbstractProxyModel;
class QSortFilterProxyModel;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTableWidget;
class QMouseEvent;
class abstractFEM;
class groupResult;
class resultTable;
class vector6;
class widgetSpinList;

class viewResult : public viewBaseclass {
  Q_OBJECT
public:
  enum { tableCount = 13 };
  // Mode 0 static results, 1 natural modes, 2 forced dynamic, 3 footfall.
  viewResult(document *doc, int mode, QWidget *parent = nullptr,
             Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewResult() override;

  QSize sizeHint() const override;
  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  void selectRowInTable(int table, const QModelIndex &index);
  // The number of the table on show; -1 when the page or tab on show is none.
  int tableOnShow() const;
  // The CSV text of a table as it is shown (the export's content).
  QByteArray csvText(int table) const;
  // Hands the same text to `write` in pieces that follow one another, as
  // the export writes it (never copied into one whole; later pieces are
  // composed while earlier ones are written). Stops when `write` answers
  // false; true when every piece was written.
  bool writeCsv(int table, const std::function<bool(QByteArrayView)> &write) const;

  // Asks for the export file; the program's form is a save dialog whose
  // default suffix settles ".csv" before it asks about replacing a file.
  // Tests install their own. An empty answer cancels.
  using fileChooser_t = std::function<QString(QWidget *parent, const QString &folder)>;
  static void setExportFileChooser(fileChooser_t chooser);

  groupResult *chosenCase = nullptr;
  QAbstractItemModel *caseList = nullptr;
  std::vector<resultTable *> resultModels;
  std::vector<QAbstractProxyModel *> tableProxies;
  std::vector<QTableView *> tables;
  QSortFilterProxyModel *caseProxy = nullptr;
  QComboBox *caseCombo = nullptr;
  QComboBox *sourceCombo = nullptr;
  QStackedWidget *modeStack = nullptr;
  QTabWidget *staticTabs = nullptr;
  QTabWidget *forcedTabs = nullptr;
  QTabWidget *footfallTabs = nullptr;
  QStackedWidget *sortStack = nullptr;
  std::vector<QComboBox *> sortCombos;
  widgetSpinList *timeStepSpin = nullptr;
  QWidget *rafPanel = nullptr;
  QLineEdit *rafEdit = nullptr;
  // What the chosen combination's sum could not do as asked (its remarks).
  QLabel *remarkLabel = nullptr;
  QDataWidgetMapper *naturalModeMapper = nullptr;
  QDataWidgetMapper *forcingMapper = nullptr;
  QDataWidgetMapper *footfallMapper = nullptr;
  QComboBox *memberCombo = nullptr;
  QLabel *diagramLabel = nullptr;
  QTableWidget *intermediateTable = nullptr;
  // The member intermediates: the chosen member's member-force row of the
  // chosen case (a rebuild clears it), the picked point as a fraction of
  // the member from end A, the columns chosen before the last rebuild, the
  // values at 50 stations from end to end, and the diagram's value text.
  abstractFEM *intermediateMemberForce = nullptr;
  double diagramPosition = 0.5;
  bool diagramDragging = false;
  QList<int> savedColumns;
  std::vector<vector6> stationForces;
  std::vector<double> stationStress;
  std::vector<vector6> stationDisplacements;
  QString diagramText;
  QPushButton *exportButton = nullptr;
  ptrarray<abstractEntity> highlighted;
  QString exportFolder;

public slots:
  void slot_analysisResultsChanged();

private slots:
  void slot_setSelectionHighlight(const QItemSelection &selected, const QItemSelection &deselected);
  void slot_doubleClicked(const QModelIndex &index);
  void slot_caseChosen(int row);
  void slot_exportCSV();
  void slot_sourceChosen(const QString &text);
  void slot_dynamicTimeChanged(int);
  void slot_setSortStack();
  void slot_highlightObject(const QModelIndex &index);
  void slot_sortByColumn(int column, Qt::SortOrder order);
  void slot_sortLocalMemberForces(int choice);
  void slot_sortGlobalMemberForces(int choice);
  void slot_selectItem(const QModelIndex &index);
  void slot_memberChosen(const QString &name);
  void slot_updateIntermediates();
  void slot_redrawIntermediates();

protected:
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  // Writes the values at the fraction into row's cells; with header, its
  // header becomes the distance from end A.
  void fillIntermediateRow(int row, double fraction, bool header);
  // A case, a module, the member's row and a valid member.
  bool intermediatesAvailable() const;
  void intermediateValuesAt(double fraction, vector6 &forces, double &stress,
                            vector6 &displacements) const;
  void lookUpIntermediateMember(const QString &name);
  // Moves the picked point to a window position inside the diagram; false
  // outside it.
  bool pickDiagramPoint(const QPoint &windowPosition);
  // Selects the first row of table n that stands for subject; false when
  // there is none.
  bool selectRowOfSubject(int n, abstractEntity *subject);
  void refreshCaseCombo();
  // The static sources that hold cases, in their order; "Specials:" always.
  QStringList staticSources() const;
  // Offers the static sources that hold cases; true when the one on show
  // went and another was chosen.
  bool refreshSourceCombo();
  void setupTimeSpinBox(widgetSpinList *box, const QList<double> &times);
  void sortMemberForces(int table, int choice);
  void takeBackHighlights();
  // Lets go of the chosen case and every table it lent, without a rebuild
  // (the case or its tables are about to go).
  void dropCase();
  void connectCaseList();
  void connectTable(int n, bool on);
  bool columnShown(int table, int column) const;
  // The table whose view, header or selection model sent the signal, when it
  // shows a model; -1 otherwise.
  int senderTable() const;
  // The node or member of a source row, when the row is a displacement,
  // reaction, member-force or oscillation row.
  abstractEntity *rowSubject(int table, const QModelIndex &proxyIndex) const;
  QStringList parameterRecords(int table) const;
  // The models the chosen case lends the tables now.
  std::vector<resultTable *> modelsOfCase() const;

  int mode = 0;
  bool rebuilding = false;
  QList<QMetaObject::Connection> caseListConnections;
};
