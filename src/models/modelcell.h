#pragma once
// The records that the model template hands to a model class's cell hooks:
// the cell asked for, the edit being made and the ranges to announce after it.

#include <QList>
#include <QModelIndex>
#include <QVariant>

// One cell read by data(); entity is null on the blank rows.
template <typename T> struct modelCell_t {
  T *entity = nullptr;
  int role = 0;
  bool topLevel = true;
  int row = 0;          // top-level row (for a child cell: its parent's row)
  int column = 0;       // top-level column (for a child cell: its parent's column)
  int childRow = -1;    // -1 for a top-level cell
  int childColumn = -1; // -1 for a top-level cell
};

// A range of cells announced as changed after an edit.
struct cellRange_t {
  QModelIndex topLeft;
  QModelIndex bottomRight;
};

// One edit handed to a model class's column setter; the pointers are valid
// during the call only.
template <typename T> struct cellEdit_t : modelCell_t<T> {
  int intValue = 0;
  bool intValid = false;
  double doubleValue = 0;
  bool doubleValid = false;
  bool isText = false;
  const QModelIndex *index = nullptr;
  const QVariant *value = nullptr;
  // Set by a setter that takes the edit but finds the stored value equal:
  // no undo record, no recompute, no change announced.
  bool changed = true;
  // Cleared by a setter whose value the analysis does not read (a colour):
  // the change is announced as one of appearance, so results stay.
  bool analysisInput = true;
  // Set by a setter whose edit also overwrote further cells of the row (an
  // end tied to the edited one): the value that, put back with
  // roleExactValue, restores all of them; one undo record as for any edit.
  QVariant undoValue;

  // The range that starts as the edited cell; setters widen it when one edit
  // changes further cells of the row.
  static cellRange_t &firstRange(QList<cellRange_t> &refresh) { return refresh.first(); }
};
