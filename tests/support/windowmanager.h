#pragma once
// What a window manager decides, asked of it (openbox on an X server of the
// test's own, underwindowmanager.sh), and keys as the X server delivers
// them (xdotool), for the tests that run under a window manager.

#include <QList>
#include <QStringList>
#include <QWidget>

namespace windowManager {
// The numbers in a property of a window (the root window when 0), as the
// window manager keeps it.
QList<quint64> windowProperty(const char *property, WId window = 0);
// The window ids in a property of the root window.
QList<WId> rootWindows(const char *property);
// Whether a window manager runs on the display.
bool managed();
// Whether the window manager stacks `upper` above every one of `others`.
bool stackedAbove(const QWidget *upper, const QList<const QWidget *> &others);
// Whether the window holds the keyboard, as the window manager says.
bool holdsKeyboard(const QWidget *window);
// The window holding the keyboard as the window manager says, and as the
// program holds it; each named by its class and title when it is one of
// the program's.
QString keyboardHolder();
// Until the window manager manages the window and has put a frame round it.
bool framed(const QWidget *window);
// Real key presses through the X server (xdotool with these arguments, such
// as {"type", "FD2"} or {"key", "Return"}) into the window that holds the
// keyboard; true once xdotool has sent them.
bool xKeys(const QStringList &arguments);
// A real click of a mouse button (1 the left, 3 the right) at a point of the
// widget, through the X server; true once xdotool has sent it.
bool xClick(const QWidget *widget, const QPoint &at, int button = 1);
// A real click on the entry of the menu that is open now, waiting for it;
// false when no menu opens or it has no such entry, enabled.
bool xChooseInOpenMenu(const QString &entry);
} // namespace windowManager
