/*
 * Writes parametric drawing objects as elements and reads them back. Each snap parameter becomes
 * one line of eight comma-separated fields, whose texts are in base64 so that no name or formula
 * can break the line apart. While reading, the handler counts open children to tell the object's
 * own end from a child's, and turns stored entity names into loading names so that they match the
 * entities of the same read. parametricElementKinds ties each list that is present to its tag,
 * handler and writer.
 */
#include "fileformat/parametricelements.h"

#include "entities/abssheet.h"
#include "entities/entitytype.h"
#include "fileformat/drawingelements.h"
#include "fileformat/elementkinds.h"
#include "fileformat/modelwriter.h"
#include "models/modeldrawing.h"
#include "models/modelsheetshells.h"

namespace {
// Base64 holds no comma, "<" or "&", so a field can neither split the list nor need XML escaping.
QString base64Utf8(const QString &text) {
  return QString::fromLatin1(text.toUtf8().toBase64());
}

// Characters outside the base64 alphabet are skipped, so a damaged field gives some other text
// instead of an error. That is why the snap reader checks the decoded text.
QString fromBase64Utf8(const QString &field) {
  return QString::fromUtf8(QByteArray::fromBase64(field.toLatin1()));
}

// The loading name of a stored name field, stored again.
QString loadingField(const QString &field) {
  // An empty field means there is no entity and must stay empty; a field that decodes to nothing
  // is also kept as it stands.
  if (field.isEmpty())
    return field;
  const QString name = fromBase64Utf8(field);
  return name.isEmpty() ? field : base64Utf8(loadingName(name));
}

// Whether a decoded text holds a character XML 1.0 cannot hold (a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// a lone surrogate): the definition built from it could not be written.
bool holdsUnwritable(const QString &text) {
  for (qsizetype i = 0, n = text.size(); i < n; ++i) {
    const QChar c = text.at(i);
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
      return true;
    // Steps over the low half of a valid pair, which on its own would count as lone.
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
      ++i;
    else if (c.isSurrogate())
      return true;
  }
  return false;
}

int fieldInteger(const QString &field) {
  int v = 0;
  fileInteger(field, v);
  return v;
}

// The layout shared by the objects that add no children of their own. objText repeats these steps
// because its string has to come before the closing tag.
template <typename T> QTextStream &writeParametric(QTextStream &stream, const T *o) {
  stream.reset();
  writeElementOpen(o, stream);
  writeAnnotation(o, stream);
  writeParametricChildren(stream, o);
  writeElementClose(o, stream);
  return stream;
}
} // namespace

// A missing entity still takes two empty fields, so every field keeps its position. With no
// entities, formula "x", kind 1, choice 0 and no shift, the result is ",,,,eA==,1,0,".
QString snapText(const objectParametric::parameter_t &p) {
  QStringList fields;
  fields.reserve(8);
  for (const abstractEntity *e : {p.entity, p.secondEntity}) {
    if (e && e->link) {
      fields << base64Utf8(e->typeName()) << base64Utf8(e->name());
    } else {
      fields << QString() << QString();
    }
  }
  fields << base64Utf8(p.formulaText()) << QString::number(p.kind) << QString::number(p.choice)
         << (p.shift ? QStringLiteral("shift") : QString());
  return fields.join(QLatin1Char(','));
}

void writeParametricChildren(QTextStream &stream, const objectParametric *o) {
  for (const objectParametric::parameter_t &p : o->parameters())
    writeChild(stream, QStringLiteral("snap"), snapText(p));
  // The plane has to follow the snaps: the reader clears the plane text at each snap, so a plane
  // written earlier would be lost.
  if (!o->planeText().isEmpty())
    writeChild(stream, QStringLiteral("plane"), escapedXml(o->planeText()));
  if (const absExpression *e = o->expression())
    writeElement(stream, e);
  // Only the style's name is stored, and the reader looks it up again. A style without a link has
  // no name to store and is left out.
  if (o->style && o->style->link)
    writeChild(stream, QStringLiteral("style"), escapedXml(o->style->name()));
}

