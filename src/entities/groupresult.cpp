/*
 * Keeps the results of one case in a fixed set of tables, one per result kind, plus three tables
 * per time step, and moves them in and out as a binary block. Rows arrive singly or in bulk, are
 * stamped with their case and handed to a table; indexes are rebuilt separately once a batch is
 * in. Step rows need timeStepIndex to have made the step's tables beforehand. Results can also be
 * lifted out whole into a heldResults and put back, moving pointers instead of copying rows.
 * Reading a block gathers the rows first and leaves derived values to finishReadingResults, which
 * has to run after the last piece.
 */
#include "entities/groupresult.h"

#include "entities/entitytype.h"
#include "entities/resultrows.h"

#include <QBuffer>
#include <QDataStream>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {
// Alpha runs from 0 (invisible) to 255 (opaque), so 128 is about half and 208 about 82 percent. It
// is set after the name is parsed because a plain colour name gives an opaque colour.
glColour_t namedColour(const char *name, int alpha) {
  QColor c = QColor::fromString(QLatin1String(name));
  c.setAlpha(alpha);
  glColour_t g;
  g.setColor(c);
  return g;
}

// The key of a time in the step hash: its bit pattern, zero of either sign
// as one, since the steps compare times exactly.
quint64 timeKey(double t) {
  // -0.0 compares equal to 0.0, so the test catches both and the assignment drops the sign bit.
  // Without it the two zeros would have different keys and one time could get two steps.
  if (t == 0.0)
    t = 0.0;
  quint64 k;
  // Copying the bytes is the defined way to get at the bits of a double; reading it through a cast
  // pointer would break the aliasing rules.
  std::memcpy(&k, &t, sizeof k);
  return k;
}

// Adds one row; a null row is ignored, but the table must exist. The case is set before the table
// takes the row, so whatever the table does with it already sees its owner. Without alsoIndex no
// index entry is made here, and the caller runs the matching index method after the batch.
void addTo(groupResult *c, resultTable *table, abstractResultRow *row, bool alsoIndex) {
  if (!row)
    return;
  row->resultCase = c;
  table->takeRow(row);
  if (alsoIndex)
    table->entityIndex.insert(row);
}

// The bulk form of addTo: null rows are dropped and the rest reach the table in one call, in their
// given order. With a null table, as stepTable returns for an unknown step, nothing is taken and
// the rows stay with the caller.
template <typename R>
void appendTo(groupResult *c, resultTable *table, const std::vector<R *> &rows) {
  if (!table || rows.empty())
    return;
  std::vector<abstractResultRow *> list;
  list.reserve(rows.size());
  for (R *r : rows)
    if (r) {
      r->resultCase = c;
      list.push_back(r);
    }
  table->takeRows(list);
}

// Null for a step that has no table; the lookup never creates one.
template <typename M> M *stepTable(const QMap<int, M *> &map, int step) {
  auto it = map.constFind(step);
  return it == map.constEnd() ? nullptr : it.value();
}

template <typename M> void indexMap(const QMap<int, M *> &map) {
  for (M *m : map)
    if (m)
      m->rebuildIndex();
}

// Empties and takes out every table of a map; the caller deletes them.
template <typename M>
void takeTables(QMap<int, M *> &map, std::vector<resultTable *> &taken, QList<QObject *> &objects) {
  for (M *m : map)
    if (m) {
      // The rows go first, then the table is listed for deletion. Only a table with a tableObject
      // is listed in objects as well, so that list may be shorter than taken.
      m->clearSilently();
      taken.push_back(m);
      if (QObject *o = m->tableObject())
        objects.append(o);
    }
  // Emptied before the caller sends its signal, so a listener that asks the case for a step table
  // no longer finds one about to be deleted.
  map.clear();
}
} // namespace

// The local static is built on the first call and shared from then on. A listener connects once to
// this object and learns from the signal which case lost its step tables.
resultNotifier *resultNotifier::instance() {
  static resultNotifier notifier;
  return &notifier;
}

groupResult::groupResult(const QString &name, int typeCode) : abstractEntity(name, typeCode) {
  createResultModels();
}

groupResult::~groupResult() {
  deleteResultModels();
}

