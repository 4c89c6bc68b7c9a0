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
  QList<QPointer<QWidget>> windows;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (!w->parentWidget())
      windows << w;
  for (const QPointer<QWidget> &w : windows)
    delete w.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace ormotest
