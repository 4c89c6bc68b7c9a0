#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "expressions/absexpression.h"
#include "scriptedpresenter.h"

#include <QSignalSpy>
#include <QTimer>

Q_DECLARE_METATYPE(vector3)

namespace {
// One tick of the clock, as its timer would deliver it.
void tick(document &doc) {
  QVERIFY(QMetaObject::invokeMethod(&doc, "slot_runTimeExpression", Qt::DirectConnection));
}

int armedTicks(document &doc) {
  int n = 0;
  for (QTimer *t : doc.findChildren<QTimer *>())
    if (t->objectName() == QLatin1String("clockTick") && t->isActive())
      ++n;
  return n;
}

QString timeFormula(document &doc) {
  return doc.timeExpression->formulaText();
}
} // namespace

class tst_clock : public QObject {
  Q_OBJECT

private slots:
  void clockText_data() {
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "0.0";
    QTest::newRow("below a half tenth") << qint64(49) << "0.0";
    QTest::newRow("a half tenth rounds up") << qint64(50) << "0.1";
    QTest::newRow("1249 ms") << qint64(1249) << "1.2";
    QTest::newRow("1250 ms") << qint64(1250) << "1.3";
    QTest::newRow("minutes") << qint64(754321) << "754.3";
  }
  void clockText() {
    QFETCH(qint64, elapsed);
    QFETCH(QString, text);
    QCOMPARE(document::clockText(elapsed), text);
  }

  void tickWritesTheTimeUnlessTheLastValueWaits() {
    scriptedPresenter presenter;
    document doc;
    doc.slot_enableTimeExpression(true);
    entityUpdater().flushPendingUpdates();
    tick(doc);
    const QString first = timeFormula(doc);
    QVERIFY2(first.contains(QLatin1Char('.')) && first.section('.', 1).size() == 1,
             qPrintable(first));
    QVERIFY(first.toDouble() >= 0);

    // Not yet propagated: the tick leaves the formula alone, but keeps going.
    doc.timeExpression->setFormula(QStringLiteral("-1"));
    tick(doc);
    QCOMPARE(timeFormula(doc), QStringLiteral("-1"));
    QCOMPARE(armedTicks(doc), 1);

    entityUpdater().flushPendingUpdates();
    tick(doc);
    QVERIFY(timeFormula(doc).toDouble() >= first.toDouble());
  }

  void stopTakesEffectAtTheNextTick_data() {
    QTest::addColumn<bool>("byReset");
    QTest::newRow("switched off") << false;
    QTest::newRow("document reset") << true;
  }
  void stopTakesEffectAtTheNextTick() {
    QFETCH(bool, byReset);
    scriptedPresenter presenter;
    document doc;
    QSignalSpy started(&doc, &document::signal_timeStarted);
    QSignalSpy stopped(&doc, &document::signal_timeStopped);
    doc.slot_enableTimeExpression(true);
    QCOMPARE(started.size(), 1);
    QVERIFY(doc.clockRunning);
    if (byReset)
      doc.reset();
    else
      doc.slot_enableTimeExpression(false);
    QVERIFY(doc.clockRunning);
    QCOMPARE(stopped.size(), 0);

    entityUpdater().flushPendingUpdates();
    const QString before = timeFormula(doc);
    tick(doc);
    QCOMPARE(stopped.size(), 1);
    QVERIFY(!doc.clockRunning);
    QVERIFY(!doc.clockStopRequest);
    QCOMPARE(armedTicks(doc), 0);
    QCOMPARE(timeFormula(doc), before); // the stopping tick writes nothing

    tick(doc); // a stray tick of a stopped clock does nothing
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(armedTicks(doc), 0);
  }

  void enablingTwiceArmsOneChain() {
    scriptedPresenter presenter;
    document doc;
    QSignalSpy started(&doc, &document::signal_timeStarted);
    QSignalSpy stopped(&doc, &document::signal_timeStopped);
    doc.slot_enableTimeExpression(true);
    doc.slot_enableTimeExpression(true);
    QCOMPARE(started.size(), 1);
    QCOMPARE(armedTicks(doc), 1);
    tick(doc);
    QCOMPARE(armedTicks(doc), 1);

    // Enabling while the stop waits for its tick keeps the stop.
    doc.slot_enableTimeExpression(false);
    doc.slot_enableTimeExpression(true);
    QCOMPARE(started.size(), 1);
    tick(doc);
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(armedTicks(doc), 0);
  }

  // The clock counts from the document's creation: stopping and starting it
  // again does not set "sys:time" back.
  void restartingDoesNotResetTheTime() {
    scriptedPresenter presenter;
    document doc;
    QTest::qWait(300);
    doc.slot_enableTimeExpression(true);
    entityUpdater().flushPendingUpdates();
    tick(doc);
    const double first = timeFormula(doc).toDouble();
    QVERIFY(first >= 0.3);
    doc.slot_enableTimeExpression(false);
    tick(doc);
    QVERIFY(!doc.clockRunning);

    doc.slot_enableTimeExpression(true);
    entityUpdater().flushPendingUpdates();
    tick(doc);
    QVERIFY(timeFormula(doc).toDouble() >= first);
  }

  // The chain runs on its own timer until a stop.
  void runsFromItsTimer() {
    scriptedPresenter presenter;
    document doc;
    QSignalSpy stopped(&doc, &document::signal_timeStopped);
    doc.slot_enableTimeExpression(true);
    QTRY_VERIFY_WITH_TIMEOUT(timeFormula(doc) != QLatin1String("0"), 10000);
    doc.slot_enableTimeExpression(false);
    QVERIFY(stopped.wait(10000));
    QVERIFY(!doc.clockRunning);
    QCOMPARE(armedTicks(doc), 0);
  }

  void pointerExpressions_data() {
    QTest::addColumn<vector3>("point");
    QTest::addColumn<vector3>("direction");
    QTest::addColumn<QString>("mouse3d");
    QTest::addColumn<QString>("mouseRay");
    QTest::newRow("small and negative")
        << vector3(0.5, -2, 1e-7) << vector3(0, 0, 1) << "0.5,-2,1e-07"
        << "0.5,-2,1e-07,0,0,1";
    QTest::newRow("six significant digits")
        << vector3(1234567, 0, -0.25) << vector3(0.6, -0.8, 0) << "1.23457e+06,0,-0.25"
        << "1.23457e+06,0,-0.25,0.6,-0.8,0";
  }
  void pointerExpressions() {
    QFETCH(vector3, point);
    QFETCH(vector3, direction);
    QFETCH(QString, mouse3d);
    QFETCH(QString, mouseRay);
    scriptedPresenter presenter;
    document doc;
    doc.slot_worldApproximateMousePos(point, direction);
    QCOMPARE(doc.mouse3dExpression->formulaText(), mouse3d);
    QCOMPARE(doc.mouseRayExpression->formulaText(), mouseRay);
    entityUpdater().flushPendingUpdates();
    QCOMPARE(doc.mouseRayExpression->values().size(), std::size_t(6));
  }
};
ORMO_TEST(tst_clock)
#include "tst_clock.moc"
