// The GL state cache, zoomed line widths, rows of arrows, the slices of an
// arrowhead by its size on screen and what is kept per GL context, on a real
// off-screen context.

#include "models/displaysettings.h"
#include "ormotest.h"
#include "world/glcontexts.h"
#include "world/glprimitives.h"
#include "world/glyphbatch.h"
#include "world/glstate.h"
#include "world/offscreen.h"
#include "world/worldwidget.h"

#include <QOpenGLContext>
#include <GL/gl.h>
#include <cmath>
#include <memory>

namespace {
// Lines of a row drawn in feedback mode with local z along window x:
// window x = 100 (z + 1). Returns the first vertex x of every line, and
// whether every coordinate was finite.
std::vector<double> feedbackLineStarts(float a, float b, float length, bool *finite) {
  std::vector<GLfloat> buffer(1 << 20);
  glViewport(0, 0, 500, 100);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 4, -1, 1, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotated(90, 0, 1, 0); // local z becomes x
  glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  drawAxialArrowRow(a, b, length, 6);
  const int n = glRenderMode(GL_RENDER);
  std::vector<double> starts;
  *finite = true;
  for (int i = 0; i < n;) {
    const int token = int(buffer[std::size_t(i++)]);
    int vertices = 0;
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      starts.push_back(buffer[std::size_t(i)]);
      vertices = 2;
    } else if (token == GL_POLYGON_TOKEN) {
      vertices = int(buffer[std::size_t(i++)]);
    } else if (token == GL_POINT_TOKEN) {
      vertices = 1;
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
      continue;
    }
    for (int v = 0; v < 3 * vertices; ++v)
      if (!std::isfinite(buffer[std::size_t(i + v)]))
        *finite = false;
    i += 3 * vertices;
  }
  return starts;
}
} // namespace

class tst_glprimitives : public QObject {
  Q_OBJECT
  std::unique_ptr<offscreenRenderer> gl;

private slots:
  void init() {
    gl = std::make_unique<offscreenRenderer>();
    QVERIFY(gl->isValid());
    QVERIFY(gl->begin(QSize(64, 64)));
  }
  void cleanup() {
    if (gl && QOpenGLContext::currentContext())
      gl->done();
    gl.reset();
  }

  void stateCacheIssuesOnlyChanges() {
    glState_t s;
    s.reset();
    const long start = s.issuedCalls;
    s.setColour(0.0f, 0.0f, 0.0f, 1.0f);
    s.setColour(0.0005f, 0.0f, 0.0f, 1.0f); // within 2^-10 of the current colour
    s.setLineWidth(1);
    s.setLineWidth(0); // taken as 1
    s.setPointSize(0);
    s.setLighting(true); // lighting not allowed
    s.setNormalize(false);
    QCOMPARE(s.issuedCalls, start);

    s.setColour(1.0f, 0.0f, 0.0f, 1.0f);
    QCOMPARE(s.issuedCalls, start + 1);
    s.begin(GL_POINTS);
    s.begin(GL_POINTS); // consecutive entities share the primitive
    glVertex3f(0, 0, 0);
    s.setColour(0.0f, 1.0f, 0.0f, 1.0f); // legal inside: the primitive stays open
    QVERIFY(s.beginOpen);
    s.setPointSize(3); // closes it first
    QVERIFY(!s.beginOpen);
    QCOMPARE(s.issuedCalls, start + 5); // colour, begin, colour, end, size
    QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    QCOMPARE(colour[1], 1.0f);

    s.lightingAllowed = true;
    s.save();
    s.setLighting(true);
    QVERIFY(glIsEnabled(GL_LIGHTING));
    s.restore();
    QVERIFY(!glIsEnabled(GL_LIGHTING));
    QCOMPARE(s.pointSize, 3.0f);
  }

