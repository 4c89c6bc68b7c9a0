// The grid and the end-pair buckets behind every consolidation.

#include "document/coincidence.h"

#include "entities/entitytype.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "entities/updatequeue.h"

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
  // By position in the list: the entity's key, and the next position filed
  // under the same key (-1 at the end of the chain). The entities are asked
  // about in list order, so the keys are read in the order they lie in
  // memory, and a chain, made in list order, is ascending without a sort.
  std::vector<cellKey_t> keys;
  std::vector<int> next;
  // By position: the first position of its chain (-1 for a null entity),
  // and whether its tolerance box reaches into cells other than its own.
  std::vector<int> first;
  std::vector<char> spread;
  // Open addressing over the distinct keys: the first position of a key's
  // chain, -1 for an empty slot.
  std::vector<int> table;
  std::size_t mask = 0;

  // The slot of the key's chain, or the empty slot where it would go.
  std::size_t slotOf(const cellKey_t &key) const { return slotOf(key, hashOf(key)); }
  std::size_t slotOf(const cellKey_t &key, std::size_t hash) const {
    std::size_t s = hash & mask;
    while (table[s] >= 0 && keys[std::size_t(table[s])] != key)
      s = (s + 1) & mask;
    return s;
  }

  // Appends the positions filed under the key.
  void collect(const cellKey_t &key, std::vector<int> &out) const {
    if (table.empty())
      return;
    for (int i = table[slotOf(key)]; i >= 0; i = next[std::size_t(i)])
      out.push_back(i);
  }
};

coincidenceIndex::coincidenceIndex(const std::vector<abstractEntity *> &entities, bool byEnds)
    : d(new buckets_t) {
  d->ends = byEnds;
  const std::size_t n = entities.size();
  d->keys.resize(n);
  d->next.assign(n, -1);
  d->first.assign(n, -1);
  d->spread.assign(n, 0);
  std::size_t size = 16;
  while (size < 2 * n)
    size *= 2;
  d->table.assign(size, -1);
  d->mask = size - 1;
  // The keys first, reading the entities in list order; then the chains,
  // with the table's slot of a key a few entities ahead asked for early:
  // the slots of a large list lie far apart.
  for (std::size_t i = 0; i < n; ++i) {
    const abstractEntity *e = entities[i];
    if (!e)
      continue;
    if (byEnds) {
      d->keys[i] = pairOf(e);
    } else {
      const vector3 p = placeOf(e);
      d->keys[i] = {cellOf(p.x()), cellOf(p.y()), cellOf(p.z())};
      for (int a = 0; a < 3; ++a)
        if (cellOf(p[a] - coincidence) != cellOf(p[a] + coincidence))
          d->spread[i] = 1;
    }
  }
  constexpr std::size_t ahead = 8;
  // Each key's hash is made once, where its slot is asked for, and kept
  // (in a ring of `ahead`) until the key is filed.
  std::array<std::size_t, ahead> hashes{};
  for (std::size_t i = 0; i < std::min(ahead, n); ++i)
    if (entities[i])
      hashes[i] = hashOf(d->keys[i]);
  // The last position of each chain, by the chain's first position.
  std::vector<int> last(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t hash = hashes[i % ahead];
    if (i + ahead < n && entities[i + ahead]) {
      const std::size_t later = hashOf(d->keys[i + ahead]);
      hashes[i % ahead] = later; // the slot of position i + ahead
      prefetchMemory(&d->table[later & d->mask]);
    }
    if (!entities[i])
      continue;
    const std::size_t s = d->slotOf(d->keys[i], hash);
    const int first = d->table[s];
    if (first < 0) {
      d->table[s] = int(i);
      last[i] = int(i);
      d->first[i] = int(i);
    } else {
      d->next[std::size_t(last[std::size_t(first)])] = int(i);
      last[std::size_t(first)] = int(i);
      d->first[i] = first;
    }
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

void coincidenceIndex::candidatesAt(int position, const abstractEntity *target,
                                    std::vector<int> &out) const {
  const auto at = std::size_t(position);
  if (!d->ends && d->spread[at]) {
    candidates(target, out);
    return;
  }
  // The one cell, or the pair of ends, is the entity's own key.
  out.clear();
  for (int i = d->first[at]; i >= 0; i = d->next[std::size_t(i)])
    out.push_back(i);
}

namespace {
bool sameLoadcases(const loadcaseSet_t &a, const loadcaseSet_t &b) {
  if (a.items.size() != b.items.size())
    return false;
  for (groupLoadcase *c : a.items)
    if (!b.contains(c))
      return false;
  return true;
}

bool sameDefinition(const object *a, const object *b, const loadcaseSet_t &aCases,
                    const loadcaseSet_t &bCases) {
  return sameLoadcases(aCases, bCases) && a->expressionText() == b->expressionText();
}
} // namespace

bool isSameLoad(const abstractEntity *a, const abstractEntity *b) {
  if (!a || !b || a == b || a->typeCode() != b->typeCode())
    return false;
  switch (a->typeCode()) {
  case entityType::typeNodeLoad: {
    auto *x = static_cast<const objNodeLoad *>(a);
    auto *y = static_cast<const objNodeLoad *>(b);
    return x->node && x->node == y->node && x->linear() == y->linear() &&
           x->moment() == y->moment() && sameDefinition(x, y, x->loadcases, y->loadcases);
  }
  case entityType::typeSettlement: {
    auto *x = static_cast<const objSettlement *>(a);
    auto *y = static_cast<const objSettlement *>(b);
    return x->node && x->node == y->node && x->offset == y->offset && x->rotation == y->rotation &&
           sameDefinition(x, y, x->loadcases, y->loadcases);
  }
  case entityType::typeDistLoad: {
    auto *x = static_cast<const objDistLoad *>(a);
    auto *y = static_cast<const objDistLoad *>(b);
    return x->member && x->member == y->member && x->localAxes == y->localAxes &&
           x->shape == y->shape && x->linearA == y->linearA && x->linearB == y->linearB &&
           x->torsionA == y->torsionA && x->torsionB == y->torsionB && x->from == y->from &&
           x->to == y->to && sameDefinition(x, y, x->loadcases, y->loadcases);
  }
  case entityType::typeLackOfFit: {
    auto *x = static_cast<const objLOF *>(a);
    auto *y = static_cast<const objLOF *>(b);
    return x->member && x->member == y->member && x->delta == y->delta &&
           x->fraction == y->fraction && sameDefinition(x, y, x->loadcases, y->loadcases);
  }
  case entityType::typeThermalEffect: {
    auto *x = static_cast<const objThermal *>(a);
    auto *y = static_cast<const objThermal *>(b);
    return x->member && x->member == y->member && x->ta == y->ta && x->tb == y->tb &&
           x->dtmajor == y->dtmajor && x->dtminor == y->dtminor &&
           sameDefinition(x, y, x->loadcases, y->loadcases);
  }
  default:
    return false;
  }
}
