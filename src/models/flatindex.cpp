#include "models/flatindex.h"

#include "entities/abstractentity.h"

namespace {
// Fibonacci hashing for the home slot (its high bits), a second odd
// multiplier for the tag, so that entries crowding one run of slots rarely
// share a tag.
constexpr std::uint64_t homeMix = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t tagMix = 0xC2B2AE3D27D4EB4Full;
constexpr std::size_t minCapacity = 8;

std::uint8_t tagOf(std::uint64_t key) {
  return std::uint8_t(0x80 | ((key * tagMix) >> 57));
}

bool tooFull(std::size_t n, std::size_t capacity) {
  return n * 10 > capacity * 7;
}

// The width of the name key field in the link record.
constexpr std::uint32_t nameKeyMask = (1u << 28) - 1;

std::uintptr_t valueOf(const abstractEntity *e) {
  return reinterpret_cast<std::uintptr_t>(e);
}

std::uint32_t filedKey(const abstractEntity *e) {
  return e->link ? e->link->nameKey : 0;
}

struct nameQuery {
  QStringView name;
  std::uint32_t key;
};

// A rename behind the container's back leaves an entity under its old key:
// it is found by neither name until it is filed again.
bool hasName(std::uintptr_t value, const void *argument) {
  const auto *e = reinterpret_cast<const abstractEntity *>(value);
  const auto *query = static_cast<const nameQuery *>(argument);
  return e->link->nameKey == query->key &&
         abstractEntity::namesEqualIgnoringCase(e->link->name, query->name);
}
} // namespace

// ------------------------------------------------------------ flatSlots

std::size_t flatSlots::home(std::uint64_t key) const {
  return std::size_t((key * homeMix) >> shift);
}

std::size_t flatSlots::find(std::uint64_t key, match_t match, const void *argument,
                            bool lastMatch) const {
  if (count == 0)
    return npos;
  const std::size_t mask = values.size() - 1;
  const std::uint8_t tag = tagOf(key);
  std::size_t found = npos;
  for (std::size_t pos = home(key); tags[pos] != 0; pos = (pos + 1) & mask) {
    if (tags[pos] == tag && match(values[pos], argument)) {
      if (!lastMatch)
        return pos;
      found = pos;
    }
  }
  return found;
}

std::size_t flatSlots::findKey(std::uint64_t key) const {
  if (count == 0)
    return npos;
  const std::size_t mask = values.size() - 1;
  const std::uint8_t tag = tagOf(key);
  for (std::size_t pos = home(key); tags[pos] != 0; pos = (pos + 1) & mask)
    if (tags[pos] == tag && keyOf(context, values[pos]) == key)
      return pos;
  return npos;
}

std::size_t flatSlots::findValue(std::uint64_t key, std::uintptr_t value) const {
  if (count == 0)
    return npos;
  const std::size_t mask = values.size() - 1;
  const std::uint8_t tag = tagOf(key);
  for (std::size_t pos = home(key); tags[pos] != 0; pos = (pos + 1) & mask)
    if (tags[pos] == tag && values[pos] == value)
      return pos;
  return npos;
}

void flatSlots::place(std::uint64_t key, std::uintptr_t value) {
  const std::size_t mask = values.size() - 1;
  std::size_t pos = home(key);
  while (tags[pos] != 0)
    pos = (pos + 1) & mask;
  tags[pos] = tagOf(key);
  values[pos] = value;
}

void flatSlots::insert(std::uint64_t key, std::uintptr_t value) {
  if (values.empty())
    rehash(minCapacity);
  else if (tooFull(count + 1, values.size()))
    rehash(values.size() * 2);
  place(key, value);
  ++count;
}

// Shifts the entries after the freed slot back while the hole lies between
// an entry's home and its slot: no tombstones, and entries of one key keep
// their order.
void flatSlots::eraseAt(std::size_t pos) {
  const std::size_t mask = values.size() - 1;
  std::size_t hole = pos;
  for (std::size_t next = (pos + 1) & mask; tags[next] != 0; next = (next + 1) & mask) {
    const std::size_t entryHome = home(keyOf(context, values[next]));
    if (((next - entryHome) & mask) >= ((next - hole) & mask)) {
      values[hole] = values[next];
      tags[hole] = tags[next];
      hole = next;
    }
  }
  tags[hole] = 0;
  values[hole] = 0;
  --count;
}

