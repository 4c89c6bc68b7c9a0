/*
 * Records what a QPainter draws as a list of small operations and draws it again later on another
 * painter. The recorder poses as a paint device: it answers metrics from a real device and gives
 * the painter an engine that appends to the recording. State changes and drawings share one list,
 * so their order is kept; larger values go to a payload list and characters to one common string,
 * both reached by index. play() walks the list and makes the matching painter calls.
 */
#include "reports/pagerecording.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <optional>

namespace {
// Stored in op_t::kind and cast back by play(), which needs a case for each kind. A kind also
// settles where its data lies: in `arg`, in `at`, in a payload or, for text alone, in the common
// string.
enum kind_t : quint8 {
  pen,
  brush,
  brushOrigin,
  background,
  backgroundMode,
  transform,
  clipEnabled,
  clipRegion,
  clipPath,
  hints,
  opacity,
  composition,
  font,
  rects,
  lines,
  path,
  polygon,
  ellipse,
  points,
  pixmap,
  image,
  tiledPixmap,
  text
};

// A picture drawn with a source rectangle or an offset: one payload.
struct placed_t {
  // The target serves all three picture kinds, the source rectangle only pixmaps and images, and
  // the offset only tiled pixmaps. Of the two pictures below, the one not used stays null.
  QRectF target;
  QRectF source;
  QPointF offset;
  QPixmap pixmap;
  QImage image;
};

// Whether the state differs from the one recorded last (none yet: it
// does), which it becomes.
template <typename T> bool changes(std::optional<T> &last, const T &now) {
  if (last && *last == now)
    return false;
  last = now;
  return true;
}
} // namespace

// Must stand at global scope and ahead of the first use of placed_t in a QVariant, since it
// specialises a Qt template.
Q_DECLARE_METATYPE(placed_t)

class recordingEngine : public QPaintEngine {
public:
  // Claiming all features makes QPainter pass on transforms, clips, gradients and the like as they
  // are, instead of emulating them before they reach the recording.
  explicit recordingEngine(pageRecording &into) : QPaintEngine(AllFeatures), into(into) {}
  // There is nothing to open or close, as operations go straight into the recording; returning
  // false would stop the painter from starting.
  bool begin(QPaintDevice *) override { return true; }
  bool end() override { return true; }
  Type type() const override { return User; }

  // Qt sets a state again at every save and restore (a table's drawing
  // does so for each cell), mostly to what it was: only changes are kept.
  // A clip is always kept: it may intersect what is there.
  void updateState(const QPaintEngineState &s) override {
    // Only flagged states may be read and compared. The flag is tested first in each condition, so
    // changes() does not overwrite the remembered value of a state that was not set.
    const DirtyFlags dirty = s.state();
    if (dirty & DirtyPen && changes(last.pen, s.pen()))
      add(pen, 0, QVariant::fromValue(s.pen()));
    if (dirty & DirtyBrush && changes(last.brush, s.brush()))
      add(brush, 0, QVariant::fromValue(s.brush()));
    if (dirty & DirtyBrushOrigin && changes(last.brushOrigin, s.brushOrigin()))
      add(brushOrigin, 0, QVariant(), s.brushOrigin());
    if (dirty & DirtyBackground && changes(last.background, s.backgroundBrush()))
      add(background, 0, QVariant::fromValue(s.backgroundBrush()));
    if (dirty & DirtyBackgroundMode && changes(last.backgroundMode, int(s.backgroundMode())))
      add(backgroundMode, int(s.backgroundMode()));
    // Recorded ahead of the clips below: a clip is given in logical coordinates, so on playing,
    // the transform it belongs to must already be set.
    if (dirty & DirtyTransform && changes(last.transform, s.transform()))
      add(transform, 0, QVariant::fromValue(s.transform()));
    if (dirty & DirtyClipEnabled)
      add(clipEnabled, s.isClipEnabled());
    if (dirty & DirtyClipRegion)
      add(clipRegion, int(s.clipOperation()), QVariant::fromValue(s.clipRegion()));
    if (dirty & DirtyClipPath)
      add(clipPath, int(s.clipOperation()), QVariant::fromValue(s.clipPath()));
    if (dirty & DirtyHints && changes(last.hints, int(s.renderHints())))
      add(hints, int(s.renderHints()));
    // Goes in a payload because `arg` is an int, which would turn an opacity of 0.5 into 0.
    if (dirty & DirtyOpacity && changes(last.opacity, s.opacity()))
      add(opacity, 0, QVariant(s.opacity()));
    if (dirty & DirtyCompositionMode && changes(last.composition, int(s.compositionMode())))
      add(composition, int(s.compositionMode()));
  }

