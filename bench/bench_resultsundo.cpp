// Stored results taken back by an undo: a model of nodes and members (half
// as many nodes) whose loadcase holds a displacement per node, a reaction per
// hundredth node and member forces of 11 stations per member. One change of
// a node's X clears the results into its undo step and the Undo puts them
// back; each is timed apart, at three sizes, to show that both stay linear
// in the rows held.
#include "document/document.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "models/modelloadcase.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {
using clock_t_ = std::chrono::steady_clock;

double msSince(clock_t_::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_t_::now() - t).count();
}

vector6 six(double a, double b, double c, double d, double e, double f) {
  vector6 v;
  const double values[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i)
    v[i] = values[i];
  return v;
}

std::unique_ptr<document> modelWithResults(int memberCount) {
  auto doc = std::make_unique<document>();
  const int nodeCount = memberCount / 2;
  doc->beginBulkUpdateAll();
  for (int i = 0; i < nodeCount; ++i)
    doc->nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
  for (int i = 0; i < memberCount; ++i)
    doc->memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
  groupLoadcase *dead = doc->loadcaseModel->createEntity(QStringLiteral("dead"));
  doc->endBulkUpdateAll(false);
  std::vector<abstractDisplacement *> displacements;
  std::vector<abstractReaction *> reactions;
  for (int i = 0; i < nodeCount; ++i) {
    auto *d = new abstractDisplacement;
    d->node = doc->nodeModel->container.at(unsigned(i));
    d->offset = vector3(1e-3 * i, -2e-4, 0.5);
    displacements.push_back(d);
    if (i % 100 == 0) {
      auto *r = new abstractReaction;
      r->node = d->node;
      r->force = vector3(1000, 2000, -3000 - i);
      reactions.push_back(r);
    }
  }
  std::vector<abstractFEM *> forces;
  for (int i = 0; i < memberCount; ++i) {
    auto *f = new abstractFEM;
    f->member = doc->memberModel->container.at(unsigned(i));
    for (int s = 0; s < 11; ++s) {
      f->actions.push_back(six(s * 0.1, 1, 2, 3, 4, i));
      f->deflections.push_back(six(0, 0, s * 1e-4, 0, 0, 0));
    }
    forces.push_back(f);
  }
  dead->appendRows(displacements);
  dead->appendRows(reactions);
  dead->appendRows(forces);
  dead->indexAll();
  doc->resultsExist = true;
  doc->clearUndo();
  QCoreApplication::processEvents();
  return doc;
}

// Runs the event loop until the document has delivered its model update.
void deliver(document &doc) {
  while (doc.modelUpdatePending != 0)
    QCoreApplication::processEvents();
}

// One node's X changed (the results cleared into the step), then undone
// (the results back): each timed with its model update delivered.
void BM_changeAndUndoWithResults(benchmark::State &state) {
  const int memberCount = int(state.range(0));
  auto doc = modelWithResults(memberCount);
  modelNode *nodes = doc->nodeModel;
  auto *dead = static_cast<groupLoadcase *>(doc->loadcaseModel->findByName(QStringLiteral("dead")));
  const int rows = dead->reactionCount() + dead->displacementCount() + dead->memberForceCount();
  double changeMs = 0, undoMs = 0;
  for (auto _ : state) {
    auto t = clock_t_::now();
    nodes->setData(nodes->index(0, modelNode::columnX), 12.5, Qt::EditRole);
    deliver(*doc);
    changeMs += msSince(t);
    if (doc->resultsExist)
      state.SkipWithError("results not cleared");
    t = clock_t_::now();
    doc->undo();
    deliver(*doc);
    undoMs += msSince(t);
    if (!doc->resultsExist || dead->memberForceCount() != memberCount)
      state.SkipWithError("results not back");
  }
  const double n = double(state.iterations());
  state.counters["rows"] = benchmark::Counter(rows);
  state.counters["change_ms"] = benchmark::Counter(changeMs / n);
  state.counters["undo_ms"] = benchmark::Counter(undoMs / n);
  state.counters["undo_ns_per_row"] = benchmark::Counter(undoMs * 1e6 / n / rows);
}
BENCHMARK(BM_changeAndUndoWithResults)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
} // namespace

int main(int argc, char **argv) {
  // The document shows a wait cursor while it works off updates: a GUI
  // application, drawn nowhere.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
