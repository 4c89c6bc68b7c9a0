/*
 * Reads a PDF by searching its text with patterns rather than by following its cross-reference
 * table. The constructor first collects the numbered objects, then takes each page object,
 * resolves its resources and content stream through them, and walks that stream twice: once for
 * the matrices and images, once for the text blocks, whose glyph codes go through the fonts'
 * Unicode maps. Missing references lead to empty objects and so to empty results, not to errors.
 * wordBoxes is a separate way in, which runs pdftotext and parses its XML.
 */
#include "pdfreader.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QTransform>
#include <vector>
#include <zlib.h>

namespace {
struct object_t {
  QString dict;   // the object's text up to its stream, Latin-1
  QByteArray raw; // its stream as stored
};

// The unpacked size is not known beforehand, so the output is gathered in chunks until zlib
// reports anything but Z_OK. Damaged or cut data therefore gives what could be unpacked up to that
// point.
QByteArray inflate(const QByteArray &in) {
  QByteArray out;
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    return out;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
  z.avail_in = uInt(in.size());
  char chunk[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef *>(chunk);
    z.avail_out = sizeof chunk;
    // The z_stream argument brings in zlib's function by argument-dependent lookup; the function
    // of the same name here takes a QByteArray and does not fit.
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, int(sizeof chunk - z.avail_out));
  }
  inflateEnd(&z);
  return out;
}

QString stream(const object_t &o) {
  const QByteArray data = o.dict.contains(QLatin1String("/FlateDecode")) ? inflate(o.raw) : o.raw;
  return QString::fromLatin1(data);
}

// In "/Contents 12 0 R" the key "Contents" gives 12. The -1 for no reference is no object's
// number, so looking it up gives an empty object.
int reference(const QString &text, const QString &key) {
  const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+) 0 R").arg(key));
  const auto m = re.match(text);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Four hex digits make one UTF-16 unit, so "00410042" is "AB" and a surrogate pair comes out as
// two units. Left-over digits are ignored.
QString utf16(const QString &hex) {
  QString out;
  for (int i = 0; i + 4 <= hex.size(); i += 4)
    out += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
  return out;
}

// Glyph code to text, from a ToUnicode map.
QHash<uint, QString> unicodeMap(const QString &cmap) {
  QHash<uint, QString> map;
  const QRegularExpression range(
      QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<[0-9A-Fa-f]+>|\\[[^\\]]*\\])"));
  const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
  // The part before the first "beginbfrange" is no section, hence mid(1); each section is then cut
  // at its end mark.
  for (const QString &section : cmap.split(QStringLiteral("beginbfrange")).mid(1)) {
    auto it = range.globalMatch(section.left(section.indexOf(QLatin1String("endbfrange"))));
    while (it.hasNext()) {
      const auto m = it.next();
      const uint from = m.captured(1).toUInt(nullptr, 16), to = m.captured(2).toUInt(nullptr, 16);
      const QString target = m.captured(3);
      // A bracketed target lists one text per code, so a list shorter than the range leaves the
      // last codes unmapped.
      if (target.startsWith(QLatin1Char('['))) {
        auto t = hex.globalMatch(target);
        for (uint code = from; code <= to && t.hasNext(); ++code)
          map[code] = utf16(t.next().captured(1));
      } else {
        // A single target counts up with the code: <0003> <0005> <0041> maps 3, 4 and 5 to "A",
        // "B" and "C".
        const uint first = target.mid(1, target.size() - 2).toUInt(nullptr, 16);
        for (uint code = from; code <= to; ++code)
          map[code] = QString(QChar(char16_t(first + (code - from))));
      }
    }
  }
  const QRegularExpression single(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
  for (const QString &section : cmap.split(QStringLiteral("beginbfchar")).mid(1)) {
    auto it = single.globalMatch(section.left(section.indexOf(QLatin1String("endbfchar"))));
    while (it.hasNext()) {
      const auto m = it.next();
      map[m.captured(1).toUInt(nullptr, 16)] = utf16(m.captured(2));
    }
  }
  return map;
}
} // namespace

