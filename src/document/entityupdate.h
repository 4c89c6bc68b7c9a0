#pragma once
// The single update object: from the event loop it works off the update
// queue (the entities marked changed, then their dependants breadth-first),
// tells the document what changed, and retries the compilation of formulas
// whose names did not resolve.

#include "entities/ptrarray.h"
#include "entities/updatequeue.h"

#include <QEvent>
#include <QObject>
#include <vector>

class abstractEntity;

class entityUpdate_t : public QObject, private updateQueue::driver {
  Q_OBJECT
public:
  class event_retry : public QEvent {
  public:
    enum { eventType = 1002 };
    event_retry() : QEvent(QEvent::Type(eventType)) {}
  };

  entityUpdate_t();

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

private:
  void postUpdate() override;
  void scheduleRetry() override;
};

// The one update object, created on first use and kept for the whole run.
entityUpdate_t &entityUpdater();
