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

  explicit absCamera(const QString &name);
  ~absCamera() override;

  QString typeName() const override;
  bool recompute() override;
  QStringList sanityMessages() const override;
  void forgetTarget(abstractEntity *gone) override;

  // The defaults: mode 0, origin, no nodes or groups, a period of 2 s.
  void reset();
  void setMode(int newMode);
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
  // Flight path data, kept by the world view's camera code.
  std::vector<vector3> positionPath, positionTangents, focusPath, focusTangents;
  int period = 2000;
  vector3 currentPosition;
  vector3 currentFocus;
};
