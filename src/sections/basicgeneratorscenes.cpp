/*
 * Builds the six schematic pages and moves numbers between their text fields and fixed slots of
 * the generator record. A page's constructor passes its tooltips to the base class, which creates
 * one field for each and derives the scale S; it then draws a path in unit coordinates and has
 * finishDrawing scale it, place the fields and chain them. The order of the tooltips fixes the
 * field indices, and the positions, loadFields, readFields and refusal of that page all depend on
 * it. Refusal works on the field texts alone and leaves the record untouched.
 */
#include "sections/basicgeneratorscenes.h"

#include <QFocusEvent>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QLineEdit>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

// ------------------------------------------------------------ basicGeneratorLineEdit

basicGeneratorLineEdit::basicGeneratorLineEdit(QGraphicsItem *parent, Qt::WindowFlags wFlags)
    : QGraphicsProxyWidget(parent, wFlags) {
  // Created without a parent, because a proxy can only embed a top-level widget; setWidget then
  // takes ownership.
  lineEdit = new QLineEdit;
  lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
  lineEdit->setFocusPolicy(Qt::StrongFocus);
  lineEdit->setAlignment(Qt::AlignRight);
  lineEdit->setAcceptDrops(false);
  const int height = lineEdit->sizeHint().height();
  lineEdit->setMinimumHeight(height);
  lineEdit->setMaximumHeight(height);
  // Room for about eight characters, where a value such as 1234.5 needs six.
  const int width = 8 * lineEdit->fontMetrics().averageCharWidth();
  lineEdit->setMinimumWidth(width);
  lineEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  setWidget(lineEdit);
  setFocusPolicy(Qt::StrongFocus);
  // The size is set at once because the scene's constructor reads it straight after creating the
  // fields and derives its scale from it.
  resize(width, height);
}

basicGeneratorLineEdit::~basicGeneratorLineEdit() = default;

// The line edit shows its cursor and takes the keys as if it had the focus
// itself; the proxy's own focus handling would move the focus inside the
// embedded widget instead. The reason goes with the event: a field reached
// by Tab selects its text, so that typing replaces the value.
void basicGeneratorLineEdit::focusInEvent(QFocusEvent *event) {
  QFocusEvent in(QEvent::FocusIn, event->reason());
  QCoreApplication::sendEvent(lineEdit, &in);
  event->accept();
}

void basicGeneratorLineEdit::focusOutEvent(QFocusEvent *event) {
  QFocusEvent out(QEvent::FocusOut, event->reason());
  QCoreApplication::sendEvent(lineEdit, &out);
  event->accept();
}

// ------------------------------------------------------------ basicGeneratorScene

