/*
 * Checks the result tables that show computed rows and the proxy that sorts member forces. Most
 * tests come in pairs: a _data slot lists the cases, and the slot of the same base name runs once
 * for each. Rows are created with new, handed to a table and read back through the item model's
 * roles as text, sort key or identity. Nodes and section types are made once in initTestCase and
 * shared by the slots, while member() collects the members. The proxy tests compare the shown
 * order with a written list or with a second way of sorting the same rows.
 */
#include "csvexpect.h"
#include "ormotest.h"

#include "entities/abssectype.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/memberforceproxy.h"
#include "models/modelresults.h"
#include "models/modelroles.h"
#include "models/sortingpair.h"

#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <type_traits>
#include <utility>

namespace {
// A case whose amplification the test chooses (combinations compute theirs).
class scaledCase : public groupLoadcase {
public:
  explicit scaledCase(double f) : groupLoadcase(QStringLiteral("C")), factor(f) {}
  // Where a table amplifies, the shown number is the stored one times this factor times the unit's
  // scale: 0.0012 with factor 2 shows as 2.400 mm. Sort keys leave the factor out.
  double amplificationFactor() const override { return factor; }
  double factor;
};

// Components go in the order of the columns: three forces or translations first, then the three
// moments or rotations about the same axes.
vector6 six(double a, double b, double c, double d, double e, double f) {
  vector6 v;
  const double x[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i)
    v[i] = x[i];
  return v;
}

// Both column bounds are included, so 1 to 7 gives seven texts. An invalid variant turns into an
// empty string here, so a test that must tell missing data from empty text has to check isValid
// itself.
QStringList texts(const QAbstractItemModel &m, int row, int from, int to, int role) {
  QStringList l;
  for (int c = from; c <= to; ++c)
    l << m.data(m.index(row, c), role).toString();
  return l;
}

// The line break between a heading and its unit stays in the text, as in "Dx\n(mm)", so the
// expected lists must hold it too.
QStringList headers(const QAbstractItemModel &m) {
  QStringList l;
  for (int c = 0; c < m.columnCount(); ++c)
    l << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return l;
}

using dpair = sortingPair<double>;
// NaN compares unequal to itself, so tests look for it with std::isnan or by the shown text "nan".
const double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

// The nodes and section types below are shared between slots. A slot that changes one has to put
// it back, as proxyRanksRenamedEntitiesAfresh does with the name.
class tst_resultModels : public QObject {
  Q_OBJECT
  std::unique_ptr<absSecType> typeA, typeB, typeLowerA, typeLong, typeLongS, typeS;
  // Test rows and members hold plain pointers to these objects; the ownership stays here until
  // cleanupTestCase.
  std::unique_ptr<objNode> n1, n2, n10, otherN1, longNode7, longNode10, longNodeShort, key16, key17;
  // Owns what member() creates. The list only grows until cleanupTestCase, so a member stays alive
  // however early the table showing it goes away.
  std::vector<std::unique_ptr<objMember>> members;

  // The returned pointer is borrowed, as the list keeps the ownership. Names may repeat, and nodes
  // or the section type may be null, which several tests use on purpose.
  objMember *member(const QString &name, objNode *a, objNode *b, absSecType *type) {
    auto *m = new objMember(name);
    m->setNodeA(a);
    m->setNodeB(b);
    m->setSectionType(type);
    members.emplace_back(m);
    return m;
  }

  // A member-force row with one value per end in every numeric column.
  static abstractFEM *forceRow(objMember *m, double fxA, double fxB) {
    // Three stations are stored, but a cell shows only the first (end A) and the last (end B). The
    // middle one is all zeros, so a table that took the wrong station would show 0.000.
    auto *f = new abstractFEM;
    f->member = m;
    f->actions = {six(fxA, 100, -200, 300, 4000.4, -5000), six(0, 0, 0, 0, 0, 0),
                  six(fxB, -100, 200, -300, 4000.6, 6000)};
    // Three stresses as well, with a zero in the middle: the cell reads 150.000 over -20.000.
    f->stress = {1.5e8, 0, -2e7};
    f->deflections = {six(0.0125, 0, -0.001, 0.5, 0, 0), six(0, 0, 0, 0, 0, 0),
                      six(-0.0025, 0.002, 0, 0, 0, 0)};
    // Twelve different values with alternating signs, 1000, -2000, 3000 up to -12000. Component k
    // of end A is entry k and that of end B is entry k + 6, so the first global column reads 1.000
    // over 7.000.
    for (int i = 0; i < 12; ++i)
      f->globalEndForces[i] = 1000.0 * (i + 1) * (i % 2 ? -1 : 1);
    return f;
  }

  // One member-force row per (member, Fx at end A), in that order.
  std::unique_ptr<modelMemberForce> forceTable(const QList<QPair<objMember *, double>> &rows) {
    auto t = std::make_unique<modelMemberForce>();
    for (const auto &r : rows)
      t->appendRow(forceRow(r.first, r.second, 0));
    return t;
  }

  // Rows with equal, negative, NaN and missing values, names differing in
  // case or beyond ASCII, two nodes of one name, rows without member,
  // section type or stations; their count.
  int mixedForceRows(modelMemberForce &t, bool large = false) {
    absSecType *none = nullptr;
    // Each entry holds the name, the section type, the node at end A, and Fx at ends A and B in
    // thousands. There are 17 entries, or 19 with the large ones. Some tests depend on the
    // repeated "M1" row, whose keys tie with those of the first one.
    QList<std::tuple<const char *, absSecType *, objNode *, double, double>> rows = {
        {"m2", typeA.get(), n1.get(), 2, -2},
        {"M1", typeB.get(), n2.get(), -2, 2},
        {"m1", typeLowerA.get(), n10.get(), 0, 0},
        {"\u00c41", typeA.get(), n1.get(), 2, -2},
        {"\u00e41", none, nullptr, notANumber, 1},
        {"M10", typeB.get(), n10.get(), -0.0, 0},
        {"m 2", typeA.get(), n2.get(), 5, notANumber},
        {"", typeLowerA.get(), n1.get(), -5, 5},
        {"M1", typeB.get(), n2.get(), -2, 2},
        {"x", typeA.get(), nullptr, 1e-4, -3e-4},
        {"m3", typeB.get(), otherN1.get(), 2, -2},
        {"big", typeA.get(), longNode10.get(), 2.8e8, -2.8e8},
        {"small", typeLong.get(), longNode7.get(), 1e-6, 2.0000005e-3},
        {"k17", typeA.get(), key17.get(), 4, 4},
        {"k16", typeB.get(), key16.get(), 4, 4},
        {"g", typeLong.get(), longNodeShort.get(), 3, 3},
        {"g10", typeB.get(), longNode10.get(), 3, 3}};
    // Magnitudes too large to be rounded to thousandths (kept as they are).
    if (large)
      rows += {{"huge", typeA.get(), n2.get(), 2e14, -3e14},
               {"huge2", typeB.get(), n1.get(), 3e14, 1e300}};
    // Damage is tied to the position in the list: entry 2 loses its forces, entry 5 its
    // deflections and entry 7 its member. Inserting an entry near the top would move the damage to
    // other rows.
    for (int i = 0; i < int(rows.size()); ++i) {
      const auto &[name, type, node, a, b] = rows[i];
      // Entries 0, 3, 6 and so on get no node at end B, so node pairs with one missing name are
      // sorted too.
      abstractFEM *f =
          forceRow(member(QString::fromUtf8(name), node, i % 3 ? n2.get() : nullptr, type),
                   a * 1000, b * 1000);
      if (i == 2)
        f->actions.clear(); // empty force cells
      if (i == 5)
        f->deflections.clear();
      // The member was still created and stays in the list; only the row forgets it.
      if (i == 7)
        f->member = nullptr;
      t.appendRow(f);
    }
    return int(rows.size());
  }

  // Gives one text per shown row: the member's name, a colon and the first line of the Fx cell,
  // which is end A, for example "a3:-9.000". A row without forces gives just "m1:". Expected
  // orders are written in this form.
  static QStringList memberOrder(const QAbstractItemModel &p) {
    QStringList l;
    for (int r = 0; r < p.rowCount(); ++r)
      l << p.index(r, 1).data().toString() + QLatin1Char(':') +
               p.index(r, 4).data().toString().section(QLatin1Char('\n'), 0, 0);
    return l;
  }

private slots:
  // Qt Test calls this once before the first test slot, so the objects made here are shared and
  // not rebuilt for each case.
  void initTestCase() {
    typeA = std::make_unique<absSecType>(QStringLiteral("A"));
    typeB = std::make_unique<absSecType>(QStringLiteral("B"));
    // Differs from "A" only in case, so the two sort keys are equal and the grouped roles put
    // their members in one group.
    typeLowerA = std::make_unique<absSecType>(QStringLiteral("a"));
    // Keys (made lower case) that still differ in case: the long s folds to
    // s, so that the two are one type when case is ignored.
    typeLongS = std::make_unique<absSecType>(QStringLiteral("\u017f"));
    typeS = std::make_unique<absSecType>(QStringLiteral("S"));
    n1 = std::make_unique<objNode>(QStringLiteral("N1"));
    n2 = std::make_unique<objNode>(QStringLiteral("N2"));
    n10 = std::make_unique<objNode>(QStringLiteral("N10"));
    otherN1 = std::make_unique<objNode>(QStringLiteral("N1")); // a second node of that name
    // Names whose keys share a long beginning, one of them beginning the others.
    typeLong = std::make_unique<absSecType>(QStringLiteral("Gridline level 12 section"));
    longNode7 = std::make_unique<objNode>(QStringLiteral("Gridline level 12 node 7"));
    longNode10 = std::make_unique<objNode>(QStringLiteral("Gridline level 12 node 10"));
    longNodeShort = std::make_unique<objNode>(QStringLiteral("Gridline level 12"));
    // Keys of 16 and 17 letters, the first beginning the second.
    key16 = std::make_unique<objNode>(QStringLiteral("abcdefghijklmno"));
    key17 = std::make_unique<objNode>(QStringLiteral("abcdefghijklmnop"));
  }
  // Qt Test calls this once after the last slot. Members are dropped before the shared nodes and
  // types, because they point at them.
  void cleanupTestCase() {
    members.clear();
    n1.reset();
    n2.reset();
    n10.reset();
    otherN1.reset();
    longNode7.reset();
    longNode10.reset();
    longNodeShort.reset();
    key16.reset();
    key17.reset();
    typeLong.reset();
    typeA.reset();
    typeB.reset();
    typeLowerA.reset();
    typeLongS.reset();
    typeS.reset();
  }

