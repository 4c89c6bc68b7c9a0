// Saving and loading a model file at full scale: 50,000 nodes (every tenth
// with a support), 100,000 members, one group holding all of them, one
// loadcase holding 100,000 node loads, a DOF and a material, in the
// document's own tables. Each is timed warm and repeated (median), next to
// its floor measured the same way:
//   load floor: read the file, unpack it and pass its XML through
//               QXmlStreamReader without building anything;
//   save floor: compress the same text and write it to a file.
// Then a fresh process loads the file once and reports the peak memory of
// the load against the size of the unpacked text.
//
//   bench_modelfile [repetitions]      (default 5)
//   bench_modelfile --write FILE       writes the model only (for profiling)
//   bench_modelfile --peak FILE        one load of FILE and its peak memory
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
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {
constexpr int nodeCount = 50000;
constexpr int memberCount = 100000;
constexpr int loadCount = 100000;

// No boxes or cursors while timing.
class silentPresenter : public messagePresenter {
public:
  answer_t show(kind_t, const QString &, const QString &text, buttons_t, answer_t a,
                QWidget *) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text.left(200)));
    return a;
  }
  void pushWaitCursor() override {}
  void popCursor() override {}
};

void fill(document &doc) {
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

bool loadInto(document &doc, const QString &path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) && doc.readModelFile(&in, false);
}

// Runs the step once to warm up, then n times; the median in seconds. The
// preparation before each run is not timed.
double medianSeconds(int n, const std::function<void()> &prepare, const std::function<bool()> &step,
                     bool *ok) {
  std::vector<double> times;
  for (int i = 0; i <= n; ++i) {
    if (prepare)
      prepare();
    QElapsedTimer t;
    t.start();
    if (!step()) {
      *ok = false;
      return 0;
    }
    if (i > 0)
      times.push_back(double(t.nsecsElapsed()) / 1e9);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A field of /proc/self/status in kB, -1 when it cannot be read.
long long statusKb(const char *field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    return -1;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

// In a process of its own: one load, its peak resident memory over the
// start and what the loaded model keeps, each against the unpacked text.
int measurePeak(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return 1;
  const QByteArray head = f.read(4);
  f.close();
  const double textMb =
      head.size() == 4 ? qFromBigEndian<quint32>(head.constData()) / 1048576.0 : 0.0;
  auto doc = std::make_unique<document>();
  malloc_trim(0);
  // "5" resets the peak to the present size.
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
  clear.close();
  const long long start = statusKb("VmRSS");
  if (!loadInto(*doc, path))
    return 1;
  const long long peak = statusKb("VmHWM");
  const long long kept = statusKb("VmRSS");
  const double peakMb = (peak - start) / 1024.0;
  const double keptMb = (kept - start) / 1024.0;
  std::printf("load memory: unpacked text %.1f MB; peak %+.1f MB over the start (%.2f x the "
              "text)%s; the loaded model keeps %+.1f MB (%.2f x); the load's own buffers "
              "peak at %.2f x the text\n",
              textMb, peakMb, textMb > 0 ? peakMb / textMb : 0.0,
              reset ? "" : " [peak not reset: includes start-up]", keptMb,
              textMb > 0 ? keptMb / textMb : 0.0, textMb > 0 ? (peakMb - keptMb) / textMb : 0.0);
  return 0;
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ORMO");
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
    const int rc = measurePeak(QString::fromLocal8Bit(argv[2]));
    messagePresenter::install(nullptr);
    return rc;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    auto source = std::make_unique<document>();
    fill(*source);
    QFile out(QString::fromLocal8Bit(argv[2]));
    const bool written = source->writeModelFile(&out, false, defaultFlagsFilter());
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
  const QByteArray text =
      composeModelText(modelElementKinds(source.get()), defaultFlagsFilter(), false);
  // Save floor: compress the same text and write it.
  const double saveFloor = medianSeconds(
      repetitions, nullptr,
      [&] {
        QFile out(floorPath);
        if (!out.open(QIODevice::WriteOnly))
          return false;
        const QByteArray block = compressBlock(text);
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
  qint64 tokens = 0;
  qint64 xmlSize = 0;
  const double loadFloor = medianSeconds(
      repetitions, nullptr,
      [&] {
        QFile raw(path);
        if (!raw.open(QIODevice::ReadOnly))
          return false;
        QByteArray xml;
        if (!uncompressBlock(raw.readAll(), xml))
          return false;
        xmlSize = xml.size();
        QXmlStreamReader reader(xml);
        tokens = 0;
        while (!reader.atEnd()) {
          reader.readNext();
          ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
        return !reader.hasError();
      },
      &ok);
  if (!ok)
    return 1;

  std::printf("entities: %d nodes, %d members, %d node loads in one loadcase (read back: %d "
              "nodes, %d members, %d loads in the loadcase)\n",
              sourceNodes, sourceMembers, sourceLoads, loadedNodes, loadedMembers, loadedInCase);
  std::printf("file: %lld bytes compressed, %lld bytes of XML, %lld XML tokens\n",
              static_cast<long long>(QFile(path).size()), static_cast<long long>(xmlSize),
              static_cast<long long>(tokens));
  std::printf("medians of %d warm runs:\n", repetitions);
  std::printf("save (compose, compress, write, verify): %.3f s\n", saveTime);
  std::printf("save floor (compress and write the text): %.3f s\n", saveFloor);
  std::printf("save / floor: %.2f\n", saveFloor > 0 ? saveTime / saveFloor : 0.0);
  std::printf("load (unpack, parse, build, settle names, refresh): %.3f s\n", loadTime);
  std::printf("load floor (read, unpack and tokenise): %.3f s\n", loadFloor);
  std::printf("load / floor: %.2f\n", loadFloor > 0 ? loadTime / loadFloor : 0.0);
  std::fflush(stdout);

  QProcess peak;
  peak.setProcessChannelMode(QProcess::ForwardedChannels);
  peak.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), path});
  peak.waitForFinished(-1);
  messagePresenter::install(nullptr);
  return peak.exitCode();
}