  void drawRects(const QRectF *r, int n) override {
    // The array belongs to the painter and is good only during the call, so the rectangles are
    // copied; the same holds for lines, polygons and points.
    add(rects, 0, QVariant::fromValue(QList<QRectF>(r, r + n)));
  }
  void drawLines(const QLineF *l, int n) override {
    add(lines, 0, QVariant::fromValue(QList<QLineF>(l, l + n)));
  }
  void drawPath(const QPainterPath &p) override { add(path, 0, QVariant::fromValue(p)); }
  void drawPolygon(const QPointF *p, int n, PolygonDrawMode mode) override {
    // The mode is kept because it decides on playing whether the points become an open line or a
    // filled shape, and by which fill rule.
    add(polygon, int(mode), QVariant::fromValue(QPolygonF(QList<QPointF>(p, p + n))));
  }
  void drawEllipse(const QRectF &r) override { add(ellipse, 0, QVariant(r)); }
  void drawPoints(const QPointF *p, int n) override {
    add(points, 0, QVariant::fromValue(QPolygonF(QList<QPointF>(p, p + n))));
  }
  void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override {
    add(pixmap, 0, QVariant::fromValue(placed_t{r, sr, QPointF(), pm, QImage()}));
  }
  void drawImage(const QRectF &r, const QImage &img, const QRectF &sr,
                 Qt::ImageConversionFlags flags) override {
    // The picture is kept as given; the conversion flags travel in `arg` and take effect when it
    // is played.
    add(image, int(flags), QVariant::fromValue(placed_t{r, sr, QPointF(), QPixmap(), img}));
  }
  void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &p) override {
    add(tiledPixmap, 0, QVariant::fromValue(placed_t{r, QRectF(), p, pm, QImage()}));
  }
  void drawTextItem(const QPointF &p, const QTextItem &ti) override {
    // The painter draws underlines and the like itself, apart.
    QFont f = ti.font();
    // Left set, these would be drawn a second time when play() draws the text with this font.
    f.setUnderline(false);
    f.setOverline(false);
    f.setStrikeOut(false);
    // The font is taken from the text item and not from updateState(), and is recorded only when
    // it differs from the last one. hasFont is needed because lastFont starts as the default font:
    // a first text in that font would otherwise go without a font operation.
    if (!hasFont || f != lastFont) {
      add(font, 0, QVariant::fromValue(f));
      lastFont = f;
      hasFont = true;
    }
    pageRecording::op_t op;
    op.kind = text;
    // For text, `from` is an offset into the common string and not a payload index. It must be
    // read before the characters are appended: with 5 characters there, "abc" gets from 5 and
    // length 3.
    op.from = int(into.texts.size());
    const QString s = ti.text();
    op.length = int(s.size());
    op.at = p;
    into.texts += s;
    into.ops.push_back(op);
  }

private:
  void add(kind_t kind, int arg, const QVariant &payload = QVariant(), QPointF at = QPointF()) {
    pageRecording::op_t op;
    op.kind = kind;
    op.arg = arg;
    op.at = at;
    // Without a payload `from` keeps its initial value; play() looks up a payload only where it is
    // not negative.
    if (payload.isValid()) {
      op.from = int(into.payloads.size());
      into.payloads.push_back(payload);
    }
    into.ops.push_back(op);
  }

  // Held by reference: the recording must outlive the engine.
  pageRecording &into;
  // The states recorded last.
  struct {
    // An empty value means nothing recorded yet, so the first setting is kept even if it equals
    // the painter's default; the painter used for playing may start with something else.
    std::optional<QPen> pen;
    std::optional<QBrush> brush, background;
    std::optional<QPointF> brushOrigin;
    std::optional<int> backgroundMode, hints, composition;
    // Played, the page starts in the painter's own coordinates: as here.
    std::optional<QTransform> transform = QTransform();
    std::optional<qreal> opacity;
  } last;
  QFont lastFont;
  bool hasFont = false;
};

// The recorder owns the engine but not `like`, which must live as long as metrics are asked for.
pageRecording::recorder::recorder(pageRecording &into, const QPaintDevice *like)
    : like(like), engine(new recordingEngine(into)) {}

pageRecording::recorder::~recorder() {
  delete engine;
}

QPaintEngine *pageRecording::recorder::paintEngine() const {
  return engine;
}

// Answers as the device `like` would, so that text and layout are measured for that device while
// the drawing is only recorded.
int pageRecording::recorder::metric(PaintDeviceMetric m) const {
  switch (m) {
  case PdmWidth:
    return like->width();
  case PdmHeight:
    return like->height();
  case PdmWidthMM:
    return like->widthMM();
  case PdmHeightMM:
    return like->heightMM();
  case PdmNumColors:
    return like->colorCount();
  case PdmDepth:
    return like->depth();
  case PdmDpiX:
    return like->logicalDpiX();
  case PdmDpiY:
    return like->logicalDpiY();
  case PdmPhysicalDpiX:
    return like->physicalDpiX();
  case PdmPhysicalDpiY:
    return like->physicalDpiY();
  case PdmDevicePixelRatio:
    return int(like->devicePixelRatio());
  // Scaled by Qt's fixed factor of 65536 so that a fractional ratio survives the int: 1.5 gives
  // 98304, while the plain ratio above is cut to 1.
  case PdmDevicePixelRatioScaled:
    return int(like->devicePixelRatio() * devicePixelRatioFScale());
  }
  return QPaintDevice::metric(m);
}

