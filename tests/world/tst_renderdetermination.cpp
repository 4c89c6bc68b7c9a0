// What a view renders: which nodes, members and loads are placed, under
// which key, in which key order, and the masters of the selection.

#include "ormotest.h"
#include "world/renderdetail.h"
#include "world/renderdetermination.h"
#include "world_modelfixture.h"

#include <algorithm>

namespace {
std::vector<abstractEntity *> keysOf(const std::vector<renderBucket_t> &buckets) {
  std::vector<abstractEntity *> keys;
  for (const renderBucket_t &b : buckets)
    keys.push_back(b.key);
  return keys;
}

// The key of the bucket that holds the entity; the flag tells whether any does.
abstractEntity *bucketOf(const std::vector<renderBucket_t> &buckets, const object *e, bool *found) {
  for (const renderBucket_t &b : buckets)
    if (std::find(b.entities.begin(), b.entities.end(), e) != b.entities.end()) {
      *found = true;
      return b.key;
    }
  *found = false;
  return nullptr;
}
} // namespace

class tst_renderdetermination : public QObject {
  Q_OBJECT

private slots:
  void groupsVisitedByDecreasingAlpha() {
    worldModelFixture f;
    groupGroup *half = f.group("Half"), *opaque = f.group("Opaque"), *quarter = f.group("Quarter");
    half->nodeColour.setRgb(10, 10, 10, 128);
    opaque->nodeColour.setRgb(10, 10, 10, 255);
    quarter->nodeColour.setRgb(10, 10, 10, 64);
    // Member colours in the other order: each bucket list sorts its own way.
    half->memberColour.setRgb(10, 10, 10, 255);
    opaque->memberColour.setRgb(10, 10, 10, 64);
    quarter->memberColour.setRgb(10, 10, 10, 128);
    f.settle();
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    const auto nodeKeys = keysOf(d.nodesByGroup);
    const auto memberKeys = keysOf(d.membersByGroup);
    // Default groups of a new document may come along; only the order of
    // ours and the null entry's first place matter.
    QVERIFY(!nodeKeys.empty() && nodeKeys.front() == nullptr);
    QVERIFY(!memberKeys.empty() && memberKeys.front() == nullptr);
    auto order = [](const std::vector<abstractEntity *> &keys, abstractEntity *a,
                    abstractEntity *b) {
      return std::find(keys.begin(), keys.end(), a) < std::find(keys.begin(), keys.end(), b);
    };
    QVERIFY(order(nodeKeys, opaque, half) && order(nodeKeys, half, quarter));
    QVERIFY(order(memberKeys, half, quarter) && order(memberKeys, quarter, opaque));
  }

  void placementFollowsGroupStates() {
    worldModelFixture f;
    groupGroup *shown = f.group("Shown"), *hidden = f.group("Hidden"), *partly = f.group("Partly");
    groupGroup *note = f.group("Note");
    note->usage = groupGroup::usageAnnotation;
    objNode *loose = f.node("Loose", vector3(0, 0, 0));
    objNode *inHidden = f.node("InHidden", vector3(1, 0, 0));
    objNode *inShown = f.node("InShown", vector3(2, 0, 0));
    objNode *noted = f.node("Noted", vector3(3, 0, 0));
    inHidden->joinGroup(hidden);
    inShown->joinGroup(hidden);
    inShown->joinGroup(shown);
    // Partly shown and Annotation: the Annotation group wins whatever the
    // order of the memberships.
    noted->joinGroup(partly);
    noted->joinGroup(note);
    groupLoadcase *lc = f.loadcase("LC");
    objNodeLoad *onHidden = f.nodeLoad("OnHidden", inHidden, lc, vector3(0, 0, 1000));
    objNodeLoad *onShown = f.nodeLoad("OnShown", inShown, lc, vector3(0, 0, 1000));
    f.settle();
    f.setGroupState(hidden, 0);
    f.setGroupState(partly, 1);
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    bool found = false;
    QCOMPARE(bucketOf(d.nodesByGroup, loose, &found), nullptr);
    QVERIFY(found);
    QCOMPARE(bucketOf(d.nodesByGroup, inShown, &found), shown);
    QCOMPARE(bucketOf(d.nodesByGroup, noted, &found), note);
    bucketOf(d.nodesByGroup, inHidden, &found);
    QVERIFY(!found);
    QVERIFY(!d.isNodeRendered(inHidden));
    QVERIFY(d.isNodeRendered(inShown) && d.isNodeRendered(loose));
    QVERIFY(std::is_sorted(d.nodes.begin(), d.nodes.end(), std::less<const void *>()));
    // Loads on a node that is not placed are not drawn either.
    QVERIFY(onShown->isRendered(d.nodeLoads));
    QVERIFY(!onHidden->isRendered(d.nodeLoads));
  }

