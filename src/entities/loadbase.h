#pragma once
// What loads share: node loads and settlements the node they act on, the
// loads on members their member; all of them the loadcases they belong to.

#include "entities/grouploadcase.h"
#include "entities/object.h"

class objMember;
class objNode;

class nodeLoadBase : public object {
public:
  using object::object;

  bool isValid() const override;
  void collectRequired(std::vector<abstractEntity *> &required) const override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;
  void forgetTarget(abstractEntity *gone) override;
  vector3 position() const override;
  // Taken out of the model: the loadcases let go of the load, which keeps its
  // set; put back, they take it again.
  void unlinkReferences() override;
  void relinkReferences() override;
  // Before deletion with others: leaves every loadcase while they all live.
  void clearReferences() override;

  // Exchanges the registered reference; no change mark. True when it changed.
  bool setNode(objNode *n);

  objNode *node = nullptr;
  loadcaseSet_t loadcases;

protected:
  // The base text, the node, the six values (x, y, z of each vector, shown
  // times the factor with the unit of its vector) and the loadcases.
  QString sixValueInfoHtml(int pickedPart, const char *const names[6], const vector3 &first,
                           const vector3 &second, double factor, const char *firstUnit,
                           const char *secondUnit) const;
};

class memberLoadBase : public object {
public:
  using object::object;

  bool isValid() const override;
  void collectRequired(std::vector<abstractEntity *> &required) const override;
  void forgetTarget(abstractEntity *gone) override;
  // The middle of the member, or the origin without one.
  vector3 position() const override;
  // Taken out of the model: the loadcases let go of the load, which keeps its
  // set; put back, they take it again.
  void unlinkReferences() override;
  void relinkReferences() override;
  // Before deletion with others: leaves every loadcase while they all live.
  void clearReferences() override;
  // A member replaced by another points the load at the new one; when the
  // two run against each other the load swaps its ends.
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  bool canReplaceReferenceTo(const abstractEntity *oldEntity,
                             const abstractEntity *newEntity) const override;
  // Exchanges the two ends; a load the same at both ends has nothing to swap.
  virtual void swapEnds() {}

  // Exchanges the registered reference; no change mark. True when it changed.
  bool setMember(objMember *m);

  objMember *member = nullptr;
  loadcaseSet_t loadcases;

private:
  // When the old entity is this load's member and both are members, points
  // the load at the new one; `reversed` tells whether the two run against
  // each other (the load's ends must then be swapped).
  bool repointMember(abstractEntity *oldEntity, abstractEntity *newEntity, bool *reversed);
};
