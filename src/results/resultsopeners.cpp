/*
 * Installs superposition and gives the shell an opener for each of four result windows; each
 * viewer an opener makes hears of changed results and of a changed model through one slot.
 */
#include "results/resultsopeners.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "results/superposition.h"
#include "results/viewresult.h"

namespace {
// A viewer of one mode that follows the document's results and model.
QWidget *openViewer(mainWindow &shell, int mode) {
  auto *viewer = new viewResult(shell.doc, mode, &shell, Qt::Dialog);
  QObject::connect(shell.doc, &document::signal_analysisResultsChanged, viewer,
                   &viewResult::slot_analysisResultsChanged);
  QObject::connect(shell.doc, &document::signal_modelChanged, viewer,
                   &viewResult::slot_analysisResultsChanged);
  return viewer;
}
} // namespace

void installResultWindows(mainWindow &shell) {
  installSuperposition();
  // The position here is the viewer's mode: the forced dynamic kind, third in the list, opens mode
  // 2. Keep the order.
  const windowKind kinds[4] = {windowKind::resultStatics, windowKind::resultNaturalMode,
                               windowKind::resultForcedDynamic, windowKind::resultFootfall};
  for (int mode = 0; mode < 4; ++mode)
    shell.setOpener(kinds[mode], [mode](mainWindow &m) { return openViewer(m, mode); });
}
