#pragma once
// A small tabbed panel that asks how a member is to be split (into equal
// fragments, at a percentage of its length from either end, and, when asked
// for, at a distance from either end) and announces the answer as a signal.
// It splits nothing itself: its owner connects the signals to the split
// operations and feeds it the member's length.

#include <QTabWidget>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

class widgetMemberSplit : public QTabWidget {
  Q_OBJECT
public:
  // Disabled until a length of at least 0.002 m arrives (Distance tab only).
  widgetMemberSplit(bool withDistanceTab, QWidget *parent = nullptr);

  double memberLength = 0.001;
  QSpinBox *fragmentsSpin = nullptr;
  QSpinBox *fractionSpin = nullptr;
  QComboBox *fractionEndCombo = nullptr;
  // Null without the Distance tab.
  QDoubleSpinBox *distanceSpin = nullptr;
  QComboBox *distanceEndCombo = nullptr;

signals:
  void signal_splitFragments(int fragments);
  // fraction: share of the length (0 to 1); fromA: measured from end A.
  void signal_splitFraction(double fraction, bool fromA);

private slots:
  void slot_splitFragments();
  void slot_splitFraction();
  void slot_splitDistance();

public slots:
  void slot_setLength(double length);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};
