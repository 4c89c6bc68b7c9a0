// The picture of the current sheet outside the program (printing and PDF
// export, read back from the PDF written; clipboard image) and the camera
// commands (choosing, running, photographing, recording a film), on the
// real main window with the file and print dialogs answered by the test and
// the outside film converter stood in for by a small program.

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "app/pagetemplate.h"
#include "app/printers.h"
#include "appsettings.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/abssheet.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objdimension.h"
#include "entities/objnode.h"
#include "entities/objtext.h"
#include "entities/viewpoint.h"
#include "models/displaysettings.h"
#include "models/modeldrawing.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelsection.h"
#include "models/modelsectiontype.h"
#include "models/modelsheetshells.h"
#include "journey.h"
#include "ormotest.h"
#include "pdfreader.h"
#include "scriptedpresenter.h"
#include "world/film.h"
#include "world_filmstandin.h"
#include "world/worldwidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPrinter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <memory>

namespace {
// The printer the system offers, or none, while it lives.
struct printerProbe {
  explicit printerProbe(bool installed) {
    setPrinterProbe([installed] { return installed; });
  }
  ~printerProbe() { setPrinterProbe(nullptr); }
};

bool isBackground(QRgb c) {
  return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

// A shown main window with a new model holding one member along x, seen
// from (0, 0, -12); its file dialog answers from a list.
struct shell_t {
  std::unique_ptr<mainWindow> window;
  QStringList chosen;
  QStringList captions, directories, filters;
  explicit shell_t(bool started = true) {
    window = std::make_unique<mainWindow>();
    window->chooseFileName = [this](mainWindow::fileDialog_t, const QString &caption,
                                    const QString &directory, const QString &filter) {
      captions << caption;
      directories << directory;
      filters << filter;
      return chosen.isEmpty() ? QString() : chosen.takeFirst();
    };
    if (!started)
      return;
    window->slot_fileNew();
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The new model's axes and planes, shown on its sheet, would cross the
    // picture's middle column: only the member is drawn.
    view()->settings()->flag[displaySettings::constructions] = false;
    view()->settings()->flag[displaySettings::planes] = false;
    objMember *m = doc()->memberModel->createEntity(QStringLiteral("M"));
    m->setNodeA(node("A", vector3(-3, 0, 0)));
    m->setNodeB(node("B", vector3(3, 0, 0)));
    entityUpdater().flushPendingUpdates();
    QTRY_COMPARE(view()->movesLeft(), 0);
    view()->setView(vector3(0, 0, -12), vector3(0, 0, 0));
  }
  document *doc() const { return window->doc; }
  QString status() const { return window->statusBar()->currentMessage(); }
  worldWidget *view() const { return window->currentWorldWidget(); }
  absSheet *sheet() const { return window->sheetOf(view()); }
  objNode *node(const char *name, const vector3 &at) {
    objNode *n = doc()->nodeModel->createEntity(QString::fromLatin1(name));
    n->setPosition(at);
    return n;
  }
  // The view at a size of its own, its sheet with the paper given (0 by 0:
  // none).
  void setSheet(const QSize &viewSize, const QSize &paper) {
    sheet()->paperWidth = paper.width();
    sheet()->paperHeight = paper.height();
    view()->setPaper(paper.width(), paper.height(), sheet()->name());
    view()->setFixedSize(viewSize);
    QTRY_COMPARE(view()->size(), viewSize);
  }
  absCamera *camera(const QString &name) { return doc()->cameraModel->createEntity(name); }
  // A camera flying the eye from (0, 0, -12) to (0, 2, -12) in one second,
  // looking at the member.
  absCamera *flight(const QString &name) {
    groupGroup *eye = doc()->groupModel->createEntity(QStringLiteral("Eye"));
    groupGroup *look = doc()->groupModel->createEntity(QStringLiteral("Look"));
    node("E1", vector3(0, 0, -12))->joinGroup(eye);
    node("E2", vector3(0, 2, -12))->joinGroup(eye);
    node("L1", vector3(0, 0, 0))->joinGroup(look);
    node("L2", vector3(0, 1, 0))->joinGroup(look);
    entityUpdater().flushPendingUpdates();
    absCamera *c = camera(name);
    c->setMode(absCamera::modeGroups);
    c->setPositionGroup(eye);
    c->setFocusGroup(look);
    c->period = 1000;
    return c;
  }
};

// The sheet exported by Export PDF... to the file chosen, read back.
pdfFile exportedPdf(shell_t &s, const QString &file) {
  exportDirectory = QFileInfo(file).absolutePath();
  s.chosen << file;
  s.window->actionExportPDF->trigger();
  // The picture of a large page is larger than images are read by default.
  const int limit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(0);
  pdfFile pdf(file);
  QImageReader::setAllocationLimit(limit);
  return pdf;
}

// Whether anything is drawn down the middle column within 8 pixels of y.
bool drawnNear(const QImage &image, int y) {
  for (int dy = -8; dy <= 8; ++dy)
    if (!isBackground(image.pixel(image.width() / 2, y + dy)))
      return true;
  return false;
}

// The content frame of the page template on the printer's page as it is.
QRect contentFrame(QPrinter *printer) {
  const pageTemplate_t frame(QStringLiteral(":/report-default.svg"),
                             printer->pageRect(QPrinter::DevicePixel).toRect().normalized());
  return frame.contentRect;
}

// The one page of a sheet's PDF: of the size given (points), the sheet's
// picture of the aspect given centred in the content frame, the page text
// holding the texts given.
void checkSheetPage(const QString &file, QPrinter *printer, const QSize &pageSize,
                    const QSize &sheet, const QStringList &texts) {
  const pdfFile pdf(file);
  QVERIFY(pdf.isPdf());
  QCOMPARE(pdf.pageCount, 1);
  QCOMPARE(pdf.pages.size(), 1);
  const pdfFile::page_t &page = pdf.pages[0];
  QCOMPARE(page.size.toSize(), pageSize);
  QCOMPARE(page.images.size(), 1);
  const pdfFile::image_t &image = page.images[0];
  const QRect frame = contentFrame(printer);
  const QRectF placed = image.placed;
  QCOMPARE(QSizeF(image.width, image.height), placed.size());
  QVERIFY(std::abs(image.width * sheet.height() - image.height * sheet.width()) <=
          std::max(sheet.width(), sheet.height()));
  QVERIFY2(QRectF(frame).contains(placed), qPrintable(QStringLiteral("%1 %2 %3 %4 in %5 %6 %7 %8")
                                                          .arg(placed.x())
                                                          .arg(placed.y())
                                                          .arg(placed.width())
                                                          .arg(placed.height())
                                                          .arg(frame.x())
                                                          .arg(frame.y())
                                                          .arg(frame.width())
                                                          .arg(frame.height())));
  // Filling the frame's width or height (but for about one pixel of the
  // sheet), centred in both.
  const double pixel = placed.width() / sheet.width();
  QVERIFY(frame.width() - placed.width() <= pixel + 2 ||
          frame.height() - placed.height() <= pixel + 2);
  QVERIFY(std::abs(placed.center().x() - QRectF(frame).center().x()) <= 1.5);
  QVERIFY(std::abs(placed.center().y() - QRectF(frame).center().y()) <= 1.5);
  // The picture shows the member across its middle (the reader decodes
  // the pictures of A4 pages).
  if (pageSize.width() * pageSize.height() <= 842 * 595) {
    QCOMPARE(image.pixels.size(), QSize(image.width, image.height));
    QVERIFY(drawnNear(image.pixels, image.height / 2));
    QVERIFY(!drawnNear(image.pixels, image.height / 5));
  }
  const QString all = page.texts.join(QLatin1Char('|'));
  for (const QString &t : texts)
    QVERIFY2(page.texts.contains(t), qPrintable(t + QStringLiteral(" in ") + all));
}

bool near(const vector3 &a, const vector3 &b) {
  return (a - b).length() < 1e-3;
}

// The mean colour of the area of an image.
QRgb meanColour(const QImage &image, const QRect &area) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      sum[0] += qRed(c);
      sum[1] += qGreen(c);
      sum[2] += qBlue(c);
      ++n;
    }
  return n ? qRgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)) : qRgb(0, 0, 0);
}

