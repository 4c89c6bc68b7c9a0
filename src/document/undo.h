#pragma once
// One undoable change of the document's undo list.
//
// Records name the entity they concern rather than a row, so that an undo
// still finds the right entity after rows have moved. An entity taken out
// of its model (a removal record, or an addition that was undone) is owned
// by the undo list from then on: the document deletes it when the record
// that keeps it goes, and scrubs every other pointer to it first.

#include "document/undorecordpool.h"
#include "entities/listplaces.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <list>
#include <memory>
#include <vector>

class abstractEntity;
// The construction a drawing object had before an edit (kind 8).
struct undoParametric_t;
// The stored results that a step cleared (kind 10), one holder per case
// that held any, in the order the cases were cleared.
class heldResults;
struct undoResults_t {
  undoResults_t();
  ~undoResults_t();
  std::vector<std::unique_ptr<heldResults>> cases;
};
struct undoRecord;
using undoRecordList = std::list<undoRecord, undoRecordAllocator<undoRecord>>;

struct undoRecord {
  enum kind_t : quint32 {
    kindNone = 0,
    kindAdded = 1,
    kindValue = 2,
    kindRemoved = 3,
    kindMemberSwap = 5,
    kindDistLoadSwap = 6,
    kindThermalSwap = 7,
    kindParametric = 8,
    kindReferenceMove = 9,
    kindResults = 10,
    kindListPlace = 11,
    kindSelected = 32,
    kindDeselected = 33,
    kindGroupBegin = 98,
    kindGroupEnd = 99
  };

  // Where a changed cell is; parent row and column are 0 for a top-level cell.
  // For a cell of a table model the row (the parent row of a child cell) is
  // found again from the record's entity when the record is applied.
  struct cellPath_t {
    bool topLevel = true;
    int parentRow = 0;
    int parentColumn = 0;
    int row = 0;
    int column = 0;
    int role = 0;
  };

  kind_t kind = kindNone;
  // Null once the model is gone; its entities went with it.
  QPointer<QAbstractItemModel> model;
  abstractEntity *entity = nullptr;
  std::unique_ptr<cellPath_t> cellPath;
  std::unique_ptr<QVariant> oldValue;
  std::unique_ptr<std::vector<abstractEntity *>> entityList;
  std::unique_ptr<QString> definition;
  std::shared_ptr<undoParametric_t> parametric;
  // Results: the cases' rows, kept alive by the records of the same step
  // that keep the nodes and members they name.
  std::shared_ptr<undoResults_t> results;
  // Where entities stood in ordered lists that this change took them out of
  // (any kind may carry them): put back there once the step is undone.
  std::unique_ptr<std::vector<listPlace_t>> places;
  // Reference move: `entity` referred to `neighbour`, now to the one entity
  // of `entityList`. `row` holds which of its own references moved (bits:
  // 1 node A, 2 node B, 4 axis node of a member, as both ends may name the
  // merged node now; 8 any other); `definition` the text of its formula
  // (or of itself, a formula) when that named `neighbour`. A definition an
  // object owns is recorded on the object: the formula goes with any edit.
  // Removal: the row the entity had when it was taken out (-1: unknown) and
  // the entity that followed it then (null: it was the last row).
  int row = -1;
  abstractEntity *neighbour = nullptr;
  // Group markers: closed is set on a begin marker once its group ends
  // (groupEnd is then its end marker); counted on both markers of a group
  // that was complete at the outermost level.
  bool closed = false;
  bool counted = false;
  undoRecordList::iterator groupEnd;

  // Performs the undo action of one record: entities of selection records
  // are handed back through `out`; an entity that undoing an addition took
  // out of its model is handed back through `detached` (the caller owns it
  // now). Releases what the record owns, zeroes it and returns its kind.
  int apply(std::vector<abstractEntity *> *out, std::vector<abstractEntity *> *detached = nullptr);
  void release();
};
