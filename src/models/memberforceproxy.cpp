#include "models/memberforceproxy.h"

#include "entities/namecompare.h"

#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/updatequeue.h"

#include "models/modelresults.h"
#include "models/modelroles.h"
#include "models/sortingpair.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace {
bool isNumberPairColumn(int c) {
  return (c >= 4 && c <= 10) || (c >= 12 && c <= 20);
}

// Keys that are not of the expected kind (a row without a value there) come
// first, so that the order stays strict weak whatever a cell holds.
template <typename P>
bool pairBefore(bool hasL, const P &a, bool hasR, const P &b, bool ascending) {
  if (!hasL || !hasR)
    return !hasL && hasR;
  return ascending ? a < b : a > b;
}

// The nearest whole number of thousandths of a magnitude below 2^48 / 1000
// (no call: every key is made with it).
quint64 thousandths(double v) {
  return quint64(v * 1000.0 + 0.5);
}

// The whole number that orders a magnitude (no negative number) as its key
// does, up or down, NaN first (0). A magnitude's ordered bits have the top
// bit set, so that 0 is free for NaN, and their complement is never 0.
// Whole: the magnitude is a whole number of thousandths below 2^48 (see
// inThousandths), whose count orders the same and takes fewer digits.
quint64 magnitudeKey(double v, bool up, bool whole) {
  if (std::isnan(v))
    return 0;
  if (whole) {
    const quint64 k = thousandths(v);
    return up ? k + 1 : (quint64(1) << 49) - k;
  }
  const quint64 bits = rankedSortProxy::orderedBits(v);
  return up ? bits : ~bits;
}

// Whether each of the magnitudes is NaN or a whole number of thousandths
// below 2^48 (the double nearest to that many thousandths).
bool inThousandths(const double *v, std::size_t count) {
  constexpr double below = double(quint64(1) << 48) / 1000.0;
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isnan(v[i]) &&
        !(v[i] >= 0 && v[i] < below && double(thousandths(v[i])) / 1000.0 == v[i]))
      return false;
  return true;
}

// The whole numbers that order a pair of magnitudes as its key does
// (ascending or not): by the smaller then the larger (up) or the larger
// then the smaller (down).
void magnitudeKeys(const sortingPair<double> &p, bool up, bool whole, quint64 &first,
                   quint64 &second) {
  first = magnitudeKey(up ? p.smaller : p.larger, up, whole);
  second = magnitudeKey(up ? p.larger : p.smaller, up, whole);
}

// The ranks of pairs of key magnitudes (a row's two ends side by side).
std::vector<int> ranksOfMagnitudePairs(const double *ends, std::size_t n, bool up) {
  const bool whole = inThousandths(ends, 2 * n);
  std::vector<quint64> first(n), second(n);
  for (std::size_t i = 0; i < n; ++i)
    magnitudeKeys(sortingPair<double>(ends[2 * i], ends[2 * i + 1], up ? 1 : 0), up, whole,
                  first[i], second[i]);
  return rankedSortProxy::ranksOfWholeNumbers(first, second);
}

// The ranks of number pairs that are all there and hold magnitudes, in the
// order of their keys, in time linear in the rows. Empty when a pair is not
// of that kind.
std::vector<int> ranksOfMagnitudes(const std::vector<char> &has,
                                   const std::vector<sortingPair<double>> &values, bool up) {
  std::vector<quint64> first(values.size()), second(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const sortingPair<double> &p = values[i];
    if (!has[i] || p.smaller < 0 || p.larger < 0)
      return {};
    magnitudeKeys(p, up, false, first[i], second[i]);
  }
  return rankedSortProxy::ranksOfWholeNumbers(first, second);
}
} // namespace

// The rows' keys for one sort, read once; only the kinds the column and
// role need are filled, each kind in its own array, so that a sort of many
// rows reads little memory.
struct modelMemberForceSortFilterProxy::keys_t {
  std::vector<QString> group; // the section type's key (grouped roles)
  std::vector<QString> text;  // the member's key (column 1)
  std::vector<sortingPair<QString>> nodes;
  std::vector<sortingPair<double>> values;
  std::vector<QVariant> other; // the sort role's own key (the remaining columns)
  std::vector<char> has;
};

