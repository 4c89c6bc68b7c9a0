#include "reports/reportpages.h"

#include "reports/reporthtmlimport.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextOption>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent/qtconcurrenttask.h>
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

struct reportPages::look_t {
  QFont font;
  QString styleSheet;
  QTextOption option;
  qreal indentWidth = 0;
  qreal margin = 0;
  QUrl baseUrl;
  // The pictures the text names, by their resolved names.
  QHash<QUrl, QVariant> pictures;
  // Asked for any other resource, on its own thread only.
  const QTextDocument *source = nullptr;
};

namespace {
bool isTag(QStringView text, qsizetype at, QLatin1String name) {
  const qsizetype end = at + name.size();
  return end < text.size() && text.mid(at, name.size()) == name &&
         (text[end] == u'>' || text[end].isSpace());
}
} // namespace

std::vector<reportHtmlTable> reportHtmlTables(const QString &html) {
  std::vector<reportHtmlTable> tables;
  const QStringView text(html);
  int depth = 0;
  bool headed = false;
  for (qsizetype i = text.indexOf(u'<'); i >= 0; i = text.indexOf(u'<', i + 1)) {
    if (isTag(text, i, QLatin1String("<table"))) {
      if (depth++ == 0) {
        tables.emplace_back();
        tables.back().start = i;
        headed = false;
      }
    } else if (isTag(text, i, QLatin1String("</table"))) {
      if (depth > 0 && --depth == 0)
        tables.back().end = i;
    } else if (depth != 1) {
      continue;
    } else if (!headed && isTag(text, i, QLatin1String("</thead"))) {
      headed = true;
      tables.back().headEnd = text.indexOf(u'>', i) + 1;
    } else if (headed && isTag(text, i, QLatin1String("<tr"))) {
      tables.back().rows.push_back(i);
    }
  }
  return tables;
}

bool cutsAlike(const QString &html, const reportHtmlTable &table) {
  if (table.end < 0)
    return false;
  const QStringView text = QStringView(html).mid(table.start, table.end - table.start);
  const QLatin1String span("rowspan");
  qsizetype at = text.indexOf(span, 0, Qt::CaseInsensitive);
  if (at < 0)
    return true;
  // A table within a cell would hold rows of its own.
  if (text.indexOf(QLatin1String("<table"), 1, Qt::CaseInsensitive) >= 0)
    return false;
  const qsizetype head = table.headEnd - table.start;
  std::vector<qsizetype> headRows;
  for (qsizetype i = text.indexOf(u'<'); i >= 0 && i < head; i = text.indexOf(u'<', i + 1))
    if (isTag(text, i, QLatin1String("<tr")))
      headRows.push_back(i);
  const qsizetype rows = qsizetype(headRows.size() + table.rows.size());
  for (; at >= 0; at = text.indexOf(span, at + 1, Qt::CaseInsensitive)) {
    // Only the form the report's tables write: rowspan="n".
    const qsizetype from = at + span.size() + 2, to = text.indexOf(u'"', from);
    bool ok = at < head && text.mid(at + span.size(), 2) == QLatin1String("=\"") && to > from;
    const int n = ok ? text.mid(from, to - from).toInt(&ok) : 0;
    const qsizetype row =
        std::upper_bound(headRows.begin(), headRows.end(), at) - headRows.begin() - 1;
    if (!ok || row < 0 || row + n < rows)
      return false;
  }
  return true;
}

namespace {

using look_t = reportPages::look_t;

// A table at the top level of the HTML whose head Qt repeats on every page
// the table spans.
struct table_t {
  qsizetype start = 0;         // of "<table"
  qsizetype headEnd = 0;       // after "</thead>"
  std::vector<qsizetype> rows; // where each row after the head starts
  bool cuttable = true;
};

std::vector<table_t> headedTables(const QString &html) {
  std::vector<table_t> tables;
  for (reportHtmlTable &t : reportHtmlTables(html))
    if (t.end >= 0 && t.headEnd > 0 && !t.rows.empty())
      tables.push_back(table_t{t.start, t.headEnd, std::move(t.rows), true});
  return tables;
}

// The source's look, and the pictures the text names (the report writes
// each as <img ... src="escaped name"/>).
std::shared_ptr<const look_t> lookOf(const QTextDocument &source, const QString &html) {
  auto look = std::make_shared<look_t>();
  look->font = source.defaultFont();
  look->styleSheet = source.defaultStyleSheet();
  look->option = source.defaultTextOption();
  look->indentWidth = source.indentWidth();
  look->margin = source.documentMargin();
  look->baseUrl = source.baseUrl();
  look->source = &source;
  const QStringView text(html);
  for (qsizetype at = text.indexOf(QLatin1String("<img")); at >= 0;
       at = text.indexOf(QLatin1String("<img"), at + 1)) {
    const qsizetype end = text.indexOf(u'>', at);
    const qsizetype src = text.indexOf(QLatin1String(" src=\""), at);
    if (end < 0 || src < 0 || src > end)
      continue;
    const qsizetype from = src + 6;
    const qsizetype to = text.indexOf(u'"', from);
    if (to < 0)
      continue;
    QString name = text.mid(from, to - from).toString();
    name.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    if (name.startsWith(QLatin1String(":/")))
      name.prepend(QLatin1String("qrc"));
    const QUrl url = source.baseUrl().resolved(QUrl(name));
    if (!look->pictures.contains(url))
      look->pictures.insert(url, source.resource(QTextDocument::ImageResource, url));
  }
  return look;
}

// A slice reads its pictures from the source document.
class sliceDocument : public QTextDocument {
public:
  explicit sliceDocument(std::shared_ptr<const look_t> look) : look(std::move(look)) {}

protected:
  QVariant loadResource(int type, const QUrl &name) override {
    if (type == ImageResource)
      if (const auto it = look->pictures.constFind(name); it != look->pictures.constEnd())
        return *it;
    if (QThread::currentThread() == look->source->thread())
      return look->source->resource(type, name);
    return {};
  }

private:
  std::shared_ptr<const look_t> look;
};

// Qt repeats a table's head on every page that the table's frame reaches,
// and the frame holds its bottom margin and its last row's padding: a table
// whose last row ends near a page's foot would print its head again at the
// top of the next page, over what follows it. That space goes before what
// follows the table instead (none after the last thing of the text).
//
// Qt also rounds the columns' widths and, when they then add up to a pixel
// more than the table's width, lays the whole table out a second time with
// words breaking anywhere, even inside a word that a line of its own would
// hold. Each column's share of the width gives up a twentieth of a percent
// of itself, which no one sees, so that the rounded widths fit.
void spaceAfterTables(QTextDocument &doc) {
  for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
    auto *table = qobject_cast<QTextTable *>(frame);
    if (!table || table->rows() == 0)
      continue;
    QTextTableFormat format = table->format();
    qreal space = format.bottomMargin();
    format.setBottomMargin(0);
    QList<QTextLength> widths = format.columnWidthConstraints();
    for (QTextLength &width : widths)
      if (width.type() == QTextLength::PercentageLength)
        width = QTextLength(QTextLength::PercentageLength, width.rawValue() * 0.9995);
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
    const int last = table->rows() - 1;
    qreal padding = 0;
    for (int c = 0; c < table->columns(); ++c) {
      QTextTableCell cell = table->cellAt(last, c);
      if (cell.row() + cell.rowSpan() - 1 != last || cell.column() != c)
        continue;
      QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
      padding = std::max(padding, cellFormat.bottomPadding());
      cellFormat.setBottomPadding(0);
      cell.setFormat(cellFormat);
    }
    space += padding;
    // The block after the table, found by its position: a cursor moved
    // there lays the text out, which inside the import's edit reads the
    // layout of tables not yet laid out (and crashed).
    const QTextBlock next = doc.findBlock(table->lastPosition() + 1);
    if (space <= 0 || !next.isValid() || (!next.next().isValid() && next.length() <= 1))
      continue;
    QTextCursor cursor(next);
    QTextBlockFormat block = cursor.blockFormat();
    block.setTopMargin(block.topMargin() + space);
    cursor.setBlockFormat(block);
  }
}

