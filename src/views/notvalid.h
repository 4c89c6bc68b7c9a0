#pragma once
// What a person is told about an item that is not valid: the property
// windows show it on the item's mark, the CAD window when a construction
// reads the item.

#include <QStringList>

class abstractEntity;

// The item's own reasons (its sanity messages without their "ERR:" tag), or
// "Not complete yet" when it gives none.
QStringList notValidReasons(const abstractEntity *entity);
