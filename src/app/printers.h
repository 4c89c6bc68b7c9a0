#pragma once
// Whether the system offers a printer. Without one, Print... has nowhere
// to go: the commands offer a PDF file instead. Tests replace the probe.
// And the one way a PDF file is written whole or not at all.

#include <functional>

class QPrinter;
class QString;

bool printerInstalled();
// Null puts back the system's answer.
void setPrinterProbe(std::function<bool()> probe);

// Writes a PDF file as the printer is set: print (which tells its own
// failures) draws it on a printer set alike into a temporary part beside
// the file (and the page's layout comes back to the printer); the part
// replaces the file only when whole (fileformat's writeWhole). Qt's PDF
// writer tells no write that failed, neither by QPainter::end() nor by the
// printer's state, so a full disc left a cut file: the part is whole when
// its cross-reference table stands where its last lines say. The printer
// is left naming the file. On any failure the file stays as it was.
enum class pdfWritten_t { written, notPrinted, notWritten };
pdfWritten_t writePdfWhole(QPrinter &printer, const QString &fileName,
                           const std::function<bool(QPrinter &)> &print);