// Qt moves a table row to the next page only when the first line of each of
// its cells moves there: a row whose name runs to several lines would break
// between them, its name's first lines left at the page's foot. Each cell of
// such a row therefore begins with a spacer: an empty line as tall as the
// row that takes no room. Qt moves that line, and so the whole row, to the
// next page (under the head it repeats there) exactly when the row does not
// fit on this one. A row whose first cell is empty names nothing (the second
// row of a member's end forces): it stays on the page of the row before it,
// whose spacers are as tall as both.
//
// The spacer is an inline object of the row's height, drawn as nothing, not
// a line in a font that tall: a font of each row's height made font engines
// of their own on the worker that laid the slice out, let go later on the
// thread that deleted the slice, and a thread's font engines are not for
// another's.
constexpr int spacerObject = QTextFormat::UserObject + 0x4b57;
// On a spacer's block and its object: the spacer's height.
constexpr int spacerHeight = QTextFormat::UserProperty + 0x4b58;

class spacerHandler : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
public:
  using QObject::QObject;
  QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override {
    return QSizeF(0, format.doubleProperty(spacerHeight));
  }
  void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}
};

bool isSpacer(const QTextBlock &block) {
  return block.blockFormat().hasProperty(spacerHeight);
}

// What Qt scales a length of the text's formats by for the device.
double deviceScaling(const QTextDocument &doc) {
  const QPaintDevice *device = doc.documentLayout()->paintDevice();
  return device && device->logicalDpiY() != 96 ? device->logicalDpiY() / 96.0 : 1;
}

// A cell's paddings above and below as laid out: its own, or the table's.
double verticalPadding(const QTextTableCell &cell, double table, double scaling) {
  const QTextFormat format = cell.format();
  auto side = [&](QTextFormat::Property p) {
    return format.hasProperty(p) ? format.doubleProperty(p) : table;
  };
  return scaling *
         (side(QTextFormat::TableCellTopPadding) + side(QTextFormat::TableCellBottomPadding));
}

// A cell's padding above its text as laid out.
double topPadding(const QTextTableCell &cell, double table, double scaling) {
  const QTextFormat format = cell.format();
  return scaling * (format.hasProperty(QTextFormat::TableCellTopPadding)
                        ? format.doubleProperty(QTextFormat::TableCellTopPadding)
                        : table);
}

// Calls f(column, cell) for each cell of row r once: a cell spanning
// columns at its first, a cell spanning rows not at all. Cells are compared
// with their neighbours: asking a cell for its row or column searches the
// table.
template <typename F> void forEachCellOf(const QTextTable &table, int r, F f) {
  for (int c = 0; c < table.columns(); ++c) {
    const QTextTableCell cell = table.cellAt(r, c);
    if ((c > 0 && table.cellAt(r, c - 1) == cell) || (r > 0 && table.cellAt(r - 1, c) == cell) ||
        (r + 1 < table.rows() && table.cellAt(r + 1, c) == cell))
      continue;
    f(c, cell);
  }
}

std::vector<QTextTable *> topTables(const QTextDocument &doc) {
  std::vector<QTextTable *> tables;
  for (QTextFrame *frame : doc.rootFrame()->childFrames())
    if (auto *table = qobject_cast<QTextTable *>(frame))
      tables.push_back(table);
  return tables;
}

// The lines of a block of a cell: how many, and their heights as Qt lays
// them out one after another.
struct lines_t {
  int count = 0;
  double height = 0;
};
// Of the block of the cell of the table (by its index among the tables).
using linesOf_t = std::function<lines_t(std::size_t, const QTextTableCell &, const QTextBlock &)>;

lines_t laidOutLines(std::size_t, const QTextTableCell &, const QTextBlock &block) {
  lines_t lines;
  if (const QTextLayout *l = block.layout())
    for (int i = 0; i < l->lineCount(); ++i, ++lines.count) {
      const QTextLine line = l->lineAt(i);
      lines.height += std::ceil(line.ascent() + line.descent() + line.leading());
    }
  return lines;
}

// Whether body row r names nothing: its first cell is empty.
bool namesNothing(const QTextTable &table, int r, int head) {
  bool empty = false;
  if (r > head)
    forEachCellOf(table, r, [&](int c, const QTextTableCell &cell) {
      if (c != 0)
        return;
      empty = true;
      for (auto it = cell.begin(); empty && !it.atEnd(); ++it)
        empty = it.currentBlock().isValid() &&
                (isSpacer(it.currentBlock()) || it.currentBlock().length() <= 1);
    });
  return empty;
}

// By table and row (the head's rows too): the height of the spacer a row's
// cells begin with, 0 for none, NaN for a row not looked at.
using needs_t = std::vector<std::vector<double>>;
// By table and row: the rows looked at, each with the rows it is kept with.
using looked_t = std::vector<std::vector<char>>;

// What the foresight of a table's pages needs of each body row: its
// height with its paddings, and where its cells' first lines end below its
// top (the least over its cells): a row goes to the next page when none of
// them fits on this one.
struct rowLook_t {
  double height = 0;
  double firstLine = std::numeric_limits<double>::infinity(); // of one-line cells
  double topPadding = 0; // of the cell with the most below its text
  double padding = 0;    // above and below, of that cell
};
using rowLooks_t = std::vector<std::vector<rowLook_t>>; // by table and row

