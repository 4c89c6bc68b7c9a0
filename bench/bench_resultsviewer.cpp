// The Results Viewer over a combination at 10,000 and 100,000 members (half
// as many nodes), each member with forces at 11 stations and each node a
// displacement, each beside its floor in the same run:
// - opening a static viewer on the combination, against reading the sort
//   key of every row of its four tables once (what any sorted table must
//   read);
// - sorting the local member forces by each shown column, largest end
//   first, against reading the column's key of every row once and sorting
//   those numbers, and against Qt's proxy sorting as many rows twice (as a
//   click makes it) by ranks alone;
// - the CSV text of the member-force table written as the export writes
//   it (its pieces in turn, while later ones are being composed), against
//   writing the same bytes at once (median of three writes);
// - ranking the keys of a force column, against ranking them by a
//   comparison sort.
// Times are given as wall time and as CPU time: on a machine shared with
// other work the wall time mostly measures the wait for a core.
#include "support/filebench.h"

#include "app/heapsettle.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupgroup.h"
#include "entities/resultrows.h"
#include "models/modelcombination.h"
#include "models/modelroles.h"
#include "models/ownorderproxy.h"
#include "models/rankedsortproxy.h"
#include "models/structuremodels.h"
#include "results/viewresult.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <numeric>
#include <random>

namespace {
using steady = std::chrono::steady_clock;
double msSince(steady::time_point t) {
  return std::chrono::duration<double, std::milli>(steady::now() - t).count();
}
// The CPU time of the calling thread in ms: on a machine shared with other
// work the wall time mostly measures the wait for a core.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct model_t {
  document doc;
  groupCombination *combination = nullptr;

  explicit model_t(int members) {
    ++doc.undoList.suspendCount;
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T1"));
    absSecType *other = doc.sectionTypeModel->createEntity(QStringLiteral("T2"));
    std::vector<objNode *> nodes;
    const int nodeCount = members / 2 + 1;
    for (int i = 0; i < nodeCount; ++i) {
      objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
      n->setPosition(vector3(i % 100, (i / 100) % 100, i / 10000));
      n->joinGroup(g);
      nodes.push_back(n);
    }
    combination = doc.combinationModel->createEntity(QStringLiteral("C1"));
    for (int i = 0; i < members; ++i) {
      objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
      m->setNodeA(nodes[std::size_t(i / 2)]);
      m->setNodeB(nodes[std::size_t(i / 2 + 1)]);
      m->setSectionType(i % 3 == 0 ? other : type);
      m->joinGroup(g);
      auto *f = new abstractFEM;
      f->member = m;
      f->actions.resize(11);
      f->deflections.resize(11);
      f->stress.assign(11, 1e6 * double(i % 977));
      for (int s = 0; s < 11; ++s)
        for (int k = 0; k < 6; ++k) {
          // Values that vary from row to row, so that sorts have work to do.
          f->actions[std::size_t(s)][k] =
              double((std::size_t(i) * 7919 + std::size_t(k) * 104729) % 100003) - 50000.0 +
              37.0 * s;
          f->deflections[std::size_t(s)][k] = 1e-7 * double((i * 31 + s) % 997);
        }
      for (int k = 0; k < 12; ++k)
        f->globalEndForces[k] = double((std::size_t(i) * 613 + std::size_t(k) * 7) % 10007);
      combination->addMemberForce(f, false);
    }
    for (int i = 0; i < nodeCount; ++i) {
      auto *d = new abstractDisplacement;
      d->node = nodes[std::size_t(i)];
      d->offset = vector3(1e-3 * (i % 101), -2e-4 * (i % 17), 0);
      combination->addDisplacement(d, false);
    }
    combination->indexMemberForces();
    combination->indexDisplacements();
    doc.resultsExist = true;
    entityUpdater().flushPendingUpdates();
    --doc.undoList.suspendCount;
    doc.clearUndo();
  }
};

std::map<int, std::unique_ptr<model_t>> &models() {
  static std::map<int, std::unique_ptr<model_t>> m;
  return m;
}
model_t &model(int members) {
  auto &m = models()[members];
  if (!m)
    m = std::make_unique<model_t>(members);
  return *m;
}

QAbstractItemModel *sourceOf(viewResult &viewer, int n) {
  auto *proxy = qobject_cast<QAbstractProxyModel *>(viewer.tables[std::size_t(n)]->model());
  return proxy ? proxy->sourceModel() : nullptr;
}

// Reads the key of every row of the column once.
double readKeys(const QAbstractItemModel *table, int column, int role) {
  double sum = 0;
  for (int r = 0, rows = table->rowCount(); r < rows; ++r)
    sum += double(table->index(r, column).data(role).isValid());
  return sum;
}

