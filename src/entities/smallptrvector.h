#pragma once
// A vector of pointers in 16 bytes. Most pointer lists of an entity hold one
// element (a node's support, its one group, a load's one loadcase): while the
// capacity is one, that element sits in the vector itself and no heap block
// is spent on it. Larger vectors keep a heap array, as std::vector does.
//
// The std::vector subset that callers use, with raw pointers as iterators.
// Growth is by one slot up to four, then doubling: most heap arrays hold
// two to four pointers, and doubling would leave many of their slots unused.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace smallPtrStorage {
// An uninitialised block for count pointers (at least two); throws
// std::length_error for counts past the 32-bit size.
void *allocate(std::size_t count);
void release(void *block) noexcept;
// Copies count pointers between slots that may overlap. Out of line, so that
// the compiler never takes the inline slot for the target of a longer copy.
void moveSlots(void *to, const void *from, std::size_t count) noexcept;
// The capacity after a full vector of the given capacity grows by one.
std::uint32_t grown(std::uint32_t capacity);
[[noreturn]] void throwOutOfRange();
} // namespace smallPtrStorage

template <typename T> class smallPtrVector {
public:
  using value_type = T *;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T *&;
  using const_reference = T *const &;
  using pointer = T **;
  using const_pointer = T *const *;
  using iterator = T **;
  using const_iterator = T *const *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  smallPtrVector() noexcept { word.one = nullptr; }
  smallPtrVector(std::initializer_list<T *> l) : smallPtrVector() {
    assignRange(l.begin(), l.size());
  }
  explicit smallPtrVector(const std::vector<T *> &v) : smallPtrVector() {
    assignRange(v.data(), v.size());
  }
  smallPtrVector(const smallPtrVector &o) : smallPtrVector() { assignRange(o.data(), o.count); }
  smallPtrVector(smallPtrVector &&o) noexcept : word(o.word), count(o.count), cap(o.cap) {
    o.word.one = nullptr;
    o.count = 0;
    o.cap = 1;
  }
  ~smallPtrVector() {
    if (onHeap())
      smallPtrStorage::release(word.heap);
  }

  smallPtrVector &operator=(const smallPtrVector &o) {
    if (this != &o)
      assignRange(o.data(), o.count);
    return *this;
  }
  smallPtrVector &operator=(smallPtrVector &&o) noexcept {
    smallPtrVector(std::move(o)).swap(*this);
    return *this;
  }
  smallPtrVector &operator=(const std::vector<T *> &v) {
    assignRange(v.data(), v.size());
    return *this;
  }
  smallPtrVector &operator=(std::initializer_list<T *> l) {
    assignRange(l.begin(), l.size());
    return *this;
  }

  std::vector<T *> toVector() const { return std::vector<T *>(begin(), end()); }

  T **data() noexcept { return onHeap() ? word.heap : &word.one; }
  T *const *data() const noexcept { return onHeap() ? word.heap : &word.one; }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + count; }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + count; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  size_type size() const noexcept { return count; }
  bool empty() const noexcept { return count == 0; }
  size_type capacity() const noexcept { return cap; }

  T *&operator[](size_type i) { return data()[i]; }
  T *operator[](size_type i) const { return data()[i]; }
  T *&at(size_type i) {
    if (i >= count)
      smallPtrStorage::throwOutOfRange();
    return data()[i];
  }
  T *at(size_type i) const {
    if (i >= count)
      smallPtrStorage::throwOutOfRange();
    return data()[i];
  }
  T *&front() { return data()[0]; }
  T *front() const { return data()[0]; }
  T *&back() { return data()[count - 1]; }
  T *back() const { return data()[count - 1]; }

  void push_back(T *p) {
    if (count == cap)
      reallocate(smallPtrStorage::grown(cap));
    data()[count++] = p;
  }
  void pop_back() { --count; }

  iterator insert(const_iterator pos, T *p) {
    const size_type at = size_type(pos - begin());
    if (count == cap)
      reallocate(smallPtrStorage::grown(cap));
    T **d = data();
    smallPtrStorage::moveSlots(d + at + 1, d + at, count - at);
    d[at] = p;
    ++count;
    return d + at;
  }

  // Inserts [first, last) of a range from outside this vector.
  template <typename It> iterator insert(const_iterator pos, It first, It last) {
    size_type at = size_type(pos - begin());
    const size_type from = at;
    for (; first != last; ++first)
      insert(begin() + at++, *first);
    return begin() + from;
  }

  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    T **d = data();
    const size_type from = size_type(first - d), to = size_type(last - d);
    smallPtrStorage::moveSlots(d + from, d + to, count - to);
    count = std::uint32_t(count - (to - from));
    return d + from;
  }

  void reserve(size_type n) {
    if (n > cap)
      reallocate(n);
  }
  // New slots hold null pointers.
  void resize(size_type n) {
    reserve(n);
    while (count < n)
      push_back(nullptr);
    count = std::uint32_t(n);
  }
  // Keeps the capacity, as std::vector does.
  void clear() noexcept { count = 0; }
  // Gives back what is unused; a vector of at most one element goes inline.
  void shrink_to_fit() {
    if (cap > count && onHeap())
      reallocate(count);
  }

  void swap(smallPtrVector &o) noexcept {
    std::swap(word, o.word);
    std::swap(count, o.count);
    std::swap(cap, o.cap);
  }

  friend bool operator==(const smallPtrVector &a, const smallPtrVector &b) {
    return a.count == b.count && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const smallPtrVector &a, const smallPtrVector &b) { return !(a == b); }
  friend bool operator==(const smallPtrVector &a, const std::vector<T *> &b) {
    return a.count == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const std::vector<T *> &a, const smallPtrVector &b) { return b == a; }
  friend bool operator!=(const smallPtrVector &a, const std::vector<T *> &b) { return !(a == b); }
  friend bool operator!=(const std::vector<T *> &a, const smallPtrVector &b) { return !(b == a); }

private:
  bool onHeap() const noexcept { return cap > 1; }

  // Moves the elements into a block of exactly n slots (inline when n is at
  // most one).
  void reallocate(size_type n) {
    T **to = n > 1 ? static_cast<T **>(smallPtrStorage::allocate(n)) : nullptr;
    if (!to) {
      T *only = count ? data()[0] : nullptr;
      if (onHeap())
        smallPtrStorage::release(word.heap);
      word.one = only;
      cap = 1;
      return;
    }
    smallPtrStorage::moveSlots(to, data(), count);
    if (onHeap())
      smallPtrStorage::release(word.heap);
    word.heap = to;
    cap = std::uint32_t(n);
  }

  // The source lies outside this vector or is this vector's own array only
  // when n equals the size (self-assignment is filtered out above).
  void assignRange(T *const *from, size_type n) {
    if (n > cap) {
      if (onHeap())
        smallPtrStorage::release(word.heap);
      word.one = nullptr;
      cap = 1;
      count = 0;
      reallocate(n);
    }
    smallPtrStorage::moveSlots(data(), from, n);
    count = std::uint32_t(n);
  }

  union {
    T *one;   // the element while the capacity is one
    T **heap; // the array while the capacity is larger
  } word;
  std::uint32_t count = 0;
  std::uint32_t cap = 1;
};
