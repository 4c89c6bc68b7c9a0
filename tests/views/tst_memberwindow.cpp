// The member window: fields and texts, a typed section-type name that
// creates one, clicks and drops, its context menu, swapping ends (one
// member, the selection) and "Sort all" of members.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objthermal.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "scriptedpresenter.h"
#include "views/viewdof.h"
#include "views/viewmember.h"
#include "views/widgetmembersplit.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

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
// The caller owns the window, so deletion on close is switched off; otherwise closing it would
// free it a second time. Activation may finish later, so tests that depend on the focus wait for
// the active window themselves. The document has to outlive the window, which the tests get by
// declaring the frame first.
std::unique_ptr<viewMember> openWindow(document &doc) {
  std::unique_ptr<viewMember> w(new viewMember(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  return w;
}

// A small frame: grouped (so valid) nodes N1 (0,0,0), N2 (4,0,0), N3
// (4,3,0), members M1 N1-N2 and M2 N2-N3, the DOFs pin and slide, the
// section types IPE200 and UB.
struct frame_t {
  // The frame keeps plain pointers to entities made through the document's models and never
  // deletes them itself. They are usable only as long as doc lives.
  document doc;
  groupGroup *group = nullptr;
  objNode *n[3] = {};
  objMember *m1 = nullptr, *m2 = nullptr;
  objDOF *pin = nullptr, *slide = nullptr;
  absSecType *ipe = nullptr, *ub = nullptr;
  // M1 is left bare, with no releases, section or axis, while M2 has all of them. A test can
  // therefore copy from M2 and see at once what reached M1. The lengths are 4 m for M1 and 3 m for
  // M2.
  frame_t() {
    group = doc.groupModel->createEntity(QStringLiteral("G"));
    const double xy[3][2] = {{0, 0}, {4, 0}, {4, 3}};
    for (int k = 0; k < 3; ++k) {
      n[k] = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(k + 1));
      n[k]->setPosition(vector3(xy[k][0], xy[k][1], 0));
      n[k]->joinGroup(group);
    }
    pin = doc.dofModel->createEntity(QStringLiteral("pin"));
    slide = doc.dofModel->createEntity(QStringLiteral("slide"));
    ipe = doc.sectionTypeModel->createEntity(QStringLiteral("IPE200"));
    ub = doc.sectionTypeModel->createEntity(QStringLiteral("UB"));
    m1 = member(QStringLiteral("M1"), n[0], n[1]);
    m2 = member(QStringLiteral("M2"), n[1], n[2]);
    m2->setDofA(pin);
    m2->setDofB(slide);
    m2->setSectionType(ub);
    m2->setAxis(memberAxis_t{memberAxis_t::modeY, nullptr});
    // Queued updates are settled before the undo history is emptied, so a later canUndo() tells
    // about the test's own edits and not about building the frame.
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  // Also used by tests to add members. It neither flushes updates nor clears the undo history, so
  // a test that relies on either must do so after the call.
  objMember *member(const QString &name, objNode *a, objNode *b) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    m->joinGroup(group);
    return m;
  }
};

// Compares the exact text of the menu's own actions and does not descend into submenus. Returns
// null when no entry matches.
QAction *menuEntry(QMenu *menu, const QString &text) {
  for (QAction *a : menu->actions())
    if (a->text() == text)
      return a;
  return nullptr;
}

// Gives an empty name for null, so a missing entity shows up as a failed comparison and not as a
// crash.
QString nameOf(const abstractEntity *e) {
  return e ? e->name() : QString();
}
} // namespace

// Apart from the shell test, which opens a whole main window, each test builds its own frame and
// window, so the tests do not depend on each other's edits.
class tst_memberWindow : public QObject {
  Q_OBJECT
private slots:
  // Qt Test runs this before the other slots, so the standard paths already point to test
  // locations when the first window opens and the user's own settings stay untouched.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void fieldsTextsAndMenu();
  void shellOpensMemberAndDofWindows();
  void typedSectionTypeIsCreated();
  void existingSectionTypeInOtherCase();
  void unknownEndNodeRefusedOnce();
  void clicks_data();
  void clicks();
  void drops();
  void menuState();
  void splitSubmenuSplitsTheCurrentMember();
  void swapEndsTwiceRestores();
  void selectionSwapSkipsInvalidInOneUndoStep();
  void sortAllRenamesByEndNodes();
};

