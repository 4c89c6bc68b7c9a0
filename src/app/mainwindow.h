#pragma once
// The main window: the one document for the life of the program, a tab with
// a live 3D view per drawing sheet, a hidden view that renders sheets off
// screen (thumbnails), the commands with their menus and tool bars, the tool
// windows it opens and keeps, and what clicks in the 3D views do.

#include "app/toolwindows.h"
#include "fileformat/filestamp.h"

#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTabWidget>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QDropEvent;
class QMenu;
class QPrinter;
class QScrollArea;
class QToolBar;
class QWidgetAction;
class absSheet;
class displaySettings;
class document;
class widgetReport;
class worldScene;
class worldWidget;

class sheetTabWidget : public QTabWidget {
  Q_OBJECT
public:
  explicit sheetTabWidget(QWidget *parent = nullptr) : QTabWidget(parent) {}
};

// One tab: the sheet shown, its page and its 3D view.
struct sheetTab_t {
  sheetTab_t(document *doc, absSheet *sheet, QWidget *parent);
  absSheet *sheet;
  QScrollArea *page;
  worldWidget *world;
  QPixmap thumbnail;
  // The sheet came with a viewpoint (read from a file, or kept while its
  // tab was made again): its view opens on it rather than fitted.
  bool viewpointKept = false;
};

class mainWindow : public QMainWindow {
  Q_OBJECT
public:
  // Posted once by start-up: opens the named file, or starts a new model
  // when the name is empty.
  class event_forceLoadFile : public QEvent {
  public:
    enum { eventType = 1000 };
    explicit event_forceLoadFile(const QString &name)
        : QEvent(QEvent::Type(eventType)), fileName(name) {}
    QString fileName;
  };

  enum fileDialog_t { openDialog, mergeDialog, saveDialog };
  static constexpr int thumbnailSide = 88;

  explicit mainWindow(document *doc = nullptr, QWidget *parent = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());
  ~mainWindow() override;
  QSize sizeHint() const override { return QSize(720, 480); }

  document *doc;
  sheetTabWidget *sheetTabs;
  std::vector<sheetTab_t> sheetEntries;
  absSheet *offscreenSheet;
  worldWidget *offscreenWorld;
  QWidget *currentSheetPage = nullptr;
  QString currentFile;
  // What the current file held when this window last read or wrote it: Save
  // asks before it overwrites what someone else has written there since.
  fileStamp_t currentFileStamp;
  // The printer of Print... and the PDF printer of Export PDF...: A4,
  // portrait, 600 dots per inch, colour.
  QPrinter *printer = nullptr;
  QPrinter *pdfPrinter = nullptr;
  // The file of the last recorded film; empty at start.
  QString lastFilmFile;

  // ------------------------------------------------------------ commands
  QAction *actionFileNew, *actionFileOpen, *actionFileMerge, *actionFileSave, *actionFileSaveAs;
  QAction *actionExit, *actionPrint, *actionExportPDF, *actionCaptureClipboard, *actionUndo;
  QAction *actionGroupView, *actionStyleView, *actionExpressionView, *actionCADView;
  QAction *actionResourceView, *actionSheetView, *actionTitleView, *actionDOFView;
  QAction *actionNodeView, *actionMaterialView, *actionASGView, *actionSectionTypeView;
  QAction *actionMemberView, *actionLoadcaseView, *actionNodeLoadView, *actionDistLoadView;
  QAction *actionSettlementView, *actionLOFView, *actionThermalView, *actionSwaycaseView;
  QAction *actionMasscaseView, *actionNaturalModeView, *actionForcingView, *actionFootfallView;
  QAction *actionCombinationView, *actionCameraView;
  QAction *actionSelectionClear, *actionSelectionAllFiltered, *actionSelectionAllVisible;
  QAction *actionSelectionAutoSelectForCopying, *actionSelectionAutoSelectForDeletion;
  QAction *actionSelectionView;
  QAction *actionResultView, *actionResultNaturalModeView, *actionResultForcedDynamicView;
  QAction *actionResultFootfallView, *actionReportNew, *actionDisplaySettingsView;
  QAction *actionAbout, *actionAppHelp;
  QComboBox *cameraCombo;
  QWidgetAction *actionCameraCombo;
  QAction *actionRunCamera, *actionPhotograph, *actionSaveCameraFilm;
  QAction *actionMobileSelectionClear, *actionMobileSelectionCopy, *actionMobileAddNodes;
  QAction *actionMobileAddMembers, *actionMobileSplitMembers, *actionMobilePolariseMembers;
  QAction *actionMobileToggleMemberPins;
  QMenu *popupSupports, *popupSectionTypes, *popupMemberAxes;
  QWidgetAction *actionMobileSetSupports, *actionMobileSetSectionTypes, *actionMobileSetMemberAxes;
  QMenu *menuFile, *menuEdit, *menuReports, *menuView, *menuHelp;
  QToolBar *toolBarEdit, *toolBarCamera, *toolBarMobile;

