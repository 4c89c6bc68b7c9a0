/*
 * Unpacks the seven numbers of a circle's definition into centre, unit normal and signed radius,
 * and derives two in-plane axes from the normal. recompute() fills these fields; the attribute,
 * position, info and matrix methods only read them, so they show the state of the last recompute.
 * A caller first turns an attribute name into an index and then has that index pushed on the
 * evaluator's stack.
 */
#include "entities/objcircle.h"

#include "entities/entitytype.h"
#include "entities/geometry.h"
#include "entities/objplane.h"
#include "expressions/evaluator.h"

#include <cmath>

// Reads v[0] to v[6] without a length check, so the caller must supply seven numbers. Unlike
// recompute(), it does not bring the normal to unit length.
constructionCircle_t constructionCircle_t::fromValues(const double *v) {
  constructionCircle_t c;
  c.centre = vector3(v[0], v[1], v[2]);
  c.normal = vector3(v[3], v[4], v[5]);
  c.radius = v[6];
  return c;
}

objCircle::objCircle(const QString &name) : objectParametric(name, entityType::typeCircle) {}

objCircle::~objCircle() = default;

QString objCircle::typeName() const {
  return QStringLiteral("Circle");
}

QString objCircle::constructionPrefix() const {
  return QStringLiteral("circle:");
}

bool objCircle::recompute() {
  vector3 c, n;
  double r = 0.0;
  // When no seven values are to be had, the pointer is null and the locals keep their starting
  // values, so the old circle is replaced rather than kept.
  const double *v = definitionValues(7);
  if (v) {
    c = vector3(v[0], v[1], v[2]);
    n = unitOrAsIs(vector3(v[3], v[4], v[5]));
    r = v[6];
  }
  // Unchanged values keep the axes: near a space diagonal new ones would be
  // drawn at random.
  if (!(c == centre && n == normal && r == radius)) {
    centre = c;
    normal = n;
    radius = r;
    geometry::perpendicularBasis(normal, &axis1, &axis2);
  }
  return finishRecompute();
}

// The indices returned here are the case labels of pushAttribute(); change both together.
int objCircle::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("centre"))
    return 1;
  if (attributeName == QLatin1String("axis"))
    return 2;
  if (attributeName == QLatin1String("radius"))
    return 3;
  return -1;
}

bool objCircle::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid())
    return false;
  switch (index) {
  case 0: {
    // The whole value keeps the radius sign, while the radius attribute drops it: a stored -2 is
    // pushed as -2 here and as 2 there.
    const double value[7] = {centre.x(), centre.y(), centre.z(), normal.x(),
                             normal.y(), normal.z(), radius};
    stack.pushValue(value, 7);
    return true;
  }
  case 1:
    stack.pushVector3(centre);
    return true;
  case 2:
    stack.pushVector3(normal);
    return true;
  case 3:
    stack.pushScalar(std::fabs(radius));
    return true;
  default:
    return false;
  }
}

vector3 objCircle::position() const {
  return centre;
}

QString objCircle::entityInfoHtml(int pickedPart) const {
  return objectParametric::entityInfoHtml(pickedPart) +
         QStringLiteral("<br>Radius %1m").arg(radius, 0, 'f', 3);
}

void objCircle::glMatrix(float out[16]) const {
  frameMatrix(axis1, axis2, normal, out);
}
