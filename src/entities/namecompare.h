#pragma once
// The order of names and keys ignoring case, as the tables sort them.

#include <QStringView>

// The sign of QString::compare(a, b, Qt::CaseInsensitive), ASCII texts
// (nearly all) compared without folding tables.
int compareIgnoringCase(QStringView a, QStringView b);
