// Stored results drawn in a real view and picked through its pick passes:
// amplified displacements and reactions, labelled with their amplified
// figures at the unamplified places, the labels of one node apart, the
// sides of the moment and shear diagrams, the diagram threshold, the picked
// part, the mode shape at the animation time, and clearing.

#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/objresults.h"
#include "entities/resultrows.h"
#include "models/modelcombination.h"
#include "models/modelnaturalmode.h"
#include "models/modelsectiontype.h"
#include "ormotest.h"
#include "world/scene.h"
#include "world_viewfixture.h"

#include <algorithm>
#include <limits>

Q_DECLARE_METATYPE(vector3)

namespace {
vector6 six(double a, double b, double c, double d, double e, double f) {
  vector6 v;
  const double x[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i)
    v[i] = x[i];
  return v;
}

bool purple(QRgb c) {
  return qRed(c) > qGreen(c) + 40 && qBlue(c) > qGreen(c) + 40;
}
bool green(QRgb c) {
  return qGreen(c) > 150 && qRed(c) < 80 && qBlue(c) < 80;
}
} // namespace

class tst_resultdrawing : public QObject {
  Q_OBJECT

  // A member from A to B along x with valid axes; results of one
  // combination. Only results are drawn.
  struct results_t : shownViewFixture {
    objNode *a = nullptr, *b = nullptr;
    objMember *m = nullptr;
    groupCombination *c = nullptr;
    explicit results_t(double length = 4.0) {
      a = node("A", vector3(0, 0, 0));
      b = node("B", vector3(length, 0, 0));
      m = member("M", a, b);
      absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T"));
      memberAxis_t axis;
      axis.mode = memberAxis_t::modeY;
      m->setSectionType(type);
      m->setAxis(axis);
      m->joinGroup(group("G"));
      c = doc.combinationModel->createEntity(QStringLiteral("C"));
      settings->flag[displaySettings::nodes] = false;
      settings->flag[displaySettings::members] = false;
      settings->flag[displaySettings::supports] = false;
    }
    // A shown natural mode of 1 Hz: both nodes swing 5 across the member,
    // which bends a further 5 mid-span.
    groupNaturalMode *naturalMode() {
      groupNaturalMode *mode = doc.naturalModeModel->createEntity(QStringLiteral("Mode"));
      mode->frequency = 1.0;
      for (objNode *n : {a, b}) {
        auto *row = new abstractOscillation;
        row->node = n;
        row->offset = vector3(0, 5, 0);
        mode->addOscillation(row);
      }
      auto *flexure = new abstractFlexure;
      flexure->member = m;
      flexure->stations = {vector6(), six(0, 5, 0, 0, 0, 0), vector6()};
      mode->addFlexure(flexure);
      mode->indexAll();
      flexure->resolveEndDisplacements();
      mode->allocateModeResults();
      doc.resultsExist = true;
      showCase(displaySettings::listNaturalModes, doc.naturalModeModel, mode);
      settings->flag[displaySettings::naturalmodes] = true;
      return mode;
    }
    abstractDisplacement *displacement(objNode *n, const vector3 &offset) {
      auto *row = new abstractDisplacement;
      row->node = n;
      row->offset = offset;
      c->addDisplacement(row, true);
      return row;
    }
    abstractReaction *reaction(objNode *n, const vector3 &force) {
      auto *row = new abstractReaction;
      row->node = n;
      row->force = force;
      c->addReaction(row, true);
      return row;
    }
    abstractFEM *forces(const vector6 &station) {
      auto *row = new abstractFEM;
      row->member = m;
      row->actions = {station, station};
      row->deflections = {vector6(), vector6()};
      c->addMemberForce(row, true);
      return row;
    }
    // The drawables made and the results shown.
    void publish() {
      for (int i = 0; i < c->memberForces->count(); ++i)
        c->memberForces->at(i)->computeExtremes();
      c->makeDrawables();
      doc.resultsExist = true;
      showCase(displaySettings::listCombinations, doc.combinationModel, c);
    }
    // Ticks the case's box in the display settings.
    void showCase(int list, modelBaseclass_statics *model, abstractEntity *e) {
      settle();
      settings->setData(settings->index(model->rowOf(e), list + 1), 2, Qt::CheckStateRole);
    }
  };

private slots:
  void amplificationScalesDisplacementsAndReactions_data() {
    QTest::addColumn<double>("amplification");
    QTest::newRow("1") << 1.0;
    QTest::newRow("2") << 2.0;
  }
  void amplificationScalesDisplacementsAndReactions() {
    QFETCH(double, amplification);
    results_t r;
    r.displacement(r.a, vector3(0, 0.05, 0));
    // 10 kN at a reaction scale of 0.01: 1 m unamplified.
    r.reaction(r.b, vector3(0, 0, 10000));
    r.settings->reactionScale = 0.01;
    r.settings->flag[displaySettings::labelLoads] = true;
    r.c->amplification = amplification;
    r.publish();
    QVERIFY(r.show(vector3(2, 0, -8), vector3(2, 0, 0)));
    // Displacement points at amplification x scale x offset: 0.5 m or 1 m.
    const vector3 moved = r.a->computedPosition() + vector3(0, 0.5 * amplification, 0);
    QVERIFY(r.drawnNear(moved, 1));
    QVERIFY(!r.drawnNear(vector3(0, 1.5 - 0.5 * amplification, 0), 2));
    // Seen from the side, the reaction arrow runs amplification x 1 m back.
    QVERIFY(r.show(vector3(10, 0, -1), vector3(4, 0, -1)));
    QCOMPARE(r.drawnNear(vector3(4, 0, -1.6), 1), amplification > 1.5);
    QVERIFY(r.drawnNear(vector3(4, 0, -0.6), 1));
    // The label shows the case's own figure, as the Results Viewer does
    // (the stored value times the amplification), at the unamplified place.
    // The label image belongs to the reaction and was made in the first
    // view; the second view's shared labels are others, so the pixels are
    // compared, not the shared image.
    objReaction *o = r.c->reactionObjects.front();
    QVERIFY(o->componentLabels[2].valid());
    QCOMPARE(o->componentLabels[2].image(),
             valueLabelImage(r.view.get(), 10.0 * amplification, qRgba(160, 64, 160, 255)).image());
    QVERIFY(r.near(vector3(4, 0, -1.0), 10, purple));
    // A new factor makes the label again.
    r.c->amplification = 3.0 * amplification;
    r.repaint();
    QCOMPARE(o->componentLabels[2].image(),
             valueLabelImage(r.view.get(), 30.0 * amplification, qRgba(160, 64, 160, 255)).image());
  }

