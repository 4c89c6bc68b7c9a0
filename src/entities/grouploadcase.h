#pragma once
// A loadcase: a named set of loads that act together, with one display
// colour per load kind and the results of its analysis. Membership is held
// three times and kept in step: the load's sorted set of loadcases, the
// loadcase's list of that kind (joining order) and its dependants.

#include "entities/groupresult.h"

#include <QHash>
#include <vector>

class objNodeLoad;
class objDistLoad;
class objSettlement;
class objLOF;
class objThermal;

// The loads of one kind in joining order, each at most once. A loadcase may
// hold 100,000 loads that join and leave one by one: membership is a hash,
// and leaving leaves a hole that is squeezed out later.
template <typename T> class loadList {
public:
  bool contains(const T *load) const { return index.contains(load); }
  // Appends when absent; true when appended.
  bool append(T *load) {
    if (!load || index.contains(load))
      return false;
    index.insert(load, int(items.size()));
    items.push_back(load);
    return true;
  }
  bool remove(const T *load) {
    auto it = index.find(load);
    if (it == index.end())
      return false;
    const int i = it.value();
    index.erase(it);
    items[std::size_t(i)] = nullptr;
    while (!items.empty() && !items.back())
      items.pop_back();
    if (items.size() > 2 * std::size_t(index.size()) + 16)
      compact();
    return true;
  }
  void clear() {
    std::vector<T *>().swap(items);
    index.clear();
  }
  int size() const { return int(index.size()); }
  bool isEmpty() const { return index.isEmpty(); }
  // The loads in joining order.
  std::vector<T *> toVector() const {
    std::vector<T *> v;
    v.reserve(std::size_t(index.size()));
    for (T *p : items)
      if (p)
        v.push_back(p);
    return v;
  }
  template <typename F> void forEach(F f) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (T *p = items[i])
        f(p);
  }

private:
  void compact() {
    std::vector<T *> kept = toVector();
    items.swap(kept);
    for (std::size_t i = 0; i < items.size(); ++i)
      index[items[i]] = int(i);
  }

  std::vector<T *> items; // may hold null holes
  QHash<const T *, int> index;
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
  void appendNodeLoad(objNodeLoad *load);
  void appendDistLoad(objDistLoad *load);
  void appendSettlement(objSettlement *load);
  void appendLOF(objLOF *load);
  void appendThermal(objThermal *load);
  void removeNodeLoad(objNodeLoad *load);
  void removeDistLoad(objDistLoad *load);
  void removeSettlement(objSettlement *load);
  void removeLOF(objLOF *load);
  void removeThermal(objThermal *load);
  // Overloads for code that serves every load kind.
  void appendLoad(objNodeLoad *load) { appendNodeLoad(load); }
  void appendLoad(objDistLoad *load) { appendDistLoad(load); }
  void appendLoad(objSettlement *load) { appendSettlement(load); }
  void appendLoad(objLOF *load) { appendLOF(load); }
  void appendLoad(objThermal *load) { appendThermal(load); }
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
  loadcase->appendLoad(load);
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
