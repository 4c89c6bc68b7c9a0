/*
 * Works out which pages a print run covers, in which order and with which number text, and draws
 * the decoration of a page from an SVG template. The range object starts on its first page and is
 * stepped with next(); paintPage() reads the current number text from it. Constructing a template
 * loads the SVG and fixes the scale and drawing rectangle, and mapFrame() later uses these to turn
 * named SVG elements into page rectangles. A template that fails to load stays invalid: its frames
 * come back empty and paintPage() draws nothing.
 */
#include "app/pagetemplate.h"
#include "entities/absresource.h"
#include "entities/abssheet.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

// A null printer counts as no chosen range, printed in ascending order.
pageRange_t::pageRange_t(const QPrinter *printer, int pageCount, int firstPageNumber,
                         const QString &format)
    : pageRange_t(printer ? printer->fromPage() : 0, printer ? printer->toPage() : 0,
                  printer && printer->pageOrder() == QPrinter::LastPageFirst, pageCount,
                  firstPageNumber, format) {}

pageRange_t::pageRange_t(int fromPage, int toPage, bool lastPageFirst, int pages,
                         int firstPageNumber, const QString &numberFormat)
    : numberOffset(firstPageNumber - 1), pageCount(std::max(pages, 1)), format(numberFormat) {
  // QPrinter reports 0 and 0 when no range was chosen, which means the whole document.
  if (fromPage == 0 && toPage == 0) {
    fromPage = 1;
    toPage = pageCount;
  }
  // The ends may come in either order: 5 to 3 prints 3, 4, 5, or 5, 4, 3 with the last page first.
  const int low = std::min(fromPage, toPage);
  const int high = std::max(fromPage, toPage);
  // Counting from the end page back to the start page, so the run always
  // reaches its end.
  first = lastPageFirst ? high : low;
  last = lastPageFirst ? low : high;
  step = lastPageFirst ? -1 : 1;
  current = first;
  count = high - low + 1;
}

// The first page is current from construction, so a caller prints before calling this. A one-page
// range returns false at once.
bool pageRange_t::next() {
  if (current == last)
    return false;
  current += step;
  ++printed;
  return true;
}

// Both numbers are shifted by the same offset: with first number 5 and 3 pages, page 1 gives 5 for
// %1 and 7 for %2.
QString pageRange_t::pageNumberText() const {
  QString text = format;
  if (text.contains(QLatin1String("%1")))
    text.replace(QLatin1String("%1"), QString::number(numberOffset + current));
  if (text.contains(QLatin1String("%2")))
    text.replace(QLatin1String("%2"), QString::number(numberOffset + pageCount));
  return text;
}

// "a.svg" becomes "a-landscape.svg" or "a-portrait.svg", the extension keeping its case; other
// names pass unchanged.
QString pageTemplate_t::variantPath(const QString &path, bool landscape) {
  if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
    return path;
  return path.left(path.size() - 4) +
         (landscape ? QLatin1String("-landscape") : QLatin1String("-portrait")) + path.right(4);
}

// The variant for the page's orientation is preferred over the plain path; a square page counts as
// portrait.
pageTemplate_t::pageTemplate_t(const QString &path, const QRect &pageRect)
    : renderer(new QSvgRenderer), landscape(pageRect.width() > pageRect.height()) {
  const QString variant = variantPath(path, landscape);
  QString chosen;
  if (QFileInfo::exists(variant))
    chosen = variant;
  else if (QFileInfo::exists(path))
    chosen = path;
  if (chosen.isEmpty() || !renderer->load(chosen) || !renderer->isValid()) {
    // A fresh renderer has nothing loaded, so isValid() reports the failure.
    renderer.reset(new QSvgRenderer);
    return;
  }
  groupBounds = renderer->boundsOnElement(QStringLiteral("renderGroup")).normalized();
  const int pageWidth = pageRect.width();
  const int pageHeight = pageRect.height();
  // The smaller ratio makes the group fit both ways. A 99 x 99 group on a 201 x 401 page gets
  // min(2, 4) = 2 and is drawn 198 x 198 at left 1, top 67: a third of the spare height lies above
  // it.
  scale = std::min((pageWidth - 1) / (groupBounds.width() + 1),
                   (pageHeight - 1) / (groupBounds.height() + 1));
  const int w = int(std::lround(groupBounds.width() * scale));
  const int h = int(std::lround(groupBounds.height() * scale));
  drawingRect = QRect((pageWidth - w) / 2, (pageHeight - h) / 3, w, h);
  if (drawingRect.isEmpty())
    drawingRect = pageRect;
  // Needs groupBounds, scale and drawingRect, so it must follow them.
  contentRect = mapFrame(QStringLiteral("frameContent"));
  if (contentRect.isEmpty())
    contentRect = pageRect;
}

