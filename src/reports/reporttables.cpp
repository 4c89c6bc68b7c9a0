/*
 * Turns titles, headers and cell texts into the HTML of a report table. A generator calls
 * tableOpen for the head, tableRow for each line and tableClose at the end, and joins the strings
 * itself, since nothing is stored between calls. Texts may begin with bar-delimited tags, which
 * readMarkerTags strips in one place for headers and cells alike. The two-half functions set long
 * lists in two halves, and their row count, gap marker and rows agree only when they get the same
 * n and smallLimit. A fixed list of names at the end gives contents texts their index.
 */
#include "reports/reporttables.h"

#include "entities/abstractentity.h"
#include "models/modelvalues.h"

#include <algorithm>

markerTags_t readMarkerTags(const QString &text) {
  markerTags_t tags;
  QString rest = text;
  // Each pass removes at least one character, so the loop ends. "|H||#7|text" is read as
  // highlight, then as gapRows 7, and leaves "text"; "|text" has no closing bar and leaves "text"
  // as well.
  while (rest.startsWith(QLatin1Char('|'))) {
    const int close = rest.indexOf(QLatin1Char('|'), 1);
    if (close < 0) {
      rest.remove(0, 1);
      continue;
    }
    const QString tag = rest.mid(1, close - 1);
    rest.remove(0, close + 1);
    if (tag.startsWith(QLatin1Char('#'))) {
      bool ok = false;
      const int n = tag.mid(1).toInt(&ok);
      tags.gapRows = ok ? n : 0;
    } else if (tag == QLatin1String("H")) {
      tags.highlight = true;
    } else if (tag == QLatin1String("L")) {
      tags.left = true;
    }
  }
  tags.content = rest;
  return tags;
}

namespace {

bool isMarker(const QString &header) {
  return header.startsWith(QLatin1Char('|'));
}

// The three cells under a title that stand for the gap between two halves.
QString gapTitleCells(const QString &marker) {
  const int n = readMarkerTags(marker).gapRows;
  // Without a usable row count the gap is one blank cell three columns wide; otherwise its three
  // cells reach down over the rows, which then bring no cells of their own for it.
  if (n < 1)
    return QStringLiteral("<th colspan=\"3\"></th>");
  return QStringLiteral("<th rowspan=\"%1\" width=\"2%\"></th><th rowspan=\"%1\" width=\"1%\"></th>"
                        "<th rowspan=\"%1\" width=\"2%\"></th>")
      .arg(n);
}

} // namespace

QString reportTableWriter::tableOpen(const QString &title, const QStringList &headers,
                                     const QList<int> &widths, const QString &subtitle,
                                     const QString &extra) {
  QString html = QStringLiteral(
      "<table border=\"0\" style=\" margin-bottom:32px; border-style:none;\" align=\"center\" "
      "cellspacing=\"0\" cellpadding=\"0\" width=\"100%\"><thead>");
  html += tableTitleRow(title, headers);
  if (!subtitle.isEmpty())
    html += tableSpanningHeaderRow(subtitle, int(headers.size()));
  if (!extra.isEmpty())
    html += extra;
  html += tableHeaderRows(headers, widths, true);
  html += QStringLiteral("</thead>");
  return html;
}

QString reportTableWriter::tableTitleRow(const QString &title, const QStringList &headers) {
  const QString cell = title.isEmpty() ? QStringLiteral("<th colspan=\"%1\">%2&nbsp;</th></tr>")
                                       : QStringLiteral("<th colspan=\"%1\"><p align=\"center\" "
                                                        "class=\"title\">%2</p></th>");
  QString html = QStringLiteral("<tr>");
  // Each marker ends a half, and the title is repeated over both. Eleven headers with a marker at
  // index 5 give spans of 5 and 11 - 6 = 5; without a marker one cell spans all columns.
  int start = 0;
  for (int i = 0; i < headers.size(); ++i) {
    if (!isMarker(headers[i]))
      continue;
    html += cell.arg(QString::number(i - start), title);
    html += gapTitleCells(headers[i]);
    start = i + 1;
  }
  html += cell.arg(QString::number(int(headers.size()) - start), title);
  return html;
}

QString reportTableWriter::tableSpanningHeaderRow(const QString &text, int columns) {
  return QStringLiteral("<tr><th colspan=\"%1\" %2 align=\"center\">%3</th></tr>")
      .arg(QString::number(columns), QStringLiteral("class=\"headSpace\""), text);
}

QString reportTableWriter::tableHeaderRows(const QStringList &headers, const QList<int> &widths,
                                           bool spaced) {
  // An empty list counts as all empty too, and a table opened with blank headers gets its title
  // but no header row.
  if (std::all_of(headers.begin(), headers.end(), [](const QString &h) { return h.isEmpty(); }))
    return QString();
  const QString spacing = spaced ? QStringLiteral("<th class=\"spacing\" width=\"%1%\"></th>")
                                 : QStringLiteral("<th width=\"%1%\"></th>");
  const QString header = spaced ? QStringLiteral("<th class=\"headSpace\" width=\"%1%\" "
                                                 "align=\"right\">%2</th>")
                                : QStringLiteral("<th class=\"headNorm\" width=\"%1%\" "
                                                 "align=\"right\">%2</th>");
  QString html = QStringLiteral("<tr>");
  for (int i = 0; i < headers.size(); ++i) {
    const QString width = QString::number(i < widths.size() ? widths[i] : 0);
    const QString &text = headers[i];
    if (text.isEmpty()) {
      html += spacing.arg(width);
    } else if (isMarker(text)) {
      const int n = readMarkerTags(text).gapRows;
      html += n < 1 ? spacing.arg(width)
                    : QStringLiteral("<th rowspan=\"%1\" width=\"2%\"></th>").arg(n);
    } else {
      html += header.arg(width, text);
    }
  }
  html += QStringLiteral("</tr>");
  return html;
}

