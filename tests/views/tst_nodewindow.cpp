// The node window: its fields over the node table, the freeze defaults that
// carry support and groups into a new node, clicks from the 3D view, DOF
// drops on Support and "Sort all" in each axis order.
#include "ormotest.h"

#include "document/document.h"
#include "app/mainwindow.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/objline.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objpoint.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/sortfilterproxy.h"
#include "views/viewnode.h"

#include <QAbstractButton>
#include <QAbstractItemView>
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
#include <QToolButton>
#include <memory>

namespace {
std::unique_ptr<viewNode> openWindow(document &doc) {
  std::unique_ptr<viewNode> w(new viewNode(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  return w;
}

objNode *node(document &doc, const QString &name, double x, double y, double z) {
  objNode *n = doc.nodeModel->createEntity(name);
  n->setPosition(vector3(x, y, z));
  entityUpdater().flushPendingUpdates();
  return n;
}

// The freeze toggles in the order the window makes them: name, X, Y, Z,
// Support and the hidden one of the group list.
QList<QAbstractButton *> freezeToggles(viewNode *w) {
  QList<QAbstractButton *> out;
  for (QObject *child : w->children())
    if (auto *b = qobject_cast<QAbstractButton *>(child))
      if (b->isCheckable())
        out << b;
  return out;
}

// The texts the list shows, in the current node's column (the columns of
// the group table's blank rows show nothing).
QStringList shownRows(const QListView *list) {
  QStringList out;
  for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r) {
    const QString text =
        list->model()->index(r, list->modelColumn(), list->rootIndex()).data().toString();
    if (!list->isRowHidden(r) && !text.isEmpty())
      out << text;
  }
  return out;
}

// Keys into whatever has the focus now, as the keyboard gives them.
void typeKeys(const QString &text) {
  for (QChar c : text)
    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}
void tabKey() {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCoreApplication::processEvents();
}

QString position(const objNode *n) {
  const vector3 p = n->computedPosition();
  return QStringLiteral("%1%2%3").arg(p.x()).arg(p.y()).arg(p.z());
}
} // namespace

class tst_nodeWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void fieldsTextsAndMenu();
  void shellOpensIt();
  void freezeDefaultsCarryIntoNewNode();
  void typedCoordinateAndGroups();
  void groupListShowsGroupsOnly();
  void staysOnItemWhenAnotherIsDeleted();
  void deletingLandsOnTheItemInTheRow_data();
  void deletingLandsOnTheItemInTheRow();
  void clicks_data();
  void clicks();
  void parametricClickInsertsReference();
  void dofDropOnSupport();
  void supportTakesTypedName_data();
  void supportTakesTypedName();
  void sortAll_data();
  void sortAll();
  void sortAllKeepsOtherPatternsAndFixedGroups();
  void undoShowsTheOldValue();
  void formulaNamingItsNodeIsMarked();
};

