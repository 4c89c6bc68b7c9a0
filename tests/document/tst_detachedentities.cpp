#include "ormotest.h"

#include "document/document.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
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
};

ORMO_TEST(tst_detachedentities)
#include "tst_detachedentities.moc"
