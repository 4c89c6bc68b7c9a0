/*
 * Places a construction point at the three numbers of its definition: recompute() rounds them into
 * pos, and position() and pushAttribute() read that stored result, so a changed definition shows
 * only after recompute() has run.
 */
#include "entities/objpoint.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "expressions/evaluator.h"

objPoint::objPoint(const QString &name) : objectParametric(name, entityType::typePoint) {}

objPoint::~objPoint() = default;

QString objPoint::typeName() const {
  return QStringLiteral("Point");
}

QString objPoint::constructionPrefix() const {
  return QStringLiteral("point:");
}

bool objPoint::recompute() {
  vector3 p;
  const double *v = definitionValues(3);
  if (v)
    p = vector3(v[0], v[1], v[2]);
  // Kept to a nanometre, so that constructions meeting at one point agree.
  p = vector3(roundToPowerOfTen(p.x(), -9), roundToPowerOfTen(p.y(), -9),
              roundToPowerOfTen(p.z(), -9));
  if (p != pos)
    pos = p;
  return finishRecompute();
}

int objPoint::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("pos"))
    return 1;
  return -1;
}

// Both indices, "value" (0) and "pos" (1), push the same vector; an invalid point or another index
// pushes nothing and returns false.
bool objPoint::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid() || (index != 0 && index != 1))
    return false;
  stack.pushVector3(pos);
  return true;
}

vector3 objPoint::position() const {
  return pos;
}
