/*
 * Defines the constructors of six tables that add no columns of their own; each passes owner and
 * parent to modelCaseShell, which supplies one top-level column and no child rows.
 */
#include "models/modelcaseshells.h"

modelSwaycase::modelSwaycase(undoRecorder *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelMasscase::modelMasscase(undoRecorder *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelNaturalMode::modelNaturalMode(undoRecorder *owner, QObject *parent)
    : modelCaseShell(owner, parent) {}

modelCombination::modelCombination(undoRecorder *owner, QObject *parent)
    : modelCaseShell(owner, parent) {}

modelForcing::modelForcing(undoRecorder *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelFootfall::modelFootfall(undoRecorder *owner, QObject *parent) : modelCaseShell(owner, parent) {}
