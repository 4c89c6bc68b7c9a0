// The windows over cases made of other cases and over natural modes: the
// factor table follows the current case in the table's own child order and
// gains and loses rows with the loadcases; a typed factor ticks a case or
// not by window; fields and their new-item defaults; the mode number and
// the colour stored at once; "<none>" clearing a mass-case; refused numbers
// showing the stored value again; response groups filled from a node.
#include "ormotest.h"
#include "views_fixture.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelmasscase.h"
#include "models/modelmember.h"
#include "models/modelnaturalmode.h"
#include "models/modelnode.h"
#include "models/modelswaycase.h"
#include "models/sortfilterproxy.h"
#include "views/colourchooser.h"
#include "views/inputwidgets.h"
#include "views/viewcasewindows.h"
#include "scriptedpresenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <memory>

namespace {
enum kind_t { combination, masscase, swaycase, forcing, footfall };

// Loadcases B then A (row order is not name order), the gravity cases, a
// swaycase S1, and two cases C1 (A ticked) and C2 of every composite kind
// (so swaycases S1, C1 and C2).
struct caseModel_t {
  document doc;
  groupLoadcase *a = nullptr, *b = nullptr;
  caseModel_t() {
    b = doc.loadcaseModel->createEntity(QStringLiteral("B"));
    a = doc.loadcaseModel->createEntity(QStringLiteral("A"));
    doc.swaycaseModel->createEntity(QStringLiteral("S1"));
    for (const char *name : {"C1", "C2"}) {
      const QString n = QString::fromLatin1(name);
      doc.combinationModel->createEntity(n);
      doc.masscaseModel->createEntity(n);
      doc.swaycaseModel->createEntity(n);
      doc.forcingModel->createEntity(n);
      doc.footfallModel->createEntity(n);
    }
    for (int k = combination; k <= footfall; ++k)
      tick(kind_t(k), QStringLiteral("C1"), QStringLiteral("A"));
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  modelBaseclass_statics *table(kind_t k) const {
    switch (k) {
    case combination:
      return doc.combinationModel;
    case masscase:
      return doc.masscaseModel;
    case swaycase:
      return doc.swaycaseModel;
    case forcing:
      return doc.forcingModel;
    default:
      return doc.footfallModel;
    }
  }
  // The child cell of an offered case under a case.
  QModelIndex cell(kind_t k, const QString &item, const QString &offered, int column) const {
    modelBaseclass_statics *t = table(k);
    const QModelIndex parent = t->index(t->rowOf(t->findByName(item)), 0);
    for (int r = 0; r < t->rowCount(parent); ++r)
      if (t->index(r, 0, parent).data().toString() == offered)
        return t->index(r, column, parent);
    return QModelIndex();
  }
  void tick(kind_t k, const QString &item, const QString &offered) {
    table(k)->setData(cell(k, item, offered, 0), int(Qt::Checked), Qt::CheckStateRole);
  }
};

std::unique_ptr<viewCaseWindow> openCaseWindow(document &doc, kind_t k) {
  std::unique_ptr<viewCaseWindow> w;
  switch (k) {
  case combination:
    w.reset(new viewCombination(&doc, nullptr));
    break;
  case masscase:
    w.reset(new viewMasscase(&doc, nullptr));
    break;
  case swaycase:
    w.reset(new viewSwaycase(&doc, nullptr));
    break;
  case forcing:
    w.reset(new viewForcing(&doc, nullptr));
    break;
  case footfall:
    w.reset(new viewFootfall(&doc, nullptr));
    break;
  }
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  return w;
}

template <typename W> std::unique_ptr<W> openWindow(document &doc) {
  std::unique_ptr<W> w(new W(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  return w;
}

// What the factor table shows: each row as its name, its tick ("x", "-", or
// "?" for no check box) and its factor.
QStringList shownTerms(const QTableView *table) {
  QStringList rows;
  const QAbstractItemModel *m = table->model();
  const QModelIndex root = table->rootIndex();
  for (int r = 0; r < m->rowCount(root); ++r) {
    const QModelIndex name = m->index(r, 0, root);
    const QVariant check = name.data(Qt::CheckStateRole);
    rows << QStringLiteral("%1 %2 %3")
                .arg(name.data().toString(),
                     !check.isValid()               ? QStringLiteral("?")
                     : check.toInt() == Qt::Checked ? QStringLiteral("x")
                                                    : QStringLiteral("-"),
                     m->index(r, 1, root).data().toString());
  }
  return rows;
}

QStringList comboItems(const QComboBox *combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i)
    out << combo->itemText(i);
  return out;
}

// Types a value into a field as the user does and leaves it for the name
// field (Tab past the last field would show the next item).
void typeInto(viewBaseclass *window, QLineEdit *edit, const QString &text) {
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  window->nameField()->setFocus(Qt::OtherFocusReason);
}
} // namespace

class tst_caseTermWindows : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void titlesAndShell();
  void factorTables_data();
  void factorTables();
  void typedFactor_data();
  void typedFactor();
  void factorOpenedByDoubleClick_data();
  void factorOpenedByDoubleClick();
  void refusedFactorKeepsTheCaret_data();
  void refusedFactorKeepsTheCaret();
  void libraryCaseLocksTable();
  void extraHeightGoesToTheTable_data();
  void extraHeightGoesToTheTable();
  void newItemDefaults();
  void refusedNumbersShowStoredValue_data();
  void refusedNumbersShowStoredValue();
  void naturalModeNumberColourAndMasscase();
  void naturalModePageKeysChangeItem_data();
  void naturalModePageKeysChangeItem();
  void combinationSecondOrderAndModes();
  void responseGroupClicks_data();
  void responseGroupClicks();
  void tabReachesEveryField_data();
  void tabReachesEveryField();
  void namedCaseTakesTheTick();
  void undoneItemLeavesTheCaretInTheName_data();
  void undoneItemLeavesTheCaretInTheName();
  void factorTableHeaders_data();
  void factorTableHeaders();
};

void tst_caseTermWindows::titlesAndShell() {
  document doc;
  doc.fileTitle = QStringLiteral("f.ormo");
  const struct {
    kind_t kind;
    const char *title;
    const char *group;
  } windows[5] = {{combination, "Combination (f.ormo) - ORMO", "combination"},
                  {masscase, "Mass-case (f.ormo) - ORMO", "mass-case"},
                  {swaycase, "Swaycase (f.ormo) - ORMO", "swaycase"},
                  {forcing, "Forcing (f.ormo) - ORMO", "forcing"},
                  {footfall, "Footfall (f.ormo) - ORMO", "footfall"}};
  for (const auto &k : windows) {
    auto w = openCaseWindow(doc, k.kind);
    QCOMPARE(w->windowTitle(), QString::fromLatin1(k.title));
    QCOMPARE(w->settingsGroup(), QString::fromLatin1(k.group));
    QVERIFY(w->factors()->verticalHeader()->isHidden());
    QCOMPARE(w->factors()->selectionMode(), QAbstractItemView::NoSelection);
  }
  auto mode = openWindow<viewNaturalMode>(doc);
  QCOMPARE(mode->windowTitle(), QStringLiteral("Natural mode (f.ormo) - ORMO"));
  QCOMPARE(mode->settingsGroup(), QStringLiteral("naturalmode"));
  // Opened at their own sizes when no geometry is stored.
  // (The forcing's fields may need more width in a wide font.)
  QCOMPARE(openCaseWindow(doc, forcing)->sizeHint(), QSize(640, 256));
  QCOMPARE(openCaseWindow(doc, footfall)->sizeHint(), QSize(600, 256));
  // The forcing table: "Begin" keeps a width of its own, the other pattern
  // columns follow their contents.
  auto f = openCaseWindow(doc, forcing);
  QHeaderView *header = f->factors()->horizontalHeader();
  QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
  QCOMPARE(header->sectionResizeMode(2), QHeaderView::Interactive);
  QCOMPARE(header->sectionResizeMode(5), QHeaderView::ResizeToContents);

  mainWindow shell;
  shell.slot_fileNew();
  for (windowKind k : {windowKind::combination, windowKind::masscase, windowKind::swaycase,
                       windowKind::naturalMode, windowKind::forcing, windowKind::footfall})
    shell.openerAction(k)->trigger();
  QCOMPARE(shell.findChildren<viewCaseWindow *>().size(), 6);
  shell.close();
}

// Each table in the model's child order (B before A), following the
// current case, on "<new>" and as loadcases come and go.
void tst_caseTermWindows::factorTables_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QStringList>("offered");
  const QStringList gravity = {"Gravity in X", "Gravity in Y", "Gravity in Z"};
  const QStringList sways = {"S1", "C1", "C2"};
  QTest::newRow("combination") << int(combination) << (QStringList{"B", "A"} + gravity + sways);
  QTest::newRow("mass-case") << int(masscase) << (QStringList{"B", "A"} + sways);
  QTest::newRow("swaycase") << int(swaycase) << QStringList{"B", "A"};
  QTest::newRow("forcing") << int(forcing) << (QStringList{"B", "A"} + sways);
  QTest::newRow("footfall") << int(footfall) << (QStringList{"B", "A"} + sways);
}

