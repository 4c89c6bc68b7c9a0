/*
 * Sends hand-made mouse events to the generator scene and checks what it then reports: tooltips,
 * references, the element being drawn, the finished list, the selection and the context menu. A
 * test loads a drawing text, chooses a tool where it needs one, moves and clicks through the
 * helpers, and reads the state back from the scene. Elements are known by their index in the list,
 * so the order of the loaded text fixes the numbers in the checks. A view is created just for the
 * panning test.
 */
#include "ormotest.h"

#include "asg_fixture.h"
#include "scriptedpresenter.h"
#include "sections/advancedgeneratorscene.h"

#include <QGraphicsPathItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <cmath>

using namespace asg;
using element_t = advancedGeneratorScene::element_t;

namespace {
// The default drawing (L0 along x, L1 along y through the origin) and a
// circle C2 of radius 25 around the origin.
QString base() {
  // The default lines take indices 0 and 1, so the appended circle is 2 and the next element drawn
  // is 3. The circle's radius is the text of its second step.
  return advancedGeneratorScene::defaultDrawingText() + ";" +
         element("C", {point(0, 0), point(0, 0, "25")});
}

// Delivers one mouse event to the scene. (-1, -1) as the screen position means "not given" and is
// replaced by the scene position rounded to whole pixels; the panning test passes its own.
void send(advancedGeneratorScene &scene, QEvent::Type type, QPointF at,
          Qt::MouseButton button = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier,
          QPoint screen = QPoint(-1, -1)) {
  QGraphicsSceneMouseEvent e(type);
  e.setScenePos(at);
  e.setScreenPos(screen == QPoint(-1, -1) ? at.toPoint() : screen);
  // Qt keeps the button that caused an event apart from the buttons held. A move has no causing
  // button but keeps the held one, which makes it a drag in panThreshold(); after a release none
  // is held.
  e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
  e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
  e.setModifiers(mods);
  QCoreApplication::sendEvent(&scene, &e);
}
void move(advancedGeneratorScene &s, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  send(s, QEvent::GraphicsSceneMouseMove, at, Qt::NoButton, mods);
}
// The move comes first so that the scene has seen the pointer at this spot, with the same
// modifiers, before the press, as with a real mouse.
void click(advancedGeneratorScene &s, QPointF at, Qt::MouseButton b = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  move(s, at, mods);
  send(s, QEvent::GraphicsSceneMousePress, at, b, mods);
  send(s, QEvent::GraphicsSceneMouseRelease, at, b, mods);
}
QString lastTip(QSignalSpy &spy) {
  return spy.isEmpty() ? "<none>" : spy.last().at(0).toString();
}
} // namespace

