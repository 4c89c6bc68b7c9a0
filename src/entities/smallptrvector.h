#pragma once
// A vector of pointers in one word. Most pointer lists of an entity hold no
// element or one (a node's support, its one group, a load's one loadcase):
// an empty vector is a null word, and a vector of one non-null, even pointer
// holds that pointer in the word itself. Anything else lives in a heap block
// that the word points to, tagged with its low bit: a header of size and
// capacity, then the elements. Entity pointers are never odd; a null or odd
// element simply goes to a block.
//
// The block also keeps what an owner knows about the contents: two bits
// (a pointer set's sorted and unique flags) and, on request, one word in
// front of the header (a large set's index). Both exist only while there is
// a block.
//
// The std::vector subset that callers use, with raw pointers as iterators.
// Growth is by one slot up to four, then doubling: most blocks hold two to
// four pointers, and doubling would leave many of their slots unused.
//
// The element that sits in the word may be read and reordered through the
// iterators like any other. Overwritten with a null through a reference it
// empties the vector, which the update queue's sets rely on: to them a hole
// and no element are alike. It is never overwritten with an odd pointer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace smallPtrStorage {
struct header {
  std::uint32_t size;
  std::uint32_t bits; // capacity, then the word flag and the owner's two bits
};
constexpr std::uint32_t capacityMask = 0x1FFFFFFFu;
constexpr std::uint32_t wordFlag = 0x20000000u;
constexpr int ownerShift = 30;
[[noreturn]] void throwOutOfRange();

// The type-independent part: the word and everything that allocates.
class base {
public:
  base() noexcept = default;
  base(const base &o) { copyFrom(o); }
  base(base &&o) noexcept : w(o.w) { o.w = nullptr; }
  base &operator=(const base &o) {
    if (this != &o)
      copyFrom(o);
    return *this;
  }
  base &operator=(base &&o) noexcept {
    base(static_cast<base &&>(o)).swap(*this);
    return *this;
  }
  ~base() {
    if (isBlock())
      release();
  }
  void swap(base &o) noexcept { std::swap(w, o.w); }

  std::size_t size() const noexcept {
    return isBlock() ? block()->size : std::size_t(w != nullptr);
  }
  std::size_t capacity() const noexcept { return isBlock() ? block()->bits & capacityMask : 1; }

  // The owner's two bits: zero without a block, and setting them without a
  // block does nothing.
  unsigned ownerBits() const noexcept { return isBlock() ? block()->bits >> ownerShift : 0u; }
  void setOwnerBits(unsigned bits) noexcept {
    if (isBlock())
      block()->bits = (block()->bits & ~(3u << ownerShift)) | ((bits & 3u) << ownerShift);
  }
  // The owner's word: null without a block or before it is set. Setting a
  // non-null word moves the elements into a block with room for it. While
  // the word is not null, shrink_to_fit keeps the block.
  void *ownerWord() const noexcept {
    return isBlock() && (block()->bits & wordFlag) ? reinterpret_cast<void *const *>(block())[-1]
                                                   : nullptr;
  }
  void setOwnerWord(void *word);

protected:
  static bool fitsWord(const void *p) noexcept {
    return p && !(reinterpret_cast<std::uintptr_t>(p) & 1u);
  }
  bool isBlock() const noexcept { return reinterpret_cast<std::uintptr_t>(w) & 1u; }
  header *block() const noexcept {
    return reinterpret_cast<header *>(reinterpret_cast<std::uintptr_t>(w) - 1u);
  }
  void **cells() noexcept { return isBlock() ? reinterpret_cast<void **>(block() + 1) : &w; }
  void *const *cells() const noexcept {
    return isBlock() ? reinterpret_cast<void *const *>(block() + 1) : &w;
  }

