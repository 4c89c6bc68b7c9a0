// What reaches the CAD window from the sheets' 3D views and its Expr field:
// previews, the position readout, clicks and typed values, each turned into
// a pick for the construction engine; and the evaluation routines and
// solution choosers the engine reads geometry with.

#include "sheets/cadrules.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/geometry.h"
#include "entities/numeric.h"
#include "expressions/absexpression.h"
#include "models/modeldrawing.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QApplication>
#include <QLineEdit>
#include <cmath>

namespace {
// a x b (vector3::cross gives b x a).
vector3 crossProduct(const vector3 &a, const vector3 &b) {
  return vector3::cross(b, a);
}

// A negative index counts back from the end: in a list of three, -1 becomes 2 and -3 becomes 0. An
// index that is still outside the list gives an empty string, so a step that has no such entry is
// left to fail in the evaluation that follows.
QString listEntry(const QStringList &list, int index) {
  const int at = index < 0 ? int(list.size()) + index : index;
  return at >= 0 && at < list.size() ? list.at(at) : QString();
}

// Serves as the margin by which a later combination must beat the best one so far, and as the
// length below which chooseDimensionSolution leaves a vector unnormalized.
constexpr double scoreTolerance = 1.0 / 1099511627776.0; // 2^-40
} // namespace

// ---------------------------------------------------------------- evaluation

bool evaluateTempValues(const QString &text, std::size_t count, std::vector<double> &values) {
  // A temporary expression of no table; it goes before returning.
  absExpression tmp(QStringLiteral("tmp"));
  tmp.reset();
  tmp.setFormula(text);
  // The caller's vector is overwritten even when the count is wrong: a text that yields six
  // numbers where three were asked for returns false and leaves all six in it. evaluateDefinition
  // relies on this.
  values = tmp.values();
  return values.size() == count;
}

bool evaluateTempPoint(const QString &text, vector3 &point) {
  std::vector<double> v;
  // On failure the point is not touched, so a caller must test the result before using it.
  if (!evaluateTempValues(text, 3, v))
    return false;
  point = vector3(v[0], v[1], v[2]);
  return true;
}

bool evaluateTempLine(const QString &text, vector3 &point, vector3 &direction) {
  std::vector<double> v;
  if (!evaluateTempValues(text, 6, v))
    return false;
  point = vector3(v[0], v[1], v[2]);
  // The direction is handed on at whatever length the expression gives it. A rule that needs a
  // unit vector normalizes it itself, as lineInPlane does before it measures across the line.
  direction = vector3(v[3], v[4], v[5]);
  return true;
}

bool evaluateTempPlane(const QString &text, planeFrame_t &plane) {
  std::vector<double> v;
  if (!evaluateTempValues(text, 9, v))
    return false;
  plane.normal = vector3(v[0], v[1], v[2]);
  plane.origin = vector3(v[3], v[4], v[5]);
  plane.xAxis = vector3(v[6], v[7], v[8]);
  // The expression gives only normal, origin and x axis; the y axis follows from them. Normal
  // (0,0,1) with x axis (1,0,0) gives (0,1,0), so angles measured in the plane run
  // counter-clockwise as seen against the normal. It has unit length only if the other two are
  // perpendicular unit vectors.
  plane.yAxis = crossProduct(plane.normal, plane.xAxis);
  return true;
}

bool evaluateStepPoint(const QStringList &list, int index, vector3 &point) {
  return evaluateTempPoint(listEntry(list, index), point);
}

bool evaluateStepCircle(const QStringList &list, int index, vector3 &centre, vector3 &normal,
                        double &radius) {
  std::vector<double> v;
  if (!evaluateTempValues(listEntry(list, index), 7, v))
    return false;
  centre = vector3(v[0], v[1], v[2]);
  normal = vector3(v[3], v[4], v[5]);
  radius = v[6];
  return true;
}

