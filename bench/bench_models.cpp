// Table models at the scale of 100,000 entities: creation from the blank row,
// bulk insertion as a file reader does it, renames, copies of one name,
// renumbering, and a cell edit seen by three property-window proxies.
#include "document/document.h"
#include "models/modelbaseclass.h"
#include "models/sortfilterproxy.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
class benchEntity : public abstractEntity {
public:
  benchEntity(const QString &name, int typeCode) : abstractEntity(name, typeCode) {}
  double value = 0;
};
} // namespace

template <> struct modelTypeInfo<benchEntity> {
  static int typeCode() { return 17; }
  static QString typeName() { return QStringLiteral("Node"); }
};

namespace {
class benchModel : public modelBaseclass<containerPointer<benchEntity>, benchEntity> {
public:
  explicit benchModel(document *doc) : modelBaseclass(doc, nullptr) {}
  int topColumnCount() const override { return 2; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  QVariant cellData(const modelCell_t<benchEntity> &cell) const override {
    if (cell.column == 1 && (cell.role == Qt::DisplayRole || cell.role == Qt::EditRole))
      return variantFromDouble(cell.entity->value, 4);
    return QVariant();
  }
  bool setCell(cellEdit_t<benchEntity> &edit, QList<cellRange_t> &) override {
    if (edit.column != 1 || !edit.doubleValid)
      return false;
    edit.entity->value = edit.doubleValue;
    return true;
  }
};

std::unique_ptr<sortFilterProxy> openProxy(benchModel &m) {
  auto p = std::make_unique<sortFilterProxy>();
  p->setSourceModel(&m);
  p->setFilterRole(roleFlags);
  p->setFilterRegularExpression(QRegularExpression(QStringLiteral("[^V]")));
  p->setSortRole(roleSortKey);
  p->setSortCaseSensitivity(Qt::CaseInsensitive);
  p->plainSort = true;
  p->sort(0, Qt::AscendingOrder);
  p->setDynamicSortFilter(true);
  p->plainSort = false;
  QObject::connect(&m, &modelBaseclass_statics::signal_copyFrozen, p.get(),
                   &sortFilterProxy::slot_copyFrozen);
  return p;
}

// Blank-row creation: typing names N1, N2, ... (range 0), typing the taken
// name N1 every time so that each gets the next free number (range 1), or
// typing a value with no name so that names 1, 2, ... are generated (range 2).
void BM_blankRowCreation(benchmark::State &state) {
  const int count = 100000;
  const int mode = int(state.range(0));
  for (auto _ : state) {
    document doc;
    benchModel m(&doc);
    for (int i = 0; i < count; ++i) {
      const int blank = m.count();
      if (mode == 0)
        m.setData(m.index(blank, 0), QStringLiteral("N%1").arg(i + 1), Qt::EditRole);
      else if (mode == 1)
        m.setData(m.index(blank, 0), QStringLiteral("N1"), Qt::EditRole);
      else
        m.setData(m.index(blank, 1), QStringLiteral("1.5"), Qt::EditRole);
    }
    if (m.count() != count || !m.findByName(mode == 2 ? "100000" : "N100000"))
      state.SkipWithError("wrong entities");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_blankRowCreation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A file read: entities built with reading names, inserted as one block,
// then given their stored names one by one.
void BM_bulkInsertion(benchmark::State &state) {
  const int count = 100000;
  for (auto _ : state) {
    document doc;
    benchModel m(&doc);
    std::vector<benchEntity *> read;
    read.reserve(count);
    for (int i = 0; i < count; ++i)
      read.push_back(new benchEntity(QStringLiteral("___N%1").arg(i + 1), 17));
    m.appendList(read);
    for (benchEntity *e : read)
      m.renameUnique(e, e->name().mid(3));
    if (m.findByName("n777") != read[776])
      state.SkipWithError("wrong names");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_bulkInsertion)->Unit(benchmark::kMillisecond);

// 10,000 renames through the name cell of a 100,000-entity model, each
// followed by a lookup of the new name and a read of the name order.
void BM_rename10000(benchmark::State &state) {
  document doc;
  benchModel m(&doc);
  for (int i = 0; i < 100000; ++i)
    m.createEntity(QStringLiteral("N%1").arg(i + 1));
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < 10000; ++i) {
      const QString name = QStringLiteral("R%1_%2").arg(round).arg(i);
      m.setData(m.index(i * 10, 0), name, Qt::EditRole);
      if (!m.findByName(name))
        state.SkipWithError("rename lost");
    }
    benchmark::DoNotOptimize(m.entityAtByName(5000));
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_rename10000)->Unit(benchmark::kMillisecond);

// A file that repeats one unnumbered name: every copy is created under its
// loading name and then settles on the lowest free "_(n)" of the name.
void BM_copiesOfOneName(benchmark::State &state) {
  const int copies = int(state.range(0));
  for (auto _ : state) {
    document doc;
    benchModel m(&doc);
    std::vector<benchEntity *> read;
    read.reserve(std::size_t(copies));
    for (int i = 0; i < copies; ++i)
      read.push_back(m.createEntity(QStringLiteral("___Beam")));
    for (benchEntity *e : read)
      m.renameUnique(e, QStringLiteral("Beam"));
    if (!m.findByName(QStringLiteral("Beam_(%1)").arg(copies)))
      state.SkipWithError("names lost");
  }
  state.SetItemsProcessed(state.iterations() * copies);
}
BENCHMARK(BM_copiesOfOneName)->Arg(2500)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_renumber(benchmark::State &state) {
  document doc;
  benchModel m(&doc);
  for (int i = 0; i < 100000; ++i)
    m.createEntity(QStringLiteral("N%1").arg(2 * i + 3));
  for (auto _ : state)
    m.renumber();
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_renumber)->Unit(benchmark::kMillisecond);

// One cell edited through one of three window proxies over 100,000 rows.
void BM_editWithThreeProxies(benchmark::State &state) {
  document doc;
  benchModel m(&doc);
  for (int i = 0; i < 100000; ++i)
    m.createEntity(QStringLiteral("N%1").arg(i + 1));
  auto a = openProxy(m), b = openProxy(m), c = openProxy(m);
  int v = 0;
  for (auto _ : state) {
    const QModelIndex cell = a->index(50000, 1);
    if (!a->setData(cell, QString::number(++v), Qt::EditRole))
      state.SkipWithError("edit refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_editWithThreeProxies)->Unit(benchmark::kMicrosecond);

// Creating one entity through a window's "<new>" row with three proxies open.
void BM_createWithThreeProxies(benchmark::State &state) {
  document doc;
  benchModel m(&doc);
  for (int i = 0; i < 100000; ++i)
    m.createEntity(QStringLiteral("N%1").arg(i + 1));
  auto a = openProxy(m), b = openProxy(m), c = openProxy(m);
  for (auto _ : state) {
    const QModelIndex blank = a->index(a->rowCount() - 1, 1);
    if (!a->setData(blank, QStringLiteral("2"), Qt::EditRole))
      state.SkipWithError("creation refused");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_createWithThreeProxies)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