void tst_caseTermWindows::factorTables() {
  QFETCH(int, kind);
  QFETCH(QStringList, offered);
  caseModel_t m;
  auto w = openCaseWindow(m.doc, kind_t(kind));
  auto expected = [&offered](const QString &ticked) {
    QStringList rows;
    for (const QString &name : offered)
      rows << QStringLiteral("%1 %2 1.000").arg(name, name == ticked ? "x" : "-");
    return rows;
  };
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  QCOMPARE(shownTerms(w->factors()), expected(QStringLiteral("A")));
  w->slot_setCurrentIndex(QStringLiteral("C2"));
  QCOMPARE(shownTerms(w->factors()), expected(QString()));
  // Previous and Next re-root the table too.
  QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("previousButton")), Qt::LeftButton);
  QCOMPARE(w->nameField()->currentText(), QStringLiteral("C1"));
  QCOMPARE(shownTerms(w->factors()), expected(QStringLiteral("A")));

  // "<new>": a row per offered case, each with a clear check box.
  w->slot_setCurrentIndex(m.table(kind_t(kind))->count());
  QCOMPARE(shownName(w.get()), QStringLiteral("<new>"));
  QCOMPARE(shownTerms(w->factors()), expected(QString()));

  // A loadcase added and deleted while the window is open.
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  groupLoadcase *added = m.doc.loadcaseModel->createEntity(QStringLiteral("E"));
  QCOMPARE(w->factors()->model()->rowCount(w->factors()->rootIndex()), offered.size() + 1);
  QCOMPARE(w->factors()->model()->index(2, 0, w->factors()->rootIndex()).data().toString(),
           QStringLiteral("E"));
  m.doc.loadcaseModel->removeRows(m.doc.loadcaseModel->rowOf(added), 1);
  QCOMPARE(shownTerms(w->factors()), expected(QStringLiteral("A")));
}

