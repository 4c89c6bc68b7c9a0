#include "models/modelloadshells.h"

modelLoadcase::modelLoadcase(document *owner, QObject *parent) : modelBaseclass(owner, parent) {}

modelNodeLoad::modelNodeLoad(document *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}

modelDistLoad::modelDistLoad(document *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}

modelSettlement::modelSettlement(document *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}

modelLOF::modelLOF(document *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}

modelThermal::modelThermal(document *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}
