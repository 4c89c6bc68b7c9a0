/*
 * Reads and writes the resource, title, style and report elements of the model file. A
 * writeElement puts the stored values between the entity's opening and closing tags as child
 * elements, and the matching elementEnded takes the text of a child that has just closed and
 * stores it in the entity, until the entity's own tag finishes it. Images and fonts pass through
 * packed and unpacked, whose steps mirror each other and depend on one shared stream version.
 * drawingElementKinds ties readers, writers and lists together and adds the parametric kinds at
 * the end.
 */
#include "fileformat/drawingelements.h"

#include "fileformat/elementkinds.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "fileformat/parametricelements.h"
#include "models/modelexpression.h"
#include "models/modelmiscshells.h"
#include "models/modelsheetshells.h"

#include <QBuffer>
#include <QDataStream>
#include <cmath>

namespace {
// The stream version of the files' binary values.
constexpr QDataStream::Version fileStreamVersion = QDataStream::Qt_4_6;

// Streams the value into raw, compresses that and codes it as base64. unpacked undoes the last two
// steps, and its callers then stream the value out again.
template <typename T> QByteArray packed(const T &value) {
  QByteArray raw;
  {
    QDataStream s(&raw, QIODevice::WriteOnly);
    // Qt's encoding of images and fonts depends on the stream version, so this has to be the
    // version unpackedImage and unpackedFont set. Left out, the Qt in use would decide the format
    // of the file.
    s.setVersion(fileStreamVersion);
    s << value;
  }
  // Base64 has no character that XML treats specially, which is why the writers pass this text on
  // without escapedXml.
  return compressBlock(raw, 9).toBase64();
}

// The data of a packed value, empty when they do not unpack; a stored
// length past the file's limits is refused before anything is allocated.
QByteArray unpacked(const QString &text, QString *problem) {
  // By default fromBase64 skips characters outside its alphabet, so a text broken over several
  // lines decodes as well.
  const QByteArray block = QByteArray::fromBase64(text.toLatin1());
  // An empty block is not checked against the limits, so a child without data gives no problem
  // text here.
  const QString refused = block.isEmpty() ? QString() : packedBlockProblem(block);
  if (!refused.isEmpty()) {
    if (problem)
      *problem = refused;
    return {};
  }
  QByteArray raw;
  // Data that fail to uncompress give empty bytes and leave *problem untouched. Callers can thus
  // tell a refused block, which has a reason, from a damaged one.
  if (!uncompressBlock(block, raw))
    return {};
  return raw;
}

QString colourText(const glColour_t &c) {
  return QString::number(c.rgba());
}

// "0x" reads hexadecimal, a leading 0 octal; a word reads as 0.
// Widths and sizes of a style keep one decimal. False when the text is no
// finite number; a number whose tenths are not finite (which the style
// table refuses) is not taken: *taken false.
bool readTenth(const QString &text, double &out, bool *taken) {
  // On a false return *taken is not set, so callers look at it only after true.
  bool ok = false;
  const double v = fileDouble(text, &ok);
  if (!ok || !std::isfinite(v))
    return false;
  *taken = std::isfinite(10.0 * v);
  // For 0.25 the product is 2.5, which rounds away from zero to 3 and is stored as 0.3. For 1e308
  // the product overflows to infinity: out keeps its old value and the result is still true, with
  // *taken false.
  if (*taken)
    out = std::round(v * 10.0) / 10.0;
  return true;
}
} // namespace

QByteArray packedImage(const QImage &image) {
  return packed(image);
}

// Gives a null image for empty, refused or damaged data; only a refusal fills *problem.
QImage unpackedImage(const QString &text, QString *problem) {
  const QByteArray raw = unpacked(text, problem);
  QImage image;
  if (raw.isEmpty())
    return image;
  QDataStream s(raw);
  s.setVersion(fileStreamVersion);
  s >> image;
  // A stream that ended early or held bad data has another status, and whatever was decoded up to
  // then is dropped.
  return s.status() == QDataStream::Ok ? image : QImage();
}

QByteArray packedFont(const QFont &font) {
  return packed(font);
}

bool unpackedFont(const QString &text, QFont &font, QString *problem) {
  const QByteArray raw = unpacked(text, problem);
  if (raw.isEmpty())
    return false;
  QDataStream s(raw);
  s.setVersion(fileStreamVersion);
  // The font is read into a local first, so the caller's font changes only when the whole value
  // has been read.
  QFont f;
  s >> f;
  if (s.status() != QDataStream::Ok)
    return false;
  font = f;
  return true;
}

