// Member results at any point along a member, asked of the analysis module
// from a case's solution. A member the module divided into sub-members is
// walked to the sub-member holding the point; its deflection is taken
// relative to the chord between the displaced end nodes.

#include "entities/analysisinterface.h"
#include "entities/groupcombination.h"
#include "entities/groupresult.h"
#include "entities/objmember.h"
#include "entities/vectors.h"

#include <cmath>

namespace {
struct location_t {
  const objMember *member = nullptr;
  bool divided = false;
  int element = -1;     // the member or sub-member holding the point
  double fraction = 0.; // the point's fraction of that element
};

// A point exactly at a boundary belongs to the earlier sub-member; beyond
// the last one it is in the last one. The local fraction is clamped to 1
// from above only. An empty list counts as no list, and a sub-member
// without length puts the point at its start, so nothing divides by zero.
location_t locate(const analysis_interface *module, int memberIndex, double t) {
  location_t at;
  at.element = memberIndex;
  at.fraction = t;
  at.member = module->memberByIndex(memberIndex);
  if (!at.member)
    return at;
  const std::vector<objMember *> *list = module->subMembers(at.member);
  if (!list || list->empty())
    return at;
  at.divided = true;
  const double d = at.member->length * t;
  const std::size_t n = list->size();
  int e = module->memberIndex((*list)[0]);
  double len = module->memberLength(e);
  double before = 0.0;
  if (d > len && n > 1) {
    double acc = len;
    for (std::size_t j = 1; j < n; ++j) {
      e = module->memberIndex((*list)[j]);
      len = module->memberLength(e);
      if (d > acc + len && j + 1 != n) {
        acc += len;
        continue;
      }
      before = acc;
      break;
    }
  }
  at.element = e;
  at.fraction = len > 0 ? std::fmin((d - before) / len, 1.0) : 0.0;
  return at;
}

void scale(vector6 &v, double k) {
  for (int i = 0; i < 6; ++i)
    v[i] *= k;
}
} // namespace

void groupResult::memberResultsAt(analysis_interface *module, int memberIndex, double t,
                                  vector6 &forces, double &stress, vector6 &displacements) const {
  forces = vector6();
  displacements = vector6();
  stress = 0.0;
  const int s = solutionIndex;
  if (memberIndex == -1 || !module || s < 0)
    return;
  const location_t at = locate(module, memberIndex, t);
  if (at.divided) {
    vector6 A, B, C, D;
    if (at.member->nodeA)
      module->nodeDisplacement(s, module->nodeIndex(at.member->nodeA), A);
    if (at.member->nodeB)
      module->nodeDisplacement(s, module->nodeIndex(at.member->nodeB), B);
    module->subMemberEndDisplacements(s, at.element, C, D);
    const double f = at.fraction;
    for (int i = 0; i < 6; ++i)
      displacements[i] = ((1 - f) * C[i] + f * D[i]) - ((1 - t) * A[i] + t * B[i]);
    module->adjustDisplacement(s, at.element, displacements);
  }
  module->resultsAt(s, at.element, at.fraction, forces, displacements);
  stress = module->stressOf(at.element, forces);
  const double k = amplificationFactor();
  scale(forces, k);
  scale(displacements, k);
  stress *= k;
}

void groupCombination::memberResultsAt(analysis_interface *module, int memberIndex, double t,
                                       vector6 &forces, double &stress,
                                       vector6 &displacements) const {
  forces = vector6();
  displacements = vector6();
  stress = 0.0;
  if (memberIndex == -1 || !module)
    return;
  const location_t at = locate(module, memberIndex, t);
  if (secondOrder) {
    groupResult::memberResultsAt(module, at.element, at.fraction, forces, stress, displacements);
    return;
  }
  for (const caseFactor_t &term : terms.items()) {
    if (!term.target)
      continue;
    vector6 f, d;
    double scratch = 0.0;
    term.target->memberResultsAt(module, at.element, at.fraction, f, scratch, d);
    for (int i = 0; i < 6; ++i) {
      forces[i] += term.factor * f[i];
      displacements[i] += term.factor * d[i];
    }
  }
  stress = module->stressOf(at.element, forces);
  const double k = amplificationFactor();
  scale(forces, k);
  scale(displacements, k);
  stress *= k;
}