  // The quick edits whose work lives above the shell (copying, adding and
  // splitting members, setting supports, section types and member axes):
  // installed with `setQuickEdits`, which enables their commands.
  struct quickEdits_t {
    std::function<void()> selectionCopy, addMembers, splitMembers;
    std::function<void(const QString &)> setSupports, setSectionTypes, setMemberAxes;
  };
  void setQuickEdits(const quickEdits_t &edits);

  // ------------------------------------------------------------ tool windows
  // Installs the factory of a window kind and enables its command.
  void setOpener(windowKind kind, windowFactory_t factory);
  bool hasOpener(windowKind kind) const;
  void setCalculatorOpener(calculatorFactory_t factory);
  // The services every tool window answers (see toolwindows.h).
  toolWindowServices_t windowServices;
  // The command that opens a window kind, or null.
  QAction *openerAction(windowKind kind) const;

  // The one intersection snapper, made by the layer that owns it: it is
  // wired to every sheet's 3D view before anything else hears the view's
  // picks, so that every receiver sees the snap it rewrote.
  QObject *snapper = nullptr;
  std::function<void(worldWidget *view)> connectSnapper;

  // Every registered tool window, in the order of registration.
  QList<QWidget *> viewers;
  // The field of a registered window that gets the focus back after the
  // user has worked in a 3D view, and its window; null when none.
  QPointer<QWidget> focusField;
  QPointer<QWidget> focusViewer;
  // Made once per attached document by their installed factories.
  QPointer<QWidget> displaySettingsWindow;
  QPointer<QWidget> selectionWindow;

  // Wires a new window to the document, the status bar, the close signals
  // and the sheets' views, makes it delete itself when closed, shows it and
  // records it.
  QWidget *registerViewer(QWidget *window);
  void recordViewer(QWidget *window);
  // Builds, registers and returns a window of the kind; null when no
  // factory is installed.
  QWidget *openWindow(windowKind kind);

  // The file dialog and the desktop, replaceable so that the commands run
  // without a person at the screen.
  std::function<QString(fileDialog_t kind, const QString &caption, const QString &directory,
                        const QString &filter)>
      chooseFileName;
  std::function<bool(const QUrl &url)> openUrl;
  // The print dialog on the printer: true when the person accepted it.
  std::function<bool(QPrinter *printer)> runPrintDialog;

  worldWidget *currentWorldWidget() const;
  // The pixel size of the current sheet's view, or (-1, -1) without one:
  // the aspect printed sheets without a paper size take.
  QSize currentWorldSize() const;
  // The sheet a view of a tab shows; null for any other view.
  absSheet *sheetOf(const worldWidget *view) const;
  // The size a picture of the view takes: the view's size, reduced to its
  // sheet's paper aspect when the sheet has a paper size.
  QSize sheetSize(const worldWidget *view) const;
  // Prints the current view's sheet on the page template onto the printer.
  // False, after telling the person why, when nothing was printed.
  bool printSheet(QPrinter *printer);
  // The scene that answers every 3D view of the window.
  worldScene *worldViewScene() const { return scene; }
  displaySettings *currentDisplaySettings() const;
  void setCurrentFile(const QString &name);

  bool askToSave();
  bool saveFile(QString &name);
  bool loadOrMergeFile(const QString &name, bool merge);
  void attachDocument();
  void closeDocumentWindows();
  void notifyDocumentClosed();

  void clearSheetTabs();
  void connectWorldWidget(worldWidget *view);
  void disconnectWorldWidget(worldWidget *view);
  void drawThumbnailIcon(int tab, const QPixmap &thumbnail);
  // The absolute path of the manual beside the program.
  static QString manualPath();
  QString aboutText() const;

signals:
  void signal_closed();
  void signal_documentClosed();
  void signal_displaySettingsChosen(displaySettings *settings);
  void signal_forceRestoreFocus();
  // A sheet's 3D view has been made and wired to the document.
  void signal_worldWidgetAdded(worldWidget *view);

public slots:
  void slot_sheetsChanged();
  void slot_sheetChanged(int);
  void slot_setSheet(int index);
  void slot_sheetMoved(int, int);
  void slot_newThumbnail(const worldWidget *view);
  // A view compiles its lists or paints: on a large model the heap settles
  // after (a paint's driver memory stays in the heap until then).
  void slot_viewWorked();
  void slot_fileNew();
  void slot_fileOpen();
  void slot_fileMerge();
  bool slot_fileSave();
  bool slot_fileSaveAs();
  void slot_appAbout();
  void slot_appHelp();
  void slot_undoRecordChanged();
  void slot_undo();
  void slot_importDrop(QDropEvent *event);
  // A message for a moment; none while a notice is held.
  void slot_statusMessage(const QString &text);
  // A message held until the next click or key.
  void slot_statusNotice(const QString &text);
  bool slot_openPrintDialogue();
  bool slot_exportPDF();
  void slot_captureClipboard();
  void slot_chooseCamera(const QString &name);
  void slot_runCamera();
  void slot_photograph();
  void slot_saveCameraFilm();

