// The report tables over a small model: which rows each table keeps, in
// which order, its title, headers, widths, cells and number formats, and
// the empty text when nothing qualifies.
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/groupswaycase.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/resultrows.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"
#include "models/structuremodels.h"
#include "reports/reporttablegenerators.h"
#include "reports/reporttables.h"

#include <QRegularExpression>

namespace {
using W = reportTableWriter;

// A table's HTML read back: its title, header texts and widths, and the
// cells of its data rows ("*" before a highlighted cell's text), with each
// row's spaced flag.
struct table_t {
  // Empty when the HTML holds no element of class title, since a failed match captures an empty
  // string.
  QString title;
  QStringList headers;
  QList<int> widths;
  // Only cells that the cell pattern matches are kept, so an index into a row counts matched
  // cells, not HTML columns.
  QList<QStringList> rows;
  // Parallel to rows: readTable appends one flag for each row it appends, so both lists can be
  // read with the same index.
  QList<bool> spaced;
  // The centred heading that spans columns inside the table head; result tables use it for the
  // amplification, the frequency or the notice that there is nothing to show.
  QString subtitle;
};
// Reads the markup with patterns instead of a parser, so it depends on the exact order and quoting
// of the attributes. Title, headers and subtitle come from the first match or the first head, but
// rows are collected to the end of the text. HTML with several tables in a row therefore yields
// one title and the rows of them all, which the section type and material list tests rely on.
table_t readTable(const QString &html) {
  table_t t;
  static const QRegularExpression title(QStringLiteral("class=\"title\">(.*?)</p>"));
  // Takes only header cells with a percentage width directly after the class. Spanning headings
  // and cells with other attributes are passed over and do not appear in headers or widths.
  static const QRegularExpression header(QStringLiteral(
      "<th class=\"(headSpace|spacing)\" width=\"(\\d+)%\"(?: align=\"right\")?>(.*?)</th>"));
  // A spanning heading must also be centred and of class headSpace to count as the subtitle.
  static const QRegularExpression subtitle(
      QStringLiteral("<th colspan=\"\\d+\" class=\"headSpace\" align=\"center\">(.*?)</th>"));
  // The optional attributes must come in the order colspan, class, align. A cell with anything
  // else, such as a rowspan, is not matched and so does not shift the indexes of its neighbours.
  // The dot does not match a line break, so the text of a cell has to stay on one line.
  static const QRegularExpression cell(
      QStringLiteral("<td(?: colspan=\"\\d+\")?(?: class=\"([a-zA-Z]*)\")?(?: align=\"[a-z]+\")?>(.*?)</td>"));
  t.title = title.match(html).captured(1);
  t.subtitle = subtitle.match(html).captured(1);
  // Without a closing thead the index is -1, for which left() and mid() both return the whole
  // text. Empty HTML thus gives an empty table_t and no error.
  const int headEnd = html.indexOf(QStringLiteral("</thead>"));
  for (auto it = header.globalMatch(html.left(headEnd)); it.hasNext();) {
    const auto m = it.next();
    t.headers << m.captured(3);
    t.widths << m.captured(2).toInt();
  }
  // Each piece after a row tag holds one row. The piece before the first tag, and the head rows of
  // any later table, have no td and are skipped below.
  for (const QString &segment : html.mid(headEnd).split(QStringLiteral("<tr>"))) {
    if (!segment.contains(QStringLiteral("<td")))
      continue;
    QStringList cells;
    bool spaced = false;
    for (auto it = cell.globalMatch(segment); it.hasNext();) {
      const auto m = it.next();
      const QString cls = m.captured(1);
      // One spacing cell is enough to mark the whole row as spaced.
      spaced = spaced || cls.startsWith(QStringLiteral("dataSpace")) || cls == "spacing";
      // The star depends only on the end of the class name, so a highlighted cell in a spaced row
      // would count for both marks: a class dataSpaceRed with the text 2.00 would give "*2.00" and
      // set the flag.
      cells << (cls.endsWith(QStringLiteral("Red")) ? QStringLiteral("*") : QString()) +
                   m.captured(2);
    }
    t.rows << cells;
    t.spaced << spaced;
  }
  return t;
}

// A document with two groups, of which only G is in the filter. Entities put in Other, or in no
// group, are there to prove that a table leaves them out. Each test builds its own model_t, so
// nothing carries over between tests.
struct model_t {
  document doc;
  groupGroup *g = nullptr;
  groupGroup *other = nullptr;
  // Passed to the generator on each run, so a test can change its groups between two runs.
  reportGroupFilter filter;
  // In creation order, whatever the name: tests index it directly, so adding a node early in a
  // test shifts the later indexes.
  std::vector<objNode *> nodes;

  model_t() {
    g = doc.groupModel->createEntity(QStringLiteral("G"));
    other = doc.groupModel->createEntity(QStringLiteral("Other"));
    filter.groups = {g};
  }
  // A null group leaves the node in no group at all, which is a different case from being in
  // Other.
  objNode *node(const QString &name, const vector3 &p, groupGroup *group) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(p);
    if (group)
      n->joinGroup(group);
    nodes.push_back(n);
    return n;
  }
  // Either end may be null; the members test uses this for a member without a node B.
  objMember *member(const QString &name, objNode *a, objNode *b, groupGroup *group) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    if (group)
      m->joinGroup(group);
    return m;
  }
  // The setters may leave updates queued, so these are flushed before the context is built and the
  // table reads the model. The context is made afresh for each call, which lets a test change the
  // model and run the same table again. A null c asks for the table without a case.
  QString run(int index, abstractEntity *c = nullptr) {
    entityUpdater().flushPendingUpdates();
    reportTableContext context(&doc);
    return reportTableGeneratorAt(index)(context, c, filter);
  }
  table_t table(int index, abstractEntity *c = nullptr) { return readTable(run(index, c)); }
};

