// The picture of the current sheet outside the program: Print... and
// Export PDF... lay it on the page template, Capture... copies an image of
// it to the clipboard. The picture is rendered again, off screen, by the
// main window's hidden view with the current view's settings, viewpoint and
// sheet.

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "app/pagetemplate.h"
#include "app/printers.h"
#include "document/document.h"
#include "entities/abssheet.h"
#include "models/messagepresenter.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QStatusBar>
#include <algorithm>
#include <cmath>

namespace {
// The largest size of the sheet's aspect that fits w by h, rounded.
QSize scaledInto(const QSize &sheet, double w, double h) {
  const double s = std::min(w / (sheet.width() + 1.0), h / (sheet.height() + 1.0));
  return {int(std::lround(s * sheet.width())), int(std::lround(s * sheet.height()))};
}

void orientFor(QPrinter *printer, const QSize &sheet) {
  printer->setPageOrientation(sheet.width() > sheet.height() ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
}

// The page of a written sheet: the sheet's paper where it has one (the
// size upright, turned by the orientation), else A4.
void pageFor(QPrinter *printer, const absSheet *sheet) {
  if (sheet && sheet->paperWidth > 0 && sheet->paperHeight > 0) {
    const double a = sheet->paperWidth, b = sheet->paperHeight;
    printer->setPageSize(QPageSize(QSizeF(std::min(a, b), std::max(a, b)), QPageSize::Millimeter));
  } else {
    printer->setPageSize(QPageSize(QPageSize::A4));
  }
}

void catchUp() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

} // namespace

absSheet *mainWindow::sheetOf(const worldWidget *view) const {
  for (const sheetTab_t &entry : sheetEntries)
    if (entry.world == view)
      return entry.sheet;
  return nullptr;
}

QSize mainWindow::sheetSize(const worldWidget *view) const {
  if (!view)
    return {};
  const absSheet *sheet = sheetOf(view);
  return sheet ? sheet->fitSize(view->size()) : view->size();
}

void mainWindow::slot_captureClipboard() {
  worldWidget *view = currentWorldWidget();
  if (!view) {
    messagePresenter::warn(QStringLiteral("There is no sheet to capture."));
    return;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  // The longer side comes out just under 2400 pixels.
  const QSize size = scaledInto(sheetSize(view), 2400, 2400);
  QImage image;
  {
    waitCursorScope wait;
    image = offscreenWorld->renderToImage(view->settings(), view->viewpoint(), sheetOf(view),
                                          size.width(), size.height(), 0);
  }
  QClipboard *clipboard = QApplication::clipboard();
  // A render refused (a view of no size) is no picture: nothing is copied.
  if (image.isNull() || !clipboard) {
    messagePresenter::warn(QStringLiteral("Image of sheet could not be captured."));
    return;
  }
  clipboard->clear();
  clipboard->setImage(image, QClipboard::Clipboard);
  messagePresenter::inform(QStringLiteral(
      "Image of sheet has been copied to the clipboard. It is ready to be pasted into other "
      "programs."));
}

bool mainWindow::printSheet(QPrinter *target) {
  worldWidget *view = currentWorldWidget();
  if (!target || !view)
    return false;
  waitCursorScope wait;
  const QString nothing = QStringLiteral(" Nothing was printed.");
  pageTemplate_t frame(QStringLiteral(":/report-default.svg"),
                       target->pageRect(QPrinter::DevicePixel).toRect().normalized());
  if (!frame.isValid()) {
    messagePresenter::warn(QStringLiteral("The page template could not be loaded.") + nothing);
    return false;
  }
  target->setPageOrientation(frame.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);

  const QRect content = frame.contentRect;
  const int x1 = content.left(), y1 = content.top(), x2 = content.right(), y2 = content.bottom();
  const QSize size = scaledInto(sheetSize(view), x2 - x1, y2 - y1);
  const absSheet *sheet = sheetOf(view);
  // Labels are sized for the printer's resolution.
  QImage image = offscreenWorld->renderToImage(view->settings(), view->viewpoint(), sheet,
                                               size.width(), size.height(), target->resolution());
  if (image.isNull()) {
    messagePresenter::warn(QStringLiteral("The sheet could not be rendered.") + nothing);
    return false;
  }

  pageRange_t range(target, 1, 1, QStringLiteral("%1 of %2"));
  QPainter painter;
  if (!painter.begin(target)) {
    messagePresenter::warn(QStringLiteral("The printer could not be started.") + nothing);
    return false;
  }
  // Antialiasing off covers the high-quality kind too (one hint in Qt 6).
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const int dx = ((x2 + 1 - x1) - size.width()) / 2;
  const int dy = ((y2 + 1 - y1) - size.height()) / 2;
  for (;;) {
    painter.resetTransform();
    frame.paintPage(&painter, range, sheet ? sheet->titleBlock : nullptr,
                    doc ? doc->fileTitle : QString(), true);
    painter.resetTransform();
    painter.translate(x1, y1);
    painter.drawImage(QRect(dx, dy, size.width(), size.height()), image, image.rect());
    if (!range.next())
      break;
    target->newPage();
  }
  if (!painter.end()) {
    messagePresenter::warn(QStringLiteral("The page could not be finished."));
    return false;
  }
  return true;
}

bool mainWindow::slot_openPrintDialogue() {
  worldWidget *view = currentWorldWidget();
  if (!printer || !view)
    return false;
  if (!printerInstalled()) {
    // The print dialog would offer an empty printer and no file.
    if (messagePresenter::ask(QStringLiteral("No printer is installed. Do you want to write the "
                                             "sheet to a PDF file instead?"),
                              messagePresenter::buttonsYesNo,
                              messagePresenter::answerYes) == messagePresenter::answerYes)
      return slot_exportPDF();
    slot_statusMessage(QStringLiteral("Printing aborted"));
    return true;
  }
  printer->setPrintRange(QPrinter::AllPages);
  printer->setOutputFileName(QString());
  orientFor(printer, sheetSize(view));
  if (!runPrintDialog(printer)) {
    slot_statusMessage(QStringLiteral("Printing aborted"));
    return true;
  }
  catchUp();
  if (printSheet(printer))
    slot_statusMessage(QStringLiteral("Printing completed"));
  return true;
}

bool mainWindow::slot_exportPDF() {
  worldWidget *view = currentWorldWidget();
  if (!pdfPrinter || !view)
    return false;
  pageFor(pdfPrinter, sheetOf(view));
  orientFor(pdfPrinter, sheetSize(view));
  pdfPrinter->setPrintRange(QPrinter::AllPages);
  pdfPrinter->setOutputFileName(QString());
  QString name = chooseFileName(saveDialog, QStringLiteral("Export to PDF"),
                                dialogFolder(exportDirectory), QStringLiteral("PDF (*.pdf)"));
  if (name.isEmpty()) {
    slot_statusMessage(QStringLiteral("Export aborted"));
    return true;
  }
  if (name.endsWith(QLatin1String(".ps"), Qt::CaseInsensitive)) {
    // Qt writes no PostScript: a PDF under that name would mislead.
    messagePresenter::warn(QStringLiteral("PostScript cannot be written. Export the sheet to a "
                                          "PDF file (a name ending in \".pdf\") instead."));
    slot_statusMessage(QStringLiteral("Export aborted"));
    return true;
  }
  if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    name += QLatin1String(".pdf");
  catchUp();

  const QFileInfo info(name);
  // The page goes to a temporary part beside the chosen file and replaces
  // it only once printed whole: a failed export leaves the previous file.
  const pdfWritten_t written =
      writePdfWhole(*pdfPrinter, name, [&](QPrinter &target) { return printSheet(&target); });
  const bool exported = written == pdfWritten_t::written;
  if (written == pdfWritten_t::notWritten)
    messagePresenter::warn(
        QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(name)));
  if (exported)
    slot_statusMessage(QStringLiteral("Export completed"));
  exportDirectory = info.absolutePath();
  if (!QDir(exportDirectory).exists())
    exportDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return true;
}
