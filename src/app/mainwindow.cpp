#include "app/mainwindow.h"

#include "app/appglobals.h"
#include "app/heapsettle.h"
#include "app/windowfit.h"
#include "world/scene.h"
#include "document/document.h"
#include "entities/abssheet.h"
#include "models/boxowner.h"
#include "models/displaysettings.h"
#include "models/messagepresenter.h"
#include "models/modelcombination.h"
#include "models/modelnaturalmode.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelsheetshells.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <cmath>

namespace {
// Whether the object stands in a widget with an Undo of its own (the
// section drawing marks itself so).
bool withinOwnUndo(const QObject *object) {
  for (; object; object = object->parent())
    if (object->property("ownUndo").toBool())
      return true;
  return false;
}

// The enabled command of the menus, submenus included, that the keys
// trigger; null when none does.
QAction *menuCommand(const QList<QAction *> &entries, const QKeySequence &keys) {
  for (QAction *entry : entries) {
    if (!entry->isEnabled() || !entry->isVisible())
      continue;
    if (entry->menu()) {
      if (QAction *found = menuCommand(entry->menu()->actions(), keys))
        return found;
    } else if (entry->shortcuts().contains(keys)) {
      return entry;
    }
  }
  return nullptr;
}

const QString geometryKey = QStringLiteral("mainwindow/geometry");

// The display settings of a sheet, bound to the document's lists.
std::shared_ptr<QObject> newSettings(document *doc) {
  displaySettings::sources_t sources;
  if (doc)
    sources = worldSources(doc);
  return std::make_shared<displaySettings>(sources, doc != nullptr);
}

QPrinter *newSheetPrinter(QPrinter::OutputFormat format) {
  auto *p = new QPrinter(QPrinter::HighResolution);
  p->setOutputFormat(format);
  p->setResolution(600);
  p->setPageSize(QPageSize(QPageSize::A4));
  p->setPageOrientation(QPageLayout::Portrait);
  p->setColorMode(QPrinter::Color);
  p->setPrintRange(QPrinter::AllPages);
  return p;
}

displaySettings *settingsOf(const absSheet *sheet) {
  return sheet ? static_cast<displaySettings *>(sheet->settings.get()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- sheet tabs

sheetTab_t::sheetTab_t(document *doc, absSheet *s, QWidget *parent) : sheet(s) {
  page = new QScrollArea(parent);
  page->setWidgetResizable(true);
  if (!sheet->settings)
    sheet->settings = newSettings(doc);
  // The file keeps the sheet's settings: a person's change to them is a
  // change to the model. Tabs are made again for the same sheet.
  if (doc)
    QObject::connect(settingsOf(sheet), &displaySettings::signal_storedSettingsChanged, doc,
                     &document::slot_sheetViewChanged, Qt::UniqueConnection);
  // A viewpoint at no distance is the new one that the view places itself.
  viewpointKept =
      sheet->viewpoint() && double(sheet->viewpoint()->distance) >= std::ldexp(1.0, -40);
  if (!sheet->viewpoint())
    sheet->setViewpoint(std::make_shared<viewpoint_t>());
  thumbnail = QPixmap(mainWindow::thumbnailSide, mainWindow::thumbnailSide);
  thumbnail.fill(Qt::white);
  auto *inner = new QWidget(page);
  inner->setAttribute(Qt::WA_NoSystemBackground);
  inner->setAttribute(Qt::WA_OpaquePaintEvent);
  inner->setAutoFillBackground(false);
  world = new worldWidget(sheet->viewpoint().get(), settingsOf(sheet), true, inner);
  world->setPaper(sheet->paperWidth, sheet->paperHeight, sheet->name());
  world->setAttribute(Qt::WA_NoSystemBackground);
  world->setAttribute(Qt::WA_OpaquePaintEvent);
  world->thumbnailsEnabled = true;
  world->letterbox = true;
  auto *layout = new QGridLayout(inner);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(world, 0, 0);
  page->setWidget(inner);
  page->setAutoFillBackground(false);
  world->setAutoFillBackground(false);
}

// ---------------------------------------------------------------- construction

mainWindow::mainWindow(document *d, QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags) {
  installWindowFit();
  setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);
  setWhatsThis(QStringLiteral("This is the main window of ORMO-IV."));
  doc = d ? d : new document(nullptr);
  scene = new worldScene(doc, this);

  offscreenSheet = new absSheet(QString());
  offscreenSheet->position = -1;
  offscreenSheet->settings = newSettings(doc);
  offscreenSheet->setViewpoint(std::make_shared<viewpoint_t>());
  offscreenWorld =
      new worldWidget(offscreenSheet->viewpoint().get(), settingsOf(offscreenSheet), true, this);
  offscreenWorld->setAttribute(Qt::WA_NoSystemBackground);
  offscreenWorld->setAttribute(Qt::WA_OpaquePaintEvent);
  offscreenWorld->hide();
  offscreenWorld->detachDisplaySettings();
  scene->attach(offscreenWorld);
  connect(offscreenWorld, &worldWidget::signal_worldGenerateRender, this,
          &mainWindow::slot_viewWorked);
  // The load glyphs' triangles made for the last paint go with the heap's
  // free pages; a paint after the quiet makes them again.
  heapSettle::beforeTrim(this, [this] {
    for (worldWidget *view : findChildren<worldWidget *>()) {
      view->renderDetail.glyphs.releaseMade();
      view->renderDetail.selectedHeads.releaseMade();
    }
  });
  printer = newSheetPrinter(QPrinter::NativeFormat);
  pdfPrinter = newSheetPrinter(QPrinter::PdfFormat);

  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setWindowModified(false);
  setAcceptDrops(true);

  sheetTabs = new sheetTabWidget(this);
  sheetTabs->setMovable(true);
  sheetTabs->setDocumentMode(true);
  sheetTabs->tabBar()->setDocumentMode(true);
  sheetTabs->setIconSize(QSize(48, 48));
  sheetTabs->setTabPosition(QTabWidget::West);
  sheetTabs->setUsesScrollButtons(true);
  sheetTabs->tabBar()->setDrawBase(false);
  clearSheetTabs();
  setCentralWidget(sheetTabs);
  setMinimumSize(160, 128);

  chooseFileName = [this](fileDialog_t kind, const QString &caption, const QString &directory,
                          const QString &filter) {
    QWidget *owner = boxOwner(this);
    return kind == saveDialog ? QFileDialog::getSaveFileName(owner, caption, directory, filter)
                              : QFileDialog::getOpenFileName(owner, caption, directory, filter);
  };
  openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  runPrintDialog = [this](QPrinter *p) {
    // The page size is all there is to choose: one page, no file.
    QPrintDialog dialog(p, boxOwner(this));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
  };

  setCurrentFile(QString());
  createActions();
  createMenus();
  createToolBars();
  createStatusBar();
  installToolWindows(*this);

  const QByteArray geometry = QSettings().value(geometryKey).toByteArray();
  if (!geometry.isEmpty())
    restoreGeometry(geometry);
  setFocusProxy(sheetTabs);
  connect(qApp, &QApplication::focusChanged, this, &mainWindow::slot_focusChanged);
  qApp->installEventFilter(this);
  connect(this, &mainWindow::signal_forceRestoreFocus, this, &mainWindow::slot_restoreFocus,
          Qt::QueuedConnection);
}

mainWindow::~mainWindow() {
  // Closing hides the window after this body, and the focus then leaves it:
  // the application must not call back into what is no longer a main window.
  disconnect(qApp, &QApplication::focusChanged, this, &mainWindow::slot_focusChanged);
  qApp->removeEventFilter(this);
  clearSheetTabs();
  disconnectSheetSignals();
  closeDocumentWindows();
  notifyDocumentClosed();
  // The hidden view and its off-screen context go before the sheet that the
  // view draws.
  delete offscreenWorld;
  offscreenWorld = nullptr;
  delete offscreenSheet;
  delete printer;
  delete pdfPrinter;
  delete doc;
}

bool mainWindow::eventFilter(QObject *watched, QEvent *event) {
  if (noticeArmed &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)) {
    if (statusBar()->currentMessage() == heldNotice)
      statusBar()->clearMessage();
    heldNotice.clear();
    noticeArmed = false;
  }
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
    return QMainWindow::eventFilter(watched, event);
  const auto *key = static_cast<const QKeyEvent *>(event);
  const Qt::KeyboardModifiers held =
      key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
  const int k = key->key();
  const bool mnemonic = held == Qt::AltModifier &&
                        ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9));
  QWidget *window = static_cast<QWidget *>(watched)->window();
  // Undo from a tool window is the menu's Undo, as in the main window; a
  // field with typing of its own to take back keeps the key for that, and
  // so does a widget whose steps have an Undo of their own.
  if (key->matches(QKeySequence::Undo) && window != this && isWidgetWithin(window, this) &&
      window->windowType() != Qt::Popup && !window->isModal() && actionUndo &&
      actionUndo->isEnabled() && !withinOwnUndo(watched)) {
    const QLineEdit *line = qobject_cast<const QLineEdit *>(watched);
    if (const auto *combo = qobject_cast<const QComboBox *>(watched))
      line = combo->lineEdit();
    if (!(line && line->isUndoAvailable()) && !qobject_cast<const QTextEdit *>(watched) &&
        !qobject_cast<const QPlainTextEdit *>(watched)) {
      actionUndo->trigger();
      return true;
    }
  }
  // So do the menus' other keys (New, Open, Print), unless the widget with
  // the focus takes the key as its own: it answers the question that the
  // toolkit asks before a shortcut. The command runs once the key has been
  // dealt with, as New closes the window the key came from.
  if ((held & Qt::ControlModifier) && window != this && isWidgetWithin(window, this) &&
      window->windowType() != Qt::Popup && !window->isModal()) {
    QAction *command = menuCommand(menuBar()->actions(), QKeySequence(key->keyCombination()));
    if (command && command != actionUndo) {
      QKeyEvent own(QEvent::ShortcutOverride, k, key->modifiers(), key->text());
      own.ignore();
      QCoreApplication::sendEvent(watched, &own);
      if (!own.isAccepted()) {
        event->accept();
        QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
        return true;
      }
    }
  }
  // A key press arrives only when no shortcut of the tool window took it. An
  // open menu or list and a modal dialog keep their own letters.
  if (!mnemonic || window == this || !isWidgetWithin(window, this) ||
      window->windowType() == Qt::Popup || window->isModal())
    return QMainWindow::eventFilter(watched, event);
  for (QAction *entry : menuBar()->actions()) {
    if (!entry->menu() || !entry->isVisible() || !entry->isEnabled())
      continue;
    const QKeySequence letter = QKeySequence::mnemonic(entry->text());
    if (!letter.isEmpty() && letter[0].key() == Qt::Key(k)) {
      activateWindow();
      raise();
      menuBar()->setActiveAction(entry);
      // As the bar's own mnemonic opens it: with its first entry
      // highlighted, so that the same keys then choose the same entry.
      QMenu *menu = entry->menu();
      for (QAction *first : menu->actions())
        if (first->isVisible() && first->isEnabled() && !first->isSeparator()) {
          menu->setActiveAction(first);
          break;
        }
      break;
    }
  }
  return true;
}

