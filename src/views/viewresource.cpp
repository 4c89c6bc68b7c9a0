/*
 * Shows, loads and rotates the image of the current resource. The load button and a drop on the
 * preview both end in loadImageFile, which reads the file and writes the image to the model
 * through setCurrentData; rotation writes through the same call. After a successful write the
 * current row is set again, and slot_setCurrentIndex rebuilds the preview from the stored image.
 * The preview is thus derived from the entity and never edited directly.
 */
#include "views/viewresource.h"

#include "app/appglobals.h"
#include "document/document.h"
#include "entities/absresource.h"
#include "models/messagepresenter.h"
#include "models/modelmiscshells.h"
#include "models/modelroles.h"
#include "views/inputwidgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTransform>
#include <QUrl>

namespace {
constexpr int previewSide = 128;

QString defaultChooser(QWidget *parent, const QString &caption, const QString &folder,
                       const QString &filter) {
  return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

// Holds the one chooser shared by all resource windows, created on first use. It returns a
// reference so that setImageFileChooser can replace the stored function.
viewResource::fileChooser_t &imageChooser() {
  static viewResource::fileChooser_t chooser = &defaultChooser;
  return chooser;
}

// A new QPixmap has undefined contents, so the fill is required. The white also shows beside
// images that are not square and through transparent pixels.
QPixmap whitePreview() {
  QPixmap pixmap(previewSide, previewSide);
  pixmap.fill(Qt::white);
  return pixmap;
}
} // namespace

// An empty function restores the normal dialog, so the stored chooser can be called without a
// test.
void viewResource::setImageFileChooser(fileChooser_t chooser) {
  imageChooser() = chooser ? std::move(chooser) : fileChooser_t(&defaultChooser);
}

viewResource::viewResource(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->resourceModel : nullptr, parent, flags) {
  setWindowTitle(tr("Resource (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("Images can be loaded and named, to be used (for example) as logos in title "
                  "blocks or material textures on members."));
  // The window takes the drops, not the label, so event positions arrive in window coordinates,
  // which is what overPreview needs for childAt.
  setAcceptDrops(true);

  // slot_setCurrentIndex uses this label without a null test, so it must exist before a row is
  // shown.
  previewLabel = new QLabel(this);
  previewLabel->setPixmap(whitePreview());
  previewLabel->setToolTip(tr("Drag-and-drop an image file here to use it as a visual resource, "
                              "e.g. for textures and logos."));
  previewLabel->setWhatsThis(
      tr("Supported file types are JPEG and PNG. The image is copied into the model so the ORMO "
         "file is self-contained. Images bigger than 2048x2048 will be scaled down to avoid "
         "excessive storage requirements."));

  loadImageButton = new QPushButton(tr("Load image..."), this);
  loadImageButton->setToolTip(tr("Click to choose a JPEG or PNG file"));
  connect(loadImageButton, &QPushButton::clicked, this, &viewResource::slot_loadImageClicked);

  layout->addWidget(makeLabel(tr("Name"), Qt::AlignCenter), 0, 0,
                    Qt::AlignRight | Qt::AlignVCenter);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1);
  layout->addWidget(previewLabel, 1, 0, 1, 2, Qt::AlignCenter);
  layout->addWidget(loadImageButton, 2, 0, 1, 2);

  // slot_menuAboutToBeShown uses this action unchecked, so it is created even when there is no
  // context menu to hold it.
  rotateAction = new QAction(QIcon(QStringLiteral(":/action-blank.png")), tr("Rotate image"), this);
  rotateAction->setStatusTip(tr("Rotate image anticlockwise"));
  rotateAction->setToolTip(tr("Rotate image anticlockwise"));
  connect(rotateAction, &QAction::triggered, this, &viewResource::slot_rotate);
  if (contextMenu)
    contextMenu->addAction(rotateAction);

  editors << previewLabel << loadImageButton;
  finishView();
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
}

QString viewResource::settingsGroup() const {
  return QStringLiteral("resource");
}

void viewResource::slot_setCurrentIndex(int row) {
  // The base class moves to the row first; current() is read afterwards and so refers to the new
  // row. With no resource, or one without an image, the preview stays white.
  viewBaseclass::slot_setCurrentIndex(row);
  QPixmap preview = whitePreview();
  const auto *resource = static_cast<const absResource *>(current());
  if (resource && !resource->image.isNull()) {
    // Fitted into the square, small images enlarged too, centred.
    const QImage scaled = resource->image.scaled(previewSide, previewSide, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
    // A 400 by 200 image is scaled to 128 by 64 and drawn at (0, 32). The painter ends with this
    // block, before the label takes the pixmap it was drawing on.
    QPainter painter(&preview);
    painter.drawImage((previewSide - scaled.width()) / 2, (previewSide - scaled.height()) / 2,
                      scaled);
  }
  previewLabel->setPixmap(preview);
}

void viewResource::slot_menuAboutToBeShown() {
  viewBaseclass::slot_menuAboutToBeShown();
  rotateAction->setEnabled(current() != nullptr);
}

void viewResource::slot_loadImageClicked() {
  const QString folder =
      dialogFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  // A cancelled dialog gives an empty path, which loadImageFile ignores. The last filter lets
  // other files through, so the reader decides what is an image.
  loadImageFile(imageChooser()(this, tr("Open file"), folder,
                               tr("PNG (*.png);;JPEG (*.jpg);;All files (*.*)")));
}

void viewResource::loadImageFile(const QString &path) {
  if (path.isEmpty())
    return;
  QString error;
  const QImage image = absResource::readImageFile(path, &error);
  // A null image is the sign of failure; the error text may be empty, and then a general message
  // is shown. The resource keeps its old image.
  if (image.isNull()) {
    messagePresenter::instance().show(
        messagePresenter::warning, QCoreApplication::applicationName(),
        error.isEmpty() ? tr("Cannot read image file") : error, messagePresenter::buttonsOk,
        messagePresenter::answerOk, nullptr);
    return;
  }
  // The mapper's index is read after the write, so a row change made by the write is followed.
  // Without a mapper, -1 selects no row.
  if (setCurrentData(modelResource::columnImage, image))
    slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
}

// The matrix maps (x, y) to (y, -x). As y grows downwards on screen, a point to the right at (1,
// 0) goes to (0, -1), which is up. A 400 by 200 image becomes 200 by 400, and swapping pixels
// without smoothing means repeated turns do not blur it.
void viewResource::slot_rotate() {
  const auto *resource = static_cast<const absResource *>(current());
  if (!resource)
    return;
  // A quarter turn anticlockwise as seen on screen.
  const QImage turned =
      resource->image.transformed(QTransform(0, -1, 1, 0, 0, 0), Qt::FastTransformation);
  if (setCurrentData(modelResource::columnImage, turned))
    slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
}

bool viewResource::overPreview(const QPointF &position) const {
  return childAt(position.toPoint()) == previewLabel;
}

void viewResource::dragEnterEvent(QDragEnterEvent *event) {
  // Files from the desktop only; the program's own item icons are not taken.
  if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void viewResource::dragMoveEvent(QDragMoveEvent *event) {
  if (overPreview(event->position()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void viewResource::dropEvent(QDropEvent *event) {
  // Checked again here because the drop position decides, not the earlier drag moves.
  if (!overPreview(event->position()))
    return;
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty())
    return;
  // Only the first of several dropped files is used. A URL that is not a local file gives an empty
  // path and loads nothing.
  loadImageFile(urls.first().toLocalFile());
  event->acceptProposedAction();
}

#include "moc_viewresource.cpp"
