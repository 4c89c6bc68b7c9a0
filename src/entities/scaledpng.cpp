/*
 * Walks the chunks of a PNG, inflates the image data and shrinks it to the target size on the way.
 * readScaledPng gathers layout, palette and transparency first, because the first IDAT chunk fixes
 * the output format and creates the row reader and the scaler. From then on each piece of image
 * data goes through rowReader_t, which completes and unfilters one row at a time, into scaler_t,
 * which sums it up and writes a kept row once its source rows are in. Both refer to the one
 * layout, which must outlive them.
 */
#include "entities/scaledpng.h"

#include <QIODevice>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {
// Rows longer than this are refused: together with the kept image they
// bound what a read may hold, whatever the file claims.
constexpr quint64 maxRowBytes = quint64(64) << 20;
constexpr quint32 maxSide = 0x7FFFFFFFu;

quint32 bigEndian32(const uchar *p) {
  return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// A read may return fewer bytes than asked for, so the loop goes on until n is used up; end of
// data and an error both count as failure. With n = 0 nothing is read and the result is true,
// which lets empty chunks pass.
bool readExactly(QIODevice *device, uchar *to, qint64 n) {
  while (n > 0) {
    const qint64 got = device->read(reinterpret_cast<char *>(to), n);
    if (got <= 0)
      return false;
    to += got;
    n -= got;
  }
  return true;
}

bool isLetter(uchar c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Predicts a byte from its left (a), upper (b) and upper left (c) neighbours: the one nearest to a
// + b - c. Ties go to a, then b, and that order must stay, as the encoder made the same choice.
// For 10, 20 and 15 the estimate is 15, the distances are 5, 5 and 0, and c wins.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc)
    return a;
  return pb <= pc ? b : c;
}

// The picture's layout and the tables that colour it.
struct layout_t {
  quint32 width = 0, height = 0;
  int depth = 0, colourType = 0;
  int channels = 0;
  quint64 rowBytes = 0;
  int filterStep = 1; // bytes per complete pixel, at least one
  QRgb palette[256] = {};
  int paletteSize = 0;
  bool hasKey = false; // a transparent grey or colour value
  quint16 key[3] = {};
  // Set for colour types with alpha samples, and later when a transparency chunk is taken; it
  // decides the format of the kept image.
  bool hasAlpha = false;

  bool set(const uchar *h) {
    width = bigEndian32(h);
    height = bigEndian32(h + 4);
    depth = h[8];
    colourType = h[9];
    if (width == 0 || height == 0 || width > maxSide || height > maxSide || h[10] != 0 ||
        h[11] != 0 || h[12] != 0) // deflate, adaptive filtering, not interlaced
      return false;
    switch (colourType) {
    case 0:
      channels = 1;
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return false;
      break;
    case 3:
      channels = 1;
      if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
        return false;
      break;
    case 2:
    case 4:
    case 6:
      channels = colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
      if (depth != 8 && depth != 16)
        return false;
      break;
    default:
      return false;
    }
    hasAlpha = colourType == 4 || colourType == 6;
    // Rows fill whole bytes, so the bits are rounded up: 10 pixels of one 1-bit channel take (10 +
    // 7) / 8 = 2 bytes. The 64-bit product cannot overflow for a side within maxSide.
    rowBytes = (quint64(width) * quint64(channels) * quint64(depth) + 7) / 8;
    // Filters work on bytes. One 4-bit channel gives 4 / 8 = 0, raised to 1 so that the left
    // neighbour is the previous byte; four 16-bit channels give 8.
    filterStep = std::max(1, channels * depth / 8);
    return rowBytes <= maxRowBytes;
  }

  // The raw value of sample i of a row, at the file's depth.
  int sample(const uchar *row, quint64 i) const {
    if (depth == 8)
      return row[i];
    if (depth == 16)
      return row[2 * i] << 8 | row[2 * i + 1];
    // Small samples are packed from the high bit down. At depth 2, sample 5 starts at bit 10, so
    // it is byte 1 shifted right by 8 - 2 - 2 = 4 and masked with 3.
    const quint64 bit = i * quint64(depth);
    return (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1 << depth) - 1);
  }
  // Stretches the sample range to 0..255: at depth 2 the value 2 becomes 2 * 255 / 3 = 170.
  // Sixteen-bit samples keep just their high byte, which is why pixel compares the transparent key
  // with raw samples, where close values still differ.
  int toEight(int v) const {
    if (depth == 16)
      return v >> 8;
    if (depth == 8)
      return v;
    return v * 255 / ((1 << depth) - 1);
  }

  // Pixel x of an unfiltered row, not premultiplied.
  QRgb pixel(const uchar *row, quint32 x) const {
    const quint64 s = quint64(x) * quint64(channels);
    switch (colourType) {
    case 0: {
      const int v = sample(row, s);
      const int g = toEight(v);
      return qRgba(g, g, g, hasKey && v == key[0] ? 0 : 255);
    }
    case 2: {
      const int r = sample(row, s), g = sample(row, s + 1), b = sample(row, s + 2);
      const bool clear = hasKey && r == key[0] && g == key[1] && b == key[2];
      return qRgba(toEight(r), toEight(g), toEight(b), clear ? 0 : 255);
    }
    case 3: {
      const int index = sample(row, s);
      // A palette may have fewer entries than the depth can address; an index past its end gives
      // opaque black.
      return index < paletteSize ? palette[index] : qRgba(0, 0, 0, 255);
    }
    case 4: {
      const int g = toEight(sample(row, s));
      return qRgba(g, g, g, toEight(sample(row, s + 1)));
    }
    default:
      return qRgba(toEight(sample(row, s)), toEight(sample(row, s + 1)),
                   toEight(sample(row, s + 2)), toEight(sample(row, s + 3)));
    }
  }
};

