// Fuzz target for the page templates of printed reports and sheets. The
// bytes are loaded as a template (an SVG drawing) for a portrait and a
// landscape page; its frames are mapped and a page with a title block, a
// page number and a file name is painted into an image. A template that
// loads must place its frames on whole, normalised rectangles.

#include "fuzzsupport.h"

#include "app/pagetemplate.h"
#include "entities/abssheet.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir *folder = nullptr;
absTitle *title = nullptr;

[[noreturn]] void fail(const char *what) {
  fprintf(stderr, "%s\n", what);
  abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  folder = new QTemporaryDir;
  title = new absTitle(QStringLiteral("block"));
  title->entries = {QStringLiteral("Project"), QStringLiteral("Bridge <A> & B"),
                    QStringLiteral("Drawn"),   QStringLiteral("ORMO"),
                    QStringLiteral("Date"),    QStringLiteral("today")};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString path = folder->filePath(QStringLiteral("page.svg"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
      abort();
  }
  for (const QRect page : {QRect(0, 0, 200, 283), QRect(0, 0, 283, 200)}) {
    const pageTemplate_t frame(path, page);
    if (frame.isValid()) {
      if (!std::isfinite(frame.scale) || frame.scale < 0)
        fail("a template that loads has no usable scale");
      if (frame.contentRect.isEmpty() || frame.drawingRect.isEmpty())
        fail("a template that loads has no content or drawing area");
    }
    for (const char *id :
         {"frameContent", "textPageNumber", "fileName", "textTitle_0", "userLogo"}) {
      const QRect r = frame.mapFrame(QLatin1String(id));
      if (!r.isEmpty() && r != r.normalized())
        fail("a frame is not normalised");
    }
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const pageRange_t range(0, 0, false, 3, 1, QStringLiteral("Page %1 of %2"));
    frame.paintPage(&painter, range, title, QStringLiteral("model.ormo"), true);
  }
  ormofuzz::settleEvents();
  return 0;
}
