/*
 * Asks for a colour through a replaceable dialog, passes it to the caller's writer and repaints
 * the button to match.
 */
#include "views/colourchooser.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QIcon>
#include <QPixmap>

colourDialog_t &colourDialog() {
  static colourDialog_t dialog = [](const QColor &initial, QWidget *parent, const QString &title) {
    return QColorDialog::getColor(initial, parent, title, QColorDialog::ShowAlphaChannel);
  };
  return dialog;
}

QIcon colourSwatch(const QColor &colour) {
  QPixmap swatch(32, 32);
  swatch.fill(colour);
  return QIcon(swatch);
}

bool chooseColour(QAbstractButton *button, QWidget *parent, QRgb initial, const QString &title,
                  const std::function<bool(unsigned int rgba)> &write) {
  const QColor chosen = colourDialog()(QColor::fromRgba(initial), parent, title);
  // Tested left to right: a cancelled dialog never reaches write, and a refused value leaves the
  // old swatch.
  if (!chosen.isValid() || !write || !write(chosen.rgba()))
    return false;
  if (button)
    button->setIcon(colourSwatch(chosen));
  return true;
}
