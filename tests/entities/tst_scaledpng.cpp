// The scaled PNG reader takes a file as Qt's own decoder does, which reads
// the pictures small enough to be read whole: a damaged or misplaced
// transparency chunk is left out (it used to be applied), a damaged chunk
// the picture needs makes the file unreadable.
#include "ormotest.h"
#include "pngchunks.h"

#include "entities/scaledpng.h"

#include <QBuffer>

namespace {
// Two pixels, one row, eight bits (grey 5 and 7, colours 1 2 3 and 4 5 6,
// palette entries 0 and 1), then the chunks in the order given; the one
// named by damaged gets a wrong checksum.
QByteArray twoPixels(int colourType, const QStringList &order, const QByteArray &transparency,
                     const QString &damaged) {
  QByteArray rows(1, 0);
  rows += colourType == 0   ? QByteArray("\x05\x07", 2)
          : colourType == 2 ? QByteArray("\x01\x02\x03\x04\x05\x06", 6)
                            : QByteArray("\x00\x01", 2);
  QByteArray png = pngchunks::signature();
  pngchunks::append(png, "IHDR", pngchunks::header(2, 1, 8, colourType));
  for (const QString &chunk : order) {
    const QByteArray type = chunk.left(4).toLatin1();
    // "tRNS2" is a second transparency chunk: entry 0 opaque, entry 1 clear.
    const QByteArray data = chunk == "tRNS2" ? QByteArray("\xff\x00", 2)
                            : type == "tRNS" ? transparency
                            : type == "PLTE" ? QByteArray("\x10\x20\x30\x40\x50\x60", 6)
                            : type == "IDAT" ? pngchunks::imageData(rows)
                                             : QByteArray();
    pngchunks::append(png, type.constData(), data, chunk == damaged);
  }
  pngchunks::append(png, "IEND", QByteArray());
  return png;
}

QImage readScaled(const QByteArray &png) {
  QBuffer buffer;
  buffer.setData(png);
  buffer.open(QIODevice::ReadOnly);
  QImage image;
  if (!readScaledPng(&buffer, QSize(2, 1), &image))
    return QImage();
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

class tst_scaledPng : public QObject {
  Q_OBJECT
private slots:
  void transparency_data() {
    QTest::addColumn<int>("colourType");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QByteArray>("transparency");
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<bool>("applied");
    const QByteArray grey("\x00\x05", 2), rgb("\x00\x01\x00\x02\x00\x03", 6), half("\x80", 1);
    const QStringList before{"tRNS", "IDAT"}, palette{"PLTE", "tRNS", "IDAT"};
    QTest::newRow("grey") << 0 << before << grey << QString() << true;
    QTest::newRow("grey damaged") << 0 << before << grey << "tRNS" << false;
    QTest::newRow("grey of four bytes") << 0 << before << grey + grey << QString() << false;
    QTest::newRow("grey after the data")
        << 0 << QStringList{"IDAT", "tRNS"} << grey << QString() << false;
    QTest::newRow("colour") << 2 << before << rgb << QString() << true;
    QTest::newRow("colour damaged") << 2 << before << rgb << "tRNS" << false;
    QTest::newRow("colour of eight bytes") << 2 << before << rgb + grey << QString() << false;
    QTest::newRow("palette") << 3 << palette << half << QString() << true;
    QTest::newRow("palette damaged") << 3 << palette << half << "tRNS" << false;
    QTest::newRow("palette longer than its palette")
        << 3 << palette << QByteArray("\x80\x70\x60", 3) << QString() << false;
    QTest::newRow("palette before the palette")
        << 3 << QStringList{"tRNS", "PLTE", "IDAT"} << half << QString() << false;
    QTest::newRow("second one left out")
        << 3 << QStringList{"PLTE", "tRNS", "tRNS2", "IDAT"} << half << QString() << true;
    QTest::newRow("damaged one, then a sound one")
        << 3 << QStringList{"PLTE", "tRNS", "tRNS2", "IDAT"} << half << "tRNS" << true;
  }
  void transparency() {
    QFETCH(int, colourType);
    QFETCH(QStringList, order);
    QFETCH(QByteArray, transparency);
    QFETCH(QString, damaged);
    QFETCH(bool, applied);
    const QByteArray png = twoPixels(colourType, order, transparency, damaged);
    const QImage ours = readScaled(png);
    QVERIFY(!ours.isNull());
    const QImage qt =
        QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(ours, qt);
    const bool damagedFirst = damaged == "tRNS";
    const int clear = order.contains("tRNS2") && damagedFirst ? 1 : 0;
    QCOMPARE(qAlpha(ours.pixel(clear, 0)) < 255, applied);
  }

  // A damaged chunk the picture needs, or one this reader does not know,
  // refuses the file, as Qt does.
  void damagedPicture_data() {
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("damaged");
    QTest::newRow("palette") << QStringList{"PLTE", "IDAT"} << "PLTE";
    QTest::newRow("image data") << QStringList{"PLTE", "IDAT"} << "IDAT";
    QTest::newRow("unknown needed chunk") << QStringList{"PLTE", "ABCD", "IDAT"} << QString();
  }
  void damagedPicture() {
    QFETCH(QStringList, order);
    QFETCH(QString, damaged);
    const QByteArray png = twoPixels(3, order, QByteArray(), damaged);
    QVERIFY(QImage::fromData(png, "PNG").isNull());
    QVERIFY(readScaled(png).isNull());
    // Left sound, the same file reads.
    QVERIFY(!readScaled(twoPixels(3, {"PLTE", "IDAT"}, QByteArray(), QString())).isNull());
  }
};

ORMO_TEST(tst_scaledPng)
#include "tst_scaledpng.moc"
