#pragma once
// How every test and fuzz program ends, as the program's own main() does:
// the windows still open (and their GL contexts) and whatever waits for a
// deferred delete go first, while the application and Qt's global and
// per-thread state still stand; only then the application itself.

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace ormotest {
inline void closeRemainingWindows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A window with a parent goes with it; a QPointer tells which are gone.
  // A popup (a completer's list, a tool tip) has no parent but belongs to
  // whatever made it, which deletes it: the popups go last, and only those
  // that nothing took with it.
  QList<QPointer<QWidget>> windows, popups;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (!w->parentWidget())
      (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ? popups : windows) << w;
  for (const QPointer<QWidget> &w : windows + popups)
    delete w.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace ormotest
