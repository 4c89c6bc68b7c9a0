// The resource window: images loaded through the file dialog and dropped on
// the preview, kept within 2048 pixels (PNG and JPEG read already scaled,
// every PNG colour type and depth), the preview's fitting, four quarter
// turns restoring the image, files that are no image or that claim a huge
// picture refused with a message, and the drags it takes.
#include "ormotest.h"
#include "pngchunks.h"
#include "scriptedpresenter.h"
#include "views_fixture.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "entities/absresource.h"
#include "entities/scaledpng.h"
#include "models/modelmiscshells.h"
#include "views/viewresource.h"

#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace {
const QString cannotRead = QStringLiteral("Cannot read image file");

std::unique_ptr<viewResource> openWindow(document &doc) {
  std::unique_ptr<viewResource> w(new viewResource(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  activate(w.get());
  return w;
}

// Four quadrants of distinct colours (one half transparent) with a one
// pixel line down the middle, so that scaling and turning both show.
QImage quadrants(int width, int height, QImage::Format format) {
  QImage image(width, height, QImage::Format_ARGB32);
  const QRgb colours[4] = {qRgba(200, 30, 30, 255), qRgba(30, 200, 30, 255),
                           qRgba(30, 30, 200, 255), qRgba(240, 240, 20, 128)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
  // Colour tables of the quadrants' own colours, so that no pixel is dithered.
  if (format == QImage::Format_Indexed8)
    return image.convertToFormat(format, {colours[0], colours[1], colours[2], colours[3]},
                                 Qt::ThresholdDither);
  if (format == QImage::Format_Mono)
    return image.convertToFormat(format, {colours[0], colours[1]}, Qt::ThresholdDither);
  return image.convertToFormat(format);
}

// The colour at the middle of each quadrant.
QList<QRgb> quadrantColours(const QImage &image) {
  const QImage i = image.convertToFormat(QImage::Format_ARGB32);
  const int w = i.width(), h = i.height();
  return {i.pixel(w / 4, h / 4), i.pixel(3 * w / 4, h / 4), i.pixel(w / 4, 3 * h / 4),
          i.pixel(3 * w / 4, 3 * h / 4)};
}

bool near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// A few hundred bytes whose header claims 100000 by 100000 pixels.
QByteArray hugeClaim() {
  QByteArray png = pngchunks::signature();
  pngchunks::append(png, "IHDR", pngchunks::header(100000, 100000, 8, 6));
  pngchunks::append(png, "IDAT", pngchunks::imageData(QByteArray(4000, 0)));
  pngchunks::append(png, "IEND", QByteArray());
  return png;
}

struct chooser_t {
  QString answer, caption, filter;
  int asked = 0;
  chooser_t() {
    viewResource::setImageFileChooser(
        [this](QWidget *, const QString &c, const QString &, const QString &f) {
          ++asked;
          caption = c;
          filter = f;
          return answer;
        });
  }
  ~chooser_t() { viewResource::setImageFileChooser(nullptr); }
};

// A whole drag onto the window: enter, move to the point, drop there.
void sendDrop(viewResource *w, const QPoint &at, QMimeData *data) {
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
}
} // namespace

class tst_resourceWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void textsAndShell();
  void loadedWithinBounds_data();
  void loadedWithinBounds();
  void previewFitsAndCentres();
  void quarterTurns();
  void refusedFiles();
  void dropsOnThePreview();
};

void tst_resourceWindow::textsAndShell() {
  document doc;
  doc.fileTitle = QStringLiteral("f.ormo");
  auto w = openWindow(doc);
  QCOMPARE(w->windowTitle(), QStringLiteral("Resource (f.ormo) - ORMO"));
  QCOMPARE(w->settingsGroup(), QStringLiteral("resource"));
  QCOMPARE(w->loadImageButton->text(), QStringLiteral("Load image..."));
  QCOMPARE(w->itemMenu()->actions().last(), w->rotateAction);
  QCOMPARE(w->rotateAction->text(), QStringLiteral("Rotate image"));
  // On "<new>" there is nothing to turn.
  emit w->itemMenu()->aboutToShow();
  QVERIFY(!w->rotateAction->isEnabled());
  doc.resourceModel->createEntity(QStringLiteral("logo"));
  w->slot_setCurrentIndex(QStringLiteral("logo"));
  emit w->itemMenu()->aboutToShow();
  QVERIFY(w->rotateAction->isEnabled());

  mainWindow shell;
  shell.slot_fileNew();
  shell.openerAction(windowKind::resource)->trigger();
  QVERIFY(shell.findChild<viewResource *>());
  shell.close();
}

// Through the dialog onto "<new>" (which makes a resource): the kept size,
// and the picture, against Qt's own reading of the file.
void tst_resourceWindow::loadedWithinBounds_data() {
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<int>("format");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QSize>("kept");
  const int argb = QImage::Format_ARGB32;
  QTest::newRow("png 4000x1000") << "png" << argb << QSize(4000, 1000) << QSize(2048, 512);
  QTest::newRow("png 2048x2048 kept") << "png" << argb << QSize(2048, 2048) << QSize(2048, 2048);
  QTest::newRow("png 2049x10") << "png" << argb << QSize(2049, 10) << QSize(2048, 9);
  QTest::newRow("png rgb") << "png" << int(QImage::Format_RGB32) << QSize(3000, 2500)
                           << QSize(2048, 1706);
  QTest::newRow("png palette") << "png" << int(QImage::Format_Indexed8) << QSize(2500, 3000)
                               << QSize(1706, 2048);
  QTest::newRow("png grey") << "png" << int(QImage::Format_Grayscale8) << QSize(4100, 100)
                            << QSize(2048, 49);
  QTest::newRow("png grey 16 bit")
      << "png" << int(QImage::Format_Grayscale16) << QSize(2100, 2100) << QSize(2048, 2048);
  QTest::newRow("png 16 bit with alpha")
      << "png" << int(QImage::Format_RGBA64) << QSize(2100, 300) << QSize(2048, 292);
  QTest::newRow("png one bit") << "png" << int(QImage::Format_Mono) << QSize(2050, 2050)
                               << QSize(2048, 2048);
  QTest::newRow("jpeg 4000x1000") << "jpg" << int(QImage::Format_RGB32) << QSize(4000, 1000)
                                  << QSize(2048, 512);
  QTest::newRow("jpeg small") << "jpg" << int(QImage::Format_RGB32) << QSize(300, 200)
                              << QSize(300, 200);
}

void tst_resourceWindow::loadedWithinBounds() {
  QFETCH(QString, suffix);
  QFETCH(int, format);
  QFETCH(QSize, size);
  QFETCH(QSize, kept);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("picture.") + suffix);
  QVERIFY(quadrants(size.width(), size.height(), QImage::Format(format)).save(path));
  scriptedPresenter presenter;
  chooser_t chooser;
  chooser.answer = path;
  document doc;
  const int before = doc.resourceModel->count();
  auto w = openWindow(doc);
  QTest::mouseClick(w->loadImageButton, Qt::LeftButton);
  QCOMPARE(chooser.caption, QStringLiteral("Open file"));
  QCOMPARE(chooser.filter, QStringLiteral("PNG (*.png);;JPEG (*.jpg);;All files (*.*)"));
  QCOMPARE(presenter.texts(), QStringList());
  QCOMPARE(doc.resourceModel->count(), before + 1);
  auto *resource = static_cast<absResource *>(doc.resourceModel->entityAt(before));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(resource));
  QCOMPARE(resource->image.size(), kept);
  const QImage reference = QImage(path)
                               .convertToFormat(QImage::Format_ARGB32)
                               .scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QList<QRgb> got = quadrantColours(resource->image);
  const QList<QRgb> want = quadrantColours(reference);
  for (int q = 0; q < 4; ++q)
    QVERIFY2(near(got[q], want[q], 3), qPrintable(QStringLiteral("quadrant %1: %2 against %3")
                                                      .arg(q)
                                                      .arg(got[q], 8, 16)
                                                      .arg(want[q], 8, 16)));
}

