// The main window's commands: every action, the menus and tool bars that
// place them, the status bar, the camera chooser and the quick-edit
// ("Mobile") commands with their three popups.

#include "app/mainwindow.h"

#include "document/document.h"
#include "entities/abscamera.h"
#include "entities/viewpoint.h"
#include "models/modeldof.h"
#include "models/modelmiscshells.h"
#include "models/modelroles.h"
#include "models/modelsectiontype.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>

namespace {
// The proxy that lists the entities of a table whose flag string holds one
// of the letters, sorted by name.
void setUpFlagProxy(QSortFilterProxyModel *proxy, QAbstractItemModel *source,
                    const QString &letters) {
  // Dynamic sorting makes the proxy filter and sort again when the table changes, so a lasting
  // proxy such as the camera chooser's follows edits without a further call.
  proxy->setDynamicSortFilter(true);
  proxy->setSourceModel(source);
  proxy->setFilterRole(modelRole_t::roleFlags);
  // The letters become a character class, so "UV" gives [UV] and a row passes if its flag string
  // holds either letter anywhere: "LV" passes, "LX" does not. Matching is case-sensitive. The
  // letters are inserted unescaped and must not be empty or hold characters with a meaning inside
  // brackets, such as ] or ^.
  proxy->setFilterRegularExpression(QRegularExpression(QStringLiteral("[%1]").arg(letters)));
  // The order comes from a separate sort key, not from the displayed text, so the two may differ.
  proxy->setSortRole(modelRole_t::roleSortKey);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  // The proxy keeps the source order until a sort column is named; this call names column 0, and
  // dynamic sorting then maintains that order.
  proxy->sort(0, Qt::AscendingOrder);
}
} // namespace

