/*
 * Derives a member's length, direction and local axes from its two end nodes and an axis choice,
 * and answers formulas, picks and checks from the result. recomputeGeometry() works them out and
 * sets lengthValid and axesValid, on which isValid(), sanityMessages() and pushAttribute() rely.
 * The ordinary setters keep the references to nodes, releases, section type and groups in step,
 * and those that change the geometry call update(); the raw setters write the pointer and
 * recompute at once.
 */
#include "entities/objmember.h"

#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/geometry.h"
#include "entities/numeric.h"
#include "entities/objdof.h"
#include "entities/objnode.h"
#include "expressions/evaluator.h"

#include <cmath>

namespace {
// The usual right-handed cross product a x b.
vector3 crossProduct(const vector3 &a, const vector3 &b) {
  return vector3(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                 a.x() * b.y() - a.y() * b.x());
}

vector3 normalised(vector3 v) {
  v.normalize();
  return v;
}

// Numbering starts at 1, so index 0 falls to the default branch of pushAttribute() and is refused.
enum attribute_t {
  attrLength = 1,
  attrStart,
  attrEnd,
  attrMatrix,
  attrVector,
  attrMajor,
  attrMinor,
  attrToLine,
  attrMajorLine,
  attrToPlane
};

// Joins the vectors into one stack value: a matrix is a single value of nine numbers, not three of
// three.
void pushValues(evaluatorStack_t &stack, std::initializer_list<vector3> parts) {
  std::vector<double> v;
  v.reserve(parts.size() * 3);
  for (const vector3 &p : parts)
    v.insert(v.end(), {p.x(), p.y(), p.z()});
  stack.pushValue(v);
}
} // namespace

// ---------------------------------------------------------------- axis record

vector3 memberAxis_t::direction(const vector3 &positionA) const {
  switch (mode) {
  case modeNode:
    // Not of unit length: A at (1,0,0) and the node at (1,0,3) give (0,0,3), which
    // recomputeGeometry() scales.
    return node ? node->computedPosition() - positionA : vector3();
  case modeX:
    return vector3(1, 0, 0);
  case modeY:
    return vector3(0, 1, 0);
  case modeZ:
    return vector3(0, 0, 1);
  default:
    return vector3();
  }
}

QString memberAxis_t::toText() const {
  switch (mode) {
  case modeNode:
    return QStringLiteral("node %1").arg(node ? node->name() : QString());
  case modeX:
    return QStringLiteral("X");
  case modeY:
    return QStringLiteral("Y");
  case modeZ:
    return QStringLiteral("Z");
  default:
    return {};
  }
}

// ---------------------------------------------------------------- member

objMember::objMember(const QString &name) : object(name, entityType::typeMember) {}

objMember::~objMember() {
  leaveAllGroups();
}

QString objMember::typeName() const {
  return QStringLiteral("Member");
}

bool objMember::recompute() {
  recomputeGeometry();
  invalidateLabel();
  return true;
}

// Works in stages: nodes, length, then axes. Wherever it stops early, axesValid is false, so a
// member can have a valid length without valid axes, but not the reverse.
void objMember::recomputeGeometry() {
  if (!nodeA || !nodeB) {
    length = 0;
    lengthValid = false;
    axesValid = false;
    return;
  }
  const vector3 d = nodeB->computedPosition() - nodeA->computedPosition();
  length = d.length();
  lengthValid = !isNegligible(length, -40);
  direction = lengthValid ? d * (1.0 / length) : d;
  axesValid = false;
  if (!lengthValid || axisMode == memberAxis_t::modeUndefined)
    return;
  if (axisMode == memberAxis_t::modeNode && (!axisNode || !axisNode->isValid()))
    return;
  vector3 r = axis().direction(nodeA->computedPosition());
  const double rLength = r.length();
  if (isNegligible(rLength, -40))
    return;
  r = r * (1.0 / rLength);
  // A dot product near 1 or -1 means the reference runs along the member; the cross product below
  // would be close to zero and give no minor axis.
  if (isNegligible(std::fabs(r.dot(direction)) - 1.0, -10))
    return;
  // The block is made once and stays when a later run finds no axes, so axesValid, not the
  // pointer, tells whether the vectors are current.
  if (!axes)
    axes = std::make_unique<localAxes_t>();
  // Minor comes first, then major from it, so major points along the reference with its part along
  // the member removed. A member along X with mode Z gives minor (0,-1,0) and major (0,0,1).
  axes->minor = normalised(crossProduct(direction, r));
  axes->major = normalised(crossProduct(axes->minor, direction));
  axesValid = true;
}

