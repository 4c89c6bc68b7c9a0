/*
 * Does the work of the one-word pointer vector that allocates, shifts or frees. Every block is
 * made in reallocate, which carries the elements and owner bits over before the old block goes, so
 * cells() and block() must be asked for again after it. Erasing, or assigning fewer elements,
 * keeps an existing block; shrinkSlots folds it back into the word when it can.
 */
#include "entities/smallptrvector.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace smallPtrStorage {

namespace {
constexpr std::size_t slotSize = sizeof(void *);
static_assert(sizeof(header) == slotSize, "the elements follow the header unpadded");
static_assert(alignof(header) <= alignof(void *), "a word in front keeps the header aligned");

// The capacity after a full vector of the given capacity grows by one.
std::size_t grown(std::size_t capacity) {
  if (capacity < 4)
    return capacity + 1;
  // The capacity shares its 32 bits with the flags: 0x0FFFFFFF still doubles to 0x1FFFFFFE, but
  // 0x10000000 would become 0x20000000, which is wordFlag.
  if (capacity > capacityMask / 2)
    throw std::length_error("smallPtrVector: too many elements");
  return capacity * 2;
}

void *&wordOf(header *h) {
  return reinterpret_cast<void **>(h)[-1];
}

void moveSlots(void **to, void *const *from, std::size_t count) noexcept {
  // Source and target overlap when insertAt and eraseRange shift a tail, hence memmove.
  if (count)
    std::memmove(to, from, count * slotSize);
}
} // namespace

void throwOutOfRange() {
  throw std::out_of_range("smallPtrVector: index out of range");
}

void base::release() noexcept {
  // With a word in front the allocation starts one slot before the header, and delete needs that
  // address.
  header *h = block();
  ::operator delete((h->bits & wordFlag) ? static_cast<void *>(&wordOf(h)) : h);
}

void base::reallocate(std::size_t n, bool withWord) {
  if (n > capacityMask)
    throw std::length_error("smallPtrVector: too many elements");
  const std::size_t count = size();
  const std::size_t front = withWord ? slotSize : 0;
  char *memory = static_cast<char *>(::operator new(front + sizeof(header) + n * slotSize));
  auto *h = reinterpret_cast<header *>(memory + front);
  h->size = std::uint32_t(count);
  h->bits = std::uint32_t(n) | (withWord ? wordFlag : 0u) | (ownerBits() << ownerShift);
  if (withWord)
    wordOf(h) = ownerWord();
  // cells() still means the old storage here, be it the word or a block, so the move must come
  // before release() and the new tag.
  moveSlots(reinterpret_cast<void **>(h + 1), cells(), count);
  if (isBlock())
    release();
  w = reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(h) | 1u);
}

void base::setOwnerWord(void *word) {
  const bool room = isBlock() && (block()->bits & wordFlag);
  if (!room) {
    // A null word is what ownerWord() gives without room for one, so no block is made for it.
    if (!word)
      return;
    reallocate(std::max<std::size_t>(capacity(), size()), true);
  }
  wordOf(block()) = word;
}

void base::pushSlow(void *p) {
  const std::size_t count = size();
  reallocate(grown(capacity()), isBlock() && (block()->bits & wordFlag));
  cells()[count] = p;
  block()->size = std::uint32_t(count + 1);
}

void **base::insertAt(std::size_t at, void *p) {
  const std::size_t count = size();
  if (!isBlock()) {
    if (count == 0 && fitsWord(p)) {
      w = p;
      return &w;
    }
    reallocate(grown(1), false);
  } else if (count == capacity()) {
    reallocate(grown(capacity()), block()->bits & wordFlag);
  }
  void **d = cells();
  // With three elements and at = 1, slots 1 and 2 move to 2 and 3.
  moveSlots(d + at + 1, d + at, count - at);
  d[at] = p;
  block()->size = std::uint32_t(count + 1);
  return d + at;
}

void **base::eraseRange(std::size_t from, std::size_t to) noexcept {
  if (!isBlock()) {
    if (from < to)
      w = nullptr;
    return &w + from;
  }
  void **d = cells();
  const std::size_t count = block()->size;
  moveSlots(d + from, d + to, count - to);
  block()->size = std::uint32_t(count - (to - from));
  return d + from;
}

void base::reserveSlots(std::size_t n) {
  if (n > capacity())
    reallocate(n, isBlock() && (block()->bits & wordFlag));
}

void base::resizeSlots(std::size_t n) {
  const std::size_t count = size();
  if (n <= count) {
    if (isBlock())
      block()->size = std::uint32_t(n);
    else if (n == 0)
      w = nullptr;
    return;
  }
  // New slots are null, and a null never sits in the word.
  if (!isBlock() || n > capacity())
    reallocate(std::max(n, capacity()), isBlock() && (block()->bits & wordFlag));
  void **d = cells();
  std::fill(d + count, d + n, nullptr);
  block()->size = std::uint32_t(n);
}

void base::shrinkSlots() {
  if (!isBlock())
    return;
  const std::size_t count = size();
  void *word = ownerWord();
  if (!word) {
    void *only = count == 1 ? cells()[0] : nullptr;
    // A lone null or odd element fails fitsWord and keeps its block. The owner bits are lost when
    // the block goes.
    if (count == 0 || fitsWord(only)) {
      release();
      w = only;
      return;
    }
  }
  const std::size_t n = std::max<std::size_t>(count, 1);
  const bool room = block()->bits & wordFlag;
  // A block of the right capacity is still replaced if it has room for a word that is null.
  if (capacity() > n || room != bool(word))
    reallocate(n, bool(word));
}

void base::assignSlots(void *const *from, std::size_t n) {
  if (!isBlock()) {
    if (n == 0 || (n == 1 && fitsWord(from[0]))) {
      w = n ? from[0] : nullptr;
      return;
    }
    w = nullptr; // the old element need not move
    reallocate(n, false);
  } else if (n > capacity()) {
    // With the size at zero, reallocate moves none of the elements about to be replaced.
    block()->size = 0;
    reallocate(n, block()->bits & wordFlag);
  }
  moveSlots(cells(), from, n);
  block()->size = std::uint32_t(n);
  setOwnerBits(0);
}

void base::copyFrom(const base &o) {
  assignSlots(o.cells(), o.size());
  // Set last, because assignSlots clears the bits; without a block they stay zero.
  setOwnerBits(o.ownerBits());
}

bool base::equalSlots(void *const *from, std::size_t n) const noexcept {
  // The sizes are compared first, so std::equal cannot run past cells(). Capacity, owner bits and
  // word do not count.
  return size() == n && std::equal(from, from + n, cells());
}

} // namespace smallPtrStorage