modelMemberForceSortFilterProxy::modelMemberForceSortFilterProxy(QObject *parent)
    : rankedSortProxy(parent) {
  registerSortingPairTypes();
}

void modelMemberForceSortFilterProxy::sort(int column, Qt::SortOrder) {
  rankedSortProxy::sort(column, Qt::AscendingOrder);
}

void modelMemberForceSortFilterProxy::sortByRole(int column, Qt::SortOrder, int role) {
  rankedSortProxy::sortByRole(column, Qt::AscendingOrder, role);
}

bool modelMemberForceSortFilterProxy::ranksColumn(int column) const {
  const int role = sortRole();
  return column >= 0 && column <= 20 &&
         (role == roleSortAscending || role == roleSortDescending || role == roleGroupedAscending ||
          role == roleGroupedDescending);
}

bool modelMemberForceSortFilterProxy::keepsRanks(int column) const {
  // Grouped ranks hold the section types' names.
  return isNumberPairColumn(column) && !grouped() && ranksColumn(column);
}

void modelMemberForceSortFilterProxy::forgetKept() const {
  rankedSortProxy::forgetKept();
  std::vector<double>().swap(keyEnds);
  endsRead = {false, false};
}

const double *modelMemberForceSortFilterProxy::keyEndsOf(const modelMemberForce &table,
                                                         int column) const {
  const std::size_t n = std::size_t(table.count());
  if (keyEnds.size() != 14 * n) {
    keyEnds.assign(14 * n, 0.0);
    endsRead = {false, false};
  }
  // The columns of one list of the rows, read together.
  auto read = [&](auto list, int first, int columns) {
    // Each row's object and lists lie apart in memory: fetched a few rows
    // ahead, so that their misses overlap instead of following one another.
    constexpr std::size_t ahead = 8;
    for (std::size_t r = 0; r < n; ++r) {
      if (r + 2 * ahead < n)
        if (const abstractFEM *next = table.at(int(r + 2 * ahead)))
          prefetchMemory(&(next->*list));
      if (r + ahead < n)
        if (const abstractFEM *next = table.at(int(r + ahead)); next && !(next->*list).empty()) {
          prefetchMemory((next->*list).data());
          prefetchMemory(&(next->*list).back());
        }
      if (const abstractFEM *fem = table.at(int(r)))
        for (int c = first; c < first + columns; ++c) {
          double *ends = &keyEnds[(std::size_t(c - 4) * n + r) * 2];
          modelMemberForce::keyMagnitudes(fem, c, ends, ends + 1);
        }
    }
  };
  const bool stress = column == 10;
  if (!endsRead[stress]) {
    endsRead[stress] = true;
    if (stress)
      read(&abstractFEM::stress, 10, 1);
    else
      read(&abstractFEM::actions, 4, 6);
  }
  return keyEnds.data() + std::size_t(column - 4) * 2 * n;
}

bool modelMemberForceSortFilterProxy::grouped() const {
  const int role = sortRole();
  return role == roleGroupedAscending || role == roleGroupedDescending;
}

bool modelMemberForceSortFilterProxy::ascending() const {
  const int role = sortRole();
  return role == roleSortAscending || role == roleGroupedAscending;
}

