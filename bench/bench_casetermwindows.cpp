// The combination window over 200 user loadcases and 20 swaycases: moving
// through 100 combinations (each move re-roots the factor table) and
// ticking every row of one. And an 8000 by 8000 PNG loaded into the
// resource window, against decoding the same file whole: time, and the
// peak memory of each in a process of its own.
#include "document/document.h"
#include "entities/absresource.h"
#include "models/modelcombination.h"
#include "models/modelloadcase.h"
#include "models/modelmiscshells.h"
#include "models/modelswaycase.h"
#include "models/sortfilterproxy.h"
#include "views/inputwidgets.h"
#include "views/viewcasewindows.h"
#include "views/viewresource.h"

#include "support/filebench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace {
constexpr int loadcaseCount = 200;
constexpr int swaycaseCount = 20;
constexpr int combinationCount = 100;
constexpr int pngSide = 8000;

void deliver(document &doc) {
  while (doc.modelUpdatePending != 0 || doc.selectionUpdatePending != 0)
    QCoreApplication::processEvents();
}

struct combinations_t {
  std::unique_ptr<document> doc = std::make_unique<document>();
  std::unique_ptr<viewCombination> window;
  combinations_t() {
    for (int k = 0; k < loadcaseCount; ++k)
      doc->loadcaseModel->createEntity(QStringLiteral("LC%1").arg(k + 1));
    for (int k = 0; k < swaycaseCount; ++k)
      doc->swaycaseModel->createEntity(QStringLiteral("S%1").arg(k + 1));
    for (int k = 0; k < combinationCount; ++k)
      doc->combinationModel->createEntity(QStringLiteral("C%1").arg(k + 1));
    doc->clearUndo();
    deliver(*doc);
    window.reset(new viewCombination(doc.get(), nullptr));
    window->show();
    QCoreApplication::processEvents();
  }
};

void BM_moveThroughCombinations(benchmark::State &state) {
  combinations_t c;
  for (auto _ : state) {
    for (int row = 0; row < combinationCount; ++row) {
      c.window->slot_setCurrentIndex(row);
      QCoreApplication::processEvents();
    }
  }
  state.counters["moves"] = combinationCount;
}
BENCHMARK(BM_moveThroughCombinations)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_tickEveryRow(benchmark::State &state) {
  combinations_t c;
  c.window->slot_setCurrentIndex(0);
  QAbstractItemModel *m = c.window->factors()->model();
  const QModelIndex root = c.window->factors()->rootIndex();
  const int rows = m->rowCount(root);
  for (auto _ : state) {
    for (int r = 0; r < rows; ++r)
      m->setData(m->index(r, 0, root), int(Qt::Checked), Qt::CheckStateRole);
    QCoreApplication::processEvents();
    state.PauseTiming();
    for (int r = 0; r < rows; ++r)
      m->setData(m->index(r, 0, root), int(Qt::Unchecked), Qt::CheckStateRole);
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_tickEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3);

// ------------------------------------------------------------ the large PNG

void chunk(QFile &file, const char *type, const QByteArray &data) {
  char head[4];
  qToBigEndian(quint32(data.size()), head);
  file.write(head, 4);
  const QByteArray body = QByteArray(type, 4) + data;
  file.write(body);
  qToBigEndian(
      quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
      head);
  file.write(head, 4);
}

// An RGBA picture written row by row, so that making it costs no more than
// a row: bands of colour with a soft alpha ramp.
bool writeLargePng(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write("\x89PNG\r\n\x1a\n", 8);
  QByteArray header(13, 0);
  qToBigEndian(quint32(pngSide), header.data());
  qToBigEndian(quint32(pngSide), header.data() + 4);
  header[8] = 8;
  header[9] = 6;
  chunk(file, "IHDR", header);
  z_stream z;
  std::memset(&z, 0, sizeof z);
  deflateInit(&z, 6);
  QByteArray row(1 + 4 * pngSide, 0);
  QByteArray out(1 << 20, 0);
  for (int y = 0; y < pngSide; ++y) {
    uchar *p = reinterpret_cast<uchar *>(row.data());
    p[0] = 0;
    for (int x = 0; x < pngSide; ++x) {
      uchar *q = p + 1 + 4 * x;
      q[0] = uchar((x / 97) * 23);
      q[1] = uchar((y / 61) * 37);
      q[2] = uchar((x + y) / 251 * 11);
      q[3] = uchar(128 + (x % 128));
    }
    z.next_in = reinterpret_cast<Bytef *>(row.data());
    z.avail_in = uInt(row.size());
    const int flush = y == pngSide - 1 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef *>(out.data());
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      const int produced = out.size() - int(z.avail_out);
      if (produced > 0)
        chunk(file, "IDAT", out.left(produced));
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
  }
  deflateEnd(&z);
  chunk(file, "IEND", QByteArray());
  return true;
}

// One read in this process: the time and the peak resident memory over
// the start, for the window's load or a whole decode.
int measureImageRead(const QString &path, bool window) {
  document doc;
  std::unique_ptr<viewResource> w;
  if (window) {
    w.reset(new viewResource(&doc, nullptr));
    w->show();
    QCoreApplication::processEvents();
  }
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
  clear.close();
  const long long start = statusKb("VmRSS");
  QElapsedTimer timer;
  timer.start();
  QSize size;
  if (window) {
    w->loadImageFile(path);
    const auto *r = static_cast<const absResource *>(w->current());
    size = r ? r->image.size() : QSize();
  } else {
    QImageReader::setAllocationLimit(0);
    size = QImage(path).size();
  }
  const double seconds = timer.nsecsElapsed() / 1e9;
  const long long peak = statusKb("VmHWM");
  std::printf("%-30s %7.3f s  peak %+8.1f MB%s  image %dx%d\n",
              window ? "resource window load" : "whole decode (QImage)", seconds,
              (peak - start) / 1024.0, reset ? "" : " [peak not reset]", size.width(),
              size.height());
  return size.isEmpty() ? 1 : 0;
}
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  if (argc == 3 && (std::strcmp(argv[1], "--window") == 0 || std::strcmp(argv[1], "--whole") == 0))
    return measureImageRead(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[1], "--window") == 0);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The picture lives beside the program and goes when measured.
  const QString path = QDir(QCoreApplication::applicationDirPath())
                           .filePath(QStringLiteral("bench_large_picture.png"));
  if (!writeLargePng(path))
    return 1;
  std::printf("%dx%d PNG: %.1f MB on disk\n", pngSide, pngSide, QFile(path).size() / 1048576.0);
  int status = 0;
  for (const char *mode : {"--window", "--whole"}) {
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), path});
    run.waitForFinished(-1);
    status |= run.exitCode();
  }
  QFile::remove(path);
  messagePresenter::install(nullptr);
  return status;
}
