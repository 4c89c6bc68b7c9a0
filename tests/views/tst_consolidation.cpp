// "Consolidate all" of the node and member windows: coincident entities
// merged into the earliest with their dependants repointed, the tolerance,
// pairs that may not merge reported and left whole, and the undo list
// cleared only when something merged. The report names only what is still
// in the model: an entity that could not merge with one may merge into
// another in the same run.
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "reportwindows.h"
#include "scriptedpresenter.h"
#include "testentity.h"
#include "views/consolidation.h"
#include "views/viewmember.h"
#include "views/viewnode.h"

#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <memory>

namespace {
// Two merged is what three coincident nodes give: the first stays and the other two go into it.
// The text is compared whole, with its line break tag.
const QString successOf2 = QStringLiteral("Consolidation successful<br>2 merged");

// A fresh document for each test, with one group that every node and member made here joins.
// Unlike a prepared scene, it does not clear the undo list, so canUndo() is true once something is
// built; the tests rely on that to tell a kept list from a cleared one.
struct model_t {
  document doc;
  groupGroup *group = nullptr;
  model_t() { group = doc.groupModel->createEntity(QStringLiteral("G")); }
  objNode *node(const QString &name, double x, double y = 0, double z = 0) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(vector3(x, y, z));
    n->joinGroup(group);
    return n;
  }
  objMember *member(const QString &name, objNode *a, objNode *b) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    m->joinGroup(group);
    return m;
  }
};

// Finds the action by its visible text and triggers it, so the tests take the same path as a click
// in the menu. The return after the trigger keeps the loop from running on into QFAIL. QFAIL
// itself leaves only this helper: the calling test is marked failed but goes on with its next
// lines.
template <typename W> void runConsolidate(W &w) {
  for (QAction *a : w.itemMenu()->actions())
    if (a->text() == QStringLiteral("Consolidate all")) {
      a->trigger();
      return;
    }
  QFAIL("no \"Consolidate all\"");
}
} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table first,
// and the test of the same name then runs once per row. Every test builds its own model_t, so
// their order does not matter.
class tst_consolidation : public QObject {
  Q_OBJECT
private slots:
  // Test mode sends the standard paths to separate test locations, so a run does not touch the
  // user's own settings and data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void menuEntries();
  void fewerThanTwoNodes();
  void coincidentNodesMergeIntoTheFirst();
  void tolerance_data();
  void tolerance();
  void differentSupportsAreReported();
  void reportNamesOnlyWhatStays_data();
  void reportNamesOnlyWhatStays();
  void refusedRepointLeavesBothWhole();
  void members_data();
  void members();
  void nothingCoincidentStillAnnounces();
};

void tst_consolidation::menuEntries() {
  model_t f;
  viewNode nodes(&f.doc, nullptr);
  QCOMPARE(nodes.itemMenu()->actions().last()->text(), QStringLiteral("Consolidate all"));
  QCOMPARE(nodes.itemMenu()->actions().last()->toolTip(),
           QStringLiteral("Consolidates all the nodes."));
}

// One node makes no pair, yet the command still answers with an information message and a count of
// zero.
void tst_consolidation::fewerThanTwoNodes() {
  scriptedPresenter presenter;
  model_t f;
  f.node(QStringLiteral("N1"), 0);
  QVERIFY(f.doc.canUndo());
  viewNode w(&f.doc, nullptr);
  runConsolidate(w);
  QCOMPARE(presenter.texts(), QStringList{"Consolidation successful<br>0 merged"});
  QCOMPARE(presenter.shown.first().kind, messagePresenter::information);
  QVERIFY(f.doc.canUndo()); // nothing merged: the undo list stays
  QCOMPARE(presenter.cursorDepth, 0);
}

