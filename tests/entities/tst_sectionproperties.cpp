// The section property generator against closed forms: a rectangle (area,
// second moments and moduli exact, J against the series solution), a solid
// circle, a thin-walled tube (Bredt), a thin I (sum of b t^3 / 3), an I with
// root fillets and a tube drawn with rounded corners (arcs as exact); J
// converging as the mesh is refined; the module's four operations; stopping.
#include "ormotest.h"

#include "entities/sectionproperties.h"
#include "entities/sectiontessellator.h"

#include <QPainterPath>
#include <QThread>
#include <cmath>
#include <thread>

namespace {
using namespace sectionProperties;
const double pi = 3.14159265358979323846;

// J of a b by d rectangle (b >= d), the series of the Prandtl solution.
double rectangleJ(double b, double d) {
  if (b < d)
    std::swap(b, d);
  double sum = 0;
  for (int n = 1; n < 200; n += 2)
    sum += std::tanh(n * pi * b / (2 * d)) / std::pow(n, 5);
  return b * d * d * d / 3 * (1 - 192 / std::pow(pi, 5) * d / b * sum);
}

struct expected_t {
  double area = 0, Ixx = 0, Iyy = 0, Zxx = 0, Zyy = 0, Sxx = 0, Syy = 0, J = 0;
};

output_t computed(const outline_t &o, int refinements = automaticRefinements) {
  output_t r;
  if (!compute(o, r, nullptr, refinements))
    r.area = -1;
  return r;
}

// Within a relative tolerance; an expected 0 is not checked for the shape.
bool near(double actual, double expected, double tolerance, const char *what) {
  if (expected == 0)
    return true;
  const double error = std::fabs(actual - expected) / std::fabs(expected);
  if (error > tolerance)
    qWarning("%s", qPrintable(QStringLiteral("%1: %2 against %3 (%4 %)")
                                  .arg(QLatin1String(what))
                                  .arg(actual, 0, 'g', 8)
                                  .arg(expected, 0, 'g', 8)
                                  .arg(100 * error, 0, 'f', 3)));
  return error <= tolerance;
}
} // namespace

Q_DECLARE_METATYPE(sectionProperties::outline_t)
Q_DECLARE_METATYPE(expected_t)

class tst_sectionProperties : public QObject {
  Q_OBJECT
private slots:
  void closedForms_data();
  void closedForms();
  void converges_data();
  void converges();
  void moduleOperations();
  void meshOfPolygons();
  void drawnHollowSection();
  void trueDimensionsOfCurves_data();
  void trueDimensionsOfCurves();
  void refused_data();
  void refused();
  void stops();
};

