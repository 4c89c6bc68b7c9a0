#include "entities/numeric.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <iterator>

namespace {
// 10^k, exact for the integer powers a double can hold exactly.
double powerOfTen(int k) {
  // Up to 10^22 the powers are exact doubles, the same as the products below.
  static constexpr double exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const int n = k < 0 ? -k : k;
  double p = 1.0;
  if (n < int(std::size(exact))) {
    p = exact[n];
  } else {
    for (int i = 0; i < n; ++i)
      p *= 10.0;
  }
  return k < 0 ? 1.0 / p : p;
}

// From 2^52 on every double is a whole number: a value whose scaled form is
// that large has nothing left to round.
constexpr double wholeFrom = 4503599627370496.0;

// Rounds x to a multiple of 10^e. Dividing by an exact power of ten (rather
// than multiplying by an inexact 10^-k) gives the double nearest the decimal.
// A value too large for the step comes back unchanged, so that the scaling
// never overflows into an infinity.
double roundToExponent(double x, int e) {
  if (e < -300 || !std::isfinite(x))
    return x;
  const double p = powerOfTen(e < 0 ? -e : e);
  const double scaled = e < 0 ? x * p : x / p;
  if (!(std::fabs(scaled) < wholeFrom))
    return x;
  const double r = e < 0 ? std::round(scaled) / p : std::round(scaled) * p;
  // Rounding up next to the largest double would leave the finite range.
  return std::isfinite(r) ? r : x;
}
} // namespace

bool isNegligible(double x, int n) {
  return std::fabs(x) < std::ldexp(1.0, n);
}

double roundToPowerOfTen(double x, int n) {
  return roundToExponent(x, n);
}

bool roundsToFinite(double x, int n) {
  if (!std::isfinite(x))
    return false;
  if (n >= 0 || n < -300)
    return true;
  return std::isfinite(x * powerOfTen(-n));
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

QString shortestNumberText(double x) {
  return QString::number(x, 'g', QLocale::FloatingPointShortest);
}