std::shared_ptr<modelMemberForceSortFilterProxy::keys_t>
modelMemberForceSortFilterProxy::keysOf(int c, const std::vector<int> &rows, bool direct) const {
  const QAbstractItemModel *source = sourceModel();
  const auto *table = direct ? dynamic_cast<const modelMemberForce *>(source) : nullptr;
  const int role = sortRole();
  const bool byGroup = grouped();
  // Grouped: by section type, always in ascending order of its key; within
  // a group the column's order under the plain key role.
  const int keyRole = ascending() ? int(roleSortAscending) : int(roleSortDescending);
  auto keys = std::make_shared<keys_t>();
  keys_t &k = *keys;
  const std::size_t n = rows.size();
  if (byGroup)
    k.group.resize(n);
  const bool pairs = c == 3 || isNumberPairColumn(c);
  if (pairs)
    k.has.resize(n);
  if (byGroup && c == 2) {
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
    if (byGroup)
      k.group[i] = source->index(row, 2).data(keyRole).toString();
    if (byGroup && c == 2)
      continue;
    if (c == 1) {
      k.text[i] = source->index(row, c).data(keyRole).toString();
    } else if (c == 3) {
      const QVariant v = source->index(row, c).data(keyRole);
      k.has[i] = v.metaType() == QMetaType::fromType<sortingPair<QString>>();
      if (k.has[i])
        k.nodes[i] = v.value<sortingPair<QString>>();
    } else if (c >= 4 && c <= 10 && table) {
      const double *ends = keyEndsOf(*table, c);
      double a = 0, b = 0;
      if (row < table->count()) {
        a = ends[2 * std::size_t(row)];
        b = ends[2 * std::size_t(row) + 1];
      }
      k.has[i] = true;
      k.values[i] = sortingPair<double>(a, b, keyRole == roleSortAscending ? 1 : 0);
    } else if (isNumberPairColumn(c) && table) {
      double a = 0, b = 0;
      if (const abstractFEM *r = table->at(row))
        modelMemberForce::keyMagnitudes(r, c, &a, &b);
      k.has[i] = true;
      k.values[i] = sortingPair<double>(a, b, keyRole == roleSortAscending ? 1 : 0);
    } else if (isNumberPairColumn(c)) {
      const QVariant v = source->index(row, c).data(keyRole);
      k.has[i] = v.metaType() == QMetaType::fromType<sortingPair<double>>();
      if (k.has[i])
        k.values[i] = v.value<sortingPair<double>>();
    } else {
      // Qt's own comparison of the sort role's keys.
      k.other[i] = source->index(row, c).data(role);
    }
  }
  return keys;
}

std::vector<int>
modelMemberForceSortFilterProxy::ranksOfEntities(const std::vector<const abstractEntity *> &at) {
  // The distinct entities, found by their addresses, each key made once.
  std::vector<quint64> address(at.size());
  for (std::size_t i = 0; i < at.size(); ++i)
    address[i] = quint64(quintptr(at[i]));
  const std::vector<int> which = ranksOfWholeNumbers(address);
  const std::size_t distinct =
      which.empty() ? 0 : std::size_t(*std::max_element(which.begin(), which.end())) + 1;
  std::vector<QString> keys(distinct);
  std::vector<char> made(distinct, 0);
  for (std::size_t i = 0; i < at.size(); ++i) {
    const std::size_t w = std::size_t(which[i]);
    if (!made[w]) {
      made[w] = 1;
      keys[w] = at[i] ? at[i]->nameSortKey() : QString();
    }
  }
  const std::vector<int> keyRanks =
      ranksOfKeys(std::move(keys), [](const QString &a, const QString &b) { return a < b; });
  std::vector<int> ranks(at.size());
  for (std::size_t i = 0; i < at.size(); ++i)
    ranks[i] = keyRanks[std::size_t(which[i])];
  return ranks;
}

std::vector<int> modelMemberForceSortFilterProxy::entityColumnRanks(const modelMemberForce &table,
                                                                    int c, bool up) {
  const std::size_t n = std::size_t(table.count());
  const std::size_t ends = c == 3 ? 2 : 1;
  std::vector<const abstractEntity *> at(ends * n, nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    const abstractFEM *row = table.at(int(i));
    if (!row)
      return {}; // a row without a key
    const objMember *m = row->member;
    if (!m)
      continue;
    if (c == 3) {
      at[2 * i] = m->nodeA;
      at[2 * i + 1] = m->nodeB;
    } else {
      at[i] = m->sectionType;
    }
  }
  std::vector<int> keyRanks = ranksOfEntities(at);
  if (c == 2)
    return keyRanks;
  // As the pairs of the nodes' keys order (smaller then larger up, larger
  // then smaller down).
  std::vector<quint64> first(n), second(n);
  constexpr quint64 top = quint64(1) << 32;
  for (std::size_t i = 0; i < n; ++i) {
    const quint64 a = quint64(keyRanks[2 * i]), b = quint64(keyRanks[2 * i + 1]);
    const quint64 smaller = std::min(a, b), larger = std::max(a, b);
    first[i] = up ? smaller : top - larger;
    second[i] = up ? larger : top - smaller;
  }
  return ranksOfWholeNumbers(first, second);
}

