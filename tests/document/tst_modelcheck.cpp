/*
 * Builds small structural models from text rows and tests what the document says about them: the
 * model check report and the grouping notice. Report tests take the HTML from modelCheckReport,
 * and the findings rows reduce it with reportFindings to a flat list that is compared in order.
 * Notice tests either ask groupingNotice directly or drive the delayed path: an edit sets
 * updateDeadline, and runGroupingCheck, given a time past it, refreshes groupingNoticeText and the
 * window. Building a model is itself a burst of edits, so the delayed tests let posted events run
 * before they make their own.
 */
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "document/runcheck.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBrowser>

namespace {
// A small model from text. Nodes are "name@x,y,z" followed by marks: "!" in
// no group, "+" in a second group, "S" with a support, "L" a library node,
// "D" held by a second group without being in it. Members are "name=a-b",
// valid and in the first group. Every other node is in the first group.
struct fixture_t {
  document doc;
  groupGroup *group = nullptr;
  groupGroup *other = nullptr;
  QHash<QString, objNode *> nodes;
  std::vector<objNode *> strays; // held by the second group without being in it

  // Groups, support and section type must exist before the rows are read, and nodes before
  // members, since a member row finds its ends by node name.
  fixture_t(const QStringList &nodeRows, const QStringList &memberRows) {
    group = doc.groupModel->createEntity(QStringLiteral("G"));
    other = doc.groupModel->createEntity(QStringLiteral("H"));
    objDOF *support = doc.dofModel->createEntity(QStringLiteral("Pin"));
    support->restrained = 7;
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("Link"));
    type->setSection(static_cast<absSection *>(
        doc.sectionModel->findByName(QStringLiteral("Special: Rigid Link"))));
    for (const QString &entry : nodeRows) {
      const QStringList parts = entry.split(QLatin1Char('@'));
      // The coordinates act as the separator, so field 1 is whatever follows them: "0,0,0S" gives
      // "S", and "0,0,0" gives an empty text. Cutting that many characters off the end then leaves
      // the bare coordinates.
      const QString marks = parts[1].section(QRegularExpression(QStringLiteral("[0-9.,-]+")), 1);
      const QStringList xyz = parts[1].left(parts[1].size() - marks.size()).split(',');
      objNode *n = doc.nodeModel->createEntity(parts[0]);
      n->setPosition(vector3(xyz[0].toDouble(), xyz[1].toDouble(), xyz[2].toDouble()));
      if (!marks.contains('!'))
        n->joinGroup(group);
      if (marks.contains('+'))
        n->joinGroup(other);
      if (marks.contains('S'))
        n->setDOF(support);
      if (marks.contains('L'))
        n->link->flags = QStringLiteral("L");
      // The node is put straight into the group's dependants, bypassing joinGroup, so that the two
      // sides disagree. Nothing else takes such an entry out again, hence the list of strays.
      if (marks.contains('D')) {
        other->link->dependants.append(n);
        strays.push_back(n);
      }
      nodes.insert(parts[0], n);
    }
    for (const QString &entry : memberRows) {
      const QStringList parts = entry.split(QLatin1Char('='));
      const QStringList ends = parts[1].split(QLatin1Char('-'));
      objMember *m = doc.memberModel->createEntity(parts[0]);
      // A name that is in no node row gives a null end here instead of an error, so a misspelt
      // member row builds a member without that node.
      m->setNodeA(nodes.value(ends[0]));
      m->setNodeB(nodes.value(ends[1]));
      memberAxis_t axis;
      axis.mode = memberAxis_t::modeZ;
      m->setAxis(axis);
      m->setSectionType(type);
      m->joinGroup(group);
    }
    // Run the updates still pending from the setters, so that a test reads a settled model.
    entityUpdater().flushPendingUpdates();
  }
  // This body runs before the members are destroyed, so the document and its groups still exist
  // while the one-sided entries are taken out.
  ~fixture_t() {
    for (objNode *n : strays)
      other->link->dependants.remove(n);
  }
};

