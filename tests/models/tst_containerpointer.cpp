#include "ormotest.h"

#include "models/containerpointer.h"
#include "models/flatindex.h"
#include "testentity.h"

#include <QHash>
#include <QRandomGenerator>
#include <algorithm>
#include <memory>
#include <unordered_map>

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

// Distinct names that share their key in pairs: the lookup must tell them
// apart by the names themselves.
const QStringList &collidingNames() {
  static const QStringList found = [] {
    std::unordered_map<std::uint32_t, QString> seen;
    QStringList out;
    for (int i = 0; out.size() < 24; ++i) {
      const QString name = QStringLiteral("C%1").arg(i);
      const auto [it, fresh] = seen.emplace(entityNameIndex::keyOf(name), name);
      if (!fresh)
        out << it->second << name;
    }
    return out;
  }();
  return found;
}

QString poolName(const QString &pool, int i) {
  if (pool == "distinct")
    return QStringLiteral("E%1").arg(i);
  if (pool == "equal ignoring case")
    return QStringLiteral("%1%2").arg(i % 2 ? "dup" : "DUP").arg(i % 9);
  if (pool == "colliding keys")
    return collidingNames().at(i % collidingNames().size());
  // loading names beside the plain names they settle on
  return QStringLiteral("%1L%2").arg(i % 2 ? "___" : "").arg(i / 2);
}

// A container and what it should hold: its rows and its members in the
// order they were filed by name, each with the key it is filed under (a
// rename behind the container's back keeps the old key until re-sorted).
struct mirror_t {
  containerPointer<testEntity> c;
  std::vector<testEntity *> rows;
  std::vector<testEntity *> filing;
  QHash<testEntity *, std::uint32_t> keys;

  static std::uint32_t currentKey(const testEntity *e) {
    return e->name().isEmpty() ? 0 : entityNameIndex::keyOf(e->name());
  }
  bool holds(testEntity *e) const { return keys.contains(e); }
  void file(testEntity *e) {
    filing.push_back(e);
    keys.insert(e, currentKey(e));
  }
  void unfile(testEntity *e) {
    filing.erase(std::find(filing.begin(), filing.end(), e));
    keys.remove(e);
  }
  void add(testEntity *e) {
    c.add(e);
    if (holds(e))
      return;
    rows.push_back(e);
    file(e);
  }
  void remove(testEntity *e) {
    c.remove(e);
    if (!holds(e))
      return;
    rows.erase(std::find(rows.begin(), rows.end(), e));
    unfile(e);
  }
  void resort(testEntity *e) {
    c.resortEntry(e);
    if (holds(e) && keys.value(e) != currentKey(e)) {
      unfile(e);
      file(e);
    }
  }

