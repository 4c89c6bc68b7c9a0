#include "entities/updatequeue.h"

#include "entities/abstractentity.h"
#include "entities/cyclewalks.h"
#include "entities/entitytable.h"
#include "entities/entitytype.h"
#include "entities/prefetchahead.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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
  cycleWalks::dependantsChanged(); // its address may come back as another entity's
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
  if (inChangedSet(e, slot)) {
    if (slot >= 0)
      changed.items[std::size_t(slot)] = nullptr;
    else
      for (int k = repeatIndex(slot); k >= 0; k = repeats[std::size_t(k)].earlier)
        changed.items[std::size_t(repeats[std::size_t(k)].place)] = nullptr;
  }
  link->changedSlot = -1;
  if (!cycleSuspects.empty())
    cycleSuspects.erase(e);
  if (!onCycle.empty()) {
    onCycle.erase(e);
    // The ways told to other formulas may pass through it.
    cyclesStale = true;
  }
}

bool updateQueue::inChangedSet(const abstractEntity *e, int slot) const {
  if (slot < -1) {
    // Its latest entry: a tag left from an earlier report may name another
    // entity's entry or none, never one that holds this entity (the
    // entity's slot moved when it was entered again).
    const int k = repeatIndex(slot);
    if (std::size_t(k) >= repeats.size())
      return false;
    slot = repeats[std::size_t(k)].place;
  }
  return slot >= 0 && slot < changed.size() && changed.items[std::size_t(slot)] == e;
}

void updateQueue::appendChanged(abstractEntity *e) {
  if (changesUnrecorded > 0)
    return;
  int &slot = e->link->changedSlot;
  const int at = changed.size();
  if (inChangedSet(e, slot)) {
    int earlier = slot < -1 ? repeatIndex(slot) : -1;
    if (earlier < 0) {
      earlier = int(repeats.size());
      repeats.push_back(repeatedEntry{slot, -1});
    }
    slot = repeatTag(int(repeats.size()));
    repeats.push_back(repeatedEntry{at, earlier});
  } else {
    slot = at;
  }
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
  // entities' slots stay: none counts once the set is empty (see
  // inChangedSet).
  ptrarray<abstractEntity> result;
  result.items.reserve(changed.items.size());
  for (abstractEntity *e : changed.items)
    if (e)
      result.items.push_back(e); // null: left after it was reported
  result.setFlags(0);
  changed.clear();
  forgetRepeats();
  return result;
}

void updateQueue::discardChanged() {
  changed.clear();
  forgetRepeats();
}

void updateQueue::forgetRepeats() {
  // A large list (a file read that touched everything twice) gives its
  // memory back; a small one keeps it for the next burst.
  if (repeats.capacity() > 65536)
    std::vector<repeatedEntry>().swap(repeats);
  else
    repeats.clear();
}

int updateQueue::changedCount() const {
  return int(std::count_if(changed.begin(), changed.end(),
                           [](abstractEntity *e) { return e != nullptr; }));
}

bool updateQueue::isChanged(const abstractEntity *e) const {
  return e && changed.contains(e);
}

namespace {
std::uint64_t walkVisits = 0;

// The strongly-connected components of everything reachable from the given
// entities through their dependants. Iterative (Tarjan): no recursion, so
// long chains of formulas cannot exhaust the stack, and one walk serves all.
class dependencyComponents {
public:
  // Walks from every given entity not reached yet. What an earlier walk
  // found stays: everything reachable from an entity it reached was reached
  // then, and as long as no dependency changed, nothing it did not reach
  // can lie on a cycle with it.
  void add(const std::vector<abstractEntity *> &roots) {
    for (abstractEntity *e : roots)
      if (e && e->link && !seen.find(e))
        visit(e);
  }
  // Forgets every walk, keeping the memory of a small one.
  void clear() {
    if (memberList.capacity() > 4096) {
      *this = dependencyComponents();
      return;
    }
    seen.clear();
    memberList.clear();
    componentStart.assign(1, 0);
    counter = 0;
  }

