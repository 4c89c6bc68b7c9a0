#include "ormotest.h"

#include "entities/everycore.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class tst_everycore : public QObject {
  Q_OBJECT

  // Runs count pieces and checks that each ran exactly once, and that all
  // had run when the call returned.
  static bool eachOnce(qsizetype count, const std::function<void(qsizetype)> &also = {}) {
    std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[std::size_t(count + 1)]);
    for (qsizetype i = 0; i <= count; ++i)
      runs[std::size_t(i)] = 0;
    runOnEveryCore(count, [&](qsizetype i) {
      if (also)
        also(i);
      ++runs[std::size_t(i)];
    });
    for (qsizetype i = 0; i < count; ++i)
      if (runs[std::size_t(i)] != 1)
        return false;
    return runs[std::size_t(count)] == 0;
  }

private slots:
  // As many pieces as there are cores run at once, from the first call on
  // (pieces may wait for one another).
  void piecesRunAtOnce() {
    const int cores = std::max(1, QThread::idealThreadCount());
    for (int call = 0; call < 20; ++call) {
      std::mutex m;
      std::condition_variable came;
      int arrived = 0, together = 0;
      bool late = false; // one piece waited in vain: the others do not wait
      runOnEveryCore(cores, [&](qsizetype) {
        std::unique_lock<std::mutex> lock(m);
        ++arrived;
        came.notify_all();
        if (!late && came.wait_for(lock, std::chrono::seconds(5), [&] { return arrived == cores; }))
          ++together;
        else
          late = true;
      });
      QCOMPARE(together, cores);
    }
  }

  void everyPieceRunsOnce_data() {
    QTest::addColumn<int>("count");
    for (int count : {0, 1, 2, 7, 8, 9, 100, 10000})
      QTest::addRow("%d", count) << count;
  }
  void everyPieceRunsOnce() {
    QFETCH(int, count);
    // Call after call, as a turning view's frames make them.
    for (int call = 0; call < 50; ++call)
      QVERIFY(eachOnce(count));
  }

  // A piece that runs pieces of its own, while the parked threads are busy
  // with the outer call.
  void piecesRunPiecesOfTheirOwn() {
    std::atomic<int> inner{0};
    QVERIFY(eachOnce(16, [&](qsizetype) {
      std::atomic<int> mine{0};
      runOnEveryCore(5, [&](qsizetype) { ++mine; });
      inner += mine;
    }));
    QCOMPARE(inner.load(), 16 * 5);
  }

  // Callers on several threads at once (a paint beside an export): each
  // gets all its pieces run, none of another's.
  void callersOnSeveralThreads() {
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
      callers.emplace_back([&failures, t] {
        for (int call = 0; call < 200; ++call)
          if (!eachOnce(3 + (call + t) % 20))
            ++failures;
      });
    for (std::thread &c : callers)
      c.join();
    QCOMPARE(failures.load(), 0);
  }
};

ORMO_TEST(tst_everycore)
#include "tst_everycore.moc"
