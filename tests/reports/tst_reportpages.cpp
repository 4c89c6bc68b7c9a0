// The report laid out in slices draws every page as the whole document
// draws it, pixel for pixel, whatever the slice size: also where Qt carries
// a page break over into a lower first row (rows whose cells differ in
// padding), which a slice cannot start with; and again when drawn out of
// order, with only a few slices laid out at a time. Slices laid out on
// worker threads, some of them from where the pages before are foreseen to
// end, draw the same pages as slices laid out one after the other; so do
// pages recorded on those threads while they are counted, and replayed.
#include "ormotest.h"

#include "reports/reportpages.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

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
};

ORMO_TEST(tst_reportPages)
#include "tst_reportpages.moc"
