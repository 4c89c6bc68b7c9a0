#include "ormotest.h"

#include "entities/absmaterial.h"
#include "entities/abssection.h"

class tst_material : public QObject {
  Q_OBJECT
private slots:
  void validity_data() {
    QTest::addColumn<double>("E");
    QTest::addColumn<double>("G");
    QTest::addColumn<bool>("valid");
    QTest::newRow("steel") << 210e9 << 81e9 << true;
    QTest::newRow("nu 1.1") << 210e9 << 50e9 << false;
    QTest::newRow("E 0") << 0.0 << 81e9 << false;
    QTest::newRow("nu 0") << 2e5 << 1e5 << true;
    QTest::newRow("nu 0.5") << 3e5 << 1e5 << true;
    QTest::newRow("nan") << qQNaN() << 1e5 << false;
  }
  void validity() {
    QFETCH(double, E);
    QFETCH(double, G);
    QFETCH(bool, valid);
    absMaterial m(QStringLiteral("M"));
    m.E = E;
    m.G = G;
    QCOMPARE(m.isValid(), valid);
  }

  void sanityMessage_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("message");
    QTest::newRow("E small") << 0 << 2e5 << true;
    QTest::newRow("density 0") << 2 << 0.0 << true;
    QTest::newRow("alpha small") << 3 << 0.9e-9 << true;
    QTest::newRow("Py at limit") << 4 << 1000.0 << false;
    QTest::newRow("nan") << 1 << qQNaN() << false;
    QTest::newRow("all fine") << 0 << 210e9 << false;
  }
  void sanityMessage() {
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(bool, message);
    absMaterial m(QStringLiteral("M"));
    m.E = 210e9;
    m.G = 81e9;
    m.density = 7850;
    m.alpha = 12e-6;
    m.Py = 275e6;
    double *fields[5] = {&m.E, &m.G, &m.density, &m.alpha, &m.Py};
    *fields[index] = value;
    const QStringList expected =
        message ? QStringList{QStringLiteral("ERR:Material properties are too small")}
                : QStringList();
    QCOMPARE(m.sanityMessages(), expected);
  }

  void mergeTests() {
    absMaterial a(QStringLiteral("A")), b(QStringLiteral("B"));
    a.E = b.E = 210e9;
    a.G = b.G = 81e9;
    a.density = 7850;
    b.density = 7800;
    QVERIFY(a.isCoincident(&b));
    QVERIFY(!a.canMergeWith(&b));
    b.density = 7850;
    QVERIFY(a.canMergeWith(&b));
    a.clearValues();
    QCOMPARE(a.E + a.G + a.density + a.alpha + a.Py, 0.0);
  }

  void sectionSanity_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("message");
    QTest::newRow("Ixx 5e-12") << 0 << 5e-12 << true;
    QTest::newRow("D/t 0.0005") << 10 << 0.0005 << true;
    QTest::newRow("D/t 0.001") << 10 << 0.001 << false;
    QTest::newRow("Syy nan") << 13 << qQNaN() << false;
  }
  void sectionSanity() {
    QFETCH(int, index);
    QFETCH(double, value);
    QFETCH(bool, message);
    absSection s(QStringLiteral("S"));
    for (int i = 0; i < absSection::valueCount; ++i)
      s.setValue(i, 1.0);
    s.setValue(index, value);
    QCOMPARE(s.sanityMessages().size(), message ? 1 : 0);
    if (message)
      QCOMPARE(s.sanityMessages().first(), QStringLiteral("ERR:Section properties are too small"));
  }

  void sectionReferencesAndMerging() {
    absMaterial steel(QStringLiteral("Steel")), other(QStringLiteral("Other"));
    absSectionShape shape(QStringLiteral("UB"));
    absSection a(QStringLiteral("A")), b(QStringLiteral("B"));
    QVERIFY(a.setMaterial(&steel));
    QVERIFY(!a.setMaterial(&steel));
    a.setShape(&shape);
    b.setMaterial(&steel);
    b.setShape(&shape);
    QVERIFY(steel.hasDependant(&a));
    a.Ixx = 1;
    QVERIFY(a.isCoincident(&b));
    QVERIFY(!a.canMergeWith(&b));
    b.Ixx = 1;
    QVERIFY(a.canMergeWith(&b));
    QVERIFY(!a.replaceReferenceTo(&steel, &shape)); // types differ
    QCOMPARE(a.material, &steel);
    QVERIFY(a.replaceReferenceTo(&steel, &other));
    QCOMPARE(a.material, &other);
    QVERIFY(!steel.hasDependant(&a));
    QCOMPARE(absSection::displayFactor(3), 1e4);
  }

  void shapes() {
    absSectionShape a(QStringLiteral("A")), b(QStringLiteral("B"));
    absSectionShape::surface_t s;
    s.corner[1] = vector3(1, 0, 0);
    for (int i = 0; i < 3; ++i) {
      a.surfaces.push_back(s);
      b.surfaces.push_back(s);
    }
    QVERIFY(a.isCoincident(&b));
    QVERIFY(a.canMergeWith(&b));
    b.surfaces[2].normal.z() = 1e-9;
    QVERIFY(a.isCoincident(&b));
    QVERIFY(!a.canMergeWith(&b));
    a.cylinders.push_back({1, 1, 1});
    QVERIFY(!a.isCoincident(&b));
    a.callDisplayList(nullptr); // never drawn in any context: nothing
    a.clearOutline();
    QVERIFY(a.surfaces.empty() && a.cylinders.empty() && a.displayLists.isEmpty());
  }
};

ORMO_TEST(tst_material)
#include "tst_material.moc"
