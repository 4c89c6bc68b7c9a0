// The Report Manager: its window and source pages, the contents list
// (instruction texts, insertion, moves, colours, storing with undo) and the
// preview assembled through stand-in table generators that record each
// call: runs per case, run breaks, page breaks, title markers and sheet
// pictures, and what makes the preview stale.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "app/toolwindows.h"
#include "document/document.h"
#include "entities/absreport.h"
#include "entities/abssheet.h"
#include "entities/groupgroup.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelmiscshells.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "reports/reportgenerators.h"
#include "reports/viewreport.h"
#include "scriptedpresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTextDocument>
#include <memory>

namespace {

// What the stand-in generators were asked: "table:case" (case "-" when
// none), and the group filter of each call.
QStringList calls;
QStringList filters;
// Tables in this set still have their call recorded but hand back an empty string. init() empties
// the set before each test function and data row, so a test that needs a silent table sets it
// itself, as preview() does with table 1.
QSet<int> silentTables;           // these return nothing
// Addresses are kept only to count how many distinct views were handed out; they are never
// dereferenced, so it does not matter if a view is gone by the time they are compared.
QList<const void *> proxiesAsked; // the node table's view per call

QString caseName(const abstractEntity *e) {
  return e ? e->name() : QStringLiteral("-");
}

// Registers one recording generator for each table index below reportPageBreakIndex; the page
// break entry gets none. The lambda captures i by value because it is called long after the loop
// has ended.
void installStubs() {
  for (int i = 0; i < reportPageBreakIndex; ++i)
    setReportTableGenerator(
        i, [i](reportTableContext &context, abstractEntity *c, const reportGroupFilter &groups) {
          // Recorded before the silent check, so an empty table is still visible in calls. That is
          // how a row can expect calls "1:- 2:-" but report text "2:-" alone.
          calls << QStringLiteral("%1:%2").arg(i).arg(caseName(c));
          QStringList names;
          for (const groupGroup *g : groups.groups)
            names << g->name();
          filters << names.join('+');
          // The same arguments are passed on each call, so any difference between the recorded
          // addresses comes from the window's choice to reuse a view or make a new one.
          proxiesAsked << context.makeTableProxy(context.doc->groupModel, true, true);
          if (silentTables.contains(i))
            return QString();
          return QStringLiteral("<p>%1:%2</p>").arg(i).arg(caseName(c));
        });
}

// The expected report text from a short form: "6:L1 7:L1 # 16:C1", with
// "#" a page break.
QString html(const QString &shortForm) {
  // Empty pieces are skipped, so an empty short form gives an empty report text. For example "0:-
  // # 2:-" becomes a paragraph, the page break paragraph and a second paragraph, with nothing
  // between them.
  QString out;
  for (const QString &piece : shortForm.split(' ', Qt::SkipEmptyParts))
    out += piece == "#" ? QStringLiteral("<p style=\"page-break-after:always;\">&nbsp;</p>")
                        : QStringLiteral("<p>%1</p>").arg(piece);
  return out;
}

// A small document with a report window on it. doc is declared before window, so the window is
// destroyed first, while the document it points to still exists. The renderer lambda holds this,
// so a fixture has to stay where it was built.
struct fixture {
  document doc;
  absReport *report;
  std::unique_ptr<viewReport> window;
  QStringList rendered; // sheets asked of the renderer
  fixture() {
    for (const char *g : {"G1", "G2", "G3"})
      doc.groupModel->createEntity(QString::fromLatin1(g));
    // Flagged "L" so that it counts as a library group. It must turn up neither in the group list
    // nor in what "<all>" expands to; the tests expect only the groups without the flag.
    doc.groupModel->createEntity(QStringLiteral("lib"))->link->flags = QStringLiteral("L");
    // Created in reverse name order, so that a list showing L1 before L2 proves sorting and not
    // mere creation order.
    for (const char *l : {"L2", "L1"})
      doc.loadcaseModel->createEntity(QString::fromLatin1(l));
    for (const char *c : {"C1", "C2"})
      doc.combinationModel->createEntity(QString::fromLatin1(c));
    doc.naturalModeModel->createEntity(QStringLiteral("M1"));
    doc.footfallModel->createEntity(QStringLiteral("F1"));
    // "Mode X" is a title whose name resembles a natural mode. It checks that an instruction is
    // recognised by its verb and not by words among its names. Created second, it must still be
    // listed first.
    for (const char *t : {"T1", "Mode X"})
      doc.titleModel->createEntity(QString::fromLatin1(t));
    for (const char *s : {"S1", "S2"})
      doc.sheetModel->createEntity(QString::fromLatin1(s));
    report = doc.reportModel->createEntity(QStringLiteral("R1"));
    window = std::make_unique<viewReport>(&doc, nullptr, nullptr, nullptr);
    // Replaces real drawing by a plain green picture of the requested size, which the tests can
    // find by colour. The size is raised to at least 1 x 1 because a QImage with a zero side is
    // null and could not be filled or stored.
    window->sheetRenderer = [this](absSheet *sheet, const QSize &size, int) {
      rendered << sheet->name();
      QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
      image.fill(Qt::green);
      return image;
    };
  }
  // Shows the report with the contents and builds its preview.
  void preview(const QStringList &contents) {
    // Contents are written straight into the report, so the window has to be pointed at R1 again
    // to load them. The records are cleared after that and just before slot_preview(), so they
    // hold this preview's calls only. rendered is not cleared and grows from one preview to the
    // next.
    report->contents = contents;
    window->slot_setCurrentIndex(QStringLiteral("R1"));
    calls.clear();
    filters.clear();
    proxiesAsked.clear();
    window->slot_preview();
  }
  QStringList shown() const {
    QStringList out;
    for (int i = 0; i < window->contentsList->count(); ++i)
      out << window->contentsList->item(i)->text();
    return out;
  }
  // Sorted, because the order in which selectedItems() returns items need not be the row order,
  // and the tests compare with ascending lists.
  QList<int> selectedRows() const {
    QList<int> rows;
    for (QListWidgetItem *item : window->contentsList->selectedItems())
      rows << window->contentsList->row(item);
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // Replaces the selection instead of adding to it. The rows must exist, since the item pointer is
  // used without a check.
  void selectContents(const QList<int> &rows) {
    window->contentsList->clearSelection();
    for (int r : rows)
      window->contentsList->item(r)->setSelected(true);
  }
};

// Reads through the view's own model, so the names come back filtered and sorted as the user sees
// them, not in the order of the underlying entity model.
QStringList listed(QListView *list) {
  QStringList names;
  for (int r = 0; r < list->model()->rowCount(); ++r)
    names << list->model()->index(r, 0).data().toString();
  return names;
}

} // namespace

class tst_reportManager : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    // Test mode points the standard writable locations to separate test directories, so running
    // this leaves the user's own settings and data alone. It has to come before a window is built.
    QStandardPaths::setTestModeEnabled(true);
    installStubs();
  }
  // Qt Test runs this before each test function and again before each data row, so a silent table
  // set in one row does not leak into the next.
  void init() { silentTables.clear(); }

  void windowAtStart();
  void builders_data();
  void builders();
  void addingOnNewCreatesAReport();
  void insertionAndMoves();
  void colours_data();
  void colours();
  void editsAreUndoneOneByOne();
  void twoWindowsShareTheReports();
  void pageKeysPageTheReports();
  void preview_data();
  void preview();
  void groupFilterFollowsTheContents();
  void titleMarkersAndSheetPictures();
  void newPreviewReleasesOldPictures();
  void textFillsThePane();
  void invalidation();
  void shellOpensIt();
  void realSheetPicture();
};

