#include "document/entityupdate.h"

#include "models/messagepresenter.h"
#include "entities/abstractentity.h"

#include <QCoreApplication>
#include <algorithm>
#include <unordered_map>

ptrarray<abstractEntity> pendingEntities;
ptrarray<abstractEntity> changedEntities;
ptrarray<abstractEntity> retryEntities;
bool updatePosted = false;
bool retryPosted = false;
int pendingLive = 0;
int retryLive = 0;

// Snapshots being worked off right now (nested flushes stack up). An entity
// destroyed while it waits in one is blanked out there.
std::vector<std::vector<abstractEntity *> *> activeUpdateSnapshots;

entityUpdate_t &entityUpdater() {
  // Deliberately never destroyed: entities may outlive any static order.
  static entityUpdate_t *updater = new entityUpdate_t;
  return *updater;
}

int liveCount(const ptrarray<abstractEntity> &set) {
  return int(std::count_if(set.begin(), set.end(), [](abstractEntity *e) { return e != nullptr; }));
}

namespace {
class snapshotGuard {
public:
  explicit snapshotGuard(std::vector<abstractEntity *> *s) { activeUpdateSnapshots.push_back(s); }
  ~snapshotGuard() { activeUpdateSnapshots.pop_back(); }
};

// Takes the live entries of a pending or retry set and empties it.
std::vector<abstractEntity *> takeSet(ptrarray<abstractEntity> &set, bool pendingSet) {
  std::vector<abstractEntity *> snapshot;
  snapshot.reserve(set.items.size());
  for (abstractEntity *e : set.items) {
    if (!e)
      continue;
    snapshot.push_back(e);
    if (pendingSet)
      e->link->pendingSlot = -1;
    else
      e->link->retrySlot = -1;
  }
  set.clear();
  (pendingSet ? pendingLive : retryLive) = 0;
  return snapshot;
}
} // namespace

void appendChanged(abstractEntity *entity) {
  entity->link->changedSlot = changedEntities.size();
  changedEntities.append(entity);
  ++entity->link->changedCount;
}

void entityUpdate_t::postUpdateOnce() {
  if (updatePosted)
    return;
  updatePosted = true;
  QCoreApplication::postEvent(&entityUpdater(), new abstractEntity::event_update,
                              Qt::NormalEventPriority);
}

void entityUpdate_t::customEvent(QEvent *event) {
  if (int(event->type()) == abstractEntity::event_update::eventType) {
    updatePosted = false;
    event->setAccepted(processPending());
  } else if (int(event->type()) == event_retry::eventType) {
    retryPosted = false;
    if (retryLive > 0) {
      waitCursorScope cursor;
      processRetries();
      event->accept();
    }
  }
}

bool entityUpdate_t::processPending() {
  if (pendingLive == 0 && changedEntities.isEmpty())
    return false;
  waitCursorScope cursor;
  flushPendingUpdates();
  if (!changedEntities.isEmpty()) {
    // Hand the set over before emitting, so that whatever the receivers
    // change is queued for the next report rather than thrown away.
    ptrarray<abstractEntity> changed;
    changed.items.reserve(changedEntities.items.size());
    for (abstractEntity *e : changedEntities.items) {
      if (!e)
        continue; // destroyed after it was reported
      e->link->changedCount = 0;
      changed.items.push_back(e);
    }
    changed.flags = 0;
    changedEntities.clear();
    if (!changed.isEmpty())
      emit signal_changed(changed);
  }
  return true;
}

void entityUpdate_t::flushPendingUpdates() {
  int passes = 0;
  while (pendingLive > 0) {
    std::vector<abstractEntity *> snapshot = takeSet(pendingEntities, true);
    snapshotGuard guard(&snapshot);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
      abstractEntity *e = snapshot[i];
      if (!e)
        continue; // destroyed by an earlier recompute of this pass
      if (e->recomputeAndPropagate()) {
        appendChanged(e);
      }
    }
    ++passes;
    if (passes % 128 == 0) {
      std::vector<abstractEntity *> still;
      for (abstractEntity *e : pendingEntities.items)
        if (e)
          still.push_back(e);
      markCycles(still);
      for (abstractEntity *e : still) {
        if (!e->link->inCycle)
          continue;
        e->link->pending = false;
        pendingEntities.items[std::size_t(e->link->pendingSlot)] = nullptr;
        e->link->pendingSlot = -1;
        --pendingLive;
      }
    }
  }
  // Only holes may be left; start the next burst on an empty set.
  pendingEntities.clear();
  pendingLive = 0;
}

void entityUpdate_t::processRetries() {
  std::vector<abstractEntity *> snapshot = takeSet(retryEntities, false);
  snapshotGuard guard(&snapshot);
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    abstractEntity *e = snapshot[i];
    if (!e)
      continue;
    e->link->retry = false;
    e->compileIfNeeded();
  }
}

void entityUpdate_t::slot_doRetry() {
  QCoreApplication::postEvent(this, new event_retry, Qt::NormalEventPriority);
}

// Iterative strongly-connected components (Tarjan) over everything reachable
// from the given entities through their dependants: no recursion, so long
// chains of formulas cannot exhaust the stack, and one walk serves all.
void entityUpdate_t::markCycles(const std::vector<abstractEntity *> &entities) {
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
