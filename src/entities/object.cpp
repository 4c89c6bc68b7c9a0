/*
 * Gives model objects an optional formula that they own and a cached image of their name. Both
 * live in a separate block, allocated on first need and freed once both are empty; its address
 * shares one word with flag bits, one of which records an invalid formula. Methods that change the
 * formula go through setExpressionField(), which keeps pointer, flag and block in step, while the
 * callers around it handle references and deletion.
 */
#include "entities/object.h"

#include "entities/updatequeue.h"
#include "expressions/absexpression.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

object::~object() {
  // This must come before the block is deleted, because the pointer to the formula is read from
  // the block. It may already free the block, in which case rare() is null and the next line does
  // nothing.
  deleteExpression();
  delete rare();
}

object::rareParts_t::~rareParts_t() = default;

bool object::rareParts_t::isEmpty() const {
  return !expression && label.isEmpty();
}

object::rareParts_t *object::newRareParts() const {
  return new rareParts_t;
}

void object::definitionReferenceRenamed(QStringView, const QString &, const QString &) {}

object::rareParts_t &object::rareToWrite() {
  if (rareParts_t *block = rare())
    return *block;
  rareParts_t *block = newRareParts();
  static_assert(alignof(rareParts_t) > spareBits, "the spare bits need an aligned block");
  // An aligned address has its low bits clear, so the flags fit there. The flags already set are
  // carried over when the block is added.
  rareWord = reinterpret_cast<std::uintptr_t>(block) | (rareWord & spareBits);
  return *block;
}

void object::prefetchRareParts() const {
  prefetchMemory(rare());
}

void object::releaseRareIfEmpty() {
  rareParts_t *block = rare();
  if (block && block->isEmpty()) {
    // Only the address is cleared; the flags outlive the block.
    rareWord &= spareBits;
    delete block;
  }
}

QString object::typeName() const {
  return QStringLiteral("Object");
}

bool object::isWorldObject() const {
  return true;
}

bool object::recompute() {
  invalidateLabel();
  return true;
}

bool object::isValid() const {
  return isExpressionValid();
}

bool object::hasExpression() const {
  return expression() != nullptr;
}

void object::unlinkReferences() {
  abstractEntity::unlinkReferences();
  if (absExpression *e = expression())
    e->unlinkReferences();
}

void object::relinkReferences() {
  // The order is the reverse of unlinkReferences(): the formula comes first, then the object
  // itself.
  if (absExpression *e = expression())
    e->relinkReferences();
  abstractEntity::relinkReferences();
}

void object::clearReferences() {
  abstractEntity::clearReferences();
  // The owned definition goes with the object: its targets may go first.
  if (absExpression *e = expression())
    e->clearReferences();
}

bool object::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  if (absExpression *e = expression())
    e->replaceReferenceTo(oldEntity, newEntity);
  return false;
}

bool object::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                   const abstractEntity *newEntity) const {
  const absExpression *e = expression();
  return e && e->canReplaceReferenceTo(oldEntity, newEntity);
}

QStringList object::sanityMessages() const {
  return {};
}

QString object::entityInfoHtml(int pickedPart) const {
  return abstractEntity::entityInfoHtml(pickedPart);
}

void object::forgetTarget(abstractEntity *gone) {
  // The formula is going away by another route, so the pointer is only cleared and nothing is
  // deleted here.
  if (gone && gone == expression())
    setExpressionField(nullptr);
}

bool object::isExpressionValid() const {
  // Reads the flag alone, without touching the block. An object with no formula counts as valid,
  // since setExpressionField() clears the flag for null.
  return (rareWord & invalidBit) == 0;
}

void object::drawPickableRealtime(worldWidget *) {}

void object::drawPicked(worldWidget *view, int) {
  draw(view);
}
void object::renderLabelImage(worldWidget *) {}
void object::drawLabels(worldWidget *) {}

vector3 object::position() const {
  return vector3();
}

int object::pickedPart(int, const vector3 &) const {
  return 0;
}

void object::pickDetail(pickDetail_t &detail) const {
  detail.fill(0.0);
}

// ---------------------------------------------------------------- definition

