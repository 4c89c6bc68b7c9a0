// The transfer export: the example model byte for byte, what each kind of
// entity becomes, what is left out and reported, and that a failed export
// leaves what was there.
#include "ormotest.h"

#include "legacyfixture.h"
#include "model_sampler.h"
#include "models/modelcombination.h"
#include "models/modeldrawing.h"

#include <QDir>

Q_DECLARE_METATYPE(vector3)

namespace {
const QByteArray exampleText =
    "V:3 1 \"ORMO-IV\"\n"
    "Q: 1 1 \"Frame\" 1 255 1.000000e+00\n"
    "S: 1 1 \"Pinned\"  7\n"
    "N:  1 (+0.000000e+00 +0.000000e+00 +0.000000e+00)  1\n"
    "\t1  1\n"
    "N:  2 (+5.000000e+00 +0.000000e+00 +0.000000e+00)  1\n"
    "\t1  1\n"
    "T: 1 1 \"Steel\" 3 \"UB\" \"Custom\" \"406x178x54\" 1 \"IBeam\" U\n"
    "\t+7.850000e+03 +2.050000e+11 +7.900000e+10\n"
    "\t+6.900000e-03 +4.026000e-01 +1.090000e-02 +1.870000e-04 +1.020000e-05\n"
    "\t+2.300000e-07 +7.700000e-03 +9.280000e-04 +1.150000e-04 +1.777000e-01\n"
    "\t+8.885000e-02 +1.777000e-01 +1.090000e-02 +8.885000e-02\n"
    "O: 1 1 \"Axis 1\" (+0.000000e+00 +0.000000e+00 +1.000000e+00)   0 G P\n"
    "M:  1   1 -   2 FF  1  1\n"
    "\t1  1\n"
    "C: 1 1 \"Dead\"\n"
    "A: 1 1 \"Axis 1\" (+0.000000e+00 +0.000000e+00 +1.000000e+00)   0 G P\n"
    "L:  1 T   1  1 1  1 2\n"
    "\t+0.000000e+00 -1.000000e+03\n"
    "\t+1.000000e+00 -1.000000e+03\n";

// The lines of the text that begin with the prefix.
QList<QByteArray> linesOf(const QByteArray &text, const QByteArray &prefix) {
  QList<QByteArray> out;
  const QList<QByteArray> all = text.split('\n');
  for (int i = 0; i < all.size(); ++i)
    if (all[i].startsWith(prefix)) {
      QByteArray line = all[i];
      // A load's points follow on lines of their own.
      for (int j = i + 1; j < all.size() && all[j].startsWith('\t'); ++j)
        line += " |" + all[j].mid(1);
      out << line;
    }
  return out;
}
// A beam 4 m long on X in one group, and one load in a loadcase: a node
// load at end B (its force and moment), or a distributed load (its ends).
void loadedBeam(legacyFixture &f, bool nodeLoad, const vector3 &first, const vector3 &second) {
  groupGroup *frame = f.doc.groupModel->createEntity("Frame");
  objNode *a = f.node("a", {0, 0, 0}, frame);
  objNode *b = f.node("b", {4, 0, 0}, frame);
  objMember *m = f.member("m", a, b, 4, frame);
  groupLoadcase *lc = f.doc.loadcaseModel->createEntity("lc");
  if (nodeLoad) {
    objNodeLoad *load = f.doc.nodeLoadModel->createEntity("P");
    load->setNode(b);
    load->setLinear(first);
    load->setMoment(second);
    load->joinLoadcase(lc);
  } else {
    objDistLoad *load = f.doc.distLoadModel->createEntity("W");
    load->setMember(m);
    load->setLinearA(first);
    load->setLinearB(second);
    load->joinLoadcase(lc);
  }
}
} // namespace

