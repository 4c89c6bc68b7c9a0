#pragma once
// The real main window on a new model, shown and active, with its settings
// and message boxes kept to the test; and the few items a test builds
// through the tables before a person takes over. A journey's start also
// gives the window a folder of its own to save in.

#include "app/mainwindow.h"
#include "appsettings.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "journey.h"
#include "models/modelloadcase.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "scriptedpresenter.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <memory>

struct appShell {
  scratchSettings scratch;
  scriptedPresenter presenter;
  std::unique_ptr<mainWindow> window;
  appShell() {
    window = std::make_unique<mainWindow>();
    window->slot_fileNew();
    journey::activate(window.get());
  }
  ~appShell() {
    window->doc->modified = false;
    window->close();
  }
  document *doc() const { return window->doc; }
  objNode *node(const QString &name, double x, double y, double z = 0) {
    modelNode *nodes = doc()->nodeModel;
    const int row = nodes->count();
    nodes->setData(nodes->index(row, 0), name, Qt::EditRole);
    nodes->setData(nodes->index(row, modelNode::columnX), x, Qt::EditRole);
    nodes->setData(nodes->index(row, modelNode::columnY), y, Qt::EditRole);
    if (z != 0)
      nodes->setData(nodes->index(row, modelNode::columnZ), z, Qt::EditRole);
    entityUpdater().flushPendingUpdates();
    return static_cast<objNode *>(nodes->findByName(name));
  }
  objMember *member(const QString &name, const QString &a, const QString &b) {
    modelMember *members = doc()->memberModel;
    const int row = members->count();
    members->setData(members->index(row, 0), name, Qt::EditRole);
    members->setData(members->index(row, modelMember::columnNodeA), a, Qt::EditRole);
    members->setData(members->index(row, modelMember::columnNodeB), b, Qt::EditRole);
    entityUpdater().flushPendingUpdates();
    return static_cast<objMember *>(members->findByName(name));
  }
  groupLoadcase *loadcase(const QString &name) {
    modelLoadcase *cases = doc()->loadcaseModel;
    cases->setData(cases->index(cases->count(), 0), name, Qt::EditRole);
    return static_cast<groupLoadcase *>(cases->findByName(name));
  }
};

// A journey's start: settings and boxes kept to the test, a folder of its
// own, and a new main window, shown and active, whose file dialogs answer
// `path` there (`main` is null when the window could not be made active).
struct journeyStart {
  scratchSettings scratch;
  scriptedPresenter presenter;
  QTemporaryDir files;
  const QString path;
  const std::unique_ptr<QMainWindow> window;
  mainWindow *const main;
  explicit journeyStart(const QString &fileName)
      : path(files.filePath(fileName)), window(journey::startMainWindow(path)),
        main(static_cast<mainWindow *>(window.get())) {}
};