void evaluateDefinition(const objectParametric *object, const QString &prefix,
                        std::vector<double> *values) {
  if (!object || !values)
    return;
  // The count of 0 is a placeholder, since the returned flag is ignored. Callers judge the outcome
  // by the size of the vector: 6 for a line, 7 for a circle, 13 for a dimension.
  evaluateTempValues(object->definitionText(prefix), 0, *values);
}

// ---------------------------------------------------------------- picks

void viewCAD::sortIntoPick(abstractEntity *first, abstractEntity *second, cadPick_t &pick) const {
  // The object being built must not become its own parameter, so it counts as nothing under the
  // pointer. When it was the first entity, the second does not move up in its place: the pick is
  // left with positions only.
  if (first == constructed)
    first = nullptr;
  if (second == constructed)
    second = nullptr;
  if (!first)
    return;
  const int type = first->typeCode();
  switch (type) {
  case entityType::typeNode:
    pick.node = static_cast<objNode *>(first);
    break;
  case entityType::typeMember:
    pick.member = static_cast<objMember *>(first);
    break;
  case entityType::typePoint:
    pick.point = static_cast<objPoint *>(first);
    break;
  case entityType::typeLine:
    pick.line = static_cast<objLine *>(first);
    break;
  case entityType::typeCircle:
    pick.circle = static_cast<objCircle *>(first);
    break;
  case entityType::typePlane:
    pick.plane = static_cast<objPlane *>(first);
    break;
  case entityType::typeDimension:
    pick.dimension = static_cast<objDimension *>(first);
    break;
  case entityType::typeInk:
    pick.ink = static_cast<objInk *>(first);
    break;
  case entityType::typeText:
    pick.text = static_cast<objText *>(first);
    break;
  default:
    break;
  }
  // A second entity means a crossing, which is recorded only when a line or a circle leads. Next
  // to a node, a point or another type it is dropped.
  if (!second || (type != entityType::typeLine && type != entityType::typeCircle))
    return;
  const int secondType = second->typeCode();
  if (type == entityType::typeLine && secondType == entityType::typeLine) {
    pick.secondLine = static_cast<objLine *>(second);
  } else if (type == entityType::typeLine && secondType == entityType::typeCircle) {
    pick.secondCircle = static_cast<objCircle *>(second);
  } else if (type == entityType::typeCircle && secondType == entityType::typeCircle) {
    pick.secondCircle = static_cast<objCircle *>(second);
  } else if (type == entityType::typeCircle && secondType == entityType::typeLine) {
    // A circle crossing a line: the line leads.
    pick.circle = nullptr;
    // Both orders of a line and a circle thus reach the rules in one form, line plus secondCircle.
    // The switch above had already stored this circle as the leading one, which is why that field
    // is cleared first.
    pick.line = static_cast<objLine *>(second);
    pick.secondCircle = static_cast<objCircle *>(first);
  }
}

void viewCAD::slot_worldPicked(nearestSnap_t snap) {
  if (tool == 0 || !constructed)
    return;
  // While the last parameter is a typed one, pointer movement is ignored; otherwise the next
  // preview would replace the value just typed.
  if (!constructed->parameters().empty() &&
      (constructed->parameters().back().kind & objectParametric::kindTyped))
    return;
  cadPick_t pick;
  pick.valid = true;
  pick.shift = (snap.modifiers & Qt::ShiftModifier) != 0;
  abstractEntity *first = doc ? doc->findWorldObject(snap.identity) : nullptr;
  abstractEntity *second = nullptr;
  // A second identity is looked up only if something is set above its low 24 bits: 0x01000005
  // shifted gives 1 and is looked up, 0x00000005 gives 0 and is not.
  if (doc && (snap.secondIdentity >> 24) != 0)
    second = doc->findWorldObject(snap.secondIdentity);
  sortIntoPick(first, second, pick);
  pick.mousePoint = snap.mousePoint;
  pick.rayDirection = snap.mouseDirection;
  pick.snapPosition = snap.position;
  // The second argument is false here and true for clicks and typed values, so the rules treat
  // this pick as a preview and not as a commit.
  construct(pick, false, false);
}

