#include "entities/objsettlement.h"

#include "entities/entitytype.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "expressions/evaluator.h"

objSettlement::objSettlement(const QString &name)
    : objSettlement(name, entityType::typeSettlement) {}

objSettlement::objSettlement(const QString &name, int typeCode) : object(name, typeCode) {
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
  if (expression) {
    const std::vector<double> v = expressionValues();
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

bool objSettlement::isValid() const {
  return node && !loadcases.isEmpty();
}

void objSettlement::collectRequired(std::vector<abstractEntity *> &required) const {
  if (node)
    required.push_back(node);
}

void objSettlement::removeParametrics() {
  recomputeAndPropagate();
  offset = roundedVector(computedOffset, -6);
  update();
  rotation = roundedVector(computedRotation, -6);
  update();
  removeExpression();
  update();
}

void objSettlement::unlinkReferences() {
  object::unlinkReferences();
  loadMembership::unlink(this);
}

void objSettlement::relinkReferences() {
  loadMembership::relink(this);
  object::relinkReferences();
}

bool objSettlement::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  const bool result = object::replaceReferenceTo(oldEntity, newEntity);
  if (oldEntity && newEntity && oldEntity->typeCode() == entityType::typeNode &&
      newEntity->typeCode() == entityType::typeNode && oldEntity == node) {
    setNode(static_cast<objNode *>(newEntity));
    return true;
  }
  return result;
}

QString objSettlement::entityInfoHtml(int pickedPart) const {
  QString s = abstractEntity::entityInfoHtml(pickedPart);
  s += QStringLiteral("<br><span style='white-space:pre'>Node %1<pre>")
           .arg(loadMembership::subjectHtml(node));
  s += loadMembership::valueLine("Dx", computedOffset.x(), 1000, "mm");
  s += QStringLiteral("<br>") + loadMembership::valueLine("Dy", computedOffset.y(), 1000, "mm");
  s += QStringLiteral("<br>") + loadMembership::valueLine("Dz", computedOffset.z(), 1000, "mm");
  s += QStringLiteral("<br>") + loadMembership::valueLine("Rx", computedRotation.x(), 1000, "mrad");
  s += QStringLiteral("<br>") + loadMembership::valueLine("Ry", computedRotation.y(), 1000, "mrad");
  s += QStringLiteral("<br>") + loadMembership::valueLine("Rz", computedRotation.z(), 1000, "mrad");
  s += QStringLiteral("</pre><hr>");
  s += loadMembership::namesHtml(loadcases);
  return s;
}

void objSettlement::forgetTarget(abstractEntity *gone) {
  object::forgetTarget(gone);
  if (gone == node)
    node = nullptr;
  if (gone->typeCode() == entityType::typeLoadcase)
    loadcases.remove(static_cast<groupLoadcase *>(gone));
}

vector3 objSettlement::position() const {
  return node ? node->computedPosition : vector3();
}

bool objSettlement::setNode(objNode *n) {
  const bool changed = n != node;
  setReferenceField(node, n);
  return changed;
}

void objSettlement::setOffset(const vector3 &v) {
  offset = roundedVector(v, -6);
  update();
}

void objSettlement::setRotation(const vector3 &v) {
  rotation = roundedVector(v, -6);
  update();
}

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

bool objSettlement::isRendered(const std::vector<objSettlement *> &rendered) const {
  return isInSortedList(rendered, this);
}