void tst_memberWindow::fieldsTextsAndMenu() {
  frame_t f;
  // The title is set before the window opens, as the window title is built from it.
  f.doc.fileTitle = QStringLiteral("frame.ormo");
  auto w = openWindow(f.doc);
  QCOMPARE(w->windowTitle(), QStringLiteral("Member (frame.ormo) - ORMO"));
  QCOMPARE(
      w->whatsThis(),
      QStringLiteral("<p>Members represent the structural framework and span between nodes.</p>"));
  QCOMPARE(w->settingsGroup(), QStringLiteral("member"));
  QCOMPARE(w->nodeAField()->toolTip(), QStringLiteral("The node at end A"));
  QCOMPARE(w->nodeBField()->toolTip(), QStringLiteral("The node at end B"));
  QCOMPARE(
      w->axisField()->toolTip(),
      QStringLiteral("The direction of the major axis. See \"What's This\" for more information."));
  QVERIFY(w->axisField()->whatsThis().startsWith(
      QStringLiteral("<p>The major axis is that pointing \"upwards\"")));
  QCOMPARE(w->axisNodeField()->toolTip(),
           QStringLiteral("If the major axis points to a node, then this is that node"));
  QCOMPARE(w->sectionTypeField()->toolTip(),
           QStringLiteral("Section type, defining the size, shape, and properties"));
  QCOMPARE(w->releaseAField()->toolTip(),
           QStringLiteral("The applied release at end A, or empty if fully fixed"));
  QCOMPARE(w->releaseBField()->toolTip(),
           QStringLiteral("The applied release at end B, or empty if fully fixed"));
  QCOMPARE(w->groupField()->toolTip(), QStringLiteral("The groups to which this member belongs"));
  QStringList labels;
  for (QLabel *l : w->findChildren<QLabel *>())
    labels << l->text();
  for (const char *text :
       {"Name", "Node A", "Node B", "Maj. axis", "Section", "Release A", "Release B"})
    QVERIFY2(labels.contains(QString::fromLatin1(text)), text);

  // The axis choice and its validator.
  QStringList axes;
  for (int i = 0; i < w->axisField()->count(); ++i)
    axes << w->axisField()->itemText(i);
  QCOMPARE(axes, QStringList({"Node", "X", "Y", "Z"}));
  QVERIFY(!w->axisField()->completer());
  // validate() takes its text and position by reference and may change them, hence the two
  // variables.
  QString typed = QStringLiteral("W");
  int pos = 1;
  QCOMPARE(w->axisField()->validator()->validate(typed, pos), QValidator::Invalid);
  // Click focus keeps the axis node out of the Tab chain; it is reached by a click or when the
  // axis field hands the focus on.
  QCOMPARE(w->axisNodeField()->focusPolicy(), Qt::ClickFocus);
  // Releases list user and library DOFs; section types only the user's.
  QVERIFY(!w->releaseAField()->isEditable());
  QVERIFY(w->sectionTypeField()->isEditable());

  // Freeze defaults: name, releases and (hidden) groups frozen.
  QList<QAbstractButton *> toggles;
  // Only direct children are searched, and they come in creation order. The positions below depend
  // on that order: 0 is the name, 1 to 4 are the nodes, axis and section, 5 and 6 the releases, 7
  // the groups.
  for (QObject *child : w->children())
    if (auto *b = qobject_cast<QAbstractButton *>(child))
      if (b->isCheckable())
        toggles << b;
  QCOMPARE(toggles.size(), 8);
  const bool frozen[8] = {true, false, false, false, false, true, true, true};
  for (int i = 0; i < 8; ++i)
    QCOMPARE(toggles[i]->isChecked(), frozen[i]);
  QVERIFY(toggles[7]->isHidden());

  // The menu: the base entries, then these, in this order.
  QStringList entries;
  for (QAction *a : w->itemMenu()->actions())
    entries << a->text();
  // Counting from the end keeps this check independent of how many base entries come before the
  // six.
  QCOMPARE(entries.mid(entries.size() - 6), QStringList({"Swap ends", "Sort all", "Renumber all",
                                                         "Consolidate all", "Split", "Selection"}));
  const QList<QAction *> actions = w->itemMenu()->actions();
  QCOMPARE(actions[actions.size() - 6]->toolTip(),
           QStringLiteral("Swaps the nodes A and B of the member, preserving releases and "
                          "loading conditions"));
  QCOMPARE(actions[actions.size() - 5]->toolTip(),
           QStringLiteral("Swaps all member ends around from low to high and sorts the members "
                          "in alphanumerical order."));
  QCOMPARE(actions[actions.size() - 4]->toolTip(),
           QStringLiteral("Renumbers all members whose names contain only a single number."));
  QCOMPARE(w->selectionSwapEndsItem()->toolTip(),
           QStringLiteral("Swaps the nodes A and B of all selected members, preserving releases "
                          "and loading conditions"));
  // The Selection submenu, the last entry, holds the swap action and nothing else.
  QCOMPARE(actions.last()->menu()->actions(), QList<QAction *>{w->selectionSwapEndsItem()});
  // Split starts disabled. It is enabled when the menu is about to be shown and the current member
  // qualifies, as menuState checks.
  QVERIFY(!w->splitItem()->isEnabled());
}

