#pragma once
// Memory for the undo list's records. A step of 150,000 records (deleting
// everything) is recorded into blocks of neighbouring records instead of
// wherever the heap has room, so taking it back walks memory in order, and
// records given back cost no call to the heap each: a block goes back to
// the heap once none of its records is in use, except one kept empty for the
// next records (a small step recorded and taken back again and again asks
// the heap for nothing).

#include <cstddef>
#include <memory>

class undoRecordPool {
public:
  undoRecordPool() = default;
  ~undoRecordPool();
  undoRecordPool(const undoRecordPool &) = delete;
  undoRecordPool &operator=(const undoRecordPool &) = delete;

  // Memory for one record of the given size; every call asks for the same.
  void *take(std::size_t size);
  void give(void *p);
  // Records taken and not given back, and unused ones of the blocks holding
  // records.
  std::size_t inUse() const { return used; }
  std::size_t unused() const { return spare; }
  // Blocks held (the empty one kept included) and blocks ever asked of the
  // heap.
  std::size_t blocksHeld() const { return held; }
  std::size_t blocksMade() const { return made; }

private:
  struct block_t;
  struct freeSlot_t {
    freeSlot_t *next;
  };
  block_t *newBlock();
  void unlinkOpen(block_t *b);
  void pushOpen(block_t *b);

  std::size_t slotSize = 0;
  std::size_t slotsPerBlock = 0;
  std::size_t used = 0;
  std::size_t spare = 0; // unused slots of the blocks holding records
  std::size_t held = 0;
  std::size_t made = 0;
  // An emptied block kept for the next records (not among all).
  block_t *kept = nullptr;
  // Blocks with an unused slot, the one taken from first at the front.
  block_t *open = nullptr;
  // Every block, for freeing them all at the end.
  block_t *all = nullptr;
};

// Hands a std::list its nodes from a pool (another size or count from the
// heap). Lists sharing a pool may exchange nodes.
template <typename T> class undoRecordAllocator {
public:
  using value_type = T;
  explicit undoRecordAllocator(undoRecordPool *pool) noexcept : pool(pool) {}
  template <typename U>
  undoRecordAllocator(const undoRecordAllocator<U> &other) noexcept : pool(other.pool) {}

  T *allocate(std::size_t n) {
    if (n == 1)
      return static_cast<T *>(pool->take(sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T *p, std::size_t n) noexcept {
    if (n == 1)
      pool->give(p);
    else
      std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const undoRecordAllocator &a, const undoRecordAllocator &b) {
    return a.pool == b.pool;
  }
  friend bool operator!=(const undoRecordAllocator &a, const undoRecordAllocator &b) {
    return a.pool != b.pool;
  }

private:
  template <typename U> friend class undoRecordAllocator;
  undoRecordPool *pool;
};
