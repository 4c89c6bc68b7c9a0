// Saving and loading a model file with stored results at full scale:
// 50,000 nodes, 100,000 members on one section type, and three loadcases
// whose results are a displacement of every node and the member forces of
// every member at 11 stations (forces and deflections). Save and load are
// timed warm and repeated (median), next to the load floor: reading,
// unpacking and tokenising the same file without building anything. Then a
// fresh process loads the file once and reports the peak memory. The save
// is followed by the time of composing its text alone and, with --floor,
// by its floor: the same text compressed on one core at level 9 and written
// (the save compresses on every core; the floor takes minutes).
//
//   bench_resultfile [repetitions] [--floor]   (default 3)
//   bench_resultfile --write-empty FILE   writes a small model whose one
//                                         block holds 2.4 million result
//                                         rows naming nothing (for --peak)
//   bench_resultfile --peak FILE          one load of FILE and its peak memory
//   bench_resultfile --save-peak FILE     one save of the model to FILE and
//                                         its peak memory (run after the
//                                         loads, in a process of its own)
#include "support/filebench.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/grouploadcase.h"
#include "entities/resultrows.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "models/modelloadcase.h"
#include "models/structuremodels.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr int nodeCount = 50000;
constexpr int memberCount = 100000;
constexpr int caseCount = 3;
constexpr int stations = 11;

void fill(document &doc) {
  ++doc.undoList.suspendCount;
  doc.beginBulkUpdateAll();
  absSecType *beam = doc.sectionTypeModel->createEntity("beam");
  beam->setE(2.1e11);
  beam->setArea(0.00321);
  beam->setZxx(2.3e-4);
  beam->setZyy(4.6e-5);
  std::vector<objNode *> nodes;
  nodes.reserve(nodeCount);
  for (int i = 0; i < nodeCount; ++i) {
    objNode *n = doc.nodeModel->createEntity(QString::number(i + 1));
    n->setPosition(vector3(i * 0.1234567, (i % 100) * 3.5, -i * 1e-3));
    nodes.push_back(n);
  }
  std::vector<objMember *> members;
  members.reserve(memberCount);
  for (int i = 0; i < memberCount; ++i) {
    objMember *m = doc.memberModel->createEntity(QStringLiteral("m%1").arg(i + 1));
    const int a = (i / 2) % nodeCount;
    m->setNodeA(nodes[std::size_t(a)]);
    m->setNodeB(nodes[std::size_t((a + 1 + i % 2) % nodeCount)]);
    m->setSectionType(beam);
    members.push_back(m);
  }
  for (int c = 0; c < caseCount; ++c) {
    groupLoadcase *lc = doc.loadcaseModel->createEntity(QStringLiteral("case %1").arg(c + 1));
    std::vector<abstractDisplacement *> displacements;
    displacements.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      auto *d = new abstractDisplacement;
      d->node = nodes[i];
      d->offset = vector3(1e-3 * (c + 1), -2e-4 * double(i % 17), 3e-5 * double(i % 101));
      d->rotation = vector3(1e-6 * double(i % 7), 0, -1e-6 * (c + 1));
      displacements.push_back(d);
    }
    lc->appendRows(displacements);
    std::vector<abstractFEM *> forces;
    forces.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      auto *f = new abstractFEM;
      f->member = members[i];
      f->actions.resize(stations);
      f->deflections.resize(stations);
      for (int s = 0; s < stations; ++s)
        for (int k = 0; k < 6; ++k) {
          f->actions[std::size_t(s)][k] = (1000.0 + double(i % 977)) * (k + 1) * (s - 5) / (c + 1);
          f->deflections[std::size_t(s)][k] = 1e-5 * double((i + s * 7 + k) % 113);
        }
      forces.push_back(f);
    }
    lc->appendRows(forces);
    lc->finishReadingResults();
  }
  doc.resultsExist = true;
  entityUpdater().flushPendingUpdates();
  doc.endBulkUpdateAll(false);
  --doc.undoList.suspendCount;
}

// A hostile file: 2.4 million displacement rows that name no node, a few
// bytes each in the block; the reader drops them.
bool writeEmptyRows(const QString &path) {
  document doc;
  ++doc.undoList.suspendCount;
  groupLoadcase *lc = doc.loadcaseModel->createEntity(QStringLiteral("L"));
  std::vector<abstractDisplacement *> rows;
  constexpr int count = 2400000;
  rows.reserve(count);
  for (int i = 0; i < count; ++i)
    rows.push_back(new abstractDisplacement);
  lc->appendRows(rows);
  doc.resultsExist = true;
  --doc.undoList.suspendCount;
  QFile out(path);
  return doc.writeModelFile(&out, true, defaultFlagsFilter());
}

