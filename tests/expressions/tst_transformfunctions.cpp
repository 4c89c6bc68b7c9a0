/*
 * Tests the formula engine at three levels: the tagged value stack alone, a table of copy,
 * rotation and swap formulas, and the member load swap with a local axes query in force. Every
 * test runs between init, which puts two named matrices in a fresh document, and cleanup, which
 * removes them and clears the query. Table rows go through eval, which runs one formula in a
 * temporary expression and returns its numbers with a success flag.
 */
#include "ormotest.h"

#include "entities/entitytype.h"
#include "expr_document.h"
#include "expressions/absexpression.h"
#include "expressions/builtins.h"

#include <cmath>
#include <memory>

// Lets the vector travel in a QVariant, which the test table's columns and QFETCH rely on.
Q_DECLARE_METATYPE(std::vector<double>)

// The value stack, the transformation functions of parametric copies and the
// end swaps of member loads and thermal effects.
class tst_transformfunctions : public QObject {
  Q_OBJECT
  std::unique_ptr<exprTestDocument> doc;
  // Declared after doc, so they are destroyed before the document they are added to; cleanup keeps
  // the same order.
  std::unique_ptr<absExpression> rot, ident;

  static std::vector<double> v(std::initializer_list<double> x) { return x; }

  // Evaluates the formula; an empty result with ok false when it fails.
  static std::vector<double> eval(const QString &formula, bool *ok,
                                  abstractEntity *owner = nullptr) {
    absExpression e;
    e.owner = owner;
    e.setFormula(formula);
    // The flags are read after values() has run, so that a failure met while evaluating can count
    // too.
    const std::vector<double> r = e.values();
    *ok = e.isCompiled() && e.isValid();
    return *ok ? r : std::vector<double>();
  }

private slots:
  void init() {
    doc = std::make_unique<exprTestDocument>();
    rot = std::make_unique<absExpression>(QStringLiteral("xrep:rotmat1"));
    // Points multiply as rows: {1,0,0} gives the first row, {0,1,0}, and a second pass gives
    // {-1,0,0}.
    rot->setFormula(QStringLiteral("0,1,0, -1,0,0, 0,0,1")); // 90 degrees about z
    ident = std::make_unique<absExpression>(QStringLiteral("ident"));
    ident->setFormula(QStringLiteral("{1,0,0},{0,1,0},{0,0,1}"));
    doc->addExpression(rot.get());
    doc->addExpression(ident.get());
  }
  void cleanup() {
    rot.reset();
    ident.reset();
    doc.reset();
    // The query is set through a free function, not on the document, so it would otherwise stay in
    // force for later tests.
    setMloadLocalAxesQuery(nullptr);
  }

  void stackBoundaries() {
    evaluatorStack_t s;
    s.pushScalar(1);
    s.pushFirst(2);
    s.pushLast(3);
    s.pushScalar(4);
    // The search runs down from below the given index and returns where the run of numbers starts.
    // A vector counts whole, so two numbers cannot be cut out of 4 and {2,3}.
    QCOMPARE(s.findLastNumbers(3, 3), 0);  // below 4: {2,3} then 1
    QCOMPARE(s.findLastNumbers(4, 2), -1); // 4 and {2,3} make 3
    int n;
    QCOMPARE(s.valueBelow(3, &n), 1);
    QCOMPARE(n, 2);
    QCOMPARE(s.topValue(), 3);
    const double x[4] = {1, 2, 3, 4};
    s.pushMark();
    s.pushValue(x, 4);
    // Four numbers and the mark fill places 0 to 4, so this vector takes 5 to 8.
    QCOMPARE(s.tags[5], qint32(evaluatorStack_t::tagFirst));
    QCOMPARE(s.tags[6], qint32(evaluatorStack_t::tagMiddle));
    QCOMPARE(s.tags[8], qint32(evaluatorStack_t::tagLast));
    QCOMPARE(s.findLastNumbers(s.size(), 5), -1); // a mark comes first
    // A built-in refuses a mark as operand and leaves the stack alone.
    evaluatorStack_t m;
    m.pushScalar(2);
    m.pushMark();
    QVERIFY(!builtinOpNegate(m));
    QVERIFY(!builtinOpVector(m));
    QCOMPARE(m.size(), 2);
  }

