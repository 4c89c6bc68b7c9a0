// The scene a document draws into a view, rendered off screen and read back:
// member colours, lines against extruded sections (whose lists go with the
// context that drew them), stippled members of a partly shown group,
// node-load arrows in their loadcase's colour with their labels (their heads
// at the detail their size on screen needs as the view moves, their lines
// sharing the points where they meet, the same picture drawn in flushed parts
// or made in runs), the highlight of a selected load as its whole cone draws
// it, and the stipple of a dash pattern.

#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "models/modelmaterial.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"
#include "ormotest.h"
#include "world/glcontexts.h"
#include "world/glyphbatch.h"
#include "world/offscreen.h"
#include "world/worldwidget.h"
#include "world_modelfixture.h"

#include <GL/gl.h>
#include <QSemaphore>
#include <QThreadPool>
#include <atomic>
#include <functional>

Q_DECLARE_METATYPE(vector3)

namespace {
bool isBackground(QRgb c) {
  return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250;
}

// A unit box around the extrusion axis: x and y from -0.5 to 0.5, z 0 to 1.
void makeBox(absSectionShape *shape) {
  const double h = 0.5;
  const vector3 sides[4][3] = {{{-h, -h, 0}, {h, -h, 0}, {0, -1, 0}},
                               {{h, -h, 0}, {h, h, 0}, {1, 0, 0}},
                               {{h, h, 0}, {-h, h, 0}, {0, 1, 0}},
                               {{-h, h, 0}, {-h, -h, 0}, {-1, 0, 0}}};
  for (const auto &s : sides) {
    absSectionShape::surface_t f;
    f.corner[0] = s[0];
    f.corner[1] = s[1];
    f.corner[2] = s[1] + vector3(0, 0, 1);
    f.corner[3] = s[0] + vector3(0, 0, 1);
    f.normal = s[2];
    shape->surfaces.push_back(f);
  }
}
} // namespace

class tst_scenerender : public QObject {
  Q_OBJECT

  struct view_t : worldModelFixture {
    viewpoint_t vp;
    worldScene scene{&doc};
    std::unique_ptr<worldWidget> view;
    QImage image;
    // The pixel lists alive while the view painted.
    int pixelListsInPaint = -1;
    // Runs once the view has set its lights up, before the scene is drawn.
    std::function<void()> afterSetup;
    // A red 10 kN load along +z on a node at the origin, drawn 1 m long,
    // nodes not drawn.
    objNodeLoad *redLoadAtTheOrigin() {
      objNode *n = node("N", vector3(0, 0, 0));
      n->joinGroup(group("G"));
      groupLoadcase *lc = loadcase("LC");
      lc->nodeLoadColour.setRgb(255, 0, 0, 255);
      settings->loadScale = 0.01;
      settings->flag[displaySettings::nodes] = false;
      return nodeLoad("L", n, lc, vector3(0, 0, 10000));
    }
    // A member along x from -3 to 3 of a 1 m box section; its shape.
    absSectionShape *boxMember() {
      absSectionShape *box = doc.sectionShapeModel->createEntity(QStringLiteral("Box"));
      makeBox(box);
      absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T"));
      type->setShape(box);
      type->setWidth(1.0);
      type->setDepth(1.0);
      objMember *m = member("M", node("A", vector3(-3, 0, 0)), node("B", vector3(3, 0, 0)));
      m->setSectionType(type);
      memberAxis_t axis;
      axis.mode = memberAxis_t::modeY;
      m->setAxis(axis);
      return box;
    }
    // Renders the document seen from the eye towards the target.
    void render(const vector3 &eye, const vector3 &target, const QSize &size = QSize(300, 300)) {
      settle();
      vp.distance = float((target - eye).length());
      view = std::make_unique<worldWidget>(&vp, settings.get(), true);
      view->setView(eye, target);
      view->triadShown = false;
      scene.attach(view.get());
      QObject::connect(view.get(), &worldWidget::signal_worldRenderOverlay, view.get(),
                       [this] { pixelListsInPaint = glPixelList_t::liveCount(); });
      if (afterSetup)
        QObject::connect(view.get(), &worldWidget::signal_worldContextSetup, view.get(),
                         afterSetup);
      offscreenRenderer off;
      image = off.render(view.get(), size);
    }
    // 36 loads on a 6 by 6 grid of nodes in the plane x = 0, six ways and four
    // sizes; one in `translucentEvery` in no case (translucent), the others
    // in an opaque case; nodes not drawn.
    void loadsEveryWay(int translucentEvery) {
      groupGroup *g = group("G");
      groupLoadcase *opaque = loadcase("Opaque");
      opaque->nodeLoadColour.setRgb(200, 60, 20, 255);
      const vector3 ways[6] = {vector3(0, 0, 1), vector3(0, 0, -1), vector3(1, 0, 0),
                               vector3(0, 1, 0), vector3(1, 1, 1),  vector3(-1, 2, 0.5)};
      for (int i = 0; i < 36; ++i) {
        objNode *n = node(QStringLiteral("N%1").arg(i),
                          vector3(0, 1.2 * (i % 6 - 2.5), 1.2 * (i / 6 - 2.5)));
        n->joinGroup(g);
        nodeLoad(QStringLiteral("L%1").arg(i), n, i % translucentEvery ? opaque : nullptr,
                 ways[i % 6] * (10000.0 * (1 + i % 4)));
      }
      settings->loadScale = 0.01;
      settings->flag[displaySettings::nodes] = false;
    }
    QRgb pixel(const vector3 &p) const {
      const vector3 w = view->projectToWidget(p);
      return image.pixel(int(std::lround(w.x())), int(std::lround(w.y())));
    }
    // Whether any pixel within r of the point's projection is not background.
    bool drawnNear(const vector3 &p, int r) const {
      const vector3 w = view->projectToWidget(p);
      for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy)
          if (!isBackground(
                  image.pixel(int(std::lround(w.x())) + dx, int(std::lround(w.y())) + dy)))
            return true;
      return false;
    }
    // Whether the green of label text shows within r of the point.
    bool greenNear(const vector3 &p, int r) const {
      const vector3 w = view->projectToWidget(p);
      for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy) {
          const QRgb c = image.pixel(int(std::lround(w.x())) + dx, int(std::lround(w.y())) + dy);
          if (qGreen(c) > qRed(c) + 30 && qGreen(c) > qBlue(c) + 30)
            return true;
        }
      return false;
    }
  };

