#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objresults.h"
#include "fileformat/modelwriter.h"
#include "models/modelcombination.h"
#include "models/modelloadcase.h"
#include "models/modelnaturalmode.h"
#include "models/modelnode.h"
#include "models/structuremodels.h"
#include "results/superposition.h"

#include <QTemporaryDir>

namespace {
vector6 six(double a, double b = 0, double c = 0, double d = 0, double e = 0, double f = 0) {
  vector6 v;
  const double x[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i)
    v[i] = x[i];
  return v;
}

// Nodes A (0,0,0), B (4,0,0), C (0,4,0), a stray node S in no group (not
// valid); member M from A to B with a section type of area 0.01 m^2 and
// moduli 0.001 m^3; loadcases L1, L2, L3 and combination C1.
struct fixture_t {
  document doc;
  objNode *a, *b, *c, *stray;
  objMember *m;
  groupLoadcase *l1, *l2, *l3;
  groupCombination *comb;

  fixture_t() {
    installSuperposition();
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    a = doc.nodeModel->createEntity(QStringLiteral("A"));
    b = doc.nodeModel->createEntity(QStringLiteral("B"));
    b->setPosition(vector3(4, 0, 0));
    c = doc.nodeModel->createEntity(QStringLiteral("C"));
    c->setPosition(vector3(0, 4, 0));
    stray = doc.nodeModel->createEntity(QStringLiteral("S"));
    for (objNode *n : {a, b, c})
      n->joinGroup(g);
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T"));
    type->setSection(static_cast<absSection *>(
        doc.sectionModel->findByName(QStringLiteral("Special: Rigid Link"))));
    type->setArea(0.01);
    type->setZxx(0.001);
    type->setZyy(0.001);
    m = doc.memberModel->createEntity(QStringLiteral("M"));
    m->setNodeA(a);
    m->setNodeB(b);
    memberAxis_t axis;
    axis.mode = memberAxis_t::modeZ;
    m->setAxis(axis);
    m->setSectionType(type);
    m->joinGroup(g);
    l1 = doc.loadcaseModel->createEntity(QStringLiteral("L1"));
    l2 = doc.loadcaseModel->createEntity(QStringLiteral("L2"));
    l3 = doc.loadcaseModel->createEntity(QStringLiteral("L3"));
    comb = doc.combinationModel->createEntity(QStringLiteral("C1"));
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  ~fixture_t() { setSuperposeFunction(nullptr); }

  static void displace(groupResult *lc, objNode *n, const vector3 &offset, const vector3 &rot) {
    auto *row = new abstractDisplacement;
    row->node = n;
    row->offset = offset;
    row->rotation = rot;
    lc->addDisplacement(row, true);
  }
  static void react(groupResult *lc, objNode *n, const vector3 &force, const vector3 &moment) {
    auto *row = new abstractReaction;
    row->node = n;
    row->force = force;
    row->moment = moment;
    lc->addReaction(row, true);
  }
  // Station i carries base * (i + 1) in every component's own place.
  static abstractFEM *forces(groupResult *lc, objMember *member, int stations, double base,
                             int deflectionStations = -1) {
    auto *row = new abstractFEM;
    row->member = member;
    for (int i = 0; i < stations; ++i)
      row->actions.push_back(six(base * (i + 1), 0, 0, 0, 0, -base * (i + 1)));
    for (int i = 0; i < (deflectionStations < 0 ? stations : deflectionStations); ++i)
      row->deflections.push_back(six(0, 0, base * 0.001 * (i + 1)));
    for (int k = 0; k < 12; ++k)
      row->globalEndForces[k] = base * k;
    lc->addMemberForce(row, true);
    return row;
  }
  std::size_t drawables() const {
    return comb->displacementObjects.size() + comb->reactionObjects.size() +
           comb->memberForceObjects.size();
  }
};
} // namespace

// A combination's results: its terms' reactions, displacements and
// member-force stations times their factors, with drawables per row.
class tst_superposition : public QObject {
  Q_OBJECT

private slots:
  void sumsTheTerms() {
    fixture_t f;
    f.react(f.l1, f.a, vector3(1, 2, 3), vector3(4, 5, 6));
    f.displace(f.l1, f.a, vector3(0.001, 0, 0), vector3(0, 0, 0.01));
    f.displace(f.l1, f.b, vector3(0, 0.002, 0), vector3());
    f.displace(f.l1, f.stray, vector3(9, 9, 9), vector3()); // invalid node: left out
    f.forces(f.l1, f.m, 3, 1000);
    f.react(f.l2, f.a, vector3(10, 20, 30), vector3(40, 50, 60));
    f.displace(f.l2, f.b, vector3(0, 0.001, 0), vector3());
    f.displace(f.l2, f.c, vector3(0, 0, 0.004), vector3()); // only in the second term
    f.forces(f.l2, f.m, 3, -100);
    QVERIFY(f.comb->setFactor(f.l1, 2, false));
    QVERIFY(f.comb->setFactor(f.l2, -0.5, true));

    QCOMPARE(f.comb->reactionCount(), 1);
    const abstractReaction *r = f.comb->reactions->findByEntity(f.a);
    QVERIFY(r);
    QCOMPARE(r->resultCase, f.comb);
    QCOMPARE(r->force[0], 2 * 1 - 0.5 * 10);
    QCOMPARE(r->moment[2], 2 * 6 - 0.5 * 60);

    QCOMPARE(f.comb->displacementCount(), 3);
    QCOMPARE(f.comb->displacements->at(0)->node, f.a);
    QCOMPARE(f.comb->displacements->at(1)->node, f.b);
    QCOMPARE(f.comb->displacements->at(2)->node, f.c);
    QCOMPARE(f.comb->displacements->findByEntity(f.a)->rotation[2], 0.02);
    QCOMPARE(f.comb->displacements->findByEntity(f.b)->offset[1], 2 * 0.002 - 0.5 * 0.001);
    QCOMPARE(f.comb->displacements->findByEntity(f.c)->offset[2], -0.5 * 0.004);
    QVERIFY(!f.comb->displacements->findByEntity(f.stray));

    QCOMPARE(f.comb->memberForceCount(), 1);
    const abstractFEM *w = f.comb->memberForces->at(0);
    QCOMPARE(w->actions.size(), std::size_t(3));
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(w->actions[i][0], (2 * 1000 + 50) * (i + 1.0));
      QCOMPARE(w->deflections[i][2], (2 * 1.0 + 0.05) * (i + 1));
    }
    QCOMPARE(w->globalEndForces[11], (2 * 1000 + 50) * 11.0);
    // Maxima and stresses of the summed stations.
    QCOMPARE(w->maxActions[0], 2050 * 3.0);
    QCOMPARE(w->maxActions[5], 2050 * 3.0);
    QCOMPARE(w->maxStress, 2050 * 3.0 / 0.01 + 2050 * 3.0 / 0.001);
    QCOMPARE(w->stress.size(), std::size_t(3));
    // The end displacement rows are the combination's own.
    QCOMPARE(w->endA, f.comb->displacements->findByEntity(f.a));
    QCOMPARE(w->endB, f.comb->displacements->findByEntity(f.b));

