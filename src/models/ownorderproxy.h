#pragma once
// A sort proxy over a flat table that keeps its own order of the rows: a
// sort ranks the rows (rowRanking) and places them by their ranks in time
// linear in the rows, stable from the order shown, so that the rows end
// where QSortFilterProxyModel's stable sort comparing the ranks would put
// them, after any sequence of sorts and changes of role. Its sorts, roles
// and comparison of texts are set as a QSortFilterProxyModel's are. It does
// not sort by itself: rows whose data change stay where they are and new
// rows come last, until the next sort; after a reset or a new layout of the
// source its rows are sorted again by the sort column, as Qt's proxy does.

#include "models/rankedsortproxy.h"

#include <QAbstractProxyModel>

class ownOrderProxy : public QAbstractProxyModel, public rowRanking {
public:
  explicit ownOrderProxy(QObject *parent = nullptr);

  void setSourceModel(QAbstractItemModel *source) override;
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

  // Sorts by the column (none: the source's order) under the present role.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  // Sets the sort role and sorts by the column, as setSortRole and then
  // sort would, with one placement of the rows.
  void sortByRole(int column, Qt::SortOrder order, int role) override;
  int sortColumn() const { return sortedColumn; }
  Qt::SortOrder sortOrder() const { return sortedOrder; }
  // A change sorts again by the present column.
  int sortRole() const override { return role; }
  void setSortRole(int role);
  Qt::CaseSensitivity sortCaseSensitivity() const { return caseSensitivity; }
  void setSortCaseSensitivity(Qt::CaseSensitivity cs);
  bool isSortLocaleAware() const { return localeAware; }
  void setSortLocaleAware(bool on);

protected:
  const QAbstractItemModel *rankedModel() const override { return sourceModel(); }
  Qt::CaseSensitivity rankedCase() const override { return caseSensitivity; }
  bool rankedLocaleAware() const override { return localeAware; }
  Qt::SortOrder rankedOrder() const override { return sortedOrder; }

private:
  // Orders the rows by the present column, role and order.
  void resort();
  // Places the rows shown by the sort column, if any, without telling.
  void placeBySortColumn();
  // Places the rows as the pass does (ranks by source row), stable from the
  // order shown: ascending, or descending as a stable sort comparing the
  // other way round.
  void place(const pass_t &pass);
  // The rows' order changes between begin and end (nested: once), the
  // persistent indexes following their rows.
  void beginReorder();
  void endReorder();
  // The proxy row of every source row, made anew after a change.
  const std::vector<int> &proxyRows() const;
  void connectSource(QAbstractItemModel *source);
  // The source's rows in their own order.
  void showSourceOrder();

  std::vector<int> order; // the source row of each proxy row
  mutable std::vector<int> inverse;
  mutable bool inverseMade = false;
  int sortedColumn = -1;
  Qt::SortOrder sortedOrder = Qt::AscendingOrder;
  int role = Qt::DisplayRole;
  Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
  bool localeAware = false;
  int reordering = 0;
  QModelIndexList movedFrom;
  std::vector<int> movedRows; // the source rows of movedFrom
  // While the source changes its layout: the source cells of the
  // persistent indexes.
  QList<QPersistentModelIndex> layoutCells;
  QModelIndexList layoutFrom;
};
