#pragma once
// The ranking of a flat table's rows for a sort, shared by the sort
// proxies: each row's key is read once per sort and the rows are ranked by
// the proxy's order (rows that compare equal share a rank). A proxy then
// orders its rows by their ranks: QSortFilterProxyModel's own sort compares
// ranks (rankedSortProxy), or the proxy places the rows by their ranks
// itself (ownOrderProxy, in time linear in the rows). Either keeps its
// order among equal rows exactly as a stable sort comparing the keys would;
// a sort otherwise asks the source for two keys at each of its n log n
// comparisons.
//
// The plain order is QSortFilterProxyModel's own comparison of the sort
// role's keys; a subclass ranks columns by its own order.

#include <QSortFilterProxyModel>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class rowRanking {
public:
  virtual ~rowRanking() = default;

  // QSortFilterProxyModel's comparison of two keys.
  static bool plainKeyLess(const QVariant &left, const QVariant &right, Qt::CaseSensitivity cs,
                           bool localeAware);
  // The ranks of whole-number keys, each row's key the pair (first[i],
  // second[i]) (first alone when second is empty), in time linear in the
  // rows: rows with equal keys share a rank.
  static std::vector<int> ranksOfWholeNumbers(const std::vector<quint64> &first,
                                              const std::vector<quint64> &second = {});
  // A whole number that orders as the number does under <, -0 and +0 alike
  // (not for NaN, which has no place in that order).
  static quint64 orderedBits(double v);
  // The ranks of pairs of ranks (first[i], second[i]), each from 0 up, in
  // time linear in the rows (counting sorts).
  static std::vector<int> ranksOfRankPairs(const std::vector<int> &first,
                                           const std::vector<int> &second);

  // The role the rows are sorted by; setting it and sorting by the column,
  // the rows placed once (byRole). A view asks either proxy for these.
  virtual int sortRole() const = 0;
  virtual void sortByRole(int column, Qt::SortOrder order, int role) = 0;

