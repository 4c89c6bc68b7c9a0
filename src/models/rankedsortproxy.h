#pragma once
// A sort proxy over a flat table that reads each row's sort key once per
// sort: the rows are ranked by the proxy's order (rows that compare equal
// share a rank) and Qt's own sort then compares ranks, so that it keeps its
// order among equal rows exactly as it would comparing the keys. A sort
// otherwise asks the source for two keys at each of its n log n
// comparisons. The ranks live for one sort and go with any change of the
// source; rows that a dynamic proxy places after a change of their data
// (a few comparisons each) compare their keys directly, unless the change
// covers so many rows that ranking them all again costs less.
//
// The plain order is QSortFilterProxyModel's own comparison of the sort
// role's keys; a subclass ranks columns by its own order.

#include <QSortFilterProxyModel>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

class rankedSortProxy : public QSortFilterProxyModel {
public:
  explicit rankedSortProxy(QObject *parent = nullptr);

  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  void setSourceModel(QAbstractItemModel *source) override;

  // QSortFilterProxyModel's comparison of two keys.
  static bool plainKeyLess(const QVariant &left, const QVariant &right, Qt::CaseSensitivity cs,
                           bool localeAware);

protected:
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
  // Whether the column is ranked under the present sort role (otherwise
  // Qt's comparison of the keys).
  virtual bool ranksColumn(int column) const;
  // Reads the keys of the given source rows in the column and gives their
  // order under the present sort role (a strict weak order): less(i, j)
  // compares rows[i] with rows[j].
  virtual std::function<bool(int, int)> orderOf(int column, const std::vector<int> &rows) const;
  // The comparison of a sort over two ranked top-level rows of the source,
  // from their ranks alone (without asking the source anything); false when
  // the rows are not such a pair.
  bool rankedLess(const QModelIndex &left, const QModelIndex &right, bool &less) const {
    const int c = left.column();
    if (c != rankedColumn || placing || right.column() != c || left.model() != rankedSource ||
        right.model() != rankedSource || left.internalId() != rankedTopId ||
        right.internalId() != rankedTopId)
      return false;
    const std::size_t l = std::size_t(left.row()), r = std::size_t(right.row());
    if (l >= ranks.size() || r >= ranks.size())
      return false;
    less = ranks[l] < ranks[r];
    return true;
  }
  // The order of two source rows of a ranked column read directly, for rows
  // being placed: by default through orderOf.
  virtual bool placedLess(const QModelIndex &left, const QModelIndex &right) const;
  // The rank of every source row in the column under the present sort role,
  // in the order orderOf gives (rows that compare equal share a rank), each
  // row's key read once. Keys of one plain kind are compared without a
  // variant or a function call per comparison.
  virtual std::vector<int> ranksOf(int column) const;
  // The ranks of keys under QSortFilterProxyModel's comparison.
  std::vector<int> ranksOfVariants(std::vector<QVariant> keys) const;

  // Ranks of keys by a strict weak order on them: the keys travel with
  // their positions, so that the sort reads neighbouring memory. A stable
  // sort from the rows' own order, so that keys that order no better than
  // a plain comparison allows rank as they always did.
  template <typename K, typename Less>
  static std::vector<int> ranksOfKeys(std::vector<K> keys, Less less) {
    const std::size_t n = keys.size();
    std::vector<std::pair<K, int>> v;
    v.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      v.emplace_back(std::move(keys[i]), int(i));
    std::vector<K>().swap(keys);
    std::stable_sort(v.begin(), v.end(),
                     [&less](const std::pair<K, int> &a, const std::pair<K, int> &b) {
                       return less(a.first, b.first);
                     });
    std::vector<int> ranks(n, 0);
    int r = 0;
    for (std::size_t i = 1; i < n; ++i) {
      if (less(v[i - 1].first, v[i].first))
        ++r;
      ranks[std::size_t(v[i].second)] = r;
    }
    return ranks;
  }

private:
  void dropRanks() const;
  void rankRows(int column) const;

  mutable std::vector<int> ranks; // by source row
  mutable int rankedColumn = -1;
  mutable int rankedRole = -1;
  // The source and the internal id of its top-level rows when ranked: a
  // comparison of two such rows reads their ranks without asking the
  // source anything.
  mutable const QAbstractItemModel *rankedSource = nullptr;
  mutable quintptr rankedTopId = 0;
  // Set by a change of rows' data or new rows: until the next whole sort,
  // comparisons read their two rows' keys.
  mutable bool placing = false;
};
