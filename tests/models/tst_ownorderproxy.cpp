#include "ormotest.h"

#include "models/ownorderproxy.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <random>

namespace {
// The source rows in the order a proxy shows them.
std::vector<int> sourceOrder(const QAbstractProxyModel &p) {
  std::vector<int> order;
  for (int r = 0; r < p.rowCount(); ++r)
    order.push_back(p.mapToSource(p.index(r, 0)).row());
  return order;
}

// Rows with many ties: column 1 numbers (user role) shown as texts, column
// 2 texts that differ in case only (user role: whole numbers); column 0
// names (user role: whole numbers, two of them equal: a few ties).
void fill(QStandardItemModel &m, int rows) {
  const char *const words[] = {"b", "A", "a", "B", "c", "b", "C", "a"};
  for (int i = 0; i < rows; ++i) {
    auto *number = new QStandardItem(QStringLiteral("x%1").arg((i * 7) % 5));
    number->setData(double((i * 3) % 4) - 1.5, Qt::UserRole);
    auto *text = new QStandardItem(QString::fromLatin1(words[i % 8]));
    text->setData((i * 5) % 3, Qt::UserRole);
    auto *name = new QStandardItem(QStringLiteral("r%1").arg(i));
    name->setData(i == 7 ? 3 : (i * 11) % rows, Qt::UserRole);
    m.appendRow({name, number, text});
  }
}

// A source whose contents change behind a reset.
class resettingModel : public QStandardItemModel {
public:
  void reset(int rows) {
    beginResetModel();
    blockSignals(true);
    setRowCount(0);
    fill(*this, rows);
    blockSignals(false);
    endResetModel();
  }
};

// Keeps the ranks of every column from one sort to the next, as the
// member-force tables keep their numbers'.
class keepingProxy : public ownOrderProxy {
protected:
  bool keepsRanks(int) const override { return true; }
};

// A step: column, order, role, case sensitivity.
using steps_t = QList<int>;
constexpr int A = Qt::AscendingOrder, D = Qt::DescendingOrder, U = Qt::UserRole,
              T = Qt::DisplayRole, S = Qt::CaseSensitive, I = Qt::CaseInsensitive;
} // namespace

class tst_ownOrderProxy : public QObject {
  Q_OBJECT

private slots:
  // After every header click (role set and column sorted, the comparison of
  // texts changed now and then) the rows stand where QSortFilterProxyModel
  // puts them, ties in the order they were shown.
  void placesRowsAsQtSortsThem_data() {
    QTest::addColumn<steps_t>("steps");
    QTest::newRow("one column, both orders") << steps_t{1, A, U, S, 1, D, U, S, 1, A, U, S};
    QTest::newRow("role changes under a sorted column")
        << steps_t{2, A, T, S, 1, D, U, S, 2, A, U, S, 1, A, T, S, 1, D, U, I};
    QTest::newRow("texts, case ignored then not")
        << steps_t{2, A, T, I, 1, D, T, I, 2, D, T, S, 2, A, T, I};
    QTest::newRow("a few ties") << steps_t{2, D, U, S, 0, A, T, S, 0, D,
                                           U, S, 1, A, U, S, 0, A, T, I};
    QTest::newRow("unsorted, reversed, sorted again")
        << steps_t{-1, D, T, S, 2, A, U, S, -1, A, U, S, 1, D, T, S, -1, D, U, S};
    // Random walks over columns, orders, roles and case.
    for (int seed = 1; seed <= 3; ++seed) {
      std::mt19937 random(seed);
      steps_t walk;
      for (int k = 0; k < 40; ++k)
        walk << int(random() % 4) - 1 << (random() % 2 ? A : D) << (random() % 2 ? U : T)
             << (random() % 5 ? S : I);
      QTest::addRow("random walk %d", seed) << walk;
    }
  }
  void placesRowsAsQtSortsThem() {
    QFETCH(steps_t, steps);
    QStandardItemModel m;
    fill(m, 40);
    QSortFilterProxyModel reference;
    reference.setDynamicSortFilter(false);
    reference.setSourceModel(&m);
    ownOrderProxy p;
    p.setSourceModel(&m);
    QAbstractItemModelTester tester(&p, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int k = 0; k + 3 < steps.size(); k += 4) {
      const int column = steps[k], role = steps[k + 2];
      const auto order = Qt::SortOrder(steps[k + 1]);
      const auto cs = Qt::CaseSensitivity(steps[k + 3]);
      reference.setSortCaseSensitivity(cs);
      reference.setSortRole(role);
      reference.sort(column, order);
      p.setSortCaseSensitivity(cs);
      p.sortByRole(column, order, role);
      QCOMPARE(sourceOrder(p), sourceOrder(reference));
      QCOMPARE(p.sortColumn(), reference.sortColumn());
      QCOMPARE(p.sortOrder(), reference.sortOrder());
      QCOMPARE(p.sortRole(), reference.sortRole());
    }
  }

