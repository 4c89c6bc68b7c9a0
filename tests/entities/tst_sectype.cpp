/*
 * Checks how a section type takes its values from a library section, a material and a shape, or
 * from typed numbers, and how its generator record is written and read back. Attaching a source
 * copies its values and registers the section type as a dependant; typing a value cuts the link to
 * the source that value came from. Later changes of a source travel through the shared update
 * queue, so a test calls update() and then processPending() before it looks at the result.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/numeric.h"

#include <memory>

// A steel material, a shape and a library section made of them.
struct libraryFixture {
  // Members are destroyed in reverse order, so the section goes before the material and the shape
  // it refers to.
  absMaterial steel{QStringLiteral("Steel")};
  absSectionShape shape{QStringLiteral("RHS")};
  absSection section{QStringLiteral("203x133x25UB")};

  libraryFixture() {
    steel.E = 210000000123.0;
    steel.G = 81e9;
    steel.density = 7850;
    steel.alpha = 12e-6;
    steel.Py = 275e6;
    section.setMaterial(&steel);
    section.setShape(&shape);
    for (int i = 0; i < absSection::valueCount; ++i)
      section.setValue(i, 0.001 * (i + 1));
    // Set after the loop so that it cannot overwrite them. Both have more than five significant
    // figures, which makes rounding on the way into a section type visible.
    section.Ixx = 0.000123456789;
    section.area = 123.456789;
  }
};

class tst_sectype : public QObject {
  Q_OBJECT
private slots:
  // Qt Test calls this after each test function and each data row, when the entities local to the
  // test are gone. Draining the shared queue keeps updates left by one test out of the next.
  void cleanup() { entityUpdater().processPending(); }

  void librarySectionCopiesSources() {
    libraryFixture lib;
    absSecType t(QStringLiteral("T"));
    t.generator.kind = absSecType::generator_t::kindOpen;
    t.setSection(&lib.section);
    QCOMPARE(t.material, &lib.steel);
    QCOMPARE(t.shape, &lib.shape);
    // Attaching a library section also drops the generator chosen above.
    QCOMPARE(t.generator.kind, 0);
    // QCOMPARE lets doubles differ by about one part in 1e12. The trailing 123 is about 6 parts in
    // 1e10, so a rounded E would fail here.
    QCOMPARE(t.values[absSecType::valueE], 210000000123.0); // unrounded
    QCOMPARE(t.values[absSecType::valueIxx], 0.00012346);
    QCOMPARE(t.values[absSecType::valueArea], 123.46);
    // The mass follows from the area as stored: 7850 x 123.46 = 969161, rounded to 969160. The
    // section's own 123.456789 would give 969140.
    QCOMPARE(t.values[absSecType::valueMass], roundSignificant(7850 * 123.46, 5));
    QVERIFY(lib.section.hasDependant(&t) && lib.steel.hasDependant(&t));
    // A change of the section reaches the section type.
    lib.section.Iyy = 0.5;
    lib.section.update();
    entityUpdater().processPending();
    QCOMPARE(t.values[absSecType::valueIyy], 0.5);
  }

  void typingDetachesItsSource() {
    libraryFixture lib;
    absSecType t(QStringLiteral("T"));
    t.setSection(&lib.section);
    // Ixx comes from the section, so only that link is cut; the material and the shape stay
    // attached.
    t.setIxx(0.000123456789);
    QCOMPARE(t.values[absSecType::valueIxx], 0.00012346);
    QVERIFY(!t.section);
    QCOMPARE(t.material, &lib.steel);
    QCOMPARE(t.shape, &lib.shape);
    QVERIFY(!lib.section.hasDependant(&t));

    t.setSection(&lib.section);
    t.setE(205e9);
    QVERIFY(!t.material);
    QCOMPARE(t.section, &lib.section);
    QCOMPARE(t.values[absSecType::valueG], 81e9); // kept as now stored
    // The section is still attached and has this steel as its material, so the new G must not
    // arrive by that route either.
    lib.steel.G = 1;
    lib.steel.update();
    entityUpdater().processPending();
    QCOMPARE(t.values[absSecType::valueG], 81e9);
    QCOMPARE(t.values[absSecType::valueE], 205e9);
  }

  void massPerMetre() {
    absSecType t(QStringLiteral("T"));
    t.setDensity(7850);
    t.setArea(0.01);
    QCOMPARE(t.values[absSecType::valueMass], 78.5);
    t.setValue(absSecType::valueMass, 5); // derived: no setter
    QCOMPARE(t.values[absSecType::valueMass], 78.5);
  }

  void validity_data() {
    QTest::addColumn<double>("area");
    QTest::addColumn<double>("ixx");
    QTest::addColumn<bool>("valid");
    // The limits themselves are accepted; one per cent below either of them is not.
    QTest::newRow("at limits") << 1e-8 << 1e-12 << true;
    QTest::newRow("area small") << 0.99e-8 << 1e-12 << false;
    QTest::newRow("Ixx small") << 1e-8 << 0.99e-12 << false;
  }
  void validity() {
    QFETCH(double, area);
    QFETCH(double, ixx);
    QFETCH(bool, valid);
    absSecType t(QStringLiteral("T"));
    // Everything but the area and Ixx is the same in each row, so a refusal can only come from the
    // value under test.
    t.setE(210e9);
    t.setG(81e9);
    t.setArea(area);
    t.setIxx(ixx);
    t.setIyy(1e-12);
    t.setJ(1e-12);
    QCOMPARE(t.isValid(), valid);
  }

  void specialSections() {
    absSecType t(QStringLiteral("T"));
    absSection link(QStringLiteral("Special: Rigid Link"));
    link.setSpecialKind(absSection::kindRigidLink);
    t.setSection(&link);
    // A rigid link is valid although no stiffness or area was ever typed.
    QVERIFY(t.isValid());
    // No update is processed before the next check, so isValid() has to notice the new kind at
    // once.
    link.setSpecialKind(2);
    QVERIFY(!t.isValid());
  }

  void namesAndFlip() {
    absSecType t(QStringLiteral("T"));
    QCOMPARE(absSecType::kindNames().size(), 5);
    QCOMPARE(absSecType::kindNames().at(2), QStringLiteral("Rectangular hollow section"));
    t.setFlipName(QStringLiteral("Flip-Y"));
    QCOMPARE(t.flip, 2);
    QCOMPARE(t.flipName(), QStringLiteral("Flip-Y"));
    // An unknown name is not an error: it falls back to the unflipped state, replacing the Flip-Y
    // set before.
    t.setFlipName(QStringLiteral("sideways"));
    QCOMPARE(t.flipName(), QStringLiteral("Normal"));
    t.setFlip(7);
    QCOMPARE(t.flip, 3);
    QCOMPARE(absSecType::displayFactor(19), 1.0);
    QCOMPARE(absSecType::displayFactor(15), 1.0);
    QCOMPARE(absSecType::displayFactor(8), 1e4);
    t.generator.shapeName = QStringLiteral("RHS");
    t.generator.params[3] = 1;
    t.generator.cad = QStringLiteral("x");
    // reset() empties the parameters and the drawing but keeps the shape name.
    t.generator.reset();
    QCOMPARE(t.generator.shapeName, QStringLiteral("RHS"));
    QCOMPARE(t.generator.params[3], 0.0);
    QVERIFY(t.generator.cad.isEmpty());
  }

  void tooltip() {
    libraryFixture lib;
    absSecType t(QStringLiteral("T"));
    t.setDepth(0.3);
    t.setWidth(0.15);
    t.setShape(&lib.shape);
    // Sizes are stored in metres and shown in millimetres: 0.3 by 0.15 reads 300x150. Once a
    // library section is attached, its name takes the place of the sizes and the shape.
    QCOMPARE(t.entityInfoHtml(0),
             QStringLiteral("<b><u>SectionType : T</u></b><br>User: 300x150 (RHS)"));
    t.setSection(&lib.section);
    QCOMPARE(t.entityInfoHtml(0), QStringLiteral("<b><u>SectionType : T</u></b><br>203x133x25UB"));
  }

  void mergingIgnoresFlip() {
    absSecType a(QStringLiteral("A")), b(QStringLiteral("B"));
    a.setArea(0.01);
    b.setArea(0.01);
    b.setFlip(3);
    QVERIFY(a.canMergeWith(&b));
    // The last of the fifteen generator parameters is enough to prevent a merge, even with equal
    // areas.
    b.generator.params[14] = 0.001;
    QVERIFY(!a.canMergeWith(&b));
    absMaterial m(QStringLiteral("M")), n(QStringLiteral("N"));
    a.setMaterial(&m);
    QVERIFY(!a.isCoincident(&b));
    QVERIFY(a.replaceReferenceTo(&m, &n));
    QCOMPARE(a.material, &n);
    // The first call left no reference to m, so there is nothing to replace and the result is
    // false.
    QVERIFY(!a.replaceReferenceTo(&m, &n));
  }

  void generatorRecordRoundTrip() {
    absSecType t(QStringLiteral("T"));
    QVERIFY(t.generatorXml().isEmpty());
    t.generator.kind = absSecType::generator_t::kindRectangular;
    t.generator.params[8] = 1234.5678;
    t.generator.params[9] = 0.1 + 0.2;
    const QString xml = t.generatorXml();
    QVERIFY(
        xml.startsWith(QStringLiteral("\t<generator type=\"Rectangular hollow section\">0, 0,")));
    // This is the strict check of the digits, since QCOMPARE on the doubles below would also
    // accept 0.3. The sum 0.1 + 0.2 needs all 17 digits to read back as the same double, while
    // 1234.5678 stays short.
    QVERIFY(xml.contains(QStringLiteral("1234.5678, 0.30000000000000004, 0")));
    // Cuts out the text between the opening and the closing tag, because the reader takes the type
    // and the text as separate arguments.
    const int open = xml.indexOf('>') + 1;
    const QString text = xml.mid(open, xml.indexOf(QStringLiteral("</")) - open);
    absSecType back(QStringLiteral("B"));
    QString remark;
    QVERIFY(back.readGeneratorElement(QStringLiteral("Rectangular hollow section"), text, &remark));
    QCOMPARE(back.generator.kind, 2);
    for (int i = 0; i < 15; ++i)
      QCOMPARE(back.generator.params[i], t.generator.params[i]);

    t.generator.kind = absSecType::generator_t::kindCustom;
    t.generator.cad = QStringLiteral("a<b & \"c\"");
    // The parameters set above are still there, but a custom generator writes none of them; its
    // drawing goes into an element of its own, with the markup characters escaped.
    QCOMPARE(t.generatorXml(), QStringLiteral("\t<generator type=\"Custom\"></generator>\n"
                                              "\t<cad>a&lt;b &amp; &quot;c&quot;</cad>\n"));
    t.generator.cad.clear();
    QCOMPARE(t.generatorXml(), QStringLiteral("\t<generator type=\"Custom\"></generator>\n"));
    absSecType custom(QStringLiteral("C"));
    // Empty text is accepted for this type, whereas an open section needs exactly fifteen numbers.
    QVERIFY(custom.readGeneratorElement(QStringLiteral("Custom"), QString(), &remark));
    QCOMPARE(custom.generator.kind, 4); // reads back as written
    custom.readCadElement(QStringLiteral("drawing"));
    QCOMPARE(custom.generator.cad, QStringLiteral("drawing"));
  }

  void generatorRecordErrors_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("remark");
    const QString fifteen = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
    // These two rows carry a good parameter list, so the type alone causes the refusal. The later
    // two have a known type and a bad list.
    QTest::newRow("None") << QStringLiteral("None") << fifteen
                          << QStringLiteral("Badly specified section generation");
    QTest::newRow("unknown") << QStringLiteral("Oval") << fifteen
                             << QStringLiteral("Badly specified section generation");
    QTest::newRow("fourteen") << QStringLiteral("Open section")
                              << QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14")
                              << QStringLiteral("Cannot interpret section generator parameters");
    QTest::newRow("word") << QStringLiteral("Open section") << fifteen + QStringLiteral("x")
                          << QStringLiteral("Cannot interpret section generator parameters");
  }
  void generatorRecordErrors() {
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, remark);
    absSecType t(QStringLiteral("T"));
    t.generator.kind = absSecType::generator_t::kindElliptical;
    t.generator.params[0] = 9;
    QString got;
    QVERIFY(!t.readGeneratorElement(type, text, &got));
    QCOMPARE(got, remark);
    QCOMPARE(t.generator.params[0], 9.0); // nothing half-read
    // A refused type must leave the elliptical kind in place. For a known type with a bad list the
    // test asks nothing of the kind.
    if (type != QLatin1String("Open section"))
      QCOMPARE(t.generator.kind, 3);
  }

  void clearProperties() {
    libraryFixture lib;
    absSecType t(QStringLiteral("T"));
    t.setSection(&lib.section);
    t.clearProperties();
    QVERIFY(!t.section);
    QCOMPARE(t.material, &lib.steel);
    // Starts at 5: the first five values are not expected to be zero, just as the material is
    // kept.
    for (int i = 5; i < 20; ++i)
      QCOMPARE(t.values[i], 0.0);
  }
};

ORMO_TEST(tst_sectype)
#include "tst_sectype.moc"
