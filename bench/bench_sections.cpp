// The section drawing at size: a diamond chain of 2,000 circles, each centred
// on the crossing of the two before it, with radii from a chain of 200
// variables each using the next twice.
#include "sections/advancedgeneratorscene.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
QString chainText(int elements, int variables) {
  QStringList f{QStringLiteral("m")};
  for (int i = 0; i < variables; ++i)
    f << QStringLiteral("[;v%1;%2;]")
             .arg(i, 3, 10, QLatin1Char('0'))
             .arg(i + 1 < variables
                      ? QStringLiteral("v%1*0.5+v%1*0.5+1").arg(i + 1, 3, 10, QLatin1Char('0'))
                      : QStringLiteral("20"));
  f << QStringLiteral("i");
  for (int i = 0; i < elements; ++i) {
    const QString centre = i < 2 ? QStringLiteral("[;;%1;0;;-1;-1;;+;]").arg(i * 10)
                                 : QStringLiteral("[;;0;0;;%1;%2;;+;]").arg(i - 2).arg(i - 1);
    f << QStringLiteral("[;C;PV;%1;[;;0;0;;-1;-1;v%2;+;];]")
             .arg(centre)
             .arg(i % variables, 3, 10, QLatin1Char('0'));
  }
  return f.join(QLatin1Char(';'));
}

std::unique_ptr<advancedGeneratorScene> chain(int elements, int variables) {
  auto scene = std::make_unique<advancedGeneratorScene>(nullptr);
  scene->reload(chainText(elements, variables));
  return scene;
}

void BM_VariableEdit(benchmark::State &state) {
  auto scene = chain(2000, 200);
  int k = 0;
  for (auto _ : state)
    scene->slot_memorySet(QStringLiteral("v199"), QString::number(20 + (++k % 2)));
}

void BM_Delete(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = chain(2000, 200);
    state.ResumeTiming();
    scene->deleteElements({1999});
  }
}

void BM_Encode(benchmark::State &state) {
  auto scene = chain(2000, 200);
  for (auto _ : state)
    benchmark::DoNotOptimize(scene->stateText());
}

void BM_Read(benchmark::State &state) {
  auto scene = chain(2000, 200);
  const QString text = scene->stateText();
  for (auto _ : state)
    scene->reload(text);
}

void BM_UndoPushes(benchmark::State &state) {
  auto scene = chain(2000, 200);
  const QString text = scene->stateText();
  for (auto _ : state) {
    state.PauseTiming();
    scene->resetHistory();
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i)
      scene->pushUndo(text);
  }
}

// The 30-element chain's variable edit: one pass in list order, and for
// comparison the recursion that solves a dependant once per path.
void recursiveSolve(advancedGeneratorScene &s, int i) {
  auto &elements = const_cast<QList<advancedGeneratorScene::element_t> &>(s.elementList());
  s.updateElementGeometry(elements[i]);
  for (int j = 0; j < elements.size(); ++j)
    for (const auto &step : elements[j].steps)
      if (step.ref1 == i || step.ref2 == i) {
        recursiveSolve(s, j);
        break;
      }
}

void BM_Chain30OnePass(benchmark::State &state) {
  auto scene = chain(30, 30);
  int k = 0;
  for (auto _ : state)
    scene->slot_memorySet(QStringLiteral("v029"), QString::number(20 + (++k % 2)));
}

void BM_Chain30PerPath(benchmark::State &state) {
  auto scene = chain(30, 30);
  for (auto _ : state)
    for (int i = 0; i < scene->elementList().size(); ++i)
      recursiveSolve(*scene, i);
}

BENCHMARK(BM_VariableEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoPushes)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_Chain30OnePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Chain30PerPath)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
