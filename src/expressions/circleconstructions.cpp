// The circle constructions that need no three-element tangency: each leaves
// one circle (7 numbers: centre, unit normal, radius).

#include "entities/geometry.h"
#include "expressions/constructions.h"
#include "expressions/constructionsolvers.h"
#include "expressions/constructionstack.h"

#include <cmath>

using constructionMath::cross;
using constructionMath::flagOf;
using constructionMath::unit;

namespace {
// 2^-40, about 9.1e-13, an absolute bound for the concentric test in builtinCircleCc.
const double zeroTol = std::ldexp(1.0, -40);

// start is where the first argument begins, so the circle replaces all the arguments. It returns
// true so that callers can end with it.
bool leaveCircle(evaluatorStack_t &s, int start, const vector3 &centre, const vector3 &normal,
                 double radius) {
  const double x[7] = {centre[0], centre[1], centre[2], normal[0], normal[1], normal[2], radius};
  writeConstructionResult(s, start, x, 7);
  return true;
}

// The foot of q on the line through p along the unit direction d.
vector3 footOn(const vector3 &p, const vector3 &d, const vector3 &q) {
  vector3 f;
  vector3::projectOntoLine(p, d, q, f);
  return f;
}

// The distance from p to the axis of the circle (c, n).
double distanceToAxis(const vector3 &c, const vector3 &n, const vector3 &p) {
  // For a point in the plane of the circle this equals its distance from the centre; a height
  // above that plane does not count.
  return (footOn(c, n, p) - p).length();
}

// Reads the code of the second argument, which is where builtinCirclePc and builtinCircleCc have
// the circle to be touched.
bool secondFlag(int choice) {
  return flagOf(unpackSolutionChoice(choice)[1]);
}

// The choice integer, the typed radius below it and the two elements below
// that, the second of size n2 and the first of size n1.
bool takeTwoWithRadius(constructionArguments &a, int n1, int n2, int *choice, double *r, int *first,
                       int *second) {
  // The order of the calls is the order of the stack from the top down, since each take continues
  // below the one before. The first failure ends the chain, leaving later outputs unset.
  return a.takeChoice(choice) && a.takeNumber(r) && a.take(n2, second) && a.take(n1, first);
}
} // namespace

namespace tangentCircle {
bool lineAndCircleWithRadius(evaluatorStack_t &s, int at, const vector3 &lp, const vector3 &d,
                             const vector3 &c, const vector3 &n, double R, double r, int choice) {
  // The flags go by position, not by argument kind: the first code reverses
  // the line, the second negates the circle's radius, the third picks the
  // meeting point.
  const std::array<int, 7> u = unpackSolutionChoice(choice);
  vector3 centre;
  // The stack is written only after the solver has found a centre, so a failure leaves the
  // arguments in place.
  if (!geometry::centreTangentToLineAndCircle3D(lp, d, c, n, R, r, flagOf(u[0]), flagOf(u[1]),
                                                flagOf(u[2]), &centre))
    return false;
  return leaveCircle(s, at, centre, n, r);
}

// n stands in for the normals of both circles, so a second circle's own normal has no influence.
bool twoCirclesWithRadius(evaluatorStack_t &s, int at, const vector3 &c1, double r1,
                          const vector3 &c2, double r2, const vector3 &n, double r, int choice) {
  const std::array<int, 7> u = unpackSolutionChoice(choice);
  vector3 centre;
  if (!geometry::centreTangentToTwoCircles3D(c1, c2, n, n, r1, r2, r, flagOf(u[0]), flagOf(u[1]),
                                             flagOf(u[2]), &centre))
    return false;
  return leaveCircle(s, at, centre, n, r);
}
} // namespace tangentCircle

// The centre is the lowest argument, then a point on the circle, then the plane, of which only the
// normal is read. The radius is the straight distance between the points, even if they do not lie
// in one such plane.
bool builtinCirclePpn(evaluatorStack_t &s) {
  constructionArguments a(s);
  int n, p, pc;
  if (!a.take(9, &n) || !a.take(3, &p) || !a.take(3, &pc))
    return false;
  const vector3 centre = a.vectorAt(pc);
  return leaveCircle(s, pc, centre, a.vectorAt(n), (a.vectorAt(p) - centre).length());
}

// The typed radius is stored as it is, sign included.
bool builtinCirclePin(evaluatorStack_t &s) {
  constructionArguments a(s);
  int n, pc;
  double r;
  if (!a.take(9, &n) || !a.takeNumber(&r) || !a.take(3, &pc))
    return false;
  return leaveCircle(s, pc, a.vectorAt(pc), a.vectorAt(n), r);
}

