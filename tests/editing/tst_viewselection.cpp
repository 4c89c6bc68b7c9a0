// The selection window under an X server: its fields as built, the type
// filters between the 3D view's picks and the selection, the bulk
// selection commands and the deletion with its report.

#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "editing/editingopeners.h"
#include "editing/viewselection.h"
#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objthermal.h"
#include "models/displaysettings.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "reportwindows.h"
#include "scriptedpresenter.h"
#include "views/inputwidgets.h"
#include "world/scene.h"
#include "world/worldwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <cmath>
#include <memory>

namespace {
using ids_t = std::vector<abstractEntity::identity_t>;

// Delivers one mouse event straight to the widget. sendEvent is synchronous, so the handlers have
// run when it returns. By Qt's convention, button is the one that changed and held is the state
// after the event: a move passes NoButton as button, and a release leaves the released button out
// of held.
void send(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
          Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, modifiers);
  QApplication::sendEvent(w, &e);
}

// Plays a Ctrl+left rubber band: press, a move to the middle, a move to the end, release. The
// moves name no changed button but keep the left one held, and the release holds none, as a real
// mouse would report.
void bandDrag(QWidget *w, const QPoint &from, const QPoint &to) {
  send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  send(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  send(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
}

// A document with a small frame and the window over it, connected as the
// main window connects it; the settings in a folder of their own.
struct fixture_t {
  // Declared first, so it is destroyed last: the folder still exists while the window and the
  // document are torn down.
  QTemporaryDir settingsDir;
  scriptedPresenter presenter;
  document doc;
  groupGroup *g = nullptr;
  // Null until open() is called. It is declared after doc and so destroyed before it, because the
  // window is built on a pointer to that document.
  std::unique_ptr<viewSelection> window;

  // The path is set before the first QSettings object is made, since setPath does not affect
  // objects that already exist. The clear() then gives each test empty settings. The path is
  // process-wide, so each new fixture points it at its own folder.
  fixture_t() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings().clear();
    g = doc.groupModel->createEntity("G");
  }
  // Flushes the queued entity updates first, so that the window is built over entities that are up
  // to date. A test that wants something in the window's initial state must create or select it
  // before this call; later selection changes arrive through the connection made here.
  void open() {
    entityUpdater().flushPendingUpdates();
    window = std::make_unique<viewSelection>(&doc, nullptr, nullptr, Qt::Dialog);
    QObject::connect(&doc, &document::signal_selectionChanged, window.get(),
                     &viewSelection::slot_selectionChanged);
  }
  objNode *node(const QString &name, const vector3 &at) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(at);
    n->joinGroup(g);
    return n;
  }
  objMember *member(const QString &name, objNode *a, objNode *b) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    m->joinGroup(g);
    return m;
  }
  // Reads the document's selection rather than the window's counts, and keeps its order. Most
  // comparisons below therefore also fix the order in which entities were added.
  std::vector<abstractEntity *> selected() const { return doc.selection.items.toVector(); }
  // Returns the rows in list order, with the blank row as an empty string, so tests can check both
  // the sorting and the place of that row.
  std::vector<QString> comboItems(QComboBox *combo) const {
    std::vector<QString> out;
    for (int i = 0; i < combo->count(); ++i)
      out.push_back(combo->itemText(i));
    return out;
  }
};

using list_t = std::vector<abstractEntity *>;
} // namespace

