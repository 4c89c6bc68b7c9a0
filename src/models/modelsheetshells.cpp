#include "models/modelsheetshells.h"

modelTitle::modelTitle(undoRecorder *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelSheet::modelSheet(undoRecorder *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelStyle::modelStyle(undoRecorder *owner, QObject *parent) : modelCaseShell(owner, parent) {}
