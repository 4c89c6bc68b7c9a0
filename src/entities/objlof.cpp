/*
 * Computes two kinds of member load, a length misfit and a temperature effect, which share one
 * pattern. Each keeps entered values beside computed ones: recompute() adds the formula's numbers
 * to the entered values and rounds, while attributes, totals and info texts read the computed
 * ones. The ordinary setters round, store the entered value and call update(); the raw ones write
 * fields directly. removeParametrics() moves the computed values into the entered ones and then
 * drops the formula.
 */
#include "entities/objlof.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objthermal.h"
#include "expressions/absexpression.h"
#include "expressions/evaluator.h"

namespace {
// Lengths are in metres, so the fourth decimal is 0.1 mm: 0.00234 becomes 0.0023.
double tenthMillimetre(double x) {
  return roundToPowerOfTen(x, -4);
}
// A fraction of 0.001 is 0.1 %: 0.0126 becomes 0.013.
double tenthPercent(double x) {
  return roundToPowerOfTen(x, -3);
}
double tenthKelvin(double x) {
  return roundToPowerOfTen(x, -1);
}

QString memberLine(const objMember *m) {
  return QStringLiteral("<br><span style='white-space:pre'>Member %1")
      .arg(loadMembership::subjectHtml(m));
}
} // namespace

// ---------------------------------------------------------------- lack of fit

objLOF::objLOF(const QString &name) : objLOF(name, entityType::typeLackOfFit) {}

objLOF::objLOF(const QString &name, int typeCode) : memberLoadBase(name, typeCode) {
  initFields();
}

objLOF::~objLOF() {
  leaveAllLoadcases();
}

void objLOF::initFields() {
  delta = fraction = computedDelta = computedFraction = 0.0;
  setMember(nullptr);
  leaveAllLoadcases();
}

QString objLOF::typeName() const {
  return QStringLiteral("Lack-of-fit");
}

bool objLOF::recompute() {
  double d = delta, f = fraction;
  if (expression()) {
    const std::vector<double> x = expressionValues();
    // The formula is an offset: delta 0.002 with the values 0.0005 and 0.01 gives 0.0025, and a
    // fraction of 0 becomes 0.01. With any other count of values the entered ones stand unrounded.
    if (x.size() == 2) {
      d = tenthMillimetre(d + x[0]);
      f = tenthPercent(f + x[1]);
    }
  }
  if (d != computedDelta || f != computedFraction) {
    computedDelta = d;
    computedFraction = f;
  }
  invalidateLabel();
  return true;
}

// In metres: 0.002 plus 0.001 of a 5 m member is 0.007. Without a member the fraction adds
// nothing.
double objLOF::total() const {
  return computedDelta + computedFraction * (member ? member->length : 0.0);
}

int objLOF::attributeIndex(const QString &attributeName, bool *) const {
  // The position in this list is the index pushAttribute() switches on, so both change together.
  static const char *const names[] = {"value", "delta", "fraction", "total"};
  for (int i = 0; i < 4; ++i)
    if (attributeName == QLatin1String(names[i]))
      return i;
  return -1;
}

bool objLOF::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid())
    return false;
  switch (index) {
  case 0: {
    const double x[2] = {computedDelta, computedFraction};
    stack.pushValue(x, 2);
    return true;
  }
  case 1:
    stack.pushScalar(computedDelta);
    return true;
  case 2:
    stack.pushScalar(computedFraction);
    return true;
  case 3:
    stack.pushScalar(total());
    return true;
  default:
    return false;
  }
}

// The expression goes last, because until then it supplies the offset in the computed values.
// Storing delta first does not disturb the fraction, which recompute() derives from its own
// entered value and its own offset alone.
void objLOF::removeParametrics() {
  recomputeAndPropagate();
  delta = tenthMillimetre(computedDelta);
  update();
  fraction = tenthPercent(computedFraction);
  update();
  removeExpression();
  update();
}

QString objLOF::entityInfoHtml(int pickedPart) const {
  QString s = abstractEntity::entityInfoHtml(pickedPart) + memberLine(member);
  s += QStringLiteral("<br>Lack of fit: %1 mm").arg(total() * 1000.0, 0, 'f', 1);
  s += QStringLiteral("<hr>") + loadMembership::namesHtml(loadcases);
  return s;
}

void objLOF::setDelta(double d) {
  delta = tenthMillimetre(d);
  update();
}

void objLOF::setFraction(double f) {
  fraction = tenthPercent(f);
  update();
}

// Goes through setMember() and the loadcase membership calls, so the references are kept in step,
// unlike copyRaw(). Copying from itself or from null changes nothing.
void objLOF::copyValuesFrom(const objLOF *other) {
  if (!other || other == this)
    return;
  copyExpressionFrom(other);
  setMember(other->member);
  delta = other->delta;
  fraction = other->fraction;
  computedDelta = other->computedDelta;
  computedFraction = other->computedFraction;
  loadMembership::copyFrom(this, other);
  update(); // copies from drops and transformations must propagate and redraw
}

// Takes the member pointer without registering it and leaves the expression and the loadcases
// alone; other must not be null.
void objLOF::copyRaw(const objLOF *other) {
  member = other->member;
  delta = other->delta;
  fraction = other->fraction;
  computedDelta = other->computedDelta;
  computedFraction = other->computedFraction;
}

// With the fraction zeroed, total() equals d whatever the member's length; d is not rounded.
void objLOF::setDeltaRaw(double d) {
  delta = computedDelta = d;
  fraction = computedFraction = 0.0;
}

bool objLOF::isRendered(const std::vector<objLOF *> &rendered) const {
  return isInSortedList(rendered, this);
}

// ---------------------------------------------------------------- thermal

objThermal::objThermal(const QString &name) : objThermal(name, entityType::typeThermalEffect) {}

