// The grid and the end-pair buckets behind every consolidation.

#include "document/coincidence.h"

#include "entities/objmember.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {
// Entities closer than this in every coordinate coincide.
constexpr double coincidence = 1.0 / 1024.0;

struct cell_t {
  qint64 x, y, z;
  bool operator==(const cell_t &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct cellHash {
  std::size_t operator()(const cell_t &c) const {
    return (std::size_t(c.x) * 73856093u) ^ (std::size_t(c.y) * 19349663u) ^
           (std::size_t(c.z) * 83492791u);
  }
};

qint64 cellOf(double c) {
  // Far-off or undefined coordinates share the outermost cells; the
  // coincidence test still decides.
  const double f = std::floor(c / coincidence);
  if (!(f > -4.0e18))
    return qint64(-4.0e18);
  if (f > 4.0e18)
    return qint64(4.0e18);
  return qint64(f);
}

cell_t cellAt(const vector3 &p) {
  return {cellOf(p.x()), cellOf(p.y()), cellOf(p.z())};
}

vector3 placeOf(const abstractEntity *e) {
  if (auto *o = dynamic_cast<const object *>(e))
    return o->position();
  return vector3();
}

using pair_t = std::pair<const void *, const void *>;
struct pairHash {
  std::size_t operator()(const pair_t &p) const {
    return std::hash<const void *>()(p.first) * 31 + std::hash<const void *>()(p.second);
  }
};

pair_t pairOf(const abstractEntity *e) {
  auto *m = static_cast<const objMember *>(e);
  const void *a = m->nodeA;
  const void *b = m->nodeB;
  return std::less<const void *>()(a, b) ? pair_t(a, b) : pair_t(b, a);
}
} // namespace

struct coincidenceIndex::buckets_t {
  bool ends = false;
  std::unordered_map<pair_t, std::vector<int>, pairHash> byPair;
  std::unordered_map<cell_t, std::vector<int>, cellHash> byCell;
};

coincidenceIndex::coincidenceIndex(const std::vector<abstractEntity *> &entities, bool byEnds)
    : d(new buckets_t) {
  d->ends = byEnds;
  for (int i = 0; i < int(entities.size()); ++i) {
    const abstractEntity *e = entities[std::size_t(i)];
    if (!e)
      continue;
    if (byEnds)
      d->byPair[pairOf(e)].push_back(i);
    else
      d->byCell[cellAt(placeOf(e))].push_back(i);
  }
}

coincidenceIndex::~coincidenceIndex() = default;

void coincidenceIndex::candidates(const abstractEntity *target, std::vector<int> &out) const {
  out.clear();
  if (d->ends) {
    auto it = d->byPair.find(pairOf(target));
    if (it != d->byPair.end())
      out = it->second;
    return;
  }
  const cell_t c = cellAt(placeOf(target));
  for (qint64 dx = -1; dx <= 1; ++dx)
    for (qint64 dy = -1; dy <= 1; ++dy)
      for (qint64 dz = -1; dz <= 1; ++dz) {
        auto it = d->byCell.find({c.x + dx, c.y + dy, c.z + dz});
        if (it != d->byCell.end())
          out.insert(out.end(), it->second.begin(), it->second.end());
      }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}
