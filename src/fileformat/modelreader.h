#pragma once
// Reading a whole model file into the lists of a set of element kinds and
// writing those lists back: the steps that do not depend on which document
// holds the lists. The document's own file operations wrap them with its
// bulk update, selection, results and modified flag.

#include "fileformat/xmlhandler.h"

#include <QMap>
#include <QRegularExpression>

// How the names of a read were settled.
struct nameSettlement_t {
  // description read -> description of the entity it was merged into
  QMap<QString, QString> consolidated;
  // description read -> description under the name it had to take
  QMap<QString, QString> renamed;
  bool anyRenamed = false;
};

struct modelFileRead_t {
  bool ok = false;                    // the file was read whole
  bool decoded = false;               // the bytes gave an XML text
  ptrarray<abstractEntity> collected; // what the file added, in file order
  nameSettlement_t names;
  QStringList messages; // remarks of the readers, HTML-safe
};

class modelFileReader {
public:
  modelFileReader(document *doc, std::vector<xmlElementKind> kinds);

  // Reads a device positioned at the start of a file. Shows what went
  // wrong; on failure everything the read created has been removed again.
  // On success the loading names are settled and the remarks are in the
  // result, not yet shown.
  modelFileRead_t read(QIODevice *device);
  modelFileRead_t readBytes(const QByteArray &bytes);

  // Gives each entity of the set that carries a loading name its own name,
  // the kind's way; entities merged into a holder are deleted and leave
  // the set. Renames are done in one pass per list, so a large file costs
  // no more than its entities.
  nameSettlement_t settleLoadingNames(ptrarray<abstractEntity> &collected);
  // Takes the entities of the set out of their lists and deletes them,
  // latest first.
  void removeEntities(ptrarray<abstractEntity> &collected);
  const xmlElementKind *kindOf(const abstractEntity *entity) const;

  const std::vector<xmlElementKind> &kinds() const { return kindList; }
  // The lists refreshed after the parse; the kinds' own lists unless set.
  std::vector<modelBaseclass_statics *> refreshModels;

private:
  modelFileRead_t finish(modelFileRead_t r, bool parsed);

  document *doc;
  std::vector<xmlElementKind> kindList;
  QHash<int, int> kindByType;
};

// The whole text of a save: the entities of each kind's list, in row order,
// that the filter selects, in the file's section order.
QByteArray composeModelText(const std::vector<xmlElementKind> &kinds,
                            const QRegularExpression &flagsFilter, bool withResults);

// The import report's two tables as HTML, empty when nothing was merged or
// renamed.
QString importReportHtml(const nameSettlement_t &names);
// What follows a successful read, in order: the import report (when
// anything was merged or renamed) and the renaming notice ...
void showReadNotices(const modelFileRead_t &read);
// ... and, after the selection of an import, the file's remarks.
void showReadComments(const modelFileRead_t &read);
