#include "document/document.h"

#include "models/structuremodels.h"

// The document's models, in construction order; each joins allModels as
// soon as it exists.
void document::createModels() {
  auto own = [this](auto *model) {
    allModels.push_back(model);
    return model;
  };
  groupModel = own(new modelGroup(this, nullptr));
  dofModel = own(new modelDOF(this, nullptr));
  nodeModel = own(new modelNode(this, nullptr));
  materialModel = own(new modelMaterial(this, nullptr));
  asgModel = own(new modelASG(this, nullptr));
  sectionModel = own(new modelSection(this, nullptr));
  sectionShapeModel = own(new modelSectionShape(this, nullptr));
  sectionTypeModel = own(new modelSectionType(this, nullptr));
  memberModel = own(new modelMember(this, nullptr));

  structureModels_t wiring;
  wiring.groups = groupModel;
  wiring.dofs = dofModel;
  wiring.nodes = nodeModel;
  wiring.materials = materialModel;
  wiring.asgs = asgModel;
  wiring.sections = sectionModel;
  wiring.shapes = sectionShapeModel;
  wiring.sectionTypes = sectionTypeModel;
  wiring.members = memberModel;
  connectStructureModels(wiring);
}

void document::connectModels() {
  for (modelBaseclass_statics *m : allModels)
    connect(m, &modelBaseclass_statics::signal_modelChanged, this, &document::slot_modelChanged);
  // Changes of the structure make stored results stale; changes of groups,
  // section shapes and the generator drawings do not.
  for (modelBaseclass_statics *m : std::initializer_list<modelBaseclass_statics *>{
           nodeModel, dofModel, materialModel, sectionModel, sectionTypeModel, memberModel})
    connect(m, &modelBaseclass_statics::signal_modelChanged, this,
            qOverload<>(&document::slot_clearAnalysis));
}

std::vector<modelBaseclass_statics *> document::modelsInClearOrder() const {
  return {memberModel,  nodeModel, groupModel,        dofModel,     sectionTypeModel,
          sectionModel, asgModel,  sectionShapeModel, materialModel};
}

std::vector<modelBaseclass_statics *> document::structureModels() const {
  return {nodeModel, memberModel};
}

void document::createDefaultContents() {}

void document::clearCaseResults() {}

bool document::combinationsAllHaveResults() const {
  return true;
}
