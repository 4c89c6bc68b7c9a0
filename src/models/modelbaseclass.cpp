#include "models/modelbaseclass.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

modelBaseclass_statics::modelBaseclass_statics(document *owner, QObject *parent)
    : QAbstractItemModel(parent), doc(owner) {}

modelBaseclass_statics::~modelBaseclass_statics() = default;

QModelIndex modelBaseclass_statics::index(int row, int column, const QModelIndex &parent) const {
  if (parent.isValid()) {
    if (parent.parent().isValid())
      return QModelIndex(); // child rows have no children
    if (unsigned(row) < unsigned(childRowCount(parent)))
      return createIndex(row, column, quintptr(parent.row()));
    return QModelIndex();
  }
  if (unsigned(row) < unsigned(topRowCount()))
    return createIndex(row, column, topLevelId);
  return QModelIndex();
}

QModelIndex modelBaseclass_statics::parent(const QModelIndex &child) const {
  if (!child.isValid())
    return QModelIndex();
  const quintptr id = child.internalId();
  if (id != topLevelId && id < quintptr(topRowCount()))
    return createIndex(int(id), 0, topLevelId);
  return QModelIndex();
}

// Child rows have no children, whatever a model class answers for them.
int modelBaseclass_statics::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return topRowCount();
  return parent.parent().isValid() ? 0 : childRowCount(parent);
}

int modelBaseclass_statics::columnCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return topColumnCount();
  return parent.parent().isValid() ? 0 : childColumnCount(parent);
}

bool modelBaseclass_statics::hasChildren(const QModelIndex &index) const {
  if (!index.isValid())
    return false;
  if (index.parent().isValid())
    return false;
  if (index.column() != 0)
    return false;
  if (childColumnCount(index) == 0)
    return false;
  return childRowCount(index) != 0;
}

Qt::ItemFlags modelBaseclass_statics::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  const bool topLevel = !index.parent().isValid();
  if (!isEditable(index)) {
    if (topLevel && index.column() == 0)
      return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
  }
  if (topLevel)
    return columnFlags(index.column()) | Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