namespace {
using param_t = absSecType::generator_t;

// One dimension or extension line, drawing units.
void segment(QPainterPath &path, double x1, double y1, double x2, double y2) {
  // Starting a new subpath keeps each line apart from the outline. A single line encloses no area,
  // so the brush that fills the outline leaves it alone.
  path.moveTo(x1, y1);
  path.lineTo(x2, y2);
}

void polygon(QPainterPath &path, std::initializer_list<QPointF> points) {
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  // addPolygon leaves the polygon open; closing it draws the edge back to the first point.
  path.closeSubpath();
}

// Total depth at the left of the unit square.
void depthAtLeft(QPainterPath &p) {
  // Outlines lie between -1 and 1 and y grows downwards, so -1 is the top edge. The two short
  // lines extend the edges, and the long one between them is the dimension.
  segment(p, -1.1, 1, -1.3, 1);
  segment(p, -1.1, -1, -1.3, -1);
  segment(p, -1.2, 1, -1.2, -1);
}

// Total width above the unit square.
void widthAbove(QPainterPath &p) {
  segment(p, -1, -1.1, -1, -1.3);
  segment(p, 1, -1.1, 1, -1.3);
  segment(p, -1, -1.2, 1, -1.2);
}

// A flange's offset and width, above (sign -1) or below (+1); the width
// line lies one field height further out, so the offset field fits.
void offsetAndWidth(QPainterPath &p, double sign, double hp) {
  // The offset runs from the flange's left end at -1 to the web centre at 0. With hp = 0.3 and
  // sign -1 the offset line is at -1.2 and the width line at -1.7, which leaves room for a field
  // 0.3 high between them.
  segment(p, -1, sign * 1.1, -1, sign * (1.5 + hp));
  segment(p, 0, sign * 1.1, 0, sign * 1.3);
  segment(p, -1, sign * 1.2, 0, sign * 1.2);
  segment(p, 1, sign * 1.1, 1, sign * (1.5 + hp));
  segment(p, -1, sign * (1.4 + hp), 1, sign * (1.4 + hp));
}

// A flange's thickness at the right, top (sign -1) or bottom (+1).
void flangeAtRight(QPainterPath &p, double sign) {
  // 0.6 is the inner face of the flange in the outlines of the open sections; a change there must
  // be made here too.
  segment(p, 1.1, sign * 1, 1.3, sign * 1);
  segment(p, 1.1, sign * 0.6, 1.3, sign * 0.6);
  segment(p, 1.2, sign * 1, 1.2, sign * 0.6);
}

void webAtMiddle(QPainterPath &p) {
  // The web's faces are at -0.2 and 0.2. The marks stand 0.1 clear of them, with the lines leading
  // outwards, as the web is too narrow to hold a dimension.
  segment(p, -0.3, 0, -0.5, 0);
  segment(p, 0.3, 0, 0.5, 0);
  segment(p, -0.3, 0.1, -0.3, -0.1);
  segment(p, 0.3, 0.1, 0.3, -0.1);
}

// A hollow section's wall at the bottom.
void wallAtBottom(QPainterPath &p) {
  // The wall lies between 0.8 and 1, and the marks stand 0.1 clear of each face.
  segment(p, 0, 0.7, 0, 0.5);
  segment(p, 0, 1.1, 0, 1.3);
  segment(p, 0.1, 0.7, -0.1, 0.7);
  segment(p, 0.1, 1.1, -0.1, 1.1);
}

void wallAtRight(QPainterPath &p) {
  segment(p, 0.7, 0, 0.5, 0);
  segment(p, 1.1, 0, 1.3, 0);
  segment(p, 0.7, 0.1, 0.7, -0.1);
  segment(p, 1.1, 0.1, 1.1, -0.1);
}

QPainterPath newPath() {
  QPainterPath path;
  // With odd-even filling an inner rectangle or ellipse becomes a hole: a point in the wall is
  // inside one shape and is filled, a point in the middle is inside two and is not.
  path.setFillRule(Qt::OddEvenFill);
  return path;
}
} // namespace

basicGeneratorScene::basicGeneratorScene(QObject *parent, const QStringList &tooltips)
    : QGraphicsScene(parent) {
  for (const QString &tip : tooltips) {
    auto *field = new basicGeneratorLineEdit;
    field->setToolTip(tip);
    // The scene owns the field from here on; the vector only points to it.
    addItem(field);
    fields.push_back(field);
  }
  // Needs at least one tooltip. The first field stands for all, since they are built alike.
  const QSizeF size = fields.front()->size();
  w = size.width();
  h = size.height();
  // Makes a field at most 0.3 drawing units high and 0.9 wide, whatever the font. A field of 54 by
  // 24 gives max(80, 60) = 80, so it is 0.3 high and 0.675 wide.
  S = std::max(h / 0.3, w / 0.9);
}

basicGeneratorScene::~basicGeneratorScene() = default;

