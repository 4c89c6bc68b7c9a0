// The rules of the dimension, ink and text tools: which parameter a pick
// becomes, the choices that orient a dimension or an arc of ink, the string
// of a text, and whether the object is finished or wants more clicks.

#include "sheets/cadrules.h"

#include "entities/geometry.h"
#include "entities/objcircle.h"
#include "entities/objink.h"
#include "entities/objline.h"
#include "entities/objtext.h"

#include <QLineEdit>
#include <cmath>

using namespace cadRules;

namespace {
constexpr int kindTyped = objectParametric::kindTyped;
constexpr int kindPoint = objectParametric::kindPoint;
const double tolerance = std::ldexp(1.0, -40);

// An empty pick, an intersection of any kind, a point or a node.
bool pointLike(const viewCAD::step_t &s) {
  return s.empty() || s.intersection() || s.pick.point || s.pick.node;
}

bool sameWithin(const vector3 &a, const vector3 &b) {
  return std::fabs(a.x() - b.x()) < tolerance && std::fabs(a.y() - b.y()) < tolerance &&
         std::fabs(a.z() - b.z()) < tolerance;
}

vector3 unit(vector3 v) {
  v.normalize();
  return v;
}

// The angle from u to v turning right-handedly about the unit axis, in
// [0, 2 pi).
double turnAbout(const vector3 &u, const vector3 &v, const vector3 &axis) {
  const double t = std::atan2(axis.dot(cross(u, v)), u.dot(v));
  return t < 0 ? t + 6.283185307179586 : t;
}
} // namespace

// ---------------------------------------------------------------- dimension tool

void cadDimensionRule(viewCAD &cad, viewCAD::step_t &s) {
  objectParametric *o = cad.constructed;
  const cadPick_t &p = s.pick;
  const bool two = s.S.size() == 2;
  // Only picks that lead to a dimension are taken: two points and then a
  // point or a line, a circle and then a point, two lines and then a point.
  const bool line = p.line && !s.intersection();
  const bool circle = p.circle && !s.intersection();
  bool takes = pointLike(s);
  QString next = viewCAD::tr("a point");
  if (s.S.isEmpty()) {
    takes = takes || line || circle;
    next = viewCAD::tr("a point, a line or a circle");
  } else if (s.S == QLatin1String("PP")) {
    takes = takes || line;
    next = viewCAD::tr("a point or a line");
  } else if (s.S == QLatin1String("L")) {
    takes = line;
    next = viewCAD::tr("a second line");
  } else if (s.S != QLatin1String("P") && s.S != QLatin1String("C") && s.S != QLatin1String("LL")) {
    takes = false;
  }
  if (!takes) {
    s.refusal = viewCAD::tr("Pick not taken: a dimension takes two points then a point or a "
                            "line, a circle then a point, or two lines then a point. Next: %1")
                    .arg(next);
    return;
  }
  if (pointLike(s) && s.S == QLatin1String("C")) {
    // A circle's radius or diameter, its label where the pointer is.
    vector3 centre, normal;
    double radius = 0.0;
    if (!evaluateStepCircle(s.R, 0, centre, normal, radius))
      return;
    const vector3 i = rayMeetsPlane(p, normal, centre);
    if (s.empty() && s.commit) {
      const vector3 offset = i - centre;
      o->replaceLastParameter(QStringLiteral("%1,%2,%3")
                                  .arg(number(offset.x()), number(offset.y()), number(offset.z())),
                              kindTyped);
    } else if (!takeCandidate(cad, s)) {
      return;
    }
    if (s.first.valid) {
      const vector3 i0 = rayMeetsPlane(s.first, normal, centre);
      o->setParameterChoice(-2, (i0 - centre).dot(i - centre) < 0 ? 2 : 1);
    }
    s.finished = true;
  } else if (pointLike(s) && s.S == QLatin1String("LL")) {
    // The angle between two lines: which of the four, and on which side the
    // label stands.
    if (!takeCandidate(cad, s))
      return;
    const int r = cad.chooseDimensionSolution(s.secondLast, s.last, p);
    if (r >= 0) {
      o->setParameterChoice(-3, (r & 1) ? 2 : 1);
      o->setParameterChoice(-2, (r & 2) ? 2 : 1);
      o->setParameterChoice(-1, (r & 4) ? 8 : 0);
    }
    s.finished = true;
  } else if (pointLike(s)) {
    if (!takeCandidate(cad, s))
      return;
    s.finished = two;
    s.moreClicks = !two;
  } else if (p.line) {
    o->resetLastParameter(p.line);
    s.finished = two;
    s.moreClicks = !two;
  } else if (p.circle) {
    o->resetLastParameter(p.circle);
    s.moreClicks = true;
  }
}

