#pragma once
// The entities of a list that belong to the model itself: those of the
// built-in and user libraries (flag "L") that every model carries are left
// out, so that a count says what the model holds.
#include "entities/abstractentity.h"
#include "models/modelbaseclass.h"

inline int ownEntities(const modelBaseclass_statics *model) {
  int count = 0;
  for (int row = 0; model && row < model->count(); ++row) {
    const abstractEntity *e = model->entityAt(row);
    if (e && !(e->link && e->link->flags.contains(QLatin1Char('L'))))
      ++count;
  }
  return count;
}
