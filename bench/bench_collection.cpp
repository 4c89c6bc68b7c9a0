// The collection of a solved case at full scale, and the report window at a
// large import. A plain timed program:
// - the scriptable module holds a static solution for 50,000 nodes and
//   100,000 members of two pieces each; collecting the case (median of 3)
//   against appending the same rows, made beforehand, with appendRows;
// - an import report of 100,000 renamed names appended to a report window,
//   then whether its scroll bar still reaches the end.
#include "support/filebench.h"

#include "../tests/support/fakeanalysismodule.h"
#include "document/analysisthread.h"
#include "document/document.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "models/modelloadcase.h"
#include "models/structuremodels.h"
#include "reports/widgetreport.h"

#include <QApplication>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {
using steady = std::chrono::steady_clock;
double msSince(steady::time_point t) {
  return std::chrono::duration<double, std::milli>(steady::now() - t).count();
}

// The rows a collection makes, made beforehand.
struct prebuilt_t {
  std::vector<abstractDisplacement *> displacements;
  std::vector<abstractReaction *> reactions;
  std::vector<abstractFEM *> forces;
};
prebuilt_t prebuild(const fakeAnalysisModule &m, int members) {
  prebuilt_t p;
  for (objNode *n : m.nodes) {
    auto *d = new abstractDisplacement;
    d->node = n;
    p.displacements.push_back(d);
  }
  for (int j = 0; j < members; ++j) {
    auto *f = new abstractFEM;
    f->member = m.members.at(j);
    f->actions.assign(11, vector6());
    f->deflections.assign(11, vector6());
    p.forces.push_back(f);
  }
  for (int i = 0; i < int(m.nodes.size()); i += 100) {
    auto *r = new abstractReaction;
    r->node = m.nodes[std::size_t(i)];
    p.reactions.push_back(r);
  }
  return p;
}
} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  document doc;
  fillFrame(doc);

  // Every member in two pieces (elements after the members, hidden); every
  // hundredth node supported.
  auto *module = new fakeAnalysisModule;
  module->recordCalls = false;
  doc.analysisWorker->analysisInterface = module;
  const int nodes = doc.nodeModel->count();
  const int members = doc.memberModel->count();
  std::vector<std::unique_ptr<objMember>> pieces;
  for (int i = 0; i < nodes; ++i) {
    module->nodes.push_back(doc.nodeModel->container.at(unsigned(i)));
    if (i % 100 == 0)
      module->supported.insert(i);
  }
  for (int j = 0; j < members; ++j) {
    objMember *m = doc.memberModel->container.at(unsigned(j));
    module->members[j] = m;
    std::vector<objMember *> parts;
    for (int k = 0; k < 2; ++k) {
      pieces.push_back(std::make_unique<objMember>(QString()));
      const int e = members + 2 * j + k;
      module->members[e] = pieces.back().get();
      module->hidden.insert(e);
      module->lengths[e] = m->length / 2;
      parts.push_back(pieces.back().get());
    }
    module->divisions[m] = parts;
  }
  fakeAnalysisModule::solution_t &s = module->solutions[0];
  s.displacements.assign(std::size_t(nodes), vector6());
  s.reactions.assign(std::size_t(nodes), vector6());
  module->stations = [](int, int element, double t, vector6 &f, vector6 &d) {
    f = vector6();
    f[0] = element + t;
    d = vector6();
  };
  groupLoadcase *lc = doc.loadcaseModel->createEntity(QStringLiteral("L1"));
  lc->solutionIndex = 0;

  bool ok = true;
  const double collect = medianSeconds(
      3, [] {},
      [&] {
        doc.collectAnalysisResults(lc, lc, nullptr, nullptr, nullptr, nullptr, nullptr);
        return lc->memberForceCount() == members && lc->displacementCount() == nodes;
      },
      &ok);
  prebuilt_t p;
  const double append = medianSeconds(
      3,
      [&] {
        lc->clearResults();
        p = prebuild(*module, members);
      },
      [&] {
        lc->appendRows(p.reactions);
        lc->appendRows(p.displacements);
        lc->indexDisplacements();
        lc->indexReactions();
        lc->appendRows(p.forces);
        lc->indexMemberForces();
        return true;
      },
      &ok);
  std::printf("collect a static case of %d nodes, %d members in 2 pieces: %.1f ms\n", nodes,
              members, collect * 1000);
  std::printf("the same rows, prebuilt, appended: %.1f ms (ratio %.2f)\n", append * 1000,
              collect / append);

  // The import report.
  installReportWindow();
  QMap<QString, QString> renamed;
  for (int i = 0; i < 100000; ++i)
    renamed.insert(QStringLiteral("Node n%1").arg(i), QStringLiteral("Node n%1_(2)").arg(i));
  widgetReport report(&doc, QStringLiteral("Import report"), nullptr);
  report.resize(480, 320);
  report.show();
  const auto t = steady::now();
  report.slot_nameMappingTable(
      QStringLiteral("Renamed items"),
      QStringLiteral("The following items from the imported file have been renamed."), renamed);
  QCoreApplication::processEvents();
  const double reportMs = msSince(t);
  QScrollBar *bar = report.verticalScrollBar();
  bar->setValue(bar->maximum());
  const bool scrolls = bar->maximum() > 0 && bar->value() == bar->maximum();
  std::printf("import report of 100,000 renamed names: %.1f ms, scrolls to the end: %s\n", reportMs,
              scrolls ? "yes" : "no");
  doc.analysisWorker->analysisInterface = nullptr;
  delete module;
  return ok && scrolls ? 0 : 1;
}
