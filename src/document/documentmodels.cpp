#include "document/document.h"

#include "entities/resultrows.h"
#include "models/modelcombination.h"
#include "models/modeldrawing.h"
#include "models/modelexpression.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelloads.h"
#include "models/modelmasscase.h"
#include "models/modelmiscshells.h"
#include "models/modelnaturalmode.h"
#include "models/modelresults.h"
#include "models/modelsheetshells.h"
#include "models/modelswaycase.h"
#include "models/structuremodels.h"

namespace {
// Result rows name their node or member; the document's tables answer.
abstractEntity *findResultSubject(document *doc, int typeCode, const QString &name) {
  if (!doc)
    return nullptr;
  if (typeCode == entityType::typeNode)
    return doc->nodeModel ? doc->nodeModel->findByName(name) : nullptr;
  if (typeCode == entityType::typeMember)
    return doc->memberModel ? doc->memberModel->findByName(name) : nullptr;
  for (modelBaseclass_statics *m : doc->modelsOfType(typeCode))
    if (abstractEntity *e = m->findByName(name))
      return e;
  return nullptr;
}
} // namespace

// The document's models, in construction order; each joins allModels as
// soon as it exists, and every model another one follows exists before it.
void document::createModels() {
  // Result cases made from now on hold the tables the views show.
  installResultTables();
  auto own = [this](auto *model) {
    allModels.push_back(model);
    return model;
  };
  expressionModel = own(new modelExpression(this, nullptr));
  resourceModel = own(new modelResource(this, nullptr));
  titleModel = own(new modelTitle(this, nullptr));
  sheetModel = own(new modelSheet(this, nullptr));
  groupModel = own(new modelGroup(this, nullptr));
  dofModel = own(new modelDOF(this, nullptr));
  nodeModel = own(new modelNode(this, nullptr));
  materialModel = own(new modelMaterial(this, nullptr));
  asgModel = own(new modelASG(this, nullptr));
  sectionModel = own(new modelSection(this, nullptr));
  sectionShapeModel = own(new modelSectionShape(this, nullptr));
  sectionTypeModel = own(new modelSectionType(this, nullptr));
  memberModel = own(new modelMember(this, nullptr));
  loadcaseModel = own(new modelLoadcase(this, nullptr));
  specialLoadcaseModel = own(new modelLoadcase(this, nullptr));
  swaycaseModel = own(new modelSwaycase(this, nullptr, loadcaseModel, specialLoadcaseModel));
  nodeLoadModel = own(new modelNodeLoad(this, nullptr, loadcaseModel));
  distLoadModel = own(new modelDistLoad(this, nullptr, loadcaseModel));
  settlementModel = own(new modelSettlement(this, nullptr, loadcaseModel));
  lofModel = own(new modelLOF(this, nullptr, loadcaseModel));
  thermalModel = own(new modelThermal(this, nullptr, loadcaseModel));
  masscaseModel = own(new modelMasscase(this, nullptr, loadcaseModel, swaycaseModel));
  naturalModeModel = own(new modelNaturalMode(this, nullptr, masscaseModel));
  combinationModel = own(new modelCombination(this, nullptr, loadcaseModel, specialLoadcaseModel,
                                              swaycaseModel, naturalModeModel));
  forcingModel =
      own(new modelForcing(this, nullptr, loadcaseModel, swaycaseModel, masscaseModel, groupModel));
  footfallModel = own(
      new modelFootfall(this, nullptr, loadcaseModel, swaycaseModel, masscaseModel, groupModel));
  cameraModel = own(new modelCamera(this, nullptr));
  reportModel = own(new modelReport(this, nullptr));
  styleModel = own(new modelStyle(this, nullptr));
  pointModel = own(new modelPoint(this, nullptr));
  lineModel = own(new modelLine(this, nullptr));
  circleModel = own(new modelCircle(this, nullptr));
  planeModel = own(new modelPlane(this, nullptr));
  dimensionModel = own(new modelDimension(this, nullptr));
  inkModel = own(new modelInk(this, nullptr));
  textModel = own(new modelText(this, nullptr));
  pointModel->setStyleModel(styleModel);
  lineModel->setStyleModel(styleModel);
  circleModel->setStyleModel(styleModel);
  planeModel->setStyleModel(styleModel);
  dimensionModel->setStyleModel(styleModel);
  inkModel->setStyleModel(styleModel);
  textModel->setStyleModel(styleModel);
  titleModel->setResourceModel(resourceModel);
  sheetModel->setTitleModel(titleModel);
  cameraModel->setReferenceModels(nodeModel, groupModel);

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
  wiring.resources = resourceModel;
  connectStructureModels(wiring);

  // A name held by one loadcase table may not be given in the other.
  loadcaseModel->setPartner(specialLoadcaseModel, true);
  specialLoadcaseModel->setPartner(loadcaseModel, false);
  nodeLoadModel->setReferenceModel(nodeModel);
  settlementModel->setReferenceModel(nodeModel);
  distLoadModel->setReferenceModel(memberModel);
  lofModel->setReferenceModel(memberModel);
  thermalModel->setReferenceModel(memberModel);

  setResultEntityFinder(&findResultSubject);
}

