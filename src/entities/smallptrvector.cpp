#include "entities/smallptrvector.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace smallPtrStorage {

void *allocate(std::size_t count) {
  if (count > UINT32_MAX)
    throw std::length_error("smallPtrVector: too many elements");
  return ::operator new(count * sizeof(void *));
}

void release(void *block) noexcept {
  ::operator delete(block);
}

void moveSlots(void *to, const void *from, std::size_t count) noexcept {
  if (count)
    std::memmove(to, from, count * sizeof(void *));
}

std::uint32_t grown(std::uint32_t capacity) {
  if (capacity < 4)
    return capacity + 1;
  if (capacity > UINT32_MAX / 2)
    throw std::length_error("smallPtrVector: too many elements");
  return capacity * 2;
}

void throwOutOfRange() {
  throw std::out_of_range("smallPtrVector: index out of range");
}

} // namespace smallPtrStorage
