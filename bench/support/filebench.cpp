#include "filebench.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "fileformat/modelfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtEndian>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

messagePresenter::answer_t silentPresenter::show(kind_t, const QString &, const QString &text,
                                                 buttons_t, answer_t a, QWidget *) {
  std::fprintf(stderr, "message: %s\n", qPrintable(text.left(200)));
  return a;
}

void fillFrame(document &doc, int members) {
  const int count = members / 2;
  doc.beginBulkUpdateAll();
  std::vector<objNode *> nodes;
  for (int i = 0; i < count; ++i) {
    objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    n->setPosition(vector3(i % 500, 0, i / 500));
    nodes.push_back(n);
  }
  for (int i = 0; i < 2 * count; ++i) {
    objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
    m->setNodeA(nodes[std::size_t(i % count)]);
    m->setNodeB(nodes[std::size_t((i + 1 + i / count) % count)]);
  }
  doc.endBulkUpdateAll(false);
  doc.clearUndo();
}

void fillLoadedGrid(document &doc, const loadedGrid_t &grid) {
  doc.beginBulkUpdateAll();
  groupGroup *g = doc.groupModel->createEntity(grid.group);
  const int nx = grid.nx, ny = grid.ny, nz = grid.nz;
  std::vector<objNode *> nodes;
  nodes.reserve(std::size_t(nx) * ny * nz);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(nodes.size() + 1));
        n->setPosition(vector3(i * grid.dx, k * grid.dy, j * grid.dz));
        n->joinGroup(g);
        nodes.push_back(n);
      }
  auto at = [&](int i, int j, int k) { return nodes[std::size_t((k * ny + j) * nx + i)]; };
  int made = 0;
  auto link = [&](objNode *a, objNode *b) {
    if (made >= grid.members)
      return;
    objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(++made));
    m->setNodeA(a);
    m->setNodeB(b);
    m->joinGroup(g);
  };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        if (i + 1 < nx)
          link(at(i, j, k), at(i + 1, j, k));
        if (j + 1 < ny)
          link(at(i, j, k), at(i, j + 1, k));
        if (k + 1 < nz)
          link(at(i, j, k), at(i, j, k + 1));
      }
  groupLoadcase *lc = doc.loadcaseModel->createEntity(grid.loadcase);
  for (int l = 0; l < grid.members; ++l) {
    objNodeLoad *load = doc.nodeLoadModel->createEntity(QStringLiteral("L%1").arg(l + 1));
    load->setNode(nodes[std::size_t(l) % nodes.size()]);
    load->joinLoadcase(lc);
    load->setLinear(vector3(0, -1000.0 * (1 + l % 7), 0));
  }
  doc.endBulkUpdateAll(false);
  doc.clearUndo();
  entityUpdater().flushPendingUpdates();
}

bool loadInto(document &doc, const QString &path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) && doc.readModelFile(&in, false);
}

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

bool tokeniseModelFile(const QString &path, floorCount_t *count) {
  QFile raw(path);
  if (!raw.open(QIODevice::ReadOnly))
    return false;
  QByteArray xml;
  if (!uncompressBlock(raw.readAll(), xml))
    return false;
  QXmlStreamReader reader(xml);
  qint64 tokens = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    ++tokens;
  }
  benchmark::DoNotOptimize(tokens);
  if (count) {
    count->xmlBytes = xml.size();
    count->tokens = tokens;
  }
  return !reader.hasError();
}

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

bool resetPeakMemory() {
  malloc_trim(0);
  // "5" resets the peak to the present size.
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

int measureLoadPeak(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return 1;
  // A model file holds its text packed behind its size; a transfer or
  // legacy file is its own text.
  const bool native = path.endsWith(QLatin1String(".ormo"));
  const QByteArray head = f.read(4);
  const qint64 fileSize = f.size();
  f.close();
  const double textMb = !native            ? fileSize / 1048576.0
                        : head.size() == 4 ? qFromBigEndian<quint32>(head.constData()) / 1048576.0
                                           : 0.0;
  auto doc = std::make_unique<document>();
  const bool reset = resetPeakMemory();
  const long long start = statusKb("VmRSS");
  if (native) {
    if (!loadInto(*doc, path))
      return 1;
  } else {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !doc->loadFile(&in, false))
      return 1;
  }
  const long long peak = statusKb("VmHWM");
  // What the model keeps once the freed memory has gone back, as the
  // program's heap settle gives it back after a quiet moment.
  malloc_trim(0);
  const long long kept = statusKb("VmRSS");
  const double peakMb = (peak - start) / 1024.0;
  const double keptMb = (kept - start) / 1024.0;
  std::printf("load memory: %s text %.1f MB; peak %+.1f MB over the start (%.2f x the "
              "text)%s; the loaded model keeps %+.1f MB (%.2f x); the load's own buffers "
              "peak at %.2f x the text\n",
              native ? "unpacked" : "file", textMb, peakMb, textMb > 0 ? peakMb / textMb : 0.0,
              reset ? "" : " [peak not reset: includes start-up]", keptMb,
              textMb > 0 ? keptMb / textMb : 0.0, textMb > 0 ? (peakMb - keptMb) / textMb : 0.0);
  return 0;
}

int runPeakProcess(const QString &path) {
  QProcess peak;
  peak.setProcessChannelMode(QProcess::ForwardedChannels);
  peak.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), path});
  peak.waitForFinished(-1);
  return peak.exitCode();
}

bool isPeakRun(int argc, char **argv) {
  return argc == 3 && std::strcmp(argv[1], "--peak") == 0;
}
