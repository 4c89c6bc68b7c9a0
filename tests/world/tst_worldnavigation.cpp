// Moving the viewpoint: wheel zoom, drags, standard views and the reset,
// camera speed, with a real widget and real input events.

#include "models/displaysettings.h"
#include "ormotest.h"
#include "world/worldwidget.h"

#include <QThread>
#include <QWheelEvent>
#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(vector3)

namespace {
bool close(const vector3 &a, const vector3 &b, double tolerance = 1e-5) {
  return (a - b).length() < tolerance;
}

QByteArray text(const vector3 &v) {
  return QByteArray::number(v.x()) + ", " + QByteArray::number(v.y()) + ", " +
         QByteArray::number(v.z());
}

// v turned by angle about the unit axis k (right-handed).
vector3 turned(const vector3 &v, const vector3 &k, double angle) {
  const vector3 kxv(k.y() * v.z() - k.z() * v.y(), k.z() * v.x() - k.x() * v.z(),
                    k.x() * v.y() - k.y() * v.x());
  return v * std::cos(angle) + kxv * std::sin(angle) + k * (k.dot(v) * (1 - std::cos(angle)));
}

void wheel(QWidget *w, QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           Qt::MouseButtons buttons = Qt::NoButton) {
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), buttons, modifiers,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}
} // namespace

