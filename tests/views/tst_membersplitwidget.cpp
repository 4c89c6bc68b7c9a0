// The member split panel: its tabs and fields, how the member's length sets
// the distance field and enables the panel, and the signals its buttons send.
#include "ormotest.h"

#include "views/widgetmembersplit.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

namespace {
// Finds the button by type within one tab page, so a test names the tab and needs no object name.
// The lookup yields a single button, which relies on the page holding just one push button.
QPushButton *splitButton(widgetMemberSplit &w, int tab) {
  return w.widget(tab)->findChild<QPushButton *>();
}
} // namespace

// Each test builds its own panel, so no value set in one test reaches the next. The class is
// defined in a .cpp file, which is why its moc output is included at the end.
class tst_memberSplitWidget : public QObject {
  Q_OBJECT
private slots:
  void tabsAndFields() {
    // The constructor flag decides whether the Distance tab exists: true gives three tabs, false
    // gives two and leaves both distance pointers null.
    widgetMemberSplit w(true);
    QVERIFY(!w.isEnabled());
    QCOMPARE(w.memberLength, 0.001);
    QCOMPARE(w.count(), 3);
    const char *tabs[3] = {"Fragments", "Fraction", "Distance"};
    const char *labels[3] = {"Number of fragments", "Fraction of length", "Distance of length"};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(w.tabText(i), QString(tabs[i]));
      auto *grid = qobject_cast<QGridLayout *>(w.widget(i)->layout());
      QVERIFY(grid);
      QCOMPARE(grid->horizontalSpacing(), 4);
      auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget());
      QCOMPARE(label->text(), QString(labels[i]));
      QCOMPARE(splitButton(w, i)->text(), QStringLiteral("Split"));
      QVERIFY(splitButton(w, i)->toolTip().contains("Any loads on the member will also be split"));
    }
    QCOMPARE(w.fragmentsSpin->minimum(), 2);
    QCOMPARE(w.fragmentsSpin->maximum(), 100);
    QCOMPARE(w.fragmentsSpin->value(), 2);
    QCOMPARE(w.fractionSpin->minimum(), 1);
    QCOMPARE(w.fractionSpin->maximum(), 99);
    QCOMPARE(w.fractionSpin->value(), 50);
    QCOMPARE(w.fractionSpin->suffix(), QStringLiteral(" %"));
    QCOMPARE(w.fractionEndCombo->itemText(1), QStringLiteral("From B"));
    QCOMPARE(w.distanceSpin->suffix(), QStringLiteral(" m"));
    QCOMPARE(w.distanceSpin->decimals(), 3);
    QCOMPARE(w.distanceSpin->value(), 0.001);
    QCOMPARE(w.distanceEndCombo->currentText(), QStringLiteral("From A"));

    widgetMemberSplit without(false);
    QCOMPARE(without.count(), 2);
    QVERIFY(!without.distanceSpin && !without.distanceEndCombo);
    // Without the Distance tab a usable length is stored but does not enable the panel. A length
    // that is too short still turns it off, even after the owner has enabled it.
    without.slot_setLength(5.0);
    QCOMPARE(without.memberLength, 5.0);
    QVERIFY(!without.isEnabled()); // its owner decides
    without.setEnabled(true);
    without.slot_setLength(0.0015);
    QVERIFY(!without.isEnabled());
  }

  void lengthSetsTheDistance_data() {
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    // The maximum leaves 0.001 m for the other piece and the value is half the length, both to
    // three decimals: 3.2104 gives 3.2094, shown as 3.209, and 1.6052, shown as 1.605. At 0.002
    // both pieces are 0.001 m; anything shorter cannot be split and disables the panel.
    QTest::newRow("too short") << 0.0015 << false << 0.001 << 0.001;
    QTest::newRow("5 m") << 5.0 << true << 4.999 << 2.5;
    QTest::newRow("3.2104 m") << 3.2104 << true << 3.209 << 1.605;
    QTest::newRow("shortest") << 0.002 << true << 0.001 << 0.001;
  }
  void lengthSetsTheDistance() {
    QFETCH(double, length);
    QFETCH(bool, enabled);
    QFETCH(double, maximum);
    QFETCH(double, value);
    widgetMemberSplit w(true);
    w.slot_setLength(length);
    QCOMPARE(w.isEnabled(), enabled);
    QCOMPARE(w.distanceSpin->minimum(), 0.001);
    QCOMPARE(w.distanceSpin->maximum(), maximum);
    QCOMPARE(w.distanceSpin->value(), value);
    // The length is kept unrounded, and is stored even when it is too short to split.
    QCOMPARE(w.memberLength, length);
  }

  // Real clicks on the shown panel; an enabled panel looks different.
  void buttonsSendTheirSplits() {
    widgetMemberSplit w(true);
    w.resize(300, 120);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage disabled = w.grab().toImage();
    w.slot_setLength(4.0);
    const QImage enabled = w.grab().toImage();
    QVERIFY(disabled != enabled);

    QSignalSpy fragments(&w, &widgetMemberSplit::signal_splitFragments);
    QSignalSpy fraction(&w, &widgetMemberSplit::signal_splitFraction);
    w.fragmentsSpin->setValue(1); // clamped by the field already
    QTest::mouseClick(splitButton(w, 0), Qt::LeftButton);
    QCOMPARE(fragments.count(), 1);
    // The request for 1 fragment arrives as 2, the minimum of the field.
    QCOMPARE(fragments.at(0).at(0).toInt(), 2);

    w.setCurrentIndex(1);
    w.fractionSpin->setValue(25);
    w.fractionEndCombo->setCurrentIndex(1);
    QTest::mouseClick(splitButton(w, 1), Qt::LeftButton);
    QCOMPARE(fraction.count(), 1);
    // The percentage is sent as a fraction, 25 % as 0.25. The second argument is true when
    // measured from A, so "From B" sends false.
    QCOMPARE(fraction.at(0).at(0).toDouble(), 0.25);
    QCOMPARE(fraction.at(0).at(1).toBool(), false);

    w.setCurrentIndex(2);
    w.distanceSpin->setValue(1.0);
    QTest::mouseClick(splitButton(w, 2), Qt::LeftButton);
    QCOMPARE(fraction.count(), 2);
    // The Distance tab shares the fraction signal: 1.0 m of a 4.0 m member is 0.25, measured from
    // A as the combo was left at its default.
    QCOMPARE(fraction.at(1).at(0).toDouble(), 0.25);
    QCOMPARE(fraction.at(1).at(1).toBool(), true);
    // A distance equal to the member length gives the fraction 1.
    w.slot_setLength(0.002);
    // Writing the member directly bypasses the slot, so the distance stays at the 0.001 m that the
    // length 0.002 gave it, and 0.001 / 0.001 is 1.
    w.memberLength = 0.001;
    QTest::mouseClick(splitButton(w, 2), Qt::LeftButton);
    QCOMPARE(fraction.at(2).at(0).toDouble(), 1.0);
  }

  // PageUp and PageDown move a value by one step, as the arrow keys do.
  void pageKeysStepOnce_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("value");
    // The start values are 2 fragments, 50 % and 2.5 m, half of the 5 m set by the test. Qt's own
    // page step is ten single steps, which would give 12 here instead of 3.
    QTest::newRow("fragments, PageUp") << 0 << int(Qt::Key_PageUp) << 3.0;
    QTest::newRow("fragments, PageDown at the least") << 0 << int(Qt::Key_PageDown) << 2.0;
    QTest::newRow("fraction, PageUp") << 1 << int(Qt::Key_PageUp) << 51.0;
    QTest::newRow("fraction, PageDown") << 1 << int(Qt::Key_PageDown) << 49.0;
    QTest::newRow("distance, PageUp") << 2 << int(Qt::Key_PageUp) << 2.51;
    QTest::newRow("distance, PageDown") << 2 << int(Qt::Key_PageDown) << 2.49;
  }
  void pageKeysStepOnce() {
    QFETCH(int, tab);
    QFETCH(int, key);
    QFETCH(double, value);
    widgetMemberSplit w(true);
    // The length comes first because it enables the panel, and a disabled field takes no keys.
    w.slot_setLength(5.0);
    // The tab must be current before its field gets the focus, since a widget on a hidden page
    // cannot hold it.
    w.setCurrentIndex(tab);
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QAbstractSpinBox *spins[3] = {w.fragmentsSpin, w.fractionSpin, w.distanceSpin};
    QAbstractSpinBox *spin = spins[tab];
    spin->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(spin, Qt::Key(key));
    // QAbstractSpinBox has no value(), so the tab selects the concrete type; whole numbers widen
    // to double to share one column of expected values.
    const double now = tab == 2 ? w.distanceSpin->value() : static_cast<QSpinBox *>(spin)->value();
    QCOMPARE(now, value);
  }
};

ORMO_TEST(tst_memberSplitWidget)
#include "tst_membersplitwidget.moc"
