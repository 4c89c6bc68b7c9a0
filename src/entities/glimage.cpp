/*
 * Converts a source picture to bottom-up RGBA bytes and keeps both in a block that setImage or
 * share creates and release drops. Without a block the getters answer false, -1 or a null image.
 */
#include "entities/glimage.h"

#include <QImage>

struct glImage_t::images {
  QImage source;
  QImage converted;
  int width = -1;
  int height = -1;
  bool valid = false;
};

// Defaulted here, where the images type is complete, because the unique_ptr has to delete it.
glImage_t::glImage_t() = default;
glImage_t::~glImage_t() = default;
glImage_t::glImage_t(glImage_t &&) noexcept = default;
glImage_t &glImage_t::operator=(glImage_t &&) noexcept = default;

namespace {
const QImage &nullImage() {
  static const QImage none;
  return none;
}
} // namespace

bool glImage_t::valid() const {
  return d && d->valid;
}

int glImage_t::width() const {
  return d ? d->width : -1;
}

int glImage_t::height() const {
  return d ? d->height : -1;
}

const QImage &glImage_t::image() const {
  return d ? d->source : nullImage();
}

const QImage &glImage_t::glImage() const {
  return d ? d->converted : nullImage();
}

void glImage_t::setImage(const QImage &source) {
  // The flag falls before the size test, so a rejected image leaves the older pictures and size
  // held but marked invalid.
  if (d)
    d->valid = false;
  if (source.isNull() || source.width() < 1 || source.height() < 1)
    return;
  if (!d)
    d = std::make_unique<images>();
  d->source = source;
  d->converted = source.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
  d->width = d->converted.width();
  d->height = d->converted.height();
  // A failed conversion gives a null image, which leaves the record invalid.
  d->valid = !d->converted.isNull();
}

void glImage_t::invalidate() {
  if (!valid())
    return;
  d->converted = QImage();
  d->valid = false;
}

void glImage_t::release() {
  d.reset();
}

void glImage_t::share(const glImage_t &other) {
  if (!other.d) {
    release();
    return;
  }
  if (!d)
    d = std::make_unique<images>();
  *d = *other.d;
}

qint64 glImage_t::pixelsKey() const {
  return d ? d->converted.cacheKey() : 0;
}
