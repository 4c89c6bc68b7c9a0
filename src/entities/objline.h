#pragma once
// The construction line of the drawing sheets: infinite, a base point and a
// unit direction, the six numbers of its definition.

#include "entities/objparametric.h"

class objLine : public objectParametric {
public:
  class xmlSubhandler;

  explicit objLine(const QString &name);
  ~objLine() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  vector3 position() const override;
  QString constructionPrefix() const override;
  drawingGroup_t drawingGroup() const override { return groupConstruction; }
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void drawConstruction(worldWidget *view) override;

  vector3 point;
  vector3 direction;
};
