#pragma once
// What a model file held when this program last read or wrote it, so that a
// save can tell whether someone else (another program, another run of this
// one) has written the file since. While its size and modification time are
// as recorded the file is taken as unchanged without reading it; otherwise
// its bytes are hashed and compared with the recorded hash, so that a file
// touched but not changed is still the same one.

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QFileDevice;

struct fileStamp_t {
  QString path; // empty: nothing recorded
  qint64 size = -1;
  QDateTime modified;
  QByteArray digest;
};

// The stamp of an open file: its bytes are read through from the start and
// its position goes back to the start. Empty when it cannot be read.
fileStamp_t stampOfFile(QFileDevice &file);
// The stamp of the file at the path; empty when it cannot be read.
fileStamp_t stampOfFile(const QString &path);

enum class fileOnDisk_t { asRecorded, changed, missing };
// Whether the file at the stamp's path still holds what the stamp recorded;
// an unchanged file whose time alone moved gets the new time in the stamp.
// A file that can no longer be read counts as changed.
fileOnDisk_t compareWithDisk(fileStamp_t &stamp);
