#include "models/modelnames.h"

#include "entities/abstractentity.h"

#include <algorithm>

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
  const int number = entity->link ? entity->link->firstNumber : 0;
  return number < n;
}

bool entityNumberLess(const abstractEntity *a, const abstractEntity *b) {
  if (!a || !b)
    return !a && b;
  return entityNumberBelow(a, b->link ? b->link->firstNumber : 0);
}

std::vector<numberedEntry_t>::iterator
lowerBoundByNumber(std::vector<numberedEntry_t>::iterator first,
                   std::vector<numberedEntry_t>::iterator last, int n) {
  return std::lower_bound(first, last, n,
                          [](const numberedEntry_t &e, int key) { return e.number < key; });
}
