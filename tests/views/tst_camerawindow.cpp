// The camera window: its fields over the camera table, the mode that turns
// the page, the node and group choosers, what clicks in the 3D view fill in,
// a library camera that cannot be edited, and undo of an edit.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "scriptedpresenter.h"
#include "views/viewcamera.h"
#include "views_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardPaths>
#include <memory>

namespace {
// A document with a small set of nodes, groups and cameras, and a camera window over it. The
// window is declared after the document, so it is destroyed first, while the document it points to
// still lives.
struct cameraFixture {
  document doc;
  objNode *n1, *n2, *lone;
  objMember *m1;
  groupGroup *a, *b, *flight;
  absCamera *c1, *c2;
  std::unique_ptr<viewCamera> window;
  cameraFixture() {
    n1 = doc.nodeModel->createEntity(QStringLiteral("N1"));
    n2 = doc.nodeModel->createEntity(QStringLiteral("N2"));
    // The name N10 is there for the order of the choosers: as plain text it would come before N2.
    lone = doc.nodeModel->createEntity(QStringLiteral("N10"));
    // The "L" flag marks a library entity, which the choosers must leave out.
    doc.nodeModel->createEntity(QStringLiteral("LIB"))->link->flags = QStringLiteral("L");
    m1 = doc.memberModel->createEntity(QStringLiteral("M1"));
    // Made before "a", so that a sorted list differs from the order of creation.
    b = doc.groupModel->createEntity(QStringLiteral("b"));
    a = doc.groupModel->createEntity(QStringLiteral("a"));
    flight = doc.groupModel->createEntity(QStringLiteral("flight"));
    doc.groupModel->createEntity(QStringLiteral("libgroup"))->link->flags = QStringLiteral("L");
    // Joined to "b" before "a", yet a click on M1 is expected to give "a": its first group does
    // not depend on the order of joining.
    m1->joinGroup(b);
    m1->joinGroup(a);
    n2->joinGroup(flight);
    // C0 is given no references, so no click on a node or member can lead to it; the clicks on the
    // name field start from here.
    doc.cameraModel->createEntity(QStringLiteral("C0"));
    c1 = doc.cameraModel->createEntity(QStringLiteral("C1"));
    c1->setPositionNode(n1);
    c2 = doc.cameraModel->createEntity(QStringLiteral("C2"));
    // C2 has the groups mode with just one of its two groups set.
    c2->setMode(absCamera::modeGroups);
    c2->setPositionGroup(flight);
    // Done before the window is built, so that it starts on settled data.
    entityUpdater().flushPendingUpdates();
    window = std::make_unique<viewCamera>(&doc, doc.cameraModel, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // Reads the texts from the combo's model. Fields 0 and 1 are the nodes at and towards, fields 2
  // and 3 the groups along and looked at.
  QStringList choices(int field) const {
    QStringList out;
    const QComboBox *combo = window->referenceField(field);
    for (int i = 0; i < combo->count(); ++i)
      out << combo->model()->index(i, 0).data(Qt::DisplayRole).toString();
    return out;
  }
};
} // namespace

class tst_cameraWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void fieldsMappedToColumns() {
    cameraFixture f;
    viewCamera &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Camera (untitled.ormo) - ORMO"));
    QCOMPARE(w.settingsGroup(), QStringLiteral("camera"));
    QStringList modes;
    for (int i = 0; i < w.modeField()->count(); ++i)
      modes << w.modeField()->itemText(i);
    QCOMPARE(modes, (QStringList{"Static (coordinates)", "Static (nodes)", "Dynamic"}));
    QVERIFY(!w.modeField()->isEditable());
    QCOMPARE(w.modeField()->toolTip(),
             QStringLiteral("The type of camera, either static or dynamic."));
    QDataWidgetMapper *m = w.itemMapper();
    // The table's columns run in the order of the fields: 1 the mode, 2 to 7 the points, 8 to 11
    // the references, 12 the period. A column put in between shifts all that follow.
    QCOMPARE(m->mappedSection(w.modeField()), 1);
    for (int i = 0; i < 6; ++i)
      QCOMPARE(m->mappedSection(w.pointField(i)), 2 + i);
    for (int i = 0; i < 4; ++i)
      QCOMPARE(m->mappedSection(w.referenceField(i)), 8 + i);
    QCOMPARE(m->mappedSection(w.periodField()), 12);
    QCOMPARE(w.pages()->count(), 3);
    // The fields show the current camera.
    w.slot_setCurrentIndex(QStringLiteral("C2"));
    QCOMPARE(w.modeField()->currentText(), QStringLiteral("Dynamic"));
    QCOMPARE(w.referenceField(2)->currentText(), QStringLiteral("flight"));
    // The period is stored as 2000 and shown in units of a thousand with one decimal.
    QCOMPARE(w.periodField()->text(), QStringLiteral("2.0"));
  }

