#pragma once
// The report laid out on printed pages. Qt's time to draw one page of a
// table grows with the table's pages (each drawn page walks the repeated
// head of every page), so one document of a huge table prints in time that
// grows with the square of its pages. The report is therefore laid out in
// slices of rows, each its own document: a slice that ends inside a table
// gives up its pages from the last one that begins the way a slice begins
// (its first row stands where a document of the table's head and that row
// puts it; Qt sometimes carries a break over into a lower first row), and
// the next slice starts with the table's head and that row, so every page
// shows what the whole document would show there.
//
// Qt lays a document out on one thread only, so the slices are laid out on
// worker threads, a few at a time: while the pages are counted, the slices
// after the one being laid out start from where the pages seen so far say
// they will start (a table's pages repeat with its rows), and are kept when
// the slice before them confirms it; while the pages are drawn, the next
// slices are laid out ahead of the one drawn. Only those few slices stay
// laid out (a large report's layouts filled gigabytes): a page of another
// slice lays that slice out again from its piece of the text.
//
// A report printed once, page after page, has its pages recorded instead
// while counting, on a worker, from each slice's layout once the slice is
// kept: no slice is laid out twice, and the printing thread only draws the
// recorded pages, a fraction of the time drawing them from a layout takes.

#include <QFuture>
#include "reports/pagerecording.h"

#include <QPainter>
#include <QSizeF>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;
class QTextDocument;

// A table at the top level of a report's HTML: where it starts and ends
// and, when it has a head (<thead>), where the head ends and where each
// row after the head starts.
struct reportHtmlTable {
  qsizetype start = 0;   // of "<table"
  qsizetype end = -1;    // of "</table", -1 when it never ends
  qsizetype headEnd = 0; // after "</thead>", 0 without a head
  std::vector<qsizetype> rows;
};
std::vector<reportHtmlTable> reportHtmlTables(const QString &html);
// Whether slices of the table's rows, each under the table's head, look as
// those rows do in the whole table: no cell spans rows, but for cells of the
// head that span down to the table's last row (the gap between two halves),
// which then span each slice's rows instead.
bool cutsAlike(const QString &html, const reportHtmlTable &table);

// The report's HTML set into a document as its pages lay it out: a word
// too long for its column (a long name) breaks inside it, so that every
// table fits the page's width, while numbers and units stay whole
// (setReportHtml); the space after each table stands before what follows
// it, so that no table's head is repeated on a page it has no rows on; and
// on pages (the document's page size set first) no table row is broken
// across two.
void setPagedReportHtml(QTextDocument &doc, const QString &html);

class reportPages {
public:
  // Lays out html (the source document's text) the way the source shows
  // it (style sheet, font, text options, margin and pictures), pages of the
  // given size on the device, in slices of about sliceRows table rows, on
  // up to the given number of threads (1: all on the calling thread).
  // With recordFor (the hints of the painter the pages are drawn with),
  // every page is recorded while the pages are counted.
  reportPages(const QTextDocument &source, const QString &html, QPaintDevice *device,
              const QSizeF &pageSize, int sliceRows, int threads = defaultThreads(),
              std::optional<QPainter::RenderHints> recordFor = std::nullopt);
  ~reportPages();
  reportPages(const reportPages &) = delete;
  reportPages &operator=(const reportPages &) = delete;

  int count() const { return int(leading.size()); }
  int sliceCount() const { return int(slices.size()); }
  // The name of the picture whose line stands at the top of the page (the
  // last one there), or empty text.
  const QString &leadingImage(int page) const { return leading[std::size_t(page)]; }
  // Draws the page with the painter's origin at the page's top left.
  void draw(QPainter *painter, int page) const;
  // The slices laid out or being laid out at the moment: at most as many
  // as the threads.
  int slicesHeld() const;
  static int defaultThreads();
  // The bytes the recorded pages hold.
  qint64 recordedBytes() const;
  // The slices laid out from where the pages before them were foreseen to
  // end, while those were laid out.
  int foreseenSlices() const { return foreseen; }
  // The pages recorded: those of the slices kept, none of a slice laid out
  // in vain (tried from where the pages before were foreseen to end, when
  // they ended elsewhere).
  int pagesRecorded() const { return int(recorded.size()); }

  // What a slice takes from the source document, read on the calling
  // thread: the workers never touch the source.
  struct look_t;

private:
  struct slice_t {
    int firstPage = 0;
    qsizetype headStart = 0; // the head of the table it continues (empty: none)
    qsizetype headEnd = 0;
    qsizetype from = 0;  // its piece of the HTML
    qsizetype to = -1;   // -1: to the end
    bool closes = false; // it cuts a table, which it ends
  };
  // The slice's text: the head of the table it continues, its piece of the
  // HTML, and the table's end when it cuts a table.
  QString sliceText(const slice_t &slice) const;
  // A slice laid out, or on its way: the document belongs to this thread
  // (and is deleted here) from when it is taken from the future.
  struct held_t {
    QFuture<QTextDocument *> future;
    std::shared_ptr<QTextDocument> doc;
    QTextDocument &take();
  };

  std::vector<slice_t> slices;
  std::vector<QString> leading;
  std::vector<pageRecording> recorded; // by page, when recorded
  QSizeF page;
  const QString html;
  QPaintDevice *device;
  int threads;
  int foreseen = 0;
  std::shared_ptr<const look_t> look;
  // The slices laid out or on their way, by index: the one drawn last and
  // those after it in the direction of drawing.
  mutable std::map<std::size_t, held_t> laidOut;
  mutable std::size_t lastDrawn = 0;
  mutable int direction = 1;
};
