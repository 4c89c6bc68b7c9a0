// The paint cycle of a world view: the order of its requests, which lists a
// paint compiles again, and what reaches the pixels (letterbox, triad, fog
// and clipping, a picture without alpha).

#include "models/displaysettings.h"
#include "ormotest.h"
#include "world/offscreen.h"
#include "world/worldwidget.h"

#include <GL/gl.h>
#include <memory>

namespace {
// Records every request a view makes, by name.
struct recorder_t {
  QStringList calls;
  void attach(worldWidget *w) {
    QObject::connect(w, &worldWidget::signal_worldContextSetup, w, [this] { calls << "setup"; });
    QObject::connect(w, &worldWidget::signal_worldGenerateRender, w,
                     [this] { calls << "generate"; });
    QObject::connect(w, &worldWidget::signal_worldRenderDetermine, w,
                     [this] { calls << "determine"; });
    QObject::connect(w, &worldWidget::signal_worldRenderScene, w, [this] { calls << "scene"; });
    QObject::connect(w, &worldWidget::signal_worldRenderModes, w, [this] { calls << "modes"; });
    QObject::connect(w, &worldWidget::signal_worldRenderLabels, w, [this] { calls << "labels"; });
    QObject::connect(w, &worldWidget::signal_worldRenderHighlights, w,
                     [this] { calls << "highlights"; });
    QObject::connect(w, &worldWidget::signal_worldPick, w, [this] { calls << "pick"; });
    QObject::connect(w, &worldWidget::signal_worldRenderRealtime, w,
                     [this] { calls << "realtime"; });
    QObject::connect(w, &worldWidget::signal_worldRenderOverlay, w, [this] { calls << "overlay"; });
  }
};

const QStringList allLists = {"setup", "generate", "determine",  "scene",
                              "modes", "labels",   "highlights", "pick"};
const QStringList paintPasses = {"setup", "realtime", "overlay"};

// A red square across the view at the given distance ahead of the eye.
void drawWallAt(worldWidget *w, double z, float alpha = 1) {
  w->renderDetail.glState.setLighting(false);
  w->renderDetail.glState.setColour(1, 0, 0, alpha);
  glBegin(GL_QUADS);
  glVertex3d(-500, -500, z);
  glVertex3d(500, -500, z);
  glVertex3d(500, 500, z);
  glVertex3d(-500, 500, z);
  glEnd();
}

bool near(QRgb c, int r, int g, int b) {
  return std::abs(qRed(c) - r) <= 3 && std::abs(qGreen(c) - g) <= 3 && std::abs(qBlue(c) - b) <= 3;
}
} // namespace

class tst_worldpaint : public QObject {
  Q_OBJECT
  viewpoint_t vp;
  std::unique_ptr<displaySettings> settings;

  std::unique_ptr<worldWidget> makeView() {
    vp = viewpoint_t();
    vp.distance = 10; // a placed view: no reset is queued
    settings = std::make_unique<displaySettings>(displaySettings::sources_t(), false);
    auto w = std::make_unique<worldWidget>(&vp, settings.get(), true);
    w->resize(200, 150);
    return w;
  }
  // Records the view's passes, shows it and waits for its first paint; the
  // record starts empty after it.
  static bool firstPainted(worldWidget *w, recorder_t &r) {
    r.attach(w);
    w->active = true;
    w->show();
    if (!QTest::qWaitForWindowExposed(w) ||
        !QTest::qWaitFor([&r] { return r.calls.contains("realtime"); }))
      return false;
    r.calls.clear();
    return true;
  }

private slots:
  void firstPaintOrder() {
    auto w = makeView();
    recorder_t r;
    r.attach(w.get());
    w->active = true;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(r.calls.contains("realtime"));
    // The first paint compiles all five lists once (set-up in the view's
    // own context leaves that to it) and then paints.
    QCOMPARE(r.calls.mid(0, 11), allLists + paintPasses);
    QCOMPARE(w->listsGeneration(), 1u);
  }

