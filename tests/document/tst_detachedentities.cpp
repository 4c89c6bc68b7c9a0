#include "ormotest.h"

#include "document/document.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

// Entities deleted from their tables wait in the undo list, taken out of the
// model; clearing the list (New, Open) deletes them. Whatever order they were
// deleted in, none may reach another that was deleted before it (the
// sanitizer build shows such a read).
class tst_detachedentities : public QObject {
  Q_OBJECT

private slots:
  void clearingTheUndoListDeletesInAnyOrder_data() {
    QTest::addColumn<bool>("groupFirst");
    QTest::addColumn<bool>("withMember");
    QTest::newRow("node, then group") << false << false;
    QTest::newRow("group, then node") << true << false;
    QTest::newRow("node and member, then group") << false << true;
    QTest::newRow("group, then node and member") << true << true;
  }
  void clearingTheUndoListDeletesInAnyOrder() {
    QFETCH(bool, groupFirst);
    QFETCH(bool, withMember);
    document doc;
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    objNode *a = doc.nodeModel->createEntity(QStringLiteral("A"));
    objNode *b = doc.nodeModel->createEntity(QStringLiteral("B"));
    a->joinGroup(g);
    b->joinGroup(g);
    objMember *m = nullptr;
    if (withMember) {
      m = doc.memberModel->createEntity(QStringLiteral("M"));
      m->setNodeA(a);
      m->setNodeB(b);
      m->joinGroup(g);
    }
    doc.clearUndo();

    auto removeGroup = [&] { QVERIFY(doc.groupModel->removeRows(doc.groupModel->rowOf(g), 1)); };
    auto removeStructure = [&] {
      if (m)
        QVERIFY(doc.memberModel->removeRows(doc.memberModel->rowOf(m), 1));
      QVERIFY(doc.nodeModel->removeRows(doc.nodeModel->rowOf(a), 1));
    };
    if (groupFirst) {
      removeGroup();
      removeStructure();
    } else {
      removeStructure();
      removeGroup();
    }
    QVERIFY(doc.canUndo());
    doc.clearUndo();
    QVERIFY(!doc.canUndo());
    // The node that stayed lost the deleted group.
    QVERIFY(b->groups.isEmpty());
    QCOMPARE(doc.nodeModel->count(), 1);
  }

  // The same for loads and the loadcases they belong to.
  void loadsAndLoadcasesInAnyOrder_data() {
    QTest::addColumn<bool>("loadcaseFirst");
    QTest::newRow("loads, then loadcase") << false;
    QTest::newRow("loadcase, then loads") << true;
  }
  void loadsAndLoadcasesInAnyOrder() {
    QFETCH(bool, loadcaseFirst);
    document doc;
    objNode *a = doc.nodeModel->createEntity(QStringLiteral("A"));
    objNode *b = doc.nodeModel->createEntity(QStringLiteral("B"));
    objMember *m = doc.memberModel->createEntity(QStringLiteral("M"));
    m->setNodeA(a);
    m->setNodeB(b);
    groupLoadcase *lc = doc.loadcaseModel->createEntity(QStringLiteral("LC"));
    objNodeLoad *nl = doc.nodeLoadModel->createEntity(QStringLiteral("NL"));
    nl->setNode(a);
    nl->joinLoadcase(lc);
    objDistLoad *dl = doc.distLoadModel->createEntity(QStringLiteral("DL"));
    dl->setMember(m);
    dl->joinLoadcase(lc);
    doc.clearUndo();

    auto removeLoadcase = [&] {
      QVERIFY(doc.loadcaseModel->removeRows(doc.loadcaseModel->rowOf(lc), 1));
    };
    auto removeLoads = [&] {
      QVERIFY(doc.nodeLoadModel->removeRows(doc.nodeLoadModel->rowOf(nl), 1));
      QVERIFY(doc.distLoadModel->removeRows(doc.distLoadModel->rowOf(dl), 1));
    };
    if (loadcaseFirst) {
      removeLoadcase();
      removeLoads();
    } else {
      removeLoads();
      removeLoadcase();
    }
    QVERIFY(doc.canUndo());
    doc.clearUndo();
    QVERIFY(!doc.canUndo());
    QCOMPARE(doc.nodeLoadModel->count(), 0);
  }
};

ORMO_TEST(tst_detachedentities)
#include "tst_detachedentities.moc"
