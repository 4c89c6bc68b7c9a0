/*
 * Checks the geometry functions for points, lines, planes, circles and spheres against known
 * results. Where a slot has a partner ending in _data, Qt Test first runs the partner to build a
 * table and then the slot once for each row; the other slots run once with their cases inline. A
 * slot with a table fetches its row, calls the function under test and compares the return value
 * and whatever came back through pointers. Many of those outputs are loaded beforehand with odd
 * values such as (7, 7, 7) or (9, 9), so a failing call can be seen to leave them alone. The slots
 * share only one constant and the comparison helpers, so their order does not matter.
 */
#include "ormotest.h"

#include "entities/geometry.h"

#include <cmath>

// The data tables keep their cells as QVariant, so both vector types are made known to the
// meta-type system here, at global scope and before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(vector2)
Q_DECLARE_METATYPE(vector3)

namespace {
// Half the height of the crossing of two unit circles whose centres are 1 apart: they meet at
// (0.5, s3) and (0.5, -s3). The tangents from (2, 0) to the unit circle touch it at the same two
// points.
const double s3 = std::sqrt(3.0) / 2; // 0.866...

// The tolerance holds for each coordinate by itself and is absolute, so expected zeros work too. A
// NaN coordinate makes the comparison false, so it never counts as near.
bool near(const vector2 &a, const vector2 &b, double tol = 1e-12) {
  return std::fabs(a.x() - b.x()) < tol && std::fabs(a.y() - b.y()) < tol;
}
// Unlike the planar overload, this bounds the length of the difference, not each coordinate.
bool near(const vector3 &a, const vector3 &b, double tol = 1e-12) {
  return (a - b).length() < tol;
}
// Serves as failure message and as a coarse comparison: QByteArray::number keeps six significant
// digits by default, so two vectors with equal text may still differ by rounding error.
QByteArray text(const vector3 &v) {
  return QByteArray::number(v.x()) + "," + QByteArray::number(v.y()) + "," +
         QByteArray::number(v.z());
}
} // namespace

class tst_geometry : public QObject {
  Q_OBJECT

private slots:
  void distancePointLine_data() {
    // The values streamed into a row must follow the order and types of these columns, and QFETCH
    // finds them again by the same names.
    QTest::addColumn<vector3>("origin");
    QTest::addColumn<vector3>("direction");
    QTest::addColumn<vector3>("point");
    QTest::addColumn<double>("distance");
    const double r = std::sqrt(0.5);
    QTest::newRow("on the line ahead")
        << vector3(1, 2, 3) << vector3(0, 0, 1) << vector3(1, 2, 9) << 0.0;
    // The offset from the base point is (3, 4, 0), already perpendicular to the line, which gives
    // 5.
    QTest::newRow("beside the base point")
        << vector3(1, 2, 3) << vector3(0, 0, 1) << vector3(4, 6, 3) << 5.0;
    // A line, not a segment: behind the base point only the offset counts.
    QTest::newRow("behind the base point")
        << vector3(0, 0, 0) << vector3(1, 0, 0) << vector3(-7, 0, 2) << 2.0;
    // The point's projection on the line is 2r, the square root of 2, so the distance is sqrt(4 -
    // 2).
    QTest::newRow("oblique line") << vector3(0, 0, 0) << vector3(r, r, 0) << vector3(2, 0, 0)
                                  << std::sqrt(2.0);
    // The 10 along the line drops out and (3, 0, -4) remains, length 5: the way the direction
    // points has no influence.
    QTest::newRow("reversed direction")
        << vector3(0, 0, 0) << vector3(0, -1, 0) << vector3(3, 10, -4) << 5.0;
  }
  void distancePointLine() {
    QFETCH(vector3, origin);
    QFETCH(vector3, direction);
    QFETCH(vector3, point);
    QFETCH(double, distance);
    // An absolute bound is used since some rows expect 0, where the relative comparison QCOMPARE
    // makes for doubles would accept nothing but an exact zero.
    QVERIFY2(std::fabs(geometry::distancePointLine(origin, direction, point) - distance) < 1e-12,
             text(point).constData());
  }

