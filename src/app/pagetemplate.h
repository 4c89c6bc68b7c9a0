#pragma once
// The frame of every printed page, and one print run's pages. A page template
// is an SVG drawing: its group "renderGroup" is drawn on every page, and
// rectangles with known ids say where the content, the page number, the file
// name, the title lines and the logo go. Report printing and sheet printing
// share both records.

#include <QRect>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;
class QSvgRenderer;
class absTitle;

struct pageRange_t {
  // The printer's from and to pages, or all pageCount pages when both are 0.
  // With the last page first the run starts at the higher page and counts
  // down; either way it ends after its pages.
  pageRange_t(const QPrinter *printer, int pageCount, int firstPageNumber, const QString &format);
  pageRange_t(int fromPage, int toPage, bool lastPageFirst, int pageCount, int firstPageNumber,
              const QString &format);

  // Advances to the next page; false (and nothing changed) when the run is
  // complete.
  bool next();
  // The format with "%1" the current page's number and "%2" the number of
  // the document's last page.
  QString pageNumberText() const;

  int first = 1;
  int last = 1;
  int current = 1;
  int step = 1;
  int count = 1;
  int printed = 0;
  int numberOffset = 0;
  int pageCount = 1;
  QString format;
};

class pageTemplate_t {
public:
  // Loads the "-portrait" or "-landscape" variant of the path by the page
  // rectangle's aspect (the path itself when the variant is missing or the
  // path does not end in ".svg") and scales it to the page rectangle.
  pageTemplate_t(const QString &path, const QRect &pageRect);
  ~pageTemplate_t();
  pageTemplate_t(const pageTemplate_t &) = delete;
  pageTemplate_t &operator=(const pageTemplate_t &) = delete;

  bool isValid() const;
  // The element's bounds on the page; empty when it is missing or has no
  // area.
  QRect mapFrame(const QString &id) const;
  // Draws the frame, the page number (when numbering), the file name, the
  // title lines and the logo of the current page of the range.
  void paintPage(QPainter *painter, const pageRange_t &range, const absTitle *title,
                 const QString &fileName, bool numbering) const;

  // The file a path and orientation load first.
  static QString variantPath(const QString &path, bool landscape);

  std::unique_ptr<QSvgRenderer> renderer;
  bool landscape = false;
  double scale = 0;
  QRectF groupBounds;
  QRect drawingRect;
  QRect contentRect;
};