// Pure reds and magentas: nothing on a sheet is drawn in them.
bool redOrMagenta(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 80 && (qBlue(c) < 80 || qBlue(c) > 200);
}

// The paper of a sheet's tab picture in the view's own orientation: the
// tab shows the square picture turned a quarter clockwise at half its
// side, the paper centred in it with the view's proportions.
QImage tabPaper(const QImage &tab, const QSize &fitted) {
  const QImage upright =
      tab.transformed(QTransform().rotate(-90)).convertToFormat(QImage::Format_RGB32);
  const int side = upright.width();
  QSize paper(side, side);
  if (fitted.width() >= fitted.height())
    paper.setHeight(std::max(1, int(std::lround(double(side) * fitted.height() / fitted.width()))));
  else
    paper.setWidth(std::max(1, int(std::lround(double(side) * fitted.width() / fitted.height()))));
  return upright.copy(
      QRect(QPoint((side - paper.width()) / 2, (side - paper.height()) / 2), paper));
}

// The box of the dark pixels (lines and texts of the drawing) in an area.
QRect darkBox(const QImage &image, const QRect &area) {
  QRect box;
  const QRect within = area.intersected(image.rect());
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qRed(c) < 120 && qGreen(c) < 120 && qBlue(c) < 120)
        box |= QRect(x, y, 1, 1);
    }
  return box;
}

// Sizes drawn on a picture of a sheet, each in parts of the picture's
// width: the width of a dimension line, the height of its label (which
// stands over the line) and of a text. The places are given in parts of the
// picture's width and height.
struct drawnSizes_t {
  double line = 0, label = 0, text = 0;
  drawnSizes_t(const QImage &picture, const QPointF &onLine, const QPointF &labelAt,
               const QPointF &textAt) {
    const int w = picture.width(), h = picture.height();
    auto at = [&](const QPointF &part) { return QPoint(int(part.x() * w), int(part.y() * h)); };
    const QPoint l = at(onLine), b = at(labelAt), t = at(textAt);
    const QRect stroke = darkBox(picture, QRect(l.x() - w / 200, l.y() - h / 20, w / 100, h / 10));
    const QRect over = darkBox(
        picture, QRect(b.x() - w / 10, b.y() - h / 10, w / 5, stroke.top() - b.y() + h / 10));
    const QRect note = darkBox(picture, QRect(t.x() - w / 100, t.y() - h / 20, w / 10, h / 10));
    line = double(stroke.height()) / w;
    label = double(over.height()) / w;
    text = double(note.height()) / w;
  }
};
} // namespace