void tst_sectionProperties::closedForms_data() {
  QTest::addColumn<outline_t>("outline");
  QTest::addColumn<expected_t>("expected");
  QTest::addColumn<double>("exact");  // tolerance of the area values
  QTest::addColumn<double>("approx"); // tolerance of J

  {
    const double b = 0.1, d = 0.05;
    expected_t e{b * d,         b * d * d * d / 12, d * b * b * b / 12, b * d * d / 6,
                 d * b * b / 6, b * d * d / 4,      d * b * b / 4,      rectangleJ(b, d)};
    QTest::newRow("rectangle") << rectangularWalls(b, d, 1, 1) << e << 1e-9 << 0.005;
  }
  {
    const double r = 0.05;
    expected_t e{pi * r * r,
                 pi * std::pow(r, 4) / 4,
                 pi * std::pow(r, 4) / 4,
                 pi * std::pow(r, 3) / 4,
                 pi * std::pow(r, 3) / 4,
                 4 * std::pow(r, 3) / 3,
                 4 * std::pow(r, 3) / 3,
                 pi * std::pow(r, 4) / 2};
    QTest::newRow("solid circle") << circularHollow(2 * r, 0) << e << 0.005 << 0.005;
  }
  {
    const double r = 0.1, t = 0.002, rm = r - t / 2;
    const double I = pi / 4 * (std::pow(r, 4) - std::pow(r - t, 4));
    // Bredt: 4 A^2 t / s over the mid-line.
    const double bredt = 4 * std::pow(pi * rm * rm, 2) * t / (2 * pi * rm);
    expected_t e{pi * (r * r - (r - t) * (r - t)), I, I, I / r, I / r, 0, 0, bredt};
    QTest::newRow("thin tube") << circularHollow(2 * r, t) << e << 0.005 << 0.005;
  }
  {
    const double d = 0.2, b = 0.2, t = 0.001;
    const double web = d - 2 * t;
    const double Ixx = b * std::pow(d, 3) / 12 - (b - t) * std::pow(web, 3) / 12;
    const double Iyy = 2 * t * std::pow(b, 3) / 12 + web * std::pow(t, 3) / 12;
    expected_t e{
        2 * b * t + web * t, Ixx, Iyy, Ixx / (d / 2),
        Iyy / (b / 2),       0,   0,   (2 * b * std::pow(t, 3) + web * std::pow(t, 3)) / 3};
    QTest::newRow("thin I") << iSection(d, b, t, t) << e << 1e-9 << 0.005;
  }
  {
    // The basic generator's open section gives the same I.
    const double d = 0.3, b = 0.15, tf = 0.012, tw = 0.008;
    const double web = d - 2 * tf;
    const double Ixx = b * std::pow(d, 3) / 12 - (b - tw) * std::pow(web, 3) / 12;
    const double Iyy = 2 * tf * std::pow(b, 3) / 12 + web * std::pow(tw, 3) / 12;
    const double Sxx = b * tf * (d - tf) + tw * web * web / 4;
    const double Syy = tf * b * b / 2 + web * tw * tw / 4;
    expected_t e{2 * b * tf + web * tw, Ixx, Iyy, Ixx / (d / 2), Iyy / (b / 2), Sxx, Syy, 0};
    QTest::newRow("open section I")
        << openSection(b, tf, d, tw, b, tf, b / 2, b / 2) << e << 1e-9 << 0.005;
  }
  {
    // Root fillets: each one a square of the radius less a quarter circle,
    // of area a, first moment m1 and second moment m2 about its corner's
    // sides.
    const double d = 0.3, b = 0.15, tw = 0.0071, tf = 0.0107, r = 0.015;
    const double web = d - 2 * tf, cx = web / 2, cy = tw / 2;
    const double a = (1 - pi / 4) * r * r, m1 = std::pow(r, 3) * (5.0 / 6 - pi / 4),
                 m2 = std::pow(r, 4) * (1 - 5 * pi / 16);
    const double Ixx = b * std::pow(d, 3) / 12 - (b - tw) * std::pow(web, 3) / 12 +
                       4 * (a * cx * cx - 2 * cx * m1 + m2);
    const double Iyy = 2 * tf * std::pow(b, 3) / 12 + web * std::pow(tw, 3) / 12 +
                       4 * (a * cy * cy + 2 * cy * m1 + m2);
    const double Sxx = b * tf * (d - tf) + tw * web * web / 4 + 4 * (a * cx - m1);
    const double Syy = tf * b * b / 2 + web * tw * tw / 4 + 4 * (a * cy + m1);
    expected_t e{
        2 * b * tf + web * tw + 4 * a, Ixx, Iyy, Ixx / (d / 2), Iyy / (b / 2), Sxx, Syy, 0};
    QTest::newRow("filleted I") << iSection(d, b, tw, tf, r) << e << 0.0005 << 0.0;
  }
  {
    // A square tube whose corners are rounded all the way is a round tube.
    // J: the polygon of 48 sides keeps the area, and no polygon of a
    // circle's area twists as stiffly as the circle (0.04 % less).
    const double r = 0.05, t = 0.005, ri = r - t;
    const double I = pi / 4 * (std::pow(r, 4) - std::pow(ri, 4));
    expected_t e{pi * (r * r - ri * ri),
                 I,
                 I,
                 I / r,
                 I / r,
                 4 * (std::pow(r, 3) - std::pow(ri, 3)) / 3,
                 4 * (std::pow(r, 3) - std::pow(ri, 3)) / 3,
                 2 * I};
    QTest::newRow("rounded corners")
        << rectangularHollow(2 * r, 2 * r, t, r, ri) << e << 0.0005 << 0.001;
  }
}

