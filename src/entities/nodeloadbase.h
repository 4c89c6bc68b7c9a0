#pragma once
// What node loads and settlements share: the node they act on, the loadcases
// they belong to, and a tool tip of six values.

#include "entities/grouploadcase.h"
#include "entities/object.h"

class objNode;

class nodeLoadBase : public object {
public:
  using object::object;

  bool isValid() const override;
  void collectRequired(std::vector<abstractEntity *> &required) const override;
  bool replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) override;
  void forgetTarget(abstractEntity *gone) override;
  vector3 position() const override;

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