  void nodeFlags_data() {
    QTest::addColumn<bool>("nodes");
    QTest::addColumn<bool>("supports");
    QTest::addColumn<bool>("plainDrawn");
    QTest::addColumn<bool>("supportedDrawn");
    QTest::newRow("nodes") << true << false << true << true;
    QTest::newRow("supports only") << false << true << false << true;
    QTest::newRow("neither") << false << false << false << false;
  }
  void nodeFlags() {
    QFETCH(bool, nodes);
    QFETCH(bool, supports);
    QFETCH(bool, plainDrawn);
    QFETCH(bool, supportedDrawn);
    worldModelFixture f;
    objNode *plain = f.node("Plain", vector3(0, 0, 0));
    objNode *supported = f.node("Supported", vector3(1, 0, 0));
    groupGroup *g = f.group("G"); // a node is valid only in a group
    plain->joinGroup(g);
    supported->joinGroup(g);
    objDOF *fixed = f.doc.dofModel->createEntity(QStringLiteral("Fixed"));
    supported->setDOF(fixed);
    groupLoadcase *lc = f.loadcase("LC");
    objNodeLoad *load = f.nodeLoad("L", plain, lc, vector3(0, 0, 1000));
    f.settle();
    f.settings->flag[displaySettings::nodes] = nodes;
    f.settings->flag[displaySettings::supports] = supports;
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    bool found = false;
    bucketOf(d.nodesByGroup, plain, &found);
    QCOMPARE(found, plainDrawn);
    bucketOf(d.nodesByGroup, supported, &found);
    QCOMPARE(found, supportedDrawn);
    // Placed either way, so the load on it is still drawn.
    QVERIFY(d.isNodeRendered(plain) && d.isNodeRendered(supported));
    QVERIFY(load->isRendered(d.nodeLoads));
  }

  void loadsUnderFirstShownLoadcase() {
    worldModelFixture f;
    objNode *n = f.node("N", vector3(0, 0, 0));
    n->joinGroup(f.group("G"));
    groupLoadcase *a = f.loadcase("A"), *b = f.loadcase("B"), *hidden = f.loadcase("Hidden");
    objNodeLoad *both = f.nodeLoad("Both", n, a, vector3(0, 0, 1000));
    both->joinLoadcase(b);
    objNodeLoad *none = f.nodeLoad("None", n, nullptr, vector3(0, 0, 1000));
    objNodeLoad *onlyHidden = f.nodeLoad("OnlyHidden", n, hidden, vector3(0, 0, 1000));
    f.settle();
    f.setLoadcaseShown(hidden, false);
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    int placements = 0;
    for (const renderBucket_t &bucket : d.nodeLoadsByCase)
      placements += int(std::count(bucket.entities.begin(), bucket.entities.end(), both));
    QCOMPARE(placements, 1);
    bool found = false;
    // The load keeps its loadcases in address order: the first shown of them.
    QCOMPARE(bucketOf(d.nodeLoadsByCase, both, &found), both->loadcases.items.front());
    QCOMPARE(bucketOf(d.nodeLoadsByCase, none, &found), nullptr);
    QVERIFY(found);
    bucketOf(d.nodeLoadsByCase, onlyHidden, &found);
    QVERIFY(!found);
    // Off: nothing at all.
    f.settings->flag[displaySettings::nodeloads] = false;
    determineRender(f.doc, *f.settings, d);
    QVERIFY(d.nodeLoads.empty() && d.nodeLoadsByCase.empty());
  }

  void mastersAreLastOfEachType() {
    worldModelFixture f;
    objNode *n1 = f.node("N1", vector3(0, 0, 0)), *n2 = f.node("N2", vector3(1, 0, 0));
    objMember *m1 = f.member("M1", n1, n2);
    f.settle();
    f.doc.selectList({n1, m1, n2});
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    QCOMPARE(d.masters, (std::vector<abstractEntity *>{n2, m1}));
  }
};

ORMO_TEST(tst_renderdetermination)
#include "tst_renderdetermination.moc"
