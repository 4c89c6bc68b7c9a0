#pragma once
// The sort proxy of the member-force tables. Their two-ended columns carry
// pairs of end magnitudes as keys; the sort role picks the direction (33
// smallest first, 34 largest first) and the grouped roles 39 and 40 order
// the rows by section type first, then by the column within each type.
// Sorting is always ascending: the direction lives in the role alone.

#include "models/ownorderproxy.h"

#include <array>
#include <memory>
#include <vector>

class abstractEntity;
class modelMemberForce;

class modelMemberForceSortFilterProxy : public ownOrderProxy {
public:
  explicit modelMemberForceSortFilterProxy(QObject *parent = nullptr);

  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  void sortByRole(int column, Qt::SortOrder order, int role) override;

protected:
  bool ranksColumn(int column) const override;
  bool keepsRanks(int column) const override;
  void forgetKept() const override;
  std::function<bool(int, int)> orderOf(int column, const std::vector<int> &rows) const override;
  std::vector<int> ranksOf(int column) const override;

private:
  struct keys_t;
  // The key magnitudes (modelMemberForce::keyMagnitude) of the end values
  // of the force columns 4 to 9 and the stress (10) of every row, column by
  // column (a row's two ends side by side), each list's columns read in one
  // pass over the rows when one of them is first ranked (endsRead: the
  // forces', the stress'), kept until the source announces a change: a
  // row's lists lie elsewhere in memory, so that reading them costs more
  // than the sort, and a person clicks one force column after another. Not
  // cleared when made: the read of its list writes every place (0 where a
  // row has no values).
  mutable std::unique_ptr<double[]> keyEnds;
  mutable std::size_t keyEndsSize = 0;
  mutable std::array<bool, 2> endsRead{};
  // The kept key magnitudes of the column's rows (read when not kept).
  const double *keyEndsOf(const modelMemberForce &table, int column) const;
  // The sort role's parts: grouped by section type, and the column's order
  // (smallest first or largest first).
  bool grouped() const;
  bool ascending() const;
  // The ranks of the given entities (none where null, whose key is empty)
  // by their name keys, each distinct entity ranked once (by
  // ranksOfNameKeys, or by their keys' texts as the sort compares texts):
  // a node ends several members, a section type serves many.
  std::vector<int> ranksOfEntities(const std::vector<const abstractEntity *> &at,
                                   bool asTexts = false) const;
  // The ranks of entities (none where null, whose key is empty) by their
  // name keys as comparing the keys ranks them, mostly without making the
  // keys: their first code units are ranked as whole numbers.
  static std::vector<int> ranksOfNameKeys(const std::vector<const abstractEntity *> &at);
  // The ranks of every row of the table in the members' column (1), the
  // section types' (2) or the nodes' (3), made from those entities' ranks
  // by name; empty when a row has no key there.
  std::vector<int> entityColumnRanks(const modelMemberForce &table, int column, bool up) const;
  // The ranks of the name keys of the entities of the columns 1 to 3 (the
  // nodes': two a row, as either order of the column reads them), each kept
  // while no entity is renamed (abstractEntity::renameCount) and the source
  // announces no change: reading the rows' members and ranking the names
  // costs more than the rest of those sorts, and a click by one column is
  // mostly followed by one by the next, whose ties it orders (section types
  // by the members, Fx by the nodes).
  struct keptKeyRanks_t {
    std::vector<int> ranks;
    quint64 renames = 0;
  };
  mutable std::array<keptKeyRanks_t, 3> keptKeyRanks;
  // The keys of the given source rows that the column needs under the
  // present sort role, each read once: through the item data, or (direct)
  // the numbers' keys from the member-force table's rows themselves.
  std::shared_ptr<keys_t> keysOf(int column, const std::vector<int> &rows, bool direct) const;
};
