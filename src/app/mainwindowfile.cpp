// The file commands of the main window: new, open, merge, save, save as
// and files dropped on the window.

#include "app/appglobals.h"
#include "app/heapsettle.h"
#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "fileformat/filestamp.h"
#include "fileformat/resultelements.h"
#include "models/messagepresenter.h"
#include "world/worldwidget.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QStatusBar>
#include <algorithm>

namespace {
const QString openFilter =
    QStringLiteral("ORMO (*.ormo);;ORMO-M Transfer (*.ormox);;RISC OS ORMO-III (*.b87);;All "
                   "files (*.*)");
const QString mergeFilter = QStringLiteral("ORMO-IV (*.ormo);;All files (*.*)");
const QString saveFilter = QStringLiteral("ORMO-IV (*.ormo);;ORMO-M Transfer (*.ormox)");

void catchUp() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}
} // namespace

bool mainWindow::askToSave() {
  // A save that leaves the model marked (a transfer file, which cannot hold
  // everything and has said what it left out) has not kept the work: the
  // question comes again rather than letting the command discard it.
  while (doc && doc->modified) {
    switch (messagePresenter::instance().show(
        messagePresenter::warning, appName,
        QStringLiteral("The document has been modified.\nDo you want to save your changes?"),
        messagePresenter::buttonsSaveDiscardCancel, messagePresenter::answerCancel, this)) {
    case messagePresenter::answerYes:
      if (!slot_fileSave())
        return false;
      break;
    case messagePresenter::answerNo:
      return true;
    default:
      return false;
    }
  }
  return true;
}

void mainWindow::keepReportsWithWindow() {
  // The reader's reports (the Import report) belong to this window, so that
  // they are minimised with it.
  connect(doc, &document::signal_openReportWidget, this, &mainWindow::slot_openReportWidget,
          Qt::UniqueConnection);
}

void mainWindow::slot_fileNew() {
  if (!askToSave())
    return;
  clearSheetTabs();
  notifyDocumentClosed();
  if (!doc)
    doc = new document(nullptr);
  closeDocumentWindows();
  doc->reset();
  doc->newFromDefault();
  ensureSheet();
  setWindowModified(false);
  setCurrentFile(QString());
  attachDocument();
  slot_sheetsChanged();
  slot_setSheet(0);
  for (sheetTab_t &entry : sheetEntries) {
    entry.world->slot_viewReset(false);
    entry.world->slot_forceRegenerate();
  }
  // The model before has gone.
  heapSettle::request();
}

void mainWindow::slot_fileOpen() {
  if (!askToSave())
    return;
  const QString name =
      chooseFileName(openDialog, QStringLiteral("Open file"), dialogStart(false), openFilter);
  if (name.isEmpty())
    return;
  loadOrMergeFile(name, false);
}

void mainWindow::slot_fileMerge() {
  const QString name =
      chooseFileName(mergeDialog, QStringLiteral("Merge file"), dialogStart(false), mergeFilter);
  if (!name.isEmpty())
    loadOrMergeFile(name, true);
}

bool mainWindow::loadOrMergeFile(const QString &name, bool merge) {
  const bool transfer = name.endsWith(QLatin1String(".ormox"));
  const bool legacy = name.endsWith(QLatin1String(".b87")) || name.endsWith(QLatin1String(",b87"));
  const bool native = !transfer && !legacy;
  QFile file(name);
  if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    messagePresenter::warn(QStringLiteral("Cannot read file"), appName);
    return false;
  }
  bool ok;
  fileStamp_t stamp;
  if (merge && doc) {
    if (!native) {
      messagePresenter::warn(QStringLiteral("Cannot merge non-native files"), appName);
      return false;
    }
    catchUp();
    closeDocumentWindows();
    keepReportsWithWindow();
    ok = doc->mergeFile(&file, true);
  } else {
    merge = false;
    clearSheetTabs();
    // Whichever way the file came (Open, a drop, the command line), what
    // told of the model it replaces (its reports) goes with that model.
    notifyDocumentClosed();
    if (!doc)
      doc = new document(nullptr);
    catchUp();
    closeDocumentWindows();
    keepReportsWithWindow();
    // The bytes this read takes, for a later Save to compare the file with.
    stamp = stampOfFile(file);
    ok = doc->loadFile(&file, native);
    ensureSheet();
  }
  attachDocument();
  file.close();
  slot_sheetsChanged();
  slot_setSheet(0);
  if (ok) {
    if (merge) {
      slot_statusMessage(QStringLiteral("File merged"));
    } else {
      setCurrentFile(name);
      currentFileStamp = stamp;
      slot_statusMessage(QStringLiteral("File loaded"));
    }
    // A sheet opens on the viewpoint saved with it; one without (an import
    // has none) is fitted to the structure as it is computed.
    entityUpdater().flushPendingUpdates();
    for (sheetTab_t &entry : sheetEntries) {
      if (!merge && !entry.viewpointKept)
        entry.world->slot_viewReset(true);
      entry.world->slot_forceRegenerate();
    }
  } else if (!merge) {
    // The document is a new model now; naming the failed file in the title
    // would let Save overwrite it.
    setCurrentFile(QString());
  }
  setWindowModified(doc->modified);
  // The read's buffers have gone, and on an open the model before.
  heapSettle::request();
  return true;
}

