#pragma once
// The entities of one table model in two orders: row order (order of
// addition; the row of an entity is its position here) and name order (sorted
// by name ignoring case, nameless entities last in row order).
//
// A model may hold 100,000 entities that are added, renamed and looked up one
// by one, so the orders are backed by flat indexes (flatindex.h) that file
// row positions: lookups by name and membership go through one table keyed
// by a hash of the case-folded name (a number kept in the entity's link
// record, never a copy of the name), rows of entities and serials through
// tables built on first use, and the name order is brought up to date only
// when somebody reads it. The container stores plain pointers and deletes
// nothing but through deleteAll.

#include "entities/abstractentity.h"
#include "entities/prefetchahead.h"
#include "models/flatindex.h"

#include <QString>
#include <algorithm>
#include <iterator>
#include <vector>

template <typename T, typename It = typename std::vector<T *>::iterator,
          typename CIt = typename std::vector<T *>::const_iterator, typename Size = unsigned>
class containerPointer {
public:
  using iterator = It;
  using const_iterator = CIt;
  using size_type = Size;

  containerPointer() = default;
  ~containerPointer() = default;
  containerPointer(const containerPointer &) = delete;
  containerPointer &operator=(const containerPointer &) = delete;

  // ------------------------------------------------------------ comparisons

  static QStringView nameOf(const abstractEntity *entity) {
    return entity ? entity->nameView() : QStringView();
  }
  static bool nameLess(const T *entity, const QString &key) {
    return nameOf(entity).compare(key, Qt::CaseInsensitive) < 0;
  }
  static bool entityNameLess(const T *a, const T *b) {
    return nameOf(a).compare(nameOf(b), Qt::CaseInsensitive) < 0;
  }

  // ------------------------------------------------------------ reading

  T *at(Size i) const { return i < Size(rowOrder.size()) ? rowOrder[i] : nullptr; }

  T *atByName(Size i) const {
    ensureNameOrder();
    return i < Size(nameOrder.size()) ? nameOrder[i] : nullptr;
  }

  int count() const { return int(rowOrder.size()); }
  bool isEmpty() const { return rowOrder.empty(); }

  // The entities in row order and in name order.
  const std::vector<T *> &rows() const { return rowOrder; }
  const std::vector<T *> &byName() const {
    ensureNameOrder();
    return nameOrder;
  }
  const_iterator begin() const { return rowOrder.begin(); }
  const_iterator end() const { return rowOrder.end(); }

  // The entity whose name equals the key ignoring case. An entity renamed
  // behind the container's back is found by its new name once it was re-sorted.
  T *findByName(const QString &name) const { return static_cast<T *>(names.find(name)); }
  // Hints for what comes next: a lookup of the name, the filing of a new
  // entity (its slot in the row index, when that is kept).
  void prefetchName(QStringView name) const { names.prefetch(name); }
  void prefetchFiling(const T *e) const {
    if (rowIndexValid)
      rowIndex.prefetch(addressOf(e));
  }

  T *findByIdentity(abstractEntity::identity_t identity) const {
    T *e = findBySerial(int(identity & 0xFFFFFF));
    if (e && e->identity == identity)
      return e;
    if (identity & 0xFFFFFF)
      return nullptr;
    for (T *x : rowOrder)
      if (x->identity == identity)
        return x;
    return nullptr;
  }

  T *findBySerial(int serial) const {
    if (serial <= 0 || serial > abstractEntity::maxSerial) {
      for (T *x : rowOrder)
        if (x->serial() == serial)
          return x;
      return nullptr;
    }
    ensureSerialIndex();
    const std::size_t pos = serialIndex.findKey(std::uint64_t(serial));
    return pos == flatSlots::npos ? nullptr : rowOrder[serialIndex.valueAt(pos)];
  }

  // Answered from the entity's address alone: callers may ask about one
  // that is already deleted.
  int indexOf(const abstractEntity *entity) const {
    if (!entity)
      return -1;
    if (rowOrder.size() <= smallSize) {
      for (std::size_t i = 0; i < rowOrder.size(); ++i)
        if (static_cast<const abstractEntity *>(rowOrder[i]) == entity)
          return int(i);
      return -1;
    }
    ensureRowIndex();
    const std::size_t pos = rowIndex.findKey(addressOf(entity));
    return pos == flatSlots::npos ? -1 : int(rowIndex.valueAt(pos));
  }

  // Every entity of the container is filed by name (nameless and linkless
  // ones in a set of their own), so membership needs no row index: a load
  // that only adds never builds one.
  bool contains(const abstractEntity *entity) const { return names.contains(entity); }

  // ------------------------------------------------------------ changing

