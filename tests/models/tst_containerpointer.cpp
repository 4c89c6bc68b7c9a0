#include "ormotest.h"

#include "models/containerpointer.h"
#include "testentity.h"

#include <memory>

namespace {
// Records the order in which entities are deletionOrder.
std::vector<QString> deletionOrder;
class countedEntity : public testEntity {
public:
  using testEntity::testEntity;
  ~countedEntity() override { deletionOrder.push_back(name()); }
};

QStringList names(const std::vector<testEntity *> &v) {
  QStringList l;
  for (testEntity *e : v)
    l << e->name();
  return l;
}
} // namespace

class tst_containerPointer : public QObject {
  Q_OBJECT
  using container_t = containerPointer<testEntity>;

private slots:
  void ordersAndLookups() {
    testEntity beta("beta"), alpha("Alpha"), gamma("gamma");
    container_t c;
    QVERIFY(c.findByName("x") == nullptr);
    c.add(&beta);
    c.add(&alpha);
    c.add(&gamma);
    c.add(nullptr);
    QCOMPARE(c.count(), 3);
    QCOMPARE(names(c.rows()), QStringList({"beta", "Alpha", "gamma"}));
    QCOMPARE(names(c.byName()), QStringList({"Alpha", "beta", "gamma"}));
    QCOMPARE(c.findByName("ALPHA"), &alpha);
    QVERIFY(c.findByName("") == nullptr);
    QVERIFY(c.findByName("alph") == nullptr);
    QVERIFY(c.at(3) == nullptr);
    QVERIFY(c.at(unsigned(-1)) == nullptr);
    QVERIFY(c.atByName(3) == nullptr);
    QCOMPARE(c.atByName(0), &alpha);
    QCOMPARE(c.findByIdentity(gamma.identity), &gamma);
    QCOMPARE(c.findBySerial(beta.serial()), &beta);
    QVERIFY(c.findByIdentity(gamma.identity ^ 0x01000000) == nullptr);

    // a rename is seen once the entry is re-sorted
    alpha.setName("zeta");
    c.resortEntry(&alpha);
    QCOMPARE(names(c.byName()), QStringList({"beta", "gamma", "zeta"}));
    QCOMPARE(names(c.rows()), QStringList({"beta", "zeta", "gamma"}));
    QCOMPARE(c.findByName("Zeta"), &alpha);
    QVERIFY(c.findByName("alpha") == nullptr);

    c.remove(&alpha);
    QCOMPARE(c.indexOf(&alpha), -1);
    QCOMPARE(c.indexOf(&gamma), 1);
    QCOMPARE(names(c.byName()), QStringList({"beta", "gamma"}));
    QVERIFY(c.findByName("zeta") == nullptr);
    c.remove(&alpha); // not held: nothing
    QCOMPARE(c.count(), 2);
    c.releaseStorage();
  }

  // Lookups ignore case as the name comparison does, beyond ASCII too
  // (letters outside the basic plane included); folding is one to one, so
  // a sharp s is not "ss".
  void lookupIgnoresCase_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("ascii") << "Beam 12"
                           << "bEAM 12" << true;
    QTest::newRow("accented") << QString::fromUtf8("\u00c9cole") << QString::fromUtf8("\u00e9COLE")
                              << true;
    QTest::newRow("greek") << QString::fromUtf8("\u03a3\u03af\u03c3")
                           << QString::fromUtf8("\u03c3\u038a\u03a3") << true;
    QTest::newRow("outside the basic plane")
        << QString::fromUtf8("\U00010400a") << QString::fromUtf8("\U00010428A") << true;
    QTest::newRow("sharp s") << QString::fromUtf8("stra\u00dfe") << "STRASSE" << false;
    QTest::newRow("other name") << "N1"
                                << "N10" << false;
  }
  void lookupIgnoresCase() {
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    testEntity e(stored);
    container_t c;
    c.add(&e);
    QCOMPARE(c.findByName(asked) == &e, found);
    // Still found after the name changed and the entity was filed again.
    e.setName(stored + "x");
    c.resortEntry(&e);
    QCOMPARE(c.findByName(asked + "X") == &e, found);
    QVERIFY(c.findByName(asked) == nullptr);
  }

  void namelessAndEqualNames() {
    testEntity a(17), b(17), named("N"), same("n");
    container_t c;
    c.add(&a);
    c.add(&named);
    c.add(&b);
    QCOMPARE(c.byName(), std::vector<testEntity *>({&named, &a, &b}));
    // a transient clash (renumbering) leaves both in the name order, the newer first
    c.add(&same);
    QCOMPARE(c.byName(), std::vector<testEntity *>({&same, &named, &a, &b}));
    c.remove(&named);
    QCOMPARE(c.byName(), std::vector<testEntity *>({&same, &a, &b}));
    QCOMPARE(c.findByName("N"), &same);
    c.remove(&b);
    QCOMPARE(c.byName(), std::vector<testEntity *>({&same, &a}));
    c.releaseStorage();
  }

  // Large containers answer from their indexes; they must agree with the orders.
  void largeContainerStaysConsistent() {
    std::vector<std::unique_ptr<testEntity>> all;
    container_t c;
    for (int i = 0; i < 500; ++i) {
      all.emplace_back(new testEntity(QStringLiteral("E%1").arg(i)));
      c.add(all.back().get());
    }
    c.remove(all[10].get());
    c.remove(all[499].get());
    QCOMPARE(c.indexOf(all[11].get()), 10);
    QCOMPARE(c.indexOf(all[498].get()), 497);
    QCOMPARE(c.indexOf(all[10].get()), -1);
    for (int i = 100; i < 200; ++i) {
      all[std::size_t(i)]->setName(QStringLiteral("R%1").arg(i));
      c.resortEntry(all[std::size_t(i)].get());
    }
    QCOMPARE(c.findByName("r150"), all[150].get());
    QVERIFY(c.findByName("E150") == nullptr);
    const std::vector<testEntity *> &order = c.byName();
    QCOMPARE(int(order.size()), 498);
    QVERIFY(std::is_sorted(order.begin(), order.end(), container_t::entityNameLess));
    QCOMPARE(c.findBySerial(all[300]->serial()), all[300].get());
    c.releaseStorage();
  }

  void deleteAllDeletesLastRowFirst() {
    deletionOrder.clear();
    container_t c;
    c.add(new countedEntity("first"));
    c.add(new countedEntity("second"));
    c.add(new countedEntity("third"));
    c.deleteAll();
    QCOMPARE(deletionOrder, std::vector<QString>({"third", "second", "first"}));
    QCOMPARE(c.count(), 0);
    QVERIFY(c.byName().empty());
  }

  void helpers() {
    testEntity a("Beam"), b("column");
    std::vector<testEntity *> v{&a, &b};
    QCOMPARE(entityNameLowerBound(v.begin(), v.end(), "BEAM") - v.begin(), 0);
    QCOMPARE(entityNameLowerBound(v.begin(), v.end(), "C") - v.begin(), 1);
    QCOMPARE(entityNameLowerBound(v.begin(), v.end(), "z") - v.begin(), 2);
  }
};
ORMO_TEST(tst_containerPointer)
#include "tst_containerpointer.moc"
