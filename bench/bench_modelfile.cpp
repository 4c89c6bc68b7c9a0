// Saving and loading a model file at full scale: 50,000 nodes (every tenth
// with a support), 100,000 members, one group holding all of them, one
// loadcase holding 100,000 node loads, a DOF and a material, in the
// document's own tables. Each is timed warm and repeated (median), next to
// its floor measured the same way:
//   load floor: read the file, unpack it and pass its XML through
//               QXmlStreamReader without building anything;
//   save floor: compress the same text on one core at level 9 and write it
//               to a file (the save compresses on every core).
// The load is repeated at a quarter and at half the size to show how its
// time grows. Then a fresh process loads the file once and reports the peak memory of
// the load against the size of the unpacked text. The same load time and
// peak follow for a node-heavy model: 100,000 nodes, each with a support,
// all in one group.
//
//   bench_modelfile [repetitions]      (default 5)
//   bench_modelfile --write FILE       writes the model only (for profiling)
//   bench_modelfile --write-nodes FILE writes the node-heavy model only
//   bench_modelfile --peak FILE        one load of FILE and its peak memory
#include "support/filebench.h"
#include "models/messagepresenter.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/vectors.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int fullNodeCount = 50000;

// The mixed model at a fraction of its size (1 = full): nodes, twice as many
// members, as many node loads as members.
void fillScaled(document &doc, double scale) {
  const int nodeCount = std::max(2, int(fullNodeCount * scale));
  const int memberCount = 2 * nodeCount;
  const int loadCount = 2 * nodeCount;
  ++doc.undoList.suspendCount;
  doc.beginBulkUpdateAll();
  objDOF *pin = doc.dofModel->createEntity("pin");
  pin->restrained = 7;
  absMaterial *steel = doc.materialModel->createEntity("steel");
  steel->E = 2.1e11;
  steel->G = 8.1e10;
  groupGroup *g = doc.groupModel->createEntity(QStringLiteral("everything"));
  std::vector<objNode *> nodes;
  nodes.reserve(nodeCount);
  for (int i = 0; i < nodeCount; ++i) {
    objNode *n = doc.nodeModel->createEntity(QString::number(i + 1));
    n->setPosition(vector3(i * 0.1234567, (i % 100) * 3.5, -i * 1e-3));
    if (i % 10 == 0)
      n->setDOF(pin);
    n->joinGroup(g);
    nodes.push_back(n);
  }
  // Each node starts two members: to the next node and to the one after.
  for (int i = 0; i < memberCount; ++i) {
    objMember *m = doc.memberModel->createEntity(QStringLiteral("m%1").arg(i + 1));
    const int a = (i / 2) % nodeCount;
    m->setNodeA(nodes[std::size_t(a)]);
    m->setNodeB(nodes[std::size_t((a + 1 + i % 2) % nodeCount)]);
    m->joinGroup(g);
  }
  groupLoadcase *dead = doc.loadcaseModel->createEntity(QStringLiteral("dead"));
  for (int i = 0; i < loadCount; ++i) {
    objNodeLoad *l = doc.nodeLoadModel->createEntity(QStringLiteral("L%1").arg(i + 1));
    l->setNode(nodes[std::size_t(i % nodeCount)]);
    l->setLinear(vector3(0, 0, -1000 - i % 7));
    l->joinLoadcase(dead);
  }
  entityUpdater().flushPendingUpdates();
  doc.endBulkUpdateAll(false);
  --doc.undoList.suspendCount;
}

void fill(document &doc) {
  fillScaled(doc, 1.0);
}

// The node-heavy model: a grid of 100,000 nodes named N1 ... N100000 with
// four-decimal coordinates, each held by one of three supports, in one group.
constexpr int heavyNodeCount = 100000;

