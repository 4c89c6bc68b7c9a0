#pragma once
// The rendered label of a dimension or the string of a text: an image at
// 300 dots per inch, made again only when its string, font or colour
// change. Objects showing the same string in the same font and colour share
// one image.

#include "entities/glimage.h"

#include <QColor>
#include <QFont>
#include <QString>

class absStyle;
class QImage;

struct labelImage_t {
  glImage_t image;
  // The size in pixels of the label box inside the image.
  int boxWidth = -1;
  int boxHeight = -1;
  // What the image was last rendered with.
  QColor imageColour;
  QFont imageFont;
  QString imageText;

  // Renders the string in the style's text colour and font (opaque black
  // and the default label font without a style) unless the image already
  // shows it so.
  void refreshLabel(const QString &text, const absStyle *style);
};

// The widest or highest label image: a longer string is cut to fit.
constexpr int largestLabelSide = 4096;

// The label image itself, without sharing (box size out).
QImage renderLabelImage(const QString &text, const QColor &colour, const QFont &font, int *boxWidth,
                        int *boxHeight);
// Distinct label images held for sharing.
int sharedLabelImages();
