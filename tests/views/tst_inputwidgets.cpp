// The reusable field widgets and the drag icons.
#include "ormotest.h"
#include "views_fixture.h"

#include "views/draggablewidget.h"
#include "views/inputwidgets.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QAbstractItemView>
#include <QVBoxLayout>
#include <memory>

// No state is kept in the class: each slot builds the widgets and models it needs, so a case can
// be run by itself. A slot ending in _data fills the rows for the slot of the same name, and the
// column names and types must agree with what that slot fetches.
class tst_inputWidgets : public QObject {
  Q_OBJECT
private slots:
  void comboTextIsCaseSensitive();
  void pickedEntryIsCommitted();
  void tabTakesTheLitEntry();
  void choiceOutlivesReset_data();
  void choiceOutlivesReset();
  void validator_data();
  void validator();
  void spinList_data();
  void spinList();
  void zeroSpinBoxReadsEmptyAsZero();
  void cursorLineEditInsertsAtOldCursor();
  void tableKeepsOneEditorOpen();
  void comboTreeShowsTextAfterColon_data();
  void comboTreeShowsTextAfterColon();
};

void tst_inputWidgets::comboTextIsCaseSensitive() {
  QStringComboBox combo;
  combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
  // Made after the entries are added, so an index change caused by filling the list is not
  // counted.
  QSignalSpy changed(&combo, qOverload<int>(&QComboBox::currentIndexChanged));
  // Setting an undeclared property would merely store a dynamic one, so the index check below is
  // what shows that "text" really drives the choice.
  combo.setProperty("text", QStringLiteral("Beta"));
  QCOMPARE(combo.currentIndex(), 1);
  QCOMPARE(changed.count(), 1);
  combo.setCurrentText(QStringLiteral("Beta")); // the same entry: no notice
  QCOMPARE(changed.count(), 1);
  // "alpha" differs from "Alpha" in case alone. It matches no entry, so the choice is dropped to
  // -1, and that counts as the second change.
  combo.setCurrentText(QStringLiteral("alpha"));
  QCOMPARE(combo.currentIndex(), -1);
  QCOMPARE(changed.count(), 2);
}

void tst_inputWidgets::pickedEntryIsCommitted() {
  QStandardItemModel model(1, 1);
  model.setData(model.index(0, 0), QStringLiteral("Alpha"));
  QWidget window;
  auto *combo = new QStringComboBox(&window);
  combo->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
  auto *other = new QLineEdit(&window);
  other->move(0, 40);
  QDataWidgetMapper mapper;
  mapper.setModel(&model);
  mapper.addMapping(combo, 0);
  // Loads row 0 into the combo. The entries have to be there already, or the text "Alpha" would
  // have nothing to select.
  mapper.toFirst();
  window.show();
  QVERIFY(activate(&window));
  combo->setFocus();
  QCOMPARE(combo->currentText(), QStringLiteral("Alpha"));
  // Picking an entry writes it at once, without leaving the field.
  combo->setCurrentIndex(1);
  // Qt does not emit activated for an index set from code, so the signal is sent by hand to stand
  // for the user's pick.
  emit combo->activated(1);
  QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Beta"));
  // The focus has not moved, so the write above cannot have come from leaving the field.
  QCOMPARE(QApplication::focusWidget(), combo);
}

