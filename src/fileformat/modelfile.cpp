#include "fileformat/modelfile.h"
#include "entities/everycore.h"

#include "models/messagepresenter.h"
#include "fileformat/scramble.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <utility>
#include <deque>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {
std::function<void(QSaveFile &, int)> &saveFault() {
  static std::function<void(QSaveFile &, int)> f;
  return f;
}

const QString damagedText =
    QStringLiteral("The file is damaged: its compressed content cannot be unpacked.");
const QString notModelText = QStringLiteral("The file is not a ORMO file.");
const QString tooLargeText =
    QStringLiteral(
        "The file is damaged: its compressed content claims to unpack to more than %1 times its "
        "size.")
        .arg(maxModelRatio);

// zlib never packs more than about 1032 bytes into one; a stored length
// beyond that for the bytes present is damage, not a reason to allocate.
constexpr qint64 maxInflationRatio = 1100;

// Opens a reader on what the save file holds so far, through its own
// descriptor, before the file replaces the previous one. False when that is
// not possible here.
bool openReadBack(QSaveFile &file, QFile &reader) {
  return file.handle() >= 0 &&
         reader.open(file.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) &&
         reader.seek(0);
}

} // namespace

QString packedBlockProblem(const QByteArray &block) {
  if (block.size() < 4)
    return damagedText;
  const qint64 expected = qFromBigEndian<quint32>(block.constData());
  const qint64 packed = block.size() - 4;
  // Beyond what zlib can pack at all, the stream is plainly broken.
  if (expected > packed * maxInflationRatio + 64)
    return damagedText;
  if (packedBeyondBound(expected, packed))
    return tooLargeText;
  return QString();
}

bool packedBeyondBound(qint64 textSize, qint64 packedSize) {
  return textSize > refusedTextFloor && textSize > packedSize * maxModelRatio;
}

namespace {

// Unpacks a compressed block chunk by chunk into the caller's buffer.
class blockInflater {
public:
  explicit blockInflater(const QByteArray &block) : packed(block) {
    if (packed.size() < 4)
      return;
    expected = qFromBigEndian<quint32>(packed.constData());
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + 4));
    zs.avail_in = uInt(packed.size() - 4);
    ready = inflateInit(&zs) == Z_OK;
  }
  ~blockInflater() {
    if (ready)
      inflateEnd(&zs);
  }
  blockInflater(const blockInflater &) = delete;
  blockInflater &operator=(const blockInflater &) = delete;

  // The next chunk: its length, 0 at the sound end of the stream, -1 on
  // damage (a broken stream, or one longer or shorter than it says).
  qint64 read(char *data, qint64 max) {
    if (!ready || damaged)
      return -1;
    if (ended)
      return 0;
    zs.next_out = reinterpret_cast<Bytef *>(data);
    zs.avail_out = uInt(std::min<qint64>(max, 1 << 30));
    const uLong before = zs.total_out;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    const qint64 produced = qint64(zs.total_out - before);
    if (rc == Z_STREAM_END)
      ended = true;
    else if (rc != Z_OK && !(rc == Z_BUF_ERROR && produced > 0))
      damaged = true;
    if (qint64(zs.total_out) > expected || (ended && qint64(zs.total_out) != expected) ||
        (!ended && produced == 0 && zs.avail_in == 0))
      damaged = true;
    if (damaged)
      return -1;
    return produced;
  }
  qint64 produced() const { return qint64(zs.total_out); }
  qint64 expected = 0;

private:
  QByteArray packed;
  z_stream zs{};
  bool ready = false;
  bool ended = false;
  bool damaged = false;
};

// The XML text of a compressed block, unpacked as the parser reads it.
class inflatingDevice : public QIODevice {
public:
  explicit inflatingDevice(const QByteArray &block) : inflater(block) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return QIODevice::bytesAvailable() + (inflater.expected - inflater.produced());
  }

protected:
  qint64 readData(char *data, qint64 max) override {
    const qint64 n = inflater.read(data, max);
    return n == 0 && max > 0 ? -1 : n;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  blockInflater inflater;
};

// Unpacks the whole block once into a small buffer that is thrown away:
// proves it sound and gives its first byte, without holding the text.
bool checkBlock(const QByteArray &block, char *first) {
  blockInflater inflater(block);
  std::vector<char> chunk(std::size_t(256 * 1024));
  bool any = false;
  for (;;) {
    const qint64 n = inflater.read(chunk.data(), qint64(chunk.size()));
    if (n < 0)
      return false;
    if (n == 0)
      break;
    if (!any) {
      *first = chunk[0];
      any = true;
    }
  }
  if (!any)
    *first = 0;
  return inflater.produced() == inflater.expected;
}

// The zlib block (with its stated length) inside a packed stored form.
QByteArray packedBlockOf(storedForm_t form, const QByteArray &bytes) {
  switch (form) {
  case storedForm_t::oldText:
    return QByteArray::fromBase64(bytes.mid(1).trimmed());
  case storedForm_t::scrambled: {
    QByteArray block = bytes.mid(1);
    descrambleBuffer(reinterpret_cast<unsigned char *>(block.data()), std::size_t(block.size()));
    return block;
  }
  default:
    return bytes;
  }
}

} // namespace