// A factor typed into the row of an unticked loadcase: ticks it in the
// combination, mass-case and swaycase tables; the forcing and footfall
// tables want the tick first.
void tst_caseTermWindows::typedFactor_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("ticks");
  QTest::newRow("combination") << int(combination) << true;
  QTest::newRow("mass-case") << int(masscase) << true;
  QTest::newRow("swaycase") << int(swaycase) << true;
  QTest::newRow("forcing") << int(forcing) << false;
  QTest::newRow("footfall") << int(footfall) << false;
}

void tst_caseTermWindows::typedFactor() {
  QFETCH(int, kind);
  QFETCH(bool, ticks);
  caseModel_t m;
  auto w = openCaseWindow(m.doc, kind_t(kind));
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("C2"));
  QTableView *table = w->factors();
  const QModelIndex factorOfA = table->model()->index(1, 1, table->rootIndex());
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(factorOfA).center());
  // Through the window, as the keyboard sends them.
  for (char c : {'2', '.', '5'})
    QTest::keyClick(w->windowHandle(), c);
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  const QModelIndex tickOfA = m.cell(kind_t(kind), QStringLiteral("C2"), QStringLiteral("A"), 0);
  const QModelIndex stored = m.cell(kind_t(kind), QStringLiteral("C2"), QStringLiteral("A"), 1);
  QCOMPARE(tickOfA.data(Qt::CheckStateRole).toInt() == Qt::Checked, ticks);
  QCOMPARE(stored.data().toString(), ticks ? QStringLiteral("2.500") : QStringLiteral("1.000"));
  QCOMPARE(factorOfA.data().toString(), stored.data().toString());
  // Only that row changed.
  QCOMPARE(m.cell(kind_t(kind), QStringLiteral("C2"), QStringLiteral("B"), 0)
               .data(Qt::CheckStateRole)
               .toInt(),
           int(Qt::Unchecked));

  // Ticking with the mouse, then Tab moves on to the next cell (Tab past
  // the last cell of a table that ends the window went on to the next
  // case: back to C2).
  w->slot_setCurrentIndex(QStringLiteral("C2"));
  const QModelIndex tickOfB = table->model()->index(0, 0, table->rootIndex());
  QRect box = table->visualRect(tickOfB);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    QPoint(box.left() + 10, box.center().y()));
  QCOMPARE(m.cell(kind_t(kind), QStringLiteral("C2"), QStringLiteral("B"), 0)
               .data(Qt::CheckStateRole)
               .toInt(),
           int(Qt::Checked));
  table->setCurrentIndex(tickOfB);
  table->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w.get(), Qt::Key_Tab);
  QCOMPARE(table->currentIndex(), table->model()->index(0, 1, table->rootIndex()));
  QVERIFY(table->hasFocus() || table->isAncestorOf(QApplication::focusWidget()));
}

// A double click on the factor of a row not yet current opens its editor
// with the whole value selected, as F2 does: the typed number replaces it.
// Text that is no number is refused with the window's message, the factor
// kept.
void tst_caseTermWindows::factorOpenedByDoubleClick_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("factor");
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("combination") << int(combination) << "1.5"
                               << "1.500" << QStringList();
  QTest::newRow("mass-case") << int(masscase) << "1.5"
                             << "1.500" << QStringList();
  QTest::newRow("swaycase") << int(swaycase) << "1.5"
                            << "1.500" << QStringList();
  QTest::newRow("forcing") << int(forcing) << "1.5"
                           << "1.500" << QStringList();
  QTest::newRow("footfall") << int(footfall) << "1.5"
                            << "1.500" << QStringList();
  QTest::newRow("combination, a formula")
      << int(combination) << "1.5*0.6"
      << "1.000" << QStringList{QStringLiteral("\"1.5*0.6\" is not a number.")};
  QTest::newRow("footfall, a word")
      << int(footfall) << "x"
      << "1.000" << QStringList{QStringLiteral("\"x\" is not a number.")};
}