needs_t spacersNeeded(const QTextDocument &doc, const linesOf_t &linesOf,
                      const looked_t *looked = nullptr, rowLooks_t *looks = nullptr) {
  const double page = doc.pageSize().height();
  const double scaling = deviceScaling(doc);
  needs_t needs;
  const std::vector<QTextTable *> tables = topTables(doc);
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const QTextTable *table = tables[t];
    const std::size_t rows = std::size_t(table->rows());
    std::vector<double> &need = needs.emplace_back(rows, 0.0);
    const QTextTableFormat tableFormat = table->format();
    const double tablePadding = tableFormat.cellPadding();
    const int head = tableFormat.headerRowCount();
    std::vector<double> heights(rows, 0.0);
    std::vector<bool> alone(rows, false); // names nothing
    std::vector<rowLook_t> *look = looks ? &looks->emplace_back(rows) : nullptr;
    for (int r = head; r < table->rows(); ++r) {
      if (looked && !(*looked)[t][std::size_t(r)]) {
        need[std::size_t(r)] = std::numeric_limits<double>::quiet_NaN();
        continue;
      }
      bool severalLines = false;
      double &height = heights[std::size_t(r)];
      forEachCellOf(*table, r, [&](int, const QTextTableCell &cell) {
        lines_t lines;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
          const QTextBlock block = it.currentBlock();
          if (!block.isValid() || isSpacer(block))
            continue;
          const lines_t more = linesOf(t, cell, block);
          lines.count += more.count;
          lines.height += more.height;
        }
        severalLines = severalLines || lines.count > 1;
        const double padding = verticalPadding(cell, tablePadding, scaling);
        height = std::max(height, lines.height + padding);
        if (look) {
          rowLook_t &row = (*look)[std::size_t(r)];
          const double top = topPadding(cell, tablePadding, scaling);
          row.firstLine = std::min(row.firstLine, top + lines.height);
          if (row.padding == 0 || top - padding < row.topPadding - row.padding) {
            row.topPadding = top;
            row.padding = padding;
          }
        }
      });
      if (look)
        (*look)[std::size_t(r)].height = height;
      alone[std::size_t(r)] = namesNothing(*table, r, head);
      if (severalLines)
        need[std::size_t(r)] = height;
    }
    // A row with those after it that name nothing, when they take at most
    // half a page.
    for (int r = head; r < table->rows();) {
      int end = r + 1;
      double together = heights[std::size_t(r)];
      for (; end < table->rows() && alone[std::size_t(end)]; ++end)
        together += heights[std::size_t(end)];
      if (end - r > 1 && (page <= 0 || together <= page / 2) && !std::isnan(need[std::size_t(r)]))
        need[std::size_t(r)] = together;
      r = end;
    }
  }
  return needs;
}

// Gives each body cell the spacer its row needs, changing nothing where it
// has it already; true when something changed. All in one edit: a change
// inside a table lays the whole table out again.
bool placeSpacers(QTextDocument &doc, const needs_t &needs, bool apply = true) {
  const std::vector<QTextTable *> tables = topTables(doc);
  if (tables.size() != needs.size())
    return false;
  QAbstractTextDocumentLayout *layout = doc.documentLayout();
  if (!layout->handlerForObject(spacerObject))
    layout->registerHandler(spacerObject, new spacerHandler(&doc));
  const double scaling = deviceScaling(doc);
  QTextCursor at(&doc);
  bool changed = false;
  // The spacer's block and object formats, by height: most rows are alike.
  std::map<double, std::pair<QTextBlockFormat, QTextCharFormat>> formats;
  auto formatsOf = [&](double height) -> const std::pair<QTextBlockFormat, QTextCharFormat> & {
    auto known = formats.find(height);
    if (known == formats.end()) {
      QTextBlockFormat block;
      block.setProperty(spacerHeight, height);
      block.setLineHeight(-height / scaling, QTextBlockFormat::LineDistanceHeight);
      QTextCharFormat object;
      object.setObjectType(spacerObject);
      object.setProperty(spacerHeight, height);
      known = formats.emplace(height, std::pair(block, object)).first;
    }
    return known->second;
  };
  // From the end, so that the positions before stay where they were.
  for (std::size_t t = tables.size(); t-- > 0;) {
    QTextTable *table = tables[t];
    const std::vector<double> &need = needs[t];
    const double tablePadding = table->format().cellPadding();
    for (int r = table->rows(); r-- > table->format().headerRowCount();)
      forEachCellOf(*table, r, [&](int, const QTextTableCell &cell) {
        if (std::isnan(need[std::size_t(r)]) || (changed && !apply))
          return;
        const double height = need[std::size_t(r)] <= 0
                                  ? 0
                                  : std::ceil(need[std::size_t(r)] + 1 -
                                              verticalPadding(cell, tablePadding, scaling));
        const int position = cell.firstPosition();
        const QTextBlock first = doc.findBlock(position);
        const bool has = isSpacer(first);
        // Of whole pixels: a spacer of a fraction more takes that fraction
        // of room. A spacer no longer needed stays, of no height.
        if (has ? first.blockFormat().doubleProperty(spacerHeight) == height : height <= 0)
          return;
        const bool opening = !changed;
        changed = true;
        if (!apply)
          return;
        if (opening)
          at.beginEditBlock();
        const auto &[block, object] = formatsOf(height);
        at.setPosition(position);
        if (!has) {
          // The cell's text moves on into a block of its own format; the
          // empty block left before it becomes the spacer.
          at.insertBlock(first.blockFormat(), first.charFormat());
          at.setPosition(position);
          at.setBlockFormat(block);
          at.insertText(QString(QChar::ObjectReplacementCharacter), object);
          return;
        }
        at.setBlockFormat(block);
        at.setPosition(position + 1, QTextCursor::KeepAnchor);
        at.setCharFormat(object);
      });
  }
  if (changed && apply)
    at.endEditBlock();
  return changed;
}

// The top of the text of a table row's first cell.
double rowTop(const QTextDocument &doc, const QTextTable &table, int row) {
  const QTextBlock block = table.cellAt(row, 0).firstCursorPosition().block();
  return doc.documentLayout()->blockBoundingRect(block).top();
}

