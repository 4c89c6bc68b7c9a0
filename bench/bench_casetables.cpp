// The case tables at scale: 200 loadcases, 20 swaycases and 100
// combinations, 22,000 child rows.
#include "document/document.h"
#include "models/modelcombination.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelswaycase.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
std::unique_ptr<document> caseDocument() {
  auto doc = std::make_unique<document>();
  for (int i = 0; i < 200; ++i)
    doc->loadcaseModel->createEntity(QStringLiteral("L%1").arg(i + 1));
  for (int i = 0; i < 20; ++i)
    doc->swaycaseModel->createEntity(QStringLiteral("S%1").arg(i + 1));
  for (int i = 0; i < 100; ++i)
    doc->combinationModel->createEntity(QStringLiteral("C%1").arg(i + 1));
  doc->clearUndo();
  QCoreApplication::processEvents();
  return doc;
}

// Every child cell of every combination read once, as a view would.
int readAll(modelCombination *m) {
  int n = 0;
  for (int row = 0; row < m->rowCount(); ++row) {
    const QModelIndex parent = m->index(row, 0);
    for (int r = 0; r < m->rowCount(parent); ++r) {
      n += m->index(r, 0, parent).data(Qt::CheckStateRole).toInt();
      n += m->index(r, 1, parent).data().toString().size();
    }
  }
  return n;
}

void BM_build(benchmark::State &state) {
  for (auto _ : state) {
    auto doc = caseDocument();
    benchmark::DoNotOptimize(readAll(doc->combinationModel));
  }
}
BENCHMARK(BM_build)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Ticks every offered case of one combination, then unticks them.
void BM_tickAll(benchmark::State &state) {
  auto doc = caseDocument();
  modelCombination *m = doc->combinationModel;
  const QModelIndex parent = m->index(50, 0);
  const int rows = m->rowCount(parent);
  for (auto _ : state) {
    for (int r = 0; r < rows; ++r)
      m->setData(m->index(r, 0, parent), int(Qt::Checked), Qt::CheckStateRole);
    state.PauseTiming();
    for (int r = 0; r < rows; ++r)
      m->setData(m->index(r, 0, parent), int(Qt::Unchecked), Qt::CheckStateRole);
    doc->clearUndo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_tickAll)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A loadcase added and removed: every combination's child rows follow.
void BM_addRemoveLoadcase(benchmark::State &state) {
  auto doc = caseDocument();
  int i = 0;
  for (auto _ : state) {
    doc->loadcaseModel->createEntity(QStringLiteral("Extra%1").arg(++i));
    doc->loadcaseModel->removeRows(doc->loadcaseModel->count() - 1, 1);
    doc->clearUndo();
  }
}
BENCHMARK(BM_addRemoveLoadcase)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char **argv) {
  // A GUI application, drawn nowhere.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
