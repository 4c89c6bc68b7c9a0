#pragma once
// The catalogue table of an entity kind whose columns are still to come.

#include "models/modelbaseclass.h"

// The catalogue table of one entity kind: rows, names and lookup; the
// columns of each kind join with its table.
template <typename T> class modelCaseShell : public modelBaseclass<containerPointer<T>, T> {
public:
  modelCaseShell(undoRecorder *owner, QObject *parent)
      : modelBaseclass<containerPointer<T>, T>(owner, parent) {}
  int topColumnCount() const override { return 1; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
};
