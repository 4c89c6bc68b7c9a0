// Expressions: compiling and evaluating many node formulas, and long chains
// of named expressions and of node formulas in a document.
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"
#include "entities/vectors.h"
#include "expressions/absexpression.h"
#include "models/modelgroup.h"
#include "models/modelnode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
class benchNode : public abstractEntity {
public:
  benchNode(const QString &name, double x) : abstractEntity(name, 17), x(x) {}
  double x;
  int attributeIndex(const QString &n, bool *) const override {
    return n == QLatin1String("value") ? 0 : (n == QLatin1String("x") ? 1 : -1);
  }
  bool pushAttribute(int index, evaluatorStack_t &s) const override {
    if (index == 0)
      s.pushVector3(vector3(x, 0, 0));
    else if (index == 1)
      s.pushScalar(x);
    return index == 0 || index == 1;
  }
};

// Answers the name questions from hashes, as the document does.
class resolver {
public:
  resolver() {
    auto *i = absExpressionIntermediary::instance();
    connections << QObject::connect(
        i, &absExpressionIntermediary::signal_findExpression,
        [this](QString name, const absExpression **r) { *r = expressions.value(name); });
    connections << QObject::connect(i, &absExpressionIntermediary::signal_findEntity,
                                    [this](QString kind, QString name, const abstractEntity **r) {
                                      if (kind == QLatin1String("node\""))
                                        *r = nodes.value(name);
                                      else if (kind == QLatin1String("var\""))
                                        *r = expressions.value(name);
                                    });
    connections << QObject::connect(
        i, &absExpressionIntermediary::signal_findFunctionPtr,
        [](QString name, evaluatorFunctionPtr *, bool *isReference, bool *) {
          *isReference = name == QLatin1String("node\"") || name == QLatin1String("var\"");
        });
  }
  ~resolver() {
    for (const QMetaObject::Connection &c : connections)
      QObject::disconnect(c);
  }
  QHash<QString, absExpression *> expressions; // by lower-case name
  QHash<QString, benchNode *> nodes;

private:
  QList<QMetaObject::Connection> connections;
};

// 100,000 node formulas naming parameters and nodes: compile all, then
// evaluate all in one burst.
void BM_nodeFormulas(benchmark::State &state) {
  const int count = int(state.range(0));
  resolver names;
  std::vector<std::unique_ptr<absExpression>> params;
  for (int i = 0; i < 100; ++i) {
    params.emplace_back(new absExpression(QStringLiteral("p%1").arg(i)));
    params.back()->setFormula(QStringLiteral("%1 * 0.5").arg(i));
    names.expressions.insert(params.back()->name(), params.back().get());
  }
  std::vector<std::unique_ptr<benchNode>> nodes;
  for (int i = 0; i < 50000; ++i) {
    nodes.emplace_back(new benchNode(QStringLiteral("N%1").arg(i), i));
    names.nodes.insert(nodes.back()->name().toLower(), nodes.back().get());
  }
  QStringList texts;
  for (int i = 0; i < count; ++i)
    texts << QStringLiteral("{p%1 * 2.5 + %2, node\"N%3\".x - p%4, max(0, %5) * 1.5}")
                 .arg(i % 100)
                 .arg(i * 0.25)
                 .arg(i % 50000)
                 .arg((i * 7) % 100)
                 .arg(i % 13 - 6);
  entityUpdater().flushPendingUpdates();
  double sum = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<absExpression>> formulas;
    formulas.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
      formulas.emplace_back(new absExpression);
      formulas.back()->setFormula(texts[i]);
    }
    formulas.front()->valueList(); // works off the whole burst
    for (auto &f : formulas)
      sum += f->valueList()[0];
    state.PauseTiming();
    entityUpdater().processPending(); // the event loop reports the burst
    formulas.clear();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_nodeFormulas)->Arg(100000)->Unit(benchmark::kMillisecond);

