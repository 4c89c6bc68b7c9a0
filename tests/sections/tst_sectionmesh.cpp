// The section mesh: outline cleaning and its target edge, the triangulation
// of nested outlines, the refinement (flips, grid spacings, quadrilaterals,
// well-shaped triangles left whole), Generate in the drawing, the values of
// small curves and inked boundaries that cross.
#include "ormotest.h"
#include "asg_fixture.h"
#include "scriptedpresenter.h"

#include "sections/advancedgeneratorscene.h"
#include "entities/sectionproperties.h"
#include "entities/sectiontessellator.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace asg;
using vertex_t = sectionTessellator::vertex_t;

namespace {
QPolygonF rectangle(double x, double y, double w, double h) {
  return QPolygonF(
      {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h), QPointF(x, y)});
}

double twiceArea(const QPolygonF &p) {
  double s = 0;
  for (int i = 0; i < p.size(); ++i) {
    const QPointF &a = p[i], &b = p[(i + 1) % p.size()];
    s += a.x() * b.y() - b.x() * a.y();
  }
  return s;
}

bool onGrid(double metres) {
  const double sixteenths = metres * 1000 * 16;
  return std::fabs(sixteenths - std::round(sixteenths)) < 1e-6;
}

// Every polygon handed over is open, positively oriented and on the grid;
// the area they cover, in square millimetres.
double checkedArea(const QList<QPolygonF> &mesh) {
  double area = 0;
  for (const QPolygonF &p : mesh) {
    if (p.size() != 3 && p.size() != 4)
      return -1;
    if (p.first() == p.last())
      return -2;
    if (twiceArea(p) <= 0)
      return -3;
    for (const QPointF &q : p)
      if (!onGrid(q.x()) || !onGrid(q.y()))
        return -4;
    area += twiceArea(p) / 2 * 1e6;
  }
  return area;
}

QList<QPolygonF> mesh(const QList<QPolygonF> &outlines, const QRectF &box) {
  sectionTessellator t;
  t.build(outlines, box);
  t.tessellate();
  t.refine();
  return t.result;
}

triangle2D *triangle(const vector2 *a, const vector2 *b, const vector2 *c) {
  auto *t = new triangle2D;
  t->vertex[0] = a;
  t->vertex[1] = b;
  t->vertex[2] = c;
  sectionTessellator::normalizeTriangle(t, false);
  return t;
}

QString inkedRectangle(double w, double h) {
  return drawing({element("K", {point(0, 0), point(w, 0), point(w, h), point(0, h)})});
}

// A circle of the radius about (x, y), inked.
QString inkedCircle(double x, double y, double radius) {
  return drawing({element("C", {point(x, y), point(0, 0, QString::number(radius, 'g', 17))}),
                  element("K", {ref(0)})});
}

// The fillet of radius r in the corner of two faces at the origin: the
// square r by r less the quarter disc about (r, r).
QString inkedFillet(double r) {
  const double onArc = r - r / std::sqrt(2.0);
  return drawing(
      {element("C", {point(r, r), point(0, 0, QString::number(r))}),
       element("K", {point(0, 0), point(r, 0), ref(0, onArc, onArc, true), point(0, r)})});
}

// A plate inked as one boundary, its corners given.
QString plate(double x0, double y0, double x1, double y1) {
  return element("K", {point(x0, y0), point(x1, y0), point(x1, y1), point(x0, y1)});
}

// The mesh that Generate hands on for a drawing.
QList<QPolygonF> generated(const QString &text) {
  advancedGeneratorScene scene(nullptr);
  scene.reload(text);
  QSignalSpy spy(&scene, &advancedGeneratorScene::signal_generate);
  scene.slot_prepareForGenerator();
  return spy.isEmpty() ? QList<QPolygonF>() : spy.at(0).at(0).value<QList<QPolygonF>>();
}

// The exact values of inked circles about (x, 0) (millimetres): the
// largest counts, the next is taken away, and so on. J is Ixx + Iyy where
// they are concentric (a disc or separate rings); otherwise it is not known
// in closed form (0).
struct exact_t {
  double area = 0, Ixx = 0, Iyy = 0, J = 0;
};

exact_t exactCircles(QList<QPair<double, double>> centresAndRadii) {
  std::sort(centresAndRadii.begin(), centresAndRadii.end(),
            [](const auto &a, const auto &b) { return a.second > b.second; });
  double area = 0, first = 0, xx = 0, yy = 0;
  bool concentric = true;
  for (int k = 0; k < centresAndRadii.size(); ++k) {
    const auto [x, r] = centresAndRadii[k];
    const double sign = k % 2 ? -1 : 1, a = M_PI * r * r;
    area += sign * a;
    first += sign * a * x;
    yy += sign * a * r * r / 4;
    xx += sign * (a * r * r / 4 + a * x * x);
    concentric = concentric && x == centresAndRadii[0].first;
  }
  exact_t e;
  e.area = area;
  e.Ixx = yy;
  e.Iyy = xx - first * first / area;
  e.J = concentric ? e.Ixx + e.Iyy : 0;
  return e;
}

// The values the module gives for a mesh, in millimetres.
sectionProperties::output_t valuesOf(const QList<QPolygonF> &mesh) {
  analysis_interface::polygonList_t polygons;
  for (const QPolygonF &p : mesh) {
    std::vector<vector2> points;
    for (const QPointF &q : p)
      points.emplace_back(q.x(), q.y());
    polygons.push_back(std::move(points));
  }
  sectionProperties::output_t out;
  if (!sectionProperties::fromMesh(polygons, out))
    return {};
  out.area *= 1e6;
  out.Ixx *= 1e12;
  out.Iyy *= 1e12;
  out.J *= 1e12;
  return out;
}

// Empty when the values are within the rule (0.05 %, or the share given),
// else what is off.
QString offTheRule(const sectionProperties::output_t &got, const exact_t &exact,
                   double share = 0.0005) {
  QStringList off;
  auto check = [&](const char *name, double value, double expected) {
    if (expected > 0 && !(std::fabs(value / expected - 1) <= share))
      off << QStringLiteral("%1 %2 of %3 (%4 %)")
                 .arg(QLatin1String(name))
                 .arg(value, 0, 'g', 8)
                 .arg(expected, 0, 'g', 8)
                 .arg(100 * (value / expected - 1), 0, 'f', 4);
  };
  check("area", got.area, exact.area);
  check("Ixx", got.Ixx, exact.Ixx);
  check("Iyy", got.Iyy, exact.Iyy);
  check("J", got.J, exact.J);
  return off.join(QStringLiteral(", "));
}
} // namespace

