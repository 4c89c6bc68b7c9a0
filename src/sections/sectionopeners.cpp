/*
 * Registers one factory for each of four window kinds with the main window. A factory reads m.doc
 * when it runs, so the window opens on the document held then, with the main window as its Qt
 * parent.
 */
#include "sections/sectionopeners.h"

#include "app/mainwindow.h"
#include "sections/viewasg.h"
#include "sections/viewmaterial.h"
#include "sections/viewsectionlibrary.h"
#include "sections/viewsectiontype.h"

void installSectionWindows(mainWindow &shell) {
  shell.setOpener(windowKind::sectionType, [](mainWindow &m) -> QWidget * {
    return new viewSectionType(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::asg,
                  [](mainWindow &m) -> QWidget * { return new viewASG(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::material, [](mainWindow &m) -> QWidget * {
    return new viewMaterial(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::sectionLibrary, [](mainWindow &m) -> QWidget * {
    return new viewSectionLibrary(m.doc, &m, Qt::Dialog);
  });
}