// Makes the fixed tables and sets the display defaults. The table pointers are overwritten and the
// step maps cleared without deleting anything, so this may run only on a new object or after
// deleteResultModels. Step tables are not made here but on demand by timeStepIndex.
void groupResult::createResultModels() {
  solutionIndex = -1;
  reactions = makeResultTableOf<abstractReaction>(resultTable::kindReaction);
  displacements = makeResultTableOf<abstractDisplacement>(resultTable::kindDisplacement);
  memberForces = makeResultTableOf<abstractFEM>(resultTable::kindMemberForce);
  oscillations = makeResultTableOf<abstractOscillation>(resultTable::kindOscillation);
  flexures = makeResultTableOf<abstractFlexure>(resultTable::kindFlexure);
  timeSteps.clear();
  stepOfTime.clear();
  stepDisplacements.clear();
  stepAccelerations.clear();
  stepVelocities.clear();
  maximumResponses = makeResultTableOf<abstractResponse>(resultTable::kindResponse);
  rmsResponses = makeResultTableOf<abstractResponse>(resultTable::kindResponse);
  transientFootfall =
      makeResultTableOf<abstractFootfallResponse>(resultTable::kindTransientFootfall);
  resonanceFootfall =
      makeResultTableOf<abstractFootfallResponse>(resultTable::kindResonanceFootfall);
  reactionColour = namedColour("firebrick", 128);
  displacementColour = namedColour("chocolate", 208);
  shearColour = namedColour("lightcoral", 128);
  momentColour = namedColour("skyblue", 128);
  oscillationColour = namedColour("deeppink", 128);
  flexureColour = namedColour("deeppink", 128);
}

void groupResult::deleteResultModels() {
  // Member forces and flexures first: their rows point at displacement and
  // oscillation rows.
  delete memberForces;
  delete displacements;
  delete reactions;
  delete oscillations;
  delete flexures;
  // Nulling the pointers makes a second call harmless, as deleting null does nothing. The
  // counting, adding and indexing methods use them unchecked, so createResultModels has to run
  // before the case is used again.
  memberForces = nullptr;
  displacements = nullptr;
  reactions = nullptr;
  oscillations = nullptr;
  flexures = nullptr;
  timeSteps.clear();
  stepOfTime.clear();
  // The maps own the step tables. qDeleteAll deletes the tables but leaves their dangling pointers
  // in the map, hence the clear after each one.
  qDeleteAll(stepDisplacements);
  stepDisplacements.clear();
  qDeleteAll(stepAccelerations);
  stepAccelerations.clear();
  qDeleteAll(stepVelocities);
  stepVelocities.clear();
  delete maximumResponses;
  delete rmsResponses;
  delete transientFootfall;
  delete resonanceFootfall;
  maximumResponses = rmsResponses = nullptr;
  transientFootfall = resonanceFootfall = nullptr;
}

QString groupResult::typeName() const {
  return QStringLiteral("Results");
}

QStringList groupResult::sanityMessages() const {
  return {};
}

void groupResult::writeExtraXml(QTextStream &) const {}

bool groupResult::readExtraXml(const QString &, void *, const QString &) {
  return false;
}

// The neutral factor: multiplying by 1.0 leaves a value as it is.
double groupResult::amplificationFactor() const {
  return 1.0;
}

bool groupResult::isAnalysable() const {
  return true;
}

// ---------------------------------------------------------------- adding rows

void groupResult::addReaction(abstractReaction *row, bool alsoIndex) {
  addTo(this, reactions, row, alsoIndex);
}
void groupResult::addDisplacement(abstractDisplacement *row, bool alsoIndex) {
  addTo(this, displacements, row, alsoIndex);
}
void groupResult::addMemberForce(abstractFEM *row, bool alsoIndex) {
  addTo(this, memberForces, row, alsoIndex);
}
// Oscillations and the kinds below have no alsoIndex choice; their entries come from the matching
// index method or from indexAll.
void groupResult::addOscillation(abstractOscillation *row) {
  addTo(this, oscillations, row, false);
}
void groupResult::addFlexure(abstractFlexure *row) {
  addTo(this, flexures, row, false);
}
void groupResult::addMaximumResponse(abstractResponse *row) {
  addTo(this, maximumResponses, row, false);
}
void groupResult::addRmsResponse(abstractResponse *row) {
  addTo(this, rmsResponses, row, false);
}
void groupResult::addTransientFootfall(abstractFootfallResponse *row) {
  addTo(this, transientFootfall, row, false);
}
void groupResult::addResonanceFootfall(abstractFootfallResponse *row) {
  addTo(this, resonanceFootfall, row, false);
}
// The step has to come from timeStepIndex. For an unknown step the row is not taken and still
// belongs to the caller; the check is needed because addTo uses its table without testing it.
void groupResult::addStepDisplacement(int step, abstractDisplacement *row) {
  if (resultTable *m = stepTable(stepDisplacements, step))
    addTo(this, m, row, false);
}
void groupResult::addStepAcceleration(int step, abstractAcceleration *row) {
  if (resultTable *m = stepTable(stepAccelerations, step))
    addTo(this, m, row, false);
}
void groupResult::addStepVelocity(int step, abstractVelocity *row) {
  if (resultTable *m = stepTable(stepVelocities, step))
    addTo(this, m, row, false);
}

