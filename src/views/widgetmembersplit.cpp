/*
 * Offers up to three ways of splitting a member, one per tab, and emits the chosen split as a
 * signal without touching the member itself. The fraction and distance tabs share
 * signal_splitFraction, since a distance is divided by the member length before it is sent. That
 * length comes from slot_setLength, which also sets the limits of the distance field, so it has to
 * be called whenever the member changes. The panel starts disabled.
 */
#include "views/widgetmembersplit.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace {
struct page_t {
  QWidget *page;
  QGridLayout *grid;
};

// Puts the label in row 0, column 0, leaving column 1 for the caller's fields. The page owns its
// grid and label; the returned struct only carries pointers.
page_t makePage(QTabWidget *tabs, const QString &label) {
  auto *page = new QWidget(tabs);
  auto *grid = new QGridLayout(page);
  grid->setHorizontalSpacing(4);
  grid->addWidget(new QLabel(label, page), 0, 0);
  return {page, grid};
}

// The order of the items matters: the split slots take index 0 as end A, whatever the text says.
QComboBox *makeEndCombo(QWidget *page, const QString &tip) {
  auto *combo = new QComboBox(page);
  combo->addItems({QStringLiteral("From A"), QStringLiteral("From B")});
  combo->setCurrentIndex(0);
  combo->setToolTip(tip);
  return combo;
}

QPushButton *makeSplitButton(QWidget *page, const QString &tip) {
  auto *button = new QPushButton(QObject::tr("Split"), page);
  button->setToolTip(tip);
  return button;
}

// The nearest integer, ties to even.
double roundEven(double x) {
  // nearbyint follows the current floating-point rounding mode; under the default one 2.5 gives 2
  // and 3.5 gives 4.
  return std::nearbyint(x);
}
} // namespace

widgetMemberSplit::widgetMemberSplit(bool withDistanceTab, QWidget *parent) : QTabWidget(parent) {
  {
    page_t p = makePage(this, tr("Number of fragments"));
    fragmentsSpin = new QSpinBox(p.page);
    fragmentsSpin->setRange(2, 100);
    fragmentsSpin->setSingleStep(1);
    fragmentsSpin->setValue(2);
    fragmentsSpin->setToolTip(tr("The number of equal-length fragments after splitting"));
    QPushButton *split = makeSplitButton(
        p.page, tr("Split the member in the specified number of fragments. Any loads on the "
                   "member will also be split and divided accordingly."));
    p.grid->addWidget(fragmentsSpin, 0, 1);
    p.grid->addWidget(split, 1, 1);
    connect(split, &QPushButton::clicked, this, &widgetMemberSplit::slot_splitFragments);
    addTab(p.page, tr("Fragments"));
  }
  {
    page_t p = makePage(this, tr("Fraction of length"));
    fractionSpin = new QSpinBox(p.page);
    // 0 and 100 are left out because a cut at either end would leave a fragment without length.
    fractionSpin->setRange(1, 99);
    fractionSpin->setSingleStep(1);
    fractionSpin->setSuffix(QStringLiteral(" %"));
    fractionSpin->setValue(50);
    fractionSpin->setToolTip(tr("The percentage of the length along the member from one end"));
    fractionEndCombo = makeEndCombo(p.page, tr("Which end the percentage is taken from"));
    QPushButton *split = makeSplitButton(
        p.page, tr("Split the member at the specified percentage along its length. Any loads on "
                   "the member will also be split and divided accordingly."));
    p.grid->addWidget(fractionSpin, 0, 1);
    p.grid->addWidget(fractionEndCombo, 1, 1);
    p.grid->addWidget(split, 2, 1);
    connect(split, &QPushButton::clicked, this, &widgetMemberSplit::slot_splitFraction);
    addTab(p.page, tr("Fraction"));
  }
  // Without this tab distanceSpin and distanceEndCombo are not created here, so later code tests
  // them before use.
  if (withDistanceTab) {
    page_t p = makePage(this, tr("Distance of length"));
    distanceSpin = new QDoubleSpinBox(p.page);
    // Millimetres: the 0.001 m limits and lengths are what it shows and emits.
    distanceSpin->setDecimals(3);
    // The decimals must be set before the range, because the limits are rounded to the current
    // precision and the default two decimals would turn 0.001 into 0. This single-value range only
    // holds until slot_setLength supplies a real length.
    distanceSpin->setRange(0.001, 0.001);
    distanceSpin->setSingleStep(0.01);
    distanceSpin->setSuffix(QStringLiteral(" m"));
    distanceSpin->setValue(0.001);
    distanceSpin->setToolTip(tr("The distance along the member from one end"));
    distanceEndCombo = makeEndCombo(p.page, tr("Which end the distance is taken from"));
    QPushButton *split = makeSplitButton(
        p.page, tr("Split the member at the specified distance along. Any loads on the member "
                   "will also be split and divided accordingly."));
    p.grid->addWidget(distanceSpin, 0, 1);
    p.grid->addWidget(distanceEndCombo, 1, 1);
    p.grid->addWidget(split, 2, 1);
    connect(split, &QPushButton::clicked, this, &widgetMemberSplit::slot_splitDistance);
    addTab(p.page, tr("Distance"));
  }
  // PageUp and PageDown step a value by one step, as the arrows do: a
  // count of fragments or a percentage moved by ten at a key is a
  // different split (eventFilter).
  for (QAbstractSpinBox *spin : {static_cast<QAbstractSpinBox *>(fragmentsSpin),
                                 static_cast<QAbstractSpinBox *>(fractionSpin),
                                 static_cast<QAbstractSpinBox *>(distanceSpin)})
    if (spin)
      spin->installEventFilter(this);
  // Every tab's name shows whole: the panel is at least as wide as its tabs.
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  setEnabled(false);
}

