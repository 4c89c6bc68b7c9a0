/*
 * Runs construction formulas such as "point:pp(...)" as text through absExpression and compares
 * the numbers they yield with values worked out by hand. The _data slots fill tables of formula
 * and expected numbers, and the slots beside them mostly hand the current row to checkFormula,
 * which goes through eval; an empty expected list means the formula must fail. Other slots skip
 * the formula text: they call the geometry solvers, the built-ins on an evaluator stack, the
 * unpacking of the choice number and the name lookups directly. Where a solver may answer in
 * several valid ways, the test checks properties such as distance and tangency instead of fixed
 * numbers. The document is shared state, created before and dropped after each test function or
 * data row.
 */
#include "ormotest.h"

#include "expr_document.h"
#include "expressions/absexpression.h"
#include "entities/vectors.h"
#include "entities/geometry.h"
#include "expressions/constructions.h"
#include "expressions/constructionsolvers.h"

#include <cmath>
#include <memory>

// QTest data columns handle their cells through Qt's metatype system, so the list type used for
// expected numbers is declared to it here, at file scope and ahead of the class that uses it.
Q_DECLARE_METATYPE(std::vector<double>)

// The construction functions of the drawing objects, called by name through
// formulas, with hand-checked geometry, and their failures.
class tst_constructions : public QObject {
  Q_OBJECT
  std::unique_ptr<exprTestDocument> doc;

  using values = std::vector<double>;
  // Marker for a row whose formula must fail. checkFormula recognises it by its being empty, so a
  // formula that succeeds with no numbers cannot be described by these tables.
  static const values &fails() {
    static const values none;
    return none;
  }

  // The formula's values; ok false when it does not compile or evaluate.
  static values eval(const QString &formula, bool *ok, QString *error = nullptr) {
    // A new expression for each call, so no compiled state or error text carries over from one
    // formula to the next.
    absExpression e;
    e.setFormula(formula);
    // The values are requested before the state is read, so ok and the error text describe the
    // expression after this request. Keep this order when changing the function.
    const values r = e.values();
    *ok = e.isCompiled() && e.isValid();
    // Written on success as well as on failure, so a caller that reuses one string does not keep
    // the text of an earlier call.
    if (error)
      *error = e.errorText();
    // Numbers from a failed evaluation are dropped and an empty list is returned.
    // tangentMembersAgree relies on this to treat two failures as equal.
    return *ok ? r : values();
  }

  // The two streamed cells must come in the order and with the types of the addColumn calls,
  // formula first and expected second; every table that uses this helper declares exactly those
  // two columns.
  static void addRow(const char *name, const char *formula, const values &expected) {
    QTest::newRow(name) << QString::fromLatin1(formula) << expected;
  }

  // Body shared by the formula tests. QFETCH reads the row that is current, so it works from a
  // helper too, but a failing QVERIFY2 returns only from this function. The calling slots do
  // nothing after the call; a statement added there would still run after a failure.
  static void checkFormula() {
    QFETCH(QString, formula);
    QFETCH(values, expected);
    bool ok = false;
    QString error;
    const values got = eval(formula, &ok, &error);
    // For a row marked with fails() only the fact of failure is tested, not its error text;
    // unknownNameIsReported covers one such text.
    if (expected.empty()) {
      QVERIFY2(!ok, qPrintable(formula));
      return;
    }
    QVERIFY2(ok, qPrintable(formula + QStringLiteral(": ") + error));
    // The sizes must agree before the loop, because the loop runs over got and indexes expected
    // with the same counter.
    QCOMPARE(got.size(), expected.size());
    // The tolerance is absolute, 1e-7, which suits coordinates of the size used here. A NaN fails
    // as well, since its comparison is false. The message prints 17 significant digits so that
    // even a tiny difference shows.
    for (std::size_t i = 0; i < got.size(); ++i)
      QVERIFY2(std::fabs(got[i] - expected[i]) < 1e-7,
               qPrintable(QStringLiteral("%1: number %2 is %3, not %4")
                              .arg(formula)
                              .arg(i)
                              .arg(got[i], 0, 'g', 17)
                              .arg(expected[i], 0, 'g', 17)));
  }

private slots:
  // Qt Test calls init before each data row as well as before each plain test, so every formula
  // meets a fresh document. The tests never name doc; they only need it alive while they run.
  void init() { doc = std::make_unique<exprTestDocument>(); }
  void cleanup() { doc.reset(); }

