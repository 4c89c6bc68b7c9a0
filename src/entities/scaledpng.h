#pragma once
// A PNG reader that decodes row by row straight into a smaller image, so
// that a file whose image is far larger than what is kept costs only the
// kept image and two rows: the picture is never held whole.

#include <QImage>
#include <QSize>

class QIODevice;

// Reads the PNG on the device scaled to `target` (each kept pixel the
// average of the source pixels it covers, alpha weighted). Any bit depth and
// colour type; an interlaced file is refused. False, with a null image, for
// anything that is not a complete, readable PNG.
bool readScaledPng(QIODevice *device, const QSize &target, QImage *out);
