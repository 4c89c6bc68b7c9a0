#pragma once
// The queue of the update machinery: the entities waiting to be recomputed,
// those reported changed since the last report, and those whose formulas wait
// for a name. Each entity knows its place in these sets (entityLink_t), so
// leaving them never searches. The sets may hold null holes left by entities
// that left while queued; the queue skips them.
//
// Whoever works the queue off from the event loop installs a driver; without
// one, nothing is posted and the queue waits for an explicit flush.

#include "entities/ptrarray.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

class abstractEntity;

// Asks for the memory at p ahead of its use, so that walks over thousands of
// independent entities overlap their waits; a hint only, null allowed.
inline void prefetchMemory(const void *p) {
#if defined(__GNUC__) || defined(__clang__)
  if (p) {
    __builtin_prefetch(p);
    // The compiler takes a function that only asks for memory for one
    // without effect and drops its calls where it does not inline it (GCC 12
    // dropped the hints of every walk through prefetchEntitiesAhead): an
    // empty statement it must keep keeps them.
    asm volatile("" : : "r"(p));
  }
#else
  (void)p;
#endif
}

class updateQueue {
public:
  class driver {
  public:
    // Post the update event; called once per burst.
    virtual void postUpdate() = 0;
    // Retry unresolved names a little later; called once until it runs.
    virtual void scheduleRetry() = 0;

  protected:
    ~driver() = default;
  };

  // The one queue, created on first use and kept for the whole run.
  static updateQueue &instance();

  // Installs the driver; posts at once when something already waits.
  void setDriver(driver *d);

  // Marks the entity pending and queues it for recompute (once).
  void enqueue(abstractEntity *e);
  // Takes a pending entity out of the queue because it is recomputed now.
  void withdraw(abstractEntity *e);
  // Takes the entity out of every set, and out of a snapshot being worked off.
  void leave(abstractEntity *e);
  // Appends the entity to the changed set (repeats allowed).
  void appendChanged(abstractEntity *e);
  // An entity recomputed and changed: appended to the changed set unless it
  // is a definition owned by another entity (which its owner stands for).
  void recomputedChanged(abstractEntity *e);
  // Appends to the changed set and asks for an update event.
  void reportChanged(abstractEntity *e);
  // Queues the entity for a retry of its unresolved names (once).
  void markForRetry(abstractEntity *e);
  // A name changed: a retry is scheduled when any entity waits for one.
  void nameChanged();

  // Posts the update event unless one is already on its way.
  void requestUpdate();
  // The update or retry event arrived: the next request posts again.
  void updateArrived() { updatePosted = false; }
  void retryArrived() { retryPosted = false; }

  // Recomputes until nothing is pending; each recomputed entity that changed
  // joins the changed set (see recomputedChanged).
  void flush();
  // Compiles again every entity waiting for a name.
  void processRetries();
  // The live entries of the changed set (repeats kept) and an empty set.
  ptrarray<abstractEntity> takeChanged();
  // Forgets what changed (a file read is no news once it is over).
  void discardChanged();

  // While paused, what recomputes is not entered in the changed set: a whole
  // model being read is news to nobody, and the set would grow with it.
  // Entries made before stay.
  class changeRecordingPause {
  public:
    changeRecordingPause() { ++instance().changesUnrecorded; }
    ~changeRecordingPause() { --instance().changesUnrecorded; }
    changeRecordingPause(const changeRecordingPause &) = delete;
    changeRecordingPause &operator=(const changeRecordingPause &) = delete;
  };

  bool hasWork() const { return pendingLive > 0 || !changed.isEmpty(); }
  int pendingCount() const { return pendingLive; }
  int retryCount() const { return retryLive; }
  // Live entries of the changed set, repeats counted.
  int changedCount() const;
  bool isChanged(const abstractEntity *e) const;
  bool retryScheduled() const { return retryPosted; }

  // Marks (entityLink_t::inCycle) every given entity that lies on a dependency
  // cycle, the entities of that cycle and the entity's direct dependants.
  static void markCycles(const std::vector<abstractEntity *> &entities);

