/*
 * Turns button clicks and key presses into one number, held in value, with a stack of operations
 * that wait for their right operand. Buttons and keyboard meet in keyInput. An operator first
 * works off waiting operations that bind at least as tightly, then stacks itself with the current
 * value. How far the number being typed has got is kept in digits, fractionScale and newEntry,
 * which have to change together with value. The "=" key works off the stack and, once the stack is
 * empty, sends the value and closes the window.
 */
#include "views/viewcalculator.h"

#include "document/document.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelbaseclass.h"
#include "models/modelnode.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalMapper>
#include <cmath>
#include <cstring>

namespace {
// The keypad, row by row over five columns; a space is no key (position 17
// shows "+/-" and changes the sign).
const char keypad[21] = "789  456*/123+-0.   ";
// Row 3, column 2 of the grid (17 / 5 and 17 % 5), the place right of the decimal point.
constexpr int signPosition = 17;
const char *yellow = "QPushButton { background-color:#ffdd00 }";
const char *red = "QPushButton { background-color:#aa0000; color:white }";
constexpr double negligible = 9.094947017729282e-13; // 2^-40

// Halves away from zero.
double roundAway(double x) {
  return std::round(x);
}
} // namespace

viewCalculator::viewCalculator(document *doc, const QString &link,
                               modelBaseclass_statics *sourceModel, abstractEntity *entity,
                               int column, double initialValue, QWidget *parent,
                               Qt::WindowFlags flags)
    : viewBaseclass(doc, nullptr, parent, flags), link(link), sourceModel(sourceModel),
      entity(entity), column(column) {
  setWindowTitle(tr("Calculator (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setFocusPolicy(Qt::WheelFocus);
  // The result goes back to the document, which applies it to the selection.
  if (doc)
    connect(this, &viewCalculator::signal_calculatorFinished, doc,
            &document::slot_calculatorFinished, Qt::UniqueConnection);

  display = makeLabel(QString(), Qt::AlignRight | Qt::AlignVCenter);
  display->setMaximumHeight(16777215);
  display->setSizePolicy(QSizePolicy::Expanding, display->sizePolicy().verticalPolicy());
  display->setFocusPolicy(Qt::WheelFocus);
  display->setToolTip(tr("The current value of the calculation"));
  display->setStyleSheet(
      QStringLiteral("QLabel { background-color:white; color:black; border:1px solid #808080; }"));
  display->setObjectName(QStringLiteral("display"));

  // The keys are children of the window, which deletes them. They take no focus, so a click on one
  // leaves the keyboard focus where it was.
  auto makeKey = [this](const QString &text, const char *style) {
    auto *b = new QPushButton(text, this);
    b->setFocusPolicy(Qt::NoFocus);
    if (style)
      b->setStyleSheet(QString::fromLatin1(style));
    return b;
  };
  QPushButton *cancel = makeKey(QStringLiteral("CNCL"), yellow);
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  clearKey = makeKey(QStringLiteral("AC"), red);
  connect(clearKey, &QPushButton::clicked, this, qOverload<bool>(&viewCalculator::slot_keyClear));
  deleteKey = makeKey(QStringLiteral(">"), red);
  connect(deleteKey, &QPushButton::clicked, this, &viewCalculator::slot_keyDelete);
  doneKey = makeKey(QStringLiteral("="), yellow);
  connect(doneKey, &QPushButton::clicked, this, &viewCalculator::slot_keyDone);

  auto *keyMapper = new QSignalMapper(this);
  auto *pad = new QGridLayout;
  for (int i = 0; i < 20; ++i) {
    QPushButton *b = nullptr;
    const QChar c = QLatin1Char(keypad[i]);
    if (c != QLatin1Char(' ') || i == signPosition) {
      b = makeKey(i == signPosition ? QStringLiteral("+/-") : QString(c), nullptr);
      connect(b, &QPushButton::clicked, keyMapper, qOverload<>(&QSignalMapper::map));
      keyMapper->setMapping(b, i);
      pad->addWidget(b, i / 5, i % 5);
    }
    // Blank positions are stored as null, so that an index into keys stays equal to the keypad
    // position.
    keys.append(b);
  }
  connect(keyMapper, &QSignalMapper::mappedInt, this, &viewCalculator::slot_keyPressed);
  // The clear key takes position 4 and the "=" key positions 18 and 19, which are blank in the
  // keypad.
  pad->addWidget(clearKey, 0, 4);
  pad->addWidget(doneKey, 3, 3, 1, 2);

  QLabel *title = makeLabel(entity ? entity->typeAndName() : QString(), Qt::AlignCenter);
  layout->addWidget(title, 0, 0, 1, 2);
  layout->addWidget(cancel, 0, 2);
  layout->addWidget(display, 1, 0, 1, 2);
  layout->addWidget(deleteKey, 1, 2);
  layout->addLayout(pad, 2, 0, 1, 3);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
  layout->setColumnStretch(2, 0);

  finishView();

  // The initial value is treated as typed, not as a result. updateExponent derives digits and
  // fractionScale from it, so it runs after value is set; with newEntry false, further digits
  // extend the number and the delete key shortens it.
  value = initialValue;
  updateExponent();
  newEntry = false;
  refreshDisplay();
  installEventFilter(this);
}

QString viewCalculator::settingsGroup() const {
  return QStringLiteral("calculator");
}

QString viewCalculator::displayText() const {
  return display->text();
}

int viewCalculator::precedence(int op) {
  return op == 1 || op == 2 ? 1 : op == 3 || op == 4 ? 2 : 0;
}

// Peels off one decimal at a time: the fraction is multiplied by ten and its whole part dropped,
// until the rest is within tol of a whole number or count is reached. For 2.25 with count 9 the
// fractions are 0.25, 0.5 and 0, f ends at 100 and the result is 2.
int viewCalculator::decimalExponent(double x, int count) {
  const double tol = 0.5 * std::pow(10.0, -count);
  const double whole = std::fabs(std::trunc(x));
  int i = whole < 5 ? 1 : int(std::ceil(std::log10(whole)));
  if (std::fabs(x - roundAway(x)) <= tol || i >= count)
    return 0;
  double e = x - std::trunc(x);
  double f = 1;
  while (i < count) {
    // Comparing with the nearest whole number also ends the loop when rounding error leaves a
    // fraction just below 1 instead of 0.
    if (std::fabs(e - roundAway(e)) <= tol)
      break;
    f *= 10;
    ++i;
    e = 10 * e - std::trunc(10 * e);
  }
  return f < 0.5 ? 0 : int(roundAway(std::log10(f)));
}

// Sets the typing state as if value had been keyed in. For 12.5, i is 2, count is 8 and one
// decimal is needed, so digits becomes 3 and fractionScale 10.
void viewCalculator::updateExponent() {
  const double whole = std::fabs(std::trunc(value));
  int i = 1;
  int count = 9;
  if (whole >= 5) {
    i = int(std::ceil(std::log10(whole)));
    count = 10 - i;
  }
  const int n = decimalExponent(value, count);
  digits = i + n;
  fractionScale = n > 0 ? std::pow(10.0, n) : 0;
}

// Leaves value alone: the last number stays on display and can serve as a left operand until a
// digit or the decimal point replaces it.
void viewCalculator::startNewEntry() {
  newEntry = true;
  digits = 0;
  fractionScale = 0;
}

void viewCalculator::clearAll() {
  value = 0;
  startNewEntry();
}

// fractionScale is 0 before the decimal point, 1 just after it, then ten to the number of
// decimals. Typing 5 after "2." raises it from 1 to 10 and adds 5 / 10, giving 2.5.
void viewCalculator::enterDigit(int d) {
  if (newEntry) {
    value = 0;
    digits = 0;
    fractionScale = 0;
    newEntry = false;
  }
  // Leading zeros are not counted; beyond ten digits further ones are ignored.
  if ((d == 0 && digits == 0) || digits >= 10)
    return;
  ++digits;
  // A negative number grows away from zero: -12 followed by 3 gives -120 - 3 = -123.
  if (value < 0)
    d = -d;
  if (fractionScale < 0.5) {
    value = value * 10 + d;
  } else {
    fractionScale *= 10;
    value += d / fractionScale;
  }
}

void viewCalculator::keyInput(QChar key, Qt::KeyboardModifiers modifiers) {
  if (key >= QLatin1Char('0') && key <= QLatin1Char('9')) {
    enterDigit(key.digitValue());
  } else if (key == QLatin1Char('.')) {
    if (fractionScale < 0.5) {
      if (newEntry || std::fabs(value) < negligible) {
        value = 0;
        // The zero of "0." counts as a digit, because slot_keyDelete does nothing at digits 0 and
        // could not take the point away again.
        digits = 1;
      }
      newEntry = false;
      fractionScale = 1;
    }
  } else if (key == QLatin1Char('-') && (modifiers & Qt::ShiftModifier)) {
    // The "+/-" button arrives here too, as a minus with Shift, so this case has to come before
    // the plain minus.
    value = -value;
  } else if (key == QLatin1Char('+')) {
    applyOperator(1);
  } else if (key == QLatin1Char('-')) {
    applyOperator(2);
  } else if (key == QLatin1Char('*')) {
    applyOperator(3);
  } else if (key == QLatin1Char('/')) {
    applyOperator(4);
  }
  refreshDisplay();
}

// An operator pressed straight after another takes its place. After a result the stack is empty,
// and the result becomes the left operand.
void viewCalculator::applyOperator(int op) {
  if (newEntry) {
    if (!pending.empty())
      pending.pop_back();
  } else {
    // In 2 * 3 + 4 the plus finds the times waiting and turns value into 6 before it is stacked;
    // in 2 + 3 * 4 the times binds tighter and leaves the plus waiting.
    startNewEntry();
    while (!pending.empty() && precedence(pending.back().op) >= precedence(op))
      reduce();
  }
  pending.push_back({op, value});
}

// Applies the top operation, with the stacked number on the left and value on the right. The false
// returned for an empty stack ends the loop in slot_keyDone.
bool viewCalculator::reduce() {
  if (pending.empty())
    return false;
  const pendingOperation_t top = pending.back();
  switch (top.op) {
  case 1:
    value = top.left + value;
    break;
  case 2:
    value = top.left - value;
    break;
  case 3:
    value = top.left * value;
    break;
  case 4:
    value = top.left / value;
    break;
  default:
    break;
  }
  pending.pop_back();
  return true;
}

void viewCalculator::slot_keyPressed(int position) {
  if (position < 0 || position >= 20)
    return;
  const QChar c = QLatin1Char(keypad[position]);
  if (c != QLatin1Char(' '))
    keyInput(c, Qt::NoModifier);
  else if (position == signPosition)
    keyInput(QLatin1Char('-'), Qt::ShiftModifier);
  else
    refreshDisplay();
}

void viewCalculator::slot_keyDelete() {
  if (newEntry || digits == 0)
    return;
  // For 2.57 fractionScale drops from 100 to 10, and trunc(25.7) / 10 leaves 2.5.
  if (fractionScale > 5) {
    fractionScale /= 10;
    value = std::trunc(value * fractionScale) / fractionScale;
    --digits;
  } else if (fractionScale > 0.5) {
    // Only the point itself is removed here, together with the counted zero if nothing else was
    // typed.
    fractionScale = 0;
    if (std::fabs(value) < negligible) {
      value = 0;
      digits = 0;
    }
  } else {
    fractionScale = 0;
    --digits;
    value = std::trunc(value / 10);
  }
  refreshDisplay();
}

void viewCalculator::slot_keyClear(bool) {
  slot_keyClear();
}

void viewCalculator::slot_keyClear() {
  // Has to be tested before clearAll, which sets newEntry. The first press thus drops only the
  // entry, and a second one drops the waiting operations too.
  if (newEntry)
    pending.clear();
  clearAll();
  refreshDisplay();
}

// After 2 + 3 * 4 the first press works from the top of the stack, giving 12 and then 14, and
// keeps the window open; the next press sends 14. An infinite or undefined value only beeps.
void viewCalculator::slot_keyDone() {
  startNewEntry();
  if (!pending.empty()) {
    while (reduce()) {
    }
    refreshDisplay();
    return;
  }
  if (!std::isfinite(value)) {
    QApplication::beep();
    return;
  }
  emit signal_calculatorFinished(link, entity, value);
  close();
}

// An entry shows the decimals typed so far, so 2.50 keeps its zero. A result shows what
// decimalExponent finds within ten digits: 1 / 3 appears as 0.333333333, while value keeps its
// full precision. The "=>" label tells that the next press sends the value.
void viewCalculator::refreshDisplay() {
  if (!std::isfinite(value)) {
    display->setText(tr("Error"));
    doneKey->setText(QStringLiteral("="));
    doneKey->setStyleSheet(QString());
    clearKey->setText(QStringLiteral("AC"));
    return;
  }
  QString clearText;
  if (newEntry) {
    display->setText(QStringLiteral("%1").arg(value, 0, 'f', decimalExponent(value, 10)));
    clearText = QStringLiteral("AC");
  } else {
    if (fractionScale < 0.5)
      display->setText(QString::number(value, 'f', 0));
    else if (fractionScale < 5)
      display->setText(QStringLiteral("%1.").arg(QString::number(value, 'f', 0)));
    else
      display->setText(QString::number(value, 'f', int(roundAway(std::log10(fractionScale)))));
    clearText = QStringLiteral("C");
  }
  if (pending.empty()) {
    doneKey->setText(QStringLiteral("=>"));
    doneKey->setStyleSheet(QString::fromLatin1(yellow));
  } else {
    doneKey->setText(QStringLiteral("="));
    doneKey->setStyleSheet(QString());
  }
  clearKey->setText(clearText);
}

bool viewCalculator::event(QEvent *e) {
  if (e->type() != QEvent::KeyPress)
    return viewBaseclass::event(e);
  auto *k = static_cast<QKeyEvent *>(e);
  const int key = k->key();
  // For key 0 the strchr below would match the string's terminating null, and for a space a blank
  // of the keypad.
  if (key == 0 || key == Qt::Key_Space)
    return viewBaseclass::event(e);
  if (key == Qt::Key_Escape) {
    close();
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (k->modifiers() & Qt::ShiftModifier)
      slot_keyClear();
    else
      slot_keyDelete();
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Equal) {
    // "=" typed is the "=" key, as Return is.
    slot_keyDone();
  } else if (key < 128 && key != ' ' && std::strchr(keypad, key)) {
    keyInput(QLatin1Char(char(key)), k->modifiers());
  } else {
    return viewBaseclass::event(e);
  }
  e->accept();
  return true;
}

bool viewCalculator::objectClickedReference(QWidget *, const mouseClicked_t *,
                                            const nearestObject_t *nearest, bool *) {
  abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!clicked)
    return false;
  if (clicked->typeCode() == 17 && column >= 0) {
    if (!doc || !doc->nodeModel)
      return false;
    modelBaseclass_statics *nodes = doc->nodeModel;
    const int row = nodes->rowOf(clicked);
    const QModelIndex cell = nodes->index(row, column);
    bool ok = false;
    // An invalid index reads as an empty variant, whose text is no number, so the tests can follow
    // the read.
    const double shown = cell.data(Qt::DisplayRole).toString().toDouble(&ok);
    if (row < 0 || !cell.isValid() || !ok)
      return false;
    display->setText(QStringLiteral("%1").arg(shown));
    return true;
  }
  if (clicked->typeCode() == 20) {
    auto *member = static_cast<objMember *>(clicked);
    if (!member->nodeA || !member->nodeB || !member->nodeA->isValid() || !member->nodeB->isValid())
      return false;
    display->setText(QStringLiteral("%1").arg(member->length));
    return true;
  }
  return false;
}

bool viewCalculator::dropOnField(QWidget *, const QMimeData *) {
  return false;
}

#include "moc_viewcalculator.cpp"
