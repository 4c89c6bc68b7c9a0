#include "reports/reportpages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// A table at the top level of the HTML whose head Qt repeats on every page
// the table spans.
struct table_t {
  qsizetype start = 0;         // of "<table"
  qsizetype headEnd = 0;       // after "</thead>"
  std::vector<qsizetype> rows; // where each row after the head starts
  bool cuttable = true;
};

bool isTag(QStringView text, qsizetype at, QLatin1String name) {
  const qsizetype end = at + name.size();
  return end < text.size() && text.mid(at, name.size()) == name &&
         (text[end] == u'>' || text[end].isSpace());
}

std::vector<table_t> headedTables(const QString &html) {
  std::vector<table_t> tables;
  const QStringView text(html);
  table_t table;
  int depth = 0;
  bool headed = false;
  for (qsizetype i = text.indexOf(u'<'); i >= 0; i = text.indexOf(u'<', i + 1)) {
    if (isTag(text, i, QLatin1String("<table"))) {
      if (depth++ == 0) {
        table = table_t();
        table.start = i;
        headed = false;
      }
    } else if (isTag(text, i, QLatin1String("</table"))) {
      if (depth > 0 && --depth == 0 && headed && !table.rows.empty())
        tables.push_back(std::move(table));
    } else if (depth != 1) {
      continue;
    } else if (!headed && isTag(text, i, QLatin1String("</thead"))) {
      headed = true;
      table.headEnd = text.indexOf(u'>', i) + 1;
    } else if (headed && isTag(text, i, QLatin1String("<tr"))) {
      table.rows.push_back(i);
    }
  }
  return tables;
}

// A slice reads its pictures from the source document.
class sliceDocument : public QTextDocument {
public:
  explicit sliceDocument(const QTextDocument &source) : source(source) {}

protected:
  QVariant loadResource(int type, const QUrl &name) override { return source.resource(type, name); }

private:
  const QTextDocument &source;
};

std::unique_ptr<QTextDocument> layOut(const QTextDocument &source, const QString &html,
                                      QPaintDevice *device, const QSizeF &page) {
  auto doc = std::make_unique<sliceDocument>(source);
  doc->setUndoRedoEnabled(false);
  doc->setDefaultFont(source.defaultFont());
  doc->setDefaultStyleSheet(source.defaultStyleSheet());
  // A word, and above all a number, never breaks inside a cell: a column
  // too narrow for it widens instead.
  QTextOption option = source.defaultTextOption();
  option.setWrapMode(QTextOption::WordWrap);
  doc->setDefaultTextOption(option);
  doc->setIndentWidth(source.indentWidth());
  doc->setDocumentMargin(source.documentMargin());
  doc->setBaseUrl(source.baseUrl());
  doc->documentLayout()->setPaintDevice(device);
  doc->setTextWidth(page.width());
  doc->setPageSize(page);
  doc->setHtml(html);
  doc->size(); // the whole slice is laid out now
  return doc;
}

QTextTable *lastTable(const QTextDocument &doc) {
  const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
  return frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.constLast());
}

// The top of the text of a table row's first cell.
double rowTop(const QTextDocument &doc, const QTextTable &table, int row) {
  const QTextBlock block = table.cellAt(row, 0).firstCursorPosition().block();
  return doc.documentLayout()->blockBoundingRect(block).top();
}

} // namespace

QString reportPages::sliceText(const slice_t &slice) const {
  QString text = html.mid(slice.headStart, slice.headEnd - slice.headStart);
  text += slice.to < 0 ? QStringView(html).mid(slice.from)
                       : QStringView(html).mid(slice.from, slice.to - slice.from);
  if (slice.closes)
    text += QLatin1String("</table>");
  return text;
}

reportPages::~reportPages() = default;