void widgetMemberSplit::slot_setLength(double length) {
  // The length is kept unrounded, since slot_splitDistance divides by it.
  memberLength = length;
  // Two fragments of at least 1 mm each need 2 mm. Writing the test as a negation also catches
  // NaN, for which every comparison is false.
  if (!(length >= 0.002)) {
    setEnabled(false);
    return;
  }
  if (!distanceSpin)
    return;
  const double millimetres = roundEven(length * 1000.0) / 1000.0;
  // The limits leave at least 1 mm, by the rounded length, on either side of the cut: 2.5 m allows
  // 0.001 to 2.499. The range has to come before the value, or the new value would be clamped to
  // the previous member's limits.
  distanceSpin->setRange(0.001, millimetres - 0.001);
  // Starts at the middle, rounded to a millimetre: 2.5 m gives 1250 / 1000 = 1.25 m.
  distanceSpin->setValue(roundEven(length * 500.0) / 1000.0);
  setEnabled(true);
}

bool widgetMemberSplit::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    auto *spin = qobject_cast<QAbstractSpinBox *>(watched);
    if (spin && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
      // PageUp on 50 % gives 51 %, and stepBy stops at the limits of the range. The key is
      // consumed even when the field cannot change, so the spin box does not apply its own larger
      // step.
      if (spin->isEnabled() && !spin->isReadOnly())
        spin->stepBy(key == Qt::Key_PageUp ? 1 : -1);
      return true;
    }
  }
  return QTabWidget::eventFilter(watched, event);
}

void widgetMemberSplit::slot_splitFragments() {
  if (fragmentsSpin)
    emit signal_splitFragments(std::max(fragmentsSpin->value(), 2));
}

void widgetMemberSplit::slot_splitFraction() {
  if (!fractionSpin || !fractionEndCombo)
    return;
  // The percentage is sent as a fraction, so 25 % becomes 0.25. It is not turned round for end B;
  // the second argument is true for end A and leaves that to the receiver.
  const int percentage = std::clamp(fractionSpin->value(), 0, 100);
  emit signal_splitFraction(percentage / 100.0, fractionEndCombo->currentIndex() == 0);
}

void widgetMemberSplit::slot_splitDistance() {
  if (!distanceSpin || !distanceEndCombo)
    return;
  // Keeps the distance within 0 and the exact member length, which can be slightly below the
  // rounded one behind the field's limits. For 2.5 m, a distance of 0.5 m gives the fraction 0.2.
  const double distance = std::min(std::max(distanceSpin->value(), 0.0), memberLength);
  // A length too short to split still emits a fraction the receiver refuses.
  const double fraction = memberLength > 0 ? distance / memberLength : 0.0;
  emit signal_splitFraction(fraction, distanceEndCombo->currentIndex() == 0);
}

#include "moc_widgetmembersplit.cpp"
