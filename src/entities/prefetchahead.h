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

// A link record spans two cache lines (three at worst): both are asked for.
inline void prefetchLink(const entityLink_t *link) {
  if (link) {
    prefetchMemory(link);
    prefetchMemory(reinterpret_cast<const char *>(link) + 64);
  }
}

// Before the walk reads items[i] of n. A walk that does little with each
// entity asks farther ahead (farther times the distances), or its reads of
// the link records ahead wait for entities asked for too late; one that
// reads whole entities (a recompute) asks for more of each than its first
// cache line.
template <typename T>
inline void prefetchEntitiesAhead(T *const *items, std::size_t i, std::size_t n,
                                  std::size_t farther = 1, std::size_t lines = 1) {
  if (i + farther * prefetchEntityAhead < n)
    if (const char *ahead =
            reinterpret_cast<const char *>(items[i + farther * prefetchEntityAhead]))
      for (std::size_t line = 0; line < lines; ++line)
        prefetchMemory(ahead + 64 * line);
  if (i + farther * prefetchLinkAhead < n)
    if (const abstractEntity *ahead = items[i + farther * prefetchLinkAhead])
      prefetchLink(ahead->link);
}
