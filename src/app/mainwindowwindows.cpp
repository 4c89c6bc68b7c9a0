// The tool windows of the main window: opened through the factories that
// the layers above install, registered (wired to the document, the status
// bar, the close signals and the sheets' views) and kept in `viewers`; the
// focus of a field kept while the user clicks in a 3D view; and what such a
// click does: fill that field, open the context menu, or change the
// selection.

#include "app/mainwindow.h"

#include "document/document.h"
#include "document/runcheck.h"
#include "entities/entitytype.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#ifdef ORMO_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

bool isWidgetWithin(const QWidget *widget, const QWidget *container) {
  if (!container)
    return false;
  for (const QObject *o = widget; o; o = o->parent())
    if (o == container)
      return true;
  return false;
}

namespace {
// Connects a signal to a slot given by their signatures ("name(types)"),
// when both exist: the shell wires windows whose classes it does not know.
bool connectByName(QObject *sender, const char *signal, QObject *receiver, const char *slot) {
  if (!sender || !receiver)
    return false;
  const QByteArray s = QMetaObject::normalizedSignature(signal);
  const QByteArray r = QMetaObject::normalizedSignature(slot);
  if (sender->metaObject()->indexOfSignal(s.constData()) < 0 ||
      receiver->metaObject()->indexOfMethod(r.constData()) < 0)
    return false;
  return bool(QObject::connect(sender, ("2" + s).constData(), receiver, ("1" + r).constData()));
}

// The window kind that edits entities of the type, by the type code.
bool editorKind(int typeCode, windowKind &kind) {
  switch (typeCode) {
  case entityType::typeNode:
    kind = windowKind::node;
    return true;
  case entityType::typeDOF:
    kind = windowKind::dof;
    return true;
  case entityType::typeMember:
    kind = windowKind::member;
    return true;
  case entityType::typeNodeLoad:
    kind = windowKind::nodeLoad;
    return true;
  case entityType::typeSettlement:
    kind = windowKind::settlement;
    return true;
  case entityType::typeDistLoad:
    kind = windowKind::distLoad;
    return true;
  case entityType::typeLackOfFit:
    kind = windowKind::lof;
    return true;
  case entityType::typeThermalEffect:
    kind = windowKind::thermal;
    return true;
  case entityType::typeMaterial:
    kind = windowKind::material;
    return true;
  case entityType::typeSectionType:
    kind = windowKind::sectionType;
    return true;
  default:
    return false;
  }
}

constexpr int constructionEditedType = 48;

// A window manager minimises a window together with the window it belongs
// to, and with every other window that belongs to that one: a tool window
// that belongs to the main window takes the whole program with it. Belonging
// to the program's windows as a group (under X11, to the root window), a
// tool window still stays above the main window but is minimised alone.
// Qt names the window's owner when it makes the native window, which it
// does as the window is first shown; the owner is changed after that, just
// before the window manager hears of the window. The main window, minimised,
// still takes its tool windows with it, and brings them back.
//
// A window manager keeps such a tool window above every window of the group
// that does not belong to a tool window itself: a box or dialog owned by the
// main window, or by none, would open beneath the tool windows and take the
// keyboard there unseen. A modal box or dialog therefore belongs to the
// window the person was using when that is a tool window (or one of its
// boxes), and otherwise to the group, above the tool windows.
class programWindowGroup : public QObject {
public:
  explicit programWindowGroup(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

  void add(QWidget *window) {
    members.removeAll(nullptr); // the windows closed meanwhile
    if (!window || members.contains(window))
      return;
    members.append(window);
  }

  // A window that comes forward by itself, not asked for (a notice): it
  // belongs to the window in use, as a box does, so that it opens on top.
  void addNotice(QWidget *window) {
    notices.removeAll(nullptr);
    if (window && !notices.contains(window))
      notices.append(window);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::WindowStateChange)
      return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isWindow() || !rootWindow())
      return false;
    const bool member = members.contains(widget);
    if (type == QEvent::Show && notices.contains(widget)) {
      placeAboveWindowInUse(widget);
    } else if (type == QEvent::Show && member) {
      if (QWindow *handle = widget->windowHandle())
        handle->setTransientParent(rootWindow());
    } else if (type == QEvent::Show) {
      placeBox(widget);
    } else if (member) {
      keepMinimisedAlone(widget);
    } else {
      followOwner(widget);
    }
    return false;
  }

private:
  void placeBox(QWidget *box) {
    const Qt::WindowType kind = box->windowType();
    QWindow *handle = box->windowHandle();
    if ((kind != Qt::Dialog && kind != Qt::Sheet) || !box->isModal() || !handle ||
        !anyMemberShown())
      return;
    placeAboveWindowInUse(box);
  }