// ---------------------------------------------------------------- ink tool

void cadInkRule(viewCAD &cad, viewCAD::step_t &s) {
  auto *ink = static_cast<objInk *>(cad.constructed);
  const cadPick_t &p = s.pick;
  if (p.circle && !s.intersection()) {
    ink->resetLastParameter(p.circle);
    ink->setParameterChoice(-1, 1);
    s.finished = s.S.isEmpty();
    s.moreClicks = !s.finished;
    return;
  }
  if (!pointLike(s) || !s.hasC)
    return;
  vector3 v;
  if (!evaluateTempPoint(s.C.referenceText(), v))
    return;
  // The packed choices at the end of the argument list.
  const int n = (int(ink->parameters().size()) + 3) / 4;
  vector3 lastPoint;
  if (s.commit && s.S.endsWith(QLatin1Char('P')) && evaluateStepPoint(s.R, -2 - n, lastPoint) &&
      sameWithin(lastPoint, v)) {
    // The same place twice: the path ends at its last point.
    ink->removeLastParameter();
    ink->planeText().clear();
    s.finished = true;
    return;
  }
  s.finished = ink->hasVertexAt(v, false);
  s.moreClicks = !s.finished;
  if (!s.S.endsWith(QLatin1String("PC"))) {
    takeCandidate(cad, s);
  } else {
    // An arc: it runs from the previous point to this one through the side
    // of the circle where the previous click crossed its plane.
    vector3 p0, centre, normal, q, onCircle;
    double radius = 0.0;
    if (!evaluateStepPoint(s.R, -3 - n, p0) ||
        !evaluateStepCircle(s.R, -2 - n, centre, normal, radius))
      return;
    const vector3 a = p0 - centre, b = v - centre;
    if (!geometry::isPerpendicular(a, normal) || !geometry::isPerpendicular(b, normal) ||
        !s.last.valid ||
        !geometry::lineCircleCrossing3D(s.last.mousePoint, s.last.rayDirection, centre, normal,
                                        radius, &q, &onCircle))
      return;
    // The view draws an arc turning right-handedly about the circle's
    // normal, the other way when its radius is negative: choice 1 keeps the
    // circle's radius, so that way from the previous point must meet the
    // click before the new point; choice 2 negates it.
    const vector3 axis = unit(radius < 0 ? normal * -1.0 : normal);
    const bool forward = turnAbout(a, q - centre, axis) < turnAbout(a, b, axis);
    ink->setParameterChoice(-2, forward ? 1 : 2);
    takeCandidate(cad, s);
  }
  ink->setParameterChoice(-1, 3);
}

// ---------------------------------------------------------------- text tool

void cadTextRule(viewCAD &cad, viewCAD::step_t &s) {
  auto *text = static_cast<objText *>(cad.constructed);
  const cadPick_t &p = s.pick;
  // An existing text whose place is being chosen again.
  const bool replacing = !cad.isNewObject && s.S.isEmpty();
  auto follow = [&]() {
    if (replacing)
      text->replaceLastParameter(s.P, kindPoint);
  };
  auto setString = [&](const QString &str) {
    text->text = str;
    text->update();
  };
  if (!s.commit) {
    follow();
    return;
  }
  const bool leaderOrNone = s.Sf.isEmpty() || s.Sf == QLatin1String("LP");
  if (s.typed() && (leaderOrNone || s.Sf == QLatin1String("P"))) {
    setString(p.userText);
    if (!(s.Sf == QLatin1String("P") && !s.S.isEmpty()))
      takeCandidate(cad, s);
    s.finished = true;
    return;
  }
  if (pointLike(s) && (leaderOrNone || replacing)) {
    const QString str = !p.userText.isEmpty() ? p.userText : cad.exprEdit->text();
    if (!str.isEmpty()) {
      setString(str);
      s.finished = true;
    }
    takeCandidate(cad, s);
    return;
  }
  if (p.line && !s.intersection() && (s.Sf.isEmpty() || replacing)) {
    text->resetLastParameter(p.line);
    s.moreClicks = true;
    return;
  }
  if (p.line && !s.intersection() && cad.isNewObject)
    return;
  follow();
}