void tst_memberWindow::shellOpensMemberAndDofWindows() {
  mainWindow shell;
  // The new document supplies the "untitled.ormo" that both window titles must show.
  shell.slot_fileNew();
  for (const windowKind kind : {windowKind::member, windowKind::dof}) {
    QVERIFY(shell.hasOpener(kind));
    QVERIFY(shell.openerAction(kind)->isEnabled());
    shell.openerAction(kind)->trigger();
  }
  // The windows are found as descendants of the shell, so this also checks that the openers parent
  // them there.
  viewMember *m = shell.findChild<viewMember *>();
  viewDOF *d = shell.findChild<viewDOF *>();
  QVERIFY(m && d);
  QCOMPARE(m->windowTitle(), QStringLiteral("Member (untitled.ormo) - ORMO"));
  QCOMPARE(d->windowTitle(), QStringLiteral("DOF (untitled.ormo) - ORMO"));
  QVERIFY(m->isVisible() && d->isVisible());
  shell.close();
}

void tst_memberWindow::typedSectionTypeIsCreated() {
  // Created before the window, so it is in place for every message and is destroyed after the
  // window.
  scriptedPresenter presenter;
  frame_t f;
  auto w = openWindow(f.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("M1"));
  // The row is kept to show later that creating the type and returning the focus did not move the
  // window to another member.
  const int row = w->itemMapper()->currentIndex();
  QComboBox *section = w->sectionTypeField();
  QTest::mouseClick(section, Qt::LeftButton);
  section->setFocus(Qt::OtherFocusReason);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(section));
  // Selecting the old text makes the typed name replace it; otherwise the keys would be added to
  // what the field holds.
  section->lineEdit()->selectAll();
  QTest::keyClicks(section, QStringLiteral("HEB300"));
  // Leaving the field is what commits the typed name, so the new type exists only after this key.
  QTest::keyClick(section, Qt::Key_Tab);
  auto *made = static_cast<absSecType *>(f.doc.sectionTypeModel->findByName("HEB300"));
  QVERIFY(made);
  QCOMPARE(f.m1->sectionType, made);
  QCOMPARE(presenter.texts(),
           QStringList{"A new Section Type has been created but requires a definition."});
  QCOMPARE(presenter.shown.first().kind, messagePresenter::information);
  // The focus comes back into Section, on the same member.
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(section));
  QCOMPARE(w->itemMapper()->currentIndex(), row);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(f.m1));
  QCOMPARE(section->currentText(), QStringLiteral("HEB300"));
}