storedForm_t storedFormOf(const QByteArray &head) {
  if (head.isEmpty())
    return storedForm_t::compressed;
  switch (static_cast<unsigned char>(head.at(0))) {
  case 0x3C:
    return storedForm_t::plainXml;
  case 0x43:
    return storedForm_t::oldText;
  case 0xFE:
    return storedForm_t::scrambled;
  default:
    return storedForm_t::compressed;
  }
}

namespace {
// Texts are packed in pieces of this size, each on a core of its own.
constexpr qsizetype packPiece = 1024 * 1024;
// The window of a deflate stream: a piece is packed with the text before
// it as its dictionary, so the pieces pack almost as tightly as one stream.
constexpr qsizetype deflateWindow = 32 * 1024;

// A text in pieces of packPiece bytes, the last one shorter (empty for an
// empty text), published in order as the text is written, so that the
// first pieces are packed while the rest is still being written. A piece
// once published never changes; every piece but the last is whole.
class textPieces {
public:
  textPieces() = default;
  // A text held whole: its pieces are views of it, all published.
  explicit textPieces(const QByteArray &whole) {
    for (qsizetype at = 0; at + packPiece < whole.size(); at += packPiece)
      publish(QByteArray::fromRawData(whole.constData() + at, packPiece), false);
    const qsizetype rest = whole.size() - pieceCount() * packPiece;
    publish(QByteArray::fromRawData(whole.constData() + whole.size() - rest, rest), true);
  }

  void publish(QByteArray piece, bool last) {
    std::lock_guard<std::mutex> held(lock);
    total += piece.size();
    pieces.push_back(std::move(piece));
    ended = last;
    changed.notify_all();
  }
  // Waits for piece i: false when the text ended before it, else whether it
  // is the last.
  bool waitFor(qsizetype i, bool *last) {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [&] { return ended || qsizetype(pieces.size()) > i; });
    *last = ended && i == qsizetype(pieces.size()) - 1;
    return i < qsizetype(pieces.size());
  }
  // A published piece (shared, not copied).
  QByteArray at(qsizetype i) const {
    std::lock_guard<std::mutex> held(lock);
    return pieces[std::size_t(i)];
  }
  // Once the text is finished.
  qsizetype pieceCount() const {
    std::lock_guard<std::mutex> held(lock);
    return qsizetype(pieces.size());
  }
  qint64 size() const {
    std::lock_guard<std::mutex> held(lock);
    return total;
  }

private:
  mutable std::mutex lock;
  std::condition_variable changed;
  std::deque<QByteArray> pieces;
  qint64 total = 0;
  bool ended = false;
};

// The device a text is written to for a save: it cuts the text into the
// pieces of a textPieces as it arrives.
class pieceWriter : public QIODevice {
public:
  explicit pieceWriter(textPieces &text) : text(text) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }
  // Publishes the rest as the last piece.
  void finish() {
    text.publish(std::move(current), true);
    current = QByteArray();
  }

protected:
  qint64 readData(char *, qint64) override { return -1; }
  qint64 writeData(const char *data, qint64 size) override {
    for (qint64 left = size; left > 0;) {
      // A whole piece is published once the text goes on past it, so that
      // the last piece is known as such.
      if (current.size() == packPiece) {
        text.publish(std::move(current), false);
        current = QByteArray();
      }
      if (current.capacity() < packPiece)
        current.reserve(packPiece);
      const qint64 n = std::min(left, packPiece - current.size());
      current.append(data, qsizetype(n));
      data += n;
      left -= n;
    }
    return size;
  }

private:
  textPieces &text;
  QByteArray current;
};

// The text before a piece that its window holds: the end of the piece
// before (every piece but the last is whole, longer than the window).
QByteArrayView windowOf(const QByteArray &before) {
  const qsizetype n = std::min(deflateWindow, before.size());
  return QByteArrayView(before.constData() + before.size() - n, n);
}

// The places of a text that hold a character XML 1.0 cannot hold: the first
// few, and how many there are.
struct unfitPlaces_t {
  static constexpr std::size_t listed = 10;
  std::vector<qint64> at;
  qint64 count = 0;
};

struct packedPiece_t {
  std::vector<char> bytes;
  uLong adler = 1;
  qsizetype textSize = 0;
  unfitPlaces_t unfit; // where the piece holds characters XML cannot
  bool ok = false;
  bool done = false;
};

// The length of the character XML 1.0 cannot hold that begins at p (a
// control character other than tab, line feed and carriage return, U+FFFE,
// U+FFFF, or the reference the writer gives a lone surrogate), within the
// given bytes; 0 when none does. The mark the writer puts for a number
// that is not finite counts as such a place too (its first four bytes).
int unfitLength(const unsigned char *p, qsizetype available) {
  if (available < 1)
    return 0;
  const unsigned char b = p[0];
  if (b < 0x20)
    return b != '\t' && b != '\n' && b != '\r' ? 1 : 0;
  if (b == 0xEF)
    return available >= 3 && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF) ? 3 : 0;
  if (b == '&' && available >= 4 && p[1] == '#' && p[2] == 'x' && p[3] == '!')
    return 4;
  if (b == '&' && available >= 5 && p[1] == '#' && p[2] == 'x' && p[3] == 'D') {
    const unsigned char d = p[4];
    return (d == '8' || d == '9' || (d >= 'A' && d <= 'F')) ? 5 : 0;
  }
  return 0;
}