  void reactionsOfOneValueShareOneLabel() {
    results_t r;
    r.reaction(r.a, vector3(0, 20000, 0));
    r.reaction(r.b, vector3(0, 20000, 0));
    r.settings->flag[displaySettings::labelLoads] = true;
    r.publish();
    QVERIFY(r.show(vector3(2, 0, -8), vector3(2, 0, 0)));
    const glImage_t &first = r.c->reactionObjects[0]->componentLabels[1];
    const glImage_t &second = r.c->reactionObjects[1]->componentLabels[1];
    QVERIFY(first.valid() && second.valid());
    QCOMPARE(first.pixelsKey(), second.pixelsKey());
  }

  // Labels whose places fall together on screen (arrows too short to
  // part them) stand apart: the texts of both together are as many pixels
  // as those of each alone.
  void labelsOfOneNodeStandApart_data() {
    // Two figures of one reaction, each as force and moment.
    QTest::addColumn<vector3>("force1");
    QTest::addColumn<vector3>("moment1");
    QTest::addColumn<vector3>("force2");
    QTest::addColumn<vector3>("moment2");
    QTest::newRow("force and moment")
        << vector3(0, 10000, 0) << vector3() << vector3() << vector3(0, 0, 40000);
    QTest::newRow("two forces") << vector3(10000, 0, 0) << vector3() << vector3(0, 40000, 0)
                                << vector3();
  }
  void labelsOfOneNodeStandApart() {
    QFETCH(vector3, force1);
    QFETCH(vector3, moment1);
    QFETCH(vector3, force2);
    QFETCH(vector3, moment2);
    auto textPixels = [](const vector3 &force, const vector3 &moment) {
      results_t r;
      r.reaction(r.a, force)->moment = moment;
      r.settings->reactionScale = 1e-9;
      r.settings->flag[displaySettings::labelLoads] = true;
      r.publish();
      if (!r.show(vector3(2, 0, -8), vector3(2, 0, 0)))
        return -1;
      int n = 0;
      for (int y = 0; y < r.image.height(); ++y)
        for (int x = 0; x < r.image.width(); ++x)
          n += purple(r.image.pixel(x, y)) ? 1 : 0;
      return n;
    };
    const int first = textPixels(force1, moment1), second = textPixels(force2, moment2);
    QVERIFY(first > 20 && second > 20);
    QCOMPARE(textPixels(force1 + force2, moment1 + moment2), first + second);
  }

