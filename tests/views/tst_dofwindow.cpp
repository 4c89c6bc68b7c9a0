// The DOF window: applying and unapplying the DOF on selected nodes and
// member ends, selecting its users, the menu's state, restraints stored at
// a click, the four drag icons and spring rates copied from clicks.
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "scriptedpresenter.h"
#include "views/draggablewidget.h"
#include "views/viewdof.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <memory>

namespace {
// Nodes N1..N4 in a row, members M1 N1-N2, M2 N2-N3, M3 N3-N4; DOFs pin
// (current in the window) and fixed.
struct model_t {
  // The pointers below refer to entities created through this document's models. Nothing in the
  // fixture deletes them, and they must not be used after the document is gone.
  document doc;
  objNode *n[4] = {};
  objMember *m[3] = {};
  objDOF *pin = nullptr, *fixed = nullptr;
  model_t() {
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    for (int k = 0; k < 4; ++k) {
      n[k] = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(k + 1));
      n[k]->setPosition(vector3(k, 0, 0));
      n[k]->joinGroup(g);
    }
    for (int k = 0; k < 3; ++k) {
      m[k] = doc.memberModel->createEntity(QStringLiteral("M%1").arg(k + 1));
      // Member k runs from node k to node k + 1, so an inner node is end B of one member and end A
      // of the next: N3 is B of M2 and A of M3. The release tests rely on this.
      m[k]->setNodeA(n[k]);
      m[k]->setNodeB(n[k + 1]);
    }
    pin = doc.dofModel->createEntity(QStringLiteral("pin"));
    fixed = doc.dofModel->createEntity(QStringLiteral("fixed"));
    // Updates from building the model are handled now, and the undo history is emptied after them,
    // so a later canUndo() tells only of what the test itself did.
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
};

// Returns a shown and active window, as the focus and keyboard tests need one. Closing must not
// delete it, because the unique_ptr does. An empty name leaves the window on the entry it opens
// with.
std::unique_ptr<viewDOF> openWindow(document &doc, const QString &current) {
  std::unique_ptr<viewDOF> w(new viewDOF(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  if (!current.isEmpty())
    w->slot_setCurrentIndex(current);
  return w;
}

// Writes the releases as end A/end B for M1 to M3, with a dash where there is none, so one string
// compares all six ends: "-/- -/pin pin/pin" means M2 is released at B and M3 at both.
QString releases(const model_t &f) {
  QStringList out;
  for (const objMember *m : f.m)
    out << QStringLiteral("%1/%2").arg(m->dofA ? m->dofA->name() : "-",
                                       m->dofB ? m->dofB->name() : "-");
  return out.join(' ');
}

// The same for the supports of N1 to N4: "- - fixed -" means that N3 alone has one.
QString supports(const model_t &f) {
  QStringList out;
  for (const objNode *n : f.n)
    out << (n->dof ? n->dof->name() : QStringLiteral("-"));
  return out.join(' ');
}
} // namespace

// Each test builds its own model and window, so no selection, release or undo step carries over
// from one to the next.
class tst_dofWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void fieldsTextsAndMenu();
  void applyAndUnapplyOnNodes();
  void applyAndUnapplyOnMemberEnds();
  void selectUsersAndMenuState();
  void restraintStoredAtOnce();
  void dragIcons();
  void clicks();
};

void tst_dofWindow::fieldsTextsAndMenu() {
  model_t f;
  // Set before the window is opened, so that its title can include the file name.
  f.doc.fileTitle = QStringLiteral("frame.ormo");
  auto w = openWindow(f.doc, QStringLiteral("pin"));
  QCOMPARE(w->windowTitle(), QStringLiteral("DOF (frame.ormo) - ORMO"));
  QVERIFY(w->whatsThis().startsWith(QStringLiteral("<p>DOF (Degrees Of Freedom) relate")));
  QCOMPARE(w->settingsGroup(), QStringLiteral("dof"));
  // The six restraints and springs share one numbering: 0 is movement along X and 5 is rotation
  // around Z. springEdit(k) and isRestrained(k) use the same numbers.
  QCOMPARE(w->restraintBox(0)->toolTip(),
           QStringLiteral("Set this to restrain against movement along X axis"));
  QCOMPARE(w->restraintBox(5)->toolTip(),
           QStringLiteral("Set this to restrain against movement around Z axis"));
  QCOMPARE(w->springEdit(0)->toolTip(), QStringLiteral("Linear spring rate along X axis"));
  QCOMPARE(w->springEdit(5)->toolTip(), QStringLiteral("Rotational spring rate around Z axis"));
  // Gathers every label in the window regardless of position, so the loop below checks that each
  // text is present, not where it stands. A failure prints the text that was not found.
  QStringList labels;
  for (QLabel *l : w->findChildren<QLabel *>())
    labels << l->text();
  for (const char *text :
       {"Name", "Restraints", "Springs", "X", "Y", "Z", "RX", "RY", "RZ", "kN/m", "kN/rad"})
    QVERIFY2(labels.contains(QString::fromLatin1(text)), text);
  const char *tips[4] = {"Drag and drop onto a node to set a support",
                         "Drag and drop onto a node to remove a support",
                         "Drag and drop onto a member to set an end-release",
                         "Drag and drop onto a member to remove an end-release"};
  for (int k = 0; k < 4; ++k)
    QCOMPARE(w->dragIcon(k)->toolTip(), QString::fromLatin1(tips[k]));

  // "Where?" first; the selection submenu last, in its order.
  const QList<QAction *> entries = w->itemMenu()->actions();
  QCOMPARE(entries.first()->text(), QStringLiteral("Where?"));
  QMenu *selection = entries.last()->menu();
  // The last entry must carry a submenu; a plain command there gives null and stops the test
  // before its actions are read.
  QVERIFY(selection);
  QStringList texts;
  for (QAction *a : selection->actions())
    texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
  // Separators are written as bars, so the comparison fixes the grouping as well as the texts and
  // their order.
  QCOMPARE(texts, QStringList({"Select", "Deselect", "|", "Apply to nodes", "Unapply from nodes",
                               "|", "Apply to members", "Unapply from members"}));
  QCOMPARE(w->applyToMembersItem()->toolTip(),
           QStringLiteral("Apply this DOF (release) to members in the current selection at "
                          "whichever end(s) its nodes are also in the current selection"));
  QCOMPARE(w->applyToMembersItem()->statusTip(), w->applyToMembersItem()->toolTip());
  // Nothing is selected yet, so the two member commands must start out disabled.
  QVERIFY(!w->applyToMembersItem()->isEnabled());
  QVERIFY(!w->unapplyFromMembersItem()->isEnabled());
  // Tab reaches every field: each restraint, then its spring, row by row;
  // a click on a restraint leaves the caret where it was.
  QCOMPARE(w->restraintBox(0)->focusPolicy(), Qt::TabFocus);
  // Key presses act on the focused widget of the active window, so the window must be active
  // before Tab can move anything.
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  // Puts the focus in the name field, the starting point from which the first Tab must reach
  // restraint 0.
  QTest::mouseClick(w->nameField()->lineEdit(), Qt::LeftButton);
  for (int k = 0; k < 6; ++k) {
    // The key goes to the window and not to a chosen widget, so Qt passes it to whatever has the
    // focus, as real typing would. Two presses per row visit restraint k and then spring k.
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->restraintBox(k)));
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->springEdit(k)));
  }
  // Tabbing through all twelve fields must not move the window to another DOF.
  QCOMPARE(w->current(), static_cast<abstractEntity *>(f.pin));
  // Space on a restraint stores it at once.
  w->restraintBox(2)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w->windowHandle(), Qt::Key_Space);
  QVERIFY(f.pin->isRestrained(2));
}

