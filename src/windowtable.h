#pragma once
// The one place that knows every layer's tool windows: installs them all
// into the main window. It stands above the layers, beside main.cpp; a
// layer that brings windows adds its install call here.

class mainWindow;

void installToolWindows(mainWindow &shell);