  // A point at a length from P towards a line: the foot of the
  // perpendicular decides the way, the sign of the length does not.
  void pointTowardsLine_data() {
    QTest::addColumn<vector3>("from");
    QTest::addColumn<vector3>("direction");
    QTest::addColumn<double>("length");
    QTest::addColumn<vector3>("linePoint");
    QTest::addColumn<bool>("found");
    QTest::addColumn<vector3>("expected");
    // The foot of the perpendicular from (3, 4, 0) is (3, 0, 0); one unit towards it gives (3, 3,
    // 0). The line point at x = -5 only fixes the line and does not draw the result sideways.
    QTest::newRow("towards the X axis") << vector3(3, 4, 0) << vector3(1, 0, 0) << 1.0
                                        << vector3(-5, 0, 0) << true << vector3(3, 3, 0);
    QTest::newRow("negative length") << vector3(3, 4, 0) << vector3(1, 0, 0) << -2.0
                                     << vector3(9, 0, 0) << true << vector3(3, 2, 0);
    // Without a direction there is no perpendicular, so the line point itself is the target: 5 of
    // the 10 units up the z axis.
    QTest::newRow("zero direction: towards the line point")
        << vector3(0, 0, 0) << vector3(0, 0, 0) << 5.0 << vector3(0, 0, 10) << true
        << vector3(0, 0, 5);
    // The point is its own foot, so there is no way to go and the call must report false.
    QTest::newRow("on the line") << vector3(2, 0, 0) << vector3(1, 0, 0) << 1.0 << vector3(0, 0, 0)
                                 << false << vector3();
  }
  void pointTowardsLine() {
    QFETCH(vector3, from);
    QFETCH(vector3, direction);
    QFETCH(double, length);
    QFETCH(vector3, linePoint);
    QFETCH(bool, found);
    QFETCH(vector3, expected);
    vector3 out(7, 7, 7);
    QCOMPARE(geometry::pointTowardsLine(from, direction, length, linePoint, &out), found);
    if (!found) {
      // On failure the output keeps its earlier value and the distance variant returns exactly 0.
      QCOMPARE(text(out), text(vector3(7, 7, 7)));
      QCOMPARE(geometry::distanceTowardsLine(from, direction, length, linePoint), 0.0);
      return;
    }
    QCOMPARE(text(out), text(expected));
    // The distance runs from the line point to the point found, not from the start. In the first
    // row that is the length of (8, 3, 0).
    QCOMPARE(geometry::distanceTowardsLine(from, direction, length, linePoint),
             (expected - linePoint).length());
  }
  void directionTests() {
    const double r = std::sqrt(0.5);
    QVERIFY(geometry::isOppositeDirection(vector3(0, 0, 1), vector3(0, 0, -1)));
    QVERIFY(!geometry::isOppositeDirection(vector3(0, 0, 1), vector3(0, 0, 1)));
    QVERIFY(geometry::isSameDirection2D(vector2(r, r), vector2(r, r)));
    // Vectors on one line but pointing opposite ways must not count as the same direction.
    QVERIFY(!geometry::isSameDirection2D(vector2(r, r), vector2(-r, -r)));
    QVERIFY(geometry::isOppositeDirection2D(vector2(1, 0), vector2(-1, 0)));
    // Perpendicular is not opposite: the test has to tell a dot product of 0 from one of -1.
    QVERIFY(!geometry::isOppositeDirection2D(vector2(1, 0), vector2(0, 1)));
    // The lines run along x and y, so their common perpendicular is the z axis and the distance is
    // the height difference of 3.
    QCOMPARE(geometry::distanceBetweenLines(vector3(0, 0, 0), vector3(1, 0, 0), vector3(0, 0, 3),
                                            vector3(0, 1, 0)),
             3.0);
  }

