#pragma once
// How often each entity stands in a list (the selection may hold one twice),
// found by the entity's serial. Serials are unique among live entities and
// handed out densely from 1, so a count is one int in an array: selecting or
// testing 150,000 entities reads the slots in about the order the entities
// were made, where a hash keyed by address reads one scattered node each.
// The rare entity without a serial is counted in a hash of its own.

#include "entities/abstractentity.h"

#include <QHash>
#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    touchedFrom = std::min(touchedFrom, serial);
    touchedTo = std::max(touchedTo, serial + 1);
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
  // Keeps the array: a click that clears the selection asks for no memory,
  // and zeroes only the slots counted since the last clear.
  void clear() {
    if (touchedFrom < touchedTo)
      std::fill(bySerial.begin() + std::ptrdiff_t(touchedFrom),
                bySerial.begin() + std::ptrdiff_t(touchedTo), 0);
    touchedFrom = SIZE_MAX;
    touchedTo = 0;
    unnumbered.clear();
  }
  // Serials the array holds without growing.
  std::size_t capacity() const { return bySerial.size(); }

private:
  std::vector<int> bySerial;
  // The serials counted since the last clear lie in [touchedFrom, touchedTo).
  std::size_t touchedFrom = SIZE_MAX;
  std::size_t touchedTo = 0;
  QHash<const abstractEntity *, int> unnumbered;
};
