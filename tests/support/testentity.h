#pragma once
// A small entity for exercising the entity base: it counts its recomputes, can
// be told to fail or to report no change, and holds registered references.

#include "entities/abstractentity.h"

#include <vector>

class testEntity : public abstractEntity {
public:
  explicit testEntity(const QString &name, int type = 17) : abstractEntity(name, type) {}
  explicit testEntity(int type = 17) : abstractEntity(type) {}

  QString typeName() const override { return QStringLiteral("Node"); }
  bool recompute() override {
    ++recomputes;
    order.push_back(this);
    return !fail;
  }
  void renameReference(abstractEntity *renamed, entityLink_t *) override {
    renamedSeen.push_back(renamed);
  }

  void setTarget(testEntity *t) { setReferenceField(target, t); }

  int recomputes = 0;
  bool fail = false;
  testEntity *target = nullptr;
  std::vector<abstractEntity *> renamedSeen;

  // Recompute order across all test entities.
  static std::vector<testEntity *> order;
};