void viewCAD::slot_worldComplexPicked(nearestSnap_t &snap,
                                      std::vector<abstractEntity::identity_t> identities) {
  Q_UNUSED(identities);
  // The position is shown only while a tool is armed, this window is active, nothing lies under
  // the pointer and no construction is under way.
  if (tool == 0 || !isActiveWindow() || snap.identity != 0 || constructed)
    return;
  auto triple = [](const vector3 &v) {
    return QStringLiteral("%1,%2,%3").arg(v.x()).arg(v.y()).arg(v.z());
  };
  const QString m = triple(snap.mousePoint);
  const QString r = triple(snap.mouseDirection);
  QString planeText, description;
  if (workingPlane) {
    planeText = QStringLiteral("plane\"%1\"").arg(workingPlane->name());
    description = QStringLiteral("plane \"%1\"").arg(workingPlane->name());
  } else if (workingLine) {
    vector3 onLine, onRay;
    // The plane normal to a working line is put through the point of the line nearest the
    // pointer's ray, so it slides along the line as the pointer moves.
    geometry::closestPointsOfLines(workingLine->point, workingLine->direction, snap.mousePoint,
                                   snap.mouseDirection, &onLine, &onRay);
    planeText = QStringLiteral("plane:l(line\"%1\",%2)").arg(workingLine->name(), triple(onLine));
    description = QStringLiteral("plane normal to line \"%1\"").arg(workingLine->name());
  } else if (workingCircle) {
    planeText = QStringLiteral("plane:c(circle\"%1\")").arg(workingCircle->name());
    description = QStringLiteral("plane of circle \"%1\"").arg(workingCircle->name());
  }
  // Without a working plane the readout is the mouse point itself. With one, the expression
  // combines that point, the ray's direction and the plane, so the position shown lies in the
  // plane.
  const QString pointText =
      planeText.isEmpty() ? m : QStringLiteral("point:ixLN(%1,%2,%3)").arg(m, r, planeText);
  std::vector<double> v;
  if (!evaluateTempValues(pointText, 3, v)) {
    // An empty message clears the last readout, so no outdated position stays visible when the
    // expression gives no three numbers.
    emit signal_statusMessage(QString());
    return;
  }
  QString text =
      QStringLiteral("(%1,%2,%3)").arg(v[0], 0, 'f', 3).arg(v[1], 0, 'f', 3).arg(v[2], 0, 'f', 3);
  if (!description.isEmpty())
    text += QStringLiteral(" confined to %1").arg(description);
  emit signal_statusMessage(text);
}

void viewCAD::slot_userValueEntered() {
  const QString text = exprEdit->text();
  if (text.isEmpty())
    return;
  std::vector<double> ray;
  // A typed value comes without a click, so the last known pointer ray stands in for one. The
  // failed call may have left any number of values behind; filling six zeros keeps the indices
  // below in range.
  if (!evaluateTempValues(QStringLiteral("var\"sys:mouseRay\""), 6, ray))
    ray.assign(6, 0.0);
  cadPick_t pick;
  pick.valid = true;
  pick.mousePoint = vector3(ray[0], ray[1], ray[2]);
  pick.snapPosition = pick.mousePoint;
  pick.rayDirection = vector3(ray[3], ray[4], ray[5]);
  pick.userText = text;
  // Passed on as a commit, like a click: the rules store the text as a typed parameter instead of
  // previewing it.
  construct(pick, true, false);
}

