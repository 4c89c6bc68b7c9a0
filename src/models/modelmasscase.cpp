/*
 * Connects masscases to the shared case-factor table by finding, storing and removing the factor
 * of one offered case. The base class receives the user loadcases and then the swaycases as the
 * tables to offer.
 */
#include "models/modelmasscase.h"

modelMasscase::modelMasscase(undoRecorder *owner, QObject *parent,
                             modelBaseclass_statics *userLoadcases,
                             modelBaseclass_statics *swaycases)
    : modelCaseFactors(owner, parent, {userLoadcases, swaycases}) {}

caseEntry_t modelMasscase::entryOf(const groupMasscase *entity, const groupResult *offered) const {
  // A listed case returns true even when its factor is 0.
  const caseFactor_t *t = entity->terms.find(offered);
  return t ? caseEntry_t{true, t->factor} : caseEntry_t{};
}

bool modelMasscase::storeFactor(groupMasscase *entity, groupResult *offered, double factor) {
  return entity->setFactor(offered, factor);
}

bool modelMasscase::removeFactor(groupMasscase *entity, groupResult *offered) {
  return entity->removeCaseFactor(offered);
}

ORMO_MODEL_TEMPLATE_CODE(groupMasscase);
template class modelCaseFactors<groupMasscase>;

#include "moc_modelmasscase.cpp"
