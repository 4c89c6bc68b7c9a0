// Selection, deletion and consolidation at full scale.
#include "document/document.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QApplication>
#include <QElapsedTimer>
#include "support/filebench.h"

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {
// 50,000 nodes in a grid and 100,000 members between neighbours.
std::unique_ptr<document> frameDocument() {
  auto doc = std::make_unique<document>();
  fillFrame(*doc);
  QCoreApplication::processEvents();
  return doc;
}

void deliver(document &doc) {
  while (doc.modelUpdatePending != 0 || doc.selectionUpdatePending != 0)
    QCoreApplication::processEvents();
}

// Selecting 100,000 members in one list, delivered.
void BM_select100k(benchmark::State &state) {
  auto doc = frameDocument();
  const std::vector<abstractEntity *> all = doc->memberModel->entityList();
  for (auto _ : state) {
    doc->selectList(all);
    deliver(*doc);
    state.PauseTiming();
    doc->clearSelection();
    doc->clearUndo();
    deliver(*doc);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_select100k)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

// Deleting 50,000 selected members (every other row), then undoing it and
// the deselection.
void BM_deleteSelected50kAndUndo(benchmark::State &state) {
  auto doc = frameDocument();
  std::vector<abstractEntity *> half;
  for (int r = 0; r < doc->memberModel->count(); r += 2)
    half.push_back(doc->memberModel->entityAt(r));
  for (auto _ : state) {
    state.PauseTiming();
    doc->selectList(half);
    doc->clearUndo();
    deliver(*doc);
    state.ResumeTiming();
    doc->deleteSelection();
    deliver(*doc);
    doc->undo();
    doc->undo();
    deliver(*doc);
    if (doc->memberModel->count() != 100000 || doc->selection.items.size() != half.size())
      state.SkipWithError("not restored");
    state.PauseTiming();
    doc->clearSelection();
    doc->clearUndo();
    deliver(*doc);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_deleteSelected50kAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

// Deleting a selected group's every node and member, then undoing it, which
// puts each back where it stood among the group's members and in the
// selection; the undo is timed apart. Argument: the members (half as many
// nodes).
void BM_deleteGroupedAndUndo(benchmark::State &state) {
  auto doc = std::make_unique<document>();
  fillFrame(*doc, int(state.range(0)));
  doc->beginBulkUpdateAll();
  groupGroup *g = doc->groupModel->createEntity(QStringLiteral("G"));
  std::vector<abstractEntity *> all = doc->nodeModel->entityList();
  for (abstractEntity *n : all)
    static_cast<objNode *>(n)->joinGroup(g);
  for (abstractEntity *m : doc->memberModel->entityList()) {
    static_cast<objMember *>(m)->joinGroup(g);
    all.push_back(m);
  }
  doc->endBulkUpdateAll(false);
  doc->clearUndo();
  deliver(*doc);
  const std::vector<abstractEntity *> order = g->link->dependants.toVector();
  double undoSeconds = 0, undoCpuSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc->selectList(all);
    doc->clearUndo();
    deliver(*doc);
    state.ResumeTiming();
    doc->deleteSelection();
    deliver(*doc);
    state.PauseTiming();
    if (doc->nodeModel->count() != 0)
      state.SkipWithError("not deleted");
    QElapsedTimer t;
    t.start();
    const std::clock_t cpu = std::clock();
    doc->undo();
    doc->undo();
    deliver(*doc);
    undoSeconds += t.nsecsElapsed() / 1e9;
    undoCpuSeconds += double(std::clock() - cpu) / CLOCKS_PER_SEC;
    if (g->link->dependants.toVector() != order || doc->selection.items.size() != all.size())
      state.SkipWithError("not restored");
    doc->clearSelection();
    doc->clearUndo();
    deliver(*doc);
    state.ResumeTiming();
  }
  state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000.0 / double(state.iterations()));
  state.counters["undo_cpu_ms"] =
      benchmark::Counter(undoCpuSeconds * 1000.0 / double(state.iterations()));
}
BENCHMARK(BM_deleteGroupedAndUndo)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Consolidating n nodes of which half stand on the other half, each pair
// carrying a member; the undo is timed apart. Argument: n.
void BM_consolidate(benchmark::State &state) {
  const int n = int(state.range(0));
  const int half = n / 2;
  auto doc = std::make_unique<document>();
  doc->beginBulkUpdateAll();
  std::vector<objNode *> nodes;
  for (int i = 0; i < n; ++i) {
    const int k = i % half;
    objNode *node = doc->nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    node->setPosition(vector3(k % 250, 0.0001 * (i / half), k / 250));
    nodes.push_back(node);
  }
  for (int i = 0; i < half; ++i) {
    objMember *m = doc->memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
    m->setNodeA(nodes[std::size_t(i)]);
    m->setNodeB(nodes[std::size_t(half + (i + 1) % half)]);
  }
  doc->endBulkUpdateAll(false);
  doc->clearUndo();
  QCoreApplication::processEvents();
  const ptrarray<abstractEntity> list(std::vector<abstractEntity *>(nodes.begin(), nodes.end()));
  double undoSeconds = 0, undoCpuSeconds = 0;
  for (auto _ : state) {
    doc->beginUndoGroup();
    doc->slot_mobile_consolidate(list);
    doc->endUndoGroup();
    deliver(*doc);
    if (doc->nodeModel->count() != half)
      state.SkipWithError("not merged");
    state.PauseTiming();
    QElapsedTimer t;
    t.start();
    doc->undo();
    deliver(*doc);
    undoSeconds += t.nsecsElapsed() / 1e9;
    if (doc->nodeModel->count() != n)
      state.SkipWithError("not restored");
    doc->clearUndo();
    state.ResumeTiming();
  }
  state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000.0 / double(state.iterations()));
}
BENCHMARK(BM_consolidate)->Arg(12500)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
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
