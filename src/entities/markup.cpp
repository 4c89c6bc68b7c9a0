/*
 * Defines the red, bold HTML placeholder, its angle brackets escaped to display literally.
 */
#include "entities/markup.h"

const QString undefinedMarkup =
    QStringLiteral("<span style='color:red;font-weight:bold'>&lt;undefined&gt;</span>");
