// Picking, locating and opening editors: what the 3D views and the property
// windows tell the document about the entities under the cursor, shown and
// pointed out, and the editors the context menu opens.

#include "document/document.h"

#include "entities/entitytype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/object.h"
#include "entities/objresults.h"
#include "models/modelbaseclass.h"
#include "models/modelcombination.h"
#include "models/modelnaturalmode.h"

#include <QAction>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace {
// The first drawable of the list with that identity, or null.
template <typename T>
abstractEntity *findIn(const std::vector<T *> &list, abstractEntity::identity_t identity) {
  for (T *e : list)
    if (e && e->identity == identity)
      return e;
  return nullptr;
}

// Takes every entity that `gone` names out of the pick and the three sets.
template <typename Gone>
bool forgetPickedWhere(document &doc, std::vector<quint64> &tickets, Gone gone) {
  // Gathers over all the collections below, so that the caller can redraw once, and just when
  // something really left.
  bool changed = false;
  auto scrub = [&](ptrarray<abstractEntity> &a) {
    // The removal keeps the order of the entries that stay, and takes out repeated entries of the
    // same entity together.
    const auto end = std::remove_if(a.items.begin(), a.items.end(), gone);
    if (end != a.items.end()) {
      a.items.erase(end, a.items.end());
      changed = true;
    }
  };
  scrub(doc.viewedEntities);
  // The menu's entries refer to candidates by index: a departed one leaves
  // a null in its place.
  for (abstractEntity *&e : doc.worldMenuCandidates)
    if (e && gone(e)) {
      e = nullptr;
      changed = true;
    }
  // The located entries and their tickets go together.
  auto &located = doc.locatedEntities.items;
  // Entries that stay slide down over those that go, each with its ticket: entries A, B, C with
  // tickets 7, 6, 5 become A, C with 7, 5 when B goes. There may be fewer tickets than entries, so
  // each access to the tickets is checked against their own size.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < located.size(); ++i) {
    if (gone(located[i]))
      continue;
    located[kept] = located[i];
    if (i < tickets.size() && kept < tickets.size())
      tickets[kept] = tickets[i];
    ++kept;
  }
  if (kept != located.size()) {
    located.resize(kept);
    // The smaller of the two sizes is taken so that a short ticket list is cut but not padded
    // here.
    tickets.resize(std::min(kept, tickets.size()));
    changed = true;
  }
  nearestObject_t &pick = doc.currentPick;
  // A pick made of two entities makes no sense with one of them gone, so losing either clears the
  // whole pick.
  if ((pick.entity && gone(pick.entity)) || (pick.second && gone(pick.second))) {
    pick.clear();
    changed = true;
  }
  return changed;
}
} // namespace

// ---------------------------------------------------------------- lookups

abstractEntity *document::findWorldObject(abstractEntity::identity_t identity) const {
  if (!identity)
    return nullptr;
  // The top byte of an identity is its type code, so 0x05000012 has type code 5. The code chooses
  // where to look; the whole identity is then compared.
  switch (int(identity >> 24)) {
  case entityType::typeNode:
  case entityType::typeMember:
  case entityType::typeNodeLoad:
  case entityType::typeSettlement:
  case entityType::typeDistLoad:
  case entityType::typeLackOfFit:
  case entityType::typeThermalEffect:
  case entityType::typePoint:
  case entityType::typeLine:
  case entityType::typeCircle:
  case entityType::typeDimension:
  case entityType::typePlane:
  case entityType::typeText:
  case entityType::typeInk:
    for (modelBaseclass_statics *m : modelsOfType(int(identity >> 24)))
      if (abstractEntity *e = m->findByIdentity(identity))
        return e;
    return nullptr;
  case entityType::typeDisplacementObject:
  case entityType::typeReactionObject:
  case entityType::typeMemberForceObject:
    if (!combinationModel)
      return nullptr;
    // These drawables are kept in lists inside each combination, so the combinations are walked
    // until one of them holds the identity.
    for (int row = 0; row < combinationModel->count(); ++row) {
      auto *c = static_cast<groupCombination *>(combinationModel->entityAt(row));
      if (!c)
        continue;
      abstractEntity *e = nullptr;
      if ((identity >> 24) == entityType::typeDisplacementObject)
        e = findIn(c->displacementObjects, identity);
      else if ((identity >> 24) == entityType::typeReactionObject)
        e = findIn(c->reactionObjects, identity);
      else
        e = findIn(c->memberForceObjects, identity);
      if (e)
        return e;
    }
    return nullptr;
  case entityType::typeOscillationObject:
    if (!naturalModeModel)
      return nullptr;
    for (int row = 0; row < naturalModeModel->count(); ++row)
      if (auto *mode = static_cast<groupNaturalMode *>(naturalModeModel->entityAt(row)))
        if (abstractEntity *e = findIn(mode->oscillationObjects, identity))
          return e;
    return nullptr;
  default:
    return nullptr;
  }
}

