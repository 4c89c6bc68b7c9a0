// The rules of the point tool and the line tool: which parameter a pick
// becomes, and whether the construction is finished or wants more clicks.

#include "sheets/cadrules.h"

#include "entities/geometry.h"
#include "entities/objcircle.h"
#include "entities/objline.h"
#include "entities/objmember.h"
#include "entities/objpoint.h"

#include <cmath>

using namespace cadRules;

namespace {
constexpr int kindPoint = objectParametric::kindPoint;
constexpr int kindLine = objectParametric::kindLine;
constexpr int kindTyped = objectParametric::kindTyped;

QString nameOf(const abstractEntity *e) {
  return e && e->link ? e->name() : QString();
}

vector3 unit(vector3 v) {
  v.normalize();
  return v;
}

// The angle in degrees of a direction in the working plane's axes.
double planeAngle(const vector3 &d, const planeFrame_t &plane) {
  double x = d.dot(plane.xAxis), y = d.dot(plane.yAxis);
  const double length = std::hypot(x, y);
  if (length > 0) {
    x /= length;
    y /= length;
  }
  return std::atan2(y, x) * 180.0 / M_PI;
}

// Sets the choices of the last two parameters from a chooser's index, or
// clears every choice when none was found.
void applyLineChoice(objectParametric *o, int r) {
  if (r < 0) {
    o->clearParameterChoices();
    return;
  }
  o->setParameterChoice(-2, (r & 1) ? 2 : 1);
  o->setParameterChoice(-1, (r & 2) ? 2 : 1);
}
} // namespace

// ---------------------------------------------------------------- point tool

void cadPointRule(viewCAD &cad, viewCAD::step_t &s) {
  objectParametric *o = cad.constructed;
  const cadPick_t &p = s.pick;
  if (s.typed()) {
    if (s.S.isEmpty())
      o->replaceLastParameter(p.userText, kindTyped);
    else if (s.Sf == QLatin1String("PL"))
      o->setLastParameterFormula(p.userText, s.commit); // the distance along the line
    s.finished = true;
    return;
  }
  if (s.empty() || s.intersection() || p.node) {
    s.finished = takeCandidate(cad, s);
    return;
  }
  if (p.point) {
    o->resetLastParameter(p.point);
    if (s.S == QLatin1String("P"))
      s.finished = true;
    else
      s.moreClicks = true;
    return;
  }
  if (p.line) {
    const vector3 base = p.line->point, d = p.line->direction;
    if (s.S.isEmpty()) {
      const double t = signedDistanceAlong(base, base, d, p);
      o->resetLastParameter(p.line);
      o->setLastParameterFormula(number(t), false);
      s.finished = true;
    } else if (s.S == QLatin1String("P")) {
      if (!p.userText.isEmpty()) {
        o->replaceLastParameter(p.userText, kindTyped);
        s.finished = true;
        return;
      }
      // Measured from the foot of the perpendicular from the first point.
      vector3 p0, foot;
      if (!evaluateStepPoint(s.R, 0, p0))
        return;
      vector3::projectOntoLine(base, d, p0, foot);
      const double t = signedDistanceAlong(foot, base, d, p);
      o->resetLastParameter(p.line);
      o->setLastParameterFormula(number(t), s.commit);
      s.finished = true;
    }
    return;
  }
  if (p.circle) {
    const objCircle *c = p.circle;
    if (p.shift) {
      o->replaceLastParameter(QStringLiteral("circle\"%1\".centre").arg(nameOf(c)), kindPoint);
      s.finished = true;
      return;
    }
    // A ray that meets the circle's plane at its centre gives no direction:
    // the pick is refused.
    vector3 crossing, onCircle;
    if (!geometry::lineCircleCrossing3D(p.mousePoint, p.rayDirection, c->centre, c->normal,
                                        c->radius, &crossing, &onCircle))
      return;
    const vector3 u = unit(crossing - c->centre);
    o->resetLastParameter(p.circle);
    o->setLastParameterFormula(
        QStringLiteral("%1,%2,%3").arg(number(u.x()), number(u.y()), number(u.z())), false);
    s.finished = true;
  }
}

// ---------------------------------------------------------------- line tool

