/*
 * Runs the application: it checks for OpenGL and an acceptable command line, leaving with -1 when
 * either fails, then shows the main window and hands control to the event loop.
 */
#include "app/appglobals.h"
#include "app/heapsettle.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/updater.h"
#include "models/messagepresenter.h"

#include <QApplication>
#include <memory>

int main(int argc, char **argv) {
  heapSettle::keepFreedMemory();
  Q_INIT_RESOURCE(resources);
  QApplication app(argc, argv);
  configureApplication();

  if (!detectOpenGL()) {
    messagePresenter::fail(
        QStringLiteral("ORMO requires OpenGL but this system does not support it."), appName);
    return -1;
  }
  const commandLine_t commandLine = readCommandLine(QCoreApplication::arguments());
  if (!commandLine.accepted) {
    messagePresenter::fail(commandLine.message, appName);
    return -1;
  }
  setStartDirectories();

  // Declared outside the block so that the window and the updater are destroyed while app still
  // exists.
  int code;
  {
    auto window = std::make_unique<mainWindow>();
    window->show();
    // Queued behind events of normal priority; the event queue deletes the event.
    QCoreApplication::postEvent(window.get(),
                                new mainWindow::event_forceLoadFile(commandLine.fileName),
                                Qt::LowEventPriority);
    Updater updater;
    updater.check();
    code = app.exec();
  }
  return code;
}
