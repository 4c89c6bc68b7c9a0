#include "models/rankedsortproxy.h"

#include "entities/namecompare.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

rankedSortProxy::rankedSortProxy(QObject *parent) : QSortFilterProxyModel(parent) {
  // Every sort reads the keys afresh.
  connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
    dropRanks();
    placing = false;
  });
  connect(this, &QAbstractItemModel::layoutChanged, this, [this] { dropRanks(); });
  connect(this, &QSortFilterProxyModel::sortRoleChanged, this, [this] { dropRanks(); });
}

void rankedSortProxy::sort(int column, Qt::SortOrder order) {
  dropRanks();
  placing = false;
  QSortFilterProxyModel::sort(column, order);
}

void rankedSortProxy::setSourceModel(QAbstractItemModel *source) {
  dropRanks();
  placing = false;
  if (QAbstractItemModel *old = sourceModel())
    disconnect(old, nullptr, this, nullptr);
  // Connected ahead of the proxy's own handlers, so that a sort they start
  // reads the changed keys.
  if (source) {
    auto drop = [this] { dropRanks(); };
    // A few changed or new rows are placed comparing their keys; past an
    // eighth of the rows, ranking all of them again is cheaper than
    // placing each.
    auto placeRows = [this, source](int first, int last) {
      dropRanks();
      const qint64 changed = qint64(last) - first + 1;
      placing = changed <= 16 || changed * 8 < source->rowCount();
    };
    auto resort = [this] {
      dropRanks();
      placing = false;
    };
    connect(source, &QAbstractItemModel::dataChanged, this,
            [placeRows](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
              // Child rows are placed among their siblings.
              if (topLeft.parent().isValid())
                placeRows(0, 0);
              else
                placeRows(topLeft.row(), bottomRight.row());
            });
    connect(source, &QAbstractItemModel::rowsInserted, this,
            [placeRows](const QModelIndex &parent, int first, int last) {
              if (parent.isValid())
                placeRows(0, 0);
              else
                placeRows(first, last);
            });
    connect(source, &QAbstractItemModel::rowsRemoved, this, drop);
    connect(source, &QAbstractItemModel::rowsMoved, this, drop);
    connect(source, &QAbstractItemModel::modelReset, this, resort);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, resort);
    connect(source, &QAbstractItemModel::layoutChanged, this, resort);
  }
  QSortFilterProxyModel::setSourceModel(source);
}

void rankedSortProxy::dropRanks() const {
  std::vector<int>().swap(ranks);
  rankedColumn = -1;
  rankedRole = -1;
  rankedSource = nullptr;
}

bool rankedSortProxy::plainKeyLess(const QVariant &l, const QVariant &r, Qt::CaseSensitivity cs,
                                   bool localeAware) {
  if (l.userType() == QMetaType::UnknownType)
    return false;
  if (r.userType() == QMetaType::UnknownType)
    return true;
  switch (l.userType()) {
  case QMetaType::Int:
    return l.toInt() < r.toInt();
  case QMetaType::UInt:
    return l.toUInt() < r.toUInt();
  case QMetaType::LongLong:
    return l.toLongLong() < r.toLongLong();
  case QMetaType::ULongLong:
    return l.toULongLong() < r.toULongLong();
  case QMetaType::Float:
    return l.toFloat() < r.toFloat();
  case QMetaType::Double:
    return l.toDouble() < r.toDouble();
  case QMetaType::QChar:
    return l.toChar() < r.toChar();
  default:
    if (localeAware)
      return l.toString().localeAwareCompare(r.toString()) < 0;
    return l.toString().compare(r.toString(), cs) < 0;
  }
}

bool rankedSortProxy::ranksColumn(int column) const {
  return column >= 0;
}