  // The component of an entity the walk reached; -1 for any other.
  int componentOf(abstractEntity *e) const {
    const info *found = seen.find(e);
    return found ? found->component : -1;
  }
  // The entities of a component, in one list for all (most components are
  // one entity each, and a list of their own would be an allocation each).
  struct range {
    abstractEntity *const *from, *const *to;
    abstractEntity *const *begin() const { return from; }
    abstractEntity *const *end() const { return to; }
    std::size_t size() const { return std::size_t(to - from); }
    abstractEntity *front() const { return *from; }
  };
  range members(int c) const {
    return range{memberList.data() + componentStart[std::size_t(c)],
                 memberList.data() + componentStart[std::size_t(c) + 1]};
  }
  int count() const { return int(componentStart.size()) - 1; }
  // Whether the component is a cycle: several entities, or one that
  // depends on itself.
  bool isCycle(int c) const {
    const range m = members(c);
    return m.size() > 1 || m.front()->link->dependants.contains(m.front());
  }

private:
  struct info {
    int index;
    int low;
    bool onStack;
    int component;
  };
  struct frame {
    abstractEntity *entity;
    std::size_t first, end; // its children in the buffer
    std::size_t next;
  };
  entityTable<info> seen;
  std::vector<abstractEntity *> stack;
  std::vector<frame> frames;
  std::vector<abstractEntity *> children;
  std::vector<abstractEntity *> memberList;
  std::vector<std::size_t> componentStart{0};
  int counter = 0;