namespace {
// Judges by the type code alone, so the answer can be had from a stored identity without touching
// the entity.
bool isResultDrawable(abstractEntity::identity_t identity) {
  switch (int(identity >> 24)) {
  case entityType::typeDisplacementObject:
  case entityType::typeReactionObject:
  case entityType::typeMemberForceObject:
  case entityType::typeOscillationObject:
  case entityType::typeFlexureObject:
    return true;
  default:
    return false;
  }
}
} // namespace

// Gives the picked entity, but looks a result drawable up again before handing it out. The lookup
// uses the identity stored with the pick, and the stored pointer is just compared with what it
// finds: it is not followed here, so a drawable that has since been replaced gives null instead of
// a stale pointer.
abstractEntity *document::livePick() const {
  abstractEntity *e = currentPick.entity;
  if (!e || !isResultDrawable(currentPick.identity))
    return e;
  return findWorldObject(currentPick.identity) == e ? e : nullptr;
}

// Looks in the first model whose type code matches and stops there, even when that model does not
// hold the identity. Unlike findWorldObject it accepts the type of any model in the list, but does
// not search the drawables inside combinations and natural modes.
abstractEntity *document::findEntityByIdentity(abstractEntity::identity_t identity) const {
  if (!identity)
    return nullptr;
  for (modelBaseclass_statics *m : allModels)
    if (m->typeCode() == int(identity >> 24))
      return m->findByIdentity(identity);
  return nullptr;
}

abstractEntity *document::lastSelected() const {
  return selection.items.empty() ? nullptr : selection.items.back();
}

// Must be told of entities that leave the model, since the pick, the shown and located lists and
// the menu's candidates hold plain pointers to them. The entities given are compared by address
// and not followed. Returns whether anything was dropped; with nothing held, it returns before any
// set is built.
bool document::forgetPicked(const std::vector<abstractEntity *> &entities) {
  if (entities.empty() ||
      (!currentPick.entity && !currentPick.second && viewedEntities.items.empty() &&
       locatedEntities.items.empty() && worldMenuCandidates.empty()))
    return false;
  bool changed;
  if (entities.size() == 1) {
    // One entity is compared directly; several go into a set, so that each held pointer costs one
    // lookup instead of a pass over the whole list.
    const abstractEntity *one = entities.front();
    changed = forgetPickedWhere(*this, locateTickets,
                                [one](const abstractEntity *e) { return e == one; });
  } else {
    QSet<const abstractEntity *> set;
    set.reserve(int(entities.size()));
    for (const abstractEntity *e : entities)
      set.insert(e);
    changed = forgetPickedWhere(*this, locateTickets,
                                [&set](const abstractEntity *e) { return set.contains(e); });
  }
  if (changed)
    emit signal_redrawViewHighlights();
  return changed;
}

// ---------------------------------------------------------------- picks

void document::setPickTips(const QString &tooltip, const QString &statustip) {
  emit signal_worldTooltip(tooltip);
  emit signal_worldStatustip(statustip);
}