// N0 lies apart at x = 9; N1, N2 and N3 share a place and a support, so nothing stops their
// merging. The member hangs on N3 and the load on N2, so each node that goes has a dependant to
// hand over to N1. Of four nodes, two stay.
void tst_consolidation::coincidentNodesMergeIntoTheFirst() {
  scriptedPresenter presenter;
  model_t f;
  objDOF *pin = f.doc.dofModel->createEntity(QStringLiteral("pin"));
  objNode *other = f.node(QStringLiteral("N0"), 9);
  objNode *n[3];
  for (int k = 0; k < 3; ++k) {
    n[k] = f.node(QStringLiteral("N%1").arg(k + 1), 1, 2, 3);
    n[k]->setDOF(pin);
  }
  objMember *m = f.member(QStringLiteral("M1"), other, n[2]);
  objNodeLoad *load = f.doc.nodeLoadModel->createEntity(QStringLiteral("L1"));
  load->setNode(n[1]);
  entityUpdater().flushPendingUpdates();
  viewNode w(&f.doc, nullptr);
  runConsolidate(w);
  QCOMPARE(presenter.texts(), QStringList{successOf2});
  QCOMPARE(f.doc.nodeModel->count(), 2);
  // N0 was created first and keeps row 0, so the surviving N1 is at row 1. The cast gives both
  // sides of QCOMPARE the same pointer type.
  QCOMPARE(f.doc.nodeModel->entityAt(1), static_cast<abstractEntity *>(n[0]));
  QCOMPARE(m->nodeB, n[0]);
  QCOMPARE(load->node, n[0]);
  QVERIFY(!f.doc.canUndo()); // merged: the undo list is cleared
}

// The limit itself is outside the tolerance: 0.0009 merges, 0.001 no longer does.
void tst_consolidation::tolerance_data() {
  QTest::addColumn<double>("dx");
  QTest::addColumn<int>("merged");
  QTest::newRow("0.0009 m apart merge") << 0.0009 << 1;
  QTest::newRow("0.001 m apart do not") << 0.001 << 0;
  QTest::newRow("a grid cell apart do not") << 0.0011 << 0;
}

void tst_consolidation::tolerance() {
  QFETCH(double, dx);
  QFETCH(int, merged);
  scriptedPresenter presenter;
  model_t f;
  // Near a grid cell's border, so the neighbour cell is searched too.
  f.node(QStringLiteral("N1"), 10.0 / 1024.0 - 0.0004, 5);
  // The border is at 10/1024 = 0.009765625 and N1 lies at 0.009365625. Each dx is more than
  // 0.0004, so N2 is past the border in every row, for example at 0.010265625 for 0.0009; the
  // distance alone then decides the result.
  f.node(QStringLiteral("N2"), 10.0 / 1024.0 - 0.0004 + dx, 5);
  entityUpdater().flushPendingUpdates();
  // Called directly instead of through the menu, to read the counts in the result.
  const consolidation_t r = consolidateAll(nullptr, &f.doc, f.doc.nodeModel);
  QCOMPARE(r.merged, merged);
  QCOMPARE(f.doc.nodeModel->count(), 2 - merged);
}

// All three nodes are at x = 1, but A is pinned, B fixed and C has no support, so no two of them
// agree and none may merge.
void tst_consolidation::differentSupportsAreReported() {
  scriptedPresenter presenter;
  model_t f;
  objDOF *pin = f.doc.dofModel->createEntity(QStringLiteral("pin"));
  objDOF *fixed = f.doc.dofModel->createEntity(QStringLiteral("fixed"));
  objNode *a = f.node(QStringLiteral("A"), 1);
  objNode *b = f.node(QStringLiteral("B"), 1);
  objNode *c = f.node(QStringLiteral("C"), 1);
  a->setDOF(pin);
  b->setDOF(fixed);
  entityUpdater().flushPendingUpdates();
  viewNode w(&f.doc, nullptr);
  runConsolidate(w);
  QCOMPARE(f.doc.nodeModel->count(), 3);
  QCOMPARE(presenter.texts(), QStringList{"Some coincident nodes could not be consolidated."});
  QCOMPARE(presenter.shown.first().kind, messagePresenter::warning);
  // B once (A-B), C twice (A-C and B-C).
  const consolidation_t r = consolidateAll(nullptr, &f.doc, f.doc.nodeModel);
  // Failures count refused pairs, not nodes: three nodes give three pairs. The second run finds
  // the same ones because the first left the model as it was.
  QCOMPARE(r.failures, 3);
  QCOMPARE(r.merged, 0);
  QVERIFY(f.doc.canUndo()); // nothing merged: the undo list stays
  // A refused merge has not passed the support of A or B on to C.
  QCOMPARE(c->dof, nullptr);
}

