/*
 * Checks loads, settlements, lacks of fit and thermal effects, and the loadcases they join, on one
 * member between two nodes that is built anew for each test. A setter stores the entered value,
 * rounded where the kind needs it; a recompute adds the numbers of the formula and yields the
 * computed value. Tests therefore recompute, or process the update queue, before reading computed
 * values. Other tests follow the links: a load keeps a set of loadcases, while the loadcase lists
 * the load by kind and as a dependant.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "expr_document.h"
#include "expressions/absexpression.h"
#include "expressions/evaluator.h"

#include <QFont>
#include <QImage>

#include <functional>
#include <memory>

class tst_loads : public QObject {
  Q_OBJECT
  std::unique_ptr<exprTestDocument> doc;
  // The loads of a test are its own locals and refer to these entities, so they are gone before
  // cleanup() releases what they point to.
  std::unique_ptr<groupLoadcase> lc;
  std::unique_ptr<objNode> a, b;
  std::unique_ptr<objMember> m;

  // The member A (0,0,0) to B (length,0,0), with defined axes.
  void placeMember(double length) {
    // B is recomputed before the member, whose length and axes come from the positions of its
    // nodes.
    b->setPosition(vector3(length, 0, 0));
    b->recompute();
    m->recompute();
  }

  static std::vector<double> attribute(const abstractEntity &e, const char *name, bool *ok) {
    evaluatorStack_t s;
    // An unknown name gives a negative index, which skips the push and sets ok to false with no
    // values returned.
    const int i = e.attributeIndex(QLatin1String(name), nullptr);
    *ok = i >= 0 && e.pushAttribute(i, s);
    return s.values;
  }

private slots:
  // Runs before each test and data row. The result is a member of length 5 along x, with both
  // nodes set before the axes are worked out.
  void init() {
    doc = std::make_unique<exprTestDocument>();
    lc = std::make_unique<groupLoadcase>(QStringLiteral("LC1"));
    a = std::make_unique<objNode>(QStringLiteral("A"));
    b = std::make_unique<objNode>(QStringLiteral("B"));
    m = std::make_unique<objMember>(QStringLiteral("M1"));
    m->setNodeA(a.get());
    m->setNodeB(b.get());
    // The z direction is not parallel to the member, so it can fix the local axes; the x direction
    // would not.
    m->setAxis(memberAxis_t{memberAxis_t::modeZ, nullptr});
    placeMember(5);
  }
  // The loadcase goes first, then the member before its nodes, and the document last. The queue is
  // processed at the end so that nothing is left for the next test.
  void cleanup() {
    lc.reset();
    m.reset();
    a.reset();
    b.reset();
    doc.reset();
    entityUpdater().processPending();
  }

  void nodeLoadValuesAndFormula_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("fx");
    QTest::addColumn<double>("mz");
    QTest::newRow("none") << QString() << 2.0 << 0.0;
    // The formula adds to the entered 2: 2.4 rounds to 2, and the moment 10.6 rounds to 11.
    QTest::newRow("six") << QStringLiteral("0.4,0,0,0,0,10.6") << 2.0 << 11.0;
    // Here 2 + 0.5 rounds up to 3.
    QTest::newRow("six rounding up") << QStringLiteral("0.5,0,0,0,0,0") << 3.0 << 0.0;
    // With five or seven numbers the formula adds nothing: the 100 must not show up in the force.
    QTest::newRow("five") << QStringLiteral("100,0,0,0,0") << 2.0 << 0.0;
    QTest::newRow("seven") << QStringLiteral("100,0,0,0,0,0,0") << 2.0 << 0.0;
  }
  void nodeLoadValuesAndFormula() {
    QFETCH(QString, formula);
    QFETCH(double, fx);
    QFETCH(double, mz);
    objNodeLoad load(QStringLiteral("L1"));
    load.setLinear(vector3(1.5, -1.5, 0.4));
    // Forces are stored as whole numbers, with halves going away from zero: 1.5 gives 2 and -1.5
    // gives -2.
    QCOMPARE(load.linear(), vector3(2, -2, 0));
    load.setExpressionText(formula);
    load.recompute();
    QCOMPARE(load.computedLinear().x(), fx);
    QCOMPARE(load.computedMoment().z(), mz);
  }

  // A formula whose count of numbers the item ignores fails, and says the
  // count the item takes; the right count evaluates as ever.
  void formulaCountIsChecked_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("failure"); // empty: the values are used
    const QString sixLoad = "Needs 6 numbers (Fx, Fy, Fz, Mx, My, Mz), not ";
    QTest::newRow("node, 3") << "node"
                             << "1,2,3"
                             << "";
    QTest::newRow("node, 2") << "node"
                             << "1,2"
                             << "Needs 3 numbers (x, y, z), not 2";
    QTest::newRow("node load, 6") << "nodeload"
                                  << "1000,0,0,0,0,0"
                                  << "";
    // The braces hold three numbers, so the item counts the numbers they yield and not the terms
    // of the formula.
    QTest::newRow("node load, a node's 3") << "nodeload"
                                           << "{2*2,0,0}" << sixLoad + "3";
    QTest::newRow("node load, 1") << "nodeload"
                                  << "5" << sixLoad + "1";
    QTest::newRow("settlement, 3") << "settlement"
                                   << "1,2,3"
                                   << "Needs 6 numbers (Dx, Dy, Dz, Rx, Ry, Rz), not 3";
    QTest::newRow("member load, 8") << "distload"
                                    << "1,2,3,4,5,6,7,8"
                                    << "";
    // The two further numbers are the positions, of which one may be negative.
    QTest::newRow("member load, 10") << "distload"
                                     << "0,0,0,0,0,0,0,0,2,-0.5"
                                     << "";
    QTest::newRow("member load, 6")
        << "distload"
        << "1,2,3,4,5,6"
        << "Needs 8 or 10 numbers (x, y, z, torsion at A; the same at B; then the start and "
           "end positions), not 6";
    QTest::newRow("lack of fit, 3") << "lof"
                                    << "1,2,3"
                                    << "Needs 2 numbers (delta, fraction), not 3";
    QTest::newRow("thermal, 4") << "thermal"
                                << "1,2,3,4"
                                << "";
    QTest::newRow("thermal, 2") << "thermal"
                                << "1,2"
                                << "Needs 4 numbers (ta, tb, dtmajor, dtminor), not 2";
  }
  void formulaCountIsChecked() {
    QFETCH(QString, kind);
    QFETCH(QString, formula);
    QFETCH(QString, failure);
    std::unique_ptr<object> item;
    if (kind == QLatin1String("node"))
      item = std::make_unique<objNode>(QStringLiteral("N"));
    else if (kind == QLatin1String("nodeload"))
      item = std::make_unique<objNodeLoad>(QStringLiteral("L"));
    else if (kind == QLatin1String("settlement"))
      item = std::make_unique<objSettlement>(QStringLiteral("S"));
    else if (kind == QLatin1String("distload"))
      item = std::make_unique<objDistLoad>(QStringLiteral("D"));
    else if (kind == QLatin1String("lof"))
      item = std::make_unique<objLOF>(QStringLiteral("F"));
    else
      item = std::make_unique<objThermal>(QStringLiteral("T"));
    // Setting the text queues the evaluation; the validity is read after the queue has been
    // processed.
    item->setExpressionText(formula);
    entityUpdater().processPending();
    // The pointer is used again below after the text has changed, so the item has to keep the same
    // expression object.
    const absExpression *e = item->expression();
    QVERIFY(e);
    QCOMPARE(e->isValid(), failure.isEmpty());
    QCOMPARE(item->isExpressionValid(), failure.isEmpty());
    // A failed expression shows the reason in place of its value.
    if (!failure.isEmpty())
      QCOMPARE(e->valueText(), failure);
    // Mended to the count the item takes, the formula holds again.
    if (kind == QLatin1String("nodeload")) {
      // The braces give three numbers and the rest three more, six in all. The entered force is
      // zero, so x is 2*2 = 4.
      item->setExpressionText(QStringLiteral("{2*2,0,0},0,0,0"));
      entityUpdater().processPending();
      QVERIFY(e->isValid());
      QCOMPARE(static_cast<objNodeLoad *>(item.get())->computedLinear().x(), 4.0);
    }
  }

  // The computed values follow the entered ones (offset by a formula) at each
  // recompute and only then; once the formula goes they are the entered
  // values again. A copy takes them as they stand and keeps them.
  void nodeLoadComputedValuesLagUntilRecompute_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("dx");
    QTest::newRow("plain") << QString() << 0.0;
    QTest::newRow("formula") << QStringLiteral("5,0,0,0,0,0") << 5.0;
  }
  void nodeLoadComputedValuesLagUntilRecompute() {
    QFETCH(QString, formula);
    QFETCH(double, dx);
    objNodeLoad load(QStringLiteral("L1"));
    load.setLinear(vector3(1, 2, 3));
    // Entered values do not show in the computed ones before the first recompute, which read zero
    // until then.
    QCOMPARE(load.computedLinear(), vector3()); // never recomputed yet
    if (!formula.isEmpty())
      load.setExpressionText(formula);
    load.recompute();
    // With the formula x is 1 + 5 = 6, without it 1; y and z are the entered ones in both rows.
    QCOMPARE(load.computedLinear(), vector3(1 + dx, 2, 3));
    load.setMoment(vector3(0, 0, 7));
    QCOMPARE(load.computedMoment(), vector3());
    QCOMPARE(load.computedLinear(), vector3(1 + dx, 2, 3));
    load.recompute();
    QCOMPARE(load.computedMoment(), vector3(0, 0, 7));

    objNodeLoad copy(QStringLiteral("L2"));
    // Copied without a recompute of its own, the copy must already show 6 in the formula row while
    // its entered x is 1.
    copy.copyValuesFrom(&load);
    QCOMPARE(copy.computedLinear(), vector3(1 + dx, 2, 3));
    // Neither the removed formula nor the new entry shows before the recompute, which then gives
    // the plain entered values.
    load.setExpressionText(QString());
    load.setLinear(vector3(4, 4, 4));
    QCOMPARE(load.computedLinear(), vector3(1 + dx, 2, 3));
    load.recompute();
    QCOMPARE(load.computedLinear(), vector3(4, 4, 4));
    QCOMPARE(load.computedMoment(), vector3(0, 0, 7));
    // The copy has values of its own, so the later changes to its source leave it as it was.
    QCOMPARE(copy.computedLinear(), vector3(1 + dx, 2, 3));
    QCOMPARE(copy.linear(), vector3(1, 2, 3));
    QVERIFY(!copy.valueLabel(0).valid());
  }

  // A node load's formula, name label, value labels and computed values
  // apart from the entered ones share one block: it comes with the first of
  // them and goes with the last, and no part is lost meanwhile. Steps: F
  // formula "5,0,0,0,0,0", f no formula, L name label, V value label of
  // slot 0, X force (1,2,3), x force (2,2,3), R recompute. "holds" tells,
  // step by step, whether the block is held.
  void nodeLoadRarePartsComeAndGo_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("holds");
    // After f the block stays, as the computed (6,2,3) still differs from the entered (1,2,3). The
    // last R makes them equal, and the block goes.
    QTest::newRow("formula set, then removed") << "FRfR"
                                               << "1110";
    // No recompute took the formula in, so the computed values still equal the entered ones and
    // nothing holds the block.
    QTest::newRow("formula removed before a recompute") << "Ff"
                                                        << "10";
    QTest::newRow("value label outlives the formula") << "FRVfR"
                                                      << "11111";
    QTest::newRow("name label outlives the formula") << "LFRfR"
                                                     << "11111";
    QTest::newRow("changed, then recomputed") << "xR"
                                              << "10";
    // The x step makes entered 2 and computed 1 differ; X makes them equal again, so the block
    // goes without a recompute.
    QTest::newRow("changed back before a recompute") << "xX"
                                                     << "10";
    QTest::newRow("value label while values change") << "VxR"
                                                     << "111";
  }
  void nodeLoadRarePartsComeAndGo() {
    QFETCH(QString, steps);
    QFETCH(QString, holds);
    // Each step letter is paired with one flag by index below, so the strings have to be equally
    // long.
    QCOMPARE(steps.size(), holds.size());
    objNodeLoad load(QStringLiteral("L1"));
    load.setLinear(vector3(1, 2, 3));
    // Without this the load would still count as not computed; now computed equals entered and no
    // block is needed.
    load.recompute();
    QVERIFY(!load.holdsRareParts());
    // These variables mirror what the load should hold. Each step changes the load and the mirror
    // together, and the checks after it compare the two.
    bool formula = false, named = false, valued = false;
    vector3 entered(1, 2, 3), computed = entered;
    QImage pixels(3, 2, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    for (int i = 0; i < steps.size(); ++i) {
      switch (steps[i].toLatin1()) {
      case 'F':
        load.setExpressionText(QStringLiteral("5,0,0,0,0,0"));
        formula = true;
        break;
      case 'f':
        load.setExpressionText(QString());
        formula = false;
        break;
      case 'L':
        load.renderNameLabel(QFont(), Qt::black);
        named = true;
        break;
      case 'V':
        load.valueLabelToRender(0).setImage(pixels);
        valued = true;
        break;
      case 'X':
      case 'x':
        entered.x() = steps[i] == QLatin1Char('X') ? 1 : 2;
        load.setLinear(entered);
        break;
      case 'R':
        load.recompute();
        // The mirror takes the formula in at this step alone, just as the load does.
        computed = entered + (formula ? vector3(5, 0, 0) : vector3());
        break;
      }
      // Names the step in a failure message, for example "2 f" for the third step.
      const QByteArray at = QByteArray::number(i) + " " + QByteArray(1, steps[i].toLatin1());
      QVERIFY2(load.holdsRareParts() == (holds[i] == QLatin1Char('1')), at);
      QVERIFY2(load.hasExpression() == formula, at);
      QVERIFY2(load.label().image().isNull() == !named, at);
      QVERIFY2(load.valueLabel(0).image().isNull() == !valued, at);
      QVERIFY2(load.linear() == entered, at);
      QVERIFY2(load.computedLinear() == computed, at);
      // Computed values are held apart just while they differ from the entered ones.
      QVERIFY2(load.holdsComputedValues() == (computed != entered), at);
    }
    entityUpdater().processPending();
  }

  // A new load reads zero until its first recompute, at no cost of a block,
  // however the block comes and goes meanwhile.
  void nodeLoadNotYetComputedCostsNoBlock() {
    objNodeLoad load(QStringLiteral("L1"));
    load.setLinear(vector3(1, 2, 3));
    // Entered (1,2,3) and computed zero differ here, yet no block is taken: being not yet computed
    // must be known without one.
    QVERIFY(!load.holdsRareParts());
    load.setExpressionText(QStringLiteral("1,0,0,0,0,0"));
    QVERIFY(load.holdsRareParts());
    // The formula was the one part in the block, so the block goes, and the load must still read
    // zero afterwards.
    load.setExpressionText(QString());
    QVERIFY(!load.holdsRareParts());
    QCOMPARE(load.computedLinear(), vector3());
    load.recompute();
    QCOMPARE(load.computedLinear(), vector3(1, 2, 3));
    QVERIFY(!load.holdsRareParts());
    // After this the computed force reads zero again, as in a new load, and still no block is
    // held.
    load.initFields();
    QCOMPARE(load.computedLinear(), vector3());
    QVERIFY(!load.holdsRareParts());
    entityUpdater().processPending();
  }

  void loadsNeedAReferenceAndALoadcase() {
    objNodeLoad nl(QStringLiteral("L1"));
    objSettlement st(QStringLiteral("S1"));
    objLOF lof(QStringLiteral("F1"));
    objThermal th(QStringLiteral("T1"));
    objDistLoad dl(QStringLiteral("D1"));
    nl.setNode(a.get());
    st.setNode(a.get());
    lof.setMember(m.get());
    th.setMember(m.get());
    dl.setMember(m.get());
    // Starts as true so that the false checked below must come from the call.
    bool ok = true;
    for (const abstractEntity *e :
         std::initializer_list<const abstractEntity *>{&nl, &st, &lof, &th, &dl}) {
      // The node or member is set but no loadcase is joined, which makes the load invalid and its
      // attributes unreadable.
      QVERIFY(!e->isValid());
      QVERIFY(attribute(*e, "value", &ok).empty());
      QVERIFY(!ok);
    }
    nl.joinLoadcase(lc.get());
    dl.joinLoadcase(lc.get());
    QVERIFY(nl.isValid());
    QVERIFY(dl.isValid());
    // Local axes need a member with defined axes, which init() has provided.
    dl.localAxes = true;
    QVERIFY(dl.isValid());
    m->setAxis(memberAxis_t{memberAxis_t::modeX, nullptr}); // along the member: no axes
    // The member takes up the axis setting at its recompute; the load then finds no axes to be
    // local to.
    m->recompute();
    QVERIFY(!dl.isValid());
    // A load in global axes does not need those of the member, so the same member will do.
    dl.localAxes = false;
    QVERIFY(dl.isValid());
  }

  void nodeLoadToolTip() {
    objNodeLoad load(QStringLiteral("L1"));
    load.setLinear(vector3(12345, 0, -500));
    load.recompute();
    QString tip = load.entityInfoHtml(0);
    // With no node set the tooltip says undefined, escaped for HTML, and with no loadcase nothing
    // follows the rule.
    QVERIFY(tip.contains(QStringLiteral("&lt;undefined&gt;")));
    QVERIFY(tip.endsWith(QStringLiteral("</pre><hr>")));
    load.setNode(a.get());
    load.joinLoadcase(lc.get());
    tip = load.entityInfoHtml(0);
    // Forces are entered in N and shown in kN with three decimals, padded to line up: 12345 gives
    // 12.345.
    QVERIFY(tip.contains(QStringLiteral("Node A<pre>Fx:   12.345 kN<br>Fy:    0.000 kN<br>"
                                        "Fz:   -0.500 kN<br>Mx:    0.000 kNm")));
    QVERIFY(tip.endsWith(QStringLiteral("</pre><hr>LC1")));
    objSettlement st(QStringLiteral("S1"));
    st.setOffset(vector3(0.0123456789, 0, 0));
    // An offset is rounded to six decimals in metres, so the tooltip in mm shows 12.346.
    QCOMPARE(st.offset.x(), 0.012346);
    st.recompute();
    QVERIFY(st.entityInfoHtml(0).contains(QStringLiteral("<pre>Dx:   12.346 mm<br>")));
  }

  void distLoadSwapsEnds_data() {
    QTest::addColumn<bool>("local");
    QTest::addColumn<vector3>("newA");
    QTest::addColumn<vector3>("newB");
    // Reversing the member turns its local x and z around but not y, so in local axes the ends
    // trade loads and these two change sign. In global axes they just trade.
    QTest::newRow("local") << true << vector3(-4000, 5000, -6000) << vector3(-1000, 2000, -3000);
    QTest::newRow("global") << false << vector3(4000, 5000, 6000) << vector3(1000, 2000, 3000);
  }
  void distLoadSwapsEnds() {
    QFETCH(bool, local);
    QFETCH(vector3, newA);
    QFETCH(vector3, newB);
    objDistLoad d(QStringLiteral("D1"));
    d.setMember(m.get());
    d.localAxes = local;
    d.setLinearA(vector3(1000, 2000, 3000));
    d.setLinearB(vector3(4000, 5000, 6000));
    d.setTorsionA(10);
    d.setTorsionB(20);
    d.from = 1;
    d.to = 2;
    d.shape = 2;
    d.setExpressionText(QStringLiteral("1,2,3,4,5,6,7,8"));
    d.swapEnds();
    QCOMPARE(d.linearA, newA);
    QCOMPARE(d.linearB, newB);
    // Torsion changes sign and end in both rows: B had 20, so A gets -20.
    QCOMPARE(d.torsionA, -20.0);
    QCOMPARE(d.torsionB, -10.0);
    QCOMPARE(d.from, 2.0);
    QCOMPARE(d.to, 1.0);
    QCOMPARE(d.shape, 3);
    // The formula cannot be reordered as text, so it is wrapped in a swap. Swapping again takes
    // the wrapper off instead of nesting a second one.
    QCOMPARE(d.expressionText(), QStringLiteral("mload:swap(1,2,3,4,5,6,7,8)"));
    d.swapEnds();
    QCOMPARE(d.linearA, vector3(1000, 2000, 3000));
    QCOMPARE(d.expressionText(), QStringLiteral("1,2,3,4,5,6,7,8"));
  }

  // "mload:swap(" negates the axial and minor components only for a load in
  // local axes; a named expression is global.
  void mloadSwapFollowsTheOwner() {
    absExpression named;
    named.setFormula(QStringLiteral("mload:swap(1,2,3,4,5,6,7,8)"));
    // The four numbers of B come first, then those of A, with both torsions negated.
    QCOMPARE(named.values(), std::vector<double>({5, 6, 7, -8, 1, 2, 3, -4}));
    objDistLoad d(QStringLiteral("D1"));
    d.setMember(m.get());
    d.localAxes = true;
    d.setExpressionText(QStringLiteral("mload:swap(1,2,3,4,5,6,7,8)"));
    d.recompute();
    // The entered loads are zero, so the computed ones are the formula alone: A gets B's 5, 6, 7
    // with x and z negated.
    QCOMPARE(d.computedLinearA, vector3(-5, 6, -7));
    QCOMPARE(d.computedTorsionA, -8.0);
    QCOMPARE(d.computedLinearB, vector3(-1, 2, -3));
  }

  void distLoadPositions() {
    objDistLoad d(QStringLiteral("D1"));
    d.setMember(m.get());
    placeMember(8);
    // A negative position is a fraction of the length, here a quarter; a positive one is a
    // distance.
    d.from = -0.25;
    d.to = 2;
    d.recompute();
    QCOMPARE(d.computedFrom, -0.25);
    QCOMPARE(d.computedTo, 2.0);
    placeMember(1.5);
    d.recompute();
    QCOMPARE(d.computedFrom, -0.25); // relative follows the length
    QCOMPARE(d.computedTo, 1.5);     // absolute clamps to it
    // Ten formula numbers add positions; a negative one makes it relative.
    placeMember(4);
    // The entered positions are cleared, as the numbers of the formula would be added to them.
    d.from = 0;
    d.to = 0;
    d.setExpressionText(QStringLiteral("0,0,0,0,0,0,0,0,2,-0.5"));
    d.recompute();
    QCOMPARE(d.computedFrom, 2.0);
    QCOMPARE(d.computedTo, -0.5);
    // The distance becomes a negative fraction of the length: 2 of 4 is -0.5. Beyond the end it
    // stops at -1, as with 6 of 4 or an entered -1.5.
    QCOMPARE(d.storedPosition(2, 4, true), -0.5);
    QCOMPARE(d.storedPosition(6, 4, true), -1.0);
    QCOMPARE(d.storedPosition(-1.5, 4, true), -1.0);
    // With a length of zero there is no fraction to form, so the distance stays as it is.
    QCOMPARE(d.storedPosition(2, 0, true), 2.0);
  }

  void replacedMemberRepoints() {
    objNode c(QStringLiteral("C"));
    objMember reversed(QStringLiteral("M2"));
    // Runs from B to A, against the member it replaces, so a load moved to it has to swap its ends
    // to stay where it was.
    reversed.setNodeA(b.get());
    reversed.setNodeB(a.get());
    reversed.recompute();
    objDistLoad d(QStringLiteral("D1"));
    d.setMember(m.get());
    d.setLinearA(vector3(1, 0, 0));
    objThermal t(QStringLiteral("T1"));
    t.setMember(m.get());
    t.setTa(10);
    objLOF f(QStringLiteral("F1"));
    f.setMember(m.get());
    f.setDelta(0.002);
    QVERIFY(d.replaceReferenceTo(m.get(), &reversed));
    QVERIFY(t.replaceReferenceTo(m.get(), &reversed));
    QVERIFY(f.replaceReferenceTo(m.get(), &reversed));
    QCOMPARE(d.member, &reversed);
    // The load from end A is now at end B, as is the temperature, whereas the lack of fit has no
    // ends to swap.
    QCOMPARE(d.linearB, vector3(1, 0, 0));
    QCOMPARE(t.tb, 10.0);
    QCOMPARE(f.delta, 0.002);
    // The load does not refer to c, so nothing is replaced and the call says so.
    QVERIFY(!d.replaceReferenceTo(&c, a.get()));
  }

  void lackOfFitAndThermalValues() {
    objLOF f(QStringLiteral("F1"));
    f.setMember(m.get());
    f.setDelta(0.00204);
    f.setFraction(0.00104);
    QCOMPARE(f.delta, 0.002);
    QCOMPARE(f.fraction, 0.001);
    f.joinLoadcase(lc.get());
    f.recompute();
    QVERIFY(f.entityInfoHtml(0).contains(QStringLiteral("<br>Lack of fit: 7.0 mm<hr>LC1")));
    bool ok = false;
    // The fraction is taken of the member's length: 0.002 + 0.001 * 5 = 0.007.
    QCOMPARE(attribute(f, "total", &ok), std::vector<double>({0.007}));
    f.setExpressionText(QStringLiteral("1,2,3"));
    // Three numbers are the wrong count for a lack of fit, so the entered delta stays without an
    // addition.
    f.recompute();
    QCOMPARE(f.computedDelta, 0.002);

    objThermal t(QStringLiteral("T1"));
    t.setMember(m.get());
    t.joinLoadcase(lc.get());
    t.setTa(10.04);
    t.setTb(20);
    t.setDtmajor(5);
    t.setDtminor(3);
    QCOMPARE(t.ta, 10.0);
    t.recompute();
    // The mean of the two temperatures, (10 + 20) / 2; the entered 10.04 was rounded to 10 before.
    QCOMPARE(attribute(t, "mean", &ok), std::vector<double>({15}));
    t.setExpressionText(QStringLiteral("1,2,3,4"));
    t.swapEnds();
    QCOMPARE(t.ta, 20.0);
    QCOMPARE(t.tb, 10.0);
    QCOMPARE(t.dtmajor, 5.0);
    // The ends trade temperatures and the minor gradient changes sign; the major one is the same
    // seen from either end.
    QCOMPARE(t.dtminor, -3.0);
    QCOMPARE(t.expressionText(), QStringLiteral("thermal:swap(1,2,3,4)"));
    t.recompute();
    QCOMPARE(t.computedTa, 22.0); // 20 + swapped 2
    // The swapped formula gives 2, 1, 3, -4, so this is -3 - 4.
    QCOMPARE(t.computedDtminor, -7.0);
    t.swapEnds();
    QCOMPARE(t.expressionText(), QStringLiteral("1,2,3,4"));
  }

  // Copies made by drops and transformations must propagate and redraw.
  void copiesAreMarkedChanged() {
    objLOF f(QStringLiteral("F1")), g(QStringLiteral("F2"));
    objThermal t(QStringLiteral("T1")), u(QStringLiteral("T2"));
    f.setMember(m.get());
    f.joinLoadcase(lc.get());
    t.setMember(m.get());
    t.joinLoadcase(lc.get());
    // Clears the marks left by building and joining, so that a pending mark seen below comes from
    // the copying.
    entityUpdater().processPending();
    g.copyValuesFrom(&f);
    u.copyValuesFrom(&t);
    QVERIFY(g.link->pending);
    QVERIFY(u.link->pending);
    // A copy takes over the member and the loadcases, and it enters itself in the lists of the
    // loadcase.
    QCOMPARE(g.member, m.get());
    QVERIFY(lc->lackOfFits.contains(&g));
    QVERIFY(lc->thermalEffects.contains(&u));
  }

  void loadcaseMembership() {
    // A loadcase with nothing in it is reported as an error but still counts as analysable, which
    // depends on the usage.
    QCOMPARE(lc->sanityMessages(),
             QStringList{QStringLiteral("ERR:No loads or settlements specified")});
    QVERIFY(lc->isAnalysable());
    lc->usage = groupLoadcase::usageAnnotation;
    QVERIFY(!lc->isAnalysable());
    auto t = std::make_unique<objThermal>(QStringLiteral("T1"));
    // One load of whatever kind is enough to clear the error; here it is a thermal effect.
    t->joinLoadcase(lc.get());
    QVERIFY(lc->sanityMessages().isEmpty());

    objNodeLoad l1(QStringLiteral("L1")), l2(QStringLiteral("L2"));
    l1.joinLoadcase(lc.get());
    // Joining again must add neither a second entry in the list nor one in the set of the load.
    l1.joinLoadcase(lc.get());
    l2.joinLoadcase(lc.get());
    QCOMPARE(lc->nodeLoads.size(), 2);
    QCOMPARE(l1.loadcases.size(), 1);
    QVERIFY(lc->hasDependant(&l1));
    // Taken out and put back: last in the list, still in the load's set.
    l1.unlinkReferences();
    QVERIFY(!lc->nodeLoads.contains(&l1));
    QVERIFY(!lc->hasDependant(&l1));
    QCOMPARE(l1.loadcases.size(), 1);
    l1.relinkReferences();
    QCOMPARE(lc->nodeLoads.toVector(), std::vector<objNodeLoad *>({&l2, &l1}));
    // A destroyed load leaves its loadcases; a destroyed loadcase leaves its loads.
    t.reset();
    QVERIFY(lc->thermalEffects.isEmpty());
    l2.leaveLoadcase(lc.get());
    QVERIFY(!lc->nodeLoads.contains(&l2));
    QVERIFY(l2.loadcases.isEmpty());
    // l1 outlives the loadcase and must not keep a pointer to it. The later reset in cleanup()
    // then finds a null pointer.
    lc.reset();
    QVERIFY(l1.loadcases.isEmpty());
  }

  // Every kind leaves its own list of the loadcase when taken out and comes
  // back at its end, keeping its set.
  void unlinkAndRelinkEveryKind_data() {
    QTest::addColumn<int>("kind");
    for (int k = 0; k < 5; ++k)
      QTest::newRow(qPrintable(QString::number(k))) << k;
  }
  void unlinkAndRelinkEveryKind() {
    QFETCH(int, kind);
    std::unique_ptr<object> load;
    std::function<int()> listed;
    std::function<void()> join;
    // Takes ownership of the load and keeps its concrete type inside two closures, since the base
    // pointer can neither search the typed list nor join.
    auto make = [&](auto *l, const auto &list) {
      load.reset(l);
      // Gives 0 if the load is absent, else the length of the list; with a single load, 1 means it
      // is listed exactly once.
      listed = [l, &list] { return list.contains(l) ? int(list.toVector().size()) : 0; };
      join = [l, this] { l->joinLoadcase(lc.get()); };
    };
    switch (kind) {
    case 0:
      make(new objNodeLoad(QStringLiteral("L")), lc->nodeLoads);
      break;
    case 1:
      make(new objSettlement(QStringLiteral("L")), lc->settlements);
      break;
    case 2:
      make(new objDistLoad(QStringLiteral("L")), lc->distLoads);
      break;
    case 3:
      make(new objLOF(QStringLiteral("L")), lc->lackOfFits);
      break;
    default:
      make(new objThermal(QStringLiteral("L")), lc->thermalEffects);
    }
    join();
    QCOMPARE(listed(), 1);
    load->unlinkReferences();
    QCOMPARE(listed(), 0);
    QVERIFY(!lc->hasDependant(load.get()));
    // The load kept its set of loadcases when it was taken out, which tells it where to return.
    load->relinkReferences();
    QCOMPARE(listed(), 1);
    QVERIFY(lc->hasDependant(load.get()));
  }

  void loadcaseTakesManyLoads() {
    std::vector<std::unique_ptr<objNodeLoad>> loads;
    // Enough loads for a search through the list at every join or removal to be felt in the
    // running time.
    for (int i = 0; i < 20000; ++i) {
      loads.push_back(std::make_unique<objNodeLoad>(QString()));
      loads.back()->joinLoadcase(lc.get());
    }
    QCOMPARE(lc->nodeLoads.size(), 20000);
    // Joined one by one, the loadcase looked nothing up in its lists.
    QVERIFY(!lc->link->dependants.isIndexed());
    // Joining twice or coming back while listed lists a load once.
    loads[7]->joinLoadcase(lc.get());
    loads[7]->relinkReferences();
    QCOMPARE(lc->nodeLoads.size(), 20000);
    QCOMPARE(lc->link->dependants.size(), 20000);
    QVERIFY(lc->nodeLoads.contains(loads[19999].get()));
    // Every other load is destroyed, which leaves null pointers in the vector and 10000 loads in
    // the loadcase.
    for (int i = 0; i < 20000; i += 2)
      loads[std::size_t(i)].reset();
    QCOMPARE(lc->nodeLoads.size(), 10000);
    // Removal keeps the order of joining, so the first one left is the load that joined second.
    QCOMPARE(lc->nodeLoads.toVector().front(), loads[1].get());
    loads.clear();
    QVERIFY(lc->nodeLoads.isEmpty());
  }
};

ORMO_TEST(tst_loads)
#include "tst_loads.moc"
