#include "entities/listplaces.h"

#include "entities/entitytable.h"
#include "entities/entitytype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/groupswaycase.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"

#include <algorithm>
#include <map>

namespace {
// The loadcase's list for a load of the given type code.
template <typename F> auto withLoadList(groupLoadcase *lc, int kind, F f) {
  switch (kind) {
  case entityType::typeNodeLoad:
    return f(lc->nodeLoads);
  case entityType::typeDistLoad:
    return f(lc->distLoads);
  case entityType::typeSettlement:
    return f(lc->settlements);
  case entityType::typeLackOfFit:
    return f(lc->lackOfFits);
  default:
    return f(lc->thermalEffects);
  }
}

bool isLoad(int type) {
  return type == entityType::typeNodeLoad || type == entityType::typeDistLoad ||
         type == entityType::typeSettlement || type == entityType::typeLackOfFit ||
         type == entityType::typeThermalEffect;
}

// The owner's classes are checked, not only their type codes: any entity may
// carry a code, and a cast by code alone would read fields it does not have.
caseFactorList *termsOf(abstractEntity *owner) {
  switch (owner ? owner->typeCode() : 0) {
  case entityType::typeCombination:
    if (auto *c = dynamic_cast<groupCombination *>(owner))
      return &c->terms;
    break;
  case entityType::typeSwaycase:
    if (auto *c = dynamic_cast<groupSwaycase *>(owner))
      return &c->terms;
    break;
  case entityType::typeMasscase:
    if (auto *c = dynamic_cast<groupMasscase *>(owner))
      return &c->terms;
    break;
  case entityType::typeFootfall:
    if (auto *c = dynamic_cast<groupFootfall *>(owner))
      return &c->terms;
    break;
  default:
    break;
  }
  return nullptr;
}

// The loadcase whose list of the load's kind holds the entity; null for any
// other owner or entity.
groupLoadcase *loadcaseOf(abstractEntity *owner, const abstractEntity *entity) {
  return owner->typeCode() == entityType::typeLoadcase && isLoad(entity->typeCode())
             ? dynamic_cast<groupLoadcase *>(owner)
             : nullptr;
}

// The entries of the list that holds `entity` under `owner`.
std::vector<abstractEntity *> readList(abstractEntity *owner, const abstractEntity *entity) {
  const int owned = owner->typeCode();
  if (owned == entityType::typeGroup)
    return owner->link ? owner->link->dependants.toVector() : std::vector<abstractEntity *>();
  if (groupLoadcase *lc = loadcaseOf(owner, entity))
    return withLoadList(lc, entity->typeCode(), [](auto &list) { return list.entries(); });
  std::vector<abstractEntity *> out;
  if (const caseFactorList *terms = termsOf(owner))
    for (const caseFactor_t &t : terms->items())
      out.push_back(t.target);
  return out;
}

void writeList(abstractEntity *owner, const abstractEntity *entity,
               const std::vector<abstractEntity *> &order) {
  const int owned = owner->typeCode();
  if (owned == entityType::typeGroup) {
    if (owner->link)
      owner->link->dependants.assign(order);
    return;
  }
  if (groupLoadcase *lc = loadcaseOf(owner, entity)) {
    withLoadList(lc, entity->typeCode(), [&order](auto &list) { list.reorder(order); });
    return;
  }
  if (caseFactorList *terms = termsOf(owner))
    terms->reorder(std::vector<const abstractEntity *>(order.begin(), order.end()));
}

abstractEntity *followerIn(abstractEntity *owner, const abstractEntity *entity, bool *held) {
  *held = false;
  const int owned = owner->typeCode();
  if (owned == entityType::typeGroup) {
    abstractEntity *follower = nullptr;
    *held = owner->link && owner->link->dependants.holds(entity, &follower);
    return follower;
  }
  if (groupLoadcase *lc = loadcaseOf(owner, entity))
    return withLoadList(lc, entity->typeCode(), [entity, held](auto &list) -> abstractEntity * {
                          *held = list.holds(entity);
                          return *held ? list.follower(entity) : nullptr;
                        });
  if (const caseFactorList *terms = termsOf(owner)) {
    const auto &items = terms->items();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].target == entity) {
        *held = true;
        return i + 1 < items.size() ? items[i + 1].target : nullptr;
      }
  }
  return nullptr;
}

template <typename Set>
void addPlaces(abstractEntity *entity, const Set &set, std::vector<listPlace_t> &out) {
  for (auto *owner : set) {
    bool held = false;
    abstractEntity *follower = followerIn(owner, entity, &held);
    if (held)
      out.push_back({owner, entity, follower});
  }
}
} // namespace

