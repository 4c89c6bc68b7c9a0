/*
 * Implements the behaviour common to loads on a node and loads on a member: holding the one
 * target, belonging to a set of loadcases, and following changes in the model. A load counts as
 * valid only with both a target and at least one loadcase. Target changes go through setNode or
 * setMember, except when the target is forgotten, where the pointer is simply nulled. Membership
 * changes need the concrete load type, so they pass through asKind, which picks it from the type
 * code. Unlinking runs the base class first and relinking runs it last, so the two mirror each
 * other.
 */
#include "entities/loadbase.h"

#include "entities/entitytype.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"

bool nodeLoadBase::isValid() const {
  return node && !loadcases.isEmpty();
}

// Only the node is reported; the loadcases are not, although isValid needs one.
void nodeLoadBase::collectRequired(std::vector<abstractEntity *> &required) const {
  if (node)
    required.push_back(node);
}

bool nodeLoadBase::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  const bool result = object::replaceReferenceTo(oldEntity, newEntity);
  // The type checks on both entities make the static_cast below sound. A match returns true
  // whatever the base class answered.
  if (oldEntity && newEntity && oldEntity->typeCode() == entityType::typeNode &&
      newEntity->typeCode() == entityType::typeNode && oldEntity == node) {
    setNode(static_cast<objNode *>(newEntity));
    return true;
  }
  return result;
}

bool nodeLoadBase::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                         const abstractEntity *newEntity) const {
  if (oldEntity && newEntity && oldEntity == node && newEntity->typeCode() == entityType::typeNode)
    return true;
  return object::canReplaceReferenceTo(oldEntity, newEntity);
}

void nodeLoadBase::forgetTarget(abstractEntity *gone) {
  object::forgetTarget(gone);
  if (gone == node)
    node = nullptr;
  // gone is dereferenced here, so it must be non-null and still able to report its type. It is
  // removed through its base pointer, without a cast.
  if (gone->typeCode() == entityType::typeLoadcase)
    loadcases.removeBase(gone);
}

vector3 nodeLoadBase::position() const {
  return node ? node->computedPosition() : vector3();
}

bool nodeLoadBase::setNode(objNode *n) {
  // Compared before the exchange, since afterwards node already equals n.
  const bool changed = n != node;
  setReferenceField(node, n);
  return changed;
}

QString nodeLoadBase::sixValueInfoHtml(int pickedPart, const char *const names[6],
                                       const vector3 &first, const vector3 &second, double factor,
                                       const char *firstUnit, const char *secondUnit) const {
  QString s = abstractEntity::entityInfoHtml(pickedPart);
  s += QStringLiteral("<br><span style='white-space:pre'>Node %1<pre>")
           .arg(loadMembership::subjectHtml(node));
  for (int i = 0; i < 6; ++i) {
    if (i > 0)
      s += QStringLiteral("<br>");
    // Indices 0 to 2 read the first vector and 3 to 5 the second: i = 4 gives second[1] with
    // secondUnit.
    const double v = i < 3 ? first[i] : second[i - 3];
    s += loadMembership::valueLine(names[i], v, factor, i < 3 ? firstUnit : secondUnit);
  }
  s += QStringLiteral("</pre><hr>");
  s += loadMembership::namesHtml(loadcases);
  return s;
}

void memberLoadBase::collectRequired(std::vector<abstractEntity *> &required) const {
  if (member)
    required.push_back(member);
}

void memberLoadBase::forgetTarget(abstractEntity *gone) {
  object::forgetTarget(gone);
  if (gone == member)
    member = nullptr;
  if (gone->typeCode() == entityType::typeLoadcase)
    loadcases.removeBase(gone);
}

vector3 memberLoadBase::position() const {
  if (!member || !member->nodeA || !member->nodeB)
    return vector3();
  // Halfway between the computed end positions: ends at x = 0 and x = 4 give x = 2.
  return (member->nodeA->computedPosition() + member->nodeB->computedPosition()) * 0.5;
}

bool memberLoadBase::setMember(objMember *m) {
  const bool changed = m != member;
  setReferenceField(member, m);
  return changed;
}

bool memberLoadBase::isValid() const {
  return member && !loadcases.isEmpty();
}

namespace {
// Each kind of load has its own list in a loadcase.
template <typename Op> void asKind(nodeLoadBase *load, Op op) {
  // The switch hands op a pointer of the concrete class, so a generic lambda is instantiated once
  // per kind. Any other type code does nothing, so a new kind of node load needs its own case
  // here.
  switch (load->typeCode()) {
  case entityType::typeNodeLoad:
    op(static_cast<objNodeLoad *>(load));
    break;
  case entityType::typeSettlement:
    op(static_cast<objSettlement *>(load));
    break;
  default:
    break;
  }
}

template <typename Op> void asKind(memberLoadBase *load, Op op) {
  switch (load->typeCode()) {
  case entityType::typeDistLoad:
    op(static_cast<objDistLoad *>(load));
    break;
  case entityType::typeLackOfFit:
    op(static_cast<objLOF *>(load));
    break;
  case entityType::typeThermalEffect:
    op(static_cast<objThermal *>(load));
    break;
  default:
    break;
  }
}
} // namespace

void nodeLoadBase::unlinkReferences() {
  object::unlinkReferences();
  asKind(this, [](auto *load) { loadMembership::unlink(load); });
}

void nodeLoadBase::relinkReferences() {
  asKind(this, [](auto *load) { loadMembership::relink(load); });
  object::relinkReferences();
}

void nodeLoadBase::clearReferences() {
  object::clearReferences();
  asKind(this, [](auto *load) { load->leaveAllLoadcases(); });
}

void memberLoadBase::clearReferences() {
  object::clearReferences();
  asKind(this, [](auto *load) { load->leaveAllLoadcases(); });
}

void memberLoadBase::unlinkReferences() {
  object::unlinkReferences();
  asKind(this, [](auto *load) { loadMembership::unlink(load); });
}

void memberLoadBase::relinkReferences() {
  asKind(this, [](auto *load) { loadMembership::relink(load); });
  object::relinkReferences();
}

bool memberLoadBase::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  const bool result = object::replaceReferenceTo(oldEntity, newEntity);
  bool reversed = false;
  // On false, reversed stays unset and the base class's answer stands.
  if (!repointMember(oldEntity, newEntity, &reversed))
    return result;
  // Runs after the load already points at the new member, so an override of swapEnds sees that
  // one.
  if (reversed)
    swapEnds();
  return true;
}

bool memberLoadBase::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                           const abstractEntity *newEntity) const {
  if (oldEntity && newEntity && oldEntity == member &&
      newEntity->typeCode() == entityType::typeMember)
    return true;
  return object::canReplaceReferenceTo(oldEntity, newEntity);
}

bool memberLoadBase::repointMember(abstractEntity *oldEntity, abstractEntity *newEntity,
                                   bool *reversed) {
  if (!oldEntity || !newEntity || oldEntity != member ||
      oldEntity->typeCode() != entityType::typeMember ||
      newEntity->typeCode() != entityType::typeMember)
    return false;
  auto *oldMember = static_cast<objMember *>(oldEntity);
  auto *newMember = static_cast<objMember *>(newEntity);
  // A negative dot product means more than a right angle between the directions: (1,0,0) and
  // (-1,0,0) give -1, so reversed; perpendicular members give 0 and are not.
  if (reversed)
    *reversed = oldMember->direction.dot(newMember->direction) < 0;
  setMember(newMember);
  return true;
}
