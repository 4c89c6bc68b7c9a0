// The current sheet's picture leaving the main window at full scale: a
// sheet showing 50,000 nodes and 100,000 members (a view of 1000 by 700),
// captured to the clipboard, exported to PDF and recorded as a 10-second
// film through a stand-in converter. Each is measured against its floor in
// the same run: one renderToImage of the same size by the hidden view (for
// the film, the frames' count times one frame's render). Then, the window
// shown with a second sheet: a switch of sheet tabs against one repaint,
// and a change followed by a switch to the other sheet against two
// compiles. Run under an X server (xvfb-run).

#include "app/mainwindow.h"
#include "app/pagetemplate.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"
#include "entities/viewpoint.h"
#include "models/modelgroup.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"
#include "support/filebench.h"
#include "world/film.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>
#include <GL/gl.h>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {
struct sheetWindow_t {
  silentPresenter quiet;
  std::unique_ptr<mainWindow> window;
  QTemporaryDir out;
  sheetWindow_t() {
    messagePresenter::install(&quiet);
    window = std::make_unique<mainWindow>();
    window->slot_fileNew();
    fillFrame(*window->doc);
    entityUpdater().flushPendingUpdates();
    view()->setFixedSize(1000, 700);
    view()->setView(vector3(-100, 150, -100), vector3(250, 0, 50));
    // Pending thumbnails and updates are made before anything is timed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    window->chooseFileName = [this](mainWindow::fileDialog_t, const QString &, const QString &,
                                    const QString &) { return out.filePath("sheet.pdf"); };
  }
  ~sheetWindow_t() {
    window.reset();
    messagePresenter::install(nullptr);
  }
  worldWidget *view() const { return window->currentWorldWidget(); }
  QImage floor(const QSize &size, int dpi) {
    worldWidget *v = view();
    return window->offscreenWorld->renderToImage(v->settings(), v->viewpoint(), window->sheetOf(v),
                                                 size.width(), size.height(), dpi);
  }
};

std::unique_ptr<sheetWindow_t> shared;
sheetWindow_t &sheet() {
  if (!shared)
    shared = std::make_unique<sheetWindow_t>();
  return *shared;
}

// The clipboard image: 2398 by 1678 pixels.
void BM_Capture(benchmark::State &state) {
  sheetWindow_t &s = sheet();
  for (auto _ : state)
    s.window->slot_captureClipboard();
}
void BM_CaptureFloor(benchmark::State &state) {
  sheetWindow_t &s = sheet();
  for (auto _ : state)
    benchmark::DoNotOptimize(s.floor(QSize(2398, 1678), 0));
}

// The PDF page at 600 dots per inch.
void BM_ExportPDF(benchmark::State &state) {
  sheetWindow_t &s = sheet();
  for (auto _ : state)
    s.window->slot_exportPDF();
  state.counters["fileMB"] = double(QFileInfo(s.out.filePath("sheet.pdf")).size()) / 1048576.0;
}
void BM_ExportPDFFloor(benchmark::State &state) {
  sheetWindow_t &s = sheet();
  QPrinter *p = s.window->pdfPrinter;
  p->setPageOrientation(QPageLayout::Landscape);
  const pageTemplate_t frame(QStringLiteral(":/report-default.svg"),
                             p->pageRect(QPrinter::DevicePixel).toRect().normalized());
  const QRect c = frame.contentRect;
  const QSize sheetSize = s.window->sheetSize(s.view());
  const double k = std::min((c.right() - c.left()) / (sheetSize.width() + 1.0),
                            (c.bottom() - c.top()) / (sheetSize.height() + 1.0));
  const QSize size(int(std::lround(k * sheetSize.width())),
                   int(std::lround(k * sheetSize.height())));
  state.counters["width"] = size.width();
  state.counters["height"] = size.height();
  for (auto _ : state)
    benchmark::DoNotOptimize(s.floor(size, 600));
}

// A flight of 10 s between two nodes: 201 frames of 50 ms, each rendered
// at 640 by 896 and scaled to 320 by 224.
absCamera *flightCamera(sheetWindow_t &s) {
  document *doc = s.window->doc;
  if (auto *c = static_cast<absCamera *>(doc->cameraModel->findByName("flight")))
    return c;
  groupGroup *eye = doc->groupModel->createEntity(QStringLiteral("flightEye"));
  groupGroup *look = doc->groupModel->createEntity(QStringLiteral("flightLook"));
  auto node = [doc](const char *name) {
    return static_cast<objNode *>(doc->nodeModel->findByName(QString::fromLatin1(name)));
  };
  node("N1")->joinGroup(eye);
  node("N500")->joinGroup(eye);
  node("N25000")->joinGroup(look);
  node("N25250")->joinGroup(look);
  absCamera *camera = doc->cameraModel->createEntity(QStringLiteral("flight"));
  camera->setMode(absCamera::modeGroups);
  camera->setPositionGroup(eye);
  camera->setFocusGroup(look);
  camera->period = 10000;
  entityUpdater().flushPendingUpdates();
  return camera;
}