struct loaded_t {
  int nodes = 0;
  int members = 0;
  int displacements = 0;
  int memberForces = 0;
};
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
  if (argc == 3 && std::strcmp(argv[1], "--save-peak") == 0) {
    auto doc = std::make_unique<document>();
    fill(*doc);
    const bool reset = resetPeakMemory();
    const long long start = statusKb("VmRSS");
    QFile out(QString::fromLocal8Bit(argv[2]));
    const bool saved = doc->writeModelFile(&out, true, defaultFlagsFilter());
    const long long peak = statusKb("VmHWM");
    QFile written(out.fileName());
    const double textMb = written.open(QIODevice::ReadOnly)
                              ? qFromBigEndian<quint32>(written.read(4).constData()) / 1048576.0
                              : 0.0;
    std::printf("save memory: text %.1f MB; peak %+.1f MB over the model (%.2f x the text)%s\n",
                textMb, (peak - start) / 1024.0,
                textMb > 0 ? (peak - start) / 1024.0 / textMb : 0.0,
                reset ? "" : " [peak not reset: includes the model's making]");
    messagePresenter::install(nullptr);
    return saved ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write-empty") == 0) {
    const bool written = writeEmptyRows(QString::fromLocal8Bit(argv[2]));
    messagePresenter::install(nullptr);
    return written ? 0 : 1;
  }
  int repetitions = 3;
  bool withFloor = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--floor") == 0)
      withFloor = true;
    else
      repetitions = std::max(1, std::atoi(argv[i]));
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("results.ormo");
  bool ok = true;

  auto source = std::make_unique<document>();
  fill(*source);
  const double saveTime = medianSeconds(
      repetitions, nullptr,
      [&] {
        QFile out(path);
        return source->writeModelFile(&out, true, defaultFlagsFilter());
      },
      &ok);
  QByteArray text;
  const double composeTime = medianSeconds(
      repetitions, nullptr,
      [&] {
        text = composeModelText(modelElementKinds(source.get()), defaultFlagsFilter(), true);
        return !text.isEmpty();
      },
      &ok);
  double saveFloor = 0;
  if (withFloor)
    saveFloor = medianSeconds(
        repetitions, nullptr,
        [&] {
          QFile out(dir.filePath("floor.ormo"));
          if (!out.open(QIODevice::WriteOnly))
            return false;
          const QByteArray block = qCompress(text, 9);
          return out.write(block) == block.size();
        },
        &ok);
  text = QByteArray();
  QFile::remove(dir.filePath("floor.ormo"));
  source.reset();

  std::unique_ptr<document> target;
  loaded_t loaded;
  const double loadTime = medianSeconds(
      repetitions,
      [&] {
        target.reset();
        target = std::make_unique<document>();
      },
      [&] {
        if (!loadInto(*target, path))
          return false;
        loaded = loaded_t();
        loaded.nodes = target->nodeModel->count();
        loaded.members = target->memberModel->count();
        for (int c = 0; c < target->loadcaseModel->count(); ++c) {
          const auto *lc = static_cast<const groupLoadcase *>(target->loadcaseModel->entityAt(c));
          loaded.displacements += lc->displacementCount();
          loaded.memberForces += lc->memberForceCount();
        }
        return target->resultsExist;
      },
      &ok);
  target.reset();

  floorCount_t floorCount;
  const double loadFloor = medianSeconds(
      repetitions, nullptr, [&] { return tokeniseModelFile(path, &floorCount); }, &ok);
  if (!ok)
    return 1;

  std::printf("read back: %d nodes, %d members; %d displacement and %d member-force rows in "
              "%d cases (%d stations each)\n",
              loaded.nodes, loaded.members, loaded.displacements, loaded.memberForces, caseCount,
              stations);
  std::printf("file: %lld bytes compressed, %lld bytes of XML, %lld XML tokens\n",
              static_cast<long long>(QFile(path).size()),
              static_cast<long long>(floorCount.xmlBytes),
              static_cast<long long>(floorCount.tokens));
  std::printf("medians of %d warm runs:\n", repetitions);
  std::printf("save (compose, compress, write, verify): %.3f s (%d cores available)\n", saveTime,
              QThread::idealThreadCount());
  std::printf("of the save: composing the text %.3f s\n", composeTime);
  if (withFloor)
    std::printf("save floor (compress the text on one core at level 9 and write it): %.3f s; "
                "save / floor: %.2f\n",
                saveFloor, saveTime / saveFloor);
  std::printf("load (unpack, parse, build, index, derive, settle names): %.3f s\n", loadTime);
  std::printf("load floor (read, unpack and tokenise): %.3f s\n", loadFloor);
  std::printf("load / floor: %.2f\n", loadFloor > 0 ? loadTime / loadFloor : 0.0);
  std::fflush(stdout);

  int rc = runPeakProcess(path);
  QProcess savePeak;
  savePeak.setProcessChannelMode(QProcess::ForwardedChannels);
  savePeak.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--save-peak"), dir.filePath("peak.ormo")});
  savePeak.waitForFinished(-1);
  if (savePeak.exitCode() != 0)
    rc = savePeak.exitCode();
  messagePresenter::install(nullptr);
  return rc;
}
