#pragma once
// Drawable results: one world object per result row, so results can be drawn
// and picked in the 3D view. Each points at its row (owned by the row's
// case) and is owned by a list of that case; objects have no name, no table
// and are never written. The drawing bodies live with the world view.

#include "entities/object.h"
#include "entities/ptrarray.h"

#include <array>

class abstractDisplacement;
class abstractReaction;
class abstractFEM;
class abstractOscillation;
class abstractFlexure;
class objNode;
class objMember;
class groupResult;
class groupNaturalMode;

class objDisplacement : public object {
public:
  explicit objDisplacement(abstractDisplacement *row);
  QString typeName() const override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  // The scene form: the displaced point in the case's displacement colour.
  void drawScene(worldWidget *view, const groupResult *resultCase);
  // The row exists, has a node, and that node is among the rendered ones.
  bool isNodeRendered(const ptrarray<objNode> &renderedNodes) const;

  abstractDisplacement *result = nullptr;
};

class objReaction : public object {
public:
  explicit objReaction(abstractReaction *row);
  ~objReaction() override;
  QString typeName() const override;
  bool recompute() override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void drawLabels(worldWidget *view) override;
  // The scene form: arrows and moment arrows in the reaction colour.
  void drawScene(worldWidget *view, const groupResult *resultCase);
  // The label of a component (0-2 forces, 3-5 moments) in kN or kN m.
  void makeLabelImage(worldWidget *view, int slot, double value);
  bool isNodeRendered(const ptrarray<objNode> &renderedNodes) const;

  // Fx, Fy, Fz, Mx, My, Mz, made at the case's amplification labelFactor.
  std::array<glImage_t, 6> componentLabels;
  double labelFactor = 1.0;
  abstractReaction *result = nullptr;
};

// Member forces; the picked part chooses what the description shows:
// 1 the deflected member, 2 bending moments, 3 shears, 4 stress, 0 all.
class objFEM : public object {
public:
  explicit objFEM(abstractFEM *row);
  QString typeName() const override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  // Only the picked part: 1 deflected shape, 2 moments, 3 shears, 4 stress.
  void drawPicked(worldWidget *view, int part) override;
  // The scene form: deflected shape, moment and shear diagrams, stress colours.
  void drawScene(worldWidget *view, const groupResult *resultCase);
  int pickedPart(int part, const vector3 &pickPoint) const override;
  bool isMemberRendered(const ptrarray<objMember> &renderedMembers) const;

  abstractFEM *result = nullptr;
};

class objOscillation : public object {
public:
  explicit objOscillation(abstractOscillation *row);
  QString typeName() const override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  // The scene form: the point of the mode shape at the animation time.
  void drawScene(worldWidget *view, const groupNaturalMode *mode);
  bool isNodeRendered(const ptrarray<objNode> &renderedNodes) const;

  abstractOscillation *result = nullptr;
};

// Flexures are drawn but cannot be picked.
class objFlexure : public object {
public:
  explicit objFlexure(abstractFlexure *row);
  QString typeName() const override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  // The mode shape along the member at the animation time, in the mode's
  // oscillation colour.
  void drawScene(worldWidget *view, const groupNaturalMode *mode);
  bool isMemberRendered(const ptrarray<objMember> &renderedMembers) const;

  abstractFlexure *result = nullptr;
};