// The expected text of a number, padded on the left with spaces to w characters: num(5) is five
// spaces and 5.000, num(-2.25) is four spaces and -2.250. The padding is part of each comparison,
// so a table that changes its field width fails even when the value is right.
QString num(double v, int w = 10, int d = 3) {
  return QStringLiteral("%1").arg(v, w, 'f', d);
}
} // namespace

// Tables are addressed by their position in the generator list: 0 statistics, 1 material list, 2
// nodes, 3 members, 4 section types, 5 supports, 6 to 8 loads and settlements, 9 groups, 10
// loadcases, 11 swaycases, 13 natural modes, 14 footfall cases, 15 combinations, and 16 to 20
// results. Reordering that list means changing the numbers here.
class tst_reportTableGenerators : public QObject {
  Q_OBJECT
private slots:
  // Qt Test calls this once before the first test, so the generators are installed before run
  // looks one up.
  void initTestCase() { installReportTableGenerators(); }

  // Every table gives empty text when nothing qualifies: an empty model, or
  // a filter without groups; a result table without a case.
  void nothingQualifies() {
    model_t m;
    objNode *a = m.node(QStringLiteral("N1"), vector3(), m.g);
    // Both ends are the same node. The member has no length but still qualifies for the member
    // table and the material list.
    m.member(QStringLiteral("M1"), a, a, m.g)
        ->setSectionType(m.doc.sectionTypeModel->createEntity(QStringLiteral("T")));
    auto *lc = m.doc.loadcaseModel->createEntity(QStringLiteral("L"));
    auto *load = m.doc.nodeLoadModel->createEntity(QStringLiteral("P"));
    load->setNode(a);
    load->joinLoadcase(lc);
    // First shows that these tables do have rows while G is in the filter; otherwise the empty
    // texts below would prove nothing about the filter.
    for (int i : {1, 2, 3, 6})
      QVERIFY2(!m.run(i).isEmpty(), reportTableNames[i].name);
    m.filter.groups.clear();
    // Tables 0, 4, 5 and 9 are skipped because they report entities whatever groups the filter
    // holds, as their own tests show, and 10 because the model has a loadcase to list. Tables 16
    // to 20 also lack a case here.
    for (int i = 0; i <= 20; ++i)
      if (i != 0 && i != 9 && i != 10 && i != 4 && i != 5)
        QVERIFY2(m.run(i).isEmpty(), reportTableNames[i].name);
    // A document to which nothing has been added. The loop starts at 1, so the statistics table is
    // not part of this check.
    document bare;
    reportTableContext context(&bare);
    for (int i = 1; i <= 20; ++i)
      QVERIFY2(reportTableGeneratorAt(i)(context, nullptr, m.filter).isEmpty(),
               reportTableNames[i].name);
  }