private slots:
  void memberWithoutGroupInDefaultColour() {
    view_t v;
    v.member("M", v.node("A", vector3(-3, 0, 0)), v.node("B", vector3(3, 0, 0)));
    v.render(vector3(0, 0, -12), vector3(0, 0, 0));
    QVERIFY(!v.image.isNull());
    const QRgb c = v.pixel(vector3(1, 0, 0));
    QCOMPARE(qRed(c), 153);
    QCOMPARE(qGreen(c), 170);
    QCOMPARE(qBlue(c), 192);
    QVERIFY(isBackground(v.pixel(vector3(1, 1, 0))));
  }

  void sectionsOrLines_data() {
    QTest::addColumn<int>("quality");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("extruded");
    QTest::newRow("section scale 0") << 3 << 0.0 << false;
    QTest::newRow("render quality 2") << 2 << 1.0 << false;
    QTest::newRow("render quality 3") << 3 << 1.0 << true;
  }
  void sectionsOrLines() {
    QFETCH(int, quality);
    QFETCH(double, scale);
    QFETCH(bool, extruded);
    view_t v;
    v.boxMember();
    v.settings->setQuality(quality);
    v.settings->sectionScale = scale;
    v.render(vector3(0, 0, -12), vector3(0, 0, 0));
    // 0.3 m beside the axis lies inside a 1 m section, outside a line.
    QCOMPARE(!isBackground(v.pixel(vector3(1, 0.3, 0))), extruded);
    QVERIFY(!isBackground(v.pixel(vector3(1, 0, 0))));
  }

  // The lists a context compiled for a section shape go with the context:
  // a context made later at the same address would otherwise call their
  // numbers, which there name other lists (a label's pixels, another
  // view's scene) or none.
  void sectionShapeListsGoWithTheirContext() {
    view_t v;
    absSectionShape *box = v.boxMember();
    v.render(vector3(0, 0, -12), vector3(0, 0, 0));
    QVERIFY(!isBackground(v.pixel(vector3(1, 0.3, 0))));
    QVERIFY(box->displayLists.isEmpty());
  }

  // A member of a library I-section is shaded as the template's tube is:
  // both lit by the light at the eye, the faces turned to it in the member
  // colour, neither left in the dark of the ambient light alone.
  void librarySectionShadedAsTube_data() {
    QTest::addColumn<int>("flip");
    QTest::newRow("as it is") << 0;
    QTest::newRow("flipped about one axis") << 1;
    QTest::newRow("flipped about both") << 3;
  }
  void librarySectionShadedAsTube() {
    QFETCH(int, flip);
    view_t v;
    QVERIFY(v.doc.newFromDefault());
    auto *tube = static_cast<absSecType *>(
        v.doc.sectionTypeModel->findByName(QStringLiteral("Steel CHS 139.7x5.0")));
    auto *ub = static_cast<absSection *>(
        v.doc.sectionModel->findByName(QStringLiteral("GB-UB: UB 203x133x25")));
    QVERIFY(tube && ub && ub->shape && ub->material);
    QCOMPARE(ub->material->name(), QStringLiteral("GB: S355"));
    absSecType *rafter = v.doc.sectionTypeModel->createEntity(QStringLiteral("Rafter"));
    rafter->setSection(ub);
    rafter->setFlip(flip);
    memberAxis_t axis;
    axis.mode = memberAxis_t::modeY;
    const double ys[2] = {0.5, -0.5};
    absSecType *types[2] = {tube, rafter};
    for (int i = 0; i < 2; ++i) {
      objMember *m = v.member(QStringLiteral("M%1").arg(i),
                              v.node(QStringLiteral("A%1").arg(i), vector3(-2, ys[i], 0)),
                              v.node(QStringLiteral("B%1").arg(i), vector3(2, ys[i], 0)));
      m->setSectionType(types[i]);
      m->setAxis(axis);
    }
    v.settings->setQuality(3);
    v.settings->sectionScale = 1.0;
    v.render(vector3(0.3, 0.4, -4), vector3(0, 0, 0));
    // The mean colour of the drawn pixels along the middle of each member.
    auto mean = [&v](double y) {
      double sum[3] = {0, 0, 0};
      int n = 0;
      for (double x = -1.0; x <= 1.0; x += 0.05)
        for (double dy = -0.03; dy <= 0.03; dy += 0.03) {
          const QRgb c = v.pixel(vector3(x, y + dy, 0));
          if (isBackground(c))
            continue;
          sum[0] += qRed(c);
          sum[1] += qGreen(c);
          sum[2] += qBlue(c);
          ++n;
        }
      return n ? qRgb(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)) : qRgb(255, 255, 255);
    };
    const QRgb tubeColour = mean(ys[0]), sectionColour = mean(ys[1]);
    const QString seen = QStringLiteral("tube %1, I-section %2")
                             .arg(QColor(tubeColour).name(), QColor(sectionColour).name());
    QVERIFY2(!isBackground(tubeColour) && !isBackground(sectionColour), qPrintable(seen));
    // The tube's grey blue, lit.
    QVERIFY2(qBlue(tubeColour) > 120 && qBlue(tubeColour) > qRed(tubeColour), qPrintable(seen));
    for (int channel = 0; channel < 3; ++channel) {
      const int a = channel == 0   ? qRed(tubeColour)
                    : channel == 1 ? qGreen(tubeColour)
                                   : qBlue(tubeColour);
      const int b = channel == 0   ? qRed(sectionColour)
                    : channel == 1 ? qGreen(sectionColour)
                                   : qBlue(sectionColour);
      QVERIFY2(std::abs(a - b) <= 40, qPrintable(seen));
    }
  }

  void partlyShownGroupStipplesMembersAndHidesNodes_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("shown") << 2;
    QTest::newRow("partly shown") << 1;
  }
  void partlyShownGroupStipplesMembersAndHidesNodes() {
    QFETCH(int, state);
    view_t v;
    groupGroup *g = v.group("G");
    g->memberColour.setRgb(200, 0, 0, 255);
    g->nodeColour.setRgb(0, 0, 200, 255);
    objNode *a = v.node("A", vector3(-3, 0, 0)), *b = v.node("B", vector3(3, 0, 0));
    objNode *lone = v.node("Lone", vector3(0, 2, 0));
    for (objNode *n : {a, b, lone})
      n->joinGroup(g);
    v.member("M", a, b)->joinGroup(g);
    v.settle();
    v.setGroupState(g, state);
    v.render(vector3(0, 0, -12), vector3(0, 0, 0));
    const vector3 from = v.view->projectToWidget(vector3(-2, 0, 0));
    const vector3 to = v.view->projectToWidget(vector3(2, 0, 0));
    const int row = int(std::lround(from.y()));
    int drawn = 0, total = 0;
    for (int x = int(std::min(from.x(), to.x())); x <= int(std::max(from.x(), to.x())); ++x) {
      ++total;
      drawn += isBackground(v.image.pixel(x, row)) ? 0 : 1;
    }
    if (state == 2)
      QCOMPARE(drawn, total);
    else
      QVERIFY2(drawn > total / 4 && drawn < total * 3 / 4, qPrintable(QString::number(drawn)));
    QCOMPARE(v.drawnNear(lone->computedPosition(), 1), state == 2);
  }

  void nodeLoadArrowAndLabel() {
    view_t v;
    objNodeLoad *load = v.redLoadAtTheOrigin();
    v.settings->flag[displaySettings::labelLoads] = true;
    // Seen from +x at 4 m: the z axis runs across the picture.
    v.render(vector3(4, 0, 0), vector3(0, 0, -0.5));
    // The shaft: 1 m long, ending at the node.
    QVERIFY(!isBackground(v.pixel(vector3(0, 0, -0.6))));
    QVERIFY(isBackground(v.pixel(vector3(0, 0, -1.15))));
    QVERIFY(isBackground(v.pixel(vector3(0, 0, 0.15))));
    // The head, a third of a metre long, widens away from the node.
    QVERIFY(!isBackground(v.pixel(vector3(0, 0.08, -0.25))));
    QVERIFY(isBackground(v.pixel(vector3(0, 0.08, -0.6))));
    // The Fz label at the tail, none for the zero components.
    QVERIFY(load->valueLabel(2).valid());
    QVERIFY(!load->valueLabel(0).valid() && !load->valueLabel(5).valid());
    QVERIFY(v.greenNear(vector3(0, 0, -1.0), 12));
    QVERIFY(!v.greenNear(vector3(0, 0, 0), 12));
  }

  void headDetailFollowsTheView_data() {
    QTest::addColumn<vector3>("eye");
    QTest::addColumn<vector3>("target");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest"); // slices; -1: the full count
    QTest::newRow("near: whole") << vector3(4, 0, 0) << vector3(0, 0, -0.5) << -1 << -1;
    QTest::newRow("a few pixels: few") << vector3(30, 0, 0) << vector3(0, 0, -0.5) << 1 << 12;
    QTest::newRow("hidden by its shaft") << vector3(150, 0, 0) << vector3(0, 0, -0.5) << 0 << 0;
    QTest::newRow("off screen") << vector3(4, 0, 0) << vector3(0, 8, 0) << 0 << 0;
    QTest::newRow("behind the eye") << vector3(4, 0, 0) << vector3(8, 0, 0) << 0 << 0;
  }
  void headDetailFollowsTheView() {
    // The head of a 1 m arrow, its lists compiled far away, then painted
    // from the lists alone at each eye: as many slices as its size on
    // screen needs, none where nobody could see it.
    QFETCH(vector3, eye);
    QFETCH(vector3, target);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    view_t v;
    objNode *n = v.node("N", vector3(0, 0, 0));
    n->joinGroup(v.group("G"));
    groupLoadcase *lc = v.loadcase("LC");
    lc->nodeLoadColour.setRgb(255, 0, 0, 255);
    v.nodeLoad("L", n, lc, vector3(0, 0, 10000));
    v.settings->loadScale = 0.01;
    v.settings->flag[displaySettings::nodes] = false;
    v.render(vector3(150, 0, 0), vector3(0, 0, -0.5));
    const glyphBatches_t &glyphs = v.view->renderDetail.glyphs;
    QCOMPARE(glyphs.headsDrawn(), std::size_t(0));
    const unsigned int generation = v.view->listsGeneration();
    const QSize size(300, 300);
    offscreenRenderer off;
    QVERIFY(off.begin(size));
    v.view->regenerateAll = false;
    off.setUp(v.view.get(), size);
    v.vp.distance = float((target - eye).length());
    v.view->setView(eye, target);
    off.paint(v.view.get());
    v.image = off.done().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(v.view->listsGeneration(), generation);
    const int full = v.settings->circleSegments();
    const int slices = int(glyphs.headTriangles());
    QVERIFY2(slices >= (lowest < 0 ? full : lowest) && slices <= (highest < 0 ? full : highest),
             qPrintable(QString::number(slices)));
    QCOMPARE(glyphs.headsDrawn(), std::size_t(slices > 0 ? 1 : 0));
    if (lowest < 0) {
      // Drawn where the head widens away from the node, off its shaft.
      QVERIFY(!isBackground(v.pixel(vector3(0, 0.08, -0.25))));
      QVERIFY(isBackground(v.pixel(vector3(0, 0.08, -0.6))));
      // What the paint made goes when the program settles; the next paint
      // makes it again.
      const QImage first = v.image;
      v.view->renderDetail.glyphs.releaseMade();
      QCOMPARE(glyphs.headTriangles(), std::size_t(0));
      QVERIFY(off.begin(size));
      v.view->regenerateAll = false;
      off.setUp(v.view.get(), size);
      off.paint(v.view.get());
      QCOMPARE(off.done().convertToFormat(QImage::Format_ARGB32), first);
      QCOMPARE(int(glyphs.headTriangles()), slices);
    }
  }

  void selectedLoadHeadsAsWholeCones_data() {
    QTest::addColumn<vector3>("eye");
    QTest::addColumn<int>("differing"); // pixels at most
    QTest::newRow("near: whole") << vector3(4, 0, 0) << 0;
    QTest::newRow("a few pixels") << vector3(30, 0, 0) << 0;
    QTest::newRow("far") << vector3(150, 0, 0) << 0;
    QTest::newRow("tip side, few pixels") << vector3(25, 8, 12) << 0;
    QTest::newRow("base side, near") << vector3(5, 2, -4) << 0;
    QTest::newRow("base side, few pixels") << vector3(25, -8, -12) << 0;
  }
  void selectedLoadHeadsAsWholeCones() {
    // A selected load's highlight with its head made at the paint, against
    // the picture of the whole cone compiled into the highlight list.
    QFETCH(vector3, eye);
    QFETCH(int, differing);
    view_t v;
    objNodeLoad *load = v.redLoadAtTheOrigin();
    v.doc.selectList({load});
    const vector3 target(0, 0, -0.5);
    v.render(eye, target);
    const QImage made = v.image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(v.view->renderDetail.selectedHeads.headsDrawn(), std::size_t(1));
    v.afterSetup = [&v] { v.view->renderDetail.wholeSelectedHeads = true; };
    v.render(eye, target);
    const QImage whole = v.image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(v.view->renderDetail.selectedHeads.headsDrawn(), std::size_t(0));
    int differ = 0, crimson = 0;
    for (int y = 0; y < made.height(); ++y)
      for (int x = 0; x < made.width(); ++x) {
        differ += made.pixel(x, y) != whole.pixel(x, y);
        crimson += qRed(whole.pixel(x, y)) > 150 && qBlue(whole.pixel(x, y)) > 20 &&
                   qGreen(whole.pixel(x, y)) < 100;
      }
    QVERIFY(crimson > 0);
    QVERIFY2(differ <= differing, qPrintable(QString::number(differ)));
  }

  void glyphsInPiecesAsWhole_data() {
    QTest::addColumn<int>("part"); // primitives drawn between flushes; 0: as the view has it
    QTest::addColumn<int>("run");  // heads made on the thread pool together; 0: likewise
    QTest::newRow("drawn one by one") << 1 << 0;
    QTest::newRow("drawn in parts of 7") << 7 << 0;
    QTest::newRow("made in runs of 3") << 0 << 3;
    // Every pool thread held by a long job (as the section property
    // generator holds one): the runs go on without it.
    QTest::newRow("made in runs of 3, the pool busy") << 0 << -3;
  }
  void glyphsInPiecesAsWhole() {
    // Loads every way, in a translucent and an opaque case, near and far:
    // their shafts and heads handed to the driver in small flushed parts,
    // or made in small runs on the thread pool, give the picture of one
    // part and one run.
    QFETCH(int, part);
    QFETCH(int, run);
    const bool busyPool = run < 0;
    run = std::abs(run);
    view_t v;
    v.loadsEveryWay(3);
    v.render(vector3(16, -12, -24), vector3(0, 0, 0));
    const QImage whole = v.image.convertToFormat(QImage::Format_RGB32);
    const glyphBatches_t &wholeGlyphs = v.view->renderDetail.glyphs;
    QVERIFY(wholeGlyphs.headsDrawn() > 20 && wholeGlyphs.lines() > 20);
    const std::size_t heads = wholeGlyphs.headsDrawn(), triangles = wholeGlyphs.headTriangles();
    v.afterSetup = [&v, part, run] {
      glyphBatches_t &glyphs = v.view->renderDetail.glyphs;
      if (part > 0)
        glyphs.setPartSize(std::size_t(part));
      if (run > 0)
        glyphs.setRunSize(std::size_t(run));
    };
    QSemaphore hold;
    std::atomic<int> heldTooLong{0};
    QThreadPool *pool = QThreadPool::globalInstance();
    if (busyPool)
      for (int t = 0; t < pool->maxThreadCount(); ++t)
        pool->start([&] {
          if (!hold.tryAcquire(1, 60000))
            ++heldTooLong;
        });
    v.render(vector3(16, -12, -24), vector3(0, 0, 0));
    if (busyPool) {
      hold.release(pool->maxThreadCount());
      pool->waitForDone();
      QCOMPARE(heldTooLong.load(), 0);
    }
    const QImage parts = v.image.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(v.view->renderDetail.glyphs.headsDrawn(), heads);
    QCOMPARE(v.view->renderDetail.glyphs.headTriangles(), triangles);
    int differ = 0, drawn = 0;
    for (int y = 0; y < whole.height(); ++y)
      for (int x = 0; x < whole.width(); ++x) {
        differ += whole.pixel(x, y) != parts.pixel(x, y);
        drawn += !isBackground(whole.pixel(x, y));
      }
    QVERIFY(drawn > 1000);
    QCOMPARE(differ, 0);
  }

  void headsLitOneSidedAsTwoSided_data() {
    QTest::addColumn<vector3>("eye");
    QTest::newRow("near, into the cones") << vector3(3, -2, -5);
    QTest::newRow("near, tip side") << vector3(4, 3, 6);
    QTest::newRow("across the axes") << vector3(7, 0.5, 0.3);
    QTest::newRow("far: a few pixels") << vector3(30, -20, 25);
  }
  void headsLitOneSidedAsTwoSided() {
    // Loads every way, translucent and opaque, their heads lit with the
    // back facets' normals turned, against the driver's two-sided lighting
    // of the same triangles: not a pixel differs.
    QFETCH(vector3, eye);
    view_t v;
    v.loadsEveryWay(2);
    v.render(eye, vector3(0, 0, 0));
    const QImage oneSided = v.image.convertToFormat(QImage::Format_RGB32);
    QVERIFY(v.view->renderDetail.glyphs.headsOneSided());
    QVERIFY(v.view->renderDetail.glyphs.headsDrawn() > 20);
    v.afterSetup = [&v] { v.view->renderDetail.glyphs.setTwoSidedHeads(true); };
    v.render(eye, vector3(0, 0, 0));
    const QImage twoSided = v.image.convertToFormat(QImage::Format_RGB32);
    QVERIFY(!v.view->renderDetail.glyphs.headsOneSided());
    int differ = 0, drawn = 0;
    for (int y = 0; y < oneSided.height(); ++y)
      for (int x = 0; x < oneSided.width(); ++x) {
        differ += oneSided.pixel(x, y) != twoSided.pixel(x, y);
        drawn += !isBackground(twoSided.pixel(x, y));
      }
    QVERIFY(drawn > 1000);
    QCOMPARE(differ, 0);
  }

  void eachLoadcaseDrawsItsColour() {
    // Loads of three cases side by side, each case's shafts and heads in
    // its own colour: red, blue, and the translucent green of no case.
    view_t v;
    groupGroup *g = v.group("G");
    groupLoadcase *red = v.loadcase("Red"), *blue = v.loadcase("Blue");
    red->nodeLoadColour.setRgb(255, 0, 0, 255);
    blue->nodeLoadColour.setRgb(0, 0, 255, 255);
    groupLoadcase *cases[3] = {red, blue, nullptr};
    for (int i = 0; i < 3; ++i) {
      objNode *n = v.node(QStringLiteral("N%1").arg(i), vector3(0, 1.5 * (i - 1), 0));
      n->joinGroup(g);
      v.nodeLoad(QStringLiteral("L%1").arg(i), n, cases[i], vector3(0, 0, 10000));
    }
    v.settings->loadScale = 0.01;
    v.settings->flag[displaySettings::nodes] = false;
    v.render(vector3(6, 0, 0), vector3(0, 0, -0.5));
    const auto dominant = [](QRgb c) {
      const int rgb[3] = {qRed(c), qGreen(c), qBlue(c)};
      for (int k = 0; k < 3; ++k)
        if (rgb[k] > rgb[(k + 1) % 3] + 40 && rgb[k] > rgb[(k + 2) % 3] + 40)
          return k;
      return -1;
    };
    const int expected[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
      const double y = 1.5 * (i - 1);
      QCOMPARE(dominant(v.pixel(vector3(0, y, -0.7))), expected[i]);         // shaft
      QCOMPARE(dominant(v.pixel(vector3(0, y + 0.08, -0.25))), expected[i]); // head
    }
  }

  void shaftsShareTheirPoints_data() {
    QTest::addColumn<QList<vector3>>("forces");  // one load each, at one node
    QTest::addColumn<QList<vector3>>("moments"); // beside the forces
    QTest::addColumn<bool>("twoCases");          // loads alternate between two cases
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("points"); // -1: an arc of the full slice count
    const vector3 z(0, 0, 10000);
    QTest::newRow("three components")
        << QList<vector3>{vector3(10000, 10000, 10000)} << QList<vector3>{} << false << 3 << 4;
    QTest::newRow("two loads, one case")
        << QList<vector3>{z, z * 4.0} << QList<vector3>{} << false << 2 << 3;
    QTest::newRow("two loads, two cases")
        << QList<vector3>{z, z * 4.0} << QList<vector3>{} << true << 2 << 4;
    QTest::newRow("moment arc") << QList<vector3>{} << QList<vector3>{vector3(0, 0, 40000)} << false
                                << -1 << -1;
  }
  void shaftsShareTheirPoints() {
    // Lines meeting at a point of one colour take one vertex there: the
    // node of a load's components and of a case's loads, an arc's joints.
    view_t v;
    objNode *n = v.node("N", vector3(0, 0, 0));
    n->joinGroup(v.group("G"));
    groupLoadcase *cases[2] = {v.loadcase("A"), v.loadcase("B")};
    cases[0]->nodeLoadColour.setRgb(255, 0, 0, 255);
    cases[1]->nodeLoadColour.setRgb(0, 0, 255, 255);
    QFETCH(QList<vector3>, forces);
    QFETCH(QList<vector3>, moments);
    QFETCH(bool, twoCases);
    QFETCH(int, lines);
    QFETCH(int, points);
    int made = 0;
    for (const vector3 &f : forces) {
      v.nodeLoad(QStringLiteral("F%1").arg(made), n, cases[twoCases ? made % 2 : 0], f);
      ++made;
    }
    for (const vector3 &m : moments)
      v.nodeLoad(QStringLiteral("M%1").arg(made++), n, cases[0], vector3())->setMoment(m);
    v.settings->loadScale = 0.01;
    v.settings->flag[displaySettings::nodes] = false;
    v.render(vector3(5, 3, -4), vector3(0, 0, -0.5));
    const glyphBatches_t &glyphs = v.view->renderDetail.glyphs;
    if (points < 0) {
      // From the node to the arc's start, then one line per slice.
      const int slices = v.settings->circleSegments();
      lines = slices + 1;
      points = slices + 2;
    }
    QCOMPARE(int(glyphs.lines()), lines);
    QCOMPARE(int(glyphs.linePoints()), points);
    if (!forces.isEmpty()) {
      QVERIFY(!isBackground(v.pixel(vector3(0, 0, -0.7))));
      QVERIFY(isBackground(v.pixel(vector3(0, 0, 0.7))));
    }
  }

  void shaftsShadedAsTheDriverLightsThem_data() {
    QTest::addColumn<int>("run"); // points; 0: as the view has it (one run here)
    QTest::newRow("one run") << 0;
    QTest::newRow("runs of 7 points") << 7;
  }
  void shaftsShadedAsTheDriverLightsThem() {
    // The shafts' shade is worked out beside the driver's lighting (in runs
    // of points on the thread pool); with a second, dark light on, the
    // driver lights them itself. Seen in perspective from near (the
    // specular term changes across the picture), both pictures agree to the
    // rounding of a channel.
    QFETCH(int, run);
    view_t v;
    groupGroup *g = v.group("G");
    groupLoadcase *lc = v.loadcase("LC");
    lc->nodeLoadColour.setRgb(200, 60, 20, 255);
    for (int i = 0; i < 25; ++i) {
      objNode *n =
          v.node(QStringLiteral("N%1").arg(i), vector3(0, 1.2 * (i % 5 - 2), 1.2 * (i / 5 - 2)));
      n->joinGroup(g);
      const vector3 force = i % 3 == 0   ? vector3(0, 0, 10000)
                            : i % 3 == 1 ? vector3(0, 10000, 0)
                                         : vector3(10000, 0, 10000);
      v.nodeLoad(QStringLiteral("L%1").arg(i), n, lc, force);
    }
    if (run > 0)
      v.afterSetup = [&v, run] { v.view->renderDetail.glyphs.setRunSize(std::size_t(run)); };
    v.settings->loadScale = 0.01;
    v.settings->flag[displaySettings::nodes] = false;
    v.settings->flag[displaySettings::members] = false;
    v.render(vector3(4, 1, -2), vector3(0, 0, 0));
    const QImage shaded = v.image;
    v.afterSetup = [] { glEnable(GL_LIGHT1); };
    v.render(vector3(4, 1, -2), vector3(0, 0, 0));
    const QImage lit = v.image;
    QVERIFY(v.view->renderDetail.glyphs.linePoints() > 5 * 7);
    QCOMPARE(shaded.size(), lit.size());
    int drawn = 0, largest = 0;
    for (int y = 0; y < lit.height(); ++y)
      for (int x = 0; x < lit.width(); ++x) {
        const QRgb a = shaded.pixel(x, y), b = lit.pixel(x, y);
        drawn += isBackground(b) ? 0 : 1;
        largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
      }
    QVERIFY(drawn > 500);
    QVERIFY2(largest <= 1, qPrintable(QString::number(largest)));
  }

  void loadsOfOneValueShareOneLabelImage() {
    // Eight loads of two values: two images and two lists of their pixels,
    // every label still drawn, and the lists gone with the context.
    view_t v;
    groupGroup *g = v.group("G");
    groupLoadcase *lc = v.loadcase("LC");
    lc->nodeLoadColour.setRgb(255, 0, 0, 255);
    std::vector<objNodeLoad *> loads;
    for (int i = 0; i < 8; ++i) {
      objNode *n = v.node(QStringLiteral("N%1").arg(i), vector3(0, 0.6 * i - 2.1, 0));
      n->joinGroup(g);
      loads.push_back(
          v.nodeLoad(QStringLiteral("L%1").arg(i), n, lc, vector3(0, 0, i % 2 ? 10000 : 40000)));
    }
    v.settings->loadScale = 0.01;
    v.settings->flag[displaySettings::nodes] = false;
    v.settings->flag[displaySettings::labelLoads] = true;
    const int listsBefore = glPixelList_t::liveCount();
    v.render(vector3(10, 0, -1), vector3(0, 0, -1));
    QCOMPARE(v.pixelListsInPaint, listsBefore + 2);
    QCOMPARE(glPixelList_t::liveCount(), listsBefore);
    QCOMPARE(v.view->sharedLabelCount(), 2);
    for (int i = 0; i < 8; ++i) {
      const glImage_t &label = loads[std::size_t(i)]->valueLabel(2);
      QVERIFY(label.valid());
      QCOMPARE(label.pixelsKey(), loads[std::size_t(i % 2)]->valueLabel(2).pixelsKey());
      const double tail = i % 2 ? -1.0 : -2.0;
      QVERIFY2(v.greenNear(vector3(0, 0.6 * i - 2.1, tail), 6), qPrintable(QString::number(i)));
    }
    QVERIFY(loads[0]->valueLabel(2).pixelsKey() != loads[1]->valueLabel(2).pixelsKey());
  }

  void momentArrowCirclesItsAxis_data() {
    QTest::addColumn<int>("axis");
    QTest::newRow("about x") << 0;
    QTest::newRow("about y") << 1;
    QTest::newRow("about z") << 2;
  }
  void momentArrowCirclesItsAxis() {
    // A quarter circle of radius size / 4.14 in the plane across the
    // moment's axis, seen along that axis.
    QFETCH(int, axis);
    view_t v;
    objNode *n = v.node("N", vector3(0, 0, 0));
    n->joinGroup(v.group("G"));
    vector3 moment;
    moment[axis] = 40000; // 2 m at the load scale: a radius of 0.483 m
    v.nodeLoad("L", n, v.loadcase("LC"), vector3())->setMoment(moment);
    v.settings->loadScale = 0.01;
    v.settings->flag[displaySettings::nodes] = false;
    vector3 eye(0.3, 0.2, 0.1);
    eye[axis] = 4;
    v.render(eye, vector3());
    vector3 u, w;
    u[(axis + 1) % 3] = 1;
    w[(axis + 2) % 3] = 1;
    const double r = 2.0 / 4.141593;
    int onCircle = 0, outside = 0;
    for (int k = 0; k < 36; ++k) {
      const double a = k * 10.0 * 3.14159265358979323846 / 180.0;
      const vector3 dir = u * std::cos(a) + w * std::sin(a);
      onCircle += v.drawnNear(dir * r, 2) ? 1 : 0;
      outside += v.drawnNear(dir * (1.6 * r), 2) ? 1 : 0;
    }
    // A quarter turn covers about nine of the 36 directions.
    QVERIFY2(onCircle >= 7 && onCircle <= 13, qPrintable(QString::number(onCircle)));
    QCOMPARE(outside, 0);
  }

  void smallLoadHasNoLabel() {
    view_t v;
    objNode *n = v.node("N", vector3(0, 0, 0));
    n->joinGroup(v.group("G"));
    objNodeLoad *load = v.nodeLoad("L", n, v.loadcase("LC"), vector3(0, 0, 4));
    v.settings->flag[displaySettings::labelLoads] = true;
    v.render(vector3(4, 0, 0), vector3(0, 0, 0));
    for (int slot = 0; slot < 6; ++slot)
      QVERIFY(!load->valueLabel(slot).valid());
  }

  void labelText_data() {
    QTest::addColumn<double>("kN");
    QTest::addColumn<QString>("text");
    QTest::newRow("10 kN") << 10.0 << "10.00";
    QTest::newRow("negative") << -2.345 << "-2.35";
  }
  void labelText() {
    QFETCH(double, kN);
    QFETCH(QString, text);
    QCOMPARE(valueLabelText(kN), text);
  }

  void stippleOfDashPattern_data() {
    QTest::addColumn<QList<double>>("pattern");
    QTest::addColumn<double>("pixelsPerMm");
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("bits");
    QTest::newRow("half mm dashes at 4 px/mm") << QList<double>{0.5, 0.5} << 4.0 << 1 << 0x3333;
    QTest::newRow("50 px long") << QList<double>{5.0, 5.0} << 5.0 << 3 << 0x00FF;
    QTest::newRow("40 px long: halves to even") << QList<double>{4.0, 4.0} << 5.0 << 2 << 0x00FF;
    QTest::newRow("dash gap dash gap") << QList<double>{2.0, 1.0, 1.0, 4.0} << 2.0 << 1 << 0x00CF;
  }
  void stippleOfDashPattern() {
    QFETCH(QList<double>, pattern);
    QFETCH(double, pixelsPerMm);
    QFETCH(int, factor);
    QFETCH(int, bits);
    double sum = 0;
    for (double l : pattern)
      sum += l;
    const lineStipple_t s = lineStippleFor(pattern, sum, pixelsPerMm);
    QCOMPARE(s.factor, factor);
    QCOMPARE(int(s.pattern), bits);
  }
};

ORMO_TEST(tst_scenerender)
#include "tst_scenerender.moc"
