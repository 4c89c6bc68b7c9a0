/*
 * Maps entity names and addresses to row numbers through two open-addressing hash tables whose
 * slots hold just a 32-bit hash and a row. Since no key is stored, a match is confirmed by looking
 * at the entity in that row, so the owner's rows and the stored rows must agree whenever a lookup
 * runs. A named entity is filed under a key derived from its name and remembered in its link; one
 * without a name is filed by address in the second table. After rows move, renumber or closeGap
 * brings the stored rows back in step; after a rename, refile moves the entry.
 */
#include "models/flatindex.h"

#include "entities/abstractentity.h"
#include "entities/entitypool.h"
#include "entities/updatequeue.h"

#include <type_traits>

namespace {
// Fibonacci hashing: the high bits of the product, of which the home slot
// takes the highest.
constexpr std::uint64_t homeMix = 0x9E3779B97F4A7C15ull;
constexpr std::size_t minCapacity = 8;

// Linear probing stays short up to 85 %.
bool tooFull(std::size_t n, std::size_t capacity) {
  // With 8 slots, 6 entries fit (120 against 136) but a seventh does not (140). At least one slot
  // therefore stays empty, which the probe loops need in order to end.
  return n * 20 > capacity * 17;
}

// The width of the name key field in the link record.
constexpr std::uint32_t nameKeyMask = (1u << 28) - 1;

std::uint64_t addressOf(const abstractEntity *e) {
  return std::uint64_t(reinterpret_cast<std::uintptr_t>(e));
}

// The key the entity was filed under, which after a rename can differ from the key of its present
// name; 0 means not filed by name.
std::uint32_t filedKey(const abstractEntity *e) {
  return e && e->link ? e->link->nameKey : 0;
}

struct nameQuery {
  const entityNameIndex *index;
  QStringView name;
  std::uint32_t key;
};

struct rowQuery {
  const entityNameIndex *index;
  const abstractEntity *entity;
};
} // namespace

// ------------------------------------------------------------ flatSlots

flatSlots::slotTable::slotTable(std::size_t n)
    : cells(static_cast<slot_t *>(entityPool::allocateTable(n * sizeof(slot_t)))), n(n) {
  // The cells are not written here, so an empty table depends on allocateTable returning zeroed
  // memory: a nonzero hash would read as an entry. The destructor releases the block without
  // destroying slots, hence the assertion.
  static_assert(std::is_trivially_destructible_v<slot_t>, "slots are plain memory");
}

flatSlots::slotTable::~slotTable() {
  entityPool::releaseTable(cells, n * sizeof(slot_t));
}

std::uint32_t flatSlots::hashOf(std::uint64_t key) {
  // 0 marks an empty slot; 1 has the same home in every table.
  const auto h = std::uint32_t((key * homeMix) >> 32);
  return h != 0 ? h : 1;
}

// With lastMatch the probe runs on to the next empty slot and returns the last hit. Entries of one
// key keep their insertion order, so that is the one inserted latest.
std::size_t flatSlots::find(std::uint64_t key, match_t match, const void *argument,
                            bool lastMatch) const {
  if (count == 0)
    return npos;
  const std::size_t mask = entries.size() - 1;
  const std::uint32_t hash = hashOf(key);
  std::size_t found = npos;
  for (std::size_t pos = home(hash); entries[pos].hash != 0; pos = (pos + 1) & mask) {
    if (entries[pos].hash == hash && match(entries[pos].value, argument)) {
      if (!lastMatch)
        return pos;
      found = pos;
    }
  }
  return found;
}

// Different keys can share a 32-bit hash, so the full key is fetched again through keyOf before a
// slot counts as found.
std::size_t flatSlots::findKey(std::uint64_t key) const {
  if (count == 0)
    return npos;
  const std::size_t mask = entries.size() - 1;
  const std::uint32_t hash = hashOf(key);
  for (std::size_t pos = home(hash); entries[pos].hash != 0; pos = (pos + 1) & mask)
    if (entries[pos].hash == hash && keyOf(context, entries[pos].value) == key)
      return pos;
  return npos;
}

std::size_t flatSlots::findValue(std::uint64_t key, std::uint32_t value) const {
  if (count == 0)
    return npos;
  const std::size_t mask = entries.size() - 1;
  const std::uint32_t hash = hashOf(key);
  for (std::size_t pos = home(hash); entries[pos].hash != 0; pos = (pos + 1) & mask)
    if (entries[pos].hash == hash && entries[pos].value == value)
      return pos;
  return npos;
}