void tst_consolidation::reportNamesOnlyWhatStays_data() {
  QTest::addColumn<bool>("members");
  QTest::newRow("nodes") << false;
  QTest::newRow("members") << true;
}

// Three coincident entities, the first alone of its kind (a node with a
// support, a member with a release at A): the second and the third cannot
// merge with the first, then the third merges into the second and is freed
// with the cleared undo list. The report names the second alone.
void tst_consolidation::reportNamesOnlyWhatStays() {
  QFETCH(bool, members);
  ORMO_RUN_IN_CHILD();
  scriptedPresenter presenter;
  model_t f;
  openedReports reports;
  objDOF *pin = f.doc.dofModel->createEntity(QStringLiteral("pin"));
  modelBaseclass_statics *table = nullptr;
  QString kept;
  if (members) {
    objNode *a = f.node(QStringLiteral("A"), 0);
    objNode *b = f.node(QStringLiteral("B"), 3);
    f.member(QStringLiteral("m1"), a, b)->setDofA(pin);
    f.member(QStringLiteral("m2"), a, b);
    f.member(QStringLiteral("m3"), a, b);
    table = f.doc.memberModel;
    kept = QStringLiteral("Member m2");
  } else {
    f.node(QStringLiteral("c1"), 1, 2, 3)->setDOF(pin);
    f.node(QStringLiteral("c2"), 1, 2, 3);
    f.node(QStringLiteral("c3"), 1, 2, 3);
    table = f.doc.nodeModel;
    kept = QStringLiteral("Node c2");
  }
  entityUpdater().flushPendingUpdates();
  std::unique_ptr<viewBaseclass> w;
  if (members)
    w = std::make_unique<viewMember>(&f.doc, nullptr);
  else
    w = std::make_unique<viewNode>(&f.doc, nullptr);
  runConsolidate(*w);
  QCOMPARE(table->count(), 2);
  QVERIFY(!f.doc.canUndo()); // merged: the undo list is cleared
  const QString kind = members ? QStringLiteral("members") : QStringLiteral("nodes");
  // One merge did succeed, but with a failure in the same run the only message is the failure
  // text.
  QCOMPARE(presenter.texts(),
           QStringList{QStringLiteral("Some coincident %1 could not be consolidated.").arg(kind)});
  QCOMPARE(reports.titles(), QStringList{"Consolidation failure report"});
  // The third entity was refused by the first as well, but it no longer exists, so listing it
  // would name something the user cannot find. The first is not listed either: a refused pair is
  // reported under its later entity.
  QCOMPARE(
      openedReports::paragraphs(reports.windows().first()),
      QList<QStringList>(
          {{members ? QStringLiteral("Coincident members") : QStringLiteral("Coincident nodes")},
           {QStringLiteral("The following %1 are coincident but could not be consolidated.")
                .arg(kind)},
           {kept}}));
}

