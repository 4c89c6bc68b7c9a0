#include "entities/abscamera.h"

#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"

#include <cmath>

absCamera::absCamera(const QString &name) : abstractEntity(name, entityType::typeCamera) {
  reset();
}

absCamera::~absCamera() = default;

QString absCamera::typeName() const {
  return QStringLiteral("Camera");
}

QStringList absCamera::sanityMessages() const {
  return {};
}

void absCamera::reset() {
  mode = modeCoordinates;
  position = vector3();
  focus = vector3();
  setReferenceField(positionNode, static_cast<objNode *>(nullptr));
  setReferenceField(focusNode, static_cast<objNode *>(nullptr));
  setReferenceField(positionGroup, static_cast<groupGroup *>(nullptr));
  setReferenceField(focusGroup, static_cast<groupGroup *>(nullptr));
  positionPath.clear();
  positionTangents.clear();
  focusPath.clear();
  focusTangents.clear();
  period = 2000;
  currentPosition = vector3();
  currentFocus = vector3();
}

bool absCamera::recompute() {
  if (mode == modeCoordinates) {
    currentPosition = position;
    currentFocus = focus;
  } else if (mode == modeNodes) {
    if (positionNode)
      currentPosition = positionNode->computedPosition;
    if (focusNode)
      currentFocus = focusNode->computedPosition;
  }
  return true;
}

void absCamera::setMode(int newMode) {
  mode = newMode < 0 ? 0 : newMode;
  update();
}

bool absCamera::setPeriod(double seconds) {
  const double ms = 1000.0 * seconds;
  // A zero, negative or overflowing period would divide the flight by zero.
  if (!std::isfinite(ms) || ms > 2147483647.0)
    return false;
  const int rounded = int(std::nearbyint(ms)); // default rounding: ties to even
  if (rounded <= 0)
    return false;
  period = rounded;
  update();
  return true;
}

void absCamera::setPositionNode(objNode *node) {
  setReferenceField(positionNode, node);
  update();
}

void absCamera::setFocusNode(objNode *node) {
  setReferenceField(focusNode, node);
  update();
}

void absCamera::setPositionGroup(groupGroup *group) {
  setReferenceField(positionGroup, group);
  update();
}

void absCamera::setFocusGroup(groupGroup *group) {
  setReferenceField(focusGroup, group);
  update();
}

void absCamera::forgetTarget(abstractEntity *gone) {
  if (gone == positionNode)
    positionNode = nullptr;
  if (gone == focusNode)
    focusNode = nullptr;
  if (gone == positionGroup)
    positionGroup = nullptr;
  if (gone == focusGroup)
    focusGroup = nullptr;
}