void tst_sectionProperties::closedForms() {
  QFETCH(outline_t, outline);
  QFETCH(expected_t, expected);
  QFETCH(double, exact);
  QFETCH(double, approx);
  const output_t r = computed(outline);
  QVERIFY(r.area > 0);
  QVERIFY(near(r.area, expected.area, exact, "area"));
  QVERIFY(near(r.Ixx, expected.Ixx, exact, "Ixx"));
  QVERIFY(near(r.Iyy, expected.Iyy, exact, "Iyy"));
  QVERIFY(near(r.Zxx, expected.Zxx, exact, "Zxx"));
  QVERIFY(near(r.Zyy, expected.Zyy, exact, "Zyy"));
  QVERIFY(near(r.Sxx, expected.Sxx, exact, "Sxx"));
  QVERIFY(near(r.Syy, expected.Syy, exact, "Syy"));
  QVERIFY(near(r.J, expected.J, approx, "J"));
}

void tst_sectionProperties::converges_data() {
  QTest::addColumn<outline_t>("outline");
  QTest::addColumn<double>("J");
  QTest::newRow("rectangle") << rectangularWalls(0.3, 0.02, 1, 1) << rectangleJ(0.3, 0.02);
  const double r = 0.1, t = 0.01;
  QTest::newRow("tube") << circularHollow(2 * r, t)
                        << pi / 2 * (std::pow(r, 4) - std::pow(r - t, 4));
}

// Each halving of the elements brings J nearer.
void tst_sectionProperties::converges() {
  QFETCH(outline_t, outline);
  QFETCH(double, J);
  double previous = 1e300;
  for (int level = 0; level <= 2; ++level) {
    const double error = std::fabs(computed(outline, level).J - J) / J;
    QVERIFY2(error < previous || error < 1e-6, qPrintable(QString::number(error)));
    previous = error;
  }
  QVERIFY(previous < 0.002);
}

void tst_sectionProperties::moduleOperations() {
  sectionPropertyModule module;
  QVERIFY(!module.offersAnalysis());
  output_t open, rhs, oval, solid;
  QVERIFY(module.generateOpenSection(open, 0.15, 0.012, 0.3, 0.008, 0.15, 0.012, 0.075, 0.075));
  QCOMPARE(open.flange, 0.012);
  QCOMPARE(open.web, 0.008);
  QVERIFY(std::fabs(open.depth - 0.3) < 1e-12 && std::fabs(open.width - 0.15) < 1e-12);

  QVERIFY(module.generateRectangularHollowSection(rhs, 0.1, 0.2, 0.005, 0.008));
  QCOMPARE(rhs.web, 0.005);
  QCOMPARE(rhs.flange, 0.008);
  QVERIFY(near(rhs.area, 0.1 * 0.2 - 0.09 * 0.184, 1e-9, "area"));
  QVERIFY(near(rhs.Ixx, (0.1 * std::pow(0.2, 3) - 0.09 * std::pow(0.184, 3)) / 12, 1e-9, "Ixx"));

  // Semi-axes: the major one along the depth.
  QVERIFY(module.generateEllipticalSection(oval, 0.15, 0.1, 0.01));
  QVERIFY(near(oval.depth, 0.3, 0.001, "depth"));
  QVERIFY(near(oval.width, 0.2, 0.001, "width"));
  QVERIFY(near(oval.area, pi * (0.15 * 0.1 - 0.14 * 0.09), 1e-6, "area"));
  QVERIFY(module.generateEllipticalSection(solid, 0.15, 0.1, 0.3));
  QVERIFY(near(solid.area, pi * 0.15 * 0.1, 1e-6, "area"));
  QVERIFY(near(solid.Ixx, pi / 4 * 0.1 * std::pow(0.15, 3), 0.002, "Ixx"));
}

