#include "entities/objplane.h"

#include "entities/entitytype.h"
#include "entities/geometry.h"
#include "expressions/evaluator.h"

#include <cmath>

namespace {
const double negligible = std::ldexp(1.0, -40);

bool isNegligibleVector(const vector3 &a) {
  return std::fabs(a.x()) < negligible && std::fabs(a.y()) < negligible &&
         std::fabs(a.z()) < negligible;
}
} // namespace

constructionPlane_t constructionPlane_t::fromValues(const double *v) {
  constructionPlane_t p;
  p.normal = vector3(v[0], v[1], v[2]);
  p.origin = vector3(v[3], v[4], v[5]);
  p.axis = vector3(v[6], v[7], v[8]);
  p.axis2 = vector3::cross(p.axis, p.normal); // normal x axis
  return p;
}

objPlane::objPlane(const QString &name) : objectParametric(name, entityType::typePlane) {}

objPlane::~objPlane() = default;

QString objPlane::typeName() const {
  return QStringLiteral("Plane");
}

QString objPlane::constructionPrefix() const {
  return QStringLiteral("plane:");
}

bool objPlane::recompute() {
  vector3 n, o, a;
  bool given = false;
  const double *v = definitionValues(9);
  if (v) {
    n = unitOrAsIs(vector3(v[0], v[1], v[2]));
    o = vector3(v[3], v[4], v[5]);
    a = vector3(v[6], v[7], v[8]);
    given = !isNegligibleVector(a);
  }
  // A derived axis never equals the zero or given one read here, so a plane
  // without a given axis rebuilds its axes every time.
  if (!(n == normal && o == origin && a == axis1)) {
    normal = n;
    origin = o;
    axisGiven = given;
    if (given) {
      axis1 = a;
      axis2 = unitOrAsIs(vector3::cross(a, n)); // n x a
    } else {
      geometry::perpendicularBasis(n, &axis1, &axis2);
    }
  }
  return finishRecompute();
}

int objPlane::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("normal"))
    return 1;
  return -1;
}

bool objPlane::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid())
    return false;
  if (index == 0) {
    // The axis goes with the value even when it was derived: a plane built
    // from this one's value always has its axis given.
    const double value[9] = {normal.x(), normal.y(), normal.z(), origin.x(), origin.y(),
                             origin.z(), axis1.x(),  axis1.y(),  axis1.z()};
    stack.pushValue(value, 9);
    return true;
  }
  if (index == 1) {
    stack.pushVector3(normal);
    return true;
  }
  return false;
}

vector3 objPlane::position() const {
  return origin;
}

void objPlane::glMatrix(float out[16]) const {
  frameMatrix(axis1, axis2, normal, out);
}
