// What a person takes out of the program, in the real main window: the
// Results Viewer's table sorted and exported as CSV, a report of every table
// kind exported as PDF, HTML and ODF, the model through the transfer format
// and a legacy file through its import, and the Help menu. Each output is
// read back as an outside reader would.

#include "app/mainwindow.h"
#include "appsettings.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupresult.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "entities/groupgroup.h"
#include "models/modelsectiontype.h"
#include "models/modelloadcase.h"
#include "models/modelcombination.h"
#include "entities/resultrows.h"
#include "entities/grouploadcase.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "journey.h"
#include "legacybytes.h"
#include "model_sampler.h"
#include "models/modeldof.h"
#include "models/modelmember.h"
#include "models/displaysettings.h"
#include "models/modelnode.h"
#include "models/modelvalues.h"
#include "odfreader.h"
#include "ormotest.h"
#include "pdfreader.h"
#include "reportframe.h"
#include "reports/viewreport.h"
#include "results/viewresult.h"
#include "scriptedpresenter.h"
#include "views/viewcasewindows.h"
#include "views/viewdisplaysettings.h"
#include "views/viewloadbase.h"
#include "world/worldwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

namespace {
// The members of the frame whose report ends a table at a page's foot.
constexpr int reportFootMembers = 14;

// A click, and the work it sets going.
void press(QWidget *widget, const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  journey::click(widget, at, Qt::LeftButton, modifiers);
  journey::settle();
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The every-kind model with dynamics and stored results, as a saved file.
bool writeEveryKind(const QString &path) {
  document d;
  fillEveryKind(d);
  addSampleDynamics(d);
  addSampleResults(d);
  entityUpdater().flushPendingUpdates();
  QFile file(path);
  return d.writeModelFile(&file, true, QRegularExpression(QStringLiteral("[UH]")));
}

// The records of a CSV text: fields split at commas outside quotes, a
// doubled quote inside quotes standing for one, lines inside quotes kept.
QList<QStringList> parseCsv(const QString &text) {
  QList<QStringList> records;
  QStringList record;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c != QLatin1Char('"'))
        field += c;
      else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
        field += text[++i];
      else
        quoted = false;
    } else if (c == QLatin1Char('"')) {
      quoted = true;
    } else if (c == QLatin1Char(',')) {
      record << field;
      field.clear();
    } else if (c == QLatin1Char('\n')) {
      record << field;
      records << record;
      record.clear();
      field.clear();
    } else {
      field += c;
    }
  }
  return records;
}

// The text of every cell of every table of an HTML page, as the program
// itself reads HTML.
QList<QStringList> htmlCells(const QString &html) {
  QTextDocument doc;
  doc.setHtml(html);
  QList<QStringList> tables;
  for (QTextFrame *frame : doc.rootFrame()->childFrames())
    if (auto *table = qobject_cast<QTextTable *>(frame)) {
      QStringList cells;
      for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
          const QTextTableCell cell = table->cellAt(r, c);
          if (cell.row() != r || cell.column() != c)
            continue; // a spanned cell, read once
          QTextCursor from = cell.firstCursorPosition();
          from.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
          cells << from.selectedText().replace(QChar::Nbsp, QLatin1Char(' ')).trimmed();
        }
      tables << cells;
    }
  return tables;
}

// The structure a legacy file brings, one line per node, member and DOF.
QStringList structureOf(const document *doc) {
  QStringList lines;
  auto named = [](const abstractEntity *e) { return e ? e->name() : QStringLiteral("-"); };
  for (const objDOF *dof : doc->dofModel->container.rows())
    lines << QStringLiteral("DOF %1 %2").arg(dof->name()).arg(int(dof->restrained));
  for (const objNode *n : doc->nodeModel->container.rows()) {
    const vector3 &p = n->computedPosition();
    lines << QStringLiteral("Node %1 %2 %3 %4 %5")
                 .arg(n->name())
                 .arg(p.x())
                 .arg(p.y())
                 .arg(p.z())
                 .arg(named(n->dof));
  }
  for (const objMember *m : doc->memberModel->container.rows())
    lines << QStringLiteral("Member %1 %2-%3 %4 %5 %6")
                 .arg(m->name(), named(m->nodeA), named(m->nodeB), named(m->dofA), named(m->dofB),
                      named(m->sectionType));
  return lines;
}

// Every case's stored results as the file keeps them, case by case.
QStringList storedResults(const document *doc) {
  QStringList out;
  const ptrarray<abstractEntity> holding = doc->casesHoldingResults();
  for (abstractEntity *e : holding.items)
    out << e->name() + QStringLiteral(": ") +
               QString::fromLatin1(static_cast<groupResult *>(e)->resultBlock().toBase64());
  return out;
}

// The program's own box for the question that the work raises, answered by
// Return as a person does: its text, and whether Yes was its default.
struct answeredByReturn_t {
  QString text;
  bool yesDefault = false;
  bool closed = false;
};
answeredByReturn_t answerByReturn(messagePresenter &scripted, const std::function<void()> &work) {
  answeredByReturn_t seen;
  messagePresenter::install(nullptr);
  // Looked for without waiting: the box comes from inside the work, in an
  // event loop of its own.
  QTimer watch;
  QMessageBox *answered = nullptr;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || box == answered || !box->isVisible())
      return;
    answered = box;
    seen.text = box->text();
    seen.yesDefault = box->defaultButton() == box->button(QMessageBox::Yes);
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
  });
  watch.start(20);
  work();
  watch.stop();
  seen.closed = answered && !QApplication::activeModalWidget();
  messagePresenter::install(&scripted);
  return seen;
}

bool isNumber(const QString &text) {
  static const QRegularExpression number(
      QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
  return number.match(text).hasMatch();
}

// The main window with the model file opened by File > Open..., shown and
// active; the file dialogs answer with the names in `names`.
struct shellUnderTest {
  scriptedPresenter &presenter;
  std::unique_ptr<mainWindow> window;
  QStringList names;

  shellUnderTest(scriptedPresenter &p, const QString &model) : presenter(p) {
    window = std::make_unique<mainWindow>();
    window->chooseFileName = [this](mainWindow::fileDialog_t, const QString &, const QString &,
                                    const QString &) {
      return names.isEmpty() ? QString() : names.takeFirst();
    };
    window->openUrl = [](const QUrl &) { return true; };
    window->resize(1000, 720);
    window->slot_fileNew();
    if (!model.isEmpty())
      open(model);
  }
  bool open(const QString &file) {
    names << file;
    // A model changed by its import is let go.
    if (window->doc->modified)
      presenter.answers << messagePresenter::answerNo;
    const bool chosen =
        journey::chooseMenu(window.get(), QStringLiteral("File"), QStringLiteral("Open..."));
    journey::settle();
    return chosen && window->currentFile == file;
  }
  bool saveAs(const QString &file) {
    names << file;
    const bool chosen =
        journey::chooseMenu(window.get(), QStringLiteral("File"), QStringLiteral("Save As..."));
    journey::settle();
    return chosen && QFile::exists(file);
  }
  viewReport *openReportManager() {
    return journey::openByMenu<viewReport>(window.get(), QStringLiteral("Reports"),
                                           QStringLiteral("Report manager..."));
  }
  document *doc() const { return window->doc; }
};
} // namespace

