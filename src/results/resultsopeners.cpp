#include "results/resultsopeners.h"

#include "results/superposition.h"

void installResultWindows(mainWindow &) {
  installSuperposition();
}
