// The document at full scale: 50,000 nodes and 100,000 members.
#include "document/document.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/sortfilterproxy.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
std::unique_ptr<document> fullDocument() {
  auto doc = std::make_unique<document>();
  doc->beginBulkUpdateAll();
  for (int i = 0; i < 50000; ++i)
    doc->nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
  for (int i = 0; i < 100000; ++i)
    doc->memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
  doc->endBulkUpdateAll(false);
  doc->clearUndo();
  QCoreApplication::processEvents();
  return doc;
}

// Runs the event loop until the document has delivered its model update.
void deliver(document &doc) {
  while (doc.modelUpdatePending != 0)
    QCoreApplication::processEvents();
}

// One cell edit, from setData to the model update delivered.
void BM_cellEdit(benchmark::State &state) {
  auto doc = fullDocument();
  modelMember *members = doc->memberModel;
  int i = 0;
  for (auto _ : state) {
    const QModelIndex cell = members->index(50000, 0);
    members->setData(cell, QStringLiteral("Edited%1").arg(++i), Qt::EditRole);
    deliver(*doc);
  }
}
BENCHMARK(BM_cellEdit)->Unit(benchmark::kMillisecond)->Iterations(20);

// 10,000 node moves in one burst, delivered.
void BM_nodeMoves(benchmark::State &state) {
  auto doc = fullDocument();
  modelNode *nodes = doc->nodeModel;
  double x = 0;
  for (auto _ : state) {
    x += 1.25;
    for (int r = 0; r < 10000; ++r)
      nodes->setData(nodes->index(r * 5, 1), x + r, Qt::EditRole);
    deliver(*doc);
  }
}
BENCHMARK(BM_nodeMoves)->Unit(benchmark::kMillisecond)->Iterations(3);

// Deleting 50,000 members in one undo group and undoing it.
void BM_deleteAndUndo(benchmark::State &state) {
  auto doc = fullDocument();
  modelMember *members = doc->memberModel;
  for (auto _ : state) {
    doc->beginUndoGroup();
    members->removeRows(25000, 50000);
    doc->endUndoGroup();
    deliver(*doc);
    doc->undo();
    deliver(*doc);
    if (members->count() != 100000)
      state.SkipWithError("members not restored");
  }
}
BENCHMARK(BM_deleteAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

// Scattered deletion (every other row selected, as a table's Delete hands
// them over), undone.
void BM_scatteredDeleteAndUndo(benchmark::State &state) {
  auto doc = fullDocument();
  modelMember *members = doc->memberModel;
  for (auto _ : state) {
    QModelIndexList rows;
    for (int r = 0; r < members->count(); r += 2)
      rows << members->index(r, 0);
    doc->beginUndoGroup();
    members->removeRowList(rows);
    doc->endUndoGroup();
    deliver(*doc);
    doc->undo();
    deliver(*doc);
    if (members->count() != 100000)
      state.SkipWithError("members not restored");
  }
}
BENCHMARK(BM_scatteredDeleteAndUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

// 50,000 nodes and the given number of members, each member joining two
// neighbouring nodes, so that a node edit reaches the members at the node.
std::unique_ptr<document> connectedDocument(int memberCount) {
  auto doc = std::make_unique<document>();
  doc->beginBulkUpdateAll();
  const int nodeCount = 50000;
  std::vector<objNode *> nodes;
  nodes.reserve(nodeCount);
  for (int i = 0; i < nodeCount; ++i) {
    objNode *n = doc->nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    n->setX(i % 500);
    n->setZ(i / 500);
    nodes.push_back(n);
  }
  for (int i = 0; i < memberCount; ++i) {
    objMember *m = doc->memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
    m->setNodeA(nodes[std::size_t(i % nodeCount)]);
    m->setNodeB(nodes[std::size_t((i + 1 + i / nodeCount) % nodeCount)]);
  }
  doc->endBulkUpdateAll(false);
  doc->clearUndo();
  QCoreApplication::processEvents();
  return doc;
}

// One node-coordinate edit through the node table, delivered, while four
// sorted and filtered property-window proxies watch the node and member
// tables. Argument: the number of members.
void BM_nodeEditSortedProxies(benchmark::State &state) {
  auto doc = connectedDocument(int(state.range(0)));
  modelNode *nodes = doc->nodeModel;
  std::vector<std::unique_ptr<sortFilterProxy>> proxies;
  const std::pair<QAbstractItemModel *, int> views[] = {
      {nodes, modelNode::columnX}, {nodes, 0}, {doc->memberModel, 0}, {doc->memberModel, 1}};
  for (const auto &[source, column] : views) {
    auto p = std::make_unique<sortFilterProxy>();
    p->setSourceModel(source);
    p->setFilterKeyColumn(0);
    p->setFilterRegularExpression(QStringLiteral("\\d"));
    p->sort(column);
    proxies.push_back(std::move(p));
  }
  const int row = nodes->count() / 2;
  double x = 0;
  for (auto _ : state) {
    x += 0.5;
    nodes->setData(nodes->index(row, modelNode::columnX), x, Qt::EditRole);
    deliver(*doc);
  }
  if (proxies[0]->rowCount() != nodes->count())
    state.SkipWithError("the node proxy lost rows");
}
BENCHMARK(BM_nodeEditSortedProxies)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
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
