/*
 * Ties the update queue to Qt's event loop. The constructor registers the object as the queue's
 * driver, and work comes back as posted events that customEvent sorts by type. An update event
 * flushes the queue and then emits one signal for the entities taken from it; a retry first waits
 * on a 100 ms timer, whose slot posts a separate event. Changed entities are taken only after the
 * flush, so the signal covers what the flush added.
 */
#include "document/entityupdate.h"

#include "models/messagepresenter.h"
#include "entities/abstractentity.h"

#include <QCoreApplication>
#include <QTimer>

entityUpdate_t &entityUpdater() {
  // Deliberately never destroyed: entities may outlive any static order.
  static entityUpdate_t *updater = new entityUpdate_t;
  return *updater;
}

entityUpdate_t::entityUpdate_t() {
  updateQueue::instance().setDriver(this);
}

void entityUpdate_t::postUpdate() {
  QCoreApplication::postEvent(this, new abstractEntity::event_update, Qt::NormalEventPriority);
}

void entityUpdate_t::scheduleRetry() {
  QTimer::singleShot(100, this, &entityUpdate_t::slot_doRetry);
}

void entityUpdate_t::postUpdateOnce() {
  // Must come before the request: creating the object is what registers the driver.
  entityUpdater(); // the queue posts to it
  updateQueue::instance().requestUpdate();
}

void entityUpdate_t::customEvent(QEvent *event) {
  updateQueue &queue = updateQueue::instance();
  if (int(event->type()) == abstractEntity::event_update::eventType) {
    queue.updateArrived();
    // Accepted only when the queue had work.
    event->setAccepted(processPending());
  } else if (int(event->type()) == event_retry::eventType) {
    queue.retryArrived();
    if (queue.retryCount() > 0) {
      waitCursorScope cursor;
      processRetries();
      event->accept();
    }
  }
}

bool entityUpdate_t::processPending() {
  updateQueue &queue = updateQueue::instance();
  if (!queue.hasWork())
    return false;
  waitCursorScope cursor;
  queue.flush();
  ptrarray<abstractEntity> changed = queue.takeChanged();
  if (!changed.isEmpty())
    emit signal_changed(changed);
  return true;
}

void entityUpdate_t::flushPendingUpdates() {
  updateQueue::instance().flush();
}

void entityUpdate_t::processRetries() {
  updateQueue::instance().processRetries();
}

void entityUpdate_t::slot_doRetry() {
  QCoreApplication::postEvent(this, new event_retry, Qt::NormalEventPriority);
}

void entityUpdate_t::markCycles(const std::vector<abstractEntity *> &entities) {
  updateQueue::markCycles(entities);
}

#include "moc_entityupdate.cpp"
