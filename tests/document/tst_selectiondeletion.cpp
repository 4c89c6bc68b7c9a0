#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "entities/grouploadcase.h"
#include "entities/objcircle.h"
#include "expressions/absexpression.h"
#include "entities/objdistload.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objline.h"
#include "entities/objpoint.h"
#include "models/modeldrawing.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"
#include "reportwindows.h"
#include "scriptedpresenter.h"

#include <QSignalSpy>

namespace {
// Two nodes, a member between them, a load on the member and one on node A.
struct frame_t {
  explicit frame_t(document &doc) {
    a = doc.nodeModel->createEntity(QStringLiteral("A"));
    b = doc.nodeModel->createEntity(QStringLiteral("B"));
    b->setPosition(vector3(1, 0, 0));
    m = doc.memberModel->createEntity(QStringLiteral("M"));
    m->setNodeA(a);
    m->setNodeB(b);
    lc = doc.loadcaseModel->createEntity(QStringLiteral("LC"));
    nl = doc.nodeLoadModel->createEntity(QStringLiteral("NL"));
    nl->setNode(a);
    nl->joinLoadcase(lc);
    dl = doc.distLoadModel->createEntity(QStringLiteral("DL"));
    dl->setMember(m);
    dl->joinLoadcase(lc);
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  objNode *a, *b;
  objMember *m;
  groupLoadcase *lc;
  objNodeLoad *nl;
  objDistLoad *dl;
};

// Circle C13 about C2, 1.5 wider; C14 and C15 stand about where X crosses
// C7 (each at its own crossing), taking C13's radius by a formula, as the
// circle tool makes them when C13 is picked with Shift.
struct circles_t {
  explicit circles_t(document &doc) {
    ++doc.undoList.suspendCount;
    auto point = [&](const char *name, const char *at) {
      objPoint *p = doc.pointModel->createEntity(QString::fromLatin1(name));
      p->appendParameter(QString::fromLatin1(at), objectParametric::kindPoint);
      p->setDefinition(p->constructionPrefix());
      return p;
    };
    auto circle = [&](const char *name) {
      return doc.circleModel->createEntity(QString::fromLatin1(name));
    };
    auto finish = [](objectParametric *o) { o->setDefinition(o->constructionPrefix()); };
    const QString xy = QStringLiteral("0,0,1,0,0,0,1,0,0");
    objPoint *o = point("O", "0,0,0"), *a = point("A", "1,0,0"), *b = point("B", "0,2,0");
    x = doc.lineModel->createEntity(QStringLiteral("X"));
    x->appendEmptyParameter(o);
    x->appendParameter(QStringLiteral("1,0,0"), objectParametric::kindDerived);
    finish(x);
    c2 = circle("C2");
    c2->appendEmptyParameter(o);
    c2->appendEmptyParameter(a);
    c2->appendParameter(xy, objectParametric::kindPlane);
    finish(c2);
    c7 = circle("C7");
    c7->appendEmptyParameter(o);
    c7->appendEmptyParameter(b);
    c7->appendParameter(xy, objectParametric::kindPlane);
    finish(c7);
    c13 = circle("C13");
    c13->appendEmptyParameter(c2);
    c13->appendParameter(QStringLiteral("1.5"), objectParametric::kindTyped);
    finish(c13);
    for (int i = 0; i < 2; ++i) {
      objCircle *c = circle(i == 0 ? "C14" : "C15");
      c->appendParameter(QStringLiteral("point:ixLC(line\"X\",circle\"C7\",%1)").arg(i),
                         objectParametric::kindPoint);
      c->appendParameter(QStringLiteral("circle\"C13\".radius"), objectParametric::kindDerived);
      c->appendParameter(xy, objectParametric::kindPlane);
      finish(c);
      (i == 0 ? c14 : c15) = c;
    }
    entityUpdater().flushPendingUpdates();
    --doc.undoList.suspendCount;
    doc.clearUndo();
  }
  objLine *x;
  objCircle *c2, *c7, *c13, *c14 = nullptr, *c15 = nullptr;
};

std::vector<abstractEntity *> v(std::initializer_list<abstractEntity *> l) {
  return std::vector<abstractEntity *>(l);
}
} // namespace

class tst_selectiondeletion : public QObject {
  Q_OBJECT

private slots:
  void selectingTwiceRecordsAndSignalsOnce() {
    document doc;
    frame_t f(doc);
    QSignalSpy spy(&doc, &document::signal_selectionChanged);
    doc.select(f.a);
    doc.select(f.a);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(doc.selection.items, v({f.a}));
    doc.undo();
    QVERIFY(doc.selection.items.empty());
    QVERIFY(!doc.canUndo());
    // Deselecting what is not selected: nothing at all.
    spy.clear();
    doc.deselect(f.b);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!doc.canUndo());
  }

