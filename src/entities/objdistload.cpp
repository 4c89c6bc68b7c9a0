/*
 * Keeps a distributed member load in two sets of fields: the entered values and the computed ones,
 * which are the entered values plus what a formula adds. recompute() builds the computed set, and
 * the attributes and info text read from it. The setters, swapEnds() and removeParametrics()
 * change the entered set and call update() afterwards. Positions are stored in one number whose
 * sign tells a fraction of the member length (negative) from a distance.
 */
#include "entities/objdistload.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "expressions/absexpression.h"
#include "expressions/builtins.h"
#include "expressions/evaluator.h"

#include <cmath>

namespace {
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
double whole(double x) {
  return roundToPowerOfTen(x, 0);
}
} // namespace

objDistLoad::objDistLoad(const QString &name) : objDistLoad(name, entityType::typeDistLoad) {}

objDistLoad::objDistLoad(const QString &name, int typeCode) : memberLoadBase(name, typeCode) {
  // "mload:swap(" asks the load class whether a formula's owner is local.
  setMloadLocalAxesQuery(&objDistLoad::ownerUsesLocalAxes);
  initFields();
}

objDistLoad::~objDistLoad() {
  leaveAllLoadcases();
  for (glImage_t &l : valueLabels)
    l.release();
}

bool objDistLoad::ownerUsesLocalAxes(const abstractEntity *owner) {
  // The type code is compared exactly, so a derived class constructed with another code answers
  // false even if its localAxes is set.
  if (!owner || owner->typeCode() != entityType::typeDistLoad)
    return false;
  auto *load = dynamic_cast<const objDistLoad *>(owner);
  return load && load->localAxes;
}

void objDistLoad::initFields() {
  linearA = linearB = computedLinearA = computedLinearB = vector3();
  torsionA = torsionB = computedTorsionA = computedTorsionB = 0.0;
  from = to = computedFrom = computedTo = 0.0;
  setMember(nullptr);
  localAxes = false;
  shape = 0;
  leaveAllLoadcases();
}

// The position in this list is the number held in shape. swapEnds() relies on the two triangles
// being 2 and 3.
QStringList objDistLoad::shapeNames() {
  return {QStringLiteral("Trapezoial"), QStringLiteral("UDL"), QStringLiteral("Triangle (A to 0)"),
          QStringLiteral("Triangle (0 to B)")};
}

QString objDistLoad::typeName() const {
  return QStringLiteral("Distributed-load");
}

double objDistLoad::memberLength() const {
  return member ? member->length : 0.0;
}

// On a member 8 long, a relative 2 is stored as -0.25 and a relative 10 as -1. A p of zero or less
// counts as a fraction already and is only limited to -1. With no usable length a positive p
// cannot be turned into a fraction and is returned unchanged.
double objDistLoad::storedPosition(double p, double length, bool relative) const {
  if (relative || !member) {
    if (p <= 0)
      return std::fmax(p, -1.0);
    if (length > 0)
      return -std::fmin(p / length, 1.0);
    return p;
  }
  return memberPosition::toDistance(p, length);
}

