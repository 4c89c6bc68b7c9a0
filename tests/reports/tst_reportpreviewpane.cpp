// A long report's preview holds only slices of it around what is shown. A
// person paging through it, stepping line by line, jumping to its end and
// paging back, and selecting and copying text there sees and copies what
// the whole text shows at the same place, pixel for pixel; a new width
// lays the slices out again and still shows the report's own rows; an
// export writes the whole report.
#include "ormotest.h"

#include "document/document.h"
#include "entities/absreport.h"
#include "models/modelmiscshells.h"
#include "reports/reportgenerators.h"
#include "reports/viewreport.h"
#include "scriptedpresenter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

namespace {
using W = reportTableWriter;

// A table in the report tables' markup, its rows in groups of five.
QString table(const QString &title, int rows) {
  QString html = W::tableOpen(title, {"Name", "X", "Y", "Z"}, {25, 25, 25, 25});
  for (int i = 0; i < rows; ++i)
    html +=
        W::tableRow({QStringLiteral("%1%2").arg(title.left(1)).arg(i + 1), W::numericCell(i * 0.5),
                     W::numericCell(-i * 0.25), W::numericCell(i * 1000.125)},
                    W::spacedRow(i));
  return html + W::tableClose();
}

struct view_t {
  QImage image;
  QString text; // of the lines the view shows, one a line
};

view_t viewOf(reportPreviewPane &pane) {
  QCoreApplication::processEvents();
  QTextDocument *doc = pane.document();
  QAbstractTextDocumentLayout *layout = doc->documentLayout();
  layout->documentSize(); // all laid out
  const QRectF shown(0, pane.verticalScrollBar()->value(), pane.viewport()->width(),
                     pane.viewport()->height());
  QStringList lines;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    if (layout->blockBoundingRect(block).intersects(shown))
      lines << block.text();
  return {pane.viewport()->grab().toImage(), lines.join(u'\n')};
}

struct fixture_t {
  scriptedPresenter presenter;
  document doc;
  std::unique_ptr<viewReport> window;
  reportPreviewPane *pane = nullptr;

  fixture_t() {
    absReport *report = doc.reportModel->createEntity(QStringLiteral("R"));
    report->contents = QStringList{"Statistics", "Nodes", "// New page", "Members"};
    window = std::make_unique<viewReport>(&doc, nullptr, nullptr, nullptr);
    window->resize(640, 560);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
      qFatal("the window was not shown");
    window->slot_setCurrentIndex(QStringLiteral("R"));
    pane = window->previewText;
  }
  // The preview built by the button, whole or in slices of 10 rows; the
  // whole text laid out to its end (else its end is an estimate).
  void preview(bool sliced) {
    pane->sliceRows = 10;
    pane->wholeSlices = sliced ? 0 : 1 << 30;
    QTest::mouseClick(window->previewButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    pane->document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
  }
  void keys(const QList<int> &keys) {
    for (const int key : keys)
      QTest::keyClick(pane, Qt::Key(key));
  }
};

QList<int> times(int n, int key) {
  return QList<int>(n, key);
}

} // namespace

class tst_reportPreviewPane : public QObject {
  Q_OBJECT
  reportTableGenerator before[3];

private slots:
  void initTestCase() {
    const int rows[3] = {0, 137, 263};
    for (int i = 0; i < 3; ++i)
      before[i] = setReportTableGenerator(
          i < 1 ? 0 : i + 1,
          [i, n = rows[i]](reportTableContext &, abstractEntity *, const reportGroupFilter &) {
            return i == 0 ? QStringLiteral("<p>A model of some size, in words.</p>")
                          : table(i == 1 ? QStringLiteral("Nodes") : QStringLiteral("Members"), n);
          });
  }
  void cleanupTestCase() {
    for (int i = 0; i < 3; ++i)
      setReportTableGenerator(i < 1 ? 0 : i + 1, before[i]);
  }

