#pragma once
// Finding coincident entities without comparing every pair: members are
// bucketed by their pair of end nodes, everything else by the grid cell of
// its place (a partner lies in one of the cells that the place's tolerance
// box touches, usually one). Used by every consolidation.

#include <memory>
#include <vector>

class abstractEntity;

class coincidenceIndex {
public:
  // Files the entities by position in the list; members by their ends when
  // `byEnds`. The entities must not move while the index is in use.
  coincidenceIndex(const std::vector<abstractEntity *> &entities, bool byEnds);
  ~coincidenceIndex();
  coincidenceIndex(const coincidenceIndex &) = delete;
  coincidenceIndex &operator=(const coincidenceIndex &) = delete;

  // Positions of the filed entities that may coincide with the target,
  // ascending (the coincidence test still decides).
  void candidates(const abstractEntity *target, std::vector<int> &out) const;
  // The same for the filed entity at the position (target is that entity):
  // what was read of it when it was filed answers without reading it again,
  // unless its tolerance box reaches into a second cell.
  void candidatesAt(int position, const abstractEntity *target, std::vector<int> &out) const;

private:
  struct buckets_t;
  std::unique_ptr<buckets_t> d;
};

// Whether two loads of one kind are one load twice: on the same node or
// member, with the same entered values and formula, in the same loadcases.
// Loads answer no coincidence test (the model check and a file's merge pair
// none); a consolidation merges such a pair as it merges coincident nodes.
bool isSameLoad(const abstractEntity *a, const abstractEntity *b);