void tst_caseTermWindows::factorOpenedByDoubleClick() {
  QFETCH(int, kind);
  QFETCH(QString, typed);
  QFETCH(QString, factor);
  QFETCH(QStringList, messages);
  scriptedPresenter presenter;
  caseModel_t m;
  auto w = openCaseWindow(m.doc, kind_t(kind));
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  QTableView *table = w->factors();
  const QModelIndex factorOfA = table->model()->index(1, 1, table->rootIndex());
  QVERIFY(table->currentIndex() != factorOfA);
  // On the digits after the point, through the window as the mouse gives it.
  const QRect cell = table->visualRect(factorOfA);
  const QPoint at = table->viewport()->mapTo(w.get(), QPoint(cell.right() - 8, cell.center().y()));
  QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, at);
  for (const QChar c : typed)
    QTest::keyClick(w->windowHandle(), c.toLatin1());
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  QCOMPARE(m.cell(kind_t(kind), QStringLiteral("C1"), QStringLiteral("A"), 1).data().toString(),
           factor);
  QCOMPARE(factorOfA.data().toString(), factor);
  QCOMPARE(presenter.texts(), messages);
}

// A refused factor is told, and the caret goes back into its cell with the
// text selected, whichever key left it.
void tst_caseTermWindows::refusedFactorKeepsTheCaret_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("key");
  QTest::newRow("combination, Return") << int(combination) << int(Qt::Key_Return);
  QTest::newRow("combination, Tab") << int(combination) << int(Qt::Key_Tab);
  QTest::newRow("mass-case, Return") << int(masscase) << int(Qt::Key_Return);
}

void tst_caseTermWindows::refusedFactorKeepsTheCaret() {
  QFETCH(int, kind);
  QFETCH(int, key);
  scriptedPresenter presenter;
  caseModel_t m;
  auto w = openCaseWindow(m.doc, kind_t(kind));
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  QTableView *table = w->factors();
  const QModelIndex factorOfA = table->model()->index(1, 1, table->rootIndex());
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(factorOfA).center());
  QTest::keyClick(w->windowHandle(), Qt::Key_A, Qt::ControlModifier);
  for (char c : {'x', '2'})
    QTest::keyClick(w->windowHandle(), c);
  QTest::keyClick(w->windowHandle(), Qt::Key(key));
  QTRY_COMPARE(presenter.texts(), QStringList{QStringLiteral("\"x2\" is not a number.")});
  QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
  auto *editor = static_cast<QLineEdit *>(QApplication::focusWidget());
  QVERIFY(table->viewport()->isAncestorOf(editor));
  QCOMPARE(table->indexAt(editor->geometry().center()), factorOfA);
  QCOMPARE(editor->selectedText(), QStringLiteral("1.000"));
  QCOMPARE(table->currentIndex(), factorOfA);
  QCOMPARE(factorOfA.data().toString(), QStringLiteral("1.000"));
}

void tst_caseTermWindows::libraryCaseLocksTable() {
  caseModel_t m;
  m.doc.combinationModel->findByName(QStringLiteral("C2"))->link->flags = QStringLiteral("L");
  auto w = openCaseWindow(m.doc, combination);
  w->slot_setCurrentIndex(QStringLiteral("C2"));
  QVERIFY(!w->factors()->isEnabled());
  QVERIFY(!static_cast<viewCombination *>(w.get())->secondOrderCheck->isEnabled());
  QVERIFY(!static_cast<viewCombination *>(w.get())->dampingEdit->isEnabled());
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  QVERIFY(w->factors()->isEnabled());
}

void tst_caseTermWindows::extraHeightGoesToTheTable_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("combination") << int(combination);
  QTest::newRow("mass-case") << int(masscase);
  QTest::newRow("forcing") << int(forcing);
  QTest::newRow("footfall") << int(footfall);
}

void tst_caseTermWindows::extraHeightGoesToTheTable() {
  QFETCH(int, kind);
  caseModel_t m;
  auto w = openCaseWindow(m.doc, kind_t(kind));
  QTRY_VERIFY(w->isVisible());
  const QSize start = w->size();
  const int table = w->factors()->height();
  w->resize(start.width(), start.height() + 200);
  QTRY_COMPARE(w->factors()->height(), table + 200);
}