void tst_nodeWindow::fieldsTextsAndMenu() {
  document doc;
  doc.fileTitle = QStringLiteral("frame.ormo");
  auto w = openWindow(doc);
  QCOMPARE(w->windowTitle(), QStringLiteral("Node (frame.ormo) - ORMO"));
  QCOMPARE(w->whatsThis(), QStringLiteral("<p>Nodes define points in space, typically where "
                                          "joints are in the structure or where point loads are "
                                          "applied.</p><p>Note that any nodes intended as part "
                                          "of the structure must have members connected to "
                                          "them.</p>"));
  QCOMPARE(w->settingsGroup(), QStringLiteral("node"));
  const char *axes[3] = {"X", "Y", "Z"};
  for (int k = 0; k < 3; ++k) {
    QCOMPARE(w->coordinateEdit(k)->toolTip(),
             QStringLiteral("Distance from origin along global %1 axis").arg(axes[k]));
    QCOMPARE(w->coordinateEdit(k)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  }
  QCOMPARE(w->supportField()->toolTip(),
           QStringLiteral("The applied support or spring type, or empty if unrestrained"));
  QCOMPARE(w->parametricField()->toolTip(),
           QStringLiteral("An optional parametric expression giving a 3-element vector"));
  QCOMPARE(w->parametricField()->focusPolicy(), Qt::ClickFocus);
  QCOMPARE(w->groupField()->toolTip(), QStringLiteral("The groups to which this node belongs"));
  QVERIFY(!w->supportField()->isEditable());
  QStringList labels;
  for (QLabel *l : w->findChildren<QLabel *>())
    labels << l->text();
  for (const char *text : {"Name", "X", "Y", "Z", "Support", "P", "m"})
    QVERIFY2(labels.contains(QString::fromLatin1(text)), text);

  // The base entries first, then "Sort all", "Renumber all" and
  // "Consolidate all".
  QStringList entries;
  for (QAction *a : w->itemMenu()->actions())
    entries << a->text();
  QVERIFY(entries.size() >= 3);
  QCOMPARE(entries.mid(entries.size() - 3),
           QStringList({QStringLiteral("Sort all"), QStringLiteral("Renumber all"),
                        QStringLiteral("Consolidate all")}));
  const QList<QAction *> actions = w->itemMenu()->actions();
  QCOMPARE(actions.at(actions.size() - 2)->toolTip(),
           QStringLiteral("Renumbers all nodes whose names contain only a single number."));
  QStringList sorts, tips;
  for (QAction *a : w->sortMenu()->actions()) {
    sorts << a->text();
    tips << a->toolTip();
  }
  QCOMPARE(sorts, QStringList({"X-Z-Y", "X-Y-Z", "X only", "Y only", "Z only"}));
  QCOMPARE(tips.first(),
           QStringLiteral("Sorts all the nodes in alphanumerical order, along X then Z then Y."));
  QCOMPARE(tips.last(), QStringLiteral("Sorts all the nodes in alphanumerical order, along Z."));
}

void tst_nodeWindow::shellOpensIt() {
  mainWindow shell;
  shell.slot_fileNew();
  QVERIFY(shell.hasOpener(windowKind::node));
  QVERIFY(shell.openerAction(windowKind::node)->isEnabled());
  shell.openerAction(windowKind::node)->trigger();
  viewNode *w = shell.findChild<viewNode *>();
  QVERIFY(w);
  QCOMPARE(w->windowTitle(), QStringLiteral("Node (untitled.ormo) - ORMO"));
  QVERIFY(w->isVisible());
  shell.close();
}

void tst_nodeWindow::freezeDefaultsCarryIntoNewNode() {
  document doc;
  objDOF *pin = doc.dofModel->createEntity(QStringLiteral("pin"));
  groupGroup *g = doc.groupModel->createEntity(QStringLiteral("ground"));
  objNode *n1 = node(doc, QStringLiteral("N1"), 1, 2, 3);
  n1->setDOF(pin);
  n1->joinGroup(g);
  entityUpdater().flushPendingUpdates();
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));

  const QList<QAbstractButton *> toggles = freezeToggles(w.get());
  QCOMPARE(toggles.size(), 6);
  const bool frozen[6] = {true, false, false, false, true, true};
  for (int i = 0; i < 6; ++i)
    QCOMPARE(toggles[i]->isChecked(), frozen[i]);
  QVERIFY(toggles[5]->isHidden());
  // Free fields take Tab; frozen ones only a click.
  QCOMPARE(w->coordinateEdit(0)->focusPolicy(), Qt::StrongFocus);
  QCOMPARE(w->supportField()->focusPolicy(), Qt::ClickFocus);

  w->slot_setCurrentIndex(QStringLiteral("N1"));
  QCOMPARE(w->supportField()->currentText(), QStringLiteral("pin"));
  QCOMPARE(w->coordinateEdit(1)->text().toDouble(), 2.0);
  // On "<new>" the frozen support shows; a typed X makes the node.
  w->slot_setCurrentIndex(doc.nodeModel->count());
  QVERIFY(w->inEntryMode());
  QCOMPARE(w->supportField()->currentText(), QStringLiteral("pin"));
  QLineEdit *x = w->coordinateEdit(0);
  x->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(x, QStringLiteral("7"));
  QTest::keyClick(x, Qt::Key_Tab);
  QCOMPARE(doc.nodeModel->count(), 2);
  auto *made = static_cast<objNode *>(doc.nodeModel->entityAt(1));
  QVERIFY(made != n1);
  QCOMPARE(made->coordinates().x(), 7.0);
  QCOMPARE(made->dof, pin);
  QVERIFY(made->groups.contains(g));
  QVERIFY(made->name() != QStringLiteral("N1")); // a frozen name is made unique
}