  void tangentsFromPoint_data() {
    QTest::addColumn<vector2>("centre");
    QTest::addColumn<double>("radius");
    QTest::addColumn<vector2>("point");
    QTest::addColumn<bool>("found");
    QTest::addColumn<vector2>("first");
    QTest::addColumn<vector2>("second");
    const vector2 o(0, 0), none(9, 9);
    // With radius 1 and distance 2 the touching points have x = 1 * 1 / 2 = 0.5 and y = s3 or -s3.
    // The one counter-clockwise from the direction to the point comes first.
    QTest::newRow("outside on +x")
        << o << 1.0 << vector2(2, 0) << true << vector2(0.5, s3) << vector2(0.5, -s3);
    QTest::newRow("outside on +y: counter-clockwise first")
        << o << 1.0 << vector2(0, 2) << true << vector2(-s3, 0.5) << vector2(s3, 0.5);
    // The sign of the radius selects only the order of the two points; the circle stays the same.
    QTest::newRow("negative radius swaps")
        << o << -1.0 << vector2(2, 0) << true << vector2(0.5, -s3) << vector2(0.5, s3);
    QTest::newRow("moved centre") << vector2(10, 5) << 1.0 << vector2(12, 5) << true
                                  << vector2(10.5, 5 + s3) << vector2(10.5, 5 - s3);
    // A point on the circle has one tangent, not two, and is reported as not found, just like a
    // point inside.
    QTest::newRow("on the circle") << o << 1.0 << vector2(1, 0) << false << none << none;
    QTest::newRow("inside") << o << 1.0 << vector2(0.5, 0) << false << none << none;
    QTest::newRow("no circle") << o << 0.0 << vector2(2, 0) << false << none << none;
  }
  void tangentsFromPoint() {
    QFETCH(vector2, centre);
    QFETCH(double, radius);
    QFETCH(vector2, point);
    QFETCH(bool, found);
    QFETCH(vector2, first);
    QFETCH(vector2, second);
    // These start at the value the failing rows expect, so the same two comparisons below also
    // prove that a failed call writes nothing.
    vector2 a(9, 9), b(9, 9);
    QCOMPARE(geometry::tangentsFromPointToCircle2D(centre, radius, point, &a, &b), found);
    QVERIFY2(near(a, first), QByteArray::number(a.x()) + "," + QByteArray::number(a.y()));
    QVERIFY(near(b, second));
    // each touching point lies on the circle, its radius perpendicular to the tangent
    if (found)
      for (const vector2 &t : {a, b}) {
        // The absolute value is needed for the row with radius -1, as a length cannot be negative.
        QVERIFY(std::fabs((t - centre).length() - std::fabs(radius)) < 1e-12);
        QVERIFY(std::fabs((t - centre).dot(point - t)) < 1e-12);
      }
  }

  // Lines along x at the origin and along y at height h: they meet within
  // 2^-20 or they do not; parallel lines never meet.
  void linesInSpace_data() {
    QTest::addColumn<vector3>("p2");
    QTest::addColumn<vector3>("d2");
    QTest::addColumn<bool>("meet");
    QTest::addColumn<bool>("parallel");
    QTest::addColumn<vector3>("midpoint");
    const double h19 = std::ldexp(1.0, -19), h21 = std::ldexp(1.0, -21);
    QTest::newRow("crossing") << vector3(3, -1, 0) << vector3(0, 1, 0) << true << false
                              << vector3(3, 0, 0);
    // This row and the next lie a factor of two either side of the 2^-20 limit. The midpoint, half
    // the gap up the z axis, is expected from both.
    QTest::newRow("2^-21 apart") << vector3(0, 0, h21) << vector3(0, 1, 0) << true << false
                                 << vector3(0, 0, h21 / 2);
    QTest::newRow("2^-19 apart") << vector3(0, 0, h19) << vector3(0, 1, 0) << false << false
                                 << vector3(0, 0, h19 / 2);
    QTest::newRow("skew by 1") << vector3(2, 0, 1) << vector3(0, 1, 0) << false << false
                               << vector3(2, 0, 0.5);
    QTest::newRow("parallel") << vector3(0, 1, 0) << vector3(1, 0, 0) << false << true
                              << vector3(0, 0.5, 0);
    // The midpoint is the origin and not (2.5, 0, 0): the first line's point is paired with its
    // nearest point on the second line, here itself, rather than with the second line's given
    // point.
    QTest::newRow("same line") << vector3(5, 0, 0) << vector3(-1, 0, 0) << false << true
                               << vector3(0, 0, 0);
  }
  void linesInSpace() {
    QFETCH(vector3, p2);
    QFETCH(vector3, d2);
    QFETCH(bool, meet);
    QFETCH(bool, parallel);
    QFETCH(vector3, midpoint);
    vector3 out;
    // Starting from the opposite of the expected value shows that the call sets the flag in both
    // cases.
    bool par = !parallel;
    QCOMPARE(geometry::intersectLines3D(vector3(0, 0, 0), vector3(1, 0, 0), p2, d2, &out, &par),
             meet);
    QCOMPARE(par, parallel);
    // The point is checked in each row, also when the lines do not meet: it is then still the
    // middle between the closest points.
    QVERIFY2(near(out, midpoint, 1e-15), text(out));
    vector3 q1, q2;
    // The return value here means parallel, unlike intersectLines3D, whose result says whether the
    // lines meet.
    QCOMPARE(geometry::closestPointsOfLines(vector3(0, 0, 0), vector3(1, 0, 0), p2, d2, &q1, &q2),
             parallel);
    QVERIFY(near((q1 + q2) * 0.5, midpoint, 1e-15));
  }

