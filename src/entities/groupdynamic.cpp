/*
 * Holds the definitions and result numbers of three kinds of dynamic case and keeps their links to
 * other entities in step. Masscases and node groups are exchanged through setReferenceField, and a
 * forcing pairs each record it appends with one addReference; forgetTarget instead drops whatever
 * points to an entity that is going. solutionValues and restoreSolutionValues pass results as a
 * flat list, so both must keep the same order and length. A natural mode also owns drawables built
 * from its result rows, and calls update when its frequency is read or cleared.
 */
#include "entities/groupdynamic.h"

#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/groupswaycase.h"
#include "entities/numeric.h"
#include "entities/objresults.h"
#include "entities/resultrows.h"

#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {
template <typename T> void deleteAll(std::vector<T *> &list) {
  while (!list.empty()) {
    delete list.back();
    list.pop_back();
  }
}

// The tolerance is 2^-40, about 1e-12, far below the 0.001 step that setForcing rounds to, so it
// hides rounding noise but no real change.
bool sameValue(double a, double b) {
  return isNegligible(a - b, -40);
}

// The target is not compared, since setForcing has already matched it. The sizes must be compared
// before the loop, which indexes both lists by the length of the first.
bool sameRecord(const forcingRecord_t &a, const forcingRecord_t &b) {
  if (!sameValue(a.factor, b.factor) || !sameValue(a.attack, b.attack) ||
      !sameValue(a.sustain, b.sustain) || !sameValue(a.release, b.release) ||
      !sameValue(a.pause, b.pause) || a.beginTimes.size() != b.beginTimes.size() ||
      a.applications != b.applications || a.altInvert != b.altInvert || a.halfSine != b.halfSine)
    return false;
  for (std::size_t i = 0; i < a.beginTimes.size(); ++i)
    if (!sameValue(a.beginTimes[i], b.beginTimes[i]))
      return false;
  return true;
}