void tst_reportManager::windowAtStart() {
  fixture f;
  viewReport &w = *f.window;
  QCOMPARE(w.windowTitle(),
           QStringLiteral("Report Manager (untitled.ormo) - %1").arg(qApp->applicationName()));
  QCOMPARE(w.sizeHint(), QSize(640, 400));
  QCOMPARE(w.settingsGroup(), QStringLiteral("report"));
  QStringList pages;
  for (int i = 0; i < w.sourceCombo->count(); ++i)
    pages << w.sourceCombo->itemText(i);
  QCOMPARE(pages, (QStringList{"Group filter", "Loadcases", "Natural modes", "Footfalls",
                               "Combinations", "Titles", "Tables (data)", "Sheets (graphics)"}));
  // The window opens on the titles page, index 5 in the list above. Combo and stack must agree, as
  // the combo's row is the number of the page shown.
  QCOMPARE(w.sourceStack->currentIndex(), 5);
  QCOMPARE(w.sourceCombo->currentIndex(), 5);
  // User entities only, in name order; all selected but the titles.
  QCOMPARE(listed(w.groupListView), (QStringList{"G1", "G2", "G3"}));
  QCOMPARE(listed(w.loadcaseListView), (QStringList{"L1", "L2"}));
  QCOMPARE(listed(w.titleListView), (QStringList{"Mode X", "T1"}));
  QCOMPARE(w.groupListView->selectionModel()->selectedRows().size(), 3);
  QCOMPARE(w.sheetListView->selectionModel()->selectedRows().size(), 2);
  QVERIFY(!w.titleListView->selectionModel()->hasSelection());
  QCOMPARE(w.titleListView->selectionMode(), QAbstractItemView::SingleSelection);
  // The 22 tables in order, with tips and colours, none selected.
  QCOMPARE(w.tableList->count(), 22);
  for (int i = 0; i < 22; ++i) {
    // reportTableNames is the shared source for names, tips and colours. The row in the list
    // equals the table index, which is why other tests pick row 2 for "Nodes" and row 3 for
    // "Members".
    QCOMPARE(w.tableList->item(i)->text(), QString::fromLatin1(reportTableNames[i].name));
    QCOMPARE(w.tableList->item(i)->toolTip(), QString::fromLatin1(reportTableNames[i].toolTip));
    QCOMPARE(w.tableList->item(i)->foreground().color(), QColor(reportTableNames[i].colour));
  }
  QVERIFY(w.tableList->selectedItems().isEmpty());
  QCOMPARE(w.numberingCombo->count(), 3);
  QCOMPARE(w.numberingCombo->currentText(), QStringLiteral("Page X of N"));
  QCOMPARE(w.firstPageSpin->value(), 1);
  // Values outside 1 to 9999 are clamped by the spin box: 0 becomes 1 and 10000 becomes 9999.
  w.firstPageSpin->setValue(0);
  QCOMPARE(w.firstPageSpin->value(), 1);
  w.firstPageSpin->setValue(10000);
  QCOMPARE(w.firstPageSpin->value(), 9999);
  QVERIFY(!w.previewValid);
  QVERIFY(w.previewText->toPlainText().startsWith("Preview appears here"));
  QCOMPARE(w.contentsList->count(), 0);
  const QString sheet = viewReport::previewStyleSheet();
  QVERIFY(sheet.startsWith(" body { font-family:'TimesNewRomanPSMT,times new roman,times,serif'; }"
                           " p, li { white-space: pre-wrap;"));
  QVERIFY(sheet.contains(" p.headNorm { text-indent:0px; font-family:'ArialMT,arial,helvetica,"
                         "san-serif'; font-size:8pt; font-weight:600;  white-space:pre-wrap; }"));
  QVERIFY(sheet.endsWith("font-size:8pt; font-weight:bold; white-space:pre-wrap; }"));
  // One opening brace per rule, so this counts the rules of the sheet and catches one that is lost
  // or added by accident.
  QCOMPARE(sheet.count(QLatin1Char('{')), 15);
  QCOMPARE(w.previewText->document()->defaultStyleSheet(), sheet);
}

