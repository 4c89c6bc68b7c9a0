#pragma once
// A small keypad window for working out one number (a node coordinate or a
// member length) by arithmetic and sending it back. It has its own two-level
// operator precedence, left to right within a level.

#include "views/viewbaseclass.h"

#include <vector>

class QLabel;
class QPushButton;
class modelBaseclass_statics;

class viewCalculator : public viewBaseclass {
  Q_OBJECT
public:
  struct pendingOperation_t {
    int op = 0; // 1 add, 2 subtract, 3 multiply, 4 divide
    double left = 0;
  };

  viewCalculator(document *doc, const QString &link, modelBaseclass_statics *sourceModel,
                 abstractEntity *entity, int column, double initialValue, QWidget *parent,
                 Qt::WindowFlags flags = Qt::WindowFlags());

  bool event(QEvent *event) override;
  QString settingsGroup() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  bool dropOnField(QWidget *child, const QMimeData *data) override;

  // The decimals needed to show x with at most `count` significant digits.
  static int decimalExponent(double x, int count);
  static int precedence(int op);

  QString displayText() const;
  QPushButton *keyButton(int position) const { return keys.value(position); }
  QPushButton *doneButton() const { return doneKey; }
  QPushButton *clearButton() const { return clearKey; }
  QPushButton *deleteButton() const { return deleteKey; }
  double currentValue() const { return value; }

  QString link;
  modelBaseclass_statics *sourceModel;
  abstractEntity *entity;
  int column;

signals:
  void signal_calculatorFinished(QString link, abstractEntity *entity, double value);

public slots:
  void slot_keyClear(bool);
  void slot_keyClear();
  void slot_keyDelete();
  void slot_keyDone();
  void slot_keyPressed(int position);

private:
  void keyInput(QChar key, Qt::KeyboardModifiers modifiers);
  void enterDigit(int digit);
  void applyOperator(int op);
  bool reduce();
  void startNewEntry();
  void clearAll();
  void updateExponent();
  void refreshDisplay();

  QLabel *display = nullptr;
  QPushButton *doneKey = nullptr;
  QPushButton *clearKey = nullptr;
  QPushButton *deleteKey = nullptr;
  QList<QPushButton *> keys; // by keypad position; null where there is no key
  double value = 0;
  bool newEntry = false;
  int digits = 0;
  double fractionScale = 0;
  std::vector<pendingOperation_t> pending;
};
