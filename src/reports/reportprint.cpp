// Printing and export of the Report Manager's preview: the preview laid out
// again for the printer on the page template, sheet pages rendered afresh at
// the printer's resolution; HTML (with its pictures) and ODF written from
// the preview document.

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "app/pagetemplate.h"
#include "app/printers.h"
#include "document/document.h"
#include "entities/abssheet.h"
#include "fileformat/modelfile.h"
#include "models/messagepresenter.h"
#include "models/modelsheetshells.h"
#include "reports/reportpages.h"
#include "reports/viewreport.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Returns the name as the user typed or picked it, or an empty string on cancel. The filter chosen
// in the dialog is not passed on, so slot_exportPdf tells the format from the name's ending alone.
QString defaultExportChooser(QWidget *parent, const QString &folder) {
  QFileDialog dialog(parent, QStringLiteral("Export"), folder,
                     QStringLiteral("PDF (*.pdf);;HTML (*.html);;OpenDocument ODF (*.odf)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The ending is settled after the dialog, so the replace question comes
  // then, about the file that is written.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().constFirst();
}

// setOptions replaces the whole set of options instead of adding to the defaults, so an option to
// be offered must be named here.
bool defaultPrintDialog(QPrinter *printer, QWidget *parent) {
  QPrintDialog dialog(printer, parent);
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  return dialog.exec() == QDialog::Accepted;
}

// Hands out a reference to the one stored function, so setExportFileChooser replaces it by
// assigning to the result. Being local, the static is set up at the first call.
viewReport::fileChooser_t &exportChooser() {
  static viewReport::fileChooser_t chooser = &defaultExportChooser;
  return chooser;
}

viewReport::printDialog_t &printDialog() {
  static viewReport::printDialog_t dialog = &defaultPrintDialog;
  return dialog;
}

// Calls f(fragment) for every image in the document.
template <typename F> void forEachImage(QTextDocument *doc, F f) {
  // f must not change the document while this walks its blocks and fragments; writeHtml therefore
  // collects its changes and makes them afterwards.
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        f(it.fragment());
}

// Qt's ODF writer takes a table's width for points whatever its kind: the
// report's tables, 100 % wide, were written 100 points wide, their columns
// shares of that. Each top-level table is made as wide as the text area
// (and written to fill it between the margins), its columns the shares of
// that width their widths on paper give; a column with none shares what
// the others leave.
void fitTablesToTextArea(QTextDocument &doc, qreal points) {
  // childFrames gives direct children only, so a table nested in a cell keeps its widths.
  for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
    auto *table = qobject_cast<QTextTable *>(frame);
    if (!table)
      continue;
    QTextTableFormat format = table->format();
    QList<QTextLength> columns = format.columnWidthConstraints();
    if (!columns.isEmpty()) {
      // Columns without a constraint get a variable length, so that every column has an entry to
      // be counted and set below.
      while (columns.size() < table->columns())
        columns.append(QTextLength());
      double given = 0;
      int unset = 0;
      for (const QTextLength &length : columns)
        if (length.type() == QTextLength::PercentageLength && length.rawValue() > 0)
          given += length.rawValue();
        else
          ++unset;
      // With columns of 50 %, 30 % and two unset, given is 80 and each unset one gets 10. When the
      // given shares reach 100 or more, each unset column still gets 1, so none vanishes and total
      // stays above zero.
      const double rest = unset ? std::max(100.0 - given, double(unset)) / unset : 0;
      const double total = given + rest * unset;
      for (QTextLength &length : columns) {
        const double share = length.type() == QTextLength::PercentageLength && length.rawValue() > 0
                                 ? length.rawValue()
                                 : rest;
        // Dividing by total makes the widths add up to points even if the shares do not add up to
        // 100: of 450 points, a share of 50 in a total of 125 gets 180.
        length = QTextLength(QTextLength::FixedLength, points * share / total);
      }
      format.setColumnWidthConstraints(columns);
    }
    format.setWidth(QTextLength(QTextLength::FixedLength, points));
    format.setAlignment(Qt::AlignJustify); // written "margins"
    table->setFormat(format);
  }
}

void tellNotWritten(const QString &name) {
  messagePresenter::warn(QStringLiteral("The report could not be written to %1.").arg(name));
}

} // namespace

