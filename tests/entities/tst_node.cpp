/*
 * Exercises objNode by editing a node, recomputing it and comparing what it reports: rounded
 * coordinates, the computed position, validity, groups, support, label and the block of optional
 * parts. Setters such as setPosition() change the coordinates at once, while the computed position
 * follows at a recompute, which drain() triggers through the shared entity updater and a few cases
 * trigger directly with recompute(). Checks placed before and after that step therefore test
 * different things, and moving one across it changes its meaning. Groups, supports and nodes are
 * locals of each case, but the updater is common to all of them, so it is emptied between cases.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/objdof.h"
#include "entities/objnode.h"
#include "expressions/absexpression.h"
#include "expressions/evaluator.h"

#include <cfloat>
#include <cmath>
#include <memory>

// QVariant has to know vector3 before it can be the type of a data column, as in
// computedPositionLagsUntilRecompute_data().
Q_DECLARE_METATYPE(vector3)

class tst_node : public QObject {
  Q_OBJECT

  static void drain() { entityUpdater().processPending(); }

private slots:
  // Qt Test calls this after each test function, and after each data row of one, even when a check
  // failed and the function returned early. Work still queued is thus not carried into the next
  // case.
  void cleanup() { drain(); }

  // Stored coordinates are multiples of 0.0001 and halves move away from zero: 0.00005 is half a
  // step and becomes 0.0001, and -0.00005 becomes -0.0001. 2.00005 has no exact binary form, yet
  // it must still count as a half.
  void coordinatesRoundToTenthMillimetre_data() {
    QTest::addColumn<double>("entered");
    QTest::addColumn<double>("stored");
    QTest::newRow("1.23456") << 1.23456 << 1.2346;
    QTest::newRow("half up") << 0.00005 << 0.0001;
    QTest::newRow("half down") << -0.00005 << -0.0001;
    QTest::newRow("2.00005") << 2.00005 << 2.0001;
    QTest::newRow("-2.00005") << -2.00005 << -2.0001;
  }
  void coordinatesRoundToTenthMillimetre() {
    QFETCH(double, entered);
    QFETCH(double, stored);
    objNode n(QStringLiteral("N1"));
    // The value enters z through the whole vector, and x and y through their own setters, so both
    // ways in are checked for the same rounding.
    n.setPosition(vector3(0, 0, entered));
    n.setX(entered);
    n.setY(entered);
    QCOMPARE(n.coordinates().x(), stored);
    QCOMPARE(n.coordinates().y(), stored);
    QCOMPARE(n.coordinates().z(), stored);
    drain();
    QCOMPARE(n.computedPosition().z(), stored);
  }

  void outOfRangeCoordinatesAreRefused_data() {
    QTest::addColumn<double>("entered");
    QTest::newRow("1e305") << 1e305;
    QTest::newRow("-1e305") << -1e305;
    // Just past the limit: counted in steps of 0.0001 this is 1.8e308, while the largest double is
    // about 1.797e308.
    QTest::newRow("1.8e304") << 1.8e304;
    QTest::newRow("DBL_MAX") << DBL_MAX;
    QTest::newRow("infinite") << double(INFINITY);
  }
  void outOfRangeCoordinatesAreRefused() {
    QFETCH(double, entered);
    objNode n(QStringLiteral("N1"));
    QVERIFY(n.setPosition(vector3(1, 2, 3)));
    QVERIFY(!n.setX(entered));
    QVERIFY(!n.setY(entered));
    QVERIFY(!n.setZ(entered));
    // One bad component refuses the whole vector. The zeros given for x and z must not be stored
    // either, which the next check shows by finding 1 and 3 still there.
    QVERIFY(!n.setPosition(vector3(0, entered, 0)));
    QCOMPARE(n.coordinates(), vector3(1, 2, 3));
    // A formula that puts the node out of range is not taken either.
    groupGroup g(QStringLiteral("G"));
    n.joinGroup(&g);
    // Seventeen significant digits carry a double through text and back unchanged.
    n.setExpressionText(QStringLiteral("%1,0,0").arg(entered, 0, 'g', 17));
    drain();
    QCOMPARE(n.computedPosition(), vector3(1, 2, 3));
    // An infinite value is written as a word and not as a number, so the range message is expected
    // for the finite rows only.
    if (std::isfinite(entered))
      QVERIFY(n.sanityMessages().contains(QStringLiteral("ERR:Position out of range")));
  }

  void formulaOffsetsAndRemoveParametricsFreezes() {
    groupGroup g(QStringLiteral("G"));
    objNode n(QStringLiteral("N1"));
    n.joinGroup(&g);
    n.setPosition(vector3(1, 0, 0));
    n.setExpressionText(QStringLiteral("2,3,4"));
    QVERIFY(n.hasExpression());
    // The formula is tied to the node in both directions: the expression names the node as its
    // owner, and the node's link lists the expression among its references. Both must be in place
    // for the recompute below to pick up the offset.
    QVERIFY(n.expression()->link->parametricOwned);
    QCOMPARE(n.expression()->owner, &n);
    QVERIFY(n.link->references.contains(n.expression()));
    drain();
    // The formula is an offset and not a replacement: (1,0,0) plus (2,3,4) gives (3,3,4), while
    // the entered coordinates stay as they were.
    QCOMPARE(n.computedPosition(), vector3(3, 3, 4));
    QCOMPARE(n.coordinates(), vector3(1, 0, 0));

    // Freezing writes the offset result into the coordinates and drops the expression along with
    // its reference. If the expression survived, the next recompute would add the offset a second
    // time and give (5,6,8).
    n.removeParametrics();
    QVERIFY(!n.hasExpression());
    QCOMPARE(n.coordinates(), vector3(3, 3, 4));
    QVERIFY(n.link->references.isEmpty());
    drain();
    QCOMPARE(n.computedPosition(), vector3(3, 3, 4));
  }

  void formulaOfOtherSizeIsIgnored_data() {
    QTest::addColumn<QString>("formula");
    QTest::newRow("scalar") << QStringLiteral("7");
    QTest::newRow("two") << QStringLiteral("1,2");
    // This formula has the right number of parts, but the first one fails. The two good parts must
    // not be applied alone, which would give y = 3 and z = 4.
    QTest::newRow("fails") << QStringLiteral("1/0,1,1");
  }
  void formulaOfOtherSizeIsIgnored() {
    QFETCH(QString, formula);
    groupGroup g(QStringLiteral("G"));
    objNode n(QStringLiteral("N1"));
    n.joinGroup(&g);
    n.setPosition(vector3(1, 2, 3));
    n.setExpressionText(formula);
    drain();
    QCOMPARE(n.computedPosition(), vector3(1, 2, 3));
  }

  // A formula that fails offsets the node no more: it stands at its
  // coordinates, as the same model read afresh puts it.
  void invalidFormulaLeavesTheCoordinatesAndInvalidates() {
    groupGroup g(QStringLiteral("G"));
    objNode n(QStringLiteral("N1"));
    n.joinGroup(&g);
    n.setPosition(vector3(1, 2, 3));
    n.setExpressionText(QStringLiteral("1,1,1"));
    // Sets up a working formula first, so that the failure below has an offset to take back:
    // (1,2,3) plus (1,1,1) is (2,3,4).
    drain();
    QVERIFY(n.isValid());
    QCOMPARE(n.computedPosition(), vector3(2, 3, 4));
    // The text is changed on the expression itself and not through the node, so the node has to
    // learn of it by way of the pending updates.
    n.expression()->setFormula(QStringLiteral("1/0,1,1"));
    drain();
    QCOMPARE(n.computedPosition(), vector3(1, 2, 3));
    QVERIFY(!n.isValid());
    // An empty text deletes the expression, and the cause of the invalid state goes with it: the
    // node is valid again without a recompute.
    n.setExpressionText(QString());
    QVERIFY(!n.hasExpression());
    QVERIFY(n.isValid());
  }

  void validityNeedsAGroupAndGatesPos() {
    objNode n(QStringLiteral("N1"));
    n.setPosition(vector3(1, 2, 3));
    drain();
    bool pack = false;
    // Three names lead to the same attribute 0. Matching is case-sensitive, so "Pos" is unknown
    // and gives -1.
    QCOMPARE(n.attributeIndex(QStringLiteral("pos"), &pack), 0);
    QCOMPARE(n.attributeIndex(QStringLiteral("value"), &pack), 0);
    QCOMPARE(n.attributeIndex(QStringLiteral("topoint"), &pack), 0);
    QCOMPARE(n.attributeIndex(QStringLiteral("Pos"), &pack), -1);
    QVERIFY(!pack);
    evaluatorStack_t stack;
    QVERIFY(!n.isValid());
    // A refused push must leave the stack empty; a caller would otherwise go on with a partial
    // value.
    QVERIFY(!n.pushAttribute(0, stack));
    QVERIFY(stack.isEmpty());
    groupGroup g(QStringLiteral("G"));
    // Joining a group is enough to make the node valid, with no recompute in between.
    n.joinGroup(&g);
    QVERIFY(n.pushAttribute(0, stack));
    QCOMPARE(stack.values, (std::vector<double>{1, 2, 3}));
    QCOMPARE(stack.tags, (std::vector<qint32>{1, 0, 2}));
    // Index 0 is the one attribute found above; index 1 is refused even though the node is now
    // valid.
    QVERIFY(!n.pushAttribute(1, stack));
  }

  void coincidenceIsABoxOfTwoToMinusTen() {
    objNode a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
    // The tolerance is 2^-10 = 0.0009765625 on each axis separately. This point is about 0.00156
    // away in a straight line, so a test on distance would reject it, but each of its offsets is
    // below the limit. The next point, with 0.001 on a single axis, is outside.
    b.setPosition(vector3(0.0009, 0.0009, 0.0009));
    c.setPosition(vector3(0.001, 0, 0));
    drain();
    QVERIFY(a.isCoincident(&b));
    QVERIFY(!a.isCoincident(&c));
    QVERIFY(a.canMergeWith(&b));
    objDOF fixed(QStringLiteral("F"));
    // Merging asks for more than coincidence: the supports must agree, so a support on one node
    // alone prevents it while the two remain coincident.
    b.setDOF(&fixed);
    QVERIFY(a.isCoincident(&b));
    QVERIFY(!a.canMergeWith(&b));
    b.setDOF(nullptr);
    groupGroup g(QStringLiteral("G"));
    // Group membership must agree as well: with a in g and b in no group the merge is refused, and
    // it is allowed again once b joins.
    a.joinGroup(&g);
    QVERIFY(!a.canMergeWith(&b));
    b.joinGroup(&g);
    QVERIFY(a.canMergeWith(&b));
  }

  void supportIsARepointableReference() {
    objNode n(QStringLiteral("N1")), other(QStringLiteral("N2"));
    objDOF d1(QStringLiteral("D1")), d2(QStringLiteral("D2"));
    n.setDOF(&d1);
    QVERIFY(d1.hasDependant(&n));
    QVERIFY(!n.replaceReferenceTo(&other, &n)); // only supports are repointed
    // Repointing must also move the back-reference: d1 forgets the node and d2 learns of it, or a
    // later change to d2 would not know its dependant.
    QVERIFY(n.replaceReferenceTo(&d1, &d2));
    QCOMPARE(n.dof, &d2);
    QVERIFY(!d1.hasDependant(&n));
    QVERIFY(d2.hasDependant(&n));
  }

  // The computed position follows the coordinates (offset by a formula) at
  // each recompute, and only then: between an edit and the recompute it stays
  // where it was, with or without a formula, and once the formula goes it is
  // the coordinates again.
  void computedPositionLagsUntilRecompute_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<vector3>("offset");
    QTest::newRow("plain") << QString() << vector3();
    QTest::newRow("formula") << QStringLiteral("1,0,-2") << vector3(1, 0, -2);
    // A formula that adds nothing is still a formula; it must give the same positions as the plain
    // row.
    QTest::newRow("zero formula") << QStringLiteral("0,0,0") << vector3();
  }
  void computedPositionLagsUntilRecompute() {
    QFETCH(QString, formula);
    QFETCH(vector3, offset);
    groupGroup g(QStringLiteral("G"));
    objNode n(QStringLiteral("N1"));
    n.joinGroup(&g);
    n.setPosition(vector3(1, 2, 3));
    QCOMPARE(n.computedPosition(), vector3()); // never recomputed yet
    if (!formula.isEmpty())
      n.setExpressionText(formula);
    drain();
    QCOMPARE(n.computedPosition(), vector3(1, 2, 3) + offset);
    n.setX(5);
    // Index 1 is y, and this setter skips the rounding, so 7.00001 is stored as given.
    n.setCoordinateExact(1, 7.00001);
    QCOMPARE(n.coordinates(), vector3(5, 7.00001, 3));
    QCOMPARE(n.computedPosition(), vector3(1, 2, 3) + offset);
    drain();
    // The sum is rounded at the recompute, even where the coordinate is not: y comes out as 7
    // while the coordinate still reads 7.00001.
    QCOMPARE(n.computedPosition(), roundedToTenthMillimetre(vector3(5, 7.00001, 3) + offset));
    n.setExpressionText(QString());
    drain();
    QCOMPARE(n.computedPosition(), vector3(5, 7, 3));
    n.setZ(9);
    QCOMPARE(n.computedPosition(), vector3(5, 7, 3));
    drain();
    QCOMPARE(n.computedPosition(), vector3(5, 7, 9));
    QCOMPARE(n.position(), n.computedPosition());
    // Unlike the setters, placeAt() brings the computed position along at once, so no drain()
    // comes before the check.
    n.placeAt(vector3(0.5, 0.25, 0.125));
    QCOMPARE(n.computedPosition(), vector3(0.5, 0.25, 0.125));
  }

  // Copying takes the computed position as it stands, whichever way each side
  // holds it, and the two stay apart afterwards.
  void copiedPositionIsIndependent_data() {
    QTest::addColumn<bool>("sourceFormula");
    QTest::addColumn<bool>("targetFormula");
    QTest::newRow("plain to plain") << false << false;
    QTest::newRow("formula to plain") << true << false;
    QTest::newRow("plain to formula") << false << true;
    QTest::newRow("formula to formula") << true << true;
  }
  void copiedPositionIsIndependent() {
    QFETCH(bool, sourceFormula);
    QFETCH(bool, targetFormula);
    groupGroup g(QStringLiteral("G"));
    objNode src(QStringLiteral("S")), copy(QStringLiteral("C"));
    src.joinGroup(&g);
    copy.joinGroup(&g);
    src.setPosition(vector3(1, 1, 1));
    copy.setPosition(vector3(4, 4, 4));
    if (sourceFormula)
      src.setExpressionText(QStringLiteral("0,2,0"));
    if (targetFormula)
      copy.setExpressionText(QStringLiteral("0,0,3"));
    drain();
    // With the source formula "0,2,0" the position is 1 + 2 = 3 in y. The target's own offset of 3
    // in z must not show in the result, whichever row is run.
    const vector3 expected = sourceFormula ? vector3(1, 3, 1) : vector3(1, 1, 1);
    copy.copyValuesFrom(&src);
    QCOMPARE(copy.computedPosition(), expected);
    // Moves the source and drops its formula after the copy. A position shared between the two
    // nodes would now turn into (8,8,8) in the copy as well.
    src.setPosition(vector3(8, 8, 8));
    src.setExpressionText(QString());
    drain();
    QCOMPARE(src.computedPosition(), vector3(8, 8, 8));
    QCOMPARE(copy.computedPosition(), expected);
    QCOMPARE(copy.coordinates(), vector3(1, 1, 1));
  }

  void copyValuesFromTakesEverything() {
    groupGroup g1(QStringLiteral("G1")), g2(QStringLiteral("G2"));
    objDOF d(QStringLiteral("D"));
    objNode src(QStringLiteral("S")), copy(QStringLiteral("C"));
    src.setPosition(vector3(1, 1, 1));
    src.setExpressionText(QStringLiteral("1,0,0"));
    src.setDOF(&d);
    src.joinGroup(&g2);
    copy.joinGroup(&g1);
    drain();
    copy.copyValuesFrom(&src);
    QCOMPARE(copy.expression()->formulaText(), QStringLiteral("1,0,0"));
    QCOMPARE(copy.computedPosition(), vector3(2, 1, 1));
    QCOMPARE(copy.dof, &d);
    // Groups are replaced and not merged: the copy ends in g2 alone, and g1 no longer lists it as
    // a dependant.
    QCOMPARE(copy.groups.size(), 1);
    QVERIFY(copy.groups.contains(&g2));
    QVERIFY(!g1.hasDependant(&copy));
  }

  void unlinkKeepsGroupSet() {
    groupGroup g(QStringLiteral("G"));
    objNode n(QStringLiteral("N"));
    n.joinGroup(&g);
    // Only the group's back-reference goes. The node keeps its own set, and that is what
    // relinkReferences() uses to register with the same group again.
    n.unlinkReferences();
    QVERIFY(!g.hasDependant(&n));
    QVERIFY(n.groups.contains(&g));
    n.relinkReferences();
    QVERIFY(g.hasDependant(&n));
  }

  void destroyedTargetsLeaveNoDanglingPointers() {
    objNode n(QStringLiteral("N"));
    // Held by pointer so that the support and the group can be destroyed while the node that
    // refers to them is still alive.
    auto d = std::make_unique<objDOF>(QStringLiteral("D"));
    auto g = std::make_unique<groupGroup>(QStringLiteral("G"));
    n.setDOF(d.get());
    n.joinGroup(g.get());
    d.reset();
    g.reset();
    QVERIFY(n.dof == nullptr);
    QVERIFY(n.groups.isEmpty());
  }

  // The formula, the name label and a computed position apart from the
  // coordinates share one block: it comes with the first of them and goes
  // with the last, and no part is lost while another comes or goes.
  // Steps: F formula "1,0,0", f no formula, L label rendered, I label
  // invalidated, X x = 5, x x = 1, R recompute. "holds" tells, step by step,
  // whether the block is held.
  void rarePartsComeAndGo_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("holds");
    // After "f" the formula is gone, but the computed position is still (2,2,3) against
    // coordinates of (1,2,3), so the block has to stay. The last R makes them equal and the block
    // goes.
    QTest::newRow("formula set, then removed") << "FRfR"
                                               << "1110";
    // With no recompute in between, the computed position never left the coordinates, so nothing
    // is left to hold once the formula goes.
    QTest::newRow("formula removed before a recompute") << "Ff"
                                                        << "10";
    // Invalidating marks the label as out of date but keeps its image, so the block remains, even
    // after a recompute.
    QTest::newRow("label rendered, then invalidated") << "LIR"
                                                      << "111";
    QTest::newRow("label outlives the formula") << "LFRfR"
                                                << "11111";
    QTest::newRow("formula outlives the label") << "FLIRfR"
                                                << "111111";
    QTest::newRow("formula stays while the node moves") << "FRXRxR"
                                                        << "111111";
    QTest::newRow("moved, then recomputed") << "XR"
                                            << "10";
    // Coming back to x = 1 makes the coordinates equal the computed position again, which frees
    // the block without any recompute.
    QTest::newRow("moved back before a recompute") << "Xx"
                                                   << "10";
    QTest::newRow("moved with a label") << "LXR"
                                        << "111";
  }
  void rarePartsComeAndGo() {
    QFETCH(QString, steps);
    QFETCH(QString, holds);
    QCOMPARE(steps.size(), holds.size());
    groupGroup g(QStringLiteral("G"));
    objNode n(QStringLiteral("N1"));
    n.joinGroup(&g);
    n.setPosition(vector3(1, 2, 3));
    // Brings the computed position to the coordinates, so that each row starts with no block.
    drain();
    QVERIFY(!n.holdsRareParts());
    // These variables are a small model of the node: each step updates them beside the real call,
    // and after the step all of the node's answers are compared with them. A new step letter needs
    // both halves.
    bool formula = false, rendered = false, labelValid = false;
    vector3 coords(1, 2, 3), computed = coords;
    for (int i = 0; i < steps.size(); ++i) {
      switch (steps[i].toLatin1()) {
      case 'F':
        n.setExpressionText(QStringLiteral("1,0,0"));
        formula = true;
        break;
      case 'f':
        n.setExpressionText(QString());
        formula = false;
        break;
      case 'L':
        n.renderLabelImage(nullptr);
        // No step sets rendered back to false, since the image outlives invalidation.
        rendered = labelValid = true;
        break;
      case 'I':
        n.invalidateLabel();
        labelValid = false;
        break;
      case 'X':
      case 'x':
        coords.x() = steps[i] == QLatin1Char('X') ? 5 : 1;
        n.setX(coords.x());
        break;
      case 'R':
        n.recompute();
        computed = coords + (formula ? vector3(1, 0, 0) : vector3());
        // A recompute makes the label out of date, even when the position did not change.
        labelValid = false;
        break;
      }
      // Names the failing step by index and letter, such as "2 f", because the row name alone
      // would not tell where in the sequence it went wrong.
      const QByteArray at = QByteArray::number(i) + " " + QByteArray(1, steps[i].toLatin1());
      QVERIFY2(n.holdsRareParts() == (holds[i] == QLatin1Char('1')), at);
      QVERIFY2(n.hasExpression() == formula, at);
      QVERIFY2(n.expressionText() == (formula ? QStringLiteral("1,0,0") : QString()), at);
      QVERIFY2(n.label().valid() == labelValid, at);
      QVERIFY2(n.label().image().isNull() == !rendered, at);
      QVERIFY2(n.coordinates() == coords, at);
      QVERIFY2(n.computedPosition() == computed, at);
      // The position is stored apart only while it differs from the coordinates, with or without a
      // formula.
      QVERIFY2(n.holdsComputedPosition() == (computed != coords), at);
    }
    // The loop recomputes the node directly, so updates queued by the setters are run here, while
    // the node and its group still exist.
    drain();
  }

  // A new node reads as the origin until its first recompute, at no cost of
  // a block, however the block comes and goes meanwhile; a copy takes that
  // state too.
  void notYetComputedCostsNoBlock() {
    groupGroup g(QStringLiteral("G"));
    objNode n(QStringLiteral("N1"));
    n.joinGroup(&g);
    n.setPosition(vector3(1, 2, 3));
    n.setX(4);
    QVERIFY(!n.holdsRareParts());
    QCOMPARE(n.computedPosition(), vector3());
    // The formula and the label bring the block into being, but that must not turn the "not
    // computed" state into a stored position: the node still reads as the origin.
    n.setExpressionText(QStringLiteral("0,1,0"));
    n.renderLabelImage(nullptr);
    QVERIFY(n.holdsRareParts());
    QVERIFY(!n.holdsComputedPosition());
    QCOMPARE(n.computedPosition(), vector3());
    objNode copy(QStringLiteral("N2"));
    copy.joinGroup(&g);
    copy.setPosition(vector3(7, 7, 7));
    n.recompute();
    copy.recompute();
    QCOMPARE(copy.computedPosition(), vector3(7, 7, 7));
    objNode fresh(QStringLiteral("N3"));
    // The source was never recomputed, so the copy falls back from (7,7,7) to the origin and gives
    // up its block.
    copy.copyValuesFrom(&fresh);
    QVERIFY(!copy.holdsRareParts());
    QCOMPARE(copy.computedPosition(), vector3());
    QCOMPARE(n.computedPosition(), vector3(4, 3, 3));
    // Before this the position is (4,2,3) plus (0,1,0), that is (4,3,3); without the formula the
    // next recompute returns it to (4,2,3).
    n.setExpressionText(QString());
    n.recompute();
    QCOMPARE(n.computedPosition(), vector3(4, 2, 3));
    QVERIFY(n.holdsRareParts()); // the label's source stays
    QCOMPARE(n.expression(), nullptr);
    drain();
  }

  void tooltipAndLabel() {
    groupGroup g1(QStringLiteral("G1")), g2(QStringLiteral("G2"));
    objDOF d(QStringLiteral("Fix"));
    objNode n(QStringLiteral("N1"));
    n.setPosition(vector3(1, 2.5, -3));
    n.setDOF(&d);
    n.joinGroup(&g1);
    n.joinGroup(&g2);
    drain();
    const QString html = n.entityInfoHtml(0);
    QVERIFY(
        html.startsWith(QStringLiteral("<b><u>Node : N1</u></b><br>( 1.000, 2.500, -3.000 )m<br>"
                                       "<b><u>DOF : Fix</u></b>")));
    QVERIFY(html.contains(QStringLiteral("<hr>")));
    // The order of the groups in the tooltip is not fixed, so both are accepted.
    QVERIFY(html.endsWith(QStringLiteral("G1<br>G2")) || html.endsWith(QStringLiteral("G2<br>G1")));
    QCOMPARE(n.pickLabel(0), QStringLiteral("Node : N1"));
    QVERIFY(!n.label().valid());
    n.renderLabelImage(nullptr);
    QVERIFY(n.label().valid());
    QVERIFY(n.label().width() > 2);
    // The corner shows the background: white with an alpha of 0x66, which is 102 of 255 or 40
    // percent.
    QCOMPARE(n.label().image().pixel(0, 0), 0x66FFFFFFu);
    QCOMPARE(n.position(), n.computedPosition());
    n.setX(5);
    drain();
    QVERIFY(!n.label().valid());
    QVERIFY(!n.label().image().isNull()); // the source stays until re-rendered
    object::pickDetail_t detail;
    // Filled with a value other than zero, so that the zeros found afterwards must have been
    // written by pickDetail().
    detail.fill(7);
    n.pickDetail(detail);
    for (double v : detail)
      QCOMPARE(v, 0.0);
    // With a support, either flag alone shows the node; without one, the second flag alone does
    // not.
    QVERIFY(n.isShown(true, false));
    QVERIFY(n.isShown(false, true));
    n.setDOF(nullptr);
    QVERIFY(!n.isShown(false, true));
  }
};

ORMO_TEST(tst_node)
#include "tst_node.moc"