bool objDistLoad::recompute() {
  // The -1 for a missing member makes toDistance() hand positions back untouched, as it converts
  // only for a length above zero.
  const double length = member ? member->length : -1.0;
  vector3 a = linearA, b = linearB;
  double tA = torsionA, tB = torsionB;
  // Both positions become distances first, so that a formula's positions can be added whichever
  // form either is in. On a member 8 long, from = -0.25 is 2; a formula adding 1 makes it 3, and
  // since from was relative it is stored as -0.375.
  double dFrom = memberPosition::toDistance(from, length);
  double dTo = memberPosition::toDistance(to, length);
  bool relFrom = from < 0, relTo = to < 0;
  if (expression()) {
    const std::vector<double> x = expressionValues();
    // The order is force A, torsion A, force B, torsion B, then optionally the two positions. With
    // another count the formula adds nothing and the entered values stand alone.
    if (x.size() == 8 || x.size() == 10) {
      a = a + vector3(x[0], x[1], x[2]);
      tA += x[3];
      b = b + vector3(x[4], x[5], x[6]);
      tB += x[7];
      if (x.size() == 10) {
        dFrom += memberPosition::toDistance(x[8], length);
        dTo += memberPosition::toDistance(x[9], length);
        relFrom = relFrom || x[8] < 0;
        relTo = relTo || x[9] < 0;
      }
      a = roundedVector(a, 0);
      b = roundedVector(b, 0);
      tA = whole(tA);
      tB = whole(tB);
    }
  }
  const double pFrom = storedPosition(dFrom, length, relFrom);
  const double pTo = storedPosition(dTo, length, relTo);
  // Unchanged results keep the rendered value labels; otherwise those are invalidated below, since
  // they show the old numbers. The name label is invalidated either way.
  if (a == computedLinearA && b == computedLinearB && tA == computedTorsionA &&
      tB == computedTorsionB && pFrom == computedFrom && pTo == computedTo) {
    invalidateLabel();
    return true;
  }
  computedLinearA = a;
  computedLinearB = b;
  computedTorsionA = tA;
  computedTorsionB = tB;
  computedFrom = pFrom;
  computedTo = pTo;
  for (glImage_t &l : valueLabels)
    if (l.valid())
      l.invalidate();
  invalidateLabel();
  return true;
}

int objDistLoad::attributeIndex(const QString &attributeName, bool *) const {
  // The order of the names fixes the case numbers in pushAttribute().
  static const char *const names[] = {"value",  "forcea",   "forceb",
                                      "length", "torsiona", "torsionb"};
  for (int i = 0; i < 6; ++i)
    if (attributeName == QLatin1String(names[i]))
      return i;
  return -1;
}

bool objDistLoad::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid())
    return false;
  switch (index) {
  case 0: {
    // These eight numbers stand in the order recompute() expects from a formula, so the value of
    // one load can be added to another. The positions are not included.
    const double x[8] = {computedLinearA.x(), computedLinearA.y(), computedLinearA.z(),
                         computedTorsionA,    computedLinearB.x(), computedLinearB.y(),
                         computedLinearB.z(), computedTorsionB};
    stack.pushValue(x, 8);
    return true;
  }
  case 1:
    stack.pushVector3(computedLinearA);
    return true;
  case 2:
    stack.pushVector3(computedLinearB);
    return true;
  case 3:
    if (!member)
      return false;
    stack.pushScalar(member->length);
    return true;
  case 4:
    stack.pushScalar(computedTorsionA);
    return true;
  case 5:
    stack.pushScalar(computedTorsionB);
    return true;
  default:
    return false;
  }
}

// Attributes are refused until this holds, so a load that belongs to no loadcase yields nothing to
// formulas even when its member is in order.
bool objDistLoad::isValid() const {
  if (!member)
    return false;
  if (localAxes && !member->axesValid)
    return false;
  if (loadcases.isEmpty())
    return false;
  return member->length > 0;
}

// Makes the computed values the entered ones and then drops the formula. The formula has to go:
// with 100 entered and 50 added by it, the entered value becomes 150, and a formula left in place
// would make 200. Each field is taken from its own computed partner, so the steps do not disturb
// one another.
void objDistLoad::removeParametrics() {
  recomputeAndPropagate();
  linearA = roundedVector(computedLinearA, 0);
  update();
  linearB = roundedVector(computedLinearB, 0);
  update();
  torsionA = whole(computedTorsionA);
  update();
  torsionB = whole(computedTorsionB);
  update();
  from = computedFrom;
  update();
  to = computedTo;
  update();
  removeExpression();
  update();
}

