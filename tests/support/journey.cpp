#include "journey.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "entities/vectors.h"
#include "world/worldwidget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace journey {
namespace {
QString plain(QString text) {
  // "&&" stands for a shown "&".
  text.replace(QLatin1String("&&"), QString(QChar(0x1)));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0x1), QLatin1Char('&'));
  return text;
}

// The key of the text's mnemonic, or 0.
int mnemonicKey(const QString &text) {
  const QKeySequence seq = QKeySequence::mnemonic(text);
  return seq.isEmpty() ? 0 : seq[0].key();
}

QAction *actionNamed(const QList<QAction *> &actions, const QString &text) {
  for (QAction *a : actions)
    if (!a->isSeparator() && plain(a->text()) == text)
      return a;
  return nullptr;
}

QMenu *openPopupMenu() {
  return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QString describeKeyboard() {
  QWindow *focus = QGuiApplication::focusWindow();
  QWidget *active = QApplication::activeWindow();
  QWidget *popup = QApplication::activePopupWidget();
  return QStringLiteral("focus window %1, active %2, popup %3 (%4), focus widget %5")
      .arg(focus ? focus->objectName() + QLatin1Char('/') + focus->title() : QStringLiteral("none"),
           active ? QString::fromLatin1(active->metaObject()->className()) : QStringLiteral("none"),
           popup ? QString::fromLatin1(popup->metaObject()->className()) + QLatin1Char(' ') +
                       (qobject_cast<QMenu *>(popup) ? qobject_cast<QMenu *>(popup)->title()
                                                     : QString())
                 : QStringLiteral("none"),
           popup && popup->isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden"),
           QApplication::focusWidget()
               ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
               : QStringLiteral("none"));
}

// Moves the highlight of an open menu onto the action by the arrow keys.
bool highlight(QMenu *menu, QAction *action) {
  const int steps = 2 * int(menu->actions().size()) + 2;
  for (int i = 0; i < steps && menu->activeAction() != action; ++i)
    key(Qt::Key_Down);
  return menu->activeAction() == action;
}

// Its mnemonic, when no other entry of the menu shares it.
int ownMnemonic(const QMenu *menu, const QAction *action) {
  const int k = mnemonicKey(action->text());
  if (!k)
    return 0;
  for (const QAction *other : menu->actions())
    if (other != action && other->isVisible() && mnemonicKey(other->text()) == k)
      return 0;
  return k;
}
} // namespace

namespace {
// The grouping notice comes up by itself a moment after a burst of model
// changes, and takes the keyboard once it is on screen. A step that makes a
// window active, or starts in one, first waits for it, as a person looks up
// at the notice before going back to their window.
void awaitNotices() {
  for (QWidget *w : QApplication::topLevelWidgets()) {
    auto *main = qobject_cast<mainWindow *>(w);
    document *doc = main ? main->doc : nullptr;
    if (!doc || !doc->logWindow)
      continue;
    // A check still due changes the notice only when its text would change.
    if (doc->groupingNotice() != doc->groupingNoticeText &&
        !QTest::qWaitFor([doc] { return doc->updateDeadline.isForever(); }, patience))
      qWarning("awaitNotices: the grouping check did not run");
    // The notice asks for the keyboard whenever its text changes.
    QTextBrowser *notice = doc->logWindow;
    const char *seen = "journeySeenNotice";
    if (notice->property(seen).toString() == doc->groupingNoticeText)
      continue;
    notice->setProperty(seen, doc->groupingNoticeText);
    // A box open meanwhile keeps it from the keyboard.
    if (!doc->groupingNoticeText.isEmpty() && notice->isVisible() &&
        !QApplication::activeModalWidget() &&
        !QTest::qWaitFor([notice] { return notice->isActiveWindow(); }, patience))
      qWarning("awaitNotices: the grouping notice did not take the keyboard");
  }
}
} // namespace