// Qt Test runs each private slot as a test of its own. Each one builds its own fixture, so no
// document, window or selection carries over from one test to the next.
class tst_viewselection : public QObject {
  Q_OBJECT

private slots:
  void freshWindow() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    // Selected before open(), when there is neither a window nor a connection. The count of 1
    // checked below can thus only come from the window reading the selection while it is being
    // built.
    f.doc.select(a);
    f.open();
    viewSelection &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Selection (%1) - ORMO").arg(f.doc.fileTitle));
    // Closing must not delete the window: the fixture's unique_ptr owns it, and the next test
    // shows it again after close().
    QVERIFY(!w.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(w.sizeHint(), QSize(512, 480));
    QCOMPARE(w.tabs->count(), 3);
    QCOMPARE(w.tabs->tabText(0), QStringLiteral("Summary"));
    QCOMPARE(w.tabs->tabText(1), QStringLiteral("Transreplication"));
    QCOMPARE(w.tabs->tabText(2), QStringLiteral("Quick transform"));
    // Listed in the order of countLabels, so one index serves both: 0 is nodes, 2 is node loads, 7
    // is others. Only the last filter starts unchecked, hence i < 7.
    const QCheckBox *filters[8] = {w.filterNodes,       w.filterMembers,     w.filterNodeLoads,
                                   w.filterMemberLoads, w.filterSettlements, w.filterLacksOfFit,
                                   w.filterThermals,    w.filterOthers};
    const char *texts[8] = {"Nodes",       "Members",     "Node loads",      "Member loads",
                            "Settlements", "Lack of fit", "Thermal effects", "Others"};
    for (int i = 0; i < 8; ++i) {
      QCOMPARE(filters[i]->text(), QString(texts[i]));
      QCOMPARE(filters[i]->isChecked(), i < 7);
      QCOMPARE(w.countLabels[i]->text(), QString(i == 0 ? "1" : "0"));
    }
    QCOMPARE(w.totalLabel->text(), QStringLiteral("1"));
    QCOMPARE(w.countNodes, 1);
    QCOMPARE(w.countTotal, 1);
    // The index is checked as well as the text, because a chosen blank row would also give an
    // empty text. -1 means that no row is chosen at all.
    for (QComboBox *c : w.nodeCombos)
      QVERIFY(c->currentText().isEmpty() && c->currentIndex() == -1);
    // The loop above would pass on an empty list, so the sizes are pinned too.
    QCOMPARE(w.nodeCombos.size(), std::size_t(16));
    QCOMPARE(w.memberCombos.size(), std::size_t(2));
    for (QLineEdit *e : {w.offsetX, w.offsetY, w.offsetZ, w.slideDistance})
      QCOMPARE(e->text(), QStringLiteral("0.000"));
    for (QLineEdit *e : {w.axisAngle[0], w.axisAngle[1], w.axisAngle[2], w.memberAxisAngle})
      QCOMPARE(e->text(), QStringLiteral("0.0"));
    for (QLineEdit *e : {w.scaleFactorX, w.scaleFactorY, w.scaleFactorZ})
      QCOMPARE(e->text(), QStringLiteral("1.0"));
    QCOMPARE(w.copiesSpin->value(), 0);
    QCOMPARE(w.copiesSpin->maximum(), 100000);
    for (QComboBox *m : {w.scaleMethod, w.translateMethod, w.rotateMethod})
      QCOMPARE(m->currentIndex(), 0);
    QCOMPARE(w.scaleMethod->count(), 2);
    QCOMPARE(w.translateMethod->count(), 5);
    QCOMPARE(w.rotateMethod->count(), 9);
    QCOMPARE(w.rotateMethod->itemText(8), QStringLiteral("(PM) Parallel to member"));
    // Choosing a method must also turn the stack to the page with the same index.
    w.rotateMethod->setCurrentIndex(4);
    QCOMPARE(w.rotateStack->currentIndex(), 4);
    // The flag starts false although the spin box already holds a value; only a change of that
    // value raises it. Going from 0 to 3 is such a change.
    QVERIFY(!w.copiesChanged);
    w.copiesSpin->setValue(3);
    QVERIFY(w.copiesChanged);
    // With only a node selected, Delete is on, the member split is not.
    QVERIFY(w.itemMenu());
    // The actions are found by position, 0 for "Select all" and 5 for "Delete selection". A new
    // entry further up shifts these indexes, here and in the deletion test.
    const QList<QAction *> actions = w.itemMenu()->actions();
    QCOMPARE(actions.size(), 8);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Select all"));
    QCOMPARE(actions.at(5)->text(), QStringLiteral("Delete selection"));
    QVERIFY(actions.at(5)->isEnabled());
    QVERIFY(!w.splitMenu->isEnabled());
    QVERIFY(!w.memberSplitAction->isEnabled());
  }