void tst_dofWindow::applyAndUnapplyOnNodes() {
  model_t f;
  // N3 starts with another support, so applying has to replace it and undoing has to bring it
  // back, not just clear it.
  f.n[2]->setDOF(f.fixed);
  auto w = openWindow(f.doc, QStringLiteral("pin"));
  f.doc.selectList({f.n[0], f.n[2], f.m[0]});
  // Drops the steps recorded so far, so that the undo below can take back nothing but the apply
  // command.
  f.doc.clearUndo();
  w->slot_menuAboutToBeShown(); // a selection enables the commands
  w->applyItem()->trigger();
  // N1 and N3 are selected and change; N2 and N4 are not and stay bare.
  QCOMPARE(supports(f), QStringLiteral("pin - pin -"));
  QCOMPARE(releases(f), QStringLiteral("-/- -/- -/-")); // the member keeps its releases
  f.doc.undo();                                         // one step
  QCOMPARE(supports(f), QStringLiteral("- - fixed -"));
  // Both nodes went back with the single undo, and nothing may be left behind it.
  QVERIFY(!f.doc.canUndo());

  f.n[0]->setDOF(f.pin);
  entityUpdater().flushPendingUpdates();
  // N1 now holds pin and loses it. N3 is selected too but is back on fixed after the undo, so it
  // keeps its support.
  w->unapplyItem()->trigger(); // only nodes supported by this DOF
  QCOMPARE(supports(f), QStringLiteral("- - fixed -"));
}