bool activate(QWidget *window) {
  if (!window)
    return false;
  awaitNotices();
  if (!window->isVisible())
    window->show();
  if (!QTest::qWaitForWindowExposed(window, patience)) {
    qWarning("activate: \"%s\" not exposed", qPrintable(window->windowTitle()));
    return false;
  }
  window->raise();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  // Keys go to the window that holds the keyboard focus of the window
  // system, which follows a moment later.
  QWindow *handle = window->windowHandle();
  if (!QTest::qWaitForWindowActive(window, patience)) {
    qWarning("activate: \"%s\" not active", qPrintable(window->windowTitle()));
    return false;
  }
  if (!QTest::qWaitFor([handle] { return QGuiApplication::focusWindow() == handle; }, patience)) {
    qWarning("activate: \"%s\" has no keyboard", qPrintable(window->windowTitle()));
    return false;
  }
  return true;
}

void settle(int ms) {
  QCoreApplication::processEvents();
  // The document coalesces model updates for up to 125 ms.
  QTest::qWait(ms > 0 ? ms : 20);
  QCoreApplication::processEvents();
}

namespace {
// The window system hands keys to the window that holds the keyboard: an
// open popup grabs it, else the focus window has it.
QWindow *keyTarget() {
  if (QWidget *popup = QApplication::activePopupWidget())
    if (QWindow *w = popup->window()->windowHandle())
      return w;
  if (QWindow *w = QGuiApplication::focusWindow())
    return w;
  return QApplication::activeWindow() ? QApplication::activeWindow()->windowHandle() : nullptr;
}
} // namespace

void key(int k, Qt::KeyboardModifiers modifiers) {
  QWindow *target = keyTarget();
  if (!target)
    return;
  QString text;
  if (k >= 0x20 && k < 0x7f && !(modifiers & Qt::ControlModifier)) {
    QChar c(k);
    text = (modifiers & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c.toLower());
  }
  QTest::sendKeyEvent(QTest::Click, target, Qt::Key(k), text, modifiers);
  QCoreApplication::processEvents();
}

void type(const QString &text) {
  for (const QChar c : text) {
    const char ascii = c.toLatin1();
    QWindow *target = keyTarget();
    if (!target)
      return;
    QTest::sendKeyEvent(QTest::Click, target, QTest::asciiToKey(ascii), QString(c), Qt::NoModifier);
    QCoreApplication::processEvents();
  }
}

void tab(int times) {
  for (int i = 0; i < times; ++i) {
    key(Qt::Key_Tab);
    // A line edit reached by Tab selects its text a moment later.
    settle(10);
  }
}

void fill(const QString &text) {
  key(Qt::Key_A, Qt::ControlModifier);
  type(text);
  tab();
}

bool chooseMenu(QMainWindow *window, const QString &menuTitle, const QString &entry) {
  if (!window || !activate(window)) {
    qWarning("chooseMenu: the main window could not be made active");
    return false;
  }
  QMenu *menu = nullptr;
  for (QAction *a : window->menuBar()->actions())
    if (a->menu() && plain(a->text()) == menuTitle)
      menu = a->menu();
  if (!menu)
    return false;
  const int letter = mnemonicKey(menu->title());
  if (!letter)
    return false;
  const auto openMenu = [window, menu, letter] {
    // A bar that still holds the keyboard from an earlier choice takes a
    // letter shared by two menus as a move between them: Escape gives the
    // keyboard back first.
    if (window->menuBar()->hasFocus())
      key(Qt::Key_Escape);
    key(letter, Qt::AltModifier);
    // Menus may share a mnemonic ("&Results", "&Reports"): the first opens,
    // and the arrow keys go on along the bar to the one wanted.
    if (!QTest::qWaitFor([] { return openPopupMenu() != nullptr; }, patience)) {
      qWarning("chooseMenu: no menu opened by Alt+%c; %s", char(letter),
               qPrintable(describeKeyboard()));
      return false;
    }
    for (int i = 0; i < window->menuBar()->actions().size() && openPopupMenu() != menu; ++i) {
      QMenu *open = openPopupMenu();
      key(Qt::Key_Right);
      // The loop's own condition tells whether the wanted menu was reached;
      // a key that moved nothing is tried again from the start.
      if (!QTest::qWaitFor([open] { return openPopupMenu() && openPopupMenu() != open; },
                           patience)) {
        qWarning("chooseMenu: Right did not move along the bar");
        return false;
      }
    }
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, patience)) {
      qWarning("chooseMenu: the menu is not shown");
      return false;
    }
    return true;
  };
  // A menu bar still busy with the last choice, or a menu that lost its
  // keys on the way, gives them back by Escape; a person then tries again.
  // Nothing was chosen when a try fails.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) {
      for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i)
        key(Qt::Key_Escape);
      if (window->menuBar()->hasFocus())
        key(Qt::Key_Escape);
      settle(100);
      if (!activate(window))
        continue;
    }
    if (openMenu() && chooseInOpenMenu(entry))
      return true;
  }
  qWarning("chooseMenu: \"%s\" > \"%s\" not chosen", qPrintable(menuTitle), qPrintable(entry));
  return false;
}

