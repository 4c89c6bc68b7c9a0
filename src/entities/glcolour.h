#pragma once
// One colour as the renderer wants it: the QColor as edited and stored, and
// the same colour as four floats handed unchanged to OpenGL. Only the setters
// write the floats.

#include <QColor>

struct glColour_t {
  QColor color;
  float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 1.0f;

  glColour_t() = default;
  glColour_t(int r, int g, int b, int a) { setRgb(r, g, b, a); }

  void setColor(const QColor &c) {
    color = c;
    refresh();
  }
  // From a packed 0xAARRGGBB value.
  void setRgba(quint32 packed) {
    color = QColor::fromRgba(packed);
    refresh();
  }
  void setRgb(int r, int g, int b, int a) {
    color = QColor(r, g, b, a);
    refresh();
  }
  quint32 rgba() const { return color.rgba(); }

private:
  void refresh() {
    red = float(color.redF());
    green = float(color.greenF());
    blue = float(color.blueF());
    alpha = float(color.alphaF());
  }
};