  // A step of the animation time compiles the modes list alone; a full
  // regeneration in the same paint takes it along.
  void timeStepRecompilesOnlyTheModes() {
    auto w = makeView();
    recorder_t r;
    QVERIFY(firstPainted(w.get(), r));
    emit settings->signal_timeChanged();
    QTRY_VERIFY(r.calls.contains("realtime"));
    QCOMPARE(r.calls, QStringList{"modes"} + paintPasses);
    r.calls.clear();
    emit settings->signal_timeChanged();
    w->slot_forceRegenerate();
    QTRY_VERIFY(r.calls.contains("realtime"));
    QCOMPARE(r.calls, allLists + paintPasses);
    QVERIFY(!w->regenerateModes);
  }

  void highlightsAloneRecompileOnlyTheirList() {
    auto w = makeView();
    recorder_t r;
    QVERIFY(firstPainted(w.get(), r));
    w->slot_regenerateHighlights();
    QTRY_VERIFY(r.calls.contains("realtime"));
    QCOMPARE(r.calls, QStringList{"highlights"} + paintPasses);
    r.calls.clear();
    w->slot_regenerateHighlights();
    w->slot_forceRegenerate(); // all five in one paint, and both flags cleared
    QTRY_VERIFY(r.calls.contains("realtime"));
    QCOMPARE(r.calls, allLists + paintPasses);
    QVERIFY(!w->regenerateAll && !w->regenerateHighlights);
    r.calls.clear();
    w->highlightsShown = false; // no overlay while the highlights are hidden
    w->slot_updateGL();
    QTRY_VERIFY(r.calls.contains("realtime"));
    QCOMPARE(r.calls, QStringList({"setup", "realtime"}));
  }

  void inactiveViewRegeneratesAtItsNextPaint() {
    auto w = makeView();
    recorder_t r;
    r.attach(w.get());
    w->active = true;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(r.calls.contains("realtime"));
    w->active = false;
    r.calls.clear();
    settings->zoomScale = 2; // a settings change reaches the view
    settings->postSettingsUpdate();
    QCoreApplication::sendPostedEvents(settings.get(), 0);
    w->slot_updateGL();
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
    QCOMPARE(r.calls, QStringList());
    QVERIFY(w->regenerateAll);
    w->active = true;
    w->slot_updateGL();
    QTRY_VERIFY(r.calls.contains("realtime"));
    QCOMPARE(r.calls, allLists + paintPasses);
  }

  // A settings notice that arrives after a paint which compiled the lists
  // with the change asks for nothing more; a later change compiles again.
  void settingsNoticeAlreadyDrawn() {
    auto w = makeView();
    recorder_t r;
    QVERIFY(firstPainted(w.get(), r));
    w->slot_forceRegenerate();
    settings->fogDistance = 50;
    settings->postSettingsUpdate();
    QTRY_VERIFY(r.calls.contains("realtime"));
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
    QCOMPARE(r.calls, allLists + paintPasses);
    QVERIFY(!w->regenerateAll);
    r.calls.clear();
    settings->postSettingsUpdate();
    QTRY_VERIFY(r.calls.contains("realtime"));
    QCOMPARE(r.calls, allLists + paintPasses);
  }

  void letterboxStrips() {
    auto w = makeView();
    w->triadShown = false;
    w->letterbox = true;
    w->setPaper(297, 210); // landscape: strips left and right of a 400 x 200 view
    offscreenRenderer off;
    const QImage image = off.render(w.get(), QSize(400, 200));
    QVERIFY(!image.isNull());
    const int fitted = int(200 * 297.0 / 210.0), margin = (400 - fitted) / 2;
    QCOMPARE(margin, 59);
    for (int y : {0, 100, 199}) {
      QVERIFY(near(image.pixel(0, y), 204, 204, 204));
      QVERIFY(near(image.pixel(margin - 1, y), 204, 204, 204));
      QVERIFY(near(image.pixel(margin, y), 255, 255, 255));
      QVERIFY(near(image.pixel(margin + fitted - 1, y), 255, 255, 255));
      QVERIFY(near(image.pixel(margin + fitted, y), 204, 204, 204));
      QVERIFY(near(image.pixel(399, y), 204, 204, 204));
    }
  }