bool chooseInOpenMenu(const QString &path) {
  const QStringList steps = path.split(QLatin1Char('/'));
  for (int i = 0; i < steps.size(); ++i) {
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&menu] { return (menu = openPopupMenu()) != nullptr; }, patience)) {
      qWarning("chooseInOpenMenu: no open menu for \"%s\"", qPrintable(steps[i]));
      return false;
    }
    QAction *action = actionNamed(menu->actions(), steps[i]);
    if (!action || !action->isEnabled()) {
      qWarning("chooseInOpenMenu: \"%s\" %s in the open menu \"%s\"", qPrintable(steps[i]),
               action ? "is disabled" : "is not", qPrintable(plain(menu->title())));
      return false;
    }
    // A submenu at the end of the path is opened and left open.
    const bool last = i == steps.size() - 1 && !action->menu();
    if (const int k = ownMnemonic(menu, action); k && last) {
      key(k);
    } else {
      if (!highlight(menu, action)) {
        qWarning("chooseInOpenMenu: \"%s\" not reached by the arrows (at \"%s\"); %s",
                 qPrintable(steps[i]),
                 qPrintable(menu->activeAction() ? menu->activeAction()->text() : QString()),
                 qPrintable(describeKeyboard()));
        return false;
      }
      if (last) {
        key(Qt::Key_Return);
      } else {
        key(Qt::Key_Right);
        QMenu *sub = action->menu();
        if (!sub || !QTest::qWaitFor([sub] { return sub->isVisible(); }, patience)) {
          qWarning("chooseInOpenMenu: submenu \"%s\" not shown", qPrintable(steps[i]));
          return false;
        }
      }
    }
    // A menu closes before its entry acts: one still open has not taken
    // the key, and nothing was chosen.
    const QPointer<QMenu> chosenIn(menu);
    if (last &&
        !QTest::qWaitFor([chosenIn] { return !chosenIn || !chosenIn->isVisible(); }, patience)) {
      qWarning("chooseInOpenMenu: the menu stayed open after \"%s\"", qPrintable(steps[i]));
      return false;
    }
  }
  settle();
  return true;
}

bool inMenu(const std::function<void()> &open, const std::function<bool()> &inside) {
  // The menu runs its own loop: the work is done from inside it, once it is
  // open (the press that opens it may run queued work first).
  bool done = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&poll, &done, &inside] {
    if (!openPopupMenu())
      return;
    poll.stop();
    done = inside();
    // A menu left open would hold the test in its loop.
    while (QApplication::activePopupWidget())
      QApplication::activePopupWidget()->close();
  });
  poll.start();
  open();
  poll.stop();
  settle();
  return done;
}

bool inContextMenu(QWidget *window, const std::function<bool()> &inside) {
  if (!window)
    return false;
  return inMenu(
      [window] {
        // The click goes in through the window, as the window system hands
        // it over: the window makes the context menu event of it.
        QWidget *top = window->window();
        const QPoint at = window->mapTo(top, QPoint(4, window->height() - 4));
        QTest::mouseMove(top->windowHandle(), at);
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
      },
      inside);
}

bool chooseInContextMenu(QWidget *window, const QString &path) {
  return inContextMenu(window, [path] { return chooseInOpenMenu(path); });
}

