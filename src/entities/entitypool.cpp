#include "entities/entitypool.h"
#include "entities/updatequeue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
// Memory on a mapping of its own, aligned to the huge page size and offered
// to the kernel as huge pages; bytes a multiple of that size. A walk over
// thousands of entities (a drag recomputes 10,000 per pointer move)
// otherwise needs an address translation for nearly every entity part it
// reads: once a heap has been used for a while, an entity, its link record
// and its definition come from different free lists and lie on different
// 4 KiB pages, far more pages than the translation cache holds. The same
// holds for a large table probed at random places.
void *mapHuge(std::size_t bytes) {
#if defined(__linux__)
  const std::size_t span = bytes + slabSize; // room to cut an aligned piece from
  void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t piece = (start + slabSize - 1) & ~std::uintptr_t(slabSize - 1);
  if (piece > start)
    munmap(mapped, piece - start);
  if (start + span > piece + bytes)
    munmap(reinterpret_cast<void *>(piece + bytes), start + span - piece - bytes);
  madvise(reinterpret_cast<void *>(piece), bytes, MADV_HUGEPAGE); // a hint only
  return reinterpret_cast<void *>(piece);
#else
  return std::memset(::operator new(bytes, std::align_val_t(slabSize)), 0, bytes);
#endif
}

void unmapHuge(void *memory, std::size_t bytes) {
#if defined(__linux__)
  munmap(memory, bytes);
#else
  (void)bytes;
  ::operator delete(memory, std::align_val_t(slabSize));
#endif
}

// Large tables given back are kept, up to a bound, for the next ones: a
// table grows by doubling and an index is rebuilt whole, and a fresh mapping
// costs the kernel a fault and the zeroing of each huge page, several times
// what clearing a page already held costs.
constexpr std::size_t keptTableBytes = 32 * 1024 * 1024;

struct tables_t {
  struct mapping_t {
    void *memory;
    std::size_t bytes;
  };
  std::mutex lock;
  std::vector<mapping_t> kept;
  std::size_t keptBytes = 0;
};

tables_t &tables() {
  // Never destroyed, as the pool.
  static tables_t *t = new tables_t;
  return *t;
}

char *newSlab() {
  return static_cast<char *>(mapHuge(slabSize));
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
      // The next block of this size is asked for now: freed blocks lie
      // wherever their objects lay, and the one after is read (its link)
      // and written (the new object) only at the next allocation.
      if (list)
        for (std::size_t at = 0; at < bytes; at += 64)
          prefetchMemory(reinterpret_cast<const char *>(list) + at);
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

void *allocateTable(std::size_t bytes) {
#ifndef ORMO_POOL_OFF
  if (bytes >= slabSize) {
    const std::size_t mapped = (bytes + slabSize - 1) / slabSize * slabSize;
    tables_t &t = tables();
    {
      std::lock_guard<std::mutex> guard(t.lock);
      for (std::size_t i = 0; i < t.kept.size(); ++i)
        if (t.kept[i].bytes == mapped) {
          void *table = t.kept[i].memory;
          t.keptBytes -= mapped;
          t.kept.erase(t.kept.begin() + std::ptrdiff_t(i));
          return std::memset(table, 0, mapped);
        }
    }
    return mapHuge(mapped); // a fresh mapping reads as zeros
  }
#endif
  void *table = std::calloc(bytes, 1);
  if (!table)
    throw std::bad_alloc();
  return table;
}

void releaseTable(void *table, std::size_t bytes) {
  if (!table)
    return;
#ifndef ORMO_POOL_OFF
  if (bytes >= slabSize) {
    const std::size_t mapped = (bytes + slabSize - 1) / slabSize * slabSize;
    tables_t &t = tables();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.keptBytes + mapped <= keptTableBytes) {
      t.kept.push_back(tables_t::mapping_t{table, mapped});
      t.keptBytes += mapped;
      return;
    }
    unmapHuge(table, mapped);
    return;
  }
#endif
  std::free(table);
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
