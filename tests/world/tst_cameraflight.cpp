// Cameras: rounding on entry, flight paths from groups of nodes, their
// control points, evaluation at a flight time, the end of a flight, and the
// view that flies them.

#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"
#include "models/displaysettings.h"
#include "ormotest.h"
#include "world/worldwidget.h"

#include <QWheelEvent>
#include <cmath>
#include <memory>

// Lets QVariant hold a vector3, and through it the QList<vector3> columns of the control point
// table.
Q_DECLARE_METATYPE(vector3)

namespace {
// Compares by the distance between the points, not by each coordinate, and a distance equal to the
// tolerance already fails.
bool close(const vector3 &a, const vector3 &b, double tolerance = 1e-9) {
  return (a - b).length() < tolerance;
}

// Used for failure messages: QVERIFY2 takes a C string, to which a QByteArray converts by itself.
QByteArray text(const vector3 &v) {
  return QByteArray::number(v.x(), 'g', 10) + ", " + QByteArray::number(v.y(), 'g', 10) + ", " +
         QByteArray::number(v.z(), 'g', 10);
}

// Evenly spaced points starting at the origin: n = 3 and a step of (1, 0, 0) give x = 0, 1 and 2.
std::vector<vector3> line(int n, const vector3 &step) {
  std::vector<vector3> points;
  for (int i = 0; i < n; ++i)
    points.push_back(step * i);
  return points;
}

// A dynamic camera flying over the given paths.
void setPaths(absCamera &c, const std::vector<vector3> &eye, const std::vector<vector3> &focus) {
  c.mode = absCamera::modeGroups;
  c.eyePath = eye;
  c.focusPath = focus;
  // flightTiming calls this twice for one camera, so the controls of the earlier path are dropped
  // before new ones are computed.
  c.eyeControls.clear();
  c.focusControls.clear();
  absCamera::computeControlPoints(eye, c.eyeControls);
  absCamera::computeControlPoints(focus, c.focusControls);
}
} // namespace

class tst_cameraflight : public QObject {
  Q_OBJECT
private slots:
  // Points are kept to three decimals, and a half is rounded away from zero: 0.0005 becomes 0.001
  // and -0.0005 becomes -0.001.
  void pointsRoundedOnEntry_data() {
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");
    QTest::newRow("down") << 0.12345 << 0.123;
    QTest::newRow("half up") << 0.0005 << 0.001;
    QTest::newRow("half away from zero") << -0.0005 << -0.001;
    QTest::newRow("whole") << 12.0 << 12.0;
  }
  void pointsRoundedOnEntry() {
    QFETCH(double, given);
    QFETCH(double, stored);
    absCamera c(QStringLiteral("C"));
    // The value goes into x of the position and y of the focus, so both setters are checked with
    // one row.
    c.setPosition(vector3(given, 0, 0));
    c.setFocus(vector3(0, given, 0));
    QCOMPARE(c.position.x(), stored);
    QCOMPARE(c.focus.y(), stored);
  }

  // The fault: a period of zero (a camera not made through setPeriod) was
  // divided by in every flight step.
  void periodNeverDividedBy_data() {
    QTest::addColumn<int>("period");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
  }
  void periodNeverDividedBy() {
    QFETCH(int, period);
    absCamera c(QStringLiteral("C"));
    setPaths(c, line(3, vector3(1, 0, 0)), line(3, vector3(0, 1, 0)));
    // A point on neither path. If evaluateAt wrote any position in spite of the bad period, the
    // comparison below would show it.
    c.currentPosition = vector3(7, 7, 7);
    // Assigned directly, because setPeriod refuses such values.
    c.period = period;
    c.evaluateAt(500);
    QCOMPARE(c.currentPosition, vector3(7, 7, 7));
    // With such a period the flight counts as over at time 0 already, so a running flight cannot
    // hang on it.
    QVERIFY(c.isFlightFinished(0));
    // setPeriod takes seconds while the field holds milliseconds, hence the division: -5 is passed
    // as -0.005. A refused value leaves the stored period as it was.
    QVERIFY(!c.setPeriod(period / 1000.0));
    QCOMPARE(c.period, period);
    QVERIFY(!c.isValid());
  }

