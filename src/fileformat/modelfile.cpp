#include "fileformat/modelfile.h"

#include "models/messagepresenter.h"
#include "fileformat/scramble.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QtEndian>
#include <limits>
#include <zlib.h>

namespace {
std::function<void(QSaveFile &, int)> &saveFault() {
  static std::function<void(QSaveFile &, int)> f;
  return f;
}

const QString damagedText =
    QStringLiteral("The file is damaged: its compressed content cannot be unpacked.");
const QString notModelText = QStringLiteral("The file is not a ORMO file.");

// zlib never packs more than about 1032 bytes into one; a stored length
// beyond that for the bytes present is damage, not a reason to allocate.
constexpr qint64 maxInflationRatio = 1100;

bool bytesEqual(const QByteArray &a, const QByteArray &b) {
  return a.size() == b.size() && a == b;
}

// Reads back what the save file holds so far through its own descriptor,
// before the file replaces the previous one. False when that is not
// possible here.
bool readBack(QSaveFile &file, QByteArray &bytes) {
  QFile reader;
  if (file.handle() < 0 ||
      !reader.open(file.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
    return false;
  if (!reader.seek(0))
    return false;
  bytes = reader.readAll();
  return reader.error() == QFileDevice::NoError;
}

bool verifyBlock(const QByteArray &stored, const QByteArray &xml) {
  QByteArray unpacked;
  return uncompressBlock(stored, unpacked) && bytesEqual(unpacked, xml);
}

enum attempt_t { attemptSaved, attemptCannotOpen, attemptFailed };

attempt_t saveAttempt(const QString &fileName, const QByteArray &xml, int level, int attempt,
                      QString *openError) {
  const QByteArray block = compressBlock(xml, level);
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    *openError = file.errorString();
    return attemptCannotOpen;
  }
  const qint64 written = file.write(block);
  if (saveFault())
    saveFault()(file, attempt);
  if (written != block.size() || !file.flush()) {
    file.cancelWriting();
    return attemptFailed;
  }
  QByteArray stored;
  if (readBack(file, stored)) {
    if (!verifyBlock(stored, xml)) {
      file.cancelWriting();
      return attemptFailed;
    }
    return file.commit() ? attemptSaved : attemptFailed;
  }
  // Where the unfinished file cannot be read back, the finished one is.
  if (!file.commit())
    return attemptFailed;
  QFile check(fileName);
  if (!check.open(QIODevice::ReadOnly))
    return attemptFailed;
  return verifyBlock(check.readAll(), xml) ? attemptSaved : attemptFailed;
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

QByteArray compressBlock(const QByteArray &data, int level) {
  return qCompress(data, level);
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
  QByteArray block;
  switch (r.form) {
  case storedForm_t::plainXml:
    r.xml = bytes;
    r.ok = true;
    return r;
  case storedForm_t::oldText:
    block = QByteArray::fromBase64(bytes.mid(1).trimmed());
    break;
  case storedForm_t::scrambled:
    block = bytes.mid(1);
    descrambleBuffer(reinterpret_cast<unsigned char *>(block.data()), std::size_t(block.size()));
    break;
  case storedForm_t::compressed:
    block = bytes;
    break;
  }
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

modelText_t readModelText(QIODevice *device) {
  modelText_t r;
  if (!device || !device->isReadable()) {
    r.problem = QStringLiteral("The file cannot be read.");
    return r;
  }
  device->setTextModeEnabled(false);
  const QByteArray head = device->peek(1);
  if (storedFormOf(head) == storedForm_t::oldText)
    messagePresenter::inform(QStringLiteral(
        "This file is in an old format. It will benefit from being re-saved (it is recommended "
        "to save to a different filename so as to preserve the original)."));
  QByteArray bytes;
  {
    waitCursorScope wait;
    bytes = device->readAll();
  }
  waitCursorScope wait;
  return decodeModelBytes(bytes);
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
