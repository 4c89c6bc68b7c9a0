// Films of camera flights: the frame folder, the frames rendered off screen
// at 50 ms of flight time each, and the outside program that makes them into
// a film.

#include "world/film.h"

#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "models/messagepresenter.h"
#include "world/worldwidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <climits>
#include <cmath>

QString makeFilmFrameDirectory() {
  QString temp = QDir::tempPath();
  if (!temp.endsWith(QLatin1Char('/')))
    temp += QLatin1Char('/');
  const QDir root;
  const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
  // Names "ormo.000000" to "ormo.fffffe". Making the folder is the test of
  // whether the name is free, so no one else's folder is ever taken over.
  for (int counter = 0; counter <= 0xfffffe; ++counter) {
    const QString path = temp + QStringLiteral("ormo.%1").arg(counter, 6, 16, QLatin1Char('0'));
    if (root.mkdir(path, ownerOnly))
      return path + QLatin1Char('/');
    const QFileInfo taken(path);
    if (!taken.exists() && !taken.isSymLink())
      return QString(); // not for want of a name: no folder can be made there
  }
  return QString();
}

int filmConverter::startWaitMs = 30000;
int filmConverter::finishWaitMs = 30000;

QString filmConverter::programPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/png2swf");
}

QString filmConverter::convert(const QString &frameDirectory, const QStringList &frames,
                               const QString &outputFile) {
  const QString program = programPath();
  const QFileInfo info(program);
  const QString prefix = QStringLiteral("The film could not be made: ");
  if (!info.isFile() || !info.isExecutable())
    return prefix + QStringLiteral("the program \"png2swf\" was not found in %1.")
                        .arg(QDir::toNativeSeparators(info.absolutePath()));
  // The program runs in the frame folder: the film's path must not depend
  // on it.
  const QString output = QFileInfo(outputFile).absoluteFilePath();
  QStringList arguments = {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-q"),
                           QStringLiteral("-z"), QStringLiteral("-o"), output};
  arguments += frames;
  QProcess process;
  process.setWorkingDirectory(frameDirectory);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments, QIODevice::ReadWrite);
  if (!process.waitForStarted(startWaitMs)) {
    process.kill();
    process.waitForFinished(1000);
    return prefix + QStringLiteral("the program \"png2swf\" could not be started.");
  }
  process.closeWriteChannel();
  if (!process.waitForFinished(finishWaitMs)) {
    process.kill();
    process.waitForFinished(5000);
    return prefix + QStringLiteral("the program \"png2swf\" did not finish within %1 seconds "
                                   "and was stopped.")
                        .arg(finishWaitMs / 1000.0);
  }
  if (process.exitStatus() != QProcess::NormalExit)
    return prefix + QStringLiteral("the program \"png2swf\" stopped unexpectedly.");
  if (process.exitCode() != 0)
    return prefix + QStringLiteral("the program \"png2swf\" ended with exit code %1.")
                        .arg(process.exitCode());
  if (!QFileInfo(output).isFile())
    return prefix + QStringLiteral("the program \"png2swf\" wrote no film.");
  return QString();
}

bool worldWidget::recordFilm(displaySettings *settings, const viewpoint_t *viewpoint,
                             const QSize &size, const QString &frameDirectory,
                             const QString &outputFile) {
  displaySettings *kept = display;
  if (settings)
    display = settings;
  // The placement only: the camera is read from the viewpoint given, so
  // that this view never holds it as a reference.
  if (viewpoint)
    view->copyPlacement(*viewpoint);
  regenerateAll = true;
  absCamera *camera = viewpoint ? viewpoint->camera() : nullptr;
  auto restore = [this, kept] {
    display = kept;
    regenerateAll = true;
  };
  if (!camera || frameDirectory.isEmpty()) {
    restore();
    return false;
  }
  if (size.width() <= 0 || size.height() <= 0) {
    restore();
    messagePresenter::warn(QStringLiteral("The view has no size: no film was recorded."));
    return false;
  }

  messagePresenter::instance().pushWaitCursor();
  bool cursorPushed = true;
  auto popCursor = [&cursorPushed] {
    if (cursorPushed)
      messagePresenter::instance().popCursor();
    cursorPushed = false;
  };
  multisampleCapable = highlightsShown = triadShown = false;
  filmPrefix = frameDirectory;
  filmOutput = outputFile;
  frameCounter = 0;
  frameStep = 50;
  frameWidth = 320;
  frameHeight = std::max(8, int(std::lround(size.height() * 320.0 / size.width())));

  entityUpdater().flushPendingUpdates();
  camera->computePath();
  flightClock.restart();
  lastElapsed = 0;
  speed = 100;
  cameraFlightOn = true;
  flightMs = 0;

  const QDir folder(frameDirectory);
  QStringList frames;
  bool made = false;
  for (int n = 0; n <= INT_MAX / 50; ++n) {
    const int t = 50 * n;
    camera->evaluateAt(t);
    setView(camera->currentPosition, camera->currentFocus);
    const QString name = QStringLiteral("%1.png").arg(n, 6, 10, QLatin1Char('0'));
    QImage frame = renderToImage(nullptr, nullptr, nullptr, 640, 2 * frameHeight, 0);
    bool written = false;
    if (!frame.isNull()) {
      frame = frame.scaled(frameWidth, frameHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB16);
      written = frame.save(folder.filePath(name), "PNG", 50);
    }
    if (!written) {
      popCursor();
      messagePresenter::warn(QStringLiteral("Could not write image file - recording is aborted."));
      filmPrefix.clear();
      break;
    }
    frames << name;
    ++frameCounter;
    if (!camera->isFlightFinished(t))
      continue;
    const QString problem = filmConverter::convert(frameDirectory, frames, outputFile);
    popCursor();
    if (!problem.isEmpty()) {
      // The frames stay: they are all there is of the flight.
      messagePresenter::warn(problem + QStringLiteral(" The frames are kept in %1.")
                                           .arg(QDir::toNativeSeparators(folder.absolutePath())));
      break;
    }
    // Only what this recording wrote goes; the folder goes when that
    // leaves it empty.
    for (const QString &f : std::as_const(frames))
      QFile::remove(folder.filePath(f));
    QDir().rmdir(folder.absolutePath());
    messagePresenter::inform(QStringLiteral("Recording finished."));
    made = true;
    break;
  }
  popCursor();
  multisampleCapable = format().samples() > 0;
  triadShown = highlightsShown = true;
  cameraFlightOn = false;
  restore();
  return made;
}
