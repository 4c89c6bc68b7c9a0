/*
 * Holds the force and moment entered for a node load, and the computed pair that a six-value
 * formula may shift away from them. As with a node's position, setters hold the old pair until the
 * next recompute, and the rare block keeps it only while it differs from the entered one. The same
 * block carries the value label pictures, so it can outlast the held pair. Force and moment are
 * held and released together, never one alone.
 */
#include "entities/objnodeload.h"

#include "entities/entitytype.h"
#include "entities/numeric.h"
#include "entities/objnode.h"
#include "expressions/evaluator.h"

vector3 roundedVector(const vector3 &v, int n) {
  return vector3(roundToPowerOfTen(v.x(), n), roundToPowerOfTen(v.y(), n),
                 roundToPowerOfTen(v.z(), n));
}

const objNodeLoad::values_t objNodeLoad::zeros{};

// Label pictures count as content too: dropping the held values must not free a block whose
// pictures are still in use.
bool objNodeLoad::loadRare_t::isEmpty() const {
  if (holdsComputed || !rareParts_t::isEmpty())
    return false;
  for (const glImage_t &l : valueLabels)
    if (!l.isEmpty())
      return false;
  return true;
}

object::rareParts_t *objNodeLoad::newRareParts() const {
  return new loadRare_t;
}

objNodeLoad::objNodeLoad(const QString &name) : objNodeLoad(name, entityType::typeNodeLoad) {}

objNodeLoad::objNodeLoad(const QString &name, int typeCode) : nodeLoadBase(name, typeCode) {
  initFields();
}

objNodeLoad::~objNodeLoad() {
  leaveAllLoadcases();
  dropComputedValues();
}

void objNodeLoad::initFields() {
  entered = values_t();
  // Clears the not-yet-computed mark as a side effect, so the mark has to be set after this call.
  dropComputedValues();
  // Entering a new load's values costs no block.
  setNotYetComputed(true);
  setNode(nullptr);
  leaveAllLoadcases();
}

QString objNodeLoad::typeName() const {
  return QStringLiteral("Node-load");
}

bool objNodeLoad::recompute() {
  vector3 f = entered.linear, m = entered.moment;
  if (expression()) {
    const std::vector<double> v = expressionValues();
    // The first three values add to the force, the last three to the moment. Only this path
    // rounds: an entered 1200.4 stays as it is without a formula, but with an offset of 0.2 it
    // becomes 1201.
    if (v.size() == 6) {
      f = roundedVector(f + vector3(v[0], v[1], v[2]), 0);
      m = roundedVector(m + vector3(v[3], v[4], v[5]), 0);
    }
  }
  // Unchanged values keep their rendered pictures; only the object's own label is renewed.
  if (f == computedLinear() && m == computedMoment()) {
    invalidateLabel();
    return true;
  }
  setComputedValues(f, m);
  // The block is looked up only now, since setComputedValues() may have just made or freed it.
  if (auto *block = static_cast<loadRare_t *>(rare()))
    for (glImage_t &l : block->valueLabels)
      if (l.valid())
        l.invalidate();
  invalidateLabel();
  return true;
}

int objNodeLoad::attributeIndex(const QString &attributeName, bool *) const {
  if (attributeName == QLatin1String("value"))
    return 0;
  if (attributeName == QLatin1String("force"))
    return 1;
  if (attributeName == QLatin1String("moment"))
    return 2;
  return -1;
}

bool objNodeLoad::pushAttribute(int index, evaluatorStack_t &stack) const {
  if (!isValid())
    return false;
  switch (index) {
  case 0: {
    const vector3 &f = computedLinear(), &m = computedMoment();
    // The order matches the one recompute() reads, so a formula can take over another load's six
    // values directly.
    const double x[6] = {f.x(), f.y(), f.z(), m.x(), m.y(), m.z()};
    stack.pushValue(x, 6);
    return true;
  }
  case 1:
    stack.pushVector3(computedLinear());
    return true;
  case 2:
    stack.pushVector3(computedMoment());
    return true;
  default:
    return false;
  }
}

