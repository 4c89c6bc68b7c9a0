// The section library tree at scale and the wait of the property generator.
// Timed (median of the runs): filling the tree with 50,000 section names in
// 500 branches, against sorting the same names alone in natural order;
// selecting 10,000 of them; and, with a module that takes 2 s, the wall
// time of the polygon entry point beyond the module's (its floor is one
// poll interval, 100 ms).
//
//   bench_sections [repetitions]      (default 3)
#include "document/analysisthread.h"
#include "document/document.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "models/messagepresenter.h"
#include "models/modelsection.h"
#include "models/modelsectiontype.h"
#include "sections/viewsectionlibrary.h"
#include "views/inputwidgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPolygonF>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
class silentPresenter : public messagePresenter {
public:
  answer_t show(kind_t, const QString &, const QString &, buttons_t, answer_t a,
                QWidget *) override {
    return a;
  }
  void pushWaitCursor() override {}
  void popCursor() override {}
};

class slowModule : public analysis_interface {
public:
  bool isIdle() const override { return true; }
  bool requestStop() override { return true; }
  void clearSolution() override {}
  bool generateFromPolygons(section_generator_output_t &out, const polygonList_t &) override {
    QThread::msleep(2000);
    out.area = 0.01;
    out.Ixx = out.Iyy = out.J = 1e-5;
    return true;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  silentPresenter presenter;
  messagePresenter::install(&presenter);

  modelSection sections(nullptr, nullptr);
  QStringList names;
  for (int b = 0; b < 500; ++b)
    for (int i = 0; i < 100; ++i)
      names << QStringLiteral("R%1-G%2:%3x%4").arg(b / 10).arg(b % 10).arg(1000 - i).arg(i * 7);
  for (const QString &n : names)
    sections.createEntity(n);

  QComboBox combo;
  auto *tree = new widgetComboTree(&combo, &sections, nullptr);
  combo.setModel(tree->model());
  combo.setView(tree);
  std::vector<double> fills, sorts, selects;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    viewSectionLibrary::fillTree(&sections, tree, true, QString());
    fills.push_back(t.nsecsElapsed() / 1e6);

    QStringList copy = names;
    t.restart();
    std::sort(copy.begin(), copy.end(), [](const QString &a, const QString &b) {
      return abstractEntity::compareSortKeys(a, b) < 0;
    });
    sorts.push_back(t.nsecsElapsed() / 1e6);

    t.restart();
    for (int i = 0; i < 10000; ++i)
      tree->selectText(names[(i * 4999) % names.size()], 0);
    selects.push_back(t.nsecsElapsed() / 1e6);
  }
  const double fill = median(fills), sort = median(sorts);
  std::printf("fill tree, 50,000 names in 500 branches: %.1f ms\n", fill);
  std::printf("sort the same names alone:              %.1f ms (fill / sort %.1f)\n", sort,
              fill / sort);
  std::printf("selectText of 10,000 names:              %.1f ms\n", median(selects));

  document doc;
  slowModule module;
  doc.analysisWorker->analysisInterface = &module;
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  const QList<QPolygonF> polygons = {
      QPolygonF({QPointF(0, 0), QPointF(0.1, 0), QPointF(0.1, 0.2), QPointF(0, 0.2)})};
  std::vector<double> beyond;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    type->generateFromOutlines(&doc, polygons);
    beyond.push_back(t.nsecsElapsed() / 1e6 - 2000);
  }
  std::printf("polygon generation beyond a 2 s module:   %.1f ms\n", median(beyond));
  doc.analysisWorker->analysisInterface = nullptr;
  messagePresenter::install(nullptr);
  return 0;
}
