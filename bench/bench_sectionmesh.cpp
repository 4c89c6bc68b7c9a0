// The section mesh of four drawings (a 100 by 50 rectangle, a 500 by 200
// I-section with arcs at the web roots, a 300 mm tube, and a drawing text
// whose inked disc touches a tangent line): time, triangles and
// quadrilaterals. The check for inked boundaries that cross, on 100, 1,000
// and 5,000 nested circles and as many in crossing pairs (arguments
// "crossing N..." time only that, for the sizes given), and on 300 circles
// that all cross one another. The whole Generate (crossing check, mesh and
// the mesh shown over the drawing, as the button runs it) of 100 and 200
// nested inked circles, of a plate with 400 round holes, of 20 nested
// circles that all touch at one point and of 300 circles that all cross,
// wall and CPU time (arguments "generate N..." for nested circles of the
// sizes given, "holes" for the plate, "touchingN" for N touching circles,
// "crossing" for the circles that cross). The mesh of nested circles
// stopped partway (arguments "stop N ms...": N circles as for "generate",
// stopped that many milliseconds after it began): how long the mesher runs
// on after its stop. Then the
// section-type window on the 100,000-member frame with every member
// selected: Apply, Undo, and the context menu's state.
// A plain timed program; run it under a display (xvfb-run).
#include "support/filebench.h"

#include "../tests/sections/asg_fixture.h"

#include "document/document.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "models/modelmember.h"
#include "models/modelsectiontype.h"
#include "entities/sectiontessellator.h"
#include "sections/advancedgeneratorscene.h"
#include "sections/viewsectiontype.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPathItem>
#include <QPainterPath>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