// Turns a snap into the current pick: the names are resolved to entities, the pick is compared
// with the last one, and then the tips and highlights are refreshed. While entity, part and second
// entity stay the same it returns early, so the stored position and construction text remain those
// of the snap that last changed the pick.
void document::slot_worldPicked(nearestSnap_t snap) {
  abstractEntity *entity = findWorldObject(snap.identity);
  // A second name with a type code is a second entity; a plain number is
  // the part of the entity that was hit.
  const bool secondIsEntity = (snap.secondIdentity >> 24) != 0;
  // A second name of 2 has a zero top byte and is passed on as part 2; 0x05000003 has type code 5
  // and is looked up as an entity, with the part name then 0.
  abstractEntity *second = secondIsEntity ? findWorldObject(snap.secondIdentity) : nullptr;
  const int pickName = secondIsEntity ? 0 : int(snap.secondIdentity);
  int part = 0;
  if (entity && entity->isWorldObject())
    part = static_cast<object *>(entity)->pickedPart(pickName, snap.position);
  // The same thing under the cursor again: nothing to tell anyone.
  if (entity == currentPick.entity && part == currentPick.part && second == currentPick.second)
    return;
  currentPick.entity = entity;
  currentPick.identity = entity ? entity->identity : 0;
  currentPick.position = snap.position;
  currentPick.part = part;
  currentPick.second = second;
  currentPick.text = snap.constructionExpression;
  if (entity) {
    // Value-initialised because an entity that is not a world object skips the call below, and the
    // copy into the pick would otherwise read unset values.
    object::pickDetail_t detail{};
    if (entity->isWorldObject())
      static_cast<object *>(entity)->pickDetail(detail);
    std::copy(detail.begin(), detail.end(), currentPick.detail.m);
    if (second)
      // The description is plain text naming entities; the tip is rich text.
      setPickTips(snap.description.toHtmlEscaped(), snap.description);
    else
      setPickTips(entity->entityInfoHtml(part), entity->pickLabel(part));
  } else {
    currentPick.detail = matrix3x3();
    setPickTips(QString(), QString());
  }
  emit signal_redrawViewHighlights();
}

// Picks by identity alone, with no snap to take a place or a part from, so both go back to their
// defaults. An identity that is not found empties the entity and the tips.
void document::slot_objectPicked(abstractEntity::identity_t identity) {
  abstractEntity *entity = findWorldObject(identity);
  currentPick.entity = entity;
  currentPick.identity = entity ? entity->identity : 0;
  currentPick.part = 0;
  currentPick.position = vector3();
  if (entity)
    setPickTips(entity->entityInfoHtml(0), entity->pickLabel(0));
  else
    setPickTips(QString(), QString());
  emit signal_redrawViewHighlights();
}

// The receiver gets a pointer to the document's own pick, which the next pick overwrites, or null
// when nothing is picked.
void document::slot_worldClicked(const mouseClicked_t *click) {
  emit signal_objectClickedReference(click, currentPick.entity ? &currentPick : nullptr);
}

// ---------------------------------------------------------------- shown and located

void document::slot_currentEntity(const abstractEntity *entity, bool shown) {
  // One entry per window that shows the entity: closing one window leaves
  // it highlighted for the others.
  if (viewedBatch.depth > 0) {
    viewedBatch_t &b = viewedBatch;
    if (shown) {
      viewedEntities.append(const_cast<abstractEntity *>(entity));
      // Before the first drop there are no counts to keep up; they are then taken from the list
      // itself, which already holds this entry.
      if (b.counted)
        ++b.counts[entity];
      b.changed = true;
      return;
    }
    if (!b.counted) {
      b.counts.reserve(int(viewedEntities.items.size()));
      for (const abstractEntity *e : viewedEntities.items)
        ++b.counts[e];
      b.counted = true;
    }
    // Dropping the first entries at the end is what dropping the first one
    // at each call gives, since entries only join at the back.
    const auto it = b.counts.find(entity);
    // Hiding an entity with no entry left does nothing, just as the search outside a batch finds
    // nothing to erase.
    if (it == b.counts.end() || *it == 0)
      return;
    // The entry itself stays in the list until the batch ends; the count tells how many are still
    // due to remain. With A, B, A and one drop of A, the count of A goes from 2 to 1 and the list
    // ends as B, A.
    --*it;
    ++b.drops[entity];
    b.changed = true;
    return;
  }
  if (shown) {
    viewedEntities.append(const_cast<abstractEntity *>(entity));
  } else {
    auto &v = viewedEntities.items;
    // Just one entry goes, since another window may still show the same entity.
    const auto it = std::find(v.begin(), v.end(), entity);
    if (it != v.end())
      v.erase(it);
  }
  emit signal_redrawViewHighlights();
}

