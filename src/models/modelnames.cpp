#include "models/modelnames.h"

#include "entities/abstractentity.h"
#include "models/containerpointer.h"

#include <algorithm>
#include <cstdint>

bool isNumberedPattern(const QString &pattern) {
  return pattern.count(QLatin1Char('X'), Qt::CaseSensitive) == 1;
}

QString composeNumberedName(const QString &name, int n) {
  int first = -1, last = -1;
  for (int i = 0; i < name.size(); ++i) {
    if (name.at(i).isDigit()) {
      if (first < 0)
        first = i;
      last = i;
    }
  }
  QString result;
  if (first > 0)
    result = name.left(first);
  result += QString::number(n);
  if (last >= 0)
    result += name.mid(last + 1);
  return result;
}

bool entityNumberBelow(const abstractEntity *entity, int n) {
  if (!entity)
    return true;
  const int number = entity->link ? entity->link->firstNumber() : 0;
  return number < n;
}

bool entityNumberLess(const abstractEntity *a, const abstractEntity *b) {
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
    if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
      c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
    h = (h ^ std::uint64_t(QChar::toCaseFolded(c))) * 1099511628211ull;
  }
  const auto folded = std::size_t(h ^ (h >> 32));
  return folded != 0 ? folded : 1;
}
