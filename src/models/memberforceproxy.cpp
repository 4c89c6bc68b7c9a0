#include "models/memberforceproxy.h"

#include "models/modelroles.h"
#include "models/sortingpair.h"

namespace {
// Keys that are not of the expected kind (a row without a value there) come
// first, so that the order stays strict weak whatever a cell holds.
template <typename P> bool pairBefore(const QVariant &l, const QVariant &r, bool ascending) {
  const bool hasL = l.metaType() == QMetaType::fromType<P>();
  const bool hasR = r.metaType() == QMetaType::fromType<P>();
  if (!hasL || !hasR)
    return !hasL && hasR;
  const P a = l.value<P>(), b = r.value<P>();
  return ascending ? a < b : a > b;
}

bool textBefore(const QVariant &l, const QVariant &r, bool ascending) {
  const int c = QString::compare(l.toString(), r.toString(), Qt::CaseInsensitive);
  return ascending ? c < 0 : c > 0;
}

bool isNumberPairColumn(int c) {
  return (c >= 4 && c <= 10) || (c >= 12 && c <= 20);
}
} // namespace

modelMemberForceSortFilterProxy::modelMemberForceSortFilterProxy(QObject *parent)
    : QSortFilterProxyModel(parent) {
  registerSortingPairTypes();
}

void modelMemberForceSortFilterProxy::sort(int column, Qt::SortOrder) {
  QSortFilterProxyModel::sort(column, Qt::AscendingOrder);
}

bool modelMemberForceSortFilterProxy::columnLess(const QModelIndex &left, const QModelIndex &right,
                                                 int keyRole) const {
  const int c = left.column();
  const bool ascending = keyRole == roleSortAscending;
  const QVariant l = left.data(keyRole), r = right.data(keyRole);
  if (c == 1)
    return textBefore(l, r, ascending);
  if (c == 3)
    return pairBefore<sortingPair<QString>>(l, r, ascending);
  if (isNumberPairColumn(c))
    return pairBefore<sortingPair<double>>(l, r, ascending);
  return QSortFilterProxyModel::lessThan(left, right);
}

bool modelMemberForceSortFilterProxy::lessThan(const QModelIndex &left,
                                               const QModelIndex &right) const {
  const int role = sortRole();
  const int c = left.column();
  if (c != right.column() || c < 0 || c > 20)
    return QSortFilterProxyModel::lessThan(left, right);
  if (role == roleSortAscending || role == roleSortDescending)
    return columnLess(left, right, role);
  if (role != roleGroupedAscending && role != roleGroupedDescending)
    return QSortFilterProxyModel::lessThan(left, right);

  // Groups by section type, always in ascending order of its key. Types
  // whose keys differ only in case form one group, so that the comparison
  // stays a strict weak order.
  const int keyRole = role == roleGroupedAscending ? roleSortAscending : roleSortDescending;
  const QString lt = left.sibling(left.row(), 2).data(keyRole).toString();
  const QString rt = right.sibling(right.row(), 2).data(keyRole).toString();
  const int group = QString::compare(lt, rt, Qt::CaseInsensitive);
  if (group != 0)
    return group < 0;
  if (c == 2)
    return false;
  return columnLess(left, right, keyRole);
}
