// The shell's commands on the real main window: menus, tool bars and status
// bar, the windows the commands open and keep, the focus a field keeps
// while the user clicks in a 3D view, what such clicks do to the selection,
// the context menu they open, the quick-edit popups and the camera chooser.

#include "app/mainwindow.h"
#include "appsettings.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/viewpoint.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modeldof.h"
#include "models/modelexpression.h"
#include "models/modelgroup.h"
#include "models/sortfilterproxy.h"
#include "models/modelmember.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "views/inputwidgets.h"
#include "views/viewbaseclass.h"
#include "views/viewcalculator.h"
#include "views/viewexpression.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>
#include <memory>

namespace {
// A property window over the node table, standing in for the node window
// until it lands.
class nodeProbe : public viewBaseclass {
  Q_OBJECT
public:
  nodeProbe(document *doc, QWidget *parent)
      : viewBaseclass(doc, doc->nodeModel, parent, Qt::Dialog) {
    layout->addLayout(headerLayout, 0, 0);
    finishView();
  }
};

struct shell_t {
  std::unique_ptr<mainWindow> window;
  explicit shell_t(bool started = true) {
    window = std::make_unique<mainWindow>();
    // The selection window (tested with the editing windows) would stand
    // among the registered windows these tests count.
    window->setOpener(windowKind::selection, nullptr);
    window->setOpener(windowKind::node,
                      [](mainWindow &m) -> QWidget * { return new nodeProbe(m.doc, &m); });
    if (started)
      window->slot_fileNew();
  }
  document *doc() const { return window->doc; }
  objNode *node(const QString &name, double x = 0) {
    objNode *n = doc()->nodeModel->createEntity(name);
    n->setPosition(vector3(x, 0, 0));
    entityUpdater().flushPendingUpdates();
    return n;
  }
  worldWidget *view() const { return window->currentWorldWidget(); }
  // A click in the current sheet's view on the entity, as the view reports
  // it: the pick, then the click.
  void click(abstractEntity *entity, int buttons, int modifiers = 0, bool twice = false) {
    nearestSnap_t snap;
    snap.identity = entity ? entity->identity : 0;
    emit view()->signal_worldPicked(snap);
    mouseClicked_t record;
    record.buttons = buttons;
    record.modifiers = modifiers;
    record.doubleClick = twice;
    emit view()->signal_worldClicked(&record);
  }
};

QStringList entries(const QList<QAction *> &actions) {
  QStringList out;
  for (QAction *a : actions)
    out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

QStringList names(const std::vector<abstractEntity *> &list) {
  QStringList out;
  for (abstractEntity *e : list)
    out << e->name();
  return out;
}
} // namespace

class tst_shellCommands : public QObject {
  Q_OBJECT
  std::unique_ptr<scratchSettings> scratch;

private slots:
  void init() { scratch = std::make_unique<scratchSettings>(); }
  void cleanup() { scratch.reset(); }

