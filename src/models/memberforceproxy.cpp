#include "models/memberforceproxy.h"

#include "entities/namecompare.h"

#include "entities/abssectype.h"
#include "entities/everycore.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/prefetchahead.h"
#include "entities/updatequeue.h"

#include "models/modelresults.h"
#include "models/modelroles.h"
#include "models/sortingpair.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace {
// Calls work(begin, end) over the rows in pieces, on every core where there
// are many: reading each row's lists or member waits on memory row by row,
// and a large table's rows lie far beyond the caches.
template <class Work> void overRows(std::size_t n, Work work) {
  runInPieces(n, 16384, work);
}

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

// The whole number that orders a magnitude (no negative number) as its key
// does, up or down, NaN first (0). A magnitude's ordered bits have the top
// bit set, so that 0 is free for NaN, and their complement is never 0.
quint64 magnitudeKey(double v, bool up) {
  if (std::isnan(v))
    return 0;
  const quint64 bits = rowRanking::orderedBits(v);
  return up ? bits : ~bits;
}

// The whole numbers that order a pair of magnitudes as its key does
// (ascending or not): by the smaller then the larger (up) or the larger
// then the smaller (down).
void magnitudeKeys(const sortingPair<double> &p, bool up, quint64 &first, quint64 &second) {
  first = magnitudeKey(up ? p.smaller : p.larger, up);
  second = magnitudeKey(up ? p.larger : p.smaller, up);
}

// The ranks of pairs of key magnitudes (a row's two ends side by side).
std::vector<int> ranksOfMagnitudePairs(const double *ends, std::size_t n, bool up) {
  std::vector<quint64> first(n), second(n);
  // A key magnitude below 2^50 thousandths is a whole number of thousandths
  // divided by 1000, so that those whole numbers order as the magnitudes
  // do: a sort then reads a few digits of each, not every bit of a double.
  constexpr double wholeBelow = double(quint64(1) << 50);
  quint64 top = 0;
  bool whole = true;
  for (std::size_t i = 0; i < n && whole; ++i) {
    const double *e = ends + 2 * i;
    const double a = e[0] * 1000, b = e[1] * 1000;
    whole = a < wholeBelow && b < wholeBelow; // neither a NaN either
    if (whole) {
      const quint64 ka = quint64(a + 0.5), kb = quint64(b + 0.5);
      first[i] = std::min(ka, kb);
      second[i] = std::max(ka, kb);
      top = std::max(top, second[i]);
    }
  }
  if (whole) {
    // Largest first: by the larger, then the smaller, each the other way
    // round.
    if (!up)
      for (std::size_t i = 0; i < n; ++i) {
        const quint64 smaller = first[i];
        first[i] = top - second[i];
        second[i] = top - smaller;
      }
    return rowRanking::ranksOfWholeNumbers(first, second);
  }
  for (std::size_t i = 0; i < n; ++i)
    magnitudeKeys(sortingPair<double>(ends[2 * i], ends[2 * i + 1], up ? 1 : 0), up, first[i],
                  second[i]);
  return rowRanking::ranksOfWholeNumbers(first, second);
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
    magnitudeKeys(p, up, first[i], second[i]);
  }
  return rowRanking::ranksOfWholeNumbers(first, second);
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
    : ownOrderProxy(parent) {
  registerSortingPairTypes();
}

void modelMemberForceSortFilterProxy::sort(int column, Qt::SortOrder) {
  ownOrderProxy::sort(column, Qt::AscendingOrder);
}

void modelMemberForceSortFilterProxy::sortByRole(int column, Qt::SortOrder, int role) {
  ownOrderProxy::sortByRole(column, Qt::AscendingOrder, role);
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
  ownOrderProxy::forgetKept();
  keptKeyRanks = {};
  keyEnds.reset();
  keyEndsSize = 0;
  endsRead = {false, false};
}

