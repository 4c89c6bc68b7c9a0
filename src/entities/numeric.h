#pragma once
// Scalar helpers shared by every subsystem: tolerances as powers of two and
// the rounding rules of stored values.

// |x| < 2^n.
bool isNegligible(double x, int n);

// Rounds x to a multiple of 10^n, halves away from zero (n = -4: 1/10000).
// Values too large for the step come back unchanged; never an infinity.
double roundToPowerOfTen(double x, int n);
// Whether x is finite and stays finite when scaled for rounding to 10^n: a
// stored value that fails this is refused where it enters, since a value of
// that size is not a measure the model can use.
bool roundsToFinite(double x, int n);

// Rounds x to n significant figures, halves away from zero; zero, subnormal,
// infinite and NaN values and n <= 0 leave x unchanged.
double roundSignificant(double x, int n);

namespace geometry {
// b * sqrt(a) for a >= 0, otherwise -b * sqrt(-a).
double signedSqrtScale(double a, double b);
} // namespace geometry

namespace memberPosition {
// Distance from the member start of a position given as a fraction (negative,
// -1 the whole length) or as a distance, clamped to the length.
double toDistance(double p, double length);
} // namespace memberPosition

class QString;
// The shortest text that reads back to the same double (C locale, 'g'):
// how numbers the program writes into formulas and files are spelt.
QString shortestNumberText(double x);
