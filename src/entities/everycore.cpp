#include "entities/everycore.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// One call's pieces, taken one by one by every thread that joins it.
struct job_t {
  qsizetype count;
  const std::function<void(qsizetype)> *work;
  std::atomic<qsizetype> next{0};
  int helpers = 0; // parked threads inside it (under the parked threads' lock)

  // An escaping exception ends the process, as it would on a thread.
  void take() noexcept {
    for (qsizetype i; (i = next.fetch_add(1)) < count;)
      (*work)(i);
  }
};

// Threads parked between calls: starting and joining seven threads costs
// the caller about a third of a millisecond, as much as the pieces of a
// hundred thousand rows take. One call at a time has them; a call while
// they are busy (another thread's, or one made from a piece) starts
// threads of its own.
class parkedThreads {
public:
  static parkedThreads &get() {
    // Never destroyed: its threads wait in it until the process ends.
    static parkedThreads *p = new parkedThreads;
    return *p;
  }

  bool run(qsizetype count, const std::function<void(qsizetype)> &work) {
    std::unique_lock<std::mutex> lock(m);
    if (job)
      return false;
    const int wanted = std::max(1, QThread::idealThreadCount()) - 1;
    // A thread started now takes this call's pieces too: it is told the
    // generation before this one.
    while (int(started) < wanted) {
      std::thread(&parkedThreads::wait, this, generation).detach();
      ++started;
    }
    job_t j{count, &work};
    job = &j;
    ++generation;
    lock.unlock();
    wake.notify_all();
    j.take();
    lock.lock();
    // A piece may still run on a parked thread: the call returns when all
    // are done.
    left.wait(lock, [&] { return j.helpers == 0; });
    job = nullptr;
    return true;
  }

private:
  void wait(quint64 seen) {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      wake.wait(lock, [&] { return job && generation != seen; });
      seen = generation;
      job_t *j = job;
      ++j->helpers;
      lock.unlock();
      j->take();
      lock.lock();
      if (--j->helpers == 0)
        left.notify_all();
    }
  }

  std::mutex m;
  std::condition_variable wake, left;
  job_t *job = nullptr;
  quint64 generation = 0;
  unsigned started = 0;
};
} // namespace

void runOnEveryCore(qsizetype count, const std::function<void(qsizetype)> &work) {
  if (count <= 0)
    return;
  if (count == 1) {
    work(0);
    return;
  }
  if (parkedThreads::get().run(count, work))
    return;
  job_t j{count, &work};
  const int workers = int(std::min<qsizetype>(count, std::max(1, QThread::idealThreadCount())));
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; ++w)
    threads.emplace_back(&job_t::take, &j);
  j.take();
  for (std::thread &t : threads)
    t.join();
}