  // The kind picks the table class in the switch of tableIdentity; the other columns hold what
  // that class must report about itself.
  void tableIdentity_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("columns");
    QTest::newRow("displacement") << 0 << 194 << "Displacement" << 8;
    QTest::newRow("acceleration") << 1 << 196 << "Acceleration" << 8;
    QTest::newRow("velocity") << 2 << 197 << "Velocity" << 8;
    QTest::newRow("response") << 3 << 198 << "Response" << 27;
    QTest::newRow("reaction") << 4 << 199 << "Reaction" << 8;
    QTest::newRow("member force") << 5 << 201 << "Member-force" << 21;
    QTest::newRow("oscillation") << 6 << 203 << "Oscillation" << 8;
    QTest::newRow("flexure") << 7 << 204 << "Flexure" << 2;
    QTest::newRow("footfall") << 8 << 205 << "FootfallResponse" << 7;
  }
  // Checks what each table says when empty, then lets it make one row and checks what a row
  // without a subject answers.
  void tableIdentity() {
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(int, columns);
    // Owns the table and serves the checks that are the same for all classes. Making a row needs
    // the concrete class, hence the separate function below.
    std::unique_ptr<modelBaseclass_statics> m;
    std::function<abstractEntity *()> create;
    // Takes a table of its concrete type, keeps it through the base pointer and remembers how to
    // call createEntity on it.
    auto use = [&](auto *typed) {
      m.reset(typed);
      // The pointer is captured by value, because the parameter is gone by the time create is
      // called.
      create = [typed] { return typed->createEntity(QStringLiteral("kept?")); };
    };
    switch (kind) {
    case 0:
      use(new modelDisplacement);
      break;
    case 1:
      use(new modelAcceleration);
      break;
    case 2:
      use(new modelVelocity);
      break;
    case 3:
      use(new modelResponse);
      break;
    case 4:
      use(new modelReaction);
      break;
    case 5:
      use(new modelMemberForce);
      break;
    case 6:
      use(new modelOscillation);
      break;
    case 7:
      use(new modelFlexure);
      break;
    default:
      use(new modelFootfallResponse);
      break;
    }
    QCOMPARE(m->typeCode(), code);
    QCOMPARE(m->typeName(), name);
    QCOMPARE(m->columnCount(), columns);
    QCOMPARE(m->rowCount(), 0);
    // A row made by the table is a bare row of its class: no name, no subject.
    const abstractEntity *made = create();
    QVERIFY(made);
    // The bits of the identity from 24 upwards hold the type code of the row: for a member force
    // they must read 201.
    QCOMPARE(int(made->identity >> 24), code);
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->index(0, 0).data().toString(), QString());
    // Entity and identity belong to the row's subject, a node or a member, not to the row itself.
    // Without a subject both are 0, although the row has an identity of its own, as checked above.
    QCOMPARE(m->index(0, 0).data(roleEntity).toULongLong(), quint64(0));
    QCOMPARE(m->index(0, columns - 1).data(roleIdentity).toUInt(), 0u);
    QCOMPARE(m->index(0, columns - 1).data(roleSerial).toUInt(), 0u);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // Past the last column there is no heading text, yet the alignment on the next line is still
    // answered for such a section.
    QVERIFY(!m->headerData(columns, Qt::Horizontal).isValid());
    QCOMPARE(m->headerData(columns + 5, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 132);
    // Rows have no heading text either, but they do have an alignment.
    QVERIFY(!m->headerData(0, Qt::Vertical).isValid());
    QCOMPARE(m->headerData(0, Qt::Vertical, Qt::TextAlignmentRole).toInt(), 130);
    QCOMPARE(int(m->flags(m->index(0, columns - 1))), 33);
  }