  void menusInOrder() {
    scriptedPresenter presenter;
    shell_t s;
    QMenuBar *bar = s.window->menuBar();
    QCOMPARE(entries(bar->actions()), (QStringList{"&File", "&Edit", "&Select", "&Results",
                                                   "Re&ports", "&View", "-", "&Help"}));
    QStringList contents;
    for (QAction *a : bar->actions())
      if (a->menu()) {
        QVERIFY(a->menu()->isTearOffEnabled());
        contents << entries(a->menu()->actions()).join('|');
      }
    QCOMPARE(
        contents,
        (QStringList{"New|Open...|Merge...|-|Save|Save As...|-|Print...|Export PDF...|Capture...|-|"
                     "Record camera...|-|Exit",
                     "Titles...|Nodes...|Members...|Section types...|DOFs...|Node loads...|Member "
                     "loads...|Settlements...|Lack of fit...|Thermal effects...|-|Groups...|"
                     "Loadcases...|Swaycases...|Mass-cases...|Natural modes...|Forced dynamics...|"
                     "Footfall...|Combinations...|-|Materials...|Cross-sections...|Cameras...|"
                     "Images...|Sheets...|-|Expressions...|Styles...|CAD...|-|Undo",
                     "Manipulate...|-|Clear|All (visible)|All (filtered)|Auto-select for copying|"
                     "Auto-select for deletion",
                     "Statics...|Natural modes...|Forced dynamics...|Footfall...",
                     "Report manager...", "Display settings...", "About|Manual..."}));
    QCOMPARE(s.window->menuEdit->title(), QStringLiteral("&Edit"));

    // Keys on four commands only, the platform's standard ones.
    QStringList keyed;
    for (QAction *a : s.window->findChildren<QAction *>())
      if (!a->shortcut().isEmpty())
        keyed << a->text();
    keyed.sort();
    QCOMPARE(keyed, (QStringList{"New", "Open...", "Print...", "Undo"}));
    QCOMPARE(s.window->actionUndo->shortcut(), QKeySequence(QKeySequence::Undo));

    // A command whose window is installed is enabled; one still to come is
    // shown disabled.
    QVERIFY(s.window->actionExpressionView->isEnabled());
    QVERIFY(s.window->actionNodeView->isEnabled());
    // (Taken out here, since every window kind comes in time.)
    s.window->setOpener(windowKind::swaycase, nullptr);
    QVERIFY(!s.window->actionSwaycaseView->isEnabled());
    QVERIFY(s.window->actionPrint->isEnabled());
  }

  void toolBarsAndStatusBar() {
    scriptedPresenter presenter;
    shell_t s(false);
    QCOMPARE(s.window->statusBar()->currentMessage(), QStringLiteral("Ready"));
    QStringList titles;
    for (QToolBar *t : s.window->findChildren<QToolBar *>())
      titles << t->windowTitle();
    QCOMPARE(titles, (QStringList{"Edit", "Camera", "Mobile"}));
    QCOMPARE(entries(s.window->toolBarEdit->actions()), QStringList{"Undo"});
    const QList<QAction *> camera = s.window->toolBarCamera->actions();
    QCOMPARE(camera.size(), 4);
    QCOMPARE(camera[0], s.window->actionPhotograph);
    QCOMPARE(camera[1]->text(), QStringLiteral("Camera:"));
    QVERIFY(!camera[1]->isEnabled());
    QCOMPARE(camera[2], static_cast<QAction *>(s.window->actionCameraCombo));
    QCOMPARE(camera[3], s.window->actionRunCamera);
    const QList<QAction *> mobile = s.window->toolBarMobile->actions();
    QCOMPARE(mobile.size(), 12);
    QCOMPARE(entries(mobile.mid(0, 4)),
             (QStringList{"Clear selection", "Copy selected items", "-", "Add node"}));
    QCOMPARE(mobile[4], static_cast<QAction *>(s.window->actionMobileSetSupports));
    QCOMPARE(mobile[7], static_cast<QAction *>(s.window->actionMobileSetMemberAxes));
    QCOMPARE(mobile[8], static_cast<QAction *>(s.window->actionMobileSetSectionTypes));
    QCOMPARE(entries(mobile.mid(9)),
             (QStringList{"Split members", "Polarise members", "Toggle member pins"}));
    auto *axes = qobject_cast<QToolButton *>(s.window->actionMobileSetMemberAxes->defaultWidget());
    QVERIFY(axes);
    QCOMPARE(axes->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(axes->toolTip(),
             QStringLiteral("Choose an axis to apply it to all selected members."));
    QCOMPARE(s.window->actionMobilePolariseMembers->toolTip(),
             QStringLiteral("Polarise members relative to master node."));
    QCOMPARE(s.window->actionMobilePolariseMembers->whatsThis(),
             QStringLiteral("Polarise members so as to point away from master node."));

    // Every picture is the program's own and present.
    for (QAction *a : s.window->findChildren<QAction *>())
      if (!a->icon().isNull())
        QVERIFY2(!a->icon().pixmap(16, 16).isNull(), qPrintable(a->text()));
    auto *logo = s.window->statusBar()->findChild<QLabel *>();
    QVERIFY(logo);
    QCOMPARE(logo->pixmap().height(), 16);

    // A message goes after its time-out, and "Ready" does not come back.
    s.window->slot_statusMessage(QStringLiteral("Saved"));
    QCOMPARE(s.window->statusBar()->currentMessage(), QStringLiteral("Saved"));
    QTRY_COMPARE_WITH_TIMEOUT(s.window->statusBar()->currentMessage(), QString(), 5000);
  }

  void hoverShowsToolTip_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("tip");
    QTest::newRow("disabled Undo") << "Undo"
                                   << "Undo last model change";
    QTest::newRow("menu entry") << "Member loads..."
                                << "Open a member load editor";
    // Qt's own tip for an action without one: its text without the dots.
    QTest::newRow("no tip of its own") << "Expressions..."
                                       << "Expressions";
  }
  void hoverShowsToolTip() {
    QFETCH(QString, command);
    QFETCH(QString, tip);
    scriptedPresenter presenter;
    shell_t s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    QAction *action = nullptr;
    for (QAction *a : s.window->findChildren<QAction *>())
      if (a->text() == command)
        action = a;
    QVERIFY(action);
    QToolTip::hideText();
    action->hover();
    QTRY_COMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
  }

