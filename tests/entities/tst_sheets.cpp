/*
 * Checks paper formats and fitting of drawing sheets, and the defaults and references of styles
 * and title blocks. A sheet's format and its size affect each other: choosing a named format sets
 * the size, and typing a different size makes the format custom. The fitting tests build on that
 * size, since its proportions decide the result. Title blocks and logos are held by reference, so
 * the tests also destroy them while still in use.
 */
#include "ormotest.h"

#include "entities/absresource.h"
#include "entities/abssheet.h"

#include <QFontMetrics>
#include <memory>

class tst_sheets : public QObject {
  Q_OBJECT

private slots:
  void paperFormats_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("A4 Landscape") << "A4 Landscape" << 1 << 297 << 210;
    // The larger sizes are whole multiples of A4: 4 x 210 = 840 and 2 x 297 = 594 here, 4 x 297 =
    // 1188 for A0.
    QTest::newRow("A1 Landscape") << "A1 Landscape" << 4 << 840 << 594;
    QTest::newRow("A0 Portrait") << "A0 Portrait" << 10 << 840 << 1188;
    QTest::newRow("Letter") << "Letter" << 11 << 216 << 279;
    QTest::newRow("Window") << "Window" << 0 << 0 << 0;
    // neither changes the sizes set before
    QTest::newRow("Custom") << "Custom" << 0 << 123 << 45;
    // Names are matched with their case, so this one is unknown. It ends at index 0 like "Window",
    // but keeps 123 by 45 instead of clearing the size.
    QTest::newRow("unknown") << "a4 landscape" << 0 << 123 << 45;
  }
  void paperFormats() {
    QFETCH(QString, format);
    QFETCH(int, index);
    QFETCH(int, width);
    QFETCH(int, height);
    absSheet s(QStringLiteral("Sheet 1"));
    // The sizes go in before the format, because typing one afterwards would turn the format into
    // the custom one.
    s.setPaperWidth(123);
    s.setPaperHeight(45);
    s.setPaperFormat(format);
    QCOMPARE(s.paperFormat, index);
    QCOMPARE(s.paperWidth, width);
    QCOMPARE(s.paperHeight, height);
    QCOMPARE(absSheet::paperFormatNames().size(), 13);
    QCOMPARE(absSheet::paperFormatNames().at(12), QString("Custom"));
  }

  // A typed size makes the format custom; a negative one is its magnitude.
  void typedPaperSizes() {
    absSheet s(QStringLiteral("Sheet 1"));
    QCOMPARE(s.position, -1);
    s.setPaperFormat("A3 Portrait");
    s.setPaperWidth(-300);
    QCOMPARE(s.paperWidth, 300);
    QCOMPARE(s.paperFormat, absSheet::customFormat);
    QCOMPARE(absSheet::paperFormatNames().at(s.paperFormat), QString("Custom"));
    s.setPaperFormat("A4 Landscape");
    s.setPaperHeight(210); // the stored value: the format stays
    QCOMPARE(s.paperFormat, 1);
    // Zero is stored as typed and, being different from 210, counts as a custom size.
    s.setPaperHeight(0);
    QCOMPARE(s.paperFormat, absSheet::customFormat);
    QCOMPARE(s.paperHeight, 0);
  }

  void fitting_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("landscape in a square")
        << "A4 Landscape" << QSize(1000, 1000) << QSize(1000, 707);
    QTest::newRow("landscape in a wide area")
        << "A4 Landscape" << QSize(1000, 500) << QSize(707, 500);
    // The height limits: 500 x 210 / 297 = 353.5, which is rounded up to 354 and not cut off.
    QTest::newRow("portrait in a wide area")
        << "A4 Portrait" << QSize(1000, 500) << QSize(354, 500);
    // A window has no proportions of its own and takes the whole area.
    QTest::newRow("window") << "Window" << QSize(640, 480) << QSize(640, 480);
  }
  void fitting() {
    QFETCH(QString, format);
    QFETCH(QSize, area);
    QFETCH(QSize, fitted);
    absSheet s(QStringLiteral("Sheet 1"));
    s.setPaperFormat(format);
    QCOMPARE(s.fitSize(area), fitted);
  }

  void fittingToAReference() {
    absSheet s(QStringLiteral("Sheet 1"));
    // A reference with a zero or negative side has no usable proportions, so the whole area is
    // returned. The 2:1 reference further down gives 300 by 150 in a 300 square.
    QCOMPARE(s.fitSizeTo(QSize(0, 100), QSize(300, 200)), QSize(300, 200));
    QCOMPARE(s.fitSizeTo(QSize(-1, -1), QSize(300, 200)), QSize(300, 200));
    QCOMPARE(s.fitSizeTo(QSize(200, 100), QSize(300, 300)), QSize(300, 150));
    // a sheet with a paper size keeps its own aspect
    s.setPaperFormat("A4 Landscape");
    QCOMPARE(s.fitSizeTo(QSize(10, 10), QSize(1000, 1000)), QSize(1000, 707));
  }

  void titleBlockFollowsItsTitle() {
    absSheet s(QStringLiteral("Sheet 1"));
    auto t = std::make_unique<absTitle>(QStringLiteral("T1"));
    s.setTitleBlock(t.get());
    QVERIFY(t->hasDependant(&s));
    // Destroying the title clears the sheet's pointer at once, without the update queue being run.
    t.reset();
    QVERIFY(!s.titleBlock);
  }

  void styleDefaults() {
    absStyle s(QStringLiteral("Style 1"));
    QCOMPARE(s.constructionColour.color, QColor(0, 170, 255, 160));
    QCOMPARE(s.variableColour.color, QColor(255, 85, 127, 160));
    QCOMPARE(s.inkColour.color, QColor(0, 0, 0, 255));
    QCOMPARE(s.textFont.family(), QString("Helvetica"));
    QCOMPARE(s.textFont.pointSize(), 10);
    QVERIFY(s.textMetrics);
    QCOMPARE(s.inkWidth, 0.5);
    QCOMPARE(s.leaderGap, 1.5);
    QCOMPARE(s.arrowSize, 3.0);
    s.setPattern({5, 2.5});
    // The length of a pattern is the sum of its parts, 5 + 2.5, and an empty pattern gives 0.
    QCOMPARE(s.patternLength, 7.5);
    s.setPattern({});
    QCOMPARE(s.patternLength, 0.0);
    QFont big(QStringLiteral("Helvetica"), 40);
    s.setFont(big);
    // The metrics must be renewed together with the font; those of the 10 point default would give
    // a different height.
    QCOMPARE(s.textMetrics->height(), QFontMetrics(big).height());
  }

  void titles() {
    absTitle t(QStringLiteral("T1"));
    auto logo = std::make_unique<absResource>(QStringLiteral("Logo"));
    t.appendEntry("Project");
    t.appendEntry("Drawing 1");
    t.setImage(logo.get());
    QCOMPARE(t.entries, (QStringList{"Project", "Drawing 1"}));
    QVERIFY(logo->hasDependant(&t));
    // Clearing drops the entries and the logo, and also withdraws the title from the logo's
    // dependants.
    t.clear();
    QVERIFY(t.entries.isEmpty());
    QVERIFY(!t.logo);
    QVERIFY(!logo->hasDependant(&t));
    // Attached again so that the other way of losing a logo is covered: its destruction must clear
    // the pointer.
    t.setImage(logo.get());
    logo.reset();
    QVERIFY(!t.logo);
  }
};

ORMO_TEST(tst_sheets)
#include "tst_sheets.moc"
