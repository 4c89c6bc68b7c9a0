#pragma once
// What a 3D view reports to the document: the snap under the cursor and a
// click. The view fills them; the document, which knows no view, reads them.

#include "entities/abstractentity.h"
#include "entities/vectors.h"

#include <QMetaType>
#include <QString>

// The result of a snapping pick; identity 0 when nothing is snapped. The
// second name of the hit is either the part of the entity that was hit (a
// small number, such as a member's end) or the identity of a second entity
// taking part in the snap (with a type code in its top byte).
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

Q_DECLARE_METATYPE(nearestSnap_t)
