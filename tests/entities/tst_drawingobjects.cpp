/*
 * Checks the drawing objects (points, lines, planes, circles, texts, dimensions and ink) whose
 * geometry comes from a definition, an expression that yields a list of numbers. A test sets the
 * definition, calls drain to run the waiting updates, and then reads the fields or asks for named
 * attributes through an evaluator stack. Other tests cover the construction, the list of
 * parameters from which the definition text is written, and its storage beside the definition. The
 * rest deals with label images, numbers found in text, style references and the lookup of rendered
 * objects.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "expr_document.h"
#include "entities/abssheet.h"
#include "entities/geometry.h"
#include "entities/objcircle.h"
#include "entities/objdimension.h"
#include "entities/objink.h"
#include "entities/labelimage.h"
#include "entities/objline.h"
#include "entities/objplane.h"
#include "entities/objpoint.h"
#include "entities/objtext.h"
#include "expressions/absexpression.h"
#include "expressions/evaluator.h"

#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <memory>
#include <utility>

// Lets vector3, and below it the two vector types, be stored in a QVariant, which is how addColumn
// and QFETCH pass the values of a data row.
Q_DECLARE_METATYPE(vector3)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {
// Recomputing is put off until the updater runs, so a test has to call this between changing a
// definition and reading the geometry. It works through the pending updates at once, without an
// event loop.
void drain() {
  entityUpdater().processPending();
}

// Asks an entity for an attribute as the evaluator would: the argument, if there is one, goes on
// the stack first, then the attribute is pushed by its index. The whole stack is returned, so when
// the push is refused the caller gets back whatever was there, such as the untouched argument in
// nearestToPoint. An unknown name has a negative index and is not pushed.
std::vector<double> attribute(const abstractEntity &e, const char *name, bool *ok,
                              const std::vector<double> &argument = {}) {
  evaluatorStack_t s;
  if (!argument.empty())
    s.pushValue(argument);
  bool pack = false;
  const int i = e.attributeIndex(QLatin1String(name), &pack);
  *ok = i >= 0 && e.pushAttribute(i, s);
  return s.values;
}

// For vectors that went through square roots or divisions and may differ in their last digits;
// where exact values are expected the tests use QCOMPARE.
bool near(const vector3 &a, const vector3 &b) {
  return (a - b).length() < 1e-12;
}

// The usual right-handed a x b (vector3::cross gives b x a).
vector3 rightCross(const vector3 &a, const vector3 &b) {
  return vector3::cross(b, a);
}
} // namespace

class tst_drawingobjects : public QObject {
  Q_OBJECT

private slots:
  // The test's objects are destroyed by now. Running what is still queued keeps it out of the next
  // test, where a signal spy would count it.
  void cleanup() { drain(); }

  void pointTakesThreeNumbersToTheNanometre_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<vector3>("pos");
    // The tenth and later decimals are dropped by rounding to 1e-9: 1.23456789012 becomes
    // 1.23456789. In the other two rows no point can be read, and the position stays zero.
    QTest::newRow("rounded") << "1.23456789012,0,-2" << vector3(1.23456789, 0, -2);
    QTest::newRow("two numbers") << "1,2" << vector3();
    QTest::newRow("no compile") << "1,,(" << vector3();
  }
  void pointTakesThreeNumbersToTheNanometre() {
    QFETCH(QString, definition);
    QFETCH(vector3, pos);
    objPoint p(QStringLiteral("P"));
    p.setExpressionText(definition);
    drain();
    QCOMPARE(p.pos, pos);
    QCOMPARE(p.position(), pos);
    bool ok = false;
    // A valid point gives the same numbers under "value" and "pos". An invalid one must refuse the
    // push and leave the stack empty, so that no formula goes on calculating with its zero
    // position.
    if (p.isValid()) {
      const std::vector<double> v = attribute(p, "value", &ok);
      QVERIFY(ok);
      QCOMPARE(v, attribute(p, "pos", &ok));
    } else {
      QVERIFY(attribute(p, "pos", &ok).empty());
      QVERIFY(!ok);
    }
  }

  // A definition that fails leaves no geometry behind (as the same model
  // read afresh has none): the zero geometry, and the object invalid.
  void failedEvaluationGivesTheZeroGeometryAndInvalidates() {
    objPoint p(QStringLiteral("P"));
    p.setExpressionText(QStringLiteral("1,2,3"));
    drain();
    QCOMPARE(p.pos, vector3(1, 2, 3));
    // "1/0,2,3" compiles and fails when it is evaluated. Since the point stood at 1,2,3 before,
    // the zero below shows that the old geometry was cleared and not merely never set.
    p.expression()->setFormula(QStringLiteral("1/0,2,3"));
    drain();
    QCOMPARE(p.pos, vector3());
    QVERIFY(!p.isValid());
    bool ok = true;
    attribute(p, "value", &ok);
    QVERIFY(!ok);
  }

  // The object's validity is its definition's, along every way the
  // definition turns valid or invalid, comes or goes.
  void validityFollowsTheDefinition() {
    objPoint p(QStringLiteral("P"));
    QVERIFY(p.isValid()); // no definition
    p.setExpressionText(QStringLiteral("1/0,2,3"));
    drain();
    QVERIFY(!p.isValid());
    p.expression()->setFormula(QStringLiteral("1,2,3"));
    drain();
    QVERIFY(p.isValid());
    p.expression()->setFormula(QStringLiteral("1,,("));
    drain();
    QVERIFY(!p.isValid());
    // Removing the definition takes effect at once, with no drain before the check.
    p.removeExpression();
    QVERIFY(p.isValid());
    // This definition is evaluated on its own and is already invalid when the point receives it.
    // The point must take over that state on adoption, since no later change of the definition
    // would announce it.
    auto *invalid = new absExpression;
    invalid->setFormula(QStringLiteral("1/0,0,0"));
    drain();
    QVERIFY(!invalid->isValid());
    p.setExpression(invalid);
    QVERIFY(!p.isValid()); // before any recompute
    invalid->setFormula(QStringLiteral("4,5,6"));
    drain();
    QVERIFY(p.isValid());
    QCOMPARE(p.pos, vector3(4, 5, 6));
    invalid->setFormula(QStringLiteral("1/0,0,0"));
    drain();
    QVERIFY(!p.isValid());
    // The expression is deleted from outside while the point still holds it. The point has to drop
    // its pointer, or its own destructor would meet a deleted object.
    delete invalid; // the object forgets its definition
    QVERIFY(!p.expression());
    QVERIFY(p.isValid());
  }

  // A recompute reports the objects, whose rows and drawings change, not the
  // definitions they own; the values are current either way.
  void recomputeReportsTheObjectNotItsDefinition() {
    objPoint p(QStringLiteral("P"));
    p.setExpressionText(QStringLiteral("1,2,3"));
    drain();
    // Attached after the first drain, so that the point's creation and first calculation are not
    // counted.
    QSignalSpy spy(&entityUpdater(), &entityUpdate_t::signal_changed);
    p.expression()->setFormula(QStringLiteral("4,5,6"));
    drain();
    // One pass gives one signal with a list of one entity, the point. Had the definition been
    // reported too, the list would hold two.
    QCOMPARE(spy.count(), 1);
    const auto changed = spy.at(0).at(0).value<ptrarray<abstractEntity>>();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0], static_cast<abstractEntity *>(&p));
    QCOMPARE(p.pos, vector3(4, 5, 6));
  }

  // A definition has nine numbers: normal, point, first axis. When the axis is zero one is
  // derived, and axis2 is always normal x axis1, brought to unit length. For normal X and axis1 Z
  // that is X x Z = -Y, hence 0,-1,0 in the second row.
  void planeAxes_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<vector3>("normal");
    QTest::addColumn<bool>("axisGiven");
    QTest::addColumn<vector3>("axis1");
    QTest::addColumn<vector3>("axis2");
    QTest::newRow("z, no axis") << "0,0,2, 1,1,1, 0,0,0" << vector3(0, 0, 1) << false
                                << vector3(1, 0, 0) << vector3(0, 1, 0);
    QTest::newRow("x, no axis") << "1,0,0, 0,0,0, 0,0,0" << vector3(1, 0, 0) << false
                                << vector3(0, 0, 1) << vector3(0, -1, 0);
    QTest::newRow("y, no axis") << "0,1,0, 0,0,0, 0,0,0" << vector3(0, 1, 0) << false
                                << vector3(1, 0, 0) << vector3(0, 0, -1);
    // A given axis keeps its length 2, while axis2 is still of unit length. The normal, by
    // contrast, is normalised, as 0,0,2 becoming 0,0,1 in the first row shows.
    QTest::newRow("axis as given") << "0,0,1, 0,0,0, 2,0,0" << vector3(0, 0, 1) << true
                                   << vector3(2, 0, 0) << vector3(0, 1, 0);
    // Three numbers instead of nine leave the normal and the axes at zero.
    QTest::newRow("wrong count") << "0,0,1" << vector3() << false << vector3() << vector3();
  }
  void planeAxes() {
    QFETCH(QString, definition);
    QFETCH(vector3, normal);
    QFETCH(bool, axisGiven);
    QFETCH(vector3, axis1);
    QFETCH(vector3, axis2);
    objPlane p(QStringLiteral("N"));
    p.setExpressionText(definition);
    drain();
    QCOMPARE(p.normal, normal);
    QCOMPARE(p.axisGiven, axisGiven);
    QCOMPARE(p.axis1, axis1);
    QCOMPARE(p.axis2, axis2);
  }

  void planeValueCarriesItsDerivedAxis() {
    objPlane p(QStringLiteral("N"));
    p.setExpressionText(QStringLiteral("0,0,2, 1,1,1, 0,0,0"));
    drain();
    bool ok = false;
    // The last three numbers are the derived axis 1,0,0, not the 0,0,0 that was typed, so a
    // formula that copies the plane's value gets the same axes.
    QCOMPARE(attribute(p, "value", &ok), std::vector<double>({0, 0, 1, 1, 1, 1, 1, 0, 0}));
    QVERIFY(ok);
    QCOMPARE(attribute(p, "normal", &ok), std::vector<double>({0, 0, 1}));
    QCOMPARE(p.position(), vector3(1, 1, 1));
    float m[16];
    p.glMatrix(m);
    // The indexes 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so this expects the
    // identity. The plane's point 1,1,1 does not appear in it: the matrix turns and does not move.
    for (int i = 0; i < 16; ++i)
      QCOMPARE(m[i], (i % 5 == 0) ? 1.0f : 0.0f);
  }

  void perpendicularBasisIsRightHanded_data() {
    QTest::addColumn<vector3>("normal");
    QTest::newRow("diagonal") << vector3(1, 1, 1);
    QTest::newRow("negative diagonal") << vector3(-1, 1, -1);
    QTest::newRow("skew") << vector3(0.3, -0.8, 0.2);
  }
  // Both vectors must have unit length, and v x u must give n back. Exchanging v and u would give
  // -n and mirror whatever is drawn on the plane.
  void perpendicularBasisIsRightHanded() {
    QFETCH(vector3, normal);
    vector3 n = normal;
    n.normalize();
    vector3 v, u;
    geometry::perpendicularBasis(n, &v, &u);
    QVERIFY(std::fabs(v.length() - 1) < 1e-12);
    QVERIFY(std::fabs(u.length() - 1) < 1e-12);
    QVERIFY(near(rightCross(v, u), n));
  }

  void lineNormalisesItsDirection() {
    objLine l(QStringLiteral("L"));
    l.setExpressionText(QStringLiteral("0,0,0, 0,0,5"));
    drain();
    // The direction 0,0,5 is stored with unit length, and the attributes "vector" and "value" hand
    // out the stored one, not the numbers typed.
    QCOMPARE(l.direction, vector3(0, 0, 1));
    bool ok = false;
    QCOMPARE(attribute(l, "vector", &ok), std::vector<double>({0, 0, 1}));
    QCOMPARE(attribute(l, "value", &ok), std::vector<double>({0, 0, 0, 0, 0, 1}));
    QCOMPARE(attribute(l, "through", &ok), std::vector<double>({0, 0, 0}));
  }

  // The line is the X axis in the first row, so the foot of 5,7,-1 is 5,0,0. Without a direction
  // the line shrinks to its through point, which is then the answer for any argument. An argument
  // that does not have three numbers is refused and stays on the stack as it was.
  void nearestToPoint_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<std::vector<double>>("argument");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<std::vector<double>>("result");
    QTest::newRow("foot") << "0,0,0, 1,0,0" << std::vector<double>{5, 7, -1} << true
                          << std::vector<double>{5, 0, 0};
    QTest::newRow("zero direction")
        << "1,2,3, 0,0,0" << std::vector<double>{5, 7, -1} << true << std::vector<double>{1, 2, 3};
    QTest::newRow("four numbers") << "0,0,0, 1,0,0" << std::vector<double>{1, 2, 3, 4} << false
                                  << std::vector<double>{1, 2, 3, 4};
    QTest::newRow("two numbers") << "0,0,0, 1,0,0" << std::vector<double>{1, 2} << false
                                 << std::vector<double>{1, 2};
  }
  void nearestToPoint() {
    QFETCH(QString, definition);
    QFETCH(std::vector<double>, argument);
    QFETCH(bool, ok);
    QFETCH(std::vector<double>, result);
    objLine l(QStringLiteral("L"));
    l.setExpressionText(definition);
    drain();
    bool pack = false;
    // The opening bracket belongs to the attribute's name and marks it as taking an argument; pack
    // is then set.
    QCOMPARE(l.attributeIndex(QStringLiteral("nearesttopoint("), &pack), 1);
    QVERIFY(pack);
    bool pushed = false;
    QCOMPARE(attribute(l, "nearesttopoint(", &pushed, argument), result);
    QCOMPARE(pushed, ok);
  }

  // The field, the "value" attribute and the tooltip keep the sign of the radius, whereas the
  // "radius" attribute gives its size: -2 is handed out as 2. Taking the size in "value" as well
  // would lose the sign whenever a circle is copied through it.
  void circleKeepsItsSignedRadius() {
    objCircle c(QStringLiteral("C"));
    c.setExpressionText(QStringLiteral("1,2,3, 0,0,4, -2"));
    drain();
    QCOMPARE(c.normal, vector3(0, 0, 1));
    QCOMPARE(c.radius, -2.0);
    QCOMPARE(c.axis1, vector3(1, 0, 0));
    QCOMPARE(c.axis2, vector3(0, 1, 0));
    bool ok = false;
    QCOMPARE(attribute(c, "radius", &ok), std::vector<double>({2}));
    QCOMPARE(attribute(c, "value", &ok), std::vector<double>({1, 2, 3, 0, 0, 1, -2}));
    QCOMPARE(attribute(c, "axis", &ok), std::vector<double>({0, 0, 1}));
    QVERIFY(c.entityInfoHtml(0).endsWith(QStringLiteral("<br>Radius -2.000m")));
  }

  // The normal 1,1,1 has three equal components, so a choice of axes made by comparing them could
  // tip either way on a rounding error. Repeated recomputes must not make the axes jump.
  void circleNearTheDiagonalKeepsItsAxes() {
    objCircle c(QStringLiteral("C"));
    c.setExpressionText(QStringLiteral("0,0,0, 1,1,1, 1"));
    drain();
    const vector3 a1 = c.axis1, a2 = c.axis2;
    for (int i = 0; i < 5; ++i) {
      c.recompute();
      QCOMPARE(c.axis1, a1);
      QCOMPARE(c.axis2, a2);
    }
  }

  // Parameters as (entity, second entity, formula, kind, choice); the
  // entity codes are p1, p2 (points), l1, l2 (lines), c1 (circle), n (plane).
  void definitionText_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("plane");
    QTest::addColumn<QString>("definition");
    QTest::newRow("none") << QStringList() << QString() << "point:()";
    QTest::newRow("two points") << QStringList{"p1", "p2"} << QString()
                                << "point:PP(point\"P1\",point\"P2\")";
    QTest::newRow("working plane") << QStringList{"p1", "p2"} << "plane\"XY\""
                                   << "point:PPN(point\"P1\",point\"P2\",plane\"XY\")";
    // A line together with a second line stands for their intersection and gets the letter P,
    // whereas a line with a circle keeps the letter L. In both rows just the first entity is
    // written in the brackets.
    QTest::newRow("intersection") << QStringList{"l1/l2"} << QString() << "point:P(line\"L1\")";
    QTest::newRow("line and circle") << QStringList{"l1/c1"} << QString() << "point:L(line\"L1\")";
    // Kind 64 marks a formula that belongs to the entity: 2.5 follows the line in the brackets and
    // adds no letter of its own.
    QTest::newRow("line and distance")
        << QStringList{"l1:2.5:64"} << QString() << "point:L(line\"L1\",2.5)";
    QTest::newRow("typed kinds") << QStringList{"-:1,2,3:1", "-:0,0,0,1,0,0:2", "-:4:32", "-:x:8"}
                                 << QString() << "point:PLIN(1,2,3,0,0,0,1,0,0,4,x)";
    QTest::newRow("plane entity") << QStringList{"n"} << QString() << "point:(plane\"XY\")";
    // The choices are packed four bits each, the first parameter lowest, and a parameter without a
    // choice is written as 3. So 1, none, 2 becomes 1 + 3 * 16 + 2 * 256 = 561. If no parameter
    // has a choice, the number is left out, as in the rows above.
    QTest::newRow("choices 1 0 2") << QStringList{"p1::0:1", "p2", "c1::0:2"} << QString()
                                   << "point:PPC(point\"P1\",point\"P2\",circle\"C1\",561)";
    // One number holds four choices. The first four ones make 0x1111 = 4369; the other two make
    // 0x11, to which the second number adds 0xF0000, together 983057.
    QTest::newRow("six choices")
        << QStringList{"p1::0:1", "p1::0:1", "p1::0:1", "p1::0:1", "p1::0:1", "p1::0:1"}
        << QString()
        << "point:PPPPPP(point\"P1\",point\"P1\",point\"P1\",point\"P1\",point\"P1\","
           "point\"P1\",4369,983057)";
  }
  void definitionText() {
    QFETCH(QStringList, parameters);
    QFETCH(QString, plane);
    QFETCH(QString, definition);
    objPoint p1(QStringLiteral("P1")), p2(QStringLiteral("P2"));
    objLine l1(QStringLiteral("L1")), l2(QStringLiteral("L2"));
    objCircle c1(QStringLiteral("C1"));
    objPlane n(QStringLiteral("XY"));
    const QHash<QString, abstractEntity *> entities{{"p1", &p1}, {"p2", &p2}, {"l1", &l1},
                                                    {"l2", &l2}, {"c1", &c1}, {"n", &n}};
    objPoint o(QStringLiteral("O"));
    for (const QString &text : parameters) {
      // A row's parameter is written as entity/second:formula:kind:choice, and the later parts may
      // be missing. This works because the formulas in the rows hold commas but no colon. The
      // entity "-" is not in the hash, so the lookup gives null.
      const QStringList f = text.split(QLatin1Char(':'));
      const QStringList refs = f[0].split(QLatin1Char('/'));
      o.appendParameter(f.size() > 1 ? f[1] : QString(), f.size() > 2 ? f[2].toInt() : 0);
      o.parameters().back().entity = entities.value(refs[0]);
      if (refs.size() > 1)
        o.parameters().back().secondEntity = entities.value(refs[1]);
      if (f.size() > 3)
        o.setParameterChoice(-1, f[3].toInt());
    }
    o.planeText() = plane;
    QCOMPARE(o.definitionText(o.constructionPrefix()), definition);
  }

  // Indexes are negative and count back from the end: with two parameters, -1 is the second and -2
  // the first. Zero, positive numbers and anything before the first parameter are ignored on
  // writing and read as 0, and so is -1 on an empty list.
  void parameterIndexesCountFromTheEnd() {
    objPoint o(QStringLiteral("O"));
    o.setParameterChoice(-1, 2);
    QCOMPARE(o.parameterChoice(-1), 0);
    o.appendEmptyParameter(nullptr);
    o.appendEmptyParameter(nullptr);
    for (int index : {0, -3, 1}) {
      o.setParameterChoice(index, 2);
      QCOMPARE(o.parameterChoice(index), 0);
    }
    o.setParameterChoice(-2, 1);
    QCOMPARE(o.parameters()[0].choice, 1);
    QCOMPARE(o.parameterChoice(-1), 0);
    o.clearParameterChoices();
    QCOMPARE(o.parameterChoice(-2), 0);
  }

  void lastParameterOperations() {
    objPoint o(QStringLiteral("O"));
    o.setLastParameterFormula(QStringLiteral("1"), true); // nothing on an empty list
    QVERIFY(o.parameters().empty());
    o.planeText() = QStringLiteral("plane\"XY\"");
    // On an empty list, replacing the last parameter adds one. The working plane goes at the same
    // time, and the empty text leaves the parameter without a formula object.
    o.replaceLastParameter(QString(), 32);
    QCOMPARE(o.parameters().size(), std::size_t(1));
    QVERIFY(!o.parameters()[0].formula);
    QCOMPARE(o.parameters()[0].kind, 32);
    QVERIFY(o.planeText().isEmpty());

    // With true the formula becomes an addition to the parameter and bit 64 joins the kind, 32 +
    // 64 = 96; with false, below, the bit is taken out again and 32 is left.
    o.setLastParameterFormula(QStringLiteral("2.5"), true);
    QVERIFY(o.parameters()[0].formula);
    QVERIFY(o.parameters()[0].formula->link->parametricOwned);
    QCOMPARE(o.parameters()[0].kind, 32 | 64);
    o.setLastParameterFormula(QStringLiteral("3"), false);
    QCOMPARE(o.parameters()[0].kind, 32);
    QCOMPARE(o.parameters()[0].formulaText(), QStringLiteral("3"));

    // A copy owns a formula of its own; an empty one is not copied.
    objectParametric::parameter_t copy = o.copyParameter(-1);
    QVERIFY(copy.formula && copy.formula != o.parameters()[0].formula);
    QCOMPARE(copy.formulaText(), QStringLiteral("3"));
    objectParametric::parameter_t empty;
    empty.kind = 2;
    empty.formula = new absExpression;
    o.replaceLastParameterCopy(empty);
    QCOMPARE(o.parameters().size(), std::size_t(1));
    QVERIFY(!o.parameters()[0].formula);
    QCOMPARE(o.parameters()[0].kind, 2);
    // The list has one parameter by now, so -2 lies before its start and 5 is no valid index
    // either; both give a default parameter with kind 0 and no formula.
    QVERIFY(!o.copyParameter(-2).formula);
    QCOMPARE(o.copyParameter(5).kind, 0);
  }

  // The construction shares the block of rare parts with the definition: it
  // stays when the definition goes, and the block goes with the last of them.
  void constructionOutlivesTheDefinition() {
    objPoint o(QStringLiteral("O"));
    // as_const picks the const readers. The others return references that can be written to, as
    // the assignments to planeText() below do, so they need a block to refer to.
    QVERIFY(std::as_const(o).parameters().empty() && std::as_const(o).planeText().isEmpty());
    QVERIFY(!o.holdsRareParts()); // reading makes no block
    // Nor do the passes after a file read over objects without a construction.
    objPoint other(QStringLiteral("P"));
    o.relinkArguments(nullptr);
    o.redirectParameters({{&other, &o}});
    o.clearParameterChoices();
    o.removeLastParameter();
    o.setLastParameterFormula(QStringLiteral("1,2,3"), true);
    QVERIFY(!o.holdsRareParts());
    o.appendParameter(QStringLiteral("1,2,3"), 32);
    o.planeText() = QStringLiteral("plane\"XY\"");
    o.savedPlaneText() = QStringLiteral("plane\"YZ\"");
    // Writes the definition from the parameters and the plane, so that definition and construction
    // now sit in the block together.
    o.setDefinition(o.constructionPrefix());
    QVERIFY(o.expression());
    o.removeExpression();
    QCOMPARE(o.parameters().size(), std::size_t(1));
    QCOMPARE(o.parameters()[0].formulaText(), QStringLiteral("1,2,3"));
    QCOMPARE(o.planeText(), QStringLiteral("plane\"XY\""));
    QCOMPARE(o.savedPlaneText(), QStringLiteral("plane\"YZ\""));

    // Emptying the three construction parts by itself is not checked to free the block. Setting a
    // definition and removing it again is what must find nothing left and let the block go.
    o.parameters().clear();
    o.planeText().clear();
    o.savedPlaneText().clear();
    o.setExpressionText(QStringLiteral("1,2,3"));
    o.removeExpression();
    QVERIFY(!o.holdsRareParts());
  }

  void replaceReferenceToRepointsParameters() {
    objPoint a(QStringLiteral("A")), b(QStringLiteral("B"));
    objLine l(QStringLiteral("L")), m(QStringLiteral("M"));
    objPoint o(QStringLiteral("O"));
    o.appendEmptyParameter(&a);
    o.parameters().back().secondEntity = &l;
    // The search covers the second entity of a parameter as well as the first, and replaces just
    // the match: entity stays a. When nothing refers to the old object, as with b, the result is
    // false.
    QVERIFY(o.replaceReferenceTo(&l, &m));
    QCOMPARE(o.parameters()[0].secondEntity, &m);
    QCOMPARE(o.parameters()[0].entity, &a);
    QVERIFY(!o.replaceReferenceTo(&b, &a));
  }

  void styleIsAReference() {
    absStyle s1(QStringLiteral("S1")), s2(QStringLiteral("S2"));
    objLine l(QStringLiteral("L"));
    l.setStyle(&s1);
    // The style is listed among the references of the line's link. Changing the style has to
    // remove the old entry, or the line would still count as a user of S1.
    QVERIFY(l.link->references.contains(&s1));
    l.setStyle(&s2);
    QVERIFY(!l.link->references.contains(&s1));
    QVERIFY(l.link->references.contains(&s2));
    l.setStyle(nullptr);
    QVERIFY(l.link->references.isEmpty());
  }

  void removeParametricsFreezesTheDefinition() {
    objPoint p(QStringLiteral("P"));
    p.setExpressionText(QStringLiteral("0.5*2,0,0"));
    drain();
    p.removeParametrics();
    drain();
    QVERIFY(p.hasExpression());
    // The formula 0.5*2 is replaced by its value 1. The point keeps a definition, now made of
    // plain numbers, and its position does not move.
    QCOMPARE(p.expressionText(), QStringLiteral("1,0,0"));
    QCOMPARE(p.pos, vector3(1, 0, 0));
  }

  void dimensionMeasuresByKind_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<vector3>("end1");
    QTest::addColumn<vector3>("end2");
    QTest::addColumn<vector3>("labelPos");
    QTest::addColumn<bool>("inside");
    // Kind 1 measures along the last triple. From 0,0,0 to 3,4,0 along X that is 3, not the
    // distance 5. The third triple places the dimension line, here at y = 1, so the ends are 0,1,0
    // and 3,1,0 with the label halfway at x = 1.5.
    QTest::newRow("linear") << "1, 0,0,0, 3,4,0, 0,1,0, 1,0,0" << 3.0 << "3.000 m"
                            << vector3(0, 1, 0) << vector3(3, 1, 0) << vector3(1.5, 1, 0) << false;
    // No plane through the three points: the line still runs along X.
    QTest::newRow("linear, its line through a measured point")
        << "1, 0,0,0, 6,4,3, 0,0,0, 1,0,0" << 6.0 << "6.000 m" << vector3(0, 0, 0)
        << vector3(6, 0, 0) << vector3(3, 0, 0) << false;
    QTest::newRow("linear, all on one line")
        << "1, 0,0,0, 3,0,0, 5,0,0, 1,0,0" << 3.0 << "3.000 m" << vector3(0, 0, 0)
        << vector3(3, 0, 0) << vector3(1.5, 0, 0) << false;
    // The label point lies 1 m from the centre, within the radius 2, so the line runs from the
    // centre to the circle and the label sits at its middle. In the next row the label point is 5
    // m out: the line then runs from the circle at 2 to that point, and inside is false.
    QTest::newRow("radius inside")
        << "2, 0,0,0, -2,0,0, 1,0,0, 0,0,0" << 2.0 << "R 2.000 m" << vector3(0, 0, 0)
        << vector3(2, 0, 0) << vector3(1, 0, 0) << true;
    QTest::newRow("radius outside")
        << "2, 0,0,0, -2,0,0, 5,0,0, 0,0,0" << 2.0 << "R 2.000 m" << vector3(2, 0, 0)
        << vector3(5, 0, 0) << vector3(5, 0, 0) << false;
    // The line crosses the circle from -2 to 2, so the value is twice the radius and the label
    // lies at the centre, not at the given point 1,0,0.
    QTest::newRow("diameter inside")
        << "3, 0,0,0, -2,0,0, 1,0,0, 0,0,0" << 4.0 << "D 4.000 m" << vector3(-2, 0, 0)
        << vector3(2, 0, 0) << vector3(0, 0, 0) << true;
    // Kind 4 takes two directions, a point on the arc and the apex. The arc has radius 1 here, and
    // its label sits halfway between the two directions.
    QTest::newRow("right angle") << "4, 1,0,0, 0,1,0, 1,0,0, 0,0,0" << 90.0
                                 << QStringLiteral("90.000 \u00B0") << vector3(1, 0, 0)
                                 << vector3(0, 1, 0) << vector3(std::sqrt(0.5), std::sqrt(0.5), 0)
                                 << false;
    // The second direction -s, s stands at 135 degrees to X, and the value shown is 180 - 135 =
    // 45. The ends stay on the given directions at radius 2, and the label is on their bisector.
    // The 17 digits carry s through the text without loss.
    const double s = std::sqrt(0.5);
    QTest::newRow("acute, not obtuse")
        << QStringLiteral("4, 1,0,0, %1,%2,0, 2,0,0, 0,0,0").arg(-s, 0, 'g', 17).arg(s, 0, 'g', 17)
        << 45.0 << QStringLiteral("45.000 \u00B0") << vector3(2, 0, 0) << vector3(-2 * s, 2 * s, 0)
        << vector3(1 - s, s, 0) * (2 / std::sqrt((1 - s) * (1 - s) + s * s)) << false;
    // A half goes down to 2 here; rounding it up to 3 would make this a diameter.
    QTest::newRow("kind 2.5 reads 2")
        << "2.5, 0,0,0, -2,0,0, 1,0,0, 0,0,0" << 2.0 << "R 2.000 m" << vector3(0, 0, 0)
        << vector3(2, 0, 0) << vector3(1, 0, 0) << true;
  }
  void dimensionMeasuresByKind() {
    QFETCH(QString, definition);
    QFETCH(double, value);
    QFETCH(QString, label);
    QFETCH(vector3, end1);
    QFETCH(vector3, end2);
    QFETCH(vector3, labelPos);
    QFETCH(bool, inside);
    objDimension d(QStringLiteral("D"));
    d.setExpressionText(definition);
    drain();
    QVERIFY(std::fabs(d.value - value) < 1e-9);
    QCOMPARE(d.labelText, label);
    QVERIFY(near(d.end1, end1));
    QVERIFY(near(d.end2, end2));
    QVERIFY(near(d.labelPos, labelPos));
    QVERIFY(near(d.position(), labelPos));
    QCOMPARE(d.inside, inside);
    bool ok = false;
    const std::vector<double> v = attribute(d, "value", &ok);
    QVERIFY(ok);
    // Thirteen numbers are the kind and four triples, the same layout as the definition, with the
    // kind as the whole number that was read.
    QCOMPARE(v.size(), std::size_t(13));
    QCOMPARE(v[0], double(d.kind));
  }

  // The annotations defined through their construction functions.
  void annotationsThroughTheirConstructions_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("label");
    QTest::newRow("aligned") << "dim:ppp(0,0,0, 3,4,0, 0,5,0)"
                             << "5.000 m";
    QTest::newRow("along a line") << "dim:ppl(0,0,0, 3,4,0, 0,0,0, 1,0,0)"
                                  << "3.000 m";
    QTest::newRow("radius") << "dim:cp(0,0,0, 0,0,1, 2, 5,0,0, 0)"
                            << "R 2.000 m";
    QTest::newRow("diameter") << "dim:ci(0,0,0, 0,0,1, 2, 1,0,0, 3)"
                              << "D 4.000 m";
    QTest::newRow("angle") << "dim:llp(0,0,0, 1,0,0, 0,0,0, 0,1,0, 3,4,0, 0)"
                           << QStringLiteral("90.000 \u00B0");
    // There is no construction named pp, so the definition fails. The empty label in this row also
    // tells the test to expect an invalid object.
    QTest::newRow("unknown name") << "dim:pp(0,0,0, 3,4,0)"
                                  << "";
  }
  void annotationsThroughTheirConstructions() {
    QFETCH(QString, definition);
    QFETCH(QString, label);
    // Made before the dimension and destroyed after it, so the document exists for as long as the
    // definition is evaluated.
    exprTestDocument doc;
    objDimension d(QStringLiteral("D"));
    d.setExpressionText(definition);
    drain();
    QCOMPARE(d.labelText, label);
    QCOMPARE(d.isValid(), !label.isEmpty());
  }

  void textAndInkThroughTheirConstructions() {
    exprTestDocument doc;
    objText t(QStringLiteral("T"));
    t.setExpressionText(QStringLiteral("text:lp(0,0,0, 1,0,0, 5,5,0)"));
    objInk ink(QStringLiteral("I"));
    // The last number packs the choices as in definitionText_data: 803 = 3 * 256 + 2 * 16 + 3,
    // that is no choice for the two points and 2 for the circle. The result is point, circle,
    // point, with w = -1 on the circle.
    ink.setExpressionText(QStringLiteral("ink:pcp(1,0,0, 0,0,0, 0,0,1, 1, 0,1,0, 803)"));
    drain();
    QCOMPARE(t.pos, vector3(5, 5, 0));
    QCOMPARE(t.direction, vector3(1, 0, 0));
    QCOMPARE(ink.elements.size(), std::size_t(3));
    QCOMPARE(ink.elements[1].w, -1.0);
  }

  void dimensionOfUnknownKindKeepsItsGeometry() {
    objDimension d(QStringLiteral("D"));
    QVERIFY(d.labelText.isEmpty());
    d.setExpressionText(QStringLiteral("1, 0,0,0, 3,4,0, 0,1,0, 1,0,0"));
    drain();
    d.setExpressionText(QStringLiteral("7, 0,0,0, 3,4,0, 0,1,0, 1,0,0"));
    drain();
    QCOMPARE(d.labelText, QStringLiteral("??"));
    QCOMPARE(d.value, 3.0);
    QVERIFY(near(d.end2, vector3(3, 1, 0)));
    // A wrong count gives kind 0 and "??".
    d.setExpressionText(QStringLiteral("1, 2, 3"));
    drain();
    QCOMPARE(d.kind, 0);
    QCOMPARE(d.labelText, QStringLiteral("??"));
  }

  void labelImagesAreMeasuredSharedAndCut() {
    objDimension a(QStringLiteral("A")), b(QStringLiteral("B"));
    a.setExpressionText(QStringLiteral("1, 0,0,0, 12.345,0,0, 0,1,0, 1,0,0"));
    // Another place but the same length, 17.345 - 5 = 12.345, so a and b carry the same label text
    // and can share one image.
    b.setExpressionText(QStringLiteral("1, 5,5,5, 17.345,5,5, 0,1,0, 1,0,0"));
    drain();
    QCOMPARE(a.labelText, QStringLiteral("12.345 m"));
    QVERIFY(a.image.valid());
    // Measured at 300 dpi: the box fits the string, the image is the next
    // powers of two.
    QImage probe(1, 1, QImage::Format_ARGB32);
    // 300 dots per inch are 300 / 0.0254 = 11811 dots per metre. The probe image gives the font
    // metrics this resolution; measured at the screen's own, the box would come out at another
    // size.
    probe.setDotsPerMeterX(11811);
    probe.setDotsPerMeterY(11811);
    const QRect r = QFontMetrics(QFont(), &probe).boundingRect(a.labelText);
    QCOMPARE(a.boxWidth, r.width() + 2);
    QCOMPARE(a.boxHeight, r.height() + 2);
    const QImage &img = a.image.image();
    // At least the box but less than twice the box, together with the test for a single set bit,
    // means the smallest power of two that fits.
    QVERIFY(img.width() >= a.boxWidth && img.width() < 2 * a.boxWidth);
    QVERIFY(img.height() >= a.boxHeight && img.height() < 2 * a.boxHeight);
    QCOMPARE(img.width() & (img.width() - 1), 0);
    QCOMPARE(img.dotsPerMeterX(), 11811);
    // Something was drawn in black inside the box.
    bool dark = false;
    for (int y = 0; y < img.height() && !dark; ++y)
      for (int x = 0; x < img.width() && !dark; ++x)
        dark = qAlpha(img.pixel(x, y)) > 128 && qRed(img.pixel(x, y)) < 64;
    QVERIFY(dark);
    // One string, font and colour: one image.
    QCOMPARE(a.image.pixelsKey(), b.image.pixelsKey());

    // Made again only when the string, font or colour change.
    const qint64 key = a.image.pixelsKey();
    // The dimension moves by 1 in z and its text stays 12.345 m, so the image must be the same
    // one.
    a.setExpressionText(QStringLiteral("1, 0,0,1, 12.345,0,1, 0,1,1, 1,0,0"));
    drain();
    QCOMPARE(a.image.pixelsKey(), key);
    absStyle style(QStringLiteral("S"));
    style.textColour.setColor(QColor(200, 0, 0));
    a.setStyle(&style);
    // The new colour is picked up by an update of the dimension, which has to be asked for and
    // drained before the image is compared.
    a.update();
    drain();
    QVERIFY(a.image.pixelsKey() != key);
    QCOMPARE(a.imageColour, QColor(200, 0, 0));
    // The style is declared after a and b and so is destroyed before them; the reference is taken
    // off first.
    a.setStyle(nullptr);

    // A string from a file cannot ask for a huge image.
    objText t(QStringLiteral("T"));
    // Set before the definition, so that the text is in place when the drain draws the image.
    // Image and box are both cut at the largest side.
    t.text = QString(20000, QLatin1Char('W'));
    t.setExpressionText(QStringLiteral("0,0,0"));
    drain();
    QVERIFY(t.image.valid());
    QCOMPARE(t.image.image().width(), largestLabelSide);
    QCOMPARE(t.boxWidth, largestLabelSide);
  }

  // A number must stand by itself: the e in "Level" starts none, while -3e2 is read as -300. "1-2"
  // gives nothing at all, neither 1 and 2 nor 1 and -2.
  void numbersInText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::vector<double>>("numbers");
    QTest::newRow("words with e") << "Level 12.5 m, load -3e2 kN"
                                  << std::vector<double>{12.5, -300};
    QTest::newRow("letters and a dash") << "a-b" << std::vector<double>{};
    QTest::newRow("one-two") << "1-2" << std::vector<double>{};
    QTest::newRow("one number") << "7" << std::vector<double>{7};
    QTest::newRow("none") << "" << std::vector<double>{};
  }
  void numbersInText() {
    QFETCH(QString, text);
    QFETCH(std::vector<double>, numbers);
    objText t(QStringLiteral("T"));
    t.text = text;
    t.setExpressionText(QStringLiteral("1,2,3"));
    drain();
    for (const char *name : {"value", "tonumber"}) {
      evaluatorStack_t s;
      bool pack = false;
      QVERIFY(t.pushAttribute(t.attributeIndex(QLatin1String(name), &pack), s));
      QCOMPARE(s.values, numbers);
      // A single number is tagged as a scalar, so a formula can use the text like a plain number.
      if (numbers.size() == 1)
        QCOMPARE(s.tags[0], qint32(evaluatorStack_t::tagScalar));
    }
    QCOMPARE(t.pos, vector3(1, 2, 3));
    QCOMPARE(t.direction, vector3());
    t.setExpressionText(QStringLiteral("1,2,3, 0,0,2"));
    drain();
    // Unlike a line, a text keeps its direction at the length given, here 2. With three numbers,
    // as above, the direction stays zero.
    QCOMPARE(t.direction, vector3(0, 0, 2));
  }

  void inkReadsItsElements_data() {
    QTest::addColumn<QString>("definition");
    QTest::addColumn<std::vector<int>>("kinds");
    QTest::addColumn<std::vector<double>>("value");
    QTest::newRow("two points") << "1,0,0,0, 1,1,0,0" << std::vector<int>{1, 1}
                                << std::vector<double>{1, 0, 0, 0, 1, 1, 0, 0};
    // The kind decides how many numbers an element takes: a point has four (kind and position), a
    // circle eight (kind, centre, normal, signed radius). Reading goes on from there, so a wrong
    // length would shift what follows.
    QTest::newRow("whole circle") << "2, 0,0,0, 0,0,1, 1.5" << std::vector<int>{2}
                                  << std::vector<double>{2, 0, 0, 0, 0, 0, 1, 1.5};
    QTest::newRow("arc") << "1,1,0,0, 2,0,0,0,0,0,1,-1, 1,0,1,0" << std::vector<int>{1, 2, 1}
                         << std::vector<double>{1, 1, 0, 0, 2, 0, 0, 0, 0, 0, 1, -1, 1, 0, 1, 0};
    // Kinds round to the nearest whole number, halves to the even one: 1.4 gives 1, 2.5 gives 2
    // and 3.5 gives 4. The rounded kind also fixes the length, so 2.5 takes the eight numbers of a
    // circle.
    QTest::newRow("kinds rounded")
        << "1.4,0,0,0, 2.5,0,0,0,0,0,1,1, 3.5,1,1,1" << std::vector<int>{1, 2, 4}
        << std::vector<double>{1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 1, 4, 1, 1, 1};
    // An element whose numbers run out is dropped and those before it are kept, with the object
    // still valid.
    QTest::newRow("ends inside a circle")
        << "1,0,0,0, 2,0,0,0,0,0" << std::vector<int>{1} << std::vector<double>{1, 0, 0, 0};
    QTest::newRow("ends inside a point")
        << "1,0,0,0, 1,5" << std::vector<int>{1} << std::vector<double>{1, 0, 0, 0};
  }
  void inkReadsItsElements() {
    QFETCH(QString, definition);
    QFETCH(std::vector<int>, kinds);
    QFETCH(std::vector<double>, value);
    objInk ink(QStringLiteral("I"));
    ink.setExpressionText(definition);
    drain();
    std::vector<int> got;
    for (const objInk::element_t &e : ink.elements)
      got.push_back(e.kind);
    QCOMPARE(got, kinds);
    bool ok = false;
    QCOMPARE(attribute(ink, "value", &ok), value);
    QVERIFY(ok);
    QCOMPARE(ink.position(), vector3());
  }

  void renderedIsOneSearchOfTheSortedList() {
    objPoint a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
    std::vector<objectParametric *> list{&a, &c};
    // The search relies on this order. std::less on void pointers gives a total order even for
    // unrelated objects, which a plain < does not promise; a list sorted otherwise could miss an
    // object that is in it.
    std::sort(list.begin(), list.end(), std::less<const void *>());
    QVERIFY(a.isRendered(list));
    QVERIFY(c.isRendered(list));
    QVERIFY(!b.isRendered(list));
  }
};

ORMO_TEST(tst_drawingobjects)
#include "tst_drawingobjects.moc"
