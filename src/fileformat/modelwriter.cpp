/*
 * Builds the text of a model file and holds the text conventions that its readers undo.
 * writeModelText walks the section table in order, writes each section's comment and passes the
 * section index to a callback, which writes the elements with the open, child and close helpers.
 * Names in lists are escaped twice, first for the list and then for XML; on reading, the XML
 * parser undoes the outer layer and splitNameList or nameListReader the inner one. What a file
 * cannot hold, such as a lone surrogate or an infinity, is written as an invalid reference, so
 * that the save is refused instead of the data being changed.
 */
#include "fileformat/modelwriter.h"
#include "entities/everycore.h"

#include "entities/abstractentity.h"
#include "entities/vectors.h"
#include "fileformat/modelfile.h"
#include "fileformat/xmlhandler.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {
QStringList lines(std::initializer_list<const char *> texts) {
  QStringList l;
  for (const char *t : texts)
    l << QString::fromUtf8(t);
  return l;
}

// A lone surrogate is written as its character reference, which XML 1.0
// cannot hold either: the save's check then refuses the text and shows
// the character, where an encoder would have put U+FFFD in its place and
// the text would have read back changed.
void referToLoneSurrogates(QString &text) {
  // Text without surrogates is left untouched and costs one scan. Proper pairs also get past this
  // test, but the loop below copies them unchanged.
  if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); }))
    return;
  QString out;
  // Leaves room for one reference, as "&#xD83D;" is 8 characters long.
  out.reserve(text.size() + 8);
  for (qsizetype i = 0, n = text.size(); i < n; ++i) {
    const QChar c = text.at(i);
    // A high half directly followed by a low half is one valid character: both are copied and the
    // index moves past the second, which would otherwise look lone. D83D DE00 stays as it is,
    // while D83D before a letter becomes "&#xD83D;".
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      out += c;
      out += text.at(++i);
    } else if (c.isSurrogate()) {
      out += QStringLiteral("&#x%1;").arg(QString::number(c.unicode(), 16).toUpper());
    } else {
      out += c;
    }
  }
  text = out;
}

// Attribute values are escaped fully: a quote, "<" or "&" in a flags or
// keywords text would otherwise make the file unreadable.
QString escapeAttribute(const QString &text) {
  QString s = text;
  // The ampersand goes first: the later replacements insert ampersands of their own, and "<" would
  // otherwise end up as "&amp;lt;".
  s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  // A reader turns raw line breaks and tabs in an attribute into spaces.
  s.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
  s.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
  s.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
  // This comes last for the same reason: the ampersand of an inserted reference has to stay bare.
  referToLoneSurrogates(s);
  return s;
}
} // namespace

