/*
 * Fills the main window's table of services and registers a factory for each kind of window built
 * here. The services take plain QWidget pointers, cast them to viewBaseclass, and do nothing or
 * return a neutral value when the cast fails. The factories only construct a window; its signals
 * are connected to the document, the main window and the sheets by the separate wire service.
 * installViewWindows therefore has to run before the shell opens a window through a factory or
 * calls a service.
 */
#include "views/viewopeners.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "models/modelmiscshells.h"
#include "views/viewcalculator.h"
#include "views/viewcamera.h"
#include "views/viewcases.h"
#include "views/viewcasewindows.h"
#include "views/viewdisplaysettings.h"
#include "views/viewdof.h"
#include "views/viewexpression.h"
#include "views/viewloadbase.h"
#include "views/viewmember.h"
#include "views/viewnode.h"
#include "views/viewresource.h"
#include "world/worldwidget.h"

namespace {
// qobject_cast yields null both for a null pointer and for a widget that is not a viewBaseclass,
// so callers need just one test for the two cases.
viewBaseclass *asView(QWidget *window) {
  return qobject_cast<viewBaseclass *>(window);
}
const viewBaseclass *asView(const QWidget *window) {
  return qobject_cast<const viewBaseclass *>(window);
}

// Connects one window's outgoing signals. The connections are not made unique, so a second call
// for the same window would make each slot run twice per signal.
void wire(mainWindow &shell, QWidget *window) {
  viewBaseclass *view = asView(window);
  if (!view)
    return;
  // Without a document the entity and click signals stay unconnected, while the status and snap
  // filter connections below are still made.
  if (document *doc = shell.doc) {
    QObject::connect(view, &viewBaseclass::signal_currentEntity, doc,
                     &document::slot_currentEntity);
    QObject::connect(view, &viewBaseclass::signal_badClick, doc, &document::slot_badClick);
    QObject::connect(view, &viewBaseclass::signal_objectPicked, doc, &document::slot_objectPicked);
    QObject::connect(view, &viewBaseclass::signal_locateCurrentEntity, doc,
                     &document::slot_locateEntity);
  }
  QObject::connect(view, &viewBaseclass::signal_statusMessage, &shell,
                   &mainWindow::slot_statusMessage);
  QObject::connect(view, &viewBaseclass::signal_statusNotice, &shell,
                   &mainWindow::slot_statusNotice);
  // The sheets of this moment: a sheet added later is not told this
  // window's snap filters.
  for (const sheetTab_t &entry : shell.sheetEntries) {
    QObject::connect(view, &viewBaseclass::signal_worldClearSnapFilter, entry.world,
                     &worldWidget::slot_worldClearSnapFilter);
    QObject::connect(view, &viewBaseclass::signal_worldSetSnapFilter, entry.world,
                     &worldWidget::slot_worldSetSnapFilter);
  }
}
} // namespace

// The table is filled in place through a reference into the shell, so the services take effect at
// once. None of the lambdas captures anything: each works on its arguments alone, and nothing here
// has to outlive this call.
void installViewWindows(mainWindow &shell) {
  toolWindowServices_t &s = shell.windowServices;
  s.wire = wire;
  s.refreshCurrent = [](QWidget *w) {
    if (viewBaseclass *v = asView(w))
      v->refreshCurrent();
  };
  // Returns 0 for a widget that is not a property window, so a caller has to read 0 as no edited
  // type.
  s.editedType = [](const QWidget *w) {
    const viewBaseclass *v = asView(w);
    return v ? v->editedType() : 0;
  };
  s.showEntity = [](QWidget *w, const abstractEntity *entity) {
    if (viewBaseclass *v = asView(w))
      v->slot_setCurrentIndex(entity);
  };
  // The view reports through handled whether it took the click. For another kind of widget the
  // flag is left as the caller set it, so the caller must initialise it.
  s.offerClick = [](QWidget *w, const mouseClicked_t *click, const nearestObject_t *nearest,
                    bool *handled) {
    if (viewBaseclass *v = asView(w))
      v->slot_objectClickedReference(click, nearest, handled);
  };
  s.takesRightClicks = [](const QWidget *w) {
    const viewBaseclass *v = asView(w);
    return v && v->offersPlainRightClicks;
  };
  s.restoreFocus = [](QWidget *w) {
    if (viewBaseclass *v = asView(w))
      v->slot_restoreFocus();
  };
  s.settingsGroup = [](const QWidget *w) {
    const viewBaseclass *v = asView(w);
    return v ? v->settingsGroup() : QString();
  };

  // Each opener reads m.doc when it is called, not when it is installed, so a window gets the
  // document the shell has at that moment. The main window is passed as parent, and Qt::Dialog
  // asks for a separate top-level window; a QWidget with a parent and no window flag would be
  // embedded in that parent instead.
  shell.setOpener(windowKind::expression, [](mainWindow &m) -> QWidget * {
    return new viewExpression(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::node,
                  [](mainWindow &m) -> QWidget * { return new viewNode(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::member,
                  [](mainWindow &m) -> QWidget * { return new viewMember(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::dof,
                  [](mainWindow &m) -> QWidget * { return new viewDOF(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::camera, [](mainWindow &m) -> QWidget * {
    // The camera model is passed in from here, so the null document has to be handled before it is
    // dereferenced.
    return new viewCamera(m.doc, m.doc ? m.doc->cameraModel : nullptr, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::displaySettings, [](mainWindow &m) -> QWidget * {
    return new viewDisplaySettings(m.doc, nullptr, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::nodeLoad, [](mainWindow &m) -> QWidget * {
    return new viewNodeLoad(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::distLoad, [](mainWindow &m) -> QWidget * {
    return new viewDistLoad(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::settlement, [](mainWindow &m) -> QWidget * {
    return new viewSettlement(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::thermal, [](mainWindow &m) -> QWidget * {
    return new viewThermal(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::lof,
                  [](mainWindow &m) -> QWidget * { return new viewLOF(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::loadcase, [](mainWindow &m) -> QWidget * {
    return new viewLoadcase(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::group,
                  [](mainWindow &m) -> QWidget * { return new viewGroup(m.doc, &m, Qt::Dialog); });
  shell.setOpener(windowKind::combination, [](mainWindow &m) -> QWidget * {
    return new viewCombination(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::masscase, [](mainWindow &m) -> QWidget * {
    return new viewMasscase(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::swaycase, [](mainWindow &m) -> QWidget * {
    return new viewSwaycase(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::naturalMode, [](mainWindow &m) -> QWidget * {
    return new viewNaturalMode(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::forcing, [](mainWindow &m) -> QWidget * {
    return new viewForcing(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::footfall, [](mainWindow &m) -> QWidget * {
    return new viewFootfall(m.doc, &m, Qt::Dialog);
  });
  shell.setOpener(windowKind::resource, [](mainWindow &m) -> QWidget * {
    return new viewResource(m.doc, &m, Qt::Dialog);
  });
  // The calculator has its own opener type because it needs more than the shell: the link text,
  // the model, entity and column it works for, and the starting value. The arguments change order
  // on the way, with column before value in both lists but the link moved ahead of the model.
  shell.setCalculatorOpener([](mainWindow &m, const QString &link, modelBaseclass_statics *model,
                               abstractEntity *entity, int column, double value) -> QWidget * {
    // The calculator hands its result to the document itself.
    return new viewCalculator(m.doc, link, model, entity, column, value, &m, Qt::Dialog);
  });
}