namespace listPlaces {

void collectMemberships(const abstractEntity *constEntity, std::vector<listPlace_t> &out) {
  if (!constEntity)
    return;
  auto *entity = const_cast<abstractEntity *>(constEntity);
  // The type code picks the class, which is checked as the owners' are.
  switch (entity->typeCode()) {
  case entityType::typeNode:
    if (auto *node = dynamic_cast<objNode *>(entity))
      addPlaces(entity, node->groups, out);
    break;
  case entityType::typeMember:
    if (auto *member = dynamic_cast<objMember *>(entity))
      addPlaces(entity, member->groups, out);
    break;
  case entityType::typeNodeLoad:
  case entityType::typeSettlement:
    if (auto *load = dynamic_cast<nodeLoadBase *>(entity))
      addPlaces(entity, load->loadcases, out);
    break;
  case entityType::typeDistLoad:
  case entityType::typeLackOfFit:
  case entityType::typeThermalEffect:
    if (auto *load = dynamic_cast<memberLoadBase *>(entity))
      addPlaces(entity, load->loadcases, out);
    break;
  default:
    break;
  }
  // What refers to a group (a camera, a forcing) stands in the same list as
  // its members, between them.
  if (entity->link)
    for (abstractEntity *target : entity->link->references)
      if (target && target->typeCode() == entityType::typeGroup) {
        bool held = false;
        abstractEntity *follower = followerIn(target, entity, &held);
        if (held)
          out.push_back({target, entity, follower});
      }
}

void collectTerms(const abstractEntity *constEntity, std::vector<listPlace_t> &out) {
  auto *owner = const_cast<abstractEntity *>(constEntity);
  const caseFactorList *terms = termsOf(owner);
  if (!terms)
    return;
  const auto &items = terms->items();
  for (std::size_t i = 0; i < items.size(); ++i)
    out.push_back({owner, items[i].target, i + 1 < items.size() ? items[i + 1].target : nullptr});
}

bool holds(const listPlace_t &place) {
  if (!place.owner || !place.entity)
    return true;
  bool held = false;
  abstractEntity *follower = followerIn(place.owner, place.entity, &held);
  return held && follower == place.follower;
}

void keepChanged(std::vector<listPlace_t> &places) {
  places.erase(std::remove_if(places.begin(), places.end(), holds), places.end());
}

void restore(const std::vector<listPlace_t> &places) {
  // The lists in the order first met, each with its places in order.
  std::vector<std::pair<abstractEntity *, const abstractEntity *>> lists;
  std::map<std::pair<abstractEntity *, int>, std::vector<const listPlace_t *>> byList;
  // Places of one list mostly come together: the last list is kept at hand.
  std::pair<abstractEntity *, int> lastKey{nullptr, 0};
  std::vector<const listPlace_t *> *last = nullptr;
  for (const listPlace_t &p : places) {
    if (!p.owner || !p.entity)
      continue;
    // A loadcase holds one list per load kind; other owners one list.
    const int kind = p.owner->typeCode() == entityType::typeLoadcase ? p.entity->typeCode() : 0;
    const std::pair<abstractEntity *, int> key{p.owner, kind};
    if (!last || key != lastKey) {
      last = &byList[key];
      lastKey = key;
      if (last->empty())
        lists.emplace_back(p.owner, p.entity);
    }
    last->push_back(&p);
  }
  for (const auto &[owner, sample] : lists) {
    const int kind = owner->typeCode() == entityType::typeLoadcase ? sample->typeCode() : 0;
    const std::vector<const listPlace_t *> &moves = byList[{owner, kind}];
    // Each entity back where it stood already (they came back in their
    // order): the list is neither read nor rebuilt.
    if (std::all_of(moves.begin(), moves.end(), [](const listPlace_t *p) { return holds(*p); }))
      continue;
    const std::vector<abstractEntity *> entries = readList(owner, sample);
    // A doubly linked list over the entries, so that each move is one step.
    const int n = int(entries.size());
    std::vector<int> prev(static_cast<std::size_t>(n)), next(static_cast<std::size_t>(n));
    entityTable<int> at;
    at.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      prev[std::size_t(i)] = i - 1;
      next[std::size_t(i)] = i + 1 < n ? i + 1 : -1;
      at.insert(entries[std::size_t(i)], i);
    }
    int head = n > 0 ? 0 : -1, tail = n - 1;
    bool moved = false;
    for (const listPlace_t *p : moves) {
      const int *found = at.find(p->entity);
      if (!found)
        continue;
      const int e = *found;
      const int *f = p->follower ? at.find(p->follower) : nullptr;
      const int before = f ? *f : -1;
      if (before == e || (before >= 0 ? next[std::size_t(e)] == before : e == tail))
        continue; // already there
      // Out of the chain ...
      const int a = prev[std::size_t(e)], b = next[std::size_t(e)];
      (a >= 0 ? next[std::size_t(a)] : head) = b;
      (b >= 0 ? prev[std::size_t(b)] : tail) = a;
      // ... and in again, right before the follower or at the end.
      if (before >= 0) {
        const int c = prev[std::size_t(before)];
        prev[std::size_t(e)] = c;
        next[std::size_t(e)] = before;
        (c >= 0 ? next[std::size_t(c)] : head) = e;
        prev[std::size_t(before)] = e;
      } else {
        prev[std::size_t(e)] = tail;
        next[std::size_t(e)] = -1;
        (tail >= 0 ? next[std::size_t(tail)] : head) = e;
        tail = e;
      }
      moved = true;
    }
    if (!moved)
      continue;
    std::vector<abstractEntity *> order;
    order.reserve(entries.size());
    for (int i = head; i >= 0; i = next[std::size_t(i)])
      order.push_back(entries[std::size_t(i)]);
    writeList(owner, sample, order);
  }
}

} // namespace listPlaces