void tst_reportManager::builders_data() {
  QTest::addColumn<int>("page");
  // Rows are given in the order they are to be selected, which matters for the text produced: 2
  // then 0 in the group list gives "G3" followed by "+ G1".
  QTest::addColumn<QList<int>>("selected"); // rows of the source list; empty: all
  QTest::addColumn<QString>("expected");
  QTest::newRow("all loadcases") << 1 << QList<int>()
                                 << "--> Arrange loading by loadcases\n    <all>";
  // Row 1 is L2 because the list is sorted by name, although L2 was created first.
  QTest::newRow("some loadcases") << 1 << QList<int>{1}
                                  << "--> Arrange loading by loadcases\n    L2";
  QTest::newRow("groups") << 0 << QList<int>() << "--> Filter by groups\n    <all>";
  QTest::newRow("groups named in selection order")
      << 0 << QList<int>{2, 0} << "--> Filter by groups\n    G3\n  + G1";
  QTest::newRow("modes") << 2 << QList<int>() << "--> Arrange amplitudes by modes\n    <all>";
  QTest::newRow("footfalls") << 3 << QList<int>()
                             << "--> Arrange responses by footfalls\n    <all>";
  // Selecting each row by hand gives "<all>" just like the untouched start selection, whatever the
  // order of selection.
  QTest::newRow("every combination selected")
      << 4 << QList<int>{1, 0} << "--> Arrange results by combinations\n    <all>";
  // The title list starts without a selection and takes one title at a time, so its instruction
  // names that title.
  QTest::newRow("title, never all") << 5 << QList<int>{1} << "--> Set titles\n    T1";
  QTest::newRow("sheets") << 7 << QList<int>{0} << "--> Insert sheets\n    S1";
}

void tst_reportManager::builders() {
  QFETCH(int, page);
  QFETCH(QList<int>, selected);
  fixture f;
  viewReport &w = *f.window;
  w.slot_setCurrentIndex(QStringLiteral("R1"));
  // Both arrays are indexed by source page number. Page 6, the tables, has no instruction builder,
  // so its entries are null and only keep the later index right; a data row must not use page 6.
  QListView *lists[8] = {w.groupListView,
                         w.loadcaseListView,
                         w.naturalModeListView,
                         w.footfallListView,
                         w.combinationListView,
                         w.titleListView,
                         nullptr,
                         w.sheetListView};
  QPushButton *buttons[8] = {w.groupButton,    w.loadcaseButton,    w.naturalModeButton,
                             w.footfallButton, w.combinationButton, w.titleButton,
                             nullptr,          w.sheetButton};
  QListView *list = lists[page];
  // An empty row list means the start selection is left as it is, which for the pages that use it
  // is everything selected.
  if (!selected.isEmpty()) {
    list->clearSelection();
    // Selected one at a time so that the selection model sees the order given in the data row.
    for (int r : selected)
      list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select);
  }
  QTest::mouseClick(buttons[page], Qt::LeftButton);
  QFETCH(QString, expected);
  // The stored report and the list on screen are compared separately, as an edit could reach one
  // and not the other.
  QCOMPARE(f.report->contents, QStringList{expected});
  QCOMPARE(f.shown(), QStringList{expected});
  // Nothing selected: nothing added.
  list->clearSelection();
  QTest::mouseClick(buttons[page], Qt::LeftButton);
  QCOMPARE(f.report->contents.size(), 1);
}

void tst_reportManager::addingOnNewCreatesAReport() {
  fixture f;
  viewReport &w = *f.window;
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  // The fixture's R1 exists but the window has not been pointed at it, so additions from here have
  // no report to go into until one is made.
  QVERIFY(!w.current());
  // Named from the name field.
  w.nameField()->setEditText(QStringLiteral("Mine"));
  w.tableList->item(2)->setSelected(true);
  QTest::mouseClick(w.tableButton, Qt::LeftButton);
  auto *made = static_cast<absReport *>(f.doc.reportModel->findByName(QStringLiteral("Mine")));
  QVERIFY(made);
  QCOMPARE(made->contents, QStringList{"Nodes"});
  // The new report is shown with what was added, and the next addition
  // keeps it.
  QCOMPARE(w.current(), made);
  QCOMPARE(f.shown(), QStringList{"Nodes"});
  w.tableList->clearSelection();
  // Had the window lost the new report after the first addition, this click would make another
  // report instead of extending "Mine".
  w.tableList->item(3)->setSelected(true);
  QTest::mouseClick(w.tableButton, Qt::LeftButton);
  QCOMPARE(made->contents, (QStringList{"Nodes", "Members"}));
  QCOMPARE(f.shown(), (QStringList{"Nodes", "Members"}));
  // Or with a name of its own, by an instruction.
  w.slot_setCurrentIndex(-1);
  // An index equal to the count is one past the last report and stands for a new one. R1 and Mine
  // exist, so the index is 2, and the report made by the next click is found at position 2 with a
  // count of 3.
  w.slot_setCurrentIndex(f.doc.reportModel->container.count());
  QVERIFY(!w.current());
  QTest::mouseClick(w.groupButton, Qt::LeftButton);
  QCOMPARE(f.doc.reportModel->container.count(), 3);
  const QString filter = QStringLiteral("--> Filter by groups\n    <all>");
  auto *named = static_cast<absReport *>(f.doc.reportModel->container.at(2));
  QCOMPARE(named->contents, QStringList{filter});
  QCOMPARE(w.current(), named);
  QCOMPARE(f.shown(), QStringList{filter});
  // The table list still has row 3 selected from before, so "Members" is appended to the report
  // just created.
  QTest::mouseClick(w.tableButton, Qt::LeftButton);
  QCOMPARE(named->contents, (QStringList{filter, "Members"}));
}

