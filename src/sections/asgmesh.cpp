// The Generate slot of the drawing: meshes the inked area, shows the mesh
// over the drawing and hands it on; inked boundaries that cross are
// refused, named and selected. The check and the mesh run off the window's
// thread; one that takes a while shows its progress and can be stopped,
// which changes nothing. Stopped (by the person, by the window going or by
// the program leaving), the mesher is told so and ends within moments.
#include "entities/sectiontessellator.h"
#include "models/messagepresenter.h"
#include "sections/advancedgeneratorscene.h"

#include <QBrush>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGraphicsItem>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QStyleOptionGraphicsItem>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>

int advancedGeneratorScene::progressDelayMs = 2000;

namespace {
// The pairs that the warning names; the check stops weighing once it has
// one more and has done its share of work.
const int namedCrossings = 20;

// The mesh over the drawing as one item: the scene indexes and draws one
// item however many polygons the mesh has, where an item for each polygon
// made the overlay's cost grow with their square. Lengths are metres, drawn
// at the drawing's millimetres.
class meshPicture : public QGraphicsItem {
public:
  explicit meshPicture(QList<QPolygonF> mesh) : polygons(std::move(mesh)) {
    for (const QPolygonF &p : std::as_const(polygons))
      bounds |= p.boundingRect();
    edge.setCosmetic(true); // one pixel at any zoom, though the item is scaled
    setTransform(QTransform::fromScale(1000, 1000));
    setZValue(4); // over the inked boundaries
    // Drawn once for a zoom, not on every repaint of what lies under it.
    setCacheMode(DeviceCoordinateCache);
    setFlag(ItemUsesExtendedStyleOption);
  }

  QRectF boundingRect() const override { return bounds; }

  void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *) override {
    painter->setPen(edge);
    painter->setBrush(fill);
    const QRectF exposed = option->exposedRect;
    for (const QPolygonF &p : std::as_const(polygons))
      if (exposed.intersects(p.boundingRect()))
        painter->drawPolygon(p);
  }

  const QList<QPolygonF> polygons;

private:
  QRectF bounds;
  QPen edge{QColor(QStringLiteral("green")), 1};
  const QBrush fill{QColor(255, 0, 0, 255)};
};

// What the thread gives back: the pairs that cross (`more`: others left
// unweighed) or, where none do, the mesh.
struct prepared_t {
  QList<QPair<int, int>> crossing;
  bool more = false;
  QList<QPolygonF> mesh;
};

// The longest the program waits on its way out for a stopped meshing to
// end: the mesher ends within moments of its stop, but not within GLU's
// sweep of the outlines, which cannot be stopped partway and takes seconds
// for a drawing of millions of points. Past this the program ends without
// it (the thread touches nothing of the program's).
const int meshingEndMs = 3000;

// Its own threads. A meshing left running is always one that was told to
// stop, and its mesh is dropped; the program waits for it on its way out,
// so that no thread works on while the program ends.
QThreadPool &meshingThreads() {
  static QThreadPool *const pool = [] {
    auto *threads = new QThreadPool;
    if (QCoreApplication *app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, app,
                       [threads] { threads->waitForDone(meshingEndMs); });
    return threads;
  }();
  return *pool;
}
} // namespace

bool advancedGeneratorScene::waitForMeshing(int msecs) {
  return meshingThreads().waitForDone(msecs);
}

bool advancedGeneratorScene::prepareOffThread(const QPainterPath &inked,
                                              const QList<QPainterPath> &boundaries,
                                              QList<QPair<int, int>> *crossing, bool *more,
                                              QList<QPolygonF> *mesh) {
  auto stage = std::make_shared<std::atomic<int>>(0);
  auto stop = std::make_shared<std::atomic<bool>>(false);
  QFutureWatcher<prepared_t> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcher<prepared_t>::finished, &loop, &QEventLoop::quit);
  // The scene may go while it waits (its window closed): then nothing of it
  // may be touched any more.
  QPointer<advancedGeneratorScene> alive(this);
  QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  const QFuture<prepared_t> future =
      QtConcurrent::run(&meshingThreads(), [inked, boundaries, stage, stop] {
        prepared_t out;
        sectionTessellator::crossingWork_t work;
        out.crossing = sectionTessellator::crossingBoundaries(boundaries, namedCrossings + 1, &work,
                                                              stop.get());
        out.more = work.more;
        if (out.crossing.isEmpty()) {
          stage->store(1);
          out.mesh = sectionTessellator::meshOf(inked, stop.get());
        }
        return out;
      });
  watcher.setFuture(future);

  // The windows go on painting but take no input until the progress shows;
  // then the progress box alone takes it, for its Stop button.
  messagePresenter &presenter = messagePresenter::instance();
  std::unique_ptr<messagePresenter::progress_t> progress;
  const QStringList steps = {tr("Checking the inked boundaries"), tr("Meshing the drawing")};
  int shownStage = -1;
  QElapsedTimer stopwatch;
  stopwatch.start();
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!progress ? stopwatch.elapsed() >= progressDelayMs
                  : progress->stopRequested() || stage->load() != shownStage)
      loop.quit();
  });
  bool stopped = false;
  for (;;) {
    if (!alive) {
      stopped = true;
      break;
    }
    if (!progress && stopwatch.elapsed() >= progressDelayMs)
      progress = presenter.startProgress(tr("Generator"), steps.value(stage->load()));
    if (progress && shownStage != stage->load()) {
      shownStage = stage->load();
      progress->setStep(steps.value(shownStage));
    }
    if (progress && progress->stopRequested()) {
      stopped = true;
      break;
    }
    // The future itself: the watcher learns of the end only through an
    // event, which a loop that no longer runs never delivers.
    if (future.isFinished())
      break;
    poll.start();
    const int left =
        loop.exec(progress ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    poll.stop();
    // The program is leaving: no loop runs any more, and nothing is left to
    // take the mesh.
    if (left != 0) {
      stopped = true;
      break;
    }
  }
  if (stopped)
    stop->store(true);
  progress.reset();
  if (stopped)
    return false;
  prepared_t prepared = future.result();
  *crossing = prepared.crossing;
  *more = prepared.more;
  *mesh = prepared.mesh;
  return true;
}

