/*
 * Shows the top-level rows of a source table in an order held here as a list of source rows, one
 * entry for each proxy row; columns and cell contents stay the source's. Indexes are translated
 * through that list in one direction and through its inverse, built on demand, in the other. A
 * sort places the rows between beginReorder and endReorder, which signal the change and carry the
 * persistent indexes along. Handlers on the source's signals keep the list in step with the
 * source. Code that changes the list must also mark the inverse as stale.
 */
#include "models/ownorderproxy.h"

#include <algorithm>
#include <numeric>

ownOrderProxy::ownOrderProxy(QObject *parent) : QAbstractProxyModel(parent) {}

void ownOrderProxy::setSourceModel(QAbstractItemModel *source) {
  // The same source again keeps its connections: cutting them would also cut
  // the base's watch on the source's destruction, which it does not renew.
  if (source == sourceModel())
    return;
  // The old source is disconnected inside the reset, so its signals no longer reach the handlers
  // once the list is rebuilt. The sort column is not applied here: the new source appears in its
  // own order until something places the rows, such as a sort or a reset of the source.
  beginResetModel();
  if (QAbstractItemModel *old = sourceModel())
    disconnect(old, nullptr, this, nullptr);
  forgetKept();
  QAbstractProxyModel::setSourceModel(source);
  if (source)
    connectSource(source);
  showSourceOrder();
  endResetModel();
}

// Three source rows give the list 0, 1, 2; no source gives an empty one. Nothing is signalled
// here, so callers run it inside a reset or a layout change.
void ownOrderProxy::showSourceOrder() {
  const QAbstractItemModel *source = sourceModel();
  order.resize(std::size_t(source ? source->rowCount() : 0));
  std::iota(order.begin(), order.end(), 0);
  inverseMade = false;
}

