// Writes the seed inputs of the fuzz targets from models the program builds
// itself: a small model file and one of every element kind (sheets with
// viewpoints, cameras in each mode, dynamic cases, stored results) in every
// stored form, each checked to load back to the same text, result blocks
// of a load case, generator drawings and formulas as the program writes
// them, pictures from the program's PNG writer, its page templates and
// update replies. Run once by hand after a format change:
//   build/tests/fuzz/fuzz_makeseeds tests/fuzz/seeds

#include "fuzzsupport.h"
#include "model_sampler.h"
#include "results_lookup.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absmaterial.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objparametric.h"
#include "entities/resultrows.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "models/modelbaseclass.h"
#include "models/modeldrawing.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "entities/object.h"
#include "expressions/absexpression.h"
#include "sections/advancedgeneratorscene.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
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
QByteArray smallModelText() {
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

// Drawing objects whose definitions name nodes, a member and each other,
// as the CAD window's picks write them, some drawn on a working plane.
QByteArray definitionsText() {
  document doc;
  groupGroup *g = doc.groupModel->createEntity("g");
  objNode *n1 = doc.nodeModel->createEntity("N1");
  objNode *n2 = doc.nodeModel->createEntity("N2");
  objNode *n3 = doc.nodeModel->createEntity("N3");
  n2->setPosition(vector3(5, 0, 0));
  n3->setPosition(vector3(0, 5, 0));
  for (objNode *n : {n1, n2, n3})
    n->joinGroup(g);
  absSecType *beam = doc.sectionTypeModel->createEntity("beam");
  beam->setE(2e11);
  beam->setArea(0.5);
  objMember *m1 = doc.memberModel->createEntity("M1");
  m1->setNodeA(n1);
  m1->setNodeB(n2);
  m1->setSectionType(beam);
  m1->setAxis(memberAxis_t{memberAxis_t::modeZ, nullptr});
  m1->joinGroup(g);
  const auto define =
      [](auto *o, std::initializer_list<std::pair<abstractEntity *, const char *>> parameters,
         const char *plane = "") {
        for (const auto &[entity, formula] : parameters) {
          if (entity) {
            o->appendEmptyParameter(entity);
            continue;
          }
          // "kind:formula"
          const QString text = QString::fromUtf8(formula);
          o->appendParameter(text.section(QLatin1Char(':'), 1),
                             text.section(QLatin1Char(':'), 0, 0).toInt());
        }
        o->planeText() = QString::fromUtf8(plane);
        o->setDefinition(o->constructionPrefix());
        return o;
      };
  auto *p = define(doc.pointModel->createEntity("P"), {{nullptr, "1:1,1,0"}});
  define(doc.lineModel->createEntity("L"), {{p, ""}, {nullptr, "1:1,5,0"}});
  define(doc.planeModel->createEntity("W"), {{nullptr, "8:0,0,1,0,0,0,1,0,0"}});
  define(doc.pointModel->createEntity("P2"), {{nullptr, "1:node\"N2\".topoint"}});
  define(doc.pointModel->createEntity("P3"),
         {{nullptr, "1:point:ixLL(line\"L\",member\"M1\".toline)"}});
  define(doc.lineModel->createEntity("L2"), {{nullptr, "2:member\"M1\".majorline"}});
  define(doc.planeModel->createEntity("W2"), {{nullptr, "8:member\"M1\".toplane"}});
  define(doc.dimensionModel->createEntity("D1"), {{nullptr, "1:node\"N1\".topoint"},
                                                  {nullptr, "1:node\"N2\".topoint"},
                                                  {nullptr, "1:2.5,1,0"}});
  define(doc.inkModel->createEntity("I"), {{p, ""}, {nullptr, "1:node\"N2\".topoint"}});
  define(doc.textModel->createEntity("T"), {{nullptr, "1:node\"N3\".topoint"}});
  auto *c =
      define(doc.circleModel->createEntity("C"), {{p, ""}, {nullptr, "1:2,1,0"}}, "plane\"W\"");
  define(doc.circleModel->createEntity("C2"),
         {{nullptr, "1:node\"N2\".topoint"}, {nullptr, "1:5,1,0"}},
         "plane:NP(plane\"W\",node\"N3\".topoint)");
  // A radius to a node and ink round the circle: each with its choice.
  auto *d2 =
      define(doc.dimensionModel->createEntity("D2"), {{c, ""}, {nullptr, "1:node\"N2\".topoint"}});
  d2->setParameterChoice(-2, 1);
  d2->setDefinition(d2->constructionPrefix());
  auto *i2 = define(doc.inkModel->createEntity("I2"), {{c, ""}});
  i2->setParameterChoice(-1, 1);
  i2->setDefinition(i2->constructionPrefix());
  doc.sheetModel->createEntity("plan");
  entityUpdater().flushPendingUpdates();
  return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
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

// Drawings of the advanced generator as the program writes them: each text
// is read into a scene and what the scene writes is the seed (every kind of
// line, circle and inked boundary, variables with and without formulas).
bool writeDrawingSeeds(const QDir &dir) {
  const QString refs = QStringLiteral("[;L;;[;;0;0;;-1;-1;;+;];[;;0;0;;-1;-1;0;+;];];[;C;;[;;0;0;;-"
                                      "1;-1;;+;];[;;0;0;;-1;-1;10;+;];];"
                                      "[;C;;[;;30;0;;-1;-1;;+;];[;;0;0;;-1;-1;5;+;];];[;L;;[;;0;10;"
                                      ";-1;-1;;+;];[;;0;0;;-1;-1;90;+;];]");
  const QStringList extra = {
      QStringLiteral("[;L;;[;;0;0;;-1;-1;;+;];[;;3;-2;v;-1;-1;;+;];]"),
      QStringLiteral("[;L;;[;;0;0;;0;3;;+;];[;;0;0;;0;1;;-;];]"),
      QStringLiteral("[;L;;[;;5;5;;-1;-1;;+;];[;s;0;0;;0;-1;;+;];[;;3;3;v;-1;-1;;+;];]"),
      QStringLiteral("[;L;;[;;8;-6;v;1;-1;;+;];[;;0;-30;v;-1;-1;;+;];]"),
      QStringLiteral("[;L;;[;;0;0;;0;-1;;+;];[;;3;-7;v;-1;-1;;+;];]"),
      QStringLiteral("[;L;;[;;0;0;v;1;-1;;+;];[;;30;-6;v;2;-1;;+;];]"),
      QStringLiteral("[;C;;[;;0;0;;-1;-1;;+;];[;;3;2;;-1;-1;;+;];]"),
      QStringLiteral("[;C;;[;;20;0;;-1;-1;;+;];[;;20;14;v;2;-1;;+;];]"),
      QStringLiteral("[;C;;[;s;0;0;;0;-1;;+;];[;;0;0;;3;-1;;+;];[;;0;0;;-1;-1;4;+;];]"),
      QStringLiteral("[;C;;[;s;0;0;;1;-1;;+;];[;;0;0;;2;-1;;+;];[;;0;0;;0;-1;;+;];]"),
      QStringLiteral(
          "[;K;;[;;0;0;;0;3;;+;];[;;-10;0;v;1;-1;;+;];[;;0;10;;-1;-1;;+;];[;;0;0;;0;3;;+;];]"),
  };
  const QString variables = QStringLiteral("m;[;w;2*h+1;];[;h;3;];[;empty;;];[;Angle;atan2(1,2);]");
  QStringList texts = {QString(), variables};
  for (int i = 0; i < extra.size(); ++i)
    texts << variables + QStringLiteral(";i;") + refs + QLatin1Char(';') + extra[i];
  bool ok = true;
  for (int i = 0; i < texts.size(); ++i) {
    advancedGeneratorScene scene(nullptr);
    scene.loadState(texts[i]);
    const QString written = scene.stateText();
    advancedGeneratorScene again(nullptr);
    again.reload(written);
    if (again.stateText() != written) {
      fprintf(stderr, "drawing %d does not read back to the same text\n", i);
      ok = false;
    }
    ok &= writeSeed(dir, QStringLiteral("drawing-%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                    written.toUtf8());
  }
  return ok;
}

// Formulas as the model holds them (named expressions, positions and loads
// given by formulas, the drawing objects' definitions), frozen values and
// each built-in function.
bool writeFormulaSeeds(const QDir &dir) {
  document doc;
  fillEveryKind(doc);
  entityUpdater().flushPendingUpdates();
  QStringList formulas;
  for (modelBaseclass_statics *m : doc.allModels)
    for (int row = 0; row < m->count(); ++row) {
      abstractEntity *e = m->entityAt(row);
      if (auto *x = dynamic_cast<absExpression *>(e))
        formulas << x->formulaText();
      else if (auto *o = dynamic_cast<object *>(e))
        formulas << o->expressionText();
    }
  absExpression frozen;
  frozen.setFormula(QStringLiteral("span/3, -0.1, 1e300, pi"));
  frozen.removeParametrics();
  formulas << frozen.formulaText();
  for (const char *f :
       {"abs(-2)+acos(0.5)+acosh(2)+asin(0.5)+asinh(1)+atan(1)+atanh(0.5)",
        "angle({1,0,0},{0,1,0})", "cbrt(27)*ceil(1.2)*cos(1)*cosh(1)*deg(1)*exp(1)*floor(2.5)",
        "if(span > 10, 1, 2)", "innerproduct({1,2,3},{4,5,6})", "length({3,4,0})",
        "ln(2)+log10(100)", "max(1,2,3)-min(4,5)", "rad(180)+round(2.5)+sin(1)+sinh(1)+sqrt(2)",
        "node\"n1\".x + node\"n-3\".z*2", "var\"span\"^2", "{1, 2, {3, 4}}[1]",
        "span >= 12.5 && span < 13 || !(1 == 2)", "2**3 % 5"})
    formulas << QString::fromLatin1(f);
  formulas.removeAll(QString());
  formulas.removeDuplicates();
  bool ok = true;
  for (int i = 0; i < formulas.size(); ++i)
    ok &= writeSeed(dir, QStringLiteral("formula-%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                    formulas[i].toUtf8());
  return ok;
}

// Pictures as the program writes them (Qt's PNG writer) in each colour
// type and depth it produces: grey, indexed, colour, colour with alpha and
// sixteen bits, larger and smaller than the target.
bool writePngSeeds(const QDir &dir) {
  struct form_t {
    const char *name;
    QImage::Format format;
    QSize size;
  };
  const form_t forms[] = {{"grey", QImage::Format_Grayscale8, QSize(7, 5)},
                          {"indexed", QImage::Format_Indexed8, QSize(9, 4)},
                          {"mono", QImage::Format_Mono, QSize(13, 3)},
                          {"rgb", QImage::Format_RGB32, QSize(6, 6)},
                          {"argb", QImage::Format_ARGB32, QSize(5, 8)},
                          {"rgba64", QImage::Format_RGBA64, QSize(4, 4)},
                          {"large", QImage::Format_ARGB32, QSize(100, 60)}};
  bool ok = true;
  for (const form_t &f : forms) {
    QImage image(f.size, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(
            x, y, qRgba(x * 37 % 256, y * 53 % 256, (x + y) * 19 % 256, 255 - (x * y * 7) % 200));
    QImage converted = f.format == QImage::Format_Indexed8
                           ? image.convertToFormat(f.format, Qt::ThresholdDither)
                           : image.convertToFormat(f.format);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ok &= converted.save(&out, "PNG");
    ok &= writeSeed(dir, QStringLiteral("%1.png").arg(QLatin1String(f.name)), bytes);
  }
  return ok;
}

// The program's own page templates.
bool writePageTemplateSeeds(const QDir &dir) {
  bool ok = true;
  for (const char *name : {"report-default-portrait.svg", "report-default-landscape.svg"}) {
    QFile f(QStringLiteral(":/%1").arg(QLatin1String(name)));
    ok &= f.open(QIODevice::ReadOnly) && writeSeed(dir, QLatin1String(name), f.readAll());
  }
  return ok;
}

// Replies of the update endpoint: lines of a download address and a
// version, separated by a tab.
bool writeUpdateReplySeeds(const QDir &dir) {
  const char *const replies[] = {
      "http://www.lumbrix.com/ormo/download.html\t2.6\n",
      "https://example.com/get?v=3&lang=en\t3.0.1\nhttps://example.com/old\t1.0\n",
      "# nothing new\nhttp://example.com/\t2.5.1\n", "ftp://example.com/\t9\n\n",
      "http://example.com/a b\t10.1.2.3.4.5\r\n"};
  bool ok = true;
  int i = 0;
  for (const char *r : replies)
    ok &= writeSeed(dir, QStringLiteral("reply-%1.txt").arg(i++), QByteArray(r));
  return ok;
}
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

  bool ok = writeModelSeeds(models, QString(), smallModelText());
  ok &= writeModelSeeds(models, QStringLiteral("everykind-"), everyKindText());
  ok &= writeModelSeeds(models, QStringLiteral("definitions-"), definitionsText());

  resultBlocks_t results;
  ok &= writeSeed(blocks, "static.bin", results.staticBlock());
  ok &= writeSeed(blocks, "modal.bin", results.modalBlock());

  const struct {
    const char *folder;
    bool (*write)(const QDir &);
  } others[] = {{"asgdrawing", writeDrawingSeeds},
                {"expressions", writeFormulaSeeds},
                {"png", writePngSeeds},
                {"pagetemplate", writePageTemplateSeeds},
                {"updatereply", writeUpdateReplySeeds}};
  for (const auto &o : others) {
    root.mkpath(QLatin1String(o.folder));
    ok &= o.write(QDir(root.filePath(QLatin1String(o.folder))));
  }
  return ok ? 0 : 1;
}
