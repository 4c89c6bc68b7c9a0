#include "ormotest.h"

#include "document/document.h"
#include "expressions/absexpression.h"
#include "models_rowcheck.h"
#include "models_structure_fixture.h"
#include "scriptedpresenter.h"

#include <QMimeData>
#include <QSignalSpy>

class tst_nodeModel : public QObject {
  Q_OBJECT

private slots:
  void coordinates_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << QVariant(QStringLiteral("1.23456")) << true << "1.2346";
    QTest::newRow("number") << QVariant(-2.00005) << true << "-2.0001";
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << false << "5.0000";
    QTest::newRow("nan") << QVariant(QStringLiteral("nan")) << false << "5.0000";
  }
  void coordinates() {
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    structureFixture f;
    f.node(QStringLiteral("N1"), 5, 0, 0);
    QCOMPARE(f.nodes.setData(f.nodes.index(0, 1), value, Qt::EditRole), accepted);
    QCOMPARE(f.nodes.data(f.nodes.index(0, 1), Qt::DisplayRole).toString(), shown);
    QCOMPARE(f.nodes.data(f.nodes.index(0, 6), Qt::DisplayRole).toString(), shown);
    QVERIFY(!f.nodes.setData(f.nodes.index(0, 6), QStringLiteral("1"), Qt::EditRole));
  }

  // A coordinate that would not stay finite once kept to 0.1 mm is refused
  // with a message and leaves no undo record; the largest storable is taken.
  void outOfRangeCoordinates_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1e305") << "1e305" << false;
    QTest::newRow("-1e305") << "-1e305" << false;
    QTest::newRow("1.8e304") << "1.8e304" << false;
    QTest::newRow("DBL_MAX") << "1.7976931348623157e308" << false;
    QTest::newRow("1.7e304") << "1.7e304" << true;
    QTest::newRow("ordinary") << "12.5" << true;
  }
  void outOfRangeCoordinates() {
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    scriptedPresenter presenter;
    document doc;
    modelNode *nodes = doc.nodeModel;
    objNode *n = nodes->createEntity(QStringLiteral("N1"));
    n->setPosition(vector3(5, 0, 0));
    doc.clearUndo();
    for (int column : {1, 2, 3})
      QCOMPARE(nodes->setData(nodes->index(0, column), value, Qt::EditRole), accepted);
    if (accepted) {
      QCOMPARE(n->coordinates().z(), value.toDouble());
      QCOMPARE(int(doc.undoList.records.size()), 3);
      QVERIFY(presenter.texts().isEmpty());
    } else {
      QCOMPARE(n->coordinates(), vector3(5, 0, 0));
      QVERIFY(doc.undoList.records.empty());
      QCOMPARE(presenter.texts().size(), 3);
      QVERIFY2(presenter.texts().first().contains("out of range"),
               qPrintable(presenter.texts().first()));
    }
  }

  void expressionColumn() {
    structureFixture f;
    objNode *n = f.node(QStringLiteral("N1"), 0, 0, 2);
    const QModelIndex cell = f.nodes.index(0, 4);
    QCOMPARE(f.nodes.data(cell, Qt::DisplayRole).toString(), QString());
    QVERIFY(f.nodes.setData(cell, QStringLiteral("{0, 0, 1}"), Qt::EditRole));
    QCOMPARE(f.nodes.data(cell, Qt::EditRole).toString(), QStringLiteral("{0, 0, 1}"));
    QCOMPARE(f.nodes.data(cell, Qt::DisplayRole).toString(), QStringLiteral("0, 0, 1"));
    n->recompute();
    QCOMPARE(f.nodes.data(f.nodes.index(0, 8), Qt::DisplayRole).toString(),
             QStringLiteral("3.0000"));
    QCOMPARE(f.nodes.data(f.nodes.index(0, 3), Qt::DisplayRole).toString(),
             QStringLiteral("2.0000"));
    QVERIFY(f.nodes.setData(cell, QString(), Qt::EditRole));
    QVERIFY(!n->expression());
    QCOMPARE(f.nodes.data(cell, Qt::DisplayRole).toString(), QString());
  }

  // A name that names nothing is refused; empty text clears the support.
  void supportColumn() {
    scriptedPresenter presenter;
    structureFixture f;
    objDOF *fixed = f.dofs.createEntity(QStringLiteral("Fixed"));
    objNode *n = f.node(QStringLiteral("N1"), 0, 0, 0);
    const QModelIndex cell = f.nodes.index(0, 5);
    QVERIFY(f.nodes.setData(cell, QStringLiteral("fixed"), Qt::EditRole));
    QCOMPARE(n->dof, fixed);
    QVERIFY(!f.nodes.setData(cell, QStringLiteral("Pinned"), Qt::EditRole));
    QCOMPARE(n->dof, fixed);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown[0].text.contains(QStringLiteral("Pinned")));
    QVERIFY(f.nodes.setData(cell, QString(), Qt::EditRole));
    QVERIFY(!n->dof);
    // A dropped name lands only in the support column.
    QMimeData mime;
    mime.setText(QStringLiteral("Fixed"));
    QVERIFY(f.nodes.dropMimeData(&mime, Qt::CopyAction, 0, 5, QModelIndex()));
    QCOMPARE(n->dof, fixed);
    QVERIFY(!f.nodes.dropMimeData(&mime, Qt::CopyAction, 0, 4, QModelIndex()));
  }

  void groupColumns() {
    structureFixture f;
    groupGroup *b = f.groups.createEntity(QStringLiteral("B"));
    groupGroup *a = f.groups.createEntity(QStringLiteral("A"));
    f.groups.createEntity(QStringLiteral("C"));
    objNode *n = f.node(QStringLiteral("N1"), 0, 0, 0);
    QCOMPARE(f.nodes.columnCount(), 14);
    QCOMPARE(f.members.columnCount(), 13);
    QCOMPARE(f.nodes.data(f.nodes.index(0, 9), Qt::DisplayRole).toString(), QStringLiteral("A"));
    QCOMPARE(f.nodes.data(f.nodes.index(0, 10), Qt::DisplayRole).toString(), QStringLiteral("B"));
    QVERIFY(!f.nodes.data(f.nodes.index(0, 12), Qt::DisplayRole).isValid());
    QVERIFY(f.nodes.flags(f.nodes.index(0, 9)).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(!f.nodes.flags(f.nodes.index(0, 9)).testFlag(Qt::ItemIsEditable));
    QVERIFY(f.nodes.setData(f.nodes.index(0, 10), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(n->groups.contains(b));
    QCOMPARE(f.nodes.data(f.nodes.index(0, 10), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(f.nodes.data(f.nodes.index(0, 10), Qt::BackgroundRole).value<QBrush>(),
             QBrush(Qt::yellow));
    QVERIFY(!f.nodes.setData(f.nodes.index(0, 9), int(Qt::PartiallyChecked), Qt::CheckStateRole));
    QVERIFY(!f.nodes.setData(f.nodes.index(0, 12), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(!n->groups.contains(a));
    QVERIFY(f.nodes.setData(f.nodes.index(0, 10), int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!n->groups.contains(b));
    // A new group is a new column, announced as such.
    modelRowCheck check(&f.groups);
    QSignalSpy inserted(&f.nodes, &QAbstractItemModel::columnsInserted);
    f.groups.createEntity(QStringLiteral("D"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(f.nodes.columnCount(), 15);
  }

  void blankRowJoinsCurrentGroup_data() {
    QTest::addColumn<bool>("current");
    QTest::newRow("current group") << true;
    QTest::newRow("no current group") << false;
  }
  void blankRowJoinsCurrentGroup() {
    QFETCH(bool, current);
    structureFixture f;
    f.groups.createEntity(QStringLiteral("A"));
    groupGroup *b = f.groups.createEntity(QStringLiteral("B"));
    if (current)
      f.groups.currentEntity = b;
    QCOMPARE(f.nodes.data(f.nodes.index(0, 10), Qt::CheckStateRole).toInt(),
             current ? int(Qt::Checked) : int(Qt::Unchecked));
    QVERIFY(f.nodes.setData(f.nodes.index(0, 1), QStringLiteral("2"), Qt::EditRole));
    QCOMPARE(f.nodes.count(), 1);
    objNode *n = f.nodes.container.at(0);
    QCOMPARE(n->groups.size(), current ? 1 : 0);
    QCOMPARE(n->groups.contains(b), current);
  }

  void sortAll() {
    structureFixture f;
    groupGroup *fixedNames = f.groups.createEntity(QStringLiteral("Frozen"));
    fixedNames->sortable = false;
    f.node(QStringLiteral("N1"), 0, 0, 5);
    f.node(QStringLiteral("N2"), 0, 0, 1);
    f.node(QStringLiteral("N3"), 0, 0, 3);
    objNode *kept = f.node(QStringLiteral("N4"), 0, 0, -1);
    kept->joinGroup(fixedNames);
    f.node(QStringLiteral("Top"), 0, 0, -9);
    QSignalSpy changed(&f.nodes, &modelBaseclass_statics::signal_modelChanged);
    f.nodes.sortAll(modelNode::sortXYZ);
    QCOMPARE(changed.count(), 1);
    auto zOf = [&](const char *name) {
      return static_cast<objNode *>(f.nodes.findByName(QLatin1String(name)))
          ->computedPosition()
          .z();
    };
    QCOMPARE(zOf("N1"), 1.0);
    QCOMPARE(zOf("N2"), 3.0);
    QCOMPARE(zOf("N3"), 5.0);
    QCOMPARE(zOf("N4"), -1.0);
    QCOMPARE(zOf("Top"), -9.0);
    // One candidate: nothing happens.
    structureFixture g;
    g.node(QStringLiteral("N1"), 0, 0, 0);
    QSignalSpy quiet(&g.nodes, &modelBaseclass_statics::signal_modelChanged);
    g.nodes.sortAll(modelNode::sortX);
    QCOMPARE(quiet.count(), 0);
  }
};

ORMO_TEST(tst_nodeModel)
#include "tst_nodemodel.moc"
