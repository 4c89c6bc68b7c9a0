/*
 * Tests both halves of the calculator links: a link activated in the document asks for the
 * calculator with a model, entity, column and start value, and a finished result is written back
 * as moved nodes. The opening half is observed through the document's signal, recorded in an
 * openRequest. The returning half calls slot_calculatorFinished directly and then reads
 * coordinates, the undo list and the presenter's messages. Pending entity updates are flushed
 * where a test depends on derived member data, and the undo list is cleared before tests that
 * count undo steps.
 */
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "scriptedpresenter.h"

#include <cmath>

namespace {
objNode *node(document &doc, const QString &name, const vector3 &p) {
  objNode *n = doc.nodeModel->createEntity(name);
  n->setPosition(p);
  return n;
}

// A member from A = (0, 0, 0) to B = (4, 0, 0) and a node C on its mid-plane.
struct memberFixture {
  // Must stay declared above the nodes and the member: their initialisers use doc, and C++
  // initialises members in declaration order.
  document doc;
  objNode *a = node(doc, "A", vector3(0, 0, 0));
  objNode *b = node(doc, "B", vector3(4, 0, 0));
  objNode *c = node(doc, "C", vector3(2, 0, 0));
  objMember *m = doc.memberModel->createEntity("M");
  memberFixture() {
    m->setNodeA(a);
    m->setNodeB(b);
    entityUpdater().flushPendingUpdates();
    // Building the model must not count as undoable work, since tests expect a single undo to
    // empty the list.
    doc.clearUndo();
  }
};

// What the document asked the calculator to open with.
struct openRequest {
  int count = 0;
  QString link;
  modelBaseclass_statics *model = nullptr;
  abstractEntity *entity = nullptr;
  int column = 0;
  double value = 0;
};

// The lambda holds r by reference, so r has to be alive whenever doc emits the signal.
void listen(document &doc, openRequest &r) {
  QObject::connect(&doc, &document::signal_openCalculator,
                   [&r](QString link, modelBaseclass_statics *model, abstractEntity *entity,
                        int column, double value) {
                     ++r.count;
                     r.link = link;
                     r.model = model;
                     r.entity = entity;
                     r.column = column;
                     r.value = value;
                   });
}

bool near(double a, double b) {
  return std::fabs(a - b) < 1e-9;
}
} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus
// _data. Documents are local to the test body, so rows do not affect one another.
class tst_calculatorLinks : public QObject {
  Q_OBJECT

private slots:
  void linkOpensTheCalculator_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("nodeSelected");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("value");
    // Selected in this order: A, M, B; B is the master node.
    QTest::newRow("nodex") << "nodex" << true << true << 1 << 4.0;
    QTest::newRow("nodey") << "nodey" << true << true << 2 << 0.5;
    QTest::newRow("nodez") << "nodez" << true << true << 3 << -1.25;
    // Column -1 marks the length case, which has no coordinate column. The ends differ by (4, 0.5,
    // -1.25), giving the square root of 17.8125, about 4.2205.
    QTest::newRow("member length")
        << "memberLength" << true << true << -1 << std::sqrt(16.0 + 0.25 + 1.5625);
    // Where opens is false, the column and value are fillers: the test returns before comparing
    // them.
    QTest::newRow("other node link") << "nodew" << true << false << 0 << 0.0;
    QTest::newRow("case matters") << "Nodex" << true << false << 0 << 0.0;
    QTest::newRow("case matters for length") << "memberlength" << true << false << 0 << 0.0;
    QTest::newRow("no master node") << "nodex" << false << false << 0 << 0.0;
  }
  void linkOpensTheCalculator() {
    QFETCH(QString, link);
    QFETCH(bool, nodeSelected);
    QFETCH(bool, opens);
    QFETCH(int, column);
    QFETCH(double, value);
    scriptedPresenter presenter;
    document doc;
    objNode *a = node(doc, "A", vector3(0, 0, 0));
    objNode *b = node(doc, "B", vector3(4, 0.5, -1.25));
    objMember *m = doc.memberModel->createEntity("M");
    m->setNodeA(a);
    m->setNodeB(b);
    entityUpdater().flushPendingUpdates();
    if (nodeSelected)
      doc.selectList({a, m, b});
    else
      doc.select(m);
    openRequest r;
    listen(doc, r);
    doc.slot_mobileLinkActivated(link);
    QCOMPARE(r.count, opens ? 1 : 0);
    if (!opens)
      return;
    const bool length = column < 0;
    QCOMPARE(r.link, link);
    // Both branches are cast to the common base, because the conditional and QCOMPARE need one
    // pointer type.
    QCOMPARE(r.model, length ? static_cast<modelBaseclass_statics *>(doc.memberModel)
                             : static_cast<modelBaseclass_statics *>(doc.nodeModel));
    QCOMPARE(r.entity, length ? static_cast<abstractEntity *>(m) : b);
    QCOMPARE(r.column, column);
    QVERIFY2(near(r.value, value), qPrintable(QString::number(r.value)));
  }

  // Every selected node moves by the master's change; one Undo takes it back.
  void coordinateResultMovesTheSelection() {
    scriptedPresenter presenter;
    document doc;
    objNode *n1 = node(doc, "1", vector3(2.0, 0, 0));
    objNode *n2 = node(doc, "2", vector3(3.5, 0, 0));
    objNode *n3 = node(doc, "3", vector3(7.0, 0, 0));
    entityUpdater().flushPendingUpdates();
    doc.selectList({n1, n2});
    doc.clearUndo();
    // The master n2 goes from 3.5 to 4.0, a change of 0.5, so n1 goes from 2.0 to 2.5 rather than
    // to 4.0. The unselected n3 stays.
    doc.slot_calculatorFinished("nodex", n2, 4.0);
    QVERIFY(near(n2->coordinates().x(), 4.0));
    QVERIFY(near(n1->coordinates().x(), 2.5));
    QVERIFY(near(n3->coordinates().x(), 7.0));
    QCOMPARE(presenter.cursorDepth, 0);
    doc.undo();
    // An empty list after one undo proves that both moves were recorded as a single step.
    QVERIFY(!doc.canUndo());
    QVERIFY(near(n1->coordinates().x(), 2.0));
    QVERIFY(near(n2->coordinates().x(), 3.5));
  }

  // The change is the result less what the table shows (four decimals),
  // not less the stored double: the stored 3.5 + 2^-15 shows as 3.5000.
  void coordinateDeltaIsTakenFromTheShownValue() {
    scriptedPresenter presenter;
    document doc;
    objNode *n1 = node(doc, "1", vector3(0, 0, 2.0));
    objNode *n2 = node(doc, "2", vector3(0, 0, 0));
    // 2^-15 is about 0.00003, less than half a unit in the fourth decimal, so it vanishes from the
    // shown text but not from the double.
    n2->placeAt(vector3(0, 0, 3.5 + std::ldexp(1.0, -15)));
    doc.selectList({n1, n2});
    doc.slot_calculatorFinished("nodez", n2, 4.00006);
    // From the shown 3.5000 the change is 0.50006, and 2.50006 is 2.5001 to four decimals. From
    // the stored value it would be about 0.50003, ending at 2.5000.
    QVERIFY2(near(n1->coordinates().z(), 2.5001),
             qPrintable(QString::number(n1->coordinates().z())));
  }

  // A master deselected meanwhile still gives the change; only the
  // selected nodes move.
  void deselectedMasterGivesTheDeltaOnly() {
    scriptedPresenter presenter;
    document doc;
    objNode *n1 = node(doc, "1", vector3(0, 2.0, 0));
    objNode *n2 = node(doc, "2", vector3(0, 3.5, 0));
    doc.selectList({n1, n2});
    doc.deselect(n2);
    // n2 is still passed as the entity, so its 3.5 yields the change of 0.5 although it no longer
    // moves itself.
    doc.slot_calculatorFinished("nodey", n2, 4.0);
    QVERIFY(near(n1->coordinates().y(), 2.5));
    QVERIFY(near(n2->coordinates().y(), 3.5));
  }

  void lengthResultMovesTheEnds_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<double>("ax");
    QTest::addColumn<double>("bx");
    QTest::addColumn<double>("cx");
    // The length grows from 4 to 5 in every row. A single selected end takes the whole change of
    // 1; with both ends or neither selected, each end takes half, as in -0.5 and 4.5.
    QTest::newRow("end B") << "B" << 0.0 << 5.0 << 2.0;
    QTest::newRow("end A") << "A" << -1.0 << 4.0 << 2.0;
    QTest::newRow("both ends") << "AB" << -0.5 << 4.5 << 2.0;
    QTest::newRow("neither end, a node on the mid-plane") << "C" << -0.5 << 4.5 << 2.0;
    // C moves by the same 1 as end B, from 2 to 3, instead of staying on the mid-plane.
    QTest::newRow("one end takes the others along") << "BC" << 0.0 << 5.0 << 3.0;
  }
  void lengthResultMovesTheEnds() {
    QFETCH(QString, selected);
    QFETCH(double, ax);
    QFETCH(double, bx);
    QFETCH(double, cx);
    scriptedPresenter presenter;
    memberFixture f;
    // Nodes are added to the selection one by one; a letter other than A or B stands for C.
    for (QChar name : selected)
      f.doc.select(name == 'A' ? f.a : name == 'B' ? f.b : f.c);
    f.doc.select(f.m);
    f.doc.clearUndo();
    f.doc.slot_calculatorFinished("memberLength", f.m, 5.0);
    QVERIFY2(near(f.a->coordinates().x(), ax), qPrintable(QString::number(f.a->coordinates().x())));
    QVERIFY2(near(f.b->coordinates().x(), bx), qPrintable(QString::number(f.b->coordinates().x())));
    QVERIFY2(near(f.c->coordinates().x(), cx), qPrintable(QString::number(f.c->coordinates().x())));
    for (objNode *n : {f.a, f.b, f.c})
      QVERIFY(near(n->coordinates().y(), 0) && near(n->coordinates().z(), 0));
    // The length is read only after the flush, so that it reflects the moved ends. In every row bx
    // - ax is 5.
    entityUpdater().flushPendingUpdates();
    QVERIFY(near(f.m->length, bx - ax));
    f.doc.undo();
    QVERIFY(!f.doc.canUndo());
    QVERIFY(near(f.a->coordinates().x(), 0) && near(f.b->coordinates().x(), 4));
  }

  // Results the links do not apply leave the model and the undo list alone;
  // with no node selected the person is told why nothing moved.
  void resultsThatChangeNothing_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("entity");
    QTest::addColumn<bool>("nodesSelected");
    QTest::addColumn<QStringList>("told");
    // An empty list means the presenter must have shown no message at all.
    const QStringList nothing;
    QTest::newRow("no node selected")
        << "memberLength"
        << "M" << false << QStringList{"No action has been taken because no nodes are selected."};
    QTest::newRow("coordinate link of a member") << "nodex"
                                                 << "M" << true << nothing;
    QTest::newRow("length link of a node") << "memberLength"
                                           << "B" << true << nothing;
    QTest::newRow("unknown node link") << "nodeq"
                                       << "B" << true << nothing;
    QTest::newRow("no entity") << "nodex"
                               << "" << true << nothing;
  }
  void resultsThatChangeNothing() {
    QFETCH(QString, link);
    QFETCH(QString, entity);
    QFETCH(bool, nodesSelected);
    QFETCH(QStringList, told);
    scriptedPresenter presenter;
    memberFixture f;
    if (nodesSelected)
      f.doc.selectList({f.a, f.b});
    f.doc.select(f.m);
    f.doc.clearUndo();
    // An empty name gives a null entity, which the slot has to accept without moving anything.
    abstractEntity *e = entity == "M"   ? static_cast<abstractEntity *>(f.m)
                        : entity == "B" ? f.b
                                        : nullptr;
    // 9.0 differs from the member's length and from every coordinate in the fixture, so a result
    // applied by mistake would shift an end.
    f.doc.slot_calculatorFinished(link, e, 9.0);
    QVERIFY(near(f.a->coordinates().x(), 0) && near(f.b->coordinates().x(), 4));
    if (!nodesSelected)
      QVERIFY(!f.doc.canUndo());
    QCOMPARE(presenter.cursorDepth, 0);
    QCOMPARE(presenter.texts(), told);
  }
};
ORMO_TEST(tst_calculatorLinks)
#include "tst_calculatorlinks.moc"