void tst_memberWindow::existingSectionTypeInOtherCase() {
  scriptedPresenter presenter;
  frame_t f;
  auto w = openWindow(f.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("M1"));
  // The frame has two types, IPE200 and UB. The count must still be 2 after "ipe200" is typed,
  // because the name is matched without regard to case.
  const int types = f.doc.sectionTypeModel->count();
  QComboBox *section = w->sectionTypeField();
  section->setFocus(Qt::OtherFocusReason);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(section));
  section->lineEdit()->selectAll();
  QTest::keyClicks(section, QStringLiteral("ipe200"));
  QTest::keyClick(section, Qt::Key_Tab);
  QCOMPARE(f.doc.sectionTypeModel->count(), types);
  QVERIFY(!presenter.texts().contains(
      QStringLiteral("A new Section Type has been created but requires a definition.")));
}

// A typed end node that names nothing is refused once: the field shows the
// kept node again, so leaving it later offers nothing more.
void tst_memberWindow::unknownEndNodeRefusedOnce() {
  scriptedPresenter presenter;
  frame_t f;
  auto w = openWindow(f.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("M1"));
  QComboBox *nodeA = w->nodeAField();
  nodeA->setFocus(Qt::OtherFocusReason);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nodeA));
  nodeA->lineEdit()->selectAll();
  QTest::keyClicks(nodeA, QStringLiteral("nosuch"));
  // Tab commits the text. The lookup fails, one message is shown, and both the member and the
  // field go back to N1.
  QTest::keyClick(nodeA, Qt::Key_Tab);
  QCOMPARE(presenter.texts(), QStringList{"There is no node named \"nosuch\"."});
  QCOMPARE(f.m1->nodeA, f.n[0]);
  QCOMPARE(nodeA->currentText(), QStringLiteral("N1"));
  // Visits the field a second time without typing. If "nosuch" were still in it, leaving would
  // bring a second message and the count below would be 2.
  nodeA->setFocus(Qt::OtherFocusReason);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(nodeA));
  w->sectionTypeField()->setFocus(Qt::OtherFocusReason);
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->sectionTypeField()));
  QCOMPARE(presenter.texts().size(), 1);
  // A refused name must leave no undo step; the history was empty once the frame was built.
  QVERIFY(!f.doc.canUndo());
}

// What a click on N3, on member M2 (releases pin/slide, section UB, axis Y)
// or on a DOF does to the focused field of M1. An axis node makes the mode
// "Node". A taken click moves the focus on: past Section (the last field
// in the focus chain) to the next member.
void tst_memberWindow::clicks_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("clicked");
  QTest::addColumn<bool>("handled");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("m1"); // A B mode axis-node releaseA releaseB section
  // An empty text means that the focus is not checked for that row.
  QTest::addColumn<QString>("focusAfter");
  // The state of M1 as the frame builds it, for rows where the click must not change it. A dash
  // stands for an unset value.
  const QString plain = QStringLiteral("N1 N2 - - - - -");
  // In the name field a member click is navigation: the window turns to M2 and M1 stays as it was.
  // A node has no meaning there and is refused.
  QTest::newRow("name: a member shows it") << "name"
                                           << "M2" << true << "M2" << plain << "";
  QTest::newRow("name: a node is refused") << "name"
                                           << "N3" << false << "M1" << plain << "name";
  QTest::newRow("Node A from a node") << "nodeA"
                                      << "N3" << true << "M1"
                                      << "N3 N2 - - - - -"
                                      << "";
  QTest::newRow("Node B from a node") << "nodeB"
                                      << "N3" << true << "M1"
                                      << "N1 N3 - - - - -"
                                      << "";
  QTest::newRow("Node A from a member") << "nodeA"
                                        << "M2" << false << "M1" << plain << "nodeA";
  // A node sets both parts of the axis, the mode and the node N3, whereas a member hands over its
  // own axis, here Y with no node.
  QTest::newRow("axis from a node") << "axis"
                                    << "N3" << true << "M1"
                                    << "N1 N2 Node N3 - - -"
                                    << "section";
  QTest::newRow("axis from a member") << "axis"
                                      << "M2" << true << "M1"
                                      << "N1 N2 Y - - - -"
                                      << "section";
  // Each release field takes the release of the same end of the clicked member: A gets pin, B gets
  // slide.
  QTest::newRow("Release A from a member") << "releaseA"
                                           << "M2" << true << "M1"
                                           << "N1 N2 - - pin - -"
                                           << "";
  QTest::newRow("Release B from a member") << "releaseB"
                                           << "M2" << true << "M1"
                                           << "N1 N2 - - - slide -"
                                           << "";
  QTest::newRow("Release A from a node") << "releaseA"
                                         << "N3" << false << "M1" << plain << "releaseA";
  QTest::newRow("Section from a member") << "section"
                                         << "M2" << true << "M2"
                                         << "N1 N2 - - - - UB"
                                         << "";
  QTest::newRow("Section from a DOF") << "section"
                                      << "pin" << false << "M1" << plain << "section";
}