  void diagramsStandOnTheirSides_data() {
    QTest::addColumn<int>("component"); // 1..6: N, Vy, Vz, T, My, Mz
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("axis"); // 1 local y, 2 local z
    QTest::addColumn<int>("sense");
    QTest::newRow("Mz on -y") << 6 << int(displaySettings::moments) << 1 << -1;
    QTest::newRow("My towards -z") << 5 << int(displaySettings::moments) << 2 << -1;
    QTest::newRow("Vy towards +y") << 2 << int(displaySettings::shears) << 1 << 1;
    QTest::newRow("Vz towards -z") << 3 << int(displaySettings::shears) << 2 << -1;
  }
  void diagramsStandOnTheirSides() {
    QFETCH(int, component);
    QFETCH(int, flag);
    QFETCH(int, axis);
    QFETCH(int, sense);
    results_t r;
    double values[6] = {0, 0, 0, 0, 0, 0};
    values[component - 1] = 1000;
    r.forces(six(values[0], values[1], values[2], values[3], values[4], values[5]));
    // Ordinates of 0.5 m: scale / 32 x 1000.
    r.settings->bendingMomentScale = r.settings->shearScale = 0.016;
    r.settings->flag[flag] = true;
    r.publish();
    entityUpdater().flushPendingUpdates();
    const vector3 across = axis == 1 ? r.m->major() : r.m->minor();
    const vector3 along = axis == 1 ? r.m->minor() : r.m->major();
    // Looking along the other local axis at the middle of the member.
    QVERIFY(r.show(vector3(2, 0, 0) - along * 10, vector3(2, 0, 0)));
    QVERIFY(r.drawnNear(vector3(2, 0, 0) + across * (0.25 * sense), 1));
    QVERIFY(!r.drawnNear(vector3(2, 0, 0) - across * (0.25 * sense), 2));
  }

