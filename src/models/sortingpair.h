#pragma once
// The sort key of a two-ended table cell (member forces): the smaller and the
// larger of the two end values, plus whether it was made for the ascending
// (1) or the descending (0) key. It travels in item data, so it is a
// registered meta type.

#include <QMetaType>
#include <QString>
#include <cmath>

// The key orders: texts by code units; numbers with NaN ahead of every
// number in either direction, so that a key holding a NaN still gives a
// strict weak order and such rows gather at the top.
inline bool sortKeyLess(const QString &a, const QString &b) {
  return a < b;
}
inline bool sortKeyGreater(const QString &a, const QString &b) {
  return b < a;
}
inline bool sortKeyLess(double a, double b) {
  if (std::isnan(a))
    return !std::isnan(b);
  return !std::isnan(b) && a < b;
}
inline bool sortKeyGreater(double a, double b) {
  if (std::isnan(a))
    return !std::isnan(b);
  return !std::isnan(b) && a > b;
}

template <typename T> struct sortingPair {
  T smaller{};
  T larger{};
  int ascending = 1;

  sortingPair() = default;
  sortingPair(const T &a, const T &b, int ascendingFlag)
      : smaller(sortKeyLess(a, b) ? a : b), larger(sortKeyLess(a, b) ? b : a),
        ascending(ascendingFlag) {}

  // By the smaller value, then the larger.
  friend bool operator<(const sortingPair &a, const sortingPair &b) {
    if (sortKeyLess(a.smaller, b.smaller))
      return true;
    if (sortKeyLess(b.smaller, a.smaller))
      return false;
    return sortKeyLess(a.larger, b.larger);
  }
  // Largest first: by the larger value, then the smaller.
  friend bool operator>(const sortingPair &a, const sortingPair &b) {
    if (sortKeyGreater(a.larger, b.larger))
      return true;
    if (sortKeyGreater(b.larger, a.larger))
      return false;
    return sortKeyGreater(a.smaller, b.smaller);
  }
  friend bool operator==(const sortingPair &a, const sortingPair &b) {
    return !(a < b) && !(b < a) && a.ascending == b.ascending;
  }
};

Q_DECLARE_METATYPE(sortingPair<QString>)
Q_DECLARE_METATYPE(sortingPair<double>)

// Registers both pair types by name ("sortingPair<QString>",
// "sortingPair<double>"); safe to call more than once.
void registerSortingPairTypes();
