// The text, ink and dimension constructions: where a text stands, the
// elements of an inked path and the 13-number record a dimension measures
// from.

#include "entities/geometry.h"
#include "expressions/constructions.h"
#include "expressions/constructionstack.h"

#include <cmath>
#include <vector>

using constructionMath::flagOf;
using constructionMath::unit;

namespace {
// Cuts the stack at start and pushes the numbers as one value (nothing for
// none).
bool leaveValue(evaluatorStack_t &s, int start, const std::vector<double> &x) {
  s.truncate(start);
  if (!x.empty())
    s.pushValue(x);
  return true;
}

void append(std::vector<double> &x, const vector3 &v) {
  x.insert(x.end(), {v.x(), v.y(), v.z()});
}

// A circle element of an ink path: 2, centre, normal, radius (negated to
// travel the other way).
void appendCircleElement(std::vector<double> &x, const evaluatorStack_t &s, int at, bool reverse) {
  x.push_back(2);
  for (int i = 0; i < 6; ++i)
    x.push_back(s.values[std::size_t(at + i)]);
  const double r = s.values[std::size_t(at + 6)];
  x.push_back(reverse ? -r : r);
}

// The dimension record, pushed afresh from start: the kind, then A, B, C, D.
bool leaveDimension(evaluatorStack_t &s, int start, int kind, const vector3 &a, const vector3 &b,
                    const vector3 &c, const vector3 &d) {
  s.truncate(start);
  s.pushScalar(kind);
  for (const vector3 *v : {&a, &b, &c, &d})
    s.pushVector3(*v);
  return true;
}
} // namespace

// ------------------------------------------------------------ texts

bool builtinTextP(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p;
  return a.take(3, &p);
}

bool builtinTextLp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p, l;
  if (!a.take(3, &p) || !a.take(6, &l))
    return false;
  const vector3 P = a.vectorAt(p), d = a.vectorAt(l + 3);
  const double x[6] = {P.x(), P.y(), P.z(), d.x(), d.y(), d.z()};
  writeConstructionResult(s, l, x, 6);
  return true;
}

// ------------------------------------------------------------ inks

bool builtinInkC(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, c;
  if (!a.takeChoice(&choice) || !a.take(7, &c))
    return false;
  std::vector<double> x;
  appendCircleElement(x, s, c, false);
  return leaveValue(s, c, x);
}

bool builtinInkPath(evaluatorStack_t &s) {
  constructionArguments a(s);
  // The packed integers, the last (a continuation) on top, down to the
  // first, whose continuation field is zero.
  std::vector<int> integers;
  for (;;) {
    int choice;
    if (!a.takeChoice(&choice))
      return false;
    integers.push_back(choice);
    if (unpackSolutionChoice(choice)[6] == 0)
      break;
  }
  const int integersStart = a.position();
  // Code k belongs to path argument k, as the parameters were packed: the
  // first integer's fields from the lowest, then each continuation's.
  std::vector<int> codes;
  for (auto it = integers.rbegin(); it != integers.rend(); ++it) {
    const std::array<int, 7> u = unpackSolutionChoice(*it);
    for (int f = 0; f < 4 && u[std::size_t(f)] != 0; ++f)
      codes.push_back(u[std::size_t(f)]);
  }
  if (codes.empty()) {
    s.truncate(integersStart);
    return true;
  }
  // The arguments from the top down: the last code first.
  std::vector<int> starts(codes.size());
  for (std::size_t k = codes.size(); k-- > 0;) {
    const int code = codes[k];
    int size;
    if (code == 3)
      size = 3;
    else if (code == 1 || code == 2)
      size = 7;
    else
      return false;
    if (!a.take(size, &starts[k]))
      return false;
  }
  std::vector<double> x;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (codes[k] == 3) {
      x.push_back(1);
      append(x, a.vectorAt(starts[k]));
    } else {
      appendCircleElement(x, s, starts[k], codes[k] == 2);
    }
  }
  return leaveValue(s, starts[0], x);
}

// ------------------------------------------------------------ dimensions

bool builtinDimPpp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int p3, p2, p1;
  if (!a.take(3, &p3) || !a.take(3, &p2) || !a.take(3, &p1))
    return false;
  const vector3 P1 = a.vectorAt(p1), P2 = a.vectorAt(p2), P3 = a.vectorAt(p3);
  return leaveDimension(s, p1, 1, P1, P2, P3, unit(P1 - P2));
}

bool builtinDimPpl(evaluatorStack_t &s) {
  constructionArguments a(s);
  int l, p2, p1;
  if (!a.take(6, &l) || !a.take(3, &p2) || !a.take(3, &p1))
    return false;
  return leaveDimension(s, p1, 1, a.vectorAt(p1), a.vectorAt(p2), a.vectorAt(l), a.vectorAt(l + 3));
}

bool builtinDimCp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, p, c;
  if (!a.takeChoice(&choice) || !a.take(3, &p) || !a.take(7, &c))
    return false;
  const int kind = flagOf(unpackSolutionChoice(choice)[0]) ? 3 : 2;
  return leaveDimension(s, c, kind, a.vectorAt(c), vector3(a.numberAt(c + 6), 0, 0), a.vectorAt(p),
                        vector3());
}

bool builtinDimCi(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, v, c;
  if (!a.takeChoice(&choice) || !a.take(3, &v) || !a.take(7, &c))
    return false;
  const int kind = flagOf(unpackSolutionChoice(choice)[0]) ? 3 : 2;
  const vector3 centre = a.vectorAt(c), n = a.vectorAt(c + 3), offset = a.vectorAt(v);
  // The offset laid into the circle's plane, keeping its length.
  const vector3 label = centre + unit(offset - n * n.dot(offset)) * offset.length();
  return leaveDimension(s, c, kind, centre, vector3(a.numberAt(c + 6), 0, 0), label, vector3());
}

bool builtinDimLlp(evaluatorStack_t &s) {
  constructionArguments a(s);
  int choice, p, l2, l1;
  if (!a.takeChoice(&choice) || !a.take(3, &p) || !a.take(6, &l2) || !a.take(6, &l1))
    return false;
  const vector3 lp1 = a.vectorAt(l1), lp2 = a.vectorAt(l2), P = a.vectorAt(p);
  vector3 d1 = a.vectorAt(l1 + 3), d2 = a.vectorAt(l2 + 3);
  s.truncate(l1);
  const double c = d1.dot(d2);
  if (std::fabs(1 - c * c) < std::ldexp(1.0, -40))
    return false;
  vector3 X;
  bool parallel = false;
  geometry::intersectLines3D(lp1, d1, lp2, d2, &X, &parallel);
  const std::array<int, 7> u = unpackSolutionChoice(choice);
  if (flagOf(u[0]))
    d1 = d1 * -1.0;
  if (flagOf(u[1]))
    d2 = d2 * -1.0;
  const double rho = (P - X).length();
  return leaveDimension(s, l1, 4, d1, d2, vector3((u[4] & 8) ? -rho : rho, 0, 0), X);
}
