// The grid and the end-pair buckets behind every consolidation.

#include "document/coincidence.h"

#include "entities/objmember.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace {
// Entities closer than this in every coordinate coincide.
constexpr double coincidence = 1.0 / 1024.0;
// Cells are much wider than the tolerance and centred on round coordinates,
// so that a place's tolerance box usually lies in one cell: one look-up
// instead of the 27 of cells as wide as the tolerance.
constexpr double cellWidth = 64.0 * coincidence;

using cellKey_t = std::array<qint64, 3>;

qint64 cellOf(double c) {
  // Far-off or undefined coordinates share the outermost cells; the
  // coincidence test still decides.
  const double f = std::floor(c / cellWidth + 0.5);
  if (!(f > -4.0e18))
    return qint64(-4.0e18);
  if (f > 4.0e18)
    return qint64(4.0e18);
  return qint64(f);
}

vector3 placeOf(const abstractEntity *e) {
  if (auto *o = dynamic_cast<const object *>(e))
    return o->position();
  return vector3();
}

cellKey_t pairOf(const abstractEntity *e) {
  auto *m = static_cast<const objMember *>(e);
  const void *a = m->nodeA;
  const void *b = m->nodeB;
  if (std::less<const void *>()(b, a))
    std::swap(a, b);
  return {qint64(reinterpret_cast<quintptr>(a)), qint64(reinterpret_cast<quintptr>(b)), 0};
}

std::size_t hashOf(const cellKey_t &k) {
  quint64 h = quint64(k[0]) * 0x9E3779B97F4A7C15ull;
  h ^= quint64(k[1]) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
  h ^= quint64(k[2]) * 0x165667B19E3779F9ull + (h >> 32);
  return std::size_t(h ^ (h >> 31));
}
} // namespace

struct coincidenceIndex::buckets_t {
  bool ends = false;
  // Every filed entity's key and position, sorted by key and then by
  // position; equal keys form one run.
  struct entry_t {
    cellKey_t key;
    int position;
  };
  std::vector<entry_t> entries;
  // Open addressing over the distinct keys: the first entry of a key's run,
  // -1 for an empty slot.
  std::vector<int> table;
  std::size_t mask = 0;

  // Appends the positions filed under the key.
  void collect(const cellKey_t &key, std::vector<int> &out) const {
    if (table.empty())
      return;
    for (std::size_t s = hashOf(key) & mask;; s = (s + 1) & mask) {
      const int first = table[s];
      if (first < 0)
        return;
      if (entries[std::size_t(first)].key != key)
        continue;
      for (std::size_t i = std::size_t(first); i < entries.size() && entries[i].key == key; ++i)
        out.push_back(entries[i].position);
      return;
    }
  }
};

coincidenceIndex::coincidenceIndex(const std::vector<abstractEntity *> &entities, bool byEnds)
    : d(new buckets_t) {
  d->ends = byEnds;
  auto &entries = d->entries;
  entries.reserve(entities.size());
  for (int i = 0; i < int(entities.size()); ++i) {
    const abstractEntity *e = entities[std::size_t(i)];
    if (!e)
      continue;
    if (byEnds) {
      entries.push_back({pairOf(e), i});
    } else {
      const vector3 p = placeOf(e);
      entries.push_back({{cellOf(p.x()), cellOf(p.y()), cellOf(p.z())}, i});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
    return a.key != b.key ? a.key < b.key : a.position < b.position;
  });
  std::size_t size = 16;
  while (size < 2 * entries.size())
    size *= 2;
  d->table.assign(size, -1);
  d->mask = size - 1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0 && entries[i].key == entries[i - 1].key)
      continue;
    std::size_t s = hashOf(entries[i].key) & d->mask;
    while (d->table[s] >= 0)
      s = (s + 1) & d->mask;
    d->table[s] = int(i);
  }
}

coincidenceIndex::~coincidenceIndex() = default;

void coincidenceIndex::candidates(const abstractEntity *target, std::vector<int> &out) const {
  out.clear();
  if (d->ends) {
    d->collect(pairOf(target), out);
    return;
  }
  // Every cell that the target's tolerance box touches: one or two along
  // each axis.
  const vector3 p = placeOf(target);
  cellKey_t low, high;
  for (int i = 0; i < 3; ++i) {
    low[std::size_t(i)] = cellOf(p[i] - coincidence);
    high[std::size_t(i)] = cellOf(p[i] + coincidence);
  }
  int cells = 0;
  for (qint64 x = low[0]; x <= high[0]; ++x)
    for (qint64 y = low[1]; y <= high[1]; ++y)
      for (qint64 z = low[2]; z <= high[2]; ++z) {
        d->collect({x, y, z}, out);
        ++cells;
      }
  if (cells > 1)
    std::sort(out.begin(), out.end());
}
