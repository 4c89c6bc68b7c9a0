// The section property generator driver: hands a basic shape's dimensions,
// or a drawing's mesh, to the outside module and stores the twelve values it
// returns. The module is reached through the document's analysis worker, so
// these members of absSecType live here rather than with the entity.

#include "entities/abssectype.h"

#include "document/analysisthread.h"
#include "document/document.h"
#include "entities/vectors.h"
#include "models/messagepresenter.h"
#include "models/modelsectiontype.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPolygonF>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

int absSecType::pollIntervalMs = 100;
int absSecType::questionIntervalMs = 30000;

namespace {
using output_t = analysis_interface::section_generator_output_t;

analysis_interface *moduleOf(document *doc) {
  return doc && doc->analysisWorker ? doc->analysisWorker->analysisInterface : nullptr;
}

void announce(document *doc, absSecType *type) {
  if (doc && doc->sectionTypeModel)
    doc->sectionTypeModel->entityChanged(type, true);
}

// A value that is not a number (or infinite) would reach every table and
// every analysis: such an answer counts as a refusal.
bool allFinite(const output_t &r) {
  for (double v :
       {r.width, r.depth, r.Ixx, r.Iyy, r.J, r.area, r.Zxx, r.Zyy, r.Sxx, r.Syy, r.flange, r.web})
    if (!std::isfinite(v))
      return false;
  return true;
}

void store(document *doc, absSecType *type, const output_t &r) {
  type->setIxx(r.Ixx);
  type->setIyy(r.Iyy);
  type->setJ(r.J);
  type->setArea(r.area);
  type->setWidth(r.width);
  type->setDepth(r.depth);
  type->setZxx(r.Zxx);
  type->setZyy(r.Zyy);
  type->setFlange(r.flange);
  type->setWeb(r.web);
  type->setD_t(0);
  type->setB_t(0);
  type->setSxx(r.Sxx);
  type->setSyy(r.Syy);
  announce(doc, type);
}

const char *const notAvailable = "Property generator module not available.";
const char *const checkValues = "Property generator error - please check submitted values";
} // namespace

bool absSecType::generateFromParameters(document *doc) {
  analysis_interface *module = moduleOf(doc);
  if (!module) {
    messagePresenter::warn(QString::fromLatin1(notAvailable));
    return false;
  }
  const double *p = generator.params;
  output_t result;
  bool ok = false;
  switch (generator.kind) {
  case generator_t::kindOpen:
    ok = module->generateOpenSection(result, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    break;
  case generator_t::kindRectangular:
    ok = module->generateRectangularHollowSection(result, p[8], p[9], p[10], p[11]);
    break;
  case generator_t::kindElliptical:
    // The record holds whole axes; the module takes semi-axes.
    ok = module->generateEllipticalSection(result, p[12] / 2, p[13] / 2, p[14]);
    break;
  default:
    messagePresenter::warn(QStringLiteral("Property generator error - invalid shape specified"));
    break;
  }
  if (ok && allFinite(result)) {
    store(doc, this, result);
    return true;
  }
  messagePresenter::warn(QString::fromLatin1(checkValues));
  return false;
}

bool absSecType::propertyGeneratorTask(analysis_interface *module, output_t *out,
                                       const analysis_interface::polygonList_t *polygons) {
  return module->generateFromPolygons(*out, *polygons);
}

bool absSecType::generateFromOutlines(document *doc, const QList<QPolygonF> &polygons) {
  analysis_interface *module = moduleOf(doc);
  if (!module) {
    messagePresenter::warn(QString::fromLatin1(notAvailable));
    return false;
  }
  messagePresenter &presenter = messagePresenter::instance();
  presenter.pushWaitCursor();

  analysis_interface::polygonList_t list;
  list.reserve(std::size_t(polygons.size()));
  for (const QPolygonF &polygon : polygons) {
    std::vector<vector2> points;
    points.reserve(std::size_t(polygon.size()));
    for (const QPointF &q : polygon)
      points.emplace_back(q.x(), q.y());
    list.push_back(std::move(points));
  }

  // The record and the list stay in this frame until the job has ended:
  // the wait below does not return before the future has finished.
  output_t result;
  QFutureWatcher<bool> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(QtConcurrent::run(&absSecType::propertyGeneratorTask, module, &result, &list));

  // The windows go on painting while the job runs, but take no input: the
  // section type and its models must stay as they are until it ends.
  bool cancelled = false;
  QElapsedTimer stopwatch;
  stopwatch.start();
  QTimer poll;
  poll.setInterval(std::max(1, pollIntervalMs));
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (watcher.isFinished()) {
      loop.quit();
      return;
    }
    if (stopwatch.elapsed() <= questionIntervalMs)
      return;
    poll.stop();
    presenter.popCursor();
    const messagePresenter::answer_t answer = messagePresenter::ask(
        QStringLiteral("The generation is taking a long time. Do you wish to wait for another 30 "
                       "seconds?"),
        messagePresenter::buttonsYesNo, messagePresenter::answerYes,
        QStringLiteral("Section generator"));
    presenter.pushWaitCursor();
    if (answer != messagePresenter::answerYes) {
      // The module is expected to return soon; the wait goes on until it does.
      module->requestStop();
      cancelled = true;
    }
    stopwatch.restart();
    poll.start();
  });
  if (!watcher.isFinished()) {
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  poll.stop();
  watcher.waitForFinished();
  const bool ok = watcher.result();
  presenter.popCursor();

  if (ok && allFinite(result)) {
    store(doc, this, result);
    messagePresenter::warn(QStringLiteral("Generation successfully completed"));
    return true;
  }
  messagePresenter::warn(ok || !cancelled
                             ? QStringLiteral("Property generator error - please check drawing")
                             : QStringLiteral("Property generator cancelled"));
  return false;
}
