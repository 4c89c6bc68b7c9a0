/*
 * Checks the derived load cases (sway, mass, combination, forcing, footfall and natural mode)
 * against the cases they refer to: how factors are stored, when a case counts as analysable, how a
 * combination's dynamic amplification is worked out, and what becomes of a pointer when its target
 * is deleted. The test class holds two loadcases, one of them marked as an annotation, made afresh
 * for each run of a test; the derived cases are locals of the tests. The setters' bool results
 * tell whether anything changed, and several tests rely on that. Where a change may arrive by
 * posted event, the events are delivered before the result is read.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/groupswaycase.h"
#include "entities/resultrows.h"
#include "models/modelresults.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>
#include <memory>

// Qt Test runs the private slots as tests, except for initTestCase, init, cleanup and the slots
// ending in _data, which it calls around them. A data slot must keep its test's name plus _data,
// or the test's QFETCH finds no columns.
class tst_derivedCases : public QObject {
  Q_OBJECT
  std::unique_ptr<groupLoadcase> lc, annotation;

private slots:
  // The models layer's result tables and the update object, as the program
  // has them.
  void initTestCase() {
    // Has to happen before a combination is asked for its table objects:
    // amplificationRefreshesResultTables casts them to the model classes, and the casts would give
    // null without these tables.
    installResultTables();
    entityUpdater();
  }
  // Qt Test calls this before each test function and again before each data row, so no term or
  // dependant of an earlier row is left on the loadcases.
  void init() {
    lc = std::make_unique<groupLoadcase>(QStringLiteral("L1"));
    annotation = std::make_unique<groupLoadcase>(QStringLiteral("L2"));
    annotation->usage = groupLoadcase::usageAnnotation;
  }
  // By now the test's locals are destroyed, so the loadcases normally outlive the cases that refer
  // to them. A test that needs the opposite order resets lc itself; the second reset here then
  // does nothing.
  void cleanup() {
    lc.reset();
    annotation.reset();
  }

  // Masscase, combination and footfall factors round to 1/1000, halves away
  // from zero; swaycase factors are stored as given.
  void factorRounding_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("rounded");
    QTest::newRow("0.12345") << 0.12345 << 0.123;
    // 0.0625 is exactly 1/16, so a thousand times it is exactly 62.5, a true half with no binary
    // error. It has to become 63, and its negative -63: rounding to even would give 62, and plain
    // rounding up would give -62 in the next row.
    QTest::newRow("0.0625 half up") << 0.0625 << 0.063;
    QTest::newRow("-0.0625 half away") << -0.0625 << -0.063;
    QTest::newRow("1.5") << 1.5 << 1.5;
  }
  // Also fixes how a repeated factor is compared. The masscase holds 0.123 when it is given
  // 0.12345 again, and must report no change, so the new factor has to be rounded before the
  // comparison. The swaycase keeps all digits and takes a difference of 1e-13 as none.
  void factorRounding() {
    QFETCH(double, factor);
    QFETCH(double, rounded);
    groupSwaycase s(QStringLiteral("S1"));
    groupMasscase m(QStringLiteral("M1"));
    groupCombination c(QStringLiteral("C1"));
    groupFootfall f(QStringLiteral("F1"));
    QVERIFY(s.setFactor(lc.get(), factor));
    QVERIFY(m.setFactor(lc.get(), factor));
    QVERIFY(c.setFactor(lc.get(), factor, false));
    QVERIFY(f.setFactor(lc.get(), factor));
    QCOMPARE(s.terms.find(lc.get())->factor, factor);
    QCOMPARE(m.terms.find(lc.get())->factor, rounded);
    QCOMPARE(c.terms.find(lc.get())->factor, rounded);
    QCOMPARE(f.terms.find(lc.get())->factor, rounded);
    // the same value again: nothing changes, no second term
    QVERIFY(!s.setFactor(lc.get(), factor + 1e-13));
    QVERIFY(!m.setFactor(lc.get(), factor));
    QCOMPARE(s.terms.size(), 1);
    QCOMPARE(m.terms.size(), 1);
  }

  // Each term references its case; a deleted case leaves no term behind.
  void termsFollowTheirCases() {
    groupSwaycase s(QStringLiteral("S1"));
    groupMasscase m(QStringLiteral("M1"));
    s.setFactor(lc.get(), 1.0);
    s.setFactor(annotation.get(), 2.0);
    m.setFactor(lc.get(), 1.0);
    QVERIFY(lc->hasDependant(&s));
    QVERIFY(lc->hasDependant(&m));
    // Taking the term away must also end the reference, or the loadcase would go on listing the
    // swaycase as a dependant. The term at index 0 stays, and reading index 1, now past the end,
    // gives null.
    QVERIFY(s.removeCaseFactor(annotation.get()));
    QVERIFY(!annotation->hasDependant(&s));
    QCOMPARE(s.terms.at(0)->target, lc.get());
    QVERIFY(!s.terms.at(1));
    // Deletes the loadcase while the swaycase and the masscase still hold terms for it. The
    // deletion itself has to drop the terms, since a term left behind would point to freed memory.
    lc.reset();
    QVERIFY(s.terms.isEmpty());
    QVERIFY(m.terms.isEmpty());
  }

  // Direction names are matched with their case, and an unknown one gives -1. The other way round,
  // an index outside the list gives an empty string, below zero as well as above the end.
  void swaycaseDirectionsAndMessages() {
    QCOMPARE(groupSwaycase::directionIndex("In X"), 1);
    QCOMPARE(groupSwaycase::directionIndex("In Z"), 3);
    QCOMPARE(groupSwaycase::directionIndex("in x"), -1);
    QCOMPARE(groupSwaycase::directionName(0), QString("Ignore"));
    QCOMPARE(groupSwaycase::directionName(4), QString());
    QCOMPARE(groupSwaycase::directionName(-1), QString());
    QCOMPARE(groupSwaycase::forceModeNames().size(), 5);
    QCOMPARE(groupSwaycase::forceModeNames().at(3), QString("-ve forces only (magnitude)"));
    groupSwaycase s(QStringLiteral("S1"));
    // A swaycase without terms is an error, whereas the masscase below may be empty without a
    // message.
    QCOMPARE(s.sanityMessages(), QStringList{"ERR:No loadcases specified"});
    s.setFactor(lc.get(), 1);
    QVERIFY(s.sanityMessages().isEmpty());
    QCOMPARE(groupMasscase(QStringLiteral("M1")).sanityMessages(), QStringList());
  }

  // A case is analysable when every term's case is; a natural mode always.
  void analysability() {
    groupSwaycase s(QStringLiteral("S1"));
    groupSwaycase annotated(QStringLiteral("S2"));
    groupCombination c(QStringLiteral("C1"));
    groupForcing f(QStringLiteral("F1"));
    groupFootfall ff(QStringLiteral("FF1"));
    // With no terms there is nothing that could fail, so the four empty cases count as analysable.
    QVERIFY(s.isAnalysable() && c.isAnalysable() && f.isAnalysable() && ff.isAnalysable());
    s.setFactor(lc.get(), 1);
    annotated.setFactor(annotation.get(), 1);
    // The term is a swaycase, not a loadcase, so the question passes down two levels: through s to
    // L1, which is fine, and after the later setFactor also through S2 to L2, whose annotation
    // usage makes the combination fail.
    c.setFactor(&s, 1, false);
    forcingRecord_t r;
    r.target = annotation.get();
    f.setForcing(r);
    ff.setFactor(lc.get(), 1);
    QVERIFY(s.isAnalysable());
    QVERIFY(!annotated.isAnalysable());
    QVERIFY(c.isAnalysable());
    QVERIFY(!f.isAnalysable());
    QVERIFY(ff.isAnalysable());
    c.setFactor(&annotated, 1, false);
    QVERIFY(!c.isAnalysable());
    QVERIFY(groupNaturalMode(QStringLiteral("N1")).isAnalysable());
  }

  // The amplification for given forcing frequency, mode frequency and
  // damping; cases without a usable answer keep exactly 1 with a message.
  void amplification_data() {
    QTest::addColumn<bool>("withMode");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("fn");
    QTest::addColumn<double>("zeta");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("problem");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("no mode") << false << 2.0 << 4.0 << 0.05 << 1.0 << false;
    // The expected value is 1 / sqrt((1 - r^2)^2 + (2 * zeta * r)^2) with r = f / fn. Here r = 2 /
    // 4 = 0.5, so the first square is 0.75^2 = 0.5625 and the second is 0.05^2 = 0.0025, together
    // 0.565, which gives about 1.3304.
    QTest::newRow("worked example")
        << true << 2.0 << 4.0 << 0.05 << 1.0 / std::sqrt(0.565) << false;
    QTest::newRow("no forcing") << true << 0.0 << 4.0 << 0.02 << 1.0 << false;
    // At r = 1 the first square vanishes and 1 / (2 * zeta) is left: 1 / 0.04 = 25. With zeta 0,
    // in the next row, that would divide by zero, so the factor stays 1 and a message appears.
    QTest::newRow("resonance, damped") << true << 3.0 << 3.0 << 0.02 << 25.0 << false;
    QTest::newRow("resonance, undamped") << true << 3.0 << 3.0 << 0.0 << 1.0 << true;
    QTest::newRow("mode without frequency") << true << 2.0 << 0.0 << 0.05 << 1.0 << true;
    // A mode without a frequency is reported even when there is no forcing to amplify, so this
    // check has to come before the shortcut that the "no forcing" row takes.
    QTest::newRow("mode without frequency, no forcing") << true << 0.0 << 0.0 << 0.0 << 1.0 << true;
    QTest::newRow("negative mode frequency") << true << 2.0 << -4.0 << 0.05 << 1.0 << true;
    // Put into the formula, an infinite ratio would give 0 and wipe out the results without a
    // word; the factor has to be 1 with a message.
    QTest::newRow("infinite forcing") << true << inf << 4.0 << 0.05 << 1.0 << true;
  }
  void amplification() {
    QFETCH(bool, withMode);
    QFETCH(double, f);
    QFETCH(double, fn);
    QFETCH(double, zeta);
    QFETCH(double, expected);
    QFETCH(bool, problem);
    groupNaturalMode mode(QStringLiteral("N1"));
    mode.frequency = fn;
    groupCombination c(QStringLiteral("C1"));
    c.setForcingFrequency(f);
    c.setDamping(zeta);
    if (withMode)
      c.setNaturalMode(&mode);
    QVERIFY2(std::fabs(c.amplificationFactor() - expected) < 1e-12,
             QByteArray::number(c.amplificationFactor()));
    // The combination has no terms here, which by itself gives no message, so the count reflects
    // the amplification alone.
    QCOMPARE(c.sanityMessages().size(), problem ? 1 : 0);
    if (problem)
      QVERIFY(c.sanityMessages().at(0).startsWith("ERR:"));
    // clearing the mode returns to exactly 1 at once
    c.setNaturalMode(nullptr);
    QCOMPARE(c.amplificationFactor(), 1.0);
    QVERIFY(c.sanityMessages().isEmpty());
  }

  // The combination follows its natural mode whenever the mode changes: a
  // frequency read from a file, the mode's results cleared, the mode gone.
  void amplificationFollowsTheMode() {
    groupNaturalMode mode(QStringLiteral("N1"));
    groupCombination c(QStringLiteral("C1"));
    c.setForcingFrequency(2.0);
    c.setDamping(0.05);
    c.setNaturalMode(&mode);
    QCOMPARE(c.amplificationFactor(), 1.0); // no frequency yet
    QVERIFY(mode.readExtraXml("frequency", nullptr, "4"));
    // The return value tells whether the element was taken. "nan" is refused although the name is
    // known, and an unknown name is refused too; the frequency 4 must survive both.
    QVERIFY(!mode.readExtraXml("frequency", nullptr, "nan"));
    QVERIFY(!mode.readExtraXml("colour", nullptr, "4"));
    // Delivers updates that are still queued, so the combination has had its chance to react to
    // the new frequency: r = 0.5 again, hence 1.3304.
    QCoreApplication::sendPostedEvents();
    QVERIFY(std::fabs(c.amplificationFactor() - 1.3304) < 5e-5);
    QVERIFY(c.sanityMessages().isEmpty());
    mode.clearResults();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(c.amplificationFactor(), 1.0);
    // The frequency is written straight to the field this time. Setting the mode that is already
    // set must still calculate the factor again.
    mode.frequency = 4.0;
    c.setNaturalMode(&mode);
    QVERIFY(c.amplificationFactor() > 1.3);
    {
      // The inner scope destroys the mode while the combination points to it. The pointer must
      // become null and the factor 1 straight away, with no events delivered in between.
      groupNaturalMode other(QStringLiteral("N2"));
      other.frequency = 4.0;
      c.setNaturalMode(&other);
    }
    QVERIFY(!c.naturalMode);
    QCOMPARE(c.amplificationFactor(), 1.0);
  }

  // Views of the amplified tables are told the values changed.
  void amplificationRefreshesResultTables() {
    groupNaturalMode mode(QStringLiteral("N1"));
    mode.frequency = 4.0;
    groupCombination c(QStringLiteral("C1"));
    c.addReaction(new abstractReaction, true);
    c.addDisplacement(new abstractDisplacement, true);
    c.addMemberForce(new abstractFEM, true);
    auto *reactionTable = qobject_cast<modelReaction *>(c.reactions->tableObject());
    auto *displacementTable = qobject_cast<modelDisplacement *>(c.displacements->tableObject());
    auto *forceTable = qobject_cast<modelMemberForce *>(c.memberForces->tableObject());
    QVERIFY(reactionTable && displacementTable && forceTable);
    // The spies are attached after the rows were added, so the counts below hold just the signals
    // that the two setters cause.
    QSignalSpy reactions(reactionTable, &modelBaseclass_statics::signal_modelChanged);
    QSignalSpy displacements(displacementTable, &QAbstractItemModel::dataChanged);
    QSignalSpy forces(forceTable, &modelBaseclass_statics::signal_modelChanged);
    c.setForcingFrequency(2.0);
    c.setNaturalMode(&mode);
    // Two setter calls, two signals per table. The forcing frequency counts although no mode is
    // set yet and the factor is still 1.
    QCOMPARE(reactions.count(), 2);
    QCOMPARE(displacements.count(), 2);
    QCOMPARE(forces.count(), 2);
    // Argument 1 of dataChanged is the bottom right index. It must reach the last row and column,
    // or a view would keep old numbers in the cells beyond it.
    const QModelIndex bottomRight = displacements.last().at(1).value<QModelIndex>();
    QCOMPARE(bottomRight.row(), displacementTable->rowCount() - 1);
    QCOMPARE(bottomRight.column(), displacementTable->columnCount() - 1);
  }

  // Begin times, factor and attack are rounded to 1/1000 on storing: 1.0625 becomes 1.063 and
  // 0.0004 becomes 0. Repeating the unrounded record must report no change, so it is compared in
  // its rounded form.
  void forcingRecords() {
    groupForcing f(QStringLiteral("F1"));
    QCOMPARE(f.baseFrequency, 1.0);
    QCOMPARE(f.rmsWindow, 1.0);
    QCOMPARE(f.selfWeightFactor, 1.0);
    forcingRecord_t r;
    r.target = lc.get();
    r.factor = 1.0625;
    r.attack = 0.0004;
    QVERIFY(f.setForcing(r));
    QCOMPARE(f.records.size(), std::size_t(1));
    QCOMPARE(f.records[0].beginTimes, std::vector<double>{0.0});
    QCOMPARE(f.records[0].factor, 1.063);
    QCOMPARE(f.records[0].attack, 0.0);
    QVERIFY(lc->hasDependant(&f));
    // the same record again changes nothing
    QVERIFY(!f.setForcing(r));
    r.beginTimes = {0.0004, 1.0625};
    QVERIFY(f.setForcing(r));
    QCOMPARE(f.records[0].beginTimes, (std::vector<double>{0.0, 1.063}));
    // only the half-sine flag differs: the stored record is overwritten
    r.halfSine = true;
    QVERIFY(f.setForcing(r));
    QCOMPARE(f.records.size(), std::size_t(1));
    QVERIFY(f.recordOf(lc.get())->halfSine);
    // An index past the end gives null instead of reading outside the vector.
    QVERIFY(!f.recordAt(1));
    QVERIFY(f.removeCaseFactor(lc.get()));
    QVERIFY(f.records.empty());
    QVERIFY(!lc->hasDependant(&f));
  }

  void footfallDefaults() {
    groupFootfall f(QStringLiteral("FF1"));
    QCOMPARE(f.footfallType, 0u);
    QCOMPARE(f.lowFrequency, 1.0);
    QCOMPARE(f.highFrequency, 4.5);
    QCOMPARE(f.paceCount, 100);
    QCOMPARE(f.cutoff, 24.0);
    QCOMPARE(f.selfWeightFactor, 1.0);
    QCOMPARE(groupFootfall::footfallTypeNames(),
             (QStringList{"Floor (SCI)", "Floor (Arup)", "Stairs"}));
    // 62.5 thousandths round up to 63 here too, as in factorRounding.
    QVERIFY(f.setFactor(lc.get(), 0.0625));
    QCOMPARE(f.terms.find(lc.get())->factor, 0.063);
  }

  // Setting a natural mode's masscase clears its results; the masscase and
  // response group pointers of every dynamic case go with their entities.
  void masscasesAndGroups() {
    // Held by unique_ptr so that the masscase and the group can be deleted before the cases that
    // point to them.
    auto mass = std::make_unique<groupMasscase>(QStringLiteral("M1"));
    auto group = std::make_unique<groupGroup>(QStringLiteral("G1"));
    groupNaturalMode mode(QStringLiteral("N1"));
    mode.frequency = 3.0;
    mode.amplitude = 2.0;
    mode.totalMass = 100.0;
    mode.modeNumber = 2;
    // Frequency, amplitude and mass were found with the former masscase and no longer apply, so
    // they go to 0. The mode number is input, not a result, and stays 2.
    mode.setMasscase(mass.get());
    QCOMPARE(mode.frequency, 0.0);
    QCOMPARE(mode.amplitude, 0.0);
    QCOMPARE(mode.totalMass, 0.0);
    QCOMPARE(mode.modeNumber, 2u);
    QCOMPARE(mode.masscase, mass.get());
    groupForcing f(QStringLiteral("F1"));
    groupFootfall ff(QStringLiteral("FF1"));
    f.setMasscase(mass.get());
    f.setNodesGroup(group.get());
    ff.setMasscase(mass.get());
    ff.setNodesGroup(group.get());
    mass.reset();
    group.reset();
    QVERIFY(!mode.masscase && !f.masscase && !ff.masscase);
    QVERIFY(!f.nodesGroup && !ff.nodesGroup);
  }
};

ORMO_TEST(tst_derivedCases)
#include "tst_derivedcases.moc"