  void lineWidthsFollowPixelZoom_data() {
    QTest::addColumn<float>("zoom");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("expected");
    QTest::newRow("1") << 1.0f << 3.0f << 3.0f;
    QTest::newRow("2") << 2.0f << 3.0f << 6.0f;
    QTest::newRow("zero width") << 2.0f << 0.0f << 2.0f; // taken as 1, then zoomed
    QTest::newRow("300 dpi") << 3.125f << 2.0f << 6.25f;
  }
  void lineWidthsFollowPixelZoom() {
    QFETCH(float, zoom);
    QFETCH(float, width);
    glPixelZoom(zoom, zoom);
    glState_t s;
    s.reset();
    s.lineWidth = -1; // force the request through
    s.setLineWidth(width);
    s.pointSize = -1;
    s.setPointSize(width);
    GLfloat line = 0, point = 0;
    glGetFloatv(GL_LINE_WIDTH, &line);
    glGetFloatv(GL_POINT_SIZE, &point);
    QTEST(line, "expected");
    QTEST(point, "expected");
    QCOMPARE(zoomScaled(width), width == 0.0f ? 0.0f : width * zoom);
    setZoomedLineWidth(0); // a zero width is never zoomed
    glGetFloatv(GL_LINE_WIDTH, &line);
    QCOMPARE(line, 1.0f);
  }

  void headSlicesBySizeOnScreen_data() {
    QTest::addColumn<double>("radius"); // pixels
    QTest::addColumn<int>("full");
    QTest::addColumn<int>("expected");
    QTest::newRow("under the shaft's half width") << 1.4 << 24 << 0;
    QTest::newRow("not a number") << std::nan("") << 24 << 0;
    QTest::newRow("just out of the shaft") << 1.5 << 24 << 4;
    QTest::newRow("3 px: outline within a pixel") << 3.0 << 24 << 4;
    QTest::newRow("4.5 px") << 4.5 << 24 << 5;
    QTest::newRow("just under 8 px") << 7.9 << 24 << 7;
    QTest::newRow("8 px: the full count") << 8.0 << 24 << 24;
    QTest::newRow("never above the full count") << 7.9 << 6 << 6;
  }
  void headSlicesBySizeOnScreen() {
    QFETCH(double, radius);
    QFETCH(int, full);
    QTEST(headSlices(radius, full, 1.5), "expected");
  }

  void arrowRows_data() {
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("length");
    QTest::addColumn<QList<double>>("positions");
    QTest::addColumn<QList<double>>("sizes");
    QTest::newRow("uniform") << 1.0f << 1.0f << 3.0f << QList<double>{0, 0.5, 1, 1.5, 2, 2.5, 3}
                             << QList<double>{1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("negative") << -1.0f << -1.0f << 3.0f << QList<double>{0, 0.5, 1, 1.5, 2, 2.5, 3}
                              << QList<double>{-1, -1, -1, -1, -1, -1, -1};
    QTest::newRow("varying") << 1.0f << 3.0f << 2.0f << QList<double>{0, 1, 2}
                             << QList<double>{1, 2, 3};
    QTest::newRow("zero length") << 1.0f << 1.0f << 0.0f << QList<double>{0} << QList<double>{1};
    QTest::newRow("zero spacing") << 0.0f << 0.0f << 5.0f << QList<double>{} << QList<double>{};
    QTest::newRow("both zero") << 0.0f << 0.0f << 0.0f << QList<double>{} << QList<double>{};
    QTest::newRow("negative length") << 1.0f << 1.0f << -3.0f << QList<double>{} << QList<double>{};
  }
  void arrowRows() {
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, length);
    QFETCH(QList<double>, positions);
    QFETCH(QList<double>, sizes);
    QList<double> z, h;
    for (const arrowStep_t &s : axialArrowRowPlan(a, b, length)) {
      z << s.z;
      h << s.size;
    }
    QCOMPARE(z, positions);
    QCOMPARE(h, sizes);
    // What is drawn is the plan: one line per arrow starting at its place,
    // every coordinate finite (a zero spacing or length once divided by zero).
    bool finite = false;
    const std::vector<double> starts = feedbackLineStarts(a, b, length, &finite);
    QVERIFY(finite);
    QCOMPARE(int(starts.size()), positions.size());
    for (int i = 0; i < positions.size(); ++i)
      QVERIFY(std::fabs(starts[std::size_t(i)] - 100 * (positions[i] + 1)) < 0.01);
  }

