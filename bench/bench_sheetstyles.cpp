// The intersection snapper and the style window's selection commands at
// scale. The snapper: 1,000 construction lines through the origin and
// 1,000 circles about it under the cursor, a line picked; time per call
// against the floor of looking the 2,000 identities up alone. The styles:
// 50,000 points, all selected, a style applied (one undo group), its Undo,
// and "Select unstyled items" over the 50,000 (one selection step).
//
//   bench_sheetstyles
#include "support/filebench.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "document/pickrecords.h"
#include "entities/abssheet.h"
#include "entities/objcircle.h"
#include "entities/objline.h"
#include "entities/objpoint.h"
#include "models/modeldrawing.h"
#include "models/modelsheetshells.h"
#include "sheets/viewcadsnapper.h"
#include "sheets/viewsheets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Reads the timer without stopping it, so each measured phase has to begin with its own start or
// restart.
double millis(QElapsedTimer &t) {
  return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv) {
  // Qt picks its platform plugin while the application object is constructed, so the variable must
  // be set before that; offscreen lets the windows exist without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  document doc;

  // ------------------------------------------------------------ snapper
  std::vector<abstractEntity::identity_t> ids;
  const int count = 1000;
  for (int i = 0; i < count; ++i) {
    // The half step keeps every line off the axes' start: i = 0 gives about 0.00157 rad and the
    // last just under pi. Half a turn is enough, since a line covers both directions and no two
    // may coincide.
    const double a = M_PI * (i + 0.5) / count;
    objLine *l = doc.lineModel->createEntity(QStringLiteral("SL%1").arg(i));
    l->appendParameter(QStringLiteral("0,0,0"), objectParametric::kindPoint);
    l->appendParameter(QStringLiteral("%1,%2,0").arg(std::cos(a)).arg(std::sin(a)),
                       objectParametric::kindPoint);
    l->setDefinition(l->constructionPrefix());
    objCircle *c = doc.circleModel->createEntity(QStringLiteral("SC%1").arg(i));
    c->appendParameter(QStringLiteral("0,0,0"), objectParametric::kindPoint);
    // Radii run from 1 to 1000 about the same centre, so no two circles coincide.
    c->appendParameter(QString::number(1 + i), objectParametric::kindTyped);
    c->planeText() = QStringLiteral("plane\"plane:XY\"");
    c->setDefinition(c->constructionPrefix());
    ids.push_back(l->identity);
    ids.push_back(c->identity);
  }
  // Queued updates are worked off here, so that the first timed call does not pay for them.
  entityUpdater().flushPendingUpdates();
  viewCADsnapper snapper(&doc, nullptr);
  const int calls = 200;
  QElapsedTimer t;
  t.start();
  int snapped = 0;
  for (int k = 0; k < calls; ++k) {
    // A fresh snap for each call, because the slot reports its result in it. ids[0] is the first
    // line, which passes x = 0.3 at y of about 0.0005, so the position given lies just beside it.
    nearestSnap_t snap;
    snap.identity = ids[0];
    snap.position = vector3(0.3, 0.001, 0);
    snapper.slot_worldComplexPicked(snap, ids);
    snapped += snap.secondIdentity != 0;
  }
  const double perCall = millis(t) / calls;
  t.restart();
  // The sum is printed, which keeps the lookups from being optimised away; 200 passes over 2,000
  // identities give 400,000 when every one is found. The list holds lines and circles only, so
  // whatever fails the test for lines is looked up among the circles.
  std::size_t found = 0;
  for (int k = 0; k < calls; ++k)
    for (abstractEntity::identity_t id : ids)
      found += (id >> 24) == 50 ? doc.lineModel->container.findByIdentity(id) != nullptr
                                : doc.circleModel->container.findByIdentity(id) != nullptr;
  const double floor = millis(t) / calls;
  // The lower bound of 1e-9 keeps the ratio finite if the lookups measure as zero.
  std::printf("snapper, %zu identities: %.3f ms per call (%d snapped), lookups alone %.3f ms "
              "(%zu), ratio %.1f\n",
              ids.size(), perCall, snapped, floor, found, perCall / std::max(floor, 1e-9));

  // ------------------------------------------------------------ styles
  const int points = 50000;
  std::vector<abstractEntity *> made;
  made.reserve(points);
  for (int i = 0; i < points; ++i) {
    objPoint *p = doc.pointModel->createEntity(QStringLiteral("P%1").arg(i));
    p->appendParameter(QStringLiteral("%1,0,0").arg(i), objectParametric::kindTyped);
    p->setDefinition(p->constructionPrefix());
    // The undo check below expects a null style, and the last step selects by it, so each point
    // starts without one.
    p->setStyle(nullptr);
    made.push_back(p);
  }
  entityUpdater().flushPendingUpdates();
  absStyle *style = doc.styleModel->createEntity(QStringLiteral("Bench"));
  viewStyle window(&doc, nullptr);
  window.slot_setCurrentIndex(QStringLiteral("Bench"));
  // Drops the steps recorded while the points and the style were made, so that the timed undo has
  // only the style change to take back.
  doc.clearUndo();
  doc.selectList(made);
  t.restart();
  window.slot_applyToSelection();
  const double apply = millis(t);
  // The last point stands for all of them; the cast holds because the list contains nothing but
  // points.
  const bool applied = static_cast<objPoint *>(made.back())->style == style;
  t.restart();
  doc.undo();
  const double undo = millis(t);
  const bool undone = static_cast<objPoint *>(made.back())->style == nullptr;
  // Emptied first, so that the printed count comes from the next slot alone. That slot depends on
  // the undo above having taken the styles off again.
  doc.clearSelection();
  t.restart();
  window.slot_addUnstyledToSelection();
  const double unstyled = millis(t);
  std::printf("style over %d points: apply %.1f ms (%s), undo %.1f ms (%s), select unstyled "
              "%.1f ms (%d selected)\n",
              points, apply, applied ? "applied" : "NOT applied", undo,
              undone ? "undone" : "NOT undone", unstyled, int(doc.selection.size()));
  return 0;
}