protected:
  // What the proxy sorts: its source, and (with sortRole) the comparison of
  // texts and order it sorts by now.
  virtual const QAbstractItemModel *rankedModel() const = 0;
  virtual Qt::CaseSensitivity rankedCase() const = 0;
  virtual bool rankedLocaleAware() const = 0;
  virtual Qt::SortOrder rankedOrder() const = 0;

  // Whether the column is ranked under the present sort role (otherwise
  // Qt's comparison of the keys).
  virtual bool ranksColumn(int column) const;
  // Reads the keys of the given source rows in the column and gives their
  // order under the present sort role (a strict weak order): less(i, j)
  // compares rows[i] with rows[j].
  virtual std::function<bool(int, int)> orderOf(int column, const std::vector<int> &rows) const;
  // The rank of every source row in the column under the present sort role,
  // in the order orderOf gives (rows that compare equal share a rank), each
  // row's key read once. Keys of one plain kind are compared without a
  // variant or a function call per comparison.
  virtual std::vector<int> ranksOf(int column) const;
  // Whether the column's ranks under the present role may be kept from one
  // sort to a later one until the source announces a change: keys that
  // change only with the source's rows (numbers), not names, whose change
  // the source may not announce. None by default.
  virtual bool keepsRanks(int column) const;
  // Forgets what is kept from one sort to a later one (the source changed,
  // or the way of comparing did).
  virtual void forgetKept() const;
  // The ranks of keys under QSortFilterProxyModel's comparison.
  std::vector<int> ranksOfVariants(std::vector<QVariant> keys) const;
  // The ranks of texts as QSortFilterProxyModel compares them as keys.
  std::vector<int> ranksOfTexts(std::vector<QString> texts) const;
  // The rows placed by their ranks (by row), the lowest first or
  // (descending) the highest, rows of equal rank in the order given (every
  // row once; all in their order when none are given): a counting sort, in
  // time linear in the rows and the span of the ranks.
  static std::vector<int> placedByRanks(const std::vector<int> &ranks, bool descending,
                                        const std::vector<int> &rows = {});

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

  using ranks_t = std::shared_ptr<const std::vector<int>>;
  // A stable placement of the rows by their ranks (by source row), the
  // lowest first or (descending) the highest; with ties (given only where
  // each run of equal rank holds a few rows), each run then put in order by
  // those ranks the same way (the placement by the ties' ranks and then by
  // the ranks, in one).
  struct pass_t {
    ranks_t ranks;
    bool descending;
    ranks_t ties = nullptr;
    bool tiesDescending = false;
  };
  // The rows placed as the pass places them, stable from the order given.
  static std::vector<int> placedBy(const pass_t &pass, const std::vector<int> &rows);
  // The placements that, in turn, put the rows where a sort by the column
  // in the present order puts them: by the column's ranks under the present
  // role; while byRole changes the role, where the coming sort leaves them
  // (by the coming column, then by the present one, each in its order: the
  // coming column's placement with the present one's ranks as its ties when
  // many rows tie in short runs, or the present column's placement and then
  // the coming one's when some run is long), so that the role's sort by the
  // present column puts them there.
  std::vector<pass_t> sortPasses(int column) const;
  // The same as one rank of every row, for a sort comparing ranks (negated
  // when the present order is descending, as the sort then compares the
  // other way round).
  std::vector<int> sortRanks(int column) const;
  // Sets the sort role and sorts by the column, the rows ending in the
  // order that setting the role and then sorting give them (a change of
  // role sorts again by the present column under the new role, then the
  // column is sorted), with one sort: setRole's sort by the present column
  // orders the rows by the column, then by the present column, both under
  // the new role (sortPasses, sortRanks), and sort then finds them in
  // order. changes: the role changes while the rows are sorted by a column.
  void byRole(int column, Qt::SortOrder order, bool changes, const std::function<void()> &setRole,
              const std::function<void()> &sort);

private:
  // The placements by the coming column (its ranks given), then by the
  // present column.
  std::vector<pass_t> finalPasses(const ranks_t &coming, int present) const;
  // ranksOf(column) under the present role, kept for later sorts.
  ranks_t keptRanksOf(int column) const;

  // While byRole changes the role: the column and order it sorts by next,
  // whose ranks come first in the ranks of the present column.
  int comingColumn = -1;
  Qt::SortOrder comingOrder = Qt::AscendingOrder;
  // The last few ranks made, by column and role, until the source changes:
  // a click sorts by one column, then the next, each order in turn. Ranks
  // of other columns are kept only while byRole runs.
  struct kept_t {
    int column;
    int role;
    bool lasting;
    ranks_t ranks;
  };
  mutable std::vector<kept_t> keptRanks;
  bool keepingAll = false;
};

// A QSortFilterProxyModel whose sort compares the rows' ranks. The ranks
// live for one sort and go with any change of the source; rows that a
// dynamic proxy places after a change of their data (a few comparisons
// each) compare their keys directly, unless the change covers so many rows
// that ranking them all again costs less.
class rankedSortProxy : public QSortFilterProxyModel, public rowRanking {
public:
  explicit rankedSortProxy(QObject *parent = nullptr);

  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  void setSourceModel(QAbstractItemModel *source) override;
  // Qt's own role, which its sort reads.
  int sortRole() const final { return QSortFilterProxyModel::sortRole(); }
  // Sets the sort role and sorts by the column in one sort (byRole).
  void sortByRole(int column, Qt::SortOrder order, int role) override;

protected:
  const QAbstractItemModel *rankedModel() const override { return sourceModel(); }
  Qt::CaseSensitivity rankedCase() const override { return sortCaseSensitivity(); }
  bool rankedLocaleAware() const override { return isSortLocaleAware(); }
  Qt::SortOrder rankedOrder() const override { return sortOrder(); }

  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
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