  void visit(abstractEntity *root) {
    // The children of the open frames stand in one buffer, each frame's
    // after its parent's: a walk over thousands of entities allocates once.
    auto open = [&](abstractEntity *e) {
      ++walkVisits;
      seen.insert(e, info{counter, counter, true, -1});
      ++counter;
      stack.push_back(e);
      const std::size_t first = children.size();
      if (e->link)
        e->link->dependants.forEach([&](abstractEntity *d) { children.push_back(d); });
      frames.push_back(frame{e, first, children.size(), first});
    };
    open(root);
    while (!frames.empty()) {
      frame &f = frames.back();
      if (f.next < f.end) {
        abstractEntity *child = children[f.next++];
        if (!child->link)
          continue;
        const info *met = seen.find(child);
        if (!met) {
          open(child); // invalidates f
        } else if (met->onStack) {
          info &mine = *seen.find(f.entity);
          mine.low = std::min(mine.low, met->index);
        }
        continue;
      }
      abstractEntity *done = f.entity;
      children.resize(f.first); // its children go with it
      frames.pop_back();
      info &mine = *seen.find(done);
      if (mine.low == mine.index) {
        const int c = count();
        abstractEntity *x;
        do {
          x = stack.back();
          stack.pop_back();
          info &xi = *seen.find(x);
          xi.onStack = false;
          xi.component = c;
          memberList.push_back(x);
        } while (x != done);
        componentStart.push_back(memberList.size());
      }
      if (!frames.empty()) {
        info &parent = *seen.find(frames.back().entity);
        parent.low = std::min(parent.low, mine.low);
      }
    }
  }
};

bool isFormula(const abstractEntity *e) {
  return e->typeCode() == entityType::typeExpression;
}

// Tells every formula of a cyclic component the way it reaches itself, in
// the order of reading (it reads the first entity, which reads the next
// ... which reads it). The ways run through the component's earliest
// formula: one walk towards it over dependants and one from it over
// references give every formula its way in a few steps, however large
// the component. A way longer than cycleStretch is cut after that many
// entities: a null stands for the rest, then the formula itself follows.
void tellComponentCycle(const dependencyComponents &walk, int c,
                        std::unordered_set<abstractEntity *> &onCycle) {
  const auto members = walk.members(c);
  abstractEntity *root = nullptr;
  for (abstractEntity *x : members)
    if (isFormula(x) && (!root || x->creationNumber < root->creationNumber))
      root = x;
  if (!root)
    return; // a cycle that no formula makes is not a formula's to tell
  auto inside = [&](abstractEntity *x) { return x && x->link && walk.componentOf(x) == c; };
  const int stretch = updateQueue::cycleStretch;

  // What each member reads next on its way to the root.
  std::unordered_map<abstractEntity *, abstractEntity *> towardsRoot;
  towardsRoot.reserve(members.size());
  std::vector<abstractEntity *> queue{root};
  towardsRoot[root] = nullptr;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    abstractEntity *u = queue[i];
    u->link->dependants.forEach([&](abstractEntity *d) {
      if (inside(d) && towardsRoot.emplace(d, u).second)
        queue.push_back(d);
    });
  }
  // What reads each member on the way from the root, its depth, and its
  // ancestor at depth cycleStretch (itself when not deeper).
  struct step {
    abstractEntity *reader;
    int depth;
    abstractEntity *top;
  };
  std::unordered_map<abstractEntity *, step> fromRoot;
  fromRoot.reserve(members.size());
  queue.assign(1, root);
  fromRoot[root] = step{nullptr, 0, root};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    abstractEntity *u = queue[i];
    const step here = fromRoot[u];
    for (abstractEntity *x : u->link->references)
      if (inside(x) && fromRoot.find(x) == fromRoot.end()) {
        const int depth = here.depth + 1;
        fromRoot[x] = step{u, depth, depth <= stretch ? x : here.top};
        queue.push_back(x);
      }
  }

  for (abstractEntity *formula : members) {
    if (!isFormula(formula))
      continue;
    std::vector<abstractEntity *> way;
    bool cut = false;
    auto add = [&](abstractEntity *x) {
      if (int(way.size()) >= stretch) {
        cut = true;
        return false;
      }
      way.push_back(x);
      return true;
    };
    abstractEntity *start = towardsRoot[formula];
    if (formula == root)
      for (abstractEntity *x : root->link->references)
        if (inside(x)) {
          start = x;
          break;
        }
    // Towards the root...
    for (abstractEntity *at = start; at; at = at == root ? nullptr : towardsRoot[at])
      if (!add(at))
        break;
    // ...and back from it to the formula.
    if (!cut && formula != root) {
      const step &mine = fromRoot[formula];
      abstractEntity *from = mine.depth <= stretch ? formula : mine.top;
      std::vector<abstractEntity *> back;
      for (abstractEntity *at = from; at && at != root; at = fromRoot[at].reader)
        back.push_back(at);
      for (auto it = back.rbegin(); it != back.rend() && !cut; ++it)
        add(*it);
      if (from != formula)
        cut = true;
    }
    if (cut) {
      way.push_back(nullptr);
      way.push_back(formula);
    }
    onCycle.insert(formula);
    formula->setCyclePath(std::move(way));
  }
}

// Marks what markCycles marks, the walk having reached every given entity.
void markCyclesFound(const dependencyComponents &walk,
                     const std::vector<abstractEntity *> &entities) {
  for (abstractEntity *e : entities) {
    if (!e || !e->link || e->link->inCycle)
      continue;
    const int c = walk.componentOf(e);
    const bool cyclic = walk.members(c).size() > 1 || e->link->dependants.contains(e);
    if (!cyclic)
      continue;
    for (abstractEntity *x : walk.members(c))
      x->link->inCycle = true;
    e->link->dependants.forEach([](abstractEntity *d) {
      if (d->link)
        d->link->inCycle = true;
    });
    e->link->inCycle = true;
  }
}
} // namespace

std::uint64_t cycleWalks::dependantChanges = 0;

std::uint64_t cycleWalks::visits() {
  return walkVisits;
}

void updateQueue::markCycles(const std::vector<abstractEntity *> &entities) {
  dependencyComponents walk;
  walk.add(entities);
  markCyclesFound(walk, entities);
}