void fillNodes(document &doc) {
  ++doc.undoList.suspendCount;
  doc.beginBulkUpdateAll();
  objDOF *supports[3] = {doc.dofModel->createEntity("fixed"), doc.dofModel->createEntity("pinned"),
                         doc.dofModel->createEntity("roller")};
  supports[0]->restrained = 63;
  supports[1]->restrained = 7;
  supports[2]->restrained = 4;
  groupGroup *g = doc.groupModel->createEntity(QStringLiteral("floor"));
  for (int i = 0; i < heavyNodeCount; ++i) {
    objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    n->setPosition(vector3((i % 400) * 1.2345, (i / 400) * 2.5, (i % 7) * 0.0125));
    n->setDOF(supports[i % 3]);
    n->joinGroup(g);
  }
  entityUpdater().flushPendingUpdates();
  doc.endBulkUpdateAll(false);
  --doc.undoList.suspendCount;
}

bool writeModel(const std::function<void(document &)> &fillWith, const QString &path) {
  auto source = std::make_unique<document>();
  fillWith(*source);
  QFile out(path);
  return source->writeModelFile(&out, false, defaultFlagsFilter());
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ORMO");
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  if (isPeakRun(argc, argv)) {
    const int rc = measureLoadPeak(QString::fromLocal8Bit(argv[2]));
    messagePresenter::install(nullptr);
    return rc;
  }
  if (argc == 3 &&
      (std::strcmp(argv[1], "--write") == 0 || std::strcmp(argv[1], "--write-nodes") == 0)) {
    const bool nodes = std::strcmp(argv[1], "--write-nodes") == 0;
    const bool written = writeModel(nodes ? fillNodes : fill, QString::fromLocal8Bit(argv[2]));
    messagePresenter::install(nullptr);
    return written ? 0 : 1;
  }
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir dir;
  const QString path = dir.filePath("large.ormo");
  const QString floorPath = dir.filePath("floor.ormo");
  bool ok = true;

  auto source = std::make_unique<document>();
  fill(*source);

  // Save: compose, compress, write, verify.
  const double saveTime = medianSeconds(
      repetitions, nullptr,
      [&] {
        QFile out(path);
        return source->writeModelFile(&out, false, defaultFlagsFilter());
      },
      &ok);
  QByteArray text;
  const double composeTime = medianSeconds(
      repetitions, nullptr,
      [&] {
        text = composeModelText(modelElementKinds(source.get()), defaultFlagsFilter(), false);
        return !text.isEmpty();
      },
      &ok);
  // Save floor: compress the same text on one core at level 9 (as one
  // zlib stream) and write it.
  const double saveFloor = medianSeconds(
      repetitions, nullptr,
      [&] {
        QFile out(floorPath);
        if (!out.open(QIODevice::WriteOnly))
          return false;
        const QByteArray block = qCompress(text, 9);
        return out.write(block) == block.size();
      },
      &ok);
  const int sourceNodes = source->nodeModel->count();
  const int sourceMembers = source->memberModel->count();
  const int sourceLoads = source->nodeLoadModel->count();
  source.reset();

  // Load: into a fresh document each time, built and destroyed untimed.
  std::unique_ptr<document> target;
  int loadedNodes = 0;
  int loadedMembers = 0;
  int loadedInCase = 0;
  const double loadTime = medianSeconds(
      repetitions,
      [&] {
        target.reset();
        target = std::make_unique<document>();
      },
      [&] {
        if (!loadInto(*target, path))
          return false;
        loadedNodes = target->nodeModel->count();
        loadedMembers = target->memberModel->count();
        auto *dead = static_cast<groupLoadcase *>(target->loadcaseModel->findByName("dead"));
        loadedInCase = dead ? dead->nodeLoads.size() : 0;
        return true;
      },
      &ok);
  target.reset();

  // Load floor: read, unpack and tokenise, nothing built.
  floorCount_t floorCount;
  const double loadFloor = medianSeconds(
      repetitions, nullptr, [&] { return tokeniseModelFile(path, &floorCount); }, &ok);

  // The node-heavy model, loaded the same way.
  const QString nodesPath = dir.filePath("nodes.ormo");
  ok = writeModel(fillNodes, nodesPath) && ok;
  int loadedHeavyNodes = 0;
  const double nodesLoadTime = medianSeconds(
      repetitions,
      [&] {
        target.reset();
        target = std::make_unique<document>();
      },
      [&] {
        if (!loadInto(*target, nodesPath))
          return false;
        loadedHeavyNodes = target->nodeModel->count();
        return true;
      },
      &ok);
  target.reset();
  floorCount_t nodesFloorCount;
  const double nodesFloor = medianSeconds(
      repetitions, nullptr, [&] { return tokeniseModelFile(nodesPath, &nodesFloorCount); }, &ok);
  // Growth: the same model at a quarter and at half its size. Near-linear
  // reading keeps the time per entity about the same at every size.
  const double scales[] = {0.25, 0.5};
  double scaledLoad[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const QString scaledPath = dir.filePath(QStringLiteral("scaled%1.ormo").arg(i));
    ok = writeModel([&](document &d) { fillScaled(d, scales[i]); }, scaledPath) && ok;
    scaledLoad[i] = medianSeconds(
        repetitions,
        [&] {
          target.reset();
          target = std::make_unique<document>();
        },
        [&] { return loadInto(*target, scaledPath); }, &ok);
    target.reset();
  }
  if (!ok)
    return 1;

  std::printf("entities: %d nodes, %d members, %d node loads in one loadcase (read back: %d "
              "nodes, %d members, %d loads in the loadcase)\n",
              sourceNodes, sourceMembers, sourceLoads, loadedNodes, loadedMembers, loadedInCase);
  std::printf("file: %lld bytes compressed, %lld bytes of XML, %lld XML tokens\n",
              static_cast<long long>(QFile(path).size()),
              static_cast<long long>(floorCount.xmlBytes),
              static_cast<long long>(floorCount.tokens));
  std::printf("medians of %d warm runs:\n", repetitions);
  std::printf("save (compose, compress, write, verify): %.3f s\n", saveTime);
  std::printf("save floor (compress the text on one core at level 9 and write it): %.3f s "
              "(%d cores available)\n",
              saveFloor, QThread::idealThreadCount());
  std::printf("save / floor: %.2f\n", saveFloor > 0 ? saveTime / saveFloor : 0.0);
  std::printf("of the save: composing the text %.3f s\n", composeTime);
  std::printf("load (unpack, parse, build, settle names, refresh): %.3f s\n", loadTime);
  std::printf("load floor (read, unpack and tokenise): %.3f s\n", loadFloor);
  std::printf("load / floor: %.2f\n", loadFloor > 0 ? loadTime / loadFloor : 0.0);
  const double entities = 5.0 * fullNodeCount; // nodes, members and loads
  std::printf("growth: load at 1/4, 1/2 and full size: %.3f, %.3f, %.3f s; microseconds per "
              "entity: %.2f, %.2f, %.2f\n",
              scaledLoad[0], scaledLoad[1], loadTime, 1e6 * scaledLoad[0] / (entities * 0.25),
              1e6 * scaledLoad[1] / (entities * 0.5), 1e6 * loadTime / entities);
  std::printf("node-heavy model: %d nodes (read back: %d), %lld bytes compressed, %lld bytes of "
              "XML\n",
              heavyNodeCount, loadedHeavyNodes, static_cast<long long>(QFile(nodesPath).size()),
              static_cast<long long>(nodesFloorCount.xmlBytes));
  std::printf("node-heavy load: %.3f s; floor %.3f s; load / floor: %.2f\n", nodesLoadTime,
              nodesFloor, nodesFloor > 0 ? nodesLoadTime / nodesFloor : 0.0);
  std::fflush(stdout);

  std::printf("mixed model, ");
  std::fflush(stdout);
  int rc = runPeakProcess(path);
  std::printf("node-heavy model, ");
  std::fflush(stdout);
  if (const int nodesRc = runPeakProcess(nodesPath))
    rc = nodesRc;
  messagePresenter::install(nullptr);
  return rc;
}
