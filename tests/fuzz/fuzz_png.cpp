// Fuzz target for the scaled PNG reader. The bytes are read at a size no
// larger than the one their header claims (at most 48 by 48). What is read
// is written as a PNG, as the program writes pictures, and must read back
// to the same pixels; a picture read whole must also agree with Qt's own
// decoder wherever both accept the file.

#include "fuzzsupport.h"

#include "entities/scaledpng.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int largest = 48;

// The largest difference of one channel between the two pictures, which
// must be the same size; 256 when they are not. Compared premultiplied, as
// the reader keeps them: the colour of a nearly transparent pixel is not
// known more closely than that.
int difference(const QImage &a, const QImage &b) {
  if (a.size() != b.size())
    return 256;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int worst = 0;
  for (int row = 0; row < x.height(); ++row) {
    const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
    const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      worst = std::max(
          {worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
           std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
  }
  return worst;
}

bool readPng(const QByteArray &bytes, const QSize &target, QImage *out) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return readScaledPng(&buffer, target, out);
}

[[noreturn]] void fail(const char *what, int by) {
  fprintf(stderr, "%s (by %d)\n", what, by);
  abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  // The size the header claims, when it is there: signature, chunk length
  // and type, then width and height.
  qint64 width = 1, height = 1;
  if (size >= 24) {
    width = qFromBigEndian<quint32>(data + 16);
    height = qFromBigEndian<quint32>(data + 20);
  }
  const QSize target(int(std::clamp<qint64>(width, 1, largest)),
                     int(std::clamp<qint64>(height, 1, largest)));
  QImage image;
  if (readPng(bytes, target, &image)) {
    if (image.size() != target)
      fail("the picture read is not the size asked for", 0);
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
      fail("a picture read cannot be written", 0);
    QImage back;
    if (!readPng(written, target, &back))
      fail("a written picture does not read back", 0);
    if (const int by = difference(image, back); by > 1)
      fail("a written picture reads back different", by);
    if (target.width() == width && target.height() == height) {
      QImage whole;
      if (whole.loadFromData(bytes, "PNG") && !whole.isNull()) {
        // Sixteen-bit samples may round either way to eight.
        if (const int by = difference(image, whole); by > 1)
          fail("the picture read whole differs from Qt's", by);
      }
    }
  } else if (!image.isNull()) {
    fail("a refused picture left an image", 0);
  }
  ormofuzz::settleEvents();
  return 0;
}
