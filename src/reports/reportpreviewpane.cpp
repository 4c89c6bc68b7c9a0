#include "reports/reportpreviewpane.h"

#include "reports/reporthtmlimport.h"
#include "reports/reportpages.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextDocumentWriter>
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
  connect(this, &QTextEdit::cursorPositionChanged, this, [this] { markCursor(); });
  connect(this, &QTextEdit::selectionChanged, this, [this] { markCursor(); });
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
  heldRoot = nullptr;
  heldCharacters = 0;
  anchorMark = positionMark = mark_t();
  placedAnchor = placedPosition = -1;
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
    if (!cutsAlike(html, table))
      continue;
    for (qsizetype r = every; r < qsizetype(table.rows.size()); r += every)
      cut.push_back(slice_t{table.rows[std::size_t(r)], int(t), int(r), 0, false});
  }
  if (int(cut.size()) <= wholeSlices) {
    setHtml(html);
    keepCellWordsWhole(*document());
    return;
  }
  text = html;
  tables = std::move(found);
  slices = std::move(cut);
  placeSlices();
  holdAround(0, false);
}

bool reportPreviewPane::holdsSlices() const {
  // Any other text put into the pane (setHtml, clear) makes a new root
  // frame.
  return !slices.empty() && document()->rootFrame() == heldRoot &&
         document()->characterCount() == heldCharacters;
}

std::unique_ptr<QTextDocument> reportPreviewPane::wholeDocument() const {
  if (!holdsSlices())
    return nullptr;
  // The copy keeps the look and the pictures; its text is replaced.
  std::unique_ptr<QTextDocument> whole(document()->clone());
  whole->setHtml(text);
  return whole;
}

std::unique_ptr<QTextDocument> reportPreviewPane::documentToWrite() const {
  if (std::unique_ptr<QTextDocument> whole = wholeDocument())
    return whole;
  return unmarkedCopy();
}

std::unique_ptr<QTextDocument> reportPreviewPane::unmarkedCopy() const {
  std::unique_ptr<QTextDocument> copy(document()->clone());
  keepCellWordsWhole(*copy, false);
  return copy;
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
  keepCellWordsWhole(*document());
}

int reportPreviewPane::startIn(const QTextDocument &doc, int from, int slice) const {
  if (slice == 0)
    return 0;
  const slice_t &s = slices[std::size_t(slice)];
  const slice_t &held = slices[std::size_t(from)];
  const bool continued = from > 0 && s.table == held.table;
  const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
  const int k = s.table - (from > 0 ? held.table : 0);
  const QTextTable *table =
      k >= 0 && k < frames.size() ? qobject_cast<QTextTable *>(frames[k]) : nullptr;
  const int row =
      table ? table->format().headerRowCount() + s.row - (continued ? held.row : 0) : -1;
  return table && row < table->rows() ? table->cellAt(row, 0).firstCursorPosition().position() : -1;
}

int reportPreviewPane::startOf(int slice) const {
  return startIn(*document(), first, slice);
}

QString reportPreviewPane::partOf(int a, int b) const {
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
  return part;
}

void reportPreviewPane::markCursor() {
  if (composing || !holdsSlices())
    return;
  const QTextCursor cursor = textCursor();
  // An end put where a far one was held stays the far one.
  if (cursor.anchor() != placedAnchor) {
    anchorMark = markOf(cursor.anchor());
    placedAnchor = -1;
  }
  if (cursor.position() != placedPosition) {
    positionMark = markOf(cursor.position());
    placedPosition = -1;
  }
}

void reportPreviewPane::placeCursor() {
  QTextCursor again(document());
  again.setPosition(placeOf(anchorMark));
  again.setPosition(placeOf(positionMark), QTextCursor::KeepAnchor);
  // Setting the cursor would bring it into view: the view stays.
  const bool was = composing;
  composing = true;
  const int value = verticalScrollBar()->value();
  setTextCursor(again);
  verticalScrollBar()->setValue(value);
  composing = was;
  placedAnchor = again.anchor();
  placedPosition = again.position();
}