  void masterIsTheLastSelected() {
    document doc;
    frame_t f(doc);
    doc.select(f.a);
    doc.select(f.m);
    doc.select(f.b);
    QCOMPARE(doc.lastSelectedOfType(entityType::typeNode), f.b);
    doc.deselect(f.b);
    QCOMPARE(doc.lastSelectedOfType(entityType::typeNode), f.a);
    QCOMPARE(doc.lastSelectedOfType(entityType::typeMember), f.m);
  }

  void identitiesResolveNodesBeforeMembersBeforeLoads() {
    document doc;
    frame_t f(doc);
    ptrarray<abstractEntity> out;
    doc.entitiesFromIdentities({f.dl->identity, f.m->identity, 0, f.b->identity, 0x7F000001}, out);
    QCOMPARE(out.items, v({f.b, f.m, f.dl}));
  }

  // Each pass of the closure is its own step: undo takes back the nodes,
  // then the member.
  void referencedClosureSelectsPassByPass() {
    document doc;
    frame_t f(doc);
    doc.select(f.dl);
    doc.clearUndo();
    doc.selectReferencedClosure();
    QCOMPARE(doc.selection.items.size(), std::size_t(4));
    QVERIFY(doc.isSelected(f.m) && doc.isSelected(f.a) && doc.isSelected(f.b));
    doc.undo();
    QCOMPARE(doc.selection.items, v({f.dl, f.m}));
    doc.undo();
    QCOMPARE(doc.selection.items, v({f.dl}));
  }

  void dependantsClosureSelectsEverythingThatNeedsTheSelection() {
    document doc;
    frame_t f(doc);
    doc.select(f.b);
    doc.selectDependantsClosure();
    // B carries M, M carries DL; A and its load need nothing of B.
    QVERIFY(doc.isSelected(f.m));
    QVERIFY(doc.isSelected(f.dl));
    QVERIFY(!doc.isSelected(f.a));
    QVERIFY(!doc.isSelected(f.nl));
  }

