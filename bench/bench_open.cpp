// Opening a large model in a real main window until the program is idle:
// the file read, the view's lists compiled and painted, the move to the
// model and the sheet thumbnails. Each run is a process of its own (run
// under an X server, xvfb-run), so that its peak and idle memory are its
// own; the figures are medians of three runs.
//
//   bench_open [sizes...]          members per model (default 10000 100000)
//   bench_open --load FILE         one plain document load of FILE
//   bench_open --paint FILE        one compile and paint of a view of FILE
//   bench_open --open FILE         one open of FILE in a main window
//   bench_open --make N FILE       writes the model of N members to FILE
//
// The open is idle once no event has kept the program busy for 3 s and the
// heap has settled; its time ends with the last busy event (the heap's trim,
// which waits for the program to settle, is timed on its own). Beside the
// wall time, the main thread's busy time (the open call and every event it
// delivered until then) and its processor time: the wall time of a small
// model is bound by the move's and the thumbnail's timers, not by work. The
// reference is the plain load plus one compile of a view's lists and one
// paint; the open's idle memory is held against the loaded model (what it
// keeps once the load's own buffers are given back) plus the memory of
// those lists.

#include "app/heapsettle.h"
#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objnodeload.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/displaysettings.h"
#include "models/messagepresenter.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "world/offscreen.h"
#include "world/scene.h"
#include "world/worldwidget.h"
#include "support/filebench.h"

#include <GL/gl.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>
#include <vector>

namespace {
// Nodes on a grid 50 by 40 in plan, as many storeys as needed, and members
// between neighbours until there are `members` of them, all in one group,
// and as many node loads (two a node) in one loadcase.
void buildModel(document &doc, int members) {
  const int nx = 50, ny = 40, nz = std::max(2, members / (2 * nx * ny) + 1);
  fillLoadedGrid(doc, {nx, ny, nz, 2.0, 3.0, 2.0, members, QStringLiteral("Frame"),
                       QStringLiteral("Imposed")});
}

double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The application, timing every event it delivers at the outermost level:
// the end of the last one that took longer than `busyMs`, each such event
// with the compiles of the watched view after it, the sum of all of them
// until then and the processor time at that end; the heap's trim apart.
class timedApplication : public QApplication {
public:
  using QApplication::QApplication;
  static constexpr double busyMs = 5.0;
  QElapsedTimer clock;
  double lastBusyEnd = 0; // ms on the clock
  double busySum = 0, busyAtLast = 0;
  double movePaintMs = 0; // paints of the move's steps after the first paint
  int movePaints = 0;
  double threadCpuAtLast = 0, processCpuAtLast = 0;
  double trimAt = -1, trimMs = 0, beforeTrimMb = 0, afterTrimMb = 0;
  const worldWidget *watched = nullptr;
  int depth = 0;
  struct busy_t {
    double at, ms;
    int type;
    QByteArray receiver;
    unsigned int generation; // of the watched view afterwards
    double residentMb;       // afterwards
    double heapMb;           // in use afterwards
  };
  std::vector<busy_t> busy;

  bool notify(QObject *receiver, QEvent *event) override {
    if (depth > 0 || !clock.isValid())
      return QApplication::notify(receiver, event);
    ++depth;
    const int type = int(event->type());
    const QByteArray name = receiver->metaObject()->className();
    const unsigned int trims = heapSettle::trims();
    const bool movePaint = type == QEvent::UpdateRequest && watched &&
                           watched->listsGeneration() > 0 && watched->movesLeft() > 0;
    const double before =
        type == QEvent::Timer && heapSettle::pending() ? double(statusKb("VmRSS")) / 1024.0 : 0;
    const double start = double(clock.nsecsElapsed()) / 1e6;
    const bool result = QApplication::notify(receiver, event);
    const double end = double(clock.nsecsElapsed()) / 1e6;
    --depth;
    if (heapSettle::trims() != trims) {
      trimAt = start;
      trimMs = heapSettle::lastTrimMs();
      beforeTrimMb = before;
      afterTrimMb = double(statusKb("VmRSS")) / 1024.0;
      return result;
    }
    busySum += end - start;
    if (movePaint) {
      movePaintMs += end - start;
      ++movePaints;
    }
    if (end - start > busyMs) {
      lastBusyEnd = end;
      busyAtLast = busySum;
      threadCpuAtLast = cpuMs(CLOCK_THREAD_CPUTIME_ID);
      processCpuAtLast = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
      busy.push_back({start, end - start, type, name, watched ? watched->listsGeneration() : 0,
                      double(statusKb("VmRSS")) / 1024.0,
                      double(mallinfo2().uordblks) / 1048576.0});
    }
    return result;
  }
};

double megabytes(const char *field) {
  return double(statusKb(field)) / 1024.0;
}

// What the heap holds: in use, free inside it, and in blocks of their own.
void printHeap(const char *when) {
  const struct mallinfo2 m = mallinfo2();
  std::fprintf(stderr,
               "  heap %s: in use %.1f MB, free %.1f MB, own blocks %.1f MB; resident %.1f MB\n",
               when, double(m.uordblks) / 1048576.0, double(m.fordblks) / 1048576.0,
               double(m.hblkhd) / 1048576.0, megabytes("VmRSS"));
}

void resetPeak() {
  malloc_trim(0);
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly))
    clear.write("5");
}

