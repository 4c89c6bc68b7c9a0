// Structural model at full scale: 50,000 nodes and 100,000 members in one
// group with one section type and one support; every node moved in one burst;
// everything deleted.
#include "document/entityupdate.h"
#include "entities/entitypool.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
struct model_t {
  std::unique_ptr<groupGroup> group;
  std::unique_ptr<absSecType> type;
  std::unique_ptr<objDOF> dof;
  std::vector<std::unique_ptr<objNode>> nodes;
  std::vector<std::unique_ptr<objMember>> members;
};

using clock_t_ = std::chrono::steady_clock;

double msSince(clock_t_::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_t_::now() - t).count();
}

// A grid of nodes in rows of 250, each with the support and in the group.
void addNodes(model_t &m, int nodeCount) {
  for (int i = 0; i < nodeCount; ++i) {
    auto *n = new objNode(QStringLiteral("N%1").arg(i + 1));
    n->setPosition(vector3(i % 250, i / 250, 0));
    n->setDOF(m.dof.get());
    n->joinGroup(m.group.get());
    m.nodes.emplace_back(n);
  }
}

// Each node joins its right and upper neighbours: two members per node.
void addMembers(model_t &m, int memberCount, int nodeCount) {
  for (int i = 0; i < memberCount; ++i) {
    const int a = (i / 2) % nodeCount;
    const int b = (i % 2 == 0) ? (a + 1) % nodeCount : (a + 250) % nodeCount;
    auto *e = new objMember(QStringLiteral("M%1").arg(i + 1));
    e->setNodeA(m.nodes[std::size_t(a)].get());
    e->setNodeB(m.nodes[std::size_t(b)].get());
    memberAxis_t axis;
    axis.mode = memberAxis_t::modeZ;
    e->setAxis(axis);
    e->setSectionType(m.type.get());
    e->joinGroup(m.group.get());
    m.members.emplace_back(e);
  }
}

// The grid of nodes and its members, with one group, section type and DOF.
void build(model_t &m, int nodeCount, int memberCount) {
  m.group = std::make_unique<groupGroup>(QStringLiteral("G"));
  m.type = std::make_unique<absSecType>(QStringLiteral("ST"));
  m.type->setE(210e9);
  m.type->setG(81e9);
  m.type->setArea(0.01);
  m.dof = std::make_unique<objDOF>(QStringLiteral("Pinned"));
  m.nodes.reserve(std::size_t(nodeCount));
  addNodes(m, nodeCount);
  m.members.reserve(std::size_t(memberCount));
  addMembers(m, memberCount, nodeCount);
  entityUpdater().processPending();
}

void moveAll(model_t &m) {
  for (auto &n : m.nodes)
    n->setPosition(n->coordinates() + vector3(0.5, 0.25, 1));
  entityUpdater().processPending();
}

void destroy(model_t &m) {
  m.members.clear();
  m.nodes.clear();
  m.type.reset();
  m.dof.reset();
  m.group.reset();
}

void BM_structure(benchmark::State &state) {
  const int nodeCount = int(state.range(0));
  const int memberCount = int(state.range(1));
  double buildMs = 0, moveMs = 0, deleteMs = 0;
  for (auto _ : state) {
    model_t m;
    auto t = clock_t_::now();
    build(m, nodeCount, memberCount);
    buildMs += msSince(t);
    t = clock_t_::now();
    moveAll(m);
    moveMs += msSince(t);
    benchmark::DoNotOptimize(m.members.back()->length);
    t = clock_t_::now();
    destroy(m);
    deleteMs += msSince(t);
  }
  const double n = double(state.iterations());
  state.counters["create_ms"] = buildMs / n;
  state.counters["move_and_drain_ms"] = moveMs / n;
  state.counters["delete_ms"] = deleteMs / n;
}
BENCHMARK(BM_structure)
    ->Args({50000, 100000})
    ->Args({5000, 10000})
    ->Args({100000, 200000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Joining 100,000 members to one group and leaving it again, member by member.
void BM_groupJoinLeave(benchmark::State &state) {
  const int count = int(state.range(0));
  for (auto _ : state) {
    groupGroup g(QStringLiteral("G"));
    absSecType t(QStringLiteral("T"));
    std::vector<std::unique_ptr<objMember>> members;
    members.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
      members.emplace_back(new objMember(QStringLiteral("M%1").arg(i)));
    for (auto &m : members) {
      m->joinGroup(&g);
      m->setSectionType(&t);
    }
    for (auto &m : members) {
      m->leaveGroup(&g);
      m->setSectionType(nullptr);
    }
    benchmark::DoNotOptimize(g.link->dependants.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_groupJoinLeave)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Heap bytes held per node and per member, built as above: the allocator's
// in-use count before and after 100,000 of each, with the entity pool's
// slabs (mapped apart from the heap) counted by what is handed out of them.
// A first round warms the update sets, so that only what the entities keep
// is counted.
std::size_t heapInUse() {
  return mallinfo2().uordblks + entityPool::bytesInUse();
}

void BM_memoryPerEntity(benchmark::State &state) {
  const int count = int(state.range(0));
  double perNode = 0, perMember = 0;
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round) {
      model_t m;
      m.group = std::make_unique<groupGroup>(QStringLiteral("G"));
      m.type = std::make_unique<absSecType>(QStringLiteral("ST"));
      m.dof = std::make_unique<objDOF>(QStringLiteral("Pinned"));
      m.nodes.reserve(std::size_t(count));
      m.members.reserve(std::size_t(count));
      const std::size_t start = heapInUse();
      addNodes(m, count);
      entityUpdater().processPending();
      const std::size_t withNodes = heapInUse();
      addMembers(m, count, count);
      entityUpdater().processPending();
      const std::size_t withMembers = heapInUse();
      perNode = double(withNodes - start) / count;
      perMember = double(withMembers - withNodes) / count;
      destroy(m);
    }
  }
  state.counters["bytes_per_node"] = perNode;
  state.counters["bytes_per_member"] = perMember;
}
BENCHMARK(BM_memoryPerEntity)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
