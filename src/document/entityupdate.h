#pragma once
// The single update object: it works off the entities marked changed, then
// their dependants breadth-first, and tells the document what changed; and it
// retries the compilation of formulas whose names did not resolve.

#include "entities/ptrarray.h"

#include <QEvent>
#include <QObject>
#include <vector>

class abstractEntity;

class entityUpdate_t : public QObject {
  Q_OBJECT
public:
  class event_retry : public QEvent {
  public:
    enum { eventType = 1002 };
    event_retry() : QEvent(QEvent::Type(eventType)) {}
  };

  // Works off everything; true when there was anything to do.
  bool processPending();
  // Recomputes until nothing is pending; emits nothing.
  void flushPendingUpdates();
  void processRetries();

  // Posts the entity-update event unless one is already queued.
  static void postUpdateOnce();
  // Marks (entityLink_t::inCycle) every given entity that lies on a dependency
  // cycle, the entities of that cycle and the entity's direct dependants.
  static void markCycles(const std::vector<abstractEntity *> &entities);

signals:
  void signal_changed(ptrarray<abstractEntity> changed);

public slots:
  void slot_doRetry();

protected:
  void customEvent(QEvent *event) override;
};

// The one update object, created on first use and kept for the whole run.
entityUpdate_t &entityUpdater();

// The process-wide sets. They may hold null holes left
// by entities destroyed while queued; readers skip them.
extern ptrarray<abstractEntity> pendingEntities;
extern ptrarray<abstractEntity> changedEntities;
extern ptrarray<abstractEntity> retryEntities;
extern bool updatePosted;
extern bool retryPosted;

// Appends an entity with a link record to the changed set (repeats allowed).
void appendChanged(abstractEntity *entity);

// Live (non-null) entries of the pending and retry sets, kept as they change.
extern int pendingLive;
extern int retryLive;
// Number of live (non-null) entries of a set.
int liveCount(const ptrarray<abstractEntity> &set);
