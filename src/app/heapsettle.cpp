#include "app/heapsettle.h"

#include "entities/entitypool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heapSettle {
int settleMs = 1000;
std::size_t largeModelBytes = std::size_t(2) << 20;

namespace {
struct state_t {
  QPointer<QTimer> timer;
  QElapsedTimer waiting; // since the wait was last started
  bool restartPosted = false;
  unsigned int trims = 0;
  double lastTrimMs = 0;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> beforeTrim;
};

state_t &state() {
  static state_t s;
  return s;
}

void trim() {
  state_t &s = state();
  QElapsedTimer t;
  t.start();
  auto &work = s.beforeTrim;
  work.erase(std::remove_if(work.begin(), work.end(), [](const auto &w) { return !w.first; }),
             work.end());
  for (const auto &w : std::vector(work))
    if (w.first)
      w.second();
#if defined(__GLIBC__)
  // Also returns free pages inside the heap, not only those at its top.
  malloc_trim(0);
#endif
  s.lastTrimMs = double(t.nsecsElapsed()) / 1e6;
  ++s.trims;
}

void startWait() {
  state_t &s = state();
  if (!s.restartPosted) // settled at once meanwhile
    return;
  s.restartPosted = false;
  s.waiting.start();
  s.timer->start(settleMs);
}

void waitEnded() {
  state_t &s = state();
  // A timer that fires late had the loop held by other work since the wait
  // began (a slow paint, a move): the program has not settled yet.
  if (s.waiting.elapsed() > settleMs + std::max(settleMs / 4, 50)) {
    startWait();
    return;
  }
  trim();
}
} // namespace

void keepFreedMemory() {
#if defined(__GLIBC__)
  // Fixed limits instead of glibc's adaptive ones (which end at 32 and
  // 64 MiB, after a first large block has been given back): blocks below
  // 32 MiB come from the heap, and up to 256 MiB free at its top stay.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void beforeTrim(QObject *owner, std::function<void()> work) {
  state().beforeTrim.emplace_back(owner, std::move(work));
}

void request() {
  state_t &s = state();
  QCoreApplication *app = QCoreApplication::instance();
  if (!app)
    return;
  if (!s.timer) {
    // The first request, or the application that held the timer has gone
    // with whatever it had posted.
    s.restartPosted = false;
    s.timer = new QTimer(app);
    s.timer->setSingleShot(true);
    QObject::connect(s.timer, &QTimer::timeout, app, &waitEnded);
  }
  if (s.restartPosted)
    return;
  // The wait starts once the work that asks has ended: posted, it runs
  // after the event that does the work.
  s.restartPosted = true;
  QMetaObject::invokeMethod(s.timer, &startWait, Qt::QueuedConnection);
}

void requestIfLarge() {
  if (entityPool::bytesInUse() >= largeModelBytes)
    request();
}

bool pending() {
  const state_t &s = state();
  return s.timer && (s.restartPosted || s.timer->isActive());
}

void settleNow() {
  state_t &s = state();
  if (!pending())
    return;
  s.timer->stop();
  s.restartPosted = false;
  trim();
}

unsigned int trims() {
  return state().trims;
}

double lastTrimMs() {
  return state().lastTrimMs;
}
} // namespace heapSettle
