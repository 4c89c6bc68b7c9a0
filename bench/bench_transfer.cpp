// The transfer and legacy formats at full scale. A model of 50,000 nodes,
// 100,000 members, 100,000 node loads and 100,000 distributed loads in
// three loadcases is exported, and the file written is imported; each is
// timed warm (median) next to its floor:
//   write floor: the same lines written with fputs to a file;
//   read floor:  the same file read with getc and split into tokens, each
//                number converted.
// Then two imports that only the import can do: 100,000 members in a row,
// each with a mid-span point load (100,000 splits), and a legacy binary
// file of 100,000 nodes and members. Last, a fresh process imports the
// transfer file and one the legacy file, each once, and reports its peak
// memory over the file's size and what the model keeps.
//
//   bench_transfer [repetitions]   (default 3)
//   bench_transfer --peak FILE     one import of FILE and its peak memory
#include "support/filebench.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "fileformat/stdiofile.h"
#include "legacy/legacyformats.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {
constexpr int nodeCount = 50000;
constexpr int memberCount = 100000;

void fill(document &doc) {
  ++doc.undoList.suspendCount;
  doc.beginBulkUpdateAll();
  groupGroup *g = doc.groupModel->createEntity(QStringLiteral("frame"));
  std::vector<objNode *> nodes;
  for (int i = 0; i < nodeCount; ++i) {
    objNode *n = doc.nodeModel->createEntity(QString::number(i + 1));
    n->setPosition(vector3(i * 0.5, (i % 100) * 3.5, 0));
    n->joinGroup(g);
    nodes.push_back(n);
  }
  std::vector<objMember *> members;
  for (int i = 0; i < memberCount; ++i) {
    objMember *m = doc.memberModel->createEntity(QStringLiteral("m%1").arg(i + 1));
    const int a = (i / 2) % nodeCount;
    m->setNodeA(nodes[std::size_t(a)]);
    m->setNodeB(nodes[std::size_t((a + 1 + i % 2) % nodeCount)]);
    m->setAxis(memberAxis_t{memberAxis_t::modeZ, nullptr});
    m->joinGroup(g);
    members.push_back(m);
  }
  groupLoadcase *cases[3];
  for (int c = 0; c < 3; ++c)
    cases[c] = doc.loadcaseModel->createEntity(QStringLiteral("case %1").arg(c + 1));
  for (int i = 0; i < memberCount; ++i) {
    objNodeLoad *l = doc.nodeLoadModel->createEntity(QStringLiteral("P%1").arg(i + 1));
    l->setNode(nodes[std::size_t(i % nodeCount)]);
    l->setLinear(vector3(i % 3, 0, -1000 - i % 7));
    l->joinLoadcase(cases[i % 3]);
    objDistLoad *w = doc.distLoadModel->createEntity(QStringLiteral("W%1").arg(i + 1));
    w->setMember(members[std::size_t(i)]);
    w->setLinearA(vector3(0, 0, -400 - i % 5));
    w->setLinearB(vector3(0, 0, -800));
    w->joinLoadcase(cases[(i + 1) % 3]);
  }
  entityUpdater().flushPendingUpdates();
  doc.endBulkUpdateAll(false);
  --doc.undoList.suspendCount;
}

bool load(document &doc, const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && doc.loadFile(&f, false);
}

// Splits the file into tokens with getc, converting each number.
bool tokenise(const QString &path, long long *tokens) {
  stdioFile_t in(path, QStringLiteral("r"));
  if (!in.file)
    return false;
  char token[300];
  int n = 0;
  long long count = 0;
  double sink = 0;
  for (int c = std::getc(in.file);; c = std::getc(in.file)) {
    const bool blank = c == EOF || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!blank && n < int(sizeof token) - 1) {
      token[n++] = char(c);
      continue;
    }
    if (n) {
      double v = 0;
      const char *begin = token[0] == '+' ? token + 1 : token;
      if (std::from_chars(begin, token + n, v).ec == std::errc())
        sink += v;
      ++count;
      n = 0;
    }
    if (c == EOF)
      break;
  }
  *tokens = count + (sink == 12345.678 ? 1 : 0);
  return in.close();
}

// 100,000 members in a row, each with a point load at its middle.
QByteArray splitText() {
  QByteArray text = "V:3 1 \"bench\"\nO: 1 1 \"z\" (+0 +0 +1) 0 G P\nC: 1 1 \"lc\"\n"
                    "A: 1 1 \"z\" (+0 +0 +1) 0 G P\n";
  for (int i = 1; i <= memberCount + 1; ++i)
    text += QStringLiteral("N:%1 (%2 +0 +0) 0\n\t0\n").arg(i).arg(i * 2.0).toLatin1();
  for (int i = 1; i <= memberCount; ++i)
    text += QStringLiteral("M:%1 %1 - %2 FF 0 1\n\t0\n").arg(i).arg(i + 1).toLatin1();
  for (int i = 1; i <= memberCount; ++i)
    text += QStringLiteral("L:%1 P %1 1 1 1 1\n\t+5.0e-01 -1.0e+03\n").arg(i).toLatin1();
  return text;
}