// The lines a cell's block will have, told before the text is laid out: a
// block that keeps its words whole has one line as high as its font's, any
// other is laid out alone at the width its column will give it. Those
// widths come from the tables laid out apart with their heads and first
// rows, which hold each kind of cell and border the tables have.
class foreseenLines {
public:
  foreseenLines(const QTextDocument &doc, const QString &html)
      : device(doc.documentLayout()->paintDevice()) {
    // A short text is laid out once more at little cost.
    const std::vector<reportHtmlTable> tables = reportHtmlTables(html);
    if (std::none_of(tables.begin(), tables.end(),
                     [](const reportHtmlTable &t) { return t.rows.size() > fewRows; }))
      return;
    // The text with each table cut to its first rows, and what stands
    // before and between the tables.
    QString few;
    qsizetype after = 0;
    for (const reportHtmlTable &t : tables) {
      if (t.end < 0)
        return;
      const qsizetype to = t.rows.size() > fewRows ? t.rows[fewRows] : t.end;
      few += QStringView(html).mid(after, to - after);
      few += QLatin1String("</table>");
      after = html.indexOf(u'>', t.end) + 1;
      if (after <= 0)
        return;
    }
    auto like = [&](QTextDocument &d) {
      d.setUndoRedoEnabled(false);
      d.setDefaultFont(doc.defaultFont());
      d.setDefaultStyleSheet(doc.defaultStyleSheet());
      d.setDefaultTextOption(doc.defaultTextOption());
      d.setIndentWidth(doc.indentWidth());
      d.setDocumentMargin(doc.documentMargin());
      d.setBaseUrl(doc.baseUrl());
      d.documentLayout()->setPaintDevice(device);
      d.setTextWidth(doc.textWidth());
    };
    QTextDocument apart;
    like(apart);
    setReportHtml(apart, few, spaceAfterTables);
    apart.size();
    pageFoot = apart.documentMargin() * deviceScaling(apart);
    // Where the rows of each table will stand on the pages, told before
    // the layout: where a page's first row stands under the head (a
    // table's head and first row laid out on a page alone), how far apart
    // rows stand, and how far below the last row of the table before (or
    // the text's top) the first one stands. Rows are boxes: a cell's text
    // stands its top padding below the row's top.
    const std::vector<QTextTable *> apartTables = topTables(apart);
    const double scaling = deviceScaling(apart);
    auto rowStart = [&](const QTextDocument &d, const QTextTable &t, int r) {
      return rowTop(d, t, r) - topPadding(t.cellAt(r, 0), t.format().cellPadding(), scaling);
    };
    auto rowHeight = [&](const QTextTable &t, int r) {
      double height = 0;
      forEachCellOf(t, r, [&](int, const QTextTableCell &cell) {
        double lines = 0;
        for (auto it = cell.begin(); !it.atEnd(); ++it)
          lines += laidOutLines(0, cell, it.currentBlock()).height;
        height = std::max(height, lines + verticalPadding(cell, t.format().cellPadding(), scaling));
      });
      return height;
    };
    double lastEnd = 0; // of the table before, in the text apart
    for (std::size_t k = 0; k < tables.size() && k < apartTables.size(); ++k) {
      const reportHtmlTable &source = tables[k];
      const QTextTable &table = *apartTables[k];
      const int head = table.format().headerRowCount();
      tableLook_t &look = tableLooks.emplace_back();
      if (source.headEnd <= 0 || source.rows.size() < 2 || table.rows() < head + 2)
        break; // the tables after it stand where that cannot tell
      look.rowGap =
          rowStart(apart, table, head + 1) - rowStart(apart, table, head) - rowHeight(table, head);
      look.before = rowStart(apart, table, head) - lastEnd;
      const int last = table.rows() - 1;
      lastEnd = rowStart(apart, table, last) + rowHeight(table, last);
      QTextDocument alone;
      like(alone);
      alone.setPageSize(doc.pageSize());
      setReportHtml(
          alone, html.mid(source.start, source.rows[1] - source.start) + QLatin1String("</table>"),
          spaceAfterTables);
      alone.size();
      const std::vector<QTextTable *> aloneTables = topTables(alone);
      if (aloneTables.size() != 1 || aloneTables.front()->rows() != head + 1)
        break;
      look.pageTop = rowStart(alone, *aloneTables.front(), head);
      look.known = true;
    }
    for (const QTextTable *table : topTables(apart)) {
      std::map<key_t, double> &widths = columns.emplace_back();
      for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
          const QTextTableCell cell = table->cellAt(r, c);
          const QTextBlock block = cell.firstCursorPosition().block();
          if (cell.row() == r && cell.column() == c && block.layout() &&
              block.layout()->lineCount() > 0)
            widths.emplace(keyOf(cell, block), block.layout()->lineAt(0).width());
        }
    }
  }

  // Whether the tables are those laid out apart.
  bool matches(const QTextDocument &doc) const {
    const std::vector<QTextTable *> tables = topTables(doc);
    return !tables.empty() && tables.size() == columns.size();
  }
  // False when some block's width was not seen apart.
  bool allSeen() const { return seen; }
  // By table, from the first, while known: a page's first row stands
  // pageTop below the page's top, a row rowGap below the one before, the
  // first row before below the end of the table before (the first table's:
  // below the text's top).
  struct tableLook_t {
    bool known = false;
    double pageTop = 0, rowGap = 0, before = 0;
  };
  std::vector<tableLook_t> tableLooks;
  // A row stays on a page when its cells' first lines end no lower than
  // this above the page's end.
  double pageFoot = 0;

  lines_t operator()(std::size_t table, const QTextTableCell &cell, const QTextBlock &block) {
    const QString text = block.text();
    const QTextBlockFormat format = block.blockFormat();
    QTextBlock::iterator fragments = block.begin();
    const bool oneFormat = fragments.atEnd() || (++fragments).atEnd();
    const QTextCharFormat chars =
        text.isEmpty() ? block.charFormat() : block.begin().fragment().charFormat();
    if (oneFormat && (format.nonBreakableLines() || text.isEmpty()) &&
        !text.contains(QChar::LineSeparator))
      return {1, lineHeight(text.isEmpty() ? block.charFormatIndex()
                                           : block.begin().fragment().charFormatIndex(),
                            chars)};
    const auto width = columns[table].find(keyOf(cell, block));
    if (width == columns[table].end()) {
      seen = false;
      return {};
    }
    QTextLayout layout(text, QFont(chars.font(), device), device);
    QTextOption option = block.document()->defaultTextOption();
    if (format.nonBreakableLines())
      option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    if (!oneFormat)
      layout.setFormats(block.textFormats());
    lines_t lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width->second + (lines.count == 0 ? 0 : format.textIndent()));
      ++lines.count;
      lines.height += std::ceil(line.ascent() + line.descent() + line.leading());
    }
    layout.endLayout();
    return lines;
  }

private:
  static constexpr std::size_t fewRows = 16;
  // A cell's place and what narrows its text: its column and span, its
  // paddings and its block's margins.
  using key_t = std::tuple<int, int, double, double, double, double>;
  static key_t keyOf(const QTextTableCell &cell, const QTextBlock &block) {
    const QTextFormat format = cell.format();
    const QTextBlockFormat margins = block.blockFormat();
    return {cell.column(),
            cell.columnSpan(),
            format.doubleProperty(QTextFormat::TableCellLeftPadding),
            format.doubleProperty(QTextFormat::TableCellRightPadding),
            margins.leftMargin(),
            margins.rightMargin()};
  }
  double lineHeight(int formatIndex, const QTextCharFormat &chars) {
    const auto known = heights.find(formatIndex);
    if (known != heights.end())
      return known->second;
    const QFontMetricsF metrics(QFont(chars.font(), device), device);
    return heights[formatIndex] =
               std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
  }

  QPaintDevice *device;
  std::vector<std::map<key_t, double>> columns; // by table: the width of a cell's lines
  std::map<int, double> heights;                // of a line, by char format
  bool seen = true;
};

