// The camera commands of the main window: choosing a camera, running its
// flight, photographing the current viewpoint as a new static camera and
// recording a flight as a film. They act on the current sheet's view.

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "document/document.h"
#include "entities/abscamera.h"
#include "entities/viewpoint.h"
#include "models/messagepresenter.h"
#include "models/modelmiscshells.h"
#include "world/film.h"
#include "world/worldwidget.h"

#include <QCoreApplication>
#include <QDir>

void mainWindow::slot_chooseCamera(const QString &name) {
  worldWidget *view = currentWorldWidget();
  if (!view || !doc)
    return;
  // A name no camera has frees the view.
  absCamera *camera = doc->cameraModel->container.findByName(name);
  const bool changed = !view->viewpoint() || view->viewpoint()->camera() != camera;
  view->slot_setCamera(camera);
  // The sheet's saved viewpoint names its camera.
  if (changed)
    doc->slot_sheetViewChanged();
}

void mainWindow::slot_runCamera() {
  if (worldWidget *view = currentWorldWidget())
    view->slot_runCamera();
}

void mainWindow::slot_photograph() {
  worldWidget *view = currentWorldWidget();
  if (!view || !doc || !view->viewpoint())
    return;
  const viewpoint_t &at = *view->viewpoint();
  // An empty name: the table gives the lowest free number.
  absCamera *camera = doc->cameraModel->createEntity(QString());
  if (!camera)
    return;
  camera->setMode(absCamera::modeCoordinates);
  camera->setPosition(at.eyePosition());
  camera->setFocus(at.centre);
}

void mainWindow::slot_saveCameraFilm() {
  QString name = chooseFileName(saveDialog, QStringLiteral("Record camera to file"),
                                lastFilmFile.isEmpty() ? dialogFolder(filmDirectory) : lastFilmFile,
                                QStringLiteral("SWF (*.swf)"));
  if (name.isEmpty())
    return;
  if (!name.endsWith(QLatin1String(".swf")))
    name += QLatin1String(".swf");
  lastFilmFile = filmDirectory = name;

  worldWidget *view = currentWorldWidget();
  if (!view || !offscreenWorld || !view->viewpoint())
    return;
  if (!view->viewpoint()->camera()) {
    // A flight needs a camera; no frame folder is made for nothing.
    messagePresenter::warn(
        QStringLiteral("There is no camera to record: choose a camera for this sheet first."));
    return;
  }
  const QString frames = makeFilmFrameDirectory();
  if (frames.isEmpty()) {
    messagePresenter::warn(QStringLiteral("Camera recording not possible because a temporary "
                                          "directory could not be created on the system"));
    return;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  offscreenWorld->recordFilm(view->settings(), view->viewpoint(), sheetSize(view), frames, name);
  // A recording that wrote nothing leaves no empty folder behind.
  QDir().rmdir(frames);
}
