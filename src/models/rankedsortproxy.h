#pragma once
// A sort proxy over a flat table that reads each row's sort key once per
// sort: the rows are ranked by the proxy's order (rows that compare equal
// share a rank) and Qt's own sort then compares ranks, so that it keeps its
// order among equal rows exactly as it would comparing the keys. A sort
// otherwise asks the source for two keys at each of its n log n
// comparisons. The ranks live for one sort and go with any change of the
// source; rows that a dynamic proxy places after a change of their data
// (a few comparisons each) compare their keys directly.
//
// The plain order is QSortFilterProxyModel's own comparison of the sort
// role's keys; a subclass ranks columns by its own order.

#include <QSortFilterProxyModel>
#include <functional>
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
  // The order of two source rows of a ranked column read directly, for rows
  // being placed: by default through orderOf.
  virtual bool placedLess(const QModelIndex &left, const QModelIndex &right) const;

private:
  void dropRanks() const;
  void rankRows(int column) const;

  mutable std::vector<int> ranks; // by source row
  mutable int rankedColumn = -1;
  mutable int rankedRole = -1;
  // Set by a change of rows' data or new rows: until the next whole sort,
  // comparisons read their two rows' keys.
  mutable bool placing = false;
};