void tst_memberWindow::clicks() {
  QFETCH(QString, field);
  QFETCH(QString, clicked);
  QFETCH(bool, handled);
  QFETCH(QString, shown);
  QFETCH(QString, m1);
  QFETCH(QString, focusAfter);
  scriptedPresenter presenter;
  frame_t f;
  auto w = openWindow(f.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("M1"));
  QMap<QString, QWidget *> fields{
      {"name", w->nameField()},          {"nodeA", w->nodeAField()},
      {"nodeB", w->nodeBField()},        {"axis", w->axisField()},
      {"releaseA", w->releaseAField()},  {"releaseB", w->releaseBField()},
      {"section", w->sectionTypeField()}};
  // The focused field decides what the click means, so it is set before the click is delivered.
  fields[field]->setFocus(Qt::OtherFocusReason);
  nearestObject_t nearest;
  nearest.entity = clicked == "M2"    ? static_cast<abstractEntity *>(f.m2)
                   : clicked == "N3"  ? static_cast<abstractEntity *>(f.n[2])
                   : clicked == "pin" ? static_cast<abstractEntity *>(f.pin)
                                      : nullptr;
  // The two outcomes exclude each other: a taken click sends no bad-click signal, and a refused
  // one sends exactly one.
  QSignalSpy bad(w.get(), &viewBaseclass::signal_badClick);
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  bool taken = false;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QCOMPARE(taken, handled);
  QCOMPARE(bad.count(), handled ? 0 : 1);
  QCOMPARE(nameOf(w->current()), shown);
  // Pending updates are applied before M1 is read back.
  entityUpdater().flushPendingUpdates();
  const memberAxis_t axis = f.m1->axis();
  // Indexed by the axis mode, so the order of these texts must follow the values of the
  // enumeration: modeY has to select "Y" at index 3.
  const QString modes[5] = {"-", "Node", "X", "Y", "Z"};
  // Joins seven words in the order of the m1 column. An axis copied from M2 reads "N1 N2 Y - - -
  // -".
  const QString state =
      QStringList({nameOf(f.m1->nodeA), nameOf(f.m1->nodeB), modes[axis.mode],
                   axis.node ? axis.node->name() : "-", f.m1->dofA ? f.m1->dofA->name() : "-",
                   f.m1->dofB ? f.m1->dofB->name() : "-",
                   f.m1->sectionType ? f.m1->sectionType->name() : "-"})
          .join(' ');
  QCOMPARE(state, m1);
  // The axis field hands the focus to the axis node, and the taken click
  // moves it on from there; a refusal keeps it.
  if (!focusAfter.isEmpty())
    QCOMPARE(QApplication::focusWidget(), fields[focusAfter]);
}

