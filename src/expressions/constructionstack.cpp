/*
 * Moves p down the evaluator stack, one argument at a time, and later writes the result over the
 * numbers read. A refused take or takeNumber leaves p in place, but takeChoice has already moved
 * it when the range test refuses.
 */
#include "expressions/constructionstack.h"

#include <algorithm>
#include <cmath>

bool constructionArguments::take(int n, int *start) {
  const int q = s.findLastNumbers(p, n);
  if (q < 0)
    return false;
  p = q;
  *start = q;
  return true;
}

bool constructionArguments::takeNumber(double *x) {
  if (p <= 0 || s.isMark(p - 1))
    return false;
  int count = 0;
  const int q = s.valueBelow(p, &count);
  if (count != 1)
    return false;
  p = q;
  *x = s.values[std::size_t(q)];
  return true;
}

bool constructionArguments::takeChoice(int *choice) {
  double x;
  if (!takeNumber(&x))
    return false;
  // The default rounding mode rounds halves to even.
  const double r = std::nearbyint(x);
  // Written as a negation so that NaN is refused too; the bound keeps the cast within int.
  if (!(std::fabs(r) < 2147483648.0))
    return false;
  *choice = int(r);
  return true;
}

vector3 constructionArguments::vectorAt(int start) const {
  const std::size_t i = std::size_t(start);
  return {s.values[i], s.values[i + 1], s.values[i + 2]};
}

void writeConstructionResult(evaluatorStack_t &s, int start, const double *x, int n) {
  // With start 2, size 5 and n = 4, three numbers are overwritten and the fourth is pushed as a
  // scalar.
  const int inPlace = std::min(n, s.size() - start);
  for (int i = 0; i < inPlace; ++i)
    s.values[std::size_t(start + i)] = x[i];
  s.truncate(start + inPlace);
  if (inPlace < n)
    s.pushValue(x + inPlace, n - inPlace);
}

namespace constructionMath {
vector3 cross(const vector3 &a, const vector3 &b) {
  return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
          a.x() * b.y() - a.y() * b.x()};
}

vector3 unit(vector3 w) {
  w.normalize();
  return w;
}

bool flagOf(int code) {
  return (code & 2) != 0;
}
} // namespace constructionMath
