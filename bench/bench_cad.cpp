// The CAD window at scale.
//
// Making drawing objects as a person builds a sheet: in a main window with
// the CAD window open, points and lines in turn, each picked on one point
// and finished with a click in empty space, every click delivered (its
// model update) before the next; against making the same objects directly
// through the tables, delivered once. The window is not shown: what a paint
// costs is measured by the view's own benchmarks.
//
// Dragging a point: a frame of 100,000 members and 5,000 construction
// lines, and a point on the X axis with 10,000 dependants (the 5,000 lines
// through it and 5,000 points on them). Editing that point: the start of
// the edit, 1,000 pointer moves along the axis (each until the preview's
// geometry and its dependants' are current and delivered to the tables, as
// the event loop does before the next pointer event) and the click that finishes
// it; then the same for a point that nothing depends on, as the floor.
// Median and worst of the moves as counters, and the median of the
// processor time a move took (the share of a busy machine left out).
#include "support/filebench.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/updatequeue.h"
#include "models/modeldrawing.h"
#include "sheets/viewcad.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardPaths>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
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

void deliver(document &doc) {
  entityUpdater().flushPendingUpdates();
  do
    QCoreApplication::processEvents();
  while (doc.modelUpdatePending != 0 || doc.selectionUpdatePending != 0);
}

// ---------------------------------------------------------------- making objects

// A main window with the CAD window open, picks delivered as a view does.
struct sheetBuilder_t {
  std::unique_ptr<mainWindow> shell;
  viewCAD *cad = nullptr;
  objPoint *origin = nullptr;

  sheetBuilder_t() {
    shell = std::make_unique<mainWindow>();
    shell->setOpener(windowKind::selection, nullptr);
    shell->slot_fileNew();
    doc()->runWorldMenu = [](QMenu *, QAction *) {};
    origin = made(doc()->pointModel, QStringLiteral("O"), {}, QStringLiteral("0,0,0"),
                  objectParametric::kindPoint);
    cad = qobject_cast<viewCAD *>(shell->slot_openCADView());
    deliver(*doc());
  }
  document *doc() const { return shell->doc; }
  worldWidget *view() const { return shell->currentWorldWidget(); }

  void click(abstractEntity *entity, const vector3 &at) {
    emit qApp->focusChanged(cad->exprEdit, view());
    nearestSnap_t snap;
    snap.identity = entity ? entity->identity : 0;
    snap.position = at;
    snap.mousePoint = vector3(at.x(), at.y(), 5);
    snap.mouseDirection = vector3(0, 0, -1);
    std::vector<abstractEntity::identity_t> ids;
    emit view()->signal_worldComplexPicked(snap, ids);
    emit view()->signal_worldPicked(snap);
    mouseClicked_t record;
    record.buttons = Qt::LeftButton;
    record.mousePoint = snap.mousePoint;
    record.mouseDirection = snap.mouseDirection;
    emit view()->signal_worldClicked(&record);
    deliver(*doc());
  }
  // Object i: a point (even) or a line (odd) from the origin to a free
  // position.
  void make(int i) {
    cad->toolActions[std::size_t(i % 2)]->trigger();
    click(origin, vector3(0, 0, 0));
    click(nullptr, vector3(1 + i % 100, 1 + i / 100, 0));
  }
};