  // Each leg between two points has two control points, so n points give 2(n - 1) of them and a
  // single point none. "Plain" means that they lie at one and two thirds of the straight leg.
  void controlPoints_data() {
    QTest::addColumn<QList<vector3>>("path");
    QTest::addColumn<QList<vector3>>("controls");
    QTest::newRow("one point") << QList<vector3>{vector3(1, 1, 1)} << QList<vector3>{};
    QTest::newRow("two points: third points") << QList<vector3>{vector3(0, 0, 0), vector3(3, 0, 0)}
                                              << QList<vector3>{vector3(1, 0, 0), vector3(2, 0, 0)};
    QTest::newRow("straight: smooth middle")
        << QList<vector3>{vector3(0, 0, 0), vector3(1, 0, 0), vector3(2, 0, 0)}
        << QList<vector3>{vector3(1.0 / 3, 0, 0), vector3(2.0 / 3, 0, 0), vector3(4.0 / 3, 0, 0),
                          vector3(5.0 / 3, 0, 0)};
    // The first leg is only 0.003 long. Both legs then get their thirds, 0.001 and 0.002 along x
    // and 1 and 2 along y, with no smoothing at the corner they share.
    QTest::newRow("short leg: plain")
        << QList<vector3>{vector3(0, 0, 0), vector3(0.003, 0, 0), vector3(0.003, 3, 0)}
        << QList<vector3>{vector3(0.001, 0, 0), vector3(0.002, 0, 0), vector3(0.003, 1, 0),
                          vector3(0.003, 2, 0)};
    // Both legs are about 3 long, so here it is the near reversal at (3, 0, 0) that rules out
    // smoothing. The second leg's first control is its plain third, (2, 0.1 / 3, 0).
    QTest::newRow("turning back: plain")
        << QList<vector3>{vector3(0, 0, 0), vector3(3, 0, 0), vector3(0, 0.1, 0)}
        << QList<vector3>{vector3(1, 0, 0), vector3(2, 0, 0), vector3(2, 0.1 / 3, 0),
                          vector3(1, 0.2 / 3, 0)};
  }
  void controlPoints() {
    QFETCH(QList<vector3>, path);
    QFETCH(QList<vector3>, controls);
    std::vector<vector3> out;
    absCamera::computeControlPoints(std::vector<vector3>(path.begin(), path.end()), out);
    // Compared before the loop, which indexes both lists by the same counter.
    QCOMPARE(int(out.size()), controls.size());
    for (int i = 0; i < controls.size(); ++i)
      QVERIFY2(close(out[std::size_t(i)], controls[i], 1e-12), text(out[std::size_t(i)]));
  }

  // Six points on a circle of radius 10, 0.3 radians apart, so the arc runs from 0 to 1.5 radians.
  void quarterCircle() {
    std::vector<vector3> arc;
    for (int i = 0; i < 6; ++i)
      arc.push_back(vector3(10 * std::cos(0.3 * i), 10 * std::sin(0.3 * i), 0));
    absCamera c(QStringLiteral("C"));
    setPaths(c, arc, arc);
    // Five legs with two controls each.
    QCOMPARE(int(c.eyeControls.size()), 10);
    // A plain third of the first leg would be about (9.851, 0.985). The expected point lies
    // farther out, towards the circle, so the end legs of a smooth path are curved too.
    QVERIFY2(close(c.eyeControls.front(), vector3(9.881, 0.989, 0), 1e-3),
             text(c.eyeControls.front()));
    QVERIFY2(close(c.eyeControls.back(), vector3(1.686, 9.786, 0), 1e-3),
             text(c.eyeControls.back()));
    c.evaluateAt(1);
    QVERIFY(c.currentPosition != arc[0]); // moving from the first instant
    // The period is the time for one leg, so after one period the camera is at the second point.
    c.evaluateAt(c.period);
    QVERIFY(close(c.currentPosition, arc[1], 1e-12));
  }

