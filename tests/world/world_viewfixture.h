#pragma once
// A document shown in a real view under the X server: its paints are read
// back as pictures and its picks go through the real pick passes.

#include "world/worldwidget.h"
#include "world_modelfixture.h"

#include <QTest>
#include <cmath>
#include <functional>

struct shownViewFixture : worldModelFixture {
  viewpoint_t vp;
  worldScene scene{&doc};
  std::unique_ptr<worldWidget> view;
  QImage image;

  static bool isBackground(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }

  // Shows the document seen from the eye towards the target and paints it.
  bool show(const vector3 &eye, const vector3 &target, const QSize &size = QSize(300, 300)) {
    settle();
    vp.distance = float((target - eye).length());
    view = std::make_unique<worldWidget>(&vp, settings.get(), true);
    view->setView(eye, target);
    view->triadShown = false;
    view->active = true;
    scene.attach(view.get());
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
      return false;
    // The first paint stores the matrices that the lists of the second use.
    view->grabFramebuffer();
    repaint();
    return !image.isNull();
  }
  // Compiles the lists again and paints.
  void repaint() {
    entityUpdater().flushPendingUpdates();
    view->slot_forceRegenerate();
    image = view->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
  }
  void moveEye(const vector3 &eye, const vector3 &target) {
    vp.distance = float((target - eye).length());
    view->setView(eye, target);
    repaint();
  }
  QPoint at(const vector3 &p) const {
    const vector3 w = view->projectToWidget(p);
    return QPoint(int(std::lround(w.x())), int(std::lround(w.y())));
  }
  QRgb pixel(const vector3 &p) const { return pixelAt(at(p)); }
  QRgb pixelAt(const QPoint &p) const {
    return image.rect().contains(p) ? image.pixel(p) : qRgb(255, 255, 255);
  }
  // Whether a pixel within r of the point passes the test.
  bool near(const vector3 &p, int r, const std::function<bool(QRgb)> &test) const {
    const QPoint c = at(p);
    for (int dx = -r; dx <= r; ++dx)
      for (int dy = -r; dy <= r; ++dy)
        if (test(pixelAt(c + QPoint(dx, dy))))
          return true;
    return false;
  }
  bool drawnNear(const vector3 &p, int r) const {
    return near(p, r, [](QRgb c) { return !isBackground(c); });
  }
  int drawnPixels() const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += isBackground(image.pixel(x, y)) ? 0 : 1;
    return n;
  }
  nearestSnap_t pick(const vector3 &p) { return view->pickAt(at(p), nullptr, 15, false, false); }
};

// Whether two colours agree within a tolerance per channel.
inline bool sameColour(QRgb a, QRgb b, int tolerance = 3) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
