#pragma once
// The order of names and keys ignoring case, as the tables sort them.

#include <QStringView>

// The sign of QString::compare(a, b, Qt::CaseInsensitive), ASCII texts
// (nearly all) compared without folding tables.
int compareIgnoringCase(QStringView a, QStringView b);

// The first code units of a name's natural sort key (abstractEntity::sortKey)
// in out, at most max of them; their count, or max + 1 when the key is
// longer. Names are ranked by these without building their keys.
qsizetype sortKeyPrefix(QStringView name, char16_t *out, qsizetype max);
