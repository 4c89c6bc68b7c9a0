// Page templates and page ranges: the variant chosen by the page's aspect,
// where the template's fields land on the page, what a page shows, and the
// pages and page numbers of one print run.

#include "app/pagetemplate.h"
#include "entities/absresource.h"
#include "entities/abssheet.h"
#include "ormotest.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>

namespace {
// No artwork of its own: a template given this path is expected to load the -portrait or the
// -landscape file of that name, by the page's shape.
const QString builtIn = QStringLiteral(":/report-default.svg");

// Bounds of the pixels of one colour, or an empty rectangle.
QRect colourBounds(const QImage &image, const std::function<bool(QRgb)> &match) {
  // Starts as a null rectangle, which a union ignores, so the first match sets the bounds and
  // later ones widen them.
  QRect found;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixel(x, y)))
        found |= QRect(x, y, 1, 1);
  return found;
}
// Pure red counts as dark too, since its qGray() is 87. The dark searches are therefore made on
// pages without a logo or in fields clear of it.
bool dark(QRgb c) {
  return qGray(c) < 128;
}
// Blended edge pixels are left out: red half over white is about (255, 127, 127) and fails the
// green and blue limits. The logo checks allow one pixel for this.
bool red(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// A page of the given size, white, painted by the template.
QImage paintedPage(const pageTemplate_t &page, const QSize &size, const pageRange_t &range,
                   const absTitle *title, const QString &file, bool numbering) {
  QImage image(size, QImage::Format_RGB32);
  // A new QImage has undefined pixels; unfilled, they could be taken for ink.
  image.fill(Qt::white);
  QPainter painter(&image);
  page.paintPage(&painter, range, title, file, numbering);
  return image;
}
} // namespace

// The folder lives as long as the test object. initTestCase() fills it once, and the rows of
// chosenVariant() read it through inDir(); the other tests use the built-in templates.
class tst_pagetemplate : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

  // Copies of the built-in templates under other names, in the folder.
  QString inDir(const QString &path) {
    // "@up.SVG" becomes up.SVG in the temporary folder; a path without the @, such as a resource
    // path, passes unchanged.
    return path.startsWith(QLatin1Char('@')) ? dir.filePath(path.mid(1)) : path;
  }

