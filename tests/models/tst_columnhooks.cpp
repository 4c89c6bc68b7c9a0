#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelfootfall.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelnaturalmode.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>

// One walk over the column hooks of the structure and load tables of a
// real document: each case edits one cell of a fresh row (after an optional
// edit that sets the row up) and reads one cell back.
class tst_columnHooks : public QObject {
  Q_OBJECT

  static modelBaseclass_statics *table(document &doc, const QString &name) {
    if (name == QLatin1String("node"))
      return doc.nodeModel;
    if (name == QLatin1String("member"))
      return doc.memberModel;
    if (name == QLatin1String("dof"))
      return doc.dofModel;
    if (name == QLatin1String("group"))
      return doc.groupModel;
    if (name == QLatin1String("sectionType"))
      return doc.sectionTypeModel;
    if (name == QLatin1String("footfall"))
      return doc.footfallModel;
    if (name == QLatin1String("loadcase"))
      return doc.loadcaseModel;
    return doc.distLoadModel;
  }

  // Three groups, a support, two nodes and a member to load.
  static void populate(document &doc) {
    for (const char *g : {"G1", "G2", "G3"})
      doc.groupModel->createEntity(QLatin1String(g));
    doc.dofModel->createEntity(QStringLiteral("Fixed"));
    doc.nodeModel->createEntity(QStringLiteral("A"));
    doc.nodeModel->createEntity(QStringLiteral("B"));
    doc.memberModel->createEntity(QStringLiteral("AB"));
  }

private slots:
  void hooks_data() {
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("setupColumn");
    QTest::addColumn<QVariant>("setupValue");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("readColumn");
    QTest::addColumn<int>("readRole");
    QTest::addColumn<QString>("shown");
    const int edit = Qt::EditRole, check = Qt::CheckStateRole, show = Qt::DisplayRole;
    const QVariant none;
    // Nodes: coordinates to 1e-4 m, group ticks, support by name, the
    // computed position read only.
    QTest::newRow("node x rounded") << "node" << -1 << none << 1 << edit << QVariant("1.23456")
                                    << true << 1 << show << "1.2346";
    QTest::newRow("node x letters")
        << "node" << -1 << none << 1 << edit << QVariant("abc") << false << 1 << show << "0.0000";
    QTest::newRow("node joins group")
        << "node" << -1 << none << 9 << check << QVariant(2) << true << 9 << check << "2";
    QTest::newRow("node partial tick")
        << "node" << -1 << none << 9 << check << QVariant(1) << false << 9 << check << "0";
    QTest::newRow("node past last group")
        << "node" << -1 << none << 12 << check << QVariant(2) << false << 12 << show << "";
    QTest::newRow("node expression cleared") << "node" << 4 << QVariant("{1,2,3}") << 4 << edit
                                             << QVariant("") << true << 4 << edit << "";
    QTest::newRow("node support by name")
        << "node" << -1 << none << 5 << edit << QVariant("fixed") << true << 5 << show << "Fixed";
    QTest::newRow("node support none row") << "node" << 5 << QVariant("Fixed") << 5 << edit
                                           << QVariant("<none>") << true << 5 << show << "";
    QTest::newRow("node support unknown") << "node" << 5 << QVariant("Fixed") << 5 << edit
                                          << QVariant("Nothing") << false << 5 << show << "Fixed";
    QTest::newRow("node computed x")
        << "node" << -1 << none << 6 << edit << QVariant("1") << false << 6 << show << "0.0000";
    // Members: axis mode names, ends, releases and section type by name.
    QTest::newRow("member axis node")
        << "member" << -1 << none << 3 << edit << QVariant("Node") << true << 3 << show << "Node";
    QTest::newRow("member node none row") << "member" << 1 << QVariant("A") << 1 << edit
                                          << QVariant("<none>") << true << 1 << show << "";
    QTest::newRow("member dof none row") << "member" << 5 << QVariant("Fixed") << 5 << edit
                                         << QVariant("<none>") << true << 5 << show << "";
    QTest::newRow("member node unknown") << "member" << 2 << QVariant("B") << 2 << edit
                                         << QVariant("C") << false << 2 << show << "B";
    QTest::newRow("member joins group")
        << "member" << -1 << none << 8 << check << QVariant(2) << true << 8 << check << "2";
    QTest::newRow("member past last group")
        << "member" << -1 << none << 11 << check << QVariant(2) << false << 11 << show << "";
    // Groups: usage names.
    QTest::newRow("group camera") << "group" << -1 << none << 1 << edit << QVariant("Camera")
                                  << true << 1 << show << "Camera";
    QTest::newRow("group usage unknown") << "group" << 1 << QVariant("Camera") << 1 << edit
                                         << QVariant("Unknown usage") << true << 1 << show << "";
    // DOF: the restraint bits as one number, a flag per direction, spring
    // rates in kN/m.
    QTest::newRow("dof x and rz, x")
        << "dof" << -1 << none << 1 << edit << QVariant("33") << true << 8 << show << "true";
    QTest::newRow("dof x and rz, rz")
        << "dof" << -1 << none << 1 << edit << QVariant("33") << true << 13 << show << "true";
    QTest::newRow("dof x and rz, y")
        << "dof" << -1 << none << 1 << edit << QVariant("33") << true << 9 << show << "false";
    QTest::newRow("dof spring") << "dof" << 1 << QVariant("33") << 2 << edit << QVariant("1.5")
                                << true << 2 << show << "1.500";
    // Cases: method and usage names; a name not in the list gives the first.
    QTest::newRow("footfall stairs") << "footfall" << -1 << none << 1 << edit << QVariant("Stairs")
                                     << true << 1 << show << "Stairs";
    QTest::newRow("footfall unknown") << "footfall" << 1 << QVariant("Stairs") << 1 << edit
                                      << QVariant("Ramp") << true << 1 << show << "Floor (SCI)";
    QTest::newRow("loadcase annotation")
        << "loadcase" << -1 << none << 1 << edit << QVariant("Annotation") << true << 1 << show
        << "Annotation";
    // Distributed loads: a UDL takes end A's value at both ends.
    QTest::newRow("udl end A") << "distLoad" << 3 << QVariant("UDL") << 5 << edit << QVariant("5")
                               << true << 8 << show << "5.000";
    QTest::newRow("load member none row") << "distLoad" << 1 << QVariant("AB") << 1 << edit
                                          << QVariant("<none>") << true << 1 << show << "";
  }
  void hooks() {
    QFETCH(QString, tableName);
    QFETCH(int, setupColumn);
    QFETCH(QVariant, setupValue);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(int, readColumn);
    QFETCH(int, readRole);
    QFETCH(QString, shown);
    scriptedPresenter presenter;
    document doc;
    populate(doc);
    modelBaseclass_statics *m = table(doc, tableName);
    const int row = m->count();
    QVERIFY(m->setData(m->index(row, 0), QStringLiteral("Case"), Qt::EditRole));
    if (setupColumn >= 0)
      QVERIFY(m->setData(m->index(row, setupColumn), setupValue, Qt::EditRole));
    entityUpdater().processPending();
    const std::size_t records = doc.undoList.records.size();
    QCOMPARE(m->setData(m->index(row, column), value, role), accepted);
    entityUpdater().processPending();
    QCOMPARE(m->data(m->index(row, readColumn), readRole).toString(), shown);
    QCOMPARE(doc.undoList.records.size(), records + (accepted ? 1 : 0));
    // A refusal of a name that names nothing says so; nothing else speaks.
    const bool named = !accepted && value.toString() == QLatin1String("Nothing");
    QCOMPARE(presenter.shown.size(), named || value.toString() == QLatin1String("C") ? 1 : 0);
  }