// The overload is chosen by row type. Maximum and RMS responses share one row type, as do the two
// footfall kinds, so those have methods of their own names instead.
void groupResult::appendRows(const std::vector<abstractDisplacement *> &rows) {
  appendTo(this, displacements, rows);
}
void groupResult::appendRows(const std::vector<abstractReaction *> &rows) {
  appendTo(this, reactions, rows);
}
void groupResult::appendRows(const std::vector<abstractFEM *> &rows) {
  appendTo(this, memberForces, rows);
}
void groupResult::appendRows(const std::vector<abstractOscillation *> &rows) {
  appendTo(this, oscillations, rows);
}
void groupResult::appendRows(const std::vector<abstractFlexure *> &rows) {
  appendTo(this, flexures, rows);
}
void groupResult::appendMaximumResponses(const std::vector<abstractResponse *> &rows) {
  appendTo(this, maximumResponses, rows);
}
void groupResult::appendRmsResponses(const std::vector<abstractResponse *> &rows) {
  appendTo(this, rmsResponses, rows);
}
void groupResult::appendTransientFootfall(const std::vector<abstractFootfallResponse *> &rows) {
  appendTo(this, transientFootfall, rows);
}
void groupResult::appendResonanceFootfall(const std::vector<abstractFootfallResponse *> &rows) {
  appendTo(this, resonanceFootfall, rows);
}
void groupResult::appendStepRows(int step, const std::vector<abstractDisplacement *> &rows) {
  appendTo(this, stepTable(stepDisplacements, step), rows);
}
void groupResult::appendStepRows(int step, const std::vector<abstractAcceleration *> &rows) {
  appendTo(this, stepTable(stepAccelerations, step), rows);
}
void groupResult::appendStepRows(int step, const std::vector<abstractVelocity *> &rows) {
  appendTo(this, stepTable(stepVelocities, step), rows);
}

// ---------------------------------------------------------------- indexes

void groupResult::indexReactions() {
  reactions->rebuildIndex();
}
void groupResult::indexDisplacements() {
  displacements->rebuildIndex();
}
void groupResult::indexMemberForces() {
  memberForces->rebuildIndex();
}
void groupResult::indexOscillations() {
  oscillations->rebuildIndex();
}
void groupResult::indexFlexures() {
  flexures->rebuildIndex();
}
void groupResult::indexMaximumResponses() {
  maximumResponses->rebuildIndex();
}
void groupResult::indexRmsResponses() {
  rmsResponses->rebuildIndex();
}
void groupResult::indexTransientFootfall() {
  transientFootfall->rebuildIndex();
}
void groupResult::indexResonanceFootfall() {
  resonanceFootfall->rebuildIndex();
}
void groupResult::indexStepDisplacements() {
  indexMap(stepDisplacements);
}
void groupResult::indexStepAccelerations() {
  indexMap(stepAccelerations);
}
void groupResult::indexStepVelocities() {
  indexMap(stepVelocities);
}

// Needed after rows came in through the bulk methods or a held set was put back. The fixed tables
// must exist; step maps may be empty.
void groupResult::indexAll() {
  indexReactions();
  indexDisplacements();
  indexMemberForces();
  indexOscillations();
  indexFlexures();
  indexMaximumResponses();
  indexRmsResponses();
  indexTransientFootfall();
  indexResonanceFootfall();
  indexStepDisplacements();
  indexStepAccelerations();
  indexStepVelocities();
}

// ---------------------------------------------------------------- steps and counts

