// The main window's windows as a person meets them: menus reached by their
// mnemonics, the 3D view's context menu on what is drawn, windows that open
// whole, readable and on screen, and what they tell.

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "appshell.h"
#include "entities/objmember.h"
#include "ormotest.h"
#include "reports/viewreport.h"
#include "sheets/viewsheets.h"
#include "views/inputwidgets.h"
#include "views/viewexpression.h"
#include "views/viewmember.h"
#include "views/viewcasewindows.h"
#include "views/viewdisplaysettings.h"
#include "views/viewnode.h"
#include "views/widgetmembersplit.h"
#include "models/messagepresenter.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <QToolTip>

namespace {
struct shell_t : appShell {
  worldWidget *view() const { return window->currentWorldWidget(); }
};

QString plain(QString text) {
  return text.remove(QLatin1Char('&'));
}

// The mnemonic keys of the entries, each listed with the entries that share it.
QStringList sharedMnemonics(const QList<QAction *> &actions) {
  QMap<int, QStringList> byKey;
  for (QAction *a : actions) {
    const QKeySequence k = QKeySequence::mnemonic(a->text());
    if (!a->isSeparator() && !k.isEmpty())
      byKey[k[0].key()] << plain(a->text());
  }
  QStringList out;
  for (const QStringList &names : std::as_const(byKey))
    if (names.size() > 1)
      out << names.join(QLatin1String(" / "));
  return out;
}

void walkMenu(const QMenu *menu, QStringList &clashes) {
  for (const QString &c : sharedMnemonics(menu->actions()))
    clashes << plain(menu->title()) + QLatin1String(": ") + c;
  for (QAction *a : menu->actions())
    if (a->menu())
      walkMenu(a->menu(), clashes);
}

// The tool tip a person sees when resting the mouse on the widget.
QString toolTipOver(QWidget *widget) {
  const QPoint at = widget->rect().center();
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  journey::settle();
  const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
  QToolTip::hideText();
  return text;
}

// Stands in for a window manager that maps a window shown without taking
// the keyboard below the windows already there.
struct belowWhenMapped_t : QObject {
  QWidget *window;
  bool lowered = false;
  explicit belowWhenMapped_t(QWidget *w) : window(w) {
    w->windowHandle()->installEventFilter(this);
  }
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (!lowered && e->type() == QEvent::Expose && window->windowHandle()->isExposed()) {
      lowered = true;
      window->lower();
    }
    return QObject::eventFilter(watched, e);
  }
};

// The widths a window's title needs to be shown whole in a title bar: the
// text, and the window manager's buttons beside it.
int titleBarWidth(const QWidget *window) {
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + 96;
}
} // namespace

