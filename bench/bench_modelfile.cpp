// Saving and loading a model file at full scale: 100,000 nodes (every tenth
// with a support), ten groups holding all of them, a DOF and a material.
// Beside it, the floor of a load: unpacking the same file and passing its
// XML through QXmlStreamReader without building anything.
#include "models/messagepresenter.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/vectors.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "models/structuremodels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {
constexpr int nodeCount = 100000;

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

struct fileDocument {
  document doc;
  modelGroup *groups = new modelGroup(&doc, &doc);
  modelDOF *dofs = new modelDOF(&doc, &doc);
  modelNode *nodes = new modelNode(&doc, &doc);
  modelMaterial *materials = new modelMaterial(&doc, &doc);
  modelMember *members = new modelMember(&doc, &doc);
  fileDocument() {
    doc.allModels = {groups, dofs, materials, nodes, members};
    structureModels_t m;
    m.groups = groups;
    m.dofs = dofs;
    m.nodes = nodes;
    m.materials = materials;
    m.members = members;
    connectStructureModels(m);
    ++doc.undoList.suspendCount;
  }
  void fill() {
    doc.beginBulkUpdateAll();
    objDOF *pin = dofs->createEntity("pin");
    pin->restrained = 7;
    absMaterial *steel = materials->createEntity("steel");
    steel->E = 2.1e11;
    steel->G = 8.1e10;
    std::vector<groupGroup *> g;
    for (int i = 0; i < 10; ++i)
      g.push_back(groups->createEntity(QStringLiteral("level %1").arg(i)));
    for (int i = 0; i < nodeCount; ++i) {
      objNode *n = nodes->createEntity(QString::number(i + 1));
      n->setPosition(vector3(i * 0.1234567, (i % 100) * 3.5, -i * 1e-3));
      if (i % 10 == 0)
        n->setDOF(pin);
      n->joinGroup(g[std::size_t(i % 10)]);
    }
    entityUpdater().flushPendingUpdates();
    doc.endBulkUpdateAll(false);
  }
};

double seconds(const QElapsedTimer &t) {
  return double(t.nsecsElapsed()) / 1e9;
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ORMO");
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  QTemporaryDir dir;
  const QString path = dir.filePath("large.ormo");

  fileDocument source;
  source.fill();
  QElapsedTimer t;
  t.start();
  QFile out(path);
  if (!source.doc.writeModelFile(&out, false, defaultFlagsFilter()))
    return 1;
  const double saveTime = seconds(t);
  QFile sizeCheck(path);
  const qint64 fileSize = sizeCheck.size();

  fileDocument target;
  t.restart();
  QFile in(path);
  in.open(QIODevice::ReadOnly);
  if (!target.doc.readModelFile(&in, false))
    return 1;
  const double loadTime = seconds(t);
  in.close();

  // The floor: unpack and tokenise, nothing built.
  t.restart();
  QFile raw(path);
  raw.open(QIODevice::ReadOnly);
  QByteArray xml;
  if (!uncompressBlock(raw.readAll(), xml))
    return 1;
  QXmlStreamReader reader(xml);
  qint64 tokens = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    ++tokens;
  }
  const double floorTime = seconds(t);
  benchmark::DoNotOptimize(tokens);

  std::printf("entities: %d nodes, %d groups, %d DOF, %d material (read back: %d nodes)\n",
              source.nodes->count(), source.groups->count(), source.dofs->count(),
              source.materials->count(), target.nodes->count());
  std::printf("file: %lld bytes compressed, %lld bytes of XML, %lld XML tokens\n",
              static_cast<long long>(fileSize), static_cast<long long>(xml.size()),
              static_cast<long long>(tokens));
  std::printf("save (compose, compress, write, verify): %.3f s\n", saveTime);
  std::printf("load (unpack, parse, build, settle names, refresh): %.3f s\n", loadTime);
  std::printf("floor (unpack and tokenise only): %.3f s\n", floorTime);
  std::printf("load / floor: %.1f\n", floorTime > 0 ? loadTime / floorTime : 0.0);
  messagePresenter::install(nullptr);
  return 0;
}