int groupResult::timeStepIndex(double time) {
  // Finds the step of a time or makes a new one with three empty tables. Times match exactly,
  // without a tolerance: calls with 0.0, 0.5 and -0.0 return 0, 1 and 0, whereas 0.1 + 0.2 and 0.3
  // become two steps.
  const bool comparable = time == time; // a NaN never matches
  if (comparable) {
    auto it = stepOfTime.constFind(timeKey(time));
    if (it != stepOfTime.constEnd())
      return it.value();
  }
  // The new step's number is the position its time is about to take, so it is read before the
  // push_back: with two times stored it is 2.
  const int p = int(timeSteps.size());
  timeSteps.push_back(time);
  // A NaN differs even from itself, so every call with one makes a new step. It stays out of the
  // hash, where equal bit patterns would otherwise make it match.
  if (comparable)
    stepOfTime.insert(timeKey(time), p);
  // Inserting over an existing number would replace the pointer, and nothing would delete the old
  // table.
  if (!stepDisplacements.contains(p))
    stepDisplacements.insert(
        p, makeResultTableOf<abstractDisplacement>(resultTable::kindStepDisplacement));
  if (!stepAccelerations.contains(p))
    stepAccelerations.insert(
        p, makeResultTableOf<abstractAcceleration>(resultTable::kindStepAcceleration));
  if (!stepVelocities.contains(p))
    stepVelocities.insert(p, makeResultTableOf<abstractVelocity>(resultTable::kindStepVelocity));
  return p;
}

// A step table counts by existing, even without rows, so a single timeStepIndex call on an empty
// case makes this true. Solution values are not looked at here, while takeResults does consider
// them.
bool groupResult::hasResults() const {
  // Every table counts: a forcing's maximum responses are results as its
  // time steps are.
  return reactions->count() > 0 || displacements->count() > 0 || memberForces->count() > 0 ||
         oscillations->count() > 0 || flexures->count() > 0 || !stepDisplacements.isEmpty() ||
         !stepAccelerations.isEmpty() || !stepVelocities.isEmpty() ||
         maximumResponses->count() > 0 || rmsResponses->count() > 0 ||
         transientFootfall->count() > 0 || resonanceFootfall->count() > 0;
}

int groupResult::reactionCount() const {
  return reactions->count();
}
int groupResult::displacementCount() const {
  return displacements->count();
}
int groupResult::memberForceCount() const {
  return memberForces->count();
}
int groupResult::oscillationCount() const {
  return oscillations->count();
}
int groupResult::flexureCount() const {
  return flexures->count();
}

// Empties the case but keeps the fixed tables, so pointers to them stay valid. The step tables are
// deleted, since they exist only for the times being cleared. Rows that point at other rows go
// before those: flexures before oscillations, member forces before displacements.
void groupResult::clearResults() {
  flexures->clearSilently();
  oscillations->clearSilently();
  memberForces->clearSilently();
  displacements->clearSilently();
  reactions->clearSilently();
  timeSteps.clear();
  stepOfTime.clear();
  std::vector<resultTable *> taken;
  QList<QObject *> objects;
  takeTables(stepDisplacements, taken, objects);
  takeTables(stepAccelerations, taken, objects);
  takeTables(stepVelocities, taken, objects);
  maximumResponses->clearSilently();
  rmsResponses->clearSilently();
  transientFootfall->clearSilently();
  resonanceFootfall->clearSilently();
  // Without step tables no signal is sent. takeResults depends on this: it moves the tables out,
  // sends its own signal, and its closing clear then neither deletes nor announces them.
  if (!taken.empty()) {
    // Views drop the tables while they still exist; then they go.
    emit resultNotifier::instance()->signal_stepTablesRemoved(this, objects);
    for (resultTable *t : taken)
      delete t;
  }
}

// ---------------------------------------------------------------- held results

heldResults::~heldResults() {
  // Flexures and member forces before the rows they point at, as a clear
  // deletes them.
  for (int t : {4, 3, 2, 1, 0, 5, 6, 7, 8}) {
    // The numbers are positions in the tables array of takeResults: 4 flexures, 3 oscillations, 2
    // member forces, 1 displacements, 0 reactions. The swap empties the list before its rows are
    // deleted.
    std::vector<abstractResultRow *> gone;
    gone.swap(rows[t]);
    for (abstractResultRow *r : gone)
      delete r;
  }
  // Whatever tables are still here belong to this object. Those put back into a case were removed
  // by putBackMap, which prevents a second delete.
  for (auto &map : steps) {
    qDeleteAll(map);
    map.clear();
  }
}