  // The selection and the current cell follow their rows through sorts and
  // through rows leaving and coming.
  void selectionFollowsItsRows() {
    QStandardItemModel m;
    fill(m, 12);
    ownOrderProxy p;
    p.setSourceModel(&m);
    QAbstractItemModelTester tester(&p, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelectionModel selection(&p);
    auto selectedSources = [&] {
      QList<int> rows;
      for (const QModelIndex &i : selection.selectedRows())
        rows << p.mapToSource(i).row();
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    p.sortByRole(1, Qt::DescendingOrder, Qt::UserRole);
    for (int source : {2, 5, 9})
      selection.select(p.mapFromSource(m.index(source, 0)),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(p.mapFromSource(m.index(7, 2)), QItemSelectionModel::NoUpdate);
    p.sortByRole(2, Qt::AscendingOrder, Qt::DisplayRole);
    QCOMPARE(selectedSources(), (QList<int>{2, 5, 9}));
    QCOMPARE(p.mapToSource(selection.currentIndex()), m.index(7, 2));
    // Row 3 leaves: the others keep their places among themselves.
    const QStringList before = [&] {
      QStringList l;
      for (int r = 0; r < p.rowCount(); ++r)
        if (p.index(r, 0).data() != QStringLiteral("r3"))
          l << p.index(r, 0).data().toString();
      return l;
    }();
    m.removeRow(3);
    QStringList after;
    for (int r = 0; r < p.rowCount(); ++r)
      after << p.index(r, 0).data().toString();
    QCOMPARE(after, before);
    QCOMPARE(selectedSources(), (QList<int>{2, 4, 8}));
    QCOMPARE(p.mapToSource(selection.currentIndex()), m.index(6, 2));
  }

  // Changes of the source: new rows come last until the next sort, changed
  // cells are announced where they are shown, a reset keeps the sort
  // column.
  void followsTheSource() {
    QStandardItemModel m;
    fill(m, 6);
    ownOrderProxy p;
    p.setSourceModel(&m);
    QAbstractItemModelTester tester(&p, QAbstractItemModelTester::FailureReportingMode::QtTest);
    p.sortByRole(1, Qt::DescendingOrder, Qt::UserRole);
    const std::vector<int> sorted = sourceOrder(p);
    m.insertRow(1,
                {new QStandardItem(QStringLiteral("new")), new QStandardItem, new QStandardItem});
    std::vector<int> expected;
    for (int r : sorted)
      expected.push_back(r >= 1 ? r + 1 : r);
    expected.push_back(1);
    QCOMPARE(sourceOrder(p), expected);
    QSignalSpy changed(&p, &QAbstractItemModel::dataChanged);
    m.item(4, 2)->setText(QStringLiteral("z"));
    QCOMPARE(changed.count(), 1);
    const QModelIndex shown = p.mapFromSource(m.index(4, 2));
    QCOMPARE(changed.first().at(0).toModelIndex(), shown);
    QCOMPARE(changed.first().at(1).toModelIndex(), shown);
    // Sorted, the new row without a key comes first when descending, as Qt
    // places it.
    p.sort(1, Qt::DescendingOrder);
    QCOMPARE(p.index(0, 0).data().toString(), QStringLiteral("new"));
    m.setRowCount(3);
    QCOMPARE(p.rowCount(), 3);
    m.clear();
    QCOMPARE(p.rowCount(), 0);
    QCOMPARE(p.sortColumn(), 1);
  }

  // A reset or a new layout of the source is sorted again by the sort
  // column, where QSortFilterProxyModel puts the rows.
  void sortedAgainAfterTheSourceChanges_data() {
    QTest::addColumn<bool>("reset");
    QTest::newRow("reset") << true;
    QTest::newRow("new layout") << false;
  }
  void sortedAgainAfterTheSourceChanges() {
    QFETCH(bool, reset);
    resettingModel m;
    fill(m, 12);
    QSortFilterProxyModel qt;
    qt.setDynamicSortFilter(false);
    qt.setSourceModel(&m);
    qt.setSortRole(Qt::UserRole);
    keepingProxy p;
    p.setSourceModel(&m);
    QAbstractItemModelTester tester(&p, QAbstractItemModelTester::FailureReportingMode::QtTest);
    qt.sort(1, Qt::DescendingOrder);
    p.sortByRole(1, Qt::DescendingOrder, Qt::UserRole);
    QCOMPARE(sourceOrder(p), sourceOrder(qt));
    const QPersistentModelIndex kept = p.index(3, 2);
    const QPersistentModelIndex cell = p.mapToSource(kept);
    if (reset)
      m.reset(16);
    else
      m.sort(0, Qt::DescendingOrder);
    QCOMPARE(sourceOrder(p), sourceOrder(qt));
    QCOMPARE(p.sortColumn(), 1);
    if (!reset)
      QCOMPARE(p.mapToSource(kept), QModelIndex(cell));
  }

  // Ranks kept for a column number are not those of the column that a new
  // or removed column moves there: all its keys tie, so a sort keeps the
  // order shown.
  void columnChangeForgetsKeptRanks_data() {
    QTest::addColumn<bool>("insert");
    QTest::newRow("column inserted") << true;
    QTest::newRow("column removed") << false;
  }
  void columnChangeForgetsKeptRanks() {
    QFETCH(bool, insert);
    QStandardItemModel m;
    fill(m, 8);
    const auto ties = [] {
      QList<QStandardItem *> items;
      for (int r = 0; r < 8; ++r)
        items.append(new QStandardItem(QStringLiteral("x")));
      return items;
    };
    if (!insert)
      m.insertColumn(1, ties());
    keepingProxy p;
    p.setSourceModel(&m);
    p.sortByRole(0, Qt::AscendingOrder, Qt::UserRole);
    if (insert)
      m.insertColumn(0, ties());
    else
      m.removeColumn(0);
    const std::vector<int> shown = sourceOrder(p);
    p.sort(0, Qt::DescendingOrder);
    QCOMPARE(sourceOrder(p), shown);
  }

  // Given its source again, a proxy still lets go of it when it goes.
  void sameSourceAgainThenDestroyed() {
    auto *m = new QStandardItemModel;
    fill(*m, 4);
    ownOrderProxy own;
    rankedSortProxy ranked;
    for (QAbstractItemModel *p :
         {static_cast<QAbstractItemModel *>(&own), static_cast<QAbstractItemModel *>(&ranked)}) {
      auto *proxy = static_cast<QAbstractProxyModel *>(p);
      proxy->setSourceModel(m);
      proxy->setSourceModel(m);
    }
    own.sort(1);
    QCOMPARE(own.rowCount(), 4);
    delete m;
    QCOMPARE(own.sourceModel(), nullptr);
    QCOMPARE(ranked.sourceModel(), nullptr);
    QCOMPARE(own.rowCount(), 0);
    QCOMPARE(own.columnCount(), 0);
  }
};

ORMO_TEST(tst_ownOrderProxy)
#include "tst_ownorderproxy.moc"
