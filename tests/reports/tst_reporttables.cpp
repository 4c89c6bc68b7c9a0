// The HTML blocks of report tables: marker tags, title, header, subtitle and
// data rows, number and name cells, the two-half layout; the names of the
// report tables; the sorted views a preview hands its generators and the
// group filter.
#include "ormotest.h"

#include "document/document.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "models/modelnode.h"
#include "reports/reportgenerators.h"
#include "reports/reporttables.h"

#include <QSortFilterProxyModel>

using W = reportTableWriter;

// Each slot with a _data partner runs once per row of that partner's table, and QFETCH and QTEST
// find the columns by name, so renaming a column means changing both functions. The writer tests
// compare whole strings, so a changed attribute, space or class name in the markup fails them. The
// later tests build a document of their own and share nothing but the generator registry.
class tst_reportTables : public QObject {
  Q_OBJECT
private slots:
  void markerTags_data();
  void markerTags();
  void titleRow_data();
  void titleRow();
  void headerRows_data();
  void headerRows();
  void dataRow_data();
  void dataRow();
  void tableOpenJoinsTheHead();
  void numberCells_data();
  void numberCells();
  void nameCellsAreEscaped();
  void twoHalfLayout_data();
  void twoHalfLayout();
  void twoHalfRowsPlaceEntities();
  void tableNames();
  void contextViewsAreSortedUserRowsMadeOnce();
  void groupFilter();
  void generatorRegistry();
};

// In the gapRows column -1 means that no gap tag was read. Zero means that a gap tag was read but
// gave no usable count, so the two must stay distinct.
void tst_reportTables::markerTags_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("content");
  QTest::addColumn<int>("gapRows");
  QTest::addColumn<bool>("highlight");
  QTest::addColumn<bool>("left");
  QTest::newRow("plain") << "abc"
                         << "abc" << -1 << false << false;
  QTest::newRow("highlight") << "|H|12.500"
                             << "12.500" << -1 << true << false;
  QTest::newRow("left") << "|L|N1"
                        << "N1" << -1 << false << true;
  // Tags are read one after another until the content begins, so flags add up. The row test
  // further down has the same pair in the other order.
  QTest::newRow("both") << "|L||H|x"
                        << "x" << -1 << true << true;
  // A tag that is not known is removed from the text and sets no flag.
  QTest::newRow("unknown dropped") << "|X|abc"
                                   << "abc" << -1 << false << false;
  QTest::newRow("lower case unknown") << "|h|abc"
                                      << "abc" << -1 << false << false;
  QTest::newRow("empty tag") << "||abc"
                             << "abc" << -1 << false << false;
  // With no closing bar there is no tag, yet the leading bar is still lost. Text that must keep a
  // bar in first place has to be escaped before it gets here, as nameCell does.
  QTest::newRow("lone bar") << "|abc"
                            << "abc" << -1 << false << false;
  QTest::newRow("gap") << "|#9|"
                       << "" << 9 << false << false;
  // A later gap tag overwrites an earlier one: 3 is read first, then replaced by 12.
  QTest::newRow("last gap counts") << "|#3||#12|"
                                   << "" << 12 << false << false;
  QTest::newRow("gap not a number") << "|#x1|"
                                    << "" << 0 << false << false;
  // Only tags at the very start count. Once ordinary text has begun, bars belong to the content
  // and stay.
  QTest::newRow("bar inside content") << "a|H|"
                                      << "a|H|" << -1 << false << false;
}

void tst_reportTables::markerTags() {
  QFETCH(QString, text);
  const markerTags_t tags = readMarkerTags(text);
  QTEST(tags.content, "content");
  QTEST(tags.gapRows, "gapRows");
  QTEST(tags.highlight, "highlight");
  QTEST(tags.left, "left");
}

