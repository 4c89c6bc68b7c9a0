// The circles touching (or passing through) three elements: circles, lines
// and points in any order, "circle:" and three of the letters l, c, p. A
// point is a circle of radius 0. Each family has one driver; its members
// differ only in where their arguments stand and in which argument's code
// drives which of the solver's flags.

#include <algorithm>
#include <cmath>

#include "entities/geometry.h"
#include "expressions/constructions.h"
#include "expressions/constructionsolvers.h"
#include "expressions/constructionstack.h"

using constructionMath::flagOf;

namespace {
int sizeOf(char letter) {
  return letter == 'l' ? 6 : (letter == 'c' ? 7 : 3);
}

bool leaveCircle(evaluatorStack_t &s, int start, const vector3 &centre, const vector3 &normal,
                 double radius) {
  const double x[7] = {centre.x(), centre.y(), centre.z(), normal.x(),
                       normal.y(), normal.z(), radius};
  writeConstructionResult(s, start, x, 7);
  return true;
}

// The flag of the solver's element e (0, 1, 2): bit value 2 of the code of
// the argument that field e of the order code names (bits 8 to 11 for the
// first element, 4 to 7, 0 to 3).
bool solverFlag(const std::array<int, 7> &u, int orderCode, int e) {
  const int entry = (orderCode >> (4 * (2 - e))) & 0xF;
  return entry < 4 && flagOf(u[std::size_t(entry)]);
}

// One element read from the stack.
struct element_t {
  char letter = 'p';
  int at = 0;
  vector3 p;      // point, centre, or a line's point
  vector3 d;      // a line's direction, a circle's normal
  double r = 0.0; // a circle's radius, 0 for a point
};

struct answer_t {
  vector3 centre, normal;
  double radius = 0.0;
};

element_t elementAt(const constructionArguments &a, char letter, int at) {
  element_t e;
  e.letter = letter;
  e.at = at;
  e.p = a.vectorAt(at);
  if (letter != 'p')
    e.d = a.vectorAt(at + 3);
  if (letter == 'c')
    e.r = a.numberAt(at + 6);
  return e;
}
} // namespace

namespace tangentCircle {
// The elements in solver order and the normal of the result where the
// solver does not compute one. Each driver writes the answer at `at`.
bool threeCircles(answer_t *out, const element_t (&e)[3], const vector3 &n,
                  const std::array<int, 7> &u, int orderCode) {
  vector3 centre;
  double radius = 0;
  if (!geometry::apolloniusCircle3D(e[0].p, e[1].p, e[2].p, e[0].r, e[1].r, e[2].r, n,
                                    solverFlag(u, orderCode, 0), solverFlag(u, orderCode, 1),
                                    solverFlag(u, orderCode, 2), &centre, &radius))
    return false;
  *out = {centre, n, radius};
  return true;
}

bool lineAndTwoCircles(answer_t *out, const element_t (&e)[3], const vector3 &n,
                       const std::array<int, 7> &u, int orderCode) {
  vector3 centre;
  double radius = 0;
  if (!geometry::circleTangentToLineAndTwoCircles3D(
          e[0].p, e[0].d, e[1].p, e[2].p, e[1].r, e[2].r, n, solverFlag(u, orderCode, 0),
          solverFlag(u, orderCode, 1), solverFlag(u, orderCode, 2), &centre, &radius))
    return false;
  *out = {centre, n, radius};
  return true;
}

bool lineAndTwoPoints(answer_t *out, const element_t (&e)[3], const vector3 &,
                      const std::array<int, 7> &u, int orderCode) {
  vector3 centre, normal;
  double radius = 0;
  if (!geometry::circleTangentToLineThroughTwoPoints3D(
          e[0].p, e[0].d, e[1].p, e[2].p, solverFlag(u, orderCode, 0), &centre, &normal, &radius))
    return false;
  *out = {centre, normal, radius};
  return true;
}

bool twoLinesAndPoint(answer_t *out, const element_t (&e)[3], const vector3 &,
                      const std::array<int, 7> &u, int orderCode) {
  vector3 centre, normal;
  double radius = 0;
  if (!geometry::circleTangentToTwoLinesThroughPoint3D(
          e[0].p, e[0].d, e[1].p, e[1].d, e[2].p, solverFlag(u, orderCode, 0),
          solverFlag(u, orderCode, 1), &centre, &normal, &radius))
    return false;
  *out = {centre, normal, radius};
  return true;
}

bool twoLinesAndCircle(answer_t *out, const element_t (&e)[3], const vector3 &n,
                       const std::array<int, 7> &u, int orderCode) {
  vector3 centre;
  double radius = 0;
  if (!geometry::circleTangentToTwoLinesAndCircle3D(
          e[0].p, e[0].d, e[1].p, e[1].d, n, e[2].p, e[2].r, solverFlag(u, orderCode, 0),
          solverFlag(u, orderCode, 1), solverFlag(u, orderCode, 2), &centre, &radius))
    return false;
  *out = {centre, n, radius};
  return true;
}

bool threeLines(answer_t *out, const element_t (&e)[3], const vector3 &,
                const std::array<int, 7> &u, int orderCode) {
  vector3 centre, normal;
  double radius = 0;
  if (!geometry::circleTangentToThreeLines3D(
          e[0].p, e[0].d, e[1].p, e[1].d, e[2].p, e[2].d, solverFlag(u, orderCode, 0),
          solverFlag(u, orderCode, 1), solverFlag(u, orderCode, 2), &centre, &normal, &radius))
    return false;
  *out = {centre, normal, radius};
  return true;
}
} // namespace tangentCircle

