#pragma once
// Blocks for entities and their link records, cut from large slabs by size:
// a model holds hundreds of thousands of small objects of a few sizes, and
// the general allocator's header and rounding would add a fifth to each.
// Freed blocks wait for the next object of their size; slabs are kept.
// Built with the address sanitizer, every block comes from the general
// allocator, so that a use after free is still caught.

#include <cstddef>

namespace entityPool {
void *allocate(std::size_t size);
void release(void *block, std::size_t size);
// Zeroed memory for a large table probed at random places (index slots):
// from two megabytes on, a mapping of its own on huge pages, so that a probe
// needs no address translation of its own; smaller ones from the heap.
void *allocateTable(std::size_t bytes);
void releaseTable(void *table, std::size_t bytes);
// What the pool took for its slabs (on Linux mapped apart from the general
// allocator's heap) and what of it is handed out now (rounded sizes), for
// measuring what a model holds.
std::size_t slabBytes();
std::size_t bytesInUse();
} // namespace entityPool

// Class-scope allocation through the pool, for a class and all derived ones
// (the sized delete of a virtual destructor gives the most derived size).
#define ORMO_POOLED_ALLOCATION                                                                     \
  static void *operator new(std::size_t size) {                                                    \
    return entityPool::allocate(size);                                                             \
  }                                                                                                \
  static void operator delete(void *block, std::size_t size) {                                     \
    entityPool::release(block, size);                                                              \
  }