// Takes away the spacers that would change nothing (true when it took
// any): the text is foreseen
// as laid out with a spacer in every row that needs one, and only the rows
// the pages' feet meet keep theirs (the last rows on each page and the
// first on the next, each with the rows it is kept with, and a table's
// last rows). From the first table on, as far as that can be foreseen: a
// table whose first row comes near a page's foot, and the tables after
// it, keep every spacer.
bool keepSpacersAtFeet(const foreseenLines &foreseen, const QTextDocument &doc, needs_t &needs,
                       const rowLooks_t &looks) {
  const std::vector<QTextTable *> tables = topTables(doc);
  const double H = doc.pageSize().height();
  bool taken = false;
  if (H <= 0 || needs.size() != tables.size() || looks.size() != tables.size())
    return taken;
  // Closer than this to a foot, a row may go either way.
  constexpr double unsure = 0.5;
  double end = 0; // of the last row of the table before
  for (std::size_t t = 0; t < tables.size() && t < foreseen.tableLooks.size(); ++t) {
    const foreseenLines::tableLook_t &shape = foreseen.tableLooks[t];
    const QTextTable &table = *tables[t];
    const int head = table.format().headerRowCount();
    const int rows = table.rows();
    std::vector<double> &need = needs[t];
    const std::vector<rowLook_t> &look = looks[t];
    if (!shape.known || rows <= head)
      return taken;
    std::vector<char> met(std::size_t(rows), 0);
    auto mark = [&](int r) {
      int from = r;
      while (from > head && namesNothing(table, from, head))
        --from;
      int to = r + 1;
      while (to < rows && namesNothing(table, to, head))
        ++to;
      std::fill(met.begin() + from, met.begin() + to, 1);
    };
    auto reach = [&](int r) {
      const rowLook_t &row = look[std::size_t(r)];
      const double spacer = need[std::size_t(r)];
      return spacer > 0 ? row.topPadding + std::ceil(spacer + 1 - row.padding) : row.firstLine;
    };
    double y = end + shape.before;
    int page = int(std::floor(y / H));
    // What stands before it, its head and its first row well within one
    // page.
    if (!std::isfinite(reach(head)) || (t > 0 && end < page * H + unsure) ||
        y - page * H < shape.pageTop - unsure ||
        y + reach(head) > (page + 1) * H - foreseen.pageFoot - unsure)
      return taken;
    int firstOnPage = head;
    for (int r = head; r < rows; ++r) {
      const double down = reach(r);
      if (!std::isfinite(down))
        return taken;
      double foot = (page + 1) * H - foreseen.pageFoot;
      if (r > firstOnPage && y + down > foot) {
        mark(r - 1);
        mark(r);
        ++page;
        y = page * H + shape.pageTop;
        firstOnPage = r;
        foot = (page + 1) * H - foreseen.pageFoot;
      }
      if (std::abs(y + down - foot) < unsure)
        mark(r);
      end = y + look[std::size_t(r)].height;
      y = end + shape.rowGap;
    }
    // What follows the table may begin the next page.
    mark(rows - 1);
    for (int r = head; r < rows; ++r)
      if (!met[std::size_t(r)] && need[std::size_t(r)] > 0) {
        need[std::size_t(r)] = 0;
        taken = true;
      }
  }
  return taken;
}

// Where a cut table's pages begin in a slice: the page of its first row
// (whose top row need not start it) and after.
struct cutPages_t {
  const QTextDocument &doc;
  const QTextTable &table;
  double H;
  int head;
  int pageOf(int row) const { return int(std::floor(rowTop(doc, table, row) / H)); }
  // The first row on page q.
  int firstOn(int q) const {
    int low = head;
    int high = table.rows() - 1;
    while (low < high) {
      const int mid = low + (high - low) / 2;
      if (pageOf(mid) < q)
        low = mid + 1;
      else
        high = mid;
    }
    return low;
  }
};

// By table: the rows at the pages' feet whose spacers may be wrong, each
// with the rows it is kept with. A spacer too short (or none) lets its row
// break over a page's foot or stay at its foot, one too tall moves its row
// to the next page: either shows at a page's foot, and nowhere else does a
// spacer change anything.
looked_t rowsAtPageFeet(const QTextDocument &doc, bool lastRows) {
  const double H = doc.pageSize().height();
  const QAbstractTextDocumentLayout *layout = doc.documentLayout();
  looked_t looked;
  for (const QTextTable *table : topTables(doc)) {
    std::vector<char> &rows = looked.emplace_back(std::size_t(table->rows()), 0);
    const int head = table->format().headerRowCount();
    if (table->rows() <= head)
      continue;
    auto look = [&](int r) {
      int from = r;
      while (namesNothing(*table, from, head))
        --from;
      if (rows[std::size_t(from)])
        return;
      int to = from + 1;
      while (to < table->rows() && namesNothing(*table, to, head))
        ++to;
      std::fill(rows.begin() + from, rows.begin() + to, 1);
    };
    auto bottom = [&](int r) {
      double lowest = 0;
      forEachCellOf(*table, r, [&](int, const QTextTableCell &cell) {
        const QTextBlock last = doc.findBlock(cell.lastPosition());
        lowest = std::max(lowest, layout->blockBoundingRect(last).bottom());
      });
      return lowest;
    };
    const cutPages_t pages{doc, *table, H, head};
    const int lastPage = pages.pageOf(table->rows() - 1);
    for (int q = pages.pageOf(head) + 1; q <= lastPage + 1; ++q) {
      const int low = pages.firstOn(q);
      const bool onIt = pages.pageOf(low) >= q;
      // Moved there by its spacer, or kept from the row before it.
      if (onIt && (isSpacer(table->cellAt(low, 0).firstCursorPosition().block()) ||
                   namesNothing(*table, low, head)))
        look(low);
      // Broken over the foot; or, where spacers were left out, the last on
      // a page the table goes on after: without its spacer a row may stay
      // where the spacer would have moved it.
      if (const int before = onIt ? low - 1 : low;
          before >= head && ((lastRows && q <= lastPage) || bottom(before) > q * H))
        look(before);
    }
  }
  return looked;
}

} // namespace