  void add(T *e) {
    if (!e || contains(e))
      return;
    const auto row = std::uint32_t(rowOrder.size());
    rowOrder.push_back(e);
    if (rowIndexValid)
      rowIndex.insert(addressOf(e), row);
    if (serialIndexValid)
      indexSerial(row);
    names.insert(e, row);
    notePending(e);
  }

  // Room for n rows in the row order and in every index kept up: a batch
  // of creations files its entities without the tables growing (and every
  // filed key being read again) on the way.
  void reserve(std::size_t n) {
    rowOrder.reserve(n);
    names.reserve(n);
    if (rowIndexValid)
      rowIndex.reserve(n);
    if (serialIndexValid)
      serialIndex.reserve(n);
  }

  void addAll(const std::vector<T *> &entities) {
    for (T *e : entities)
      add(e);
  }

  void remove(T *e) {
    if (!e)
      return;
    const int row = names.erase(e);
    if (row < 0)
      return;
    if (nameOrderValid)
      removeFromNameOrder(e);
    const bool last = row + 1 == int(rowOrder.size());
    // Before the row goes: the tables read the entities of their rows.
    if (serialIndexValid && last)
      unindexSerial(std::uint32_t(row));
    else
      invalidateSerialIndex();
    if (rowIndexValid && last)
      unindexLastRow(e);
    else
      invalidateRowIndex();
    rowOrder.erase(rowOrder.begin() + row);
    if (!last)
      names.closeGap(std::uint32_t(row), 1);
  }

  // Replaces the row order by a permutation of the current entities plus
  // entities new to the container (entities put back by undo).
  void replaceRows(const std::vector<T *> &rows) {
    // Where each present row goes; a row that is not in the new order
    // leaves the index before the rows change.
    const std::uint32_t gone = std::uint32_t(-1);
    std::vector<std::uint32_t> newRow(rowOrder.size(), gone);
    for (std::size_t i = 0; i < rows.size() && !rowOrder.empty(); ++i) {
      const int old = names.rowOf(rows[i]);
      if (old >= 0 && newRow[std::size_t(old)] == gone)
        newRow[std::size_t(old)] = std::uint32_t(i);
    }
    for (std::size_t old = 0; old < newRow.size(); ++old)
      if (newRow[old] == gone) {
        T *e = rowOrder[old];
        names.erase(e);
        if (nameOrderValid)
          removeFromNameOrder(e);
      }
    // An empty container (every row put back by undo) files every row
    // without asking whether it is filed.
    const bool allNew = newRow.empty();
    rowOrder = rows;
    names.renumber(newRow);
    invalidateRowIndex();
    // What is not filed after that is new here. Filling an empty container,
    // the slot of a name some rows ahead is asked for (each lies anywhere in
    // the table), its entity and link earlier still.
    if (allNew)
      names.reserve(rowOrder.size());
    const std::size_t n = rowOrder.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (allNew) {
        if (i + 2 * prefetchEntityAhead < n)
          prefetchMemory(rowOrder[i + 2 * prefetchEntityAhead]);
        if (i + prefetchEntityAhead < n && rowOrder[i + prefetchEntityAhead])
          prefetchMemory(rowOrder[i + prefetchEntityAhead]->link);
        if (i + prefetchLinkAhead < n)
          if (const T *ahead = rowOrder[i + prefetchLinkAhead]; ahead && ahead->link)
            names.prefetch(ahead->link->name);
      } else {
        prefetchEntitiesAhead(rowOrder.data(), i, n);
      }
      if (rowOrder[i] && (allNew || !names.contains(rowOrder[i]))) {
        names.insert(rowOrder[i], std::uint32_t(i));
        notePending(rowOrder[i]);
      }
    }
    invalidateSerialIndex();
  }

  // Removes many entities in one pass over the rows (removing them one by
  // one would move the row vector once per entity).
  void removeAll(const std::vector<T *> &entities) {
    if (entities.empty())
      return;
    if (entities.size() == 1) {
      remove(entities.front());
      return;
    }
    std::vector<bool> goneRows(rowOrder.size(), false);
    std::size_t goneCount = 0;
    for (T *e : entities) {
      const int row = e ? names.erase(e) : -1;
      if (row >= 0) {
        goneRows[std::size_t(row)] = true;
        ++goneCount;
      }
    }
    if (goneCount == 0)
      return;
    // Read before the rows change: a removed entity is filed no more.
    auto isGone = [&](T *e) { return !names.contains(e); };
    std::vector<T *> rows;
    rows.reserve(rowOrder.size() - goneCount);
    std::vector<std::uint32_t> newRow(rowOrder.size(), 0);
    for (std::size_t i = 0; i < rowOrder.size(); ++i)
      if (!goneRows[i]) {
        newRow[i] = std::uint32_t(rows.size());
        rows.push_back(rowOrder[i]);
      }
    if (nameOrderValid) {
      nameOrder.erase(std::remove_if(nameOrder.begin(), nameOrder.end(), isGone), nameOrder.end());
      pendingNames.erase(std::remove_if(pendingNames.begin(), pendingNames.end(), isGone),
                         pendingNames.end());
    }
    rowOrder.swap(rows);
    names.renumber(newRow);
    invalidateRowIndex();
    invalidateSerialIndex();
  }

  // Removes the rows first to last (inclusive) as one block: the vector
  // moves once for the block, not once per entity.
  void removeRange(int first, int last) {
    if (first < 0 || last < first || last >= int(rowOrder.size()))
      return;
    const auto begin = rowOrder.begin() + first;
    const auto end = rowOrder.begin() + last + 1;
    for (auto it = begin; it != end; ++it)
      names.erase(*it);
    // Rebuilt on the next read: filtering it per block would walk it once
    // per block.
    nameOrderValid = false;
    pendingNames.clear();
    const bool atEnd = last + 1 == int(rowOrder.size());
    if (serialIndexValid && atEnd) {
      for (int row = last; row >= first; --row)
        unindexSerial(std::uint32_t(row));
    } else {
      invalidateSerialIndex();
    }
    if (rowIndexValid && atEnd) {
      for (auto it = end; it != begin;)
        unindexLastRow(*--it);
    } else {
      invalidateRowIndex();
    }
    rowOrder.erase(begin, end);
    if (!atEnd)
      names.closeGap(std::uint32_t(first), std::uint32_t(last - first + 1));
  }

  // Re-files an entity whose name changed; one whose name keeps its key
  // (a loading name settling on its plain name) stays where it is filed.
  void resortEntry(T *e) {
    if (!e || !names.refile(e))
      return;
    nameOrderValid = false;
  }

  // Re-files every entity: used after many renames.
  void sortByName() {
    names.clear();
    for (std::size_t i = 0; i < rowOrder.size(); ++i)
      names.insert(rowOrder[i], std::uint32_t(i));
    nameOrderValid = false;
  }

  void deleteAll() {
    for (std::size_t i = rowOrder.size(); i-- > 0;) {
      T *e = rowOrder[i];
      rowOrder[i] = nullptr;
      delete e;
    }
    releaseStorage();
  }

  void releaseStorage() {
    std::vector<T *>().swap(rowOrder);
    std::vector<T *>().swap(nameOrder);
    std::vector<T *>().swap(pendingNames);
    names.clear();
    invalidateRowIndex();
    invalidateSerialIndex();
    nameOrderValid = true;
  }

