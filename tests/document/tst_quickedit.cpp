/*
 * Exercises the editing commands that act on the selection or on a list of entities: clearing,
 * consolidating coincident entities, adding nodes, toggling member pins and polarising members.
 * The helpers build a small model through the document's own models and hand back the entities, so
 * that a test can compare pointers after the command and again after an undo. Where setup queues
 * updates that matter, they are flushed before the command runs. The undo history is cleared just
 * before the command where the test counts its steps. Every test builds its own document, so no
 * model state passes from one to the next.
 */
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

// Qt Test stores vector3 in data columns as a QVariant, which needs this declaration at global
// scope and ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(vector3)

namespace {
// Coordinates are in metres, so 0.0005 is half a millimetre.
objNode *node(document &doc, const QString &name, const vector3 &p) {
  objNode *n = doc.nodeModel->createEntity(name);
  n->setPosition(p);
  return n;
}

objMember *member(document &doc, const QString &name, objNode *a, objNode *b) {
  objMember *m = doc.memberModel->createEntity(name);
  m->setNodeA(a);
  m->setNodeB(b);
  return m;
}

// The default 15 is 1+2+4+8, the four lowest bits, and matches what findPinDOF accepts; 63 sets
// the two bits above as well and is not taken for a pin.
objDOF *pinDOF(document &doc, const QString &name, quint8 restrained = 15) {
  objDOF *d = doc.dofModel->createEntity(name);
  d->restrained = restrained;
  return d;
}

// Turns pointers to different entity classes into one vector of base pointers, the form needed to
// select them, to list them for consolidation and to compare them with selection.items.
std::vector<abstractEntity *> v(std::initializer_list<abstractEntity *> l) {
  return std::vector<abstractEntity *>(l);
}

// A load of the kind with one value (kN, mm or K) on the node or member.
abstractEntity *load(document &doc, int kind, objNode *n, objMember *m, groupLoadcase *loadcase,
                     double value) {
  // Callers pass both a node and a member; the kind decides which of them is used. A kind without
  // a case of its own ends in the default branch and becomes a thermal load.
  switch (kind) {
  case entityType::typeNodeLoad: {
    objNodeLoad *l = doc.nodeLoadModel->createEntity(QString());
    l->setNode(n);
    // Forces are stored in newtons and point down: a value of 10 gives -10000 along Z.
    l->setLinear(vector3(0, 0, -1000 * value));
    l->joinLoadcase(loadcase);
    return l;
  }
  case entityType::typeSettlement: {
    objSettlement *l = doc.settlementModel->createEntity(QString());
    l->setNode(n);
    // Millimetres become metres, so 10 gives an offset of -0.01 along Z.
    l->setOffset(vector3(0, 0, -0.001 * value));
    l->joinLoadcase(loadcase);
    return l;
  }
  case entityType::typeDistLoad: {
    objDistLoad *l = doc.distLoadModel->createEntity(QString());
    l->setMember(m);
    // Both ends get the same intensity, which makes the load uniform along the member.
    l->setLinearA(vector3(0, 0, -1000 * value));
    l->setLinearB(vector3(0, 0, -1000 * value));
    l->joinLoadcase(loadcase);
    return l;
  }
  case entityType::typeLackOfFit: {
    objLOF *l = doc.lofModel->createEntity(QString());
    l->setMember(m);
    l->setDelta(0.001 * value);
    l->joinLoadcase(loadcase);
    return l;
  }
  default: {
    objThermal *l = doc.thermalModel->createEntity(QString());
    l->setMember(m);
    l->setTa(value);
    l->joinLoadcase(loadcase);
    return l;
  }
  }
}

// Finds the load model whose type code matches. The list type is spelled out because the five
// pointers have different classes and could not be deduced from the braces. The result is null for
// a type outside these five, and the caller uses it unchecked.
modelBaseclass_statics *modelOf(const document &doc, int type) {
  for (modelBaseclass_statics *m : std::initializer_list<modelBaseclass_statics *>{
           doc.nodeLoadModel, doc.settlementModel, doc.distLoadModel, doc.lofModel,
           doc.thermalModel})
    if (m->typeCode() == type)
      return m;
  return nullptr;
}
} // namespace

