/*
 * Keeps a node's prescribed displacement and rotation in two layers: offset and rotation as set,
 * and a computed pair with the formula's numbers added. recompute() derives the second from the
 * first, and formulas and descriptions read only the computed pair. The setters change the first
 * layer, round it and call update().
 */
#include "entities/objsettlement.h"

#include "entities/entitytype.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "expressions/evaluator.h"

objSettlement::objSettlement(const QString &name)
    : objSettlement(name, entityType::typeSettlement) {}

objSettlement::objSettlement(const QString &name, int typeCode) : nodeLoadBase(name, typeCode) {
  initFields();
}

objSettlement::~objSettlement() {
  leaveAllLoadcases();
}

void objSettlement::initFields() {
  offset = rotation = computedOffset = computedRotation = vector3();
  setNode(nullptr);
  leaveAllLoadcases();
}

QString objSettlement::typeName() const {
  return QStringLiteral("Settlement");
}

bool objSettlement::recompute() {
  vector3 d = offset, r = rotation;
  if (expression()) {
    const std::vector<double> v = expressionValues();
    // Only exactly six numbers count; with any other number the computed pair equals the stored
    // values. A stored x offset of 0.010 and a first number of 0.0025 give 0.0125.
    if (v.size() == 6) {
      d = roundedVector(d + vector3(v[0], v[1], v[2]), -6);
      r = roundedVector(r + vector3(v[3], v[4], v[5]), -6);
    }
  }
  if (d != computedOffset || r != computedRotation) {
    computedOffset = d;
    computedRotation = r;
  }
  invalidateLabel();
  return true;
}

int objSettlement::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("offset"))
    return 1;
  if (attributeName == QLatin1String("rotation"))
    return 2;
  return -1;
}

bool objSettlement::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid())
    return false;
  switch (index) {
  case 0: {
    const double x[6] = {computedOffset.x(),   computedOffset.y(),   computedOffset.z(),
                         computedRotation.x(), computedRotation.y(), computedRotation.z()};
    stack.pushValue(x, 6);
    return true;
  }
  case 1:
    stack.pushVector3(computedOffset);
    return true;
  case 2:
    stack.pushVector3(computedRotation);
    return true;
  default:
    return false;
  }
}

// Makes the formula's effect permanent: 0.010 plus 0.0025 is stored as 0.0125. The recomputation
// must come first, as the stored values are taken from the computed pair.
void objSettlement::removeParametrics() {
  recomputeAndPropagate();
  offset = roundedVector(computedOffset, -6);
  update();
  rotation = roundedVector(computedRotation, -6);
  update();
  removeExpression();
  update();
}

QString objSettlement::entityInfoHtml(int pickedPart) const {
  static const char *const names[6] = {"Dx", "Dy", "Dz", "Rx", "Ry", "Rz"};
  return sixValueInfoHtml(pickedPart, names, computedOffset, computedRotation, 1000, "mm", "mrad");
}

void objSettlement::setOffset(const vector3 &v) {
  offset = roundedVector(v, -6);
  update();
}

void objSettlement::setRotation(const vector3 &v) {
  rotation = roundedVector(v, -6);
  update();
}

// Null and self are ignored. The computed pair is copied too, so the copy reads the same before
// its own recompute().
void objSettlement::copyValuesFrom(const objSettlement *other) {
  if (!other || other == this)
    return;
  copyExpressionFrom(other);
  setNode(other->node);
  offset = other->offset;
  rotation = other->rotation;
  computedOffset = other->computedOffset;
  computedRotation = other->computedRotation;
  loadMembership::copyFrom(this, other);
  update();
}

// The list must already be sorted, as the lookup relies on it.
bool objSettlement::isRendered(const std::vector<objSettlement *> &rendered) const {
  return isInSortedList(rendered, this);
}