void reportPreviewPane::keyPressEvent(QKeyEvent *event) {
  // A selection wholly outside what is held leaves nothing selected in the
  // document, where the browser would copy nothing: it is copied all the
  // same.
  if (event->matches(QKeySequence::Copy) && holdsSlices() && !textCursor().hasSelection() &&
      selects()) {
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
    event->accept();
    return;
  }
  QTextBrowser::keyPressEvent(event);
  // Select all: the whole report, also where it is not held.
  if (event->matches(QKeySequence::SelectAll) && holdsSlices()) {
    anchorMark = mark_t();
    positionMark = mark_t{int(slices.size()) - 1, int(text.size())};
    placeCursor();
  }
}

bool reportPreviewPane::selects() const {
  return anchorMark.slice != positionMark.slice || anchorMark.offset != positionMark.offset;
}

bool reportPreviewPane::marksHeld() const {
  return anchorMark.slice >= first && anchorMark.slice < end && positionMark.slice >= first &&
         positionMark.slice < end;
}

namespace {
// A selection offered in the formats the browser offers, each made only
// when a program asks for it: a large selection's ODF is costly.
class selectionMimeData : public QMimeData {
public:
  explicit selectionMimeData(const QTextDocumentFragment &fragment) : fragment(fragment) {}

  QStringList formats() const override {
    QStringList out{QStringLiteral("text/plain"), QStringLiteral("text/html"),
                    QStringLiteral("text/markdown")};
    if (QTextDocumentWriter::supportedDocumentFormats().contains("ODF"))
      out << QStringLiteral("application/vnd.oasis.opendocument.text");
    return out;
  }
  bool hasFormat(const QString &format) const override { return formats().contains(format); }

protected:
  QVariant retrieveData(const QString &format, QMetaType type) const override {
    if (format == QLatin1String("text/plain"))
      return fragment.toPlainText();
    if (format == QLatin1String("text/html"))
      return fragment.toHtml();
    if (format == QLatin1String("text/markdown"))
      return fragment.toMarkdown().toUtf8();
    if (format == QLatin1String("application/vnd.oasis.opendocument.text")) {
      QBuffer odf;
      odf.open(QIODevice::WriteOnly);
      QTextDocumentWriter writer(&odf, "ODF");
      if (writer.write(fragment))
        return odf.data();
    }
    return QMimeData::retrieveData(format, type);
  }

private:
  QTextDocumentFragment fragment;
};
} // namespace

QMimeData *reportPreviewPane::createMimeDataFromSelection() const {
  if (!holdsSlices() || !selects() || marksHeld()) {
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection())
      return QTextBrowser::createMimeDataFromSelection();
    // Taken from a copy without the marks that keep the cells' words whole,
    // in the formats the browser gives.
    const std::unique_ptr<QTextDocument> copy = unmarkedCopy();
    QTextCursor cursor(copy.get());
    cursor.setPosition(selection.anchor());
    cursor.setPosition(selection.position(), QTextCursor::KeepAnchor);
    return new selectionMimeData(cursor.selection());
  }
  // The selection reaches past what is held: its slices are made again.
  auto before = [](const mark_t &x, const mark_t &y) {
    return x.slice < y.slice || (x.slice == y.slice && x.offset < y.offset);
  };
  const mark_t from = before(anchorMark, positionMark) ? anchorMark : positionMark;
  const mark_t to = before(anchorMark, positionMark) ? positionMark : anchorMark;
  const int b = std::min(int(slices.size()), to.slice + 1);
  std::unique_ptr<QTextDocument> part(document()->clone());
  part->setHtml(partOf(from.slice, b));
  const int last = part->characterCount() - 1;
  QTextCursor cursor(part.get());
  cursor.setPosition(std::clamp(startIn(*part, from.slice, from.slice) + from.offset, 0, last));
  cursor.setPosition(std::clamp(startIn(*part, from.slice, to.slice) + to.offset, 0, last),
                     QTextCursor::KeepAnchor);
  const QTextDocumentFragment selected = cursor.selection();
  auto *data = new QMimeData;
  data->setText(selected.toPlainText());
  data->setHtml(selected.toHtml());
  return data;
}

reportPreviewPane::mark_t reportPreviewPane::markOf(int position) const {
  for (int i = end - 1; i >= first; --i)
    if (const int start = startOf(i); start >= 0 && position >= start)
      return {i, position - start};
  return {first, 0};
}

