#pragma once
// The construction circle of the drawing sheets: centre, unit normal of its
// plane and a signed radius (the seven numbers of its definition), with two
// in-plane axes for drawing.

#include "entities/objparametric.h"

#include <vector>

class objCircle : public objectParametric {
public:
  class xmlSubhandler;

  explicit objCircle(const QString &name);
  ~objCircle() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  vector3 position() const override;
  QString entityInfoHtml(int pickedPart) const override;
  QString constructionPrefix() const override;
  drawingGroup_t drawingGroup() const override { return groupConstruction; }
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void drawConstruction(worldWidget *view) override;

  // As a plane's: columns axis1, axis2, normal, then (0, 0, 0, 1).
  void glMatrix(float out[16]) const;

  vector3 centre;
  vector3 normal;
  double radius = 0.0; // signed: ink paths travel the other way round
  vector3 axis1;
  vector3 axis2;
};

// A circle value unpacked, the seven numbers as they stand.
struct constructionCircle_t {
  vector3 centre;
  vector3 normal;
  double radius = 0.0;
  static constructionCircle_t fromValues(const double *values);
  static constructionCircle_t fromValues(const std::vector<double> &values) {
    return fromValues(values.data());
  }
};