const double *modelMemberForceSortFilterProxy::keyEndsOf(const modelMemberForce &table,
                                                         int column) const {
  const std::size_t n = std::size_t(table.count());
  if (keyEndsSize != 14 * n) {
    // Filled by the threads that read the rows, each place once: clearing
    // it first would cost a large table as much as the reading.
    keyEnds.reset(new double[14 * n]);
    keyEndsSize = 14 * n;
    endsRead = {false, false};
  }
  const std::size_t at = std::size_t(column - 4);
  // The columns of one list of the rows, read together.
  auto read = [&](auto list, int first, int columns) {
    // Each row's object and lists lie apart in memory: fetched a few rows
    // ahead, so that their misses overlap instead of following one another.
    constexpr std::size_t ahead = 8;
    overRows(n, [&](std::size_t begin, std::size_t end) {
      for (std::size_t r = begin; r < end; ++r) {
        if (r + 2 * ahead < end)
          if (const abstractFEM *next = table.at(int(r + 2 * ahead)))
            prefetchMemory(&(next->*list));
        if (r + ahead < end)
          if (const abstractFEM *next = table.at(int(r + ahead)); next && !(next->*list).empty()) {
            prefetchMemory((next->*list).data());
            prefetchMemory(&(next->*list).back());
          }
        const abstractFEM *fem = table.at(int(r));
        for (int c = first; c < first + columns; ++c) {
          double *ends = &keyEnds[(std::size_t(c - 4) * n + r) * 2];
          if (fem)
            modelMemberForce::keyMagnitudes(fem, c, ends, ends + 1);
          else
            ends[0] = ends[1] = 0.0; // the magnitude of nothing
        }
      }
    });
  };
  const bool stress = column == 10;
  if (!endsRead[stress]) {
    endsRead[stress] = true;
    if (stress)
      read(&abstractFEM::stress, 10, 1);
    else
      read(&abstractFEM::actions, 4, 6);
  }
  return keyEnds.get() + at * 2 * n;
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
modelMemberForceSortFilterProxy::ranksOfEntities(const std::vector<const abstractEntity *> &at,
                                                 bool asTexts) const {
  // The distinct entities, found by their addresses: counted from the
  // lowest in steps of their alignment (1 onwards, 0 for none), so that
  // the numbers take few digits.
  quint64 lowest = ~quint64(0), steps = 0;
  for (const abstractEntity *e : at)
    if (e)
      lowest = std::min(lowest, quint64(quintptr(e)));
  for (const abstractEntity *e : at)
    if (e)
      steps |= quint64(quintptr(e)) - lowest;
  int shift = 0;
  while (steps && !(steps >> shift & 1))
    ++shift;
  std::vector<quint64> address(at.size());
  for (std::size_t i = 0; i < at.size(); ++i)
    address[i] = at[i] ? ((quint64(quintptr(at[i])) - lowest) >> shift) + 1 : 0;
  const std::vector<int> which = ranksOfWholeNumbers(address);
  const std::size_t distinct =
      which.empty() ? 0 : std::size_t(*std::max_element(which.begin(), which.end())) + 1;
  std::vector<const abstractEntity *> entities(distinct, nullptr);
  for (std::size_t i = 0; i < at.size(); ++i)
    entities[std::size_t(which[i])] = at[i];
  std::vector<int> keyRanks;
  if (asTexts) {
    std::vector<QString> keys(distinct);
    for (std::size_t k = 0; k < distinct; ++k)
      keys[k] = entities[k] ? entities[k]->nameSortKey() : QString();
    keyRanks = ranksOfTexts(std::move(keys));
  } else {
    keyRanks = ranksOfNameKeys(entities);
  }
  std::vector<int> ranks(at.size());
  for (std::size_t i = 0; i < at.size(); ++i)
    ranks[i] = keyRanks[std::size_t(which[i])];
  return ranks;
}

std::vector<int>
modelMemberForceSortFilterProxy::ranksOfNameKeys(const std::vector<const abstractEntity *> &at) {
  // A key's head (packSortKeyHead) and its length (prefixUnits + 1:
  // longer).
  constexpr std::size_t words = 4, prefixUnits = 4 * words;
  const std::size_t n = at.size();
  std::vector<quint64> prefix(n * words, 0), length(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    prefetchEntitiesAhead(at.data(), i, n);
    const abstractEntity *e = at[i];
    if (!e || !e->link)
      continue; // the empty key
    length[i] = quint64(packSortKeyHead(e->nameView(), &prefix[i * words], qsizetype(words)));
  }
  // Ranked word by word, then by length (a key before the keys it begins),
  // as long as keys tie.
  std::vector<quint64> word(n), rank(n);
  auto wordAt = [&](std::size_t w) {
    for (std::size_t i = 0; i < n; ++i)
      word[i] = prefix[i * words + w];
    return word;
  };
  std::vector<int> ranks = ranksOfWholeNumbers(wordAt(0));
  auto tied = [&] {
    return n > 0 && std::size_t(*std::max_element(ranks.begin(), ranks.end())) + 1 < n;
  };
  for (std::size_t w = 1; w <= words && tied(); ++w) {
    std::copy(ranks.begin(), ranks.end(), rank.begin());
    ranks = ranksOfWholeNumbers(rank, w < words ? wordAt(w) : length);
  }
  if (!tied())
    return ranks;
  // Keys longer than the prefix that tie in it: their whole keys order them
  // (within a rank every key is as long).
  std::vector<int> members(n, 0);
  for (int r : ranks)
    ++members[std::size_t(r)];
  std::vector<std::size_t> longer;
  for (std::size_t i = 0; i < n; ++i)
    if (length[i] > prefixUnits && members[std::size_t(ranks[i])] > 1)
      longer.push_back(i);
  if (longer.empty())
    return ranks;
  std::vector<std::pair<int, QString>> keys(longer.size());
  for (std::size_t k = 0; k < longer.size(); ++k)
    keys[k] = {ranks[longer[k]], at[longer[k]]->nameSortKey()};
  const std::vector<int> within = ranksOfKeys(std::move(keys), [](const auto &a, const auto &b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  std::vector<quint64> second(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    rank[i] = quint64(ranks[i]);
  for (std::size_t k = 0; k < longer.size(); ++k)
    second[longer[k]] = quint64(within[k]);
  return ranksOfWholeNumbers(rank, second);
}

std::vector<int> modelMemberForceSortFilterProxy::entityColumnRanks(const modelMemberForce &table,
                                                                    int c, bool up) const {
  const std::size_t n = std::size_t(table.count());
  const std::size_t ends = c == 3 ? 2 : 1;
  const quint64 renames = abstractEntity::renameCount();
  keptKeyRanks_t &kept = keptKeyRanks[std::size_t(c - 1)];
  if (kept.ranks.size() != ends * n || kept.renames != renames) {
    std::vector<const abstractEntity *> at(ends * n, nullptr);
    std::atomic<bool> keyless{false};
    overRows(n, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        // Each row and its member lie elsewhere in memory: fetched ahead.
        if (i + 16 < end)
          prefetchMemory(table.at(int(i + 16)));
        if (i + 8 < end)
          if (const abstractFEM *ahead = table.at(int(i + 8)))
            prefetchMemory(ahead->member);
        const abstractFEM *row = table.at(int(i));
        if (!row) {
          keyless = true;
          return;
        }
        const objMember *m = row->member;
        if (c == 1)
          at[i] = row->subject();
        else if (m && c == 3) {
          at[2 * i] = m->nodeA;
          at[2 * i + 1] = m->nodeB;
        } else if (m) {
          at[i] = m->sectionType;
        }
      }
    });
    if (keyless)
      return {}; // a row without a key
    if (c == 1) {
      // The members' keys compared ignoring case; each member has a row of
      // its own.
      std::vector<QString> keys(n);
      for (std::size_t i = 0; i < n; ++i)
        keys[i] = at[i] ? at[i]->nameSortKey() : QString();
      kept.ranks = ranksOfKeys(std::move(keys), [](const QString &a, const QString &b) {
        return compareIgnoringCase(a, b) < 0;
      });
    } else {
      // The section types' keys are plain texts, compared as the sort
      // compares texts.
      kept.ranks = ranksOfEntities(
          at, c == 2 && (sortCaseSensitivity() != Qt::CaseSensitive || isSortLocaleAware()));
    }
    kept.renames = renames;
  }
  if (c == 1 && !up && !kept.ranks.empty()) {
    // Largest first: the ranks the other way round.
    const int top = *std::max_element(kept.ranks.begin(), kept.ranks.end());
    std::vector<int> down(n);
    for (std::size_t i = 0; i < n; ++i)
      down[i] = top - kept.ranks[i];
    return down;
  }
  if (c != 3)
    return kept.ranks;
  const std::vector<int> &keyRanks = kept.ranks;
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
    // The kept key magnitudes of the ends, a column's lying side by side.
    return ranksOfMagnitudePairs(keyEndsOf(*table, c), rows.size(), up);
  }
  if (c == 11 && !byGroup && table && std::size_t(table->count()) == rows.size() &&
      !QMetaType::canConvert(QMetaType::fromType<sortingPair<double>>(),
                             QMetaType::fromType<QString>())) {
    // Qt compares the tension column's keys (number pairs) by their texts,
    // which such a pair has none of: every row ties, and a row without a
    // record (no key) comes after them. Nothing needs to be read.
    std::vector<int> ranks(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      ranks[i] = table->at(int(i)) ? 0 : 1;
    return ranks;
  }
  if (c >= 1 && c <= 3 && !byGroup && table && std::size_t(table->count()) == rows.size()) {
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
