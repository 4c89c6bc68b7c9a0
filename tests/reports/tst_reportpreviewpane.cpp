// A long report's preview holds only slices of it around what is shown. A
// person paging through it, stepping line by line, jumping to its end and
// paging back, and selecting and copying text there sees and copies what
// the whole text shows at the same place, pixel for pixel; a new width
// lays the slices out again and still shows the report's own rows; a stale
// preview's placeholder ends the slices; an export writes the whole report.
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
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QWheelEvent>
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

// The nodes' table as the report writes it: two halves beside each other,
// the gap between them cells of the head that span every row.
QString nodesInTwoHalves(int n) {
  const QStringList block{"Node", "X (m)", "Y (m)", "Z (m)", "Support"};
  return W::tableOpen(QStringLiteral("Nodes"), W::twoHalfHeaders(block, n),
                      {10, 9, 9, 9, 10, 5, 10, 9, 9, 9, 11}) +
         W::twoHalfRows(n, int(block.size()),
                        [](int i) {
                          return QStringList{
                              QStringLiteral("N%1").arg(i + 1), W::numericCell(i % 40 * 0.5),
                              W::numericCell(-i / 40 * 0.25), W::numericCell(i * 0.1),
                              i % 3 ? QString() : QStringLiteral("Fixed")};
                        }) +
         W::tableClose();
}