void tst_memberWindow::drops() {
  scriptedPresenter presenter;
  frame_t f;
  auto w = openWindow(f.doc);
  w->slot_setCurrentIndex(QStringLiteral("M1"));
  // The format says what kind of thing is dropped and the data holds its name. The unique_ptr
  // keeps ownership, as the fields only receive a raw pointer.
  auto mime = [](const char *format, const char *name) {
    auto *d = new QMimeData;
    d->setData(QString::fromLatin1(format), QByteArray(name));
    d->setText(QString::fromLatin1(name));
    return std::unique_ptr<QMimeData>(d);
  };
  auto release = mime("application/x-ormo-dof-member", "slide");
  auto sectype = mime("application/x-ormo-sectype", "UB");
  // Each field accepts only its own kind: a release is refused by a node field, and a section type
  // by a release field. Neither attempt may change M1.
  QVERIFY(!w->dropOnChildField(w->nodeAField(), release.get()));
  QVERIFY(!w->dropOnChildField(w->releaseAField(), sectype.get()));
  QVERIFY(!f.m1->dofA && !f.m1->sectionType);
  QCOMPARE(f.m1->nodeA, f.n[0]);
  // Only the end that was dropped on changes, so release A must still be empty after this drop.
  QVERIFY(w->dropOnChildField(w->releaseBField(), release.get()));
  QCOMPARE(f.m1->dofB, f.slide);
  QVERIFY(!f.m1->dofA);
  QVERIFY(w->dropOnChildField(w->releaseAField(), release.get()));
  QCOMPARE(f.m1->dofA, f.slide);
  QVERIFY(w->dropOnChildField(w->sectionTypeField(), sectype.get()));
  QCOMPARE(f.m1->sectionType, f.ub);
  // The pin exists in the document, but the format marks it as a node DOF. The format alone makes
  // the release field refuse it, and the earlier slide stays.
  auto nodeDof = mime("application/x-ormo-dof-node", "pin");
  QVERIFY(!w->dropOnChildField(w->releaseAField(), nodeDof.get()));
  QCOMPARE(f.m1->dofA, f.slide);
}

void tst_memberWindow::menuState() {
  frame_t f;
  auto w = openWindow(f.doc);
  // The index just past the last member is the "<new>" row, where there is no member to swap or
  // split.
  w->slot_setCurrentIndex(f.doc.memberModel->count()); // "<new>"
  // The slot is called directly because the menu is never opened here. The enabled states are
  // refreshed by it, so it is repeated after each change.
  w->slot_menuAboutToBeShown();
  QVERIFY(!w->swapEndsItem()->isEnabled());
  QVERIFY(!w->splitItem()->isEnabled());
  w->slot_setCurrentIndex(QStringLiteral("M1"));
  w->slot_menuAboutToBeShown();
  QVERIFY(w->swapEndsItem()->isEnabled());
  QVERIFY(w->splitItem()->isEnabled());
  // An end node that is not valid (in no group) keeps Split off.
  f.n[1]->leaveAllGroups();
  w->slot_menuAboutToBeShown();
  // Swapping needs only a current member, while Split also needs two valid end nodes.
  QVERIFY(w->swapEndsItem()->isEnabled());
  QVERIFY(!w->splitItem()->isEnabled());
  // So does a missing end.
  f.n[1]->joinGroup(f.group);
  // N2 has rejoined its group by now, so the missing node is the one reason left for Split to be
  // off.
  f.m1->setNodeB(nullptr);
  w->slot_menuAboutToBeShown();
  QVERIFY(!w->splitItem()->isEnabled());
}