void basicGeneratorScene::finishDrawing(const QPainterPath &path, bool centreLine,
                                        const std::vector<QPointF> &positions) {
  QPen pen(QColor(QStringLiteral("crimson")), 2 / S, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QGraphicsPathItem *outline = addPath(path, pen, QBrush(QColor(QStringLiteral("gold"))));
  outline->setTransform(QTransform::fromScale(S, S));
  outline->setPos(0, 0);
  if (centreLine) {
    QPen dashed(Qt::black, 1, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // Dash lengths count in pen widths, here 1 unit: 4 on, 6 off, 12 on, 6 off. Both halves start
    // at their outer end, so the pattern is symmetric about the middle.
    dashed.setDashPattern({4, 6, 12, 6});
    addLine(0, 1.1 * S, 0, 0, dashed)->setZValue(1);
    addLine(0, -1.1 * S, 0, 0, dashed)->setZValue(1);
  }
  // A position is the field's top left corner, which is why the constructors subtract w or h, or
  // half of them, to centre a field or put it left of or above its line.
  for (std::size_t i = 0; i < fields.size() && i < positions.size(); ++i)
    fields[i]->setPos(positions[i]);
  for (std::size_t i = 1; i < fields.size(); ++i)
    QGraphicsWidget::setTabOrder(fields[i - 1], fields[i]);
}

void basicGeneratorScene::cycleFocus(bool forward) {
  // focusNextPrevChild makes the move itself and returns false when there is no further field;
  // only then does the focus wrap round. The test for no fields comes first because front() and
  // back() need one.
  if (fields.empty() || focusNextPrevChild(forward))
    return;
  // Wrapping round is a Tab as well.
  setFocusItem(forward ? fields.front() : fields.back(),
               forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QString basicGeneratorScene::shownValue(double metres) {
  return QString::number(metres * 1000, 'f', 1);
}

double basicGeneratorScene::readValue(const QString &text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  // "inf" and "nan" read as numbers to Qt; as dimensions they mean nothing.
  return ok && std::isfinite(v) ? v / 1000 : 0.0;
}

void basicGeneratorScene::loadField(int field, double metres) {
  // The index is not checked; it must be below the number of tooltips the page passed.
  fields[std::size_t(field)]->lineEdit->setText(shownValue(metres));
}

double basicGeneratorScene::fieldValue(int field) const {
  return readValue(fields[std::size_t(field)]->lineEdit->text());
}

// The default accepts any values; the six pages override it with their own checks.
QString basicGeneratorScene::refusal() const {
  return QString();
}

// The order of the indices decides which field is named when several are too small. The slack of
// 1e-9 keeps an entered 0.1 from failing through rounding in the division by 1000, while 0.05 is
// refused.
QString basicGeneratorScene::tooSmall(std::initializer_list<int> fieldIndices) const {
  // The fields show tenths of a millimetre: a smaller dimension would show,
  // and come back, as none.
  for (int i : fieldIndices)
    if (!(fieldValue(i) >= 0.0001 * (1 - 1e-9)))
      return tr("%1 must be at least 0.1 mm.").arg(fields[std::size_t(i)]->toolTip());
  return QString();
}

bool basicGeneratorScene::webMeetsFlange(double offset, double web, double width) {
  // The web covers offset ± web / 2 and the flange 0 to width, and they must overlap by more than
  // an edge. For a web of 10 on a flange of 100, offset 0 passes, while -5 and 105 only touch and
  // fail.
  return offset + web / 2 > 0 && offset - web / 2 < width;
}

// ------------------------------------------------------------ plate

basicGeneratorScenePlate::basicGeneratorScenePlate(QObject *parent)
    : basicGeneratorScene(parent, {tr("Width"), tr("Thickness")}) {
  QPainterPath p = newPath();
  polygon(p, {{-1, 0.2}, {1, 0.2}, {1, -0.2}, {-1, -0.2}});
  segment(p, -1, -0.3, -1, -0.5);
  segment(p, 1, -0.3, 1, -0.5);
  segment(p, -1, -0.4, 1, -0.4);
  segment(p, 1.1, -0.2, 1.3, -0.2);
  segment(p, 1.1, 0.2, 1.3, 0.2);
  segment(p, 1.2, -0.2, 1.2, 0.2);
  // The width field sits centred just above its line at -0.4, the thickness field just right of
  // its line at 1.2.
  finishDrawing(p, false, {{-w / 2, -0.45 * S - h}, {1.25 * S, -h / 2}});
}

basicGeneratorScenePlate::~basicGeneratorScenePlate() = default;

void basicGeneratorScenePlate::loadFields(const param_t &g) {
  loadField(0, g.params[0]);
  loadField(1, g.params[1]);
}

void basicGeneratorScenePlate::readFields(param_t &g) {
  // Clears what another open page may have left. A remaining web thickness would make setGenerator
  // show a different page for this record.
  for (int i = 0; i <= 7; ++i)
    g.params[i] = 0;
  g.params[0] = fieldValue(0);
  g.params[1] = fieldValue(1);
  g.params[2] = g.params[1]; // a plate's total depth is its thickness
  g.shapeName = QStringLiteral("RHS");
}

QString basicGeneratorScenePlate::refusal() const {
  return tooSmall({0, 1});
}

// ------------------------------------------------------------ angle or tee

basicGeneratorSceneLT::basicGeneratorSceneLT(QObject *parent)
    : basicGeneratorScene(parent,
                          {tr("Top flange width"), tr("Top flange thickness"), tr("Total depth"),
                           tr("Web thickness"), tr("Top flange offset from web centre")}) {
  QPainterPath p = newPath();
  polygon(
      p,
      {{-0.2, -0.6}, {-0.2, 1}, {0.2, 1}, {0.2, -0.6}, {1, -0.6}, {1, -1}, {-1, -1}, {-1, -0.6}});
  depthAtLeft(p);
  offsetAndWidth(p, -1, h / S);
  flangeAtRight(p, -1);
  webAtMiddle(p);
  finishDrawing(p, true,
                {{-w / 2, -1.45 * S - 2 * h},
                 {1.25 * S, -0.8 * S - h / 2},
                 {-1.25 * S - w, -h / 2},
                 {0.55 * S, -h / 2},
                 {-0.5 * S - w / 2, -1.25 * S - h}});
}

basicGeneratorSceneLT::~basicGeneratorSceneLT() = default;

void basicGeneratorSceneLT::loadFields(const param_t &g) {
  for (int i = 0; i < 4; ++i)
    loadField(i, g.params[i]);
  // The offset is field 4 here but slot 6 in the record, as slots 4 and 5 belong to the bottom
  // flange.
  loadField(4, g.params[6]);
}

void basicGeneratorSceneLT::readFields(param_t &g) {
  // The bottom flange slots must end up zero, since setGenerator recognises this shape by a zero
  // in slot 5.
  for (int i = 0; i <= 7; ++i)
    g.params[i] = 0;
  for (int i = 0; i < 4; ++i)
    g.params[i] = fieldValue(i);
  // The limit below is half the web plus a tenth of the flange width. For a web of 10 mm and a
  // flange of 100 mm it is 15 mm: an offset of 5, the web flush with the left end, gives RSA and
  // an offset of 50 gives TEE.
  g.params[6] = fieldValue(4);
  // A web near the flange's left end makes an angle.
  g.shapeName = g.params[6] > 0.5 * g.params[3] + 0.1 * g.params[0] ? QStringLiteral("TEE")
                                                                    : QStringLiteral("RSA");
}

QString basicGeneratorSceneLT::refusal() const {
  // The offset is left out because zero and small negative offsets can still put the web on the
  // flange.
  const QString zero = tooSmall({0, 1, 2, 3});
  if (!zero.isEmpty())
    return zero;
  // An equal thickness is refused too, as it would leave the web no height.
  if (fieldValue(1) >= fieldValue(2))
    return tr("Top flange thickness must be less than the total depth.");
  if (!webMeetsFlange(fieldValue(4), fieldValue(3), fieldValue(0)))
    return tr("%1 must place the web on the flange.").arg(fields[4]->toolTip());
  return QString();
}

// ------------------------------------------------------------ three-plate open section

basicGeneratorSceneUB::basicGeneratorSceneUB(QObject *parent)
    : basicGeneratorScene(parent,
                          {tr("Top flange width"), tr("Top flange thickness"), tr("Total depth"),
                           tr("Web thickness"), tr("Bottom flange width"),
                           tr("Bottom flange thickness"), tr("Top flange offset from web centre"),
                           tr("Bottom flange offset from web centre")}) {
  QPainterPath p = newPath();
  polygon(p, {{-1, 0.6},
              {-1, 1},
              {1, 1},
              {1, 0.6},
              {0.2, 0.6},
              {0.2, -0.6},
              {1, -0.6},
              {1, -1},
              {-1, -1},
              {-1, -0.6},
              {-0.2, -0.6},
              {-0.2, 0.6}});
  const double hp = h / S;
  depthAtLeft(p);
  offsetAndWidth(p, -1, hp);
  flangeAtRight(p, -1);
  offsetAndWidth(p, 1, hp);
  flangeAtRight(p, 1);
  webAtMiddle(p);
  // The two offsets come last, so Tab reaches them after the widths and thicknesses although the
  // top one is drawn next to the top width.
  finishDrawing(p, true,
                {{-w / 2, -1.45 * S - 2 * h},
                 {1.25 * S, -0.8 * S - h / 2},
                 {-1.25 * S - w, -h / 2},
                 {0.55 * S, -h / 2},
                 {-w / 2, 1.45 * S + h},
                 {1.25 * S, 0.8 * S - h / 2},
                 {-0.5 * S - w / 2, -1.25 * S - h},
                 {-0.5 * S - w / 2, 1.25 * S}});
}

basicGeneratorSceneUB::~basicGeneratorSceneUB() = default;

void basicGeneratorSceneUB::loadFields(const param_t &g) {
  // The fields were listed in the order of slots 0 to 7, so one index serves both.
  for (int i = 0; i < 8; ++i)
    loadField(i, g.params[i]);
}

void basicGeneratorSceneUB::readFields(param_t &g) {
  for (int i = 0; i < 8; ++i)
    g.params[i] = fieldValue(i);
  const double W1 = g.params[0], W2 = g.params[4], O1 = g.params[6], O2 = g.params[7];
  // Offsets count from the flange's left end, so a small one means a web at the left. With both
  // flanges 100 wide, below 25 is left and above 75 is right: offsets 5 and 95 give ZED, 5 and 5
  // give RSC, and 5 and 50 give UB because one web position is central.
  const bool topRight = O1 > 0.75 * W1, topLeft = O1 < 0.25 * W1;
  const bool bottomRight = O2 > 0.75 * W2, bottomLeft = O2 < 0.25 * W2;
  if ((topRight && bottomLeft) || (topLeft && bottomRight))
    g.shapeName = QStringLiteral("ZED"); // flanges out on opposite sides of the web
  else if ((topRight && bottomRight) || (topLeft && bottomLeft))
    g.shapeName = QStringLiteral("RSC");
  else
    g.shapeName = QStringLiteral("UB");
}

QString basicGeneratorSceneUB::refusal() const {
  const QString zero = tooSmall({0, 1, 2, 3, 4, 5});
  if (!zero.isEmpty())
    return zero;
  // Flanges of 10 and 10 in a depth of 20 are refused, as no web would remain between them.
  if (fieldValue(1) + fieldValue(5) >= fieldValue(2))
    return tr("Top and bottom flange thicknesses together must be less than the total depth.");
  // Pairs of field indices: the top offset 6 goes with the top width 0, the bottom offset 7 with
  // the bottom width 4. The web thickness, field 3, is common to both.
  for (const auto &[offset, width] : {std::pair<int, int>{6, 0}, std::pair<int, int>{7, 4}})
    if (!webMeetsFlange(fieldValue(offset), fieldValue(3), fieldValue(width)))
      return tr("%1 must place the web on the flange.").arg(fields[std::size_t(offset)]->toolTip());
  return QString();
}

// ------------------------------------------------------------ rectangular hollow section

basicGeneratorSceneRHS::basicGeneratorSceneRHS(QObject *parent)
    : basicGeneratorScene(parent,
                          {tr("Total width (minor axis)"), tr("Total depth (major axis)"),
                           tr("Side wall thickness"), tr("Top and bottom wall thickness")}) {
  QPainterPath p = newPath();
  p.addRect(QRectF(QPointF(-1, -1), QPointF(1, 1)));
  // The second rectangle is the hole, by the odd-even fill of newPath.
  p.addRect(QRectF(QPointF(-0.8, -0.8), QPointF(0.8, 0.8)));
  depthAtLeft(p);
  widthAbove(p);
  wallAtBottom(p);
  wallAtRight(p);
  finishDrawing(p, false,
                {{-w / 2, -1.25 * S - h},
                 {-1.25 * S - w, -h / 2},
                 {1.15 * S, -0.05 * S - h},
                 {0.05 * S, 1.15 * S}});
}

basicGeneratorSceneRHS::~basicGeneratorSceneRHS() = default;

void basicGeneratorSceneRHS::loadFields(const param_t &g) {
  // This shape's values start at slot 8, so field 2, the side wall, is slot 10.
  for (int i = 0; i < 4; ++i)
    loadField(i, g.params[8 + i]);
}

void basicGeneratorSceneRHS::readFields(param_t &g) {
  for (int i = 0; i < 4; ++i)
    g.params[8 + i] = fieldValue(i);
  g.shapeName = QStringLiteral("RHS");
}

QString basicGeneratorSceneRHS::refusal() const {
  const QString zero = tooSmall({0, 1, 2, 3});
  if (!zero.isEmpty())
    return zero;
  // Two side walls share the width: at a width of 100 a wall of 49.9 passes and 50 is refused. The
  // next check does the same for the depth.
  if (2 * fieldValue(2) >= fieldValue(0))
    return tr("Side wall thickness must be less than half the total width.");
  if (2 * fieldValue(3) >= fieldValue(1))
    return tr("Top and bottom wall thickness must be less than half the total depth.");
  return QString();
}

// ------------------------------------------------------------ oval hollow section

// The oval's dimension lines span the whole ellipse, and the record holds
// whole axes: the fields are axes, not radii.
basicGeneratorSceneOval::basicGeneratorSceneOval(QObject *parent)
    : basicGeneratorScene(parent, {tr("Major axis"), tr("Minor axis"), tr("Wall thickness")}) {
  QPainterPath p = newPath();
  p.addEllipse(QRectF(QPointF(-1, -1), QPointF(1, 1)));
  p.addEllipse(QRectF(QPointF(-0.8, -0.8), QPointF(0.8, 0.8)));
  depthAtLeft(p);
  widthAbove(p);
  wallAtBottom(p);
  // Field 0, the major axis, stands at the vertical dimension on the left and field 1, the minor
  // axis, above the drawing. The values themselves are not compared, so either may be the larger.
  finishDrawing(p, false, {{-1.25 * S - w, -h / 2}, {-w / 2, -1.25 * S - h}, {0.05 * S, 1.15 * S}});
}

basicGeneratorSceneOval::~basicGeneratorSceneOval() = default;

void basicGeneratorSceneOval::loadFields(const param_t &g) {
  // Slots 12 to 14 are shared with the solid oval, which has no field for the wall in slot 14.
  for (int i = 0; i < 3; ++i)
    loadField(i, g.params[12 + i]);
}

void basicGeneratorSceneOval::readFields(param_t &g) {
  for (int i = 0; i < 3; ++i)
    g.params[12 + i] = fieldValue(i);
  g.shapeName = QStringLiteral("CHS");
}

// The wall limit matches the one setGenerator uses to choose between the oval pages, so accepted
// values come back to this page. For axes of 200 and 100 a wall of 49 passes and 50 is refused.
QString basicGeneratorSceneOval::refusal() const {
  const QString zero = tooSmall({0, 1, 2});
  if (!zero.isEmpty())
    return zero;
  // A wall as thick as the smaller half-axis fills the section: the solid
  // oval's page makes that one.
  if (2 * fieldValue(2) >= std::min(fieldValue(0), fieldValue(1)))
    return tr("Wall thickness must be less than half of each axis.");
  return QString();
}

// ------------------------------------------------------------ solid oval

basicGeneratorSceneOvalBar::basicGeneratorSceneOvalBar(QObject *parent)
    : basicGeneratorScene(parent, {tr("Major axis"), tr("Minor axis")}) {
  QPainterPath p = newPath();
  // A single ellipse, with no inner one, is filled throughout.
  p.addEllipse(QRectF(QPointF(-1, -1), QPointF(1, 1)));
  depthAtLeft(p);
  widthAbove(p);
  finishDrawing(p, false, {{-1.25 * S - w, -h / 2}, {-w / 2, -1.25 * S - h}});
}

basicGeneratorSceneOvalBar::~basicGeneratorSceneOvalBar() = default;

void basicGeneratorSceneOvalBar::loadFields(const param_t &g) {
  loadField(0, g.params[12]);
  loadField(1, g.params[13]);
}

void basicGeneratorSceneOvalBar::readFields(param_t &g) {
  g.params[12] = fieldValue(0);
  g.params[13] = fieldValue(1);
  // The larger axis is always enough to pass setGenerator's test for a solid oval: axes of 0.2 and
  // 0.1 store 0.2 against a limit of 0.05.
  g.params[14] = std::max(g.params[12], g.params[13]); // a wall that fills the section
  g.shapeName = QStringLiteral("CHS");
}

QString basicGeneratorSceneOvalBar::refusal() const {
  // The wall is derived from the axes, so the axes are all there is to check.
  return tooSmall({0, 1});
}

#include "moc_basicgeneratorscenes.cpp"
