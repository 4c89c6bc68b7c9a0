// Column hooks at full scale: 50,000 nodes and 100,000 members in 20 groups
// under four sorted proxies, renaming one group (every membership column of
// every row is announced); and reading every cell of a 10,000-row expression
// table right after a bulk edit of 50,000 nodes.
#include "document/document.h"
#include "document/entityupdate.h"
#include "models/modelexpression.h"
#include "models/structuremodels.h"

#include <QGuiApplication>
#include <QSortFilterProxyModel>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
constexpr int nodeCount = 50000;
constexpr int memberCount = 100000;
constexpr int groupCount = 20;
constexpr int expressionCount = 10000;

struct model_t {
  document doc;
  std::vector<objNode *> nodes;
  std::vector<std::unique_ptr<QSortFilterProxyModel>> proxies;

  model_t() {
    std::vector<groupGroup *> groups;
    for (int g = 0; g < groupCount; ++g)
      groups.push_back(doc.groupModel->createEntity(QStringLiteral("G%1").arg(g + 1)));
    for (int i = 0; i < nodeCount; ++i) {
      objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
      n->setPosition(vector3(i % 100, (i / 100) % 100, i / 10000));
      n->joinGroup(groups[std::size_t(i % groupCount)]);
      nodes.push_back(n);
    }
    for (int i = 0; i < memberCount; ++i) {
      objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
      const std::size_t a = std::size_t(i / 2) % nodes.size();
      m->setNodeA(nodes[a]);
      m->setNodeB(nodes[(a + 1 + std::size_t(i % 2) * 99) % nodes.size()]);
      m->joinGroup(groups[std::size_t(i % groupCount)]);
    }
    entityUpdater().processPending();
  }
  ~model_t() {
    proxies.clear();
    doc.clearUndo();
  }

  void openProxies() {
    for (QAbstractItemModel *m : {static_cast<QAbstractItemModel *>(doc.nodeModel),
                                  static_cast<QAbstractItemModel *>(doc.memberModel)}) {
      for (int column : {0, 1}) {
        auto p = std::make_unique<QSortFilterProxyModel>();
        p->setSourceModel(m);
        p->setDynamicSortFilter(true);
        p->sort(column);
        proxies.push_back(std::move(p));
      }
    }
  }
};

void BM_renameGroup(benchmark::State &state) {
  model_t m;
  m.openProxies();
  modelGroup &groups = *m.doc.groupModel;
  int k = 0;
  for (auto _ : state) {
    groups.setData(groups.index(3, 0), QStringLiteral("Renamed%1").arg(++k), Qt::EditRole);
    benchmark::DoNotOptimize(m.proxies.front()->rowCount());
  }
}

void BM_expressionCellsAfterBulkEdit(benchmark::State &state) {
  model_t m;
  modelExpression &expressions = *m.doc.expressionModel;
  for (int i = 0; i < expressionCount; ++i) {
    absExpression *e = expressions.createEntity(QStringLiteral("e%1").arg(i + 1));
    e->setFormula(QStringLiteral("%1*2+1").arg(i));
  }
  entityUpdater().processPending();
  double shift = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shift += 1;
    m.doc.nodeModel->beginBulkUpdate();
    for (objNode *n : m.nodes)
      n->setX(n->coordinates().x() + shift);
    m.doc.nodeModel->endBulkUpdate(false);
    state.ResumeTiming();
    qsizetype length = 0;
    for (int row = 0; row < expressionCount; ++row)
      for (int column = 0; column < 4; ++column)
        length +=
            expressions.data(expressions.index(row, column), Qt::DisplayRole).toString().size();
    benchmark::DoNotOptimize(length);
  }
}
} // namespace

BENCHMARK(BM_renameGroup)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_expressionCellsAfterBulkEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
