/*
 * Checks that proxyTranspose shows a flat source model with rows and columns exchanged, so that
 * source cell (r, c) appears at (c, r). The tests put the proxy on a small QStandardItemModel,
 * change the source or write through the proxy, and compare the signals and indexes that come out.
 * Cell texts carry their source position, so a misplaced cell shows in its text. In each test the
 * source is declared before the proxy and therefore outlives it, and the spies are attached after
 * setSourceModel, so they count only what the test itself causes.
 */
#include "ormotest.h"

#include "models/proxytranspose.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <memory>

namespace {
// Builds texts such as "r4c2" for source row 4, column 2. The numbers are always in source order,
// also when the cell is read through the proxy.
QString cellText(int row, int column) {
  return QStringLiteral("r%1c%2").arg(row).arg(column);
}

// A source of `rows` entities and `columns` fields, each cell naming itself.
std::unique_ptr<QStandardItemModel> makeSource(int rows = 5, int columns = 9) {
  // The model takes ownership of the items set on it, so they are freed with the model.
  auto m = std::make_unique<QStandardItemModel>(rows, columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      m->setItem(r, c, new QStandardItem(cellText(r, c)));
  return m;
}

// Each structural change of the source; the proxy must report its transpose.
enum change_t { appendRow, removeRow, insertColumn, removeLastColumn, appendChildRow };

// Makes one change on a source laid out as by makeSource. Rows of the source are columns of the
// proxy, so appendRow and removeRow must surface there as column changes, and the two column cases
// as row changes.
void apply(QStandardItemModel &m, int change) {
  switch (change) {
  case appendRow: {
    QList<QStandardItem *> row;
    // The row count is read before the append, so it is the index the new row will get: 5 for the
    // default source.
    for (int c = 0; c < m.columnCount(); ++c)
      row << new QStandardItem(cellText(m.rowCount(), c));
    m.appendRow(row);
    break;
  }
  case removeRow:
    m.removeRow(1);
    break;
  case insertColumn:
    m.insertColumn(3);
    break;
  case removeLastColumn:
    m.removeColumn(m.columnCount() - 1);
    break;
  case appendChildRow:
    // The new row has cell (0, 0) as its parent, so the source reports an insertion below a valid
    // index and not at the top level.
    m.item(0, 0)->appendRow(new QStandardItem(QStringLiteral("child")));
    break;
  }
}
} // namespace

class tst_proxyTranspose : public QObject {
  Q_OBJECT

private slots:
  void swapsRowsAndColumns() {
    auto source = makeSource();
    proxyTranspose proxy;
    proxy.setSourceModel(source.get());
    // The tester checks the model's consistency now and again on its later signals, and reports a
    // breach as a test failure.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(proxy.rowCount(), 9);
    QCOMPARE(proxy.columnCount(), 5);
    const QModelIndex cell = proxy.index(2, 4);
    QCOMPARE(cell.data().toString(), cellText(4, 2));
    QCOMPARE(proxy.mapToSource(cell), source->index(4, 2));
    QCOMPARE(proxy.mapFromSource(source->index(4, 2)), cell);
    // Row 9 and column 5 are each one past the end of the 9 by 5 proxy. In the source's own shape,
    // column 5 would still exist.
    QVERIFY(!proxy.index(9, 0).isValid());
    QVERIFY(!proxy.index(0, 5).isValid());
    // The source's horizontal header names its columns, which are the proxy's rows, so it has to
    // come out of the vertical header.
    source->setHeaderData(2, Qt::Horizontal, QStringLiteral("field 2"));
    QCOMPARE(proxy.headerData(2, Qt::Vertical).toString(), QStringLiteral("field 2"));
  }

  void writesThroughToTheSource() {
    auto source = makeSource();
    proxyTranspose proxy;
    proxy.setSourceModel(source.get());
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    QVERIFY(proxy.setData(proxy.index(2, 4), QStringLiteral("new")));
    QCOMPARE(source->item(4, 2)->text(), QStringLiteral("new"));
    // Exactly one signal is expected: a proxy that announced the write itself and also relayed the
    // source's signal would give two.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), proxy.index(2, 4));
  }

