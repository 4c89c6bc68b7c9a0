#include "document/document.h"

#include "models/modelbaseclass.h"

// The document's models, in construction order.
void document::createModels() {}

void document::connectModels() {
  for (modelBaseclass_statics *m : allModels)
    connect(m, &modelBaseclass_statics::signal_modelChanged, this, &document::slot_modelChanged);
}

std::vector<modelBaseclass_statics *> document::modelsInClearOrder() const {
  std::vector<modelBaseclass_statics *> order(allModels.rbegin(), allModels.rend());
  return order;
}

std::vector<modelBaseclass_statics *> document::structureModels() const {
  return {};
}

void document::createDefaultContents() {}

void document::clearCaseResults() {}

bool document::combinationsAllHaveResults() const {
  return true;
}
