// The point constructions: each leaves one point (3 numbers).

#include "entities/geometry.h"
#include "expressions/constructions.h"
#include "expressions/constructionstack.h"

#include <cmath>

namespace {
bool leavePoint(evaluatorStack_t &s, int start, const vector3 &p) {
  // Replaces the arguments from start on with the three coordinates. As with the other leave
  // helpers, failure has to be ruled out before the call.
  writeConstructionResult(s, start, p.v, 3);
  return true;
}

// The intersection index of "point:ixlc(" and "point:ixcc(": 0 or 1.
bool takeIntersectionIndex(constructionArguments &a, int *k) {
  // Other values make the construction fail rather than being clamped to the nearer solution.
  return a.takeChoice(k) && (*k == 0 || *k == 1);
}
} // namespace

bool builtinPointP(evaluatorStack_t &s) {
  // The point is its own result, in whatever grouping its numbers came.
  return s.findLastNumbers(s.size(), 3) >= 0;
}

bool builtinPointPp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int b, p;
  if (!a.take(3, &b) || !a.take(3, &p))
    return false;
  // The midpoint: (0,0,0) and (2,4,0) give (1,2,0).
  return leavePoint(s, p, (a.vectorAt(p) + a.vectorAt(b)) * 0.5);
}

bool builtinPointPl(evaluatorStack_t &s) {
  constructionArguments a(s);
  double t;
  int l, p;
  if (!a.takeNumber(&t) || !a.take(6, &l) || !a.take(3, &p))
    return false;
  // Moves p along the line's direction; the line's own point is not read. t counts direction
  // lengths, so with direction (0,0,2) and t = 3 the point moves by 6.
  return leavePoint(s, p, a.vectorAt(p) + a.vectorAt(l + 3) * t);
}

bool builtinPointL(evaluatorStack_t &s) {
  constructionArguments a(s);
  double t;
  int l;
  if (!a.takeNumber(&t) || !a.take(6, &l))
    return false;
  // The same scale, but measured from the line's own point, which t = 0 returns.
  return leavePoint(s, l, a.vectorAt(l) + a.vectorAt(l + 3) * t);
}

bool builtinPointC(evaluatorStack_t &s) {
  constructionArguments a(s);
  int v, c;
  if (!a.take(3, &v) || !a.take(7, &c))
    return false;
  const vector3 centre = a.vectorAt(c), normal = a.vectorAt(c + 3);
  // The circle point nearest to where the line through centre + v along the
  // normal crosses the circle's plane.
  vector3 crossing, point;
  // With centre (0,0,0), normal (0,0,1), radius 5 and v = (3,0,7) the crossing is (3,0,0) and the
  // point (5,0,0). The part of v along the normal has no effect, and v needs some part within the
  // plane to single out a nearest point.
  if (!geometry::nearestCirclePointToLine3D(centre + a.vectorAt(v), normal, centre, normal,
                                            a.numberAt(c + 6), &crossing, &point))
    return false;
  return leavePoint(s, c, point);
}

bool builtinPointIxll(evaluatorStack_t &s) {
  constructionArguments a(s);
  int l2, l1;
  if (!a.take(6, &l2) || !a.take(6, &l1))
    return false;
  // Skew lines give the middle of their common perpendicular.
  vector3 m;
  bool parallel = false;
  geometry::intersectLines3D(a.vectorAt(l1), a.vectorAt(l1 + 3), a.vectorAt(l2), a.vectorAt(l2 + 3),
                             &m, &parallel);
  // Parallel lines have no single common perpendicular and so no middle; builtinPlaneLl, in
  // contrast, accepts them.
  if (parallel)
    return false;
  return leavePoint(s, l1, m);
}

bool builtinPointIxlc(evaluatorStack_t &s) {
  constructionArguments a(s);
  int k, c, l;
  if (!takeIntersectionIndex(a, &k) || !a.take(7, &c) || !a.take(6, &l))
    return false;
  vector3 q1, q2;
  // Filled by the solver but not tested, so touching is no reason for failure here.
  bool tangent = false;
  if (!geometry::intersectLineCircle3D(a.vectorAt(l), a.vectorAt(l + 3), a.vectorAt(c),
                                       a.vectorAt(c + 3), a.numberAt(c + 6), &q1, &q2, &tangent))
    return false;
  // The solver's order of the two points gives the index its meaning; swapping q1 and q2 would
  // change which point an existing expression yields.
  return leavePoint(s, l, k == 0 ? q1 : q2);
}

bool builtinPointIxcc(evaluatorStack_t &s) {
  constructionArguments a(s);
  int k, c2, c1;
  if (!takeIntersectionIndex(a, &k) || !a.take(7, &c2) || !a.take(7, &c1))
    return false;
  vector3 q1, q2;
  // The circles go in as pushed, c1 before c2, although they are taken in reverse.
  if (!geometry::intersectCircles3D(a.vectorAt(c1), a.vectorAt(c1 + 3), a.numberAt(c1 + 6),
                                    a.vectorAt(c2), a.vectorAt(c2 + 3), a.numberAt(c2 + 6), &q1,
                                    &q2, nullptr))
    return false;
  return leavePoint(s, c1, k == 0 ? q1 : q2);
}

bool builtinPointIxln(evaluatorStack_t &s) {
  constructionArguments a(s);
  int n, l;
  if (!a.take(9, &n) || !a.take(6, &l))
    return false;
  vector3 x;
  // The plane is stored normal first, then origin at n + 3; its x axis plays no part. A line for
  // which the solver reports no crossing fails the construction and leaves no point.
  if (!geometry::intersectLinePlane(a.vectorAt(l), a.vectorAt(l + 3), a.vectorAt(n),
                                    a.vectorAt(n + 3), &x))
    return false;
  return leavePoint(s, l, x);
}
