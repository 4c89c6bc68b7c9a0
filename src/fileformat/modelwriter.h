#pragma once
// The text of a model file before it is compressed: the root line, the
// header comment, the 36 commented sections in their fixed order (an entity
// comes before everything that refers to it) and the conventions every
// element writer follows.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

class abstractEntity;
class vector3;

// One section of the file.
struct modelFileSection_t {
  QString title;     // the comment's first line
  QStringList notes; // further comment lines, each written after a tab
  QString tag;       // the element of its entities
};

// The sections in file order; the last ("Results") is written only with
// results.
const std::vector<modelFileSection_t> &modelFileSections();
// Index of the section whose elements carry the tag, -1 when none.
int modelFileSectionOf(const QString &tag);
constexpr int resultsSection = 35;

// The root line's version text: 0.20.
QString formatVersionText();
// The program's version text in the header, as "v.1.152".
QString programVersionText();

// Writes the whole text: root line, header, then each section's comment
// followed by what writeSection writes for it, then the closing root line.
// The results section appears only when withResults is set.
void writeModelText(QTextStream &stream,
                    const std::function<void(int, QTextStream &)> &writeSection, bool withResults);

// Whether the save writes an entity: it has a name record and its flags
// hold a match of the filter.
bool selectedForWriting(const abstractEntity *entity, const QRegularExpression &flagsFilter);
// The save command's filter: entities whose flags hold "U" or "H".
QRegularExpression defaultFlagsFilter();

// Escapes a text for an element or attribute: "&", "<", ">", "-", ",", the
// double quote and the carriage return become character references, "&"
// first, and so does a lone surrogate (which the save then refuses). The
// argument is changed too; the result is a copy of it.
QString escapeXml(QString &text);
QString escapedXml(const QString &text);

// A name inside a comma-separated list child. The XML parser gives back
// "," for "&#44;", so a name holding a comma is escaped once more for the
// list ("&" as "&#38;", "," as "&#44;") and unescaped after the split.
QString escapeListItem(const QString &name);
QString unescapeListItem(const QString &item);
// Joins names for a list child (escaped for the list and for XML).
QString joinNameList(const QStringList &names);
// Splits a list child's text into names, each trimmed and unescaped; an
// empty text gives no names.
QStringList splitNameList(const QString &text);
// The names of a list child taken as its text arrives, in chunks or whole,
// so that the text is never held: the names are those splitNameList gives
// of all the chunks together.
class nameListReader {
public:
  explicit nameListReader(std::function<void(QStringView)> take) : take(std::move(take)) {}
  void add(QStringView chunk);
  // The name after the last comma; a blank text gives none.
  void finish();

private:
  void takeItem(QStringView item);

  std::function<void(QStringView)> take;
  QString pending; // the unfinished name
  QString escaped;
  bool sawComma = false;
};

// The shortest text that reads back to the same double (C locale).
QString fileNumber(double value);
// A vector as its three components joined by ", ".
QString fileVector(const vector3 &v);

// The common opening tag: "<tag flags=.. keywords=.. name=..>\n"; the
// entity's type name stands in for an empty tag.
QTextStream &writeElementOpen(const abstractEntity *entity, QTextStream &stream,
                              const QString &tag = QString());
void writeElementClose(const abstractEntity *entity, QTextStream &stream,
                       const QString &tag = QString());
QTextStream &writeEmptyElement(const abstractEntity *entity, QTextStream &stream);
// One child line: a tab, "<tag>", the text as given, "</tag>" and a line feed.
void writeChild(QTextStream &stream, const QString &tag, const QString &text);
// A list child: a tab, the opening tag, a line feed and two tabs, then the
// names (escaped for the list and for XML) separated by ", ", with a line
// feed and two tabs after every 16th, then a line feed, a tab and the
// closing tag.
void writeNameList(QTextStream &stream, const QString &tag, const QStringList &names);
