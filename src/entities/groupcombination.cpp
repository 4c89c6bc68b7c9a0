/*
 * Holds the factored terms of a combination, has a registered function sum them and derives a
 * dynamic amplification factor from a natural mode. With recompute set, a changed term leads to
 * superpose, which clears the old results, sums, updates the factor and rebuilds the drawables
 * from the tables. A second-order combination is not summed here; a changed term sets its results
 * aside instead. Changing the mode, frequency or damping updates the factor and announces the
 * tables without summing again.
 */
#include "entities/groupcombination.h"

#include "entities/entitytype.h"
#include "entities/groupdynamic.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "entities/objresults.h"
#include "entities/resultrows.h"

#include <cmath>

namespace {
// While this is null, superpose clears the results, sums nothing and still goes on to compute the
// factor.
superposeFunction_t superposer = nullptr;

template <typename T> void deleteLastFirst(std::vector<T *> &list) {
  while (!list.empty()) {
    delete list.back();
    list.pop_back();
  }
}
} // namespace

void setSuperposeFunction(superposeFunction_t function) {
  superposer = function;
}

groupCombination::groupCombination(const QString &name)
    : groupResult(name, entityType::typeCombination) {
  clearTerms();
}

groupCombination::~groupCombination() {
  clearResults();
}

QString groupCombination::typeName() const {
  return QStringLiteral("Combination");
}

// Refreshes the factor only; the terms are not summed again.
bool groupCombination::recompute() {
  computeDynamicAmplification();
  return true;
}

namespace {
// Whether the terms' rows of a member hold unlike numbers of stations, so
// that its sum keeps its ends only: the terms the sum takes, in order, from
// the first row with stations on (the rule the superposition follows).
bool termsHoldUnlikeStations(const caseFactorList &terms, const objMember *member) {
  // The row that sets the station counts for the later ones. Rows of 0, 5 and 5 stations agree,
  // since the leading empty row is passed over; 5 followed by 0 counts as unlike.
  const abstractFEM *first = nullptr;
  for (const caseFactor_t &term : terms.items()) {
    if (!term.target || isNegligible(term.factor, -40) || !term.target->memberForces)
      continue;
    const abstractFEM *row = term.target->memberForces->findByEntity(member);
    if (!row)
      continue;
    if (!first) {
      if (!row->actions.empty() || !row->deflections.empty())
        first = row;
    } else if (row->actions.size() != first->actions.size() ||
               row->deflections.size() != first->deflections.size()) {
      return true;
    }
  }
  return false;
}
} // namespace

QStringList groupCombination::remarks() const {
  // Read from the sums held now and their terms, so that a remark names the
  // member as it is named now and lasts as long as its sum does.
  QStringList lines;
  if (secondOrder || !memberForces)
    return lines;
  for (int i = 0, n = memberForces->count(); i < n; ++i)
    if (const abstractFEM *row = memberForces->at(i);
        row && row->member && termsHoldUnlikeStations(terms, row->member))
      lines << QStringLiteral("ERR:The cases hold unlike stations of member %1: only its ends "
                              "are summed")
                   .arg(row->member->name());
  return lines;
}

QStringList groupCombination::sanityMessages() const {
  QStringList list = remarks();
  if (!amplificationProblem.isEmpty())
    list << amplificationProblem;
  return list;
}

double groupCombination::amplificationFactor() const {
  return amplification;
}

bool groupCombination::isAnalysable() const {
  return terms.allAnalysable();
}

void groupCombination::forgetTarget(abstractEntity *gone) {
  terms.forget(gone);
  if (gone == naturalMode) {
    // With the mode gone, the computation below returns the factor to 1 and drops any message that
    // named it.
    naturalMode = nullptr;
    computeDynamicAmplification();
  }
}

// The drawables are built from the table rows, so they are deleted before the base class clears
// its results.
void groupCombination::clearResults() {
  amplification = 1.0;
  deleteLastFirst(memberForceObjects);
  deleteLastFirst(reactionObjects);
  deleteLastFirst(displacementObjects);
  groupResult::clearResults();
}

std::vector<double> groupCombination::solutionValues() const {
  return {amplification};
}

void groupCombination::restoreSolutionValues(const std::vector<double> &values) {
  // A list of any other length leaves the factor as it is. The tables must already be in place,
  // because the drawables are rebuilt from them.
  if (values.size() == 1)
    amplification = values[0];
  makeDrawables();
  announceAmplifiedTables();
}

