/*
 * Checks the small numeric and geometric helpers with fixed inputs and worked results: decimal
 * rounding, member positions, vectors, a matrix inverse, the eye position and triangle bounds. The
 * cases share no state and can run in any order. Much of the weight lies on the limits, such as
 * halves, zero, values near the largest double, NaN and singular input, where a simpler formula
 * would overflow or give a wrong result.
 */
#include "ormotest.h"

#include "entities/numeric.h"
#include "entities/vectors.h"
#include "world/viewpoint.h"

#include <cfloat>
#include <cmath>

class tst_numeric : public QObject {
  Q_OBJECT
private slots:
  // The step is ten to the power n: -4 gives 0.0001, 0 gives 1 and 1 gives 10, so 1234 becomes
  // 1230. Halves go away from zero, hence -2.5 becomes -3 and not -2.
  void roundToPowerOfTen_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 2.00005 << -4 << 2.0001;
    QTest::newRow("half away from zero") << -2.00005 << -4 << -2.0001;
    QTest::newRow("whole") << 2.5 << 0 << 3.0;
    QTest::newRow("negative whole") << -2.5 << 0 << -3.0;
    QTest::newRow("thousandths") << 0.1235 << -3 << 0.124;
    QTest::newRow("tens") << 1234.0 << 1 << 1230.0;
    QTest::newRow("metre grid") << 1234.56785 << -4 << 1234.5679;
  }
  void roundToPowerOfTen() {
    QFETCH(double, x);
    QFETCH(int, n);
    QFETCH(double, expected);
    // The leading :: is needed because the test method has the same name and would hide the
    // function.
    QCOMPARE(::roundToPowerOfTen(x, n), expected);
  }

  // Values too large for the step come back unchanged, never infinite, and
  // the entry check tells which of them cannot be stored to 1/10000.
  void largeValuesNeverOverflow_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("tenthMillimetre");
    QTest::addColumn<bool>("storable");
    QTest::newRow("1e305") << 1e305 << 1e305 << false;
    QTest::newRow("-1e305") << -1e305 << -1e305 << false;
    QTest::newRow("1.8e304") << 1.8e304 << 1.8e304 << false;
    QTest::newRow("DBL_MAX") << DBL_MAX << DBL_MAX << false;
    QTest::newRow("-DBL_MAX") << -DBL_MAX << -DBL_MAX << false;
    // Scaled by 10000 this is 1.7e308, still below the largest double, so it is storable; 1.8e304
    // in the row above the largest values is not.
    QTest::newRow("1.7e304") << 1.7e304 << 1.7e304 << true;
    QTest::newRow("1e20") << 1e20 << 1e20 << true;
    QTest::newRow("ordinary") << 1234.56785 << 1234.5679 << true;
    QTest::newRow("negative") << -0.00005 << -0.0001 << true;
  }
  void largeValuesNeverOverflow() {
    QFETCH(double, x);
    QFETCH(double, tenthMillimetre);
    QFETCH(bool, storable);
    // The rounding gives no sign of failure: it returns 1e305 as it came. Only roundsToFinite()
    // tells that such a value cannot be stored.
    QCOMPARE(::roundToPowerOfTen(x, -4), tenthMillimetre);
    QCOMPARE(roundsToFinite(x, -4), storable);
    // Fine steps can overflow when the value is scaled up, coarse ones when a rounded value is
    // scaled back, so exponents of both signs are tried.
    for (int n : {-9, -4, -3, 0, 1, 3})
      QVERIFY2(std::isfinite(::roundToPowerOfTen(x, n)), qPrintable(QString::number(n)));
    for (int n : {1, 5, 15})
      QVERIFY2(std::isfinite(::roundSignificant(x, n)), qPrintable(QString::number(n)));
  }

  void roundSignificant_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("expected");
    // Five figures of 123456.7 mean a step of 10: 12345.67 rounds to 12346, which gives 123460.
    // Leading zeros do not count as figures, so 0.0123456 is rounded in steps of 0.000001.
    QTest::newRow("large") << 123456.7 << 5 << 123460.0;
    QTest::newRow("below one keeps five figures") << 0.0123456 << 5 << 0.012346;
    QTest::newRow("tiny") << 0.000123456789 << 5 << 0.00012346;
    QTest::newRow("fraction") << 0.123456 << 5 << 0.12346;
    QTest::newRow("exact power") << 1000.0 << 2 << 1000.0;
    QTest::newRow("negative") << -2.000049 << 5 << -2.0;
    QTest::newRow("half away") << 1.00005 << 5 << 1.0001;
    // Zero has no leading figure from which a step could be derived, so it needs handling of its
    // own.
    QTest::newRow("zero") << 0.0 << 5 << 0.0;
    QTest::newRow("no figures") << 3.14159 << 0 << 3.14159;
    QTest::newRow("modulus") << 205000000000.0 << 5 << 205000000000.0;
    // The largest double begins 1.79769; five figures would make it 1.7977e308, which is out of
    // range, so the value is returned as it is.
    QTest::newRow("next to the largest double") << DBL_MAX << 5 << DBL_MAX;
  }
  void roundSignificant() {
    QFETCH(double, x);
    QFETCH(int, n);
    QFETCH(double, expected);
    QCOMPARE(::roundSignificant(x, n), expected);
    // Stored values must read back from their shortest text unchanged.
    const double r = ::roundSignificant(x, n);
    QCOMPARE(QString::number(r, 'g', QLocale::FloatingPointShortest).toDouble(), r);
  }

  void nonFiniteUnchanged() {
    QVERIFY(std::isnan(::roundSignificant(std::nan(""), 5)));
    QVERIFY(std::isinf(::roundSignificant(INFINITY, 5)));
    // 2^-1060 lies below 2^-1022, the smallest normal double, and comes back unrounded.
    const double sub = std::ldexp(1.0, -1060);
    QCOMPARE(::roundSignificant(sub, 5), sub);
  }

  void negligible() {
    QVERIFY(isNegligible(std::ldexp(1.0, -41), -40));
    // The bound is strict: a value of exactly 2^-40 is not negligible. The sign plays no part.
    QVERIFY(!isNegligible(std::ldexp(1.0, -40), -40));
    QVERIFY(isNegligible(-std::ldexp(1.0, -41), -40));
  }

  void memberPositions_data() {
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("expected");
    // A negative position is a fraction of the length and a positive one a distance: -0.5 of 4 is
    // 2. Both are limited to the member's end, so -1.5, which would be 6, gives 4.
    QTest::newRow("half") << -0.5 << 4.0 << 2.0;
    QTest::newRow("beyond whole") << -1.5 << 4.0 << 4.0;
    QTest::newRow("distance clamped") << 5.0 << 4.0 << 4.0;
    // Without a usable length there is no end to clamp to, so the distance passes through.
    QTest::newRow("no length") << 3.0 << 0.0 << 3.0;
    QTest::newRow("nan length") << 3.0 << double(NAN) << 3.0;
  }
  void memberPositions() {
    QFETCH(double, p);
    QFETCH(double, length);
    QFETCH(double, expected);
    QCOMPARE(memberPosition::toDistance(p, length), expected);
  }

  void signedSqrt() {
    QCOMPARE(geometry::signedSqrtScale(4.0, 2.0), 4.0);
    // The root is taken of the magnitude and the sign put back: -9 gives -3, times 2 is -6.
    QCOMPARE(geometry::signedSqrtScale(-9.0, 2.0), -6.0);
  }

  void vectors() {
    // Too short to give a reliable direction, so normalize() leaves it alone; callers cannot count
    // on unit length afterwards.
    vector3 tiny(1e-13, 0, 0);
    tiny.normalize();
    QCOMPARE(tiny.x(), 1e-13);
    vector3 v(3, 4, 0);
    v.normalize();
    QCOMPARE(v.x(), 0.6);
    QCOMPARE(v.y(), 0.8);
    QCOMPARE(v.length(), 1.0);

    // The usual product of x and y is +z. The operands are swapped here, so a caller who wants a x
    // b has to pass b first.
    const vector3 c = vector3::cross(vector3(1, 0, 0), vector3(0, 1, 0));
    QCOMPARE(c, vector3(0, 0, -1)); // b x a

    vector3 r(2.00005, -2.00005, 0.00004);
    r.roundTo(-4);
    QCOMPARE(r, vector3(2.0001, -2.0001, 0.0));

    vector3 foot;
    QVERIFY(vector3::projectOntoLine(vector3(0, 0, 0), vector3(1, 0, 0), vector3(2, 5, 1), foot));
    QCOMPARE(foot, vector3(2, 0, 0));
    vector2 f2;
    // The second argument is a direction and not a second point: the line is x = 1, and the foot
    // of (4,3) on it is (1,3).
    vector2::projectOntoLine(vector2(1, 1), vector2(0, 1), vector2(4, 3), &f2);
    QCOMPARE(f2.x(), 1.0);
    QCOMPARE(f2.y(), 3.0);
    vector2::projectOntoLine(vector2(1, 1), vector2(0, 1), vector2(4, 3), nullptr);
    // Squaring 3e300 would overflow, so the length has to be found without forming the plain
    // squares.
    QCOMPARE(vector2(3e300, 4e300).length(), 5e300);
  }

  void transferDirection() {
    // With both flags off the result is the zero vector, whatever the other arguments are here.
    // With only the second one on, the first vector is returned at unit length.
    QCOMPARE(vector3::fromTransferRecord(vector3(1, 0, 0), false, false, vector3(0, 1, 0)),
             vector3());
    QCOMPARE(vector3::fromTransferRecord(vector3(2, 0, 0), false, true, vector3()),
             vector3(1, 0, 0));
    // r x a with r = y, a = x gives -z.
    QCOMPARE(vector3::fromTransferRecord(vector3(1, 0, 0), true, true, vector3(0, 1, 0)),
             vector3(0, 0, -1));
  }

  void matrixInverse() {
    const double a = 0.3;
    matrix3x3 rot = matrix3x3::fromRows(vector3(std::cos(a), -std::sin(a), 0),
                                        vector3(std::sin(a), std::cos(a), 0), vector3(0, 0, 1));
    matrix3x3 inv = matrix3x3::inverse(rot);
    // The inverse of a rotation is its transpose, which gives an expected result that does not
    // depend on inverse().
    matrix3x3 t = rot.transposed();
    for (int i = 0; i < 9; ++i)
      QVERIFY(std::fabs(inv.m[i] - t.m[i]) < 1e-15);
    matrix3x3 zero;
    // A singular matrix raises no error; it shows only as non-finite elements, which the caller
    // has to test for.
    matrix3x3 bad = matrix3x3::inverse(zero);
    QVERIFY(!std::isfinite(bad.m[0]));
  }

  void eyePosition() {
    viewpoint_t vp;
    vp.distance = 10.0f;
    vp.centre = vector3(1, 2, 3);
    // In the default orientation the eye lies the distance below the centre along z: 3 - 10 = -7.
    QCOMPARE(vp.eyePosition(), vector3(1, 2, -7));
  }

  void triangleBounds() {
    vector2 p(1, 5), q(-2, 3), r(4, -1);
    triangle2D t;
    // The triangle holds pointers to its corners, so the points must outlive it.
    t.vertex[0] = &p;
    t.vertex[1] = &q;
    t.vertex[2] = &r;
    t.bounds();
    QCOMPARE(t.x, -2.0);
    QCOMPARE(t.y, -1.0);
    // From the least to the greatest x: 4 - (-2) = 6. The height is 5 - (-1) = 6.
    QCOMPARE(t.width, 6.0);
    QCOMPARE(t.height, 6.0);
  }
};

ORMO_TEST(tst_numeric)
#include "tst_numeric.moc"
