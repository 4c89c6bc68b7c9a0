#pragma once
// The structure models of one document, wired as the document wires them.

#include "document/document.h"
#include "models/structuremodels.h"

struct structureFixture {
  document doc;
  modelGroup groups{&doc, nullptr};
  modelDOF dofs{&doc, nullptr};
  modelNode nodes{&doc, nullptr};
  modelMaterial materials{&doc, nullptr};
  modelASG asgs{&doc, nullptr};
  modelSection sections{&doc, nullptr};
  modelSectionShape shapes{&doc, nullptr};
  modelSectionType sectionTypes{&doc, nullptr};
  modelMember members{&doc, nullptr};

  structureFixture() {
    structureModels_t m;
    m.groups = &groups;
    m.dofs = &dofs;
    m.nodes = &nodes;
    m.materials = &materials;
    m.asgs = &asgs;
    m.sections = &sections;
    m.shapes = &shapes;
    m.sectionTypes = &sectionTypes;
    m.members = &members;
    connectStructureModels(m);
  }
  // Members and nodes go first: they refer to the others.
  ~structureFixture() {
    members.clear();
    nodes.clear();
    doc.clearUndo();
  }

  objNode *node(const QString &name, double x, double y, double z) {
    objNode *n = nodes.createEntity(name);
    n->setPosition(vector3(x, y, z));
    n->recompute();
    return n;
  }
};