// A mesh handed in as the drawing's polygons: a 100 by 50 mm plate with a
// 50 by 10 mm hole, as quadrilaterals of 10 mm: the hole is a closed cell,
// and flange and web are read off the area.
void tst_sectionProperties::meshOfPolygons() {
  analysis_interface::polygonList_t polygons;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 5; ++j) {
      if (i >= 3 && i < 8 && j == 2)
        continue;
      const double x = i * 0.01, y = j * 0.01;
      polygons.push_back({{x, y}, {x + 0.01, y}, {x + 0.01, y + 0.01}, {x, y + 0.01}});
    }
  output_t r;
  sectionPropertyModule module;
  QVERIFY(module.generateFromPolygons(r, polygons));
  QVERIFY(near(r.area, 0.005 - 0.0005, 1e-9, "area"));
  QVERIFY(near(r.depth, 0.05, 1e-9, "depth"));
  QVERIFY(near(r.width, 0.1, 1e-9, "width"));
  // Beside the hole: the thinner of the two sides.
  QVERIFY(near(r.web, 0.02, 1e-9, "web"));
  QVERIFY(near(r.flange, 0.02, 1e-9, "flange")); // above and below the hole
  // The same plate as an outline with its hole.
  outline_t o;
  o.rings = {{{0, 0}, {0.1, 0}, {0.1, 0.05}, {0, 0.05}},
             {{0.03, 0.02}, {0.08, 0.02}, {0.08, 0.03}, {0.03, 0.03}}};
  const output_t fromOutline = computed(o);
  QVERIFY(near(r.J, fromOutline.J, 0.005, "J"));
  QVERIFY(near(r.Ixx, fromOutline.Ixx, 1e-9, "Ixx"));
  QVERIFY(near(r.Sxx, fromOutline.Sxx, 1e-9, "Sxx"));
  // A hole filled would carry more: the cell's constant adds its area.
  QVERIFY(fromOutline.J < rectangleJ(0.1, 0.05));
  QVERIFY(fromOutline.J > 0.5 * rectangleJ(0.1, 0.05));
}

// The drawing's mesher (millimetres in, metres out) on a box drawn as two
// nested rectangles: the module finds the closed cell in the mesh and gives
// what the outline gives.
void tst_sectionProperties::drawnHollowSection() {
  QPainterPath drawn;
  drawn.addRect(0, 0, 200, 100);
  drawn.addRect(10, 10, 180, 80);
  const QList<QPolygonF> mesh = sectionTessellator::meshOf(drawn);
  analysis_interface::polygonList_t polygons;
  for (const QPolygonF &p : mesh) {
    polygons.emplace_back();
    for (const QPointF &q : p)
      polygons.back().emplace_back(q.x(), q.y());
  }
  output_t fromDrawing;
  QVERIFY(fromMesh(polygons, fromDrawing));
  const output_t fromOutline = computed(rectangularHollow(0.1, 0.2, 0.01));
  QVERIFY(near(fromDrawing.area, fromOutline.area, 1e-9, "area"));
  QVERIFY(near(fromDrawing.J, fromOutline.J, 0.005, "J"));
  QVERIFY(near(fromDrawing.web, 0.01, 1e-9, "web"));
  QVERIFY(near(fromDrawing.flange, 0.01, 1e-9, "flange"));
  // A closed cell: Bredt's 4 A^2 t / s on the mid-line, a few per cent low
  // for walls this thick (an open section would give some twenty times less).
  const double bredt = 4 * std::pow(0.19 * 0.09, 2) * 0.01 / (2 * (0.19 + 0.09));
  QVERIFY(near(fromOutline.J, bredt, 0.05, "J"));
}