std::function<bool(int, int)> rankedSortProxy::orderOf(int column,
                                                       const std::vector<int> &rows) const {
  const QAbstractItemModel *source = sourceModel();
  auto keys = std::make_shared<std::vector<QVariant>>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    (*keys)[i] = source->index(rows[i], column).data(sortRole());
  const Qt::CaseSensitivity cs = sortCaseSensitivity();
  const bool localeAware = isSortLocaleAware();
  return [keys, cs, localeAware](int a, int b) {
    return plainKeyLess((*keys)[std::size_t(a)], (*keys)[std::size_t(b)], cs, localeAware);
  };
}

bool rankedSortProxy::placedLess(const QModelIndex &left, const QModelIndex &right) const {
  return orderOf(left.column(), {left.row(), right.row()})(0, 1);
}

std::vector<int> rankedSortProxy::ranksOf(int column) const {
  const QAbstractItemModel *source = sourceModel();
  const int n = source ? source->rowCount() : 0;
  std::vector<QVariant> keys(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r)
    keys[std::size_t(r)] = source->index(r, column).data(sortRole());
  return ranksOfVariants(std::move(keys));
}

namespace {
// Whether plainKeyLess compares a key of this type by its text.
bool comparedAsText(int type) {
  switch (type) {
  case QMetaType::UnknownType:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Float:
  case QMetaType::Double:
  case QMetaType::QChar:
    return false;
  default:
    return true;
  }
}
} // namespace

std::vector<int> rankedSortProxy::ranksOfVariants(std::vector<QVariant> keys) const {
  bool numbers = true, texts = true;
  for (const QVariant &k : keys) {
    const int type = k.userType();
    // A NaN is no strict weak order under a plain comparison: such keys go
    // the plain way.
    numbers = numbers && type == QMetaType::Double && !std::isnan(k.toDouble());
    texts = texts && comparedAsText(type);
  }
  if (numbers) {
    std::vector<double> values(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
      values[i] = keys[i].toDouble();
    return ranksOfKeys(std::move(values), [](double a, double b) { return a < b; });
  }
  const Qt::CaseSensitivity cs = sortCaseSensitivity();
  const bool localeAware = isSortLocaleAware();
  if (texts) {
    // Every comparison would compare the two keys' texts: each is made once.
    std::vector<QString> strings(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
      strings[i] = keys[i].toString();
    std::vector<QVariant>().swap(keys);
    if (localeAware)
      return ranksOfKeys(std::move(strings), [](const QString &a, const QString &b) {
        return a.localeAwareCompare(b) < 0;
      });
    if (cs == Qt::CaseInsensitive)
      return ranksOfKeys(std::move(strings), [](const QString &a, const QString &b) {
        return compareIgnoringCase(a, b) < 0;
      });
    return ranksOfKeys(std::move(strings), [](const QString &a, const QString &b) {
      return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
  }
  return ranksOfKeys(std::move(keys), [cs, localeAware](const QVariant &a, const QVariant &b) {
    return plainKeyLess(a, b, cs, localeAware);
  });
}

void rankedSortProxy::rankRows(int column) const {
  const QAbstractItemModel *source = sourceModel();
  ranks = ranksOf(column);
  rankedColumn = column;
  rankedRole = sortRole();
  rankedSource = source;
  rankedTopId = source && source->rowCount() > 0 ? source->index(0, column).internalId() : 0;
}

bool rankedSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const {
  // The comparisons of a sort: two ranked top-level rows of the source.
  bool less = false;
  if (rankedLess(left, right, less))
    return less;
  const int c = left.column();
  const QAbstractItemModel *source = sourceModel();
  if (!source || c != right.column() || left.parent().isValid() || right.parent().isValid() ||
      !ranksColumn(c))
    return QSortFilterProxyModel::lessThan(left, right);
  if (placing)
    return placedLess(left, right);
  if (rankedColumn != c || rankedRole != sortRole() ||
      ranks.size() != std::size_t(source->rowCount()))
    rankRows(c);
  const std::size_t l = std::size_t(left.row()), r = std::size_t(right.row());
  if (l >= ranks.size() || r >= ranks.size())
    return QSortFilterProxyModel::lessThan(left, right);
  return ranks[l] < ranks[r];
}