// A circle centred on P touching the line. The normal is perpendicular to both the line and the
// way to the foot, so the circle lies in their common plane: for the x axis and P = (0, 2, 0) the
// foot is the origin, the normal (0, 0, -1) and the radius 2.
bool builtinCirclePl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int l, p;
  if (!a.take(6, &l) || !a.take(3, &p))
    return false;
  const vector3 P = a.vectorAt(p), d = a.vectorAt(l + 3);
  const vector3 toFoot = footOn(a.vectorAt(l), d, P) - P;
  return leaveCircle(s, p, P, unit(cross(d, toFoot)), toFoot.length());
}

bool builtinCirclePc(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c, p;
  if (!a.takeChoice(&choice) || !a.take(7, &c) || !a.take(3, &p))
    return false;
  const vector3 P = a.vectorAt(p), n = a.vectorAt(c + 3);
  const double delta = distanceToAxis(a.vectorAt(c), n, P), R = a.numberAt(c + 6);
  // The flag selects the near side of the circle, otherwise the far side is touched: with delta =
  // 5 and R = 2 the radius is 3 or 7. The absolute value covers a P inside the circle, where delta
  // - R is negative.
  return leaveCircle(s, p, P, n, std::fabs(secondFlag(choice) ? delta - R : delta + R));
}

bool builtinCircleCi(evaluatorStack_t &s) {
  constructionArguments a(s);
  double increment;
  int c;
  if (!a.takeNumber(&increment) || !a.take(7, &c))
    return false;
  // The radius may become negative; it is kept so.
  return leaveCircle(s, c, a.vectorAt(c), a.vectorAt(c + 3), a.numberAt(c + 6) + increment);
}

// Keeps the centre and normal and replaces the radius by the straight distance to the point, which
// is not projected into the circle's plane.
bool builtinCircleCp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p, c;
  if (!a.take(3, &p) || !a.take(7, &c))
    return false;
  const vector3 centre = a.vectorAt(c);
  return leaveCircle(s, c, centre, a.vectorAt(c + 3), (a.vectorAt(p) - centre).length());
}

// Keeps the centre and normal and takes the distance to the nearest point of the line as the
// radius.
bool builtinCircleCl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int l, c;
  if (!a.take(6, &l) || !a.take(7, &c))
    return false;
  const vector3 centre = a.vectorAt(c);
  const vector3 foot = footOn(a.vectorAt(l), a.vectorAt(l + 3), centre);
  return leaveCircle(s, c, centre, a.vectorAt(c + 3), (foot - centre).length());
}

// The result keeps the centre and normal of the first circle; except in the concentric case, the
// first radius plays no part.
bool builtinCircleCc(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c2, c1;
  if (!a.takeChoice(&choice) || !a.take(7, &c2) || !a.take(7, &c1))
    return false;
  const vector3 centre1 = a.vectorAt(c1), centre2 = a.vectorAt(c2);
  const double R1 = a.numberAt(c1 + 6), R2 = a.numberAt(c2 + 6);
  const vector3 gap = centre2 - centre1;
  double radius;
  // With coinciding centres there is no near or far side to choose, so this case has its own rule:
  // radii 2 and 6 give 4. The absolute values matter because builtinCircleCi can leave a negative
  // radius.
  if (std::fabs(gap.x()) < zeroTol && std::fabs(gap.y()) < zeroTol &&
      std::fabs(gap.z()) < zeroTol) {
    // Concentric: midway between the two; the choice is not read.
    radius = (std::fabs(R1) + std::fabs(R2)) / 2;
  } else {
    const double delta = distanceToAxis(centre2, a.vectorAt(c2 + 3), centre1);
    // The same choice as in builtinCirclePc: delta = 10 and R2 = 3 give 7 with the flag and 13
    // without.
    radius = std::fabs(secondFlag(choice) ? delta - R2 : delta + R2);
  }
  return leaveCircle(s, c1, centre1, a.vectorAt(c1 + 3), radius);
}

// The points come off the stack last first, but go to the solver in the order they were given.
bool builtinCirclePpp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p3, p2, p1;
  if (!a.take(3, &p3) || !a.take(3, &p2) || !a.take(3, &p1))
    return false;
  vector3 centre, normal;
  double radius = 0;
  if (!geometry::circleThroughThreePoints3D(a.vectorAt(p1), a.vectorAt(p2), a.vectorAt(p3), &centre,
                                            &normal, &radius))
    return false;
  return leaveCircle(s, p1, centre, normal, radius);
}

