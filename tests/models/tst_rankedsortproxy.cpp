#include "ormotest.h"

#include "models/rankedsortproxy.h"

#include <QStandardItemModel>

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
