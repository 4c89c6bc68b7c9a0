// Transreplication at scale, against creating the same entities directly
// (10 copies of 1,000 and 10,000 nodes, members and node loads); and the
// selection window's bulk commands on a frame of 10,000 and 100,000 members.
#include "document/document.h"
#include "document/entityupdate.h"
#include "editing/viewselection.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "expressions/absexpression.h"
#include "models/messagepresenter.h"
#include "models/modelexpression.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QApplication>
#include "support/filebench.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {
constexpr int copyCount = 10;

void deliver(document &doc) {
  entityUpdater().flushPendingUpdates();
  while (doc.modelUpdatePending != 0 || doc.selectionUpdatePending != 0)
    QCoreApplication::processEvents();
}

// Nodes on a line, a member from each to the next, a load on each.
std::unique_ptr<document> sourceDocument(int sourceCount, std::vector<abstractEntity *> &listed) {
  auto doc = std::make_unique<document>();
  doc->beginBulkUpdateAll();
  groupGroup *g = doc->groupModel->createEntity("G");
  std::vector<objNode *> nodes;
  for (int i = 0; i < sourceCount; ++i) {
    objNode *n = doc->nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    n->setPosition(vector3(i, 0, 0));
    n->joinGroup(g);
    nodes.push_back(n);
    listed.push_back(n);
  }
  for (int i = 0; i < sourceCount; ++i) {
    objMember *m = doc->memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
    m->setNodeA(nodes[std::size_t(i)]);
    m->setNodeB(nodes[std::size_t((i + 1) % sourceCount)]);
    listed.push_back(m);
  }
  for (int i = 0; i < sourceCount; ++i) {
    objNodeLoad *l = doc->nodeLoadModel->createEntity(QStringLiteral("L%1").arg(i + 1));
    l->setNode(nodes[std::size_t(i)]);
    l->setLinear(vector3(0, 0, -1000));
    listed.push_back(l);
  }
  doc->endBulkUpdateAll(false);
  doc->clearUndo();
  deliver(*doc);
  return doc;
}

// Ten copies of everything with consolidation; arguments: parametric (1)
// or not, nodes in the source.
void BM_transreplicate(benchmark::State &state) {
  const bool parametric = state.range(0) != 0;
  const int sourceCount = int(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<abstractEntity *> listed;
    auto doc = sourceDocument(sourceCount, listed);
    absExpression *d = nullptr;
    if (parametric) {
      d = doc->expressionModel->createEntity("d");
      d->setFormula("{0,0,3}");
    }
    deliver(*doc);
    state.ResumeTiming();
    doc->transreplicate(copyCount, false, false, false, true, false, vector3(0, 0, 3), vector3(),
                        vector3(0, 0, 1), vector3(0, 1, 0), 0, vector3(1, 1, 1), vector3(), d,
                        nullptr, nullptr, nullptr, ptrarray<abstractEntity>(listed), nullptr, true);
    deliver(*doc);
    if (doc->nodeModel->count() != sourceCount * (copyCount + 1) ||
        doc->nodeLoadModel->count() != sourceCount * (copyCount + 1))
      state.SkipWithError("wrong count");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_transreplicate)
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({1, 1000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The same entities made directly through the tables in one bulk update;
// argument: nodes in the source.
void BM_directCreation(benchmark::State &state) {
  const int sourceCount = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<abstractEntity *> listed;
    auto doc = sourceDocument(sourceCount, listed);
    auto *g = static_cast<groupGroup *>(doc->groupModel->findByName("G"));
    state.ResumeTiming();
    doc->beginBulkUpdateStructure();
    for (int k = 1; k <= copyCount; ++k) {
      std::vector<objNode *> nodes;
      for (int i = 0; i < sourceCount; ++i) {
        objNode *n = doc->nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
        n->setPosition(vector3(i, 0, 3 * k));
        n->joinGroup(g);
        nodes.push_back(n);
      }
      for (int i = 0; i < sourceCount; ++i) {
        objMember *m = doc->memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
        m->setNodeA(nodes[std::size_t(i)]);
        m->setNodeB(nodes[std::size_t((i + 1) % sourceCount)]);
      }
      for (int i = 0; i < sourceCount; ++i) {
        objNodeLoad *l = doc->nodeLoadModel->createEntity(QStringLiteral("L%1").arg(i + 1));
        l->setNode(nodes[std::size_t(i)]);
        l->setLinear(vector3(0, 0, -1000));
      }
    }
    doc->endBulkUpdateStructure();
    deliver(*doc);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_directCreation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The processor time of this thread so far, in milliseconds.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Half as many nodes as members (argument): "All (filtered)", Delete, Undo.
void BM_windowSelectDeleteUndo(benchmark::State &state) {
  const int members = int(state.range(0));
  auto doc = std::make_unique<document>();
  fillFrame(*doc, members);
  deliver(*doc);
  viewSelection window(doc.get(), nullptr, nullptr, Qt::Dialog);
  QObject::connect(doc.get(), &document::signal_selectionChanged, &window,
                   &viewSelection::slot_selectionChanged);
  double selectMs = 0, deleteMs = 0, undoMs = 0, undoCallMs = 0, undoCpuMs = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    window.slot_selectionAllFiltered();
    deliver(*doc);
    selectMs += t.nsecsElapsed() / 1e6;
    t.restart();
    window.slot_selectionDelete();
    deliver(*doc);
    deleteMs += t.nsecsElapsed() / 1e6;
    t.restart();
    const double cpuStart = threadCpuMs();
    doc->undo();
    doc->undo();
    undoCallMs += t.nsecsElapsed() / 1e6;
    deliver(*doc);
    undoMs += t.nsecsElapsed() / 1e6;
    undoCpuMs += threadCpuMs() - cpuStart;
    if (doc->memberModel->count() != members || doc->nodeModel->count() != members / 2)
      state.SkipWithError("not restored");
    state.PauseTiming();
    doc->clearSelection();
    doc->clearUndo();
    deliver(*doc);
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["select_ms"] = benchmark::Counter(selectMs / n);
  state.counters["delete_ms"] = benchmark::Counter(deleteMs / n);
  state.counters["undo_ms"] = benchmark::Counter(undoMs / n);
  state.counters["undo_call_ms"] = benchmark::Counter(undoCallMs / n);
  // The undo's own processor time: on a shared machine the wall time waits
  // for other work as well.
  state.counters["undo_cpu_ms"] = benchmark::Counter(undoCpuMs / n);
}
BENCHMARK(BM_windowSelectDeleteUndo)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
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
