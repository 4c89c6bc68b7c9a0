/*
 * Solves tangency and intersection problems for circles and lines in space. Some functions build a
 * frame in the plane of the problem, hand flat coordinates to a planar solver and carry its answer
 * back; others intersect offset lines or enlarged circles on which the centre must lie. Functions
 * given no plane normal derive one and return it. Outputs are written only after success, so a
 * refusal leaves the caller's values as they were.
 */
#include "expressions/constructionsolvers.h"

#include "entities/geometry.h"
#include "expressions/constructionstack.h"

#include <cmath>

using constructionMath::cross;
using constructionMath::unit;

namespace {
// A two-dimensional frame of a plane: origin o, axes u and v.
struct planeFrame {
  vector3 o, u, v;
  // Positions lose the origin, directions do not. The part along the plane's normal drops out, so
  // point followed by back projects x onto the plane, provided u and v are perpendicular unit
  // vectors.
  vector2 point(const vector3 &x) const { return direction(x - o); }
  vector2 direction(const vector3 &d) const { return {u.dot(d), v.dot(d)}; }
  vector3 back(const vector2 &x) const { return o + u * x.x() + v * x.y(); }
};
} // namespace

namespace geometry {

bool apolloniusCircle3D(const vector3 &c1, const vector3 &c2, const vector3 &c3, double r1,
                        double r2, double r3, const vector3 &n, bool f1, bool f2, bool f3,
                        vector3 *outCentre, double *outRadius) {
  planeFrame f;
  f.o = c1;
  // v comes first so that u lies in the plane even if c2 does not: n = (0, 0, 1) and c2 - c1 = (2,
  // 0, 1) give v = (0, 1, 0) and u = (1, 0, 0).
  f.v = unit(cross(n, c2 - c1));
  f.u = unit(cross(f.v, n));
  vector2 centre;
  double radius = 0;
  if (!apolloniusCircle2D(f.point(c1), r1, f.point(c2), r2, f.point(c3), r3, f1, f2, f3, &centre,
                          &radius))
    return false;
  *outCentre = f.back(centre);
  *outRadius = radius;
  return true;
}

bool circleThroughThreePoints3D(const vector3 &p1, const vector3 &p2, const vector3 &p3,
                                vector3 *outCentre, vector3 *outNormal, double *outRadius) {
  const vector3 n = unit(cross(p2 - p1, p3 - p1));
  // With radius 0 the condition becomes equal distance from the three points, and the flags cannot
  // matter because +0 and -0 are the same distance.
  if (!apolloniusCircle3D(p1, p2, p3, 0, 0, 0, n, false, false, false, outCentre, outRadius))
    return false;
  *outNormal = n;
  return true;
}

bool centreTangentToLineAndCircle3D(const vector3 &p, const vector3 &d, const vector3 &c,
                                    const vector3 &n, double R, double r, bool reverse, bool negate,
                                    bool second, vector3 *outCentre) {
  const vector3 dd = reverse ? -d : d;
  const double RR = negate ? -R : R;
  const double a = std::fabs(r);
  vector3 q1, q2;
  bool tangent = false;
  // The centre lies on the line shifted by a along dd x n, so reversing d also changes the side.
  // With R = 5 and r = 2 the radius passed is 7, for touching from outside, or -3 with negate,
  // whose size is the centre distance for touching inside.
  if (!intersectLineCircle3D(p + cross(dd, n) * a, dd, c, n, RR + a, &q1, &q2, &tangent))
    return false;
  *outCentre = second ? q2 : q1;
  return true;
}

bool tangentsFromPointToCircle3D(const vector3 &c, double r, const vector3 &p, const vector3 &n,
                                 vector3 *t1, vector3 *t2) {
  planeFrame f;
  f.o = c;
  // p falls on the positive u axis and v points towards n x (p - c), which fixes the order of t1
  // and t2.
  f.u = unit(p - c);
  f.v = unit(cross(n, f.u));
  vector2 a, b;
  if (!tangentsFromPointToCircle2D(vector2(0, 0), r, f.point(p), &a, &b))
    return false;
  *t1 = f.back(a);
  *t2 = f.back(b);
  return true;
}

bool circleTangentToThreeLines3D(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                                 const vector3 &d2, const vector3 &p3, const vector3 &d3, bool f1,
                                 bool f2, bool f3, vector3 *outCentre, vector3 *outNormal,
                                 double *outRadius) {
  // The direction less parallel to d1 spans the plane with it.
  const vector3 &x = std::fabs(d1.dot(d3)) <= std::fabs(d1.dot(d2)) ? d3 : d2;
  // The comparison above ranks angles only if d2 and d3 are equally long. The three lines must be
  // coplanar, since projection into this plane hides any distance from it.
  const vector3 n = unit(cross(d1, x));
  planeFrame f;
  f.o = p1;
  f.u = d1;
  f.v = unit(cross(n, d1));
  vector2 centre;
  double radius = 0;
  if (!circleTangentToThreeLines2D(f.point(p1), f.direction(d1), f.point(p2), f.direction(d2),
                                   f.point(p3), f.direction(d3), f1, f2, f3, &centre, &radius))
    return false;
  *outCentre = f.back(centre);
  *outNormal = n;
  *outRadius = radius;
  return true;
}

bool circleTangentToLineAndTwoCircles3D(const vector3 &p, const vector3 &d, const vector3 &c1,
                                        const vector3 &c2, double r1, double r2, const vector3 &n,
                                        bool f1, bool f2, bool f3, vector3 *outCentre,
                                        double *outRadius) {
  planeFrame f;
  f.o = p;
  f.u = d;
  f.v = unit(cross(n, d));
  vector2 direction = f.direction(d);
  vector2 centre;
  double radius = 0;
  if (!circleTangentToLineAndTwoCircles2D(vector2(0, 0), direction, f.point(c1), r1, f.point(c2),
                                          r2, f1, f2, f3, &centre, &radius))
    return false;
  *outCentre = f.back(centre);
  *outRadius = radius;
  return true;
}

bool circleTangentToLineThroughTwoPoints3D(const vector3 &p, const vector3 &d, const vector3 &a,
                                           const vector3 &b, bool f, vector3 *outCentre,
                                           vector3 *outNormal, double *outRadius) {
  const vector3 wa = unit(a - p), wb = unit(b - p);
  // A point on the line gives a direction parallel to d, which spans no plane. With dot products 1
  // for wa and 0.6 for wb, wb is taken.
  const vector3 &w = std::fabs(wa.dot(d)) < std::fabs(wb.dot(d)) ? wa : wb;
  const vector3 n = unit(cross(d, w));
  if (!circleTangentToLineAndTwoCircles3D(p, d, a, b, 0, 0, n, f, false, false, outCentre,
                                          outRadius))
    return false;
  *outNormal = n;
  return true;
}

bool tangentsOfTwoCircles3D(const vector3 &c1, const vector3 &c2, double r1, double r2,
                            const vector3 &n, bool f1, bool f2, vector3 *t1, vector3 *t2) {
  planeFrame f;
  f.o = c1;
  // The second centre lands on the positive u axis, at its distance from the first.
  f.u = unit(c2 - c1);
  f.v = unit(cross(n, f.u));
  vector2 a, b;
  if (!tangentsOfTwoCircles2D(vector2(0, 0), r1, f.point(c2), r2, f1, f2, &a, &b))
    return false;
  *t1 = f.back(a);
  *t2 = f.back(b);
  return true;
}

bool tangentPointsAcrossDirection3D(const vector3 &c, double r, const vector3 &a, const vector3 &n,
                                    vector3 *t1, vector3 *t2, vector3 *tangentDirection) {
  // A direction leaving the circle's plane would put t1 and t2 outside that plane. They are at
  // distance r from c only if a has length 1.
  if (!isPerpendicular(a, n))
    return false;
  *t1 = c + a * r;
  *t2 = c - a * r;
  *tangentDirection = unit(cross(n, a));
  return true;
}

bool tangentPointsAlongDirection3D(const vector3 &c, double r, const vector3 &a, const vector3 &n,
                                   vector3 *t1, vector3 *t2) {
  if (!isPerpendicular(a, n))
    return false;
  // The radius to a tangent point is perpendicular to the tangent, hence the turn by a right
  // angle: n = (0, 0, 1), a = (1, 0, 0) and r = 2 give c + (0, 2, 0) and c - (0, 2, 0).
  const vector3 w = unit(cross(n, a));
  *t1 = c + w * r;
  *t2 = c - w * r;
  return true;
}

bool circleTangentToTwoLinesThroughPoint3D(const vector3 &p1, const vector3 &d1, const vector3 &p2,
                                           const vector3 &d2, const vector3 &q, bool f1, bool f2,
                                           vector3 *outCentre, vector3 *outNormal,
                                           double *outRadius) {
  vector3 meeting;
  bool parallel = false;
  intersectLines3D(p1, d1, p2, d2, &meeting, &parallel);
  // Parallel lines make d1 x d2 vanish, so the vector joining them spans the plane instead. The
  // meeting point itself is not used.
  const vector3 n = parallel ? unit(cross(d1, p2 - p1)) : unit(cross(d1, d2));
  if (!circleTangentToTwoLinesAndCircle3D(p1, d1, p2, d2, n, q, 0, f1, f2, false, outCentre,
                                          outRadius))
    return false;
  *outNormal = n;
  return true;
}

bool centreTangentToTwoCircles3D(const vector3 &c1, const vector3 &c2, const vector3 &nA,
                                 const vector3 &nB, double r1, double r2, double r, bool s1,
                                 bool s2, bool second, vector3 *outCentre) {
  // For r = 5 and r1 = 2 the centre is 3 from c1 when s1 is set, one circle inside the other, and
  // 7 when they touch from outside.
  const double rho1 = s1 ? r - r1 : r + r1;
  const double rho2 = s2 ? r - r2 : r + r2;
  vector3 q1, q2;
  if (!intersectCircles3D(c1, nA, rho1, c2, nB, rho2, &q1, &q2, nullptr))
    return false;
  *outCentre = second ? q2 : q1;
  return true;
}

} // namespace geometry
