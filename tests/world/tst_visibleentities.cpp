// What a view shows, as the selection of "all visible" gathers it: drawing
// objects first, then the kinds its settings show, each in model order.

#include "entities/objcircle.h"
#include "entities/objlof.h"
#include "models/modeldrawing.h"
#include "models/modelloads.h"
#include "models/modelsheetshells.h"
#include "ormotest.h"
#include "world/renderdetail.h"
#include "world/renderdetermination.h"
#include "world_modelfixture.h"

// Each test builds a small model in its own worldModelFixture, settles it and sets the option
// flags. determineRender then works out from the document and the settings what is drawn and
// leaves the answer in a renderDetail_t. The tests either ask that object about single drawing
// objects or pass it on to collectVisibleEntities, which fills a list whose type codes are
// compared. A flag changed after determineRender would not be in the detail the later steps read,
// so flags come first.
class tst_visibleentities : public QObject {
  Q_OBJECT

private slots:
  // Options turned off, and the type codes collected, in order.
  void collectedInOrder_data() {
    QTest::addColumn<QList<int>>("off");
    QTest::addColumn<QList<int>>("types");
    // The full list, which the other rows thin out: 49 and the three 50s go with constructions,
    // the three 53s with planes, the two 17s with nodes, 20 with members and 21 with nodeloads.
    QTest::newRow("all shown") << QList<int>{}
                               << QList<int>{49, 50, 50, 50, 53, 53, 53, 17, 17, 20, 21};
    // Hiding the nodes leaves the member (20) and the load (21) in the list, although both are
    // attached to nodes.
    QTest::newRow("no nodes") << QList<int>{displaySettings::nodes}
                              << QList<int>{49, 50, 50, 50, 53, 53, 53, 20, 21};
    QTest::newRow("no constructions, members, loads")
        << QList<int>{displaySettings::constructions, displaySettings::members,
                      displaySettings::nodeloads}
        << QList<int>{53, 53, 53, 17, 17};
    QTest::newRow("no planes") << QList<int>{displaySettings::planes}
                               << QList<int>{49, 50, 50, 50, 17, 17, 20, 21};
  }
  void collectedInOrder() {
    QFETCH(QList<int>, off);
    QFETCH(QList<int>, types);
    worldModelFixture f;
    groupGroup *g = f.group("G");
    objNode *a = f.node("A", vector3(0, 0, 0)), *b = f.node("B", vector3(1, 0, 0));
    a->joinGroup(g);
    b->joinGroup(g);
    objMember *m = f.member("M", a, b);
    m->joinGroup(g);
    groupLoadcase *lc = f.loadcase("LC");
    f.nodeLoad("NL", a, lc, vector3(0, 0, 1000));
    // Never collected, whatever the settings say.
    objLOF *lof = f.doc.lofModel->createEntity(QStringLiteral("LOF"));
    // Given both a member and a loadcase, and with its option switched on below, so its absence
    // from the list cannot be put down to a missing link or a hidden kind.
    lof->setMember(m);
    lof->joinLoadcase(lc);
    f.settle();
    f.settings->flag[displaySettings::constructions] = true;
    f.settings->flag[displaySettings::planes] = true;
    f.settings->flag[displaySettings::lofs] = true;
    // Runs after the flags above are set, so a row can take back one of them, as "no planes" does.
    for (int option : off)
      f.settings->flag[option] = false;
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    ptrarray<abstractEntity> out;
    collectVisibleEntities(f.doc, *f.settings, d, out);
    QList<int> collected;
    for (abstractEntity *e : out.items)
      collected << e->typeCode();
    // Compares the whole list, so a wrong order, a missing entity and a duplicate all fail.
    QCOMPARE(collected, types);
    QCOMPARE(out.flags(), out.size() > 1 ? 0 : 3); // one entity is sorted and unique
    // With constructions off the 49 and 50s are gone and the list starts at the first plane, hence
    // the two possible names.
    QCOMPARE(out.items.front()->name(),
             types.front() == 49 ? QStringLiteral("axis:origin") : QStringLiteral("plane:XY"));
  }

  void drawingObjectsFollowTheirStyle() {
    worldModelFixture f;
    f.settle();
    f.settings->flag[displaySettings::constructions] = true;
    // Created after the fixture has settled and given no style.
    objPoint *loose = f.doc.pointModel->createEntity(QStringLiteral("Loose"));
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    objPoint *origin = f.doc.pointModel->container.at(0);
    QVERIFY(d.isDrawingRendered(origin));
    QVERIFY(d.isDrawingRendered(loose));                              // no style: the null entry
    QVERIFY(!d.isDrawingRendered(f.doc.planeModel->container.at(0))); // planes off
  }

  // A drawing object whose definition fails keeps its last values: it is
  // not drawn with them.
  void drawingWithoutValueIsNotDrawn() {
    worldModelFixture f;
    f.settings->flag[displaySettings::constructions] = true;
    objCircle *c = f.doc.circleModel->createEntity(QStringLiteral("C"));
    // The three triples are corners of a right triangle, so one circle passes through them, with
    // centre (1, 1, 0) and radius √2.
    c->setExpressionText(QStringLiteral("circle:ppp(0,0,0, 2,0,0, 0,2,0)"));
    f.settle();
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    QVERIFY(c->isValid());
    QVERIFY(d.isDrawingRendered(c));
    // All three triples now lie on the x axis, and no circle passes through points on one line.
    c->setExpressionText(QStringLiteral("circle:ppp(0,0,0, 2,0,0, 4,0,0)"));
    f.settle();
    // Fills the same d again, so the circle's earlier "drawn" answer has to be withdrawn, not just
    // never given.
    determineRender(f.doc, *f.settings, d);
    QVERIFY(!c->isValid());
    QVERIFY(!d.isDrawingRendered(c));
  }

  // Inks, dimensions and texts each have a switch and a list of their own.
  void annotationsFollowTheirOwnSwitches_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("type");
    QTest::newRow("ink") << int(displaySettings::ink) << 55;
    QTest::newRow("dimensions") << int(displaySettings::dimensions) << 52;
    QTest::newRow("text") << int(displaySettings::text) << 54;
  }
  void annotationsFollowTheirOwnSwitches() {
    QFETCH(int, option);
    QFETCH(int, type);
    worldModelFixture f;
    objectParametric *made[] = {f.doc.inkModel->createEntity(QStringLiteral("I")),
                                f.doc.dimensionModel->createEntity(QStringLiteral("D")),
                                f.doc.textModel->createEntity(QStringLiteral("T"))};
    f.settle();
    // Exactly one of the five is on. Constructions and planes are off too, so the fixture's own
    // drawing objects stay out of the list.
    for (int o : {displaySettings::constructions, displaySettings::planes, displaySettings::ink,
                  displaySettings::dimensions, displaySettings::text})
      f.settings->flag[o] = o == option;
    renderDetail_t d;
    determineRender(f.doc, *f.settings, d);
    for (objectParametric *o : made)
      QCOMPARE(d.isDrawingRendered(o), o->typeCode() == type);
    ptrarray<abstractEntity> out;
    collectVisibleEntities(f.doc, *f.settings, d, out);
    QList<int> collected;
    // The range also covers 49, 50 and 53, so a construction or plane that slipped in would fail
    // the comparison below.
    for (abstractEntity *e : out.items)
      if (e->typeCode() >= 49 && e->typeCode() <= 55)
        collected << e->typeCode();
    QCOMPARE(collected, QList<int>{type});
  }
};

ORMO_TEST(tst_visibleentities)
#include "tst_visibleentities.moc"
