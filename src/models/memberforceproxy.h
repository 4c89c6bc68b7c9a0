#pragma once
// The sort proxy of the member-force tables. Their two-ended columns carry
// pairs of end magnitudes as keys; the sort role picks the direction (33
// smallest first, 34 largest first) and the grouped roles 39 and 40 order
// the rows by section type first, then by the column within each type.
// Sorting is always ascending: the direction lives in the role alone.

#include <QSortFilterProxyModel>

class modelMemberForceSortFilterProxy : public QSortFilterProxyModel {
public:
  explicit modelMemberForceSortFilterProxy(QObject *parent = nullptr);

  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
  // The column's own order for a key role (33 or 34).
  bool columnLess(const QModelIndex &left, const QModelIndex &right, int keyRole) const;
};
