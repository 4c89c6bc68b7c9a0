#pragma once
// What reading a reset's section libraries puts into the four library
// tables (styles, section shapes, materials, sections), kept once per run
// for each reading order, so that the next reset (every new model, every
// load) copies the entities instead of reading the files again.
//
// A copy is kept only of a read that touched nothing else: every file read
// whole, without a remark, rename or merge, the four tables empty before it
// and no other table changed by it. A file of the user's library folder is
// known by its path, size, time of change and whether it can be read; when
// any of them differs the libraries are read again.

#include <QStringList>
#include <vector>

class document;

namespace libraryCopies {
// A file of the user's library as it stood (the built-in ones never
// change).
struct fileStamp {
  qint64 size = -1;
  qint64 changed = 0;
  bool readable = false;
  friend bool operator==(const fileStamp &a, const fileStamp &b) {
    return a.size == b.size && a.changed == b.changed && a.readable == b.readable;
  }
};

// The file at the path as it stands now.
fileStamp stampOf(const QString &path);

// Follows one reset's reading of its libraries: made before the first
// file is read, told how each read went, and kept() after the last. The
// files are known as they stood before the read: one changed while it was
// read is read again next time.
class readWatch {
public:
  readWatch(const document &doc, const QStringList &order);
  void fileRead(bool clean) { allClean = allClean && clean; }
  // Keeps a copy of the tables when the read may stand for the next one.
  void keep(const document &doc, const QStringList &librariesRead) const;

private:
  QStringList order;
  std::vector<fileStamp> stamps;
  bool allClean = true;
  bool startedEmpty = false;
  std::vector<int> otherCounts;
};

// Fills the document's empty library tables from the copy kept for this
// reading order (when its files are unchanged) as reading them would, and
// sets the libraries read; false, with nothing done, when there is none.
bool copyInto(document &doc, const QStringList &order);
// For tests and benchmarks: the next reset of any order reads its files.
void forgetAll();
} // namespace libraryCopies
