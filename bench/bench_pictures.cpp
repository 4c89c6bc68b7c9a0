// Pictures and films of a large frame made off screen, and the display
// settings window of a large model. A frame of 50,000 nodes and 100,000
// members: renderToImage at 4,000 x 3,000 and 10,000 x 5,000 against the
// floor (offscreenRenderer::render of the same view at the size rendered),
// with the peak resident memory after each; a 101-frame film made through a
// stand-in converter (it only writes the film file), per frame; binding the
// display settings window to settings of 2,000 groups and 500 loadcases, and
// its refresh after one more group. Run under an X server (xvfb-run).

#include "entities/abscamera.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objnode.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "models/displaysettings.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelnode.h"
#include "support/filebench.h"
#include "views/viewdisplaysettings.h"
#include "world/film.h"
#include "world/offscreen.h"
#include "world/scene.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {
struct frameView_t {
  document doc;
  std::unique_ptr<displaySettings> settings;
  std::unique_ptr<worldScene> scene;
  viewpoint_t vp;
  std::unique_ptr<worldWidget> view;
  frameView_t() {
    fillFrame(doc);
    entityUpdater().flushPendingUpdates();
    settings = std::make_unique<displaySettings>(worldSources(&doc), false);
    settings->slot_updateModel();
    scene = std::make_unique<worldScene>(&doc);
    vp.distance = 300;
    view = std::make_unique<worldWidget>(&vp, settings.get(), true);
    view->setView(vector3(-100, 150, -100), vector3(250, 0, 50));
    view->triadShown = false;
    scene->attach(view.get());
  }
};

std::unique_ptr<frameView_t> sharedFrame;
frameView_t &frame() {
  if (!sharedFrame)
    sharedFrame = std::make_unique<frameView_t>();
  return *sharedFrame;
}

void BM_RenderToImage(benchmark::State &state) {
  frameView_t &f = frame();
  const int w = int(state.range(0)), h = int(state.range(1));
  for (auto _ : state)
    benchmark::DoNotOptimize(f.view->renderToImage(nullptr, nullptr, nullptr, w, h, 300));
  state.counters["peakMB"] = double(statusKb("VmHWM")) / 1024.0;
}

// The floor: one render of the view at the size renderToImage renders.
void BM_RenderFloor(benchmark::State &state) {
  frameView_t &f = frame();
  offscreenRenderer off;
  const QSize most = off.maximumSize();
  const int w = int(state.range(0)), h = int(state.range(1));
  const double s = std::min({1.0, most.width() / (w + 1.0), most.height() / (h + 1.0)});
  const QSize rendered(int(std::lround(s * w)), int(std::lround(s * h)));
  for (auto _ : state)
    benchmark::DoNotOptimize(off.render(f.view.get(), rendered, int(std::lround(s * 300))));
  off.releaseView(f.view.get());
  state.counters["peakMB"] = double(statusKb("VmHWM")) / 1024.0;
}

// A flight of 5 s between two nodes: 101 frames of 50 ms.
void BM_Film(benchmark::State &state) {
  frameView_t &f = frame();
  silentPresenter quiet;
  messagePresenter::install(&quiet);
  QFile converter(filmConverter::programPath());
  const bool placed = !converter.exists();
  if (placed && converter.open(QIODevice::WriteOnly)) {
    converter.write("#!/bin/sh\necho film > \"$6\"\n");
    converter.close();
    converter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  groupGroup *eye = f.doc.groupModel->createEntity(QStringLiteral("flightEye"));
  groupGroup *look = f.doc.groupModel->createEntity(QStringLiteral("flightLook"));
  auto node = [&f](const char *name) {
    return static_cast<objNode *>(f.doc.nodeModel->findByName(QString::fromLatin1(name)));
  };
  node("N1")->joinGroup(eye);
  node("N500")->joinGroup(eye);
  node("N25000")->joinGroup(look);
  node("N25250")->joinGroup(look);
  absCamera camera(QStringLiteral("flight"));
  camera.setMode(absCamera::modeGroups);
  camera.setPositionGroup(eye);
  camera.setFocusGroup(look);
  camera.period = 5000;
  viewpoint_t vp;
  vp.setCamera(&camera);
  QTemporaryDir out;
  int frames = 0;
  for (auto _ : state) {
    const QString folder = makeFilmFrameDirectory();
    if (!f.view->recordFilm(nullptr, &vp, QSize(800, 600), folder, out.filePath("film.swf")))
      state.SkipWithError("no film");
    frames = 101;
  }
  state.counters["msPerFrame"] =
      benchmark::Counter(double(frames) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  camera.setPositionGroup(nullptr);
  camera.setFocusGroup(nullptr);
  if (placed)
    QFile::remove(filmConverter::programPath());
  messagePresenter::install(nullptr);
}

struct listsModel_t {
  document doc;
  std::unique_ptr<displaySettings> settings;
  listsModel_t() {
    for (int i = 0; i < 2000; ++i)
      doc.groupModel->createEntity(QStringLiteral("G%1").arg(i + 1));
    for (int i = 0; i < 500; ++i)
      doc.loadcaseModel->createEntity(QStringLiteral("LC%1").arg(i + 1));
    settings = std::make_unique<displaySettings>(worldSources(&doc), true);
  }
};

void BM_DisplaySettingsBind(benchmark::State &state) {
  listsModel_t m;
  viewDisplaySettings window(&m.doc, nullptr);
  for (auto _ : state) {
    window.slot_setDisplaySettings(m.settings.get());
    window.slot_setDisplaySettings(nullptr);
  }
}

// One group added: the settings reset and the window binds again.
void BM_DisplaySettingsGroupAdded(benchmark::State &state) {
  listsModel_t m;
  viewDisplaySettings window(&m.doc, m.settings.get());
  int n = 0;
  for (auto _ : state)
    m.doc.groupModel->createEntity(QStringLiteral("X%1").arg(++n));
}
} // namespace

BENCHMARK(BM_RenderFloor)
    ->Args({4000, 3000})
    ->Args({10000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_RenderToImage)
    ->Args({4000, 3000})
    ->Args({10000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_Film)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DisplaySettingsBind)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DisplaySettingsGroupAdded)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ORMO"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  sharedFrame.reset();
  benchmark::Shutdown();
  return 0;
}