void groupCombination::setNaturalMode(groupNaturalMode *mode) {
  setReferenceField(naturalMode, mode);
  computeDynamicAmplification();
}

void groupCombination::setForcingFrequency(double hertz) {
  forcingFrequency = hertz;
  computeDynamicAmplification();
}

void groupCombination::setDamping(double ratio) {
  damping = ratio;
  computeDynamicAmplification();
}

// Results are set aside whichever way the switch goes, and no sum is made here: after switching it
// off, superpose has to be called for new sums.
void groupCombination::setSecondOrder(bool on) {
  secondOrder = on;
  setAsideResults();
  computeDynamicAmplification();
}

// False means the terms refused the change, and the results are then left alone. Passing recompute
// as false lets a caller change several terms and call superpose once; a second-order combination
// ignores it.
bool groupCombination::setFactor(groupResult *target, double factor, bool recompute) {
  if (!terms.set(this, target, roundCaseFactor(factor)))
    return false;
  if (secondOrder)
    setAsideResults();
  else if (recompute)
    superpose();
  return true;
}

bool groupCombination::removeCaseFactor(groupResult *target, bool recompute) {
  if (!terms.remove(this, target))
    return false;
  if (secondOrder)
    setAsideResults();
  else if (recompute)
    superpose();
  return true;
}

void groupCombination::superpose() {
  bool summed = true;
  if (!secondOrder) {
    clearResults();
    if (superposer)
      summed = superposer(this);
  }
  if (summed) {
    computeDynamicAmplification();
  } else {
    // After a failed sum the factor stays at the 1.0 that clearResults set, and an older message
    // about the mode is removed.
    amplificationProblem.clear();
    announceAmplifiedTables();
  }
  makeDrawables();
}

namespace {
// Makes one drawable per row in table order; a null table just empties the list. Run it again
// whenever the rows change.
template <typename O, typename R>
void rebuild(std::vector<O *> &objects, const resultTableOf<R> *table) {
  deleteLastFirst(objects);
  const int rows = table ? table->count() : 0;
  objects.reserve(std::size_t(rows));
  for (int i = 0; i < rows; ++i)
    objects.push_back(new O(table->at(i)));
}
} // namespace

void groupCombination::makeDrawables() {
  rebuild(displacementObjects, displacements);
  rebuild(reactionObjects, reactions);
  rebuild(memberForceObjects, memberForces);
}

void groupCombination::computeDynamicAmplification() {
  double factor = 1.0;
  amplificationProblem.clear();
  if (naturalMode) {
    const double fn = naturalMode->frequency;
    const QString mode = naturalMode->name();
    // Written as a negated comparison so that a NaN frequency is caught along with zero and
    // negative ones.
    if (!(fn > 0) || !std::isfinite(fn) || isNegligible(fn, -40)) {
      amplificationProblem =
          QStringLiteral("ERR:Natural mode %1 has no frequency: no dynamic amplification applied")
              .arg(mode);
    } else {
      // Forcing at 5 with a mode at 5 and damping 0.05 gives r = 1, a = 0, b = 0.1 and a factor of
      // 10. Without damping, r = 2 gives a = -3 and a factor of 1/3, so the result can also
      // reduce.
      const double r = forcingFrequency / fn;
      const double a = 1 - r * r, b = 2 * damping * r;
      const double denominator = std::sqrt(a * a + b * b);
      const double value = 1 / denominator;
      if (isNegligible(denominator, -40))
        amplificationProblem = QStringLiteral("ERR:Resonance without damping with natural mode "
                                              "%1: no dynamic amplification applied")
                                   .arg(mode);
      else if (!std::isfinite(value) || !(value > 0))
        amplificationProblem = QStringLiteral("ERR:Dynamic amplification with natural mode %1 "
                                              "is not a finite number: none applied")
                                   .arg(mode);
      else
        factor = value;
    }
  }
  // Each refused case arrives with the initial 1.0, so the tables are announced unamplified.
  amplification = factor;
  announceAmplifiedTables();
}

// Writes the fields directly, since the setters would recompute and announce after each one.
void groupCombination::clearTerms() {
  terms.clear(this);
  secondOrder = false;
  setReferenceField(naturalMode, static_cast<groupNaturalMode *>(nullptr));
  forcingFrequency = 0.0;
  damping = 0.0;
  amplification = 1.0;
  amplificationProblem.clear();
}