// The lists compiled by the sheets' world views so far.
unsigned int compiles(const mainWindow &window) {
  unsigned int n = 0;
  for (const sheetTab_t &tab : window.sheetEntries)
    n += tab.world->listsGeneration();
  return n;
}

int runLoad(const QString &path) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  resetPeak();
  printHeap("at the load's start");
  const double start = megabytes("VmRSS");
  auto doc = std::make_unique<document>();
  QElapsedTimer t;
  t.start();
  if (!loadInto(*doc, path))
    return 1;
  entityUpdater().flushPendingUpdates();
  const double seconds = double(t.nsecsElapsed()) / 1e9;
  const double untrimmed = megabytes("VmRSS") - start;
  malloc_trim(0);
  printHeap("after the load");
  std::printf("RESULT load=%.4f loadpeak=%.1f model=%.1f untrimmed=%.1f\n", seconds,
              megabytes("VmHWM") - start, megabytes("VmRSS") - start, untrimmed);
  return 0;
}

// One compile of the lists and one paint of a view of the loaded model as
// large as the open's, looking at the whole model, off screen; and the
// memory the compiled lists take.
int runPaint(const QString &path) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  auto doc = std::make_unique<document>();
  if (!loadInto(*doc, path))
    return 1;
  entityUpdater().flushPendingUpdates();
  displaySettings settings(worldSources(doc.get()), false);
  settings.slot_updateModel();
  worldScene scene(doc.get());
  viewpoint_t vp;
  worldWidget view(&vp, &settings, true);
  scene.attach(&view);
  view.slot_viewReset(true);
  for (int step = 0; step < worldWidget::moveSteps; ++step)
    QMetaObject::invokeMethod(&view, "slot_focusMoveByStep");
  const QSize size(1000, 700);
  offscreenRenderer off;
  if (!off.begin(size))
    return 1;
  resetPeak();
  const double before = megabytes("VmRSS");
  off.setUp(&view, size); // compiles the lists
  glFinish();
  const double lists = megabytes("VmRSS") - before;
  // The driver makes more of the lists at their first draw: what a view on
  // screen holds beside the model once its free heap is given back.
  off.paint(&view);
  malloc_trim(0);
  const double drawn = megabytes("VmRSS") - before;
  QElapsedTimer t;
  t.start();
  view.regenerateAll = true;
  off.paint(&view);
  const double seconds = double(t.nsecsElapsed()) / 1e9;
  off.done();
  std::printf("RESULT paint=%.4f lists=%.1f drawn=%.1f\n", seconds, lists, drawn);
  return 0;
}