  // "Expressions..." opens a new registered window each time; closing one
  // removes it; a new model closes them all.
  void registeredWindows() {
    scriptedPresenter presenter;
    shell_t s;
    s.window->actionExpressionView->trigger();
    s.window->actionExpressionView->trigger();
    QCOMPARE(s.window->viewers.size(), 2);
    QPointer<QWidget> first = s.window->viewers[0];
    QVERIFY(first != s.window->viewers[1]);
    for (QWidget *w : s.window->viewers) {
      QVERIFY(qobject_cast<viewExpression *>(w));
      QVERIFY(w->isVisible());
      QCOMPARE(w->parentWidget(), s.window.get());
      QVERIFY(w->isWindow());
    }
    first->close();
    QTRY_VERIFY(!first);
    QCOMPARE(s.window->viewers.size(), 1);
    s.window->slot_openExpressionView();
    QCOMPARE(s.window->viewers.size(), 2);
    s.window->slot_fileNew();
    QVERIFY(s.window->viewers.isEmpty());
  }

  // The calculator's result reaches the document once: the master takes the
  // value worked out, in one undo step.
  void calculatorSendsItsResult_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("x");
    // "C" stands for the clear key (Shift+Backspace), "=" for Return: it
    // evaluates, or finishes when nothing is pending.
    QTest::newRow("coordinate") << "nodex"
                                << "C2.5=" << 2.5;
    QTest::newRow("length") << "memberLength"
                            << "*1.5==" << 9.0;
    QTest::newRow("shorter") << "memberLength"
                             << "C7=" << 7.0;
  }
  void calculatorSendsItsResult() {
    QFETCH(QString, link);
    QFETCH(QString, keys);
    QFETCH(double, x);
    scriptedPresenter presenter;
    shell_t s;
    objNode *n2 = s.node("N2");
    objNode *n3 = s.node("N3", 6);
    objMember *m = s.doc()->memberModel->createEntity(QStringLiteral("M2"));
    m->setNodeA(n3);
    m->setNodeB(n2);
    entityUpdater().flushPendingUpdates();
    s.doc()->clearUndo();
    s.doc()->select(n3);
    s.doc()->select(m);
    s.doc()->slot_mobileLinkActivated(link);
    QCOMPARE(s.window->viewers.size(), 1);
    auto *calculator = qobject_cast<viewCalculator *>(s.window->viewers.first());
    QVERIFY(calculator);
    QCOMPARE(s.window->windowServices.settingsGroup(calculator), QStringLiteral("calculator"));
    for (const QChar c : keys) {
      if (c == QLatin1Char('='))
        QTest::keyClick(calculator, Qt::Key_Return);
      else if (c == QLatin1Char('C'))
        QTest::keyClick(calculator, Qt::Key_Backspace, Qt::ShiftModifier);
      else
        QTest::keyClicks(calculator, QString(c));
    }
    entityUpdater().flushPendingUpdates();
    QCOMPARE(n3->coordinates()[0], x);
    QCOMPARE(n2->coordinates()[0], 0.0);
    s.doc()->undo();
    QCOMPARE(n3->coordinates()[0], 6.0);
  }

