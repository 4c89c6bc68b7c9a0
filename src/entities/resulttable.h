#pragma once
// A table of result rows as a result case sees it: the case owns its tables
// through this interface, so the entities need nothing of the item models
// that show them. The table layer installs a factory that makes its own
// tables; without one, cases get plain tables that only hold the rows.

#include "entities/resultrows.h"

#include <vector>

class QObject;

class resultTable {
public:
  // The kinds of table a case makes; the footfall kinds differ in what the
  // views show, the step kinds are the per-time-step tables.
  enum kind_t {
    kindReaction,
    kindDisplacement,
    kindMemberForce,
    kindOscillation,
    kindFlexure,
    kindResponse,
    kindTransientFootfall,
    kindResonanceFootfall,
    kindStepDisplacement,
    kindStepAcceleration,
    kindStepVelocity
  };

  virtual ~resultTable();

  virtual int count() const = 0;
  virtual abstractResultRow *rowAt(int i) const = 0;
  // The rows in row order. Takes rows at the end, one or a list as one
  // insertion; the case has set their case already.
  virtual void takeRow(abstractResultRow *row) = 0;
  virtual void takeRows(const std::vector<abstractResultRow *> &rows) = 0;
  // Removes and deletes every row without the change signal; false when there
  // was nothing to remove.
  virtual bool clearSilently() = 0;
  // Removes every row without the change signal and hands the rows, in row
  // order, to the caller, who owns them now.
  virtual std::vector<abstractResultRow *> takeAllSilently() = 0;
  // The object views connect to; null for a table without views.
  virtual QObject *tableObject() = 0;
  // Every shown value changed (the case's amplification moved); plain tables
  // have no one to tell.
  virtual void announceAllChanged() {}

  // Rebuilds the by-subject index from the rows.
  void rebuildIndex();
  abstractResultRow *findRow(const abstractEntity *subject) const {
    return entityIndex.findByEntity(subject);
  }

  resultIndex entityIndex;
};

// The interface typed by the row class, so that callers need no casts.
template <typename T> class resultTableOf : public resultTable {
public:
  T *at(int i) const { return static_cast<T *>(rowAt(i)); }
  T *findByEntity(const abstractEntity *subject) const {
    return static_cast<T *>(findRow(subject));
  }
  void appendRow(T *row) { takeRow(row); }
  void appendRows(const std::vector<T *> &rows) {
    takeRows(std::vector<abstractResultRow *>(rows.begin(), rows.end()));
  }
};

using resultTableFactory_t = resultTable *(*)(resultTable::kind_t kind);
// Installs the maker of the tables of cases built from now on; null brings
// back the plain tables.
void setResultTableFactory(resultTableFactory_t factory);
resultTable *makeResultTable(resultTable::kind_t kind);
resultTable *makePlainResultTable(resultTable::kind_t kind);
// The typed form. A factory table of another row class than the kind's is
// not taken: the case would otherwise treat its rows as the wrong class.
template <typename T> resultTableOf<T> *makeResultTableOf(resultTable::kind_t kind) {
  resultTable *t = makeResultTable(kind);
  if (auto *typed = dynamic_cast<resultTableOf<T> *>(t))
    return typed;
  delete t;
  return static_cast<resultTableOf<T> *>(makePlainResultTable(kind));
}