void flatSlots::prefetch(std::uint64_t key) const {
#if defined(__GNUC__) || defined(__clang__)
  if (!entries.empty())
    prefetchMemory(&entries[home(hashOf(key))]);
#else
  (void)key;
#endif
}

void flatSlots::place(std::uint32_t hash, std::uint32_t value) {
  const std::size_t mask = entries.size() - 1;
  std::size_t pos = home(hash);
  while (entries[pos].hash != 0)
    pos = (pos + 1) & mask;
  entries[pos] = slot_t{hash, value};
}

// Does not look for an existing entry, so one key can be filed several times. Growing comes first,
// so that place finds an empty slot.
void flatSlots::insert(std::uint64_t key, std::uint32_t value) {
  if (entries.empty())
    rehash(minCapacity);
  else if (tooFull(count + 1, entries.size()))
    rehash(entries.size() * 2);
  place(hashOf(key), value);
  ++count;
}

// Shifts the entries after the freed slot back while the hole lies between
// an entry's home and its slot: no tombstones, and entries of one key keep
// their order.
void flatSlots::eraseAt(std::size_t pos) {
  const std::size_t mask = entries.size() - 1;
  std::size_t hole = pos;
  for (std::size_t next = (pos + 1) & mask; entries[next].hash != 0; next = (next + 1) & mask) {
    const std::size_t entryHome = home(entries[next].hash);
    // Distances wrap with the mask. In 8 slots with the hole at 7 and an entry at 1, the hole is 2
    // back: an entry with home 6 (distance 3) moves into it, one with home 0 (distance 1) stays,
    // since a probe from 0 would never reach slot 7.
    if (((next - entryHome) & mask) >= ((next - hole) & mask)) {
      entries[hole] = entries[next];
      hole = next;
    }
  }
  entries[hole] = slot_t{};
  --count;
}

// Takes the total number of entries, not the number to add, and never shrinks: 13 entries get 16
// slots, 14 get 32.
void flatSlots::reserve(std::size_t n) {
  std::size_t capacity = minCapacity;
  while (tooFull(n, capacity))
    capacity *= 2;
  if (capacity > entries.size())
    rehash(capacity);
}

void flatSlots::clear() {
  slotTable().swap(entries);
  count = 0;
  shift = 32;
}

void flatSlots::rehash(std::size_t capacity) {
  slotTable old(capacity);
  entries.swap(old);
  unsigned bits = 0;
  while ((std::size_t(1) << bits) < capacity)
    ++bits;
  // Must be set before the first place below, which finds homes in the new table with it.
  shift = 32 - bits;
  const std::size_t n = old.size();
  if (n == 0)
    return;
  // Reading from an empty slot on takes every run of entries in probe order,
  // so that entries of one key keep their order in the new table.
  std::size_t start = 0;
  while (old[start].hash != 0)
    ++start;
  // Starting at slot 0 would reverse a run that wraps: with one key in slot 7 and then slot 0, the
  // later entry would be placed first.
  for (std::size_t i = 0; i < n; ++i) {
    const slot_t &s = old[(start + i) & (n - 1)];
    if (s.hash != 0)
      place(s.hash, s.value);
  }
}

// Hashes come from keys, not rows, so the slots stay where they are. The vector is indexed by old
// row and must cover each row still stored.
void flatSlots::renumber(const std::vector<std::uint32_t> &newValue) {
  for (slot_t &s : entries)
    if (s.hash != 0)
      s.value = newValue[s.value];
}

// For rows already erased from the table: with first 2 and n 3, row 5 becomes 2 and row 1 stays.
// An entry left from the gap itself would end up with a wrong row.
void flatSlots::closeGap(std::uint32_t first, std::uint32_t n) {
  for (slot_t &s : entries)
    if (s.hash != 0 && s.value >= first)
      s.value -= n;
}

// ------------------------------------------------------------ entityNameIndex

std::uint64_t entityNameIndex::nameKeyOfRow(const void *index, std::uint32_t row) {
  const auto *self = static_cast<const entityNameIndex *>(index);
  return filedKey(self->rowAt(self->rows, row));
}