void pageRecording::play(QPainter *painter) const {
  // What an operation without a payload reads, without a copy per operation.
  static const QVariant none;
  painter->save();
  // Where the caller has put the page; taken once, before any recorded transform replaces it.
  const QTransform base = painter->transform();
  for (const op_t &op : ops) {
    // Text is excluded because its `from` counts characters and could point at an unrelated
    // payload.
    const QVariant &v = op.kind != text && op.from >= 0 ? payloads[std::size_t(op.from)] : none;
    switch (kind_t(op.kind)) {
    case pen:
      painter->setPen(v.value<QPen>());
      break;
    case brush:
      painter->setBrush(v.value<QBrush>());
      break;
    case brushOrigin:
      painter->setBrushOrigin(op.at);
      break;
    case background:
      painter->setBackground(v.value<QBrush>());
      break;
    case backgroundMode:
      painter->setBackgroundMode(Qt::BGMode(op.arg));
      break;
    case transform:
      // Recorded transforms are absolute, so each is combined with the caller's afresh and not
      // with the one before. In Qt's order the recorded one acts first: with a recorded shift of
      // 10 and a base scale of 2, x = 1 goes to 11 and then to 22.
      painter->setTransform(v.value<QTransform>() * base);
      break;
    case clipEnabled:
      painter->setClipping(op.arg != 0);
      break;
    case clipRegion:
      painter->setClipRegion(v.value<QRegion>(), Qt::ClipOperation(op.arg));
      break;
    case clipPath:
      painter->setClipPath(v.value<QPainterPath>(), Qt::ClipOperation(op.arg));
      break;
    case hints:
      // setRenderHints only switches the given hints, so those outside the recorded set are turned
      // off first; otherwise hints from earlier operations or from the caller would stay on.
      painter->setRenderHints(~QPainter::RenderHints(op.arg), false);
      painter->setRenderHints(QPainter::RenderHints(op.arg), true);
      break;
    case opacity:
      painter->setOpacity(v.toReal());
      break;
    case composition:
      painter->setCompositionMode(QPainter::CompositionMode(op.arg));
      break;
    case font:
      painter->setFont(v.value<QFont>());
      break;
    case rects: {
      const QList<QRectF> r = v.value<QList<QRectF>>();
      painter->drawRects(r.constData(), int(r.size()));
      break;
    }
    case lines: {
      const QList<QLineF> l = v.value<QList<QLineF>>();
      painter->drawLines(l.constData(), int(l.size()));
      break;
    }
    case path:
      painter->drawPath(v.value<QPainterPath>());
      break;
    case polygon: {
      const QPolygonF p = v.value<QPolygonF>();
      // Each mode goes back to the painter call that leads to it; a polyline is not closed or
      // filled, while the others use the current brush.
      switch (QPaintEngine::PolygonDrawMode(op.arg)) {
      case QPaintEngine::PolylineMode:
        painter->drawPolyline(p);
        break;
      case QPaintEngine::WindingMode:
        painter->drawPolygon(p, Qt::WindingFill);
        break;
      case QPaintEngine::ConvexMode:
        painter->drawConvexPolygon(p);
        break;
      case QPaintEngine::OddEvenMode:
        painter->drawPolygon(p, Qt::OddEvenFill);
        break;
      }
      break;
    }
    case ellipse:
      painter->drawEllipse(v.toRectF());
      break;
    case points: {
      const QPolygonF p = v.value<QPolygonF>();
      painter->drawPoints(p);
      break;
    }
    case pixmap: {
      // The copy is cheap, as QPixmap and QImage share their pixels.
      const placed_t at = v.value<placed_t>();
      painter->drawPixmap(at.target, at.pixmap, at.source);
      break;
    }
    case image: {
      const placed_t at = v.value<placed_t>();
      painter->drawImage(at.target, at.image, at.source, Qt::ImageConversionFlags(op.arg));
      break;
    }
    case tiledPixmap: {
      const placed_t at = v.value<placed_t>();
      painter->drawTiledPixmap(at.target, at.pixmap, at.offset);
      break;
    }
    case text:
      // The point is the left end of the baseline, as the engine received it, and the font
      // operation before it has set the font.
      painter->drawText(op.at, texts.mid(op.from, op.length));
      break;
    }
  }
  // Undoes every pen, clip and transform set above, so the caller can play another page with the
  // same painter.
  painter->restore();
}

// A lower estimate: operations, the variants themselves and two bytes per UTF-16 unit, so 50
// characters count as 100. What the variants hold elsewhere, such as the pixels of an image or the
// points of a path, is not included.
qint64 pageRecording::bytes() const {
  return qint64(ops.size() * sizeof(op_t) + payloads.size() * sizeof(QVariant)) +
         qint64(texts.size()) * 2;
}