namespace {
// The rows that use the working plane; true when one of them matched.
bool lineInPlane(viewCAD &cad, viewCAD::step_t &s) {
  objectParametric *o = cad.constructed;
  const cadPick_t &p = s.pick;
  const bool typed = s.typed();
  const bool emptyCommit = s.empty() && s.commit;
  if ((typed || emptyCommit) && s.S == QLatin1String("L") && !s.W.isEmpty()) {
    // A parallel at a distance in the plane.
    vector3 p0, d0;
    if (!evaluateTempLine(s.R.value(0), p0, d0))
      return true;
    const vector3 n = unit(s.plane.normal);
    d0 = unit(d0);
    vector3 foot;
    if (!geometry::isPerpendicular(d0, n) || !vector3::projectOntoLine(p0, d0, s.Q, foot))
      return true;
    o->replaceLastParameter(typed ? p.userText : number((s.Q - foot).length()), kindTyped);
    o->planeText() = s.W;
    o->setParameterChoice(-2, (s.Q - foot).dot(cross(n, d0)) < 0 ? 2 : 1);
    s.finished = true;
    return true;
  }
  if (typed && s.oriented && (s.S == QLatin1String("P") || s.S == QLatin1String("C"))) {
    o->replaceLastParameter(p.userText, kindTyped);
    o->planeText() = s.W;
    s.finished = true;
    return true;
  }
  if (emptyCommit && s.oriented && s.S == QLatin1String("P")) {
    // From the first point towards the pointer, as an angle in the plane.
    vector3 p0, p1;
    if (!evaluateStepPoint(s.R, 0, p0) || !evaluateStepPoint(s.R, 1, p1))
      return true;
    o->replaceLastParameter(number(planeAngle(p1 - p0, s.plane)), kindTyped);
    o->planeText() = s.W;
    s.finished = true;
    return true;
  }
  if (emptyCommit && s.oriented && s.S == QLatin1String("C")) {
    // The tangent from the pointer, then its angle in the plane.
    if (!takeCandidate(cad, s))
      return true;
    const int r = cad.chooseLineSolution(s.last, p, true);
    if (r < 0)
      return true;
    o->setParameterChoice(-2, (r & 1) ? 2 : 1);
    std::vector<double> v;
    evaluateDefinition(o, o->constructionPrefix(), &v);
    if (v.size() != 6)
      return true;
    o->replaceLastParameter(number(planeAngle(vector3(v[3], v[4], v[5]), s.plane)), kindTyped);
    o->planeText() = s.W;
    s.finished = true;
    return true;
  }
  return false;
}
} // namespace

void cadLineRule(viewCAD &cad, viewCAD::step_t &s) {
  objectParametric *o = cad.constructed;
  const cadPick_t &p = s.pick;
  if (lineInPlane(cad, s))
    return;
  bool choose = false, firstCounts = true;
  if (s.empty() || s.intersection() || p.point || p.node) {
    if (!takeCandidate(cad, s))
      return;
    s.finished = !s.S.isEmpty();
    s.moreClicks = !s.finished;
    choose = true;
  } else if (p.member) {
    o->replaceLastParameter(
        QStringLiteral("%1.%2").arg(s.memberText, QLatin1String(p.shift ? "majorline" : "toline")),
        kindLine);
    s.finished = true;
    choose = true;
  } else if (p.circle) {
    o->resetLastParameter(p.circle);
    if (s.S.isEmpty() && p.shift) {
      s.finished = true; // the circle's axis
    } else {
      s.finished = !s.S.isEmpty();
      s.moreClicks = !s.finished;
      choose = true;
      firstCounts = s.S != QLatin1String("L");
    }
  } else if (p.line && s.S != QLatin1String("L")) {
    o->resetLastParameter(p.line);
    s.finished = !s.S.isEmpty();
    s.moreClicks = !s.finished;
    choose = true;
  } else if (p.line) {
    // The second of two lines: each choice records on which side of their
    // crossing its line was picked.
    vector3 p0, d0;
    if (!evaluateTempLine(s.R.value(0), p0, d0))
      return;
    const vector3 p1 = p.line->point, d1 = p.line->direction;
    vector3 X;
    geometry::intersectLines3D(p0, d0, p1, d1, &X, nullptr);
    vector3 q, onRay;
    geometry::closestPointsOfLines(p1, d1, p.mousePoint, p.rayDirection, &q, &onRay);
    const bool shifted = p.shift || s.lastParameter.shift;
    o->resetLastParameter(p.line);
    o->setParameterChoice(-1, ((q - X).dot(d1) < 0 ? 2 : 1) + (shifted ? 8 : 0));
    if (s.last.valid) {
      vector3 q0, onLastRay;
      geometry::closestPointsOfLines(p0, d0, s.last.mousePoint, s.last.rayDirection, &q0,
                                     &onLastRay);
      o->setParameterChoice(-2, (q0 - X).dot(d0) < 0 ? 2 : 1);
    }
    s.finished = true;
  }
  if (choose && s.finished)
    applyLineChoice(o, cad.chooseLineSolution(s.last, p, firstCounts));
}
