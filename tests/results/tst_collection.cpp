// The collection of a solved case through the scriptable module: static
// rows per node and member (the pieces of a divided member walked station
// by station), natural-mode shapes, forcing tables per frequency with
// weighted responses, footfall rows per critical node, and what gives no
// rows.
#include "ormotest.h"
#include "fakeanalysismodule.h"
#include "scriptedpresenter.h"

#include "document/analysisthread.h"
#include "document/document.h"
#include "entities/groupdynamic.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "entities/resulttable.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelloadcase.h"
#include "models/modelnaturalmode.h"
#include "models/structuremodels.h"

#include <cmath>
#include <memory>

namespace {
// Builds an arithmetic run, so each component differs and a swapped one shows. six(1) is 1 to 6;
// six(-1) still counts upwards: -1, 0, 1, 2, 3, 4.
vector6 six(double a, double step = 1) {
  vector6 v;
  for (int i = 0; i < 6; ++i)
    v[i] = a + step * i;
  return v;
}

// Nodes N1 (0), N2 (1), N3 (2) on the x axis at 0, 4 and 9 m; N1 supported.
// M1 = N1-N2 (element 0); M2 = N2-N3 (element 1, 5 m) divided by the
// module into pieces of 2 and 3 m (elements 2 and 3, hidden). Station
// values say where they were asked: Fx = 100 element + 10 t.
struct fixture_t {
  // Declared before the document so that it exists first and is destroyed last.
  scriptedPresenter presenter;
  document doc;
  fakeAnalysisModule *module = new fakeAnalysisModule;
  std::vector<objNode *> nodes;
  objMember *m1 = nullptr, *m2 = nullptr;
  // The pieces are owned here and are not created through the member model. Only the module ties
  // them to M2, by element number.
  std::unique_ptr<objMember> p1, p2;

  fixture_t() {
    doc.analysisWorker->analysisInterface = module; // the worker owns it
    const double x[3] = {0, 4, 9};
    for (int i = 0; i < 3; ++i) {
      nodes.push_back(doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1)));
      nodes.back()->setPosition(vector3(x[i], 0, 0));
      nodes.back()->recompute();
    }
    // member() indexes the node list, so the nodes must be placed first. M2 then spans 4 to 9 m,
    // the 5 m that its two pieces add up to.
    m1 = member("M1", 0, 1);
    m2 = member("M2", 1, 2);
    p1 = std::make_unique<objMember>(QString());
    p2 = std::make_unique<objMember>(QString());
    module->nodes = nodes;
    module->supported = {0};
    // The element numbers given here are also the keys of hidden, lengths and each solution's
    // endForces.
    module->members = {{0, m1}, {1, m2}, {2, p1.get()}, {3, p2.get()}};
    module->hidden = {2, 3};
    // Listed from end A to end B; the stations and the end forces both depend on this order.
    module->divisions[m2] = {p1.get(), p2.get()};
    module->lengths = {{2, 2.0}, {3, 3.0}};
    // Element 3 at t = 0.5 answers Fx = 305, so one number tells both the piece and the place on
    // it. The deflection carries t alone, in component 1.
    module->stations = [](int, int element, double t, vector6 &f, vector6 &d) {
      f = vector6();
      f[0] = 100 * element + 10 * t;
      d = vector6();
      d[1] = t;
    };
  }
  // Takes positions in the node list, not names; both nodes must already be there.
  objMember *member(const char *name, int a, int b) {
    objMember *m = doc.memberModel->createEntity(QString::fromLatin1(name));
    m->setNodeA(nodes[std::size_t(a)]);
    m->setNodeB(nodes[std::size_t(b)]);
    m->recompute();
    return m;
  }
};
} // namespace

// Each test builds its own fixture_t, so no document or module state passes from one to the next.
class tst_collection : public QObject {
  Q_OBJECT
private slots:
  void staticCase();
  void dividedMemberWalksItsPieces();
  void naturalMode();
  void forcing();
  void footfall();
  void branchesAndNothingToCollect();
};

