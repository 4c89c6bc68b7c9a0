#include "ormotest.h"

#include "document/document.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/absmaterial.h"
#include "entities/objdof.h"
#include "entities/objnode.h"
#include "expressions/absexpression.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "models/modelexpression.h"
#include "models/modelloads.h"
#include "models/modelmiscshells.h"
#include "models/modelsheetshells.h"
#include "models/sortfilterproxy.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

// Editing the document's own tables: what undo puts back, what a row made
// from the blank row holds, how the tables sort, what a model update
// announces and when the document counts as modified.
namespace {
modelBaseclass_statics *table(document &doc, const QString &name) {
  const QHash<QString, modelBaseclass_statics *> tables{{"node", doc.nodeModel},
                                                        {"member", doc.memberModel},
                                                        {"material", doc.materialModel},
                                                        {"section", doc.sectionModel},
                                                        {"sectionType", doc.sectionTypeModel},
                                                        {"dof", doc.dofModel},
                                                        {"asg", doc.asgModel},
                                                        {"shape", doc.sectionShapeModel},
                                                        {"group", doc.groupModel},
                                                        {"expression", doc.expressionModel},
                                                        {"camera", doc.cameraModel},
                                                        {"nodeLoad", doc.nodeLoadModel},
                                                        {"memberLoad", doc.distLoadModel},
                                                        {"settlement", doc.settlementModel},
                                                        {"lackOfFit", doc.lofModel},
                                                        {"thermal", doc.thermalModel},
                                                        {"style", doc.styleModel}};
  return tables.value(name);
}

// An entity made the way code makes one, not through the blank row.
abstractEntity *createDirect(document &doc, modelBaseclass_statics *m, const QString &name) {
  if (m == doc.nodeModel)
    return doc.nodeModel->createEntity(name);
  if (m == doc.memberModel)
    return doc.memberModel->createEntity(name);
  if (m == doc.materialModel)
    return doc.materialModel->createEntity(name);
  if (m == doc.sectionModel)
    return doc.sectionModel->createEntity(name);
  if (m == doc.sectionTypeModel)
    return doc.sectionTypeModel->createEntity(name);
  if (m == doc.dofModel)
    return doc.dofModel->createEntity(name);
  if (m == doc.asgModel)
    return doc.asgModel->createEntity(name);
  if (m == doc.sectionShapeModel)
    return doc.sectionShapeModel->createEntity(name);
  if (m == doc.groupModel)
    return doc.groupModel->createEntity(name);
  if (m == doc.expressionModel)
    return doc.expressionModel->createEntity(name);
  return nullptr;
}

// A stored value written straight into the entity, past the table's checks.
void setStored(abstractEntity *e, const QString &tableName, int column, double v) {
  if (tableName == "node") {
    // Written directly: the setters refuse what is not finite, but the order
    // must stay defined whatever a node holds.
    static_cast<objNode *>(e)->setCoordinateExact(column - 1, v);
  } else if (tableName == "material") {
    static_cast<absMaterial *>(e)->E = v;
  } else if (tableName == "section") {
    static_cast<absSection *>(e)->setValue(column - 1, v);
  } else if (tableName == "sectionType") {
    static_cast<absSecType *>(e)->setValue(column - 1, v);
  } else if (tableName == "dof") {
    static_cast<objDOF *>(e)->setSpringRate(column - 2, v);
  }
}

abstractEntity *typeNew(modelBaseclass_statics *m, const QString &name) {
  if (!m->setData(m->index(m->count(), 0), name, Qt::EditRole))
    return nullptr;
  return m->findByName(name);
}

using rowRanges = QList<QPair<int, int>>;

rowRanges ranges(const QSignalSpy &spy) {
  rowRanges out;
  for (const QList<QVariant> &args : spy)
    out.append({args.at(0).toModelIndex().row(), args.at(1).toModelIndex().row()});
  return out;
}
} // namespace

