/*
 * Checks how the camera, report, resource and expression tables of a document take edits, refuse
 * them and undo them. The edit cases write a cell with setData, read back both the entity and the
 * cell, and then compare or step through the undo list, where a refused or unchanged edit must
 * leave no record. Each test makes its own document, so its undo history starts fresh. Where a
 * refusal raises a message, a scriptedPresenter is created before the edit to collect it. The icon
 * in column 0 that marks an invalid entity must follow its state through edits and undo.
 */
#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"
#include "models/modelexpression.h"
#include "models/modelgroup.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QImage>

// The tables of cameras, reports and image resources.
class tst_miscModels : public QObject {
  Q_OBJECT

  static bool invalidIcon(const QAbstractItemModel &m, int row) {
    // An icon in the name cell's decoration marks an entity that is not valid; a missing variant
    // converts to a null QIcon and so counts as valid.
    return !m.data(m.index(row, 0), Qt::DecorationRole).value<QIcon>().isNull();
  }

private slots:
  void cameraBlankRowsAndNewCameras() {
    document doc;
    modelCamera &m = *doc.cameraModel;
    // Two blank rows follow the entities, at count() and count() + 1; both show the default mode
    // and leave the other columns empty.
    for (int blank : {0, 1}) {
      QCOMPARE(m.data(m.index(m.count() + blank, 1), Qt::DisplayRole).toString(),
               QStringLiteral("Static (coordinates)"));
      for (int column = 2; column <= 12; ++column)
        QCOMPARE(m.data(m.index(m.count() + blank, column), Qt::DisplayRole).toString(), QString());
    }
    // The mode typed into the blank row makes a camera in that mode.
    QVERIFY(m.setData(m.index(m.count(), 1), QStringLiteral("Dynamic"), Qt::EditRole));
    absCamera *c = m.container.rows().back();
    QCOMPARE(c->mode, 2);
    // The period is held in milliseconds and shown in seconds with one decimal, so 2000 reads
    // "2.0".
    QCOMPARE(c->period, 2000);
    QCOMPARE(m.data(m.index(m.rowOf(c), 12), Qt::DisplayRole).toString(), QStringLiteral("2.0"));
    QCOMPARE(m.data(m.index(m.rowOf(c), 8), Qt::EditRole), QVariant(-1));
    QCOMPARE(absCamera::modeNames(),
             (QStringList{"Static (coordinates)", "Static (nodes)", "Dynamic"}));
  }