  // The report names each item in the way and what of the selection it
  // depends on.
  void deletingANodeWithoutItsMemberDeletesNothing_data() {
    QTest::addColumn<bool>("bothNodes");
    QTest::addColumn<QStringList>("inTheWay");
    QTest::addColumn<QStringList>("dependencies");
    QTest::newRow("one node") << false << QStringList{"Member <b>M&1</b>"}
                              << QStringList{"Member <b>M&1</b> depends on Node B"};
    QTest::newRow("both nodes") << true << QStringList{"Member <b>M&1</b>", "Node-load NL"}
                                << QStringList{"Member <b>M&1</b> depends on Node A, Node B",
                                               "Node-load NL depends on Node A"};
  }
  void deletingANodeWithoutItsMemberDeletesNothing() {
    QFETCH(bool, bothNodes);
    QFETCH(QStringList, inTheWay);
    QFETCH(QStringList, dependencies);
    scriptedPresenter presenter;
    document doc;
    frame_t f(doc);
    // A name from a file may hold markup; the report shows it as text.
    doc.memberModel->setData(doc.memberModel->index(doc.memberModel->rowOf(f.m), 0),
                             QStringLiteral("<b>M&1</b>"), Qt::EditRole);
    const std::vector<abstractEntity *> selected = bothNodes ? v({f.b, f.a}) : v({f.b});
    doc.selectList(selected);
    doc.clearUndo();
    openedReports reports;
    doc.deleteSelection();
    QCOMPARE(doc.nodeModel->count(), 2);
    QCOMPARE(doc.memberModel->count(), 1);
    QCOMPARE(doc.selection.items, selected);
    QVERIFY(!doc.canUndo());
    QCOMPARE(reports.titles(), QStringList{"Deletion failure report"});
    // DL depends on M, not on a node; the names are shown as text.
    QCOMPARE(
        openedReports::paragraphs(reports.windows().first()),
        QList<QStringList>({{"Unselected items"},
                            {"The following items need to be selected before deletion can occur."},
                            inTheWay,
                            {"Dependencies"},
                            {"Each item above depends on the selected items named with it."},
                            dependencies}));
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.shown.first().text.startsWith("<strong>Deletion failed.</strong>"));
  }

  void deletionIsOneStepAndUndoRestoresEntitiesThenSelection() {
    scriptedPresenter presenter;
    document doc;
    frame_t f(doc);
    doc.selectList(v({f.dl, f.m, f.b}));
    doc.clearUndo();
    doc.deleteSelection();
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(doc.nodeModel->count(), 1);
    QCOMPARE(doc.memberModel->count(), 0);
    QCOMPARE(doc.distLoadModel->count(), 0);
    QVERIFY(doc.selection.items.empty());
    QVERIFY(f.a->link->dependants.toVector() == v({f.nl})); // unlinked from M

    doc.undo();
    QCOMPARE(doc.nodeModel->count(), 2);
    QCOMPARE(doc.memberModel->rowOf(f.m), 0);
    QCOMPARE(doc.distLoadModel->rowOf(f.dl), 0);
    QCOMPARE(f.m->nodeB, f.b);
    QVERIFY(doc.selection.items.empty());
    doc.undo();
    QCOMPARE(doc.selection.items, v({f.dl, f.m, f.b}));
    QVERIFY(!doc.canUndo());
  }

  // A construction selected with everything made from it goes in one step,
  // however the dependants read it; a selection that leaves some behind is
  // refused, and the report names them.
  void deletingDrawingsWithTheirDependants_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("inTheWay");
    QTest::addColumn<QStringList>("dependencies"); // what each in the way depends on
    QTest::newRow("every dependant selected")
        << QStringList{"C13", "C14", "C15"} << QStringList{} << QStringList{};
    QTest::newRow("dependants first")
        << QStringList{"C15", "C14", "C13"} << QStringList{} << QStringList{};
    QTest::newRow("one dependant left") << QStringList{"C13", "C15"} << QStringList{"Circle C14"}
                                        << QStringList{"Circle C14 depends on Circle C13"};
    QTest::newRow("the construction alone")
        << QStringList{"C13"} << QStringList{"Circle C14", "Circle C15"}
        << QStringList{"Circle C14 depends on Circle C13", "Circle C15 depends on Circle C13"};
    QTest::newRow("the offset circle left") << QStringList{"C2"} << QStringList{"Circle C13"}
                                            << QStringList{"Circle C13 depends on Circle C2"};
    QTest::newRow("both circles built on")
        << QStringList{"C7", "C2"} << QStringList{"Circle C13", "Circle C14", "Circle C15"}
        << QStringList{"Circle C13 depends on Circle C2", "Circle C14 depends on Circle C7",
                       "Circle C15 depends on Circle C7"};
  }
  void deletingDrawingsWithTheirDependants() {
    QFETCH(QStringList, selected);
    QFETCH(QStringList, inTheWay);
    QFETCH(QStringList, dependencies);
    scriptedPresenter presenter;
    document doc;
    circles_t c(doc);
    for (objCircle *made : {c.c2, c.c7, c.c13, c.c14, c.c15})
      QVERIFY2(made->isValid(), qPrintable(made->expression()->formulaText() + ": " +
                                           made->expression()->errorText()));
    QCOMPARE(c.c14->radius, 2.5);
    std::vector<abstractEntity *> picked;
    for (const QString &name : selected)
      picked.push_back(doc.circleModel->findByName(name));
    doc.selectList(picked);
    const int before = doc.circleModel->count();
    openedReports reports;
    doc.deleteSelection();
    if (!inTheWay.isEmpty()) {
      QCOMPARE(doc.circleModel->count(), before);
      QCOMPARE(reports.titles(), QStringList{"Deletion failure report"});
      const QList<QStringList> text = openedReports::paragraphs(reports.windows().first());
      QCOMPARE(text.mid(2), QList<QStringList>({inTheWay,
                                                {"Dependencies"},
                                                {"Each item above depends on the selected items "
                                                 "named with it."},
                                                dependencies}));
      QCOMPARE(presenter.shown.size(), 1);
      return;
    }
    QVERIFY(presenter.shown.isEmpty());
    QVERIFY(reports.titles().isEmpty());
    QCOMPARE(doc.circleModel->count(), before - 3);
    QVERIFY(c.c7->link->dependants.isEmpty() && c.c2->link->dependants.isEmpty());
    // One Undo puts all three back, standing as before.
    doc.undo();
    QCOMPARE(doc.circleModel->count(), before);
    entityUpdater().flushPendingUpdates();
    QVERIFY(c.c14->isValid() && c.c15->isValid());
    QCOMPARE(c.c14->radius, 2.5);
    QVERIFY(doc.selection.items.empty());
    doc.undo();
    QCOMPARE(doc.selection.items, picked);
  }

  void deletingAnEmptySelectionChangesNothing() {
    document doc;
    frame_t f(doc);
    QSignalSpy spy(&doc, &document::signal_selectionChanged);
    doc.deleteSelection();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!doc.canUndo());
    QCOMPARE(doc.nodeModel->count(), 2);
  }

  void worldMenuDeletesTheClickedEntityOnce() {
    document doc;
    frame_t f(doc);
    doc.worldMenuCandidates = {f.nl};
    doc.slot_worldMenu_delete();
    QCOMPARE(doc.nodeLoadModel->count(), 0);
    doc.undo();
    QCOMPARE(doc.nodeLoadModel->count(), 1);
    doc.select(f.dl);
    doc.worldMenuCandidates = {f.dl};
    doc.slot_worldMenu_delete();
    QCOMPARE(doc.distLoadModel->count(), 0);
    doc.undo();
    QCOMPARE(doc.distLoadModel->count(), 1);
  }
};

ORMO_TEST(tst_selectiondeletion)
#include "tst_selectiondeletion.moc"