  void formulas_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<std::vector<double>>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("identity offset")
        << "xrep:xfrmoffset(var\"ident\", {1,2,3}, 5)" << v({1, 2, 3}) << true;
    // Copy n has the matrix applied n-1 times, so copy 1 is the point itself; 0 and -4 also leave
    // it unmoved, and 2.5 counts as 2.
    QTest::newRow("copy 1") << "xrep:xfrmoffset(var\"xrep:rotmat1\", {1,0,0}, 1)" << v({1, 0, 0})
                            << true;
    QTest::newRow("copy 2") << "xrep:xfrmoffset(var\"xrep:rotmat1\", {1,0,0}, 2)" << v({0, 1, 0})
                            << true;
    QTest::newRow("copy 3") << "xrep:xfrmoffset(xrep:rotmat1, 1,0,0, 3)" << v({-1, 0, 0}) << true;
    QTest::newRow("copy 0") << "xrep:xfrmoffset(xrep:rotmat1, {1,0,0}, 0)" << v({1, 0, 0}) << true;
    QTest::newRow("copy -4") << "xrep:xfrmoffset(xrep:rotmat1, {1,0,0}, -4)" << v({1, 0, 0})
                             << true;
    QTest::newRow("copy 2.5") << "xrep:xfrmoffset(xrep:rotmat1, {1,0,0}, 2.5)" << v({0, 1, 0})
                              << true;
    QTest::newRow("copy 6 squared")
        << "xrep:xfrmoffset(xrep:rotmat1, {1,0,0}, 6)" << v({0, 1, 0}) << true;
    // 1e15 quarter turns are a multiple of four, so the point returns to its start; stepping
    // through them singly would take far too long.
    QTest::newRow("copy 1e15") << "xrep:xfrmoffset(xrep:rotmat1, {1,0,0}, 1e15+1)" << v({1, 0, 0})
                               << true;
    QTest::newRow("huge identity count")
        << "xrep:xfrmoffset(ident, {1,2,3}, 1e300)" << v({1, 2, 3}) << true;
    QTest::newRow("eight numbers")
        << "xrep:xfrmoffset({1,0,0,0,1,0,0,0}, {1,0,0}, 2)" << v({}) << false;
    QTest::newRow("vector count") << "xrep:xfrmoffset(ident, {1,0,0}, {1,2})" << v({}) << false;
    QTest::newRow("rotate") << "xrep:rotate(ident, {0,1,0}, {0,0,0}, pi/2)" << v({0, 0, 1}) << true;
    QTest::newRow("rotate about centre")
        << "xrep:rotate(ident, {2,1,0}, {2,0,0}, pi)" << v({2, -1, 0}) << true;
    QTest::newRow("rotate centre")
        << "xrep:rotate(ident, {3,4,5}, {3,4,5}, 1.234)" << v({3, 4, 5}) << true;
    // The turn takes {0,1,0} to {0,0,1}, and the scalar is then added to every component.
    QTest::newRow("rotate offset")
        << "xrep:rotate(ident, {0,1,0}, {0,0,0}, pi/2)+1" << v({1, 1, 2}) << true;
    QTest::newRow("rotate vector angle")
        << "xrep:rotate(ident, {0,1,0}, {0,0,0}, {1,2})" << v({}) << false;
    // The two halves trade places and the fourth number of each changes sign; with ten numbers the
    // last two also trade places, signs kept.
    QTest::newRow("swap eight") << "mload:swap({1,2,3,4,5,6,7,8})" << v({5, 6, 7, -8, 1, 2, 3, -4})
                                << true;
    QTest::newRow("swap eight scalars")
        << "mload:swap(1,2,3,4,5,6,7,8)" << v({5, 6, 7, -8, 1, 2, 3, -4}) << true;
    QTest::newRow("swap ten") << "mload:swap({1,2,3,4,5,6,7,8,-0.25,2})"
                              << v({5, 6, 7, -8, 1, 2, 3, -4, 2, -0.25}) << true;
    QTest::newRow("swap ten in parts")
        << "mload:swap({1,2,3,4,5,6,7,8},{0.5,1})" << v({5, 6, 7, -8, 1, 2, 3, -4, 1, 0.5}) << true;
    QTest::newRow("swap twice ten") << "mload:swap(mload:swap(1,2,3,4,5,6,7,8,9,10))"
                                    << v({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) << true;
    QTest::newRow("swap three") << "mload:swap({1,2,3})" << v({}) << false;
    QTest::newRow("thermal") << "thermal:swap({10,20,5,3})" << v({20, 10, 5, -3}) << true;
    QTest::newRow("thermal pairs") << "thermal:swap({10,20},{5,3})" << v({20, 10, 5, -3}) << true;
    QTest::newRow("thermal three") << "thermal:swap({1,2,3})" << v({}) << false;
  }

  void formulas() {
    QFETCH(QString, formula);
    QFETCH(std::vector<double>, expected);
    QFETCH(bool, ok);
    bool good = false;
    const std::vector<double> got = eval(formula, &good);
    QCOMPARE(good, ok);
    // A size mismatch leaves the test here, which keeps expected[i] in range below. The tolerance
    // there absorbs rounding, as the cosine of pi/2 is not exactly zero.
    QCOMPARE(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      QVERIFY2(std::fabs(got[i] - expected[i]) < 1e-12,
               qPrintable(QStringLiteral("%1: %2 != %3").arg(i).arg(got[i]).arg(expected[i])));
  }

  void memberLoadSwapInLocalAxes() {
    exprTestNode load(QStringLiteral("L1"), 0, 0, 0);
    load.setTypeCode(entityType::typeDistLoad);
    setMloadLocalAxesQuery(
        [](const abstractEntity *owner) { return owner->typeCode() == entityType::typeDistLoad; });
    bool ok = false;
    // With local axes the first and third numbers of each half change sign as well: 5,6,7,8
    // arrives as -5,6,-7,-8.
    QCOMPARE(eval(QStringLiteral("mload:swap({1,2,3,4,5,6,7,8})"), &ok, &load),
             v({-5, 6, -7, -8, -1, 2, -3, -4}));
    QVERIFY(ok);
    // A named expression has no owner: global axes.
    QCOMPARE(eval(QStringLiteral("mload:swap({1,2,3,4,5,6,7,8})"), &ok),
             v({5, 6, 7, -8, 1, 2, 3, -4}));
  }
};

ORMO_TEST(tst_transformfunctions)
#include "tst_transformfunctions.moc"
