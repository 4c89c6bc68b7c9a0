// Results at full scale: a case with displacements at 50,000 nodes and
// member forces of 100,000 members with 11 stations each is filled and
// indexed, written as its binary block, read back into a second case (names
// looked up, indexes rebuilt, extremes derived) and cleared. Then 100,000
// node loads join one loadcase and are deleted. Peak memory (VmHWM) is
// reported as a counter. A block in which one member-force row arrives as
// many small fields shows how reading grows with the fields of one row.
// The member-force table of 100,000 rows is filled, sorted through its proxy
// by every key column (smallest end first, then one column largest end first
// and grouped by section type) and cleared.
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/resultrows.h"
#include "models/containerpointer.h"
#include "models/memberforceproxy.h"
#include "models/modelroles.h"
#include "models/modelresults.h"

#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {
using clock_t_ = std::chrono::steady_clock;

double msSince(clock_t_::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_t_::now() - t).count();
}

// Peak resident memory of the process in MiB.
double peakMiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

struct structure_t {
  std::unique_ptr<absSecType> type;
  std::vector<std::unique_ptr<objNode>> nodes;
  std::vector<std::unique_ptr<objMember>> members;
  containerPointer<objNode> nodeTable;
  containerPointer<objMember> memberTable;
};
structure_t *structure = nullptr;

abstractEntity *findInStructure(document *, int typeCode, const QString &name) {
  if (typeCode == entityType::typeNode)
    return structure->nodeTable.findByName(name);
  return structure->memberTable.findByName(name);
}

void build(structure_t &s, int nodeCount, int memberCount) {
  s.type = std::make_unique<absSecType>(QStringLiteral("ST"));
  s.type->setArea(0.01);
  s.type->setZxx(0.001);
  s.type->setZyy(0.0005);
  for (int i = 0; i < nodeCount; ++i) {
    auto *n = new objNode(QStringLiteral("N%1").arg(i + 1));
    n->placeAt(vector3(i % 250, i / 250, 0));
    s.nodes.emplace_back(n);
    s.nodeTable.add(n);
  }
  for (int i = 0; i < memberCount; ++i) {
    const int a = (i / 2) % nodeCount;
    const int b = (i % 2 == 0) ? (a + 1) % nodeCount : (a + 250) % nodeCount;
    auto *m = new objMember(QStringLiteral("M%1").arg(i + 1));
    m->setNodeA(s.nodes[std::size_t(a)].get());
    m->setNodeB(s.nodes[std::size_t(b)].get());
    m->setSectionType(s.type.get());
    s.members.emplace_back(m);
    s.memberTable.add(m);
  }
  entityUpdater().processPending();
}

void fill(groupLoadcase &lc, const structure_t &s) {
  std::vector<abstractDisplacement *> displacements;
  displacements.reserve(s.nodes.size());
  for (const auto &n : s.nodes) {
    auto *d = new abstractDisplacement;
    d->node = n.get();
    d->offset = vector3(0.001, -0.002, 0.003);
    displacements.push_back(d);
  }
  std::vector<abstractFEM *> forces;
  forces.reserve(s.members.size());
  for (const auto &m : s.members) {
    auto *f = new abstractFEM;
    f->member = m.get();
    f->actions.resize(11);
    f->deflections.resize(11);
    for (int k = 0; k < 11; ++k) {
      for (int c = 0; c < 6; ++c) {
        f->actions[std::size_t(k)][c] = 1000.0 * (c + 1) - 37.0 * k;
        f->deflections[std::size_t(k)][c] = 0.0001 * k;
      }
    }
    forces.push_back(f);
  }
  lc.appendRows(displacements);
  lc.appendRows(forces);
  lc.indexDisplacements();
  lc.indexMemberForces();
}

