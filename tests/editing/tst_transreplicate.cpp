#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "expressions/absexpression.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelexpression.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "reportwindows.h"
#include "scriptedpresenter.h"
#include "testentity.h"

#include <QSignalSpy>
#include <cmath>

Q_DECLARE_METATYPE(vector3)

namespace {
// The arguments of one call, with the window's defaults.
struct call_t {
  int copies = 0;
  bool before = false, scale = false, rotate = false, after = false, mapTranslation = false;
  vector3 translation, centre, axis{0, 0, 1}, reference{0, 1, 0};
  double angle = 0;
  vector3 factors{1, 1, 1}, origin;
  absExpression *translationVariable = nullptr, *rotationVariable = nullptr;
  objNode *rotationNode = nullptr;
  objMember *rotationMember = nullptr;
  bool consolidate = false;

  void run(document &doc, const std::vector<abstractEntity *> &list,
           ptrarray<abstractEntity> *created = nullptr) const {
    doc.transreplicate(copies, before, scale, rotate, after, mapTranslation, translation, centre,
                       axis, reference, angle, factors, origin, translationVariable,
                       rotationVariable, rotationNode, rotationMember,
                       ptrarray<abstractEntity>(list), created, consolidate);
  }
};

// Nodes are valid (and can be named in formulas) only inside a group.
objNode *node(document &doc, const QString &name, const vector3 &p) {
  objNode *n = doc.nodeModel->createEntity(name);
  n->setPosition(p);
  auto *g = static_cast<groupGroup *>(doc.groupModel->findByName("G"));
  n->joinGroup(g ? g : doc.groupModel->createEntity("G"));
  return n;
}

objMember *member(document &doc, const QString &name, objNode *a, objNode *b) {
  objMember *m = doc.memberModel->createEntity(name);
  m->setNodeA(a);
  m->setNodeB(b);
  return m;
}

absExpression *variable(document &doc, const QString &name, const QString &formula) {
  absExpression *x = doc.expressionModel->createEntity(name);
  x->setFormula(formula);
  return x;
}

bool near(const vector3 &a, const vector3 &b, double tolerance = 1e-4) {
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tolerance))
      return false;
  return true;
}

QByteArray text(const vector3 &v) {
  return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z()).toUtf8();
}

#define COMPARE_POSITION(actual, expected)                                                         \
  QVERIFY2(near(actual, expected), text(actual) + " != " + text(expected))

objNode *nodeNamed(document &doc, const QString &name) {
  return static_cast<objNode *>(doc.nodeModel->findByName(name));
}

QByteArray savedText(document &doc) {
  return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
}

QString entityText(const void *e) {
  return e ? static_cast<const abstractEntity *>(e)->name() : QStringLiteral("-");
}

// Everything a node's definition holds, as text: formula, parts, code,
// references (and their dependants), validity, values and the position.
QString definitionParts(const objNode *n) {
  const absExpression *x = n->expression();
  if (!x)
    return QStringLiteral("none");
  QStringList parts{x->formulaText(), x->isCompiled() ? "compiled" : x->errorText(),
                    x->isValid() ? "valid" : "invalid"};
  for (const absExpression::formulaSegment_t &seg : x->formulaSegments())
    parts << QStringLiteral("segment %1 [%2] %3 %4")
                 .arg(seg.kind)
                 .arg(seg.text, entityText(seg.entity))
                 .arg(seg.bare);
  for (const evaluatorInstruction_t &i : x->compiledCode()) {
    QString payload;
    switch (i.kind) {
    case evaluatorInstruction_t::kindLiteral:
      payload = QString::number(i.number, 'g', 17);
      break;
    case evaluatorInstruction_t::kindCall:
      payload = QString::number(quintptr(i.function), 16);
      break;
    case evaluatorInstruction_t::kindAttribute:
      payload = QString::number(i.attribute);
      break;
    case evaluatorInstruction_t::kindMark:
      break;
    default:
      payload = entityText(i.pointer());
    }
    parts << QStringLiteral("code %1 %2").arg(i.kind).arg(payload);
  }
  // A compile adds references in address order, which differs between
  // runs: compared by name.
  QStringList references;
  for (abstractEntity *r : x->link->references.items.toVector())
    references << QStringLiteral("reference %1 %2")
                      .arg(entityText(r))
                      .arg(r->link->dependants.contains(x));
  references.sort();
  parts << references;
  for (double v : x->valueList())
    parts << QString::number(v, 'g', 17);
  parts << text(n->computedPosition());
  return parts.join('\n');
}
} // namespace

