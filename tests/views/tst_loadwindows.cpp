// The five load windows: texts and menus, values in display units, freeze
// defaults carried into a new load, the loadcase list, clicks from the 3D
// view, the member load's shapes, and the shared operations (copy onto the
// selection, "Sort all", "Renumber all", the drag icon and its drop).
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/sortfilterproxy.h"
#include "views/draggablewidget.h"
#include "views/viewloadbase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <memory>

namespace {
// Opens the window for an entity type and hands it to the caller. The window keeps using the
// document, so a test declares its document first and the window is destroyed before it.
std::unique_ptr<viewLoadBase> openLoadWindow(document &doc, int kind) {
  viewLoadBase *w = nullptr;
  switch (kind) {
  case entityType::typeNodeLoad:
    w = new viewNodeLoad(&doc, nullptr);
    break;
  case entityType::typeSettlement:
    w = new viewSettlement(&doc, nullptr);
    break;
  case entityType::typeThermalEffect:
    w = new viewThermal(&doc, nullptr);
    break;
  case entityType::typeLackOfFit:
    w = new viewLOF(&doc, nullptr);
    break;
  // Covers the member load, and also a kind that is not listed above.
  default:
    w = new viewDistLoad(&doc, nullptr);
    break;
  }
  // The unique_ptr owns the window. If closing also deleted it, it would be freed twice.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->activateWindow();
  // Keyboard focus checks need an active window, so the application is told directly as well as
  // through the window system.
  QApplication::setActiveWindow(w);
  return std::unique_ptr<viewLoadBase>(w);
}

objNode *node(document &doc, const QString &name, double x) {
  objNode *n = doc.nodeModel->createEntity(name);
  n->setPosition(vector3(x, 0, 0));
  return n;
}

objMember *member(document &doc, const QString &name, objNode *a, objNode *b) {
  objMember *m = doc.memberModel->createEntity(name);
  m->setNodeA(a);
  m->setNodeB(b);
  return m;
}

// The force is given in stored newtons, not in the kilonewtons the window shows: 1000 here reads
// as 1 kN there.
objNodeLoad *nodeLoad(document &doc, const QString &name, objNode *at, double fy) {
  objNodeLoad *l = doc.nodeLoadModel->createEntity(name);
  l->setNode(at);
  l->setLinear(vector3(0, fy, 0));
  return l;
}

// Turns a menu into a list of texts with "|" for a separator, so one comparison covers the
// wording, the order and the grouping.
QStringList actionTexts(const QMenu *menu) {
  QStringList out;
  for (QAction *a : menu->actions())
    out << (a->isSeparator() ? QStringLiteral("|") : a->text());
  return out;
}

// Returns the ticked names in the order of the list's rows, not in the order in which the load
// joined them.
QStringList checkedLoadcases(QListView *list) {
  QStringList out;
  for (int r = 0; r < list->model()->rowCount(); ++r) {
    // A hidden row still exists in the model and may carry a check state, so it is passed over:
    // the result is what the user can see.
    if (list->isRowHidden(r))
      continue;
    const QModelIndex i = list->model()->index(r, list->modelColumn());
    if (i.data(Qt::CheckStateRole).toInt() == Qt::Checked)
      out << i.data().toString();
  }
  return out;
}

// A choice as the user makes it: the entry becomes current and is activated.
void choose(QComboBox *combo, int index) {
  // The index is set before the signal goes out, so a slot that reads the combo finds the new
  // entry.
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Replaces the text of a field as a user would and commits it with Tab. From the last free field
// Tab goes on to the next load, so a caller that wants to read this load again has to show it
// again first.
void typeInto(QLineEdit *edit, const QString &text) {
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Tab);
}

// A taken click moves the focus on, past the last field to the next load:
// the load to fill is shown first.
bool clickOn(viewLoadBase *w, const QString &shown, QWidget *field, abstractEntity *entity) {
  w->slot_setCurrentIndex(shown);
  // The focused field decides what a click in the 3D view means, so it is set before the click is
  // delivered.
  field->setFocus(Qt::OtherFocusReason);
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  nearestObject_t nearest;
  nearest.entity = entity;
  // Starts as false, so a slot that ignores the click reports it as not taken.
  bool taken = false;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  return taken;
}
} // namespace

// Each test fills a document, flushes the pending updates and then opens a window on it. Values
// are checked on both sides, in stored units on the entity and in display units in the field,
// because the conversion between them is a large part of what these windows do.
class tst_loadWindows : public QObject {
  Q_OBJECT
private slots:
  // Sends the standard writable locations to test directories. Qt Test runs this slot ahead of the
  // others, so it is in force before a window exists.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void textsAndMenus_data();
  void textsAndMenus();
  void shellOpensThem();
  void displayUnitsAndNewLoad();
  void formulaOfNoUseIsMarked();
  void lackOfFitUnits();
  void loadcaseListFollowsLoad();
  void clicks();
  void tabSkipsFrozenAndP();
  void memberLoadShapes();
  void memberLoadShapeAndAxesClicks();
  void copyOntoSelection();
  void sortAndRenumberAll();
  void dragIconCarriesNameAndDropCopies();
};