QString objDistLoad::entityInfoHtml(int pickedPart) const {
  // Stored values are in base units, so 1500 is shown as 1.500. The fixed width of 8 lines up the
  // columns inside the pre block.
  auto pair = [](const char *label, double a, double b, const char *unit) {
    return QStringLiteral("%1: %2 : %3 %4")
        .arg(QLatin1String(label))
        .arg(a * 0.001, 8, 'f', 3)
        .arg(b * 0.001, 8, 'f', 3)
        .arg(QLatin1String(unit));
  };
  QString s = abstractEntity::entityInfoHtml(pickedPart);
  s += QStringLiteral("<br><span style='white-space:pre'>Member %1")
           .arg(loadMembership::subjectHtml(member));
  const vector3 &a = computedLinearA, &b = computedLinearB;
  if (localAxes) {
    s += QStringLiteral(" (local axes)<pre>") + pair("  Axial", a.x(), b.x(), "kN");
    s += QStringLiteral("<br>") + pair("Shear-Y", a.y(), b.y(), "kN");
    s += QStringLiteral("<br>") + pair("Shear-Z", a.z(), b.z(), "kN");
  } else {
    s += QStringLiteral(" (global axes)<pre>") + pair("     Fx", a.x(), b.x(), "kN");
    s += QStringLiteral("<br>") + pair("     Fy", a.y(), b.y(), "kN");
    s += QStringLiteral("<br>") + pair("     Fz", a.z(), b.z(), "kN");
  }
  s += QStringLiteral("<br>") + pair("Torsion", computedTorsionA, computedTorsionB, "kNm");
  s += QStringLiteral("</pre></span><hr>");
  s += loadMembership::namesHtml(loadcases);
  return s;
}

void objDistLoad::setLinearA(const vector3 &v) {
  linearA = roundedVector(v, 0);
  update();
}
void objDistLoad::setLinearB(const vector3 &v) {
  linearB = roundedVector(v, 0);
  update();
}
void objDistLoad::setTorsionA(double t) {
  torsionA = whole(t);
  update();
}
void objDistLoad::setTorsionB(double t) {
  torsionB = whole(t);
  update();
}

// The computed fields are copied as well, so the copy can be read before its next recompute.
// copyExpressionFrom() does not call update() itself, which leaves that to the end of this method.
void objDistLoad::copyValuesFrom(const objDistLoad *other) {
  if (!other || other == this)
    return;
  copyExpressionFrom(other);
  setMember(other->member);
  localAxes = other->localAxes;
  shape = other->shape;
  linearA = other->linearA;
  linearB = other->linearB;
  torsionA = other->torsionA;
  torsionB = other->torsionB;
  from = other->from;
  to = other->to;
  loadMembership::copyFrom(this, other);
  computedLinearA = other->computedLinearA;
  computedLinearB = other->computedLinearB;
  computedTorsionA = other->computedTorsionA;
  computedTorsionB = other->computedTorsionB;
  computedFrom = other->computedFrom;
  computedTo = other->computedTo;
  update();
}

void objDistLoad::swapEnds() {
  // The formula's share is swapped by wrapping its text, as the code below reaches only the
  // entered values.
  if (expression())
    expression()->toggleWrapper(QStringLiteral("mload:swap("), QStringLiteral(")"));
  // Both new ends are worked out before either is stored, or the second would read an overwritten
  // value.
  vector3 newA = linearB, newB = linearA;
  if (localAxes) {
    // Turning the member round reverses its local x and z and leaves y, so (10, 5, 3) becomes
    // (-10, 5, -3). Forces in global axes only change places.
    newA = vector3(-newA.x(), newA.y(), -newA.z());
    newB = vector3(-newB.x(), newB.y(), -newB.z());
  }
  linearA = roundedVector(newA, 0);
  update();
  linearB = roundedVector(newB, 0);
  update();
  // Torsions change sign as well as place, whichever axes the forces use: 4 and 6 become -6 and
  // -4.
  const double oldA = torsionA;
  torsionA = whole(-torsionB);
  torsionB = whole(-oldA);
  update();
  // The stored positions change places without conversion, so 1 and 2 become 2 and 1 and a
  // fraction stays a fraction.
  std::swap(from, to);
  if (shape == 2)
    shape = 3;
  else if (shape == 3)
    shape = 2;
  update();
}

bool objDistLoad::isRendered(const std::vector<objDistLoad *> &rendered) const {
  // The list must be sorted beforehand in the order that isInSortedList() searches by.
  return isInSortedList(rendered, this);
}
