#pragma once
// The inked outline of the drawing sheets: a path through points, following
// a circle where one stands between two points; a circle alone is inked
// whole. Its definition's values are the path elements one after another.

#include "entities/objparametric.h"

#include <vector>

class objInk : public objectParametric {
public:
  class xmlSubhandler;

  // One path element: kind 1 a point (a), kind 2 a circle (centre a,
  // normal b, signed radius w: the sign is the sense of travel); other
  // kinds carry a point like kind 1.
  struct element_t {
    qint32 kind = 0;
    vector3 a;
    vector3 b;
    double w = 0.0;
    bool operator==(const element_t &o) const;
  };

  explicit objInk(const QString &name);
  ~objInk() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  vector3 position() const override;
  QString constructionPrefix() const override;
  drawingGroup_t drawingGroup() const override { return groupInk; }
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  void drawConstruction(worldWidget *view) override;
  // The path with n segments per whole circle.
  void drawPath(int n) const;

  // Whether a vertex of the path (a point element) lies within 2^-40 of v
  // in every coordinate; the path's last vertex counts only when asked.
  bool hasVertexAt(const vector3 &v, bool countLast) const;

  // The construction step of the ink table's creation.
  void clearStrokes() { elements.clear(); }

  std::vector<element_t> elements;
};

// The path elements of a list of numbers. An element that the numbers end
// inside is dropped: reading never passes the last number.
std::vector<objInk::element_t> inkElements(const std::vector<double> &values);
