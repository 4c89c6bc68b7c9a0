// The document at full scale: 50,000 nodes and 100,000 members.
#include "document/document.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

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