  void placeAboveWindowInUse(QWidget *window) {
    QWindow *handle = window->windowHandle();
    if (!handle)
      return;
    // The window in use until this one takes the keyboard.
    QWidget *active = QApplication::activeWindow();
    QWindow *owner = active && active != window ? active->windowHandle() : nullptr;
    handle->setTransientParent(owner && withinToolWindow(owner) ? owner : rootWindow());
  }

  bool anyMemberShown() {
    members.removeAll(nullptr);
    for (QWidget *w : std::as_const(members))
      if (w->isVisible() && !w->isMinimized())
        return true;
    return false;
  }

  // Whether the window is a tool window, or a box that belongs to one or to
  // the group.
  bool withinToolWindow(QWindow *window) const {
    for (QWindow *w = window; w; w = w->transientParent()) {
      if (w == rootWindow())
        return true;
      for (QWidget *m : members)
        if (m && m->windowHandle() == w)
          return true;
    }
    return false;
  }

  static bool ownedBy(const QWidget *w, const QWidget *owner) {
    return w && w->parentWidget() && w->parentWidget()->window() == owner;
  }

  void followOwner(QWidget *owner) {
    members.removeAll(nullptr);
    if (owner->isMinimized()) {
      minimisedAlone.removeIf(
          [owner](const QPointer<QWidget> &w) { return !w || ownedBy(w, owner); });
      for (QWidget *w : std::as_const(members)) {
        if (!ownedBy(w, owner) || !w->isVisible())
          continue;
        if (w->isMinimized()) {
          minimisedAlone.append(w);
        } else {
          w->showMinimized();
          hiddenWithOwner.append(w);
        }
      }
    } else {
      for (QWidget *w : std::as_const(hiddenWithOwner))
        if (ownedBy(w, owner) && w->isMinimized())
          w->showNormal();
      hiddenWithOwner.removeIf(
          [owner](const QPointer<QWidget> &w) { return !w || ownedBy(w, owner); });
      // A window manager that restores the owner may restore every window
      // of the group with it, those minimised alone too: these go back as
      // they come, while the owner's restoring lasts.
      for (const QPointer<QWidget> &w : std::as_const(minimisedAlone))
        if (ownedBy(w, owner) && !w->isMinimized())
          w->showMinimized();
      restoring.setRemainingTime(restoringMs);
    }
  }

  // A window minimised alone before its owner was, brought back by the
  // window manager with its owner: minimised again.
  void keepMinimisedAlone(QWidget *w) {
    if (w->isMinimized() || !minimisedAlone.contains(w))
      return;
    if (!restoring.hasExpired() && w->parentWidget() && !w->parentWidget()->window()->isMinimized())
      w->showMinimized();
    else
      minimisedAlone.removeAll(w);
  }

  static QWindow *rootWindow() {
#ifdef ORMO_HAVE_XCB
    static QWindow *root = nullptr;
    if (root)
      return root;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
      return nullptr;
    const xcb_screen_iterator_t screens =
        xcb_setup_roots_iterator(xcb_get_setup(x11->connection()));
    if (!screens.rem)
      return nullptr;
    root = QWindow::fromWinId(screens.data->root);
    return root;
#else
    return nullptr;
#endif
  }

  static constexpr int restoringMs = 1000;
  QList<QPointer<QWidget>> members, notices, hiddenWithOwner, minimisedAlone;
  QDeadlineTimer restoring;
};

programWindowGroup &programGroup() {
  static QPointer<programWindowGroup> group;
  if (!group)
    group = new programWindowGroup(qApp);
  return *group;
}

void belongToTheProgram(QWidget *window) {
  programGroup().add(window);
}

// An open window asked for again comes to the front with the keyboard,
// out of the task bar when it was minimised.
void bringForward(QWidget *window) {
  if (window->isMinimized())
    window->showNormal();
  else
    window->show();
  window->raise();
  window->activateWindow();
}
} // namespace

