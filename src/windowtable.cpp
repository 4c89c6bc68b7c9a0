// The one place that knows every layer's tool windows. It stands above the
// layers, beside main.cpp; a layer that brings windows adds its install call
// here.

#include "app/toolwindows.h"

#include "editing/editingopeners.h"
#include "legacy/legacyformats.h"
#include "reports/reporttablegenerators.h"
#include "reports/viewreport.h"
#include "reports/widgetreport.h"
#include "results/resultsopeners.h"
#include "sections/sectionopeners.h"
#include "sheets/sheetsopeners.h"
#include "views/viewopeners.h"

void installToolWindows(mainWindow &shell) {
  installViewWindows(shell);
  installEditingWindows(shell);
  installResultWindows(shell);
  installSectionWindows(shell);
  installSheetsWindows(shell);
  installReportWindow();
  installReportManager(shell);
  installReportTableGenerators();
  installLegacyFormats();
}
