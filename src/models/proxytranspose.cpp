/*
 * Presents a source table with rows and columns exchanged, keeping no copy of its cells. Sizes,
 * data and headers are read from the source on request, with each index turned round on the way.
 * The source's signals are passed on in the same way, so a change of its rows becomes a change of
 * columns here. A layout change needs state between its two signals: the first files the
 * persistent indexes with their source cells, and the second uses and clears those lists.
 */
#include "models/proxytranspose.h"

namespace {
// Sorting the source's rows moves our columns, and the other way round.
QAbstractItemModel::LayoutChangeHint transposed(QAbstractItemModel::LayoutChangeHint hint) {
  // A hint about one direction changes to the other; a layout change without a sort hint stays
  // without one.
  switch (hint) {
  case QAbstractItemModel::VerticalSortHint:
    return QAbstractItemModel::HorizontalSortHint;
  case QAbstractItemModel::HorizontalSortHint:
    return QAbstractItemModel::VerticalSortHint;
  default:
    return QAbstractItemModel::NoLayoutChangeHint;
  }
}
} // namespace

proxyTranspose::proxyTranspose(QObject *parent) : QAbstractProxyModel(parent) {}

// The swap runs inside one reset, and the old source is disconnected first so that its signals no
// longer arrive. There is no table of rows to rebuild, since rowCount and columnCount ask
// whichever source is set.
void proxyTranspose::setSourceModel(QAbstractItemModel *source) {
  beginResetModel();
  if (QAbstractItemModel *old = sourceModel())
    disconnect(old, nullptr, this, nullptr);
  QAbstractProxyModel::setSourceModel(source);
  if (source) {
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &proxyTranspose::slot_rowsAboutToBeInserted);
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &proxyTranspose::slot_rowsAboutToBeRemoved);
    connect(source, &QAbstractItemModel::rowsInserted, this, &proxyTranspose::slot_rowsInserted);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &proxyTranspose::slot_rowsRemoved);
    connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
            &proxyTranspose::slot_columnsAboutToBeInserted);
    connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            &proxyTranspose::slot_columnsAboutToBeRemoved);
    connect(source, &QAbstractItemModel::columnsInserted, this,
            &proxyTranspose::slot_columnsInserted);
    connect(source, &QAbstractItemModel::columnsRemoved, this,
            &proxyTranspose::slot_columnsRemoved);
    connect(source, &QAbstractItemModel::dataChanged, this, &proxyTranspose::slot_dataChanged);
    // The source's reset is passed straight on: nothing here depends on its former content, so the
    // begin and end calls are enough.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
            &proxyTranspose::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, &proxyTranspose::endResetModel);
    // The list of parents is dropped and only the hint is used, so the change is announced for the
    // whole proxy.
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this](const QList<QPersistentModelIndex> &, LayoutChangeHint hint) {
              sourceLayoutAboutToBeChanged(hint);
            });
    connect(source, &QAbstractItemModel::layoutChanged, this,
            [this](const QList<QPersistentModelIndex> &, LayoutChangeHint hint) {
              sourceLayoutChanged(hint);
            });
    // Moves of top-level rows are moves of our columns.
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &from, int first, int last, const QModelIndex &to, int at) {
              if (!from.isValid() && !to.isValid())
                beginMoveColumns(QModelIndex(), first, last, QModelIndex(), at);
            });
    // The condition must stay the same as in the handler before the move, so that endMoveColumns
    // runs only after a matching beginMoveColumns.
    connect(source, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &from, int, int, const QModelIndex &to, int) {
              if (!from.isValid() && !to.isValid())
                endMoveColumns();
            });
    // The numbers pass unchanged, because a source column has the same number as the proxy row
    // that shows it: columns 1 to 2 moved before column 5 are rows 1 to 2 moved before row 5.
    connect(source, &QAbstractItemModel::columnsAboutToBeMoved, this,
            [this](const QModelIndex &from, int first, int last, const QModelIndex &to, int at) {
              if (!from.isValid() && !to.isValid())
                beginMoveRows(QModelIndex(), first, last, QModelIndex(), at);
            });
    connect(source, &QAbstractItemModel::columnsMoved, this,
            [this](const QModelIndex &from, int, int, const QModelIndex &to, int) {
              if (!from.isValid() && !to.isValid())
                endMoveRows();
            });
  }
  endResetModel();
}

// ---------------------------------------------------------------- mapping

// The proxy is flat: cells below a source row are not reachable, so only
// top-level source cells have a place here.
QModelIndex proxyTranspose::mapFromSource(const QModelIndex &source) const {
  if (!source.isValid() || source.parent().isValid() || source.model() != sourceModel())
    return QModelIndex();
  // The swap is its own inverse, so source row 2, column 5 is proxy row 5, column 2, and
  // mapToSource turns it back the same way.
  return createIndex(source.column(), source.row());
}

// An index of another model is refused, since its row and column would otherwise be read as a
// place in this table.
QModelIndex proxyTranspose::mapToSource(const QModelIndex &proxy) const {
  if (!proxy.isValid() || !sourceModel() || proxy.model() != this)
    return QModelIndex();
  return sourceModel()->index(proxy.column(), proxy.row());
}