  // Openers, one per window kind.
  bool slot_openTitleView();
  QWidget *slot_openExpressionView();
  QWidget *slot_openCADView();
  QWidget *slot_openResourceView();
  QWidget *slot_openGroupView();
  QWidget *slot_openStyleView();
  QWidget *slot_openSheetView();
  QWidget *slot_openDOFView();
  QWidget *slot_openNodeView();
  QWidget *slot_openMaterialView();
  QWidget *slot_openSectionLibraryView();
  QWidget *slot_openASGView();
  QWidget *slot_openSectionTypeView();
  QWidget *slot_openMemberView();
  QWidget *slot_openLoadcaseView();
  QWidget *slot_openNodeLoadView();
  QWidget *slot_openDistLoadView();
  QWidget *slot_openSettlementView();
  QWidget *slot_openLOFView();
  QWidget *slot_openThermalView();
  QWidget *slot_openSwaycaseView();
  QWidget *slot_openMasscaseView();
  QWidget *slot_openNaturalModeView();
  QWidget *slot_openForcingView();
  QWidget *slot_openFootfallView();
  QWidget *slot_openCombinationView();
  bool slot_openAnalyseView();
  QWidget *slot_openResultView();
  QWidget *slot_openResultNaturalModeView();
  QWidget *slot_openResultForcedDynamicView();
  QWidget *slot_openResultFootfallView();
  bool slot_openReportNew();
  bool slot_openSelectionView();
  bool slot_openDisplaySettingsView();
  QWidget *slot_openCameraView();
  QWidget *slot_openBrick8View();
  QWidget *slot_openCalculator(QString link, modelBaseclass_statics *model, abstractEntity *entity,
                               int column, double value);
  void slot_openRunCheck();
  // Supplies the document's report window: a new one with that title,
  // child of this window, unshown (the caller fills and shows it).
  void slot_openReportWidget(const QString &title, widgetReport **window);
  void slot_openEditor(abstractEntity *entity);
  void slot_openSelectionEditor(uint page);

  void slot_focusChanged(QWidget *old, QWidget *now);
  void slot_checkForPersistentFocus();
  void slot_restoreFocus();
  void slot_viewerDestroyed(QObject *window);
  void slot_objectClickedReference(const mouseClicked_t *click, const nearestObject_t *nearest);

  void slot_menuActionHover();
  void slot_popupSupportsAboutToShow();
  void slot_popupSectionTypesAboutToShow();
  void slot_popupMemberAxesAboutToShow();
  void slot_mobileSelectionClear();
  void slot_mobileSelectionCopy();
  void slot_mobileAddNodes();
  void slot_mobileSetSupports(QAction *action);
  void slot_mobileAddMembers();
  void slot_mobileSetSectionTypes(QAction *action);
  void slot_mobileSetMemberAxes(QAction *action);
  void slot_mobileSplitMembers();
  void slot_mobilePolariseMembers();
  void slot_mobileToggleMemberPins();

  // A menu mnemonic (Alt and a letter) pressed in one of this window's tool
  // windows opens that menu here instead of typing into a field.
  bool eventFilter(QObject *watched, QEvent *event) override;

protected:
  void customEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void createActions();
  void createMenus();
  void createToolBars();
  void createStatusBar();
  // Builds the window of the kind and its per-document wiring, when a
  // factory is installed and the window does not exist yet.
  void createDocumentWindows();
  void connectSelectionWindow(worldWidget *view);
  // Fills a quick-edit popup with the names of a table that the flag
  // filter admits, sorted by name.
  void fillPopup(QMenu *popup, modelBaseclass_statics *table, const QString &letters);
  void showCameraOfView();
  // Where a file dialog opens: the current file (a dialog that reads a file
  // only its folder, so that nothing is chosen yet), else the model folder
  // or the nearest folder above it that exists (a missing folder would be
  // offered as the file's name).
  QString dialogStart(bool withName = true) const;
  void keepReportsWithWindow();
  // The open windows name the document's file in their titles: a new name
  // replaces the old one there.
  void retitleWindows(const QString &oldTitle, const QString &newTitle);
  // A model needs a sheet to be seen: one named "Untitled" joins a model
  // that has none, without counting as a change.
  void ensureSheet();
  void regenerateViews();
  void connectSheetSignals();
  void disconnectSheetSignals();

  worldScene *scene;
  std::array<windowFactory_t, size_t(windowKind::count)> openers;
  // The notice the status bar holds, and whether the next click or key
  // (not the one that brought it about) lets it go.
  QString heldNotice;
  bool noticeArmed = false;
  std::array<QAction *, size_t(windowKind::count)> openerActions{};
  calculatorFactory_t calculatorOpener;
  quickEdits_t quickEdits;
  bool documentAttached = false;
};
