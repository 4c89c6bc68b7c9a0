// The shell at full scale: left clicks in a 3D view with 100,000 entities
// selected, the context menu of a member, and opening and closing tool
// windows.
#include "app/mainwindow.h"
#include "document/document.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QApplication>
#include <QMenu>
#include "support/filebench.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {
// 50,000 nodes in a grid and 100,000 members between neighbours, in a main
// window that owns the document.
std::unique_ptr<mainWindow> frameWindow() {
  auto *doc = new document;
  fillFrame(*doc);
  QCoreApplication::processEvents();
  auto window = std::make_unique<mainWindow>(doc);
  doc->runWorldMenu = [](QMenu *, QAction *) {};
  return window;
}

// Three left clicks on a member with 100,000 members selected: make it
// the master, deselect it (it is the master), select it again.
void BM_leftClick(benchmark::State &state) {
  auto window = frameWindow();
  document *doc = window->doc;
  doc->selectList(doc->memberModel->entityList());
  doc->clearUndo();
  nearestObject_t nearest;
  nearest.entity = doc->memberModel->entityAt(10);
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  for (auto _ : state) {
    window->slot_objectClickedReference(&click, &nearest);
    window->slot_objectClickedReference(&click, &nearest);
    window->slot_objectClickedReference(&click, &nearest);
  }
  state.counters["per_click_us"] = benchmark::Counter(
      double(state.iterations()) * 3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_leftClick)->Unit(benchmark::kMicrosecond);

// The context menu of a member (built, not shown).
void BM_contextMenu(benchmark::State &state) {
  auto window = frameWindow();
  document *doc = window->doc;
  doc->selectList(doc->memberModel->entityList());
  abstractEntity *member = doc->memberModel->entityAt(10);
  for (auto _ : state)
    doc->worldContextMenu(member);
}
BENCHMARK(BM_contextMenu)->Unit(benchmark::kMicrosecond);

// Opening 20 registered expression windows, then closing them all.
void BM_open20Windows(benchmark::State &state) {
  auto window = frameWindow();
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i)
      window->slot_openExpressionView();
    window->notifyDocumentClosed();
    if (!window->viewers.isEmpty())
      state.SkipWithError("windows left open");
  }
}
BENCHMARK(BM_open20Windows)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