  void flightTiming() {
    absCamera c(QStringLiteral("C"));
    // Eye of 5 points, focus of 3, 2000 ms: the focus runs at 3/5 of the time.
    setPaths(c, line(5, vector3(1, 0, 0)), line(3, vector3(0, 2, 0)));
    // Flies the focus path as its own eye path, on its own clock. Its position at 600 ms is where
    // the focus of the first camera must be at 1000 ms, since 1000 * 3 / 5 = 600.
    absCamera reference(QStringLiteral("R"));
    setPaths(reference, line(3, vector3(0, 2, 0)), line(3, vector3(0, 2, 0)));
    c.evaluateAt(1000);
    reference.evaluateAt(600);
    QVERIFY(close(c.currentFocus, reference.currentPosition));
    // Half of the 2000 ms for the first leg, which is straight and 1 long.
    QVERIFY(close(c.currentPosition, vector3(0.5, 0, 0)));
    // Five points make four legs of 2000 ms. The flight is over at 8000 exactly, not one
    // millisecond later.
    QVERIFY(!c.isFlightFinished(7999));
    QVERIFY(c.isFlightFinished(8000));

    // Eye of 3, focus of 5, 1000 ms: the longer focus path prolongs the
    // flight while the eye waits at its end.
    setPaths(c, line(3, vector3(1, 0, 0)), line(5, vector3(0, 1, 0)));
    // setPaths leaves the period alone, so it is changed here. The four legs of the focus path
    // then end at 4000 ms.
    c.period = 1000;
    QVERIFY(!c.isFlightFinished(3999));
    QVERIFY(c.isFlightFinished(4000));
    // The eye's two legs end at 2000 ms, so at 2500 it must stand on its last point and not run
    // past it.
    c.evaluateAt(2500);
    QCOMPARE(c.currentPosition, vector3(2, 0, 0));
  }

  // The nodes join the group as N10, N2, N1, each with the number in its name as x. The path must
  // run 1, 2, 10: numbers in names are compared by value, where plain text order would put N10
  // before N2.
  void nodePathsInNameOrder() {
    groupGroup eyes(QStringLiteral("Eyes")), targets(QStringLiteral("Targets"));
    // Holds the nodes until the test ends. The groups are declared earlier and so outlive their
    // nodes.
    std::vector<std::unique_ptr<objNode>> nodes;
    const QStringList names = {"N10", "N2", "N1"};
    for (int i = 0; i < names.size(); ++i) {
      nodes.push_back(std::make_unique<objNode>(names[i]));
      nodes.back()->setPosition(vector3(names[i].mid(1).toDouble(), 0, 0));
      nodes.back()->joinGroup(&eyes);
    }
    objNode target(QStringLiteral("T"));
    target.setPosition(vector3(0, 5, 0));
    target.joinGroup(&targets);
    absCamera c(QStringLiteral("C"));
    c.setMode(absCamera::modeGroups);
    c.setPositionGroup(&eyes);
    c.setFocusGroup(&targets);
    entityUpdater().flushPendingUpdates(); // as the view does before a flight
    c.computePath();
    QCOMPARE(int(c.eyePath.size()), 3);
    QCOMPARE(c.eyePath[0], vector3(1, 0, 0));
    QCOMPARE(c.eyePath[1], vector3(2, 0, 0));
    QCOMPARE(c.eyePath[2], vector3(10, 0, 0));
    // computePath also places the camera at the start of its paths, before any evaluateAt.
    QCOMPARE(c.currentPosition, vector3(1, 0, 0));
    QCOMPARE(c.currentFocus, vector3(0, 5, 0));
    // A single target is enough: the focus path has one point and the camera is still valid.
    QVERIFY(c.isValid());
    // Two cameras on the same groups are one, whatever their periods.
    absCamera other(QStringLiteral("D"));
    other.setMode(absCamera::modeGroups);
    other.setPositionGroup(&eyes);
    other.setFocusGroup(&targets);
    QVERIFY(other.setPeriod(9));
    QVERIFY(c.isCoincident(&other));
    // Unlinks the cameras from the groups and runs the pending updates while all local entities
    // still exist.
    c.setPositionGroup(nullptr);
    c.setFocusGroup(nullptr);
    other.setPositionGroup(nullptr);
    other.setFocusGroup(nullptr);
    entityUpdater().processPending();
  }

