// Fuzz target for the model-file load path. The bytes are loaded as a file
// (every stored form is chosen by its first byte), then merged into the
// model they gave; what the program then holds is saved and loaded again,
// and saving that must give the same text: anything the program writes has
// to read back to the same model, its drawing definitions as their
// parameters give them.
//
// The bytes are also read as a user's library into a new model: only
// library items may come in, each a library item that a save leaves out, so
// the model must save as a new model does.
//
// One document lives for the whole run and takes every load in turn: every
// load starts by resetting it to a new model (with the libraries fuzzsupport
// chooses; the library read without the regional libraries), so making and
// destroying documents (their windows, worker thread and first reset) for
// each input only cost time. Each step needs only the text of the one
// before, and with more documents every formula a reset compiles asked each
// of them whose it was.

#include "fuzzsupport.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "models/modelbaseclass.h"
#include "models/modeldrawing.h"
#include "models/modelmaterial.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsheetshells.h"

#include <QBuffer>
#include <cstdio>
#include <cstdlib>

namespace {
document *model = nullptr;
// What a new model read without the regional libraries holds and saves.
std::vector<int> newModelCounts;
QByteArray newModelText;

bool readInto(document &doc, const QByteArray &bytes, bool merge) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  const bool ok = merge ? doc.mergeFile(&buffer, true) : doc.loadFile(&buffer, true);
  entityUpdater().flushPendingUpdates();
  return ok;
}

QByteArray savedText(document &doc) {
  return composeModelText(*documentElementKinds(&doc), defaultFlagsFilter(), doc.resultsExist);
}

[[noreturn]] void fail(const char *what, const QByteArray &first, const QByteArray &second) {
  fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, first.left(4000).constData(),
          second.left(4000).constData());
  abort();
}

// A drawing object read with its parameters holds the definition they
// give: one that names a node, a member or another object names it as the
// file did, and a save writes what the one before wrote.
template <typename M> void checkDefinitions(const M *table, const QByteArray &text) {
  for (int row = 0; row < table->count(); ++row) {
    const auto *o = static_cast<const objectParametric *>(table->entityAt(row));
    if (!o->parameters().empty() &&
        o->expressionText() != o->definitionText(o->constructionPrefix()))
      fail("a definition does not read back as its parameters give it",
           o->expressionText().toUtf8() + '\n' + text.left(4000), QByteArray());
  }
}

void checkDefinitions(const document &doc, const QByteArray &text) {
  checkDefinitions(doc.pointModel, text);
  checkDefinitions(doc.lineModel, text);
  checkDefinitions(doc.circleModel, text);
  checkDefinitions(doc.planeModel, text);
  checkDefinitions(doc.dimensionModel, text);
  checkDefinitions(doc.inkModel, text);
  checkDefinitions(doc.textModel, text);
}

bool isLibraryTable(const document &doc, const modelBaseclass_statics *m) {
  return m == doc.styleModel || m == doc.sectionShapeModel || m == doc.materialModel ||
         m == doc.sectionModel;
}

std::vector<int> countsOutsideLibraryTables(const document &doc) {
  std::vector<int> counts;
  for (const modelBaseclass_statics *m : doc.allModels)
    if (!isLibraryTable(doc, m))
      counts.push_back(m->count());
  return counts;
}

void readAsLibrary(const QByteArray &bytes) {
  document &doc = *model;
  ormofuzz::leaveOutRegionalLibraries(doc);
  doc.reset();
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  doc.readLibraryFile(&buffer);
  entityUpdater().flushPendingUpdates();
  if (countsOutsideLibraryTables(doc) != newModelCounts)
    fail("a library read added to a table of the model's own", bytes.left(4000), QByteArray());
  for (const modelBaseclass_statics *m : doc.allModels)
    if (isLibraryTable(doc, m))
      for (int row = 0; row < m->count(); ++row) {
        const QString flags = m->entityAt(row)->link->flags;
        if (!flags.contains(QLatin1Char('L')) || flags.contains(QLatin1Char('U')) ||
            flags.contains(QLatin1Char('H')))
          fail("a library read kept an item that is not a library item",
               m->entityAt(row)->name().toUtf8(), flags.toUtf8());
      }
  const QByteArray text = savedText(doc);
  if (text != newModelText)
    fail("a library read changed what a new model saves", newModelText, text);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  model = new document;
  ormofuzz::leaveOutRegionalLibraries(*model);
  model->reset();
  newModelCounts = countsOutsideLibraryTables(*model);
  newModelText = savedText(*model);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  document &doc = *model;
  ormofuzz::chooseLibraries(doc);
  if (readInto(doc, bytes, false)) {
    readInto(doc, bytes, true);
    const QByteArray text = savedText(doc);
    if (!readInto(doc, encodeModelBytes(text, storedForm_t::compressed), false))
      fail("a saved model does not load again", text, QByteArray());
    checkDefinitions(doc, text);
    const QByteArray rewritten = savedText(doc);
    if (rewritten != text)
      fail("a reloaded model saves differently", text, rewritten);
  }
  readAsLibrary(bytes);
  ormofuzz::settleEvents();
  return 0;
}
