// The quick edits at scale, each against creating the same entities
// directly through the tables in one bulk update: the quick split of
// 10,000 and 100,000 members each carrying a distributed load, the quick copy of
// 50,000 members with their nodes and loads, and members added between
// 50,000 selected nodes.
#include "app/heapsettle.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "support/filebench.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
void deliver(document &doc) {
  entityUpdater().flushPendingUpdates();
  while (doc.modelUpdatePending != 0 || doc.selectionUpdatePending != 0)
    QCoreApplication::processEvents();
}

// The shared frame (100,000 members unless asked), its nodes in a group
// (so that they are valid) and a distributed load on every member.
std::unique_ptr<document> frame(int members = 100000) {
  auto doc = std::make_unique<document>();
  fillFrame(*doc, members);
  doc->beginBulkUpdateAll();
  groupGroup *g = doc->groupModel->createEntity("G");
  for (objNode *n : doc->nodeModel->container.rows())
    n->joinGroup(g);
  groupLoadcase *lc = doc->loadcaseModel->createEntity("LC");
  int i = 0;
  for (objMember *m : doc->memberModel->container.rows()) {
    objDistLoad *d = doc->distLoadModel->createEntity(QStringLiteral("D%1").arg(++i));
    d->setMember(m);
    d->setLinearA(vector3(0, 0, -1000));
    d->setLinearB(vector3(0, 0, -3000));
    d->joinLoadcase(lc);
  }
  doc->endBulkUpdateAll(false);
  doc->clearUndo();
  deliver(*doc);
  return doc;
}

template <typename T> std::vector<abstractEntity *> firstOf(const std::vector<T *> &rows, int n) {
  return std::vector<abstractEntity *>(rows.begin(), rows.begin() + n);
}

// The split of every member (direct: the same nodes, members and loads made
// directly).
void splitAll(document &doc, bool direct) {
  if (!direct) {
    doc.slot_mobile_splitMembers();
    return;
  }
  doc.beginBulkUpdateStructure();
  const std::vector<objMember *> members = doc.memberModel->container.rows();
  for (objMember *m : members) {
    objNode *n = doc.nodeModel->createEntity(QString());
    n->copyValuesFrom(m->nodeA);
    n->setPosition((m->nodeA->position() + m->nodeB->position()) * 0.5);
    objMember *m2 = doc.memberModel->createEntity(QString());
    m2->copyValuesFrom(m);
    m2->setNodeA(n);
    objDistLoad *d = doc.distLoadModel->createEntity(QString());
    d->setMember(m2);
  }
  doc.endBulkUpdateStructure();
}

// First argument 0: quick split of every member; 1: the same nodes, members
// and loads made directly. Second: members in the frame. Each way first runs
// once untimed, so that both are timed on memory the process already holds
// (as in a program in use), not one on fresh pages and the other on those
// the first freed.
void BM_quickSplit(benchmark::State &state) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  const int members = int(state.range(1));
  const bool direct = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto warm = frame(members);
      warm->selectList(firstOf(warm->memberModel->container.rows(), members));
      splitAll(*warm, direct);
      deliver(*warm);
    }
    auto doc = frame(members);
    doc->selectList(firstOf(doc->memberModel->container.rows(), members));
    state.ResumeTiming();
    splitAll(*doc, direct);
    deliver(*doc);
    if (doc->memberModel->count() != 2 * members || doc->distLoadModel->count() != 2 * members)
      state.SkipWithError("wrong count");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_quickSplit)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 0: quick copy of 50,000 members (with their end nodes and loads); 1: the
// same entities made directly.
void BM_quickCopy(benchmark::State &state) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = frame();
    const std::vector<abstractEntity *> chosen = firstOf(doc->memberModel->container.rows(), 50000);
    doc->selectList(chosen);
    const int nodes = doc->nodeModel->count();
    state.ResumeTiming();
    if (state.range(0) == 0) {
      doc->slot_mobile_selectionCopy();
    } else {
      doc->beginBulkUpdateStructure();
      std::vector<objNode *> copies;
      for (objNode *n : doc->nodeModel->container.rows()) {
        objNode *c = doc->nodeModel->createEntity(n->name());
        c->copyValuesFrom(n);
        copies.push_back(c);
      }
      for (abstractEntity *e : chosen) {
        auto *m = static_cast<objMember *>(e);
        objMember *c = doc->memberModel->createEntity(m->name());
        c->copyValuesFrom(m);
        objDistLoad *d = doc->distLoadModel->createEntity(QString());
        d->setMember(c);
      }
      doc->endBulkUpdateStructure();
    }
    deliver(*doc);
    if (doc->nodeModel->count() != 2 * nodes || doc->memberModel->count() != 150000)
      state.SkipWithError("wrong count");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_quickCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// 0: members added between 50,000 selected nodes; 1: the same members made
// directly.
void BM_addMembers(benchmark::State &state) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = frame();
    const std::vector<objNode *> nodes = doc->nodeModel->container.rows();
    doc->selectList(firstOf(nodes, 50000));
    state.ResumeTiming();
    if (state.range(0) == 0) {
      doc->slot_mobile_addMembers();
    } else {
      doc->beginBulkUpdateStructure();
      for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        objMember *m = doc->memberModel->createEntity(QString());
        m->setNodeA(nodes[i]);
        m->setNodeB(nodes[i + 1]);
        m->recomputeAndPropagate();
      }
      doc->endBulkUpdateStructure();
    }
    deliver(*doc);
    if (doc->memberModel->count() != 149999)
      state.SkipWithError("wrong count");
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_addMembers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv) {
  // As the program does: freed memory stays for the next work.
  heapSettle::keepFreedMemory();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