// Where a piece of UTF-8 text holds characters that XML 1.0 cannot hold.
// A character that begins in the piece before (its last four bytes) is
// found at 0; one that goes on into the next piece is left to that piece.
void findUnfitCharacters(QByteArrayView before, QByteArrayView piece, unfitPlaces_t &found) {
  const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
  const qsizetype n = piece.size();
  const auto note = [&](qsizetype at) {
    if (found.at.size() < unfitPlaces_t::listed)
      found.at.push_back(at);
    ++found.count;
  };
  const qsizetype kept = std::min<qsizetype>(4, before.size());
  if (kept > 0 && n > 0) {
    unsigned char joined[8];
    std::memcpy(joined, before.data() + before.size() - kept, std::size_t(kept));
    const qsizetype more = std::min<qsizetype>(4, n);
    std::memcpy(joined + kept, p, std::size_t(more));
    for (qsizetype j = 0; j < kept; ++j)
      if (j + unfitLength(joined + j, kept + more - j) > kept) {
        note(0);
        break;
      }
  }
  for (qsizetype j = 0; j < n; ++j) {
    const unsigned char b = p[j];
    // Most bytes are none of the three leads: one test each.
    if (b >= 0x20 && b != 0xEF && b != '&')
      continue;
    const int length = unfitLength(p + j, n - j);
    if (length > 0) {
      note(j);
      j += length - 1;
    }
  }
}

// Packs one piece as raw deflate data that ends on a full flush (the last
// piece with the stream's end), so that the pieces join into one stream.
void packPieceOf(const QByteArray &pieceText, QByteArrayView window, bool last, int level,
                 packedPiece_t &piece) {
  const auto *text = reinterpret_cast<const Bytef *>(pieceText.constData());
  const qsizetype size = pieceText.size();
  piece.textSize = size;
  piece.adler = adler32(adler32(0, nullptr, 0), text, uInt(size));
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return;
  bool ok =
      window.isEmpty() || deflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(window.data()),
                                               uInt(window.size())) == Z_OK;
  zs.next_in = const_cast<Bytef *>(text);
  zs.avail_in = uInt(size);
  piece.bytes.resize(std::size_t(deflateBound(&zs, uLong(size)) + 64));
  std::size_t used = 0;
  while (ok) {
    if (used == piece.bytes.size())
      piece.bytes.resize(piece.bytes.size() * 2);
    zs.next_out = reinterpret_cast<Bytef *>(piece.bytes.data() + used);
    zs.avail_out = uInt(piece.bytes.size() - used);
    const int rc = deflate(&zs, last ? Z_FINISH : Z_FULL_FLUSH);
    used = piece.bytes.size() - zs.avail_out;
    if (last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_out > 0))
      break;
    ok = rc == Z_OK || rc == Z_BUF_ERROR;
  }
  deflateEnd(&zs);
  piece.bytes.resize(used);
  piece.ok = ok;
}

// The head of a block: the text's 4-byte length, then the zlib header for
// the level (what deflate writes for it).
constexpr int blockHeadSize = 6;
void blockHead(qint64 textSize, int level, char *head) {
  qToBigEndian<quint32>(quint32(textSize), head);
  const int flevel = level == Z_DEFAULT_COMPRESSION ? 2
                     : level < 2                    ? 0
                     : level < 6                    ? 1
                     : level == 6                   ? 2
                                                    : 3;
  const int cmf = 0x78; // deflate, 32 KiB window
  int flg = flevel << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  head[4] = char(cmf);
  head[5] = char(flg);
}

// Where a packed text's pieces lie in its block, and its check value.
struct packedLayout_t {
  std::vector<qsizetype> pieceBytes;
  quint32 adler = 1;
  // Where the text holds characters XML 1.0 cannot hold.
  unfitPlaces_t unfit;
};

// Packs a text's pieces on every core (as parallel gzip tools do) into one
// zlib stream, as they are published: the calling thread may go on writing
// the text meanwhile. Each piece goes to put as soon as it and those before
// it are packed, from whichever packer finds it next in line (one at a
// time); the packers run at most a few pieces ahead of put, so a slow disc
// holds little. finish() waits for the last piece and puts the check value;
// the block's head is the caller's.
class textPacker {
public:
  textPacker(textPieces &text, int level, std::function<bool(const char *, qsizetype)> put,
             int packers)
      : text(text), level(level), put(std::move(put)) {
    ahead = 4 * qsizetype(packers);
    for (int w = 0; w < packers; ++w)
      threads.emplace_back([this] { pack(); });
  }
  ~textPacker() {
    for (std::thread &t : threads)
      t.join();
  }
  textPacker(const textPacker &) = delete;
  textPacker &operator=(const textPacker &) = delete;

