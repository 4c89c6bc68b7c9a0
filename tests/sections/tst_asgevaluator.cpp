/*
 * Checks the formula evaluator of advancedGeneratorScene through evaluate(), slot_memoryCreate()
 * and values(). A table of formulas with expected results feeds one comparison function, which
 * pins down the grammar, the built-in functions and the error cases. Two further tests store
 * variables in a scene and read them back, covering spelling, cycles and long dependency chains.
 * Each run builds its own scene, so no variable carries over from one case to another.
 */
#include "ormotest.h"

#include "sections/advancedgeneratorscene.h"

#include <cmath>
#include <limits>

namespace {
// As an expected value this NaN means "must be an error"; values() tests for it with isnan, since
// NaN never equals itself.
const double errorValue = std::numeric_limits<double>::quiet_NaN();
const double pi = 3.141592653589793;
} // namespace

// Q_OBJECT in a .cpp needs the generated .moc included at the end of this file, or the build
// fails.
class tst_asgEvaluator : public QObject {
  Q_OBJECT

private slots:
  // Qt Test pairs this with values() by the _data suffix and runs that once per row.
  void values_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks") << "   \t " << 0.0;
    QTest::newRow("blanks inside a number") << "1 2" << 12.0;
    QTest::newRow("parentheses") << "2*(3+4)" << 14.0;
    QTest::newRow("missing close") << "2*(3+4" << 14.0;
    QTest::newRow("remainder") << "7%3" << 1.0;
    QTest::newRow("remainder sign") << "-7%3" << -1.0;
    // Grouped from the left: (2^3)^2 = 64, where right grouping would give 2^9 = 512.
    QTest::newRow("left-assoc power") << "2^3^2" << 64.0;
    QTest::newRow("sign binds tighter") << "-2^2" << 4.0;
    QTest::newRow("negative exponent") << "2^-2" << 0.25;
    QTest::newRow("two signs") << "--1" << errorValue;
    QTest::newRow("about equal") << "0.1+0.2~=0.3" << 1.0;
    // In doubles 0.1+0.2 is slightly above 0.3, so = gives 0 while ~= above allows for the
    // difference.
    QTest::newRow("exactly equal") << "0.1+0.2=0.3" << 0.0;
    QTest::newRow("double equals") << "1==1" << 0.0;
    QTest::newRow("tilde alone ends") << "3~2" << 3.0;
    // A comparison yields 1 or 0, which feeds the next: 1<3 here is 1, while 3>2>1 below becomes
    // 1>1, which is 0.
    QTest::newRow("chain <") << "1<2<3" << 1.0;
    QTest::newRow("chain >") << "3>2>1" << 0.0;
    QTest::newRow("<=") << "2<=2" << 1.0;
    QTest::newRow(">=") << "1>=2" << 0.0;
    QTest::newRow("<>") << "1<>2" << 1.0;
    QTest::newRow("<> with error") << "x<>1" << 1.0;
    QTest::newRow("< with error") << "x<1" << 0.0;
    QTest::newRow("division by zero") << "1/0" << std::numeric_limits<double>::infinity();
    QTest::newRow("exponent") << "1.5e2" << 150.0;
    // Only a small e starts an exponent; reading stops at E and keeps the 1.5 so far.
    QTest::newRow("capital E ends") << "1.5E2" << 1.5;
    QTest::newRow("negative exponent e") << "2e-1" << 0.2;
    QTest::newRow("fractional exponent") << "1e0.5" << std::sqrt(10.0);
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("trailing point") << "3." << 3.0;
    QTest::newRow("left over )") << "2)" << 2.0;
    QTest::newRow("left over ,") << "2,5" << 2.0;
    QTest::newRow("PI") << "PI" << pi;
    QTest::newRow("Pi") << "Pi" << pi;
    QTest::newRow("pi") << "pi" << pi;
    QTest::newRow("SIN") << "SIN(pi/2)" << 1.0;
    QTest::newRow("if true") << "if(1,2,3)" << 2.0;
    QTest::newRow("if false") << "if(0,2,3)" << 3.0;
    QTest::newRow("if two args") << "if(0,2)" << 0.0;
    // The condition has a tolerance: 1e-13 counts as zero, so the third argument is taken.
    QTest::newRow("if tiny") << "if(1e-13,2,3)" << 3.0;
    QTest::newRow("length") << "length(3,4)" << 5.0;
    QTest::newRow("innerproduct") << "innerproduct(3,4)" << 25.0;
    QTest::newRow("angle") << "angle(0,1)" << pi / 2;
    QTest::newRow("max") << "max(1,5,3)" << 5.0;
    QTest::newRow("min") << "min(4,-5,3)" << -5.0;
    QTest::newRow("abs") << "abs(-3)" << 3.0;
    QTest::newRow("acos") << "acos(1)" << 0.0;
    QTest::newRow("asin") << "asin(1)" << pi / 2;
    QTest::newRow("atan") << "atan(1)" << pi / 4;
    QTest::newRow("acosh") << "acosh(1)" << 0.0;
    QTest::newRow("asinh") << "asinh(0)" << 0.0;
    QTest::newRow("atanh") << "atanh(0)" << 0.0;
    QTest::newRow("cbrt") << "cbrt(27)" << 3.0;
    QTest::newRow("ceil") << "ceil(1.2)" << 2.0;
    QTest::newRow("floor") << "floor(-1.2)" << -2.0;
    QTest::newRow("cos") << "cos(0)" << 1.0;
    QTest::newRow("cosh") << "cosh(0)" << 1.0;
    QTest::newRow("sinh") << "sinh(0)" << 0.0;
    QTest::newRow("deg") << "deg(pi)" << 180.0;
    QTest::newRow("rad") << "rad(180)" << pi;
    QTest::newRow("exp") << "exp(0)" << 1.0;
    QTest::newRow("ln") << "ln(1)" << 0.0;
    QTest::newRow("log10") << "log10(1000)" << 3.0;
    QTest::newRow("round half away") << "round(-2.5)" << -3.0;
    QTest::newRow("sqrt") << "sqrt(16)" << 4.0;
    QTest::newRow("sqrt()") << "sqrt()" << errorValue;
    QTest::newRow("unknown name") << "foo" << errorValue;
    QTest::newRow("unknown function") << "foo(1)" << errorValue;
    QTest::newRow("unicode digits") << QString::fromUtf8("\u0663\u0664") << 34.0;
    // Nesting depth is limited: 2000 levels give an error, while 100, also left unclosed, still
    // work.
    QTest::newRow("deep nesting") << QString(2000, QLatin1Char('(')) + "1" << errorValue;
    QTest::newRow("moderate nesting") << QString(100, QLatin1Char('(')) + "1" << 1.0;
  }
  void values() {
    QFETCH(QString, formula);
    QFETCH(double, value);
    advancedGeneratorScene scene(nullptr);
    const double v = scene.evaluate(formula);
    // Adding 1 keeps qFuzzyCompare usable near zero, where its relative tolerance shrinks to
    // nothing. Infinity fails that test, as inf - inf is NaN, so the plain == accepts it.
    if (std::isnan(value))
      QVERIFY2(std::isnan(v), qPrintable(QString::number(v)));
    else
      QVERIFY2(qFuzzyCompare(v + 1, value + 1) || v == value, qPrintable(QString::number(v)));
  }

  // Variables match ignoring case (the first name in ascending order), but
  // stored values only under the exact name; a variable met again while its
  // own formula runs is an error, not an endless recursion.
  void variables() {
    advancedGeneratorScene scene(nullptr);
    scene.slot_memoryCreate("Width", "20");
    QCOMPARE(scene.values().value("Width").value, 20.0);
    QCOMPARE(scene.evaluate("width*2"), 40.0);
    scene.slot_memoryCreate("a", "a+1");
    QVERIFY(std::isnan(scene.evaluate("a")));
    QVERIFY(std::isnan(scene.values().value("a").value));
    // At this point c does not exist yet; the cycle closes with the next line.
    scene.slot_memoryCreate("b", "c*2");
    scene.slot_memoryCreate("c", "B+1"); // cycle through a differently spelt name
    QVERIFY(std::isnan(scene.evaluate("b")));
    // The inner h is the error value, and expecting 2 means error <> error counts as false,
    // although x<>1 in the table gives 1.
    scene.slot_memoryCreate("h", "if(h<>h,1,2)"); // the error value compared
    QCOMPARE(scene.evaluate("h"), 2.0);
  }

  // A chain of variables each using the next twice is evaluated once per
  // variable, not once per path (2^60 paths here).
  void chain() {
    advancedGeneratorScene scene(nullptr);
    const int n = 60;
    // Each formula is x+x-x of the next variable, so the final 1 passes unchanged up to v000. The
    // capital V forces a lookup that ignores case. Variables are created before the ones they
    // name, so v000 can only become 1 if its value is worked out again once v059 exists.
    for (int i = 0; i < n; ++i)
      scene.slot_memoryCreate(
          QStringLiteral("v%1").arg(i, 3, 10, QLatin1Char('0')),
          i + 1 < n ? QStringLiteral("v%1+v%1-V%1").arg(i + 1, 3, 10, QLatin1Char('0'))
                    : QStringLiteral("1"));
    QCOMPARE(scene.values().value("v000").value, 1.0);
    QCOMPARE(scene.evaluate("V000*3"), 3.0);
  }
};

ORMO_TEST(tst_asgEvaluator)
#include "tst_asgevaluator.moc"