// ------------------------------------------------------------ resource

QTextStream &writeElement(QTextStream &stream, const absResource *r) {
  // Puts the text stream's formatting back to its defaults, so that a field width, number base or
  // precision set by earlier output does not reach this element.
  stream.reset();
  writeElementOpen(r, stream);
  // Without a valid image the child is left out, and reading the element back then makes no call
  // of setImage.
  if (r->valid && !r->image.isNull())
    writeChild(stream, QStringLiteral("image"), QString::fromLatin1(packedImage(r->image)));
  writeElementClose(r, stream);
  return stream;
}

bool absResource::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *r = static_cast<absResource *>(entity);
  // In XML the entity's own tag closes after its children, so their values are already stored when
  // finishElement runs.
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("image")) {
    // Data that do not give an image leave the resource without one; a
    // block past the file's limits ends the read.
    QString problem;
    r->setImage(unpackedImage(text, &problem));
    if (!problem.isEmpty())
      return addMessage(QStringLiteral("The image of the resource '%1': %2")
                            .arg(nameInFile(r).toHtmlEscaped(), problem));
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ title

QTextStream &writeElement(QTextStream &stream, const absTitle *t) {
  stream.reset();
  writeElementOpen(t, stream);
  // The lines go out in list order, one child for each, and the reader appends them in the order
  // it meets them.
  for (const QString &line : t->entries)
    writeChild(stream, QStringLiteral("entry"), escapedXml(line));
  // The logo is stored by the name of its resource, not as image data.
  if (t->logo)
    writeChild(stream, QStringLiteral("image"), escapedXml(t->logo->name()));
  writeElementClose(t, stream);
  return stream;
}

bool absTitle::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *t = static_cast<absTitle *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("entry")) {
    t->appendEntry(text);
    return true;
  }
  if (tag == QLatin1String("image")) {
    // Looks the logo up by name in the resource list given to the constructor, so the resource has
    // to be in that list by the time the title is read.
    t->setImage(findReference(resources, text));
    return true;
  }
  // Accepted without a remark and its content ignored; the writer above puts the logo into the
  // image child instead.
  if (tag == QLatin1String("logo"))
    return true;
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ style

QTextStream &writeElement(QTextStream &stream, const absStyle *s) {
  stream.reset();
  writeElementOpen(s, stream);
  // Two colours share this child, the construction colour first and the variable colour after the
  // comma.
  writeChild(stream, QStringLiteral("construction-colour"),
             colourText(s->constructionColour) + QLatin1Char(',') + colourText(s->variableColour));
  writeChild(stream, QStringLiteral("ink-colour"), colourText(s->inkColour));
  writeChild(stream, QStringLiteral("dimension-colour"), colourText(s->dimensionColour));
  writeChild(stream, QStringLiteral("text-colour"), colourText(s->textColour));
  writeChild(stream, QStringLiteral("text-font"), QString::fromLatin1(packedFont(s->textFont)));
  writeChild(stream, QStringLiteral("ink-width"), fileNumber(s->inkWidth));
  writeChild(stream, QStringLiteral("leader-gap"), fileNumber(s->leaderGap));
  writeChild(stream, QStringLiteral("arrow-size"), fileNumber(s->arrowSize));
  // An empty pattern gets no child. Otherwise finite lengths are written with one decimal: 12.5
  // and 3 give "12.5,3.0".
  if (!s->pattern.isEmpty()) {
    QStringList lengths;
    for (double l : s->pattern)
      lengths << (std::isfinite(l) ? QString::number(l, 'f', 1) : fileNumber(l));
    writeChild(stream, QStringLiteral("pattern"), lengths.join(QLatin1Char(',')));
  }
  writeElementClose(s, stream);
  return stream;
}