objThermal::objThermal(const QString &name, int typeCode) : memberLoadBase(name, typeCode) {
  initFields();
}

objThermal::~objThermal() {
  leaveAllLoadcases();
}

void objThermal::initFields() {
  ta = tb = dtmajor = dtminor = 0.0;
  computedTa = computedTb = computedDtmajor = computedDtminor = 0.0;
  setMember(nullptr);
  leaveAllLoadcases();
}

QString objThermal::typeName() const {
  return QStringLiteral("Thermal-effect");
}

bool objThermal::recompute() {
  double t[4] = {ta, tb, dtmajor, dtminor};
  if (expression()) {
    const std::vector<double> x = expressionValues();
    // Values come in the order ta, tb, dtmajor, dtminor: ta 10 with a first value of 2.5 gives
    // 12.5.
    if (x.size() == 4)
      for (int i = 0; i < 4; ++i)
        t[i] = tenthKelvin(t[i] + x[std::size_t(i)]);
  }
  computedTa = t[0];
  computedTb = t[1];
  computedDtmajor = t[2];
  computedDtminor = t[3];
  invalidateLabel();
  return true;
}

int objThermal::attributeIndex(const QString &attributeName, bool *) const {
  // These indices follow their own order: ta is index 3 here but the first of the four numbers in
  // value.
  static const char *const names[] = {"value", "dtmajor", "dtminor", "ta", "tb", "mean"};
  for (int i = 0; i < 6; ++i)
    if (attributeName == QLatin1String(names[i]))
      return i;
  return -1;
}

bool objThermal::pushAttribute(int index, evaluatorStack_t &stack) const {
  // Negative indices are turned away here because the default branch answers with the mean, index
  // 5.
  if (!isValid() || index < 0)
    return false;
  switch (index) {
  case 0: {
    const double x[4] = {computedTa, computedTb, computedDtmajor, computedDtminor};
    stack.pushValue(x, 4);
    return true;
  }
  case 1:
    stack.pushScalar(computedDtmajor);
    return true;
  case 2:
    stack.pushScalar(computedDtminor);
    return true;
  case 3:
    stack.pushScalar(computedTa);
    return true;
  case 4:
    stack.pushScalar(computedTb);
    return true;
  default:
    stack.pushScalar((computedTa + computedTb) * 0.5);
    return true;
  }
}

void objThermal::removeParametrics() {
  // The four values do not depend on one another, so they can be stored one at a time while the
  // expression is still attached.
  recomputeAndPropagate();
  ta = tenthKelvin(computedTa);
  update();
  tb = tenthKelvin(computedTb);
  update();
  dtmajor = tenthKelvin(computedDtmajor);
  update();
  dtminor = tenthKelvin(computedDtminor);
  update();
  removeExpression();
  update();
}

QString objThermal::entityInfoHtml(int pickedPart) const {
  QString s = abstractEntity::entityInfoHtml(pickedPart) + memberLine(member);
  s += QStringLiteral("<br>Temp. @ A: %1 K").arg(computedTa, 0, 'f', 1);
  s += QStringLiteral("<br>Temp. @ B: %1 K").arg(computedTb, 0, 'f', 1);
  s += QStringLiteral("<br>dT major: %1 K").arg(computedDtmajor, 0, 'f', 1);
  s += QStringLiteral("<br>dT minor: %1 K").arg(computedDtminor, 0, 'f', 1);
  s += QStringLiteral("<hr>") + loadMembership::namesHtml(loadcases);
  return s;
}

void objThermal::setTa(double t) {
  ta = tenthKelvin(t);
  update();
}
void objThermal::setTb(double t) {
  tb = tenthKelvin(t);
  update();
}
void objThermal::setDtmajor(double t) {
  dtmajor = tenthKelvin(t);
  update();
}
void objThermal::setDtminor(double t) {
  dtminor = tenthKelvin(t);
  update();
}

void objThermal::copyValuesFrom(const objThermal *other) {
  if (!other || other == this)
    return;
  copyExpressionFrom(other);
  setMember(other->member);
  ta = other->ta;
  tb = other->tb;
  dtmajor = other->dtmajor;
  dtminor = other->dtminor;
  computedTa = other->computedTa;
  computedTb = other->computedTb;
  computedDtmajor = other->computedDtmajor;
  computedDtminor = other->computedDtminor;
  loadMembership::copyFrom(this, other);
  update(); // copies from drops and transformations must propagate and redraw
}

// Turns the load end for end: ta 20, tb 5, dtminor 3 become 5, 20, -3. dtmajor keeps its sign
// because reversing a member reverses its minor axis and not its major one, see
// objMember::recomputeGeometry().
void objThermal::swapEnds() {
  if (expression())
    expression()->toggleWrapper(QStringLiteral("thermal:swap("), QStringLiteral(")"));
  const double oldTa = ta;
  ta = tenthKelvin(tb);
  update();
  tb = tenthKelvin(oldTa);
  update();
  dtminor = tenthKelvin(-dtminor);
  update();
  update();
}

void objThermal::copyRaw(const objThermal *other) {
  member = other->member;
  ta = other->ta;
  tb = other->tb;
  dtmajor = other->dtmajor;
  dtminor = other->dtminor;
  computedTa = other->computedTa;
  computedTb = other->computedTb;
  computedDtmajor = other->computedDtmajor;
  computedDtminor = other->computedDtminor;
}

// Entered and computed value are set together, so readers see t without a recompute().
void objThermal::setTaRaw(double t) {
  ta = computedTa = t;
}
void objThermal::setTbRaw(double t) {
  tb = computedTb = t;
}

bool objThermal::isRendered(const std::vector<objThermal *> &rendered) const {
  return isInSortedList(rendered, this);
}
