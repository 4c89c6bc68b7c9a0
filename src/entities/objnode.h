#pragma once
// A node: a point in space given by three coordinates, optionally offset from
// the vector of a formula; it may carry a support and belongs to groups.

#include "entities/groupgroup.h"
#include "entities/object.h"

class objDOF;

class objNode : public object {
public:
  // Its element reader in the model file (defined with the file's element kinds).
  class xmlSubhandler;

  explicit objNode(const QString &name);
  ~objNode() override;

  QString typeName() const override;
  bool recompute() override;
  // Names a formula that would put the node out of range.
  QStringList sanityMessages() const override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  bool isValid() const override;
  void removeParametrics() override;
  void unlinkReferences() override;
  void relinkReferences() override;
  void clearReferences() override;
  bool isCoincident(const abstractEntity *other) const override;
  bool canMergeWith(const abstractEntity *other) const override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  QString entityInfoHtml(int pickedPart) const override;
  void forgetTarget(abstractEntity *gone) override;
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void renderLabelImage(worldWidget *view) override;
  void drawLabels(worldWidget *view) override;
  vector3 position() const override;
  // The scene form: colour of the group (or none), point size and lighting
  // through the view's state cache (body in the world view).
  void drawScene(worldWidget *view, const groupGroup *group);

  // Coordinates are kept to 1/10000 m; each setter marks the node changed.
  // A value that would not stay finite when rounded is refused: false, and
  // the node is left as it was.
  bool setPosition(const vector3 &p);
  bool setX(double x);
  bool setY(double y);
  bool setZ(double z);
  // Whether a coordinate can be stored (finite once rounded to 1/10000 m).
  static bool acceptsCoordinate(double c);
  void setDOF(objDOF *support);
  void joinGroup(groupGroup *group);
  void leaveGroup(groupGroup *group);
  void leaveAllGroups();
  void copyValuesFrom(const objNode *other);
  // Places the node exactly, without rounding or change mark (used when a
  // member is split).
  void placeAt(const vector3 &p);
  // Stores one coordinate as given, unrounded (a stored value put back),
  // and marks the node changed.
  void setCoordinateExact(int axis, double c);
  // Drawn with the "nodes" option, or with "supports" when it has a support.
  bool isShown(bool showNodes, bool showSupports) const;

  // The entered coordinates.
  const vector3 &coordinates() const { return coords; }
  // Where the node stands as of its latest recompute: the coordinates offset
  // by the formula, if any, rounded to 1/10000 m; the origin before the
  // first recompute.
  const vector3 &computedPosition() const {
    if (notYetComputed())
      return origin;
    const auto *block = static_cast<const nodeRare_t *>(rare());
    return block && block->holdsComputed ? block->computed : coords;
  }
  // Whether the computed position is held apart from the coordinates (for
  // tests of its release).
  bool holdsComputedPosition() const {
    const auto *block = static_cast<const nodeRare_t *>(rare());
    return block && block->holdsComputed;
  }

  objDOF *dof = nullptr;
  groupSet_t groups;

protected:
  // The computed position joins the object's rare parts: held only while it
  // differs from the coordinates (a formula offsets the node, or a recompute
  // is due), which nearly no node needs.
  struct nodeRare_t : rareParts_t {
    bool isEmpty() const override;
    vector3 computed;
    bool holdsComputed = false;
  };
  rareParts_t *newRareParts() const override;

private:
  // Before the coordinates change: the computed position stays where it was
  // until the next recompute.
  void holdComputedPosition();
  void setComputedPosition(const vector3 &p);
  // Drops the held computed position when it is the coordinates again.
  void releaseComputedPosition();
  void dropComputedPosition();
  nodeRare_t &nodeRareToWrite() { return static_cast<nodeRare_t &>(rareToWrite()); }

  vector3 coords;
  static const vector3 origin;
};

// Components rounded to a multiple of 1/10000, halves away from zero.
vector3 roundedToTenthMillimetre(const vector3 &p);
