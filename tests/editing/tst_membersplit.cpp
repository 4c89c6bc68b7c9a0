// Splitting members through the tables: where the new node and member go,
// the 0.001 m limit, releases, the division of distributed loads and thermal
// effects (same total force and point of action), lacks of fit kept whole,
// what stays put, undo, the
// selection window's split commands and the cuts of the analysis working set.
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "editing/viewselection.h"
#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/numeric.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objthermal.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "scriptedpresenter.h"
#include "views/widgetmembersplit.h"

#include <QMenu>
#include <QSignalSpy>
#include <cmath>
#include <cstring>
#include <memory>

Q_DECLARE_METATYPE(vector3)

namespace {
struct fixture_t {
  scriptedPresenter presenter;
  document doc;
  groupGroup *g = doc.groupModel->createEntity("G");

  objNode *node(const QString &name, const vector3 &at) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(at);
    n->joinGroup(g);
    return n;
  }
  objMember *member(const QString &name, objNode *a, objNode *b) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    m->joinGroup(g);
    entityUpdater().flushPendingUpdates();
    return m;
  }
  objMember *beam(double length) {
    return member("M1", node("A", vector3(0, 0, 0)), node("B", vector3(length, 0, 0)));
  }
  std::vector<objMember *> members() const { return doc.memberModel->container.rows(); }
};

// Force and first moment about end A of the old member, summed over every
// distributed load: a linear run from w1 at x1 to w2 at x2 on each piece.
struct resultant_t {
  vector3 force;
  vector3 moment;
  double torsion = 0;
  double torsionMoment = 0;
};

resultant_t resultantOf(const fixture_t &f, objNode *endA) {
  resultant_t r;
  entityUpdater().flushPendingUpdates();
  for (objDistLoad *d : f.doc.distLoadModel->container.rows()) {
    const objMember *m = d->member;
    const double L = m->length;
    const double offset = (m->nodeA->computedPosition() - endA->computedPosition()).length();
    const double x1 = offset + memberPosition::toDistance(d->computedFrom, L);
    const double x2 = offset + L - memberPosition::toDistance(d->computedTo, L);
    vector3 a = d->computedLinearA, b = d->computedLinearB;
    double ta = d->computedTorsionA, tb = d->computedTorsionB;
    if (d->shape == 1) {
      b = a;
      tb = ta;
    } else if (d->shape == 2) {
      b = vector3();
      tb = 0;
    } else if (d->shape == 3) {
      a = vector3();
      ta = 0;
    }
    const double l = x2 - x1;
    r.force = r.force + (a + b) * (l / 2);
    r.moment = r.moment + (a * (2 * x1 + x2) + b * (x1 + 2 * x2)) * (l / 6);
    r.torsion += (ta + tb) * l / 2;
    r.torsionMoment += (ta * (2 * x1 + x2) + tb * (x1 + 2 * x2)) * l / 6;
  }
  return r;
}

bool near(const vector3 &a, const vector3 &b, double tolerance) {
  return (a - b).length() <= tolerance;
}
} // namespace

