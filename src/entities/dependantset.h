#pragma once
// The dependants of an entity: each entity at most once, kept in registration
// order. A group or a section type can have 100,000 dependants that join and
// leave one by one, so membership is answered by an index once the set is
// large and removal leaves a hole that is squeezed out later, never an erase
// in the middle of the array.
//
// The index is an open-addressed table of positions into the array (four
// bytes a slot, at most half full), hashed by address: a large set costs
// about a third of what a general hash of pointer to position would. It is
// made when a large set is first asked to find or remove an entry, not while
// it grows: a model file fills a group of 100,000 nodes without one lookup,
// and whoever knows an entry to be new appends it unchecked. Most sets are
// small and never have one: they erase in place, hold no holes and so need
// no count of live entries either, and a set of one entry keeps it without a
// heap block. The index hangs from the array's block, so the whole set takes
// one word.

#include "entities/smallptrvector.h"

#include <cstdint>
#include <vector>

class abstractEntity;

class dependantSet {
public:
  dependantSet() = default;
  dependantSet(const dependantSet &) = delete;
  dependantSet &operator=(const dependantSet &) = delete;
  ~dependantSet() { delete index(); }

  bool contains(const abstractEntity *e) const { return indexOf(e) >= 0; }

  // Appends when absent; true when it was appended.
  bool append(abstractEntity *e) {
    if (!e || contains(e))
      return false;
    appendNew(e);
    return true;
  }
  // Appends an entry that the caller knows to be absent, without looking.
  void appendNew(abstractEntity *e);

  bool remove(const abstractEntity *e);

  void clear();

  // Asks for the memory that an append reads first, ahead of it.
  void prefetch() const;

  int size() const {
    const index_t *ix = index();
    return ix ? ix->live : int(items.size());
  }
  bool isEmpty() const { return size() == 0; }
  // Whether the position index is made (for tests and benchmarks).
  bool isIndexed() const { return index() != nullptr; }

  // The live entries in registration order, as a copy that callers may walk
  // while the set changes.
  std::vector<abstractEntity *> toVector() const;
  // The live entry registered right after the given one; null when it is the
  // last or absent.
  abstractEntity *follower(const abstractEntity *e) const;
  // Whether the entity is in the set, with its follower as follower() gives
  // it: one lookup for both.
  bool holds(const abstractEntity *e, abstractEntity **followerOut) const;
  // Holds exactly the given entries (distinct, none null), in their order.
  void assign(const std::vector<abstractEntity *> &entries);

  // Calls f on every live entry in order; f must not remove entries.
  template <typename F> void forEach(F f) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (abstractEntity *e = items[i])
        f(e);
  }

  // Sets up to this size scan and erase in place and never have an index.
  static constexpr int hashThreshold = 16;

private:
  struct index_t {
    std::vector<std::int32_t> positions; // positions into items, or empty/removed
    std::uint32_t used = 0;              // positions not empty (positions and removed)
    int live = 0;                        // entries that are not holes
  };

  index_t *index() const { return static_cast<index_t *>(items.ownerWord()); }
  int scan(const abstractEntity *e) const;
  std::size_t findSlot(const index_t &ix, const abstractEntity *e) const;
  int indexOf(const abstractEntity *e) const;
  static void insertSlot(index_t &ix, const abstractEntity *e, std::int32_t position);
  void compact();
  index_t &rebuildIndex() const;
  void dropIndex();

  // Holds nullptr holes only while indexed; mutable because the index is
  // made on the first lookup.
  mutable smallPtrVector<abstractEntity> items;
};

static_assert(sizeof(dependantSet) == sizeof(void *), "the set is one word");
