#pragma once
// A member: a straight element from node A to node B with a section type,
// optional end releases, a major-axis orientation and its groups. From its
// nodes and orientation it derives direction, length and local axes.

#include "entities/groupgroup.h"
#include "entities/object.h"

class objNode;
class objDOF;
class absSecType;

// The major-axis orientation: 0 undefined, 1 towards a third node, 2 global
// +X, 3 global +Y, 4 global +Z.
struct memberAxis_t {
  enum mode_t { modeUndefined = 0, modeNode = 1, modeX = 2, modeY = 3, modeZ = 4 };
  int mode = modeUndefined;
  objNode *node = nullptr;

  // The raw reference vector seen from the given position of end A.
  vector3 direction(const vector3 &positionA) const;
  QString toText() const;
};

class objMember : public object {
public:
  class xmlSubhandler;
  explicit objMember(const QString &name);
  ~objMember() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  bool isValid() const override;
  // Why the member is not valid, one line for each missing part.
  QStringList sanityMessages() const override;
  void collectRequired(std::vector<abstractEntity *> &required) const override;
  void unlinkReferences() override;
  void relinkReferences() override;
  void clearReferences() override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  QString entityInfoHtml(int pickedPart) const override;
  QString pickLabel(int pickedPart) const override;
  void forgetTarget(abstractEntity *gone) override;
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void renderLabelImage(worldWidget *view) override;
  void drawLabels(worldWidget *view) override;
  vector3 position() const override;
  int pickedPart(int part, const vector3 &pickPoint) const override;
  // The scene form under its group (or none); body in the world view.
  void drawScene(worldWidget *view, const groupGroup *group);
  // Release pictures and the axis marker, drawn in every paint.
  void drawRealtime(worldWidget *view, const groupGroup *group);

  void setNodeA(objNode *node);
  void setNodeB(objNode *node);
  void setAxis(memberAxis_t newAxis);
  void setDofA(objDOF *release);
  void setDofB(objDOF *release);
  void setSectionType(absSecType *type);
  void joinGroup(groupGroup *group);
  void leaveGroup(groupGroup *group);
  void leaveAllGroups();
  void copyValuesFrom(const objMember *other);

  // Raw operations of member splitting: they bypass the reference sets.
  void copyFields(const objMember *other);
  void setNodeARaw(objNode *node);
  void setNodeBRaw(objNode *node);

  void recomputeGeometry();
  vector3 midpoint() const;
  // The local frame as a column-major OpenGL rotation.
  void glMatrix(float out[16]) const;
  bool isShown(bool showMembers) const { return showMembers; }

  memberAxis_t axis() const { return memberAxis_t{axisMode, axisNode}; }
  // The local major and minor axes as of the latest recompute that found
  // them valid (zero before any did).
  const vector3 &major() const;
  const vector3 &minor() const;

  objNode *nodeA = nullptr;
  objNode *nodeB = nullptr;
  objDOF *dofA = nullptr;
  objDOF *dofB = nullptr;
  absSecType *sectionType = nullptr;
  groupSet_t groups;
  vector3 direction;
  double length = 0;

private:
  // Held by nearly every member with an orientation, so a block of its own
  // (from the pool) rather than a part of the rare block, which would carry
  // the formula and label slots along.
  struct localAxes_t {
    ORMO_POOLED_ALLOCATION
    vector3 major;
    vector3 minor;
  };
  objNode *axisNode = nullptr;
  // Made by the first recompute that finds valid axes: a member without an
  // orientation never needs one.
  std::unique_ptr<localAxes_t> axes;
  int axisMode = memberAxis_t::modeUndefined;

public:
  bool lengthValid = false;
  bool axesValid = false;
};