  void planarIntersections() {
    vector2 x;
    // parallel lines: false and the midpoint of their points
    QVERIFY(!geometry::intersectLines2D(vector2(0, 0), vector2(1, 0), vector2(0, 2), vector2(-3, 0),
                                        &x));
    QVERIFY(near(x, vector2(0, 1)));
    // directions need not be unit vectors
    QVERIFY(
        geometry::intersectLines2D(vector2(0, 0), vector2(2, 2), vector2(4, 0), vector2(0, 5), &x));
    // The second line is x = 4, reached by the first at twice its direction (2, 2).
    QVERIFY(near(x, vector2(4, 4)));
    vector3 p;
    // a line in the plane or parallel to it: false and the line's point
    QVERIFY(!geometry::intersectLinePlane(vector3(1, 2, 0), vector3(1, 0, 0), vector3(0, 0, 1),
                                          vector3(0, 0, 0), &p));
    QVERIFY(near(p, vector3(1, 2, 0)));
    // From height 5 straight down to the plane z = 3: x and y stay and only z changes.
    QVERIFY(geometry::intersectLinePlane(vector3(1, 2, 5), vector3(0, 0, -1), vector3(0, 0, 1),
                                         vector3(0, 0, 3), &p));
    QVERIFY(near(p, vector3(1, 2, 3)));
  }

  void lineAndSphere_data() {
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("tangent");
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("x2");
    QTest::newRow("through the centre") << 0.0 << true << false << -2.0 << 2.0;
    // At an offset equal to the radius both outputs receive the one touching point, so x is 0
    // twice.
    QTest::newRow("touching") << 2.0 << true << true << 0.0 << 0.0;
    QTest::newRow("missing") << 2.5 << false << false << 9.0 << 9.0;
  }
  void lineAndSphere() {
    QFETCH(double, offset);
    QFETCH(bool, found);
    QFETCH(bool, tangent);
    QFETCH(double, x1);
    QFETCH(double, x2);
    // the line runs against +x so that the order along it shows
    vector3 a(9, 9, 9), b(9, 9, 9);
    // Preset to the wrong answer, so the flag must be written even when the line misses the
    // sphere.
    bool t = !tangent;
    // The line's given point lies at x = 5, beyond the sphere, yet crossings behind it count. They
    // come in the order of the direction +x, so -2 precedes 2.
    QCOMPARE(geometry::intersectLineSphere(vector3(5, offset, 0), vector3(1, 0, 0),
                                           vector3(0, 0, 0), 2.0, &a, &b, &t),
             found);
    QCOMPARE(t, tangent);
    QCOMPARE(a.x(), x1);
    QCOMPARE(b.x(), x2);
  }