std::uint64_t entityNameIndex::addressOfRow(const void *index, std::uint32_t row) {
  const auto *self = static_cast<const entityNameIndex *>(index);
  return addressOf(self->rowAt(self->rows, row));
}

// A rename behind the container's back leaves an entity under its old key:
// it is found by neither name until it is filed again.
bool entityNameIndex::hasName(std::uint32_t row, const void *argument) {
  const auto *query = static_cast<const nameQuery *>(argument);
  const abstractEntity *e = query->index->rowAt(query->index->rows, row);
  return e->link->nameKey == query->key &&
         abstractEntity::namesEqualIgnoringCase(e->link->name, query->name);
}

namespace {
// Compares identity, because entities with equal names share a key.
bool holdsEntity(std::uint32_t row, const void *argument) {
  const auto *query = static_cast<const rowQuery *>(argument);
  return query->index->entityAt(row) == query->entity;
}
} // namespace

std::uint32_t entityNameIndex::keyOf(QStringView name) {
  const std::uint32_t key = std::uint32_t(foldedNameHash(name)) & nameKeyMask;
  return key != 0 ? key : 1;
}

int entityNameIndex::rowOf(const abstractEntity *e) const {
  if (!e)
    return -1;
  const rowQuery query{this, e};
  const std::uint32_t key = filedKey(e);
  std::size_t pos = key != 0 ? named.find(key, &holdsEntity, &query) : flatSlots::npos;
  if (pos != flatSlots::npos)
    return int(named.valueAt(pos));
  // Also reached when the link carries a key but named holds no entry for this entity.
  pos = others.find(addressOf(e), &holdsEntity, &query);
  return pos == flatSlots::npos ? -1 : int(others.valueAt(pos));
}

void entityNameIndex::insert(abstractEntity *e, std::uint32_t row) {
  if (e->link && !e->link->name.isEmpty()) {
    const std::uint32_t key = keyOf(e->link->name);
    e->link->nameKey = key;
    named.insert(key, row);
    return;
  }
  if (e->link)
    e->link->nameKey = 0;
  others.insert(addressOf(e), row);
}

// Must run while the entity still stands in its stored row, as holdsEntity checks there; closing
// the gap comes afterwards.
int entityNameIndex::erase(abstractEntity *e) {
  const rowQuery query{this, e};
  const std::uint32_t key = filedKey(e);
  std::size_t pos = key != 0 ? named.find(key, &holdsEntity, &query) : flatSlots::npos;
  if (pos != flatSlots::npos) {
    const int row = int(named.valueAt(pos));
    named.eraseAt(pos);
    e->link->nameKey = 0;
    return row;
  }
  pos = others.find(addressOf(e), &holdsEntity, &query);
  if (pos == flatSlots::npos)
    return -1;
  const int row = int(others.valueAt(pos));
  others.eraseAt(pos);
  return row;
}

bool entityNameIndex::refile(abstractEntity *e) {
  const int row = rowOf(e);
  if (row < 0)
    return false;
  const std::uint32_t key = e->link && !e->link->name.isEmpty() ? keyOf(e->link->name) : 0;
  // An equal key means the entry already lies in the right probe run, and hasName reads the
  // current name, so nothing has to move.
  if (key == filedKey(e))
    return true;
  erase(e);
  insert(e, std::uint32_t(row));
  return true;
}

// Among entities of the same name the one filed last wins. Unnamed ones are not in this table, so
// an empty name finds nothing.
abstractEntity *entityNameIndex::find(QStringView name) const {
  if (name.isEmpty())
    return nullptr;
  const nameQuery query{this, name, keyOf(name)};
  const std::size_t pos = named.find(query.key, &hasName, &query, true);
  return pos == flatSlots::npos ? nullptr : entityAt(named.valueAt(pos));
}

void entityNameIndex::prefetch(QStringView name) const {
  if (!name.isEmpty())
    named.prefetch(keyOf(name));
}

void entityNameIndex::renumber(const std::vector<std::uint32_t> &newRow) {
  named.renumber(newRow);
  others.renumber(newRow);
}

void entityNameIndex::closeGap(std::uint32_t first, std::uint32_t count) {
  named.closeGap(first, count);
  others.closeGap(first, count);
}

void entityNameIndex::clear() {
  named.clear();
  others.clear();
}
