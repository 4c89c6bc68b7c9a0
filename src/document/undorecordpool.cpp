/*
 * Hands out equal-sized slots from 64 KiB blocks and takes them back. take() serves the front
 * block of the open list, reusing returned slots before untouched ones, and gets a block from
 * newBlock() when none has room. give() finds the block from the slot's address and returns the
 * slot to it; an emptied block is kept or freed. Under the address checker both go straight to the
 * heap and the block lists stay empty.
 */
#include "document/undorecordpool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

// Under the address checker each record is its own heap block, so that a
// record used after it was given back is reported.
#if defined(__SANITIZE_ADDRESS__)
#define ORMO_UNDO_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORMO_UNDO_POOL_OFF 1
#endif
#endif

namespace {
// A block is aligned to its size, so that a slot finds its block without a
// lookup.
constexpr std::size_t blockBytes = 64 * 1024;
constexpr std::size_t slotAlign = alignof(std::max_align_t);
} // namespace

struct undoRecordPool::block_t {
  block_t *prevOpen = nullptr;
  block_t *nextOpen = nullptr;
  block_t *nextAll = nullptr;
  block_t *prevAll = nullptr;
  freeSlot_t *freeSlots = nullptr; // given back, taken again first
  std::size_t bumped = 0;          // slots handed out at least once
  std::size_t inUse = 0;
  bool isOpen = false;
};

namespace {
// The slots start after the block's header.
constexpr std::size_t headerBytes = 64;
static_assert(headerBytes % slotAlign == 0, "slots stay aligned");
} // namespace

undoRecordPool::~undoRecordPool() {
  // Only memory is released and no record is destroyed, so lists using this pool must be gone
  // first.
  for (block_t *b = all; b;) {
    block_t *next = b->nextAll;
    b->~block_t();
    ::operator delete(static_cast<void *>(b), std::align_val_t(blockBytes));
    b = next;
  }
  if (kept) {
    kept->~block_t();
    ::operator delete(static_cast<void *>(kept), std::align_val_t(blockBytes));
  }
}

undoRecordPool::block_t *undoRecordPool::newBlock() {
  static_assert(sizeof(block_t) <= headerBytes, "the header fits before the first slot");
  void *memory = kept;
  if (memory) {
    kept = nullptr;
  } else {
    memory = ::operator new(blockBytes, std::align_val_t(blockBytes));
    ++held;
    ++made;
  }
  // A kept block gets a fresh header too, so its slots are handed out from the start again.
  auto *b = new (memory) block_t;
  b->nextAll = all;
  if (all)
    all->prevAll = b;
  all = b;
  spare += slotsPerBlock;
  pushOpen(b);
  return b;
}

void undoRecordPool::pushOpen(block_t *b) {
  b->prevOpen = nullptr;
  b->nextOpen = open;
  if (open)
    open->prevOpen = b;
  open = b;
  b->isOpen = true;
}

void undoRecordPool::unlinkOpen(block_t *b) {
  if (b->prevOpen)
    b->prevOpen->nextOpen = b->nextOpen;
  else
    open = b->nextOpen;
  if (b->nextOpen)
    b->nextOpen->prevOpen = b->prevOpen;
  b->prevOpen = b->nextOpen = nullptr;
  b->isOpen = false;
}

void *undoRecordPool::take(std::size_t size) {
#ifdef ORMO_UNDO_POOL_OFF
  ++used;
  return ::operator new(size);
#else
  // The first call fixes the slot size: with 16-byte alignment, 200 bytes round up to 208, giving
  // 65472 / 208 = 314 slots per block.
  if (slotSize == 0) {
    slotSize = (size + slotAlign - 1) / slotAlign * slotAlign;
    slotsPerBlock = (blockBytes - headerBytes) / slotSize;
  }
  block_t *b = open ? open : newBlock();
  void *slot;
  if (b->freeSlots) {
    slot = b->freeSlots;
    b->freeSlots = b->freeSlots->next;
  } else {
    slot = reinterpret_cast<char *>(b) + headerBytes + b->bumped * slotSize;
    ++b->bumped;
  }
  ++b->inUse;
  ++used;
  --spare;
  // A full block leaves the open list, so the front block can always serve the next call.
  if (!b->freeSlots && b->bumped == slotsPerBlock)
    unlinkOpen(b);
  return slot;
#endif
}

void undoRecordPool::give(void *p) {
#ifdef ORMO_UNDO_POOL_OFF
  --used;
  ::operator delete(p);
#else
  // Clearing the low 16 bits gives the block's start: 0x51234 becomes 0x50000.
  auto *b = reinterpret_cast<block_t *>(reinterpret_cast<std::uintptr_t>(p) &
                                        ~std::uintptr_t(blockBytes - 1));
  --b->inUse;
  --used;
  ++spare;
  if (b->inUse == 0) {
    if (b->isOpen)
      unlinkOpen(b);
    if (b->prevAll)
      b->prevAll->nextAll = b->nextAll;
    else
      all = b->nextAll;
    if (b->nextAll)
      b->nextAll->prevAll = b->prevAll;
    // All slots of the emptied block count as spare by now, so all are subtracted; newBlock() adds
    // them again on reuse.
    spare -= slotsPerBlock;
    b->~block_t();
    if (!kept) {
      kept = b;
      return;
    }
    --held;
    ::operator delete(static_cast<void *>(b), std::align_val_t(blockBytes));
    return;
  }
  auto *slot = static_cast<freeSlot_t *>(p);
  slot->next = b->freeSlots;
  b->freeSlots = slot;
  if (!b->isOpen)
    pushOpen(b);
#endif
}