void tst_reportTables::titleRow_data() {
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("headers");
  QTest::addColumn<QString>("expected");
  // The row is deliberately left without its end tag, which HTML allows when another row or the
  // end of the head follows. Code that appends to a title row must therefore start with a new row,
  // not with a cell.
  const QString five = "<tr><th colspan=\"5\"><p align=\"center\" class=\"title\">Nodes</p></th>";
  QTest::newRow("one title cell, no row end")
      << "Nodes" << QStringList{"a", "b", "c", "d", "e"} << five;
  // The gap marker at index 2 splits five headers into halves of two columns, and the title is
  // repeated over each half. The gap itself becomes three narrow cells, each spanning the 9 rows
  // named in the marker.
  QTest::newRow("two halves")
      << "T" << QStringList{"A", "B", "|#9|", "A", "B"}
      << "<tr><th colspan=\"2\"><p align=\"center\" class=\"title\">T</p></th>"
         "<th rowspan=\"9\" width=\"2%\"></th><th rowspan=\"9\" width=\"1%\"></th>"
         "<th rowspan=\"9\" width=\"2%\"></th>"
         "<th colspan=\"2\"><p align=\"center\" class=\"title\">T</p></th>";
  // A marker without a row count still splits the title. Its single cell then spans three columns
  // instead of several rows, which matches the three cells that a counted gap writes.
  QTest::newRow("gap without rows")
      << "T" << QStringList{"A", "|x|", "B"}
      << "<tr><th colspan=\"1\"><p align=\"center\" class=\"title\">T</p></th>"
         "<th colspan=\"3\"></th><th colspan=\"1\"><p align=\"center\" class=\"title\">T</p></th>";
  // An empty title gives one blank cell across all columns, gap or not being no issue here, and
  // this row does carry its end tag, unlike a row with a title.
  QTest::newRow("empty title: blank line")
      << "" << QStringList{"a", "b", "c"} << "<tr><th colspan=\"3\">&nbsp;</th></tr>";
  // A title may contain percent placeholders. Filling the markup with chained arg calls would
  // replace them with later arguments, so the title has to go in without being scanned again.
  QTest::newRow("placeholder in title kept")
      << "%2 of %1" << QStringList{"a"}
      << "<tr><th colspan=\"1\"><p align=\"center\" class=\"title\">%2 of %1</p></th>";
}

void tst_reportTables::titleRow() {
  QFETCH(QString, title);
  QFETCH(QStringList, headers);
  QTEST(W::tableTitleRow(title, headers), "expected");
}

void tst_reportTables::headerRows_data() {
  QTest::addColumn<QStringList>("headers");
  QTest::addColumn<QList<int>>("widths");
  QTest::addColumn<QString>("expected");
  QTest::newRow("none") << QStringList() << QList<int>() << "";
  // When no header has text the whole row is left out, rather than written as a row of spacing
  // cells.
  QTest::newRow("all empty") << QStringList{"", ""} << QList<int>{10, 10} << "";
  // An empty header becomes a spacing cell that keeps its listed width, 5 here. The gap is listed
  // as 4, but its cell carries 2%. Header text is written as markup, so the line break in the last
  // header survives, and callers must escape anything that should show literally.
  QTest::newRow("headers, spacing, gap")
      << QStringList{"Name", "", "|#7|", "X<br>(m)"} << QList<int>{20, 5, 4, 30}
      << "<tr><th class=\"headSpace\" width=\"20%\" align=\"right\">Name</th>"
         "<th class=\"spacing\" width=\"5%\"></th><th rowspan=\"7\" width=\"2%\"></th>"
         "<th class=\"headSpace\" width=\"30%\" align=\"right\">X<br>(m)</th></tr>";
  // Widths missing from the list count as 0 instead of being read past its end. A gap of zero rows
  // gets no row span and falls back to a spacing cell.
  QTest::newRow("no widths, gap without rows")
      << QStringList{"A", "|#0|"} << QList<int>()
      << "<tr><th class=\"headSpace\" width=\"0%\" align=\"right\">A</th>"
         "<th class=\"spacing\" width=\"0%\"></th></tr>";
}

void tst_reportTables::headerRows() {
  QFETCH(QStringList, headers);
  QFETCH(QList<int>, widths);
  QTEST(W::tableHeaderRows(headers, widths, true), "expected");
}

