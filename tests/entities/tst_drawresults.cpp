/*
 * Checks the HTML text that drawable results give for the pick tool tip, and their tests for being
 * rendered. Each text test fills a plain result row, wraps it in a drawable that keeps a pointer
 * to the row, and compares entityInfoHtml() with the expected markup. Values go in unscaled and
 * come out in display units, so the numbers also pin the conversion factors. The node, member and
 * combination the rows point to are fixtures rebuilt for each test, and the last test covers
 * result cases deleting drawables handed to them.
 */
#include "ormotest.h"

#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objresults.h"
#include "entities/resultrows.h"

#include <memory>

// Drawable results describe their rows for the pick tool tip.
class tst_drawResults : public QObject {
  Q_OBJECT
  std::unique_ptr<objNode> node;
  std::unique_ptr<objMember> member;
  std::unique_ptr<groupCombination> combination;

  // Builds the heading line that the expected texts start with, so a change to the heading markup
  // needs one edit here.
  static QString base(const char *type) {
    return QStringLiteral("<b><u>%1</u></b>").arg(QLatin1String(type));
  }

private slots:
  // Qt Test runs this before each test function and each data row, so a pointer set in one row
  // cannot leak into the next. The angle brackets in the member's name are there to prove HTML
  // escaping.
  void init() {
    node = std::make_unique<objNode>(QStringLiteral("N3"));
    member = std::make_unique<objMember>(QStringLiteral("M<1>"));
    combination = std::make_unique<groupCombination>(QStringLiteral("C1"));
  }
  void cleanup() {
    combination.reset();
    member.reset();
    node.reset();
  }

  void displacement() {
    abstractDisplacement row;
    row.resultCase = combination.get();
    row.node = node.get();
    // Offsets are scaled by 1000 to mm and rotations by 1000 to mrad: 0.0012 becomes 1.200 and
    // 0.001 becomes 1.000.
    row.offset = vector3(0.0012, 0, -0.0005);
    row.rotation = vector3(0, 0.001, 0);
    objDisplacement d(&row);
    QCOMPARE(d.typeName(), QString("Displacement"));
    QCOMPARE(d.typeCode(), 18);
    QCOMPARE(d.entityInfoHtml(0),
             base("Displacement") + "<br><span style='white-space:pre'>Node N3" +
                 "<pre>(dx,dy,dz): ( 1.200, 0.000, -0.500 )mm" +
                 "<br>(rx,ry,rz): ( 0.000, 1.000, 0.000 )mrad" + "</pre><hr>" + "Combination C1");
    // The drawable reads the row at the time of the call, so clearing the node here changes its
    // text. Without a node only the heading is left, and the combination line goes too.
    row.node = nullptr;
    QCOMPARE(d.entityInfoHtml(0), base("Displacement"));
  }

  void reaction() {
    abstractReaction row;
    row.resultCase = combination.get();
    row.node = node.get();
    // Forces and moments are divided by 1000 for display: -2500 gives -2.500 kN and 12345 gives
    // 12.345 kNm.
    row.force = vector3(1000, -2500, 0);
    row.moment = vector3(0, 0, 12345);
    objReaction r(&row);
    QCOMPARE(r.entityInfoHtml(0),
             base("Reaction") + "<br><span style='white-space:pre'>Node N3" +
                 "<br>Fx: 1.000 kN<br>Fy: -2.500 kN<br>Fz: 0.000 kN" +
                 "<br>Mx: 0.000 kNm<br>My: 0.000 kNm<br>Mz: 12.345 kNm</span>" +
                 "</pre><hr>Combination C1");
    // visible only while its node is rendered
    ptrarray<objNode> rendered;
    QVERIFY(!r.isNodeRendered(rendered));
    rendered.insert(node.get());
    QVERIFY(r.isNodeRendered(rendered));
  }

  void oscillationShowsTheModeFrequency() {
    groupNaturalMode mode(QStringLiteral("Mode 1"));
    // Three decimals go in and two come out, 2.345 as 2.35 Hz. Mode shapes carry no unit, so the
    // offset of 0.5 stays 0.500, unlike the displacement above.
    mode.frequency = 2.345;
    abstractOscillation row;
    row.resultCase = &mode;
    row.node = node.get();
    row.offset = vector3(0.5, 0, 0);
    objOscillation o(&row);
    QCOMPARE(o.entityInfoHtml(0),
             base("Oscillation") + "<br><span style='white-space:pre'>Node N3 @ 2.35 Hz" +
                 "<pre>(dx,dy,dz): ( 0.500, 0.000, 0.000 )" +
                 "<br>(rx,ry,rz): ( 0.000, 0.000, 0.000 )" + "</pre><hr>Natural-mode Mode 1");
  }

