#include "editing/editingopeners.h"

#include "app/mainwindow.h"
#include "app/toolwindows.h"
#include "document/document.h"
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

  // The quick edits act on whichever document the shell holds when used.
  mainWindow *m = &shell;
  auto withDocument = [m](void (document::*edit)()) {
    return [m, edit] {
      if (m->doc)
        (m->doc->*edit)();
    };
  };
  auto withDocumentText = [m](void (document::*edit)(QString)) {
    return [m, edit](const QString &text) {
      if (m->doc)
        (m->doc->*edit)(text);
    };
  };
  mainWindow::quickEdits_t edits;
  edits.selectionCopy = withDocument(&document::slot_mobile_selectionCopy);
  edits.addMembers = withDocument(&document::slot_mobile_addMembers);
  edits.splitMembers = withDocument(&document::slot_mobile_splitMembers);
  edits.setSupports = withDocumentText(&document::slot_mobile_setSupports);
  edits.setSectionTypes = withDocumentText(&document::slot_mobile_setSectionTypes);
  edits.setMemberAxes = withDocumentText(&document::slot_mobile_setMemberAxes);
  shell.setQuickEdits(edits);
}
