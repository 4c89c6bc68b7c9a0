#include "entities/absresource.h"

#include "entities/entitytype.h"
#include "entities/scaledpng.h"

#include <QFile>
#include <QImageReader>

absResource::absResource(const QString &name) : abstractEntity(name, entityType::typeResource) {
  clearImage();
}

absResource::~absResource() {
  image = QImage();
}

QString absResource::typeName() const {
  return QStringLiteral("Resource");
}

bool absResource::isValid() const {
  return valid;
}

QStringList absResource::sanityMessages() const {
  return {};
}

void absResource::setImage(const QImage &newImage) {
  if (newImage.isNull() || newImage.width() <= 0 || newImage.height() <= 0) {
    image = QImage();
    valid = false;
  } else {
    image = boundedImage(newImage);
    valid = !image.isNull();
  }
  update();
}

void absResource::clearImage() {
  image = QImage();
  valid = false;
}

namespace {
// Formats without a scaled decoder are decoded whole only up to this many
// pixels (64 MB as 32-bit pixels); larger ones are refused.
constexpr qint64 wholeDecodeLimit = qint64(16) << 20;

QSize fittedSize(const QSize &size) {
  const int limit = absResource::maxImageSide;
  if (size.width() <= limit && size.height() <= limit)
    return size;
  QSize fitted = size.scaled(limit, limit, Qt::KeepAspectRatio);
  return fitted.expandedTo(QSize(1, 1));
}
} // namespace

QImage absResource::boundedImage(const QImage &source) {
  if (source.isNull())
    return source;
  const QSize fitted = fittedSize(source.size());
  if (fitted == source.size())
    return source;
  return source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage absResource::readImageFile(const QString &fileName, QString *errorText) {
  QImageReader reader(fileName);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  QImage result;
  if (size.isValid() && size != fittedSize(size)) {
    // Larger than what is kept: decoded straight at the kept size, never
    // whole first (a small file may claim a huge picture).
    const QSize fitted = fittedSize(size);
    if (reader.format() == "png") {
      QFile file(fileName);
      if (file.open(QIODevice::ReadOnly))
        readScaledPng(&file, fitted, &result);
    } else if (reader.format() == "jpeg" || reader.format() == "jpg") {
      // The JPEG decoder scales while it decodes.
      reader.setScaledSize(fitted);
      result = reader.read();
    } else if (qint64(size.width()) * size.height() <= wholeDecodeLimit) {
      result = boundedImage(reader.read());
    }
  } else {
    // Within the bounds, or a format that cannot tell its size first (Qt
    // refuses pictures past its allocation limit).
    result = boundedImage(reader.read());
  }
  if (result.isNull() && errorText)
    *errorText = QStringLiteral("Cannot read image file");
  return result;
}