// Creates the actions and widgets that createMenus and createToolBars place, so it must run before
// both. Commands that depend on something supplied later start out disabled: the window openers
// wait for their factories, and six of the quick edits wait for setQuickEdits. The window is the
// parent of each action made here and deletes it with itself.
void mainWindow::createActions() {
  // Icon (empty path: none), text, tool tip; triggered() is connected by the
  // caller. Every action shows its tool tip when hovered.
  auto make = [this](const char *icon, const QString &text, const QString &tip) {
    // The test looks at the first character of the path, so "no icon" must be passed as an empty
    // string and never as a null pointer.
    QAction *a =
        *icon ? new QAction(QIcon(QString::fromLatin1(icon)), text, this) : new QAction(text, this);
    // An action given no tip keeps Qt's default, which is derived from its text, so hovering still
    // shows something.
    if (!tip.isEmpty())
      a->setToolTip(tip);
    // All actions share one hover slot, which finds out through sender() which of them was
    // hovered.
    connect(a, &QAction::hovered, this, &mainWindow::slot_menuActionHover);
    return a;
  };
  // An action whose work has not come to the program yet: shown, disabled.
  auto awaiting = [](QAction *a) { a->setEnabled(false); };
  const char *blank = ":/action-blank.png";

  actionFileNew =
      make(":/action-filenew.png", QStringLiteral("New"), QStringLiteral("Create a new file"));
  actionFileNew->setShortcut(QKeySequence::New);
  connect(actionFileNew, &QAction::triggered, this, &mainWindow::slot_fileNew);
  actionFileOpen = make(":/action-fileopen.png", QStringLiteral("Open..."),
                        QStringLiteral("Open an existing file"));
  actionFileOpen->setShortcut(QKeySequence::Open);
  connect(actionFileOpen, &QAction::triggered, this, &mainWindow::slot_fileOpen);
  actionFileMerge = make(":/action-fileopen.png", QStringLiteral("Merge..."),
                         QStringLiteral("Merge an existing file with the current document"));
  connect(actionFileMerge, &QAction::triggered, this, &mainWindow::slot_fileMerge);
  actionFileSave = make(":/action-filesave.png", QStringLiteral("Save"),
                        QStringLiteral("Save the document to disk"));
  connect(actionFileSave, &QAction::triggered, this, &mainWindow::slot_fileSave);
  actionFileSaveAs = make(":/action-filesaveas.png", QStringLiteral("Save As..."),
                          QStringLiteral("Save the document under a new name"));
  connect(actionFileSaveAs, &QAction::triggered, this, &mainWindow::slot_fileSaveAs);
  actionExit = make("", QStringLiteral("Exit"), QStringLiteral("Exit the application"));
  // The command closes the window instead of quitting the application directly, so the window's
  // close event is still delivered and can refuse.
  connect(actionExit, &QAction::triggered, this, &QWidget::close);
  actionPrint = make(":/action-fileprint.png", QStringLiteral("Print..."),
                     QStringLiteral("Print the current view"));
  actionPrint->setShortcut(QKeySequence::Print);
  connect(actionPrint, &QAction::triggered, this, &mainWindow::slot_openPrintDialogue);
  actionExportPDF = make(blank, QStringLiteral("Export PDF..."),
                         QStringLiteral("Export the current view as a PDF file"));
  connect(actionExportPDF, &QAction::triggered, this, &mainWindow::slot_exportPDF);
  actionCaptureClipboard =
      make(blank, QStringLiteral("Capture..."),
           QStringLiteral("Captures an image of the current sheet and copies it to the clipboard"));
  connect(actionCaptureClipboard, &QAction::triggered, this, &mainWindow::slot_captureClipboard);
  actionUndo =
      make(":/action-undo.png", QStringLiteral("Undo"), QStringLiteral("Undo last model change"));
  actionUndo->setShortcut(QKeySequence::Undo);
  actionUndo->setWhatsThis(QStringLiteral("Click on this to undo the last edit."));
  connect(actionUndo, &QAction::triggered, this, &mainWindow::slot_undo);
  // This is only the state at creation: without a document, or with nothing to undo, the command
  // starts disabled.
  actionUndo->setEnabled(doc && doc->canUndo());

  // The window commands: each opens its window through the installed
  // factory of its kind, and is disabled until that factory is installed.
  auto opener = [&](windowKind kind, const QString &text, const QString &tip, auto slot) {
    QAction *a = make(blank, text, tip);
    connect(a, &QAction::triggered, this, slot);
    // The action is filed under the numeric value of its kind, so openerActions needs an element
    // for each kind passed here. Using one kind for two actions would leave only the later one
    // registered.
    openerActions[size_t(kind)] = a;
    // A disabled action does not emit triggered(), so its slot cannot be reached from a menu
    // before the command is enabled.
    a->setEnabled(false);
    return a;
  };
  actionGroupView = opener(windowKind::group, QStringLiteral("Groups..."),
                           QStringLiteral("Open a group editor"), &mainWindow::slot_openGroupView);
  actionStyleView = opener(windowKind::style, QStringLiteral("Styles..."),
                           QStringLiteral("Open a style editor"), &mainWindow::slot_openStyleView);
  // No tip is given here, so the hover shows the one Qt makes from the text.
  actionExpressionView = opener(windowKind::expression, QStringLiteral("Expressions..."), QString(),
                                &mainWindow::slot_openExpressionView);
  actionCADView = opener(windowKind::cad, QStringLiteral("CAD..."),
                         QStringLiteral("Open a CAD toolbox"), &mainWindow::slot_openCADView);
  actionResourceView =
      opener(windowKind::resource, QStringLiteral("Images..."),
             QStringLiteral("Open an image library viewer"), &mainWindow::slot_openResourceView);
  actionSheetView = opener(windowKind::sheet, QStringLiteral("Sheets..."),
                           QStringLiteral("Open a sheet editor"), &mainWindow::slot_openSheetView);
  actionTitleView = opener(windowKind::title, QStringLiteral("Titles..."),
                           QStringLiteral("Open a title editor"), &mainWindow::slot_openTitleView);
  actionDOFView = opener(windowKind::dof, QStringLiteral("DOFs..."),
                         QStringLiteral("Open a DOF editor (supports, releases, and springs)"),
                         &mainWindow::slot_openDOFView);
  actionNodeView = opener(windowKind::node, QStringLiteral("Nodes..."),
                          QStringLiteral("Open a node editor"), &mainWindow::slot_openNodeView);
  actionMaterialView =
      opener(windowKind::material, QStringLiteral("Materials..."),
             QStringLiteral("Open a material editor"), &mainWindow::slot_openMaterialView);
  actionASGView = opener(windowKind::asg, QStringLiteral("Cross-sections..."),
                         QStringLiteral("Open an advanced cross-section editor"),
                         &mainWindow::slot_openASGView);
  actionSectionTypeView =
      opener(windowKind::sectionType, QStringLiteral("Section types..."),
             QStringLiteral("Open a section-type editor"), &mainWindow::slot_openSectionTypeView);
  actionMemberView =
      opener(windowKind::member, QStringLiteral("Members..."),
             QStringLiteral("Open a member editor"), &mainWindow::slot_openMemberView);
  actionLoadcaseView =
      opener(windowKind::loadcase, QStringLiteral("Loadcases..."),
             QStringLiteral("Open a loadcase editor"), &mainWindow::slot_openLoadcaseView);
  actionNodeLoadView =
      opener(windowKind::nodeLoad, QStringLiteral("Node loads..."),
             QStringLiteral("Open a node-load editor"), &mainWindow::slot_openNodeLoadView);
  actionDistLoadView =
      opener(windowKind::distLoad, QStringLiteral("Member loads..."),
             QStringLiteral("Open a member load editor"), &mainWindow::slot_openDistLoadView);
  actionSettlementView =
      opener(windowKind::settlement, QStringLiteral("Settlements..."),
             QStringLiteral("Open a settlement editor"), &mainWindow::slot_openSettlementView);
  actionLOFView =
      opener(windowKind::lof, QStringLiteral("Lack of fit..."),
             QStringLiteral("Open a lack-of-fit editor"), &mainWindow::slot_openLOFView);
  actionThermalView =
      opener(windowKind::thermal, QStringLiteral("Thermal effects..."),
             QStringLiteral("Open a thermal effect editor"), &mainWindow::slot_openThermalView);
  actionSwaycaseView =
      opener(windowKind::swaycase, QStringLiteral("Swaycases..."),
             QStringLiteral("Open a swaycase editor"), &mainWindow::slot_openSwaycaseView);
  actionMasscaseView =
      opener(windowKind::masscase, QStringLiteral("Mass-cases..."),
             QStringLiteral("Open a mass-case editor"), &mainWindow::slot_openMasscaseView);
  actionNaturalModeView =
      opener(windowKind::naturalMode, QStringLiteral("Natural modes..."),
             QStringLiteral("Open a natural-mode editor"), &mainWindow::slot_openNaturalModeView);
  actionForcingView =
      opener(windowKind::forcing, QStringLiteral("Forced dynamics..."),
             QStringLiteral("Open a forced dynamics editor"), &mainWindow::slot_openForcingView);
  actionFootfallView =
      opener(windowKind::footfall, QStringLiteral("Footfall..."),
             QStringLiteral("Open a footfall editor"), &mainWindow::slot_openFootfallView);
  actionCombinationView =
      opener(windowKind::combination, QStringLiteral("Combinations..."),
             QStringLiteral("Open a combination editor"), &mainWindow::slot_openCombinationView);
  actionCameraView =
      opener(windowKind::camera, QStringLiteral("Cameras..."),
             QStringLiteral("Open a camera editor"), &mainWindow::slot_openCameraView);

  // The selection commands are the selection window's: connected when it
  // is made for the attached document.
  actionSelectionClear =
      make(blank, QStringLiteral("Clear"), QStringLiteral("Clear the selection (does not delete)"));
  actionSelectionAllFiltered =
      make(blank, QStringLiteral("All (filtered)"),
           QStringLiteral("Select everything (subject to the filter set in manipulation window)"));
  actionSelectionAllVisible =
      make(blank, QStringLiteral("All (visible)"),
           QStringLiteral("Select everything that is visible (subject to the filter set in "
                          "manipulation window)"));
  actionSelectionAutoSelectForCopying =
      make(blank, QStringLiteral("Auto-select for copying"),
           QStringLiteral("Automatically selects items necessary for the current selection to be "
                          "copied"));
  actionSelectionAutoSelectForDeletion =
      make(blank, QStringLiteral("Auto-select for deletion"),
           QStringLiteral("Automatically selects items necessary for the current selection to be "
                          "deleted"));
  // The list copies the pointers as they are at this moment, so the loop has to come after the
  // five assignments above.
  for (QAction *a : {actionSelectionClear, actionSelectionAllFiltered, actionSelectionAllVisible,
                     actionSelectionAutoSelectForCopying, actionSelectionAutoSelectForDeletion})
    awaiting(a);
  actionSelectionView = make(blank, QStringLiteral("Manipulate..."),
                             QStringLiteral("Open a selection manipulation window"));
  connect(actionSelectionView, &QAction::triggered, this, &mainWindow::slot_openSelectionView);
  // This action is built by hand, but it ends up as opener would leave it: connected, filed under
  // its kind and disabled. The registration matters because it lets the action be found by window
  // kind.
  openerActions[size_t(windowKind::selection)] = actionSelectionView;
  awaiting(actionSelectionView);

  actionResultView = opener(windowKind::resultStatics, QStringLiteral("Statics..."),
                            QStringLiteral("Open a results viewer for static analysis results"),
                            &mainWindow::slot_openResultView);
  actionResultNaturalModeView =
      opener(windowKind::resultNaturalMode, QStringLiteral("Natural modes..."),
             QStringLiteral("Open a results viewer"), &mainWindow::slot_openResultNaturalModeView);
  actionResultForcedDynamicView = opener(
      windowKind::resultForcedDynamic, QStringLiteral("Forced dynamics..."),
      QStringLiteral("Open a results viewer"), &mainWindow::slot_openResultForcedDynamicView);
  actionResultFootfallView =
      opener(windowKind::resultFootfall, QStringLiteral("Footfall..."),
             QStringLiteral("Open a results viewer"), &mainWindow::slot_openResultFootfallView);
  actionReportNew =
      opener(windowKind::report, QStringLiteral("Report manager..."),
             QStringLiteral("Print reports of data and results"), &mainWindow::slot_openReportNew);
  actionDisplaySettingsView = make(blank, QStringLiteral("Display settings..."),
                                   QStringLiteral("Open a display setting dialogue"));
  connect(actionDisplaySettingsView, &QAction::triggered, this,
          &mainWindow::slot_openDisplaySettingsView);
  // As with the selection window, the action is entered in openerActions by hand so that it can be
  // found by its kind.
  openerActions[size_t(windowKind::displaySettings)] = actionDisplaySettingsView;
  awaiting(actionDisplaySettingsView);

  actionAbout =
      make("", QStringLiteral("About"), QStringLiteral("Show the application's About box"));
  connect(actionAbout, &QAction::triggered, this, &mainWindow::slot_appAbout);
  actionAppHelp = make("", QStringLiteral("Manual..."), QStringLiteral("Open the PDF manual"));
  connect(actionAppHelp, &QAction::triggered, this, &mainWindow::slot_appHelp);

  // The camera chooser lists the cameras flagged U or V by name. Only a
  // person's choice (activated) moves the view: filling or re-sorting the
  // list never does.
  auto *cameraProxy = new QSortFilterProxyModel(this);
  // Without a document the proxy gets a null source, and the chooser is simply an empty list.
  setUpFlagProxy(cameraProxy, doc ? doc->cameraModel : nullptr, QStringLiteral("UV"));
  cameraCombo = new QComboBox(this);
  cameraCombo->setModel(cameraProxy);
  cameraCombo->setModelColumn(0);
  cameraCombo->setEditable(false);
  // A combo box that is not editable selects the first item of a filled model by itself. Setting
  // -1 undoes that, so the box does not name a camera the view is not following.
  cameraCombo->setCurrentIndex(-1);
  // Without focus the box does not take the keyboard away from the view or editor in use when
  // somebody picks a camera.
  cameraCombo->setFocusPolicy(Qt::NoFocus);
  // It starts empty: without this it keeps the width of no name at all.
  cameraCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cameraCombo->setToolTip(QStringLiteral("Choose a camera"));
  cameraCombo->setWhatsThis(QStringLiteral(
      "A camera can be chosen. If it is a static camera then the view will move to the positions "
      "set by that camera. If it is a dynamic camera then the view will move to its start "
      "position and the camera can be run by clicking on the film reel button to the right."));
  // The name is passed on, not the row, because rows in the filtered and sorted list do not match
  // rows in the camera table. slot_chooseCamera looks the camera up by that name. As textActivated
  // comes only from user interaction, the index set by showCameraOfView does not return here as a
  // choice.
  connect(cameraCombo, &QComboBox::textActivated, this, &mainWindow::slot_chooseCamera);
  actionCameraCombo = new QWidgetAction(this);
  // The action takes ownership of the combo box. There is just one such widget, so it can appear
  // in only one place at a time; createToolBars puts it in the camera bar.
  actionCameraCombo->setDefaultWidget(cameraCombo);

  actionRunCamera =
      make(":/action-video.png", QStringLiteral("Run camera"), QStringLiteral("Run camera"));
  actionRunCamera->setWhatsThis(QStringLiteral(
      "If a dynamic camera has been chosen in the menu to the left, then clicking on this will "
      "start it rolling. The speed of camera movement can be controlled by rotating the mouse "
      "wheel back and forth."));
  connect(actionRunCamera, &QAction::triggered, this, &mainWindow::slot_runCamera);
  actionPhotograph = make(":/action-photograph.png", QStringLiteral("Photograph"),
                          QStringLiteral("Create a static camera for the current scene"));
  actionPhotograph->setWhatsThis(QStringLiteral(
      "The current viewpoint will be captured and stored as a static camera (see the "
      "<strong>Edit - Cameras...</strong> menu) and recalled using the menu on the right."));
  connect(actionPhotograph, &QAction::triggered, this, &mainWindow::slot_photograph);
  actionSaveCameraFilm = make(":/action-video.png", QStringLiteral("Record camera..."),
                              QStringLiteral("Record camera to disc"));
  connect(actionSaveCameraFilm, &QAction::triggered, this, &mainWindow::slot_saveCameraFilm);

  // One row of the table of quick-edit commands. The member field holds the address of the
  // window's own pointer, so the loop below can store the new action in it. The strings are read
  // as Latin-1, so they must stay within that character set.
  struct quick_t {
    QAction **member;
    const char *icon;
    const char *text;
    const char *tip;
    const char *whatsThis;
    void (mainWindow::*slot)();
  };
  // To add a simple command, add a row here and place its action in createToolBars. A command that
  // depends on a callback also needs an entry in the disabling loop below and a line in
  // setQuickEdits.
  const quick_t quick[] = {
      {&actionMobileSelectionClear, ":/action-mobileSelectionClear.png", "Clear selection",
       "Clear selection and consolidate.", "Clear selection and consolidate.",
       &mainWindow::slot_mobileSelectionClear},
      {&actionMobileSelectionCopy, ":/action-mobileSelectionCopy.png", "Copy selected items",
       "Copy selected items.",
       "Copy selected items, including any required nodes and dependent "
       "loads.",
       &mainWindow::slot_mobileSelectionCopy},
      {&actionMobileAddNodes, ":/action-mobileAddNodes.png", "Add node",
       "Add node at same position as master node, or (0,0,0) if there is no master.",
       "Add node at same position as master node, or (0,0,0) if there is no master.",
       &mainWindow::slot_mobileAddNodes},
      {&actionMobileAddMembers, ":/action-mobileAddMembers.png", "Add members",
       "Add members between selected nodes, using any master member as a template",
       "Add members between selected nodes, using any master member as a template.",
       &mainWindow::slot_mobileAddMembers},
      {&actionMobileSplitMembers, ":/action-mobileSplitMembers.png", "Split members",
       "Split all selected members in half.", "Split all selected members in half.",
       &mainWindow::slot_mobileSplitMembers},
      {&actionMobilePolariseMembers, ":/action-mobilePolariseMembers.png", "Polarise members",
       "Polarise members relative to master node.",
       "Polarise members so as to point away from master node.",
       &mainWindow::slot_mobilePolariseMembers},
      {&actionMobileToggleMemberPins, ":/action-mobileToggleMemberPins.png", "Toggle member pins",
       "Toggles the pins on selected members at ends with selected nodes.",
       "Toggles the pins on selected members at ends with selected nodes.",
       &mainWindow::slot_mobileToggleMemberPins},
  };
  // Each round makes the action, connects it and writes it back through the row's member pointer.
  // Until its round has run, that window field is not set.
  for (const quick_t &q : quick) {
    QAction *a = make(q.icon, QString::fromLatin1(q.text), QString::fromLatin1(q.tip));
    a->setWhatsThis(QString::fromLatin1(q.whatsThis));
    // The slots take no argument, so Qt drops the checked flag that triggered() carries.
    connect(a, &QAction::triggered, this, q.slot);
    *q.member = a;
  }
  // These three work through callbacks in quickEdits and wait until setQuickEdits supplies them.
  // The other four call the document directly, so they are left enabled and their slots check for
  // a document.
  for (QAction *a : {actionMobileSelectionCopy, actionMobileAddMembers, actionMobileSplitMembers})
    awaiting(a);

  // One row for a tool button with a drop-down menu. It names the two window fields to fill, the
  // slot that builds the entries before the menu opens, and the slot that receives the chosen
  // entry.
  struct popup_t {
    QMenu **menu;
    QWidgetAction **action;
    void (mainWindow::*aboutToShow)();
    void (mainWindow::*chosen)(QAction *);
    const char *icon;
    const char *tip;
  };
  const popup_t popups[] = {
      {&popupSupports, &actionMobileSetSupports, &mainWindow::slot_popupSupportsAboutToShow,
       &mainWindow::slot_mobileSetSupports, ":/action-mobileNodeSupports.png",
       "Choose a support to apply it to all selected nodes."},
      {&popupSectionTypes, &actionMobileSetSectionTypes,
       &mainWindow::slot_popupSectionTypesAboutToShow, &mainWindow::slot_mobileSetSectionTypes,
       ":/action-mobileSectionTypes.png", "Choose a type to apply it to all selected members."},
      {&popupMemberAxes, &actionMobileSetMemberAxes, &mainWindow::slot_popupMemberAxesAboutToShow,
       &mainWindow::slot_mobileSetMemberAxes, ":/action-mobileMemberAxes.png",
       "Choose an axis to apply it to all selected members."},
  };
  for (const popup_t &p : popups) {
    auto *menu = new QMenu(this);
    // The entries are built anew at each opening, so the menu shows the tables as they are then
    // and nothing has to track changes in between.
    connect(menu, &QMenu::aboutToShow, this, p.aboutToShow);
    // The menu's own signal hands over whichever entry was chosen. One connection therefore serves
    // entries that are deleted and created again, and the entries need no connections of their
    // own.
    connect(menu, &QMenu::triggered, this, p.chosen);
    auto *button = new QToolButton(this);
    button->setIcon(QIcon(QString::fromLatin1(p.icon)));
    button->setMenu(menu);
    // With InstantPopup a press opens the menu at once; the button has no command of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(QString::fromLatin1(p.tip));
    button->setWhatsThis(QString::fromLatin1(p.tip));
    auto *action = new QWidgetAction(this);
    // The widget action now owns the button and passes its enabled state on to it. setQuickEdits
    // therefore only needs to enable the action, and the button follows.
    action->setDefaultWidget(button);
    action->setEnabled(false);
    *p.menu = menu;
    *p.action = action;
  }
}