int runOpen(timedApplication &app, const QString &path) {
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  auto window = std::make_unique<mainWindow>();
  window->resize(1024, 768);
  window->slot_fileNew();
  window->show();
  // The waits sleep until an event comes (the tick's at the latest): a
  // spinning loop would count as the main thread's processor time.
  QTimer tick;
  tick.start(100);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 2500)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  resetPeak();
  printHeap("at the open's start");
  const double start = megabytes("VmRSS");
  const unsigned int hiddenBefore = window->offscreenWorld->listsGeneration();
  const unsigned int trimsBefore = heapSettle::trims();
  const double threadCpu0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  const double processCpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
  app.clock.start();
  app.lastBusyEnd = 0;
  // The view made for the file's sheet is watched from its making.
  QObject::connect(window.get(), &mainWindow::signal_worldWidgetAdded, &app,
                   [&app](worldWidget *view) {
                     if (!app.watched)
                       app.watched = view;
                   });
  // Events the open delivers itself are part of its call.
  ++app.depth;
  const bool loaded = window->loadOrMergeFile(path, false);
  --app.depth;
  if (!loaded)
    return 1;
  const double opened = double(app.clock.nsecsElapsed()) / 1e6;
  // The status message stays: its timeout repaints the window later,
  // which is no part of the open.
  window->statusBar()->showMessage(window->statusBar()->currentMessage());
  const unsigned int compilesInOpen =
      compiles(*window) + window->offscreenWorld->listsGeneration() - hiddenBefore;
  app.busySum += opened;
  if (opened > app.lastBusyEnd) {
    app.lastBusyEnd = app.busyAtLast = opened;
    app.threadCpuAtLast = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    app.processCpuAtLast = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
  }
  auto waitIdle = [&app] {
    while ((double(app.clock.nsecsElapsed()) / 1e6 - app.lastBusyEnd < 3000.0 ||
            heapSettle::pending()) &&
           app.clock.elapsed() < 900000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  waitIdle();
  const double idleMs = app.lastBusyEnd;
  const double peak = megabytes("VmHWM") - start;
  const double idle = megabytes("VmRSS") - start;
  printHeap("at idle");
  std::fprintf(stderr, "  open call %.0f ms (compiles in it %u); busy events:", opened,
               compilesInOpen);
  for (const auto &b : app.busy)
    std::fprintf(stderr, " [%.0f +%.0f ms type %d %s g%u %.0f MB, heap %.0f MB]", b.at, b.ms,
                 b.type, b.receiver.constData(), b.generation, b.residentMb - start, b.heapMb);
  std::fprintf(stderr, "\n  view compiles %u, hidden view %u, %d tabs; trims %u",
               window->currentWorldWidget()->listsGeneration(),
               window->offscreenWorld->listsGeneration(), int(window->sheetEntries.size()),
               heapSettle::trims() - trimsBefore);
  if (app.trimAt >= 0)
    std::fprintf(stderr, ", the last at %.0f ms: %.1f ms, %.0f -> %.0f MB", app.trimAt, app.trimMs,
                 app.beforeTrimMb - start, app.afterTrimMb - start);
  std::fprintf(stderr, "\n");
  std::printf("RESULT idle=%.4f busy=%.4f movepaint=%.4f movepaints=%d threadcpu=%.4f "
              "processcpu=%.4f openpeak=%.1f openidle=%.1f compiles=%u trims=%u trimms=%.2f "
              "trimmed=%.1f\n",
              idleMs / 1000.0, app.busyAtLast / 1000.0, app.movePaintMs / 1000.0, app.movePaints,
              (app.threadCpuAtLast - threadCpu0) / 1000.0,
              (app.processCpuAtLast - processCpu0) / 1000.0, peak, idle,
              compiles(*window) + window->offscreenWorld->listsGeneration() - hiddenBefore,
              heapSettle::trims() - trimsBefore, app.trimMs, app.beforeTrimMb - app.afterTrimMb);
  std::fflush(stdout);
  // Edits of the open model: each compiles the view's lists again; once
  // settled, memory stays where the open left it.
  const unsigned int trimsBeforeEdits = heapSettle::trims();
  modelNode *nodes = window->doc->nodeModel;
  for (int i = 1; i <= 3; ++i) {
    nodes->setData(nodes->index(0, modelNode::columnX), -0.1 * i, Qt::EditRole);
    app.lastBusyEnd = double(app.clock.nsecsElapsed()) / 1e6;
    waitIdle();
  }
  std::printf("RESULT edited=%.1f edittrims=%u\n", megabytes("VmRSS") - start,
              heapSettle::trims() - trimsBeforeEdits);
  std::fflush(stdout);
  if (qEnvironmentVariableIsSet("BENCH_OPEN_GRAB"))
    window->grab().save(qEnvironmentVariable("BENCH_OPEN_GRAB"));
  window.reset();
  return 0;
}

// Runs this program in the given mode on the file; the RESULT fields.
std::map<QString, double> child(const QString &mode, const QString &path) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QCoreApplication::applicationFilePath(), {mode, path});
  p.waitForFinished(-1);
  std::map<QString, double> fields;
  const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
  for (const QString &line : out.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("RESULT ")))
      for (const QString &pair : line.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        fields[pair.left(eq)] = pair.mid(eq + 1).toDouble();
      }
  if (fields.count(QStringLiteral("busy")))
    fields[QStringLiteral("busyrest")] =
        fields[QStringLiteral("busy")] - fields[QStringLiteral("movepaint")];
  if (p.exitCode() != 0 || fields.empty())
    std::fprintf(stderr, "%s %s failed\n", qPrintable(mode), qPrintable(path));
  return fields;
}

