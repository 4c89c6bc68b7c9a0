/*
 * Asks the X server through the xprop program what the window manager has recorded, and sends real
 * input through xdotool. The queries about stacking, keyboard and frame all rest on
 * windowProperty(), which turns xprop's printed answer into numbers. An empty list stands for a
 * property that is absent as well as for an xprop that did not finish, so callers treat both
 * alike. The functions that wait use qWaitFor, which keeps the program's events running meanwhile.
 */
#include "windowmanager.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

namespace windowManager {
QList<quint64> windowProperty(const char *property, WId window) {
  QProcess xprop;
  QStringList arguments{QStringLiteral("-notype"), QString::fromLatin1(property)};
  // Arguments are put in front one by one, so the order ends as "-id", the window, "-notype", the
  // property.
  arguments.prepend(window ? QString::number(window) : QStringLiteral("-root"));
  if (window)
    arguments.prepend(QStringLiteral("-id"));
  xprop.start(QStringLiteral("xprop"), arguments);
  if (!xprop.waitForFinished(10000))
    return {};
  QList<quint64> numbers;
  const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
  // Numbers stand after "=", window ids after "window id #".
  const QChar separator = text.contains(QLatin1Char('=')) ? QLatin1Char('=') : QLatin1Char('#');
  if (!text.contains(separator))
    return {};
  // The hexadecimal form is tried first, so "0x1a" is taken whole; base 0 in the conversion then
  // reads it as 26 and a plain "26" as the same.
  static const QRegularExpression number(QStringLiteral("0x[0-9a-fA-F]+|\\b[0-9]+\\b"));
  for (auto it = number.globalMatch(text.section(separator, 1)); it.hasNext();)
    numbers << it.next().captured().toULongLong(nullptr, 0);
  return numbers;
}

QList<WId> rootWindows(const char *property) {
  QList<WId> ids;
  for (quint64 id : windowProperty(property))
    ids << WId(id);
  return ids;
}

bool managed() {
  return !rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty();
}

bool stackedAbove(const QWidget *upper, const QList<const QWidget *> &others) {
  const QList<WId> order = rootWindows("_NET_CLIENT_LIST_STACKING"); // bottom first
  const qsizetype at = order.indexOf(upper->winId());
  if (at < 0)
    return false;
  // A window missing from the list has index -1, which is never above `at`, so it does not count
  // against `upper`.
  for (const QWidget *w : others)
    if (order.indexOf(w->winId()) > at)
      return false;
  return true;
}

bool holdsKeyboard(const QWidget *window) {
  const QList<WId> active = rootWindows("_NET_ACTIVE_WINDOW");
  return !active.isEmpty() && active.first() == window->winId();
}

QString keyboardHolder() {
  auto named = [](WId id) {
    if (id == 0)
      return QStringLiteral("no window");
    // internalWinId() is used since winId() would create a native window for a widget that has
    // none, and so change what is being reported.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->testAttribute(Qt::WA_WState_Created) && w->internalWinId() == id)
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    return QStringLiteral("window 0x%1, not the program's").arg(id, 0, 16);
  };
  const QList<WId> active = rootWindows("_NET_ACTIVE_WINDOW");
  const QWindow *focus = QGuiApplication::focusWindow();
  return QStringLiteral("the window manager gives it to %1, the program to %2")
      .arg(named(active.isEmpty() ? 0 : active.first()), named(focus ? focus->winId() : 0));
}

// Asked of the window manager itself: Qt's frame geometry may keep margins
// read before the frame was made.
bool framed(const QWidget *window) {
  // Taken once before the wait, as winId() also creates the native window if need be.
  const WId id = window->winId();
  return QTest::qWaitFor(
      [id] {
        const QList<quint64> extents = windowProperty("_NET_FRAME_EXTENTS", id);
        // The four extents are left, right, top and bottom, so index 2 is the title bar's side.
        // All zero means no frame yet.
        return rootWindows("_NET_CLIENT_LIST").contains(id) && extents.size() == 4 &&
               extents.at(2) > 0;
      },
      20000);
}

bool xKeys(const QStringList &arguments) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), arguments);
  // The program keeps running meanwhile: its windows take the keys as the
  // X server hands them over.
  const bool done =
      QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 20000);
  return done && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

bool xClick(const QWidget *widget, const QPoint &at, int button) {
  const QPoint p = widget->mapToGlobal(at);
  // "--sync" makes xdotool wait until the pointer has moved, so the click lands at the new place.
  return xKeys({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                QString::number(p.y()), QStringLiteral("click"), QString::number(button)});
}

bool xChooseInOpenMenu(const QString &entry) {
  QMenu *menu = nullptr;
  if (!QTest::qWaitFor(
          [&menu] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
          },
          20000))
    return false;
  // The mnemonic mark is dropped before comparing: "&Delete" matches "Delete".
  for (QAction *action : menu->actions())
    if (action->isEnabled() && action->text().remove(QLatin1Char('&')) == entry)
      return xClick(menu, menu->actionGeometry(action).center());
  return false;
}
} // namespace windowManager
