#pragma once
// Every window of the program opens whole: at least the minimum size its
// layout needs, wide enough for the window manager to show its title, and
// inside the screen's free area (where no place was asked, centred over the
// window it belongs to), and not exactly over an open window of its kind.
// One filter on the application does this at each window's first showing.

class QWidget;

// Installs the filter once per application; later calls do nothing.
void installWindowFit();

// The width a title bar needs to show the window's title whole: the text
// in a bold face and the window manager's buttons beside it.
int titleBarWidth(const QWidget *window);

// Sizes and places the window as its first showing does.
void fitWindow(QWidget *window);
