#pragma once
// The text of the drawing sheets: a user's string shown at a point,
// optionally along a direction (3 or 6 numbers of its definition), rendered
// as a label image. In formulas it gives the numbers found in the string.

#include "entities/labelimage.h"
#include "entities/objparametric.h"

class objText : public objectParametric, public labelImage_t {
public:
  class xmlSubhandler;

  explicit objText(const QString &name);
  ~objText() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  vector3 position() const override;
  QString constructionPrefix() const override;
  drawingGroup_t drawingGroup() const override { return groupText; }
  void drawPickable(worldWidget *view) override;
  void drawPickableRealtime(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void drawConstruction(worldWidget *view) override;
  // The text image on its screen rectangle, drawn in every paint.
  void drawRealtime(worldWidget *view);

  // The construction step of the text table's creation.
  void clear();

  vector3 pos;
  vector3 direction;
  QString text;
};

// The numbers a string holds: the parts between characters other than
// signs, points, "e", "E" and digits that read whole as C-locale reals.
std::vector<double> numbersInText(const QString &text);
