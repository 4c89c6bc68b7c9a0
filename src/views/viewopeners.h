#pragma once
// Installs into the main window the services every property window answers
// and the factories of the windows of this layer.

class mainWindow;

void installViewWindows(mainWindow &shell);
