/*
 * Constructs the loadcase table and the five load tables, and checks loadcase names against a
 * second table. Each load-table constructor passes its loadcase table to setLoadcaseModel, which
 * follows it unless it is null; without one, a load table has its fixed columns only.
 */
#include "models/modelloadshells.h"

modelLoadcase::modelLoadcase(undoRecorder *owner, QObject *parent)
    : modelBaseclass(owner, parent) {}

QString modelLoadcase::reservedNameProblem(const QString &name) const {
  // Without a reservedNames table no name is refused. Whitespace is simplified first, so "  a   b
  // " is looked up as "a b".
  if (reservedNames && reservedNames->findByName(name.simplified()))
    return QStringLiteral("'%1' is the name of a special loadcase.")
        .arg(name.simplified().toHtmlEscaped());
  return {};
}

modelNodeLoad::modelNodeLoad(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}

modelDistLoad::modelDistLoad(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}

modelSettlement::modelSettlement(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}

modelLOF::modelLOF(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}

modelThermal::modelThermal(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModelBase(owner, parent) {
  setLoadcaseModel(loadcases);
}
