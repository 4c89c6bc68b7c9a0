#include "models/modelsheetshells.h"

modelTitle::modelTitle(document *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelSheet::modelSheet(document *owner, QObject *parent) : modelCaseShell(owner, parent) {}

modelStyle::modelStyle(document *owner, QObject *parent) : modelCaseShell(owner, parent) {}
