#pragma once
// The construction point of the drawing sheets: three coordinates, the value
// of its definition.

#include "entities/objparametric.h"

class objPoint : public objectParametric {
public:
  class xmlSubhandler;

  explicit objPoint(const QString &name);
  ~objPoint() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  vector3 position() const override;
  QString constructionPrefix() const override;
  drawingGroup_t drawingGroup() const override { return groupConstruction; }
  // Drawing bodies live with the world view.
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void drawConstruction(worldWidget *view) override;

  vector3 pos;
};
