// The report laid out in slices draws every page as the whole document
// draws it, pixel for pixel, whatever the slice size: also where Qt carries
// a page break over into a lower first row (rows whose cells differ in
// padding), which a slice cannot start with; and again when drawn out of
// order, with only a few slices laid out at a time. Slices laid out on
// worker threads, some of them from where the pages before are foreseen to
// end, draw the same pages as slices laid out one after the other; so do
// pages recorded on those threads while they are counted, and replayed.
// A report's pages show no title or header without a row of its table
// after it, nothing drawn over anything else and everything inside the
// page, whether a table ends at a page's foot, just before or just after
// it, and however long the names in its cells; a page's first row under a
// table's head names what it is of. The heads' and labels' words break only
// where they must, never so that a line begins with a sign. The text is
// laid out only once the import has made it, and slices laid out on
// workers are drawn whole after those workers went idle.
#include "ormotest.h"

#include "document/document.h"
#include "entities/absreport.h"
#include "models/modelbaseclass.h"
#include "models/modelmiscshells.h"
#include "model_sampler.h"
#include "reportframe.h"
#include "reports/reportpages.h"
#include "reports/reportpreviewpane.h"
#include "reports/reporttablegenerators.h"
#include "reports/viewreport.h"
#include "scriptedpresenter.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

namespace {
// Drawn at the resolution the pages were laid out for (150 dpi).
QImage pageImage(const reportPages &pages, int page, const QSize &size) {
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(5906);
  image.setDotsPerMeterY(5906);
  image.fill(Qt::white);
  QPainter painter(&image);
  pages.draw(&painter, page);
  return image;
}

// What a page draws: each run of text and each picture with the rectangle
// it takes on the page.
struct drawn_t {
  QRectF rect;
  QString text; // empty for a picture
  bool bold = false;
};

class probeEngine : public QPaintEngine {
public:
  probeEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  std::vector<drawn_t> items;
  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }
  void updateState(const QPaintEngineState &state) override {
    if (state.state() & QPaintEngine::DirtyTransform)
      transform = state.transform();
  }
  void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override {
    items.push_back({transform.mapRect(r), QString(), false});
  }
  void drawImage(const QRectF &r, const QImage &, const QRectF &,
                 Qt::ImageConversionFlags) override {
    items.push_back({transform.mapRect(r), QString(), false});
  }
  void drawTextItem(const QPointF &p, const QTextItem &item) override {
    // Blanks around the text take no room of their own.
    const QString text = item.text();
    const QFontMetricsF metrics(item.font());
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
      return;
    const qsizetype lead = text.indexOf(trimmed);
    const double x = p.x() + metrics.horizontalAdvance(text.left(lead));
    const QRectF rect(x, p.y() - item.ascent(), metrics.horizontalAdvance(trimmed),
                      item.ascent() + item.descent());
    items.push_back({transform.mapRect(rect), trimmed, item.font().weight() > QFont::Normal});
  }
  void drawPath(const QPainterPath &) override {}
  void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
  void drawRects(const QRectF *, int) override {}
  void drawLines(const QLineF *, int) override {}

private:
  QTransform transform;
};

// A device of the printer's resolution that keeps what is drawn on it.
class probeDevice : public QPaintDevice {
public:
  explicit probeDevice(const QImage &like)
      : dpiX(qRound(like.dotsPerMeterX() * 0.0254)), dpiY(qRound(like.dotsPerMeterY() * 0.0254)) {}
  QPaintEngine *paintEngine() const override { return &engine; }
  mutable probeEngine engine;

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmWidth:
    case PdmHeight:
      return 100000;
    case PdmWidthMM:
    case PdmHeightMM:
      return 100000 * 254 / (10 * dpiX);
    case PdmDpiX:
    case PdmPhysicalDpiX:
      return dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
      return dpiY;
    case PdmDepth:
      return 32;
    case PdmNumColors:
      return INT_MAX;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    }
    return 0;
  }

