// A report's HTML set with the rows of its long tables made directly gives
// the document setHtml gives: the same text with its frame marks, the same formats of
// blocks, fragments, cells and tables, and the same pages pixel for pixel,
// drawn from the document and through the report's pages in one slice and
// in many, the words of the cells kept whole alike. HTML whose rows do not
// repeat the way the direct way needs is imported whole.
#include "ormotest.h"

#include "entities/markup.h"
#include "reports/reporthtmlimport.h"
#include "reports/reportpages.h"
#include "reports/reporttables.h"
#include "reports/viewreport.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <functional>
#include <memory>

namespace {
using W = reportTableWriter;

// Layouts, blank images and page offsets all use this one size, so a page fills its image exactly.
const QSizeF pageSize(900, 600);

// A table as the report writes it: title, header row and n rows.
QString table(const QString &title, int n, const std::function<QStringList(int)> &cellsOf,
              const QString &subtitle = QString()) {
  // There are five headings and five widths, so cellsOf has to return five cells for every row.
  QString html =
      W::tableOpen(title,
                   {QStringLiteral("Member"), QStringLiteral("Node A"), QStringLiteral("Node B"),
                    QStringLiteral("Section<br>type"), QStringLiteral("Length<br>(m)")},
                   {20, 20, 20, 20, 20}, subtitle);
  for (int i = 0; i < n; ++i)
    html += W::tableRow(cellsOf(i), W::spacedRow(i));
  return html + W::tableClose();
}

// Row 3 gives M4, N2, N3, T1 and the number 3.75. Names count from 1 while rows count from 0,
// which matters to the fixtures that search for M4 and M7.
QStringList plainRow(int i) {
  return {QStringLiteral("M%1").arg(i + 1), QStringLiteral("N%1").arg(i / 2 + 1),
          QStringLiteral("N%1").arg(i / 2 + 2), QStringLiteral("T1"), W::numericCell(i * 1.25)};
}

// The break before it starts a new page. The image is found through the resource that prepare adds
// to a document under the same name.
QString picture() {
  return QStringLiteral("<div style=\"page-break-before:always;\"><img align=\"center\" "
                        "src=\"mark.png\"/></div>");
}

// Maps a name from the test's data to HTML. The fixtures start from plain rows and bend them in
// one respect, so a failing name tells which kind of content is treated differently.
QString fixture(const QString &name) {
  if (name == "plain rows")
    return table("Members", 60, plainRow);
  if (name == "coloured cells")
    return table("Members", 60, [](int i) {
      QStringList cells = plainRow(i);
      // The three conditions have different periods and so also meet in one row: 10 leaves 1 when
      // divided by 3, 2 by 4 and 3 by 7, so row 10 has marks in three cells.
      if (i % 3 == 1)
        cells[4].prepend(QStringLiteral("|H|"));
      if (i % 4 == 2)
        cells[0].prepend(QStringLiteral("|L|"));
      if (i % 7 == 3)
        cells[1].prepend(QStringLiteral("|H||L|"));
      return cells;
    });
  if (name == "pictures")
    return picture() + table("Members", 40, plainRow) + picture() + table("Nodes", 30, plainRow);
  if (name == "a picture in a cell") // made whole: the import makes a frame for it
    return table("Members", 40, [](int i) {
      QStringList cells = plainRow(i);
      if (i % 4 == 1)
        cells[3] = QStringLiteral("<img src=\"mark.png\"/>");
      return cells;
    });
  if (name == "long names")
    return table("Members", 40, [](int i) {
      QStringList cells = plainRow(i);
      // Row 6 meets all three conditions. Wrapped cells make rows taller and shift the page
      // breaks, and the last condition brings in named, decimal and hexadecimal character
      // references.
      if (i % 3 == 0)
        cells[0] = QStringLiteral("A long member name that wraps in its cell %1").arg(i);
      if (i % 5 == 1)
        cells[1] = QStringLiteral("Averyveryverylongnamewithoutanyspace%1").arg(i);
      if (i % 4 == 2)
        cells[3] = QStringLiteral("S&amp;P &lt;x&gt; &quot;q&quot; &#124;%1&nbsp;&#x41;").arg(i);
      return cells;
    });
  if (name == "empty cells")
    return table("Members", 40, [](int i) {
      QStringList cells = plainRow(i);
      // The empty cells wander from row to row: row 0 clears cells 1 and 3, row 1 clears 2 and 4,
      // row 2 clears 3. Row 5 is empty throughout.
      for (int c = 1 + i % 3; c < 5; c += 2)
        cells[c].clear();
      if (i % 6 == 5)
        cells = QStringList(5, QString());
      return cells;
    });
  if (name == "an empty last cell first") // a removed sample row must leave it as it was
    return table("Members", 40, [](int i) {
      QStringList cells = plainRow(i);
      if (i == 0)
        cells[4].clear();
      return cells;
    });
  if (name == "undefined references")
    return table("Members", 40, [](int i) {
      QStringList cells = plainRow(i);
      // The undefined reference stands in cell 2 of even rows and in cell 3 of odd ones.
      cells[2 + i % 2] = undefinedMarkup;
      return cells;
    });
  if (name == "first slice with headings")
    return QStringLiteral("<p align=\"center\" class=\"title\">Report R</p>") + picture() +
           table("Members", 30, plainRow) +
           QStringLiteral("<p style=\"page-break-after:always;\">&nbsp;</p>");
  if (name == "last slice with headings") {
    // A slice continuing a table: its head, its last rows, the next tables.
    const QString whole = table("Members", 50, plainRow);
    // headEnd and rows are offsets into the whole text. The head is joined to the text from entry
    // 25 on, and the rows in between are left out. front() needs at least one table to be found.
    const reportHtmlTable t = reportHtmlTables(whole).front();
    return whole.left(t.headEnd) + whole.mid(t.rows[25]) + picture() +
           table("Member End Forces", 4, plainRow) +
           table("Displacements", 20, plainRow, QStringLiteral("Combination 'ULS'")) +
           QStringLiteral("<p>The end.</p>");
  }
  if (name == "units") // words Qt would break after a slash or a dash, kept whole
    return table("Members", 40, [](int i) {
      QStringList cells = plainRow(i);
      const char *const units[] = {"kN/mm<sup>2</sup>",
                                   "kg/m<sup>3</sup>",
                                   "x10<sup>-6</sup>/K",
                                   "kN/m",
                                   "M-1/2",
                                   "1.5e-06",
                                   "-0.25"};
      // Odd rows take the unit in cell 3, even rows in cell 4. As there are seven units, an odd
      // number, each one reaches both cells within 14 rows: the first is in cell 4 of row 0 and in
      // cell 3 of row 7.
      cells[i % 2 ? 3 : 4] = QLatin1String(units[i % 7]);
      return cells;
    });
  // The text searched for must be the cell exactly as W::tableRow writes it. If that markup
  // changes, nothing is replaced, the table stays plain and the test fails on its direct flag.
  if (name == "a row with a span") // made whole
    return table("Members", 30, plainRow)
        .replace(QStringLiteral("<td class=\"dataNorm\" align=\"right\">M4</td>"),
                 QStringLiteral("<td rowspan=\"2\">M4</td>"));
  if (name == "spaces a cell drops") // made whole
    return table("Members", 30, plainRow)
        .replace(QStringLiteral("<td class=\"dataNorm\" align=\"right\">M7</td>"),
                 QStringLiteral("<td>  M7</td>"));
  // An unknown name gives an empty string, which the test reports as a failure before it compares
  // anything.
  return QString();
}

// What differs between the documents' frames, blocks and fragments.
QString difference(QTextDocument &a, QTextDocument &b) {
  // Comes first because the raw text holds the block and frame separators. Once it is equal, both
  // documents have the same number of blocks, and the loop over the blocks can end on x alone.
  if (a.toRawText() != b.toRawText())
    return QStringLiteral("text");
  // A std::function, because the lambda has to call itself for the child frames.
  std::function<QString(QTextFrame *, QTextFrame *)> frames = [&](QTextFrame *x, QTextFrame *y) {
    if (x->frameFormat().properties() != y->frameFormat().properties())
      return QStringLiteral("frame at %1").arg(x->firstPosition());
    auto *tx = qobject_cast<QTextTable *>(x);
    auto *ty = qobject_cast<QTextTable *>(y);
    // The negations compare whether each frame is a table, not the pointers, which differ in any
    // case. Rows and columns are read only when both are tables.
    if (!tx != !ty || (tx && (tx->rows() != ty->rows() || tx->columns() != ty->columns())))
      return QStringLiteral("table at %1").arg(x->firstPosition());
    // Testing tx in the condition skips the loop for a frame that is no table. The sizes were
    // compared above, so each cell of x has a counterpart in y.
    for (int r = 0; tx && r < tx->rows(); ++r)
      for (int c = 0; c < tx->columns(); ++c) {
        const QTextTableCell cx = tx->cellAt(r, c);
        const QTextTableCell cy = ty->cellAt(r, c);
        if (cx.format().properties() != cy.format().properties() ||
            cx.firstPosition() != cy.firstPosition() || cx.rowSpan() != cy.rowSpan() ||
            cx.columnSpan() != cy.columnSpan())
          return QStringLiteral("cell %1, %2").arg(r).arg(c);
      }
    const QList<QTextFrame *> cx = x->childFrames();
    const QList<QTextFrame *> cy = y->childFrames();
    if (cx.size() != cy.size())
      return QStringLiteral("frames in frame at %1").arg(x->firstPosition());
    // Goes depth first and stops at the first difference. The equal sizes checked above keep cy[i]
    // in range.
    for (qsizetype i = 0; i < cx.size(); ++i)
      if (const QString d = frames(cx[i], cy[i]); !d.isEmpty())
        return d;
    return QString();
  };
  if (const QString d = frames(a.rootFrame(), b.rootFrame()); !d.isEmpty())
    return d;
  // Fragments of one format in a row are one run.
  auto runs = [](const QTextBlock &block) {
    QList<std::pair<QString, QMap<int, QVariant>>> list;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const auto properties = it.fragment().charFormat().properties();
      if (!list.isEmpty() && list.back().second == properties)
        list.back().first += it.fragment().text();
      else
        list.append({it.fragment().text(), properties});
    }
    return list;
  };
  for (QTextBlock x = a.begin(), y = b.begin(); x.isValid(); x = x.next(), y = y.next())
    if (x.blockFormat().properties() != y.blockFormat().properties() ||
        x.charFormat().properties() != y.charFormat().properties() || runs(x) != runs(y))
      return QStringLiteral("block at %1").arg(x.position());
  return QString();
}