    // One drawable per row, pointing at it.
    QCOMPARE(f.comb->displacementObjects.size(), std::size_t(3));
    QCOMPARE(f.comb->reactionObjects.size(), std::size_t(1));
    QCOMPARE(f.comb->memberForceObjects.size(), std::size_t(1));
    QCOMPARE(f.comb->displacementObjects[2]->result, f.comb->displacements->at(2));
    QCOMPARE(f.comb->memberForceObjects[0]->result, w);
    QCOMPARE(f.comb->amplificationFactor(), 1.0);

    // Superposing again gives the same sums, not twice them.
    f.comb->superpose();
    QCOMPARE(f.comb->displacementCount(), 3);
    QCOMPARE(f.comb->reactions->at(0)->force[0], -3.0);
  }

  // A term whose case holds no results empties the combination, whatever
  // its factor; the amplification stays 1 then.
  void aTermWithoutResultsEmpties_data() {
    QTest::addColumn<double>("emptyFactor");
    QTest::newRow("factor 1") << 1.0;
    QTest::newRow("factor rounding to 0") << 0.0004;
  }
  void aTermWithoutResultsEmpties() {
    QFETCH(double, emptyFactor);
    fixture_t f;
    auto *mode = f.doc.naturalModeModel->createEntity(QStringLiteral("Mode"));
    mode->frequency = 4.0;
    f.comb->setNaturalMode(mode);
    f.comb->setForcingFrequency(2.0);
    f.comb->setDamping(0.05);
    QVERIFY(f.comb->amplificationFactor() > 1.3);
    f.displace(f.l1, f.a, vector3(1, 0, 0), vector3());
    f.comb->setFactor(f.l1, 1, true);
    QCOMPARE(f.comb->displacementCount(), 1);
    QVERIFY(f.comb->amplificationFactor() > 1.3);
    f.comb->setFactor(f.l2, emptyFactor, true);
    QCOMPARE(f.comb->terms.size(), 2);
    QVERIFY(!f.comb->hasResults());
    QCOMPARE(f.drawables(), std::size_t(0));
    QCOMPARE(f.comb->amplificationFactor(), 1.0);
    // The term gains results: the sum (of nothing from L2) comes back.
    f.react(f.l2, f.b, vector3(5, 0, 0), vector3());
    f.comb->superpose();
    QCOMPARE(f.comb->displacementCount(), 1);
    QCOMPARE(f.comb->reactionCount(), emptyFactor == 1.0 ? 1 : 0);
    QVERIFY(f.comb->amplificationFactor() > 1.3);
    // An empty term list: no results, the mode's amplification.
    f.comb->removeCaseFactor(f.l1, true);
    f.comb->removeCaseFactor(f.l2, true);
    QVERIFY(!f.comb->hasResults());
    QVERIFY(f.comb->amplificationFactor() > 1.3);
  }