// A 64 by 32 image fills the preview's width, centred with 32 white rows
// above and below.
void tst_resourceWindow::previewFitsAndCentres() {
  document doc;
  absResource *r = doc.resourceModel->createEntity(QStringLiteral("small"));
  QImage small(64, 32, QImage::Format_RGB32);
  small.fill(qRgb(0, 0, 255));
  r->setImage(small);
  auto w = openWindow(doc);
  w->slot_setCurrentIndex(QStringLiteral("small"));
  const QImage shown = w->previewLabel->pixmap().toImage();
  QCOMPARE(shown.size(), QSize(128, 128));
  const QImage seen = w->previewLabel->grab().toImage();
  const QPoint offset((seen.width() - 128) / 2, (seen.height() - 128) / 2);
  for (int y : {0, 31, 32, 64, 95, 96, 127}) {
    const QRgb expected = y >= 32 && y < 96 ? qRgb(0, 0, 255) : qRgb(255, 255, 255);
    QCOMPARE(seen.pixel(offset + QPoint(64, y)) & 0xFFFFFF, expected & 0xFFFFFF);
  }
  // "<new>" shows white.
  w->slot_setCurrentIndex(doc.resourceModel->count());
  QCOMPARE(w->previewLabel->pixmap().toImage().pixel(64, 64) & 0xFFFFFF, 0xFFFFFFu);
}

