// Drawing a large frame: 100,000 line members drawn through the GL state
// cache into the four display lists of a world view, then painted from the
// lists; on screen (the widget's own context) and off screen (a context and
// framebuffer of its own). Run under an X server (xvfb-run).

#include "support/filebench.h"
#include "app/heapsettle.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "models/displaysettings.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "world/renderdetermination.h"
#include "world/scene.h"
#include "world/glstate.h"
#include "world/offscreen.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <GL/gl.h>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {
constexpr int memberCount = 100000;
const QSize viewSize(800, 600);

struct member_t {
  float a[3], b[3];
  int group;
};

// A stand-in scene: members on a 3D grid, in eight colour groups.
const std::vector<member_t> &scene() {
  static std::vector<member_t> members = [] {
    std::vector<member_t> m;
    m.reserve(memberCount);
    QRandomGenerator random(7);
    for (int i = 0; i < memberCount; ++i) {
      const float x = float(i % 50), y = float((i / 50) % 40), z = float(i / 2000);
      const int axis = random.bounded(3);
      member_t e{{x, y, z}, {x + (axis == 0), y + (axis == 1), z + (axis == 2)}, i % 8};
      m.push_back(e);
    }
    return m;
  }();
  return members;
}

void drawMembers(worldWidget *view, bool names) {
  glState_t &gl = view->renderDetail.glState;
  gl.setLighting(false);
  gl.setLineWidth(2);
  const auto &members = scene();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const member_t &m = members[i];
    gl.setColour(0.1f * float(m.group), 0.2f, 1.0f - 0.1f * float(m.group), 1.0f);
    if (names) {
      gl.end();
      glLoadName(GLuint(i + 1));
    }
    gl.begin(GL_LINES);
    glVertex3fv(m.a);
    glVertex3fv(m.b);
  }
  gl.end();
}

// The view's paint made callable from here.
class benchView : public worldWidget {
public:
  using worldWidget::paintGL;
  using worldWidget::worldWidget;
};

struct fixture_t {
  viewpoint_t vp;
  displaySettings settings{displaySettings::sources_t(), false};
  std::unique_ptr<benchView> view;
  fixture_t() {
    vp.distance = 120;
    view = std::make_unique<benchView>(&vp, &settings, true);
    view->setView(vector3(-40, 60, -60), vector3(25, 20, 25));
    QObject::connect(view.get(), &worldWidget::signal_worldRenderScene,
                     [](worldWidget *w) { drawMembers(w, false); });
    QObject::connect(view.get(), &worldWidget::signal_worldPick,
                     [](worldWidget *w) { drawMembers(w, true); });
    QObject::connect(view.get(), &worldWidget::signal_worldRenderHighlights, [](worldWidget *) {
      const auto &members = scene();
      glBegin(GL_LINES);
      for (int i = 0; i < 100; ++i) {
        glVertex3fv(members[std::size_t(i)].a);
        glVertex3fv(members[std::size_t(i)].b);
      }
      glEnd();
    });
  }
};

void BM_RegenerateOffscreen(benchmark::State &state) {
  fixture_t f;
  offscreenRenderer off;
  if (!off.begin(viewSize)) {
    state.SkipWithError("no off-screen context");
    return;
  }
  off.setUp(f.view.get(), viewSize);
  for (auto _ : state) {
    f.view->regenerateLists();
    glFinish();
  }
  off.done();
}

void BM_PaintOffscreen(benchmark::State &state) {
  fixture_t f;
  offscreenRenderer off;
  if (!off.begin(viewSize)) {
    state.SkipWithError("no off-screen context");
    return;
  }
  off.setUp(f.view.get(), viewSize);
  for (auto _ : state)
    off.paint(f.view.get()); // ends with glFinish
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  off.done();
}

void BM_RegenerateOnScreen(benchmark::State &state) {
  fixture_t f;
  f.view->resize(viewSize);
  f.view->show();
  while (!f.view->isValid())
    QApplication::processEvents();
  f.view->makeCurrent();
  for (auto _ : state) {
    f.view->regenerateLists();
    glFinish();
  }
  f.view->doneCurrent();
}

void BM_PaintOnScreen(benchmark::State &state) {
  fixture_t f;
  f.view->resize(viewSize);
  f.view->show();
  while (!f.view->isValid())
    QApplication::processEvents();
  f.view->makeCurrent();
  f.view->paintGL(); // compiles the lists once
  for (auto _ : state)
    f.view->paintGL();
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  f.view->doneCurrent();
}