void tst_reportManager::insertionAndMoves() {
  fixture f;
  viewReport &w = *f.window;
  f.report->contents = QStringList{"a", "b", "c", "d", "e"};
  w.slot_setCurrentIndex(QStringLiteral("R1"));
  // Before the topmost selected item, in order; the selection stays.
  f.selectContents({2, 3});
  w.tableList->item(2)->setSelected(true);
  w.tableList->item(3)->setSelected(true);
  QTest::mouseClick(w.tableButton, Qt::LeftButton);
  QCOMPARE(f.report->contents, (QStringList{"a", "b", "Nodes", "Members", "c", "d", "e"}));
  QCOMPARE(f.selectedRows(), (QList<int>{4, 5}));
  // Nothing selected: at the end.
  w.contentsList->clearSelection();
  // Seven entries are there already, so the two appended tables start at index 7.
  QTest::mouseClick(w.tableButton, Qt::LeftButton);
  QCOMPARE(f.report->contents.mid(7), (QStringList{"Nodes", "Members"}));

  f.report->contents = QStringList{"a", "b", "c", "d", "e"};
  w.slot_setCurrentIndex(QStringLiteral("R1"));
  // The moves run in sequence, each starting from the result of the one before, so rows cannot be
  // reordered freely. A move is refused as a whole when a selected item is already at the edge:
  // with rows 0 and 2 selected, Up leaves c in place although it has room. Rows 1 and 2 moved up
  // carry b and c past a, giving b, c, a, d, e.
  struct move_t {
    QList<int> rows;
    QPushButton *button;
    QStringList after;
    QList<int> selected;
  } moves[] = {
      {{1, 3}, w.downButton, {"a", "c", "b", "e", "d"}, {2, 4}},
      {{2, 4}, w.upButton, {"a", "b", "c", "d", "e"}, {1, 3}},
      {{3, 4}, w.downButton, {"a", "b", "c", "d", "e"}, {3, 4}},
      {{0, 2}, w.upButton, {"a", "b", "c", "d", "e"}, {0, 2}},
      {{1, 2}, w.upButton, {"b", "c", "a", "d", "e"}, {0, 1}},
      {{0, 4}, w.removeButton, {"c", "a", "d"}, {}},
  };
  for (const move_t &m : moves) {
    f.selectContents(m.rows);
    QTest::mouseClick(m.button, Qt::LeftButton);
    QCOMPARE(f.report->contents, m.after);
    QCOMPARE(f.shown(), m.after);
    QCOMPARE(f.selectedRows(), m.selected);
  }
  // The white bar clears the selection only.
  f.selectContents({1});
  QTest::mouseClick(w.clearSelectionBar, Qt::LeftButton);
  QVERIFY(w.contentsList->selectedItems().isEmpty());
  QCOMPARE(f.report->contents, (QStringList{"c", "a", "d"}));
  w.slot_clearItems();
  QCOMPARE(f.report->contents, QStringList());
}

void tst_reportManager::colours_data() {
  // The text is an entry as stored in the report. Instructions get their background from the verb
  // line, while table names get only a text colour, and unknown text stays black on white.
  QTest::addColumn<QString>("text");
  QTest::addColumn<QColor>("background");
  QTest::addColumn<QColor>("foreground");
  const QColor white(Qt::white), black(Qt::black), paleYellow(255, 255, 221), pink(255, 238, 238);
  QTest::newRow("page break") << "// New page" << QColor(238, 238, 238) << QColor(128, 128, 128);
  QTest::newRow("table") << "Nodes" << white << QColor(0, 0, 255);
  QTest::newRow("table, any case") << "nodes" << white << QColor(0, 0, 255);
  QTest::newRow("results table") << "Reactions" << white << QColor(128, 0, 0);
  QTest::newRow("group filter") << "--> Filter by groups\n    <all>" << paleYellow << black;
  QTest::newRow("loading") << "--> Arrange loading by loadcases\n    L1" << pink << black;
  QTest::newRow("amplitudes") << "--> Arrange amplitudes by modes\n    M1" << pink << black;
  QTest::newRow("titles") << "--> Set titles\n    T1" << paleYellow << black;
  QTest::newRow("sheets") << "--> Insert sheets\n    <all>" << white << black;
  // The sheet's name contains "Group" and "loadcases", words that also occur in other verbs. The
  // entry must keep the white background of a sheet instruction.
  QTest::newRow("verb decides, not names")
      << "--> Insert sheets\n    Group of loadcases" << white << black;
  QTest::newRow("title named like a mode") << "--> Set titles\n    Mode X" << paleYellow << black;
  QTest::newRow("other text") << "Something" << white << black;
}

