#pragma once
// The order of names and keys ignoring case, as the tables sort them.

#include <QStringView>

// The sign of QString::compare(a, b, Qt::CaseInsensitive), ASCII texts
// (nearly all) compared without folding tables.
int compareIgnoringCase(QStringView a, QStringView b);

// The head of a name's natural sort key (abstractEntity::sortKey), its
// first 4 * count code units, packed four to a whole number into
// words[0..count), the first unit highest and zeros past the key's end, so
// that heads compare as their words do, one after another; the key's
// length, or 4 * count + 1 when it is longer. Two keys whose words and
// lengths are alike are alike unless longer than the head (a key ending in
// nulls ties with its head in the words, not in the length). Names are
// ranked by these without building their keys.
qsizetype packSortKeyHead(QStringView name, quint64 *words, qsizetype count);