void tst_resourceWindow::quarterTurns() {
  document doc;
  absResource *r = doc.resourceModel->createEntity(QStringLiteral("r"));
  const QImage original = quadrants(40, 20, QImage::Format_ARGB32);
  r->setImage(original);
  doc.clearUndo();
  auto w = openWindow(doc);
  w->slot_setCurrentIndex(QStringLiteral("r"));
  w->rotateAction->trigger();
  QCOMPARE(r->image.size(), QSize(20, 40));
  // (x, y) goes to (y, W - 1 - x): the top right corner comes to the top left.
  QCOMPARE(r->image.pixel(0, 0), original.pixel(39, 0));
  QCOMPARE(r->image.pixel(19, 39), original.pixel(0, 19));
  for (int k = 0; k < 3; ++k)
    w->rotateAction->trigger();
  QCOMPARE(r->image.convertToFormat(QImage::Format_ARGB32), original);
  doc.undo();
  QCOMPARE(r->image.size(), QSize(20, 40));
}

// A file that is no image, and one whose header claims a picture of ten
// billion pixels: the message, and the resource keeps its image.
void tst_resourceWindow::refusedFiles() {
  QTemporaryDir dir;
  const QString text = dir.filePath(QStringLiteral("notes.png"));
  QFile notes(text);
  QVERIFY(notes.open(QIODevice::WriteOnly));
  notes.write("not a picture");
  notes.close();
  const QString huge = dir.filePath(QStringLiteral("huge.png"));
  QFile claim(huge);
  QVERIFY(claim.open(QIODevice::WriteOnly));
  claim.write(hugeClaim());
  claim.close();

  document doc;
  absResource *r = doc.resourceModel->createEntity(QStringLiteral("r"));
  r->setImage(quadrants(8, 8, QImage::Format_ARGB32));
  const QImage before = r->image;
  scriptedPresenter presenter;
  auto w = openWindow(doc);
  w->slot_setCurrentIndex(QStringLiteral("r"));
  w->loadImageFile(text);
  w->loadImageFile(huge);
  w->loadImageFile(dir.filePath(QStringLiteral("missing.png")));
  QCOMPARE(presenter.texts(), QStringList(3, cannotRead));
  QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
  QCOMPARE(presenter.shown[0].title, QStringLiteral("ORMO"));
  QCOMPARE(r->image, before);
  // Cancelling the dialog changes nothing and says nothing.
  chooser_t chooser;
  QTest::mouseClick(w->loadImageButton, Qt::LeftButton);
  QCOMPARE(chooser.asked, 1);
  QCOMPARE(presenter.shown.size(), 3);

  // The reader itself: the claim is refused without holding the picture.
  QBuffer buffer;
  buffer.setData(hugeClaim());
  buffer.open(QIODevice::ReadOnly);
  QImage out;
  QVERIFY(!readScaledPng(&buffer, QSize(2048, 2048), &out));
  QVERIFY(out.isNull());
}

void tst_resourceWindow::dropsOnThePreview() {
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("a.png"));
  const QString second = dir.filePath(QStringLiteral("b.png"));
  QVERIFY(quadrants(30, 10, QImage::Format_ARGB32).save(first));
  QVERIFY(quadrants(10, 30, QImage::Format_ARGB32).save(second));
  document doc;
  absResource *r = doc.resourceModel->createEntity(QStringLiteral("r"));
  auto w = openWindow(doc);
  w->slot_setCurrentIndex(QStringLiteral("r"));
  const QPoint onPreview = w->previewLabel->geometry().center();
  const QPoint onButton = w->loadImageButton->geometry().center();

  // A desktop file is offered a copy; an item icon of the program is not.
  auto entered = [&w](const QString &format) {
    QMimeData data;
    data.setData(format, QByteArray("x"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(w.get(), &enter);
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
  };
  QVERIFY(entered(QStringLiteral("text/uri-list")));
  QVERIFY(!entered(QStringLiteral("application/x-ormo-node")));
  // Moves are taken over the preview only.
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  for (const QPoint &at : {onPreview, onButton}) {
    QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &move);
    QCOMPARE(move.isAccepted(), at == onPreview);
  }

  sendDrop(w.get(), onButton, &files);
  QVERIFY(r->image.isNull());
  sendDrop(w.get(), onPreview, &files);
  QCOMPARE(r->image.size(), QSize(30, 10)); // the first file only
  QMimeData none;
  none.setText(QStringLiteral("words"));
  sendDrop(w.get(), onPreview, &none);
  QCOMPARE(r->image.size(), QSize(30, 10));
}

ORMO_TEST(tst_resourceWindow)
#include "tst_resourcewindow.moc"