  // With three groups the node table has 14 columns and the member table
  // 13; the last two mirror the group table's blank rows and show nothing.
  void membershipColumnCounts() {
    document doc;
    populate(doc);
    QCOMPARE(doc.nodeModel->columnCount(), 14);
    QCOMPARE(doc.memberModel->columnCount(), 13);
    for (modelBaseclass_statics *m :
         std::initializer_list<modelBaseclass_statics *>{doc.nodeModel, doc.memberModel}) {
      const int last = m->columnCount() - 1;
      for (int column : {last - 1, last}) {
        QVERIFY(!m->data(m->index(0, column), Qt::DisplayRole).isValid() ||
                m->data(m->index(0, column), Qt::DisplayRole).toString().isEmpty());
        QVERIFY(!m->data(m->index(0, column), Qt::CheckStateRole).isValid());
      }
    }
    // A member's group cell: ticked, yellow and dark red when it belongs.
    modelMember &mm = *doc.memberModel;
    QVERIFY(mm.setData(mm.index(0, 8), 2, Qt::CheckStateRole));
    QCOMPARE(mm.data(mm.index(0, 8), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(mm.data(mm.index(0, 8), Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::yellow));
    QCOMPARE(mm.data(mm.index(0, 8), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::darkRed));
    QCOMPARE(mm.data(mm.index(0, 9), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  }

  // Renaming a group announces every membership column of every node and
  // member row, the blank rows included.
  void renamingAGroupAnnouncesItsColumns() {
    document doc;
    populate(doc);
    int k = 0;
    for (modelBaseclass_statics *m :
         std::initializer_list<modelBaseclass_statics *>{doc.nodeModel, doc.memberModel}) {
      QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
      QVERIFY(doc.groupModel->setData(doc.groupModel->index(1, 0),
                                      QStringLiteral("Renamed%1").arg(++k), Qt::EditRole));
      const int first = m == doc.nodeModel ? 9 : 8;
      int top = m->rowCount(), bottom = -1, left = m->columnCount(), right = -1;
      for (const QList<QVariant> &args : changed) {
        const QModelIndex a = args.at(0).toModelIndex(), b = args.at(1).toModelIndex();
        top = std::min(top, a.row());
        bottom = std::max(bottom, b.row());
        left = std::min(left, a.column());
        right = std::max(right, b.column());
      }
      QVERIFY(top == 0 && bottom == m->rowCount() - 1);
      QVERIFY(left <= first && right >= first + 2);
    }
  }

  // The blank rows offer the current group ticked; a node made there joins
  // it alone, and a DOF or group made there restrains nothing or sorts.
  void blankRowsCarryTheirDefaults() {
    document doc;
    populate(doc);
    modelNode &nodes = *doc.nodeModel;
    doc.groupModel->currentEntity =
        static_cast<groupGroup *>(doc.groupModel->findByName(QStringLiteral("G2")));
    const int blank = nodes.count();
    QCOMPARE(nodes.data(nodes.index(blank, 10), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(nodes.data(nodes.index(blank, 9), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(nodes.data(nodes.index(blank, 10), Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::yellow));
    QVERIFY(nodes.setData(nodes.index(blank, 0), QStringLiteral("New"), Qt::EditRole));
    auto *n = static_cast<objNode *>(nodes.findByName(QStringLiteral("New")));
    QCOMPARE(n->groups.size(), std::size_t(1));
    QCOMPARE(nodes.data(nodes.index(nodes.rowOf(n), 10), Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    QVERIFY(doc.groupModel->setData(doc.groupModel->index(doc.groupModel->count(), 0),
                                    QStringLiteral("G4"), Qt::EditRole));
    QCOMPARE(doc.groupModel->container.rows().back()->sortable, true);
    // A natural mode offers mode 1, factor 1.000 and, with no current
    // masscase, no masscase.
    modelBaseclass_statics &modes = *doc.naturalModeModel;
    const int none = modes.count();
    QCOMPARE(modes.data(modes.index(none, 2), Qt::DisplayRole).toString(), QStringLiteral("1"));
    QCOMPARE(modes.data(modes.index(none, 3), Qt::DisplayRole).toString(), QStringLiteral("1.000"));
    QCOMPARE(modes.data(modes.index(none, 4), Qt::DisplayRole).toString(), QString());
    // A DOF made there restrains nothing.
    QVERIFY(doc.dofModel->setData(doc.dofModel->index(doc.dofModel->count(), 0),
                                  QStringLiteral("Free"), Qt::EditRole));
    QCOMPARE(doc.dofModel->data(doc.dofModel->index(doc.dofModel->count() - 1, 1), Qt::DisplayRole)
                 .toInt(),
             0);
  }

  // Kept departures of the shared machinery: the root index reports its
  // rows (QAbstractItemModelTester requires it), and every table passes the
  // tester through creation from "<new>", which is announced at its own row.
  void treeShapeUnderTheTester_data() {
    QTest::addColumn<QString>("tableName");
    QTest::newRow("node") << "node";
    QTest::newRow("member") << "member";
    QTest::newRow("group") << "group";
    QTest::newRow("dof") << "dof";
    QTest::newRow("sectionType") << "sectionType";
    QTest::newRow("distLoad") << "distLoad";
  }
  void treeShapeUnderTheTester() {
    QFETCH(QString, tableName);
    document doc;
    populate(doc);
    modelBaseclass_statics *m = table(doc, tableName);
    QVERIFY(m->hasChildren(QModelIndex()));
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int blank = m->count();
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QVERIFY(m->setData(m->index(blank, 0), QStringLiteral("Made"), Qt::EditRole));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), blank);
    QCOMPARE(m->data(m->index(blank, 0), Qt::DisplayRole).toString(), QStringLiteral("Made"));
    QCOMPARE(m->data(m->index(blank + 1, 0), Qt::DisplayRole).toString(), QStringLiteral("<new>"));
    doc.undo();
    QCOMPARE(m->count(), blank);
  }

  // The mass per metre run of a section type is computed: never editable.
  void sectionTypeMassIsReadOnly() {
    document doc;
    modelBaseclass_statics &m = *doc.sectionTypeModel;
    QVERIFY(m.setData(m.index(m.count(), 0), QStringLiteral("ST"), Qt::EditRole));
    for (int row : {m.count() - 1, m.count(), m.count() + 1})
      QVERIFY(!(m.flags(m.index(row, 20)) & Qt::ItemIsEditable));
  }
};

ORMO_TEST(tst_columnHooks)
#include "tst_columnhooks.moc"
