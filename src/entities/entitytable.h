#pragma once
// Entity -> record, by open addressing on the entity's address: walks and
// reorderings over a whole model meet each entity several times, and a
// general hash map made them cost more than the work they serve. The
// records stand in order of insertion; a pointer to one holds until the
// next insertion.

#include <cstddef>
#include <cstdint>
#include <vector>

class abstractEntity;

template <typename record_t> class entityTable {
public:
  record_t *find(const abstractEntity *e) {
    if (cells.empty())
      return nullptr;
    for (std::size_t i = home(e);; i = (i + 1) & mask()) {
      const int at = cells[i];
      if (at < 0)
        return nullptr;
      if (keys[std::size_t(at)] == e)
        return &records[std::size_t(at)];
    }
  }
  const record_t *find(const abstractEntity *e) const {
    return const_cast<entityTable *>(this)->find(e);
  }
  bool contains(const abstractEntity *e) const { return find(e) != nullptr; }
  std::size_t size() const { return keys.size(); }
  // Room for n entities without growing on the way.
  void reserve(std::size_t n) {
    std::size_t want = 64;
    while (want < n * 2)
      want *= 2;
    keys.reserve(n);
    records.reserve(n);
    if (want > cells.size()) {
      cells.assign(want, -1);
      for (std::size_t k = 0; k < keys.size(); ++k)
        place(keys[k], int(k));
    }
  }
  // Empties the table; one of a small walk keeps its memory for the next
  // (a copy that makes thousands of formulas walks as often, a few entities
  // each time).
  void clear() {
    if (cells.size() > 4096) {
      *this = entityTable();
      return;
    }
    // Only the cells in use are reset; every key is found, past the cells
    // already reset.
    for (const abstractEntity *e : keys) {
      std::size_t i = home(e);
      while (cells[i] < 0 || keys[std::size_t(cells[i])] != e)
        i = (i + 1) & mask();
      cells[i] = -1;
    }
    keys.clear();
    records.clear();
  }
  // Adds an entity not in the table yet.
  record_t &insert(const abstractEntity *e, const record_t &r) {
    if ((keys.size() + 1) * 2 > cells.size())
      grow();
    place(e, int(keys.size()));
    keys.push_back(e);
    records.push_back(r);
    return records.back();
  }

private:
  std::vector<int> cells; // indices into keys and records; -1 empty
  std::vector<const abstractEntity *> keys;
  std::vector<record_t> records;

  std::size_t mask() const { return cells.size() - 1; }
  std::size_t home(const abstractEntity *e) const {
    const std::uint64_t h =
        std::uint64_t(reinterpret_cast<std::uintptr_t>(e) >> 4) * 0x9E3779B97F4A7C15ull;
    return std::size_t(h >> 32) & mask();
  }
  void place(const abstractEntity *e, int index) {
    std::size_t i = home(e);
    while (cells[i] >= 0)
      i = (i + 1) & mask();
    cells[i] = index;
  }
  void grow() {
    cells.assign(cells.empty() ? 64 : cells.size() * 2, -1);
    for (std::size_t k = 0; k < keys.size(); ++k)
      place(keys[k], int(k));
  }
};