void tst_reportTables::dataRow_data() {
  QTest::addColumn<QStringList>("cells");
  QTest::addColumn<bool>("spaced");
  QTest::addColumn<QString>("expected");
  QTest::newRow("highlight") << QStringList{"|H|12.500"} << false
                             << "<tr><td class=\"dataNormRed\" align=\"right\">12.500</td></tr>";
  QTest::newRow("left") << QStringList{"|L|N1"} << false
                        << "<tr><td class=\"dataNorm\" align=\"left\">N1</td></tr>";
  QTest::newRow("unknown tag") << QStringList{"|X|abc"} << false
                               << "<tr><td class=\"dataNorm\" align=\"right\">abc</td></tr>";
  // A cell with a tag but no content still gets its class and alignment. Only a string that is
  // empty from the start gives the bare cell of the next row.
  QTest::newRow("highlight alone is a cell")
      << QStringList{"|H|"} << false << "<tr><td class=\"dataNormRed\" align=\"right\"></td></tr>";
  QTest::newRow("empty") << QStringList{""} << false << "<tr><td></td></tr>";
  QTest::newRow("empty spaced") << QStringList{""} << true
                                << "<tr><td class=\"spacing\"></td></tr>";
  // The class is put together from two independent choices: spaced turns dataNorm into dataSpace,
  // and a highlight adds Red. Tags act on their own cell, so b stays right-aligned and plain.
  QTest::newRow("spaced highlight left") << QStringList{"|H||L|a", "b"} << true
                                         << "<tr><td class=\"dataSpaceRed\" align=\"left\">a</td>"
                                            "<td class=\"dataSpace\" align=\"right\">b</td></tr>";
  QTest::newRow("placeholders as typed")
      << QStringList{"|L|%2 and %1"} << false
      << "<tr><td class=\"dataNorm\" align=\"left\">%2 and %1</td></tr>";
}

void tst_reportTables::dataRow() {
  QFETCH(QStringList, cells);
  QFETCH(bool, spaced);
  QTEST(W::tableRow(cells, spaced), "expected");
}

// The expected text is partly built with tableTitleRow and tableHeaderRows, so this test fixes the
// order of the parts in the head, while the markup of those rows is checked by their own tests.
void tst_reportTables::tableOpenJoinsTheHead() {
  const QString start =
      "<table border=\"0\" style=\" margin-bottom:32px; border-style:none;\" "
      "align=\"center\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\"><thead>";
  const QStringList headers{"a", "b", "c", "d", "e", "f", "g", "h"};
  const QString subtitle = QStringLiteral("Relative amplification factor: %1").arg(1.25);
  // After the title row come the subtitle, spanning all 8 columns, then the extra rows exactly as
  // passed, and the column headers last.
  QCOMPARE(W::tableOpen("T", headers, QList<int>(8, 12), subtitle, "<tr><th>x</th></tr>"),
           start + W::tableTitleRow("T", headers) +
               "<tr><th colspan=\"8\" class=\"headSpace\" align=\"center\">"
               "Relative amplification factor: 1.25</th></tr>"
               "<tr><th>x</th></tr>" +
               W::tableHeaderRows(headers, QList<int>(8, 12)) + "</thead>");
  // Headers all empty: the title row only.
  QCOMPARE(W::tableOpen("T", {"", ""}, {}), start + W::tableTitleRow("T", {"", ""}) + "</thead>");
  QCOMPARE(W::tableClose(), QStringLiteral("</table>"));
}

// The width is a minimum: shorter numbers are padded with spaces on the left, so 1.500 gets five
// spaces to fill 10.
void tst_reportTables::numberCells_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<QString>("expected");
  QTest::newRow("10.3") << 1.5 << 10 << 3 << "     1.500";
  QTest::newRow("negative") << -0.25 << 8 << 2 << "   -0.25";
  QTest::newRow("rounds") << 2.0005 << 10 << 1 << "       2.0";
  // The text has 11 characters against a width of 6. It is written in full, since cutting it would
  // show a wrong number.
  QTest::newRow("longer not cut") << 123456789.5 << 6 << 1 << "123456789.5";
  QTest::newRow("no decimals") << 42.0 << 4 << 0 << "  42";
  // The viewer's text: no sign on a value that rounds to zero.
  QTest::newRow("negative, shown as zero") << -0.0004 << 10 << 3 << "     0.000";
}

void tst_reportTables::numberCells() {
  QFETCH(double, value);
  QFETCH(int, width);
  QFETCH(int, decimals);
  QTEST(W::numericCell(value, width, decimals), "expected");
}