  // Once the text is finished: false when a piece cannot be packed or put
  // fails.
  bool finish(packedLayout_t &out) {
    for (std::thread &t : threads)
      t.join();
    threads.clear();
    if (failed || delivered != text.pieceCount())
      return false;
    out = layout;
    for (std::size_t i = 0; i < packed.size(); ++i) {
      const unfitPlaces_t &u = packed[i].unfit;
      for (qint64 at : u.at)
        if (out.unfit.at.size() < unfitPlaces_t::listed)
          out.unfit.at.push_back(qint64(i) * packPiece + at);
      out.unfit.count += u.count;
    }
    char check[4];
    qToBigEndian<quint32>(layout.adler, check);
    return put(check, 4);
  }

private:
  void pack() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      changed.wait(held, [&] { return failed || taken < delivered + ahead; });
      if (failed)
        return;
      const qsizetype i = taken++;
      while (qsizetype(packed.size()) <= i)
        packed.emplace_back();
      packedPiece_t &piece = packed[std::size_t(i)];
      held.unlock();
      bool last = false;
      if (!text.waitFor(i, &last))
        return; // the text ended before it
      if (quint64(text.size()) > maxStoredTextLength) {
        // Refused once composed: packing it on would be work thrown away.
        held.lock();
        failed = true;
        changed.notify_all();
        return;
      }
      const QByteArray before = i > 0 ? text.at(i - 1) : QByteArray();
      const QByteArray pieceText = text.at(i);
      packPieceOf(pieceText, windowOf(before), last, level, piece);
      findUnfitCharacters(before, pieceText, piece.unfit);
      held.lock();
      piece.done = true;
      if (writing)
        continue; // the writer puts it
      writing = true;
      deliver(held);
      writing = false;
      changed.notify_all();
    }
  }
  // Puts every piece that is next in line, the lock released while a piece
  // is put.
  void deliver(std::unique_lock<std::mutex> &held) {
    while (!failed && delivered < qsizetype(packed.size()) && packed[std::size_t(delivered)].done) {
      packedPiece_t &p = packed[std::size_t(delivered)];
      held.unlock();
      const bool ok = p.ok && put(p.bytes.data(), qsizetype(p.bytes.size()));
      layout.pieceBytes.push_back(qsizetype(p.bytes.size()));
      layout.adler = delivered == 0
                         ? quint32(p.adler)
                         : quint32(adler32_combine(layout.adler, p.adler, z_off_t(p.textSize)));
      std::vector<char>().swap(p.bytes);
      held.lock();
      ++delivered;
      failed = failed || !ok;
      changed.notify_all();
    }
  }

  textPieces &text;
  const int level;
  const std::function<bool(const char *, qsizetype)> put;
  std::vector<std::thread> threads;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<packedPiece_t> packed;
  packedLayout_t layout;
  qsizetype ahead = 1;
  qsizetype taken = 0;     // pieces handed to packers
  qsizetype delivered = 0; // pieces given to put
  bool writing = false;
  bool failed = false;
};

// Whether a piece's packed bytes, unpacked as a reader of the whole stream
// meets them (the text before the piece in its window), give exactly the
// piece's text and end where the next piece begins: on a block boundary on
// a whole byte, the last piece with the stream's final block. Pieces that
// each hold so make a stream that unpacks to the whole text.
bool pieceHolds(const char *bytes, qsizetype size, const QByteArray &text, QByteArrayView window,
                bool last) {
  z_stream zs{};
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
    return false;
  bool ok =
      window.isEmpty() || inflateSetDictionary(&zs, reinterpret_cast<const Bytef *>(window.data()),
                                               uInt(window.size())) == Z_OK;
  // One byte more than the piece's text, so that a longer piece shows.
  const qsizetype expected = text.size();
  const std::unique_ptr<char[]> out(new char[std::size_t(expected + 1)]);
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
  zs.avail_in = uInt(size);
  zs.next_out = reinterpret_cast<Bytef *>(out.get());
  zs.avail_out = uInt(expected + 1);
  int rc = Z_OK;
  // Block by block, so that the state where the input ends is known.
  while (ok) {
    rc = inflate(&zs, Z_BLOCK);
    if (rc != Z_OK || (!last && zs.avail_in == 0 && (zs.data_type & 128)))
      break;
  }
  const bool atBoundary = zs.data_type & 128;
  const bool inFinalBlock = zs.data_type & 64;
  const bool wholeByte = (zs.data_type & 63) == 0; // no bits held over
  ok = ok && zs.avail_in == 0 &&
       (last ? rc == Z_STREAM_END : rc == Z_OK && atBoundary && !inFinalBlock && wholeByte) &&
       qsizetype(zs.total_out) == expected &&
       std::memcmp(out.get(), text.constData(), std::size_t(expected)) == 0;
  inflateEnd(&zs);
  return ok;
}

// Whether the device holds exactly the block a textPacker gave for the text:
// its head, pieces that each unpack to their text (read a batch at a time,
// the batch's pieces unpacked on every core) and the check value, nothing
// after. No copy of the text or of the file is made.
bool blockHolds(QIODevice &in, const textPieces &text, int level, const packedLayout_t &layout) {
  char head[blockHeadSize];
  char read[blockHeadSize];
  blockHead(text.size(), level, head);
  if (in.read(read, blockHeadSize) != blockHeadSize || std::memcmp(head, read, blockHeadSize) != 0)
    return false;
  const qsizetype count = qsizetype(layout.pieceBytes.size());
  if (count != text.pieceCount())
    return false;
  const qsizetype batchPieces = 8 * std::max(1, QThread::idealThreadCount());
  std::vector<QByteArray> batch;
  for (qsizetype first = 0; first < count; first += batchPieces) {
    const qsizetype n = std::min(batchPieces, count - first);
    batch.resize(std::size_t(n));
    for (qsizetype k = 0; k < n; ++k) {
      const qsizetype size = layout.pieceBytes[std::size_t(first + k)];
      batch[std::size_t(k)] = in.read(size);
      if (batch[std::size_t(k)].size() != size)
        return false;
    }
    std::atomic<bool> holds{true};
    runOnEveryCore(n, [&](qsizetype k) {
      const qsizetype i = first + k;
      const QByteArray &bytes = batch[std::size_t(k)];
      const QByteArray before = i > 0 ? text.at(i - 1) : QByteArray();
      if (holds && !pieceHolds(bytes.constData(), bytes.size(), text.at(i), windowOf(before),
                               i == count - 1))
        holds = false;
    });
    if (!holds)
      return false;
  }
  char check[4];
  qToBigEndian<quint32>(layout.adler, check);
  char more;
  return in.read(read, 4) == 4 && std::memcmp(check, read, 4) == 0 && in.read(&more, 1) == 0;
}

