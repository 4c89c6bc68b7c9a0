#include "ormotest.h"

#include "entities/entitypool.h"
#include "entities/objnode.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

class tst_entitypool : public QObject {
  Q_OBJECT

private slots:
  // Blocks of every size are distinct, hold what is written to them, and a
  // released block serves the next request of its size only.
  void blocksAreDistinctAndReused_data() {
    QTest::addColumn<int>("size");
    for (int size : {1, 8, 13, 104, 128, 512, 513, 4096})
      QTest::newRow(qPrintable(QString::number(size))) << size;
  }
  void blocksAreDistinctAndReused() {
    QFETCH(int, size);
    const std::size_t before = entityPool::bytesInUse();
    std::vector<unsigned char *> blocks;
    for (int i = 0; i < 3000; ++i) {
      auto *b = static_cast<unsigned char *>(entityPool::allocate(std::size_t(size)));
      QCOMPARE(reinterpret_cast<std::uintptr_t>(b) % alignof(double), std::uintptr_t(0));
      std::memset(b, i & 0xFF, std::size_t(size));
      blocks.push_back(b);
    }
    QCOMPARE(std::set<unsigned char *>(blocks.begin(), blocks.end()).size(), blocks.size());
    for (int i = 0; i < 3000; ++i)
      QVERIFY(std::all_of(blocks[std::size_t(i)], blocks[std::size_t(i)] + size,
                          [i](unsigned char c) { return c == (i & 0xFF); }));
    unsigned char *released = blocks[1234];
    entityPool::release(released, std::size_t(size));
    blocks.erase(blocks.begin() + 1234);
    void *next = entityPool::allocate(std::size_t(size));
    const bool pooled = entityPool::bytesInUse() != before;
    if (pooled && size <= 512)
      QCOMPARE(next, static_cast<void *>(released));
    blocks.push_back(static_cast<unsigned char *>(next));
    for (unsigned char *b : blocks)
      entityPool::release(b, std::size_t(size));
    QCOMPARE(entityPool::bytesInUse(), before);
  }

  // Entities come from the pool and go back to it with their own size,
  // also when deleted through a base pointer.
  void entitiesGoBackWithTheirSize() {
    const std::size_t before = entityPool::bytesInUse();
    std::vector<std::unique_ptr<abstractEntity>> nodes;
    for (int i = 0; i < 100; ++i)
      nodes.push_back(std::make_unique<objNode>(QStringLiteral("N%1").arg(i)));
    nodes.clear();
    QCOMPARE(entityPool::bytesInUse(), before);
  }

  // Threads that make and drop blocks at once get distinct blocks.
  void threadsShareThePool() {
    const std::size_t before = entityPool::bytesInUse();
    auto work = [](std::vector<void *> *kept) {
      for (int i = 0; i < 20000; ++i) {
        void *b = entityPool::allocate(48);
        if (i % 3 == 0)
          entityPool::release(b, 48);
        else
          kept->push_back(b);
      }
    };
    std::vector<void *> a, b;
    std::thread t1(work, &a), t2(work, &b);
    t1.join();
    t2.join();
    std::set<void *> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    QCOMPARE(all.size(), a.size() + b.size());
    for (void *p : all)
      entityPool::release(p, 48);
    QCOMPARE(entityPool::bytesInUse(), before);
  }
};

ORMO_TEST(tst_entitypool)
#include "tst_entitypool.moc"
