// Fuzz target for the foreign file loads: the bytes are loaded as a file
// that is not native (the transfer import or, when the first byte is 0,
// the legacy binary import). What a load accepts is exported; that file
// must import again and export to the same text, but for the two losses
// the format has. A load on a node that no member touches is left out while
// its loadcase records stay, so the model read back holds those loadcases
// without loads, and a loadcase without loads is not written: both texts
// are compared without loadcase records that no load names. And the import
// gives all supports with the same restraint bits one DOF (the first), so
// a model with two such DOF (a legacy file may bring them) comes back with
// one: both texts are compared with each node's support taken as the first
// "S" record of its bits and the others left out.
// The import puts every node and member that comes without a group into its
// default group; a model with such parts (a legacy file of an older
// version) is compared one round later, once read back.
// And what a load accepts is saved as a model file and opened again: that
// model must save to the same text (a name the import let through as the
// model file cannot hold it, or as its reader would change it, fails here).
//
// One document lives for the whole run and takes every load in turn: each
// load starts by resetting it to a new model (with the libraries fuzzsupport
// chooses), and each step needs only the texts of the one before. With more
// documents every formula a reset compiles asked each of them whose it was,
// which took about a seventh of the time.

#include "fuzzsupport.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/objmember.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "entities/objnode.h"
#include "legacy/legacyformats.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace {
QTemporaryDir *folder = nullptr;
document *model = nullptr;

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

// The text a save writes (before it is packed), and the model it opens as.
QByteArray savedText(document &doc) {
  return composeModelText(*documentElementKinds(&doc), defaultFlagsFilter(), doc.resultsExist);
}

bool openText(document &doc, const QByteArray &text) {
  QByteArray copy = text;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  const bool ok = doc.loadFile(&buffer, true);
  entityUpdater().flushPendingUpdates();
  return ok;
}

QByteArray exported(document &doc) {
  QFile out(folder->filePath(QStringLiteral("out.ormox")));
  if (!doc.exportTransferFile(&out) || !out.open(QIODevice::ReadOnly))
    abort();
  return out.readAll();
}

// The text without "C" records that no "L" record names, the others
// numbered again in their order and the loads' references following them.
QByteArray withoutUnusedLoadcases(const QByteArray &text) {
  const QList<QByteArray> lines = text.split('\n');
  auto fields = [](const QByteArray &line) { return line.mid(2).simplified().split(' '); };
  // "L:" index, kind, member, axis, count, the count's loadcases, points.
  std::set<long> used;
  for (const QByteArray &line : lines)
    if (line.startsWith("L:")) {
      const QList<QByteArray> f = fields(line);
      const int count = f.value(4).toInt();
      for (int i = 0; i < count; ++i)
        used.insert(f.value(5 + i).toLong());
    }
  std::map<long, long> renumbered;
  QByteArray out;
  for (const QByteArray &line : lines) {
    QByteArray kept = line;
    if (line.startsWith("C:")) {
      const long index = fields(line).value(0).toLong();
      if (!used.count(index))
        continue;
      const long again = long(renumbered.size()) + 1;
      renumbered[index] = again;
      // "C:" index, then the name list.
      const QByteArray rest = line.mid(2).trimmed();
      const int blank = rest.indexOf(' ');
      kept = "C:" + QByteArray::number(qlonglong(again)) +
             (blank < 0 ? QByteArray() : rest.mid(blank));
    } else if (line.startsWith("L:")) {
      QList<QByteArray> f = fields(line);
      const int count = f.value(4).toInt();
      for (int i = 0; i < count && 5 + i < f.size(); ++i) {
        const auto it = renumbered.find(f[5 + i].toLong());
        f[5 + i] = it == renumbered.end() ? "?" : QByteArray::number(qlonglong(it->second));
      }
      kept = "L: " + f.join(' ');
    }
    out += kept + '\n';
  }
  return out;
}

