// The document's clock and pointer expressions: "sys:time" follows the clock
// in tenths of a second while the clock runs, "sys:mouse3d" and
// "sys:mouseRay" follow the pointer in the 3D view. Each value is written as
// the expression's formula, so its dependants are recomputed as usual.

#include "document/document.h"

#include "expressions/absexpression.h"

#include <QTimer>

QString document::clockText(qint64 elapsedMs) {
  const qint64 tenths = elapsedMs >= 0 ? (elapsedMs + 50) / 100 : -((50 - elapsedMs) / 100);
  return QString::number(double(tenths) / 10.0, 'f', 1);
}

void document::slot_enableTimeExpression(bool on) {
  if (!on) {
    // The tick that is armed stops the clock, so that at most one chain runs.
    if (clockRunning)
      clockStopRequest = true;
    return;
  }
  if (clockRunning)
    return;
  clockRunning = true;
  clockStopRequest = false;
  armClockTick();
  emit signal_timeStarted();
}

void document::armClockTick() {
  if (!clockTick) {
    clockTick = new QTimer(this);
    clockTick->setObjectName(QStringLiteral("clockTick"));
    clockTick->setSingleShot(true);
    clockTick->setInterval(100);
    connect(clockTick, &QTimer::timeout, this, &document::slot_runTimeExpression);
  }
  clockTick->start();
}

void document::slot_runTimeExpression() {
  // This tick is the armed one, however it arrived: at most one stays armed.
  if (clockTick)
    clockTick->stop();
  if (!timeExpression)
    return;
  if (clockStopRequest) {
    clockRunning = false;
    clockStopRequest = false;
    emit signal_timeStopped();
    return;
  }
  if (!clockRunning)
    return;
  // While the last value still waits to be propagated nothing is written,
  // so a slow recomputation cannot pile up changes.
  if (!(timeExpression->link && timeExpression->link->pending))
    timeExpression->setFormula(clockText(clock.elapsed()));
  armClockTick();
}

void document::slot_worldApproximateMousePos(vector3 point, vector3 direction) {
  if (!mouse3dExpression || !mouseRayExpression)
    return;
  mouse3dExpression->setFormula(
      QStringLiteral("%1,%2,%3").arg(point.x()).arg(point.y()).arg(point.z()));
  mouseRayExpression->setFormula(QStringLiteral("%1,%2,%3,%4,%5,%6")
                                     .arg(point.x())
                                     .arg(point.y())
                                     .arg(point.z())
                                     .arg(direction.x())
                                     .arg(direction.y())
                                     .arg(direction.z()));
}
