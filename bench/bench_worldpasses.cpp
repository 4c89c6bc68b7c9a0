// The passes of a world view over a large model with results and drawing
// objects: 50,000 nodes, 100,000 members, three combinations with
// displacements, reactions and member forces of 11 stations, one natural
// mode with oscillations and flexures, 2,000 construction lines, 500
// dimensions and 500 texts. Full regeneration with every result option on;
// a paint from the lists alone and one with the real-time pass, and their
// ratio; frames per second while the mode animates. Run under an X server
// (xvfb-run).

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/objdimension.h"
#include "entities/objdof.h"
#include "entities/objline.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objtext.h"
#include "entities/resultrows.h"
#include "models/displaysettings.h"
#include "models/modelcombination.h"
#include "models/modeldof.h"
#include "models/modeldrawing.h"
#include "models/modelmember.h"
#include "models/modelnaturalmode.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "support/filebench.h"
#include "world/scene.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace {
const QSize viewSize(800, 600);
constexpr int stations = 11;

class benchView : public worldWidget {
public:
  using worldWidget::paintGL;
  using worldWidget::worldWidget;
};

vector6 six(double a, double b, double c, double d, double e, double f) {
  vector6 v;
  const double x[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i)
    v[i] = x[i];
  return v;
}

struct resultsView_t {
  document doc;
  std::unique_ptr<displaySettings> settings;
  std::unique_ptr<worldScene> scene;
  viewpoint_t vp;
  std::unique_ptr<benchView> view;

  resultsView_t() {
    fillFrame(doc);
    doc.beginBulkUpdateAll();
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T"));
    memberAxis_t axis;
    axis.mode = memberAxis_t::modeY;
    objDOF *pin = doc.dofModel->createEntity(QStringLiteral("Pin"));
    const auto &members = doc.memberModel->container.rows();
    for (std::size_t i = 0; i < members.size(); ++i) {
      members[i]->setAxis(axis);
      members[i]->setSectionType(type);
      if (i % 10 == 0)
        members[i]->setDofA(pin);
    }
    const auto &nodes = doc.nodeModel->container.rows();
    for (std::size_t i = 0; i < nodes.size(); i += 20)
      nodes[i]->setDOF(pin);
    for (int i = 0; i < 2000; ++i)
      doc.lineModel->createEntity(QStringLiteral("CL%1").arg(i))
          ->setExpressionText(QStringLiteral("%1,0,0, 0,0,1").arg(i % 500));
    for (int i = 0; i < 500; ++i) {
      doc.dimensionModel->createEntity(QStringLiteral("D%1").arg(i))
          ->setExpressionText(QStringLiteral("1, %1,0,0, %2,0,0, 0,0,-2, 1,0,0").arg(i).arg(i + 1));
      objText *t = doc.textModel->createEntity(QStringLiteral("X%1").arg(i));
      t->text = QStringLiteral("Note %1").arg(i % 50);
      t->setExpressionText(QStringLiteral("%1,1,0").arg(i));
    }
    doc.endBulkUpdateAll(false);
    entityUpdater().flushPendingUpdates();

    // Three combinations; ORMO_BENCH_COMBINATIONS chooses fewer where memory
    // is short (the lists of 300,000 member-force drawings take gigabytes).
    const int combinations = qEnvironmentVariableIsSet("ORMO_BENCH_COMBINATIONS")
                                 ? qEnvironmentVariableIntValue("ORMO_BENCH_COMBINATIONS")
                                 : 3;
    for (int k = 0; k < combinations; ++k) {
      groupCombination *c = doc.combinationModel->createEntity(QStringLiteral("C%1").arg(k));
      c->setSecondOrder(true);
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto *d = new abstractDisplacement;
        d->node = nodes[i];
        d->offset = vector3(0, -0.001 * double(i % 7), 0);
        c->addDisplacement(d, false);
        if (i % 20 == 0) {
          auto *r = new abstractReaction;
          r->node = nodes[i];
          r->force = vector3(1000, 20000 + double(i % 5) * 1000, 0);
          c->addReaction(r, false);
        }
      }
      for (objMember *m : members) {
        auto *f = new abstractFEM;
        f->member = m;
        for (int s = 0; s < stations; ++s) {
          const double x = double(s) / (stations - 1);
          f->actions.push_back(six(1000, 2000 * (1 - 2 * x), 500, 10, 300 * x, 4000 * x * (1 - x)));
          f->deflections.push_back(six(0, -0.001 * x * (1 - x), 0.0005 * x * (1 - x), 0, 0, 0));
        }
        c->addMemberForce(f, false);
      }
      c->indexAll();
      for (int i = 0; i < c->memberForces->count(); ++i)
        c->memberForces->at(i)->computeExtremes();
      c->superpose();
    }
    groupNaturalMode *mode = doc.naturalModeModel->createEntity(QStringLiteral("Mode"));
    mode->frequency = 2.0;
    for (objNode *n : nodes) {
      auto *o = new abstractOscillation;
      o->node = n;
      o->offset = vector3(0, 0.01, 0);
      mode->addOscillation(o);
    }
    for (objMember *m : members) {
      auto *f = new abstractFlexure;
      f->member = m;
      for (int s = 0; s < stations; ++s)
        f->stations.push_back(six(0, 0.01, 0, 0, 0, 0));
      mode->addFlexure(f);
    }
    mode->indexAll();
    for (int i = 0; i < mode->flexures->count(); ++i)
      mode->flexures->at(i)->resolveEndDisplacements();
    mode->allocateModeResults();
    doc.resultsExist = true;

