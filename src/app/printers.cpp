#include "app/printers.h"

#include "fileformat/modelfile.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>

namespace {
std::function<bool()> &probe() {
  static std::function<bool()> p;
  return p;
}

// A PDF ends "startxref", the offset of its cross-reference table, and
// "%%EOF": a file cut short has no such end, and one that lost bytes
// inside has no table at that offset.
bool pdfWhole(QIODevice &file) {
  const qint64 size = file.size();
  if (size < 16 || !file.seek(0) || !file.read(5).startsWith("%PDF-"))
    return false;
  const qint64 from = std::max<qint64>(0, size - 1024);
  if (!file.seek(from))
    return false;
  const QByteArray tail = file.read(size - from).trimmed();
  const qsizetype mark = tail.lastIndexOf("startxref");
  if (!tail.endsWith("%%EOF") || mark < 0)
    return false;
  bool ok = false;
  const qint64 table = tail.mid(mark + 9, tail.size() - 5 - mark - 9).trimmed().toLongLong(&ok);
  return ok && table > 0 && table < size && file.seek(table) && file.read(4) == "xref";
}
} // namespace

bool printerInstalled() {
  if (probe())
    return probe()();
  return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void setPrinterProbe(std::function<bool()> p) {
  probe() = std::move(p);
}

pdfWritten_t writePdfWhole(QPrinter &printer, const QString &fileName,
                           const std::function<bool(QPrinter &)> &print) {
  const QFileInfo info(fileName);
  QTemporaryFile part(info.absoluteDir().filePath(QStringLiteral(".export-XXXXXX.pdf")));
  pdfWritten_t written = pdfWritten_t::notWritten;
  if (part.open()) {
    part.close();
    // A printer whose PDF writer once failed to write writes nothing ever
    // after (its stream stays failed): each file gets a printer of its own,
    // set as the given one is.
    QPrinter fresh(QPrinter::ScreenResolution);
    fresh.setOutputFormat(QPrinter::PdfFormat);
    fresh.setResolution(printer.resolution());
    fresh.setPageLayout(printer.pageLayout());
    fresh.setFullPage(printer.fullPage());
    fresh.setColorMode(printer.colorMode());
    fresh.setPdfVersion(printer.pdfVersion());
    fresh.setDocName(printer.docName());
    fresh.setCreator(printer.creator());
    fresh.setPrintRange(printer.printRange());
    fresh.setFromTo(printer.fromPage(), printer.toPage());
    fresh.setOutputFileName(part.fileName());
    if (!print(fresh))
      written = pdfWritten_t::notPrinted;
    else if (part.open() && pdfWhole(part) && writeWhole(part, fileName))
      written = pdfWritten_t::written;
    printer.setPageLayout(fresh.pageLayout());
  }
  printer.setOutputFileName(fileName);
  return written;
}
