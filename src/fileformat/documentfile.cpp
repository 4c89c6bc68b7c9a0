// The document's model file operations: load, merge and save.

#include "models/messagepresenter.h"
#include "document/document.h"
#include "document/groupingnotice.h"
#include "document/libraryread.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/xmlhandler.h"
#include "models/modelgroup.h"
#include "models/modelmaterial.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsheetshells.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

bool document::readModelFile(QIODevice *device, bool import, bool opened) {
  beginBulkUpdateAll();
  modelFileReader reader(this, documentElementKinds(this));
  reader.refreshModels = allModels;
  reader.fileDefaultsWin = opened && !import;
  const modelFileRead_t r = reader.read(device);
  if (r.ok) {
    // A list without a current entity takes its first one by name.
    for (modelBaseclass_statics *m : modelsOfType(entityType::typeGroup))
      if (auto *groups = dynamic_cast<modelGroup *>(m))
        if (!groups->currentEntity)
          groups->currentEntity = groups->container.atByName(0);
    // The first style read becomes the default style when there is none.
    if (styleModel && !styleModel->currentEntity)
      for (abstractEntity *e : r.addedEntities())
        if (e && e->typeCode() == entityType::typeStyle && styleModel->rowOf(e) >= 0) {
          styleModel->currentEntity = static_cast<absStyle *>(e);
          break;
        }
    // Merged, the results of both models go (the structure changed).
    showReadNotices(this, r,
                    import && resultsExist ? casesHoldingResults() : ptrarray<abstractEntity>());
    if (import) {
      clearSelection();
      selectList(r.addedEntities());
      messagePresenter::inform(QStringLiteral(
          "The imported structure has been selected ready to be moved to its intended position."));
    }
    showReadComments(r);
  }
  {
    waitCursorScope wait;
    endBulkUpdateAll(false);
    // A failed read has taken out what it made: the model is unchanged.
    if (r.ok) {
      slot_modelChanged();
    } else {
      markGroupingStale(*this);
      postModelUpdate();
    }
  }
  fileLoaded = true;
  return r.ok;
}

namespace {
// Holds the boxes of a library read: a library is no file the user chose,
// so what went wrong is told once by the reset, naming the file.
class heldMessages : public messagePresenter {
public:
  heldMessages() : previous(instance()) { install(this); }
  ~heldMessages() override { install(&previous); }
  heldMessages(const heldMessages &) = delete;
  heldMessages &operator=(const heldMessages &) = delete;

  answer_t show(kind_t, const QString &, const QString &text, buttons_t, answer_t defaultAnswer,
                QWidget *) override {
    texts << text;
    return defaultAnswer;
  }
  void pushWaitCursor() override { previous.pushWaitCursor(); }
  void popCursor() override { previous.popCursor(); }

  QStringList texts;

private:
  messagePresenter &previous;
};
} // namespace

bool document::readLibraryFile(QIODevice *device, bool *clean) {
  return readLibrary(*this, device, clean, nullptr);
}

