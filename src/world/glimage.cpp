#include "world/glimage.h"

#include <GL/gl.h>

void glImage_t::setImage(const QImage &source) {
  valid = false;
  if (source.isNull() || source.width() < 1 || source.height() < 1)
    return;
  image = source;
  glImage = source.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
  width = glImage.width();
  height = glImage.height();
  valid = !glImage.isNull();
}

void glImage_t::invalidate() {
  if (!valid)
    return;
  glImage = QImage();
  valid = false;
}

void glImage_t::release() {
  glImage = QImage();
  image = QImage();
  valid = false;
}

void glImage_t::draw(double x, double y, double z, bool centred) const {
  if (!valid)
    return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  glRasterPos3d(x, y, z);
  if (centred) {
    GLfloat zoomX = 1.0f, zoomY = 1.0f;
    glGetFloatv(GL_ZOOM_X, &zoomX);
    glGetFloatv(GL_ZOOM_Y, &zoomY);
    glBitmap(0, 0, 0, 0, -0.5f * float(width) * zoomX, -0.5f * float(height) * zoomY, nullptr);
  }
  glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, glImage.constBits());
}