void tst_loadWindows::textsAndMenus_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("group");
  QTest::addColumn<QString>("apply");
  QTest::addColumn<QString>("sortTip");
  // A sample of the labels, not the full set: the test checks that each of these is found and lets
  // further labels pass.
  QTest::addColumn<QStringList>("labels");
  QTest::addColumn<QString>("icon");
  QTest::newRow("node load") << int(entityType::typeNodeLoad) << "Node Load (f.ormo) - ORMO"
                             << "nodeload"
                             << "Copy onto selected nodes"
                             << "Sorts all the loads in alphanumerical order."
                             << QStringList{"Node", "Fx", "Mz", "kN", "kNm", "P"}
                             << ":/drag-nodeload.png";
  QTest::newRow("member load") << int(entityType::typeDistLoad) << "Member Load (f.ormo) - ORMO"
                               << "distload"
                               << "Copy onto selected members"
                               << "Sorts all the loads in alphanumerical order."
                               << QStringList{"Member",  "Axes",      "Shape",     "Fx",
                                              "Torsion", "Force @ A", "Force @ B", "kNm"}
                               << ":/drag-memberload.png";
  QTest::newRow("settlement") << int(entityType::typeSettlement) << "Settlement (f.ormo) - ORMO"
                              << "settlement"
                              << "Copy onto selected nodes"
                              << "Sorts all the loads in alphanumerical order."
                              << QStringList{"Node", "Dx", "Rz", "mm", "mrad"}
                              << ":/drag-settlement.png";
  // The degree sign is expected as an HTML entity, because a label's text() returns the source
  // string and not the drawn character.
  QTest::newRow("thermal") << int(entityType::typeThermalEffect) << "Thermal effect (f.ormo) - ORMO"
                           << "thermal"
                           << "Copy onto selected members"
                           << "Sorts all the thermal effects in alphanumerical order."
                           << QStringList{"Member", "+T @ A", "dT(min)", "&deg;C"}
                           << ":/drag-thermal.png";
  QTest::newRow("lack of fit") << int(entityType::typeLackOfFit) << "Lack of Fit (f.ormo) - ORMO"
                               << "lof"
                               << "Copy onto selected members"
                               << "Sorts all the lack of fits in alphanumerical order."
                               << QStringList{"Member", "dL", "Error", "mm", "%"}
                               << ":/drag-lof.png";
}

void tst_loadWindows::textsAndMenus() {
  QFETCH(int, kind);
  QFETCH(QString, title);
  QFETCH(QString, group);
  QFETCH(QString, apply);
  QFETCH(QString, sortTip);
  QFETCH(QStringList, labels);
  QFETCH(QString, icon);
  document doc;
  // Set before the window is opened, since the window title contains it in brackets.
  doc.fileTitle = QStringLiteral("f.ormo");
  auto w = openLoadWindow(doc, kind);
  QCOMPARE(w->windowTitle(), title);
  QCOMPARE(w->settingsGroup(), group);
  QStringList shown;
  for (QLabel *l : w->findChildren<QLabel *>())
    shown << l->text();
  for (const QString &l : labels)
    QVERIFY2(shown.contains(l), qPrintable(l));
  // P can be reached by a click and the loadcase list cannot take the focus at all, so Tab passes
  // both.
  QCOMPARE(w->parametricField()->focusPolicy(), Qt::ClickFocus);
  QCOMPARE(w->loadcaseField()->focusPolicy(), Qt::NoFocus);
  // The drag icon shows the program's own picture of the load.
  const QImage picture(icon);
  // Checked first, because a missing resource gives a null picture, and two null pictures would
  // compare as equal.
  QVERIFY2(!picture.isNull(), qPrintable(icon));
  // (A pixmap keeps its colours premultiplied.)
  QCOMPARE(w->dragField()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
           picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));

  const QList<QAction *> entries = w->itemMenu()->actions();
  // The common entries are counted from the end of the menu, so each window may put its own
  // entries in front. The size check keeps the indexes below from going negative.
  QVERIFY(entries.size() >= 3);
  QCOMPARE(entries[entries.size() - 3]->text(), QStringLiteral("Sort all"));
  QCOMPARE(entries[entries.size() - 3]->toolTip(), sortTip);
  QCOMPARE(entries[entries.size() - 2]->text(), QStringLiteral("Renumber all"));
  QCOMPARE(entries.last()->menu(), w->selectionSubmenu());
  QCOMPARE(w->selectionSubmenu()->title(), QStringLiteral("Selection"));
  QCOMPARE(actionTexts(w->selectionSubmenu()),
           QStringList(
               {QStringLiteral("Select"), QStringLiteral("Deselect"), QStringLiteral("|"), apply}));
}

