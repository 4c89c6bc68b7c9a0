#include "ormotest.h"

#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/grouploadcase.h"
#include "entities/groupswaycase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "fakeanalysismodule.h"

#include <memory>

namespace {
vector6 filled(double first, double step) {
  vector6 v;
  for (int i = 0; i < 6; ++i)
    v[i] = first + step * i;
  return v;
}

// A loadcase whose own amplification is not 1, to show that terms apply it.
class amplifiedLoadcase : public groupLoadcase {
public:
  using groupLoadcase::groupLoadcase;
  double amplificationFactor() const override { return 2.0; }
};
} // namespace

// Member 10 runs 8 m from node A (index 1) to node B (index 2); the module
// divided it into sub-members 11, 12 and 13 of 2, 4 and 2 m.
class tst_memberResults : public QObject {
  Q_OBJECT
  std::unique_ptr<objNode> a, b;
  std::unique_ptr<objMember> member, s1, s2, s3;
  std::unique_ptr<groupLoadcase> l1;
  std::unique_ptr<amplifiedLoadcase> l2;
  std::unique_ptr<fakeAnalysisModule> module;

  struct answer_t {
    vector6 forces, displacements;
    double stress = -1;
  };
  answer_t ask(const groupResult &c, analysis_interface *m, int index, double t) {
    answer_t r;
    r.forces = filled(99, 0);
    r.displacements = filled(99, 0);
    c.memberResultsAt(m, index, t, r.forces, r.stress, r.displacements);
    return r;
  }

private slots:
  void init() {
    a = std::make_unique<objNode>(QStringLiteral("A"));
    b = std::make_unique<objNode>(QStringLiteral("B"));
    b->setPosition(vector3(8, 0, 0));
    a->recompute();
    b->recompute();
    member = std::make_unique<objMember>(QStringLiteral("M1"));
    member->setNodeA(a.get());
    member->setNodeB(b.get());
    member->recompute();
    QCOMPARE(member->length, 8.0);
    s1 = std::make_unique<objMember>(QString());
    s2 = std::make_unique<objMember>(QString());
    s3 = std::make_unique<objMember>(QString());
    module = std::make_unique<fakeAnalysisModule>();
    module->members = {{10, member.get()}, {11, s1.get()}, {12, s2.get()}, {13, s3.get()}};
    module->nodeIndices = {{a.get(), 1}, {b.get(), 2}};
    module->divisions[member.get()] = {s1.get(), s2.get(), s3.get()};
    module->lengths = {{10, 8.0}, {11, 2.0}, {12, 4.0}, {13, 2.0}};
    module->actions = {{0, filled(1, 1)}, {1, filled(10, 10)}, {2, filled(100, 100)}};
    module->stressPerAxial = 3.0;
    l1 = std::make_unique<groupLoadcase>(QStringLiteral("L1"));
    l1->solutionIndex = 0;
    l2 = std::make_unique<amplifiedLoadcase>(QStringLiteral("L2"));
    l2->solutionIndex = 1;
  }
  void cleanup() {
    l1.reset();
    l2.reset();
    s1.reset();
    s2.reset();
    s3.reset();
    member.reset();
    a.reset();
    b.reset();
  }