// An empty function brings back the default dialog, so the stored chooser can be called without a
// check.
void viewReport::setExportFileChooser(fileChooser_t chooser) {
  exportChooser() = chooser ? std::move(chooser) : fileChooser_t(&defaultExportChooser);
}

void viewReport::setPrintDialog(printDialog_t dialog) {
  printDialog() = dialog ? std::move(dialog) : printDialog_t(&defaultPrintDialog);
}

// Index 0 also gets the long format, but printDocument then passes numbering as false to the page
// template.
QString viewReport::pageNumberFormat() const {
  return numberingCombo->currentIndex() == 1 ? QStringLiteral("%1") : QStringLiteral("%1 of %2");
}

// Cancelling the dialog or declining the PDF counts as true here; false comes from a failed print,
// or from slot_exportPdf, which also returns it for a cancelled export.
bool viewReport::slot_openPrintDialogue() {
  if (!printerInstalled()) {
    // The print dialog would offer an empty printer and no file.
    if (messagePresenter::ask(QStringLiteral("No printer is installed. Do you want to write the "
                                             "report to a PDF file instead?"),
                              messagePresenter::buttonsYesNo,
                              messagePresenter::answerYes) == messagePresenter::answerYes)
      return slot_exportPdf();
    return true;
  }
  // The printer object is kept between runs, so the range and output file of an earlier one are
  // cleared before the dialog shows them; a file name left set would send the job to that file.
  printer->setPrintRange(QPrinter::AllPages);
  printer->setOutputFileName(QString());
  if (!printDialog()(printer.get(), this))
    return true;
  return printDocument(printer.get());
}

