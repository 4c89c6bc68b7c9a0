// The section property generator on rolled outlines with root fillets: a
// 203x133x25 UB, a 610x229x101 UB (its web 55 times thinner than the
// section is deep) and a parallel-flange channel; the whole road each time
// (outline, mesh, area properties, J). The goal is at most 200 ms for one.
// Also the polygons of a drawn rectangle, as the advanced generator hands
// them over. Counters: J and the elements of the mesh handed in.
#include "entities/sectionproperties.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {
using namespace sectionProperties;

void run(benchmark::State &state, const outline_t &outline) {
  output_t r;
  for (auto _ : state) {
    if (!compute(outline, r))
      state.SkipWithError("refused");
    benchmark::DoNotOptimize(r);
  }
  state.counters["J_cm4"] = r.J * 1e8;
}

void BM_ub203(benchmark::State &state) {
  run(state, iSection(0.2032, 0.1332, 0.0057, 0.0078, 0.0076));
}
BENCHMARK(BM_ub203)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_ub610(benchmark::State &state) {
  run(state, iSection(0.6026, 0.2276, 0.0105, 0.0148, 0.0127));
}
BENCHMARK(BM_ub610)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_pfc300(benchmark::State &state) {
  run(state, channel(0.3, 0.1, 0.009, 0.0155, 0.015));
}
BENCHMARK(BM_pfc300)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_drawnRectangle(benchmark::State &state) {
  analysis_interface::polygonList_t polygons;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 20; ++j) {
      const double x = i * 0.0025, y = j * 0.0025;
      polygons.push_back({{x, y}, {x + 0.0025, y}, {x + 0.0025, y + 0.0025}, {x, y + 0.0025}});
    }
  output_t r;
  for (auto _ : state) {
    if (!fromMesh(polygons, r))
      state.SkipWithError("refused");
    benchmark::DoNotOptimize(r);
  }
  state.counters["elements"] = double(polygons.size());
}
BENCHMARK(BM_drawnRectangle)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
