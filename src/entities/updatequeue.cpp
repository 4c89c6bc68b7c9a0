#include "entities/updatequeue.h"

#include "entities/abstractentity.h"
#include "entities/prefetchahead.h"

#include <algorithm>
#include <unordered_map>

updateQueue &updateQueue::instance() {
  // Deliberately never destroyed: entities may outlive any static order.
  static updateQueue *queue = new updateQueue;
  return *queue;
}

void updateQueue::setDriver(driver *d) {
  worker = d;
  updatePosted = false;
  retryPosted = false;
  if (hasWork())
    requestUpdate();
}

class snapshotScope {
public:
  snapshotScope(updateQueue &q, std::vector<abstractEntity *> *s) : queue(q) {
    queue.snapshots.push_back(s);
  }
  ~snapshotScope() { queue.snapshots.pop_back(); }
  snapshotScope(const snapshotScope &) = delete;
  snapshotScope &operator=(const snapshotScope &) = delete;

private:
  updateQueue &queue;
};

void updateQueue::requestUpdate() {
  if (updatePosted || !worker)
    return;
  updatePosted = true;
  worker->postUpdate();
}

void updateQueue::enqueue(abstractEntity *e) {
  entityLink_t *link = e->link;
  if (!link || link->pending)
    return;
  requestUpdate();
  link->pending = true;
  link->pendingSlot = pending.size();
  pending.append(e);
  ++pendingLive;
}

bool updateQueue::inPendingSet(const abstractEntity *e) const {
  const int slot = e->link->pendingSlot;
  return slot >= 0 && slot < pending.size() && pending.items[std::size_t(slot)] == e;
}

void updateQueue::withdraw(abstractEntity *e) {
  entityLink_t *link = e->link;
  if (link && link->pending && inPendingSet(e)) {
    pending.items[std::size_t(link->pendingSlot)] = nullptr;
    link->pendingSlot = -1;
    --pendingLive;
  }
}

void updateQueue::leave(abstractEntity *e) {
  entityLink_t *link = e->link;
  if (!link)
    return;
  // Queued in a snapshot that a flush or a retry is working off right now.
  const bool queued = link->pending && inPendingSet(e);
  if ((link->pending && !queued) || (link->retry && retrySlots.count(e) == 0))
    for (std::vector<abstractEntity *> *snapshot : snapshots)
      std::replace(snapshot->begin(), snapshot->end(), e, static_cast<abstractEntity *>(nullptr));
  if (queued) {
    pending.items[std::size_t(link->pendingSlot)] = nullptr;
    --pendingLive;
  }
  link->pendingSlot = -1;
  if (link->retry) {
    const auto slot = retrySlots.find(e);
    if (slot != retrySlots.end()) {
      retry.items[std::size_t(slot->second)] = nullptr;
      retrySlots.erase(slot);
      --retryLive;
    }
  }
  // Blank the entries rather than erase them, so other positions stay valid.
  const int slot = link->changedSlot;
  if (slot == moreThanOnceSlot())
    std::replace(changed.begin(), changed.end(), e, static_cast<abstractEntity *>(nullptr));
  else if (inChangedSet(e, slot))
    changed.items[std::size_t(slot)] = nullptr;
  link->changedSlot = -1;
}

bool updateQueue::inChangedSet(const abstractEntity *e, int slot) const {
  return slot >= 0 && slot < changed.size() && changed.items[std::size_t(slot)] == e;
}

void updateQueue::appendChanged(abstractEntity *e) {
  if (changesUnrecorded > 0)
    return;
  int &slot = e->link->changedSlot;
  const bool standing = slot == moreThanOnceSlot() || inChangedSet(e, slot);
  slot = standing ? moreThanOnceSlot() : changed.size();
  changed.append(e);
}

void updateQueue::recomputedChanged(abstractEntity *e) {
  // A definition owned by an object stands in no table and is never drawn:
  // its owner, recomputed next, is what the tables and views hear of. A drag
  // would otherwise report every dependant twice per pointer move.
  if (!e->link->parametricOwned)
    appendChanged(e);
}

void updateQueue::reportChanged(abstractEntity *e) {
  if (!e->link)
    return;
  appendChanged(e);
  requestUpdate();
}

void updateQueue::markForRetry(abstractEntity *e) {
  entityLink_t *link = e->link;
  if (!link || link->retry)
    return;
  link->retry = true;
  retrySlots[e] = retry.size();
  retry.append(e);
  ++retryLive;
}

void updateQueue::nameChanged() {
  if (retryLive > 0 && !retryPosted && worker) {
    retryPosted = true;
    worker->scheduleRetry();
  }
}

std::vector<abstractEntity *> updateQueue::takeSet(ptrarray<abstractEntity> &set, bool pendingSet) {
  // The entities keep their pending slots: a slot counts only while the set
  // holds the entity there (inPendingSet), so none is visited here.
  std::vector<abstractEntity *> snapshot;
  snapshot.reserve(set.items.size());
  for (abstractEntity *e : set.items)
    if (e)
      snapshot.push_back(e);
  if (!pendingSet)
    retrySlots.clear();
  set.clear();
  (pendingSet ? pendingLive : retryLive) = 0;
  return snapshot;
}