void ownOrderProxy::connectSource(QAbstractItemModel *source) {
  // Only the top-level rows are shown: changes among child rows are none
  // of the proxy's.
  connect(source, &QObject::destroyed, this, [this] {
    beginResetModel();
    // rowCount answers from the list and not from the source, so the list must be emptied when the
    // source goes.
    order.clear();
    inverseMade = false;
    forgetKept();
    endResetModel();
  });
  connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  connect(source, &QAbstractItemModel::modelReset, this, [this] {
    // The list is rebuilt and sorted before the reset ends, because views read the model again as
    // soon as endResetModel signals.
    forgetKept();
    showSourceOrder();
    placeBySortColumn();
    endResetModel();
  });
  connect(
      source, &QAbstractItemModel::dataChanged, this,
      [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
        if (topLeft.parent().isValid())
          return;
        forgetKept();
        const int n = int(order.size());
        // Invalid indexes have row -1 and give the empty range 0 to -1, which returns below.
        const int first = std::max(topLeft.row(), 0), last = std::min(bottomRight.row(), n - 1);
        if (first > last)
          return;
        // The proxy rows between the first and the last that changed.
        int top = 0, bottom = n - 1;
        // A change of all rows needs no inverse. Otherwise the smallest span that holds the
        // changed rows is reported, even if unchanged rows lie within it: with order 2, 0, 3, 1 a
        // change of source rows 0 to 1 is found at proxy rows 1 and 3, so rows 1 to 3 are
        // reported.
        if (first > 0 || last < n - 1) {
          const std::vector<int> &at = proxyRows();
          top = n;
          bottom = -1;
          for (int r = first; r <= last; ++r) {
            top = std::min(top, at[std::size_t(r)]);
            bottom = std::max(bottom, at[std::size_t(r)]);
          }
        }
        emit dataChanged(index(top, topLeft.column()), index(bottom, bottomRight.column()), roles);
      });
  connect(source, &QAbstractItemModel::headerDataChanged, this,
          [this](Qt::Orientation orientation, int first, int last) {
            // Neighbouring source rows may be scattered over the proxy, so a change of vertical
            // headers is reported for all rows.
            if (orientation == Qt::Horizontal)
              emit headerDataChanged(orientation, first, last);
            else if (!order.empty())
              emit headerDataChanged(orientation, 0, int(order.size()) - 1);
          });
  // New rows come last, in their order.
  connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this](const QModelIndex &parent, int first, int last) {
            if (parent.isValid())
              return;
            // The block is announced at the end wherever the source puts it: with 3 rows shown,
            // new source rows 1 to 2 become proxy rows 3 to 4.
            const int n = int(order.size());
            beginInsertRows(QModelIndex(), n, n + last - first);
          });
  connect(source, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &parent, int first, int last) {
            if (parent.isValid())
              return;
            forgetKept();
            const int count = last - first + 1;
            // Entries at or past the insertion point are renumbered before the new rows are added,
            // or the new ones would be shifted too. Order 2, 0, 1 with one row inserted at 1
            // becomes 3, 0, 2 and then 3, 0, 2, 1.
            for (int &r : order)
              if (r >= first)
                r += count;
            for (int r = first; r <= last; ++r)
              order.push_back(r);
            inverseMade = false;
            endInsertRows();
          });
  // Removed rows leave in runs of neighbouring proxy rows, the last first.
  connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex &parent, int first, int last) {
            if (parent.isValid())
              return;
            std::vector<int> rows;
            if (first == 0 && last == int(order.size()) - 1) {
              rows.resize(order.size());
              std::iota(rows.begin(), rows.end(), 0);
            } else {
              const std::vector<int> &at = proxyRows();
              for (int r = first; r <= last && r < int(at.size()); ++r)
                rows.push_back(at[std::size_t(r)]);
              std::sort(rows.begin(), rows.end());
            }
            // Working from the bottom keeps the smaller row numbers valid while entries are
            // erased: proxy rows 1, 2 and 5 go as 5 to 5, then 1 to 2. The proxy finishes its
            // removal while the source still has the rows, so the entries left keep the source's
            // old numbers until rowsRemoved arrives.
            while (!rows.empty()) {
              const int bottom = rows.back();
              int top = bottom;
              rows.pop_back();
              while (!rows.empty() && rows.back() == top - 1) {
                top = rows.back();
                rows.pop_back();
              }
              beginRemoveRows(QModelIndex(), top, bottom);
              order.erase(order.begin() + top, order.begin() + bottom + 1);
              inverseMade = false;
              endRemoveRows();
            }
          });
  connect(source, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex &parent, int first, int last) {
            if (parent.isValid())
              return;
            forgetKept();
            // The proxy rows have already gone; only the source numbers above the gap move down.
            // After source rows 1 to 2 are removed, an entry of 4 becomes 2.
            const int count = last - first + 1;
            for (int &r : order)
              if (r > last)
                r -= count;
            inverseMade = false;
          });
  // A new layout of the source (or rows moved in it) shows its rows in
  // their own order, sorted again by the sort column; the persistent
  // indexes follow their cells.
  auto layoutComing = [this] {
    // The signal comes before the list is taken, so that persistent indexes made by its receivers
    // are included. The cells are held as persistent indexes of the source, which follow the
    // source's own change.
    emit layoutAboutToBeChanged();
    layoutFrom = persistentIndexList();
    layoutCells.clear();
    for (const QModelIndex &i : std::as_const(layoutFrom))
      layoutCells.append(QPersistentModelIndex(mapToSource(i)));
  };
  auto layoutCome = [this] {
    forgetKept();
    showSourceOrder();
    placeBySortColumn();
    // Entry k here must belong to entry k of layoutFrom. The order is already the new one, so
    // mapFromSource gives the new places; a cell that is gone gives an invalid index.
    QModelIndexList to;
    to.reserve(layoutCells.size());
    for (const QPersistentModelIndex &cell : std::as_const(layoutCells))
      to.append(mapFromSource(cell));
    changePersistentIndexList(layoutFrom, to);
    layoutFrom.clear();
    layoutCells.clear();
    emit layoutChanged();
  };
  connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, layoutComing);
  connect(source, &QAbstractItemModel::layoutChanged, this, layoutCome);
  connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, layoutComing);
  connect(source, &QAbstractItemModel::rowsMoved, this, layoutCome);
  // Columns are the source's own.
  connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
          [this](const QModelIndex &parent, int first, int last) {
            if (!parent.isValid())
              beginInsertColumns(QModelIndex(), first, last);
          });
  // Kept ranks are filed by column number, which a new or removed column
  // gives to another column.
  connect(source, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex &parent) {
    if (!parent.isValid()) {
      forgetKept();
      endInsertColumns();
    }
  });
  connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
          [this](const QModelIndex &parent, int first, int last) {
            if (!parent.isValid())
              beginRemoveColumns(QModelIndex(), first, last);
          });
  connect(source, &QAbstractItemModel::columnsRemoved, this, [this](const QModelIndex &parent) {
    if (!parent.isValid()) {
      forgetKept();
      endRemoveColumns();
    }
  });
  connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this, layoutComing);
  connect(source, &QAbstractItemModel::columnsMoved, this, layoutCome);
}

