#pragma once
// A named image kept inside the model: member textures of groups and logos of
// title blocks.

#include "entities/abstractentity.h"

#include <QImage>

class absResource : public abstractEntity {
public:
  class xmlSubhandler;
  // No image is kept larger than this on either side.
  static constexpr int maxImageSide = 2048;

  explicit absResource(const QString &name);
  ~absResource() override;

  QString typeName() const override;
  bool isValid() const override;
  QStringList sanityMessages() const override;

  // Keeps a copy of the image, scaled down first to fit within 2048 by 2048
  // when larger, and marks the resource changed; a null or empty image
  // leaves the resource without image.
  void setImage(const QImage &newImage);
  // No image, without marking the resource changed.
  void clearImage();

  // The image scaled to fit within 2048 by 2048 (aspect kept, smooth), or
  // unchanged when it already fits.
  static QImage boundedImage(const QImage &source);
  // Reads a JPEG or PNG file already bounded to 2048 by 2048: a larger image
  // is decoded at the reduced size, so a huge file never costs a huge image.
  // On failure the image is null and errorText says "Cannot read image file".
  static QImage readImageFile(const QString &fileName, QString *errorText);

  QImage image;
  bool valid = false;
};