void tst_reportManager::colours() {
  QFETCH(QString, text);
  // colourItem() needs no list or window, so a loose item is enough.
  QListWidgetItem item(text);
  viewReport::colourItem(&item);
  QTEST(item.background().color(), "background");
  QTEST(item.foreground().color(), "foreground");
}

void tst_reportManager::editsAreUndoneOneByOne() {
  fixture f;
  viewReport &w = *f.window;
  w.slot_setCurrentIndex(QStringLiteral("R1"));
  const auto records = [&f] { return f.doc.undoList.records.size(); };
  // Taken after the fixture has built its entities, so the checks count only the records added by
  // the edits below and do not depend on how many the setup left behind.
  const std::size_t before = records();
  w.tableList->item(2)->setSelected(true);
  QTest::mouseClick(w.tableButton, Qt::LeftButton);
  QTest::mouseClick(w.groupButton, Qt::LeftButton);
  QCOMPARE(records(), before + 2);
  // A move that moves nothing stores nothing new.
  f.selectContents({0});
  // Row 0 cannot go up, so the contents stay the same and no record may be added. An extra one
  // would make the next undo appear to do nothing.
  QTest::mouseClick(w.upButton, Qt::LeftButton);
  QCOMPARE(records(), before + 2);
  // The two undos peel off the edits in reverse: first the group filter, which was appended last,
  // then the table.
  f.doc.undo();
  QCOMPARE(f.report->contents, QStringList{"Nodes"});
  f.doc.undo();
  QCOMPARE(f.report->contents, QStringList());
}

void tst_reportManager::twoWindowsShareTheReports() {
  fixture f;
  viewReport second(&f.doc, nullptr, nullptr, nullptr);
  f.window->slot_setCurrentIndex(QStringLiteral("R1"));
  second.slot_setCurrentIndex(QStringLiteral("R1"));
  f.window->tableList->item(0)->setSelected(true);
  QTest::mouseClick(f.window->tableButton, Qt::LeftButton);
  QCOMPARE(f.report->contents, QStringList{"Statistics"});
  // The second window picks R1 again to load what the first one stored. Its own addition must then
  // extend that list, giving both tables, and not overwrite it with the empty list it loaded at
  // first.
  second.slot_setCurrentIndex(QStringLiteral("R1"));
  second.tableList->item(2)->setSelected(true);
  QTest::mouseClick(second.tableButton, Qt::LeftButton);
  QCOMPARE(f.report->contents, (QStringList{"Statistics", "Nodes"}));
}

// PageUp and PageDown page through the reports from the first page number
// too, as from every other field; the number stays as it is.
void tst_reportManager::pageKeysPageTheReports() {
  fixture f;
  f.doc.reportModel->createEntity(QStringLiteral("R2"));
  viewReport &w = *f.window;
  w.show();
  w.activateWindow();
  // Key focus needs an active window; without it the spin box might not receive focus and the key
  // test would mean nothing.
  QApplication::setActiveWindow(&w);
  QVERIFY(QTest::qWaitForWindowActive(&w));
  w.slot_setCurrentIndex(QStringLiteral("R1"));
  w.firstPageSpin->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w.firstPageSpin, Qt::Key_PageDown);
  QCOMPARE(w.nameField()->currentText(), QStringLiteral("R2"));
  QCOMPARE(w.firstPageSpin->value(), 1);
  // Five is used because 1 proves little: a spin box's own PageDown would be clamped back to 1.
  // From 5 its own PageUp would give 15, so a value still at 5 shows that the key went to the
  // reports.
  w.firstPageSpin->setValue(5);
  QTest::keyClick(w.firstPageSpin, Qt::Key_PageUp);
  QCOMPARE(w.nameField()->currentText(), QStringLiteral("R1"));
  QCOMPARE(w.firstPageSpin->value(), 5);
}