bool readLibrary(document &doc, QIODevice *device, bool *clean, libraryReadNotes_t *notes) {
  // A library gives library items only: the kinds of the tables the
  // built-in libraries fill. Anything else in the file is left out.
  const modelBaseclass_statics *const libraryTables[] = {doc.styleModel, doc.sectionShapeModel,
                                                         doc.materialModel, doc.sectionModel};
  std::vector<xmlElementKind> kinds;
  for (const xmlElementKind &k : *documentElementKinds(&doc))
    if (k.model && std::find(std::begin(libraryTables), std::end(libraryTables), k.model) !=
                       std::end(libraryTables))
      kinds.push_back(k);
  doc.beginBulkUpdateAll();
  modelFileReader reader(&doc, std::move(kinds));
  reader.refreshModels = doc.allModels;
  reader.leavesOutOtherKinds = true;
  heldMessages held;
  const modelFileRead_t r = reader.read(device);
  // What a library gives is never saved unless a model item uses it.
  for (abstractEntity *e : r.addedEntities())
    if (e && e->link) {
      QString flags = e->link->flags;
      flags.remove(QLatin1Char('U')).remove(QLatin1Char('H'));
      if (!flags.contains(QLatin1Char('L')))
        flags += QLatin1Char('L');
      if (flags != e->link->flags)
        e->link->flags = flags;
    }
  if (clean)
    *clean = r.ok && !r.newerFile && r.messages.isEmpty() && r.names.consolidated.isEmpty() &&
             r.names.renamed.isEmpty() && !r.names.anyRenamed;
  if (notes) {
    if (!r.ok)
      notes->problem = held.texts.isEmpty() ? QStringLiteral("The file cannot be read.")
                                            : held.texts.join(QStringLiteral("<br>"));
    notes->leftOut = r.ok ? r.leftOut : QStringList();
  }
  doc.endBulkUpdateAll(false);
  markGroupingStale(doc);
  doc.postModelUpdate();
  doc.fileLoaded = true;
  return r.ok;
}

bool document::mergeFile(QIODevice *device, bool native) {
  if (!native) {
    messagePresenter::warn(QStringLiteral("The file is not a native ORMO file"));
    return false;
  }
  // A read that fails takes out what it created; the results and the
  // modified flag then stay as they were.
  if (!readModelFile(device, true))
    return false;
  // As after an open: the merge itself is no undo step (the read records
  // nothing and may have consolidated or renamed items), so no earlier
  // record may act on the merged model.
  clearUndo();
  slot_clearAnalysis(true);
  markModified();
  return true;
}

bool document::writeModelFile(QFile *device, bool includeResults,
                              const QRegularExpression &flagsFilter) {
  if (!device)
    return false;
  // The text is packed as it is composed.
  const sharedElementKinds kinds = documentElementKinds(this);
  const bool withResults = includeResults && resultsExist;
  if (!saveComposedText(device->fileName(), [&](QIODevice &out) {
        composeModelText(*kinds, flagsFilter, withResults, out);
      }))
    return false;
  clearModified();
  return true;
}

bool document::loadFile(QIODevice *device, bool native) {
  reset();
  setFileName(QString());
  bool ok = false;
  if (native) {
    ok = readModelFile(device, false, true);
  } else {
    // Transfer text never begins with a 0 byte, a legacy binary file always
    // does (the type byte of its header string); the name's ending is not
    // asked. An empty file goes to the transfer import, which refuses it.
    device->setTextModeEnabled(false);
    char first = 1;
    device->peek(&first, 1);
    auto import = first == 0 ? foreignFileHooks.importLegacy : foreignFileHooks.importTransfer;
    if (import)
      ok = import(this, device);
    else
      messagePresenter::warn(QStringLiteral("The file is not a native ORMO file"));
  }
  if (!ok) {
    // The read has already said why; what it left behind goes, so the
    // document is a new model again. A foreign importer leaves a file it
    // refuses in a reset document itself, and without one nothing was read.
    if (native)
      reset();
    return false;
  }
  // A model is seen through a sheet: one without any gets an empty one.
  if (sheetModel && sheetModel->count() == 0)
    sheetModel->createEntity(QStringLiteral("Untitled"));
  clearUndo();
  clearModified();
  if (auto *file = qobject_cast<QFileDevice *>(device))
    setFileName(file->fileName());
  return true;
}

document::foreignFileHooks_t document::foreignFileHooks;

bool document::newFromDefault() {
  QFile file(QStringLiteral(":/default.ormo"));
  const bool ok = file.open(QIODevice::ReadOnly) && readModelFile(&file, false);
  clearUndo();
  clearModified();
  fileLoaded = false;
  return ok;
}

void document::setFileName(const QString &path) {
  currentFileName = path;
  fileTitle = path.isEmpty() ? QStringLiteral("untitled.ormo") : QFileInfo(path).fileName();
}