  void momentRowSpacing() {
    QCOMPARE(int(momentArrowRowPlan(3, 3, 3).size()), 4);
    QVERIFY(momentArrowRowPlan(0, 0, 3).empty());
    QCOMPARE(int(momentArrowRowPlan(2, 2, 0).size()), 1);
  }

  void matrixFromAxes() {
    const auto m = glMatrixFromAxes(vector3(1, 2, 3), vector3(4, 5, 6), vector3(7, 8, 9));
    const std::array<float, 16> expected = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1};
    QCOMPARE(m, expected);
    const auto n = normalMatrix(vector3(0, 0, 1));
    const vector3 u(n[0], n[1], n[2]), v(n[4], n[5], n[6]);
    QVERIFY(std::fabs(u.length() - 1) < 1e-6 && std::fabs(v.length() - 1) < 1e-6);
    QVERIFY(std::fabs(u.dot(v)) < 1e-6 && std::fabs(u.z()) < 1e-6);
  }

  // The fault: caches were keyed by the context's address and kept after the
  // context was gone, so a new context at that address found stale numbers.
  void contextCachesLeaveWithTheirContext() {
    glContextRegistry &registry = glContextRegistry::instance();
    const quint64 first = registry.currentKey();
    QVERIFY(first != 0);
    QOpenGLContext *firstContext = QOpenGLContext::currentContext();
    QList<QOpenGLContext *> going;
    QObject guard; // ends the connection with the test
    connect(&registry, &glContextRegistry::signal_contextGoing, &guard,
            [&](QOpenGLContext *c, quint64) { going << c; });

    viewpoint_t vp;
    vp.distance = 10;
    displaySettings settings(displaySettings::sources_t(), false);
    worldWidget view(&vp, &settings, true);
    view.ensureLists();
    QVERIFY(view.currentList(worldWidget::listScene) != 0);
    QCOMPARE(view.contextsWithLists(), 1);
    gl->done();
    gl.reset(); // the context goes
    QCOMPARE(going, QList<QOpenGLContext *>{firstContext});
    QVERIFY(!registry.isLive(first));
    QCOMPARE(view.contextsWithLists(), 0);

    gl = std::make_unique<offscreenRenderer>();
    QVERIFY(gl->begin(QSize(64, 64)));
    const quint64 second = registry.currentKey();
    QVERIFY(second != first); // even when the address is the same
    view.selectCurrentLists();
    QCOMPARE(view.currentList(worldWidget::listScene), 0u);
  }

  // The fault: a texture bound inside a display list could be deleted while
  // the list still used it.
  void texturesLiveAsLongAsTheirLists() {
    gl->done();
    viewpoint_t vp;
    vp.distance = 10;
    displaySettings settings(displaySettings::sources_t(), false);
    worldWidget view(&vp, &settings, true);
    std::weak_ptr<glTexture_t> watched;
    bool useIt = true;
    connect(&view, &worldWidget::signal_worldRenderScene, this, [&](worldWidget *w) {
      if (!useIt)
        return;
      QImage image(4, 4, QImage::Format_RGBA8888);
      image.fill(Qt::red);
      auto texture = std::make_shared<glTexture_t>(image);
      watched = texture;
      w->useTexture(texture);
      texture->bind();
    }); // the scene's own handle ends here
    const int before = glTexture_t::liveCount();
    QVERIFY(!gl->render(&view, QSize(32, 32)).isNull());
    QVERIFY(!watched.expired());
    QCOMPARE(glTexture_t::liveCount(), before + 1);
    useIt = false;
    QVERIFY(!gl->render(&view, QSize(32, 32)).isNull()); // a list without it
    QVERIFY(watched.expired());
    QCOMPARE(glTexture_t::liveCount(), before);
    QVERIFY(gl->begin(QSize(64, 64)));
  }
};

ORMO_TEST(tst_glprimitives)
#include "tst_glprimitives.moc"