class tst_sectionMesh : public QObject {
  Q_OBJECT
private slots:
  void cleaning_data();
  void cleaning();
  void nestedOutlinesAreHollow();
  void meshProperties_data();
  void meshProperties();
  void inCircleAndFlips();
  void cocircularPointsSettle_data();
  void cocircularPointsSettle();
  void gridSpacings();
  void squareMergesAndIsNeverSplit();
  void equilateralNeverSplit();
  void removedTrianglesLeaveNoSlot();
  void generateInTheDrawing();
  void hugeDrawingMeshedAtFixedExtent_data();
  void hugeDrawingMeshedAtFixedExtent();
  void fineDetailDoesNotSetTheWholeGrid();
  void curvesKeepTheirValues_data();
  void curvesKeepTheirValues();
  void nestedCirclesTouchingAtOnePoint_data();
  void nestedCirclesTouchingAtOnePoint();
  void outlinesOnTheGridNeverCross_data();
  void outlinesOnTheGridNeverCross();
  void unmeshableDrawingsAreRefused_data();
  void unmeshableDrawingsAreRefused();
  void meshShownAsOneItem_data();
  void meshShownAsOneItem();
  void stoppedGenerateChangesNothing();
  void stoppedMesherDoesNoWork();
  void crossingCheckWeighsFewPairs_data();
  void crossingCheckWeighsFewPairs();
  void manyCrossingCirclesAreToldSoon();
  void crossingBoundariesAreTold_data();
  void crossingBoundariesAreTold();
  void manyCrossingsAreCounted();
  void curvesTouchingDoNotCross_data();
  void curvesTouchingDoNotCross();
};

void tst_sectionMesh::cleaning_data() {
  QTest::addColumn<QList<QPolygonF>>("polygons");
  QTest::addColumn<QRectF>("box");
  QTest::addColumn<double>("target");
  QTest::addColumn<int>("points"); // of the first outline, -1: none kept

  const QPolygonF rect = rectangle(0, 0, 100, 50);
  QTest::newRow("100 by 50") << QList<QPolygonF>{rect} << rect.boundingRect() << 12.5
                             << 8 + 4 + 8 + 4 + 1;
  QTest::newRow("box 0.9 wide") << QList<QPolygonF>{rectangle(0, 0, 0.9, 10)}
                                << QRectF(0, 0, 0.9, 10) << 0.0 << -1;
  // A short segment (longer than 1) lowers the target.
  const QPolygonF notched(
      {QPointF(0, 0), QPointF(40, 0), QPointF(40, 3), QPointF(0, 3), QPointF(0, 0)});
  QTest::newRow("short side") << QList<QPolygonF>{notched} << notched.boundingRect() << 0.75 << -2;
  // A segment of 0.1 loses its later point.
  // (The ends snap to 8.0625 and 8.125.)
  const QPolygonF tiny({QPointF(0, 0), QPointF(8.0375, 0), QPointF(8.1375, 0), QPointF(8, 8),
                        QPointF(0, 8), QPointF(0, 0)});
  QTest::newRow("0.1 segment") << QList<QPolygonF>{tiny} << tiny.boundingRect() << 2.0 << -2;
  // Halving here snaps midpoints back onto the segment's start: it must end.
  QTest::newRow("small box") << QList<QPolygonF>{rectangle(0, 0, 0.95, 10)}
                             << QRectF(0, 0, 0.95, 10) << 0.2375 << -2;
}

void tst_sectionMesh::cleaning() {
  QFETCH(QList<QPolygonF>, polygons);
  QFETCH(QRectF, box);
  QFETCH(double, target);
  QFETCH(int, points);
  sectionTessellator t;
  t.build(polygons, box);
  QCOMPARE(t.target, target);
  if (points == -1) {
    QVERIFY(t.outlines.isEmpty());
    QVERIFY(t.vertices.empty());
    return;
  }
  QCOMPARE(t.outlines.size(), 1);
  const QPolygonF &p = t.outlines.first();
  if (points >= 0)
    QCOMPARE(p.size(), points);
  for (int i = 0; i < p.size(); ++i) {
    QCOMPARE(sectionTessellator::snap(p[i].x()), p[i].x());
    QCOMPARE(sectionTessellator::snap(p[i].y()), p[i].y());
    if (i > 0)
      QVERIFY(QLineF(p[i - 1], p[i]).length() >= 0.125);
  }
  if (QTest::currentDataTag() == QByteArray("0.1 segment"))
    QVERIFY(!p.contains(QPointF(8.125, 0)) && p.contains(QPointF(8.0625, 0)));
  // Each point once in the registry (the closing repetition merged).
  QCOMPARE(int(t.vertices.size()), p.size() - 1);
}

void tst_sectionMesh::nestedOutlinesAreHollow() {
  const QList<QPolygonF> outlines{rectangle(0, 0, 100, 60), rectangle(20, 20, 60, 20)};
  sectionTessellator t;
  t.build(outlines, QRectF(0, 0, 100, 60));
  t.tessellate();
  QVERIFY(!t.triangles.empty());
  double area = 0;
  for (const triangle2D *tri : t.triangles) {
    const vector2 &a = *tri->vertex[0], &b = *tri->vertex[1], &c = *tri->vertex[2];
    const double twice = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    QVERIFY(twice >= 0); // GLU may deliver a flat one along a straight side
    area += twice / 2;
    const QPointF centre((a.x() + b.x() + c.x()) / 3, (a.y() + b.y() + c.y()) / 3);
    QVERIFY(!QRectF(20.01, 20.01, 59.98, 19.98).contains(centre));
  }
  QCOMPARE(area, 100.0 * 60 - 60 * 20);
  QCOMPARE(checkedArea(mesh(outlines, QRectF(0, 0, 100, 60))), 4800.0);
}

void tst_sectionMesh::meshProperties_data() {
  QTest::addColumn<QList<QPolygonF>>("outlines");
  QTest::addColumn<double>("area");
  QTest::newRow("rectangle") << QList<QPolygonF>{rectangle(0, 0, 100, 50)} << 5000.0;
  QTest::newRow("tall") << QList<QPolygonF>{rectangle(-3, -40, 6, 80)} << 480.0;
  QPolygonF octagon;
  for (int k = 0; k <= 8; ++k)
    octagon << QPointF(std::round(40 * std::cos(k * M_PI / 4)),
                       std::round(40 * std::sin(k * M_PI / 4)));
  QTest::newRow("octagon") << QList<QPolygonF>{octagon} << std::fabs(twiceArea(octagon)) / 2;
}

void tst_sectionMesh::meshProperties() {
  QFETCH(QList<QPolygonF>, outlines);
  QFETCH(double, area);
  QRectF box;
  for (const QPolygonF &p : outlines)
    box |= p.boundingRect();
  const QList<QPolygonF> result = mesh(outlines, box);
  QVERIFY(result.size() > 4);
  QCOMPARE(checkedArea(result), area);
  // Quadrilaterals come first.
  bool triangles = false;
  for (const QPolygonF &p : result) {
    QVERIFY(!(triangles && p.size() == 4));
    triangles = triangles || p.size() == 3;
  }
}

