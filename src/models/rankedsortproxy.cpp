#include "models/rankedsortproxy.h"

#include "entities/namecompare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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
  // Kept ranks hold the order of their time.
  connect(this, &QSortFilterProxyModel::sortCaseSensitivityChanged, this, [this] { forgetKept(); });
  connect(this, &QSortFilterProxyModel::sortLocaleAwareChanged, this, [this] { forgetKept(); });
}

void rankedSortProxy::sort(int column, Qt::SortOrder order) {
  dropRanks();
  placing = false;
  QSortFilterProxyModel::sort(column, order);
}

void rankedSortProxy::sortByRole(int column, Qt::SortOrder order, int role) {
  const bool changes = role != sortRole() && sortColumn() >= 0 && column >= 0;
  if (changes)
    placing = false;
  byRole(
      column, order, changes, [this, role] { setSortRole(role); },
      [this, column, order] { sort(column, order); });
}

void rowRanking::byRole(int column, Qt::SortOrder order, bool changes,
                        const std::function<void()> &setRole, const std::function<void()> &sort) {
  if (changes) {
    comingColumn = column;
    comingOrder = order;
  }
  keepingAll = true;
  setRole();
  comingColumn = -1;
  sort();
  keepingAll = false;
  keptRanks.erase(std::remove_if(keptRanks.begin(), keptRanks.end(),
                                 [](const kept_t &k) { return !k.lasting; }),
                  keptRanks.end());
}