reportPages::reportPages(const QTextDocument &source, const QString &html, QPaintDevice *device,
                         const QSizeF &pageSize, int sliceRows)
    : page(pageSize), source(source), html(html), device(device) {
  std::vector<table_t> tables = headedTables(html);
  // Rows are counted through all tables: the first row of each.
  std::vector<qsizetype> firstRow(tables.size() + 1, 0);
  for (std::size_t t = 0; t < tables.size(); ++t)
    firstRow[t + 1] = firstRow[t] + qsizetype(tables[t].rows.size());
  const qsizetype totalRows = firstRow.back();
  const double H = page.height();
  double reach = 0;

  int resumeTable = -1; // the table the slice continues, or -1
  qsizetype resumeRow = 0;
  bool more = true;
  while (more) {
    const qsizetype first = resumeTable < 0 ? 0 : firstRow[std::size_t(resumeTable)] + resumeRow;
    const qsizetype from =
        resumeTable < 0 ? 0 : tables[std::size_t(resumeTable)].rows[std::size_t(resumeRow)];
    qsizetype budget = std::max(sliceRows, 1);
    for (;;) {
      // The slice ends before the row the budget reaches, in a table that
      // may be cut; or at the end.
      int cutTable = -1;
      qsizetype cutRow = 0;
      for (qsizetype c = first + budget; c < totalRows;) {
        const int t =
            int(std::upper_bound(firstRow.begin(), firstRow.end(), c) - firstRow.begin()) - 1;
        const qsizetype row = std::max<qsizetype>(c - firstRow[std::size_t(t)], 1);
        if (tables[std::size_t(t)].cuttable &&
            row < qsizetype(tables[std::size_t(t)].rows.size())) {
          cutTable = t;
          cutRow = row;
          break;
        }
        c = firstRow[std::size_t(t) + 1];
      }
      slice_t slice;
      slice.firstPage = int(leading.size());
      if (resumeTable >= 0) {
        slice.headStart = tables[std::size_t(resumeTable)].start;
        slice.headEnd = tables[std::size_t(resumeTable)].headEnd;
      }
      slice.from = from;
      if (cutTable >= 0) {
        slice.to = tables[std::size_t(cutTable)].rows[std::size_t(cutRow)];
        slice.closes = true;
      }
      std::unique_ptr<QTextDocument> doc = layOut(source, sliceText(slice), device, page);
      QAbstractTextDocumentLayout *layout = doc->documentLayout();
      if (slices.empty())
        reach = layout->blockBoundingRect(doc->begin()).top() + 8;

      int keep = 0;
      if (cutTable < 0) {
        // Views of the page's height from the top: the first always, then
        // each that shows more than 8 pixels of the document.
        const double height = double(std::lround(doc->size().height()));
        keep = 1;
        while (height - keep * H > 8)
          ++keep;
        more = false;
      } else {
        const qsizetype startRow = cutTable == resumeTable ? resumeRow : 0;
        QTextTable *table = lastTable(*doc);
        const int head = table ? table->format().headerRowCount() : 0;
        if (!table || table->rows() != head + cutRow - startRow) {
          tables[std::size_t(cutTable)].cuttable = false;
          continue;
        }
        const table_t &cut = tables[std::size_t(cutTable)];
        const QString headText = html.mid(cut.start, cut.headEnd - cut.start);
        auto pageOf = [&](int row) { return int(std::floor(rowTop(*doc, *table, row) / H)); };
        // Where a slice that starts with the table's head places the row.
        auto freshTop = [&](qsizetype row) {
          const qsizetype at = cut.rows[std::size_t(row)];
          QString one = headText;
          one += QStringView(html).mid(at, cut.rows[std::size_t(row) + 1] - at);
          one += QLatin1String("</table>");
          const std::unique_ptr<QTextDocument> alone = layOut(source, one, device, page);
          const QTextTable *t = lastTable(*alone);
          const int h = t ? t->format().headerRowCount() : 0;
          return t && t->rows() == h + 1 ? rowTop(*alone, *t, h) : -1.0;
        };
        // The next slice starts at the last page that begins the way a
        // slice begins: Qt may carry a break over into a lower first row.
        const int firstPage = pageOf(head);
        int resumePage = -1;
        for (int q = pageOf(table->rows() - 1); q > firstPage && resumePage < 0; --q) {
          int low = head;
          int high = table->rows() - 1;
          while (low < high) {
            const int mid = low + (high - low) / 2;
            if (pageOf(mid) < q)
              low = mid + 1;
            else
              high = mid;
          }
          const qsizetype row = startRow + (low - head);
          if (pageOf(low) == q &&
              std::abs(rowTop(*doc, *table, low) - q * H - freshTop(row)) < 0.01) {
            resumePage = q;
            resumeRow = row;
          }
        }
        if (resumePage < 0) {
          // No page of the table in the slice can begin the next one.
          budget *= 2;
          continue;
        }
        keep = resumePage;
        resumeTable = cutTable;
      }

      // The picture at the top of each kept page.
      leading.resize(leading.size() + std::size_t(keep));
      for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
          const QTextFragment f = it.fragment();
          if (!f.charFormat().isImageFormat())
            continue;
          const QTextLine line =
              block.layout()->lineForTextPosition(f.position() - block.position());
          const double y = layout->blockBoundingRect(block).top() + (line.isValid() ? line.y() : 0);
          const int p = int(y / H);
          if (p >= 0 && p < keep && y - double(p) * H <= reach)
            leading[std::size_t(slice.firstPage + p)] = f.charFormat().toImageFormat().name();
        }
      // The first slice stays laid out for the first page printed.
      if (slices.empty())
        held = std::move(doc);
      slices.push_back(slice);
      break;
    }
  }
}

void reportPages::draw(QPainter *painter, int p) const {
  const auto it = std::upper_bound(slices.begin(), slices.end(), p,
                                   [](int page, const slice_t &s) { return page < s.firstPage; });
  if (it == slices.begin())
    return;
  const std::size_t index = std::size_t(it - slices.begin()) - 1;
  if (!held || heldSlice != index) {
    held.reset();
    held = layOut(source, sliceText(slices[index]), device, page);
    heldSlice = index;
  }
  const double top = double(p - slices[index].firstPage) * page.height();
  painter->save();
  painter->translate(0, -top);
  held->drawContents(painter, QRectF(0, top, page.width(), page.height()));
  painter->restore();
}