void setPagedReportHtml(QTextDocument &doc, const QString &html) {
  QTextOption option = doc.defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc.setDefaultTextOption(option);
  const bool paged = doc.pageSize().height() > 0;
  std::optional<foreseenLines> foreseen;
  if (paged)
    foreseen.emplace(doc, html);
  bool thinned = false; // spacers left out where no foot was foreseen
  // In the import's edit, so that the text is laid out once: a change of a
  // table's or a cell's format alone would lay out the whole table again,
  // and an edit of its own all the text after the first table. The spacers
  // go in there too, as tall as the rows are foreseen to be.
  setReportHtml(doc, html, [&](QTextDocument &d) {
    spaceAfterTables(d);
    if (!foreseen || !foreseen->matches(d))
      return;
    rowLooks_t looks;
    needs_t needs = spacersNeeded(
        d,
        [&](std::size_t t, const QTextTableCell &cell, const QTextBlock &block) {
          return (*foreseen)(t, cell, block);
        },
        nullptr, &looks);
    if (!foreseen->allSeen())
      return;
    // A spacer where no page's foot meets its row would change nothing:
    // only those that may are placed.
    thinned = keepSpacersAtFeet(*foreseen, d, needs, looks);
    placeSpacers(d, needs);
  });
  // Laid out, the rows at the pages' feet are checked: where one of them
  // is not as foreseen, all spacers are set to the rows' heights and the
  // text laid out once more.
  if (paged) {
    doc.size();
    const looked_t feet = rowsAtPageFeet(doc, thinned);
    if (placeSpacers(doc, spacersNeeded(doc, laidOutLines, &feet), false))
      placeSpacers(doc, spacersNeeded(doc, laidOutLines));
  }
}

namespace {

// A new document: its owner deletes it.
QTextDocument *layOut(const std::shared_ptr<const look_t> &look, const QString &html,
                      QPaintDevice *device, const QSizeF &page) {
  auto *doc = new sliceDocument(look);
  doc->setUndoRedoEnabled(false);
  doc->setDefaultFont(look->font);
  doc->setDefaultStyleSheet(look->styleSheet);
  doc->setDefaultTextOption(look->option);
  doc->setIndentWidth(look->indentWidth);
  doc->setDocumentMargin(look->margin);
  doc->setBaseUrl(look->baseUrl);
  doc->documentLayout()->setPaintDevice(device);
  doc->setTextWidth(page.width());
  doc->setPageSize(page);
  setPagedReportHtml(*doc, html);
  doc->size(); // the whole slice is laid out now
  return doc;
}

// A document laid out on a worker thread and moved here: its layout's
// timers, moved by a queued call, are registered here before anything
// stops them (also when the document is deleted).
QTextDocument *adopt(QTextDocument *doc) {
  if (doc) {
    QCoreApplication::sendPostedEvents(doc->documentLayout(), QEvent::MetaCall);
    QCoreApplication::sendPostedEvents(doc, QEvent::MetaCall);
  }
  return doc;
}

QTextDocument *documentOf(QTextDocument *doc) {
  return doc;
}

// The pool that lays slices out and records their pages, whose threads
// stay while idle: a text laid out on a thread holds that thread's font
// engines, which go when the thread ends, and drawing a slice whose worker
// the pool had ended (idle for half a minute) crashed.
QThreadPool *workers() {
  QThreadPool *pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  return pool;
}

// Runs the work on a worker thread (or at once without threads); the
// document it makes belongs to the calling thread, which takes the result
// (also of work no longer wanted) and deletes the document: a document is
// deleted on its own thread.
template <typename T, typename F> QFuture<T> later(int threads, F work) {
  if (threads <= 1)
    return QtFuture::makeReadyFuture<T>(work());
  QThread *home = QThread::currentThread();
  return QtConcurrent::run(workers(), [work = std::move(work), home]() -> T {
    T made = work();
    if (QTextDocument *doc = documentOf(made); doc && doc->thread() != home)
      doc->moveToThread(home);
    return made;
  });
}

// Page p of a laid out document, with the painter's origin at the page's
// top left.
void drawPage(QPainter *painter, QTextDocument &doc, int p, const QSizeF &page) {
  const double top = double(p) * page.height();
  painter->save();
  painter->translate(0, -top);
  doc.drawContents(painter, QRectF(0, top, page.width(), page.height()));
  painter->restore();
}

QTextTable *lastTable(const QTextDocument &doc) {
  const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
  return frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.constLast());
}

// A slice laid out and what its pages say.
struct outcome_t {
  enum kind_t { last, uncuttable, tooShort, cut } kind = last;
  QTextDocument *doc = nullptr;
  int keep = 0;                                  // the pages it gives
  qsizetype resumeRow = 0;                       // of the cut table, where the next slice starts
  std::vector<qsizetype> starts;                 // rows of the cut table at the top of its pages
  std::vector<std::pair<qsizetype, bool>> fresh; // page tops tried: begins as a slice begins
};

QTextDocument *documentOf(const outcome_t &outcome) {
  return outcome.doc;
}

struct sliceJob_t {
  std::shared_ptr<const look_t> look;
  QString text;
  QString html;
  const std::vector<table_t> *tables;
  QPaintDevice *device;
  QSizeF page;
  int cutTable;
  qsizetype cutRow;
  qsizetype startRow; // of the cut table, at the top of the slice's table
  bool resumed;       // the slice starts a page with that row

  outcome_t operator()() const {
    outcome_t out;
    out.doc = layOut(look, text, device, page);
    const double H = page.height();
    if (cutTable < 0) {
      // Views of the page's height from the top: the first always, then
      // each that shows more than 8 pixels of the document.
      const double height = double(std::lround(out.doc->size().height()));
      out.keep = 1;
      while (height - out.keep * H > 8)
        ++out.keep;
      return out;
    }
    const QTextTable *table = lastTable(*out.doc);
    const int head = table ? table->format().headerRowCount() : 0;
    if (!table || table->rows() != head + cutRow - startRow) {
      out.kind = outcome_t::uncuttable;
      return out;
    }
    const table_t &cut = (*tables)[std::size_t(cutTable)];
    const QString headText = html.mid(cut.start, cut.headEnd - cut.start);
    // Where a slice that starts with the table's head places the row.
    auto freshTop = [&](qsizetype row) {
      const qsizetype at = cut.rows[std::size_t(row)];
      QString one = headText;
      one += QStringView(html).mid(at, cut.rows[std::size_t(row) + 1] - at);
      one += QLatin1String("</table>");
      const std::unique_ptr<QTextDocument> alone(layOut(look, one, device, page));
      const QTextTable *t = lastTable(*alone);
      const int h = t ? t->format().headerRowCount() : 0;
      return t && t->rows() == h + 1 ? rowTop(*alone, *t, h) : -1.0;
    };
    const cutPages_t pages{*out.doc, *table, H, head};
    const int firstPage = pages.pageOf(head);
    const int lastPage = pages.pageOf(table->rows() - 1);
    out.starts.reserve(std::size_t(lastPage - firstPage + 1));
    for (int q = resumed ? firstPage : firstPage + 1; q <= lastPage; ++q) {
      const int low = pages.firstOn(q);
      if (pages.pageOf(low) == q)
        out.starts.push_back(startRow + (low - head));
    }
    // The next slice starts at the last page that begins the way a slice
    // begins: Qt may carry a break over into a lower first row. The other
    // pages are tried too, for foreseeing the next slices.
    out.kind = outcome_t::tooShort; // while no page of the slice can begin the next one
    for (int q = lastPage; q > firstPage; --q) {
      const int low = pages.firstOn(q);
      const qsizetype row = startRow + (low - head);
      if (pages.pageOf(low) != q)
        continue;
      const bool fresh = std::abs(rowTop(*out.doc, *table, low) - q * H - freshTop(row)) < 0.01;
      out.fresh.emplace_back(row, fresh);
      if (fresh && out.kind == outcome_t::tooShort) {
        out.kind = outcome_t::cut;
        out.keep = q;
        out.resumeRow = row;
      }
    }
    return out;
  }
};