// Averages the source rows into the kept image, one kept row at a time.
class scaler_t {
public:
  scaler_t(const layout_t &l, const QSize &target, QImage *image)
      : l(l), image(image), keptWidth(target.width()), keptHeight(target.height()),
        sums(std::size_t(keptWidth) * 4), counts(std::size_t(keptWidth)) {}

  void addRow(const uchar *row) {
    quint32 x = 0;
    // Column ends are rounded up: shrinking 10 columns to 4 gives the ends 3, 5, 8 and 10, so the
    // kept columns take 3, 2, 3 and 2. x carries on from one kept column to the next, so that each
    // source pixel is counted once.
    for (int k = 0; k < keptWidth; ++k) {
      // Source columns [x, end) fall into kept column k.
      const quint32 end = quint32((quint64(k + 1) * l.width + keptWidth - 1) / keptWidth);
      quint64 *s = &sums[std::size_t(k) * 4];
      for (; x < end && x < l.width; ++x) {
        const QRgb p = l.pixel(row, x);
        const quint64 a = quint64(qAlpha(p));
        // Weighting by alpha lets a fully transparent pixel count without lending its colour. The
        // sums need 64 bits: 32 would overflow after about 66,000 opaque white pixels.
        s[0] += quint64(qRed(p)) * a;
        s[1] += quint64(qGreen(p)) * a;
        s[2] += quint64(qBlue(p)) * a;
        s[3] += a;
        ++counts[std::size_t(k)];
      }
    }
    ++sourceRow;
    // Rows are shared out with the same rounding as columns. One source row finishes at most one
    // kept row, which is enough because readScaledPng refuses a target larger than the picture.
    const quint32 end = quint32((quint64(keptRow + 1) * l.height + keptHeight - 1) / keptHeight);
    if (sourceRow >= end || sourceRow == l.height)
      flush();
  }

  bool complete() const { return keptRow == keptHeight; }

private:
  void flush() {
    if (keptRow >= keptHeight)
      return;
    auto *out = reinterpret_cast<QRgb *>(image->scanLine(keptRow));
    for (int k = 0; k < keptWidth; ++k) {
      quint64 *s = &sums[std::size_t(k) * 4];
      // Take two pixels, one with red 200 at alpha 128 and one fully transparent: red is 25600 /
      // 510 = 50 and alpha 128 / 2 = 64, so the result is premultiplied already.
      const quint64 n = std::max<quint64>(1, counts[std::size_t(k)]);
      // Premultiplied averages: colour sums carry alpha times 255.
      out[k] =
          qRgba(int(s[0] / (255 * n)), int(s[1] / (255 * n)), int(s[2] / (255 * n)), int(s[3] / n));
      s[0] = s[1] = s[2] = s[3] = 0;
      counts[std::size_t(k)] = 0;
    }
    ++keptRow;
  }

  const layout_t &l;
  QImage *image;
  int keptWidth, keptHeight;
  std::vector<quint64> sums;
  std::vector<quint64> counts;
  quint32 sourceRow = 0;
  int keptRow = 0;
};

