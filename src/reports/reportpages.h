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

#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextDocument;

class reportPages {
public:
  // Lays out html (the source document's text) the way the source shows
  // it (style sheet, font, text options, margin and pictures), pages of the
  // given size on the device, in slices of about sliceRows table rows.
  reportPages(const QTextDocument &source, const QString &html, QPaintDevice *device,
              const QSizeF &pageSize, int sliceRows);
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

private:
  struct slice_t;
  std::vector<std::unique_ptr<slice_t>> slices;
  std::vector<QString> leading;
  QSizeF page;
};
