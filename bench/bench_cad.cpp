// The CAD window at scale: a frame of 100,000 members and 5,000 construction
// lines, and a point on the X axis with 10,000 dependants (the 5,000 lines
// through it and 5,000 points on them). Editing that point: the start of
// the edit, 1,000 pointer moves along the axis (each until the preview's
// geometry and its dependants' are current) and the click that finishes
// it; then the same for a point that nothing depends on, as the floor.
// Median and worst of the moves, and their ratio to the floor.
//
//   bench_cad
#include "support/filebench.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/updatequeue.h"
#include "models/modeldrawing.h"
#include "sheets/viewcad.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// A point on a line at a distance from its base point.
objPoint *onLine(document &doc, const QString &name, objLine *line, double t) {
  objPoint *o = doc.pointModel->createEntity(name);
  o->appendEmptyParameter(line);
  o->setLastParameterFormula(QString::number(t), false);
  o->setDefinition(o->constructionPrefix());
  return o;
}

template <typename T>
T *made(modelDrawing<T> *m, const QString &name, std::initializer_list<abstractEntity *> picks,
        const QString &typed, int kind) {
  T *o = m->createEntity(name);
  for (abstractEntity *e : picks)
    o->appendEmptyParameter(e);
  if (!typed.isEmpty())
    o->appendParameter(typed, kind);
  o->setDefinition(o->constructionPrefix());
  return o;
}

struct timing_t {
  double start = 0, median = 0, worst = 0, finish = 0;
};

double millis(QElapsedTimer &t) {
  return double(t.nsecsElapsed()) / 1e6;
}

// One edit of the point: start, 1,000 moves over the X axis, the finishing
// click.
timing_t editPoint(document &doc, objPoint *point) {
  timing_t out;
  auto *axis = doc.lineModel->findByName(QStringLiteral("axis:X"));
  viewCAD cad(&doc, nullptr);
  QElapsedTimer t;
  t.start();
  cad.slot_startEdit(point);
  entityUpdater().flushPendingUpdates();
  out.start = millis(t);

  std::vector<double> moves;
  for (int i = 0; i < 1000; ++i) {
    nearestSnap_t snap;
    snap.identity = axis->identity;
    snap.mousePoint = vector3(1 + 0.01 * i, 0.5, 5);
    snap.mouseDirection = vector3(0, 0, -1);
    t.restart();
    cad.slot_worldPicked(snap);
    entityUpdater().flushPendingUpdates();
    moves.push_back(millis(t));
  }
  std::printf("  after the moves: %s at x = %g, %d pending\n", qPrintable(point->name()),
              point->pos.x(), int(updateQueue::instance().hasWork()));
  std::sort(moves.begin(), moves.end());
  out.median = moves[moves.size() / 2];
  out.worst = moves.back();

  nearestObject_t nearest;
  nearest.entity = axis;
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  click.mousePoint = vector3(7, 0.5, 5);
  click.mouseDirection = vector3(0, 0, -1);
  bool advance = true;
  t.restart();
  cad.objectClickedReference(nullptr, &click, &nearest, &advance);
  entityUpdater().flushPendingUpdates();
  out.finish = millis(t);
  return out;
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);

  document doc;
  doc.reset();
  fillFrame(doc);
  ++doc.undoList.suspendCount;
  auto *axis = static_cast<objLine *>(doc.lineModel->findByName(QStringLiteral("axis:X")));
  objPoint *edited = onLine(doc, QStringLiteral("E"), axis, 3);
  objPoint *lone = onLine(doc, QStringLiteral("F"), axis, 4);
  for (int i = 0; i < 5000; ++i) {
    objLine *l =
        made(doc.lineModel, QStringLiteral("L%1").arg(i), {edited},
             QStringLiteral("%1,%2,1").arg(i % 100).arg(i / 100), objectParametric::kindPoint);
    onLine(doc, QStringLiteral("Q%1").arg(i), l, 2);
  }
  --doc.undoList.suspendCount;
  entityUpdater().flushPendingUpdates();
  QCoreApplication::processEvents();

  const timing_t heavy = editPoint(doc, edited);
  auto *q = static_cast<objPoint *>(doc.pointModel->findByName(QStringLiteral("Q4999")));
  std::printf("  a dependant: %s at (%g, %g, %g), valid %d\n", qPrintable(q->name()), q->pos.x(),
              q->pos.y(), q->pos.z(), int(q->isValid()));
  const timing_t floor = editPoint(doc, lone);
  std::printf("edit of a point with 10,000 dependants (100,000 members, 5,000 lines), ms:\n");
  std::printf("  start %.3f  move median %.3f worst %.3f  finish %.3f\n", heavy.start, heavy.median,
              heavy.worst, heavy.finish);
  std::printf("no dependants (floor):\n");
  std::printf("  start %.3f  move median %.3f worst %.3f  finish %.3f\n", floor.start, floor.median,
              floor.worst, floor.finish);
  std::printf("move median ratio %.1f\n", floor.median > 0 ? heavy.median / floor.median : 0.0);
  return 0;
}
