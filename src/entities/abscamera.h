#pragma once
// A camera: a viewpoint given by coordinates, by two nodes, or by the nodes of
// two groups flown over in a period.

#include "entities/abstractentity.h"
#include "entities/vectors.h"

#include <vector>

class objNode;
class groupGroup;

class absCamera : public abstractEntity {
public:
  enum mode_t { modeCoordinates = 0, modeNodes = 1, modeGroups = 2 };
  class xmlSubhandler;

  explicit absCamera(const QString &name);
  ~absCamera() override;

  QString typeName() const override;
  bool isWorldObject() const override;
  bool recompute() override;
  bool isValid() const override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  QStringList sanityMessages() const override;
  void forgetTarget(abstractEntity *gone) override;

  // "Static (coordinates)", "Static (nodes)", "Dynamic", by mode.
  static QStringList modeNames();

  // The defaults: mode 0, origin, no nodes or groups, a period of 2 s.
  void reset();
  void setMode(int newMode);
  // Each coordinate rounded to 1/1000, halves away from zero. A point with a
  // coordinate the rounding cannot keep finite is refused: false, nothing
  // stored.
  bool setPosition(const vector3 &p);
  bool setFocus(const vector3 &p);
  // Whether a coordinate can be kept to 1/1000 (the camera table's bound).
  static bool acceptsCoordinate(double c);
  // Seconds, stored as whole milliseconds (nearest, ties to even). A period
  // that is not positive and finite is refused: false, nothing stored.
  bool setPeriod(double seconds);
  void setPositionNode(objNode *node);
  void setFocusNode(objNode *node);
  void setPositionGroup(groupGroup *group);
  void setFocusGroup(groupGroup *group);

  int mode = modeCoordinates;
  vector3 position;
  vector3 focus;
  objNode *positionNode = nullptr;
  objNode *focusNode = nullptr;
  groupGroup *positionGroup = nullptr;
  groupGroup *focusGroup = nullptr;
  // Flights. computePath prepares the view or flight and puts the current
  // eye and focus at its start; evaluateAt(t) places them at flight time t
  // (whole milliseconds); the flight is finished when both paths have
  // reached their last point.
  void computePath();
  void evaluateAt(int t);
  bool isFlightFinished(int t) const;
  // The valid nodes among the group's dependants, in name order, at their
  // computed positions: callers carry out the pending entity updates first
  // (the world view does before it prepares a flight).
  static void collectGroupPath(const groupGroup *group, std::vector<vector3> &path);
  // Two control points per segment of the path.
  static void computeControlPoints(const std::vector<vector3> &path,
                                   std::vector<vector3> &controls);

  // Derived, never stored: the paths and their controls.
  std::vector<vector3> eyePath, eyeControls, focusPath, focusControls;
  // Whole milliseconds per path segment, always positive.
  int period = 2000;
  vector3 currentPosition; // the current eye that the views read
  vector3 currentFocus;
};
