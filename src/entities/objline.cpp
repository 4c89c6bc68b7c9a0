/*
 * Holds an infinite line as a point and a direction taken from the six numbers of the definition.
 * recompute() fills the two fields, and pushAttribute() answers formulas from them under the
 * indices that attributeIndex() hands out, so the two must agree on the numbering.
 */
#include "entities/objline.h"

#include "entities/entitytype.h"
#include "expressions/evaluator.h"

objLine::objLine(const QString &name) : objectParametric(name, entityType::typeLine) {}

objLine::~objLine() = default;

QString objLine::typeName() const {
  return QStringLiteral("Line");
}

QString objLine::constructionPrefix() const {
  return QStringLiteral("line:");
}

bool objLine::recompute() {
  vector3 p, d;
  const double *v = definitionValues(6);
  // Without six values both vectors keep their defaults, so an earlier line does not linger.
  if (v) {
    p = vector3(v[0], v[1], v[2]);
    d = unitOrAsIs(vector3(v[3], v[4], v[5]));
  }
  if (!(p == point && d == direction)) {
    point = p;
    direction = d;
  }
  return finishRecompute();
}

int objLine::attributeIndex(const QString &attributeName, bool *packArguments) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("nearesttopoint(")) {
    // The open parenthesis in the name marks an attribute with an argument; a caller not
    // interested in that passes null.
    if (packArguments)
      *packArguments = true;
    return 1;
  }
  if (attributeName == QLatin1String("through"))
    return 2;
  if (attributeName == QLatin1String("vector"))
    return 3;
  return -1;
}

bool objLine::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid())
    return false;
  switch (index) {
  case 0: {
    const double value[6] = {point.x(),     point.y(),     point.z(),
                             direction.x(), direction.y(), direction.z()};
    stack.pushValue(value, 6);
    return true;
  }
  case 1: {
    // The argument: whole values from the top until they hold 3 numbers;
    // more than 3 is no point.
    const int first = stack.findLastNumbers(stack.size(), 3);
    if (first < 0 || stack.size() - first != 3)
      return false;
    const vector3 p(stack.values[std::size_t(first)], stack.values[std::size_t(first) + 1],
                    stack.values[std::size_t(first) + 2]);
    vector3 foot;
    vector3::projectOntoLine(point, direction, p, foot);
    // The argument leaves the stack before the foot is pushed, so the result takes its place; p
    // was copied out beforehand.
    stack.truncate(first);
    stack.pushVector3(foot);
    return true;
  }
  case 2:
    stack.pushVector3(point);
    return true;
  case 3:
    stack.pushVector3(direction);
    return true;
  default:
    return false;
  }
}

vector3 objLine::position() const {
  return point;
}