private slots:
  void initTestCase() {
    const QString portrait = QStringLiteral(":/report-default-portrait.svg");
    const QString landscape = QStringLiteral(":/report-default-landscape.svg");
    // The artwork's width tells which file was loaded: 672.31 for portrait, 980.56 for landscape.
    // plain.svg is portrait artwork with no variants beside it, and frame.xml is landscape
    // artwork. There is no up.SVG at all, only up-landscape.SVG, so that row can be valid only if
    // the variant is found in spite of the upper-case ending.
    QVERIFY(QFile::copy(portrait, dir.filePath(QStringLiteral("plain.svg"))));
    QVERIFY(QFile::copy(landscape, dir.filePath(QStringLiteral("up-landscape.SVG"))));
    QVERIFY(QFile::copy(landscape, dir.filePath(QStringLiteral("frame.xml"))));
  }

  void chosenVariant_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("page");
    // The shape of the page, not of the artwork. plain.svg on an 800 x 600 page gives true with
    // the portrait width, and frame.xml on 600 x 800 gives false with the landscape width.
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("groupWidth"); // of the loaded artwork, user units
    QTest::newRow("portrait") << builtIn << QSize(600, 800) << false << true << 672.31;
    QTest::newRow("landscape") << builtIn << QSize(800, 600) << true << true << 980.56;
    QTest::newRow("square is portrait") << builtIn << QSize(700, 700) << false << true << 672.31;
    QTest::newRow("upper-case ending")
        << QStringLiteral("@up.SVG") << QSize(800, 600) << true << true << 980.56;
    QTest::newRow("without .svg, unchanged")
        << QStringLiteral("@frame.xml") << QSize(600, 800) << false << true << 980.56;
    QTest::newRow("no variant, the path itself")
        << QStringLiteral("@plain.svg") << QSize(800, 600) << true << true << 672.31;
    QTest::newRow("missing") << QStringLiteral(":/nothing.svg") << QSize(600, 800) << false << false
                             << 0.0;
  }
  void chosenVariant() {
    QFETCH(QString, path);
    QFETCH(QSize, page);
    const pageTemplate_t t(inDir(path), QRect(QPoint(0, 0), page));
    QTEST(t.landscape, "landscape");
    QTEST(t.isValid(), "valid");
    QFETCH(double, groupWidth);
    QVERIFY2(std::abs(t.groupBounds.width() - groupWidth) < 0.02,
             qPrintable(QString::number(t.groupBounds.width())));
    // A template that did not load must still answer: nothing to draw in, scale 0, and exactly
    // QRect() for a field, which is stricter than merely empty.
    if (!t.isValid()) {
      QVERIFY(t.contentRect.isEmpty());
      QCOMPARE(t.scale, 0.0);
      QCOMPARE(t.mapFrame(QStringLiteral("frameContent")), QRect());
    }
  }

  // Every field of the template lands where its bounds, scaled from the
  // artwork's corner, put it: the group centred across the page and a third
  // of the way down the spare height.
  void fieldsOnThePage_data() {
    QTest::addColumn<QRect>("page");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QRectF>("bounds"); // of the element, user units
    const QRect a4(0, 0, 4760, 6814);   // an A4 page rectangle at 600 dpi
    const QRect wide(0, 0, 6814, 4760);
    QTest::newRow("content") << a4 << "frameContent" << QRectF(63.78, 166.54, 616.54, 814.96);
    QTest::newRow("page number") << a4 << "textPageNumber" << QRectF(595.98, 992.83, 104.90, 16.32);
    QTest::newRow("title 3") << a4 << "textTitle_3" << QRectF(42.84, 99.78, 491.88, 13.28);
    QTest::newRow("logo") << a4 << "userLogo" << QRectF(542.13, 40.75, 159.45, 77.95);
    QTest::newRow("wide content") << wide << "frameContent"
                                  << QRectF(63.78, 166.54, 924.80, 506.69);
    QTest::newRow("wide file name") << wide << "fileName" << QRectF(42.97, 124.41, 966.42, 13.33);
    QTest::newRow("wide title 0") << wide << "textTitle_0" << QRectF(42.93, 46.48, 799.55, 13.41);
    QTest::newRow("missing") << a4 << "nothing" << QRectF();
  }
  // Works out the layout a second time from fixed numbers and compares the template's own results
  // with it, first the scale and the drawing's corner, then the field.
  void fieldsOnThePage() {
    QFETCH(QRect, page);
    QFETCH(QString, id);
    QFETCH(QRectF, bounds);
    const pageTemplate_t t(builtIn, page);
    QVERIFY(t.isValid());
    const bool wide = page.width() > page.height();
    // Written out instead of taken from t.groupBounds, so that a wrongly measured group cannot
    // cancel itself out. The corner matters as much as the size, as fields are placed relative to
    // it.
    const QRectF group =
        wide ? QRectF(35.90, 35.99, 980.56, 672.20) : QRectF(35.89, 35.89, 672.31, 980.55);
    // The smaller ratio wins, so that the group fits both ways. On the A4 page these are 4759 /
    // 673.31 = 7.068 and 6813 / 981.55 = 6.941, so the height decides. The group becomes 4667 x
    // 6806 pixels, which leaves 93 across and 8 down, and its corner lands near (46, 2).
    const double scale = std::min((page.width() - 1) / (group.width() + 1),
                                  (page.height() - 1) / (group.height() + 1));
    QVERIFY(std::abs(t.scale - scale) < 1e-4);
    const int w = int(std::lround(group.width() * scale));
    const int h = int(std::lround(group.height() * scale));
    QVERIFY(std::abs(t.drawingRect.left() - (page.width() - w) / 2) <= 1);
    QVERIFY(std::abs(t.drawingRect.top() - (page.height() - h) / 3) <= 1);
    const QRect got = t.mapFrame(id);
    // An id the template does not have must give an empty rectangle; there is no position left to
    // compare.
    if (bounds.isEmpty()) {
      QVERIFY(got.isEmpty());
      return;
    }
    // The group's corner is subtracted first, as the artwork does not start at 0. For the A4
    // content frame, 63.78 - 35.89 = 27.89 units make 194 pixels, so its left edge lies near 46 +
    // 194 = 240.
    const QRect want(t.drawingRect.left() + int(std::lround((bounds.x() - group.x()) * scale)),
                     t.drawingRect.top() + int(std::lround((bounds.y() - group.y()) * scale)),
                     int(std::lround(bounds.width() * scale)),
                     int(std::lround(bounds.height() * scale)));
    // Each edge and size is rounded by itself, so one pixel of difference is allowed in each.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    QVERIFY2(near(got.left(), want.left()) && near(got.top(), want.top()) &&
                 near(got.width(), want.width()) && near(got.height(), want.height()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(got.left())
                            .arg(got.top())
                            .arg(got.width())
                            .arg(got.height())));
    if (id == QLatin1String("frameContent"))
      QCOMPARE(t.contentRect, got);
  }

  // What a page shows: the frame always, the number only when numbering,
  // the title lines only with entries, the logo fitted into its frame and
  // centred along its other side.
  void paintedFields() {
    // The image has the size of the page given to the template, so rectangles from mapFrame() can
    // be used directly to cut pieces out of the painted image.
    const QSize size(744, 1052);
    const pageTemplate_t t(builtIn, QRect(QPoint(0, 0), size));
    QVERIFY(t.isValid());
    const pageRange_t range(0, 0, false, 3, 1, QStringLiteral("%1 of %2"));
    const QRect numberRect = t.mapFrame(QStringLiteral("textPageNumber"));
    const QRect titleRect = t.mapFrame(QStringLiteral("textTitle_1"));
    const QRect logoRect = t.mapFrame(QStringLiteral("userLogo"));
    const QRect contentRect = t.contentRect;
    const auto inkIn = [](const QImage &image, const QRect &r) {
      return !colourBounds(image.copy(r), dark).isEmpty();
    };

    const QImage bare = paintedPage(t, size, range, nullptr, QString(), false);
    QVERIFY(!colourBounds(bare, dark).isEmpty()); // the frame
    QVERIFY(!inkIn(bare, numberRect));
    QVERIFY(!inkIn(bare, titleRect));
    // Two pixels are left out on each side so that the line of the frame itself does not count as
    // content.
    QVERIFY(!inkIn(bare, contentRect.adjusted(2, 2, -2, -2)));
    QVERIFY(inkIn(paintedPage(t, size, range, nullptr, QString(), true), numberRect));

    absResource wideLogo(QStringLiteral("W"));
    // The logo's frame is 159.45 x 77.95 units, about 2:1 and here some 171 x 83 pixels. This 3:1
    // image is limited by the width and comes out about 171 x 57; the square one is limited by the
    // height, about 83 x 83. Between them they test both directions of fitting.
    QImage wideImage(300, 100, QImage::Format_RGB32);
    wideImage.fill(Qt::red);
    wideLogo.setImage(wideImage);
    absResource squareLogo(QStringLiteral("S"));
    QImage squareImage(100, 100, QImage::Format_RGB32);
    squareImage.fill(Qt::red);
    squareLogo.setImage(squareImage);

    absTitle title(QStringLiteral("T"));
    const QImage noLines = paintedPage(t, size, range, &title, QString(), false);
    QVERIFY(!inkIn(noLines, titleRect));
    QVERIFY(colourBounds(noLines, red).isEmpty()); // no image, no logo
    // Two pairs of label and value: textTitle_1 must get ink, while textTitle_3 is beyond them and
    // stays blank.
    title.entries = QStringList{QStringLiteral("Job"), QStringLiteral("J1"),
                                QStringLiteral("Client"), QStringLiteral("C")};
    title.logo = &wideLogo;
    const QImage withWide = paintedPage(t, size, range, &title, QString(), false);
    QVERIFY(inkIn(withWide, titleRect));
    QVERIFY(!inkIn(withWide, t.mapFrame(QStringLiteral("textTitle_3"))));
    const QRect wideDrawn = colourBounds(withWide, red);
    QVERIFY(std::abs(wideDrawn.width() - logoRect.width()) <= 1);
    QVERIFY(std::abs(wideDrawn.height() - logoRect.width() / 3) <= 1);
    QVERIFY(std::abs(wideDrawn.center().y() - logoRect.center().y()) <= 1);

    title.logo = &squareLogo;
    const QRect squareDrawn =
        colourBounds(paintedPage(t, size, range, &title, QString(), false), red);
    QVERIFY(std::abs(squareDrawn.height() - logoRect.height()) <= 1);
    QVERIFY(std::abs(squareDrawn.width() - logoRect.height()) <= 1);
    QVERIFY(std::abs(squareDrawn.center().x() - logoRect.center().x()) <= 1);
    // The logos are locals that title only points to; the pointer is cleared before they and title
    // are destroyed.
    title.logo = nullptr;
  }

  // The pages a run prints in order, and the number each shows.
  void pagesOfARun_data() {
    // from and to count pages from 1, and 0 to 0 prints them all. The number shown is firstNumber
    // + page - 1, and the total is that of the document's last page, not of the run: pages 2 to 3
    // of four read "2 of 4" and "3 of 4".
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("firstNumber");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("count");
    const QString of = QStringLiteral("%1 of %2");
    QTest::newRow("all of three") << 0 << 0 << false << 3 << 1 << of
                                  << QStringList{"1 of 3", "2 of 3", "3 of 3"} << 3;
    // The total is the number of the last page, so a page never exceeds it.
    QTest::newRow("starting at 3")
        << 0 << 0 << false << 3 << 3 << of << QStringList{"3 of 5", "4 of 5", "5 of 5"} << 3;
    QTest::newRow("from five") << 0 << 0 << false << 3 << 5 << QStringLiteral("%1")
                               << QStringList{"5", "6", "7"} << 3;
    QTest::newRow("first page 0") << 0 << 0 << false << 2 << 0 << QStringLiteral("%1")
                                  << QStringList{"0", "1"} << 2;
    QTest::newRow("pages 2 to 3") << 2 << 3 << false << 4 << 1 << of
                                  << QStringList{"2 of 4", "3 of 4"} << 2;
    QTest::newRow("last page first")
        << 0 << 0 << true << 3 << 1 << of << QStringList{"3 of 3", "2 of 3", "1 of 3"} << 3;
    // The range is cut first and then reversed: pages 2 to 4 of nine print as 4, 3, 2.
    QTest::newRow("last first, range")
        << 2 << 4 << true << 9 << 1 << QStringLiteral("%1") << QStringList{"4", "3", "2"} << 3;
    QTest::newRow("one page") << 0 << 0 << false << 1 << 1 << of << QStringList{"1 of 1"} << 1;
    QTest::newRow("a % beyond the markers")
        << 0 << 0 << false << 1 << 1 << QStringLiteral("%3 %1") << QStringList{"%3 1"} << 1;
  }
  void pagesOfARun() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, lastFirst);
    QFETCH(int, pages);
    QFETCH(int, firstNumber);
    QFETCH(QString, format);
    QFETCH(QStringList, texts);
    pageRange_t range(from, to, lastFirst, pages, firstNumber, format);
    QTEST(range.count, "count");
    QStringList seen;
    // A new range already stands on its first page, so the text is read before next() is called.
    do {
      seen << range.pageNumberText();
      // Ends the loop at the first page too many, even if next() went on returning true.
      QVERIFY(seen.size() <= texts.size());
    } while (range.next());
    QCOMPARE(seen, texts);
    // printed counts the steps taken, not the pages: a run of three pages ends with 2.
    QCOMPARE(range.printed, texts.size() - 1);
    QVERIFY(!range.next()); // stays at its end
    QCOMPARE(range.pageNumberText(), texts.last());
  }
};

ORMO_TEST(tst_pagetemplate)
#include "tst_pagetemplate.moc"