class tst_transreplicate : public QObject {
  Q_OBJECT

private slots:
  // Moving: each listed node once, in place; members follow; formulas go;
  // one Undo restores the coordinates.
  void moving_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<vector3>("expected");
    // 0 mirror in the plane x = 2; 1 translate then rotate 90 deg about +Z;
    // 2 rotate then translate; 3 the translation mapped through the frame.
    QTest::newRow("mirror about a node") << 0 << vector3(1, 1, 1);
    QTest::newRow("translate before rotate") << 1 << vector3(-1, 4, 1);
    QTest::newRow("translate after rotate") << 2 << vector3(0, 3, 1);
    QTest::newRow("rotated translation vector") << 3 << vector3(0, 3, 2);
  }
  void moving() {
    QFETCH(int, setup);
    QFETCH(vector3, expected);
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(3, 1, 1));
    objNode *b = node(doc, "B", vector3(9, 9, 9));
    objMember *m = member(doc, "M1", a, b);
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    call_t c;
    switch (setup) {
    case 0:
      c.scale = true;
      c.factors = vector3(-1, 1, 1);
      c.origin = vector3(2, 0, 0);
      break;
    case 1:
    case 2:
      c.before = setup == 1;
      c.after = setup == 2;
      c.rotate = true;
      c.angle = 90;
      c.translation = vector3(1, 0, 0);
      break;
    case 3:
      c.after = c.rotate = c.mapTranslation = true;
      c.translation = vector3(1, 2, 3);
      break;
    }
    c.run(doc, {a, m});
    entityUpdater().flushPendingUpdates();
    COMPARE_POSITION(a->computedPosition(), expected);
    COMPARE_POSITION(b->computedPosition(), vector3(9, 9, 9));
    QCOMPARE(doc.nodeModel->count(), 2);
    QCOMPARE(doc.memberModel->count(), 1);
    QCOMPARE(m->nodeA, a);
    QVERIFY(presenter.shown.isEmpty());
    doc.undo();
    QVERIFY(!doc.canUndo());
    entityUpdater().flushPendingUpdates();
    COMPARE_POSITION(a->computedPosition(), vector3(3, 1, 1));
  }

  // A node with a formula loses it and keeps its transformed computed place.
  void movingDropsFormula() {
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 5, 0));
    a->setExpressionText("{3,0,0}");
    entityUpdater().flushPendingUpdates();
    COMPARE_POSITION(a->computedPosition(), vector3(3, 5, 0));
    call_t c;
    c.scale = true;
    c.factors = vector3(-1, 1, 1);
    c.run(doc, {a});
    entityUpdater().flushPendingUpdates();
    QVERIFY(!a->expression());
    COMPARE_POSITION(a->computedPosition(), vector3(-3, 5, 0));
  }

  void parametricMoveRefused() {
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(1, 0, 0));
    absExpression *d = variable(doc, "d", "{1,0,0}");
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    call_t c;
    c.after = true;
    c.translationVariable = d;
    c.run(doc, {a});
    QCOMPARE(presenter.texts(), QStringList{"Moving cannot be performed parametrically."});
    QVERIFY(!doc.canUndo());
    COMPARE_POSITION(a->computedPosition(), vector3(1, 0, 0));
  }

  // A copy of entities whose required nodes are not all listed is refused:
  // the report lists them and nothing changes.
  void copyRefusedWhenRequiredNotListed() {
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(1, 0, 0));
    objMember *m = member(doc, "M1", a, b);
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    openedReports reports;
    call_t c;
    c.copies = 2;
    c.after = true;
    c.translation = vector3(0, 0, 1);
    c.run(doc, {a, m});
    QCOMPARE(presenter.texts(),
             QStringList{"Copy-transreplication cannot be performed because not all nodes or "
                         "members involved have been selected.<br>A report has been opened which "
                         "lists the items which are dependent upon those marked for copying."});
    QCOMPARE(reports.titles(), QStringList{"Copy failure report"});
    QCOMPARE(openedReports::paragraphs(reports.windows().first()),
             QList<QStringList>({{"Unselected items"},
                                 {"The following items need to be selected before copying can "
                                  "occur."},
                                 {"Node B"}}));
    QCOMPARE(doc.nodeModel->count(), 2);
    QCOMPARE(doc.memberModel->count(), 1);
    QVERIFY(!doc.canUndo());
  }

  // Fixed copies of nodes, members and loads: names from the tables'
  // unique-name rules, positions copy k translated k times, loads on the
  // copies with the source's values and loadcases, axis nodes copied when
  // listed and kept when not; one Undo takes everything back.
  void fixedCopies() {
    scriptedPresenter presenter;
    document doc;
    for (int i = 1; i <= 10; ++i)
      node(doc, QStringLiteral("N%1").arg(i), vector3(100 + i, 0, 0));
    objNode *n3 = nodeNamed(doc, "N3");
    n3->setPosition(vector3(0, 0, 0));
    objNode *base = node(doc, "Base", vector3(2, 0, 0));
    objNode *c1 = node(doc, "C1", vector3(0, 1, 0));
    objNode *outside = node(doc, "Out", vector3(0, 0, 5));
    objMember *m1 = member(doc, "M1", n3, base);
    m1->setAxis(memberAxis_t{memberAxis_t::modeNode, c1});
    objMember *m2 = member(doc, "M2", base, c1);
    m2->setAxis(memberAxis_t{memberAxis_t::modeNode, outside});
    groupLoadcase *lc = doc.loadcaseModel->createEntity("LC1");
    objNodeLoad *load = doc.nodeLoadModel->createEntity("NL1");
    load->setNode(base);
    load->setLinear(vector3(1000, 0, -2000));
    load->joinLoadcase(lc);
    objNodeLoad *unlisted = doc.nodeLoadModel->createEntity("NL2");
    unlisted->setNode(base);
    objDistLoad *dist = doc.distLoadModel->createEntity("DL1");
    dist->setMember(m1);
    objSettlement *settle = doc.settlementModel->createEntity("S1");
    settle->setNode(n3);
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    const int nodesBefore = doc.nodeModel->count();

    ptrarray<abstractEntity> created;
    call_t c;
    c.copies = 2;
    c.after = true;
    c.translation = vector3(0, 0, 3);
    c.run(doc, {m2, base, n3, c1, m1, load, dist, settle}, &created);
    entityUpdater().flushPendingUpdates();
    QVERIFY(presenter.shown.isEmpty());

    QCOMPARE(doc.nodeModel->count(), nodesBefore + 6);
    QCOMPARE(doc.memberModel->count(), 6);
    QCOMPARE(doc.nodeLoadModel->count(), 4);
    QCOMPARE(doc.distLoadModel->count(), 3);
    QCOMPARE(doc.settlementModel->count(), 3);
    QCOMPARE(created.items.size(), std::size_t(6 + 4 + 2 + 2 + 2));
    // Names: numbered ones take the lowest free numbers of their pattern,
    // others the "%1_(%2)" form.
    for (const char *name : {"N11", "N12", "Base_(2)", "Base_(3)", "C2", "C3"})
      QVERIFY2(nodeNamed(doc, name), name);
    COMPARE_POSITION(nodeNamed(doc, "Base_(2)")->computedPosition(), vector3(2, 0, 3));
    COMPARE_POSITION(nodeNamed(doc, "Base_(3)")->computedPosition(), vector3(2, 0, 6));
    // List order is name order: C1, then N3, so C2 and N11 are copy 1.
    COMPARE_POSITION(nodeNamed(doc, "N11")->computedPosition(), vector3(0, 0, 3));
    COMPARE_POSITION(nodeNamed(doc, "C3")->computedPosition(), vector3(0, 1, 6));

    auto *m1copy = static_cast<objMember *>(doc.memberModel->findByName("M3"));
    auto *m2copy = static_cast<objMember *>(doc.memberModel->findByName("M4"));
    QVERIFY(m1copy && m2copy);
    QCOMPARE(m1copy->nodeA, nodeNamed(doc, "N11"));
    QCOMPARE(m1copy->nodeB, nodeNamed(doc, "Base_(2)"));
    QCOMPARE(m1copy->axis().node, nodeNamed(doc, "C2"));
    QCOMPARE(m2copy->axis().node, outside);

    auto *loadCopy = static_cast<objNodeLoad *>(doc.nodeLoadModel->findByName("NL3"));
    QVERIFY(loadCopy);
    QCOMPARE(loadCopy->node, nodeNamed(doc, "Base_(2)"));
    QCOMPARE(loadCopy->linear(), vector3(1000, 0, -2000));
    QVERIFY(loadCopy->loadcases.contains(lc));
    auto *distCopy = static_cast<objDistLoad *>(doc.distLoadModel->findByName("DL2"));
    QCOMPARE(distCopy->member, m1copy);
    // The selection is left alone.
    QVERIFY(doc.selection.items.empty());

    QVERIFY(doc.canUndo());
    doc.undo();
    QVERIFY(!doc.canUndo());
    QCOMPARE(doc.nodeModel->count(), nodesBefore);
    QCOMPARE(doc.memberModel->count(), 2);
    QCOMPARE(doc.nodeLoadModel->count(), 2);
    QCOMPARE(doc.distLoadModel->count(), 1);
    QCOMPARE(doc.settlementModel->count(), 1);
    QCOMPARE(base->link->dependants.toVector(),
             (std::vector<abstractEntity *>{m1, m2, load, unlisted}));
  }

  // The list is taken in natural name order whatever order it is given in;
  // names of equal keys ("N1" and "N01") by age. Each node's copy is made
  // in that order, so the copies' rows tell it.
  void copiesInNameOrder_data() {
    QTest::addColumn<QStringList>("made");     // in order of making
    QTest::addColumn<QStringList>("expected"); // the sources of the copies in row order
    QTest::newRow("numbers by value")
        << QStringList{"N10", "N9", "N2"} << QStringList{"N2", "N9", "N10"};
    QTest::newRow("case and white space ignored")
        << QStringList{"b", "A 3", "a2"} << QStringList{"a2", "A 3", "b"};
    QTest::newRow("equal keys, older first")
        << QStringList{"N1", "N01", "N001"} << QStringList{"N1", "N01", "N001"};
    QTest::newRow("equal keys made the other way")
        << QStringList{"N001", "N1"} << QStringList{"N001", "N1"};
    QTest::newRow("signs") << QStringList{"P+2", "P-1", "P1"} << QStringList{"P1", "P+2", "P-1"};
    QTest::newRow("long names apart late, short ones early")
        << QStringList{"Long name 7b", "Long name 10", "Long name 7a", "Lo", "Long name 7", "Long"}
        << QStringList{"Lo", "Long", "Long name 7", "Long name 7a", "Long name 7b", "Long name 10"};
    // Null units after a key's end pack as the zeros after it do.
    const QString withNull = QStringLiteral("N") + QChar(QChar::Null);
    QTest::newRow("a key before the same key going on with nulls")
        << QStringList{withNull + QChar(QChar::Null), withNull, "N"}
        << QStringList{"N", withNull, withNull + QChar(QChar::Null)};
  }
  void copiesInNameOrder() {
    QFETCH(QStringList, made);
    QFETCH(QStringList, expected);
    scriptedPresenter presenter;
    document doc;
    std::vector<abstractEntity *> list;
    for (int i = 0; i < made.size(); ++i)
      list.insert(list.begin(), node(doc, made[i], vector3(i, 0, 0)));
    entityUpdater().flushPendingUpdates();
    call_t c;
    c.copies = 1;
    c.after = true;
    c.translation = vector3(0, 0, 1);
    c.run(doc, list);
    QCOMPARE(doc.nodeModel->count(), 2 * made.size());
    QStringList sources;
    for (int row = made.size(); row < doc.nodeModel->count(); ++row) {
      const auto *copy = static_cast<objNode *>(doc.nodeModel->entityAt(row));
      sources << made.at(int(std::lround(copy->computedPosition().x())));
    }
    QCOMPARE(sources, expected);
  }

  // n copies of a rotation by 360/n: copy n of every node lands on its
  // source and merges into it, so do the member copies n, and the load
  // gets no copy n. One Undo takes it all back, reference moves included.
  void fullTurnConsolidates() {
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(1, 0, 0));
    objNode *b = node(doc, "B", vector3(2, 0, 0));
    objMember *m = member(doc, "M1", a, b);
    objNodeLoad *load = doc.nodeLoadModel->createEntity("NL1");
    load->setNode(b);
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    call_t c;
    c.copies = 4;
    c.rotate = true;
    c.angle = 90;
    c.consolidate = true;
    c.run(doc, {a, b, m, load});
    entityUpdater().flushPendingUpdates();
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(doc.nodeModel->count(), 2 + 6);
    QCOMPARE(doc.memberModel->count(), 1 + 3);
    QCOMPARE(doc.nodeLoadModel->count(), 1 + 3);
    QCOMPARE(doc.nodeModel->rowOf(a), 0);
    for (int row = 0; row < doc.memberModel->count(); ++row) {
      auto *mm = static_cast<objMember *>(doc.memberModel->entityAt(row));
      QVERIFY(doc.nodeModel->rowOf(mm->nodeA) >= 0 && doc.nodeModel->rowOf(mm->nodeB) >= 0);
    }
    doc.undo();
    QVERIFY(!doc.canUndo());
    QCOMPARE(doc.nodeModel->count(), 2);
    QCOMPARE(doc.memberModel->count(), 1);
    QCOMPARE(doc.nodeLoadModel->count(), 1);
    QCOMPARE(m->nodeA, a);
    QCOMPARE(a->link->dependants.toVector(), std::vector<abstractEntity *>{m});
  }

  // Two listed nodes that already coincide: with consolidation the later
  // one merges into the earlier, and so do their copies; a pair that may
  // not merge (different supports) is kept, reported and warned about.
  void coincidentListedNodes_data() {
    QTest::addColumn<bool>("sameSupport");
    QTest::newRow("mergeable") << true;
    QTest::newRow("different supports") << false;
  }
  void coincidentListedNodes() {
    QFETCH(bool, sameSupport);
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(0, 0, 0.0005));
    objNode *e = node(doc, "E", vector3(4, 0, 0));
    objMember *m = member(doc, "M1", b, e);
    objNodeLoad *load = doc.nodeLoadModel->createEntity("NL1");
    load->setNode(b);
    if (!sameSupport)
      b->setDOF(doc.dofModel->createEntity("Fixed"));
    entityUpdater().flushPendingUpdates();
    openedReports reports;
    call_t c;
    c.copies = 1;
    c.after = true;
    c.translation = vector3(0, 5, 0);
    c.consolidate = true;
    c.run(doc, {a, b, e, m});
    entityUpdater().flushPendingUpdates();
    if (sameSupport) {
      QVERIFY(presenter.shown.isEmpty());
      QCOMPARE(doc.nodeModel->count(), 2 + 2);
      QCOMPARE(doc.nodeModel->rowOf(b), -1);
      QCOMPARE(m->nodeA, a);
      QCOMPARE(load->node, a); // loads follow a merged node too
      auto *copy = static_cast<objMember *>(doc.memberModel->findByName("M2"));
      QCOMPARE(copy->nodeA, nodeNamed(doc, "A_(2)"));
    } else {
      QCOMPARE(presenter.texts(), QStringList{"Some coincident nodes could not be consolidated."});
      QCOMPARE(reports.titles(), QStringList{"Consolidation failure report"});
      // Only the list that is not empty.
      QCOMPARE(
          openedReports::paragraphs(reports.windows().first()),
          QList<QStringList>({{"Coincident nodes"},
                              {"The following nodes are coincident but could not be consolidated."},
                              {"Node B", "Node B_(2)"}}));
      QCOMPARE(doc.nodeModel->count(), 3 + 3);
      QCOMPARE(m->nodeA, b);
    }
  }

  // A pair whose dependants do not all agree to be repointed changes
  // nothing of either node: no reference moves half-way.
  void refusingDependantLeavesPairWhole() {
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(0, 0, 0));
    objNode *e = node(doc, "E", vector3(1, 0, 0));
    objMember *m = member(doc, "M1", b, e);
    auto holder = std::make_unique<testEntity>("holder", 99);
    holder->addReference(b); // a dependant that cannot be repointed
    entityUpdater().flushPendingUpdates();
    call_t c;
    c.copies = 1;
    c.after = true;
    c.translation = vector3(0, 0, 1);
    c.consolidate = true;
    c.run(doc, {a, b, e, m});
    QCOMPARE(presenter.texts(), QStringList{"Some coincident nodes could not be consolidated."});
    QCOMPARE(m->nodeA, b);
    QVERIFY(doc.nodeModel->rowOf(b) >= 0);
    QVERIFY(b->hasDependant(m));
    QVERIFY(!a->hasDependant(m));

    // The quick edit's consolidation asks first as well.
    presenter.shown.clear();
    doc.selectList({b});
    doc.slot_mobile_selectionClear();
    QCOMPARE(m->nodeA, b);
    QVERIFY(doc.nodeModel->rowOf(b) >= 0);
    holder.reset();
  }

  // Parametric copies: every generated formula compiles, and the copies
  // follow the source node, the variables and the pivot node.
  void parametricCopies_data() {
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("mapTranslation");
    QTest::addColumn<QString>("secondFormula");
    QTest::newRow("translate before rotate")
        << true << false
        << QString("xrep:rotate(var\"xrep:rotmat1\",node\"N1\"+var\"d\"*2,node\"P\",rad(var\"ang\")"
                   "*2)");
    QTest::newRow("rotate then translate, rotated vector")
        << false << true
        << QString("xrep:rotate(var\"xrep:rotmat1\",node\"N1\",node\"P\",rad(var\"ang\")*2)"
                   "+var\"xrep:xfrmoff2\"");
  }
  void parametricCopies() {
    QFETCH(bool, before);
    QFETCH(bool, mapTranslation);
    QFETCH(QString, secondFormula);
    scriptedPresenter presenter;
    document doc;
    objNode *n1 = node(doc, "N1", vector3(1, 0, 0));
    objNode *pivot = node(doc, "P", vector3(0, 0, 0));
    absExpression *d = variable(doc, "d", "{0,0,1}");
    absExpression *ang = variable(doc, "ang", "90");
    entityUpdater().flushPendingUpdates();
    ptrarray<abstractEntity> created;
    call_t c;
    c.copies = 2;
    c.before = before;
    c.after = !before;
    c.rotate = true;
    c.mapTranslation = mapTranslation;
    c.translationVariable = d;
    c.rotationVariable = ang;
    c.rotationNode = pivot;
    c.run(doc, {n1}, &created);
    entityUpdater().flushPendingUpdates();
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    objNode *copy1 = nodeNamed(doc, "N2");
    objNode *copy2 = nodeNamed(doc, "N3");
    QVERIFY(copy1 && copy2);
    QCOMPARE(copy2->expressionText(), secondFormula);
    for (abstractEntity *e : created.items) {
      const absExpression *x = e->typeCode() == entityType::typeExpression
                                   ? static_cast<absExpression *>(e)
                                   : static_cast<objNode *>(e)->expression();
      QVERIFY2(x && x->isCompiled(), qPrintable(e->name()));
    }
    QVERIFY(doc.expressionModel->findByName("xrep:rotmat1"));
    // Rotations about +Z by 90 and 180 degrees about P. A rotated vector
    // maps the lift (0, 0, 1) to (-1, 0, 0) for the second copy.
    COMPARE_POSITION(copy1->computedPosition(), vector3(0, 1, 1));
    COMPARE_POSITION(copy2->computedPosition(),
                     mapTranslation ? vector3(-2, 0, 0) : vector3(-1, 0, 2));

    // The copies follow the source node, the variable and the pivot.
    n1->setPosition(vector3(2, 0, 0));
    entityUpdater().flushPendingUpdates();
    COMPARE_POSITION(copy1->computedPosition(), vector3(0, 2, 1));
    ang->setFormula("180");
    entityUpdater().flushPendingUpdates();
    COMPARE_POSITION(copy1->computedPosition(), vector3(-2, 0, 1));
    pivot->setPosition(vector3(1, 0, 0));
    entityUpdater().flushPendingUpdates();
    COMPARE_POSITION(copy1->computedPosition(), vector3(0, 0, 1));
    COMPARE_POSITION(copy2->computedPosition(),
                     mapTranslation ? vector3(1, 0, 0) : vector3(2, 0, 2));
  }

  // A copy whose name a formula was waiting for closes a cycle: A reads the
  // copy N2, N2 reads its source N1, N1 reads A. The formulas on it are
  // refused once A binds the name, as an edit closing it would be.
  void parametricCopyClosingACycle() {
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    a->setExpressionText("node\"N2\"+{0,0,1}");
    objNode *n1 = node(doc, "N1", vector3(0, 0, 0));
    n1->setExpressionText("node\"A\"+{1,0,0}");
    absExpression *d = variable(doc, "d", "{0,1,0}");
    entityUpdater().flushPendingUpdates();
    QVERIFY(!a->expression()->errorText().startsWith("Circular reference"));
    call_t c;
    c.copies = 1;
    c.before = true;
    c.translationVariable = d;
    c.run(doc, {n1});
    entityUpdater().flushPendingUpdates();
    objNode *n2 = nodeNamed(doc, "N2");
    QVERIFY(n2 && n2->expression());
    QTRY_VERIFY_WITH_TIMEOUT(a->expression()->errorText().startsWith("Circular reference: "),
                             10000);
    for (objNode *n : {a, n1, n2})
      QVERIFY2(n->expression()->errorText().startsWith("Circular reference: "),
               qPrintable(n->name() + ": " + n->expression()->errorText()));
    // Broken again, every position is computed.
    a->setExpressionText("{0,0,5}");
    entityUpdater().flushPendingUpdates();
    COMPARE_POSITION(n2->computedPosition(), vector3(1, 1, 5));
  }

  // Parametric copies without variables for the fixed parts: the frame and
  // numbers are written as text that reads back exactly.
  void parametricFrameNumbersReadBack() {
    scriptedPresenter presenter;
    document doc;
    objNode *n1 = node(doc, "N1", vector3(1234.5678, 0, 0));
    absExpression *d = variable(doc, "d", "{0,0,1}");
    entityUpdater().flushPendingUpdates();
    call_t c;
    c.copies = 1;
    c.after = c.rotate = true;
    c.angle = 30;
    c.centre = vector3(0.1, 0, 0);
    c.translationVariable = d;
    c.run(doc, {n1});
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(
        nodeNamed(doc, "N2")->expressionText(),
        QString("xrep:rotate(var\"xrep:rotmat1\",node\"N1\",{0.1,0,0},%1)+var\"d\"*1")
            .arg(QString::number(30 * 0.017453292519943295, 'g', QLocale::FloatingPointShortest)));
    QCOMPARE(static_cast<absExpression *>(doc.expressionModel->findByName("xrep:rotmat1"))
                 ->formulaText(),
             QString("0,0,1,0,1,0,-1,0,0"));
  }

  // The copies of many sources: the formula of each copy is compiled once
  // and bound to each source, and must be exactly what compiling its own
  // text gives (text, parts, code, references, values), for names of
  // several shapes, a pivot that is itself listed (first in name order), and each kind of
  // offset. The saved model is the same when every definition is compiled
  // afresh from its text; Undo takes everything back.
  void parametricCopiesAsCompiled_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("pattern"); // %1 the source's name, %2 the copy
    QTest::newRow("turn, fixed offset")
        << 0
        << QString("xrep:rotate(var\"xrep:rotmat1\",node\"%1\",{0,0,0},rad(var\"ang\")*%2)"
                   "+{0,0,3}*%2");
    QTest::newRow("variable offset") << 1 << QString("node\"%1\"+var\"d\"*%2");
    QTest::newRow("turn about a listed node")
        << 2
        << QString("xrep:rotate(var\"xrep:rotmat1\",node\"%1\",node\"A\",rad(var\"ang\")*%2)"
                   "+var\"d\"*%2");
    QTest::newRow("member frame, turned offset")
        << 3
        << QString("xrep:rotate(var\"xrep:rotmat1\",node\"%1\",{0,0,0},rad(var\"ang\")*%2)"
                   "+var\"xrep:xfrmoff%2\"");
  }
  void parametricCopiesAsCompiled() {
    QFETCH(int, shape);
    QFETCH(QString, pattern);
    scriptedPresenter presenter;
    document doc;
    const QStringList names{"A", "b 2", "\u00c4x", "N10", "a_b", "n9"};
    std::vector<abstractEntity *> listed;
    for (int i = 0; i < names.size(); ++i)
      listed.push_back(node(doc, names[i], vector3(i, i % 2, 0)));
    objMember *frame = member(doc, "F", nodeNamed(doc, "A"), nodeNamed(doc, "N10"));
    absExpression *d = variable(doc, "d", "{0,0,1}");
    absExpression *ang = variable(doc, "ang", "30");
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    const QByteArray before = savedText(doc);
    constexpr int copies = 3;
    call_t c;
    c.copies = copies;
    c.after = true;
    c.translation = vector3(0, 0, 3);
    if (shape >= 1)
      c.translationVariable = d;
    if (shape != 1) {
      c.rotate = true;
      c.rotationVariable = ang;
    }
    if (shape == 2)
      c.rotationNode = nodeNamed(doc, "A");
    if (shape == 3) {
      c.rotationMember = frame;
      c.mapTranslation = true;
    }
    ptrarray<abstractEntity> created;
    c.run(doc, listed, &created);
    entityUpdater().flushPendingUpdates();
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    std::vector<objNode *> made;
    for (abstractEntity *e : created.items)
      if (e->typeCode() == entityType::typeNode)
        made.push_back(static_cast<objNode *>(e));
    QCOMPARE(int(made.size()), copies * int(names.size()));
    // Copy by copy, one formula for each source.
    for (int k = 1; k <= copies; ++k) {
      QStringList expected, got;
      for (const QString &name : names)
        expected << pattern.arg(name).arg(k);
      for (int i = 0; i < names.size(); ++i)
        got << made[std::size_t((k - 1) * names.size() + i)]->expressionText();
      expected.sort();
      got.sort();
      QCOMPARE(got, expected);
    }
    // Names, not the copies: Undo deletes them.
    std::vector<QString> bound, madeNames;
    for (const objNode *copy : made) {
      bound.push_back(definitionParts(copy));
      madeNames.push_back(copy->name());
    }
    const QByteArray saved = savedText(doc);

    doc.undo();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(savedText(doc), before);
    QCOMPARE(doc.nodeModel->count(), int(names.size()));
    QCOMPARE(d->link->dependants.size(), 0);
    QCOMPARE(ang->link->dependants.size(), 0);

    // Made again, each definition compiled from its text by the compiler.
    c.run(doc, listed);
    entityUpdater().flushPendingUpdates();
    QCOMPARE(savedText(doc), saved);
    for (std::size_t i = 0; i < madeNames.size(); ++i) {
      objNode *copy = nodeNamed(doc, madeNames[i]);
      const QString text = copy->expressionText();
      copy->setExpressionText(QString());
      copy->setExpressionText(text);
    }
    entityUpdater().flushPendingUpdates();
    for (std::size_t i = 0; i < madeNames.size(); ++i)
      QCOMPARE(definitionParts(nodeNamed(doc, madeNames[i])), bound[i]);
    QCOMPARE(savedText(doc), saved);
  }

  // A formula the engine writes that does not compile is a failure: nothing
  // is left behind and the user is told.
  void uncompilableFormulaChangesNothing() {
    scriptedPresenter presenter;
    document doc;
    objNode *n1 = node(doc, "N1", vector3(1, 0, 0));
    absExpression ghost("ghost"); // held by no table: its name resolves to nothing
    ghost.setFormula("{1,0,0}");
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    const int expressions = doc.expressionModel->count();
    ptrarray<abstractEntity> created;
    call_t c;
    c.copies = 2;
    c.after = true;
    c.translationVariable = &ghost;
    c.run(doc, {n1}, &created);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(presenter.texts().at(0).startsWith("Transreplication cannot be performed"));
    QCOMPARE(doc.nodeModel->count(), 1);
    QCOMPARE(doc.expressionModel->count(), expressions);
    QVERIFY(created.items.empty());
    QVERIFY(!doc.canUndo());
  }
};

ORMO_TEST(tst_transreplicate)
#include "tst_transreplicate.moc"
