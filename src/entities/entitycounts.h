#pragma once
// How often each entity stands in a list (the selection may hold one twice),
// found by the entity's serial. Serials are unique among live entities and
// handed out densely from 1, so a count is one int in an array: selecting or
// testing 150,000 entities reads the slots in about the order the entities
// were made, where a hash keyed by address reads one scattered node each.
// The rare entity without a serial is counted in a hash of its own.

#include "entities/abstractentity.h"

#include <QHash>
#include <vector>

class entityCounts {
public:
  int value(const abstractEntity *e) const {
    const auto serial = std::size_t(e->serial());
    if (serial == 0)
      return unnumbered.value(e, 0);
    return serial < bySerial.size() ? bySerial[serial] : 0;
  }
  // Counts one more occurrence.
  void add(const abstractEntity *e) {
    const auto serial = std::size_t(e->serial());
    if (serial == 0) {
      ++unnumbered[e];
      return;
    }
    if (serial >= bySerial.size())
      bySerial.resize(serial + serial / 4 + 64, 0);
    ++bySerial[serial];
  }
  // Counts one occurrence less; the count left.
  int drop(const abstractEntity *e) {
    const auto serial = std::size_t(e->serial());
    if (serial == 0) {
      auto it = unnumbered.find(e);
      if (it == unnumbered.end())
        return 0;
      if (--it.value() > 0)
        return it.value();
      unnumbered.erase(it);
      return 0;
    }
    if (serial >= bySerial.size() || bySerial[serial] == 0)
      return 0;
    return --bySerial[serial];
  }
  // Forgets every occurrence of the entity.
  void remove(const abstractEntity *e) {
    const auto serial = std::size_t(e->serial());
    if (serial == 0)
      unnumbered.remove(e);
    else if (serial < bySerial.size())
      bySerial[serial] = 0;
  }
  void clear() {
    std::vector<int>().swap(bySerial);
    unnumbered.clear();
  }

private:
  std::vector<int> bySerial;
  QHash<const abstractEntity *, int> unnumbered;
};
