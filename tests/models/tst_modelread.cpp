/*
 * Checks what a test model answers when it is read: cell data by role, the blank rows after the
 * entities, editability and lookups, and the functions that turn values into text or compare them.
 * The model tests create a few entities, then query cells by index, where rows past the last
 * entity are blank rows and an invalid QVariant means no answer. The number tests compare
 * fixed-decimal text from a table and from random values, both as a string and as bytes written to
 * a buffer. The last test checks the ordering of variants used for sorting.
 */
#include "ormotest.h"

#include <cmath>
#include <random>

#include "models_testmodel.h"
#include "testentity.h"

#include <limits>

// Each test builds the models it needs, so row numbers in a test follow only from the entities
// created there.
class tst_modelRead : public QObject {
  Q_OBJECT

private slots:
  void blankRowsFollowTheEntities() {
    modelTestModel m;
    m.childRows = 1;
    // Created out of alphabetical order on purpose for the checks below: row 0 stays "B", so rows
    // follow creation and not the name.
    modelTestEntity *a = m.createEntity("B");
    m.createEntity("a");
    m.createEntity("c");
    QCOMPARE(m.count(), 3);
    // Three entities plus two blank rows; count() leaves the blank ones out.
    QCOMPARE(m.topRowCount(), 5);
    QCOMPARE(m.rowCount(), 5);
    QCOMPARE(m.data(m.index(3, 0), Qt::DisplayRole).toString(), QString("<new>"));
    QCOMPARE(m.data(m.index(4, 0), Qt::DisplayRole).toString(), QString("<none>"));
    // The "<new>" label is for display only; an editor opened on the cell starts empty.
    QCOMPARE(m.data(m.index(3, 0), Qt::EditRole).toString(), QString(""));
    QCOMPARE(m.data(m.index(3, 0), roleFlags).toString(), QString("X"));
    QCOMPARE(m.data(m.index(4, 0), roleFlags).toString(), QString("V"));
    QCOMPARE(m.data(m.index(3, 0), roleSortKey).toString(), QString("0"));
    QCOMPARE(m.data(m.index(4, 0), roleSortKey).toString(), QString("1"));
    QCOMPARE(m.data(m.index(0, 0), roleFlags).toString(), QString("U"));
    QCOMPARE(m.data(m.index(0, 0), roleSortKey).toString(), a->nameSortKey());
    QCOMPARE(m.data(m.index(0, 0), Qt::EditRole).toString(), QString("B"));
    // the creation number in every cell of a row, all bits set on blank rows
    const quint32 serial = quint32(a->creationNumber);
    QCOMPARE(m.data(m.index(0, 2), roleSerial).toUInt(), serial);
    // A child row answers with the number of the entity it belongs to, and a child of a blank row
    // with the blank value.
    QCOMPARE(m.data(m.index(0, 0, m.index(0, 0)), roleSerial).toUInt(), serial);
    QCOMPARE(m.data(m.index(3, 1), roleSerial).toUInt(), 4294967295u);
    QCOMPARE(m.data(m.index(0, 0, m.index(4, 0)), roleSerial).toUInt(), 4294967295u);
    // blank cells answer the model's blank values
    QCOMPARE(m.data(m.index(3, 1), Qt::EditRole).toString(), QString("2.5"));
    QCOMPARE(m.data(m.index(3, 3), Qt::EditRole).toString(), QString(""));
    QCOMPARE(m.data(m.index(0, 0, m.index(4, 0)), Qt::EditRole).toString(), QString("1.00"));
    // entity cells come from the model class
    QCOMPARE(m.data(m.index(0, 1), Qt::DisplayRole).toString(), QString("0.000"));
    QCOMPARE(m.data(m.index(0, 0, m.index(1, 0)), Qt::DisplayRole).toString(), QString("0.00"));
  }

