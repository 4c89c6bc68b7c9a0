#include "entities/everycore.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

void runOnEveryCore(qsizetype count, const std::function<void(qsizetype)> &work) {
  std::atomic<qsizetype> next{0};
  auto worker = [&] {
    for (qsizetype i; (i = next.fetch_add(1)) < count;)
      work(i);
  };
  const int workers = int(std::min<qsizetype>(count, std::max(1, QThread::idealThreadCount())));
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; ++w)
    threads.emplace_back(worker);
  worker();
  for (std::thread &t : threads)
    t.join();
}
