#include "document/selectionorder.h"

#include "document/document.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace selectionOrder {

std::vector<listPlace_t> placesOf(const document &doc,
                                  const std::vector<abstractEntity *> &leaving) {
  std::vector<listPlace_t> places;
  if (leaving.empty())
    return places;
  const QSet<const abstractEntity *> out(leaving.begin(), leaving.end());
  abstractEntity *stays = nullptr;
  const auto &items = doc.selection.items;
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
  QHash<const abstractEntity *, std::vector<abstractEntity *>> before;
  QSet<const abstractEntity *> placed;
  std::vector<abstractEntity *> atEnd;
  for (const listPlace_t &p : places) {
    if (!doc.isSelected(p.entity) || placed.contains(p.entity))
      continue;
    placed.insert(p.entity);
    if (p.follower && doc.isSelected(p.follower))
      before[p.follower].push_back(p.entity);
    else
      atEnd.push_back(p.entity);
  }
  if (placed.isEmpty())
    return;
  auto &items = doc.selection.items;
  smallPtrVector<abstractEntity> ordered;
  ordered.reserve(items.size());
  for (abstractEntity *e : items) {
    if (placed.contains(e))
      continue;
    const auto it = before.constFind(e);
    if (it != before.constEnd())
      for (abstractEntity *b : it.value())
        ordered.push_back(b);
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