void tst_collection::staticCase() {
  fixture_t f;
  groupLoadcase *lc = f.doc.loadcaseModel->createEntity(QStringLiteral("L1"));
  // Must match the key in the module's solutions below. An index other than 0 shows that the
  // case's own number picks the solution.
  lc->solutionIndex = 4;
  fakeAnalysisModule::solution_t &s = f.module->solutions[4];
  // One vector per node, in the order of the module's node list. Starts 10 apart tell the nodes
  // from each other.
  s.displacements = {six(1), six(11), six(21)};
  // Values are given for all three nodes, but only node 0 is supported, so a single reaction row
  // is expected.
  s.reactions = {six(-1), six(-11), six(-21)};
  vector12 ends;
  for (int i = 0; i < 12; ++i)
    ends[i] = i + 0.5;
  s.endForces[0] = ends;
  // The first argument is the case that receives the rows; the later ones choose the branch. Here
  // the second one, the loadcase, asks for the static rows.
  f.doc.collectAnalysisResults(lc, lc, nullptr, nullptr, nullptr, nullptr, nullptr);

  QCOMPARE(lc->displacementCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const abstractDisplacement *d = lc->displacements->findByEntity(f.nodes[std::size_t(i)]);
    // findByEntity gives null when there is no such row. A failed QVERIFY leaves the test before
    // the pointer is used.
    QVERIFY(d);
    QCOMPARE(d->offset, vector3(1 + 10 * i, 2 + 10 * i, 3 + 10 * i));
    QCOMPARE(d->rotation, vector3(4 + 10 * i, 5 + 10 * i, 6 + 10 * i));
    QCOMPARE(d->resultCase, static_cast<groupResult *>(lc));
  }
  QCOMPARE(lc->reactionCount(), 1);
  const abstractReaction *r = lc->reactions->findByEntity(f.nodes[0]);
  QVERIFY(r);
  // six(-1) split in two: force from components 0 to 2, moment from 3 to 5.
  QCOMPARE(r->force, vector3(-1, 0, 1));
  QCOMPARE(r->moment, vector3(2, 3, 4));

  // Two rows (the pieces are hidden), eleven stations each.
  QCOMPARE(lc->memberForceCount(), 2);
  const abstractFEM *a = lc->memberForces->findByEntity(f.m1);
  QVERIFY(a);
  QCOMPARE(int(a->actions.size()), 11);
  QCOMPARE(int(a->deflections.size()), 11);
  for (int k = 0; k <= 10; ++k) {
    QCOMPARE(a->actions[std::size_t(k)][0], double(k)); // element 0 at k/10
    QCOMPARE(a->deflections[std::size_t(k)][1], k / 10.0);
  }
  QCOMPARE(a->globalEndForces, ends);
  // Compares pointers: the row must refer to the very displacement row collected for N1, not to a
  // copy of it.
  QCOMPARE(a->endA, lc->displacements->findByEntity(f.nodes[0])); // extremes computed
  // Collecting again replaces everything.
  f.module->supported.clear();
  // With no supports the old reaction must go, while the other counts stay at 3 and 2 instead of
  // doubling.
  f.doc.collectAnalysisResults(lc, lc, nullptr, nullptr, nullptr, nullptr, nullptr);
  QCOMPARE(lc->reactionCount(), 0);
  QCOMPARE(lc->displacementCount(), 3);
  QCOMPARE(lc->memberForceCount(), 2);
}