// A circle or an ellipse is a polygon of its area: its corners reach past
// the curve, but depth, width and the extreme fibre are the curve's.
void tst_sectionProperties::trueDimensionsOfCurves_data() {
  QTest::addColumn<outline_t>("outline");
  QTest::addColumn<double>("depth");
  QTest::addColumn<double>("width");
  QTest::addColumn<double>("Zxx");
  QTest::addColumn<double>("Zyy");
  const double D = 0.1683, d = D - 2 * 0.01;
  const double Z = pi * (std::pow(D, 4) - std::pow(d, 4)) / (32 * D);
  QTest::newRow("CHS 168.3x10") << circularHollow(D, 0.01) << D << D << Z << Z;
  QTest::newRow("bar 50") << circularHollow(0.05, 0) << 0.05 << 0.05 << pi * std::pow(0.05, 3) / 32
                          << pi * std::pow(0.05, 3) / 32;
  // Semi-axes 0.15 along the depth and 0.1 across.
  const double a = 0.15, b = 0.1, a1 = 0.14, b1 = 0.09;
  QTest::newRow("oval") << ellipse(a, b, 0.01) << 2 * a << 2 * b
                        << pi / 4 * (b * std::pow(a, 3) - b1 * std::pow(a1, 3)) / a
                        << pi / 4 * (a * std::pow(b, 3) - a1 * std::pow(b1, 3)) / b;
}

void tst_sectionProperties::trueDimensionsOfCurves() {
  QFETCH(outline_t, outline);
  QFETCH(double, depth);
  QFETCH(double, width);
  QFETCH(double, Zxx);
  QFETCH(double, Zyy);
  const output_t r = computed(outline);
  QVERIFY(near(r.depth, depth, 1e-12, "depth"));
  QVERIFY(near(r.width, width, 1e-12, "width"));
  QVERIFY(near(r.Zxx, r.Ixx / (depth / 2), 1e-9, "Zxx"));
  QVERIFY(near(r.Zyy, r.Iyy / (width / 2), 1e-9, "Zyy"));
  QVERIFY(near(r.Zxx, Zxx, 1e-5, "Zxx"));
  QVERIFY(near(r.Zyy, Zyy, 1e-5, "Zyy"));
}

void tst_sectionProperties::refused_data() {
  QTest::addColumn<outline_t>("outline");
  QTest::newRow("no web") << iSection(0.2, 0.1, 0, 0.01);
  QTest::newRow("flanges meet") << iSection(0.02, 0.1, 0.005, 0.01);
  QTest::newRow("negative") << channel(0.2, -0.1, 0.005, 0.01);
  QTest::newRow("not a number") << angle(0.1, std::nan(""), 0.01);
  QTest::newRow("walls fill a tube") << rectangularHollow(0.1, 0.1, 0.05);
  QTest::newRow("flanges overlap") << openSection(0.1, 0.2, 0.3, 0.01, 0.1, 0.2, 0.05, 0.05);
  QTest::newRow("nothing") << openSection(0, 0, 0.3, 0, 0, 0, 0, 0);
  QTest::newRow("oval without wall") << ellipse(0.1, 0.05, 0);
}

void tst_sectionProperties::refused() {
  QFETCH(outline_t, outline);
  output_t r;
  r.area = 7;
  QVERIFY(!compute(outline, r));
  QCOMPARE(r.area, 7.0); // untouched
}

// A stop asked for before or during a generation makes it return false; a
// stop asked for while nothing runs does not reach the next generation.
void tst_sectionProperties::stops() {
  std::atomic<bool> stop{true};
  output_t r;
  QVERIFY(!compute(iSection(0.2, 0.1, 0.005, 0.008, 0.008), r, &stop));

  // A fine mesh of a bar, some seconds of work, stopped once under way.
  stop = false;
  bool finished = true;
  std::thread job([&] { finished = compute(circularHollow(0.1, 0), r, &stop, 4); });
  QThread::msleep(20);
  stop = true;
  job.join();
  QVERIFY(!finished);

  sectionPropertyModule module;
  QVERIFY(module.requestStop()); // nothing running: nothing to stop
  QVERIFY(module.generateOpenSection(r, 0.1, 0.01, 0.2, 0.01, 0.1, 0.01, 0.05, 0.05));
}

ORMO_TEST(tst_sectionProperties)
#include "tst_sectionproperties.moc"
