#pragma once
// The structure models of the document and how they are wired to each other:
// the node and member models follow the group model and look names up in the
// DOF, node and section-type models; section types look up materials,
// sections and shapes; groups look up resources.

#include "models/modelasg.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelmaterial.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"

struct structureModels_t {
  modelGroup *groups = nullptr;
  modelDOF *dofs = nullptr;
  modelNode *nodes = nullptr;
  modelMaterial *materials = nullptr;
  modelASG *asgs = nullptr;
  modelSection *sections = nullptr;
  modelSectionShape *shapes = nullptr;
  modelSectionType *sectionTypes = nullptr;
  modelMember *members = nullptr;
  modelBaseclass_statics *resources = nullptr; // the resource model, when there is one
};

// Connects the models of the set to each other; null members are skipped.
void connectStructureModels(const structureModels_t &m);