// ---------------------------------------------------------------- the table

void mainWindow::setOpener(windowKind kind, windowFactory_t factory) {
  if (kind == windowKind::count)
    return;
  openers[size_t(kind)] = std::move(factory);
  if (kind == windowKind::selection || kind == windowKind::displaySettings) {
    // Per-document windows: made now when a document is attached.
    if (documentAttached)
      createDocumentWindows();
    return;
  }
  if (QAction *a = openerActions[size_t(kind)])
    a->setEnabled(bool(openers[size_t(kind)]));
}

bool mainWindow::hasOpener(windowKind kind) const {
  return kind != windowKind::count && bool(openers[size_t(kind)]);
}

QAction *mainWindow::openerAction(windowKind kind) const {
  return kind == windowKind::count ? nullptr : openerActions[size_t(kind)];
}

void mainWindow::setCalculatorOpener(calculatorFactory_t factory) {
  calculatorOpener = std::move(factory);
}

// ---------------------------------------------------------------- registration

QWidget *mainWindow::registerViewer(QWidget *window) {
  if (!window)
    return nullptr;
  if (windowServices.wire)
    windowServices.wire(*this, window);
  connect(this, &mainWindow::signal_closed, window, &QWidget::close);
  connect(this, &mainWindow::signal_documentClosed, window, &QWidget::close);
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (windowServices.refreshCurrent)
    windowServices.refreshCurrent(window);
  belongToTheProgram(window);
  window->show();
  recordViewer(window);
  return window;
}

void mainWindow::recordViewer(QWidget *window) {
  viewers.append(window);
  connect(window, &QObject::destroyed, this, &mainWindow::slot_viewerDestroyed);
}

QWidget *mainWindow::openWindow(windowKind kind) {
  if (!hasOpener(kind))
    return nullptr;
  return registerViewer(openers[size_t(kind)](*this));
}

void mainWindow::createDocumentWindows() {
  if (!doc)
    return;
  // The grouping notice comes forward over the window in use, with the
  // keyboard, a tool window too.
  if (doc->logWindow)
    programGroup().addNotice(doc->logWindow);
  const windowFactory_t &settingsFactory = openers[size_t(windowKind::displaySettings)];
  if (!displaySettingsWindow && settingsFactory) {
    displaySettingsWindow = settingsFactory(*this);
    if (displaySettingsWindow) {
      belongToTheProgram(displaySettingsWindow);
      connectByName(this, "signal_displaySettingsChosen(displaySettings*)", displaySettingsWindow,
                    "slot_setDisplaySettings(displaySettings*)");
      connect(this, &mainWindow::signal_closed, displaySettingsWindow, &QWidget::close);
      connect(this, &mainWindow::signal_documentClosed, displaySettingsWindow, &QWidget::close);
      // It shows the visible sheet's settings from the start.
      emit signal_displaySettingsChosen(currentDisplaySettings());
    }
  }
  actionDisplaySettingsView->setEnabled(displaySettingsWindow != nullptr);

  const windowFactory_t &selectionFactory = openers[size_t(windowKind::selection)];
  if (!selectionWindow && selectionFactory) {
    selectionWindow = selectionFactory(*this);
    if (selectionWindow) {
      belongToTheProgram(selectionWindow);
      connectByName(selectionWindow, "signal_objectPicked(abstractEntity::identity_t)", doc,
                    "slot_objectPicked(abstractEntity::identity_t)");
      connect(this, &mainWindow::signal_closed, selectionWindow, &QWidget::close);
      connect(this, &mainWindow::signal_documentClosed, selectionWindow, &QWidget::close);
      connectByName(doc, "signal_selectionChanged()", selectionWindow, "slot_selectionChanged()");
      recordViewer(selectionWindow);
      const std::pair<QAction *, const char *> commands[] = {
          {actionSelectionClear, "slot_selectionClear()"},
          {actionSelectionAllVisible, "slot_selectionAllVisible()"},
          {actionSelectionAllFiltered, "slot_selectionAllFiltered()"},
          {actionSelectionAutoSelectForCopying, "slot_selectionAutoSelectForCopying()"},
          {actionSelectionAutoSelectForDeletion, "slot_selectionAutoSelectForDeletion()"}};
      for (const auto &[action, slot] : commands)
        action->setEnabled(connectByName(action, "triggered()", selectionWindow, slot));
      for (sheetTab_t &entry : sheetEntries)
        connectSelectionWindow(entry.world);
    }
  }
  actionSelectionView->setEnabled(selectionWindow != nullptr);
}

