#include "ormotest.h"

#include "document/document.h"

#include "models/sortfilterproxy.h"
#include "models_rowcheck.h"
#include "models_testmodel.h"
#include "testentity.h"

#include <QRegularExpression>
#include <QStandardItemModel>
#include <cmath>
#include <limits>
#include <memory>

class tst_sortFilterProxy : public QObject {
  Q_OBJECT

  // Set up as a property window sets up its proxy.
  static std::unique_ptr<sortFilterProxy> openProxy(modelTestModel &m) {
    auto p = std::make_unique<sortFilterProxy>();
    p->setSourceModel(&m);
    p->setFilterRole(roleFlags);
    p->setFilterRegularExpression(QRegularExpression(QStringLiteral("[^%1]").arg('V')));
    p->setSortRole(roleSortKey);
    p->setSortCaseSensitivity(Qt::CaseInsensitive);
    p->plainSort = true;
    p->sort(0, Qt::AscendingOrder);
    p->setDynamicSortFilter(true);
    p->plainSort = false;
    QObject::connect(&m, &modelBaseclass_statics::signal_copyFrozen, p.get(),
                     &sortFilterProxy::slot_copyFrozen);
    QObject::connect(&m, &modelBaseclass_statics::signal_getFrozenName, p.get(),
                     &sortFilterProxy::slot_getFrozenName);
    return p;
  }
  static QStringList shown(const QAbstractItemModel &p) {
    QStringList l;
    for (int r = 0; r < p.rowCount(); ++r)
      l << p.index(r, 0).data().toString();
    return l;
  }
  static QModelIndex newRow(const QAbstractItemModel &p, int column) {
    return p.index(p.rowCount() - 1, column);
  }
  static frozenCell_t frozen(int column, const QVariant &edit, int count = 1) {
    frozenCell_t f;
    f.column = column;
    f.count = count;
    f.values.append(QMap<int, QVariant>{{int(Qt::EditRole), edit}, {int(Qt::DisplayRole), edit}});
    return f;
  }

private slots:
  void newRowsSortLastInCreationOrder() {
    modelTestModel m;
    m.createEntity("b");
    m.createEntity("a");
    auto unnamed = new modelTestEntity(17); // flags "X", no name
    m.appendEntity(unnamed);
    modelRowCheck rows(&m);
    auto p = openProxy(m);
    QCOMPARE(shown(*p), QStringList({"", "a", "b", "<new>"}));
    QVERIFY(p->setData(newRow(*p, 0), "Z", Qt::EditRole));
    QVERIFY(p->setData(newRow(*p, 0), "C", Qt::EditRole));
    m.appendEntity(new modelTestEntity(17));
    QCOMPARE(shown(*p), QStringList({"", "a", "b", "Z", "C", "", "<new>"}));
    auto later = openProxy(m);
    QCOMPARE(shown(*later), QStringList({"", "", "a", "b", "C", "Z", "<new>"}));
    QCOMPARE(rows.mismatches, 0);
    // descending reverses the whole order
    p->sort(0, Qt::DescendingOrder);
    QCOMPARE(shown(*p), QStringList({"<new>", "", "C", "Z", "b", "a", ""}));
  }

  void writingBackTheShownTextIsRefused() {
    document doc;
    modelTestModel m(&doc);
    m.createEntity("A");
    doc.clearUndo();
    auto p = openProxy(m);
    QVERIFY(!p->setData(p->index(0, 1), "0.000", Qt::EditRole));
    QVERIFY(!p->setData(newRow(*p, 1), "2.5", Qt::EditRole));
    QVERIFY(!p->setData(p->index(0, 1), "5", Qt::ToolTipRole));
    p->frozenCells.append(frozen(1, QStringLiteral("9")));
    QCOMPARE(newRow(*p, 1).data(Qt::EditRole).toString(), QString("9"));
    QVERIFY(!p->setData(newRow(*p, 1), "9", Qt::EditRole));
    QCOMPARE(m.count(), 1);
    QVERIFY(doc.undoList.records.empty());
    QVERIFY(!p->insideSetData);
  }

