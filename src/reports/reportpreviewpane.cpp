#include "reports/reportpreviewpane.h"

#include "reports/reportpages.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>

namespace {
// Pixels per character of HTML before any slice was laid out (a table row
// of the report tables).
constexpr double firstGuess = 0.03;

void setMargin(QTextBlock block, bool top, double margin) {
  QTextCursor cursor(block);
  QTextBlockFormat format = block.blockFormat();
  if (top)
    format.setTopMargin(margin);
  else
    format.setBottomMargin(margin);
  cursor.setBlockFormat(format);
}
} // namespace

reportPreviewPane::reportPreviewPane(QWidget *parent) : QTextBrowser(parent) {
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
  // Any other text put into the pane ends the slices.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (!composing)
      forget();
  });
}

reportPreviewPane::~reportPreviewPane() = default;

void reportPreviewPane::forget() {
  text.clear();
  tables.clear();
  slices.clear();
  tops.clear();
  learnt.clear();
  headOffsets.clear();
  first = end = 0;
  laidWidth = -1;
}

void reportPreviewPane::showReport(const QString &html) {
  forget();
  const qsizetype every = std::max(sliceRows, 1);
  std::vector<reportHtmlTable> found = reportHtmlTables(html);
  std::vector<slice_t> cut{slice_t()};
  for (std::size_t t = 0; t < found.size(); ++t) {
    const reportHtmlTable &table = found[t];
    if (table.end < 0 || table.headEnd <= 0 || qsizetype(table.rows.size()) <= every)
      continue;
    // A cell spanning rows would span them no more.
    if (QStringView(html).mid(table.start, table.end - table.start).contains(u"rowspan"))
      continue;
    for (qsizetype r = every; r < qsizetype(table.rows.size()); r += every)
      cut.push_back(slice_t{table.rows[std::size_t(r)], int(t), int(r), 0, false});
  }
  if (int(cut.size()) <= wholeSlices) {
    setHtml(html);
    return;
  }
  text = html;
  tables = std::move(found);
  slices = std::move(cut);
  placeSlices();
  holdAround(0, false);
}

std::unique_ptr<QTextDocument> reportPreviewPane::wholeDocument() const {
  if (slices.empty())
    return nullptr;
  // The copy keeps the look and the pictures; its text is replaced.
  std::unique_ptr<QTextDocument> whole(document()->clone());
  whole->setHtml(text);
  return whole;
}

qsizetype reportPreviewPane::charsOf(int slice) const {
  const std::size_t s = std::size_t(slice);
  return (s + 1 < slices.size() ? slices[s + 1].from : text.size()) - slices[s].from;
}

void reportPreviewPane::learn(int slice, double height) {
  slice_t &s = slices[std::size_t(slice)];
  if (!s.exact) {
    learnt_t &l = learnt[s.table];
    l.chars += double(charsOf(slice));
    l.height += height;
  }
  s.height = height;
  s.exact = true;
}

void reportPreviewPane::placeSlices() {
  learnt_t all;
  for (const auto &l : learnt) {
    all.chars += l.second.chars;
    all.height += l.second.height;
  }
  const double anyRatio = all.chars > 0 ? all.height / all.chars : firstGuess;
  tops.assign(slices.size() + 1, 0.0);
  for (std::size_t i = 0; i < slices.size(); ++i) {
    const slice_t &s = slices[i];
    double h = s.height;
    if (!s.exact) {
      const auto l = learnt.find(s.table);
      const double ratio =
          l != learnt.end() && l->second.chars > 0 ? l->second.height / l->second.chars : anyRatio;
      h = ratio * double(charsOf(int(i)));
    }
    tops[i + 1] = tops[i] + h;
  }
}

int reportPreviewPane::sliceAt(double y) const {
  const auto at = std::upper_bound(tops.begin(), tops.end() - 1, y);
  return std::clamp(int(at - tops.begin()) - 1, 0, int(slices.size()) - 1);
}

void reportPreviewPane::showWhole() {
  const QString all = text;
  forget();
  setHtml(all);
}