pageTemplate_t::~pageTemplate_t() = default;

bool pageTemplate_t::isValid() const {
  return renderer && renderer->isValid();
}

// An empty result means the element is missing or has no area; callers test for it and skip the
// item or fall back.
QRect pageTemplate_t::mapFrame(const QString &id) const {
  if (!isValid() || !renderer->elementExists(id))
    return QRect();
  const QRectF b = renderer->boundsOnElement(id).normalized();
  if (!(b.width() > 0 && b.height() > 0))
    return QRect();
  return QRect(drawingRect.left() + int(std::lround((b.x() - groupBounds.x()) * scale)),
               drawingRect.top() + int(std::lround((b.y() - groupBounds.y()) * scale)),
               int(std::lround(b.width() * scale)), int(std::lround(b.height() * scale)))
      .normalized();
}

void pageTemplate_t::paintPage(QPainter *painter, const pageRange_t &range, const absTitle *title,
                               const QString &fileName, bool numbering) const {
  painter->save();
  QFont titleFont(QStringLiteral("Times"));
  titleFont.setPointSize(12);
  QFont smallFont(QStringLiteral("Times"));
  smallFont.setPointSize(10);
  painter->setPen(Qt::NoPen);
  painter->setPen(Qt::black);

  const auto entry = [title](int i) {
    return title && i < title->entries.size() ? title->entries.at(i) : QString();
  };
  // The widest of the four labels (even entries) sets one column width, so the values line up
  // across the title frames.
  int labelWidth = 0;
  if (title) {
    painter->setFont(titleFont);
    const QFontMetrics metrics = painter->fontMetrics();
    for (int i = 0; i < 8; i += 2)
      labelWidth = std::max(labelWidth, metrics.horizontalAdvance(entry(i)));
  }
  if (!isValid()) {
    // Balances the save() above on the early way out.
    painter->restore();
    return;
  }
  renderer->render(painter, QStringLiteral("renderGroup"), drawingRect);

  painter->setFont(smallFont);
  const QRect numberRect = mapFrame(QStringLiteral("textPageNumber"));
  if (numbering && !numberRect.isEmpty()) {
    painter->setPen(Qt::black);
    painter->drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter, range.pageNumberText());
  }
  const QRect nameRect = mapFrame(QStringLiteral("fileName"));
  if (!nameRect.isEmpty()) {
    painter->setPen(Qt::gray);
    painter->drawText(nameRect, Qt::AlignRight | Qt::AlignVCenter, fileName);
  }

  if (title && !title->entries.isEmpty()) {
    painter->setFont(titleFont);
    painter->setPen(Qt::black);
    for (int k = 0; k < 4; ++k) {
      // Frame k holds the label in entry 2k and its value in entry 2k + 1; entries beyond the list
      // read as empty text.
      const QRect r = mapFrame(QStringLiteral("textTitle_%1").arg(k));
      if (r.isEmpty())
        continue;
      painter->drawText(QRect(r.left(), r.top(), labelWidth, r.height()),
                        Qt::AlignRight | Qt::AlignVCenter, entry(2 * k));
      painter->drawText(QRect(r.left() + labelWidth, r.top(), r.width() - labelWidth, r.height()),
                        Qt::AlignCenter, entry(2 * k + 1));
    }
  }

  // Rejecting a null image also keeps the divisions below from dividing by zero.
  const QImage *logo =
      title && title->logo && !title->logo->image.isNull() ? &title->logo->image : nullptr;
  const QRect logoRect = logo ? mapFrame(QStringLiteral("userLogo")) : QRect();
  if (logo && !logoRect.isEmpty()) {
    // The smaller ratio keeps the proportions: a 200 x 100 logo in a 100 x 100 frame gets 0.5 and
    // becomes 100 x 50.
    const double f = std::min(double(logoRect.height()) / logo->height(),
                              double(logoRect.width()) / logo->width());
    const int w = int(std::floor(logo->width() * f));
    const int h = int(std::floor(logo->height() * f));
    const QRect target((logoRect.left() + logoRect.right()) / 2 - w / 2,
                       (logoRect.top() + logoRect.bottom()) / 2 - h / 2, w, h);
    painter->drawImage(target, *logo);
  }
  painter->restore();
}