// M2 (5 m) in pieces of 2 and 3 m: stations 0 to 4 on the first piece at
// t = 0, 0.25, 0.5, 0.75, 1, stations 5 to 10 on the second; end A's
// actions from the first piece, end B's from the last.
void tst_collection::dividedMemberWalksItsPieces() {
  fixture_t f;
  QCOMPARE(f.m2->length, 5.0);
  groupLoadcase *lc = f.doc.loadcaseModel->createEntity(QStringLiteral("L1"));
  lc->solutionIndex = 0;
  // Opposite signs show which piece each half came from: the row should hold 1 to 6, then -7 to
  // -12.
  vector12 first, last;
  for (int i = 0; i < 12; ++i) {
    first[i] = 1 + i;
    last[i] = -1 - i;
  }
  // Nothing is stored for element 1, M2 itself, so its end forces can come only from the pieces.
  f.module->solutions[0].endForces = {{2, first}, {3, last}};
  f.doc.collectAnalysisResults(lc, lc, nullptr, nullptr, nullptr, nullptr, nullptr);
  const abstractFEM *row = lc->memberForces->findByEntity(f.m2);
  QVERIFY(row);
  // Stations lie 0.5 m apart. Station 4 falls on the joint at 2 m and belongs to the first piece,
  // giving 210 and not 300. Station 5, at 2.5 m, is 0.5 m into the 3 m piece, so t = 0.5 / 3.
  const double t[11] = {0, 0.25, 0.5, 0.75, 1, 0.5 / 3, 1.0 / 3, 1.5 / 3, 2.0 / 3, 2.5 / 3, 1};
  for (int k = 0; k <= 10; ++k) {
    const double expected = (k <= 4 ? 200 : 300) + 10 * t[k];
    QVERIFY2(std::fabs(row->actions[std::size_t(k)][0] - expected) < 1e-9,
             qPrintable(QStringLiteral("station %1").arg(k)));
  }
  for (int i = 0; i < 6; ++i) {
    QCOMPARE(row->globalEndForces[i], first[i]);
    QCOMPARE(row->globalEndForces[i + 6], last[i + 6]);
  }
  for (int i = 0; i < 12; ++i)
    QVERIFY(std::isfinite(row->globalEndForces[i]));
}

void tst_collection::naturalMode() {
  fixture_t f;
  groupNaturalMode *mode = f.doc.naturalModeModel->createEntity(QStringLiteral("Mode 1"));
  mode->solutionIndex = 2;
  fakeAnalysisModule::solution_t &s = f.module->solutions[2];
  s.frequency = 3.25;
  s.amplitude = 0.5;
  s.totalMass = 1200;
  s.effectiveMasses = six(100, 10);
  // A negative step counts down: six(-1, -1) is -1 to -6.
  s.modeShape = {six(0.1, 0.1), six(1, 1), six(-1, -1)};
  // The mode is passed twice: first as the case that receives the rows, then as the argument that
  // selects the natural-mode branch.
  f.doc.collectAnalysisResults(mode, nullptr, nullptr, nullptr, mode, nullptr, nullptr);
  QCOMPARE(mode->frequency, 3.25);
  QCOMPARE(mode->amplitude, 0.5);
  QCOMPARE(mode->totalMass, 1200.0);
  QCOMPARE(mode->effectiveMasses, six(100, 10));
  QCOMPARE(mode->oscillationCount(), 3);
  const abstractOscillation *o = mode->oscillations->findByEntity(f.nodes[1]);
  QVERIFY(o);
  QCOMPARE(o->offset, vector3(1, 2, 3));
  QCOMPARE(o->rotation, vector3(4, 5, 6));
  // Flexures of the two shown members, their ends resolved.
  QCOMPARE(mode->flexureCount(), 2);
  const abstractFlexure *fl = mode->flexures->findByEntity(f.m2);
  QVERIFY(fl);
  // A flexure holds two stations here, unlike the eleven of a static member row.
  QCOMPARE(int(fl->stations.size()), 2);
  QCOMPARE(fl->stations[0], vector6());
  QCOMPARE(fl->endA, mode->oscillations->findByEntity(f.nodes[1]));
  QCOMPARE(fl->endB, mode->oscillations->findByEntity(f.nodes[2]));
  QCOMPARE(mode->memberForceCount(), 0);
}