  void planarCircles_data() {
    QTest::addColumn<vector2>("c2");
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::addColumn<bool>("found");
    QTest::addColumn<vector2>("first");
    QTest::addColumn<vector2>("second");
    const vector2 none(9, 9);
    // The radii add up to 2, so these circles are 2^-42 short of touching, inside the tolerance of
    // 2^-40 that the row is named for.
    const double over = 2 + std::ldexp(1.0, -42);
    QTest::newRow("crossing, first on the left")
        << vector2(1, 0) << 1.0 << 1.0 << true << vector2(0.5, s3) << vector2(0.5, -s3);
    // The circles and their crossings are those of the row above; one negative radius exchanges
    // first and second.
    QTest::newRow("negative radius swaps")
        << vector2(1, 0) << 1.0 << -1.0 << true << vector2(0.5, -s3) << vector2(0.5, s3);
    QTest::newRow("touching, beyond by less than 2^-40")
        << vector2(over, 0) << 1.0 << 1.0 << true << vector2(1, 0) << vector2(1, 0);
    QTest::newRow("apart") << vector2(3, 0) << 1.0 << 1.0 << false << none << none;
    QTest::newRow("concentric") << vector2(0, 0) << 1.0 << 2.0 << false << none << none;
    // The centre distance of 0.5 is less than 3 - 1, so the small circle never reaches the large
    // one.
    QTest::newRow("one inside the other") << vector2(0.5, 0) << 3.0 << 1.0 << false << none << none;
  }
  void planarCircles() {
    QFETCH(vector2, c2);
    QFETCH(double, r1);
    QFETCH(double, r2);
    QFETCH(bool, found);
    QFETCH(vector2, first);
    QFETCH(vector2, second);
    vector2 a(9, 9), b(9, 9);
    QCOMPARE(geometry::intersectCircles2D(vector2(0, 0), r1, c2, r2, &a, &b), found);
    // The failing rows expect (9, 9), the starting value, so this also checks that nothing was
    // written for them.
    QVERIFY(near(a, first, 1e-9));
    QVERIFY(near(b, second, 1e-9));
  }

  void circlesInSpace() {
    const vector3 z(0, 0, 1);
    vector3 a, b;
    bool touching = false;
    // touching within 2^-12: the touching point twice, flagged
    const double gap = std::ldexp(1.0, -14);
    QVERIFY(geometry::intersectCircles3D(vector3(0, 0, 0), z, 1.0, vector3(2 + gap, 0, 0), z, 1.0,
                                         &a, &b, &touching));
    QVERIFY(touching);
    QVERIFY(near(a, b, 1e-15));
    // The radii leave the gap uncovered, and the reported point lies in its middle, half the gap
    // beyond the first circle.
    QVERIFY(near(a, vector3(1 + gap / 2, 0, 0), 1e-12));
    // crossing: not touching, points symmetric about the centre line
    QVERIFY(geometry::intersectCircles3D(vector3(0, 0, 0), z, 1.0, vector3(1, 0, 0), z, 1.0, &a, &b,
                                         &touching));
    QVERIFY(!touching);
    // The sum being (1, 0, 0) puts the middle of the two points at (0.5, 0, 0). Only the size of y
    // is checked next, so either order passes.
    QVERIFY(near(a + b, vector3(1, 0, 0), 1e-12));
    QVERIFY(std::fabs(std::fabs(a.y()) - s3) < 1e-12);
    // one inside the other, too far apart, planes not parallel
    QVERIFY(!geometry::intersectCircles3D(vector3(0, 0, 0), z, 3.0, vector3(0.5, 0, 0), z, 1.0, &a,
                                          &b, nullptr));
    QVERIFY(!geometry::intersectCircles3D(vector3(0, 0, 0), z, 1.0, vector3(2.01, 0, 0), z, 1.0, &a,
                                          &b, nullptr));
    QVERIFY(!geometry::intersectCircles3D(vector3(0, 0, 0), z, 1.0, vector3(1, 0, 0),
                                          vector3(1, 0, 0), 1.0, &a, &b, nullptr));
  }

  // The crossing of a line with a circle's plane and the circle's point in
  // that direction; a parallel line keeps its own point; only a crossing at
  // the centre fails.
  void lineCircleCrossing_data() {
    QTest::addColumn<vector3>("p");
    QTest::addColumn<vector3>("d");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<vector3>("crossing");
    QTest::addColumn<vector3>("onCircle");
    QTest::newRow("down onto the plane")
        << vector3(4, 1, 5) << vector3(0, 0, -1) << true << vector3(4, 1, 0) << vector3(3, 1, 0);
    // The height of 2 is used up after 2 / 0.8 = 2.5 units, which moves y from 5 to 6.5. Seen from
    // the centre (1, 1, 0) that is +y, so the circle's point is (1, 3, 0).
    QTest::newRow("slanted") << vector3(1, 5, 2) << vector3(0, 0.6, -0.8) << true
                             << vector3(1, 6.5, 0) << vector3(1, 3, 0);
    QTest::newRow("parallel keeps its point")
        << vector3(1, -4, 0) << vector3(1, 0, 0) << true << vector3(1, -4, 0) << vector3(1, -1, 0);
    // A crossing at the centre gives no direction to the circle. The crossing is still delivered,
    // but the circle's point keeps its preset (7, 7, 7).
    QTest::newRow("through the centre")
        << vector3(1, 1, 3) << vector3(0, 0, -1) << false << vector3(1, 1, 0) << vector3(7, 7, 7);
  }
  void lineCircleCrossing() {
    QFETCH(vector3, p);
    QFETCH(vector3, d);
    QFETCH(bool, ok);
    QFETCH(vector3, crossing);
    QFETCH(vector3, onCircle);
    vector3 x, q(7, 7, 7);
    // Centre (1, 1, 0), normal Z, radius -2 (only its size counts).
    QCOMPARE(geometry::lineCircleCrossing3D(p, d, vector3(1, 1, 0), vector3(0, 0, 1), -2.0, &x, &q),
             ok);
    QVERIFY2(near(x, crossing), text(x));
    QVERIFY2(near(q, onCircle), text(q));
  }