private:
  static constexpr std::size_t smallSize = 32;

  static std::uint64_t addressOf(const abstractEntity *e) {
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(e));
  }
  static abstractEntity *rowEntity(const void *rows, std::uint32_t row) {
    return (*static_cast<const std::vector<T *> *>(rows))[row];
  }
  static std::uint64_t rowAddress(const void *rows, std::uint32_t row) {
    return addressOf(rowEntity(rows, row));
  }
  static std::uint64_t rowSerial(const void *rows, std::uint32_t row) {
    return std::uint64_t(rowEntity(rows, row)->serial());
  }

  // An entity added while the name order is kept waits to be merged into
  // it; when many wait, merging costs as much as sorting them all, and the
  // order is rebuilt from the rows on the next read instead of holding a
  // second list of them.
  void notePending(T *e) {
    if (!nameOrderValid)
      return;
    if (pendingNames.size() < nameOrder.size() / 2 + 16) {
      pendingNames.push_back(e);
      return;
    }
    nameOrderValid = false;
    std::vector<T *>().swap(pendingNames);
    std::vector<T *>().swap(nameOrder);
  }

  void unindexLastRow(T *e) {
    const std::size_t pos = rowIndex.findKey(addressOf(e));
    if (pos != flatSlots::npos)
      rowIndex.eraseAt(pos);
    else
      invalidateRowIndex();
  }

  void invalidateRowIndex() const {
    rowIndex.clear();
    rowIndexValid = false;
  }

  void ensureRowIndex() const {
    if (rowIndexValid)
      return;
    rowIndex.clear();
    rowIndex.reserve(rowOrder.size());
    for (std::size_t i = 0; i < rowOrder.size(); ++i)
      rowIndex.insert(addressOf(rowOrder[i]), std::uint32_t(i));
    rowIndexValid = true;
  }

  void invalidateSerialIndex() const {
    serialIndex.clear();
    serialIndexValid = false;
  }

  // Row order wins when two entities share a serial.
  void indexSerial(std::uint32_t row) const {
    const auto serial = std::uint64_t(rowOrder[row]->serial());
    if (serial > 0 && serialIndex.findKey(serial) == flatSlots::npos)
      serialIndex.insert(serial, row);
  }

  // Before the last row goes; an entity that shares a serial with an
  // earlier row was never filed.
  void unindexSerial(std::uint32_t row) {
    const auto serial = std::uint64_t(rowOrder[row]->serial());
    const std::size_t pos = serial > 0 ? serialIndex.findKey(serial) : flatSlots::npos;
    if (pos != flatSlots::npos && serialIndex.valueAt(pos) == row)
      serialIndex.eraseAt(pos);
  }

  void ensureSerialIndex() const {
    if (serialIndexValid)
      return;
    serialIndex.clear();
    serialIndex.reserve(rowOrder.size());
    for (std::size_t i = 0; i < rowOrder.size(); ++i)
      indexSerial(std::uint32_t(i));
    serialIndexValid = true;
  }

  void removeFromNameOrder(T *e) {
    auto p = std::find(pendingNames.begin(), pendingNames.end(), e);
    if (p != pendingNames.end()) {
      pendingNames.erase(p);
      return;
    }
    const QString name = nameOf(e).toString();
    if (!name.isEmpty()) {
      auto it = std::lower_bound(nameOrder.begin(), nameOrder.end(), name,
                                 [](const T *x, const QString &key) {
                                   const QStringView n = nameOf(x);
                                   // nameless entities sit after every name
                                   return !n.isEmpty() && nameLess(x, key);
                                 });
      if (it != nameOrder.end() && *it == e) {
        nameOrder.erase(it);
        return;
      }
    }
    auto it = std::find(nameOrder.begin(), nameOrder.end(), e);
    if (it != nameOrder.end())
      nameOrder.erase(it);
  }

  // Named entities sorted ignoring case (a later one before an equal earlier
  // one, as insertion at the lower bound gives), then the nameless ones.
  void ensureNameOrder() const {
    if (nameOrderValid && pendingNames.empty())
      return;
    auto isNamed = [](const T *e) { return !nameOf(e).isEmpty(); };
    if (!nameOrderValid) {
      std::vector<T *> named, nameless;
      named.reserve(rowOrder.size());
      for (auto it = rowOrder.rbegin(); it != rowOrder.rend(); ++it)
        if (isNamed(*it))
          named.push_back(*it);
      for (T *e : rowOrder)
        if (!isNamed(e))
          nameless.push_back(e);
      std::stable_sort(named.begin(), named.end(), entityNameLess);
      named.insert(named.end(), nameless.begin(), nameless.end());
      nameOrder.swap(named);
      pendingNames.clear();
      nameOrderValid = true;
      return;
    }
    std::vector<T *> addNamed, addNameless;
    for (auto it = pendingNames.rbegin(); it != pendingNames.rend(); ++it)
      if (isNamed(*it))
        addNamed.push_back(*it);
    for (T *e : pendingNames)
      if (!isNamed(e))
        addNameless.push_back(e);
    std::stable_sort(addNamed.begin(), addNamed.end(), entityNameLess);
    auto split =
        std::find_if(nameOrder.begin(), nameOrder.end(), [&](const T *e) { return !isNamed(e); });
    std::vector<T *> merged;
    merged.reserve(nameOrder.size() + pendingNames.size());
    // On equal names the newer entity goes first.
    std::merge(addNamed.begin(), addNamed.end(), nameOrder.begin(), split,
               std::back_inserter(merged), entityNameLess);
    merged.insert(merged.end(), split, nameOrder.end());
    merged.insert(merged.end(), addNameless.begin(), addNameless.end());
    nameOrder.swap(merged);
    pendingNames.clear();
  }

  std::vector<T *> rowOrder;
  mutable std::vector<T *> nameOrder;
  // Added since the name order was last brought up to date.
  mutable std::vector<T *> pendingNames;
  // False when names changed: the name order is rebuilt from the row order.
  mutable bool nameOrderValid = true;

  entityNameIndex names{&rowEntity, &rowOrder};       // name, entity -> row
  mutable flatSlots rowIndex{&rowAddress, &rowOrder}; // address -> row
  mutable bool rowIndexValid = false;
  mutable flatSlots serialIndex{&rowSerial, &rowOrder}; // serial -> row
  mutable bool serialIndexValid = false;
};

// The first position of a name-sorted range whose entity's name is not below key.
template <typename Iter> Iter entityNameLowerBound(Iter first, Iter last, const QString &key) {
  return std::lower_bound(first, last, key, [](const abstractEntity *e, const QString &k) {
    const QStringView n = e ? e->nameView() : QStringView();
    return n.compare(k, Qt::CaseInsensitive) < 0;
  });
}
