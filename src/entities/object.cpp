#include "entities/object.h"

#include "expressions/absexpression.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

object::~object() {
  deleteExpression();
  label.release();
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
  return expression != nullptr;
}

void object::unlinkReferences() {
  abstractEntity::unlinkReferences();
  if (expression)
    expression->unlinkReferences();
}

void object::relinkReferences() {
  if (expression)
    expression->relinkReferences();
  abstractEntity::relinkReferences();
}

void object::clearReferences() {
  abstractEntity::clearReferences();
  // The owned definition goes with the object: its targets may go first.
  if (expression)
    expression->clearReferences();
}

bool object::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  if (expression)
    expression->replaceReferenceTo(oldEntity, newEntity);
  return false;
}

QStringList object::sanityMessages() const {
  return {};
}

QString object::entityInfoHtml(int pickedPart) const {
  return abstractEntity::entityInfoHtml(pickedPart);
}

void object::forgetTarget(abstractEntity *gone) {
  if (gone == expression)
    expression = nullptr;
}

bool object::isExpressionValid() const {
  return !expression || expression->isValid();
}

void object::drawPickableRealtime(worldWidget *) {}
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

absExpression *object::attachNewExpression() {
  expression = new absExpression;
  expression->link->parametricOwned = true;
  expression->owner = this;
  addReference(expression);
  return expression;
}

void object::dropExpression() {
  if (!expression)
    return;
  absExpression *old = expression;
  removeReference(old);
  expression = nullptr;
  delete old;
}

void object::setExpression(absExpression *e) {
  if (e != expression) {
    dropExpression();
    if (e) {
      expression = e;
      e->link->parametricOwned = true;
      e->owner = this;
      addReference(e);
    }
  }
  update();
}

void object::setExpressionText(const QString &text) {
  if (!text.isEmpty()) {
    if (!expression)
      attachNewExpression();
    expression->setFormula(text);
  } else {
    dropExpression();
  }
  update();
}

void object::removeExpression() {
  if (!expression)
    return;
  dropExpression();
  update();
}

void object::copyExpressionFrom(const object *other) {
  if (other && other->expression) {
    if (!expression)
      attachNewExpression();
    expression->setFormula(other->expression->formulaText());
  } else {
    dropExpression();
  }
}

void object::deleteExpression() {
  absExpression *old = expression;
  expression = nullptr;
  delete old;
}

QString object::expressionText() const {
  return expression ? expression->formulaText() : QString();
}

std::vector<double> object::expressionValues() const {
  if (!expression)
    return {};
  return expression->values();
}

// ---------------------------------------------------------------- label

void object::renderNameLabel(const QFont &font, const QColor &pen) {
  const QString text = name();
  const QFontMetrics metrics(font);
  const QRect bounds = metrics.boundingRect(text);
  QImage image(bounds.width() + 2, bounds.height() + 2, QImage::Format_ARGB32);
  image.fill(QColor::fromRgba(0x66FFFFFF));
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(pen);
    painter.drawText(QRect(0, 0, image.width() - 1, image.height() - 1), 132, text);
  }
  label.setImage(image);
}
