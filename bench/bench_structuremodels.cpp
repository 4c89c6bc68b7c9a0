// The node and member tables at full scale: 50,000 nodes and 100,000 members
// built through the models, "Sort all", renumbering, removing half of the
// rows and merging one model into another.
#include "document/document.h"
#include "models/structuremodels.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// Two members per node, which is the ratio that build lays out: member i starts at node i / 2.
constexpr int nodeCount = 50000;
constexpr int memberCount = 100000;

// The document is declared first because the models are given its address; members are destroyed
// in reverse order, so it outlives them all.
struct structure_t {
  document doc;
  modelGroup groups{&doc, nullptr};
  modelDOF dofs{&doc, nullptr};
  modelNode nodes{&doc, nullptr};
  modelSectionType sectionTypes{&doc, nullptr};
  modelMember members{&doc, nullptr};

  structure_t() {
    structureModels_t m;
    m.groups = &groups;
    m.dofs = &dofs;
    m.nodes = &nodes;
    m.sectionTypes = &sectionTypes;
    m.members = &members;
    // The models are connected before the first entity is created, so that nothing is added while
    // they are still unaware of each other.
    connectStructureModels(m);
    groups.createEntity(QStringLiteral("Frame"));
    groups.createEntity(QStringLiteral("Roof"));
  }
  ~structure_t() {
    // Detached entities in the undo list still name the nodes they were
    // attached to: they go before the nodes do.
    doc.clearUndo();
    // Members refer to nodes as their ends, so they are removed first.
    members.clear();
    nodes.clear();
  }

  // Nodes on a grid, named against the geometry so that sorting has work;
  // members between neighbours.
  void build(int nodesWanted, int membersWanted) {
    std::vector<objNode *> made;
    made.reserve(std::size_t(nodesWanted));
    for (int i = 0; i < nodesWanted; ++i) {
      // Names run downwards while positions run upwards: of 50,000 nodes the first is N50000 and
      // the last N1.
      objNode *n = nodes.createEntity(QStringLiteral("N%1").arg(nodesWanted - i));
      // Rows of 100 and layers of 100 rows: i = 12345 lies at (45, 23, 1).
      n->setPosition(vector3(i % 100, (i / 100) % 100, i / 10000));
      n->recompute();
      made.push_back(n);
    }
    for (int i = 0; i < membersWanted; ++i) {
      objMember *m = members.createEntity(QStringLiteral("M%1").arg(i + 1));
      // Even members go to the next node and odd ones to the node 100 further on, one row up: i =
      // 6 joins 3 and 4, i = 7 joins 3 and 103. The remainder wraps the last nodes round to the
      // first. At least one node is needed, and a node count that divides 100 would give odd
      // members the same node at both ends.
      const std::size_t a = std::size_t(i / 2) % made.size();
      m->setNodeA(made[a]);
      m->setNodeB(made[(a + 1 + std::size_t(i % 2) * 99) % made.size()]);
    }
  }
};

void BM_build(benchmark::State &state) {
  for (auto _ : state) {
    structure_t s;
    s.build(nodeCount, memberCount);
    benchmark::DoNotOptimize(s.members.count());
    // Clearing is left out of the time; the destructor runs after timing resumes, but then finds
    // the tables already empty.
    state.PauseTiming();
    s.members.clear();
    s.nodes.clear();
    s.doc.clearUndo();
    state.ResumeTiming();
  }
}

// The structure is built once, outside the loop, so only the first iteration meets the unsorted
// order; the benchmark is registered with a single iteration.
void BM_sortAll(benchmark::State &state) {
  structure_t s;
  s.build(nodeCount, memberCount);
  for (auto _ : state) {
    s.nodes.sortAll(modelNode::sortXYZ);
    s.members.sortAll(0);
  }
}

void BM_renumber(benchmark::State &state) {
  structure_t s;
  s.build(nodeCount, memberCount);
  for (auto _ : state) {
    s.nodes.renumber();
    s.members.renumber();
  }
}

void BM_removeHalf(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Held by pointer so that reset can destroy it while timing is paused, instead of at the end
    // of the scope.
    auto s = std::make_unique<structure_t>();
    s->build(nodeCount, memberCount);
    state.ResumeTiming();
    // The members removed start at nodes 0 to 24,999, while the node block is 12,500 to 37,499.
    // Nodes from 25,000 on therefore still carry members when they are removed.
    s->members.removeRows(0, memberCount / 2);
    s->nodes.removeRows(nodeCount / 4, nodeCount / 2);
    benchmark::DoNotOptimize(s->nodes.count());
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}

// Every other member and node selected and deleted as one row list.
void BM_removeScattered(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<structure_t>();
    s->build(nodeCount, memberCount);
    // Both lists are gathered before anything is removed, since removal shifts the rows. Taking
    // every second row leaves no two adjacent, unlike the single block above.
    QModelIndexList memberRows, nodeRows;
    for (int r = 0; r < memberCount; r += 2)
      memberRows << s->members.index(r, 0);
    for (int r = 0; r < nodeCount; r += 2)
      nodeRows << s->nodes.index(r, 0);
    state.ResumeTiming();
    s->members.removeRowList(memberRows);
    s->nodes.removeRowList(nodeRows);
    benchmark::DoNotOptimize(s->nodes.count());
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}

void BM_merge(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto a = std::make_unique<structure_t>();
    auto b = std::make_unique<structure_t>();
    // Both halves use the same names, N1 to N25000 and M1 to M50000, so every incoming name is
    // already taken in the target.
    a->build(nodeCount / 2, memberCount / 2);
    b->build(nodeCount / 2, memberCount / 2);
    state.ResumeTiming();
    // Nodes go over before the members that are attached to them.
    a->nodes.mergeFrom(&b->nodes);
    a->members.mergeFrom(&b->members);
    benchmark::DoNotOptimize(a->members.count());
    state.PauseTiming();
    a.reset();
    b.reset();
    state.ResumeTiming();
  }
}
} // namespace

// The fixed count keeps the library from repeating these long runs to reach its minimum time.
BENCHMARK(BM_build)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_sortAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_renumber)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_removeHalf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_removeScattered)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_merge)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  // Takes the library's own flags out of the arguments before the benchmarks run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
