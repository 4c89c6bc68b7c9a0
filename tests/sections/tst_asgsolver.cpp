/*
 * Checks the geometry that the scene computes from the steps of a drawing. A test builds a drawing
 * text, loads it and compares the solved element with values worked out by hand: for a line (x, y)
 * is a point on it and (u, v) its unit direction, for a circle (x, y) is the centre and u the
 * radius. The signature tells how the steps were understood. Other tests write the state out and
 * read it back, change a variable and follow it through the elements that depend on it, or load
 * references that cannot be resolved.
 */
#include "ormotest.h"

#include "asg_fixture.h"
#include "entities/vectors.h"
#include "sections/advancedgeneratorscene.h"

#include <QGraphicsPathItem>
#include <cmath>

using namespace asg;
using element_t = advancedGeneratorScene::element_t;

namespace {
const double h = std::sqrt(0.5);

// Loads the references and one more element; returns that element.
const element_t &solved(advancedGeneratorScene &scene, const QString &letter,
                        const QList<step> &steps) {
  scene.reload(drawing(references() << element(letter, steps)));
  return scene.elementList().last();
}

// The cross product of the offset from the line's point with its direction, which is a distance
// just because (u, v) has length 1.
double lineDistance(const element_t &l, double x, double y) {
  return std::fabs((x - l.x) * l.v - (y - l.y) * l.u);
}
} // namespace

class tst_asgSolver : public QObject {
  Q_OBJECT

private slots:
  // Lines whose point and direction are known exactly.
  void lines_data() {
    QTest::addColumn<QList<step>>("steps");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("direction");
    // y grows downwards, so an angle of 90 degrees points up the screen and gives (0, -1).
    QTest::newRow("point and angle")
        << QList<step>{point(5, 5), point(0, 0, "90")} << "PV" << QPointF(5, 5) << QPointF(0, -1);
    // The second point is turned into an angle, here 45 degrees, so the signature is "PV" and not
    // "PP".
    QTest::newRow("two points") << QList<step>{point(0, 0), point(10, -10)} << "PV" << QPointF(0, 0)
                                << QPointF(h, -h);
    QTest::newRow("two crossings")
        << QList<step>{cross(0, 3), cross(0, 1)} << "PP" << QPointF(0, 0) << QPointF(-1, 0);
    QTest::newRow("perpendicular")
        << QList<step>{point(5, 5), ref(0)} << "PE" << QPointF(5, 5) << QPointF(0, -1);
    step through = ref(1);
    through.shift = true;
    QTest::newRow("through centre")
        << QList<step>{point(20, 0), through} << "PE" << QPointF(20, 0) << QPointF(-1, 0);
    // The centre is 20 away and the radius is 10, so the tangent leaves at asin(10 / 20) = 30
    // degrees to the x axis. It touches at (5, -8.66), the tangent point nearer to the click at
    // (5, -9).
    QTest::newRow("tangent from a point") << QList<step>{point(20, 0), ref(1, 5, -9, true)} << "PE"
                                          << QPointF(20, 0) << QPointF(-std::sqrt(0.75), -0.5);
    step shifted = ref(0);
    shifted.shift = true;
    QTest::newRow("angle to a line") << QList<step>{point(0, 5), shifted, point(0, 0, "30")}
                                     << "PRV" << QPointF(0, 5) << QPointF(std::sqrt(0.75), -0.5);
    QTest::newRow("circle tangent perpendicular to a line")
        << QList<step>{ref(1, 0, -12, true), ref(3)} << "EE" << QPointF(0, -10) << QPointF(1, 0);
    step valued = point(0, 0, "0");
    QTest::newRow("circle tangent at an angle")
        << QList<step>{ref(1, 0, -12, true), valued} << "EV" << QPointF(0, -10) << QPointF(1, 0);
    // Two lines have two bisectors. The clicks on the right and upper halves select the one
    // running between them, up to the right.
    QTest::newRow("bisector") << QList<step>{ref(0, 5, 0, true), ref(3, 0, -5, true)} << "EE"
                              << QPointF(0, 0) << QPointF(h, -h);
    QTest::newRow("parallel tangent to a circle")
        << QList<step>{ref(0), ref(2, 30, -6, true)} << "EE" << QPointF(30, -5) << QPointF(1, 0);
    QTest::newRow("parallel through a crossing")
        << QList<step>{ref(0), cross(3, 1)} << "EP" << QPointF(0, 10) << QPointF(1, 0);
    step offset = point(3, -7);
    offset.pending = true;
    QTest::newRow("parallel at a clicked offset")
        << QList<step>{ref(0), offset} << "EV" << QPointF(0, -7) << QPointF(1, 0);
    QTest::newRow("parallel at a typed offset")
        << QList<step>{ref(0), point(0, 0, "4")} << "EV" << QPointF(0, 4) << QPointF(1, 0);
  }
  void lines() {
    QFETCH(QList<step>, steps);
    QFETCH(QString, signature);
    QFETCH(QPointF, point);
    QFETCH(QPointF, direction);
    advancedGeneratorScene scene(nullptr);
    const element_t &e = solved(scene, "L", steps);
    QCOMPARE(e.signature, signature);
    QVERIFY2(std::hypot(e.x - point.x(), e.y - point.y()) < 1e-9,
             qPrintable(QString("%1 %2").arg(e.x).arg(e.y)));
    QVERIFY2(std::hypot(e.u - direction.x(), e.v - direction.y()) < 1e-9,
             qPrintable(QString("%1 %2").arg(e.u).arg(e.v)));
    const QPainterPath path = e.item->path();
    QCOMPARE(path.elementCount(), 2);
    QVERIFY(std::fabs(path.elementAt(0).x - (e.x - 5000 * e.u)) < 1e-9);
  }

