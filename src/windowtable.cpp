#include "windowtable.h"

#include "editing/editingopeners.h"
#include "views/viewopeners.h"

void installToolWindows(mainWindow &shell) {
  installViewWindows(shell);
  installEditingWindows(shell);
}
