#pragma once
// A settlement: a prescribed displacement (m) and rotation (rad) of a node,
// kept to 1e-6 and optionally offset by a six-number formula.

#include "entities/grouploadcase.h"
#include "entities/loadbase.h"

class objNode;

class objSettlement : public nodeLoadBase {
public:
  class xmlSubhandler;
  explicit objSettlement(const QString &name);
  objSettlement(const QString &name, int typeCode);
  ~objSettlement() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  void removeParametrics() override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  // The scene form under its loadcase (or none); body in the world view.
  void drawScene(worldWidget *view, const groupLoadcase *loadcase);

  // Store each component rounded to 1e-6, then mark changed.
  void setOffset(const vector3 &v);
  void setRotation(const vector3 &v);
  void joinLoadcase(groupLoadcase *loadcase) { loadMembership::join(this, loadcase); }
  void leaveLoadcase(groupLoadcase *loadcase) { loadMembership::leave(this, loadcase); }
  void leaveAllLoadcases() { loadMembership::leaveAll(this); }
  void copyValuesFrom(const objSettlement *other);
  bool isRendered(const std::vector<objSettlement *> &rendered) const;
  void initFields();

  vector3 offset;
  vector3 rotation;
  vector3 computedOffset;
  vector3 computedRotation;
};
