/*
 * Enters both sort key instantiations into Qt's meta type registry by name.
 */
#include "models/sortingpair.h"

void registerSortingPairTypes() {
  qRegisterMetaType<sortingPair<QString>>("sortingPair<QString>");
  qRegisterMetaType<sortingPair<double>>("sortingPair<double>");
}
