#include "results/superposition.h"

#include "entities/groupcombination.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {
template <int N> void addScaled(vectorDouble<N> &sum, const vectorDouble<N> &term, double factor) {
  for (int i = 0; i < N; ++i)
    sum[i] += factor * term[i];
}

void appendStations(std::vector<vector6> &out, const std::vector<vector6> &term, double factor) {
  out.reserve(term.size());
  for (const vector6 &t : term) {
    vector6 v;
    addScaled(v, t, factor);
    out.push_back(v);
  }
}

// Adds a term's stations to a member's sum. Stations are summed point by
// point only where both lists hold as many; otherwise only the ends are
// like points: the sum keeps its two ends (none when either list is
// empty). False when the lists were unlike.
bool addStations(std::vector<vector6> &sum, const std::vector<vector6> &term, double factor,
                 bool unlike) {
  if (!unlike && sum.size() == term.size()) {
    for (std::size_t i = 0; i < sum.size(); ++i)
      addScaled(sum[i], term[i], factor);
    return true;
  }
  if (sum.empty() || term.empty()) {
    sum.clear();
    return false;
  }
  const vector6 b = sum.back();
  sum.resize(2);
  sum[1] = b;
  addScaled(sum[0], term.front(), factor);
  addScaled(sum[1], term.back(), factor);
  return false;
}

bool subjectUsable(const abstractEntity *subject) {
  return subject && subject->isValid();
}

// The combination's rows of one kind while the terms are summed: the rows
// made so far in the order they were made, found by their subject through a
// hash, so that nothing is inserted into an ordered index row by row. The
// rows join the table and its index once at the end.
template <typename R> struct pendingRows {
  std::unordered_map<const abstractEntity *, R *> bySubject;
  std::vector<R *> rows;

  R *find(const abstractEntity *subject) const {
    auto it = bySubject.find(subject);
    return it == bySubject.end() ? nullptr : it->second;
  }
  void add(const abstractEntity *subject, R *row) {
    bySubject.emplace(subject, row);
    rows.push_back(row);
  }
};

struct sums_t {
  pendingRows<abstractReaction> reactions;
  pendingRows<abstractDisplacement> displacements;
  pendingRows<abstractFEM> memberForces;
  // The members whose terms hold unlike numbers of stations.
  std::unordered_set<const objMember *> unlikeSet;

  // The node rows of one term: two vectors each, summed where the node has
  // a row already, otherwise a new row for the node.
  template <typename R>
  static void addNodeRows(const resultTableOf<R> *table, pendingRows<R> &sums, double f,
                          vector3 R::*first, vector3 R::*second) {
    if (!table)
      return;
    for (int i = 0, n = table->count(); i < n; ++i) {
      const R *r = table->at(i);
      if (!r || !subjectUsable(r->node))
        continue;
      R *sum = sums.find(r->node);
      if (!sum) {
        sum = new R;
        sum->node = r->node;
        sums.add(r->node, sum);
      }
      addScaled(sum->*first, r->*first, f);
      addScaled(sum->*second, r->*second, f);
    }
  }

  void addTerm(const groupResult *term, double f) {
    addNodeRows(term->reactions, reactions, f, &abstractReaction::force, &abstractReaction::moment);
    addNodeRows(term->displacements, displacements, f, &abstractDisplacement::offset,
                &abstractDisplacement::rotation);
    if (const auto *table = term->memberForces)
      for (int i = 0, n = table->count(); i < n; ++i) {
        const abstractFEM *m = table->at(i);
        if (!m || !subjectUsable(m->member))
          continue;
        if (abstractFEM *sum = memberForces.find(m->member)) {
          const bool known = unlikeSet.count(m->member) > 0;
          const bool like = addStations(sum->actions, m->actions, f, known) &
                            addStations(sum->deflections, m->deflections, f, known);
          if (!like)
            unlikeSet.insert(m->member);
          addScaled(sum->globalEndForces, m->globalEndForces, f);
          sum->globalEndForcesDerived |= m->globalEndForcesDerived;
          continue;
        }
        if (m->actions.empty() && m->deflections.empty())
          continue;
        auto *row = new abstractFEM;
        row->member = m->member;
        appendStations(row->actions, m->actions, f);
        appendStations(row->deflections, m->deflections, f);
        addScaled(row->globalEndForces, m->globalEndForces, f);
        row->globalEndForcesDerived = m->globalEndForcesDerived;
        memberForces.add(m->member, row);
      }
  }
};

} // namespace

bool superposeCombination(groupCombination *c) {
  if (!c)
    return false;
  // Every term needs results, whatever its factor: otherwise the sum would
  // silently leave a case out.
  for (const caseFactor_t &term : c->terms.items())
    if (!term.target || !term.target->hasResults())
      return false;

  sums_t sums;
  for (const caseFactor_t &term : c->terms.items())
    if (term.target && !isNegligible(term.factor, -40))
      sums.addTerm(term.target, term.factor);

  // The combination's remarks name the members summed at their ends only
  // (groupCombination::remarks), as they are named when the remarks are read.
  c->appendRows(sums.reactions.rows);
  c->appendRows(sums.displacements.rows);
  c->appendRows(sums.memberForces.rows);
  c->indexReactions();
  c->indexDisplacements();
  c->indexMemberForces();
  c->indexOscillations();
  c->indexFlexures();
  // Maxima and stresses of the summed stations, never sums of the terms'.
  for (abstractFEM *row : sums.memberForces.rows) {
    row->endA = row->endB = nullptr;
    row->computeExtremes();
  }
  return true;
}

void installSuperposition() {
  setSuperposeFunction(&superposeCombination);
}
