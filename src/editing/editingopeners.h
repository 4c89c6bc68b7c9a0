#pragma once
// Installs the selection editing windows into the main window's table.

class mainWindow;

void installEditingWindows(mainWindow &shell);