void flatSlots::reserve(std::size_t n) {
  std::size_t capacity = minCapacity;
  while (tooFull(n, capacity))
    capacity *= 2;
  if (capacity > values.size())
    rehash(capacity);
}

void flatSlots::clear() {
  std::vector<std::uintptr_t>().swap(values);
  std::vector<std::uint8_t>().swap(tags);
  count = 0;
  shift = 64;
}

void flatSlots::rehash(std::size_t capacity) {
  std::vector<std::uintptr_t> oldValues(capacity, 0);
  std::vector<std::uint8_t> oldTags(capacity, 0);
  values.swap(oldValues);
  tags.swap(oldTags);
  unsigned bits = 0;
  while ((std::size_t(1) << bits) < capacity)
    ++bits;
  shift = 64 - bits;
  const std::size_t n = oldTags.size();
  if (n == 0)
    return;
  // Reading from an empty slot on takes every run of slots in probe order,
  // so that entries of one key keep their order in the new table.
  std::size_t start = 0;
  while (oldTags[start] != 0)
    ++start;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t pos = (start + i) & (n - 1);
    if (oldTags[pos] != 0)
      place(keyOf(context, oldValues[pos]), oldValues[pos]);
  }
}

std::uint64_t flatSlots::entityPointerKey(const void *, std::uintptr_t value) {
  return value;
}

std::uint64_t flatSlots::entitySerialKey(const void *, std::uintptr_t value) {
  return std::uint64_t(reinterpret_cast<const abstractEntity *>(value)->serial());
}

std::uint64_t flatSlots::entityNameKey(const void *, std::uintptr_t value) {
  return filedKey(reinterpret_cast<const abstractEntity *>(value));
}

// ------------------------------------------------------------ entityNameIndex

std::uint32_t entityNameIndex::keyOf(QStringView name) {
  const std::uint32_t key = std::uint32_t(foldedNameHash(name)) & nameKeyMask;
  return key != 0 ? key : 1;
}

bool entityNameIndex::contains(const abstractEntity *e) const {
  const std::uint32_t key = filedKey(e);
  if (key != 0 && named.findValue(key, valueOf(e)) != flatSlots::npos)
    return true;
  return others.findValue(valueOf(e), valueOf(e)) != flatSlots::npos;
}

void entityNameIndex::insert(abstractEntity *e) {
  if (e->link && !e->link->name.isEmpty()) {
    const std::uint32_t key = keyOf(e->link->name);
    e->link->nameKey = key;
    named.insert(key, valueOf(e));
    return;
  }
  if (e->link)
    e->link->nameKey = 0;
  others.insert(valueOf(e), valueOf(e));
}

bool entityNameIndex::erase(abstractEntity *e) {
  const std::uint32_t key = filedKey(e);
  std::size_t pos = key != 0 ? named.findValue(key, valueOf(e)) : flatSlots::npos;
  if (pos != flatSlots::npos) {
    named.eraseAt(pos);
    e->link->nameKey = 0;
    return true;
  }
  pos = others.findValue(valueOf(e), valueOf(e));
  if (pos == flatSlots::npos)
    return false;
  others.eraseAt(pos);
  return true;
}

bool entityNameIndex::refile(abstractEntity *e) {
  if (!contains(e))
    return false;
  const std::uint32_t key = e->link && !e->link->name.isEmpty() ? keyOf(e->link->name) : 0;
  if (key == filedKey(e))
    return true;
  erase(e);
  insert(e);
  return true;
}

abstractEntity *entityNameIndex::find(QStringView name) const {
  if (name.isEmpty())
    return nullptr;
  const nameQuery query{name, keyOf(name)};
  const std::size_t pos = named.find(query.key, &hasName, &query, true);
  return pos == flatSlots::npos ? nullptr : reinterpret_cast<abstractEntity *>(named.valueAt(pos));
}

void entityNameIndex::clear() {
  named.clear();
  others.clear();
}