enum attempt_t {
  attemptSaved,
  attemptCannotOpen,
  attemptTooLong,
  attemptUnfit,
  attemptTooTight,
  attemptFailed
};

// Packs the text into a save file as it is packed (and, with compose, as it
// is written: the first pieces are packed while compose writes the rest),
// then proves what the file holds before it replaces the previous one. With
// unfit, a text holding characters XML cannot hold is refused (and where
// is told).
attempt_t saveAttempt(const QString &fileName, textPieces &text,
                      const std::function<void(QIODevice &)> &compose, int level, int attempt,
                      QString *openError, unfitPlaces_t *unfit) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    *openError = file.errorString();
    return attemptCannotOpen;
  }
  // The text's length is written once it is known.
  char head[blockHeadSize];
  blockHead(0, level, head);
  bool written = file.write(head, blockHeadSize) == blockHeadSize;
  packedLayout_t layout;
  {
    textPacker packer(
        text, level, [&](const char *bytes, qsizetype n) { return file.write(bytes, n) == n; },
        std::max(1, QThread::idealThreadCount()));
    if (compose) {
      pieceWriter device(text);
      compose(device);
      device.finish();
    }
    written = packer.finish(layout) && written;
  }
  if (quint64(text.size()) > maxStoredTextLength) {
    file.cancelWriting();
    return attemptTooLong;
  }
  // A reader would refuse the whole file at that character.
  if (written && unfit && layout.unfit.count > 0) {
    file.cancelWriting();
    *unfit = layout.unfit;
    return attemptUnfit;
  }
  // Packed more tightly than an open takes (one character many megabytes
  // long): the caller stores it instead.
  if (written && level != 0 && packedBeyondBound(text.size(), file.size() - 4)) {
    file.cancelWriting();
    return attemptTooTight;
  }
  blockHead(text.size(), level, head);
  written = written && file.seek(0) && file.write(head, 4) == 4 && file.seek(file.size());
  if (saveFault())
    saveFault()(file, attempt);
  if (!written || !file.flush()) {
    file.cancelWriting();
    return attemptFailed;
  }
  QFile reader;
  if (openReadBack(file, reader)) {
    const bool holds = blockHolds(reader, text, level, layout);
    reader.close();
    if (!holds) {
      file.cancelWriting();
      return attemptFailed;
    }
    return file.commit() ? attemptSaved : attemptFailed;
  }
  // Where the unfinished file cannot be read back, the finished one is.
  if (!file.commit())
    return attemptFailed;
  QFile check(fileName);
  return check.open(QIODevice::ReadOnly) && blockHolds(check, text, level, layout) ? attemptSaved
                                                                                   : attemptFailed;
}

void refuseTooLongText(qint64 size) {
  // Nothing is written: a model file states its text's length in 4 bytes.
  messagePresenter::fail(
      QStringLiteral("File could not be saved: the model's text is %1 bytes long, more than "
                     "the %2 bytes a model file can hold. The file has not been changed.")
          .arg(size)
          .arg(qint64(maxStoredTextLength)));
}

// One place of a text that holds a character XML cannot hold: the
// character, and the line that holds it from its start (or a little before)
// to a little past it, which names the element and so the entity.
struct unfitPlace_t {
  char32_t code = 0;
  QString shown;
  bool number = false; // a number that is not finite, not a character
  QString item;        // with a number: the element that holds it ("Camera 'c1'")
};

// The element (at the start of a line) that holds the place: its tag and
// name, as "Camera 'c1'"; empty when none is found.
QString itemAround(const QByteArray &bytes, qsizetype offset) {
  // (A negative start would search from the end.)
  qsizetype at = offset;
  while (at > 0 && (at = bytes.lastIndexOf("\n<", at - 1)) >= 0) {
    const char c = at + 2 < bytes.size() ? bytes.at(at + 2) : char(0);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
      break;
  }
  if (at <= 0)
    return QString();
  qsizetype end = bytes.indexOf('>', at);
  if (end < 0 || end > offset)
    end = offset;
  const QByteArray head = bytes.mid(at + 2, end - at - 2);
  const qsizetype space = head.indexOf(' ');
  const QString tag = QString::fromUtf8(space < 0 ? head : head.left(space));
  const qsizetype name = head.indexOf(" name=\"");
  if (name < 0)
    return tag;
  const qsizetype close = head.indexOf('"', name + 7);
  // The name as the writer escaped it, back as it is named.
  QString named = QString::fromUtf8(head.mid(name + 7, close < 0 ? -1 : close - name - 7));
  for (const auto &r : {std::pair<const char *, char>{"&lt;", '<'},
                        {"&gt;", '>'},
                        {"&quot;", '"'},
                        {"&#45;", '-'},
                        {"&#44;", ','},
                        {"&#13;", '\r'},
                        {"&amp;", '&'}})
    named.replace(QLatin1String(r.first), QString(QLatin1Char(r.second)));
  return QStringLiteral("%1 '%2'").arg(tag, named);
}

