// Fuzz target for the model-file load path. The bytes are loaded as a file
// (every stored form is chosen by its first byte), then merged into the
// model they gave; what the program then holds is saved and loaded again,
// and saving that must give the same text: anything the program writes has
// to read back to the same model.
//
// The two documents live for the whole run: every load starts by resetting
// its document to a new model (with the base library only), so making and
// destroying documents (their windows, worker thread and first reset) for
// each input only cost time.

#include "fuzzsupport.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"

#include <QBuffer>
#include <cstdio>
#include <cstdlib>

namespace {
document *first = nullptr;
document *second = nullptr;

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
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  first = new document;
  second = new document;
  ormofuzz::leaveOutRegionalLibraries(*first);
  ormofuzz::leaveOutRegionalLibraries(*second);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  if (readInto(*first, bytes, false)) {
    readInto(*first, bytes, true);
    const QByteArray text = savedText(*first);
    if (!readInto(*second, encodeModelBytes(text, storedForm_t::compressed), false))
      fail("a saved model does not load again", text, QByteArray());
    const QByteArray rewritten = savedText(*second);
    if (rewritten != text)
      fail("a reloaded model saves differently", text, rewritten);
  }
  ormofuzz::settleEvents();
  return 0;
}