void tst_loadWindows::shellOpensThem() {
  mainWindow shell;
  // The openers need a document to work on; the loop below checks that each is enabled before it
  // is triggered.
  shell.slot_fileNew();
  const struct {
    windowKind kind;
    const char *title;
  } kinds[5] = {{windowKind::nodeLoad, "Node Load"},
                {windowKind::distLoad, "Member Load"},
                {windowKind::settlement, "Settlement"},
                {windowKind::thermal, "Thermal effect"},
                {windowKind::lof, "Lack of Fit"}};
  for (const auto &k : kinds) {
    QVERIFY(shell.openerAction(k.kind)->isEnabled());
    shell.openerAction(k.kind)->trigger();
    bool found = false;
    // Searches the shell's own children, so a window counts only if it belongs to the shell. The
    // start of the title is compared because the file name follows it.
    for (viewLoadBase *w : shell.findChildren<viewLoadBase *>())
      found = found || (w->windowTitle().startsWith(QLatin1String(k.title)) && w->isVisible());
    QVERIFY2(found, k.title);
  }
  shell.close();
}

// Forces typed in kN are stored in N; a load made on "<new>" takes the
// frozen moments and the loadcases of the load shown before, not its forces.
void tst_loadWindows::displayUnitsAndNewLoad() {
  document doc;
  groupLoadcase *dead = doc.loadcaseModel->createEntity(QStringLiteral("dead"));
  // Never joined by a load here. Together with the size check at the end, it shows that the new
  // load takes over the old load's loadcases and not every loadcase there is.
  doc.loadcaseModel->createEntity(QStringLiteral("live"));
  objNode *n1 = node(doc, QStringLiteral("N1"), 0);
  objNodeLoad *l1 = nodeLoad(doc, QStringLiteral("L1"), n1, 0);
  l1->setMoment(vector3(0, 0, 3000));
  l1->joinLoadcase(dead);
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeNodeLoad);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("L1"));
  // Value fields 0 to 2 are the forces and 3 to 5 the moments. Field 1 is the y force, so 2.5 kN
  // must be stored as 2500 N.
  typeInto(w->valueField(1), QStringLiteral("2.5"));
  QCOMPARE(l1->linear().y(), 2500.0);
  QCOMPARE(w->valueField(1)->text(), QStringLiteral("2.500"));
  // The moment about z was stored as 3000 and is shown divided by 1000.
  QCOMPARE(w->valueField(5)->text(), QStringLiteral("3.000"));

  // Forces free and taking Tab, moments frozen.
  QCOMPARE(w->valueField(0)->focusPolicy(), Qt::StrongFocus);
  QCOMPARE(w->valueField(3)->focusPolicy(), Qt::ClickFocus);

  // Rows run from 0 to count - 1, so the row equal to count is the "<new>" entry behind the last
  // load.
  w->slot_setCurrentIndex(doc.nodeLoadModel->count());
  QVERIFY(w->inEntryMode());
  typeInto(w->valueField(0), QStringLiteral("1"));
  QCOMPARE(doc.nodeLoadModel->count(), 2);
  // The new load is appended, so it sits at row 1 behind L1.
  auto *made = static_cast<objNodeLoad *>(doc.nodeLoadModel->entityAt(1));
  entityUpdater().flushPendingUpdates();
  QCOMPARE(made->linear().x(), 1000.0);
  // L1 has 2500 here. The forces are not frozen, so the new load starts from zero and gets just
  // the 1 kN typed in x.
  QCOMPARE(made->linear().y(), 0.0);
  QCOMPARE(made->moment().z(), 3000.0);
  QVERIFY(made->loadcases.contains(dead));
  QCOMPARE(made->loadcases.size(), 1);
}

