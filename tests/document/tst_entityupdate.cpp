#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/cyclewalks.h"
#include "testentity.h"

#include <QSignalSpy>
#include <map>
#include <memory>

namespace {
// Counts the entity-update events that reach the update object.
class eventCounter : public QObject {
public:
  int updates = 0;
  int retries = 0;
  bool eventFilter(QObject *, QEvent *e) override {
    if (int(e->type()) == 1001)
      ++updates;
    if (int(e->type()) == 1002)
      ++retries;
    return false;
  }
};

// An entity whose recompute reads and writes another, like a formula.
class chainEntity : public testEntity {
public:
  using testEntity::testEntity;
  double value = 0;
  bool recompute() override {
    testEntity::recompute();
    const double before = value;
    if (target)
      value = static_cast<chainEntity *>(target)->value + 1;
    return value != before || !target;
  }
};

// Resolves its name on a retry, as a formula waiting for a name does.
class retryEntity : public testEntity {
public:
  using testEntity::testEntity;
  int compiles = 0;
  bool resolve = false;
  void compileIfNeeded() override {
    ++compiles;
    if (!resolve)
      markForRetry();
  }
};
} // namespace

class tst_entityupdate : public QObject {
  Q_OBJECT
  eventCounter counter;

private slots:
  void initTestCase() { entityUpdater().installEventFilter(&counter); }
  void init() {
    QCoreApplication::sendPostedEvents();
    counter.updates = counter.retries = 0;
    testEntity::order.clear();
  }

  void oneEventPerBurst() {
    std::vector<std::unique_ptr<testEntity>> es;
    for (int i = 0; i < 1000; ++i)
      es.emplace_back(new testEntity(QStringLiteral("N%1").arg(i)));
    for (int round = 0; round < 1000; ++round)
      es[std::size_t(round)]->update();
    for (auto &e : es)
      e->update();
    QCOMPARE(updateQueue::instance().pendingCount(), 1000);
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(counter.updates, 1);
    QCOMPARE(spy.count(), 1);
    auto changed = spy.at(0).at(0).value<ptrarray<abstractEntity>>();
    QCOMPARE(changed.size(), 1000);
    for (auto &e : es)
      QCOMPARE(e->recomputes, 1);
    QCOMPARE(updateQueue::instance().pendingCount(), 0);
    QVERIFY((updateQueue::instance().changedCount() == 0));
  }

