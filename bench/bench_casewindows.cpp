// The loadcase window over 100,000 selected node loads and 50 loadcases:
// Apply, Apply Exclusively and Unapply, each then undone, with the heap the
// undo records take; and the first show of the member load window over
// 100,000 member loads.
#include "document/document.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "views/viewcases.h"
#include "views/viewloadbase.h"

#include "support/filebench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {
constexpr int loadCount = 100000;
constexpr int caseCount = 50;

void deliver(document &doc) {
  while (doc.modelUpdatePending != 0 || doc.selectionUpdatePending != 0)
    QCoreApplication::processEvents();
}

std::size_t heapInUse() {
  return mallinfo2().uordblks;
}

// 50 loadcases; 100,000 node loads, each in LC1 and LC2, all selected.
// Apply and Apply Exclusively bring LC7 to every load, Unapply takes LC1
// from every load: each changes all 100,000.
struct casedModel_t {
  std::unique_ptr<document> doc = std::make_unique<document>();
  std::unique_ptr<viewLoadcase> window;
  casedModel_t() {
    doc->beginBulkUpdateAll();
    std::vector<groupLoadcase *> cases;
    for (int k = 0; k < caseCount; ++k)
      cases.push_back(doc->loadcaseModel->createEntity(QStringLiteral("LC%1").arg(k + 1)));
    std::vector<abstractEntity *> loads;
    loads.reserve(loadCount);
    for (int i = 0; i < loadCount; ++i) {
      objNodeLoad *l = doc->nodeLoadModel->createEntity(QString());
      l->joinLoadcase(cases[0]);
      l->joinLoadcase(cases[1]);
      loads.push_back(l);
    }
    doc->endBulkUpdateAll(true);
    doc->selectList(loads);
    doc->clearUndo();
    deliver(*doc);
    window.reset(new viewLoadcase(doc.get(), nullptr));
    window->show();
    QCoreApplication::processEvents();
  }
};

// The command with the loadcase window on the named case.
void runCommand(benchmark::State &state, QAction *(viewCaseBase::*action)() const,
                const QString &shown) {
  casedModel_t m;
  m.window->slot_setCurrentIndex(shown);
  double undoSeconds = 0;
  double recordBytes = 0;
  for (auto _ : state) {
    emit m.window->itemMenu()->aboutToShow();
    const std::size_t before = heapInUse();
    (m.window.get()->*action)()->trigger();
    recordBytes = double(heapInUse()) - double(before);
    deliver(*m.doc);
    state.PauseTiming();
    QElapsedTimer t;
    t.start();
    m.doc->undo();
    deliver(*m.doc);
    undoSeconds += t.nsecsElapsed() / 1e9;
    m.doc->clearUndo();
    state.ResumeTiming();
  }
  state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000.0 / double(state.iterations()));
  state.counters["undo_MB"] = benchmark::Counter(recordBytes / 1e6);
}

void BM_apply(benchmark::State &state) {
  runCommand(state, &viewCaseBase::applyItemAction, QStringLiteral("LC7"));
}
void BM_applyExclusively(benchmark::State &state) {
  runCommand(state, &viewCaseBase::applyItemExclusivelyAction, QStringLiteral("LC7"));
}
void BM_unapply(benchmark::State &state) {
  runCommand(state, &viewCaseBase::unapplyItemAction, QStringLiteral("LC1"));
}
BENCHMARK(BM_apply)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_applyExclusively)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_unapply)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first show of the member load window over the frame's 100,000
// members, each carrying one load.
void BM_memberLoadWindowFirstShow(benchmark::State &state) {
  auto doc = std::make_unique<document>();
  fillFrame(*doc);
  doc->beginBulkUpdateAll();
  for (int r = 0; r < doc->memberModel->count(); ++r) {
    objDistLoad *l = doc->distLoadModel->createEntity(QString());
    l->setMember(static_cast<objMember *>(doc->memberModel->entityAt(r)));
  }
  doc->endBulkUpdateAll(true);
  deliver(*doc);
  for (auto _ : state) {
    std::unique_ptr<viewDistLoad> w(new viewDistLoad(doc.get(), nullptr));
    w->show();
    QCoreApplication::processEvents();
    state.PauseTiming();
    w.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_memberLoadWindowFirstShow)->Unit(benchmark::kMillisecond)->Iterations(3);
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