void tst_memberWindow::splitSubmenuSplitsTheCurrentMember() {
  scriptedPresenter presenter;
  frame_t f;
  auto w = openWindow(f.doc);
  w->slot_setCurrentIndex(QStringLiteral("M1"));
  // This call hands the length of the current member to the panel; M1 is 4 m long, so the distance
  // field shows the half, 2.0.
  w->slot_menuAboutToBeShown();
  widgetMemberSplit *panel = w->splitPanel();
  QVERIFY(panel);
  QCOMPARE(w->splitItem()->actions().size(), 1);
  QVERIFY(panel->isEnabled()); // the member's 4 m reached it
  QCOMPARE(panel->distanceSpin->value(), 2.0);
  QCOMPARE(panel->count(), 3);
  // Two equal fragments: one more node and member, M1 half as long.
  panel->fragmentsSpin->setValue(2);
  // click() works although the submenu is not open, but it does nothing on a disabled button, so
  // the panel has to be enabled first.
  panel->widget(0)->findChild<QPushButton *>()->click();
  entityUpdater().flushPendingUpdates();
  // Two members become three and three nodes become four. M1 itself is kept and shortened from 4 m
  // to 2 m.
  QCOMPARE(f.doc.memberModel->count(), 3);
  QCOMPARE(f.doc.nodeModel->count(), 4);
  QCOMPARE(f.m1->length, 2.0);
  // A quarter from end B of what is left.
  w->slot_menuAboutToBeShown();
  // The second refresh passes on the new length of 2 m, so the distance is now 1.0.
  QCOMPARE(panel->distanceSpin->value(), 1.0);
  panel->fractionSpin->setValue(25);
  panel->fractionEndCombo->setCurrentIndex(1);
  panel->widget(1)->findChild<QPushButton *>()->click();
  entityUpdater().flushPendingUpdates();
  QCOMPARE(f.doc.memberModel->count(), 4);
  // 25 % of 2 m measured from end B puts the cut 0.5 m from B, and M1 keeps the remaining 1.5 m.
  QCOMPARE(f.m1->length, 1.5);
}

void tst_memberWindow::swapEndsTwiceRestores() {
  frame_t f;
  objDistLoad *load = f.doc.distLoadModel->createEntity(QStringLiteral("L1"));
  load->setMember(f.m2);
  // The two ends get different values, for the load as for the temperatures, since equal ones
  // would hide a swap that forgot them.
  load->linearA = vector3(0, -1000, 0);
  load->linearB = vector3(0, -3000, 0);
  objThermal *heat = f.doc.thermalModel->createEntity(QStringLiteral("T1"));
  heat->setMember(f.m2);
  heat->setTa(10);
  heat->setTb(30);
  entityUpdater().flushPendingUpdates();
  f.doc.clearUndo();
  auto w = openWindow(f.doc);
  w->slot_setCurrentIndex(QStringLiteral("M2"));
  QSignalSpy changed(f.doc.memberModel, &modelBaseclass_statics::signal_modelChanged);
  w->swapEndsItem()->trigger();
  // Everything bound to an end moves with its node: N3 is now end A and still has the slide
  // release, the -3000 load and the temperature 30.
  QCOMPARE(f.m2->nodeA, f.n[2]);
  QCOMPARE(f.m2->nodeB, f.n[1]);
  QCOMPARE(f.m2->dofA, f.slide);
  QCOMPARE(f.m2->dofB, f.pin);
  QCOMPARE(load->linearA.y(), -3000.0);
  QCOMPARE(heat->ta, 30.0);
  QVERIFY(changed.count() >= 1);
  QVERIFY(f.doc.canUndo());
  // A second swap must bring back every value exactly. The section type belongs to no end and
  // stays the same throughout.
  w->swapEndsItem()->trigger();
  QCOMPARE(f.m2->nodeA, f.n[1]);
  QCOMPARE(f.m2->nodeB, f.n[2]);
  QCOMPARE(f.m2->dofA, f.pin);
  QCOMPARE(f.m2->dofB, f.slide);
  QCOMPARE(load->linearA.y(), -1000.0);
  QCOMPARE(load->linearB.y(), -3000.0);
  QCOMPARE(heat->ta, 10.0);
  QCOMPARE(heat->tb, 30.0);
  QCOMPARE(f.m2->sectionType, f.ub);
}