// Treats both points as circles of radius 0. Points carry no normal, so a plane argument supplies
// it; it lies between the radius and the choice, which is why takeTwoWithRadius does not fit here.
bool builtinCirclePpin(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, n, p2, p1;
  double r;
  if (!a.takeChoice(&choice) || !a.take(9, &n) || !a.takeNumber(&r) || !a.take(3, &p2) ||
      !a.take(3, &p1))
    return false;
  return tangentCircle::twoCirclesWithRadius(s, p1, a.vectorAt(p1), 0, a.vectorAt(p2), 0,
                                             a.vectorAt(n), r, choice);
}

bool builtinCircleLci(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c, l;
  double r;
  if (!takeTwoWithRadius(a, 6, 7, &choice, &r, &l, &c))
    return false;
  return tangentCircle::lineAndCircleWithRadius(s, l, a.vectorAt(l), a.vectorAt(l + 3),
                                                a.vectorAt(c), a.vectorAt(c + 3), a.numberAt(c + 6),
                                                r, choice);
}

// The same solver call as in builtinCircleLci with the arguments in the other order: only the
// stack layout and the place of the result differ, and the choice is passed on unchanged.
bool builtinCircleCli(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c, l;
  double r;
  if (!takeTwoWithRadius(a, 7, 6, &choice, &r, &c, &l))
    return false;
  return tangentCircle::lineAndCircleWithRadius(s, c, a.vectorAt(l), a.vectorAt(l + 3),
                                                a.vectorAt(c), a.vectorAt(c + 3), a.numberAt(c + 6),
                                                r, choice);
}

namespace {
// A circle of radius r through P touching L, in the plane of L and P; the
// result goes where the first argument starts.
bool lineAndPointWithRadius(evaluatorStack_t &s, int at, const vector3 &lp, const vector3 &d,
                            const vector3 &p, double r, int choice) {
  // A point brings no normal, so it is derived from the line and the point: for the x axis and p =
  // (0, 2, 0) it is (0, 0, 1). This needs a p that is not on the line.
  return tangentCircle::lineAndCircleWithRadius(s, at, lp, d, p, unit(cross(d, p - lp)), 0, r,
                                                choice);
}
} // namespace

bool builtinCircleLpi(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, p, l;
  double r;
  if (!takeTwoWithRadius(a, 6, 3, &choice, &r, &l, &p))
    return false;
  return lineAndPointWithRadius(s, l, a.vectorAt(l), a.vectorAt(l + 3), a.vectorAt(p), r, choice);
}

// The point comes first here, so the result starts at p instead of l.
bool builtinCirclePli(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, p, l;
  double r;
  if (!takeTwoWithRadius(a, 3, 6, &choice, &r, &p, &l))
    return false;
  return lineAndPointWithRadius(s, p, a.vectorAt(l), a.vectorAt(l + 3), a.vectorAt(p), r, choice);
}

// The plane is that of the first circle.
bool builtinCircleCci(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c1, c2;
  double r;
  if (!takeTwoWithRadius(a, 7, 7, &choice, &r, &c1, &c2))
    return false;
  return tangentCircle::twoCirclesWithRadius(s, c1, a.vectorAt(c1), a.numberAt(c1 + 6),
                                             a.vectorAt(c2), a.numberAt(c2 + 6), a.vectorAt(c1 + 3),
                                             r, choice);
}

// Only the circle has a normal, so it sets the plane here and in builtinCirclePci alike. Both pass
// the two elements in argument order, which keeps the positional flags matched to them.
bool builtinCircleCpi(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c, p;
  double r;
  if (!takeTwoWithRadius(a, 7, 3, &choice, &r, &c, &p))
    return false;
  return tangentCircle::twoCirclesWithRadius(s, c, a.vectorAt(c), a.numberAt(c + 6), a.vectorAt(p),
                                             0, a.vectorAt(c + 3), r, choice);
}

bool builtinCirclePci(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, p, c;
  double r;
  if (!takeTwoWithRadius(a, 3, 7, &choice, &r, &p, &c))
    return false;
  return tangentCircle::twoCirclesWithRadius(s, p, a.vectorAt(p), 0, a.vectorAt(c),
                                             a.numberAt(c + 6), a.vectorAt(c + 3), r, choice);
}

bool builtinCircleLli(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, l1, l2;
  double r;
  if (!takeTwoWithRadius(a, 6, 6, &choice, &r, &l1, &l2))
    return false;
  // Only the first two codes are used. Unlike the circle cases, the normal comes from the solver,
  // as two lines bring none.
  const std::array<int, 7> u = unpackSolutionChoice(choice);
  vector3 centre, normal;
  if (!geometry::circleTangentToTwoLines3D(a.vectorAt(l1), a.vectorAt(l1 + 3), a.vectorAt(l2),
                                           a.vectorAt(l2 + 3), r, flagOf(u[0]), flagOf(u[1]),
                                           &centre, &normal))
    return false;
  return leaveCircle(s, l1, centre, normal, r);
}