// The report as "Section: entry" items: table headers in brackets, then
// the non-empty cells, in order.
QStringList reportFindings(const QString &html) {
  // A section headed "Identical Items" with a header cell "Node" and a cell "1, 2" becomes
  // "Identical Items: [Node]" and "Identical Items: 1, 2".
  QStringList out;
  // Both alternatives match as little as possible, so neighbouring cells stay apart. Capture 1 is
  // filled for a header, capture 2 for a plain cell; a td with attributes is not matched.
  static const QRegularExpression cellPattern(QStringLiteral("<th[^>]*>(.*?)</th>|<td>(.*?)</td>"));
  const QStringList sections = html.split(QStringLiteral("<h2>"));
  // Piece 0 is the text before the first heading, so a report without any h2 gives an empty list.
  for (int s = 1; s < sections.size(); ++s) {
    const QString heading = sections[s].section(QStringLiteral("</h2>"), 0, 0);
    auto it = cellPattern.globalMatch(sections[s]);
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      // Cells that only pad a row have both captures empty and add nothing.
      if (!m.captured(1).isEmpty())
        out << heading + QStringLiteral(": [") + m.captured(1) + QLatin1Char(']');
      else if (!m.captured(2).isEmpty())
        out << heading + QStringLiteral(": ") + m.captured(2);
    }
  }
  return out;
}

const QString nothingFound = QStringLiteral("No particular problems have been found.");
} // namespace