  void commonTangents_data() {
    QTest::addColumn<bool>("flag1");
    QTest::addColumn<bool>("flag2");
    QTest::addColumn<vector2>("first");
    QTest::addColumn<vector2>("second");
    // Crossing tangents touch at x = (1 + 1) / 10 = 0.2 from each centre, and h is the matching
    // height, sqrt(1 - 0.2 * 0.2).
    const double h = std::sqrt(1 - 0.04);
    QTest::newRow("outer") << false << false << vector2(0, 1) << vector2(10, 1);
    // A crossing tangent changes sides between the circles, so the second point is the first
    // turned half a circle about (5, 0). Which flag is set decides the side on which it starts.
    QTest::newRow("crossing, first below") << true << false << vector2(0.2, -h) << vector2(9.8, h);
    QTest::newRow("crossing, first above") << false << true << vector2(0.2, h) << vector2(9.8, -h);
  }
  void commonTangents() {
    QFETCH(bool, flag1);
    QFETCH(bool, flag2);
    QFETCH(vector2, first);
    QFETCH(vector2, second);
    vector2 a, b;
    QVERIFY(geometry::tangentsOfTwoCircles2D(vector2(0, 0), 1, vector2(10, 0), 1, flag1, flag2, &a,
                                             &b));
    QVERIFY2(near(a, first, 1e-12), QByteArray::number(a.x()) + "," + QByteArray::number(a.y()));
    QVERIFY(near(b, second, 1e-12));
  }

  void bisectors_data() {
    QTest::addColumn<vector2>("a");
    QTest::addColumn<vector2>("b");
    QTest::addColumn<bool>("flagA");
    QTest::addColumn<bool>("flagB");
    QTest::addColumn<vector2>("expected");
    const double r = std::sqrt(0.5);
    QTest::newRow("x and y") << vector2(1, 0) << vector2(0, 1) << false << false << vector2(r, r);
    // A flagged vector is reversed before the sum: (-1, 0) + (0, 1) gives (-1, 1), normalised to
    // (-r, r).
    QTest::newRow("x and y, a flagged")
        << vector2(1, 0) << vector2(0, 1) << true << false << vector2(-r, r);
    QTest::newRow("x and -y") << vector2(1, 0) << vector2(0, -1) << false << false
                              << vector2(r, -r);
    QTest::newRow("y and -x") << vector2(0, 1) << vector2(-1, 0) << false << false
                              << vector2(-r, r);
    QTest::newRow("equal") << vector2(0.6, 0.8) << vector2(0.6, 0.8) << false << false
                           << vector2(0.6, 0.8);
  }
  void bisectors() {
    QFETCH(vector2, a);
    QFETCH(vector2, b);
    QFETCH(bool, flagA);
    QFETCH(bool, flagB);
    QFETCH(vector2, expected);
    vector2 out;
    geometry::bisector2D(a, b, flagA, flagB, &out);
    QVERIFY2(near(out, expected, 1e-12),
             QByteArray::number(out.x()) + "," + QByteArray::number(out.y()));
  }