  // An editor request opens the window registered for the entity's kind,
  // showing the entity; a kind without a window opens nothing.
  void editorRequests() {
    scriptedPresenter presenter;
    shell_t s;
    s.node("N1");
    objNode *n2 = s.node("N2", 3);
    emit s.doc()->signal_openEditor(n2);
    QCOMPARE(s.window->viewers.size(), 1);
    auto *probe = qobject_cast<viewBaseclass *>(s.window->viewers.first());
    QVERIFY(probe);
    QCOMPARE(probe->current(), static_cast<abstractEntity *>(n2));
    QCOMPARE(s.window->windowServices.settingsGroup(probe), QString());
    emit s.doc()->signal_openEditor(n2);
    QCOMPARE(s.window->viewers.size(), 2);
    groupGroup *g = s.doc()->groupModel->createEntity(QStringLiteral("G1"));
    emit s.doc()->signal_openEditor(g);
    QCOMPARE(s.window->viewers.size(), 2);

    // A window with an empty settings group stores no geometry.
    probe->close();
    QTRY_COMPARE(s.window->viewers.size(), 1);
    for (const QString &key : QSettings().allKeys())
      QVERIFY2(!key.endsWith("/geometry"), qPrintable(key));
    QWidget *expression = s.window->slot_openExpressionView();
    QCOMPARE(s.window->windowServices.settingsGroup(expression), QStringLiteral("expression"));
    expression->close();
    QTRY_VERIFY(QSettings().contains("expression/geometry"));
  }

