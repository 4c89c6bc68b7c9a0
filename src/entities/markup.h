#pragma once
// Rich-text pieces that descriptions and report tables share.

#include <QString>

// Shown in place of the name of a referenced entity that is missing.
extern const QString undefinedMarkup;
