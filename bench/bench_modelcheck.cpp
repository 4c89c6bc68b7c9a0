// The model check report and the grouping check on a frame of 100,000
// members: a grid of 34 x 34 nodes on 30 levels joined along X, Y and Z.
#include "document/document.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/structuremodels.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <limits>
#include <memory>

namespace {
constexpr int side = 34;
constexpr int levels = 30;
constexpr int memberCount = 100000;

std::unique_ptr<document> frameDocument() {
  auto doc = std::make_unique<document>();
  doc->beginBulkUpdateAll();
  groupGroup *frame = doc->groupModel->createEntity(QStringLiteral("Frame"));
  absSecType *type = doc->sectionTypeModel->createEntity(QStringLiteral("Link"));
  type->setSection(static_cast<absSection *>(
      doc->sectionModel->findByName(QStringLiteral("Special: Rigid Link"))));
  std::vector<objNode *> nodes;
  for (int z = 0; z < levels; ++z)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        objNode *n = doc->nodeModel->createEntity(QStringLiteral("N%1").arg(nodes.size() + 1));
        n->setPosition(vector3(x * 3.0, y * 3.0, z * 4.0));
        // Every 500th node is in no group, so the checks have findings.
        if (nodes.size() % 500 != 0)
          n->joinGroup(frame);
        nodes.push_back(n);
      }
  auto at = [&](int x, int y, int z) { return nodes[std::size_t((z * side + y) * side + x)]; };
  int made = 0;
  auto member = [&](objNode *a, objNode *b, int axisMode) {
    if (made >= memberCount)
      return;
    objMember *m = doc->memberModel->createEntity(QStringLiteral("M%1").arg(++made));
    m->setNodeA(a);
    m->setNodeB(b);
    memberAxis_t axis;
    axis.mode = axisMode;
    m->setAxis(axis);
    m->setSectionType(type);
    m->joinGroup(frame);
  };
  for (int z = 0; z < levels; ++z)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x + 1 < side; ++x) {
        member(at(x, y, z), at(x + 1, y, z), memberAxis_t::modeZ);
        member(at(y, x, z), at(y, x + 1, z), memberAxis_t::modeZ);
      }
  for (int z = 0; z + 1 < levels; ++z)
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        member(at(x, y, z), at(x, y, z + 1), memberAxis_t::modeX);
  doc->endBulkUpdateAll(false);
  doc->clearUndo();
  QCoreApplication::processEvents();
  return doc;
}

void deliver(document &doc) {
  while (doc.modelUpdatePending != 0)
    QCoreApplication::processEvents();
}

void BM_modelCheckReport(benchmark::State &state) {
  auto doc = frameDocument();
  qsizetype size = 0;
  for (auto _ : state)
    size = doc->modelCheckReport().size();
  if (doc->memberModel->count() != memberCount || size == 0)
    state.SkipWithError("the frame is not what it should be");
}
BENCHMARK(BM_modelCheckReport)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A burst of 1,000 node moves, delivered, then the grouping check that the
// burst makes due: the check alone is timed.
void BM_groupingCheckAfterBurst(benchmark::State &state) {
  auto doc = frameDocument();
  modelNode *nodes = doc->nodeModel;
  double x = 0.5;
  for (auto _ : state) {
    state.PauseTiming();
    x += 0.25;
    for (int r = 0; r < 1000; ++r)
      nodes->setData(nodes->index(r * 7, 1), x + r, Qt::EditRole);
    deliver(*doc);
    state.ResumeTiming();
    if (!doc->runGroupingCheck(std::numeric_limits<qint64>::max()))
      state.SkipWithError("the burst left no check due");
  }
}
BENCHMARK(BM_groupingCheckAfterBurst)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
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