// Places the actions in the order shown to the user. createActions must have run, because the
// action pointers are used here unchecked. A menu holds the same QAction object as a tool bar, so
// enabling or disabling Undo, for example, changes it in both places.
void mainWindow::createMenus() {
  menuFile = menuBar()->addMenu(QStringLiteral("&File"));
  menuFile->addActions({actionFileNew, actionFileOpen, actionFileMerge});
  menuFile->addSeparator();
  menuFile->addActions({actionFileSave, actionFileSaveAs});
  menuFile->addSeparator();
  menuFile->addActions({actionPrint, actionExportPDF, actionCaptureClipboard});
  menuFile->addSeparator();
  menuFile->addAction(actionSaveCameraFilm);
  menuFile->addSeparator();
  menuFile->addAction(actionExit);

  menuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
  menuEdit->addActions({actionTitleView, actionNodeView, actionMemberView, actionSectionTypeView,
                        actionDOFView, actionNodeLoadView, actionDistLoadView, actionSettlementView,
                        actionLOFView, actionThermalView});
  menuEdit->addSeparator();
  menuEdit->addActions({actionGroupView, actionLoadcaseView, actionSwaycaseView, actionMasscaseView,
                        actionNaturalModeView, actionForcingView, actionFootfallView,
                        actionCombinationView});
  menuEdit->addSeparator();
  menuEdit->addActions(
      {actionMaterialView, actionASGView, actionCameraView, actionResourceView, actionSheetView});
  menuEdit->addSeparator();
  menuEdit->addActions({actionExpressionView, actionStyleView, actionCADView});
  menuEdit->addSeparator();
  menuEdit->addAction(actionUndo);

  // This menu and the results menu are kept only in local variables: the menu bar owns them, and
  // the last use here is the tear-off loop below.
  QMenu *select = menuBar()->addMenu(QStringLiteral("&Select"));
  select->addAction(actionSelectionView);
  select->addSeparator();
  select->addActions({actionSelectionClear, actionSelectionAllVisible, actionSelectionAllFiltered,
                      actionSelectionAutoSelectForCopying, actionSelectionAutoSelectForDeletion});

  QMenu *results = menuBar()->addMenu(QStringLiteral("&Results"));
  results->addActions({actionResultView, actionResultNaturalModeView, actionResultForcedDynamicView,
                       actionResultFootfallView});

  menuReports = menuBar()->addMenu(QStringLiteral("Re&ports"));
  menuReports->addAction(actionReportNew);
  menuView = menuBar()->addMenu(QStringLiteral("&View"));
  menuView->addAction(actionDisplaySettingsView);
  menuBar()->addSeparator();
  menuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
  menuHelp->addActions({actionAbout, actionAppHelp});

  // A torn-off menu stays open as a small window of its own. A new menu has to be added to this
  // list to get the same behaviour.
  for (QMenu *m : {menuFile, menuEdit, select, results, menuReports, menuView, menuHelp})
    m->setTearOffEnabled(true);
}