// A row's position is the section number that writeSection receives and modelFileSectionOf
// returns, so a new row shifts the numbers after it, and resultsSection has to move along with
// "Results". Titles and notes are written unescaped inside XML comments and therefore must not
// contain a double hyphen.
const std::vector<modelFileSection_t> &modelFileSections() {
  static const std::vector<modelFileSection_t> sections = {
      {"Expressions", lines({"Variables and formulae."}), "Expression"},
      {"Styles", lines({"Parametric CAD styles."}), "Style"},
      {"Parametric points", {}, "Point"},
      {"Parametric lines", {}, "Line"},
      {"Parametric circles", {}, "Circle"},
      {"Parametric planes", {}, "Plane"},
      {"Parametric dimensions", {}, "Dimension"},
      {"Parametric inks", {}, "Ink"},
      {"Parametric texts", {}, "Text"},
      {"Resources", lines({"Generally binary data"}), "Resource"},
      {"Titles", lines({"Pairs of strings"}), "Title"},
      {"Degrees of Freedom (DOF)",
       lines({"Restraint axes are expressed in binary in the axis order: Rz Ry Rz Z Y X, where 0 = "
              "released, 1 = restrained.",
              "Undefined springs default to zero spring rate."}),
       "DOF"},
      {"Materials", lines({"Undefined parameters default to zero."}), "Material"},
      {"Section shapes",
       lines({"4 vertices, anticlockwise, then a normal vector.",
              "Axis of member is along Z: 0.0=A, +1.0=B.", " Width is X = -0.5..+0.5",
              "Height is Y = -0.5..+0.5"}),
       "SectionShape"},
      {"Advanced cross-sections", {}, "asg"},
      {"Standard sections", lines({"Undefined parameters default to zero."}), "Section"},
      {"Section types", lines({"Undefined parameters default to zero."}), "SectionType"},
      {"Nodes",
       lines({"By default nodes are unrestrained. Specify a DOF to apply a support or spring."}),
       "Node"},
      {"Members",
       lines({"By default member ends are fully fixed to the nodes. Specify DOFs to apply releases "
              "(springs are not allowed)."}),
       "Member"},
      {"Node loads",
       lines({"All forces are along or around global axes.",
              "+ve forces point in the +ve direction along the axes or anticlockwise around the "
              "axes looking from the origin.",
              "Undefined forces default to zero"}),
       "Node-load"},
      {"Member loads",
       lines({"Local axes has X=axial, Y=major axis plane, Z=minor axis plane, with origin at node "
              "A of member.",
              "+ve forces point in the +ve direction along the axes or anticlockwise around the "
              "axes looking from the origin.",
              "Undefined forces default to zero."}),
       "Distributed-load"},
      {"Settlements",
       lines({"All offsets are along or around global axes.",
              "+ve offsets point in the +ve direction along the axes or anticlockwise around the "
              "axes looking from the origin.",
              "Undefined offsets default to zero"}),
       "Settlement"},
      {"Lack of Fit", {}, "Lack-of-fit"},
      {"Thermal effects", {}, "Thermal-effect"},
      {"Loadcases", lines({"Comma-separated lists of node loads and member loads."}), "Loadcase"},
      {"Swaycases", lines({"Comma-separated lists of loadcases and factors."}), "Swaycase"},
      {"Masscases", lines({"Comma-separated lists of loadcases and factors."}), "Masscase"},
      {"Natural modes of oscillation", {}, "Natural-mode"},
      {"Combinations", lines({"Pairs of comma-separated loadcase and load factor."}),
       "Combination"},
      {"Groups", lines({"Comma-separated lists of nodes and members."}), "Group"},
      {"Forced vibration", {}, "Forcing"},
      {"Footfall", {}, "Footfall"},
      {"Cameras", lines({"Comma-separated lists of cameras."}), "Camera"},
      {"Sheets", lines({"Represent sheets of paper, each one with its own views."}), "Sheet"},
      {"Reports", lines({"Strings"}), "Report"},
      {"Results", lines({"Comma-separated lists of displacements, reactions, and member forces."}),
       "Results"},
  };
  return sections;
}

// The match is exact and case-sensitive: "Node" gives 17, "node" gives -1.
int modelFileSectionOf(const QString &tag) {
  const auto &s = modelFileSections();
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i].tag == tag)
      return int(i);
  return -1;
}

// Two fixed decimals keep the trailing zero, so a formatVersion of 20 gives "0.20".
QString formatVersionText() {
  return QString::number(formatVersion / 100.0, 'f', 2);
}

QString programVersionText() {
  const QString v = QCoreApplication::applicationVersion();
  return QStringLiteral("v.%1").arg(v.isEmpty() ? QStringLiteral("1.0") : v);
}

void writeModelText(QTextStream &stream,
                    const std::function<void(int, QTextStream &)> &writeSection, bool withResults) {
  stream << "<ormo version=\"" << formatVersionText() << "\">\n";
  // Name and version stand unescaped inside an XML comment, so neither may hold a double hyphen.
  stream << "<!-- " << QCoreApplication::applicationName() << ' ' << programVersionText() << "\n\n";
  stream << "\tAll entities should be defined prior to any reference to them.\n";
  stream << "\tAll units are strictly S.I. - i.e. m, N, Nm, etc.\n";
  stream << "-->\n";
  const auto &sections = modelFileSections();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (int(i) == resultsSection && !withResults)
      continue;
    stream << "\n<!-- " << sections[i].title << '\n';
    for (const QString &note : sections[i].notes)
      stream << '\t' << note << '\n';
    stream << "-->\n";
    if (writeSection)
      writeSection(int(i), stream);
  }
  // The root element is closed here and the stream flushed, so the whole text has reached the
  // device or string when the caller goes on.
  stream << "</ormo>\n";
  stream.flush();
}

// The search is not anchored: with the default filter, flags "AU" are selected and "A" are not. A
// null entity, or one without a link, is passed over.
bool selectedForWriting(const abstractEntity *entity, const QRegularExpression &flagsFilter) {
  return entity && entity->link && entity->link->flags.indexOf(flagsFilter) != -1;
}