void tst_caseTermWindows::newItemDefaults() {
  document doc;
  {
    auto w = openWindow<viewCombination>(doc);
    QVERIFY(!w->secondOrderCheck->isChecked());
    QCOMPARE(w->modeCombo->currentText(), QString());
    QCOMPARE(comboItems(w->modeCombo), QStringList{"<none>"});
    QCOMPARE(w->forcingEdit->text(), QString());
    QCOMPARE(w->dampingEdit->text(), QString());
  }
  {
    auto w = openWindow<viewSwaycase>(doc);
    QStringList shown;
    for (QComboBox *c : w->combos)
      shown << c->currentText();
    QCOMPARE(shown, (QStringList{"All forces (signed)", "Ignore", "In X", "Ignore"}));
    QCOMPARE(comboItems(w->combos[2]), (QStringList{"Ignore", "In X", "In Y", "In Z"}));
    QVERIFY(w->combos[3]->whatsThis().contains(QStringLiteral("global Z axis")));
  }
  {
    auto w = openWindow<viewNaturalMode>(doc);
    QCOMPARE(w->modeSpin->value(), 1);
    QCOMPARE(w->modeSpin->maximum(), 999);
    QCOMPARE(w->selfWeightEdit->text(), QStringLiteral("1.000"));
    QCOMPARE(w->masscaseCombo->currentText(), QString());
    QVERIFY(!w->colourButton->isEnabled());
  }
  {
    auto w = openWindow<viewForcing>(doc);
    const QStringList shown = {w->unitsPerSecondEdit->text(),   w->rmsWindowEdit->text(),
                               w->recordFromEdit->text(),       w->recordUntilEdit->text(),
                               w->dampingEdit->text(),          w->selfWeightEdit->text(),
                               w->masscaseCombo->currentText(), w->responseField()->currentText()};
    QCOMPARE(shown, (QStringList{"1.00", "1.00", "0.00", "0.00", "0.000", "1.000", "", ""}));
  }
  {
    auto w = openWindow<viewFootfall>(doc);
    const QStringList shown = {w->typeCombo->currentText(),      w->slowestRateEdit->text(),
                               w->fastestRateEdit->text(),       w->cutOffEdit->text(),
                               w->paceCountEdit->text(),         w->dampingEdit->text(),
                               w->selfWeightEdit->text(),        w->masscaseCombo->currentText(),
                               w->responseField()->currentText()};
    QCOMPARE(shown, (QStringList{"Floor (SCI)", "1.00", "4.50", "24.00", "100", "0.000", "1.000",
                                 "", ""}));
  }
}

// Text that is not a number leaves the stored value, shows it again and is
// told.
void tst_caseTermWindows::refusedNumbersShowStoredValue_data() {
  QTest::addColumn<int>("window"); // 0 combination, 1 natural mode, 2 forcing, 3 footfall
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::newRow("combination damping") << 0 << "abc"
                                       << "0.050";
  QTest::newRow("natural mode self-weight") << 1 << "x1"
                                            << "2.000";
  QTest::newRow("forcing units per second") << 2 << "fast"
                                            << "1.00";
  QTest::newRow("footfall pace count") << 3 << "many"
                                       << "100";
  QTest::newRow("footfall pace count, accepted") << 3 << "120"
                                                 << "120";
}

void tst_caseTermWindows::refusedNumbersShowStoredValue() {
  QFETCH(int, window);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  scriptedPresenter presenter;
  caseModel_t m;
  groupNaturalMode *mode = m.doc.naturalModeModel->createEntity(QStringLiteral("M1"));
  mode->selfWeightFactor = 2;
  std::unique_ptr<viewBaseclass> w;
  QLineEdit *edit = nullptr;
  QString item = QStringLiteral("C1");
  switch (window) {
  case 0:
    w.reset(new viewCombination(&m.doc, nullptr));
    edit = static_cast<viewCombination *>(w.get())->dampingEdit;
    break;
  case 1:
    w.reset(new viewNaturalMode(&m.doc, nullptr));
    edit = static_cast<viewNaturalMode *>(w.get())->selfWeightEdit;
    item = QStringLiteral("M1");
    break;
  case 2:
    w.reset(new viewForcing(&m.doc, nullptr));
    edit = static_cast<viewForcing *>(w.get())->unitsPerSecondEdit;
    break;
  default:
    w.reset(new viewFootfall(&m.doc, nullptr));
    edit = static_cast<viewFootfall *>(w.get())->paceCountEdit;
    break;
  }
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(activate(w.get()));
  w->slot_setCurrentIndex(item);
  QCOMPARE(w->nameField()->currentText(), item);
  if (window == 0)
    typeInto(w.get(), edit, QStringLiteral("0.05"));
  typeInto(w.get(), edit, typed);
  QCOMPARE(edit->text(), shown);
  QCOMPARE(w->nameField()->currentText(), item);
  QCOMPARE(presenter.texts(),
           typed == shown ? QStringList()
                          : QStringList{QStringLiteral("\"%1\" is not a number.").arg(typed)});
}