void tst_dofWindow::applyAndUnapplyOnMemberEnds() {
  model_t f;
  auto w = openWindow(f.doc, QStringLiteral("pin"));
  // M1 without its nodes; M2 with node N3 (its B); M3 with both.
  f.doc.selectList({f.m[0], f.m[1], f.n[2], f.m[2], f.n[3]});
  f.doc.clearUndo();
  // Triggering a disabled action does nothing, so the menu's opening slot is called first to bring
  // the commands up to date with the selection.
  w->slot_menuAboutToBeShown();
  w->applyToMembersItem()->trigger();
  // A selected node picks the end of a selected member. M1 has neither of its nodes and stays as
  // it is, N3 is end B of M2, and N3 and N4 are both ends of M3.
  QCOMPARE(releases(f), QStringLiteral("-/- -/pin pin/pin"));
  // The selected nodes serve just to choose the ends; they get no support themselves.
  QCOMPARE(supports(f), QStringLiteral("- - - -"));
  f.doc.undo();
  QCOMPARE(releases(f), QStringLiteral("-/- -/- -/-"));
  QVERIFY(!f.doc.canUndo());

  // One case per reason to keep or remove: M2 B and M3 B hold pin at selected nodes, M3 A holds
  // fixed at a selected node, and M1 A holds pin at N1, which is not selected.
  f.m[1]->setDofB(f.pin);
  f.m[2]->setDofA(f.fixed);
  f.m[2]->setDofB(f.pin);
  f.m[0]->setDofA(f.pin);
  entityUpdater().flushPendingUpdates();
  // Only ends that hold this DOF and whose node is selected.
  w->unapplyFromMembersItem()->trigger();
  // M1 keeps pin because N1 is not selected, M3 keeps fixed because it is another DOF, and the two
  // pins at N3 and N4 are gone.
  QCOMPARE(releases(f), QStringLiteral("pin/- -/- fixed/-"));
}