  // Nodes: one half up to five, two halves from six (the sixth beside the
  // first), 10/3 metres, the filter on the node's own groups.
  void nodes_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("rows");
    // Rows are filled in blocks of ten, five on the left and five on the right. Six nodes need the
    // five rows of one block. Twelve need 7: N1 to N5 beside N6 to N10, then N11 and N12 on the
    // left with a blank right half.
    QTest::newRow("five") << 5 << QList<int>{10, 9, 9, 9, 10} << 5;
    QTest::newRow("six") << 6 << QList<int>{10, 9, 9, 9, 10, 10, 9, 9, 9, 11} << 5;
    QTest::newRow("twelve") << 12 << QList<int>{10, 9, 9, 9, 10, 10, 9, 9, 9, 11} << 7;
  }
  // Runs once for each row of nodes_data, with a fresh model each time.
  void nodes() {
    QFETCH(int, count);
    model_t m;
    objDOF *fixed = m.doc.dofModel->createEntity(QStringLiteral("Fixed"));
    for (int i = 0; i < count; ++i)
      m.node(QStringLiteral("N%1").arg(i + 1), vector3(1.5 * i, 0, -2.25), m.g);
    m.nodes[0]->setDOF(fixed);
    // Neither of these two nodes may appear: one belongs to a group outside the filter, the other
    // to no group. Either would change the row count for five and twelve nodes.
    m.node(QStringLiteral("Out"), vector3(), m.other);
    m.node(QStringLiteral("None"), vector3(), nullptr);
    const table_t t = m.table(2);
    QCOMPARE(t.title, QStringLiteral("Nodes"));
    QTEST(t.widths, "widths");
    QTEST(int(t.rows.size()), "rows");
    const QStringList first{"N1", num(0), num(0), num(-2.25), "Fixed"};
    // A node without a DOF leaves its last cell blank.
    const QStringList second{"N2", num(1.5), num(0), num(-2.25), ""};
    QCOMPARE(t.rows[0].mid(0, 5), first);
    QCOMPARE(t.rows[1].mid(0, 5), second);
    // The fifth row closes a block of five and carries the extra space, for all three node counts.
    QCOMPARE(t.spaced.indexOf(true), 4);
    if (count > 5) {
      // The divider between the halves spans the data rows and two more, so its rowspan is 7 for
      // six nodes and 9 for twelve.
      QVERIFY(m.run(2).contains(QStringLiteral("rowspan=\"%1\"").arg(t.rows.size() + 2)));
      QCOMPARE(t.rows[0][5], QStringLiteral("N6"));
      // In both two-half cases the last row has no node on the right, so its five cells are
      // present but blank.
      QCOMPARE(t.rows.last().mid(5), QStringList(5, QString()));
    }
  }

  void members() {
    model_t m;
    objNode *a = m.node(QStringLiteral("A"), vector3(), nullptr);
    // With A at the origin the length is the root of 3 * 3 + 4 * 4, which is 5.
    objNode *b = m.node(QStringLiteral("B"), vector3(3, 4, 0), nullptr);
    objDOF *pin = m.doc.dofModel->createEntity(QStringLiteral("Pin"));
    absSecType *type = m.doc.sectionTypeModel->createEntity(QStringLiteral("T"));
    objMember *m1 = m.member(QStringLiteral("M1"), a, b, m.g);
    memberAxis_t axis;
    axis.mode = memberAxis_t::modeNode;
    axis.node = b;
    m1->setAxis(axis);
    m1->setSectionType(type);
    m1->setDofB(pin);
    objMember *m2 = m.member(QStringLiteral("M2"), a, nullptr, m.g);
    // The axis still holds node B from above; in this mode the cell shows only Y, so the leftover
    // node is not printed.
    axis.mode = memberAxis_t::modeY;
    m2->setAxis(axis);
    // Must be dropped. The end nodes are in no group for M1 and M2 either, so it is the member's
    // own group that decides.
    m.member(QStringLiteral("M3"), a, b, nullptr);
    const table_t t = m.table(3);
    QCOMPARE(t.title, QStringLiteral("Members"));
    QCOMPARE(t.headers, (QStringList{"Member", "Node A", "Node B", "Axis", "Section<br>type",
                                     "Release<br>@ A", "Release<br>@ B", "Length<br>(m)"}));
    QCOMPARE(t.widths, (QList<int>{12, 12, 12, 15, 15, 12, 12, 10}));
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0], (QStringList{"M1", "A", "B", "node B", "T", "", "Pin", num(5)}));
    // A missing node B and a missing section type show the undefined markup, while missing
    // releases stay blank. The length without a second node is 0.
    QCOMPARE(t.rows[1],
             (QStringList{"M2", "A", undefinedMarkup, "Y", undefinedMarkup, "", "", num(0)}));
  }

  // The list of section types, then their properties five to a block.
  void sectionTypes_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("widths");
    // Label, one column for each type, description gap and rest add up to 100: 5 + 12 + 5 + 78 for
    // one type, and 5 + 5 * 12 + 5 + 30 for a full block of five.
    QTest::newRow("one") << 1 << QList<int>{5, 12, 5, 78};
    QTest::newRow("seven") << 7 << QList<int>{5, 12, 12, 12, 12, 12, 5, 30};
  }
  void sectionTypes() {
    QFETCH(int, count);
    QFETCH(QList<int>, widths);
    model_t m;
    for (int i = 0; i < count; ++i)
      m.doc.sectionTypeModel->createEntity(QStringLiteral("T%1").arg(i + 1))->setE(2.1e11);
    const QString html = m.run(4);
    // The search starts at 1 to step over the table tag that opens the text, so it finds the
    // second table and splits the list from the properties.
    const int second = html.indexOf(QStringLiteral("<table"), 1);
    const table_t list = readTable(html.left(second));
    QCOMPARE(list.title, QStringLiteral("Section Types"));
    QCOMPARE(list.rows.size(), count);
    QCOMPARE(list.rows[0], (QStringList{"T1", "Custom", "Custom", ""}));
    const QString properties = html.mid(second);
    // Checks only that each width occurs somewhere in the properties, not the order or how often.
    for (int w : widths)
      QVERIFY(properties.contains(QStringLiteral("width=\"%1%\"").arg(w)));
    const table_t t = readTable(properties);
    // Rounds up to whole blocks: 1 type gives 5 / 5 = 1 and 7 types give 11 / 5 = 2. Each block
    // repeats the same 13 property rows, so seven types make 26.
    const int blocks = (count + 4) / 5;
    QCOMPARE(t.rows.size(), 13 * blocks);
    // The modulus is shown divided by 1e9, so 2.1e11 becomes 210.00.
    QCOMPARE(t.rows[0].mid(0, 2), (QStringList{"E", num(210, 10, 2)}));
    QCOMPARE(t.rows[0].last(), QStringLiteral("<small>Young's Modulus (elasticity)</small>"));
    QCOMPARE(t.spaced.count(true), blocks);
    // Index 12 is the thirteenth and last row of the first block; only the last row of a block is
    // spaced.
    QVERIFY(t.spaced[12]);
    if (count == 7) {
      QVERIFY(properties.contains(QStringLiteral("<b>T7</b>")));
      // Row 13 opens the second block, which holds T6 and T7 in cells 1 and 2. The three unused
      // type columns, cells 3 to 5, stay as blanks so that the description keeps its place.
      QCOMPARE(t.rows[13].mid(3, 3), QStringList(3, QString()));
    }
  }

  void supports() {
    model_t m;
    objDOF *all = m.doc.dofModel->createEntity(QStringLiteral("All"));
    // One bit for each direction, in the order X, Y, Z, Rx, Ry, Rz from the lowest, so 0x3f
    // restrains all six.
    all->restrained = 0x3f;
    // The mask is written straight to the field, so the spring state is brought up to date by
    // hand; the same call follows the spring rates below.
    all->updateHasSprings();
    objDOF *spring = m.doc.dofModel->createEntity(QStringLiteral("Spring"));
    // 0x3e is 0x3f without the lowest bit: X is free and takes the spring.
    spring->restrained = 0x3e;
    spring->setSpringRate(0, 5000);
    spring->updateHasSprings();
    objDOF *xzry = m.doc.dofModel->createEntity(QStringLiteral("XZRy"));
    xzry->restrained = 0x1 | 0x4 | 0x10;
    // A rate this close to zero counts as no spring, so the Ky cell of this row is blank and not
    // 0.0.
    xzry->setSpringRate(1, 1e-13);
    xzry->setSpringRate(3, 2000);
    xzry->updateHasSprings();
    const table_t t = m.table(5);
    QCOMPARE(t.title, QStringLiteral("Supports, Releases, & Springs"));
    QCOMPARE(t.headers.mid(1, 3),
             (QStringList{"Restrained<br>directions", "Kx<br>(kN/m)", "Ky<br>(kN/m)"}));
    QCOMPARE(t.headers.last(), QStringLiteral("Krz<br>(kN/rad)"));
    const QString inf(QChar(0x221E));
    // With no spring at all the six stiffness cells are blank, although each direction is
    // restrained. Infinity appears only for restrained directions of a DOF that has at least one
    // spring, as in the next row.
    QCOMPARE(t.rows[0], (QStringList{"All", "<tt>X Y Z Rx Ry Rz</tt>", "", "", "", "", "", ""}));
    QCOMPARE(t.rows[1], (QStringList{"Spring", "<tt>  Y Z Rx Ry Rz</tt>", num(5, 8, 1), inf, inf,
                                     inf, inf, inf}));
    // A free direction is replaced by as many spaces as its name has letters, so the names line up
    // under each other in the fixed-width font. Rates are divided by 1000: 2000 shows as 2.0.
    QCOMPARE(t.rows[2],
             (QStringList{"XZRy", "<tt>X   Z    Ry   </tt>", inf, "", inf, num(2, 8, 1), inf, ""}));
  }

  // Loading tables per loadcase (or every load without one), the filter on
  // the load's node or member.
  void loads() {
    model_t m;
    objNode *n1 = m.node(QStringLiteral("N1"), vector3(), m.g);
    objNode *n2 = m.node(QStringLiteral("N2"), vector3(), m.other);
    objNode *n3 = m.node(QStringLiteral("N3"), vector3(4, 0, 0), nullptr);
    objMember *m1 = m.member(QStringLiteral("M1"), n1, n3, m.g);
    auto *dead = m.doc.loadcaseModel->createEntity(QStringLiteral("Dead"));
    auto *live = m.doc.loadcaseModel->createEntity(QStringLiteral("Live"));
    auto *empty = m.doc.loadcaseModel->createEntity(QStringLiteral("Empty"));
    // Each load acts with -12500 along Y, shown as -12.5 in kN, and joins every case in the list,
    // which may be empty.
    const auto nodeLoad = [&](const char *name, objNode *n, QList<groupLoadcase *> cases) {
      auto *l = m.doc.nodeLoadModel->createEntity(QString::fromLatin1(name));
      l->setNode(n);
      l->setLinear(vector3(0, -12500, 0));
      for (groupLoadcase *lc : cases)
        l->joinLoadcase(lc);
    };
    nodeLoad("P1", n1, {dead});
    nodeLoad("P2", n1, {dead, live});
    nodeLoad("P3", n2, {dead});
    // In two cases, so it is listed under Dead and under Live, but only once in the table without
    // a case.
    nodeLoad("P4", n1, {});
    const auto names = [](const table_t &t) {
      // value(0) gives an empty string for a row without cells, where an index would fail.
      QStringList out;
      for (const QStringList &row : t.rows)
        out << row.value(0);
      return out;
    };
    const table_t t = m.table(6, dead);
    QCOMPARE(t.title, QStringLiteral("Node loads - Loadcase 'Dead'"));
    QCOMPARE(t.headers.mid(2, 2), (QStringList{"Fx<br>(kN)", "Fy<br>(kN)"}));
    QCOMPARE(t.headers.last(), QStringLiteral("Mz<br>(kNm)"));
    QCOMPARE(t.widths, (QList<int>{14, 14, 12, 12, 12, 12, 12, 12}));
    // P3 is in Dead too but acts on N2, which is outside the filter, and P4 is in no case.
    QCOMPARE(names(t), (QStringList{"P1", "P2"}));
    QCOMPARE(t.rows[0],
             (QStringList{"P1", "N1", num(0), num(-12.5), num(0), num(0), num(0), num(0)}));
    QCOMPARE(names(m.table(6, live)), QStringList{"P2"});
    const table_t all = m.table(6);
    QCOMPARE(all.title, QStringLiteral("Node loads"));
    QCOMPARE(names(all), (QStringList{"P1", "P2", "P4"}));
    // A loadcase without loads gives no text at all, unlike the result tables, which keep their
    // title and a notice.
    QVERIFY(m.run(6, empty).isEmpty());

    auto *d = m.doc.distLoadModel->createEntity(QStringLiteral("D1"));
    d->setMember(m1);
    d->localAxes = true;
    d->setLinearA(vector3(0, -1000, 0));
    d->setLinearB(vector3(0, -2000, 0));
    // Only end A gets a torsion, so the two rows can be told apart: 0.500 at N1 and 0.000 at N3.
    d->setTorsionA(500);
    d->joinLoadcase(dead);
    const table_t dl = m.table(7, dead);
    QCOMPARE(dl.title, QStringLiteral("Member loads - Loadcase 'Dead'"));
    QCOMPARE(dl.headers, (QStringList{"Load", "Member", "Node", "Fx<br>(kN)", "Fy<br>(kN)",
                                      "Fz<br>(kN)", "Torsion<br>(kNm)"}));
    QCOMPARE(dl.rows[0], (QStringList{"D1", "M1", "N1", num(0), num(-1), num(0), num(0.5)}));
    // A member load takes two rows. The second has a blank name, the axes in the member column and
    // the values at end B, and it is the one that carries the spacing.
    QCOMPARE(dl.rows[1], (QStringList{"", "Local", "N3", num(0), num(-2), num(0), num(0)}));
    QCOMPARE(dl.spaced, (QList<bool>{false, true}));

    auto *s = m.doc.settlementModel->createEntity(QStringLiteral("S1"));
    s->setNode(n1);
    // Offsets are shown times 1000 in mm and rotations times 1000 in mrad: -0.005 becomes -5 and
    // 0.002 becomes 2.
    s->setOffset(vector3(0, 0, -0.005));
    s->setRotation(vector3(0.002, 0, 0));
    const table_t st = m.table(8);
    QCOMPARE(st.title, QStringLiteral("Settlements"));
    QCOMPARE(st.headers.mid(2), (QStringList{"Dx<br>(mm)", "Dy<br>(mm)", "Dz<br>(mm)",
                                             "Rx<br>(mrad)", "Ry<br>(mrad)", "Rz<br>(mrad)"}));
    QCOMPARE(st.rows[0],
             (QStringList{"S1", "N1", num(0), num(0), num(-5), num(2), num(0), num(0)}));
  }

  // Result tables show the stored values in node order, the amplification
  // above them; a member-force row without stations shows blank ends.
  void results() {
    model_t m;
    objDOF *fixed = m.doc.dofModel->createEntity(QStringLiteral("Fixed"));
    // N10 is created, and its results added, before N2, yet the table must list N2 first. That is
    // neither insertion order nor plain text order, where N10 would come first. N1 would lead the
    // list if the filter did not drop it.
    objNode *n10 = m.node(QStringLiteral("N10"), vector3(), m.g);
    objNode *n2 = m.node(QStringLiteral("N2"), vector3(), m.g);
    objNode *out = m.node(QStringLiteral("N1"), vector3(), m.other);
    n2->setDOF(fixed);
    objMember *m1 = m.member(QStringLiteral("M1"), n2, n10, m.g);
    objMember *m2 = m.member(QStringLiteral("M2"), n10, n2, m.g);
    auto *c = m.doc.combinationModel->createEntity(QStringLiteral("ULS"));
    for (objNode *n : {n10, n2, out}) {
      auto *d = new abstractDisplacement;
      d->node = n;
      d->offset = vector3(0.0123, 0, 0);
      c->addDisplacement(d, true);
      auto *r = new abstractReaction;
      r->node = n;
      r->force = vector3(0, 0, -25000);
      c->addReaction(r, true);
    }
    auto *f = new abstractFEM;
    f->member = m1;
    // Three stations with axial forces 1000, 2000, 3000 and stresses of 150, 300 and 450 million.
    // The middle one must not show up, because the table reads only the two ends.
    for (int k = 0; k < 3; ++k) {
      vector6 a;
      a[0] = 1000.0 * (k + 1);
      f->actions.push_back(a);
      f->stress.push_back(1.5e8 * (k + 1));
    }
    c->addMemberForce(f, true);
    // A result without any station, for the blank cells in the last two rows.
    auto *bare = new abstractFEM;
    bare->member = m2;
    c->addMemberForce(bare, true);

    QVERIFY(m.run(16).isEmpty());
    table_t t = m.table(16, c);
    QCOMPARE(t.title, QStringLiteral("Displacements - Combination 'ULS'"));
    // No heading appears while the amplification still has its initial value; it shows after the
    // change to 1.25 below.
    QCOMPARE(t.subtitle, QString());
    QCOMPARE(t.headers.mid(0, 3), (QStringList{"Node", "Support", "Dx<br>(mm)"}));
    QCOMPARE(t.rows.size(), 2);
    QCOMPARE(t.rows[0],
             (QStringList{"N2", "Fixed", num(12.3), num(0), num(0), num(0), num(0), num(0)}));
    QCOMPARE(t.rows[1][0], QStringLiteral("N10"));
    c->amplification = 1.25;
    t = m.table(17, c);
    QCOMPARE(t.title, QStringLiteral("Nodal reactions - Combination 'ULS'"));
    QCOMPARE(t.subtitle, QStringLiteral("Relative amplification factor: 1.25"));
    // Cell 4 is the third force after node and support: -25000 becomes -25 in kN.
    QCOMPARE(t.rows[0][4], num(-25));

    t = m.table(18, c);
    QCOMPARE(t.title, QStringLiteral("Member End Forces - Combination 'ULS'"));
    QCOMPARE(t.headers.mid(3, 1), QStringList{"Axial<br>(kN)"});
    QCOMPARE(t.headers.last(), QStringLiteral("Stress"));
    QCOMPARE(t.widths, (QList<int>{12, 12, 12, 9, 9, 9, 9, 9, 9, 10}));
    // Two members with two ends each.
    QCOMPARE(t.rows.size(), 4);
    QCOMPARE(t.rows[0], (QStringList{"M1", "N2", "", num(1), num(0), num(0), num(0), num(0), num(0),
                                     num(150)}));
    // End B shows the force acting on the member: minus the last station.
    QCOMPARE(t.rows[1].mid(0, 9),
             (QStringList{"", "N10", "", num(-3), num(0), num(0), num(0), num(0), num(0)}));
    // Unlike the forces, the stress of the last station keeps its sign.
    QCOMPARE(t.rows[1].last(), num(450));
    QCOMPARE(t.rows[3], (QStringList{"", "N2", "", "", "", "", "", "", "", ""}));
    QCOMPARE(t.spaced, (QList<bool>{false, true, false, true}));

    // A loadcase's stored results make the same tables; a case with nothing
    // to show says so under the table's title.
    auto *dead = m.doc.loadcaseModel->createEntity(QStringLiteral("dead"));
    auto *lifted = new abstractDisplacement;
    lifted->node = n2;
    lifted->offset = vector3(0, 0.333, 0);
    dead->addDisplacement(lifted, true);
    t = m.table(16, dead);
    QCOMPARE(t.title, QStringLiteral("Displacements - Loadcase 'dead'"));
    QCOMPARE(t.rows, (QList<QStringList>{
                         {"N2", "Fixed", num(0), num(333), num(0), num(0), num(0), num(0)}}));
    const std::pair<int, QString> empties[] = {{17, "Nodal reactions - Loadcase 'dead'"},
                                               {18, "Member End Forces - Loadcase 'dead'"}};
    // Both tables keep their title and carry the notice as subtitle, so the text is not empty
    // although there are no rows.
    for (const auto &[index, title] : empties) {
      t = m.table(index, dead);
      QCOMPARE(t.title, title);
      QCOMPARE(t.subtitle, QStringLiteral("No results to show."));
      QVERIFY(t.rows.isEmpty());
    }

    auto *mode = m.doc.naturalModeModel->createEntity(QStringLiteral("Mode 1"));
    mode->frequency = 3.456;
    auto *o = new abstractOscillation;
    o->node = n2;
    o->offset = vector3(1, 0, 0);
    mode->addOscillation(o);
    t = m.table(19, mode);
    QCOMPARE(t.title, QStringLiteral("Relative amplitudes - Natural-mode 'Mode 1'"));
    QCOMPARE(t.subtitle, QStringLiteral("Frequency: 3.46 Hz"));
    QCOMPARE(t.headers.mid(2), (QStringList{"Dx", "Dy", "Dz", "Rx", "Ry", "Rz"}));
    // Amplitudes have no unit: they are not multiplied by 1000 and are shown with six decimals.
    QCOMPARE(t.rows[0][2], num(1, 10, 6));
  }

  // Footfall responses: the two lists merged by node, the critical entry of
  // each highlighted.
  void footfallResponses() {
    model_t m;
    objNode *a = m.node(QStringLiteral("A"), vector3(), m.g);
    objNode *b = m.node(QStringLiteral("B"), vector3(), m.g);
    objNode *c = m.node(QStringLiteral("C"), vector3(), m.g);
    auto *f = m.doc.footfallModel->createEntity(QStringLiteral("Walk"));
    // Builds one response that names its own node as the critical one. The rms is half the peak,
    // so a peak of 0.00012 is shown as 0.12 and 0.06.
    const auto row = [](objNode *n, double perception, double frequency, double peak) {
      auto *r = new abstractFootfallResponse;
      r->node = n;
      r->criticalNode = n;
      r->perception = perception;
      r->criticalFrequency = frequency;
      r->peak = peak;
      r->rms = peak / 2;
      return r;
    };
    f->addTransientFootfall(row(a, 2, 7.25, 0.00012));
    // B and C tie at 4 in the transient list, and only the first of them is highlighted. In the
    // resonance list C leads with 3 against 1, so each list marks a different node.
    f->addTransientFootfall(row(b, 4, 5, 0.001));
    f->addTransientFootfall(row(c, 4, 5, 0.001));
    f->addResonanceFootfall(row(b, 1, 6, 0.002));
    f->addResonanceFootfall(row(c, 3, 6, 0.002));
    const QString html = m.run(20, f);
    QVERIFY(html.contains(QStringLiteral("colspan=\"5\" align=\"center\">Transient response")));
    const table_t t = readTable(html);
    QCOMPARE(t.title, QStringLiteral("Footfall responses - Footfall 'Walk'"));
    QCOMPARE(t.rows.size(), 3);
    // A row is the node, five transient cells, a gap and four resonance cells. A has no resonance
    // response, so that side is blank.
    QCOMPARE(t.rows[0],
             (QStringList{"A", "2.00", "7.25", "A", "0.12", "0.06", "", "", "", "", ""}));
    QCOMPARE(t.rows[1], (QStringList{"*B", "*4.00", "*5.00", "*B", "*1.00", "*0.50", "", "1.00",
                                     "6.00", "B", "2.00"}));
    // The name is highlighted if the node is critical in either list: B for the transient side, C
    // for the resonance side, while the other values of C stay plain.
    QCOMPARE(t.rows[2], (QStringList{"*C", "4.00", "5.00", "C", "1.00", "0.50", "", "*3.00",
                                     "*6.00", "*C", "*2.00"}));
  }

  void statistics() {
    model_t m;
    // The ampersand checks that the title is escaped in the HTML.
    m.doc.fileTitle = QStringLiteral("a&b.ormo");
    objDOF *d1 = m.doc.dofModel->createEntity(QStringLiteral("D1"));
    objDOF *d2 = m.doc.dofModel->createEntity(QStringLiteral("D2"));
    // Of ten nodes the first four are supported, by D2, D1, D2, D1 in turn, which gives 4 supports
    // of 2 kinds.
    for (int i = 0; i < 10; ++i)
      m.node(QStringLiteral("N%1").arg(i), vector3(), nullptr)
          ->setDOF(i < 4 ? (i % 2 ? d1 : d2) : nullptr);
    objMember *both = m.member(QStringLiteral("M1"), m.nodes[0], m.nodes[1], nullptr);
    // Pins are counted by member end: two for this member and one for M2 make 3, using 2 different
    // DOFs.
    both->setDofA(d1);
    both->setDofB(d1);
    m.member(QStringLiteral("M2"), m.nodes[0], m.nodes[1], nullptr)->setDofA(d2);
    const QString html = m.run(0);
    QVERIFY(html.contains(QStringLiteral(">a&amp;b.ormo</td>")));
    const table_t t = m.table(0);
    QCOMPARE(t.title, QStringLiteral("Statistics"));
    // Three equal parts of four cells each, so the indexes of the middle part start at 4 and those
    // of the last at 8.
    QCOMPARE(t.widths, (QList<int>{18, 6, 6, 3, 18, 6, 6, 3, 18, 6, 6, 3}));
    QCOMPARE(t.rows.size(), 6);
    QCOMPARE(t.rows[1].mid(0, 8), (QStringList{"Nodes :", "10", "", "", "Members :", "2", "", ""}));
    QCOMPARE(t.rows[2].mid(0, 8), (QStringList{"Supports :", "4", "&nbsp;of 2", "",
                                               "Member pins :", "3", "&nbsp;of 2", ""}));
    // The space is the text's own: the HTML export keeps no cell padding.
    QVERIFY(html.contains(QStringLiteral("align=\"left\">&nbsp;of 2</td>")));
    QCOMPARE(t.rows[3][5], QString::number(m.doc.sectionTypeModel->container.count()));
    // The row for lack of fits stays in the table without any entry, with all twelve cells blank,
    // until one exists.
    QCOMPARE(t.rows[4], QStringList(12, QString()));
    auto *lof = m.doc.lofModel->createEntity(QStringLiteral("F"));
    QVERIFY(lof);
    QCOMPARE(m.table(0).rows[4].mid(8, 2), (QStringList{"Lack of fits :", "1"}));
    QCOMPARE(m.table(0).spaced.count(true), 6);
  }

  void materialList() {
    model_t m;
    auto *steel = m.doc.materialModel->createEntity(QStringLiteral("Steel"));
    auto *t1 = m.doc.sectionTypeModel->createEntity(QStringLiteral("T1"));
    auto *t2 = m.doc.sectionTypeModel->createEntity(QStringLiteral("T2"));
    auto *t3 = m.doc.sectionTypeModel->createEntity(QStringLiteral("T3"));
    steel->density = 7280;
    for (absSecType *t : {t1, t2, t3}) {
      // Area times density gives the mass per metre: 0.005 * 7280 = 36.4.
      t->setArea(0.005);
      t->setDensity(7280);
    }
    for (absSecType *t : {t1, t2})
      t->setMaterial(steel);
    objNode *a = m.node(QStringLiteral("A"), vector3(), nullptr);
    // The lengths add up to 10, so T1 comes to 3 members, 10 metres and 364 in mass.
    const double lengths[] = {2.5, 2.5, 5.0};
    for (int i = 0; i < 3; ++i)
      m.member(QStringLiteral("M%1").arg(i), a,
               m.node(QStringLiteral("B%1").arg(i), vector3(lengths[i], 0, 0), nullptr), m.g)
          ->setSectionType(t1);
    // T3 has a density but no material, so it is listed apart from the steel and gets its own
    // total.
    m.member(QStringLiteral("X1"), a, m.nodes[1], m.g)->setSectionType(t3);
    // The only member of T2 is in no group, so T2 has no row.
    m.member(QStringLiteral("X2"), a, m.nodes[1], nullptr)->setSectionType(t2);
    // A member without a section type adds no row and counts towards neither total.
    m.member(QStringLiteral("X3"), a, m.nodes[1], m.g);
    const QString html = m.run(1);
    const table_t t = readTable(html);
    QCOMPARE(t.title, QStringLiteral("Material list"));
    QCOMPARE(t.widths, (QList<int>{14, 28, 16, 8, 10, 10, 10, 4}));
    // Two blocks, T1 and T3, each with one type row and one total row.
    QCOMPARE(t.rows.size(), 4);
    QCOMPARE(t.rows[0],
             (QStringList{"T1", "", "Steel", "3", num(36.4, 10, 1), num(10), num(364, 10, 1), ""}));
    QCOMPARE(t.rows[1], (QStringList{"Total mass:", num(364, 10, 1)}));
    QCOMPARE(t.rows[2].mid(0, 4), (QStringList{"T3", "", "", "1"}));
    QCOMPARE(html.count(QStringLiteral("Total mass:")), 2);
  }

  // Groups, loadcases and natural modes side by side; with more than five,
  // two halves.
  void caseLists() {
    model_t m;
    for (int i = 0; i < 2; ++i)
      m.node(QStringLiteral("N%1").arg(i), vector3(), m.g);
    m.member(QStringLiteral("M"), m.nodes[0], m.nodes[1], m.g);
    // A usage of 0 leaves the usage cell blank. The row itself stays, since this table lists Other
    // although it is not in the filter.
    m.other->usage = 0;
    table_t t = m.table(9);
    QCOMPARE(t.title, QStringLiteral("Groups"));
    QCOMPARE(t.widths, (QList<int>{14, 11, 11, 12, 52}));
    QCOMPARE(t.rows[0], (QStringList{"G", "Analysis", "2", "1", ""}));
    QCOMPARE(t.rows[1], (QStringList{"Other", "", "0", "0", ""}));
    for (int i = 0; i < 12; ++i)
      m.doc.naturalModeModel->createEntity(QStringLiteral("Mode %1").arg(i + 1))->modeNumber =
          unsigned(i + 1);
    t = m.table(13);
    QCOMPARE(t.title, QStringLiteral("Natural Modes"));
    QCOMPARE(t.widths, (QList<int>{12, 6, 12, 12, 6, 12, 6, 12, 12, 6}));
    // The same fill as in the node table: ten modes in five rows, then Mode 11 and Mode 12 on the
    // left of two more.
    QCOMPARE(t.rows.size(), 7);
    QCOMPARE(t.rows[0],
             (QStringList{"Mode 1", "1", "1.00", "", "n/a", "Mode 6", "6", "1.00", "", "n/a"}));
    QCOMPARE(t.rows[5].mid(0, 1), QStringList{"Mode 11"});
    QCOMPARE(t.rows[6].mid(5), QStringList(5, QString()));
    QCOMPARE(t.spaced.count(true), 1);
    auto *lc = m.doc.loadcaseModel->createEntity(QStringLiteral("L"));
    auto *p = m.doc.nodeLoadModel->createEntity(QStringLiteral("P"));
    p->setNode(m.nodes[0]);
    p->joinLoadcase(lc);
    t = m.table(10);
    QCOMPARE(t.headers.mid(0, 2), (QStringList{"Name", "Node load<br>quantity"}));
    QCOMPARE(t.rows[0], (QStringList{"L", "1", "0", "0", ""}));
  }

  // Cards three to a row: names, descriptions and term lines; a row of
  // cards without lines is left out; names are written as typed.
  void caseCards() {
    model_t m;
    auto *dead = m.doc.loadcaseModel->createEntity(QStringLiteral("Dead"));
    // The name holds a place marker of QString::arg and a tag. It must come through as typed, with
    // the marker not replaced and the tag escaped.
    auto *odd = m.doc.loadcaseModel->createEntity(QStringLiteral("50%2 <b>"));
    QList<groupSwaycase *> sways;
    for (int i = 0; i < 4; ++i)
      sways << m.doc.swaycaseModel->createEntity(QStringLiteral("S%1").arg(i + 1));
    // These settings give S1 its three description lines, although it has no factors.
    sways[0]->interpret = 2;
    sways[0]->fromX = 3;
    sways[0]->fromZ = 1;
    sways[1]->setFactor(dead, 1.5);
    sways[1]->setFactor(odd, 2);
    const QString html = m.run(11);
    const table_t t = readTable(html);
    QCOMPARE(t.title, QStringLiteral("Swaycases"));
    // S3 has neither factors nor a description, but its heading is printed because S1 and S2 in
    // the same row have lines.
    QVERIFY(html.contains(QStringLiteral(">S1</th>")) && html.contains(QStringLiteral(">S3</th>")));
    QVERIFY(!html.contains(QStringLiteral(">S4</th>"))); // its row of cards has no line
    QCOMPARE(t.rows[0][0], QStringLiteral("Using -ve forces only (signed)<br>Fx applied in "
                                          "+Z<br>Fz applied in +X"));
    // A row has five cells, three cards with gaps between them, so the terms of S2 are in cell 2.
    QCOMPARE(t.rows[1], (QStringList{"", "", "Dead x   1.50", "", ""}));
    QCOMPARE(t.rows[2], (QStringList{"", "", "50%2 &lt;b&gt; x   2.00", "", ""}));
    // Spacing closes the descriptions and the last of the term lines.
    QCOMPARE(t.spaced, (QList<bool>{true, false, true}));

    auto *mode = m.doc.naturalModeModel->createEntity(QStringLiteral("Mode 1"));
    auto *c = m.doc.combinationModel->createEntity(QStringLiteral("C"));
    c->setFactor(dead, 1.35, true);
    c->setFactor(odd, 1.5, true);
    // The mode, the forcing frequency and the damping add lines of their own, which start at row
    // 3, after the factors.
    c->setNaturalMode(mode);
    c->setForcingFrequency(2.5);
    c->setDamping(0.05);
    const table_t ct = m.table(15);
    QCOMPARE(ct.rows.size(), 7);
    QCOMPARE(ct.rows[0][0], QStringLiteral("Dead x   1.35"));
    QCOMPARE(ct.rows[3][0], QStringLiteral("<i>+ Dynamic amplification</i>"));
    QCOMPARE(ct.rows[4][0], QStringLiteral("Mode: Mode 1"));
    QCOMPARE(ct.rows[5][0], QStringLiteral("Forcing Hz:    2.50"));
    QCOMPARE(ct.rows[6][0], QStringLiteral("Damping:    0.05"));

    auto *walk = m.doc.footfallModel->createEntity(QStringLiteral("Walk"));
    walk->setFactor(dead, 1);
    // These two values are the ends of the mode range: 5 and 8 print as 5.00 ~ 8.00 Hz further
    // down. At first they are only 0.005 apart.
    walk->resultValues[0] = 5;
    walk->resultValues[1] = 5.005;
    m.doc.footfallModel->createEntity(QStringLiteral("Run"))->resultValues[0] = 0;
    const QString ff = m.run(14);
    QVERIFY(ff.contains(QStringLiteral("Mode range:</td><td class=\"dataNorm\" "
                                       "align=\"left\">n/a</td>")));
    QVERIFY(ff.contains(QStringLiteral(">Run</th>")) && ff.contains(QStringLiteral(">Walk</th>")));
    QVERIFY(ff.contains(QStringLiteral("Response group:</td><td class=\"dataNorm\" "
                                       "align=\"left\">&lt;unknown&gt;</td>")));
    walk->resultValues[1] = 8;
    QVERIFY(m.run(14).contains(QStringLiteral("   5.00 ~ 8.00 Hz")));
  }
};

// The class is declared in a source file, so the moc output has to be included here, after the
// complete class, for its meta-object code to be compiled.
ORMO_TEST(tst_reportTableGenerators)
#include "tst_reporttablegenerators.moc"