  void factorsRounded_data() {
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("1.2344") << 1.2344 << 1.234;
    QTest::newRow("0.0005") << 0.0005 << 0.001;
    QTest::newRow("-0.0005") << -0.0005 << -0.001;
    QTest::newRow("2.5") << 2.5 << 2.5;
  }
  void factorsRounded() {
    QFETCH(double, typed);
    QFETCH(double, stored);
    fixture_t f;
    f.displace(f.l1, f.a, vector3(1, 0, 0), vector3());
    f.comb->setFactor(f.l1, typed, true);
    QCOMPARE(f.comb->terms.find(f.l1)->factor, stored);
    QCOMPARE(f.comb->displacements->at(0)->offset[0], stored);
    // A case has one term: setting it again changes that term.
    f.comb->setFactor(f.l1, 3, true);
    QCOMPARE(f.comb->terms.size(), 1);
    QCOMPARE(f.comb->displacements->at(0)->offset[0], 3.0);
  }

  // A factor that rounds to the one stored changes nothing: no clearing and
  // no new sums, on a linear and on a second-order combination.
  void unchangedFactorKeepsEverything() {
    fixture_t f;
    f.displace(f.l1, f.a, vector3(1, 0, 0), vector3());
    f.comb->setFactor(f.l1, 1.234, true);
    abstractDisplacement *row = f.comb->displacements->at(0);
    f.l1->displacements->at(0)->offset[0] = 7; // a new sum would show this
    QVERIFY(!f.comb->setFactor(f.l1, 1.2341, true));
    QCOMPARE(f.comb->displacements->at(0), row);
    QCOMPARE(row->offset[0], 1.234);

    f.comb->setSecondOrder(true);
    f.comb->addDisplacement(new abstractDisplacement, true);
    QVERIFY(!f.comb->setFactor(f.l1, 1.2341, true));
    QCOMPARE(f.comb->displacementCount(), 1);
  }

  // Second order: results come only from a file; a superposition keeps them
  // and makes their drawables; any change of the terms empties it.
  void secondOrderKeepsItsResults() {
    fixture_t f;
    f.displace(f.l1, f.a, vector3(1, 0, 0), vector3());
    f.comb->setFactor(f.l1, 1, true);
    f.comb->setSecondOrder(true);
    QVERIFY(!f.comb->hasResults());
    auto *own = new abstractDisplacement;
    own->node = f.b;
    own->offset = vector3(0.5, 0, 0);
    f.comb->addDisplacement(own, true);
    f.comb->superpose();
    QCOMPARE(f.comb->displacementCount(), 1);
    QCOMPARE(f.comb->displacements->at(0), own);
    QCOMPARE(f.comb->displacementObjects.size(), std::size_t(1));
    f.comb->setFactor(f.l2, 1, true);
    QVERIFY(!f.comb->hasResults());
    QCOMPARE(f.drawables(), std::size_t(0));
  }

