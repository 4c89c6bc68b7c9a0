// The rules of the circle tool and the plane tool: which parameter a pick
// becomes, the solution choices of touching circles, and whether the
// construction is finished or wants more clicks.

#include "sheets/cadrules.h"

#include "entities/geometry.h"
#include "entities/objcircle.h"
#include "entities/objline.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include <cmath>

using namespace cadRules;

namespace {
constexpr int kindPoint = objectParametric::kindPoint;
constexpr int kindPlane = objectParametric::kindPlane;
constexpr int kindDerived = objectParametric::kindDerived;
constexpr int kindTyped = objectParametric::kindTyped;

QString nameOf(const abstractEntity *e) {
  return e && e->link ? e->name() : QString();
}

QString radiusText(const objCircle *c) {
  return QStringLiteral("circle\"%1\".radius").arg(nameOf(c));
}

bool pointLike(const viewCAD::step_t &s) {
  return s.intersection() || s.pick.point || s.pick.node;
}

// The choices of the last three parameters from the circle chooser. Only
// one circle passes through three points: that construction takes no
// choice, and one written after its points would fail it.
int chooseCircle(viewCAD &cad, const viewCAD::step_t &s, const cadPick_t &pick) {
  if (cad.constructed->signatureLetters() == QLatin1String("PPP")) {
    cad.constructed->clearParameterChoices();
    return -1;
  }
  const int r = cad.chooseCircleSolution(s.secondLast, s.last, pick);
  if (r >= 0)
    for (int k = 0; k < 3; ++k)
      cad.constructed->setParameterChoice(k - 3, (r >> k) & 1 ? 2 : 1);
  return r;
}

// Around a circle about `centre` touching the circle c1 picked here: choice
// 2 when the pick lies nearer the smaller of the two concentric circles that
// touch c1, else 1 (distances from the axes, which are parallel).
int concentricChoice(const vector3 &centre, const objCircle *c1, const cadPick_t &pick) {
  const double dc = geometry::distancePointLine(c1->centre, c1->normal, centre);
  const double dp =
      geometry::distancePointLine(centre, c1->normal, rayMeetsPlane(pick, c1->normal, c1->centre));
  const double r1 = std::fabs(c1->radius);
  return std::fabs((dc - r1) - dp) < std::fabs((dc + r1) - dp) ? 2 : 1;
}

// Around a first circle or about a centre in the working plane; false when
// no row of these applies (the other rows are tried).
bool circleAround(viewCAD &cad, viewCAD::step_t &s) {
  objectParametric *o = cad.constructed;
  const cadPick_t &p = s.pick;
  const bool aroundCircle = s.S == QLatin1String("C");
  if (!aroundCircle && !(s.S == QLatin1String("P") && !s.W.isEmpty()))
    return false;
  if (s.firstParameter.shift)
    return false;
  vector3 centre, normal;
  double r0 = 0.0;
  if (aroundCircle ? !evaluateStepCircle(s.R, 0, centre, normal, r0)
                   : !evaluateStepPoint(s.R, 0, centre))
    return true;
  const QString plane = aroundCircle ? QString() : s.W;
  auto keepPlane = [&]() {
    if (!plane.isEmpty())
      o->planeText() = plane;
  };
  if (s.typed()) {
    o->replaceLastParameter(p.userText, kindTyped);
    keepPlane();
    s.finished = true;
  } else if (s.empty()) {
    if (!s.commit) {
      o->replaceLastParameter(s.P, kindPoint);
      keepPlane();
      return true;
    }
    const double distance = (s.Q - centre).length();
    o->replaceLastParameter(number(aroundCircle ? distance - r0 : distance), kindTyped);
    keepPlane();
    s.finished = true;
  } else if (p.line && !s.intersection()) {
    o->resetLastParameter(p.line);
    s.finished = true;
  } else if (p.circle && !s.intersection()) {
    const bool firstIsCircle =
        s.firstParameter.entity && s.firstParameter.entity->typeCode() == entityType::typeCircle;
    if (p.shift && (!aroundCircle || firstIsCircle)) {
      o->replaceLastParameter(
          aroundCircle ? QStringLiteral("%1-%2").arg(
                             radiusText(p.circle),
                             radiusText(static_cast<objCircle *>(s.firstParameter.entity)))
                       : radiusText(p.circle),
          kindDerived);
      keepPlane();
    } else {
      o->resetLastParameter(p.circle);
      o->setParameterChoice(-1, concentricChoice(centre, p.circle, p));
    }
    s.finished = true;
  } else if (pointLike(s)) {
    if (!takeCandidate(cad, s))
      return true;
    keepPlane();
    s.finished = true;
  }
  return true;
}
} // namespace

// ---------------------------------------------------------------- circle tool

