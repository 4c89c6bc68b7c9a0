#include "entities/absresource.h"

#include "entities/entitytype.h"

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
  if (size.isValid() && size != fittedSize(size))
    reader.setScaledSize(fittedSize(size));
  QImage result = reader.read();
  if (!result.isNull())
    result = boundedImage(result); // formats that cannot tell their size first
  else if (errorText)
    *errorText = QStringLiteral("Cannot read image file");
  return result;
}