void tst_sectionMesh::inCircleAndFlips() {
  // The square's fourth corner lies on the circle: no flip.
  const vector2 a(0, 0), b(1, 0), c(1, 1), d(0, 1);
  QVERIFY(sectionTessellator::inCircle(a, b, c, d));
  QVERIFY(!sectionTessellator::inCircle(a, b, c, vector2(0.5, 0.5)));
  QVERIFY(sectionTessellator::inCircle(a, b, c, vector2(2, 2)));

  sectionTessellator t;
  vertex_t *p[4] = {t.addVertex(0, 0), t.addVertex(1, 0), t.addVertex(1, 1), t.addVertex(0, 1)};
  t.triangles = {triangle(p[0], p[1], p[2]), triangle(p[0], p[2], p[3])};
  t.flipToDelaunay();
  QCOMPARE(t.triangles[0]->vertex[0], static_cast<const vector2 *>(p[0]));
  QCOMPARE(t.triangles[0]->vertex[2], static_cast<const vector2 *>(p[2]));
  QCOMPARE(t.triangles[0]->neighbour[0], t.triangles[1]);
  QCOMPARE(t.triangles[1]->neighbour[0], t.triangles[0]);

  // A flat pair across the long edge takes the short diagonal.
  sectionTessellator f;
  vertex_t *q[4] = {f.addVertex(0, 0), f.addVertex(4, 0), f.addVertex(2, 1), f.addVertex(2, -1)};
  f.triangles = {triangle(q[0], q[1], q[2]), triangle(q[0], q[3], q[1])};
  f.flipToDelaunay();
  for (const triangle2D *tri : f.triangles) {
    QCOMPARE(sectionTessellator::sharedVertexCount(tri, f.triangles[0] == tri ? f.triangles[1]
                                                                              : f.triangles[0]),
             2);
    int kept = 0;
    for (const vector2 *v : tri->vertex)
      kept += v == q[2] || v == q[3];
    QCOMPARE(kept, 2);
    const vector2 &A = *tri->vertex[0], &B = *tri->vertex[1], &C = *tri->vertex[2];
    QVERIFY((B.x() - A.x()) * (C.y() - A.y()) - (B.y() - A.y()) * (C.x() - A.x()) > 0);
  }
}

void tst_sectionMesh::cocircularPointsSettle_data() {
  QTest::addColumn<QPolygonF>("points");
  // Grid points on one circle (scaled and moved points of x^2 + y^2 =
  // 5525^2): every in-circle test of them is exactly on the circle.
  QTest::newRow("far from the origin") << QPolygonF({{41118.0625, -45417.5},
                                                     {-35716.9375, 48181.5},
                                                     {54747.0625, 21429.5},
                                                     {-8084.9375, 58455.5}});
  QTest::newRow("wide") << QPolygonF(
      {{43897.5, 38782}, {33326.5, 47989}, {-7769.5, -62539}, {-15557.5, 56877}});
}

// Neither diagonal of cocircular points is flipped: no test claims a point
// inside the circle through the others, and the pair stays as it was made.
void tst_sectionMesh::cocircularPointsSettle() {
  QFETCH(QPolygonF, points);
  QPointF centre;
  for (const QPointF &p : points)
    centre += p / 4;
  std::vector<int> order{0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&](int i, int j) {
    const QPointF a = points[i] - centre, b = points[j] - centre;
    return std::atan2(a.y(), a.x()) < std::atan2(b.y(), b.x());
  });
  auto at = [&](int k) {
    const QPointF &p = points[order[std::size_t(k % 4)]];
    return vector2(p.x(), p.y());
  };
  for (int d = 0; d < 4; ++d)
    for (int k = 1; k <= 3; ++k)
      QVERIFY(sectionTessellator::inCircle(at(d + k), at(d + k % 3 + 1), at(d + (k + 1) % 3 + 1),
                                           at(d)));
  for (int diagonal = 0; diagonal < 2; ++diagonal) {
    sectionTessellator t;
    vertex_t *p[4];
    for (int k = 0; k < 4; ++k)
      p[k] = t.addVertex(points[k].x(), points[k].y());
    auto corner = [&](int k) { return p[order[std::size_t((k + diagonal) % 4)]]; };
    t.triangles = {triangle(corner(0), corner(1), corner(2)),
                   triangle(corner(0), corner(2), corner(3))};
    t.flipToDelaunay();
    for (const triangle2D *tri : t.triangles)
      QVERIFY(sectionTessellator::sharedVertexCount(
                  tri, t.triangles[0] == tri ? t.triangles[1] : t.triangles[0]) == 2);
    int onDiagonal = 0;
    for (const vector2 *v : t.triangles[0]->vertex)
      onDiagonal += v == corner(0) || v == corner(2);
    QCOMPARE(onDiagonal, 2);
    QVERIFY(!t.flipEdge(t.triangles[0], t.triangles[1]));
    QVERIFY(!t.flipEdge(t.triangles[1], t.triangles[0]));
  }
}

void tst_sectionMesh::gridSpacings() {
  using s4 = std::array<double, 4>;
  QCOMPARE(sectionTessellator::gridSpacings(2), (s4{648, 108, 18, 3}));
  QCOMPARE(sectionTessellator::gridSpacings(0.5), (s4{162, 27, 4.5, 1}));

  // Spacing 8 over a thin triangle: candidates on the row y = 4 at x = 4,
  // 12, ...; (4, 4) lies within sqrt(0.9) * 8 of the corner (0, 0) and is
  // left out, (12, 4) is inserted.
  sectionTessellator t;
  vertex_t *p[3] = {t.addVertex(0, 0), t.addVertex(100, 0), t.addVertex(0, 10)};
  t.triangles = {triangle(p[0], p[1], p[2])};
  t.insertGridPoints(8, 8);
  auto has = [&](double x, double y) {
    for (const vertex_t *v : t.vertices)
      if (v->x() == x && v->y() == y)
        return true;
    return false;
  };
  QVERIFY(!has(4, 4));
  QVERIFY(has(12, 4));
  QVERIFY(t.triangles.size() >= 3);
}

void tst_sectionMesh::squareMergesAndIsNeverSplit() {
  sectionTessellator t;
  vertex_t *p[4] = {t.addVertex(0, 0), t.addVertex(10, 0), t.addVertex(10, 10), t.addVertex(0, 10)};
  t.triangles = {triangle(p[0], p[1], p[2]), triangle(p[0], p[2], p[3])};
  t.insertGridPoints(1, 1);
  QCOMPARE(int(t.triangles.size()), 2);
  t.flipToDelaunay();
  t.mergeQuadrilaterals();
  QCOMPARE(t.result.size(), 1);
  const QPolygonF quad = t.result.first();
  QCOMPARE(quad.size(), 4);
  QCOMPARE(std::fabs(twiceArea(quad)) / 2, 1e-4);
  QVERIFY(twiceArea(quad) > 0);
  for (const triangle2D *tri : t.triangles)
    QVERIFY(!tri->vertex[0]);
}