// Inflates the image data and hands each unfiltered row on.
class rowReader_t {
public:
  // Each buffer holds the filter byte and one row. previous starts as zeros because the filters
  // treat the row above the first one as zero.
  explicit rowReader_t(const layout_t &l)
      : l(l), current(l.rowBytes + 1), previous(l.rowBytes + 1, 0) {
    // Null allocator fields make zlib use its own allocation functions.
    std::memset(&stream, 0, sizeof stream);
    started = inflateInit(&stream) == Z_OK;
  }
  ~rowReader_t() {
    if (started)
      inflateEnd(&stream);
  }
  // A copy would share zlib's inner state, and both destructors would then end the same stream.
  rowReader_t(const rowReader_t &) = delete;
  rowReader_t &operator=(const rowReader_t &) = delete;

  // Feeds compressed bytes; false on a data error.
  bool feed(const uchar *data, std::size_t size, scaler_t &scaler) {
    if (!started)
      return false;
    stream.next_in = const_cast<Bytef *>(data);
    stream.avail_in = uInt(size);
    // Chunk borders can fall in the middle of a row, so filled carries a partly inflated row over
    // to the next call. Input left after the last row is ignored.
    while (stream.avail_in > 0 && !finished) {
      stream.next_out = current.data() + filled;
      stream.avail_out = uInt(current.size() - filled);
      const int status = inflate(&stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
        return false;
      filled = current.size() - stream.avail_out;
      if (filled == current.size()) {
        if (!unfilter())
          return false;
        scaler.addRow(current.data() + 1);
        // The row just restored becomes the row above for the next one, and the older buffer is
        // reused. This has to follow addRow, which still reads current.
        std::swap(current, previous);
        filled = 0;
        if (++rows == l.height)
          finished = true;
      }
      if (status == Z_STREAM_END)
        break;
      if (status == Z_BUF_ERROR && stream.avail_in == 0)
        break;
    }
    return true;
  }

  bool done() const { return finished; }

private:
  bool unfilter() {
    // Filters are undone in place from left to right, so row[i - step] already holds its restored
    // value, as the whole row above does. The casts to uchar keep the sums modulo 256, as the
    // format defines them.
    uchar *row = current.data() + 1;
    const uchar *up = previous.data() + 1;
    const std::size_t n = std::size_t(l.rowBytes);
    const std::size_t step = std::size_t(l.filterStep);
    switch (current[0]) {
    case 0:
      break;
    case 1:
      for (std::size_t i = step; i < n; ++i)
        row[i] = uchar(row[i] + row[i - step]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i)
        row[i] = uchar(row[i] + up[i]);
      break;
    case 3:
      // The two neighbours are added as int before halving: 200 and 100 give 150, where a byte sum
      // would wrap to 44 and give 22.
      for (std::size_t i = 0; i < n; ++i)
        row[i] = uchar(row[i] + ((i >= step ? row[i - step] : 0) + up[i]) / 2);
      break;
    case 4:
      for (std::size_t i = 0; i < n; ++i)
        row[i] = uchar(row[i] +
                       paeth(i >= step ? row[i - step] : 0, up[i], i >= step ? up[i - step] : 0));
      break;
    default:
      return false;
    }
    return true;
  }

  const layout_t &l;
  std::vector<uchar> current, previous;
  std::size_t filled = 0;
  quint32 rows = 0;
  bool finished = false;
  bool started = false;
  z_stream stream;
};
} // namespace

