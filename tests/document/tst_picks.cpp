// The document's side of picking in the 3D view: the current pick and its
// tips, the entities shown in property windows and pointed out for a while,
// the context menu's editors, and that none of them outlives an entity that
// leaves its model.

#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/structuremodels.h"

#include <QAction>
#include <QSignalSpy>

namespace {
// Nodes A (0,0,0) and B (4,0,0), member M from A to B, node C alone, DOF D;
// the nodes in group G.
struct frame_t {
  explicit frame_t(document &doc) {
    a = doc.nodeModel->createEntity(QStringLiteral("A"));
    b = doc.nodeModel->createEntity(QStringLiteral("B"));
    b->setPosition(vector3(4, 0, 0));
    c = doc.nodeModel->createEntity(QStringLiteral("C"));
    c->setPosition(vector3(0, 4, 0));
    m = doc.memberModel->createEntity(QStringLiteral("M"));
    m->setNodeA(a);
    m->setNodeB(b);
    d = doc.dofModel->createEntity(QStringLiteral("D"));
    // A node in no group is not valid, and a member end needs valid nodes.
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    for (objNode *n : {a, b, c})
      n->joinGroup(g);
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  objNode *a, *b, *c;
  objMember *m;
  objDOF *d;
};

nearestSnap_t snapOf(const abstractEntity *e, quint32 second, const vector3 &at) {
  nearestSnap_t s;
  s.identity = e ? e->identity : 0;
  s.secondIdentity = second;
  s.position = at;
  return s;
}

// What a view learns from the document about a pick.
struct tipSpies_t {
  explicit tipSpies_t(document &doc)
      : tooltip(&doc, &document::signal_worldTooltip),
        statustip(&doc, &document::signal_worldStatustip),
        redraw(&doc, &document::signal_redrawViewHighlights) {}
  QSignalSpy tooltip, statustip, redraw;
  int total() const { return int(tooltip.count() + statustip.count() + redraw.count()); }
};
} // namespace

class tst_picks : public QObject {
  Q_OBJECT

private slots:
  // Second pick after a first one: only a change of entity or part is told.
  void samePickAgainEmitsNothing_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("firstName");
    QTest::addColumn<double>("firstX");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("secondName");
    QTest::addColumn<double>("secondX");
    QTest::addColumn<bool>("told");
    QTest::addColumn<int>("part");
    QTest::newRow("node twice") << "A" << 0 << 0.0 << "A" << 0 << 0.5 << false << 0;
    QTest::newRow("member end A twice") << "M" << 1 << 0.5 << "M" << 1 << 1.5 << false << 1;
    // The part comes from the pick point when the pick names none.
    QTest::newRow("end A by point, then by name")
        << "M" << 0 << 1.0 << "M" << 1 << 1.0 << false << 1;
    QTest::newRow("end A, then end B") << "M" << 1 << 1.0 << "M" << 2 << 3.0 << true << 2;
    QTest::newRow("end B by point after end A") << "M" << 1 << 1.0 << "M" << 0 << 3.5 << true << 2;
    QTest::newRow("node, then member") << "A" << 0 << 0.0 << "M" << 0 << 1.0 << true << 1;
  }
  void samePickAgainEmitsNothing() {
    QFETCH(QString, first);
    QFETCH(int, firstName);
    QFETCH(double, firstX);
    QFETCH(QString, second);
    QFETCH(int, secondName);
    QFETCH(double, secondX);
    QFETCH(bool, told);
    QFETCH(int, part);
    document doc;
    frame_t f(doc);
    auto named = [&](const QString &n) -> abstractEntity * {
      return n == QLatin1String("M") ? static_cast<abstractEntity *>(f.m) : f.a;
    };
    doc.slot_worldPicked(snapOf(named(first), quint32(firstName), vector3(firstX, 0, 0)));
    tipSpies_t spies(doc);
    doc.slot_worldPicked(snapOf(named(second), quint32(secondName), vector3(secondX, 0, 0)));
    QCOMPARE(spies.total(), told ? 3 : 0);
    QCOMPARE(doc.currentPick.entity, named(second));
    QCOMPARE(doc.currentPick.part, part);
    if (told) {
      abstractEntity *e = named(second);
      QCOMPARE(spies.tooltip.at(0).at(0).toString(), e->entityInfoHtml(part));
      QCOMPARE(spies.statustip.at(0).at(0).toString(), e->pickLabel(part));
    }
  }