  // Node tables: a loadcase and an amplified case show the same row.
  void nodeTables_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("editShows");
    const QStringList d = {"Name",     "Node",       "Dx\n(mm)",   "Dy\n(mm)",
                           "Dz\n(mm)", "Rx\n(mrad)", "Ry\n(mrad)", "Rz\n(mrad)"};
    const QStringList v = {"Name",       "Node",         "Vx\n(mm/s)",   "Vy\n(mm/s)",
                           "Vz\n(mm/s)", "Rx\n(mrad/s)", "Ry\n(mrad/s)", "Rz\n(mrad/s)"};
    const QStringList a = {"Name",         "Node",           "Ax\n(mm/s^2)",   "Ay\n(mm/s^2)",
                           "Az\n(mm/s^2)", "Rx\n(mrad/s^2)", "Ry\n(mrad/s^2)", "Rz\n(mrad/s^2)"};
    const QStringList r = {"Name",     "Node",      "Fx\n(kN)",  "Fy\n(kN)",
                           "Fz\n(kN)", "Mx\n(kNm)", "My\n(kNm)", "Mz\n(kNm)"};
    const QStringList o = {"Name", "Node", "Dx", "Dy", "Dz", "Rx", "Ry", "Rz"};
    // These are the texts for the values set in nodeTables: 0.0012 is shown a thousand times
    // larger as 1.200, and -0.0005 as -0.500.
    const QStringList plain = {"N1", "1.200", "-0.500", "0.000", "0.000", "0.000", "0.100"};
    const QStringList twice = {"N1", "2.400", "-1.000", "0.000", "0.000", "0.000", "0.200"};
    QTest::newRow("displacement") << 0 << 1.0 << d << plain << false;
    QTest::newRow("displacement x2") << 0 << 2.0 << d << twice << false;
    QTest::newRow("velocity x2") << 1 << 2.0 << v << twice << false;
    QTest::newRow("acceleration x2") << 2 << 2.0 << a << twice << false;
    // Reactions are scaled the other way, from N to kN: -2400 becomes -2.400 and 1234.4 becomes
    // 1.234.
    QTest::newRow("reaction") << 3 << 1.0 << r << QStringList{"N1",    "-2.400", "0.000", "0.240",
                                                              "0.000", "1.234",  "40.000"}
                              << false;
    // The factor is applied before rounding: 1234.4 times 1.25 is 1543, shown as 1.543, and 40000
    // becomes 50.000.
    QTest::newRow("reaction x1.25")
        << 3 << 1.25 << r
        << QStringList{"N1", "-3.000", "0.000", "0.300", "0.000", "1.543", "50.000"} << false;
    // Oscillation shapes have no unit, so they are shown unscaled with six decimals: 0.0123456789
    // becomes 0.012346, and 0.0000001 rounds to 0.000000.
    const QStringList shape = {"N1",       "0.012346", "-0.500000", "0.000000",
                               "0.000000", "0.000000", "1.000000"};
    QTest::newRow("oscillation") << 4 << 1.0 << o << shape << true;
    // The same list as for factor 1, because this table does not amplify.
    QTest::newRow("oscillation x1.25") << 4 << 1.25 << o << shape << true;
  }
  // Builds one row in the table of the given kind, then compares headings, texts, sort keys,
  // identities and the refusal to edit.
  void nodeTables() {
    QFETCH(int, kind);
    QFETCH(double, factor);
    QFETCH(QStringList, header);
    QFETCH(QStringList, shown);
    QFETCH(bool, editShows);
    // Declared before the table, so it is destroyed after it; the row keeps a pointer to it.
    scaledCase c(factor);
    std::unique_ptr<QAbstractItemModel> m;
    vector3 first, second;
    QList<double> keys;
    if (kind == 3) {
      first = vector3(-2400, 0, 240);
      second = vector3(0, 1234.4, 40000);
      // The expected keys are magnitudes of the stored numbers, neither scaled to the shown unit
      // nor amplified: -2400 gives 2400 even where the cell reads -3.000.
      keys = {2400, 0, 240, 0, 1234.4, 40000};
    } else if (kind == 4) {
      first = vector3(0.0123456789, -0.5, 0);
      second = vector3(0.0000001, 0, 1);
      keys = {0.0123456789, 0.5, 0, 0.0000001, 0, 1};
    } else {
      first = vector3(0.0012, -0.0005, 0);
      second = vector3(0, 0, 0.0001);
      keys = {0.0012, 0.0005, 0, 0, 0, 0.0001};
    }
    // The last two parameters refer to vectors inside the row, so the caller can name differently
    // called fields. The row is filled completely before the table takes it over.
    auto put = [&](auto *table, auto *row, vector3 &a, vector3 &b) {
      row->node = n1.get();
      row->resultCase = &c;
      a = first;
      b = second;
      table->appendRow(row);
      m.reset(table);
    };
    switch (kind) {
    case 0: {
      auto *row = new abstractDisplacement;
      put(new modelDisplacement, row, row->offset, row->rotation);
      break;
    }
    case 1: {
      auto *row = new abstractVelocity;
      put(new modelVelocity, row, row->linear, row->rotation);
      break;
    }
    case 2: {
      auto *row = new abstractAcceleration;
      put(new modelAcceleration, row, row->linear, row->rotation);
      break;
    }
    case 3: {
      auto *row = new abstractReaction;
      put(new modelReaction, row, row->force, row->moment);
      break;
    }
    default: {
      auto *row = new abstractOscillation;
      put(new modelOscillation, row, row->offset, row->rotation);
      break;
    }
    }
    QCOMPARE(headers(*m), header);
    QCOMPARE(texts(*m, 0, 1, 7, Qt::DisplayRole), shown);
    QCOMPARE(texts(*m, 0, 1, 7, Qt::EditRole), editShows ? shown : QStringList(7, QString()));
    // An invalid variant and an empty text look alike in the line above, so this one makes sure
    // that there is really no edit value.
    QVERIFY(!m->index(0, 2).data(Qt::EditRole).isValid() || editShows);
    QCOMPARE(m->index(0, 1).data(roleSortAscending).toString(), n1->nameSortKey());
    for (int c = 2; c <= 7; ++c) {
      const QVariant key = m->index(0, c).data(roleSortAscending);
      // The type is compared as well, since a key delivered as text would convert to the same
      // number but sort as text.
      QCOMPARE(key.metaType(), QMetaType::fromType<double>());
      // The first value column is 2, so keys[0] belongs to it.
      QCOMPARE(key.toDouble(), keys[c - 2]);
      // Both sort roles give the same key here, unlike the member forces, whose keys carry the
      // direction.
      QCOMPARE(m->index(0, c).data(roleSortDescending), key);
      QCOMPARE(m->index(0, c).data(Qt::TextAlignmentRole).toInt(), 130);
      QCOMPARE(m->index(0, c).data(roleIdentity).toUInt(), n1->identity);
      // Only column 0 answers the entity role, whereas the identity can be read from the value
      // columns too.
      QVERIFY(!m->index(0, c).data(roleEntity).isValid());
    }
    QCOMPARE(m->index(0, 0).data(roleEntity).toULongLong(), quint64(quintptr(n1.get())));
    QCOMPARE(m->index(0, 0).data(roleIdentity).toUInt(), n1->identity);
    // The name column has no key of its own, and its plain sort key reads as empty because a
    // result row has no name.
    QVERIFY(!m->index(0, 0).data(roleSortAscending).isValid());
    QCOMPARE(m->index(0, 0).data(roleSortKey).toString(), QString());
    QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable));
    // Besides the missing editable flag, a direct write has to be refused too.
    QVERIFY(!m->setData(m->index(0, 2), QStringLiteral("5"), Qt::EditRole));
  }

  // In these texts the first line belongs to end A and the second to end B. They follow from
  // forceRow with Fx of -3000 and 0.
  void memberForceCells_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<QStringList>("shown");
    const QStringList plain = {
        "-3.000\n0.000", "0.100\n-0.100",    "-0.200\n0.200", "0.300\n-0.300",   "4.000\n4.001",
        "-5.000\n6.000", "150.000\n-20.000", "Tension",       "1.000\n7.000",    "-2.000\n-8.000",
        "3.000\n9.000",  "-4.000\n-10.000",  "5.000\n11.000", "-6.000\n-12.000", "12.500\n-2.500",
        "0.000\n2.000",  "-1.000\n0.000"};
    // Amplifying comes before rounding. My is 4000.4 and 4000.6, shown as 4.000 and 4.001; doubled
    // it is 8000.8 and 8001.2, and both give 8.001. Doubling the rounded texts would give 8.000
    // and 8.002.
    const QStringList twice = {"-6.000\n0.000",    "0.200\n-0.200",    "-0.400\n0.400",
                               "0.600\n-0.600",    "8.001\n8.001",     "-10.000\n12.000",
                               "300.000\n-40.000", "Tension",          "2.000\n14.000",
                               "-4.000\n-16.000",  "6.000\n18.000",    "-8.000\n-20.000",
                               "10.000\n22.000",   "-12.000\n-24.000", "25.000\n-5.000",
                               "0.000\n4.000",     "-2.000\n0.000"};
    QTest::newRow("loadcase") << 1.0 << plain;
    QTest::newRow("amplified x2") << 2.0 << twice;
  }
  // Checks one complete row, first the texts of all columns and then the keys by which the proxy
  // orders them.
  void memberForceCells() {
    QFETCH(double, factor);
    QFETCH(QStringList, shown);
    scaledCase c(factor);
    // End A has the node that sorts later. The cell keeps the order of the ends, N10 over N2,
    // while the key below puts the smaller name first.
    objMember *m = member(QStringLiteral("M1"), n10.get(), n2.get(), typeA.get());
    modelMemberForce t;
    abstractFEM *row = forceRow(m, -3000, 0);
    row->resultCase = &c;
    t.appendRow(row);
    QCOMPARE(headers(t), QStringList({"Name",
                                      "Member",
                                      "Section\ntype",
                                      "Nodes\nA - B",
                                      "Fx\n(kN)",
                                      "Fy\n(kN)",
                                      "Fz\n(kN)",
                                      "Mx\n(kNm)",
                                      "My\n(kNm)",
                                      "Mz\n(kNm)",
                                      "Stress\n(N/mm^2)",
                                      "Tension /\nCompression",
                                      "Global Fx\n(kN)",
                                      "Global Fy\n(kN)",
                                      "Global Fz\n(kN)",
                                      "Global Mx\n(kNm)",
                                      "Global My\n(kNm)",
                                      "Global Mz\n(kNm)",
                                      "dx\n(mm)",
                                      "dy\n(mm)",
                                      "dz\n(mm)"}));
    QCOMPARE(texts(t, 0, 1, 3, Qt::DisplayRole), QStringList({"M1", "A", "N10\nN2"}));
    QCOMPARE(texts(t, 0, 4, 20, Qt::DisplayRole), shown);
    // The edit role gives nothing in any of the twenty columns after the name.
    QCOMPARE(texts(t, 0, 1, 20, Qt::EditRole), QStringList(20, QString()));

    // Keys ignore the amplification and the unit; magnitudes rounded to 0.001.
    QCOMPARE(t.index(0, 1).data(roleSortAscending).toString(), m->nameSortKey());
    QCOMPARE(t.index(0, 2).data(roleSortAscending).toString(), typeA->nameSortKey());
    // The key holds both node names by size, so two members between the same nodes tie whichever
    // way round they run.
    const auto nodes = t.index(0, 3).data(roleSortAscending).value<sortingPair<QString>>();
    QCOMPARE(nodes.smaller, std::min(n10->nameSortKey(), n2->nameSortKey()));
    QCOMPARE(nodes.larger, std::max(n10->nameSortKey(), n2->nameSortKey()));
    // One pair for each column from 4 on, smaller magnitude first: Mz of -5000 and 6000 gives
    // {5000, 6000}. Deflections of 0.0125 and -0.0025 become 0.013 and 0.003, as halves round away
    // from zero. The eighth pair, for the tension or compression column, repeats that of Fx.
    const QList<QPair<double, double>> keys = {
        {0, 3000},     {100, 100},    {200, 200},     {300, 300},   {4000.4, 4000.6}, {5000, 6000},
        {2e7, 1.5e8},  {0, 3000},     {1000, 7000},   {2000, 8000}, {3000, 9000},     {4000, 10000},
        {5000, 11000}, {6000, 12000}, {0.003, 0.013}, {0, 0.002},   {0, 0.001}};
    for (int col = 4; col <= 20; ++col) {
      const QVariant up = t.index(0, col).data(roleSortAscending);
      const QVariant down = t.index(0, col).data(roleSortDescending);
      QCOMPARE(up.metaType(), QMetaType::fromType<dpair>());
      const dpair u = up.value<dpair>(), d = down.value<dpair>();
      QCOMPARE(u.smaller, keys[col - 4].first);
      QCOMPARE(u.larger, keys[col - 4].second);
      // The flag is the only difference between the two roles' keys. It tells a comparison whether
      // the smaller or the larger end counts first.
      QCOMPARE(u.ascending, 1);
      QCOMPARE(d.smaller, u.smaller);
      QCOMPARE(d.larger, u.larger);
      QCOMPARE(d.ascending, 0);
    }
    QCOMPARE(t.index(0, 0).data(roleEntity).toULongLong(), quint64(quintptr(m)));
    QCOMPARE(t.index(0, 11).data(roleIdentity).toUInt(), m->identity);
    // The table has no keys for the grouped roles. Grouping is the work of the proxy, which
    // combines the section type with the column's own order.
    QVERIFY(!t.index(0, 4).data(roleGroupedAscending).isValid());
    QVERIFY(!t.index(0, 4).data(roleGroupedDescending).isValid());
  }

  // The word follows the sign of Fx at end A, negative for tension, once it is rounded to
  // thousandths: -0.0004 becomes 0 and gives no word, while -0.0005 becomes -0.001 and gives
  // "Tension".
  void tensionOrCompression_data() {
    QTest::addColumn<double>("fxA");
    QTest::addColumn<double>("fxB");
    QTest::addColumn<QString>("text");
    QTest::newRow("below the rounding") << -0.0004 << -5.0 << QString();
    QTest::newRow("tension") << -0.0005 << 0.0 << QStringLiteral("Tension");
    QTest::newRow("compression") << 0.0005 << 0.0 << QStringLiteral("Compression");
    QTest::newRow("end B does not count") << 2.0 << -7.0 << QStringLiteral("Compression");
  }
  void tensionOrCompression() {
    QFETCH(double, fxA);
    QFETCH(double, fxB);
    QFETCH(QString, text);
    scaledCase c(-3); // a sign-changing factor must not turn the word
    modelMemberForce t;
    abstractFEM *row = forceRow(member(QStringLiteral("M"), n1.get(), n2.get(), nullptr), fxA, fxB);
    row->resultCase = &c;
    t.appendRow(row);
    QCOMPARE(t.index(0, 11).data().toString(), text);
  }

  // Rows a file can hold that break the table's assumptions: nothing is read
  // outside the lists, the cell is empty, the key {0, 0}, a missing case
  // counts as amplification 1.
  void memberForceIncompleteRows_data() {
    // The number picks the damage in the switch below. Without forces, column 11 is empty as well,
    // because its word is taken from Fx.
    QTest::addColumn<int>("damage");
    QTest::addColumn<QList<int>>("emptyColumns");
    QTest::newRow("no forces") << 0 << QList<int>{4, 5, 6, 7, 8, 9, 11};
    QTest::newRow("no deflections") << 1 << QList<int>{18, 19, 20};
    QTest::newRow("no stresses, no section type") << 2 << QList<int>{10};
    QTest::newRow("no case") << 3 << QList<int>{};
    QTest::newRow("no member") << 4 << QList<int>{};
  }
  // Starts from a complete row, takes one thing away and checks that the columns relying on it are
  // empty while the others still work.
  void memberForceIncompleteRows() {
    QFETCH(int, damage);
    QFETCH(QList<int>, emptyColumns);
    scaledCase c(2);
    modelMemberForce t;
    // The member has no section type in any of these cases, not only in the one that names it.
    abstractFEM *row = forceRow(member(QStringLiteral("M"), n1.get(), n2.get(), nullptr), 0, 0);
    row->resultCase = &c;
    switch (damage) {
    case 0:
      row->actions = {};
      break;
    case 1:
      row->deflections = {};
      break;
    case 2:
      row->stress = {};
      break;
    case 3:
      row->resultCase = nullptr;
      break;
    default:
      row->member = nullptr;
      break;
    }
    t.appendRow(row);
    for (int col : emptyColumns) {
      QCOMPARE(t.index(0, col).data().toString(), QString());
      const QVariant key = t.index(0, col).data(roleSortAscending);
      // An empty cell still has a key of the usual pair type, so a comparison never meets a mix of
      // types in one column.
      QCOMPARE(key.metaType(), QMetaType::fromType<dpair>());
      const dpair k = key.value<dpair>();
      QCOMPARE(k.smaller, 0.0);
      QCOMPARE(k.larger, 0.0);
    }
    // The global end forces are untouched by all five cases, so this cell shows which
    // amplification was used: 2 normally, 1 when the case is missing.
    QCOMPARE(t.index(0, 12).data().toString(),
             damage == 3 ? QStringLiteral("1.000\n7.000") : QStringLiteral("2.000\n14.000"));
    if (damage == 4) {
      // Without a member the nodes cell still holds its line break, with an empty line on either
      // side.
      QCOMPARE(texts(t, 0, 1, 3, Qt::DisplayRole), QStringList({"", "", "\n"}));
      QCOMPARE(t.index(0, 0).data(roleEntity).toULongLong(), quint64(0));
      QCOMPARE(t.index(0, 5).data(roleIdentity).toUInt(), 0u);
      QVERIFY(!t.index(0, 0).data(Qt::DecorationRole).isNull()); // the invalid-row icon
    }
  }

  // The first number is the time, which stays 0.500 when the case is amplified; the others double,
  // the perception ratios included.
  void responseCells_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("loadcase") << 1.0 << QStringList{"N1",    "0.500",   "2.100",  "-1.000",
                                                    "3.000", "250.000", "-0.007", "1.250"};
    QTest::newRow("amplified x2") << 2.0 << QStringList{"N1",    "0.500",   "4.200",  "-2.000",
                                                        "6.000", "500.000", "-0.014", "2.500"};
  }
  // The 27 columns are name, node, time and four blocks of six: displacement from column 3,
  // velocity from 9, acceleration from 15 and perception from 21. Each vector has few values other
  // than zero, so a shifted block shows up.
  void responseCells() {
    QFETCH(double, factor);
    QFETCH(QStringList, shown);
    scaledCase c(factor);
    modelResponse t;
    auto *r = new abstractResponse;
    r->node = n1.get();
    r->resultCase = &c;
    r->time = 0.5;
    r->displacement = six(0.0021, 0, 0, 0, 0, -0.001);
    r->velocity = six(0, 0, 0, 0.003, 0, 0);
    r->acceleration = six(0, 0, 0.25, 0, 0, 0);
    r->perception = six(-0.007, 0, 0, 1.25, 0, 0);
    t.appendRow(r);
    // Columns 1, 2, 3, 8, 12, 17, 21, 24.
    QStringList got;
    // One or two columns per block are enough: column 8 is the last of the displacement, -0.001
    // shown as -1.000, and column 17 the third of the acceleration, 0.25 shown as 250.000.
    for (int col : {1, 2, 3, 8, 12, 17, 21, 24})
      got << t.index(0, col).data().toString();
    QCOMPARE(got, shown);
    QCOMPARE(t.index(0, 2).data(roleSortAscending).toDouble(), 0.5);
    // Keys are magnitudes in stored units: the cell reads -1.000, or -2.000 when amplified, but
    // the key is 0.001 in both cases.
    QCOMPARE(t.index(0, 8).data(roleSortAscending).toDouble(), 0.001);
    QCOMPARE(t.index(0, 21).data(roleSortDescending).toDouble(), 0.007);
    // The last column has a value although its heading, checked below, is empty.
    QCOMPARE(t.index(0, 26).data().toString(), QStringLiteral("0.000"));
    QVERIFY(!t.index(0, 26).data(Qt::EditRole).isValid());
    const QStringList h = headers(t);
    QCOMPARE(h.size(), 27);
    QCOMPARE(h.mid(1, 3), QStringList({"Node", "Time\n(secs)", "Dx\n(mm)"}));
    QCOMPARE(h[6], QStringLiteral("Drx\n(mrad)"));
    QCOMPARE(h[10], QStringLiteral("Vy\n(mm/s)"));
    QCOMPARE(h[20], QStringLiteral("Arz\n(mrad/s^2)"));
    // A ratio without a unit shows no empty unit line.
    QCOMPARE(h.mid(21), QStringList({"Ax\n(x3.57)", "Ay\n(x5.00)", "Az\n(x3.57)", "Axz\n(x3.57)",
                                     "Axyz", ""}));
    // Negative times sort by their signed value.
    r->time = -2;
    // The row was changed after the table took it over, so this also shows that the key is read
    // from the row at each call.
    QCOMPARE(t.index(0, 2).data(roleSortAscending).toDouble(), -2.0);
  }

  void footfallCells_data() {
    // The kind is given to the table's constructor and decides the headings only: 0 means
    // velocity, and the other kinds tried here mean acceleration.
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("peakHeader");
    QTest::addColumn<QString>("rmsHeader");
    QTest::newRow("transient") << 0 << 1.0 << "Peak velocity\n(mm/s)"
                               << "RMS velocity\n(mm/s)";
    // footfallCells expects the same texts for this case as for factor 1, since footfall values
    // are not amplified.
    QTest::newRow("transient, amplified") << 0 << 3.0 << "Peak velocity\n(mm/s)"
                                          << "RMS velocity\n(mm/s)";
    QTest::newRow("resonance") << 1 << 1.0 << "Peak acceleration\n(mm/s^2)"
                               << "RMS acceleration\n(mm/s^2)";
    QTest::newRow("any other kind") << 7 << 1.0 << "Peak acceleration\n(mm/s^2)"
                                    << "RMS acceleration\n(mm/s^2)";
  }
  // One complete row and one bare row go through the same checks, the second to show what the
  // defaults look like.
  void footfallCells() {
    QFETCH(int, kind);
    QFETCH(double, factor);
    QFETCH(QString, peakHeader);
    QFETCH(QString, rmsHeader);
    scaledCase c(factor);
    modelFootfallResponse t(kind);
    auto *r = new abstractFootfallResponse;
    r->node = n1.get();
    r->resultCase = &c;
    r->criticalNode = n10.get();
    r->criticalFrequency = -4.256;
    r->peak = -0.0123;
    r->rms = 0.0004;
    r->perception = 8.126;
    t.appendRow(r);
    auto *bare = new abstractFootfallResponse; // no node, no critical node
    bare->resultCase = &c;
    t.appendRow(bare);
    QCOMPARE(headers(t), QStringList({"Name", "Node", "Perception", "Frequency\n(Hz)",
                                      "Critical\nnode", peakHeader, rmsHeader}));
    // Two decimals are shown here instead of three. 8.126 becomes 8.13, and the peak of -0.0123 is
    // scaled by a thousand to -12.30.
    QCOMPARE(texts(t, 0, 1, 6, Qt::DisplayRole),
             QStringList({"N1", "8.13", "-4.26", "N10", "-12.30", "0.40"}));
    // The frequency sorts by its signed value, whereas the peak two lines down sorts by its
    // magnitude.
    QCOMPARE(t.index(0, 3).data(roleSortAscending).toDouble(), -4.256);
    QCOMPARE(t.index(0, 4).data(roleSortAscending).toString(), n10->nameSortKey());
    QCOMPARE(t.index(0, 5).data(roleSortAscending).toDouble(), 0.0123);
    // Missing nodes give empty texts, but the numbers of a fresh row are zeros and are shown as
    // such.
    QCOMPARE(texts(t, 1, 1, 6, Qt::DisplayRole),
             QStringList({"", "0.00", "0.00", "", "0.00", "0.00"}));
    QCOMPARE(t.index(1, 4).data(roleSortAscending).toString(), QString());
    QCOMPARE(t.index(1, 3).data(roleIdentity).toUInt(), 0u);
  }

  // The table has no column for the stations, so a row with eleven of them and a row with none
  // must look the same. Unlike the member force table, it gives the name under the edit role too.
  void flexureShowsTheMember() {
    modelFlexure t;
    objMember *m = member(QStringLiteral("F1"), n1.get(), n2.get(), nullptr);
    auto *withStations = new abstractFlexure;
    withStations->member = m;
    withStations->stations.assign(11, six(1, 2, 3, 4, 5, 6));
    auto *without = new abstractFlexure;
    without->member = m;
    t.appendRow(withStations);
    t.appendRow(without);
    QCOMPARE(headers(t), QStringList({"Name", "Member"}));
    for (int r = 0; r < 2; ++r) {
      QCOMPARE(t.index(r, 1).data().toString(), QStringLiteral("F1"));
      QCOMPARE(t.index(r, 1).data(Qt::EditRole).toString(), QStringLiteral("F1"));
      QCOMPARE(t.index(r, 1).data(roleSortAscending).toString(), m->nameSortKey());
      // A flexure row answers with its member's identity, in the name column as well.
      QCOMPARE(t.index(r, 0).data(roleIdentity).toUInt(), m->identity);
      QCOMPARE(t.index(r, 1).data(roleIdentity).toUInt(), m->identity);
    }
  }

  // Keys are strict weak orders: a NaN becomes a key below every number.
  void nanKeysComeFirst() {
    // A NaN compares false with everything, so it would seem equal to all numbers at once and a
    // sort could not give a definite order. Replacing it in the key avoids that, while the cell
    // still shows "nan".
    modelDisplacement t;
    for (double x : {0.002, notANumber, -0.001}) {
      auto *d = new abstractDisplacement;
      d->node = n1.get();
      d->offset = vector3(x, 0, 0);
      t.appendRow(d);
    }
    const double k = t.index(1, 2).data(roleSortAscending).toDouble();
    // The key is minus infinity, which lies below the magnitudes of the other rows, as those are
    // never negative.
    QVERIFY(k < 0 && std::isinf(k));
    QSortFilterProxyModel p;
    p.setSourceModel(&t);
    p.setSortRole(roleSortAscending);
    // The keys are 0.002, minus infinity and 0.001 in row order, so the NaN row comes first and
    // -1.000 comes before 2.000.
    p.sort(2);
    QCOMPARE(texts(p, 0, 2, 2, Qt::DisplayRole) + texts(p, 1, 2, 2, Qt::DisplayRole) +
                 texts(p, 2, 2, 2, Qt::DisplayRole),
             QStringList({"nan", "-1.000", "2.000"}));
  }

  // Clearing silently still announces the removed rows, which views and proxies rely on, and
  // leaves out only the table's own change signal. An empty table sends neither.
  void clearing_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("silently");
    QTest::addColumn<int>("removals");
    QTest::addColumn<int>("changes");
    QTest::newRow("clear, empty") << 0 << false << 0 << 0;
    QTest::newRow("clear, three rows") << 3 << false << 1 << 1;
    QTest::newRow("silently, empty") << 0 << true << 0 << 0;
    QTest::newRow("silently, three rows") << 3 << true << 1 << 0;
  }
  void clearing() {
    QFETCH(int, rows);
    QFETCH(bool, silently);
    QFETCH(int, removals);
    QFETCH(int, changes);
    modelMemberForce t;
    for (int i = 0; i < rows; ++i)
      t.appendRow(forceRow(member(QStringLiteral("M"), n1.get(), n2.get(), nullptr), i, 0));
    // The index from entities to rows is filled here explicitly, so that the later check for zero
    // entries means something.
    t.rebuildIndex();
    QCOMPARE(int(t.entityIndex.items.size()), rows);
    // The spies start after the rows are in place, so they count only the signals of clearing.
    QSignalSpy removed(&t, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&t, &modelBaseclass_statics::signal_modelChanged);
    if (silently)
      QCOMPARE(t.clearSilently(), rows > 0);
    else
      t.clear();
    QCOMPARE(removed.count(), removals);
    if (removals) {
      // The arguments of rowsRemoved are parent, first and last. All rows go in one block, 0 to 2
      // for three rows, and not one by one.
      QCOMPARE(removed.first().at(1).toInt(), 0);
      QCOMPARE(removed.first().at(2).toInt(), rows - 1);
    }
    QCOMPARE(changed.count(), changes);
    QCOMPARE(t.rowCount(), 0);
    QCOMPARE(int(t.entityIndex.items.size()), 0);
    // A lookup by entity must not find a row that is gone, even though the member itself is still
    // alive.
    QVERIFY(!t.findByEntity(members.empty() ? nullptr : members.back().get()));
  }

  // A sort key's magnitude is the stored value's, rounded to thousandths as
  // the rounding everywhere else rounds them, halves away from zero.
  void keyMagnitudeRoundsAsElsewhere_data() {
    QTest::addColumn<double>("stored");
    const double inf = std::numeric_limits<double>::infinity();
    // The values lie around the places where rounding can go wrong. Times a thousand,
    // 4503599627370.496 is 2 to the power of 52; from there on a double has no fractional digits
    // left to round.
    const std::pair<const char *, double> values[] = {
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"a half thousandth", 0.0005},
        {"three halves", -0.0015},
        {"just below a half", 0.00049999999999999995},
        {"halves of larger numbers", 1.0005},
        {"the nearest double to a half", 0.4999999999999999445},
        {"a quarter thousandth", 2.5e-4},
        {"many figures", -123456.7895},
        {"the smallest subnormal", 5e-324},
        {"just under whole numbers only", 4503599627370.495},
        {"whole numbers only", 4503599627370.496},
        {"larger", 1e300},
        {"infinite", -inf},
        {"not a number", notANumber}};
    for (const auto &[name, v] : values)
      QTest::newRow(name) << v;
  }
  // The expected number comes from roundToPowerOfTen at run time, so the two ways of rounding are
  // held together, whatever the written decimals are as doubles.
  void keyMagnitudeRoundsAsElsewhere() {
    QFETCH(double, stored);
    const double expected = roundToPowerOfTen(std::fabs(stored), -3);
    const double magnitude = modelMemberForce::keyMagnitude(stored);
    // NaN has many bit patterns, so here it only matters that both results are NaN.
    if (std::isnan(expected))
      QVERIFY(std::isnan(magnitude));
    else
      QCOMPARE(std::memcmp(&magnitude, &expected, sizeof magnitude), 0);
  }

  // A lookup by name finds only types that are registered, so the registration has to come first.
  void sortingPairTypes() {
    registerSortingPairTypes();
    QCOMPARE(QMetaType::fromName("sortingPair<QString>"),
             QMetaType::fromType<sortingPair<QString>>());
    QCOMPARE(QMetaType::fromName("sortingPair<double>"), QMetaType::fromType<dpair>());
    // The constructor sorts its two values, so callers may pass the ends as they come: (5, 2) is
    // kept as smaller 2 and larger 5.
    const dpair p(5, 2, 0);
    QCOMPARE(p.smaller, 2.0);
    QCOMPARE(p.larger, 5.0);
    QCOMPARE(p.ascending, 0);
    // A NaN end is the smaller one whichever end holds it.
    QVERIFY(std::isnan(dpair(notANumber, 3, 1).smaller));
    QVERIFY(std::isnan(dpair(3, notANumber, 1).smaller));
  }

  // Smallest end first (33), largest end first (34); the requested order
  // changes nothing.
  void proxyOrdersForcePairs_data() {
    // Under role 33 the pairs compare by their smaller end and then by the larger: S (0.5, 9), R
    // (1, 4), P (1, 9), Q (2, 3). R comes before P because 4 is less than 9.
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    // Fx at ends A and B: P (1, 9), Q (2, 3), R (1, 4), S (9, 0.5)
    QTest::newRow("33") << int(roleSortAscending) << int(Qt::AscendingOrder)
                        << QStringList{"S", "R", "P", "Q"};
    QTest::newRow("33, descending asked")
        << int(roleSortAscending) << int(Qt::DescendingOrder) << QStringList{"S", "R", "P", "Q"};
    // Here the larger end counts first, from the top down. P and S tie on 9, and P wins because
    // its smaller end, 1, is above the 0.5 of S.
    QTest::newRow("34") << int(roleSortDescending) << int(Qt::AscendingOrder)
                        << QStringList{"P", "S", "R", "Q"};
    QTest::newRow("34, descending asked")
        << int(roleSortDescending) << int(Qt::DescendingOrder) << QStringList{"P", "S", "R", "Q"};
  }
  void proxyOrdersForcePairs() {
    QFETCH(int, role);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    modelMemberForce t;
    const QList<std::tuple<const char *, double, double>> rows = {
        {"P", 1, 9}, {"Q", 2, 3}, {"R", 1, 4}, {"S", 9, 0.5}};
    for (const auto &[name, a, b] : rows)
      t.appendRow(forceRow(member(QLatin1String(name), n1.get(), n2.get(), typeA.get()), a, b));
    modelMemberForceSortFilterProxy p;
    p.setSourceModel(&t);
    p.setSortRole(role);
    // The Qt sort order is handed on only to show that it has no effect; the direction is already
    // part of the role.
    p.sort(4, Qt::SortOrder(order));
    QCOMPARE(texts(p, 0, 1, 1, 0) + texts(p, 1, 1, 1, 0) + texts(p, 2, 1, 1, 0) +
                 texts(p, 3, 1, 1, 0),
             expected);
  }

  // Rows whose keys are equal keep the order the table showed before the
  // sort, not the order of the case's rows.
  void proxyKeepsShownOrderAmongEqualKeys_data() {
    // The second list is the order after sorting by Fx a table that was just sorted by member.
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("byName");
    QTest::addColumn<QStringList>("byFx");
    // The Fx pairs are (0, 1000) for b and d and (0, 2000) for a and c. The table's own rows have
    // d before b, but the names were just sorted, so b stays before d and a before c.
    QTest::newRow("33") << int(roleSortAscending) << QStringList{"a", "b", "c", "d"}
                        << QStringList{"b", "d", "a", "c"};
    QTest::newRow("34") << int(roleSortDescending) << QStringList{"d", "c", "b", "a"}
                        << QStringList{"c", "a", "d", "b"};
  }
  void proxyKeepsShownOrderAmongEqualKeys() {
    QFETCH(int, role);
    QFETCH(QStringList, byName);
    QFETCH(QStringList, byFx);
    modelMemberForce t;
    const QList<QPair<const char *, double>> rows = {{"d", 1}, {"c", 2}, {"b", 1}, {"a", 2}};
    for (const auto &r : rows)
      t.appendRow(forceRow(member(QLatin1String(r.first), n1.get(), n2.get(), typeA.get()),
                           r.second * 1000, 0));
    modelMemberForceSortFilterProxy p;
    p.setSourceModel(&t);
    p.setSortRole(role);
    auto shown = [&p] {
      QStringList l;
      for (int r = 0; r < p.rowCount(); ++r)
        l << p.index(r, 1).data().toString();
      return l;
    };
    // This sort sets the shown order that the next one has to keep among rows with equal Fx.
    p.sort(1);
    QCOMPARE(shown(), byName);
    p.sort(4);
    QCOMPARE(shown(), byFx);
  }

  // Grouped: section types in ascending order under both roles, within each
  // the column's own order; NaN and missing keys first.
  void proxyGroupsBySectionType_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("expected");
    // End B is 0 in all rows, so a2 has the pair of NaN and 0 and a4 has (0, 0). Both tie on the
    // larger end, 0, and the NaN at the smaller end puts a2 first. Type B follows as a whole,
    // though b2 with 8 is above a1 with 5.
    QTest::newRow("40 by Fx") << int(roleGroupedDescending) << 4
                              << QStringList{"a3:-9.000", "a1:5.000",  "a2:nan",
                                             "a4:0.000",  "b2:-8.000", "b1:2.000"};
    QTest::newRow("39 by Fx") << int(roleGroupedAscending) << 4
                              << QStringList{"a2:nan",    "a4:0.000", "a1:5.000",
                                             "a3:-9.000", "b1:2.000", "b2:-8.000"};
    QTest::newRow("33 by Fx") << int(roleSortAscending) << 4
                              << QStringList{"a2:nan",   "a4:0.000",  "b1:2.000",
                                             "a1:5.000", "b2:-8.000", "a3:-9.000"};
    QTest::newRow("34 by Fx") << int(roleSortDescending) << 4
                              << QStringList{"a3:-9.000", "b2:-8.000", "a1:5.000",
                                             "b1:2.000",  "a2:nan",    "a4:0.000"};
    QTest::newRow("40 by member") << int(roleGroupedDescending) << 1
                                  << QStringList{"a4:0.000", "a3:-9.000", "a2:nan",
                                                 "a1:5.000", "b2:-8.000", "b1:2.000"};
    // Within a group the section types are equal, so the rows keep the order they had, which here
    // is the order in which they were added.
    QTest::newRow("39 by section type")
        << int(roleGroupedAscending) << 2
        << QStringList{"a3:-9.000", "a1:5.000", "a4:0.000", "a2:nan", "b2:-8.000", "b1:2.000"};
  }
  void proxyGroupsBySectionType() {
    QFETCH(int, role);
    QFETCH(int, column);
    QFETCH(QStringList, expected);
    // Section type "A" is also spelt "a" (a file of another case convention):
    // one group.
    modelMemberForce t;
    const QList<std::tuple<const char *, absSecType *, double>> rows = {
        {"b2", typeB.get(), -8}, {"a3", typeA.get(), -9}, {"a1", typeLowerA.get(), 5},
        {"b1", typeB.get(), 2},  {"a4", typeA.get(), 0},  {"a2", typeA.get(), notANumber}};
    for (const auto &[name, type, fx] : rows)
      t.appendRow(forceRow(member(QLatin1String(name), n1.get(), n2.get(), type), fx * 1000, 0));
    modelMemberForceSortFilterProxy p;
    p.setSourceModel(&t);
    p.setSortRole(role);
    // A descending order is asked for, yet the types still go from A to B.
    p.sort(column, Qt::DescendingOrder);
    QCOMPARE(memberOrder(p), expected);
  }

  // Ranking each row's key once orders the rows as comparing the keys two
  // at a time does, ties kept in their shown order: every column under every
  // role, with equal, negative, NaN and missing values, names differing in
  // case or beyond ASCII, rows without member, section type or stations;
  // and as many rows as are read on every core.
  void proxyRanksAsKeysCompare_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("large");
    // The texts' comparison: 0 plain, 1 ignoring case (as the viewer
    // sorts), 2 locale aware.
    QTest::addColumn<int>("texts");
    // The mixed rows, that many times over.
    QTest::addColumn<int>("copies");
    QTest::newRow("33") << int(roleSortAscending) << false << 0 << 1;
    QTest::newRow("34") << int(roleSortDescending) << false << 0 << 1;
    QTest::newRow("39") << int(roleGroupedAscending) << false << 0 << 1;
    QTest::newRow("40") << int(roleGroupedDescending) << false << 0 << 1;
    QTest::newRow("33, large magnitudes") << int(roleSortAscending) << true << 0 << 1;
    QTest::newRow("34, large magnitudes") << int(roleSortDescending) << true << 0 << 1;
    QTest::newRow("33, ignoring case") << int(roleSortAscending) << false << 1 << 1;
    QTest::newRow("34, ignoring case") << int(roleSortDescending) << false << 1 << 1;
    QTest::newRow("34, locale aware") << int(roleSortDescending) << false << 2 << 1;
    // With 17 mixed rows for each copy and the four added below, this makes 34004 rows.
    QTest::newRow("34, many rows") << int(roleSortDescending) << false << 1 << 2000;
    QTest::newRow("33, many rows, large magnitudes") << int(roleSortAscending) << true << 0 << 1800;
  }
  void proxyRanksAsKeysCompare() {
    QFETCH(int, role);
    QFETCH(bool, large);
    QFETCH(int, texts);
    QFETCH(int, copies);
    // The using declaration makes orderOf reachable for the test. It takes a column and a list of
    // source rows and returns a comparison of two positions in that list.
    struct probe : modelMemberForceSortFilterProxy {
      using modelMemberForceSortFilterProxy::orderOf;
    };
    modelMemberForce t;
    int rows = 0;
    for (int c = 0; c < copies; ++c)
      rows += mixedForceRows(t, large);
    // With case ignored, the long s and S are one type, so these rows tie and keep their shown
    // order; with plain comparison they are two types. Taking them in turns makes the two outcomes
    // differ.
    for (absSecType *type : {typeLongS.get(), typeS.get(), typeLongS.get(), typeB.get()}) {
      t.appendRow(
          forceRow(member(QStringLiteral("u%1").arg(rows), n2.get(), n1.get(), type), 1, 1));
      ++rows;
    }
    probe p;
    p.setSourceModel(&t);
    p.setSortRole(role);
    p.setSortCaseSensitivity(texts == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    p.setSortLocaleAware(texts == 2);
    // Lists the source row behind each shown row. Member names would not do, because they repeat
    // in the mixed rows.
    auto sourceOrder = [&p] {
      std::vector<int> order;
      for (int r = 0; r < p.rowCount(); ++r)
        order.push_back(p.mapToSource(p.index(r, 0)).row());
      return order;
    };
    // Holds each row at its own position, so a position given to the comparison is the same as the
    // source row.
    std::vector<int> all(static_cast<std::size_t>(rows));
    std::iota(all.begin(), all.end(), 0);
    for (int column = 1; column <= 20; ++column) {
      // Shown first by another column, so that ties have an order to keep.
      p.sort(column % 20 + 1);
      // Starts from the order now shown, so that the stable sort leaves equal rows just as the
      // proxy should leave them.
      std::vector<int> expected = sourceOrder();
      std::stable_sort(expected.begin(), expected.end(), p.orderOf(column, all));
      p.sort(column);
      QCOMPARE(sourceOrder(), expected);
    }
  }

  // A header click sets the role and sorts in one go: the rows end as
  // setting the role (which sorts again by the present column) and then
  // sorting put them, from every role to every other, every column after
  // every column.
  void proxySortsByRoleAsRoleThenSort_data() {
    // Four roles to four roles give sixteen cases, among them the change from a role to itself.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    const int roles[] = {roleSortAscending, roleSortDescending, roleGroupedAscending,
                         roleGroupedDescending};
    for (int from : roles)
      for (int to : roles)
        QTest::addRow("%d to %d", from, to) << from << to;
  }
  // Brings two proxies over the same table to the same state, then changes one in a single call
  // and the other in two steps. Their rows must agree for all 400 pairs of columns.
  void proxySortsByRoleAsRoleThenSort() {
    QFETCH(int, from);
    QFETCH(int, to);
    modelMemberForce t;
    mixedForceRows(t);
    auto sourceOrder = [](const QAbstractProxyModel &p) {
      std::vector<int> order;
      for (int r = 0; r < p.rowCount(); ++r)
        order.push_back(p.mapToSource(p.index(r, 0)).row());
      return order;
    };
    for (int present = 1; present <= 20; ++present)
      for (int column = 1; column <= 20; ++column) {
        modelMemberForceSortFilterProxy p, q;
        // The preparation has to be the same for both, as the order shown before decides how ties
        // end up.
        for (modelMemberForceSortFilterProxy *x : {&p, &q}) {
          x->setSourceModel(&t);
          x->setSortRole(from);
          // Shown first by another column, so that ties have an order to keep.
          x->sort(present % 20 + 1);
          x->sort(present);
        }
        p.sortByRole(column, Qt::DescendingOrder, to);
        // This already sorts again by the present column under the new role, and that decides the
        // ties of the next sort. The single call above has to take this step into account, not
        // just the final column.
        q.setSortRole(to);
        q.sort(column, Qt::DescendingOrder);
        QCOMPARE(p.sortRole(), to);
        QCOMPARE(p.sortColumn(), column);
        QCOMPARE(sourceOrder(p), sourceOrder(q));
      }
  }

  // Header clicks put the rows where QSortFilterProxyModel put them when it
  // sorted them comparing their keys (orderOf) two at a time: the role set
  // (a sort by the present column), then the column sorted, ties in the
  // order shown.
  void proxyPlacesRowsAsQtSortsThem_data() {
    // The list is flat: a column, then its role, then the next column, and so on.
    QTest::addColumn<QList<int>>("clicks"); // column, role
    const int up = roleSortAscending, down = roleSortDescending, groupedUp = roleGroupedAscending,
              groupedDown = roleGroupedDescending;
    QTest::newRow("force columns both ways") << QList<int>{4, down, 4, up, 5, down, 5, up, 9, up};
    QTest::newRow("grouped and plain")
        << QList<int>{4, groupedUp, 7, groupedDown, 7, up, 2, groupedDown, 3, down, 10, groupedUp};
    QTest::newRow("names and nodes") << QList<int>{3, up, 1, down, 3, down, 2, up, 12, groupedDown};
    // std::mt19937 gives the same numbers for the same seed everywhere, so a failing walk can be
    // repeated by its name. Each walk has 30 clicks on columns 1 to 20.
    for (int seed = 1; seed <= 3; ++seed) {
      std::mt19937 random(seed);
      const int roles[] = {up, down, groupedUp, groupedDown};
      QList<int> walk;
      for (int k = 0; k < 30; ++k)
        walk << int(random() % 20) + 1 << roles[random() % 4];
      QTest::addRow("random walk %d", seed) << walk;
    }
  }
  void proxyPlacesRowsAsQtSortsThem() {
    QFETCH(QList<int>, clicks);
    struct probe : modelMemberForceSortFilterProxy {
      using modelMemberForceSortFilterProxy::orderOf;
    };
    // Leaves the sorting to QSortFilterProxyModel and only answers which of two rows comes first.
    // The inner proxy is never sorted itself; it just supplies the comparison.
    struct reference : QSortFilterProxyModel {
      probe keys;
      bool lessThan(const QModelIndex &l, const QModelIndex &r) const override {
        // The list holds just the two source rows, so positions 0 and 1 stand for left and right.
        return keys.orderOf(l.column(), {l.row(), r.row()})(0, 1);
      }
    };
    modelMemberForce t;
    mixedForceRows(t);
    reference q;
    q.keys.setSourceModel(&t);
    // Without this, changes in the table could move rows by themselves; the order is to depend
    // only on the clicks.
    q.setDynamicSortFilter(false);
    q.setSourceModel(&t);
    modelMemberForceSortFilterProxy p;
    p.setSourceModel(&t);
    for (int k = 0; k + 1 < clicks.size(); k += 2) {
      const int column = clicks[k], role = clicks[k + 1];
      // The inner proxy must learn the role first, because setting it on the outer one sorts at
      // once and already asks for comparisons under the new role.
      q.keys.setSortRole(role);
      q.setSortRole(role);
      // Ascending for Qt, because lessThan already contains the direction and a descending sort
      // would turn it round. The tested proxy is given the descending order, which it ignores.
      q.sort(column, Qt::AscendingOrder);
      p.sortByRole(column, Qt::DescendingOrder, role);
      // The names are compared first, as they make a failure readable; the source rows below also
      // tell apart rows that show the same text.
      QCOMPARE(memberOrder(p), memberOrder(q));
      std::vector<int> shown, expected;
      for (int r = 0; r < p.rowCount(); ++r) {
        shown.push_back(p.mapToSource(p.index(r, 0)).row());
        expected.push_back(q.mapToSource(q.index(r, 0)).row());
      }
      QCOMPARE(shown, expected);
    }
  }
  // A row's CSV record holds the fields of the texts the table shows, cell
  // by cell: each line simplified, empty, bare when it reads as a number,
  // quoted otherwise (inner quotes doubled); a cell's second line goes to
  // the second record. Every kind of table, every column, with names that
  // need quotes, blanks, letters beyond ASCII or two lines, names that read
  // as numbers, negatives, -0, NaN, infinities, values on a half of their
  // last decimal, amplified rows, rows without subject or stations.
  void csvRecordsAreTheShownTexts_data() {
    // Kinds 8 and 9 use the same table class; the test subtracts 8 to get the kind for its
    // constructor.
    QTest::addColumn<int>("kind");
    const char *const kinds[] = {
        "displacement",        "velocity",           "acceleration", "reaction",
        "oscillation",         "member force",       "flexure",      "response",
        "footfall, transient", "footfall, resonance"};
    for (int k = 0; k < 10; ++k)
      QTest::newRow(kinds[k]) << k;
  }
  void csvRecordsAreTheShownTexts() {
    QFETCH(int, kind);
    // Each name serves as a node, a section type and a member, so the awkward texts reach all
    // columns that show names.
    const QStringList names = {"N1",    "a  b\"c", " \u00c4 1 ", "12", "-1.5e3",
                               "1,000", "x\n y ",  "a\u00a0b",   "",   "1e5\n2\n3"};
    std::vector<std::unique_ptr<objNode>> nodes;
    std::vector<std::unique_ptr<absSecType>> types;
    for (const QString &name : names) {
      nodes.push_back(std::make_unique<objNode>(name));
      types.push_back(std::make_unique<absSecType>(name));
    }
    const double values[] = {1.2345,  -0.0,        -0.0001, notANumber, 2.5e-7,
                             -1.2345, 0.0005e-3,   1e15,    -2.0e-3,    1.0 / 0.0,
                             3.0005,  -7.77777e-3, 0.0125,  -1.0 / 0.0};
    const int valueCount = int(std::size(values));
    // Each row starts five places further on in the 14 values, wrapping round: row 1 starts at
    // -1.2345, and row 3 at position 15 - 14 = 1. As 5 and 14 have no common factor, the twelve
    // rows all start differently.
    auto value = [&](int row, int k) { return values[(row * 5 + k) % valueCount]; };
    auto vec3 = [&](int row, int k) {
      return vector3(value(row, k), value(row, k + 1), value(row, k + 2));
    };
    auto vec6 = [&](int row, int k) {
      return six(value(row, k), value(row, k + 1), value(row, k + 2), value(row, k + 3),
                 value(row, k + 4), value(row, k + 5));
    };
    std::unique_ptr<QAbstractItemModel> owner;
    resultTable *table = nullptr;
    // Keeps the same table twice, once to own it and read it as a model, and once to add rows
    // through takeRow, whatever its class.
    auto make = [&](auto *t) {
      owner.reset(t);
      table = t;
    };
    switch (kind) {
    case 0:
      make(new modelDisplacement);
      break;
    case 1:
      make(new modelVelocity);
      break;
    case 2:
      make(new modelAcceleration);
      break;
    case 3:
      make(new modelReaction);
      break;
    case 4:
      make(new modelOscillation);
      break;
    case 5:
      make(new modelMemberForce);
      break;
    case 6:
      make(new modelFlexure);
      break;
    case 7:
      make(new modelResponse);
      break;
    default:
      make(new modelFootfallResponse(kind - 8));
      break;
    }
    scaledCase plain(1), amplified(1.25);
    // Ten named rows and two without a subject. The remainder taken below keeps the index within
    // the ten names for those last two.
    const int rows = int(names.size()) + 2;
    for (int r = 0; r < rows; ++r) {
      // The last rows have no subject.
      const std::size_t i = std::size_t(r) % nodes.size();
      objNode *node = r < int(names.size()) ? nodes[i].get() : nullptr;
      // The other node lies three places further on, wrapping round, so the two names of one
      // member always differ in position.
      objNode *other = nodes[(i + 3) % nodes.size()].get();
      objMember *m =
          node ? member(names[int(i)], node, other, types[(i + 1) % types.size()].get()) : nullptr;
      abstractResultRow *row = nullptr;
      if (kind <= 2 || kind == 4) {
        // Stays null for velocity and acceleration, whose translation is a field called linear
        // rather than offset; they are filled in the other branch.
        auto *d = kind == 4   ? new abstractOscillation
                  : kind == 0 ? new abstractDisplacement
                              : nullptr;
        if (d) {
          d->offset = vec3(r, 0);
          d->rotation = vec3(r, 3);
          d->node = node;
          row = d;
        } else {
          auto *a = kind == 1 ? new abstractVelocity : new abstractAcceleration;
          a->linear = vec3(r, 0);
          a->rotation = vec3(r, 3);
          a->node = node;
          row = a;
        }
      } else if (kind == 3) {
        auto *f = new abstractReaction;
        f->force = vec3(r, 0);
        f->moment = vec3(r, 3);
        f->node = node;
        row = f;
      } else if (kind == 5) {
        auto *f = new abstractFEM;
        f->member = m;
        // Rows without stations, or without some kinds of them.
        if (r % 4 != 1)
          f->actions = {vec6(r, 0), vec6(r, 1), vec6(r, 2)};
        // By the remainder of the row number by 4, row 1 has no forces, row 2 no deflections, row
        // 3 no stresses, and row 0 has them all. Empty cells thus appear next to full ones in one
        // record.
        if (r % 4 != 2)
          f->deflections = {vec6(r, 3), vec6(r, 4)};
        if (r % 4 != 3)
          f->stress = {value(r, 5), value(r, 6)};
        for (int k = 0; k < 12; ++k)
          f->globalEndForces[k] = value(r, k);
        row = f;
      } else if (kind == 6) {
        auto *f = new abstractFlexure;
        f->member = m;
        row = f;
      } else if (kind == 7) {
        auto *f = new abstractResponse;
        f->node = node;
        f->time = value(r, 0);
        f->displacement = vec6(r, 1);
        f->velocity = vec6(r, 2);
        f->acceleration = vec6(r, 3);
        f->perception = vec6(r, 4);
        row = f;
      } else {
        auto *f = new abstractFootfallResponse;
        f->node = node;
        // A row without a subject gets no critical node either, so both name fields are empty.
        f->criticalNode = node ? other : nullptr;
        f->criticalFrequency = value(r, 0);
        f->peak = value(r, 1);
        f->rms = value(r, 2);
        f->perception = value(r, 3);
        row = f;
      }
      // Even rows are plain and odd rows amplified by 1.25, so the records must contain the
      // amplified numbers just as the cells do.
      row->resultCase = r % 2 ? &amplified : &plain;
      table->takeRow(row);
    }

    const QAbstractItemModel &m = *owner;
    // The table is asked at run time whether it can write records; a class that cannot gives null,
    // and the test stops at the next line.
    const auto *source = dynamic_cast<const csvRecordSource *>(table);
    QVERIFY(source);
    std::vector<int> columns(std::size_t(m.columnCount()));
    std::iota(columns.begin(), columns.end(), 0);
    QCOMPARE(m.rowCount(), rows);
    for (int r = 0; r < rows; ++r) {
      QStringList cells;
      for (int c : columns)
        cells << m.index(r, c).data().toString();
      // The expected records are built from the shown texts alone. There are two when some cell
      // has a second line, otherwise one.
      const QStringList records = csvRecordsOf(cells);
      // Appended after what is there.
      csvBuffer a, b;
      // The marks show that a record is added behind what the buffer already holds and does not
      // overwrite it.
      a.put('<');
      b.put('>');
      // The return value tells the caller whether there is a second record to write.
      QCOMPARE(source->appendCsvRecord(r, columns, a, b), records.size() == 2);
      QCOMPARE(QString::fromUtf8(a.take()), QLatin1Char('<') + records[0]);
      const QString second = QString::fromUtf8(b.take());
      if (records.size() == 2)
        QCOMPARE(second, QLatin1Char('>') + records[1]);
    }
  }

  // Force magnitudes and ranks kept from one sort to the next are read
  // afresh once the rows change: a table refilled with as many rows, sorted
  // by a force or the stress.
  // A buffer's cursor points into its own bytes: it is moved, never copied
  // (a copy would write into the bytes it shares with the original).
  void csvBufferMovesItsBytes() {
    QVERIFY(!std::is_copy_constructible_v<csvBuffer>);
    QVERIFY(!std::is_copy_assignable_v<csvBuffer>);
    csvBuffer a;
    a.put("first,", 6);
    csvBuffer b(std::move(a));
    // Writing goes on where the moved bytes end, so the cursor has to move along with them.
    b.put("second", 6);
    // A buffer that was moved from must still work as an empty one: it ends up with just this
    // letter.
    a.put('x');
    csvBuffer c;
    c.put("old", 3);
    // Assigning to a buffer that is in use drops its old content, so "old" does not appear in the
    // result.
    c = std::move(b);
    c.put('!');
    QCOMPARE(c.take(), QByteArray("first,second!"));
    QCOMPARE(a.take(), QByteArray("x"));
  }

  void proxyReadsChangedRowsAfresh_data() {
    QTest::addColumn<int>("column");
    QTest::newRow("Fx") << 4;
    QTest::newRow("stress") << 10;
  }
  void proxyReadsChangedRowsAfresh() {
    QFETCH(int, column);
    modelMemberForce t;
    // Each value x sets both Fx, shown as x kN, and the stress. The two columns therefore sort
    // alike, and the same expected lists serve both cases.
    auto fill = [&](const QList<double> &values) {
      t.clear();
      for (int i = 0; i < 4; ++i) {
        const double x = values[i];
        abstractFEM *f = forceRow(
            member(QStringLiteral("m%1").arg(i), n1.get(), n2.get(), typeA.get()), 1000.0 * x, 0);
        f->stress = {1e6 * x, 0, 0};
        t.appendRow(f);
      }
    };
    fill({0, 1, 2, 3});
    // New rows stay where they come (the proxy does not sort by itself), so
    // that only the sorts order them.
    modelMemberForceSortFilterProxy p;
    p.setSourceModel(&t);
    // Several sorts in a row, returning to the tested column, so that values kept from an earlier
    // sort come into use before the rows change.
    p.sortByRole(1, Qt::AscendingOrder, roleSortDescending);
    p.sortByRole(column, Qt::AscendingOrder, roleSortDescending);
    p.sortByRole(5, Qt::AscendingOrder, roleSortAscending);
    p.sortByRole(column, Qt::AscendingOrder, roleSortDescending);
    QCOMPARE(memberOrder(p), (QStringList{"m3:3.000", "m2:2.000", "m1:1.000", "m0:0.000"}));
    // Neither the kept values' order nor the rows' own.
    fill({2, 0, 3, 1});
    // Fy is the same in all rows, so this sort moves nothing; it only puts another column between
    // the refill and the tested sort.
    p.sortByRole(5, Qt::AscendingOrder, roleSortAscending);
    p.sortByRole(column, Qt::AscendingOrder, roleSortDescending);
    // The refill gave m0 to m3 the values 2, 0, 3 and 1. With the old values the order would still
    // be m3, m2, m1, m0.
    QCOMPARE(memberOrder(p), (QStringList{"m2:3.000", "m0:2.000", "m3:1.000", "m1:0.000"}));
  }

  // Nothing follows the colon in these lists, because the rows have no forces.
  void proxyOrdersNodePairsAndNames_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nodes, 33") << int(roleSortAscending) << 3 << QStringList{"m2:", "m3:", "m1:"};
    QTest::newRow("nodes, 34") << int(roleSortDescending) << 3 << QStringList{"m1:", "m3:", "m2:"};
    QTest::newRow("member, 33") << int(roleSortAscending) << 1 << QStringList{"m1:", "m2:", "m3:"};
    QTest::newRow("member, 34") << int(roleSortDescending) << 1 << QStringList{"m3:", "m2:", "m1:"};
  }
  void proxyOrdersNodePairsAndNames() {
    QFETCH(int, role);
    QFETCH(int, column);
    QFETCH(QStringList, expected);
    modelMemberForce t;
    // Node pairs by sort key: m2 (N1, N2), m3 (N1, N10), m1 (N10, N2): N2 < N10.
    const QList<std::tuple<const char *, objNode *, objNode *>> rows = {
        {"M3", n10.get(), n1.get()}, {"m1", n10.get(), n2.get()}, {"m2", n1.get(), n2.get()}};
    for (const auto &[name, a, b] : rows) {
      abstractFEM *f = forceRow(member(QLatin1String(name), a, b, nullptr), 0, 0);
      f->actions.clear();
      t.appendRow(f);
    }
    modelMemberForceSortFilterProxy p;
    p.setSourceModel(&t);
    p.setSortRole(role);
    p.sort(column);
    QStringList got = memberOrder(p);
    // Undoes the capital of M3, so that the lists can be written in lower case.
    for (QString &s : got)
      s = s.toLower();
    QCOMPARE(got, expected);
  }

  // The ranks of names are kept from one sort to the next, and the ties of
  // the next column are ordered by them: a renamed member, section type or
  // node is ranked by its new name, though the table announces nothing.
  void proxyRanksRenamedEntitiesAfresh_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // Renamed: m3 to m0; section type A to Z; node N1 to N20.
    QTest::newRow("member") << 1 << QStringList{"m1:", "m2:", "m3:"}
                            << QStringList{"m0:", "m1:", "m2:"};
    // Types: m3 A, m1 B, m2 Gridline.
    QTest::newRow("section type") << 2 << QStringList{"m3:", "m1:", "m2:"}
                                  << QStringList{"m1:", "m2:", "m3:"};
    // Before: m2 (N1, N2), m3 (N1, N10), m1 (N2, N10); after:
    // m1 (N2, N10), m2 (N2, N20), m3 (N10, N20).
    QTest::newRow("nodes") << 3 << QStringList{"m2:", "m3:", "m1:"}
                           << QStringList{"m1:", "m2:", "m3:"};
    // Every Fx ties: the nodes decide, largest first.
    QTest::newRow("Fx after nodes")
        << 4 << QStringList{"m1:", "m3:", "m2:"} << QStringList{"m3:", "m2:", "m1:"};
  }
  // Sorts, renames one entity behind the table's back and sorts again with the same clicks. The
  // second order must follow the new name.
  void proxyRanksRenamedEntitiesAfresh() {
    QFETCH(int, column);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    modelMemberForce t;
    const QList<std::tuple<const char *, objNode *, objNode *, absSecType *>> rows = {
        {"m3", n10.get(), n1.get(), typeA.get()},
        {"m1", n10.get(), n2.get(), typeB.get()},
        {"m2", n1.get(), n2.get(), typeLong.get()}};
    objMember *m3 = nullptr;
    for (const auto &[name, a, b, type] : rows) {
      objMember *m = member(QLatin1String(name), a, b, type);
      // Keeps the first member created, which is the one named m3, for the renaming.
      m3 = m3 ? m3 : m;
      t.appendRow(forceRow(m, 5, -5));
    }
    modelMemberForceSortFilterProxy p;
    p.setSourceModel(&t);
    // Clicks the name column both ways, so the final order is ascending. For Fx it clicks the
    // nodes first, because their order is to decide the ties.
    auto clicks = [&] {
      const int first = column == 4 ? 3 : column;
      p.sortByRole(first, Qt::DescendingOrder, roleSortDescending);
      p.sortByRole(first, Qt::AscendingOrder, roleSortAscending);
      // The last order of the nodes was ascending, but the change of role sorts them once more,
      // largest first, before Fx is sorted. That is why the expected list has the nodes
      // descending.
      if (column == 4)
        p.sortByRole(column, Qt::DescendingOrder, roleSortDescending);
      QStringList got = memberOrder(p);
      // Cuts the Fx text off, so the same lists fit all columns.
      for (QString &s : got)
        s = s.section(QLatin1Char(':'), 0, 0).toLower() + QLatin1Char(':');
      return got;
    };
    QCOMPARE(clicks(), before);
    // The three classes differ, so each branch is cast to the common base to give the expression
    // one type. Both the nodes case and the Fx case rename the node.
    abstractEntity *renamed = column == 1   ? static_cast<abstractEntity *>(m3)
                              : column == 2 ? static_cast<abstractEntity *>(typeA.get())
                                            : static_cast<abstractEntity *>(n1.get());
    const QString old = renamed->name();
    renamed->setName(column == 1   ? QStringLiteral("m0")
                     : column == 2 ? QStringLiteral("Z")
                                   : QStringLiteral("N20"));
    const QStringList got = clicks();
    // The name is restored before the comparison, because QCOMPARE leaves the function on failure
    // and the section type and node are shared with other slots.
    renamed->setName(old);
    QCOMPARE(got, after);
  }
};

// The class with Q_OBJECT stands in a source file, so the moc output has to be included at the
// end, where the class is already known.
ORMO_TEST(tst_resultModels)
#include "tst_resultmodels.moc"
