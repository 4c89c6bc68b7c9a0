#include "document/selectionorder.h"

#include "document/document.h"
#include "entities/entitytable.h"

#include <algorithm>

namespace selectionOrder {

std::vector<listPlace_t> placesOf(const document &doc,
                                  const std::vector<abstractEntity *> &leaving) {
  std::vector<listPlace_t> places;
  if (leaving.empty())
    return places;
  const auto &items = doc.selection.items;
  // The whole selection leaving in its order: each goes to the end, none
  // before another. No table made.
  if (leaving.size() == items.size() && std::equal(leaving.begin(), leaving.end(), items.begin())) {
    places.reserve(leaving.size());
    for (abstractEntity *e : leaving)
      places.push_back({nullptr, e, nullptr});
    return places;
  }
  entityTable<char> out;
  out.reserve(leaving.size());
  for (abstractEntity *e : leaving)
    if (!out.contains(e))
      out.insert(e, 0);
  abstractEntity *stays = nullptr;
  for (std::size_t i = items.size(); i-- > 0;) {
    abstractEntity *e = items[i];
    if (out.contains(e))
      places.push_back({nullptr, e, stays});
    else
      stays = e;
  }
  std::reverse(places.begin(), places.end());
  return places;
}

void keepWithDeselection(document &doc, std::vector<listPlace_t> places) {
  auto &records = doc.undoList.records;
  if (places.empty() || doc.undoList.suspendCount != 0 || records.empty())
    return;
  undoRecord &r = records.front();
  if (r.kind != undoRecord::kindDeselected || r.places)
    return;
  r.places = std::make_unique<std::vector<listPlace_t>>(std::move(places));
}

void putBack(document &doc, const std::vector<listPlace_t> &places) {
  // The selection back in the order it had (a whole selection deleted and
  // undone): nothing to move, and no table made.
  const auto &now = doc.selection.items;
  if (now.size() == places.size()) {
    std::size_t i = 0;
    while (i < places.size() && now[i] == places[i].entity)
      ++i;
    if (i == places.size())
      return;
  }
  // The entities placed, each once; per follower, the first and last of
  // those that go right before it, chained through `next` in their order.
  struct chain_t {
    int first, last;
  };
  entityTable<char> placed;
  entityTable<chain_t> before;
  std::vector<abstractEntity *> chained;
  std::vector<int> next;
  std::vector<abstractEntity *> atEnd;
  placed.reserve(places.size());
  for (const listPlace_t &p : places) {
    if (!doc.isSelected(p.entity) || placed.contains(p.entity))
      continue;
    placed.insert(p.entity, 0);
    if (p.follower && doc.isSelected(p.follower)) {
      const int k = int(chained.size());
      chained.push_back(p.entity);
      next.push_back(-1);
      if (chain_t *c = before.find(p.follower)) {
        next[std::size_t(c->last)] = k;
        c->last = k;
      } else {
        before.insert(p.follower, chain_t{k, k});
      }
    } else {
      atEnd.push_back(p.entity);
    }
  }
  if (placed.size() == 0)
    return;
  auto &items = doc.selection.items;
  smallPtrVector<abstractEntity> ordered;
  ordered.reserve(items.size());
  for (abstractEntity *e : items) {
    if (placed.contains(e))
      continue;
    if (const chain_t *c = before.find(e))
      for (int k = c->first; k >= 0; k = next[std::size_t(k)])
        ordered.push_back(chained[std::size_t(k)]);
    ordered.push_back(e);
  }
  for (abstractEntity *e : atEnd)
    ordered.push_back(e);
  if (ordered.size() != items.size())
    return; // not a reordering of the same entities: left as it is
  items.swap(ordered);
  doc.selection.setFlags(items.empty() ? 3 : 0);
}

} // namespace selectionOrder