  void dependantsRecomputeBreadthFirst() {
    testEntity a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
    b.setTarget(&a);
    c.setTarget(&b);
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    a.update();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(int(testEntity::order.size()), 3);
    QVERIFY(testEntity::order[0] == &a && testEntity::order[1] == &b && testEntity::order[2] == &c);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<ptrarray<abstractEntity>>().size(), 3);
  }

  void failedRecomputeStopsPropagation() {
    testEntity a(QStringLiteral("A")), b(QStringLiteral("B"));
    b.setTarget(&a);
    a.fail = true;
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    a.update();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(a.recomputes, 1);
    QCOMPARE(b.recomputes, 0);
    QCOMPARE(spy.count(), 0);
  }

  void unchangedValueDoesNotPropagate() {
    chainEntity a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
    b.setTarget(&a);
    c.setTarget(&b);
    a.update();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(c.value, 2.0);
    const int cBefore = c.recomputes;
    b.update(); // b recomputes to the same value: c is left alone
    QCoreApplication::sendPostedEvents();
    QCOMPARE(c.recomputes, cBefore);
  }

  void destroyedPendingEntityIsNeverRecomputed() {
    auto gone = std::make_unique<testEntity>(QStringLiteral("G"));
    testEntity stays(QStringLiteral("S"));
    gone->update();
    stays.update();
    gone->reportChanged();
    gone->markForRetry();
    gone.reset();
    QCOMPARE(updateQueue::instance().pendingCount(), 1);
    QCOMPARE(updateQueue::instance().changedCount(), 0);
    QCOMPARE(updateQueue::instance().retryCount(), 0);
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.count(), 1);
    auto changed = spy.at(0).at(0).value<ptrarray<abstractEntity>>();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0], static_cast<abstractEntity *>(&stays));
  }

  void entityDeletedDuringFlushIsSkipped() {
    // A recompute that deletes an entity queued later in the same pass.
    struct killer : testEntity {
      using testEntity::testEntity;
      std::unique_ptr<testEntity> victim;
      bool recompute() override {
        victim.reset();
        return testEntity::recompute();
      }
    };
    killer k(QStringLiteral("K"));
    k.victim = std::make_unique<testEntity>(QStringLiteral("V"));
    k.update();
    k.victim->update();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(k.recomputes, 1);
    QCOMPARE(int(testEntity::order.size()), 1);
  }

  // An entity of the pass being worked off leaves after the next pass has
  // begun to fill: it is never recomputed, and the entities queued for the
  // next pass, in the places it held in the last one, all are.
  void entityLeavingAPassSparesTheNextOne() {
    struct killer : testEntity {
      using testEntity::testEntity;
      std::unique_ptr<testEntity> victim;
      std::vector<testEntity *> next;
      bool recompute() override {
        for (testEntity *n : next)
          n->update();
        victim.reset();
        return testEntity::recompute();
      }
    };
    killer k(QStringLiteral("K"));
    testEntity first(QStringLiteral("F")), second(QStringLiteral("S"));
    k.next = {&first, &second};
    k.victim = std::make_unique<testEntity>(QStringLiteral("V"));
    k.update();
    k.victim->update();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(k.recomputes, 1);
    QCOMPARE(first.recomputes, 1);
    QCOMPARE(second.recomputes, 1);
    QCOMPARE(int(testEntity::order.size()), 3);
    QCOMPARE(updateQueue::instance().pendingCount(), 0);
  }

  void selfDependentEntitiesAreDropped() {
    testEntity a(QStringLiteral("A")), b(QStringLiteral("B")), after(QStringLiteral("Z"));
    a.setTarget(&b);
    b.setTarget(&a);
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    a.update();
    QCoreApplication::sendPostedEvents();
    QVERIFY(a.recomputes <= 128 && b.recomputes <= 128);
    QVERIFY(a.link->inCycle || b.link->inCycle);
    QCOMPARE(updateQueue::instance().pendingCount(), 0);
    QCOMPARE(spy.count(), 1);
    // The machinery keeps working afterwards and the mark goes on recompute.
    after.update();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(after.recomputes, 1);
    a.setTarget(nullptr);
    a.update();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!a.link->inCycle);
  }

  void cycleTestTerminatesOffTheCycle() {
    // E -> A, A -> B, B -> A: the cycle does not pass through E.
    testEntity e(QStringLiteral("E")), a(QStringLiteral("A")), b(QStringLiteral("B"));
    a.setTarget(&e);
    a.addReference(&b);
    b.setTarget(&a);
    QVERIFY(!e.isInDependencyCycle());
    QVERIFY(a.isInDependencyCycle());
    QVERIFY(b.link->inCycle);
    testEntity self(QStringLiteral("S"));
    self.addReference(&self);
    QVERIFY(self.isInDependencyCycle());
    a.removeReference(&b);
  }

  void longChainDoesNotRecurse() {
    std::vector<std::unique_ptr<chainEntity>> chain;
    for (int i = 0; i < 10000; ++i) {
      chain.emplace_back(new chainEntity(QStringLiteral("F%1").arg(i)));
      if (i > 0)
        chain.back()->setTarget(chain[std::size_t(i - 1)].get());
    }
    chain.front()->update();
    // The change runs down the chain one entity a pass, and the chain is
    // checked for cycles every so many passes: it is walked once, not once
    // per check.
    const std::uint64_t visits = cycleWalks::visits();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(chain.back()->value, 9999.0);
    QVERIFY(cycleWalks::visits() - visits <= chain.size());
    QVERIFY(!chain.back()->isInDependencyCycle());
  }

  void retryFollowsRename() {
    retryEntity waiting(QStringLiteral("W"));
    testEntity other(QStringLiteral("O"));
    other.setName(QStringLiteral("O2"));
    QVERIFY(!updateQueue::instance().retryScheduled()); // nothing waits: no timer
    waiting.markForRetry();
    waiting.markForRetry();
    QCOMPARE(updateQueue::instance().retryCount(), 1);
    other.setName(QStringLiteral("O3"));
    QVERIFY(updateQueue::instance().retryScheduled());
    other.setName(QStringLiteral("O4")); // no second timer
    QTRY_COMPARE(waiting.compiles, 1);
    QCOMPARE(counter.retries, 1);
    QVERIFY(waiting.link->retry); // still unresolved: waits again
    waiting.resolve = true;
    other.setName(QStringLiteral("O5"));
    QTRY_COMPARE(waiting.compiles, 2);
    QVERIFY(!waiting.link->retry);
    QCOMPARE(updateQueue::instance().retryCount(), 0);
  }

  // An entity that goes while it stands in the changed set more than once
  // and waits for a retry takes all its entries along and no other's.
  void destroyedEntityLeavesEveryEntry_data() {
    QTest::addColumn<int>("reports");
    QTest::newRow("once") << 1;
    QTest::newRow("twice") << 2;
    QTest::newRow("three times") << 3;
  }
  void destroyedEntityLeavesEveryEntry() {
    QFETCH(int, reports);
    testEntity before(QStringLiteral("B"));
    auto gone = std::make_unique<testEntity>(QStringLiteral("G"));
    testEntity after(QStringLiteral("A"));
    before.reportChanged();
    before.markForRetry();
    for (int i = 0; i < reports; ++i) {
      gone->reportChanged();
      after.reportChanged();
    }
    gone->markForRetry();
    after.markForRetry();
    gone.reset();
    QCOMPARE(updateQueue::instance().changedCount(), 1 + reports);
    QCOMPARE(updateQueue::instance().retryCount(), 2);
    after.reportChanged();
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.count(), 1);
    const auto changed = spy.at(0).at(0).value<ptrarray<abstractEntity>>();
    QCOMPARE(changed.size(), 2 + reports);
    for (abstractEntity *e : changed)
      QVERIFY(e == &before || e == &after);
  }

  // The only entity in each set leaves: the sets empty, and the next ones
  // queued are worked off and reported as usual.
  void loneEntityLeavesEverySet() {
    auto gone = std::make_unique<testEntity>(QStringLiteral("G"));
    gone->reportChanged();
    gone.reset();
    QCOMPARE(updateQueue::instance().changedCount(), 0);
    gone = std::make_unique<testEntity>(QStringLiteral("G2"));
    gone->update();
    gone->markForRetry();
    gone.reset();
    QCOMPARE(updateQueue::instance().pendingCount(), 0);
    QCOMPARE(updateQueue::instance().retryCount(), 0);
    testEntity next(QStringLiteral("N"));
    next.update();
    QCOMPARE(updateQueue::instance().pendingCount(), 1);
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(next.recomputes, 1);
    QCOMPARE(spy.count(), 1);
    const auto changed = spy.at(0).at(0).value<ptrarray<abstractEntity>>();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0], static_cast<abstractEntity *>(&next));
  }

  // Slots left from an earlier report stand for nothing: an entity reported
  // then (once or more) leaves the next report with its own entries only,
  // whether it stands in it or not.
  void earlierReportLeavesNoSlotBehind_data() {
    QTest::addColumn<int>("reports");
    QTest::addColumn<bool>("again");
    QTest::newRow("once, not again") << 1 << false;
    QTest::newRow("once, again") << 1 << true;
    QTest::newRow("twice, not again") << 2 << false;
    QTest::newRow("twice, again") << 2 << true;
  }
  void earlierReportLeavesNoSlotBehind() {
    QFETCH(int, reports);
    QFETCH(bool, again);
    testEntity other(QStringLiteral("O"));
    auto gone = std::make_unique<testEntity>(QStringLiteral("G"));
    for (int i = 0; i < reports; ++i)
      gone->reportChanged();
    QCoreApplication::sendPostedEvents();
    other.reportChanged(); // where the earlier report held the entity
    if (again)
      gone->reportChanged();
    other.reportChanged();
    gone.reset();
    QCOMPARE(updateQueue::instance().changedCount(), 2);
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.count(), 1);
    const auto changed = spy.at(0).at(0).value<ptrarray<abstractEntity>>();
    QCOMPARE(changed.size(), 2);
    for (abstractEntity *e : changed)
      QCOMPARE(e, static_cast<abstractEntity *>(&other));
  }

  // Reports, leaves and returns in many orders, against a plain list of
  // what was reported. Script: a letter reports that entity; "-X" destroys
  // X, "+X" makes X anew (often at the old address); "|" delivers the
  // report; "*" discards what changed, as the end of a file read does.
  // Every report holds each surviving entry once, in order.
  void changedSetFollowsReportsAndLeaves_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("interleaved repeats, both leave") << "A B A B C A B -A -B";
    QTest::newRow("leaving in the other order") << "A B A B A -B C -A";
    QTest::newRow("one leaves, the other stays repeated") << "A B B A B -A C B";
    QTest::newRow("back after leaving, reported again") << "A A -A +A A B A";
    QTest::newRow("back and gone twice") << "A B A -A +A A A C -A B +A A";
    QTest::newRow("tags left from an earlier report") << "A A B A | B B A C -B A";
    QTest::newRow("earlier repeats, now once") << "A B A B | B C A C -A -C";
    QTest::newRow("many reports") << "A B A B A B | A -B A +B B B -A | C B C";
    QTest::newRow("discarded set") << "A A B * B A -A B | A A -B";
    QTest::newRow("repeats of every entity leave") << "A B C A B C A B C -C -A B -B";
  }
  void changedSetFollowsReportsAndLeaves() {
    QFETCH(QString, script);
    std::map<QChar, std::unique_ptr<testEntity>> entities;
    auto entity = [&](QChar name) -> std::unique_ptr<testEntity> & {
      auto &e = entities[name];
      if (!e)
        e = std::make_unique<testEntity>(QString(name));
      return e;
    };
    QStringList expected;
    auto deliver = [&] {
      QCOMPARE(updateQueue::instance().changedCount(), int(expected.size()));
      QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
      QCoreApplication::sendPostedEvents();
      QStringList reported;
      if (!spy.isEmpty())
        for (abstractEntity *e : spy.at(0).at(0).value<ptrarray<abstractEntity>>())
          reported << e->nameView().toString();
      QCOMPARE(reported, expected);
      expected.clear();
    };
    for (const QString &step : script.split(QLatin1Char(' '))) {
      if (step == QLatin1String("|")) {
        deliver();
      } else if (step == QLatin1String("*")) {
        updateQueue::instance().discardChanged();
        expected.clear();
      } else if (step.startsWith(QLatin1Char('-'))) {
        entity(step[1]).reset();
        expected.removeAll(QString(step[1]));
      } else if (step.startsWith(QLatin1Char('+'))) {
        entity(step[1]); // made anew
      } else {
        entity(step[0])->reportChanged();
        expected << QString(step[0]);
      }
      if (QTest::currentTestFailed())
        return;
    }
    deliver();
  }

  void pausedRecordingKeepsEarlierEntries() {
    testEntity before(QStringLiteral("B")), during(QStringLiteral("D"));
    before.reportChanged();
    {
      const updateQueue::changeRecordingPause pause;
      during.reportChanged();
      during.update();
      entityUpdater().flushPendingUpdates();
      QCOMPARE(updateQueue::instance().changedCount(), 1);
    }
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.count(), 1);
    const auto changed = spy.at(0).at(0).value<ptrarray<abstractEntity>>();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0], static_cast<abstractEntity *>(&before));
  }

  void reportChangedRepeats() {
    testEntity e(QStringLiteral("X"));
    e.reportChanged();
    e.reportChanged();
    QCOMPARE(updateQueue::instance().changedCount(), 2);
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<ptrarray<abstractEntity>>().size(), 2);
  }

  void emptyEventDoesNothing() {
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    QVERIFY(!entityUpdater().processPending());
    QCOMPARE(spy.count(), 0);
  }
};

ORMO_TEST(tst_entityupdate)
#include "tst_entityupdate.moc"
