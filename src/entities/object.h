#pragma once
// The base of every entity that lives in the 3D world: an optional parametric
// definition (an owned expression), a cached name label, and the operations
// through which the world view draws, picks, labels and locates it. The
// drawing bodies live with the world view, so this header needs no OpenGL.

#include "entities/abstractentity.h"
#include "entities/vectors.h"
#include "entities/glimage.h"

#include <array>
#include <vector>

class absExpression;
class worldWidget;
class QColor;
class QFont;

class object : public abstractEntity {
public:
  // The nine-value pick detail the document keeps for the picked object.
  using pickDetail_t = std::array<double, 9>;

  object(const QString &name, int typeCode) : abstractEntity(name, typeCode) {}
  explicit object(int typeCode) : abstractEntity(typeCode) {}
  ~object() override;

  QString typeName() const override;
  bool isWorldObject() const override;
  bool recompute() override;
  bool isValid() const override;
  bool hasExpression() const override;
  void unlinkReferences() override;
  void relinkReferences() override;
  void clearReferences() override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  QStringList sanityMessages() const override;
  QString entityInfoHtml(int pickedPart) const override;
  void forgetTarget(abstractEntity *gone) override;

  // World operations, in their fixed order.
  virtual bool isExpressionValid() const;
  virtual void drawPickable(worldWidget *view) = 0;
  virtual void drawPickableRealtime(worldWidget *view);
  virtual void draw(worldWidget *view) = 0;
  virtual void renderLabelImage(worldWidget *view);
  virtual void drawLabels(worldWidget *view);
  virtual vector3 position() const;
  virtual int pickedPart(int part, const vector3 &pickPoint) const;
  virtual void pickDetail(pickDetail_t &detail) const;

  // The parametric definition.
  void setExpression(absExpression *e);
  void setExpressionText(const QString &text);
  void removeExpression();
  void copyExpressionFrom(const object *other);
  void deleteExpression();
  // The formula text of the definition, empty without one.
  QString expressionText() const;
  // The definition's current values (pending updates are worked off first);
  // empty without a definition.
  std::vector<double> expressionValues() const;

  // Marks the name label for re-rendering.
  void invalidateLabel() { label.invalidate(); }
  // Renders the name into the label: a translucent white box two pixels
  // larger than the text, the name centred in the pen colour.
  void renderNameLabel(const QFont &font, const QColor &pen);

  absExpression *expression = nullptr;
  glImage_t label;

private:
  absExpression *attachNewExpression();
  void dropExpression();
};
