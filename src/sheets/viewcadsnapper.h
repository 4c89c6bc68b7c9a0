#pragma once
// The intersection snapper: when the pointer rests on a construction line or
// circle that crosses another line or circle under the cursor, the snap of
// the 3D view moves onto the nearest crossing and names the other entity,
// with a description and the point construction of that crossing. One per
// main window; every sheet's view reports to it before anyone else.

#include "entities/abstractentity.h"

#include <QObject>
#include <vector>

class document;
struct nearestSnap_t;

class viewCADsnapper : public QObject {
  Q_OBJECT
public:
  viewCADsnapper(document *doc, QObject *parent);

  document *doc;

public slots:
  // Leaves the snap alone or rewrites its second identity, position,
  // description and construction text.
  void slot_worldComplexPicked(nearestSnap_t &snap,
                               const std::vector<abstractEntity::identity_t> &identities);
};