// The text with each "S" record whose restraint bits an earlier one has
// left out, the others numbered again in their order and the nodes'
// support indices following them.
QByteArray supportsMergedByBits(const QByteArray &text) {
  const QList<QByteArray> lines = text.split('\n');
  auto fields = [](const QByteArray &line) { return line.mid(2).simplified().split(' '); };
  // "S:" index, count, the count's names, restraint bits (the last field).
  std::map<QByteArray, long> firstOfBits;
  std::map<long, long> renumbered;
  for (const QByteArray &line : lines)
    if (line.startsWith("S:")) {
      const QList<QByteArray> f = fields(line);
      const auto first = firstOfBits.find(f.last());
      if (first != firstOfBits.end()) {
        renumbered[f.value(0).toLong()] = first->second;
      } else {
        const long again = long(firstOfBits.size()) + 1;
        firstOfBits[f.last()] = again;
        renumbered[f.value(0).toLong()] = again;
      }
    }
  QByteArray out;
  std::set<long> written;
  for (const QByteArray &line : lines) {
    QByteArray kept = line;
    if (line.startsWith("S:")) {
      const QList<QByteArray> f = fields(line);
      const long again = renumbered[f.value(0).toLong()];
      if (!written.insert(again).second)
        continue;
      const QByteArray rest = line.mid(2).trimmed();
      const int blank = rest.indexOf(' ');
      kept = "S:" + QByteArray::number(qlonglong(again)) +
             (blank < 0 ? QByteArray() : rest.mid(blank));
    } else if (line.startsWith("N:")) {
      // "N:" index, the position in brackets, the support index (last).
      QList<QByteArray> f = fields(line);
      const auto it = renumbered.find(f.last().toLong());
      if (it != renumbered.end())
        f.last() = QByteArray::number(qlonglong(it->second));
      kept = "N: " + f.join(' ');
    }
    out += kept + '\n';
  }
  return out;
}

QByteArray comparable(const QByteArray &text) {
  return supportsMergedByBits(withoutUnusedLoadcases(text));
}

bool everyPartInAGroup(document &doc) {
  for (const objNode *n : doc.nodeModel->container.rows())
    if (!n->groups.items.size())
      return false;
  for (const objMember *m : doc.memberModel->container.rows())
    if (!m->groups.items.size())
      return false;
  return true;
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
  // The imports read a file by its name; written and truncated for every
  // input on a disk, it took a third of the time in the file system.
  folder = QDir(QStringLiteral("/dev/shm")).exists()
               ? new QTemporaryDir(QStringLiteral("/dev/shm/ormo-fuzz-XXXXXX"))
               : new QTemporaryDir;
  if (!folder->isValid()) {
    delete folder;
    folder = new QTemporaryDir;
  }
  model = new document;
  ormofuzz::chooseLibraries(*model);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
  document &doc = *model;
  if (loadBytes(doc, bytes)) {
    const QByteArray saved = savedText(doc);
    const QByteArray text = exported(doc);
    const bool grouped = everyPartInAGroup(doc);
    if (!openText(doc, saved))
      fail("an imported model does not open once saved", saved, QByteArray());
    const QByteArray resaved = savedText(doc);
    if (resaved != saved)
      fail("an imported model opens as another once saved", saved, resaved);
    if (!loadBytes(doc, text))
      fail("an exported model does not import again", text, QByteArray());
    const QByteArray rewritten = exported(doc);
    if (!grouped) {
      // The import puts what came in no group into its default group:
      // from the model read back on, the file must stay the same.
      if (!loadBytes(doc, rewritten))
        fail("an exported model does not import again", rewritten, QByteArray());
      const QByteArray once = exported(doc);
      if (once != rewritten)
        fail("a reimported model exports differently", rewritten, once);
    } else if (comparable(rewritten) != comparable(text)) {
      fail("a reimported model exports differently", text, rewritten);
    }
  }
  ormofuzz::settleEvents();
  return 0;
}