void objNodeLoad::removeParametrics() {
  recomputeAndPropagate();
  // Setting the force first holds the whole computed pair, so the moment read on the next line is
  // still the computed one. The formula goes last, or a recompute would add its offset a second
  // time.
  setLinearExact(roundedVector(computedLinear(), 0));
  setMomentExact(roundedVector(computedMoment(), 0));
  removeExpression();
  update();
}

QString objNodeLoad::entityInfoHtml(int pickedPart) const {
  static const char *const names[6] = {"Fx", "Fy", "Fz", "Mx", "My", "Mz"};
  // The factor 0.001 turns the stored values into the units shown: 1500 reads as 1.5 kN.
  return sixValueInfoHtml(pickedPart, names, computedLinear(), computedMoment(), 0.001, "kN",
                          "kNm");
}

void objNodeLoad::setLinear(const vector3 &v) {
  setLinearExact(roundedVector(v, 0));
}

void objNodeLoad::setMoment(const vector3 &v) {
  setMomentExact(roundedVector(v, 0));
}

void objNodeLoad::setLinearExact(const vector3 &v) {
  const vector3 value = v; // v may be a held value about to go
  holdComputedValues();
  entered.linear = value;
  releaseComputedValues();
  update();
}

void objNodeLoad::setMomentExact(const vector3 &v) {
  // Copied for the same reason as in setLinearExact().
  const vector3 value = v;
  holdComputedValues();
  entered.moment = value;
  releaseComputedValues();
  update();
}

void objNodeLoad::holdComputedValues() {
  // An older held pair is kept through several edits, so changing force and then moment before a
  // recompute still leaves both former values readable.
  if (notYetComputed() || holdsComputedValues())
    return;
  loadRare_t &block = loadRareToWrite();
  block.computed = entered;
  block.holdsComputed = true;
}

void objNodeLoad::releaseComputedValues() {
  // Both halves must match. After a change to the force alone, the pair stays held although the
  // moments agree.
  if (holdsComputedValues() && vector3::sameBits(computedLinear(), entered.linear) &&
      vector3::sameBits(computedMoment(), entered.moment))
    dropComputedValues();
}

void objNodeLoad::dropComputedValues() {
  setNotYetComputed(false);
  if (auto *block = static_cast<loadRare_t *>(rare())) {
    block->holdsComputed = false;
    // Frees the block only if no label picture or other rare part remains in it.
    releaseRareIfEmpty();
  }
}

void objNodeLoad::setComputedValues(const vector3 &f, const vector3 &m) {
  // Compared with the entered values, which must therefore be up to date before this is called.
  if (vector3::sameBits(f, entered.linear) && vector3::sameBits(m, entered.moment)) {
    dropComputedValues();
  } else {
    setNotYetComputed(false);
    loadRare_t &block = loadRareToWrite();
    block.computed = values_t{f, m};
    block.holdsComputed = true;
  }
}

// Reading never makes a block: a load without one answers with a shared empty picture. The slot
// must be a valid index of valueLabels.
const glImage_t &objNodeLoad::valueLabel(int slot) const {
  static const glImage_t none;
  const auto *block = static_cast<const loadRare_t *>(rare());
  return block ? block->valueLabels[std::size_t(slot)] : none;
}

// Makes the block if there is none, so it is meant for rendering; use valueLabel() to look only.
glImage_t &objNodeLoad::valueLabelToRender(int slot) {
  return loadRareToWrite().valueLabels[std::size_t(slot)];
}

void objNodeLoad::copyValuesFrom(const objNodeLoad *other) {
  if (!other || other == this)
    return;
  copyExpressionFrom(other);
  setNode(other->node);
  // Set before setComputedValues(), which compares against it. In the other branch the mark is
  // copied after the drop, which clears it.
  entered = other->entered;
  if (other->holdsComputedValues()) {
    setComputedValues(other->computedLinear(), other->computedMoment());
  } else {
    dropComputedValues();
    setNotYetComputed(other->notYetComputed());
  }
  loadMembership::copyFrom(this, other);
  update();
}

// The list must already be in the order isInSortedList() expects, or a load in it may be missed.
bool objNodeLoad::isRendered(const std::vector<objNodeLoad *> &rendered) const {
  return isInSortedList(rendered, this);
}