// A reference is returned, so the fallback has to be a static that outlives the call.
const vector3 &objMember::major() const {
  static const vector3 none;
  return axes ? axes->major : none;
}

const vector3 &objMember::minor() const {
  static const vector3 none;
  return axes ? axes->minor : none;
}

vector3 objMember::midpoint() const {
  if (!nodeA || !nodeB)
    return vector3();
  return (nodeA->computedPosition() + nodeB->computedPosition()) * 0.5;
}

void objMember::glMatrix(float out[16]) const {
  frameMatrix(direction, major(), minor(), out);
}

int objMember::attributeIndex(const QString &attributeName, bool *) const {
  static const struct {
    const char *name;
    int index;
  } names[] = {{"value", attrLength},   {"length", attrLength},
               {"start", attrStart},    {"end", attrEnd},
               {"matrix", attrMatrix},  {"vector", attrVector},
               {"major", attrMajor},    {"minor", attrMinor},
               {"toline", attrToLine},  {"majorline", attrMajorLine},
               {"toplane", attrToPlane}};
  for (const auto &n : names)
    if (attributeName == QLatin1String(n.name))
      return n.index;
  return -1;
}

bool objMember::pushAttribute(int index, evaluatorStack_t &stack) const {
  // Past this point both nodes exist and the axes are current, which the cases below count on. A
  // member without a group or a section type answers no attribute either.
  if (!isValid())
    return false;
  switch (index) {
  case attrLength:
    stack.pushScalar(length);
    return true;
  case attrStart:
    stack.pushVector3(nodeA->computedPosition());
    return true;
  case attrEnd:
    stack.pushVector3(nodeB->computedPosition());
    return true;
  case attrMatrix:
    pushValues(stack, {direction, major(), minor()});
    return true;
  case attrVector:
    stack.pushVector3(direction);
    return true;
  case attrMajor:
    stack.pushVector3(major());
    return true;
  case attrMinor:
    stack.pushVector3(minor());
    return true;
  case attrToLine:
  case attrMajorLine:
  case attrToPlane:
    if (!lengthValid)
      return false;
    // Lines are a point and a direction, six numbers; the plane is nine, with minor first, then
    // the midpoint and the direction.
    if (index == attrToLine)
      pushValues(stack, {midpoint(), direction});
    else if (index == attrMajorLine)
      pushValues(stack, {midpoint(), major()});
    else
      pushValues(stack, {minor(), midpoint(), direction});
    return true;
  default:
    return false;
  }
}

bool objMember::isValid() const {
  if (!nodeA || !nodeB || axisMode == memberAxis_t::modeUndefined)
    return false;
  // The axis node is asked afresh, while lengthValid and axesValid date from the last
  // recomputeGeometry().
  if (axisMode == memberAxis_t::modeNode && (!axisNode || !axisNode->isValid()))
    return false;
  return lengthValid && axesValid && sectionType && !groups.isEmpty();
}

QStringList objMember::sanityMessages() const {
  QStringList list = object::sanityMessages();
  if (!nodeA)
    list << QStringLiteral("ERR:Node A not chosen");
  if (!nodeB)
    list << QStringLiteral("ERR:Node B not chosen");
  if (nodeA && nodeB && !lengthValid)
    list << QStringLiteral("ERR:Nodes A and B at one place");
  // The axis problems exclude one another, so one message appears at most. The last is held back
  // while the length is invalid, as the axes cannot be valid then and the nodes are already
  // reported.
  if (axisMode == memberAxis_t::modeUndefined)
    list << QStringLiteral("ERR:Major axis not chosen");
  else if (axisMode == memberAxis_t::modeNode && (!axisNode || !axisNode->isValid()))
    list << QStringLiteral("ERR:Axis node not chosen");
  else if (lengthValid && !axesValid)
    list << QStringLiteral("ERR:Major axis along the member");
  if (!sectionType)
    list << QStringLiteral("ERR:Section type not chosen");
  if (groups.isEmpty())
    list << QStringLiteral("ERR:In no group");
  return list;
}

void objMember::collectRequired(std::vector<abstractEntity *> &required) const {
  if (nodeA)
    required.push_back(nodeA);
  if (nodeB)
    required.push_back(nodeB);
}

