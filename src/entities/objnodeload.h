#pragma once
// A node load: a force and a moment on one node (N, N m), entered as whole
// units and optionally offset by a six-number formula. It acts only through
// the loadcases it belongs to.

#include "entities/grouploadcase.h"
#include "entities/loadbase.h"

#include <array>

class objNode;

class objNodeLoad : public nodeLoadBase {
public:
  class xmlSubhandler;
  explicit objNodeLoad(const QString &name);
  objNodeLoad(const QString &name, int typeCode);
  ~objNodeLoad() override;

  QString typeName() const override;
  bool recompute() override;
  int attributeIndex(const QString &attributeName, bool *packArguments) const override;
  bool pushAttribute(int index, evaluatorStack_t &stack) const override;
  void removeParametrics() override;
  QString entityInfoHtml(int pickedPart) const override;
  void drawPickable(worldWidget *view) override;
  void draw(worldWidget *view) override;
  // The scene form under its loadcase (or none); body in the world view.
  void drawScene(worldWidget *view, const groupLoadcase *loadcase);
  // Renders the value label of a slot (value in kN or kN m).
  void makeLabelImage(worldWidget *view, int slot, double value);
  void drawLabels(worldWidget *view) override;

  // Store rounded to whole units, then mark changed.
  void setLinear(const vector3 &v);
  void setMoment(const vector3 &v);
  // Store as given, unrounded (a stored value put back), then mark changed.
  void setLinearExact(const vector3 &v);
  void setMomentExact(const vector3 &v);
  void joinLoadcase(groupLoadcase *loadcase) { loadMembership::join(this, loadcase); }
  void leaveLoadcase(groupLoadcase *loadcase) { loadMembership::leave(this, loadcase); }
  void leaveAllLoadcases() { loadMembership::leaveAll(this); }
  void copyValuesFrom(const objNodeLoad *other);
  // Membership of a sorted list of the loads a view renders.
  bool isRendered(const std::vector<objNodeLoad *> &rendered) const;
  void initFields();

  // The entered force and moment.
  const vector3 &linear() const { return entered.linear; }
  const vector3 &moment() const { return entered.moment; }
  // The values as of the latest recompute: the entered ones offset by the
  // formula, if any; zero before the first recompute.
  const vector3 &computedLinear() const { return computedValues().linear; }
  const vector3 &computedMoment() const { return computedValues().moment; }

  // The value label of a slot (0-2 forces, 3-5 moments); an invalid image
  // until one is rendered.
  const glImage_t &valueLabel(int slot) const;
  // The same, to render into: the rare block is made on first use.
  glImage_t &valueLabelToRender(int slot);
  // Whether the computed values are held apart from the entered ones (for
  // tests of their release).
  bool holdsComputedValues() const {
    const auto *block = static_cast<const loadRare_t *>(rare());
    return block && block->holdsComputed;
  }

private:
  struct values_t {
    vector3 linear;
    vector3 moment;
  };

protected:
  // The computed values and the value labels join the object's rare parts:
  // the values are held only while they differ from the entered ones (a
  // formula offsets the load, or a recompute is due), and few loads ever
  // show their values.
  struct loadRare_t : rareParts_t {
    bool isEmpty() const override;
    values_t computed;
    bool holdsComputed = false;
    std::array<glImage_t, 6> valueLabels;
  };
  rareParts_t *newRareParts() const override;

private:
  const values_t &computedValues() const {
    if (notYetComputed())
      return zeros;
    const auto *block = static_cast<const loadRare_t *>(rare());
    return block && block->holdsComputed ? block->computed : entered;
  }
  loadRare_t &loadRareToWrite() { return static_cast<loadRare_t &>(rareToWrite()); }
  // Before the entered values change: the computed ones stay as they were
  // until the next recompute.
  void holdComputedValues();
  void setComputedValues(const vector3 &f, const vector3 &m);
  // Drops the held computed values when they are the entered ones again.
  void releaseComputedValues();
  void dropComputedValues();

  values_t entered;
  static const values_t zeros;
};

// Every component rounded to a multiple of 10^n, halves away from zero.
vector3 roundedVector(const vector3 &v, int n);
// True when the sorted (by address) list holds the entity.
template <typename T> bool isInSortedList(const std::vector<T *> &list, const T *e) {
  return std::binary_search(list.begin(), list.end(), const_cast<T *>(e),
                            std::less<const void *>());
}