class tst_worldnavigation : public QObject {
  Q_OBJECT
  viewpoint_t vp;
  std::unique_ptr<displaySettings> settings;
  std::unique_ptr<worldWidget> w;

private slots:
  void init() {
    vp = viewpoint_t();
    vp.distance = 10;
    settings = std::make_unique<displaySettings>(displaySettings::sources_t(), false);
    w = std::make_unique<worldWidget>(&vp, settings.get(), true);
    w->resize(301, 301); // odd: the middle pixel is the centre of the view
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->size(), QSize(301, 301));
    // Right, up and forward are X, Y and -Z.
    w->setView(vector3(0, 0, 10), vector3(0, 0, 0));
  }
  void cleanup() {
    w.reset();
    settings.reset();
  }

  // Where the ends of the world axes are drawn, seen from each side of each
  // axis: the view turns the world, it never mirrors it. Directions on
  // screen: x right, y down; (0, 0) is the middle.
  void axesOnScreen_data() {
    QTest::addColumn<vector3>("eye");
    QTest::addColumn<QPoint>("x");
    QTest::addColumn<QPoint>("y");
    QTest::addColumn<QPoint>("z");
    QTest::newRow("+Z") << vector3(0, 0, 10) << QPoint(1, 0) << QPoint(0, -1) << QPoint(0, 0);
    QTest::newRow("-Z") << vector3(0, 0, -10) << QPoint(-1, 0) << QPoint(0, -1) << QPoint(0, 0);
    QTest::newRow("+X") << vector3(10, 0, 0) << QPoint(0, 0) << QPoint(0, -1) << QPoint(-1, 0);
    QTest::newRow("-X") << vector3(-10, 0, 0) << QPoint(0, 0) << QPoint(0, -1) << QPoint(1, 0);
    QTest::newRow("+Y") << vector3(0, 10, 0) << QPoint(1, 0) << QPoint(0, 0) << QPoint(0, 1);
    QTest::newRow("-Y") << vector3(0, -10, 0) << QPoint(1, 0) << QPoint(0, 0) << QPoint(0, -1);
  }
  void axesOnScreen() {
    QFETCH(vector3, eye);
    w->setView(eye, vector3(0, 0, 0));
    w->grabFramebuffer(); // a paint stores the matrices
    const vector3 middle = w->projectToWidget(vector3(0, 0, 0));
    const auto direction = [&](const vector3 &end) {
      const vector3 d = w->projectToWidget(end) - middle;
      const auto sign = [](double v) { return v > 1 ? 1 : v < -1 ? -1 : 0; };
      return QPoint(sign(d.x()), sign(d.y()));
    };
    QTEST(direction(vector3(1, 0, 0)), "x");
    QTEST(direction(vector3(0, 1, 0)), "y");
    QTEST(direction(vector3(0, 0, 1)), "z");
  }

  void wheelZoom_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("eyeMove");    // toward the centre
    QTest::addColumn<double>("centreMove"); // along the view
    QTest::newRow("one notch") << 10.0 << 120 << false << 0.5 << 0.0;
    QTest::newRow("shift, four times finer steps") << 10.0 << 120 << true << 2.0 << 0.0;
    QTest::newRow("back") << 10.0 << -120 << false << -0.5 << 0.0;
    QTest::newRow("half notch does nothing") << 10.0 << 60 << false << 0.0 << 0.0;
    QTest::newRow("close: centre stays") << 0.8 << 120 << false << 0.04 << 0.0;
    QTest::newRow("closer: centre pushed") << 0.52 << 120 << false << 0.026 << 0.026;
  }
  void wheelZoom() {
    QFETCH(double, distance);
    QFETCH(int, delta);
    QFETCH(bool, shift);
    QFETCH(double, eyeMove);
    QFETCH(double, centreMove);
    w->setView(vector3(0, 0, -distance), vector3(0, 0, 0));
    QSignalSpy focus(w.get(), &worldWidget::signal_restoreFocus);
    wheel(w.get(), QPoint(150, 150), delta, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY2(close(vp.eyePosition(), vector3(0, 0, -distance + eyeMove)), text(vp.eyePosition()));
    QVERIFY2(close(vp.centre, vector3(0, 0, centreMove)), text(vp.centre));
    QCOMPARE(focus.count(), 1);
  }

  void zoomSlidesTowardTheCursor() {
    wheel(w.get(), QPoint(250, 50), 120);
    // g = 0.5: the centre slides by 2 g / W (x - 150) right and 2 g / H (150 - y) up.
    const vector3 slide(1.0 / 301 * 100, 1.0 / 301 * 100, 0);
    QVERIFY2(close(vp.centre, slide), text(vp.centre));
    QCOMPARE(double(vp.distance), 9.5);
    const vector3 before = vp.centre;
    wheel(w.get(), QPoint(250, 50), -120); // zooming out does not slide
    QVERIFY(close(vp.centre, before));
  }

  void drags_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<vector3>("axis"); // world axis the view axes turn about
    QTest::addColumn<double>("angle");
    QTest::newRow("left, 300 px right")
        << Qt::LeftButton << QPoint(300, 0) << vector3(0, 1, 0) << -1.0;
    QTest::newRow("left, 150 px up")
        << Qt::LeftButton << QPoint(0, -150) << vector3(1, 0, 0) << 0.5;
    QTest::newRow("middle, 300 px right roll")
        << Qt::MiddleButton << QPoint(300, 0) << vector3(0, 0, 1) << -1.0;
  }
  void drags() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, move);
    QFETCH(vector3, axis);
    QFETCH(double, angle);
    // The first move after the press may only start the drag; measure from it.
    QTest::mousePress(w.get(), button, Qt::NoModifier, QPoint(0, 150));
    QMouseEvent first(QEvent::MouseMove, QPointF(0, 151), w->mapToGlobal(QPointF(0, 151)),
                      Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &first);
    // The drag turns about the row axis it had then.
    const matrix3x3 before = vp.orientation;
    const vector3 worldAxis =
        axis == vector3(0, 1, 0) ? axis : before.transposed() * axis; // view axes
    const QPointF to = QPointF(0, 151) + move;
    QMouseEvent second(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, button,
                       Qt::NoModifier);
    QApplication::sendEvent(w.get(), &second);
    for (int row = 0; row < 3; ++row)
      QVERIFY2(close(vp.orientation.row(row), turned(before.row(row), worldAxis, angle)),
               text(vp.orientation.row(row)));
    // The model follows the mouse: its side towards the eye across and up,
    // its top in a roll.
    const vector3 tracked = button == Qt::MiddleButton ? before.row(1) : before.row(2) * -1.0;
    const QPointF moved(vp.orientation.row(0).dot(tracked) - before.row(0).dot(tracked),
                        before.row(1).dot(tracked) - vp.orientation.row(1).dot(tracked));
    QVERIFY2(QPointF::dotProduct(moved, QPointF(move)) > 0,
             qPrintable(QStringLiteral("%1, %2").arg(moved.x()).arg(moved.y())));
    QTest::mouseRelease(w.get(), button, Qt::NoModifier, to.toPoint());
  }

  void panKeepsItsDepth() {
    QTest::mousePress(w.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    auto moveTo = [&](QPointF p) {
      QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::RightButton,
                    Qt::NoModifier);
      QApplication::sendEvent(w.get(), &e);
    };
    moveTo(QPointF(100, 101));
    vector3 before = vp.centre;
    moveTo(QPointF(130, 91)); // dx 30, dy -10 at depth 10 on 301 pixels
    const double k = 10.0 / 301;
    QVERIFY2(close(vp.centre - before, vector3(-30 * k, -10 * k, 0)), text(vp.centre - before));
    vp.distance = 4; // later pans keep the depth of the first
    before = vp.centre;
    moveTo(QPointF(160, 91));
    QVERIFY(close(vp.centre - before, vector3(-30 * k, 0, 0)));
    QTest::mouseRelease(w.get(), Qt::RightButton, Qt::NoModifier, QPoint(160, 91));
  }

  void setPlane_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<vector3>("eye");
    QTest::addColumn<vector3>("right");
    QTest::newRow("top") << 1 << vector3(1, 12, 3) << vector3(1, 0, 0);
    QTest::newRow("side") << 2 << vector3(11, 2, 3) << vector3(0, 0, -1);
    QTest::newRow("front") << 0 << vector3(1, 2, 13) << vector3(1, 0, 0);
  }
  void setPlane() {
    QFETCH(int, type);
    w->setView(vector3(5, 5, 5), vector3(1, 2, 3));
    vp.distance = 10;
    w->slot_viewSetPlane(type);
    QCOMPARE(w->movesLeft(), 10);
    QFETCH(vector3, eye);
    for (int step = 1; step <= 10; ++step) {
      QVERIFY(!close(vp.eyePosition(), eye, 1e-4)); // not there before the tenth step
      QMetaObject::invokeMethod(w.get(), "slot_focusMoveByStep");
      QCOMPARE(w->movesLeft(), 10 - step);
    }
    QFETCH(vector3, right);
    QVERIFY2(close(vp.eyePosition(), eye, 1e-4), text(vp.eyePosition()));
    QVERIFY(close(vp.centre, vector3(1, 2, 3), 1e-4));
    QVERIFY2(close(vp.orientation.row(0), right, 1e-4), text(vp.orientation.row(0)));
    // Left to its own timers, the same move arrives too.
    w->setView(vector3(5, 5, 5), vector3(1, 2, 3));
    vp.distance = 10;
    w->slot_viewSetPlane(type);
    QTRY_COMPARE(w->movesLeft(), 0);
    QVERIFY(close(vp.eyePosition(), eye, 1e-4));
  }

  // Where a frame takes longer than the whole move, the move's timer takes
  // the steps together: it arrives as exactly after one paint.
  void slowFramesTakeStepsTogether() {
    int paints = 0;
    connect(w.get(), &worldWidget::signal_worldRenderRealtime, w.get(), [&paints] {
      ++paints;
      QThread::msleep(300);
    });
    w->active = true;
    w->update();
    QTRY_VERIFY(paints > 0);
    w->setView(vector3(5, 5, 5), vector3(1, 2, 3));
    vp.distance = 10;
    paints = 0;
    w->slot_viewSetPlane(1);
    QCOMPARE(w->movesLeft(), 10);
    QTRY_COMPARE(w->movesLeft(), 0);
    QVERIFY2(close(vp.eyePosition(), vector3(1, 12, 3), 1e-4), text(vp.eyePosition()));
    QTRY_VERIFY(paints > 0);
    QVERIFY(paints <= 2);
  }

  void viewReset_data() {
    QTest::addColumn<bool>("forced");
    QTest::addColumn<double>("radius");
    QTest::addColumn<vector3>("eye");
    const vector3 c(1, 2, 3), u(-4.0 / 9, 4.0 / 9, 7.0 / 9);
    QTest::newRow("forced") << true << 5.0 << c + u * 15;
    QTest::newRow("empty model") << true << 0.0 << c + u * 60;
    QTest::newRow("small model") << true << 0.5 << c + u * 3;
    // Unforced: the present direction from the centre to the eye, (0, 0, 1).
    QTest::newRow("keeps direction") << false << 5.0 << c + vector3(0, 0, 15);
  }
  void viewReset() {
    QFETCH(bool, forced);
    QFETCH(double, radius);
    QFETCH(vector3, eye);
    connect(w.get(), &worldWidget::signal_getGeometricalCentroid, w.get(),
            [radius](const worldWidget *, vector3 *centre, double *r) {
              *centre = vector3(1, 2, 3);
              *r = radius;
            });
    w->slot_viewReset(forced);
    for (int step = 0; step < 10; ++step)
      QMetaObject::invokeMethod(w.get(), "slot_focusMoveByStep");
    QVERIFY2(close(vp.eyePosition(), eye, 1e-4), text(vp.eyePosition()));
    QVERIFY(close(vp.centre, vector3(1, 2, 3), 1e-4));
  }
};

ORMO_TEST(tst_worldnavigation)
#include "tst_worldnavigation.moc"