  // Stations: terms with as many stations of a member are summed station by
  // station; with unlike numbers only the ends are like points, so the sum
  // keeps its two ends (none where a term has no stations) and a remark
  // names the member.
  void stationCounts_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("firstDeflections");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("expectedDeflections");
    QTest::newRow("same") << 3 << 3 << 3 << 3 << 3;
    QTest::newRow("later term longer") << 3 << 5 << 3 << 2 << 2;
    QTest::newRow("later term shorter") << 5 << 2 << 5 << 2 << 2;
    QTest::newRow("deflections only") << 0 << 4 << 2 << 0 << 2;
  }
  void stationCounts() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, firstDeflections);
    QFETCH(int, expected);
    QFETCH(int, expectedDeflections);
    fixture_t f;
    f.forces(f.l1, f.m, first, 1, firstDeflections);
    f.forces(f.l2, f.m, second, 10);
    f.comb->setFactor(f.l1, 1, false);
    f.comb->setFactor(f.l2, 1, true);
    QCOMPARE(f.comb->memberForceCount(), 1);
    const abstractFEM *w = f.comb->memberForces->at(0);
    QCOMPARE(int(w->actions.size()), expected);
    QCOMPARE(int(w->deflections.size()), expectedDeflections);
    const bool like = first == second && firstDeflections == second;
    if (like)
      for (int i = 0; i < expected; ++i)
        QCOMPARE(w->actions[i][0], 11.0 * (i + 1));
    else if (expected > 0) {
      QCOMPARE(w->actions.front()[0], 11.0);
      QCOMPARE(w->actions.back()[0], first + 10.0 * second);
    }
    if (!like)
      QCOMPARE(w->deflections.back()[2], 0.001 * firstDeflections + 0.01 * second);
    double largest = 0;
    for (const vector6 &station : w->actions)
      largest = std::max(largest, station[0]);
    QCOMPARE(w->maxActions[0], largest);
    QCOMPARE(f.comb->remarks().size(), like ? 0 : 1);
    if (!like)
      QVERIFY2(f.comb->remarks().front().contains(QLatin1String("member M:")),
               qPrintable(f.comb->remarks().front()));
  }

  // Each member keeps its own stations in a sum: a member listed first with
  // two stations does not cap the others (the ends come from their own last
  // station, as the case's global end forces do).
  void eachMemberKeepsItsStations() {
    fixture_t f;
    objMember *m2 = f.doc.memberModel->createEntity(QStringLiteral("M2"));
    m2->setNodeA(f.a);
    m2->setNodeB(f.c);
    memberAxis_t axis;
    axis.mode = memberAxis_t::modeZ;
    m2->setAxis(axis);
    m2->setSectionType(f.m->sectionType);
    m2->joinGroup(static_cast<groupGroup *>(f.doc.groupModel->findByName(QStringLiteral("G"))));
    entityUpdater().flushPendingUpdates();
    f.forces(f.l1, f.m, 2, 1);
    f.forces(f.l1, m2, 11, 1);
    f.comb->setFactor(f.l1, 1, true);
    QCOMPARE(f.comb->memberForceCount(), 2);
    const auto *w = static_cast<const abstractFEM *>(f.comb->memberForces->findByEntity(m2));
    QVERIFY(w);
    QCOMPARE(w->actions.size(), std::size_t(11));
    QCOMPARE(w->deflections.size(), std::size_t(11));
    QCOMPARE(w->actions.back()[5], -11.0);
    QCOMPARE(w->stress.size(), std::size_t(11));
    QCOMPARE(f.comb->remarks(), QStringList());
  }

  // A member-force row without stations, before any row had some, makes no
  // combination row.
  void rowsWithoutStationsLeftOut() {
    fixture_t f;
    f.forces(f.l1, f.m, 0, 1);
    f.displace(f.l1, f.a, vector3(1, 0, 0), vector3());
    f.comb->setFactor(f.l1, 1, true);
    QCOMPARE(f.comb->memberForceCount(), 0);
    QCOMPARE(f.comb->displacementCount(), 1);
  }

  // The remark on unlike stations names the member by its own name and
  // follows the sums: after the file is opened (while it is read, names
  // carry the reader's prefix), when an edit empties the results, and when
  // the Undo of that edit brings them back.
  void unlikeStationsRemarkFollowsTheSums() {
    scriptedPresenter presenter;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unlike.ormo"));
    const QStringList remark{
        QStringLiteral("ERR:The cases hold unlike stations of member M: only its ends are summed")};
    {
      fixture_t f;
      f.forces(f.l1, f.m, 3, 1);
      f.forces(f.l2, f.m, 2, 10);
      f.comb->setFactor(f.l1, 1, false);
      f.comb->setFactor(f.l2, 1, true);
      QCOMPARE(f.comb->remarks(), remark);
      f.doc.resultsExist = true;
      QFile file(path);
      QVERIFY(f.doc.writeModelFile(&file, true, defaultFlagsFilter()));
      // An edit of the structure empties the results; its Undo brings them
      // back, the sum over unlike stations with them.
      QVERIFY(f.doc.nodeModel->setData(
          f.doc.nodeModel->index(f.doc.nodeModel->rowOf(f.b), modelNode::columnX), 5.0,
          Qt::EditRole));
      entityUpdater().flushPendingUpdates();
      QVERIFY(!f.doc.resultsExist);
      QCOMPARE(f.comb->memberForceCount(), 0);
      QCOMPARE(f.comb->remarks(), QStringList());
      f.doc.undo();
      entityUpdater().flushPendingUpdates();
      QCOMPARE(f.comb->memberForceCount(), 1);
      QCOMPARE(f.comb->remarks(), remark);
    }
    installSuperposition();
    document doc;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(doc.readModelFile(&file, false), qPrintable(presenter.texts().join('\n')));
    setSuperposeFunction(nullptr);
    auto *comb =
        static_cast<groupCombination *>(doc.combinationModel->findByName(QStringLiteral("C1")));
    QVERIFY(comb);
    QCOMPARE(comb->memberForceCount(), 1);
    QCOMPARE(comb->remarks(), remark);
    QCOMPARE(comb->sanityMessages(), remark);
  }

  // Saved and loaded again: the linear combination's sums are made anew
  // (a file holds none), with their drawables.
  void loadedModelSuperposes() {
    scriptedPresenter presenter;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.ormo"));
    {
      fixture_t f;
      f.react(f.l1, f.a, vector3(1, 0, 0), vector3());
      f.displace(f.l1, f.a, vector3(1, 0, 0), vector3());
      f.displace(f.l1, f.b, vector3(2, 0, 0), vector3());
      f.forces(f.l1, f.m, 3, 1);
      f.comb->setFactor(f.l1, 2, true);
      f.doc.resultsExist = true;
      QFile file(path);
      QVERIFY(f.doc.writeModelFile(&file, true, defaultFlagsFilter()));
    }
    installSuperposition();
    document doc;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(doc.readModelFile(&file, false), qPrintable(presenter.texts().join('\n')));
    setSuperposeFunction(nullptr);
    auto *comb =
        static_cast<groupCombination *>(doc.combinationModel->findByName(QStringLiteral("C1")));
    QVERIFY(comb);
    auto *l1 = static_cast<groupResult *>(doc.loadcaseModel->findByName(QStringLiteral("L1")));
    QCOMPARE(l1->displacementCount(), 2);
    QCOMPARE(comb->displacementCount(), 2);
    QCOMPARE(comb->displacements->at(1)->offset[0], 4.0);
    QCOMPARE(comb->reactionCount(), 1);
    QCOMPARE(comb->memberForceCount(), 1);
    QCOMPARE(comb->displacementObjects.size(), std::size_t(2));
    QCOMPARE(comb->reactionObjects.size(), std::size_t(1));
    QCOMPARE(comb->memberForceObjects.size(), std::size_t(1));
  }
};

ORMO_TEST(tst_superposition)
#include "tst_superposition.moc"