  // The formula field keeps its focus while the user clicks a node in the
  // 3D view: the reference goes in and the field has the focus again. Once
  // the window is closed, no focus is restored.
  void keptFocusTakesTheClick() {
    scriptedPresenter presenter;
    shell_t s;
    objNode *n = s.node("N7");
    s.doc()->expressionModel->createEntity(QStringLiteral("a"));
    // The tables settle first, so the formula's editor stays the one opened.
    QTRY_COMPARE(s.doc()->modelUpdatePending, 0);
    auto *w = qobject_cast<viewExpression *>(s.window->slot_openExpressionView());
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    widgetTableView *table = w->tableView();
    int row = -1;
    for (int r = 0; r < w->expressionProxy()->rowCount(); ++r)
      if (w->expressionProxy()->index(r, 0).data().toString() == "a")
        row = r;
    const QModelIndex cell = w->expressionProxy()->index(row, 1);
    table->setCurrentIndex(cell);
    table->edit(cell);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(table->indexWidget(cell));
    QVERIFY(editor);
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor.data()));
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("2*"));

    // The focus goes into the 3D view (as the application reports it).
    emit qApp->focusChanged(editor, s.view());
    QCOMPARE(s.window->focusField.data(), static_cast<QWidget *>(editor.data()));
    QCOMPARE(s.window->focusViewer.data(), static_cast<QWidget *>(w));

    s.click(n, Qt::LeftButton);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("2*node\"N7\""));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor.data()));
    QVERIFY(s.doc()->selection.items.empty()); // the click was the field's

    // Back to the view, then the window goes: nothing is restored to it,
    // and clicks select again.
    emit qApp->focusChanged(editor, s.view());
    QVERIFY(s.window->focusViewer);
    w->close();
    QTRY_VERIFY(s.window->viewers.isEmpty());
    QVERIFY(!s.window->focusViewer);
    s.window->slot_restoreFocus();
    s.click(n, Qt::LeftButton);
    QCOMPARE(names(s.doc()->selection.items.toVector()), QStringList{"N7"});
  }

  // Left clicks choose the selection and its master without undo records;
  // Shift deselects.
  void leftClicksSelect_data() {
    QTest::addColumn<QStringList>("clicks"); // node names, "+" in front: with Shift
    QTest::addColumn<QStringList>("selection");
    QTest::newRow("select") << QStringList{"A"} << QStringList{"A"};
    QTest::newRow("second becomes master") << QStringList{"A", "B"} << QStringList{"A", "B"};
    QTest::newRow("master again: deselected") << QStringList{"A", "B", "B"} << QStringList{"A"};
    QTest::newRow("other selected: made master")
        << QStringList{"A", "B", "A"} << QStringList{"B", "A"};
    QTest::newRow("shift deselects anywhere") << QStringList{"A", "B", "+A"} << QStringList{"B"};
    QTest::newRow("shift on unselected: nothing") << QStringList{"+A"} << QStringList{};
  }
  void leftClicksSelect() {
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, selection);
    scriptedPresenter presenter;
    shell_t s;
    objNode *a = s.node("A");
    objNode *b = s.node("B", 2);
    s.doc()->clearUndo();
    for (QString c : clicks) {
      const bool shift = c.startsWith('+');
      if (shift)
        c.remove(0, 1);
      s.click(c == "A" ? a : b, Qt::LeftButton, shift ? int(Qt::ShiftModifier) : 0);
    }
    QCOMPARE(names(s.doc()->selection.items.toVector()), selection);
    QVERIFY(!s.doc()->canUndo());
    QVERIFY(!s.window->actionUndo->isEnabled());
  }

  // A right click opens the context menu; with modifiers there is none, and
  // neither changes the selection.
  void rightClicks_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("onSupport");
    QTest::addColumn<int>("menus");
    QTest::newRow("plain") << 0 << false << 1;
    QTest::newRow("shift") << int(Qt::ShiftModifier) << false << 0;
    QTest::newRow("ctrl") << int(Qt::ControlModifier) << false << 0;
    QTest::newRow("alt") << int(Qt::AltModifier) << false << 0;
    QTest::newRow("on a DOF") << 0 << true << 0;
  }
  void rightClicks() {
    QFETCH(int, modifiers);
    QFETCH(bool, onSupport);
    QFETCH(int, menus);
    scriptedPresenter presenter;
    shell_t s;
    objNode *a = s.node("A");
    objDOF *support = s.doc()->dofModel->createEntity(QStringLiteral("Fixed"));
    int shown = 0;
    s.doc()->runWorldMenu = [&shown](QMenu *, QAction *) { ++shown; };
    if (onSupport) {
      mouseClicked_t record;
      record.buttons = Qt::RightButton;
      nearestObject_t nearest;
      nearest.entity = support;
      emit s.doc()->signal_objectClickedReference(&record, &nearest);
    } else {
      s.click(a, Qt::RightButton, modifiers);
    }
    QCOMPARE(shown, menus);
    QVERIFY(s.doc()->selection.items.empty());
  }

  void popups() {
    scriptedPresenter presenter;
    shell_t s;
    modelDOF *dofs = s.doc()->dofModel;
    for (const char *name : {"roller", "Fixed", "pin"})
      dofs->createEntity(QString::fromLatin1(name));
    dofs->createEntity(QStringLiteral("hidden"))->link->flags = QStringLiteral("X");
    dofs->createEntity(QStringLiteral("library"))->link->flags = QStringLiteral("L");
    emit s.window->popupSupports->aboutToShow();
    QStringList listed = entries(s.window->popupSupports->actions());
    QVERIFY(!listed.contains("hidden"));
    listed.removeAll(QStringLiteral("<none>"));
    QCOMPARE(listed, (QStringList{"Fixed", "library", "pin", "roller"}));
    emit s.window->popupMemberAxes->aboutToShow();
    QCOMPARE(entries(s.window->popupMemberAxes->actions()), (QStringList{"Node", "X", "Y", "Z"}));

    // The program installs its quick edits with the main window; without
    // them the popups offer nothing to do.
    QVERIFY(s.window->actionMobileSetSupports->isEnabled());
    s.window->setQuickEdits(mainWindow::quickEdits_t());
    QVERIFY(!s.window->actionMobileSetSupports->isEnabled());
    QStringList chosen;
    mainWindow::quickEdits_t edits;
    edits.setSupports = [&](const QString &t) { chosen << "support " + t; };
    edits.setMemberAxes = [&](const QString &t) { chosen << "axis " + t; };
    edits.setSectionTypes = [&](const QString &t) { chosen << "type " + t; };
    s.window->setQuickEdits(edits);
    QVERIFY(s.window->actionMobileSetSupports->isEnabled());
    QVERIFY(!s.window->actionMobileSplitMembers->isEnabled());
    for (QAction *a : s.window->popupSupports->actions())
      if (a->text() == "pin")
        a->trigger();
    s.window->popupMemberAxes->actions().at(2)->trigger();
    s.window->slot_mobileSetSectionTypes(nullptr);
    QCOMPARE(chosen, (QStringList{"support pin", "axis Y"}));

    // A quick edit of the document itself: "Add node".
    const int before = s.doc()->nodeModel->count();
    s.window->actionMobileAddNodes->trigger();
    QCOMPARE(s.doc()->nodeModel->count(), before + 1);
  }

  // The camera chooser lists the cameras flagged U or V by name; filling
  // and re-sorting it is never a choice.
  void cameraChooser() {
    scriptedPresenter presenter;
    shell_t s;
    QSignalSpy chosen(s.window->cameraCombo, &QComboBox::activated);
    modelCamera *cameras = s.doc()->cameraModel;
    cameras->createEntity(QStringLiteral("walk"))->link->flags = QStringLiteral("V");
    cameras->createEntity(QStringLiteral("Front"))->link->flags = QStringLiteral("U");
    cameras->createEntity(QStringLiteral("ghost"))->link->flags = QStringLiteral("X");
    // Flags set from outside the table: the table announces them.
    emit cameras->dataChanged(cameras->index(0, 0), cameras->index(cameras->rowCount() - 1, 0));
    QStringList listed;
    for (int i = 0; i < s.window->cameraCombo->count(); ++i)
      listed << s.window->cameraCombo->itemText(i);
    listed.removeAll(QStringLiteral("<none>"));
    QCOMPARE(listed, (QStringList{"Front", "walk"}));
    QCOMPARE(s.window->cameraCombo->focusPolicy(), Qt::NoFocus);
    QCOMPARE(chosen.count(), 0);

    // It shows the camera of the current sheet's view, or nothing.
    QVERIFY(s.view());
    s.view()->viewpoint()->setCamera(static_cast<absCamera *>(cameras->findByName("walk")));
    s.window->slot_setSheet(0);
    QCOMPARE(s.window->cameraCombo->currentText(), QStringLiteral("walk"));
    s.view()->viewpoint()->setCamera(nullptr);
    s.window->slot_setSheet(0);
    QCOMPARE(s.window->cameraCombo->currentIndex(), -1);
    QCOMPARE(chosen.count(), 0);
  }

  // Camera names are read whole in the chooser, however long.
  void cameraNamesReadWhole() {
    scriptedPresenter presenter;
    shell_t s;
    s.window->resize(1000, 600);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    const QString name = QStringLiteral("north elevation, level 3");
    modelCamera *cameras = s.doc()->cameraModel;
    cameras->createEntity(name)->link->flags = QStringLiteral("U");
    emit cameras->dataChanged(cameras->index(0, 0), cameras->index(cameras->rowCount() - 1, 0));
    QComboBox *combo = s.window->cameraCombo;
    QTRY_VERIFY(combo->width() > combo->fontMetrics().horizontalAdvance(name));
  }

  void modelCheckWindow() {
    scriptedPresenter presenter;
    shell_t s;
    s.window->slot_openRunCheck();
    QTextBrowser *check = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->inherits("runCheck"))
        check = static_cast<QTextBrowser *>(w);
    QVERIFY(check);
    QVERIFY(check->isVisible());
    QVERIFY(s.window->viewers.isEmpty());
    QTRY_VERIFY(!check->toPlainText().contains("The model will be checked"));
    QPointer<QTextBrowser> gone = check;
    s.window->slot_fileNew();
    QVERIFY(!gone);
  }
};

ORMO_TEST(tst_shellCommands)
#include "tst_shellcommands.moc"