// In the open list of a combo, the letters typed light an entry; Tab takes
// it, as Return does, closes the list and moves on to the next field.
void tst_inputWidgets::tabTakesTheLitEntry() {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *combo = new QStringComboBox(&window);
  combo->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
  // Starting with nothing chosen lets the checks tell an entry that is lit in the list from one
  // the combo has taken.
  combo->setCurrentIndex(-1);
  auto *next = new QLineEdit(&window);
  layout->addWidget(combo);
  layout->addWidget(next);
  QSignalSpy activated(combo, qOverload<int>(&QComboBox::activated));
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QTest::mouseClick(combo, Qt::LeftButton);
  QTRY_VERIFY(combo->view()->isVisible());
  // The keys go to the list, not to the combo. "ga" fits Gamma alone, so row 2 becomes current in
  // the view while the combo's own index stays at -1.
  QTest::keyClicks(combo->view(), QStringLiteral("ga"));
  QCOMPARE(combo->view()->currentIndex().row(), 2);
  QCOMPARE(combo->currentIndex(), -1); // lit, not yet taken
  QTest::keyClick(combo->view(), Qt::Key_Tab);
  QTRY_VERIFY(!combo->view()->isVisible());
  QCOMPARE(combo->currentText(), QStringLiteral("Gamma"));
  // Taking an entry with Tab must be reported as one pick, not zero and not two.
  QCOMPARE(activated.count(), 1);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(next));
  // Shift+Tab with nothing lit takes nothing and goes back.
  combo->setCurrentIndex(-1);
  activated.clear();
  QTest::mouseClick(combo, Qt::LeftButton);
  QTRY_VERIFY(combo->view()->isVisible());
  // Opening the list may light an entry by itself, so the light is removed to give Shift+Tab an
  // invalid index.
  combo->view()->setCurrentIndex(QModelIndex());
  QTest::keyClick(combo->view(), Qt::Key_Backtab, Qt::ShiftModifier);
  QTRY_VERIFY(!combo->view()->isVisible());
  QCOMPARE(combo->currentIndex(), -1);
  QCOMPARE(activated.count(), 0);
}

void tst_inputWidgets::choiceOutlivesReset_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<int>("indexAfter");
  // Beta moves from row 1 to row 0, so a combo that merely kept its old row number would end on
  // Alpha and fail.
  QTest::newRow("an entry") << "Beta" << 0;
  QTest::newRow("nothing") << "" << -1;
}

// The table behind the combo is reset (rows reordered): the chosen entry
// stays chosen at its new row, and a combo with nothing chosen keeps
// nothing chosen and shows no text.
void tst_inputWidgets::choiceOutlivesReset() {
  QFETCH(QString, chosen);
  QFETCH(int, indexAfter);
  QStringListModel model({QStringLiteral("Alpha"), QStringLiteral("Beta")});
  QStringComboBox combo;
  // An editable combo holds its text in a line edit apart from the index, so text and index can
  // disagree after a reset and both are checked.
  combo.setEditable(true);
  combo.setModel(&model);
  combo.connectModelSignals();
  combo.setCurrentText(chosen);
  QCOMPARE(combo.currentText(), chosen);
  // Replaces the strings in one model reset. The order changes and Gamma is new, so neither the
  // old row nor the old length can be relied on.
  model.setStringList({QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Gamma")});
  QCOMPARE(combo.currentIndex(), indexAfter);
  QCOMPARE(combo.currentText(), chosen);
}

void tst_inputWidgets::validator_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("input");
  QTest::addColumn<int>("state");
  QTest::addColumn<QString>("after");
  const QStringList ab{QStringLiteral("Alpha"), QStringLiteral("Beta")};
  // A whole name in another case is accepted and the input is rewritten to the list's spelling.
  // The prefix rows below keep the text as typed, so the user can go on typing.
  QTest::newRow("other case") << ab << "alpha" << int(QValidator::Acceptable) << "Alpha";
  QTest::newRow("prefix") << ab << "Al" << int(QValidator::Intermediate) << "Al";
  QTest::newRow("prefix other case") << ab << "bE" << int(QValidator::Intermediate) << "bE";
  QTest::newRow("empty") << ab << "" << int(QValidator::Intermediate) << "";
  QTest::newRow("unknown") << ab << "X" << int(QValidator::Invalid) << "X";
  // Empty text counts as the start of a name while there are names. With an empty list it can lead
  // nowhere, so it is Invalid.
  QTest::newRow("empty list") << QStringList() << "" << int(QValidator::Invalid) << "";
}

void tst_inputWidgets::validator() {
  QFETCH(QStringList, names);
  QFETCH(QString, input);
  QFETCH(int, state);
  QFETCH(QString, after);
  validatorStringList v(names);
  int pos = 0;
  // validate takes the input by reference and may change it, which is why the same variable is
  // compared again afterwards.
  QCOMPARE(int(v.validate(input, pos)), state);
  QCOMPARE(input, after);
  QString fixed = QStringLiteral("BETA");
  v.fixup(fixed);
  // fixup ignores case, so "BETA" becomes "Beta". Without a matching name the text is left as it
  // was.
  QCOMPARE(fixed, names.isEmpty() ? QStringLiteral("BETA") : QStringLiteral("Beta"));
}

void tst_inputWidgets::spinList_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("index");
  // The entries are 0.0, 0.5 and 1.0. 0.8 lies 0.2 from 1.0 and 0.3 from 0.5, which gives index 2.
  QTest::newRow("nearest above") << "0.8" << 2;
  QTest::newRow("nearest below") << "0.6" << 1;
  // 0.75 is 0.25 away from both 0.5 and 1.0. The lower index wins, so a later entry must be
  // strictly nearer to replace an earlier one.
  QTest::newRow("tie keeps the earlier") << "0.75" << 1;
  QTest::newRow("below the first") << "-3" << 0;
  QTest::newRow("exact") << "1" << 2;
}

