#include "ormotest.h"

#include "document/document.h"
#include "models_testmodel.h"
#include "testentity.h"

#include <QSignalSpy>
#include <QStandardItemModel>

class tst_undoRecording : public QObject {
  Q_OBJECT

private slots:
  void pushesFillRecordsAndWeigh() {
    document doc;
    modelTestModel m;
    testEntity *none = nullptr;
    modelTestEntity *e = m.createEntity("A");
    QSignalSpy changed(&doc, &document::signal_undoRecordChanged);
    doc.pushUndoAdded(&m, e);
    doc.pushUndoAdded(&m, none); // unusable: a record of no kind
    QStandardItemModel tree(2, 2);
    tree.setData(tree.index(1, 0), QString("p"));
    tree.insertRows(0, 1, tree.index(1, 0));
    tree.insertColumns(0, 2, tree.index(1, 0));
    doc.pushUndoValueChange(&tree, tree.index(0, 1, tree.index(1, 0)), QString("old"), 2);
    doc.pushUndoValueChange(&tree, QModelIndex(), QString("x"), 2);
    doc.pushUndoRemoved(&m, e);
    QCOMPARE(changed.count(), 5);
    QCOMPARE(doc.undoList.undoWeight, 2 + 2 + 1 + 1 + 2);
    auto it = doc.undoList.records.begin();
    QCOMPARE(it->kind, undoRecord::kindRemoved);
    QCOMPARE((++it)->kind, undoRecord::kindNone);
    QVERIFY(!it->cellPath && !it->oldValue);
    ++it;
    QCOMPARE(it->kind, undoRecord::kindValue);
    QCOMPARE(it->model, &tree);
    QCOMPARE(it->cellPath->topLevel, false);
    QCOMPARE(it->cellPath->parentRow, 1);
    QCOMPARE(it->cellPath->parentColumn, 0);
    QCOMPARE(it->cellPath->row, 0);
    QCOMPARE(it->cellPath->column, 1);
    QCOMPARE(it->cellPath->role, 2);
    QCOMPARE(it->oldValue->toString(), QString("old"));
    QCOMPARE((++it)->kind, undoRecord::kindNone);
    QCOMPARE((++it)->kind, undoRecord::kindAdded);
    QCOMPARE(it->entity, e);
    doc.clearUndo();
    QVERIFY(doc.undoList.records.empty());
    QCOMPARE(doc.undoList.undoWeight, 0);
    QCOMPARE(changed.count(), 6);
  }

  void groupsAndSuspension() {
    document doc;
    doc.beginUndoGroup();
    doc.beginUndoGroup();
    doc.endUndoGroup();
    QCOMPARE(doc.undoList.openGroupDepth, 1);
    QCOMPARE(doc.undoList.completeGroupCount, 0);
    doc.endUndoGroup();
    QCOMPARE(doc.undoList.openGroupDepth, 0);
    QCOMPARE(doc.undoList.completeGroupCount, 1);
    QCOMPARE(doc.undoList.undoWeight, 4);
    QCOMPARE(doc.undoList.records.front().kind, undoRecord::kindGroupEnd);
    QCOMPARE(doc.undoList.records.back().kind, undoRecord::kindGroupBegin);
    doc.undoList.suspendCount = 1;
    QSignalSpy changed(&doc, &document::signal_undoRecordChanged);
    doc.beginUndoGroup();
    doc.pushUndoAdded(nullptr, nullptr);
    QCOMPARE(int(doc.undoList.records.size()), 4);
    QCOMPARE(changed.count(), 0);
  }

  // A long list is trimmed from the oldest end once a group is complete.
  void trimmingDropsOldRecords() {
    document doc;
    doc.beginUndoGroup();
    doc.endUndoGroup();
    QStandardItemModel table(1, 1);
    const QModelIndex cell = table.index(0, 0);
    while (doc.undoList.undoWeight < 0x10002 - 1)
      doc.pushUndoValueChange(&table, cell, 1, 2);
    QCOMPARE(int(doc.undoList.records.size()), 0x10001);
    // the complete group at the back goes as a whole, then single records
    // down to the target weight
    doc.pushUndoValueChange(&table, cell, 1, 2);
    QCOMPARE(doc.undoList.undoWeight, 0x8000);
    QCOMPARE(doc.undoList.completeGroupCount, 0);
    QCOMPARE(doc.undoList.records.back().kind, undoRecord::kindValue);
    QCOMPARE(int(doc.undoList.records.size()), 0x8000);
    // without a complete group nothing more is trimmed
    doc.pushUndoValueChange(&table, cell, 1, 2);
    QCOMPARE(int(doc.undoList.records.size()), 0x8001);
  }

  // The memory of records taken back goes back to the heap by blocks: a
  // step of many records does not keep it for as long as the document lives
  // (one emptied block is kept for the next records).
  void takenBackRecordsGiveBackTheirMemory() {
    document doc;
    doc.pushUndoAdded(nullptr, nullptr);
    doc.beginUndoGroup();
    for (int i = 0; i < 0x9000; ++i)
      doc.pushUndoAdded(nullptr, nullptr);
    doc.endUndoGroup();
    QCOMPARE(int(doc.undoList.pool.inUse()), 0x9003);
    doc.undo();
    QCOMPARE(int(doc.undoList.records.size()), 1);
    QCOMPARE(int(doc.undoList.pool.inUse()), 1);
    QVERIFY(doc.undoList.pool.unused() < 1024);   // the rest of the first block
    QVERIFY(doc.undoList.pool.blocksHeld() <= 2); // the first block and the one kept
    doc.pushUndoAdded(nullptr, nullptr);
    QCOMPARE(int(doc.undoList.records.size()), 2);
    doc.clearUndo();
    QCOMPARE(int(doc.undoList.pool.inUse()), 0);
    QCOMPARE(int(doc.undoList.pool.unused()), 0);
    QVERIFY(doc.undoList.pool.blocksHeld() <= 1);
  }

  // A small step recorded and taken back again and again reuses the block
  // its records emptied instead of asking the heap for one each time.
  void smallStepsTakenBackReuseTheirBlock() {
    document doc;
    for (int i = 0; i < 3; ++i) {
      doc.beginUndoGroup();
      doc.pushUndoAdded(nullptr, nullptr);
      doc.endUndoGroup();
      doc.undo();
      QCOMPARE(int(doc.undoList.pool.inUse()), 0);
    }
    QVERIFY(doc.undoList.pool.blocksMade() <= 1);
    QVERIFY(doc.undoList.pool.blocksHeld() <= 1);
  }

  void trimmingStopsAtTheTarget() {
    document doc;
    QStandardItemModel table(1, 1);
    const QModelIndex cell = table.index(0, 0);
    for (int i = 0; i < 0x10000; ++i)
      doc.pushUndoValueChange(&table, cell, i, 2);
    QCOMPARE(int(doc.undoList.records.size()), 0x10000); // no complete group yet
    doc.beginUndoGroup();
    doc.endUndoGroup();
    doc.pushUndoValueChange(&table, cell, -1, 2);
    QCOMPARE(doc.undoList.undoWeight, 0x8000);
    QCOMPARE(int(doc.undoList.records.size()), 0x8000);
    QCOMPARE(doc.undoList.records.front().oldValue->toInt(), -1);
    QCOMPARE(doc.undoList.records.back().oldValue->toInt(), 0x10000 - 0x8000 + 3);
  }
};
ORMO_TEST(tst_undoRecording)
#include "tst_undorecording.moc"
