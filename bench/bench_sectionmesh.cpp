// The section mesh of four drawings (a 100 by 50 rectangle, a 500 by 200
// I-section with arcs at the web roots, a 300 mm tube, and a drawing text
// whose inked disc touches a tangent line): time, triangles and
// quadrilaterals. The check for inked boundaries that cross, on 100, 1,000
// and 5,000 nested circles and as many in crossing pairs (arguments
// "crossing N..." time only that, for the sizes given). Then the
// section-type window on the 100,000-member frame with every member
// selected: Apply, Undo, and the context menu's state.
// A plain timed program; run it under a display (xvfb-run).
#include "support/filebench.h"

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
#include <cstdio>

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

void crossingCheck(const char *name, const QList<QPainterPath> &boundaries) {
  QElapsedTimer t;
  t.start();
  const QList<QPair<int, int>> pairs = sectionTessellator::crossingBoundaries(boundaries);
  const double ms = t.nsecsElapsed() / 1e6;
  std::printf("crossing check %-8s %5lld boundaries %12.1f ms  %5lld pairs cross\n", name,
              static_cast<long long>(boundaries.size()), ms, static_cast<long long>(pairs.size()));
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