private:
  int dpiX, dpiY;
};

// Everything a page draws, and what is wrong with it: a title or header
// with no row drawn after it, a row begun on the page before, two things
// drawn over each other, something outside the page.
QString pageFaults(const reportPages &pages, int page, const QImage &device, const QSizeF &size,
                   QStringList &texts) {
  probeDevice probe(device);
  {
    QPainter painter(&probe);
    pages.draw(&painter, page);
  }
  // What lies wholly outside the page is clipped away (the lines of a cell
  // that runs over from the page before); what lies partly outside is cut.
  const QRectF frame = QRectF(QPointF(0, 0), size).adjusted(-0.5, -0.5, 0.5, 0.5);
  std::vector<drawn_t> items;
  for (const drawn_t &item : probe.engine.items) {
    if (!frame.intersects(item.rect))
      continue;
    if (!frame.contains(item.rect))
      return QStringLiteral("\"%1\" cut at the page's edge").arg(item.text);
    items.push_back(item);
  }
  // Every page of these reports begins with a table's title or its head,
  // then a row's first line: a name's further lines (all "x") there, or
  // anything above the head, are of a row begun on the page before.
  std::vector<drawn_t> down = items;
  std::stable_sort(down.begin(), down.end(),
                   [](const drawn_t &a, const drawn_t &b) { return a.rect.top() < b.rect.top(); });
  const auto row = std::find_if(down.begin(), down.end(), [](const drawn_t &a) { return !a.bold; });
  if (row != down.end() && (row == down.begin() || row->text.count(u'x') == row->text.size()))
    return QStringLiteral("\"%1\" of a row split across pages").arg(row->text);
  // Under the head of member end forces a page's first row names its
  // member: its first text is the member's name, not end B's node's.
  if (row != down.end()) {
    const auto member = std::find_if(down.begin(), row, [](const drawn_t &a) {
      return a.bold && a.text == QLatin1String("Member");
    });
    const drawn_t *first = &*row;
    for (auto a = row; a != down.end() && a->rect.top() < row->rect.top() + 0.5; ++a)
      if (a->rect.left() < first->rect.left())
        first = &*a;
    if (member != row && !first->text.startsWith(u'M'))
      return QStringLiteral("\"%1\" begins the page without its member").arg(first->text);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const drawn_t &a = items[i];
    texts << a.text;
    if (a.bold && std::none_of(items.begin(), items.end(), [&](const drawn_t &b) {
          return !b.bold && !b.text.isEmpty() && b.rect.top() >= a.rect.bottom() - 0.5;
        }))
      return QStringLiteral("\"%1\" without a row after it").arg(a.text);
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const QRectF both = a.rect.intersected(items[j].rect);
      if (both.width() > 0.5 && both.height() > 0.5)
        return QStringLiteral("\"%1\" over \"%2\"").arg(a.text, items[j].text);
    }
  }
  return QString();
}

// The report of a frame (reportframe.h) with names as long as given: its
// nodes and the results of every combination.
struct frame_t {
  scriptedPresenter presenter;
  document doc;
  std::unique_ptr<viewReport> window;

  explicit frame_t(int nameLength) {
    installReportTableGenerators();
    fillReportFrame(doc, nameLength);
    absReport *report = doc.reportModel->createEntity(QStringLiteral("R"));
    report->contents = QStringList{
        viewReport::instructionText(viewReport::instructionGroups, QStringLiteral("All")),
        QStringLiteral("Nodes"),
        viewReport::instructionText(viewReport::instructionResults, QStringLiteral("<all>")),
        QStringLiteral("Displacements"),
        QStringLiteral("Reactions"),
        QStringLiteral("Member end forces")};
    window = std::make_unique<viewReport>(&doc, nullptr, nullptr, nullptr);
    window->slot_setCurrentIndex(QStringLiteral("R"));
    window->slot_preview();
  }
};

