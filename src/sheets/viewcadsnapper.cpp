/*
 * Turns a pick on a line or circle into a pick of its nearest crossing with another line or circle
 * among the given identities. The picked entity is looked up first, then paired with each other
 * candidate, and the best crossing with a line and the best with a circle are kept in separate
 * slots. The nearer slot wins, unless a node stands at that crossing, in which case the snap
 * becomes the node. The result is written back into the caller's snap, which stays as it was when
 * there is no crossing.
 */
#include "sheets/viewcadsnapper.h"

#include "document/document.h"
#include "document/pickrecords.h"
#include "entities/entitytype.h"
#include "entities/geometry.h"
#include "entities/objcircle.h"
#include "entities/objline.h"
#include "entities/objnode.h"
#include "models/modeldrawing.h"
#include "models/modelnode.h"

namespace {
// How near a node stands to a crossing to be taken for it (metres).
constexpr double nodeAtCrossing = 1e-6;

QString nameOf(const abstractEntity *e) {
  // A null entity, or one whose link is not set, gives an empty name; name() is reached only when
  // link is set.
  return e && e->link ? e->name() : QString();
}

// The best crossing with one kind of other entity so far.
struct slot_t {
  // Null means the slot is empty, and the other three fields mean nothing until it is set.
  abstractEntity *other = nullptr;
  double distance = 0.0;
  vector3 point;
  // Index of the chosen intersection point, 0 or 1; it ends up as the last argument of the ixLC or
  // ixCC formula.
  int solution = 0;

  // The first of equal candidates stays.
  void offer(abstractEntity *with, double d, const vector3 &at, int index) {
    // An empty slot takes any candidate; after that only a strictly smaller distance replaces it,
    // so 0.3 followed by another 0.3 keeps the first.
    if (other && !(d < distance))
      return;
    other = with;
    distance = d;
    point = at;
    solution = index;
  }
  // A two-point candidate: the nearer solution (0 on a tie).
  void offer(abstractEntity *with, const vector3 &x0, const vector3 &x1, const vector3 &p) {
    // With distances 0.20 to x0 and 0.05 to x1, x1 is offered as solution 1.
    const double d0 = (x0 - p).length(), d1 = (x1 - p).length();
    if (d1 >= d0)
      offer(with, d0, x0, 0);
    else
      offer(with, d1, x1, 1);
  }
};
} // namespace

viewCADsnapper::viewCADsnapper(document *d, QObject *parent) : QObject(parent), doc(d) {}