// A table of 400 rows alike: a name that wraps in a narrow pane, numbers.
QString likeRows() {
  QString html = W::tableOpen(QStringLiteral("Members"), {"Name", "X", "Y", "Z"}, {40, 20, 20, 20});
  for (int i = 0; i < 400; ++i)
    html += W::tableRow({QStringLiteral("Member %1 of the upper storey's frame").arg(i + 1000),
                         W::numericCell(1.5), W::numericCell(-2.25), W::numericCell(3)},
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
  // Empty lines left out: an empty cell spanning rows (the gap between two
  // halves) holds its line in the middle of the rows it spans, which a
  // slice ends sooner; nothing of it shows.
  QStringList lines;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    if (!block.text().isEmpty() && layout->blockBoundingRect(block).intersects(shown))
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

  // A table in two halves is cut into slices too, each slice's head
  // spanning its own rows: paged through from the top, the report shows
  // what the whole text shows, page by page.
  void twoHalvesCut() {
    const reportTableGenerator plain =
        setReportTableGenerator(2, [](reportTableContext &, abstractEntity *,
                                      const reportGroupFilter &) { return nodesInTwoHalves(337); });
    const auto restore = qScopeGuard([&] { setReportTableGenerator(2, plain); });
    fixture_t f;
    // Columns wide enough for what they hold: a column a cell widens is
    // widened in that cell's slice only.
    f.window->resize(900, 560);
    f.preview(false);
    std::vector<view_t> whole;
    for (int page = 0; page < 14; ++page) {
      whole.push_back(viewOf(*f.pane));
      f.keys({Qt::Key_PageDown});
    }
    f.preview(true);
    // 170 rows of nodes cut 16 times, 263 members 26 times.
    QCOMPARE(f.pane->sliceCount(), 43);
    for (int page = 0; page < 14; ++page) {
      const view_t sliced = viewOf(*f.pane);
      QVERIFY(sliced.text.count(u'\n') > 10);
      QCOMPARE(sliced.text, whole[std::size_t(page)].text);
      QVERIFY2(sliced.image == whole[std::size_t(page)].image, qPrintable(QString::number(page)));
      f.keys({Qt::Key_PageDown});
    }
  }

  // A drag over the middle of the report selects, and Ctrl+C copies, what
  // the same drag over the whole text does; and so does a click, paging on
  // by clicks under the scroll bar's handle (other slices come to be held)
  // and a shift-click there; a drag, then paging far on, so that none of
  // the selected rows is held any more; and Ctrl+A selects the whole report.
  void selectsAndCopiesWhatTheWholeTextDoes_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("pages");
    QTest::newRow("a drag") << "drag" << 0;
    QTest::newRow("a drag, then paged far on") << "drag" << 8;
    QTest::newRow("click, shift-click") << "clicks" << 0;
    QTest::newRow("click, page on, shift-click") << "clicks" << 3;
    QTest::newRow("select all") << "all" << 0;
  }
  void selectsAndCopiesWhatTheWholeTextDoes() {
    QFETCH(QString, how);
    QFETCH(int, pages);
    fixture_t f;
    QString copied[2];
    int moved[2] = {0, 0};
    for (const bool sliced : {false, true}) {
      f.preview(sliced);
      // Into the second table: a selection from one table into another
      // takes the first table's rows to its start, of which the slices
      // hold only some.
      f.keys(times(12, Qt::Key_PageDown));
      QWidget *port = f.pane->viewport();
      moved[sliced] = f.pane->heldFirst();
      if (how == "drag") {
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
        QTest::mouseMove(port, QPoint(200, 150));
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(300, 160));
        f.keys(times(pages, Qt::Key_PageDown));
      } else if (how == "clicks") {
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
        QScrollBar *bar = f.pane->verticalScrollBar();
        for (int p = 0; p < pages; ++p)
          QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                            QPoint(bar->width() / 2, bar->height() - 24));
        QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 160));
      } else {
        const int value = f.pane->verticalScrollBar()->value();
        QTest::keyClick(f.pane, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.pane->verticalScrollBar()->value(), value);
      }
      moved[sliced] -= f.pane->heldFirst();
      // Paged far on, the selected rows are not held: nothing is marked.
      if (sliced && how == "drag" && pages > 0)
        QVERIFY(!f.pane->textCursor().hasSelection());
      QApplication::clipboard()->clear();
      QTest::keyClick(f.pane, Qt::Key_C, Qt::ControlModifier);
      copied[sliced] = QApplication::clipboard()->text();
    }
    QVERIFY2(copied[0].count(QLatin1Char('\n')) > 5, qPrintable(copied[0]));
    QCOMPARE(copied[1], copied[0]);
    QCOMPARE(moved[1] != 0, pages > 0);
  }

  // Narrower, or zoomed in with Ctrl and the wheel, the slices are laid out
  // again: paging down from there and going to the end show what the whole
  // text shows after the same change.
  void newWidthOrFont_data() {
    QTest::addColumn<bool>("zoom");
    QTest::newRow("narrower") << false;
    QTest::newRow("zoomed in") << true;
  }
  void newWidthOrFont() {
    QFETCH(bool, zoom);
    fixture_t f;
    view_t views[2][2];
    for (const bool sliced : {false, true}) {
      f.preview(sliced);
      f.keys(times(2, Qt::Key_PageDown));
      const QFont before = f.pane->document()->defaultFont();
      if (zoom) {
        QWidget *port = f.pane->viewport();
        const QPointF at(100, 100);
        QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &wheel);
      } else {
        f.window->resize(520, 560);
      }
      QCOMPARE(f.pane->document()->defaultFont() != before, zoom);
      f.pane->document()->documentLayout()->documentSize();
      QCoreApplication::processEvents();
      f.keys({Qt::Key_Home});
      f.keys(times(6, Qt::Key_PageDown));
      views[sliced][0] = viewOf(*f.pane);
      f.keys({Qt::Key_End});
      views[sliced][1] = viewOf(*f.pane);
      f.window->resize(640, 560);
      f.pane->zoomOut(zoom ? 1 : 0);
    }
    for (int i = 0; i < 2; ++i) {
      QVERIFY(views[0][i].text.count(u'\n') > 10);
      QCOMPARE(views[1][i].text, views[0][i].text);
      QVERIFY2(views[1][i].image == views[0][i].image, qPrintable(QString::number(i)));
    }
  }

  // A drag of the scroll bar's handle to the middle of a report of like
  // rows shows the rows the whole text shows at the same place (the
  // heights of the slices not laid out yet are learnt from those that
  // were); also after the pane was made wider, where rows of names that
  // wrapped take one line: heights learnt before then no longer count.
  void handleDraggedToTheMiddle_data() {
    QTest::addColumn<bool>("wider");
    QTest::newRow("as first shown") << false;
    QTest::newRow("wider") << true;
  }
  void handleDraggedToTheMiddle() {
    QFETCH(bool, wider);
    const reportTableGenerator nodes =
        setReportTableGenerator(2, [](reportTableContext &, abstractEntity *,
                                      const reportGroupFilter &) { return QString(); });
    const reportTableGenerator members =
        setReportTableGenerator(3, [](reportTableContext &, abstractEntity *,
                                      const reportGroupFilter &) { return likeRows(); });
    const auto restore = qScopeGuard([&] {
      setReportTableGenerator(2, nodes);
      setReportTableGenerator(3, members);
    });
    fixture_t f;
    QString shown[2];
    int value = 0;
    for (const bool sliced : {true, false}) {
      f.preview(sliced);
      if (wider) {
        f.keys(times(3, Qt::Key_PageDown));
        f.window->resize(1200, 560);
        f.pane->document()->documentLayout()->documentSize();
        QCoreApplication::processEvents();
        f.keys({Qt::Key_Home});
      }
      QScrollBar *bar = f.pane->verticalScrollBar();
      if (sliced) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        const QPoint from =
            bar->style()
                ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
                .center();
        const QPoint to(from.x(), bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(bar, (from + to) / 2);
        QTest::mouseMove(bar, to);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
        value = bar->value();
        QVERIFY(f.pane->heldFirst() > 10);
      } else {
        bar->setValue(value);
      }
      QVERIFY2(value > bar->maximum() / 3, qPrintable(QString::number(value)));
      QCoreApplication::processEvents();
      // The first cell of the row in the middle of the view.
      const QTextCursor middle = f.pane->cursorForPosition(f.pane->viewport()->rect().center());
      const QTextTable *rows = middle.currentTable();
      QVERIFY(rows);
      shown[sliced] =
          rows->cellAt(rows->cellAt(middle).row(), 0).firstCursorPosition().block().text();
      f.window->resize(640, 560);
    }
    QVERIFY(shown[0].startsWith(QStringLiteral("Member ")));
    QCOMPARE(shown[1], shown[0]);
  }

  // A stale preview shows its placeholder, whole: paging no longer brings
  // slices back, and there is nothing held to export in their place.
  void staleSlicesGo() {
    fixture_t f;
    f.preview(true);
    QVERIFY(f.pane->sliceCount() > 30);
    emit f.doc.signal_modelChanged();
    f.keys(times(3, Qt::Key_PageDown));
    QCOMPARE(f.pane->sliceCount(), 0);
    QVERIFY(f.pane->toPlainText().startsWith(QStringLiteral("Preview appears here")));
    QVERIFY(!f.pane->wholeDocument());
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