void tst_nodeWindow::typedCoordinateAndGroups() {
  document doc;
  groupGroup *g = doc.groupModel->createEntity(QStringLiteral("roof"));
  doc.groupModel->createEntity(QStringLiteral("wall"));
  objNode *n = node(doc, QStringLiteral("N1"), 0, 0, 0);
  n->joinGroup(g);
  entityUpdater().flushPendingUpdates();
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("N1"));
  QLineEdit *z = w->coordinateEdit(2);
  z->setFocus(Qt::OtherFocusReason);
  z->selectAll();
  QTest::keyClicks(z, QStringLiteral("4.5"));
  QTest::keyClick(z, Qt::Key_Tab);
  QCOMPARE(n->coordinates().z(), 4.5);

  // The list shows one check row per group, for the current node.
  QListView *list = w->groupField();
  for (int r = 0; r < modelNode::firstGroupColumn; ++r)
    QVERIFY(list->isRowHidden(r));
  QCOMPARE(list->modelColumn(), w->itemMapper()->currentIndex());
  QStringList checked;
  for (int r = modelNode::firstGroupColumn; r < list->model()->rowCount(); ++r) {
    QVERIFY(!list->isRowHidden(r));
    const QModelIndex i = list->model()->index(r, list->modelColumn());
    if (i.data(Qt::CheckStateRole).toInt() == Qt::Checked)
      checked << list->model()->headerData(r, Qt::Vertical).toString();
  }
  QCOMPARE(checked.size(), 1);
  QVERIFY(!list->grab().isNull());
}

// Nodes typed one after another on "<new>" of a model without nodes, one
// renamed and the first deleted: the list never shows the node's own
// values, only its groups.
void tst_nodeWindow::groupListShowsGroupsOnly() {
  document doc;
  doc.groupModel->createEntity(QStringLiteral("Structure"));
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  QListView *list = w->groupField();
  const QStringList groupsOnly{QStringLiteral("Structure")};
  w->slot_setCurrentIndex(doc.nodeModel->count());
  QCOMPARE(shownRows(list), groupsOnly);

  for (const char *name : {"N1", "A", "N2"}) {
    w->nameField()->setFocus(Qt::OtherFocusReason);
    typeKeys(QString::fromLatin1(name));
    tabKey();
    for (const char *value : {"1", "2", "3"}) {
      typeKeys(QString::fromLatin1(value));
      tabKey();
    }
    QTRY_VERIFY(w->inEntryMode());
    QCOMPARE(shownRows(list), groupsOnly);
  }
  QCOMPARE(doc.nodeModel->count(), 3);
  // A node renamed to sort first, and the first node deleted.
  w->slot_setCurrentIndex(QStringLiteral("N2"));
  const int n2 = doc.nodeModel->rowOf(doc.nodeModel->findByName(QStringLiteral("N2")));
  QVERIFY(doc.nodeModel->setData(doc.nodeModel->index(n2, 0), QStringLiteral("0"), Qt::EditRole));
  QCoreApplication::processEvents();
  QCOMPARE(shownRows(list), groupsOnly);
  ptrarray<abstractEntity> gone;
  gone.items.push_back(doc.nodeModel->findByName(QStringLiteral("N1")));
  QVERIFY(doc.deleteEntities(gone));
  QCoreApplication::processEvents();
  QCOMPARE(shownRows(list), groupsOnly);
  w->slot_setCurrentIndex(doc.nodeModel->count());
  QCOMPARE(shownRows(list), groupsOnly);
}