// Names come from the user, so they must not be able to act as marker tags or as HTML.
void tst_reportTables::nameCellsAreEscaped() {
  document doc;
  objNode *tagged = doc.nodeModel->createEntity(QStringLiteral("|H|<b>&"));
  // Only the first bar is replaced by its character code. That is enough, because tags are read
  // only from the start of a cell; the second bar can stay as it is.
  QCOMPARE(W::nameCell(tagged), QStringLiteral("&#124;H|&lt;b&gt;&amp;"));
  // Written into a row, the name shows as typed, neither a tag nor markup.
  QCOMPARE(W::tableRow({W::nameCell(tagged)}, false),
           QStringLiteral(
               "<tr><td class=\"dataNorm\" align=\"right\">&#124;H|&lt;b&gt;&amp;</td></tr>"));
  // A missing entity gives an empty name cell, whereas a missing reference is shown as the red
  // undefined text.
  QCOMPARE(W::nameCell(nullptr), QString());
  QCOMPARE(W::referenceCell(nullptr), undefinedMarkup);
  QCOMPARE(undefinedMarkup,
           QStringLiteral("<span style='color:red;font-weight:bold'>&lt;undefined&gt;</span>"));
}

// Entities are placed in blocks of ten, five on the left and five on the right. For 12, the first
// ten fill 5 rows and the other two add one row each, giving 7. For 25, twenty fill 10 rows and
// the last five stand alone on the left, giving 15. The count in the marker is the row count plus
// 2 in each case.
void tst_reportTables::twoHalfLayout_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<int>("rows");
  QTest::addColumn<QString>("marker");
  QTest::newRow("5") << 5 << 5 << "";
  QTest::newRow("6") << 6 << 5 << "|#7|";
  QTest::newRow("12") << 12 << 7 << "|#9|";
  QTest::newRow("20") << 20 << 10 << "|#12|";
  QTest::newRow("25") << 25 << 15 << "|#17|";
}

void tst_reportTables::twoHalfLayout() {
  QFETCH(int, n);
  QFETCH(QString, marker);
  QTEST(W::twoHalfRowCount(n), "rows");
  const QStringList headers = W::twoHalfHeaders({"A", "B"}, n);
  // Up to five entities there is no second half, so the headers are not doubled and no marker is
  // inserted.
  const QStringList expected =
      marker.isEmpty() ? QStringList{"A", "B"} : QStringList{"A", "B", marker, "A", "B"};
  QCOMPARE(headers, expected);
}

void tst_reportTables::twoHalfRowsPlaceEntities() {
  // 12 entities in halves of one cell: 1-5 beside 6-10, then 11 and 12 on
  // the left of rows 6 and 7; rows 5 (index 4) is spaced.
  const QString html =
      W::twoHalfRows(12, 1, [](int i) { return QStringList{QString::number(i + 1)}; });
  QString expected;
  // Rows without a right-hand entity are filled with blank cells so that the columns stay aligned.
  // The gap has no cell of its own here, as its header cells span these rows.
  const QList<QStringList> rows{{"1", "6"},  {"2", "7"}, {"3", "8"}, {"4", "9"},
                                {"5", "10"}, {"11", ""}, {"12", ""}};
  for (int r = 0; r < rows.size(); ++r)
    expected += W::tableRow(rows[r], r % 5 == 4);
  QCOMPARE(html, expected);
  // Few entities: one per row.
  QCOMPARE(W::twoHalfRows(2, 1, [](int i) { return QStringList{QString::number(i)}; }),
           W::tableRow({"0"}, false) + W::tableRow({"1"}, false));
}