// Counts the rows of the fixed kinds and of the step tables. Times and solution values add
// nothing, so a set that holds only those gives 0 although it is not empty.
std::size_t heldResults::rowCount() const {
  std::size_t n = 0;
  for (const auto &list : rows)
    n += list.size();
  for (const auto &map : steps)
    for (const resultTable *t : map)
      n += std::size_t(t ? t->count() : 0);
  return n;
}

namespace {
// Only pointers move. Clearing the source ends the case's ownership, as the held set will delete
// the tables if they are not put back.
template <typename M> void takeMap(QMap<int, M *> &from, QMap<int, resultTable *> &into) {
  for (auto it = from.cbegin(); it != from.cend(); ++it)
    into.insert(it.key(), it.value());
  from.clear();
}

// The downcast is unchecked, so each map must return to the kind it came from: steps[0]
// displacements, steps[1] accelerations, steps[2] velocities.
template <typename M> void putBackMap(QMap<int, resultTable *> &from, QMap<int, M *> &into) {
  for (auto it = from.cbegin(); it != from.cend(); ++it)
    into.insert(it.key(), static_cast<M *>(it.value()));
  from.clear();
}
} // namespace

// Lifts everything out without deleting a row and leaves the case empty; the caller owns the set.
// With nothing to hold it returns null and has changed nothing.
std::unique_ptr<heldResults> groupResult::takeResults() {
  // This order gives held->rows its meaning. It must match the array in putBackResults and the
  // positions used in the heldResults destructor.
  resultTable *tables[heldResults::tableKinds] = {
      reactions,        displacements, memberForces,      oscillations,     flexures,
      maximumResponses, rmsResponses,  transientFootfall, resonanceFootfall};
  bool any = !timeSteps.empty() || !stepDisplacements.isEmpty() || !stepAccelerations.isEmpty() ||
             !stepVelocities.isEmpty();
  for (resultTable *t : tables)
    any = any || (t && t->count() > 0);
  const std::vector<double> values = solutionValues();
  // Values alone are worth holding: empty tables with one value of 2.5 still give a set, while all
  // zeros count as nothing. They are read here, ahead of the clear at the end.
  any = any || std::any_of(values.begin(), values.end(), [](double v) { return v != 0.0; });
  if (!any)
    return nullptr;
  auto held = std::make_unique<heldResults>();
  held->owner = this;
  held->values = values;
  for (int t = 0; t < heldResults::tableKinds; ++t)
    if (tables[t])
      held->rows[t] = tables[t]->takeAllSilently();
  held->timeSteps.swap(timeSteps);
  stepOfTime.clear();
  takeMap(stepDisplacements, held->steps[0]);
  takeMap(stepAccelerations, held->steps[1]);
  takeMap(stepVelocities, held->steps[2]);
  QList<QObject *> objects;
  for (const auto &map : held->steps)
    for (resultTable *t : map)
      if (QObject *o = t ? t->tableObject() : nullptr)
        objects.append(o);
  // Views let go of the step tables as at a clear; the tables stay held.
  if (!objects.isEmpty())
    emit resultNotifier::instance()->signal_stepTablesRemoved(this, objects);
  // The case's own values and drawables, as a clear leaves them; nothing
  // is left in the tables for it to delete.
  clearResults();
  return held;
}

void groupResult::setAsideResults() {
  // A null return leaves the case untouched, which is why that branch clears explicitly. Moving a
  // new set into asideResults destroys the one it held before.
  std::unique_ptr<heldResults> held = takeResults();
  // What the case held is what this change found; one set aside earlier
  // that nobody took is older than that.
  if (held)
    asideResults = std::move(held);
  else
    clearResults();
}

