// The GL side of glImage_t: drawing its pixels at a raster position.
#include "entities/glimage.h"

#include <QImage>

#include <GL/gl.h>

void glImage_t::draw(double x, double y, double z, bool centred) const {
  if (!valid())
    return;
  placeRaster(x, y, z, centred);
  drawPixels();
}

// If the point is clipped, GL marks the raster position invalid and ignores the pixels drawn after
// it.
void glImage_t::placeRaster(double x, double y, double z, bool centred) const {
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  glRasterPos3d(x, y, z);
  if (centred) {
    GLfloat zoomX = 1.0f, zoomY = 1.0f;
    glGetFloatv(GL_ZOOM_X, &zoomX);
    glGetFloatv(GL_ZOOM_Y, &zoomY);
    // An empty bitmap only moves the raster position, in window pixels: a 64 by 32 image at zoom 2
    // moves by -64 and -32. The clip test has already been made on the anchor itself.
    glBitmap(0, 0, 0, 0, -0.5f * float(width()) * zoomX, -0.5f * float(height()) * zoomY, nullptr);
  }
}

void glImage_t::drawPixels() const {
  if (!valid())
    return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glDrawPixels(width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, glImage().constBits());
}
