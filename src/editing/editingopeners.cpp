#include "editing/editingopeners.h"

#include "app/mainwindow.h"
#include "app/toolwindows.h"
#include "editing/viewselection.h"
#include "world/scene.h"

void installEditingWindows(mainWindow &shell) {
  shell.setOpener(windowKind::selection, [](mainWindow &m) -> QWidget * {
    // The window's type filters decide what the views' picks select from
    // now on: the scene no longer selects them itself.
    if (worldScene *scene = m.worldViewScene())
      scene->picksSelectDirectly = false;
    return new viewSelection(m.doc, &m, &m, Qt::Dialog);
  });
}