void cadCircleRule(viewCAD &cad, viewCAD::step_t &s) {
  objectParametric *o = cad.constructed;
  const cadPick_t &p = s.pick;
  // A node that is not valid (in no group) gives no point to pass through
  // or about: the click is refused naming it, as the point and line tools
  // refuse it, rather than waiting for clicks or data that cannot help.
  if (s.commit && p.node && !s.intersection() && !p.node->isValid()) {
    s.refusal = viewCAD::notMadeReading(o, p.node);
    s.refused = true;
    return;
  }
  if (circleAround(cad, s))
    return;
  const bool two = s.S.size() == 2;
  const bool firstPick = s.S.isEmpty() && !p.shift;
  if (s.typed()) {
    if (!two)
      return;
    // A radius after two references.
    const int remembered = s.lastParameter.choice;
    o->replaceLastParameter(p.userText, kindTyped);
    if (s.S == QLatin1String("PP"))
      o->planeText() = s.W;
    if (cad.isNewObject) {
      const int r = chooseCircle(cad, s, p);
      o->setParameterChoice(-1, r >= 0 && (r & 4) ? 2 : 1);
    } else {
      o->setParameterChoice(-1, remembered);
    }
    s.finished = true;
    return;
  }
  if (pointLike(s)) {
    if (!takeCandidate(cad, s))
      return;
    s.finished = two;
    s.moreClicks = !two;
    s.planeOnCommit = firstPick;
  } else if (p.line) {
    o->resetLastParameter(p.line);
    s.finished = two;
    s.moreClicks = !two;
  } else if (p.circle && two && p.shift) {
    o->replaceLastParameter(radiusText(p.circle), kindDerived);
    // The radius decides nothing about where the circle passes: the picks
    // that do stand in for this one.
    cadPick_t stand = p;
    if (s.secondLast.valid && s.last.valid) {
      stand.mousePoint = (s.secondLast.mousePoint + s.last.mousePoint) * 0.5;
      stand.rayDirection = (s.secondLast.rayDirection + s.last.rayDirection) * 0.5;
      stand.snapPosition = (s.secondLast.snapPosition + s.last.snapPosition) * 0.5;
    } else if (s.last.valid) {
      stand.mousePoint = s.last.mousePoint;
      stand.rayDirection = s.last.rayDirection;
      stand.snapPosition = s.last.snapPosition;
    }
    chooseCircle(cad, s, stand);
    s.finished = true;
    return;
  } else if (p.circle) {
    o->resetLastParameter(p.circle);
    s.finished = two;
    s.moreClicks = !two;
  } else if (s.empty() && two && !s.commit) {
    if (!takeCandidate(cad, s))
      return;
    s.finished = true; // a preview only
  } else if (s.empty() && two) {
    // The previewed radius, fixed.
    const int remembered = s.lastParameter.choice;
    if (!takeCandidate(cad, s))
      return;
    if (cad.isNewObject)
      chooseCircle(cad, s, p);
    else
      o->setParameterChoice(-1, remembered);
    vector3 p0, d0, p1, d1;
    const bool parallelLines =
        s.S == QLatin1String("LL") && evaluateTempLine(s.R.value(0), p0, d0) &&
        evaluateTempLine(s.R.value(1), p1, d1) && geometry::isParallel(d0, d1);
    if (!parallelLines) {
      std::vector<double> v;
      evaluateDefinition(o, o->constructionPrefix(), &v);
      if (v.size() != 7)
        return;
      const int choice = o->parameterChoice(-1);
      o->replaceLastParameter(QString::number(std::fabs(v[6]), 'f', 3), kindTyped);
      o->setParameterChoice(-1, choice);
    }
    if (s.S == QLatin1String("PP")) {
      o->planeText() = s.W;
      // Two circles of that radius pass through the two points: the one
      // through the click, chosen now that the definition takes a choice.
      if (cad.isNewObject)
        chooseCircle(cad, s, p);
    }
    s.finished = true;
    return;
  } else if (s.empty()) {
    if (!takeCandidate(cad, s))
      return;
    s.moreClicks = true;
    s.planeOnCommit = firstPick;
    return;
  } else {
    return;
  }
  if (s.finished)
    chooseCircle(cad, s, p);
}

// ---------------------------------------------------------------- plane tool

// Every state the rules leave waits for a pick some row accepts: after a
// point a line finishes the plane through both whether or not Shift is
// held, and after a line a circle finishes the plane of the circle along the
// line; a first circle with Shift, which nothing could follow, is refused.
void cadPlaneRule(viewCAD &cad, viewCAD::step_t &s) {
  objectParametric *o = cad.constructed;
  const cadPick_t &p = s.pick;
  const QString &S = s.S;
  if (S.isEmpty() && p.line && p.secondLine) {
    o->resetLastParameter(p.line);
    o->appendEmptyParameter(p.secondLine);
    s.finished = true;
    return;
  }
  if ((s.empty() || pointLike(s)) && !s.typed()) {
    if (!(S.isEmpty() || S == QLatin1String("P") || S == QLatin1String("PP") ||
          S == QLatin1String("L")))
      return;
    if (!takeCandidate(cad, s))
      return;
    s.finished = S == QLatin1String("PP") || S == QLatin1String("L");
    s.moreClicks = !s.finished;
    return;
  }
  if (p.member) {
    o->replaceLastParameter(QStringLiteral("%1.toplane").arg(s.memberText), kindPlane);
    s.finished = true;
    return;
  }
  if (p.line && (S.isEmpty() || S == QLatin1String("P"))) {
    o->resetLastParameter(p.line);
    // The point on the line belongs to the plane normal to it; a line that
    // waits for a point or a circle carries no numbers, which the planes
    // through it would take for part of the line.
    if (S.isEmpty() && p.shift) {
      vector3 q, onRay;
      geometry::closestPointsOfLines(p.line->point, p.line->direction, p.mousePoint, p.rayDirection,
                                     &q, &onRay);
      o->setLastParameterFormula(
          QStringLiteral("%1,%2,%3").arg(number(q.x()), number(q.y()), number(q.z())), true);
      s.finished = true;
    } else if (S.isEmpty()) {
      s.moreClicks = true;
    } else {
      s.finished = true;
    }
    return;
  }
  if (p.circle && S.isEmpty()) {
    if (p.shift)
      return;
    o->resetLastParameter(p.circle);
    s.finished = true;
    return;
  }
  if (p.circle && S == QLatin1String("L")) {
    o->resetLastParameter(p.circle);
    s.finished = true;
  }
}