// Builds the three tool bars from existing actions, so it too must run after createActions. The
// camera chooser and the three popup buttons are widget actions, for which the tool bar shows the
// widget itself.
void mainWindow::createToolBars() {
  toolBarEdit = addToolBar(QStringLiteral("Edit"));
  toolBarEdit->addAction(actionUndo);

  toolBarCamera = addToolBar(QStringLiteral("Camera"));
  toolBarCamera->addAction(actionPhotograph);
  // This text-only action serves as a label for the chooser beside it; disabling it keeps it from
  // being clicked like a command.
  toolBarCamera->addAction(QStringLiteral("Camera:"))->setEnabled(false);
  toolBarCamera->addAction(actionCameraCombo);
  toolBarCamera->addAction(actionRunCamera);

  toolBarMobile = addToolBar(QStringLiteral("Mobile"));
  toolBarMobile->addActions({actionMobileSelectionClear, actionMobileSelectionCopy});
  toolBarMobile->addSeparator();
  toolBarMobile->addActions({actionMobileAddNodes, actionMobileSetSupports});
  toolBarMobile->addSeparator();
  // Commands that act on members are grouped here, after the separators that set them apart from
  // the selection and node commands.
  toolBarMobile->addActions({actionMobileAddMembers, actionMobileSetMemberAxes,
                             actionMobileSetSectionTypes, actionMobileSplitMembers,
                             actionMobilePolariseMembers, actionMobileToggleMemberPins});
}