// Nodes P1, P2 and P3 with the window on P3: deleting P1 moves P3 one row
// up, and the window stays on it; the next value typed goes into P3.
void tst_nodeWindow::staysOnItemWhenAnotherIsDeleted() {
  document doc;
  objNode *p1 = node(doc, QStringLiteral("P1"), 1, 0, 0);
  node(doc, QStringLiteral("P2"), 2, 0, 0);
  objNode *p3 = node(doc, QStringLiteral("P3"), 3, 0, 0);
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("P3"));
  ptrarray<abstractEntity> gone;
  gone.items.push_back(p1);
  QVERIFY(doc.deleteEntities(gone));
  QCoreApplication::processEvents();
  QCOMPARE(w->current(), static_cast<abstractEntity *>(p3));
  QCOMPARE(w->nameField()->currentText(), QStringLiteral("P3"));
  QCOMPARE(w->coordinateEdit(0)->text().toDouble(), 3.0);
  QLineEdit *y = w->coordinateEdit(1);
  y->setFocus(Qt::OtherFocusReason);
  y->selectAll();
  typeKeys(QStringLiteral("5"));
  tabKey();
  QCOMPARE(p3->coordinates().y(), 5.0);
  QCOMPARE(doc.nodeModel->count(), 2);
}

// Nodes N1 to N9 with the window on N5. The window's own Delete takes N5
// and leaves the window on N6, which moved into the row; another node
// deleted elsewhere leaves it on N5. Either way the next value typed goes
// into the node shown, and no node is made.
void tst_nodeWindow::deletingLandsOnTheItemInTheRow_data() {
  QTest::addColumn<QString>("deleted");
  QTest::addColumn<QString>("shown");
  QTest::newRow("the current node, by the window's Delete") << "N5"
                                                            << "N6";
  QTest::newRow("another node") << "N2"
                                << "N5";
}

void tst_nodeWindow::deletingLandsOnTheItemInTheRow() {
  QFETCH(QString, deleted);
  QFETCH(QString, shown);
  document doc;
  for (int k = 1; k <= 9; ++k)
    node(doc, QStringLiteral("N%1").arg(k), k, 0, 0);
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("N5"));
  QCOMPARE(w->current(),
           static_cast<abstractEntity *>(doc.nodeModel->findByName(QStringLiteral("N5"))));
  if (deleted == QLatin1String("N5")) {
    QMenu *menu = w->itemMenu();
    emit menu->aboutToShow();
    QAction *remove = nullptr;
    for (QAction *a : menu->actions())
      if (a->text() == QLatin1String("Delete"))
        remove = a;
    QVERIFY(remove && remove->isEnabled());
    remove->trigger();
  } else {
    ptrarray<abstractEntity> gone;
    gone.items.push_back(doc.nodeModel->findByName(deleted));
    QVERIFY(doc.deleteEntities(gone));
  }
  QTest::qWait(20);
  QCOMPARE(doc.nodeModel->count(), 8);
  QVERIFY(!doc.nodeModel->findByName(deleted));
  auto *n = static_cast<objNode *>(doc.nodeModel->findByName(shown));
  QVERIFY(n);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(n));
  QVERIFY(!w->inEntryMode());
  QCOMPARE(w->nameField()->currentText(), shown);
  QCOMPARE(w->coordinateEdit(0)->text().toDouble(), n->coordinates().x());
  QLineEdit *y = w->coordinateEdit(1);
  y->setFocus(Qt::OtherFocusReason);
  y->selectAll();
  typeKeys(QStringLiteral("7"));
  tabKey();
  QCOMPARE(n->coordinates().y(), 7.0);
  QCOMPARE(doc.nodeModel->count(), 8);
}