QString reportTableWriter::tableRow(const QStringList &cells, bool spaced) {
  const QString empty =
      spaced ? QStringLiteral("<td class=\"spacing\"></td>") : QStringLiteral("<td></td>");
  const QString cell = spaced ? QStringLiteral("<td class=\"dataSpace%1\" align=\"%2\">%3</td>")
                              : QStringLiteral("<td class=\"dataNorm%1\" align=\"%2\">%3</td>");
  QString html = QStringLiteral("<tr>");
  for (const QString &text : cells) {
    // Only a wholly empty text takes the plain cell. A text of tags alone, such as "|H|", still
    // gets a data cell, with its class and no content.
    if (text.isEmpty()) {
      html += empty;
      continue;
    }
    const markerTags_t tags = readMarkerTags(text);
    html += cell.arg(tags.highlight ? QStringLiteral("Red") : QString(),
                     tags.left ? QStringLiteral("left") : QStringLiteral("right"), tags.content);
  }
  html += QStringLiteral("</tr>");
  return html;
}

QString reportTableWriter::tableClose() {
  return QStringLiteral("</table>");
}

QString reportTableWriter::numericCell(double value, int width, int decimals) {
  // The viewer's and the CSV's text of the value, so that all three agree.
  return QStringLiteral("%1").arg(fixedDecimalText(value, decimals), width);
}

QString reportTableWriter::nameCell(const abstractEntity *entity) {
  if (!entity)
    return QString();
  // Escaping comes first; done after the bar is replaced, it would turn the ampersand of the
  // character reference into text. Replacing the first bar is enough because tags are read only
  // from the front.
  QString text = entity->name().toHtmlEscaped();
  if (text.startsWith(QLatin1Char('|')))
    text.replace(0, 1, QStringLiteral("&#124;"));
  return text;
}

QString reportTableWriter::referenceCell(const abstractEntity *entity) {
  return entity ? nameCell(entity) : undefinedMarkup;
}

int reportTableWriter::twoHalfRowCount(int n, int smallLimit) {
  if (n <= smallLimit)
    return std::max(n, 0);
  // A full ten takes five rows, and the remainder at most five: 12 gives 5 + 2 = 7 and 17 gives 5
  // + 5 = 10.
  return 5 * (n / 10) + std::min(n % 10, 5);
}

QStringList reportTableWriter::twoHalfHeaders(const QStringList &block, int n, int smallLimit) {
  if (n <= smallLimit)
    return block;
  QStringList headers = block;
  // The 2 stands for the title row and the header row, so 12 entities give 7 + 2 = 9 and the
  // marker "|#9|".
  headers << QStringLiteral("|#%1|").arg(twoHalfRowCount(n, smallLimit) + 2);
  headers += block;
  return headers;
}

QString reportTableWriter::twoHalfRows(int n, int blockSize,
                                       const std::function<QStringList(int)> &cellsOf,
                                       int smallLimit) {
  QString html;
  if (n <= smallLimit) {
    for (int i = 0; i < n; ++i)
      html += tableRow(cellsOf(i), spacedRow(i));
    return html;
  }
  // cellsOf has to return blockSize cells, or the halves of a short row would not line up with the
  // others.
  const QStringList emptyHalf(blockSize, QString());
  int row = 0;
  // Entities run down the left half and then the right, ten to a group. With n = 7 the rows pair 0
  // with 5 and 1 with 6, while 2 to 4 get an empty right half.
  for (int first = 0; first < n; first += 10) {
    const int rows = std::min(n - first, 5);
    for (int j = 0; j < rows; ++j, ++row) {
      QStringList cells = cellsOf(first + j);
      const int right = first + 5 + j;
      cells += right < n ? cellsOf(right) : emptyHalf;
      html += tableRow(cells, spacedRow(row));
    }
  }
  return html;
}

// The position is the index that reportTableIndex returns, and reportPageBreakIndex names the last
// entry, so inserting or moving a line changes what those indices mean.
const reportTableName_t reportTableNames[reportTableCount] = {
    {"Statistics", "Quantities within model", Qt::black},
    {"B.O.M", "Weight of materials within groups", Qt::black},
    {"Nodes", "Table of nodes", Qt::blue},
    {"Members", "Table of members", Qt::blue},
    {"Section types", "Section types", Qt::blue},
    {"DOFs", "Degrees of freedom and springs", Qt::blue},
    {"Node loads", "Table of node loads", Qt::blue},
    {"Member loads", "Table of member loads", Qt::blue},
    {"Settlements", "Table of settlements", Qt::blue},
    {"Groups", "Group definitions", Qt::blue},
    {"Loadcases", "Loadcase definitions", Qt::black},
    {"Swaycases", "Swaycase definitions", Qt::black},
    {"Mass-cases", "Mass-case definitions", Qt::darkGreen},
    {"Natural modes", "Natural mode definitions", Qt::darkGreen},
    {"Footfalls", "Footfall definitions", Qt::darkGreen},
    {"Combinations", "Combination definitions", Qt::darkGreen},
    {"Displacements", "Table of nodal displacements", Qt::darkRed},
    {"Reactions", "Table of nodal reactions", Qt::darkRed},
    {"Member end forces", "Table of member end forces and stress", Qt::darkRed},
    {"Natural mode amplitudes", "Table of natural mode amplitudes", Qt::darkYellow},
    {"Footfall responses", "Table of footfall responses", Qt::darkYellow},
    {"// New page", "Force a new page start", Qt::darkGray},
};

int reportTableIndex(const QString &text) {
  for (int i = 0; i < reportTableCount; ++i)
    if (text.compare(QLatin1String(reportTableNames[i].name), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}
