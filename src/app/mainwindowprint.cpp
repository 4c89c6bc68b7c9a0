// The picture of the current sheet outside the program: Capture... copies
// an image of it to the clipboard. The picture is rendered again, off
// screen, by the main window's hidden view with the current view's
// settings, viewpoint and sheet.

#include "app/mainwindow.h"
#include "entities/abssheet.h"
#include "models/messagepresenter.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace {
// The largest size of the sheet's aspect that fits w by h, rounded.
QSize scaledInto(const QSize &sheet, double w, double h) {
  const double s = std::min(w / (sheet.width() + 1.0), h / (sheet.height() + 1.0));
  return {int(std::lround(s * sheet.width())), int(std::lround(s * sheet.height()))};
}
} // namespace

absSheet *mainWindow::sheetOf(const worldWidget *view) const {
  for (const sheetTab_t &entry : sheetEntries)
    if (entry.world == view)
      return entry.sheet;
  return nullptr;
}

QSize mainWindow::sheetSize(const worldWidget *view) const {
  if (!view)
    return {};
  const absSheet *sheet = sheetOf(view);
  return sheet ? sheet->fitSize(view->size()) : view->size();
}

void mainWindow::slot_captureClipboard() {
  worldWidget *view = currentWorldWidget();
  if (!view) {
    messagePresenter::warn(QStringLiteral("There is no sheet to capture."));
    return;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  // The longer side comes out just under 2400 pixels.
  const QSize size = scaledInto(sheetSize(view), 2400, 2400);
  QImage image;
  {
    waitCursorScope wait;
    image = offscreenWorld->renderToImage(view->settings(), view->viewpoint(), sheetOf(view),
                                          size.width(), size.height(), 0);
  }
  QClipboard *clipboard = QApplication::clipboard();
  // A render refused (a view of no size) is no picture: nothing is copied.
  if (image.isNull() || !clipboard) {
    messagePresenter::warn(QStringLiteral("Image of sheet could not be captured."));
    return;
  }
  clipboard->clear();
  clipboard->setImage(image, QClipboard::Clipboard);
  messagePresenter::inform(QStringLiteral(
      "Image of sheet has been copied to the clipboard. It is ready to be pasted into other "
      "programs."));
}