void tst_sectionMesh::equilateralNeverSplit() {
  sectionTessellator t;
  const double h = 100 * std::sqrt(3.0) / 2;
  vertex_t *p[3] = {t.addVertex(0, 0), t.addVertex(100, 0), t.addVertex(50, h)};
  t.triangles = {triangle(p[0], p[1], p[2])};
  for (double spacing : {50.0, 10.0, 1.0})
    t.insertGridPoints(spacing, spacing);
  QCOMPARE(int(t.triangles.size()), 1);
  // A thin one is split.
  sectionTessellator thin;
  vertex_t *q[3] = {thin.addVertex(0, 0), thin.addVertex(100, 0), thin.addVertex(50, 10)};
  thin.triangles = {triangle(q[0], q[1], q[2])};
  thin.insertGridPoints(8, 8);
  QVERIFY(thin.triangles.size() > 1);
}

void tst_sectionMesh::removedTrianglesLeaveNoSlot() {
  sectionTessellator t;
  vertex_t *p[4] = {t.addVertex(0, 0), t.addVertex(10, 0), t.addVertex(10, 10), t.addVertex(0, 10)};
  // A triangle twice: the copy goes, and its neighbour forgets it.
  t.triangles = {triangle(p[0], p[1], p[2]), triangle(p[0], p[2], p[3]),
                 triangle(p[0], p[2], p[3])};
  t.linkNeighbours();
  const triangle2D *a = t.triangles[1], *b = t.triangles[2];
  QVERIFY(t.triangles[0]->neighbour[0] == a && t.triangles[0]->neighbour[1] == b);
  t.removeDuplicates();
  QCOMPARE(int(t.triangles.size()), 2);
  const triangle2D *gone = t.triangles[0] == a || t.triangles[1] == a ? b : a;
  for (const triangle2D *tri : t.triangles)
    for (const triangle2D *n : tri->neighbour)
      QVERIFY(n != gone);
}

void tst_sectionMesh::generateInTheDrawing() {
  scriptedPresenter presenter;
  advancedGeneratorScene scene(nullptr);
  scene.reload(inkedRectangle(100, 50));
  QSignalSpy spy(&scene, &advancedGeneratorScene::signal_generate);
  // The polygons shown over the drawing (-1: not drawn over it, at its
  // scale).
  auto overlayItems = [&] {
    const QGraphicsItem *overlay = scene.meshOverlayItem();
    if (!overlay)
      return 0;
    if (overlay->zValue() != 4 || overlay->transform() != QTransform::fromScale(1000, 1000) ||
        !scene.items().contains(overlay))
      return -1;
    return int(scene.meshShown().size());
  };
  scene.slot_prepareForGenerator();
  QCOMPARE(spy.size(), 1);
  const QList<QPolygonF> result = spy.at(0).at(0).value<QList<QPolygonF>>();
  QCOMPARE(checkedArea(result), 5000.0);
  QCOMPARE(overlayItems(), int(result.size()));
  QCOMPARE(presenter.cursorDepth, 0);
  QCOMPARE(scene.meshShown(), result);
  // The overlay lies over the drawing: it covers the inked rectangle.
  const QRectF covered = scene.meshOverlayItem()->sceneBoundingRect();
  QVERIFY(std::fabs(covered.left()) < 1 && std::fabs(covered.right() - 100) < 1 &&
          std::fabs(covered.bottom() - 50) < 1);

  scene.slot_prepareForGenerator();
  QCOMPARE(spy.size(), 2);
  QCOMPARE(overlayItems(), int(result.size()));

  // Nothing inked, or a box too small: an empty mesh is still handed on.
  scene.reload(inkedRectangle(0.5, 40));
  scene.slot_prepareForGenerator();
  QCOMPARE(spy.size(), 3);
  QVERIFY(spy.at(2).at(0).value<QList<QPolygonF>>().isEmpty());
  QCOMPARE(overlayItems(), 0);
}

// Whatever the mesh's size, Generate shows it over the drawing as one item
// of the scene: one item for each polygon, grouped one by one, made the
// overlay's cost grow with the square of the polygons (19 s for the 300,000
// of 500 nested circles). What it shows is seen: the mesh's colour in the
// innermost ring, the background in the holes on either side.
void tst_sectionMesh::meshShownAsOneItem_data() {
  QTest::addColumn<int>("circles");
  QTest::newRow("10 nested circles") << 10;
  QTest::newRow("40 nested circles") << 40;
}

void tst_sectionMesh::meshShownAsOneItem() {
  QFETCH(int, circles);
  scriptedPresenter presenter;
  advancedGeneratorScene scene(nullptr);
  scene.reload(nestedInkedCircles(circles));
  const qsizetype before = scene.items().size();
  QSignalSpy spy(&scene, &advancedGeneratorScene::signal_generate);
  scene.slot_prepareForGenerator();
  QCOMPARE(spy.size(), 1);
  const QList<QPolygonF> result = spy.at(0).at(0).value<QList<QPolygonF>>();
  QVERIFY(result.size() > 100 * circles);
  QCOMPARE(scene.items().size() - before, qsizetype(1));
  QCOMPARE(scene.meshShown().size(), result.size());

  // The innermost disc (radius 10) drawn 4 pixels to the millimetre.
  const double reach = 10.0 * circles;
  QImage image(int(8 * reach), int(8 * reach), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    scene.render(&painter, image.rect(), QRectF(-reach, -reach, 2 * reach, 2 * reach));
  }
  auto red = [&](double x, double y) {
    const QColor c = image.pixelColor(int(4 * (x + reach)), int(4 * (y + reach)));
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
  };
  // An even number of circles: the disc within the first is a hole, the
  // ring from 10 to 20 mm filled, the next a hole.
  int inRing = 0, inHoles = 0;
  for (int k = 0; k < 36; ++k) {
    const double a = k * M_PI / 18;
    for (double r : {12.0, 15.0, 18.0})
      inRing += red(r * std::cos(a), r * std::sin(a));
    for (double r : {3.0, 6.0, 25.0})
      inHoles += red(r * std::cos(a), r * std::sin(a));
  }
  QVERIFY2(inRing > 36, qPrintable(QString::number(inRing)));
  QCOMPARE(inHoles, 0);
}

// A Generate that takes a while shows its progress and may be stopped: then
// nothing is handed on, nothing is told and nothing is shown over the
// drawing. Not stopped, it ends as any Generate and its progress is gone.
void tst_sectionMesh::stoppedGenerateChangesNothing() {
  const int delay = advancedGeneratorScene::progressDelayMs;
  advancedGeneratorScene::progressDelayMs = 0; // the progress shows at once
  scriptedPresenter presenter;
  presenter.stopAfterQuestions = 0;
  advancedGeneratorScene scene(nullptr);
  scene.reload(nestedInkedCircles(3));
  const QString text = scene.stateText();
  QSignalSpy spy(&scene, &advancedGeneratorScene::signal_generate);
  scene.slot_prepareForGenerator();
  QCOMPARE(presenter.progressShown.size(), 1);
  QCOMPARE(presenter.progressShown[0].title, QStringLiteral("Generator"));
  QCOMPARE(presenter.progressEnded, 1);
  QCOMPARE(spy.size(), 0);
  QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('|')));
  QVERIFY(!scene.meshOverlayItem());
  QCOMPARE(presenter.cursorDepth, 0);
  QCOMPARE(scene.stateText(), text);

  presenter.stopAfterQuestions = -1;
  scene.slot_prepareForGenerator();
  advancedGeneratorScene::progressDelayMs = delay;
  QCOMPARE(spy.size(), 1);
  QCOMPARE(presenter.progressShown.size(), 2);
  QCOMPARE(presenter.progressEnded, 2);
  QVERIFY(scene.meshOverlayItem());
  QCOMPARE(presenter.cursorDepth, 0);
}