// Something seen of a table's pages as a function of the row a page starts
// with, counted in the shortest period of rows that fits what was seen
// (the rows' looks repeat, and so do the pages); 0 where unknown.
struct seen_t {
  std::vector<std::pair<qsizetype, qsizetype>> seen; // row, value (not 0)
  std::vector<qsizetype> byRow;                      // by row modulo its size

  void add(qsizetype row, qsizetype value) {
    seen.emplace_back(row, value);
    if (seen.size() > 256)
      seen.erase(seen.begin());
  }
  void fit(bool whole) {
    byRow.clear();
    for (qsizetype period = 1; period <= 12; ++period) {
      std::vector<qsizetype> values(std::size_t(period), 0);
      bool fits = true;
      for (const auto &[row, value] : seen) {
        qsizetype &v = values[std::size_t(row % period)];
        fits = fits && (v == 0 || v == value);
        v = value;
      }
      if (fits && (!whole || std::find(values.begin(), values.end(), 0) == values.end())) {
        byRow = std::move(values);
        return;
      }
    }
  }
  qsizetype at(qsizetype row) const {
    return byRow.empty() ? 0 : byRow[std::size_t(row % qsizetype(byRow.size()))];
  }
};

// Where a table's pages start (their lengths in rows) and which of those
// starts begin as a slice begins (1) or not (2).
struct rhythm_t {
  seen_t length, fresh;

  void learn(const outcome_t &out) {
    for (std::size_t j = 1; j < out.starts.size(); ++j)
      length.add(out.starts[j - 1], out.starts[j] - out.starts[j - 1]);
    length.fit(false);
    for (const auto &[row, isFresh] : out.fresh)
      fresh.add(row, isFresh ? 1 : 2);
    fresh.fit(false);
  }
  // The row the next slice starts with when this one starts a page with
  // row from and ends with row last; -1 when unknown.
  qsizetype resumeOf(qsizetype from, qsizetype last) const {
    std::vector<qsizetype> starts{from};
    while (const qsizetype n = length.at(starts.back())) {
      if (starts.back() + n > last)
        break;
      starts.push_back(starts.back() + n);
    }
    if (!length.at(starts.back()))
      return -1;
    for (std::size_t j = starts.size() - 1; j > 0; --j)
      if (const qsizetype f = fresh.at(starts[j]); f != 2)
        return f == 1 ? starts[j] : -1;
    return -1;
  }
};

} // namespace

int reportPages::defaultThreads() {
  return std::max(1, QThread::idealThreadCount());
}

QString reportPages::sliceText(const slice_t &slice) const {
  QString text = html.mid(slice.headStart, slice.headEnd - slice.headStart);
  text += slice.to < 0 ? QStringView(html).mid(slice.from)
                       : QStringView(html).mid(slice.from, slice.to - slice.from);
  if (slice.closes)
    text += QLatin1String("</table>");
  return text;
}

QTextDocument &reportPages::held_t::take() {
  if (!doc)
    doc.reset(adopt(future.result()));
  return *doc;
}

qint64 reportPages::recordedBytes() const {
  qint64 bytes = 0;
  for (const pageRecording &recording : recorded)
    bytes += recording.bytes();
  return bytes;
}

int reportPages::slicesHeld() const {
  return int(laidOut.size());
}

reportPages::~reportPages() {
  for (auto &slice : laidOut)
    slice.second.take();
}