  // Closing hides the window and sets back only the three methods; the
  // geometry is kept under the window's settings group.
  void closingResetsOnlyTheMethods() {
    fixture_t f;
    f.open();
    viewSelection &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Each value set from here on differs from the one a fresh window has, so the checks after
    // close() can tell a field that was kept from one that was set back.
    w.translateMethod->setCurrentIndex(1);
    w.rotateMethod->setCurrentIndex(3);
    w.scaleMethod->setCurrentIndex(1);
    w.offsetX->setText("2.5");
    w.axisAngle[2]->setText("45");
    w.copiesSpin->setValue(4);
    w.filterNodes->setChecked(false);
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.translateMethod->currentIndex(), 0);
    QCOMPARE(w.rotateMethod->currentIndex(), 0);
    QCOMPARE(w.scaleMethod->currentIndex(), 0);
    // The stacked page must follow its combo back to 0, or the fields shown would belong to
    // another method than the one named.
    QCOMPARE(w.translateStack->currentIndex(), 0);
    QCOMPARE(w.offsetX->text(), QStringLiteral("2.5"));
    QCOMPARE(w.axisAngle[2]->text(), QStringLiteral("45"));
    // The number of copies stays at 4 while its changed flag is cleared, so the two are not reset
    // together.
    QCOMPARE(w.copiesSpin->value(), 4);
    QVERIFY(!w.copiesChanged);
    QVERIFY(!w.filterNodes->isChecked());
    // The fixture cleared the settings at the start, so the key can only have been written during
    // this test.
    QVERIFY(QSettings().contains("selection/geometry"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.offsetX->text(), QStringLiteral("2.5"));
  }

  // The name lists offer real entities, sorted, and the blank "<none>" row
  // (a field can be emptied from its list), and follow renames.
  void nameListsOfferRealEntitiesInOrder() {
    fixture_t f;
    f.node("N10", vector3(0, 0, 0));
    f.node("N2", vector3(1, 0, 0));
    f.open();
    QComboBox *pivot = f.window->scalePivot;
    // Numbers inside names count as numbers: N2 comes before N10, where a plain text comparison
    // would put N10 first because '1' sorts before '2'. The blank row comes last.
    QCOMPARE(f.comboItems(pivot), (std::vector<QString>{"N2", "N10", ""}));
    // Made after the window, and read back without a flush or a turn of the event loop in between,
    // so the list must follow at once. The lower case name also shows that case is ignored: by
    // character code, "n1" would come after both "N" names.
    objNode *n1 = f.node("n1", vector3(2, 0, 0));
    Q_UNUSED(n1);
    QCOMPARE(f.comboItems(pivot), (std::vector<QString>{"n1", "N2", "N10", ""}));
    // There are no members in this document, so only the blank row is left.
    QCOMPARE(f.comboItems(f.window->memberAxisMember), (std::vector<QString>{""}));
  }