  void showsWhatTheWholeTextShows_data() {
    QTest::addColumn<QList<int>>("keys");
    // Reached from the end, the place can be a part of a pixel from where
    // the whole text has it (the heights above are estimates): the same
    // rows, not the same pixels.
    QTest::addColumn<bool>("samePixels");
    QTest::newRow("top") << QList<int>() << true;
    QTest::newRow("paged to the middle") << times(6, Qt::Key_PageDown) << true;
    QTest::newRow("paged on, then line by line")
        << times(9, Qt::Key_PageDown) + times(7, Qt::Key_Down) << true;
    QTest::newRow("end") << QList<int>{Qt::Key_End} << true;
    QTest::newRow("back up from the end")
        << QList<int>{Qt::Key_End} + times(5, Qt::Key_PageUp) << false;
    QTest::newRow("down, end, home")
        << times(3, Qt::Key_PageDown) + QList<int>{Qt::Key_End, Qt::Key_Home} << true;
  }
  void showsWhatTheWholeTextShows() {
    QFETCH(QList<int>, keys);
    QFETCH(bool, samePixels);
    fixture_t f;
    f.preview(false);
    QCOMPARE(f.pane->sliceCount(), 0);
    f.keys(keys);
    const view_t whole = viewOf(*f.pane);
    const QString wholeText = f.pane->toPlainText();

    f.preview(true);
    QVERIFY(f.pane->sliceCount() > 30);
    f.keys(keys);
    const view_t sliced = viewOf(*f.pane);
    QVERIFY(f.pane->heldEnd() - f.pane->heldFirst() < f.pane->sliceCount() / 4);
    QVERIFY(f.pane->toPlainText().size() < wholeText.size() / 2);
    QVERIFY(whole.text.count(u'\n') > 20);
    QCOMPARE(sliced.text, whole.text);
    if (samePixels)
      QVERIFY(sliced.image == whole.image);
  }

  // A drag over the middle of the report selects, and Ctrl+C copies, what
  // the same drag over the whole text does.
  void selectsAndCopiesWhatTheWholeTextDoes() {
    fixture_t f;
    QString copied[2];
    for (const bool sliced : {false, true}) {
      f.preview(sliced);
      f.keys(times(7, Qt::Key_PageDown));
      QWidget *port = f.pane->viewport();
      QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
      QTest::mouseMove(port, QPoint(200, 150));
      QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
      QApplication::clipboard()->clear();
      QTest::keyClick(f.pane, Qt::Key_C, Qt::ControlModifier);
      copied[sliced] = QApplication::clipboard()->text();
    }
    QVERIFY2(copied[0].count(QLatin1Char('\n')) > 5, qPrintable(copied[0]));
    QCOMPARE(copied[1], copied[0]);
  }

  // Narrower, the slices are laid out again: the view still shows rows of
  // the report in their order, and the end is still the report's end.
  void newWidth() {
    fixture_t f;
    f.preview(false);
    const QString wholeText = f.pane->toPlainText();
    f.keys({Qt::Key_End});
    const QString wholeEnd = viewOf(*f.pane).text;
    f.preview(true);
    f.keys(times(8, Qt::Key_PageDown));
    f.window->resize(520, 560);
    view_t narrower = viewOf(*f.pane);
    QVERIFY(narrower.text.count(u'\n') > 10);
    QVERIFY2(wholeText.contains(narrower.text), qPrintable(narrower.text));
    f.window->resize(640, 560);
    f.keys({Qt::Key_End});
    QCOMPARE(viewOf(*f.pane).text, wholeEnd);
  }

  // Exporting writes the whole report, not the slices the pane holds.
  void exportWritesTheWholeReport() {
    fixture_t f;
    f.preview(false);
    const QString wholeText = f.pane->toPlainText();
    f.preview(true);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.html"));
    viewReport::setExportFileChooser([&](QWidget *, const QString &) { return name; });
    QVERIFY(f.window->slot_exportPdf());
    viewReport::setExportFileChooser(nullptr);
    QTextDocument written;
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    written.setHtml(QString::fromUtf8(file.readAll()));
    QCOMPARE(written.toPlainText(), wholeText);
  }
};

ORMO_TEST(tst_reportPreviewPane)
#include "tst_reportpreviewpane.moc"