class tst_transferExport : public QObject {
  Q_OBJECT
private slots:
  // The example exports byte for byte, and exporting changes nothing in the
  // document: no undo record, the modified flag as it was.
  void exampleByteForByte() {
    legacyFixture f;
    f.buildExample();
    f.doc.clearUndo();
    for (bool modified : {true, false}) {
      f.doc.modified = modified;
      bool ok = false;
      const QByteArray text = f.exportText(&ok);
      QCOMPARE(text.split('\n'), exampleText.split('\n'));
      QCOMPARE(text, exampleText);
      QVERIFY(ok);
      QVERIFY(f.presenter.shown.isEmpty());
      QCOMPARE(f.presenter.cursorDepth, 0);
      QCOMPARE(f.doc.modified, modified);
      QVERIFY(!f.doc.canUndo());
    }
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"out.ormox"}); // no temporary file left
  }

  void emptyModel() {
    legacyFixture f;
    QCOMPARE(f.exportText(), QByteArray("V:3 1 \"ORMO-IV\"\n"));
  }

  // Supports with no restraint, invalid section types, pins and shared
  // orientations.
  void structure() {
    legacyFixture f;
    objDOF *free = f.doc.dofModel->createEntity("Free");
    objDOF *pin = f.doc.dofModel->createEntity("Pin");
    pin->restrained = 15;
    objNode *a = f.node("a", {0, 0, 0}, nullptr, free);
    objNode *b = f.node("b", {1, 0, 0});
    objNode *c = f.node("c", {2, 0, 0});
    absSecType *bad = f.doc.sectionTypeModel->createEntity("bad"); // no values: invalid
    objMember *m1 = f.member("m1", a, b, 0);
    m1->setSectionType(bad);
    m1->setDofB(pin);
    f.member("m2", b, c, 0);
    objMember *m3 = f.member("m3", a, c, 0);
    m3->setAxis(memberAxis_t{memberAxis_t::modeNode, b});
    const QByteArray text = f.exportText();
    // The free support writes no record; the pinned end's DOF is written
    // for the import, which gives pinned ends the first of its restraints.
    QCOMPARE(linesOf(text, "S:"), QList<QByteArray>{"S: 1 1 \"Pin\" 15"});
    QVERIFY(!text.contains("\nT:"));
    QCOMPARE(linesOf(text, "N:  1").value(0), QByteArray("N:  1 (+0.000000e+00 +0.000000e+00 "
                                                         "+0.000000e+00)  0 |0"));
    QCOMPARE(linesOf(text, "O:").size(), 2);
    QCOMPARE(linesOf(text, "M:"),
             (QList<QByteArray>{"M:  1   1 -   2 FP  0  1 |0", "M:  2   2 -   3 FF  0  1 |0",
                                "M:  3   1 -   3 FF  0  2 |0"}));
    QCOMPARE(linesOf(text, "O: 2").value(0).left(72),
             QByteArray("O: 2 1 \"Axis 2\" (+0.000000e+00 +0.000000e+00 +0.000000e+00)   2 G P"));
    QVERIFY(f.presenter.shown.isEmpty()); // a plain pin is no complex pin

    // Another pin is written as the plain one the import makes of it.
    pin->restrained = 31;
    QCOMPARE(linesOf(f.exportText(), "S:"), QList<QByteArray>{"S: 1 1 \"Pinned\" 15"});
    QCOMPARE(f.presenter.texts(),
             QStringList{"The model contains some features which may not be exported "
                         "correctly:<br>Complex member pins"});
  }

  // Node loads become point loads on a connecting member's end; distributed
  // loads one record per direction they keep, or one per global axis.
  void loads_data() {
    QTest::addColumn<bool>("nodeLoad");
    QTest::addColumn<vector3>("first");
    QTest::addColumn<vector3>("second");
    QTest::addColumn<QList<QByteArray>>("records");
    const QByteArray z = "A: 1 1 \"Axis 1\" (+0.000000e+00 +0.000000e+00 +1.000000e+00)   0 G P";
    const QByteArray x = "A: 1 1 \"Axis 1\" (+1.000000e+00 +0.000000e+00 +0.000000e+00)   0 G P";
    QTest::newRow("downward force at end B")
        << true << vector3(0, 0, -500) << vector3()
        << QList<QByteArray>{z, "L:  1 P   1  1 1  1 1 |+1.000000e+00 -5.000000e+02"};
    QTest::newRow("force and moment")
        << true << vector3(300, 0, 0) << vector3(0, 0, 20)
        << QList<QByteArray>{x, "L:  1 P   1  1 1  1 1 |+1.000000e+00 +3.000000e+02",
                             "A: 2 1 \"Axis 2\" (+0.000000e+00 +0.000000e+00 +1.000000e+00)"
                             "   0 G P",
                             "L:  2 M   1  2 1  1 1 |+1.000000e+00 +2.000000e+01"};
    QTest::newRow("parallel") << false << vector3(0, 0, -400) << vector3(0, 0, -800)
                              << QList<QByteArray>{
                                     z, "L:  1 T   1  1 1  1 2 |+0.000000e+00 -4.000000e+02 "
                                        "|+1.000000e+00 -8.000000e+02"};
    QTest::newRow("opposite") << false << vector3(0, 0, 400) << vector3(0, 0, -400)
                              << QList<QByteArray>{
                                     z, "L:  1 T   1  1 1  1 2 |+0.000000e+00 +4.000000e+02 "
                                        "|+1.000000e+00 -4.000000e+02"};
    QTest::newRow("by global axis")
        << false << vector3(0, 0, -400) << vector3(300, 0, 0)
        << QList<QByteArray>{x,
                             "L:  1 T   1  1 1  1 2 |+0.000000e+00 +0.000000e+00 "
                             "|+1.000000e+00 +3.000000e+02",
                             "A: 2 1 \"Axis 2\" (+0.000000e+00 +0.000000e+00 +1.000000e+00)"
                             "   0 G P",
                             "L:  2 T   1  2 1  1 2 |+0.000000e+00 -4.000000e+02 "
                             "|+1.000000e+00 +0.000000e+00"};
  }
  void loads() {
    QFETCH(bool, nodeLoad);
    QFETCH(vector3, first);
    QFETCH(vector3, second);
    QFETCH(QList<QByteArray>, records);
    legacyFixture f;
    loadedBeam(f, nodeLoad, first, second);
    const QByteArray text = f.exportText();
    QList<QByteArray> written = linesOf(text, "A:") + linesOf(text, "L:");
    std::sort(written.begin(), written.end(), [&](const QByteArray &p, const QByteArray &q) {
      return text.indexOf(p.left(20)) < text.indexOf(q.left(20));
    });
    QCOMPARE(written, records);
    QVERIFY(f.presenter.shown.isEmpty());
  }

  // A load read back from the file is written as it was read, to the last
  // digit, and stays the load it was. Loads past 2^52 are not kept to whole
  // units, so reading a record back along its unit axis used to leave them
  // a little off, and their direction or value was written differently;
  // one past the square's range was written as an infinite value.
  void loadsReadBackAlike_data() {
    QTest::addColumn<bool>("nodeLoad");
    QTest::addColumn<vector3>("first");
    QTest::addColumn<vector3>("second");
    QTest::newRow("large force along a nearly global axis")
        << true << vector3(1000, 1.6615349947311448e38, -1.7014118342085515e41) << vector3();
    QTest::newRow("large force along no global axis")
        << true << vector3(-7176342164985846, 1182135563236684, 10431827725085384) << vector3();
    QTest::newRow("force past the square's range")
        << true << vector3(3e200, 0, -4e200) << vector3();
    QTest::newRow("large opposite distributed ends")
        << false << vector3(-18617778273241696, 3961220695056912, 17367486480475376)
        << vector3(55853334819725088, -11883662085170736, -52102459441426128);
  }
  void loadsReadBackAlike() {
    QFETCH(bool, nodeLoad);
    QFETCH(vector3, first);
    QFETCH(vector3, second);
    legacyFixture f;
    loadedBeam(f, nodeLoad, first, second);
    const QByteArray text = f.exportText();
    legacyFixture g;
    QVERIFY2(g.load(text), text.constData());
    QCOMPARE(g.exportText(), text);
    vector3 readA, readB;
    if (nodeLoad) {
      QCOMPARE(g.doc.nodeLoadModel->count(), 1);
      readA = g.doc.nodeLoadModel->container.at(0)->linear();
    } else {
      QCOMPARE(g.doc.distLoadModel->count(), 1);
      readA = g.doc.distLoadModel->container.at(0)->linearA;
      readB = g.doc.distLoadModel->container.at(0)->linearB;
    }
    QVERIFY((readA - first).length() <= 1e-15 * first.length() * 4);
    QVERIFY((readB - second).length() <= 1e-15 * second.length() * 4);
  }

  // Sets are written in name order, whatever order their entities were made
  // in: a node carries its first group by name, a load lists its loadcases
  // by name.
  void setsInNameOrder_data() {
    QTest::addColumn<QStringList>("made");
    QTest::newRow("made in name order") << QStringList{"A2", "A10"};
    QTest::newRow("made in reverse") << QStringList{"A10", "A2"};
  }
  void setsInNameOrder() {
    QFETCH(QStringList, made);
    legacyFixture f;
    objNode *a = f.node("a", {0, 0, 0});
    objNode *b = f.node("b", {4, 0, 0});
    f.member("m", a, b);
    objNodeLoad *load = f.doc.nodeLoadModel->createEntity("P");
    load->setNode(b);
    load->setLinear({0, 0, -1});
    for (const QString &name : made) {
      a->joinGroup(f.doc.groupModel->createEntity(name));
      load->joinLoadcase(f.doc.loadcaseModel->createEntity(name));
    }
    const QByteArray text = f.exportText();
    QVERIFY(linesOf(text, "Q:").value(0).startsWith("Q: 1 1 \"A2\""));
    QCOMPARE(linesOf(text, "Q:").size(), 1);
    QCOMPARE(linesOf(text, "C:"), (QList<QByteArray>{"C: 1 1 \"A2\"", "C: 2 1 \"A10\""}));
    QCOMPARE(linesOf(text, "L:"),
             QList<QByteArray>{"L:  1 P   1  1 2  1  2 1 |+1.000000e+00 -1.000000e+00"});
  }

  // What the import would refuse is left out and named: loads in no
  // loadcase, distributed loads without a member, loads on nodes no member
  // touches; names the format cannot hold are written cleaned.
  void leftOutAndReported() {
    legacyFixture f;
    objNode *a = f.node("a", {0, 0, 0});
    objNode *b = f.node("b", {4, 0, 0});
    objNode *lonely = f.node("lonely", {9, 9, 9});
    f.member("m", a, b);
    groupLoadcase *lc = f.doc.loadcaseModel->createEntity("say \"x\"");
    objNodeLoad *caseless = f.doc.nodeLoadModel->createEntity("caseless");
    caseless->setNode(a);
    caseless->setLinear({1, 0, 0});
    objNodeLoad *onLonely = f.doc.nodeLoadModel->createEntity("far");
    onLonely->setNode(lonely);
    onLonely->setLinear({1, 0, 0});
    onLonely->joinLoadcase(lc);
    objDistLoad *memberless = f.doc.distLoadModel->createEntity("<w>");
    memberless->setLinearA({1, 0, 0});
    memberless->joinLoadcase(lc);
    const QByteArray text = f.exportText();
    QVERIFY(!text.contains("\nL:"));
    QCOMPARE(linesOf(text, "C:"), QList<QByteArray>{"C: 1 1 \"say 'x'\""});
    QCOMPARE(f.presenter.texts(),
             QStringList{"The model contains some features which may not be exported "
                         "correctly:<br>Loads act on nodes with no connecting members: 1 "
                         "(far), Loads in no loadcase, left out: 1 (caseless), Distributed "
                         "loads without a member, left out: 1 (&lt;w&gt;), Names written with "
                         "the characters the format cannot hold replaced: 1 (say &quot;x&quot;)"});
    // What was written reads back.
    legacyFixture g;
    QVERIFY(g.load(text));
    QCOMPARE(g.doc.nodeModel->count(), 3);
  }

  // A member whose ends lie at one place cannot carry a load at its end B:
  // read back, the load would go to end A. The load goes on another member
  // at that node, or is left out like one on a node no member touches.
  void loadAtEndOfZeroLengthMember_data() {
    QTest::addColumn<bool>("otherMember");
    QTest::addColumn<QList<QByteArray>>("loads");
    QTest::newRow("only that member") << false << QList<QByteArray>{};
    QTest::newRow("and another") << true
                                 << QList<QByteArray>{
                                        "L:  1 P   2  1 1  1 1 |+0.000000e+00 +1.000000e+00"};
  }
  void loadAtEndOfZeroLengthMember() {
    QFETCH(bool, otherMember);
    QFETCH(QList<QByteArray>, loads);
    legacyFixture f;
    groupGroup *frame = f.doc.groupModel->createEntity("Frame");
    objNode *a = f.node("a", {1, 0, 0}, frame);
    objNode *b = f.node("b", {1, 0, 0.00001}, frame); // one place once rounded
    f.member("zero", a, b, 4, frame);
    if (otherMember)
      f.member("m", b, f.node("c", {4, 0, 0}, frame), 4, frame);
    objNodeLoad *load = f.doc.nodeLoadModel->createEntity("P");
    load->setNode(b);
    load->setLinear({0, 0, 1});
    load->joinLoadcase(f.doc.loadcaseModel->createEntity("lc"));
    const QByteArray text = f.exportText();
    QCOMPARE(linesOf(text, "L:"), loads);
    QCOMPARE(f.presenter.texts(),
             otherMember ? QStringList()
                         : QStringList{"The model contains some features which may not be "
                                       "exported correctly:<br>Loads act on nodes with no "
                                       "connecting members: 1 (P)"});
    legacyFixture g;
    QVERIFY(g.load(text));
    if (otherMember)
      QCOMPARE(g.doc.nodeLoadModel->container.at(0)->node, g.doc.nodeModel->container.at(1));
  }

  // A distributed load on a member whose ends lie at one place spans
  // nothing that the import could share out: read back, the member carries
  // it whole, and the file writes again as it was. It used to be lost.
  void distributedLoadOnZeroLengthMember_data() {
    QTest::addColumn<vector3>("endB");
    QTest::newRow("one place") << vector3(1, 0, 0);
    QTest::newRow("one place once rounded") << vector3(1, 0, 0.00001);
  }
  void distributedLoadOnZeroLengthMember() {
    QFETCH(vector3, endB);
    legacyFixture f;
    groupGroup *frame = f.doc.groupModel->createEntity("Frame");
    objMember *m =
        f.member("zero", f.node("a", {1, 0, 0}, frame), f.node("b", endB, frame), 4, frame);
    objDistLoad *load = f.doc.distLoadModel->createEntity("W");
    load->setMember(m);
    load->setLinearA({0, 0, -2});
    load->setLinearB({0, 0, -3});
    load->joinLoadcase(f.doc.loadcaseModel->createEntity("lc"));
    const QByteArray text = f.exportText();
    QCOMPARE(linesOf(text, "L:").size(), 1);
    legacyFixture g;
    QVERIFY(g.load(text));
    QCOMPARE(g.doc.distLoadModel->count(), 1);
    const objDistLoad *read = g.doc.distLoadModel->container.at(0);
    QCOMPARE(read->member, g.doc.memberModel->container.at(0));
    QCOMPARE(read->linearA, vector3(0, 0, -2));
    QCOMPARE(read->linearB, vector3(0, 0, -3));
    QCOMPARE(g.exportText(), text);
  }

  // A member without both end nodes is left out and named, and so are the
  // group and section type only it brings: the file reads back to a model
  // that writes the same file.
  void memberWithoutEnds() {
    legacyFixture f;
    groupGroup *frame = f.doc.groupModel->createEntity("Frame");
    objNode *a = f.node("a", {0, 0, 0}, frame);
    objNode *b = f.node("b", {4, 0, 0}, frame);
    f.member("whole", a, b, 4, frame);
    objMember *half = f.member("half", a, nullptr, 4, f.doc.groupModel->createEntity("G"));
    half->setSectionType(f.universalBeam());
    const QByteArray text = f.exportText();
    QCOMPARE(linesOf(text, "M:").size(), 1);
    QCOMPARE(linesOf(text, "Q:").size(), 1);
    QVERIFY(!text.contains("\nT:"));
    QCOMPARE(f.presenter.texts(),
             QStringList{"The model contains some features which may not be exported "
                         "correctly:<br>Members without two end nodes, left out: 1 (half)"});
    legacyFixture g;
    QVERIFY(g.load(text));
    QCOMPARE(g.exportText(), text);
  }

  // The model of every kind through the format and back: every value the
  // format holds comes back (pins, the section type's material and shape
  // names), what it cannot hold is named, and from the second round on
  // export and import change no byte. The type's section, which no library
  // holds, comes back as the model's own, by its name, holding the type's
  // values.
  void everyKindRoundTrip() {
    legacyFixture source;
    fillEveryKind(source.doc);
    // The pin (X, Y, Z) of n1's support and m1's end A springs about X.
    auto *pin = static_cast<objDOF *>(source.doc.dofModel->findByName("pin"));
    pin->setSpringRate(3, 50);
    pin->updateHasSprings();
    const QByteArray first = source.exportText();
    QCOMPARE(source.presenter.texts().size(), 1);
    const QString warning = source.presenter.texts().constFirst();
    for (const char *named :
         {"Complex member pins", "Support springs: 1 (pin)", "Section type flips: 1 (beam)",
          "Thermal expansion and yield strength: 1 (beam)", "Section shape outlines: 1 (tube)",
          "Torsion of distributed loads: 1 (dl1)",
          "Shapes and shortened spans of distributed loads: 1 (dl1)", "Settlements: 1 (st1)",
          "Lack of fit: 1 (lf1)", "Thermal effects: 1 (th1)"})
      QVERIFY2(warning.contains(QLatin1String(named)), qPrintable(warning));

    legacyFixture f;
    QVERIFY(f.load(first));
    // m1, pinned at end A by a DOF of other restraints and springs, comes
    // back with the plain pin the format holds.
    objMember *m1 = f.doc.memberModel->container.at(0);
    QVERIFY(m1->dofA);
    QCOMPARE(int(m1->dofA->restrained), 0x0F);
    QVERIFY(!m1->dofB);
    absSecType *type = m1->sectionType;
    QVERIFY(type);
    QCOMPARE(type->material ? type->material->name() : QString(), QStringLiteral("steel"));
    QVERIFY(type->section && !type->section->isLibrary());
    QCOMPARE(type->section->name(), QStringLiteral("UB 203x133x25"));
    QCOMPARE(type->section->Ixx, 2.3403e-5);
    QCOMPARE(type->shape ? type->shape->name() : QString(), QStringLiteral("tube"));
    QCOMPARE(type->values[absSecType::valueE], 2.1e11);
    QCOMPARE(type->values[absSecType::valueIxx], 2.3403e-5);

    const QByteArray second = f.exportText();
    // Items in no group come back in the default group: only the group
    // lists differ.
    for (const char *letter : {"S:", "T:", "L:"})
      QCOMPARE(linesOf(second, letter), linesOf(first, letter));
    // The member records themselves; their group lists follow them.
    auto records = [](const QByteArray &text) {
      QList<QByteArray> out;
      for (const QByteArray &line : text.split('\n'))
        if (line.startsWith("M:"))
          out << line;
      return out;
    };
    QCOMPARE(records(second), records(first));
    legacyFixture g;
    QVERIFY(g.load(second));
    QCOMPARE(g.exportText(), second);
  }

  // What the format has no record for is named by kind with its count: the
  // other case kinds, formulas, drawings and views; library items are not
  // the model's to lose. So is a name cut to the length of an item.
  void leftOutKindsNamedWithCounts() {
    legacyFixture f;
    fillEveryKind(f.doc);
    addSampleViews(f.doc);
    addSampleDynamics(f.doc);
    for (int i = 1; i <= 11; ++i)
      f.doc.combinationModel->createEntity(QStringLiteral("SLS%1").arg(i));
    f.doc.pointModel->createEntity("corner");
    f.doc.textModel->createEntity("note");
    f.doc.loadcaseModel->createEntity("empty");
    static_cast<objNodeLoad *>(f.doc.nodeLoadModel->findByName("nl1"))
        ->joinLoadcase(f.doc.loadcaseModel->createEntity(QString(300, QLatin1Char('c'))));
    f.exportText();
    QCOMPARE(f.presenter.texts().size(), 1);
    const QString warning = f.presenter.texts().constFirst();
    for (const char *named :
         {"Combinations, left out: 12 (ULS; SLS1; SLS2; SLS3; SLS4; SLS5; SLS6; SLS7; SLS8; "
          "SLS9; ...)",
          "Swaycases, left out: 1 (sway)", "Masscases, left out: 1 (mass)",
          "Natural modes, left out: 1 (", "Forcings, left out: 1 (",
          "Footfall cases, left out: 1 (", "Expressions, left out: 1 (span)",
          "Drawing objects, left out: 2 (corner; note)", "Reports, left out: 1 (summary)",
          "Titles, left out: 1 (block)", "Styles, left out: 1 (house)",
          "Images, left out: 1 (logo &amp; co)",
          "Loadcases without a load written, left out: 1 (empty)", "Cameras, left out: 4 (",
          "Sheets, left out: 2 (", "Names cut to 254 characters: 1 (ccc"})
      QVERIFY2(warning.contains(QLatin1String(named)), qPrintable(named + ("\n" + warning)));
    // The built-in reference geometry and textures belong to the libraries.
    QVERIFY(!warning.contains(QLatin1String("axis:origin")));
    QVERIFY(!warning.contains(QLatin1String("Texture")));
  }

  // The stored results are left out too, and named like the other kinds:
  // the cases holding them, with their count.
  void storedResultsNamedWithCount() {
    legacyFixture f;
    fillEveryKind(f.doc);
    addSampleResults(f.doc);
    f.exportText();
    QCOMPARE(f.presenter.texts().size(), 1);
    const QString warning = f.presenter.texts().constFirst();
    QVERIFY2(warning.contains(QLatin1String("Stored results, left out: 2 (dead; ULS)")),
             qPrintable(warning));
    QVERIFY(f.doc.resultsExist); // an export changes nothing
  }

  // A file that cannot be written: false, a message, and whatever stood
  // at the name stays as it was.
  void failedExportKeepsWhatWasThere() {
    legacyFixture f;
    f.buildExample();
    const QString folder = f.dir.filePath("taken.ormox");
    QVERIFY(QDir().mkdir(folder));
    for (const QString &path : {folder, f.dir.filePath("missing/x.ormox")}) {
      f.presenter.shown.clear();
      QFile target(path);
      QVERIFY(!f.doc.exportTransferFile(&target));
      QCOMPARE(f.presenter.texts(), QStringList{"The file could not be correctly exported"});
    }
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }
};

ORMO_TEST(tst_transferExport)
#include "tst_transferexport.moc"