// A legacy file of 100,000 nodes and as many members.
struct legacyWriter {
  QByteArray b;
  void str(const QByteArray &s) {
    b += char(0);
    b += char(s.size());
    for (int i = s.size() - 1; i >= 0; --i)
      b += s[i];
  }
  void integer(qint32 v) {
    b += char(0x40);
    for (int shift = 24; shift >= 0; shift -= 8)
      b += char((quint32(v) >> shift) & 0xFF);
  }
  void real(double v) {
    quint32 m = 0;
    int e = 0;
    if (v != 0) {
      int k = 0;
      const double f = std::frexp(std::fabs(v), &k);
      m = quint32(std::llround(std::ldexp(f, 32))) & 0x7FFFFFFFu;
      if (v < 0)
        m |= 0x80000000u;
      e = k + 128;
    }
    b += char(0x80);
    for (int i = 0; i < 4; ++i)
      b += char((m >> (8 * i)) & 0xFF);
    b += char(e);
  }
};

QByteArray legacyBytes() {
  constexpr int count = 100000;
  legacyWriter w;
  w.str("ORMO-III");
  w.integer(331);
  for (int i = 1; i <= count; ++i) {
    w.integer(2);
    w.integer(i);
    w.real((i % 400) * 1.25);
    w.real((i / 400) * 2.5);
    w.real(0);
    w.str(i % 10 ? "" : "PIN");
    w.str("");
    w.integer(1);
    for (int s = 0; s < 3; ++s)
      w.str("");
    w.b += char(0x3D);
  }
  for (int i = 1; i <= count; ++i) {
    w.integer(5);
    w.integer(i);
    w.integer(i);
    w.integer(i % count + 1);
    w.integer(0x90000);
    w.str("UB");
    w.str("");
    w.str("");
    w.integer(1);
    w.b += char(0x3D);
  }
  return w.b;
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ORMO");
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  installLegacyFormats();
  if (isPeakRun(argc, argv)) {
    const int rc = measureLoadPeak(QString::fromLocal8Bit(argv[2]));
    messagePresenter::install(nullptr);
    return rc;
  }
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  QTemporaryDir dir;
  const QString path = dir.filePath("large.ormox");
  const QString floorPath = dir.filePath("floor.ormox");
  bool ok = true;

  auto source = std::make_unique<document>();
  fill(*source);
  const double exportTime = medianSeconds(
      repetitions, nullptr,
      [&] {
        QFile out(path);
        return source->exportTransferFile(&out);
      },
      &ok);
  source.reset();
  QList<QByteArray> lines;
  {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    lines = f.readAll().split('\n');
    lines.removeLast();
  }
  const double writeFloor = medianSeconds(
      repetitions, nullptr,
      [&] {
        stdioFile_t out(floorPath, QStringLiteral("w"));
        if (!out.file)
          return false;
        for (const QByteArray &line : lines) {
          std::fputs(line.constData(), out.file);
          std::fputc('\n', out.file);
        }
        return out.close();
      },
      &ok);

  std::unique_ptr<document> target;
  int nodes = 0, members = 0, nodeLoads = 0, distLoads = 0;
  const double importTime = medianSeconds(
      repetitions, [&] { target = std::make_unique<document>(); },
      [&] {
        if (!load(*target, path))
          return false;
        nodes = target->nodeModel->count();
        members = target->memberModel->count();
        nodeLoads = target->nodeLoadModel->count();
        distLoads = target->distLoadModel->count();
        return true;
      },
      &ok);
  long long tokens = 0;
  const double readFloor = medianSeconds(
      repetitions, nullptr, [&] { return tokenise(path, &tokens); }, &ok);
  target.reset();

  const QString splitPath = dir.filePath("splits.ormox");
  {
    QFile f(splitPath);
    f.open(QIODevice::WriteOnly);
    f.write(splitText());
  }
  int splitMembers = 0;
  const double splitTime = medianSeconds(
      1, [&] { target = std::make_unique<document>(); },
      [&] {
        if (!load(*target, splitPath))
          return false;
        splitMembers = target->memberModel->count();
        return true;
      },
      &ok);
  target.reset();

  const QString legacyPath = dir.filePath("large.b87");
  {
    QFile f(legacyPath);
    f.open(QIODevice::WriteOnly);
    f.write(legacyBytes());
  }
  int legacyNodes = 0, legacyMembers = 0;
  const double legacyTime = medianSeconds(
      repetitions, [&] { target = std::make_unique<document>(); },
      [&] {
        if (!load(*target, legacyPath))
          return false;
        legacyNodes = target->nodeModel->count();
        legacyMembers = target->memberModel->count();
        return true;
      },
      &ok);
  target.reset();

  std::printf("transfer file: %lld bytes, %d lines, %lld tokens\n", (long long)QFile(path).size(),
              int(lines.size()), tokens);
  std::printf("export            %8.3f s  (floor %.3f s, ratio %.1f)\n", exportTime, writeFloor,
              exportTime / writeFloor);
  std::printf("import            %8.3f s  (floor %.3f s, ratio %.1f): %d nodes, %d members, %d "
              "node loads, %d distributed loads\n",
              importTime, readFloor, importTime / readFloor, nodes, members, nodeLoads, distLoads);
  std::printf("import, 100,000 splits  %8.3f s: %d members\n", splitTime, splitMembers);
  std::printf("legacy import     %8.3f s: %d nodes, %d members\n", legacyTime, legacyNodes,
              legacyMembers);
  std::printf("transfer import, ");
  std::fflush(stdout);
  int rc = runPeakProcess(path);
  std::printf("legacy import, ");
  std::fflush(stdout);
  if (const int legacyRc = runPeakProcess(legacyPath))
    rc = legacyRc;
  messagePresenter::install(nullptr);
  return ok && rc == 0 ? 0 : 1;
}