bool viewCAD::objectClickedReference(QWidget *, const mouseClicked_t *click,
                                     const nearestObject_t *nearest, bool *advance) {
  if (advance)
    *advance = false;
  if (!click)
    return false;
  const vector3 snapped = nearest ? nearest->position : vector3();
  // Shift with the right button reaches the engine with the third argument set, but only while an
  // existing object that still has earlier picks is edited. Any other right click abandons the
  // construction or edit.
  if (click->buttons & Qt::RightButton) {
    if (constructed && !picks.empty() && !isNewObject && (click->modifiers & Qt::ShiftModifier)) {
      cadPick_t pick;
      pick.mousePoint = click->mousePoint;
      pick.rayDirection = click->mouseDirection;
      pick.snapPosition = snapped;
      construct(pick, false, true);
    } else {
      slot_abandonEdit();
    }
    return true;
  }
  abstractEntity *first = nearest ? nearest->entity : nullptr;
  // A click on the object being built is declined: false goes back to the caller and nothing is
  // constructed.
  if (first && first == constructed)
    return false;
  cadPick_t pick;
  sortIntoPick(first, nearest ? nearest->second : nullptr, pick);
  pick.valid = true;
  pick.shift = (click->modifiers & Qt::ShiftModifier) != 0;
  pick.mousePoint = click->mousePoint;
  pick.rayDirection = click->mouseDirection;
  pick.snapPosition = snapped;
  // Shift with the middle button builds nothing: it makes the picked plane, line or circle the
  // working plane. The casts to const pointers select the matching overload of slot_planeChosen.
  if (pick.shift && (click->buttons & Qt::MiddleButton)) {
    if (pick.plane)
      slot_planeChosen(static_cast<const objPlane *>(pick.plane));
    else if (pick.line)
      slot_planeChosen(static_cast<const objLine *>(pick.line));
    else if (pick.circle)
      slot_planeChosen(static_cast<const objCircle *>(pick.circle));
    else
      QApplication::beep();
  } else if (tool != 0) {
    construct(pick, true, false);
  } else {
    QApplication::beep();
  }
  // The keyboard goes back to the Expr field after the click, so a value can be typed for the next
  // parameter straight away.
  exprEdit->setFocus(Qt::OtherFocusReason);
  return true;
}

// ---------------------------------------------------------------- solution choosers

namespace {
double lineRayDistance(const vector3 &p, const vector3 &d, const cadPick_t &pick) {
  vector3 onLine, onRay;
  geometry::closestPointsOfLines(p, d, pick.mousePoint, pick.rayDirection, &onLine, &onRay);
  // The shortest distance between the solution's line and the pointer's ray, which tells how near
  // to the line the user pointed.
  return (onLine - onRay).length();
}
} // namespace

namespace {
// Tries the combinations of choices 1 or 2 for the last `count` parameters
// (the first of them gets bit 0 of the index): a parameter whose pick is
// not valid keeps its choice, unless freed. Returns the index whose result
// of `values` numbers scores least (the earlier on a tie), or -1.
int chooseSolution(viewCAD &cad, const std::vector<const cadPick_t *> &pickList,
                   const std::vector<bool> &freed, std::size_t values,
                   const std::function<double(const std::vector<double> &)> &score) {
  objectParametric *object = cad.constructed;
  if (!object)
    return -1;
  const int count = int(pickList.size());
  int best = -1;
  double bestScore = 0.0;
  // With two parameters i runs from 0 to 3. Index 2 has bit 0 clear and bit 1 set, so parameter -2
  // gets choice 1 and parameter -1 gets choice 2.
  for (int i = 0; i < (1 << count); ++i) {
    bool tried = true;
    for (int k = 0; k < count && tried; ++k) {
      const int choice = 1 + ((i >> k) & 1);
      const int index = k - count; // -count ... -1
      // A parameter without a valid pick offers no pointer position to judge by, so combinations
      // that would change its present choice are skipped. It is then set to the value it already
      // has, which keeps this test true to the original choice in later rounds.
      tried = pickList[std::size_t(k)]->valid || freed[std::size_t(k)] ||
              object->parameterChoice(index) == choice;
    }
    if (!tried)
      continue;
    for (int k = 0; k < count; ++k)
      object->setParameterChoice(k - count, 1 + ((i >> k) & 1));
    std::vector<double> result;
    evaluateDefinition(object, object->constructionPrefix(), &result);
    // A combination without a solution yields another count of numbers and drops out. If this
    // happens to all of them, -1 is returned.
    if (result.size() != values)
      continue;
    const double s = score(result);
    if (best < 0 || s < bestScore - scoreTolerance) {
      best = i;
      bestScore = s;
    }
  }
  // The object is left with the choices of the last combination tried, not the best one. The
  // caller must set them from the returned index, as applyLineChoice does, which clears them on
  // -1.
  return best;
}
} // namespace