class tst_journeyOutputs : public QObject {
  Q_OBJECT
  std::unique_ptr<scratchSettings> scratch;
  QTemporaryDir files;

  // The model of every kind, written to the scratch folder and opened.
  bool openEveryKind(shellUnderTest &shell, const char *name) {
    const QString model = files.filePath(QLatin1String(name));
    return writeEveryKind(model) && shell.open(model);
  }

  // A member from a to b in the every-kind model's first group, on its first
  // section type, its major axis on a global axis (memberAxis_t's mode).
  static objMember *addMember(document &d, const char *name, objNode *a, objNode *b, int axis) {
    objMember *m = d.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    memberAxis_t major;
    major.mode = axis;
    m->setAxis(major);
    m->setSectionType(d.sectionTypeModel->container.at(0));
    m->joinGroup(static_cast<groupGroup *>(d.groupModel->entityAt(0)));
    return m;
  }

  // The model with its stored results written to the file, as the program
  // saves it.
  static bool writeWithResults(document &d, const QString &path) {
    d.resultsExist = true;
    QFile file(path);
    return d.writeModelFile(&file, true, QRegularExpression(QStringLiteral("[UH]")));
  }

  // The cell of a member's row under a header, as the table shows it.
  static QString cell(QTableView *table, const QString &member, const QString &head) {
    const QAbstractItemModel *m = table->model();
    int name = -1, column = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
      const QString h = m->headerData(c, Qt::Horizontal).toString();
      if (h == QLatin1String("Member"))
        name = c;
      if (h == head && !table->isColumnHidden(c))
        column = c;
    }
    for (int r = 0; name >= 0 && column >= 0 && r < m->rowCount(); ++r)
      if (m->index(r, name).data().toString() == member)
        return m->index(r, column).data().toString();
    return QStringLiteral("(no cell)");
  }

  // The Results Viewer's statics on the case chosen from the source.
  static viewResult *openStatics(shellUnderTest &shell, const QString &source,
                                 const QString &name) {
    auto *viewer = journey::openByMenu<viewResult>(shell.window.get(), QStringLiteral("Results"),
                                                   QStringLiteral("Statics..."));
    if (!viewer || !journey::chooseInCombo(viewer->sourceCombo, source) ||
        !journey::chooseInCombo(viewer->caseCombo, name))
      return nullptr;
    return viewer;
  }

  // The table on show exported by the viewer's "Export..." and read back.
  QList<QStringList> exportedRecords(viewResult *viewer, const char *name) {
    const QString csv = files.filePath(QLatin1String(name));
    viewResult::setExportFileChooser([&csv](QWidget *, const QString &) { return csv; });
    press(viewer->exportButton, viewer->exportButton->rect().center());
    viewResult::setExportFileChooser(nullptr);
    return parseCsv(QString::fromUtf8(readAll(csv)));
  }

  // A report of the data tables named, placed after the choice of one
  // loadcase, previewed and exported as HTML: the cells of each table.
  QList<QStringList> loadcaseReport(shellUnderTest &shell, const QString &loadcase,
                                    const QStringList &names, const char *file) {
    auto *manager = shell.openReportManager();
    if (!manager || !journey::chooseInCombo(manager->sourceCombo, QStringLiteral("Loadcases")))
      return {};
    QListView *cases = manager->loadcaseListView;
    const QModelIndexList found = cases->model()->match(
        cases->model()->index(0, 0), Qt::DisplayRole, loadcase, 1, Qt::MatchExactly);
    if (found.size() != 1)
      return {};
    press(cases->viewport(), cases->visualRect(found.first()).center());
    press(manager->loadcaseButton, manager->loadcaseButton->rect().center());
    if (!journey::chooseInCombo(manager->sourceCombo, QStringLiteral("Tables (data)")))
      return {};
    QListWidget *list = manager->tableList;
    Qt::KeyboardModifiers add = Qt::NoModifier;
    for (const QString &name : names) {
      const QList<QListWidgetItem *> item = list->findItems(name, Qt::MatchExactly);
      if (item.size() != 1)
        return {};
      list->scrollToItem(item.first());
      press(list->viewport(), list->visualItemRect(item.first()).center(), add);
      add = Qt::ControlModifier;
    }
    if (list->selectedItems().size() != names.size())
      return {};
    press(manager->tableButton, manager->tableButton->rect().center());
    if (manager->contentsList->count() != names.size() + 1)
      return {};
    press(manager->previewButton, manager->previewButton->rect().center());
    if (!manager->previewValid)
      return {};
    const QString exported = files.filePath(QLatin1String(file));
    viewReport::setExportFileChooser([&exported](QWidget *, const QString &) { return exported; });
    press(manager->exportButton, manager->exportButton->rect().center());
    viewReport::setExportFileChooser(nullptr);
    return htmlCells(QString::fromUtf8(readAll(exported)));
  }