// The position in this list is the index by which tables are looked up and generators are
// registered, so inserting or moving a name shifts the meaning of every index after it.
void tst_reportTables::tableNames() {
  QCOMPARE(reportTableCount, 22);
  const QStringList expected{"Statistics",
                             "B.O.M",
                             "Nodes",
                             "Members",
                             "Section types",
                             "DOFs",
                             "Node loads",
                             "Member loads",
                             "Settlements",
                             "Groups",
                             "Loadcases",
                             "Swaycases",
                             "Mass-cases",
                             "Natural modes",
                             "Footfalls",
                             "Combinations",
                             "Displacements",
                             "Reactions",
                             "Member end forces",
                             "Natural mode amplitudes",
                             "Footfall responses",
                             "// New page"};
  for (int i = 0; i < reportTableCount; ++i) {
    QCOMPARE(QString::fromLatin1(reportTableNames[i].name), expected[i]);
    // The lookup ignores case but otherwise needs the exact name; the trailing space further down
    // is enough to give -1.
    QCOMPARE(reportTableIndex(expected[i].toUpper()), i);
  }
  QCOMPARE(reportTableIndex("Nodes "), -1);
  QCOMPARE(QColor(reportTableNames[21].colour), QColor(128, 128, 128));
  QCOMPARE(QColor(reportTableNames[19].colour), QColor(128, 128, 0));
  QCOMPARE(QColor(reportTableNames[12].colour), QColor(0, 128, 0));
}

// The three nodes are created out of order and in mixed case, next to one flagged as a library
// node, so one list shows both the sorting and the filtering.
void tst_reportTables::contextViewsAreSortedUserRowsMadeOnce() {
  document doc;
  for (const char *name : {"N10", "n2", "N1"})
    doc.nodeModel->createEntity(QString::fromLatin1(name));
  doc.nodeModel->createEntity(QStringLiteral("LIB"))->link->flags = QStringLiteral("L");
  reportTableContext context(&doc);
  QStringList names;
  for (abstractEntity *e : context.tableEntities(doc.nodeModel, true, true))
    names << e->name();
  // Digits compare as numbers and case is ignored. A plain string comparison would give N1, N10,
  // n2.
  QCOMPARE(names, (QStringList{"N1", "n2", "N10"}));
  QSortFilterProxyModel *view = context.makeTableProxy(doc.nodeModel, true, true);
  QCOMPARE(context.makeTableProxy(doc.nodeModel, true, true), view);
  // The count is still 1 after tableEntities and two calls with the same arguments, so a view is
  // kept per model and setting. Changing the first flag below makes a second one.
  QCOMPARE(context.proxyCount(), 1);
  // Without the user filter the library node and the blank row come in.
  QVERIFY(context.makeTableProxy(doc.nodeModel, false, true)->rowCount() > 3);
  QCOMPARE(context.proxyCount(), 2);
}

// An entity is admitted when it belongs to at least one group of the filter. Order and repeats in
// the list do not matter.
void tst_reportTables::groupFilter() {
  document doc;
  groupGroup *a = doc.groupModel->createEntity(QStringLiteral("a"));
  groupGroup *b = doc.groupModel->createEntity(QStringLiteral("b"));
  objNode *inA = doc.nodeModel->createEntity(QStringLiteral("1"));
  objNode *none = doc.nodeModel->createEntity(QStringLiteral("2"));
  inA->joinGroup(a);
  QVERIFY(reportGroupFilter({b, a, a}).admits(inA->groups));
  QVERIFY(!reportGroupFilter({b}).admits(inA->groups));
  QVERIFY(!reportGroupFilter({a}).admits(none->groups));
  // A filter without groups refuses even a grouped entity, so it cannot stand for no filtering.
  QVERIFY(!reportGroupFilter().admits(inA->groups));
}

void tst_reportTables::generatorRegistry() {
  int calls = 0;
  // The setter returns the generator it replaces. The registry outlives this function while the
  // lambda refers to a local counter, so the old generator has to be put back before returning.
  const reportTableGenerator old = setReportTableGenerator(
      3, [&calls](reportTableContext &, abstractEntity *, const reportGroupFilter &) {
        ++calls;
        return QStringLiteral("x");
      });
  document doc;
  reportTableContext context(&doc);
  QCOMPARE(reportTableGeneratorAt(3)(context, nullptr, reportGroupFilter()), QStringLiteral("x"));
  QCOMPARE(calls, 1);
  // The page break is an entry in the table list but has no generator, so callers must test the
  // function before calling it.
  QVERIFY(!reportTableGeneratorAt(reportPageBreakIndex));
  // An index out of range is refused with an empty function.
  QVERIFY(!setReportTableGenerator(-1, old));
  setReportTableGenerator(3, old);
}

ORMO_TEST(tst_reportTables)
#include "tst_reporttables.moc"
