// The calculator window driven by its keys and the keyboard.
#include "ormotest.h"
#include "views_fixture.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/objnode.h"
#include "models/modelnode.h"
#include "views/viewcalculator.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QSignalSpy>
#include <memory>

namespace {
// Opens a calculator on no document or entity, for tests that look at the display and the signal
// alone. The caller owns the window.
std::unique_ptr<viewCalculator> openCalculator(double initial = 0) {
  std::unique_ptr<viewCalculator> c(
      new viewCalculator(nullptr, QStringLiteral("nodex"), nullptr, nullptr, 1, initial, nullptr));
  // The window closes itself when the result is sent. Deleting itself then would leave the
  // unique_ptr with a dead window, and the tests still ask it for isVisible() afterwards.
  c->setAttribute(Qt::WA_DeleteOnClose, false);
  c->show();
  return c;
}

// Presses the keys of a sequence on the window's keypad: "c" clear, "<"
// delete, "=" done, "~" change of sign, anything else its own key.
void press(viewCalculator *c, const QString &keys) {
  // A character's place in this string is the number of its key: "7" is 0, "4" is 5, "+" is 13 and
  // "." is 16. The two blanks keep places 3 and 4 so that the later keys are counted right.
  static const QString pad = QStringLiteral("789  456*/123+-0.");
  for (QChar k : keys) {
    // A blank must not reach the lookup below, where it would be found at place 3.
    if (k == QLatin1Char(' '))
      continue;
    QPushButton *b = nullptr;
    if (k == QLatin1Char('c'))
      b = c->clearButton();
    else if (k == QLatin1Char('<'))
      b = c->deleteButton();
    else if (k == QLatin1Char('='))
      b = c->doneButton();
    else if (k == QLatin1Char('~'))
      b = c->keyButton(17);
    else
      b = c->keyButton(int(pad.indexOf(k)));
    QVERIFY2(b, qPrintable(QStringLiteral("no key %1").arg(k)));
    QTest::mouseClick(b, Qt::LeftButton);
  }
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in "_data" fills the table of rows
// for the slot it is named after.
class tst_calculator : public QObject {
  Q_OBJECT
private slots:
  // Closing a window stores its geometry: keep that away from the user's settings.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void sequences_data();
  void sequences();
  void initialValueIsTyped();
  void doneSendsValue();
  void resultMovesTheSelectedNodes();
  void startsAtTheShownPosition();
  void divisionByZero();
  void clearKeys();
  void keyboard();
  void typedEqualsIsTheDoneKey();
  void decimalExponent_data();
  void decimalExponent();
};

void tst_calculator::sequences_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("shown");
  // The product is worked out first: 3*4 = 12, then 2+12 = 14. Strictly from the left it would be
  // 20.
  QTest::newRow("precedence") << "2+3*4="
                              << "14";
  // Two operations wait on different levels: 2*3 = 6, 1-6 = -5, -5-4 = -9.
  QTest::newRow("two levels") << "1-2*3-4="
                              << "-9";
  // 10-3 = 7 and 7-2 = 5; grouped from the right it would be 10-1 = 9.
  QTest::newRow("left to right") << "10-3-2="
                                 << "5";
  // 8/2 = 4 and 4*2 = 8; grouped from the right it would be 8/4 = 2.
  QTest::newRow("multiply and divide") << "8/2*2="
                                       << "8";
  // The second operator takes the place of the first, so this is 2*3.
  QTest::newRow("operator replaced") << "2+*3="
                                     << "6";
  QTest::newRow("zero after the point") << "0.05"
                                        << "0.05";
  QTest::newRow("point first") << ".5"
                               << "0.5";
  // The zero before the point takes one of the ten digits, which leaves nine decimals.
  QTest::newRow("a third") << "1/3="
                           << "0.333333333";
  // Delete takes one character at a time, and the point is one of them: "12.3", "12.", "12", "1".
  QTest::newRow("delete a decimal") << "12.3<"
                                    << "12.";
  QTest::newRow("delete the point") << "12.3<<"
                                    << "12";
  QTest::newRow("delete a digit") << "12.3<<<"
                                  << "1";
  QTest::newRow("leading zeros") << "007"
                                 << "7";
  // Digits past the tenth are dropped, not rounded in.
  QTest::newRow("ten digits at most") << "123456789012"
                                      << "1234567890";
  QTest::newRow("second point ignored") << "1.2.3"
                                        << "1.23";
  QTest::newRow("change of sign") << "5~"
                                  << "-5";
  // After the sign change a digit still goes on the end of the number: 5, -5, -53.
  QTest::newRow("digits of a negative number") << "5~3"
                                               << "-53";
}

void tst_calculator::sequences() {
  QFETCH(QString, keys);
  QFETCH(QString, shown);
  auto c = openCalculator();
  // Clears the starting value first, since typed digits would otherwise go on from it.
  press(c.get(), QStringLiteral("c"));
  press(c.get(), keys);
  QCOMPARE(c->displayText(), shown);
}

void tst_calculator::initialValueIsTyped() {
  auto c = openCalculator(2.5);
  QCOMPARE(c->displayText(), QStringLiteral("2.5"));
  QCOMPARE(c->doneButton()->text(), QStringLiteral("=>"));
  // The starting value behaves like a number still being typed, so 3 goes on its end instead of
  // starting a new number.
  press(c.get(), QStringLiteral("3"));
  QCOMPARE(c->displayText(), QStringLiteral("2.53"));
  QCOMPARE(c->clearButton()->text(), QStringLiteral("C"));
}

void tst_calculator::doneSendsValue() {
  auto c = openCalculator(2.5);
  QSignalSpy finished(c.get(), &viewCalculator::signal_calculatorFinished);
  press(c.get(), QStringLiteral("="));
  QCOMPARE(finished.count(), 1);
  // Argument 0 is the link the calculator was opened with, and argument 2 is the value.
  QCOMPARE(finished.first().at(0).toString(), QStringLiteral("nodex"));
  QCOMPARE(finished.first().at(2).toDouble(), 2.5);
  QVERIFY(!c->isVisible());

  // With an operation pending, "=" evaluates first and a second press sends.
  auto d = openCalculator(1);
  QSignalSpy sent(d.get(), &viewCalculator::signal_calculatorFinished);
  press(d.get(), QStringLiteral("+2"));
  // The button's text tells what the next press does: "=" evaluates, "=>" sends.
  QCOMPARE(d->doneButton()->text(), QStringLiteral("="));
  press(d.get(), QStringLiteral("="));
  QCOMPARE(sent.count(), 0);
  QCOMPARE(d->displayText(), QStringLiteral("3"));
  press(d.get(), QStringLiteral("="));
  QCOMPARE(sent.count(), 1);
  QCOMPARE(sent.first().at(2).toDouble(), 3.0);
}

// The result goes back to the document, which moves the selected nodes.
void tst_calculator::resultMovesTheSelectedNodes() {
  document doc;
  objNode *n1 = doc.nodeModel->createEntity(QStringLiteral("1"));
  objNode *n2 = doc.nodeModel->createEntity(QStringLiteral("2"));
  n1->setX(2.0);
  n2->setX(3.5);
  // Brings the nodes up to date before the calculator is opened on them.
  entityUpdater().flushPendingUpdates();
  doc.selectList({n1, n2});
  // Opened on n2 with its x of 3.5. Both nodes are selected, as the result is meant to move the
  // whole selection.
  std::unique_ptr<viewCalculator> c(
      new viewCalculator(&doc, QStringLiteral("nodex"), doc.nodeModel, n2, 1, 3.5, nullptr));
  c->setAttribute(Qt::WA_DeleteOnClose, false);
  c->show();
  press(c.get(), QStringLiteral("c4="));
  // n2 goes from 3.5 to 4.0, a shift of 0.5, and n1 gets the same shift instead of the same value:
  // 2.0 + 0.5 = 2.5.
  QCOMPARE(n2->coordinates().x(), 4.0);
  QCOMPARE(n1->coordinates().x(), 2.5);
}

// A node placed by its formula: the link shows its position, and the
// calculator starts there; the result puts the node at the value worked out.
void tst_calculator::startsAtTheShownPosition() {
  document doc;
  modelNode *nodes = doc.nodeModel;
  // Writing a name into the first row of the empty table creates the node, which is why it is
  // looked up by name afterwards.
  nodes->setData(nodes->index(0, 0), QStringLiteral("N1"), Qt::EditRole);
  nodes->setData(nodes->index(0, modelNode::columnExpression), QStringLiteral("7, 0, 0"),
                 Qt::EditRole);
  entityUpdater().flushPendingUpdates();
  auto *n1 = static_cast<objNode *>(nodes->findByName(QStringLiteral("N1")));
  QVERIFY(n1);
  QCOMPARE(n1->position().x(), 7.0);
  doc.selectList({n1});
  // The first pass sends the shown value back unchanged and must leave the node at 7, so the
  // second pass starts from 7 as well.
  for (const char *keys : {"=", "c9="}) {
    std::unique_ptr<viewCalculator> c;
    connect(&doc, &document::signal_openCalculator, this,
            [&c, &doc](QString link, modelBaseclass_statics *model, abstractEntity *entity,
                       int column, double value) {
              c.reset(new viewCalculator(&doc, link, model, entity, column, value, nullptr));
            });
    doc.slot_mobileLinkActivated(QStringLiteral("nodex"));
    // The lambda refers to this pass's `c`, so the connection has to go before the pass ends; a
    // second one would also open two calculators.
    disconnect(&doc, &document::signal_openCalculator, this, nullptr);
    QVERIFY(c);
    c->setAttribute(Qt::WA_DeleteOnClose, false);
    c->show();
    const double expected = keys[0] == '=' ? 7.0 : 9.0;
    QCOMPARE(c->displayText(), QStringLiteral("7"));
    press(c.get(), QString::fromLatin1(keys));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(n1->position().x(), expected);
    // The coordinates hold what is added to the formula's 7: 0 after "=", and 9 - 7 = 2 after
    // "c9=".
    QCOMPARE(n1->coordinates().x(), expected - 7.0);
  }
}

void tst_calculator::divisionByZero() {
  auto c = openCalculator();
  QSignalSpy finished(c.get(), &viewCalculator::signal_calculatorFinished);
  press(c.get(), QStringLiteral("1/0="));
  QCOMPARE(c->displayText(), QStringLiteral("Error"));
  QCOMPARE(c->doneButton()->text(), QStringLiteral("="));
  // With an error on display "=" sends nothing, and the window can be used again after a clear.
  press(c.get(), QStringLiteral("="));
  QCOMPARE(finished.count(), 0);
  press(c.get(), QStringLiteral("c"));
  QCOMPARE(c->displayText(), QStringLiteral("0"));
}

void tst_calculator::clearKeys() {
  auto c = openCalculator();
  // The clear key works in two stages, as its text shows: "C" drops the number being typed, and
  // "AC" then drops the pending operation as well.
  press(c.get(), QStringLiteral("c4+5"));
  QCOMPARE(c->clearButton()->text(), QStringLiteral("C"));
  press(c.get(), QStringLiteral("c"));
  QCOMPARE(c->clearButton()->text(), QStringLiteral("AC"));
  // The pending add survived the first clear.
  press(c.get(), QStringLiteral("1="));
  // 4 + 1 = 5: the 5 typed first was cleared, but "4+" was not.
  QCOMPARE(c->displayText(), QStringLiteral("5"));
  // Here the second clear takes "4+" away too, so 1 stands alone.
  press(c.get(), QStringLiteral("4+5cc1="));
  QCOMPARE(c->displayText(), QStringLiteral("1"));
}

void tst_calculator::keyboard() {
  auto c = openCalculator();
  QVERIFY(activate(c.get()));
  QTest::keyClick(c.get(), Qt::Key_Backspace, Qt::ShiftModifier);
  QTest::keyClicks(c.get(), QStringLiteral("6*7"));
  QTest::keyClick(c.get(), Qt::Key_Return);
  QCOMPARE(c->displayText(), QStringLiteral("42"));
  // Shift with minus changes the sign; a plain minus would begin a subtraction.
  QTest::keyClick(c.get(), Qt::Key_Minus, Qt::ShiftModifier);
  QCOMPARE(c->displayText(), QStringLiteral("-42"));
  QTest::keyClick(c.get(), Qt::Key_Escape);
  QVERIFY(!c->isVisible());
}

// A typed "=" is the "=" key: it evaluates, and a second one sends.
void tst_calculator::typedEqualsIsTheDoneKey() {
  auto c = openCalculator();
  QVERIFY(activate(c.get()));
  QSignalSpy finished(c.get(), &viewCalculator::signal_calculatorFinished);
  QTest::keyClicks(c.get(), QStringLiteral("6*7="));
  QCOMPARE(c->displayText(), QStringLiteral("42"));
  QCOMPARE(finished.count(), 0);
  QTest::keyClicks(c.get(), QStringLiteral("="));
  QCOMPARE(finished.count(), 1);
  QCOMPARE(finished.first().at(2).toDouble(), 42.0);
  QVERIFY(!c->isVisible());
}

// The number of decimals to show for x when `count` digits are available in all.
void tst_calculator::decimalExponent_data() {
  QTest::addColumn<double>("x");
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("decimals");
  QTest::newRow("whole") << 14.0 << 10 << 0;
  // Just the decimals the value needs, not the nine there is room for.
  QTest::newRow("one decimal") << 2.5 << 10 << 1;
  QTest::newRow("a third") << 1.0 / 3.0 << 10 << 9;
  // 333.33... has three digits before the point, and 10 - 3 = 7 are left.
  QTest::newRow("large a third") << 1000.0 / 3.0 << 10 << 7;
  // The five whole digits use up the count, so the .5 gets no place.
  QTest::newRow("no room") << 12345.5 << 5 << 0;
}

void tst_calculator::decimalExponent() {
  QFETCH(double, x);
  QFETCH(int, count);
  QFETCH(int, decimals);
  QCOMPARE(viewCalculator::decimalExponent(x, count), decimals);
}

ORMO_TEST(tst_calculator)
#include "tst_calculator.moc"