void tst_reportManager::preview_data() {
  // calls lists the generator calls in order as "table:case"; report is the expected text in the
  // short form of html(), where "#" is a page break. The two differ where breaks are written or a
  // table is silent.
  QTest::addColumn<QStringList>("contents");
  QTest::addColumn<QString>("calls");
  QTest::addColumn<QString>("report");
  QTest::newRow("empty") << QStringList() << ""
                         << "";
  // Tables 6 and 7 form a loadcase run that is repeated whole for L1 and then L2. The page break
  // belongs to the run, so it is repeated too, and it parts the two loadcases as well as the loads
  // from the results. Tables 16 and 17 then run once per combination.
  QTest::newRow("runs per loadcase, then per combination")
      << QStringList{"Node loads", "Member loads", "// New page", "Displacements", "Reactions"}
      << "6:L1 7:L1 6:L2 7:L2 16:C1 17:C1 16:C2 17:C2"
      << "6:L1 7:L1 # 6:L2 7:L2 # 16:C1 17:C1 16:C2 17:C2";
  // Table 2 takes no case, so it ends the first run, and the second "Settlements" starts a new one
  // over both loadcases.
  QTest::newRow("plain tables break a run")
      << QStringList{"Settlements", "Nodes", "Settlements"} << "8:L1 8:L2 2:- 8:L1 8:L2"
      << "8:L1 8:L2 2:- 8:L1 8:L2";
  // No combination is called "nothing", so the list of cases is empty. The table is then asked for
  // once with no case instead of being dropped.
  QTest::newRow("no combinations: once without a case")
      << QStringList{"--> Arrange results by combinations\n    nothing", "Displacements",
                     "Node loads"}
      << "16:- 6:L1 6:L2"
      << "16:- 6:L1 6:L2";
  QTest::newRow("modes and footfalls")
      << QStringList{"Natural mode amplitudes", "Footfall responses", "Footfalls"}
      << "19:M1 20:F1 14:-"
      << "19:M1 20:F1 14:-";
  // The first table runs over both loadcases before the choice takes effect. Merged into one run,
  // the two tables would give a different order of calls.
  QTest::newRow("an arrangement inside a run breaks it")
      << QStringList{"Node loads", "--> Arrange loading by loadcases\n    l2", "Node loads"}
      << "6:L1 6:L2 6:L2"
      << "6:L1 6:L2 6:L2";
  // Cases follow the order of the names, not the sorted list, and the unknown "none" is skipped.
  QTest::newRow("named loadcases in their order, ignoring case")
      << QStringList{"--> Arrange loading by loadcases\n    l2\n  + L1\n  + none", "Node loads"}
      << "6:L2 6:L1"
      << "6:L2 6:L1";
  // C1 is named again after "<ALL>" but is run only once, and the match ignores case.
  QTest::newRow("<all> is the listed entities")
      << QStringList{"--> Arrange results by combinations\n    <ALL>\n  + C1", "Reactions"}
      << "17:C1 17:C2"
      << "17:C1 17:C2";
  // Breaks at the start of the report are dropped and two in a row count as one, but a single
  // break at the end is kept.
  QTest::newRow("page breaks never lead or double")
      << QStringList{"// New page", "// New page", "Statistics", "// New page",
                     "// new PAGE", "Nodes",       "// New page"}
      << "0:- 2:-"
      << "0:- # 2:- #";
  // Table 1 is silent here. As it wrote nothing, the page is still empty and the break after it is
  // dropped like a leading one.
  QTest::newRow("an empty table leaves the page empty")
      << QStringList{"B.O.M", "// New page", "Nodes"} << "1:- 2:-"
      << "2:-";
  // Apart from case the name must match exactly: "Nodes " with a trailing blank and "-- Nodes" are
  // both passed over without a call.
  QTest::newRow("table names ignore case; unknown skipped")
      << QStringList{"nodes", "MEMBERS", "Nodes ", "-- Nodes"} << "2:- 3:-"
      << "2:- 3:-";
  QTest::newRow("a group named like a mode does not break the run")
      << QStringList{"Node loads", "--> Filter by groups\n    Mode group", "Member loads"}
      << "6:L1 7:L1 6:L2 7:L2"
      << "6:L1 7:L1 6:L2 7:L2";
  // Result tables normally run over combinations, but after a loadcase arrangement they take its
  // loadcases.
  QTest::newRow("result tables follow a loadcase choice")
      << QStringList{"--> Arrange loading by loadcases\n    L1", "Displacements", "Reactions",
                     "Member end forces"}
      << "16:L1 17:L1 18:L1"
      << "16:L1 17:L1 18:L1";
  // Loads and results share one run per loadcase until the combination arrangement ends it; the
  // last table then runs for C2 alone.
  QTest::newRow("loads and results in one loadcase run, then a combination")
      << QStringList{"--> Arrange loading by loadcases\n    <all>", "Node loads", "Displacements",
                     "--> Arrange results by combinations\n    C2", "Displacements"}
      << "6:L1 16:L1 6:L2 16:L2 16:C2"
      << "6:L1 16:L1 6:L2 16:L2 16:C2";
  QTest::newRow("an instruction without names leaves its list empty")
      << QStringList{"--> Arrange loading by loadcases", "Node loads"} << "6:-"
      << "6:-";
}

void tst_reportManager::preview() {
  QFETCH(QStringList, contents);
  QFETCH(QString, calls);
  QFETCH(QString, report);
  // Set before the preview is built, as the stubs look at the set on each call.
  silentTables = {1};
  fixture f;
  f.preview(contents);
  // The fetched column hides the recorder of the same name, hence the global qualifier.
  QCOMPARE(::calls.join(' '), calls);
  QCOMPARE(f.window->reportHtml, html(report));
  QVERIFY(f.window->previewValid);
}

void tst_reportManager::groupFilterFollowsTheContents() {
  fixture f;
  // A group whose name starts like "Mode" must still be treated as a group in the filter texts.
  f.doc.groupModel->createEntity(QStringLiteral("Model A"));
  f.preview({"Node loads", "--> Filter by groups\n    G1", "Member loads"});
  QCOMPARE(calls.join(' '), QStringLiteral("6:L1 7:L1 6:L2 7:L2"));
  // The filter takes effect where it stands and then stays. On the first pass table 6 sees all
  // groups and table 7 only G1; on the second pass, for L2, table 6 already sees G1 as well.
  QCOMPARE(filters, (QStringList{"G1+G2+G3+Model A", "G1", "G1", "G1"}));
  // One view per table for the whole preview.
  QCOMPARE(QSet<const void *>(proxiesAsked.begin(), proxiesAsked.end()).size(), 1);

  f.preview({"--> Filter by groups\n    nothing", "Nodes", "--> Filter by groups\n    <ALL>",
             "Nodes", "--> Filter by groups\n    g2\n  + G1\n  + G1", "Nodes",
             "--> Filter by groups", "Nodes", "--> Filter by groups\n    model a", "Nodes"});
  // Names are resolved ignoring case, in the order written and with repeats kept, so "g2, G1, G1"
  // gives G2+G1+G1. An unknown name or no names at all gives an empty filter, not all groups.
  QCOMPARE(filters, (QStringList{"", "G1+G2+G3+Model A", "G2+G1+G1", "", "Model A"}));
}

