#include "sheets/sheetsopeners.h"

#include "app/mainwindow.h"
#include "app/toolwindows.h"
#include "sheets/viewcad.h"
#include "sheets/viewcadsnapper.h"
#include "sheets/viewsheets.h"
#include "world/worldwidget.h"

namespace {
// The window hears the view's picks and tells it what picking passes over.
void connectView(viewCAD *cad, worldWidget *view) {
  if (!cad || !view)
    return;
  QObject::connect(view, &worldWidget::signal_worldComplexPicked, cad,
                   &viewCAD::slot_worldComplexPicked, Qt::UniqueConnection);
  QObject::connect(view, &worldWidget::signal_worldPicked, cad, &viewCAD::slot_worldPicked,
                   Qt::UniqueConnection);
  QObject::connect(view, &worldWidget::signal_worldPickedTracking, cad, &viewCAD::slot_worldPicked,
                   Qt::UniqueConnection);
  QObject::connect(cad, qOverload<const abstractEntity *, bool>(&viewCAD::signal_ignoreEntity),
                   view, qOverload<const abstractEntity *, bool>(&worldWidget::slot_ignoreEntity),
                   Qt::UniqueConnection);
  QObject::connect(cad, qOverload<ptrarray<abstractEntity>, bool>(&viewCAD::signal_ignoreEntity),
                   view, qOverload<ptrarray<abstractEntity>, bool>(&worldWidget::slot_ignoreEntity),
                   Qt::UniqueConnection);
  // A view that comes while an object is edited leaves it out as well.
  if (cad->constructed) {
    view->slot_ignoreEntity(cad->constructed, true);
    view->slot_ignoreEntity(cad->ignoredEntities, true);
  }
}
} // namespace

void installSheetsWindows(mainWindow &shell) {
  // The snapper comes first: views made from now on are wired to it before
  // the scene or any CAD window hears them.
  auto *snapper = new viewCADsnapper(shell.doc, &shell);
  shell.snapper = snapper;
  shell.connectSnapper = [snapper](worldWidget *view) {
    QObject::connect(view, &worldWidget::signal_worldComplexPicked, snapper,
                     &viewCADsnapper::slot_worldComplexPicked,
                     Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
  };
  for (const sheetTab_t &entry : shell.sheetEntries)
    shell.connectSnapper(entry.world);
  shell.windowServices.startEdit = [](QWidget *window, abstractEntity *entity) {
    auto *cad = qobject_cast<viewCAD *>(window);
    if (!cad)
      return;
    cad->slot_startEdit(entity);
    // A save ends the construction under way but keeps the tool armed, as
    // Escape does: the window takes the keyboard back, so that the next
    // click in a sheet is its pick, whatever the save's menu or dialog took.
    if (!entity && cad->tool != 0 && cad->isVisible()) {
      cad->activateWindow();
      cad->exprEdit->setFocus(Qt::OtherFocusReason);
    }
  };
  shell.setOpener(windowKind::sheet,
                  [](mainWindow &m) -> QWidget * { return new viewSheet(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::title,
                  [](mainWindow &m) -> QWidget * { return new viewTitle(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::style,
                  [](mainWindow &m) -> QWidget * { return new viewStyle(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::cad, [](mainWindow &m) -> QWidget * {
    auto *cad = new viewCAD(m.doc, &m, Qt::Dialog);
    cad->slot_styleChosen(nullptr);
    for (const sheetTab_t &entry : m.sheetEntries)
      connectView(cad, entry.world);
    // Sheets added while the window is open are heard too.
    QObject::connect(&m, &mainWindow::signal_worldWidgetAdded, cad,
                     [cad](worldWidget *view) { connectView(cad, view); });
    return cad;
  });
}