std::function<bool(int, int)>
modelMemberForceSortFilterProxy::orderOf(int c, const std::vector<int> &rows) const {
  const bool byGroup = grouped();
  const bool up = ascending();
  const Qt::CaseSensitivity cs = sortCaseSensitivity();
  const bool localeAware = isSortLocaleAware();
  const std::shared_ptr<keys_t> keys = keysOf(c, rows, false);
  auto columnLess = [=](const keys_t &k, std::size_t l, std::size_t r) {
    if (c == 1) {
      const int d = compareIgnoringCase(k.text[l], k.text[r]);
      return up ? d < 0 : d > 0;
    }
    if (c == 3)
      return pairBefore(k.has[l], k.nodes[l], k.has[r], k.nodes[r], up);
    if (isNumberPairColumn(c))
      return pairBefore(k.has[l], k.values[l], k.has[r], k.values[r], up);
    return plainKeyLess(k.other[l], k.other[r], cs, localeAware);
  };
  return [=](int a, int b) {
    const keys_t &k = *keys;
    const std::size_t l = std::size_t(a), r = std::size_t(b);
    if (byGroup) {
      // Types whose keys differ only in case form one group, so that the
      // comparison stays a strict weak order.
      const int group = compareIgnoringCase(k.group[l], k.group[r]);
      if (group != 0)
        return group < 0;
      if (c == 2)
        return false;
    }
    return columnLess(k, l, r);
  };
}

std::vector<int> modelMemberForceSortFilterProxy::ranksOf(int c) const {
  const QAbstractItemModel *source = sourceModel();
  std::vector<int> rows(std::size_t(source ? source->rowCount() : 0));
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i] = int(i);
  const bool byGroup = grouped();
  const bool up = ascending();
  const auto *table = dynamic_cast<const modelMemberForce *>(source);
  if (c >= 4 && c <= 10 && !byGroup && table && std::size_t(table->count()) == rows.size()) {
    // The kept key magnitudes, a column's lying side by side.
    return ranksOfMagnitudePairs(keyEndsOf(*table, c), rows.size(), up);
  }
  const bool plainTexts = sortCaseSensitivity() == Qt::CaseSensitive && !isSortLocaleAware();
  if ((c == 3 || (c == 2 && plainTexts)) && !byGroup && table &&
      std::size_t(table->count()) == rows.size()) {
    std::vector<int> ranks = entityColumnRanks(*table, c, up);
    if (ranks.size() == rows.size())
      return ranks;
  }
  const std::shared_ptr<keys_t> keys = keysOf(c, rows, true);
  keys_t &k = *keys;
  // The same order as orderOf's, each kind sorted as plain values.
  std::vector<int> group;
  if (byGroup)
    group = ranksOfKeys(std::move(k.group), [](const QString &a, const QString &b) {
      return compareIgnoringCase(a, b) < 0;
    });
  if (byGroup && c == 2)
    return group;
  std::vector<int> own;
  if (c == 1) {
    own = ranksOfKeys(std::move(k.text), [up](const QString &a, const QString &b) {
      const int d = compareIgnoringCase(a, b);
      return up ? d < 0 : d > 0;
    });
  } else if (c == 3 || isNumberPairColumn(c)) {
    // A row without a value keeps an empty pair beside its mark.
    auto ranksOfPairs = [&](auto &values) {
      using pair_t = typename std::decay_t<decltype(values)>::value_type;
      std::vector<std::pair<char, pair_t>> marked(values.size());
      for (std::size_t i = 0; i < values.size(); ++i)
        marked[i] = {k.has[i], std::move(values[i])};
      return ranksOfKeys(std::move(marked), [up](const auto &a, const auto &b) {
        return pairBefore(a.first, a.second, b.first, b.second, up);
      });
    };
    own = c == 3 ? std::vector<int>() : ranksOfMagnitudes(k.has, k.values, up);
    if (own.empty())
      own = c == 3 ? ranksOfPairs(k.nodes) : ranksOfPairs(k.values);
  } else {
    own = ranksOfVariants(std::move(k.other));
  }
  if (!byGroup)
    return own;
  std::vector<std::pair<int, int>> both(own.size());
  for (std::size_t i = 0; i < own.size(); ++i)
    both[i] = {group[i], own[i]};
  return ranksOfKeys(std::move(both), [](const std::pair<int, int> &a,
                                         const std::pair<int, int> &b) { return a < b; });
}
