#pragma once
// Element readers and writers of the drawing objects: "Point", "Line",
// "Circle", "Plane", "Dimension", "Ink" and "Text". All share one common
// part: a "snap" child per construction parameter, the working plane, the
// nested defining "Expression" and the style; a text adds its "string".

#include "entities/objcircle.h"
#include "entities/objdimension.h"
#include "entities/objink.h"
#include "entities/objline.h"
#include "entities/objplane.h"
#include "entities/objpoint.h"
#include "entities/objtext.h"
#include "expressions/absexpression.h"
#include "fileformat/structureelements.h"

#include <QTextStream>

class modelBaseclass_statics;

QTextStream &writeElement(QTextStream &stream, const objPoint *point);
QTextStream &writeElement(QTextStream &stream, const objLine *line);
QTextStream &writeElement(QTextStream &stream, const objCircle *circle);
QTextStream &writeElement(QTextStream &stream, const objPlane *plane);
QTextStream &writeElement(QTextStream &stream, const objDimension *dimension);
QTextStream &writeElement(QTextStream &stream, const objInk *ink);
// The common children, then "string".
QTextStream &writeElement(QTextStream &stream, const objText *text);

// The common children after the annotation: the snaps, "plane", the nested
// "Expression" and "style".
void writeParametricChildren(QTextStream &stream, const objectParametric *o);
// One parameter as its "snap" text: eight fields joined by ",", the type
// names, names and formula as base64 of UTF-8.
QString snapText(const objectParametric::parameter_t &parameter);

class objectParametric::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const modelBaseclass_statics *styles) : styles(styles) {}
  // A nested "Expression" becomes the object's defining expression.
  bool startElement(const QString &name, const QXmlStreamAttributes &attributes) override;
  bool endElement(const QString &name) override;
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

protected:
  // Whether the tag that just ended is the element's own: by depth, not by
  // name, since the "plane" child of a "Plane" differs only in case.
  bool ownTagEnded() const { return ownEnd; }
  bool commonChildEnded(const QString &tag);

private:
  const modelBaseclass_statics *styles;
  int depth = 0;
  bool ownEnd = false;
  absExpression::xmlSubhandler expressionReader;
};

class objPoint::xmlSubhandler : public objectParametric::xmlSubhandler {
public:
  using objectParametric::xmlSubhandler::xmlSubhandler;
};

class objLine::xmlSubhandler : public objectParametric::xmlSubhandler {
public:
  using objectParametric::xmlSubhandler::xmlSubhandler;
};

class objCircle::xmlSubhandler : public objectParametric::xmlSubhandler {
public:
  using objectParametric::xmlSubhandler::xmlSubhandler;
};

class objPlane::xmlSubhandler : public objectParametric::xmlSubhandler {
public:
  using objectParametric::xmlSubhandler::xmlSubhandler;
};

class objDimension::xmlSubhandler : public objectParametric::xmlSubhandler {
public:
  using objectParametric::xmlSubhandler::xmlSubhandler;
};

class objInk::xmlSubhandler : public objectParametric::xmlSubhandler {
public:
  using objectParametric::xmlSubhandler::xmlSubhandler;
};

class objText::xmlSubhandler : public objectParametric::xmlSubhandler {
public:
  using objectParametric::xmlSubhandler::xmlSubhandler;
  // "string" is the text's own child.
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

struct drawingModels_t;
// The element kinds of the drawing-object tables present in the set.
std::vector<xmlElementKind> parametricElementKinds(const drawingModels_t &models);
