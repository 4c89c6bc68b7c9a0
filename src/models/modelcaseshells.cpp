#include "models/modelcaseshells.h"

modelSwaycase::modelSwaycase(document *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelMasscase::modelMasscase(document *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelNaturalMode::modelNaturalMode(document *owner, QObject *parent)
    : modelCaseShell(owner, parent) {}

modelCombination::modelCombination(document *owner, QObject *parent)
    : modelCaseShell(owner, parent) {}

modelForcing::modelForcing(document *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelFootfall::modelFootfall(document *owner, QObject *parent) : modelCaseShell(owner, parent) {}