namespace {
QPainterPath rectangle() {
  QPainterPath p;
  p.addRect(0, 0, 100, 50);
  return p;
}

// Flanges 200 wide and 16 thick, web 10 thick, root radius 12.
QPainterPath iSection() {
  const double d = 500, b = 200, tf = 16, tw = 10, r = 12;
  const double xw = (b - tw) / 2; // left face of the web
  QPainterPath p;
  p.moveTo(0, 0);
  p.lineTo(b, 0);
  p.lineTo(b, tf);
  p.lineTo(xw + tw + r, tf);
  p.arcTo(QRectF(xw + tw, tf, 2 * r, 2 * r), 90, 90);
  p.lineTo(xw + tw, d - tf - r);
  p.arcTo(QRectF(xw + tw, d - tf - 2 * r, 2 * r, 2 * r), 180, 90);
  p.lineTo(b, d - tf);
  p.lineTo(b, d);
  p.lineTo(0, d);
  p.lineTo(0, d - tf);
  p.lineTo(xw - r, d - tf);
  p.arcTo(QRectF(xw - 2 * r, d - tf - 2 * r, 2 * r, 2 * r), 270, 90);
  p.lineTo(xw, tf + r);
  p.arcTo(QRectF(xw - 2 * r, tf, 2 * r, 2 * r), 0, 90);
  p.lineTo(0, tf);
  p.closeSubpath();
  return p;
}

QPainterPath tube() {
  QPainterPath p;
  p.addEllipse(QPointF(0, 0), 150, 150);
  p.addEllipse(QPointF(0, 0), 140, 140);
  return p;
}

// A disc of radius 300 inked, drawn with a line tangent to its circle at
// the origin, as the Advanced tab stores it.
QPainterPath tangentDrawing() {
  const QString text =
      QStringLiteral("m;[;w;2*h+1;];i;[;L;PV;{AAAANHjaY2BgYGIAggObOxjQAKMDphgYAAB31QN6};[;;0;0;;-1;"
                     "-1;;+;];[;;0;0;;-1;-1;0;+;];];[;C;PP;{"
                     "AAABEHjaY2Bg4GUAAoemAwxogAkm5pCy9T2Dx1JTIJPZoVbqe4NK0CyHIrh6ZhgbSYzJIeGUwP/"
                     "tUaeR1cEYyOYxYAImGOMAsr1Q8w5gsfcAsr1Q96Gog/oDxTxM/"
                     "4IBAOkIMVQ=};[;;300;0;;-1;-1;;+;];[;;0;0;;0;0;;+;];];[;L;PV;{"
                     "AAAANHjaY2BgYGIAgr2h3YELo6LCHTZPYoACRluo2IHNdQzIAAAlogou};[;;0;10;;-1;-1;;+;]"
                     ";[;;0;0;;-1;-1;90;+;];];[;K;EP;{"
                     "AAABOHjaY2Bg4GfADphgDIeUre8ZPJaaApnMDgmnBP5vjzrtUHQAJs0MYyOJMTnUSn1vUAmahaKu6"
                     "QCmeU0HMOyFiR1AVgc17wAWew8g25vEs21Lq88vFHUGZStSw91aDqRtVJyx4VEDSMz+"
                     "e6P4l4XdDAdsH8T3ROyoBIoxwjQcsIO7hRFH2DAAAH4nPG0=};[;;8;-6;;1;-1;;+;];[;;0;-"
                     "30;;-1;-1;;+;];]");
  advancedGeneratorScene scene(nullptr);
  scene.reload(text);
  QPainterPath inked;
  for (const advancedGeneratorScene::element_t &e : scene.elementList())
    if (e.type == 3 && e.item)
      inked.addPath(e.item->path());
  return inked;
}

// n circles about the origin, radii 10, 20, ... : each inside the next.
QList<QPainterPath> nestedCircles(int n) {
  QList<QPainterPath> out;
  for (int k = 1; k <= n; ++k) {
    QPainterPath p;
    p.addEllipse(QPointF(0, 0), 10.0 * k, 10.0 * k);
    out.append(p);
  }
  return out;
}

// n circles in pairs: the two of a pair have one radius and centres 0.4 %
// of it apart, so that they cross; each pair lies inside the next, 0.6 %
// larger. Every box meets every other.
QList<QPainterPath> crossingPairs(int n) {
  QList<QPainterPath> out;
  for (int k = 0; k < n; ++k) {
    QPainterPath p;
    const double r = 100 * std::pow(1.006, k / 2);
    p.addEllipse(QPointF((k % 2 ? 0.002 : -0.002) * r, 0), r, r);
    out.append(p);
  }
  return out;
}

// n circles of radius 100 whose centres lie 0.5 apart: every one crosses
// every other.
QList<QPainterPath> allCrossing(int n) {
  QList<QPainterPath> out;
  for (int k = 0; k < n; ++k) {
    QPainterPath p;
    p.addEllipse(QPointF(0.5 * k, 0), 100, 100);
    out.append(p);
  }
  return out;
}

// The drawing of n inked circles about the origin, radii 1, 2, ... mm
QString nestedDrawing(int n) {
  QList<QPair<double, double>> circles;
  for (int k = 1; k <= n; ++k)
    circles.append({0, k});
  return asg::inkedCircles(circles);
}

// The drawing of n inked circles of radius 10, 10.5, ... about (r, 0): each
// inside the next, all touching at the origin.
QString touchingDrawing(int n) {
  QList<QPair<double, double>> circles;
  for (int k = 0; k < n; ++k)
    circles.append({10 + 0.5 * k, 10 + 0.5 * k});
  return asg::inkedCircles(circles);
}

// A plate 2,000 mm square inked with 400 holes of radius 30 on a 100 mm
// grid, each inked.
QString plateWithHoles() {
  using namespace asg;
  QStringList parts;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j)
      parts << element("C", {point(50 + 100 * i, 50 + 100 * j), point(0, 0, "30")});
  for (int k = 0; k < 400; ++k)
    parts << element("K", {ref(k)});
  parts << element("K", {point(0, 0), point(2000, 0), point(2000, 2000), point(0, 2000)});
  return drawing(parts);
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Generate as its button runs it: the crossing check, the mesh and the mesh
// shown over the drawing (the module's part is not timed).
void generate(const char *name, const QString &text) {
  advancedGeneratorScene scene(nullptr);
  scene.reload(text);
  long long polygons = -1;
  QObject::connect(&scene, &advancedGeneratorScene::signal_generate,
                   [&](const QList<QPolygonF> &mesh) { polygons = mesh.size(); });
  const double cpu = cpuSeconds();
  QElapsedTimer t;
  t.start();
  scene.slot_prepareForGenerator();
  const double ms = t.nsecsElapsed() / 1e6;
  std::printf("generate %-24s %10.1f ms wall %10.1f ms CPU %9lld polygons %7.2f us/polygon\n", name,
              ms, (cpuSeconds() - cpu) * 1e3, polygons,
              polygons > 0 ? ms * 1e3 / double(polygons) : 0.0);
  std::fflush(stdout);
}

// The mesh of n nested circles (radii 1, 2, ... mm), stopped `delay` ms
// after it began: wall time from the stop to the mesher's return.
void stoppedMesh(int n, int delay) {
  QPainterPath inked;
  for (int k = 1; k <= n; ++k)
    inked.addEllipse(QPointF(0, 0), k, k);
  std::atomic<bool> stop{false};
  QElapsedTimer t;
  t.start();
  std::atomic<qint64> ended{-1};
  qsizetype polygons = 0;
  const double cpu = cpuSeconds();
  std::thread worker([&] {
    polygons = sectionTessellator::meshOf(inked, &stop).size();
    ended = t.nsecsElapsed();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  const qint64 stopped = t.nsecsElapsed();
  stop = true;
  worker.join();
  std::printf("%d nested circles stopped after %6d ms: ended %8.1f ms after the stop, %10.1f ms "
              "CPU in all, %lld polygons\n",
              n, delay, ended < stopped ? 0.0 : (ended - stopped) / 1e6, (cpuSeconds() - cpu) * 1e3,
              static_cast<long long>(polygons));
  std::fflush(stdout);
}

void crossingCheck(const char *name, const QList<QPainterPath> &boundaries) {
  const double cpu = cpuSeconds();
  QElapsedTimer t;
  t.start();
  const QList<QPair<int, int>> pairs = sectionTessellator::crossingBoundaries(boundaries);
  const double ms = t.nsecsElapsed() / 1e6;
  std::printf("crossing check %-10s %5lld boundaries %12.1f ms wall %12.1f ms CPU  %5lld pairs "
              "cross\n",
              name, static_cast<long long>(boundaries.size()), ms, (cpuSeconds() - cpu) * 1e3,
              static_cast<long long>(pairs.size()));
  std::fflush(stdout);
}

void mesh(const char *name, const QPainterPath &path) {
  QElapsedTimer t;
  t.start();
  const QList<QPolygonF> result = sectionTessellator::meshOf(path);
  const double ms = t.nsecsElapsed() / 1e6;
  int triangles = 0, quadrilaterals = 0;
  for (const QPolygonF &p : result)
    (p.size() == 3 ? triangles : quadrilaterals)++;
  std::printf("mesh %-10s %9.1f ms  %6d triangles  %6d quadrilaterals\n", name, ms, triangles,
              quadrilaterals);
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);

  const QStringList args = app.arguments();
  if (args.size() > 1 && args.at(1) == QLatin1String("generate")) {
    for (int k = 2; k < args.size(); ++k) {
      if (args.at(k) == QLatin1String("holes"))
        generate("plate with 400 holes", plateWithHoles());
      else if (args.at(k) == QLatin1String("crossing"))
        generate("300 circles all crossing", asg::crossingInkedCircles(300));
      else if (args.at(k).startsWith(QLatin1String("touching")))
        generate(qPrintable(QStringLiteral("%1 touching circles").arg(args.at(k).mid(8))),
                 touchingDrawing(args.at(k).mid(8).toInt()));
      else
        generate(qPrintable(QStringLiteral("%1 nested circles").arg(args.at(k))),
                 nestedDrawing(args.at(k).toInt()));
    }
    messagePresenter::install(nullptr);
    return 0;
  }
  if (args.size() > 3 && args.at(1) == QLatin1String("stop")) {
    for (int k = 3; k < args.size(); ++k)
      stoppedMesh(args.at(2).toInt(), args.at(k).toInt());
    messagePresenter::install(nullptr);
    return 0;
  }
  if (args.size() > 1 && args.at(1) == QLatin1String("allcrossing")) {
    crossingCheck("all cross", allCrossing(300));
    messagePresenter::install(nullptr);
    return 0;
  }
  if (args.size() > 2 && args.at(1) == QLatin1String("crossing")) {
    for (int k = 2; k < args.size(); ++k) {
      crossingCheck("nested", nestedCircles(args.at(k).toInt()));
      crossingCheck("crossing", crossingPairs(args.at(k).toInt()));
    }
    messagePresenter::install(nullptr);
    return 0;
  }

  mesh("rectangle", rectangle());
  mesh("I-section", iSection());
  mesh("tube", tube());
  mesh("tangent", tangentDrawing());
  for (int n : {100, 1000, 5000}) {
    crossingCheck("nested", nestedCircles(n));
    crossingCheck("crossing", crossingPairs(n));
  }
  crossingCheck("all cross", allCrossing(300));
  generate("100 nested circles", nestedDrawing(100));
  generate("200 nested circles", nestedDrawing(200));
  generate("plate with 400 holes", plateWithHoles());
  generate("20 touching circles", touchingDrawing(20));
  generate("300 circles all crossing", asg::crossingInkedCircles(300));

  document doc;
  fillFrame(doc);
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("bench"));
  std::vector<abstractEntity *> members(doc.memberModel->container.rows().begin(),
                                        doc.memberModel->container.rows().end());
  doc.selectList(members);
  viewSectionType window(&doc, nullptr);
  window.slot_setCurrentIndex(QStringLiteral("bench"));

  QElapsedTimer t;
  t.start();
  window.slot_applyToSelection();
  const double apply = t.nsecsElapsed() / 1e6;
  int applied = 0;
  for (abstractEntity *m : members)
    applied += static_cast<objMember *>(m)->sectionType == type;
  t.restart();
  window.slot_menuAboutToBeShown();
  const double menu = t.nsecsElapsed() / 1e6;
  t.restart();
  doc.undo();
  const double undo = t.nsecsElapsed() / 1e6;
  int left = 0;
  for (abstractEntity *m : members)
    left += static_cast<objMember *>(m)->sectionType == type;
  std::printf("%zu members: Apply %.1f ms (%d took the type), context menu %.1f ms, Undo %.1f "
              "ms (%d left)\n",
              members.size(), apply, applied, menu, undo, left);
  messagePresenter::install(nullptr);
  return 0;
}