namespace {
using driver_t = bool (*)(answer_t *, const element_t (&)[3], const vector3 &,
                          const std::array<int, 7> &, int);

// Whether the answer touches (or, for a point, passes through) element e.
// Some flag choices between two lines name an angle that does not hold the
// third element; the solvers then give a circle that misses it, which must
// be no answer rather than a wrong one.
bool touches(const answer_t &c, const element_t &e) {
  const double R = std::fabs(c.radius);
  double gap;
  if (e.letter == 'l') {
    vector3 d = e.d;
    d.normalize();
    gap = std::fabs(geometry::distancePointLine(e.p, d, c.centre) - R);
  } else {
    const double dist = (c.centre - e.p).length();
    gap = std::min(std::fabs(dist - (R + e.r)), std::fabs(dist - std::fabs(R - e.r)));
  }
  const double scale = 1.0 + R + (c.centre - e.p).length();
  return gap <= 1e-7 * scale;
}

// One member: its letters in stack order, its driver, which argument fills
// each solver element (0, 1, 2) and its argument order code.
struct member_t {
  const char *letters;
  driver_t driver;
  int solverOrder[3];
  int orderCode;
};

// The flags of the three-circle and three-line members follow the solver
// elements in argument order: the identity code 0x012.
bool tangentMember(evaluatorStack_t &s, const member_t &m) {
  constructionArguments a(s);
  int choice;
  if (!a.takeChoice(&choice))
    return false;
  int at[3];
  for (int i = 2; i >= 0; --i)
    if (!a.take(sizeOf(m.letters[i]), &at[i]))
      return false;
  element_t args[3];
  for (int i = 0; i < 3; ++i)
    args[i] = elementAt(a, m.letters[i], at[i]);
  const element_t solver[3] = {args[m.solverOrder[0]], args[m.solverOrder[1]],
                               args[m.solverOrder[2]]};
  // The normal of the first circle among the arguments.
  vector3 n;
  for (const element_t &e : args)
    if (e.letter == 'c') {
      n = e.d;
      break;
    }
  answer_t c;
  if (!m.driver(&c, solver, n, unpackSolutionChoice(choice), m.orderCode))
    return false;
  for (const element_t &e : args)
    if (!touches(c, e))
      return false;
  return leaveCircle(s, at[0], c.centre, c.normal, c.radius);
}

using namespace tangentCircle;
const member_t ccc{"ccc", threeCircles, {0, 1, 2}, 0x012};
const member_t ccp{"ccp", threeCircles, {0, 1, 2}, 0x012};
const member_t cpc{"cpc", threeCircles, {0, 1, 2}, 0x012};
const member_t pcc{"pcc", threeCircles, {0, 1, 2}, 0x012};
const member_t cpp{"cpp", threeCircles, {0, 1, 2}, 0x012};
const member_t pcp{"pcp", threeCircles, {0, 1, 2}, 0x012};
const member_t ppc{"ppc", threeCircles, {0, 1, 2}, 0x012};
const member_t lcc{"lcc", lineAndTwoCircles, {0, 1, 2}, 0x012};
const member_t clc{"clc", lineAndTwoCircles, {1, 0, 2}, 0x102};
const member_t ccl{"ccl", lineAndTwoCircles, {2, 0, 1}, 0x201};
const member_t lpc{"lpc", lineAndTwoCircles, {0, 1, 2}, 0x012};
const member_t lcp{"lcp", lineAndTwoCircles, {0, 1, 2}, 0x012};
const member_t clp{"clp", lineAndTwoCircles, {1, 0, 2}, 0x102};
// The line's flag follows the circle's code and the circle's the line's.
const member_t plc{"plc", lineAndTwoCircles, {1, 0, 2}, 0x201};
const member_t pcl{"pcl", lineAndTwoCircles, {2, 0, 1}, 0x201};
const member_t cpl{"cpl", lineAndTwoCircles, {2, 0, 1}, 0x201};
const member_t lpp{"lpp", lineAndTwoPoints, {0, 1, 2}, 0x012};
const member_t plp{"plp", lineAndTwoPoints, {1, 0, 2}, 0x102};
const member_t ppl{"ppl", lineAndTwoPoints, {2, 0, 1}, 0x201};
const member_t llp{"llp", twoLinesAndPoint, {0, 1, 2}, 0x012};
const member_t lpl{"lpl", twoLinesAndPoint, {0, 2, 1}, 0x021};
const member_t pll{"pll", twoLinesAndPoint, {2, 1, 0}, 0x210};
const member_t llc{"llc", twoLinesAndCircle, {0, 1, 2}, 0x012};
const member_t lcl{"lcl", twoLinesAndCircle, {0, 2, 1}, 0x021};
const member_t cll{"cll", twoLinesAndCircle, {2, 1, 0}, 0x210};
const member_t lll{"lll", threeLines, {0, 1, 2}, 0x012};
} // namespace