void objMember::unlinkReferences() {
  object::unlinkReferences();
  groups.unlink(this);
}

void objMember::relinkReferences() {
  groups.relink(this);
  object::relinkReferences();
}

bool objMember::isCoincident(const abstractEntity *other) const {
  auto *o = dynamic_cast<const objMember *>(other);
  if (!o)
    return false;
  // Direction does not matter: A to B matches B to A.
  return (nodeA == o->nodeA && nodeB == o->nodeB) || (nodeA == o->nodeB && nodeB == o->nodeA);
}

bool objMember::canMergeWith(const abstractEntity *other) const {
  if (!isCoincident(other))
    return false;
  auto *o = static_cast<const objMember *>(other);
  return axisMode == o->axisMode && axisNode == o->axisNode && dofA == o->dofA && dofB == o->dofB &&
         sectionType == o->sectionType && sameGroups(groups, o->groups);
}

bool objMember::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  object::replaceReferenceTo(oldEntity, newEntity);
  if (!oldEntity || !newEntity || oldEntity->typeCode() != newEntity->typeCode())
    return false;
  // Each field is tested on its own, since one node may be both an end and the axis node. Equal
  // type codes, checked above, are what the static casts rest on.
  bool applied = false;
  switch (oldEntity->typeCode()) {
  case entityType::typeNode: {
    auto *n = static_cast<objNode *>(newEntity);
    if (oldEntity == nodeA) {
      setNodeA(n);
      applied = true;
    }
    if (oldEntity == nodeB) {
      setNodeB(n);
      applied = true;
    }
    if (oldEntity == axisNode) {
      memberAxis_t a;
      a.mode = memberAxis_t::modeNode;
      a.node = n;
      setAxis(a);
      applied = true;
    }
    return applied;
  }
  case entityType::typeDOF: {
    auto *d = static_cast<objDOF *>(newEntity);
    if (oldEntity == dofA) {
      setDofA(d);
      applied = true;
    }
    if (oldEntity == dofB) {
      setDofB(d);
      applied = true;
    }
    return applied;
  }
  case entityType::typeSectionType:
    if (oldEntity != sectionType)
      return false;
    setSectionType(static_cast<absSecType *>(newEntity));
    return true;
  default:
    return false;
  }
}

QString objMember::entityInfoHtml(int pickedPart) const {
  QString text = object::entityInfoHtml(pickedPart);
  text += QStringLiteral("<br>From %1 to %2<br>Length: %3 m")
              .arg(nodeA ? nodeA->name().toHtmlEscaped() : QString(),
                   nodeB ? nodeB->name().toHtmlEscaped() : QString())
              .arg(length, 0, 'f', 3);
  text += QStringLiteral("<br>Axis: ") + axis().toText().toHtmlEscaped();
  if (dofA)
    text += QStringLiteral("<br>@A: ") + dofA->entityInfoHtml(0);
  if (dofB)
    text += QStringLiteral("<br>@B: ") + dofB->entityInfoHtml(0);
  if (sectionType)
    text += QStringLiteral("<br>") + sectionType->entityInfoHtml(0);
  text += QStringLiteral("<hr>");
  QStringList names;
  for (groupGroup *g : groups)
    names << g->name().toHtmlEscaped();
  return text + names.join(QStringLiteral("<br>"));
}

QString objMember::pickLabel(int pickedPart) const {
  QString text = object::pickLabel(pickedPart);
  // Part 0 is the member as a whole, 1 is end A, and any other number reads as B.
  if (pickedPart != 0)
    text += QStringLiteral(" (Node %1)")
                .arg(pickedPart == 1 ? QStringLiteral("A") : QStringLiteral("B"));
  return text;
}

void objMember::clearReferences() {
  object::clearReferences();
  // As for a node: the groups and every target pointer are let go while the
  // targets live, so deleting the member later reaches none of them.
  leaveAllGroups();
  nodeA = nodeB = nullptr;
  axisNode = nullptr;
  dofA = dofB = nullptr;
  sectionType = nullptr;
}