// What a click offers each field and what it leaves in the current node N1
// at (1, 2, 3) with the support "pin". The clicked N2 stands at (4, 5, 6)
// without support; P3 is a point at (7, 8, 9); L1 a line snapped at
// (-1, -2, -3). A taken click moves the focus on, past the last field (Z,
// and Support when frozen) to the next node.
void tst_nodeWindow::clicks_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("clicked");
  QTest::addColumn<bool>("handled");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("n1Position");
  QTest::addColumn<QString>("n1Support");
  QTest::newRow("name: a node shows it") << "name"
                                         << "N2" << true << "N2"
                                         << "123"
                                         << "pin";
  QTest::newRow("name: a member is refused") << "name"
                                             << "M1" << false << "N1"
                                             << "123"
                                             << "pin";
  QTest::newRow("X from a node") << "X"
                                 << "N2" << true << "N1"
                                 << "423"
                                 << "pin";
  QTest::newRow("Y from a point") << "Y"
                                  << "P3" << true << "N1"
                                  << "183"
                                  << "pin";
  QTest::newRow("Z from a snapped line") << "Z"
                                         << "L1" << true << "N2"
                                         << "12-3"
                                         << "pin";
  QTest::newRow("Z from a point on a line") << "Z"
                                            << "L1onP3" << false << "N1"
                                            << "123"
                                            << "pin";
  QTest::newRow("X from a member") << "X"
                                   << "M1" << false << "N1"
                                   << "123"
                                   << "pin";
  QTest::newRow("Support from an unsupported node") << "Support"
                                                    << "N2" << true << "N2"
                                                    << "123"
                                                    << "";
  QTest::newRow("Support from a supported node") << "Support"
                                                 << "N3" << true << "N2"
                                                 << "123"
                                                 << "roller";
  QTest::newRow("Support from a point") << "Support"
                                        << "P3" << false << "N1"
                                        << "123"
                                        << "pin";
}

void tst_nodeWindow::clicks() {
  QFETCH(QString, field);
  QFETCH(QString, clicked);
  QFETCH(bool, handled);
  QFETCH(QString, shown);
  QFETCH(QString, n1Position);
  QFETCH(QString, n1Support);
  document doc;
  objDOF *pin = doc.dofModel->createEntity(QStringLiteral("pin"));
  objDOF *roller = doc.dofModel->createEntity(QStringLiteral("roller"));
  objNode *n1 = node(doc, QStringLiteral("N1"), 1, 2, 3);
  objNode *n2 = node(doc, QStringLiteral("N2"), 4, 5, 6);
  objNode *n3 = node(doc, QStringLiteral("N3"), 0, 0, 0);
  n1->setDOF(pin);
  n3->setDOF(roller);
  objMember *m1 = doc.memberModel->createEntity(QStringLiteral("M1"));
  entityUpdater().flushPendingUpdates();
  std::unique_ptr<objPoint> p3(new objPoint(QStringLiteral("P3")));
  p3->pos = vector3(7, 8, 9);
  std::unique_ptr<objLine> l1(new objLine(QStringLiteral("L1")));

  nearestObject_t nearest;
  if (clicked == "N2")
    nearest.entity = n2;
  else if (clicked == "N3")
    nearest.entity = n3;
  else if (clicked == "M1")
    nearest.entity = m1;
  else if (clicked == "P3")
    nearest.entity = p3.get();
  else {
    nearest.entity = l1.get();
    nearest.position = vector3(-1, -2, -3);
    if (clicked == "L1onP3")
      nearest.second = p3.get();
  }
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("N1"));
  QWidget *target = field == "name"      ? static_cast<QWidget *>(w->nameField())
                    : field == "Support" ? static_cast<QWidget *>(w->supportField())
                                         : w->coordinateEdit(QString("XYZ").indexOf(field));
  target->setFocus(Qt::OtherFocusReason);
  QSignalSpy bad(w.get(), &viewBaseclass::signal_badClick);
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  bool taken = false;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QCOMPARE(taken, handled);
  QCOMPARE(bad.count(), handled ? 0 : 1);
  QCOMPARE(w->current()->name(), shown);
  entityUpdater().flushPendingUpdates();
  QCOMPARE(position(n1), n1Position);
  QCOMPARE(n1->dof ? n1->dof->name() : QString(), n1Support);
}

