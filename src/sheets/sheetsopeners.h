#pragma once
// Installs the drawing-sheet windows (the CAD window) into the main
// window's table.

class mainWindow;

void installSheetsWindows(mainWindow &shell);
