/*
 * Hands each dependent model the pointers to the models it looks names up in.
 */
#include "models/structuremodels.h"

// A null receiver is passed over, but a null source still goes to its setter as null; `asgs` takes
// no part.
void connectStructureModels(const structureModels_t &m) {
  if (m.groups)
    m.groups->setResourceModel(m.resources);
  if (m.nodes) {
    m.nodes->setGroupModel(m.groups);
    m.nodes->setDofModel(m.dofs);
  }
  if (m.sectionTypes) {
    m.sectionTypes->setMaterialModel(m.materials);
    m.sectionTypes->setSectionModel(m.sections);
    m.sectionTypes->setShapeModel(m.shapes);
  }
  if (m.members) {
    m.members->setGroupModel(m.groups);
    m.members->setNodeModel(m.nodes);
    m.members->setDofModel(m.dofs);
    m.members->setSectionTypeModel(m.sectionTypes);
  }
}
