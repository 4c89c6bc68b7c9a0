// The line constructions: each leaves one line (6 numbers: a point of the
// line, then its direction).

#include "entities/geometry.h"
#include "expressions/constructions.h"
#include "expressions/constructionsolvers.h"
#include "expressions/constructionstack.h"

#include <cmath>

using constructionMath::cross;
using constructionMath::unit;

namespace {
// Callers pass as start the position of the argument that was pushed first, so the line takes the
// place of the arguments. The result is constantly true: a construction has to detect failure
// before it gets here.
bool leaveLine(evaluatorStack_t &s, int start, const vector3 &point, const vector3 &direction) {
  const double x[6] = {point[0], point[1], point[2], direction[0], direction[1], direction[2]};
  writeConstructionResult(s, start, x, 6);
  return true;
}
} // namespace

// Arguments are taken from the top of the stack down, so the last one, p2, comes first; swapping
// the two takes would reverse the line. For P1 = (1,0,0) and P2 = (4,0,0) the line is (1,0,0) with
// direction (1,0,0).
bool builtinLinePp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p2, p1;
  if (!a.take(3, &p2) || !a.take(3, &p1))
    return false;
  const vector3 P1 = a.vectorAt(p1);
  return leaveLine(s, p1, P1, unit(a.vectorAt(p2) - P1));
}

namespace {
const double degree = 3.141592653589793 / 180.0;

// The direction at angle a (degrees) within the plane of normal n and x axis.
vector3 directionInPlane(double a, const vector3 &n, const vector3 &x) {
  const double t = a * degree;
  // Rotates x about n by the right-hand rule. With n = (0,0,1), x = (1,0,0) and a = 90 the result
  // is (0,1,0). It has unit length only if n and x are perpendicular unit vectors, since nothing
  // is normalised here.
  return x * std::cos(t) + cross(n, x) * std::sin(t);
}

// The flags of the first and second arguments of a solution choice.
struct choiceFlags {
  bool first, second;
  bool normalOption; // bit value 8 of the OR of the four codes
  explicit choiceFlags(int choice) {
    const std::array<int, 7> u = unpackSolutionChoice(choice);
    // flagOf tests bit value 2 of an argument's code, and u[0] belongs to the argument pushed
    // first, not to the one taken first.
    first = constructionMath::flagOf(u[0]);
    second = constructionMath::flagOf(u[1]);
    normalOption = (u[4] & 8) != 0;
  }
};
} // namespace

bool builtinLineC(evaluatorStack_t &s) {
  constructionArguments a(s);
  int c;
  if (!a.take(7, &c))
    return false;
  // The centre and the normal are the line; the radius goes.
  s.truncate(c + 6);
  return true;
}

// The perpendicular from a point to a line. For P = (2,3,0) and the x axis the foot is (2,0,0) and
// the direction (0,-1,0). P has to lie off the line, as the direction is taken from P to the foot.
bool builtinLinePl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int l, p;
  if (!a.take(6, &l) || !a.take(3, &p))
    return false;
  const vector3 P = a.vectorAt(p);
  vector3 foot;
  vector3::projectOntoLine(a.vectorAt(l), a.vectorAt(l + 3), P, foot);
  return leaveLine(s, p, P, unit(foot - P));
}

bool builtinLinePin(evaluatorStack_t &s) {
  constructionArguments a(s);
  int n, p;
  double angle;
  if (!a.take(9, &n) || !a.takeNumber(&angle) || !a.take(3, &p))
    return false;
  // Only the plane's normal (n) and x axis (n + 6) count. Its origin is not read, so the line runs
  // through p parallel to the plane even when p lies outside it.
  return leaveLine(s, p, a.vectorAt(p), directionInPlane(angle, a.vectorAt(n), a.vectorAt(n + 6)));
}

// A line is already the result, so nothing is written; the call only fails when six numbers do not
// end the stack.
bool builtinLineL(evaluatorStack_t &s) {
  return s.findLastNumbers(s.size(), 6) >= 0;
}

bool builtinLineLp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p, l;
  if (!a.take(3, &p) || !a.take(6, &l))
    return false;
  // The parallel through p keeps the direction of l unchanged, length included. The result starts
  // at l because the line was pushed before the point.
  return leaveLine(s, l, a.vectorAt(p), a.vectorAt(l + 3));
}

bool builtinLineLl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, l2, l1;
  if (!a.takeChoice(&choice) || !a.take(6, &l2) || !a.take(6, &l1))
    return false;
  const choiceFlags f(choice);
  vector3 d1 = a.vectorAt(l1 + 3), d2 = a.vectorAt(l2 + 3);
  vector3 point, direction;
  // Packs the choice for the solver as bits 1, 2 and 4; the normal option moves from bit 8 of the
  // codes to bit 4 here. First flag and normal option together give 5.
  const int flags = (f.first ? 1 : 0) | (f.second ? 2 : 0) | (f.normalOption ? 4 : 0);
  if (!geometry::bisector3D(a.vectorAt(l1), d1, a.vectorAt(l2), d2, flags, &point, &direction))
    return false; // skew lines
  return leaveLine(s, l1, point, direction);
}

