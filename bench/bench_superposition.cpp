// Superposition and the Results Viewer at full scale: 50,000 nodes, 100,000
// members, 10 loadcases with displacements and member forces of 11
// stations, one combination of all ten. Timed once each (a plain timed
// program): superposing every combination, one factor edit, opening a
// static viewer on the combination, sorting member forces by a force
// column, selecting all displacement rows through the document and one row
// after them (taking every highlight back), a node renamed with the viewer
// open (until its tables are current), and the CSV text of the member-force
// table against writing the same bytes in one write. Peak memory at the end.
#include "support/filebench.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/groupcombination.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelcombination.h"
#include "models/modelloadcase.h"
#include "models/structuremodels.h"
#include "results/superposition.h"
#include "results/viewresult.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
using steady = std::chrono::steady_clock;
double msSince(steady::time_point t) {
  return std::chrono::duration<double, std::milli>(steady::now() - t).count();
}
} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  installSuperposition();
  document doc;
  fillFrame(doc);
  // Result rows of nodes and members that are not valid are left out of
  // sums: every node and member joins a group, members get a section type.
  {
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T"));
    type->setSection(static_cast<absSection *>(
        doc.sectionModel->findByName(QStringLiteral("Special: Rigid Link"))));
    type->setArea(0.01);
    for (int i = 0; i < doc.nodeModel->count(); ++i)
      doc.nodeModel->container.at(unsigned(i))->joinGroup(g);
    memberAxis_t axis;
    axis.mode = memberAxis_t::modeZ;
    for (int i = 0; i < doc.memberModel->count(); ++i) {
      objMember *m = doc.memberModel->container.at(unsigned(i));
      m->setAxis(axis);
      m->setSectionType(type);
      m->joinGroup(g);
    }
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  const int nodes = doc.nodeModel->count(), members = doc.memberModel->count();

  std::vector<groupLoadcase *> cases;
  for (int c = 0; c < 10; ++c) {
    groupLoadcase *lc = doc.loadcaseModel->createEntity(QStringLiteral("L%1").arg(c + 1));
    std::vector<abstractDisplacement *> d;
    d.reserve(std::size_t(nodes));
    for (int i = 0; i < nodes; ++i) {
      auto *row = new abstractDisplacement;
      row->node = doc.nodeModel->container.at(unsigned(i));
      row->offset = vector3(1e-3 * (c + 1), 2e-4 * i, 0);
      d.push_back(row);
    }
    lc->appendRows(d);
    std::vector<abstractFEM *> f;
    f.reserve(std::size_t(members));
    for (int i = 0; i < members; ++i) {
      auto *row = new abstractFEM;
      row->member = doc.memberModel->container.at(unsigned(i));
      row->actions.assign(11, vector6());
      row->deflections.assign(11, vector6());
      for (int s = 0; s < 11; ++s)
        row->actions[std::size_t(s)][0] = (c + 1) * (s - 5) * 1000.0 + i;
      f.push_back(row);
    }
    lc->appendRows(f);
    lc->indexAll();
    cases.push_back(lc);
  }
  groupCombination *comb = doc.combinationModel->createEntity(QStringLiteral("C1"));
  for (groupLoadcase *lc : cases)
    comb->setFactor(lc, 1.5, false);

  auto t = steady::now();
  superposeAllCombinations(doc.combinationModel);
  std::printf("superposeAllCombinations: %.1f ms (%d displacement, %d member-force rows)\n",
              msSince(t), comb->displacementCount(), comb->memberForceCount());
  t = steady::now();
  comb->setFactor(cases[3], 0.8, true);
  std::printf("one factor edit: %.1f ms\n", msSince(t));

  t = steady::now();
  auto *viewer = new viewResult(&doc, 0);
  std::printf("open a static viewer on the combination: %.1f ms\n", msSince(t));

  t = steady::now();
  viewer->tables[0]->horizontalHeader()->setSortIndicator(4, Qt::DescendingOrder);
  std::printf("sort member forces by a force column: %.1f ms\n", msSince(t));

  // Selections reach the document as they do in the program: every row's
  // node becomes a shown entity, and the views redraw their highlights.
  QObject::connect(viewer, &viewBaseclass::signal_currentEntity, &doc,
                   &document::slot_currentEntity);
  int redraws = 0;
  QObject::connect(&doc, &document::signal_redrawViewHighlights, [&redraws] { ++redraws; });
  viewer->staticTabs->setCurrentIndex(2);
  QTableView *displacements = viewer->tables[2];
  t = steady::now();
  displacements->selectAll();
  std::printf("select all displacement rows: %.1f ms (%zu shown, %d redraw)\n", msSince(t),
              doc.viewedEntities.items.size(), redraws);
  redraws = 0;
  t = steady::now();
  displacements->selectionModel()->select(displacements->model()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
  std::printf("then one row: %.1f ms (%zu shown, %d redraw)\n", msSince(t),
              doc.viewedEntities.items.size(), redraws);
  displacements->clearSelection();
  // The same entities shown and taken back one call at a time, outside one
  // step: what select-all cost before it was one step.
  {
    std::vector<abstractEntity *> all;
    for (int i = 0; i < nodes; ++i)
      all.push_back(doc.nodeModel->container.at(unsigned(i)));
    redraws = 0;
    t = steady::now();
    for (abstractEntity *e : all)
      doc.slot_currentEntity(e, true);
    for (abstractEntity *e : all)
      doc.slot_currentEntity(e, false);
    std::printf("the same, a call at a time: %.1f ms (%d redraws)\n", msSince(t), redraws);
  }

  QObject::connect(&doc, &document::signal_modelChanged, viewer,
                   &viewResult::slot_analysisResultsChanged);
  t = steady::now();
  doc.nodeModel->renameUnique(doc.nodeModel->container.at(0), QStringLiteral("Renamed"));
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  std::printf("node renamed with the viewer open, tables current: %.1f ms\n", msSince(t));

  viewer->staticTabs->setCurrentIndex(0);
  t = steady::now();
  const QByteArray csv = viewer->csvText(0);
  const double composed = msSince(t);
  // One write of the same bytes varies with the page cache: the median of
  // three files.
  QTemporaryDir dir;
  std::vector<double> writes;
  for (int k = 0; k < 3; ++k) {
    t = steady::now();
    {
      QFile f(dir.filePath(QStringLiteral("plain%1.csv").arg(k)));
      if (f.open(QIODevice::WriteOnly))
        f.write(csv);
    }
    writes.push_back(msSince(t));
  }
  std::sort(writes.begin(), writes.end());
  const double plain = writes[1];
  std::printf("CSV of the member-force table: %.1f ms for %lld bytes; one write %.1f ms "
              "(median of %.1f, %.1f, %.1f); ratio %.1f\n",
              composed, static_cast<long long>(csv.size()), plain, writes[0], writes[1], writes[2],
              plain > 0 ? (composed + plain) / plain : 0.0);
  delete viewer;
  std::printf("peak memory: %lld MiB\n", statusKb("VmHWM") / 1024);
  return 0;
}