bool writeModel(int members, const QString &path) {
  document doc;
  buildModel(doc, members);
  QFile file(path);
  if (doc.writeModelFile(&file, false, QRegularExpression(QStringLiteral("[UH]"))))
    return true;
  std::fprintf(stderr, "could not write %s\n", qPrintable(path));
  return false;
}

double median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double loadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1.0;
}
} // namespace

int main(int argc, char **argv) {
  // As the program does.
  heapSettle::keepFreedMemory();
  if (argc == 3 && argv[1][0] == '-' && argv[1][1] == '-') {
    timedApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "--load") == 0)
      return runLoad(path);
    if (std::strcmp(argv[1], "--paint") == 0)
      return runPaint(path);
    return runOpen(app, path);
  }
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  if (argc == 4 && std::strcmp(argv[1], "--make") == 0)
    return writeModel(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty())
    sizes = {10000, 100000};
  constexpr int runs = 3;
  std::printf("cores %d, load average at start %.2f\n", QThread::idealThreadCount(), loadAverage());
  for (int members : sizes) {
    const QString path =
        QDir::current().absoluteFilePath(QStringLiteral("bench_open_%1.ormo").arg(members));
    if (!writeModel(members, path))
      return 1;
    malloc_trim(0);
    std::map<QString, std::vector<double>> all;
    for (int r = 0; r < runs; ++r)
      for (const char *mode : {"--load", "--paint", "--open"})
        for (const auto &f : child(QString::fromLatin1(mode), path))
          all[f.first].push_back(f.second);
    QFile::remove(path);
    const double load = median(all["load"]), first = median(all["paint"]);
    const double idle = median(all["idle"]), busy = median(all["busy"]);
    const double reference = std::max(1e-9, load + first);
    const double model = median(all["model"]), lists = median(all["lists"]);
    std::printf("%d members: open to idle %.2f s (%.2f x of load %.2f s + first paint %.2f s); "
                "main thread busy %.2f s (%.2f x; %.0f paints of the move's steps %.2f s, the "
                "rest %.2f x), its processor time %.2f s, all threads' %.2f s; compiles %.0f; "
                "model %.0f MB (%.0f MB before the load's buffers are "
                "given back; load peak %.0f MB), lists %.0f MB; open peak %.0f MB, idle %.0f MB "
                "(%.2f x the model beside one set of lists; beyond the model it keeps %.0f MB, "
                "a view compiled and drawn once %.0f MB); heap trims %.0f, the last %.1f ms, "
                "gave back %.0f MB; after three edits %.0f MB (trims %.0f); load average "
                "%.2f\n",
                members, idle, idle / reference, load, first, busy, busy / reference,
                median(all["movepaints"]), median(all["movepaint"]),
                median(all["busyrest"]) / reference, median(all["threadcpu"]),
                median(all["processcpu"]), median(all["compiles"]), model, median(all["untrimmed"]),
                median(all["loadpeak"]), lists, median(all["openpeak"]), median(all["openidle"]),
                (median(all["openidle"]) - lists) / std::max(1e-9, model),
                median(all["openidle"]) - model, median(all["drawn"]), median(all["trims"]),
                median(all["trimms"]), median(all["trimmed"]), median(all["edited"]),
                median(all["edittrims"]), loadAverage());
    std::fflush(stdout);
  }
  return 0;
}