void rankedSortProxy::setSourceModel(QAbstractItemModel *source) {
  // The same source again keeps its connections (and the base's own).
  if (source == sourceModel())
    return;
  dropRanks();
  forgetKept();
  placing = false;
  if (QAbstractItemModel *old = sourceModel())
    disconnect(old, nullptr, this, nullptr);
  // Connected ahead of the proxy's own handlers, so that a sort they start
  // reads the changed keys.
  if (source) {
    auto drop = [this] {
      dropRanks();
      forgetKept();
    };
    // A few changed or new rows are placed comparing their keys; past an
    // eighth of the rows, ranking all of them again is cheaper than
    // placing each.
    auto placeRows = [this, source](int first, int last) {
      dropRanks();
      forgetKept();
      const qint64 changed = qint64(last) - first + 1;
      placing = changed <= 16 || changed * 8 < source->rowCount();
    };
    auto resort = [this] {
      dropRanks();
      forgetKept();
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
    // Kept ranks are filed by column number.
    connect(source, &QAbstractItemModel::columnsInserted, this, drop);
    connect(source, &QAbstractItemModel::columnsRemoved, this, drop);
    connect(source, &QAbstractItemModel::columnsMoved, this, drop);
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

bool rowRanking::plainKeyLess(const QVariant &l, const QVariant &r, Qt::CaseSensitivity cs,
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

bool rowRanking::ranksColumn(int column) const {
  return column >= 0;
}

std::function<bool(int, int)> rowRanking::orderOf(int column, const std::vector<int> &rows) const {
  const QAbstractItemModel *source = rankedModel();
  auto keys = std::make_shared<std::vector<QVariant>>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    (*keys)[i] = source->index(rows[i], column).data(sortRole());
  const Qt::CaseSensitivity cs = rankedCase();
  const bool localeAware = rankedLocaleAware();
  return [keys, cs, localeAware](int a, int b) {
    return plainKeyLess((*keys)[std::size_t(a)], (*keys)[std::size_t(b)], cs, localeAware);
  };
}

bool rankedSortProxy::placedLess(const QModelIndex &left, const QModelIndex &right) const {
  return orderOf(left.column(), {left.row(), right.row()})(0, 1);
}

std::vector<int> rowRanking::ranksOf(int column) const {
  const QAbstractItemModel *source = rankedModel();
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

namespace {
// Keys of any width travel with their rows.
struct wholeKey_t {
  quint64 key;
  quint32 row;
};
struct wideKeys {
  using record = wholeKey_t;
  static constexpr int keyBits = 64;
  static quint64 key(const record &r) { return r.key; }
  static quint32 row(const record &r) { return r.row; }
  static record make(quint64 key, quint32 row) { return {key, row}; }
  static bool fits(quint64) { return true; }
};
// Keys narrow enough share one word with their rows (the row in the low
// bits): half the memory a sort moves.
struct narrowKeys {
  using record = quint64;
  int rowBits;
  int keyBits;
  quint64 key(record r) const { return r >> rowBits; }
  quint32 row(record r) const { return quint32(r & ((quint64(1) << rowBits) - 1)); }
  record make(quint64 key, quint32 row) const { return key << rowBits | row; }
  bool fits(quint64 key) const { return key >> keyBits == 0; }
};

// Sorts the records by their keys, equal keys in the order they come: an
// LSD radix sort of 11-bit digits, the digits every key shares skipped
// (rounded magnitudes share their sign and most of their exponent).
template <typename Kind> void radixSort(std::vector<typename Kind::record> &v, const Kind &kind) {
  using record = typename Kind::record;
  constexpr int bits = 11, most = (64 + bits - 1) / bits;
  constexpr std::size_t buckets = std::size_t(1) << bits;
  const int digits = (kind.keyBits + bits - 1) / bits;
  const std::size_t n = v.size();
  std::array<quint32, most * buckets> count{};
  for (const record &r : v) {
    const quint64 key = kind.key(r);
    for (int d = 0; d < digits; ++d)
      ++count[std::size_t(d) * buckets + ((key >> (d * bits)) & (buckets - 1))];
  }
  std::vector<record> to;
  for (int d = 0; d < digits; ++d) {
    quint32 *c = &count[std::size_t(d) * buckets];
    if (std::any_of(c, c + buckets, [n](quint32 x) { return x == n; }))
      continue;
    quint32 start = 0;
    for (std::size_t b = 0; b < buckets; ++b)
      start += std::exchange(c[b], start);
    to.resize(n);
    for (const record &r : v)
      to[c[(kind.key(r) >> (d * bits)) & (buckets - 1)]++] = r;
    v.swap(to);
  }
}

// rowRanking::ranksOfWholeNumbers with the rows' keys held as the kind
// holds them (every key fits).
template <typename Kind>
std::vector<int> ranksOfWholeNumbersAs(const Kind &kind, const std::vector<quint64> &first,
                                       const std::vector<quint64> &second) {
  using record = typename Kind::record;
  const std::size_t n = first.size();
  const bool pairs = !second.empty();
  // Whether a key holds both words.
  bool packed = false;
  std::vector<record> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = kind.make(first[i], quint32(i));
  radixSort(v, kind);
  auto keyAt = [&](std::size_t i) { return kind.key(v[i]); };
  auto secondAt = [&](std::size_t i) { return second[kind.row(v[i])]; };
  if (pairs) {
    // Rows tied in the first word are put in order by the second: short
    // runs of them in place; if any run is long, every row by the second
    // word and then (stable) by the first.
    constexpr std::size_t shortRun = 16;
    bool longRuns = false;
    for (std::size_t b = 0, e = 0; b < n && !longRuns; b = e) {
      for (e = b + 1; e < n && keyAt(e) == keyAt(b);)
        ++e;
      longRuns = e - b > shortRun;
    }
    // Each row's first word by its rank among the distinct ones (long runs
    // only): beside the second word it mostly fits one whole number, one
    // sort instead of two; otherwise it places the rows in one counting
    // pass.
    std::vector<quint32> firstRank(longRuns ? n : 0);
    quint64 topFirst = 0;
    if (longRuns) {
      quint64 before = keyAt(0);
      for (const record &r : v) {
        const quint64 key = kind.key(r);
        topFirst += key != before;
        before = key;
        firstRank[kind.row(r)] = quint32(topFirst);
      }
    }
    const quint64 topSecond =
        longRuns ? *std::max_element(second.begin(), second.end()) : ~quint64(0);
    packed = longRuns && topSecond < ~quint64(0) &&
             topFirst <= (~quint64(0) - topSecond) / (topSecond + 1) &&
             kind.fits(topFirst * (topSecond + 1) + topSecond);
    if (packed) {
      for (std::size_t i = 0; i < n; ++i)
        v[i] = kind.make(firstRank[i] * (topSecond + 1) + second[i], quint32(i));
      radixSort(v, kind);
    } else if (longRuns) {
      // Every row by the second word, then (stable) by the first word's
      // rank: a counting sort, one pass where a radix sort by the first
      // word takes several.
      for (std::size_t i = 0; i < n; ++i)
        v[i] = kind.make(second[i], quint32(i));
      radixSort(v, kind);
      std::vector<quint32> start(std::size_t(topFirst) + 2, 0);
      for (const record &r : v)
        ++start[firstRank[kind.row(r)] + 1];
      std::partial_sum(start.begin(), start.end(), start.begin());
      std::vector<record> byFirst(n);
      for (const record &r : v) {
        const quint32 row = kind.row(r), f = firstRank[row];
        byFirst[start[f]++] = kind.make(f, row);
      }
      v.swap(byFirst);
    } else {
      for (std::size_t b = 0, e = 0; b < n; b = e) {
        for (e = b + 1; e < n && keyAt(e) == keyAt(b);)
          ++e;
        for (std::size_t i = b + 1; i < e; ++i)
          for (std::size_t j = i; j > b && secondAt(j) < secondAt(j - 1); --j)
            std::swap(v[j], v[j - 1]);
      }
    }
  }
  std::vector<int> ranks(n, 0);
  int r = 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (keyAt(i) != keyAt(i - 1) || (pairs && !packed && secondAt(i) != secondAt(i - 1)))
      ++r;
    ranks[kind.row(v[i])] = r;
  }
  return ranks;
}
} // namespace

quint64 rowRanking::orderedBits(double v) {
  quint64 bits;
  const double w = v + 0.0; // -0 becomes +0
  std::memcpy(&bits, &w, sizeof bits);
  // Negative numbers have their sign set and order the other way round.
  constexpr quint64 sign = quint64(1) << 63;
  return bits & sign ? ~bits : bits | sign;
}

std::vector<int> rowRanking::ranksOfWholeNumbers(const std::vector<quint64> &first,
                                                 const std::vector<quint64> &second) {
  const std::size_t n = first.size();
  int rowBits = 1;
  while (rowBits < 32 && (n - 1) >> rowBits)
    ++rowBits;
  const narrowKeys narrow{rowBits, 64 - rowBits};
  auto fit = [&narrow](const std::vector<quint64> &keys) {
    quint64 bits = 0;
    for (quint64 k : keys)
      bits |= k;
    return narrow.fits(bits);
  };
  if (n > 1 && fit(first) && fit(second))
    return ranksOfWholeNumbersAs(narrow, first, second);
  return ranksOfWholeNumbersAs(wideKeys(), first, second);
}

std::vector<int> rowRanking::ranksOfVariants(std::vector<QVariant> keys) const {
  bool numbers = true, texts = true;
  for (const QVariant &k : keys) {
    const int type = k.userType();
    // A NaN is no strict weak order under a plain comparison: such keys go
    // the plain way.
    numbers = numbers && type == QMetaType::Double && !std::isnan(k.toDouble());
    texts = texts && comparedAsText(type);
  }
  if (numbers) {
    std::vector<quint64> values(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
      values[i] = orderedBits(keys[i].toDouble());
    return ranksOfWholeNumbers(values);
  }
  if (texts) {
    // Every comparison would compare the two keys' texts: each is made once.
    std::vector<QString> strings(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
      strings[i] = keys[i].toString();
    std::vector<QVariant>().swap(keys);
    return ranksOfTexts(std::move(strings));
  }
  const Qt::CaseSensitivity cs = rankedCase();
  const bool localeAware = rankedLocaleAware();
  return ranksOfKeys(std::move(keys), [cs, localeAware](const QVariant &a, const QVariant &b) {
    return plainKeyLess(a, b, cs, localeAware);
  });
}

std::vector<int> rowRanking::ranksOfTexts(std::vector<QString> texts) const {
  if (rankedLocaleAware())
    return ranksOfKeys(std::move(texts), [](const QString &a, const QString &b) {
      return a.localeAwareCompare(b) < 0;
    });
  if (rankedCase() == Qt::CaseInsensitive)
    return ranksOfKeys(std::move(texts), [](const QString &a, const QString &b) {
      return compareIgnoringCase(a, b) < 0;
    });
  return ranksOfKeys(std::move(texts), [](const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
  });
}

namespace {
// A counting sort of the rows (all in their order when none are given) by
// their ranks into placed; gives where each rank's rows end there, rank by
// rank in the order placed.
std::vector<int> placeCounting(const std::vector<int> &ranks, bool descending,
                               const std::vector<int> &rows, std::vector<int> &placed) {
  const auto [low, high] = std::minmax_element(ranks.begin(), ranks.end());
  const int lowest = *low, highest = *high;
  auto bucket = [&](int rank) { return std::size_t(descending ? highest - rank : rank - lowest); };
  std::vector<int> start(std::size_t(highest - lowest) + 2, 0);
  // Every row is placed once: the ranks are counted as they lie.
  for (int rank : ranks)
    ++start[bucket(rank) + 1];
  std::partial_sum(start.begin(), start.end(), start.begin());
  placed.resize(ranks.size());
  if (rows.empty())
    for (std::size_t row = 0; row < ranks.size(); ++row)
      placed[std::size_t(start[bucket(ranks[row])]++)] = int(row);
  else
    for (int row : rows)
      placed[std::size_t(start[bucket(ranks[std::size_t(row)])]++)] = row;
  start.pop_back();
  return start;
}
} // namespace

std::vector<int> rowRanking::placedByRanks(const std::vector<int> &ranks, bool descending,
                                           const std::vector<int> &rows) {
  std::vector<int> placed;
  if (!ranks.empty())
    placeCounting(ranks, descending, rows, placed);
  return placed;
}

std::vector<int> rowRanking::placedBy(const pass_t &pass, const std::vector<int> &rows) {
  const std::vector<int> &ranks = *pass.ranks;
  std::vector<int> placed;
  if (ranks.empty())
    return placed;
  const std::vector<int> ends = placeCounting(ranks, pass.descending, rows, placed);
  if (!pass.ties)
    return placed;
  // Each run of equal ranks, in the order given, put in order by the ties'
  // ranks, in place: ties come with runs of a few rows (finalPasses).
  const std::vector<int> &ties = *pass.ties;
  const bool down = pass.tiesDescending;
  auto before = [&](int a, int b) {
    const int ta = ties[std::size_t(a)], tb = ties[std::size_t(b)];
    return down ? ta > tb : ta < tb;
  };
  for (std::size_t r = 0, begin = 0; r < ends.size(); begin = std::size_t(ends[r++])) {
    const std::size_t end = std::size_t(ends[r]);
    for (std::size_t i = begin + 1; i < end; ++i)
      for (std::size_t j = i; j > begin && before(placed[j], placed[j - 1]); --j)
        std::swap(placed[j], placed[j - 1]);
  }
  return placed;
}

std::vector<int> rowRanking::ranksOfRankPairs(const std::vector<int> &first,
                                              const std::vector<int> &second) {
  const std::size_t n = first.size();
  // By the first rank; rows tied in it put in order by the second: short
  // runs in place, or (any run long) every row by the second rank and
  // then, keeping that order, by the first.
  std::vector<int> rows = placedByRanks(first, false);
  constexpr std::size_t shortRun = 16;
  bool longRuns = false;
  for (std::size_t b = 0, e = 0; b < n && !longRuns; b = e) {
    for (e = b + 1; e < n && first[std::size_t(rows[e])] == first[std::size_t(rows[b])];)
      ++e;
    longRuns = e - b > shortRun;
    for (std::size_t i = b + 1; i < e && !longRuns; ++i)
      for (std::size_t j = i;
           j > b && second[std::size_t(rows[j])] < second[std::size_t(rows[j - 1])]; --j)
        std::swap(rows[j], rows[j - 1]);
  }
  if (longRuns)
    rows = placedByRanks(first, false, placedByRanks(second, false));
  std::vector<int> ranks(n);
  int r = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = std::size_t(rows[k]);
    if (k > 0) {
      const std::size_t before = std::size_t(rows[k - 1]);
      if (first[i] != first[before] || second[i] != second[before])
        ++r;
    }
    ranks[i] = r;
  }
  return ranks;
}

std::vector<rowRanking::pass_t> rowRanking::finalPasses(const ranks_t &coming, int present) const {
  const std::vector<int> &ranks = *coming;
  const std::size_t n = ranks.size();
  const pass_t byComing{coming, comingOrder != Qt::AscendingOrder};
  if (n == 0 || present == comingColumn)
    return {byComing};
  const auto [low, high] = std::minmax_element(ranks.begin(), ranks.end());
  const int lowest = *low, highest = *high;
  // The coming column's ranks in its order, from 0.
  auto first = [&](std::size_t i) {
    return byComing.descending ? highest - ranks[i] : ranks[i] - lowest;
  };
  const int classes = highest - lowest + 1;
  std::vector<int> size(std::size_t(classes), 0);
  for (std::size_t i = 0; i < n; ++i)
    ++size[std::size_t(first(i))];
  // Rows that share their rank: the present column orders them.
  std::size_t tiedRows = 0;
  for (int k : size)
    tiedRows += k > 1 ? std::size_t(k) : 0;
  if (tiedRows == 0)
    return {byComing};
  const bool presentUp = rankedOrder() == Qt::AscendingOrder;
  // Many ties: every row's present key. In runs of a few rows only (such
  // as pairs of equal magnitudes), they are put in order within each run
  // after one placement by the coming column; longer runs cost more so
  // than a second placement.
  if (tiedRows * 8 > n) {
    if (*std::max_element(size.begin(), size.end()) <= 4)
      return {{coming, byComing.descending, keptRanksOf(present), !presentUp}};
    return {{keptRanksOf(present), !presentUp}, byComing};
  }
  // A few ties: the present keys of those rows only, each group of equal
  // coming ranks split by them.
  std::vector<int> tied;
  tied.reserve(tiedRows);
  for (std::size_t i = 0; i < n; ++i)
    if (size[std::size_t(first(i))] > 1)
      tied.push_back(int(i));
  const std::function<bool(int, int)> less = orderOf(present, tied);
  std::vector<int> order(tied.size());
  std::iota(order.begin(), order.end(), 0);
  auto before = [&](int a, int b) {
    const int ra = first(std::size_t(tied[std::size_t(a)]));
    const int rb = first(std::size_t(tied[std::size_t(b)]));
    if (ra != rb)
      return ra < rb;
    return presentUp ? less(a, b) : less(b, a);
  };
  std::stable_sort(order.begin(), order.end(), before);
  std::vector<int> within(n, 0);
  for (std::size_t k = 1; k < order.size(); ++k) {
    const int a = order[k - 1], b = order[k];
    const std::size_t row = std::size_t(tied[std::size_t(b)]);
    const bool sameClass = first(std::size_t(tied[std::size_t(a)])) == first(row);
    if (sameClass)
      within[row] = within[std::size_t(tied[std::size_t(a)])] + (before(a, b) ? 1 : 0);
  }
  // Each class takes as many ranks as it has distinct rows.
  std::vector<int> width(std::size_t(classes), 1);
  for (int row : tied) {
    int &w = width[std::size_t(first(std::size_t(row)))];
    w = std::max(w, within[std::size_t(row)] + 1);
  }
  std::vector<int> offset(std::size_t(classes), 0);
  for (std::size_t c = 1; c < offset.size(); ++c)
    offset[c] = offset[c - 1] + width[c - 1];
  auto result = std::make_shared<std::vector<int>>(n);
  for (std::size_t i = 0; i < n; ++i)
    (*result)[i] = offset[std::size_t(first(i))] + within[i];
  return {{std::move(result), false}};
}

rowRanking::ranks_t rowRanking::keptRanksOf(int column) const {
  const int role = sortRole();
  for (const kept_t &k : keptRanks)
    if (k.column == column && k.role == role)
      return k.ranks;
  ranks_t r = std::make_shared<const std::vector<int>>(ranksOf(column));
  const bool lasting = keepsRanks(column);
  if (!lasting && !keepingAll)
    return r;
  if (keptRanks.size() >= 4)
    keptRanks.erase(keptRanks.begin());
  keptRanks.push_back({column, role, lasting, r});
  return r;
}

bool rowRanking::keepsRanks(int) const {
  return false;
}

void rowRanking::forgetKept() const {
  keptRanks.clear();
}

std::vector<rowRanking::pass_t> rowRanking::sortPasses(int column) const {
  if (comingColumn < 0 || !ranksColumn(comingColumn))
    return {{keptRanksOf(column), rankedOrder() != Qt::AscendingOrder}};
  // The role's sort by the present column puts the rows in their final
  // order: by the coming column, then by the present one, each in its
  // order, equal rows as they are.
  return finalPasses(keptRanksOf(comingColumn), column);
}

std::vector<int> rowRanking::sortRanks(int column) const {
  const std::vector<pass_t> passes = sortPasses(column);
  if (comingColumn < 0 || !ranksColumn(comingColumn))
    return *passes.front().ranks;
  // Each placement's ranks, from 0 in its order.
  auto upward = [](const std::vector<int> &given, bool descending) {
    std::vector<int> r(given);
    if (!r.empty()) {
      const auto [low, high] = std::minmax_element(r.begin(), r.end());
      const int lowest = *low, highest = *high;
      for (int &x : r)
        x = descending ? highest - x : x - lowest;
    }
    return r;
  };
  // The last placement decides first, then its ties.
  const pass_t &last = passes.back();
  std::vector<int> ranks =
      passes.size() > 1 ? ranksOfRankPairs(upward(*last.ranks, last.descending),
                                           upward(*passes.front().ranks, passes.front().descending))
      : last.ties       ? ranksOfRankPairs(upward(*last.ranks, last.descending),
                                           upward(*last.ties, last.tiesDescending))
                        : upward(*last.ranks, last.descending);
  // Sorted descending, the sort compares rows the other way round.
  if (rankedOrder() != Qt::AscendingOrder)
    for (int &r : ranks)
      r = -r;
  return ranks;
}

void rankedSortProxy::rankRows(int column) const {
  const QAbstractItemModel *source = sourceModel();
  ranks = sortRanks(column);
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