// Gives the character class [UH]: one of the two capitals anywhere in the flags is enough.
QRegularExpression defaultFlagsFilter() {
  return QRegularExpression(QStringLiteral("[%1%2]").arg(QStringLiteral("U"), QStringLiteral("H")));
}

// A text may pass through here only once, since a second pass would turn "&lt;" into "&amp;lt;".
// "A-1,B" becomes "A&#45;1&#44;B".
QString escapeXml(QString &text) {
  // Most names hold none of these: one scan instead of seven.
  static const QString special = QStringLiteral("&<>-,\"\r");
  if (std::none_of(text.cbegin(), text.cend(),
                   [](QChar c) { return special.contains(c) || c.isSurrogate(); }))
    return text;
  text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
  text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
  text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
  text.replace(QLatin1Char('-'), QLatin1String("&#45;"));
  text.replace(QLatin1Char(','), QLatin1String("&#44;"));
  text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
  // A reader turns a raw carriage return (and CR LF) into a line feed.
  text.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
  referToLoneSurrogates(text);
  return text;
}

QString escapedXml(const QString &text) {
  QString s = text;
  return escapeXml(s);
}

// The name "A,B" becomes "A&#44;B" here and "A&amp;#44;B" after the XML escape. The parser gives
// back "A&#44;B", which holds no comma to split at, and unescapeListItem restores "A,B".
QString escapeListItem(const QString &name) {
  if (!name.contains(QLatin1Char('&')) && !name.contains(QLatin1Char(',')))
    return name;
  QString s = name;
  s.replace(QLatin1Char('&'), QLatin1String("&#38;"));
  s.replace(QLatin1Char(','), QLatin1String("&#44;"));
  return s;
}

QString unescapeListItem(const QString &item) {
  if (!item.contains(QLatin1Char('&')))
    return item;
  QString s = item;
  // The ampersand is restored last, the reverse of escaping. A name that is literally "&#44;" is
  // stored as "&#38;#44;"; restoring the ampersand first would produce "&#44;" and then turn it
  // into a comma.
  s.replace(QLatin1String("&#44;"), QLatin1String(","));
  s.replace(QLatin1String("&#38;"), QLatin1String("&"));
  return s;
}

QString joinNameList(const QStringList &names) {
  QStringList items;
  items.reserve(names.size());
  for (const QString &n : names)
    items << escapedXml(escapeListItem(n));
  return items.join(QLatin1Char(','));
}

QStringList splitNameList(const QString &text) {
  // Split as views: a group's list may name 100,000 entities, and only the
  // trimmed names are kept.
  QStringList names;
  // Without this test a blank text would split into one empty name. Empty items between commas are
  // kept: "A,,B" gives three names.
  if (QStringView(text).trimmed().isEmpty())
    return names;
  const QList<QStringView> items = QStringView(text).split(QLatin1Char(','));
  names.reserve(items.size());
  for (QStringView item : items)
    names << unescapeListItem(item.trimmed().toString());
  return names;
}

// A chunk may end inside a name or an escape, so what follows its last comma waits in pending. The
// chunks "A, B" and "C,D" give "A" and "BC", and leave "D" for finish().
void nameListReader::add(QStringView chunk) {
  qsizetype from = 0;
  for (qsizetype comma; (comma = chunk.indexOf(QLatin1Char(','), from)) >= 0; from = comma + 1) {
    sawComma = true;
    // With nothing pending, the name is passed on as a view into the chunk, without a copy.
    if (pending.isEmpty()) {
      takeItem(chunk.mid(from, comma - from));
    } else {
      pending += chunk.mid(from, comma - from);
      takeItem(pending);
      pending.resize(0);
    }
  }
  pending += chunk.mid(from);
}

// Once a comma was seen, the last item counts even when blank, so "A," gives "A" and an empty
// name, as splitNameList does. The state is then cleared for the next list.
void nameListReader::finish() {
  if (sawComma || !QStringView(pending).trimmed().isEmpty())
    takeItem(pending);
  pending.resize(0);
  sawComma = false;
}

// The view given to take is good only during that call: it points into the chunk, pending or
// escaped, which are reused. Unescaping waits until the item is complete, as an escape may be
// split between chunks.
void nameListReader::takeItem(QStringView item) {
  item = item.trimmed();
  if (item.contains(QLatin1Char('&'))) {
    escaped = unescapeListItem(item.toString());
    take(escaped);
  } else {
    take(item);
  }
}

