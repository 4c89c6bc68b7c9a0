#include "models/memberforceproxy.h"

#include "models/modelroles.h"
#include "models/sortingpair.h"

#include <memory>
#include <vector>

namespace {
bool isNumberPairColumn(int c) {
  return (c >= 4 && c <= 10) || (c >= 12 && c <= 20);
}

// The rows' keys for one sort, read once; only the kinds the column and
// role need are filled, each kind in its own array, so that a sort of many
// rows reads little memory.
struct keys_t {
  std::vector<QString> group; // the section type's key (grouped roles)
  std::vector<QString> text;  // the member's key (column 1)
  std::vector<sortingPair<QString>> nodes;
  std::vector<sortingPair<double>> values;
  std::vector<QVariant> other; // the sort role's own key (the remaining columns)
  std::vector<char> has;
};

// Keys that are not of the expected kind (a row without a value there) come
// first, so that the order stays strict weak whatever a cell holds.
template <typename P>
bool pairBefore(bool hasL, const P &a, bool hasR, const P &b, bool ascending) {
  if (!hasL || !hasR)
    return !hasL && hasR;
  return ascending ? a < b : a > b;
}
} // namespace

modelMemberForceSortFilterProxy::modelMemberForceSortFilterProxy(QObject *parent)
    : rankedSortProxy(parent) {
  registerSortingPairTypes();
}

void modelMemberForceSortFilterProxy::sort(int column, Qt::SortOrder) {
  rankedSortProxy::sort(column, Qt::AscendingOrder);
}

bool modelMemberForceSortFilterProxy::ranksColumn(int column) const {
  const int role = sortRole();
  return column >= 0 && column <= 20 &&
         (role == roleSortAscending || role == roleSortDescending || role == roleGroupedAscending ||
          role == roleGroupedDescending);
}

std::function<bool(int, int)>
modelMemberForceSortFilterProxy::orderOf(int c, const std::vector<int> &rows) const {
  const QAbstractItemModel *source = sourceModel();
  const int role = sortRole();
  const bool grouped = role == roleGroupedAscending || role == roleGroupedDescending;
  // Grouped: by section type, always in ascending order of its key; within
  // a group the column's order under the plain key role.
  const int keyRole = role == roleSortAscending || role == roleGroupedAscending
                          ? int(roleSortAscending)
                          : int(roleSortDescending);
  const bool ascending = keyRole == roleSortAscending;
  const Qt::CaseSensitivity cs = sortCaseSensitivity();
  const bool localeAware = isSortLocaleAware();

  auto keys = std::make_shared<keys_t>();
  keys_t &k = *keys;
  const std::size_t n = rows.size();
  if (grouped)
    k.group.resize(n);
  const bool pairs = c == 3 || isNumberPairColumn(c);
  if (pairs)
    k.has.resize(n);
  if (grouped && c == 2) {
    // The group alone.
  } else if (c == 1) {
    k.text.resize(n);
  } else if (c == 3) {
    k.nodes.resize(n);
  } else if (isNumberPairColumn(c)) {
    k.values.resize(n);
  } else {
    k.other.resize(n);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int row = rows[i];
    if (grouped)
      k.group[i] = source->index(row, 2).data(keyRole).toString();
    if (grouped && c == 2)
      continue;
    const QModelIndex index = source->index(row, c);
    if (c == 1) {
      k.text[i] = index.data(keyRole).toString();
    } else if (c == 3) {
      const QVariant v = index.data(keyRole);
      k.has[i] = v.metaType() == QMetaType::fromType<sortingPair<QString>>();
      if (k.has[i])
        k.nodes[i] = v.value<sortingPair<QString>>();
    } else if (isNumberPairColumn(c)) {
      const QVariant v = index.data(keyRole);
      k.has[i] = v.metaType() == QMetaType::fromType<sortingPair<double>>();
      if (k.has[i])
        k.values[i] = v.value<sortingPair<double>>();
    } else {
      // Qt's own comparison of the sort role's keys.
      k.other[i] = index.data(role);
    }
  }

  auto columnLess = [=](const keys_t &k, std::size_t l, std::size_t r) {
    if (c == 1) {
      const int d = QString::compare(k.text[l], k.text[r], Qt::CaseInsensitive);
      return ascending ? d < 0 : d > 0;
    }
    if (c == 3)
      return pairBefore(k.has[l], k.nodes[l], k.has[r], k.nodes[r], ascending);
    if (isNumberPairColumn(c))
      return pairBefore(k.has[l], k.values[l], k.has[r], k.values[r], ascending);
    return plainKeyLess(k.other[l], k.other[r], cs, localeAware);
  };
  return [=](int a, int b) {
    const keys_t &k = *keys;
    const std::size_t l = std::size_t(a), r = std::size_t(b);
    if (grouped) {
      // Types whose keys differ only in case form one group, so that the
      // comparison stays a strict weak order.
      const int group = QString::compare(k.group[l], k.group[r], Qt::CaseInsensitive);
      if (group != 0)
        return group < 0;
      if (c == 2)
        return false;
    }
    return columnLess(k, l, r);
  };
}