void tst_reportManager::titleMarkersAndSheetPictures() {
  fixture f;
  viewReport &w = *f.window;
  // A pattern for one picture: the style goes into %1 and the group captures the source name, by
  // which the maps and document resources are then looked up.
  const QString picture = "<div style=\"%1\"><img align=\"center\" src=\"([^\"]+)\"/></div>";
  // A title inside a run: one marker per loadcase; a title named like a
  // mode is still a title.
  f.preview({"Node loads", "--> Set titles\n    mode x", "Member loads"});
  QCOMPARE(calls.join(' '), QStringLiteral("6:L1 7:L1 6:L2 7:L2"));
  const QString marker = picture.arg("page-break-before:always;");
  QRegularExpressionMatch m = QRegularExpression("^<p>6:L1</p>" + marker +
                                                 "<p>7:L1</p><p>6:L2</p>" + marker + "<p>7:L2</p>$")
                                  .match(w.reportHtml);
  QVERIFY2(m.hasMatch(), qPrintable(w.reportHtml));
  // One marker per pass of the run, each under its own name. Shared names would collapse into one
  // map entry, and the two places could not be told apart.
  QCOMPARE(w.titleMarkers.size(), 2);
  for (const QString &name : {m.captured(1), m.captured(2)}) {
    QCOMPARE(w.titleMarkers.value(name)->name(), QStringLiteral("Mode X"));
    const QImage image = w.previewText->document()
                             ->resource(QTextDocument::ImageResource, QUrl(name))
                             .value<QImage>();
    // The marker must not show in the pane, so its picture is a single, fully transparent pixel;
    // it only carries a name that leads back to the title.
    QCOMPARE(image.size(), QSize(1, 1));
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
  }
  // Unknown titles: nothing.
  f.preview({"Nodes", "--> Set titles\n    <all>"});
  QCOMPARE(w.reportHtml, html("2:-"));
  QVERIFY(w.titleMarkers.isEmpty());

  // Two sheets as the last item after a table.
  f.preview({"Nodes", "--> Insert sheets\n    S2\n  + s1"});
  m = QRegularExpression("^<p>2:-</p>" +
                         picture.arg("page-break-before:always;page-break-after:always;") +
                         picture.arg("") + "$")
          .match(w.reportHtml);
  QVERIFY2(m.hasMatch(), qPrintable(w.reportHtml));
  QCOMPARE(f.rendered, (QStringList{"S2", "S1"}));
  QCOMPARE(w.sheetImages.value(m.captured(1))->name(), QStringLiteral("S2"));
  QCOMPARE(w.sheetImages.value(m.captured(2))->name(), QStringLiteral("S1"));
  // The source name is also the path of a picture file on disk, not just a key into the document's
  // resources.
  QVERIFY(QFile::exists(m.captured(1)));
  const QImage shown = w.previewText->document()
                           ->resource(QTextDocument::ImageResource, QUrl(m.captured(2)))
                           .value<QImage>();
  // Sheet pictures are shown at half the width of the preview widget, with integer division.
  QCOMPARE(shown.width(), w.previewText->width() / 2);
  // Sheets that are not last break after; at the page start not before.
  f.preview({"--> Insert sheets\n    <all>", "Nodes"});
  QVERIFY2(QRegularExpression("^" + picture.arg("page-break-after:always;") +
                              picture.arg("page-break-after:always;") + "<p>2:-</p>$")
               .match(w.reportHtml)
               .hasMatch(),
           qPrintable(w.reportHtml));
  // Only the two pictures of the latest preview are left in the map; those of the one before are
  // gone.
  QCOMPARE(w.sheetImages.size(), 2);

  // The pane shows the picture.
  w.resize(600, 700);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  f.preview({"--> Insert sheets\n    S1"});
  // Lets pending layout and paint events run before the pane is grabbed.
  QCoreApplication::processEvents();
  const QImage pane = w.previewText->viewport()->grab().toImage();
  int green = 0;
  for (int y = 0; y < pane.height(); ++y)
    for (int x = 0; x < pane.width(); ++x)
      green += pane.pixelColor(x, y) == QColor(Qt::green);
  // Only a modest number of exactly green pixels is asked for, so the check does not depend on
  // where the picture lands or how it is scaled.
  QVERIFY2(green > 100, qPrintable(QString::number(green)));
}

void tst_reportManager::newPreviewReleasesOldPictures() {
  fixture f;
  f.preview({"--> Insert sheets\n    <all>"});
  // The names are copied because the next preview replaces the map, and they are needed afterwards
  // to see that the files are deleted.
  const QStringList first = f.window->sheetImages.keys();
  QCOMPARE(first.size(), 2);
  for (const QString &name : first)
    QVERIFY(QFile::exists(name));
  f.preview({"--> Insert sheets\n    S1"});
  for (const QString &name : first)
    QVERIFY(!QFile::exists(name));
  QCOMPARE(f.window->sheetImages.size(), 1);
  QVERIFY(QFile::exists(f.window->sheetImages.firstKey()));
  // Copied before the window goes, as the map is destroyed with it. The window owns its picture
  // files and must remove the last ones when it is destroyed.
  const QString last = f.window->sheetImages.firstKey();
  f.window.reset();
  QVERIFY(!QFile::exists(last));
}