void tst_inputWidgets::spinList() {
  QFETCH(QString, typed);
  QFETCH(int, index);
  // The using lines make the two conversion methods callable from the test and inherit the
  // constructor that takes the list.
  struct probe : widgetSpinList {
    using widgetSpinList::textFromValue;
    using widgetSpinList::valueFromText;
    using widgetSpinList::widgetSpinList;
  } spin(QList<double>{0.0, 0.5, 1.0});
  // The spin box counts indexes, not the listed numbers: three entries give the range 0 to 2.
  spin.setRange(0, 2);
  QCOMPARE(spin.valueFromText(typed), index);
  QCOMPARE(spin.textFromValue(1), QStringLiteral("0.500"));
  // Index 3 is one past the last entry and gives empty text instead of reading outside the list.
  QCOMPARE(spin.textFromValue(3), QString());
}

void tst_inputWidgets::zeroSpinBoxReadsEmptyAsZero() {
  zeroSpinBox spin;
  spin.setRange(-10, 10);
  // Starts away from zero, so the 0 read at the end must come from the emptied field.
  spin.setValue(5);
  spin.show();
  QVERIFY(activate(&spin));
  // Empties the inner line edit directly; Return then makes the spin box interpret the empty text.
  spin.findChild<QLineEdit *>()->clear();
  QTest::keyClick(&spin, Qt::Key_Return);
  QCOMPARE(spin.value(), 0);
  QCOMPARE(spin.text(), QStringLiteral("0"));
}

void tst_inputWidgets::cursorLineEditInsertsAtOldCursor() {
  QWidget window;
  auto *edit = new cursorLineEdit(&window);
  auto *other = new QLineEdit(&window);
  other->move(0, 40);
  window.show();
  QVERIFY(activate(&window));
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("a+b"));
  // After "a+b" the cursor is at 3; two steps left put it at 1, between "a" and "+". That position
  // must be remembered when the focus leaves.
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Left);
  other->setFocus();
  // Moves while the focus is elsewhere do not count.
  edit->setCursorPosition(3);
  // Goes in at the remembered position 1. Using the cursor's present position 3 would give the
  // text "a+bnode"N1"" instead.
  edit->insertAtCursor(QStringLiteral("node\"N1\""));
  QCOMPARE(edit->text(), QStringLiteral("anode\"N1\"+b"));
}

void tst_inputWidgets::tableKeepsOneEditorOpen() {
  QStandardItemModel model(2, 2);
  widgetTableView table(nullptr, true);
  table.setModel(&model);
  table.show();
  QVERIFY(QTest::qWaitForWindowExposed(&table));
  const QModelIndex a = model.index(0, 0), b = model.index(1, 1);
  table.edit(a);
  QVERIFY(table.isPersistentEditorOpen(a));
  table.edit(b);
  // Opening an editor on a second cell has to close the first, or both would stay open as
  // persistent editors.
  QVERIFY(!table.isPersistentEditorOpen(a));
  QVERIFY(table.isPersistentEditorOpen(b));
  // A right click does not select a cell.
  table.setCurrentIndex(QModelIndex());
  // The current index was cleared just before, so a valid one after the click could only come from
  // the click itself.
  const QPoint at = table.visualRect(a).center();
  QTest::mouseClick(table.viewport(), Qt::RightButton, Qt::NoModifier, at);
  QVERIFY(!table.currentIndex().isValid());
}

