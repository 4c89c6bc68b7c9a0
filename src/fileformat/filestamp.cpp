/*
 * Stamps a model file by path, size, modification time and SHA-1 digest, and compares a stamp with
 * the file on disk, hashing only when size or time differ.
 */
#include "fileformat/filestamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

fileStamp_t stampOfFile(QFileDevice &file) {
  fileStamp_t stamp;
  if (!file.isOpen() || !file.isReadable() || !file.seek(0))
    return stamp;
  QCryptographicHash hash(QCryptographicHash::Sha1);
  const bool read = hash.addData(&file);
  // Hashing moves the position to the end, so the rewind comes before the read result is judged:
  // the caller gets the position back even after a failed read.
  if (!file.seek(0) || !read)
    return stamp;
  stamp.path = file.fileName();
  stamp.size = file.size();
  stamp.modified = file.fileTime(QFileDevice::FileModificationTime);
  stamp.digest = hash.result();
  return stamp;
}

fileStamp_t stampOfFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return fileStamp_t();
  return stampOfFile(file);
}

fileOnDisk_t compareWithDisk(fileStamp_t &stamp) {
  QFileInfo info(stamp.path);
  if (!info.exists())
    return fileOnDisk_t::missing;
  if (info.size() == stamp.size && info.lastModified() == stamp.modified)
    return fileOnDisk_t::asRecorded;
  fileStamp_t now = stampOfFile(stamp.path);
  if (now.path.isEmpty() || now.digest != stamp.digest)
    return fileOnDisk_t::changed;
  stamp = now;
  return fileOnDisk_t::asRecorded;
}
