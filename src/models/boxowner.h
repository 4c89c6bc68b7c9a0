#pragma once
// The window a box or dialog belongs to.

class QWidget;

// The window the person was using (a modal dialog that is open, else the
// active window), so that a box opens above that window and takes the
// keyboard; `fallback` when no window is active.
QWidget *boxOwner(QWidget *fallback = nullptr);