bool chooseInCombo(QComboBox *combo, const QString &text) {
  if (!combo)
    return false;
  const int target = combo->findText(text);
  if (target < 0)
    return false;
  for (int attempt = 0; attempt < 3 && combo->currentIndex() != target; ++attempt) {
    // A combo that holds the keyboard steps through its items by the arrows.
    if (QApplication::focusWidget() == combo && !combo->view()->isVisible()) {
      for (int i = 0; i < combo->count() + 1 && combo->currentIndex() != target; ++i)
        key(combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
      break;
    }
    // Else a click opens its list. On a slow machine the list can take
    // longer to show than the combo waits before it takes the button's
    // release as a choice, and it closes at once: the click has given the
    // combo the keyboard by then.
    if (combo->view()->isVisible())
      key(Qt::Key_Escape);
    click(combo, combo->rect().center());
    if (!QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 2000))
      continue;
    for (int i = 0; i < combo->count() + 1; ++i) {
      const int row = combo->view()->currentIndex().row();
      if (row == target)
        break;
      key(row < target ? Qt::Key_Down : Qt::Key_Up);
    }
    key(Qt::Key_Return);
    settle();
  }
  if (combo->currentIndex() != target)
    qWarning("chooseInCombo: \"%s\" not chosen; the combo shows \"%s\", its list is %s",
             qPrintable(text), qPrintable(combo->currentText()),
             combo->view()->isVisible() ? "open" : "closed");
  return combo->currentIndex() == target;
}

QList<QWidget *> topLevelWindows() {
  QList<QWidget *> out;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
      out << w;
  return out;
}

QPoint pointOf(worldWidget *view, const vector3 &at) {
  const vector3 p = view->projectToWidget(at);
  const qreal ratio = view->devicePixelRatioF();
  return QPoint(qRound(p.x() / ratio), qRound(p.y() / ratio));
}

void click(QWidget *widget, const QPoint &at, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers) {
  // A click in another window makes it the active one first, as the window
  // manager does.
  awaitNotices();
  if (!widget->window()->isActiveWindow())
    activate(widget->window());
  // A 3D view picks what is under a resting pointer only a moment after
  // its last pick: the pointer arrives as a hand moves it.
  // It asks the window system where the pointer is.
  if (qobject_cast<worldWidget *>(widget)) {
    QCursor::setPos(widget->mapToGlobal(at));
    QTest::mouseMove(widget, at + QPoint(1, 0));
    settle(80);
  }
  QTest::mouseMove(widget, at);
  settle();
  QTest::mouseClick(widget, button, modifiers, at);
  QCoreApplication::processEvents();
}

void focusField(QWidget *field) {
  if (QApplication::focusWidget() != field)
    click(field, QPoint(5, field->height() / 2));
}

void typeItems(QWidget *nameField, const QList<QStringList> &rows) {
  for (const QStringList &row : rows) {
    focusField(nameField);
    type(row.value(0));
    tab();
    for (qsizetype i = 1; i < row.size(); ++i)
      fill(row.at(i));
  }
}

std::unique_ptr<QMainWindow> startMainWindow(const QString &fileName) {
  auto window = std::make_unique<mainWindow>();
  window->chooseFileName = [fileName](mainWindow::fileDialog_t, const QString &, const QString &,
                                      const QString &) { return fileName; };
  window->slot_fileNew();
  if (!activate(window.get()))
    return nullptr;
  return window;
}

namespace {
int listRow(QListView *list, const QString &name) {
  const QAbstractItemModel *m = list->model();
  // A membership row shows its group's name and a tick.
  for (int r = 0; m && r < m->rowCount(list->rootIndex()); ++r) {
    const QModelIndex cell = m->index(r, list->modelColumn(), list->rootIndex());
    if (!list->isRowHidden(r) && cell.data(Qt::CheckStateRole).isValid() &&
        cell.data(Qt::DisplayRole).toString() == name)
      return r;
  }
  return -1;
}
} // namespace

bool clickListTick(QListView *list, const QString &name) {
  const int r = listRow(list, name);
  if (r < 0)
    return false;
  const QModelIndex cell = list->model()->index(r, list->modelColumn(), list->rootIndex());
  list->scrollTo(cell);
  const QRect box = list->visualRect(cell);
  // The tick sits at the start of the row.
  click(list->viewport(), QPoint(box.left() + box.height() / 2, box.center().y()));
  return true;
}