// A "P" formula of a node's three numbers adds nothing to a node load: the
// field carries the cross of a failing formula and its tip tells the count;
// six numbers are taken (in newtons) and the cross goes.
void tst_loadWindows::formulaOfNoUseIsMarked() {
  document doc;
  groupLoadcase *dead = doc.loadcaseModel->createEntity(QStringLiteral("dead"));
  objNodeLoad *l1 = nodeLoad(doc, QStringLiteral("L1"), node(doc, QStringLiteral("N1"), 0), 0);
  l1->joinLoadcase(dead);
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeNodeLoad);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("L1"));
  // The ordinary tip is kept so that the end of the test can check that it comes back.
  const QString tip = w->parametricField()->toolTip();
  QVERIFY(!w->formulaMarkAction()->isVisible());

  const QString needs = QStringLiteral("Needs 6 numbers (Fx, Fy, Fz, Mx, My, Mz), not 3");
  // The braces hold three numbers, one short group where a node load needs forces and moments.
  typeInto(w->parametricField(), QStringLiteral("{2*2,0,0}"));
  // Tab may have moved on from L1, so it is shown again before its mark is read.
  w->slot_setCurrentIndex(QStringLiteral("L1"));
  entityUpdater().flushPendingUpdates();
  // The mark may appear a little after the flush, so the check waits for it instead of reading it
  // once.
  QTRY_VERIFY(w->formulaMarkAction()->isVisible());
  QCOMPARE(w->formulaMarkAction()->toolTip(), needs);
  QCOMPARE(w->parametricField()->toolTip(), needs);
  // The first number works out to 4, yet nothing is added: a formula with the wrong count is left
  // out as a whole.
  QCOMPARE(l1->computedLinear().x(), 0.0);
  const int row = doc.nodeLoadModel->rowOf(l1);
  // The table reports the same text as the field, so the user sees the reason in either place.
  QCOMPARE(doc.nodeLoadModel->index(row, modelNodeLoad::columnExpression).data().toString(), needs);

  // The group of three followed by three zeros makes the six numbers: 4, 0, 0 for the force and 0,
  // 0, 0 for the moment.
  typeInto(w->parametricField(), QStringLiteral("{2*2,0,0},0,0,0"));
  w->slot_setCurrentIndex(QStringLiteral("L1"));
  entityUpdater().flushPendingUpdates();
  QTRY_VERIFY(!w->formulaMarkAction()->isVisible());
  QCOMPARE(w->parametricField()->toolTip(), tip);
  // Formula results are taken in stored units: 4 means 4 N, where a 4 typed into the Fx field
  // would mean 4000 N.
  QCOMPARE(l1->computedLinear().x(), 4.0);
}

void tst_loadWindows::lackOfFitUnits() {
  document doc;
  objMember *m = member(doc, QStringLiteral("M1"), node(doc, QStringLiteral("A"), 0),
                        node(doc, QStringLiteral("B"), 1));
  objLOF *f = doc.lofModel->createEntity(QStringLiteral("F1"));
  f->setMember(m);
  // A second entry gives Tab a load to move on to and the clicks below a target to copy into.
  objLOF *g = doc.lofModel->createEntity(QStringLiteral("F2"));
  g->setMember(m);
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeLackOfFit);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("F1"));
  typeInto(w->valueField(0), QStringLiteral("5"));
  // Typed in millimetres and stored in metres: 5 / 1000 = 0.005.
  QCOMPARE(f->delta, 0.005);
  QCOMPARE(w->valueField(0)->text(), QStringLiteral("5.0"));
  typeInto(w->valueField(1), QStringLiteral("12.34"));
  // The percentage is rounded to one decimal before it is stored: 12.34 becomes 12.3, which is
  // 0.123 as a fraction.
  QCOMPARE(f->fraction, 0.123);
  w->slot_setCurrentIndex(QStringLiteral("F1")); // Tab went on to F2
  QCOMPARE(w->valueField(1)->text(), QStringLiteral("12.3"));
  // A click copies the stored values: the model takes them in shown units.
  QVERIFY(clickOn(w.get(), "F2", w->valueField(0), f));
  QVERIFY(clickOn(w.get(), "F2", w->valueField(1), f));
  // Had the stored 0.005 been passed on as if it were millimetres, F2 would have ended up with
  // 0.000005.
  QCOMPARE(g->delta, 0.005);
  QCOMPARE(g->fraction, 0.123);
  // A member clicked into the percentage field does nothing.
  QVERIFY(!clickOn(w.get(), "F2", w->valueField(1), m));
}

void tst_loadWindows::loadcaseListFollowsLoad() {
  document doc;
  groupLoadcase *dead = doc.loadcaseModel->createEntity(QStringLiteral("dead"));
  groupLoadcase *wind = doc.loadcaseModel->createEntity(QStringLiteral("wind"));
  objNode *n = node(doc, QStringLiteral("N1"), 0);
  objSettlement *s1 = doc.settlementModel->createEntity(QStringLiteral("S1"));
  s1->setNode(n);
  s1->joinLoadcase(dead);
  objSettlement *s2 = doc.settlementModel->createEntity(QStringLiteral("S2"));
  s2->setNode(n);
  // Joined in the opposite order to the list: the expected result "dead", "wind" shows that the
  // rows follow the loadcases and not the order of joining.
  s2->joinLoadcase(wind);
  s2->joinLoadcase(dead);
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeSettlement);
  QListView *list = w->loadcaseField();
  // The first nine rows stay hidden in this list, so checkedLoadcases never reports them.
  for (int r = 0; r < 9; ++r)
    QVERIFY(list->isRowHidden(r));
  w->slot_setCurrentIndex(QStringLiteral("S1"));
  QCOMPARE(checkedLoadcases(list), QStringList({"dead"}));
  // Moving to another load must renew the ticks; S1 had just one.
  w->slot_setCurrentIndex(QStringLiteral("S2"));
  QCOMPARE(checkedLoadcases(list), QStringList({"dead", "wind"}));
  // Drawing the list once runs its painting code, which the checks on the model's data do not
  // reach.
  QVERIFY(!list->grab().isNull());
}