unfitPlace_t unfitPlaceAt(const textPieces &text, qint64 at) {
  // The piece with the end of the one before, for a character or a line
  // that began there.
  const qsizetype index = qsizetype(at / packPiece);
  const QByteArray previous = index > 0 ? text.at(index - 1) : QByteArray();
  const qsizetype tail = std::min<qsizetype>(previous.size(), 120);
  const QByteArray bytes = previous.right(tail) + text.at(index);
  qsizetype offset = tail + qsizetype(at % packPiece);
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
  // Found at the start of its piece, a character may have begun before it.
  for (qsizetype back = 0; back <= 4 && offset - back >= 0; ++back)
    if (offset - back + unfitLength(p + offset - back, bytes.size() - offset + back) > offset) {
      offset -= back;
      break;
    }
  unfitPlace_t place;
  const int length = unfitLength(p + offset, bytes.size() - offset);
  if (length == 4) {
    place.number = true;
    place.item = itemAround(previous + text.at(index), offset - tail + previous.size());
  }
  if (length == 1)
    place.code = p[offset];
  else if (length == 3)
    place.code = p[offset + 2] == 0xBE ? 0xFFFE : 0xFFFF;
  else if (length == 5)
    place.code = bytes.mid(offset + 3, 4).toUInt(nullptr, 16);
  qsizetype start = std::max(bytes.lastIndexOf('\n', offset) + 1, offset - 60);
  while (start < offset && (p[start] & 0xC0) == 0x80)
    ++start; // not inside a character
  qsizetype end = bytes.indexOf('\n', offset);
  end = std::min(end < 0 ? bytes.size() : end, offset + 40);
  const QByteArray line = bytes.mid(start, end - start).trimmed();
  const auto *l = reinterpret_cast<const unsigned char *>(line.constData());
  QByteArray plain;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const int n = unfitLength(l + i, line.size() - i);
    if (n == 0) {
      plain += line.at(i);
      continue;
    }
    if (n == 4) {
      // A number's mark shows the number.
      const qsizetype end = line.indexOf(';', i);
      plain += line.mid(i + 4, end < 0 ? -1 : end - i - 4);
      i = end < 0 ? line.size() : end;
      continue;
    }
    // Each such character as its code, as a lone surrogate's is written.
    const uint code = n == 1   ? l[i]
                      : n == 3 ? (l[i + 2] == 0xBE ? 0xFFFEu : 0xFFFFu)
                               : line.mid(i + 3, 4).toUInt(nullptr, 16);
    plain += "\\x" + QByteArray::number(code, 16).rightJustified(2, '0');
    // A reference ends at its ";".
    i += n == 5 ? std::max<qsizetype>(line.indexOf(';', i) - i, 4) : n - 1;
  }
  place.shown = QString::fromUtf8(plain);
  return place;
}