// The crossing check weighs the whole areas of few pairs where many
// boundaries cross, touch or hold several lines: once the pairs to name are
// found it leaves the rest (and says so); pairs that only touch, and rings
// that do not meet, are told from where they meet. Each pair was weighed
// whole: 82 s for the touching circles, 38 s for the rings.
// A mesh whose stop is asked for ends where it stands and gives nothing.
// Stopped after the triangulation, the refinement registers no point of its
// grids (its work, counted) and hands on no polygon, where unstopped it
// registers thousands; stopped before it starts, the whole road gives no
// mesh, at the drawing's own extent as at the fixed and the least one.
void tst_sectionMesh::stoppedMesherDoesNoWork() {
  const std::atomic<bool> stop{true};
  QPainterPath plate; // with a round hole
  plate.addRect(0, 0, 300, 200);
  plate.addEllipse(QPointF(150, 100), 50, 50);
  for (bool stopped : {false, true}) {
    sectionTessellator t;
    t.build(sectionTessellator::flattened(plate).simplified().toSubpathPolygons(QTransform()),
            plate.boundingRect());
    t.tessellate();
    QVERIFY(!t.triangles.empty());
    const std::size_t before = t.vertices.size();
    if (stopped)
      t.stop = &stop;
    t.refine();
    const std::size_t added = t.vertices.size() - before;
    if (stopped) {
      QCOMPARE(added, std::size_t(0));
      QCOMPARE(t.result.size(), qsizetype(0));
    } else {
      QVERIFY2(added > 1000, qPrintable(QString::number(added)));
    }
  }
  QPainterPath far, small;
  far.addEllipse(QPointF(1e6, 0), 150, 150);
  small.addEllipse(QPointF(0, 0), 1, 1);
  for (const QPainterPath &inked : {plate, far, small}) {
    QVERIFY(!sectionTessellator::meshOf(inked).isEmpty());
    QCOMPARE(sectionTessellator::meshOf(inked, &stop).size(), qsizetype(0));
  }
}

void tst_sectionMesh::crossingCheckWeighsFewPairs_data() {
  QTest::addColumn<QList<QPainterPath>>("boundaries");
  QTest::addColumn<int>("crossing"); // pairs found, at least where more are left
  QTest::addColumn<bool>("more");
  QList<QPainterPath> crossing, touching, rings;
  for (int k = 0; k < 300; ++k) {
    QPainterPath p;
    p.addEllipse(QPointF(0.5 * k, 0), 100, 100);
    crossing << p;
  }
  for (int k = 0; k < 100; ++k) {
    const double r = 10 + 0.5 * k; // centred at (r, 0): all touch at the origin
    QPainterPath p;
    p.addEllipse(QPointF(r, 0), r, r);
    touching << p;
  }
  for (int k = 1; k <= 100; ++k) {
    QPainterPath p;
    p.addEllipse(QPointF(0, 0), 10.0 * k + 5, 10.0 * k + 5);
    p.addEllipse(QPointF(0, 0), 10.0 * k, 10.0 * k);
    rings << p;
  }
  QTest::newRow("300 circles, all crossing") << crossing << 21 << true;
  QTest::newRow("100 nested circles touching at one point") << touching << 0 << false;
  QTest::newRow("100 rings, each one boundary") << rings << 0 << false;
}

void tst_sectionMesh::crossingCheckWeighsFewPairs() {
  QFETCH(QList<QPainterPath>, boundaries);
  QFETCH(int, crossing);
  QFETCH(bool, more);
  sectionTessellator::crossingWork_t work;
  const QList<QPair<int, int>> found =
      sectionTessellator::crossingBoundaries(boundaries, 21, &work);
  QCOMPARE(work.more, more);
  if (more)
    QVERIFY2(found.size() >= crossing, qPrintable(QString::number(found.size())));
  else
    QCOMPARE(int(found.size()), crossing);
  const long long n = boundaries.size();
  QVERIFY2(work.wholePairs <= 4 * n, qPrintable(QString::number(work.wholePairs)));
  // Stopped before it weighs (its Generate stopped), it weighs no pair.
  const std::atomic<bool> stop{true};
  sectionTessellator::crossingWork_t stopped;
  QVERIFY(sectionTessellator::crossingBoundaries(boundaries, 21, &stopped, &stop).isEmpty());
  QCOMPARE(stopped.points, 0LL);
  QCOMPARE(stopped.wholePairs, 0LL);
}

// 300 inked circles that all cross: Generate names the first twenty pairs
// and says that more cross, and selects the boundaries named.
void tst_sectionMesh::manyCrossingCirclesAreToldSoon() {
  scriptedPresenter presenter;
  advancedGeneratorScene scene(nullptr);
  scene.reload(crossingInkedCircles(300));
  QSignalSpy spy(&scene, &advancedGeneratorScene::signal_generate);
  scene.slot_prepareForGenerator();
  QCOMPARE(spy.size(), 0);
  QCOMPARE(presenter.shown.size(), 1);
  const QString text = presenter.shown[0].text;
  const QRegularExpression told(
      QStringLiteral("^The inked boundaries ((K\\d+ and K\\d+, ){20})and more cross\\. "));
  const QRegularExpressionMatch match = told.match(text);
  QVERIFY2(match.hasMatch(), qPrintable(text));
  // The circles come first, their inked boundaries after them.
  const QList<int> selected = scene.selectedElements();
  for (const QString &label :
       match.captured(1).split(QRegularExpression(QStringLiteral(", | and ")), Qt::SkipEmptyParts))
    QVERIFY2(selected.contains(label.mid(1).toInt()), qPrintable(label));
  for (int k : selected)
    QVERIFY(k >= 300);
}

// A drawing far larger than any section (the mesher's grid and floors are
// millimetres) is meshed as a copy at the fixed extent: the mesh is that of
// the copy, scaled back, and covers the drawn area. Drawn at 1e20 mm, it was
// never done.
void tst_sectionMesh::hugeDrawingMeshedAtFixedExtent_data() {
  QTest::addColumn<double>("radius");
  QTest::addColumn<double>("x"); // of the centre, in radii
  QTest::newRow("1e9") << 1e9 << 0.0;
  QTest::newRow("1e20") << 1e20 << 0.0;
  QTest::newRow("1e20 off the origin") << 1e20 << 3.0;
  QTest::newRow("small, far away") << 100.0 << 1e9;
}

