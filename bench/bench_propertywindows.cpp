// The node, member and DOF windows at full scale: "Consolidate all" of
// 100,000 nodes (half of them coincident) and of 100,000 members (half of
// them coincident); applying a DOF to 50,000 selected nodes and the ends of
// 100,000 selected members, then Undo; the first show of the member window
// over 100,000 members; copying one node load onto 50,000 selected nodes
// through the node load window's shared operation.
#include "document/document.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modeldof.h"
#include "models/modelmember.h"
#include "models/modelloads.h"
#include "models/modelnode.h"
#include "entities/objnodeload.h"
#include "support/filebench.h"
#include "views/viewdof.h"
#include "views/viewloadbase.h"
#include "views/viewmember.h"
#include "views/viewnode.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
QAction *entry(viewBaseclass &w, const QString &text) {
  for (QAction *a : w.itemMenu()->actions()) {
    if (a->text() == text)
      return a;
    if (a->menu())
      for (QAction *b : a->menu()->actions())
        if (b->text() == text)
          return b;
  }
  return nullptr;
}

// 100,000 nodes: every place of a 500 x 100 grid holds two.
void fillCoincidentNodes(document &doc) {
  doc.beginBulkUpdateAll();
  for (int i = 0; i < 100000; ++i) {
    const int place = i % 50000;
    objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    n->setPosition(vector3(place % 500, 0, place / 500));
  }
  doc.endBulkUpdateAll(false);
  doc.clearUndo();
}

// 50,000 nodes; 100,000 members, each pair of ends twice (the second
// drawn the other way).
void fillCoincidentMembers(document &doc) {
  doc.beginBulkUpdateAll();
  std::vector<objNode *> nodes;
  for (int i = 0; i < 50000; ++i) {
    objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    n->setPosition(vector3(i % 500, 0, i / 500));
    nodes.push_back(n);
  }
  for (int i = 0; i < 100000; ++i) {
    objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
    const int k = i % 50000;
    objNode *a = nodes[std::size_t(k)];
    objNode *b = nodes[std::size_t((k + 1) % 50000)];
    m->setNodeA(i < 50000 ? a : b);
    m->setNodeB(i < 50000 ? b : a);
  }
  doc.endBulkUpdateAll(false);
  doc.clearUndo();
}

void BM_consolidateNodes(benchmark::State &state) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<document>();
    fillCoincidentNodes(*doc);
    auto w = std::make_unique<viewNode>(doc.get(), nullptr);
    state.ResumeTiming();
    entry(*w, QStringLiteral("Consolidate all"))->trigger();
    state.PauseTiming();
    if (doc->nodeModel->count() != 50000)
      state.SkipWithError("not every coincident node merged");
    w.reset();
    doc.reset();
    state.ResumeTiming();
  }
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_consolidateNodes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_consolidateMembers(benchmark::State &state) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<document>();
    fillCoincidentMembers(*doc);
    auto w = std::make_unique<viewMember>(doc.get(), nullptr);
    state.ResumeTiming();
    entry(*w, QStringLiteral("Consolidate all"))->trigger();
    state.PauseTiming();
    if (doc->memberModel->count() != 50000)
      state.SkipWithError("not every coincident member merged");
    w.reset();
    doc.reset();
    state.ResumeTiming();
  }
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_consolidateMembers)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every node and member selected: the DOF becomes the support of 50,000
// nodes and the release at both ends of 100,000 members; one Undo each.
void BM_applyDOFAndUndo(benchmark::State &state) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  document doc;
  fillFrame(doc);
  doc.dofModel->createEntity(QStringLiteral("pin"));
  doc.selectList(doc.nodeModel->entityList());
  doc.selectList(doc.memberModel->entityList());
  doc.clearUndo();
  viewDOF w(&doc, nullptr);
  w.slot_setCurrentIndex(QStringLiteral("pin"));
  w.slot_menuAboutToBeShown(); // the selection enables the commands
  double apply = 0, undo = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    w.applyItem()->trigger();
    w.applyToMembersItem()->trigger();
    apply += double(t.nsecsElapsed()) / 1e9;
    t.restart();
    doc.undo();
    doc.undo();
    undo += double(t.nsecsElapsed()) / 1e9;
    if (static_cast<objMember *>(doc.memberModel->entityAt(0))->dofA)
      state.SkipWithError("undo left a release");
  }
  state.counters["apply_s"] = apply / double(state.iterations());
  state.counters["undo_s"] = undo / double(state.iterations());
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_applyDOFAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_memberWindowFirstShow(benchmark::State &state) {
  document doc;
  fillFrame(doc);
  for (auto _ : state) {
    auto w = std::make_unique<viewMember>(&doc, nullptr);
    w->show();
    QApplication::processEvents();
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_memberWindowFirstShow)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_copyNodeLoadOnto50000(benchmark::State &state) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<document>();
    fillFrame(*doc);
    objNodeLoad *load = doc->nodeLoadModel->createEntity(QStringLiteral("L1"));
    load->setNode(static_cast<objNode *>(doc->nodeModel->entityAt(0)));
    load->setLinear(vector3(0, 0, -1000));
    doc->selectList(doc->nodeModel->entityList());
    auto w = std::make_unique<viewNodeLoad>(doc.get(), nullptr);
    w->slot_setCurrentIndex(QStringLiteral("L1"));
    w->slot_menuAboutToBeShown();
    QAction *copy = entry(*w, QStringLiteral("Copy onto selected nodes"));
    state.ResumeTiming();
    copy->trigger();
    state.PauseTiming();
    if (doc->nodeLoadModel->count() != 50000)
      state.SkipWithError("not every selected node took a copy");
    w.reset();
    doc.reset();
    state.ResumeTiming();
  }
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_copyNodeLoadOnto50000)->Unit(benchmark::kMillisecond)->Iterations(3);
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