QString codeText(char32_t code) {
  return QStringLiteral("U+%1").arg(
      QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// A text holding numbers that are not finite (which the model must not
// hold, and no reader takes): each shown with the element that holds it.
void refuseNonFiniteNumbers(const std::vector<unfitPlace_t> &places, qint64 count) {
  QStringList lines;
  for (const unfitPlace_t &place : places) {
    const QString line =
        place.item.isEmpty()
            ? place.shown.toHtmlEscaped()
            : QStringLiteral("%1: %2").arg(place.item.toHtmlEscaped(), place.shown.toHtmlEscaped());
    if (!lines.contains(line))
      lines << line;
  }
  if (count == 1) {
    messagePresenter::fail(
        QStringLiteral("File could not be saved: the model holds a number that is not finite, "
                       "which a model file cannot hold, in:<br>%1<br>Please change that value. "
                       "The file has not been changed.")
            .arg(lines.value(0)));
    return;
  }
  const qint64 more = count - qint64(places.size());
  if (more > 0)
    lines << QStringLiteral("and %1 more.").arg(more);
  messagePresenter::fail(
      QStringLiteral("File could not be saved: the model holds %1 numbers that are not finite "
                     "or characters that a model file cannot hold, in:<br>%2<br>Please change "
                     "those values. The file has not been changed.")
          .arg(QString::number(count), lines.join(QStringLiteral("<br>"))));
}

void refuseUnfitCharacters(const textPieces &text, const unfitPlaces_t &unfit) {
  std::vector<unfitPlace_t> all;
  bool numbers = false;
  for (qint64 at : unfit.at) {
    all.push_back(unfitPlaceAt(text, at));
    numbers = numbers || all.back().number;
  }
  if (numbers) {
    refuseNonFiniteNumbers(all, unfit.count);
    return;
  }
  QStringList codes, lines;
  for (const unfitPlace_t &place : all) {
    if (!codes.contains(codeText(place.code)))
      codes << codeText(place.code);
    // Two characters of one line show it once.
    if (!lines.contains(place.shown.toHtmlEscaped()))
      lines << place.shown.toHtmlEscaped();
  }
  if (unfit.count == 1) {
    messagePresenter::fail(
        QStringLiteral("File could not be saved: the model holds the character %1, which a "
                       "model file cannot hold, in:<br>%2<br>Please change that text. The file "
                       "has not been changed.")
            .arg(codes.value(0), lines.value(0)));
    return;
  }
  const qint64 more = unfit.count - qint64(unfit.at.size());
  if (more > 0)
    lines << QStringLiteral("and %1 more.").arg(more);
  messagePresenter::fail(
      QStringLiteral("File could not be saved: the model holds %1 characters that a model file "
                     "cannot hold (%2), in:<br>%3<br>Please change those texts. The file has not "
                     "been changed.")
          .arg(QString::number(unfit.count), codes.join(QStringLiteral(", ")),
               lines.join(QStringLiteral("<br>"))));
}

// Saves a text (written by compose, when given, while its first pieces are
// packed): one attempt at level 9, one retry at the default level; a text
// that packs beyond what an open takes is stored (level 0) in both. With
// refuseUnfit, a text holding a character XML cannot hold is refused.
bool saveText(const QString &fileName, textPieces &text,
              const std::function<void(QIODevice &)> &compose, bool refuseUnfit) {
  messagePresenter &presenter = messagePresenter::instance();
  presenter.pushWaitCursor();
  QString openError;
  unfitPlaces_t unfitPlaces;
  unfitPlaces_t *unfit = refuseUnfit ? &unfitPlaces : nullptr;
  attempt_t first = saveAttempt(fileName, text, compose, 9, 0, &openError, unfit);
  const bool stored = first == attemptTooTight;
  if (stored)
    first = saveAttempt(fileName, text, nullptr, 0, 0, &openError, unfit);
  if (first == attemptCannotOpen) {
    presenter.popCursor();
    messagePresenter::warn(QStringLiteral("Cannot write file %1:\n%2.").arg(fileName, openError));
    return false;
  }
  if (first == attemptTooLong) {
    presenter.popCursor();
    refuseTooLongText(text.size());
    return false;
  }
  if (first == attemptUnfit) {
    presenter.popCursor();
    refuseUnfitCharacters(text, unfitPlaces);
    return false;
  }
  if (first == attemptSaved) {
    presenter.popCursor();
    return true;
  }
  // Retried once at the default level, and verified again: a retry that
  // cannot be proved good is no success.
  const attempt_t second =
      saveAttempt(fileName, text, nullptr, stored ? 0 : -1, 1, &openError, unfit);
  presenter.popCursor();
  if (second == attemptSaved) {
    messagePresenter::warn(QStringLiteral(
        "Difficulty was encountered saving the file, though it appears to have finally "
        "succeeded. Please check your disc and if the problem persists then please report it to "
        "Lumbrix Ltd. with a copy of this file."));
    return true;
  }
  messagePresenter::fail(
      QStringLiteral("File could not be correctly saved. Please try a different disc."));
  return false;
}
} // namespace

QByteArray compressBlock(const QByteArray &data, int level) {
  if (quint64(data.size()) > maxStoredTextLength)
    return QByteArray();
  textPieces text(data);
  QByteArray out(blockHeadSize, Qt::Uninitialized);
  blockHead(data.size(), level, out.data());
  packedLayout_t layout;
  textPacker packer(
      text, level,
      [&](const char *bytes, qsizetype n) {
        out.append(bytes, n);
        return true;
      },
      int(std::min<qsizetype>(text.pieceCount(), std::max(1, QThread::idealThreadCount()))));
  if (!packer.finish(layout))
    return QByteArray();
  // A block an open would refuse as a bomb is stored instead.
  if (level != 0 && packedBeyondBound(data.size(), out.size() - 4))
    return compressBlock(data, 0);
  return out;
}

bool uncompressBlock(const QByteArray &block, QByteArray &out) {
  out.clear();
  if (block.size() < 4)
    return false;
  const quint32 expected = qFromBigEndian<quint32>(block.constData());
  const qint64 packed = block.size() - 4;
  if (qint64(expected) > packed * maxInflationRatio + 64)
    return false;
  if (qint64(expected) > qint64(std::numeric_limits<int>::max()) / 2)
    return false;
  QByteArray result(qsizetype(expected), Qt::Uninitialized);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK)
    return false;
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block.constData() + 4));
  zs.avail_in = uInt(packed);
  zs.next_out = reinterpret_cast<Bytef *>(result.data());
  zs.avail_out = uInt(expected);
  int rc = inflate(&zs, Z_FINISH);
  const bool complete = rc == Z_STREAM_END && zs.total_out == expected;
  inflateEnd(&zs);
  if (!complete)
    return false;
  out = result;
  return true;
}

modelText_t decodeModelBytes(const QByteArray &bytes) {
  modelText_t r;
  r.form = storedFormOf(bytes);
  if (bytes.isEmpty()) {
    r.problem = QStringLiteral("The file is empty.");
    return r;
  }
  if (r.form == storedForm_t::plainXml) {
    r.xml = bytes;
    r.ok = true;
    return r;
  }
  const QByteArray block = packedBlockOf(r.form, bytes);
  r.problem = packedBlockProblem(block);
  if (!r.problem.isEmpty())
    return r;
  if (!uncompressBlock(block, r.xml)) {
    r.problem = damagedText;
    return r;
  }
  if (r.xml.isEmpty() || r.xml.at(0) != '<') {
    r.xml.clear();
    r.problem = notModelText;
    return r;
  }
  r.ok = true;
  return r;
}