QTextStream &writeElement(QTextStream &stream, const objPoint *point) {
  return writeParametric(stream, point);
}

QTextStream &writeElement(QTextStream &stream, const objLine *line) {
  return writeParametric(stream, line);
}

QTextStream &writeElement(QTextStream &stream, const objCircle *circle) {
  return writeParametric(stream, circle);
}

QTextStream &writeElement(QTextStream &stream, const objPlane *plane) {
  return writeParametric(stream, plane);
}

QTextStream &writeElement(QTextStream &stream, const objDimension *dimension) {
  return writeParametric(stream, dimension);
}

QTextStream &writeElement(QTextStream &stream, const objInk *ink) {
  return writeParametric(stream, ink);
}

QTextStream &writeElement(QTextStream &stream, const objText *text) {
  stream.reset();
  writeElementOpen(text, stream);
  writeAnnotation(text, stream);
  writeParametricChildren(stream, text);
  writeChild(stream, QStringLiteral("string"), escapedXml(text->text));
  writeElementClose(text, stream);
  return stream;
}

// ------------------------------------------------------------ reader

bool objectParametric::xmlSubhandler::startElement(const QString &name,
                                                   const QXmlStreamAttributes &attributes) {
  genericXmlSubhandler::startElement(name, attributes);
  if (name != QLatin1String("Expression")) {
    // Counts the children now open. An Expression is not counted, because its content and end tag
    // are left to expressionReader.
    ++depth;
    return true;
  }
  // The expression is attached while still blank and filled in afterwards, so the object already
  // holds it if reading stops half-way.
  auto *e = new absExpression;
  e->reset();
  // A second definition replaces the first.
  static_cast<objectParametric *>(entity)->setExpression(e);
  delegateTo(&expressionReader, e);
  return true;
}

bool objectParametric::xmlSubhandler::endElement(const QString &name) {
  // Taken before the count goes down: at a child's end depth is still 1 or more, at the object's
  // own end it is 0. It also has to be set before the base class call, as elementEnded decides by
  // it. Depth is used rather than the tag, so a child with the object's own tag is not mistaken
  // for its end.
  ownEnd = depth == 0;
  if (depth > 0)
    --depth;
  return genericXmlSubhandler::endElement(name);
}

bool objectParametric::xmlSubhandler::elementEnded(const QString &tag,
                                                   const QXmlStreamAttributes &) {
  if (ownEnd)
    return finishElement();
  return commonChildEnded(tag);
}

// Returning true goes on with the read, also for a snap that is skipped; only a tag that nothing
// here recognises goes to reportUnknownTag.
bool objectParametric::xmlSubhandler::commonChildEnded(const QString &tag) {
  auto *o = static_cast<objectParametric *>(entity);
  if (tag == QLatin1String("snap")) {
    // Empty parts are kept because they hold the places of absent entities; dropping them would
    // shift the fields after them.
    QStringList fields = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    // Any other shape is not a parameter this program wrote.
    if (fields.size() != 8)
      return true;
    // A damaged field may decode to bytes no model file can hold: the
    // parameter is left out rather than written into a definition that
    // would not read back.
    for (int f = 0; f < 5; ++f)
      if (holdsUnwritable(fromBase64Utf8(fields[f]))) {
        // Remarks are shown as HTML, so the finished sentence is escaped, with the names in it.
        addMessage(QStringLiteral("The %1 '%2' has a snap parameter that holds a character a "
                                  "model file cannot hold; the parameter is left out.")
                       .arg(o->typeName(), nameInFile(o))
                       .toHtmlEscaped());
        return true;
      }
    // Fields 1 and 3 are the entity names. The types in 0 and 2 stay as stored.
    fields[1] = loadingField(fields[1]);
    fields[3] = loadingField(fields[3]);
    parameter_t p;
    // Only the text is kept here; the entities it names are not looked up at this point.
    p.snapText = fields.join(QLatin1Char(','));
    p.setFormula(fromBase64Utf8(fields[4]), fieldInteger(fields[5]));
    p.choice = fieldInteger(fields[6]);
    p.shift = fields[7].compare(QLatin1String("shift"), Qt::CaseInsensitive) == 0;
    o->parameters().push_back(std::move(p));
    o->planeText().clear();
    return true;
  }
  if (tag == QLatin1String("plane")) {
    o->planeText() = text;
    return true;
  }
  if (tag == QLatin1String("style")) {
    abstractEntity *found = nullptr;
    if (styles) {
      // The loading name is tried first, so a style from the file being read wins over one of the
      // same name already in the list. The plain name then finds a style that was there before.
      found = styles->findByName(loadingName(text));
      if (!found)
        found = styles->findByName(text);
    }
    // The type is checked before the cast, which would not check it itself. A name that is not
    // found, or belongs to another type, leaves the object without a style.
    o->setStyle(found && found->typeCode() == entityType::typeStyle ? static_cast<absStyle *>(found)
                                                                    : nullptr);
    return true;
  }
  if (readAnnotation(o, tag, text))
    return true;
  return reportUnknownTag(tag);
}

