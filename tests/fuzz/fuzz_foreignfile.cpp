// Fuzz target for the foreign file loads: the bytes are loaded as a file
// that is not native (the transfer import or, when the first byte is 0,
// the legacy binary import). What a load accepts is exported; that file
// must import again and export to the same text.

#include "fuzzsupport.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "legacy/legacyformats.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir *folder = nullptr;

bool loadBytes(document &doc, const QByteArray &bytes) {
  const QString path = folder->filePath(QStringLiteral("in.ormox"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    abort();
  f.close();
  if (!f.open(QIODevice::ReadOnly))
    abort();
  const bool ok = doc.loadFile(&f, false);
  entityUpdater().flushPendingUpdates();
  return ok;
}

QByteArray exported(document &doc) {
  QFile out(folder->filePath(QStringLiteral("out.ormox")));
  if (!doc.exportTransferFile(&out) || !out.open(QIODevice::ReadOnly))
    abort();
  return out.readAll();
}

[[noreturn]] void fail(const char *what, const QByteArray &first, const QByteArray &second) {
  fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, first.left(4000).constData(),
          second.left(4000).constData());
  abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  installLegacyFormats();
  folder = new QTemporaryDir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  {
    document doc;
    if (loadBytes(doc, bytes)) {
      const QByteArray text = exported(doc);
      document again;
      if (!loadBytes(again, text))
        fail("an exported model does not import again", text, QByteArray());
      const QByteArray rewritten = exported(again);
      if (rewritten != text)
        fail("a reimported model exports differently", text, rewritten);
    }
  }
  ormofuzz::settleEvents();
  return 0;
}