void BM_results(benchmark::State &state) {
  const int nodeCount = int(state.range(0));
  const int memberCount = int(state.range(1));
  structure_t s;
  structure = &s;
  build(s, nodeCount, memberCount);
  setResultEntityFinder(&findInStructure);
  double fillMs = 0, writeMs = 0, readMs = 0, clearMs = 0, blockMiB = 0;
  for (auto _ : state) {
    groupLoadcase source(QStringLiteral("LC1")), copy(QStringLiteral("LC2"));
    auto t = clock_t_::now();
    fill(source, s);
    fillMs += msSince(t);
    t = clock_t_::now();
    const QByteArray block = source.resultBlock();
    writeMs += msSince(t);
    blockMiB = block.size() / 1048576.0;
    t = clock_t_::now();
    QString remark;
    const bool ok = copy.readResultBlock(block, nullptr, &remark);
    readMs += msSince(t);
    if (!ok || copy.memberForceCount() != memberCount || copy.displacementCount() != nodeCount)
      state.SkipWithError("results did not read back");
    benchmark::DoNotOptimize(copy.memberForces->findByEntity(s.members.back().get()));
    t = clock_t_::now();
    source.clearResults();
    copy.clearResults();
    clearMs += msSince(t);
  }
  setResultEntityFinder(nullptr);
  const double n = double(state.iterations());
  state.counters["fill_and_index_ms"] = fillMs / n;
  state.counters["write_ms"] = writeMs / n;
  state.counters["read_and_index_ms"] = readMs / n;
  state.counters["clear_ms"] = clearMs / n;
  state.counters["block_MiB"] = blockMiB;
  state.counters["peak_MiB"] = peakMiB();
  s.members.clear();
  s.nodes.clear();
  structure = nullptr;
}
BENCHMARK(BM_results)->Args({50000, 100000})->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_memberForceTable(benchmark::State &state) {
  const int memberCount = int(state.range(0));
  structure_t s;
  structure = &s;
  build(s, memberCount / 2, memberCount);
  // A second section type on every third member, so that grouping has groups.
  absSecType other(QStringLiteral("ST2"));
  other.setArea(0.02);
  other.setZxx(0.002);
  other.setZyy(0.001);
  for (std::size_t i = 0; i < s.members.size(); i += 3)
    s.members[i]->setSectionType(&other);
  entityUpdater().processPending();
  for (auto _ : state) {
    groupLoadcase lc(QStringLiteral("LC1"));
    auto t = clock_t_::now();
    std::vector<abstractFEM *> forces;
    forces.reserve(s.members.size());
    for (std::size_t i = 0; i < s.members.size(); ++i) {
      auto *f = new abstractFEM;
      f->member = s.members[i].get();
      f->actions.resize(11);
      f->deflections.resize(11);
      for (int k = 0; k < 11; ++k) {
        for (int c = 0; c < 6; ++c) {
          // Values that vary from row to row, so that sorts have work to do.
          f->actions[std::size_t(k)][c] =
              double((i * 7919 + std::size_t(c) * 104729) % 100003) - 50000.0 + 37.0 * k;
          f->deflections[std::size_t(k)][c] = 1e-7 * double((i * 31 + std::size_t(k)) % 997);
        }
      }
      for (int c = 0; c < 12; ++c)
        f->globalEndForces[c] = double((i * 613 + std::size_t(c) * 7) % 10007);
      forces.push_back(f);
    }
    lc.appendRows(forces);
    lc.indexMemberForces();
    for (abstractFEM *f : forces)
      f->computeExtremes();
    state.counters["fill_ms"] = msSince(t);
    auto *table = qobject_cast<QAbstractItemModel *>(lc.memberForces->tableObject());
    modelMemberForceSortFilterProxy proxy;
    proxy.setSourceModel(table);
    proxy.setSortRole(roleSortAscending);
    for (int column = 1; column <= 20; ++column) {
      t = clock_t_::now();
      proxy.sort(column);
      state.counters
          [QStringLiteral("sort_col%1_ms").arg(column, 2, 10, QLatin1Char('0')).toStdString()] =
          msSince(t);
    }
    // A new sort role re-sorts at once, so it is set inside the timing.
    t = clock_t_::now();
    proxy.setSortRole(roleSortDescending);
    proxy.sort(4);
    state.counters["sort_col04_largest_first_ms"] = msSince(t);
    t = clock_t_::now();
    proxy.setSortRole(roleGroupedDescending);
    proxy.sort(4);
    state.counters["sort_col04_grouped_ms"] = msSince(t);
    benchmark::DoNotOptimize(proxy.index(0, 1).data());
    t = clock_t_::now();
    lc.clearResults();
    state.counters["clear_ms"] = msSince(t);
  }
  state.counters["peak_MiB"] = peakMiB();
  s.members.clear();
  s.nodes.clear();
  structure = nullptr;
}
BENCHMARK(BM_memberForceTable)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One member-force row whose stations arrive one per field (force and
// deflection fields alternating), as a writer that streams stations would
// store them; the block is read into a case.
void BM_oneRowManyFields(benchmark::State &state) {
  const int fields = int(state.range(0));
  structure_t s;
  structure = &s;
  build(s, 2, 1);
  setResultEntityFinder(&findInStructure);
  QByteArray block;
  {
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(10);
    out.setByteOrder(QDataStream::BigEndian);
    out << qint32(entityType::typeMemberForce) << qint8(1) << QStringLiteral("M1");
    for (int i = 0; i < fields; ++i) {
      out << qint8(i % 2 == 0 ? 2 : 3) << qint32(1);
      for (int c = 0; c < 6; ++c)
        out << double(i + c);
    }
    out << qint8(0);
  }
  double readMs = 0;
  for (auto _ : state) {
    groupLoadcase copy(QStringLiteral("LC1"));
    auto t = clock_t_::now();
    QString remark;
    const bool ok = copy.readResultBlock(block, nullptr, &remark);
    readMs += msSince(t);
    if (!ok || copy.memberForceCount() != 1)
      state.SkipWithError("results did not read back");
  }
  setResultEntityFinder(nullptr);
  state.counters["read_ms"] = readMs / double(state.iterations());
  s.members.clear();
  s.nodes.clear();
  structure = nullptr;
}
BENCHMARK(BM_oneRowManyFields)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 node loads join one loadcase, then are deleted one by one.
void BM_loadcaseNodeLoads(benchmark::State &state) {
  const int count = int(state.range(0));
  objNode node(QStringLiteral("N1"));
  double joinMs = 0, deleteMs = 0;
  for (auto _ : state) {
    groupLoadcase lc(QStringLiteral("LC1"));
    std::vector<std::unique_ptr<objNodeLoad>> loads;
    loads.reserve(std::size_t(count));
    auto t = clock_t_::now();
    for (int i = 0; i < count; ++i) {
      auto *l = new objNodeLoad(QStringLiteral("L%1").arg(i + 1));
      l->setNode(&node);
      l->setLinear(vector3(1000, 0, -i));
      l->joinLoadcase(&lc);
      loads.emplace_back(l);
    }
    entityUpdater().processPending();
    joinMs += msSince(t);
    benchmark::DoNotOptimize(lc.nodeLoads.size());
    t = clock_t_::now();
    loads.clear();
    deleteMs += msSince(t);
  }
  const double n = double(state.iterations());
  state.counters["create_and_join_ms"] = joinMs / n;
  state.counters["delete_ms"] = deleteMs / n;
  state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_loadcaseNodeLoads)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  installResultTables();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