bool mainWindow::slot_fileSave() {
  if (currentFile.isEmpty())
    return slot_fileSaveAs();
  // What someone else wrote to the file since this window read or wrote it
  // is not overwritten without a question. A file removed meanwhile holds
  // nothing to lose: the save writes it again.
  if (currentFileStamp.path == currentFile &&
      compareWithDisk(currentFileStamp) == fileOnDisk_t::changed)
    switch (messagePresenter::instance().show(
        messagePresenter::warning, appName,
        QStringLiteral("The file %1 has been changed on disk since it was opened or last saved "
                       "here.\nDo you want to overwrite it with this model? (Yes overwrites "
                       "those changes; No saves the model under another name.)")
            .arg(QDir::toNativeSeparators(currentFile)),
        messagePresenter::buttonsYesNoCancel, messagePresenter::answerCancel, this)) {
    case messagePresenter::answerYes:
      break;
    case messagePresenter::answerNo:
      return slot_fileSaveAs();
    default:
      return false;
    }
  QString name = currentFile;
  return saveFile(name);
}

bool mainWindow::slot_fileSaveAs() {
  QString name = chooseFileName(saveDialog, QStringLiteral("Save file"), dialogStart(), saveFilter);
  if (name.isEmpty())
    return false;
  return saveFile(name);
}

bool mainWindow::saveFile(QString &name) {
  if (!doc)
    return false;
  // A file holds finished drawing objects only: the construction under way
  // ends first (the service leaves every other window alone).
  if (windowServices.startEdit)
    for (QWidget *w : std::as_const(viewers))
      windowServices.startEdit(w, nullptr);
  if (name.endsWith(QLatin1String(".ormox"), Qt::CaseInsensitive)) {
    if (!document::foreignFileHooks.exportTransfer) {
      messagePresenter::warn(QStringLiteral("This version cannot write transfer files."), appName);
      return false;
    }
    // The export leaves the current file, the title and the modified mark
    // alone; it has said why when it could not write the file.
    catchUp();
    QFile file(name);
    if (!document::foreignFileHooks.exportTransfer(doc, &file))
      return false;
    if (name == currentFile)
      currentFileStamp = stampOfFile(name);
    slot_statusMessage(QStringLiteral("File exported"));
    return true;
  }
  if (!name.endsWith(QLatin1String(".ormo"), Qt::CaseInsensitive))
    name += QLatin1String(".ormo");
  bool withResults = false;
  // The file keeps no results of forcings and footfall cases: the save says
  // which will be missing from it.
  const ptrarray<abstractEntity> notKept = casesWithResultsNotKept(*doc);
  QString notKeptText;
  if (!notKept.items.empty()) {
    constexpr std::size_t named = 10;
    QStringList cases;
    for (std::size_t i = 0; i < std::min(named, notKept.items.size()); ++i) {
      const abstractEntity *c = notKept.items[i];
      cases << QStringLiteral("%1 \"%2\"")
                   .arg(c->typeCode() == entityType::typeForcing ? QStringLiteral("forcing")
                                                                 : QStringLiteral("footfall case"),
                        c->name());
    }
    if (notKept.items.size() > named)
      cases << QStringLiteral("%1 more").arg(notKept.items.size() - named);
    notKeptText = QStringLiteral("The file format keeps no results of forcings and footfall "
                                 "cases: the results of %1 will not be in the file.")
                      .arg(cases.join(QStringLiteral(", ")));
  }
  // Yes is the default: no key drops the stored results from the file.
  if (doc->resultsExist) {
    QString question = QStringLiteral("The model contains analysis results. Do you wish for the "
                                      "results to be included in the file?");
    if (!notKeptText.isEmpty())
      question += QStringLiteral("\n\n") + notKeptText;
    withResults = messagePresenter::instance().show(
                      messagePresenter::warning, appName, question, messagePresenter::buttonsYesNo,
                      messagePresenter::answerYes, this) == messagePresenter::answerYes;
  } else if (!notKeptText.isEmpty() &&
             messagePresenter::instance().show(
                 messagePresenter::warning, appName,
                 QStringLiteral("The model contains analysis results that the file cannot keep. "
                                "Do you wish to save the file without them?\n\n") +
                     notKeptText,
                 messagePresenter::buttonsOkCancel, messagePresenter::answerOk,
                 this) != messagePresenter::answerOk) {
    return false;
  }
  catchUp();
  QFile file(name);
  const QRegularExpression flags(
      QStringLiteral("[%1%2]").arg(QStringLiteral("U"), QStringLiteral("H")));
  // The writer has said why it failed; the file, its name and the modified
  // mark stay as they were.
  const bool saved = doc->writeModelFile(&file, withResults, flags);
  // The text and its packing on every core have gone.
  heapSettle::requestIfLarge();
  if (!saved)
    return false;
  setCurrentFile(name);
  currentFileStamp = stampOfFile(name);
  slot_statusMessage(QStringLiteral("File saved"));
  return true;
}

void mainWindow::slot_importDrop(QDropEvent *event) {
  QString name;
  bool taken = false;
  for (const QUrl &url : event->mimeData()->urls())
    if (!url.isEmpty() && url.isValid()) {
      name = url.toLocalFile();
      taken = true;
      break;
    }
  if (!taken) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (!doc) {
    loadOrMergeFile(name, false);
  } else if (doc->modified) {
    loadOrMergeFile(name, true);
  } else if (doc->fileLoaded) {
    switch (messagePresenter::instance().show(
        messagePresenter::question, QStringLiteral("Load or merge file"),
        QStringLiteral("Do you wish to replace the current document or merge the new file with "
                       "the current one?"),
        messagePresenter::buttonsMergeOverwriteCancel, messagePresenter::answerCancel, this)) {
    case messagePresenter::answerYes:
      loadOrMergeFile(name, true);
      break;
    case messagePresenter::answerNo:
      loadOrMergeFile(name, false);
      break;
    default:
      break;
    }
  } else {
    loadOrMergeFile(name, false);
  }
}
