// Thumbnails and pictures of a world view made off screen: the view's own
// set-up, resize and paint run in the off-screen context under the settings,
// viewpoint and paper asked for, and what the view had comes back after.

#include "world/worldwidget.h"

#include "entities/abssheet.h"
#include "models/displaysettings.h"
#include "world/offscreen.h"

#include <QOpenGLContext>
#include <QPixmap>
#include <algorithm>
#include <cmath>

offscreenRenderer &worldWidget::offscreen() {
  if (!offscreenTarget)
    offscreenTarget = std::make_unique<offscreenRenderer>();
  return *offscreenTarget;
}

QPixmap worldWidget::renderThumbnail(const displaySettings *settings, const viewpoint_t *viewpoint,
                                     int side) {
  if (side <= 0)
    return QPixmap();
  displaySettings *kept = display;
  // A copy of the sheet's settings: the sheet's own stay as they are.
  std::unique_ptr<displaySettings> copy;
  if (settings) {
    copy = std::make_unique<displaySettings>(*settings, false);
    for (int f :
         {displaySettings::supports, displaySettings::releases, displaySettings::memberaxes,
          displaySettings::textures, displaySettings::labelNodes, displaySettings::labelMembers,
          displaySettings::labelLoads, displaySettings::stresses})
      copy->flag[f] = false;
    copy->quality = 0;
    display = copy.get();
  }
  // Lists of the widget's own that hold what it shows are drawn as they
  // are, in a context that shares them and goes with the picture (so does
  // what the GL driver keeps for drawing a large scene in a context);
  // otherwise they are compiled for the picture in a context of its own and
  // freed after.
  const bool fromOwnLists = hasCurrentLists();
  std::unique_ptr<offscreenRenderer> sharing;
  if (fromOwnLists)
    sharing = std::make_unique<offscreenRenderer>(context());
  if (!fromOwnLists)
    regenerateAll = true;
  multisampleCapable = highlightsShown = triadShown = cameraFlightOn = false;
  if (viewpoint && viewpoint != view)
    view->copyPlacement(*viewpoint);
  offscreenRenderer &off = fromOwnLists ? *sharing : offscreen();
  // The picture is the view made small: what is sized in millimetres on
  // screen (plane markers, texts, widths) shrinks with it, as the height it
  // shows does, instead of covering the picture at its screen size.
  const int ownDpi = renderDotsPerInch;
  if (height() > side)
    renderDotsPerInch = std::max(1, int(std::lround(double(ownDpi) * side / height())));
  const QImage image = fromOwnLists ? off.renderFromOwnLists(this, QSize(side, side))
                                    : off.render(this, QSize(side, side));
  if (renderDotsPerInch != ownDpi) {
    renderDotsPerInch = ownDpi;
    updateLabelFont();
  }
  triadShown = true;
  multisampleCapable = format().samples() > 0;
  highlightsShown = true;
  display = kept;
  if (!fromOwnLists)
    regenerateAll = true;
  off.releaseView(this);
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QImage worldWidget::renderToImage(displaySettings *settings, const viewpoint_t *viewpoint,
                                  const absSheet *sheet, int width, int height, int dpi) {
  if (width <= 0 || height <= 0)
    return QImage();
  offscreenRenderer &off = offscreen();
  const QSize most = off.maximumSize();
  if (most.isEmpty())
    return QImage();
  displaySettings *kept = display;
  const double keptPaperWidth = paperWidth, keptPaperHeight = paperHeight;
  const QString keptSheetName = sheetName;
  const int keptScreenDpi = screenDotsPerInch;
  if (settings)
    display = settings;
  if (sheet) {
    paperWidth = sheet->paperWidth;
    paperHeight = sheet->paperHeight;
    sheetName = sheet->name();
  }
  multisampleCapable = highlightsShown = false;

  // Each rendered side stays within what one render may take.
  const double scale =
      std::min({1.0, most.width() / (width + 1.0), most.height() / (height + 1.0)});
  int renderDpi = 0;
  if (dpi > 0) {
    renderDpi = std::max(1, int(std::lround(scale * dpi)));
    screenDotsPerInch = std::max(1, logicalDpiX());
  }
  regenerateAll = true;
  cameraFlightOn = false;
  if (viewpoint)
    view->copyPlacement(*viewpoint);
  const QSize rendered(std::max(1, int(std::lround(scale * width))),
                       std::max(1, int(std::lround(scale * height))));
  QImage image = off.render(this, rendered, renderDpi);
  if (!image.isNull()) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(width, height))
      image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (dpi > 0) {
      const int dotsPerMetre = int(std::lround(dpi * 1000.0 / 25.4));
      image.setDotsPerMeterX(dotsPerMetre);
      image.setDotsPerMeterY(dotsPerMetre);
    }
  }
  screenDotsPerInch = keptScreenDpi;
  updateLabelFont();
  multisampleCapable = format().samples() > 0;
  highlightsShown = true;
  display = kept;
  paperWidth = keptPaperWidth;
  paperHeight = keptPaperHeight;
  sheetName = keptSheetName;
  regenerateAll = true;
  off.releaseView(this);
  return image;
}