  void frozenValuesGoIntoTheNextEntity() {
    document doc;
    modelTestModel m(&doc);
    m.childRows = 2;
    modelTestEntity *unnamed = new modelTestEntity(17);
    unnamed->value = 4;
    m.appendEntity(unnamed);
    auto p = openProxy(m);
    auto other = openProxy(m);
    p->frozenCells.append(frozen(0, QStringLiteral(" E ")));
    p->frozenCells.append(frozen(1, QStringLiteral("9")));
    frozenCell_t check;
    check.column = 3;
    check.values.append(QMap<int, QVariant>{{int(Qt::CheckStateRole), int(Qt::Checked)}});
    p->frozenCells.append(check);
    frozenCell_t factors;
    factors.childBlock = true;
    factors.column = 0;
    factors.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QStringLiteral("3")}});
    factors.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QStringLiteral("8")}});
    factors.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QStringLiteral("99")}});
    p->frozenCells.append(factors);
    other->frozenCells.append(frozen(1, QStringLiteral("77")));

    // the unnamed entity is an entity: its cells show its own values
    QCOMPARE(p->index(0, 1).data().toString(), QString("4.000"));
    const QModelIndex blankParent = newRow(*p, 0);
    QCOMPARE(p->index(1, 0, blankParent).data(Qt::EditRole).toString(), QString("8"));
    QVERIFY(p->setData(newRow(*p, 2), QStringList{"q"}, Qt::EditRole));
    QCOMPARE(m.count(), 2);
    modelTestEntity *e = m.container.at(1);
    QCOMPARE(e->name(), QString("E"));
    QCOMPARE(e->value, 9.0);
    QVERIFY(e->checked);
    QCOMPARE(e->list, QStringList({"q"}));
    QCOMPARE(e->factors, std::vector<double>({3.0, 8.0}));
    QCOMPARE(int(doc.undoList.records.size()), 1);
    QCOMPARE(doc.undoList.records.front().kind, undoRecord::kindAdded);

    // the next creation makes the frozen name unique
    QVERIFY(p->setData(newRow(*p, 1), "1", Qt::EditRole));
    QCOMPARE(m.container.at(2)->name(), QString("E_(2)"));
  }

  void runsCoverFollowingColumns() {
    modelTestModel m;
    auto p = openProxy(m);
    frozenCell_t run;
    run.column = 1;
    run.count = -1;
    run.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QStringLiteral("6")}});
    run.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QVariant(QStringList{"r"})}});
    p->frozenCells.append(run);
    QCOMPARE(newRow(*p, 1).data(Qt::EditRole).toString(), QString("6"));
    QVERIFY(!newRow(*p, 3).data(Qt::EditRole).isValid() ||
            newRow(*p, 3).data(Qt::EditRole).toString().isEmpty());
    QVERIFY(p->setData(newRow(*p, 0), "R", Qt::EditRole));
    QCOMPARE(m.container.at(0)->value, 6.0);
    QCOMPARE(m.container.at(0)->list, QStringList({"r"}));
  }

  void thresholdAdvancesTheCounter() {
    sortFilterProxy a, b;
    QVERIFY(b.creationThreshold > a.creationThreshold);
    testEntity e("x");
    QVERIFY(quint32(e.creationNumber) > b.creationThreshold);
  }

  // Sorting values with NaN or missing ones keeps a consistent order.
  void plainSortToleratesNaN() {
    QStandardItemModel source(6, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<QVariant> values{3.0, nan, 1.0, QVariant(), nan, 2.0};
    for (int i = 0; i < values.size(); ++i)
      source.setData(source.index(i, 0), values[i], Qt::UserRole);
    sortFilterProxy p;
    p.setSourceModel(&source);
    p.setSortRole(Qt::UserRole);
    p.plainSort = true;
    p.sort(0);
    QVERIFY(!p.index(0, 0).data(Qt::UserRole).isValid());
    QVERIFY(std::isnan(p.index(1, 0).data(Qt::UserRole).toDouble()));
    QVERIFY(std::isnan(p.index(2, 0).data(Qt::UserRole).toDouble()));
    QCOMPARE(p.index(3, 0).data(Qt::UserRole).toDouble(), 1.0);
    QCOMPARE(p.index(5, 0).data(Qt::UserRole).toDouble(), 3.0);
  }
};
ORMO_TEST(tst_sortFilterProxy)
#include "tst_sortfilterproxy.moc"