// An index carries only its row and column, so a plain index kept over a sort may name a different
// source row afterwards; a persistent one follows its row.
QModelIndex ownOrderProxy::index(int row, int column, const QModelIndex &parent) const {
  if (parent.isValid() || row < 0 || row >= int(order.size()) || column < 0 ||
      column >= columnCount())
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex ownOrderProxy::parent(const QModelIndex &) const {
  return QModelIndex();
}

QModelIndex ownOrderProxy::sibling(int row, int column, const QModelIndex &) const {
  return index(row, column);
}

// The list changes between the proxy's own begin and end calls, so this count agrees with what was
// signalled even while the source has a different number of rows.
int ownOrderProxy::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(order.size());
}

int ownOrderProxy::columnCount(const QModelIndex &parent) const {
  const QAbstractItemModel *source = sourceModel();
  return parent.isValid() || !source ? 0 : source->columnCount();
}

bool ownOrderProxy::hasChildren(const QModelIndex &parent) const {
  return !parent.isValid() && !order.empty() && columnCount() > 0;
}

// With order 2, 0, 1 the cell at row 0, column 4 is the source's row 2, column 4.
QModelIndex ownOrderProxy::mapToSource(const QModelIndex &proxyIndex) const {
  const QAbstractItemModel *source = sourceModel();
  if (!source || !proxyIndex.isValid() || proxyIndex.model() != this ||
      std::size_t(proxyIndex.row()) >= order.size())
    return QModelIndex();
  return source->index(order[std::size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex ownOrderProxy::mapFromSource(const QModelIndex &sourceIndex) const {
  if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() ||
      sourceIndex.parent().isValid())
    return QModelIndex();
  const std::vector<int> &at = proxyRows();
  if (std::size_t(sourceIndex.row()) >= at.size())
    return QModelIndex();
  return index(at[std::size_t(sourceIndex.row())], sourceIndex.column());
}

// Order 2, 0, 1 gives the inverse 1, 2, 0. The work is linear in the rows and is done once after
// each change, by the first caller that needs it, const methods included.
const std::vector<int> &ownOrderProxy::proxyRows() const {
  if (!inverseMade) {
    inverse.assign(order.size(), 0);
    // During a removal the list is shorter than the source and may hold source rows beyond its own
    // size; those are passed over instead of being written outside the vector.
    for (std::size_t p = 0; p < order.size(); ++p)
      if (std::size_t(order[p]) < inverse.size())
        inverse[std::size_t(order[p])] = int(p);
    inverseMade = true;
  }
  return inverse;
}

// Only the outermost call signals and takes the persistent indexes. Each index is filed with its
// source row, since its proxy row loses its meaning once the rows are placed.
void ownOrderProxy::beginReorder() {
  if (reordering++ > 0)
    return;
  emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
  movedFrom = persistentIndexList();
  movedRows.clear();
  movedRows.reserve(std::size_t(movedFrom.size()));
  for (const QModelIndex &i : std::as_const(movedFrom))
    movedRows.push_back(std::size_t(i.row()) < order.size() ? order[std::size_t(i.row())] : -1);
}

// Each call must match one of beginReorder. An index on proxy row 0 showing source row 0 moves to
// row 1 when the order goes from 0, 1, 2 to 2, 0, 1.
void ownOrderProxy::endReorder() {
  if (--reordering > 0)
    return;
  inverseMade = false;
  // Without persistent indexes the proxy rows of the source rows are made
  // when asked for.
  const std::vector<int> &at = movedFrom.isEmpty() ? inverse : proxyRows();
  QModelIndexList to;
  to.reserve(movedFrom.size());
  for (qsizetype k = 0; k < movedFrom.size(); ++k) {
    const int r = movedRows[std::size_t(k)];
    to.append(r >= 0 && std::size_t(r) < at.size()
                  ? index(at[std::size_t(r)], movedFrom[k].column())
                  : QModelIndex());
  }
  // The indexes are moved before layoutChanged, so that receivers find them at their new rows.
  changePersistentIndexList(movedFrom, to);
  movedFrom.clear();
  movedRows.clear();
  emit layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
}

// Ranks or ties whose count differs from the rows shown leave the order as it is. Only the list
// changes; the caller signals.
void ownOrderProxy::place(const pass_t &pass) {
  if (pass.ranks->size() != order.size() || order.empty() ||
      (pass.ties && pass.ties->size() != order.size()))
    return;
  order = placedBy(pass, order);
  inverseMade = false;
}

// The order stays as it is when there is no sort column, when the source lacks that column, or
// when the list and the source differ in row count.
void ownOrderProxy::placeBySortColumn() {
  const QAbstractItemModel *source = sourceModel();
  if (sortedColumn < 0 || !source || sortedColumn >= source->columnCount() ||
      order.size() != std::size_t(source->rowCount()))
    return;
  // Each pass is stable from the result of the one before, so the last pass decides first and
  // earlier ones settle its ties.
  if (ranksColumn(sortedColumn))
    for (const pass_t &pass : sortPasses(sortedColumn))
      place(pass);
  else // the role's keys compared as Qt compares them
    place({std::make_shared<const std::vector<int>>(rowRanking::ranksOf(sortedColumn)),
           sortedOrder != Qt::AscendingOrder});
}

// A sort starts from the order shown, so rows it finds equal keep the places an earlier sort gave
// them. Column -1 goes back to the source's order.
void ownOrderProxy::resort() {
  beginReorder();
  if (sortedColumn < 0 || !sourceModel())
    showSourceOrder();
  else
    placeBySortColumn();
  endReorder();
}

// The parameter hides the member of the same name: here order is the direction, not the list of
// rows. The same holds in sortByRole.
void ownOrderProxy::sort(int column, Qt::SortOrder order) {
  sortedColumn = column;
  sortedOrder = order;
  resort();
}

void ownOrderProxy::setSortRole(int sortRole) {
  if (sortRole == role)
    return;
  role = sortRole;
  resort();
}

void ownOrderProxy::setSortCaseSensitivity(Qt::CaseSensitivity cs) {
  if (cs == caseSensitivity)
    return;
  caseSensitivity = cs;
  // Ranks kept under the old setting compared texts differently, so they go before the rows are
  // placed again.
  forgetKept();
  resort();
}

void ownOrderProxy::setSortLocaleAware(bool on) {
  if (on == localeAware)
    return;
  localeAware = on;
  forgetKept();
  resort();
}

void ownOrderProxy::sortByRole(int column, Qt::SortOrder order, int sortRole) {
  // The reorders begun by setSortRole and sort nest inside this one, so receivers see a single
  // layout change.
  beginReorder();
  const int present = sortedColumn;
  // This must be worked out before setSortRole runs, as the two roles are equal afterwards.
  const bool changes = sortRole != role && present >= 0 && column >= 0;
  byRole(
      column, order, changes, [this, sortRole] { setSortRole(sortRole); },
      [this, changes, present, column, order] {
        // Placed by the column first when the role changed (both columns
        // ranked): its sort would find them in order.
        if (changes && ranksColumn(present) && ranksColumn(column)) {
          // Only the column and direction are recorded here, without a further placement.
          sortedColumn = column;
          sortedOrder = order;
        } else {
          sort(column, order);
        }
      });
  endReorder();
}