void BM_viewerOpen(benchmark::State &state) {
  model_t &m = model(int(state.range(0)));
  double openMs = 0, openCpu = 0, floorMs = 0, floorCpu = 0;
  for (auto _ : state) {
    auto t = steady::now();
    double c = threadCpuMs();
    auto viewer = std::make_unique<viewResult>(&m.doc, 0);
    openMs += msSince(t);
    openCpu += threadCpuMs() - c;
    state.PauseTiming();
    t = steady::now();
    c = threadCpuMs();
    for (int n : {0, 1, 2, 3})
      if (QAbstractItemModel *table = sourceOf(*viewer, n))
        benchmark::DoNotOptimize(readKeys(table, 1, roleSortAscending));
    floorMs += msSince(t);
    floorCpu += threadCpuMs() - c;
    viewer.reset();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["open_ms"] = openMs / n;
  state.counters["open_cpu_ms"] = openCpu / n;
  state.counters["floor_ms"] = floorMs / n;
  state.counters["floor_cpu_ms"] = floorCpu / n;
  state.counters["open_over_floor_cpu"] = openCpu / floorCpu;
}
BENCHMARK(BM_viewerOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A table of plain rows for Qt's proxy alone.
struct plainRows : QAbstractTableModel {
  int rows;
  explicit plainRows(int n) : rows(n) {}
  int rowCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows;
  }
  int columnCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : 2;
  }
  QVariant data(const QModelIndex &, int) const override { return QVariant(); }
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override {
    return !parent.isValid() && unsigned(row) < unsigned(rows) ? createIndex(row, column)
                                                               : QModelIndex();
  }
};
// Qt's proxy comparing rows by given ranks only.
struct ranksOnly : QSortFilterProxyModel {
  std::vector<int> ranks;
  bool lessThan(const QModelIndex &l, const QModelIndex &r) const override {
    return ranks[std::size_t(l.row())] < ranks[std::size_t(r.row())];
  }
};
// The main-thread CPU of Qt's two sorts of a header click over that many
// rows (the role's sort puts them in their order, the column's finds them
// so), each comparison reading two ranks: the least a click through
// QSortFilterProxyModel costs.
double qtSortsCpuMs(int n) {
  plainRows rows(n);
  ranksOnly proxy;
  proxy.setDynamicSortFilter(false);
  proxy.ranks.resize(std::size_t(n));
  std::iota(proxy.ranks.begin(), proxy.ranks.end(), 0);
  std::shuffle(proxy.ranks.begin(), proxy.ranks.end(), std::mt19937(1));
  proxy.setSourceModel(&rows);
  proxy.rowCount();
  const double c = threadCpuMs();
  proxy.sort(0);
  proxy.sort(1);
  return threadCpuMs() - c;
}

// The keys of n pairs of rounded force magnitudes, thousandths that use
// every digit.
void forcePairKeys(std::size_t n, std::vector<quint64> &first, std::vector<quint64> &second) {
  first.resize(n);
  second.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double a = double((i * 7919) % 100003) * 1.001, b = double((i * 104729) % 99991) * 0.999;
    first[i] = rowRanking::orderedBits(std::round(std::min(a, b) * 1e3) / 1e3);
    second[i] = rowRanking::orderedBits(std::round(std::max(a, b) * 1e3) / 1e3);
  }
}
// The own-order proxy ranking its rows by given pairs of keys.
struct rankedByPairs : ownOrderProxy {
  std::vector<quint64> first, second;
  std::vector<int> ranksOf(int) const override { return ranksOfWholeNumbers(first, second); }
};
// The main-thread CPU of ranking that many rows by pairs of force
// magnitudes and placing them by their ranks: the least a click by a force
// column costs when the proxy places its rows itself.
double rankAndPlaceCpuMs(int n) {
  plainRows rows(n);
  rankedByPairs proxy;
  forcePairKeys(std::size_t(n), proxy.first, proxy.second);
  proxy.setSourceModel(&rows);
  const double c = threadCpuMs();
  proxy.sort(0);
  return threadCpuMs() - c;
}