  void points_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<values>("expected");
    // Height of the crossing points of two unit circles whose centres are 1 apart: they meet at x
    // = 0.5, so y is plus or minus sqrt(1 - 0.25), about 0.866.
    const double h = std::sqrt(0.75);
    addRow("typed point", "point:i(1, 2, 3)", {1, 2, 3});
    addRow("point as scalars", "point:p(1, 2, 3)", {1, 2, 3});
    addRow("point as vector", "point:p({1, 2, 3})", {1, 2, 3});
    // Only the total of three numbers counts, however scalars and vectors split them. Two numbers
    // in all, or four as in the two pairs below, fail.
    addRow("point as scalar and pair", "point:p(1, {2, 3})", {1, 2, 3});
    addRow("point of two numbers", "point:p(1, 2)", fails());
    addRow("point of two pairs", "point:p({1, 2}, {3, 4})", fails());
    // The same numbers as the row "line and plane", with capitals in the name. The formula accepts
    // them, although findConstruction given "Point:pp(" directly binds nothing, as nameTables
    // shows.
    addRow("written with capitals", "point:IxLN(0,0,5, 0,0,1, 0,0,1, 0,0,0, 1,0,0)", {0, 0, 0});
    addRow("midpoint", "point:pp(0,0,0, 2,4,6)", {1, 2, 3});
    addRow("along a line", "point:l(0,0,0, 1,0,0, 2.5)", {2.5, 0, 0});
    addRow("along a line, vector distance", "point:l(0,0,0, 1,0,0, {2.5, 1})", fails());
    // The line supplies only its direction: (1,1,1) moved by -1 along (0,0,1) ends at (1,1,0).
    addRow("moved along a line", "point:pl(1,1,1, 0,0,0, 0,0,1, -1)", {1, 1, 0});
    // The target is first laid into the circle's plane: (3,4,7) becomes (3,4,0), of length 5,
    // hence the unit direction (0.6,0.8,0). Times 2 that gives (1.2,1.6,0), so the sign of the
    // radius -2 does not turn the point round.
    addRow("circle point towards v", "point:c(0,0,0, 0,0,1, -2, 3,4,7)", {1.2, 1.6, 0});
    // Laid into the plane this target has no length, so there is no direction to go in and the
    // function fails.
    addRow("circle point along the normal", "point:c(0,0,0, 0,0,1, -2, 0,0,5)", fails());
    addRow("circle of zero normal", "point:c(0,0,0, 0,0,0, 2, 1,0,0)", fails());
    // These lines do not really meet: one lies at z = 0, the other at z = 2. The answer is the
    // middle of their shortest link, (0,0,1). Only parallel directions, in the next row, leave no
    // answer.
    addRow("crossing lines", "point:ixll(0,0,0, 1,0,0, 0,0,2, 0,1,0)", {0, 0, 1});
    addRow("parallel lines", "point:ixll(0,0,0, 1,0,0, 0,1,0, -1,0,0)", fails());
    // The last number picks a crossing along the line's direction: 0 the one met first, at x = -2,
    // and 1 the one at x = 2. A choice of 2 has no crossing and fails.
    addRow("line and circle, first", "point:ixlc(-5,0,0, 1,0,0, 0,0,0, 0,0,1, 2, 0)", {-2, 0, 0});
    addRow("line and circle, second", "point:ixlc(-5,0,0, 1,0,0, 0,0,0, 0,0,1, 2, 1)", {2, 0, 0});
    addRow("line and circle, third", "point:ixlc(-5,0,0, 1,0,0, 0,0,0, 0,0,1, 2, 2)", fails());
    // Halves go to the even neighbour: 0.5 becomes 0 and finds the first crossing, while 1.5 in
    // the next row becomes 2 and fails just as a plain 2 does.
    addRow("choice 0.5 rounds to 0", "point:ixlc(-5,0,0, 1,0,0, 0,0,0, 0,0,1, 2, 0.5)", {-2, 0, 0});
    addRow("choice 1.5 rounds to 2", "point:ixlc(-5,0,0, 1,0,0, 0,0,0, 0,0,1, 2, 1.5)", fails());
    addRow("choice as a vector", "point:ixlc(-5,0,0, 1,0,0, 0,0,0, 0,0,1, 2, {0,0})", fails());
    addRow("choice missing", "point:ixlc(-5,0,0, 1,0,0, 0,0,0, 0,0,1, 2)", fails());
    addRow("line along the circle's normal", "point:ixlc(-5,0,0, 1,0,0, 0,0,0, 1,0,0, 2, 0)",
           fails());
    // The line runs at y = 3 past a circle of radius 2, so they have no common point and the call
    // fails instead of giving the nearest one.
    addRow("line missing the circle", "point:ixlc(-5,3,0, 1,0,0, 0,0,0, 0,0,1, 2, 0)", fails());
    addRow("two circles, first", "point:ixcc(0,0,0, 0,0,1, 1, 1,0,0, 0,0,1, 1, 0)", {0.5, -h, 0});
    addRow("two circles, second", "point:ixcc(0,0,0, 0,0,1, 1, 1,0,0, 0,0,1, 1, 1)", {0.5, h, 0});
    addRow("circles apart", "point:ixcc(0,0,0, 0,0,1, 1, 3,0,0, 0,0,1, 1, 0)", fails());
    // The centres are 1 apart while the radii differ by 4, so the small circle lies wholly within
    // the large one without touching it.
    addRow("circle inside a circle", "point:ixcc(0,0,0, 0,0,1, 5, 1,0,0, 0,0,1, 1, 0)", fails());
    addRow("circles in crossing planes", "point:ixcc(0,0,0, 0,0,1, 1, 1,0,0, 0,1,0, 1, 0)",
           fails());
    // A plane is passed as nine numbers: normal, a point on it, and a direction within it. The
    // line from (0,0,5) along z meets the plane z = 0 at the origin.
    addRow("line and plane", "point:ixln(0,0,5, 0,0,1, 0,0,1, 0,0,0, 1,0,0)", {0, 0, 0});
    addRow("line parallel to the plane", "point:ixln(0,0,5, 1,0,0, 0,0,1, 0,0,0, 1,0,0)", fails());
  }
  void points() { checkFormula(); }

  void planes_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<values>("expected");
    const double third = 1.0 / 3.0;
    // The result is again normal, point and direction. The point is the mean of the three,
    // (1/3,1/3,0), the direction runs from the first point to the second, and the normal is -z
    // although the points run anticlockwise seen from +z.
    addRow("three points", "plane:ppp(0,0,0, 1,0,0, 0,1,0)", {0, 0, -1, third, third, 0, 1, 0, 0});
    // Collinear points do not fail: the normal comes out as zero, so code that uses a plane must
    // expect one without a usable normal. "point on the line" below behaves alike.
    addRow("three collinear points", "plane:ppp(0,0,0, 1,0,0, 2,0,0)", {0, 0, 0, 1, 0, 0, 1, 0, 0});
    // The normal is the line's direction crossed with the vector from the line to the point:
    // (1,0,0) x (0,0,1) = (0,-1,0). Swapping the arguments in the next row does not change it.
    addRow("point and line", "plane:pl(0,0,1, 0,0,0, 1,0,0)", {0, -1, 0, 0, 0, 1, 1, 0, 0});
    addRow("line and point", "plane:lp(0,0,0, 1,0,0, 0,0,1)", {0, -1, 0, 0, 0, 1, 1, 0, 0});
    addRow("point on the line", "plane:lp(0,0,0, 1,0,0, 3,0,0)", {0, 0, 0, 3, 0, 0, 1, 0, 0});
    addRow("crossing lines", "plane:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0)", {0, 0, 1, 0, 0, 0, 1, 0, 0});
    // Parallel directions have a zero cross product, yet the plane is found from the gap between
    // the lines: (1,0,0) x (0,2,0) points along +z, and the point lies midway at y = 1.
    addRow("parallel lines", "plane:ll(0,0,0, 1,0,0, 0,2,0, 1,0,0)", {0, 0, 1, 0, 1, 0, 1, 0, 0});
    // Skew lines are accepted here, with the point halfway along their shortest link, whereas
    // "line:ll(" refuses the same two lines.
    addRow("skew lines", "plane:ll(0,0,0, 1,0,0, 0,0,2, 0,1,0)", {0, 0, 1, 0, 0, 1, 1, 0, 0});
    addRow("line and circle", "plane:lc(9,9,9, 0,1,0, 1,2,3, 0,0,1, 5)",
           {0, 0, 1, 1, 2, 3, 0, 1, 0});
    addRow("circle", "plane:c(1,2,3, 0,0,1, 5)", {0, 0, 1, 1, 2, 3, 0, 0, 0});
    // The normal is the line's direction as given, (0,0,2), not scaled to unit length, and the
    // in-plane direction stays zero, as it does for "plane:c(".
    addRow("across a line", "plane:l(0,0,0, 0,0,2, 1,1,1)", {0, 0, 2, 1, 1, 1, 0, 0, 0});
    addRow("plane itself", "plane:n(0,0,1, 0,0,0, 1,0,0)", {0, 0, 1, 0, 0, 0, 1, 0, 0});
    addRow("plane through a point", "plane:np(0,0,1, 0,0,0, 1,0,0, 0,0,4)",
           {0, 0, 1, 0, 0, 4, 1, 0, 0});
    // Only the line's point is taken. Its direction (1,1,0) does not replace the plane's own
    // (1,0,0).
    addRow("plane through a line", "plane:nl(0,0,1, 0,0,0, 1,0,0, 0,0,4, 1,1,0)",
           {0, 0, 1, 0, 0, 4, 1, 0, 0});
    addRow("plane of two numbers", "plane:n(1, 2)", fails());
    addRow("point and half a line", "plane:pl(0,0,1, 0,0,0)", fails());
  }
  void planes() { checkFormula(); }

  void lines_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<values>("expected");
    // A line is six numbers, a point and a direction; here the direction is scaled to length 1, so
    // (0,0,2) becomes (0,0,1).
    addRow("two points", "line:pp(0,0,0, 0,0,2)", {0, 0, 0, 0, 0, 1});
    addRow("six numbers as two points", "line:pp(1, 2, 3, 4, 5, 6)",
           {1, 2, 3, 1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)});
    addRow("point and typed point", "line:pi({1,2,3}, {4,5,6})",
           {1, 2, 3, 1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)});
    // Equal points give a zero direction and still count as success, so the failure rows of this
    // table do not include them.
    addRow("equal points", "line:pp(1,1,1, 1,1,1)", {1, 1, 1, 0, 0, 0});
    // A construction with a single solution takes no choice number; the extra 3 makes the call
    // fail instead of being ignored.
    addRow("single solution given a choice", "line:pp({0,0,0}, {0,0,2}, 3)", fails());
    // r is the sine and cosine of 45 degrees for the bisectors, c the sine of 60 degrees for
    // tangents from a point two radii away from the centre.
    const double r = std::sqrt(0.5), c = std::sqrt(0.75);
    addRow("circle's axis", "line:c(1,2,3, 0,0,1, 5)", {1, 2, 3, 0, 0, 1});
    // The line is dropped from (0,0,1) to its foot at the origin, so it points along -z; where the
    // given line has its own point, here x = 5, does not matter.
    addRow("perpendicular to a line", "line:pl(0,0,1, 5,0,0, 1,0,0)", {0, 0, 1, 0, 0, -1});
    // The angle is in degrees, measured from the plane's direction (1,0,0) and turning about its
    // normal: 90 about +z gives (0,1,0).
    addRow("at an angle in a plane", "line:pin(1,1,1, 90, 0,0,1, 0,0,0, 1,0,0)",
           {1, 1, 1, 0, 1, 0});
    addRow("angle as a vector", "line:pin(1,1,1, {90,0}, 0,0,1, 0,0,0, 1,0,0)", fails());
    addRow("line itself", "line:l(0,0,0, 1,0,0)", {0, 0, 0, 1, 0, 0});
    addRow("parallel through a point", "line:lp(0,0,0, 1,0,0, 5,5,5)", {5, 5, 5, 1, 0, 0});
    addRow("bisector, no flag", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0, 0)", {0, 0, 0, r, r, 0});
    // The choice holds one code per argument, four bits each, the first argument lowest: 51 is
    // 0x33, code 3 for both lines. Either code reverses its line before the directions are added,
    // so (1,0,0) and (0,1,0) become their opposites and the bisector points to (-r,-r,0).
    addRow("bisector, both flags", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0, 51)", {0, 0, 0, -r, -r, 0});
    addRow("bisector, first flag", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0, 3)", {0, 0, 0, -r, r, 0});
    addRow("bisector, second flag", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0, 48)", {0, 0, 0, r, -r, 0});
    // Rounding to even makes 2.5 a 2, whose bit of value 2 reverses the first line just as 3 does.
    // In the next row 3.5 becomes 4, which lacks that bit, so neither line is reversed.
    addRow("choice 2.5 acts as 2", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0, 2.5)", {0, 0, 0, -r, r, 0});
    addRow("choice 3.5 acts as 4", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0, 3.5)", {0, 0, 0, r, r, 0});
    addRow("choice as a vector", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0, {3,3})", fails());
    // Code 8 in the lowest place asks for the direction at right angles to both lines, (1,0,0) x
    // (0,1,0) = (0,0,1), in place of the bisector.
    addRow("bisector, normal option", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0, 8)", {0, 0, 0, 0, 0, 1});
    addRow("bisector, no choice", "line:ll(0,0,0, 1,0,0, 0,0,0, 0,1,0)", fails());
    addRow("bisector of skew lines", "line:ll(0,0,0, 1,0,0, 0,0,2, 0,1,0, 0)", fails());
    addRow("middle parallel", "line:ll(0,0,0, 1,0,0, 0,2,0, 1,0,0, 0)", {0, 1, 0, 1, 0, 0});
    // Opposite directions add up to zero, so the answer runs across instead, from the first line
    // towards the second, starting midway between them.
    addRow("across opposite parallels", "line:ll(0,0,0, 1,0,0, 0,2,0, -1,0,0, 0)",
           {0, 1, 0, 0, 1, 0});
    addRow("normal of parallels", "line:ll(0,0,0, 1,0,0, 0,2,0, 1,0,0, 8)", {0, 1, 0, 0, 0, 1});
    // Without the flag the shift goes along direction x normal: (1,0,0) x (0,0,1) = (0,-1,0),
    // times 2 gives y = -2. The flag of the first argument takes the other side.
    addRow("offset, default side", "line:lin(0,0,0, 1,0,0, 2, 0,0,1, 0,0,0, 1,0,0, 0)",
           {0, -2, 0, 1, 0, 0});
    addRow("offset, flagged side", "line:lin(0,0,0, 1,0,0, 2, 0,0,1, 0,0,0, 1,0,0, 3)",
           {0, 2, 0, 1, 0, 0});
    // The tangent touches the unit circle at (0.5, c), because the cosine at the centre is 1/2.
    // From (2,0,0) the way there is (-1.5, c), which scaled to length 1 is (-c, 0.5). The circle
    // is the second argument, so 32, which is 0x20, selects the mirrored tangent.
    addRow("from a point to a circle", "line:pc(2,0,0, 0,0,0, 0,0,1, 1, 0)", {2, 0, 0, -c, 0.5, 0});
    addRow("from a point to a circle, other side", "line:pc(2,0,0, 0,0,0, 0,0,1, 1, 32)",
           {2, 0, 0, -c, -0.5, 0});
    addRow("from a point inside the circle", "line:pc(0.5,0,0, 0,0,0, 0,0,1, 1, 0)", fails());
    addRow("from a point on the circle", "line:pc(1,0,0, 0,0,0, 0,0,1, 1, 0)", fails());
    // With the circle first, the line starts at the touching point instead of at the given point,
    // and the circle's flag moves to the lowest code, so 2 switches sides in the next row.
    addRow("from a circle to a point", "line:cp(0,0,0, 0,0,1, 1, 2,0,0, 0)",
           {0.5, c, 0, c, -0.5, 0});
    addRow("from a circle to a point, other side", "line:cp(0,0,0, 0,0,1, 1, 2,0,0, 2)",
           {0.5, -c, 0, c, 0.5, 0});
    addRow("tangent along a line", "line:lc(0,0,0, 1,0,0, 0,0,0, 0,0,1, 2, 0)", {0, 2, 0, 1, 0, 0});
    addRow("tangent along a line, other side", "line:lc(0,0,0, 1,0,0, 0,0,0, 0,0,1, 2, 32)",
           {0, -2, 0, 1, 0, 0});
    addRow("tangent along the normal", "line:lc(0,0,0, 0,0,1, 0,0,0, 0,0,1, 2, 0)", fails());
    addRow("tangent across a line", "line:cl(0,0,0, 0,0,1, 2, 0,0,0, 1,0,0, 0)",
           {2, 0, 0, 0, 1, 0});
    addRow("tangent across a line, other side", "line:cl(0,0,0, 0,0,1, 2, 0,0,0, 1,0,0, 32)",
           {-2, 0, 0, 0, 1, 0});
    addRow("tangent across the normal", "line:cl(0,0,0, 0,0,1, 2, 0,0,0, 0,0,1, 0)", fails());
    addRow("outer tangent", "line:cc(0,0,0, 0,0,1, 1, 4,0,0, 0,0,1, 1, 0)", {0, 1, 0, 1, 0, 0});
    addRow("other outer tangent", "line:cc(0,0,0, 0,0,1, 1, 4,0,0, 0,0,1, 1, 51)",
           {0, -1, 0, 1, 0, 0});
    // Different flags ask for an inner tangent. It crosses the axis midway at x = 2, so it touches
    // the first unit circle at cosine 1/2, that is at (0.5,-c). An inner tangent needs the radii
    // to sum to no more than the centre distance, which the next row breaks with 2 against 1.
    addRow("inner tangent", "line:cc(0,0,0, 0,0,1, 1, 4,0,0, 0,0,1, 1, 3)",
           {0.5, -c, 0, c, 0.5, 0});
    addRow("no inner tangent of overlapping circles",
           "line:cc(0,0,0, 0,0,1, 1, 1,0,0, 0,0,1, 1, 3)", fails());
    addRow("tangent at an angle", "line:cin(0,0,0, 0,0,1, 2, 90, 0,0,1, 0,0,0, 1,0,0, 0)",
           {-2, 0, 0, 0, 1, 0});
    addRow("tangent at an angle, other side",
           "line:cin(0,0,0, 0,0,1, 2, 0, 0,0,1, 0,0,0, 1,0,0, 3)", {0, -2, 0, 1, 0, 0});
  }
  void lines() { checkFormula(); }

  void circles_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<values>("expected");
    // h belongs to "circle:cpi(": a circle of radius 2 outside the unit circle and through (4,0,0)
    // has its centre 3 from the origin and 2 from the point, so x = (9 - 4 + 16) / 8 = 2.625 and y
    // is plus or minus sqrt(9 - 2.625 * 2.625).
    const double r3 = std::sqrt(3.0), r5 = std::sqrt(5.0), h = std::sqrt(9 - 2.625 * 2.625);
    addRow("centre, point, plane", "circle:ppn(0,0,0, 3,4,0, 0,0,1, 0,0,0, 1,0,0)",
           {0, 0, 0, 0, 0, 1, 5});
    // A circle is seven numbers: centre, normal and radius. The radius may be negative and keeps
    // its sign here; "radius increment" below likewise gives 2 - 3 = -1.
    addRow("typed radius kept negative", "circle:pin(1,2,3, -2, 0,0,1, 0,0,0, 1,0,0)",
           {1, 2, 3, 0, 0, 1, -2});
    addRow("radius as a vector", "circle:pin(1,2,3, {2,2}, 0,0,1, 0,0,0, 1,0,0)", fails());
    addRow("centre touching a line", "circle:pl(0,0,1, 0,0,0, 1,0,0)", {0, 0, 1, 0, 1, 0, 1});
    // A centre on the line gives zero normal and zero radius, not a failure.
    addRow("centre on the line", "circle:pl(2,0,0, 0,0,0, 1,0,0)", {2, 0, 0, 0, 0, 0, 0});
    // The centres are 5 apart. With the circle's flag set, as in 32 or 48, the radius is 5 - 2 =
    // 3; with it clear the new circle encloses the given one, 5 + 2 = 7.
    addRow("centre touching a circle, flagged", "circle:pc(5,0,0, 0,0,0, 0,0,1, 2, 32)",
           {5, 0, 0, 0, 0, 1, 3});
    addRow("centre touching a circle, default code", "circle:pc(5,0,0, 0,0,0, 0,0,1, 2, 48)",
           {5, 0, 0, 0, 0, 1, 3});
    addRow("centre touching a circle, clear", "circle:pc(5,0,0, 0,0,0, 0,0,1, 2, 0)",
           {5, 0, 0, 0, 0, 1, 7});
    addRow("radius increment", "circle:ci(0,0,0, 0,0,1, 2, -3)", {0, 0, 0, 0, 0, 1, -1});
    addRow("concentric through a point", "circle:cp(0,0,0, 0,0,1, 1, 3,4,0)",
           {0, 0, 0, 0, 0, 1, 5});
    addRow("concentric touching a line", "circle:cl(0,0,0, 0,0,1, 1, 0,3,0, 1,0,0)",
           {0, 0, 0, 0, 0, 1, 3});
    addRow("concentric circles", "circle:cc(0,0,0, 0,0,1, 1, 0,0,0, 0,0,1, 3, 0)",
           {0, 0, 0, 0, 0, 1, 2});
    addRow("concentric circles, other choice", "circle:cc(0,0,0, 0,0,1, 1, 0,0,0, 0,0,1, 3, 51)",
           {0, 0, 0, 0, 0, 1, 2});
    // The two rows above show that the choice makes no difference for concentric circles, yet it
    // may not be left out.
    addRow("concentric circles, no choice", "circle:cc(0,0,0, 0,0,1, 1, 0,0,0, 0,0,1, 3)", fails());
    addRow("centre touching a circle outside", "circle:cc(0,0,0, 0,0,1, 1, 5,0,0, 0,0,1, 2, 0)",
           {0, 0, 0, 0, 0, 1, 7});
    addRow("centre touching a circle inside", "circle:cc(0,0,0, 0,0,1, 1, 5,0,0, 0,0,1, 2, 32)",
           {0, 0, 0, 0, 0, 1, 3});
    addRow("three points", "circle:ppp(0,0,0, 2,0,0, 0,2,0)", {1, 1, 0, 0, 0, 1, std::sqrt(2.0)});
    addRow("three collinear points", "circle:ppp(0,0,0, 1,0,0, 2,0,0)", fails());
    addRow("two equal points", "circle:ppp(0,0,0, 0,0,0, 2,0,0)", fails());
    // The points are 2 apart, so the centre lies sqrt(4 - 1) off the middle of the chord. No
    // element needs the third code, and 512, which is 0x200, uses it to pick the other side.
    addRow("two points and a radius", "circle:ppin(0,0,0, 2,0,0, 2, 0,0,1, 0,0,0, 1,0,0, 0)",
           {1, -r3, 0, 0, 0, 1, 2});
    addRow("two points and a radius, other circle",
           "circle:ppin(0,0,0, 2,0,0, 2, 0,0,1, 0,0,0, 1,0,0, 512)", {1, r3, 0, 0, 0, 1, 2});
    addRow("two points too far apart", "circle:ppin(0,0,0, 6,0,0, 2, 0,0,1, 0,0,0, 1,0,0, 0)",
           fails());
    // The new centre is 1 above the line and 2 + 1 = 3 from (0,3,0), so x = sqrt(9 - 4) = sqrt(5).
    // Choice 2 sets the line's side; 514 adds 512 for the second crossing. With choice 0 the
    // centre would be at y = -1, at least 4 away from (0,3,0), and the call fails.
    addRow("line and circle", "circle:lci(0,0,0, 1,0,0, 0,3,0, 0,0,1, 2, 1, 2)",
           {r5, 1, 0, 0, 0, 1, 1});
    addRow("line and circle, farther point", "circle:lci(0,0,0, 1,0,0, 0,3,0, 0,0,1, 2, 1, 514)",
           {-r5, 1, 0, 0, 0, 1, 1});
    addRow("line and circle, side without one", "circle:lci(0,0,0, 1,0,0, 0,3,0, 0,0,1, 2, 1, 0)",
           fails());
    addRow("line across the circle's plane", "circle:lci(0,0,0, 0,0,1, 0,3,0, 0,0,1, 2, 1, 2)",
           fails());
    addRow("circle and line", "circle:cli(0,3,0, 0,0,1, 2, 0,0,0, 1,0,0, 1, 2)",
           {r5, 1, 0, 0, 0, 1, 1});
    // The centre is at height 1.25 and 1.25 from (0,2,0), so x = sqrt(1.25 * 1.25 - 0.75 * 0.75) =
    // 1.
    addRow("line and point", "circle:lpi(0,0,0, 1,0,0, 0,2,0, 1.25, 2)",
           {1, 1.25, 0, 0, 0, 1, 1.25});
    addRow("point and line", "circle:pli(0,2,0, 0,0,0, 1,0,0, 1.25, 2)",
           {1, 1.25, 0, 0, 0, 1, 1.25});
    addRow("two circles", "circle:cci(0,0,0, 0,0,1, 1, 4,0,0, 0,0,1, 1, 2, 0)",
           {2, -r5, 0, 0, 0, 1, 2});
    addRow("two circles, other side", "circle:cci(0,0,0, 0,0,1, 1, 4,0,0, 0,0,1, 1, 2, 512)",
           {2, r5, 0, 0, 0, 1, 2});
    // Choice 3 flags only the first circle, which then lies inside the new one: the centre is 2 -
    // 1 = 1 from it and 2 + 1 = 3 from the second, at (1,0,0).
    addRow("two circles, one inside", "circle:cci(0,0,0, 0,0,1, 1, 4,0,0, 0,0,1, 1, 2, 3)",
           {1, 0, 0, 0, 0, 1, 2});
    addRow("circle and point", "circle:cpi(0,0,0, 0,0,1, 1, 4,0,0, 2, 0)",
           {2.625, -h, 0, 0, 0, 1, 2});
    // With the point first, choice 0 gives the centre on the other side of the axis from the row
    // above, so the meaning of the side follows the order of the arguments.
    addRow("point and circle", "circle:pci(4,0,0, 0,0,0, 0,0,1, 1, 2, 0)",
           {2.625, h, 0, 0, 0, 1, 2});
    addRow("radius below the choice as a vector", "circle:pci(4,0,0, 0,0,0, 0,0,1, 1, {2,2}, 0)",
           fails());
    addRow("two lines", "circle:lli(0,0,0, 1,0,0, 0,0,0, 0,1,0, 1, 0)", {1, 1, 0, 0, 0, 1, 1});
    addRow("two lines, both flags", "circle:lli(0,0,0, 1,0,0, 0,0,0, 0,1,0, 1, 51)",
           {-1, -1, 0, 0, 0, 1, 1});
    addRow("two parallel lines", "circle:lli(0,0,0, 1,0,0, 0,2,0, 1,0,0, 1, 0)", fails());
    addRow("two skew lines", "circle:lli(0,0,0, 1,0,0, 0,0,2, 0,1,0, 1, 0)", fails());
  }
  void circles() { checkFormula(); }

  // The solvers in a plane that is neither through the origin nor along the
  // axes: every answer must lie in that plane and touch what it should.
  void solversInSpace() {
    // u and v are perpendicular unit vectors and n is their cross product, so x and y passed to
    // at() are true lengths in the plane and dot products with u and v read those coordinates
    // back.
    const vector3 o(1, 2, 3);
    const vector3 u = vector3(1, 1, 0) * std::sqrt(0.5);
    const vector3 v = vector3(-1, 1, 1) * (1 / std::sqrt(3.0));
    const vector3 n(u.y() * v.z() - u.z() * v.y(), u.z() * v.x() - u.x() * v.z(),
                    u.x() * v.y() - u.y() * v.x());
    auto at = [&](double x, double y) { return o + u * x + v * y; };
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-7; };
    // n has unit length, so the dot product is the distance of p from the plane.
    auto inPlane = [&](const vector3 &p) { return near((p - o).dot(n), 0); };
    auto dist = [](const vector3 &a, const vector3 &b) { return (a - b).length(); };

    // Tangents from a point at twice the radius: 60 degrees either side.
    vector3 t1, t2;
    const vector3 p = at(2, 0);
    QVERIFY(geometry::tangentsFromPointToCircle3D(o, 1, p, n, &t1, &t2));
    for (const vector3 &t : {t1, t2}) {
      QVERIFY(inPlane(t));
      QVERIFY(near(dist(t, o), 1));
      // At a touching point the radius stands at right angles to the tangent, so this product
      // vanishes.
      QVERIFY(near((t - o).dot(t - p), 0));
      QVERIFY(near((t - o).dot(u), 0.5));
    }
    // The points sit at plus and minus sin 60, about 0.866, along v. The order matters: t1 must be
    // the one on the +v side.
    QVERIFY((t1 - o).dot(v) > 0.5 && (t2 - o).dot(v) < -0.5);
    // A point on the circle itself is refused, as in the "line:pc(" rows.
    QVERIFY(!geometry::tangentsFromPointToCircle3D(o, 1, at(1, 0), n, &t1, &t2));

    // Common tangents: outer for equal flags, inner for different ones.
    const vector3 c2 = at(5, 0);
    // Bit 0 flags the first circle and bit 1 the second. The centres are 5 apart and the radii sum
    // to 3, so all four tangents exist.
    for (int flags = 0; flags < 4; ++flags) {
      QVERIFY(geometry::tangentsOfTwoCircles3D(o, c2, 1, 2, n, flags & 1, flags & 2, &t1, &t2));
      const vector3 along = t2 - t1;
      QVERIFY(inPlane(t1) && inPlane(t2));
      QVERIFY(near(dist(t1, o), 1) && near(dist(t2, c2), 2));
      QVERIFY(near((t1 - o).dot(along), 0) && near((t2 - c2).dot(along), 0));
      const bool outer = bool(flags & 1) == bool(flags & 2);
      // For an outer tangent both radii to the touching points point the same way and their
      // product is 1 * 2 = 2; for an inner one they are opposed and it is -2.
      QCOMPARE((t1 - o).dot(t2 - c2) > 0, outer);
    }

    // The circle at R + ri' from three circles.
    vector3 centre, normal;
    double radius = 0;
    const vector3 a1 = at(0, 0), a2 = at(6, 0), a3 = at(2, 5);
    QVERIFY(geometry::apolloniusCircle3D(a1, a2, a3, 1, 1.5, 0.5, n, true, true, true, &centre,
                                         &radius));
    QVERIFY(inPlane(centre));
    // The solver's R may be negative (it returns |R|): |X - ci| = |R + ri|.
    const auto touchesAll = [&](double R) {
      return near(dist(centre, a1), std::fabs(R + 1)) &&
             near(dist(centre, a2), std::fabs(R + 1.5)) &&
             near(dist(centre, a3), std::fabs(R + 0.5));
    };
    // One sign must fit all three distances at once; trying both signs for each circle separately
    // would accept mixed cases the solver was not asked for.
    QVERIFY(touchesAll(radius) || touchesAll(-radius));

    // The direction of the normal is left open, so the check compares its absolute product with n.
    QVERIFY(geometry::circleThroughThreePoints3D(a1, a2, a3, &centre, &normal, &radius));
    QVERIFY(inPlane(centre) && near(std::fabs(normal.dot(n)), 1));
    QVERIFY(near(dist(centre, a1), radius) && near(dist(centre, a2), radius) &&
            near(dist(centre, a3), radius));

    // The circle inside a triangle touches its three sides.
    const vector3 d1 = u, d2 = (a3 - a2) * (1 / dist(a3, a2)), d3 = (a1 - a3) * (1 / dist(a1, a3));
    // The unit directions follow the triangle round, from a1 to a2 to a3 and back, with no line
    // reversed. Equal distance to the three lines then proves the tangency.
    QVERIFY(geometry::circleTangentToThreeLines3D(a1, d1, a2, d2, a3, d3, false, false, false,
                                                  &centre, &normal, &radius));
    QVERIFY(inPlane(centre) && radius > 0);
    for (const auto &line :
         {std::make_pair(a1, d1), std::make_pair(a2, d2), std::make_pair(a3, d3)})
      QVERIFY(near(geometry::distancePointLine(line.first, line.second, centre), radius));

    // Touching a line and passing through two points.
    const vector3 q1 = at(-1, 2), q2 = at(2, 3);
    // q1 and q2 lie at heights 2 and 3 on the same side of the line; a circle that only touches
    // the line could not pass through points on both sides.
    QVERIFY(geometry::circleTangentToLineThroughTwoPoints3D(o, u, q1, q2, false, &centre, &normal,
                                                            &radius));
    QVERIFY(inPlane(centre));
    QVERIFY(near(dist(centre, q1), radius) && near(dist(centre, q2), radius));
    QVERIFY(near(geometry::distancePointLine(o, u, centre), radius));

    // Touching two crossing lines and passing through a point between them.
    const vector3 q = at(1, 2);
    QVERIFY(geometry::circleTangentToTwoLinesThroughPoint3D(o, u, o, v, q, false, false, &centre,
                                                            &normal, &radius));
    QVERIFY(inPlane(centre) && near(dist(centre, q), radius));
    QVERIFY(near(geometry::distancePointLine(o, u, centre), radius));
    QVERIFY(near(geometry::distancePointLine(o, v, centre), radius));

    // Touching a line and two circles.
    const vector3 e1 = at(-3, 3), e2 = at(4, 3);
    QVERIFY(geometry::circleTangentToLineAndTwoCircles3D(o, u, e1, e2, 0.5, 1, n, false, false,
                                                         false, &centre, &radius));
    QVERIFY(inPlane(centre));
    QVERIFY(near(geometry::distancePointLine(o, u, centre), radius));
    // The absolute value admits both ways of touching for e1: outside, with the distance equal to
    // radius + 0.5, or enclosing it, with radius - 0.5. The next line does the same with 1 for e2.
    QVERIFY(near(std::fabs(dist(centre, e1) - radius), 0.5));
    QVERIFY(near(std::fabs(dist(centre, e2) - radius), 1));
  }

  // The result is written over the first argument's numbers, which keep
  // their tags, and the stack is cut after it; a longer result is pushed on.
  void resultReplacesArguments() {
    // values and tags run in parallel. A scalar carries tag 3; a vector carries 1 on its first
    // number, 2 on its last and 0 in between, which is how the argument boundaries survive in a
    // flat list.
    evaluatorStack_t s;
    s.pushScalar(7); // below the arguments: untouched
    s.pushValue(std::vector<double>{1, 2, 3, 0, 0, 1});
    s.pushScalar(5);
    QVERIFY(builtinPlaneC(s));
    // The nine numbers start at index 1. Six of them fill the old vector and keep its tags
    // 1,0,0,0,0,2; the scalar 5 is cut off, and the last three are pushed as a vector tagged
    // 1,0,2.
    QCOMPARE(s.values, (std::vector<double>{7, 0, 0, 1, 1, 2, 3, 0, 0, 0}));
    QCOMPARE(s.tags, (std::vector<qint32>{3, 1, 0, 0, 0, 0, 2, 1, 0, 2}));

    evaluatorStack_t t;
    t.pushScalar(0);
    t.pushScalar(0);
    t.pushScalar(0);
    t.pushVector3(vector3(2, 4, 6));
    QVERIFY(builtinPointPp(t));
    QCOMPARE(t.values, (std::vector<double>{1, 2, 3}));
    // The first argument came as three scalars, so the midpoint stays three scalars even though
    // the second argument was a vector.
    QCOMPARE(t.tags, (std::vector<qint32>{3, 3, 3}));

    // A failure leaves the stack as it was.
    evaluatorStack_t u;
    u.pushValue(std::vector<double>{0, 0, 0, 1, 0, 0});
    u.pushValue(std::vector<double>{0, 1, 0, -1, 0, 0});
    // A copy taken before the call. The opposed directions make the lines parallel, so the
    // built-in has to refuse without having changed a value or a tag.
    const evaluatorStack_t before = u;
    QVERIFY(!builtinPointIxll(u));
    QCOMPARE(u.values, before.values);
    QCOMPARE(u.tags, before.tags);
  }

  void solutionChoice_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<std::vector<int>>("unpacked");
    // The seven numbers are the four lowest hex digits, lowest first, then their bitwise OR, their
    // XOR, and the digit above them. For 0x2121 the digits are 1,2,1,2, so the OR is 3, the XOR 0
    // and the top digit 0; 0xF8123 gives 3,2,1,8, then 11, 8 and 15.
    QTest::newRow("none") << 0 << std::vector<int>{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("first") << 3 << std::vector<int>{3, 0, 0, 0, 3, 3, 0};
    QTest::newRow("three codes") << 0x333 << std::vector<int>{3, 3, 3, 0, 3, 3, 0};
    QTest::newRow("mixed") << 0x2121 << std::vector<int>{1, 2, 1, 2, 3, 0, 0};
    QTest::newRow("continuation") << 0xF8123 << std::vector<int>{3, 2, 1, 8, 11, 8, 15};
  }
  void solutionChoice() {
    QFETCH(int, choice);
    QFETCH(std::vector<int>, unpacked);
    const std::array<int, 7> u = unpackSolutionChoice(choice);
    QCOMPARE(std::vector<int>(u.begin(), u.end()), unpacked);
  }

  void textsInksAndDimensions_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<values>("expected");
    addRow("text at a point", "text:p(1,2,3)", {1, 2, 3});
    addRow("text along a line", "text:lp(0,0,0, 1,0,0, 5,5,0)", {5, 5, 0, 1, 0, 0});
    addRow("text of two numbers", "text:p(1,2)", fails());
    // A leading 2 marks a circle, followed by its seven numbers; a leading 1 in the rows below
    // marks a point, followed by its three.
    addRow("ink circle", "ink:c(0,0,0, 0,0,1, 2, 17)", {2, 0, 0, 0, 0, 0, 1, 2});
    addRow("ink circle without choice", "ink:c(0,0,0, 0,0,1, 2)", fails());
    addRow("three points", "ink:ppp(1,0,0, 2,0,0, 3,0,0, 819)",
           {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0});
    // 787 is 0x313, so the middle argument has code 1 and is a circle kept as given. In the next
    // row 803 is 0x323: code 2 for the circle, which turns its radius from 1 to -1.
    addRow("point, circle, point", "ink:pcp(1,0,0, 0,0,0, 0,0,1, 1, 0,1,0, 787)",
           {1, 1, 0, 0, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0});
    addRow("circle travelled back", "ink:pcp(1,0,0, 0,0,0, 0,0,1, 1, 0,1,0, 803)",
           {1, 1, 0, 0, 2, 0, 0, 0, 0, 0, 1, -1, 1, 0, 1, 0});
    // Codes 3, 3, 1 as the parameters pack them: the first code is the
    // first argument's.
    addRow("point, point, circle", "ink:ppc(1,0,0, 2,0,0, 0,0,0, 0,0,1, 1, 307)",
           {1, 1, 0, 0, 1, 2, 0, 0, 2, 0, 0, 0, 0, 0, 1, 1});
    // One integer holds four codes. 13107 is 0x3333 for the first four points; 983043 is 0xF0003,
    // where the low 3 is the code of the fifth and the digit F stands above the four code places.
    addRow("five points, two integers",
           "ink:ppppp(1,0,0, 2,0,0, 3,0,0, 4,0,0, 5,0,0, 13107, 983043)",
           {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5, 0, 0});
    addRow("circle second of five",
           "ink:pcppp(1,0,0, 0,0,0, 0,0,1, 1, 3,0,0, 4,0,0, 5,0,0, "
           "13075, 983043)",
           {1, 1, 0, 0, 2, 0, 0, 0, 0, 0, 1, 1, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5, 0, 0});
    // With all codes zero the numbers pass through without the leading marks.
    addRow("no codes", "ink:pp(1,0,0, 2,0,0, 0)", {1, 0, 0, 2, 0, 0});
    addRow("code 4", "ink:p(1,0,0, 4)", fails());
    addRow("choice as a vector", "ink:p(1,0,0, {3,3})", fails());
    addRow("circle where a point is coded", "ink:p({0,0,0, 0,0,1, 1}, 3)", fails());
    // A dimension is thirteen numbers, the first telling its kind. Here follow the three points
    // and then the unit direction from the second back to the first: (3,4,0) has length 5, giving
    // (-0.6,-0.8,0).
    addRow("aligned", "dim:ppp(0,0,0, 3,4,0, 0,5,0)",
           {1, 0, 0, 0, 3, 4, 0, 0, 5, 0, -0.6, -0.8, 0});
    addRow("along a line", "dim:ppl(0,0,0, 3,4,0, 0,0,0, 1,0,0)",
           {1, 0, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 0});
    addRow("radius", "dim:cp(0,0,0, 0,0,1, 2, 5,0,0, 0)", {2, 0, 0, 0, 2, 0, 0, 5, 0, 0, 0, 0, 0});
    addRow("diameter, code 3", "dim:cp(0,0,0, 0,0,1, 2, 5,0,0, 3)",
           {3, 0, 0, 0, 2, 0, 0, 5, 0, 0, 0, 0, 0});
    // Codes 3 and 2 both give kind 3 because both hold the bit of value 2; with 0 the kind is 2.
    addRow("diameter, code 2", "dim:cp(0,0,0, 0,0,1, 2, 5,0,0, 2)",
           {3, 0, 0, 0, 2, 0, 0, 5, 0, 0, 0, 0, 0});
    addRow("radius without choice", "dim:cp(0,0,0, 0,0,1, 2, 5,0,0)", fails());
    addRow("offset along the normal", "dim:ci(1,1,0, 0,0,1, 2, 0,0,5, 0)",
           {2, 1, 1, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0});
    // The offset (3,0,4) has length 5 and keeps it when laid into the plane, so it moves the
    // centre from (1,1,0) to (6,1,0). In the row above the offset runs along the normal, has no
    // direction in the plane and moves nothing.
    addRow("offset laid into the plane", "dim:ci(1,1,0, 0,0,1, 2, 3,0,4, 0)",
           {2, 1, 1, 0, 2, 0, 0, 6, 1, 0, 0, 0, 0});
    // After kind 4 come the two directions and the distance 5 of (3,4,0) from the crossing. Flags
    // reverse the directions, and code 8 turns the distance negative.
    addRow("angle", "dim:llp(0,0,0, 1,0,0, 0,0,0, 0,1,0, 3,4,0, 0)",
           {4, 1, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, 0});
    addRow("angle, both reversed", "dim:llp(0,0,0, 1,0,0, 0,0,0, 0,1,0, 3,4,0, 51)",
           {4, -1, 0, 0, 0, -1, 0, 5, 0, 0, 0, 0, 0});
    addRow("angle, arc inside out", "dim:llp(0,0,0, 1,0,0, 0,0,0, 0,1,0, 3,4,0, 8)",
           {4, 1, 0, 0, 0, 1, 0, -5, 0, 0, 0, 0, 0});
    addRow("angle of parallel lines", "dim:llp(0,0,0, 1,0,0, 0,1,0, 1,0,0, 3,4,0, 0)", fails());
  }
  void textsInksAndDimensions() { checkFormula(); }

  void tangentCircles_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<values>("expected");
    // A circle touching the x axis has its radius equal to its height. Through (0,1) that gives R
    // = (x * x + 1) / 2, and through (2,3) as well it leaves x * x + 2x - 5 = 0, hence x = -1 plus
    // or minus sqrt(6).
    const double x1 = -1 + std::sqrt(6.0), x2 = -1 - std::sqrt(6.0);
    // The centre is (0,y) with R * R = 1 + y * y. Touching from outside means 3 - y = R + 1, so y
    // = 0.75 and R = 1.25; with the circle's flag set it is enclosed, 3 - y = R - 1, so y = 1.875
    // and R = 2.125.
    addRow("points and circle outside", "circle:ppc(-1,0,0, 1,0,0, 0,3,0, 0,0,1, 1, 0)",
           {0, 0.75, 0, 0, 0, 1, 1.25});
    addRow("points and circle inside", "circle:ppc(-1,0,0, 1,0,0, 0,3,0, 0,0,1, 1, 512)",
           {0, 1.875, 0, 0, 0, 1, 2.125});
    // 819 is 0x333. The codes that stand on the two points have no effect, so the answer equals
    // that for 512 alone.
    addRow("default codes", "circle:ppc(-1,0,0, 1,0,0, 0,3,0, 0,0,1, 1, 819)",
           {0, 1.875, 0, 0, 0, 1, 2.125});
    addRow("circle first, own code", "circle:cpp(0,3,0, 0,0,1, 1, -1,0,0, 1,0,0, 2)",
           {0, 1.875, 0, 0, 0, 1, 2.125});
    addRow("circle between, own code", "circle:pcp(-1,0,0, 0,3,0, 0,0,1, 1, 1,0,0, 32)",
           {0, 1.875, 0, 0, 0, 1, 2.125});
    addRow("line and two points", "circle:lpp(0,0,0, 1,0,0, 0,1,0, 2,3,0, 0)",
           {x1, (x1 * x1 + 1) / 2, 0, 0, 0, 1, (x1 * x1 + 1) / 2});
    addRow("line reversed", "circle:lpp(0,0,0, 1,0,0, 0,1,0, 2,3,0, 2)",
           {x2, (x2 * x2 + 1) / 2, 0, 0, 0, 1, (x2 * x2 + 1) / 2});
    addRow("line between the points", "circle:plp(0,1,0, 0,0,0, 1,0,0, 2,3,0, 32)",
           {x2, (x2 * x2 + 1) / 2, 0, 0, 0, 1, (x2 * x2 + 1) / 2});
    addRow("choice missing", "circle:ppc(-1,0,0, 1,0,0, 0,3,0, 0,0,1, 1)", fails());
    // A circle through both points would have to cross the line, so it cannot touch it, and the
    // call fails.
    addRow("points either side of the line", "circle:lpp(0,0,0, 1,0,0, 0,1,0, 2,-3,0, 0)", fails());
  }
  void tangentCircles() { checkFormula(); }

  // Members that differ only in argument order give the same circle when
  // the same codes stand on the same elements ("circle:plc(" drives the
  // line's flag by the circle's code and the circle's by the line's).
  void tangentMembersAgree_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // L is a line, C1, C2 and C are circles and P is a point, written as formula text so that the
    // same element can be put in either order.
    const char *L = "0,0,0, 1,0,0", *C1 = "0,3,0, 0,0,1, 1", *C2 = "4,3,0, 0,0,1, 1", *P = "1,1,0",
               *C = "3,2,0, 0,0,1, 0.5";
    const auto row = [](const char *name, const QString &a, const QString &b) {
      QTest::newRow(name) << a << b;
    };
    // C1 stands second in the one formula and first in the other, so its flag is 32 there and 2
    // here.
    row("lcc and ccl, circle's flag", QStringLiteral("circle:lcc(%1, %2, %3, 32)").arg(L, C1, C2),
        QStringLiteral("circle:ccl(%1, %2, %3, 2)").arg(C1, C2, L));
    row("lcc and ccl, line's flag", QStringLiteral("circle:lcc(%1, %2, %3, 2)").arg(L, C1, C2),
        QStringLiteral("circle:ccl(%1, %2, %3, 512)").arg(C1, C2, L));
    row("lcc and clc", QStringLiteral("circle:lcc(%1, %2, %3, 514)").arg(L, C1, C2),
        QStringLiteral("circle:clc(%1, %2, %3, 544)").arg(C1, L, C2));
    row("plc 32 sets the circle's flag", QStringLiteral("circle:plc(%1, %2, %3, 32)").arg(P, L, C),
        QStringLiteral("circle:lpc(%1, %2, %3, 512)").arg(L, P, C));
    row("plc 512 reverses the line", QStringLiteral("circle:plc(%1, %2, %3, 512)").arg(P, L, C),
        QStringLiteral("circle:lpc(%1, %2, %3, 2)").arg(L, P, C));
    row("pcl", QStringLiteral("circle:pcl(%1, %2, %3, 512)").arg(P, C, L),
        QStringLiteral("circle:lpc(%1, %2, %3, 2)").arg(L, P, C));
    row("ppl and lpp", QStringLiteral("circle:ppl(0,1,0, 2,3,0, %1, 512)").arg(L),
        QStringLiteral("circle:lpp(%1, 0,1,0, 2,3,0, 2)").arg(L));
  }
  void tangentMembersAgree() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    bool ok1 = false, ok2 = false;
    const values a = eval(first, &ok1), b = eval(second, &ok2);
    // Both fail alike where the flags leave no circle.
    QVERIFY2(ok1 == ok2, qPrintable(first + QStringLiteral(" / ") + second));
    // A failed eval returns an empty list, so when both fail the sizes match at 0 and the loop
    // does not run.
    QCOMPARE(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      QVERIFY2(std::fabs(a[i] - b[i]) < 1e-9, qPrintable(first));
  }

  // Same two lines, same point, but the point is last in one call and first in the other. Index 5
  // is the z part of the normal in the seven numbers, and its sign flips with the order; only that
  // part is compared.
  void linesHandedOverInTheOtherOrderGiveTheOppositeNormal() {
    bool ok1 = false, ok2 = false;
    const values a =
        eval(QStringLiteral("circle:llp(0,-3,0, 1,0,0, -3,0,0, 0,1,0, 2,-1,0, 0)"), &ok1);
    const values b =
        eval(QStringLiteral("circle:pll(2,-1,0, 0,-3,0, 1,0,0, -3,0,0, 0,1,0, 0)"), &ok2);
    QVERIFY(ok1 && ok2);
    QCOMPARE(a[5], 1.0);
    QCOMPARE(b[5], -1.0);
  }

  // Every three-element member, on one configuration of three circles,
  // three points and three lines in the z = 0 plane: each flag combination
  // either fails or gives a circle touching all three elements, and at
  // least one does not fail.
  void everyTangentCircleTouches_data() {
    QTest::addColumn<QString>("letters");
    // These are the 26 words of three letters from c, p and l other than ppp, which takes no
    // choice number and is covered by circles_data.
    for (const char *l : {"ccc", "ccp", "cpc", "pcc", "cpp", "pcp", "ppc", "lcc", "clc",
                          "ccl", "lpc", "lcp", "clp", "plc", "pcl", "cpl", "lpp", "plp",
                          "ppl", "llp", "lpl", "pll", "llc", "lcl", "cll", "lll"})
      QTest::newRow(l) << QString::fromLatin1(l);
  }
  void everyTangentCircleTouches() {
    QFETCH(QString, letters);
    // text goes into the formula, while p, d and r repeat the same numbers for the check. Both
    // must be changed together, or a correct circle would be reported as missing its element.
    struct element_t {
      QString text;
      vector3 p, d;
      double r;
    };
    const element_t circles[] = {{"0,0,0, 0,0,1, 1", {0, 0, 0}, {}, 1},
                                 {"4,0,0, 0,0,1, 1", {4, 0, 0}, {}, 1},
                                 {"2,3,0, 0,0,1, 0.5", {2, 3, 0}, {}, 0.5}};
    const element_t points[] = {
        {"2,-1,0", {2, -1, 0}, {}, 0}, {"1,2,0", {1, 2, 0}, {}, 0}, {"3,1,0", {3, 1, 0}, {}, 0}};
    const double s = std::sqrt(0.5);
    const element_t lines[] = {
        {"0,-3,0, 1,0,0", {0, -3, 0}, {1, 0, 0}, 0},
        {"-3,0,0, 0,1,0", {-3, 0, 0}, {0, 1, 0}, 0},
        {"8,0,0, 0.7071067811865476,-0.7071067811865476,0", {8, 0, 0}, {s, -s, 0}, 0}};
    std::vector<element_t> args;
    int used[3] = {0, 0, 0};
    for (QChar c : letters) {
      const int k = c == QLatin1Char('c') ? 0 : (c == QLatin1Char('p') ? 1 : 2);
      const element_t *set = k == 0 ? circles : (k == 1 ? points : lines);
      args.push_back(set[used[k]++]);
    }
    // Between two lines the flags pick the angle the circle lies in; a
    // choice whose angle misses the third element must fail, never give a
    // circle that does not touch it.
    int found = 0;
    for (int flags = 0; flags < 8; ++flags) {
      int choice = 0;
      // Spreads the three flag bits over the three codes, bit a setting the value 2 in the code of
      // argument a. Flags 5, for instance, gives 2 + 512 = 514.
      for (int a = 0; a < 3; ++a)
        if (flags & (1 << a))
          choice |= 2 << (4 * a);
      const QString formula = QStringLiteral("circle:%1(%2, %3, %4, %5)")
                                  .arg(letters, args[0].text, args[1].text, args[2].text)
                                  .arg(choice);
      bool ok = false;
      const values v = eval(formula, &ok);
      // A combination without a solution is allowed, but it does not count in found.
      if (!ok)
        continue;
      QCOMPARE(v.size(), std::size_t(7));
      ++found;
      const vector3 centre(v[0], v[1], v[2]);
      // The radius may come back negative; distances need its size.
      const double R = std::fabs(v[6]);
      QVERIFY2(std::fabs(centre.z()) < 1e-9, qPrintable(formula));
      for (std::size_t a = 0; a < 3; ++a) {
        const QChar c = letters[int(a)];
        const element_t &e = args[a];
        double gap;
        if (c == QLatin1Char('l')) {
          gap = std::fabs(geometry::distancePointLine(e.p, e.d, centre) - R);
        } else {
          const double dist = (centre - e.p).length();
          // Two circles touch from outside at a distance of R + r and one within the other at |R -
          // r|; the nearer case counts. For a point r is 0 and both terms become |dist - R|.
          gap = std::min(std::fabs(dist - (R + e.r)), std::fabs(dist - std::fabs(R - e.r)));
        }
        QVERIFY2(gap < 1e-6,
                 qPrintable(
                     QStringLiteral("%1: argument %2 off by %3").arg(formula).arg(a + 1).arg(gap)));
      }
    }
    // Without this a member that failed for all eight combinations would pass, as the loop would
    // have checked nothing.
    QVERIFY2(found > 0, qPrintable(letters));
  }

  void nameTables_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bound");
    // A name runs up to and including the opening bracket, and the lookup needs it whole:
    // "point:pp(" is bound, but "point:pp" in the second list is not.
    for (const char *n :
         {"point:i(",    "point:p(",    "point:pp(",   "point:pl(",   "point:l(",     "point:c(",
          "point:ixll(", "point:ixlc(", "point:ixcc(", "point:ixln(", "line:pi(",     "line:pp(",
          "line:c(",     "line:pl(",    "line:pin(",   "line:l(",     "line:lp(",     "line:ll(",
          "line:lin(",   "line:pc(",    "line:cp(",    "line:lc(",    "line:cl(",     "line:cc(",
          "line:cin(",   "circle:ppn(", "circle:pin(", "circle:pl(",  "circle:pc(",   "circle:ci(",
          "circle:cp(",  "circle:cl(",  "circle:cc(",  "circle:ppp(", "circle:ppin(", "circle:pci(",
          "circle:cpi(", "circle:cci(", "circle:pli(", "circle:lpi(", "circle:cli(",  "circle:lci(",
          "circle:lli(", "plane:ppp(",  "plane:pl(",   "plane:lp(",   "plane:ll(",    "plane:lc(",
          "plane:l(",    "plane:c(",    "plane:n(",    "plane:np(",   "plane:nl("})
      QTest::newRow(n) << QString::fromLatin1(n) << true;
    for (const char *n :
         {"point:ixl(", "point:pp",     "point:ppp(",  "Point:pp(",  "plane:nn(",
          "line:",      "point:ixllc(", "circle:ppi(", "circle:lcl", "dimension:ppp(",
          "DIM:ppp(",   "dim:PPP(",     "text:l(",     "ink:cc(",    "ink:pn(",
          "ink:(",      "ink:pp",       "ink:pP(",     "ink:cp(",    "Text:p("})
      QTest::newRow(n) << QString::fromLatin1(n) << false;
  }
  void nameTables() {
    QFETCH(QString, name);
    QFETCH(bool, bound);
    // Starting from null matters: findConstruction reports an unknown name only by leaving the
    // pointer as it was.
    evaluatorFunctionPtr f = nullptr;
    findConstruction(name, &f);
    QCOMPARE(f != nullptr, bound);
    // A pointer already set is never replaced.
    evaluatorFunctionPtr g = builtinPointPp;
    findConstruction(name, &g);
    QVERIFY(g == builtinPointPp);
  }

  // The names of the dimension, ink and text tables and the three-element
  // circles, each with the built-in it binds.
  void annotationAndTangentNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<quintptr>("function");
    const auto row = [](const char *name, evaluatorFunctionPtr f) {
      // The function pointer is stored as an integer, a type a data column can hold; the slot
      // casts the pointer it finds in the same way before comparing.
      QTest::newRow(name) << QString::fromLatin1(name) << quintptr(f);
    };
    row("dim:ppp(", builtinDimPpp);
    row("dim:ppl(", builtinDimPpl);
    row("dim:cp(", builtinDimCp);
    row("dim:ci(", builtinDimCi);
    row("dim:llp(", builtinDimLlp);
    row("text:p(", builtinTextP);
    row("text:lp(", builtinTextLp);
    row("ink:c(", builtinInkC);
    // Paths of any tested length share one built-in, whatever the mix of p and c, whereas the
    // single circle above has its own. "ink:cp(" and "ink:cc(", which start with a circle, are
    // unbound in nameTables.
    row("ink:p(", builtinInkPath);
    row("ink:pcp(", builtinInkPath);
    row("ink:pppccppcpcp(", builtinInkPath);
    row("INK:pc(", builtinInkPath);
    row("circle:ppp(", builtinCirclePpp);
    row("circle:ppc(", builtinCirclePpc);
    row("circle:pcp(", builtinCirclePcp);
    row("circle:cpp(", builtinCircleCpp);
    row("circle:pcc(", builtinCirclePcc);
    row("circle:cpc(", builtinCircleCpc);
    row("circle:ccp(", builtinCircleCcp);
    row("circle:ccc(", builtinCircleCcc);
    row("circle:lcc(", builtinCircleLcc);
    row("circle:clc(", builtinCircleClc);
    row("circle:ccl(", builtinCircleCcl);
    row("circle:lpp(", builtinCircleLpp);
    row("circle:plp(", builtinCirclePlp);
    row("circle:ppl(", builtinCirclePpl);
    row("circle:lpc(", builtinCircleLpc);
    row("circle:lcp(", builtinCircleLcp);
    row("circle:clp(", builtinCircleClp);
    row("circle:plc(", builtinCirclePlc);
    row("circle:pcl(", builtinCirclePcl);
    row("circle:cpl(", builtinCircleCpl);
    row("circle:llp(", builtinCircleLlp);
    row("circle:lpl(", builtinCircleLpl);
    row("circle:pll(", builtinCirclePll);
    row("circle:llc(", builtinCircleLlc);
    row("circle:lcl(", builtinCircleLcl);
    row("circle:cll(", builtinCircleCll);
    row("circle:lll(", builtinCircleLll);
  }
  void annotationAndTangentNames() {
    QFETCH(QString, name);
    QFETCH(quintptr, function);
    evaluatorFunctionPtr f = nullptr;
    findConstruction(name, &f);
    QCOMPARE(quintptr(f), function);
  }

  void sharedFunctions() {
    evaluatorFunctionPtr i = nullptr, p = nullptr, pi = nullptr, pp = nullptr;
    findPointConstruction(QStringLiteral("point:i("), &i);
    findPointConstruction(QStringLiteral("point:p("), &p);
    findLineConstruction(QStringLiteral("line:pi("), &pi);
    findLineConstruction(QStringLiteral("line:pp("), &pp);
    QVERIFY(i == builtinPointP && p == builtinPointP);
    QVERIFY(pi == builtinLinePp && pp == builtinLinePp);
    // Each table knows only its own kind.
    evaluatorFunctionPtr f = nullptr;
    // f goes through both lookups without a reset, so it ends up null only if neither table
    // accepts a name of the other kind.
    findLineConstruction(QStringLiteral("point:pp("), &f);
    findPlaneConstruction(QStringLiteral("line:pp("), &f);
    QVERIFY(!f);
  }

  void unknownNameIsReported() {
    // Starts as true so that a pass requires eval to have set it to false.
    bool ok = true;
    QString error;
    eval(QStringLiteral("point:q(1,2,3)"), &ok, &error);
    QVERIFY(!ok);
    QCOMPARE(error, QStringLiteral("Function not found"));
    for (const char *f : {"dimension:ppp(0,0,0, 3,4,0, 0,5,0)", "ink:cc(0,0,0, 0,0,1, 1, 3)",
                          "text:q(1,2,3)", "circle:ppi(0,0,0, 1,0,0, 1)"}) {
      eval(QString::fromLatin1(f), &ok, &error);
      QVERIFY(!ok);
      QCOMPARE(error, QStringLiteral("Function not found"));
    }
  }
};

// The class is declared with Q_OBJECT inside a .cpp file, so its moc output has to be included
// here, after the full class definition, for its slots and signals table to be linked.
ORMO_TEST(tst_constructions)
#include "tst_constructions.moc"
