#pragma once
// The colour buttons of the property windows: a swatch of the stored colour
// on the button, and a click that asks for a new colour (alpha included)
// and writes it to the window's current entity.

#include <QColor>
#include <QString>
#include <functional>

class QAbstractButton;
class QIcon;
class QWidget;

// The colour dialog behind every colour button: the program asks Qt's
// dialog with the alpha channel shown; tests put a scripted one in. An
// invalid colour means the user cancelled.
using colourDialog_t =
    std::function<QColor(const QColor &initial, QWidget *parent, const QString &title)>;
colourDialog_t &colourDialog();

// The 32 by 32 swatch of a colour, alpha included.
QIcon colourSwatch(const QColor &colour);

// Asks for a colour starting from `initial`; a chosen one is handed to
// `write` as its 0xAARRGGBB value and, when written, becomes the button's
// swatch. Cancel changes nothing. True when a colour was written.
bool chooseColour(QAbstractButton *button, QWidget *parent, QRgb initial, const QString &title,
                  const std::function<bool(unsigned int rgba)> &write);