// Clicks in the 3D view: a load from the name field, a node into the node
// field, a load's component into a value field in stored units, a node's
// reference into P.
void tst_loadWindows::clicks() {
  document doc;
  objNode *n1 = node(doc, QStringLiteral("N1"), 0);
  objNode *n2 = node(doc, QStringLiteral("N2"), 1);
  objSettlement *s1 = doc.settlementModel->createEntity(QStringLiteral("S1"));
  s1->setNode(n1);
  objSettlement *s2 = doc.settlementModel->createEntity(QStringLiteral("S2"));
  s2->setNode(n1);
  // A rotation is stored in radians and shown in milliradians, so 0.0123 must read 12.300 further
  // down.
  s2->setRotation(vector3(0, 0, 0.0123));
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeSettlement);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("S1"));

  QVERIFY(clickOn(w.get(), "S1", w->nameField(), s2));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(s2));
  // The name field takes loads of the window's own kind, so a node is refused there.
  QVERIFY(!clickOn(w.get(), "S1", w->nameField(), n1));
  // Copies one component, the rotation about z, into S1 and leaves the rest of S1 alone.
  QVERIFY(clickOn(w.get(), "S1", w->valueField(5), s2));
  entityUpdater().flushPendingUpdates();
  QCOMPARE(s1->rotation.z(), 0.0123);
  w->slot_setCurrentIndex(QStringLiteral("S1"));
  QCOMPARE(w->valueField(5)->text(), QStringLiteral("12.300"));
  QVERIFY(!clickOn(w.get(), "S1", w->valueField(1), n2)); // a node into a value field
  // The node field assigns the clicked node to the shown load; a settlement clicked there is
  // refused below.
  QVERIFY(clickOn(w.get(), "S1", w->referenceField(), n2));
  QCOMPARE(s1->node, n2);
  QVERIFY(!clickOn(w.get(), "S1", w->referenceField(), s2));

  w->slot_setCurrentIndex(QStringLiteral("S1"));
  QLineEdit *p = w->parametricField();
  // P gets the focus by a real click first, since Tab never leads to it.
  QTest::mouseClick(p, Qt::LeftButton);
  clickOn(w.get(), "S1", p, n1); // kept in P: not reported as moved on
  QCOMPARE(p->text(), entityReferenceText(n1));
  // Elsewhere a taken click moves the focus on. In P it stays, so the user can go on writing the
  // formula after the inserted reference.
  QCOMPARE(w->focusWidget(), static_cast<QWidget *>(p));
}

void tst_loadWindows::tabSkipsFrozenAndP() {
  document doc;
  objNode *n1 = node(doc, QStringLiteral("N1"), 0);
  nodeLoad(doc, QStringLiteral("L1"), n1, 1000);
  // A second load is needed, because the Tab after the last free field of L1 goes on to the next
  // load.
  nodeLoad(doc, QStringLiteral("L2"), n1, 2000);
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeNodeLoad);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("L1"));
  w->referenceField()->setFocus(Qt::OtherFocusReason);
  QList<QWidget *> visited;
  for (int i = 0; i < 4; ++i) {
    // The key is sent to whichever widget has the focus at that moment, as it changes with each
    // step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget();
  }
  // Node, Fx, Fy, Fz, then on to the next load's node field.
  QCOMPARE(visited[0], static_cast<QWidget *>(w->valueField(0)));
  QCOMPARE(visited[1], static_cast<QWidget *>(w->valueField(1)));
  QCOMPARE(visited[2], static_cast<QWidget *>(w->valueField(2)));
  // Covers the fourth stop as well: neither P, the loadcase list nor the frozen Mx field may get
  // the focus on the way.
  for (QWidget *v : visited) {
    QVERIFY(v != w->parametricField());
    QVERIFY(v != w->loadcaseField());
    QVERIFY(v != w->valueField(3));
  }
}

