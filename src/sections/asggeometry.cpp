/*
 * Reduces touching circles to plain intersections: the line is moved sideways by the wanted radius
 * and the circle resized by it, so the centre lies where the two meet. For two lines the centre is
 * found along the bisector from their crossing. Directions must be unit vectors, as nothing here
 * normalizes them.
 */
#include "sections/asggeometry.h"

#include "entities/geometry.h"

#include <cmath>

namespace geometry {
bool intersectLineCircle2D(const vector2 &p, const vector2 &d, const vector2 &c, double r,
                           vector2 *first, vector2 *second) {
  const vector2 h = p - c;
  const double l = h.dot(d);
  double q = l * l - (h.dot(h) - r * r);
  if (std::fabs(q) < std::ldexp(1.0, -20))
    q = 0;
  else if (q < 0)
    return false;
  const double root = std::sqrt(q);
  if (first)
    *first = p + d * (-l - root);
  if (second)
    *second = p + d * (-l + root);
  return true;
}

bool centreTangentToLineAndCircle2D(const vector2 &p, const vector2 &d, const vector2 &c, double r1,
                                    double r, bool flipLine, bool inner, bool second,
                                    vector2 *out) {
  const vector2 dir = flipLine ? d * -1.0 : d;
  const double a = std::fabs(r);
  const vector2 shifted = p + vector2(-dir.y(), dir.x()) * a;
  vector2 s1, s2;
  // The radius passed on may be negative, as only its square is used: inside a circle of 5, a
  // radius of 2 gives -3, a centre 3 away.
  if (!intersectLineCircle2D(shifted, dir, c, (inner ? -r1 : r1) + a, &s1, &s2))
    return false;
  if (out)
    *out = second ? s2 : s1;
  return true;
}

bool centreTangentToTwoLines2D(const vector2 &pa, const vector2 &da, const vector2 &pb,
                               const vector2 &db, double r, bool flipA, bool flipB, vector2 *out) {
  vector2 x;
  if (!intersectLines2D(pa, da, pb, db, &x))
    return false;
  vector2 a = da, b = db, bis;
  bisector2D(a, b, flipA, flipB, &bis);
  const vector2 dA = flipA ? da * -1.0 : da;
  // Dividing by the cross product puts the centre exactly |r| from the first line.
  if (out)
    *out = x + bis * std::fabs(r / (bis.x() * dA.y() - bis.y() * dA.x()));
  return true;
}

bool isParallel2D(const vector2 &a, const vector2 &b) {
  return std::fabs(std::fabs(a.dot(b)) - 1) < std::ldexp(1.0, -40);
}
} // namespace geometry