class tst_memberSplit : public QObject {
  Q_OBJECT
private slots:
  void geometry_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("fromA");
    QTest::addColumn<double>("x");
    QTest::newRow("0.3 from A") << 0.3 << true << 3.0;
    QTest::newRow("0.3 from B") << 0.3 << false << 7.0;
    QTest::newRow("a third") << 1.0 / 3 << true << 3.3333;
  }
  void geometry() {
    QFETCH(double, fraction);
    QFETCH(bool, fromA);
    QFETCH(double, x);
    fixture_t f;
    objMember *m = f.beam(10);
    objNode *a = m->nodeA, *b = m->nodeB;
    objDOF *pin = f.doc.dofModel->createEntity("Pin");
    m->setDofA(pin);
    m->setDofB(pin);
    objNodeLoad *nl = f.doc.nodeLoadModel->createEntity("P");
    nl->setNode(b);
    objLOF *lof = f.doc.lofModel->createEntity("F");
    lof->setMember(m);
    const int nodes = f.doc.nodeModel->count();
    f.doc.clearUndo();

    objMember *m2 = f.doc.splitMember(m, fraction, fromA, false, nullptr, false);
    entityUpdater().flushPendingUpdates();
    QVERIFY(m2);
    QCOMPARE(f.doc.nodeModel->count(), nodes + 1);
    objNode *n = m->nodeB;
    QVERIFY(n != b && f.doc.nodeModel->rowOf(n) >= 0);
    QVERIFY(near(n->computedPosition(), vector3(x, 0, 0), 1e-9));
    QVERIFY(!n->dof);
    QCOMPARE(m->nodeA, a);
    QCOMPARE(m2->nodeA, n);
    QCOMPARE(m2->nodeB, b);
    QCOMPARE(m->length + m2->length, 10.0);
    // Releases at the outer ends only.
    QCOMPARE(m->dofA, pin);
    QVERIFY(!m->dofB && !m2->dofA);
    QCOMPARE(m2->dofB, pin);
    QCOMPARE(m2->groups.size(), 1);
    // Node loads stay on their node, a lack of fit on the first piece.
    QCOMPARE(nl->node, b);
    QCOMPARE(lof->member, m);

    // One undo takes the whole split back.
    f.doc.undo();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(f.doc.nodeModel->count(), nodes);
    QCOMPARE(f.doc.memberModel->count(), 1);
    QCOMPARE(m->nodeB, b);
    QCOMPARE(m->dofB, pin);
    QCOMPARE(m->length, 10.0);
    QVERIFY(!f.doc.canUndo());
  }

  void parametricNode() {
    fixture_t f;
    objMember *m = f.member("M1", f.node("1", vector3(0, 0, 0)), f.node("2", vector3(4, 0, 0)));
    f.doc.splitMember(m, 0.25, true, true, nullptr, false);
    entityUpdater().flushPendingUpdates();
    objNode *n = m->nodeB;
    QCOMPARE(n->expressionText(), QStringLiteral("node\"1\"*0.7500+node\"2\"*0.2500"));
    QVERIFY(near(n->computedPosition(), vector3(1, 0, 0), 1e-12));
    QVERIFY(near(n->coordinates(), vector3(), 0));
  }

  void limits_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("fragments");
    QTest::addColumn<int>("members");
    QTest::newRow("0.0005: too short") << 0.0005 << 0 << 1;
    QTest::newRow("0.002") << 0.002 << 0 << 2;
    QTest::newRow("0.9995: too short") << 0.9995 << 0 << 1;
    QTest::newRow("2000 fragments") << 0.0 << 2000 << 1;
    QTest::newRow("500 fragments") << 0.0 << 500 << 500;
    QTest::newRow("3 fragments") << 0.0 << 3 << 3;
    QTest::newRow("1 fragment") << 0.0 << 1 << 1;
  }
  void limits() {
    QFETCH(double, fraction);
    QFETCH(int, fragments);
    QFETCH(int, members);
    fixture_t f;
    objMember *m = f.beam(1);
    objNode *b = m->nodeB;
    f.doc.clearUndo();
    ptrarray<abstractEntity> created;
    if (fragments)
      f.doc.splitMemberEqually(m, fragments, false, &created, false);
    else
      QCOMPARE(bool(f.doc.splitMember(m, fraction, true, false, &created, false)), members == 2);
    entityUpdater().flushPendingUpdates();
    QCOMPARE(f.doc.memberModel->count(), members);
    QCOMPARE(f.doc.canUndo(), members > 1);
    if (!fragments || members == 1)
      return;
    // In order from end A; every fragment as long as the others.
    QCOMPARE(created.size(), members - 1);
    objMember *p = m;
    for (int i = 0; i < members; ++i) {
      QVERIFY(std::fabs(p->length - 1.0 / members) < 1e-4);
      if (i + 1 < members) {
        QCOMPARE(static_cast<objMember *>(created.at(i))->nodeA, p->nodeB);
        p = static_cast<objMember *>(created.at(i));
      }
    }
    QCOMPARE(p->nodeB, b);
    f.doc.undo();
    QCOMPARE(f.doc.memberModel->count(), 1);
  }

  // Over a table of shapes, spans and cuts, the loads carry the same total
  // force, torsion and point of action after the split as before it.
  void distributedLoadsKeepTheirResultant_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("valueA");
    QTest::addColumn<double>("valueB");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("fromA");
    QTest::addColumn<int>("loads");
    const struct {
      const char *name;
      int shape;
      double a, b, from, to, fraction;
      bool fromA;
      int loads;
    } rows[] = {
        {"uniform", 1, 2000, 2000, 0, 0, 0.3, true, 2},
        {"trapezoid", 0, 1000, 3000, 0, 0, 0.5, true, 2},
        {"trapezoid from B", 0, 1000, 3000, 0, 0, 0.25, false, 2},
        {"triangle A to 0", 2, 4000, 0, 0, 0, 0.5, true, 2},
        {"triangle 0 to B", 3, 0, 4000, 0, 0, 0.5, true, 2},
        {"triangle at a quarter", 2, 4000, 0, 0, 0, 0.25, false, 2},
        {"span across the cut", 0, 1000, 5000, 2, 3, 0.5, true, 2},
        {"span as fractions", 0, 1000, 5000, -0.2, -0.3, 0.4, true, 2},
        {"span before the cut", 0, 1000, 5000, 1, 6, 0.5, true, 1},
        {"span after the cut", 3, 0, 5000, 6, 1, 0.5, true, 1},
        {"fraction span after", 1, 3000, 0, -0.7, -0.1, 0.3, true, 1},
        {"span ending at the cut", 0, 1000, 2000, 0, 5, 0.5, true, 1},
    };
    for (const auto &r : rows)
      QTest::newRow(r.name) << r.shape << r.a << r.b << r.from << r.to << r.fraction << r.fromA
                            << r.loads;
  }
  void distributedLoadsKeepTheirResultant() {
    QFETCH(int, shape);
    QFETCH(double, valueA);
    QFETCH(double, valueB);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, fraction);
    QFETCH(bool, fromA);
    QFETCH(int, loads);
    fixture_t f;
    objMember *m = f.beam(10);
    objNode *a = m->nodeA;
    objDistLoad *d = f.doc.distLoadModel->createEntity("D1");
    d->setMember(m);
    d->shape = shape;
    d->setLinearA(vector3(0, -valueA, valueA / 2));
    d->setLinearB(vector3(0, -valueB, valueB / 2));
    d->setTorsionA(valueA / 10);
    d->setTorsionB(valueB / 10);
    d->from = from;
    d->to = to;
    d->update();
    const resultant_t before = resultantOf(f, a);
    QVERIFY(before.force.length() > 0);
    QVERIFY(f.doc.splitMember(m, fraction, fromA, false, nullptr, false));
    const resultant_t after = resultantOf(f, a);
    QCOMPARE(f.doc.distLoadModel->count(), loads);
    QVERIFY2(near(after.force, before.force, 1e-6 * before.force.length()),
             qPrintable(QStringLiteral("%1 vs %2").arg(after.force.y()).arg(before.force.y())));
    QVERIFY(near(after.moment, before.moment, 1e-6 * before.moment.length()));
    QVERIFY(std::fabs(after.torsion - before.torsion) <= 1e-6 * std::fabs(before.torsion));
    QVERIFY(std::fabs(after.torsionMoment - before.torsionMoment) <=
            1e-6 * std::fabs(before.torsionMoment));
  }

  // The values the split writes, against hand-worked ones.
  void trapezoidValues_data() {
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("fromA");
    QTest::addColumn<double>("joint");
    QTest::newRow("half from A") << 0.5 << true << 2000.0;
    QTest::newRow("half from B") << 0.5 << false << 2000.0;
    QTest::newRow("quarter from B") << 0.25 << false << 2500.0;
  }
  void trapezoidValues() {
    QFETCH(double, fraction);
    QFETCH(bool, fromA);
    QFETCH(double, joint);
    fixture_t f;
    objMember *m = f.beam(8);
    objDistLoad *d = f.doc.distLoadModel->createEntity("D1");
    d->setMember(m);
    d->setLinearA(vector3(0, 0, 1000));
    d->setLinearB(vector3(0, 0, 3000));
    objMember *m2 = f.doc.splitMember(m, fraction, fromA, false, nullptr, false);
    entityUpdater().flushPendingUpdates();
    auto *d2 = f.doc.distLoadModel->container.rows().back();
    QCOMPARE(d->member, m);
    QCOMPARE(d2->member, m2);
    QCOMPARE(d->linearA.z(), 1000.0);
    QCOMPARE(d->linearB.z(), joint);
    QCOMPARE(d2->linearA.z(), joint);
    QCOMPARE(d2->linearB.z(), 3000.0);
    for (const objDistLoad *l : {d, d2})
      QVERIFY(l->from == 0 && l->to == 0 && l->shape == 0);
  }

  // The first piece's stored end B after a cut at the middle, to the bit
  // (ends left alone where the cut changes nothing, rounded where an edit
  // rounds them, a zero's sign as the edit leaves it), and one Undo gives
  // every stored value back to the bit (a negative zero too, and an end a
  // uniform load or a triangle stores apart from what its shape takes).
  void loadEndAtTheCutAndUndo_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<vector3>("a");
    QTest::addColumn<vector3>("b");
    QTest::addColumn<double>("torsion"); // at both ends
    QTest::addColumn<vector3>("endB");
    QTest::addColumn<double>("torsionB");
    QTest::addColumn<double>("to"); // the stored span end, 0 at the cut after the split
    QTest::newRow("unloaded directions") << 0 << vector3(0, 0, 1000) << vector3(0, 0, 3000) << 0.0
                                         << vector3(0, 0, 2000) << 0.0 << 0.0;
    QTest::newRow("level, ends not whole") << 0 << vector3(0.4, 0, 3000) << vector3(0.4, 0, 3000)
                                           << 0.4 << vector3(0, 0, 3000) << 0.0 << 0.0;
    QTest::newRow("level, whole") << 0 << vector3(5, 0, 3000) << vector3(5, 0, 3000) << 7.0
                                  << vector3(5, 0, 3000) << 7.0 << 0.0;
    QTest::newRow("negative zero at B") << 0 << vector3(0, 0, 1000) << vector3(-0.0, 0, 3000) << 0.0
                                        << vector3(0, 0, 2000) << 0.0 << 0.0;
    QTest::newRow("uniform, B stored apart") << 1 << vector3(0, 0, 1000) << vector3(0, 0, 3000)
                                             << 0.0 << vector3(0, 0, 1000) << 0.0 << 0.0;
    QTest::newRow("rising, A stored apart") << 3 << vector3(0, 0, 500) << vector3(0, 0, 3000) << 8.0
                                            << vector3(0, 0, 1500) << 4.0 << 0.0;
    QTest::newRow("falling, B stored apart") << 2 << vector3(0, 0, 3000) << vector3(0, 0, 500)
                                             << 8.0 << vector3(0, 0, 1500) << 4.0 << 0.0;
    QTest::newRow("span end stored as negative zero")
        << 0 << vector3(0, 0, 1000) << vector3(0, 0, 3000) << 0.0 << vector3(0, 0, 2000) << 0.0
        << -0.0;
  }
  void loadEndAtTheCutAndUndo() {
    QFETCH(int, shape);
    QFETCH(vector3, a);
    QFETCH(vector3, b);
    QFETCH(double, torsion);
    QFETCH(vector3, endB);
    QFETCH(double, torsionB);
    QFETCH(double, to);
    fixture_t f;
    objMember *m = f.beam(8);
    objDistLoad *d = f.doc.distLoadModel->createEntity("D1");
    d->setMember(m);
    // Stored as given, as a file read stores them.
    d->shape = shape;
    d->linearA = a;
    d->linearB = b;
    d->torsionA = d->torsionB = torsion;
    d->to = to;
    d->update();
    entityUpdater().flushPendingUpdates();
    f.doc.clearUndo();
    auto bits = [](double x) {
      quint64 u;
      std::memcpy(&u, &x, sizeof u);
      return u;
    };
    auto stored = [&] {
      return QList<quint64>{bits(d->linearA.x()), bits(d->linearA.y()), bits(d->linearA.z()),
                            bits(d->linearB.x()), bits(d->linearB.y()), bits(d->linearB.z()),
                            bits(d->torsionA),    bits(d->torsionB),    bits(d->from),
                            bits(d->to),          quint64(d->shape)};
    };
    const QList<quint64> before = stored();
    QVERIFY(f.doc.splitMember(m, 0.5, true, false, nullptr, false));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(f.doc.distLoadModel->count(), 2);
    QCOMPARE(d->member, m);
    QCOMPARE((QList<quint64>{bits(d->linearB.x()), bits(d->linearB.y()), bits(d->linearB.z()),
                             bits(d->torsionB)}),
             (QList<quint64>{bits(endB.x()), bits(endB.y()), bits(endB.z()), bits(torsionB)}));
    QCOMPARE(bits(d->to), bits(0.0));
    f.doc.undo();
    QVERIFY(!f.doc.canUndo());
    QCOMPARE(f.doc.distLoadModel->count(), 1);
    QCOMPARE(stored(), before);
  }

  // A triangle's pieces: the one that no longer ends at zero is a trapezoid.
  void trianglePiecesChangeShape() {
    fixture_t f;
    objMember *m = f.beam(10);
    objDistLoad *down = f.doc.distLoadModel->createEntity("D1");
    down->setMember(m);
    down->shape = 2;
    down->setLinearA(vector3(0, 0, 4000));
    objDistLoad *up = f.doc.distLoadModel->createEntity("D2");
    up->setMember(m);
    up->shape = 3;
    up->setLinearB(vector3(0, 0, 4000));
    f.doc.splitMember(m, 0.5, true, false, nullptr, false);
    entityUpdater().flushPendingUpdates();
    const std::vector<objDistLoad *> rows = f.doc.distLoadModel->container.rows();
    QCOMPARE(rows.size(), std::size_t(4));
    QCOMPARE(down->shape, 0);
    QCOMPARE(down->linearB.z(), 2000.0);
    QCOMPARE(rows[2]->shape, 2); // from 2000 down to 0
    QCOMPARE(rows[2]->linearA.z(), 2000.0);
    QCOMPARE(up->shape, 3); // from 0 up to 2000
    QCOMPARE(up->linearB.z(), 2000.0);
    QCOMPARE(rows[3]->shape, 0);
    QCOMPARE(rows[3]->linearA.z(), 2000.0);
    QCOMPARE(rows[3]->linearB.z(), 4000.0);
  }

  void thermalEffects_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("joint");
    QTest::addColumn<double>("effectiveJoint");
    QTest::newRow("plain") << QString() << 12.5 << 12.5;
    // Divided on the entered values: the formula adds to each piece again.
    QTest::newRow("with formula") << QStringLiteral("{5,5,0,0}") << 12.5 << 17.5;
  }
  void thermalEffects() {
    QFETCH(QString, formula);
    QFETCH(double, joint);
    QFETCH(double, effectiveJoint);
    fixture_t f;
    objMember *m = f.beam(10);
    objThermal *t = f.doc.thermalModel->createEntity("T1");
    t->setMember(m);
    t->setTa(10);
    t->setTb(20);
    t->setDtmajor(3);
    if (!formula.isEmpty())
      t->setExpressionText(formula);
    entityUpdater().flushPendingUpdates();
    objMember *m2 = f.doc.splitMember(m, 0.25, true, false, nullptr, false);
    entityUpdater().flushPendingUpdates();
    objThermal *t2 = f.doc.thermalModel->container.rows().back();
    QCOMPARE(t->member, m);
    QCOMPARE(t2->member, m2);
    QCOMPARE(t->ta, 10.0);
    QCOMPARE(t->tb, joint);
    QCOMPARE(t2->ta, joint);
    QCOMPARE(t2->tb, 20.0);
    QCOMPARE(t2->dtmajor, 3.0);
    QCOMPARE(t->computedTb, effectiveJoint);
    QCOMPARE(t2->computedTa, effectiveJoint);
    f.doc.undo();
    QCOMPARE(f.doc.thermalModel->count(), 1);
    QCOMPARE(t->tb, 20.0);
  }

  // A lack of fit stays whole: the member's piece that keeps it holds its
  // whole amount in millimetres, and every piece carries the part per
  // length of its own, so the pieces lengthen as the member did. One Undo
  // gives back the same file.
  void lackOfFitKeepsItsTotal_data() {
    QTest::addColumn<vector3>("endB");
    QTest::addColumn<double>("delta");    // m
    QTest::addColumn<double>("fraction"); // of the length
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("at");    // the fraction split at, or 0
    QTest::addColumn<bool>("fromA");   // where `at` is measured from
    QTest::addColumn<int>("pieces");   // when `at` is 0
    QTest::addColumn<double>("total"); // m, before and after
    const vector3 six(6, 0, 0);
    const vector3 five(0, 0, 5);
    QTest::newRow("millimetres, at 1.5 m")
        << six << 0.008 << 0.0 << "" << 0.25 << true << 0 << 0.008;
    QTest::newRow("per cent, at 1.5 m") << six << 0.0 << 0.001 << "" << 0.25 << true << 0 << 0.006;
    QTest::newRow("both, at 1.5 m") << six << 0.005 << 0.001 << "" << 0.25 << true << 0 << 0.011;
    QTest::newRow("both, 1.5 m from B")
        << six << 0.005 << 0.001 << "" << 0.25 << false << 0 << 0.011;
    QTest::newRow("millimetres, three")
        << five << -0.008 << 0.0 << "" << 0.0 << true << 3 << -0.008;
    QTest::newRow("per cent, three") << five << 0.0 << -0.002 << "" << 0.0 << true << 3 << -0.010;
    // Kept on the first piece alone, it came to -4.67 mm.
    QTest::newRow("both, three") << five << -0.003 << -0.001 << "" << 0.0 << true << 3 << -0.008;
    QTest::newRow("both, four") << six << 0.0125 << 0.015 << "" << 0.0 << true << 4 << 0.1025;
    QTest::newRow("both, slanting") << vector3(3, 4, 1.234) << 0.002 << 0.003 << "" << 0.37 << true
                                    << 0 << 0.002 + 0.003 * std::sqrt(25 + 1.234 * 1.234);
    // The formula adds 1 mm and 0.1 %.
    QTest::newRow("both and a formula, three")
        << six << 0.002 << 0.001 << "{0.001,0.001}" << 0.0 << true << 3 << 0.015;
  }
  void lackOfFitKeepsItsTotal() {
    QFETCH(vector3, endB);
    QFETCH(double, delta);
    QFETCH(double, fraction);
    QFETCH(QString, formula);
    QFETCH(double, at);
    QFETCH(bool, fromA);
    QFETCH(int, pieces);
    QFETCH(double, total);
    fixture_t f;
    objMember *m = f.member("M2", f.node("A", vector3(0, 0, 0)), f.node("B", endB));
    groupLoadcase *lc = f.doc.loadcaseModel->createEntity("LC1");
    objLOF *lof = f.doc.lofModel->createEntity("LF1");
    lof->setMember(m);
    lof->setDelta(delta);
    lof->setFraction(fraction);
    lof->joinLoadcase(lc);
    if (!formula.isEmpty())
      lof->setExpressionText(formula);
    entityUpdater().flushPendingUpdates();
    const double amount = lof->computedDelta;
    auto sum = [&] {
      entityUpdater().flushPendingUpdates();
      double t = 0;
      for (const objLOF *l : f.doc.lofModel->container.rows())
        t += l->total();
      return t;
    };
    QVERIFY(std::fabs(sum() - total) < 1e-12);
    f.doc.clearUndo();
    auto saved = [&] {
      return composeModelText(modelElementKinds(&f.doc), defaultFlagsFilter(), false);
    };
    const QByteArray before = saved();

    if (at > 0)
      QVERIFY(f.doc.splitMember(m, at, fromA, false, nullptr, false));
    else
      f.doc.splitMemberEqually(m, pieces, false, nullptr, false);
    const int count = at > 0 ? 2 : pieces;
    QCOMPARE(f.doc.memberModel->count(), count);
    const double after = sum();
    QVERIFY2(std::fabs(after - total) < 1e-9,
             qPrintable(QStringLiteral("%1 mm, was %2 mm").arg(after * 1000).arg(total * 1000)));
    // The first piece keeps the lack of fit and its whole amount; each other
    // piece carries the part per length (none where there is none).
    const std::vector<objLOF *> lofs = f.doc.lofModel->container.rows();
    QCOMPARE(lofs.front(), lof);
    QCOMPARE(lof->member, m);
    QCOMPARE(lof->computedDelta, amount);
    QCOMPARE(int(lofs.size()), lof->computedFraction != 0 ? count : 1);
    std::vector<const objMember *> carriers;
    for (const objLOF *l : lofs) {
      carriers.push_back(l->member);
      QCOMPARE(l->computedFraction, lof->computedFraction);
      QVERIFY(l->loadcases.contains(lc));
      if (l != lof)
        QCOMPARE(l->computedDelta, 0.0);
    }
    std::sort(carriers.begin(), carriers.end());
    QVERIFY(std::adjacent_find(carriers.begin(), carriers.end()) == carriers.end());

    f.doc.undo();
    QVERIFY(!f.doc.canUndo());
    QCOMPARE(saved(), before);
  }

  // Which new entities the created list takes.
  void createdList() {
    fixture_t f;
    objMember *m = f.beam(9);
    objDistLoad *d = f.doc.distLoadModel->createEntity("D1");
    d->setMember(m);
    d->setLinearA(vector3(0, 0, 900));
    d->setLinearB(vector3(0, 0, 900));
    ptrarray<abstractEntity> created({d});
    f.doc.splitMemberEqually(m, 3, false, &created, true);
    entityUpdater().flushPendingUpdates();
    const std::vector<objDistLoad *> loads = f.doc.distLoadModel->container.rows();
    const std::vector<objNode *> nodes = f.doc.nodeModel->container.rows();
    QCOMPARE(loads.size(), std::size_t(3));
    // Node, load cut from the listed D1 (not listed), member; node, load cut
    // from the unlisted piece (listed), member.
    const std::vector<abstractEntity *> expected{d,        nodes[2], f.members()[1],
                                                 nodes[3], loads[2], f.members()[2]};
    QCOMPARE(created.items.toVector(), expected);
  }

  // The selection window's splits: selected members in name order, one
  // undo step, what was made selected besides the selection, menu closed.
  void selectionWindowSplits() {
    fixture_t f;
    objMember *m1 = f.beam(4);
    objMember *m0 = f.member("M0", f.node("C", vector3(0, 4, 0)), f.node("D", vector3(4, 4, 0)));
    objDistLoad *d = f.doc.distLoadModel->createEntity("D1");
    d->setMember(m1);
    d->setLinearA(vector3(0, 0, 900));
    objNode *loose = f.node("E", vector3(9, 9, 9));
    f.doc.selectList({m1, loose, m0});
    viewSelection w(&f.doc, nullptr, nullptr, Qt::Dialog);
    QObject::connect(&f.doc, &document::signal_selectionChanged, &w,
                     &viewSelection::slot_selectionChanged);
    w.slot_selectionChanged();
    QVERIFY(w.memberSplit && w.memberSplit->isEnabled());
    QCOMPARE(w.memberSplit->count(), 2);
    w.itemMenu()->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(w.itemMenu()));
    emit w.memberSplit->signal_splitFraction(0.25, true);
    QVERIFY(!w.itemMenu()->isVisible());
    entityUpdater().flushPendingUpdates();
    QCOMPARE(f.doc.memberModel->count(), 4);
    QCOMPARE(m0->length, 1.0);
    QCOMPARE(m1->length, 1.0);
    const std::vector<objMember *> all = f.members();
    // The new members join the selection (the new nodes do not), and the
    // new load of a member cut below an unselected load does too.
    std::vector<abstractEntity *> expected{
        m1, loose, m0, all[2], all[3], f.doc.distLoadModel->container.rows().back()};
    std::vector<abstractEntity *> selected = f.doc.selection.items.toVector();
    QCOMPARE(selected.size(), expected.size());
    for (abstractEntity *e : expected)
      QVERIFY(f.doc.isSelected(e));
    f.doc.undo();
    QCOMPARE(f.doc.memberModel->count(), 2);
    QCOMPARE(f.doc.selection.items.toVector(), (std::vector<abstractEntity *>{m1, loose, m0}));

    f.doc.clearSelection();
    f.doc.clearUndo();
    QVERIFY(!w.memberSplit->isEnabled());
    emit w.memberSplit->signal_splitFragments(3);
    QCOMPARE(f.doc.memberModel->count(), 2);
  }

  // The analysis working set: pieces in order along the member, made off
  // the tables, gone when the analysis is cleared.
  void analysisPieces() {
    fixture_t f;
    objMember *m = f.beam(10);
    document::memberPieces_t pieces;
    f.doc.splitMemberPiece(m, 0.6, pieces);
    f.doc.splitMemberPiece(m, 0.2, pieces);
    f.doc.splitMemberPiece(m, 0.8, pieces);
    f.doc.splitMemberPiece(m, 0.20001, pieces); // within 0.0005 m of a cut
    f.doc.splitMemberPiece(m, 1.0, pieces);     // at the end
    const std::vector<objMember *> &list = pieces[m];
    QCOMPARE(list.size(), std::size_t(4));
    QCOMPARE(list.back(), m);
    QCOMPARE(f.doc.analysisNodes.size(), std::size_t(3));
    QCOMPARE(f.doc.analysisMembers.size(), std::size_t(3));
    const double ends[3] = {2, 6, 8};
    for (int i = 0; i < 3; ++i) {
      QVERIFY(near(list[std::size_t(i)]->nodeB->computedPosition(), vector3(ends[i], 0, 0), 1e-9));
      QVERIFY(list[std::size_t(i)]->name().isEmpty());
    }
    QCOMPARE(list[0]->nodeA, m->nodeA);
    QCOMPARE(list[1]->nodeA, list[0]->nodeB);
    QCOMPARE(m->nodeB->name(), QStringLiteral("B"));
    QCOMPARE(f.doc.memberModel->count(), 1);
    QCOMPARE(f.doc.nodeModel->count(), 2);
    f.doc.clearAnalysisWorkspace();
    QVERIFY(f.doc.analysisNodes.empty() && f.doc.analysisMembers.empty());
  }
};

ORMO_TEST(tst_memberSplit)
#include "tst_membersplit.moc"