Qt::ItemFlags modelBaseclass_statics::columnFlags(int) const {
  return Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

int modelBaseclass_statics::followedColumnOffset() const {
  return 0;
}

void modelBaseclass_statics::followModel(QAbstractItemModel *followed) {
  if (!followed)
    return;
  connect(followed, &QAbstractItemModel::rowsAboutToBeInserted, this,
          &modelBaseclass_statics::slot_rowsAboutToBeInserted);
  connect(followed, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          &modelBaseclass_statics::slot_rowsAboutToBeRemoved);
  connect(followed, &QAbstractItemModel::rowsInserted, this,
          &modelBaseclass_statics::slot_rowsInserted);
  connect(followed, &QAbstractItemModel::rowsRemoved, this,
          &modelBaseclass_statics::slot_rowsRemoved);
  connect(followed, &QAbstractItemModel::dataChanged, this,
          &modelBaseclass_statics::slot_dataChanged);
  connect(followed, &QAbstractItemModel::modelAboutToBeReset, this,
          &QAbstractItemModel::modelAboutToBeReset);
  connect(followed, &QAbstractItemModel::modelReset, this, &QAbstractItemModel::modelReset);
  connect(followed, &QAbstractItemModel::layoutAboutToBeChanged, this,
          &QAbstractItemModel::layoutAboutToBeChanged);
  connect(followed, &QAbstractItemModel::layoutChanged, this, &QAbstractItemModel::layoutChanged);
}

void modelBaseclass_statics::slot_rowsAboutToBeInserted(const QModelIndex &, int first, int last) {
  const int offset = followedColumnOffset();
  beginInsertColumns(QModelIndex(), first + offset, last + offset);
}

void modelBaseclass_statics::slot_rowsAboutToBeRemoved(const QModelIndex &, int first, int last) {
  const int offset = followedColumnOffset();
  beginRemoveColumns(QModelIndex(), first + offset, last + offset);
}

void modelBaseclass_statics::slot_rowsInserted(const QModelIndex &, int, int) {
  endInsertColumns();
}

void modelBaseclass_statics::slot_rowsRemoved(const QModelIndex &, int, int) {
  endRemoveColumns();
}

void modelBaseclass_statics::slot_dataChanged(const QModelIndex &, const QModelIndex &) {
  const int rows = topRowCount();
  const int columns = topColumnCount();
  const int offset = followedColumnOffset();
  if (rows == 0 || columns <= offset)
    return;
  emit dataChanged(index(0, offset), index(rows - 1, columns - 1));
}

void modelBaseclass_statics::slot_emitAllChildrenChanged() {
  if (!hasChildRows())
    return;
  const int rows = topRowCount();
  for (int i = 0; i < rows; ++i) {
    const QModelIndex p = index(i, 0);
    if (!p.isValid())
      continue;
    const int childRows = childRowCount(p);
    const int childColumns = childColumnCount(p);
    if (childRows != 0 && childColumns != 0)
      emit dataChanged(index(0, 0, p), index(childRows - 1, childColumns - 1, p));
  }
}

void modelBaseclass_statics::slot_emitAllChanged(bool emitModelChanged) {
  const int rows = topRowCount();
  const int columns = topColumnCount();
  if (rows != 0 && columns != 0) {
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    slot_emitAllChildrenChanged();
  }
  if (emitModelChanged)
    emit signal_modelChanged();
}

void modelBaseclass_statics::slot_emitAllChanged() {
  slot_emitAllChanged(false);
}

void modelBaseclass_statics::emitRowsChanged(std::vector<int> &rows) {
  const int rowTotal = topRowCount();
  const int columns = topColumnCount();
  if (rows.empty() || rowTotal == 0 || columns == 0)
    return;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [rowTotal](int r) { return r < 0 || r >= rowTotal; }),
             rows.end());
  if (rows.empty())
    return;
  // Past half the rows, one announcement costs a view less than many.
  if (2 * rows.size() > std::size_t(rowTotal)) {
    slot_emitAllChanged(false);
    return;
  }
  std::size_t k = 0;
  while (k < rows.size()) {
    std::size_t j = k;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
      ++j;
    emit dataChanged(index(rows[k], 0), index(rows[j], columns - 1));
    k = j + 1;
  }
  if (!hasChildRows())
    return;
  for (int r : rows) {
    const QModelIndex p = index(r, 0);
    const int childRows = childRowCount(p);
    const int childColumns = childColumnCount(p);
    if (childRows != 0 && childColumns != 0)
      emit dataChanged(index(0, 0, p), index(childRows - 1, childColumns - 1, p));
  }
}

bool modelBaseclass_statics::isBlankRowValue(const QVariant &value) {
  if (!value.isValid() || value.isNull())
    return false;
  return value.typeId() != QMetaType::QString || !value.toString().isEmpty();
}

void modelBaseclass_statics::beginBulkUpdate() {
  savedBlocking.push_back(blockSignals(true));
}

void modelBaseclass_statics::endBulkUpdate(bool emitModelChanged) {
  if (!savedBlocking.empty()) {
    blockSignals(savedBlocking.back());
    savedBlocking.pop_back();
  } else {
    blockSignals(false);
  }
  beginResetModel();
  endResetModel();
  slot_emitAllChanged(emitModelChanged);
}

QBrush modelBaseclass_statics::highlightBrush(bool highlighted, int role) {
  const QPalette palette = QGuiApplication::palette();
  if (role == Qt::ForegroundRole)
    return highlighted ? QBrush(Qt::darkRed) : palette.brush(QPalette::WindowText);
  return highlighted ? QBrush(Qt::yellow) : palette.brush(QPalette::Base);
}
