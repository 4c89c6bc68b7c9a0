/*
 * Edits the table of members through setData and dropMimeData, then checks both the objMember
 * behind the row and what the model shows or signals. Each test builds its own structureFixture,
 * so no entity passes from one case to another. In the orientation cases the mode cell and the
 * node cell affect each other; the remaining tests cover references typed by name, group
 * membership and sorting by end nodes.
 */
#include "ormotest.h"

#include "models_structure_fixture.h"
#include "scriptedpresenter.h"

#include <QMimeData>
#include <QSignalSpy>

class tst_memberModel : public QObject {
  Q_OBJECT

private slots:
  // Mode and orientation node edits, and the cells each edit announces.
  void orientation_data() {
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("keepsNode");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastColumn");
    QTest::newRow("Y clears the node") << 1 << 3 << "Y" << 3 << false << 3 << 4;
    QTest::newRow("Node again keeps it") << 1 << 3 << "Node" << 1 << true << -1 << -1;
    // Mode names match by exact case, so "node" stores mode 0 and clears the node, while the node
    // name "n3" below finds N3 ignoring case.
    QTest::newRow("lower case stores 0") << 1 << 3 << "node" << 0 << false << 3 << 4;
    QTest::newRow("a node switches to node mode") << 2 << 4 << "n3" << 1 << false << 3 << 4;
  }
  void orientation() {
    QFETCH(int, startMode);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(bool, keepsNode);
    QFETCH(int, firstColumn);
    QFETCH(int, lastColumn);
    structureFixture f;
    objNode *n2 = f.node(QStringLiteral("N2"), 0, 0, 0);
    objNode *n3 = f.node(QStringLiteral("N3"), 0, 1, 0);
    objMember *m = f.members.createEntity(QStringLiteral("M1"));
    memberAxis_t a;
    a.mode = startMode;
    a.node = startMode == 1 ? n2 : nullptr;
    m->setAxis(a);
    // The spy starts after setAxis, so changed[0] belongs to the edit under test.
    QSignalSpy changed(&f.members, &QAbstractItemModel::dataChanged);
    // An unchanged text is no edit at all.
    QCOMPARE(f.members.setData(f.members.index(0, column), text, Qt::EditRole), !keepsNode);
    QCOMPARE(m->axis().mode, mode);
    if (column == 4)
      QCOMPARE(m->axis().node, n3);
    else
      QCOMPARE(m->axis().node, keepsNode ? n2 : nullptr);
    // A firstColumn of -1 leaves the announced cells unchecked.
    if (firstColumn >= 0) {
      QVERIFY(!changed.isEmpty());
      QCOMPARE(changed[0][0].toModelIndex().column(), firstColumn);
      QCOMPARE(changed[0][1].toModelIndex().column(), lastColumn);
    }
    // Modes count from 1 in the name list: mode 3 shows modeNames()[2], mode 0 an empty cell.
    QCOMPARE(f.members.data(f.members.index(0, 3), Qt::DisplayRole).toString(),
             mode ? modelMember::modeNames()[mode - 1] : QString());
  }

  void referenceColumns() {
    scriptedPresenter presenter;
    structureFixture f;
    objNode *n1 = f.node(QStringLiteral("N1"), 0, 0, 0);
    objDOF *pin = f.dofs.createEntity(QStringLiteral("Pin"));
    absSecType *ub = f.sectionTypes.createEntity(QStringLiteral("UB"));
    objMember *m = f.members.createEntity(QStringLiteral("M1"));
    QVERIFY(f.members.setData(f.members.index(0, 1), QStringLiteral("n1"), Qt::EditRole));
    QVERIFY(f.members.setData(f.members.index(0, 5), QStringLiteral("PIN"), Qt::EditRole));
    QVERIFY(f.members.setData(f.members.index(0, 7), QStringLiteral("ub"), Qt::EditRole));
    QCOMPARE(m->nodeA, n1);
    QCOMPARE(m->dofA, pin);
    QCOMPARE(m->sectionType, ub);
    // Each of the five columns refuses an unknown name with one message; the references set above
    // must survive it, whereas the empty text below clears one.
    for (int column : {1, 2, 5, 6, 7})
      QVERIFY(
          !f.members.setData(f.members.index(0, column), QStringLiteral("nothing"), Qt::EditRole));
    QCOMPARE(presenter.shown.size(), 5);
    QCOMPARE(m->nodeA, n1);
    QCOMPARE(m->sectionType, ub);
    QVERIFY(f.members.setData(f.members.index(0, 7), QString(), Qt::EditRole));
    QVERIFY(!m->sectionType);
    QMimeData mime;
    mime.setText(QStringLiteral("UB"));
    // Row and column -1 with a valid parent is Qt's form for a drop right on a cell.
    QVERIFY(f.members.dropMimeData(&mime, Qt::CopyAction, -1, -1, f.members.index(0, 7)));
    QCOMPARE(m->sectionType, ub);
    QVERIFY(!f.members.dropMimeData(&mime, Qt::CopyAction, 0, 4, QModelIndex()));
  }

  void groupColumnsAndSorting() {
    structureFixture f;
    groupGroup *g = f.groups.createEntity(QStringLiteral("G"));
    objNode *n1 = f.node(QStringLiteral("N1"), 0, 0, 0);
    objNode *n2 = f.node(QStringLiteral("N2"), 1, 0, 0);
    objNode *n3 = f.node(QStringLiteral("N3"), 2, 0, 0);
    objMember *a = f.members.createEntity(QStringLiteral("A"));
    objMember *b = f.members.createEntity(QStringLiteral("B"));
    objMember *c = f.members.createEntity(QStringLiteral("C"));
    objMember *d = f.members.createEntity(QStringLiteral("D"));
    a->setNodeA(n2);
    a->setNodeB(n1);
    b->setNodeA(n1);
    b->setNodeB(n3);
    d->setNodeA(n1);
    a->joinGroup(g);
    QCOMPARE(f.members.data(f.members.index(0, 8), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(f.members.data(f.members.index(0, 8), Qt::ForegroundRole).value<QBrush>(),
             QBrush(Qt::darkRed));
    QCOMPARE(f.members.data(f.members.index(1, 8), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    std::vector<objMember *> list{a, b, c, d};
    f.members.sortByKeys(list, 0);
    // C has no nodes and D lacks its second, and a missing node sorts first. B (N1, N3) precedes A
    // (N2, N1) because nodeA is compared before nodeB.
    QCOMPARE(list, (std::vector<objMember *>{c, d, b, a}));
  }
};

ORMO_TEST(tst_memberModel)
#include "tst_membermodel.moc"