  // The picked part chooses the sections: end A value, then end B value.
  void memberForceByDetail_data() {
    QTest::addColumn<int>("detail");
    QTest::addColumn<QStringList>("sections");
    QTest::newRow("all") << 0 << QStringList{"Bending", "Shears", "Stress", "Longitudinal"};
    // Picking the deflected shape still gives the heading and member line, but none of the four
    // sections.
    QTest::newRow("deflected member") << 1 << QStringList{};
    QTest::newRow("moments") << 2 << QStringList{"Bending", "Longitudinal"};
    QTest::newRow("shears") << 3 << QStringList{"Shears", "Longitudinal"};
    QTest::newRow("stress") << 4 << QStringList{"Stress", "Longitudinal"};
  }
  void memberForceByDetail() {
    QFETCH(int, detail);
    QFETCH(QStringList, sections);
    abstractFEM row;
    row.resultCase = combination.get();
    row.member = member.get();
    vector6 a, b;
    for (int i = 0; i < 6; ++i) {
      // Each component gets its own size, and end B the opposite sign, so a swapped index or end
      // shows up: index 4 must appear as 5.000 : -5.000 under My.
      a[i] = 1000.0 * (i + 1);
      b[i] = -1000.0 * (i + 1);
    }
    // Three stations, of which the text shows the first and the last. The stress list has the same
    // layout, and 2e6 is shown as 2.000 N/mm².
    row.actions = {a, vector6(), b};
    row.stress = {2e6, 0, -3e6};
    objFEM f(&row);
    QCOMPARE(f.pickedPart(detail, vector3()), detail);
    const QString text = f.entityInfoHtml(detail);
    QVERIFY(text.startsWith(base("Member-force") + "<br>Member M&lt;1&gt;"));
    // Compares presence both ways, so a section that appears for the wrong detail fails just like
    // a missing one.
    for (const char *s : {"Bending", "Shears", "Stress", "Longitudinal"})
      QCOMPARE(text.contains(QLatin1String(s)), sections.contains(QLatin1String(s)));
    if (sections.contains("Bending"))
      QVERIFY(text.contains("<pre>  My (minor): 5.000 : -5.000 kNm<br>  Mz (major): 6.000 : "
                            "-6.000 kNm</pre></p>"));
    if (sections.contains("Shears"))
      QVERIFY(text.contains("<pre>  Fy (major): 2.000 : -2.000 kN<br>  Fz (minor): 3.000 : "
                            "-3.000 kN</pre></p>"));
    if (sections.contains("Stress"))
      QVERIFY(text.contains("Stress: 2.000 : -3.000 N/mm<sup>2</sup>"));
    if (sections.contains("Longitudinal"))
      QVERIFY(text.contains("   Axial: 1.000 : -1.000 kN<br> Torsion: 4.000 : -4.000 kNm"));
  }

  // A member-force row without stations has no end values to show: the
  // heading and member line only, nothing read from an empty list.
  void memberForceWithoutStations() {
    abstractFEM row;
    row.member = member.get();
    objFEM f(&row);
    QCOMPARE(f.entityInfoHtml(0), base("Member-force") + "<br>Member M&lt;1&gt;");
  }

  void flexureShowsTheBaseTextOnly() {
    abstractFlexure row;
    row.member = member.get();
    objFlexure f(&row);
    // The same five detail values as for member forces, here without any effect on the text,
    // although the row has a member.
    for (int detail : {0, 1, 2, 3, 4})
      QCOMPARE(f.entityInfoHtml(detail), base("Flexure"));
    ptrarray<objMember> rendered;
    QVERIFY(!f.isMemberRendered(rendered));
    rendered.insert(member.get());
    QVERIFY(f.isMemberRendered(rendered));
  }

  // Clearing a combination's or mode's results deletes their drawables.
  void casesOwnTheirDrawables() {
    // The rows are declared before the drawables that point to them, so they are still alive when
    // clearResults() deletes those.
    abstractDisplacement d;
    abstractOscillation o;
    // Ownership passes to the case with the push, so the test must not delete the drawable itself.
    combination->displacementObjects.push_back(new objDisplacement(&d));
    combination->clearResults();
    QVERIFY(combination->displacementObjects.empty());
    groupNaturalMode mode(QStringLiteral("N1"));
    mode.oscillationObjects.push_back(new objOscillation(&o));
    mode.clearResults();
    QVERIFY(mode.oscillationObjects.empty());
  }
};

ORMO_TEST(tst_drawResults)
#include "tst_drawresults.moc"
