/*
 * Drives a document's tables through Qt's item model calls and its own lookup slots, without a
 * view or a stored project. Each test builds its own document, so the counts and row numbers in
 * one do not depend on another. Edits go in through setData or createEntity, and the tests then
 * check what reaches the other tables: loadcases become columns of the load tables, names become
 * findable by prefix, and changes to loads or expressions clear the results.
 */
#include "ormotest.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/resultrows.h"
#include "models/modelexpression.h"
#include "models/modelloads.h"
#include "models/modelmiscshells.h"
#include "models/structuremodels.h"

#include <QSignalSpy>
#include <functional>

using modelPick = std::function<modelBaseclass_statics *(document &)>;
// QTest keeps data columns as QVariant, so the function type must be a known metatype before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(modelPick)

class tst_documentModels : public QObject {
  Q_OBJECT

private slots:
  // Shape of the load, case and miscellany tables: type, columns, and the
  // loadcase columns that follow the user-loadcase table.
  void shells() {
    document doc;
    QCOMPARE(doc.expressionModel->topColumnCount(), 4);
    QCOMPARE(doc.resourceModel->topColumnCount(), 2);
    QCOMPARE(doc.cameraModel->topColumnCount(), 13);
    QCOMPARE(doc.reportModel->topColumnCount(), 2);
    QCOMPARE(doc.loadcaseModel->topColumnCount(), 13);
    QCOMPARE(doc.specialLoadcaseModel->typeName(), QString("Loadcase"));
    QCOMPARE(doc.lofModel->typeName(), QString("Lack-of-fit"));
    struct load_t {
      modelBaseclass_statics *model;
      int fixed;
    };
    // Rows already present in a new document count as columns too, so expectations are relative to
    // them: with one such row the node loads would show 9 + 1 = 10 columns.
    const int blankRows = doc.loadcaseModel->rowCount();
    const load_t loads[] = {{doc.nodeLoadModel, 9},
                            {doc.distLoadModel, 15},
                            {doc.settlementModel, 9},
                            {doc.lofModel, 5},
                            {doc.thermalModel, 7}};
    for (const load_t &l : loads) {
      QCOMPARE(l.model->columnCount(), l.fixed + blankRows);
      // The offset is the index of the first loadcase column: with 7 fixed columns, 0 to 6, the
      // thermal table's loadcases start at 7.
      QCOMPARE(l.model->followedColumnOffset(), l.fixed);
    }
    // The spy must exist before LC1 is created; one new loadcase has to announce itself as exactly
    // one insertion.
    QSignalSpy inserted(doc.thermalModel, &QAbstractItemModel::columnsInserted);
    doc.loadcaseModel->createEntity("LC1");
    QCOMPARE(inserted.count(), 1);
    for (const load_t &l : loads)
      QCOMPARE(l.model->columnCount(), l.fixed + blankRows + 1);
    // the special loadcases are not columns of the loads
    doc.specialLoadcaseModel->createEntity("Gravity in Z");
    QCOMPARE(doc.nodeLoadModel->columnCount(), 9 + blankRows + 1);
  }

  void expressionTable() {
    document doc;
    modelExpression *m = doc.expressionModel;
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Name"));
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Expression"));
    QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Value"));
    // Nothing was created beforehand: naming row 0 is what produces the entity that entityAt(0)
    // returns below.
    QVERIFY(m->setData(m->index(0, 0), "span", Qt::EditRole));
    // The outer blanks must be dropped on entry, so both the entity and column 3 give back "2*3".
    QVERIFY(m->setData(m->index(0, 1), " 2*3 ", Qt::EditRole));
    auto *span = static_cast<absExpression *>(m->entityAt(0));
    QCOMPARE(span->formulaText(), QString("2*3"));
    QCOMPARE(m->data(m->index(0, 3), Qt::EditRole).toString(), QString("2*3"));
    QCOMPARE(m->data(m->index(0, 2), Qt::DisplayRole).toString(), span->valueText());
    QVERIFY(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable));
    QCOMPARE(m->flags(m->index(0, 0, m->index(0, 0))), Qt::NoItemFlags);
    QVERIFY(!m->setData(m->index(0, 2), "7", Qt::EditRole)); // the value is computed