  // Picks reach the selection through the filters; dependants of a
  // Ctrl+double-click come only for a pick that passed.
  void worldPicksGoThroughTheFilters() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *b = f.node("B", vector3(1, 0, 0));
    objMember *m = f.member("M1", a, b);
    objNodeLoad *load = f.doc.nodeLoadModel->createEntity("NL1");
    load->setNode(a);
    f.open();
    viewSelection &w = *f.window;
    for (QCheckBox *box : {w.filterNodes, w.filterNodeLoads})
      box->setChecked(false);
    QSignalSpy changed(&f.doc, &document::signal_selectionChanged);
    // Three picks come in, but with nodes and node loads filtered out only M1 gets through.
    w.slot_worldSelected({a->identity, m->identity, load->identity}, false);
    QCOMPARE(f.selected(), list_t{m});
    QCOMPARE(w.countMembers, 1);
    // Node A is still filtered out, so asking for its dependants adds nothing, not even NL1. The
    // selection stays as it was, yet the signal is sent again, which makes two in all.
    w.slot_worldSelected({a->identity}, true);
    QCOMPARE(f.selected(), list_t{m});
    QCOMPARE(changed.count(), 2);
    w.filterNodes->setChecked(true);
    // Now A passes and brings its dependants. NL1 is added although the node load filter is still
    // off, so the filter is applied to the pick and not to what depends on it. M1 also depends on
    // A but is already selected and is not added twice.
    w.slot_worldSelected({a->identity}, true);
    QCOMPARE(f.selected(), (list_t{m, a, load}));
    // Counts cover every kind selected, filtered or not.
    QCOMPARE(w.countNodeLoads, 1);
    QCOMPARE(w.countLabels[2]->text(), QStringLiteral("1"));
    w.filterMembers->setChecked(false);
    // Filters hold for deselection too: A goes, while M1 stays because members are now filtered
    // out. NL1 stays as well, since dependants were not asked for.
    w.slot_worldDeselected({a->identity, m->identity}, false);
    QCOMPARE(f.selected(), (list_t{m, load}));
  }

  // A real 3D view: a rubber band with only "Members" checked selects only
  // the members; a Ctrl+double-click on a node adds its direct dependants.
  void realViewSelectsThroughTheWindow() {
    fixture_t f;
    objNode *a = f.node("A", vector3(-3, 0, 0));
    objNode *b = f.node("B", vector3(3, 0, 0));
    objMember *m = f.member("M", a, b);
    objNode *c = f.node("C", vector3(0, 3, 0));
    objMember *m2 = f.member("M2", b, c);
    f.open();
    auto settings = std::make_unique<displaySettings>(worldSources(&f.doc), false);
    settings->slot_updateModel();
    viewpoint_t vp;
    vp.distance = 12;
    worldScene scene(&f.doc);
    // The scene must leave the selection alone here, so that picks reach it only through the
    // window's slot connected below.
    scene.picksSelectDirectly = false;
    worldWidget view(&vp, settings.get(), true);
    view.setView(vector3(0, 0, -12), vector3(0, 0, 0));
    view.triadShown = false;
    view.active = true;
    scene.attach(&view);
    QObject::connect(&view, &worldWidget::signal_worldSelected, f.window.get(),
                     &viewSelection::slot_worldSelected);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Forces a paint now, because the picks that follow need a view that has been drawn.
    view.grabFramebuffer();
    for (QCheckBox *box : {f.window->filterNodes, f.window->filterNodeLoads})
      box->setChecked(false);
    // The band covers nearly the whole 300 by 300 view, so the nodes lie inside it as well; it is
    // the filter that keeps them out.
    bandDrag(&view, QPoint(2, 2), QPoint(297, 297));
    list_t band = f.selected();
    // Sorted by creation, so the check does not depend on the order in which the band reports its
    // hits.
    std::sort(band.begin(), band.end(), [](abstractEntity *x, abstractEntity *y) {
      return x->creationNumber < y->creationNumber;
    });
    QCOMPARE(band, (list_t{m, m2}));
    f.doc.clearSelection();

    f.window->filterNodes->setChecked(true);
    view.grabFramebuffer(); // the lists again after the selection changed
    QSignalSpy hover(&view, &worldWidget::signal_worldPicked);
    const vector3 p = view.projectToWidget(c->computedPosition());
    const QPoint at(int(std::lround(p.x())), int(std::lround(p.y())));
    QTest::qWait(80); // the hover pick rests for 50 ms after a move
    // A hover pick gives up when the pointer is no longer where it was.
    QCursor::setPos(view.mapToGlobal(at));
    // Polled rather than checked once, because the window system may move the pointer a little
    // later than the call.
    QTRY_COMPARE(view.mapFromGlobal(QCursor::pos()), at);
    // A plain move comes first, so that the hover pick has found node C before the double-click
    // arrives at the same pixel.
    send(&view, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    send(&view, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton,
         Qt::ControlModifier);
    QVERIFY(!hover.isEmpty());
    QCOMPARE(hover.last().at(0).value<nearestSnap_t>().identity, c->identity);
    // Only M2 ends at C, so it is the one dependant added; M joins A and B and stays out.
    QCOMPARE(f.selected(), (list_t{c, m2}));
  }

  // A click from the 3D view: a node combo takes a node (a member is a bad
  // click); elsewhere a click selects, Shift deselects, through the filters.
  void clicksFillFieldsOrSelect() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *b = f.node("B", vector3(1, 0, 0));
    objMember *m = f.member("M1", a, b);
    f.open();
    viewSelection &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Keyboard focus needs an active window, and the slot's choice between filling a field and
    // selecting depends on where the focus is.
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The flip pivot field is on this tab, and a widget on a hidden page cannot take the focus.
    w.tabs->setCurrentIndex(2);
    w.flipPivot[0]->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.flipPivot[0]);
    QSignalSpy bad(&w, &viewBaseclass::signal_badClick);
    mouseClicked_t click;
    click.buttons = Qt::LeftButton;
    nearestObject_t nearest;
    nearest.entity = m;
    bool handled = false;
    // The focused combo wants a node and gets a member: the click is reported as bad and the field
    // stays empty.
    w.slot_objectClickedReference(&click, &nearest, &handled);
    QCOMPARE(bad.count(), 1);
    QVERIFY(w.flipPivot[0]->currentText().isEmpty());
    nearest.entity = a;
    w.slot_objectClickedReference(&click, &nearest, &handled);
    QVERIFY(handled);
    QCOMPARE(w.flipPivot[0]->currentText(), QStringLiteral("A"));
    // A filled field gives up the focus, so the next click does not overwrite it. The click was
    // used up by the field, hence the empty selection.
    QVERIFY(QApplication::focusWidget() != w.flipPivot[0]);
    QVERIFY(f.selected().empty());

    // Focus elsewhere in the window: a click selects, Shift-click deselects.
    w.totalLabel->setFocus();
    nearest.entity = m;
    // Passes null for the handled flag, so the slot has to cope with a caller that does not ask
    // for it.
    w.slot_objectClickedReference(&click, &nearest, nullptr);
    QCOMPARE(f.selected(), list_t{m});
    click.modifiers = Qt::ShiftModifier;
    w.filterMembers->setChecked(false);
    // With members filtered out, the Shift+click leaves M1 selected. It does not count as a bad
    // click either, as the final count of 1 shows.
    w.slot_objectClickedReference(&click, &nearest, nullptr);
    QCOMPARE(f.selected(), list_t{m});
    w.filterMembers->setChecked(true);
    w.slot_objectClickedReference(&click, &nearest, nullptr);
    QVERIFY(f.selected().empty());
    QCOMPARE(bad.count(), 1);
  }

  void allFilteredAndAllVisible() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *b = f.node("B", vector3(1, 0, 0));
    objMember *m = f.member("M1", a, b);
    objLOF *lof = f.doc.lofModel->createEntity("L1");
    lof->setMember(m);
    f.open();
    viewSelection &w = *f.window;
    // With the filters as built, everything but "Others" is taken. The result lists the nodes
    // first, then the member, then the lack of fit.
    w.slot_selectionAllFiltered();
    QCOMPARE(f.selected(), (list_t{a, b, m, lof}));
    f.doc.clearSelection();
    w.filterNodes->setChecked(false);
    w.filterOthers->setChecked(true);
    w.slot_selectionAllFiltered();
    QVERIFY(w.countOthers > 0); // the reference geometry's drawing objects
    QCOMPARE(w.countNodes, 0);
    QCOMPARE(w.countMembers, 1);
    QCOMPARE(w.countLacksOfFit, 1);
    // Without a current view "All (visible)" selects nothing but still tells.
    f.doc.clearSelection();
    QSignalSpy changed(&f.doc, &document::signal_selectionChanged);
    w.slot_selectionAllVisible();
    QCOMPARE(changed.count(), 1);
    QVERIFY(f.selected().empty());
  }

  // Deleting a node that a member uses fails with the report; after
  // "Auto-select (for deletion)" it succeeds; one Undo restores.
  void deleteWithReportThenAutoSelect() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *b = f.node("B", vector3(1, 0, 0));
    objMember *m = f.member("M1", a, b);
    objNodeLoad *load = f.doc.nodeLoadModel->createEntity("NL1");
    load->setNode(b);
    f.open();
    f.doc.select(a);
    openedReports reports;
    f.window->slot_selectionDelete();
    QCOMPARE(f.presenter.texts(),
             QStringList{"<strong>Deletion failed.</strong><br>A report has been opened which "
                         "lists the items which are dependent upon those marked for deletion."});
    QCOMPARE(reports.titles(), QStringList{"Deletion failure report"});
    // The first two blocks are skipped; the comparison starts at the heading for the member. NL1
    // is not in the report because it hangs on B, which was not marked for deletion.
    QCOMPARE(openedReports::paragraphs(reports.windows().first()).mid(2),
             QList<QStringList>({{"Member M1"},
                                 {"Dependencies"},
                                 {"Each item above depends on the selected items named with it."},
                                 {"Member M1 depends on Node A"}}));
    // A failed deletion removes nothing, not even part of the selection. The presenter's cursor
    // depth must also be back at 0 on this path.
    QCOMPARE(f.doc.nodeModel->count(), 2);
    QCOMPARE(f.presenter.cursorDepth, 0);

    // Adds M1, which depends on A. NL1 stays unselected, since its node B is not being deleted.
    f.window->slot_selectionAutoSelectForDeletion();
    QCOMPARE(f.selected(), (list_t{a, m}));
    // Empties the undo list, so that the single undo() further down can only take back the
    // deletion.
    f.doc.clearUndo();
    f.window->slot_selectionDelete();
    QCOMPARE(f.doc.nodeModel->count(), 1);
    QCOMPARE(f.doc.memberModel->count(), 0);
    QCOMPARE(f.window->countTotal, 0);
    QVERIFY(!f.window->itemMenu()->actions().at(5)->isEnabled());
    f.doc.undo();
    QCOMPARE(f.doc.nodeModel->count(), 2);
    QCOMPARE(f.doc.memberModel->count(), 1);
    // Uses pointers taken before the deletion, so Undo has to bring back the same objects and also
    // the link from the member to its node.
    QCOMPARE(m->nodeA, a);
  }

  // "Auto-select (for copying)" on a member load: the member, then its
  // nodes, one undo record per pass.
  void autoSelectForCopyingInPasses() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *b = f.node("B", vector3(1, 0, 0));
    objMember *m = f.member("M1", a, b);
    objDistLoad *d = f.doc.distLoadModel->createEntity("D1");
    d->setMember(m);
    f.open();
    f.doc.select(d);
    f.doc.clearUndo();
    // Follows the links the other way from the deletion command, towards what an entity needs: D1
    // needs M1, and M1 needs A and B.
    f.window->slot_selectionAutoSelectForCopying();
    QCOMPARE(f.selected(), (list_t{d, m, a, b}));
    QCOMPARE(f.window->countMembers, 1);
    QVERIFY(f.window->splitMenu->isEnabled());
    // The first Undo takes back the nodes and the second the member. A last pass that finds
    // nothing new must leave no record, or this first Undo would change nothing.
    f.doc.undo();
    QCOMPARE(f.selected(), (list_t{d, m}));
    f.doc.undo();
    QCOMPARE(f.selected(), list_t{d});
  }

  // Built for a main window: its views' picks reach the selection only
  // through the filters, and "All (visible)" reads its current view, which
  // never yields lacks of fit or thermal effects.
  void attachedToTheMainWindow() {
    fixture_t f; // settings and presenter
    mainWindow main;
    installEditingWindows(main);
    main.slot_fileNew(); // a new model with its sheet, and the window for it
    // Taken after slot_fileNew, so that the entities go into the document the window was made for.
    document &doc = *main.doc;
    auto *window = qobject_cast<viewSelection *>(main.selectionWindow.data());
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    auto *g = doc.groupModel->createEntity("G");
    objNode *a = doc.nodeModel->createEntity("A");
    objNode *b = doc.nodeModel->createEntity("B");
    b->setPosition(vector3(2, 0, 0));
    a->joinGroup(g);
    b->joinGroup(g);
    objMember *m = doc.memberModel->createEntity("M1");
    m->setNodeA(a);
    m->setNodeB(b);
    m->joinGroup(g);
    doc.lofModel->createEntity("L1")->setMember(m);
    doc.thermalModel->createEntity("T1")->setMember(m);
    entityUpdater().flushPendingUpdates();
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    worldWidget *view = main.currentWorldWidget();
    QVERIFY(view);
    // Paints the view so that "All (visible)" has a drawn picture to read from.
    view->grabFramebuffer();
    QVERIFY(!main.worldViewScene()->picksSelectDirectly);
    window->filterNodes->setChecked(false);
    // Sent from the view itself rather than by calling the window's slot, so this checks the
    // connection the main window made. A is filtered out and only M1 arrives.
    emit view->signal_worldSelected({a->identity, m->identity}, false);
    QCOMPARE(doc.selection.items.toVector(), list_t{m});
    QCOMPARE(window->countMembers, 1);
    doc.clearSelection();
    window->filterNodes->setChecked(true);
    main.actionSelectionAllVisible->trigger();
    QCOMPARE(window->countNodes, 2);
    QCOMPARE(window->countMembers, 1);
    // Both filters are checked by default, so these zeros come from the view and not from the
    // filters.
    QCOMPARE(window->countLacksOfFit, 0);
    QCOMPARE(window->countThermals, 0);
    main.actionSelectionView->trigger(); // "Manipulate..."
    QVERIFY(window->isVisible());
  }

  void autoAdd() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *b = f.node("B", vector3(1, 0, 0));
    objMember *m = f.member("M1", a, b);
    objThermal *t = f.doc.thermalModel->createEntity("T1");
    t->setMember(m);
    f.open();
    QSignalSpy changed(&f.doc, &document::signal_selectionChanged);
    // With nothing selected the command does nothing and sends no signal. The slot is called by
    // name, and as both sides live in the same thread it runs before invokeMethod returns.
    QMetaObject::invokeMethod(f.window.get(), "slot_selectionAutoAdd", Q_ARG(int, 1));
    QCOMPARE(changed.count(), 0);
    f.doc.selectList({a, b});
    f.window->filterMembers->setChecked(false); // Auto-add ignores the filters
    // The argument picks the kind to add: 0 gives members and 5 thermal effects, each one less
    // than that kind's place in the list of filters, where nodes come first.
    QMetaObject::invokeMethod(f.window.get(), "slot_selectionAutoAdd", Q_ARG(int, 0));
    QCOMPARE(f.selected(), (list_t{a, b, m}));
    // T1 hangs on M1 and not on the nodes, so it is found only because the step before added the
    // member.
    QMetaObject::invokeMethod(f.window.get(), "slot_selectionAutoAdd", Q_ARG(int, 5));
    QCOMPARE(f.selected(), (list_t{a, b, m, t}));
    QCOMPARE(f.window->countThermals, 1);
  }
};

// The moc output is included after the class because a Q_OBJECT class defined in a source file
// needs its generated code compiled where the definition is visible.
ORMO_TEST(tst_viewselection)
#include "tst_viewselection.moc"