// Short and tall texts one after the other: the scroll bar shows only for
// a tall text and the text is laid out at the width the pane leaves it.
void tst_reportManager::textFillsThePane() {
  fixture f;
  viewReport &w = *f.window;
  w.resize(600, 700);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QTextBrowser &pane = *w.previewText;
  // The sequence covers short to tall, tall to short and tall to tall, since a scroll bar left
  // over from the previous text would change the width available to the next one.
  for (const int tables : {1, 200, 1, 200, 200}) {
    f.preview(QStringList(tables, QStringLiteral("Nodes")));
    QCoreApplication::processEvents();
    const QString step = QStringLiteral("%1 tables").arg(tables);
    QCOMPARE(pane.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY2(pane.verticalScrollBar()->isVisible() == (tables > 1), qPrintable(step));
    // The viewport is narrower while the scroll bar shows, so the page width has to be taken after
    // the bar has settled. A stale width would leave a gap or push text under the edge.
    QVERIFY2(pane.document()->pageSize().width() == pane.viewport()->width(), qPrintable(step));
    QVERIFY2((pane.document()->size().height() > pane.viewport()->height()) == (tables > 1),
             qPrintable(step));
  }
}

void tst_reportManager::invalidation() {
  fixture f;
  viewReport &w = *f.window;
  f.preview({"Nodes"});
  // Builds a fresh preview first, so one act cannot profit from the staleness left by the one
  // before, then tells whether the act made it invalid.
  const auto stale = [&](const std::function<void()> &act) -> bool {
    w.slot_preview();
    if (!w.previewValid)
      return false;
    act();
    return !w.previewValid;
  };
  // Gives the table button something to add. The title button is left out of the loop below
  // because the title list starts with nothing selected, so a click would add nothing.
  w.tableList->item(3)->setSelected(true);
  // The test selects no contents row, yet Up, Down and Remove are expected to make the preview
  // stale too: these buttons invalidate even when they have nothing to work on.
  for (QPushButton *b :
       {w.tableButton, w.groupButton, w.loadcaseButton, w.naturalModeButton, w.footfallButton,
        w.combinationButton, w.sheetButton, w.upButton, w.downButton, w.removeButton})
    QVERIFY(stale([b] { QTest::mouseClick(b, Qt::LeftButton); }));
  QVERIFY(stale([&] { emit f.doc.signal_analysisResultsChanged(); }));
  QVERIFY(stale([&] { emit f.doc.signal_modelChanged(); }));
  QVERIFY(stale([&] { w.slot_setCurrentIndex(-1); }));
  // Page numbering, the first page number and the contents selection do not enter the preview
  // text, so changing them must keep it.
  QVERIFY(!stale([&] {
    w.numberingCombo->setCurrentIndex(0);
    w.firstPageSpin->setValue(5);
    QTest::mouseClick(w.clearSelectionBar, Qt::LeftButton);
  }));
  // The valid preview is still on screen here; the signal that follows must also put the
  // placeholder text back, not just clear the flag.
  QVERIFY(w.previewText->toPlainText().startsWith("2:-\n3:-"));
  emit f.doc.signal_modelChanged();
  QVERIFY(w.previewText->toPlainText().startsWith("Preview appears here"));
}

void tst_reportManager::shellOpensIt() {
  mainWindow shell;
  shell.slot_fileNew();
  QVERIFY(shell.openerAction(windowKind::report)->isEnabled());
  QVERIFY(shell.slot_openReportNew());
  viewReport *w = nullptr;
  // The opener returns no pointer to the window, so it is searched for among the application's top
  // level widgets.
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *r = qobject_cast<viewReport *>(top))
      w = r;
  QVERIFY(w);
  QVERIFY(w->isVisible());
  // The shell has to pass on its hidden world and itself; realSheetPicture() hands over the same
  // two to draw sheets without a renderer hook.
  QCOMPARE(w->world, shell.offscreenWorld);
  QCOMPARE(w->mainWin, &shell);
  shell.close();
}

// One sheet drawn for real, off screen, through the main window's hidden
// view.
void tst_reportManager::realSheetPicture() {
  mainWindow shell;
  shell.slot_fileNew();
  // sheetRenderer is not set, so the window's own drawing path is used. The shell is declared
  // first and so outlives the window that points to its document and world.
  viewReport w(shell.doc, &shell, shell.offscreenWorld, nullptr);
  w.resize(640, 600);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  absReport *report = shell.doc->reportModel->createEntity(QStringLiteral("R"));
  report->contents = QStringList{"--> Insert sheets\n    <all>"};
  w.slot_setCurrentIndex(QStringLiteral("R"));
  w.slot_preview();
  // No sheet is created here, so the picture comes from a sheet of the new document. The check
  // also guards firstKey(), which must not be called on an empty map.
  QVERIFY(!w.sheetImages.isEmpty());
  const QString name = w.sheetImages.firstKey();
  const QImage image =
      w.previewText->document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
  // The picture is square: both sides are half the width of the preview widget.
  QCOMPARE(image.width(), w.previewText->width() / 2);
  QCOMPARE(image.height(), w.previewText->width() / 2);
  // Loads the file itself, to show that what was written to disk has the same size as the picture
  // registered with the document.
  QImage saved(name);
  QCOMPARE(saved.size(), image.size());
  w.close();
}

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file and not in a header.
ORMO_TEST(tst_reportManager)
#include "tst_reportmanager.moc"