class tst_modelcheck : public QObject {
  Q_OBJECT

private slots:
  // The report is shown by its own window, which first says what is
  // coming and replaces that with the report when run.
  void newModelHasNoProblems() {
    // Declared before the document, here and in the tests below, so that it is destroyed after it.
    scriptedPresenter presenter;
    document doc;
    runCheck window(&doc);
    QVERIFY(window.toPlainText().contains(QStringLiteral("The model will be checked")));
    window.slot_run();
    const QString text = window.toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("Model Check Report")));
    QVERIFY(text.contains(nothingFound));
    QVERIFY(!text.contains(QStringLiteral("The model will be checked")));
    // The report is also taken from the document itself, since the window's plain text no longer
    // shows whether there are tables.
    const QString html = doc.modelCheckReport();
    QCOMPARE(reportFindings(html), QStringList());
    QCOMPARE(presenter.cursorDepth, 0);
    // Its window is the only way the report is shown: the document has no
    // signal that hands it on (one that nothing received showed nothing).
    QCOMPARE(document::staticMetaObject.indexOfSignal("signal_openReport(QString,QString)"), -1);
  }

  // The expected entries stand in the order of the report's sections, because the whole list is
  // compared and not just searched.
  void findings_data() {
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("expected");
    const QString cc = QStringLiteral("Consolidation Candidates: ");
    const QString ii = QStringLiteral("Identical Items: ");
    const QString ov = QStringLiteral("Overlapping Members: ");
    const QString gr = QStringLiteral("Over/Under-Grouped Items: ");

    // Three nodes at one place give one line, not three pairs; node 4, 1 m away, is in none.
    QTest::newRow("coincident nodes on one line")
        << QStringList{"1@0,0,0", "2@0,0,0", "3@0,0,0", "4@1,0,0"} << QStringList()
        << QStringList{cc + "[Node]", cc + "1, 2, 3", ii + "[Node]", ii + "1, 2, 3"};
    QTest::newRow("another support: a candidate, not identical")
        << QStringList{"1@0,0,0", "2@0,0,0S"} << QStringList()
        << QStringList{cc + "[Node]", cc + "1, 2"};
    // Position alone makes one candidate line of all four, while identity also needs the same
    // support and so splits them into 1, 3 and 2, 4.
    QTest::newRow("one place, two supports")
        << QStringList{"1@0,0,0", "2@0,0,0S", "3@0,0,0", "4@0,0,0S"} << QStringList()
        << QStringList{cc + "[Node]", cc + "1, 2, 3, 4", ii + "[Node]", ii + "1, 3", ii + "2, 4"};
    // The nodes are only about 0.22 mm apart (0.1 mm in x, 0.2 mm in z), but z changes sign
    // between them. A search confined to one cell would miss the pair.
    QTest::newRow("across a grid cell boundary")
        << QStringList{"1@0.0009,5,-0.0001", "2@0.001,5,0.0001"} << QStringList()
        << QStringList{cc + "[Node]", cc + "1, 2", ii + "[Node]", ii + "1, 2"};
    // Neighbours are 0.6 mm apart and the outer two 1.2 mm, so 1 and 3 are no match. Node 2 stands
    // in both lines, and the chain is not merged into "1, 2, 3".
    QTest::newRow("a chain within the tolerance keeps both lines")
        << QStringList{"1@0,0,0", "2@0.0006,0,0", "3@0.0012,0,0"} << QStringList()
        << QStringList{cc + "[Node]", cc + "1, 2", cc + "2, 3",
                       ii + "[Node]", ii + "1, 2", ii + "2, 3"};
    // "1, 2" is contained in neither line by accident of meaning, only as text within "21, 22";
    // dropping repeated lines by a text search would lose it.
    QTest::newRow("a line whose text lies inside another line")
        << QStringList{"1@0,0,0", "2@0,0,0", "21@5,0,0", "22@5,0,0"} << QStringList()
        << QStringList{cc + "[Node]", cc + "1, 2", cc + "21, 22",
                       ii + "[Node]", ii + "1, 2", ii + "21, 22"};
    // Here too one name is part of the other, and each needs its own cell. Being in no group puts
    // both nodes in the grouping section as well.
    QTest::newRow("invalid 1 beside invalid 12")
        << QStringList{"1@0,0,0!", "12@1,0,0!"} << QStringList()
        << QStringList{"Invalid Items: [Node]", "Invalid Items: 1", "Invalid Items: 12",
                       gr + "[Nodes]",          gr + "1",           gr + "12"};
    // Both nodes share one place, but with node 1 left out node 2 has no partner.
    QTest::newRow("library nodes are left out")
        << QStringList{"1@0,0,0L", "2@0,0,0"} << QStringList() << QStringList();
    // Too many groups is only a grouping finding, while no group at all also makes node 1 invalid.
    QTest::newRow("in no group and in two groups")
        << QStringList{"1@0,0,0!", "2@1,0,0+", "3@2,0,0"} << QStringList()
        << QStringList{"Invalid Items: [Node]", "Invalid Items: 1", gr + "[Nodes]", gr + "1",
                       gr + "2"};
    // Node 1 is properly in G, so it counts as one group and does not appear as over-grouped.
    QTest::newRow("held by a group it is not in")
        << QStringList{"1@0,0,0D", "2@1,0,0"} << QStringList()
        << QStringList{"Invalid Grouping: [Nodes]", "Invalid Grouping: 1"};

    // All on the x axis, so the members below can be read as intervals: A-B is 0 to 10, C-D 2 to
    // 5, D-E 5 to 20.
    const QStringList line{"A@0,0,0", "B@10,0,0", "C@2,0,0", "D@5,0,0", "E@20,0,0"};
    // The second member runs the other way, so direction must not matter. The pair is reported in
    // all three sections.
    QTest::newRow("members between the same nodes")
        << line << QStringList{"M1=A-B", "M2=B-A"}
        << QStringList{cc + "[Member]", cc + "M1, M2", ii + "[Member]", ii + "M1, M2",
                       ov + "M1, M2"};
    QTest::newRow("a member inside another")
        << line << QStringList{"M1=A-B", "M2=C-D"} << QStringList{ov + "M1, M2"};
    // The shorter member comes first here, so the result must not depend on which of the two is
    // looked at first.
    QTest::newRow("a member over the whole of another")
        << line << QStringList{"M1=C-D", "M2=A-B"} << QStringList{ov + "M1, M2"};
    QTest::newRow("from inside to beyond the end")
        << line << QStringList{"M1=A-B", "M2=D-E"} << QStringList{ov + "M1, M2"};
    // The intervals 0 to 10 and 10 to 20 share a point but no length.
    QTest::newRow("touching at a shared end")
        << line << QStringList{"M1=A-B", "M2=B-E"} << QStringList();
    QTest::newRow("beyond one end") << QStringList{"A@0,0,0", "B@10,0,0", "C@12,0,0", "D@15,0,0"}
                                    << QStringList{"M1=A-B", "M2=C-D"} << QStringList();
    // Together with the next row this brackets the sideways tolerance: 1 mm still counts as the
    // same line, 3 mm does not.
    QTest::newRow("1 mm beside the line")
        << QStringList{"A@0,0,0", "B@10,0,0", "C@2,0.001,0", "D@5,0.001,0"}
        << QStringList{"M1=A-B", "M2=C-D"} << QStringList{ov + "M1, M2"};
    QTest::newRow("3 mm beside the line")
        << QStringList{"A@0,0,0", "B@10,0,0", "C@2,0.003,0", "D@5,0.003,0"}
        << QStringList{"M1=A-B", "M2=C-D"} << QStringList();
    // Most members are short, so the long one is walked across many cells.
    QTest::newRow("a short member in the middle of a long one")
        << QStringList{"A@0,0,0", "B@100,0,0", "C@50,0,0", "D@51,0,0",
                       "E@0,5,0", "F@1,5,0",   "G@0,6,0",  "H@1,6,0"}
        << QStringList{"M1=A-B", "M2=C-D", "M3=E-F", "M4=G-H"} << QStringList{ov + "M1, M2"};
    // M2 (0 to 2) and M3 (5 to 10) do not touch each other; they share a line because both overlap
    // M1 (0 to 20).
    QTest::newRow("overlaps of one member on one line")
        << line << QStringList{"M1=A-E", "M2=A-C", "M3=D-B"} << QStringList{ov + "M1, M2, M3"};
  }

  void findings() {
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, members);
    QFETCH(QStringList, expected);
    scriptedPresenter presenter;
    fixture_t f(nodes, members);
    const QString html = f.doc.modelCheckReport();
    QCOMPARE(reportFindings(html), expected);
    // The sentence must be there exactly when no finding is expected, so it can neither go missing
    // nor stand beside a table.
    QCOMPARE(html.contains(nothingFound), expected.isEmpty());
  }

  void namesAreEscaped() {
    scriptedPresenter presenter;
    // Being in no group brings the node into both the report and the notice, so one model tests
    // the escaping in each.
    fixture_t f({"<b>@0,0,0!"}, {});
    const QString html = f.doc.modelCheckReport();
    QVERIFY(html.contains(QStringLiteral("<td>&lt;b&gt;</td>")));
    QVERIFY(f.doc.groupingNotice().contains(QStringLiteral("&lt;b&gt;")));
  }

  void invalidItemsTenToARow() {
    scriptedPresenter presenter;
    QStringList nodes;
    // The number is used for the name and for x, which keeps the nodes 1 m apart and free of
    // coincidence findings.
    for (int i = 1; i <= 11; ++i)
      nodes << QStringLiteral("%1@%1,0,0!").arg(i);
    fixture_t f(nodes, {});
    const QString html = f.doc.modelCheckReport();
    // Only the first section is counted, since the ungrouped nodes are listed again in the
    // grouping section.
    const QString invalid = html.section(QStringLiteral("<h2>"), 1, 1);
    // Eleven names fill one row of ten and put one in the second row, which is padded with nine
    // empty cells.
    QCOMPARE(invalid.count(QStringLiteral("<tr><td>")), 2);
    QCOMPARE(invalid.count(QStringLiteral("<td></td>")), 9);
  }

  // ------------------------------------------------------------ grouping notice

  void noticeListsWhatItsHeadingSays() {
    scriptedPresenter presenter;
    // Node 1 is in no group and node 2 in two, so both belong in the one list; node 3 is in
    // exactly one and must stay out.
    fixture_t f({"1@0,0,0!", "2@1,0,0+", "3@2,0,0"}, {});
    const QString notice = f.doc.groupingNotice();
    QVERIFY(notice.contains(QStringLiteral("<h2>GROUPING NOTICE</h2><p>The following items are "
                                           "either ungrouped or in more than one group.")));
    QVERIFY(
        notice.endsWith(QStringLiteral("<h1>Nodes</h1><p>1, 2</p><hr><h1>Members</h1><p></p>")));
    QVERIFY(!notice.contains(QStringLiteral("OUT OF GROUP")));
  }

  void noticeListsRemovedEntitiesStillInAGroup() {
    scriptedPresenter presenter;
    fixture_t f({"1@0,0,0"}, {});
    // This node is never put into the node table, so the group's entry is the only trace of it in
    // the document.
    objNode gone(QStringLiteral("Gone"));
    f.group->link->dependants.append(&gone);
    const QString notice = f.doc.groupingNotice();
    // Taken out before the comparison, because a failing QCOMPARE returns at once and would leave
    // the group pointing at a destroyed local.
    f.group->link->dependants.remove(&gone);
    QCOMPARE(notice, QStringLiteral("<p>&nbsp;</p><hr><h2>OUT OF GROUP</h2><p>The following "
                                    "items do not exist but are in a group.</p><h1>Nodes</h1><p>"
                                    "Gone</p><hr><h1>Members</h1><p></p>"));
  }

  // Edits within one burst set one deadline 125 ms after the first; the check
  // runs once when a time past it is given, and only then.
  void burstIsCheckedOnce() {
    scriptedPresenter presenter;
    fixture_t f({"1@0,0,0", "2@1,0,0"}, {});
    // Ends the burst that building the model began, and the call below uses up its check, so the
    // edits that follow start a new one.
    QCoreApplication::processEvents();
    f.doc.runGroupingCheck(std::numeric_limits<qint64>::max());
    // Forever stands for no check pending. Its deadline reads as the largest qint64, so even that
    // time is not past it.
    QVERIFY(f.doc.updateDeadline.isForever());
    QVERIFY(!f.doc.runGroupingCheck(std::numeric_limits<qint64>::max()));

    const qint64 before = QDeadlineTimer::current().deadline();
    // Each pass writes a different number, 2.5 to 6.5, so every edit is a real change.
    for (int i = 0; i < 5; ++i)
      QVERIFY(f.doc.nodeModel->setData(f.doc.nodeModel->index(0, 1), 2.5 + i, Qt::EditRole));
    const qint64 after = QDeadlineTimer::current().deadline();
    const qint64 deadline = f.doc.updateDeadline.deadline();
    // The clock is read on both sides of the edits: with before = 1000 and after = 1003, a
    // deadline from 1125 to 1128 is accepted.
    QVERIFY(deadline >= before + 125 && deadline <= after + 125);

    // The time is handed in, so nothing has to wait. Exactly at the deadline is still too early;
    // one millisecond later the check runs, and the pending check is then used up.
    QVERIFY(!f.doc.runGroupingCheck(deadline));
    QVERIFY(f.doc.runGroupingCheck(deadline + 1));
    QVERIFY(!f.doc.runGroupingCheck(deadline + 1000));
    // Events left over from the burst must not set another deadline.
    QCoreApplication::processEvents();
    QVERIFY(!f.doc.runGroupingCheck(deadline + 1000));
  }

  // An edit through the node, member or group table is one the notice
  // follows at the next check.
  void noticeFollowsItsTables_data() {
    QTest::addColumn<int>("edit");
    // The listed text includes its paragraph tags, so it fixes the complete list and not just one
    // name in it.
    QTest::addColumn<QString>("listed");
    QTest::newRow("node renamed") << 0 << "<p>3, Renamed</p>";
    QTest::newRow("node removed") << 1 << "<p>3</p>";
    QTest::newRow("member added") << 2 << "<p>M1</p>";
  }
  void noticeFollowsItsTables() {
    QFETCH(int, edit);
    QFETCH(QString, listed);
    scriptedPresenter presenter;
    fixture_t f({"1@0,0,0!", "2@1,0,0", "3@2,0,0!"}, {});
    // The check for the freshly built model is run first, so the later one can only be due to the
    // edit.
    QCoreApplication::processEvents();
    f.doc.runGroupingCheck(std::numeric_limits<qint64>::max());
    QVERIFY(f.doc.groupingNoticeText.contains(QStringLiteral("<p>1, 3</p>")));
    modelBaseclass_statics *nodes = f.doc.nodeModel;
    const int row = nodes->rowOf(f.nodes["1"]);
    if (edit == 0)
      QVERIFY(nodes->setData(nodes->index(row, 0), QStringLiteral("Renamed"), Qt::EditRole));
    else if (edit == 1)
      QVERIFY(nodes->removeRows(row, 1));
    else
      QVERIFY(f.doc.memberModel->createEntity(QStringLiteral("M1")));
    QVERIFY(f.doc.runGroupingCheck(std::numeric_limits<qint64>::max()));
    QVERIFY(f.doc.groupingNoticeText.contains(listed));
    // The stored text must equal a notice made anew, so that nothing stale is kept.
    QCOMPARE(f.doc.groupingNoticeText, f.doc.groupingNotice());
  }

  // The window comes forward when the notice changes and stays where it is
  // when the notice is the same; a notice that has become empty is not
  // brought up blank.
  void windowRaisedOnlyOnChange() {
    scriptedPresenter presenter;
    fixture_t f({"1@0,0,0!", "2@1,0,0"}, {});
    QTextBrowser *window = f.doc.logWindow;
    QVERIFY(window);
    // Returns whether the check ran. The slot is called directly so that a check is due even when
    // the edit does nothing or signals nothing itself.
    auto editAndCheck = [&](const std::function<void()> &edit) {
      QCoreApplication::sendPostedEvents(&f.doc); // the previous burst ends
      edit();
      entityUpdater().flushPendingUpdates();
      f.doc.slot_modelChanged();
      return f.doc.runGroupingCheck(std::numeric_limits<qint64>::max());
    };
    QVERIFY(editAndCheck([] {}));
    QVERIFY(window->isVisible());
    QVERIFY(window->toPlainText().contains(QStringLiteral("GROUPING NOTICE")));
    QCOMPARE(f.doc.groupingNoticeText, f.doc.groupingNotice());

    window->hide();
    // Moving a grouped node leaves the notice as it was: the check does run, but the hidden window
    // must not come back.
    QVERIFY(editAndCheck([&] { f.nodes["2"]->setX(3); }));
    QVERIFY(!window->isVisible());

    // Now the notice does change, as its only entry goes. The old text must be cleared from the
    // window without showing it.
    QVERIFY(editAndCheck([&] { f.nodes["1"]->joinGroup(f.group); }));
    QVERIFY(!window->isVisible());
    QVERIFY(window->toPlainText().trimmed().isEmpty());
    QVERIFY(f.doc.groupingNoticeText.isEmpty());
  }
};

// The moc output is included after the class because a Q_OBJECT class declared in a source file
// needs it in the same translation unit.
ORMO_TEST(tst_modelcheck)
#include "tst_modelcheck.moc"