// A new QImage holds undefined pixels, so without the fill equal pages could compare as different.
// The resolution is the one the test's layouts use, so text is painted at the size it was
// measured.
QImage blankPage() {
  QImage image(pageSize.toSize(), QImage::Format_RGB32);
  image.setDotsPerMeterX(5906); // 150 dpi
  image.setDotsPerMeterY(5906);
  image.fill(Qt::white);
  return image;
}

// Pages lie below one another in document coordinates. For page 2 the painter moves up by 1200 and
// the strip from 1200 to 1800 is drawn, which lands on 0 to 600 of the image.
QImage pageOf(QTextDocument &doc, int p) {
  QImage image = blankPage();
  QPainter painter(&image);
  painter.translate(0, -p * pageSize.height());
  doc.drawContents(&painter, QRectF(QPointF(0, p * pageSize.height()), pageSize));
  return image;
}

// Paints on the same kind of blank image as the overload for a document, so that the two results
// can be compared with ==.
QImage pageOf(const reportPages &pages, int p) {
  QImage image = blankPage();
  QPainter painter(&image);
  pages.draw(&painter, p);
  return image;
}
} // namespace

class tst_reportHtmlImport : public QObject {
  Q_OBJECT
private slots:
  // The second column is the value setReportHtml is expected to return for the fixture.
  void sameDocumentAndPages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("direct"); // rows made directly
    for (const char *name : {"plain rows", "coloured cells", "pictures", "long names",
                             "empty cells", "undefined references", "first slice with headings",
                             "last slice with headings", "an empty last cell first", "units"})
      QTest::newRow(name) << QString::fromLatin1(name) << true;
    QTest::newRow("a row with a span") << "a row with a span" << false;
    QTest::newRow("spaces a cell drops") << "spaces a cell drops" << false;
    QTest::newRow("a picture in a cell") << "a picture in a cell" << false;
  }
  // The document set by setHtml and then marked by keepCellWordsWhole is the standard. The
  // directly made one is compared with it in structure and then page by page, next the report's
  // pages with a paged document, and last the made document without its marks with a plain import.
  // That last step alters made, so it has to follow the drawing of its pages.
  void sameDocumentAndPages() {
    QFETCH(QString, name);
    QFETCH(bool, direct);
    const QString html = fixture(name);
    QVERIFY(!html.isEmpty());
    QImage mark(40, 12, QImage::Format_RGB32);
    mark.fill(Qt::darkGreen);
    // Nothing is painted on this image. One pixel is enough, as it only lends the layouts its
    // resolution.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(5906);
    device.setDotsPerMeterY(5906);
    // Has to run before the HTML is set: Qt applies the default style sheet while it reads HTML
    // and does not restyle content already there.
    auto prepare = [&](QTextDocument &doc) {
      doc.setUndoRedoEnabled(false);
      doc.setDefaultStyleSheet(viewReport::previewStyleSheet());
      QTextOption option = doc.defaultTextOption();
      option.setWrapMode(QTextOption::WordWrap);
      doc.setDefaultTextOption(option);
      doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mark.png")), mark);
    };
    // Also runs before the HTML is set, so the page size has to survive the import. Without a page
    // size there would be no division into pages to compare.
    auto layOut = [&](QTextDocument &doc) {
      doc.documentLayout()->setPaintDevice(&device);
      doc.setTextWidth(pageSize.width());
      doc.setPageSize(pageSize);
    };
    QTextDocument imported;
    prepare(imported);
    layOut(imported);
    imported.setHtml(html);
    keepCellWordsWhole(imported);
    QTextDocument made;
    prepare(made);
    layOut(made);
    const bool madeDirectly = setReportHtml(made, html);
    QCOMPARE(difference(imported, made), QString());
    // Equal documents would not show that the rows were made directly, because importing the HTML
    // whole gives the same result. This check tells the two ways apart.
    QCOMPARE(madeDirectly, direct);

    const int pages = imported.pageCount();
    // With a single page, no row would be tested at a page break.
    QVERIFY(pages >= 2);
    QCOMPARE(made.pageCount(), pages);
    for (int p = 0; p < pages; ++p)
      QVERIFY2(pageOf(made, p) == pageOf(imported, p),
               qPrintable(QStringLiteral("page %1").arg(p)));
    // The pages of the report, as the text set the way they lay it out:
    // slices of 20 rows begin and end inside the tables.
    QTextDocument paged;
    prepare(paged);
    layOut(paged);
    setPagedReportHtml(paged, html);
    // Gets the settings but no HTML from the test, since reportPages is handed the HTML itself.
    QTextDocument source;
    prepare(source);
    // The first limit is far above the rows of any fixture, so everything falls into one slice.
    // With 20, a table of 60 rows is cut in several places, and the pages must still come out the
    // same.
    for (const int rows : {1 << 30, 20}) {
      const reportPages laidOut(source, html, &device, pageSize, rows, 2);
      QCOMPARE(laidOut.count(), paged.pageCount());
      for (int p = 0; p < laidOut.count(); ++p)
        QVERIFY2(pageOf(laidOut, p) == pageOf(paged, p),
                 qPrintable(QStringLiteral("page %1 in slices of %2 rows").arg(p).arg(rows)));
    }
    // Without the marks, the document is the one setHtml makes.
    keepCellWordsWhole(made, false);
    QTextDocument plain;
    prepare(plain);
    layOut(plain);
    plain.setHtml(html);
    QCOMPARE(difference(plain, made), QString());
    QCOMPARE(made.toHtml(), plain.toHtml());
  }

  // Rows of one kind whose later cells read otherwise in the HTML than as
  // written: the import gives what setHtml gives, made whole where needed.
  void laterRowsReadAsSetHtmlReads_data() {
    // td is the opening tag of the second cell, first its content in row 0 and later its content
    // in the rows after that.
    QTest::addColumn<QString>("td");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("later");
    const QString plain = QStringLiteral("<td>");
    const QString styled = QStringLiteral("<td class=\"dataNorm\" align=\"right\">");
    const QString preLine = QStringLiteral("<td style=\"white-space:pre-line\">");
    // The length counts the characters between the ampersand and the semicolon: #0000065 has 8,
    // and one more zero makes the 9 of the next case. Both stand for code 65, the letter A.
    QTest::newRow("a code of 8 characters") << plain << "x"
                                            << "a&#0000065;b";
    QTest::newRow("a code of 9 characters") << plain << "x"
                                            << "a&#00000065;b";
    QTest::newRow("a hexadecimal code of 9 characters") << plain << "x"
                                                        << "a&#x0000041;b";
    // 128, 150 and 159 are control codes in Unicode, but HTML reads them by the Windows-1252 page
    // as the euro sign, the en dash and a Y with diaeresis.
    QTest::newRow("codes of the Windows page") << styled << "x"
                                               << "&#128;&#150;&#x9F;";
    QTest::newRow("a code after a blank") << styled << "x"
                                          << "&# 66;";
    // QChar counts the em space as a space, yet it is not among the blanks that HTML collapses.
    QTest::newRow("an em space") << plain << "x" << QStringLiteral("\u2003M19");
    QTest::newRow("a trailing blank, then doubled") << plain << "x "
                                                    << "a  b";
    QTest::newRow("a trailing blank, then leading") << plain << "x "
                                                    << " ab";
    // pre-line keeps line breaks but still collapses runs of blanks, so these cases repeat the
    // question of blanks under another white-space mode.
    QTest::newRow("a trailing blank, then doubled, pre-line") << preLine << "x "
                                                              << "a  b";
    QTest::newRow("a leading blank, then doubled, pre-line") << preLine << " x"
                                                             << "a  b";
    QTest::newRow("doubled, then doubled and both ends") << styled << "x  y"
                                                         << " a  b ";
  }
  void laterRowsReadAsSetHtmlReads() {
    QFETCH(QString, td);
    QFETCH(QString, first);
    QFETCH(QString, later);
    QString html = QStringLiteral("<table><thead><tr><th>A</th><th>B</th></tr></thead>");
    // Row 0 gets the first content and the 19 rows after it the later one. Whatever is concluded
    // from the first row is thereby tried on rows that read differently.
    for (int i = 0; i < 20; ++i)
      html += QStringLiteral("<tr><td>r%1</td>%2%3</td></tr>").arg(i).arg(td, i ? later : first);
    html += QStringLiteral("</table>");
    QTextDocument imported;
    QTextDocument made;
    for (QTextDocument *doc : {&imported, &made})
      doc->setDefaultStyleSheet(viewReport::previewStyleSheet());
    imported.setHtml(html);
    keepCellWordsWhole(imported);
    // The returned flag is not checked, because here either way is accepted as long as the
    // documents agree.
    setReportHtml(made, html);
    QCOMPARE(difference(imported, made), QString());
  }
};

ORMO_TEST(tst_reportHtmlImport)
#include "tst_reporthtmlimport.moc"
