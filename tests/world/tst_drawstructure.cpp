#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/objink.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <GL/gl.h>
#include <cmath>
#include <memory>

// Nodes and members drawn through their world drawing operations into an
// off-screen compatibility-profile context, as thumbnails and printing draw;
// the read-back image shows them.
class tst_drawstructure : public QObject {
  Q_OBJECT

  static constexpr int side = 64;
  QOffscreenSurface surface;
  QOpenGLContext context;
  std::unique_ptr<QOpenGLFramebufferObject> fbo;

  // A node alone at (5, -5, 0) and a member from (-5, -5, 0) to (5, 5, 0)
  // in a view of -10..10 on both axes: one pixel is 20/64 m.
  QImage drawScene() {
    objNode lone(QStringLiteral("N1"));
    objNode a(QStringLiteral("N2"));
    objNode b(QStringLiteral("N3"));
    lone.setPosition(vector3(5, -5, 0));
    a.setPosition(vector3(-5, -5, 0));
    b.setPosition(vector3(5, 5, 0));
    objMember m(QStringLiteral("M1"));
    m.setNodeA(&a);
    m.setNodeB(&b);
    entityUpdater().flushPendingUpdates();

    fbo->bind();
    glViewport(0, 0, side, side);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glPointSize(5);
    glLineWidth(3);
    glColor3f(1, 0, 0);
    lone.draw(nullptr);
    glColor3f(0, 1, 0);
    m.draw(nullptr);
    glFinish();
    QImage image = fbo->toImage();
    fbo->release();
    return image;
  }

  // An ink path drawn in black (it has no style) on white, in the same view.
  QImage drawInk(const std::vector<objInk::element_t> &elements) {
    objInk ink(QStringLiteral("I"));
    ink.elements = elements;
    fbo->bind();
    glViewport(0, 0, side, side);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glLineWidth(3);
    // The highlight form draws in the caller's colour.
    glColor4f(0, 0, 0, 1);
    ink.draw(nullptr);
    glFinish();
    QImage image = fbo->toImage();
    fbo->release();
    return image;
  }

  static objInk::element_t inkPoint(double x, double y) {
    objInk::element_t e;
    e.kind = 1;
    e.a = vector3(x, y, 0);
    return e;
  }
  static objInk::element_t inkCircle(double r) {
    objInk::element_t e;
    e.kind = 2;
    e.b = vector3(0, 0, 1);
    e.w = r;
    return e;
  }

  // The pixel of a world point (x, y) in the image, whose row 0 is at the top.
  static QPoint pixelOf(double x, double y) {
    return QPoint(int((x + 10) / 20 * side), side - 1 - int((y + 10) / 20 * side));
  }

private slots:
  void initTestCase() {
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    surface.setFormat(format);
    surface.create();
    QVERIFY(surface.isValid());
    context.setFormat(format);
    QVERIFY(context.create());
    QVERIFY(context.makeCurrent(&surface));
    fbo = std::make_unique<QOpenGLFramebufferObject>(
        side, side, QOpenGLFramebufferObject::CombinedDepthStencil);
    QVERIFY(fbo->isValid());
  }
  void cleanupTestCase() {
    fbo.reset();
    context.doneCurrent();
  }

  void pixelShowsWhatIsDrawn_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QColor>("colour");
    const QColor node(255, 0, 0), member(0, 255, 0), background(0, 0, 0);
    QTest::newRow("node") << 5.0 << -5.0 << node;
    QTest::newRow("member middle") << 0.0 << 0.0 << member;
    QTest::newRow("member near its end A") << -4.0 << -4.0 << member;
    QTest::newRow("member near its end B") << 4.0 << 4.0 << member;
    QTest::newRow("beside the member") << -3.0 << 3.0 << background;
    QTest::newRow("beyond the member's end") << 7.0 << 7.0 << background;
  }
  void pixelShowsWhatIsDrawn() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QColor, colour);
    const QImage image = drawScene();
    QCOMPARE(image.size(), QSize(side, side));
    const QPoint p = pixelOf(x, y);
    QCOMPARE(image.pixelColor(p).rgb(), colour.rgb());
  }

  // Two points joined straight; a circle between them turns the join into
  // an arc whose sense the radius's sign chooses; a circle first is inked
  // whole.
  void inkFollowsItsPath_data() {
    QTest::addColumn<int>("path");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("inked");
    const double d = 5 * std::sqrt(0.5);
    QTest::newRow("straight, on the chord") << 0 << 2.5 << 2.5 << true;
    QTest::newRow("straight, off it") << 0 << d << d << false;
    QTest::newRow("arc, its middle") << 1 << d << d << true;
    QTest::newRow("arc, not the chord") << 1 << 2.5 << 2.5 << false;
    QTest::newRow("arc, not the long way") << 1 << -d << -d << false;
    QTest::newRow("other sense, the long way") << 2 << -d << -d << true;
    QTest::newRow("other sense, not the short way") << 2 << d << d << false;
    QTest::newRow("whole circle") << 3 << -d << d << true;
    QTest::newRow("whole circle, not its centre") << 3 << 0.0 << 0.0 << false;
  }
  void inkFollowsItsPath() {
    QFETCH(int, path);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, inked);
    std::vector<objInk::element_t> e;
    if (path == 0)
      e = {inkPoint(5, 0), inkPoint(0, 5)};
    else if (path == 3)
      e = {inkCircle(5)};
    else
      e = {inkPoint(5, 0), inkCircle(path == 1 ? 5 : -5), inkPoint(0, 5)};
    const QImage image = drawInk(e);
    QCOMPARE(image.pixelColor(pixelOf(x, y)).rgb() == QColor(0, 0, 0).rgb(), inked);
  }
};

ORMO_TEST(tst_drawstructure)
#include "tst_drawstructure.moc"