void tst_dofWindow::selectUsersAndMenuState() {
  model_t f;
  auto w = openWindow(f.doc, QStringLiteral("pin"));
  // Unused: neither Select nor Deselect.
  w->slot_menuAboutToBeShown();
  QVERIFY(!w->selectItem()->isEnabled());
  QVERIFY(!w->deselectItem()->isEnabled());
  QVERIFY(!w->applyToMembersItem()->isEnabled());

  // Five users in all: three nodes, plus one member released at end A and one at end B, so a
  // search of a single end would miss one.
  f.n[0]->setDOF(f.pin);
  f.n[1]->setDOF(f.pin);
  f.n[3]->setDOF(f.pin);
  f.m[0]->setDofA(f.pin);
  f.m[2]->setDofB(f.pin);
  entityUpdater().flushPendingUpdates();
  // The commands' states are brought up to date when the menu opens, so the slot is called again
  // after each change and before the states are read.
  w->slot_menuAboutToBeShown();
  QVERIFY(w->selectItem()->isEnabled());
  QVERIFY(!w->deselectItem()->isEnabled());
  w->selectItem()->trigger();
  QCOMPARE(f.doc.selection.items.size(), std::size_t(5));
  // Select picks the users, not the DOF itself.
  QVERIFY(!f.doc.isSelected(f.pin));
  QVERIFY(!f.doc.isSelected(f.m[1]) && !f.doc.isSelected(f.n[2]));
  w->slot_menuAboutToBeShown();
  // With all users selected there is nothing more to select, so only Deselect remains.
  QVERIFY(!w->selectItem()->isEnabled());
  QVERIFY(w->deselectItem()->isEnabled());
  // A non-empty selection enables the member actions with Apply.
  QVERIFY(w->applyItem()->isEnabled());
  QVERIFY(w->applyToMembersItem()->isEnabled());
  QVERIFY(w->unapplyFromMembersItem()->isEnabled());
  // With four of the five users selected, one can still be added and others removed, so both
  // commands are enabled.
  f.doc.deselect(f.m[2]);
  w->slot_menuAboutToBeShown();
  QVERIFY(w->selectItem()->isEnabled());
  QVERIFY(w->deselectItem()->isEnabled());
  // Takes out the four that remain, and since nothing else was selected the selection ends up
  // empty.
  w->deselectItem()->trigger();
  QVERIFY(f.doc.selection.isEmpty());
}

void tst_dofWindow::restraintStoredAtOnce() {
  model_t f;
  auto w = openWindow(f.doc, QStringLiteral("pin"));
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QVERIFY(!f.pin->isRestrained(1));
  QTest::mouseClick(w->restraintBox(1), Qt::LeftButton);
  // Read right after the click, without leaving the box or flushing updates, and the change is
  // already an undo step.
  QVERIFY(f.pin->isRestrained(1));
  QVERIFY(f.doc.canUndo());
  // The boxes take focus from Tab and not from a click, so the caret stays in the field being
  // edited.
  QCOMPARE(QApplication::focusWidget() == w->restraintBox(1), false);
  // The boxes follow the current DOF.
  w->slot_setCurrentIndex(QStringLiteral("fixed"));
  QVERIFY(!w->restraintBox(1)->isChecked());
  w->slot_setCurrentIndex(QStringLiteral("pin"));
  QVERIFY(w->restraintBox(1)->isChecked());
  QVERIFY(!w->grab().isNull());
}