// Which end fields each shape leaves enabled, also when moving between
// loads: A forces, B forces, A torsion, B torsion.
void tst_loadWindows::memberLoadShapes() {
  document doc;
  objMember *m = member(doc, QStringLiteral("M1"), node(doc, QStringLiteral("A"), 0),
                        node(doc, QStringLiteral("B"), 1));
  objDistLoad *udl = doc.distLoadModel->createEntity(QStringLiteral("D1"));
  udl->setMember(m);
  objDistLoad *tri = doc.distLoadModel->createEntity(QStringLiteral("D2"));
  tri->setMember(m);
  tri->shape = modelDistLoad::shapeTriangleB;
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeDistLoad);
  auto *dist = static_cast<viewDistLoad *>(w.get());
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  // Sums up the four groups in one string: capitals for the forces at end A and end B, small
  // letters for the torsions, and "-" for a group that is disabled. Force fields 0 to 2 belong to
  // A and 3 to 5 to B; the first and last of each group stand for it.
  auto enabled = [dist]() {
    QString s;
    s += dist->forceField(0)->isEnabled() && dist->forceField(2)->isEnabled() ? 'A' : '-';
    s += dist->forceField(3)->isEnabled() && dist->forceField(5)->isEnabled() ? 'B' : '-';
    s += dist->torsionField(0)->isEnabled() ? 'a' : '-';
    s += dist->torsionField(1)->isEnabled() ? 'b' : '-';
    return s;
  };
  w->slot_setCurrentIndex(QStringLiteral("D1"));
  // A load whose shape was not set has the fields of both ends enabled, as the trapezoidal shape
  // does below.
  QCOMPARE(enabled(), QStringLiteral("ABab"));
  choose(dist->shapeField(), modelDistLoad::shapeUDL);
  // A uniform load has one value along the member, so the fields of end A are enough.
  QCOMPARE(enabled(), QStringLiteral("A-a-"));
  QCOMPARE(udl->shape, int(modelDistLoad::shapeUDL));
  choose(dist->shapeField(), modelDistLoad::shapeTriangleA);
  QCOMPARE(enabled(), QStringLiteral("A-a-"));
  // Going back to the trapezoid must enable end B again, not leave it as the triangle had it.
  choose(dist->shapeField(), modelDistLoad::shapeTrapezoidal);
  QCOMPARE(enabled(), QStringLiteral("ABab"));
  w->slot_setCurrentIndex(QStringLiteral("D2"));
  QCOMPARE(dist->shapeField()->currentText(), QStringLiteral("Triangle (0 to B)"));
  // This triangle is zero at A, so just the values at B can be entered.
  QCOMPARE(enabled(), QStringLiteral("-B-b"));
  emit w->itemMenu()->aboutToShow(); // refreshing the item keeps the shape's choice
  QCOMPARE(enabled(), QStringLiteral("-B-b"));
  // Axes, shape and torsions start frozen: Tab passes them by.
  QCOMPARE(dist->axesField()->focusPolicy(), Qt::ClickFocus);
  QCOMPARE(dist->shapeField()->focusPolicy(), Qt::ClickFocus);
  QCOMPARE(dist->torsionField(1)->focusPolicy(), Qt::ClickFocus);
  QCOMPARE(dist->forceField(4)->focusPolicy(), Qt::StrongFocus);

  // A load made on "<new>" takes the frozen axes, shape and torsions of the
  // load shown before it, not its forces.
  tri->localAxes = true;
  tri->torsionB = 2000;
  tri->linearB = vector3(0, 0, 5000);
  entityUpdater().flushPendingUpdates();
  // Moving to D1 and back makes the window read D2 afresh, since the values above were written to
  // the entity behind its back.
  w->slot_setCurrentIndex(QStringLiteral("D1"));
  w->slot_setCurrentIndex(QStringLiteral("D2"));
  w->slot_setCurrentIndex(doc.distLoadModel->count());
  QVERIFY(w->inEntryMode());
  // Field 4 is the y force at end B. It can be typed into because the new load starts with the
  // shape "0 to B", which keeps end B enabled.
  typeInto(dist->forceField(4), QStringLiteral("3"));
  QCOMPARE(doc.distLoadModel->count(), 3);
  auto *made = static_cast<objDistLoad *>(doc.distLoadModel->entityAt(2));
  entityUpdater().flushPendingUpdates();
  QVERIFY(made->localAxes);
  QCOMPARE(made->shape, int(modelDistLoad::shapeTriangleB));
  QCOMPARE(made->torsionB, 2000.0);
  QCOMPARE(made->linearB.y(), 3000.0);
  // D2 has 5000 here. The forces at the ends are free, so they are not carried over.
  QCOMPARE(made->linearB.z(), 0.0);
}