void mainWindow::createStatusBar() {
  auto *logo = new QLabel(this);
  // Scaling to a height keeps the proportions: a picture of 64 by 32 pixels would become 32 by 16.
  logo->setPixmap(
      QPixmap(QStringLiteral(":/lumbrix.png")).scaledToHeight(16, Qt::SmoothTransformation));
  // A permanent widget sits at the far end of the bar and is not covered by temporary messages,
  // unlike an ordinary status bar widget.
  statusBar()->addPermanentWidget(logo, 0);
  // No time limit is given, so the text stays until another message replaces it or the bar is
  // cleared.
  statusBar()->showMessage(QStringLiteral("Ready"));
}

// Shows the tool tip of the hovered action at the mouse pointer, because a QMenu does not show the
// tips of its entries by default. It relies on sender(), so it works only through a signal
// connection; called directly it finds no action and does nothing.
void mainWindow::slot_menuActionHover() {
  if (const auto *action = qobject_cast<QAction *>(sender()))
    QToolTip::showText(QCursor::pos(), action->toolTip());
}

// Shows a passing message for two seconds. While a notice is held the message is dropped, not
// queued, so routine messages cannot overwrite the notice.
void mainWindow::slot_statusMessage(const QString &text) {
  if (heldNotice.isEmpty())
    statusBar()->showMessage(text, 2000);
}

