#include "entities/labelimage.h"

#include "entities/abssheet.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <unordered_map>

namespace {
// 300 dots per inch.
constexpr int dotsPerMetre = 11811;

struct sharedLabel_t {
  glImage_t image;
  int boxWidth = -1;
  int boxHeight = -1;
};

// One image per string, font and colour. An entry that no object shares
// any more is dropped when the cache has grown well past its last size.
class labelCache {
public:
  const sharedLabel_t &find(const QString &text, const QColor &colour, const QFont &font) {
    QString key = font.key();
    key += QLatin1Char('\n');
    key += QString::number(colour.rgba());
    key += QLatin1Char('\n');
    key += text;
    auto it = labels.find(key);
    if (it != labels.end())
      return it->second;
    if (int(labels.size()) >= purgeAt)
      purge();
    sharedLabel_t &l = labels[key];
    l.image.setImage(renderLabelImage(text, colour, font, &l.boxWidth, &l.boxHeight));
    return l;
  }
  int size() const { return int(labels.size()); }

private:
  void purge() {
    for (auto it = labels.begin(); it != labels.end();) {
      // Detached: the cache holds the only reference to the pixels.
      if (it->second.image.image().isDetached())
        it = labels.erase(it);
      else
        ++it;
    }
    purgeAt = 2 * int(labels.size()) + 256;
  }

  std::unordered_map<QString, sharedLabel_t> labels;
  int purgeAt = 256;
};

labelCache &cache() {
  static labelCache c;
  return c;
}

int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < largestLabelSide)
    p *= 2;
  return p;
}
} // namespace

QImage renderLabelImage(const QString &text, const QColor &colour, const QFont &font, int *boxWidth,
                        int *boxHeight) {
  QImage probe(1, 1, QImage::Format_ARGB32);
  probe.setDotsPerMeterX(dotsPerMetre);
  probe.setDotsPerMeterY(dotsPerMetre);
  const QRect r = QFontMetrics(font, &probe).boundingRect(text);
  // A string from a file may be any length: the box is cut to the largest
  // image side rather than asking for an image no GL can take.
  const int H = std::min(r.height() + 2, largestLabelSide);
  const int W = std::min(r.width() + 2, largestLabelSide);
  QImage image(powerOfTwoAtLeast(W), powerOfTwoAtLeast(H), QImage::Format_ARGB32);
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  image.fill(0x00FFFFFFu);
  {
    QPainter p(&image);
    p.translate(0, image.height() - H);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 64));
    p.drawRect(QRect(QPoint(0, 0), QPoint(W - 2, H - 2)));
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(QPoint(0, 0), QPoint(W - 1, H - 1)), Qt::AlignHCenter | Qt::AlignVCenter,
               text);
  }
  if (boxWidth)
    *boxWidth = W;
  if (boxHeight)
    *boxHeight = H;
  return image;
}

int sharedLabelImages() {
  return cache().size();
}

void labelImage_t::refreshLabel(const QString &text, const absStyle *style) {
  const QColor colour = style ? style->textColour.color : QColor(0, 0, 0, 255);
  const QFont font = style ? style->textFont : QFont();
  if (colour == imageColour && font == imageFont && text == imageText && image.valid())
    return;
  const sharedLabel_t &shared = cache().find(text, colour, font);
  image.share(shared.image);
  boxWidth = shared.boxWidth;
  boxHeight = shared.boxHeight;
  imageColour = colour;
  imageFont = font;
  imageText = text;
}
