/*
 * Builds, orders and hashes entity names by the numbers and letters in them. The order functions
 * use the first number of a name, and an entity without a link counts as number 0.
 * lowerBoundByNumber searches by halves on the numbers stored in the entries, so its range must
 * already be sorted by them.
 */
#include "models/modelnames.h"

#include "entities/abstractentity.h"
#include "models/containerpointer.h"

#include <algorithm>
#include <cstdint>

bool isNumberedPattern(const QString &pattern) {
  // Case counts: "NX" is numbered, while "Nx" and "NXX" are not.
  return pattern.count(QLatin1Char('X'), Qt::CaseSensitive) == 1;
}

QString composeNumberedName(const QString &name, int n) {
  // All between the first and the last digit goes, letters included: (A1b2, 5) gives A5.
  int first = -1, last = -1;
  for (int i = 0; i < name.size(); ++i) {
    if (name.at(i).isDigit()) {
      if (first < 0)
        first = i;
      last = i;
    }
  }
  // One text made in place: names are composed for every copy of a table.
  const QStringView head = first > 0 ? QStringView(name).left(first) : QStringView();
  const QStringView tail = last >= 0 ? QStringView(name).mid(last + 1) : QStringView();
  // The decimal digits as "%d" writes them, from the end, without a format.
  char digits[16];
  int count = 0;
  // Negated as unsigned, since -n would overflow for the smallest int.
  auto u = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  // Runs at least once, so that 0 still gives a digit.
  do {
    digits[15 - count++] = char('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0)
    digits[15 - count++] = '-';
  // The text starts uninitialised, so the three copies below must fill it exactly: (N007, 8) has 1
  // + 1 + 0 = 2 characters.
  QString result(head.size() + count + tail.size(), Qt::Uninitialized);
  QChar *out = result.data();
  out = std::copy(head.begin(), head.end(), out);
  for (int i = 16 - count; i < 16; ++i)
    *out++ = QLatin1Char(digits[i]);
  std::copy(tail.begin(), tail.end(), out);
  return result;
}

bool entityNumberBelow(const abstractEntity *entity, int n) {
  if (!entity)
    return true;
  const int number = entity->link ? entity->link->firstNumber() : 0;
  return number < n;
}

bool entityNumberLess(const abstractEntity *a, const abstractEntity *b) {
  // Two nulls give false both ways and so count as equal, as a sort requires.
  if (!a || !b)
    return !a && b;
  return entityNumberBelow(a, b->link ? b->link->firstNumber() : 0);
}

std::vector<numberedEntry_t>::iterator
lowerBoundByNumber(std::vector<numberedEntry_t>::iterator first,
                   std::vector<numberedEntry_t>::iterator last, int n) {
  return std::lower_bound(first, last, n,
                          [](const numberedEntry_t &e, int key) { return e.number < key; });
}

std::size_t foldedNameHash(QStringView text) {
  // One leading "___" is left out, so "___N1" and "N1" hash alike.
  if (text.startsWith(u"___"))
    text = text.mid(3);
  // FNV-1a over the case-folded code points.
  std::uint64_t h = 14695981039346656037ull;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    if (c < 0x80) {
      // ASCII folds to its lower case: no table lookup.
      h = (h ^ std::uint64_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)) * 1099511628211ull;
      continue;
    }
    // A surrogate pair is joined into one code point before folding, and ++i skips its second
    // half; a lone surrogate is hashed as it stands.
    if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
      c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
    h = (h ^ std::uint64_t(QChar::toCaseFolded(c))) * 1099511628211ull;
  }
  // The upper half is mixed in so that it still counts where size_t has 32 bits. A 0 becomes 1, so
  // 0 is never returned.
  const auto folded = std::size_t(h ^ (h >> 32));
  return folded != 0 ? folded : 1;
}