void updateQueue::flush() {
  int passes = 0;
  // The check for cycles below keeps what it found for the whole flush: a
  // change running down a chain of thousands of entities is checked many
  // times, and each check reaches the rest of the chain, which is walked
  // once. A dependency made or dropped since means walking anew.
  std::unique_ptr<dependencyComponents> walked;
  std::uint64_t walkedAtChange = 0;
  for (;;) {
    // A formula that reaches itself is told so before anything evaluates
    // it: it is never worked round its cycle.
    if (cycleChecksHeld == 0)
      settleCycles();
    if (pendingLive == 0)
      break;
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
      if (!walked || walkedAtChange != cycleWalks::dependantChanges) {
        walked = std::make_unique<dependencyComponents>();
        walkedAtChange = cycleWalks::dependantChanges;
      }
      walked->add(still);
      markCyclesFound(*walked, still);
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

updateQueue::cycleCheckHold::cycleCheckHold() {
  updateQueue &q = instance();
  if (q.cycleChecksHeld++ == 0)
    q.heldFrom = abstractEntity::nextCreationNumber();
}

void updateQueue::referenceGained(abstractEntity *formula) {
  if (cycleChecksHeld > 0 && formula->creationNumber >= heldFrom)
    return; // made within a hold (cycleCheckHold)
  if (formula->link)
    cycleSuspects.insert(formula);
}

namespace {
// What settling the formula cycles works in, kept from one settling to the
// next: an operation that makes thousands of formulas (a parametric copy)
// settles as often, walking a few entities each time.
struct formulaWalk {
  std::vector<abstractEntity *> roots, open;
  dependencyComponents components;
  std::vector<char> told;
  bool inUse = false;
};
} // namespace

void updateQueue::findFormulaCycles() {
  static formulaWalk kept;
  // Kept buffers, unless a formula told of its cycle settles again.
  std::unique_ptr<formulaWalk> own;
  formulaWalk &w = kept.inUse ? *(own = std::make_unique<formulaWalk>()) : kept;
  w.inUse = true;
  cyclesStale = false;
  // The formulas that may have come onto a cycle, and those that were on
  // one and may have left it.
  std::vector<abstractEntity *> &roots = w.roots;
  roots.assign(cycleSuspects.begin(), cycleSuspects.end());
  for (abstractEntity *e : onCycle)
    if (cycleSuspects.count(e) == 0)
      roots.push_back(e);
  // One that reads nothing, or that nothing reads, lies on no cycle: a
  // walk from it would find none (a burst of constants, of new variables).
  std::vector<abstractEntity *> &open = w.open;
  open.clear();
  for (abstractEntity *e : roots)
    if (!e->link->references.isEmpty() && !e->link->dependants.isEmpty())
      open.push_back(e);
  cycleSuspects.clear();
  onCycle.clear();
  // The sets hold no order: the walk takes the formulas in the order they
  // were made, so that each is told the same way every time.
  std::sort(open.begin(), open.end(), [](const abstractEntity *a, const abstractEntity *b) {
    return a->creationNumber < b->creationNumber;
  });
  dependencyComponents &walk = w.components;
  walk.clear();
  walk.add(open);
  w.told.assign(std::size_t(walk.count()), 0);
  for (abstractEntity *e : open) {
    const int c = walk.componentOf(e);
    if (c < 0 || w.told[std::size_t(c)])
      continue;
    w.told[std::size_t(c)] = 1;
    if (walk.isCycle(c))
      tellComponentCycle(walk, c, onCycle);
  }
  for (abstractEntity *e : roots)
    if (onCycle.count(e) == 0)
      e->setCyclePath({});
  // A walk over a whole model (a file read) gives its memory back; small
  // walks keep theirs for the next.
  if (roots.size() > 4096) {
    w = formulaWalk();
    std::unordered_set<abstractEntity *>().swap(cycleSuspects);
  }
  w.inUse = false;
}
