#pragma once
// Writing PNG files chunk by chunk for the tests of the PNG reader.

#include <QByteArray>
#include <QtEndian>
#include <zlib.h>

namespace pngchunks {
inline QByteArray signature() {
  return QByteArray("\x89PNG\r\n\x1a\n", 8);
}

// Length, type, data and checksum; a damaged chunk gets a wrong checksum.
inline void append(QByteArray &png, const char *type, const QByteArray &data,
                   bool damaged = false) {
  QByteArray head(4, 0);
  qToBigEndian(quint32(data.size()), head.data());
  png += head;
  const QByteArray body = QByteArray(type, 4) + data;
  png += body;
  quint32 crc =
      quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
  if (damaged)
    crc ^= 1;
  QByteArray tail(4, 0);
  qToBigEndian(crc, tail.data());
  png += tail;
}

// The header chunk's data: width, height, depth and colour type.
inline QByteArray header(quint32 width, quint32 height, int depth, int colourType) {
  QByteArray h(13, 0);
  qToBigEndian(width, h.data());
  qToBigEndian(height, h.data() + 4);
  h[8] = char(depth);
  h[9] = char(colourType);
  return h;
}

// The image data chunk's data for the given unfiltered rows.
inline QByteArray imageData(const QByteArray &rows) {
  return qCompress(rows).mid(4);
}
} // namespace pngchunks
