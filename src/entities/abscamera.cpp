/*
 * Computes the eye and focus of a camera from fixed coordinates, from two nodes, or by flying
 * along the nodes of two groups. The mode selects which fields count for validity, comparison and
 * computation. A flight needs computePath first, which rebuilds both paths and their control
 * points; evaluateAt then reads these and moves currentPosition and currentFocus until
 * isFlightFinished reports the end. The setters store their value and call update, but do not
 * write the current view themselves.
 */
#include "entities/abscamera.h"
#include "entities/numeric.h"

#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double tiny = 9.094947017729282e-13; // 2^-40

double thousandths(double v) {
  return std::round(1000.0 * v) / 1000.0; // halves away from zero
}

bool coincide(const vector3 &a, const vector3 &b) {
  return std::fabs(a.x() - b.x()) < tiny && std::fabs(a.y() - b.y()) < tiny &&
         std::fabs(a.z() - b.z()) < tiny;
}

vector3 scaledToUnit(vector3 v) {
  v.normalize(); // unchanged when shorter than 2^-40
  return v;
}

// The flight blend of one segment at parameter u: through P at 0, R at 1 and
// the middle of the two controls at 0.5.
vector3 blend(const vector3 &P, const vector3 &Q1, const vector3 &Q2, const vector3 &R, double u) {
  // The four weights add up to 1; at u = 0.5 they are 0, 0.5, 0.5 and 0. The curve leaves P
  // towards Q1 and reaches R from Q2, so controls in line with a shared point join two segments
  // without a kink.
  const double v = 1.0 - u;
  const double A = (1 - 2 * u) * v * v, B = 4 * u * v * v, C = 4 * u * u * v,
               D = (2 * u - 1) * u * u;
  return P * A + Q1 * B + Q2 * C + R * D;
}

// Places the point at time t on a path of period p; nothing for fewer than
// two points or controls that do not match the path.
void evaluatePath(const std::vector<vector3> &path, const std::vector<vector3> &controls, qint64 t,
                  int p, vector3 &out) {
  const qint64 n = qint64(path.size());
  if (n < 2 || p <= 0 || qint64(controls.size()) != 2 * (n - 1))
    return;
  // Past the end the point rests on the last one. With 3 points and p = 2000, t = 5000 gives s =
  // 2, clamped to 1, and u = 3000 / 2000, clamped to 1.
  const qint64 s = std::clamp<qint64>(t / p, 0, n - 2);
  const double u = std::clamp(double(t - s * p) / p, 0.0, 1.0);
  out = blend(path[std::size_t(s)], controls[std::size_t(2 * s)], controls[std::size_t(2 * s + 1)],
              path[std::size_t(s + 1)], u);
}
} // namespace

absCamera::absCamera(const QString &name) : abstractEntity(name, entityType::typeCamera) {
  reset();
}

absCamera::~absCamera() = default;

QString absCamera::typeName() const {
  return QStringLiteral("Camera");
}

bool absCamera::isWorldObject() const {
  return false;
}

QStringList absCamera::modeNames() {
  return {QStringLiteral("Static (coordinates)"), QStringLiteral("Static (nodes)"),
          QStringLiteral("Dynamic")};
}

bool absCamera::acceptsCoordinate(double c) {
  return roundsToFinite(c, -3);
}

bool absCamera::setPosition(const vector3 &p) {
  if (!acceptsCoordinate(p.x()) || !acceptsCoordinate(p.y()) || !acceptsCoordinate(p.z()))
    return false;
  position = vector3(thousandths(p.x()), thousandths(p.y()), thousandths(p.z()));
  update();
  return true;
}

bool absCamera::setFocus(const vector3 &p) {
  if (!acceptsCoordinate(p.x()) || !acceptsCoordinate(p.y()) || !acceptsCoordinate(p.z()))
    return false;
  focus = vector3(thousandths(p.x()), thousandths(p.y()), thousandths(p.z()));
  update();
  return true;
}

bool absCamera::isValid() const {
  switch (mode) {
  case modeCoordinates:
    return !coincide(position, focus);
  case modeNodes:
    return positionNode && focusNode && positionNode->isValid() && focusNode->isValid();
  default:
    return positionGroup && focusGroup && period > 0 && positionGroup->isValid() &&
           focusGroup->isValid();
  }
}

bool absCamera::isCoincident(const abstractEntity *other) const {
  if (!other || other->typeCode() != typeCode())
    return false;
  const absCamera *o = static_cast<const absCamera *>(other);
  if (o->mode != mode)
    return false;
  if (mode == modeCoordinates)
    return coincide(position, o->position) && coincide(focus, o->focus);
  if (mode == modeNodes)
    return positionNode == o->positionNode && focusNode == o->focusNode;
  // The period is not compared, so flights over the same groups at different speeds count as
  // coincident, and canMergeWith accepts them.
  return positionGroup == o->positionGroup && focusGroup == o->focusGroup;
}

