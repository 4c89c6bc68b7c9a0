#pragma once
// Installs the results side into the program: the superposition of
// combinations and the results windows.

class mainWindow;

void installResultWindows(mainWindow &shell);
