// The windows as a window manager treats them (openbox, on an X server of
// this test's own): a box or dialog opens on top of the property windows
// and takes the keyboard, whichever window the person was using; a second
// window of a kind opens apart from the first; a report opens on top of the
// window in use; a property window minimised
// alone stays so when the main window comes back. A click with Shift in a
// 3D view, which leaves the keyboard where it was, is still offered to the
// field that waits for it.

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "appshell.h"
#include "entities/objcircle.h"
#include "expressions/absexpression.h"
#include "models/messagepresenter.h"
#include "models/modeldrawing.h"
#include "ormotest.h"
#include "reports/widgetreport.h"
#include "sheets/viewcad.h"
#include "views/viewmember.h"
#include "views/viewnode.h"
#include "windowmanager.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace windowManager;

class tst_windowManager : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !managed())
      QSKIP("Runs under a window manager only (underwindowmanager.sh)");
  }

  // A box or the Save As dialog, with two property windows over the main
  // window, whichever window the person was using.
  void boxesOpenOnTop_data() {
    QTest::addColumn<bool>("fromNodeWindow");
    QTest::addColumn<bool>("fileDialog");
    QTest::newRow("box, main window in use") << false << false;
    QTest::newRow("box, Node window in use") << true << false;
    QTest::newRow("Save As, main window in use") << false << true;
    QTest::newRow("Save As, Node window in use") << true << true;
  }
  void boxesOpenOnTop() {
    QFETCH(bool, fromNodeWindow);
    QFETCH(bool, fileDialog);
    appShell s;
    auto *members = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                                    QStringLiteral("Members..."));
    auto *nodes = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Nodes..."));
    QVERIFY(members && nodes && framed(members) && framed(nodes));
    QWidget *inUse = fromNodeWindow ? static_cast<QWidget *>(nodes) : s.window.get();
    QVERIFY(journey::activate(inUse));
    QVERIFY(QTest::qWaitFor([inUse] { return holdsKeyboard(inUse); }, 10000));
    messagePresenter::install(nullptr);
    struct restore_t {
      messagePresenter *p;
      ~restore_t() { messagePresenter::install(p); }
    } restore{&s.presenter};

    bool opened = false, onTop = false, keyboard = false;
    QTimer::singleShot(0, [&] {
      QWidget *box = nullptr;
      (void)QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; },
                            20000);
      if (!box)
        return;
      opened = framed(box);
      const QList<const QWidget *> others{s.window.get(), members, nodes};
      onTop = QTest::qWaitFor([&] { return stackedAbove(box, others); }, 10000);
      keyboard = QTest::qWaitFor([&] { return holdsKeyboard(box); }, 10000);
      if (auto *dialog = qobject_cast<QDialog *>(box))
        dialog->reject();
    });
    if (fileDialog)
      QVERIFY(!s.window->slot_fileSaveAs());
    else
      messagePresenter::warn(QStringLiteral("\"N2\" is not a number."));
    QVERIFY(opened);
    QVERIFY(onTop);
    QVERIFY(keyboard);
  }

  // The grouping notice comes to the front with the keyboard while the
  // person works in the main window or types in a property window, so that
  // Escape closes it.
  void groupingNoticeTakesTheKeyboard_data() {
    QTest::addColumn<bool>("fromNodeWindow");
    QTest::newRow("main window in use") << false;
    QTest::newRow("Node window in use") << true;
  }
  void groupingNoticeTakesTheKeyboard() {
    QFETCH(bool, fromNodeWindow);
    appShell s;
    auto *nodes = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Nodes..."));
    QVERIFY(nodes && framed(nodes));
    QWidget *inUse = fromNodeWindow ? static_cast<QWidget *>(nodes) : s.window.get();
    QVERIFY(journey::activate(inUse));
    QVERIFY(QTest::qWaitFor([inUse] { return holdsKeyboard(inUse); }, 10000));
    QTextBrowser *notice = s.doc()->logWindow;
    QVERIFY(notice);
    // A node in no group, then an edit: the notice lists it.
    s.doc()->nodeModel->createEntity(QStringLiteral("U"));
    s.node(QStringLiteral("A"), 0, 0);
    QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 10000));
    QVERIFY(framed(notice));
    const QList<const QWidget *> others{s.window.get(), nodes};
    QVERIFY(QTest::qWaitFor([&] { return stackedAbove(notice, others); }, 10000));
    QVERIFY(QTest::qWaitFor([notice] { return holdsKeyboard(notice); }, 10000));
    // The program's keys go there too (a window counts as active while the
    // window it belongs to holds the keyboard).
    QVERIFY(QTest::qWaitFor(
        [notice] { return QGuiApplication::focusWindow() == notice->windowHandle(); }, 10000));
    journey::key(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([notice] { return !notice->isVisible(); }, 10000));
  }

  // A deletion refused from the Node window: the report its box speaks of
  // opens in front of the Node window, not beneath it, and stays there when
  // the box is closed.
  void deletionReportOpensOnTop() {
    appShell s;
    s.node(QStringLiteral("N1"), 0, 0);
    s.node(QStringLiteral("N2"), 4, 0);
    s.member(QStringLiteral("M1"), QStringLiteral("N1"), QStringLiteral("N2"));
    auto *nodes = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Nodes..."));
    QVERIFY(nodes && framed(nodes));
    QVERIFY(QTest::qWaitFor([nodes] { return holdsKeyboard(nodes); }, 10000));
    messagePresenter::install(nullptr);
    struct restore_t {
      messagePresenter *p;
      ~restore_t() { messagePresenter::install(p); }
    } restore{&s.presenter};

    // The box is answered once it holds the keyboard; the report is made
    // (and may let events run) before it opens. The window manager says so
    // before the program hears of it, and a key sent to the window the
    // program still holds as focused would be lost: the key goes once both
    // say so. A box that never takes the keyboard is closed after a
    // generous wait, saying what held it.
    bool boxShown = false;
    QString heldInstead;
    QElapsedTimer waited;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget *box = QApplication::activeModalWidget();
      if (!box) {
        waited.restart();
        return;
      }
      if (holdsKeyboard(box) && QGuiApplication::focusWindow() == box->windowHandle()) {
        boxShown = true;
        journey::key(Qt::Key_Return);
      } else if (waited.elapsed() > 30000) {
        answer.stop();
        heldInstead = keyboardHolder();
        if (auto *dialog = qobject_cast<QDialog *>(box))
          dialog->reject();
      }
    });
    waited.start();
    answer.start(50);
    // What the context menu's "Delete" asks of the document.
    ptrarray<abstractEntity> deleted;
    deleted.append(s.doc()->nodeModel->findByName(QStringLiteral("N1")));
    QVERIFY(!s.doc()->deleteEntities(deleted));
    answer.stop();
    QVERIFY2(boxShown,
             qPrintable(QStringLiteral("the box never held the keyboard: %1").arg(heldInstead)));
    auto *report = journey::shownWindow<widgetReport>();
    QVERIFY(report && framed(report));
    QCOMPARE(report->windowTitle(), QStringLiteral("Deletion failure report"));
    const QList<const QWidget *> others{s.window.get(), nodes};
    QTest::qWait(300); // the window manager restacks as the box goes
    QVERIFY(QTest::qWaitFor([&] { return stackedAbove(report, others); }, 10000));
    QVERIFY(s.doc()->nodeModel->findByName(QStringLiteral("N1")));
  }

  // Two Node windows open apart; one minimised alone stays minimised when
  // the main window is minimised and restored, while the other comes back
  // with the main window.
  void propertyWindowHabits() {
    appShell s;
    auto *first = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Nodes..."));
    QVERIFY(first && framed(first));
    auto *second = static_cast<viewNode *>(s.window->slot_openNodeView());
    QVERIFY(second && second != first && framed(second));
    // Both framed alike: their client areas stand as far apart as their frames.
    QCOMPARE(second->geometry().topLeft() - first->geometry().topLeft(), QPoint(32, 32));

    first->showMinimized();
    QVERIFY(QTest::qWaitFor([first] { return first->isMinimized(); }, 20000));
    QTest::qWait(100);
    QVERIFY(!s.window->isMinimized());
    QVERIFY(!second->isMinimized());

    s.window->showMinimized();
    QVERIFY(QTest::qWaitFor([second] { return second->isMinimized(); }, 20000));
    s.window->showNormal();
    s.window->activateWindow();
    QVERIFY(
        QTest::qWaitFor([&] { return !s.window->isMinimized() && !second->isMinimized(); }, 20000));
    QTest::qWait(200);
    QVERIFY(first->isMinimized());
  }

  // A circle begun with Shift held over its first node, with the keys and
  // the clicks of the X server: choosing the tool gave the CAD window the
  // keyboard, and the window manager takes no Shift+click as its own, so
  // the CAD window keeps it. The pick is taken all the same, and the circle
  // passes through all three nodes.
  void shiftClickIsACadPick() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      QSKIP("xdotool is not installed");
    appShell s;
    objNode *n1 = s.node(QStringLiteral("N1"), 0, 0);
    objNode *n2 = s.node(QStringLiteral("N2"), 6, 0);
    objNode *n6 = s.node(QStringLiteral("N6"), 0, 4, 5);
    QVERIFY(n1 && n2 && n6 && n1->isValid());
    worldWidget *view = s.window->currentWorldWidget();
    QVERIFY(view && framed(s.window.get()));
    QVERIFY(journey::waitForRest(view));
    view->setView(vector3(3, 2, 30), vector3(3, 2, 0));
    QVERIFY(journey::waitForRest(view));
    auto *cad = journey::openCAD(s.window.get());
    QVERIFY(cad && framed(cad));
    // Out of the way of the nodes.
    cad->move(s.window->frameGeometry().right() - cad->frameGeometry().width(),
              s.window->frameGeometry().bottom() - cad->frameGeometry().height());
    QStringList said;
    journey::collectMessages(cad, said);
    auto at = [&](const QPoint &global) {
      return QStringList{QStringLiteral("mousemove"), QString::number(global.x()),
                         QString::number(global.y())};
    };
    // The pointer comes to rest over a node: the view has picked it.
    auto over = [&](objNode *n) {
      const QPoint p = view->mapToGlobal(journey::pointOf(view, n->position()));
      if (!xKeys(at(p + QPoint(3, 0))) || !xKeys(at(p)))
        return false;
      return QTest::qWaitFor([&] { return s.doc()->currentPick.entity == n; }, 10000);
    };
    QToolButton *circleTool = nullptr;
    for (QToolButton *b : cad->findChildren<QToolButton *>())
      if (b->defaultAction() == cad->toolActions[2])
        circleTool = b;
    QVERIFY(circleTool);
    QVERIFY(xKeys(at(circleTool->mapToGlobal(circleTool->rect().center())) +
                  QStringList{QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(QTest::qWaitFor([&] { return cad->tool == 3 && holdsKeyboard(cad); }, 10000));

    QVERIFY(over(n1));
    QVERIFY(xKeys({QStringLiteral("keydown"), QStringLiteral("Shift_L"), QStringLiteral("click"),
                   QStringLiteral("1"), QStringLiteral("keyup"), QStringLiteral("Shift_L")}));
    QVERIFY2(QTest::qWaitFor([&] { return cad->constructed != nullptr; }, 10000),
             qPrintable(said.join(QLatin1String(" / "))));
    QCOMPARE(said, QStringList{QStringLiteral("More clicks necessary")});
    for (objNode *n : {n2, n6}) {
      QVERIFY(over(n));
      const qsizetype before = said.size();
      QVERIFY(xKeys({QStringLiteral("click"), QStringLiteral("1")}));
      QVERIFY(QTest::qWaitFor([&] { return said.size() > before; }, 10000));
    }
    QCOMPARE(said, QStringList({QStringLiteral("More clicks necessary"),
                                QStringLiteral("More clicks necessary"),
                                QStringLiteral("Construction finished")}));
    auto *made = static_cast<objCircle *>(
        s.doc()->circleModel->rowEntity(s.doc()->circleModel->count() - 1));
    const QString text = made->expression() ? made->expression()->formulaText() : QString();
    QVERIFY2(text.startsWith(QStringLiteral(
                 "circle:PPP(node\"N1\".topoint,node\"N2\".topoint,node\"N6\".topoint")),
             qPrintable(text));
    entityUpdater().flushPendingUpdates();
    QVERIFY(made->isValid());
    QVERIFY(std::abs(made->radius - std::sqrt(77.0) / 2) < 1e-9);
    QVERIFY((made->centre - vector3(3, 2, 2.5)).length() < 1e-9);
  }
};

ORMO_TEST_UNDER_WINDOW_MANAGER(tst_windowManager)
#include "tst_windowmanager.moc"