// Shows a notice without a time limit and remembers it in heldNotice, which makes
// slot_statusMessage hold back until that string is empty again. An empty text blanks the bar and
// releases the hold.
void mainWindow::slot_statusNotice(const QString &text) {
  statusBar()->showMessage(text);
  heldNotice = text;
  // A new notice starts unarmed, even if the one before it was already armed. The zero timer arms
  // it on a later pass of the event loop, after the current event is finished. It looks at
  // heldNotice again then, because the notice may have been emptied in the meantime. With the
  // window as context object, the timer does nothing once the window is gone.
  noticeArmed = false;
  // The click or key that brought it about is still being delivered.
  QTimer::singleShot(0, this, [this] { noticeArmed = !heldNotice.isEmpty(); });
}

// Brings the chooser into line with the current view without moving the view, since setting the
// index in code does not emit textActivated. It needs the combo box made in createActions.
void mainWindow::showCameraOfView() {
  // Which camera the current view follows: the item of that name, or none.
  const worldWidget *view = currentWorldWidget();
  // There may be no current view, no viewpoint or no camera; each of these ends as a null camera
  // and so as an empty chooser.
  const absCamera *camera = view && view->viewpoint() ? view->viewpoint()->camera() : nullptr;
  // The search covers only the listed cameras. For a camera whose flags keep it out of the list,
  // findText returns -1 and the box shows nothing, even though the view follows that camera. Case
  // counts: "Cam1" does not find "cam1".
  cameraCombo->setCurrentIndex(
      camera ? cameraCombo->findText(camera->name(), Qt::MatchExactly | Qt::MatchCaseSensitive)
             : -1);
}