// The numbers of the report's table cells, each once for each time it
// stands in a cell.
QStringList cellNumbers(const QString &html) {
  static const QRegularExpression cell(
      QStringLiteral("<td[^>]*>\\s*([-+]?[0-9][0-9.,]*(?:[eE][-+]?[0-9]+)?)\\s*</td>"));
  QStringList numbers;
  for (auto it = cell.globalMatch(html); it.hasNext();)
    numbers << it.next().captured(1);
  numbers.sort();
  return numbers;
}
} // namespace

class tst_reportPages : public QObject {
  Q_OBJECT
private slots:
  // A table is cut into slices where each slice, under the table's head,
  // looks as its rows do in the whole: cells spanning rows only in the head
  // and down to the table's last row (or past it, as the halves' header
  // row's gap cell does).
  void cutsAlikeWhereSpansReachTheEnd_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("alike");
    const QString title = QStringLiteral("<tr><th colspan=\"2\">T</th>%1<th>T</th></tr>");
    const QString header = QStringLiteral("<tr><th>a</th>%1<th>b</th></tr>");
    const QString body = QStringLiteral("<tr><td>1</td><td>2</td></tr>");
    QTest::newRow("no span") << title.arg(QString()) + header.arg(QString()) << body << true;
    QTest::newRow("head to the last row")
        << title.arg(QStringLiteral("<th rowspan=\"7\"></th>")) +
               header.arg(QStringLiteral("<th rowspan=\"7\"></th>"))
        << body << true;
    QTest::newRow("head short of the last row")
        << title.arg(QStringLiteral("<th rowspan=\"6\"></th>")) + header.arg(QString()) << body
        << false;
    QTest::newRow("a span written otherwise")
        << title.arg(QStringLiteral("<th ROWSPAN=7></th>")) + header.arg(QString()) << body
        << false;
    QTest::newRow("a span not a number")
        << title.arg(QStringLiteral("<th rowspan=\"x\"></th>")) + header.arg(QString()) << body
        << false;
    QTest::newRow("a row's cell") << title.arg(QString()) + header.arg(QString())
                                  << QStringLiteral("<tr><td rowspan=\"2\">1</td><td>2</td></tr>")
                                  << false;
    QTest::newRow("a table in a cell")
        << title.arg(QStringLiteral("<th rowspan=\"7\"></th>")) + header.arg(QString())
        << QStringLiteral("<tr><td><table><tr><td>1</td></tr></table></td><td>2</td></tr>")
        << false;
  }
  void cutsAlikeWhereSpansReachTheEnd() {
    QFETCH(QString, head);
    QFETCH(QString, row);
    QFETCH(bool, alike);
    // Five rows after the head, the second one the row under test.
    const QString body = QStringLiteral("<tr><td>1</td><td>2</td></tr>");
    const QString html = QStringLiteral("<p>x</p><table><thead>") + head +
                         QStringLiteral("</thead>") + body + row + body + body + body +
                         QStringLiteral("</table>");
    const std::vector<reportHtmlTable> tables = reportHtmlTables(html);
    QCOMPARE(tables.size(), std::size_t(1));
    QCOMPARE(tables[0].rows.size(), std::size_t(5));
    QCOMPARE(cutsAlike(html, tables[0]), alike);
  }

  void slicesDrawTheWholePages_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("spacedEvery"); // rows, as a report groups them
    QTest::addColumn<bool>("foresees");   // slices from where pages were foreseen to end
    QTest::addColumn<bool>("recorded");   // pages recorded while counted
    QTest::newRow("one row") << 1 << 1 << 2 << false << false;
    QTest::newRow("100 rows, 4 threads") << 100 << 4 << 2 << false << false;
    QTest::newRow("120 rows, 3 threads, groups of 5") << 120 << 3 << 5 << true << false;
    QTest::newRow("one row, recorded") << 1 << 1 << 2 << false << true;
    QTest::newRow("120 rows, 4 threads, groups of 5, recorded") << 120 << 4 << 5 << true << true;
  }
  void slicesDrawTheWholePages() {
    QFETCH(int, rows);
    QFETCH(int, threads);
    QFETCH(int, spacedEvery);
    QFETCH(bool, foresees);
    QFETCH(bool, recorded);
    QString html;
    for (int t = 0; t < 3; ++t) {
      html +=
          QStringLiteral("<p><img src=\"mark.png\"/> Table %1</p><table width=\"100%\" "
                         "cellspacing=\"0\"><thead><tr><th colspan=\"3\" "
                         "bgcolor=\"#c0d0ff\"><p>Title</p></th></tr><tr><th width=\"30%\">A</th>"
                         "<th width=\"30%\">B</th><th width=\"40%\">C</th></tr></thead>")
              .arg(t);
      for (int r = 0; r < 700; ++r)
        html += QStringLiteral("<tr><td class=\"%1\">%2</td><td>%3</td><td%5>%4</td></tr>")
                    .arg(r % spacedEvery == spacedEvery - 1 ? QStringLiteral("spacing") : QString())
                    .arg(r)
                    .arg(r * 3)
                    .arg(t)
                    .arg(r % 7 == 3 ? QStringLiteral(" bgcolor=\"#ffd0d0\"") : QString());
      html += QStringLiteral("</table>");
    }
    QTextDocument source;
    source.setDefaultStyleSheet(QStringLiteral(" td.spacing { padding-bottom:8px; } "));
    QImage mark(12, 12, QImage::Format_RGB32);
    mark.fill(Qt::darkGreen);
    source.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mark.png")), mark);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(5906); // 150 dpi
    device.setDotsPerMeterY(5906);
    const QSize page(1100, 1500);
    const reportPages whole(source, html, &device, page, 1 << 30, 1);
    QImage canvas(1, 1, QImage::Format_RGB32);
    const QPainter::RenderHints hints = QPainter(&canvas).renderHints();
    const reportPages sliced(source, html, &device, page, rows, threads,
                             recorded ? std::optional(hints) : std::nullopt);
    QCOMPARE(sliced.recordedBytes() > 0, recorded);
    // Only the pages kept are recorded.
    QCOMPARE(sliced.pagesRecorded(), recorded ? sliced.count() : 0);
    QCOMPARE(whole.sliceCount(), 1);
    QVERIFY(sliced.sliceCount() > 2);
    QCOMPARE(sliced.count(), whole.count());
    QCOMPARE(sliced.foreseenSlices() > 0, foresees);
    QVERIFY(whole.count() > 30);
    for (int p = 0; p < whole.count(); ++p)
      QVERIFY2(pageImage(sliced, p, page) == pageImage(whole, p, page),
               qPrintable(QStringLiteral("page %1").arg(p + 1)));
    // Only the slice of the page drawn last and those laid out ahead of it
    // stay; going back lays an earlier slice out again, the same.
    QVERIFY(sliced.slicesHeld() <= threads);
    for (int p : {whole.count() / 2, 1, 0})
      QVERIFY2(pageImage(sliced, p, page) == pageImage(whole, p, page),
               qPrintable(QStringLiteral("page %1 again").arg(p + 1)));
  }

  // Slices laid out on worker threads are drawn later, on this thread:
  // when the pool had ended a worker by then (idle for half a minute; here
  // for 20 ms), its font engines went with it, and drawing the text it laid
  // out crashed. Drawn once the workers had time to end, every page is as
  // the whole text laid out here draws it.
  void slicesDrawnAfterTheirWorkersWentIdle() {
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\"><thead><tr><th "
                                  "width=\"50%\">Name</th><th width=\"50%\">Moment "
                                  "(kNm)</th></tr></thead>");
    for (int r = 0; r < 400; ++r)
      html += QStringLiteral("<tr><td>Member %1</td><td><b>%2</b></td></tr>").arg(r).arg(r * 1.5);
    html += QStringLiteral("</table>");
    QTextDocument source;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(5906); // 150 dpi
    device.setDotsPerMeterY(5906);
    const QSize page(1100, 1500);
    const reportPages whole(source, html, &device, page, 1 << 30, 1);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int expiry = pool->expiryTimeout();
    pool->setExpiryTimeout(20);
    const auto restore = qScopeGuard([&] { pool->setExpiryTimeout(expiry); });
    const reportPages sliced(source, html, &device, page, 60, 3);
    QVERIFY(sliced.sliceCount() > 2);
    QThread::msleep(300);
    for (int p = 0; p < whole.count(); ++p)
      QVERIFY2(pageImage(sliced, p, page) == pageImage(whole, p, page),
               qPrintable(QStringLiteral("page %1").arg(p + 1)));
  }

  // A recording holds what changes: a state set again to what it was (as
  // Qt's table drawing does inside each save and restore) adds nothing,
  // and a picture is one operation with one payload, as a rectangle is;
  // the pages replayed are those drawn.
  void recordingsHoldWhatChanges_data() {
    QTest::addColumn<QString>("painting");
    QTest::addColumn<QString>("alike");
    QTest::newRow("states set again") << "rects, saved and set again"
                                      << "rects";
    QTest::newRow("a picture") << "picture"
                               << "rect";
  }
  void recordingsHoldWhatChanges() {
    QFETCH(QString, painting);
    QFETCH(QString, alike);
    QImage picture(16, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QPen pen(Qt::red, 2);
    auto paint = [&](QPainter &p, const QString &what) {
      p.setPen(pen);
      p.setBrush(Qt::yellow);
      if (what == "picture")
        p.drawImage(QRectF(5, 5, 32, 20), picture);
      if (what == "rect")
        p.drawRect(QRectF(5, 5, 32, 20));
      for (int i = 0; what.startsWith("rects") && i < 20; ++i) {
        const bool again = what.contains("again");
        if (again) {
          p.save();
          p.setPen(pen);
          p.setBrush(Qt::yellow);
          p.setTransform(QTransform());
        }
        p.drawRect(QRectF(5 + i * 4, 40, 3, 3 + i));
        if (again)
          p.restore();
      }
    };
    QImage device(200, 100, QImage::Format_RGB32);
    QImage images[2];
    qint64 bytes[2];
    for (int k = 0; k < 2; ++k) {
      pageRecording recording;
      {
        pageRecording::recorder into(recording, &device);
        QPainter p(&into);
        paint(p, k == 0 ? painting : alike);
      }
      bytes[k] = recording.bytes();
      images[k] = QImage(device.size(), QImage::Format_RGB32);
      images[k].fill(Qt::white);
      QPainter p(&images[k]);
      recording.play(&p);
    }
    QImage drawn(device.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
      QPainter p(&drawn);
      paint(p, painting);
    }
    QVERIFY(images[0] == drawn);
    QCOMPARE(bytes[0], bytes[1]);
  }

  // Page heights in steps of a few pixels put every table's end at a
  // page's foot, a little above it and a little below it; the report's
  // names from 8 to 40 characters. On every page, laid out whole and in
  // slices: no title or header without a row after it, no row split
  // across pages, no page of member end forces begun by a member's end B
  // (a row that names no member), nothing drawn over anything else,
  // nothing outside the page, and every number of the tables drawn, whole.
  void pagesShowTablesWhole_data() {
    QTest::addColumn<int>("nameLength");
    for (int length : {8, 16, 24, 40})
      QTest::newRow(qPrintable(QStringLiteral("names of %1").arg(length))) << length;
  }
  void pagesShowTablesWhole() {
    QFETCH(int, nameLength);
    frame_t f(nameLength);
    const QString &html = f.window->reportHtml;
    const QStringList numbers = cellNumbers(html);
    QVERIFY(numbers.size() > 300);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(5906); // 150 dpi
    device.setDotsPerMeterY(5906);
    const QTextDocument &source = *f.window->previewText->document();
    // The width of the printed pages' text, at 150 dpi.
    const double width = std::floor(f.window->odfTextWidth() * 150 / 72);
    QVERIFY(width > 900);
    for (int height = 700; height < 760; height += 2) {
      const QSizeF page(width, height);
      for (int rows : {1 << 30, 10}) {
        const reportPages pages(source, html, &device, page, rows, 2);
        QVERIFY(pages.count() > 2);
        QStringList drawn;
        for (int p = 0; p < pages.count(); ++p) {
          const QString fault = pageFaults(pages, p, device, page, drawn);
          QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("page %1 of %2 pixels, slices of "
                                                              "%3 rows: %4")
                                                   .arg(p + 1)
                                                   .arg(height)
                                                   .arg(rows)
                                                   .arg(fault)));
        }
        QStringList figures;
        for (const QString &text : drawn)
          if (cellNumbers(QStringLiteral("<td>%1</td>").arg(text)).size() == 1)
            figures << text;
        figures.sort();
        QCOMPARE(figures, numbers);
      }
    }
  }

  // The text is laid out when the import's edit is over, never inside it:
  // asked where a block stands in the middle of the edit, Qt lays out
  // tables whose changes it has not been told of yet, and a long export
  // crashed so. The document tells of an edit's changes at its end, before
  // they are laid out: no more blocks have lines then than at the last
  // layout before.
  void laidOutOnlyAfterTheImport() {
    frame_t f(40);
    QTextDocument doc;
    doc.setPageSize(QSizeF(900, 700));
    doc.setTextWidth(900);
    auto withLines = [&] {
      int blocks = 0;
      for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks += b.layout() && b.layout()->lineCount() > 0;
      return blocks;
    };
    int atLayout = -1; // none yet
    QStringList faults;
    connect(doc.documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            [&] { atLayout = withLines(); });
    connect(&doc, &QTextDocument::contentsChange, [&] {
      if (const int now = withLines(); atLayout >= 0 && now > atLayout)
        faults << QStringLiteral("%1 blocks laid out where %2 were").arg(now).arg(atLayout);
    });
    setPagedReportHtml(doc, f.window->reportHtml);
    QVERIFY(atLayout > 0);
    QCOMPARE(faults, QStringList());
  }

  // On the printed pages a word of a table's head (where no long name
  // stands) breaks inside only in a table that would not fit the page
  // otherwise, on pages as wide as the printed text at the printer's
  // resolution and a few pixels wider and narrower (Qt rounds the columns'
  // widths). On those and on pages narrower by tenths, in every table that
  // fits its page with its words whole: a line of a head, or a word the
  // report writes itself in a table's body (a label such as "Density": no
  // entity's name, no digit), that is one word ("Moment-Y" over "(kNm)") is
  // not broken at all, and no line of them begins with a sign ("Moment"
  // over "-Z" reads as minus Z). Every kind of table of a model of every
  // kind.
  void headWordsBreakOnlyWhereTheyMust() {
    scriptedPresenter presenter;
    installReportTableGenerators();
    document doc;
    fillEveryKind(doc);
    addSampleDynamics(doc);
    addSampleResults(doc);
    addSampleModeResults(doc);
    absReport *report = doc.reportModel->createEntity(QStringLiteral("R"));
    for (int i = 0; i < reportTableCount; ++i)
      if (QLatin1String(reportTableNames[i].name) != QLatin1String("// New page"))
        report->appendEntry(QLatin1String(reportTableNames[i].name));
    viewReport window(&doc, nullptr, nullptr, nullptr);
    window.slot_setCurrentIndex(QStringLiteral("R"));
    window.slot_preview();
    const QTextDocument &source = *window.previewText->document();
    // The names of the model's entities: the rest the report writes itself.
    QSet<QString> entityNames;
    for (const modelBaseclass_statics *model : doc.allModels)
      for (int row = 0; row < model->count(); ++row)
        if (const abstractEntity *e = model->entityAt(row))
          entityNames.insert(e->name());
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(23622); // 600 dpi, as the printer
    device.setDotsPerMeterY(23622);
    auto layOut = [&](QTextDocument &d, double width) {
      d.setUndoRedoEnabled(false);
      d.setDefaultFont(source.defaultFont());
      d.setDefaultStyleSheet(source.defaultStyleSheet());
      d.setDefaultTextOption(source.defaultTextOption());
      d.setDocumentMargin(source.documentMargin());
      d.documentLayout()->setPaintDevice(&device);
      d.setTextWidth(width);
      d.setPageSize(QSizeF(width, 6000));
    };
    auto tables = [](const QTextDocument &d) {
      QList<QTextTable *> all;
      for (QTextFrame *frame : d.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
          all << table;
      return all;
    };
    const double printed = std::floor(window.odfTextWidth() * 600 / 72);
    std::vector<double> widths;
    for (double width = printed - 6; width <= printed + 6; ++width)
      widths.push_back(width);
    for (int tenths = 5; tenths < 10; ++tenths)
      widths.push_back(std::floor(printed * tenths / 10));
    int fitting = 0, labels = 0;
    for (const double width : widths) {
      // The tables whose words all fit their columns whole (the preview's
      // words break only between them).
      QTextDocument whole;
      layOut(whole, width);
      whole.setHtml(window.reportHtml);
      QTextDocument paged;
      layOut(paged, width);
      setPagedReportHtml(paged, window.reportHtml);
      const QList<QTextTable *> wholeTables = tables(whole), pagedTables = tables(paged);
      QCOMPARE(pagedTables.size(), wholeTables.size());
      for (qsizetype t = 0; t < pagedTables.size(); ++t) {
        const double room = width - 2 * whole.documentMargin();
        if (whole.documentLayout()->frameBoundingRect(wholeTables[t]).width() > room + 0.5)
          continue;
        ++fitting;
        const QTextTable &table = *pagedTables[t];
        for (QTextBlock block = table.firstCursorPosition().block();
             block.isValid() && block.position() <= table.lastPosition(); block = block.next()) {
          const QString text = block.text();
          const bool head = table.cellAt(block.position()).row() < table.format().headerRowCount();
          const bool label = !head && !text.isEmpty() && !entityNames.contains(text) &&
                             !text.contains(QRegularExpression(QStringLiteral("[0-9\\s]")));
          if (!head && !label)
            continue;
          labels += label;
          QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
          const QTextLayout *layout = block.layout();
          for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int end = line.textStart() + line.textLength();
            if (end <= 0 || end >= text.size() || text[end - 1] == QChar::LineSeparator)
              continue;
            breaks.setPosition(end);
            // The line of the text that the break falls in.
            const qsizetype from = text.lastIndexOf(QChar::LineSeparator, end - 1) + 1;
            qsizetype to = text.indexOf(QChar::LineSeparator, end);
            if (to < 0)
              to = text.size();
            const QString words = text.mid(from, to - from);
            QVERIFY2(
                (breaks.isAtBoundary() || std::abs(width - printed) > 6) &&
                    std::any_of(words.begin(), words.end(), [](QChar c) { return c.isSpace(); }) &&
                    text[end] != u'-' && text[end] != u'+',
                qPrintable(QStringLiteral("\"%1\" broken after \"%2\", pages %3 wide")
                               .arg(text, text.left(end))
                               .arg(width)));
          }
        }
      }
    }
    QVERIFY(fitting > 13 * 10); // most tables fit the page with their words whole
    QVERIFY(labels > 100);
  }
};

ORMO_TEST(tst_reportPages)
#include "tst_reportpages.moc"
