#pragma once
// Weighted case lists: the terms of swaycases, masscases, combinations and
// footfall cases. Terms keep their insertion order, each case at most once;
// the owner of the list holds one reference to each term's target, so that
// renaming or deleting a target reaches the owner.

#include <QtGlobal>
#include <vector>

class abstractEntity;
class groupResult;

struct caseFactor_t {
  groupResult *target = nullptr;
  double factor = 0.0;
};

class caseFactorList {
public:
  // The term of a case, or null.
  caseFactor_t *find(const groupResult *target);
  const caseFactor_t *find(const groupResult *target) const;
  // The term at a position, or null past the end.
  const caseFactor_t *at(int position) const;
  int size() const { return int(terms.size()); }
  bool isEmpty() const { return terms.empty(); }
  const std::vector<caseFactor_t> &items() const { return terms; }

  // Appends a new term with a reference from the owner, or replaces the
  // factor of the case's term when it differs by at least 2^-40. True when
  // anything changed. A null case is refused.
  bool set(abstractEntity *owner, groupResult *target, double factor);
  // Removes the case's term and the owner's reference; true when found.
  bool remove(abstractEntity *owner, const groupResult *target);
  // Removes every term and its reference.
  void clear(abstractEntity *owner);
  // The target is being destroyed and already left the owner's references:
  // its term goes without touching the reference sets.
  bool forget(const abstractEntity *gone);
  // The same terms in the order of the given targets (undo putting a term
  // back where it stood); targets without a term are passed over.
  void reorder(const std::vector<const abstractEntity *> &targets);
  // Every term's target set and itself analysable.
  bool allAnalysable() const;

private:
  std::vector<caseFactor_t> terms;
};

// round(1000 x) / 1000, halves away from zero: case factors on entry.
double roundCaseFactor(double x);