// Settles the name and its ending first, then asks about replacing, then makes the preview if
// needed, and only then writes. Returns true only when the file was written; a cancelled dialog
// and a refused replacement give false without a message.
bool viewReport::slot_exportPdf() {
  pdfPrinter->setPrintRange(QPrinter::AllPages);
  pdfPrinter->setOutputFileName(QString());
  QString name = exportChooser()(this, dialogFolder(exportDirectory));
  if (name.isEmpty())
    return false;
  enum format_t { pdf, html, odf } format = pdf;
  if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    format = pdf;
  else if (name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
    format = html;
  else if (name.endsWith(QLatin1String(".odf"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".odt"), Qt::CaseInsensitive))
    format = odf; // ".odt" is the usual ending of an OpenDocument text
  else
    name += QLatin1String(".pdf");
  // Built after the ending is settled, so the question about replacing concerns the final name:
  // "plan.v2" has become "plan.v2.pdf" by now.
  const QFileInfo info(name);
  // Remembered before the replace question, so the next dialog opens in this folder even if the
  // answer is no.
  exportDirectory = info.absoluteDir().exists()
                        ? info.absolutePath()
                        : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (info.exists() &&
      messagePresenter::ask(
          QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
          messagePresenter::buttonsYesNo,
          messagePresenter::answerNo) != messagePresenter::answerYes)
    return false;
  // The HTML and ODF branches read the preview pane directly, so it has to be up to date before
  // either runs.
  if (!previewValid)
    slot_preview();
  // The file is only ever the one there before or the whole new one: the
  // export goes to a part beside it or into memory first.
  if (format == pdf) {
    // printDocument gives its own warnings when it fails, so only notWritten is reported here.
    const pdfWritten_t written = writePdfWhole(
        *pdfPrinter, name, [this](QPrinter &target) { return printDocument(&target); });
    if (written == pdfWritten_t::notWritten)
      tellNotWritten(name);
    return written == pdfWritten_t::written;
  }
  if (format == html)
    return writeHtml(name);
  // A document of its own, so refitting the tables leaves the pane's text as it is.
  const std::unique_ptr<QTextDocument> text = previewText->documentToWrite();
  fitTablesToTextArea(*text, odfTextWidth());
  QBuffer packed;
  packed.open(QIODevice::WriteOnly);
  QTextDocumentWriter writer(&packed, "ODF");
  // The target is touched only once the writer has filled the buffer without error.
  if (writer.write(text.get()) && writeWhole(packed, name))
    return true;
  tellNotWritten(name);
  return false;
}

// Works in two passes: the first saves each distinct picture and notes its new name, the second
// points the copy's images at those names. For "plan.html" the first picture becomes
// "plan_files/picture1.png", relative to the page, so page and folder can be moved together.
bool viewReport::writeHtml(const QString &name) {
  // The pictures go into a folder beside the page: the preview's own
  // picture files go with the window.
  const std::unique_ptr<QTextDocument> copy = previewText->documentToWrite();
  const QFileInfo info(name);
  const QString folder = info.completeBaseName() + QStringLiteral("_files");
  QMap<QString, QString> written;
  bool ok = true;
  std::vector<std::pair<QTextFragment, QString>> renames;
  forEachImage(copy.get(), [&](const QTextFragment &f) {
    const QString source = f.charFormat().toImageFormat().name();
    // An image used several times is saved once, and its later uses take the name noted in the
    // map.
    if (!written.contains(source)) {
      const QString target = QStringLiteral("%1/picture%2.png").arg(folder).arg(written.size() + 1);
      // Asked of the pane's document rather than the copy; a source it does not hold as an image
      // is tried as a file name.
      QImage picture = previewText->document()
                           ->resource(QTextDocument::ImageResource, QUrl(source))
                           .value<QImage>();
      if (picture.isNull())
        picture.load(source);
      // After one failure the remaining pictures are skipped, and the page itself is not written
      // either.
      ok = ok && !picture.isNull() && QDir(info.absolutePath()).mkpath(folder) &&
           picture.save(info.absoluteDir().filePath(target), "PNG");
      written.insert(source, target);
    }
    renames.emplace_back(f, written.value(source));
  });
  for (const auto &rename : renames) {
    QTextImageFormat image = rename.first.charFormat().toImageFormat();
    image.setName(rename.second);
    QTextCursor cursor(copy.get());
    cursor.setPosition(rename.first.position());
    // The whole fragment is selected because neighbouring images with the same format share one.
    // Only the format changes, not the text, so the positions noted for later fragments still
    // hold.
    cursor.setPosition(rename.first.position() + rename.first.length(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(image);
  }
  QByteArray bytes = copy->toHtml().toUtf8();
  QBuffer page(&bytes);
  ok = ok && writeWhole(page, name);
  if (!ok)
    tellNotWritten(name);
  return ok;
}

// The template measures in the printer's pixels: 5400 of them at 600 per inch are 5400 * 72 / 600
// = 648 points. Without a usable template the printer's full printable width is taken.
qreal viewReport::odfTextWidth() const {
  // The width of the printed pages' text, in points.
  const pageTemplate_t page(pageTemplatePath,
                            pdfPrinter->pageRect(QPrinter::DevicePixel).toRect().normalized());
  if (!page.isValid() || page.contentRect.width() <= 0)
    return pdfPrinter->pageRect(QPrinter::Point).width();
  return page.contentRect.width() * 72.0 / pdfPrinter->resolution();
}

// All titles are searched for "Default" before any is compared with "1", so "Default" wins
// wherever it stands. Failing both, the first title is used; null means there is none.
absTitle *viewReport::firstTitleBlock() const {
  if (!doc || !doc->titleModel)
    return nullptr;
  const std::vector<absTitle *> &titles = doc->titleModel->container.rows();
  for (const char *name : {"Default", "1"})
    for (absTitle *t : titles)
      if (t->name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
        return t;
  return titles.empty() ? nullptr : titles.front();
}

// Lays the report out for the target, settles each page's title block, then draws the pages in the
// chosen range. printedPages is emptied first and gains a record for each page drawn, so after an
// early failure it is empty.
bool viewReport::printDocument(QPrinter *target) {
  waitCursorScope wait;
  printedPages.clear();
  if (!previewValid)
    slot_preview();
  const bool numbering = numberingCombo->currentIndex() > 0;
  const QSize reference = mainWin ? mainWin->currentWorldSize() : QSize(-1, -1);
  const pageTemplate_t page(pageTemplatePath,
                            target->pageRect(QPrinter::DevicePixel).toRect().normalized());
  if (!page.isValid()) {
    messagePresenter::warn(QStringLiteral("The page template %1 could not be read; nothing was "
                                          "printed.")
                               .arg(pageTemplatePath));
    return false;
  }
  // The orientation comes from the template and has to be set before the painter begins, as a
  // printer does not take it while printing.
  target->setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  const QRect content = page.contentRect;
  const int W = content.width();
  const int H = content.height();
  // The pages are recorded while counted and drawn from the recordings:
  // printed once, a page needs no layout of its own.
  const QPainter::RenderHints hints = QPainter::SmoothPixmapTransform;
  const reportPages laidOut(*previewText->document(), reportHtml, target, QSizeF(content.size()),
                            printSliceRows, reportPages::defaultThreads(), hints);
  printedSlices = laidOut.sliceCount();
  const int pages = laidOut.count();
  // The title block in force on each page: a leading title marker changes
  // it from its page on.
  std::vector<absTitle *> titles(static_cast<std::size_t>(pages));
  // Titles are worked out for all pages, not just those printed, so a range starting at page 5
  // still gets the title set by a marker on page 3.
  absTitle *title = firstTitleBlock();
  for (int p = 0; p < pages; ++p) {
    if (absTitle *marker = titleMarkers.value(laidOut.leadingImage(p), nullptr))
      title = marker;
    titles[std::size_t(p)] = title;
  }

  pageRange_t range(target, pages, firstPageSpin->value(), pageNumberFormat());
  QPainter painter;
  if (!painter.begin(target)) {
    messagePresenter::warn(QStringLiteral("The report could not be printed: the printer or file "
                                          "could not be opened."));
    return false;
  }
  // Has to follow begin, which resets the painter's hints. All others are switched off so that the
  // painter matches the hints given to the recordings.
  painter.setRenderHints(~hints, false);
  painter.setRenderHints(hints, true);
  const QString fileName = doc ? doc->fileTitle : QString();
  bool started = false;
  // A continue in a do loop jumps to its condition, so a page number outside the report still
  // moves the range on.
  do {
    const int p = range.current - 1;
    if (p < 0 || p >= pages)
      continue; // past the end of the document
    // The printer starts on a fresh page, so a new one is asked for only from the second printed
    // page on; otherwise a blank page would come first.
    if (started)
      target->newPage();
    started = true;
    printedPage_t record{range.current, titles[std::size_t(p)], nullptr, false, QSize()};
    painter.resetTransform();
    absSheet *sheet = sheetImages.value(laidOut.leadingImage(p), nullptr);
    if (sheet) {
      record.sheet = sheet;
      // The sheet's own title block applies to this page alone; the following pages keep those in
      // titles.
      if (sheet->titleBlock)
        record.title = sheet->titleBlock;
      page.paintPage(&painter, range, record.title, fileName, numbering);
      painter.resetTransform();
      painter.translate(content.topLeft());
      // The sheet is fitted upright (factor a) and turned (factor b), and the larger picture wins;
      // a tie stays upright. With W 1001, H 501 and both fits 249 by 499, a is 1 and b is 2, so it
      // is rendered at 498 by 998 and turned to 998 by 498.
      const QSize s1 = sheet->fitSizeTo(reference, QSize(W, H));
      const double a =
          std::min(double(W - 1) / (s1.width() + 1), double(H - 1) / (s1.height() + 1));
      const QSize s2 = sheet->fitSizeTo(reference, QSize(H, W));
      const double b =
          std::min(double(W - 1) / (s2.height() + 1), double(H - 1) / (s2.width() + 1));
      record.turned = b > a;
      const double factor = std::max(a, b);
      const QSize s = record.turned ? s2 : s1;
      record.picture =
          QSize(int(std::lround(s.width() * factor)), int(std::lround(s.height() * factor)));
      QImage image =
          sheetRenderer ? sheetRenderer(sheet, record.picture, target->resolution()) : QImage();
      // A quarter turn anticlockwise. record.picture keeps the size from before the turn, so
      // centring uses the image's own width and height.
      if (record.turned && !image.isNull())
        image = image.transformed(QTransform(0, -1, 1, 0, 0, 0), Qt::FastTransformation);
      if (!image.isNull())
        painter.drawImage(QPoint((W - image.width()) / 2, (H - image.height()) / 2), image);
    } else {
      page.paintPage(&painter, range, record.title, fileName, numbering);
      painter.resetTransform();
      painter.translate(content.topLeft());
      laidOut.draw(&painter, p);
    }
    printedPages.push_back(record);
  } while (range.next());
  const bool ended = painter.end();
  // Checked after end, since output can still fail while the last page is being finished.
  if (!ended || target->printerState() == QPrinter::Error) {
    messagePresenter::warn(QStringLiteral("The report could not be printed completely."));
    return false;
  }
  return true;
}