void mainWindow::connectSelectionWindow(worldWidget *view) {
  if (!selectionWindow || !view)
    return;
  connectByName(view, "signal_worldSelected(std::vector<abstractEntity::identity_t>,bool)",
                selectionWindow,
                "slot_worldSelected(std::vector<abstractEntity::identity_t>,bool)");
  connectByName(view, "signal_worldDeselected(std::vector<abstractEntity::identity_t>,bool)",
                selectionWindow,
                "slot_worldDeselected(std::vector<abstractEntity::identity_t>,bool)");
  connectByName(selectionWindow, "signal_worldClearSnapFilter(const QWidget*)", view,
                "slot_worldClearSnapFilter(const QWidget*)");
  connectByName(selectionWindow, "signal_worldSetSnapFilter(const QWidget*,std::vector<int>)", view,
                "slot_worldSetSnapFilter(const QWidget*,std::vector<int>)");
}

// ---------------------------------------------------------------- openers

bool mainWindow::slot_openTitleView() {
  // Not registered: closed with the document, deleted when closed.
  if (!hasOpener(windowKind::title))
    return false;
  QWidget *window = openers[size_t(windowKind::title)](*this);
  if (!window)
    return false;
  connect(this, &mainWindow::signal_closed, window, &QWidget::close);
  connect(this, &mainWindow::signal_documentClosed, window, &QWidget::close);
  window->setAttribute(Qt::WA_DeleteOnClose);
  belongToTheProgram(window);
  window->show();
  return true;
}

QWidget *mainWindow::slot_openExpressionView() {
  return openWindow(windowKind::expression);
}
QWidget *mainWindow::slot_openCADView() {
  return openWindow(windowKind::cad);
}
QWidget *mainWindow::slot_openResourceView() {
  return openWindow(windowKind::resource);
}
QWidget *mainWindow::slot_openGroupView() {
  return openWindow(windowKind::group);
}
QWidget *mainWindow::slot_openStyleView() {
  return openWindow(windowKind::style);
}
QWidget *mainWindow::slot_openSheetView() {
  return openWindow(windowKind::sheet);
}
QWidget *mainWindow::slot_openDOFView() {
  return openWindow(windowKind::dof);
}
QWidget *mainWindow::slot_openNodeView() {
  return openWindow(windowKind::node);
}
QWidget *mainWindow::slot_openMaterialView() {
  return openWindow(windowKind::material);
}
QWidget *mainWindow::slot_openSectionLibraryView() {
  return openWindow(windowKind::sectionLibrary);
}
QWidget *mainWindow::slot_openASGView() {
  return openWindow(windowKind::asg);
}
QWidget *mainWindow::slot_openSectionTypeView() {
  return openWindow(windowKind::sectionType);
}
QWidget *mainWindow::slot_openMemberView() {
  return openWindow(windowKind::member);
}
QWidget *mainWindow::slot_openLoadcaseView() {
  return openWindow(windowKind::loadcase);
}
QWidget *mainWindow::slot_openNodeLoadView() {
  return openWindow(windowKind::nodeLoad);
}
QWidget *mainWindow::slot_openDistLoadView() {
  return openWindow(windowKind::distLoad);
}
QWidget *mainWindow::slot_openSettlementView() {
  return openWindow(windowKind::settlement);
}
QWidget *mainWindow::slot_openLOFView() {
  return openWindow(windowKind::lof);
}
QWidget *mainWindow::slot_openThermalView() {
  return openWindow(windowKind::thermal);
}
QWidget *mainWindow::slot_openSwaycaseView() {
  return openWindow(windowKind::swaycase);
}
QWidget *mainWindow::slot_openMasscaseView() {
  return openWindow(windowKind::masscase);
}
QWidget *mainWindow::slot_openNaturalModeView() {
  return openWindow(windowKind::naturalMode);
}
QWidget *mainWindow::slot_openForcingView() {
  return openWindow(windowKind::forcing);
}
QWidget *mainWindow::slot_openFootfallView() {
  return openWindow(windowKind::footfall);
}
QWidget *mainWindow::slot_openCombinationView() {
  return openWindow(windowKind::combination);
}
bool mainWindow::slot_openAnalyseView() {
  return false;
}
QWidget *mainWindow::slot_openResultView() {
  return openWindow(windowKind::resultStatics);
}
QWidget *mainWindow::slot_openResultNaturalModeView() {
  return openWindow(windowKind::resultNaturalMode);
}
QWidget *mainWindow::slot_openResultForcedDynamicView() {
  return openWindow(windowKind::resultForcedDynamic);
}
QWidget *mainWindow::slot_openResultFootfallView() {
  return openWindow(windowKind::resultFootfall);
}
bool mainWindow::slot_openReportNew() {
  return openWindow(windowKind::report) != nullptr;
}
QWidget *mainWindow::slot_openCameraView() {
  return openWindow(windowKind::camera);
}
QWidget *mainWindow::slot_openBrick8View() {
  return nullptr;
}