  void triadPosition_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("inset");
    QTest::newRow("96") << 96 << 63; // 0.66 inch: 63.36 pixels
    QTest::newRow("300") << 300 << 198;
  }
  void triadPosition() {
    QFETCH(int, dpi);
    QFETCH(int, inset);
    auto w = makeView();
    w->setView(vector3(0, 0, 10), vector3(0, 0, 0)); // from +Z: X runs right
    offscreenRenderer off;
    const QImage image = off.render(w.get(), QSize(400, 300), dpi);
    QVERIFY(!image.isNull());
    QCOMPARE(w->triadOrigin(), QPoint(inset, 300 - inset));
    // The origin's disc is drawn there (its rows counted from the top).
    QVERIFY(!near(image.pixel(inset, 300 - inset), 255, 255, 255));
    QVERIFY(near(image.pixel(399, 0), 255, 255, 255));
    // The axes are 12 mm long on the rendered picture: the X label lies that
    // far to the right of the origin (give or take the label's own size).
    const int axis = int(12 / 25.4 * dpi);
    QVERIFY(std::abs(w->triadLabelPoints()[0].x() - inset - axis) <= axis / 2 + 4);
  }

  // The view's picture is opaque, as the screen shows it: translucent
  // drawing leaves no alpha behind, which a copy of the picture (a grab of
  // the main window, a capture) would take for premultiplied colours that
  // overflow, pale green turned dark blue.
  void translucentDrawingLeavesThePictureOpaque() {
    auto w = makeView();
    w->triadShown = false;
    w->setView(vector3(0, 0, 0), vector3(0, 0, 10));
    connect(w.get(), &worldWidget::signal_worldRenderScene, w.get(),
            [](worldWidget *view) { drawWallAt(view, 5, 0.5f); });
    int alpha = -1;
    connect(w.get(), &worldWidget::signal_worldRenderRealtime, w.get(), [&alpha] {
      GLint at[4] = {};
      glGetIntegerv(GL_VIEWPORT, at);
      GLubyte rgba[4] = {};
      glReadPixels(at[0] + at[2] / 2, at[1] + at[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      alpha = rgba[3];
    });
    recorder_t r;
    QVERIFY(firstPainted(w.get(), r));
    QCOMPARE(alpha, 255);
    // Grabbed twice in a row, as a screenshot grabs the window.
    for (int i = 0; i < 2; ++i) {
      const QRgb c = w->grab().toImage().pixel(100, 75);
      QVERIFY2(near(c, 255, 127, 127), qPrintable(QColor(c).name()));
    }
  }

  void fogAndClipping_data() {
    QTest::addColumn<int>("quality");
    QTest::addColumn<double>("visibility");
    QTest::addColumn<int>("fogDepth");
    QTest::addColumn<double>("wall");
    QTest::addColumn<QColor>("seen");
    const QColor red(255, 0, 0), fog(239, 239, 239), white(255, 255, 255);
    // Fog from 27 m to 33 m for a 30 m visibility and a fog depth of 1.
    QTest::newRow("fog, before") << 3 << 30.0 << 1 << 20.0 << red;
    QTest::newRow("fog, halfway") << 3 << 30.0 << 1 << 30.0 << QColor(247, 119, 119);
    QTest::newRow("fog, beyond") << 3 << 30.0 << 1 << 40.0 << fog;
    QTest::newRow("clip, inside") << 2 << 30.0 << 1 << 29.0 << red;
    QTest::newRow("clip, beyond") << 2 << 30.0 << 1 << 31.0 << white;
    QTest::newRow("no fog depth clips") << 3 << 30.0 << 0 << 31.0 << white;
    QTest::newRow("far visibility") << 3 << 100.0 << 1 << 200.0 << red;
  }
  void fogAndClipping() {
    QFETCH(int, quality);
    QFETCH(double, visibility);
    QFETCH(int, fogDepth);
    QFETCH(double, wall);
    QFETCH(QColor, seen);
    auto w = makeView();
    w->triadShown = false;
    w->setView(vector3(0, 0, 0), vector3(0, 0, 10)); // looking along +z from the origin
    settings->setQuality(quality);
    settings->fogDistance = visibility;
    settings->fogCutoff = fogDepth;
    connect(w.get(), &worldWidget::signal_worldRenderScene, w.get(),
            [wall](worldWidget *view) { drawWallAt(view, wall); });
    offscreenRenderer off;
    const QImage image = off.render(w.get(), QSize(64, 64));
    QVERIFY(!image.isNull());
    const QRgb c = image.pixel(32, 32);
    QVERIFY2(near(c, seen.red(), seen.green(), seen.blue()),
             qPrintable(QColor(c).name() + " for " + seen.name()));
  }
};

ORMO_TEST(tst_worldpaint)
#include "tst_worldpaint.moc"
