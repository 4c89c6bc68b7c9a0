#pragma once
// The dependants of an entity: each entity at most once, kept in registration
// order. A group or a section type can have 100,000 dependants that join and
// leave one by one, so membership is answered by a hash once the set is large
// and removal leaves a hole that is squeezed out later, never an erase in the
// middle of the array.

#include <QHash>
#include <vector>

class abstractEntity;

class dependantSet {
public:
  bool contains(const abstractEntity *e) const { return indexOf(e) >= 0; }

  // Appends when absent; true when it was appended.
  bool append(abstractEntity *e) {
    if (!e || contains(e))
      return false;
    if (!index.isEmpty())
      index.insert(e, int(items.size()));
    items.push_back(e);
    ++live;
    if (index.isEmpty() && live > hashThreshold)
      rebuildIndex();
    return true;
  }

  bool remove(const abstractEntity *e) {
    int i = indexOf(e);
    if (i < 0)
      return false;
    items[std::size_t(i)] = nullptr;
    index.remove(e);
    --live;
    if (i == int(items.size()) - 1)
      items.pop_back();
    if (items.size() > 2 * std::size_t(live) + 16)
      compact();
    return true;
  }

  void clear() {
    std::vector<abstractEntity *>().swap(items);
    index.clear();
    live = 0;
  }

  int size() const { return live; }
  bool isEmpty() const { return live == 0; }

  // The live entries in registration order, as a copy that callers may walk
  // while the set changes.
  std::vector<abstractEntity *> toVector() const {
    std::vector<abstractEntity *> v;
    v.reserve(std::size_t(live));
    for (abstractEntity *e : items)
      if (e)
        v.push_back(e);
    return v;
  }

  // Calls f on every live entry in order; f must not remove entries.
  template <typename F> void forEach(F f) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (abstractEntity *e = items[i])
        f(e);
  }

private:
  static constexpr int hashThreshold = 16;

  int indexOf(const abstractEntity *e) const {
    if (!index.isEmpty()) {
      auto it = index.constFind(e);
      return it == index.constEnd() ? -1 : it.value();
    }
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == e)
        return int(i);
    return -1;
  }

  void compact() {
    std::vector<abstractEntity *> kept = toVector();
    items.swap(kept);
    if (live > hashThreshold)
      rebuildIndex();
    else
      index.clear();
  }

  void rebuildIndex() {
    index.clear();
    index.reserve(live);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i])
        index.insert(items[i], int(i));
  }

  std::vector<abstractEntity *> items; // may hold nullptr holes
  QHash<const abstractEntity *, int> index;
  int live = 0;
};