bool mainWindow::slot_openSelectionView() {
  if (!selectionWindow)
    return false;
  bringForward(selectionWindow);
  return true;
}

bool mainWindow::slot_openDisplaySettingsView() {
  if (!displaySettingsWindow)
    return false;
  bringForward(displaySettingsWindow);
  return true;
}

QWidget *mainWindow::slot_openCalculator(QString link, modelBaseclass_statics *model,
                                         abstractEntity *entity, int column, double value) {
  if (!calculatorOpener)
    return nullptr;
  return registerViewer(calculatorOpener(*this, link, model, entity, column, value));
}

void mainWindow::slot_openReportWidget(const QString &title, widgetReport **window) {
  if (!window || !document::reportWindowHooks.create)
    return;
  // A report (the report is this window's newest child) goes with the main
  // window when that is minimised, as the tool windows do, and can be
  // minimised alone. It comes forward by itself, as a notice does: it opens
  // over the window in use and stays there when the box that tells of it
  // closes.
  *window = document::reportWindowHooks.create(doc, title, this);
  auto *made = children().isEmpty() ? nullptr : qobject_cast<QWidget *>(children().constLast());
  if (*window && made && made->isWindow()) {
    belongToTheProgram(made);
    programGroup().addNotice(made);
    // It tells of the model it was made for: New and Open close it.
    connect(this, &mainWindow::signal_documentClosed, made, &QWidget::close);
  }
}

void mainWindow::slot_openRunCheck() {
  if (!doc)
    return;
  // Its own top-level window, closed with the document; not registered.
  auto *window = new runCheck(doc);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("Model Check Report"));
  window->show();
  connect(this, &mainWindow::signal_closed, window, &QWidget::close);
  connect(this, &mainWindow::signal_documentClosed, window, &QWidget::close);
  QTimer::singleShot(100, window, &runCheck::slot_run);
}

void mainWindow::slot_openEditor(abstractEntity *entity) {
  if (!entity)
    return;
  const int type = entity->typeCode();
  auto show = [this, entity](QWidget *window) {
    bringForward(window);
    if (windowServices.showEntity)
      windowServices.showEntity(window, entity);
  };
  if (type >= entityType::typePoint && type <= entityType::typeInk) {
    QWidget *construction = nullptr;
    for (QWidget *w : std::as_const(viewers))
      if (windowServices.editedType && windowServices.editedType(w) == constructionEditedType &&
          w->isVisible()) {
        construction = w;
        break;
      }
    if (!construction)
      construction = slot_openCADView();
    if (!construction)
      return;
    bringForward(construction);
    if (windowServices.startEdit)
      windowServices.startEdit(construction, entity);
    return;
  }
  if (windowServices.editedType)
    for (QWidget *w : std::as_const(viewers))
      if (windowServices.editedType(w) == type) {
        show(w);
        return;
      }
  windowKind kind;
  if (!editorKind(type, kind))
    return;
  if (QWidget *window = openWindow(kind))
    show(window);
}

void mainWindow::slot_openSelectionEditor(uint page) {
  if (!selectionWindow)
    return;
  if (auto *tabs = selectionWindow->findChild<QTabWidget *>())
    tabs->setCurrentIndex(int(page));
  bringForward(selectionWindow);
}

// ---------------------------------------------------------------- kept focus

