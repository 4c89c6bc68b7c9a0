// The report laid out in slices draws every page as the whole document
// draws it, pixel for pixel, whatever the slice size: also where Qt carries
// a page break over into a lower first row (rows whose cells differ in
// padding), which a slice cannot start with; and again when drawn out of
// order, with one slice laid out at a time.
#include "ormotest.h"

#include "reports/reportpages.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

namespace {
QImage pageImage(const reportPages &pages, int page, const QSize &size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  pages.draw(&painter, page);
  return image;
}
} // namespace

class tst_reportPages : public QObject {
  Q_OBJECT
private slots:
  void slicesDrawTheWholePages_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("one row") << 1;
    QTest::newRow("100 rows") << 100;
  }
  void slicesDrawTheWholePages() {
    QFETCH(int, rows);
    QString html;
    for (int t = 0; t < 3; ++t) {
      html += QStringLiteral("<p>Table %1</p><table width=\"100%\" cellspacing=\"0\"><thead><tr>"
                             "<th colspan=\"3\"><p>Title</p></th></tr><tr><th width=\"30%\">A</th>"
                             "<th width=\"30%\">B</th><th width=\"40%\">C</th></tr></thead>")
                  .arg(t);
      for (int r = 0; r < 700; ++r)
        html += QStringLiteral("<tr><td class=\"%1\">%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(r % 2 ? QStringLiteral("spacing") : QString())
                    .arg(r)
                    .arg(r * 3)
                    .arg(t);
      html += QStringLiteral("</table>");
    }
    QTextDocument source;
    source.setDefaultStyleSheet(QStringLiteral(" td.spacing { padding-bottom:8px; } "));
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(5906); // 150 dpi
    device.setDotsPerMeterY(5906);
    const QSize page(1100, 1500);
    const reportPages whole(source, html, &device, page, 1 << 30);
    const reportPages sliced(source, html, &device, page, rows);
    QCOMPARE(whole.sliceCount(), 1);
    QVERIFY(sliced.sliceCount() > 2);
    QCOMPARE(sliced.count(), whole.count());
    QVERIFY(whole.count() > 30);
    for (int p = 0; p < whole.count(); ++p)
      QVERIFY2(pageImage(sliced, p, page) == pageImage(whole, p, page),
               qPrintable(QStringLiteral("page %1").arg(p + 1)));
    // Only the slice of the page drawn last stays laid out; going back lays
    // an earlier slice out again, the same.
    QCOMPARE(sliced.slicesHeld(), 1);
    for (int p : {whole.count() / 2, 1, 0})
      QVERIFY2(pageImage(sliced, p, page) == pageImage(whole, p, page),
               qPrintable(QStringLiteral("page %1 again").arg(p + 1)));
  }
};

ORMO_TEST(tst_reportPages)
#include "tst_reportpages.moc"