void tst_collection::forcing() {
  fixture_t f;
  groupForcing *forcing = f.doc.forcingModel->createEntity(QStringLiteral("F1"));
  forcing->solutionIndex = 1;
  fakeAnalysisModule::solution_t &s = f.module->solutions[1];
  // Listed in descending order on purpose: the rows are expected in node order, 0 then 2.
  s.forcedNodes = {2, 0};
  s.frequencies = {2.0, 3.5};
  // The outer index is the frequency, the inner one the node. Node 2 at 3.5 therefore reads
  // six(30).
  s.forcedD = {{six(1), six(2), six(3)}, {six(10), six(20), six(30)}};
  s.forcedV = {{six(-1), six(-2), six(-3)}, {six(-10), six(-20), six(-30)}};
  s.forcedA = {{six(5), six(6), six(7)}, {six(50), six(60), six(70)}};
  analysis_interface::responseBuffers_t r;
  r.node = 1;
  r.time = 0.25;
  // Shorter than six values, to exercise the filling with zeros; the velocities are complete.
  r.displacements = {1, 2};
  r.velocities = {3, 4, 5, 6, 7, 8};
  r.accelerations = {0.00357, 0.005, 0};
  // Differs from r in the node alone, so a dropped row can be due only to the -1.
  analysis_interface::responseBuffers_t none = r;
  none.node = -1;
  // The unusable entry comes last in one list and first in the other, so skipping it must not end
  // the walk.
  s.responses = {r, none};
  s.weightedResponses = {none, r};
  f.doc.collectAnalysisResults(forcing, nullptr, nullptr, nullptr, nullptr, forcing, nullptr);

  QCOMPARE(forcing->timeSteps, std::vector<double>({2.0, 3.5}));
  for (int k = 0; k < 2; ++k) {
    auto *d = forcing->stepDisplacements.value(k);
    auto *v = forcing->stepVelocities.value(k);
    auto *a = forcing->stepAccelerations.value(k);
    QVERIFY(d && v && a);
    QCOMPARE(d->count(), 2); // nodes 0 and 2, in that order
    QCOMPARE(d->at(0)->node, f.nodes[0]);
    QCOMPARE(d->at(1)->node, f.nodes[2]);
    const double b = k ? 10 : 1; // six(3 b) and so on
    QCOMPARE(d->findByEntity(f.nodes[2])->offset, vector3(3 * b, 3 * b + 1, 3 * b + 2));
    QCOMPARE(v->findByEntity(f.nodes[2])->linear, vector3(-3 * b, -3 * b + 1, -3 * b + 2));
    QCOMPARE(a->findByEntity(f.nodes[0])->rotation, vector3(5 * b + 3, 5 * b + 4, 5 * b + 5));
    QCOMPARE(d->findByEntity(f.nodes[1]), nullptr);
  }
  // Node -1 gives no row; missing values count as 0.
  QCOMPARE(forcing->maximumResponses->count(), 1);
  const abstractResponse *max = forcing->maximumResponses->at(0);
  QCOMPARE(max->node, f.nodes[1]);
  QCOMPARE(max->time, 0.25);
  vector6 partial;
  partial[0] = 1;
  partial[1] = 2;
  QCOMPARE(max->displacement, partial);
  // The plain responses get no perception although they carry accelerations; only the weighted
  // ones do.
  QCOMPARE(max->perception, vector6());
  QCOMPARE(forcing->rmsResponses->count(), 1);
  const vector6 &w = forcing->rmsResponses->at(0)->perception;
  // Accelerations of 0.00357 and 0.005 both give 1, so the axes are scaled differently. The fifth
  // value equals the root of the summed squares of the first three, sqrt(1 + 1 + 0).
  const double expected[6] = {1, 1, 0, 1, std::sqrt(2.0), 0};
  for (int i = 0; i < 6; ++i)
    QVERIFY2(std::fabs(w[i] - expected[i]) < 1e-12, qPrintable(QString::number(i)));
  QCOMPARE(forcing->rmsResponses->findByEntity(f.nodes[1]), forcing->rmsResponses->at(0));

  // No forced nodes: no rows at all.
  s.forcedNodes.clear();
  f.doc.collectAnalysisResults(forcing, nullptr, nullptr, nullptr, nullptr, forcing, nullptr);
  QCOMPARE(forcing->timeStepCount(), 0);
  QCOMPARE(forcing->maximumResponses->count(), 0);
  QCOMPARE(forcing->rmsResponses->count(), 0);
}

