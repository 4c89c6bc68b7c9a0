#pragma once
// A set of entity pointers kept in a flat array, with two flags that tell
// whether the array is sorted by address and free of duplicates. Lookups
// bisect while the sorted flag holds and scan linearly otherwise.
//
// The flags are knowledge about the contents: an array of no element or one
// is always sorted and unique, so it needs no storage for them, and most
// sets hold one pointer, which the small vector keeps in its word. Larger
// arrays keep the flags in their block: the whole set is one word.

#include "entities/smallptrvector.h"

#include <QMetaType>
#include <algorithm>
#include <functional>
#include <vector>

template <typename T> class ptrarray {
public:
  enum : int { flagSorted = 1, flagUnique = 2 };

  using value_type = T *;
  using container = smallPtrVector<T>;
  using iterator = typename container::iterator;
  using const_iterator = typename container::const_iterator;

  smallPtrVector<T> items;

  int flags() const { return items.size() <= 1 ? flagSorted | flagUnique : int(items.ownerBits()); }
  // Ignored for an array of no element or one, which is both; should a
  // caller then grow it through items, it is taken for neither.
  void setFlags(int f) { items.setOwnerBits(items.size() > 1 ? unsigned(f) & 3u : 0u); }

  ptrarray() = default;
  explicit ptrarray(const std::vector<T *> &v) { assign(v); }

  // Sorted: insert at the lower bound (also before an equal element).
  // Unsorted: append, then sort the whole array.
  void insert(T *p) {
    if (flags() & flagSorted) {
      items.insert(std::lower_bound(items.begin(), items.end(), p, less), p);
    } else {
      items.push_back(p);
      std::sort(items.begin(), items.end(), less);
    }
    setFlags(flagSorted);
  }

  void append(T *p) {
    items.push_back(p);
    setFlags(0);
  }

  void assign(const std::vector<T *> &v) {
    items = v;
    setFlags(0);
  }

  const_iterator find(const T *p) const {
    if (flags() & flagSorted) {
      auto it = std::lower_bound(items.begin(), items.end(), const_cast<T *>(p), less);
      if (it != items.end() && *it == p)
        return it;
      return items.end();
    }
    return std::find(items.begin(), items.end(), p);
  }

  bool contains(const T *p) const { return find(p) != items.end(); }

  // Erases the first equal element; the others keep their order.
  bool remove(const T *p) {
    auto it = find(p);
    if (it == items.end())
      return false;
    items.erase(it);
    return true;
  }

  // Erases the element that is the given object seen as its base class. For
  // an object being destroyed, whose derived part is gone already: it is
  // never cast down, only the live elements are cast up.
  template <typename B> bool removeBase(const B *p) {
    for (auto it = items.begin(); it != items.end(); ++it)
      if (static_cast<const B *>(*it) == p) {
        items.erase(it);
        return true;
      }
    return false;
  }

  void removeAll(const T *p) {
    items.erase(std::remove(items.begin(), items.end(), p), items.end());
    setFlags(flags() & ~flagSorted);
  }

  void sort() {
    if (!(flags() & flagSorted))
      std::sort(items.begin(), items.end(), less);
    setFlags(flags() | flagSorted);
  }

  void makeUnique() {
    if (!(flags() & flagUnique)) {
      sort();
      items.erase(std::unique(items.begin(), items.end()), items.end());
    }
    setFlags(flagSorted | flagUnique);
  }

  // Drops from this set every element of the other; the result is sorted and unique.
  template <typename U> void subtract(const ptrarray<U> &other) {
    makeUnique();
    std::vector<U *> theirs = other.items.toVector();
    if (!(other.flags() & flagSorted))
      std::sort(theirs.begin(), theirs.end(), std::less<const void *>());
    smallPtrVector<T> kept;
    kept.reserve(items.size());
    std::size_t j = 0;
    for (T *p : items) {
      while (j < theirs.size() && lessVoid(theirs[j], p))
        ++j;
      if (j < theirs.size() && static_cast<const void *>(theirs[j]) == static_cast<const void *>(p))
        continue;
      kept.push_back(p);
    }
    items.swap(kept);
    setFlags(flagSorted | flagUnique);
  }

  // Equality as multisets.
  bool equals(const ptrarray &other) const {
    if (items.size() != other.items.size())
      return false;
    std::vector<T *> a = items.toVector(), b = other.items.toVector();
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    return a == b;
  }

  template <typename U> bool intersects(const ptrarray<U> &other) const {
    if (items.empty() || other.items.empty())
      return false;
    std::vector<const void *> a(items.begin(), items.end());
    std::vector<const void *> b(other.items.begin(), other.items.end());
    std::sort(a.begin(), a.end(), std::less<const void *>());
    std::sort(b.begin(), b.end(), std::less<const void *>());
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      if (a[i] == b[j])
        return true;
      if (std::less<const void *>()(a[i], b[j]))
        ++i;
      else
        ++j;
    }
    return false;
  }

  void clear() {
    smallPtrVector<T>().swap(items);
    setFlags(flagSorted | flagUnique);
  }

  int size() const { return int(items.size()); }
  bool isEmpty() const { return items.empty(); }
  bool empty() const { return items.empty(); }
  T *operator[](int i) const { return items[std::size_t(i)]; }
  T *at(int i) const { return items[std::size_t(i)]; }
  iterator begin() { return items.begin(); }
  iterator end() { return items.end(); }
  const_iterator begin() const { return items.begin(); }
  const_iterator end() const { return items.end(); }
  bool operator==(const ptrarray &o) const { return items == o.items; }

private:
  static bool less(T *a, T *b) { return std::less<const void *>()(a, b); }
  template <typename A, typename B> static bool lessVoid(A *a, B *b) {
    return std::less<const void *>()(a, b);
  }
};

class abstractEntity;
Q_DECLARE_METATYPE(ptrarray<abstractEntity>)
Q_DECLARE_METATYPE(ptrarray<const abstractEntity>)
static_assert(sizeof(ptrarray<abstractEntity>) == sizeof(void *), "a pointer set is one word");
