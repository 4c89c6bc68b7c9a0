#pragma once
// Element readers and writers of named expressions and of the drawing and
// report entities: "Expression", "Resource", "Title", "Style", "Report".

#include "entities/absreport.h"
#include "entities/absresource.h"
#include "entities/abssheet.h"
#include "fileformat/structureelements.h"

#include <QTextStream>

class modelExpression;
class modelResource;
class modelTitle;
class modelStyle;
class modelReport;
class modelPoint;
class modelLine;
class modelCircle;
class modelPlane;
class modelDimension;
class modelInk;
class modelText;

struct drawingModels_t {
  modelExpression *expressions = nullptr;
  modelResource *resources = nullptr;
  modelTitle *titles = nullptr;
  modelStyle *styles = nullptr;
  modelReport *reports = nullptr;
  modelPoint *points = nullptr;
  modelLine *lines = nullptr;
  modelCircle *circles = nullptr;
  modelPlane *planes = nullptr;
  modelDimension *dimensions = nullptr;
  modelInk *inks = nullptr;
  modelText *texts = nullptr;
};

QTextStream &writeElement(QTextStream &stream, const absResource *resource);
QTextStream &writeElement(QTextStream &stream, const absTitle *title);
QTextStream &writeElement(QTextStream &stream, const absStyle *style);
QTextStream &writeElement(QTextStream &stream, const absReport *report);

// A value in the file's binary form: the data stream of an old Qt version,
// compressed, base64 on one line. A block that claims more than the file's
// limits allow is not unpacked: the readers then give why in *problem.
QByteArray packedImage(const QImage &image);
QImage unpackedImage(const QString &text, QString *problem = nullptr);
QByteArray packedFont(const QFont &font);
bool unpackedFont(const QString &text, QFont &font, QString *problem = nullptr);

class absResource::xmlSubhandler : public genericXmlSubhandler {
public:
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class absTitle::xmlSubhandler : public genericXmlSubhandler {
public:
  explicit xmlSubhandler(const modelResource *resources) : resources(resources) {}
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;

private:
  const modelResource *resources;
};

class absStyle::xmlSubhandler : public genericXmlSubhandler {
public:
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

class absReport::xmlSubhandler : public genericXmlSubhandler {
public:
  bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) override;
};

// The element kinds of the expression, resource, title, style, report and
// drawing-object lists present in the set.
std::vector<xmlElementKind> drawingElementKinds(const drawingModels_t &models);