  // Filled-in texts: an angle and an offset with one decimal, which then
  // govern; the flip of an offset to the right.
  void filledTexts() {
    advancedGeneratorScene scene(nullptr);
    step offset = point(3, -7);
    offset.pending = true;
    const element_t &o = solved(scene, "L", {ref(0), offset});
    QCOMPARE(o.steps[1].text, QString("7.0"));
    QVERIFY(o.steps[1].flip);
    // atan(3 / 10) is 16.699 degrees, negative because the second point lies below the first on
    // the screen; it is stored as -16.7.
    const element_t &l = solved(scene, "L", {point(0, 0), point(10, 3)});
    QCOMPARE(l.steps[1].text, QString("-16.7"));
    scene.reload(scene.stateText());
    const element_t &again = scene.elementList().last();
    const double a = -16.7 * 3.141592653589793 / 180;
    QVERIFY(std::fabs(again.u - std::cos(a)) < 1e-12 && std::fabs(again.v + std::sin(a)) < 1e-12);
  }

  // Lines that touch circles: checked by their distances.
  void tangents() {
    advancedGeneratorScene scene(nullptr);
    const element_t &both = solved(scene, "L", {ref(1, 0, -12, true), ref(2, 30, -6, true)});
    QCOMPARE(both.signature, QString("EE"));
    QVERIFY(std::fabs(lineDistance(both, 0, 0) - 10) < 1e-9);
    QVERIFY(std::fabs(lineDistance(both, 30, 0) - 5) < 1e-9);
    const element_t &from = solved(scene, "L", {ref(1, 0, -12, true), cross(0, 2)});
    QCOMPARE(from.signature, QString("EP"));
    QVERIFY(std::fabs(lineDistance(from, 0, 0) - 10) < 1e-9);
    QVERIFY(lineDistance(from, 25, 0) < 1e-9);
    // From (0, -30) the tangent point is sqrt(900 - 100) = 28.3 away. Rounding the angle to one
    // decimal turns the line by at most 0.05 degrees, which moves it about 0.025 there, within the
    // 0.05 allowed below.
    step far = point(0, -30);
    far.pending = true;
    const element_t &ev = solved(scene, "L", {ref(1, 8, -6, true), far});
    QCOMPARE(ev.signature, QString("EV"));
    QVERIFY(std::fabs(lineDistance(ev, 0, 0) - 10) < 1e-9);
    // Along the angle stored with one decimal: near the click, not through.
    QVERIFY(lineDistance(ev, 0, -30) < 0.05);
    QVERIFY(ev.x > 0); // the tangent point on the side of the first click
  }

