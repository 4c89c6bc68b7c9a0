#pragma once
// Reading a whole model file into the lists of a set of element kinds and
// writing those lists back: the steps that do not depend on which document
// holds the lists. The document's own file operations wrap them with its
// bulk update, selection, results and modified flag.

#include "entities/ptrarray.h"
#include "fileformat/xmlhandler.h"

#include <QMap>
#include <QRegularExpression>

class QIODevice;

// How the names of a read were settled.
struct nameSettlement_t {
  // description read -> description of the entity it was merged into
  QMap<QString, QString> consolidated;
  // description read -> description under the name it had to take
  QMap<QString, QString> renamed;
  bool anyRenamed = false;
};

// The rows a read added to one list: tables only ever append, so what the
// read made is every row from the first one it added to the end.
struct readRows_t {
  modelBaseclass_statics *model = nullptr;
  int firstRow = 0;
};

struct modelFileRead_t {
  bool ok = false;      // the file was read whole
  bool decoded = false; // the bytes gave an XML text
  // Each list the file's elements go to, with where its read rows begin.
  std::vector<readRows_t> added;
  nameSettlement_t names;
  QStringList messages;   // remarks of the readers, HTML-safe
  bool newerFile = false; // in a format newer than this program's
  QStringList leftOut;    // tags of elements left out whole (a library read)

  // What the read added and kept, list by list in the file's section order.
  std::vector<abstractEntity *> addedEntities() const;
};

class modelFileReader {
public:
  modelFileReader(document *doc, std::vector<xmlElementKind> kinds);
  modelFileReader(document *doc, sharedElementKinds kinds);

  // Reads a device positioned at the start of a file. Shows what went
  // wrong; on failure everything the read created has been removed again.
  // On success the loading names are settled and the remarks are in the
  // result, not yet shown.
  modelFileRead_t read(QIODevice *device);
  modelFileRead_t readBytes(const QByteArray &bytes);

  // Gives each added entity that carries a loading name its own name, the
  // kind's way; entities merged into a holder leave their list and are
  // deleted. Renames are done in one pass per list, so a large file costs
  // no more than its entities.
  nameSettlement_t settleLoadingNames(const std::vector<readRows_t> &added);
  // Takes the added rows out of their lists and deletes their entities,
  // latest first.
  void removeEntities(const std::vector<readRows_t> &added);
  const xmlElementKind *kindOf(const abstractEntity *entity) const;

  const std::vector<xmlElementKind> &kinds() const { return *kindList; }
  // The lists refreshed after the parse; the kinds' own lists unless set.
  std::vector<modelBaseclass_statics *> refreshModels;
  // A model opened whole: its default-marked entities become current over
  // those of the new model it is read into.
  bool fileDefaultsWin = false;
  // A library read: elements of other kinds than the reader's are left out
  // whole instead of ending the read.
  bool leavesOutOtherKinds = false;

private:
  modelFileRead_t finish(modelFileRead_t r, bool parsed);
  void settleLoadingName(abstractEntity *e, nameSettlement_t &s,
                         std::vector<abstractEntity *> &merged,
                         QHash<const abstractEntity *, abstractEntity *> &mergedInto);

  document *doc;
  sharedElementKinds kindList;
  QHash<int, int> kindByType;
};

// The whole text of a save: the entities of each kind's list, in row order,
// that the filter selects, in the file's section order.
QByteArray composeModelText(const std::vector<xmlElementKind> &kinds,
                            const QRegularExpression &flagsFilter, bool withResults);
// The same text, written to a device as it is composed.
void composeModelText(const std::vector<xmlElementKind> &kinds,
                      const QRegularExpression &flagsFilter, bool withResults, QIODevice &out);

// What follows a successful read, in order: the import report window (when
// anything was merged or renamed, through the document) and the renaming
// notice ... A merge lists there the cases whose stored results it clears.
void showReadNotices(document *doc, const modelFileRead_t &read,
                     const ptrarray<abstractEntity> &clearedResults = {});
// ... and, after the selection of an import, the file's remarks.
void showReadComments(const modelFileRead_t &read);
// A read's remarks (HTML-safe) in the box that shows a file's remarks;
// nothing when there are none.
void showReadComments(const QStringList &remarks);