bool builtinLineLin(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, n, l;
  double distance;
  if (!a.takeChoice(&choice) || !a.take(9, &n) || !a.takeNumber(&distance) || !a.take(6, &l))
    return false;
  // The first argument's flag moves the parallel to the other side of the line.
  const double e = choiceFlags(choice).first ? -distance : distance;
  const vector3 d = a.vectorAt(l + 3);
  // The shift is at right angles to both the line and the plane's normal. For d = (1,0,0), n =
  // (0,0,1) and e = 2 it is (0,-2,0). It equals the distance only when d and n are perpendicular
  // unit vectors.
  return leaveLine(s, l, a.vectorAt(l) + cross(d, a.vectorAt(n)) * e, d);
}

bool builtinLinePc(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c, p;
  if (!a.takeChoice(&choice) || !a.take(7, &c) || !a.take(3, &p))
    return false;
  const vector3 P = a.vectorAt(p);
  vector3 t1, t2;
  if (!geometry::tangentsFromPointToCircle3D(a.vectorAt(c), a.numberAt(c + 6), P, a.vectorAt(c + 3),
                                             &t1, &t2))
    return false;
  // The circle is the second argument here, so its code picks between the two tangent points.
  const vector3 &t = choiceFlags(choice).second ? t2 : t1;
  return leaveLine(s, p, P, unit(t - P));
}

// The reverse of builtinLinePc: the line starts at the tangent point and runs towards P, and the
// circle, now the first argument, has the choice through the first flag.
bool builtinLineCp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, p, c;
  if (!a.takeChoice(&choice) || !a.take(3, &p) || !a.take(7, &c))
    return false;
  const vector3 P = a.vectorAt(p);
  vector3 t1, t2;
  if (!geometry::tangentsFromPointToCircle3D(a.vectorAt(c), a.numberAt(c + 6), P, a.vectorAt(c + 3),
                                             &t1, &t2))
    return false;
  const vector3 t = choiceFlags(choice).first ? t2 : t1;
  return leaveLine(s, c, t, unit(P - t));
}

bool builtinLineLc(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c, l;
  if (!a.takeChoice(&choice) || !a.take(7, &c) || !a.take(6, &l))
    return false;
  const vector3 d = a.vectorAt(l + 3);
  vector3 t1, t2;
  if (!geometry::tangentPointsAlongDirection3D(a.vectorAt(c), a.numberAt(c + 6), d,
                                               a.vectorAt(c + 3), &t1, &t2))
    return false;
  // Only the direction of l is used; the line's own point has no influence on the tangent.
  return leaveLine(s, l, choiceFlags(choice).second ? t2 : t1, d);
}

bool builtinLineCl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, l, c;
  if (!a.takeChoice(&choice) || !a.take(6, &l) || !a.take(7, &c))
    return false;
  vector3 t1, t2, direction;
  if (!geometry::tangentPointsAcrossDirection3D(a.vectorAt(c), a.numberAt(c + 6), a.vectorAt(l + 3),
                                                a.vectorAt(c + 3), &t1, &t2, &direction))
    return false;
  // The direction comes from the solver, not from l, and the code of the line, the second
  // argument, picks the tangent point.
  return leaveLine(s, c, choiceFlags(choice).second ? t2 : t1, direction);
}

bool builtinLineCc(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c2, c1;
  if (!a.takeChoice(&choice) || !a.take(7, &c2) || !a.take(7, &c1))
    return false;
  const choiceFlags f(choice);
  vector3 t1, t2;
  // The first circle's normal stands for the plane of both.
  if (!geometry::tangentsOfTwoCircles3D(a.vectorAt(c1), a.vectorAt(c2), a.numberAt(c1 + 6),
                                        a.numberAt(c2 + 6), a.vectorAt(c1 + 3), f.first, f.second,
                                        &t1, &t2))
    return false;
  return leaveLine(s, c1, t1, unit(t2 - t1));
}

bool builtinLineCin(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, n, c;
  double angle;
  if (!a.takeChoice(&choice) || !a.take(9, &n) || !a.takeNumber(&angle) || !a.take(7, &c))
    return false;
  const vector3 normal = a.vectorAt(n);
  const vector3 w = directionInPlane(angle, normal, a.vectorAt(n + 6));
  vector3 t1, t2;
  // The plane's normal, not the circle's, orients the tangent points.
  if (!geometry::tangentPointsAlongDirection3D(a.vectorAt(c), a.numberAt(c + 6), w, normal, &t1,
                                               &t2))
    return false;
  // The circle was pushed first, so the first flag chooses, and the line keeps the in-plane
  // direction w.
  return leaveLine(s, c, choiceFlags(choice).first ? t2 : t1, w);
}
