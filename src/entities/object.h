#pragma once
// The base of every entity that lives in the 3D world: an optional parametric
// definition (an owned expression), a cached name label, and the operations
// through which the world view draws, picks, labels and locates it. The
// drawing bodies live with the world view, so this header needs no OpenGL.
// Nearly every object goes without a formula and never shows its label, so
// both live in one block made on first use.

#include "entities/abstractentity.h"
#include "entities/vectors.h"
#include "entities/glimage.h"

#include <array>
#include <cstdint>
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
  // Whether the definition refers to the old entity.
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;
  QString entityInfoHtml(int pickedPart) const override;
  void forgetTarget(abstractEntity *gone) override;

  // World operations, in their fixed order.
  virtual bool isExpressionValid() const;
  virtual void drawPickable(worldWidget *view) = 0;
  virtual void drawPickableRealtime(worldWidget *view);
  virtual void draw(worldWidget *view) = 0;
  // The highlight of a pick: the part picked; most objects draw whole.
  virtual void drawPicked(worldWidget *view, int part);
  virtual void renderLabelImage(worldWidget *view);
  virtual void drawLabels(worldWidget *view);
  virtual vector3 position() const;
  virtual int pickedPart(int part, const vector3 &pickPoint) const;
  virtual void pickDetail(pickDetail_t &detail) const;

  // The parametric definition: the owned expression, or nullptr.
  absExpression *expression() const { return rare() ? rare()->expression : nullptr; }
  void setExpression(absExpression *e);
  void setExpressionText(const QString &text);
  // As setExpressionText with the model's text in which `to` stands for
  // `from`, without compiling it again (see absExpression::canRebind); false,
  // with nothing changed, when the model does not allow it.
  bool setExpressionRebound(const absExpression &model, const abstractEntity *from,
                            abstractEntity *to);
  void removeExpression();
  void copyExpressionFrom(const object *other);
  void deleteExpression();
  // The formula text of the definition, empty without one.
  QString expressionText() const;
  // The definition's current values (pending updates are worked off first);
  // empty without a definition.
  std::vector<double> expressionValues() const;

  // The name label: an invalid one until it is first rendered.
  const glImage_t &label() const;
  // Marks the name label for re-rendering.
  void invalidateLabel();
  // Renders the name into the label: a translucent white box two pixels
  // larger than the text, the name centred in the pen colour.
  void renderNameLabel(const QFont &font, const QColor &pen);
  // Whether the block of rarely used parts is held (for tests of its release).
  bool holdsRareParts() const { return rare() != nullptr; }
  // Asks for the block ahead of a read (a hint only): walks over thousands of
  // objects with formulas read it for each.
  void prefetchRareParts() const;

protected:
  // The rarely used parts. A derived class with rare parts of its own
  // extends the block and makes it in newRareParts(), so that one pointer
  // serves them all.
  struct rareParts_t {
    ORMO_POOLED_ALLOCATION
    rareParts_t() = default;
    rareParts_t(const rareParts_t &) = delete;
    rareParts_t &operator=(const rareParts_t &) = delete;
    virtual ~rareParts_t();
    // Whether every part is empty again, so that the block can go.
    virtual bool isEmpty() const;

    absExpression *expression = nullptr;
    glImage_t label;
  };
  virtual rareParts_t *newRareParts() const;

  // A reference of the definition, written kind + name + quote (kind with
  // its quote, as plane"), now reads the new name; what the object keeps
  // beside its definition that names the entity follows.
  virtual void definitionReferenceRenamed(QStringView kind, const QString &oldName,
                                          const QString &newName);

  rareParts_t *rare() const { return reinterpret_cast<rareParts_t *>(rareWord & ~spareBits); }
  // The block, made when absent.
  rareParts_t &rareToWrite();
  // Frees the block once all its parts are empty.
  void releaseRareIfEmpty();

  // A node or load that no recompute has reached yet reads as zero: a state
  // that must cost no block, so it takes the spare low bit of the pointer.
  bool notYetComputed() const { return rareWord & stateBit; }
  void setNotYetComputed(bool on) { rareWord = on ? rareWord | stateBit : rareWord & ~stateBit; }

private:
  // The definition tells its owner when its validity changes.
  friend class absExpression;

  absExpression *attachNewExpression();
  void dropExpression();
  void setExpressionField(absExpression *e);
  void setDefinitionInvalid(bool on) {
    rareWord = on ? rareWord | invalidBit : rareWord & ~invalidBit;
  }

  static constexpr std::uintptr_t stateBit = 1;
  // Set while the definition is invalid: every formula reading the object
  // asks, and the object's own word answers without the rare block and the
  // definition (a drag reads thousands per pointer move).
  static constexpr std::uintptr_t invalidBit = 2;
  static constexpr std::uintptr_t spareBits = stateBit | invalidBit;
  std::uintptr_t rareWord = 0;
};