  void smallDiagramIsNeitherDrawnNorPicked_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("shown");
    // w x 4000 N m against 0.05.
    QTest::newRow("0.048") << 1.2e-5 << false;
    QTest::newRow("0.064") << 1.6e-5 << true;
  }
  void smallDiagramIsNeitherDrawnNorPicked() {
    QFETCH(double, scale);
    QFETCH(bool, shown);
    results_t r(0.05);
    abstractFEM *row = r.forces(six(0, 0, 0, 0, 0, 4000));
    r.settings->bendingMomentScale = scale;
    r.settings->flag[displaySettings::moments] = true;
    r.publish();
    entityUpdater().flushPendingUpdates();
    const vector3 mid(0.025, 0, 0);
    const vector3 panel = mid - r.m->major() * (scale * 4000 / 32 / 2);
    QVERIFY(r.show(mid - r.m->minor() * 0.2, mid));
    QCOMPARE(r.drawnNear(panel, 1), shown);
    std::vector<abstractEntity::identity_t> listed;
    r.view->pickAt(r.at(panel), &listed, 3, false, false);
    const abstractEntity::identity_t fem = r.c->memberForceObjects.front()->identity;
    QCOMPARE(std::count(listed.begin(), listed.end(), fem) > 0, shown);
    // As the current pick on its moment part it is drawn whatever its size.
    r.doc.currentPick.entity = r.c->memberForceObjects.front();
    r.doc.currentPick.part = 2;
    r.settings->pointerColour.setRgb(0, 200, 0, 255);
    r.repaint();
    QVERIFY(r.near(panel, 1, green));
    Q_UNUSED(row);
  }

  void pickedPartDrawsOnlyItsDiagrams() {
    results_t r;
    // Mz on local -y, Vy on local +y.
    r.forces(six(0, 1000, 0, 0, 0, 1000));
    r.settings->bendingMomentScale = r.settings->shearScale = 0.016;
    r.settings->flag[displaySettings::moments] = true;
    r.settings->flag[displaySettings::shears] = true;
    r.settings->pointerColour.setRgb(0, 200, 0, 255);
    r.publish();
    entityUpdater().flushPendingUpdates();
    const vector3 y = r.m->major();
    QVERIFY(r.show(vector3(2, 0, 0) - r.m->minor() * 10, vector3(2, 0, 0)));
    const vector3 momentSide = vector3(2, 0, 0) - y * 0.3, shearSide = vector3(2, 0, 0) + y * 0.3;
    nearestSnap_t snap = r.pick(momentSide);
    QCOMPARE(snap.identity, r.c->memberForceObjects.front()->identity);
    r.doc.slot_worldPicked(snap);
    QCOMPARE(r.doc.currentPick.part, 2);
    r.repaint();
    QVERIFY(r.near(momentSide, 1, green));
    QVERIFY(!r.near(shearSide, 3, green));
    // Results cleared by the case itself take the pick of their drawable.
    r.c->setSecondOrder(true);
    QVERIFY(!r.doc.livePick());
    r.repaint();
    QVERIFY(!r.near(momentSide, 3, green));
  }

  void modeShapeAtTheAnimationTime_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("swing");
    QTest::newRow("cosine 1") << 0.0 << 0.5;
    QTest::newRow("cosine 0") << 0.25 << 0.0;
  }
  void modeShapeAtTheAnimationTime() {
    QFETCH(double, time);
    QFETCH(double, swing);
    results_t r;
    groupNaturalMode *mode = r.naturalMode();
    r.settings->animationTime = time;
    QVERIFY(r.show(vector3(2, 0, -10), vector3(2, 0, 0)));
    // Displacement scale 10: the mode shape's 5 swings to 0.5 m, or lies
    // on the member when the cosine is 0.
    QVERIFY(r.drawnNear(r.a->computedPosition() + vector3(0, swing, 0), 1));
    // Mid-span the flexure station adds its own 0.5 to the ends' swing.
    QVERIFY(r.drawnNear(vector3(2, 2 * swing, 0), 1));
    QCOMPARE(r.drawnNear(vector3(1, 0, 0), 1), swing == 0.0);
    // The flexure is drawn but never offered to a pick.
    std::vector<abstractEntity::identity_t> listed;
    r.view->pickAt(r.at(vector3(1, swing, 0)), &listed, 5, false, false);
    QCOMPARE(std::count(listed.begin(), listed.end(), mode->flexureObjects.front()->identity), 0);
  }

  // A step of the animation time redraws the mode shape from its own list:
  // the swing turns over, and the highlight of a selected oscillation
  // follows it.
  void timeStepMovesTheModeAndItsHighlight() {
    results_t r;
    groupNaturalMode *mode = r.naturalMode();
    r.settings->selectionColour.setRgb(255, 0, 0, 255);
    QVERIFY(r.show(vector3(2, 0, -10), vector3(2, 0, 0)));
    const vector3 up = r.a->computedPosition() + vector3(0, 0.5, 0);
    const vector3 down = r.a->computedPosition() - vector3(0, 0.5, 0);
    QVERIFY(r.drawnNear(up, 1));
    QVERIFY(!r.drawnNear(down, 1));
    for (objOscillation *o : mode->oscillationObjects)
      if (o->result->node == r.a)
        r.doc.select(o);
    r.repaint();
    // The selection colour, or the black outline of the master it is.
    const auto highlighted = [](QRgb c) {
      return sameColour(c, qRgb(255, 0, 0), 40) || sameColour(c, qRgb(0, 0, 0), 40);
    };
    QVERIFY(r.near(up, 3, highlighted));
    r.settings->animationTime = 0.5; // cos(pi): the other side
    emit r.settings->signal_timeChanged();
    QVERIFY(!r.view->regenerateAll && r.view->regenerateModes);
    r.image = r.view->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(r.drawnNear(down, 1));
    QVERIFY(!r.drawnNear(up, 1));
    QVERIFY(r.near(down, 3, highlighted));
  }

  void partsWithoutWhatTheyNeedAreLeftOut_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("diagrams");
    QTest::newRow("one station") << 0 << false;
    QTest::newRow("no end rows") << 1 << true;
    QTest::newRow("coincident ends") << 2 << false;
    QTest::newRow("no local axes") << 3 << false;
    QTest::newRow("values not finite") << 4 << false;
  }
  void partsWithoutWhatTheyNeedAreLeftOut() {
    QFETCH(int, fault);
    QFETCH(bool, diagrams);
    results_t r;
    abstractFEM *row = r.forces(six(0, 1000, 0, 0, 0, 0));
    row->deflections = {vector6(), six(0, 0.1, 0, 0, 0, 0)};
    if (fault != 1) {
      r.displacement(r.a, vector3());
      r.displacement(r.b, vector3());
    }
    if (fault == 0) {
      row->actions.resize(1);
      row->deflections.resize(1);
    }
    if (fault == 2)
      r.b->setPosition(r.a->computedPosition());
    if (fault == 3)
      r.m->setAxis(memberAxis_t());
    if (fault == 4)
      row->actions[1][1] = row->deflections[1][1] = std::numeric_limits<double>::quiet_NaN();
    r.settings->shearScale = 0.016;
    r.settings->flag[displaySettings::shears] = true;
    r.settings->flag[displaySettings::deflections] = true;
    r.settings->flag[displaySettings::displacements] = false;
    r.publish();
    QVERIFY(r.show(vector3(2, 0, -10), vector3(2, 0, 0)));
    // The deflected shape would rise to 1 m at B, the shear diagram to 0.5 m.
    QVERIFY(!r.drawnNear(vector3(3.5, 0.875, 0), 2));
    QCOMPARE(r.drawnNear(vector3(2, 0.25, 0), 1), diagrams);
    if (!diagrams)
      QCOMPARE(r.drawnPixels(), 0);
  }

  void stressColoursAlongTheMember() {
    results_t r;
    r.m->sectionType->values[absSecType::valueArea] = 0.01;
    abstractFEM *row = r.forces(vector6());
    // No stress over the first half, 10 MPa at B.
    row->actions = {vector6(), vector6(), six(100000, 0, 0, 0, 0, 0)};
    r.settings->stressRange = 1e7;
    r.settings->contourPalette[0].setRgb(0, 0, 255, 255);
    r.settings->contourPalette[10].setRgb(255, 0, 0, 255);
    r.settings->flag[displaySettings::stresses] = true;
    r.settings->flag[displaySettings::xsections] = false;
    r.settings->flag[displaySettings::displacements] = false;
    r.publish();
    QVERIFY(r.show(vector3(2, 0, -10), vector3(2, 0, 0)));
    const QRgb start = r.pixel(vector3(1, 0, 0)), end = r.pixel(vector3(3.8, 0, 0));
    QVERIFY2(qBlue(start) > 200 && qRed(start) < 60, qPrintable(QColor(start).name()));
    QVERIFY2(qRed(end) > 200 && qBlue(end) < 60, qPrintable(QColor(end).name()));
  }

  void clearingResultsEmptiesTheScene() {
    results_t r;
    r.displacement(r.a, vector3(0, 0.05, 0));
    r.reaction(r.b, vector3(0, 0, 10000));
    r.publish();
    QVERIFY(r.show(vector3(2, 0, -8), vector3(2, 0, 0)));
    QVERIFY(r.drawnPixels() > 0);
    QMetaObject::invokeMethod(&r.doc, "slot_clearAnalysis", Qt::DirectConnection);
    r.repaint();
    QCOMPARE(r.drawnPixels(), 0);
  }
};

ORMO_TEST(tst_resultdrawing)
#include "tst_resultdrawing.moc"
