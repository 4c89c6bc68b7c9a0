#pragma once
// Open-addressing tables behind the table container's indexes. A table is a
// plain array of word-sized slots plus a tag byte per slot (linear probing,
// power-of-two size, at most 70 % full, deletion by shifting the following
// entries back), so an entry costs a slot, never an allocated node. The
// tables store values only: the key of a value is read back through a
// function the owner supplies (an entity's pointer, serial or name key, or
// the entity of a row), and the tag bytes spare most of those reads.

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

class abstractEntity;

// A hash of the text that ignores case as QString::compare(Qt::CaseInsensitive)
// does, computed without building the folded text; never 0. A leading "___"
// (the name an entity holds while a file is being read) is skipped, so the
// entity keeps its key when it settles on its plain name.
std::size_t foldedNameHash(QStringView text);

class flatSlots {
public:
  using keyOf_t = std::uint64_t (*)(const void *context, std::uintptr_t value);
  using match_t = bool (*)(std::uintptr_t value, const void *argument);
  static constexpr std::size_t npos = std::size_t(-1);

  explicit flatSlots(keyOf_t keyOf, const void *context = nullptr)
      : keyOf(keyOf), context(context) {}

  std::size_t size() const { return count; }
  std::uintptr_t valueAt(std::size_t pos) const { return values[pos]; }

  // The slot of the first value filed under the key (the last one when
  // lastMatch: values of one key sit in the order they were filed) for
  // which match holds; npos when none.
  std::size_t find(std::uint64_t key, match_t match, const void *argument,
                   bool lastMatch = false) const;
  // The slot of the first value whose key equals the key.
  std::size_t findKey(std::uint64_t key) const;
  // The slot holding the value filed under the key.
  std::size_t findValue(std::uint64_t key, std::uintptr_t value) const;

  void insert(std::uint64_t key, std::uintptr_t value);
  void eraseAt(std::size_t pos);
  void reserve(std::size_t n);
  // Frees the slots.
  void clear();

  // Keys of the values the container files: the entity's pointer, serial
  // and name key (the value is the entity).
  static std::uint64_t entityPointerKey(const void *, std::uintptr_t value);
  static std::uint64_t entitySerialKey(const void *, std::uintptr_t value);
  static std::uint64_t entityNameKey(const void *, std::uintptr_t value);

private:
  std::size_t home(std::uint64_t key) const;
  void rehash(std::size_t capacity);
  void place(std::uint64_t key, std::uintptr_t value);

  std::vector<std::uintptr_t> values;
  std::vector<std::uint8_t> tags; // 0: empty
  std::size_t count = 0;
  unsigned shift = 64; // 64 - log2 of the capacity
  keyOf_t keyOf;
  const void *context;
};

// The entities of one container filed for lookups by name and for
// membership: a named entity under the key of its folded name (the key is
// kept in its link record), the nameless and linkless ones in a pointer set
// of their own. An entity is filed in one container at a time.
class entityNameIndex {
public:
  // The key a nonempty name is filed under; never 0.
  static std::uint32_t keyOf(QStringView name);

  bool contains(const abstractEntity *e) const;
  // Files an entity that is not filed here.
  void insert(abstractEntity *e);
  // Unfiles the entity; false when it is not filed here.
  bool erase(abstractEntity *e);
  // Files the entity by its current name; nothing when the key stays.
  // False when it is not filed here.
  bool refile(abstractEntity *e);
  // The entity whose name equals the name ignoring case; of several, the
  // one filed last.
  abstractEntity *find(QStringView name) const;
  void clear();

private:
  flatSlots named{&flatSlots::entityNameKey};
  flatSlots others{&flatSlots::entityPointerKey};
};