// First argument 0: through the CAD window; 1: the same objects made
// directly and delivered once (the floor); 2: made directly, each delivered
// before the next (what the CAD window cannot avoid). Second: objects made.
void BM_makeDrawingObjects(benchmark::State &state) {
  const bool direct = state.range(0) != 0;
  const int count = int(state.range(1));
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  for (auto _ : state) {
    state.PauseTiming();
    auto builder = std::make_unique<sheetBuilder_t>();
    sheetBuilder_t &s = *builder;
    document &doc = *s.doc();
    const int points = doc.pointModel->count(), lines = doc.lineModel->count();
    state.ResumeTiming();
    if (direct) {
      for (int i = 0; i < count; ++i) {
        const QString free = QStringLiteral("%1,%2,0").arg(1 + i % 100).arg(1 + i / 100);
        if (i % 2 == 0)
          made(doc.pointModel, QString(), {s.origin}, free, objectParametric::kindPoint);
        else
          made(doc.lineModel, QString(), {s.origin}, free, objectParametric::kindPoint);
        if (state.range(0) == 2) {
          doc.slot_modelChanged();
          deliver(doc);
        }
      }
      doc.slot_modelChanged();
      deliver(doc);
    } else {
      for (int i = 0; i < count; ++i)
        s.make(i);
    }
    if (doc.pointModel->count() - points + doc.lineModel->count() - lines != count)
      state.SkipWithError("wrong count");
    state.PauseTiming();
    builder.reset();
    state.ResumeTiming();
  }
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_makeDrawingObjects)
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({2, 1000})
    ->Args({2, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// ---------------------------------------------------------------- dragging a point

struct dragModel_t {
  document doc;
  objPoint *edited = nullptr, *lone = nullptr;
  dragModel_t() {
    doc.reset();
    fillFrame(doc);
    ++doc.undoList.suspendCount;
    auto *axis = static_cast<objLine *>(doc.lineModel->findByName(QStringLiteral("axis:X")));
    edited = onLine(doc, QStringLiteral("E"), axis, 3);
    lone = onLine(doc, QStringLiteral("F"), axis, 4);
    for (int i = 0; i < 5000; ++i) {
      objLine *l =
          made(doc.lineModel, QStringLiteral("L%1").arg(i), {edited},
               QStringLiteral("%1,%2,1").arg(i % 100).arg(i / 100), objectParametric::kindPoint);
      onLine(doc, QStringLiteral("Q%1").arg(i), l, 2);
    }
    --doc.undoList.suspendCount;
    entityUpdater().flushPendingUpdates();
    // The notice about the ungrouped frame, shown and laid out before the
    // drag as it would be long before a person starts one.
    doc.runGroupingCheck(std::numeric_limits<qint64>::max());
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
};

double millis(QElapsedTimer &t) {
  return double(t.nsecsElapsed()) / 1e6;
}

// The processor time of this thread: on a shared machine it leaves out the
// time the thread waited for a core.
double threadCpuMillis() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Argument 1: the point with 10,000 dependants; 0: the one without (floor).
// Each iteration: the start of the edit, 1,000 moves over the X axis, the
// finishing click.
void BM_dragPoint(benchmark::State &state) {
  static dragModel_t *model = new dragModel_t; // built once, for both runs
  document &doc = model->doc;
  objPoint *point = state.range(0) != 0 ? model->edited : model->lone;
  auto *axis = doc.lineModel->findByName(QStringLiteral("axis:X"));
  std::vector<double> moves, moveCpu;
  double startMs = 0, finishMs = 0;
  for (auto _ : state) {
    viewCAD cad(&doc, nullptr);
    QElapsedTimer t;
    t.start();
    cad.slot_startEdit(point);
    deliver(doc);
    startMs += millis(t);
    for (int i = 0; i < 1000; ++i) {
      nearestSnap_t snap;
      snap.identity = axis->identity;
      snap.mousePoint = vector3(1 + 0.01 * i, 0.5, 5);
      snap.mouseDirection = vector3(0, 0, -1);
      const double cpu = threadCpuMillis();
      t.restart();
      cad.slot_worldPicked(snap);
      deliver(doc);
      moves.push_back(millis(t));
      moveCpu.push_back(threadCpuMillis() - cpu);
    }
    nearestObject_t nearest;
    nearest.entity = axis;
    nearest.position = vector3(7, 0, 0);
    mouseClicked_t click;
    click.buttons = Qt::LeftButton;
    click.mousePoint = vector3(7, 0.5, 5);
    click.mouseDirection = vector3(0, 0, -1);
    bool advance = true;
    t.restart();
    cad.objectClickedReference(nullptr, &click, &nearest, &advance);
    deliver(doc);
    finishMs += millis(t);
    if (updateQueue::instance().hasWork() || std::abs(point->pos.x() - 7) > 1e-9)
      state.SkipWithError("edit not finished");
  }
  std::sort(moves.begin(), moves.end());
  std::sort(moveCpu.begin(), moveCpu.end());
  const double n = double(state.iterations());
  state.counters["start_ms"] = startMs / n;
  state.counters["move_median_ms"] = moves[moves.size() / 2];
  state.counters["move_worst_ms"] = moves.back();
  state.counters["move_cpu_median_ms"] = moveCpu[moveCpu.size() / 2];
  state.counters["move_cpu_worst_ms"] = moveCpu.back();
  state.counters["finish_ms"] = finishMs / n;
}
BENCHMARK(BM_dragPoint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