class tst_asgInteraction : public QObject {
  Q_OBJECT

private slots:
  void tooltips() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(base());
    QSignalSpy tips(&scene, &advancedGeneratorScene::signal_tooltip);
    // One unit from L0 and two from L1: both are within reach, so the crossing is offered instead
    // of either line.
    move(scene, {2, 1});
    QCOMPARE(lastTip(tips), QString("Intersection of L0 and L1"));
    QCOMPARE(scene.pointerStep().ref1, 0);
    QCOMPARE(scene.pointerStep().ref2, 1);
    QVERIFY(!scene.referenceHighlightItem()->path().isEmpty());
    move(scene, {60, 3});
    QCOMPARE(lastTip(tips), QString("L0 (angle 0.00)"));
    move(scene, {3, 60});
    QCOMPARE(lastTip(tips), QString("L1 (angle -90.00)"));
    move(scene, {0, 27});
    QCOMPARE(lastTip(tips), QString("Intersection of L1 and C2"));
    move(scene, {18, 18});
    QCOMPARE(lastTip(tips), QString("C2 (radius 25.00)"));
    // 7.5 units from L0 still snaps and the 9 units of the next move do not, which brackets the
    // reach of 8 pixels at scale 1.
    move(scene, {60, 7.5});
    QCOMPARE(lastTip(tips), QString("L0 (angle 0.00)"));
    move(scene, {60, 9});
    QCOMPARE(lastTip(tips), QString(""));
    QVERIFY(scene.referenceHighlightItem()->path().isEmpty());
    // During an edit the crossing is named by the indices.
    scene.slot_setTool(1);
    click(scene, {100, 100});
    move(scene, {2, 1});
    QCOMPARE(lastTip(tips), QString("Intersection of 0 and 1"));
  }

  // Lines finished by two crossings, by an entered value; the pens.
  void drawLines() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(base());
    QSignalSpy field(&scene, &advancedGeneratorScene::signal_setUserValue);
    scene.slot_setTool(1);
    // An element already used as a plain reference is not offered again.
    click(scene, {60, 2});
    QCOMPARE(scene.drawnElement().steps[0].ref1, 0);
    move(scene, {80, 2});
    QCOMPARE(scene.pointerStep().ref1, -1);
    scene.slot_abandonEdit();
    click(scene, {2, 1});
    // One placed point gives two entries in steps, not one; panThreshold() relies on the same
    // count.
    QCOMPARE(scene.drawnElement().steps.size(), 2);
    QCOMPARE(scene.drawnElement().item->zValue(), 5.0);
    // Near (25, 0), where C2 meets L0. The crossing is stored with the circle first, hence
    // references 2 and 0 below.
    click(scene, {24, 1});
    QCOMPARE(scene.drawnElement().steps.size(), 0);
    QCOMPARE(scene.elementList().size(), 4);
    const element_t &pp = scene.elementList()[3];
    QCOMPARE(pp.signature, QString("PP"));
    QCOMPARE(pp.steps[1].ref1, 2);
    QCOMPARE(pp.steps[1].ref2, 0);
    QCOMPARE(pp.item->pen().color(), QColor(192, 192, 255));
    QCOMPARE(pp.item->zValue(), 0.0);

    click(scene, {100, 100});
    scene.slot_userValueEntered("45");
    QCOMPARE(scene.elementList().size(), 5);
    const element_t &pv = scene.elementList()[4];
    QCOMPARE(pv.signature, QString("PV"));
    QCOMPARE(pv.item->pen().color(), QColor(255, 192, 192));
    // 45 degrees gives (cos 45, -sin 45) = (0.707, -0.707): y grows downwards in the scene, so a
    // positive angle turns upwards.
    QVERIFY(std::fabs(pv.u - std::sqrt(0.5)) < 1e-12 && std::fabs(pv.v + std::sqrt(0.5)) < 1e-12);
    QCOMPARE(field.last().at(0).toString(), QString());
  }

  // Circles: centre and radius point; touching two lines and a clicked
  // point, whose flags keep the circle in its angle when the lines turn.
  void drawCircles() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(advancedGeneratorScene::defaultDrawingText());
    scene.slot_setTool(2);
    click(scene, {100, 100});
    click(scene, {103, 104});
    QCOMPARE(scene.elementList().last().u, 5.0);

    click(scene, {20, 0.5});
    click(scene, {0.5, -20});
    QCOMPARE(scene.drawnElement().signature, QString("RR"));
    // A circle touching both lines in this quadrant has its centre at (r, -r). To pass through
    // (10, -10) it needs (r - 10) * sqrt(2) = r, or r = 34.142 for the larger solution, which is
    // stored as the text 34.1.
    click(scene, {10, -10});
    const element_t &c = scene.elementList().last();
    QCOMPARE(c.signature, QString("RRV"));
    QCOMPARE(c.steps[2].text, QString("34.1"));
    QVERIFY(std::fabs(c.x - 34.1) < 1e-9 && std::fabs(c.y + 34.1) < 1e-9);
    for (const auto &s : c.steps)
      QVERIFY(!s.pending);
    scene.slot_memorySet("Angle", "10");
    const double a = 10 * 3.141592653589793 / 180;
    // This is (34.1, -34.1) turned by 10 degrees, about (27.66, -39.50). A circle that had jumped
    // to another of the four angles between the lines would fail here.
    const double ex = 34.1 * (std::cos(a) - std::sin(a)), ey = 34.1 * (-std::sin(a) - std::cos(a));
    QVERIFY2(std::fabs(c.x - ex) < 1e-9 && std::fabs(c.y - ey) < 1e-9,
             qPrintable(QString("%1 %2").arg(c.x).arg(c.y)));
  }

  // Between two parallel lines the circle keeps three references.
  void circleBetweenParallels() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(drawing({element("L", {point(0, 0), point(0, 0, "0")}),
                          element("L", {point(0, 40), point(0, 0, "0")})}));
    scene.slot_setTool(2);
    click(scene, {10, 0.5});
    click(scene, {10, 39.5});
    // The gap of 40 already fixes the radius at 20, so a radius value would leave the position
    // along the lines open; the third click has to stay a reference.
    click(scene, {30, 20});
    const element_t &c = scene.elementList().last();
    QCOMPARE(c.signature, QString("RRR"));
    QVERIFY(std::fabs(std::fabs(c.u) - 20) < 1e-9);
    QVERIFY(std::fabs(c.y - 20) < 1e-9);
  }

  // Inks close on an earlier corner or by a double-click; Ctrl prefers an
  // ink over a nearer line.
  void drawInks() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(base());
    scene.slot_setTool(3);
    click(scene, {1, 1});
    click(scene, {24, 1});
    click(scene, {1, -24});
    QCOMPARE(scene.elementList().size(), 3);
    click(scene, {1, 1});
    QCOMPARE(scene.elementList().size(), 4);
    const element_t &k = scene.elementList()[3];
    QCOMPARE(k.signature, QString("PPPP"));
    QCOMPARE(k.item->pen().color(), QColor(0, 0, 0));
    QCOMPARE(k.item->pen().widthF(), 3.0);
    QCOMPARE(k.item->zValue(), 1.0);

    click(scene, {200, 200});
    click(scene, {300, 200});
    move(scene, {300, 300});
    // A double-click arrives as press, release, double-click, release. The first press must not
    // finish the ink, which the unchanged size of 4 checks; the double-click then does.
    send(scene, QEvent::GraphicsSceneMousePress, {300, 300}, Qt::LeftButton);
    send(scene, QEvent::GraphicsSceneMouseRelease, {300, 300}, Qt::LeftButton);
    QCOMPARE(scene.elementList().size(), 4);
    send(scene, QEvent::GraphicsSceneMouseDoubleClick, {300, 300}, Qt::LeftButton);
    send(scene, QEvent::GraphicsSceneMouseRelease, {300, 300}, Qt::LeftButton);
    QCOMPARE(scene.elementList().size(), 5);

    // The ink runs along L0 from (0, 0) to (25, 0): under Ctrl it wins.
    move(scene, {12.5, 0.2});
    QCOMPARE(scene.pointerStep().ref1, 0);
    click(scene, {12.5, 0.2}, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(scene.selectedElements(), QList<int>{3});
  }

  // Ctrl selects and deselects and fills the Formula field; a value entered
  // with one selected element changes its last step and re-solves its
  // dependants, and the field keeps the text.
  void selectionAndValues() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(base());
    QSignalSpy field(&scene, &advancedGeneratorScene::signal_setUserValue);
    click(scene, {60, 2}, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(scene.selectedElements(), QList<int>{0});
    QCOMPARE(field.last().at(0).toString(), QString("Angle"));
    QVERIFY(!scene.selectionHighlightItem()->path().isEmpty());
    click(scene, {2, 60}, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(scene.selectedElements(), (QList<int>{0, 1}));
    QCOMPARE(field.last().at(0).toString(), QString());
    click(scene, {2, 60}, Qt::RightButton, Qt::ControlModifier);
    QCOMPARE(scene.selectedElements(), QList<int>{0});
    // Emptied so that the check after the entry proves the entry itself sent nothing to the field.
    field.clear();
    scene.slot_userValueEntered("90");
    QVERIFY(field.isEmpty());
    const auto &e = scene.elementList();
    QVERIFY(std::fabs(e[0].v + 1) < 1e-12);
    // L1 is placed relative to L0, so it has turned as well and now lies along x; its sense does
    // not matter.
    QVERIFY(std::fabs(std::fabs(e[1].u) - 1) < 1e-12);
    QCOMPARE(scene.drawnElement().steps.size(), 0);
    click(scene, {300, 300}, Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(scene.selectedElements().isEmpty());
    QCOMPARE(field.last().at(0).toString(), QString());
    QVERIFY(scene.selectionHighlightItem()->path().isEmpty());
  }

  // A move of more than 8 pixels with a button pans and places nothing.
  void panThreshold() {
    QGraphicsView view;
    advancedGeneratorScene scene(&view);
    view.setScene(&scene);
    view.setSceneRect(-10000, -10000, 20000, 20000);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    scene.reload(base());
    scene.slot_setTool(1);
    const int h = view.horizontalScrollBar()->value();
    // 9 pixels is one more than the limit, so the view pans. The drawing follows the pointer to
    // the right, which lowers the scroll value by 9, and no point is placed.
    send(scene, QEvent::GraphicsSceneMousePress, {200, 200}, Qt::LeftButton, Qt::NoModifier,
         {500, 500});
    send(scene, QEvent::GraphicsSceneMouseMove, {209, 200}, Qt::LeftButton, Qt::NoModifier,
         {509, 500});
    send(scene, QEvent::GraphicsSceneMouseRelease, {209, 200}, Qt::LeftButton, Qt::NoModifier,
         {509, 500});
    QCOMPARE(view.horizontalScrollBar()->value(), h - 9);
    QVERIFY(scene.drawnElement().steps.isEmpty());
    // Exactly 8 pixels still counts as a click: the scroll bar stays where the first drag left it
    // and a point is placed.
    send(scene, QEvent::GraphicsSceneMousePress, {200, 200}, Qt::LeftButton, Qt::NoModifier,
         {500, 500});
    send(scene, QEvent::GraphicsSceneMouseMove, {208, 200}, Qt::LeftButton, Qt::NoModifier,
         {508, 500});
    send(scene, QEvent::GraphicsSceneMouseRelease, {208, 200}, Qt::LeftButton, Qt::NoModifier,
         {508, 500});
    QCOMPARE(view.horizontalScrollBar()->value(), h - 9);
    QCOMPARE(scene.drawnElement().steps.size(), 2);
  }

  // Right click: abandons an edit without a notice; nothing over empty space;
  // the menu over an element or a selection.
  void contextMenu() {
    scriptedPresenter presenter;
    advancedGeneratorScene scene(nullptr);
    scene.reload(base() + ";" + element("K", {ref(2)}));
    // Lets events queued by reload() run before the spy is attached, so that they cannot count as
    // notices from the abandoned edit.
    QCoreApplication::processEvents();
    QSignalSpy notices(&scene, &advancedGeneratorScene::signal_changedInternal);
    scene.slot_setTool(1);
    click(scene, {100, 100});
    click(scene, {100, 100}, Qt::RightButton);
    QVERIFY(scene.drawnElement().steps.isEmpty());
    QVERIFY(scene.drawnElement().item == nullptr);
    QCOMPARE(notices.size(), 0);
    click(scene, {300, 300}, Qt::RightButton);
    QVERIFY(!scene.openMenu());

    auto actionTexts = [&] {
      QStringList t;
      for (QAction *a : scene.openMenu()->actions())
        t << (a->isSeparator() ? "-" : a->text());
      return t;
    };
    auto trigger = [&](const QString &text) {
      for (QAction *a : scene.openMenu()->actions())
        if (a->text() == text)
          a->trigger();
    };
    // L1 refers to L0: deleting L0 alone is refused.
    click(scene, {60, 2}, Qt::RightButton);
    QVERIFY(scene.openMenu());
    QCOMPARE(actionTexts(), (QStringList{"Edit", "-", "Delete"}));
    trigger("Delete");
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].title, QString("Generator"));
    QCOMPARE(presenter.shown[0].text,
             QString("Items could not be deleted because others are dependent upon them."));
    QCOMPARE(scene.elementList().size(), 4);

    // With L1 selected too, both go; the ink on C2 still finds its circle.
    click(scene, {2, 60}, Qt::LeftButton, Qt::ControlModifier);
    click(scene, {60, 2}, Qt::RightButton);
    trigger("Delete");
    QCOMPARE(scene.elementList().size(), 2);
    // With both lines gone the circle moves from index 2 to 0, and the ink's reference has to move
    // with it.
    QCOMPARE(scene.elementList()[1].steps[0].ref1, 0);
    QVERIFY(scene.selectedElements().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(scene.undoList().size(), 1);
  }

  // "Edit" over empty space with one element selected edits that element;
  // the edit replaces it when finished.
  void editSelected() {
    scriptedPresenter presenter;
    advancedGeneratorScene scene(nullptr);
    scene.reload(base());
    click(scene, {18, 18}, Qt::LeftButton, Qt::ControlModifier);
    click(scene, {60, 2}, Qt::LeftButton, Qt::ControlModifier);
    click(scene, {300, 300}, Qt::RightButton);
    QStringList texts;
    for (QAction *a : scene.openMenu()->actions())
      texts << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(texts, QStringList{"Delete"});
    click(scene, {60, 2}, Qt::RightButton, Qt::ControlModifier);
    click(scene, {300, 300}, Qt::RightButton);
    for (QAction *a : scene.openMenu()->actions())
      if (a->text() == "Edit")
        a->trigger();
    QCOMPARE(scene.editedElement(), 2);
    QCOMPARE(scene.currentTool(), 2);
    // The edited element cannot refer to itself.
    move(scene, {18, 18});
    QCOMPARE(scene.pointerStep().ref1, -1);
    // The edit keeps the centre at the origin and takes this click as the new radius point:
    // hypot(30, 40) = 50. The circle is replaced in place, so the list still holds 3 elements.
    click(scene, {30, -40});
    QCOMPARE(scene.editedElement(), -1);
    QCOMPARE(scene.elementList().size(), 3);
    QVERIFY(std::fabs(scene.elementList()[2].u - 50) < 1e-9);
  }

  void penScale() {
    advancedGeneratorScene scene(nullptr);
    scene.reload(base() + ";" + element("K", {ref(2)}));
    // The scale is the size of a screen pixel in scene units. At 0.5 the 4-pixel highlight is 2
    // units wide and the 3-pixel ink 1.5; the lines have cosmetic pens, whose width ignores the
    // view's transform.
    scene.setPenScale(0.5);
    QCOMPARE(scene.referenceHighlightItem()->pen().widthF(), 2.0);
    QCOMPARE(scene.elementList()[3].item->pen().widthF(), 1.5);
    QVERIFY(scene.elementList()[0].item->pen().isCosmetic());
    // Snapping is 8 pixels: 4 scene units at this scale.
    QSignalSpy tips(&scene, &advancedGeneratorScene::signal_tooltip);
    move(scene, {60, 5});
    QCOMPARE(lastTip(tips), QString(""));
  }
};

ORMO_TEST(tst_asgInteraction)
#include "tst_asginteraction.moc"
