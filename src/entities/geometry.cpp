/*
 * Solves intersections, tangencies, bisectors and distances for lines, planes, spheres and circles
 * in 2D and 3D, and builds axes around a normal. Larger constructions reuse the small ones:
 * tangent circles come from crossings of bisectors or circles, and one 3D case is projected into a
 * plane, solved in 2D and mapped back. Directions and normals must be unit vectors wherever a dot
 * product stands for a length or is compared with 1. From a solver false means no solution, but
 * closestPointsOfLines returns true for parallel lines. Some solvers write outputs before they
 * return false, and some callers here use those values.
 */
#include "entities/geometry.h"

#include "entities/numeric.h"

#include <QRandomGenerator>
#include <cmath>

namespace {
// About 9.1e-13. The same bound is applied to lengths, squared lengths and products of unit
// vectors, so its geometric meaning varies: on a squared distance it stands for a distance of
// 2^-20.
const double zeroTol = std::ldexp(1.0, -40);
// About 9.5e-7: how far apart, per coordinate, the closest points of two 3D lines may lie while
// the lines still count as meeting.
const double meetTol = std::ldexp(1.0, -20);
// About 2.4e-4: the gap or overlap at which intersectCircles3D still takes two circles as
// touching.
const double touchTol = std::ldexp(1.0, -12);

// The right-handed cross product a x b.
vector3 crossRH(const vector3 &a, const vector3 &b) {
  // x cross y gives z here. vector3::cross takes its operands the other way round, so replacing
  // one by the other flips the resulting normal.
  return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
          a.x() * b.y() - a.y() * b.x()};
}

// Compares each coordinate by itself, so the tolerance is a box and not a ball; a NaN coordinate
// gives false.
bool sameWithin(const vector3 &a, const vector3 &b, double tol) {
  return std::fabs(a.x() - b.x()) < tol && std::fabs(a.y() - b.y()) < tol &&
         std::fabs(a.z() - b.z()) < tol;
}

// A quarter turn to the left: (1, 0) becomes (0, 1).
vector2 perp(const vector2 &v) {
  return {-v.y(), v.x()};
}

// The foot of q on the line (p, d) with unit d.
vector2 foot(const vector2 &p, const vector2 &d, const vector2 &q) {
  vector2 f;
  vector2::projectOntoLine(p, d, q, &f);
  return f;
}

double squared(double x) {
  return x * x;
}
} // namespace