  void shellOpensIt() {
    mainWindow shell;
    // The new document comes first; the action for opening the window is checked against it.
    shell.slot_fileNew();
    QVERIFY(shell.openerAction(windowKind::camera)->isEnabled());
    auto *w = qobject_cast<viewCamera *>(shell.slot_openCameraView());
    QVERIFY(w);
    QVERIFY(w->isVisible());
    shell.close();
  }

  void modeTurnsThePage() {
    cameraFixture f;
    viewCamera &w = *f.window;
    w.slot_setCurrentIndex(QStringLiteral("C1"));
    QCOMPARE(w.pages()->currentIndex(), 0);
    QVERIFY(activate(&w));
    // Choosing "Dynamic" in the combo writes the mode.
    w.modeField()->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it.
    emit w.modeField()->activated(2);
    // C1 has no groups at this point, and the mode is taken all the same.
    QCOMPARE(f.c1->mode, int(absCamera::modeGroups));
    QCOMPARE(w.pages()->currentIndex(), 2);
    // A mode set in the table brings the page along.
    const QModelIndex mode = f.doc.cameraModel->index(f.doc.cameraModel->rowOf(f.c1), 1);
    // Now the other way round: the change is made in the table, and both the combo and the page
    // have to follow it.
    QVERIFY(f.doc.cameraModel->setData(mode, QStringLiteral("Static (nodes)"), Qt::EditRole));
    QCOMPARE(w.modeField()->currentText(), QStringLiteral("Static (nodes)"));
    QCOMPARE(w.pages()->currentIndex(), 1);
  }

  void choosersListOwnEntities() {
    cameraFixture f;
    const QStringList nodes = {"N1", "N2", "N10", "<none>"};
    const QStringList groups = {"a", "b", "flight", "<none>"};
    QCOMPARE(f.choices(0), nodes);
    QCOMPARE(f.choices(1), nodes);
    QCOMPARE(f.choices(2), groups);
    QCOMPARE(f.choices(3), groups);
    // They follow the tables.
    f.doc.nodeModel->createEntity(QStringLiteral("N3"));
    // The new node goes to its sorted place before N10, not to the end.
    QCOMPARE(f.choices(0), (QStringList{"N1", "N2", "N3", "N10", "<none>"}));
  }

