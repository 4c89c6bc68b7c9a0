// The drawing objects at scale: 20,000 points, 20,000 lines, 5,000 circles,
// 5,000 dimensions, 5,000 texts and 1,000 inks, all depending on one point.
// Timed (median of warm runs): the evaluation after that point moves (one
// burst), the save, the load against its floor (read, unpack and pass the
// XML through QXmlStreamReader) and the relinking of every object's
// construction arguments; then the label-image bytes the annotations hold
// and, in a process of its own, the peak memory of one load.
//
//   bench_drawings [repetitions]      (default 3)
//   bench_drawings --peak FILE        one load of FILE and its peak memory
#include "support/filebench.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/labelimage.h"
#include "fileformat/modelwriter.h"
#include "fileformat/parametricelements.h"
#include "models/modeldrawing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
template <typename T>
T *made(modelDrawing<T> *m, const QString &name, std::initializer_list<abstractEntity *> picks,
        const QString &typed = QString(), int kind = objectParametric::kindTyped) {
  T *o = m->createEntity(name);
  for (abstractEntity *e : picks)
    o->appendEmptyParameter(e);
  if (!typed.isEmpty())
    o->appendParameter(typed, kind);
  o->setDefinition(o->constructionPrefix());
  return o;
}

objPoint *origin = nullptr;

void fill(document &doc) {
  ++doc.undoList.suspendCount;
  doc.beginBulkUpdateAll();
  origin = made(doc.pointModel, QStringLiteral("O"), {}, QStringLiteral("0,0,0"),
                objectParametric::kindPoint);
  std::vector<objPoint *> points;
  for (int i = 0; i < 20000; ++i)
    points.push_back(made(doc.pointModel, QStringLiteral("P%1").arg(i), {origin},
                          QStringLiteral("%1,%2,0").arg(i % 200).arg(i / 200),
                          objectParametric::kindPoint));
  std::vector<objLine *> lines;
  for (int i = 0; i < 20000; ++i)
    lines.push_back(made(doc.lineModel, QStringLiteral("L%1").arg(i),
                         {points[std::size_t(i)], points[std::size_t((i + 1) % 20000)]}));
  std::vector<objCircle *> circles;
  for (int i = 0; i < 5000; ++i)
    circles.push_back(made(doc.circleModel, QStringLiteral("C%1").arg(i),
                           {points[std::size_t(i)], points[std::size_t(i + 1)]},
                           QStringLiteral("0,0,1,0,0,0,1,0,0"), objectParametric::kindPlane));
  for (int i = 0; i < 5000; ++i)
    made(doc.dimensionModel, QStringLiteral("D%1").arg(i),
         {points[std::size_t(2 * i)], points[std::size_t(2 * i + 1)], lines[std::size_t(i)]});
  for (int i = 0; i < 5000; ++i) {
    objText *t = made(doc.textModel, QStringLiteral("T%1").arg(i), {points[std::size_t(i)]});
    t->text = QStringLiteral("Level %1 m").arg(i % 50);
  }
  for (int i = 0; i < 1000; ++i) {
    objInk *k = made(doc.inkModel, QStringLiteral("K%1").arg(i),
                     {points[std::size_t(i)], circles[std::size_t(i)], points[std::size_t(i + 2)]});
    k->setParameterChoice(-2, 1);
    k->setDefinition(k->constructionPrefix());
  }
  entityUpdater().flushPendingUpdates();
  doc.endBulkUpdateAll(false);
  --doc.undoList.suspendCount;
}

// The label bytes the annotations hold, each distinct image counted once
// (source and GL copy).
long long labelBytes(document &doc) {
  QSet<qint64> seen;
  long long bytes = 0;
  auto add = [&](const labelImage_t &l) {
    if (l.image.isEmpty() || seen.contains(l.image.pixelsKey()))
      return;
    seen.insert(l.image.pixelsKey());
    bytes += l.image.image().sizeInBytes() + l.image.glImage().sizeInBytes();
  };
  for (objDimension *d : doc.dimensionModel->container.rows())
    add(*d);
  for (objText *t : doc.textModel->container.rows())
    add(*t);
  return bytes;
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("ORMO");
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  if (isPeakRun(argc, argv)) {
    const int rc = measureLoadPeak(QString::fromLocal8Bit(argv[2]));
    messagePresenter::install(nullptr);
    return rc;
  }
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  QTemporaryDir dir;
  const QString path = dir.filePath("drawings.ormo");
  bool ok = true;

  auto source = std::make_unique<document>();
  QElapsedTimer build;
  build.start();
  fill(*source);
  const double buildTime = build.elapsed() / 1000.0;

  int moves = 0;
  const double burst = medianSeconds(
      repetitions,
      [&] { origin->setExpressionText(QStringLiteral("point:p(%1,0,0)").arg(++moves)); },
      [&] {
        entityUpdater().flushPendingUpdates();
        return true;
      },
      &ok);
  const long long bytes = labelBytes(*source);

  const double saveTime = medianSeconds(
      repetitions, nullptr,
      [&] {
        QFile out(path);
        return source->writeModelFile(&out, false, defaultFlagsFilter());
      },
      &ok);
  source.reset();

  std::unique_ptr<document> target;
  int loaded = 0;
  const double loadTime = medianSeconds(
      repetitions,
      [&] {
        target.reset();
        target = std::make_unique<document>();
      },
      [&] {
        if (!loadInto(*target, path))
          return false;
        loaded = target->pointModel->count() + target->lineModel->count() +
                 target->circleModel->count() + target->dimensionModel->count() +
                 target->textModel->count() + target->inkModel->count();
        return true;
      },
      &ok);
  floorCount_t floorCount;
  const double loadFloor = medianSeconds(
      repetitions, nullptr, [&] { return tokeniseModelFile(path, &floorCount); }, &ok);

  // Relinking alone: every parameter's snap text put back as a read leaves
  // it, then all seven tables relinked.
  const double relinkTime = medianSeconds(
      repetitions,
      [&] {
        auto stored = [](auto *model) {
          for (objectParametric *o : model->container.rows())
            for (objectParametric::parameter_t &p : o->parameters())
              p.snapText = snapText(p);
        };
        stored(target->pointModel);
        stored(target->lineModel);
        stored(target->circleModel);
        stored(target->dimensionModel);
        stored(target->textModel);
        stored(target->inkModel);
      },
      [&] {
        target->relinkAllDrawingArguments();
        return true;
      },
      &ok);
  target.reset();

  std::printf("drawing objects: %d loaded (build %.2f s)\n", loaded, buildTime);
  std::printf("evaluate after moving the point (one burst): %.3f s\n", burst);
  std::printf("label images held: %.1f MB\n", bytes / 1048576.0);
  std::printf("save: %.3f s\n", saveTime);
  std::printf("load: %.3f s, floor %.3f s, ratio %.1f\n", loadTime, loadFloor,
              loadFloor > 0 ? loadTime / loadFloor : 0.0);
  std::printf("relink every object's arguments: %.4f s\n", relinkTime);
  const int peak = runPeakProcess(path);
  messagePresenter::install(nullptr);
  return ok && peak == 0 ? 0 : 1;
}