void tst_caseTermWindows::naturalModeNumberColourAndMasscase() {
  document doc;
  doc.masscaseModel->createEntity(QStringLiteral("heavy"));
  groupMasscase *light = doc.masscaseModel->createEntity(QStringLiteral("Light"));
  doc.masscaseModel->createEntity(QStringLiteral("lib"))->link->flags = QStringLiteral("L");
  groupNaturalMode *mode = doc.naturalModeModel->createEntity(QStringLiteral("M1"));
  mode->modeNumber = 997;
  mode->setMasscase(light);
  doc.clearUndo();
  auto w = openWindow<viewNaturalMode>(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("M1"));
  QCOMPARE(w->modeSpin->value(), 997);
  // Each step is stored at once, and the range ends at 999.
  w->modeSpin->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w->modeSpin, Qt::Key_Up);
  QCOMPARE(mode->modeNumber, 998u);
  QTest::keyClick(w->modeSpin, Qt::Key_Up);
  QTest::keyClick(w->modeSpin, Qt::Key_Up);
  QCOMPARE(mode->modeNumber, 999u);
  QTest::keyClick(w->modeSpin, Qt::Key_Down);
  QCOMPARE(mode->modeNumber, 998u);

  // Library mass-cases and "<none>" are offered, by name, case aside.
  QCOMPARE(comboItems(w->masscaseCombo), (QStringList{"heavy", "lib", "Light", "<none>"}));
  QCOMPARE(w->masscaseCombo->currentText(), QStringLiteral("Light"));
  w->masscaseCombo->setCurrentIndex(3);
  emit w->masscaseCombo->activated(3);
  QCOMPARE(mode->masscase, nullptr);
  QCOMPARE(w->masscaseCombo->currentText(), QString());

  // The colour: the dialog's title, the value written and the swatch.
  colourDialog_t saved = colourDialog();
  QString asked;
  colourDialog() = [&asked](const QColor &, QWidget *, const QString &title) {
    asked = title;
    return QColor(10, 200, 30, 128);
  };
  QVERIFY(w->colourButton->isEnabled());
  QTest::mouseClick(w->colourButton, Qt::LeftButton);
  colourDialog() = saved;
  QCOMPARE(asked, QStringLiteral("Oscillation colour"));
  QCOMPARE(mode->oscillationColour.rgba(), qRgba(10, 200, 30, 128));
  const QImage swatch = w->colourButton->icon().pixmap(32, 32).toImage();
  QCOMPARE(qGreen(swatch.pixel(16, 16)),
           qGreen(colourSwatch(QColor(10, 200, 30, 128)).pixmap(32, 32).toImage().pixel(16, 16)));
  // Everything went through the table: one undo each.
  doc.undo();
  QCOMPARE(mode->oscillationColour.rgba() == qRgba(10, 200, 30, 128), false);
}

// PageUp and PageDown page through the modes from the mode number too;
// they never step the number of the mode on show.
void tst_caseTermWindows::naturalModePageKeysChangeItem_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("to"); // empty: "<new>"
  QTest::newRow("PageDown") << "M1" << int(Qt::Key_PageDown) << int(Qt::NoModifier) << "M2";
  QTest::newRow("PageUp") << "M2" << int(Qt::Key_PageUp) << int(Qt::NoModifier) << "M1";
  QTest::newRow("Shift+PageDown") << "M1" << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << "";
}

void tst_caseTermWindows::naturalModePageKeysChangeItem() {
  QFETCH(QString, from);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, to);
  document doc;
  groupNaturalMode *m1 = doc.naturalModeModel->createEntity(QStringLiteral("M1"));
  groupNaturalMode *m2 = doc.naturalModeModel->createEntity(QStringLiteral("M2"));
  m1->modeNumber = 1;
  m2->modeNumber = 2;
  doc.clearUndo();
  auto w = openWindow<viewNaturalMode>(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(from);
  w->modeSpin->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w->modeSpin, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(w->nameField()->currentText(), to);
  QCOMPARE(m1->modeNumber, 1u);
  QCOMPARE(m2->modeNumber, 2u);
}

void tst_caseTermWindows::combinationSecondOrderAndModes() {
  caseModel_t m;
  m.doc.naturalModeModel->createEntity(QStringLiteral("m10"));
  m.doc.naturalModeModel->createEntity(QStringLiteral("M2"));
  m.doc.naturalModeModel->createEntity(QStringLiteral("lib"))->link->flags = QStringLiteral("L");
  auto w = openWindow<viewCombination>(m.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  // Natural name order, case aside; no library modes.
  QCOMPARE(comboItems(w->modeCombo), (QStringList{"M2", "m10", "<none>"}));
  auto *c1 = static_cast<groupCombination *>(m.doc.combinationModel->findByName("C1"));
  w->dampingEdit->setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(w->secondOrderCheck, Qt::LeftButton, {},
                    QPoint(6, w->secondOrderCheck->height() / 2));
  QVERIFY(c1->secondOrder);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->dampingEdit));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(c1));
  w->modeCombo->setCurrentIndex(1);
  emit w->modeCombo->activated(1);
  QCOMPARE(c1->naturalMode, m.doc.naturalModeModel->findByName("m10"));
  w->modeCombo->setCurrentIndex(2);
  emit w->modeCombo->activated(2);
  QCOMPARE(c1->naturalMode, nullptr);
}

// With the Response group field focused: a node in G2 and G1 gives G1 (the
// first by name), a node in no group clears the field; a member or nothing
// is a bad click that leaves it.
void tst_caseTermWindows::responseGroupClicks_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("column");
  QTest::newRow("forcing") << int(forcing) << 8;
  QTest::newRow("footfall") << int(footfall) << 9;
}

