#pragma once
// Installs the drawing-sheet windows (CAD, sheet, title and style windows)
// and the intersection snapper into the main window.

class mainWindow;

void installSheetsWindows(mainWindow &shell);