void tst_nodeWindow::parametricClickInsertsReference() {
  document doc;
  node(doc, QStringLiteral("N1"), 0, 0, 0);
  objNode *n2 = node(doc, QStringLiteral("N2"), 1, 0, 0);
  objDOF *pin = doc.dofModel->createEntity(QStringLiteral("pin"));
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("N1"));
  QLineEdit *p = w->parametricField();
  QTest::mouseClick(p, Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(p));
  QTest::keyClicks(p, QStringLiteral("+"));
  QTest::keyClick(p, Qt::Key_Home);
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  nearestObject_t nearest;
  nearest.entity = n2;
  bool taken = false;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QCOMPARE(p->text(), entityReferenceText(n2) + QStringLiteral("+"));
  QCOMPARE(w->focusWidget(), static_cast<QWidget *>(p)); // the focus stays in P
  // A DOF has no reference text: a bad click, P unchanged.
  QSignalSpy bad(w.get(), &viewBaseclass::signal_badClick);
  nearest.entity = pin;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QCOMPARE(bad.count(), 1);
  QCOMPARE(p->text(), entityReferenceText(n2) + QStringLiteral("+"));
}

void tst_nodeWindow::dofDropOnSupport() {
  document doc;
  objDOF *fixed = doc.dofModel->createEntity(QStringLiteral("fixed"));
  objNode *n1 = node(doc, QStringLiteral("N1"), 0, 0, 0);
  auto w = openWindow(doc);
  QMimeData dof;
  dof.setData(QStringLiteral("application/x-ormo-dof-node"), QByteArray("fixed"));
  dof.setText(QStringLiteral("fixed"));
  QMimeData load;
  load.setData(QStringLiteral("application/x-ormo-nodeload"), QByteArray("L1"));
  load.setText(QStringLiteral("fixed"));

  w->slot_setCurrentIndex(QStringLiteral("N1"));
  QVERIFY(!w->dropOnChildField(w->coordinateEdit(0), &dof));
  QVERIFY(!w->dropOnChildField(w->supportField(), &load));
  QVERIFY(!n1->dof);
  QVERIFY(w->dropOnChildField(w->supportField(), &dof));
  QCOMPARE(n1->dof, fixed);
  QCOMPARE(w->supportField()->currentText(), QStringLiteral("fixed"));

  // On "<new>" it becomes a frozen cell of the blank row and goes into the
  // next node.
  n1->setDOF(nullptr);
  entityUpdater().flushPendingUpdates();
  w->slot_setCurrentIndex(doc.nodeModel->count());
  QVERIFY(w->inEntryMode());
  QVERIFY(w->dropOnChildField(w->supportField(), &dof));
  QCOMPARE(doc.nodeModel->count(), 1);
  const QModelIndex blank =
      w->proxy()->index(w->itemMapper()->currentIndex(), modelNode::columnSupport);
  QCOMPARE(blank.data().toString(), QStringLiteral("fixed"));
  QLineEdit *x = w->coordinateEdit(0);
  x->setFocus(Qt::OtherFocusReason);
  QTest::keyClicks(x, QStringLiteral("2"));
  QTest::keyClick(x, Qt::Key_Tab);
  QCOMPARE(doc.nodeModel->count(), 2);
  QCOMPARE(static_cast<objNode *>(doc.nodeModel->entityAt(1))->dof, fixed);
}

// Support is a combo without a line edit: in the list a click opens
// (Support starts frozen, so a click reaches it), a name typed lights its
// entry and Tab takes it.
// Letters typed into the support choose the entry they begin, in the open
// list (Tab then takes the lit entry) and in the closed field reached by Tab.
void tst_nodeWindow::supportTakesTypedName_data() {
  QTest::addColumn<bool>("listOpen");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("chosen");
  QTest::newRow("list open") << true << "fixed"
                             << "fixed";
  QTest::newRow("list closed") << false << "pin"
                               << "pinned";
}

