#include "entities/dependantset.h"
#include "entities/cyclewalks.h"
#include "entities/updatequeue.h"

#include <algorithm>
#include <memory>

namespace {
constexpr std::int32_t emptySlot = -1;
constexpr std::int32_t removedSlot = -2;
constexpr std::size_t noSlot = std::size_t(-1);

std::size_t hashOf(const abstractEntity *e) {
  // Entities are at least 8-byte aligned; mix the rest (Fibonacci hashing).
  const auto a = std::uint64_t(reinterpret_cast<std::uintptr_t>(e)) >> 3;
  return std::size_t((a * 0x9E3779B97F4A7C15ull) >> 32);
}
} // namespace

void dependantSet::appendNew(abstractEntity *e) {
  cycleWalks::dependantsChanged();
  items.push_back(e);
  index_t *ix = index();
  if (!ix)
    return; // a set without index holds no holes: its size is its count
  ++ix->live;
  if (2 * (ix->used + 1) > ix->positions.size())
    rebuildIndex();
  else
    insertSlot(*ix, e, std::int32_t(items.size() - 1));
}

bool dependantSet::remove(const abstractEntity *e) {
  if (!e)
    return false;
  if (!index() && items.size() <= std::size_t(hashThreshold)) {
    const int i = scan(e);
    if (i < 0)
      return false;
    items.erase(items.begin() + i);
    cycleWalks::dependantsChanged();
    return true;
  }
  index_t &ix = index() ? *index() : rebuildIndex();
  const std::size_t slot = findSlot(ix, e);
  if (slot == noSlot)
    return false;
  cycleWalks::dependantsChanged();
  const int i = ix.positions[slot];
  ix.positions[slot] = removedSlot; // the probe chains stay intact
  items[std::size_t(i)] = nullptr;  // a hole: the array is a block here
  --ix.live;
  if (i == int(items.size()) - 1)
    items.pop_back();
  if (ix.live == 0)
    clear(); // the index and the block go with the last entry
  else if (items.size() > 2 * std::size_t(ix.live) + 16)
    compact();
  return true;
}

void dependantSet::prefetch() const {
  // A block's header sits right before its entries; a set without a block
  // holds its entry in place.
  prefetchMemory(items.data());
}

void dependantSet::clear() {
  if (!items.empty())
    cycleWalks::dependantsChanged();
  dropIndex();
  smallPtrVector<abstractEntity>().swap(items);
}

abstractEntity *dependantSet::follower(const abstractEntity *e) const {
  abstractEntity *f = nullptr;
  holds(e, &f);
  return f;
}

bool dependantSet::holds(const abstractEntity *e, abstractEntity **followerOut) const {
  *followerOut = nullptr;
  const int i = indexOf(e);
  if (i < 0)
    return false;
  for (std::size_t j = std::size_t(i) + 1; j < items.size(); ++j)
    if (items[j]) {
      *followerOut = items[j];
      break;
    }
  return true;
}

void dependantSet::assign(const std::vector<abstractEntity *> &entries) {
  clear();
  for (abstractEntity *e : entries)
    appendNew(e);
}

std::vector<abstractEntity *> dependantSet::toVector() const {
  const index_t *ix = index();
  if (!ix)
    return items.toVector();
  std::vector<abstractEntity *> v;
  v.reserve(std::size_t(ix->live));
  for (abstractEntity *e : items)
    if (e)
      v.push_back(e);
  return v;
}

int dependantSet::scan(const abstractEntity *e) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == e)
      return int(i);
  return -1;
}

std::size_t dependantSet::findSlot(const index_t &ix, const abstractEntity *e) const {
  const std::vector<std::int32_t> &table = ix.positions;
  const std::size_t mask = table.size() - 1;
  for (std::size_t s = hashOf(e) & mask;; s = (s + 1) & mask) {
    const std::int32_t p = table[s];
    if (p == emptySlot)
      return noSlot;
    if (p >= 0 && items[std::size_t(p)] == e)
      return s;
  }
}

// A lookup in a large set without index makes the index: a const call that
// changes the set, so lookups in one set never run on two threads at once.
int dependantSet::indexOf(const abstractEntity *e) const {
  if (!e)
    return -1;
  const index_t *ix = index();
  if (!ix) {
    if (items.size() <= std::size_t(hashThreshold))
      return scan(e);
    ix = &rebuildIndex();
  }
  const std::size_t s = findSlot(*ix, e);
  return s == noSlot ? -1 : ix->positions[s];
}

// The entry is absent, so the first removed slot on its chain can take it:
// an entity that joins and leaves over and over (a temporary formula at one
// address) then keeps its chain short instead of lengthening it each time.
void dependantSet::insertSlot(index_t &ix, const abstractEntity *e, std::int32_t position) {
  std::vector<std::int32_t> &table = ix.positions;
  const std::size_t mask = table.size() - 1;
  std::size_t s = hashOf(e) & mask;
  while (table[s] >= 0)
    s = (s + 1) & mask;
  if (table[s] == emptySlot)
    ++ix.used;
  table[s] = position;
}

// Squeezes the holes out; a set that is small again drops its index and
// from then on erases in place.
void dependantSet::compact() {
  const int live = index()->live;
  if (live <= hashThreshold)
    dropIndex();
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  items.shrink_to_fit();
  if (live > hashThreshold)
    rebuildIndex();
}

// Sized for two and a half times the live entries and more: at most half
// full, with room for a quarter more entries (or removals) before the next
// rebuild, so churn at a steady size stays amortised constant.
dependantSet::index_t &dependantSet::rebuildIndex() const {
  index_t *ix = index();
  if (!ix) {
    auto made = std::make_unique<index_t>();
    made->live = int(items.size()); // a set without index holds no holes
    items.setOwnerWord(made.get());
    ix = made.release();
  }
  const std::size_t live = std::size_t(ix->live);
  std::size_t size = 64;
  while (size < 2 * live + live / 2)
    size *= 2;
  ix->positions.assign(size, emptySlot);
  ix->used = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i])
      insertSlot(*ix, items[i], std::int32_t(i));
  return *ix;
}

void dependantSet::dropIndex() {
  delete index();
  items.setOwnerWord(nullptr);
}
