/*
 * Does the vector and matrix arithmetic too long for the header, on plain values with no shared
 * state. Operations either change their own object or build a fresh result from their operands, so
 * calls need no particular order. The exception is the triangle's box, a stored copy of its
 * corners' extent that holds only until a corner moves.
 */
#include "entities/vectors.h"

#include "entities/numeric.h"

#include <algorithm>
#include <cstring>

void vector2::normalize() {
  const double l = length();
  // Leaves a zero or negligible vector as it is, since dividing by its length would give
  // non-finite or meaningless components.
  if (l < std::ldexp(1.0, -40))
    return;
  const double f = 1.0 / l;
  v[0] *= f;
  v[1] *= f;
}

// The direction d must have unit length, as the dot product is not divided by d·d: with p = (0,
// 0), d = (2, 0) and q = (3, 0) the result is (12, 0), not (3, 0).
void vector2::projectOntoLine(const vector2 &p, const vector2 &d, const vector2 &q, vector2 *out) {
  if (out)
    *out = p + d * (q - p).dot(d);
}

void vector3::normalize() {
  const double l = length();
  if (l < std::ldexp(1.0, -40))
    return;
  const double f = 1.0 / l;
  v[0] *= f;
  v[1] *= f;
  v[2] *= f;
}

vector3 vector3::cross(const vector3 &a, const vector3 &b) {
  // The operands are swapped against the usual order: x crossed with y gives (0, 0, -1) here.
  return {a.z() * b.y() - a.y() * b.z(), a.x() * b.z() - a.z() * b.x(),
          a.y() * b.x() - a.x() * b.y()};
}

void vector3::roundTo(int n) {
  for (double &c : v)
    c = roundToPowerOfTen(c, n);
}

bool vector3::coincides(const vector3 &a, const vector3 &b) {
  constexpr double tolerance = 1.0 / 1099511627776.0; // 2^-40
  // Negated so that a NaN difference counts as apart.
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(a[i] - b[i]) < tolerance))
      return false;
  return true;
}

bool vector3::projectOntoLine(const vector3 &p, const vector3 &d, const vector3 &q, vector3 &out) {
  out = p + d * (q - p).dot(d);
  return true;
}

vector3 vector3::fromTransferRecord(const vector3 &a, bool crossed, bool referenceEnabled,
                                    const vector3 &r) {
  if (!referenceEnabled)
    return {};
  vector3 result = crossed ? cross(a, r) : a;
  result.normalize();
  return result;
}

matrix3x3 matrix3x3::identity() {
  matrix3x3 i;
  i.m[0] = i.m[4] = i.m[8] = 1.0;
  return i;
}

matrix3x3 matrix3x3::fromRows(const vector3 &r0, const vector3 &r1, const vector3 &r2) {
  matrix3x3 a;
  for (int j = 0; j < 3; ++j) {
    a(0, j) = r0[j];
    a(1, j) = r1[j];
    a(2, j) = r2[j];
  }
  return a;
}

matrix3x3 matrix3x3::inverse(const matrix3x3 &a) {
  // Cofactors of the first row serve twice: for the determinant and as the first column of the
  // inverse.
  const double c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  const double c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
  const double c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
  const double det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
  const double f = 1.0 / det;
  matrix3x3 r;
  r(0, 0) = c00 * f;
  r(0, 1) = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * f;
  r(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * f;
  r(1, 0) = c01 * f;
  r(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * f;
  r(1, 2) = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * f;
  r(2, 0) = c02 * f;
  r(2, 1) = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * f;
  r(2, 2) = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * f;
  return r;
}

matrix3x3 matrix3x3::transposed() const {
  matrix3x3 t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t(i, j) = (*this)(j, i);
  return t;
}

vector3 matrix3x3::operator*(const vector3 &x) const {
  return {row(0).dot(x), row(1).dot(x), row(2).dot(x)};
}

matrix3x3 matrix3x3::operator*(const matrix3x3 &b) const {
  matrix3x3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r(i, j) = (*this)(i, 0) * b(0, j) + (*this)(i, 1) * b(1, j) + (*this)(i, 2) * b(2, j);
  return r;
}

void triangle2D::bounds() {
  // All three corners must be set before this call.
  double minX = vertex[0]->x(), maxX = minX, minY = vertex[0]->y(), maxY = minY;
  for (int i = 1; i < 3; ++i) {
    minX = std::min(minX, vertex[i]->x());
    maxX = std::max(maxX, vertex[i]->x());
    minY = std::min(minY, vertex[i]->y());
    maxY = std::max(maxY, vertex[i]->y());
  }
  x = minX;
  y = minY;
  width = maxX - minX;
  height = maxY - minY;
}

bool vector3::sameBits(const vector3 &a, const vector3 &b) {
  // Unlike ==, this finds a NaN equal to an identical NaN.
  return std::memcmp(&a, &b, sizeof(vector3)) == 0;
}
