#pragma once
// The stdio stream through which the plain-text transfer format is written
// and read.

#include <QString>
#include <cstdio>

struct stdioFile_t {
  std::FILE *file = nullptr;

  // Opens the path with the file system's own encoding of the name, so that a
  // non-ASCII name opens the file chosen.
  stdioFile_t(const QString &path, const QString &mode);
  // A stream its user forgot to close is closed here rather than leaked.
  ~stdioFile_t();
  stdioFile_t(const stdioFile_t &) = delete;
  stdioFile_t &operator=(const stdioFile_t &) = delete;

  // True when no stream was open or fclose succeeded; a second close does nothing.
  bool close();
};
