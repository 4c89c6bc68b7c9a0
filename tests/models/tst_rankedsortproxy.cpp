#include "ormotest.h"

#include "models/rankedsortproxy.h"

#include <QStandardItemModel>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <random>

namespace {
QStringList shown(const QAbstractItemModel &p) {
  QStringList l;
  for (int r = 0; r < p.rowCount(); ++r)
    l << p.index(r, 0).data().toString();
  return l;
}

// The ranking helpers of the proxy.
struct probe : rankedSortProxy {
  using rankedSortProxy::ranksOfKeys;
};

// Rows named a, b, c ... with the given numbers as their sort keys in
// column 1.
void fill(QStandardItemModel &m, const QList<double> &keys) {
  for (int i = 0; i < keys.size(); ++i) {
    auto *key = new QStandardItem;
    key->setData(keys[i], Qt::UserRole);
    m.appendRow({new QStandardItem(QString(QChar(u'a' + i))), key});
  }
}
} // namespace

// The proxy that ranks rows once per sort: each sort reads the keys as they
// are then, and a dynamic proxy places changed and new rows.
class tst_rankedSortProxy : public QObject {
  Q_OBJECT

private slots:
  void sortsByKeysKeepingShownOrderAmongEqualOnes() {
    QStandardItemModel m;
    fill(m, {3, 1, 2, 1});
    rankedSortProxy p;
    p.setSourceModel(&m);
    p.setSortRole(Qt::UserRole);
    p.sort(1, Qt::AscendingOrder);
    QCOMPARE(shown(p), (QStringList{"b", "d", "c", "a"}));
    p.sort(1, Qt::DescendingOrder);
    QCOMPARE(shown(p), (QStringList{"a", "c", "b", "d"}));
  }

  // A sort after a change reads the changed keys, not the last sort's.
  void sortAfterAChangeReadsItAfresh() {
    QStandardItemModel m;
    fill(m, {3, 1, 2});
    rankedSortProxy p;
    p.setDynamicSortFilter(false);
    p.setSourceModel(&m);
    p.setSortRole(Qt::UserRole);
    p.sort(1);
    QCOMPARE(shown(p), (QStringList{"b", "c", "a"}));
    m.item(0, 1)->setData(0.5, Qt::UserRole);
    QCOMPARE(shown(p), (QStringList{"b", "c", "a"}));
    p.sort(1);
    QCOMPARE(shown(p), (QStringList{"a", "b", "c"}));
    m.item(1, 1)->setData(9.0, Qt::UserRole);
    p.sort(1);
    QCOMPARE(shown(p), (QStringList{"a", "c", "b"}));
  }

