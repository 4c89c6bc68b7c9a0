/*
 * Keeps the coordinates entered for a node apart from the position other entities read, which
 * stays put until the next recompute. A setter first holds the old computed position in the rare
 * block, then changes the coordinates, lets the block go if both agree again, and calls update().
 * recompute() adds the formula's three values to the coordinates and rounds the sum. A node is
 * thus in one of three states: not yet computed and read as the origin, computed and equal to its
 * coordinates with no held copy, or computed and held apart.
 */
#include "entities/objnode.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/objdof.h"
#include "expressions/absexpression.h"
#include "expressions/evaluator.h"

#include <cmath>

vector3 roundedToTenthMillimetre(const vector3 &p) {
  return vector3(roundToPowerOfTen(p.x(), -4), roundToPowerOfTen(p.y(), -4),
                 roundToPowerOfTen(p.z(), -4));
}

objNode::objNode(const QString &name) : object(name, entityType::typeNode) {
  // Entering the coordinates of a new node costs no block.
  setNotYetComputed(true);
}

// computedPosition() returns a reference, so the origin it gives before the first recompute has to
// be an object that outlives the call.
const vector3 objNode::origin;

// releaseRareIfEmpty() depends on this answer: without the first test a block could go while it
// still holds the only copy of the computed position.
bool objNode::nodeRare_t::isEmpty() const {
  return !holdsComputed && rareParts_t::isEmpty();
}

// The casts of rare() to nodeRare_t rely on the block being made here.
object::rareParts_t *objNode::newRareParts() const {
  return new nodeRare_t;
}

objNode::~objNode() {
  setDOF(nullptr);
  leaveAllGroups();
}

QString objNode::typeName() const {
  return QStringLiteral("Node");
}

bool objNode::recompute() {
  vector3 p = coords;
  bool accepted = true;
  if (const absExpression *e = expression()) {
    // Read in place: a drag recomputes thousands of nodes per pointer move.
    const absExpression::valueList_t &v = e->valueList();
    // With any other number of values the node stays at its coordinates.
    if (v.size() == 3) {
      const vector3 q = p + vector3(v[0], v[1], v[2]);
      // A formula that puts the node out of range is refused like one of the
      // wrong length: the node stays at its coordinates.
      accepted = acceptsCoordinate(q.x()) && acceptsCoordinate(q.y()) && acceptsCoordinate(q.z());
      if (accepted)
        p = q;
    }
  }
  // Rounding comes after the offset: x = 1.2 with a formula value of 0.03456 gives 1.23456 and
  // ends at 1.2346. Coordinates stored exactly by placeAt() are rounded here too, so 0.33333 then
  // reads 0.3333 and is held apart from them.
  p = roundedToTenthMillimetre(p);
  // A new node that ends at 0, 0, 0 skips this and stays marked as not yet computed, which reads
  // as the same point.
  if (p != computedPosition())
    setComputedPosition(p);
  invalidateLabel();
  return accepted;
}

QStringList objNode::sanityMessages() const {
  QStringList list = object::sanityMessages();
  if (groups.isEmpty())
    list << QStringLiteral("ERR:In no group");
  // A failing formula makes the node not valid: its own text tells why.
  if (const absExpression *e = expression(); e && !e->isValid())
    list << QStringLiteral("ERR:Formula: %1").arg(e->valueText());
  // recompute() keeps no record of a refused offset, so the sum is formed and tested again to
  // report it.
  if (expression()) {
    const std::vector<double> v = expressionValues();
    if (v.size() == 3) {
      const vector3 q = coords + vector3(v[0], v[1], v[2]);
      if (!acceptsCoordinate(q.x()) || !acceptsCoordinate(q.y()) || !acceptsCoordinate(q.z()))
        list << QStringLiteral("ERR:Position out of range");
    }
  }
  return list;
}

int objNode::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value") || attributeName == QLatin1String("pos") ||
      attributeName == QLatin1String("topoint"))
    return 0;
  return -1;
}

// Other formulas get the computed position, offset included. A node that is not valid pushes
// nothing.
bool objNode::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid() || index != 0)
    return false;
  stack.pushVector3(computedPosition());
  return true;
}

bool objNode::isValid() const {
  if (groups.isEmpty())
    return false;
  return isExpressionValid();
}

// The formula's result becomes the entered position, and the formula goes last. With x = 1 and an
// offset of 0.5 the coordinates become 1.5; were the formula still there, the next recompute would
// give 2.0.
void objNode::removeParametrics() {
  recomputeAndPropagate();
  setPosition(computedPosition());
  removeExpression();
  update();
}

void objNode::unlinkReferences() {
  object::unlinkReferences();
  groups.unlink(this);
}

// Takes the steps of unlinkReferences() in reverse order: groups first, the base class last.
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
  // After a recompute both positions are multiples of 1/10000 m, so the tolerance only has to
  // absorb floating-point noise.
  for (int i = 0; i < 3; ++i)
    if (!isNegligible(computedPosition()[i] - o->computedPosition()[i], -10))
      return false;
  return true;
}

