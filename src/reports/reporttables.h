#pragma once
// The HTML of report tables: the blocks every table is written with (head,
// title, header and data rows, number and name cells, the two-half layout),
// the marker tags that header and cell texts may begin with, and the fixed
// list of report tables that the contents list names. The blocks only
// transform their arguments; the preview window's style sheet gives the
// classes they write their look.

#include "entities/markup.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class abstractEntity;

// The tags read off the front of a header or cell text: "|H|" highlight,
// "|L|" align left, "|#N|" the rows a gap between two halves spans. An
// unknown tag is dropped, and so is an empty tag "||"; a bar without a
// partner is dropped alone.
struct markerTags_t {
  QString content;  // the text after the tags
  int gapRows = -1; // N of the last "#" tag; -1 when there is none
  bool highlight = false;
  bool left = false;
};
markerTags_t readMarkerTags(const QString &text);

class reportTableWriter {
public:
  // The opening of a table and its whole head: title row, subtitle row
  // (when given), the extra head text unchanged (when given) and the header
  // row. The table stays open for its rows.
  static QString tableOpen(const QString &title, const QStringList &headers,
                           const QList<int> &widths, const QString &subtitle = QString(),
                           const QString &extra = QString());
  static QString tableTitleRow(const QString &title, const QStringList &headers);
  static QString tableSpanningHeaderRow(const QString &text, int columns);
  // Empty text when every header is empty. Only the spaced form is used.
  static QString tableHeaderRows(const QStringList &headers, const QList<int> &widths,
                                 bool spaced = true);
  static QString tableRow(const QStringList &cells, bool spaced);
  static QString tableClose();

  // A number in fixed notation with the decimals, right-aligned in a field
  // of blanks of the width; a longer number is not cut.
  static QString numericCell(double value, int width = 10, int decimals = 3);
  // The entity's name as cell text: escaped, a leading bar written as a
  // character reference so that it is not read as a tag; empty text
  // without an entity or a link record.
  static QString nameCell(const abstractEntity *entity);
  // The name of a referenced entity: undefinedMarkup when it is missing.
  static QString referenceCell(const abstractEntity *entity);
  // The spaced flag of row i of a table in groups of five.
  static bool spacedRow(int i) { return i % 5 == 4; }

  // Two-half layout of n entities over a block of headers: the header list
  // (the block alone when n <= smallLimit, else block, gap marker, block),
  // the number of rows, and the rows themselves, each entity's cells asked
  // from cellsOf(entity index) and a missing right half filled with empty
  // cells.
  static QStringList twoHalfHeaders(const QStringList &block, int n, int smallLimit = 5);
  static int twoHalfRowCount(int n, int smallLimit = 5);
  static QString twoHalfRows(int n, int blockSize, const std::function<QStringList(int)> &cellsOf,
                             int smallLimit = 5);
};

// The report tables in contents order; the last is the page break.
struct reportTableName_t {
  const char *name;
  const char *toolTip;
  Qt::GlobalColor colour;
};
constexpr int reportTableCount = 22;
constexpr int reportPageBreakIndex = 21;
extern const reportTableName_t reportTableNames[reportTableCount];
// The index of a contents text among the names, ignoring case; -1 for none.
int reportTableIndex(const QString &text);
