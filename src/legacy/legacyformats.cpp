/*
 * Points three of the document's foreign-file hooks at its own member functions, so callers of the
 * hooks reach these formats once this has run.
 */
#include "legacy/legacyformats.h"

#include "document/document.h"

void installLegacyFormats() {
  document::foreignFileHooks.importTransfer = [](document *doc, QIODevice *device) {
    return doc->importTransferFile(device);
  };
  document::foreignFileHooks.importLegacy = [](document *doc, QIODevice *device) {
    return doc->importLegacyFile(device);
  };
  document::foreignFileHooks.exportTransfer = [](document *doc, QFile *device) {
    return doc->exportTransferFile(device);
  };
}
