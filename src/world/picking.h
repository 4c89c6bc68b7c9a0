#pragma once
// The rules that choose one entity from the hit records of OpenGL selection
// mode (what a pick reports is the document's record).

#include "document/pickrecords.h"
#include "entities/abstractentity.h"
#include "entities/vectors.h"

#include <QString>
#include <functional>
#include <unordered_set>
#include <vector>

// Identities that picking passes over: a hash set, asked once per hit.
using ignoredIdentities_t = std::unordered_set<abstractEntity::identity_t>;

// The hit record chosen from a selection buffer: its names and mid depth.
struct chosenHit_t {
  abstractEntity::identity_t identity = 0;
  quint32 secondIdentity = 0;
  quint32 midDepth = 0;
};

// Walks `hits` records of the buffer: lower entity type codes win among
// overlapping hits, nearer hits among hits of one type; ignored identities
// are passed over, so are hits the `tooFar` test rejects (given the mid
// depth); types outside a non-empty sorted filter are only a fallback. The
// accepted identities are appended to `listed` when given.
chosenHit_t chooseHit(const unsigned int *buffer, int hits, const ignoredIdentities_t &ignored,
                      const std::vector<int> *filter,
                      std::vector<abstractEntity::identity_t> *listed,
                      const std::function<bool(quint32)> &tooFar);
