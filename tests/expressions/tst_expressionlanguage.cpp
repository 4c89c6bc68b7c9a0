/*
 * Runs formulas through absExpression and checks the numbers, error texts and segments that come
 * out. Most tests are table driven: a _data slot fills rows, and Qt Test calls the slot of the
 * same name once per row, with init and cleanup around each run. A formula passes two stages, and
 * the tests keep them apart: setFormula compiles the text, and values() then evaluates it. A
 * compile error therefore shows right after setFormula, an evaluation error only after values().
 * The rows can use two variables from init, a with three numbers and Bee with none.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "expr_document.h"
#include "expressions/absexpression.h"

#include <cmath>
#include <memory>

// Rows travel through QVariant, so the vector type has to be known to the meta type system before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {
// A bare brace list cannot stand to the right of <<, so the rows wrap it in a call; v({}) gives
// the empty vector.
std::vector<double> v(std::initializer_list<double> x) {
  return std::vector<double>(x);
}
} // namespace

// The language as a user writes it: values of formulas, the size rules of
// the operators and functions, and the compiler's messages.
class tst_expressionlanguage : public QObject {
  Q_OBJECT
  std::unique_ptr<exprTestDocument> doc;
  // Owned here; the document is only handed the bare pointers.
  std::unique_ptr<absExpression> a, b;

private slots:
  // Each row starts from new objects, so no row sees the state another one left.
  void init() {
    doc = std::make_unique<exprTestDocument>();
    a = std::make_unique<absExpression>(QStringLiteral("a"));
    b = std::make_unique<absExpression>(QStringLiteral("Bee"));
    a->setFormula(QStringLiteral("{10,20,30}"));
    b->setFormula(QStringLiteral(""));
    doc->addExpression(a.get());
    doc->addExpression(b.get());
  }
  // The expressions go while the document that was given their pointers still exists.
  void cleanup() {
    a.reset();
    b.reset();
    doc.reset();
  }

  // Both stages must succeed for these rows. Where a result depends on a choice of rule, the row's
  // numbers tell the possible rules apart.
  void values_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<std::vector<double>>("expected");
    const double pi = 3.141592653589793;
    QTest::newRow("precedence") << "1 + 2 * 3" << v({7});
    QTest::newRow("parentheses") << "(1 + 2) * 3" << v({9});
    QTest::newRow("modulo") << "7 % 3" << v({1});
    // The result takes the sign of the left operand, as std::fmod does; a floored modulo would
    // give 2.
    QTest::newRow("modulo sign") << "-7 % 3" << v({-1});
    QTest::newRow("modulo fraction") << "7.5 % 2" << v({1.5});
    // 64 is (2^3)^2, the left pair worked first; 2^(3^2) would be 512.
    QTest::newRow("power right to left") << "2^3^2" << v({64});
    // The sign belongs to the 2, so this is (-2)^2 = 4 and not -(2^2) = -4.
    QTest::newRow("sign binds tighter") << "-2^2" << v({4});
    QTest::newRow("negative exponent") << "2^-1" << v({0.5});
    // 1 < 2 gives 1, and that 1 is then compared with 3.
    QTest::newRow("chained comparison") << "1 < 2 < 3" << v({1});
    QTest::newRow("case and space") << "SIN (0)" << v({0});
    QTest::newRow("pi") << "Pi" << v({pi});
    QTest::newRow("exponent") << "1.5e3" << v({1500});
    QTest::newRow("negative exponent upper") << "1.5E-3" << v({0.0015});
    QTest::newRow("leading point") << ".5" << v({0.5});
    // Blanks between digits are dropped, so this is one number, twelve.
    QTest::newRow("spaces in numbers") << "1 2" << v({12});
    QTest::newRow("lone point") << "." << v({0});
    QTest::newRow("dangling exponent") << "2e" << v({2});
    QTest::newRow("round trip") << "1234.5678" << v({1234.5678});
    QTest::newRow("round trip small") << "0.1" << v({0.1});
    QTest::newRow("list") << "1, 2, 3" << v({1, 2, 3});
    // The scalar must be the right operand: 1+{1,2} is among the failing rows below.
    QTest::newRow("vector plus scalar") << "{1,2}+1" << v({2, 3});
    QTest::newRow("vector plus vector") << "{1,2}+{3,4}" << v({4, 6});
    QTest::newRow("vector times") << "{1,2}*2" << v({2, 4});
    QTest::newRow("vector divided") << "{2,4}/2" << v({1, 2});
    QTest::newRow("square root by power") << "2^0.5" << v({std::sqrt(2.0)});
    QTest::newRow("index") << "{10,20,30}[0]" << v({10});
    QTest::newRow("index last") << "{10,20,30}[2]" << v({30});
    // An index is rounded half to even: 0.5 becomes 0 and picks 10, while 1.5 in the next row
    // becomes 2 and picks 30.
    QTest::newRow("index half to even low") << "{10,20,30}[0.5]" << v({10});
    QTest::newRow("index half to even high") << "{10,20,30}[1.5]" << v({30});
    QTest::newRow("index of variable") << "a[1]" << v({20});
    // A comparison with a vector gives one number, 1 only if it holds for each element; in the
    // next row 4 < 3 fails, so the result is 0.
    QTest::newRow("compare all") << "{1,2} < 3" << v({1});
    QTest::newRow("compare some") << "{1,4} < 3" << v({0});
    // Each pair has to differ. The second does (2 and 3), but the first is 1 and 1, hence 0.
    QTest::newRow("not equal pairwise") << "{1,2} <> {1,3}" << v({0});
    // In doubles 0.1+0.2 is slightly more than 0.3. The approximate operator accepts that, the
    // plain equals sign of the next row does not.
    QTest::newRow("approximate") << "0.1+0.2 ~= 0.3" << v({1});
    QTest::newRow("exact") << "0.1+0.2 = 0.3" << v({0});
    QTest::newRow("less equal with space") << "2 <  = 2" << v({1});
    QTest::newRow("greater equal") << "1 >= 2" << v({0});
    // Unlike an index, round() takes halves away from zero, so 2.5 gives 3 and not 2.
    QTest::newRow("round halves away") << "round(2.5), round(-2.5)" << v({3, -3});
    QTest::newRow("round vector") << "round({0.4, 1.6})" << v({0, 2});
    QTest::newRow("max mixed") << "max(3, {1, 7}, 2)" << v({7});
    QTest::newRow("min") << "min(3, -1, 2)" << v({-1});
    QTest::newRow("length") << "length(3,4)" << v({5});
    QTest::newRow("innerproduct") << "innerproduct({1,2,3})" << v({14});
    QTest::newRow("angle up") << "angle(0, 1)" << v({pi / 2});
    QTest::newRow("angle back") << "angle(-1, 0)" << v({pi});
    QTest::newRow("if true") << "if(1 > 0, 10, 20)" << v({10});
    QTest::newRow("if false") << "if(0, 10, 20)" << v({20});
    // The condition is not compared with exact zero: 1e-13 already counts as false.
    QTest::newRow("if negligible") << "if(1e-13, 10, 20)" << v({20});
    QTest::newRow("if vector branch") << "if(1, {1,2}, 3)" << v({1, 2});
    QTest::newRow("acosh one") << "acosh(1)" << v({0});
    QTest::newRow("acosh two") << "acosh(2)" << v({1.3169578969248166});
    QTest::newRow("cbrt negative") << "cbrt(-8)" << v({-2});
    QTest::newRow("deg rad") << "deg(pi), rad(180)" << v({180, pi});
    QTest::newRow("variable") << "a + 1" << v({11, 21, 31});
    QTest::newRow("variable by kind") << "var\"A\"" << v({10, 20, 30});
    // The root of 100 + 400 + 900, from the three numbers of a.
    QTest::newRow("hypot") << "a.hypot" << v({std::sqrt(1400.0)});
    QTest::newRow("variable innerproduct") << "var\"a\".innerproduct" << v({1400});
    // An empty variable adds nothing to a list, so only the 1 is left. As an operand it fails, see
    // "bee + 1" below.
    QTest::newRow("empty variable") << "bee, 1" << v({1});
    QTest::newRow("empty formula") << "" << v({});
  }

  void values() {
    QFETCH(QString, formula);
    QFETCH(std::vector<double>, expected);
    absExpression e;
    e.setFormula(formula);
    QVERIFY2(e.isCompiled(), qPrintable(e.errorText()));
    const std::vector<double> &got = e.values();
    QVERIFY(e.isValid());
    // Checked first, as the loop below indexes both vectors by the size of one.
    QCOMPARE(got.size(), expected.size());
    // The tolerance is relative above 1 and absolute below: 1500 may be off by 1.5e-9, 0.1 by
    // 1e-12. A NaN fails, since its comparison is false.
    for (std::size_t i = 0; i < got.size(); ++i)
      QVERIFY2(
          std::fabs(got[i] - expected[i]) <= 1e-12 * std::max(1.0, std::fabs(expected[i])),
          qPrintable(
              QStringLiteral("%1 != %2").arg(got[i], 0, 'g', 17).arg(expected[i], 0, 'g', 17)));
  }

  // Compiles, but the evaluation fails: the expression becomes invalid and
  // holds no value, as the same text read afresh has none.
  void evaluationFails_data() {
    QTest::addColumn<QString>("formula");
    QTest::newRow("vector sizes") << "{1,2}*{3,4}";
    QTest::newRow("sum sizes") << "{1,2}+{1,2,3}";
    QTest::newRow("scalar plus vector") << "1+{1,2}";
    QTest::newRow("scalar times vector") << "2*{1,2}";
    QTest::newRow("vector power") << "{1,2}^2";
    QTest::newRow("index past end") << "{10,20,30}[3]";
    QTest::newRow("negative index") << "{10,20,30}[-1]";
    QTest::newRow("compare sizes") << "1 = {1,1}";
    QTest::newRow("if vector condition") << "if({1,2}, 3, 4)";
    QTest::newRow("angle of vectors") << "angle({1,2}, 3)";
    QTest::newRow("division by zero") << "1/0";
    QTest::newRow("zero by zero") << "0/0";
    QTest::newRow("log of zero") << "ln(0)";
    QTest::newRow("square root of negative") << "sqrt(-1)";
    QTest::newRow("acos out of range") << "acos(1.5)";
    QTest::newRow("empty variable operand") << "bee + 1";
    // Beyond the range of a double, yet the text still compiles; the failure comes with
    // evaluation.
    QTest::newRow("overflow") << "1e400";
  }

  void evaluationFails() {
    QFETCH(QString, formula);
    absExpression e;
    // Valid numbers come first, so that the empty result below proves the old ones were dropped
    // and not merely never set.
    e.setFormula(QStringLiteral("5, 6"));
    QCOMPARE(e.values(), v({5, 6}));
    e.setFormula(formula);
    QVERIFY2(e.isCompiled(), qPrintable(e.errorText()));
    QVERIFY(e.values().empty()); // the previous values go
    QVERIFY(!e.isValid());
    QCOMPARE(e.valueText(), QStringLiteral("Evaluation error"));
  }

  void compileErrors_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("error");
    QTest::newRow("dangling operator") << "1 +"
                                       << "Mistake";
    QTest::newRow("open parenthesis") << "(1"
                                      << "Missing )";
    QTest::newRow("open brace") << "{1,2"
                                << "Missing }";
    QTest::newRow("open index") << "a[0"
                                << "Missing ]";
    // Both names are unknown, but the same message is reported once.
    QTest::newRow("two unknowns once") << "x + y"
                                       << "Variable not found";
    QTest::newRow("no tangent") << "tan(1)"
                                << "Function not found";
    QTest::newRow("empty arguments") << "sin()"
                                     << "Mistake";
    QTest::newRow("doubled sign") << "- -1"
                                  << "Mistake";
    QTest::newRow("doubled equals") << "1 == 1"
                                    << "Mistake";
    QTest::newRow("trailing operator text") << "1!=2"
                                            << "Mistake";
    QTest::newRow("trailing name") << "1 a"
                                   << "Mistake";
    QTest::newRow("trailing parenthesis") << "1)"
                                          << "Mistake";
    QTest::newRow("long kind word") << "dimension\"d1\""
                                    << "Function not found";
    // Different messages are joined by commas, and the name appears in lower case, as n9 for N9.
    QTest::newRow("unknown node") << "node\"N9\""
                                  << "Object not found (node\",n9), Property not found";
    QTest::newRow("unknown property") << "a.size"
                                      << "Property not found";
    QTest::newRow("unclosed name") << "node\"N1"
                                   << "Missing ), Object not found (node\",n1), Property not found";
    QTest::newRow("unclosed call") << "sin(1"
                                   << "Missing )";
  }

  void compileErrors() {
    QFETCH(QString, formula);
    QFETCH(QString, error);
    absExpression e;
    e.setFormula(formula);
    QVERIFY(!e.isCompiled());
    QCOMPARE(e.errorText(), error);
    QVERIFY(e.compiledCode().empty());
    QCOMPARE(e.valueText(), error);
    // Holds even for rows such as "1 a" or "a.size", where a itself exists: a formula that fails
    // to compile keeps no reference.
    QVERIFY(e.link->references.isEmpty());
    QVERIFY(e.link->retry); // waits for a name to appear
  }

  // Every nesting of a formula (brackets, braces, indices, argument lists)
  // recurses in the compiler; far past the bound it would overflow the
  // stack, so a formula nested deeper is refused with its own text.
  void nestingDepthIsBounded_data() {
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("compiles");
    const int bound = absExpression::maxNestingDepth;
    struct nesting {
      const char *name, *open, *close;
    };
    // Each kind leaves 2 or -2 at whatever depth. For indices the innermost 2 picks element 2 of
    // {0,2,2}, which is 2 again and serves as the next index outwards.
    const nesting kinds[] = {{"brackets", "(", ")"},
                             {"negated brackets", "-(", ")"},
                             {"functions", "abs(", ")"},
                             {"braces", "{", "}"},
                             {"indices", "{0,2,2}[", "]"}};
    // The whole formula is one level, so bound - 1 nestings are the deepest
    // text accepted.
    for (const nesting &k : kinds) {
      // The first two depths lie on either side of the bound, so a limit off by one shows.
      for (int depth : {bound - 1, bound, 30000, 100000})
        QTest::addRow("%s %d", k.name, depth)
            << QString(k.open) << QString(k.close) << depth << (depth < bound);
    }
  }
  void nestingDepthIsBounded() {
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(int, depth);
    QFETCH(bool, compiles);
    absExpression e;
    e.setFormula(open.repeated(depth) + QStringLiteral("2") + close.repeated(depth));
    QCOMPARE(e.isCompiled(), compiles);
    if (compiles) {
      QVERIFY(!e.compiledCode().empty());
      QCOMPARE(e.values().size(), std::size_t(1));
      // An odd number of negated brackets gives -2, so only the size of the number is compared.
      QCOMPARE(std::fabs(e.values()[0]), 2.0);
    } else {
      QCOMPARE(e.errorText(), QStringLiteral("Formula nested too deeply"));
      QVERIFY(e.compiledCode().empty());
      QCOMPARE(e.valueText(), QStringLiteral("Formula nested too deeply"));
    }
  }

  // A long chain of signs is no nesting: the second sign is a mistake.
  void longSignChainIsAMistake() {
    absExpression e;
    e.setFormula(QStringLiteral("-").repeated(100000) + QStringLiteral("1"));
    QVERIFY(!e.isCompiled());
    QCOMPARE(e.errorText(), QStringLiteral("Mistake"));
  }

  void entityReferences() {
    exprTestNode left(QStringLiteral("Left 1"), 1, 2, 3);
    exprTestNode upper(QStringLiteral("LEFT 2"), 4, 5, 6);
    doc->addEntity(QStringLiteral("node\""), &left);
    doc->addEntity(QStringLiteral("node\""), &upper);
    absExpression e;
    // Names are found regardless of case and of the blank after the quote.
    e.setFormula(QStringLiteral("node\" left 1\" + node\"left 2\".x, node\"Left 1\".scaled(2, )"));
    QVERIFY(!e.isCompiled()); // the empty second argument
    e.setFormula(QStringLiteral("node\" left 1\" + node\"left 2\".x, node\"Left 1\".SCALED(2)"));
    QVERIFY2(e.isCompiled(), qPrintable(e.errorText()));
    // {1,2,3} + 4 gives 5, 6, 7, and scaled(2) gives 2, 4, 6. The vector stands on the left
    // because scalar plus vector fails.
    QCOMPARE(e.values(), v({5, 6, 7, 2, 4, 6}));
    QCOMPARE(e.link->references.size(), 2); // each entity once
    QCOMPARE(left.link->dependants.size(), 1);

    // An entity that refuses its attribute fails the evaluation, which
    // leaves no value.
    upper.valid = false;
    // The flag is a plain assignment, so update() has to announce the change before the flush can
    // carry it to e.
    upper.update();
    entityUpdater().flushPendingUpdates(); // what the event loop would do
    QVERIFY(e.values().empty());
    QVERIFY(!e.isValid());
    upper.valid = true;
    upper.moveTo(10, 0, 0);
    entityUpdater().flushPendingUpdates();
    // The sum follows the new x, {1,2,3} + 10, while the part that uses only the other node stays
    // as it was.
    QCOMPARE(e.values(), v({11, 12, 13, 2, 4, 6}));
    QVERIFY(e.isValid());
  }

  void segmentsCoverTheText() {
    exprTestNode n(QStringLiteral("N1"), 0, 0, 0);
    doc->addEntity(QStringLiteral("node\""), &n);
    absExpression e;
    // Nothing in the document is called q, so the segments must cover the text even with an
    // unknown name in it.
    const QString text = QStringLiteral("A  + node\"N1\".x*2 + q");
    e.setFormula(text);
    QString joined;
    int references = 0;
    for (const auto &s : e.formulaSegments()) {
      joined += s.text;
      // The comparison adds 1 for a reference and 0 otherwise.
      references += s.kind == absExpression::formulaSegment_t::kindReference;
    }
    QCOMPARE(joined, text);
    QCOMPARE(references, 3);
    QCOMPARE(e.formulaSegments()[0].text, QStringLiteral("A  ")); // with its white space
    // For a quoted reference the segment holds the bare name; the kind word and the quotes belong
    // to the text around it.
    QCOMPARE(e.formulaSegments()[2].text, QStringLiteral("N1"));
  }
};

// The Q_OBJECT class is defined in a source file, so its moc output has to be included here, after
// the class.
ORMO_TEST(tst_expressionlanguage)
#include "tst_expressionlanguage.moc"