class tst_sheetPictures : public QObject {
  Q_OBJECT
  std::unique_ptr<scratchSettings> scratch;
  QTemporaryDir temp;
  QByteArray keptTemp;
  QString keptFilmDirectory, keptExportDirectory;

private slots:
  void initTestCase() {
    QVERIFY(temp.isValid());
    keptTemp = qgetenv("TMPDIR");
    keptFilmDirectory = filmDirectory;
    keptExportDirectory = exportDirectory;
  }
  void init() {
    scratch = std::make_unique<scratchSettings>();
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
  }
  void cleanup() {
    scratch.reset();
    filmDirectory = keptFilmDirectory;
    exportDirectory = keptExportDirectory;
    QFile::remove(filmConverter::programPath());
    if (keptTemp.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", keptTemp);
  }

  // ------------------------------------------------------------ PDF and printing

  // Export PDF... writes one page: the sheet's paper in its orientation, or
  // A4 turned by the view's shape; its picture fills the template's content
  // frame, its text names the file; ".pdf" is added unless the name ends in
  // it in any case.
  void exportPDF_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QSize>("paper");
    QTest::addColumn<QSize>("page");
    const QSize a4(595, 842), a4Landscape(842, 595);
    QTest::newRow("wide view") << "sheet"
                               << "sheet.pdf" << QSize(800, 400) << QSize(0, 0) << a4Landscape;
    QTest::newRow("portrait paper") << "sheet.PDF"
                                    << "sheet.PDF" << QSize(800, 400) << QSize(210, 297) << a4;
    QTest::newRow("tall view") << "sheet.pdf"
                               << "sheet.pdf" << QSize(300, 600) << QSize(0, 0) << a4;
    QTest::newRow("other ending") << "sheet.png"
                                  << "sheet.png.pdf" << QSize(500, 500) << QSize(297, 210)
                                  << a4Landscape;
    QTest::newRow("A3 landscape paper")
        << "sheet"
        << "sheet.pdf" << QSize(600, 500) << QSize(420, 297) << QSize(1191, 842);
    QTest::newRow("A1 portrait paper")
        << "sheet"
        << "sheet.pdf" << QSize(600, 500) << QSize(594, 841) << QSize(1684, 2384);
    QTest::newRow("paper of its own")
        << "sheet"
        << "sheet.pdf" << QSize(600, 500) << QSize(500, 200) << QSize(1417, 567);
  }
  void exportPDF() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QSize, viewSize);
    QFETCH(QSize, paper);
    QFETCH(QSize, page);
    scriptedPresenter presenter;
    shell_t s;
    s.setSheet(viewSize, paper);
    const QString folder = QDir(temp.path()).filePath(QStringLiteral("pdf"));
    QVERIFY(QDir().mkpath(folder));
    exportDirectory = folder;
    s.chosen << QDir(folder).filePath(typed);
    s.window->actionExportPDF->trigger();
    QCOMPARE(s.captions, QStringList{"Export to PDF"});
    QCOMPARE(s.directories, QStringList{folder});
    QCOMPARE(s.filters, QStringList{"PDF (*.pdf)"});
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(s.status(), QStringLiteral("Export completed"));
    QCOMPARE(presenter.cursorDepth, 0);
    const QString file = QDir(folder).filePath(written);
    QCOMPARE(s.window->pdfPrinter->outputFileName(), file);
    checkSheetPage(file, s.window->pdfPrinter, page, s.window->sheetSize(s.view()),
                   {QStringLiteral("untitled.ormo"), QStringLiteral("1 of 1")});
    // Nothing else is left in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    QCOMPARE(exportDirectory, folder);
    QVERIFY(QDir(folder).removeRecursively());
  }

  // The page shows the sheet as the screen does, in proportion: a dimension
  // line (its width on the paper) and the texts take the same part of the
  // picture's width on the page as of the sheet's on screen.
  void exportKeepsTheSheetsProportions() {
    scriptedPresenter presenter;
    shell_t s;
    // The view has the paper's shape: the sheet fills it.
    s.setSheet(QSize(840, 594), QSize(420, 297));
    absStyle *style = s.doc()->styleModel->createEntity(QStringLiteral("Wide"));
    style->inkWidth = 1.5;
    style->setFont(QFont(QStringLiteral("Helvetica"), 24));
    objDimension *dimension = s.doc()->dimensionModel->createEntity(QStringLiteral("D"));
    dimension->setStyle(style);
    dimension->setExpressionText(QStringLiteral("1, -3,1,0, 3,1,0, 0,2,0, 1,0,0"));
    objText *text = s.doc()->textModel->createEntity(QStringLiteral("T"));
    text->setStyle(style);
    text->text = QStringLiteral("Note");
    text->setExpressionText(QStringLiteral("-2,-2,0"));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(dimension->labelText, QStringLiteral("6.000 m"));
    // Places in parts of the sheet's width and height, on screen and page.
    const auto part = [&s](const vector3 &p) {
      const vector3 w = s.view()->projectToWidget(p);
      return QPointF(w.x() / s.view()->width(), w.y() / s.view()->height());
    };
    const auto measure = [&](const QImage &picture) {
      return drawnSizes_t(picture.convertToFormat(QImage::Format_RGB32), part(vector3(-1.5, 2, 0)),
                          part(vector3(0, 2, 0)), part(vector3(-2, -2, 0)));
    };
    // The view shows the new objects once the document's update reached it.
    QTRY_VERIFY(measure(s.view()->grabFramebuffer()).text > 0);
    const drawnSizes_t shown = measure(s.view()->grabFramebuffer());

    const QString file = QDir(temp.path()).filePath(QStringLiteral("proportions.pdf"));
    const pdfFile pdf = exportedPdf(s, file);
    QCOMPARE(s.status(), QStringLiteral("Export completed"));
    QCOMPARE(pdf.pages.size(), 1);
    QCOMPARE(pdf.pages[0].size.toSize(), QSize(1191, 842));
    QCOMPARE(pdf.pages[0].images.size(), 1);
    const QImage page = pdf.pages[0].images[0].pixels;
    QVERIFY(page.width() > 4 * s.view()->width());
    const drawnSizes_t printed = measure(page);
    const auto alike = [](double a, double b) {
      return a > 0 && b > 0 && a < 1.25 * b && b < 1.25 * a;
    };
    const QString sizes = QStringLiteral("line %1 %2, label %3 %4, text %5 %6")
                              .arg(shown.line)
                              .arg(printed.line)
                              .arg(shown.label)
                              .arg(printed.label)
                              .arg(shown.text)
                              .arg(printed.text);
    QVERIFY2(alike(shown.line, printed.line), qPrintable(sizes));
    QVERIFY2(alike(shown.label, printed.label), qPrintable(sizes));
    QVERIFY2(alike(shown.text, printed.text), qPrintable(sizes));
    QFile::remove(file);
  }

  // A sheet's PDF picture from a camera in front (+Z) shows an L of members
  // the right way round: its upright stands at the left end.
  void exportShowsTheFrameUnmirrored() {
    scriptedPresenter presenter;
    shell_t s;
    s.setSheet(QSize(840, 594), QSize(420, 297));
    objMember *upright = s.doc()->memberModel->createEntity(QStringLiteral("Upright"));
    upright->setNodeA(static_cast<objNode *>(s.doc()->nodeModel->findByName(QStringLiteral("A"))));
    upright->setNodeB(s.node("C", vector3(-3, 2, 0)));
    s.camera(QStringLiteral("Front"))->setPosition(vector3(0, 0, 12));
    entityUpdater().flushPendingUpdates();
    s.window->slot_chooseCamera(QStringLiteral("Front"));
    QTRY_COMPARE(s.view()->movesLeft(), 0);

    const QString file = QDir(temp.path()).filePath(QStringLiteral("front.pdf"));
    const pdfFile pdf = exportedPdf(s, file);
    QCOMPARE(s.status(), QStringLiteral("Export completed"));
    QCOMPARE(pdf.pages.size(), 1);
    QCOMPARE(pdf.pages[0].images.size(), 1);
    const QImage page = pdf.pages[0].images[0].pixels.convertToFormat(QImage::Format_RGB32);
    // The upright, x = -3 from y = 0 to 2, lies about 0.17 of the width
    // from the left and 0.19 to 0.5 of the height from the top.
    const auto drawn = [&page](double left, double right) {
      int n = 0;
      for (int y = int(0.22 * page.height()); y < int(0.42 * page.height()); ++y)
        for (int x = int(left * page.width()); x < int(right * page.width()); ++x)
          n += isBackground(page.pixel(x, y)) ? 0 : 1;
      return n;
    };
    QVERIFY(drawn(0.10, 0.24) > 0);
    QCOMPARE(drawn(0.76, 0.90), 0);
    QFile::remove(file);
  }

  // The sheet's paper changed in its window after its tab was made: the
  // tab's view lays the new paper out at once, and the export takes it.
  void tabFollowsThePapersChange() {
    scriptedPresenter presenter;
    shell_t s;
    s.setSheet(QSize(800, 400), QSize(0, 0));
    QCOMPARE(s.view()->fittedSize(), QSize(800, 400));
    modelSheet *sheets = s.doc()->sheetModel;
    QVERIFY(sheets->setData(sheets->index(sheets->rowOf(s.sheet()), modelSheet::columnFormat),
                            QStringLiteral("A4 Portrait"), Qt::EditRole));
    // The paper, 210 by 297, stands upright in the middle of the view.
    QTRY_COMPARE(s.view()->fittedSize(), QSize(282, 400));
    const QImage shown = s.view()->grabFramebuffer();
    QVERIFY(!isBackground(shown.pixel(20, 200)));
    QVERIFY(isBackground(shown.pixel(400, 20)));

    const QString file = QDir(temp.path()).filePath(QStringLiteral("upright.pdf"));
    exportDirectory = temp.path();
    s.chosen << file;
    s.window->actionExportPDF->trigger();
    checkSheetPage(file, s.window->pdfPrinter, QSize(595, 842), s.window->sheetSize(s.view()),
                   {QStringLiteral("untitled.ormo")});
    QFile::remove(file);
  }

  // A cancelled dialog, a PostScript name, a folder that does not exist, a
  // view of no area: no file and never "Export completed"; a file of that
  // name stays as it was.
  void exportRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("nextFolder");
    QTest::newRow("cancelled") << QString() << 400 << QString() << "Export aborted"
                               << "kept";
    QTest::newRow("PostScript")
        << "sheet.PS" << 400
        << "PostScript cannot be written. Export the sheet to a PDF file (a "
           "name ending in \".pdf\") instead."
        << "Export aborted"
        << "kept";
    QTest::newRow("no such folder")
        << "missing/sheet.pdf" << 400 << "The file %1 could not be written."
        << "Ready"
        << "documents";
    QTest::newRow("no picture") << "old.pdf" << 0
                                << "The sheet could not be rendered. Nothing was printed."
                                << "Ready"
                                << "folder";
  }
  void exportRefused() {
    QFETCH(QString, typed);
    QFETCH(int, viewHeight);
    QFETCH(QString, warning);
    QFETCH(QString, status);
    QFETCH(QString, nextFolder);
    scriptedPresenter presenter;
    shell_t s;
    s.setSheet(QSize(400, viewHeight), QSize(0, 0));
    const QString folder = QDir(temp.path()).filePath(QStringLiteral("refused"));
    QVERIFY(QDir().mkpath(folder));
    QFile old(QDir(folder).filePath(QStringLiteral("old.pdf")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    exportDirectory = QStringLiteral("kept");
    s.window->statusBar()->showMessage(QStringLiteral("Ready"));
    const QString name = typed.isEmpty() ? QString() : QDir(folder).filePath(typed);
    s.chosen << name;
    s.window->slot_exportPDF();
    QCOMPARE(presenter.texts(), warning.isEmpty() ? QStringList()
                                : warning.contains("%1")
                                    ? QStringList{warning.arg(QDir::toNativeSeparators(name))}
                                    : QStringList{warning});
    QCOMPARE(s.status(), status);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pdf"});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QCOMPARE(presenter.cursorDepth, 0);
    const QString expected =
        nextFolder == "kept" ? QStringLiteral("kept")
        : nextFolder == "documents"
            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            : folder;
    QCOMPARE(exportDirectory, expected);
    QVERIFY(QDir(folder).removeRecursively());
  }

  // Print... shows the dialog on the printer turned to the sheet's shape;
  // the page carries the sheet's title block and the file name. A printer
  // that cannot start is reported, never "Printing completed".
  void printSheet() {
    scriptedPresenter presenter;
    printerProbe installed(true);
    shell_t s;
    s.setSheet(QSize(800, 400), QSize(0, 0));
    absTitle *title = s.doc()->titleModel->createEntity(QStringLiteral("Block"));
    for (const char *entry : {"Project", "Bridge over the Mill Race", "Drawn", "A. Person"})
      title->appendEntry(QString::fromLatin1(entry));
    s.sheet()->setTitleBlock(title);
    const QString file = QDir(temp.path()).filePath(QStringLiteral("printed.pdf"));
    QList<QPageLayout::Orientation> shown;
    QString output = file;
    bool accept = true;
    s.window->runPrintDialog = [&](QPrinter *p) {
      shown << p->pageLayout().orientation();
      // The person picks a printer that writes PDF.
      p->setOutputFormat(QPrinter::PdfFormat);
      p->setOutputFileName(output);
      return accept;
    };
    s.window->actionPrint->trigger();
    QCOMPARE(shown, QList<QPageLayout::Orientation>{QPageLayout::Landscape});
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(s.status(), QStringLiteral("Printing completed"));
    checkSheetPage(file, s.window->printer, QSize(842, 595), QSize(800, 400),
                   {QStringLiteral("Project"), QStringLiteral("Bridge over the Mill Race"),
                    QStringLiteral("Drawn"), QStringLiteral("A. Person"),
                    QStringLiteral("untitled.ormo")});
    QVERIFY(QFile::remove(file));

    accept = false;
    s.window->slot_openPrintDialogue();
    QCOMPARE(s.status(), QStringLiteral("Printing aborted"));
    QVERIFY(!QFileInfo::exists(file));

    accept = true;
    output = QDir(temp.path()).filePath(QStringLiteral("missing/printed.pdf"));
    s.window->statusBar()->showMessage(QStringLiteral("Ready"));
    s.window->slot_openPrintDialogue();
    QCOMPARE(presenter.texts(),
             QStringList{"The printer could not be started. Nothing was printed."});
    QCOMPARE(s.status(), QStringLiteral("Ready"));
    QCOMPARE(presenter.cursorDepth, 0);
  }

  // On a machine without a printer, Print... offers a PDF file instead of
  // a dialog with no printer in it: Yes writes the sheet's page as Export
  // PDF... does, No prints nothing.
  void printWithoutPrinter() {
    scriptedPresenter presenter;
    printerProbe none(false);
    shell_t s;
    bool dialogShown = false;
    s.window->runPrintDialog = [&](QPrinter *) { return dialogShown = true; };
    const QString file = QDir(temp.path()).filePath(QStringLiteral("instead.pdf"));
    s.chosen << file;
    presenter.answers << messagePresenter::answerYes;
    QVERIFY(s.window->slot_openPrintDialogue());
    QVERIFY(!dialogShown);
    QCOMPARE(presenter.texts(), QStringList{"No printer is installed. Do you want to write the "
                                            "sheet to a PDF file instead?"});
    QCOMPARE(s.captions, QStringList{"Export to PDF"});
    const pdfFile pdf(file);
    QVERIFY(pdf.isPdf());
    QCOMPARE(pdf.pages.size(), 1);
    QVERIFY(pdf.pages[0].texts.contains(QStringLiteral("untitled.ormo")));
    QVERIFY(QFile::remove(file));

    presenter.answers << messagePresenter::answerNo;
    QVERIFY(s.window->slot_openPrintDialogue());
    QCOMPARE(s.status(), QStringLiteral("Printing aborted"));
    QCOMPARE(s.captions.size(), 1);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!dialogShown);
  }

  // Without a sheet tab the commands do nothing and say nothing.
  void printWithoutSheet() {
    scriptedPresenter presenter;
    shell_t s(false);
    s.window->runPrintDialog = [](QPrinter *) { return true; };
    QVERIFY(!s.window->slot_openPrintDialogue());
    QVERIFY(!s.window->slot_exportPDF());
    QVERIFY(s.captions.isEmpty());
    QVERIFY(presenter.shown.isEmpty());
  }

  // ------------------------------------------------------------ clipboard

  void captureToClipboard_data() {
    QTest::addColumn<QSize>("viewSize");
    QTest::addColumn<QSize>("paper");
    QTest::addColumn<QSize>("image");
    QTest::newRow("no paper size") << QSize(1000, 500) << QSize(0, 0) << QSize(2398, 1199);
    QTest::newRow("A4 landscape paper") << QSize(1000, 500) << QSize(297, 210) << QSize(2397, 1695);
    QTest::newRow("A4 portrait paper") << QSize(600, 500) << QSize(210, 297) << QSize(1691, 2395);
  }
  void captureToClipboard() {
    QFETCH(QSize, viewSize);
    QFETCH(QSize, paper);
    QFETCH(QSize, image);
    scriptedPresenter presenter;
    shell_t s;
    s.setSheet(viewSize, paper);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    s.window->actionCaptureClipboard->trigger();
    QCOMPARE(presenter.texts(), QStringList{"Image of sheet has been copied to the clipboard. It "
                                            "is ready to be pasted into other programs."});
    QCOMPARE(presenter.shown[0].kind, messagePresenter::information);
    QCOMPARE(presenter.cursorDepth, 0);
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), image);
    // The member lies across the middle of the picture.
    QVERIFY(drawnNear(copied, image.height() / 2));
    QVERIFY(!drawnNear(copied, image.height() / 5));
  }

  // No sheet, or a view with no area: a warning, and the clipboard keeps
  // what it had.
  void captureRefused() {
    scriptedPresenter presenter;
    {
      shell_t none(false);
      QApplication::clipboard()->setText(QStringLiteral("kept"));
      none.window->slot_captureClipboard();
      QCOMPARE(presenter.texts(), QStringList{"There is no sheet to capture."});
      QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
      QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }
    presenter.shown.clear();
    shell_t s;
    s.setSheet(QSize(400, 0), QSize(0, 0));
    s.window->slot_captureClipboard();
    QCOMPARE(presenter.texts(), QStringList{"Image of sheet could not be captured."});
    QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    QCOMPARE(presenter.cursorDepth, 0);
  }

  // ------------------------------------------------------------ tab pictures

  // A sheet's tab shows a small picture of what its view shows: each part
  // of the paper in the colours the view gives it, with none of the pure
  // reds and magentas the translucent planes and lines once turned into.
  void tabPictureShowsTheView_data() {
    QTest::addColumn<bool>("frame");
    QTest::newRow("new model") << false;
    QTest::newRow("saved frame of I-sections") << true;
  }
  void tabPictureShowsTheView() {
    QFETCH(bool, frame);
    scriptedPresenter presenter;
    shell_t s(false);
    s.window->slot_fileNew();
    if (frame) {
      document *doc = s.doc();
      auto *ub = static_cast<absSection *>(
          doc->sectionModel->findByName(QStringLiteral("GB-UB: UB 203x133x25")));
      QVERIFY(ub);
      absSecType *rafter = doc->sectionTypeModel->createEntity(QStringLiteral("Rafter"));
      rafter->setSection(ub);
      const vector3 corners[4] = {vector3(0, 0, 0), vector3(0, 4, 0), vector3(6, 4, 0),
                                  vector3(6, 0, 0)};
      objNode *nodes[4];
      for (int i = 0; i < 4; ++i)
        nodes[i] = s.node(qPrintable(QStringLiteral("N%1").arg(i + 1)), corners[i]);
      for (int i = 0; i < 3; ++i) {
        objMember *m = doc->memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
        m->setNodeA(nodes[i]);
        m->setNodeB(nodes[i + 1]);
        memberAxis_t axis;
        axis.mode = i == 1 ? memberAxis_t::modeY : memberAxis_t::modeX;
        m->setAxis(axis);
        m->setSectionType(rafter);
      }
      entityUpdater().flushPendingUpdates();
      QString path = temp.filePath(QStringLiteral("portal.ormo"));
      QVERIFY(s.window->saveFile(path));
      QVERIFY(s.window->loadOrMergeFile(path, false));
    }
    s.window->resize(900, 700);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
    worldWidget *view = s.view();
    QVERIFY(journey::waitForRest(view));
    QTRY_VERIFY(view->hasCurrentLists() && !view->thumbnailIsPending());
    s.window->slot_newThumbnail(view);
    // The icon the tab shows, as it shows it.
    const int current = s.window->sheetTabs->currentIndex();
    const QImage tab = s.window->sheetTabs->tabIcon(current).pixmap(QSize(44, 44)).toImage();
    QCOMPARE(tab.size(), QSize(44, 44));
    const QImage shown = journey::grabView(view);
    // A sheet with paper shows it in both, letterboxed; without, the square
    // picture shows the height of the view about its middle.
    const bool hasPaper = s.sheet()->paperWidth > 0 && s.sheet()->paperHeight > 0;
    QRect area(view->margins(), view->fittedSize());
    if (!hasPaper) {
      const int side = std::min(shown.width(), shown.height());
      area = QRect((shown.width() - side) / 2, (shown.height() - side) / 2, side, side);
    }
    const QImage paper = tabPaper(tab, area.size());
    const QImage scaled =
        shown.copy(area).scaled(paper.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(journey::countPixels(paper, redOrMagenta), 0);
    // Each of 4 by 4 parts of the paper, inside the frame the current tab's
    // icon has.
    const QRect inner = paper.rect().adjusted(2, 2, -2, -2);
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) {
        const QRect part(inner.left() + column * inner.width() / 4,
                         inner.top() + row * inner.height() / 4, inner.width() / 4,
                         inner.height() / 4);
        const QRgb inTab = meanColour(paper, part), inView = meanColour(scaled, part);
        QVERIFY2(journey::near(inTab, inView, 32),
                 qPrintable(QStringLiteral("part %1,%2: tab %3, view %4")
                                .arg(column)
                                .arg(row)
                                .arg(QColor(inTab).name(), QColor(inView).name())));
      }
    s.doc()->modified = false;
  }

  // ------------------------------------------------------------ cameras

  // A camera chosen by a person in the chooser, or by a name in any letter
  // case: the view flies to it. A name of no camera frees the view.
  void chooseCamera() {
    scriptedPresenter presenter;
    shell_t s;
    absCamera *side = s.camera(QStringLiteral("Side"));
    side->setPosition(vector3(20, 0, 0));
    absCamera *top = s.camera(QStringLiteral("Top"));
    top->setPosition(vector3(0, 30, 0.5));
    entityUpdater().flushPendingUpdates();
    QComboBox *chooser = s.window->cameraCombo;
    chooser->showPopup();
    QAbstractItemView *list = chooser->view();
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(list->model()->index(chooser->findText(QStringLiteral("Top")), 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(s.view()->viewpoint()->camera(), top);
    QTRY_COMPARE(s.view()->movesLeft(), 0);
    QVERIFY(near(s.view()->viewpoint()->eyePosition(), top->position));

    s.window->slot_chooseCamera(QStringLiteral("sIDE"));
    QCOMPARE(s.view()->viewpoint()->camera(), side);
    QTRY_COMPARE(s.view()->movesLeft(), 0);
    QVERIFY(near(s.view()->viewpoint()->eyePosition(), side->position));
    QVERIFY(near(s.view()->viewpoint()->centre, vector3(0, 0, 0)));

    s.window->slot_chooseCamera(QStringLiteral("nowhere"));
    QCOMPARE(s.view()->viewpoint()->camera(), nullptr);
    QVERIFY(presenter.shown.isEmpty());
  }

  void runCamera() {
    scriptedPresenter presenter;
    shell_t s;
    absCamera *c = s.flight(QStringLiteral("Walk"));
    s.window->slot_chooseCamera(QStringLiteral("Walk"));
    QTRY_COMPARE(s.view()->movesLeft(), 0);
    s.window->actionRunCamera->trigger();
    QVERIFY(s.view()->isCameraFlightOn());
    // The eye moves up along the flight.
    QTRY_VERIFY(s.view()->flightTime() > 100);
    QTRY_VERIFY(s.view()->viewpoint()->eyePosition()[1] > 0.1);
    QVERIFY(s.view()->viewpoint()->eyePosition()[1] <= 2.0 + 1e-6);
    QCOMPARE(s.view()->viewpoint()->camera(), c);
  }

  // The sheet's picture falling due during a camera flight waits for the
  // flight's end, which asks for it again: drawing it would stop the flight.
  // A flight ended by choosing no camera asks for it too.
  void thumbnailWaitsForFlight() {
    scriptedPresenter presenter;
    shell_t s;
    s.flight(QStringLiteral("Walk"));
    s.window->slot_chooseCamera(QStringLiteral("Walk"));
    QTRY_COMPARE(s.view()->movesLeft(), 0);
    QTRY_VERIFY(s.view()->hasCurrentLists());
    s.window->actionRunCamera->trigger();
    QVERIFY(s.view()->isCameraFlightOn());
    s.view()->scheduleThumbnail();
    QVERIFY(QMetaObject::invokeMethod(s.view(), "slot_createThumbnail")); // as its timer would
    QVERIFY(s.view()->isCameraFlightOn());
    QVERIFY(!s.view()->thumbnailIsPending());
    s.window->slot_chooseCamera(QStringLiteral("no such camera"));
    QVERIFY(!s.view()->isCameraFlightOn());
    QVERIFY(s.view()->thumbnailIsPending());
  }

  // A photograph is a new static camera at the view's eye and centre, named
  // by the lowest free number, listed at once and not chosen.
  void photograph() {
    scriptedPresenter presenter;
    shell_t s;
    s.view()->setView(vector3(1.23456, 2, -10), vector3(0.5, 0.25, 0));
    const viewpoint_t before = *s.view()->viewpoint();
    s.window->actionPhotograph->trigger();
    s.window->actionPhotograph->trigger();
    modelCamera *cameras = s.doc()->cameraModel;
    QCOMPARE(cameras->count(), 2);
    for (const char *name : {"1", "2"}) {
      auto *c = static_cast<absCamera *>(cameras->findByName(QString::fromLatin1(name)));
      QVERIFY(c);
      QCOMPARE(c->mode, int(absCamera::modeCoordinates));
      QVERIFY(near(c->position, vector3(1.235, 2, -10)));
      QVERIFY(near(c->focus, vector3(0.5, 0.25, 0)));
    }
    QComboBox *chooser = s.window->cameraCombo;
    QVERIFY(chooser->findText(QStringLiteral("1")) >= 0);
    QVERIFY(chooser->findText(QStringLiteral("2")) >= 0);
    QCOMPARE(chooser->currentIndex(), -1);
    QCOMPARE(s.view()->viewpoint()->camera(), nullptr);
    QCOMPARE(s.view()->viewpoint()->centre, before.centre);
    QCOMPARE(s.view()->viewpoint()->distance, before.distance);
    QVERIFY(presenter.shown.isEmpty());
  }

  // ------------------------------------------------------------ films

  // The film's name: ".swf" appended unless it ends so (letter case
  // counts); the dialog starts in the film folder, then at the last film.
  // The recorder gets the view's settings and viewpoint at the sheet's
  // fitted size: the frames keep its aspect.
  void recordFilm_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QSize>("paper");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("no suffix") << "flight"
                               << "flight.swf" << QSize(0, 0) << QSize(320, 160);
    QTest::newRow("upper-case suffix") << "flight.SWF"
                                       << "flight.SWF.swf" << QSize(210, 297) << QSize(320, 452);
    QTest::newRow("suffix") << "flight.swf"
                            << "flight.swf" << QSize(297, 210) << QSize(320, 227);
  }
  void recordFilm() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QSize, paper);
    QFETCH(QSize, frame);
    scriptedPresenter presenter;
    shell_t s;
    s.setSheet(QSize(800, 400), paper);
    absCamera *c = s.flight(QStringLiteral("Walk"));
    s.view()->viewpoint()->setCamera(c);
    QTemporaryDir log;
    writeConverter("cp 000000.png '" + QFile::encodeName(log.path()) + "/first.png'\n" +
                   "echo film > \"$6\"\n");
    QList<displaySettings *> drawnWith;
    connect(s.window->offscreenWorld, &worldWidget::signal_worldRenderScene, this,
            [&](worldWidget *v) { drawnWith << v->settings(); });
    const QString folder = QDir(temp.path()).filePath(QStringLiteral("films"));
    QVERIFY(QDir().mkpath(folder));
    filmDirectory = folder;
    s.window->lastFilmFile.clear();
    s.chosen << QDir(folder).filePath(typed);
    s.window->actionSaveCameraFilm->trigger();

    const QString film = QDir(folder).filePath(written);
    QCOMPARE(s.captions, QStringList{"Record camera to file"});
    QCOMPARE(s.directories, QStringList{folder});
    QCOMPARE(s.filters, QStringList{"SWF (*.swf)"});
    QVERIFY(QFileInfo(film).isFile());
    QCOMPARE(presenter.texts(), QStringList{"Recording finished."});
    QCOMPARE(s.window->lastFilmFile, film);
    QCOMPARE(filmDirectory, film);
    QCOMPARE(QImage(QDir(log.path()).filePath(QStringLiteral("first.png"))).size(), frame);
    QVERIFY(!drawnWith.isEmpty());
    for (displaySettings *d : std::as_const(drawnWith))
      QCOMPARE(d, s.view()->settings());
    // The frames and their folder are gone.
    QCOMPARE(QDir(temp.path()).entryList({QStringLiteral("ormo.*")}, QDir::AllEntries),
             QStringList());

    // The next dialog starts at the last film; a cancelled one changes
    // nothing.
    s.window->actionSaveCameraFilm->trigger();
    QCOMPARE(s.directories.last(), film);
    QCOMPARE(s.window->lastFilmFile, film);
    QCOMPARE(filmDirectory, film);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(QFile::remove(film));
  }

  // No frame folder can be made, or no camera to fly: a warning, no film;
  // the name is remembered all the same.
  void filmRefused_data() {
    QTest::addColumn<bool>("withCamera");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no frame folder")
        << true
        << "Camera recording not possible because a temporary directory could not be created on "
           "the system";
    QTest::newRow("no camera")
        << false << "There is no camera to record: choose a camera for this sheet first.";
  }
  void filmRefused() {
    QFETCH(bool, withCamera);
    QFETCH(QString, warning);
    scriptedPresenter presenter;
    shell_t s;
    if (withCamera) {
      s.view()->viewpoint()->setCamera(s.camera(QStringLiteral("C")));
      // The temporary folder is a file: no folder can be made in it.
      const QString blocked = QDir(temp.path()).filePath(QStringLiteral("blocked"));
      QFile f(blocked);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.close();
      qputenv("TMPDIR", QFile::encodeName(blocked));
    }
    writeConverter("echo film > \"$6\"\n");
    const QString film = QDir(temp.path()).filePath(QStringLiteral("none.swf"));
    s.chosen << film;
    s.window->slot_saveCameraFilm();
    QCOMPARE(presenter.texts(), QStringList{warning});
    QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
    QVERIFY(!QFileInfo::exists(film));
    QCOMPARE(s.window->lastFilmFile, film);
    QCOMPARE(filmDirectory, film);
    QCOMPARE(QDir(temp.path()).entryList({QStringLiteral("ormo.*")}, QDir::AllEntries),
             QStringList());
  }
};

ORMO_TEST(tst_sheetPictures)
#include "tst_sheetpictures.moc"