void objMember::forgetTarget(abstractEntity *gone) {
  // Fields are cleared directly, without the setters' bookkeeping or update(). One entity can sit
  // in several fields, so no match ends the search; gone must still be able to answer typeCode()
  // at the end.
  object::forgetTarget(gone);
  if (gone == nodeA)
    nodeA = nullptr;
  if (gone == nodeB)
    nodeB = nullptr;
  if (gone == axisNode)
    axisNode = nullptr;
  if (gone == dofA)
    dofA = nullptr;
  if (gone == dofB)
    dofB = nullptr;
  if (gone == sectionType)
    sectionType = nullptr;
  if (gone->typeCode() == entityType::typeGroup)
    groups.removeBase(gone);
}

vector3 objMember::position() const {
  return midpoint();
}

int objMember::pickedPart(int part, const vector3 &pickPoint) const {
  if (part != 0)
    return part;
  if (!nodeA || !nodeB || !nodeA->isValid() || !nodeB->isValid())
    return 0;
  const double toA = (pickPoint - nodeA->computedPosition()).length();
  const double toB = (pickPoint - nodeB->computedPosition()).length();
  // Picking a 4 m member 1 m from A gives 1; at the exact middle the comparison fails and B, part
  // 2, wins.
  return toA < toB ? 1 : 2;
}

// ---------------------------------------------------------------- setters

void objMember::setNodeA(objNode *node) {
  setReferenceField(nodeA, node);
  update();
}

void objMember::setNodeB(objNode *node) {
  setReferenceField(nodeB, node);
  update();
}

void objMember::setAxis(memberAxis_t newAxis) {
  // The reference moves from the old node to the new one while axisNode still holds the old;
  // assigning the fields first would lose it.
  replaceReference(axisNode, newAxis.node);
  axisMode = newAxis.mode;
  axisNode = newAxis.node;
  update();
}

// Neither the releases nor the section type enter recomputeGeometry(), so these three setters make
// no update() call of their own.
void objMember::setDofA(objDOF *release) {
  setReferenceField(dofA, release);
}

void objMember::setDofB(objDOF *release) {
  setReferenceField(dofB, release);
}

void objMember::setSectionType(absSecType *type) {
  setReferenceField(sectionType, type);
}

void objMember::joinGroup(groupGroup *group) {
  groups.join(this, group);
}

void objMember::leaveGroup(groupGroup *group) {
  groups.leave(this, group);
}

void objMember::leaveAllGroups() {
  groups.leaveAll(this);
}

void objMember::copyValuesFrom(const objMember *other) {
  if (!other || other == this)
    return;
  setNodeA(other->nodeA);
  setNodeB(other->nodeB);
  setAxis(other->axis());
  setDofA(other->dofA);
  setDofB(other->dofB);
  setSectionType(other->sectionType);
  groups.copyFrom(this, other->groups);
}

// Plain copy without reference bookkeeping and without the groups, which stay as they were;
// isValid() can therefore differ between the two.
void objMember::copyFields(const objMember *other) {
  if (!other)
    return;
  nodeA = other->nodeA;
  nodeB = other->nodeB;
  axisMode = other->axisMode;
  axisNode = other->axisNode;
  dofA = other->dofA;
  dofB = other->dofB;
  sectionType = other->sectionType;
  direction = other->direction;
  // Each member owns its axes block, so the vectors are copied into a new one rather than shared.
  axes.reset(other->axes ? new localAxes_t(*other->axes) : nullptr);
  length = other->length;
  lengthValid = other->lengthValid;
  axesValid = other->axesValid;
}

void objMember::setNodeARaw(objNode *node) {
  // No reference is registered and update() is not called; the geometry follows at once, so length
  // can be read straight away.
  nodeA = node;
  recomputeGeometry();
}

void objMember::setNodeBRaw(objNode *node) {
  nodeB = node;
  recomputeGeometry();
}

// Asks about the same fields that replaceReferenceTo() would change, but changes nothing; when
// none matches, the base decides.
bool objMember::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                      const abstractEntity *newEntity) const {
  if (!oldEntity || !newEntity || oldEntity->typeCode() != newEntity->typeCode())
    return false;
  switch (oldEntity->typeCode()) {
  case entityType::typeNode:
    if (oldEntity == nodeA || oldEntity == nodeB || oldEntity == axisNode)
      return true;
    break;
  case entityType::typeDOF:
    if (oldEntity == dofA || oldEntity == dofB)
      return true;
    break;
  case entityType::typeSectionType:
    if (oldEntity == sectionType)
      return true;
    break;
  default:
    break;
  }
  return object::canReplaceReferenceTo(oldEntity, newEntity);
}