namespace geometry {

// Needs unit vectors. Near zero 1 - cos(x) is about x * x / 2, so the bound accepts angles up to
// about 1.3e-6 radians.
bool isSameDirection(const vector3 &a, const vector3 &b) {
  return std::fabs(a.dot(b) - 1.0) < zeroTol;
}

bool isParallel(const vector3 &a, const vector3 &b) {
  return std::fabs(std::fabs(a.dot(b)) - 1.0) < zeroTol;
}

bool isPerpendicular(const vector3 &d, const vector3 &n) {
  // The part of n at right angles to d, scaled by d.d. It keeps the direction of n exactly when n
  // is perpendicular to d, which is what the parallel test then checks; n must be of unit length,
  // d need not be.
  vector3 t = n * d.dot(d) - d * d.dot(n);
  t.normalize();
  return isParallel(n, t);
}

bool intersectLines2D(const vector2 &p1, const vector2 &d1, const vector2 &p2, const vector2 &d2,
                      vector2 *out) {
  // The cross product of the directions, zero for parallel lines. Then the midpoint of the two
  // base points is written along with the false: it lies on the midline, and the tangent circle
  // solvers below ignore the return value and build on that point.
  const double k = d1.x() * d2.y() - d1.y() * d2.x();
  if (std::fabs(k) < zeroTol) {
    if (out)
      *out = (p1 + p2) * 0.5;
    return false;
  }
  // Crossing p1 + t * d1 = p2 + s * d2 with d2 removes s. For p1 (0, 0), d1 (1, 0), p2 (3, 4), d2
  // (0, 1): k = 1, t = 3, and the lines meet at (3, 0).
  const double t = (d2.y() * (p2.x() - p1.x()) - d2.x() * (p2.y() - p1.y())) / k;
  if (out)
    *out = p1 + d1 * t;
  return true;
}

bool intersectLinePlane(const vector3 &p, const vector3 &d, const vector3 &n, const vector3 &q,
                        vector3 *out) {
  const double t = n.dot(d);
  // A line within the plane counts as parallel too. Output is then p itself, which
  // lineCircleCrossing3D relies on.
  if (std::fabs(t) < zeroTol) {
    if (out)
      *out = p;
    return false;
  }
  if (out)
    *out = p + d * (n.dot(q - p) / t);
  return true;
}

// Returns true for parallel lines, not for success. Both directions must be unit vectors.
bool closestPointsOfLines(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                          const vector3 &d2, vector3 *out1, vector3 *out2) {
  const vector3 w = p1 - p2;
  const double a = d1.dot(d2);
  // 1 - a * a is the squared sine of the angle and the divisor below. Parallel lines have no
  // single closest pair, so p1 and its foot on the second line stand in, which still gives the
  // right distance between the lines.
  if (std::fabs(1.0 - a * a) < zeroTol) {
    if (out1)
      *out1 = p1;
    if (out2)
      vector3::projectOntoLine(p2, d2, p1, *out2);
    return true;
  }
  const double c = w.dot(d2);
  // Both parameters follow from the connecting segment being perpendicular to both lines. With p1
  // at the origin along x and p2 (3, 4, 5) along y: a = 0, c = -4, s = 3, t = -4, giving (3, 0, 0)
  // and (3, 0, 5).
  const double s = (a * c - d1.dot(w)) / (1.0 - a * a);
  const double t = c + a * s;
  if (out1)
    *out1 = p1 + d1 * s;
  if (out2)
    *out2 = p2 + d2 * t;
  return false;
}

bool intersectLines3D(const vector3 &p1, const vector3 &d1, const vector3 &p2, const vector3 &d2,
                      vector3 *out, bool *parallel) {
  vector3 q1, q2;
  const bool par = closestPointsOfLines(p1, d1, p2, d2, &q1, &q2);
  // Written before the lines are known to meet: parallel and skew lines also get the midpoint of
  // their closest points, with a false return.
  if (out)
    *out = (q1 + q2) * 0.5;
  if (parallel)
    *parallel = par;
  return !par && sameWithin(q1, q2, meetTol);
}

bool intersectLineSphere(const vector3 &p, const vector3 &d, const vector3 &c, double r,
                         vector3 *out1, vector3 *out2, bool *tangent) {
  const vector3 w = p - c;
  const double u = d.dot(w);
  // A quarter of the discriminant of |w + t * d| = r with unit d. From p (-5, 0, 0) along x to a
  // sphere of radius 3 at the origin: u = -5, D = 25 - 16 = 9, t = 2 and 8.
  const double D = u * u - (w.dot(w) - r * r);
  double t1, t2;
  if (std::fabs(D) < zeroTol) {
    if (tangent)
      *tangent = true;
    t1 = t2 = -u;
  } else {
    if (tangent)
      *tangent = false;
    if (D < 0)
      return false;
    t1 = -u - std::sqrt(D);
    t2 = -u + std::sqrt(D);
  }
  // The smaller parameter goes to out1, so out1 comes first along d and reversing d swaps the two
  // points.
  if (out1)
    *out1 = p + d * std::fmin(t1, t2);
  if (out2)
    *out2 = p + d * std::fmax(t1, t2);
  return true;
}

bool intersectLineCircle3D(const vector3 &p, const vector3 &d, const vector3 &c, const vector3 &n,
                           double r, vector3 *out1, vector3 *out2, bool *tangent) {
  // Cuts the sphere with the circle's centre and radius; its points lie on the circle when the
  // line runs in the circle's plane. They and the tangent flag are already written when the
  // direction test below returns false.
  if (!intersectLineSphere(p, d, c, r, out1, out2, tangent))
    return false;
  return isPerpendicular(d, n);
}

bool lineCircleCrossing3D(const vector3 &p, const vector3 &d, const vector3 &c, const vector3 &n,
                          double r, vector3 *outCrossing, vector3 *outPoint) {
  vector3 x;
  intersectLinePlane(p, d, n, c, &x); // a parallel line keeps its own point
  if (outCrossing)
    *outCrossing = x;
  // A crossing at the centre has no nearest circle point, as every direction is equally good. The
  // crossing itself has been written by then.
  if (sameWithin(x, c, zeroTol))
    return false;
  vector3 u = x - c;
  u.normalize();
  if (outPoint)
    *outPoint = c + u * std::fabs(r);
  return true;
}

bool nearestCirclePointToLine3D(const vector3 &p, const vector3 &d, const vector3 &c,
                                const vector3 &n, double r, vector3 *outCrossing,
                                vector3 *outPoint) {
  // Called without output, only to turn parallel lines away: lineCircleCrossing3D would accept
  // them and work from p.
  if (!intersectLinePlane(p, d, n, c, nullptr))
    return false;
  return lineCircleCrossing3D(p, d, c, n, r, outCrossing, outPoint);
}

bool intersectCircles2D(const vector2 &c1, double r1, const vector2 &c2, double r2, vector2 *out1,
                        vector2 *out2) {
  const vector2 v = c2 - c1;
  const double L = v.dot(v);
  if (L < zeroTol)
    return false;
  const double a1 = std::fabs(r1), a2 = std::fabs(r2);
  // The distance is snapped to the sum or the difference of the radii when within tolerance, so
  // that rounding doesn't turn a tangency into a miss.
  double e = std::sqrt(L);
  if (std::fabs(e - (a1 + a2)) < zeroTol)
    e = a1 + a2;
  const double f = std::fabs(a1 - a2);
  if (std::fabs(e - f) < zeroTol)
    e = f;
  // Too far apart or one inside the other. The negated form also rejects NaN.
  if (!(f <= e && e <= a1 + a2))
    return false;
  vector2 u = v;
  u.normalize();
  // m runs from c1 to the common chord, h is half the chord. Two circles of radius 5 with centres
  // (0, 0) and (8, 0) give m = 4, h = 3 and the points (4, 3) and (4, -3). At a tangency rounding
  // can make arg slightly negative, hence the clamp to 0.
  const double m = (a1 * a1 - a2 * a2 + e * e) / (2 * e);
  const double arg = a1 * a1 - m * m;
  double h = arg >= 0 ? std::sqrt(arg) : 0.0;
  // Radii of opposite sign swap out1 and out2; otherwise out1 lies to the left of the way from c1
  // to c2. centreTangentToTwoCircles2D passes R - r with its sign, so this decides which centre
  // its choice picks.
  if ((r1 < 0 && r2 > 0) || (r1 > 0 && r2 < 0))
    h = -h;
  const vector2 M = c1 + u * m;
  if (out1)
    *out1 = M + perp(u) * h;
  if (out2)
    *out2 = M - perp(u) * h;
  return true;
}

bool centreTangentToTwoCircles2D(const vector2 &c1, double r1, const vector2 &c2, double r2,
                                 double R, bool flag1, bool flag2, bool choice, vector2 *out) {
  // The centre sought lies R + r from a circle touched from outside and |R - r| from one touched
  // from inside, so it is a crossing of two circles around c1 and c2.
  const double radius1 = flag1 ? R - r1 : R + r1;
  const double radius2 = flag2 ? R - r2 : R + r2;
  vector2 a, b;
  if (!intersectCircles2D(c1, radius1, c2, radius2, &a, &b))
    return false;
  if (out)
    *out = choice ? b : a;
  return true;
}

bool tangentsFromPointToCircle2D(const vector2 &c, double r, const vector2 &p, vector2 *out1,
                                 vector2 *out2) {
  const vector2 v = p - c;
  // The squared length of the tangent; negative when p is inside the circle. A point on the circle
  // is turned away below as well.
  const double q = v.dot(v) - r * r;
  if (q < 0)
    return false;
  const double t = std::sqrt(q);
  if (std::fabs(t) < zeroTol || std::fabs(r) < zeroTol)
    return false;
  const double e = t / r;
  // g equals |v|^2 / r, so r / g scales by r^2 / |v|^2. With r = 3 and p 5 along x from the
  // centre: t = 4, e = 4/3, r / g = 9/25, contacts (1.8, 2.4) and (1.8, -2.4).
  const double g = r + t * e;
  if (out1)
    *out1 = c + vector2(v.x() - v.y() * e, v.y() + v.x() * e) * (r / g);
  if (out2)
    *out2 = c + vector2(v.x() + v.y() * e, v.y() - v.x() * e) * (r / g);
  return true;
}

bool tangentsOfTwoCircles2D(const vector2 &c1, double r1, const vector2 &c2, double r2, bool flag1,
                            bool flag2, vector2 *out1, vector2 *out2) {
  // A negative radius flips its flag. Equal sides then give an outer tangent, unequal ones a
  // tangent crossing between the circles; s1 alone decides whether the normal N points left
  // (false) or right of the way from c1 to c2.
  const bool s1 = r1 < 0 ? !flag1 : flag1;
  const bool s2 = r2 < 0 ? !flag2 : flag2;
  const double a1 = std::fabs(r1), a2 = std::fabs(r2);
  const double o = s1 == s2 ? a2 - a1 : a1 + a2;
  const double dx = c2.x() - c1.x(), dy = c2.y() - c1.y();
  const double q = dx * dx + dy * dy - o * o;
  if (!(q > 0))
    return false;
  // Adds up to the squared centre distance again, which makes N a unit vector.
  const double T = o * o + q;
  if (std::fabs(T) < zeroTol)
    return false;
  const double k = std::sqrt(q);
  double w, v;
  if (!s1 && !s2) {
    w = (dx * o + dy * k) / T;
    v = (dx * k - dy * o) / T;
  } else if (!s1 && s2) {
    w = (dy * k - dx * o) / T;
    v = (dx * k + dy * o) / T;
  } else if (s1 && !s2) {
    w = (-dx * o - dy * k) / T;
    v = (dy * o - dx * k) / T;
  } else {
    w = (dx * o - dy * k) / T;
    v = (-dx * k - dy * o) / T;
  }
  // The unit normal of the tangent line. For radii 1 and 4 with centres 5 apart on x and both
  // flags false: o = 3, k = 4, N = (-0.6, 0.8), contacts (-0.6, 0.8) and (2.6, 3.2).
  const vector2 N(-w, v);
  if (out1)
    *out1 = c1 + N * a1;
  if (out2)
    *out2 = s1 == s2 ? c2 + N * a2 : c2 - N * a2;
  return true;
}

bool intersectCircles3D(const vector3 &c1, const vector3 &na, double r1, const vector3 &c2,
                        const vector3 &nb, double r2, vector3 *out1, vector3 *out2,
                        bool *touching) {
  if (!isParallel(na, nb))
    return false;
  const vector3 v = c2 - c1;
  if (v.dot(v) < zeroTol && std::fabs(v.dot(na)) < zeroTol)
    return false;
  const double e = std::sqrt(v.dot(v));
  // The gap between the circles: positive when apart, negative when overlapping. Within 2^-12 it
  // becomes 0, and only that outer contact is reported as touching. The clamp of h below then
  // covers a small positive gap.
  double g = e - (std::fabs(r1) + std::fabs(r2));
  if (std::fabs(g) < touchTol)
    g = 0;
  else if (g > 0)
    return false;
  if (std::fabs(r1 - r2) - e >= zeroTol)
    return false;
  const double m = (r1 * r1 - r2 * r2 + e * e) / (2 * e);
  const double arg = r1 * r1 - m * m;
  const double h = arg >= 0 ? std::sqrt(arg) : 0.0;
  vector3 k = vector3::cross(na, v);
  k.normalize();
  const vector3 M = c1 + v * (m / e);
  if (out1)
    *out1 = M + k * h;
  if (out2)
    *out2 = M - k * h;
  if (touching)
    *touching = std::fabs(g) < zeroTol;
  return true;
}

// Reverses a and b in place when flagged, so callers that need the originals pass copies. Both
// must be unit vectors.
void bisector2D(vector2 &a, vector2 &b, bool flagA, bool flagB, vector2 *out) {
  if (flagA)
    a = a * -1.0;
  if (flagB)
    b = b * -1.0;
  double g;
  // Both quotients equal the tangent of half the angle from a to b; the one with the larger
  // divisor is used to stay clear of a division by nearly zero. For a (1, 0) and b (0, 1) g = 1,
  // and a turned by it is (1, 1) before normalising.
  if (std::fabs(b.x() + a.x()) > std::fabs(b.y() + a.y()))
    g = (b.y() - a.y()) / (b.x() + a.x());
  else
    g = (a.x() - b.x()) / (b.y() + a.y());
  if (out) {
    vector2 r(a.x() - a.y() * g, a.y() + a.x() * g);
    r.normalize();
    *out = r;
  }
}

bool circleTangentToThreeLines2D(const vector2 &p1, const vector2 &d1, const vector2 &p2,
                                 const vector2 &d2, const vector2 &p3, const vector2 &d3, bool f1,
                                 bool f2, bool f3, vector2 *outCentre, double *outRadius) {
  vector2 x12, x13, b12, b13;
  // The return values are ignored on purpose: for parallel lines the point written is on their
  // midline, where the centre has to lie.
  intersectLines2D(p1, d1, p2, d2, &x12);
  intersectLines2D(p1, d1, p3, d3, &x13);
  vector2 a = d1, b = d2;
  bisector2D(a, b, f1, f2, &b12);
  // Reloaded because bisector2D may have reversed a.
  a = d1;
  b = d3;
  bisector2D(a, b, f1, f3, &b13);
  vector2 centre;
  if (!intersectLines2D(x12, b12, x13, b13, &centre))
    return false;
  if (outCentre)
    *outCentre = centre;
  if (outRadius)
    *outRadius = (foot(p1, d1, centre) - centre).length();
  return true;
}

bool circleTangentToTwoLinesThroughPoint2D(const vector2 &p1, const vector2 &d1, const vector2 &p2,
                                           const vector2 &d2, const vector2 &q, bool choice,
                                           vector2 *outCentre, double *outRadius) {
  vector2 X, b;
  intersectLines2D(p1, d1, p2, d2, &X);
  vector2 a1 = d1, a2 = d2;
  bisector2D(a1, a2, false, false, &b);
  const vector2 n = perp(b);
  const vector2 F = foot(X, b, q);
  // The mirror image of q in the bisector. A circle centred on the bisector that passes through q
  // passes through this point too.
  const vector2 qm = q + (F - q) * 2.0;
  vector2 Y;
  intersectLines2D(p1, d1, F, n, &Y);
  // The power of the point Y: the squared tangent length from Y equals the product of its
  // distances to q and qm. For the x and y axes and q (1, 2): qm = (2, 1), Y = (3, 0), A = 2, so
  // the contacts are (5, 0) and (1, 0), with radii 5 and 1.
  const double A = std::sqrt((Y - q).length() * (Y - qm).length());
  vector2 T, lineDir;
  if (A < zeroTol) {
    // Here q is itself the contact on the first line, or its mirror image is, so choice selects
    // between the two bisectors instead of between two contacts.
    T = Y;
    lineDir = choice ? n : b;
  } else {
    T = choice ? Y + d1 * A : Y - d1 * A;
    lineDir = b;
  }
  vector2 centre;
  intersectLines2D(X, lineDir, T, perp(d1), &centre);
  if (outCentre)
    *outCentre = centre;
  if (outRadius)
    *outRadius = (T - centre).length();
  return true;
}

bool circleTangentToTwoLinesAndCircle2D(const vector2 &p1, vector2 &d1, const vector2 &p2,
                                        vector2 &d2, const vector2 &c, double R, bool flag1,
                                        bool flag2, bool choice, vector2 *outCentre,
                                        double *outRadius) {
  if (flag1)
    d1 = d1 * -1.0;
  if (flag2)
    d2 = d2 * -1.0;
  const double a = std::fabs(R);
  // Shrinks the given circle to its centre: the first line moves |R| to its right, the second |R|
  // to its left, and a circle through c tangent to the moved lines shares its centre with the one
  // sought. The flags, which reverse the caller's directions, thereby set the side.
  const vector2 q1 = p1 + vector2(d1.y(), -d1.x()) * a;
  const vector2 q2 = p2 + vector2(-d2.y(), d2.x()) * a;
  vector2 X;
  double rho = 0;
  circleTangentToTwoLinesThroughPoint2D(q1, d1, q2, d2, c, choice, &X, &rho);
  const vector2 f1 = foot(p1, d1, X) - X, f2 = foot(p2, d2, X) - X;
  const double e1 = f1.dot(f1), e2 = f2.dot(f2);
  // Undoes the shift. For the two axes, R = 1, c (0, 1) and choice true, the moved lines give
  // centre (4, 4) and rho = 5; e1 = 16 is less than 25, so the radius is 4.
  const double s = rho * rho > e1 ? -a : a;
  if (std::fabs(e1 - e2) >= meetTol)
    return false;
  if (outCentre)
    *outCentre = X;
  if (outRadius)
    *outRadius = std::fabs(rho + s);
  return true;
}

bool circleTangentToTwoLinesAndCircle3D(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                                        const vector3 &d2, const vector3 &n, const vector3 &c,
                                        double R, bool flag1, bool flag2, bool choice,
                                        vector3 *outCentre, double *outRadius) {
  vector3 O;
  // Only the point is used: for parallel lines it is a midpoint that serves as origin just as
  // well.
  intersectLines3D(p1, d1, p2, d2, &O, nullptr);
  vector3 ax2 = crossRH(n, d1);
  ax2.normalize();
  auto point = [&](const vector3 &p) {
    const vector3 r = p - O;
    return vector2(r.dot(d1), r.dot(ax2));
  };
  auto dir = [&](const vector3 &d) { return vector2(d.dot(d1), d.dot(ax2)); };
  // Local copies, since the 2D solver reverses its directions in place; d1 and d2 stay as given.
  vector2 e1 = dir(d1), e2 = dir(d2), centre;
  double radius = 0;
  if (!circleTangentToTwoLinesAndCircle2D(point(p1), e1, point(p2), e2, point(c), R, flag1, flag2,
                                          choice, &centre, &radius))
    return false;
  if (outCentre)
    *outCentre = O + d1 * centre.x() + ax2 * centre.y();
  if (outRadius)
    *outRadius = radius;
  return true;
}

bool circleTangentToLineAndTwoCircles2D(const vector2 &p, vector2 &d, const vector2 &c1, double r1,
                                        const vector2 &c2, double r2, bool flagLine, bool flag1,
                                        bool flag2, vector2 *outCentre, double *outRadius) {
  if (flagLine)
    d = d * -1.0;
  const vector2 N(d.y(), -d.x());
  const double s1 = flag1 ? -r1 : r1;
  const double s2 = flag2 ? -r2 : r2;
  // Tangency to a circle gives t^2 + H * t + E + 2 * K * F = 0, with t the contact's position
  // along d and K the signed radius. B is F for the second circle; the ratio G eliminates K and
  // leaves a quadratic in t.
  const double B = s2 + N.dot(c2 - p);
  if (std::fabs(2 * B) < zeroTol)
    return false;
  const double F = s1 + N.dot(c1 - p);
  const double G = F / B;
  if (std::fabs(1 - G) < zeroTol)
    return false;
  const double H = 2 * d.dot(p - c1);
  const double J = (H - 2 * d.dot(p - c2) * G) / (1 - G);
  const double E = (p - c1).dot(p - c1) - r1 * r1;
  const double Q = J * J / 4 - (E - G * ((p - c2).dot(p - c2) - r2 * r2)) / (1 - G);
  if (Q < 0)
    return false;
  // The larger root is taken; K then follows from the first circle's equation.
  const double t = std::sqrt(Q) - J / 2;
  const double K = (-t * t - H * t - E) / (2 * F);
  if (outCentre)
    *outCentre = p + d * t + vector2(-d.y(), d.x()) * K;
  if (outRadius)
    *outRadius = std::fabs(K);
  return true;
}

bool apolloniusCircle2D(const vector2 &c1, double r1, const vector2 &c2, double r2,
                        const vector2 &c3, double r3, bool f1, bool f2, bool f3, vector2 *outCentre,
                        double *outRadius) {
  // Signed radii turn each tangency into |X - c| = |R + s|. Subtracting the equations pairwise
  // removes the squares and leaves two equations linear in X and R.
  const double s1 = f1 ? r1 : -r1, s2 = f2 ? r2 : -r2, s3 = f3 ? r3 : -r3;
  const double N = 2 * (c1.x() - c2.x()), h = 2 * (c1.y() - c2.y());
  const double e = 2 * (c1.x() - c3.x()), o = 2 * (c1.y() - c3.y());
  const double w = 2 * (s1 - s2), b = 2 * (s1 - s3);
  const double k1 = c1.dot(c1) - s1 * s1;
  const double H = k1 - (c2.dot(c2) - s2 * s2);
  const double K = k1 - (c3.dot(c3) - s3 * s3);
  const double det = N * o - h * e;
  vector2 X;
  double R;
  if (std::fabs(det) >= zeroTol) {
    // The centre as a linear function of the radius, X = (x0 + W * R, y0 + P * R); put into the
    // first circle's equation it gives the quadratic for R.
    const double x0 = (o * H - h * K) / det, y0 = (N * K - e * H) / det;
    const double W = (h * b - o * w) / det, P = (e * w - N * b) / det;
    const double Y = W * W + P * P - 1;
    if (std::fabs(Y) < zeroTol)
      return false;
    const double Z = 2 * ((x0 - c1.x()) * W + (y0 - c1.y()) * P - s1) / Y;
    const vector2 r0 = vector2(x0, y0) - c1;
    const double Q = Z * Z / 4 - (r0.dot(r0) - s1 * s1) / Y;
    if (Q < 0)
      return false;
    R = -Z / 2 - std::sqrt(Q);
    X = vector2(x0 + W * R, y0 + P * R);
  } else {
    // Collinear centres make the two linear equations proportional in X, so subtracting lambda
    // times one from the other gives R alone. The centre is then a crossing of two circles, picked
    // by the sign of R.
    const double lambda = std::fabs(e) > std::fabs(o) ? N / e : h / o;
    if (std::fabs(w - lambda * b) < zeroTol)
      return false;
    R = (H - lambda * K) / (w - lambda * b);
    vector2 a, bb;
    intersectCircles2D(c1, std::fabs(s1 + R), c2, std::fabs(R + s2), &a, &bb);
    X = R >= 0 ? a : bb;
  }
  // Checks the candidate against all three circles; the collinear branch neither tests whether its
  // crossing exists nor uses the third circle to place X.
  auto fits = [&](const vector2 &c, double s) {
    return isNegligible((X - c).dot(X - c) - squared(R + s), -10);
  };
  if (!(fits(c1, s1) && fits(c2, s2) && fits(c3, s3)))
    return false;
  if (outCentre)
    *outCentre = X;
  if (outRadius)
    *outRadius = std::fabs(R);
  return true;
}

bool bisector3D(const vector3 &p1, vector3 &d1, const vector3 &p2, vector3 &d2, int flags,
                vector3 *outPoint, vector3 *outDir) {
  // Bits 1 and 2 reverse the caller's directions in place; bit 4 asks for the normal of the lines'
  // plane instead of the bisector within it.
  if (flags & 1)
    d1 = -d1;
  if (flags & 2)
    d2 = -d2;
  vector3 q1, q2;
  const bool parallel = closestPointsOfLines(p1, d1, p2, d2, &q1, &q2);
  if (outPoint)
    *outPoint = (q1 + q2) * 0.5;
  if (parallel) {
    vector3 m = crossRH(d1, q2 - p1);
    m.normalize();
    // Opposite directions have no sum to bisect, so the direction from the first line straight
    // across to the second is given.
    if (outDir)
      *outDir = (flags & 4) ? m : isSameDirection(d1, d2) ? d1 : vector3::cross(d1, m);
    return true;
  }
  if (!sameWithin(q1, q2, zeroTol))
    return false;
  if (outDir) {
    vector3 r = (flags & 4) ? crossRH(d1, d2) : d1 + d2;
    r.normalize();
    *outDir = r;
  }
  return true;
}

bool circleTangentToTwoLines3D(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                               const vector3 &d2, double r, bool flag1, bool flag2,
                               vector3 *outCentre, vector3 *outNormal) {
  vector3 X;
  if (!intersectLines3D(p1, d1, p2, d2, &X, nullptr))
    return false;
  vector3 e1 = flag1 ? -d1 : d1, e2 = flag2 ? -d2 : d2;
  // Lines accepted as meeting within 2^-20 may still be skew beyond 2^-40,
  // where the bisector gives no direction: the sum of the directions is the
  // same bisector, and leaves no zero direction to divide by.
  vector3 b = e1 + e2;
  b.normalize();
  bisector3D(p1, e1, p2, e2, 0, nullptr, &b);
  // With unit e1 and b its length is the sine of half the angle between the lines, so the centre
  // lies |r| / s along b. Perpendicular lines and r = 1 give s = 0.707 and a distance of 1.414.
  const vector3 n = crossRH(e1, b);
  const double s = n.length();
  if (s < zeroTol)
    return false;
  if (outCentre)
    *outCentre = X + b * std::fabs(r / s);
  if (outNormal && s >= zeroTol)
    *outNormal = n * (1.0 / s);
  return true;
}

double distancePointLine(const vector3 &o, const vector3 &d, const vector3 &p) {
  const vector3 v = p - o;
  return (v - d * v.dot(d)).length();
}

bool pointTowardsLine(const vector3 &p, const vector3 &d, double r, const vector3 &q,
                      vector3 *out) {
  // The foot: where the line crosses the plane through p normal to d.
  vector3 f = q;
  // Dividing by d.d lets d have any length; a zero d leaves q itself as the target.
  if (std::fabs(d.dot(d)) >= zeroTol)
    f = q + d * ((p - q).dot(d) / d.dot(d));
  if (sameWithin(f, p, zeroTol))
    return false;
  vector3 u = f - p;
  if (u.length() >= zeroTol)
    u = u * (1.0 / u.length());
  if (out)
    *out = p + u * std::fabs(r);
  return true;
}

double distanceTowardsLine(const vector3 &p, const vector3 &d, double r, const vector3 &q) {
  vector3 at;
  // Measures to q, not to the line; 0 also stands for p lying on the line.
  return pointTowardsLine(p, d, r, q, &at) ? (at - q).length() : 0.0;
}

double distanceBetweenLines(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                            const vector3 &d2) {
  vector3 a, b;
  closestPointsOfLines(p1, d1, p2, d2, &a, &b);
  return (a - b).length();
}

bool isOppositeDirection(const vector3 &a, const vector3 &b) {
  return std::fabs(a.dot(b) + 1.0) < zeroTol;
}

bool isSameDirection2D(const vector2 &a, const vector2 &b) {
  return std::fabs(a.dot(b) - 1.0) < zeroTol;
}

bool isOppositeDirection2D(const vector2 &a, const vector2 &b) {
  return std::fabs(a.dot(b) + 1.0) < zeroTol;
}

void perpendicularBasis(const vector3 &n, vector3 *v, vector3 *u) {
  // With a NaN component each comparison below would be false and the random search would never
  // end.
  if (!std::isfinite(n.x()) || !std::isfinite(n.y()) || !std::isfinite(n.z())) {
    // No direction qualifies against such a normal: no axes.
    if (v)
      *v = vector3();
    if (u)
      *u = vector3();
    return;
  }
  // The first fixed direction at least 60 degrees away from n.
  const vector3 candidates[] = {vector3(1, 0, 0), vector3(0, 0, 1), vector3(0, 1, 0)};
  vector3 c;
  bool chosen = false;
  // For n = (0, 0, 1) the x axis qualifies at once, giving v = (1, 0, 0) and u = (0, 1, 0). For n
  // along (1, 1, 1) all three products are 0.577, so the random search runs and the axes can
  // differ from call to call.
  for (const vector3 &candidate : candidates)
    if (std::fabs(n.dot(candidate)) <= 0.5) {
      c = candidate;
      chosen = true;
      break;
    }
  // Random components are never negative: near a space diagonal no such
  // candidate lies that far away, so any that is not too close will do.
  while (!chosen) {
    QRandomGenerator *random = QRandomGenerator::global();
    c = vector3((random->generate() & 255) / 256.0, (random->generate() & 255) / 256.0,
                (random->generate() & 255) / 256.0);
    c.normalize();
    chosen = std::fabs(n.dot(c)) > 0.5;
  }
  // n x c and u x n in the usual right-handed sense (cross(a, b) is b x a).
  vector3 second = vector3::cross(c, n);
  second.normalize();
  vector3 first = vector3::cross(n, second);
  first.normalize();
  if (v)
    *v = first;
  if (u)
    *u = second;
}

} // namespace geometry

// Fills a column-major 4x4 matrix with a, b and n as its first three columns and no translation,
// narrowed to float.
void frameMatrix(const vector3 &a, const vector3 &b, const vector3 &n, float out[16]) {
  const vector3 *columns[3] = {&a, &b, &n};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r)
      out[4 * c + r] = float((*columns[c])[r]);
    out[4 * c + 3] = 0.0f;
  }
  out[12] = out[13] = out[14] = 0.0f;
  out[15] = 1.0f;
}
