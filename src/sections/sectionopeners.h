#pragma once
// Installs the windows of the sections layer into the main window.

class mainWindow;

void installSectionWindows(mainWindow &shell);