  void viewFliesToTheEnd() {
    viewpoint_t vp;
    vp.distance = 10;
    displaySettings settings(displaySettings::sources_t(), false);
    worldWidget view(&vp, &settings, true);
    absCamera c(QStringLiteral("C"));
    setPaths(c, line(2, vector3(0, 0, 1)), line(2, vector3(0, 0, 1)));
    // Lifts the focus path by 5, so the camera looks from (0, 0, 0) to (0, 0, 5) at the start and
    // from (0, 0, 1) to (0, 0, 6) at the end.
    for (vector3 &p : c.focusPath)
      p = p + vector3(0, 0, 5);
    // setPaths computed the controls for the path before it was lifted, so they have to be made
    // again.
    c.focusControls.clear();
    absCamera::computeControlPoints(c.focusPath, c.focusControls);
    // One leg of one millisecond, so the flight ends almost as soon as the event loop runs.
    c.period = 1;
    c.mode = absCamera::modeCoordinates; // computePath keeps the paths
    c.position = vector3(0, 0, 0);
    c.focus = vector3(0, 0, 5);
    vp.setCamera(&c);
    view.slot_runCamera();
    // The highlights must be hidden during the flight. If so short a flight is already over, there
    // is nothing to require here.
    QVERIFY(!view.highlightsShown || !view.isCameraFlightOn());
    // Keeps the event loop running while it waits, which lets the flight go on to its end.
    QTRY_VERIFY(!view.isCameraFlightOn());
    QVERIFY(view.highlightsShown);
    QVERIFY(close(vp.eyePosition(), vector3(0, 0, 1), 1e-5));
    QVERIFY(close(vp.centre, vector3(0, 0, 6), 1e-5));
  }

  // A flight starts at speed 100 and a plain notch changes it by 25: three forward give 100 + 3 *
  // 25 = 175. Forty would give 1100 or -900, so the limits of 800 and -200 apply.
  void wheelSetsFlightSpeed_data() {
    QTest::addColumn<QStringList>("notches"); // "+" forward, "-" back, "S" with Shift
    QTest::addColumn<int>("speed");
    QTest::newRow("three forward") << QStringList{"+", "+", "+"} << 175;
    QTest::newRow("capped at 800") << QStringList(40, "+") << 800;
    QTest::newRow("capped at -200") << QStringList(40, "-") << -200;
    QTest::newRow("shift forward holds 100") << QStringList{"S+"} << 100;
    QTest::newRow("shift back stops") << QStringList{"S-"} << 0;
    QTest::newRow("shift back twice reverses") << QStringList{"S-", "S-"} << -100;
    QTest::newRow("shift forward from reverse stops") << QStringList{"S-", "S-", "S+"} << 0;
    // Five notches give 225, and Shift back then drops to 100 and not to 0. With Shift the wheel
    // goes to one of the fixed speeds 100, 0 and -100 instead of changing by 25.
    QTest::newRow("fast, shift back") << QStringList{"+", "+", "+", "+", "+", "S-"} << 100;
    // Fourteen notches back would give -250 and stop at -200. Shift forward from there goes
    // straight to 0, without a halt at -100.
    QTest::newRow("full reverse, shift forward stops")
        << (QStringList(14, "-") + QStringList{"S+"}) << 0;
  }
  void wheelSetsFlightSpeed() {
    QFETCH(QStringList, notches);
    viewpoint_t vp;
    vp.distance = 10;
    displaySettings settings(displaySettings::sources_t(), false);
    worldWidget view(&vp, &settings, true);
    view.resize(100, 100);
    absCamera c(QStringLiteral("C"));
    setPaths(c, line(3, vector3(1, 0, 0)), line(3, vector3(1, 0, 1)));
    c.mode = absCamera::modeCoordinates;
    c.position = vector3(0, 0, 0);
    c.focus = vector3(0, 0, 1);
    // The value is in seconds, so each leg takes 1000 s and the flight cannot end while the wheel
    // events are sent.
    QVERIFY(c.setPeriod(1000)); // a flight far longer than the test
    vp.setCamera(&c);
    view.slot_runCamera();
    QVERIFY(view.isCameraFlightOn());
    // Taken after the flight has started, so the comparison at the end covers the wheel events
    // alone.
    const double before = vp.distance;
    for (const QString &n : notches) {
      // 120 is Qt's angle for one notch of an ordinary wheel. The last character of the entry
      // gives the direction, a leading S the Shift key.
      QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(),
                    QPoint(0, n.endsWith('+') ? 120 : -120), Qt::NoButton,
                    n.startsWith('S') ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase,
                    false);
      QApplication::sendEvent(&view, &e);
    }
    // Compares with the "speed" column of the current row, which is why that column is not fetched
    // above.
    QTEST(view.cameraSpeed(), "speed");
    QCOMPARE(double(vp.distance), before); // no zoom while flying a camera
  }
};

ORMO_TEST(tst_cameraflight)
#include "tst_cameraflight.moc"