// The result must be written without escaping, because an escaped ampersand would turn the mark
// into valid text. 0.1 gives "0.1", and infinity gives "&#x!inf;".
QString fileNumber(double value) {
  // No reader takes an infinity or a NaN: the mark makes the save refuse
  // the text and show the number where it stands.
  if (!std::isfinite(value))
    return QStringLiteral("&#x!%1;").arg(QString::number(value));
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString fileVector(const vector3 &v) {
  return QStringLiteral("%1, %2, %3").arg(fileNumber(v.x()), fileNumber(v.y()), fileNumber(v.z()));
}

QTextStream &writeElementOpen(const abstractEntity *entity, QTextStream &stream,
                              const QString &tag) {
  // An empty tag needs an entity to supply the name. The closing tag is worked out the same way,
  // so both calls must get the same tag.
  const QString t = tag.isEmpty() && entity ? entity->typeName() : tag;
  stream << '<' << t;
  const entityLink_t *link = entity ? entity->link : nullptr;
  const QString flags = link ? link->flags : QString();
  // A missing flags attribute stands for exactly "U". Empty flags, including those of an entity
  // without a link, are written as flags="".
  if (flags != QLatin1String("U"))
    stream << " flags=\"" << escapeAttribute(flags) << '"';
  if (link && !link->keywords().isEmpty()) {
    // Keywords form a list inside an attribute, so they take the list escape before the attribute
    // escape. simplified() collapses runs of white space; a single blank keyword leaves nothing,
    // and the attribute is omitted.
    QStringList items;
    items.reserve(link->keywords().size());
    for (const QString &k : link->keywords())
      items << escapeListItem(k);
    const QString joined = items.join(QLatin1Char(',')).simplified();
    if (!joined.isEmpty())
      stream << " keywords=\"" << escapeAttribute(joined) << '"';
  }
  const QString name = link ? link->name.toString() : QString();
  if (!name.isEmpty())
    stream << " name=\"" << escapedXml(name) << '"';
  stream << ">\n";
  return stream;
}

void writeElementClose(const abstractEntity *entity, QTextStream &stream, const QString &tag) {
  const QString t = tag.isEmpty() && entity ? entity->typeName() : tag;
  stream << "</" << t << ">\n";
}

QTextStream &writeEmptyElement(const abstractEntity *entity, QTextStream &stream) {
  // Drops any field width, padding or number format an earlier writer left on the stream, which
  // would otherwise show up in the tags.
  stream.reset();
  writeElementOpen(entity, stream);
  writeElementClose(entity, stream);
  return stream;
}

// The caller escapes the text. It is not done here, so that text already escaped is not escaped
// twice and the marks of fileNumber stay invalid.
void writeChild(QTextStream &stream, const QString &tag, const QString &text) {
  stream << "\t<" << tag << '>' << text << "</" << tag << ">\n";
}

void writeNameList(QTextStream &stream, const QString &tag, const QStringList &names) {
  stream << "\t<" << tag << ">\n\t\t";
  // A long list (a group of every member) is escaped in runs on every core;
  // each run is a whole number of lines, so the text is the same.
  constexpr qsizetype namesPerRun = 16 * 256;
  const qsizetype n = names.size();
  // Rounds up: 5000 names make two runs of 4096 and 904, and no names make no run. The vector has
  // its full size before the work starts, because the runs write into its strings at the same
  // time.
  std::vector<QString> runs(std::size_t((n + namesPerRun - 1) / namesPerRun));
  // Each run reads the shared names and changes only its own string, so the runs need no lock.
  auto writeRun = [&](qsizetype r) {
    QString &text = runs[std::size_t(r)];
    for (qsizetype i = r * namesPerRun, end = std::min(n, i + namesPerRun); i < end; ++i) {
      // The separator is written before a name, so a run can start without knowing its
      // predecessor: run 1 begins at name 4096, a multiple of 16, with a comma and a line break.
      // Only name 0 has none.
      if (i > 0)
        text += QLatin1String(i % 16 == 0 ? ",\n\t\t" : ", ");
      text += escapedXml(escapeListItem(names[i]));
    }
  };
  if (runs.size() > 1)
    runOnEveryCore(qsizetype(runs.size()), writeRun);
  else if (!runs.empty())
    writeRun(0);
  // Joined by index, whichever run finished first. This relies on runOnEveryCore returning only
  // after all runs are done.
  for (const QString &run : runs)
    stream << run;
  stream << "\n\t</" << tag << ">\n";
}
