// The load tables at full scale: 50,000 nodes, 100,000 members, 100,000
// node loads and 100,000 distributed loads in 3 loadcases. Building the
// load tables, ticking every load of one table into a new loadcase, "Sort
// all", "Renumber all", and removing half of the loads with its undo.
#include "document/document.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
constexpr int nodeCount = 50000;
constexpr int memberCount = 100000;
constexpr int loadCount = 100000;

struct loadedModel_t {
  document doc;
  std::vector<objNode *> nodes;
  std::vector<objMember *> members;
  std::vector<groupLoadcase *> loadcases;

  loadedModel_t() {
    nodes.reserve(nodeCount);
    for (int i = 0; i < nodeCount; ++i) {
      objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
      n->setPosition(vector3(i % 100, (i / 100) % 100, i / 10000));
      n->recompute();
      nodes.push_back(n);
    }
    members.reserve(memberCount);
    for (int i = 0; i < memberCount; ++i) {
      objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
      const std::size_t a = std::size_t(i / 2) % nodes.size();
      m->setNodeA(nodes[a]);
      m->setNodeB(nodes[(a + 1 + std::size_t(i % 2) * 99) % nodes.size()]);
      members.push_back(m);
    }
    for (const char *name : {"Dead", "Live", "Wind"})
      loadcases.push_back(doc.loadcaseModel->createEntity(QString::fromLatin1(name)));
    doc.clearUndo();
  }
  ~loadedModel_t() {
    doc.clearUndo();
    doc.reset();
  }

  // Loads named against the order of their nodes and members, so that
  // sorting has work, spread over the three loadcases.
  void buildLoads() {
    for (int i = 0; i < loadCount; ++i) {
      objNodeLoad *l = doc.nodeLoadModel->createEntity(QStringLiteral("P%1").arg(loadCount - i));
      l->setNode(nodes[std::size_t(i) % nodes.size()]);
      l->setLinear(vector3(0, 0, -1000.0 * (i % 7)));
      l->joinLoadcase(loadcases[std::size_t(i) % 3]);
    }
    for (int i = 0; i < loadCount; ++i) {
      objDistLoad *l = doc.distLoadModel->createEntity(QStringLiteral("W%1").arg(loadCount - i));
      l->setMember(members[std::size_t(i) % members.size()]);
      l->setLinearA(vector3(0, 0, -500.0 * (i % 5)));
      l->joinLoadcase(loadcases[std::size_t(i) % 3]);
    }
    doc.clearUndo();
  }
};

void BM_buildTables(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<loadedModel_t>();
    state.ResumeTiming();
    m->buildLoads();
    benchmark::DoNotOptimize(m->doc.distLoadModel->count());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
}

// Every node load ticked into a new loadcase through its membership cell.
void BM_tickAll(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<loadedModel_t>();
    m->buildLoads();
    m->doc.loadcaseModel->createEntity(QStringLiteral("All"));
    modelNodeLoad *t = m->doc.nodeLoadModel;
    const int column = t->fixedColumnCount(); // "All" comes first by name
    state.ResumeTiming();
    for (int row = 0; row < loadCount; ++row)
      t->setData(t->index(row, column), int(Qt::Checked), Qt::CheckStateRole);
    benchmark::DoNotOptimize(m->doc.loadcaseModel->container.at(3)->nodeLoads.size());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
}

void BM_sortAll(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<loadedModel_t>();
    m->buildLoads();
    state.ResumeTiming();
    sortAllByName(m->doc.nodeLoadModel);
    sortAllByName(m->doc.distLoadModel);
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
}

void BM_renumber(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<loadedModel_t>();
    m->buildLoads();
    state.ResumeTiming();
    m->doc.nodeLoadModel->renumber();
    m->doc.distLoadModel->renumber();
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
}

void BM_removeHalf(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<loadedModel_t>();
    m->buildLoads();
    state.ResumeTiming();
    m->doc.nodeLoadModel->removeRows(0, loadCount / 2);
    m->doc.distLoadModel->removeRows(loadCount / 4, loadCount / 2);
    benchmark::DoNotOptimize(m->loadcases[0]->nodeLoads.size());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
}

void BM_undoRemoveHalf(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto m = std::make_unique<loadedModel_t>();
    m->buildLoads();
    m->doc.nodeLoadModel->removeRows(0, loadCount / 2);
    m->doc.distLoadModel->removeRows(loadCount / 4, loadCount / 2);
    state.ResumeTiming();
    m->doc.undo();
    m->doc.undo();
    benchmark::DoNotOptimize(m->loadcases[0]->nodeLoads.size());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
}
} // namespace

BENCHMARK(BM_buildTables)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_tickAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_sortAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_renumber)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_removeHalf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_undoRemoveHalf)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