  // Each row gives the field with the caret, what is clicked, whether the window takes the click,
  // the camera current afterwards, and C1's references as position node, focus node, position
  // group, focus group, with "-" for none.
  void clicks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("c1References");
    // In the name field a click looks for a camera that uses the node: from C0 it goes to C1,
    // which stands on N1. No reference changes.
    QTest::newRow("name: a node a camera stands on") << "name"
                                                     << "N1" << true << "C1"
                                                     << "N1,-,-,-";
    // No camera names N2 itself, but N2 is in "flight", the group C2 moves along.
    QTest::newRow("name: a node in a flight group") << "name"
                                                    << "N2" << true << "C2"
                                                    << "N1,-,-,-";
    // N10 is in no group and under no camera, so the click is not taken and C0 stays.
    QTest::newRow("name: nothing uses it") << "name"
                                           << "N10" << false << "C0"
                                           << "N1,-,-,-";
    QTest::newRow("at node: a node") << "at node"
                                     << "N2" << true << "C1"
                                     << "N2,-,-,-";
    QTest::newRow("towards node: a node") << "towards node"
                                          << "N10" << true << "C1"
                                          << "N1,N10,-,-";
    // A node field does not take a member, and N1 stays in place.
    QTest::newRow("at node: a member") << "at node"
                                       << "M1" << false << "C1"
                                       << "N1,-,-,-";
    QTest::newRow("along group: a member's first group") << "along group"
                                                         << "M1" << true << "C1"
                                                         << "N1,-,a,-";
    // The group fields take a node as well as a member, and fill in a group it belongs to.
    QTest::newRow("looking at group: a node's group") << "looking at group"
                                                      << "N2" << true << "C1"
                                                      << "N1,-,-,flight";
    // A coordinate field leaves the click alone.
    QTest::newRow("X: a node") << "X"
                               << "N2" << false << "C1"
                               << "N1,-,-,-";
  }
  void clicks() {
    QFETCH(QString, field);
    QFETCH(QString, clicked);
    QFETCH(bool, handled);
    QFETCH(QString, current);
    QFETCH(QString, c1References);
    cameraFixture f;
    scriptedPresenter presenter;
    viewCamera &w = *f.window;
    // The name field starts on C0, so that a move to C1 or C2 can be seen; the other fields edit
    // C1.
    w.slot_setCurrentIndex(field == "name" ? QStringLiteral("C0") : QStringLiteral("C1"));
    const QMap<QString, QWidget *> fields = {{"name", w.nameField()},
                                             {"at node", w.referenceField(0)},
                                             {"towards node", w.referenceField(1)},
                                             {"along group", w.referenceField(2)},
                                             {"looking at group", w.referenceField(3)},
                                             {"X", w.pointField(0)}};
    nearestObject_t nearest;
    // M1 is in the member table, so it cannot be found by name among the nodes.
    nearest.entity = clicked == "M1" ? static_cast<abstractEntity *>(f.m1)
                                     : f.doc.nodeModel->findByName(clicked);
    mouseClicked_t click;
    click.buttons = Qt::LeftButton;
    QCOMPARE(w.objectClickedReference(fields.value(field), &click, &nearest, nullptr), handled);
    QCOMPARE(w.current()->name(), current);
    entityUpdater().flushPendingUpdates();
    auto name = [](const abstractEntity *e) { return e ? e->name() : QStringLiteral("-"); };
    QCOMPARE(QStringList({name(f.c1->positionNode), name(f.c1->focusNode),
                          name(f.c1->positionGroup), name(f.c1->focusGroup)})
                 .join(','),
             c1References);
    // A click that is not taken must pass without a message box too.
    QCOMPARE(presenter.shown.size(), 0);
  }

  void clickOnGrouplessNodeClearsGroup() {
    cameraFixture f;
    scriptedPresenter presenter;
    viewCamera &w = *f.window;
    w.slot_setCurrentIndex(QStringLiteral("C2"));
    nearestObject_t nearest;
    nearest.entity = f.lone;
    // The click counts as handled although the node has no group: the field is emptied, and C2
    // loses "flight". No mouse data is needed for this.
    QVERIFY(w.objectClickedReference(w.referenceField(2), nullptr, &nearest, nullptr));
    QVERIFY(!f.c2->positionGroup);
  }

  void libraryCameraReadOnly() {
    cameraFixture f;
    // The flag is set after the window was built, so C1 is chosen afterwards to make the window
    // look at it.
    f.c1->link->flags = QStringLiteral("L");
    viewCamera &w = *f.window;
    w.slot_setCurrentIndex(QStringLiteral("C1"));
    QVERIFY(!w.modeField()->isEnabled());
    QVERIFY(!w.pages()->isEnabled());
    // Going on to a camera of the document's own must enable the fields again.
    w.slot_setCurrentIndex(QStringLiteral("C2"));
    QVERIFY(w.modeField()->isEnabled());
    QVERIFY(w.pages()->isEnabled());
  }