int reportPreviewPane::placeOf(const mark_t &mark) const {
  const QTextDocument *doc = document();
  const int last = doc->characterCount() - 1;
  if (mark.slice < first)
    return std::max(0, startOf(first));
  // The end of the rows held: before the line standing for the rest.
  if (mark.slice >= end)
    return end < int(slices.size()) ? doc->lastBlock().position() - 1 : last;
  return int(std::clamp(qint64(startOf(mark.slice)) + mark.offset, qint64(0), qint64(last)));
}

bool reportPreviewPane::hold(int a, int b) {
  const int n = int(slices.size());
  const slice_t &start = slices[std::size_t(a)];
  const QString part = partOf(a, b);
  // The cursor and a selection keep their place in the report while what
  // is held moves: put back where they are held, at the edge of what is
  // held where not (a copy still takes the whole selection).
  const bool kept = holdsSlices();
  markCursor();

  composing = true;
  // While the text is replaced the document is briefly empty: the scroll
  // bar would hide, which ends a drag of its handle.
  const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
  const bool barShown = verticalScrollBar()->isVisible();
  if (barShown)
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const auto restorePolicy = qScopeGuard([&] {
    if (barShown)
      setVerticalScrollBarPolicy(policy);
  });
  QTextDocument *doc = document();
  doc->setHtml(part);
  keepCellWordsWhole(*doc);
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
  first = a;
  end = b;
  auto rowTop = [&](int i) { return layout->blockBoundingRect(doc->findBlock(startOf(i))).top(); };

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
  if (kept)
    placeCursor();
  composing = false;
  heldRoot = doc->rootFrame();
  heldCharacters = doc->characterCount();
  laidWidth = viewport()->width();
  laidFont = doc->defaultFont();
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
  // At the top or the end, the top or the end.
  const bool atTop = y <= 0;
  auto topNow = [&] {
    return atTop ? 0.0 : atEnd ? tops.back() - h : tops[std::size_t(k)] + offset;
  };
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
  if (!holdsSlices()) {
    forget();
    return;
  }
  const QScrollBar *bar = verticalScrollBar();
  const int v = bar->value();
  const int h = viewport()->height();
  const int n = int(slices.size());
  if ((first == 0 || v >= tops[std::size_t(first)]) &&
      (end == n || v + h <= tops[std::size_t(end - 1)]))
    return;
  holdAround(v, v > 0 && v >= bar->maximum());
}

reportPreviewPane::spot_t reportPreviewPane::spot() const {
  const QScrollBar *bar = verticalScrollBar();
  spot_t at;
  at.atEnd = bar->value() > 0 && bar->value() >= bar->maximum();
  at.slice = sliceAt(bar->value());
  const double height = tops[std::size_t(at.slice) + 1] - tops[std::size_t(at.slice)];
  at.share = height > 0 ? (bar->value() - tops[std::size_t(at.slice)]) / height : 0.0;
  return at;
}

void reportPreviewPane::keepingTheSpot(bool applies, const std::function<void()> &change) {
  if (!applies || composing || !holdsSlices()) {
    change();
    return;
  }
  // What stands at the top stays there; another width or font lays the
  // slices out afresh, at other heights.
  const spot_t at = spot();
  composing = true;
  change();
  composing = false;
  if (viewport()->width() != laidWidth || document()->defaultFont() != laidFont) {
    // Nothing laid out before holds: neither heights, nor what they
    // taught, nor where rows stand below a head.
    for (slice_t &s : slices)
      s.exact = false;
    learnt.clear();
    headOffsets.clear();
    placeSlices();
  }
  const double top = tops[std::size_t(at.slice)];
  holdAround(top + at.share * (tops[std::size_t(at.slice) + 1] - top), at.atEnd);
}

void reportPreviewPane::resizeEvent(QResizeEvent *event) {
  if (!composing && !slices.empty() && !holdsSlices())
    forget();
  keepingTheSpot(true, [&] { QTextBrowser::resizeEvent(event); });
}

void reportPreviewPane::changeEvent(QEvent *event) {
  // Zoomed with Ctrl and the wheel.
  keepingTheSpot(event->type() == QEvent::FontChange, [&] { QTextBrowser::changeEvent(event); });
}

#include "moc_reportpreviewpane.cpp"