bool absStyle::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *s = static_cast<absStyle *>(entity);
  const QString styleKind = QStringLiteral("style");
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("construction-colour")) {
    // split returns at least one part, so parts[0] exists even for an empty text. A text without a
    // comma gives both colours the same value.
    const QStringList parts = text.split(QLatin1Char(','));
    s->constructionColour.setRgba(readColour(styleKind, tag, parts[0]));
    s->variableColour.setRgba(readColour(styleKind, tag, parts.size() > 1 ? parts[1] : parts[0]));
    return true;
  }
  if (tag == QLatin1String("ink-colour")) {
    s->inkColour.setRgba(readColour(styleKind, tag, text));
    return true;
  }
  if (tag == QLatin1String("dimension-colour")) {
    s->dimensionColour.setRgba(readColour(styleKind, tag, text));
    return true;
  }
  if (tag == QLatin1String("text-colour")) {
    s->textColour.setRgba(readColour(styleKind, tag, text));
    return true;
  }
  if (tag == QLatin1String("text-font")) {
    QFont font;
    QString problem;
    // A font that does not unpack leaves the style's font as it was. Only a refused block gives a
    // message, and the result of addMessage is then passed on.
    if (unpackedFont(text, font, &problem))
      s->setFont(font);
    if (!problem.isEmpty())
      return addMessage(QStringLiteral("The font of the style '%1': %2")
                            .arg(nameInFile(s).toHtmlEscaped(), problem));
    return true;
  }
  // A value the style table would refuse is left out with a remark.
  const auto refused = [&](const QString &what) {
    // The result of addMessage is not used here: returning true lets the read go on, with the
    // style keeping the value it had.
    addMessage(QStringLiteral("The style '%1': the %2 %3 is out of range; it is left out.")
                   .arg(nameInFile(s), what, text.trimmed())
                   .toHtmlEscaped());
    return true;
  };
  const char *const lengthTags[] = {"ink-width", "leader-gap", "arrow-size"};
  // Paired with lengthTags by index, so the order and count of both arrays and the loop bound have
  // to change together.
  double *const lengths[] = {&s->inkWidth, &s->leaderGap, &s->arrowSize};
  for (int i = 0; i < 3; ++i)
    if (tag == QLatin1String(lengthTags[i])) {
      bool taken = false;
      // Text that is no finite number fails the child, while a number too large for tenths only
      // gets the remark and leaves the length unchanged.
      if (!readTenth(text, *lengths[i], &taken))
        return false;
      return taken || refused(QString::fromLatin1(lengthTags[i]));
    }
  if (tag == QLatin1String("pattern")) {
    QList<double> lengths;
    for (const QString &part : text.split(QLatin1Char(','))) {
      bool ok = false;
      const double v = fileDouble(part.simplified(), &ok);
      if (!ok || !std::isfinite(v))
        return false;
      lengths << v;
    }
    // The table's bounds: at most eight lengths, none negative, a positive
    // finite total.
    if (!modelStyle::parsePattern(text, &lengths))
      return refused(QStringLiteral("pattern"));
    // Reached only after parsePattern has accepted the text, so a refused pattern leaves the
    // earlier one in place.
    s->setPattern(lengths);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ report

QTextStream &writeElement(QTextStream &stream, const absReport *r) {
  stream.reset();
  writeElementOpen(r, stream);
  for (const QString &line : r->contents)
    writeChild(stream, QStringLiteral("entry"), escapedXml(line));
  writeElementClose(r, stream);
  return stream;
}

bool absReport::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *r = static_cast<absReport *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("entry")) {
    r->appendEntry(text);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ kinds

std::vector<xmlElementKind> drawingElementKinds(const drawingModels_t &m) {
  // The address of writeElement stands for several overloads; the entity type of the kind selects
  // the fitting one.
  std::vector<xmlElementKind> kinds;
  using settle = nameSettling_t;
  if (m.expressions)
    kinds.push_back(entityElementKind<absExpression, modelExpression, absExpression::xmlSubhandler>(
        QStringLiteral("Expression"), m.expressions, false, settle::consolidate, &writeElement));
  if (m.styles)
    kinds.push_back(entityElementKind<absStyle, modelStyle, absStyle::xmlSubhandler>(
        QStringLiteral("Style"), m.styles, true, settle::consolidate, &writeElement));
  if (m.resources)
    kinds.push_back(entityElementKind<absResource, modelResource, absResource::xmlSubhandler>(
        QStringLiteral("Resource"), m.resources, false, settle::consolidate, &writeElement));
  // The title's reader needs the resource list for its logo, so that list is handed over as an
  // extra argument. It may be null even when the title list is present.
  if (m.titles)
    kinds.push_back(entityElementKind<absTitle, modelTitle, absTitle::xmlSubhandler>(
        QStringLiteral("Title"), m.titles, true, settle::consolidate, &writeElement,
        static_cast<const modelResource *>(m.resources)));
  if (m.reports)
    kinds.push_back(entityElementKind<absReport, modelReport, absReport::xmlSubhandler>(
        QStringLiteral("Report"), m.reports, false, settle::consolidate, &writeElement));
  // The point, line, circle, plane, dimension, ink and text lists are not looked at above, so the
  // whole set is passed on.
  for (xmlElementKind &k : parametricElementKinds(m))
    kinds.push_back(std::move(k));
  return kinds;
}