void updateQueue::flush() {
  int passes = 0;
  while (pendingLive > 0) {
    std::vector<abstractEntity *> snapshot = takeSet(pending, true);
    snapshotScope scope(*this, &snapshot);
    const std::size_t n = snapshot.size();
    for (std::size_t i = 0; i < n; ++i) {
      // The entities of one pass do not wait for each other: asking for
      // their memory ahead lets the waits overlap (a drag recomputes
      // thousands of dependants per pointer move).
      prefetchEntitiesAhead(snapshot.data(), i, n, 1, 4);
      abstractEntity *e = snapshot[i];
      if (!e)
        continue; // left during an earlier recompute of this pass
      if (e->recomputeAndPropagate())
        recomputedChanged(e);
    }
    ++passes;
    if (passes % 128 == 0) {
      // Still going after so many passes: whatever lies on a cycle stops.
      std::vector<abstractEntity *> still;
      for (abstractEntity *e : pending.items)
        if (e)
          still.push_back(e);
      markCycles(still);
      for (abstractEntity *e : still) {
        if (!e->link->inCycle)
          continue;
        e->link->pending = false;
        pending.items[std::size_t(e->link->pendingSlot)] = nullptr;
        e->link->pendingSlot = -1;
        --pendingLive;
      }
    }
  }
  // Only holes may be left; start the next burst on an empty set.
  pending.clear();
  pendingLive = 0;
}

void updateQueue::processRetries() {
  std::vector<abstractEntity *> snapshot = takeSet(retry, false);
  snapshotScope scope(*this, &snapshot);
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    abstractEntity *e = snapshot[i];
    if (!e)
      continue;
    e->link->retry = false;
    e->compileIfNeeded();
  }
}

ptrarray<abstractEntity> updateQueue::takeChanged() {
  // Handed over before anybody hears of it, so that whatever the receivers
  // change is queued for the next report rather than thrown away. The
  // entities' slots stay: none counts once the set is empty and the round
  // has moved on.
  ptrarray<abstractEntity> result;
  result.items.reserve(changed.items.size());
  for (abstractEntity *e : changed.items)
    if (e)
      result.items.push_back(e); // null: left after it was reported
  result.setFlags(0);
  changed.clear();
  nextReportRound();
  return result;
}

void updateQueue::discardChanged() {
  changed.clear();
  nextReportRound();
}

int updateQueue::changedCount() const {
  return int(std::count_if(changed.begin(), changed.end(),
                           [](abstractEntity *e) { return e != nullptr; }));
}

bool updateQueue::isChanged(const abstractEntity *e) const {
  return e && changed.contains(e);
}

// Iterative strongly-connected components (Tarjan) over everything reachable
// from the given entities through their dependants: no recursion, so long
// chains of formulas cannot exhaust the stack, and one walk serves all.
void updateQueue::markCycles(const std::vector<abstractEntity *> &entities) {
  struct info {
    int index;
    int low;
    bool onStack;
    int component;
  };
  std::unordered_map<abstractEntity *, info> seen;
  std::vector<abstractEntity *> stack;
  std::vector<int> componentSize;
  std::vector<std::vector<abstractEntity *>> componentMembers;
  struct frame {
    abstractEntity *entity;
    std::vector<abstractEntity *> children;
    std::size_t next;
  };
  int counter = 0;

  auto visit = [&](abstractEntity *root) {
    std::vector<frame> frames;
    auto open = [&](abstractEntity *e) {
      seen[e] = info{counter, counter, true, -1};
      ++counter;
      stack.push_back(e);
      frames.push_back(
          frame{e, e->link ? e->link->dependants.toVector() : std::vector<abstractEntity *>(), 0});
    };
    open(root);
    while (!frames.empty()) {
      frame &f = frames.back();
      if (f.next < f.children.size()) {
        abstractEntity *child = f.children[f.next++];
        if (!child->link)
          continue;
        auto it = seen.find(child);
        if (it == seen.end()) {
          open(child); // invalidates f
        } else if (it->second.onStack) {
          info &mine = seen[f.entity];
          mine.low = std::min(mine.low, it->second.index);
        }
        continue;
      }
      abstractEntity *done = f.entity;
      frames.pop_back();
      info &mine = seen[done];
      if (mine.low == mine.index) {
        const int c = int(componentSize.size());
        componentSize.push_back(0);
        componentMembers.emplace_back();
        abstractEntity *x;
        do {
          x = stack.back();
          stack.pop_back();
          info &xi = seen[x];
          xi.onStack = false;
          xi.component = c;
          ++componentSize[std::size_t(c)];
          componentMembers.back().push_back(x);
        } while (x != done);
      }
      if (!frames.empty()) {
        info &parent = seen[frames.back().entity];
        parent.low = std::min(parent.low, mine.low);
      }
    }
  };

  for (abstractEntity *e : entities)
    if (e && e->link && seen.find(e) == seen.end())
      visit(e);

  for (abstractEntity *e : entities) {
    if (!e || !e->link || e->link->inCycle)
      continue;
    const int c = seen[e].component;
    const bool cyclic = componentSize[std::size_t(c)] > 1 || e->link->dependants.contains(e);
    if (!cyclic)
      continue;
    for (abstractEntity *x : componentMembers[std::size_t(c)])
      x->link->inCycle = true;
    e->link->dependants.forEach([](abstractEntity *d) {
      if (d->link)
        d->link->inCycle = true;
    });
    e->link->inCycle = true;
  }
}