// Opens a batch in which slot_currentEntity records drops instead of searching the list for each
// one, and holds back the redraw. Batches nest, and each call needs its own endViewedChanges.
void document::beginViewedChanges() {
  ++viewedBatch.depth;
}

void document::endViewedChanges() {
  viewedBatch_t &b = viewedBatch;
  // An end without a beginning is ignored, and an inner end leaves the work to the outermost one.
  if (b.depth == 0 || --b.depth > 0)
    return;
  if (!b.drops.isEmpty()) {
    auto &v = viewedEntities.items;
    // One pass removes all recorded drops, however many there are, and keeps the order of the
    // rest.
    std::size_t kept = 0;
    for (abstractEntity *e : v) {
      const auto it = b.drops.find(e);
      if (it != b.drops.end() && *it > 0) {
        --*it;
        continue;
      }
      v[kept++] = e;
    }
    v.resize(kept);
  }
  // Copied out first because the reset wipes it; the reset comes before the signal so that whoever
  // answers it finds no leftovers of this batch.
  const bool changed = b.changed;
  b = viewedBatch_t();
  if (changed)
    emit signal_redrawViewHighlights();
}

// Points an entity out for a limited time. The newest entry goes to the front with a ticket of its
// own, so an entity located twice has two entries that expire separately. The timer carries the
// ticket and not the pointer, so it can fire harmlessly after the entity has been forgotten.
void document::slot_locateEntity(const abstractEntity *entity) {
  if (!entity)
    return;
  auto *e = const_cast<abstractEntity *>(entity);
  locatedEntities.items.insert(locatedEntities.items.begin(), e);
  locatedEntities.setFlags(0);
  // Entries made some other way have no ticket of their own.
  locateTickets.resize(locatedEntities.items.size() - 1, 0);
  const quint64 ticket = ++nextLocateTicket;
  locateTickets.insert(locateTickets.begin(), ticket);
  emit signal_redrawRealTime();
  if (e->isWorldObject())
    emit signal_takeMeThere(static_cast<object *>(e)->position());
  QTimer::singleShot(locateLifetime, this, [this, ticket]() { expireLocate(ticket); });
}

void document::slot_popLocateEntity() {
  if (locatedEntities.items.empty())
    return;
  // New entries join at the front, so the back is the oldest one; its ticket goes too, and its
  // timer will then find nothing to remove.
  locatedEntities.items.pop_back();
  if (locateTickets.size() > locatedEntities.items.size())
    locateTickets.resize(locatedEntities.items.size());
  emit signal_redrawRealTime();
}

void document::expireLocate(quint64 ticket) {
  // Its own entry, wherever it is now; gone already when it was purged.
  const auto it = std::find(locateTickets.begin(), locateTickets.end(), ticket);
  if (it == locateTickets.end())
    return;
  // The place is worked out before the erase, which makes the iterator invalid, and serves to find
  // the matching entry.
  const auto k = std::size_t(it - locateTickets.begin());
  locateTickets.erase(it);
  if (k < locatedEntities.items.size())
    locatedEntities.items.erase(locatedEntities.items.begin() + std::ptrdiff_t(k));
  emit signal_redrawRealTime();
}

// ---------------------------------------------------------------- editors

void document::slot_worldMenu_openEditor() {
  // Works only when a menu action triggered it, because the action's data holds the index of the
  // candidate to open.
  const auto *action = qobject_cast<QAction *>(sender());
  if (!action || worldMenuCandidates.empty())
    return;
  bool ok = false;
  const int position = action->data().toInt(&ok);
  // As unsigned, an index of -1 becomes a huge number, so one comparison rejects both ends of the
  // range. The entry can still be null when its entity was forgotten while the menu was open.
  if (ok && unsigned(position) < worldMenuCandidates.size() &&
      worldMenuCandidates[unsigned(position)])
    emit signal_openEditor(worldMenuCandidates[unsigned(position)]);
}

void document::slot_worldMenu_openSelectionEditor() {
  emit signal_openSelectionEditor(1);
}
