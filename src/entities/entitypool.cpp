#include "entities/entitypool.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ORMO_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORMO_POOL_OFF 1
#endif
#endif

namespace {
constexpr std::size_t granule = 8; // entities hold nothing aligned wider
constexpr std::size_t largestPooled = 512;
// One huge page: see newSlab().
constexpr std::size_t slabSize = 2 * 1024 * 1024;

struct freeBlock {
  freeBlock *next;
};

struct pool_t {
  std::mutex lock; // entities are made and deleted on worker threads too
  freeBlock *freeLists[largestPooled / granule + 1] = {};
  char *slabCursor = nullptr;
  std::size_t slabLeft = 0;
  std::vector<void *> slabs;
  std::size_t inUse = 0;
};

pool_t &pool() {
  // Never destroyed: entities may outlive static destruction order.
  static pool_t *p = new pool_t;
  return *p;
}

#ifndef ORMO_POOL_OFF
// A slab on a mapping of its own, aligned to its size and offered to the
// kernel as one huge page. A walk over thousands of entities (a drag
// recomputes 10,000 per pointer move) otherwise needs an address
// translation for nearly every entity part it reads: once a heap has been
// used for a while, an entity, its link record and its definition come from
// different free lists and lie on different 4 KiB pages, far more pages
// than the translation cache holds.
char *newSlab() {
#if defined(__linux__)
  const std::size_t span = 2 * slabSize; // room to cut an aligned slab from
  void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t slab = (start + slabSize - 1) & ~std::uintptr_t(slabSize - 1);
  if (slab > start)
    munmap(mapped, slab - start);
  if (start + span > slab + slabSize)
    munmap(reinterpret_cast<void *>(slab + slabSize), start + span - slab - slabSize);
  madvise(reinterpret_cast<void *>(slab), slabSize, MADV_HUGEPAGE); // a hint only
  return reinterpret_cast<char *>(slab);
#else
  return static_cast<char *>(::operator new(slabSize));
#endif
}

// The block size the pool gives for a size, or 0 when it does not take it.
std::size_t pooledSize(std::size_t size) {
  const std::size_t bytes = (std::max<std::size_t>(size, 1) + granule - 1) / granule * granule;
  return bytes <= largestPooled ? bytes : 0;
}
#endif
} // namespace

namespace entityPool {

void *allocate(std::size_t size) {
#ifndef ORMO_POOL_OFF
  if (const std::size_t bytes = pooledSize(size)) {
    pool_t &p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    freeBlock *&list = p.freeLists[bytes / granule];
    p.inUse += bytes;
    if (list) {
      freeBlock *b = list;
      list = b->next;
      return b;
    }
    if (p.slabLeft < bytes) {
      // The rest of the slab (less than one block of this size) is lost.
      p.slabCursor = newSlab();
      p.slabs.push_back(p.slabCursor);
      p.slabLeft = slabSize;
    }
    void *b = p.slabCursor;
    p.slabCursor += bytes;
    p.slabLeft -= bytes;
    return b;
  }
#endif
  return ::operator new(size);
}

void release(void *block, std::size_t size) {
  if (!block)
    return;
#ifndef ORMO_POOL_OFF
  if (const std::size_t bytes = pooledSize(size)) {
    pool_t &p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    freeBlock *&list = p.freeLists[bytes / granule];
    list = new (block) freeBlock{list};
    p.inUse -= bytes;
    return;
  }
#endif
  (void)size;
  ::operator delete(block);
}

std::size_t slabBytes() {
  pool_t &p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.slabs.size() * slabSize;
}

std::size_t bytesInUse() {
  pool_t &p = pool();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.inUse;
}

} // namespace entityPool