bool absCamera::canMergeWith(const abstractEntity *other) const {
  return isCoincident(other);
}

bool absCamera::replaceReferenceTo(abstractEntity *from, abstractEntity *to) {
  if (!from || !to || from->typeCode() != to->typeCode())
    return false;
  bool replaced = false;
  if (from->typeCode() == entityType::typeNode) {
    if (from == positionNode) {
      setPositionNode(static_cast<objNode *>(to));
      replaced = true;
    }
    // Tested separately from the eye, because one node may serve as both and then both references
    // must move.
    if (from == focusNode) {
      setFocusNode(static_cast<objNode *>(to));
      replaced = true;
    }
  } else if (from->typeCode() == entityType::typeGroup) {
    if (from == positionGroup) {
      setPositionGroup(static_cast<groupGroup *>(to));
      replaced = true;
    }
    if (from == focusGroup) {
      setFocusGroup(static_cast<groupGroup *>(to));
      replaced = true;
    }
  }
  return replaced;
}

void absCamera::computePath() {
  if (mode != modeGroups) {
    recompute();
    return;
  }
  // collectGroupPath and computeControlPoints append, so old entries must go first. Left-over
  // controls would break the count of two per segment that evaluatePath checks.
  eyePath.clear();
  focusPath.clear();
  collectGroupPath(positionGroup, eyePath);
  collectGroupPath(focusGroup, focusPath);
  eyeControls.clear();
  focusControls.clear();
  computeControlPoints(eyePath, eyeControls);
  computeControlPoints(focusPath, focusControls);
  // Unless both paths have a point, the previous eye and focus stay.
  if (!eyePath.empty() && !focusPath.empty()) {
    currentPosition = eyePath.front();
    currentFocus = focusPath.front();
  }
}

void absCamera::collectGroupPath(const groupGroup *group, std::vector<vector3> &path) {
  if (!group || !group->link)
    return;
  std::vector<const objNode *> nodes;
  group->link->dependants.forEach([&](abstractEntity *e) {
    if (e->typeCode() == entityType::typeNode && e->isValid())
      nodes.push_back(static_cast<const objNode *>(e));
  });
  // The names alone set the order of flight; nodes whose names compare equal may come in either
  // order.
  std::sort(nodes.begin(), nodes.end(), [](const objNode *a, const objNode *b) {
    return abstractEntity::compareSortKeys(a->name(), b->name()) < 0;
  });
  for (const objNode *n : nodes)
    path.push_back(n->computedPosition());
}

// Given an empty vector, puts the controls of segment s at 2s and 2s + 1, where evaluatePath reads
// them. Each inner point adds the control before and the one after it; the first and last inner
// points also add the one at their end of the path. That makes 1 + 2(n - 2) + 1 = 2(n - 1), so 4
// for three points.
void absCamera::computeControlPoints(const std::vector<vector3> &P,
                                     std::vector<vector3> &controls) {
  const std::size_t n = P.size();
  if (n < 2)
    return;
  if (n == 2) {
    controls.push_back((P[0] * 2 + P[1]) * (1.0 / 3));
    controls.push_back((P[0] + P[1] * 2) * (1.0 / 3));
    return;
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const vector3 a = P[i - 1] - P[i], c = P[i + 1] - P[i];
    const double K = a.length(), L = c.length();
    // The length tests come first so that duplicate points never lead to a division by zero. A
    // cosine of 0.995 is an angle of about 5.7 degrees between the ways back and on: below that
    // the path nearly reverses and ua - uc is too short to give a dependable tangent.
    const bool smooth = K >= 0.006 && L >= 0.006 && (a * (1 / K)).dot(c * (1 / L)) < 0.995;
    if (smooth) {
      const vector3 ua = a * (1 / K), uc = c * (1 / L);
      // T is the tangent at P[i], pointing backwards. Both neighbouring controls lie on it, which
      // keeps the direction continuous. For (0, 0), (3, 0), (3, 3) T is (-0.71, -0.71) and the
      // controls are (2.29, -0.71) and (3.71, 0.71).
      const vector3 T = scaledToUnit(ua - uc);
      if (i == 1) {
        // The first point has no neighbour before it to give a tangent, so its control is aimed at
        // C on the tangent of P[1]. theta lies between pi / 2 and pi, never near zero; on a
        // straight path it is pi and the control lands at one third of the segment.
        const double theta = std::acos(std::clamp(-ua.dot(T), -1.0, 1.0));
        const vector3 C = P[1] + T * (K / (2 * theta));
        const vector3 d = scaledToUnit(C - P[0]);
        controls.push_back(P[0] + d * (K / 3));
      }
      controls.push_back(P[i] + T * (K / 3));
      controls.push_back(P[i] - T * (L / 3));
      if (i == n - 2) {
        const double theta = std::acos(std::clamp(uc.dot(T), -1.0, 1.0));
        const vector3 C = P[i] - T * (L / (2 * theta));
        const vector3 d = scaledToUnit(C - P[n - 1]);
        controls.push_back(P[n - 1] + d * (L / 3));
      }
    } else {
      // Controls at the thirds of the straight lines let the flight turn sharply here and keep the
      // count complete.
      if (i == 1)
        controls.push_back((P[0] * 2 + P[1]) * (1.0 / 3));
      controls.push_back((P[i] * 2 + P[i - 1]) * (1.0 / 3));
      controls.push_back((P[i] * 2 + P[i + 1]) * (1.0 / 3));
      if (i == n - 2)
        controls.push_back((P[n - 1] * 2 + P[i]) * (1.0 / 3));
    }
  }
}