void tst_memberWindow::selectionSwapSkipsInvalidInOneUndoStep() {
  frame_t f;
  objNode *loose = f.doc.nodeModel->createEntity(QStringLiteral("N9")); // in no group
  // M3 ends at N9, which is in no group and so not valid. That makes it the member the swap must
  // pass over.
  objMember *m3 = f.member(QStringLiteral("M3"), f.n[2], loose);
  entityUpdater().flushPendingUpdates();
  auto w = openWindow(f.doc);
  // The selection mixes valid members, an invalid one and a node, to show that the swap picks out
  // the members it can handle.
  f.doc.selectList({f.m1, f.n[0], m3, f.m2});
  // Cleared after the extra entities are made, so the swap is the only thing left to undo.
  f.doc.clearUndo();
  w->selectionSwapEndsItem()->trigger();
  QCOMPARE(f.m1->nodeA, f.n[1]);
  QCOMPARE(f.m2->nodeA, f.n[2]);
  QCOMPARE(m3->nodeA, f.n[2]); // an invalid end: left alone
  QCOMPARE(f.n[0]->computedPosition(), vector3(0, 0, 0));
  // One undo restores both M1 and M2, and the empty history afterwards proves that the two swaps
  // were recorded as a single step.
  f.doc.undo();
  QCOMPARE(f.m1->nodeA, f.n[0]);
  QCOMPARE(f.m2->nodeA, f.n[1]);
  QCOMPARE(m3->nodeA, f.n[2]);
  QVERIFY(!f.doc.canUndo());
}

void tst_memberWindow::sortAllRenamesByEndNodes() {
  frame_t f;
  // M7 on N2-N3 and M1 on N1-N2 already; B1 on N1-N3 has another pattern.
  f.m2->setName(QStringLiteral("M7"));
  // B1 and M3 span the same nodes, so only the pattern of the name can explain why one is sorted
  // and the other is not.
  objMember *b1 = f.member(QStringLiteral("B1"), f.n[0], f.n[2]);
  objMember *m3 = f.member(QStringLiteral("M3"), f.n[0], f.n[2]);
  f.m1->setName(QStringLiteral("M12"));
  auto w = openWindow(f.doc);
  QAction *sort = menuEntry(w->itemMenu(), QStringLiteral("Sort all"));
  QVERIFY(sort);
  // Sorting reuses the names in use. M3, M7 and M12, in numeric order, are handed to the members
  // in the order of their end nodes, so the gaps in the numbering remain.
  sort->trigger();
  // By node A, then node B: M12 (N1-N2), M3 (N1-N3), M7 (N2-N3).
  QCOMPARE(f.m1->name(), QStringLiteral("M3"));
  QCOMPARE(m3->name(), QStringLiteral("M7"));
  QCOMPARE(f.m2->name(), QStringLiteral("M12"));
  QCOMPARE(b1->name(), QStringLiteral("B1"));
  // Ends are left as they were.
  QCOMPARE(f.m2->nodeA, f.n[1]);
  // The window's list follows the new names.
  QStringList shown;
  for (int i = 0; i < w->nameField()->count(); ++i)
    shown << w->nameField()->itemText(i);
  // Numbers are compared by value, since plain text order would put M12 before M3. Only the first
  // four rows are compared, as the list also has a "<new>" row after the members.
  QCOMPARE(shown.mid(0, 4), QStringList({"B1", "M3", "M7", "M12"}));
  QAction *renumber = menuEntry(w->itemMenu(), QStringLiteral("Renumber all"));
  // Renumbering closes the gaps but keeps the order: M3, M7 and M12 become M1, M2 and M3.
  renumber->trigger();
  QCOMPARE(f.m1->name(), QStringLiteral("M1"));
  QCOMPARE(m3->name(), QStringLiteral("M2"));
  QCOMPARE(f.m2->name(), QStringLiteral("M3"));
}

ORMO_TEST(tst_memberWindow)
#include "tst_memberwindow.moc"
