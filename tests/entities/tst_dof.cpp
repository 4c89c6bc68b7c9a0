/*
 * Checks the DOF entity: which restraint bits and springs it holds, when its springs count, how
 * both are written in the tooltip, and when two DOFs are equal enough to merge. The tests write
 * the fields directly, so updateHasSprings must be called before hasSprings or the tooltip's
 * spring lines are right.
 */
#include "ormotest.h"

#include "entities/objdof.h"

class tst_dof : public QObject {
  Q_OBJECT
private slots:
  void startsEmptyWithIcons() {
    objDOF d(QStringLiteral("D"));
    QCOMPARE(int(d.restrained), 0);
    QVERIFY(!d.hasSprings);
    QVERIFY(d.nodeIcon.valid());
    QVERIFY(d.memberIcon.valid());
    QVERIFY(!d.isWorldObject());
    QVERIFY(d.isValid());
    QCOMPARE(d.typeName(), QStringLiteral("DOF"));
    QCOMPARE(d.position(), vector3());
  }

  // The restraint 0x07 leaves rotation about Z free, so its spring counts from 1e-12 upwards in
  // size, whatever its sign. With 0x3F that direction is fixed, and even 5000 has no effect.
  void springThreshold_data() {
    QTest::addColumn<int>("restrained");
    QTest::addColumn<double>("krz");
    QTest::addColumn<bool>("hasSprings");
    QTest::newRow("tiny") << 0x07 << 1e-13 << false;
    QTest::newRow("small") << 0x07 << 1e-12 << true;
    QTest::newRow("negative") << 0x07 << -5.0 << true;
    QTest::newRow("restrained") << 0x3F << 5000.0 << false;
    QTest::newRow("none") << 0x00 << 0.0 << false;
  }
  void springThreshold() {
    QFETCH(int, restrained);
    QFETCH(double, krz);
    QFETCH(bool, hasSprings);
    objDOF d(QStringLiteral("D"));
    d.restrained = quint8(restrained);
    d.rotationalSprings.z() = krz;
    d.updateHasSprings();
    QCOMPARE(d.hasSprings, hasSprings);
  }

  void tooltipLines() {
    objDOF d(QStringLiteral("D"));
    const QString head = QStringLiteral("<b><u>DOF : D</u></b><br><span style='white-space:pre'>");
    QCOMPARE(d.entityInfoHtml(0), head + QStringLiteral("Restrained: - - - - - -</span>"));
    d.restrained = objDOF::restrainX | objDOF::restrainY | objDOF::restrainZ;
    // Stiffness is stored in newtons and shown in kilonewtons: 5000 reads as 5.000.
    d.rotationalSprings.z() = 5000;
    d.updateHasSprings();
    QCOMPARE(d.entityInfoHtml(3),
             head + QStringLiteral("Restrained: X Y Z - - -</span><pre>Kx: 0.000 kN/m<br>"
                                   "Ky: 0.000 kN/m<br>Kz: 0.000 kN/m<br>Krx: 0.000 kN/rad<br>"
                                   "Kry: 0.000 kN/rad<br>Krz: 5.000 kN/rad</pre>"));
    d.restrained = 0x3F;
    d.updateHasSprings();
    QVERIFY(!d.entityInfoHtml(0).contains(QStringLiteral("<pre>")));
    QVERIFY(d.entityInfoHtml(0).contains(QStringLiteral("X Y Z Rx Ry Rz</span>")));
  }

  // Coincidence looks at the restraints and ignores springs; merging needs the springs to agree as
  // well. A spring of 100 against 0 prevents it, 1e-13 does not.
  void coincidenceAndMerging() {
    objDOF a(QStringLiteral("A")), b(QStringLiteral("B"));
    a.restrained = b.restrained = 0x07;
    b.springs.x() = 100;
    QVERIFY(a.isCoincident(&b));
    QVERIFY(!a.canMergeWith(&b));
    b.springs.x() = 1e-13;
    QVERIFY(a.canMergeWith(&b));
    // 0x47 is 0x07 with bit 6 added, outside the six restraint bits.
    b.restrained = 0x47; // the whole byte is compared
    QVERIFY(!a.isCoincident(&b));
  }
};

ORMO_TEST(tst_dof)
#include "tst_dof.moc"
