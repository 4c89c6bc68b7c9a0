/*
 * Walks the records of a GL selection buffer once and picks one hit by type code and depth.
 * Ignored and too distant records drop out. S keeps the best record the type filter admits; B
 * keeps the best of any type until S is filled, and stands in if S stays empty.
 */
#include "world/picking.h"

#include <algorithm>

namespace {
struct candidate_t {
  bool empty = true;
  quint32 identity = 0, second = 0, mid = 0, zmax = 0;
  // The top 8 bits hold the type: 0x03000007 gives 3.
  int type() const { return int(identity >> 24); }
};
} // namespace

chosenHit_t chooseHit(const unsigned int *buffer, int hits, const ignoredIdentities_t &ignored,
                      const std::vector<int> *filter,
                      std::vector<abstractEntity::identity_t> *listed,
                      const std::function<bool(quint32)> &tooFar) {
  candidate_t S, B;
  const unsigned int *p = buffer;
  for (int h = 0; h < hits; ++h) {
    const unsigned int count = p[0], zmin = p[1], zmax = p[2];
    const unsigned int *names = p + 3;
    // Stepped before the skips below, so each continue leaves p on the next record.
    p += 3 + count;
    if (count == 0)
      continue;
    candidate_t record;
    record.empty = false;
    record.identity = names[0];
    record.second = count > 1 ? names[1] : 0;
    // Halved before adding, since the sum of two 32-bit depths could overflow.
    record.mid = zmin / 2 + zmax / 2;
    record.zmax = zmax;
    const int type = record.type();
    // Nearer within one type; a lower type code wins unless it lies wholly
    // behind the candidate.
    auto take = [&](const candidate_t &K) {
      if (K.empty)
        return true;
      if (record.mid < K.mid && K.type() == type)
        return true;
      // Against a candidate with zmax 500, a lower type with zmin 500 wins; with 501 it loses.
      return type < K.type() && !(K.zmax < zmin);
    };
    const bool takeS = take(S);
    const bool takeB = S.empty && take(B);
    if (!ignored.empty() && ignored.count(record.identity) != 0)
      continue;
    if (tooFar && tooFar(record.mid))
      continue;
    // The search needs the filter in ascending order; a null or empty one admits every type.
    const bool filteredOut =
        filter && !filter->empty() && !std::binary_search(filter->begin(), filter->end(), type);
    if (listed && !filteredOut)
      listed->push_back(record.identity);
    if (takeS || S.empty) {
      if (!filteredOut)
        S = record;
      if (takeB || B.empty)
        B = record;
    } else if (takeB) {
      B = record;
    }
  }
  if (S.empty)
    S = B;
  chosenHit_t chosen;
  if (!S.empty) {
    chosen.identity = S.identity;
    chosen.secondIdentity = S.second;
    chosen.midDepth = S.mid;
  }
  return chosen;
}
