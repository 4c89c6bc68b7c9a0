#pragma once
// Where an entity stands in the ordered lists it belongs to without owning
// them: a node or member among a group's members, a load among its
// loadcase's loads of its kind, a case among the terms of a combination,
// swaycase, masscase or footfall case. The file, the reports and the flight
// cameras follow these orders, so undo puts an entity back where it stood
// rather than at the end.

#include <vector>

class abstractEntity;

struct listPlace_t {
  // The list's owner: the group, the loadcase, or the case holding the terms.
  abstractEntity *owner = nullptr;
  // The entity that stood in the list.
  abstractEntity *entity = nullptr;
  // The entry that followed it; null when it was the last.
  abstractEntity *follower = nullptr;
};

namespace listPlaces {
// Appends every place the entity holds now as a member of others' lists
// (nodes and members in their groups, loads in their loadcases) and among
// the members of a group it refers to (a camera, a forcing).
void collectMemberships(const abstractEntity *entity, std::vector<listPlace_t> &out);
// Appends the places of the terms of the entity's own term list (none for
// an entity without one).
void collectTerms(const abstractEntity *entity, std::vector<listPlace_t> &out);
// Whether the place still holds: the entity in the list, before the same
// follower.
bool holds(const listPlace_t &place);
// Keeps only the places that no longer hold.
void keepChanged(std::vector<listPlace_t> &places);
// Puts each entity back at its place, the places taken in the given order
// (the newest change first): an entity is moved right before its follower,
// or to the end when the follower is not in the list; an entity not in the
// list stays out. Each list is rebuilt once.
void restore(const std::vector<listPlace_t> &places);
} // namespace listPlaces
