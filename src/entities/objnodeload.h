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
  void joinLoadcase(groupLoadcase *loadcase) { loadMembership::join(this, loadcase); }
  void leaveLoadcase(groupLoadcase *loadcase) { loadMembership::leave(this, loadcase); }
  void leaveAllLoadcases() { loadMembership::leaveAll(this); }
  void copyValuesFrom(const objNodeLoad *other);
  // Membership of a sorted list of the loads a view renders.
  bool isRendered(const std::vector<objNodeLoad *> &rendered) const;
  void initFields();

  std::array<glImage_t, 6> valueLabels;
  vector3 linear;
  vector3 moment;
  vector3 computedLinear;
  vector3 computedMoment;
};

// Every component rounded to a multiple of 10^n, halves away from zero.
vector3 roundedVector(const vector3 &v, int n);
// True when the sorted (by address) list holds the entity.
template <typename T> bool isInSortedList(const std::vector<T *> &list, const T *e) {
  return std::binary_search(list.begin(), list.end(), const_cast<T *>(e),
                            std::less<const void *>());
}