  // The name order is checked unless names changed behind the container's back.
  void verify(const std::vector<std::unique_ptr<testEntity>> &universe,
              bool nameOrderKnown = true) const {
    QCOMPARE(c.rows(), rows);
    QHash<testEntity *, int> rowOf;
    for (std::size_t i = 0; i < rows.size(); ++i)
      rowOf.insert(rows[i], int(i));
    // Of several members with the same name under the same key, the one
    // filed last is found.
    QHash<QPair<QString, std::uint32_t>, testEntity *> latest;
    for (testEntity *e : filing)
      latest.insert({e->name().toCaseFolded(), keys.value(e)}, e);
    for (const auto &owned : universe) {
      testEntity *e = owned.get();
      QCOMPARE(c.contains(e), holds(e));
      QCOMPARE(c.indexOf(e), rowOf.value(e, -1));
      if (holds(e))
        QCOMPARE(c.findBySerial(e->serial()), e);
      const QString name = e->name();
      if (name.isEmpty())
        continue;
      testEntity *expected = latest.value({name.toCaseFolded(), currentKey(e)}, nullptr);
      QCOMPARE(c.findByName(name), expected);
      QCOMPARE(c.findByName(name.toUpper()), expected);
    }
    if (!nameOrderKnown)
      return;
    const std::vector<testEntity *> &order = c.byName();
    QCOMPARE(order.size(), rows.size());
    QVERIFY(std::is_permutation(order.begin(), order.end(), rows.begin()));
    const auto named =
        std::find_if(order.begin(), order.end(), [](testEntity *e) { return e->name().isEmpty(); });
    QVERIFY(std::is_sorted(order.begin(), named, containerPointer<testEntity>::entityNameLess));
    QVERIFY(std::all_of(named, order.end(), [](testEntity *e) { return e->name().isEmpty(); }));
  }
};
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

  // The slots keep what they need to grow and to close a gap: the owner's
  // key reader is asked only to tell keys apart. Values of one key keep
  // their filing order through growth and erasure.
  void slotsGrowAndEraseWithoutReadingKeys() {
    struct keys_t {
      std::vector<std::uint64_t> ofValue;
      int reads = 0;
    } keys;
    flatSlots table(
        [](const void *context, std::uint32_t value) {
          auto *k = static_cast<keys_t *>(const_cast<void *>(context));
          ++k->reads;
          return k->ofValue[value];
        },
        &keys);
    // 300 keys of two values each, and a run of equal keys far longer
    // than any probe.
    for (std::uint32_t v = 0; v < 700; ++v) {
      keys.ofValue.push_back(v < 600 ? v / 2 : 7777);
      table.insert(keys.ofValue.back(), v);
    }
    for (std::uint32_t v = 0; v < 700; v += 3)
      table.eraseAt(table.findValue(keys.ofValue[v], v));
    table.reserve(5000);
    QCOMPARE(keys.reads, 0);
    auto isValue = [](std::uint32_t value, const void *wanted) {
      return value == *static_cast<const std::uint32_t *>(wanted);
    };
    auto any = [](std::uint32_t, const void *) { return true; };
    for (std::uint32_t v = 0; v < 700; ++v) {
      const std::size_t pos = table.find(keys.ofValue[v], isValue, &v);
      QCOMPARE(pos == flatSlots::npos, v % 3 == 0);
    }
    QCOMPARE(keys.reads, 0);
    // The first and the last filed of one key.
    QCOMPARE(table.valueAt(table.find(7777, any, nullptr)), 601u);
    QCOMPARE(table.valueAt(table.find(7777, any, nullptr, true)), 698u);
    QCOMPARE(table.valueAt(table.findKey(10)), 20u);
    QVERIFY(keys.reads > 0);
    QCOMPARE(table.findKey(100000), flatSlots::npos);
    QCOMPARE(table.size(), std::size_t(700 - 234));
  }

  // Adds, removals from the middle of runs of equal keys, renames behind
  // the container's back, re-sorts and growth past several resizes: every
  // lookup agrees with the plain lists. Some entities have no link record,
  // some an empty name; they are members all the same.
  void mirrorsPlainLists_data() {
    QTest::addColumn<QString>("pool");
    QTest::addColumn<int>("count");
    QTest::newRow("few") << "distinct" << 30;
    QTest::newRow("distinct names") << "distinct" << 3000;
    QTest::newRow("equal names ignoring case") << "equal ignoring case" << 1500;
    QTest::newRow("colliding keys") << "colliding keys" << 1200;
    QTest::newRow("loading names beside plain names") << "loading names" << 1500;
  }
  void mirrorsPlainLists() {
    QFETCH(QString, pool);
    QFETCH(int, count);
    QRandomGenerator random(17);
    std::vector<std::unique_ptr<testEntity>> universe;
    for (int i = 0; i < count; ++i) {
      if (i % 17 == 5)
        universe.emplace_back(new testEntity(17)); // no link record
      else if (i % 17 == 11)
        universe.emplace_back(new testEntity(QString()));
      else
        universe.emplace_back(new testEntity(poolName(pool, i)));
    }
    auto any = [&] { return universe[std::size_t(random.bounded(count))].get(); };
    mirror_t m;
    for (const auto &e : universe)
      m.add(e.get());
    m.verify(universe);
    if (QTest::currentTestFailed())
      return;

    for (int i = 0; i < count / 3; ++i)
      m.remove(any());
    m.verify(universe);
    if (QTest::currentTestFailed())
      return;

    std::vector<testEntity *> batch;
    for (int i = 0; i < count / 10; ++i)
      batch.push_back(any());
    m.c.removeAll(batch);
    for (testEntity *e : batch)
      if (m.holds(e)) {
        m.rows.erase(std::find(m.rows.begin(), m.rows.end(), e));
        m.unfile(e);
      }
    m.verify(universe);
    if (QTest::currentTestFailed())
      return;

    std::vector<testEntity *> renamed;
    for (int i = 0; i < count / 4; ++i) {
      testEntity *e = any();
      if (!e->link)
        continue;
      e->setName(i % 11 == 0 ? QString() : poolName(pool, int(random.bounded(2 * count))));
      renamed.push_back(e);
    }
    m.verify(universe, false); // still filed under their old keys
    if (QTest::currentTestFailed())
      return;
    for (testEntity *e : renamed)
      m.resort(e);
    m.verify(universe);
    if (QTest::currentTestFailed())
      return;

    for (int i = 0; i < 5 && !m.rows.empty(); ++i)
      m.remove(m.rows.back());
    // A new row order that brings entities back in the middle: every row
    // moves, and each lookup follows.
    std::vector<testEntity *> order(m.rows.rbegin(), m.rows.rend());
    std::vector<testEntity *> back;
    for (const auto &e : universe)
      if (!m.holds(e.get()) && back.size() < 7)
        back.push_back(e.get());
    order.insert(order.begin() + std::ptrdiff_t(order.size() / 2), back.begin(), back.end());
    m.c.replaceRows(order);
    m.rows = order;
    for (testEntity *e : back)
      m.file(e);
    m.verify(universe);
    if (QTest::currentTestFailed())
      return;
    for (const auto &e : universe)
      m.add(e.get());
    m.verify(universe);
    if (QTest::currentTestFailed())
      return;

    m.c.removeRange(count / 4, count / 2);
    for (int row = count / 2; row >= count / 4; --row) {
      m.unfile(m.rows[std::size_t(row)]);
      m.rows.erase(m.rows.begin() + row);
    }
    m.c.sortByName();
    m.filing = m.rows;
    for (testEntity *e : m.rows)
      m.keys.insert(e, mirror_t::currentKey(e));
    m.verify(universe);
    m.c.releaseStorage();
  }

  // A loading name and the plain name it settles on share a key; the names
  // still tell the two entities apart, and settling re-sorts the name order.
  void loadingNameBesidePlainName() {
    testEntity loading("___X"), plain("x"), other("W"), last("Y");
    container_t c;
    for (testEntity *e : {&loading, &plain, &other, &last})
      c.add(e);
    // Settling from the loading name keeps the key, so it needs no re-filing.
    QCOMPARE(foldedNameHash(u"___aB"), foldedNameHash(u"Ab"));
    QCOMPARE(c.findByName("___x"), &loading);
    QCOMPARE(c.findByName("X"), &plain);
    QCOMPARE(names(c.byName()), QStringList({"___X", "W", "x", "Y"}));
    plain.setName("Z");
    c.resortEntry(&plain);
    loading.setName("X");
    c.resortEntry(&loading);
    QCOMPARE(c.findByName("x"), &loading);
    QVERIFY(c.findByName("___X") == nullptr);
    QCOMPARE(c.findByName("z"), &plain);
    QCOMPARE(names(c.byName()), QStringList({"W", "X", "Y", "Z"}));
    c.releaseStorage();
  }

  // The row of an entity is asked from its address alone: asking about
  // one that was removed and deleted reads nothing of it.
  void rowOfDeletedEntity_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("small") << 3;
    QTest::newRow("large") << 100;
  }
  void rowOfDeletedEntity() {
    QFETCH(int, count);
    std::vector<std::unique_ptr<testEntity>> kept;
    container_t c;
    for (int i = 0; i < count; ++i) {
      kept.emplace_back(new testEntity(QStringLiteral("E%1").arg(i)));
      c.add(kept.back().get());
    }
    auto *gone = new testEntity(QStringLiteral("gone"));
    c.add(gone);
    QCOMPARE(c.indexOf(gone), count);
    c.remove(gone);
    delete gone;
    QCOMPARE(c.indexOf(gone), -1);
    QCOMPARE(c.indexOf(kept.back().get()), count - 1);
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