void tst_loadWindows::memberLoadShapeAndAxesClicks() {
  document doc;
  objMember *m = member(doc, QStringLiteral("M1"), node(doc, QStringLiteral("A"), 0),
                        node(doc, QStringLiteral("B"), 1));
  objDistLoad *d1 = doc.distLoadModel->createEntity(QStringLiteral("D1"));
  d1->setMember(m);
  objDistLoad *d2 = doc.distLoadModel->createEntity(QStringLiteral("D2"));
  d2->setMember(m);
  d2->localAxes = true;
  d2->shape = modelDistLoad::shapeTriangleA;
  d2->setTorsionB(0);
  d2->torsionB = 1234;
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeDistLoad);
  auto *dist = static_cast<viewDistLoad *>(w.get());
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  // The torsion has to be clicked before the shape: once D1 takes "Triangle (A to 0)", its fields
  // at end B are disabled. The order of these three clicks is therefore not free.
  QVERIFY(clickOn(w.get(), "D1", dist->torsionField(1), d2));
  QCOMPARE(d1->torsionB, 1234.0);
  QVERIFY(clickOn(w.get(), "D1", dist->shapeField(), d2));
  // A combo field takes the same property from the clicked load, and both the entity and the shown
  // text must follow.
  QCOMPARE(d1->shape, int(modelDistLoad::shapeTriangleA));
  QCOMPARE(dist->shapeField()->currentText(), QStringLiteral("Triangle (A to 0)"));
  QVERIFY(clickOn(w.get(), "D1", dist->axesField(), d2));
  QVERIFY(d1->localAxes);
  QCOMPARE(dist->axesField()->currentText(), QStringLiteral("Local"));
  // A member has no load axes to offer, so the click is not taken.
  QVERIFY(!clickOn(w.get(), "D1", dist->axesField(), m));
}

// N3, N1 and N2 selected, the load on N2 shown: copies for N1, then N3,
// each named by the lowest free number, each its own undo record.
void tst_loadWindows::copyOntoSelection() {
  document doc;
  groupLoadcase *dead = doc.loadcaseModel->createEntity(QStringLiteral("dead"));
  objNode *n1 = node(doc, QStringLiteral("N1"), 0);
  objNode *n2 = node(doc, QStringLiteral("N2"), 1);
  objNode *n3 = node(doc, QStringLiteral("N3"), 2);
  objMember *m = member(doc, QStringLiteral("M1"), n1, n2);
  // Named "7", which leaves 1 and 2 as the lowest free numbers for the copies.
  objNodeLoad *l = nodeLoad(doc, QStringLiteral("7"), n2, 4000);
  l->joinLoadcase(dead);
  entityUpdater().flushPendingUpdates();
  doc.clearUndo();
  auto w = openLoadWindow(doc, entityType::typeNodeLoad);
  w->slot_setCurrentIndex(QStringLiteral("7"));

  // Members only: nothing for a node load.
  doc.selectList({m});
  // The menu is never opened here, so its signal is sent by hand to let the window bring its
  // actions up to date before one is triggered.
  emit w->itemMenu()->aboutToShow();
  w->copyAction()->trigger();
  QCOMPARE(doc.nodeLoadModel->count(), 1);

  doc.clearSelection();
  doc.selectList({n3, n1, n2, m});
  // Emptied after the selection is made, so the undo steps counted below belong to the copies.
  doc.clearUndo();
  emit w->itemMenu()->aboutToShow();
  w->copyAction()->trigger();
  // Four things are selected, but N2 already carries the shown load and the member does not fit a
  // node load, which leaves two copies.
  QCOMPARE(doc.nodeLoadModel->count(), 3);
  auto *first = static_cast<objNodeLoad *>(doc.nodeLoadModel->entityAt(1));
  auto *second = static_cast<objNodeLoad *>(doc.nodeLoadModel->entityAt(2));
  entityUpdater().flushPendingUpdates();
  // N3 was selected first, yet N1 gets the first copy: the order of the selection does not matter.
  QCOMPARE(first->node, n1);
  QCOMPARE(first->name(), QStringLiteral("1"));
  QCOMPARE(second->node, n3);
  QCOMPARE(second->name(), QStringLiteral("2"));
  QCOMPARE(second->linear().y(), 4000.0);
  QVERIFY(second->loadcases.contains(dead));
  // Each undo takes back one copy, so the count goes 3, 2, 1.
  doc.undo();
  QCOMPARE(doc.nodeLoadModel->count(), 2);
  doc.undo();
  QCOMPARE(doc.nodeLoadModel->count(), 1);

  // A settlement window copies onto the nodes too, not onto its own node.
  objSettlement *s = doc.settlementModel->createEntity(QStringLiteral("S1"));
  s->setNode(n2);
  auto ws = openLoadWindow(doc, entityType::typeSettlement);
  ws->slot_setCurrentIndex(QStringLiteral("S1"));
  emit ws->itemMenu()->aboutToShow();
  ws->copyAction()->trigger();
  // The three nodes are still selected. S1 sits on N2, so N1 and N3 each get a copy: 1 + 2 = 3.
  QCOMPARE(doc.settlementModel->count(), 3);
}