bool listTicked(QListView *list, const QString &name) {
  const int r = listRow(list, name);
  return r >= 0 && list->model()
                           ->index(r, list->modelColumn(), list->rootIndex())
                           .data(Qt::CheckStateRole)
                           .toInt() == Qt::Checked;
}

QModelIndex cellOf(QTableView *table, const QString &header, const QString &name) {
  const QAbstractItemModel *m = table->model();
  int column = -1;
  for (int c = 0; c < m->columnCount(); ++c)
    if (m->headerData(c, Qt::Horizontal).toString() == header)
      column = c;
  for (int r = 0; column >= 0 && r < m->rowCount(); ++r)
    if (m->index(r, 0).data().toString() == name)
      return m->index(r, column);
  return {};
}

QImage grabView(worldWidget *view) {
  view->update();
  settle(50);
  return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

bool waitForRest(worldWidget *view) {
  // A view flies to its new viewpoint over some steps: it rests when no
  // step is left and two pictures a step apart are the same. The pictures
  // alone match on a loaded machine when a step's timer comes late.
  QImage last = grabView(view);
  for (int i = 0; i < 250; ++i) {
    settle(40);
    const QImage now = grabView(view);
    const bool moving = view->movesLeft() > 0 || view->isFlying();
    if (!moving && differingPixels(last, now) == 0)
      return true;
    last = now;
  }
  return false;
}

int countPixels(const QImage &image, const std::function<bool(QRgb)> &test, const QRect &area) {
  const QRect r = (area.isEmpty() ? image.rect() : area).intersected(image.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (test(image.pixel(x, y)))
        ++n;
  return n;
}

int differingPixels(const QImage &a, const QImage &b, const QRect &area) {
  if (a.size() != b.size())
    return -1;
  const QRect r = (area.isEmpty() ? a.rect() : area).intersected(a.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (!near(a.pixel(x, y), b.pixel(x, y), 8))
        ++n;
  return n;
}

bool near(QRgb colour, QRgb reference, int tolerance) {
  return std::abs(qRed(colour) - qRed(reference)) <= tolerance &&
         std::abs(qGreen(colour) - qGreen(reference)) <= tolerance &&
         std::abs(qBlue(colour) - qBlue(reference)) <= tolerance;
}
} // namespace journey

#include "models/modelbaseclass.h"

namespace journey {
namespace {
QString cellText(const QModelIndex &cell) {
  QString text = cell.data(Qt::DisplayRole).toString();
  const QVariant check = cell.data(Qt::CheckStateRole);
  if (check.isValid())
    text += QLatin1Char('[') + QString::number(check.toInt()) + QLatin1Char(']');
  return text;
}
} // namespace

QStringList tableRows(const document *doc) {
  QStringList out;
  if (!doc)
    return out;
  for (modelBaseclass_statics *table : doc->allModels) {
    const QString type = table->typeName();
    const int columns = table->columnCount();
    for (int r = 0; r < table->count(); ++r) {
      const QModelIndex row = table->index(r, 0);
      QStringList cells;
      for (int c = 0; c < columns; ++c)
        cells << cellText(table->index(r, c));
      out << type + QLatin1String(": ") + cells.join(QLatin1String(" | "));
      const int children = table->rowCount(row);
      const int childColumns = table->columnCount(row);
      for (int cr = 0; cr < children; ++cr) {
        QStringList childCells;
        for (int cc = 0; cc < childColumns; ++cc)
          childCells << cellText(table->index(cr, cc, row));
        out << type + QLatin1String("  > ") + childCells.join(QLatin1String(" | "));
      }
    }
  }
  return out;
}
} // namespace journey

#include "sheets/viewcad.h"

namespace journey {
viewCAD *openCAD(QMainWindow *window) {
  return openByMenu<viewCAD>(window, QStringLiteral("Edit"), QStringLiteral("CAD..."));
}

void collectMessages(viewBaseclass *window, QStringList &said, bool everything) {
  QObject::connect(window, &viewBaseclass::signal_statusMessage, window,
                   [&said, everything](const QString &text) {
                     if (everything || (!text.isEmpty() && !text.startsWith(QLatin1Char('('))))
                       said << text;
                   });
}
} // namespace journey
