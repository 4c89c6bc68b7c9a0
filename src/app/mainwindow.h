#pragma once
// The main window: the one document for the life of the program, a tab with
// a live 3D view per drawing sheet, a hidden view that renders sheets off
// screen (thumbnails), and the file, undo and help commands.

#include <QEvent>
#include <QMainWindow>
#include <QPixmap>
#include <QString>
#include <QTabWidget>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDropEvent;
class QScrollArea;
class absSheet;
class displaySettings;
class document;
class offscreenRenderer;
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

  QAction *actionNew, *actionOpen, *actionMerge, *actionSave, *actionSaveAs, *actionExit;
  QAction *actionUndo, *actionAbout, *actionManual;

  // The file dialog and the desktop, replaceable so that the commands run
  // without a person at the screen.
  std::function<QString(fileDialog_t kind, const QString &caption, const QString &directory,
                        const QString &filter)>
      chooseFileName;
  std::function<bool(const QUrl &url)> openUrl;

  worldWidget *currentWorldWidget() const;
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
  // A 3D view was connected to the document (also one made later).
  void signal_worldViewConnected(worldWidget *view);

public slots:
  void slot_sheetsChanged();
  void slot_sheetChanged(int);
  void slot_setSheet(int index);
  void slot_sheetMoved(int, int);
  void slot_newThumbnail(const worldWidget *view);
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
  void slot_statusMessage(const QString &text);

protected:
  void customEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void createActions();
  void createMenus();
  // A model needs a sheet to be seen: one named "Untitled" joins a model
  // that has none, without counting as a change.
  void ensureSheet();
  void regenerateViews();
  void connectSheetSignals();
  void disconnectSheetSignals();

  worldScene *scene;
  std::unique_ptr<offscreenRenderer> offscreen;
};