class tst_quickedit : public QObject {
  Q_OBJECT

private slots:
  // Two selected nodes at one place, then the toolbar's clear: one node is
  // left, the other's member ends at it; one Undo restores the model exactly.
  void clearingMergesCoincidentNodesAndUndoRestoresExactly() {
    // Declared ahead of the document here and in the other tests that use it, so it is destroyed
    // after the document.
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(2, 0, 0));
    // C lies 0.5 mm from B: not equal to it, but within the merging tolerance.
    objNode *c = node(doc, "C", vector3(2, 0, 0.0005));
    objNode *far = node(doc, "D", vector3(5, 0, 0));
    objMember *m1 = member(doc, "M1", a, b);
    objMember *m2 = member(doc, "M2", c, far);
    entityUpdater().flushPendingUpdates();
    doc.selectList(v({b, c}));
    // Emptied after selecting, so the clear is the one step in the history. When a single undo
    // leaves canUndo false, the merge, the moved member ends and the selection all belonged to
    // that step.
    doc.clearUndo();

    doc.slot_mobile_selectionClear();
    QCOMPARE(doc.nodeModel->count(), 3);
    // Either node may survive here; rowOf gives -1 for the one that was removed. Which of them
    // wins is the subject of firstByNameSurvives.
    objNode *kept = doc.nodeModel->rowOf(b) >= 0 ? b : c;
    objNode *gone = kept == b ? c : b;
    QCOMPARE(doc.nodeModel->rowOf(gone), -1);
    QCOMPARE(m1->nodeB, kept);
    QCOMPARE(m2->nodeA, kept);
    QVERIFY(doc.selection.items.empty());

