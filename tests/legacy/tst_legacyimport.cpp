// The legacy binary import: its three item kinds, each record kind with
// its units, references by name, records longer than what is read, the
// features listed once in their order, and the files it refuses.
#include "ormotest.h"

#include "entities/abssheet.h"
#include "entities/casefactor.h"
#include "entities/numeric.h"
#include "entities/groupcombination.h"
#include "legacy/legacyitems.h"
#include "legacybytes.h"
#include "legacyfixture.h"
#include "models/modelcombination.h"
#include "models/modelsheetshells.h"

#include <cmath>

namespace {
// Null when no entity has the name, so tests check what it gives before they use it.
template <typename M> auto *named(M *model, const char *name) {
  return model->container.findByName(QLatin1String(name));
}
} // namespace

// The tests build a file's bytes with legacyBytes, load them through legacyFixture and look at the
// document that results. The literal rows of items_data hold the byte layout apart from that
// writer; without them a mistake made alike in writer and reader would go unseen.
class tst_legacyImport : public QObject {
  Q_OBJECT
private slots:
  // Each item starts with a byte for its kind: 0x00 string, 0x40 integer, 0x80 real. A string has
  // its length next and then its characters last to first, so 63 62 61 reads "abc". An integer has
  // its high byte first: 00 00 01 4A is 256 + 74 = 330.
  void items_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("string") << QByteArray("\x00\x03\x63\x62\x61", 5) << "s" << 0.0 << "abc";
    QTest::newRow("integer") << QByteArray("\x40\x00\x00\x01\x4A", 5) << "i" << 330.0 << "";
    // A real ends in its exponent byte, where 0x81 stands for 1 and 0x82 for 2. The top bit of the
    // byte before it is the sign, and an exponent byte of 0 makes the value zero.
    QTest::newRow("one") << QByteArray("\x80\x00\x00\x00\x00\x81", 6) << "r" << 1.0 << "";
    QTest::newRow("minus one") << QByteArray("\x80\x00\x00\x00\x80\x81", 6) << "r" << -1.0 << "";
    QTest::newRow("two") << QByteArray("\x80\x00\x00\x00\x00\x82", 6) << "r" << 2.0 << "";
    QTest::newRow("zero") << QByteArray("\x80\x00\x00\x00\x00\x00", 6) << "r" << 0.0 << "";
    QTest::newRow("written 0.125") << legacyBytes().real(0.125).b << "r" << 0.125 << "";
    // The reader is asked for 3 decimals, so -1234.5678 comes back as -1234.568.
    QTest::newRow("written -1234.5678")
        << legacyBytes().real(-1234.5678).b << "r" << -1234.568 << "";
  }
  void items() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, text);
    // The bytes hold exactly one item, so the reader must stand at the end after one read, with no
    // short read noted.
    legacyReader r(bytes);
    if (kind == "s")
      QCOMPARE(r.readString(), text);
    else if (kind == "i")
      QCOMPARE(double(r.readInteger()), value);
    else
      QCOMPARE(r.readReal(3), value);
    QVERIFY(r.atEnd());
    QVERIFY(!r.shortRead);
    // One read past the end must set shortRead; it is how the reader tells that the bytes ran out.
    r.readInteger();
    QVERIFY(r.shortRead);
  }

  // A model of every record kind the import takes over, in SI, with its
  // references by number and by name.
  void records() {
    legacyBytes x = legacyBytes::header(331);
    x.record(1, 0);
    for (const char *line : {"Job", "", "x", "", "", "", "", "last"})
      x.str(line);
    x.end();
    // Groups are known by number here and by bit in the records that use them: number 2 is bit 1,
    // the value 2 in a mask.
    x.record(13, 2).str("Beams").integer(0).end(); // before its group: kept
    // The bit 0x40 lies outside the restraints; the support made from this one is checked below to
    // hold 7 alone.
    x.record(3, 0).str("PIN").integer(7 | 0x40).end();
    x.record(4, 0).str("SOFT").reals({1, 2, 3, 4, 5, 6}).end();
    x.record(3, 0).str("REL").integer(15).end();
    // A node names a support and a spring set separately. With both given, the import joins them
    // into one DOF named after the two, here PIN_SOFT.
    x.record(2, 10)
        .reals({1.23456, 0, 0})
        .str("PIN")
        .str("SOFT")
        .integer(1)
        .str("")
        .str("")
        .str("");
    x.end();
    // The mask 3 puts this node in groups 1 and 2. Group 1 has no name record, so it must come out
    // as "Group 1".
    x.record(2, 20).reals({5, 0, 0}).str("PIN").str("SOFT").integer(3).str("").str("").str("");
    x.end();
    x.record(2, 30).reals({5, 4, 0}).str("pin").str("").integer(1).str("").str("").str("");
    // A longer record: what is not read is passed over to its end byte.
    x.integer(99).real(7).str("more");
    x.end();
    // The case number carries two names: "Dead" for the loadcase and "Settle" for a second case of
    // the same number, which the combination below factors on its own.
    x.record(11, 1).str("Dead").str("Settle").end(); // before the case: kept
    x.record(6, 4)
        .str("UB1")
        .reals({205, 79, 54.0, 18700, 1020, 23, 69}) // E G mass Ixx Iyy J area
        .reals({402.6, 177.7, 0.000012})             // dX dY alpha
        .reals({928, 115})                           // Zxx Zyy
        .reals({10.9, 7.7, 275})                     // flange web Py
        .reals({1, 2, 1040, 172})                    // D_t B_t Sxx Syy
        .str("UB 406x178x54")
        .str("ignored")
        .end();
    // The record's number ties it to section type 4 above. Its sixth value, 10.9 mm, becomes
    // params[5] = 0.0109 m.
    x.record(16, 4).reals({177.7, 0, 0, 0, 177.7, 10.9, 0, 0, 0, 0, 0, 0, 0, 0}).end();
    // The third integer is the axis: 0x70000 is a code in the upper half and gives modeX. The
    // section type is named "ub1" to show that names match in any case, and the group mask 2 means
    // Beams.
    x.record(5, 1)
        .integer(10)
        .integer(20)
        .integer(0x70000)
        .str("ub1")
        .str("")
        .str("REL")
        .integer(2)
        .end();
    // With nothing in the upper half, the axis value is a node's number: 0x0A points the axis at
    // node 10, which is nodes[0].
    x.record(5, 2)
        .integer(20)
        .integer(30)
        .integer(0x0000000A)
        .str("")
        .str("")
        .str("")
        .integer(1)
        .end();
    // Node number, three forces, three moments, then the loadcases as a mask held in a real: 1 + 4
    // sets bits 0 and 2, so loadcases 1 and 3.
    x.record(7, 0).reals({20, 1, 2, -3, 0, 0, 0.5, 1 + 4}).end();
    // After member, start and end come the loads in pairs, end A then end B, for x, y and z, so -2
    // and -4 are the z values. Then follow the torsion pair, the case mask and the value that here
    // gives local axes.
    x.record(8, 0).reals({1, 0, -1, 0, 0, 0, 0, -2, -4, 0.1, 0.2, 1, 3}).end();
    // Two masks choose the cases, the first for loadcases and gravity, the second for the other
    // kind. The 14 says how many pairs of factors follow, one pair per bit. Bit 0 takes 1.4 for
    // Dead and 1.2 for Settle; bit 13 takes the fourteenth pair, whose 0.5 goes to gravityY.
    x.record(12, 0)
        .str("ULS")
        .integer(1 | (1 << 13))
        .integer(1)
        .integer(14)
        .reals({1.4, 1.2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,
                0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0})
        .integer(0)
        .reals({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) // no swaycase: its factors unread
        .end();
    x.record(12, 0).str("").end(); // an empty name makes nothing
    // Record 128 must pass without a remark, unlike an unknown kind such as 19, which refuses the
    // file.
    x.record(128, 0).integer(1).end();

    legacyFixture f;
    QVERIFY2(f.load(x.b, "model.b87"), qPrintable(f.presenter.texts().join("|")));
    // Nothing in this file is beyond the import, so even the list of unsupported features must
    // stay away.
    QVERIFY(f.presenter.shown.isEmpty());
    QVERIFY(!f.doc.canUndo());
    QVERIFY(!f.doc.modified);
    QCOMPARE(f.doc.sheetModel->count(), 1);

    absTitle *title = f.doc.titleModel->container.at(0);
    QCOMPARE(title->entries, (QStringList{"Job", "", "x", "", "", "", "", "last"}));

    std::vector<objNode *> nodes = f.doc.nodeModel->container.rows();
    QCOMPARE(int(nodes.size()), 3);
    QCOMPARE(nodes[0]->coordinates(), vector3(1.235, 0, 0)); // 3 decimals, then 1/10000 m
    objDOF *both = nodes[0]->dof;
    QVERIFY(both);
    QCOMPARE(both->name(), QStringLiteral("PIN_SOFT"));
    QCOMPARE(nodes[1]->dof, both); // made once, shared
    QCOMPARE(int(both->restrained), 7);
    QCOMPARE(both->springRate(3), 4e6);
    QVERIFY(both->hasSprings);
    QCOMPARE(nodes[2]->dof, named(f.doc.dofModel, "PIN")); // by name, any case
    // PIN, SOFT, REL and the joined PIN_SOFT; a second joined DOF for node 20 would make five.
    QCOMPARE(f.doc.dofModel->count(), 4);

    groupGroup *group1 = named(f.doc.groupModel, "Group 1");
    groupGroup *beams = named(f.doc.groupModel, "Beams");
    QVERIFY(group1 && beams);
    QVERIFY(nodes[1]->groups.contains(group1) && nodes[1]->groups.contains(beams));

    absSecType *type = named(f.doc.sectionTypeModel, "UB1");
    QVERIFY(type);
    const double *v = type->values;
    QCOMPARE(v[absSecType::valueE], 205e9);
    QCOMPARE(v[absSecType::valueIxx], 1.87e-4);
    QCOMPARE(v[absSecType::valueArea], 6.9e-3);
    // The file gives mass per metre, and density is that over the area: 54 / 0.0069 = 7826.09,
    // kept to five digits as 7826.1.
    QCOMPARE(v[absSecType::valueDensity], roundSignificant(54.0 / 6.9e-3, 5));
    QCOMPARE(v[absSecType::valueDepth], 0.4026);
    QCOMPARE(v[absSecType::valueAlpha], 0.000012);
    QCOMPARE(v[absSecType::valueZyy], 1.15e-4);
    QCOMPARE(v[absSecType::valuePy], 275e6);
    QCOMPARE(v[absSecType::valueSxx], 1.04e-3);
    // The import fills in the values only and links no material or section to the type.
    QVERIFY(!type->material && !type->section);
    QCOMPARE(type->generator.kind, int(absSecType::generator_t::kindOpen));
    QCOMPARE(type->generator.params[5], 0.0109);

    std::vector<objMember *> members = f.doc.memberModel->container.rows();
    QCOMPARE(members[0]->nodeA, nodes[0]);
    QCOMPARE(members[0]->axis().mode, int(memberAxis_t::modeX));
    QCOMPARE(members[0]->sectionType, type);
    QVERIFY(!members[0]->dofA);
    QCOMPARE(members[0]->dofB, named(f.doc.dofModel, "REL"));
    QVERIFY(members[0]->groups.contains(beams));
    QCOMPARE(members[1]->axis().mode, int(memberAxis_t::modeNode));
    QCOMPARE(members[1]->axis().node, nodes[0]); // node number 10

    groupLoadcase *dead = named(f.doc.loadcaseModel, "Dead");
    groupLoadcase *lc3 = named(f.doc.loadcaseModel, "Loadcase 3");
    QVERIFY(dead && lc3);
    objNodeLoad *load = f.doc.nodeLoadModel->container.at(0);
    QCOMPARE(load->node, nodes[1]);
    // Forces come in kN and are stored in N.
    QCOMPARE(load->linear(), vector3(1000, 2000, -3000));
    QCOMPARE(load->moment(), vector3(0, 0, 500));
    QVERIFY(load->loadcases.contains(dead) && load->loadcases.contains(lc3));
    objDistLoad *w = f.doc.distLoadModel->container.at(0);
    QCOMPARE(w->member, members[0]);
    QCOMPARE(w->linearA, vector3(0, 0, -2000));
    QCOMPARE(w->linearB, vector3(0, 0, -4000));
    QCOMPARE(w->torsionA, 100.0);
    QVERIFY(w->localAxes);

    auto *uls = named(f.doc.combinationModel, "ULS");
    QVERIFY(uls);
    QCOMPARE(f.doc.combinationModel->count(), 1);
    // A case missing from the combination gives -99, a factor no term here has, so the comparison
    // fails with a readable value instead of following a null pointer.
    auto factor = [&](const groupResult *c) {
      const caseFactor_t *term = uls->terms.find(c);
      return term ? term->factor : -99.0;
    };
    QCOMPARE(factor(dead), 1.4);
    QCOMPARE(factor(f.doc.gravityY()), 0.5);
    groupLoadcase *settle = named(f.doc.loadcaseModel, "Settle");
    QVERIFY(settle);
    QCOMPARE(factor(settle), 1.2);
  }

  // Features that cannot be carried are listed once each, in a fixed
  // order, after an import that goes on.
  void notedFeatures() {
    // Record 17 appears twice to show that a feature is listed once. The list also does not follow
    // the file: the type without area is named last, although records 10 and 15 come after it.
    legacyBytes x = legacyBytes::header(331);
    x.record(17, 0).end().record(18, 0).end().record(9, 0).real(1).end().record(17, 0).end();
    x.record(2, 1).reals({0, 0, 0}).str("").str("").integer(1).str("").str("f()").str("").end();
    x.record(2, 2).reals({4, 0, 0}).str("").str("").integer(1).str("").str("").str("").end();
    // The axis code 0x30000 is not a valid one in this version. The member is kept all the same,
    // with its axis undefined.
    x.record(5, 1).integer(1).integer(2).integer(0x30000).str("").str("").str("").integer(1).end();
    x.record(8, 0).reals({1, 0, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}).end(); // half the span
    x.record(8, 0).reals({1, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}).end();   // the whole span
    x.record(16, 9).reals({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).end();
    // The seventh value, the area, is 0, so mass over area cannot be formed; the density is set to
    // 0 and the type is kept and reported.
    x.record(6, 1)
        .str("flat")
        .reals({205, 79, 10, 1, 1, 1, 0})
        .reals({0, 0, 0, 0, 0})
        .reals({0, 0, 0, 0, 0, 0, 0})
        .str("")
        .str("")
        .end();
    x.record(10, 0).end().record(15, 0).end();
    legacyFixture f;
    // An ending with a comma is not the native one, so the bytes decide which reader is used.
    QVERIFY(f.load(x.b, "m,b87"));
    QCOMPARE(f.presenter.texts(),
             QStringList{"The file contains some features which are NOT supported:<br>"
                         "Parametrics, Invalid member axis, Partial-run member loads, Member "
                         "point loads, Settlements, Member effects, Section generator, Effective "
                         "members, Section types without area (density 0)"});
    QCOMPARE(f.doc.memberModel->container.at(0)->axis().mode, int(memberAxis_t::modeUndefined));
    QCOMPARE(f.doc.sectionTypeModel->container.findByName("flat")->values[absSecType::valueDensity],
             0.0);
  }

  // An imported model written as a transfer file reads back to the same
  // file, but for the format's one loss: a load on a node that no member
  // touches is left out while its loadcase record stays; read back, that
  // loadcase holds no loads and is not written again.
  void throughTransferFormat_data() {
    QTest::addColumn<bool>("loneLoad");
    QTest::addColumn<QList<QByteArray>>("dropped");
    QTest::newRow("loads on a member") << false << QList<QByteArray>{};
    QTest::newRow("and a load on a lone node")
        << true << QList<QByteArray>{"C: 3 1 \"Loadcase 3\""};
  }
  // Node 3 has no member. When loneLoad is set, its load is the only one in loadcase 3 (mask 4),
  // so the export loses the load but still writes that loadcase's record.
  void throughTransferFormat() {
    QFETCH(bool, loneLoad);
    QFETCH(QList<QByteArray>, dropped);
    legacyBytes x = legacyBytes::header(331);
    x.record(3, 0).str("PIN").integer(7).end();
    x.record(2, 1).reals({0, 0, 0}).str("PIN").str("").integer(1).str("").str("").str("").end();
    x.record(2, 2).reals({4, 0, 0}).str("").str("").integer(2).str("").str("").str("").end();
    x.record(2, 3).reals({9, 9, 9}).str("").str("").integer(2).str("").str("").str("").end();
    x.record(5, 1).integer(1).integer(2).integer(0x90000).str("").str("").str("").integer(1).end();
    x.record(7, 0).reals({2, 0, 0, -5, 0, 1, 0, 1 | 2}).end();
    x.record(8, 0).reals({1, 0, -1, 0, 0, 0, 0, -2, -4, 0, 0, 2, 0}).end();
    if (loneLoad)
      x.record(7, 0).reals({3, 1, 0, 0, 0, 0, 0, 4}).end();
    legacyFixture f;
    QVERIFY(f.load(x.b, "m.b87"));
    const QByteArray first = f.exportText();
    // Without a load record in the first export the comparison would pass while showing nothing
    // about loads.
    QVERIFY(first.contains("\nL:"));
    legacyFixture g;
    QVERIFY(g.load(first));
    // The emptied loadcase does come back from the file; it goes missing only in the second
    // export.
    QCOMPARE(g.doc.loadcaseModel->container.rows().back()->name(),
             loneLoad ? QStringLiteral("Loadcase 3") : QStringLiteral("Loadcase 2"));
    QList<QByteArray> expected = first.split('\n');
    // removeOne also proves that the first export held the line, so a wrong expectation fails
    // here.
    for (const QByteArray &line : dropped)
      QVERIFY(expected.removeOne(line));
    const QByteArray second = g.exportText();
    // Comparing line by line makes a failure point at the first line that differs.
    QCOMPARE(second.split('\n'), expected);
  }

  // Older versions carry fewer fields: those absent are 0, and version 300
  // moves its axis codes.
  void olderVersions() {
    // Nodes and members end before their group mask here, and the section type stops after its
    // seventh value, the area.
    legacyBytes x = legacyBytes::header(300);
    x.record(2, 1).reals({0, 0, 0}).str("").str("").end();
    x.record(2, 2).reals({4, 0, 0}).str("").str("").end();
    // In version 300 the code 0x40000 means what 0x70000 means in version 331, modeX.
    x.record(5, 1).integer(1).integer(2).integer(0x40000).str("").str("").str("").end();
    x.record(6, 1).str("t").reals({205, 79, 10, 1, 2, 3, 4}).end();
    legacyFixture f;
    QVERIFY(f.load(x.b, "m.b87"));
    QCOMPARE(f.doc.memberModel->container.at(0)->axis().mode, int(memberAxis_t::modeX));
    absSecType *type = f.doc.sectionTypeModel->container.findByName("t");
    QCOMPARE(type->values[absSecType::valueArea], 4e-4);
    for (int i : {absSecType::valueDepth, absSecType::valueWidth, absSecType::valueAlpha,
                  absSecType::valueZxx, absSecType::valuePy, absSecType::valueSyy})
      QCOMPARE(type->values[i], 0.0);
    // With no mask in the file, the node must be in no group, whether or not the document has any.
    QVERIFY(f.doc.groupModel->count() == 0 ||
            !f.doc.nodeModel->container.at(0)->groups.items.size());
  }

  // A file that breaks the rules is refused whole: a message, and the
  // document reset.
  void refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Header and one node, complete and valid when bits is 1. It is returned by value, so each row
    // adds its fault to bytes of its own.
    const auto node = [](qint32 bits) {
      legacyBytes x = legacyBytes::header(331);
      x.record(2, 1).reals({0, 0, 0}).str("").str("").integer(bits).str("").str("").str("");
      return x.end();
    };
    QTest::newRow("bad header") << legacyBytes().str("ORMO-II").integer(331).b;
    // Six bytes are the kind, the length 8 and only four of the eight characters.
    QTest::newRow("header only half there") << legacyBytes().str("ORMO-III").b.left(6);
    QTest::newRow("unknown record") << legacyBytes::header(331).record(19, 0).end().b;
    QTest::newRow("no group") << node(0).b;
    QTest::newRow("group past the twelfth") << node(1 << 12).b;
    // The last four bytes are the end byte, the last empty string and the length byte of the
    // string before it, so the data stops just after a string's kind byte.
    QTest::newRow("ends inside an item") << node(1).b.left(node(1).b.size() - 4);
    // 4096 is bit 12, a thirteenth case; node loads have twelve.
    QTest::newRow("node load case past the twelfth")
        << node(1).record(7, 0).reals({1, 0, 0, 0, 0, 0, 0, 4096}).end().b;
    // 32768 is bit 15. Distributed loads take three more cases than node loads, up to bit 14.
    QTest::newRow("distributed load case past the fifteenth")
        << node(1).record(8, 0).reals({1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 32768, 0}).end().b;
    QTest::newRow("distributed load start below -2")
        << node(1).record(8, 0).reals({1, -2.5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}).end().b;
    // An axis value of 0 has no code in its upper half, so it is read as a node number, and there
    // is no node 0.
    QTest::newRow("member towards node 0") << node(1)
                                                  .record(5, 1)
                                                  .integer(1)
                                                  .integer(1)
                                                  .integer(0)
                                                  .str("")
                                                  .str("")
                                                  .str("")
                                                  .integer(1)
                                                  .end()
                                                  .b;
    QTest::newRow("case name number 13") << node(1).record(11, 13).str("x").str("").end().b;
    // Bits 12 to 14 are the gravity cases, so bit 15 is the first that names nothing. The count of
    // 16 gives it a pair of its own, with factor 1.
    QTest::newRow("combination term past the gravity cases")
        << node(1)
               .record(12, 0)
               .str("c")
               .integer(1 << 15)
               .integer(0)
               .integer(16)
               .reals({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0})
               .integer(0)
               .end()
               .b;
  }
  // Many rows hold a good node ahead of the fault, so a node count of 0 shows that what was
  // already read is dropped again. There must be one message and no list of features beside it.
  void refused() {
    QFETCH(QByteArray, bytes);
    legacyFixture f;
    QVERIFY(!f.load(bytes, "m.b87"));
    QCOMPARE(f.presenter.texts(), QStringList{"The file cannot be correctly imported"});
    QCOMPARE(f.doc.nodeModel->count(), 0);
    QCOMPARE(f.doc.combinationModel->count(), 0);
    QVERIFY(!f.doc.canUndo());
    QVERIFY(!f.doc.modified);
    QVERIFY(f.doc.fileName().isEmpty());
  }
};

ORMO_TEST(tst_legacyImport)
#include "tst_legacyimport.moc"
