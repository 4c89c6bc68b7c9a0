#pragma once
// Open-addressing tables behind the table container's indexes. A table is a
// plain array of slots (linear probing, power-of-two size, at most 85 %
// full, deletion by shifting the following entries back), so an entry costs
// eight bytes a slot, never an allocated node. A slot holds a 32-bit value,
// a row position of the container, beside 32 bits of its key's hash: a
// probe reads one place in memory, the hash spares nearly every read of a
// key that differs, and growing or erasing never reads a key again (a key
// is read through the entity of its row, three reads apart, which at a
// hundred thousand rows is far from any cache). Where keys must be told
// apart for sure, the key of a value is read back through a function the
// owner supplies (the name key, address or serial of the entity in that
// row).

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class abstractEntity;

// A hash of the text that ignores case as QString::compare(Qt::CaseInsensitive)
// does, computed without building the folded text; never 0. A leading "___"
// (the name an entity holds while a file is being read) is skipped, so the
// entity keeps its key when it settles on its plain name.
std::size_t foldedNameHash(QStringView text);

class flatSlots {
public:
  using keyOf_t = std::uint64_t (*)(const void *context, std::uint32_t value);
  using match_t = bool (*)(std::uint32_t value, const void *argument);
  static constexpr std::size_t npos = std::size_t(-1);

  explicit flatSlots(keyOf_t keyOf, const void *context = nullptr)
      : keyOf(keyOf), context(context) {}

  std::size_t size() const { return count; }
  std::uint32_t valueAt(std::size_t pos) const { return entries[pos].value; }

  // The slot of the first value filed under the key (the last one when
  // lastMatch: values of one key sit in the order they were filed) for
  // which match holds; npos when none.
  std::size_t find(std::uint64_t key, match_t match, const void *argument,
                   bool lastMatch = false) const;
  // The slot of the first value whose key equals the key.
  std::size_t findKey(std::uint64_t key) const;
  // The slot holding the value filed under the key.
  std::size_t findValue(std::uint64_t key, std::uint32_t value) const;

  void insert(std::uint64_t key, std::uint32_t value);
  // Asks for the slot where a probe for the key starts, ahead of the probe
  // or the insertion (a hint only).
  void prefetch(std::uint64_t key) const;
  void eraseAt(std::size_t pos);
  void reserve(std::size_t n);
  // Frees the slots.
  void clear();
  // Rows moved: every value v becomes newValue[v]. Keys follow the
  // entities, so no entry changes its slot.
  void renumber(const std::vector<std::uint32_t> &newValue);
  // The rows first .. first + count - 1 went (their values are no longer
  // filed): the values above move down by count.
  void closeGap(std::uint32_t first, std::uint32_t count);

private:
  struct slot_t {
    std::uint32_t hash = 0; // of the key, never 0 when filled; 0: empty
    std::uint32_t value = 0;
  };
  // The slots, zeroed (empty) when made; a large table lies on huge pages
  // (see entityPool::allocateTable), as probes land anywhere in it.
  class slotTable {
  public:
    slotTable() = default;
    explicit slotTable(std::size_t n);
    ~slotTable();
    slotTable(slotTable &&other) noexcept { swap(other); }
    slotTable &operator=(slotTable &&other) noexcept {
      swap(other);
      return *this;
    }
    void swap(slotTable &other) noexcept {
      std::swap(cells, other.cells);
      std::swap(n, other.n);
    }
    std::size_t size() const { return n; }
    bool empty() const { return n == 0; }
    slot_t &operator[](std::size_t i) { return cells[i]; }
    const slot_t &operator[](std::size_t i) const { return cells[i]; }
    slot_t *begin() { return cells; }
    slot_t *end() { return cells + n; }

  private:
    slot_t *cells = nullptr;
    std::size_t n = 0;
  };

  static std::uint32_t hashOf(std::uint64_t key);
  std::size_t home(std::uint32_t hash) const { return std::size_t(hash >> shift); }
  void rehash(std::size_t capacity);
  void place(std::uint32_t hash, std::uint32_t value);

  slotTable entries;
  std::size_t count = 0;
  unsigned shift = 32; // 32 - log2 of the capacity
  keyOf_t keyOf;
  const void *context;
};

// The rows of one container filed for lookups by name, for membership and
// for the row of an entity: a named entity under the key of its folded name
// (the key is kept in its link record), the nameless and linkless ones under
// their address. An entity is filed in one container at a time. The index
// reads the container's rows through the function it is given, and the
// container tells it when rows move.
class entityNameIndex {
public:
  using rowAt_t = abstractEntity *(*)(const void *rows, std::uint32_t row);
  entityNameIndex(rowAt_t rowAt, const void *rows) : rowAt(rowAt), rows(rows) {}
  // The tables point back at the index.
  entityNameIndex(const entityNameIndex &) = delete;
  entityNameIndex &operator=(const entityNameIndex &) = delete;

  // The key a nonempty name is filed under; never 0.
  static std::uint32_t keyOf(QStringView name);

  // The row the entity is filed at; -1 when it is not filed here.
  int rowOf(const abstractEntity *e) const;
  bool contains(const abstractEntity *e) const { return rowOf(e) >= 0; }
  // Files an entity that is not filed here, standing in the row.
  void insert(abstractEntity *e, std::uint32_t row);
  // Unfiles the entity; its row, -1 when it is not filed here. Before the
  // row itself goes: the index reads the entities of the rows.
  int erase(abstractEntity *e);
  // Files the entity by its current name; nothing when the key stays.
  // False when it is not filed here.
  bool refile(abstractEntity *e);
  // The entity whose name equals the name ignoring case; of several, the
  // one filed last.
  abstractEntity *find(QStringView name) const;
  // Asks for the slot where a lookup or the filing of the name starts.
  void prefetch(QStringView name) const;
  // Room for n named entities.
  void reserve(std::size_t n) { named.reserve(n); }
  // Rows moved (see flatSlots).
  void renumber(const std::vector<std::uint32_t> &newRow);
  void closeGap(std::uint32_t first, std::uint32_t count);
  void clear();
  abstractEntity *entityAt(std::uint32_t row) const { return rowAt(rows, row); }

private:
  static std::uint64_t nameKeyOfRow(const void *index, std::uint32_t row);
  static std::uint64_t addressOfRow(const void *index, std::uint32_t row);
  static bool hasName(std::uint32_t row, const void *query);

  rowAt_t rowAt;
  const void *rows;
  flatSlots named{&nameKeyOfRow, this};
  flatSlots others{&addressOfRow, this};
};