// ---------------------------------------------------------------- document wiring

void mainWindow::attachDocument() {
  if (!doc)
    return;
  // Each New and Open attaches the same document again: one connection each.
  const auto once = Qt::UniqueConnection;
  connect(doc, &document::signal_modifiedStatusChanged, this, &QWidget::setWindowModified, once);
  connect(doc, &document::signal_openEditor, this, &mainWindow::slot_openEditor, once);
  connect(doc, &document::signal_openSelectionEditor, this, &mainWindow::slot_openSelectionEditor,
          once);
  connect(doc, &document::signal_sheetsChanged, this, &mainWindow::slot_sheetsChanged, once);
  connect(doc, &document::signal_openCalculator, this, &mainWindow::slot_openCalculator, once);
  connect(doc, &document::signal_worldStatustip, this, &mainWindow::slot_statusMessage, once);
  connect(doc, &document::signal_openReportWidget, this, &mainWindow::slot_openReportWidget, once);
  connect(doc, &document::signal_objectClickedReference, this,
          &mainWindow::slot_objectClickedReference, once);
  connect(doc, &document::signal_undoRecordChanged, this, &mainWindow::slot_undoRecordChanged,
          once);
  scene->setDocument(doc);
  documentAttached = true;
  createDocumentWindows();
  for (sheetTab_t &entry : sheetEntries)
    connectWorldWidget(entry.world);
  slot_undoRecordChanged();
}