void tst_nodeWindow::supportTakesTypedName() {
  QFETCH(bool, listOpen);
  QFETCH(QString, typed);
  QFETCH(QString, chosen);
  document doc;
  objDOF *pinned = doc.dofModel->createEntity(QStringLiteral("pinned"));
  objDOF *fixed = doc.dofModel->createEntity(QStringLiteral("fixed"));
  objNode *n1 = node(doc, QStringLiteral("N1"), 0, 0, 0);
  n1->setDOF(listOpen ? pinned : fixed); // another entry than the one typed
  entityUpdater().flushPendingUpdates();
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("N1"));
  QComboBox *support = w->supportField();
  QAbstractItemView *list = support->view();

  if (listOpen) {
    QTest::mouseClick(support, Qt::LeftButton);
    QTRY_VERIFY(list->isVisible());
    QTest::keyClicks(list, typed);
    QTest::keyClick(list, Qt::Key_Tab);
    QTRY_VERIFY(!list->isVisible());
  } else {
    freezeToggles(w.get())[4]->click(); // the support free: Tab reaches it
    QLineEdit *z = w->coordinateEdit(2);
    z->setFocus(Qt::TabFocusReason);
    QTest::keyClick(z, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(support));
    QTest::keyClicks(support, typed);
    QTest::keyClick(support, Qt::Key_Tab);
  }
  QVERIFY(n1->dof);
  QCOMPARE(n1->dof->name(), chosen);
  QWidget *focus = QApplication::focusWidget();
  QVERIFY(focus == w.get() || w->isAncestorOf(focus));
}

// A 2 x 2 x 2 grid made x outermost, z innermost, with names out of order;
// after the sort the positions of N1 ... N8, as "xyz".
void tst_nodeWindow::sortAll_data() {
  QTest::addColumn<int>("entry"); // in the "Sort all" submenu
  QTest::addColumn<QStringList>("positions");
  QTest::newRow("X-Z-Y") << 0
                         << QStringList{"000", "100", "001", "101", "010", "110", "011", "111"};
  QTest::newRow("X-Y-Z") << 1
                         << QStringList{"000", "100", "010", "110", "001", "101", "011", "111"};
  QTest::newRow("X only") << 2
                          << QStringList{"000", "001", "010", "011", "100", "101", "110", "111"};
  QTest::newRow("Y only") << 3
                          << QStringList{"000", "001", "100", "101", "010", "011", "110", "111"};
  QTest::newRow("Z only") << 4
                          << QStringList{"000", "010", "100", "110", "001", "011", "101", "111"};
}

void tst_nodeWindow::sortAll() {
  QFETCH(int, entry);
  QFETCH(QStringList, positions);
  document doc;
  const int names[8] = {8, 3, 6, 1, 7, 2, 5, 4};
  int k = 0;
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y)
      for (int z = 0; z < 2; ++z)
        node(doc, QStringLiteral("N%1").arg(names[k++]), x, y, z);
  auto w = openWindow(doc);
  w->sortMenu()->actions().at(entry)->trigger();
  entityUpdater().flushPendingUpdates();
  QStringList got;
  for (int i = 1; i <= 8; ++i) {
    auto *n = static_cast<objNode *>(doc.nodeModel->findByName(QStringLiteral("N%1").arg(i)));
    QVERIFY(n);
    got << position(n);
  }
  QCOMPARE(got, positions);
  // Only names moved; the list of the window is in name order again.
  QCOMPARE(doc.nodeModel->count(), 8);
  QStringList listed;
  for (int r = 0; r < 8; ++r)
    listed << w->proxy()->index(r, 0).data().toString();
  QCOMPARE(listed, QStringList({"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8"}));
}

void tst_nodeWindow::sortAllKeepsOtherPatternsAndFixedGroups() {
  document doc;
  groupGroup *fixed = doc.groupModel->createEntity(QStringLiteral("fixed"));
  fixed->sortable = false;
  objNode *n1 = node(doc, QStringLiteral("N1"), 3, 0, 0);
  objNode *n2 = node(doc, QStringLiteral("N2"), 2, 0, 0);
  objNode *n10 = node(doc, QStringLiteral("N10"), 1, 0, 0);
  objNode *a1 = node(doc, QStringLiteral("A1"), 9, 0, 0);
  objNode *a2 = node(doc, QStringLiteral("A2"), 0, 0, 0);
  objNode *kept = node(doc, QStringLiteral("N3"), -5, 0, 0);
  kept->joinGroup(fixed);
  entityUpdater().flushPendingUpdates();
  auto w = openWindow(doc);
  w->sortMenu()->actions().at(2)->trigger(); // X only
  // N2 and N10 count as numbers; the A names sort among themselves.
  QCOMPARE(n10->name(), QStringLiteral("N1"));
  QCOMPARE(n2->name(), QStringLiteral("N2"));
  QCOMPARE(n1->name(), QStringLiteral("N10"));
  QCOMPARE(a2->name(), QStringLiteral("A1"));
  QCOMPARE(a1->name(), QStringLiteral("A2"));
  QCOMPARE(kept->name(), QStringLiteral("N3"));
}