void absCamera::evaluateAt(int t) {
  // A period that is not positive is refused where it is set; a camera made
  // otherwise holds its view rather than divide by it.
  if (period <= 0)
    return;
  evaluatePath(eyePath, eyeControls, t, period, currentPosition);
  const qint64 n = qint64(eyePath.size()), m = qint64(focusPath.size());
  if (m < 2)
    return;
  // The focus runs at the ratio of the point counts (halves to even); with
  // no eye path the focus keeps the flight's own time.
  const qint64 focusTime = n > 0 ? qint64(std::nearbyint(double(t) * double(m) / double(n))) : t;
  // With 3 eye points and 6 focus points the focus runs twice as fast: t = 1000 gives focusTime
  // 2000, one full period.
  evaluatePath(focusPath, focusControls, focusTime, period, currentFocus);
}

bool absCamera::isFlightFinished(int t) const {
  if (period <= 0)
    return true;
  // k counts the points reached: with a period of 2000, t = 3999 gives 2 and t = 4000 gives 3, the
  // end of a 3-point path. The path with more points decides. The 64-bit sum cannot overflow at
  // the largest t.
  const qint64 k = qint64(t) / period + 1;
  return k >= qint64(eyePath.size()) && k >= qint64(focusPath.size());
}

QStringList absCamera::sanityMessages() const {
  return {};
}

void absCamera::reset() {
  mode = modeCoordinates;
  position = vector3();
  focus = vector3();
  setReferenceField(positionNode, static_cast<objNode *>(nullptr));
  setReferenceField(focusNode, static_cast<objNode *>(nullptr));
  setReferenceField(positionGroup, static_cast<groupGroup *>(nullptr));
  setReferenceField(focusGroup, static_cast<groupGroup *>(nullptr));
  eyePath.clear();
  eyeControls.clear();
  focusPath.clear();
  focusControls.clear();
  period = 2000;
  currentPosition = vector3();
  currentFocus = vector3();
}

// In group mode the view is left alone, so a recompute during a flight does not move it. A missing
// node leaves its half of the view unchanged.
bool absCamera::recompute() {
  if (mode == modeCoordinates) {
    currentPosition = position;
    currentFocus = focus;
  } else if (mode == modeNodes) {
    if (positionNode)
      currentPosition = positionNode->computedPosition();
    if (focusNode)
      currentFocus = focusNode->computedPosition();
  }
  return true;
}

void absCamera::setMode(int newMode) {
  mode = newMode < 0 ? 0 : newMode;
  update();
}

bool absCamera::setPeriod(double seconds) {
  const double ms = 1000.0 * seconds;
  // A zero, negative or overflowing period would divide the flight by zero.
  if (!std::isfinite(ms) || ms > 2147483647.0)
    return false;
  // A positive period can still be refused: 0.0004 s is 0.4 ms and rounds to 0.
  const int rounded = int(std::nearbyint(ms)); // default rounding: ties to even
  if (rounded <= 0)
    return false;
  period = rounded;
  update();
  return true;
}

void absCamera::setPositionNode(objNode *node) {
  setReferenceField(positionNode, node);
  update();
}

void absCamera::setFocusNode(objNode *node) {
  setReferenceField(focusNode, node);
  update();
}

void absCamera::setPositionGroup(groupGroup *group) {
  setReferenceField(positionGroup, group);
  update();
}

void absCamera::setFocusGroup(groupGroup *group) {
  setReferenceField(focusGroup, group);
  update();
}

// Clears the pointers directly, without setReferenceField or update. Each is tested by itself,
// since one entity may fill two roles.
void absCamera::forgetTarget(abstractEntity *gone) {
  if (gone == positionNode)
    positionNode = nullptr;
  if (gone == focusNode)
    focusNode = nullptr;
  if (gone == positionGroup)
    positionGroup = nullptr;
  if (gone == focusGroup)
    focusGroup = nullptr;
}
