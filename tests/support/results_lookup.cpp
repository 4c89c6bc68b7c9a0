/*
 * Makes the most recently constructed lookup the one that answers the row readers' searches by
 * type and name.
 */
#include "results_lookup.h"

#include "entities/entitytype.h"
#include "entities/resultrows.h"

namespace {
resultsTestLookup *current = nullptr;

abstractEntity *find(document *, int typeCode, const QString &name) {
  if (!current)
    return nullptr;
  if (typeCode == entityType::typeNode)
    return current->nodes.findByName(name);
  if (typeCode == entityType::typeMember)
    return current->members.findByName(name);
  return nullptr;
}
} // namespace

resultsTestLookup::resultsTestLookup() {
  current = this;
  setResultEntityFinder(&find);
}

resultsTestLookup::~resultsTestLookup() {
  // An older lookup destroyed after a newer one was made leaves the newer one in force.
  if (current == this) {
    current = nullptr;
    setResultEntityFinder(nullptr);
  }
}