  // Which sub-member holds the point, and where in it: a boundary belongs
  // to the earlier one, the local fraction is clamped to 1 from above only.
  void subMemberWalk_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("element");
    QTest::addColumn<double>("local");
    QTest::newRow("inside the first") << 0.125 << 11 << 0.5;
    QTest::newRow("end of the first") << 0.25 << 11 << 1.0;
    QTest::newRow("inside the second") << 0.5 << 12 << 0.5;
    QTest::newRow("end of the second") << 0.75 << 12 << 1.0;
    QTest::newRow("inside the last") << 0.875 << 13 << 0.5;
    QTest::newRow("end B") << 1.0 << 13 << 1.0;
    QTest::newRow("beyond end B") << 1.5 << 13 << 1.0;
    QTest::newRow("before end A") << -0.125 << 11 << -0.5;
  }
  void subMemberWalk() {
    QFETCH(double, fraction);
    QFETCH(int, element);
    QFETCH(double, local);
    ask(*l1, module.get(), 10, fraction);
    QCOMPARE(int(module->calls.size()), 1);
    QCOMPARE(module->calls[0].solution, 0);
    QCOMPARE(module->calls[0].element, element);
    QCOMPARE(module->calls[0].fraction, local);
  }

  // The deflection handed to the module: the point interpolated along its
  // sub-member less the chord between the displaced end nodes, adjusted.
  void deflectionRelativeToChord() {
    module->nodeDisplacements[{0, 1}] = filled(1, 0);
    module->nodeDisplacements[{0, 2}] = filled(3, 0);
    module->endDisplacements[{0, 12}] = {filled(10, 0), filled(20, 0)};
    module->adjustment = 100;
    const answer_t r = ask(*l1, module.get(), 10, 0.5); // sub-member 12 at 0.5
    const double expected = (0.5 * 10 + 0.5 * 20) - (0.5 * 1 + 0.5 * 3) + 100;
    QCOMPARE(module->calls.at(0).displacement[0], expected);
    QCOMPARE(r.displacements[5], expected);
    QCOMPARE(r.forces[0], 1.0);
    QCOMPARE(r.stress, 3.0);
  }

  // An undivided member is asked as it is; an empty division list is no
  // division (nothing to walk, no length to divide by).
  void undividedAndEmptyDivision_data() {
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("no list") << false;
    QTest::newRow("empty list") << true;
  }
  void undividedAndEmptyDivision() {
    QFETCH(bool, emptyList);
    if (emptyList)
      module->divisions[member.get()] = {};
    else
      module->divisions.clear();
    module->adjustment = 100; // asked only for divided members
    const answer_t r = ask(*l1, module.get(), 10, 0.3);
    QCOMPARE(int(module->calls.size()), 1);
    QCOMPARE(module->calls[0].element, 10);
    QCOMPARE(module->calls[0].fraction, 0.3);
    QCOMPARE(module->calls[0].displacement, vector6());
    QCOMPARE(r.forces, filled(1, 1));
  }

  void subMemberWithoutLength() {
    module->divisions[member.get()] = {s1.get()};
    module->lengths[11] = 0.0;
    const answer_t r = ask(*l1, module.get(), 10, 0.5);
    QCOMPARE(module->calls.at(0).element, 11);
    QCOMPARE(module->calls.at(0).fraction, 0.0);
    QVERIFY(std::isfinite(r.displacements[0]));
  }

  // No module, no member, no solution: zeros, and the module is not asked.
  void zeroWithoutModuleMemberOrSolution() {
    groupCombination c(QStringLiteral("C1"));
    c.setFactor(l1.get(), 1.0, false);
    groupSwaycase s(QStringLiteral("S1"));
    groupNaturalMode n(QStringLiteral("N1"));
    for (const groupResult *cs : std::initializer_list<const groupResult *>{l1.get(), &c, &s, &n}) {
      for (analysis_interface *m : {static_cast<analysis_interface *>(nullptr),
                                    static_cast<analysis_interface *>(module.get())}) {
        const answer_t r = ask(*cs, m, m ? -1 : 10, 0.5);
        QCOMPARE(r.forces, vector6());
        QCOMPARE(r.displacements, vector6());
        QCOMPARE(r.stress, 0.0);
      }
    }
    l1->solutionIndex = -1;
    const answer_t r = ask(*l1, module.get(), 10, 0.5);
    QCOMPARE(r.forces, vector6());
    QCOMPARE(r.stress, 0.0);
    QVERIFY(module->calls.empty());
  }

  // A linear combination sums its terms (each with its own amplification),
  // takes the stress of the sum, and scales by its own amplification.
  void linearCombinationSumsTerms() {
    groupNaturalMode mode(QStringLiteral("N1"));
    mode.frequency = 4.0;
    groupCombination c(QStringLiteral("C1"));
    c.setFactor(l1.get(), 1.5, false);
    c.setFactor(l2.get(), -1.0, false);
    c.setDamping(0.05);
    c.setForcingFrequency(2.0);
    c.setNaturalMode(&mode);
    const double k = c.amplification;
    QVERIFY(std::fabs(k - 1.3304) < 5e-5);
    const answer_t r = ask(c, module.get(), 10, 0.5);
    for (int i = 0; i < 6; ++i) {
      const double expected = (1.5 * (1 + i) - 1.0 * 2.0 * (10 + 10 * i)) * k;
      QVERIFY2(std::fabs(r.forces[i] - expected) < 1e-9, QByteArray::number(r.forces[i]));
    }
    QVERIFY(std::fabs(r.stress - 3.0 * (1.5 - 20.0) * k) < 1e-9);
    // every term was asked at the located sub-member
    QCOMPARE(int(module->calls.size()), 2);
    for (const auto &call : module->calls) {
      QCOMPARE(call.element, 12);
      QCOMPARE(call.fraction, 0.5);
    }
  }

  // A second-order combination answers from its own solution.
  void secondOrderCombinationUsesItsOwnSolution() {
    groupCombination c(QStringLiteral("C1"));
    c.setFactor(l1.get(), 1.5, false);
    c.setSecondOrder(true);
    c.solutionIndex = 2;
    const answer_t r = ask(c, module.get(), 10, 0.875);
    QCOMPARE(r.forces, filled(100, 100));
    QCOMPARE(int(module->calls.size()), 1);
    QCOMPARE(module->calls[0].solution, 2);
    QCOMPARE(module->calls[0].element, 13);
    QCOMPARE(module->calls[0].fraction, 0.5);
  }

  // A term whose case is gone is skipped.
  void termOfDeletedCaseIsSkipped() {
    groupCombination c(QStringLiteral("C1"));
    c.setFactor(l1.get(), 1.0, false);
    c.setFactor(l2.get(), 1.0, false);
    l2.reset();
    QCOMPARE(c.terms.size(), 1);
    const answer_t r = ask(c, module.get(), 10, 0.5);
    QCOMPARE(r.forces, filled(1, 1));
  }
};

ORMO_TEST(tst_memberResults)
#include "tst_memberresults.moc"
