#pragma once
// A small document for the render and pick tests: entities are created
// through the document's models, and display settings read its lists.

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "models/displaysettings.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "world/scene.h"

#include <memory>

struct worldModelFixture {
  document doc;
  std::unique_ptr<displaySettings> settings;

  worldModelFixture() { settings = std::make_unique<displaySettings>(worldSources(&doc), false); }

  objNode *node(const QString &name, const vector3 &at) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(at);
    return n;
  }
  objMember *member(const QString &name, objNode *a, objNode *b) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    return m;
  }
  groupGroup *group(const QString &name) { return doc.groupModel->createEntity(name); }
  groupLoadcase *loadcase(const QString &name) { return doc.loadcaseModel->createEntity(name); }
  objNodeLoad *nodeLoad(const QString &name, objNode *n, groupLoadcase *c, const vector3 &f) {
    objNodeLoad *l = doc.nodeLoadModel->createEntity(name);
    l->setNode(n);
    if (c)
      l->joinLoadcase(c);
    l->setLinear(f);
    return l;
  }
  // Every list entry takes its new-row state: groups and loadcases shown.
  void settle() {
    entityUpdater().flushPendingUpdates();
    settings->slot_updateModel();
  }
  // Group states 2 (shown), 1 (partly) and 0 (hidden), through the check
  // box, which steps shown -> partly -> hidden -> shown.
  void setGroupState(groupGroup *g, int state) {
    const QModelIndex cell = settings->index(doc.groupModel->rowOf(g), 1);
    for (int i = 0; i < 3 && settings->groupState(g) != state; ++i)
      settings->setData(cell, 2, Qt::CheckStateRole);
  }
  void setLoadcaseShown(groupLoadcase *c, bool shown) {
    settings->setData(settings->index(doc.loadcaseModel->rowOf(c), 2), shown ? 2 : 0,
                      Qt::CheckStateRole);
  }
};