void BM_Film(benchmark::State &state) {
  sheetWindow_t &s = sheet();
  QFile converter(filmConverter::programPath());
  const bool placed = !converter.exists();
  if (placed && converter.open(QIODevice::WriteOnly)) {
    converter.write("#!/bin/sh\necho film > \"$6\"\n");
    converter.close();
    converter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  s.view()->viewpoint()->setCamera(flightCamera(s));
  s.window->chooseFileName = [&s](mainWindow::fileDialog_t, const QString &, const QString &,
                                  const QString &) { return s.out.filePath("film.swf"); };
  for (auto _ : state)
    s.window->slot_saveCameraFilm();
  if (!QFileInfo::exists(s.out.filePath("film.swf")))
    state.SkipWithError("no film");
  s.view()->viewpoint()->setCamera(nullptr);
  if (placed)
    QFile::remove(filmConverter::programPath());
}
void BM_FilmFloor(benchmark::State &state) {
  sheetWindow_t &s = sheet();
  for (auto _ : state)
    for (int frame = 0; frame < 201; ++frame)
      benchmark::DoNotOptimize(s.floor(QSize(640, 448), 0));
}

// The window shown with a second sheet of the same model, each sheet's view
// shown once; made on first use, after the pictures above.
sheetWindow_t &twoSheets() {
  sheetWindow_t &s = sheet();
  if (s.window->sheetEntries.size() < 2) {
    s.window->resize(1100, 800);
    s.window->show();
    s.window->doc->sheetModel->createUntyped(QStringLiteral("Plan"));
    entityUpdater().flushPendingUpdates();
    for (int tab : {1, 0}) {
      s.window->sheetTabs->setCurrentIndex(tab);
      QElapsedTimer settle;
      settle.start();
      while (settle.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
  }
  return s;
}

// Waits until the view has painted once more (the thread sleeps while
// nothing happens: its processor time is the work alone).
void waitForPaint(worldWidget *view) {
  QEventLoop loop;
  const QMetaObject::Connection c =
      QObject::connect(view, &worldWidget::signal_worldRenderRealtime, &loop, &QEventLoop::quit,
                       Qt::QueuedConnection);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(c);
}

// Lets the thumbnails that a step scheduled come and go.
void idle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
void settle(benchmark::State &state, int ms) {
  state.PauseTiming();
  idle(ms);
  state.ResumeTiming();
}

// Compiles of the sheets' own views so far.
unsigned int ownCompiles(sheetWindow_t &s) {
  unsigned int n = 0;
  for (const sheetTab_t &e : s.window->sheetEntries)
    n += e.world->listsGeneration();
  return n;
}

// A switch to the other sheet tab, until its view has painted.
void BM_SheetSwitch(benchmark::State &state) {
  sheetWindow_t &s = twoSheets();
  const unsigned int hidden = s.window->offscreenWorld->listsGeneration();
  const unsigned int own = ownCompiles(s);
  for (auto _ : state) {
    const int next = 1 - s.window->sheetTabs->currentIndex();
    s.window->sheetTabs->setCurrentIndex(next);
    waitForPaint(s.window->sheetEntries[std::size_t(next)].world);
    settle(state, 2500);
  }
  state.counters["compiles"] = double(ownCompiles(s) - own) / double(state.iterations());
  state.counters["hiddenCompiles"] =
      double(s.window->offscreenWorld->listsGeneration() - hidden) / double(state.iterations());
}
// The floor: one repaint of the current sheet's view.
void BM_SheetSwitchFloor(benchmark::State &state) {
  sheetWindow_t &s = twoSheets();
  for (auto _ : state) {
    worldWidget *view = s.window->currentWorldWidget();
    view->update();
    waitForPaint(view);
  }
}

// A change of the model while one sheet is shown (all views are told), the
// other sheet's thumbnail made after it, then a switch to that sheet until
// its view has painted: the main thread's processor time of it all (the
// column CPU; the thumbnails' timers are waited for). The floor is two
// compiles of a view's lists, one for each sheet's view.
void BM_EditThenSwitch(benchmark::State &state) {
  sheetWindow_t &s = twoSheets();
  const unsigned int hidden = s.window->offscreenWorld->listsGeneration();
  const unsigned int own = ownCompiles(s);
  for (auto _ : state) {
    const int next = 1 - s.window->sheetTabs->currentIndex();
    emit s.window->doc->signal_rerender();
    waitForPaint(s.window->currentWorldWidget());
    idle(2500); // the other sheet's thumbnail timer (1 to 2 s)
    s.window->sheetTabs->setCurrentIndex(next);
    waitForPaint(s.window->sheetEntries[std::size_t(next)].world);
    idle(2500);
  }
  state.counters["compiles"] = double(ownCompiles(s) - own) / double(state.iterations());
  state.counters["hiddenCompiles"] =
      double(s.window->offscreenWorld->listsGeneration() - hidden) / double(state.iterations());
}
void BM_EditThenSwitchFloor(benchmark::State &state) {
  sheetWindow_t &s = twoSheets();
  worldWidget *view = s.window->currentWorldWidget();
  view->makeCurrent();
  for (auto _ : state)
    for (int i = 0; i < 2; ++i) {
      view->regenerateLists();
      glFinish();
    }
  view->doneCurrent();
}
} // namespace

BENCHMARK(BM_CaptureFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportPDFFloor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExportPDF)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FilmFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Film)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SheetSwitchFloor)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(3);
BENCHMARK(BM_SheetSwitch)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(3);
BENCHMARK(BM_EditThenSwitchFloor)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK(BM_EditThenSwitch)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ORMO"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  shared.reset();
  benchmark::Shutdown();
  return 0;
}
