// Writes the seed inputs of the fuzz targets from models the program builds
// itself: a small model file and one of every element kind (sheets with
// viewpoints, cameras in each mode, dynamic cases, stored results) in every
// stored form, each checked to load back to the same text, and result
// blocks of a load case. Run once by hand after a format change:
//   build/tests/fuzz/fuzz_makeseeds tests/fuzz/seeds

#include "fuzzsupport.h"
#include "model_sampler.h"
#include "results_lookup.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absmaterial.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>

namespace {
bool writeSeed(const QDir &dir, const QString &name, const QByteArray &bytes) {
  QFile f(dir.filePath(name));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
    fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
    return false;
  }
  return true;
}

// Supports, a material, nodes whose names need escaping, a formula position
// and a group of them.
QByteArray modelText() {
  document doc;
  objDOF *pin = doc.dofModel->createEntity("pin");
  pin->restrained = 7;
  pin->setSpringRate(5, 1500);
  pin->updateHasSprings();
  absMaterial *m = doc.materialModel->createEntity("steel");
  m->E = 2.1e11;
  m->G = 8e10;
  m->density = 7850;
  objNode *a = doc.nodeModel->createEntity("a");
  a->setPosition(vector3(1234.5678, 2, 3));
  a->setDOF(pin);
  objNode *b = doc.nodeModel->createEntity("n,2-b");
  b->setPosition(vector3(4, 5, 6));
  b->link->setAnnotation("see <drawing> & \"notes\"");
  objNode *c = doc.nodeModel->createEntity("c-d");
  c->setPosition(vector3(-7, 0, 0.5));
  c->setExpressionText("1+1, 0, 0.5");
  groupGroup *g = doc.groupModel->createEntity("g, first - west");
  a->joinGroup(g);
  b->joinGroup(g);
  c->joinGroup(g);
  // A loaded model always has a sheet: one of its own keeps the text.
  doc.sheetModel->createEntity("plan");
  entityUpdater().flushPendingUpdates();
  return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
}

// Every element kind the program writes, with sheets, cameras, dynamic cases
// and stored results.
QByteArray everyKindText() {
  document doc;
  fillEveryKind(doc);
  addSampleViews(doc);
  addSampleDynamics(doc);
  addSampleResults(doc);
  entityUpdater().flushPendingUpdates();
  return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), doc.resultsExist);
}

// A seed the program cannot read back to the same text would only teach
// the fuzzer a known mismatch.
bool loadsBackTheSame(const QByteArray &bytes, const QByteArray &xml) {
  document doc;
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  if (!doc.loadFile(&buffer, true))
    return false;
  entityUpdater().flushPendingUpdates();
  return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), doc.resultsExist) == xml;
}

// The model in every stored form, each checked.
bool writeModelSeeds(const QDir &dir, const QString &stem, const QByteArray &xml) {
  const struct {
    const char *suffix;
    storedForm_t form;
  } forms[] = {{"plain.xml", storedForm_t::plainXml},
               {"compressed.ormo", storedForm_t::compressed},
               {"scrambled.ormo", storedForm_t::scrambled},
               {"oldtext.ormo", storedForm_t::oldText}};
  bool ok = true;
  for (const auto &f : forms) {
    const QByteArray bytes = encodeModelBytes(xml, f.form);
    const QString name = stem + QLatin1String(f.suffix);
    if (!loadsBackTheSame(bytes, xml)) {
      fprintf(stderr, "%s does not load back to the same text\n", qPrintable(name));
      ok = false;
    }
    ok &= writeSeed(dir, name, bytes);
  }
  return ok;
}

vector6 six(double a, double b, double c, double d, double e, double f) {
  vector6 v;
  const double x[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i)
    v[i] = x[i];
  return v;
}

// The structure of the result-block target: N1..N3, M1 (N1-N2), M2 (N2-N3).
struct resultBlocks_t {
  resultsTestLookup lookup;
  std::unique_ptr<objNode> n[3];
  std::unique_ptr<objMember> m[2];

  resultBlocks_t() {
    for (int i = 0; i < 3; ++i) {
      n[i] = std::make_unique<objNode>(QStringLiteral("N%1").arg(i + 1));
      lookup.addNode(n[i].get());
    }
    for (int i = 0; i < 2; ++i) {
      m[i] = std::make_unique<objMember>(QStringLiteral("M%1").arg(i + 1));
      m[i]->setNodeA(n[i].get());
      m[i]->setNodeB(n[i + 1].get());
      lookup.addMember(m[i].get());
    }
  }
  ~resultBlocks_t() {
    for (auto &member : m)
      member.reset();
  }

  // Static results: displacements, a reaction and a member force.
  QByteArray staticBlock() {
    groupLoadcase lc(QStringLiteral("LC1"));
    for (int i = 0; i < 2; ++i) {
      auto *d = new abstractDisplacement;
      d->node = n[i].get();
      d->offset = vector3(0.001 * i, 0, -0.002);
      d->rotation = vector3(0, 0, 0.0005);
      lc.addDisplacement(d, false);
    }
    auto *r = new abstractReaction;
    r->node = n[0].get();
    r->force = vector3(1000, 2000, -3000);
    lc.addReaction(r, false);
    auto *f = new abstractFEM;
    f->member = m[0].get();
    for (int i = 0; i < 3; ++i) {
      f->actions.push_back(six(-1000 + i, 2, 3, 4, 5, 6 * i));
      f->deflections.push_back(six(0.001 * i, 0, 0, 0, 0, 0.5));
    }
    lc.addMemberForce(f, false);
    lc.indexAll();
    return lc.resultBlock();
  }

  // Dynamic results: oscillations at the nodes and a flexure of M2.
  QByteArray modalBlock() {
    groupLoadcase lc(QStringLiteral("LC2"));
    for (int i = 1; i < 3; ++i) {
      auto *o = new abstractOscillation;
      o->node = n[i].get();
      o->offset = vector3(0, 0.01 * i, 0);
      lc.addOscillation(o);
    }
    auto *fl = new abstractFlexure;
    fl->member = m[1].get();
    for (int i = 0; i < 3; ++i)
      fl->stations.push_back(six(0, 0.001 * i, 0, 0, 0, 0));
    lc.addFlexure(fl);
    lc.indexAll();
    return lc.resultBlock();
  }
};
} // namespace

int main(int argc, char **argv) {
  ormofuzz::startApplication(&argc, &argv);
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  root.mkpath("modelfile");
  root.mkpath("resultblock");
  const QDir models(root.filePath("modelfile"));
  const QDir blocks(root.filePath("resultblock"));

  bool ok = writeModelSeeds(models, QString(), modelText());
  ok &= writeModelSeeds(models, QStringLiteral("everykind-"), everyKindText());

  resultBlocks_t results;
  ok &= writeSeed(blocks, "static.bin", results.staticBlock());
  ok &= writeSeed(blocks, "modal.bin", results.modalBlock());
  return ok ? 0 : 1;
}
