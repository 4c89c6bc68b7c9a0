// The plane constructions: each leaves one plane (9 numbers: normal, origin,
// in-plane x axis, the axis all zero when there is none). Directions are
// copied as they come; degenerate input gives a zero normal, not a failure.

#include "entities/geometry.h"
#include "expressions/constructions.h"
#include "expressions/constructionstack.h"

using constructionMath::cross;
using constructionMath::unit;

namespace {
bool leavePlane(evaluatorStack_t &s, int start, const vector3 &normal, const vector3 &origin,
                const vector3 &axis) {
  const double x[9] = {normal[0], normal[1], normal[2], origin[0], origin[1],
                       origin[2], axis[0],   axis[1],   axis[2]};
  writeConstructionResult(s, start, x, 9);
  return true;
}

// The plane through a line (base point lp, direction d) and a point p.
bool planeThroughLineAndPoint(evaluatorStack_t &s, int start, const vector3 &lp, const vector3 &d,
                              const vector3 &p) {
  return leavePlane(s, start, unit(cross(d, p - lp)), p, d);
}
} // namespace

bool builtinPlanePpp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p3, p2, p1;
  if (!a.take(3, &p3) || !a.take(3, &p2) || !a.take(3, &p1))
    return false;
  const vector3 P1 = a.vectorAt(p1), P2 = a.vectorAt(p2), P3 = a.vectorAt(p3);
  return leavePlane(s, p1, unit(cross(P3 - P1, P2 - P1)), (P1 + P2 + P3) * (1.0 / 3.0),
                    unit(P2 - P1));
}

bool builtinPlanePl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int l, p;
  if (!a.take(6, &l) || !a.take(3, &p))
    return false;
  return planeThroughLineAndPoint(s, p, a.vectorAt(l), a.vectorAt(l + 3), a.vectorAt(p));
}

bool builtinPlaneLp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p, l;
  if (!a.take(3, &p) || !a.take(6, &l))
    return false;
  return planeThroughLineAndPoint(s, l, a.vectorAt(l), a.vectorAt(l + 3), a.vectorAt(p));
}

bool builtinPlaneLl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int l2, l1;
  if (!a.take(6, &l2) || !a.take(6, &l1))
    return false;
  const vector3 a1 = a.vectorAt(l1), d1 = a.vectorAt(l1 + 3);
  const vector3 a2 = a.vectorAt(l2), d2 = a.vectorAt(l2 + 3);
  // Skew lines are accepted: the plane through the middle of their common
  // perpendicular, parallel to both.
  vector3 m;
  bool parallel = false;
  geometry::intersectLines3D(a1, d1, a2, d2, &m, &parallel);
  const vector3 normal = parallel ? unit(cross(d1, a2 - a1)) : unit(cross(d1, d2));
  return leavePlane(s, l1, normal, m, d1);
}

bool builtinPlaneLc(evaluatorStack_t &s) {
  constructionArguments a(s);
  int c, l;
  if (!a.take(7, &c) || !a.take(6, &l))
    return false;
  return leavePlane(s, l, a.vectorAt(c + 3), a.vectorAt(c), a.vectorAt(l + 3));
}

bool builtinPlaneL(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p, l;
  if (!a.take(3, &p) || !a.take(6, &l))
    return false;
  return leavePlane(s, l, a.vectorAt(l + 3), a.vectorAt(p), vector3());
}

bool builtinPlaneC(evaluatorStack_t &s) {
  constructionArguments a(s);
  int c;
  if (!a.take(7, &c))
    return false;
  const vector3 normal = a.vectorAt(c + 3), centre = a.vectorAt(c);
  // The radius is cut and the missing axis pushed as a value of its own.
  s.truncate(c + 6);
  return leavePlane(s, c, normal, centre, vector3());
}

bool builtinPlaneN(evaluatorStack_t &s) {
  return s.findLastNumbers(s.size(), 9) >= 0;
}

bool builtinPlaneNp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p, n;
  if (!a.take(3, &p) || !a.take(9, &n))
    return false;
  return leavePlane(s, n, a.vectorAt(n), a.vectorAt(p), a.vectorAt(n + 6));
}

bool builtinPlaneNl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int l, n;
  if (!a.take(6, &l) || !a.take(9, &n))
    return false;
  return leavePlane(s, n, a.vectorAt(n), a.vectorAt(l), a.vectorAt(n + 6));
}
