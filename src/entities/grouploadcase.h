#pragma once
// A loadcase: a named set of loads that act together, with one display
// colour per load kind and the results of its analysis. Membership is held
// three times and kept in step: the load's sorted set of loadcases, the
// loadcase's list of that kind (joining order) and its dependants.

#include "entities/groupresult.h"

#include "entities/dependantset.h"

#include <vector>

class objNodeLoad;
class objDistLoad;
class objSettlement;
class objLOF;
class objThermal;

// The loads of one kind in joining order, each at most once. A loadcase may
// hold 100,000 loads that join and leave one by one: the list is a dependant
// set of its own (an index made on the first lookup in a large list, holes
// squeezed out later), typed for its kind.
template <typename T> class loadList {
public:
  bool contains(const T *load) const { return loads.contains(load); }
  // Appends when absent; true when appended.
  bool append(T *load) { return loads.append(load); }
  // Appends a load the caller knows to be absent, without looking.
  void appendNew(T *load) { loads.appendNew(load); }
  bool remove(const T *load) { return loads.remove(load); }
  void clear() { loads.clear(); }
  int size() const { return loads.size(); }
  bool isEmpty() const { return loads.isEmpty(); }
  // The loads in joining order.
  std::vector<T *> toVector() const {
    std::vector<T *> v;
    v.reserve(std::size_t(loads.size()));
    loads.forEach([&v](abstractEntity *e) { v.push_back(static_cast<T *>(e)); });
    return v;
  }
  template <typename F> void forEach(F f) const {
    loads.forEach([&f](abstractEntity *e) { f(static_cast<T *>(e)); });
  }
  bool holds(const abstractEntity *load) const { return loads.contains(load); }
  // The load joined right after the given one (null: the last or absent).
  abstractEntity *follower(const abstractEntity *load) const { return loads.follower(load); }
  std::vector<abstractEntity *> entries() const { return loads.toVector(); }
  // The same loads in another order (undo putting one back where it stood).
  void reorder(const std::vector<abstractEntity *> &order) { loads.assign(order); }

private:
  dependantSet loads;
};

class groupLoadcase : public groupResult {
public:
  class xmlSubhandler;
  enum usage_t { usageAnalysis = 1, usageAnnotation = 2, usageIgnore = 3 };

  explicit groupLoadcase(const QString &name);
  groupLoadcase(const QString &name, int typeCode);
  ~groupLoadcase() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;
  bool isAnalysable() const override;

  // Usage 1, sortable, empty lists, the five named colours.
  void setDefaults();
  // "Analysis", "Annotation", "Ignore": code = position + 1.
  static QStringList usageNames();

  // The loadcase's side of joining and leaving; nothing is marked changed.
  // A load known to be new (its own set did not hold the loadcase) is
  // appended without a lookup.
  void appendNodeLoad(objNodeLoad *load, bool knownNew = false);
  void appendDistLoad(objDistLoad *load, bool knownNew = false);
  void appendSettlement(objSettlement *load, bool knownNew = false);
  void appendLOF(objLOF *load, bool knownNew = false);
  void appendThermal(objThermal *load, bool knownNew = false);
  void removeNodeLoad(objNodeLoad *load);
  void removeDistLoad(objDistLoad *load);
  void removeSettlement(objSettlement *load);
  void removeLOF(objLOF *load);
  void removeThermal(objThermal *load);
  // Overloads for code that serves every load kind.
  void appendLoad(objNodeLoad *load, bool knownNew = false) { appendNodeLoad(load, knownNew); }
  void appendLoad(objDistLoad *load, bool knownNew = false) { appendDistLoad(load, knownNew); }
  void appendLoad(objSettlement *load, bool knownNew = false) { appendSettlement(load, knownNew); }
  void appendLoad(objLOF *load, bool knownNew = false) { appendLOF(load, knownNew); }
  void appendLoad(objThermal *load, bool knownNew = false) { appendThermal(load, knownNew); }
  void removeLoad(objNodeLoad *load) { removeNodeLoad(load); }
  void removeLoad(objDistLoad *load) { removeDistLoad(load); }
  void removeLoad(objSettlement *load) { removeSettlement(load); }
  void removeLoad(objLOF *load) { removeLOF(load); }
  void removeLoad(objThermal *load) { removeThermal(load); }

  loadList<objNodeLoad> nodeLoads;
  loadList<objDistLoad> distLoads;
  loadList<objSettlement> settlements;
  loadList<objLOF> lackOfFits;
  loadList<objThermal> thermalEffects;
  int usage = usageAnalysis;
  bool sortable = true;
  glColour_t nodeLoadColour;
  glColour_t memberLoadColour;
  glColour_t settlementColour;
  glColour_t thermalColour;
  glColour_t lofColour;
};

// The loadcase set of a load: sorted by pointer value, no duplicates.
using loadcaseSet_t = ptrarray<groupLoadcase>;

// The load's side of the membership, shared by the five load kinds.
namespace loadMembership {
template <typename L> void join(L *load, groupLoadcase *loadcase) {
  if (!loadcase || load->loadcases.contains(loadcase))
    return;
  load->loadcases.insert(loadcase);
  loadcase->appendLoad(load, true);
}
template <typename L> void leave(L *load, groupLoadcase *loadcase) {
  if (!loadcase || !load->loadcases.contains(loadcase))
    return;
  load->loadcases.remove(loadcase);
  loadcase->removeLoad(load);
}
template <typename L> void leaveAll(L *load) {
  for (groupLoadcase *lc : load->loadcases)
    lc->removeLoad(load);
  load->loadcases.clear();
}
// Taken out of the model: the loadcases let go, the load keeps its set.
template <typename L> void unlink(L *load) {
  for (groupLoadcase *lc : load->loadcases)
    lc->removeLoad(load);
}
template <typename L> void relink(L *load) {
  for (groupLoadcase *lc : load->loadcases)
    lc->appendLoad(load);
}
template <typename L> void copyFrom(L *load, const L *other) {
  leaveAll(load);
  for (groupLoadcase *lc : other->loadcases)
    join(load, lc);
}
// The tool-tip tail: the loadcase names joined by "<br>".
QString namesHtml(const loadcaseSet_t &set);
// The loaded entity's name for a tool tip, or the red undefined marker.
QString subjectHtml(const abstractEntity *subject);
// One value line of a tool tip: "%1: %2 %3", the name padded to two
// characters, the value times the factor in eight characters with three
// decimals.
QString valueLine(const char *name, double value, double factor, const char *unit);
} // namespace loadMembership
