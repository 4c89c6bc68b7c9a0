#include "ormotest.h"

#include "models/rankedsortproxy.h"

#include <QStandardItemModel>
#include <QUrl>
#include <algorithm>

namespace {
QStringList shown(const QAbstractItemModel &p) {
  QStringList l;
  for (int r = 0; r < p.rowCount(); ++r)
    l << p.index(r, 0).data().toString();
  return l;
}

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
    QTest::newRow("numbers") << numbers << false;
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
