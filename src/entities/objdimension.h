#pragma once
// The dimension of the drawing sheets: measures a distance, a radius, a
// diameter or an angle from the 13 numbers of its definition (a kind and
// four vectors) and shows the value as a label image.

#include "entities/labelimage.h"
#include "entities/objparametric.h"

class objDimension : public objectParametric, public labelImage_t {
public:
  class xmlSubhandler;

  enum kind_t { kindLinear = 1, kindRadius = 2, kindDiameter = 3, kindAngle = 4 };

  explicit objDimension(const QString &name);
  ~objDimension() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  vector3 position() const override;
  QString constructionPrefix() const override;
  drawingGroup_t drawingGroup() const override { return groupDimension; }
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void drawConstruction(worldWidget *view) override;
  // Lines, arrows and the value label, sized in screen millimetres and
  // drawn in every paint.
  void drawRealtime(worldWidget *view);

  qint32 kind = 0;
  vector3 p1, p2, p3, p4;
  vector3 direction;
  double value = 0.0;
  vector3 end1, end2;
  vector3 labelPos;
  bool inside = false;
  vector3 angleNormal;
  QString labelText;

private:
  void derive();
};
