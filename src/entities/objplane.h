#pragma once
// The construction plane of the drawing sheets: a unit normal, a point of the
// plane and two in-plane axes, from the nine numbers of its definition
// (normal, origin, first axis; an axis of negligible numbers is no axis).

#include "entities/objparametric.h"

#include <vector>

class objPlane : public objectParametric {
public:
  class xmlSubhandler;

  explicit objPlane(const QString &name);
  ~objPlane() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  vector3 position() const override;
  QString constructionPrefix() const override;
  drawingGroup_t drawingGroup() const override { return groupPlane; }
  // Planes are picked only in the real-time pass.
  void drawPickable(worldWidget *view) override;
  void drawPickableRealtime(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void drawConstruction(worldWidget *view) override;
  // The translucent marker of fixed screen size, drawn in every paint.
  void drawRealtime(worldWidget *view);

  // The orientation in OpenGL's column-major order: columns axis1, axis2,
  // normal, then (0, 0, 0, 1).
  void glMatrix(float out[16]) const;

  vector3 normal;
  vector3 origin;
  bool axisGiven = false;
  vector3 axis1;
  vector3 axis2;
};

// A plane value unpacked: normal, origin and axis as they stand, and
// normal x axis (not normalised).
struct constructionPlane_t {
  vector3 normal;
  vector3 origin;
  vector3 axis;
  vector3 axis2;
  static constructionPlane_t fromValues(const double *values);
  static constructionPlane_t fromValues(const std::vector<double> &values) {
    return fromValues(values.data());
  }
};
