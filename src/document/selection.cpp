// The set operations over the selection: entities of pick identities, all
// world entities, what a set needs and what depends on it.

#include "document/document.h"

#include "entities/entitytype.h"
#include "expressions/absexpression.h"
#include "models/modelbaseclass.h"

#include <algorithm>

namespace {
constexpr int drawingTypes[] = {
    entityType::typePoint, entityType::typeLine, entityType::typeCircle, entityType::typeDimension,
    entityType::typePlane, entityType::typeText, entityType::typeInk};
constexpr int loadTypes[] = {entityType::typeNodeLoad, entityType::typeSettlement,
                             entityType::typeDistLoad, entityType::typeLackOfFit,
                             entityType::typeThermalEffect};

template <std::size_t N> bool isOneOf(int type, const int (&types)[N]) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}
} // namespace

// Each pass reads all the identities but accepts only its own types, so the result is grouped as
// drawing objects, nodes, members, then loads, whatever the pick order. Within a group the order
// of the identities holds.
void document::entitiesFromIdentities(const std::vector<quint32> &identities,
                                      ptrarray<abstractEntity> &out) const {
  auto resolve = [&](auto accepts) {
    for (quint32 id : identities) {
      // The top eight bits carry the entity type: 0x05000012 gives type 5. The whole identity is
      // still what the models are searched for.
      const int type = int(id >> 24);
      if (id == 0 || !accepts(type))
        continue;
      // Several models may hold one type; the first that knows the identity ends the search, and
      // an identity none knows is skipped.
      for (modelBaseclass_statics *m : modelsOfType(type))
        if (abstractEntity *e = m->findByIdentity(id)) {
          out.append(e);
          break;
        }
    }
  };
  resolve([](int t) { return isOneOf(t, drawingTypes); });
  resolve([](int t) { return t == entityType::typeNode; });
  resolve([](int t) { return t == entityType::typeMember; });
  resolve([](int t) { return isOneOf(t, loadTypes); });
  out.setFlags(0);
}

void document::collectAllEntities(ptrarray<abstractEntity> &out) const {
  std::vector<modelBaseclass_statics *> models;
  for (int t : drawingTypes)
    for (modelBaseclass_statics *m : modelsOfType(t))
      models.push_back(m);
  for (modelBaseclass_statics *m : structureModels())
    models.push_back(m);
  for (modelBaseclass_statics *m : models) {
    const int n = m->count();
    out.items.reserve(out.items.size() + std::size_t(n));
    for (int row = 0; row < n; ++row)
      out.items.push_back(m->entityAt(row));
  }
  out.setFlags(0);
}

// Appends what the set needs but does not itself contain, one level deep. The additions come in
// address order, not in selection order.
void document::collectReferences(const ptrarray<abstractEntity> &set,
                                 ptrarray<abstractEntity> &out) {
  std::vector<abstractEntity *> required;
  for (abstractEntity *e : set.items)
    if (e)
      e->collectRequired(required);
  // set_difference needs both ranges sorted alike, and it counts repeats: an entity required twice
  // and present once would still come out once, hence the unique step.
  std::sort(required.begin(), required.end());
  required.erase(std::unique(required.begin(), required.end()), required.end());
  std::vector<abstractEntity *> members = set.items.toVector();
  std::sort(members.begin(), members.end());
  std::vector<abstractEntity *> outside;
  std::set_difference(required.begin(), required.end(), members.begin(), members.end(),
                      std::back_inserter(outside));
  out.items.insert(out.items.end(), outside.begin(), outside.end());
  out.setFlags(0);
}

void document::selectReferencedClosure() {
  // Each round selects what the last one brought in still needs. If A needs B and B needs C,
  // selecting A takes two rounds to add B and C, and a third finds nothing and stops. The loop
  // ends only if selectList really adds what it is given.
  for (;;) {
    ptrarray<abstractEntity> needed;
    needed.setFlags(3);
    collectReferences(selection, needed);
    if (needed.items.empty())
      break;
    selectList(needed.items.toVector());
  }
  emit signal_selectionChanged();
}

// Same rounds in the other direction, towards what is built on the selection; it stops once no
// further dependants are reported.
void document::selectDependantsClosure() {
  for (;;) {
    std::vector<abstractEntity *> dependants;
    expandParametricDependants(selection.items.toVector(), dependants);
    if (dependants.empty())
      break;
    selectList(dependants);
  }
  emit signal_selectionChanged();
}

void document::collectDependantsOfType(ptrarray<abstractEntity> &out,
                                       const std::vector<abstractEntity *> &entities, int typeA,
                                       int typeB) {
  for (abstractEntity *e : entities) {
    if (!e || e->typeCode() != typeA || !e->link)
      continue;
    // Direct dependants only: those of a dependant are not followed.
    e->link->dependants.forEach([&](abstractEntity *d) {
      if (d && d->typeCode() == typeB)
        out.items.push_back(d);
    });
  }
  // The pushes bypass the array's flags, so these are cleared before duplicates are removed. A
  // dependant shared by two entities was pushed twice.
  out.setFlags(0);
  out.makeUnique();
}