// A document of 50,000 nodes on a 50 x 40 x 25 grid, 100,000 members
// between neighbours and 100,000 node loads, drawn through the scene.
struct modelView_t {
  document doc;
  std::unique_ptr<displaySettings> settings;
  std::unique_ptr<worldScene> scene;
  viewpoint_t vp;
  std::unique_ptr<benchView> view;
  modelView_t() {
    fillLoadedGrid(doc,
                   {50, 40, 25, 1.0, 1.0, 1.0, 100000, QStringLiteral("G"), QStringLiteral("LC")});
    settings = std::make_unique<displaySettings>(worldSources(&doc), false);
    settings->slot_updateModel();
    scene = std::make_unique<worldScene>(&doc);
    vp.distance = 80;
    view = std::make_unique<benchView>(&vp, settings.get(), true);
    view->setView(vector3(-30, 40, -40), vector3(25, 12, 20));
    view->triadShown = false;
    scene->attach(view.get());
    view->resize(viewSize);
    view->show();
    while (!view->isValid())
      QApplication::processEvents();
  }
};

// Made on first use and let go before the application ends (its window
// must not outlive the application).
std::unique_ptr<modelView_t> sharedModelView;

modelView_t &modelView() {
  if (!sharedModelView)
    sharedModelView = std::make_unique<modelView_t>();
  return *sharedModelView;
}

void BM_ModelDetermine(benchmark::State &state) {
  modelView_t &m = modelView();
  renderDetail_t detail;
  for (auto _ : state)
    determineRender(m.doc, *m.settings, detail);
}

// Processor time of every thread of the process, in milliseconds.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Argument 1 draws the 100,000 node loads, 0 the same model without them.
void showNodeLoads(modelView_t &m, bool shown) {
  m.settings->flag[displaySettings::nodeloads] = shown;
  m.view->regenerateLists();
  glFinish();
}

void BM_ModelRegenerate(benchmark::State &state) {
  modelView_t &m = modelView();
  m.view->makeCurrent();
  showNodeLoads(m, state.range(0) != 0);
  for (auto _ : state) {
    m.view->regenerateLists();
    glFinish();
  }
  showNodeLoads(m, true);
  m.view->doneCurrent();
}

void BM_ModelPaint(benchmark::State &state) {
  modelView_t &m = modelView();
  m.view->makeCurrent();
  showNodeLoads(m, state.range(0) != 0);
  m.view->paintGL();
  const double processCpu0 = processCpuMs();
  for (auto _ : state)
    m.view->paintGL();
  // The GL rasterizes on threads of its own: their time shows here.
  state.counters["processCpuMs"] = (processCpuMs() - processCpu0) / double(state.iterations());
  const glyphBatches_t &glyphs = m.view->renderDetail.glyphs;
  state.counters["heads"] = double(glyphs.headsDrawn());
  state.counters["headTriangles"] = double(glyphs.headTriangles());
  state.counters["headVertices"] = double(glyphs.headVertices());
  state.counters["lines"] = double(glyphs.lines());
  state.counters["linePoints"] = double(glyphs.linePoints());
  showNodeLoads(m, true);
  m.view->doneCurrent();
}

// Paints while the camera turns a little each frame: the node loads' heads
// are measured on screen again (and made again where their detail changes).
// The camera stands nearer than BM_ModelPaint's, so more heads take more
// slices; stillMs is the same frame painted again without turning.
void BM_ModelPaintTurning(benchmark::State &state) {
  modelView_t &m = modelView();
  m.view->makeCurrent();
  showNodeLoads(m, state.range(0) != 0);
  m.view->paintGL();
  const vector3 centre(25, 12, 20);
  int step = 0;
  double triangles = 0.0;
  for (auto _ : state) {
    const double a = 0.02 * ++step;
    m.view->setView(centre + vector3(-55 * std::cos(a), 28, -55 * std::sin(a)), centre);
    m.view->paintGL();
    triangles += double(m.view->renderDetail.glyphs.headTriangles());
  }
  state.counters["headTriangles"] = triangles / double(std::max(step, 1));
  // The last view painted again as it stands, its heads kept: what the
  // same frame costs without making them.
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 5; ++i)
    m.view->paintGL();
  state.counters["stillMs"] = double(clock.nsecsElapsed()) / 5e6;
  m.view->setView(vector3(-30, 40, -40), centre);
  showNodeLoads(m, true);
  m.view->doneCurrent();
}