void tst_sectionMesh::hugeDrawingMeshedAtFixedExtent() {
  QFETCH(double, radius);
  QFETCH(double, x);
  scriptedPresenter presenter;
  const QList<QPolygonF> huge = generated(inkedCircle(x * radius, 0, radius));
  // The same circle drawn at the fixed extent (about its lower left corner),
  // or at its own size where that is smaller.
  const double fixed = std::min(radius, sectionTessellator::fixedExtent / 2);
  const QList<QPolygonF> reference = generated(inkedCircle(fixed, fixed, fixed));
  QVERIFY(!reference.isEmpty());
  QCOMPARE(huge.size(), reference.size());
  const double scale = radius / fixed;
  for (int i = 0; i < huge.size(); ++i) {
    QCOMPARE(huge[i].size(), reference[i].size());
    for (int k = 0; k < huge[i].size(); ++k) {
      // Metres: the corner of the drawing's box lies at ((x - 1) r, -r).
      const QPointF moved =
          reference[i][k] * scale + QPointF(0.001 * (x - 1) * radius, -0.001 * radius);
      const double tolerance = 1e-12 * (std::fabs(moved.x()) + std::fabs(moved.y()) + radius);
      QVERIFY(std::fabs(huge[i][k].x() - moved.x()) <= tolerance);
      QVERIFY(std::fabs(huge[i][k].y() - moved.y()) <= tolerance);
    }
  }
  double area = 0;
  for (const QPolygonF &p : huge)
    area += std::fabs(twiceArea(p)) / 2;
  const double r = radius / 1000; // metres
  QVERIFY(std::fabs(area - M_PI * r * r) < 0.01 * M_PI * r * r);
}

// A disc of radius 300 inked, drawn with a line tangent to its circle:
// the tangent's detail, far finer than the area, once set a one-millimetre
// grid over all of it (65,097 triangles). The grid follows the area's size.
void tst_sectionMesh::fineDetailDoesNotSetTheWholeGrid() {
  scriptedPresenter presenter;
  const QList<QPolygonF> mesh =
      generated(QStringLiteral("m;[;w;2*h+1;];i;[;L;PV;{AAAANHjaY2BgYGIAggObOxjQAKMDphgYAAB31QN6};["
                               ";;0;0;;-1;-1;;+;];[;;0;0;;-1;-1;0;+;];];[;C;PP;{"
                               "AAABEHjaY2Bg4GUAAoemAwxogAkm5pCy9T2Dx1JTIJPZoVbqe4NK0CyHIrh6ZhgbSYz"
                               "JIeGUwP/tUaeR1cEYyOYxYAImGOMAsr1Q8w5gsfcAsr1Q96Gog/oDxTxM/"
                               "4IBAOkIMVQ=};[;;300;0;;-1;-1;;+;];[;;0;0;;0;0;;+;];];[;L;PV;{"
                               "AAAANHjaY2BgYGIAgr2h3YELo6LCHTZPYoACRluo2IHNdQzIAAAlogou};[;;0;10;;"
                               "-1;-1;;+;];[;;0;0;;-1;-1;90;+;];];[;K;EP;{"
                               "AAABOHjaY2Bg4GfADphgDIeUre8ZPJaaApnMDgmnBP5vjzrtUHQAJs0MYyOJMTnUSn1"
                               "vUAmahaKu6QCmeU0HMOyFiR1AVgc17wAWew8g25vEs21Lq88vFHUGZStSw91aDqRtVJ"
                               "yx4VEDSMz+e6P4l4XdDAdsH8T3ROyoBIoxwjQcsIO7hRFH2DAAAH4nPG0=};[;;8;-"
                               "6;;1;-1;;+;];[;;0;-30;;-1;-1;;+;];]"));
  QVERIFY(!mesh.isEmpty());
  QVERIFY2(mesh.size() <= 2 * sectionTessellator::maxGridPoints,
           qPrintable(QString::number(mesh.size())));
  const double disc = M_PI * 300 * 300;
  QVERIFY2(std::fabs(checkedArea(mesh) - disc) < 0.001 * disc,
           qPrintable(QString::number(checkedArea(mesh))));
}

// Curves reach the mesh in chords relative to their own size, and the
// polygon of a curve keeps the curve's area: discs, rings and fillets of
// any size have the values of their closed form within 0.05 % (millimetres;
// no J of a fillet in closed form). A disc of radius 2.5 had 11 % too little
// area and 22 % too little J (its arcs came as an octagon); three rings of
// 10 to 60 had 0.115 % too much area and 0.16 % too much Ixx, a disc of
// radius 60 0.081 % too much Ixx (the chords lay on the cubic curves that
// draw a circle, which run outside it).
void tst_sectionMesh::curvesKeepTheirValues_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("area");
  QTest::addColumn<double>("Ixx");
  QTest::addColumn<double>("Iyy");
  QTest::addColumn<double>("J");     // 0: not known in closed form
  QTest::addColumn<double>("share"); // of the exact values that the rule allows
  auto circles = [](const char *name, const QList<QPair<double, double>> &centresAndRadii) {
    const exact_t e = exactCircles(centresAndRadii);
    QTest::newRow(name) << inkedCircles(centresAndRadii) << e.area << e.Ixx << e.Iyy << e.J
                        << 0.0005;
  };
  for (double r : {1.0, 2.0, 2.5, 5.0, 10.0, 20.0, 33.0, 40.0, 50.0, 60.0, 75.0, 100.0, 150.0,
                   250.0, 333.0, 500.0})
    circles(qPrintable(QStringLiteral("disc %1").arg(r)), {{0, r}});
  for (auto [outer, inner] : {std::pair{3.0, 1.0},
                              {5.0, 3.0},
                              {10.0, 8.0},
                              {20.0, 15.0},
                              {40.0, 30.0},
                              {50.0, 40.0},
                              {60.0, 50.0},
                              {100.0, 90.0},
                              {150.0, 140.0},
                              {500.0, 250.0},
                              {500.0, 490.0}})
    circles(qPrintable(QStringLiteral("ring %1/%2").arg(outer).arg(inner)),
            {{0, outer}, {0, inner}});
  circles("two rings, 10 to 40", {{0, 10}, {0, 20}, {0, 30}, {0, 40}});
  circles("three rings, 10 to 60", {{0, 10}, {0, 20}, {0, 30}, {0, 40}, {0, 50}, {0, 60}});
  circles("circle touching inside another", {{10, 10}, {20, 20}});
  for (double r : {3.0, 5.0, 12.0}) {
    // The square's moments about the corner's faces less the quarter disc's.
    const double area = r * r * (1 - M_PI / 4);
    const double first = std::pow(r, 3) * (5.0 / 6 - M_PI / 4);
    const double second = std::pow(r, 4) * (1 - 5 * M_PI / 16);
    const double I = second - first * first / area;
    // A fillet's moments about its own centre are a small difference of
    // large ones: they keep the looser bound they had.
    QTest::addRow("fillet %g", r) << inkedFillet(r) << area << I << I << 0.0 << 0.01;
  }
}