void mainWindow::closeDocumentWindows() {
  documentAttached = false;
  if (!doc)
    return;
  disconnect(doc, nullptr, this, nullptr);
  disconnect(this, nullptr, doc, nullptr);
  for (sheetTab_t &entry : sheetEntries) {
    disconnect(doc, nullptr, entry.world, nullptr);
    disconnect(entry.world, nullptr, doc, nullptr);
  }
  if (selectionWindow) {
    disconnect(selectionWindow, nullptr, doc, nullptr);
    disconnect(doc, nullptr, selectionWindow, nullptr);
    selectionWindow->close();
    delete selectionWindow;
  }
  if (displaySettingsWindow) {
    displaySettingsWindow->close();
    delete displaySettingsWindow;
  }
}

void mainWindow::notifyDocumentClosed() {
  emit signal_documentClosed();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

void mainWindow::setCurrentFile(const QString &name) {
  currentFile = name;
  if (name != currentFileStamp.path)
    currentFileStamp = fileStamp_t();
  setWindowModified(false);
  QString shown = QStringLiteral("untitled.ormo");
  if (!name.isEmpty()) {
    const QFileInfo info(name);
    shown = info.fileName();
    modelDirectory = info.absolutePath();
  }
  if (!QDir(modelDirectory).exists())
    modelDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (doc) {
    const QString oldTitle = doc->fileTitle;
    doc->setFileName(name);
    shown = doc->fileTitle;
    retitleWindows(oldTitle, shown);
  }
  setWindowTitle(QStringLiteral("%1 [*] - %2").arg(shown, appName));
}

void mainWindow::retitleWindows(const QString &oldTitle, const QString &newTitle) {
  if (oldTitle.isEmpty() || oldTitle == newTitle)
    return;
  const QString from = QLatin1Char('(') + oldTitle + QLatin1Char(')');
  const QString to = QLatin1Char('(') + newTitle + QLatin1Char(')');
  QList<QWidget *> windows = viewers;
  for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    if (w->isWindow() && !windows.contains(w))
      windows << w;
  for (QWidget *w : std::as_const(windows)) {
    QString title = w->windowTitle();
    const int at = title.indexOf(from);
    if (at >= 0)
      w->setWindowTitle(title.replace(at, from.size(), to));
  }
}

QString mainWindow::dialogStart(bool withName) const {
  if (currentFile.isEmpty())
    return dialogFolder(modelDirectory);
  return withName ? currentFile : dialogFolder(QFileInfo(currentFile).absolutePath());
}

void mainWindow::ensureSheet() {
  if (!doc || !doc->sheetModel || doc->sheetModel->count() > 0)
    return;
  const bool wasModified = doc->modified;
  const bool couldUndo = doc->canUndo();
  doc->sheetModel->createUntyped(QStringLiteral("Untitled"));
  if (!couldUndo)
    doc->clearUndo();
  if (!wasModified)
    doc->clearModified();
}

void mainWindow::regenerateViews() {
  for (sheetTab_t &entry : sheetEntries)
    entry.world->slot_forceRegenerate();
}

// ---------------------------------------------------------------- undo and status

void mainWindow::slot_undoRecordChanged() {
  if (doc)
    actionUndo->setEnabled(doc->canUndo());
}

void mainWindow::slot_undo() {
  if (doc)
    doc->undo();
}

// ---------------------------------------------------------------- events

void mainWindow::customEvent(QEvent *event) {
  if (int(event->type()) != event_forceLoadFile::eventType)
    return;
  const QString name = static_cast<event_forceLoadFile *>(event)->fileName;
  if (name.isEmpty())
    slot_fileNew();
  else
    loadOrMergeFile(name, false);
}

void mainWindow::closeEvent(QCloseEvent *event) {
  if (!askToSave()) {
    event->ignore();
    return;
  }
  QSettings().setValue(geometryKey, saveGeometry());
  disconnect(sheetTabs, &QTabWidget::currentChanged, this, nullptr);
  closeDocumentWindows();
  emit signal_closed();
  event->accept();
}

void mainWindow::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void mainWindow::dropEvent(QDropEvent *event) {
  slot_importDrop(event);
}

// ---------------------------------------------------------------- help

QString mainWindow::manualPath() {
  return QDir(QCoreApplication::applicationDirPath())
      .absoluteFilePath(QStringLiteral("docs/manual.pdf"));
}

QString mainWindow::aboutText() const {
  QString text = QStringLiteral("<p><img src=\":/logo.png\" width=290 height=92></p><p>A 3D "
                                "elastic structural analysis program.</p>");
  text += QStringLiteral("<p>%1 %2</p>")
              .arg(versionString, QStringLiteral("Copyright %1").arg(organisationName));
  text += QStringLiteral("<hr><p>Detected OpenGL version: %1</p>").arg(openGLVersionText);
  text += QStringLiteral("<div style=\"float:left\"><a href=\"https://www.%1/\"><img "
                         "src=\":/lumbrix.png\" width=160 height=40></a></div>"
                         "<div style=\"float:left\"><p align=\"center\">Click on the logo to "
                         "go to the Lumbrix website.</p></div>")
              .arg(organisationDomain);
  return text;
}

void mainWindow::slot_appAbout() {
  messagePresenter::instance().show(messagePresenter::information,
                                    QStringLiteral("About %1").arg(appName), aboutText(),
                                    messagePresenter::buttonsOk, messagePresenter::answerOk, this);
}

void mainWindow::slot_appHelp() {
  const QString path = manualPath();
  // The desktop's opener may fail only after it said yes: a missing
  // manual is reported without asking it.
  if (!QFileInfo::exists(path)) {
    messagePresenter::warn(QStringLiteral("The manual cannot be found: %1 is missing.")
                               .arg(QDir::toNativeSeparators(path).toHtmlEscaped()),
                           appName);
    return;
  }
  if (!openUrl(QUrl::fromLocalFile(path)))
    messagePresenter::warn(
        QStringLiteral("A PDF reader, such as Adobe Acrobat Reader, is required for the manual."),
        appName);
}

#include "moc_mainwindow.cpp"
