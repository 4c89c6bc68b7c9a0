// Drawing a large frame: 100,000 line members drawn through the GL state
// cache into the four display lists of a world view, then painted from the
// lists; on screen (the widget's own context) and off screen (a context and
// framebuffer of its own). Run under an X server (xvfb-run).

#include "models/displaysettings.h"
#include "world/glstate.h"
#include "world/offscreen.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <GL/gl.h>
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

BENCHMARK(BM_RegenerateOffscreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintOffscreen)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RegenerateOnScreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintOnScreen)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