bool objText::xmlSubhandler::elementEnded(const QString &tag,
                                          const QXmlStreamAttributes &attributes) {
  // The own-end test comes first, so only a child can set the text; everything else goes to the
  // shared handler.
  if (!ownTagEnded() && tag == QLatin1String("string")) {
    auto *t = static_cast<objText *>(entity);
    t->text = text;
    t->update();
    return true;
  }
  return objectParametric::xmlSubhandler::elementEnded(tag, attributes);
}

std::vector<xmlElementKind> parametricElementKinds(const drawingModels_t &m) {
  std::vector<xmlElementKind> kinds;
  // Drawing objects are never merged: one whose name is taken gets another.
  using settle = nameSettling_t;
  const modelBaseclass_statics *styles = m.styles;
  // A null list leaves its kind out. The kinds follow the order of the file's sections, and their
  // tags must equal those in modelFileSections. The object type in each entry picks the matching
  // writeElement overload. A null styles list is allowed: style names then resolve to no style.
  if (m.points)
    kinds.push_back(entityElementKind<objPoint, modelPoint, objPoint::xmlSubhandler>(
        QStringLiteral("Point"), m.points, true, settle::renameUnique, &writeElement, styles));
  if (m.lines)
    kinds.push_back(entityElementKind<objLine, modelLine, objLine::xmlSubhandler>(
        QStringLiteral("Line"), m.lines, true, settle::renameUnique, &writeElement, styles));
  if (m.circles)
    kinds.push_back(entityElementKind<objCircle, modelCircle, objCircle::xmlSubhandler>(
        QStringLiteral("Circle"), m.circles, true, settle::renameUnique, &writeElement, styles));
  if (m.planes)
    kinds.push_back(entityElementKind<objPlane, modelPlane, objPlane::xmlSubhandler>(
        QStringLiteral("Plane"), m.planes, true, settle::renameUnique, &writeElement, styles));
  if (m.dimensions)
    kinds.push_back(entityElementKind<objDimension, modelDimension, objDimension::xmlSubhandler>(
        QStringLiteral("Dimension"), m.dimensions, true, settle::renameUnique, &writeElement,
        styles));
  if (m.inks)
    kinds.push_back(entityElementKind<objInk, modelInk, objInk::xmlSubhandler>(
        QStringLiteral("Ink"), m.inks, true, settle::renameUnique, &writeElement, styles));
  if (m.texts)
    kinds.push_back(entityElementKind<objText, modelText, objText::xmlSubhandler>(
        QStringLiteral("Text"), m.texts, true, settle::renameUnique, &writeElement, styles));
  return kinds;
}
