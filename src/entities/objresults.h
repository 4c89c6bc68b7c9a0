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

class objDisplacement : public object {
public:
  explicit objDisplacement(abstractDisplacement *row);
  QString typeName() const override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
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
  bool isNodeRendered(const ptrarray<objNode> &renderedNodes) const;

  // Fx, Fy, Fz, Mx, My, Mz.
  std::array<glImage_t, 6> componentLabels;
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
  bool isMemberRendered(const ptrarray<objMember> &renderedMembers) const;

  abstractFlexure *result = nullptr;
};
