/*
 * Checks the table models by writing cells through setData with the edit role, then comparing the
 * bound object's fields and the text or flag that data gives back. The objects hold SI values
 * while the cells work in display units, so the tests run in both directions. A refused write
 * returns false and must leave the object as it was. Each test builds its own structureFixture, so
 * no state passes between tests, but inside a test the steps build on one another and their order
 * matters.
 */
#include "ormotest.h"

#include "entities/absmaterial.h"
#include "models_structure_fixture.h"
#include "scriptedpresenter.h"

// The DOF, group, ASG, material, section and section-type tables.
class tst_propertyModels : public QObject {
  Q_OBJECT

private slots:
  // Column 1 holds the restraints as one number, and columns 8 to 13 show its bits 0 to 5 as
  // flags. Columns 2 and 5 reach spring rates 0 and 3, typed in kN and stored in N.
  void dof() {
    structureFixture f;
    // The name goes in first, because the object is fetched from the container only after this
    // write.
    QVERIFY(f.dofs.setData(f.dofs.index(0, 0), QStringLiteral("D1"), Qt::EditRole));
    objDOF *d = f.dofs.container.at(0);
    QCOMPARE(f.dofs.data(f.dofs.index(0, 1), Qt::DisplayRole).toInt(), 0);
    for (int c = 8; c <= 13; ++c)
      QCOMPARE(f.dofs.data(f.dofs.index(0, c), Qt::DisplayRole).toBool(), false);
    // 70 is 64 + 6, and only the low six bits are kept, which leaves 6. Bits 1 and 2 are then set,
    // so column 9 reads true and column 8 false.
    QVERIFY(f.dofs.setData(f.dofs.index(0, 1), QStringLiteral("70"), Qt::EditRole));
    QCOMPARE(int(d->restrained), 6);
    QCOMPARE(f.dofs.data(f.dofs.index(0, 9), Qt::DisplayRole).toBool(), true);
    QCOMPARE(f.dofs.data(f.dofs.index(0, 8), Qt::DisplayRole).toBool(), false);
    // Text that is no number is refused and the mask stays at 6.
    QVERIFY(!f.dofs.setData(f.dofs.index(0, 1), QStringLiteral("many"), Qt::EditRole));
    QCOMPARE(int(d->restrained), 6);
    // 0.0126 kN is 12.6 N, stored as the whole number 13, so the cell then reads 0.013 and not the
    // typed text.
    QVERIFY(f.dofs.setData(f.dofs.index(0, 2), QStringLiteral("0.0126"), Qt::EditRole));
    QCOMPARE(d->springRate(0), 13.0);
    QCOMPARE(f.dofs.data(f.dofs.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("0.013"));
    QVERIFY(f.dofs.setData(f.dofs.index(0, 5), 1.5, Qt::EditRole)); // numbers are kN too
    QCOMPARE(d->springRate(3), 1500.0);
    // Column 13 is bit 5, so ticking it adds 32 and keeps the 6 already there.
    QVERIFY(f.dofs.setData(f.dofs.index(0, 13), true, Qt::EditRole));
    QCOMPARE(int(d->restrained), 6 | 32);
    QVERIFY(!f.dofs.setData(f.dofs.index(0, 3), QStringLiteral("x"), Qt::EditRole));
  }

  void group() {
    // Declared before the fixture, so it is destroyed after it and outlives the models.
    scriptedPresenter presenter;
    structureFixture f;
    QVERIFY(f.groups.setData(f.groups.index(0, 0), QStringLiteral("G"), Qt::EditRole));
    groupGroup *g = f.groups.container.at(0);
    QCOMPARE(f.groups.data(f.groups.index(0, 2), Qt::DisplayRole).toBool(), true);
    QVERIFY(f.groups.setData(f.groups.index(0, 1), QStringLiteral("Camera"), Qt::EditRole));
    QCOMPARE(g->usage, 3);
    // The usage text is matched by exact case. An unknown text is still accepted, but it resets
    // the usage to 0, which shows as an empty cell.
    QVERIFY(f.groups.setData(f.groups.index(0, 1), QStringLiteral("camera"), Qt::EditRole));
    QCOMPARE(g->usage, 0);
    QCOMPARE(f.groups.data(f.groups.index(0, 1), Qt::DisplayRole).toString(), QString());
    // Colours pass through the cell as a 32-bit ARGB number; here alpha and green are full.
    const quint32 green = 0xFF00FF00u;
    QVERIFY(f.groups.setData(f.groups.index(0, 3), green, Qt::EditRole));
    QCOMPARE(g->nodeColour.rgba(), green);
    QCOMPARE(f.groups.data(f.groups.index(0, 3), Qt::DisplayRole).toUInt(), green);
    // A colour name is not a number, so it is refused and the member colour stays set.
    QVERIFY(!f.groups.setData(f.groups.index(0, 4), QStringLiteral("blue"), Qt::EditRole));
    QVERIFY(g->memberColour.rgba() != 0);
    // An unknown texture name is refused and leaves the pointer null.
    QVERIFY(!f.groups.setData(f.groups.index(0, 5), QStringLiteral("brick"), Qt::EditRole));
    QVERIFY(!g->texture);
  }

  void asg() {
    structureFixture f;
    absASG *a = f.asgs.createEntity(QStringLiteral("S"));
    // Content is free text, stored exactly as typed.
    QVERIFY(f.asgs.setData(f.asgs.index(0, 1), QStringLiteral("any text"), Qt::EditRole));
    QCOMPARE(a->content, QStringLiteral("any text"));
  }

  // Text and numbers in a cell are the same display-unit value.
  void material_data() {
    // Each row gives the stored SI value, the text it must show, a typed cell value and the SI
    // value that must result. For E, 2.1e11 Pa shows as 210.0000 GPa and typing 205 stores
    // 2.05e11. Density is not scaled, alpha is shown in millionths and Py in MPa.
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("si");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("E") << 1 << 2.1e11 << "210.0000" << QVariant(QStringLiteral("205")) << 2.05e11;
    QTest::newRow("E number") << 1 << 2.1e11 << "210.0000" << QVariant(205.0) << 2.05e11;
    QTest::newRow("density") << 3 << 7850.0 << "7850.0000" << QVariant(7800.0) << 7800.0;
    QTest::newRow("alpha") << 4 << 1.2e-5 << "12.0000" << QVariant(QStringLiteral("11")) << 1.1e-5;
    QTest::newRow("Py") << 5 << 2.75e8 << "275.0000" << QVariant(355) << 3.55e8;
  }
  void material() {
    QFETCH(int, column);
    QFETCH(double, si);
    QFETCH(QString, shown);
    QFETCH(QVariant, typed);
    QFETCH(double, stored);
    structureFixture f;
    absMaterial *m = f.materials.createEntity(QStringLiteral("S275"));
    // The array follows the table's column order, so column 1 is entry 0. Reordering either side
    // alone would test the wrong field.
    double *fields[] = {&m->E, &m->G, &m->density, &m->alpha, &m->Py};
    *fields[column - 1] = si;
    QCOMPARE(f.materials.data(f.materials.index(0, column), Qt::DisplayRole).toString(), shown);
    QVERIFY(f.materials.setData(f.materials.index(0, column), typed, Qt::EditRole));
    // Scaling between units can leave a rounding error in the last bits, so the comparison is
    // relative.
    QVERIFY(qFuzzyCompare(*fields[column - 1], stored));
    QVERIFY(!f.materials.setData(f.materials.index(0, column), QStringLiteral("x"), Qt::EditRole));
  }

  void section() {
    structureFixture f;
    absSection *s = f.sections.createEntity(QStringLiteral("UB"));
    // The second moment of area is shown in cm4: 8.5e-7 m4 times 1e8 is 85.
    s->Ixx = 8.5e-7;
    QCOMPARE(f.sections.data(f.sections.index(0, 1), Qt::DisplayRole).toString(),
             QStringLiteral("85.0000"));
    QVERIFY(f.sections.setData(f.sections.index(0, 1), QStringLiteral("90"), Qt::EditRole));
    QVERIFY(qFuzzyCompare(s->Ixx, 9e-7));
    // Dimensions are typed in mm, so the integer 120 becomes 0.12 m.
    QVERIFY(f.sections.setData(f.sections.index(0, 5), 120, Qt::EditRole));
    QVERIFY(qFuzzyCompare(s->dX, 0.12));
    // This column is a plain ratio and is stored without scaling.
    QVERIFY(f.sections.setData(f.sections.index(0, 11), QStringLiteral("20.5"), Qt::EditRole));
    QCOMPARE(s->D_t, 20.5);
    QVERIFY(!f.sections.setData(f.sections.index(0, 2), QStringLiteral("x"), Qt::EditRole));
    QCOMPARE(f.shapes.columnCount(), 1);
  }

  void sectionType() {
    scriptedPresenter presenter;
    structureFixture f;
    absSecType *t = f.sectionTypes.createEntity(QStringLiteral("T"));
    absMaterial *steel = f.materials.createEntity(QStringLiteral("Steel"));
    steel->E = 2.1e11;
    // No material is linked yet, so the type carries its own E and the cell can be edited. Unlike
    // the material table, this one shows 210 without trailing zeros.
    t->setE(2.1e11);
    QCOMPARE(f.sectionTypes.data(f.sectionTypes.index(0, 1), Qt::DisplayRole).toString(),
             QStringLiteral("210"));
    QVERIFY(
        f.sectionTypes.setData(f.sectionTypes.index(0, 1), QStringLiteral("205"), Qt::EditRole));
    QCOMPARE(t->values[absSecType::valueE], 2.05e11);
    QVERIFY(f.sectionTypes.setData(f.sectionTypes.index(0, 1), 200.0, Qt::EditRole));
    QCOMPARE(t->values[absSecType::valueE], 2e11);
    // With a material the copied values are refused.
    QVERIFY(
        f.sectionTypes.setData(f.sectionTypes.index(0, 21), QStringLiteral("steel"), Qt::EditRole));
    // The typed "steel" found "Steel", so material names are matched without regard to case.
    QCOMPARE(t->material, steel);
    // E now comes from the material, so typing over it is refused until the link is cleared.
    QVERIFY(!f.sectionTypes.setData(f.sectionTypes.index(0, 1), QStringLiteral("1"), Qt::EditRole));
    QVERIFY(
        !f.sectionTypes.setData(f.sectionTypes.index(0, 21), QStringLiteral("Iron"), Qt::EditRole));
    // An unknown material name is refused and the former link survives.
    QCOMPARE(t->material, steel);
    // Empty text clears the link, after which E can be edited again.
    QVERIFY(f.sectionTypes.setData(f.sectionTypes.index(0, 21), QString(), Qt::EditRole));
    QVERIFY(!t->material);
    QVERIFY(f.sectionTypes.setData(f.sectionTypes.index(0, 1), QStringLiteral("1"), Qt::EditRole));
    // Generator parameters in mm, for a kind that takes them; flip and kind
    // by exact text.
    QVERIFY(!f.sectionTypes.setData(f.sectionTypes.index(0, 26), QStringLiteral("300.26"),
                                    Qt::EditRole));
    // The same parameter write was refused just above; it succeeds once this kind is set, so the
    // kind must be chosen first.
    QVERIFY(f.sectionTypes.setData(f.sectionTypes.index(0, 25), QStringLiteral("Open section"),
                                   Qt::EditRole));
    QVERIFY(f.sectionTypes.setData(f.sectionTypes.index(0, 26), QStringLiteral("300.26"),
                                   Qt::EditRole));
    // 300.26 mm is stored in full as 0.30026 m, while the cell rounds it to one decimal, 300.3.
    QCOMPARE(t->generator.params[0], 0.30026);
    QCOMPARE(f.sectionTypes.data(f.sectionTypes.index(0, 26), Qt::DisplayRole).toString(),
             QStringLiteral("300.3"));
    QVERIFY(f.sectionTypes.setData(f.sectionTypes.index(0, 24), QStringLiteral("Flip-Y"),
                                   Qt::EditRole));
    QCOMPARE(t->flip, 2);
    // The wrong case is accepted but matches no flip, so the value falls back to 0 instead of
    // staying at 2.
    QVERIFY(f.sectionTypes.setData(f.sectionTypes.index(0, 24), QStringLiteral("flip-y"),
                                   Qt::EditRole));
    QCOMPARE(t->flip, 0);
    QVERIFY(f.sectionTypes.setData(f.sectionTypes.index(0, 25), QStringLiteral("Custom"),
                                   Qt::EditRole));
    QCOMPARE(t->generator.kind, 4);
    // The mass per metre is derived and never editable.
    QVERIFY(!f.sectionTypes.flags(f.sectionTypes.index(0, 20)).testFlag(Qt::ItemIsEditable));
    // Row 1 lies past the type created here, and the mass column must stay closed there too.
    QVERIFY(!f.sectionTypes.flags(f.sectionTypes.index(1, 20)).testFlag(Qt::ItemIsEditable));
    // The neighbouring column is editable, so the refusal belongs to column 20 and not to the
    // whole row.
    QVERIFY(f.sectionTypes.flags(f.sectionTypes.index(0, 19)).testFlag(Qt::ItemIsEditable));
    QVERIFY(
        !f.sectionTypes.setData(f.sectionTypes.index(0, 20), QStringLiteral("1"), Qt::EditRole));
  }

  void trimmedNumbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Trailing zeros are dropped, and the decimal point with them when nothing follows it: 21.0
    // gives "21", while 0.0012 keeps every digit it needs.
    QTest::newRow("whole") << 21.0 << "21";
    QTest::newRow("small") << 0.0012 << "0.0012";
    QTest::newRow("fraction") << 7.85 << "7.85";
  }
  void trimmedNumbers() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(variantFromDoubleTrimmed(value, 0, 5).toString(), text);
  }
};

// The moc include has to follow the class, because it holds the meta-object code of a Q_OBJECT
// class defined in a .cpp file.
ORMO_TEST(tst_propertyModels)
#include "tst_propertymodels.moc"