void tst_caseTermWindows::responseGroupClicks() {
  QFETCH(int, kind);
  QFETCH(int, column);
  caseModel_t m;
  groupGroup *g2 = m.doc.groupModel->createEntity(QStringLiteral("G2"));
  groupGroup *g1 = m.doc.groupModel->createEntity(QStringLiteral("G1"));
  objNode *grouped = m.doc.nodeModel->createEntity(QStringLiteral("N1"));
  objNode *loose = m.doc.nodeModel->createEntity(QStringLiteral("N2"));
  objMember *member = m.doc.memberModel->createEntity(QStringLiteral("M1"));
  grouped->joinGroup(g2);
  grouped->joinGroup(g1);
  entityUpdater().flushPendingUpdates();
  auto w = openCaseWindow(m.doc, kind_t(kind));
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  QComboBox *field = kind == forcing ? static_cast<viewForcing *>(w.get())->responseField()
                                     : static_cast<viewFootfall *>(w.get())->responseField();
  modelBaseclass_statics *t = m.table(kind_t(kind));
  const QModelIndex cell = t->index(t->rowOf(t->findByName(QStringLiteral("C1"))), column);
  QSignalSpy bad(w.get(), &viewBaseclass::signal_badClick);
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  nearestObject_t nearest;
  // A taken click moves the focus on, past the last field to the next item.
  auto clickOn = [&](abstractEntity *e) {
    w->slot_setCurrentIndex(QStringLiteral("C1"));
    field->setFocus(Qt::OtherFocusReason);
    nearest.entity = e;
    bool handled = false;
    w->slot_objectClickedReference(&click, &nearest, &handled);
  };
  clickOn(grouped);
  QCOMPARE(cell.data().toString(), QStringLiteral("G1"));
  QCOMPARE(bad.count(), 0);
  clickOn(member);
  clickOn(nullptr);
  QCOMPARE(bad.count(), 2);
  QCOMPARE(field->currentText(), QStringLiteral("G1"));
  clickOn(loose);
  QCOMPARE(cell.data().toInt(), -1); // no group
  QCOMPARE(bad.count(), 2);
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  QCOMPARE(field->currentText(), QString());
  // Another field takes no node.
  QWidget *other = w->factors();
  other->setFocus(Qt::OtherFocusReason);
  nearest.entity = grouped;
  bool handled = false;
  w->slot_objectClickedReference(&click, &nearest, &handled);
  QCOMPARE(bad.count(), 3);
}

// Tab from the name goes through every field of the window in the order it
// lays them out (combos, tick boxes, the factor table from its first row
// cell by cell) and stays on the item all along: a case named on "<new>"
// and an existing one. Only Tab past the last field goes on to the next item.
void tst_caseTermWindows::tabReachesEveryField_data() {
  QTest::addColumn<int>("kind"); // -1: natural modes
  QTest::addColumn<bool>("onNew");
  const struct {
    int kind;
    const char *name;
  } windows[] = {{combination, "combination"}, {masscase, "mass-case"}, {swaycase, "swaycase"},
                 {-1, "natural mode"},         {forcing, "forcing"},    {footfall, "footfall"}};
  for (const auto &k : windows) {
    QTest::addRow("%s, named on <new>", k.name) << k.kind << true;
    QTest::addRow("%s, existing", k.name) << k.kind << false;
  }
}

void tst_caseTermWindows::tabReachesEveryField() {
  QFETCH(int, kind);
  QFETCH(bool, onNew);
  caseModel_t m;
  modelBaseclass_statics *table = kind < 0 ? m.doc.naturalModeModel : m.table(kind_t(kind));
  if (kind < 0) {
    m.doc.naturalModeModel->createEntity(QStringLiteral("C1"));
    m.doc.naturalModeModel->createEntity(QStringLiteral("C2"));
    m.doc.clearUndo();
  }
  std::unique_ptr<viewCaseWindow> w;
  if (kind < 0)
    w = openWindow<viewNaturalMode>(m.doc);
  else
    w = openCaseWindow(m.doc, kind_t(kind));
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  QList<QWidget *> fields;
  if (auto *c = qobject_cast<viewCombination *>(w.get()))
    fields = {c->secondOrderCheck, c->factors(), c->modeCombo, c->forcingEdit, c->dampingEdit};
  else if (auto *s = qobject_cast<viewSwaycase *>(w.get()))
    fields = {s->combos[0], s->combos[1], s->combos[2], s->combos[3], s->factors()};
  else if (auto *n = qobject_cast<viewNaturalMode *>(w.get()))
    fields = {n->modeSpin, n->selfWeightEdit, n->masscaseCombo};
  else if (auto *f = qobject_cast<viewForcing *>(w.get()))
    fields = {f->unitsPerSecondEdit, f->rmsWindowEdit,   f->recordFromEdit,
              f->recordUntilEdit,    f->responseField(), f->factors(),
              f->dampingEdit,        f->selfWeightEdit,  f->masscaseCombo};
  else if (auto *t = qobject_cast<viewFootfall *>(w.get()))
    fields = {t->typeCombo,      t->responseField(), t->slowestRateEdit, t->fastestRateEdit,
              t->cutOffEdit,     t->factors(),       t->paceCountEdit,   t->dampingEdit,
              t->selfWeightEdit, t->masscaseCombo};
  else
    fields = {w->factors()};
  const int count = table->count();
  const QString item = onNew ? QStringLiteral("X1") : QStringLiteral("C1");
  if (!onNew) {
    w->slot_setCurrentIndex(item);
    QTest::mouseClick(w->nameField()->lineEdit(), Qt::LeftButton);
  }
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->nameField()));
  if (onNew)
    for (QChar c : item)
      QTest::keyClick(w->windowHandle(), c.toLatin1());
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  const auto within = [](QWidget *field) {
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == field || field->isAncestorOf(focus));
  };
  for (int k = 0; k < fields.size(); ++k) {
    QWidget *field = fields[k];
    QVERIFY2(within(field),
             qPrintable(
                 QStringLiteral("field %1 of %2 has not the caret").arg(k + 1).arg(fields.size())));
    QCOMPARE(w->current() ? w->current()->name() : QString(), item);
    if (field != w->factors()) {
      QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
      continue;
    }
    // The caret comes into the table on its first row, then goes cell by
    // cell through it.
    QTableView *factors = w->factors();
    QCOMPARE(factors->currentIndex().row(), 0);
    QCOMPARE(factors->currentIndex().parent(), factors->rootIndex());
    const int cells = factors->model()->rowCount(factors->rootIndex()) *
                      factors->model()->columnCount(factors->rootIndex());
    QVERIFY(cells > 1);
    for (int step = 0;
         step < cells && within(factors) && w->current() && w->current()->name() == item; ++step)
      QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    QVERIFY(!within(factors) || !w->current() || w->current()->name() != item);
  }
  // Past the last field: the next item.
  QCOMPARE(shownName(w.get()), onNew ? QStringLiteral("<new>") : QStringLiteral("C2"));
  QCOMPARE(table->count(), count + (onNew ? 1 : 0));
}