void BM_ModelHoverPick(benchmark::State &state) {
  modelView_t &m = modelView();
  m.view->makeCurrent();
  m.view->paintGL();
  m.view->doneCurrent();
  std::vector<abstractEntity::identity_t> listed;
  const QPoint centre(viewSize.width() / 2, viewSize.height() / 2);
  for (auto _ : state) {
    listed.clear();
    benchmark::DoNotOptimize(m.view->pickAt(centre, &listed, 15, false, false));
  }
}

void BM_ModelRubberBand(benchmark::State &state) {
  modelView_t &m = modelView();
  m.view->makeCurrent();
  m.view->paintGL();
  m.view->doneCurrent();
  std::vector<abstractEntity::identity_t> listed;
  for (auto _ : state) {
    listed.clear();
    m.view->pickArea(QRect(QPoint(0, 0), viewSize - QSize(1, 1)), listed);
  }
  state.counters["hits"] = double(listed.size());
}

// The same band right after the lists were compiled again (as after a
// selection), when nothing measured for the earlier lists holds.
void BM_ModelRubberBandFresh(benchmark::State &state) {
  modelView_t &m = modelView();
  std::vector<abstractEntity::identity_t> listed;
  for (auto _ : state) {
    state.PauseTiming();
    m.view->makeCurrent();
    m.view->regenerateLists();
    glFinish();
    m.view->doneCurrent();
    listed.clear();
    state.ResumeTiming();
    m.view->pickArea(QRect(QPoint(0, 0), viewSize - QSize(1, 1)), listed);
  }
  state.counters["hits"] = double(listed.size());
}

// A change of selection with every node load selected (argument 1) or none
// (0, the floor): the lists compiled again, as the change asks, and one
// paint; one more paint and the highlight list's compile alone are
// counters.
void BM_ModelSelectedLoads(benchmark::State &state) {
  modelView_t &m = modelView();
  std::vector<abstractEntity *> loads;
  if (state.range(0) != 0)
    for (objNodeLoad *l : m.doc.nodeLoadModel->container.rows())
      loads.push_back(l);
  m.doc.selectList(loads);
  m.view->makeCurrent();
  for (auto _ : state) {
    m.view->regenerateLists();
    m.view->paintGL();
  }
  QElapsedTimer clock;
  clock.start();
  m.view->paintGL();
  state.counters["paintMs"] = double(clock.nsecsElapsed()) / 1e6;
  clock.restart();
  m.view->regenerateHighlightList();
  glFinish();
  state.counters["highlightMs"] = double(clock.nsecsElapsed()) / 1e6;
  m.doc.clearSelection();
  m.view->regenerateLists();
  glFinish();
  m.view->doneCurrent();
}

// A field of /proc/self/status in megabytes (VmRSS now, VmHWM the peak).
double statusMegabytes(const char *field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0.0;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0.0;
}

// The value labels of the 100,000 loads (seven distinct values): the lists
// compiled with labels on, and the memory the labels hold afterwards.
void BM_ModelLabels(benchmark::State &state) {
  modelView_t &m = modelView();
  m.view->makeCurrent();
  m.settings->flag[displaySettings::labelLoads] = false;
  m.view->regenerateLists();
  glFinish();
  const double before = statusMegabytes("VmRSS");
  m.settings->flag[displaySettings::labelLoads] = true;
  for (auto _ : state) {
    m.view->regenerateLists();
    glFinish();
  }
  state.counters["labelMB"] = statusMegabytes("VmRSS") - before;
  state.counters["peakMB"] = statusMegabytes("VmHWM");
  m.settings->flag[displaySettings::labelLoads] = false;
  m.view->regenerateLists();
  m.view->doneCurrent();
}

BENCHMARK(BM_ModelDetermine)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_ModelRegenerate)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);
BENCHMARK(BM_ModelPaint)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);
BENCHMARK(BM_ModelPaintTurning)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);
BENCHMARK(BM_ModelSelectedLoads)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);
BENCHMARK(BM_ModelHoverPick)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_ModelRubberBand)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ModelRubberBandFresh)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ModelLabels)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RegenerateOffscreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintOffscreen)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RegenerateOnScreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintOnScreen)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char **argv) {
  // Paints allocate as they do in the program.
  heapSettle::keepFreedMemory();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sharedModelView.reset();
  return 0;
}