void mainWindow::slot_focusChanged(QWidget *old, QWidget *now) {
  const bool oldIn = old && isWidgetWithin(old, this);
  const bool toSheets = now && isWidgetWithin(now, this) && isWidgetWithin(now, sheetTabs);
  if (!(oldIn && toSheets)) {
    focusField = nullptr;
    focusViewer = nullptr;
  }
  const bool fromField = oldIn && !isWidgetWithin(old, sheetTabs) && old->isVisible();
  const bool toSettings =
      now && displaySettingsWindow && isWidgetWithin(now, displaySettingsWindow);
  if (!fromField || !(toSheets || toSettings))
    return;
  focusField = nullptr;
  focusViewer = nullptr;
  for (QWidget *w : std::as_const(viewers))
    if (isWidgetWithin(old, w)) {
      focusField = old;
      focusViewer = w;
      break;
    }
  if (toSettings)
    emit signal_forceRestoreFocus();
}

void mainWindow::slot_checkForPersistentFocus() {
  if (isWidgetWithin(QApplication::focusWidget(), sheetTabs)) {
    focusField = nullptr;
    focusViewer = nullptr;
  }
}

void mainWindow::slot_restoreFocus() {
  // A window that was closed is never activated again: it has left
  // `viewers` (and the pointers clear themselves when it goes).
  if (!focusField || !focusViewer || !viewers.contains(focusViewer.data()))
    return;
  focusViewer->activateWindow();
  if (windowServices.restoreFocus)
    windowServices.restoreFocus(focusViewer);
}

void mainWindow::slot_viewerDestroyed(QObject *window) {
  if (!focusViewer || static_cast<QObject *>(focusViewer.data()) == window) {
    focusField = nullptr;
    focusViewer = nullptr;
  }
  viewers.removeIf([window](QWidget *w) { return static_cast<QObject *>(w) == window; });
}

// ---------------------------------------------------------------- clicks in a 3D view

void mainWindow::slot_objectClickedReference(const mouseClicked_t *click,
                                             const nearestObject_t *nearest) {
  const bool plain = click && click->modifiers == 0;
  const bool shifted = click && click->modifiers != 0 && (click->modifiers & Qt::ShiftModifier);
  const bool plainRight = click && (click->buttons & Qt::RightButton) && plain;

  abstractEntity *entity = nearest ? nearest->entity : nullptr;
  // The window whose field waits for the click. The window manager gives
  // the keyboard to the main window on a plain click, and the field it
  // left is kept; a click with Shift leaves the keyboard where it was (the
  // manager takes no modified click for its own), so a property window that
  // still holds it waits with its field all the same.
  QWidget *waiting = focusField && focusViewer && viewers.contains(focusViewer.data())
                         ? focusViewer.data()
                         : nullptr;
  if (!waiting) {
    QWidget *active = QApplication::activeWindow();
    if (active && viewers.contains(active) && active->focusWidget())
      waiting = active;
  }
  // A plain right click on something drawn is for its menu, unless the
  // window of the kept field uses right clicks itself.
  const bool forMenu =
      plainRight && entity &&
      !(waiting && windowServices.takesRightClicks && windowServices.takesRightClicks(waiting));
  // A field waiting for a click takes it first.
  if (!forMenu && waiting) {
    waiting->activateWindow();
    if (click && (!click->doubleClick || plain || shifted)) {
      bool handled = false;
      if (windowServices.offerClick)
        windowServices.offerClick(waiting, click, nearest, &handled);
      if (handled)
        return;
    }
  }
  if (!doc || !click || !entity)
    return;
  if (plainRight) {
    doc->worldContextMenu(entity);
    return;
  }
  // A click meant for a field never changes the selection.
  if (!(click->buttons & Qt::LeftButton) || focusViewer || waiting)
    return;
  // Choosing by clicking leaves no undo record: only edits are undone.
  ++doc->undoList.suspendCount;
  if (click->modifiers & Qt::ShiftModifier) {
    doc->deselect(entity);
  } else if (!doc->isSelected(entity)) {
    doc->makeMaster(entity);
    doc->select(entity);
  } else if (doc->lastSelected() == entity) {
    doc->deselect(entity);
  } else {
    doc->makeMaster(entity);
  }
  --doc->undoList.suspendCount;
}