  void bisectorsInSpace() {
    const double r = std::sqrt(0.5);
    vector3 d1(1, 0, 0), d2(0, 1, 0), p, d;
    // meeting lines: the point of meeting and the normalised sum
    QVERIFY(geometry::bisector3D(vector3(-1, 2, 0), d1, vector3(2, -5, 0), d2, 0, &p, &d));
    QVERIFY(near(p, vector3(2, 2, 0)));
    QVERIFY(near(d, vector3(r, r, 0)));
    // the normal asked for, and a line flagged in the caller's vector
    d1 = vector3(1, 0, 0);
    // Bit 1 reverses the first direction and bit 4 asks for the normal. The cross product of (-1,
    // 0, 0) and (0, 1, 0) is (0, 0, -1); without the reversal it would point up.
    QVERIFY(geometry::bisector3D(vector3(0, 0, 0), d1, vector3(0, 0, 0), d2, 1 | 4, &p, &d));
    // The reversal is written back into d1, so a caller that reuses its vector must set it again,
    // as this slot does before the next call.
    QCOMPARE(d1.x(), -1.0);
    QVERIFY(near(d, vector3(0, 0, -1)));
    // skew lines: false, the direction untouched
    d1 = vector3(1, 0, 0);
    d = vector3(7, 7, 7);
    QVERIFY(!geometry::bisector3D(vector3(0, 0, 0), d1, vector3(0, 0, 1), d2, 0, &p, &d));
    QVERIFY(near(d, vector3(7, 7, 7)));
    // parallel lines in the same direction: that direction, midway between
    d2 = vector3(1, 0, 0);
    QVERIFY(geometry::bisector3D(vector3(0, 0, 0), d1, vector3(0, 2, 0), d2, 0, &p, &d));
    QVERIFY(near(p, vector3(0, 1, 0)));
    QVERIFY(near(d, vector3(1, 0, 0)));
  }

  // Every solution found touches all three circles: |X - c_i| = R + s_i.
  void apolloniusSolutionsTouch() {
    // No two of these circles touch or overlap: the centres are at least 5 apart and no two radii
    // add up to more than 2.5.
    const vector2 c[3] = {vector2(0, 0), vector2(6, 0), vector2(1, 5)};
    const double r[3] = {1.0, 1.5, 0.5};
    int found = 0;
    // The three low bits of the counter run through all eight choices of sign for the radii.
    for (int flags = 0; flags < 8; ++flags) {
      const bool f[3] = {bool(flags & 1), bool(flags & 2), bool(flags & 4)};
      vector2 X;
      double R = -1;
      if (!geometry::apolloniusCircle2D(c[0], r[0], c[1], r[1], c[2], r[2], f[0], f[1], f[2], &X,
                                        &R))
        continue;
      ++found;
      for (int i = 0; i < 3; ++i) {
        const double s = f[i] ? r[i] : -r[i];
        const double distance = (X - c[i]).length();
        // Both signs of R are tried, so touching from outside, at R + r, and one circle enclosing
        // the other, at |R - r|, are accepted alike.
        QVERIFY(std::fabs(distance - std::fabs(R + s)) < 1e-6 ||
                std::fabs(distance - std::fabs(-R + s)) < 1e-6);
      }
    }
    // Combinations without a solution are skipped above, so this minimum keeps the test from
    // passing when little or nothing is found.
    QVERIFY(found >= 4);
  }

  // Lines accepted as meeting but skew beyond 2^-40 still give a circle of
  // the asked radius rather than one at infinity.
  void tangentCircleOfNearlyMeetingLines() {
    // The gap lies between the two limits: below 2^-20, where lines count as meeting, and above
    // 2^-40.
    const double h = std::ldexp(1.0, -30);
    vector3 centre, normal;
    QVERIFY(geometry::circleTangentToTwoLines3D(vector3(0, 0, 0), vector3(1, 0, 0),
                                                vector3(0, 0, h), vector3(0, 1, 0), 1.0, false,
                                                false, &centre, &normal));
    // A circle of radius 1 touching both the x and the y axis has its centre at (1, 1), here
    // halfway up the gap.
    QVERIFY2(near(centre, vector3(1, 1, h / 2), 1e-6), text(centre));
    QVERIFY(near(normal, vector3(0, 0, 1), 1e-9));
  }
};

// The include that follows brings in the code moc generates for the class; it is needed because a
// class with Q_OBJECT is defined in a .cpp and not in a header.
ORMO_TEST(tst_geometry)
#include "tst_geometry.moc"