class tst_shellWindows : public QObject {
  Q_OBJECT
private slots:
  // No two menus of the menu bar and no two entries of one menu answer the
  // same Alt key: Alt+R opens Results, Alt+P Reports.
  void menusHaveTheirOwnMnemonics() {
    shell_t s;
    QMenuBar *bar = s.window->menuBar();
    QStringList clashes = sharedMnemonics(bar->actions());
    for (QAction *a : bar->actions())
      if (a->menu())
        walkMenu(a->menu(), clashes);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1String("; "))));
    for (const auto &[letter, title] :
         {std::pair{Qt::Key_R, "Results"}, std::pair{Qt::Key_P, "Reports"},
          std::pair{Qt::Key_R, "Results"}}) {
      journey::key(letter, Qt::AltModifier);
      QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
      auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      QVERIFY(open);
      QCOMPARE(plain(open->title()), QString::fromLatin1(title));
      journey::key(Qt::Key_Escape);
      journey::key(Qt::Key_Escape);
      journey::settle();
    }
  }

  // A plain right click on what is drawn opens its menu (with a bold
  // title), also while a property window keeps a field that would take
  // the clicked item.
  void rightClickOpensTheMenu_data() {
    QTest::addColumn<double>("along");
    QTest::addColumn<bool>("memberWindow");
    QTest::addColumn<QString>("title");
    for (bool window : {false, true}) {
      const char *open = window ? ", Member window open" : "";
      QTest::addRow("on node A%s", open) << 0.0 << window << "Node A";
      QTest::addRow("a third along the member%s", open) << 1.0 / 3 << window << "Member M1";
      QTest::addRow("halfway along the member%s", open) << 0.5 << window << "Member M1";
    }
  }
  void rightClickOpensTheMenu() {
    QFETCH(double, along);
    QFETCH(bool, memberWindow);
    QFETCH(QString, title);
    shell_t s;
    objNode *a = s.node(QStringLiteral("A"), 0, 0);
    objNode *b = s.node(QStringLiteral("B"), 4, 3);
    QVERIFY(s.member(QStringLiteral("M1"), QStringLiteral("A"), QStringLiteral("B")));
    s.view()->slot_viewReset(false);
    viewMember *w = nullptr;
    if (memberWindow) {
      w = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                          QStringLiteral("Members..."));
      QVERIFY(w);
      // Out of the view's way, as a person places it.
      w->move(s.window->frameGeometry().right() + 1, 0);
      QCOMPARE(QApplication::focusWidget(), w->nameField());
    }
    // The view has come to rest on the model.
    QTRY_COMPARE(s.view()->movesLeft(), 0);
    journey::settle(200);
    QStringList shown;
    bool bold = false;
    s.doc()->runWorldMenu = [&](QMenu *, QAction *titleEntry) {
      shown << titleEntry->text();
      bold = titleEntry->font().weight() >= QFont::Bold;
    };
    const vector3 at =
        a->computedPosition() + (b->computedPosition() - a->computedPosition()) * along;
    const QPoint p = journey::pointOf(s.view(), at);
    QVERIFY(s.view()->rect().contains(p));
    journey::click(s.view(), p, Qt::RightButton);
    journey::settle(50);
    QCOMPARE(shown, QStringList{title});
    QVERIFY(bold);
    if (w)
      QVERIFY(w->inEntryMode());
  }

  // Each window opens whole: at least its layout's minimum size, wide
  // enough for its title, inside the screen.
  void windowsOpenWholeAndOnScreen_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    for (const char *entry : {"Titles...",        "Nodes...",
                              "Members...",       "Section types...",
                              "DOFs...",          "Node loads...",
                              "Member loads...",  "Settlements...",
                              "Lack of fit...",   "Thermal effects...",
                              "Groups...",        "Loadcases...",
                              "Swaycases...",     "Mass-cases...",
                              "Natural modes...", "Forced dynamics...",
                              "Footfall...",      "Combinations...",
                              "Materials...",     "Cross-sections...",
                              "Cameras...",       "Images...",
                              "Sheets...",        "Expressions...",
                              "Styles...",        "CAD..."})
      QTest::newRow(entry) << "Edit" << entry;
    for (const char *entry :
         {"Statics...", "Natural modes...", "Forced dynamics...", "Footfall..."})
      QTest::newRow(qPrintable(QStringLiteral("Results ") + entry)) << "Results" << entry;
    QTest::newRow("Manipulate...") << "Select"
                                   << "Manipulate...";
    QTest::newRow("Report manager...") << "Reports"
                                       << "Report manager...";
    QTest::newRow("Display settings...") << "View"
                                         << "Display settings...";
  }
  void windowsOpenWholeAndOnScreen() {
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    shell_t s;
    const QList<QWidget *> before = journey::topLevelWindows();
    QVERIFY(journey::chooseMenu(s.window.get(), menu, entry));
    journey::settle(50);
    QWidget *w = nullptr;
    for (QWidget *t : journey::topLevelWindows())
      if (!before.contains(t) && !t->testAttribute(Qt::WA_DontShowOnScreen))
        w = t;
    QVERIFY(w);
    const QRect screen = w->screen()->availableGeometry();
    const QSize least = w->minimumSizeHint();
    QVERIFY2(w->width() >= least.width() && w->height() >= least.height(),
             qPrintable(QStringLiteral("%1 x %2 of %3 x %4")
                            .arg(w->width())
                            .arg(w->height())
                            .arg(least.width())
                            .arg(least.height())));
    QVERIFY2(w->width() >= std::min(titleBarWidth(w), screen.width()),
             qPrintable(QStringLiteral("%1 for \"%2\"").arg(w->width()).arg(w->windowTitle())));
    QVERIFY2(screen.contains(w->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(w->frameGeometry().x())
                            .arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width())
                            .arg(w->frameGeometry().height())));
  }

  // The grouping notice comes up titled, whole and on screen.
  void groupingNoticeOnScreen() {
    shell_t s;
    // A node in no group, then an edit: the notice lists it.
    s.doc()->nodeModel->createEntity(QStringLiteral("U"));
    s.node(QStringLiteral("A"), 0, 0);
    QTextBrowser *notice = s.doc()->logWindow;
    QVERIFY(notice);
    QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 5000));
    journey::settle(50);
    const QRect screen = notice->screen()->availableGeometry();
    QVERIFY(!notice->windowTitle().isEmpty());
    QVERIFY(notice->width() >= titleBarWidth(notice));
    QVERIFY(screen.contains(notice->frameGeometry()));
  }

  // A long notice scrolls: the end of its Members line comes into view
  // with the End key, above the Close button's row.
  // Shown first short, the notice grows while on screen in one case.
  void groupingNoticeScrolls_data() {
    QTest::addColumn<bool>("grows");
    QTest::newRow("long at once") << false;
    QTest::newRow("grows while shown") << true;
  }
  void groupingNoticeScrolls() {
    QFETCH(bool, grows);
    shell_t s;
    QTextBrowser *notice = s.doc()->logWindow;
    QVERIFY(notice);
    if (grows) {
      s.doc()->nodeModel->createEntity(QStringLiteral("U"));
      s.node(QStringLiteral("A"), 0, 0);
      QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 5000));
      journey::settle(50);
    }
    for (int i = 1; i <= 600; ++i)
      s.doc()->memberModel->createEntity(QStringLiteral("M%1").arg(i));
    s.node(QStringLiteral("B"), 0, 0);
    QVERIFY(QTest::qWaitFor(
        [notice] { return notice->isVisible() && notice->toPlainText().contains("M600"); }, 5000));
    QVERIFY(journey::activate(notice));
    journey::settle(50);
    QTextCursor end(notice->document());
    end.movePosition(QTextCursor::End);
    QVERIFY(!notice->viewport()->rect().contains(notice->cursorRect(end)));
    journey::key(Qt::Key_End);
    journey::settle(50);
    QVERIFY(notice->verticalScrollBar()->isVisible());
    const QRect last = notice->cursorRect(end);
    QVERIFY2(notice->viewport()->rect().contains(last),
             qPrintable(QStringLiteral("%1,%2 in %3 x %4")
                            .arg(last.x())
                            .arg(last.y())
                            .arg(notice->viewport()->width())
                            .arg(notice->viewport()->height())));
    QVERIFY(notice->isVisible());
  }

  // The notice comes to the front with the keyboard, so that Escape
  // dismisses it. A window manager may put a new window below the active
  // one as it maps it: the notice comes to the front all the same, and what
  // is on the screen there is the notice.
  void groupingNoticeInFront() {
    shell_t s;
    const QRect screen = s.window->screen()->availableGeometry();
    s.window->setGeometry(screen.adjusted(40, 60, -40, -40));
    journey::settle(50);
    QTextBrowser *notice = s.doc()->logWindow;
    QVERIFY(notice);
    notice->winId();
    belowWhenMapped_t placement(notice);
    s.doc()->nodeModel->createEntity(QStringLiteral("U"));
    s.node(QStringLiteral("A"), 0, 0);
    QVERIFY(QTest::qWaitFor([notice] { return notice->isVisible(); }, 5000));
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    journey::settle(100);
    QVERIFY(placement.lowered);
    QVERIFY(s.window->frameGeometry().contains(notice->geometry()));
    const QRect at = notice->geometry();
    const QImage seen = notice->screen()
                            ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QImage own = notice->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(seen.size(), own.size());
    QVERIFY2(journey::differingPixels(seen, own) < at.width() * at.height() / 20,
             qPrintable(QString::number(journey::differingPixels(seen, own))));
    QVERIFY(QTest::qWaitForWindowActive(notice));
    journey::key(Qt::Key_Escape);
    journey::settle();
    QVERIFY(!notice->isVisible());
  }

  // The title window's own size.
  void titleWindowSize() {
    shell_t s;
    auto *w = journey::openByMenu<viewTitle>(s.window.get(), QStringLiteral("Edit"),
                                             QStringLiteral("Titles..."));
    QVERIFY(w);
    QCOMPARE(w->sizeHint(), QSize(512, 256));
    QCOMPARE(w->width(), 512);
  }

  // The expression window shows no clock button.
  void expressionWindowHasNoClockButton() {
    shell_t s;
    auto *w = journey::openByMenu<viewExpression>(s.window.get(), QStringLiteral("Edit"),
                                                  QStringLiteral("Expressions..."));
    QVERIFY(w);
    auto *clock = w->findChild<QPushButton *>(QStringLiteral("clockButton"));
    QVERIFY(clock);
    QVERIFY(!clock->isVisible());
    const QImage picture = w->grab().toImage();
    QVERIFY(!picture.isNull());
    // Nothing but the table fills the window's top.
    QVERIFY(w->tableView()->geometry().top() < clock->sizeHint().height());
  }

  // A member that is not valid yet says why where its mark is shown.
  void invalidMarkSaysWhy() {
    shell_t s;
    s.node(QStringLiteral("A"), 0, 0);
    s.node(QStringLiteral("B"), 4, 0);
    auto *w = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                              QStringLiteral("Members..."));
    QVERIFY(w);
    journey::type(QStringLiteral("M1"));
    journey::tab();
    journey::fill(QStringLiteral("A"));
    journey::fill(QStringLiteral("B"));
    journey::settle(200);
    auto *m = static_cast<objMember *>(s.doc()->memberModel->findByName(QStringLiteral("M1")));
    QVERIFY(m);
    QVERIFY(!m->isValid());
    QCOMPARE(w->current(), m);
    const QString why = toolTipOver(w->nameField());
    QVERIFY2(why.contains(QLatin1String("Major axis not chosen")), qPrintable(why));
    journey::click(w->axisField(), w->axisField()->rect().center());
    journey::fill(QStringLiteral("Y"));
    journey::settle(200);
    QCOMPARE(m->axis().mode, int(memberAxis_t::modeY));
    // What is still missing, and once nothing is, the field's own tip.
    const QString still = toolTipOver(w->nameField());
    QVERIFY2(!still.contains(QLatin1String("axis")), qPrintable(still));
    QCOMPARE(still.contains(QLatin1String("Section type not chosen")), !m->sectionType);
    QCOMPARE(still.contains(QLatin1String("not valid")), !m->isValid());
  }

  // After Save As the open windows name the new file; the dialog's name
  // box starts empty in a folder that exists.
  void saveAsRenamesTheWindows() {
    shell_t s;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frame.ormo"));
    QVERIFY(
        journey::chooseMenu(s.window.get(), QStringLiteral("Edit"), QStringLiteral("Nodes...")));
    QVERIFY(
        journey::chooseMenu(s.window.get(), QStringLiteral("Edit"), QStringLiteral("Groups...")));
    QVERIFY(journey::chooseMenu(s.window.get(), QStringLiteral("Select"),
                                QStringLiteral("Manipulate...")));
    s.window->chooseFileName = [&](mainWindow::fileDialog_t, const QString &, const QString &,
                                   const QString &) { return path; };
    QVERIFY(s.window->slot_fileSaveAs());
    journey::settle();
    int titled = 0;
    for (QWidget *w : journey::topLevelWindows()) {
      QVERIFY2(!w->windowTitle().contains(QLatin1String("untitled")), qPrintable(w->windowTitle()));
      titled += w->windowTitle().contains(QLatin1String("(frame.ormo)")) ? 1 : 0;
    }
    QCOMPARE(titled, 3);
  }

  // Alt and a menu's letter open that menu alike from the main window and
  // from a property window: with its first entry highlighted, so that the
  // same keys that follow choose the same entry.
  void menuLetterOpensAlike() {
    shell_t s;
    const auto highlighted = [] {
      if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
        return QStringLiteral("(no menu)");
      auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
      const QString entry = menu && menu->activeAction() ? plain(menu->activeAction()->text())
                                                         : QStringLiteral("(nothing)");
      journey::key(Qt::Key_Escape);
      journey::key(Qt::Key_Escape);
      journey::settle();
      return entry;
    };
    journey::key(Qt::Key_E, Qt::AltModifier);
    const QString fromMain = highlighted();
    QCOMPARE(fromMain, QStringLiteral("Titles..."));
    auto *w = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                              QStringLiteral("Members..."));
    QVERIFY(w);
    QVERIFY(w->isActiveWindow());
    journey::key(Qt::Key_E, Qt::AltModifier);
    QCOMPARE(highlighted(), fromMain);
  }

  // A window asked for while it is open comes back to the front with the
  // keyboard, also from the task bar; a second window of a kind opens
  // beside the first, not hidden over it.
  void openWindowsComeForward() {
    shell_t s;
    QVERIFY(journey::chooseMenu(s.window.get(), QStringLiteral("Select"),
                                QStringLiteral("Manipulate...")));
    QWidget *selection = s.window->selectionWindow;
    QVERIFY(selection && selection->isVisible());
    selection->showMinimized();
    journey::settle(50);
    QVERIFY(journey::activate(s.window.get()));
    QVERIFY(journey::chooseMenu(s.window.get(), QStringLiteral("Select"),
                                QStringLiteral("Manipulate...")));
    QVERIFY(!selection->isMinimized());
    QVERIFY(QTest::qWaitForWindowActive(selection));

    auto *first = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                                  QStringLiteral("Members..."));
    QVERIFY(first);
    QVERIFY(
        journey::chooseMenu(s.window.get(), QStringLiteral("Edit"), QStringLiteral("Members...")));
    journey::settle(50);
    viewMember *second = nullptr;
    for (QWidget *t : journey::topLevelWindows())
      if (auto *m = qobject_cast<viewMember *>(t); m && m != first)
        second = m;
    QVERIFY(second);
    const QPoint apart = second->pos() - first->pos();
    QVERIFY2(std::abs(apart.x()) >= 16 && std::abs(apart.y()) >= 16,
             qPrintable(QStringLiteral("%1, %2 apart").arg(apart.x()).arg(apart.y())));
  }

  // A tool window belongs to the program's windows as a group, not to the
  // main window: a window manager keeps it above the main window, yet
  // minimises it alone (it minimises a window with all the windows it
  // belongs to). The main window, minimised, takes the tool windows with it
  // and brings back those it took.
  void toolWindowsMinimiseAlone() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      QSKIP("Windows belong to one another in this way under X11 only");
    shell_t s;
    auto *member = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                                   QStringLiteral("Members..."));
    QVERIFY(member);
    auto *expression = journey::openByMenu<viewExpression>(
        s.window.get(), QStringLiteral("Edit"), QStringLiteral("Expressions..."));
    QVERIFY(expression);
    QVERIFY(journey::chooseMenu(s.window.get(), QStringLiteral("Select"),
                                QStringLiteral("Manipulate...")));
    journey::settle(50);
    for (QWidget *tool : {static_cast<QWidget *>(member), static_cast<QWidget *>(expression),
                          s.window->selectionWindow.data()}) {
      QVERIFY(tool && tool->windowHandle());
      QWindow *owner = tool->windowHandle()->transientParent();
      QVERIFY(owner);
      QVERIFY(owner != s.window->windowHandle());
      // The root window, which stands for the whole group.
      QVERIFY(owner->flags() & Qt::ForeignWindow);
    }

    expression->showMinimized();
    journey::settle(50);
    s.window->showMinimized();
    journey::settle(50);
    QVERIFY(member->isMinimized());
    s.window->showNormal();
    journey::settle(50);
    QVERIFY(!member->isMinimized());
    QVERIFY(!s.window->selectionWindow->isMinimized());
    // Minimised on its own, it stays so.
    QVERIFY(expression->isMinimized());
  }

  // A box or a file dialog belongs to the window the person was using and
  // takes the keyboard. A window manager keeps the tool windows above every
  // window the main window owns, so a box over the main window belongs to
  // the program's group (the root window), as the tool windows do; a box
  // over a tool window belongs to that window. Either way it opens on top.
  void boxesBelongToTheWindowInUse_data() {
    QTest::addColumn<bool>("fromNodeWindow");
    QTest::addColumn<bool>("fileDialog");
    QTest::newRow("box, main window in use") << false << false;
    QTest::newRow("box, Node window in use") << true << false;
    QTest::newRow("Save As, main window in use") << false << true;
    QTest::newRow("Save As, Node window in use") << true << true;
  }
  void boxesBelongToTheWindowInUse() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      QSKIP("Windows belong to one another in this way under X11 only");
    QFETCH(bool, fromNodeWindow);
    QFETCH(bool, fileDialog);
    shell_t s;
    auto *nodes = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    QWidget *inUse = fromNodeWindow ? static_cast<QWidget *>(nodes) : s.window.get();
    QVERIFY(journey::activate(inUse));
    // The program's own boxes, not the test's.
    messagePresenter::install(nullptr);
    struct restore_t {
      messagePresenter *p;
      ~restore_t() { messagePresenter::install(p); }
    } restore{&s.presenter};

    QPointer<QWidget> box;
    QWidget *parent = nullptr;
    QWindow *owner = nullptr;
    bool modal = false, active = false, isFileDialog = false;
    QTimer::singleShot(0, [&] {
      (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 5000);
      box = QApplication::activeModalWidget();
      if (!box)
        return;
      parent = box->parentWidget();
      isFileDialog = qobject_cast<QFileDialog *>(box.data()) != nullptr;
      owner = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
      modal = box->isModal();
      active = QTest::qWaitForWindowActive(box);
      if (auto *dialog = qobject_cast<QDialog *>(box.data()))
        dialog->reject();
    });
    if (fileDialog)
      QVERIFY(!s.window->slot_fileSaveAs());
    else // as the main window asks before it closes a modified model
      messagePresenter::instance().show(
          messagePresenter::warning, appName, QStringLiteral("There is no node named \"M2\"."),
          messagePresenter::buttonsOk, messagePresenter::answerOk, s.window.get());
    QVERIFY2(parent, "no box opened");
    QCOMPARE(isFileDialog, fileDialog);
    QVERIFY(modal);
    QCOMPARE(parent, inUse);
    QVERIFY(owner);
    if (fromNodeWindow)
      QCOMPARE(owner, nodes->windowHandle());
    else
      QVERIFY(owner->flags() & Qt::ForeignWindow);
    QVERIFY(active);
  }

  // What a window holds shows whole when it opens: the display settings'
  // columns side by side, the Forcing window's Response group field
  // wide enough to read a name, the member window's split tabs unclipped.
  void fieldsShownWhole_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Display settings") << "View"
                                      << "Display settings...";
    QTest::newRow("Forced dynamics") << "Edit"
                                     << "Forced dynamics...";
    QTest::newRow("Members") << "Edit"
                             << "Members...";
  }
  void fieldsShownWhole() {
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    shell_t s;
    QVERIFY(journey::chooseMenu(s.window.get(), menu, entry));
    journey::settle(50);
    if (auto *settings = journey::shownWindow<viewDisplaySettings>()) {
      QVERIFY(QTest::qWaitForWindowExposed(settings));
      // Its pages scroll up and down, never across.
      QVERIFY(!settings->scrollArea()->horizontalScrollBar()->isVisible());
    } else if (auto *forcing = journey::shownWindow<viewForcing>()) {
      const QComboBox *field = forcing->responseField();
      QVERIFY(field);
      const int least = field->fontMetrics().horizontalAdvance(QStringLiteral("Structure"));
      QVERIFY2(field->width() >= least, qPrintable(QString::number(field->width())));
    } else {
      auto *members = journey::shownWindow<viewMember>();
      QVERIFY(members && members->splitPanel() && members->splitItem());
      // Where a person meets the panel: the Split submenu, open.
      QMenu *split = members->splitItem();
      split->popup(members->mapToGlobal(QPoint(20, 20)));
      QVERIFY(QTest::qWaitForWindowExposed(split));
      journey::settle(50);
      const QTabBar *tabs = members->splitPanel()->tabBar();
      QVERIFY(tabs->count() > 0);
      for (int i = 0; i < tabs->count(); ++i) {
        const QRect at = tabs->tabRect(i);
        QVERIFY2(at.right() < tabs->width() &&
                     at.width() > tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)),
                 qPrintable(tabs->tabText(i)));
      }
      split->hide();
    }
  }

  // Display settings as a person first opens it, in a fresh settings
  // folder: at once, or after File > New (which makes the model's windows
  // again). It opens at its own size over the main window, with every
  // tick box's text whole inside the pages.
  void displaySettingsWholeInFreshSettings_data() {
    QTest::addColumn<bool>("renewed");
    QTest::newRow("first start") << false;
    QTest::newRow("after File > New") << true;
  }
  void displaySettingsWholeInFreshSettings() {
    QFETCH(bool, renewed);
    shell_t s;
    if (renewed)
      QVERIFY(journey::chooseMenu(s.window.get(), QStringLiteral("File"), QStringLiteral("New")));
    journey::settle(50);
    QVERIFY(journey::chooseMenu(s.window.get(), QStringLiteral("View"),
                                QStringLiteral("Display settings...")));
    journey::settle(50);
    auto *settings = journey::shownWindow<viewDisplaySettings>();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    const QSize size = settings->size(), wanted = settings->sizeHint();
    QVERIFY2(size.width() >= wanted.width() && size.height() >= wanted.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    const QWidget *viewport = settings->scrollArea()->viewport();
    int boxes = 0;
    for (const QCheckBox *box : settings->scrollArea()->widget()->findChildren<QCheckBox *>()) {
      if (!box->isVisible())
        continue;
      ++boxes;
      const QRect at(box->mapTo(viewport, QPoint(0, 0)), box->size());
      QVERIFY2(box->width() >= box->sizeHint().width() && at.right() < viewport->width(),
               qPrintable(box->text()));
    }
    QVERIFY(boxes > 10);
    // Over the main window, not in a corner of the screen.
    QVERIFY(s.window->frameGeometry().contains(settings->geometry().center()));
  }

  // The Report Manager opens large enough for its preview to be read, and
  // at the size the person gave it last.
  void reportManagerFirstSize() {
    shell_t s;
    QVERIFY(journey::chooseMenu(s.window.get(), QStringLiteral("Reports"),
                                QStringLiteral("Report manager...")));
    journey::settle(50);
    auto *manager = journey::shownWindow<viewReport>();
    QVERIFY(manager);
    const QRect screen = manager->screen()->availableGeometry();
    QVERIFY(screen.contains(manager->frameGeometry()));
    // Room for a page's width of 8 pt text and a good part of its height.
    const QSize preview = manager->previewText->viewport()->size();
    QVERIFY2(preview.width() >= 560 && preview.height() >= 280,
             qPrintable(QStringLiteral("%1 x %2").arg(preview.width()).arg(preview.height())));
    const QSize chosen(manager->minimumSizeHint().width() + 40,
                       manager->minimumSizeHint().height() + 30);
    manager->resize(chosen);
    journey::settle(50);
    manager->close();
    journey::settle();
    QVERIFY(journey::chooseMenu(s.window.get(), QStringLiteral("Reports"),
                                QStringLiteral("Report manager...")));
    journey::settle(50);
    manager = journey::shownWindow<viewReport>();
    QVERIFY(manager);
    QCOMPARE(manager->size(), chosen);
  }

  void saveAsDialogNameBox() {
    shell_t s;
    QTemporaryDir dir;
    // A person without a Documents folder.
    modelDirectory = dir.filePath(QStringLiteral("Documents"));
    QString nameBox = QStringLiteral("(no dialog)");
    QString folder;
    QTimer::singleShot(0, [&] {
      (void)QTest::qWaitFor(
          [] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }, 5000);
      if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
          nameBox = edit->text();
        folder = dialog->directory().absolutePath();
        dialog->reject();
      }
    });
    QVERIFY(!s.window->slot_fileSaveAs());
    QVERIFY2(nameBox.isEmpty() || nameBox.endsWith(QLatin1String(".ormo")), qPrintable(nameBox));
    QVERIFY(QDir(folder).exists());
  }
};

ORMO_TEST(tst_shellWindows)
#include "tst_shellwindows.moc"