void tst_sectionMesh::curvesKeepTheirValues() {
  QFETCH(QString, text);
  exact_t exact;
  QFETCH(double, area);
  QFETCH(double, Ixx);
  QFETCH(double, Iyy);
  QFETCH(double, J);
  QFETCH(double, share);
  exact.area = area;
  exact.Ixx = Ixx;
  exact.Iyy = Iyy;
  exact.J = J;
  scriptedPresenter presenter;
  const QList<QPolygonF> mesh = generated(text);
  QVERIFY(!mesh.isEmpty());
  const QString off = offTheRule(valuesOf(mesh), exact, share);
  QVERIFY2(off.isEmpty(), qPrintable(off));
}

// Circles nested so that all touch at one point (radius 10, 10.5, ...
// about (r, 0), all through the origin): the mesh ends, and the crescents
// keep their values as a disc does. Five such circles never came back (the
// Delaunay flips went round without end); ten came back after 20 s with
// 0.136 % too little area; then Iyy was up to 0.096 % high, by the slivers
// where the circles come closer than the grid.
void tst_sectionMesh::nestedCirclesTouchingAtOnePoint_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<double>("step"); // between the radii
  for (int count : {2, 3, 5, 10})
    QTest::addRow("%d circles", count) << count << 0.5;
  QTest::newRow("20 circles, 1 apart") << 20 << 1.0;
}

void tst_sectionMesh::nestedCirclesTouchingAtOnePoint() {
  QFETCH(int, count);
  QFETCH(double, step);
  QList<QPair<double, double>> circles;
  for (int k = 0; k < count; ++k) {
    const double r = 10 + step * k;
    circles.append({r, r});
  }
  scriptedPresenter presenter;
  const QList<QPolygonF> mesh = generated(inkedCircles(circles));
  QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('|')));
  QVERIFY(!mesh.isEmpty());
  const QString off = offTheRule(valuesOf(mesh), exactCircles(circles));
  QVERIFY2(off.isEmpty(), qPrintable(off));
}

// Outlines that come closer than the grid stay apart on it: no segment of
// the cleaned outlines crosses another. Circles that touch at one point
// (radius 30, 31.5, ... about (r, 0), each inside the next) were put on the
// grid each alone, and near the point the sides of the crescents crossed
// (4 crossings with two circles, 144 with twenty): the odd-even fill
// counted the slivers past each crossing as area. The drawing is then
// meshed on a finer grid.
void tst_sectionMesh::outlinesOnTheGridNeverCross_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<double>("step"); // between the radii
  for (int count : {2, 3, 5, 10})
    QTest::addRow("%d circles", count) << count << 1.5;
  QTest::newRow("20 circles, 3 apart") << 20 << 3.0;
}

void tst_sectionMesh::outlinesOnTheGridNeverCross() {
  QFETCH(int, count);
  QFETCH(double, step);
  QPainterPath inked;
  inked.setFillRule(Qt::OddEvenFill);
  for (int k = 0; k < count; ++k) {
    const double r = 30 + step * k;
    inked.addEllipse(QPointF(r, 0), r, r);
  }
  sectionTessellator t;
  t.build(sectionTessellator::flattened(inked).simplified().toSubpathPolygons(QTransform()),
          inked.boundingRect());
  QVERIFY(!t.outlines.isEmpty());
  QVERIFY(t.crowded);
  auto side = [](const QPointF &a, const QPointF &b, const QPointF &c) {
    const double v = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    return (v > 0) - (v < 0);
  };
  QList<QLineF> segments;
  for (const QPolygonF &p : std::as_const(t.outlines))
    for (int k = 0; k + 1 < p.size(); ++k)
      segments << QLineF(p[k], p[k + 1]);
  QStringList crossing;
  for (int i = 0; i < segments.size(); ++i)
    for (int j = i + 1; j < segments.size(); ++j) {
      const QLineF &s = segments[i], &u = segments[j];
      if (side(s.p1(), s.p2(), u.p1()) * side(s.p1(), s.p2(), u.p2()) < 0 &&
          side(u.p1(), u.p2(), s.p1()) * side(u.p1(), u.p2(), s.p2()) < 0)
        crossing << QStringLiteral("(%1, %2)").arg(s.p1().x()).arg(s.p1().y());
    }
  QVERIFY2(crossing.isEmpty(), qPrintable(QStringLiteral("%1 crossings, at %2")
                                              .arg(crossing.size())
                                              .arg(crossing.mid(0, 5).join(", "))));
}

// A drawing the mesher cannot take is refused before any meshing, the
// boundary named and selected, and nothing handed on. A quadrilateral
// 70,000 long and 10 wide was never done (the outline cut into pieces of
// its width); a corner at 1e300 was left out of the path without a word,
// and a triangle's values came back.
void tst_sectionMesh::unmeshableDrawingsAreRefused_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("told");
  QTest::addColumn<int>("selected");
  QTest::newRow("long thin quadrilateral")
      << drawing({element("K", {point(0, 0), point(70000, 0), point(70000, 10), point(0, 12)})})
      << "span 70000 by 12, more than 1024 times as long as they are wide" << 0;
  QTest::newRow("long thin beside a plate")
      << drawing({plate(0, 0, 10, 10), plate(20, 0, 40000, 5)})
      << "span 40000 by 10, more than 1024 times as long as they are wide: the mesh cannot be "
         "made. The longest is K1"
      << 1;
  QTest::newRow("corner at 1e300")
      << drawing({plate(0, 0, 10, 10),
                  element("K", {point(0, 20), point(100, 20), point(1e300, 70), point(0, 70)})})
      << "The inked boundary K1 has a point that is not a number or lies further than 1e+100" << 1;
  QTest::newRow("circle of radius 1e300")
      << drawing({element("C", {point(0, 0), point(0, 0, "1e300")}), element("K", {ref(0)})})
      << "The inked boundary K1 has a point" << 1;
}

void tst_sectionMesh::unmeshableDrawingsAreRefused() {
  QFETCH(QString, text);
  QFETCH(QString, told);
  QFETCH(int, selected);
  scriptedPresenter presenter;
  advancedGeneratorScene scene(nullptr);
  scene.reload(text);
  QSignalSpy spy(&scene, &advancedGeneratorScene::signal_generate);
  scene.slot_prepareForGenerator();
  QCOMPARE(presenter.cursorDepth, 0);
  QCOMPARE(spy.size(), 0);
  QCOMPARE(presenter.shown.size(), 1);
  QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
  QVERIFY2(presenter.shown[0].text.contains(told), qPrintable(presenter.shown[0].text));
  QCOMPARE(scene.selectedElements(), QList<int>{selected});
  for (QGraphicsItem *item : scene.items())
    QVERIFY(!qgraphicsitem_cast<QGraphicsPolygonItem *>(item));
}