pdfFile::pdfFile(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return;
  bytes = f.readAll();
  // Latin-1 gives one character for each byte, so positions found in the text are valid in the
  // bytes as well; the streams are cut out below on that ground.
  const QString text = QString::fromLatin1(bytes);

  QHash<int, object_t> objects;
  const QRegularExpression start(QStringLiteral("(?:^|\\s)(\\d+) 0 obj\\b"));
  int at = 0;
  for (;;) {
    const auto m = start.match(text, at);
    if (!m.hasMatch())
      break;
    const int body = m.capturedEnd();
    const int end = text.indexOf(QLatin1String("endobj"), body);
    const int streamAt = text.indexOf(QLatin1String("stream"), body);
    object_t o;
    // A "stream" found after this object's "endobj" belongs to a later object.
    if (streamAt >= 0 && (end < 0 || streamAt < end)) {
      // The keyword's six letters and the one line break after it are not part of the data.
      int data = streamAt + 6;
      if (text.mid(data, 2) == QLatin1String("\r\n"))
        data += 2;
      else if (text.mid(data, 1) == QLatin1String("\n"))
        data += 1;
      // The end is searched for, not taken from the stated length, so a line break before
      // "endstream" stays in raw.
      const int dataEnd = text.indexOf(QLatin1String("endstream"), data);
      if (dataEnd < 0)
        break;
      o.dict = text.mid(body, streamAt - body);
      o.raw = bytes.mid(data, dataEnd - data);
      // The search goes on behind the stream, so that stream bytes that look like the head of an
      // object are not taken for one.
      at = text.indexOf(QLatin1String("endobj"), dataEnd);
    } else {
      o.dict = text.mid(body, end < 0 ? -1 : end - body);
      at = end;
    }
    objects.insert(m.captured(1).toInt(), o);
    if (at < 0)
      break;
  }

  const QRegularExpression count(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"));
  // Inner nodes of the page tree count only their own pages; the root, the one without a parent,
  // has the total.
  for (const object_t &o : std::as_const(objects)) {
    const auto m = count.match(o.dict);
    if (m.hasMatch() && !o.dict.contains(QLatin1String("/Parent")))
      pageCount = m.captured(1).toInt();
  }

  // The word boundary keeps "/Pages", the tree nodes, from matching.
  const QRegularExpression pageType(QStringLiteral("/Type\\s*/Page\\b"));
  const QRegularExpression mediaBox(
      QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)"));
  const QRegularExpression named(QStringLiteral("/(\\w+)\\s+(\\d+) 0 R"));
  const QRegularExpression width(QStringLiteral("/Width\\s+(\\d+)")),
      height(QStringLiteral("/Height\\s+(\\d+)"));
  const QRegularExpression block(QStringLiteral("\\bBT\\b(.*?)\\bET\\b"),
                                 QRegularExpression::DotMatchesEverythingOption);
  // Each match is either a font choice, with its name in the first group, or shown text, with its
  // hex codes in the second.
  const QRegularExpression shown(
      QStringLiteral("/(\\w+)\\s+[-\\d.]+\\s+Tf|<([0-9A-Fa-f]*)>\\s*Tj"));

  // A QHash has no order of its own, so pages are taken by rising object number.
  QList<int> ids = objects.keys();
  std::sort(ids.begin(), ids.end());
  for (int id : std::as_const(ids)) {
    const object_t &o = objects[id];
    if (!pageType.match(o.dict).hasMatch())
      continue;
    page_t page;
    const auto box = mediaBox.match(o.dict);
    if (box.hasMatch())
      page.size = QSizeF(box.captured(3).toDouble() - box.captured(1).toDouble(),
                         box.captured(4).toDouble() - box.captured(2).toDouble());
    // Resource names: images and fonts.
    const int resourcesId = reference(o.dict, QStringLiteral("Resources"));
    // The resources are either an object of their own or written inside the page's dictionary.
    const QString resources = resourcesId >= 0 ? objects.value(resourcesId).dict : o.dict;
    QHash<QString, int> resource;
    for (auto it = named.globalMatch(resources); it.hasNext();) {
      const auto m = it.next();
      resource.insert(m.captured(1), m.captured(2).toInt());
    }
    const QString content = stream(objects.value(reference(o.dict, QStringLiteral("Contents"))));
    QString lastName;

    // The images drawn: the content stream's matrices followed through
    // q, Q and cm; the first matrix of a page maps the painter's
    // coordinates to the page's.
    {
      std::vector<QTransform> saved;
      QTransform ctm, painterToPage;
      bool pageMatrixSeen = false;
      QList<double> operands;
      for (const QString &token :
           content.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const double v = token.toDouble(&isNumber);
        if (isNumber) {
          // Operands come before their operator in a content stream, so numbers are kept until the
          // operator is met.
          operands << v;
          continue;
        }
        if (token == QLatin1String("q")) {
          saved.push_back(ctm);
        } else if (token == QLatin1String("Q") && !saved.empty()) {
          ctm = saved.back();
          saved.pop_back();
        } else if (token == QLatin1String("cm") && operands.size() >= 6) {
          const auto o = operands.mid(operands.size() - 6);
          const QTransform m(o[0], o[1], o[2], o[3], o[4], o[5]);
          // The new matrix goes on the left because Qt multiplies row vectors: a point passes
          // through it first and then through the older ones, as cm demands.
          ctm = m * ctm;
          if (!pageMatrixSeen) {
            painterToPage = ctm;
            pageMatrixSeen = true;
          }
        } else if (token.startsWith(QLatin1Char('/'))) {
          operands.clear();
          lastName = token.mid(1);
          continue;
        } else if (token == QLatin1String("Do")) {
          const object_t xobject = objects.value(resource.value(lastName, -1));
          if (xobject.dict.contains(QLatin1String("/Image"))) {
            image_t image;
            image.width = width.match(xobject.dict).captured(1).toInt();
            image.height = height.match(xobject.dict).captured(1).toInt();
            // A PDF image fills the unit square, so the matrix alone gives its place. Multiplying
            // by the inverse takes the page matrix out again: with a page scale of 0.5 and an
            // image matrix scaling by 200 and 100, the rectangle is 200 by 100.
            image.placed = (ctm * painterToPage.inverted()).mapRect(QRectF(0, 0, 1, 1));
            // A DCTDecode stream is a whole JPEG file and is decoded as stored; other images keep
            // null pixels.
            if (xobject.dict.contains(QLatin1String("/DCTDecode")))
              image.pixels = QImage::fromData(xobject.raw, "JPG");
            page.images << image;
          }
        }
        operands.clear();
      }
    }

    // Kept per page, since a font name means something only within the page's own resources.
    QHash<QString, QHash<uint, QString>> fonts;
    for (auto it = block.globalMatch(content); it.hasNext();) {
      QString line;
      // Codes shown before the block chooses a font are skipped, as there is no map to read them
      // with.
      const QHash<uint, QString> *font = nullptr;
      for (auto s = shown.globalMatch(it.next().captured(1)); s.hasNext();) {
        const auto m = s.next();
        if (!m.captured(1).isEmpty()) {
          const QString name = m.captured(1);
          if (!fonts.contains(name)) {
            const object_t f = objects.value(resource.value(name, -1));
            fonts.insert(name, unicodeMap(stream(objects.value(reference(f.dict, "ToUnicode")))));
          }
          // Set after the insert, because a growing QHash may move its values and leave an earlier
          // pointer dangling.
          font = &fonts[name];
          continue;
        }
        const QString hex = m.captured(2);
        // Glyph codes are four hex digits each; a code missing from the map adds nothing.
        for (int i = 0; font && i + 4 <= hex.size(); i += 4)
          line += font->value(hex.mid(i, 4).toUInt(nullptr, 16));
      }
      line = line.simplified();
      if (!line.isEmpty())
        page.texts << line;
    }
    pages << page;
  }
}

bool pdfFile::wordsReadable() {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
  // A program that cannot be started makes waitForFinished return false, so a missing pdftotext
  // ends here too.
  return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

QList<pdfFile::wordPage_t> pdfFile::wordBoxes(const QString &path) {
  QProcess process;
  // The "-" sends the result to standard output, where it is read below.
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  if (!process.waitForFinished(120000) || process.exitCode() != 0)
    return {};
  QList<wordPage_t> pages;
  QXmlStreamReader xml(process.readAllStandardOutput());
  auto number = [&xml](const char *name) {
    return xml.attributes().value(QLatin1String(name)).toDouble();
  };
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    if (xml.name() == u"page") {
      pages.append(wordPage_t{QSizeF(number("width"), number("height")), {}});
    } else if (xml.name() == u"word" && !pages.isEmpty()) {
      // The box has to be read before readElementText, which moves the reader past the attributes.
      const QRectF box(QPointF(number("xMin"), number("yMin")),
                       QPointF(number("xMax"), number("yMax")));
      pages.last().words.append(word_t{xml.readElementText(), box});
    }
  }
  // Output that breaks off or does not parse is dropped whole, not returned in part.
  return xml.hasError() ? QList<wordPage_t>() : pages;
}