// The limits are the exchanged ones: row is checked against the source's columns and column
// against its rows.
QModelIndex proxyTranspose::index(int row, int column, const QModelIndex &parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex proxyTranspose::parent(const QModelIndex &) const {
  return QModelIndex();
}

// All cells share the invalid parent, so a valid index adds nothing to the row and column asked
// for; an invalid one has no siblings.
QModelIndex proxyTranspose::sibling(int row, int column, const QModelIndex &idx) const {
  return idx.isValid() ? index(row, column) : QModelIndex();
}

bool proxyTranspose::hasChildren(const QModelIndex &parent) const {
  return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

// The count is read live from the source. It therefore changes when the source does, which is why
// each begin call below has to come from a signal sent before the change and each end call from
// one sent after it.
int proxyTranspose::rowCount(const QModelIndex &parent) const {
  return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

int proxyTranspose::columnCount(const QModelIndex &parent) const {
  return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

// An index that maps to no source cell gives an empty value without asking the source.
QVariant proxyTranspose::data(const QModelIndex &index, int role) const {
  const QModelIndex source = mapToSource(index);
  return source.isValid() ? sourceModel()->data(source, role) : QVariant();
}

// The section number stays and only the direction changes: the horizontal header of section 3 is
// the source's vertical header of row 3.
QVariant proxyTranspose::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!sourceModel())
    return QVariant();
  return sourceModel()->headerData(
      section, orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal, role);
}

// ---------------------------------------------------------------- forwarding

// Changes below a source row concern cells this proxy does not show.

void proxyTranspose::slot_columnsAboutToBeInserted(const QModelIndex &parent, int first, int last) {
  // The same test on the parent stands in the handler that follows the change, so begin and end
  // calls come in pairs.
  if (!parent.isValid())
    beginInsertRows(QModelIndex(), first, last);
}

void proxyTranspose::slot_columnsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
  if (!parent.isValid())
    beginRemoveRows(QModelIndex(), first, last);
}

void proxyTranspose::slot_columnsInserted(const QModelIndex &parent, int, int) {
  if (!parent.isValid())
    endInsertRows();
}

void proxyTranspose::slot_columnsRemoved(const QModelIndex &parent, int, int) {
  if (!parent.isValid())
    endRemoveRows();
}

// Source rows first to last keep their numbers as columns: rows 4 to 6 inserted in the source are
// columns 4 to 6 inserted here.
void proxyTranspose::slot_rowsAboutToBeInserted(const QModelIndex &parent, int first, int last) {
  if (!parent.isValid())
    beginInsertColumns(QModelIndex(), first, last);
}

void proxyTranspose::slot_rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
  if (!parent.isValid())
    beginRemoveColumns(QModelIndex(), first, last);
}

void proxyTranspose::slot_rowsInserted(const QModelIndex &parent, int, int) {
  if (!parent.isValid())
    endInsertColumns();
}

void proxyTranspose::slot_rowsRemoved(const QModelIndex &parent, int, int) {
  if (!parent.isValid())
    endRemoveColumns();
}

// Exchanging row and column keeps the corners in their roles: source cells from (1, 2) to (3, 4)
// become (2, 1) to (4, 3). Corners that are invalid or lie below a source row map to nothing, and
// then no signal is sent.
void proxyTranspose::slot_dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                      const QList<int> &roles) {
  const QModelIndex a = mapFromSource(topLeft);
  const QModelIndex b = mapFromSource(bottomRight);
  if (a.isValid() && b.isValid())
    emit dataChanged(a, b, roles);
}

void proxyTranspose::sourceLayoutAboutToBeChanged(QAbstractItemModel::LayoutChangeHint hint) {
  // The signal goes out before the persistent indexes are listed, so that those its receivers
  // create in answer are included.
  emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(), transposed(hint));
  // Remember where each of our persistent indexes points in the source, so
  // that they follow their cells through the change.
  layoutProxyIndexes = persistentIndexList();
  // Entry k of this list is the source cell of entry k of layoutProxyIndexes. The source moves
  // these indexes itself as it changes its layout.
  layoutSourceIndexes.clear();
  layoutSourceIndexes.reserve(layoutProxyIndexes.size());
  for (const QModelIndex &p : std::as_const(layoutProxyIndexes))
    layoutSourceIndexes.append(QPersistentModelIndex(mapToSource(p)));
}

// Maps the filed source cells back from wherever the source has moved them. A cell that no longer
// exists gives an invalid index, and the persistent index that pointed to it becomes invalid too.
void proxyTranspose::sourceLayoutChanged(QAbstractItemModel::LayoutChangeHint hint) {
  QModelIndexList now;
  now.reserve(layoutSourceIndexes.size());
  for (const QPersistentModelIndex &s : std::as_const(layoutSourceIndexes))
    now.append(mapFromSource(s));
  // The lists are paired by position, so every cell needs an entry, even an invalid one. This
  // comes before layoutChanged so that receivers find their persistent indexes already moved.
  changePersistentIndexList(layoutProxyIndexes, now);
  layoutProxyIndexes.clear();
  layoutSourceIndexes.clear();
  emit layoutChanged(QList<QPersistentModelIndex>(), transposed(hint));
}

#include "moc_proxytranspose.cpp"
