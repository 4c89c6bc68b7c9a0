/*
 * Keeps a list of cases with their factors in a plain vector, searched linearly by target pointer.
 * Adding, removing and clearing terms also adjust the owner's references, one per term, while
 * forgetting and reordering touch the terms alone. A null owner skips the reference work.
 */
#include "entities/casefactor.h"

#include "entities/groupresult.h"
#include "entities/numeric.h"

#include <algorithm>
#include <cmath>

// The pointer leads into the vector: appending or removing a term can invalidate it.
caseFactor_t *caseFactorList::find(const groupResult *target) {
  for (caseFactor_t &t : terms)
    if (t.target == target)
      return &t;
  return nullptr;
}

const caseFactor_t *caseFactorList::find(const groupResult *target) const {
  for (const caseFactor_t &t : terms)
    if (t.target == target)
      return &t;
  return nullptr;
}

const caseFactor_t *caseFactorList::at(int position) const {
  if (position < 0 || position >= size())
    return nullptr;
  return &terms[std::size_t(position)];
}

bool caseFactorList::set(abstractEntity *owner, groupResult *target, double factor) {
  if (!target)
    return false;
  if (caseFactor_t *t = find(target)) {
    // Compared with the stored factor, which stays as it is on refusal, so a run of tiny steps
    // still registers once their sum is large enough.
    if (isNegligible(t->factor - factor, -40))
      return false;
    t->factor = factor;
    return true;
  }
  terms.push_back({target, factor});
  if (owner)
    owner->addReference(target);
  return true;
}

bool caseFactorList::remove(abstractEntity *owner, const groupResult *target) {
  auto it = std::find_if(terms.begin(), terms.end(),
                         [target](const caseFactor_t &t) { return t.target == target; });
  if (it == terms.end() || !target)
    return false;
  // Copied before the erase, which invalidates the iterator.
  groupResult *gone = it->target;
  terms.erase(it);
  if (owner)
    owner->removeReference(gone);
  return true;
}

void caseFactorList::reorder(const std::vector<const abstractEntity *> &targets) {
  std::vector<caseFactor_t> ordered;
  ordered.reserve(terms.size());
  for (const abstractEntity *t : targets)
    if (const caseFactor_t *term = find(static_cast<const groupResult *>(t)))
      ordered.push_back(*term);
  // Swapped only when the sizes agree: terms A, B, C with targets C, A give two terms, and the old
  // order stays.
  if (ordered.size() == terms.size())
    terms.swap(ordered);
}

void caseFactorList::clear(abstractEntity *owner) {
  std::vector<caseFactor_t> old;
  // Emptied first, so the list holds no terms while the references are dropped.
  old.swap(terms);
  if (owner)
    for (const caseFactor_t &t : old)
      owner->removeReference(t.target);
}

bool caseFactorList::forget(const abstractEntity *gone) {
  const auto before = terms.size();
  terms.erase(std::remove_if(terms.begin(), terms.end(),
                             [gone](const caseFactor_t &t) {
                               // Compares as base pointers, since an entity under destruction
                               // should not be cast down to its derived type.
                               return static_cast<const abstractEntity *>(t.target) == gone;
                             }),
              terms.end());
  return terms.size() != before;
}

bool caseFactorList::allAnalysable() const {
  // True for an empty list as well.
  return std::all_of(terms.begin(), terms.end(), [](const caseFactor_t &t) {
    return t.target != nullptr && t.target->isAnalysable();
  });
}

double roundCaseFactor(double x) {
  // 0.6667 becomes 0.667, and 0.0004 becomes 0.
  return roundToPowerOfTen(x, -3);
}