// A mass-case named with Return takes the tick that follows: the caret is
// in its table, on the first loadcase, and no other case is made.
void tst_caseTermWindows::namedCaseTakesTheTick() {
  caseModel_t m;
  auto w = openCaseWindow(m.doc, masscase);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  const int count = m.doc.masscaseModel->count();
  for (char c : {'M', 'C', '1'})
    QTest::keyClick(w->windowHandle(), c);
  QTest::keyClick(w->windowHandle(), Qt::Key_Return);
  QTest::keyClick(w->windowHandle(), Qt::Key_Space);
  QCOMPARE(m.doc.masscaseModel->count(), count + 1);
  QCOMPARE(w->current(), m.doc.masscaseModel->findByName(QStringLiteral("MC1")));
  const QModelIndex first = w->factors()->model()->index(0, 0, w->factors()->rootIndex());
  const QModelIndex tick = m.cell(masscase, QStringLiteral("MC1"), first.data().toString(), 0);
  QVERIFY(tick.isValid());
  QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// A case named on "<new>", the caret taken by Tab into its factor table,
// then an Undo that takes the case away: the window is on "<new>" again
// with the caret in the name, as paging there leaves it, so that what is
// typed next names a new case.
void tst_caseTermWindows::undoneItemLeavesTheCaretInTheName_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("tabs"); // from the name into the factor table
  QTest::newRow("forcing") << int(forcing) << 6;
  QTest::newRow("footfall") << int(footfall) << 6;
  QTest::newRow("combination") << int(combination) << 2;
}

void tst_caseTermWindows::undoneItemLeavesTheCaretInTheName() {
  QFETCH(int, kind);
  QFETCH(int, tabs);
  caseModel_t m;
  auto w = openCaseWindow(m.doc, kind_t(kind));
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  const int count = m.table(kind_t(kind))->count();
  for (char c : {'X', '1'})
    QTest::keyClick(w->windowHandle(), c);
  for (int k = 0; k < tabs; ++k)
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  QCOMPARE(shownName(w.get()), QStringLiteral("X1"));
  QWidget *focus = QApplication::focusWidget();
  QVERIFY(focus && (focus == w->factors() || w->factors()->isAncestorOf(focus)));

  m.doc.undo();
  QTRY_COMPARE(shownName(w.get()), QStringLiteral("<new>"));
  QCOMPARE(m.table(kind_t(kind))->count(), count);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->nameField()));
}

// Every factor table heads its first two columns "Loadcase" and "Factor",
// the mass-case's too, whose cases have no column but the name.
void tst_caseTermWindows::factorTableHeaders_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("combination") << int(combination);
  QTest::newRow("mass-case") << int(masscase);
  QTest::newRow("swaycase") << int(swaycase);
  QTest::newRow("forcing") << int(forcing);
  QTest::newRow("footfall") << int(footfall);
}

void tst_caseTermWindows::factorTableHeaders() {
  QFETCH(int, kind);
  caseModel_t m;
  auto w = openCaseWindow(m.doc, kind_t(kind));
  w->slot_setCurrentIndex(QStringLiteral("C1"));
  QHeaderView *header = w->factors()->horizontalHeader();
  QVERIFY(header->isVisible());
  QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Loadcase"));
  QCOMPARE(header->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Factor"));
}

ORMO_TEST(tst_caseTermWindows)
#include "tst_casetermwindows.moc"
