#pragma once
// An image ready for glDrawPixels: the source image, its conversion to the GL
// pixel layout (RGBA bytes, bottom row first), its size and a valid flag.
// World objects keep their name labels and icons in one. Most objects never
// show a label, so the two images and their size live in a block made on
// first use.

#include <QtGlobal>
#include <memory>

class QImage;

struct glImage_t {
  glImage_t();
  ~glImage_t();
  glImage_t(glImage_t &&) noexcept;
  glImage_t &operator=(glImage_t &&) noexcept;

  // Whether a GL image is ready to draw; kept in the block, so that a
  // record that never had an image is one pointer.
  bool valid() const;

  // Whether the record holds nothing: never set, or released.
  bool isEmpty() const { return !d; }

  // The size of the GL image, -1 before an image was set.
  int width() const;
  int height() const;

  // The source image and its GL-format conversion (null images when unset).
  const QImage &image() const;
  const QImage &glImage() const;

  // Clears the valid flag; a null image or one with a side below 1 leaves the
  // record invalid, otherwise the image is kept, converted and measured.
  void setImage(const QImage &source);
  // Drops the GL image and the valid flag; the source image and size stay, so
  // the next label pass renders a fresh image.
  void invalidate();
  // Releases both images.
  void release();
  // Takes another record's images; the pixels are shared, not copied.
  void share(const glImage_t &other);
  // The same number for records that share their GL image's pixels.
  qint64 pixelsKey() const;
  // Draws the pixels at the raster position (x, y, z), its lower left corner
  // there or, when centred, the image's centre (body in the world view).
  void draw(double x, double y, double z, bool centred) const;
  // The two halves of draw: the raster position, then the pixels there.
  void placeRaster(double x, double y, double z, bool centred) const;
  void drawPixels() const;

private:
  struct images;
  std::unique_ptr<images> d;
};