void object::setExpressionField(absExpression *e) {
  // Neither deletes a formula already held nor adjusts the reference to it; callers do that first.
  // Clearing does not allocate a block where there is none.
  if (e) {
    rareToWrite().expression = e;
  } else if (rareParts_t *block = rare()) {
    block->expression = nullptr;
    releaseRareIfEmpty();
  }
  setDefinitionInvalid(e && !e->isValid());
}

// Call this only when no formula is held, as the callers here check, or the old one would be lost
// without being deleted. It leaves update() to the caller.
absExpression *object::attachNewExpression() {
  auto *e = new absExpression;
  e->link->parametricOwned = true;
  e->owner = this;
  setExpressionField(e);
  addReference(e);
  return e;
}

void object::dropExpression() {
  absExpression *old = expression();
  if (!old)
    return;
  // The reference is removed while the formula still exists, and the field is cleared before the
  // delete, so the object never holds a pointer to a deleted formula.
  removeReference(old);
  setExpressionField(nullptr);
  delete old;
}

void object::setExpression(absExpression *e) {
  // Takes ownership of e. Passing the formula already held must not drop it, as that would delete
  // the very object being set; only the update is done then.
  if (e != expression()) {
    dropExpression();
    if (e) {
      setExpressionField(e);
      e->link->parametricOwned = true;
      e->owner = this;
      addReference(e);
    }
  }
  update();
}

void object::setExpressionText(const QString &text) {
  // Existing formula objects are reused and given the new text; empty text removes the formula
  // altogether.
  if (!text.isEmpty()) {
    absExpression *e = expression();
    if (!e)
      e = attachNewExpression();
    e->setFormula(text);
  } else {
    dropExpression();
  }
  update();
}

bool object::setExpressionRebound(const absExpression &model, const abstractEntity *from,
                                  abstractEntity *to) {
  absExpression::rebindPlace_t place;
  // Tested before anything is attached, so a refusal leaves the object as it was, without an empty
  // new formula.
  if (!model.canRebind(from, to, &place))
    return false;
  absExpression *e = expression();
  if (!e)
    e = attachNewExpression();
  e->setFormulaRebound(model, place, to);
  update();
  return true;
}

void object::removeExpression() {
  if (!expression())
    return;
  dropExpression();
  update();
}

// Copies the text into a formula of its own, so the two objects never share one. A source without
// a formula removes the one held here. update() is left to the caller.
void object::copyExpressionFrom(const object *other) {
  const absExpression *source = other ? other->expression() : nullptr;
  if (source) {
    absExpression *e = expression();
    if (!e)
      e = attachNewExpression();
    e->setFormula(source->formulaText());
  } else {
    dropExpression();
  }
}

// Unlike dropExpression(), this leaves the reference to the formula in place; the destructor uses
// it.
void object::deleteExpression() {
  absExpression *old = expression();
  setExpressionField(nullptr);
  delete old;
}

QString object::expressionText() const {
  const absExpression *e = expression();
  return e ? e->formulaText() : QString();
}

std::vector<double> object::expressionValues() const {
  // An empty result stands for no formula, so callers should check the count before indexing, as
  // objDistLoad::recompute() does.
  const absExpression *e = expression();
  if (!e)
    return {};
  return e->values();
}

// ---------------------------------------------------------------- label

void object::renderNameLabel(const QFont &font, const QColor &pen) {
  const QString text = name();
  const QFontMetrics metrics(font);
  const QRect bounds = metrics.boundingRect(text);
  QImage image(bounds.width() + 2, bounds.height() + 2, QImage::Format_ARGB32);
  // White at alpha 0x66, or 102 of 255, gives the text a translucent ground.
  image.fill(QColor::fromRgba(0x66FFFFFF));
  {
    // The inner scope ends the painter before the image is handed to the label.
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(pen);
    painter.drawText(QRect(0, 0, image.width() - 1, image.height() - 1), 132, text);
  }
  rareToWrite().label.setImage(image);
  releaseRareIfEmpty();
}

const glImage_t &object::label() const {
  // Objects without a block share one empty image, so asking for a label allocates nothing.
  static const glImage_t none;
  const rareParts_t *block = rare();
  return block ? block->label : none;
}

void object::invalidateLabel() {
  if (rareParts_t *block = rare())
    block->label.invalidate();
}