    const absExpression *found = nullptr;
    // The answer comes back through the pointer argument, and the name matches regardless of case.
    doc.slot_findExpression("SPAN", &found);
    QCOMPARE(found, span);
    const abstractEntity *entity = nullptr;
    doc.slot_findEntity("var\"", "span", &entity);
    QCOMPARE(entity, static_cast<abstractEntity *>(span));
    // The pointer still holds span here, so a null afterwards proves that a miss resets it.
    doc.slot_findExpression("width", &found);
    QCOMPARE(found, nullptr);
  }

  void loadPrefixes_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<modelPick>("pick");
    // The explicit modelPick wrapper gives the value the column's declared type; a bare lambda has
    // its own. A function is stored, not a table, because the document is only built once the row
    // runs.
    QTest::newRow("nload") << "nload\"" << modelPick([](document &d) { return d.nodeLoadModel; });
    QTest::newRow("mload") << "mload\"" << modelPick([](document &d) { return d.distLoadModel; });
    QTest::newRow("settle") << "settle\""
                            << modelPick([](document &d) { return d.settlementModel; });
    QTest::newRow("lof") << "lof\"" << modelPick([](document &d) { return d.lofModel; });
    QTest::newRow("thermal") << "thermal\""
                             << modelPick([](document &d) { return d.thermalModel; });
  }
  void loadPrefixes() {
    QFETCH(QString, prefix);
    QFETCH(modelPick, pick);
    document doc;
    modelBaseclass_statics *model = pick(doc);
    QVERIFY(model->setData(model->index(0, 0), "Wind1", Qt::EditRole));
    abstractEntity *load = model->entityAt(0);
    QVERIFY(load);
    const abstractEntity *found = nullptr;
    doc.slot_findEntity(prefix, "WIND1", &found);
    QCOMPARE(found, load);
    doc.slot_findEntity(prefix, "Wind2", &found);
    QCOMPARE(found, nullptr);
    // The name exists but under another prefix, so the prefix must restrict which table is
    // searched.
    doc.slot_findEntity("node\"", "Wind1", &found);
    QCOMPARE(found, nullptr);
  }

  // Clearing results empties the loadcases' result tables; a change of the
  // loading clears them as a change of the structure does.
  void clearingResultsEmptiesLoadcases() {
    document doc;
    QCoreApplication::processEvents();
    auto *user = static_cast<groupLoadcase *>(doc.loadcaseModel->createEntity("LC1"));
    auto *special =
        static_cast<groupLoadcase *>(doc.specialLoadcaseModel->createEntity("Gravity in Z"));
    // Stands in for an analysis: one displacement per loadcase, and the flag set by hand. It is
    // called again later because clearing empties both loadcases.
    auto fillResults = [&] {
      user->addDisplacement(new abstractDisplacement, true);
      special->addDisplacement(new abstractDisplacement, true);
      doc.resultsExist = true;
    };
    fillResults();
    QVERIFY(user->hasResults() && special->hasResults());
    QSignalSpy cleared(&doc, &document::signal_analysisCleared);
    doc.loadcaseModel->createEntity("LC2"); // a loadcase table change keeps results
    QCOMPARE(cleared.count(), 0);
    QVERIFY(user->hasResults());
    // One new load must clear user and special loadcases together, with a single signal.
    doc.nodeLoadModel->createEntity("P1");
    QCOMPARE(cleared.count(), 1);
    QVERIFY(!user->hasResults());
    QVERIFY(!special->hasResults());
    QVERIFY(!doc.resultsExist);
    fillResults();
    doc.expressionModel->createEntity("x");
    // The spy's count is cumulative: one from the load, one from the expression.
    QCOMPARE(cleared.count(), 2);
    QVERIFY(!user->hasResults());
    QCoreApplication::processEvents();
  }

  // Result rows read from a file find their node or member in the document.
  void resultRowsFindTheirSubjects() {
    document doc;
    abstractEntity *n1 = doc.nodeModel->createEntity("N1");
    abstractEntity *m1 = doc.memberModel->createEntity("M1");
    QCOMPARE(abstractResultRow::lookUp(&doc, entityType::typeNode, "n1"), n1);
    QCOMPARE(abstractResultRow::lookUp(&doc, entityType::typeMember, "M1"), m1);
    // N1 exists only as a node, so the requested type decides the table and the name alone is not
    // enough.
    QCOMPARE(abstractResultRow::lookUp(&doc, entityType::typeMember, "N1"), nullptr);
    QCOMPARE(abstractResultRow::lookUp(nullptr, entityType::typeNode, "N1"), nullptr);
  }
};

ORMO_TEST(tst_documentModels)
#include "tst_documentmodels.moc"