  // Ranked once per sort, keys of every kind order the rows as Qt's
  // comparison of two keys does, ties in their shown order.
  void ranksAsKeysCompare_data() {
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<bool>("caseSensitive");
    const QVariantList numbers = {2.5, -1.0, 0.0, -0.0, 2.5, -7.25, 1e300, -1.0};
    const QVariantList names = {"b", "B", "a10", "A2", "", "\u00e9", "\u00c9", "b", "_", "a"};
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("numbers") << numbers << false;
    QTest::newRow("numbers to the infinities")
        << QVariantList{inf, -0.0, -inf, 5e-324, -5e-324, 0.0, -inf, 1.0, -1e300, inf, -0.0}
        << false;
    QTest::newRow("numbers in order")
        << QVariantList{-3.0, -2.0, -2.0, -0.5, 0.0, 0.25, 1.0, 1.0, 8.0} << false;
    QTest::newRow("numbers in reverse order")
        << QVariantList{8.0, 1.0, 1.0, 0.25, 0.0, -0.5, -2.0, -2.0, -3.0} << false;
    QTest::newRow("numbers all equal") << QVariantList{4.0, 4.0, 4.0, 4.0} << false;
    QTest::newRow("names ignoring case") << names << false;
    QTest::newRow("names by case") << names << true;
    QTest::newRow("texts of other kinds")
        << QVariantList{QByteArray("b"), QStringLiteral("B"), QUrl("a"), QByteArray("c")} << false;
  }
  void ranksAsKeysCompare() {
    QFETCH(QVariantList, keys);
    QFETCH(bool, caseSensitive);
    QStandardItemModel m;
    for (int i = 0; i < keys.size(); ++i) {
      auto *key = new QStandardItem;
      key->setData(keys[i], Qt::UserRole);
      m.appendRow({new QStandardItem(QString::number(i)), key});
    }
    rankedSortProxy p;
    p.setSourceModel(&m);
    p.setSortRole(Qt::UserRole);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    p.setSortCaseSensitivity(cs);
    // Shown first in a mixed order, so that ties have an order to keep.
    p.sort(0, Qt::DescendingOrder);
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
      QStringList expected = shown(p);
      std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        const QVariant &l = keys[a.toInt()], &r = keys[b.toInt()];
        return order == Qt::AscendingOrder ? rankedSortProxy::plainKeyLess(l, r, cs, false)
                                           : rankedSortProxy::plainKeyLess(r, l, cs, false);
      });
      p.sort(1, order);
      QCOMPARE(shown(p), expected);
    }
  }

  // Whole-number keys rank as comparing them does, singly and in pairs,
  // whichever of their bits differ from key to key.
  void wholeNumbersRankAsTheyCompare_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<quint64>("mask");
    QTest::addColumn<bool>("pairs");
    // The second words: 0 few values in the top bits, else random bits of
    // that many.
    QTest::addColumn<int>("secondBits");
    QTest::newRow("none") << 0 << ~quint64(0) << true << 0;
    QTest::newRow("one") << 1 << ~quint64(0) << false << 0;
    QTest::newRow("all equal") << 300 << quint64(0) << true << 0;
    QTest::newRow("low bits, many ties") << 3000 << quint64(0x1f) << true << 0;
    QTest::newRow("high bits") << 3000 << quint64(0xfff0000000000000) << false << 0;
    QTest::newRow("scattered bits") << 3000 << quint64(0x8000f00000ff0003) << true << 0;
    QTest::newRow("every bit") << 3000 << ~quint64(0) << false << 0;
    QTest::newRow("every bit, pairs") << 3000 << ~quint64(0) << true << 0;
    QTest::newRow("low bits") << 3000 << quint64(0x3ffffff) << true << 26;
    // Pairs of ranks, say: the two words fit one.
    QTest::newRow("low bits, many ties, small second words") << 3000 << quint64(0x1f) << true << 5;
    QTest::newRow("high bits, small second words")
        << 3000 << quint64(0xfff0000000000000) << true << 5;
    // Long runs whose first words, counted among the distinct ones, fit
    // beside the second words, or do not.
    QTest::newRow("high bits, wide second words")
        << 3000 << quint64(0xfff0000000000000) << true << 48;
    QTest::newRow("low bits, many ties, wide second words") << 3000 << quint64(0x1f) << true << 48;
    QTest::newRow("low bits, many ties, second words a row's width less")
        << 3000 << quint64(0x1f) << true << 40;
    // As many rows as are sorted on every core.
    QTest::newRow("many rows, every bit") << 100000 << ~quint64(0) << false << 0;
    QTest::newRow("many rows, low bits, pairs") << 100000 << quint64(0x3ffffff) << true << 26;
    QTest::newRow("many rows, high bits, wide second words")
        << 70000 << quint64(0xfff0000000000000) << true << 48;
    QTest::newRow("many rows, many ties, small second words")
        << 250000 << quint64(0x1f) << true << 5;
  }
  void wholeNumbersRankAsTheyCompare() {
    QFETCH(int, count);
    QFETCH(quint64, mask);
    QFETCH(bool, pairs);
    QFETCH(int, secondBits);
    std::mt19937_64 random(quint64(count) ^ mask);
    std::vector<quint64> first(std::size_t(count), 0), second;
    for (quint64 &k : first)
      k = random() & mask;
    if (pairs) {
      // Few values in the second word, so that rows tie in the first word
      // and differ in the second, or tie in both.
      second.resize(first.size());
      for (quint64 &k : second)
        k = secondBits ? random() & ((quint64(1) << secondBits) - 1)
                       : (random() % 3) << 62 | (random() & 1);
    }
    std::vector<std::pair<quint64, quint64>> keys(first.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
      keys[i] = {first[i], pairs ? second[i] : 0};
    const std::vector<int> expected =
        probe::ranksOfKeys(keys, [](const auto &a, const auto &b) { return a < b; });
    QCOMPARE(rankedSortProxy::ranksOfWholeNumbers(first, second), expected);
  }

  // Pairs of ranks rank as comparing the pairs does: ties in the first, in
  // the second, in both, ranks up to the number of rows.
  void rankPairsRankAsTheyCompare_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstValues");
    QTest::addColumn<int>("secondValues");
    QTest::newRow("none") << 0 << 1 << 1;
    QTest::newRow("one") << 1 << 1 << 1;
    QTest::newRow("all equal") << 50 << 1 << 1;
    QTest::newRow("ties in the first") << 200 << 7 << 200;
    QTest::newRow("ties in the second") << 200 << 200 << 5;
    QTest::newRow("ties in both, long runs") << 300 << 12 << 4;
    QTest::newRow("ties in both, short runs") << 300 << 100 << 3;
    QTest::newRow("no ties") << 300 << 100000 << 100000;
  }
  void rankPairsRankAsTheyCompare() {
    QFETCH(int, count);
    QFETCH(int, firstValues);
    QFETCH(int, secondValues);
    std::mt19937 random(quint32(count * 31 + firstValues));
    std::vector<int> first(static_cast<std::size_t>(count)), second(first.size());
    std::vector<std::pair<int, int>> keys(first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
      first[i] = int(random() % quint32(firstValues));
      second[i] = int(random() % quint32(secondValues));
      keys[i] = {first[i], second[i]};
    }
    const std::vector<int> expected =
        probe::ranksOfKeys(keys, [](const auto &a, const auto &b) { return a < b; });
    QCOMPARE(rowRanking::ranksOfRankPairs(first, second), expected);
  }

  // The whole numbers of numbers order as the numbers do, -0 and +0 alike.
  void orderedBitsOrderAsNumbers() {
    const double inf = std::numeric_limits<double>::infinity();
    const QList<double> numbers = {-inf,   -1e300, -2.5, -1.0, -5e-324, -0.0, 0.0,
                                   5e-324, 1e-300, 1.0,  2.5,  1e300,   inf};
    for (double a : numbers)
      for (double b : numbers) {
        QCOMPARE(rankedSortProxy::orderedBits(a) < rankedSortProxy::orderedBits(b), a < b);
        QCOMPARE(rankedSortProxy::orderedBits(a) == rankedSortProxy::orderedBits(b), a == b);
      }
  }

  // Setting the role and sorting in one go orders the rows as Qt's proxy
  // does setting the role (which sorts again by the present column) and
  // then sorting: every column after every column, both orders each, keys
  // that tie under either role.
  void sortByRoleAsRoleThenSort_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("new role") << int(Qt::UserRole) << int(Qt::UserRole + 1);
    QTest::newRow("back") << int(Qt::UserRole + 1) << int(Qt::UserRole);
    QTest::newRow("same role") << int(Qt::UserRole) << int(Qt::UserRole);
  }
  void sortByRoleAsRoleThenSort() {
    QFETCH(int, from);
    QFETCH(int, to);
    QStandardItemModel m;
    for (int i = 0; i < 13; ++i) {
      QList<QStandardItem *> row;
      for (int c = 0; c < 3; ++c) {
        auto *item = new QStandardItem(QString(QChar(u'a' + i)));
        item->setData(double((i * (c + 2) + c) % (3 + c)), Qt::UserRole);
        item->setData(double((i * 7 + c * 5) % (4 + c)) - 1.5, Qt::UserRole + 1);
        row << item;
      }
      m.appendRow(row);
    }
    const Qt::SortOrder orders[] = {Qt::AscendingOrder, Qt::DescendingOrder};
    for (int present = 0; present < 3; ++present)
      for (Qt::SortOrder presentOrder : orders)
        for (int column = 0; column < 3; ++column)
          for (Qt::SortOrder order : orders) {
            rankedSortProxy p;
            QSortFilterProxyModel q;
            for (QSortFilterProxyModel *x : {static_cast<QSortFilterProxyModel *>(&p), &q}) {
              x->setSourceModel(&m);
              x->setSortRole(from);
              x->sort((present + 1) % 3, Qt::DescendingOrder);
              x->sort(present, presentOrder);
            }
            p.sortByRole(column, order, to);
            q.setSortRole(to);
            q.sort(column, order);
            QCOMPARE(p.sortRole(), to);
            QCOMPARE(p.sortColumn(), column);
            QCOMPARE(p.sortOrder(), order);
            QCOMPARE(shown(p), shown(q));
          }
  }

  void dynamicProxyPlacesChangedAndNewRows() {
    QStandardItemModel m;
    fill(m, {3, 1, 2});
    rankedSortProxy p;
    p.setDynamicSortFilter(true);
    p.setSourceModel(&m);
    p.setSortRole(Qt::UserRole);
    p.sort(1);
    QCOMPARE(shown(p), (QStringList{"b", "c", "a"}));
    m.item(0, 1)->setData(1.5, Qt::UserRole);
    QCOMPARE(shown(p), (QStringList{"b", "a", "c"}));
    auto *key = new QStandardItem;
    key->setData(0.0, Qt::UserRole);
    m.appendRow({new QStandardItem(QStringLiteral("d")), key});
    QCOMPARE(shown(p), (QStringList{"d", "b", "a", "c"}));
    p.sort(1, Qt::DescendingOrder);
    QCOMPARE(shown(p), (QStringList{"c", "a", "b", "d"}));
  }
};

ORMO_TEST(tst_rankedSortProxy)
#include "tst_rankedsortproxy.moc"