// Inked boundaries are read by the odd-even rule: one inside another is a
// hole, ones that touch make one part. Two that cross (a tee's web drawn
// into its flange) would lose what they share: Generate names them,
// selects them and hands nothing on, where it once reported a tee with its
// web cut off.
void tst_sectionMesh::crossingBoundariesAreTold_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("told"); // the pairs named, empty: none
  QTest::addColumn<double>("area");  // of the mesh handed on, mm^2
  const QString flange = plate(-100, 160, 100, 180);
  QTest::newRow("hole") << drawing({plate(0, 0, 100, 60), plate(20, 20, 80, 40)}) << QString()
                        << 4800.0;
  QTest::newRow("tee touching") << drawing({flange, plate(-5, 0, 5, 160)}) << QString() << 5600.0;
  QTest::newRow("tee crossing") << drawing({flange, plate(-5, 0, 5, 170)}) << "K0 and K1" << 0.0;
  // A corner of each within the other, no side crossing a side.
  QTest::newRow("corners on sides")
      << drawing({plate(0, 0, 10, 10), plate(0, 5, 10, 15)}) << "K0 and K1" << 0.0;
  QTest::newRow("bar on a plate") << drawing({element("C", {point(0, 10), point(0, 0, "10")}),
                                              plate(-50, -20, 50, 0), element("K", {ref(0)})})
                                  << QString() << 2000 + M_PI * 100;
  QTest::newRow("bar through a plate's edge")
      << drawing({element("C", {point(0, 5), point(0, 0, "10")}), plate(-50, -20, 50, 0),
                  element("K", {ref(0)})})
      << "K1 and K2" << 0.0;
  // Circles meet nowhere, or touch, or cross, with others about them: only
  // boundaries that meet are weighed, and those as before.
  QStringList rings;
  for (int k = 1; k <= 6; ++k)
    rings << element("C", {point(0, 0), point(0, 0, QString::number(50 * k))});
  for (int k = 0; k < 6; ++k)
    rings << element("K", {ref(k)});
  QTest::newRow("six circles, each inside the next")
      << drawing(rings) << QString() << M_PI * 2500 * (36 - 25 + 16 - 9 + 4 - 1);
  QStringList amongRings = rings;
  amongRings << element("C", {point(0, 125), point(0, 0, "30")}) << element("K", {ref(12)});
  QTest::newRow("circle across a ring among others")
      << drawing(amongRings) << "K7 and K13, K8 and K13" << 0.0;
  QTest::newRow("three plates, one crossing two")
      << drawing({plate(0, 0, 10, 100), plate(20, 0, 30, 100), plate(-10, 40, 40, 50)})
      << "K0 and K2, K1 and K2" << 0.0;
}

void tst_sectionMesh::crossingBoundariesAreTold() {
  QFETCH(QString, text);
  QFETCH(QString, told);
  QFETCH(double, area);
  scriptedPresenter presenter;
  advancedGeneratorScene scene(nullptr);
  scene.reload(text);
  QSignalSpy spy(&scene, &advancedGeneratorScene::signal_generate);
  scene.slot_prepareForGenerator();
  QCOMPARE(presenter.cursorDepth, 0);
  if (told.isEmpty()) {
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('|')));
    QCOMPARE(spy.size(), 1);
    const double got = checkedArea(spy.at(0).at(0).value<QList<QPolygonF>>());
    QVERIFY2(std::fabs(got - area) < 0.001 * area, qPrintable(QString::number(got)));
    return;
  }
  QCOMPARE(spy.size(), 0);
  QCOMPARE(presenter.shown.size(), 1);
  QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
  QVERIFY2(presenter.shown[0].text.contains(QStringLiteral("boundaries %1 cross").arg(told)),
           qPrintable(presenter.shown[0].text));
  QList<int> named;
  for (const QString &label : told.split(QRegularExpression(QStringLiteral(", | and "))))
    if (!named.contains(label.mid(1).toInt()))
      named.append(label.mid(1).toInt());
  QList<int> selected = scene.selectedElements();
  std::sort(selected.begin(), selected.end());
  std::sort(named.begin(), named.end());
  QCOMPARE(selected, named);
  QVERIFY(!scene.selectionHighlightItem()->path().isEmpty());
}

// Circles that touch, from inside or outside, share no area or all of the
// smaller's but for the sliver between their chords: they do not cross.
void tst_sectionMesh::curvesTouchingDoNotCross_data() {
  QTest::addColumn<QPointF>("centre"); // of a circle of radius 5 beside one of 10 at the origin
  QTest::addColumn<int>("crossing");
  QTest::newRow("inside, touching") << QPointF(5, 0) << 0;
  QTest::newRow("inside, touching aslant") << QPointF(3, 4) << 0;
  QTest::newRow("outside, touching") << QPointF(0, 15) << 0;
  QTest::newRow("inside, apart") << QPointF(4, 0) << 0;
  QTest::newRow("across") << QPointF(8, 0) << 1;
}

void tst_sectionMesh::curvesTouchingDoNotCross() {
  QFETCH(QPointF, centre);
  QFETCH(int, crossing);
  QPainterPath outer, inner;
  outer.addEllipse(QPointF(0, 0), 10, 10);
  inner.addEllipse(centre, 5, 5);
  QCOMPARE(sectionTessellator::crossingBoundaries({outer, inner}).size(), crossing);
  QCOMPARE(sectionTessellator::crossingBoundaries({inner, outer}).size(), crossing);
}

// Twenty-five plates across one bar: the box names the first twenty pairs
// and counts the rest, and selects every boundary.
void tst_sectionMesh::manyCrossingsAreCounted() {
  QStringList plates;
  for (int k = 0; k < 25; ++k)
    plates << plate(20 * k, 0, 20 * k + 10, 100);
  plates << plate(-10, 40, 510, 50);
  scriptedPresenter presenter;
  advancedGeneratorScene scene(nullptr);
  scene.reload(drawing(plates));
  QSignalSpy spy(&scene, &advancedGeneratorScene::signal_generate);
  scene.slot_prepareForGenerator();
  QCOMPARE(spy.size(), 0);
  QCOMPARE(presenter.shown.size(), 1);
  QStringList named;
  for (int k = 0; k < 20; ++k)
    named << QStringLiteral("K%1 and K25").arg(k);
  named << QStringLiteral("and 5 more");
  const QString text = presenter.shown[0].text;
  QVERIFY2(text.startsWith(QStringLiteral("The inked boundaries %1 cross. ").arg(named.join(", "))),
           qPrintable(text));
  QList<int> selected = scene.selectedElements();
  std::sort(selected.begin(), selected.end());
  QList<int> all(26);
  std::iota(all.begin(), all.end(), 0);
  QCOMPARE(selected, all);
}

ORMO_TEST(tst_sectionMesh)
#include "tst_sectionmesh.moc"