  // Identities of kinds the views draw nothing pickable of (a DOF, a drawable
  // flexure, an unknown serial, nothing): the pick and both tips are cleared.
  void undrawnIdentityClearsPickAndTips_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("DOF") << 0;
    QTest::newRow("drawable flexure") << 1;
    QTest::newRow("node serial no node has") << 2;
    QTest::newRow("nothing") << 3;
  }
  void undrawnIdentityClearsPickAndTips() {
    QFETCH(int, kind);
    document doc;
    frame_t f(doc);
    doc.slot_worldPicked(snapOf(f.m, 2, vector3(3, 0, 0)));
    QCOMPARE(doc.currentPick.entity, f.m);
    const abstractEntity::identity_t ids[] = {
        f.d->identity, abstractEntity::identity_t(entityType::typeFlexureObject) << 24 | 1,
        abstractEntity::identity_t(entityType::typeNode) << 24 | 0xFFFFF0, 0};
    tipSpies_t spies(doc);
    nearestSnap_t s;
    s.identity = ids[kind];
    doc.slot_worldPicked(s);
    QVERIFY(!doc.currentPick.entity);
    QCOMPARE(doc.currentPick.part, 0);
    QCOMPARE(spies.tooltip.count(), 1);
    QCOMPARE(spies.tooltip.at(0).at(0).toString(), QString());
    QCOMPARE(spies.statustip.count(), 1);
    QCOMPARE(spies.statustip.at(0).at(0).toString(), QString());
    QCOMPARE(spies.redraw.count(), 1);
  }

  // An intersection snap names a second entity: both tips show the snap's
  // own description, and a change of the second entity alone is a new pick.
  void secondEntityShowsTheSnapDescription() {
    document doc;
    frame_t f(doc);
    nearestSnap_t s = snapOf(f.a, f.c->identity, vector3());
    s.description = QStringLiteral("Intersection of A and C");
    s.constructionExpression = QStringLiteral("x");
    tipSpies_t spies(doc);
    doc.slot_worldPicked(s);
    QCOMPARE(doc.currentPick.entity, f.a);
    QCOMPARE(doc.currentPick.second, f.c);
    QCOMPARE(doc.currentPick.text, QStringLiteral("x"));
    QCOMPARE(spies.tooltip.at(0).at(0).toString(), s.description);
    QCOMPARE(spies.statustip.at(0).at(0).toString(), s.description);
    s.secondIdentity = f.b->identity;
    doc.slot_worldPicked(s);
    QCOMPARE(doc.currentPick.second, f.b);
    QCOMPARE(spies.redraw.count(), 2);
  }

  void windowPointingAtAnEntityPicksItWholly() {
    document doc;
    frame_t f(doc);
    doc.slot_worldPicked(snapOf(f.m, 2, vector3(3, 0, 0)));
    tipSpies_t spies(doc);
    doc.slot_objectPicked(f.m->identity);
    QCOMPARE(doc.currentPick.entity, f.m);
    QCOMPARE(doc.currentPick.part, 0);
    QCOMPARE(spies.statustip.at(0).at(0).toString(), f.m->pickLabel(0));
    doc.slot_objectPicked(f.d->identity); // a DOF is no world object
    QVERIFY(!doc.currentPick.entity);
    QCOMPARE(spies.tooltip.at(1).at(0).toString(), QString());
  }

  void clickCarriesThePickOnlyWhenThereIsOne() {
    document doc;
    frame_t f(doc);
    QSignalSpy clicked(&doc, &document::signal_objectClickedReference);
    mouseClicked_t click;
    doc.slot_worldClicked(&click);
    doc.slot_worldPicked(snapOf(f.a, 0, vector3()));
    doc.slot_worldClicked(&click);
    QCOMPARE(clicked.count(), 2);
    QVERIFY(!clicked.at(0).at(1).value<const nearestObject_t *>());
    QCOMPARE(clicked.at(1).at(1).value<const nearestObject_t *>(), &doc.currentPick);
  }

  // Two windows showing one node hold it twice: closing one keeps it shown.
  void viewedEntitiesCountWindows() {
    document doc;
    frame_t f(doc);
    doc.slot_currentEntity(f.a, true);
    doc.slot_currentEntity(f.a, true);
    doc.slot_currentEntity(f.b, true);
    doc.slot_currentEntity(f.a, false);
    QCOMPARE(doc.viewedEntities.items, (std::vector<abstractEntity *>{f.a, f.b}));
    doc.slot_currentEntity(f.c, false); // not shown: nothing goes
    doc.slot_currentEntity(f.a, false);
    QCOMPARE(doc.viewedEntities.items, (std::vector<abstractEntity *>{f.b}));
  }

  // Shown-entity changes made as one step (nested) end as the same calls one
  // at a time do, including take-backs of what is not shown, with one
  // redraw at the outermost end; a step without changes redraws nothing.
  void viewedChangesAsOneStep() {
    document doc;
    frame_t f(doc);
    const std::vector<std::pair<abstractEntity *, bool>> calls{
        {f.a, false}, {f.c, true},  {f.a, true}, {f.b, false}, {f.d, false},
        {f.b, false}, {f.a, false}, {f.b, true}, {f.c, false}, {f.c, false}};
    auto start = [&] {
      doc.viewedEntities.clear();
      for (abstractEntity *e : {f.a, f.b, f.a, f.c})
        doc.slot_currentEntity(e, true);
    };
    start();
    for (const auto &call : calls)
      doc.slot_currentEntity(call.first, call.second);
    const std::vector<abstractEntity *> expected(doc.viewedEntities.items.begin(),
                                                 doc.viewedEntities.items.end());
    QCOMPARE(expected, (std::vector<abstractEntity *>{f.a, f.b}));

    start();
    QSignalSpy redraw(&doc, &document::signal_redrawViewHighlights);
    doc.beginViewedChanges();
    doc.beginViewedChanges();
    for (const auto &call : calls)
      doc.slot_currentEntity(call.first, call.second);
    doc.endViewedChanges();
    QCOMPARE(redraw.count(), 0);
    doc.endViewedChanges();
    QCOMPARE(doc.viewedEntities.items, expected);
    QCOMPARE(redraw.count(), 1);

    doc.beginViewedChanges();
    doc.slot_currentEntity(f.d, false);
    doc.endViewedChanges();
    QCOMPARE(redraw.count(), 1);
  }

  // Three quick locates: each expires on its own timer, oldest first. The
  // state is read at each expiry, so no assertion depends on timing.
  void locatesExpireOldestFirst() {
    document doc;
    frame_t f(doc);
    doc.locateLifetime = 40;
    std::vector<std::vector<abstractEntity *>> seen;
    connect(&doc, &document::signal_redrawRealTime, &doc,
            [&]() { seen.push_back(doc.locatedEntities.items.toVector()); });
    doc.slot_locateEntity(f.a);
    doc.slot_locateEntity(f.b);
    doc.slot_locateEntity(f.m);
    QCOMPARE(doc.locatedEntities.items, (std::vector<abstractEntity *>{f.m, f.b, f.a}));
    QTRY_VERIFY(doc.locatedEntities.items.empty());
    using list = std::vector<abstractEntity *>;
    const std::vector<list> expected = {list{f.a},      list{f.b, f.a}, list{f.m, f.b, f.a},
                                        list{f.m, f.b}, list{f.m},      list{}};
    QCOMPARE(seen, expected);
  }

  // An entry purged before its time does not shorten the others': the
  // purged one's expiry takes nothing, each other entry waits for its own.
  void purgedLocateLeavesTheOthersTheirTime() {
    document doc;
    frame_t f(doc);
    doc.locateLifetime = 40;
    doc.slot_locateEntity(f.c);
    doc.locateLifetime = 600000; // stays for the whole test
    doc.slot_locateEntity(f.b);
    doc.locateLifetime = 40; // armed after C's: expires after it
    doc.slot_locateEntity(f.a);
    QVERIFY(doc.deleteEntities(ptrarray<abstractEntity>({f.c})));
    QTRY_VERIFY(doc.locatedEntities.items.size() < 2);
    QCOMPARE(doc.locatedEntities.items, (std::vector<abstractEntity *>{f.b}));
  }

  void locateFliesOnlyToWorldObjects() {
    document doc;
    frame_t f(doc);
    QSignalSpy there(&doc, &document::signal_takeMeThere);
    doc.slot_locateEntity(f.d);
    QCOMPARE(there.count(), 0);
    doc.slot_locateEntity(f.b);
    QCOMPARE(there.count(), 1);
    QCOMPARE(there.at(0).at(0).value<vector3>(), vector3(4, 0, 0));
    doc.slot_popLocateEntity();
    QCOMPARE(doc.locatedEntities.items, (std::vector<abstractEntity *>{f.b}));
  }

  void menuOpensOnlyListedEntries_data() {
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<int>("opened"); // index into the list, -1 for none
    QTest::newRow("first") << QVariant(0) << 0;
    QTest::newRow("second") << QVariant(1) << 1;
    QTest::newRow("beyond the list") << QVariant(2) << -1;
    QTest::newRow("negative") << QVariant(-1) << -1;
    QTest::newRow("not a number") << QVariant(QStringLiteral("one")) << -1;
    QTest::newRow("no data") << QVariant() << -1;
  }
  void menuOpensOnlyListedEntries() {
    QFETCH(QVariant, data);
    QFETCH(int, opened);
    document doc;
    frame_t f(doc);
    doc.worldMenuCandidates = {f.m, f.a};
    QAction action;
    action.setData(data);
    connect(&action, &QAction::triggered, &doc, &document::slot_worldMenu_openEditor);
    QSignalSpy open(&doc, &document::signal_openEditor);
    action.trigger();
    QCOMPARE(open.count(), opened < 0 ? 0 : 1);
    if (opened >= 0)
      QCOMPARE(open.at(0).at(0).value<abstractEntity *>(), doc.worldMenuCandidates[size_t(opened)]);
    // Called other than from an action: nothing.
    doc.slot_worldMenu_openEditor();
    QCOMPARE(open.count(), opened < 0 ? 0 : 1);
  }

  // An entity that leaves its model leaves the pick, the shown, located and
  // menu sets with it, whether it was deleted or its creation undone.
  void leavingEntityLeavesEverySet_data() {
    QTest::addColumn<bool>("byUndo");
    QTest::newRow("deleted") << false;
    QTest::newRow("creation undone") << true;
  }
  void leavingEntityLeavesEverySet() {
    QFETCH(bool, byUndo);
    document doc;
    frame_t f(doc);
    objNode *n = doc.nodeModel->createEntity(QStringLiteral("N"));
    n->setPosition(vector3(0, 0, 4));
    entityUpdater().flushPendingUpdates();
    for (abstractEntity *e :
         {static_cast<abstractEntity *>(n), static_cast<abstractEntity *>(f.c)}) {
      doc.slot_currentEntity(e, true);
      doc.slot_locateEntity(e);
      doc.worldMenuCandidates.push_back(e);
    }
    doc.slot_worldPicked(snapOf(n, 0, vector3(0, 0, 4)));
    QCOMPARE(doc.currentPick.entity, n);
    if (byUndo)
      doc.undo();
    else
      QVERIFY(doc.deleteEntities(ptrarray<abstractEntity>({n})));
    QCOMPARE(doc.nodeModel->rowOf(n), -1);
    QVERIFY(!doc.currentPick.entity);
    const std::vector<abstractEntity *> onlyC{f.c};
    QCOMPARE(doc.viewedEntities.items, onlyC);
    QCOMPARE(doc.locatedEntities.items, onlyC);
    // The menu's entries keep their indexes: the departed one is a null.
    const std::vector<abstractEntity *> menuAfter{nullptr, f.c};
    QCOMPARE(doc.worldMenuCandidates, menuAfter);
  }
};

ORMO_TEST(tst_picks)
#include "tst_picks.moc"
