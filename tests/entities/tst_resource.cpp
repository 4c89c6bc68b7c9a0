/*
 * Checks the setters and derived state of image resources, cameras, reports and drawings, with the
 * entities built inside each test. Oversized images are bounded to 2048 pixels on the longer side,
 * whether set directly or read from a file. A camera in mode 1 takes its current position from a
 * node, so the test runs the pending updates by hand between moving a node and checking the
 * camera.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/absreport.h"
#include "entities/absresource.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"

#include <QTemporaryDir>
#include <memory>

class tst_resource : public QObject {
  Q_OBJECT
private slots:
  // Qt Test calls this after each test function and each data row, so updates left pending by one
  // do not run into the next.
  void cleanup() { entityUpdater().processPending(); }

  void setImage_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QSize>("kept");
    QTest::newRow("null") << QSize() << false << QSize();
    QTest::newRow("0x10") << QSize(0, 10) << false << QSize();
    QTest::newRow("1x1") << QSize(1, 1) << true << QSize(1, 1);
    QTest::newRow("2048") << QSize(2048, 100) << true << QSize(2048, 100);
    QTest::newRow("wide") << QSize(4096, 1024) << true << QSize(2048, 512);
    // The longer side is cut to 2048 and the other follows in proportion: 10 * 2048 / 5000 is
    // 4.096, kept as 4.
    QTest::newRow("tall") << QSize(10, 5000) << true << QSize(4, 2048);
  }
  void setImage() {
    QFETCH(QSize, size);
    QFETCH(bool, valid);
    QFETCH(QSize, kept);
    absResource r(QStringLiteral("R"));
    QVERIFY(!r.isValid());
    QImage image;
    // A default QSize is (-1, -1) and not valid, so that row passes a default QImage. QSize(0, 10)
    // does count as valid and goes through the QImage constructor, which gives a null image for a
    // zero width.
    if (size.isValid())
      image = QImage(size, QImage::Format_RGB32);
    r.setImage(image);
    QCOMPARE(r.isValid(), valid);
    QCOMPARE(r.image.isNull(), !valid);
    if (valid)
      QCOMPARE(r.image.size(), kept);
    QCOMPARE(r.link->pending, true);
    r.clearImage();
    QVERIFY(!r.isValid());
  }

  void imageFilesAreBoundedWhileRead() {
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.png"));
    QImage huge(5000, 2500, QImage::Format_RGB32);
    huge.fill(Qt::blue);
    QVERIFY(huge.save(big));
    QString error;
    const QImage read = absResource::readImageFile(big, &error);
    QCOMPARE(read.size(), QSize(2048, 1024));
    QVERIFY(error.isEmpty());

    const QString junk = dir.filePath(QStringLiteral("junk.png"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    QVERIFY(absResource::readImageFile(junk, &error).isNull());
    QCOMPARE(error, QStringLiteral("Cannot read image file"));
    // Emptied so that the next comparison proves the second call sets the message itself.
    error.clear();
    QVERIFY(
        absResource::readImageFile(dir.filePath(QStringLiteral("missing.jpg")), &error).isNull());
    QCOMPARE(error, QStringLiteral("Cannot read image file"));
  }

  void cameraSetters() {
    absCamera c(QStringLiteral("C"));
    QCOMPARE(c.period, 2000);
    c.setMode(-1);
    QCOMPARE(c.mode, 0);
    QVERIFY(c.setPeriod(2.5));
    QCOMPARE(c.period, 2500);
    QVERIFY(c.setPeriod(0.0025));
    QCOMPARE(c.period, 2); // 2.5 ms: ties to even
    // The period is given in seconds and kept in whole milliseconds: 0.0004 s would round to 0,
    // and 1e300 fits no int. A refused value leaves the earlier 2 in place.
    for (double bad : {0.0, -1.0, 0.0004, qInf(), qQNaN(), 1e300}) {
      QVERIFY(!c.setPeriod(bad));
      QCOMPARE(c.period, 2);
    }
  }

  void cameraFollowsNodes() {
    groupGroup g(QStringLiteral("G"));
    // Held by pointer, unlike the target, so that the node can be destroyed below while the camera
    // still refers to it.
    auto eye = std::make_unique<objNode>(QStringLiteral("E"));
    objNode target(QStringLiteral("T"));
    eye->setPosition(vector3(1, 2, 3));
    target.setPosition(vector3(4, 5, 6));
    absCamera c(QStringLiteral("C"));
    c.position = vector3(9, 9, 9);
    c.recompute();
    QCOMPARE(c.currentPosition, vector3(9, 9, 9));
    c.setMode(1);
    c.setPositionNode(eye.get());
    c.setFocusNode(&target);
    c.setPositionGroup(&g);
    entityUpdater().processPending();
    QCOMPARE(c.currentPosition, vector3(1, 2, 3));
    QCOMPARE(c.currentFocus, vector3(4, 5, 6));
    eye->setPosition(vector3(0, 0, 7));
    entityUpdater().processPending();
    QCOMPARE(c.currentPosition, vector3(0, 0, 7));
    eye.reset();
    QVERIFY(c.positionNode == nullptr);
    QVERIFY(c.recompute());
    QCOMPARE(c.currentPosition, vector3(0, 0, 7)); // kept while the node is unset
    QVERIFY(g.members().empty());                  // a camera is no group member
  }

  void reportsAndDrawings() {
    absReport r(QStringLiteral("R"));
    r.appendEntry(QStringLiteral("Nodes"));
    r.appendEntry(QStringLiteral("Members"));
    QCOMPARE(r.contents, (QStringList{QStringLiteral("Nodes"), QStringLiteral("Members")}));
    r.clear();
    QVERIFY(r.contents.isEmpty());
    absASG a(QStringLiteral("A"));
    QCOMPARE(a.typeName(), QStringLiteral("asg"));
    QCOMPARE(a.typeCode(), 139);
    a.setContent(QStringLiteral("drawing"));
    QCOMPARE(a.content, QStringLiteral("drawing"));
    QVERIFY(a.link->pending);
    a.clearContent();
    QVERIFY(a.content.isEmpty());
  }
};

ORMO_TEST(tst_resource)
#include "tst_resource.moc"
