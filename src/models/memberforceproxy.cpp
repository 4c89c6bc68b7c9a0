#include "models/memberforceproxy.h"

#include "models/modelroles.h"
#include "models/sortingpair.h"

#include <memory>

namespace {
bool isNumberPairColumn(int c) {
  return (c >= 4 && c <= 10) || (c >= 12 && c <= 20);
}

// One row's keys for one sort, read once.
struct rowKeys_t {
  QString group; // the section type's key (grouped roles)
  QString text;  // the member's key (column 1)
  sortingPair<QString> nodes;
  sortingPair<double> values;
  QVariant other; // the sort role's own key (the remaining columns)
  bool has = false;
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

  auto keys = std::make_shared<std::vector<rowKeys_t>>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rowKeys_t &k = (*keys)[i];
    const int row = rows[i];
    if (grouped)
      k.group = source->index(row, 2).data(keyRole).toString();
    if (grouped && c == 2)
      continue;
    const QModelIndex index = source->index(row, c);
    if (c == 1) {
      k.text = index.data(keyRole).toString();
    } else if (c == 3) {
      const QVariant v = index.data(keyRole);
      k.has = v.metaType() == QMetaType::fromType<sortingPair<QString>>();
      if (k.has)
        k.nodes = v.value<sortingPair<QString>>();
    } else if (isNumberPairColumn(c)) {
      const QVariant v = index.data(keyRole);
      k.has = v.metaType() == QMetaType::fromType<sortingPair<double>>();
      if (k.has)
        k.values = v.value<sortingPair<double>>();
    } else {
      // Qt's own comparison of the sort role's keys.
      k.other = index.data(role);
    }
  }

  auto columnLess = [=](const rowKeys_t &l, const rowKeys_t &r) {
    if (c == 1) {
      const int d = QString::compare(l.text, r.text, Qt::CaseInsensitive);
      return ascending ? d < 0 : d > 0;
    }
    if (c == 3)
      return pairBefore(l.has, l.nodes, r.has, r.nodes, ascending);
    if (isNumberPairColumn(c))
      return pairBefore(l.has, l.values, r.has, r.values, ascending);
    return plainKeyLess(l.other, r.other, cs, localeAware);
  };
  return [=](int a, int b) {
    const rowKeys_t &l = (*keys)[std::size_t(a)], &r = (*keys)[std::size_t(b)];
    if (grouped) {
      // Types whose keys differ only in case form one group, so that the
      // comparison stays a strict weak order.
      const int group = QString::compare(l.group, r.group, Qt::CaseInsensitive);
      if (group != 0)
        return group < 0;
      if (c == 2)
        return false;
    }
    return columnLess(l, r);
  };
}
