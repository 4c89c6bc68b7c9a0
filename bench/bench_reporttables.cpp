// The report tables at full scale: 50,000 nodes and 100,000 members in one
// group, 100,000 node loads, and a combination with a displacement per node
// and a member-force row of three stations per member. Each generator is
// timed over the whole model.
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupgroup.h"
#include "entities/resultrows.h"
#include "models/modelcombination.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"
#include "reports/reporttablegenerators.h"
#include "reports/reporttables.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
constexpr int nodeCount = 50000;
constexpr int memberCount = 100000;

struct reportModel_t {
  document doc;
  reportGroupFilter filter;
  groupCombination *combination = nullptr;

  reportModel_t() {
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("All"));
    filter.groups = {g};
    std::vector<objNode *> nodes;
    for (int i = 0; i < nodeCount; ++i) {
      objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(nodeCount - i));
      n->setPosition(vector3(i % 100, (i / 100) % 100, i / 10000));
      n->joinGroup(g);
      nodes.push_back(n);
    }
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T1"));
    type->setDensity(7850);
    type->setArea(0.01);
    combination = doc.combinationModel->createEntity(QStringLiteral("ULS"));
    for (int i = 0; i < memberCount; ++i) {
      objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(memberCount - i));
      const std::size_t a = std::size_t(i / 2) % nodes.size();
      m->setNodeA(nodes[a]);
      m->setNodeB(nodes[(a + 1 + std::size_t(i % 2) * 99) % nodes.size()]);
      m->setSectionType(type);
      m->joinGroup(g);
      auto *f = new abstractFEM;
      f->member = m;
      f->actions.assign(3, vector6());
      f->stress.assign(3, 1e6 * i);
      combination->addMemberForce(f, false);
    }
    for (int i = 0; i < nodeCount; ++i) {
      auto *d = new abstractDisplacement;
      d->node = nodes[std::size_t(i)];
      d->offset = vector3(1e-3 * i, 0, 0);
      combination->addDisplacement(d, false);
      objNodeLoad *l = doc.nodeLoadModel->createEntity(QStringLiteral("P%1").arg(i));
      l->setNode(nodes[std::size_t(i)]);
      l->setLinear(vector3(0, 0, -1000));
      objNodeLoad *l2 = doc.nodeLoadModel->createEntity(QStringLiteral("Q%1").arg(i));
      l2->setNode(nodes[std::size_t(i)]);
    }
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  ~reportModel_t() {
    doc.clearUndo();
    doc.reset();
  }
};

// Made by main inside the application's life.
reportModel_t *theModel = nullptr;
reportModel_t &model() {
  return *theModel;
}

void BM_table(benchmark::State &state) {
  reportModel_t &m = model();
  const int index = int(state.range(0));
  abstractEntity *c = index >= 16 ? m.combination : nullptr;
  qint64 bytes = 0;
  for (auto _ : state) {
    reportTableContext context(&m.doc);
    const QString html = reportTableGeneratorAt(index)(context, c, m.filter);
    bytes = html.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetLabel(reportTableNames[index].name);
  state.counters["chars"] = double(bytes);
}
BENCHMARK(BM_table)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(6)
    ->Arg(16)
    ->Arg(18)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  installReportTableGenerators();
  auto m = std::make_unique<reportModel_t>();
  theModel = m.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  m.reset();
  return 0;
}