  // Formulas that reach themselves. A formula that gained a reference (or
  // an owner) may now reach itself, directly or through what it reads; one
  // that does may stop when any reference goes. Both are settled together
  // before the next recompute, by one walk over what depends on them: a file
  // of many formulas costs one walk, not one per formula, and a recompute
  // that adds no reference (a drag) costs nothing.
  void referenceGained(abstractEntity *formula);
  void referenceLost() {
    if (!onCycle.empty())
      cyclesStale = true;
  }
  // Tells each formula concerned whether it lies on a cycle now
  // (abstractEntity::setCyclePath); those that changed are queued.
  void settleCycles() {
    if (!cycleSuspects.empty() || cyclesStale)
      findFormulaCycles();
  }
  // Held by an operation that makes formulas by the thousand, reading each
  // one's value as it goes (a parametric copy), and in which nothing that
  // stood before comes to read what it makes (a formula waiting for one of
  // their names binds at a later retry): a formula made meanwhile reads only
  // what stood before or was made before it, so it closes no cycle and is
  // not checked. Whatever else gains a reference is checked once, at the end.
  class cycleCheckHold {
  public:
    cycleCheckHold();
    ~cycleCheckHold() {
      if (--instance().cycleChecksHeld == 0)
        instance().settleCycles();
    }
    cycleCheckHold(const cycleCheckHold &) = delete;
    cycleCheckHold &operator=(const cycleCheckHold &) = delete;
  };
  // The longest stretch of a cycle handed to a formula at each end: a ring
  // of thousands of formulas is told by its ends.
  static constexpr int cycleStretch = 8;

private:
  updateQueue() = default;
  std::vector<abstractEntity *> takeSet(ptrarray<abstractEntity> &set, bool pendingSet);
  // Whether the entity stands in the pending set at its slot (rather than in
  // a snapshot being worked off, its slot left over from the set it came from).
  bool inPendingSet(const abstractEntity *e) const;

  ptrarray<abstractEntity> pending;
  ptrarray<abstractEntity> changed;
  ptrarray<abstractEntity> retry;
  // Positions in the retry set: few entities wait there, so the link record
  // keeps no field for it.
  std::unordered_map<const abstractEntity *, int> retrySlots;
  // An entity that stands in the changed set more than once keeps, instead
  // of its slot, the tag of its latest entry in this list; each entry leads
  // to the same entity's entry before it. One flat list for all, appended
  // as entities come again and emptied at every report: an entity that
  // leaves blanks its own entries without reading the whole set (which may
  // hold everything a file read touched), and a burst that reports
  // thousands of entities twice allocates nothing per entity.
  struct repeatedEntry {
    int place;   // in the changed set
    int earlier; // the entity's previous entry here; -1: its first place
  };
  std::vector<repeatedEntry> repeats;
  static int repeatTag(int index) { return -2 - index; }
  static int repeatIndex(int tag) { return -2 - tag; }
  // Whether the entity stands in the changed set at its slot or at the
  // latest entry its tag names.
  bool inChangedSet(const abstractEntity *e, int slot) const;
  void forgetRepeats();
  int pendingLive = 0;
  int changesUnrecorded = 0;
  int retryLive = 0;
  bool updatePosted = false;
  bool retryPosted = false;
  driver *worker = nullptr;
  // Snapshots being worked off right now (nested flushes stack up). An
  // entity that leaves while it waits in one is blanked out there.
  std::vector<std::vector<abstractEntity *> *> snapshots;
  // Formulas that gained a reference since the last settling, and those
  // found on a cycle then.
  std::unordered_set<abstractEntity *> cycleSuspects;
  std::unordered_set<abstractEntity *> onCycle;
  bool cyclesStale = false;
  int cycleChecksHeld = 0;
  int heldFrom = 0; // the first creation number within the hold
  void findFormulaCycles();

  friend class snapshotScope;
};