  void roleFilter_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("answers");
    // Table values must have exactly the column's type, so the enum roles are cast to int.
    QTest::newRow("sort key in column 1") << 0 << 1 << int(roleSortKey) << false;
    QTest::newRow("flags in column 1") << 0 << 1 << int(roleFlags) << false;
    QTest::newRow("tool tip") << 0 << 0 << int(Qt::ToolTipRole) << false;
    // Column 3 can answer a check state, but the model does not accept the role by default;
    // acceptedRolesReachTheModelClass reads the same cells with the role let through.
    QTest::newRow("check state not accepted") << 0 << 3 << int(Qt::CheckStateRole) << false;
    QTest::newRow("check state on blank row") << 1 << 3 << int(Qt::CheckStateRole) << false;
    QTest::newRow("identity") << 0 << 0 << int(roleIdentity) << false;
    QTest::newRow("serial in column 3") << 0 << 3 << int(roleSerial) << true;
    QTest::newRow("flags in column 0") << 0 << 0 << int(roleFlags) << true;
  }
  void roleFilter() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(bool, answers);
    // With a single entity, row 1 of the table is the first blank row.
    modelTestModel m;
    m.createEntity("A");
    QCOMPARE(m.data(m.index(row, column), role).isValid(), answers);
  }

  void acceptedRolesReachTheModelClass() {
    // Overrides just the role filter, so a valid answer below shows that the filter was what held
    // the check state back.
    class accepting : public modelTestModel {
    public:
      bool acceptsRole(int role, const QModelIndex &, bool) const override {
        return role == Qt::CheckStateRole;
      }
    } m;
    modelTestEntity *e = m.createEntity("A");
    e->checked = true;
    QCOMPARE(m.data(m.index(0, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The blank row has no entity to ask and still answers, with the unchecked state.
    QCOMPARE(m.data(m.index(1, 3), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  }

  void libraryAndInvalidEntities() {
    modelTestModel m;
    m.childRows = 1;
    modelTestEntity *lib = m.createEntity("L1");
    // A capital L among the flags marks a library entity: it gets an icon, and neither its cells
    // nor those of its child rows can be edited. The blank row after it stays editable.
    lib->link->flags = QStringLiteral("UL");
    QCOMPARE(m.data(m.index(0, 0), Qt::DecorationRole).typeId(), QMetaType::QIcon);
    QVERIFY(!m.isEditable(m.index(0, 2)));
    QVERIFY(!m.isEditable(m.index(0, 0, m.index(0, 0))));
    QVERIFY(m.isEditable(m.index(1, 0)));
    // Takes over row 1, which was the first blank row until now, so the same index means an entity
    // from here on.
    modelTestEntity *plain = m.createEntity("P");
    QVERIFY(!m.data(m.index(1, 0), Qt::DecorationRole).isValid());
    plain->invalid = true;
    QCOMPARE(m.data(m.index(1, 0), Qt::DecorationRole).typeId(), QMetaType::QIcon);
    // lower-case l is not the library letter
    plain->link->flags = QStringLiteral("Ul");
    // The entity is still marked invalid at this point, so the check also shows that being invalid
    // does not block editing.
    QVERIFY(m.isEditable(m.index(1, 1)));
  }

  void lookups() {
    modelTestModel m, other;
    modelTestEntity *a = m.createEntity("Alpha");
    modelTestEntity *b = m.createEntity("beta");
    // Same name and same row as Alpha but in another model. Looking up its row or identity here
    // must fail, so neither may fall back on the name.
    modelTestEntity *foreign = other.createEntity("Alpha");
    QCOMPARE(m.findByName("ALPHA"), a);
    QCOMPARE(m.rowOf(b), 1);
    QCOMPARE(m.rowOf(foreign), -1);
    // Index 2 is the first blank row, which has no entity behind it, so the answer is null just as
    // for a negative row.
    QVERIFY(m.entityAt(2) == nullptr);
    QVERIFY(m.rowEntity(-1) == nullptr);
    QCOMPARE(m.entityAtByName(1), b);
    QCOMPARE(m.findByIdentity(b->identity), b);
    QVERIFY(m.findByIdentity(foreign->identity) == nullptr);
    QCOMPARE(m.typeCode(), 17);
    QCOMPARE(m.typeName(), QString("Node"));
    std::vector<modelTestEntity *> all;
    // The vector comes in empty and is filled with the model's entities in row order.
    m.sortCandidates(all);
    QCOMPARE(all, std::vector<modelTestEntity *>({a, b}));
  }

  // Fixed decimals round the digits a person reads half away from zero,
  // whatever side of the half the nearest double lies on.
  void fixedDecimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("half, stored below") << 1.2345 << 3 << "1.235";
    QTest::newRow("negative half") << -1.2345 << 3 << "-1.235";
    // The nearest double to 2.675 lies slightly below it, so rounding the stored value would give
    // 2.67; rounding the shortest digits "2.675" gives 2.68.
    QTest::newRow("two decimals") << 2.675 << 2 << "2.68";
    QTest::newRow("below the half") << 1.23449 << 3 << "1.234";
    // The carry runs through all the nines and lengthens the whole part, so the text is one
    // character longer than the digits suggest.
    QTest::newRow("carry into the units") << 9.9995 << 3 << "10.000";
    QTest::newRow("carry into a new digit") << 99.96 << 1 << "100.0";
    QTest::newRow("no decimals") << 2.5 << 0 << "3";
    QTest::newRow("padded") << 2.5 << 3 << "2.500";
    QTest::newRow("whole number") << 1234.0 << 2 << "1234.00";
    QTest::newRow("tiny") << 1e-7 << 3 << "0.000";
    QTest::newRow("large") << 1e22 << 1 << "10000000000000000000000.0";
    // The shortest digits, not the double's exact ones (...831296660963328).
    QTest::newRow("large, shortest digits")
        << 6.530995116048313e26 << 0 << "653099511604831300000000000";
    QTest::newRow("small, carried") << 0.0005 << 3 << "0.001";
    // A value that rounds to zero shows no sign.
    QTest::newRow("negative, shown as zero") << -0.0004 << 3 << "0.000";
    // The sum is a few representable steps closer to zero than -0.0005, so its shortest digits
    // stay below the half. It rounds to zero and loses its sign.
    QTest::newRow("negative, near a half, shown as zero") << -0.0005 + 1e-18 << 3 << "0.000";
    QTest::newRow("negative zero") << -0.0 << 3 << "0.000";
    QTest::newRow("just below a whole number") << 99.99999999999999 << 3 << "100.000";
    QTest::newRow("just above a whole number") << 0.1 + 0.2 << 3 << "0.300";
    QTest::newRow("six decimals") << -1234.5678915 << 6 << "-1234.567892";
    // In thousandths this is 4503599627370495, one less than 2^52. The next row lies above 2^52,
    // where doubles are at least a whole unit apart and the scaled value has no fraction left to
    // round.
    QTest::newRow("last whole number of thousandths")
        << 4503599627370.495 << 3 << "4503599627370.495";
    QTest::newRow("beyond the whole numbers of thousandths")
        << 4503599627371.5 << 3 << "4503599627371.500";
    // The smallest magnitude a double can hold, so scaling has to cope with it and the result
    // still shows no sign.
    QTest::newRow("subnormal") << -5e-324 << 2 << "0.00";
    // Where the number of digits grows by rounding or by the value.
    QTest::newRow("rounded to a new thousand") << 999.9996 << 3 << "1000.000";
    QTest::newRow("negative, rounded to a new thousand") << -999.9996 << 3 << "-1000.000";
    QTest::newRow("rounded to one") << 0.99996 << 4 << "1.0000";
    QTest::newRow("a power of ten") << 100000.0 << 3 << "100000.000";
    QTest::newRow("just below a power of ten") << 99999.9994 << 3 << "99999.999";
    QTest::newRow("negative, no decimals, shown as zero") << -0.4 << 0 << "0";
    QTest::newRow("odd decimals") << -70.123456 << 5 << "-70.12346";
    QTest::newRow("beyond six decimals") << 1.25 << 7 << "1.2500000";
    // Neither this value nor the infinite one has digits to round; the text functions name them,
    // while the byte writer refuses them with -1.
    QTest::newRow("not a number") << std::nan("") << 3 << "nan";
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << 3 << "-inf";
  }
  // Away from the halves the digits are those of the double's own value.
  void fixedDecimalsAwayFromHalves() {
    // The fixed seed repeats the same values from run to run, so a failure can be reproduced.
    std::mt19937_64 random(68);
    std::uniform_real_distribution<double> magnitude(-3.0, 12.0);
    for (int k = 0; k < 20000; ++k) {
      const int decimals = int(random() % 7);
      // Spreads the magnitudes evenly over powers of ten from 0.001 to 10^12, with either sign;
      // the added fraction varies the last digits.
      const double x =
          (random() % 2 ? -1.0 : 1.0) * std::pow(10.0, magnitude(random)) + 1.0 / (k + 1);
      const double scaled = std::fabs(x) * std::pow(10.0, decimals);
      // Beyond 2^52 last decimals the shortest digits end before them.
      if (std::fabs(scaled - std::floor(scaled) - 0.5) < 1e-6 || scaled < 1.0 || scaled > 4e15)
        continue;
      const QString text = QString::number(x, 'f', decimals);
      QCOMPARE(fixedDecimalText(x, decimals), text);
      char bytes[fixedDecimalBytes];
      // The returned length marks the end of the text, so the buffer is read by length and not up
      // to a terminator.
      QCOMPARE(QLatin1String(bytes, writeFixedDecimal(bytes, x, decimals)), text);
    }
  }
  void fixedDecimals() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(fixedDecimalText(value, decimals), text);
    // The variant must carry the same text as the direct call, so table cells and plain text
    // cannot round differently.
    QCOMPARE(variantFromDouble(value, decimals).toString(), text);
    // The bytes of the exports: the same text, none for a value that is
    // not finite (written from its text).
    char bytes[fixedDecimalBytes];
    const int size = writeFixedDecimal(bytes, value, decimals);
    if (std::isfinite(value))
      QCOMPARE(QLatin1String(bytes, size), text);
    else
      QCOMPARE(size, -1);
  }

  void valueFunctions() {
    QCOMPARE(variantFromDouble(2.5, 3).toString(), QString("2.500"));
    QCOMPARE(variantFromDouble(-1234.56789, 4).toString(), QString("-1234.5679"));
    QCOMPARE(variantFromInt(-7).toString(), QString("-7"));
    // The number is inserted as unsigned 32 bits, so -1 becomes 2^32 - 1, whereas variantFromInt
    // above keeps the sign.
    QCOMPARE(argNumber("%1", -1), QString("4294967295"));
    QCOMPARE(argNumber("N%1x", 12), QString("N12x"));
    // A null entity and one without a name both give empty text, so callers need not test the
    // pointer first.
    QCOMPARE(variantFromEntityName(nullptr).toString(), QString(""));
    testEntity named("Q"), nameless;
    QCOMPARE(variantFromEntityName(&named).toString(), QString("Q"));
    QCOMPARE(variantFromEntityName(&nameless).toString(), QString(""));
  }

  // Sort comparisons must be strict weak orders, NaN included.
  void variantOrderIsStrictWeak() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Mixes an invalid variant, an int, doubles and two NaN entries, so that each kind is compared
    // with each other kind and with itself. With the plain operator NaN would be equivalent to
    // both 2.0 and 3.0, which are not equivalent to each other, and sorting algorithms rely on
    // that never happening.
    const QList<QVariant> values{QVariant(), 3.0, nan, -1, QVariant(nan), 2.0};
    for (const QVariant &a : values) {
      bool handled;
      QVERIFY(!variantLess(a, a, Qt::CaseSensitive, &handled));
      for (const QVariant &b : values) {
        const bool ab = variantLess(a, b, Qt::CaseSensitive, &handled);
        const bool ba = variantLess(b, a, Qt::CaseSensitive, &handled);
        // At most one direction may be true; both may be false, as for the two NaN entries.
        QVERIFY(!(ab && ba));
      }
    }
    bool handled;
    // Fixes the places at the low end: an invalid variant comes first, then NaN, then the numbers.
    QVERIFY(variantLess(nan, 1.0, Qt::CaseSensitive, &handled));
    QVERIFY(!variantLess(1.0, nan, Qt::CaseSensitive, &handled));
    QVERIFY(variantLess(QVariant(), nan, Qt::CaseSensitive, &handled));
    QVERIFY(variantLess(QString("a"), QString("B"), Qt::CaseInsensitive, &handled));
    // By character code "B" (66) comes before "a" (97), so the same pair changes its order with
    // case sensitivity.
    QVERIFY(!variantLess(QString("a"), QString("B"), Qt::CaseSensitive, &handled));
  }
};
ORMO_TEST(tst_modelRead)
#include "tst_modelread.moc"