class tst_tableEdits : public QObject {
  Q_OBJECT

private slots:
  // A typed number whose stored value (in SI, rounded as the cell keeps
  // it) would not be finite is refused with a message that names the
  // largest the cell takes, and that value is taken: whatever a cell takes
  // the save can write.
  void valuesBeyondTheStoredRangeAreTold_data() {
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("material E") << "material" << 1 << "1e300";
    QTest::newRow("material G") << "material" << 2 << "1e300";
    QTest::newRow("material Py") << "material" << 5 << "1e303";
    QTest::newRow("section type E") << "sectionType" << 1 << "1e300";
    QTest::newRow("section type G") << "sectionType" << 2 << "-1e300";
    QTest::newRow("section type Py") << "sectionType" << 5 << "1e303";
    QTest::newRow("DOF spring") << "dof" << 2 << "1e306";
    QTest::newRow("DOF rotational spring") << "dof" << 7 << "1e306";
    QTest::newRow("node coordinate") << "node" << 1 << "-1e305";
    QTest::newRow("camera position") << "camera" << 2 << "1e306";
    QTest::newRow("camera focus") << "camera" << 7 << "1e306";
    QTest::newRow("camera period") << "camera" << 12 << "1e7";
    QTest::newRow("node load") << "nodeLoad" << 2 << "1e306";
    QTest::newRow("member load") << "memberLoad" << 5 << "1e306";
    QTest::newRow("member load start") << "memberLoad" << 13 << "1e306";
    QTest::newRow("settlement") << "settlement" << 2 << "1e306";
    QTest::newRow("lack of fit") << "lackOfFit" << 2 << "1e306";
    QTest::newRow("thermal") << "thermal" << 2 << "1e306";
    QTest::newRow("style width") << "style" << 7 << "1e308";
    QTest::newRow("style pattern") << "style" << 10 << "1, 1e308";
  }
  void valuesBeyondTheStoredRangeAreTold() {
    QFETCH(QString, tableName);
    QFETCH(int, column);
    QFETCH(QString, typed);
    document doc;
    modelBaseclass_statics *m = table(doc, tableName);
    QVERIFY(m);
    abstractEntity *made = typeNew(m, QStringLiteral("A"));
    QVERIFY(made);
    const int row = m->rowOf(made);
    const QModelIndex cell = m->index(row, column);
    const QVariant before = m->data(cell, Qt::EditRole);
    doc.clearUndo();
    scriptedPresenter presenter;
    QVERIFY(!m->setData(cell, typed, Qt::EditRole));
    QCOMPARE(m->data(cell, Qt::EditRole), before);
    QVERIFY(doc.undoList.records.empty());
    QCOMPARE(presenter.texts().size(), 1);
    const QRegularExpressionMatch told =
        QRegularExpression("^The value (\\S+) is out of range: its size can be at most (\\S+)\\.$")
            .match(presenter.texts().first());
    QVERIFY2(told.hasMatch(), qPrintable(presenter.texts().first()));
    QCOMPARE(told.captured(1).toDouble(), typed.section(',', -1).toDouble());
    QVERIFY2(m->setData(cell, told.captured(2), Qt::EditRole), qPrintable(told.captured(2)));
    QCOMPARE(presenter.texts().size(), 1);
  }