  // A changed rectangle of the source arrives transposed, corners kept.
  void mapsChangedRectangles() {
    auto source = makeSource();
    proxyTranspose proxy;
    proxy.setSourceModel(source.get());
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    // The signal is emitted by hand, since only the mapping of its range matters. Source corners
    // (1, 2) and (3, 7) become (2, 1) and (7, 3), so the top left stays the top left.
    emit source->dataChanged(source->index(1, 2), source->index(3, 7));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), proxy.index(2, 1));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), proxy.index(7, 3));
  }

  void forwardsStructureChanges_data() {
    QTest::addColumn<int>("change");
    // The signal is kept as its SIGNAL() string, so that each data row can choose which one the
    // spy listens to.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    // The source starts with 5 rows and 9 columns. A sixth row goes in at index 5, so the proxy
    // gains column 5 and ends at 9 rows by 6 columns.
    QTest::newRow("appended entity is a new last column")
        << int(appendRow) << QByteArray(SIGNAL(columnsInserted(QModelIndex, int, int))) << 5 << 9
        << 6;
    QTest::newRow("removed entity takes its column")
        << int(removeRow) << QByteArray(SIGNAL(columnsRemoved(QModelIndex, int, int))) << 1 << 9
        << 4;
    QTest::newRow("inserted field is a new row")
        << int(insertColumn) << QByteArray(SIGNAL(rowsInserted(QModelIndex, int, int))) << 3 << 10
        << 5;
    // The last of the 9 source columns has index 8, so the proxy loses row 8 and keeps 8 rows.
    QTest::newRow("removed last field takes the last row")
        << int(removeLastColumn) << QByteArray(SIGNAL(rowsRemoved(QModelIndex, int, int))) << 8 << 8
        << 5;
  }
  void forwardsStructureChanges() {
    QFETCH(int, change);
    QFETCH(QByteArray, signal);
    QFETCH(int, first);
    QFETCH(int, rows);
    QFETCH(int, columns);
    auto source = makeSource();
    proxyTranspose proxy;
    proxy.setSourceModel(source.get());
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A persistent cell far from the change must keep showing its cell.
    const QPersistentModelIndex kept(proxy.index(0, 0));
    QSignalSpy expected(&proxy, signal.constData());
    // A reset would also lead to the right counts, but it would invalidate persistent indexes and
    // lose a view's selection, so none may occur.
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    apply(*source, change);
    QCOMPARE(expected.size(), 1);
    // An invalid parent marks a change at the top level, the only level the proxy has.
    QVERIFY(!expected.at(0).at(0).toModelIndex().isValid());
    QCOMPARE(expected.at(0).at(1).toInt(), first);
    // First and last are equal because a single row or column changes.
    QCOMPARE(expected.at(0).at(2).toInt(), first);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(proxy.rowCount(), rows);
    QCOMPARE(proxy.columnCount(), columns);
    QCOMPARE(kept.data().toString(), cellText(0, 0));
  }

  // Cells below a source row have no place in the flat proxy.
  void ignoresChildRowsOfTheSource() {
    auto source = makeSource();
    proxyTranspose proxy;
    proxy.setSourceModel(source.get());
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy rows(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy columns(&proxy, &QAbstractItemModel::columnsInserted);
    apply(*source, appendChildRow);
    QCOMPARE(rows.size() + columns.size(), 0);
    // The inner index is the child just added below source cell (0, 0). It must map to nothing,
    // not to the top-level cell with the same row and column.
    QVERIFY(!proxy.mapFromSource(source->index(0, 0, source->index(0, 0))).isValid());
    QCOMPARE(proxy.rowCount(proxy.index(0, 0)), 0);
    QVERIFY(!proxy.hasChildren(proxy.index(0, 0)));
  }

  void followsResetsAndLayoutChanges() {
    auto source = makeSource();
    proxyTranspose proxy;
    proxy.setSourceModel(source.get());
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy layout(&proxy, &QAbstractItemModel::layoutChanged);
    const QPersistentModelIndex cell(proxy.index(2, 4));
    // The descending sort moves source row 4 to row 0. The persistent index taken at proxy (2, 4)
    // must follow it to column 0, keep its row 2 and still read "r4c2".
    source->sort(0, Qt::DescendingOrder); // entity 4 becomes the first
    QCOMPARE(layout.size(), 1);
    QCOMPARE(cell.data().toString(), cellText(4, 2));
    QCOMPARE(cell.column(), 0);

    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    // Clearing the source resets it and drops its columns as well as its rows, so both proxy
    // counts fall to 0.
    source->clear();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(proxy.columnCount(), 0);
  }
};
ORMO_TEST(tst_proxyTranspose)
#include "tst_proxytranspose.moc"