  void pushBack(void *p) {
    if (!w && fitsWord(p))
      w = p;
    else if (isBlock() && block()->size < (block()->bits & capacityMask))
      reinterpret_cast<void **>(block() + 1)[block()->size++] = p;
    else
      pushSlow(p);
  }
  void popBack() noexcept {
    if (isBlock())
      --block()->size;
    else
      w = nullptr;
  }
  void **insertAt(std::size_t at, void *p);
  void **eraseRange(std::size_t from, std::size_t to) noexcept;
  void reserveSlots(std::size_t n);
  void resizeSlots(std::size_t n);
  void clearSlots() noexcept {
    if (isBlock())
      block()->size = 0;
    else
      w = nullptr;
  }
  void shrinkSlots();
  // From a range outside this vector; the owner's bits are cleared.
  void assignSlots(void *const *from, std::size_t n);
  // Elements and owner bits; the owner's word is not copied.
  void copyFrom(const base &o);
  bool equalSlots(void *const *from, std::size_t n) const noexcept;

private:
  void pushSlow(void *p);
  // Moves the elements into a new block of capacity n (at least the size),
  // with room for a word when asked; bits and word come along.
  void reallocate(std::size_t n, bool withWord);
  void release() noexcept;

  void *w = nullptr;
};
} // namespace smallPtrStorage

template <typename T> class smallPtrVector : public smallPtrStorage::base {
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

  smallPtrVector() noexcept = default;
  smallPtrVector(std::initializer_list<T *> l) { assignRange(l.begin(), l.size()); }
  explicit smallPtrVector(const std::vector<T *> &v) { assignRange(v.data(), v.size()); }

  smallPtrVector &operator=(const std::vector<T *> &v) {
    assignRange(v.data(), v.size());
    return *this;
  }
  smallPtrVector &operator=(std::initializer_list<T *> l) {
    assignRange(l.begin(), l.size());
    return *this;
  }

  std::vector<T *> toVector() const { return std::vector<T *>(begin(), end()); }

  T **data() noexcept { return reinterpret_cast<T **>(cells()); }
  T *const *data() const noexcept { return reinterpret_cast<T *const *>(cells()); }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + size(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + size(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  bool empty() const noexcept { return size() == 0; }

  T *&operator[](size_type i) { return data()[i]; }
  T *operator[](size_type i) const { return data()[i]; }
  T *&at(size_type i) {
    if (i >= size())
      smallPtrStorage::throwOutOfRange();
    return data()[i];
  }
  T *at(size_type i) const {
    if (i >= size())
      smallPtrStorage::throwOutOfRange();
    return data()[i];
  }
  T *&front() { return data()[0]; }
  T *front() const { return data()[0]; }
  T *&back() { return data()[size() - 1]; }
  T *back() const { return data()[size() - 1]; }

  void push_back(T *p) { pushBack(const_cast<void *>(static_cast<const void *>(p))); }
  void pop_back() noexcept { popBack(); }

  iterator insert(const_iterator pos, T *p) {
    return reinterpret_cast<T **>(
        insertAt(size_type(pos - begin()), const_cast<void *>(static_cast<const void *>(p))));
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
    return reinterpret_cast<T **>(
        eraseRange(size_type(first - begin()), size_type(last - begin())));
  }

  void reserve(size_type n) { reserveSlots(n); }
  // New slots hold null pointers.
  void resize(size_type n) { resizeSlots(n); }
  // Keeps the capacity, as std::vector does (a single element in the word
  // leaves it).
  void clear() noexcept { clearSlots(); }
  // Gives back what is unused; no element, or one that fits, goes back into
  // the word.
  void shrink_to_fit() { shrinkSlots(); }

  void swap(smallPtrVector &o) noexcept { base::swap(o); }

  friend bool operator==(const smallPtrVector &a, const smallPtrVector &b) {
    return b.equalSlots(a.cells(), a.size());
  }
  friend bool operator!=(const smallPtrVector &a, const smallPtrVector &b) { return !(a == b); }
  friend bool operator==(const smallPtrVector &a, const std::vector<T *> &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const std::vector<T *> &a, const smallPtrVector &b) { return b == a; }
  friend bool operator!=(const smallPtrVector &a, const std::vector<T *> &b) { return !(a == b); }
  friend bool operator!=(const std::vector<T *> &a, const smallPtrVector &b) { return !(b == a); }

private:
  void assignRange(T *const *from, size_type n) {
    assignSlots(reinterpret_cast<void *const *>(static_cast<const void *>(from)), n);
  }
};

static_assert(sizeof(smallPtrStorage::base) == sizeof(void *), "the vector is one word");