// Clears the present results first so that the two sets never mix. Afterwards held has neither
// rows nor tables left, and destroying it deletes nothing the case now uses.
void groupResult::putBackResults(heldResults &held) {
  clearResults();
  resultTable *tables[heldResults::tableKinds] = {
      reactions,        displacements, memberForces,      oscillations,     flexures,
      maximumResponses, rmsResponses,  transientFootfall, resonanceFootfall};
  for (int t = 0; t < heldResults::tableKinds; ++t) {
    std::vector<abstractResultRow *> rows;
    // The swap ends held's ownership before a table takes the rows. Where there is no table they
    // are deleted here, since nobody else would do it.
    rows.swap(held.rows[t]);
    if (tables[t] && !rows.empty())
      tables[t]->takeRows(rows);
    else
      for (abstractResultRow *r : rows)
        delete r;
  }
  timeSteps.swap(held.timeSteps);
  held.timeSteps.clear();
  // The hash is not held, so it is rebuilt from the times under the rules of timeStepIndex: NaN is
  // left out, and the first position wins among equal times. Times 0.0 and 0.5 become steps 0 and
  // 1 again.
  for (std::size_t i = 0; i < timeSteps.size(); ++i)
    if (timeSteps[i] == timeSteps[i] && !stepOfTime.contains(timeKey(timeSteps[i])))
      stepOfTime.insert(timeKey(timeSteps[i]), int(i));
  putBackMap(held.steps[0], stepDisplacements);
  putBackMap(held.steps[1], stepAccelerations);
  putBackMap(held.steps[2], stepVelocities);
  indexAll();
  restoreSolutionValues(held.values);
  update();
}

// Only these three tables are announced; no row is added, removed or indexed.
void groupResult::announceAmplifiedTables() {
  for (resultTable *t :
       std::initializer_list<resultTable *>{reactions, displacements, memberForces})
    if (t)
      t->announceAllChanged();
}

// ---------------------------------------------------------------- binary block

void groupResult::writeResultRecords(QDataStream &out) const {
  writeResultRecords(out, 0, resultRecordCount());
}

// The upper bound for a record range. Step tables, responses and footfall rows are not part of the
// block. The first cast makes the whole sum run in qsizetype instead of int.
qsizetype groupResult::resultRecordCount() const {
  return qsizetype(reactions->count()) + displacements->count() + memberForces->count() +
         oscillations->count() + flexures->count();
}

// Writes the records from up to but not including to, counted across the five tables in this
// order, so that adjoining ranges make one gapless block. With 3 reactions and 5 displacements,
// the range 2 to 6 writes reaction 2 and displacements 0 to 2; the next table gets an end of -2
// and writes nothing.
void groupResult::writeResultRecords(QDataStream &out, qsizetype from, qsizetype to) const {
  qsizetype first = 0; // of the table in the block
  for (const resultTable *table : std::initializer_list<const resultTable *>{
           reactions, displacements, memberForces, oscillations, flexures}) {
    const qsizetype n = table->count();
    for (qsizetype i = std::max(from - first, qsizetype(0)), end = std::min(to - first, n); i < end;
         ++i) {
      const abstractResultRow *row = table->rowAt(int(i));
      // A record is a 32-bit type code, the row's own fields and a zero byte. No length is stored,
      // so the reader finds the end by that zero, and no field may have the code 0.
      out << qint32(row->typeCode());
      row->writeResult(out);
      out << qint8(0);
    }
    first += n;
  }
}

// Looks through the rows the block would contain, in block order, and returns the first one that
// reports a non-finite number, passing it out in value. After a null return value has no meaning.
const abstractResultRow *groupResult::nonFiniteRecord(double &value) const {
  for (const resultTable *table : std::initializer_list<const resultTable *>{
           reactions, displacements, memberForces, oscillations, flexures})
    for (int i = 0, n = table->count(); i < n; ++i)
      if (table->rowAt(i)->writesNonFinite(value))
        return table->rowAt(i);
  return nullptr;
}

QByteArray groupResult::resultBlock() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QDataStream out(&buffer);
  // Version and byte order must equal those in readResultBlock, or numbers would be misread.
  // Setting both keeps the bytes independent of the machine and of the default of the Qt in use.
  out.setVersion(10);
  out.setByteOrder(QDataStream::BigEndian);
  writeResultRecords(out);
  return bytes;
}

// Reads a block in one go: nothing more follows, so an early end is an error and not a wait. Rows
// ahead of a damaged record stay in the case and are finished like the others even when false is
// returned. The remark pointer may be null.
bool groupResult::readResultBlock(const QByteArray &block, document *doc, QString *remark) {
  QBuffer buffer;
  buffer.setData(block);
  buffer.open(QIODevice::ReadOnly);
  QDataStream in(&buffer);
  in.setVersion(10);
  in.setByteOrder(QDataStream::BigEndian);
  blockReading_t reading;
  const bool complete = readResultRecords(in, doc, reading, false);
  if (remark)
    *remark = reading.remark;
  finishReadingResults();
  return complete;
}