bool objNode::canMergeWith(const abstractEntity *other) const {
  if (!isCoincident(other))
    return false;
  // The plain cast holds because isCoincident() has already refused null and entities that are not
  // nodes. Merging also needs the very same support object and the same groups, so that no node
  // loses either.
  auto *o = static_cast<const objNode *>(other);
  return o->dof == dof && sameGroups(groups, o->groups);
}

bool objNode::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  object::replaceReferenceTo(oldEntity, newEntity);
  // Both type codes are tested before the cast, so a support can only be replaced by another
  // support.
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
              .arg(computedPosition().x(), 0, 'f', 3)
              .arg(computedPosition().y(), 0, 'f', 3)
              .arg(computedPosition().z(), 0, 'f', 3);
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
  return computedPosition();
}

bool objNode::acceptsCoordinate(double c) {
  return roundsToFinite(c, -4);
}

bool objNode::setPosition(const vector3 &p) {
  // All three are tested before the first change, so a refusal leaves no coordinate half set.
  if (!acceptsCoordinate(p.x()) || !acceptsCoordinate(p.y()) || !acceptsCoordinate(p.z()))
    return false;
  const vector3 rounded = roundedToTenthMillimetre(p);
  // Must come before the assignment, since it copies the old coordinates. Moving x from 1 to 2
  // leaves 1 in the block and 2 in the coordinates; the next recompute without a formula finds
  // them equal and drops the held value.
  holdComputedPosition();
  coords = rounded;
  releaseComputedPosition();
  update();
  return true;
}

bool objNode::setX(double x) {
  if (!acceptsCoordinate(x))
    return false;
  holdComputedPosition();
  coords.x() = roundToPowerOfTen(x, -4);
  releaseComputedPosition();
  update();
  return true;
}

bool objNode::setY(double y) {
  if (!acceptsCoordinate(y))
    return false;
  holdComputedPosition();
  coords.y() = roundToPowerOfTen(y, -4);
  releaseComputedPosition();
  update();
  return true;
}

bool objNode::setZ(double z) {
  if (!acceptsCoordinate(z))
    return false;
  holdComputedPosition();
  coords.z() = roundToPowerOfTen(z, -4);
  releaseComputedPosition();
  update();
  return true;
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
  // Coordinates go first, because setComputedPosition() compares against them to decide whether a
  // held copy is needed.
  coords = other->coords;
  if (other->holdsComputedPosition()) {
    setComputedPosition(other->computedPosition());
  } else {
    // Dropping clears the not-yet-computed mark, so the other node's mark is copied afterwards.
    dropComputedPosition();
    setNotYetComputed(other->notYetComputed());
  }
  setDOF(other->dof);
  groups.copyFrom(this, other->groups);
  update();
}

// The computed position follows at once, without waiting for a recompute. As update() is not
// called here, telling dependants is left to the caller.
void objNode::placeAt(const vector3 &p) {
  coords = p;
  dropComputedPosition();
}

// The axis must be 0, 1 or 2. No range test is made, unlike in setX(), setY() and setZ().
void objNode::setCoordinateExact(int axis, double c) {
  holdComputedPosition();
  coords[axis] = c;
  releaseComputedPosition();
  update();
}

void objNode::holdComputedPosition() {
  // A node never computed must go on reading as the origin, and a position already held is the
  // older one to keep: setting x from 1 to 2 and then to 3 before a recompute still holds 1.
  if (notYetComputed() || holdsComputedPosition())
    return;
  nodeRare_t &block = nodeRareToWrite();
  block.computed = coords;
  block.holdsComputed = true;
}

void objNode::releaseComputedPosition() {
  // Bits are compared because 0.0 and -0.0 count as equal under ==, and dropping the held value
  // must not alter what is read.
  if (holdsComputedPosition() && vector3::sameBits(computedPosition(), coords))
    dropComputedPosition();
}

void objNode::dropComputedPosition() {
  // While this mark is set computedPosition() gives the origin, so it has to go before the
  // coordinates can stand in for the computed position.
  setNotYetComputed(false);
  if (auto *block = static_cast<nodeRare_t *>(rare())) {
    block->holdsComputed = false;
    // The block stays if other rare parts are still in use.
    releaseRareIfEmpty();
  }
}

void objNode::setComputedPosition(const vector3 &p) {
  // Equal positions share the coordinates' storage, so a node without an offset normally needs no
  // held copy.
  if (vector3::sameBits(p, coords)) {
    dropComputedPosition();
  } else {
    setNotYetComputed(false);
    nodeRare_t &block = nodeRareToWrite();
    block.computed = p;
    block.holdsComputed = true;
  }
}

bool objNode::isShown(bool showNodes, bool showSupports) const {
  if (showNodes)
    return true;
  return showSupports && dof != nullptr;
}

bool objNode::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                    const abstractEntity *newEntity) const {
  // Entities of different types are refused before the base class is asked.
  if (!oldEntity || !newEntity || oldEntity->typeCode() != newEntity->typeCode())
    return false;
  return (oldEntity->typeCode() == entityType::typeDOF && oldEntity == dof) ||
         object::canReplaceReferenceTo(oldEntity, newEntity);
}