void document::connectModels() {
  for (modelBaseclass_statics *m : allModels) {
    connect(m, &modelBaseclass_statics::signal_modelChanged, this, &document::slot_modelChanged);
    // A change of looks only (a colour) keeps the stored results.
    connect(m, &modelBaseclass_statics::signal_appearanceChanged, this,
            &document::slot_modelChanged);
  }
  // Changes of the structure, its loading and the named expressions make
  // stored results stale; changes of groups, loadcase tables, section
  // shapes, cameras and reports do not.
  for (modelBaseclass_statics *m : std::initializer_list<modelBaseclass_statics *>{
           expressionModel, dofModel, nodeModel, materialModel, sectionModel, sectionTypeModel,
           memberModel, nodeLoadModel, distLoadModel, settlementModel, lofModel, thermalModel,
           swaycaseModel, masscaseModel, naturalModeModel, forcingModel, footfallModel})
    connect(m, &modelBaseclass_statics::signal_modelChanged, this,
            qOverload<>(&document::slot_clearAnalysis));
  connect(combinationModel, &modelBaseclass_statics::signal_modelChanged, this,
          &document::slot_combinationsChanged);
  // The sheet tabs follow the sheet table.
  connect(sheetModel, &modelBaseclass_statics::signal_modelChanged, this,
          &document::slot_sheetsChanged);
}

std::vector<modelBaseclass_statics *> document::modelsInClearOrder() const {
  // Entities that refer to others go before them.
  return {
      combinationModel, forcingModel,   footfallModel,
      naturalModeModel, masscaseModel,  swaycaseModel,
      sheetModel,       titleModel,     textModel,
      inkModel,         dimensionModel, planeModel,
      circleModel,      lineModel,      pointModel,
      styleModel,       thermalModel,   lofModel,
      settlementModel,  distLoadModel,  nodeLoadModel,
      memberModel,      nodeModel,      expressionModel,
      groupModel,       dofModel,       sectionTypeModel,
      sectionModel,     asgModel,       sectionShapeModel,
      materialModel,    loadcaseModel,  specialLoadcaseModel,
      cameraModel,      reportModel,    resourceModel,
  };
}

std::vector<modelBaseclass_statics *> document::structureModels() const {
  return {nodeModel,       memberModel, nodeLoadModel, distLoadModel,
          settlementModel, lofModel,    thermalModel};
}

namespace {
template <typename M> void clearResultsOf(M *model, undoResults_t *kept) {
  if (!model)
    return;
  for (auto *c : model->container.rows()) {
    // What the case's own change set aside goes with the step too.
    std::unique_ptr<heldResults> aside = c->takeAsideResults();
    if (!kept) {
      c->clearResults();
      continue;
    }
    if (aside)
      kept->cases.push_back(std::move(aside));
    if (std::unique_ptr<heldResults> held = c->takeResults())
      kept->cases.push_back(std::move(held));
  }
}
} // namespace

// Stored results live in the cases.
void document::clearCaseResults(std::shared_ptr<undoResults_t> *kept) {
  undoResults_t *into = nullptr;
  if (kept) {
    *kept = std::make_shared<undoResults_t>();
    into = kept->get();
  }
  clearResultsOf(loadcaseModel, into);
  clearResultsOf(specialLoadcaseModel, into);
  clearResultsOf(swaycaseModel, into);
  clearResultsOf(naturalModeModel, into);
  clearResultsOf(combinationModel, into);
  clearResultsOf(forcingModel, into);
  clearResultsOf(footfallModel, into);
}

ptrarray<abstractEntity> document::casesHoldingResults() const {
  ptrarray<abstractEntity> cases;
  auto collect = [&cases](auto *model) {
    if (model)
      for (auto *c : model->container.rows())
        if (c && c->hasResults())
          cases.items.push_back(c);
  };
  collect(loadcaseModel);
  collect(specialLoadcaseModel);
  collect(swaycaseModel);
  collect(naturalModeModel);
  collect(combinationModel);
  collect(forcingModel);
  collect(footfallModel);
  return cases;
}

void document::putBackResults(const std::vector<std::shared_ptr<undoResults_t>> &cleared) {
  // Each case held clears what it holds now as it takes its results back;
  // a case the step did not clear keeps its own.
  // Newest first: what an older clear held is what the step found.
  // The mark that results exist follows what the cases hold then: a deleted
  // case comes back holding its own.
  bool any = false;
  for (const auto &step : cleared)
    for (const std::unique_ptr<heldResults> &held : step->cases)
      if (held && held->owner && modelOf(held->owner)) {
        held->owner->putBackResults(*held);
        any = true;
      }
  if (!any && (resultsExist || casesHoldingResults().items.empty()))
    return;
  resultsExist = true;
  emit signal_analysisResultsChanged();
  emit signal_modelChanged();
}

bool document::combinationsAllHaveResults() const {
  return true;
}