private slots:
  void init() { scratch = std::make_unique<scratchSettings>(); }
  void cleanup() { scratch.reset(); }

  // The displacements of a loadcase sorted by a column, exported and read
  // back: every record as the table shows it, in its order.
  void resultsSortedAndExported() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(openEveryKind(shell, "results.ormo"));
    QVERIFY(shell.doc()->resultsExist);
    auto *viewer = journey::openByMenu<viewResult>(shell.window.get(), QStringLiteral("Results"),
                                                   QStringLiteral("Statics..."));
    QVERIFY(viewer);
    QVERIFY(journey::chooseInCombo(viewer->sourceCombo, QStringLiteral("Loadcases:")));
    QVERIFY(journey::chooseInCombo(viewer->caseCombo, QStringLiteral("dead")));
    QTabBar *tabs = viewer->staticTabs->tabBar();
    press(tabs, tabs->tabRect(2).center());
    QCOMPARE(viewer->tableOnShow(), 2);
    QTableView *table = viewer->tables[2];
    QAbstractItemModel *shown = table->model();
    QCOMPARE(shown->rowCount(), 2);
    // The columns by their headers ("Dz\n(mm)").
    auto column = [shown](const QString &head) {
      for (int c = 0; c < shown->columnCount(); ++c)
        if (shown->headerData(c, Qt::Horizontal).toString().section(QLatin1Char('\n'), 0, 0) ==
            head)
          return c;
      return -1;
    };
    const int node = column(QStringLiteral("Node"));
    const int dz = column(QStringLiteral("Dz"));
    QVERIFY(node >= 0 && dz >= 0);
    QVERIFY(!table->isColumnHidden(node) && !table->isColumnHidden(dz));

    // Dz clicked (twice when the first click sorts down): smallest first,
    // which turns the table's own order round.
    QCOMPARE(shown->index(0, node).data().toString(), QStringLiteral("n1"));
    QHeaderView *header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(dz) + header->sectionSize(dz) / 2,
                    header->height() / 2);
    press(header->viewport(), at);
    if (header->sortIndicatorOrder() != Qt::AscendingOrder)
      press(header->viewport(), at);
    QCOMPARE(header->sortIndicatorSection(), dz);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(shown->index(0, node).data().toString(), QStringLiteral("n2"));

    const QString csv = files.filePath(QStringLiteral("dead.csv"));
    viewResult::setExportFileChooser([&csv](QWidget *, const QString &) { return csv; });
    press(viewer->exportButton, viewer->exportButton->rect().center());
    viewResult::setExportFileChooser(nullptr);
    QCOMPARE(presenter.texts(), QStringList());

    const QList<QStringList> records = parseCsv(QString::fromUtf8(readAll(csv)));
    QVERIFY(records.size() > 3);
    QCOMPARE(records[0].value(2), QStringLiteral("Nodal displacements"));
    QCOMPARE(records[0].value(4), QStringLiteral("dead"));
    QStringList headers;
    std::vector<int> columns;
    for (int c = 0; c < shown->columnCount(); ++c)
      if (!table->isColumnHidden(c)) {
        headers << shown->headerData(c, Qt::Horizontal).toString();
        columns.push_back(c);
      }
    const qsizetype head = records.indexOf(headers);
    QVERIFY2(head > 0, qPrintable(records.value(2).join('|')));
    for (int r = 0; r < shown->rowCount(); ++r) {
      QStringList cells;
      for (int c : columns)
        cells << shown->index(r, c).data().toString().section(QLatin1Char('\n'), 0, 0).simplified();
      QCOMPARE(records.value(head + 1 + r), cells);
    }
    // Then the end of the table.
    QCOMPARE(records.value(head + 1 + shown->rowCount()), QStringList{QString()});
    const int dzField = int(std::find(columns.begin(), columns.end(), dz) - columns.begin());
    QVERIFY(records.value(head + 1).value(dzField).toDouble() <
            records.value(head + 2).value(dzField).toDouble());
  }

  // A model with stored results saved by Return on the question whether
  // the results go into the file, then opened: the results are there.
  void resultsSavedByReturn() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(openEveryKind(shell, "kept.ormo"));
    const QStringList stored = storedResults(shell.doc());
    QCOMPARE(stored.size(), 2);
    const QString copy = files.filePath(QStringLiteral("copy.ormo"));
    bool saved = false;
    const answeredByReturn_t box = answerByReturn(presenter, [&] { saved = shell.saveAs(copy); });
    QVERIFY(saved);
    QVERIFY(box.closed);
    QCOMPARE(box.text, QStringLiteral("The model contains analysis results. Do you wish for the "
                                      "results to be included in the file?"));
    QVERIFY(box.yesDefault);
    QVERIFY(shell.open(copy));
    QVERIFY(shell.doc()->resultsExist);
    QCOMPARE(storedResults(shell.doc()), stored);
  }

  // Fx of a node load changed in the Node load window clears the stored
  // results; Edit > Undo brings them back, in the Results Viewer and in a
  // save, which opens with the same results. A refused value clears none.
  void resultsBackWithUndo() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(openEveryKind(shell, "undone.ormo"));
    const QStringList stored = storedResults(shell.doc());
    QCOMPARE(stored.size(), 2);
    auto *viewer = journey::openByMenu<viewResult>(shell.window.get(), QStringLiteral("Results"),
                                                   QStringLiteral("Statics..."));
    QVERIFY(viewer);
    QVERIFY(journey::chooseInCombo(viewer->sourceCombo, QStringLiteral("Loadcases:")));
    QVERIFY(journey::chooseInCombo(viewer->caseCombo, QStringLiteral("dead")));
    QTabBar *tabs = viewer->staticTabs->tabBar();
    press(tabs, tabs->tabRect(2).center());
    QTableView *table = viewer->tables[2];
    QCOMPARE(table->model()->rowCount(), 2);

    auto *loads = journey::openByMenu<viewNodeLoad>(shell.window.get(), QStringLiteral("Edit"),
                                                    QStringLiteral("Node loads..."));
    QVERIFY(loads);
    journey::type(QStringLiteral("nl1"));
    journey::key(Qt::Key_Return);
    journey::settle();
    QLineEdit *fx = loads->valueField(0);
    const QString fxBefore = fx->text();
    journey::focusField(fx);
    journey::fill(QStringLiteral("x"));
    journey::settle();
    QVERIFY(shell.doc()->resultsExist);
    QCOMPARE(storedResults(shell.doc()), stored);
    journey::focusField(fx);
    journey::fill(QStringLiteral("-7"));
    journey::settle();
    QVERIFY(!shell.doc()->resultsExist);
    QCOMPARE(table->model()->rowCount(), 0);

    QVERIFY(
        journey::chooseMenu(shell.window.get(), QStringLiteral("Edit"), QStringLiteral("Undo")));
    journey::settle();
    QCOMPARE(fx->text(), fxBefore);
    QVERIFY(shell.doc()->resultsExist);
    QCOMPARE(storedResults(shell.doc()), stored);
    QCOMPARE(table->model()->rowCount(), 2);

    const QString copy = files.filePath(QStringLiteral("undone-copy.ormo"));
    presenter.answers << messagePresenter::answerYes; // the results go into the file
    QVERIFY(shell.saveAs(copy));
    QVERIFY(shell.open(copy));
    QCOMPARE(storedResults(shell.doc()), stored);
  }

  // In one journey ULS renamed in the Combination window and undone, a
  // forcing's response group cleared and set again in the Forced dynamics
  // window and both undone, ULS deleted and undone: every case keeps its
  // stored results, and File > Save and File > Open give the tables and the
  // results of the start.
  void combinationUndoneKeepsResults() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(openEveryKind(shell, "combined.ormo"));
    const QStringList stored = storedResults(shell.doc());
    QCOMPARE(stored.size(), 2);
    const QStringList rows = journey::tableRows(shell.doc());
    auto *combos = journey::openByMenu<viewCombination>(shell.window.get(), QStringLiteral("Edit"),
                                                        QStringLiteral("Combinations..."));
    QVERIFY(combos);
    journey::type(QStringLiteral("ULS"));
    journey::key(Qt::Key_Return);
    journey::settle();
    abstractEntity *uls = combos->current();
    QVERIFY(uls && uls->name() == QStringLiteral("ULS"));
    auto undo = [&shell] {
      const bool chosen =
          journey::chooseMenu(shell.window.get(), QStringLiteral("Edit"), QStringLiteral("Undo"));
      journey::settle();
      return chosen;
    };

    journey::focusField(combos->nameField());
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("ULS2"));
    presenter.answers << messagePresenter::answerNo; // rename
    journey::key(Qt::Key_Return);
    journey::settle();
    QCOMPARE(uls->name(), QStringLiteral("ULS2"));
    QVERIFY(undo());
    QCOMPARE(uls->name(), QStringLiteral("ULS"));
    QCOMPARE(storedResults(shell.doc()), stored);

    auto *forcing = journey::openByMenu<viewForcing>(shell.window.get(), QStringLiteral("Edit"),
                                                     QStringLiteral("Forced dynamics..."));
    QVERIFY(forcing);
    journey::type(QStringLiteral("walk, slow"));
    journey::key(Qt::Key_Return);
    journey::settle();
    auto *walk = static_cast<groupForcing *>(forcing->current());
    QVERIFY(walk && walk->name() == QStringLiteral("walk, slow"));
    // The group taken away, then given again: the Undo of the second step
    // puts back no group, the next one the group.
    QComboBox *group = forcing->responseField();
    QCOMPARE(group->currentText(), QStringLiteral("floor"));
    journey::focusField(group);
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::key(Qt::Key_Delete);
    journey::tab();
    journey::settle();
    QVERIFY(!walk->nodesGroup);
    journey::focusField(group);
    journey::fill(QStringLiteral("floor"));
    journey::settle();
    QVERIFY(walk->nodesGroup);
    QVERIFY(undo());
    QVERIFY(!walk->nodesGroup);
    QCOMPARE(group->currentText(), QString());
    QVERIFY(undo());
    QVERIFY(walk->nodesGroup);
    QCOMPARE(group->currentText(), QStringLiteral("floor"));
    QCOMPARE(storedResults(shell.doc()), stored);

    QVERIFY(journey::activate(combos));
    QCOMPARE(combos->current(), uls);
    QVERIFY(journey::chooseInContextMenu(combos, QStringLiteral("Delete")));
    journey::settle();
    QVERIFY(!shell.doc()->combinationModel->findByName(QStringLiteral("ULS")));
    QVERIFY(undo());
    QVERIFY(shell.doc()->combinationModel->findByName(QStringLiteral("ULS")));
    QVERIFY(shell.doc()->resultsExist);
    QCOMPARE(storedResults(shell.doc()), stored);
    // The rename's question only.
    QCOMPARE(presenter.texts(),
             QStringList{QStringLiteral("The name 'ULS2' does not exist. Do you wish to create a "
                                        "new item or to rename the current item?")});

    QCOMPARE(journey::tableRows(shell.doc()), rows);

    presenter.answers << messagePresenter::answerYes; // the results go into the file
    QVERIFY(
        journey::chooseMenu(shell.window.get(), QStringLiteral("File"), QStringLiteral("Save")));
    journey::settle();
    QVERIFY(!shell.doc()->modified);
    QVERIFY(shell.open(files.filePath(QStringLiteral("combined.ormo"))));
    QVERIFY(shell.doc()->resultsExist);
    QCOMPARE(storedResults(shell.doc()), stored);
    QCOMPARE(journey::tableRows(shell.doc()), rows);
  }

  // A combination of two stored loadcases in the Results Viewer: "Global
  // Member forces" of a member along X with its major axis on Y reads as its
  // local forces at end A and as their opposites at end B (its axes are the
  // global ones; end B's global figures are the forces on the member). In a
  // loadcase a member whose axes cannot be formed shows its local forces and
  // blank global cells, in the table and the export.
  void globalMemberForcesAgainstLocal() {
    const QString model = files.filePath(QStringLiteral("forces.ormo"));
    {
      document d;
      fillEveryKind(d);
      objNode *a = d.nodeModel->createEntity("A5");
      objNode *b = d.nodeModel->createEntity("B5");
      objNode *c = d.nodeModel->createEntity("C6");
      b->setPosition(vector3(4, 0, 0));
      c->setPosition(vector3(0, 0, 4));
      objMember *m5 = addMember(d, "M5", a, b, memberAxis_t::modeY);
      // Along Z with its major axis on Z: no axes.
      objMember *m6 = addMember(d, "M6", a, c, memberAxis_t::modeZ);
      groupLoadcase *l1 = d.loadcaseModel->createEntity("L1");
      groupLoadcase *l2 = d.loadcaseModel->createEntity("L2");
      groupCombination *both = d.combinationModel->createEntity("L1 + L2");
      both->setFactor(l1, 1, false);
      both->setFactor(l2, 1, false);
      entityUpdater().flushPendingUpdates();
      // The two halves of Fx -7.5, Fy 17.25, My 0.42 and Mz 7.5 / 13.5.
      for (groupLoadcase *l : {l1, l2})
        for (objMember *m : {m5, m6}) {
          auto *f = new abstractFEM;
          f->member = m;
          f->actions.assign(2, vector6());
          for (int k = 0; k < 6; ++k) {
            f->actions[0][k] = std::array<double, 6>{-3750, 8625, 0, 0, 210, 3750}[k];
            f->actions[1][k] = std::array<double, 6>{-3750, 8625, 0, 0, 210, 6750}[k];
          }
          f->deflections.assign(2, vector6());
          l->addMemberForce(f, true);
        }
      QVERIFY(writeWithResults(d, model));
    }
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(shell.open(model));
    viewResult *viewer = openStatics(shell, QStringLiteral("Combinations:"), "L1 + L2");
    QVERIFY(viewer);
    QTabBar *tabs = viewer->staticTabs->tabBar();
    QCOMPARE(tabs->tabText(0), QStringLiteral("Local Member forces"));
    press(tabs, tabs->tabRect(0).center());
    QTableView *local = viewer->tables[0];
    QCOMPARE(cell(local, "M5", "Fx\n(kN)"), QStringLiteral("-7.500\n-7.500"));
    QCOMPARE(cell(local, "M5", "Mz\n(kNm)"), QStringLiteral("7.500\n13.500"));
    QCOMPARE(tabs->tabText(3), QStringLiteral("Global Member forces"));
    press(tabs, tabs->tabRect(3).center());
    QCOMPARE(viewer->tableOnShow(), 3);
    QTableView *global = viewer->tables[3];
    // A local cell "a\nb" as the global one reads: a at end A, -b at end B.
    auto endForces = [](const QString &local) {
      const QStringList ends = local.split(QLatin1Char('\n'));
      if (ends.size() != 2)
        return local;
      return ends[0] + QLatin1Char('\n') + fixedDecimalText(-ends[1].toDouble(), 3);
    };
    const struct {
      const char *local, *global;
    } pairs[] = {{"Fx\n(kN)", "Global Fx\n(kN)"},   {"Fy\n(kN)", "Global Fy\n(kN)"},
                 {"Fz\n(kN)", "Global Fz\n(kN)"},   {"Mx\n(kNm)", "Global Mx\n(kNm)"},
                 {"My\n(kNm)", "Global My\n(kNm)"}, {"Mz\n(kNm)", "Global Mz\n(kNm)"}};
    for (const auto &p : pairs)
      QCOMPARE(cell(global, "M5", QString::fromLatin1(p.global)),
               endForces(cell(local, "M5", QString::fromLatin1(p.local))));

    // A loadcase's member without axes: local forces, blank global ones.
    QVERIFY(journey::chooseInCombo(viewer->sourceCombo, QStringLiteral("Loadcases:")));
    QVERIFY(journey::chooseInCombo(viewer->caseCombo, QStringLiteral("L1")));
    QCOMPARE(viewer->tableOnShow(), 3);
    QCOMPARE(cell(local, "M6", "Fy\n(kN)"), QStringLiteral("8.625\n8.625"));
    for (const auto &p : pairs) {
      QCOMPARE(cell(global, "M5", QString::fromLatin1(p.global)),
               endForces(cell(local, "M5", QString::fromLatin1(p.local))));
      QCOMPARE(cell(global, "M6", QString::fromLatin1(p.global)), QString());
    }

    const QList<QStringList> records = exportedRecords(viewer, "global.csv");
    QCOMPARE(presenter.texts(), QStringList());
    QStringList m5, m6;
    for (const QStringList &r : records) {
      if (r.value(0) == QLatin1String("M5"))
        m5 = r;
      if (r.value(0) == QLatin1String("M6"))
        m6 = r;
    }
    // The record of end A ends with its six global values.
    QVERIFY(m5.size() > 6 && m6.size() == m5.size());
    QCOMPARE(m5.mid(m5.size() - 6),
             (QStringList{"-3.750", "8.625", "0.000", "0.000", "0.210", "3.750"}));
    QCOMPARE(m6.mid(m6.size() - 6), (QStringList{"", "", "", "", "", ""}));
  }

  // A simply supported beam under 60 kN at mid-span, its stored results
  // opened: both supports push up by 30 kN, and so do the forces on the
  // beam's ends in the Results Viewer's Global tab, its CSV export and the
  // report's member end forces: +30 and +30.
  void beamEndForcesBalance() {
    const QString model = files.filePath(QStringLiteral("beam.ormo"));
    {
      document d;
      fillEveryKind(d);
      objNode *s1 = d.nodeModel->createEntity("S1");
      objNode *s2 = d.nodeModel->createEntity("S2");
      s1->setPosition(vector3(0, 0, 20));
      s2->setPosition(vector3(6, 0, 20));
      for (objNode *n : {s1, s2})
        n->joinGroup(static_cast<groupGroup *>(d.groupModel->entityAt(0)));
      objMember *beam = addMember(d, "MS", s1, s2, memberAxis_t::modeY);
      groupLoadcase *lc = d.loadcaseModel->createEntity("beam load");
      entityUpdater().flushPendingUpdates();
      // Shear +30 kN up to the load, -30 kN after it; 90 kNm under it.
      auto *f = new abstractFEM;
      f->member = beam;
      f->actions.assign(3, vector6());
      f->actions[0][1] = 30000;
      f->actions[1][5] = 90000;
      f->actions[2][1] = -30000;
      f->deflections.assign(3, vector6());
      lc->addMemberForce(f, true);
      for (objNode *n : {s1, s2}) {
        auto *r = new abstractReaction;
        r->node = n;
        r->force = vector3(0, 30000, 0);
        lc->addReaction(r, true);
      }
      QVERIFY(writeWithResults(d, model));
    }
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(shell.open(model));
    viewResult *viewer = openStatics(shell, QStringLiteral("Loadcases:"), "beam load");
    QVERIFY(viewer);
    QTabBar *tabs = viewer->staticTabs->tabBar();
    QCOMPARE(tabs->tabText(3), QStringLiteral("Global Member forces"));
    press(tabs, tabs->tabRect(3).center());
    QCOMPARE(viewer->tableOnShow(), 3);
    QCOMPARE(cell(viewer->tables[3], "MS", "Global Fy\n(kN)"), QStringLiteral("30.000\n30.000"));

    const QList<QStringList> records = exportedRecords(viewer, "beam.csv");
    QCOMPARE(presenter.texts(), QStringList());
    qsizetype at = -1;
    for (qsizetype r = 0; r < records.size(); ++r)
      if (records[r].value(0) == QLatin1String("MS"))
        at = r;
    QVERIFY(at >= 0 && at + 1 < records.size());
    // End A's record, then end B's, each ending with its six global values.
    const QStringList atEachEnd{"0.000", "30.000", "0.000", "0.000", "0.000", "0.000"};
    QCOMPARE(records[at].mid(records[at].size() - 6), atEachEnd);
    QCOMPARE(records[at + 1].mid(records[at + 1].size() - 6), atEachEnd);

    const QList<QStringList> tables = loadcaseReport(
        shell, QStringLiteral("beam load"), {QStringLiteral("Member end forces")}, "beam.html");
    QCOMPARE(presenter.texts(), QStringList());
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables[0].value(0), QStringLiteral("Member End Forces - Loadcase 'beam load'"));
    // Member, node, release, then Axial and Shear-Y; ten cells a row.
    const qsizetype ms = tables[0].indexOf(QStringLiteral("MS"));
    QVERIFY(ms > 0);
    QCOMPARE(tables[0].mid(ms, 5), (QStringList{"MS", "S1", "", "0.000", "30.000"}));
    QCOMPARE(tables[0].mid(ms + 10, 5), (QStringList{"", "S2", "", "0.000", "30.000"}));
  }

  // A report of every table kind, previewed, then exported as PDF, HTML and
  // ODF: every number whole and in its cell in each, page numbers right.
  void reportOfEveryTable() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(openEveryKind(shell, "report.ormo"));
    auto *manager = shell.openReportManager();
    QVERIFY(manager);
    // Every group as the filter (a table lists only the items of its
    // groups), and every case of each kind for the tables made per case:
    // each source offers all of its rows chosen.
    const std::pair<const char *, QPushButton *> sources[] = {
        {"Group filter", manager->groupButton},
        {"Loadcases", manager->loadcaseButton},
        {"Natural modes", manager->naturalModeButton},
        {"Footfalls", manager->footfallButton},
        {"Combinations", manager->combinationButton}};
    for (const auto &[source, button] : sources) {
      QVERIFY(journey::chooseInCombo(manager->sourceCombo, QLatin1String(source)));
      press(button, button->rect().center());
    }
    const int instructions = int(std::size(sources));
    QCOMPARE(manager->contentsList->count(), instructions);
    QVERIFY(journey::chooseInCombo(manager->sourceCombo, QStringLiteral("Tables (data)")));
    QListWidget *list = manager->tableList;
    press(list->viewport(), list->visualItemRect(list->item(0)).center());
    list->scrollToBottom();
    QListWidgetItem *last = list->item(list->count() - 1);
    press(list->viewport(), list->visualItemRect(last).center(), Qt::ShiftModifier);
    QCOMPARE(list->selectedItems().size(), list->count());
    press(manager->tableButton, manager->tableButton->rect().center());
    QCOMPARE(manager->contentsList->count(), instructions + list->count());
    press(manager->previewButton, manager->previewButton->rect().center());
    QVERIFY(manager->previewValid);

    QStringList chosen;
    viewReport::setExportFileChooser(
        [&chosen](QWidget *, const QString &) { return chosen.takeFirst(); });
    for (const char *name : {"report.pdf", "report.html", "report.odt"}) {
      chosen << files.filePath(QLatin1String(name));
      press(manager->exportButton, manager->exportButton->rect().center());
    }
    viewReport::setExportFileChooser(nullptr);
    QCOMPARE(presenter.texts(), QStringList());

    // The HTML as the program reads it: the cells whose text is a number.
    const QString html = QString::fromUtf8(readAll(files.filePath(QStringLiteral("report.html"))));
    const QList<QStringList> tables = htmlCells(html);
    QVERIFY(tables.size() > 10);
    QStringList numbers;
    for (const QStringList &cells : tables)
      for (const QString &cell : cells)
        if (isNumber(cell))
          numbers << cell;
    QVERIFY(numbers.contains(QStringLiteral("1234.568")));
    // A reader of the HTML that pads no cell (and drops the blanks between
    // tags, which a table ignores) still parts a count from the "of" after
    // it.
    QString joined = html;
    joined.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    joined.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    joined.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    joined.replace(QChar::Nbsp, QLatin1Char(' '));
    QVERIFY(joined.contains(QRegularExpression(QStringLiteral("\\d of \\d"))));
    QVERIFY(!joined.contains(QRegularExpression(QStringLiteral("\\dof \\d"))));

    // The PDF: each number one text of its own, each page numbered.
    const pdfFile pdf(files.filePath(QStringLiteral("report.pdf")));
    QVERIFY(pdf.isPdf());
    QStringList printed;
    for (int p = 0; p < pdf.pages.size(); ++p) {
      printed += pdf.pages[p].texts;
      QVERIFY2(
          pdf.pages[p].texts.contains(QStringLiteral("%1 of %2").arg(p + 1).arg(pdf.pages.size())),
          qPrintable(pdf.pages[p].texts.join('|')));
    }
    for (const QString &n : numbers)
      QVERIFY2(printed.contains(n), qPrintable(n));

    // The ODF: the same numbers in the same cells.
    const odfFile odf(files.filePath(QStringLiteral("report.odt")));
    QVERIFY(odf.valid);
    QStringList written;
    for (const QList<QStringList> &rows : odf.tables)
      for (const QStringList &row : rows)
        for (const QString &cell : row)
          if (isNumber(cell.trimmed()))
            written << cell.trimmed();
    QCOMPARE(written, numbers);
  }

  // A frame whose names are 38 characters long, its results in a report
  // arranged by both combinations, exported to PDF through the Report
  // Manager and read back word by word: a table ends at a page's foot and
  // the next one begins the next page; every table's title stands on its
  // pages once, each followed by rows of its table; no row is split across
  // pages; every figure of the tables is printed; no word stands over
  // another or outside the page.
  void reportTablesAtPageFoot() {
    if (!pdfFile::wordsReadable())
      QSKIP("Reads the PDF back with pdftotext (poppler-utils), which cannot run here");
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    const QString model = files.filePath(QStringLiteral("longnames.ormo"));
    {
      document d;
      fillReportFrame(d, 38, reportFootMembers, true);
      QVERIFY(writeWithResults(d, model));
    }
    QVERIFY(shell.open(model));
    auto *manager = shell.openReportManager();
    QVERIFY(manager);
    QVERIFY(journey::chooseInCombo(manager->sourceCombo, QStringLiteral("Group filter")));
    press(manager->groupButton, manager->groupButton->rect().center());
    QVERIFY(journey::chooseInCombo(manager->sourceCombo, QStringLiteral("Combinations")));
    press(manager->combinationButton, manager->combinationButton->rect().center());
    QVERIFY(journey::chooseInCombo(manager->sourceCombo, QStringLiteral("Tables (data)")));
    QListWidget *list = manager->tableList;
    Qt::KeyboardModifiers add = Qt::NoModifier;
    for (const char *name : {"Displacements", "Reactions", "Member end forces"}) {
      const QList<QListWidgetItem *> item = list->findItems(QLatin1String(name), Qt::MatchExactly);
      QCOMPARE(item.size(), 1);
      list->scrollToItem(item.first());
      press(list->viewport(), list->visualItemRect(item.first()).center(), add);
      add = Qt::ControlModifier;
    }
    press(manager->tableButton, manager->tableButton->rect().center());
    QCOMPARE(manager->contentsList->count(), 5);
    press(manager->previewButton, manager->previewButton->rect().center());
    QVERIFY(manager->previewValid);
    const QString pdfPath = files.filePath(QStringLiteral("longnames.pdf"));
    viewReport::setExportFileChooser([&pdfPath](QWidget *, const QString &) { return pdfPath; });
    press(manager->exportButton, manager->exportButton->rect().center());
    viewReport::setExportFileChooser(nullptr);
    QCOMPARE(presenter.texts(), QStringList());

    const QList<pdfFile::wordPage_t> pages = pdfFile::wordBoxes(pdfPath);
    QVERIFY(pages.size() >= 2);
    static const QRegularExpression title(QStringLiteral(
        "^(Displacements|Nodal reactions|Member End Forces) - Combination 'C[12]'$"));
    QSet<QString> titles;
    QStringList printed;
    bool endsAtFoot = false;
    QString lastTitle; // of the page before
    for (int p = 0; p < pages.size(); ++p) {
      const QList<pdfFile::word_t> &words = pages[p].words;
      const QRectF page(QPointF(0, 0), pages[p].size);
      for (int i = 0; i < words.size(); ++i) {
        printed << words[i].text;
        QVERIFY2(page.contains(words[i].box), qPrintable(words[i].text));
        for (int j = i + 1; j < words.size(); ++j) {
          const QRectF both = words[i].box.intersected(words[j].box);
          QVERIFY2(both.width() < 0.1 || both.height() < 0.1,
                   qPrintable(QStringLiteral("page %1: \"%2\" over \"%3\"")
                                  .arg(p + 1)
                                  .arg(words[i].text, words[j].text)));
        }
      }
      // The page's lines, top to bottom: a title, a row's first line (a
      // name's first piece, or figures), or the further pieces of names
      // (all "x"), which belong under their row's first line on the page.
      static const QRegularExpression rowStart(QStringLiteral("^[MN][0-9]+x*$"));
      static const QRegularExpression namePiece(QStringLiteral("^x+$"));
      QMap<int, QStringList> lines;
      for (const pdfFile::word_t &w : words)
        lines[int(std::lround(w.box.bottom()))] << w.text;
      QStringList onPage;
      bool rowSince = true, rowBeforeTitle = false, rowStarted = false;
      for (const QStringList &line : std::as_const(lines)) {
        const QString text = line.join(' ');
        if (title.match(text).hasMatch()) {
          QVERIFY2(rowSince,
                   qPrintable(QStringLiteral("page %1: a title without rows before \"%2\"")
                                  .arg(p + 1)
                                  .arg(text)));
          QVERIFY2(!onPage.contains(text), qPrintable(text));
          if (onPage.isEmpty() && !rowBeforeTitle && p > 0 && text != lastTitle)
            endsAtFoot = true;
          onPage << text;
          titles << text;
          rowSince = rowStarted = false;
        } else if (rowStart.match(line.first()).hasMatch() ||
                   std::count_if(line.begin(), line.end(), isNumber) >= 3) {
          rowSince = rowStarted = true;
          rowBeforeTitle = rowBeforeTitle || onPage.isEmpty();
        } else if (std::all_of(line.begin(), line.end(), [](const QString &word) {
                     return namePiece.match(word).hasMatch();
                   })) {
          QVERIFY2(rowStarted,
                   qPrintable(QStringLiteral("page %1: a row split across pages: \"%2\" after "
                                             "\"%3\"")
                                  .arg(p + 1)
                                  .arg(text, onPage.isEmpty() ? QString() : onPage.last())));
        }
      }
      QVERIFY2(rowSince, qPrintable(QStringLiteral("page %1 ends with a title").arg(p + 1)));
      if (!onPage.isEmpty())
        lastTitle = onPage.last();
    }
    QCOMPARE(titles.size(), 6);
    QVERIFY2(endsAtFoot, "no table ends at a page's foot: the model needs another size");
    // Every figure of the tables, whole.
    QStringList figures;
    for (const QStringList &cells : htmlCells(manager->reportHtml))
      for (const QString &cell : cells)
        if (isNumber(cell))
          figures << cell;
    QVERIFY(figures.size() > 200);
    for (const QString &figure : std::as_const(figures)) {
      const qsizetype at = printed.indexOf(figure);
      QVERIFY2(at >= 0, qPrintable(figure));
      printed.removeAt(at);
    }
  }

  // The result tables placed after the choice of one loadcase: each shows
  // that loadcase's stored results, in the preview and the exported HTML,
  // as the Results Viewer shows them.
  void reportArrangedByLoadcase() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(openEveryKind(shell, "byloadcase.ormo"));
    const QList<QStringList> tables =
        loadcaseReport(shell, QStringLiteral("dead"),
                       {"Displacements", "Reactions", "Member end forces"}, "byloadcase.html");
    QCOMPARE(presenter.texts(), QStringList());
    QCOMPARE(tables.size(), 3);
    QCOMPARE(tables[0].value(0), QStringLiteral("Displacements - Loadcase 'dead'"));
    QCOMPARE(tables[1].value(0), QStringLiteral("Nodal reactions - Loadcase 'dead'"));
    QCOMPARE(tables[2].value(0), QStringLiteral("Member End Forces - Loadcase 'dead'"));
    // n1 sinks a third of a metre; its reaction pushes 3 kN down.
    const qsizetype n1 = tables[0].indexOf(QStringLiteral("n1"));
    QVERIFY(n1 > 0);
    QCOMPARE(tables[0].value(n1 + 4), QStringLiteral("333.333"));
    QVERIFY(tables[1].contains(QStringLiteral("-3.000")));
    QVERIFY(tables[2].contains(QStringLiteral("m1")));
    for (const QStringList &cells : tables)
      QVERIFY(!cells.join(' ').contains(QLatin1String("ULS")));
  }

  // The every-kind model saved as a transfer file and opened again: what
  // the format holds comes back, and from the second round on nothing
  // changes. A legacy file opened and saved reads back as imported.
  void transferAndLegacyRoundTrips() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(openEveryKind(shell, "every.ormo"));
    const QString first = files.filePath(QStringLiteral("first.ormox"));
    QVERIFY(shell.saveAs(first));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.texts().constFirst().contains(QLatin1String("Complex member pins")));
    presenter.shown.clear();

    QVERIFY(shell.open(first));
    // The format numbers the members: m1 is the first, pinned at end A,
    // as the Member table shows it.
    modelMember *members = shell.doc()->memberModel;
    QCOMPARE(members->count(), 2);
    objMember *m1 = members->container.at(0);
    QVERIFY(!members->index(0, modelMember::columnDofA).data().toString().isEmpty());
    absSecType *type = m1->sectionType;
    // Its section is in no library: it comes back as the model's own.
    QVERIFY(type && type->material && type->section && type->shape);
    QCOMPARE(type->section->name(), QStringLiteral("UB 203x133x25"));
    QCOMPARE(type->material->name(), QStringLiteral("steel"));
    QCOMPARE(type->shape->name(), QStringLiteral("tube"));

    const QString second = files.filePath(QStringLiteral("second.ormox"));
    const QString third = files.filePath(QStringLiteral("third.ormox"));
    QVERIFY(shell.saveAs(second));
    QVERIFY(shell.open(second));
    QVERIFY(shell.saveAs(third));
    QCOMPARE(readAll(third), readAll(second));

    // A legacy file: two nodes, a member, a pin.
    legacyBytes x = legacyBytes::header(331);
    x.record(3, 0).str("PIN").integer(7).end();
    x.record(2, 1).reals({0, 0, 0}).str("PIN").str("").integer(1).str("").str("").str("").end();
    x.record(2, 2).reals({4, 0, 0}).str("").str("").integer(2).str("").str("").str("").end();
    x.record(5, 1).integer(1).integer(2).integer(0x90000).str("").str("").str("").integer(1).end();
    const QString legacy = files.filePath(QStringLiteral("old.b87"));
    {
      QFile f(legacy);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(x.b);
    }
    presenter.shown.clear();
    QVERIFY(shell.open(legacy));
    QCOMPARE(shell.doc()->memberModel->count(), 1);
    const QStringList imported = structureOf(shell.doc());
    const QString saved = files.filePath(QStringLiteral("old.ormo"));
    QVERIFY(shell.saveAs(saved));
    QVERIFY(shell.open(saved));
    QCOMPARE(structureOf(shell.doc()), imported);
  }

  // Results drawn as Display settings asks: with every result drawing on
  // and the loadcase "dead" ticked, the view stays as it was, since stored
  // loadcase results are listed, never drawn (no results list offers a
  // loadcase); the combination "ULS" is offered, ticks, and draws its
  // displacement.
  void resultsDrawnByDisplaySettings() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QVERIFY(openEveryKind(shell, "drawn.ormo"));
    worldWidget *view = shell.window->currentWorldWidget();
    QVERIFY(view && journey::waitForRest(view));
    const QImage plain = journey::grabView(view);

    auto *settings = journey::openByMenu<viewDisplaySettings>(
        shell.window.get(), QStringLiteral("View"), QStringLiteral("Display settings..."));
    QVERIFY(settings);
    press(settings->pageButton(2), settings->pageButton(2)->rect().center());
    for (const char *drawing : {"Nodal displacements", "Member deflections", "Bending moments"}) {
      QCheckBox *box = nullptr;
      for (int row = 0; row < displaySettings::flagCount && !box; ++row)
        if (displaySettings::flagLabel(row) == QLatin1String(drawing))
          box = settings->checkBox(row);
      QVERIFY(box);
      if (!box->isChecked())
        press(box, QPoint(box->height() / 2, box->height() / 2));
      QVERIFY2(box->isChecked(), drawing);
    }
    QVERIFY(journey::listTicked(settings->listView(displaySettings::listLoadcases),
                                QStringLiteral("dead")));
    QListView *combinations = settings->listView(displaySettings::listCombinations);
    QCOMPARE(
        combinations->model()->match(combinations->model()->index(0, combinations->modelColumn()),
                                     Qt::DisplayRole, QStringLiteral("dead"), 1, Qt::MatchExactly),
        QModelIndexList());
    QVERIFY(journey::waitForRest(view));
    QCOMPARE(journey::differingPixels(plain, journey::grabView(view)), 0);

    press(settings->pageButton(3), settings->pageButton(3)->rect().center());
    QVERIFY(journey::clickListTick(combinations, QStringLiteral("ULS")));
    journey::settle();
    QVERIFY(journey::listTicked(combinations, QStringLiteral("ULS")));
    // ULS holds one stored displacement of n2 (2 mm, beside a 1.2 km
    // frame): its point, five pixels across in ULS's translucent chocolate,
    // stands on n2.
    QVERIFY(journey::waitForRest(view));
    const QImage uls = journey::grabView(view);
    QRect changed;
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < uls.height(); ++y)
      for (int x = 0; x < uls.width(); ++x)
        if (uls.pixel(x, y) != plain.pixel(x, y)) {
          changed |= QRect(x, y, 1, 1);
          red += qRed(uls.pixel(x, y));
          green += qGreen(uls.pixel(x, y));
          blue += qBlue(uls.pixel(x, y));
        }
    QVERIFY(!changed.isEmpty());
    QVERIFY(changed.width() <= 5 && changed.height() <= 5);
    QVERIFY(red > green && green > blue);

    // dead's displacements are still there to read.
    auto *viewer = journey::openByMenu<viewResult>(shell.window.get(), QStringLiteral("Results"),
                                                   QStringLiteral("Statics..."));
    QVERIFY(viewer);
    QVERIFY(journey::chooseInCombo(viewer->sourceCombo, QStringLiteral("Loadcases:")));
    QVERIFY(journey::chooseInCombo(viewer->caseCombo, QStringLiteral("dead")));
    QCOMPARE(viewer->tables[2]->model()->rowCount(), 2);
  }

  // Help > About names the program; Help > Manual... opens the manual
  // beside the program, or says that it is missing.
  void helpMenu() {
    scriptedPresenter presenter;
    shellUnderTest shell(presenter, QString());
    QList<QUrl> asked;
    shell.window->openUrl = [&asked](const QUrl &url) {
      asked << url;
      return true;
    };
    QVERIFY(
        journey::chooseMenu(shell.window.get(), QStringLiteral("Help"), QStringLiteral("About")));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].title, QStringLiteral("About ORMO"));

    const QString path = mainWindow::manualPath();
    const bool present = QFile::exists(path);
    QVERIFY(journey::chooseMenu(shell.window.get(), QStringLiteral("Help"),
                                QStringLiteral("Manual...")));
    if (present) {
      QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(path)});
      QCOMPARE(presenter.shown.size(), 1);
    } else {
      QCOMPARE(asked, QList<QUrl>());
      QCOMPARE(presenter.texts().value(1),
               QStringLiteral("The manual cannot be found: %1 is missing.")
                   .arg(QDir::toNativeSeparators(path)));
    }
  }
};

ORMO_TEST(tst_journeyOutputs)
#include "tst_journeyoutputs.moc"
