/*
 * Holds the cell code that the seven drawing tables share, written against objectParametric so
 * that it does not depend on the class of the row. modelDrawing forwards its reads and edits here
 * along with its style table. A definition travels as text when typed and as a construction_t
 * under the exact role, so that undo restores parameters, plane and text together.
 */
#include "models/modeldrawing.h"

#include "entities/abssheet.h"
#include "expressions/absexpression.h"
#include "models/modelreference.h"
#include "models/modelvalues.h"

QVariant drawingCells::cellData(const objectParametric *o, int column, int role) {
  // The snapshot has its own copies of the list and texts, so later edits of the object do not
  // reach it.
  if (o && role == roleExactValue && column == columnDefinition)
    return QVariant::fromValue(constructionPointer(
        new construction_t{o->parameters(), o->planeText(), o->expressionText()}));
  if (!o || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QVariant();
  switch (column) {
  case columnDefinition:
    // An object may have no expression, and valueText must not be called through a null pointer.
    if (!o->expression())
      return QString(QLatin1String(""));
    return role == Qt::DisplayRole ? o->expression()->valueText() : o->expressionText();
  case columnStyle:
    return variantFromEntityName(o->style);
  default:
    return QVariant();
  }
}

bool drawingCells::setCell(objectParametric *o, int column, int role, const QVariant &value,
                           const modelBaseclass_statics *styles) {
  if (o && role == roleExactValue && column == columnDefinition) {
    const constructionPointer c = value.value<constructionPointer>();
    // A variant holding some other type yields a null pointer and is refused.
    if (!c)
      return false;
    o->restoreDefinition(c->parameters, c->planeText, c->definition);
    return true;
  }
  if (!o || role != Qt::EditRole)
    return false;
  switch (column) {
  case columnDefinition: {
    // A typed definition takes the place of the construction, which would
    // otherwise build its own definition again when the file is read.
    if (o->parameters().empty() && o->planeText().isEmpty())
      o->setExpressionText(value.toString());
    else
      o->restoreDefinition({}, QString(), value.toString());
    return true;
  }
  case columnStyle: {
    // A name no style has is refused; empty text and "<none>" clear it.
    absStyle *found = nullptr;
    if (!resolveTypedReference(styles, value.toString(), entityType::typeStyle,
                               QStringLiteral("style"), &found))
      return false;
    // Null clears the style. It is set before update so that update meets the new one.
    o->setStyle(found);
    o->update();
    return true;
  }
  default:
    return false;
  }
}

// No style table is passed at construction; until setStyleModel is called, the style column hands
// a null table to the name lookup.
modelPoint::modelPoint(undoRecorder *owner, QObject *parent) : modelDrawing(owner, parent) {}
modelLine::modelLine(undoRecorder *owner, QObject *parent) : modelDrawing(owner, parent) {}
modelCircle::modelCircle(undoRecorder *owner, QObject *parent) : modelDrawing(owner, parent) {}
modelPlane::modelPlane(undoRecorder *owner, QObject *parent) : modelDrawing(owner, parent) {}
modelDimension::modelDimension(undoRecorder *owner, QObject *parent)
    : modelDrawing(owner, parent) {}
modelInk::modelInk(undoRecorder *owner, QObject *parent) : modelDrawing(owner, parent) {}
modelText::modelText(undoRecorder *owner, QObject *parent) : modelDrawing(owner, parent) {}

ORMO_MODEL_TEMPLATE_CODE(objPoint);
ORMO_MODEL_TEMPLATE_CODE(objLine);
ORMO_MODEL_TEMPLATE_CODE(objCircle);
ORMO_MODEL_TEMPLATE_CODE(objPlane);
ORMO_MODEL_TEMPLATE_CODE(objDimension);
ORMO_MODEL_TEMPLATE_CODE(objInk);
ORMO_MODEL_TEMPLATE_CODE(objText);
// Matches the seven extern declarations in the header; a class declared there without its line
// here fails to link.
template class modelDrawing<objPoint>;
template class modelDrawing<objLine>;
template class modelDrawing<objCircle>;
template class modelDrawing<objPlane>;
template class modelDrawing<objDimension>;
template class modelDrawing<objInk>;
template class modelDrawing<objText>;

#include "moc_modeldrawing.cpp"
