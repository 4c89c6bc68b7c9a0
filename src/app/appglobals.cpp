#include "app/appglobals.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

const QString appName = QStringLiteral("ORMO");
const QString buildId = QStringLiteral("5fa557f01a");
const QString versionString = QStringLiteral("v.1.152");
const QString applicationVersionNumber = QStringLiteral("1.152");
const QString organisationName = QStringLiteral("Lumbrix Ltd.");
const QString organisationDomain = QStringLiteral("lumbrix.com");
const QString newItemName = QStringLiteral("<new>");
const QString noneName = QStringLiteral("<none>");

QString openGLVersionText;
QString modelDirectory;
QString exportDirectory;
QString filmDirectory;

QString dialogFolder(const QString &folder) {
  if (folder.isEmpty())
    return QDir::homePath();
  QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  while (!QFileInfo(at).isDir()) {
    const QString up = QFileInfo(at).absolutePath();
    if (up == at)
      return QDir::homePath();
    at = up;
  }
  return at;
}

QString openGLVersionTextFor(int major, int minor) {
  const int level = major * 10 + minor;
  if (major < 1 || level < 11)
    return QStringLiteral("Unsupported mode (%1.%2)").arg(major).arg(minor);
  int number = 110;
  for (int known : {12, 13, 14, 15, 20, 21})
    if (level >= known)
      number = known * 10;
  return QString::number(number / 100.0, 'f', 1);
}

QStringList padStringList(const QStringList &list, int n, const QString &filler) {
  QStringList out;
  out.reserve(std::max(n, int(list.size())));
  for (const QString &item : list)
    out << (item.isEmpty() ? filler : item);
  while (out.size() < n)
    out << filler;
  return out;
}