  // A value that a click gives (an angle, an offset, a radius) is stored
  // with one decimal and governs from the first solve on, so the drawing
  // reads back as it was drawn: a line through (0, 0) and (3, -2) at 33.690
  // degrees used to turn to 33.7 at the first reload.
  void clickedValuesGovern_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QList<step>>("steps");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("angle");
    // Marks the rows that store an offset or a radius; the test then checks y or u instead of a
    // direction.
    const double none = std::nan("");
    QTest::newRow("two points") << "L" << QList<step>{point(0, 0), point(3, -2)} << "33.7" << 33.7;
    step shifted = ref(0);
    shifted.shift = true;
    QTest::newRow("angle to a line")
        << "L" << QList<step>{point(0, 5), shifted, point(3, 3)} << "33.7" << 33.7;
    // The click is 30 from the centre and the radius is 10, so the tangent stands asin(1 / 3) =
    // 19.47 degrees off the vertical: 109.47 degrees, stored as 109.5.
    step far = point(0, -30);
    far.pending = true;
    QTest::newRow("circle tangent through a click")
        << "L" << QList<step>{ref(1, 8, -6, true), far} << "109.5" << 109.5;
    step offset = point(3, -7.04);
    offset.pending = true;
    QTest::newRow("parallel at a clicked offset")
        << "L" << QList<step>{ref(0), offset} << "7.0" << none;
    QTest::newRow("clicked radius")
        << "C" << QList<step>{point(0, 0), point(3, 2)} << "3.6" << none;
  }
  void clickedValuesGovern() {
    QFETCH(QString, letter);
    QFETCH(QList<step>, steps);
    QFETCH(QString, value);
    QFETCH(double, angle);
    advancedGeneratorScene scene(nullptr);
    // A copy and not a reference, because the reload below replaces the list while these values
    // are still needed for the comparison.
    const element_t first = solved(scene, letter, steps);
    QCOMPARE(first.steps.last().text, value);
    if (std::isfinite(angle)) {
      const double a = angle * 3.141592653589793 / 180;
      QVERIFY2(std::fabs(first.u - std::cos(a)) < 1e-12 && std::fabs(first.v + std::sin(a)) < 1e-12,
               qPrintable(QString("%1 %2").arg(first.u).arg(first.v)));
    } else if (letter == "C") {
      QCOMPARE(first.u, 3.6);
    } else {
      QCOMPARE(first.y, -7.0);
    }
    const QString text = scene.stateText();
    scene.reload(text);
    const element_t &again = scene.elementList().last();
    QCOMPARE(scene.stateText(), text);
    QCOMPARE(again.x, first.x);
    QCOMPARE(again.y, first.y);
    QCOMPARE(again.u, first.u);
    QCOMPARE(again.v, first.v);
  }

  void circles_data() {
    QTest::addColumn<QList<step>>("steps");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<double>("radius");
    QTest::newRow("typed radius") << QList<step>{point(5, 5), point(0, 0, "7")} << "PV"
                                  << QPointF(5, 5) << 7.0;
    QTest::newRow("clicked radius")
        << QList<step>{point(0, 0), point(3, 4)} << "PV" << QPointF(0, 0) << 5.0;
    // A circle as the first step lends its centre, and the value is added to its radius: 10 + 2 =
    // 12.
    QTest::newRow("on a circle's centre, plus")
        << QList<step>{ref(1), point(0, 0, "2")} << "PV" << QPointF(0, 0) << 12.0;
    QTest::newRow("tangent to a line")
        << QList<step>{point(5, 5), ref(0)} << "PE" << QPointF(5, 5) << 5.0;
    // With a plain point on the centre of circle 1 the expected radius is half of that circle's,
    // 5. In the next row the centre is taken from the circle itself, and the result is its full
    // 10.
    QTest::newRow("concentric") << QList<step>{point(0, 0), ref(1)} << "PE" << QPointF(0, 0) << 5.0;
    QTest::newRow("its own centre") << QList<step>{ref(1), ref(1)} << "PE" << QPointF(0, 0) << 10.0;
    // Circle 2 is 10 away with radius 5, so radii of 15 and 5 both touch it. The click decides: it
    // lies 14 from the centre here, nearer to 15, and 4 from it in the next row, nearer to 5.
    QTest::newRow("outer tangent")
        << QList<step>{point(20, 0), ref(2, 20, 14, true)} << "PE" << QPointF(20, 0) << 15.0;
    QTest::newRow("inner tangent")
        << QList<step>{point(20, 0), ref(2, 24, 0, true)} << "PE" << QPointF(20, 0) << 5.0;
    // The centre lies 1 away from that of circle 2, inside it, and the flipped solution is 1 - 5 =
    // -4. The radius keeps its sign; the drawn path uses its size.
    step flipped = ref(2);
    flipped.flip = true;
    QTest::newRow("inside, negative")
        << QList<step>{point(31, 0), flipped} << "PE" << QPointF(31, 0) << -4.0;
    QTest::newRow("through a crossing")
        << QList<step>{point(0, 0), cross(0, 2)} << "PP" << QPointF(0, 0) << 25.0;
    QTest::newRow("centre only") << QList<step>{point(1, 2)} << "P" << QPointF(1, 2) << 0.0;
  }
  void circles() {
    QFETCH(QList<step>, steps);
    QFETCH(QString, signature);
    QFETCH(QPointF, centre);
    QFETCH(double, radius);
    advancedGeneratorScene scene(nullptr);
    const element_t &e = solved(scene, "C", steps);
    QCOMPARE(e.signature, signature);
    QVERIFY(std::hypot(e.x - centre.x(), e.y - centre.y()) < 1e-9);
    QVERIFY2(std::fabs(e.u - radius) < 1e-9 && e.v == e.u, qPrintable(QString::number(e.u)));
    QCOMPARE(e.item->path().boundingRect().width(), 2 * std::fabs(radius));
  }

  // Arcs follow the direction of increasing angle unless flipped; equal ends
  // give a full circle (none when flipped); one circle reference is the whole
  // circle.
  void inks() {
    advancedGeneratorScene scene(nullptr);
    // The middle step names the circle to follow, and its click at the top picks the upper half.
    // From (10, 0) that is the direction of increasing angle, so flip stays false.
    const element_t &arc = solved(scene, "K", {point(10, 0), ref(1, 0, -10, true), point(-10, 0)});
    QCOMPARE(arc.signature, QString("PEP"));
    QVERIFY(!arc.steps[1].flip);
    QVERIFY(scene.distanceToElement(arc, vector2(0, -10), 8) < 1);
    QCOMPARE(arc.item->path().boundingRect().top(), -10.0);
    QVERIFY(arc.item->path().boundingRect().bottom() < 1e-9);

    const element_t &other = solved(scene, "K", {point(10, 0), ref(1, 0, 10, true), point(-10, 0)});
    QVERIFY(other.steps[1].flip);
    QCOMPARE(other.item->path().boundingRect().bottom(), 10.0);

    const element_t &full = solved(scene, "K", {point(10, 0), ref(1), point(10, 0)});
    QCOMPARE(full.item->path().boundingRect(), QRectF(-10, -10, 20, 20));
    step flippedRef = ref(1);
    flippedRef.flip = true;
    const element_t &none = solved(scene, "K", {point(10, 0), flippedRef, point(10, 0)});
    QCOMPARE(none.item->path().boundingRect().width(), 0.0);

    const element_t &whole = solved(scene, "K", {ref(1)});
    QCOMPARE(whole.signature, QString("E"));
    QCOMPARE(whole.item->path().boundingRect(), QRectF(-10, -10, 20, 20));

    // A corner at a crossing follows the elements it lies on.
    const element_t &corner = solved(scene, "K", {cross(0, 2), point(0, 40)});
    QCOMPARE(corner.steps[0].x, 25.0);
    QCOMPARE(corner.steps[0].y, 0.0);
  }

  void intersections() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(drawing(references() << element("L", {point(0, 4), point(0, 0, "0")})
                                      << element("K", {ref(1)})));
    vector2 p(7, 7);
    QVERIFY(scene.intersectElements(0, 3, false, &p));
    QVERIFY(p.length() < 1e-9);
    // A false result can still write the point: for the parallel lines y = 0 and y = 4 it is
    // halfway between them.
    QVERIFY(!scene.intersectElements(0, 4, false, &p)); // parallel: the midpoint
    QCOMPARE(p.y(), 2.0);
    QVERIFY(scene.intersectElements(1, 0, true, &p));
    QCOMPARE(p.x(), 10.0);
    QVERIFY(scene.intersectElements(2, 1, false, &p) == false); // apart
    QVERIFY(scene.intersectElements(0, 2, false, &p));
    QCOMPARE(p.x(), 25.0);
    // Preset again to show that an ink or an index outside the list leaves the point untouched,
    // unlike the parallel lines above.
    p = vector2(7, 7);
    QVERIFY(!scene.intersectElements(5, 0, false, &p));
    QVERIFY(!scene.intersectElements(0, 9, false, &p));
    QVERIFY(!scene.intersectElements(-1, 0, false, &p));
    QCOMPARE(p.x(), 7.0);

    const auto &e = scene.elementList();
    QCOMPARE(scene.distanceToElement(e[0], vector2(123, 0), 8), 0.0);
    QCOMPARE(scene.distanceToElement(e[3], vector2(3, 50), 8), 3.0);
    QCOMPARE(scene.distanceToElement(e[1], vector2(0, 4), 8), 6.0);
    // The real distance is 90. Distances to an ink are capped at twice the reach passed in, here 2
    // * 8 = 16.
    QCOMPARE(scene.distanceToElement(e[5], vector2(0, 100), 8), 16.0);
    QVERIFY(scene.distanceToElement(e[5], vector2(10, 0), 8) < 1e-9);
    // Without an item there is no path to measure, so even a point on the line gets the cap of 16.
    element_t loose = e[0];
    loose.item = nullptr;
    QCOMPARE(scene.distanceToElement(loose, vector2(0, 0), 8), 16.0);
  }

  // A variable change solves every element and its dependants again;
  // creating a variable solves nothing.
  void propagation() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(drawing({element("C", {point(0, 0), point(0, 0, "r")}),
                          element("C", {point(0, 0), point(0, 0, "q")}), element("K", {ref(0)}),
                          element("L", {ref(0), point(0, 0, "0")})},
                         "m;[;r;10;]"));
    const auto &e = scene.elementList();
    QCOMPARE(e[0].u, 10.0);
    QVERIFY(std::isnan(e[1].u));
    scene.slot_memoryCreate("q", "7");
    QVERIFY(std::isnan(e[1].u));
    // Setting r also solves the circle that uses q, which had stayed undefined since q was
    // created, and then the ink and the tangent line that refer to circle 0.
    scene.slot_memorySet("r", "20");
    QCOMPARE(e[0].u, 20.0);
    QCOMPARE(e[1].u, 7.0);
    QCOMPARE(e[2].item->path().boundingRect().width(), 40.0);
    QCOMPARE(e[3].y, 20.0);
    scene.solveWithDependants(0);
    QCOMPARE(e[3].y, 20.0);
  }

  // Three circles: the touching circle whose circumference lies nearest the
  // clicks wins (here the enclosing one, then the one between them).
  void threeCircles_data() {
    QTest::addColumn<double>("clickRadius");
    QTest::addColumn<double>("radius");
    // The three circles have radius 10 and centres 30 from the origin, so circles of radius 30 +
    // 10 = 40 and 30 - 10 = 20 around the origin both touch them. The clicks lie on the expected
    // one.
    QTest::newRow("enclosing") << 40.0 << 40.0;
    QTest::newRow("between") << 20.0 << 20.0;
  }
  void threeCircles() {
    QFETCH(double, clickRadius);
    QFETCH(double, radius);
    const double s = std::sqrt(0.75);
    const QPointF centres[3] = {{0, -1}, {-s, 0.5}, {s, 0.5}};
    QStringList elements;
    QList<step> steps;
    for (int i = 0; i < 3; ++i) {
      elements << element("C",
                          {point(30 * centres[i].x(), 30 * centres[i].y()), point(0, 0, "10")});
      steps << ref(i, clickRadius * centres[i].x(), clickRadius * centres[i].y(), true);
    }
    // A circle as the first step would otherwise lend its centre, as in circles(); with shift set
    // it is one of the three to touch.
    steps[0].shift = true;
    advancedGeneratorScene scene(nullptr);
    scene.reload(drawing(elements << element("C", steps)));
    const element_t &c = scene.elementList().last();
    QCOMPARE(c.signature, QString("RRR"));
    QVERIFY2(std::fabs(std::fabs(c.u) - radius) < 1e-3, qPrintable(QString::number(c.u)));
    QVERIFY(std::hypot(c.x, c.y) < 1e-3);
  }

  // A point among the first two references: the circle keeps its three
  // references (a radius cannot be taken with a point) instead of becoming a
  // point circle at the origin.
  void touchingThroughPoints() {
    advancedGeneratorScene scene(nullptr);
    const element_t &c = solved(scene, "C", {ref(0, 5, 0.1, true), cross(3, 1), point(10, 5)});
    QCOMPARE(c.signature, QString("RRR"));
    QVERIFY(c.steps[2].text.isEmpty());
    const double r = std::fabs(c.u);
    QVERIFY(r > 1);
    QVERIFY(std::fabs(std::fabs(c.y) - r) < 1e-9);
    QVERIFY(std::fabs(std::hypot(c.x - 0, c.y - 10) - r) < 1e-9);
    QVERIFY(std::fabs(std::hypot(c.x - 10, c.y - 5) - r) < 1e-9);
  }

  // References to the element itself, to later ones or outside the list are
  // dropped when a text is read, so that nothing recurses or reads outside.
  void badReferences() {
    advancedGeneratorScene scene(nullptr);
    // The first element refers to itself and the second to index 5, outside the list. In a
    // crossing a bad first index leaves ref2 at -1 too, although 0 was valid; a bad second index
    // leaves the first in place.
    scene.reload(drawing({element("L", {ref(0), cross(0, 0)}), element("C", {ref(5), cross(-3, 0)}),
                          element("K", {cross(0, 7)})}));
    const auto &e = scene.elementList();
    QCOMPARE(e.size(), 3);
    QCOMPARE(e[0].steps[0].ref1, -1);
    QCOMPARE(e[1].steps[0].ref1, -1);
    QCOMPARE(e[1].steps[1].ref2, -1);
    QCOMPARE(e[2].steps[0].ref1, 0);
    QCOMPARE(e[2].steps[0].ref2, -1);
  }
};

ORMO_TEST(tst_asgSolver)
#include "tst_asgsolver.moc"