void tst_loadWindows::sortAndRenumberAll() {
  document doc;
  groupLoadcase *fixed = doc.loadcaseModel->createEntity(QStringLiteral("fixed"));
  // A load in a loadcase that is not sortable keeps its name in both operations; "L1" below is
  // there to show it.
  fixed->sortable = false;
  objNode *n1 = node(doc, QStringLiteral("N1"), 0);
  objNode *n2 = node(doc, QStringLiteral("N2"), 1);
  objNode *n3 = node(doc, QStringLiteral("N3"), 2);
  objNodeLoad *l7 = nodeLoad(doc, QStringLiteral("L7"), n1, 1);
  objNodeLoad *l12 = nodeLoad(doc, QStringLiteral("L12"), n2, 1);
  objNodeLoad *l3 = nodeLoad(doc, QStringLiteral("L3"), n3, 1);
  // This name has no number, so sorting leaves it alone.
  objNodeLoad *wind = nodeLoad(doc, QStringLiteral("Wind"), n1, 1);
  objNodeLoad *kept = nodeLoad(doc, QStringLiteral("L1"), n3, 1);
  kept->joinLoadcase(fixed);
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeNodeLoad);
  const QList<QAction *> entries = w->itemMenu()->actions();
  // Sorting hands out the names already in use. L7, L12 and L3 go by number, not by letter, to L3,
  // L7 and L12, and the three loads get them in that order.
  entries[entries.size() - 3]->trigger(); // Sort all
  QCOMPARE(l7->name(), QStringLiteral("L3"));
  QCOMPARE(l12->name(), QStringLiteral("L7"));
  QCOMPARE(l3->name(), QStringLiteral("L12"));
  QCOMPARE(wind->name(), QStringLiteral("Wind"));
  QCOMPARE(kept->name(), QStringLiteral("L1"));
  // L1 was made last but is listed first, so the table follows the names and not the order of
  // creation.
  QCOMPARE(w->proxy()->index(0, 0).data().toString(), QStringLiteral("L1"));

  // Renumbering closes the gaps. "L1" is held by the load that keeps its name, so counting starts
  // at L2 and the old L3, L7 and L12 become L2, L3 and L4.
  entries[entries.size() - 2]->trigger(); // Renumber all
  QCOMPARE(kept->name(), QStringLiteral("L1"));
  QCOMPARE(l7->name(), QStringLiteral("L2"));
  QCOMPARE(l12->name(), QStringLiteral("L3"));
  QCOMPARE(l3->name(), QStringLiteral("L4"));
}

// The icon carries the shown load's name (none on "<new>"); its drop on a
// node in the 3D view copies the load in one undo step.
void tst_loadWindows::dragIconCarriesNameAndDropCopies() {
  document doc;
  objNode *n1 = node(doc, QStringLiteral("N1"), 0);
  objNode *n2 = node(doc, QStringLiteral("N2"), 1);
  nodeLoad(doc, QStringLiteral("L1"), n1, 1000);
  entityUpdater().flushPendingUpdates();
  auto w = openLoadWindow(doc, entityType::typeNodeLoad);
  draggableWidget *icon = w->dragField();
  QCOMPARE(icon->toolTip(), QStringLiteral("Drag and drop onto a node to copy this load"));
  // On the "<new>" row there is no load to copy, so the icon has no name and is disabled.
  w->slot_setCurrentIndex(doc.nodeLoadModel->count());
  QVERIFY(!icon->isEnabled());
  w->slot_setCurrentIndex(QStringLiteral("L1"));
  QVERIFY(icon->isEnabled());
  QCOMPARE(icon->itemName, QStringLiteral("L1"));
  QVERIFY(!icon->pixmap().isNull());

  // The mime data belongs to the test, which passes just a pointer to the drop below, so it has to
  // live until then.
  std::unique_ptr<QMimeData> data(icon->makeMimeData(QPoint(1, 1)));
  QVERIFY(data->hasFormat(QStringLiteral("application/x-ormo-nodeload")));
  doc.clearUndo();
  // Stands for the pointer being over N2 in the 3D view: the drop acts on whatever is stored as
  // the current pick.
  doc.currentPick.entity = n2;
  QVERIFY(doc.dropOnPick(data.get()));
  QCOMPARE(doc.nodeLoadModel->count(), 2);
  auto *copy = static_cast<objNodeLoad *>(doc.nodeLoadModel->entityAt(1));
  entityUpdater().flushPendingUpdates();
  // The copy hangs on the node it was dropped on, while the force is that of the load the icon
  // named.
  QCOMPARE(copy->node, n2);
  QCOMPARE(copy->linear().y(), 1000.0);
  // One step has to remove the whole copy. The history was emptied just before the drop, so
  // nothing older is involved.
  doc.undo();
  QCOMPARE(doc.nodeLoadModel->count(), 1);
}

ORMO_TEST(tst_loadWindows)
#include "tst_loadwindows.moc"
