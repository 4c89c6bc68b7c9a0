#include "entities/objnode.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/objdof.h"
#include "expressions/evaluator.h"

#include <cmath>

vector3 roundedToTenthMillimetre(const vector3 &p) {
  return vector3(roundToPowerOfTen(p.x(), -4), roundToPowerOfTen(p.y(), -4),
                 roundToPowerOfTen(p.z(), -4));
}

objNode::objNode(const QString &name) : object(name, entityType::typeNode) {}

objNode::~objNode() {
  setDOF(nullptr);
  leaveAllGroups();
}

QString objNode::typeName() const {
  return QStringLiteral("Node");
}

bool objNode::recompute() {
  vector3 p = coordinates;
  if (expression) {
    const std::vector<double> v = expressionValues();
    if (v.size() == 3)
      p = p + vector3(v[0], v[1], v[2]);
  }
  p = roundedToTenthMillimetre(p);
  if (p != computedPosition)
    computedPosition = p;
  invalidateLabel();
  return true;
}

int objNode::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value") || attributeName == QLatin1String("pos") ||
      attributeName == QLatin1String("topoint"))
    return 0;
  return -1;
}

bool objNode::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid() || index != 0)
    return false;
  stack.pushVector3(computedPosition);
  return true;
}

bool objNode::isValid() const {
  if (groups.isEmpty())
    return false;
  return isExpressionValid();
}

void objNode::removeParametrics() {
  recomputeAndPropagate();
  setPosition(computedPosition);
  removeExpression();
  update();
}

void objNode::unlinkReferences() {
  object::unlinkReferences();
  groups.unlink(this);
}

void objNode::relinkReferences() {
  groups.relink(this);
  object::relinkReferences();
}

void objNode::clearReferences() {
  object::clearReferences();
  // A node taken out of the model is no group's dependant, yet its set still
  // names them: empty it now, while they live, so deleting it later never
  // reaches a group deleted before.
  leaveAllGroups();
  dof = nullptr;
}

bool objNode::isCoincident(const abstractEntity *other) const {
  auto *o = dynamic_cast<const objNode *>(other);
  if (!o)
    return false;
  for (int i = 0; i < 3; ++i)
    if (!isNegligible(computedPosition[i] - o->computedPosition[i], -10))
      return false;
  return true;
}

bool objNode::canMergeWith(const abstractEntity *other) const {
  if (!isCoincident(other))
    return false;
  auto *o = static_cast<const objNode *>(other);
  return o->dof == dof && sameGroups(groups, o->groups);
}

bool objNode::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  object::replaceReferenceTo(oldEntity, newEntity);
  if (oldEntity && newEntity && oldEntity->typeCode() == entityType::typeDOF &&
      newEntity->typeCode() == entityType::typeDOF && oldEntity == dof) {
    setDOF(static_cast<objDOF *>(newEntity));
    return true;
  }
  return false;
}

QString objNode::entityInfoHtml(int pickedPart) const {
  QString text = object::entityInfoHtml(pickedPart);
  text += QStringLiteral("<br>( %1, %2, %3 )m")
              .arg(computedPosition.x(), 0, 'f', 3)
              .arg(computedPosition.y(), 0, 'f', 3)
              .arg(computedPosition.z(), 0, 'f', 3);
  if (dof)
    text += QStringLiteral("<br>") + dof->entityInfoHtml(0);
  text += QStringLiteral("<hr>");
  QStringList names;
  for (groupGroup *g : groups)
    names << g->name().toHtmlEscaped();
  return text + names.join(QStringLiteral("<br>"));
}

void objNode::forgetTarget(abstractEntity *gone) {
  object::forgetTarget(gone);
  if (gone == dof)
    dof = nullptr;
  if (gone->typeCode() == entityType::typeGroup)
    groups.removeBase(gone);
}

vector3 objNode::position() const {
  return computedPosition;
}

void objNode::setPosition(const vector3 &p) {
  coordinates = roundedToTenthMillimetre(p);
  update();
}

void objNode::setX(double x) {
  coordinates.x() = roundToPowerOfTen(x, -4);
  update();
}

void objNode::setY(double y) {
  coordinates.y() = roundToPowerOfTen(y, -4);
  update();
}

void objNode::setZ(double z) {
  coordinates.z() = roundToPowerOfTen(z, -4);
  update();
}

void objNode::setDOF(objDOF *support) {
  setReferenceField(dof, support);
}

void objNode::joinGroup(groupGroup *group) {
  groups.join(this, group);
}

void objNode::leaveGroup(groupGroup *group) {
  groups.leave(this, group);
}

void objNode::leaveAllGroups() {
  groups.leaveAll(this);
}

void objNode::copyValuesFrom(const objNode *other) {
  if (!other || other == this)
    return;
  copyExpressionFrom(other);
  coordinates = other->coordinates;
  computedPosition = other->computedPosition;
  setDOF(other->dof);
  groups.copyFrom(this, other->groups);
  update();
}

void objNode::placeAt(const vector3 &p) {
  coordinates = p;
  computedPosition = p;
}

bool objNode::isShown(bool showNodes, bool showSupports) const {
  if (showNodes)
    return true;
  return showSupports && dof != nullptr;
}

bool objNode::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                    const abstractEntity *newEntity) const {
  if (!oldEntity || !newEntity || oldEntity->typeCode() != newEntity->typeCode())
    return false;
  return oldEntity->typeCode() == entityType::typeDOF && oldEntity == dof;
}