// ---------------------------------------------------------------- quick edits

void mainWindow::setQuickEdits(const quickEdits_t &edits) {
  // The whole set is replaced, not merged, so a callback missing from the new set is lost and its
  // command is disabled again. Each action is enabled exactly when its callback is present; a set
  // holding only addMembers enables that command and disables the other five.
  quickEdits = edits;
  actionMobileSelectionCopy->setEnabled(bool(edits.selectionCopy));
  actionMobileAddMembers->setEnabled(bool(edits.addMembers));
  actionMobileSplitMembers->setEnabled(bool(edits.splitMembers));
  actionMobileSetSupports->setEnabled(bool(edits.setSupports));
  actionMobileSetSectionTypes->setEnabled(bool(edits.setSectionTypes));
  actionMobileSetMemberAxes->setEnabled(bool(edits.setMemberAxes));
}

// Fills a popup with the names of the table rows whose flags hold one of the letters, in sort-key
// order. The entries carry only text, and the slots for a choice pass that text on to identify the
// item.
void mainWindow::fillPopup(QMenu *popup, modelBaseclass_statics *table, const QString &letters) {
  // Clearing comes before the check for a table, so that without a document the popup is empty and
  // does not offer names from an earlier one.
  popup->clear();
  if (!table)
    return;
  // A temporary proxy is enough, since the names are copied into menu entries before it is
  // destroyed at the end of the function.
  QSortFilterProxyModel proxy;
  setUpFlagProxy(&proxy, table, letters);
  for (int row = 0, n = proxy.rowCount(); row < n; ++row) {
    const QString text = proxy.index(row, 0).data(Qt::DisplayRole).toString();
    // A row without a name is left out: its entry would be blank, and its text could not tell the
    // callback which item was meant.
    if (!text.isEmpty())
      popup->addAction(text);
  }
}

