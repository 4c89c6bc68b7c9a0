#include "fileformat/modelfile.h"

#include "models/messagepresenter.h"
#include "fileformat/scramble.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <condition_variable>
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
  if (expected > refusedTextFloor && expected > packed * maxModelRatio)
    return tooLargeText;
  return QString();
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

qsizetype pieceCount(qsizetype textSize) {
  return std::max<qsizetype>(1, (textSize + packPiece - 1) / packPiece);
}
qsizetype pieceEnd(const QByteArray &text, qsizetype i) {
  return std::min(text.size(), (i + 1) * packPiece);
}

struct packedPiece_t {
  std::vector<char> bytes;
  uLong adler = 1;
  bool ok = false;
  bool done = false;
};

// Packs one piece as raw deflate data that ends on a full flush (the last
// piece with the stream's end), so that the pieces join into one stream.
void packPieceOf(const QByteArray &data, qsizetype from, qsizetype to, int level,
                 packedPiece_t &piece) {
  const auto *text = reinterpret_cast<const Bytef *>(data.constData());
  piece.adler = adler32(adler32(0, nullptr, 0), text + from, uInt(to - from));
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return;
  bool ok = true;
  if (from > 0) {
    const qsizetype start = std::max<qsizetype>(0, from - deflateWindow);
    ok = deflateSetDictionary(&zs, text + start, uInt(from - start)) == Z_OK;
  }
  const bool last = to == data.size();
  zs.next_in = const_cast<Bytef *>(text + from);
  zs.avail_in = uInt(to - from);
  piece.bytes.resize(std::size_t(deflateBound(&zs, uLong(to - from)) + 64));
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
void blockHead(qsizetype textSize, int level, char *head) {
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
};

// Packs a text in pieces on every core (as parallel gzip tools do) into one
// zlib stream. The block's bytes go to put on the calling thread, in order:
// the head, each piece as soon as it and those before it are packed, then
// the check value; the packers run at most a few pieces ahead of put, so a
// slow disc holds little. False when a piece cannot be packed or put fails.
bool packText(const QByteArray &data, int level,
              const std::function<bool(const char *, qsizetype)> &put, packedLayout_t &layout) {
  const qsizetype count = pieceCount(data.size());
  std::vector<packedPiece_t> packed(static_cast<std::size_t>(count));
  std::mutex lock;
  std::condition_variable changed;
  qsizetype taken = 0;     // pieces handed to packers
  qsizetype delivered = 0; // pieces given to put
  bool stop = false;
  const int packers = int(std::min<qsizetype>(count, std::max(1, QThread::idealThreadCount())));
  const qsizetype ahead = count == 1 ? 1 : 4 * qsizetype(packers);
  auto pack = [&] {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      changed.wait(held, [&] { return stop || taken == count || taken < delivered + ahead; });
      if (stop || taken == count)
        return;
      const qsizetype i = taken++;
      held.unlock();
      packPieceOf(data, i * packPiece, pieceEnd(data, i), level, packed[std::size_t(i)]);
      held.lock();
      packed[std::size_t(i)].done = true;
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  if (count == 1)
    pack();
  else
    for (int w = 0; w < packers; ++w)
      threads.emplace_back(pack);

  char head[blockHeadSize];
  blockHead(data.size(), level, head);
  bool ok = put(head, blockHeadSize);
  layout.pieceBytes.assign(std::size_t(count), 0);
  uLong adler = 1;
  for (qsizetype i = 0; ok && i < count; ++i) {
    packedPiece_t &p = packed[std::size_t(i)];
    {
      std::unique_lock<std::mutex> held(lock);
      changed.wait(held, [&] { return p.done; });
    }
    ok = p.ok && put(p.bytes.data(), qsizetype(p.bytes.size()));
    layout.pieceBytes[std::size_t(i)] = qsizetype(p.bytes.size());
    adler = i == 0 ? p.adler
                   : adler32_combine(adler, p.adler, z_off_t(pieceEnd(data, i) - i * packPiece));
    std::vector<char>().swap(p.bytes);
    std::lock_guard<std::mutex> held(lock);
    delivered = i + 1;
    stop = !ok;
    changed.notify_all();
  }
  for (std::thread &t : threads)
    t.join();
  layout.adler = quint32(adler);
  char check[4];
  qToBigEndian<quint32>(layout.adler, check);
  return ok && put(check, 4);
}

// Whether a piece's packed bytes, unpacked as a reader of the whole stream
// meets them (the 32 KiB of text before the piece in its window), give
// exactly text[from, to) and end where the next piece begins: on a block
// boundary on a whole byte, the last piece with the stream's final block.
// Pieces that each hold so make a stream that unpacks to the whole text.
bool pieceHolds(const char *bytes, qsizetype size, const QByteArray &text, qsizetype from,
                qsizetype to, bool last) {
  z_stream zs{};
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
    return false;
  const auto *t = reinterpret_cast<const Bytef *>(text.constData());
  bool ok = true;
  if (from > 0) {
    const qsizetype start = std::max<qsizetype>(0, from - deflateWindow);
    ok = inflateSetDictionary(&zs, t + start, uInt(from - start)) == Z_OK;
  }
  // One byte more than the piece's text, so that a longer piece shows.
  const std::unique_ptr<char[]> out(new char[std::size_t(to - from + 1)]);
  zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
  zs.avail_in = uInt(size);
  zs.next_out = reinterpret_cast<Bytef *>(out.get());
  zs.avail_out = uInt(to - from + 1);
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
       qsizetype(zs.total_out) == to - from &&
       std::memcmp(out.get(), t + from, std::size_t(to - from)) == 0;
  inflateEnd(&zs);
  return ok;
}

// Whether the device holds exactly the block packText gave put for the text:
// its head, pieces that each unpack to their text (read a batch at a time,
// the batch's pieces unpacked on every core) and the check value, nothing
// after. No copy of the text or of the file is made.
bool blockHolds(QIODevice &in, const QByteArray &text, int level, const packedLayout_t &layout) {
  char head[blockHeadSize];
  char read[blockHeadSize];
  blockHead(text.size(), level, head);
  if (in.read(read, blockHeadSize) != blockHeadSize || std::memcmp(head, read, blockHeadSize) != 0)
    return false;
  const qsizetype count = qsizetype(layout.pieceBytes.size());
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
      if (holds && !pieceHolds(bytes.constData(), bytes.size(), text, i * packPiece,
                               pieceEnd(text, i), i == count - 1))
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

enum attempt_t { attemptSaved, attemptCannotOpen, attemptFailed };

// Packs the text into a save file as it is packed, then proves what the
// file holds before it replaces the previous one.
attempt_t saveAttempt(const QString &fileName, const QByteArray &xml, int level, int attempt,
                      QString *openError) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    *openError = file.errorString();
    return attemptCannotOpen;
  }
  packedLayout_t layout;
  const bool written = packText(
      xml, level, [&](const char *bytes, qsizetype n) { return file.write(bytes, n) == n; },
      layout);
  if (saveFault())
    saveFault()(file, attempt);
  if (!written || !file.flush()) {
    file.cancelWriting();
    return attemptFailed;
  }
  QFile reader;
  if (openReadBack(file, reader)) {
    const bool holds = blockHolds(reader, xml, level, layout);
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
  return check.open(QIODevice::ReadOnly) && blockHolds(check, xml, level, layout) ? attemptSaved
                                                                                  : attemptFailed;
}
} // namespace

void runOnEveryCore(qsizetype count, const std::function<void(qsizetype)> &work) {
  std::atomic<qsizetype> next{0};
  auto worker = [&] {
    for (qsizetype i; (i = next.fetch_add(1)) < count;)
      work(i);
  };
  const int workers = int(std::min<qsizetype>(count, std::max(1, QThread::idealThreadCount())));
  std::vector<std::thread> threads;
  for (int w = 1; w < workers; ++w)
    threads.emplace_back(worker);
  worker();
  for (std::thread &t : threads)
    t.join();
}

QByteArray compressBlock(const QByteArray &data, int level) {
  if (quint64(data.size()) > maxStoredTextLength)
    return QByteArray();
  QByteArray out;
  packedLayout_t layout;
  const bool packed = packText(
      data, level,
      [&](const char *bytes, qsizetype n) {
        out.append(bytes, n);
        return true;
      },
      layout);
  return packed ? out : QByteArray();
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
    // Nothing is written: a model file states its text's length in 4 bytes.
    messagePresenter::fail(
        QStringLiteral("File could not be saved: the model's text is %1 bytes long, more than "
                       "the %2 bytes a model file can hold. The file has not been changed.")
            .arg(qint64(xml.size()))
            .arg(qint64(maxStoredTextLength)));
    return false;
  }
  messagePresenter &presenter = messagePresenter::instance();
  presenter.pushWaitCursor();
  QString openError;
  attempt_t first = saveAttempt(fileName, xml, 9, 0, &openError);
  if (first == attemptCannotOpen) {
    presenter.popCursor();
    messagePresenter::warn(QStringLiteral("Cannot write file %1:\n%2.").arg(fileName, openError));
    return false;
  }
  if (first == attemptSaved) {
    presenter.popCursor();
    return true;
  }
  // Retried once at the default level, and verified again: a retry that
  // cannot be proved good is no success.
  const attempt_t second = saveAttempt(fileName, xml, -1, 1, &openError);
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

void setSaveFaultForTesting(std::function<void(QSaveFile &, int)> fault) {
  saveFault() = std::move(fault);
}
