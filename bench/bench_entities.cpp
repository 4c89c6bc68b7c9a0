// Entity core: reference bookkeeping, burst updates and propagation.
#include "document/entityupdate.h"
#include "entities/abstractentity.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
class benchEntity : public abstractEntity {
public:
  explicit benchEntity(const QString &name) : abstractEntity(name, 17) {}
  benchEntity *target = nullptr;
  double value = 0;
  bool recompute() override {
    if (target)
      value = target->value + 1;
    return true;
  }
};

// 100,000 entities depending on one shared entity: create, update all in
// one burst, destroy.
void BM_sharedDependency(benchmark::State &state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    benchEntity shared(QStringLiteral("G"));
    std::vector<std::unique_ptr<benchEntity>> all;
    all.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
      all.emplace_back(new benchEntity(QStringLiteral("N%1").arg(i)));
      all.back()->target = &shared;
      all.back()->addReference(&shared);
    }
    for (auto &e : all)
      e->update();
    entityUpdater().processPending();
    shared.update(); // reaches every dependant
    entityUpdater().processPending();
    all.clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_sharedDependency)->Arg(100000)->Unit(benchmark::kMillisecond);

// A change at the head of a chain of 10,000 dependants.
void BM_chainPropagation(benchmark::State &state) {
  const int count = int(state.range(0));
  std::vector<std::unique_ptr<benchEntity>> chain;
  for (int i = 0; i < count; ++i) {
    chain.emplace_back(new benchEntity(QStringLiteral("F%1").arg(i)));
    if (i > 0) {
      chain.back()->target = chain[std::size_t(i - 1)].get();
      chain.back()->addReference(chain.back()->target);
    }
  }
  for (auto _ : state) {
    chain.front()->value += 1;
    chain.front()->update();
    entityUpdater().processPending();
  }
  benchmark::DoNotOptimize(chain.back()->value);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_chainPropagation)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