// Runs just before the menu opens. A row whose flags contain U, L or V is offered; one flagged
// only X is not.
void mainWindow::slot_popupSupportsAboutToShow() {
  fillPopup(popupSupports, doc ? doc->dofModel : nullptr, QStringLiteral("ULV"));
}

// Works like the supports popup but with a different letter set: here X admits a row and V alone
// does not.
void mainWindow::slot_popupSectionTypesAboutToShow() {
  fillPopup(popupSectionTypes, doc ? doc->sectionTypeModel : nullptr, QStringLiteral("ULX"));
}

// The choices are fixed and need no document. These texts are also the values handed to the
// setMemberAxes callback, so changing the wording changes what it receives. Without the clear, a
// second opening would show eight entries instead of four.
void mainWindow::slot_popupMemberAxesAboutToShow() {
  popupMemberAxes->clear();
  for (const char *axis : {"Node", "X", "Y", "Z"})
    popupMemberAxes->addAction(QString::fromLatin1(axis));
}

// The action stays enabled even with no document attached, so the check here is what makes the
// command do nothing in that case.
void mainWindow::slot_mobileSelectionClear() {
  if (doc)
    doc->slot_mobile_selectionClear();
}

// The command needs both a document and its callback. The callback is tested here as well as in
// setQuickEdits, so a direct call of the slot with none installed does nothing.
void mainWindow::slot_mobileSelectionCopy() {
  if (doc && quickEdits.selectionCopy)
    quickEdits.selectionCopy();
}

// Goes straight to the document and uses no callback, which is why setQuickEdits does not touch
// its action.
void mainWindow::slot_mobileAddNodes() {
  if (doc)
    doc->slot_mobile_addNodes();
}

void mainWindow::slot_mobileAddMembers() {
  if (doc && quickEdits.addMembers)
    quickEdits.addMembers();
}

void mainWindow::slot_mobileSplitMembers() {
  if (doc && quickEdits.splitMembers)
    quickEdits.splitMembers();
}

void mainWindow::slot_mobilePolariseMembers() {
  if (doc)
    doc->slot_mobile_polariseMembers();
}

void mainWindow::slot_mobileToggleMemberPins() {
  if (doc)
    doc->slot_mobile_toggleMemberPins();
}

// Receives the chosen entry from the menu's triggered signal and passes its text, the support's
// name as listed by fillPopup, to the callback. Finding the item by that name is left to the
// callback.
void mainWindow::slot_mobileSetSupports(QAction *action) {
  if (doc && action && quickEdits.setSupports)
    quickEdits.setSupports(action->text());
}

// Same path as for supports: the entry's text is the section type's name taken from the table.
void mainWindow::slot_mobileSetSectionTypes(QAction *action) {
  if (doc && action && quickEdits.setSectionTypes)
    quickEdits.setSectionTypes(action->text());
}

// The text passed on is one of the four fixed words from slot_popupMemberAxesAboutToShow, not a
// name from a table.
void mainWindow::slot_mobileSetMemberAxes(QAction *action) {
  if (doc && action && quickEdits.setMemberAxes)
    quickEdits.setMemberAxes(action->text());
}