namespace {
// The rows of a block, gathered per table and handed over in block order.
struct readRows_t {
  std::vector<abstractDisplacement *> displacements;
  std::vector<abstractReaction *> reactions;
  std::vector<abstractFEM *> memberForces;
  std::vector<abstractOscillation *> oscillations;
  std::vector<abstractFlexure *> flexures;

  void take(abstractResultRow *row) {
    switch (row->typeCode()) {
    case entityType::typeDisplacement:
      displacements.push_back(static_cast<abstractDisplacement *>(row));
      break;
    case entityType::typeReaction:
      reactions.push_back(static_cast<abstractReaction *>(row));
      break;
    case entityType::typeMemberForce:
      memberForces.push_back(static_cast<abstractFEM *>(row));
      break;
    case entityType::typeOscillation:
      oscillations.push_back(static_cast<abstractOscillation *>(row));
      break;
    // Only flexures get here, because readResultRecords refuses unknown codes before it makes a
    // row. A further kind needs its own case, or this cast would be wrong.
    default:
      flexures.push_back(static_cast<abstractFlexure *>(row));
      break;
    }
  }
  // The lists keep their pointers afterwards, so this may run only once per object; a second call
  // would add the same rows again.
  void handTo(groupResult *c) {
    c->appendRows(displacements);
    c->appendRows(reactions);
    c->appendRows(memberForces);
    c->appendRows(oscillations);
    c->appendRows(flexures);
  }
};
} // namespace

