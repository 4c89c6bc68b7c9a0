#pragma once
// The dependants of an entity: each entity at most once, kept in registration
// order. A group or a section type can have 100,000 dependants that join and
// leave one by one, so membership is answered by an index once the set is
// large and removal leaves a hole that is squeezed out later, never an erase
// in the middle of the array.
//
// The index is an open-addressed table of positions into the array (four
// bytes a slot, at most half full), hashed by address: a large set costs
// about a third of what a general hash of pointer to position would. Most
// sets are small and never have one: they erase in place, hold no holes and
// so need no count of live entries either, and a set of one entry keeps it
// without a heap block. The whole set takes three words.

#include "entities/smallptrvector.h"

#include <cstdint>
#include <memory>
#include <vector>

class abstractEntity;

class dependantSet {
public:
  bool contains(const abstractEntity *e) const { return indexOf(e) >= 0; }

  // Appends when absent; true when it was appended.
  bool append(abstractEntity *e) {
    if (!e || contains(e))
      return false;
    items.push_back(e);
    if (index) {
      ++index->live;
      if (2 * (index->used + 1) > index->positions.size())
        rebuildIndex();
      else
        insertSlot(e, std::int32_t(items.size() - 1));
    } else if (items.size() > std::size_t(hashThreshold)) {
      rebuildIndex();
    }
    return true;
  }

  bool remove(const abstractEntity *e) {
    if (!index) {
      const int i = scan(e);
      if (i < 0)
        return false;
      items.erase(items.begin() + i);
      return true;
    }
    const std::size_t slot = findSlot(e);
    if (slot == noSlot)
      return false;
    const int i = index->positions[slot];
    index->positions[slot] = removedSlot; // the probe chains stay intact
    items[std::size_t(i)] = nullptr;
    --index->live;
    if (i == int(items.size()) - 1)
      items.pop_back();
    if (items.size() > 2 * std::size_t(index->live) + 16)
      compact();
    return true;
  }

  void clear() {
    smallPtrVector<abstractEntity>().swap(items);
    index.reset();
  }

  int size() const { return index ? index->live : int(items.size()); }
  bool isEmpty() const { return size() == 0; }

  // The live entries in registration order, as a copy that callers may walk
  // while the set changes.
  std::vector<abstractEntity *> toVector() const {
    if (!index)
      return items.toVector();
    std::vector<abstractEntity *> v;
    v.reserve(std::size_t(index->live));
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
  static constexpr std::int32_t emptySlot = -1;
  static constexpr std::int32_t removedSlot = -2;
  static constexpr std::size_t noSlot = std::size_t(-1);

  static std::size_t hashOf(const abstractEntity *e) {
    // Entities are at least 8-byte aligned; mix the rest (Fibonacci hashing).
    const auto a = std::uint64_t(reinterpret_cast<std::uintptr_t>(e)) >> 3;
    return std::size_t((a * 0x9E3779B97F4A7C15ull) >> 32);
  }

  int scan(const abstractEntity *e) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == e)
        return int(i);
    return -1;
  }

  std::size_t findSlot(const abstractEntity *e) const {
    if (!index || !e)
      return noSlot;
    const std::vector<std::int32_t> &table = index->positions;
    const std::size_t mask = table.size() - 1;
    for (std::size_t s = hashOf(e) & mask;; s = (s + 1) & mask) {
      const std::int32_t p = table[s];
      if (p == emptySlot)
        return noSlot;
      if (p >= 0 && items[std::size_t(p)] == e)
        return s;
    }
  }

  int indexOf(const abstractEntity *e) const {
    if (!index)
      return e ? scan(e) : -1;
    const std::size_t s = findSlot(e);
    return s == noSlot ? -1 : index->positions[s];
  }

  void insertSlot(const abstractEntity *e, std::int32_t position) {
    std::vector<std::int32_t> &table = index->positions;
    const std::size_t mask = table.size() - 1;
    std::size_t s = hashOf(e) & mask;
    while (table[s] != emptySlot)
      s = (s + 1) & mask;
    table[s] = position;
    ++index->used;
  }

  // Squeezes the holes out; a set that is small again drops its index and
  // from then on erases in place.
  void compact() {
    const int live = index->live;
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    items.shrink_to_fit();
    if (live > hashThreshold)
      rebuildIndex();
    else
      index.reset();
  }

  // Sized for two and a half times the live entries and more: at most half
  // full, with room for a quarter more entries (or removals) before the next
  // rebuild, so churn at a steady size stays amortised constant.
  void rebuildIndex() {
    if (!index) {
      index = std::make_unique<index_t>();
      index->live = int(items.size()); // a small set holds no holes
    }
    const std::size_t live = std::size_t(index->live);
    std::size_t size = 64;
    while (size < 2 * live + live / 2)
      size *= 2;
    index->positions.assign(size, emptySlot);
    index->used = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i])
        insertSlot(items[i], std::int32_t(i));
  }

  struct index_t {
    std::vector<std::int32_t> positions; // positions into items, or empty/removed
    std::uint32_t used = 0;              // positions not empty (positions and removed)
    int live = 0;                        // entries that are not holes
  };

  smallPtrVector<abstractEntity> items; // holds nullptr holes only while indexed
  std::unique_ptr<index_t> index;       // only for large sets
};
