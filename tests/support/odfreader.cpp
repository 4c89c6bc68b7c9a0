/*
 * Unpacks one member of a zip file and turns the XML in it into plain lists of paragraphs, table
 * texts and widths. The constructor does all the work: zipMember finds and inflates content.xml,
 * then a single pass over the XML fills the lists, with points turning written lengths into
 * numbers. Styles are looked up while the tables are read, so they have to come before the tables
 * that use them. A file that cannot be opened or unpacked leaves the lists empty and valid false.
 */
#include "odfreader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <zlib.h>

namespace {
// A read outside the data gives 0, which matches no zip signature, so a cut file ends the search
// instead of reading past the buffer.
quint32 le32(const QByteArray &b, qsizetype at) {
  return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}
quint16 le16(const QByteArray &b, qsizetype at) {
  return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

// The negative window size tells zlib that the data has no zlib header or checksum, as in a zip
// member. The output buffer is fixed at the stated size, so data that needs more does not reach
// the stream's end and gives an empty result.
QByteArray inflateRaw(const QByteArray &packed, qsizetype size) {
  QByteArray out(size, '\0');
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
    return {};
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
  z.avail_in = uInt(packed.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = uInt(out.size());
  const int r = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return r == Z_STREAM_END ? out : QByteArray();
}
} // namespace

QByteArray odfFile::zipMember(const QByteArray &zip, const QString &name) {
  // The central directory, found from its end record at the file's end.
  const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
  if (end < 0)
    return {};
  const int entries = le16(zip, end + 10);
  qsizetype at = le32(zip, end + 16);
  for (int i = 0; i < entries && le32(zip, at) == 0x02014b50; ++i) {
    const quint16 method = le16(zip, at + 10);
    const quint32 packedSize = le32(zip, at + 20);
    const quint32 size = le32(zip, at + 24);
    const quint16 nameLength = le16(zip, at + 28);
    const quint16 extraLength = le16(zip, at + 30);
    const quint16 commentLength = le16(zip, at + 32);
    const quint32 local = le32(zip, at + 42);
    const QString entry = QString::fromUtf8(zip.mid(at + 46, nameLength));
    // Moved on before the name is compared, so that the continue below already stands at the next
    // entry.
    at += 46 + nameLength + extraLength + commentLength;
    if (entry != name || le32(zip, local) != 0x04034b50)
      continue;
    // The local header has name and extra lengths of its own, which can differ from the
    // directory's, so the data's start is worked out from these after the 30 fixed bytes.
    const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
    const QByteArray packed = zip.mid(data, packedSize);
    if (method == 0)
      return packed;
    return method == 8 ? inflateRaw(packed, size) : QByteArray();
  }
  return {};
}

double odfFile::points(const QString &length) {
  static const std::pair<const char *, double> units[] = {
      {"pt", 1.0}, {"in", 72.0}, {"cm", 72.0 / 2.54}, {"mm", 72.0 / 25.4}, {"pc", 12.0}};
  // Every unit has two letters, which is what chopped(2) relies on: "17cm" becomes 17 * 72 / 2.54,
  // about 481.9 points.
  for (const auto &[unit, factor] : units)
    if (length.endsWith(QLatin1String(unit))) {
      bool ok = false;
      const double value = length.chopped(2).toDouble(&ok);
      return ok ? value * factor : -1;
    }
  return -1;
}

odfFile::odfFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return;
  content = zipMember(file.readAll(), QStringLiteral("content.xml"));
  if (content.isEmpty())
    return;
  QXmlStreamReader xml(content);
  // The automatic styles' widths and a table's alignment, by style name.
  QHash<QString, QString> styleWidths, styleAligns;
  // The properties elements do not name their style; they are children of it, so the last style
  // begun is remembered for them.
  QString style;
  int tableDepth = 0;
  QString paragraph;
  int paragraphDepth = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    const QStringView tag = xml.qualifiedName();
    if (token == QXmlStreamReader::StartElement) {
      const QXmlStreamAttributes attributes = xml.attributes();
      if (tag == u"style:style") {
        style = attributes.value(QStringLiteral("style:name")).toString();
      } else if (tag == u"style:table-properties") {
        styleWidths.insert(style, attributes.value(QStringLiteral("style:width")).toString());
        styleAligns.insert(style, attributes.value(QStringLiteral("table:align")).toString());
      } else if (tag == u"style:table-column-properties") {
        styleWidths.insert(style,
                           attributes.value(QStringLiteral("style:column-width")).toString());
      } else if (tag == u"table:table") {
        // Only outermost tables are recorded. Tables and widths grow together here, so the same
        // index means the same table in both.
        if (++tableDepth == 1) {
          tables.append(QList<QStringList>());
          const QString name = attributes.value(QStringLiteral("table:style-name")).toString();
          widths.append(tableWidths{styleAligns.value(name), points(styleWidths.value(name)), {}});
        }
      } else if (tag == u"table:table-column" && tableDepth == 1) {
        const QString name = attributes.value(QStringLiteral("table:style-name")).toString();
        // A missing repeat count reads as 0 and is raised to 1 below; a count of 3 adds three
        // equal widths.
        const int repeated =
            attributes.value(QStringLiteral("table:number-columns-repeated")).toInt();
        for (int i = 0; i < std::max(repeated, 1); ++i)
          widths.last().columns.append(name.isEmpty() ? -1 : points(styleWidths.value(name)));
      } else if (tag == u"table:table-row" && tableDepth == 1) {
        tables.last().append(QStringList());
      } else if (tag == u"table:table-cell" && tableDepth == 1 && !tables.last().isEmpty()) {
        tables.last().last().append(QString());
      } else if (tag == u"text:p" || tag == u"text:h") {
        // Text is collected from the outermost paragraph on; one nested inside it adds to the same
        // text instead of clearing it.
        if (paragraphDepth++ == 0)
          paragraph.clear();
      } else if (tag == u"text:s" && paragraphDepth) {
        // ODF writes a run of blanks as an element with a count; without the count it means one.
        const int count = xml.attributes().value(QStringLiteral("text:c")).toInt();
        paragraph += QString(count > 0 ? count : 1, QLatin1Char(' '));
      } else if (tag == u"text:tab" && paragraphDepth) {
        paragraph += QLatin1Char('\t');
      } else if (tag == u"text:line-break" && paragraphDepth) {
        paragraph += QLatin1Char('\n');
      }
    } else if (token == QXmlStreamReader::Characters && paragraphDepth) {
      paragraph += xml.text();
    } else if (token == QXmlStreamReader::EndElement) {
      if (tag == u"table:table") {
        --tableDepth;
      } else if ((tag == u"text:p" || tag == u"text:h") && --paragraphDepth == 0) {
        // Outside tables the text is a paragraph, in an outermost table it joins the current cell,
        // and in a nested table it is dropped.
        if (tableDepth == 0) {
          paragraphs << paragraph;
        } else if (tableDepth == 1 && !tables.last().isEmpty() && !tables.last().last().isEmpty()) {
          QString &cell = tables.last().last().last();
          // Paragraphs "a" and "b" give "a\nb"; an empty first paragraph leaves no line break, as
          // the cell is still empty when the next one comes.
          cell += (cell.isEmpty() ? QString() : QStringLiteral("\n")) + paragraph;
        }
      }
    }
  }
  valid = !xml.hasError();
}
