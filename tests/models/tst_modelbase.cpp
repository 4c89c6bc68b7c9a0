/*
 * Covers the shared behaviour of the table models through modelTestModel: the two-level row tree,
 * cell flags, and above all which signals go out and how often. The signal tests attach their
 * QSignalSpy objects after set-up, so they count just what follows. Two blank rows come after the
 * entities and count as rows, which shifts the expected numbers: n entities give rows 0 to n + 1.
 * The childRows field sets how many child rows a top row has.
 */
#include "ormotest.h"

#include "models_testmodel.h"

#include <QSignalSpy>
#include <QStandardItemModel>

class tst_modelBase : public QObject {
  Q_OBJECT

  // A model with n entities named E0 ... E(n-1).
  static void fill(modelTestModel &m, int n) {
    for (int i = 0; i < n; ++i)
      m.createEntity(QStringLiteral("E%1").arg(i));
  }

private slots:
  void rowTree() {
    modelTestModel m;
    m.childRows = 2;
    fill(m, 4);
    QVERIFY(!m.index(m.topRowCount(), 0).isValid());
    QVERIFY(!m.index(-1, 0).isValid());
    // The row is checked against the table, the column is not.
    QVERIFY(m.index(0, 99).isValid());
    const QModelIndex top = m.index(3, 0);
    QVERIFY(!m.parent(top).isValid());
    const QModelIndex child = m.index(1, 0, top);
    QVERIFY(child.isValid());
    QCOMPARE(m.parent(child), m.index(3, 0));
    QVERIFY(!m.index(2, 0, top).isValid());
    QCOMPARE(m.rowCount(top), 2);
    QCOMPARE(m.columnCount(top), 1);
    QVERIFY(m.hasChildren(QModelIndex())); // the top-level rows
    QVERIFY(m.hasChildren(top));
    // Children hang on column 0, and parent() returns the column 0 index too.
    QVERIFY(!m.hasChildren(m.index(3, 1)));
    QVERIFY(!m.hasChildren(child));
    m.childRows = 0;
    QVERIFY(!m.hasChildren(top));
  }

  void flagsFollowEditability() {
    modelTestModel m;
    m.childRows = 1;
    fill(m, 2);
    m.container.at(1)->link->flags = QStringLiteral("UL");
    // In Qt's item flags 1 is selectable, 2 editable, 16 checkable by the user and 32 enabled: 35
    // is 32 + 2 + 1, and 48 is 32 + 16. Row 1, with its link flags set, gets no 2 and no 16.
    QCOMPARE(int(m.flags(m.index(0, 1))), 35);
    QCOMPARE(int(m.flags(m.index(0, 0, m.index(0, 0)))), 48);
    QCOMPARE(int(m.flags(m.index(1, 0))), 33);
    QCOMPARE(int(m.flags(m.index(1, 2))), 32);
    QCOMPARE(int(m.flags(m.index(0, 0, m.index(1, 0)))), 32);
    QCOMPARE(int(m.flags(QModelIndex())), 0);
    QCOMPARE(int(m.flags(m.index(2, 0))), 35); // "<new>" is always editable
  }