bool builtinCircleCcc(evaluatorStack_t &s) {
  return tangentMember(s, ccc);
}
bool builtinCircleCcp(evaluatorStack_t &s) {
  return tangentMember(s, ccp);
}
bool builtinCircleCpc(evaluatorStack_t &s) {
  return tangentMember(s, cpc);
}
bool builtinCirclePcc(evaluatorStack_t &s) {
  return tangentMember(s, pcc);
}
bool builtinCircleCpp(evaluatorStack_t &s) {
  return tangentMember(s, cpp);
}
bool builtinCirclePcp(evaluatorStack_t &s) {
  return tangentMember(s, pcp);
}
bool builtinCirclePpc(evaluatorStack_t &s) {
  return tangentMember(s, ppc);
}
bool builtinCircleLcc(evaluatorStack_t &s) {
  return tangentMember(s, lcc);
}
bool builtinCircleClc(evaluatorStack_t &s) {
  return tangentMember(s, clc);
}
bool builtinCircleCcl(evaluatorStack_t &s) {
  return tangentMember(s, ccl);
}
bool builtinCircleLpc(evaluatorStack_t &s) {
  return tangentMember(s, lpc);
}
bool builtinCircleLcp(evaluatorStack_t &s) {
  return tangentMember(s, lcp);
}
bool builtinCircleClp(evaluatorStack_t &s) {
  return tangentMember(s, clp);
}
bool builtinCirclePlc(evaluatorStack_t &s) {
  return tangentMember(s, plc);
}
bool builtinCirclePcl(evaluatorStack_t &s) {
  return tangentMember(s, pcl);
}
bool builtinCircleCpl(evaluatorStack_t &s) {
  return tangentMember(s, cpl);
}
bool builtinCircleLpp(evaluatorStack_t &s) {
  return tangentMember(s, lpp);
}
bool builtinCirclePlp(evaluatorStack_t &s) {
  return tangentMember(s, plp);
}
bool builtinCirclePpl(evaluatorStack_t &s) {
  return tangentMember(s, ppl);
}
bool builtinCircleLlp(evaluatorStack_t &s) {
  return tangentMember(s, llp);
}
bool builtinCircleLpl(evaluatorStack_t &s) {
  return tangentMember(s, lpl);
}
bool builtinCirclePll(evaluatorStack_t &s) {
  return tangentMember(s, pll);
}
bool builtinCircleLlc(evaluatorStack_t &s) {
  return tangentMember(s, llc);
}
bool builtinCircleLcl(evaluatorStack_t &s) {
  return tangentMember(s, lcl);
}
bool builtinCircleCll(evaluatorStack_t &s) {
  return tangentMember(s, cll);
}
bool builtinCircleLll(evaluatorStack_t &s) {
  return tangentMember(s, lll);
}
