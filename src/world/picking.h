#pragma once
// What a pick in a world view reports, and the rules that choose one entity
// from the hit records of OpenGL selection mode.

#include "entities/abstractentity.h"
#include "entities/vectors.h"

#include <QMetaType>
#include <QString>
#include <functional>
#include <vector>

// The result of a snapping pick; identity 0 when nothing is snapped.
struct nearestSnap_t {
  abstractEntity::identity_t identity = 0;
  quint32 secondIdentity = 0;
  int flags = 0;
  vector3 position;
  QString description;
  QString constructionExpression;
  int modifiers = 0;
  vector3 mousePoint;
  vector3 mouseDirection;

  // Two snaps are the same when they name the same entities with the same flag.
  bool sameAs(const nearestSnap_t &o) const {
    return identity == o.identity && secondIdentity == o.secondIdentity && flags == o.flags;
  }
};

// One click in the 3D view.
struct mouseClicked_t {
  int buttons = 0;
  bool doubleClick = false;
  int modifiers = 0;
  int x = 0, y = 0;
  vector3 mousePoint;
  vector3 mouseDirection;
};

// The hit record chosen from a selection buffer: its names and mid depth.
struct chosenHit_t {
  abstractEntity::identity_t identity = 0;
  quint32 secondIdentity = 0;
  quint32 midDepth = 0;
};

// Walks `hits` records of the buffer: lower entity type codes win among
// overlapping hits, nearer hits among hits of one type; ignored identities
// are passed over, so are hits the `tooFar` test rejects (given the mid
// depth); types outside a non-empty sorted filter are only a fallback. The
// accepted identities are appended to `listed` when given.
chosenHit_t chooseHit(const unsigned int *buffer, int hits,
                      const std::vector<abstractEntity::identity_t> &ignored,
                      const std::vector<int> *filter,
                      std::vector<abstractEntity::identity_t> *listed,
                      const std::function<bool(quint32)> &tooFar);

Q_DECLARE_METATYPE(nearestSnap_t)
