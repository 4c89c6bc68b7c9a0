/*
 * Keeps result rows in plain containers that own them and chooses which table a result kind gets.
 * makeResultTable asks the installed factory first and falls back to the plain table, which
 * refuses null rows and duplicates. The by-subject index sits in the base class and does not own
 * rows, so removal empties it before the rows go. Adding rows to a plain table leaves the index as
 * it was until rebuildIndex runs.
 */
#include "entities/resulttable.h"

#include <unordered_set>

namespace {
resultTableFactory_t tableFactory = nullptr;

// The rows of a table without views: a list in row order that owns them,
// each row once.
class plainRows {
public:
  ~plainRows() { deleteAll(); }
  void add(abstractResultRow *row) {
    if (row && held.insert(row).second)
      rows.push_back(row);
  }
  std::vector<abstractResultRow *> takeAll() {
    std::vector<abstractResultRow *> taken;
    taken.swap(rows);
    // The set is emptied along with the list; otherwise add would take a row handed out here for a
    // duplicate if it came back.
    held.clear();
    return taken;
  }
  void deleteAll() {
    // Taken out first, so that no row is reachable while the others go.
    std::vector<abstractResultRow *> gone;
    gone.swap(rows);
    // Cleared as well, because a later row allocated at a freed address would otherwise be refused
    // as already held.
    held.clear();
    for (abstractResultRow *r : gone)
      delete r;
  }
  std::vector<abstractResultRow *> rows;

private:
  std::unordered_set<const abstractResultRow *> held;
};

template <typename T> class plainResultTable final : public resultTableOf<T> {
public:
  // The list deletes its rows right after this body, while the index in the base class lives a
  // little longer; emptying it here keeps it from holding pointers to deleted rows.
  ~plainResultTable() override { this->entityIndex.clear(); }
  int count() const override { return int(list.rows.size()); }
  abstractResultRow *rowAt(int i) const override { return list.rows[std::size_t(i)]; }
  void takeRow(abstractResultRow *row) override { list.add(row); }
  void takeRows(const std::vector<abstractResultRow *> &rows) override {
    list.rows.reserve(list.rows.size() + rows.size());
    for (abstractResultRow *r : rows)
      takeRow(r);
  }
  bool clearSilently() override {
    if (list.rows.empty())
      return false;
    this->entityIndex.clear();
    list.deleteAll();
    return true;
  }
  std::vector<abstractResultRow *> takeAllSilently() override {
    this->entityIndex.clear();
    return list.takeAll();
  }
  QObject *tableObject() override { return nullptr; }

private:
  plainRows list;
};

// makeResultTableOf casts the result without a check, so the row class chosen here must match the
// type its callers name for the kind. A value outside the enumeration gives null.
resultTable *plainTable(resultTable::kind_t kind) {
  switch (kind) {
  case resultTable::kindReaction:
    return new plainResultTable<abstractReaction>;
  case resultTable::kindDisplacement:
  case resultTable::kindStepDisplacement:
    return new plainResultTable<abstractDisplacement>;
  case resultTable::kindMemberForce:
    return new plainResultTable<abstractFEM>;
  case resultTable::kindOscillation:
    return new plainResultTable<abstractOscillation>;
  case resultTable::kindFlexure:
    return new plainResultTable<abstractFlexure>;
  case resultTable::kindResponse:
    return new plainResultTable<abstractResponse>;
  case resultTable::kindTransientFootfall:
  case resultTable::kindResonanceFootfall:
    return new plainResultTable<abstractFootfallResponse>;
  case resultTable::kindStepAcceleration:
    return new plainResultTable<abstractAcceleration>;
  case resultTable::kindStepVelocity:
    return new plainResultTable<abstractVelocity>;
  }
  return nullptr;
}
} // namespace

resultTable::~resultTable() = default;

void resultTable::rebuildIndex() {
  std::vector<abstractResultRow *> rows;
  const int n = count();
  rows.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i)
    rows.push_back(rowAt(i));
  entityIndex.rebuild(rows);
}

void setResultTableFactory(resultTableFactory_t factory) {
  tableFactory = factory;
}

resultTable *makeResultTable(resultTable::kind_t kind) {
  if (tableFactory)
    if (resultTable *t = tableFactory(kind))
      return t;
  return plainTable(kind);
}

resultTable *makePlainResultTable(resultTable::kind_t kind) {
  return plainTable(kind);
}