  void nestedBulkUpdatesAnnounceOnceAtTheEnd_data() {
    QTest::addColumn<bool>("emitChanged");
    QTest::newRow("announce") << true;
    QTest::newRow("silent") << false;
  }
  void nestedBulkUpdatesAnnounceOnceAtTheEnd() {
    QFETCH(bool, emitChanged);
    modelTestModel m;
    fill(m, 2);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    QSignalSpy data(&m, &QAbstractItemModel::dataChanged);
    m.beginBulkUpdate();
    m.beginBulkUpdate();
    m.createEntity("X1");
    // The inner end only lowers the nesting; its true is dropped, and the argument of the
    // outermost end decides on signal_modelChanged.
    m.endBulkUpdate(true);
    QVERIFY(m.signalsBlocked());
    QCOMPARE(resets.count() + changed.count() + data.count(), 0);
    m.endBulkUpdate(emitChanged);
    QVERIFY(!m.signalsBlocked());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changed.count(), emitChanged ? 1 : 0);
    QCOMPARE(data.count(), 1);
    // Three entities and two blank rows end at row 4, and the block reaches to column 3.
    QCOMPARE(data.first().at(1).value<QModelIndex>(), m.index(4, 3));
  }

  void endWithoutBeginUnblocks() {
    modelTestModel m;
    m.blockSignals(true);
    // An end with no begin must still lift the block rather than leave the model mute.
    m.endBulkUpdate(false);
    QVERIFY(!m.signalsBlocked());
  }

  void emitAllChangedOnEmptyModel() {
    modelTestModel m;
    m.childRows = 1;
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    QSignalSpy data(&m, &QAbstractItemModel::dataChanged);
    m.slot_emitAllChanged(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(data.count(), 3); // top-level block, then the child blocks of both blank rows
    m.slot_emitAllChanged();
    QCOMPARE(changed.count(), 1);
  }

  // Changed rows are announced as runs of neighbouring rows, each once,
  // out-of-range ones left out, whether the list is short or long.
  void rowsChangedAsRuns_data() {
    QTest::addColumn<int>("copies"); // each row listed this many times
    QTest::newRow("short list") << 1;
    QTest::newRow("long list") << 12;
  }
  void rowsChangedAsRuns() {
    QFETCH(int, copies);
    modelTestModel m;
    fill(m, 200);
    std::vector<int> rows;
    for (int c = 0; c < copies; ++c)
      for (int r : {90, 7, 5, 6, -1, 40, 201, 202, 41, 9})
        rows.push_back(r);
    QSignalSpy data(&m, &QAbstractItemModel::dataChanged);
    // The list is changed in place: sorted, freed of duplicates and cut to rows 0 to 201. Then 5,
    // 6, 7 form one run, and 9 stands alone because 8 is absent.
    m.emitRowsChanged(rows);
    QList<QPair<int, int>> runs;
    for (const QList<QVariant> &signal : data)
      runs << qMakePair(signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row());
    // 201 is the second blank row, a row of the table as well; 202 is past the end.
    const QList<QPair<int, int>> expected{{5, 7}, {9, 9}, {40, 41}, {90, 90}, {201, 201}};
    QCOMPARE(runs, expected);
    QCOMPARE(rows, (std::vector<int>{5, 6, 7, 9, 40, 41, 90, 201}));
  }

  void followedRowsBecomeColumns() {
    class follower : public modelTestModel {
    public:
      // Row r of the followed model becomes column 9 + r, so inserted rows 2 and 3 arrive as
      // columns 11 and 12.
      int followedColumnOffset() const override { return 9; }
    } m;
    QStandardItemModel groups(2, 1);
    m.followModel(&groups);
    QSignalSpy inserting(&m, &QAbstractItemModel::columnsAboutToBeInserted);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    groups.insertRows(2, 2);
    QCOMPARE(inserting.count(), 1);
    QCOMPARE(inserting.first().at(1).toInt(), 11);
    QCOMPARE(inserting.first().at(2).toInt(), 12);
    groups.clear();
    QCOMPARE(resets.count(), 1);
  }

  void highlightBrushes() {
    QCOMPARE(modelBaseclass_statics::highlightBrush(true, Qt::ForegroundRole).color(),
             QColor(Qt::darkRed));
    QCOMPARE(modelBaseclass_statics::highlightBrush(true, Qt::BackgroundRole).color(),
             QColor(Qt::yellow));
    QCOMPARE(modelBaseclass_statics::highlightBrush(false, Qt::BackgroundRole),
             QGuiApplication::palette().brush(QPalette::Base));
  }
};
ORMO_TEST(tst_modelBase)
#include "tst_modelbase.moc"