void viewCADsnapper::slot_worldComplexPicked(
    nearestSnap_t &snap, const std::vector<abstractEntity::identity_t> &identities) {
  if (!doc || !doc->lineModel || !doc->circleModel)
    return;
  // The bits above the low 24 of an identity hold the entity type, which decides the table to
  // search; the lookup itself takes the whole identity.
  const int type = int(snap.identity >> 24);
  objLine *pickedLine = nullptr;
  objCircle *pickedCircle = nullptr;
  if (type == entityType::typeLine)
    pickedLine = doc->lineModel->container.findByIdentity(snap.identity);
  else if (type == entityType::typeCircle)
    pickedCircle = doc->circleModel->container.findByIdentity(snap.identity);
  // Also leaves when the type fits but the table has no such entity. Past this point exactly one
  // of the two pointers is set, which the else branches below rely on.
  if (!pickedLine && !pickedCircle)
    return;

  // Each identity is looked up once and paired at once; each slot hears
  // one kind of pairing, so its candidates come in the order of the list.
  const vector3 P = snap.position;
  slot_t lineSlot, circleSlot;
  for (abstractEntity::identity_t id : identities) {
    const int t = int(id >> 24);
    vector3 x0, x1;
    if (t == entityType::typeLine) {
      objLine *l = doc->lineModel->container.findByIdentity(id);
      // The picked entity may be in the list itself and must not be paired with itself.
      if (!l || l == pickedLine)
        continue;
      if (pickedLine) {
        // Two lines give a single point, so the solution is always 0; a pair that does not
        // intersect offers nothing.
        if (geometry::intersectLines3D(pickedLine->point, pickedLine->direction, l->point,
                                       l->direction, &x0, nullptr))
          lineSlot.offer(l, (x0 - P).length(), x0, 0);
      } else if (geometry::intersectLineCircle3D(l->point, l->direction, pickedCircle->centre,
                                                 pickedCircle->normal, pickedCircle->radius, &x0,
                                                 &x1, nullptr)) {
        lineSlot.offer(l, x0, x1, P);
      }
    } else if (t == entityType::typeCircle) {
      objCircle *c = doc->circleModel->container.findByIdentity(id);
      if (!c || c == pickedCircle)
        continue;
      if (pickedLine) {
        if (geometry::intersectLineCircle3D(pickedLine->point, pickedLine->direction, c->centre,
                                            c->normal, c->radius, &x0, &x1, nullptr))
          circleSlot.offer(c, x0, x1, P);
      } else if (geometry::intersectCircles3D(pickedCircle->centre, pickedCircle->normal,
                                              pickedCircle->radius, c->centre, c->normal, c->radius,
                                              &x0, &x1, nullptr)) {
        circleSlot.offer(c, x0, x1, P);
      }
    }
  }

  const slot_t *win = nullptr;
  // On equal distances the line wins. The distances are compared only when both slots are filled.
  if (lineSlot.other && (!circleSlot.other || circleSlot.distance >= lineSlot.distance))
    win = &lineSlot;
  else if (circleSlot.other)
    win = &circleSlot;
  if (!win)
    return;
  // A node under the pointer at the crossing is what a person means: it
  // wins, and what is built follows the node, not the lines.
  if (doc->nodeModel)
    for (abstractEntity::identity_t id : identities) {
      if (int(id >> 24) != entityType::typeNode)
        continue;
      const objNode *n = doc->nodeModel->container.findByIdentity(id);
      // The node is measured against the winning crossing, not the picked position, and the first
      // one in list order that is close enough is taken.
      if (!n || (n->position() - win->point).length() > nodeAtCrossing)
        continue;
      snap.identity = id;
      // The snap now names one entity, so the second identity and both texts are emptied to leave
      // no trace of an intersection.
      snap.secondIdentity = 0;
      snap.position = n->position();
      snap.description.clear();
      snap.constructionExpression.clear();
      return;
    }

  abstractEntity *picked = pickedLine ? static_cast<abstractEntity *>(pickedLine) : pickedCircle;
  const QString a = nameOf(picked), b = nameOf(win->other);
  const QString k = QString::number(win->solution);
  snap.secondIdentity = win->other->identity;
  snap.position = win->point;
  if (pickedLine && win == &lineSlot) {
    snap.description = tr("Intersection of lines %1 and %2").arg(a, b);
    snap.constructionExpression = QStringLiteral("point:ixLL(line\"%1\",line\"%2\")").arg(a, b);
  } else if (pickedLine) {
    snap.description = tr("Intersection of line %1 and circle %2").arg(a, b);
    snap.constructionExpression =
        QStringLiteral("point:ixLC(line\"%1\",circle\"%2\",%3)").arg(a, b, k);
  } else if (win == &lineSlot) {
    // Here the circle was picked and the line is the other entity; the names are swapped because
    // ixLC takes the line first.
    snap.description = tr("Intersection of line %1 and circle %2").arg(b, a);
    snap.constructionExpression =
        QStringLiteral("point:ixLC(line\"%1\",circle\"%2\",%3)").arg(b, a, k);
  } else {
    snap.description = tr("Intersection of circles %1 and %2").arg(a, b);
    snap.constructionExpression =
        QStringLiteral("point:ixCC(circle\"%1\",circle\"%2\",%3)").arg(a, b, k);
  }
}

#include "moc_viewcadsnapper.cpp"