int viewCAD::chooseLineSolution(const cadPick_t &pick1, const cadPick_t &pick2, bool firstCounts) {
  // When the first pick does not count, its parameter is freed: both of its choices are tried, and
  // the second pick alone decides. cadLineRule asks for this when a circle follows a line.
  return chooseSolution(*this, {&pick1, &pick2}, {!firstCounts, false}, 6,
                        [&](const std::vector<double> &v) {
                          const vector3 p(v[0], v[1], v[2]), d(v[3], v[4], v[5]);
                          double sum = 0.0;
                          if (firstCounts && pick1.valid)
                            sum += std::pow(lineRayDistance(p, d, pick1), 2);
                          if (pick2.valid)
                            sum += std::pow(lineRayDistance(p, d, pick2), 2);
                          // Distances of 3 and 4 score 5. With no pick to measure, each solution
                          // scores 0 and the first that evaluates wins.
                          return std::sqrt(sum);
                        });
}

int viewCAD::chooseCircleSolution(const cadPick_t &pick1, const cadPick_t &pick2,
                                  const cadPick_t &pick3) {
  return chooseSolution(
      *this, {&pick1, &pick2, &pick3}, {false, false, false}, 7, [&](const std::vector<double> &v) {
        const vector3 c(v[0], v[1], v[2]), n(v[3], v[4], v[5]);
        // Each valid pick adds the square of its distance from the rim, measured in the circle's
        // own plane. With radius 5, a ray that meets the plane 7 from the centre adds 4. The
        // absolute value lets a negative radius score like a positive one.
        const double r = std::fabs(v[6]);
        double sum = 0.0;
        for (const cadPick_t *p : {&pick1, &pick2, &pick3})
          if (p->valid)
            sum += std::pow((cadRules::rayMeetsPlane(*p, n, c) - c).length() - r, 2);
        return std::cbrt(sum);
      });
}

int viewCAD::chooseDimensionSolution(const cadPick_t &pick1, const cadPick_t &pick2,
                                     const cadPick_t &pick3) {
  return chooseSolution(
      *this, {&pick1, &pick2, &pick3}, {false, false, false}, 13,
      [&](const std::vector<double> &v) {
        const vector3 a(v[1], v[2], v[3]), b(v[4], v[5], v[6]), C(v[10], v[11], v[12]);
        const double s = std::fabs(v[7]);
        vector3 n = crossProduct(a, b), m = a + b;
        // Parallel directions give a cross product of about zero and opposite ones a sum of about
        // zero; normalizing either would divide by almost nothing.
        if (n.length() >= scoreTolerance)
          n.normalize();
        if (m.length() >= scoreTolerance)
          m.normalize();
        // Where the three picks are expected: at distance s from C along a, along b and along
        // their bisector. With a = (1,0,0), b = (0,1,0) and s = 2 these lie at (2,0,0), (0,2,0)
        // and about (1.41,1.41,0) from C.
        const vector3 targets[3] = {C + a * s, C + b * s, C + m * s};
        const cadPick_t *list[3] = {&pick1, &pick2, &pick3};
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
          if (list[k]->valid)
            sum += std::pow((cadRules::rayMeetsPlane(*list[k], n, C) - targets[k]).length(), 2);
        return std::cbrt(sum);
      });
}