void tst_collection::footfall() {
  fixture_t f;
  groupFootfall *ff = f.doc.footfallModel->createEntity(QStringLiteral("FF"));
  ff->solutionIndex = 3;
  fakeAnalysisModule::solution_t &s = f.module->solutions[3];
  s.footfallNodes = {0, 1, 2};
  // The first set of values feeds the transient row and the second the resonance row. No rms is
  // set for the second, hence the 0 expected below.
  auto record = [](int node, int first, int second) {
    analysis_interface::footfall_t r;
    r.node = node;
    r.firstCritical = first;
    r.firstFrequency = 1.5;
    r.firstPeak = 2;
    r.firstRms = 3;
    r.firstPerception = 4;
    r.secondCritical = second;
    r.secondFrequency = 5.5;
    r.secondPeak = 6;
    r.secondPerception = 7;
    return r;
  };
  // A critical node of -1 drops that half of a record, and a node of -1 drops all of it. Transient
  // rows remain for nodes 0 and 2, resonance rows for nodes 0 and 1.
  s.footfalls = {record(0, 1, 2), record(-1, 1, 1), record(1, -1, 0), record(2, 2, -1)};
  f.doc.collectAnalysisResults(ff, nullptr, nullptr, nullptr, nullptr, nullptr, ff);
  QCOMPARE(ff->transientFootfall->count(), 2);
  QCOMPARE(ff->resonanceFootfall->count(), 2);
  const abstractFootfallResponse *t = ff->transientFootfall->findByEntity(f.nodes[0]);
  QVERIFY(t);
  QCOMPARE(t->criticalNode, f.nodes[1]);
  QCOMPARE(t->criticalFrequency, 1.5);
  QCOMPARE(t->peak, 2.0);
  QCOMPARE(t->rms, 3.0);
  QCOMPARE(t->perception, 4.0);
  QCOMPARE(ff->transientFootfall->findByEntity(f.nodes[1]), nullptr);
  const abstractFootfallResponse *r = ff->resonanceFootfall->findByEntity(f.nodes[1]);
  QVERIFY(r);
  // Index 0 is a real critical node; only a negative one means none.
  QCOMPARE(r->criticalNode, f.nodes[0]);
  QCOMPARE(r->criticalFrequency, 5.5);
  QCOMPARE(r->peak, 6.0);
  QCOMPARE(r->rms, 0.0);
  QCOMPARE(r->perception, 7.0);
  QCOMPARE(ff->resonanceFootfall->findByEntity(f.nodes[2]), nullptr);
  // No footfall nodes: nothing.
  s.footfallNodes.clear();
  // The four records are still there, so the empty result comes from the node list.
  f.doc.collectAnalysisResults(ff, nullptr, nullptr, nullptr, nullptr, nullptr, ff);
  QCOMPARE(ff->transientFootfall->count(), 0);
  QCOMPARE(ff->resonanceFootfall->count(), 0);
}

// One branch, in the order natural mode, forcing, footfall, static; none
// named, or no case: nothing.
void tst_collection::branchesAndNothingToCollect() {
  fixture_t f;
  groupNaturalMode *mode = f.doc.naturalModeModel->createEntity(QStringLiteral("Mode 1"));
  mode->solutionIndex = 0;
  // The solution does hold a shape, so the empty results of the first two calls come from their
  // arguments. The third call reads the same data and finds three rows.
  f.module->solutions[0].modeShape = {six(1), six(2), six(3)};
  // A case is given but no branch is named.
  f.doc.collectAnalysisResults(mode, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  QCOMPARE(mode->oscillationCount(), 0);
  // A branch is named but there is no case to fill.
  f.doc.collectAnalysisResults(nullptr, nullptr, nullptr, nullptr, mode, nullptr, nullptr);
  QCOMPARE(mode->oscillationCount(), 0);
  // The mode view wins over a static view of the same case.
  groupLoadcase *lc = f.doc.loadcaseModel->createEntity(QStringLiteral("L1"));
  f.doc.collectAnalysisResults(mode, lc, nullptr, nullptr, mode, nullptr, nullptr);
  QCOMPARE(mode->oscillationCount(), 3);
  // Neither group may gain static rows: the branches exclude each other and do not add up.
  QCOMPARE(mode->displacementCount(), 0);
  QCOMPARE(lc->displacementCount(), 0);
}

// Q_OBJECT in a .cpp file needs its generated moc file included after the class, or the
// meta-object is missing at link time.
ORMO_TEST(tst_collection)
#include "tst_collection.moc"