namespace {
// The bytes of a readable device, after the notice of an old text form;
// false when the device cannot be read.
bool readDeviceBytes(QIODevice *device, QByteArray &bytes) {
  if (!device || !device->isReadable())
    return false;
  device->setTextModeEnabled(false);
  const QByteArray head = device->peek(1);
  if (storedFormOf(head) == storedForm_t::oldText)
    messagePresenter::inform(QStringLiteral(
        "This file is in an old format. It will benefit from being re-saved (it is recommended "
        "to save to a different filename so as to preserve the original)."));
  waitCursorScope wait;
  bytes = device->readAll();
  return true;
}

const QString unreadableText = QStringLiteral("The file cannot be read.");
} // namespace

modelText_t readModelText(QIODevice *device) {
  modelText_t r;
  QByteArray bytes;
  if (!readDeviceBytes(device, bytes)) {
    r.problem = unreadableText;
    return r;
  }
  waitCursorScope wait;
  return decodeModelBytes(bytes);
}

modelSource_t openModelSource(const QByteArray &bytes) {
  modelSource_t r;
  r.form = storedFormOf(bytes);
  if (bytes.isEmpty()) {
    r.problem = QStringLiteral("The file is empty.");
    return r;
  }
  if (r.form == storedForm_t::plainXml) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    r.textSize = bytes.size();
    r.text = std::move(buffer);
    r.ok = true;
    return r;
  }
  const QByteArray block = packedBlockOf(r.form, bytes);
  r.problem = packedBlockProblem(block);
  if (!r.problem.isEmpty())
    return r;
  char first = 0;
  if (!checkBlock(block, &first)) {
    r.problem = damagedText;
    return r;
  }
  if (first != '<') {
    r.problem = notModelText;
    return r;
  }
  r.textSize = qFromBigEndian<quint32>(block.constData());
  r.text = std::make_unique<inflatingDevice>(block);
  r.ok = true;
  return r;
}

modelSource_t openModelSource(QIODevice *device) {
  QByteArray bytes;
  if (!readDeviceBytes(device, bytes)) {
    modelSource_t r;
    r.problem = unreadableText;
    return r;
  }
  waitCursorScope wait;
  return openModelSource(bytes);
}

QByteArray encodeModelBytes(const QByteArray &xml, storedForm_t form) {
  switch (form) {
  case storedForm_t::plainXml:
    return xml;
  case storedForm_t::oldText:
    return QByteArray("C") + compressBlock(xml).toBase64();
  case storedForm_t::scrambled: {
    QByteArray block = compressBlock(xml);
    scrambleBuffer(reinterpret_cast<unsigned char *>(block.data()), std::size_t(block.size()));
    return QByteArray(1, char(0xFE)) + block;
  }
  case storedForm_t::compressed:
    break;
  }
  return compressBlock(xml);
}

bool saveModelText(const QString &fileName, const QByteArray &xml) {
  if (quint64(xml.size()) > maxStoredTextLength) {
    refuseTooLongText(xml.size());
    return false;
  }
  textPieces text(xml);
  return saveText(fileName, text, nullptr, false);
}

bool saveComposedText(const QString &fileName, const std::function<void(QIODevice &)> &compose) {
  textPieces text;
  return saveText(fileName, text, compose, true);
}

namespace {
// Whether the reader holds exactly the source's bytes, both read from the
// start a piece at a time.
bool sameBytes(QIODevice &reader, QIODevice &source) {
  constexpr qint64 piece = qint64(1) << 20;
  if (reader.size() != source.size() || !reader.seek(0) || !source.seek(0))
    return false;
  while (!source.atEnd()) {
    const QByteArray expected = source.read(piece);
    if (expected.isEmpty() || reader.read(expected.size()) != expected)
      return false;
  }
  return reader.atEnd();
}
} // namespace

bool writeWhole(QIODevice &source, const QString &fileName) {
  if ((!source.isOpen() && !source.open(QIODevice::ReadOnly)) || source.isSequential() ||
      source.size() <= 0 || !source.seek(0))
    return false;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  constexpr qint64 piece = qint64(1) << 20;
  while (!source.atEnd()) {
    const QByteArray bytes = source.read(piece);
    if (bytes.isEmpty() || file.write(bytes) != bytes.size()) {
      file.cancelWriting();
      return false;
    }
  }
  if (saveFault())
    saveFault()(file, 0);
  if (!file.flush() || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    return false;
  }
  QFile reader;
  if (openReadBack(file, reader)) {
    const bool holds = sameBytes(reader, source);
    reader.close();
    if (!holds) {
      file.cancelWriting();
      return false;
    }
    return file.commit();
  }
  // Where the unfinished file cannot be read back, the finished one is.
  if (!file.commit())
    return false;
  QFile check(fileName);
  return check.open(QIODevice::ReadOnly) && sameBytes(check, source);
}

bool writeWhole(const QString &part, const QString &fileName) {
  QFile source(part);
  return source.open(QIODevice::ReadOnly) && writeWhole(source, fileName);
}

void setSaveFaultForTesting(std::function<void(QSaveFile &, int)> fault) {
  saveFault() = std::move(fault);
}
