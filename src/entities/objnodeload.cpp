#include "entities/objnodeload.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/objnode.h"
#include "expressions/evaluator.h"

vector3 roundedVector(const vector3 &v, int n) {
  return vector3(roundToPowerOfTen(v.x(), n), roundToPowerOfTen(v.y(), n),
                 roundToPowerOfTen(v.z(), n));
}

objNodeLoad::objNodeLoad(const QString &name) : objNodeLoad(name, entityType::typeNodeLoad) {}

objNodeLoad::objNodeLoad(const QString &name, int typeCode) : nodeLoadBase(name, typeCode) {
  initFields();
}

objNodeLoad::~objNodeLoad() {
  leaveAllLoadcases();
  for (glImage_t &l : valueLabels)
    l.release();
}

void objNodeLoad::initFields() {
  linear = moment = computedLinear = computedMoment = vector3();
  setNode(nullptr);
  leaveAllLoadcases();
}

QString objNodeLoad::typeName() const {
  return QStringLiteral("Node-load");
}

bool objNodeLoad::recompute() {
  vector3 f = linear, m = moment;
  if (expression) {
    const std::vector<double> v = expressionValues();
    if (v.size() == 6) {
      f = roundedVector(f + vector3(v[0], v[1], v[2]), 0);
      m = roundedVector(m + vector3(v[3], v[4], v[5]), 0);
    }
  }
  if (f == computedLinear && m == computedMoment) {
    invalidateLabel();
    return true;
  }
  computedLinear = f;
  computedMoment = m;
  for (glImage_t &l : valueLabels)
    if (l.valid())
      l.invalidate();
  invalidateLabel();
  return true;
}

int objNodeLoad::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("force"))
    return 1;
  if (attributeName == QLatin1String("moment"))
    return 2;
  return -1;
}

bool objNodeLoad::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid())
    return false;
  switch (index) {
  case 0: {
    const double x[6] = {computedLinear.x(), computedLinear.y(), computedLinear.z(),
                         computedMoment.x(), computedMoment.y(), computedMoment.z()};
    stack.pushValue(x, 6);
    return true;
  }
  case 1:
    stack.pushVector3(computedLinear);
    return true;
  case 2:
    stack.pushVector3(computedMoment);
    return true;
  default:
    return false;
  }
}

void objNodeLoad::removeParametrics() {
  recomputeAndPropagate();
  linear = roundedVector(computedLinear, 0);
  update();
  moment = roundedVector(computedMoment, 0);
  update();
  removeExpression();
  update();
}

QString objNodeLoad::entityInfoHtml(int pickedPart) const {
  static const char *const names[6] = {"Fx", "Fy", "Fz", "Mx", "My", "Mz"};
  return sixValueInfoHtml(pickedPart, names, computedLinear, computedMoment, 0.001, "kN", "kNm");
}

void objNodeLoad::setLinear(const vector3 &v) {
  linear = roundedVector(v, 0);
  update();
}

void objNodeLoad::setMoment(const vector3 &v) {
  moment = roundedVector(v, 0);
  update();
}

void objNodeLoad::copyValuesFrom(const objNodeLoad *other) {
  if (!other || other == this)
    return;
  copyExpressionFrom(other);
  setNode(other->node);
  linear = other->linear;
  moment = other->moment;
  computedLinear = other->computedLinear;
  computedMoment = other->computedMoment;
  loadMembership::copyFrom(this, other);
  update();
}

bool objNodeLoad::isRendered(const std::vector<objNodeLoad *> &rendered) const {
  return isInSortedList(rendered, this);
}
