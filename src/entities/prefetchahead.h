#pragma once
// Walks over thousands of entities in a list wait for each entity and its
// link record in turn when they lie beyond the cache. Asking for the entity
// some places ahead and for the link record of a nearer one (whose entity
// was asked for earlier) lets those waits overlap.

#include "entities/abstractentity.h"
#include "entities/updatequeue.h"

#include <cstddef>

constexpr std::size_t prefetchEntityAhead = 16;
constexpr std::size_t prefetchLinkAhead = 8;

// Before the walk reads items[i] of n.
template <typename T>
inline void prefetchEntitiesAhead(T *const *items, std::size_t i, std::size_t n) {
  if (i + prefetchEntityAhead < n)
    prefetchMemory(items[i + prefetchEntityAhead]);
  if (i + prefetchLinkAhead < n)
    if (const abstractEntity *ahead = items[i + prefetchLinkAhead])
      prefetchMemory(ahead->link);
}