void advancedGeneratorScene::slot_prepareForGenerator() {
  messagePresenter &presenter = messagePresenter::instance();
  presenter.pushWaitCursor();
  removeMeshOverlay();
  for (int i = 0; i < 25; ++i)
    QCoreApplication::processEvents();

  QPainterPath inked;
  QList<QPainterPath> boundaries;
  QList<int> inkedIndexes;
  for (int i = 0; i < elements.size(); ++i)
    if (elements[i].type == 3 && elements[i].item) {
      inked.addPath(elements[i].item->path());
      boundaries.append(elements[i].item->path());
      inkedIndexes.append(i);
    }
  // A drawing the mesher cannot take is refused before any work: nothing
  // is generated, and the boundary is shown.
  QString why;
  const int unmeshable = unmeshableInk(&why);
  if (unmeshable >= 0) {
    selection = {unmeshable};
    updateSelectionHighlight();
    syncFormulaField();
    presenter.popCursor();
    presenter.show(messagePresenter::warning, QStringLiteral("Generator"), why);
    return;
  }
  // The odd-even rule reads a boundary inside another as a hole; where two
  // cross, the part they share would be taken away from both. That is no
  // section a person draws: nothing is generated, and the two are shown.
  QList<QPair<int, int>> crossing;
  bool more = false;
  QList<QPolygonF> mesh;
  if (!prepareOffThread(inked, boundaries, &crossing, &more, &mesh)) {
    // Stopped: the drawing, the type and the model stay as they were.
    presenter.popCursor();
    return;
  }
  if (!crossing.isEmpty()) {
    // A long list is cut short: the message must stay readable. Every
    // boundary of a pair found is selected all the same.
    const int shown = std::min<int>(crossing.size(), namedCrossings);
    QStringList pairs;
    selection.clear();
    QSet<int> selected;
    for (int k = 0; k < crossing.size(); ++k) {
      const int a = inkedIndexes[crossing[k].first], b = inkedIndexes[crossing[k].second];
      if (k < shown)
        pairs << QStringLiteral("%1 and %2")
                     .arg(elementLabel(elements[a], a), elementLabel(elements[b], b));
      for (int i : {a, b})
        if (!selected.contains(i)) {
          selected.insert(i);
          selection.append(i);
        }
    }
    // Where the check stopped early, how many more is not known.
    if (more)
      pairs << QStringLiteral("and more");
    else if (crossing.size() > shown)
      pairs << QStringLiteral("and %1 more").arg(crossing.size() - shown);
    updateSelectionHighlight();
    syncFormulaField();
    presenter.popCursor();
    messagePresenter::instance().show(
        messagePresenter::warning, QStringLiteral("Generator"),
        QStringLiteral("The inked boundaries %1 cross. A boundary inside another makes a hole, "
                       "and boundaries that only touch make one part; where two cross, neither "
                       "is inside the other. Draw them to touch or to nest, then generate "
                       "again.")
            .arg(pairs.join(QStringLiteral(", "))));
    return;
  }

  if (!mesh.isEmpty()) {
    meshOverlay = new meshPicture(mesh);
    addItem(meshOverlay);
  }

  for (int i = 0; i < 25; ++i)
    QCoreApplication::processEvents();
  presenter.popCursor();
  emit signal_generate(mesh);
}

const QList<QPolygonF> &advancedGeneratorScene::meshShown() const {
  static const QList<QPolygonF> none;
  return meshOverlay ? static_cast<const meshPicture *>(meshOverlay)->polygons : none;
}