  void cameraModes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::newRow("nodes") << "Static (nodes)" << 1;
    // Unlike node and group names, mode names must match in case; text that matches none still
    // counts as an edit and stores mode 0.
    QTest::newRow("lower case") << "static (nodes)" << 0;
    QTest::newRow("unknown") << "Flying" << 0;
  }
  void cameraModes() {
    QFETCH(QString, text);
    QFETCH(int, mode);
    document doc;
    modelCamera &m = *doc.cameraModel;
    absCamera *c = m.createEntity(QStringLiteral("C"));
    // Mode 2 is none of the expected results, so a setData that did nothing would fail the
    // comparison.
    c->mode = 2;
    QVERIFY(m.setData(m.index(m.rowOf(c), 1), text, Qt::EditRole));
    QCOMPARE(c->mode, mode);
  }

  // Coordinates to 1/1000 with halves away from zero, the period in whole
  // milliseconds with halves to even; undo restores the stored value.
  void cameraNumbers_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::newRow("x") << 2 << QVariant("1.23456") << true << "1.235" << 1.235;
    QTest::newRow("x half down") << 2 << QVariant(-0.0005) << true << "-0.001" << -0.001;
    // 0.0625 is 62.5 thousandths: the coordinate goes away from zero to 0.063, while the same
    // number as a period goes to the even 62 ms.
    QTest::newRow("focus z half") << 7 << QVariant("0.0625") << true << "0.063" << 0.063;
    QTest::newRow("y letters") << 3 << QVariant("abc") << false << "0.000" << 0.0004;
    QTest::newRow("period") << 12 << QVariant("2.0004") << true << "2.0" << 2000.0;
    // 0.0015 s is 1.5 ms and rounds to the even 2, which one decimal shows as 0.0; the 0.4 ms
    // further down rounds to 0 and is refused.
    QTest::newRow("period small") << 12 << QVariant(0.0015) << true << "0.0" << 2.0;
    QTest::newRow("period half even") << 12 << QVariant(0.0625) << true << "0.1" << 62.0;
    QTest::newRow("period zero") << 12 << QVariant("0.0004") << false << "2.3" << 2340.0;
    QTest::newRow("period negative") << 12 << QVariant(-1) << false << "2.3" << 2340.0;
    QTest::newRow("period letters") << 12 << QVariant("slow") << false << "2.3" << 2340.0;
  }
  void cameraNumbers() {
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    document doc;
    modelCamera &m = *doc.cameraModel;
    absCamera *c = m.createEntity(QStringLiteral("C"));
    // Written straight to the field, 0.0004 escapes the rounding in setData, which lets the test
    // see when another edit rounds it.
    c->position = vector3(0, 0.0004, 0); // as read from a file
    c->period = 2340;
    const QModelIndex cell = m.index(m.rowOf(c), column);
    const std::size_t records = doc.undoList.records.size();
    scriptedPresenter presenter; // a period too short is told
    QCOMPARE(m.setData(cell, value, Qt::EditRole), accepted);
    QCOMPARE(m.data(cell, Qt::DisplayRole).toString(), shown);
    QCOMPARE(doc.undoList.records.size(), records + (accepted ? 1 : 0));
    if (column == 12) {
      QCOMPARE(double(c->period), stored);
    } else {
      // Columns 2 to 4 hold position x, y, z and 5 to 7 focus x, y, z; column 7 gives (7 - 2) % 3
      // = 2, the z of focus.
      const vector3 &p = column < 5 ? c->position : c->focus;
      QCOMPARE(p[(column - 2) % 3], stored);
      if (accepted && column == 2)
        QCOMPARE(c->position.y(), 0.0); // the other coordinates are rounded too
    }
    if (accepted) {
      doc.undo();
      QCOMPARE(c->period, 2340);
      // Undo brings back only the edited coordinate: x returns to 0, but the y that the edit
      // rounded from 0.0004 to 0.0 stays rounded.
      QCOMPARE(c->position.y(), column == 2 ? 0.0 : 0.0004);
      QCOMPARE(c->position.x(), 0.0);
      QCOMPARE(c->focus.z(), 0.0);
    }
  }

  // Nodes and groups by name ignoring case; "<none>", empty text and the
  // shown -1 clear; a name that names nothing is refused with a message.
  // Undoing a cleared reference never binds an entity named "-1".
  void cameraReferences() {
    scriptedPresenter presenter;
    document doc;
    modelCamera &m = *doc.cameraModel;
    objNode *n1 = doc.nodeModel->createEntity(QStringLiteral("Eye"));
    // A node really named "-1" separates the number -1, which means no reference, from the text
    // "-1", which is looked up as a name.
    objNode *minusOne = doc.nodeModel->createEntity(QStringLiteral("-1"));
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("Path"));
    absCamera *c = m.createEntity(QStringLiteral("C"));
    const int row = m.rowOf(c);
    QVERIFY(m.setData(m.index(row, 9), QStringLiteral("eye"), Qt::EditRole));
    QCOMPARE(c->focusNode, n1);
    QCOMPARE(m.data(m.index(row, 9), Qt::DisplayRole).toString(), QStringLiteral("Eye"));
    QVERIFY(!m.setData(m.index(row, 8), QStringLiteral("Nowhere"), Qt::EditRole));
    QCOMPARE(presenter.texts(), QStringList{"There is no node named \"Nowhere\"."});
    QCOMPARE(m.data(m.index(row, 8), Qt::EditRole), QVariant(-1));
    QVERIFY(m.setData(m.index(row, 10), QStringLiteral("PATH"), Qt::EditRole));
    QCOMPARE(c->positionGroup, g);
    QCOMPARE(c->mode, 0); // no mode changes on the side
    QVERIFY(m.setData(m.index(row, 10), QStringLiteral("<none>"), Qt::EditRole));
    QVERIFY(!c->positionGroup);
    QVERIFY(m.setData(m.index(row, 9), QVariant(-1), Qt::EditRole));
    QVERIFY(!c->focusNode);
    // As text, -1 names the node that bears that name.
    QVERIFY(m.setData(m.index(row, 8), QStringLiteral("Eye"), Qt::EditRole));
    QVERIFY(m.setData(m.index(row, 8), QStringLiteral("-1"), Qt::EditRole));
    QCOMPARE(c->positionNode, minusOne);
    // The undos run back through the accepted edits in turn: the text "-1", "Eye", the cleared
    // focus node and the cleared group.
    doc.undo();
    QCOMPARE(c->positionNode, n1);
    doc.undo(); // back to none, not to the node named -1
    QVERIFY(!c->positionNode);
    doc.undo();
    QCOMPARE(c->focusNode, n1);
    doc.undo();
    QCOMPARE(c->positionGroup, g);
    QCOMPARE(presenter.shown.size(), 1);
  }

  void cameraInvalidIconFollowsValidity() {
    document doc;
    modelCamera &m = *doc.cameraModel;
    absCamera *c = m.createEntity(QStringLiteral("C"));
    const int row = m.rowOf(c);
    QVERIFY(invalidIcon(m, row));
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // Column 5 is the x of focus; moving it to 1 is enough to make a fresh camera valid.
    QVERIFY(m.setData(m.index(row, 5), 1, Qt::EditRole));
    QVERIFY(!invalidIcon(m, row));
    bool nameTold = false;
    for (const QList<QVariant> &args : changed)
      nameTold |= args.at(0).toModelIndex() == m.index(row, 0);
    // The edit is in column 5 but the icon sits in column 0, so a view would keep the stale icon
    // unless that cell is announced as well.
    QVERIFY(nameTold);
    for (int column = 1; column <= 12; ++column)
      QVERIFY(!m.data(m.index(row, column), Qt::DecorationRole).isValid());
  }

  // A contents list replaced by another is a change, recorded and undone.
  void reportContents_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("longer") << QVariant(QStringList{"Nodes", "Members", "// New page"})
                            << QStringList{"Nodes", "Members", "// New page"} << true;
    QTest::newRow("shorter") << QVariant(QStringList{"Nodes"}) << QStringList{"Nodes"} << true;
    // An equal list must not be recorded, or undo would spend a step on nothing.
    QTest::newRow("equal") << QVariant(QStringList{"Nodes", "-->Notes"})
                           << QStringList{"Nodes", "-->Notes"} << false;
    QTest::newRow("empty") << QVariant(QStringList()) << QStringList() << true;
    QTest::newRow("text") << QVariant("Reactions") << QStringList{"Reactions"} << true;
  }
  void reportContents() {
    QFETCH(QVariant, value);
    QFETCH(QStringList, stored);
    QFETCH(bool, recorded);
    document doc;
    modelReport &m = *doc.reportModel;
    absReport *r = m.createEntity(QStringLiteral("R"));
    const QStringList before{"Nodes", "-->Notes"};
    r->contents = before;
    const QModelIndex cell = m.index(m.rowOf(r), 1);
    QCOMPARE(m.data(cell, Qt::DisplayRole).toStringList(), before);
    QVERIFY(!m.data(cell, Qt::DecorationRole).isValid());
    const std::size_t records = doc.undoList.records.size();
    m.setData(cell, value, Qt::EditRole);
    QCOMPARE(r->contents, stored);
    QCOMPARE(m.data(cell, Qt::EditRole).toStringList(), stored);
    QCOMPARE(doc.undoList.records.size(), records + (recorded ? 1 : 0));
    if (recorded) {
      doc.undo();
      QCOMPARE(r->contents, before);
    }
    // By now the contents are non-empty in each case, since the empty list has been undone; the
    // report must count as valid.
    QVERIFY(!invalidIcon(m, m.rowOf(r)));
  }

  // An imported report, resource or expression whose name is taken never
  // merges into the holder: it keeps what it holds under "%1_(%2)".
  void importedNamesNeverMerge() {
    document doc;
    absReport *r1 = doc.reportModel->createEntity(QStringLiteral("g"));
    absReport *r2 = doc.reportModel->createEntity(QStringLiteral("other"));
    // Both reports hold the same contents, as both expressions below hold the same formula, so
    // equality alone must not lead to a merge either.
    r1->contents = r2->contents = QStringList{"Nodes"};
    // adoptName returns false when the entity ends up under another name than the one asked for.
    QVERIFY(!doc.reportModel->adoptName(r2, QStringLiteral("g")));
    QCOMPARE(r2->name(), QStringLiteral("g_(2)"));
    QCOMPARE(r2->contents, QStringList{"Nodes"});
    absResource *i1 = doc.resourceModel->createEntity(QStringLiteral("g"));
    absResource *i2 = doc.resourceModel->createEntity(QStringLiteral("other"));
    QVERIFY(!doc.resourceModel->adoptName(i2, QStringLiteral("g")));
    QCOMPARE(i2->name(), QStringLiteral("g_(2)"));
    QVERIFY(i1 != i2);
    absExpression *e1 = doc.expressionModel->createEntity(QStringLiteral("g"));
    absExpression *e2 = doc.expressionModel->createEntity(QStringLiteral("other"));
    e1->setFormula(QStringLiteral("1"));
    e2->setFormula(QStringLiteral("1"));
    QVERIFY(!doc.expressionModel->adoptName(e2, QStringLiteral("g")));
    QCOMPARE(e2->name(), QStringLiteral("g_(2)"));
    QCOMPARE(doc.expressionModel->count(), 2);
  }

  // Only an image goes into the image column; a null image clears it. The
  // invalid icon follows the image, through undo too.
  void resourceImages() {
    document doc;
    modelResource &m = *doc.resourceModel;
    // The tester listens to the model from here on and reports breaches of the item model contract
    // as test failures.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    absResource *r = m.createEntity(QStringLiteral("Logo"));
    const int row = m.rowOf(r);
    const QModelIndex cell = m.index(row, 1);
    // Even without an image the cell returns a QImage, a null one, so the type of the value does
    // not depend on there being an image.
    QCOMPARE(m.data(cell, Qt::EditRole).typeId(), int(QMetaType::QImage));
    QVERIFY(m.data(cell, Qt::DisplayRole).value<QImage>().isNull());
    QVERIFY(!m.data(cell, Qt::DecorationRole).isValid());
    QVERIFY(invalidIcon(m, row));
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QVERIFY(m.setData(cell, dot, Qt::EditRole));
    QVERIFY(!invalidIcon(m, row));
    QCOMPARE(m.data(cell, Qt::DisplayRole).value<QImage>(), dot);
    // A file name is no image: refused, the image stays.
    QVERIFY(!m.setData(cell, QStringLiteral("logo.png"), Qt::EditRole));
    QCOMPARE(r->image, dot);
    QVERIFY(m.setData(cell, QImage(), Qt::EditRole));
    QVERIFY(r->image.isNull());
    QVERIFY(invalidIcon(m, row));
    doc.undo();
    QCOMPARE(r->image, dot);
    QVERIFY(!invalidIcon(m, row));
    // Landing on the null image shows that the refused file name left no record; otherwise this
    // step would still give the red dot.
    doc.undo();
    QVERIFY(r->image.isNull());
    QVERIFY(invalidIcon(m, row));
    // Created by an image written into the blank row.
    QVERIFY(m.setData(m.index(m.count(), 1), dot, Qt::EditRole));
    QCOMPARE(m.container.rows().back()->image, dot);
  }
};

ORMO_TEST(tst_miscModels)
#include "tst_miscmodels.moc"