// A chain of named expressions, each naming the previous one. The formulas
// are set last first, so the first evaluation meets every input still
// pending; then the head changes and the change runs down the chain.
void BM_expressionChain(benchmark::State &state) {
  const int count = int(state.range(0));
  double last = 0;
  for (auto _ : state) {
    resolver names;
    std::vector<std::unique_ptr<absExpression>> chain;
    for (int i = 0; i < count; ++i) {
      chain.emplace_back(new absExpression(QStringLiteral("c%1").arg(i)));
      names.expressions.insert(chain.back()->name(), chain.back().get());
    }
    for (int i = count - 1; i > 0; --i)
      chain[std::size_t(i)]->setFormula(QStringLiteral("c%1 + 1").arg(i - 1));
    chain.front()->setFormula(QStringLiteral("1"));
    last = chain.back()->valueList()[0];
    chain.front()->setFormula(QStringLiteral("2"));
    entityUpdater().processPending();
    last += chain.back()->valueList()[0];
    chain.clear();
    entityUpdater().processPending();
  }
  if (last != 2.0 * state.range(0) + 1)
    state.SkipWithError("wrong chain value");
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_expressionChain)->Arg(5000)->Unit(benchmark::kMillisecond);

// A chain of nodes, each node's P naming the node before; the change at its
// head runs down the whole chain. Timed apart: one edit of N1's P through
// the node table, its Undo, and breaking the cycle that N1 naming the last
// node closes. Argument: the number of nodes.
void BM_nodeFormulaChain(benchmark::State &state) {
  const int count = int(state.range(0));
  auto doc = std::make_unique<document>();
  doc->beginBulkUpdateAll();
  // A node is valid in a group.
  groupGroup *group = doc->groupModel->createEntity(QStringLiteral("G"));
  for (int i = 1; i <= count; ++i) {
    objNode *n = doc->nodeModel->createEntity(QStringLiteral("N%1").arg(i));
    n->joinGroup(group);
    if (i > 1)
      n->setExpressionText(QStringLiteral("node\"N%1\"+{1,0,0}").arg(i - 1));
  }
  doc->endBulkUpdateAll(false);
  doc->clearUndo();
  entityUpdater().flushPendingUpdates();
  QCoreApplication::processEvents();
  modelNode *nodes = doc->nodeModel;
  const QModelIndex head = nodes->index(0, modelNode::columnExpression);
  const auto *last = static_cast<const objNode *>(nodes->entityAt(count - 1));
  double editSeconds = 0, undoSeconds = 0, breakSeconds = 0;
  // Sets N1's P and works the change off, as the event loop would.
  auto timedEdit = [&](const QString &text) {
    QElapsedTimer t;
    t.start();
    nodes->setData(head, text, Qt::EditRole);
    entityUpdater().flushPendingUpdates();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e9;
  };
  for (auto _ : state) {
    editSeconds += timedEdit(QStringLiteral("{5,0,0}"));
    if (last->computedPosition().x() != count + 4)
    {
      state.SkipWithError("edit not carried down the chain");
      break;
    }
    QElapsedTimer t;
    t.start();
    doc->undo();
    entityUpdater().flushPendingUpdates();
    QCoreApplication::processEvents();
    undoSeconds += t.nsecsElapsed() / 1e9;
    if (last->computedPosition().x() != count - 1)
    {
      state.SkipWithError("undo not carried down the chain");
      break;
    }
    state.PauseTiming();
    timedEdit(QStringLiteral("node\"N%1\"+{1,0,0}").arg(count));
    if (last->expression()->isValid())
    {
      state.SkipWithError("cycle not refused");
      break;
    }
    state.ResumeTiming();
    breakSeconds += timedEdit(QString());
    if (!last->expression()->isValid() || last->computedPosition().x() != count - 1)
    {
      state.SkipWithError("cycle not broken");
      break;
    }
    state.PauseTiming();
    doc->clearUndo();
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["edit_ms"] = benchmark::Counter(editSeconds * 1000.0 / n);
  state.counters["undo_ms"] = benchmark::Counter(undoSeconds * 1000.0 / n);
  state.counters["break_ms"] = benchmark::Counter(breakSeconds * 1000.0 / n);
}
BENCHMARK(BM_nodeFormulaChain)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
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
