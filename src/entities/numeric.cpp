#include "entities/numeric.h"

#include <cmath>

namespace {
// 10^k, exact for the integer powers a double can hold exactly.
double powerOfTen(int k) {
  double p = 1.0;
  for (int i = 0; i < (k < 0 ? -k : k); ++i)
    p *= 10.0;
  return k < 0 ? 1.0 / p : p;
}

// Rounds x to a multiple of 10^e. Dividing by an exact power of ten (rather
// than multiplying by an inexact 10^-k) gives the double nearest the decimal.
double roundToExponent(double x, int e) {
  if (e < 0) {
    if (e < -300)
      return x;
    const double p = powerOfTen(-e);
    return std::round(x * p) / p;
  }
  const double q = powerOfTen(e);
  return std::round(x / q) * q;
}
} // namespace

bool isNegligible(double x, int n) {
  return std::fabs(x) < std::ldexp(1.0, n);
}

double roundToPowerOfTen(double x, int n) {
  return roundToExponent(x, n);
}

double roundSignificant(double x, int n) {
  if (n <= 0 || std::fpclassify(x) != FP_NORMAL)
    return x;
  const double a = std::fabs(x);
  // The decimal exponent of the leading figure, so that n figures stay below 1 too.
  int e = int(std::floor(std::log10(a)));
  if (a >= powerOfTen(e + 1))
    ++e;
  else if (a < powerOfTen(e))
    --e;
  return roundToExponent(x, e - (n - 1));
}

namespace geometry {
double signedSqrtScale(double a, double b) {
  return a >= 0 ? b * std::sqrt(a) : -b * std::sqrt(-a);
}
} // namespace geometry

namespace memberPosition {
double toDistance(double p, double length) {
  if (!(length > 0))
    return p;
  if (p < 0)
    return length * std::fmin(-p, 1.0);
  return std::fmin(p, length);
}
} // namespace memberPosition