void tst_dofWindow::dragIcons() {
  model_t f;
  auto w = openWindow(f.doc, QStringLiteral("pin"));
  QCOMPARE(w->dragIcon(0)->mimeType(), QStringLiteral("application/x-ormo-dof-node"));
  QCOMPARE(w->dragIcon(1)->mimeType(), QStringLiteral("application/x-ormo-dof-node"));
  QCOMPARE(w->dragIcon(2)->mimeType(), QStringLiteral("application/x-ormo-dof-member"));
  QCOMPARE(w->dragIcon(3)->mimeType(), QStringLiteral("application/x-ormo-dof-member"));
  for (int k = 0; k < 4; ++k) {
    QCOMPARE(w->dragIcon(k)->supportedActions, Qt::DropActions(Qt::LinkAction));
    QCOMPARE(w->dragIcon(k)->defaultAction, Qt::LinkAction);
    QVERIFY(!w->dragIcon(k)->pixmap().isNull());
  }
  QCOMPARE(w->dragIcon(0)->itemName, QStringLiteral("pin"));
  QCOMPARE(w->dragIcon(2)->itemName, QStringLiteral("pin"));
  QCOMPARE(w->dragIcon(1)->itemName, QStringLiteral("<none>"));
  QCOMPARE(w->dragIcon(3)->itemName, QStringLiteral("<none>"));
  // The remove pictures differ from the set ones (the cross).
  QVERIFY(w->dragIcon(0)->pixmap().toImage() != w->dragIcon(1)->pixmap().toImage());
  // On "<new>" the set icons have no name; the remove icons stay enabled.
  w->slot_setCurrentIndex(f.doc.dofModel->count());
  // The index given above, the row count, is one past the last DOF, where "<new>" stands. There is
  // no DOF to drag there, but removing needs none.
  QVERIFY(!w->dragIcon(0)->isEnabled());
  QVERIFY(!w->dragIcon(2)->isEnabled());
  QVERIFY(w->dragIcon(1)->isEnabled());
  QVERIFY(w->dragIcon(3)->isEnabled());
  w->slot_setCurrentIndex(QStringLiteral("fixed"));
  QCOMPARE(w->dragIcon(0)->itemName, QStringLiteral("fixed"));

  // The removing icon's name, dropped on a supported node, leaves it bare.
  f.n[0]->setDOF(f.pin);
  // The pick is set by hand in place of a mouse resting on the node; dropOnPick() takes the node
  // to change from here.
  f.doc.currentPick.entity = f.n[0];
  QMimeData *data = w->dragIcon(1)->makeMimeData(QPoint());
  QVERIFY(f.doc.dropOnPick(data));
  QVERIFY(!f.n[0]->dof);
  // The test made the data and still owns it after the drop, so it is deleted here.
  delete data;
}

void tst_dofWindow::clicks() {
  scriptedPresenter presenter;
  model_t f;
  f.pin->setSpringRate(0, 2500.0); // 2.5 kN/m
  f.fixed->setSpringRate(4, 7000.0);
  // N2 is supported by fixed and M1 is released by pin at its end B, so the clicks below can show
  // which of the two the window picked up.
  f.n[1]->setDOF(f.fixed);
  f.m[0]->setDofB(f.pin);
  entityUpdater().flushPendingUpdates();
  auto w = openWindow(f.doc, QStringLiteral("fixed"));
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  nearestObject_t nearest;
  bool taken = false;
  // The name field goes to the DOF released at the picked end.
  w->nameField()->setFocus(Qt::OtherFocusReason);
  nearest.entity = f.m[0];
  // Part 2 is the member's end B, which holds pin; the window was opened on fixed, so its current
  // entry has to change.
  nearest.part = 2;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QVERIFY(taken);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(f.pin));
  // End A has no release: nothing changes, a bad click.
  w->nameField()->setFocus(Qt::OtherFocusReason);
  nearest.part = 1;
  // Reset first, or the true left by the previous click would hide that this one was refused.
  taken = false;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QVERIFY(!taken);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(f.pin));
  // A spring field copies the clicked support's rate: stored values equal.
  w->slot_setCurrentIndex(QStringLiteral("pin"));
  // The focused field decides what a click fills in: the name field took a DOF, while spring 4
  // takes a rate.
  w->springEdit(4)->setFocus(Qt::OtherFocusReason);
  nearest.entity = f.n[1];
  nearest.part = 0;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QVERIFY(taken);
  // The rate is taken from the same direction of the clicked node's support, 4 from 4, and pin's
  // own rate in direction 0 keeps its value. The stored 7000 is copied as a number, not through
  // displayed text.
  QCOMPARE(f.pin->springRate(4), 7000.0);
  QCOMPARE(f.pin->springRate(0), 2500.0);
}

ORMO_TEST(tst_dofWindow)
#include "tst_dofwindow.moc"