bool readScaledPng(QIODevice *device, const QSize &target, QImage *out) {
  *out = QImage();
  if (!device || target.isEmpty())
    return false;
  static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  uchar head[8];
  if (!readExactly(device, head, 8) || std::memcmp(head, signature, 8) != 0)
    return false;

  layout_t layout;
  std::unique_ptr<rowReader_t> rows;
  std::unique_ptr<scaler_t> scaler;
  QImage image;
  std::vector<uchar> buffer;
  bool seenHeader = false, seenPalette = false, seenTransparency = false;
  for (;;) {
    uchar chunk[8];
    if (!readExactly(device, chunk, 8))
      return false;
    const quint32 length = bigEndian32(chunk);
    if (length > 0x7FFFFFFFu)
      return false;
    const uchar *type = chunk + 4;
    // The test for a critical chunk below is a single comparison with 'Z', which tells upper from
    // lower case only once the bytes are known to be letters.
    for (int i = 0; i < 4; ++i)
      if (!isLetter(type[i]))
        return false; // not a chunk: the file is damaged
    const auto is = [type](const char *name) { return std::memcmp(type, name, 4) == 0; };
    // A chunk whose checksum fails is damaged: one the picture needs makes
    // the file unreadable, an ancillary one is left out, as Qt's own
    // decoder does, so that a file reads the same whichever reader takes it.
    const bool critical = type[0] <= 'Z';
    uLong crc = crc32(0, type, 4);
    const auto checksumHolds = [&]() {
      uchar stored[4];
      return readExactly(device, stored, 4) && bigEndian32(stored) == quint32(crc);
    };
    const bool header = is("IHDR");
    if (seenHeader == header)
      return false; // the header first, and once
    // Room for the largest palette, 256 entries of three bytes. A longer PLTE is refused, so
    // filling the palette stays within its array; a longer tRNS takes the general path below and
    // is skipped.
    uchar data[768];
    if (header || is("PLTE") || (is("tRNS") && length <= sizeof data)) {
      // Small chunks, checked before they are used.
      if (length > sizeof data || !readExactly(device, data, length))
        return false;
      crc = crc32(crc, data, length);
      if (!checksumHolds()) {
        if (critical)
          return false;
        continue;
      }
      if (header) {
        if (length != 13 || !layout.set(data))
          return false;
        if (target.width() > qint64(layout.width) || target.height() > qint64(layout.height))
          return false; // only ever smaller
        seenHeader = true;
      } else if (is("PLTE")) {
        // Rows already decoded would have used other colours, so a palette after the image data
        // has begun is an error.
        if (seenPalette || rows)
          return false;
        // Only a palette picture uses its palette.
        if (layout.colourType != 3)
          continue;
        if (length % 3 != 0)
          return false;
        seenPalette = true;
        layout.paletteSize = int(length / 3);
        for (int i = 0; i < layout.paletteSize; ++i)
          layout.palette[i] = qRgba(data[3 * i], data[3 * i + 1], data[3 * i + 2], 255);
      } else if (!seenTransparency && !rows) {
        // Transparency of the wrong size for its picture, before the
        // palette it completes, or after one already taken, is left out.
        if (layout.colourType == 3 && seenPalette && length > 0 &&
            int(length) <= layout.paletteSize) {
          seenTransparency = true;
          for (quint32 i = 0; i < length; ++i)
            layout.palette[i] = qRgba(qRed(layout.palette[i]), qGreen(layout.palette[i]),
                                      qBlue(layout.palette[i]), data[i]);
          layout.hasAlpha = true;
        } else if ((layout.colourType == 0 && length == 2) ||
                   (layout.colourType == 2 && length == 6)) {
          // The key takes two bytes a channel whatever the depth, high byte first: the bytes 1 and
          // 2 give 258.
          for (quint32 i = 0; i < length / 2; ++i)
            layout.key[i] = quint16(data[2 * i] << 8 | data[2 * i + 1]);
          layout.hasKey = layout.hasAlpha = seenTransparency = true;
        }
      }
      continue;
    }
    if (is("IEND"))
      break;
    if (critical && !is("IDAT"))
      return false; // a chunk the picture needs and this reader does not know
    const bool imageData = is("IDAT");
    // The first image data closes the set-up: the format follows hasAlpha, and the buffers are
    // sized from the layout. Later IDAT chunks continue the same compressed stream with the same
    // reader.
    if (imageData && !rows) {
      if (layout.colourType == 3 && layout.paletteSize == 0)
        return false;
      image = QImage(target,
                     layout.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
      if (image.isNull())
        return false;
      rows = std::make_unique<rowReader_t>(layout);
      scaler = std::make_unique<scaler_t>(layout, target, &image);
    }
    // Read in pieces, whatever the chunk claims.
    quint32 left = length;
    buffer.resize(64 * 1024);
    while (left > 0) {
      const quint32 n = std::min<quint32>(left, quint32(buffer.size()));
      if (!readExactly(device, buffer.data(), n))
        return false;
      crc = crc32(crc, buffer.data(), n);
      if (imageData && !rows->feed(buffer.data(), n, *scaler))
        return false;
      left -= n;
    }
    // The call stands first so that the stored checksum is read for skipped chunks too; otherwise
    // the next chunk header would be read four bytes early.
    if (!checksumHolds() && imageData)
      return false;
    if (rows && rows->done())
      break;
  }
  // The loop also ends at IEND, perhaps with no image data or too few rows. Those cases fail here,
  // and out keeps the null image it was given at the start.
  if (!rows || !rows->done() || !scaler->complete())
    return false;
  *out = image;
  return true;
}
