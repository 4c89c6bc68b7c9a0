/*
 * Opens a stdio stream and closes it at most once; a failed open leaves file null for users to
 * test.
 */
#include "fileformat/stdiofile.h"

#include <QFile>

stdioFile_t::stdioFile_t(const QString &path, const QString &mode) {
  file = std::fopen(QFile::encodeName(path).constData(), mode.toLatin1().constData());
}

stdioFile_t::~stdioFile_t() {
  close();
}

bool stdioFile_t::close() {
  if (!file)
    return true;
  const bool ok = std::fclose(file) == 0;
  file = nullptr;
  return ok;
}