// Reads the whole records the stream holds and adds their rows to the case. With more set, a
// record cut by the end is rewound, and the next call must begin at that position with the further
// bytes. The state between pieces lives in reading: once stopped, each later call returns false at
// once. The caller runs finishReadingResults.
bool groupResult::readResultRecords(QDataStream &in, document *doc, blockReading_t &reading,
                                    bool more) {
  if (reading.stopped)
    return false;
  readRows_t rows;
  QString problem;
  // The case as the user knows it: while a file is read its entities carry
  // the loading prefix.
  const QString caseName = name().startsWith(QLatin1String("___")) ? name().mid(3) : name();
  // Discards a refusal pending from earlier reading, so that the test after a refused field sees
  // only one raised by this call.
  abstractResultRow::takeNonFiniteRefusal();
  // A record that runs past the stream's end while more follows. A count
  // the stream's bytes cannot hold may be one the block's later bytes do:
  // it waits for them too, and the whole block decides.
  bool cut = false;
  // A failed read means a cut record only while more bytes are to come; in the last piece the same
  // status is an error.
  auto cutOff = [&] { return more && in.status() != QDataStream::Ok; };
  while (problem.isEmpty() && !cut && !in.atEnd()) {
    // Kept so that a cut record can be read again from its type code, which requires a device that
    // can seek.
    const qint64 start = in.device()->pos();
    const int rowNumber = ++reading.records;
    qint32 code = 0;
    in >> code;
    if (in.status() != QDataStream::Ok) {
      if (cutOff()) {
        // A failed status sticks to a QDataStream and would make later reads fail, so it is reset
        // along with the seek. The count goes back too, because the record is counted again when
        // it is reread.
        in.resetStatus();
        in.device()->seek(start);
        --reading.records;
      } else {
        problem =
            QStringLiteral("Results of %1: record %2 is truncated").arg(caseName).arg(rowNumber);
      }
      break;
    }
    // Only these five kinds are ever stored in the binary block.
    std::unique_ptr<abstractResultRow> row;
    switch (code) {
    case entityType::typeDisplacement:
    case entityType::typeReaction:
    case entityType::typeMemberForce:
    case entityType::typeOscillation:
    case entityType::typeFlexure:
      row.reset(newResultRow(code));
      break;
    default:
      // The record's length is not stored: what follows cannot be found.
      problem = QStringLiteral("Results of %1: unknown result record type %2 at record %3; "
                               "the remaining results were not read")
                    .arg(caseName)
                    .arg(code)
                    .arg(rowNumber);
      // The problem text is set, so the loop condition ends the reading here.
      continue;
    }
    if (!row->hasIdentity()) {
      problem = QStringLiteral("Results of %1: no identity left for result rows").arg(caseName);
      break;
    }
    // A row is read whole before it joins the case, so a damaged record
    // leaves no half-read row behind.
    // The field a record of this kind ends with: a block that ends right
    // after it has lost only the terminator, which then counts as read; a
    // block that ends anywhere else is cut inside the record.
    const int lastField = code == entityType::typeMemberForce ? 3 : 2;
    int fieldRead = 0;
    for (;;) {
      // Tested ahead of the last-field rule: while more bytes are to come the terminator may be
      // among them, so even a record whose last field is read has to wait.
      if (in.atEnd() && more) {
        cut = true;
        break;
      }
      // A displacement whose field 2 ends the block is accepted. One that ends after field 1 goes
      // on to the read below, which fails and reports it as truncated.
      if (in.atEnd() && fieldRead == lastField)
        break;
      qint8 field = 0;
      in >> field;
      if (in.status() != QDataStream::Ok) {
        problem =
            QStringLiteral("Results of %1: record %2 is truncated").arg(caseName).arg(rowNumber);
        break;
      }
      if (field == 0)
        break;
      // Member forces derive their extremes once the case is read
      // (finishReadingResults), not after every field.
      const bool taken =
          code == entityType::typeMemberForce
              ? static_cast<abstractFEM *>(row.get())->readFieldOnly(in, doc, quint8(field))
              : readResultFieldAndUpdate(row.get(), in, doc, quint8(field));
      if (taken && code == entityType::typeMemberForce)
        row->update();
      fieldRead = field;
      if (!taken) {
        // The order of these tests tells the causes apart: a refused number first, then a cut,
        // then a stream failure. Only with the stream still in order is the field code itself to
        // blame.
        if (abstractResultRow::takeNonFiniteRefusal())
          problem = QStringLiteral("Results of %1: record %2 holds a value that is not a finite "
                                   "number")
                        .arg(caseName)
                        .arg(rowNumber);
        else if (cutOff())
          cut = true;
        else if (in.status() != QDataStream::Ok)
          problem = QStringLiteral("Results of %1: record %2 is damaged or truncated")
                        .arg(caseName)
                        .arg(rowNumber);
        else
          problem = QStringLiteral("Results of %1: unknown field code %2 in record %3; "
                                   "the remaining results were not read")
                        .arg(caseName)
                        .arg(int(field))
                        .arg(rowNumber);
        break;
      }
    }
    if (cut) {
      // Read again whole with the bytes that follow.
      in.resetStatus();
      in.device()->seek(start);
      --reading.records;
      break;
    }
    // With countUnnamed set, a row without a subject is only counted, and its unique_ptr deletes
    // it. After a problem neither branch applies, so the damaged row is deleted the same way.
    if (problem.isEmpty() && reading.countUnnamed && !row->subject())
      ++reading.unnamed;
    else if (problem.isEmpty())
      rows.take(row.release());
  }
  // This runs after a problem as well, so whole records ahead of the damage are kept: with the
  // fault in record 5, records 1 to 4 can still join the case.
  rows.handTo(this);
  if (!problem.isEmpty()) {
    reading.stopped = true;
    reading.remark = problem;
  }
  return !reading.stopped;
}

// Belongs after the last piece, when all rows are in. The indexes are rebuilt ahead of the loops
// so that the derivations work on complete, indexed tables.
void groupResult::finishReadingResults() {
  update();
  indexAll();
  // The block holds the local forces only: the global ones are derived.
  for (int i = 0, n = memberForces->count(); i < n; ++i) {
    abstractFEM *row = memberForces->at(i);
    row->computeExtremes();
    row->deriveGlobalEndForces();
  }
  for (int i = 0, n = flexures->count(); i < n; ++i)
    flexures->at(i)->resolveEndDisplacements();
}

// Recomputes only forces that were derived in the first place; a row without the flag keeps the
// global forces it has.
void groupResult::rederiveGlobalEndForces() {
  for (int i = 0, n = memberForces->count(); i < n; ++i) {
    abstractFEM *row = memberForces->at(i);
    if (row->globalEndForcesDerived)
      row->deriveGlobalEndForces();
  }
}

#include "moc_groupresult.cpp"