  // A camera's period below the shortest it keeps (a millisecond) is
  // refused with a message that names the range the cell takes, nothing is
  // recorded, and the shortest named is taken.
  void periodsTooShortAreTold_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("negative") << "-5";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative zero") << "-0";
    QTest::newRow("denormal") << "4.9e-324";
    QTest::newRow("rounds to none") << "0.0005";
  }
  void periodsTooShortAreTold() {
    QFETCH(QString, typed);
    document doc;
    modelBaseclass_statics *m = table(doc, "camera");
    abstractEntity *made = typeNew(m, QStringLiteral("C"));
    QVERIFY(made);
    const QModelIndex cell = m->index(m->rowOf(made), 12);
    const QVariant before = m->data(cell, Qt::EditRole);
    doc.clearUndo();
    scriptedPresenter presenter;
    QVERIFY(!m->setData(cell, typed, Qt::EditRole));
    QCOMPARE(m->data(cell, Qt::EditRole), before);
    QVERIFY(doc.undoList.records.empty());
    QCOMPARE(presenter.texts().size(), 1);
    const QRegularExpressionMatch told =
        QRegularExpression("^The value (\\S+) is out of range: it can be from (\\S+) to (\\S+)\\.$")
            .match(presenter.texts().first());
    QVERIFY2(told.hasMatch(), qPrintable(presenter.texts().first()));
    QCOMPARE(told.captured(1).toDouble(), typed.toDouble());
    QCOMPARE(told.captured(3), QStringLiteral("2147483.647"));
    QVERIFY2(m->setData(cell, told.captured(2), Qt::EditRole), qPrintable(told.captured(2)));
    QVERIFY2(m->setData(cell, told.captured(3), Qt::EditRole), qPrintable(told.captured(3)));
    QCOMPARE(presenter.texts().size(), 1);
  }

  // Undo puts back the stored value, not the rounded text of the cell.
  void undoRestoresTheExactValue_data() {
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("exact");
    QTest::addColumn<QString>("typed");
    QTest::newRow("node x") << "node" << 1 << QVariant(1.23456789) << "5";
    QTest::newRow("node z") << "node" << 3 << QVariant(-0.000123456789) << "1";
    QTest::newRow("material E") << "material" << 1 << QVariant(2.123456789e11) << "200";
    QTest::newRow("material Py") << "material" << 5 << QVariant(2.75123456e8) << "355";
    QTest::newRow("section J") << "section" << 3 << QVariant(1.23456e-9) << "7";
    QTest::newRow("section area") << "section" << 4 << QVariant(1.234567e-3) << "20";
    QTest::newRow("dof spring") << "dof" << 3 << QVariant(1234.5678) << "9";
    QTest::newRow("section type G") << "sectionType" << 2 << QVariant(8.0765432e10) << "81";
    QTest::newRow("section type Ixx") << "sectionType" << 6 << QVariant(2.3456789e-5) << "1";
    QTest::newRow("section type parameter") << "sectionType" << 26 << QVariant(0.12345678) << "50";
    QTest::newRow("group colour") << "group" << 3 << QVariant(0x12345678u) << "4278190080";
  }
  void undoRestoresTheExactValue() {
    QFETCH(QString, tableName);
    QFETCH(int, column);
    QFETCH(QVariant, exact);
    QFETCH(QString, typed);
    scriptedPresenter presenter;
    document doc;
    modelBaseclass_statics *m = table(doc, tableName);
    abstractEntity *e = typeNew(m, "T1");
    QVERIFY(e);
    // A section type's parameters belong to a generated kind.
    if (auto *t = dynamic_cast<absSecType *>(e))
      t->generator.kind = absSecType::generator_t::kindOpen;
    const QModelIndex cell = m->index(m->rowOf(e), column);
    QVERIFY(m->setData(cell, exact, roleExactValue));
    QCOMPARE(m->data(cell, roleExactValue), exact);
    doc.clearUndo();
    QVERIFY(m->setData(cell, typed, Qt::EditRole));
    QVERIFY(m->data(cell, roleExactValue) != exact);
    doc.undo();
    QCOMPARE(m->data(cell, roleExactValue), exact);
  }

  // An entity made from the blank row starts as one made by createEntity.
  void blankRowMatchesCreateEntity_data() {
    QTest::addColumn<QString>("tableName");
    for (const char *name : {"node", "member", "material", "section", "sectionType", "dof", "asg",
                             "shape", "group", "expression"})
      QTest::newRow(name) << QString(name);
  }
  void blankRowMatchesCreateEntity() {
    QFETCH(QString, tableName);
    scriptedPresenter presenter;
    document doc;
    // A node or member typed in joins the current group by design; with no
    // current group the two ways must agree everywhere.
    doc.groupModel->currentEntity = nullptr;
    modelBaseclass_statics *m = table(doc, tableName);
    abstractEntity *typed = typeNew(m, "Typed");
    abstractEntity *direct = createDirect(doc, m, "Direct");
    QVERIFY(typed && direct);
    QVERIFY(presenter.shown.isEmpty()); // no blank cell taken for a typed value
    const int a = m->rowOf(typed), b = m->rowOf(direct);
    for (int c = 1; c < m->columnCount(); ++c)
      for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::CheckStateRole),
                       int(roleExactValue)}) {
        const QVariant x = m->data(m->index(a, c), role), y = m->data(m->index(b, c), role);
        if (x != y)
          QFAIL(qPrintable(QStringLiteral("column %1 role %2: %3 against %4")
                               .arg(c)
                               .arg(role)
                               .arg(x.toString(), y.toString())));
      }
  }

  // Sorting a value column with NaN among the values: NaN first, in a
  // defined order, then the numbers ascending.
  void sortPutsNaNFirst_data() {
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("column");
    QTest::newRow("node x") << "node" << 1;
    QTest::newRow("node y") << "node" << 2;
    QTest::newRow("material E") << "material" << 1;
    QTest::newRow("section Ixx") << "section" << 1;
    QTest::newRow("section type area") << "sectionType" << 9;
    QTest::newRow("dof spring") << "dof" << 2;
  }
  void sortPutsNaNFirst() {
    QFETCH(QString, tableName);
    QFETCH(int, column);
    document doc;
    modelBaseclass_statics *m = table(doc, tableName);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values{3, nan, -1, 2, nan, 0.5, nan};
    QStringList names;
    for (std::size_t i = 0; i < values.size(); ++i) {
      abstractEntity *e = createDirect(doc, m, QStringLiteral("S%1").arg(i));
      setStored(e, tableName, column, values[i]);
      names << e->name();
    }
    sortFilterProxy p;
    p.setSourceModel(m);
    // Only these rows: the default contents have values of their own.
    p.setFilterRegularExpression(QStringLiteral("^(S\\d|<new>|<none>)"));
    p.setSortRole(roleExactValue);
    p.sort(column);
    QStringList sorted;
    for (int r = 0; r < p.rowCount(); ++r)
      sorted << p.index(r, 0).data().toString();
    const QStringList expected{"S1", "S4", "S6", "S2", "S5", "S3", "S0", "<new>", "<none>"};
    QCOMPARE(sorted, expected);
  }

  // "Sort all" orders nodes by a coordinate, NaN first.
  void sortAllPutsNaNFirst_data() {
    QTest::addColumn<int>("keys");
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QStringList>("expected"); // the names by row
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("x") << int(modelNode::sortX) << QList<double>{3, nan, 1, nan}
                       << QStringList{"N4", "N1", "N3", "N2"};
    QTest::newRow("x, NaN last in rows")
        << int(modelNode::sortX) << QList<double>{2, 1, nan} << QStringList{"N3", "N2", "N1"};
  }
  void sortAllPutsNaNFirst() {
    QFETCH(int, keys);
    QFETCH(QList<double>, x);
    QFETCH(QStringList, expected);
    document doc;
    for (int i = 0; i < x.size(); ++i) {
      objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
      n->setX(x[i]);
      n->recompute();
    }
    doc.nodeModel->sortAll(keys);
    QStringList names;
    for (int r = 0; r < doc.nodeModel->count(); ++r)
      names << doc.nodeModel->entityAt(r)->name();
    QCOMPARE(names, expected);
  }

  // A model update announces the rows of the changed entities only.
  void updateAnnouncesChangedRows_data() {
    QTest::addColumn<QList<int>>("changed");
    QTest::addColumn<rowRanges>("expected");
    QTest::newRow("one") << QList<int>{5} << rowRanges{{5, 5}};
    QTest::newRow("ranges") << QList<int>{8, 2, 4, 3} << rowRanges{{2, 4}, {8, 8}};
    QTest::newRow("most") << QList<int>{0, 1, 2, 3, 4, 5, 7, 9} << rowRanges{{0, 11}};
  }
  void updateAnnouncesChangedRows() {
    QFETCH(QList<int>, changed);
    QFETCH(rowRanges, expected);
    document doc;
    std::vector<objNode *> nodes;
    for (int i = 0; i < 10; ++i)
      nodes.push_back(doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1)));
    QCoreApplication::processEvents();
    QSignalSpy spy(doc.nodeModel, &QAbstractItemModel::dataChanged);
    for (int r : changed)
      nodes[std::size_t(r)]->setX(100 + r);
    QCoreApplication::processEvents();
    QCOMPARE(ranges(spy), expected);
  }

  // An edit through the table: its own cells, then its row; a sorted view
  // over the table follows the edit.
  void editAnnouncesItsRowAndViewsFollow() {
    document doc;
    modelNode *nodes = doc.nodeModel;
    for (int i = 0; i < 6; ++i) {
      objNode *n = nodes->createEntity(QStringLiteral("N%1").arg(i + 1));
      n->setX(i);
    }
    QCoreApplication::processEvents();
    sortFilterProxy view;
    view.setSourceModel(nodes);
    view.setSortRole(roleExactValue);
    view.setFilterRegularExpression(QStringLiteral("\\d"));
    view.sort(modelNode::columnX, Qt::DescendingOrder);
    QCOMPARE(view.index(0, 0).data().toString(), QString("N6"));
    QSignalSpy spy(nodes, &QAbstractItemModel::dataChanged);
    QVERIFY(nodes->setData(nodes->index(1, modelNode::columnX), "10", Qt::EditRole));
    QCoreApplication::processEvents();
    QVERIFY(!spy.isEmpty());
    for (const QList<QVariant> &args : spy) {
      QCOMPARE(args.at(0).toModelIndex().row(), 1);
      QCOMPARE(args.at(1).toModelIndex().row(), 1);
    }
    QStringList order;
    for (int r = 0; r < view.rowCount(); ++r)
      order << view.index(r, 0).data().toString();
    QCOMPARE(order, (QStringList{"N2", "N6", "N5", "N4", "N3", "N1"}));
    QCOMPARE(view.index(0, modelNode::columnX).data().toString(), QString("10.0000"));
  }

  // Every accepted edit marks the document modified at once, even while a
  // model update is still pending after a load or a save.
  void editMarksModifiedAtOnce_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("new document") << "new";
    QTest::newRow("after load") << "load";
    QTest::newRow("after save") << "save";
  }
  void editMarksModifiedAtOnce() {
    QFETCH(QString, before);
    QTemporaryDir dir;
    scriptedPresenter presenter;
    document doc;
    if (before == "load") {
      QByteArray bytes =
          encodeModelBytes("<ormo version=\"0.20\"><Node name=\"z\"><pos>1,2,3</pos></Node></ormo>",
                           storedForm_t::compressed);
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::ReadOnly);
      QVERIFY(doc.loadFile(&buffer, true));
    } else if (before == "save") {
      doc.nodeModel->createEntity("A");
      QFile file(dir.filePath("m.ormo"));
      QVERIFY(doc.writeModelFile(&file, false, defaultFlagsFilter()));
    }
    QVERIFY(!doc.modified);
    QSignalSpy spy(&doc, &document::signal_modifiedStatusChanged);
    modelNode *nodes = doc.nodeModel;
    QVERIFY(nodes->setData(nodes->index(nodes->count(), 0), "Typed", Qt::EditRole));
    QVERIFY(doc.modified);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
  }

  // A merge that fails leaves the modified flag as it was, unannounced.
  void failedMergeKeepsTheModifiedFlag_data() {
    QTest::addColumn<bool>("modified");
    QTest::newRow("unmodified") << false;
    QTest::newRow("modified") << true;
  }
  void failedMergeKeepsTheModifiedFlag() {
    QFETCH(bool, modified);
    scriptedPresenter presenter;
    document doc;
    doc.nodeModel->createEntity("A");
    QCoreApplication::processEvents();
    doc.modified = modified;
    QSignalSpy spy(&doc, &document::signal_modifiedStatusChanged);
    QByteArray bad =
        "<ormo version=\"0.20\"><Node name=\"b\"><pos>9,9,9</pos></Node><Bogus/></ormo>";
    QBuffer buffer(&bad);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!doc.mergeFile(&buffer, true));
    QCOMPARE(doc.modified, modified);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(doc.nodeModel->count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(doc.modified, modified);
  }
};

ORMO_TEST(tst_tableEdits)
#include "tst_tableedits.moc"
