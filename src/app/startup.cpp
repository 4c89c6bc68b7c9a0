/*
 * Prepares the program before a main window exists: its names, the OpenGL check, the start folders
 * and the one model file the command line may name. The names must be set before a
 * default-constructed QSettings is used, since Qt picks the settings' place from them.
 */
#include "app/startup.h"

#include "app/appglobals.h"
#include "world/worldwidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStandardPaths>

commandLine_t readCommandLine(const QStringList &arguments) {
  commandLine_t result;
  bool fileSeen = false;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString &argument = arguments.at(i);
    if (argument.startsWith(QLatin1Char('-'))) {
      // Starting afresh drops a file name already accepted, so a refusal never carries one.
      result = commandLine_t();
      result.accepted = false;
      result.message = QStringLiteral("Unrecognised command-line switch");
      return result;
    }
    // Tests the name held, not the arguments seen: a missing file followed by an existing one
    // opens the second, while an existing file followed by anything is refused.
    if (!result.fileName.isEmpty()) {
      result = commandLine_t();
      result.accepted = false;
      result.message = QStringLiteral("Unrecognised command-line argument");
      return result;
    }
    fileSeen = true;
    // An empty argument names no file that could exist.
    if (!argument.isEmpty() && QFile::exists(argument))
      result.fileName = argument;
  }
  if (fileSeen && result.fileName.isEmpty()) {
    result.accepted = false;
    result.message = QStringLiteral("Bad filename");
  }
  return result;
}

void configureApplication() {
  QCoreApplication::setApplicationVersion(applicationVersionNumber);
  QCoreApplication::setOrganizationName(organisationName);
  QCoreApplication::setOrganizationDomain(organisationDomain);
  QCoreApplication::setApplicationName(appName);
}

bool detectOpenGL() {
  QOpenGLContext context;
  context.setFormat(worldWidget::glFormat());
  if (!context.create())
    return false;
  // The created context reports the version obtained, which can differ from the one requested.
  const QSurfaceFormat format = context.format();
  openGLVersionText = openGLVersionTextFor(format.majorVersion(), format.minorVersion());
  return true;
}

void setStartDirectories() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  modelDirectory = exportDirectory = filmDirectory = documents;
}
