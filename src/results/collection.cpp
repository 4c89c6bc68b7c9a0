// The collection of a solved case: the module's solution becomes the case's
// result rows, the same rows the model file reader makes.

#include "document/analysisinterface.h"
#include "document/analysisthread.h"
#include "document/document.h"
#include "entities/groupdynamic.h"
#include "entities/groupresult.h"
#include "entities/objmember.h"
#include "entities/resultrows.h"
#include "entities/resulttable.h"
#include "entities/vectors.h"

#include <algorithm>
#include <cmath>

namespace {
// Eleven stations lie at tenths of the length, 0 to 1.0. memberForces divides by 10 to place them,
// so the two numbers must change together.
constexpr int stationCount = 11;

// The module's node, or null for an index it does not have.
objNode *nodeOf(const analysis_interface &a, int index) {
  // Used for indices that arrive inside results; callers take null as a sign to leave the row out.
  return index >= 0 && index < a.nodeCount() ? a.nodeAt(index) : nullptr;
}

// Components 0 to 2 go to the first vector, 3 to 5 to the second, the order in which the module's
// six components are read throughout.
void threeAndThree(vector3 &first, vector3 &second, const double v[6]) {
  first = vector3(v[0], v[1], v[2]);
  second = vector3(v[3], v[4], v[5]);
}

// Rows are built in local vectors, appended to the mode and then indexed, nodes first and members
// after them. The end displacements are resolved last, when both sets are in place.
void collectNaturalMode(const analysis_interface &a, groupNaturalMode *mode) {
  const int s = mode->solutionIndex;
  mode->clearResults();
  mode->frequency = a.modeFrequency(s);
  mode->amplitude = a.modeAmplitude(s);
  mode->totalMass = a.modeTotalMass(s);
  mode->effectiveMasses = a.modeEffectiveMasses(s);
  const int nodes = a.nodeCount();
  std::vector<abstractOscillation *> shape;
  // A negative count would turn into a huge size once converted, hence the lower bound of 0.
  shape.reserve(std::size_t(std::max(nodes, 0)));
  for (int i = 0; i < nodes; ++i) {
    double v[6];
    for (int c = 0; c < 6; ++c)
      v[c] = a.modeShapeComponent(s, i, c);
    auto *row = new abstractOscillation;
    row->node = a.nodeAt(i);
    threeAndThree(row->offset, row->rotation, v);
    shape.push_back(row);
  }
  mode->appendRows(shape);
  mode->indexOscillations();
  std::vector<abstractFlexure *> flexures;
  for (int j = 0, n = a.elementCount(); j < n; ++j) {
    if (a.isHiddenElement(j))
      continue;
    auto *row = new abstractFlexure;
    row->member = a.memberByIndex(j);
    // Two stations for the two ends of the member.
    row->stations.assign(2, vector6());
    flexures.push_back(row);
  }
  mode->appendRows(flexures);
  mode->indexFlexures();
  for (abstractFlexure *row : flexures)
    row->resolveEndDisplacements();
}

// The weighted accelerations of a response: the three axes against their
// base curves, the horizontal and the total combination.
void weigh(abstractResponse &r) {
  // Each axis becomes a ratio to its base value: 0.00357 on axis 0 gives 1. Axis 1 is the vertical
  // one and is left out of the horizontal combination. Ratios of 3, 12 and 4 give 5 horizontally,
  // from 3 and 4, and 13 in total.
  const double r0 = r.acceleration[0] / 0.00357;
  const double r1 = r.acceleration[1] / 0.005;
  const double r2 = r.acceleration[2] / 0.00357;
  r.perception = vector6();
  r.perception[0] = r0;
  r.perception[1] = r1;
  r.perception[2] = r2;
  r.perception[3] = std::sqrt(r0 * r0 + r2 * r2);
  r.perception[4] = std::sqrt(r0 * r0 + r1 * r1 + r2 * r2);
}

// One routine serves both kinds of response; the flag picks the module calls and whether
// perception is computed. Entries whose node index is out of range are skipped, so fewer rows than
// n may come back.
std::vector<abstractResponse *> responses(const analysis_interface &a, int s, bool weighted) {
  std::vector<abstractResponse *> rows;
  const int n = weighted ? a.weightedResponseCount(s) : a.responseCount(s);
  for (int i = 0; i < n; ++i) {
    // Declared inside the loop so that no values carry over from the previous response.
    analysis_interface::responseBuffers_t b;
    if (weighted)
      a.weightedResponseAt(s, i, b);
    else
      a.responseAt(s, i, b);
    objNode *node = nodeOf(a, b.node);
    if (!node)
      continue;
    auto *row = new abstractResponse;
    row->node = node;
    row->time = b.time;
    // Missing values count as 0.
    auto take = [](vector6 &to, const std::vector<double> &from) {
      // A list of three values fills components 0 to 2 and leaves 3 to 5 at 0.
      for (int c = 0; c < 6; ++c)
        to[c] = std::size_t(c) < from.size() ? from[std::size_t(c)] : 0.0;
    };
    take(row->displacement, b.displacements);
    take(row->velocity, b.velocities);
    take(row->acceleration, b.accelerations);
    if (weighted)
      weigh(*row);
    rows.push_back(row);
  }
  return rows;
}

// Old results are cleared before the test for nodes, so a solution without forced nodes ends up
// empty rather than stale.
void collectForcing(const analysis_interface &a, groupForcing *forcing) {
  const int s = forcing->solutionIndex;
  forcing->clearResults();
  std::vector<int> nodes = a.forcedNodes(s);
  if (nodes.empty())
    return;
  // unique removes only neighbouring duplicates, so the sort must come first: 7, 3, 7 becomes 3, 7
  // and node 7 gets one row per kind and step.
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  for (int k = 0, n = a.frequencyCount(s); k < n; ++k) {
    // The frequency takes the place of a time step here; the displacement, acceleration and
    // velocity rows of one frequency share this key.
    const int key = forcing->timeStepIndex(a.frequencyAt(s, k));
    std::vector<abstractDisplacement *> d;
    std::vector<abstractAcceleration *> acc;
    std::vector<abstractVelocity *> vel;
    for (int i : nodes) {
      objNode *node = nodeOf(a, i);
      if (!node)
        continue;
      double v[3][6];
      for (int c = 0; c < 6; ++c) {
        v[0][c] = a.forcedDisplacement(s, k, i, c);
        v[1][c] = a.forcedAcceleration(s, k, i, c);
        v[2][c] = a.forcedVelocity(s, k, i, c);
      }
      auto *rd = new abstractDisplacement;
      rd->node = node;
      threeAndThree(rd->offset, rd->rotation, v[0]);
      d.push_back(rd);
      auto *ra = new abstractAcceleration;
      ra->node = node;
      threeAndThree(ra->linear, ra->rotation, v[1]);
      acc.push_back(ra);
      auto *rv = new abstractVelocity;
      rv->node = node;
      threeAndThree(rv->linear, rv->rotation, v[2]);
      vel.push_back(rv);
    }
    forcing->appendStepRows(key, d);
    forcing->appendStepRows(key, acc);
    forcing->appendStepRows(key, vel);
  }
  // Indexed once, after the rows of every frequency have been appended.
  forcing->indexStepDisplacements();
  forcing->indexStepAccelerations();
  forcing->indexStepVelocities();
  forcing->appendMaximumResponses(responses(a, s, false));
  forcing->indexMaximumResponses();
  forcing->appendRmsResponses(responses(a, s, true));
  forcing->indexRmsResponses();
}

// One footfall entry can give two rows, a transient one from its first set of values and a
// resonant one from its second. A critical node that is out of range drops only the row it belongs
// to.
void collectFootfall(const analysis_interface &a, groupFootfall *footfall) {
  const int s = footfall->solutionIndex;
  footfall->clearResults();
  if (a.footfallNodes(s).empty())
    return;
  std::vector<abstractFootfallResponse *> transient, resonant;
  for (int i = 0, n = a.footfallCount(s); i < n; ++i) {
    analysis_interface::footfall_t f;
    a.footfallAt(s, i, f);
    objNode *node = nodeOf(a, f.node);
    if (!node)
      continue;
    if (objNode *critical = nodeOf(a, f.firstCritical)) {
      auto *row = new abstractFootfallResponse;
      row->node = node;
      row->criticalNode = critical;
      row->criticalFrequency = f.firstFrequency;
      row->peak = f.firstPeak;
      row->rms = f.firstRms;
      row->perception = f.firstPerception;
      transient.push_back(row);
    }
    if (objNode *critical = nodeOf(a, f.secondCritical)) {
      auto *row = new abstractFootfallResponse;
      row->node = node;
      row->criticalNode = critical;
      row->criticalFrequency = f.secondFrequency;
      row->peak = f.secondPeak;
      row->rms = 0.0;
      row->perception = f.secondPerception;
      resonant.push_back(row);
    }
  }
  footfall->appendTransientFootfall(transient);
  footfall->appendResonanceFootfall(resonant);
  footfall->indexTransientFootfall();
  footfall->indexResonanceFootfall();
}

// Eleven stations along the member: of the element itself, or, for a
// member the module divided, of the piece each station falls on.
abstractFEM *memberForces(const analysis_interface &a, int s, int element, objMember *member) {
  auto *row = new abstractFEM;
  row->member = member;
  row->actions.assign(stationCount, vector6());
  row->deflections.assign(stationCount, vector6());
  // No pieces means the module kept the member whole, so its own element answers for all stations.
  const std::vector<objMember *> *pieces = a.subMembers(member);
  if (!pieces || pieces->empty()) {
    for (int k = 0; k < stationCount; ++k) {
      vector6 d;
      // Dividing by 10.0 rather than 10 keeps the fraction: integer division would give 0 for
      // stations 0 to 9.
      a.resultsAt(s, element, k / 10.0, row->actions[std::size_t(k)], d);
      row->deflections[std::size_t(k)] = d;
    }
    a.endForces(s, element, row->globalEndForces);
    return row;
  }
  std::vector<int> index(pieces->size());
  std::vector<double> length(pieces->size());
  for (std::size_t p = 0; p < pieces->size(); ++p) {
    index[p] = a.memberIndex((*pieces)[p]);
    length[p] = a.memberLength(index[p]);
  }
  const double L = member->length;
  std::size_t p = 0;
  double start = 0.0;
  for (int k = 0; k < stationCount; ++k) {
    // Take L = 10 and pieces of 4 and 6. Station 4 at x = 4 stays on the first piece with t = 1;
    // station 5 at x = 5 moves to the second, start becomes 4 and t = 1/6. Since x never
    // decreases, p and start carry over from station to station.
    const double x = k * L / 10.0;
    // The first piece whose far end lies at or beyond the station.
    while (p + 1 < pieces->size() && start + length[p] < x) {
      start += length[p];
      ++p;
    }
    // The cap at 1 covers a last station that rounding puts just past the last piece; a piece of
    // zero length is read at its start instead of dividing by zero.
    const double t = length[p] > 0 ? std::min((x - start) / length[p], 1.0) : 0.0;
    vector6 d;
    a.resultsAt(s, index[p], t, row->actions[std::size_t(k)], d);
    row->deflections[std::size_t(k)] = d;
  }
  // End A's actions from the first piece, end B's from the last.
  vector12 first, last;
  a.endForces(s, index.front(), first);
  a.endForces(s, index.back(), last);
  // Components 0 to 5 belong to end A and 6 to 11 to end B. The ends where two pieces meet lie
  // inside the member and are left out.
  for (int c = 0; c < 6; ++c) {
    row->globalEndForces[c] = first[c];
    row->globalEndForces[c + 6] = last[c + 6];
  }
  return row;
}

void collectStatic(const analysis_interface &a, groupResult *c) {
  const int s = c->solutionIndex;
  c->clearResults();
  const int nodes = a.nodeCount();
  std::vector<abstractReaction *> reactions;
  std::vector<abstractDisplacement *> displacements;
  displacements.reserve(std::size_t(std::max(nodes, 0)));
  for (int i = 0; i < nodes; ++i) {
    // Used twice per node: the reaction is copied into its row before the displacement overwrites
    // the buffer. A supported node therefore gets both rows, any other node just a displacement.
    double v[6];
    if (a.isSupported(i)) {
      for (int k = 0; k < 6; ++k)
        v[k] = a.reactionComponent(s, i, k);
      auto *row = new abstractReaction;
      row->node = a.nodeAt(i);
      threeAndThree(row->force, row->moment, v);
      reactions.push_back(row);
    }
    for (int k = 0; k < 6; ++k)
      v[k] = a.displacementComponent(s, i, k);
    auto *row = new abstractDisplacement;
    row->node = a.nodeAt(i);
    threeAndThree(row->offset, row->rotation, v);
    displacements.push_back(row);
  }
  c->appendRows(reactions);
  c->appendRows(displacements);
  c->indexDisplacements();
  c->indexReactions();
  std::vector<abstractFEM *> forces;
  for (int j = 0, n = a.elementCount(); j < n; ++j) {
    if (a.isHiddenElement(j))
      continue;
    // An element without a member gets no row.
    if (objMember *m = a.memberByIndex(j))
      forces.push_back(memberForces(a, s, j, m));
  }
  c->appendRows(forces);
  c->indexMemberForces();
  // The extremes are computed after the stations have been filled and the rows indexed.
  for (abstractFEM *row : forces)
    row->computeExtremes();
}
} // namespace

void document::collectAnalysisResults(groupResult *resultCase, groupLoadcase *loadcase,
                                      groupSwaycase *swaycase, groupCombination *combination,
                                      groupNaturalMode *naturalMode, groupForcing *forcing,
                                      groupFootfall *footfall) {
  analysis_interface *a = analysisWorker ? analysisWorker->analysisModule() : nullptr;
  if (!resultCase || !a)
    return;
  // One branch runs at most, and the special kinds are tested before the static ones. They write
  // to their own group, with resultCase needed only to pass the check above; a load, sway or
  // combination case writes to resultCase itself.
  if (naturalMode)
    collectNaturalMode(*a, naturalMode);
  else if (forcing)
    collectForcing(*a, forcing);
  else if (footfall)
    collectFootfall(*a, footfall);
  else if (loadcase || swaycase || combination)
    collectStatic(*a, resultCase);
}