  // Named on "<new>", then typed "Dynamic" before its groups: the type stays
  // whatever the order, marked invalid until both groups are there.
  void dynamicTypeKeptWhileGroupsAreFilled_data() {
    QTest::addColumn<bool>("byPopup");
    QTest::newRow("arrow keys") << false;
    QTest::newRow("open list") << true;
  }
  void dynamicTypeKeptWhileGroupsAreFilled() {
    QFETCH(bool, byPopup);
    cameraFixture f;
    viewCamera &w = *f.window;
    w.show();
    QVERIFY(activate(&w));
    w.slot_setCurrentIndex(QStringLiteral("<new>"));
    QComboBox *name = w.nameField();
    name->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(name->lineEdit(), QStringLiteral("Fly1"));
    // Return takes the name, which creates the camera; the lookup that follows depends on it.
    QTest::keyClick(name->lineEdit(), Qt::Key_Return);
    auto *fly = static_cast<absCamera *>(f.doc.cameraModel->findByName(QStringLiteral("Fly1")));
    QVERIFY(fly);
    QComboBox *mode = w.modeField();
    mode->setFocus(Qt::OtherFocusReason);
    // In the open list the choice is made at Return. In the closed combo each Down picks an entry
    // at once, so the mode passes through "Static (nodes)" on its way to "Dynamic".
    if (byPopup) {
      mode->showPopup();
      QTRY_VERIFY(mode->view()->isVisible());
      QTest::keyClick(mode->view(), Qt::Key_Down);
      QTest::keyClick(mode->view(), Qt::Key_Down);
      QTest::keyClick(mode->view(), Qt::Key_Return);
    } else {
      QTest::keyClick(mode, Qt::Key_Down);
      QTest::keyClick(mode, Qt::Key_Down);
    }
    QCOMPARE(fly->mode, int(absCamera::modeGroups));
    QVERIFY(!fly->isValid());
    for (int i : {2, 3}) {
      QComboBox *group = w.referenceField(i);
      group->setFocus(Qt::OtherFocusReason);
      // Selected first, so that the typed name replaces what the field shows.
      group->lineEdit()->selectAll();
      QTest::keyClicks(group->lineEdit(), QStringLiteral("flight"));
      QTest::keyClick(group->lineEdit(), Qt::Key_Tab);
      entityUpdater().flushPendingUpdates();
      // Checked after each of the two groups: with the first one in and the second missing, the
      // mode must not fall back.
      QCOMPARE(fly->mode, int(absCamera::modeGroups));
    }
    QCOMPARE(fly->positionGroup, f.flight);
    QCOMPARE(fly->focusGroup, f.flight);
    QVERIFY(fly->isValid());
    // Shown again from the table, the window still says so.
    w.slot_setCurrentIndex(QStringLiteral("C0"));
    w.slot_setCurrentIndex(QStringLiteral("Fly1"));
    QCOMPARE(mode->currentText(), QStringLiteral("Dynamic"));
    QCOMPARE(w.referenceField(2)->currentText(), QStringLiteral("flight"));
  }