bool reportPreviewPane::hold(int a, int b) {
  const int n = int(slices.size());
  const slice_t &start = slices[std::size_t(a)];
  QString part;
  if (a > 0) {
    const reportHtmlTable &t = tables[std::size_t(start.table)];
    part += QStringView(text).mid(t.start, t.headEnd - t.start);
  }
  const qsizetype to = b < n ? slices[std::size_t(b)].from : text.size();
  part += QStringView(text).mid(start.from, to - start.from);
  // A table cut short ends, and a line after it stands for the rest (Qt
  // lays no empty last line out after a table).
  if (b < n)
    part += QLatin1String("</table><p>&nbsp;</p>");

  composing = true;
  QTextDocument *doc = document();
  doc->setHtml(part);
  QAbstractTextDocumentLayout *layout = doc->documentLayout();
  // The tables the part holds, as the text has them: the first one it
  // continues (or the text's first) and all up to the one it cuts.
  const int base = a > 0 ? start.table : 0;
  const int last = b < n ? slices[std::size_t(b)].table : int(tables.size()) - 1;
  const QList<QTextFrame *> frames = doc->rootFrame()->childFrames();
  bool asCut = frames.size() == last - base + 1;
  // The row of the table's rows as the part holds them, after the head.
  auto tableOf = [&](int t) {
    return asCut ? qobject_cast<QTextTable *>(frames[t - base]) : nullptr;
  };
  auto rowsHeld = [&](int t) {
    const qsizetype from = a > 0 && t == start.table ? start.row : 0;
    const qsizetype upTo = b < n && t == slices[std::size_t(b)].table
                               ? slices[std::size_t(b)].row
                               : qsizetype(tables[std::size_t(t)].rows.size());
    return upTo - from;
  };
  for (const int t : {base, last})
    if (const QTextTable *table = tableOf(t); table && tables[std::size_t(t)].headEnd > 0)
      asCut = asCut && table->rows() == table->format().headerRowCount() + rowsHeld(t);
  if (!asCut) {
    composing = false;
    showWhole();
    return false;
  }
  auto rowTop = [&](int i) {
    const slice_t &s = slices[std::size_t(i)];
    const QTextTable *table = tableOf(s.table);
    const int row = table->format().headerRowCount() + s.row -
                    (a > 0 && s.table == start.table ? start.row : 0);
    return layout->blockBoundingRect(table->cellAt(row, 0).firstCursorPosition().block()).top();
  };

  // The first slice's rows go where the whole text has them; the head of
  // the table it continues stands above, out of sight.
  const QTextBlock firstBlock = doc->begin();
  const double topMargin = firstBlock.blockFormat().topMargin();
  const auto offset = headOffsets.find(start.table);
  double above = a > 0 ? std::max(0.0, tops[std::size_t(a)] -
                                           (offset != headOffsets.end() ? offset->second : 0.0))
                       : 0.0;
  if (above > 0)
    setMargin(firstBlock, true, topMargin + above);
  std::vector<double> y(std::size_t(b - a));
  for (int i = a; i < b; ++i)
    y[std::size_t(i - a)] = i == 0 ? 0.0 : rowTop(i);
  for (int i = a; i + 1 < b; ++i)
    learn(i, y[std::size_t(i + 1 - a)] - y[std::size_t(i - a)]);
  if (b == n)
    learn(n - 1, layout->documentSize().height() - y.back());
  placeSlices();
  if (a > 0) {
    headOffsets[start.table] = y.front() - above;
    const double wanted = std::max(0.0, tops[std::size_t(a)] - (y.front() - above));
    if (std::abs(wanted - above) > 1e-6)
      setMargin(doc->begin(), true, topMargin + wanted);
  }
  // The rest of the report below.
  if (b < n) {
    const QTextBlock lastBlock = doc->lastBlock();
    const double below = tops.back() - layout->documentSize().height();
    if (below > 0)
      setMargin(lastBlock, true, lastBlock.blockFormat().topMargin() + below);
  }
  layout->documentSize();
  composing = false;
  first = a;
  end = b;
  laidWidth = viewport()->width();
  return true;
}

void reportPreviewPane::holdAround(double y, bool atEnd) {
  const int n = int(slices.size());
  const int h = std::max(1, viewport()->height());
  // The place is kept from the nearest start of a slice held: from there
  // on what is held stands where it shows (above it, heights may have been
  // estimates).
  int k = sliceAt(y);
  if (end > first)
    k = std::clamp(k, first, end - 1);
  const double offset = y - tops[std::size_t(k)];
  auto topNow = [&] { return atEnd ? tops.back() - h : tops[std::size_t(k)] + offset; };
  // The slice shown at the top and the one before, those shown and the
  // one after; once more when what was laid out moved the view's bottom.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double top = topNow();
    const int a = std::max(0, sliceAt(top) - 1);
    const int b = std::min(n, sliceAt(top + h - 1) + 2);
    if (!hold(a, b))
      return;
    const double now = topNow();
    if ((a == 0 || now >= tops[std::size_t(a)]) && (b == n || now + h <= tops[std::size_t(b - 1)]))
      break;
  }
  QScrollBar *bar = verticalScrollBar();
  composing = true;
  bar->setValue(atEnd ? bar->maximum() : int(std::lround(std::max(0.0, topNow()))));
  composing = false;
}

void reportPreviewPane::follow() {
  if (composing || slices.empty())
    return;
  const QScrollBar *bar = verticalScrollBar();
  const int v = bar->value();
  const int h = viewport()->height();
  const int n = int(slices.size());
  if ((first == 0 || v >= tops[std::size_t(first)]) &&
      (end == n || v + h <= tops[std::size_t(end - 1)]))
    return;
  holdAround(v, v > 0 && v >= bar->maximum());
}

void reportPreviewPane::resizeEvent(QResizeEvent *event) {
  if (slices.empty() || composing) {
    QTextBrowser::resizeEvent(event);
    return;
  }
  // What stands at the top stays there.
  const QScrollBar *bar = verticalScrollBar();
  const bool atEnd = bar->value() > 0 && bar->value() >= bar->maximum();
  const int c = sliceAt(bar->value());
  const double height = tops[std::size_t(c) + 1] - tops[std::size_t(c)];
  const double share = height > 0 ? (bar->value() - tops[std::size_t(c)]) / height : 0.0;
  composing = true;
  QTextBrowser::resizeEvent(event);
  composing = false;
  if (viewport()->width() != laidWidth) {
    // Other widths, other heights.
    for (slice_t &s : slices)
      s.exact = false;
    headOffsets.clear();
    placeSlices();
  }
  holdAround(tops[std::size_t(c)] + share * (tops[std::size_t(c) + 1] - tops[std::size_t(c)]),
             atEnd);
}

#include "moc_reportpreviewpane.cpp"
