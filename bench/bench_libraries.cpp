// The built-in section libraries at start-up: reading the base library and
// the eight regional ones into a model (what the first reset of a run costs
// for them; it is to stay within 150 ms), a whole reset that reads them,
// and a whole reset that copies what the first one read (every later reset).
#include "document/document.h"
#include "document/librarycopies.h"
#include "models/modelmaterial.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {
const char *const builtIn[] = {":/base.lib.ormo",  ":/10-gb.lib.ormo", ":/10-eu.lib.ormo",
                               ":/10-us.lib.ormo", ":/10-ca.lib.ormo", ":/10-au.lib.ormo",
                               ":/10-sa.lib.ormo", ":/10-jp.lib.ormo", ":/10-ru.lib.ormo"};

void BM_readBuiltInLibraries(benchmark::State &state) {
  document doc;
  doc.libraryFolder.clear();
  int sections = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.sectionModel->clear();
    doc.materialModel->clear();
    doc.sectionShapeModel->clear();
    state.ResumeTiming();
    for (const char *path : builtIn) {
      QFile file(QString::fromLatin1(path));
      if (file.open(QIODevice::ReadOnly))
        doc.readLibraryFile(&file);
    }
    sections = doc.sectionModel->count();
  }
  state.counters["sections"] = sections;
}
BENCHMARK(BM_readBuiltInLibraries)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_resetReadingLibraries(benchmark::State &state) {
  document doc;
  doc.libraryFolder.clear();
  for (auto _ : state) {
    libraryCopies::forgetAll();
    doc.reset();
  }
}
BENCHMARK(BM_resetReadingLibraries)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_reset(benchmark::State &state) {
  document doc;
  doc.libraryFolder.clear();
  for (auto _ : state)
    doc.reset();
}
BENCHMARK(BM_reset)->Unit(benchmark::kMillisecond)->Iterations(10);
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