    settings = std::make_unique<displaySettings>(worldSources(&doc), false);
    settings->slot_updateModel();
    // Every case shown.
    for (int row = 0; row < doc.combinationModel->count(); ++row)
      settings->setData(settings->index(row, displaySettings::listCombinations + 1), 2,
                        Qt::CheckStateRole);
    settings->setData(settings->index(0, displaySettings::listNaturalModes + 1), 2,
                      Qt::CheckStateRole);
    using d = displaySettings;
    for (int f : {d::displacements, d::reactions, d::deflections, d::axials, d::shears, d::torsions,
                  d::moments, d::stresses, d::naturalmodes, d::labelLoads, d::constructions,
                  d::planes, d::dimensions, d::text, d::memberaxes, d::releases, d::supports})
      settings->flag[f] = true;
    settings->bendingMomentScale = settings->shearScale = 0.001;
    scene = std::make_unique<worldScene>(&doc);
    vp.distance = 300;
    view = std::make_unique<benchView>(&vp, settings.get(), true);
    view->setView(vector3(250, 150, -150), vector3(250, 0, 50));
    view->triadShown = false;
    scene->attach(view.get());
    view->resize(viewSize);
    view->show();
    while (!view->isValid())
      QApplication::processEvents();
  }
  void realtime(bool on) {
    using d = displaySettings;
    for (int f : {d::memberaxes, d::releases, d::supports, d::planes, d::dimensions, d::text})
      settings->flag[f] = on;
  }
};

std::unique_ptr<resultsView_t> shared;

resultsView_t &model() {
  if (!shared)
    shared = std::make_unique<resultsView_t>();
  return *shared;
}

void BM_ResultsRegenerate(benchmark::State &state) {
  resultsView_t &m = model();
  m.realtime(true);
  m.view->makeCurrent();
  for (auto _ : state) {
    m.view->regenerateLists();
    glFinish();
  }
  m.view->doneCurrent();
  state.counters["rssMB"] = double(statusKb("VmRSS")) / 1024.0;
  state.counters["peakMB"] = double(statusKb("VmHWM")) / 1024.0;
}

// One paint from the lists alone, the floor, and one with the real-time
// pass; the second reports its ratio to the first.
double paintSeconds(resultsView_t &m, bool realtime) {
  m.realtime(realtime);
  m.view->makeCurrent();
  m.view->regenerateLists();
  m.view->paintGL();
  QElapsedTimer t;
  t.start();
  const int n = 5;
  for (int i = 0; i < n; ++i)
    m.view->paintGL();
  const double s = double(t.nsecsElapsed()) / 1e9 / n;
  m.view->doneCurrent();
  return s;
}

double floorSeconds = 0.0;

void BM_ResultsPaintFloor(benchmark::State &state) {
  resultsView_t &m = model();
  m.realtime(false);
  m.view->makeCurrent();
  m.view->regenerateLists();
  for (auto _ : state)
    m.view->paintGL();
  m.view->doneCurrent();
  floorSeconds = paintSeconds(m, false);
}

void BM_ResultsPaintRealtime(benchmark::State &state) {
  resultsView_t &m = model();
  m.realtime(true);
  m.view->makeCurrent();
  m.view->regenerateLists();
  for (auto _ : state)
    m.view->paintGL();
  m.view->doneCurrent();
  if (floorSeconds > 0)
    state.counters["ratio"] = paintSeconds(m, true) / floorSeconds;
}

// Each frame of the animated mode: a step of the animation time (which
// compiles the mode shapes' list alone) and a paint.
void BM_ModeAnimation(benchmark::State &state) {
  resultsView_t &m = model();
  m.realtime(true);
  using d = displaySettings;
  for (int f : {d::displacements, d::reactions, d::deflections, d::axials, d::shears, d::torsions,
                d::moments, d::stresses})
    m.settings->flag[f] = false;
  m.view->makeCurrent();
  m.view->regenerateLists();
  for (auto _ : state) {
    m.settings->animationTime += 0.05;
    emit m.settings->signal_timeChanged();
    m.view->paintGL();
  }
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // The part of a frame that is the paint alone (no list compiled).
  QElapsedTimer t;
  t.start();
  m.view->paintGL();
  state.counters["paintMs"] = double(t.nsecsElapsed()) / 1e6;
  m.view->doneCurrent();
  state.counters["peakMB"] = double(statusKb("VmHWM")) / 1024.0;
}
} // namespace

BENCHMARK(BM_ResultsRegenerate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResultsPaintFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResultsPaintRealtime)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ModeAnimation)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  shared.reset();
  return 0;
}
