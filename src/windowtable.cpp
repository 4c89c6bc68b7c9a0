#include "windowtable.h"

#include "views/viewopeners.h"

void installToolWindows(mainWindow &shell) {
  installViewWindows(shell);
}