  // Tab from the name goes through the type and every field of the page
  // it shows, on a camera named on "<new>" and on existing ones: from
  // "Along group" to "Looking at group", where a group's name is taken.
  void tabGoesThroughEveryField_data() {
    QTest::addColumn<QString>("item"); // empty: named K1 on "<new>"
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("after");
    QTest::newRow("new, coordinates") << QString() << int(absCamera::modeCoordinates) << "<new>";
    QTest::newRow("nodes") << "C1" << int(absCamera::modeNodes) << "C2";
    QTest::newRow("groups") << "C2" << int(absCamera::modeGroups) << "<new>";
  }
  void tabGoesThroughEveryField() {
    QFETCH(QString, item);
    QFETCH(int, mode);
    QFETCH(QString, after);
    scriptedPresenter presenter;
    cameraFixture f;
    // The fixture leaves C1 in the coordinates mode, while its row here is for the nodes page.
    f.c1->setMode(absCamera::modeNodes);
    entityUpdater().flushPendingUpdates();
    viewCamera &w = *f.window;
    w.show();
    QVERIFY(activate(&w));
    const int count = f.doc.cameraModel->count();
    const bool onNew = item.isEmpty();
    if (!onNew) {
      w.slot_setCurrentIndex(item);
      // A click puts the caret in the name field of an existing camera; on "<new>" it is expected
      // there as soon as the window shows.
      QTest::mouseClick(w.nameField()->lineEdit(), Qt::LeftButton);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.nameField()));
    // The keys go to the window and not to a certain field, so they land wherever the caret really
    // is, as a person's typing would.
    if (onNew)
      for (char c : {'K', '1'})
        QTest::keyClick(w.windowHandle(), c);
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    // The expected stops after the name: the mode and then the fields of its page, which makes
    // seven for coordinates, three for nodes and four for groups.
    QList<QWidget *> fields{w.modeField()};
    if (mode == absCamera::modeCoordinates)
      for (int i = 0; i < 6; ++i)
        fields << w.pointField(i);
    else if (mode == absCamera::modeNodes)
      fields << w.referenceField(0) << w.referenceField(1);
    else
      fields << w.referenceField(2) << w.referenceField(3) << w.periodField();
    const QString name = onNew ? QStringLiteral("K1") : item;
    for (int k = 0; k < fields.size(); ++k) {
      QWidget *focus = QApplication::focusWidget();
      // The caret of an editable combo is in its line edit, so a child of the field counts as the
      // field.
      QVERIFY2(focus && (focus == fields[k] || fields[k]->isAncestorOf(focus)),
               qPrintable(QStringLiteral("field %1 has not the caret").arg(k + 1)));
      // The camera must stay the same through all the stops; moving on to the next item comes with
      // the last Tab.
      QCOMPARE(w.current() ? w.current()->name() : QString(), name);
      // "a" is typed here without choosing from the list, and the check on C2's focus group
      // further down shows that this field got it.
      if (fields[k] == w.referenceField(3)) {
        // A group typed there is the field's, not the period's.
        w.referenceField(3)->lineEdit()->selectAll();
        for (char c : {'a'})
          QTest::keyClick(w.windowHandle(), c);
      }
      QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    }
    QCOMPARE(shownName(&w), after);
    // Only the run on "<new>" adds a camera, K1. Tabbing through an existing one must not create
    // another.
    QCOMPARE(f.doc.cameraModel->count(), count + (onNew ? 1 : 0));
    if (mode == absCamera::modeGroups)
      QCOMPARE(f.c2->focusGroup, f.a);
    QVERIFY(presenter.texts().isEmpty());
  }

  void fieldEditUndone() {
    cameraFixture f;
    viewCamera &w = *f.window;
    w.slot_setCurrentIndex(QStringLiteral("C2"));
    QVERIFY(activate(&w));
    QLineEdit *period = w.periodField();
    period->setFocus(Qt::OtherFocusReason);
    period->selectAll();
    QTest::keyClicks(period, QStringLiteral("3.5"));
    // Tab takes the typed text: 3.5 is stored as 3500.
    QTest::keyClick(period, Qt::Key_Tab);
    QCOMPARE(f.c2->period, 3500);
    f.doc.undo();
    QCOMPARE(f.c2->period, 2000);
    // Tab past the last field went on to the next item: back to C2.
    w.slot_setCurrentIndex(QStringLiteral("C2"));
    // The field must show the restored 2000 as "2.0", not the "3.5" that was typed.
    QCOMPARE(period->text(), QStringLiteral("2.0"));
  }
};

ORMO_TEST(tst_cameraWindow)
#include "tst_camerawindow.moc"