// The shortest digits that read back as the same double, so a value written to the model file and
// parsed by readExtraXml loses nothing.
QString numberText(double v) {
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

// ---------------------------------------------------------------- natural mode

groupNaturalMode::groupNaturalMode(const QString &name)
    : groupResult(name, entityType::typeNaturalMode) {
  clearModeData();
}

groupNaturalMode::~groupNaturalMode() {
  deleteDrawables();
}

QString groupNaturalMode::typeName() const {
  return QStringLiteral("Natural-mode");
}

QStringList groupNaturalMode::sanityMessages() const {
  return {};
}

void groupNaturalMode::writeExtraXml(QTextStream &out) const {
  out << "\t<frequency>" << numberText(frequency) << "</frequency>\n";
  out << "\t<amplitude>" << numberText(amplitude) << "</amplitude>\n";
}

// False means an unknown element, or text that is not a finite number; the field then keeps its
// old value. Surrounding white space is accepted.
bool groupNaturalMode::readExtraXml(const QString &element, void *, const QString &text) {
  double *field = element == QLatin1String("frequency")   ? &frequency
                  : element == QLatin1String("amplitude") ? &amplitude
                                                          : nullptr;
  if (!field)
    return false;
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return false;
  *field = v;
  // Combinations amplified by this mode follow its new frequency.
  update();
  return true;
}

void groupNaturalMode::forgetTarget(abstractEntity *gone) {
  if (gone == masscase)
    masscase = nullptr;
}

// The old frequency is noted before it is zeroed, so that dependants are told only when there was
// one to lose. The drawables were built from the result rows, so they go before the base class
// clears its results.
void groupNaturalMode::clearResults() {
  const bool hadFrequency = frequency != 0.0;
  frequency = amplitude = totalMass = 0.0;
  effectiveMasses = vector6();
  deleteDrawables();
  groupResult::clearResults();
  if (hadFrequency)
    update();
}

// Nine values: frequency, amplitude, total mass, then the six effective masses at positions 3 to
// 8. restoreSolutionValues checks for exactly this length, so a value added here must be added
// there too.
std::vector<double> groupNaturalMode::solutionValues() const {
  std::vector<double> v = {frequency, amplitude, totalMass};
  for (int i = 0; i < 6; ++i)
    v.push_back(effectiveMasses[i]);
  return v;
}

// A list of any other length leaves the numbers as they are, but the drawables are built again in
// either case.
void groupNaturalMode::restoreSolutionValues(const std::vector<double> &values) {
  if (values.size() == 9) {
    frequency = values[0];
    amplitude = values[1];
    totalMass = values[2];
    for (int i = 0; i < 6; ++i)
      effectiveMasses[i] = values[std::size_t(3 + i)];
  }
  // The combinations amplified by this mode follow its frequency.
  allocateModeResults();
}

// Results found with one masscase do not hold for another, so they are set aside on every call.
void groupNaturalMode::setMasscase(groupMasscase *newMasscase) {
  setReferenceField(masscase, newMasscase);
  setAsideResults();
}

void groupNaturalMode::clearModeData() {
  modeNumber = 0;
  // The cast gives the null the field's own pointer type, which a bare nullptr does not carry.
  setReferenceField(masscase, static_cast<groupMasscase *>(nullptr));
  selfWeightFactor = 1.0;
  frequency = amplitude = totalMass = 0.0;
  effectiveMasses = vector6();
}

// The old objects are deleted first, so this may be called again whenever the rows change. A
// missing table counts as zero rows and leaves its list empty.
void groupNaturalMode::allocateModeResults() {
  deleteAll(oscillationObjects);
  const int oscillationRows = oscillations ? oscillations->count() : 0;
  oscillationObjects.reserve(std::size_t(oscillationRows));
  for (int i = 0; i < oscillationRows; ++i)
    oscillationObjects.push_back(new objOscillation(oscillations->at(i)));
  deleteAll(flexureObjects);
  const int flexureRows = flexures ? flexures->count() : 0;
  flexureObjects.reserve(std::size_t(flexureRows));
  for (int i = 0; i < flexureRows; ++i)
    flexureObjects.push_back(new objFlexure(flexures->at(i)));
}

void groupNaturalMode::deleteDrawables() {
  deleteAll(oscillationObjects);
  deleteAll(flexureObjects);
}

// ---------------------------------------------------------------- forcing

groupForcing::groupForcing(const QString &name) : groupResult(name, entityType::typeForcing) {
  // The member initialisers have already run, so reset finds no records and null pointers and has
  // no references to give back.
  reset();
}

groupForcing::~groupForcing() = default;

QString groupForcing::typeName() const {
  return QStringLiteral("Forcing");
}

QStringList groupForcing::sanityMessages() const {
  return {};
}

// One record without a target, or with a target that cannot be analysed, rules out the whole
// forcing. With no records the answer is true.
bool groupForcing::isAnalysable() const {
  return std::all_of(records.begin(), records.end(),
                     [](const forcingRecord_t &r) { return r.target && r.target->isAnalysable(); });
}

// The whole record goes with its target, including its times and flags. No reference is given back
// here, unlike in removeCaseFactor, because the target itself is going.
void groupForcing::forgetTarget(abstractEntity *gone) {
  records.erase(std::remove_if(records.begin(), records.end(),
                               [gone](const forcingRecord_t &r) {
                                 return static_cast<abstractEntity *>(r.target) == gone;
                               }),
                records.end());
  if (gone == masscase)
    masscase = nullptr;
  if (gone == nodesGroup)
    nodesGroup = nullptr;
}

std::vector<double> groupForcing::solutionValues() const {
  return {resultValues[0], resultValues[1]};
}

// Takes the pair in the order solutionValues gives it; a list of another length changes nothing.
void groupForcing::restoreSolutionValues(const std::vector<double> &values) {
  if (values.size() == 2) {
    resultValues[0] = values[0];
    resultValues[1] = values[1];
  }
}

void groupForcing::clearResults() {
  resultValues[0] = resultValues[1] = 0.0;
  groupResult::clearResults();
}

// The record is taken by value, so the rounding below leaves the caller's copy alone.
bool groupForcing::setForcing(forcingRecord_t record) {
  if (!record.target)
    return false;
  for (double *v :
       {&record.factor, &record.attack, &record.sustain, &record.release, &record.pause})
    *v = roundCaseFactor(*v);
  // Done before the comparison below: the stored record already holds the single 0.0, so passing
  // an empty list a second time counts as no change.
  if (record.beginTimes.empty())
    record.beginTimes.push_back(0.0);
  else
    for (double &t : record.beginTimes)
      t = roundCaseFactor(t);
  for (forcingRecord_t &stored : records)
    if (stored.target == record.target) {
      // Both sides are rounded by now: a factor of 1.0004 against a stored 1.0 becomes 1.0 and
      // reports no change.
      if (sameRecord(stored, record))
        return false;
      // The target is the same, so the reference taken when the record was appended still serves
      // and no second one is added.
      stored = record;
      return true;
    }
  records.push_back(record);
  addReference(record.target);
  return true;
}

// Gives back the one reference setForcing took. A null target or one without a record returns
// false and changes nothing.
bool groupForcing::removeCaseFactor(groupResult *target) {
  auto it = std::find_if(records.begin(), records.end(),
                         [target](const forcingRecord_t &r) { return r.target == target; });
  if (!target || it == records.end())
    return false;
  records.erase(it);
  removeReference(target);
  return true;
}

void groupForcing::setMasscase(groupMasscase *newMasscase) {
  setReferenceField(masscase, newMasscase);
}

void groupForcing::setNodesGroup(groupGroup *group) {
  setReferenceField(nodesGroup, group);
}

// The references are given back while the records still name their targets, and only then is the
// list emptied.
void groupForcing::reset() {
  for (const forcingRecord_t &r : records)
    removeReference(r.target);
  records.clear();
  baseFrequency = 1.0;
  damping = 0.0;
  setMasscase(nullptr);
  selfWeightFactor = 1.0;
  rmsWindow = 1.0;
  recordFrom = recordUntil = 0.0;
  setNodesGroup(nullptr);
  resultValues[0] = resultValues[1] = 0.0;
}

// The pointer leads into the records vector, so it must not be kept across a call that adds or
// removes a record. A position outside the list gives null.
const forcingRecord_t *groupForcing::recordAt(int position) const {
  if (position < 0 || position >= int(records.size()))
    return nullptr;
  return &records[std::size_t(position)];
}

// setForcing keeps at most one record per target, so the first match is the only one.
const forcingRecord_t *groupForcing::recordOf(const groupResult *target) const {
  for (const forcingRecord_t &r : records)
    if (r.target == target)
      return &r;
  return nullptr;
}

// ---------------------------------------------------------------- footfall

groupFootfall::groupFootfall(const QString &name) : groupResult(name, entityType::typeFootfall) {
  setDefaults();
}

groupFootfall::~groupFootfall() = default;

QString groupFootfall::typeName() const {
  return QStringLiteral("Footfall");
}

QStringList groupFootfall::sanityMessages() const {
  return {};
}

bool groupFootfall::isAnalysable() const {
  return terms.allAnalysable();
}

// The term list drops its own entries for the entity; the two plain pointers are checked
// separately, as one entity may be held in more than one role.
void groupFootfall::forgetTarget(abstractEntity *gone) {
  terms.forget(gone);
  if (gone == masscase)
    masscase = nullptr;
  if (gone == nodesGroup)
    nodesGroup = nullptr;
}

std::vector<double> groupFootfall::solutionValues() const {
  return {resultValues[0], resultValues[1]};
}

void groupFootfall::restoreSolutionValues(const std::vector<double> &values) {
  if (values.size() == 2) {
    resultValues[0] = values[0];
    resultValues[1] = values[1];
  }
}

void groupFootfall::clearResults() {
  resultValues[0] = resultValues[1] = 0.0;
  groupResult::clearResults();
}

QStringList groupFootfall::footfallTypeNames() {
  return {QStringLiteral("Floor (SCI)"), QStringLiteral("Floor (Arup)"), QStringLiteral("Stairs")};
}

// Rounding comes first, so the list stores and compares only values in steps of 1/1000: 0.7496 is
// kept as 0.75.
bool groupFootfall::setFactor(groupResult *loadcase, double factor) {
  return terms.set(this, loadcase, roundCaseFactor(factor));
}

bool groupFootfall::removeCaseFactor(groupResult *loadcase) {
  return terms.remove(this, loadcase);
}

void groupFootfall::setMasscase(groupMasscase *newMasscase) {
  setReferenceField(masscase, newMasscase);
}

void groupFootfall::setNodesGroup(groupGroup *group) {
  setReferenceField(nodesGroup, group);
}

// The constructor uses this too. Terms, masscase and node group go through the calls that know
// this case as their holder, rather than being overwritten.
void groupFootfall::setDefaults() {
  footfallType = 0;
  terms.clear(this);
  lowFrequency = 1.0;
  highFrequency = 4.5;
  paceCount = 100;
  cutoff = 24.0;
  damping = 0.0;
  setMasscase(nullptr);
  selfWeightFactor = 1.0;
  setNodesGroup(nullptr);
  resultValues[0] = resultValues[1] = 0.0;
}