    doc.undo();
    QVERIFY(!doc.canUndo());
    QCOMPARE(doc.nodeModel->count(), 4);
    // The removed node has to return to its old row, not to the end of the table, and as the same
    // object, since the pointers taken before the merge are compared again.
    QCOMPARE(doc.nodeModel->rowOf(b), 1);
    QCOMPARE(doc.nodeModel->rowOf(c), 2);
    QCOMPARE(m1->nodeB, b);
    QCOMPARE(m2->nodeA, c);
    // The back reference is checked too: the restored node must list M2 as its dependant, once and
    // with nothing else.
    QVERIFY(c->link->dependants.toVector() == v({m2}));
    QCOMPARE(doc.selection.items, v({b, c}));
  }

  void coincidenceTolerance_data() {
    QTest::addColumn<vector3>("first");
    QTest::addColumn<vector3>("second");
    QTest::addColumn<bool>("merged");
    // Coordinates are kept at 0.1 mm; the tolerance is 2^-10 m (0.977 mm).
    // The rows across an edge straddle the edges of tolerance-wide cells and
    // of cells 64 times as wide, centred on round coordinates.
    QTest::newRow("same place") << vector3(1, 2, 3) << vector3(1, 2, 3) << true;
    // The gap of 0.9 mm is under 0.977 mm, while the 1.0 mm of the next row is over it.
    QTest::newRow("just inside") << vector3(1, 2, 3) << vector3(1, 2, 3.0009) << true;
    QTest::newRow("just beyond") << vector3(1, 2, 3) << vector3(1, 2, 3.001) << false;
    // The edge at 0.000977 lies between these two values, which are 0.1 mm apart. Comparing cell
    // numbers alone would miss the pair.
    QTest::newRow("across a cell edge") << vector3(0.0009, 0, 0) << vector3(0.001, 0, 0) << true;
    // A wide cell measures 64/1024 = 0.0625 m, so the one centred on zero ends at 0.03125, between
    // 0.0309 and 0.0316.
    QTest::newRow("across a wide cell edge")
        << vector3(0.0309, 0, 0) << vector3(0.0316, 0, 0) << true;
    // The gaps are 0.7 mm in X and 0.9 mm in Z, a straight distance of about 1.14 mm. The pair is
    // still expected to merge, so the tolerance holds for each axis separately.
    QTest::newRow("across a wide cell edge below zero")
        << vector3(-0.0316, 1, 0) << vector3(-0.0309, 1, 0.0009) << true;
    QTest::newRow("around zero") << vector3(-0.0004, -0.0004, 0) << vector3(0.0004, 0.0004, 0)
                                 << true;
    // X is within the tolerance but Y is 2 mm off; one axis too far apart is enough to keep both
    // nodes.
    QTest::newRow("apart in two axes") << vector3(0, 0, 0) << vector3(0.0005, 0.002, 0) << false;
    QTest::newRow("far out") << vector3(1e6, -1e6, 5) << vector3(1e6, -1e6, 5.0005) << true;
  }
  void coincidenceTolerance() {
    QFETCH(vector3, first);
    QFETCH(vector3, second);
    QFETCH(bool, merged);
    document doc;
    objNode *a = node(doc, "A", first);
    objNode *b = node(doc, "B", second);
    doc.slot_mobile_consolidate(ptrarray<abstractEntity>(v({a, b})));
    QCOMPARE(doc.nodeModel->count(), merged ? 1 : 2);
  }

  void selectedEntitiesTakeNoPart() {
    document doc;
    objNode *a = node(doc, "A", vector3(1, 1, 1));
    objNode *b = node(doc, "B", vector3(1, 1, 1));
    objNode *c = node(doc, "C", vector3(1, 1, 1));
    doc.select(b);
    doc.slot_mobile_consolidate(ptrarray<abstractEntity>(v({a, b, c})));
    // B stays; C merges into A, the first by name.
    QCOMPARE(doc.nodeModel->count(), 2);
    // With two nodes left and both A and B among them, C must be the one that went.
    QVERIFY(doc.nodeModel->rowOf(b) >= 0);
    QVERIFY(doc.nodeModel->rowOf(a) >= 0);
  }

  // Among coincident nodes the one first by name (natural order: N2 before
  // N10) survives, in whatever order the nodes were made: the same model
  // gives the same survivor every run. "both listed": the two are merged
  // with each other; "pair kept": a listed copy lands on two nodes that
  // stay, and goes into the first of them.
  void firstByNameSurvives_data() {
    QTest::addColumn<bool>("tenFirst");
    QTest::addColumn<bool>("bothListed");
    QTest::newRow("both listed, made in name order") << false << true;
    QTest::newRow("both listed, made in reverse") << true << true;
    QTest::newRow("pair kept, made in name order") << false << false;
    QTest::newRow("pair kept, made in reverse") << true << false;
  }
  void firstByNameSurvives() {
    QFETCH(bool, tenFirst);
    QFETCH(bool, bothListed);
    document doc;
    objNode *ten = nullptr;
    objNode *two = nullptr;
    for (int k = 0; k < 2; ++k) {
      // With tenFirst the first pass makes N10 and the second N2; without it the comparison turns
      // round and N2 comes first. Each node is made once either way.
      if ((k == 0) == tenFirst)
        ten = node(doc, "N10", vector3(1, 2, 3));
      else
        two = node(doc, "N2", vector3(1, 2, 3));
    }
    // P comes after both other names, so it is never the expected survivor.
    objNode *copy = node(doc, "P", vector3(1, 2, 3));
    objMember *m = member(doc, "M", copy, node(doc, "far", vector3(5, 0, 0)));
    entityUpdater().flushPendingUpdates();
    // With P alone in the list, N2 and N10 stay apart although they coincide: unlisted nodes can
    // receive a merge but are not merged away.
    doc.slot_mobile_consolidate(
        ptrarray<abstractEntity>(bothListed ? v({ten, two, copy}) : v({copy})));
    QCOMPARE(doc.nodeModel->rowOf(two) >= 0, true);
    QCOMPARE(doc.nodeModel->rowOf(ten) >= 0, !bothListed);
    // The member that started at P must now start at N2, not vanish or keep pointing to the
    // removed node.
    QCOMPARE(m->nodeA, two);
  }

  void coincidentMembersMergeOnlyWhenAlike() {
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(1, 0, 0));
    // M2 runs from B to A and still counts as a copy of M1, so direction does not keep members
    // apart. M3 has a DOF at its end A and stays, which leaves two members.
    objMember *m1 = member(doc, "M1", a, b);
    objMember *m2 = member(doc, "M2", b, a);
    objMember *m3 = member(doc, "M3", a, b);
    m3->setDofA(pinDOF(doc, "Pin"));
    entityUpdater().flushPendingUpdates();
    doc.slot_mobile_consolidate(ptrarray<abstractEntity>(v({m1, m2, m3})));
    QCOMPARE(doc.memberModel->count(), 2);
    QVERIFY(doc.memberModel->rowOf(m3) >= 0);
  }

  // A load that came to stand on an item beside the same load goes, as a
  // coincident node does; a load that differs in anything stays.
  void loadsMergeOnlyWhenTheSame_data() {
    QTest::addColumn<int>("kind");
    // Names the single respect in which the second load differs from the first; empty means it
    // differs in none.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("merged");
    const std::pair<int, const char *> kinds[] = {
        {entityType::typeNodeLoad, "node load"},
        {entityType::typeSettlement, "settlement"},
        {entityType::typeDistLoad, "distributed load"},
        {entityType::typeLackOfFit, "lack of fit"},
        {entityType::typeThermalEffect, "thermal effect"}};
    for (const auto &[kind, name] : kinds) {
      QTest::addRow("%s, the same", name) << kind << QString() << true;
      QTest::addRow("%s, another value", name) << kind << "value" << false;
    }
    // The cast makes the value match the int column, since Qt Test checks the type of each value
    // streamed into a row.
    QTest::newRow("node load, another loadcase")
        << int(entityType::typeNodeLoad) << "loadcase" << false;
    QTest::newRow("thermal effect, another loadcase")
        << int(entityType::typeThermalEffect) << "loadcase" << false;
    QTest::newRow("settlement, a node at the same place")
        << int(entityType::typeSettlement) << "target" << false;
    QTest::newRow("distributed load, a member between the same nodes")
        << int(entityType::typeDistLoad) << "target" << false;
    QTest::newRow("node load, a formula") << int(entityType::typeNodeLoad) << "formula" << false;
  }
  void loadsMergeOnlyWhenTheSame() {
    QFETCH(int, kind);
    QFETCH(QString, change);
    QFETCH(bool, merged);
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(4, 0, 0));
    objNode *twin = node(doc, "C", vector3(4, 0, 0));
    objMember *m = member(doc, "M1", a, b);
    objMember *parallel = member(doc, "M2", a, b);
    groupLoadcase *dead = doc.loadcaseModel->createEntity("Dead");
    groupLoadcase *wind = doc.loadcaseModel->createEntity("Wind");
    abstractEntity *kept = load(doc, kind, b, m, dead, 10);
    const bool target = change == "target";
    // Twin and parallel are passed together; a node load or settlement picks up the first and a
    // member load the second.
    abstractEntity *copy = load(doc, kind, target ? twin : b, target ? parallel : m,
                                change == "loadcase" ? wind : dead, change == "value" ? 11 : 10);
    // The value stays 10 in the call above, so the expression text is what sets this copy apart.
    if (change == "formula")
      static_cast<object *>(copy)->setExpressionText("0");
    entityUpdater().flushPendingUpdates();
    // The copy alone is listed, so if one load goes it must be the copy, and the first load is
    // expected to stay in every row.
    doc.slot_mobile_consolidate(ptrarray<abstractEntity>(v({copy})));
    modelBaseclass_statics *model = modelOf(doc, kind);
    QCOMPARE(model->count(), merged ? 1 : 2);
    QVERIFY(model->rowOf(kept) >= 0);
    // Coincident nodes B and C and parallel members M1 and M2 are not listed, so consolidating a
    // load must leave them alone.
    QCOMPARE(doc.nodeModel->count(), 3);
    QCOMPARE(doc.memberModel->count(), 2);
  }

  void addingANodeCopiesTheMasterAndSelectsOnlyTheCopy() {
    document doc;
    objNode *a = node(doc, "A", vector3(3, 4, 5));
    doc.select(a);
    doc.slot_mobile_addNodes();
    QCOMPARE(doc.nodeModel->count(), 2);
    auto *copy = static_cast<objNode *>(doc.nodeModel->entityAt(1));
    QCOMPARE(doc.selection.items, v({copy}));
    // The copy lands exactly on its master; adding does not merge the two.
    QCOMPARE(copy->position(), vector3(3, 4, 5));
    doc.undo();
    QCOMPARE(doc.nodeModel->count(), 1);
    QCOMPARE(doc.selection.items, v({a}));
  }

  void addingANodeWithoutAMasterPutsItAtTheOrigin() {
    document doc;
    // A node exists but is not selected, so it does not serve as master.
    node(doc, "A", vector3(3, 4, 5));
    doc.slot_mobile_addNodes();
    QCOMPARE(doc.nodeModel->count(), 2);
    auto *added = static_cast<objNode *>(doc.nodeModel->entityAt(1));
    QCOMPARE(added->position(), vector3(0, 0, 0));
    QCOMPARE(doc.selection.items, v({added}));
  }

  // The expected choice changes as supports are added: none in an empty model, then P1, because 63
  // is no pin. P2 drops out for its springs, and L1 and L2 outrank P1 by the letter L in their
  // flags, which need not stand alone, as "DL" shows. P3 is newer but has no L, so L2 wins.
  void pinDOFPrefersTheLastLibraryOne() {
    document doc;
    QVERIFY(!document::findPinDOF(doc.dofModel));
    pinDOF(doc, "Fixed", 63);
    objDOF *first = pinDOF(doc, "P1");
    QCOMPARE(document::findPinDOF(doc.dofModel), first);
    objDOF *sprung = pinDOF(doc, "P2");
    sprung->hasSprings = true;
    objDOF *lib1 = pinDOF(doc, "L1");
    lib1->link->flags = "L";
    objDOF *lib2 = pinDOF(doc, "L2");
    lib2->link->flags = "DL";
    pinDOF(doc, "P3");
    QCOMPARE(document::findPinDOF(doc.dofModel), lib2);
  }

  // A refusal names its cause: the selection, or the model's lack of a pin.
  void togglingPinsRefused_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("pinExists");
    QTest::addColumn<QString>("text");
    const QString selection = "No action has been taken because members and associated nodes "
                              "must be selected.";
    QTest::newRow("no pin support")
        << "MA" << false
        << "No action has been taken because the model has no pin support: a support with X, Y, "
           "Z and RX restrained, RY and RZ free, and no springs.";
    QTest::newRow("members only") << "M" << true << selection;
    QTest::newRow("nodes only") << "AB" << true << selection;
    QTest::newRow("no end at a selected node") << "MC" << true << selection;
    // Both causes apply here, and the expected text is the one about the selection, so that is
    // tested before the search for a pin.
    QTest::newRow("nothing, no pin support") << "" << false << selection;
  }
  void togglingPinsRefused() {
    QFETCH(QString, selected);
    QFETCH(bool, pinExists);
    QFETCH(QString, text);
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(1, 0, 0));
    objNode *c = node(doc, "C", vector3(2, 0, 0));
    objMember *m = member(doc, "M", a, b);
    if (pinExists)
      pinDOF(doc, "Pin");
    // Each letter of the row's text selects one entity. A letter missing from this table would
    // yield a null pointer, so new rows must keep to these four.
    const QHash<QChar, abstractEntity *> byLetter{{'A', a}, {'B', b}, {'C', c}, {'M', m}};
    std::vector<abstractEntity *> chosen;
    for (const QChar letter : selected)
      chosen.push_back(byLetter[letter]);
    doc.selectList(chosen);
    doc.clearUndo();
    doc.slot_mobile_toggleMemberPins();
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.first().title, QString("Toggling member pins"));
    QCOMPARE(presenter.shown.first().text, text);
    QVERIFY(!m->dofA && !m->dofB);
    QVERIFY(!doc.canUndo());
  }

  void togglingPinsAtSelectedNodes() {
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(1, 0, 0));
    objMember *m = member(doc, "M", a, b);
    doc.selectList(v({m, a}));
    objDOF *pin = pinDOF(doc, "Pin");
    doc.slot_mobile_toggleMemberPins();
    // End A alone is pinned because B is not selected. The second call removes the pin again, and
    // one undo takes back that second call alone.
    QCOMPARE(m->dofA, pin);
    QVERIFY(!m->dofB);
    doc.slot_mobile_toggleMemberPins();
    QVERIFY(!m->dofA);
    doc.undo();
    QCOMPARE(m->dofA, pin);
    QVERIFY(presenter.shown.isEmpty());
  }

  void polarising_data() {
    QTest::addColumn<vector3>("master");
    QTest::addColumn<bool>("swapped");
    // The member runs from (0,0,0) to (4,0,0).
    QTest::newRow("farther end is B") << vector3(-1, 0, 0) << false;
    QTest::newRow("farther end is A") << vector3(5, 0, 0) << true;
    QTest::newRow("master at end B") << vector3(4, 0, 0) << true;
    // Both ends are sqrt(13) away; a tie swaps.
    QTest::newRow("equally far") << vector3(2, 3, 0) << true;
  }
  void polarising() {
    QFETCH(vector3, master);
    QFETCH(bool, swapped);
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(4, 0, 0));
    objNode *p = node(doc, "P", master);
    // Only members between valid (grouped) nodes are swapped.
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    a->joinGroup(g);
    b->joinGroup(g);
    objMember *m = member(doc, "M", a, b);
    entityUpdater().flushPendingUpdates();
    // Guards the setup: with an invalid member nothing would be swapped, and the row that expects
    // no swap would pass without testing anything.
    QVERIFY(m->lengthValid);
    doc.selectList(v({m, p}));
    doc.slot_mobile_polariseMembers();
    QCOMPARE(m->nodeA, swapped ? b : a);
    QVERIFY(presenter.shown.isEmpty());
    // The history is not cleared in this test, so an undo without a swap could reach into the
    // setup.
    if (swapped) {
      doc.undo();
      QCOMPARE(m->nodeA, a);
    }
  }

  void polarisingWithoutAMasterNodeSaysSo() {
    scriptedPresenter presenter;
    document doc;
    // The two nodes may be created in either order, as C++ does not fix the order of arguments;
    // nothing below depends on their rows.
    objMember *m = member(doc, "M", node(doc, "A", vector3()), node(doc, "B", vector3(1, 0, 0)));
    doc.select(m);
    doc.clearUndo();
    doc.slot_mobile_polariseMembers();
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.first().title, QString("Polarising members"));
    QVERIFY(!doc.canUndo());
  }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
ORMO_TEST(tst_quickedit)
#include "tst_quickedit.moc"