// A dependant that refuses the move: the pair stays whole (no member or
// load of it moved), is reported, and nothing is cleared.
void tst_consolidation::refusedRepointLeavesBothWhole() {
  // A and B coincide and have no supports, so only S, which refers to B, stands in the way. M1
  // also ends at B and could have been moved before S refused, hence the checks that it still ends
  // there and that A has gained no dependants.
  scriptedPresenter presenter;
  model_t f;
  objNode *a = f.node(QStringLiteral("A"), 1);
  objNode *b = f.node(QStringLiteral("B"), 1);
  objNode *c = f.node(QStringLiteral("C"), 5);
  objMember *m = f.member(QStringLiteral("M1"), c, b);
  auto stubborn = std::make_unique<testEntity>(QStringLiteral("S"), 99);
  stubborn->addReference(b);
  entityUpdater().flushPendingUpdates();
  viewNode w(&f.doc, nullptr);
  runConsolidate(w);
  QCOMPARE(presenter.texts(), QStringList{"Some coincident nodes could not be consolidated."});
  QCOMPARE(f.doc.nodeModel->count(), 3);
  QCOMPARE(m->nodeB, b);
  QVERIFY(f.doc.canUndo());
  QCOMPARE(a->link->dependants.size(), std::size_t(0));
  // S goes while B and the window still exist; left to the end of the scope, it would go after the
  // window.
  stubborn.reset();
}

// In the last row M2 runs from B to A, so its end B is at node A, where M1 has its end A. Both
// pins are then at x = 0, and the expected result is still no merge.
void tst_consolidation::members_data() {
  QTest::addColumn<bool>("reversed");
  QTest::addColumn<bool>("sameEndReleased"); // release at A of one, B of the other
  QTest::addColumn<int>("merged");
  QTest::newRow("same direction") << false << false << 1;
  QTest::newRow("drawn the other way") << true << false << 1;
  QTest::newRow("released at the same physical end") << true << true << 0;
}

void tst_consolidation::members() {
  QFETCH(bool, reversed);
  QFETCH(bool, sameEndReleased);
  QFETCH(int, merged);
  scriptedPresenter presenter;
  model_t f;
  objNode *a = f.node(QStringLiteral("A"), 0);
  objNode *b = f.node(QStringLiteral("B"), 3);
  objMember *m1 = f.member(QStringLiteral("M1"), a, b);
  objMember *m2 =
      reversed ? f.member(QStringLiteral("M2"), b, a) : f.member(QStringLiteral("M2"), a, b);
  if (sameEndReleased) {
    objDOF *pin = f.doc.dofModel->createEntity(QStringLiteral("pin"));
    m1->setDofA(pin);
    m2->setDofB(pin);
  }
  entityUpdater().flushPendingUpdates();
  viewMember w(&f.doc, nullptr);
  runConsolidate(w);
  QCOMPARE(f.doc.memberModel->count(), 2 - merged);
  QCOMPARE(presenter.texts(),
           QStringList{merged
                           ? QStringLiteral("Consolidation successful<br>1 merged")
                           : QStringLiteral("Some coincident members could not be consolidated.")});
  // M1 was created first, so it holds row 0 whether M2 merged into it or stayed.
  QCOMPARE(f.doc.memberModel->entityAt(0), static_cast<abstractEntity *>(m1));
}

// The nodes are 1 m apart, so nothing merges, but the table still emits its change signal exactly
// once.
void tst_consolidation::nothingCoincidentStillAnnounces() {
  scriptedPresenter presenter;
  model_t f;
  f.node(QStringLiteral("N1"), 0);
  f.node(QStringLiteral("N2"), 1);
  entityUpdater().flushPendingUpdates();
  // Connected after the model is built and flushed, so signals from the setup are not counted.
  QSignalSpy changed(f.doc.nodeModel, &modelBaseclass_statics::signal_modelChanged);
  viewNode w(&f.doc, nullptr);
  runConsolidate(w);
  QCOMPARE(changed.count(), 1);
  QCOMPARE(presenter.texts(), QStringList{"Consolidation successful<br>0 merged"});
}

ORMO_TEST(tst_consolidation)
#include "tst_consolidation.moc"