reportPages::reportPages(const QTextDocument &source, const QString &html, QPaintDevice *device,
                         const QSizeF &pageSize, int sliceRows, int threads,
                         std::optional<QPainter::RenderHints> recordFor)
    : page(pageSize), html(html), device(device), threads(std::max(threads, 1)),
      look(lookOf(source, html)) {
  std::vector<table_t> tables = headedTables(html);
  // Rows are counted through all tables: the first row of each.
  std::vector<qsizetype> firstRow(tables.size() + 1, 0);
  for (std::size_t t = 0; t < tables.size(); ++t)
    firstRow[t + 1] = firstRow[t] + qsizetype(tables[t].rows.size());
  const qsizetype totalRows = firstRow.back();
  const qsizetype sliceBudget = std::max(sliceRows, 1);
  const double H = page.height();
  double reach = 0;

  // One try at a slice from where the last one left off (-1: the start).
  struct try_t {
    bool foreseen;
    int resumeTable;
    qsizetype resumeRow;
    qsizetype budget;
    int cutTable;
    qsizetype cutRow;
    slice_t slice;
    QFuture<outcome_t> outcome;
  };
  // The tries on their way, in order: the first from where the slices so
  // far end, the others from where the one before them is foreseen to end.
  std::deque<try_t> tries;
  auto start = [&](int resumeTable, qsizetype resumeRow, qsizetype budget) {
    try_t t{!tries.empty(), resumeTable, resumeRow, budget, -1, 0, slice_t(), QFuture<outcome_t>()};
    const qsizetype first = resumeTable < 0 ? 0 : firstRow[std::size_t(resumeTable)] + resumeRow;
    // The slice ends before the row the budget reaches, in a table that
    // may be cut; or at the end.
    for (qsizetype c = first + budget; c < totalRows;) {
      const int k =
          int(std::upper_bound(firstRow.begin(), firstRow.end(), c) - firstRow.begin()) - 1;
      const qsizetype row = std::max<qsizetype>(c - firstRow[std::size_t(k)], 1);
      if (tables[std::size_t(k)].cuttable && row < qsizetype(tables[std::size_t(k)].rows.size())) {
        t.cutTable = k;
        t.cutRow = row;
        break;
      }
      c = firstRow[std::size_t(k) + 1];
    }
    if (resumeTable >= 0) {
      t.slice.headStart = tables[std::size_t(resumeTable)].start;
      t.slice.headEnd = tables[std::size_t(resumeTable)].headEnd;
      t.slice.from = tables[std::size_t(resumeTable)].rows[std::size_t(resumeRow)];
    }
    if (t.cutTable >= 0) {
      t.slice.to = tables[std::size_t(t.cutTable)].rows[std::size_t(t.cutRow)];
      t.slice.closes = true;
    }
    const qsizetype startRow = t.cutTable >= 0 && t.cutTable == resumeTable ? resumeRow : 0;
    t.outcome =
        later<outcome_t>(this->threads, sliceJob_t{look, sliceText(t.slice), html, &tables, device,
                                                   page, t.cutTable, t.cutRow, startRow,
                                                   t.cutTable >= 0 && t.cutTable == resumeTable});
    return t;
  };

  std::vector<QFuture<outcome_t>> dropped;
  auto dropTries = [&] {
    for (try_t &t : tries)
      dropped.push_back(t.outcome);
    tries.clear();
  };
  // Takes the tries no longer wanted when they are done.
  auto deleteDropped = [&](bool wait) {
    for (auto f = dropped.begin(); f != dropped.end();)
      if (wait || f->isFinished()) {
        delete adopt(f->result().doc);
        f = dropped.erase(f);
      } else {
        ++f;
      }
  };
  // The pages of a slice kept are recorded on a worker, once it is kept
  // (a try dropped records nothing); its document stays until then.
  struct recording_t {
    std::shared_ptr<QTextDocument> doc;
    QFuture<std::vector<pageRecording>> pages;
  };
  std::deque<recording_t> recordingsDue;
  auto record = [&](const std::shared_ptr<QTextDocument> &doc, int keep) {
    auto work = [doc = doc.get(), keep, device = device, page = page, hints = *recordFor] {
      std::vector<pageRecording> pages(static_cast<std::size_t>(keep));
      for (int p = 0; p < keep; ++p) {
        pageRecording::recorder into(pages[std::size_t(p)], device);
        QPainter recorder(&into);
        recorder.setRenderHints(hints);
        drawPage(&recorder, *doc, p, page);
      }
      return pages;
    };
    // Ahead of the tries waiting: the document goes as soon as it is
    // recorded.
    recordingsDue.push_back({doc, this->threads <= 1 ? QtFuture::makeReadyFuture(work())
                                                     : QtConcurrent::task(std::move(work))
                                                           .onThreadPool(*workers())
                                                           .withPriority(1)
                                                           .spawn()});
  };
  // Takes the pages recorded, in order, when they are done.
  auto takeRecorded = [&](bool wait) {
    while (!recordingsDue.empty() && (wait || recordingsDue.front().pages.isFinished())) {
      std::vector<pageRecording> pages = recordingsDue.front().pages.takeResult();
      std::move(pages.begin(), pages.end(), std::back_inserter(recorded));
      recordingsDue.pop_front();
    }
  };
  // However the loop is left, no job outlives what it reads: the tries are
  // waited for and their documents deleted, the pages recorded taken.
  const auto finish = qScopeGuard([&] {
    dropTries();
    deleteDropped(true);
    takeRecorded(true);
  });
  std::map<int, rhythm_t> rhythms;
  int resumeTable = -1; // the table the next slice continues, or -1
  qsizetype resumeRow = 0;
  qsizetype budget = sliceBudget;
  for (;;) {
    if (tries.empty())
      tries.push_back(start(resumeTable, resumeRow, budget));
    while (int(tries.size()) < this->threads) {
      const try_t &last = tries.back();
      const auto rhythm = rhythms.find(last.cutTable);
      if (last.cutTable < 0 || last.resumeTable != last.cutTable || rhythm == rhythms.end())
        break;
      const qsizetype row = rhythm->second.resumeOf(last.resumeRow, last.cutRow - 1);
      if (row <= last.resumeRow)
        break;
      tries.push_back(start(last.cutTable, row, sliceBudget));
    }
    try_t t = std::move(tries.front());
    tries.pop_front();
    outcome_t out = t.outcome.result();
    const std::shared_ptr<QTextDocument> doc(adopt(out.doc));
    deleteDropped(false);
    takeRecorded(false);
    if (out.kind == outcome_t::uncuttable) {
      tables[std::size_t(t.cutTable)].cuttable = false;
      dropTries();
      continue;
    }
    if (out.kind == outcome_t::tooShort) {
      budget = t.budget * 2;
      dropTries();
      continue;
    }

    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    t.slice.firstPage = int(leading.size());
    if (slices.empty())
      reach = layout->blockBoundingRect(doc->begin()).top() + 8;
    // The picture at the top of each kept page.
    leading.resize(leading.size() + std::size_t(out.keep));
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.charFormat().isImageFormat())
          continue;
        const QTextLine line = block.layout()->lineForTextPosition(f.position() - block.position());
        const double y = layout->blockBoundingRect(block).top() + (line.isValid() ? line.y() : 0);
        const int p = int(y / H);
        if (p >= 0 && p < out.keep && y - double(p) * H <= reach)
          leading[std::size_t(t.slice.firstPage + p)] = f.charFormat().toImageFormat().name();
      }
    // The first slices stay laid out for the first pages printed.
    if (recordFor)
      record(doc, out.keep);
    else if (int(laidOut.size()) < this->threads)
      laidOut[slices.size()].doc = doc;
    slices.push_back(t.slice);
    foreseen += t.foreseen;
    if (out.kind == outcome_t::last)
      break;
    rhythms[t.cutTable].learn(out);
    resumeTable = t.cutTable;
    resumeRow = out.resumeRow;
    budget = sliceBudget;
    if (!tries.empty() &&
        (tries.front().resumeTable != resumeTable || tries.front().resumeRow != resumeRow))
      dropTries();
  }
}

void reportPages::draw(QPainter *painter, int p) const {
  if (!recorded.empty()) {
    if (p >= 0 && p < int(recorded.size())) {
      recorded[std::size_t(p)].play(painter);
    }
    return;
  }
  const auto it = std::upper_bound(slices.begin(), slices.end(), p,
                                   [](int page, const slice_t &s) { return page < s.firstPage; });
  if (it == slices.begin())
    return;
  const std::size_t index = std::size_t(it - slices.begin()) - 1;
  if (index != lastDrawn)
    direction = index > lastDrawn ? 1 : -1;
  lastDrawn = index;
  // The slice drawn and the next ones in the direction of drawing stay or
  // are laid out ahead; the others go.
  const qsizetype ahead = threads;
  for (auto at = laidOut.begin(); at != laidOut.end();) {
    const qsizetype distance = (qsizetype(at->first) - qsizetype(index)) * direction;
    if (distance >= 0 && distance < ahead) {
      ++at;
      continue;
    }
    at->second.take();
    at = laidOut.erase(at);
  }
  for (qsizetype k = 0; k < ahead; ++k) {
    const qsizetype j = qsizetype(index) + k * direction;
    if (j < 0 || j >= qsizetype(slices.size()))
      break;
    if (!laidOut.count(std::size_t(j)))
      laidOut[std::size_t(j)].future = later<QTextDocument *>(
          threads, [look = look, text = sliceText(slices[std::size_t(j)]), device = device,
                    page = page] { return layOut(look, text, device, page); });
  }
  drawPage(painter, laidOut[index].take(), p - slices[index].firstPage, page);
}

#include "reportpages.moc"