void BM_viewerSort(benchmark::State &state) {
  model_t &m = model(int(state.range(0)));
  auto viewer = std::make_unique<viewResult>(&m.doc, 0);
  QHeaderView *header = viewer->tables[0]->horizontalHeader();
  QAbstractItemModel *table = sourceOf(*viewer, 0);
  double worst = 0, worstCpu = 0, floorMs = 0, floorCpu = 0, qtCpu = 0, placeCpu = 0;
  for (auto _ : state) {
    for (int column = 1; column <= 11; ++column) {
      // Each column twice: one order, then the other.
      for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        const auto t = steady::now();
        const double c = threadCpuMs();
        header->setSortIndicator(column, order);
        const double ms = msSince(t);
        const double cpu = threadCpuMs() - c;
        worst = std::max(worst, ms);
        worstCpu = std::max(worstCpu, cpu);
        if (order == Qt::DescendingOrder)
          state.counters
              [QStringLiteral("col%1_cpu_ms").arg(column, 2, 10, QLatin1Char('0')).toStdString()] =
              cpu;
      }
    }
    state.PauseTiming();
    const auto t = steady::now();
    const double c = threadCpuMs();
    std::vector<double> keys;
    keys.reserve(std::size_t(table->rowCount()));
    for (int r = 0, rows = table->rowCount(); r < rows; ++r) {
      const QVariant v = table->index(r, 4).data(roleSortDescending);
      keys.push_back(double(v.isValid()) * r);
    }
    std::stable_sort(keys.begin(), keys.end());
    floorMs += msSince(t);
    floorCpu += threadCpuMs() - c;
    qtCpu += qtSortsCpuMs(table->rowCount());
    placeCpu += rankAndPlaceCpuMs(table->rowCount());
    state.ResumeTiming();
  }
  state.counters["qt_sorts_cpu_ms"] = qtCpu / double(state.iterations());
  state.counters["rank_and_place_cpu_ms"] = placeCpu / double(state.iterations());
  state.counters["worst_ms"] = worst;
  state.counters["worst_cpu_ms"] = worstCpu;
  state.counters["floor_ms"] = floorMs / double(state.iterations());
  state.counters["floor_cpu_ms"] = floorCpu / double(state.iterations());
  viewer.reset();
}
BENCHMARK(BM_viewerSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_viewerCsv(benchmark::State &state) {
  model_t &m = model(int(state.range(0)));
  auto viewer = std::make_unique<viewResult>(&m.doc, 0);
  QTemporaryDir dir;
  double csvMs = 0, csvCpu = 0, writeMs = 0;
  // Each call's wall and each floor (a median of three writes): the median
  // export beside the median floor as well, since a write now and then
  // waits for the disk on either side.
  std::vector<double> csvCalls, floors;
  qint64 bytes = 0;
  for (auto _ : state) {
    auto t = steady::now();
    const double c = processCpuMs();
    // As the export makes it: the pieces written in turn as they are
    // composed.
    {
      QFile f(dir.filePath(QStringLiteral("table.csv")));
      if (f.open(QIODevice::WriteOnly))
        viewer->writeCsv(0, [&f](QByteArrayView piece) {
          return f.write(piece.data(), piece.size()) == piece.size();
        });
    }
    csvCalls.push_back(msSince(t));
    csvMs += csvCalls.back();
    csvCpu += processCpuMs() - c;
    state.PauseTiming();
    const QByteArray csv = viewer->csvText(0);
    bytes = csv.size();
    // One write of the same bytes varies with the page cache: the median of
    // three files.
    std::vector<double> writes;
    for (int k = 0; k < 3; ++k) {
      t = steady::now();
      QFile f(dir.filePath(QStringLiteral("plain%1.csv").arg(k)));
      if (f.open(QIODevice::WriteOnly))
        f.write(csv);
      f.close();
      writes.push_back(msSince(t));
    }
    std::sort(writes.begin(), writes.end());
    writeMs += writes[1];
    floors.push_back(writes[1]);
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["csv_and_write_ms"] = csvMs / n;
  state.counters["csv_and_write_cpu_ms"] = csvCpu / n;
  state.counters["write_floor_ms"] = writeMs / n;
  state.counters["ratio"] = csvMs / writeMs;
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["csv_and_write_median_ms"] = median(csvCalls);
  state.counters["ratio_of_medians"] = median(csvCalls) / median(floors);
  state.counters["MB"] = double(bytes) / 1e6;
  state.counters["MB_per_s"] = double(bytes) / 1e3 / (csvMs / n);
  viewer.reset();
}
BENCHMARK(BM_viewerCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The ranking under a sort: ranks of pairs of rounded force magnitudes (the
// keys of a force column, thousandths that use every digit) as the sorts
// make them, against ranking them by a comparison sort (what they did
// before; it grows n log n).
void BM_rankForcePairs(benchmark::State &state) {
  const std::size_t n = std::size_t(state.range(0));
  std::vector<quint64> first, second;
  forcePairKeys(n, first, second);
  double comparisonMs = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rowRanking::ranksOfWholeNumbers(first, second));
    state.PauseTiming();
    const auto t = steady::now();
    std::vector<std::pair<std::pair<quint64, quint64>, int>> v(n);
    for (std::size_t i = 0; i < n; ++i)
      v[i] = {{first[i], second[i]}, int(i)};
    std::stable_sort(v.begin(), v.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<int> ranks(n, 0);
    for (std::size_t i = 1; i < n; ++i)
      ranks[std::size_t(v[i].second)] =
          ranks[std::size_t(v[i - 1].second)] + (v[i - 1].first < v[i].first ? 1 : 0);
    benchmark::DoNotOptimize(ranks);
    comparisonMs += msSince(t);
    state.ResumeTiming();
  }
  state.counters["comparison_sort_ms"] = comparisonMs / double(state.iterations());
}
BENCHMARK(BM_rankForcePairs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
  // The heap keeps what is freed, as the program's does: a large table's
  // first sort would otherwise map and fault in fresh pages for its arrays,
  // which the program never pays.
  heapSettle::keepFreedMemory();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  // A million rows (about 2.5 GB and half a minute to make) only when asked.
  if (qEnvironmentVariableIsSet("ORMO_BENCH_MILLION")) {
    benchmark::RegisterBenchmark("BM_viewerSort", BM_viewerSort)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_rankForcePairs", BM_rankForcePairs)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  models().clear();
  messagePresenter::install(nullptr);
  return 0;
}