void tst_inputWidgets::comboTreeShowsTextAfterColon_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  // Besides dropping the prefix, the result loses its leading blanks and the double blank before
  // the last "x" shrinks to one.
  QTest::newRow("group prefix") << "UB:  203 x 133  x 25"
                                << "203 x 133 x 25";
  QTest::newRow("no colon") << "Custom"
                            << "Custom";
  // The text is cut at the first colon, so later colons remain part of what is shown.
  QTest::newRow("second colon kept") << "a:b:c"
                                     << "b:c";
}

void tst_inputWidgets::comboTreeShowsTextAfterColon() {
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QCOMPARE(widgetComboTreeDelegate::shownText(text), shown);
}

class tst_dragIcons : public QObject {
  Q_OBJECT
private slots:
  void payloadBytes();
  void emptyNameIsDisabled();
  void mimeTypes();
};

void tst_dragIcons::payloadBytes() {
  draggableSecTypeWidget icon(QPixmap(4, 4), Qt::LinkAction, Qt::LinkAction, nullptr);
  icon.setItemName(QStringLiteral("AB"));
  // The caller owns the returned mime data, so it is held in a unique_ptr.
  std::unique_ptr<QMimeData> data(icon.makeMimeData(QPoint(3, 4)));
  // Pins the payload for the name AB and the point (3, 4): the name's length in bytes, 2
  // characters of 2 bytes making 4, then its characters, then x and y. Changing the order or width
  // of a field breaks this.
  const QByteArray expected = QByteArray::fromHex("00000004"
                                                  "0041"
                                                  "0042"
                                                  "00000003"
                                                  "00000004");
  QCOMPARE(data->data(QStringLiteral("application/x-ormo-sectype")), expected);
  QCOMPARE(data->text(), QStringLiteral("AB"));
}

void tst_dragIcons::emptyNameIsDisabled() {
  draggableNodeLoadWidget icon(QPixmap(4, 4), Qt::CopyAction, Qt::CopyAction, nullptr);
  QVERIFY(!icon.isEnabled());
  QSignalSpy started(&icon, &draggableWidget::signal_dragStarted);
  icon.show();
  QVERIFY(QTest::qWaitForWindowExposed(&icon));
  QTest::mousePress(&icon, Qt::LeftButton);
  // A press on an icon without a name must not start a drag.
  QCOMPARE(started.count(), 0);
  icon.setItemName(QStringLiteral("L1"));
  QVERIFY(icon.isEnabled());
  // Clearing the name disables the icon again, so the state follows each name change and not just
  // the first.
  icon.setItemName(QString());
  QVERIFY(!icon.isEnabled());
}

void tst_dragIcons::mimeTypes() {
  const QPixmap p(4, 4);
  // The icons have no parent, so the array owns them.
  const std::unique_ptr<draggableWidget> icons[] = {
      std::make_unique<draggableNodeLoadWidget>(p, Qt::CopyAction, Qt::CopyAction, nullptr),
      std::make_unique<draggableMemberLoadWidget>(p, Qt::CopyAction, Qt::CopyAction, nullptr),
      std::make_unique<draggableSettlementWidget>(p, Qt::CopyAction, Qt::CopyAction, nullptr),
      std::make_unique<draggableThermalWidget>(p, Qt::CopyAction, Qt::CopyAction, nullptr),
      std::make_unique<draggableLOFWidget>(p, Qt::CopyAction, Qt::CopyAction, nullptr),
      std::make_unique<draggableDOFnodeWidget>(p, Qt::LinkAction, Qt::LinkAction, nullptr),
      std::make_unique<draggableDOFmemberWidget>(p, Qt::LinkAction, Qt::LinkAction, nullptr),
      std::make_unique<draggableSecTypeWidget>(p, Qt::LinkAction, Qt::LinkAction, nullptr)};
  QStringList types;
  for (const auto &icon : icons)
    types << icon->mimeType();
  // The comparison goes by position: a new icon class needs its type at the same place in both
  // lists.
  QCOMPARE(types, (QStringList{"application/x-ormo-nodeload", "application/x-ormo-memberload",
                               "application/x-ormo-settlement", "application/x-ormo-thermal",
                               "application/x-ormo-lof", "application/x-ormo-dof-node",
                               "application/x-ormo-dof-member", "application/x-ormo-sectype"}));
}

ORMO_TEST(tst_inputWidgets)
ORMO_TEST(tst_dragIcons)
#include "tst_inputwidgets.moc"