// A "P" formula that names its own node is refused: the field carries the
// red cross, whose tip names the way round, and the node stays where its
// coordinates put it; a formula naming nothing of it is taken again.
void tst_nodeWindow::formulaNamingItsNodeIsMarked() {
  document doc;
  objNode *n = node(doc, QStringLiteral("N1"), 2, 0, 0);
  n->joinGroup(doc.groupModel->createEntity(QStringLiteral("G"))); // valid in a group
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("N1"));
  QVERIFY(n->isValid());
  const QString ownTip = w->parametricField()->toolTip();
  QVERIFY(!w->formulaMarkAction()->isVisible());

  QLineEdit *p = w->parametricField();
  p->setFocus(Qt::OtherFocusReason);
  p->selectAll();
  QTest::keyClicks(p, QStringLiteral("node\"N1\"+{1,0,0}"));
  QTest::keyClick(p, Qt::Key_Tab);
  QCOMPARE(n->expressionText(), QStringLiteral("node\"N1\"+{1,0,0}"));
  const QString why = QStringLiteral("Circular reference: Node N1 -> Node N1");
  QTRY_VERIFY(w->formulaMarkAction()->isVisible());
  QCOMPARE(w->formulaMarkAction()->toolTip(), why);
  QCOMPARE(p->toolTip(), why);
  QVERIFY(!n->isValid());
  QCOMPARE(n->computedPosition(), vector3(2, 0, 0));
  QCOMPARE(
      doc.nodeModel->index(doc.nodeModel->rowOf(n), modelNode::columnExpression).data().toString(),
      why);
  // The cross stands inside the field, where the person sees it.
  const auto crossShown = [p, &w] {
    for (QToolButton *b : p->findChildren<QToolButton *>())
      if (b->isVisibleTo(p) && b->defaultAction() == w->formulaMarkAction() && !b->icon().isNull())
        return true;
    return false;
  };
  QTRY_VERIFY(crossShown());

  p->setFocus(Qt::OtherFocusReason);
  p->selectAll();
  QTest::keyClicks(p, QStringLiteral("{1,0,0}"));
  QTest::keyClick(p, Qt::Key_Tab);
  QTRY_VERIFY(!w->formulaMarkAction()->isVisible());
  QTRY_VERIFY(!crossShown());
  QCOMPARE(p->toolTip(), ownTip);
  QVERIFY(n->isValid());
  QCOMPARE(n->computedPosition(), vector3(3, 0, 0));
}

ORMO_TEST(tst_nodeWindow)

// X typed and entered, then Undo: the field shows the model's X again at
// once, and a Return there writes nothing back.
void tst_nodeWindow::undoShowsTheOldValue() {
  document doc;
  objNode *n = node(doc, QStringLiteral("n1"), 2.5, 0, 0);
  auto w = openWindow(doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("n1"));
  QLineEdit *x = w->coordinateEdit(0);
  const QString before = x->text();
  x->setFocus(Qt::OtherFocusReason);
  x->selectAll();
  QTest::keyClicks(x, QStringLiteral("0.1"));
  QTest::keyClick(x, Qt::Key_Return);
  entityUpdater().flushPendingUpdates();
  QCOMPARE(n->coordinates().x(), 0.1);
  QVERIFY(x->text() != before);
  doc.undo();
  entityUpdater().flushPendingUpdates();
  QCoreApplication::processEvents();
  QCOMPARE(n->coordinates().x(), 2.5);
  QCOMPARE(x->text(), before);
  QTest::keyClick(x, Qt::Key_Return);
  QCOMPARE(n->coordinates().x(), 2.5);
}

#include "tst_nodewindow.moc"
