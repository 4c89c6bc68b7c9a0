// Keyboard rules of property windows: Tab, Shift+Tab, Return, PageUp and
// PageDown move between fields and items; every move commits the field.
#include "ormotest.h"
#include "views_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <memory>

// Every test builds its own model and window and sends real key events to the fields, so commits
// and focus changes take the same path as for a user.
class tst_viewKeys : public QObject {
  Q_OBJECT
private slots:
  void moves_data();
  void moves();
  void tabInNewItemGoesToFreshNew();
  void pageKeysCommitTheField();
};

// Each row starts in one field of one of the items A, B and C, presses one key and names the item
// and field where the focus must end. An empty toItem stands for the blank row.
void tst_viewKeys::moves_data() {
  QTest::addColumn<bool>("wrap");
  QTest::addColumn<QString>("fromItem"); // empty: "<new>"
  QTest::addColumn<QString>("fromField");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("toItem");
  QTest::addColumn<QString>("toField");
  // Kept as int because the columns are int and Qt Test does not convert streamed values.
  const int none = Qt::NoModifier;
  const int shift = Qt::ShiftModifier;
  QTest::newRow("Tab to the next field") << true << "A"
                                         << "x" << int(Qt::Key_Tab) << none << "A"
                                         << "y";
  QTest::newRow("Return to the next field") << true << "A"
                                            << "x" << int(Qt::Key_Return) << none << "A"
                                            << "y";
  QTest::newRow("Tab past the last field") << true << "A"
                                           << "y" << int(Qt::Key_Tab) << none << "B"
                                           << "x";
  // Going back past the first field lands in the last field of the previous item, from x of B to y
  // of A, and not in its first.
  QTest::newRow("Shift+Tab past the first field") << true << "B"
                                                  << "x" << int(Qt::Key_Tab) << shift << "A"
                                                  << "y";
  // Qt commonly reports Shift+Tab as Key_Backtab. Here it comes without the Shift modifier, so the
  // key alone must mean backwards.
  QTest::newRow("Backtab past the first field") << true << "B"
                                                << "x" << int(Qt::Key_Backtab) << none << "A"
                                                << "y";
  // With wrapping off, the last field leads back to the first of the same item: from y of A to x
  // of A, where the wrapping window goes to x of B.
  QTest::newRow("no wrap: Tab cycles in the item") << false << "A"
                                                   << "y" << int(Qt::Key_Tab) << none << "A"
                                                   << "x";
  QTest::newRow("no wrap: Shift+Tab cycles in the item") << false << "B"
                                                         << "x" << int(Qt::Key_Tab) << shift << "B"
                                                         << "y";
  QTest::newRow("Shift+Return stays") << true << "A"
                                      << "x" << int(Qt::Key_Return) << shift << "A"
                                      << "x";
  // The page keys change the item and keep the field, so y of A leads to y of B. With Shift they
  // go to the ends of the list: the blank row below, the first item above.
  QTest::newRow("PageDown") << true << "A"
                            << "y" << int(Qt::Key_PageDown) << none << "B"
                            << "y";
  QTest::newRow("PageUp") << true << "C"
                          << "x" << int(Qt::Key_PageUp) << none << "B"
                          << "x";
  QTest::newRow("Shift+PageDown to <new>") << true << "A"
                                           << "x" << int(Qt::Key_PageDown) << shift << ""
                                           << "x";
  QTest::newRow("Shift+PageUp to the first") << true << "C"
                                             << "x" << int(Qt::Key_PageUp) << shift << "A"
                                             << "x";
}

// Starts from a click in the field, sends one key and then checks the name shown, the current
// entity and the focus, which could each go wrong without the others.
void tst_viewKeys::moves() {
  QFETCH(bool, wrap);
  QFETCH(QString, fromItem);
  QFETCH(QString, fromField);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, toItem);
  QFETCH(QString, toField);
  viewsTestModel model;
  model.add(QStringLiteral("A"), 1, 1);
  model.add(QStringLiteral("B"), 2, 2);
  model.add(QStringLiteral("C"), 3, 3);
  // The false leaves x unfrozen; wrap comes from the row.
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model, false, wrap));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(activate(w.get()));
  w->slot_setCurrentIndex(fromItem);
  QLineEdit *from = fromField == QLatin1String("x") ? w->xEdit : w->yEdit;
  QTest::mouseClick(from, Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), from);
  QTest::keyClick(from, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // Runs work that the key press may have posted before the results are read.
  QCoreApplication::processEvents();
  const QString shown = toItem.isEmpty() ? QStringLiteral("<new>") : toItem;
  QCOMPARE(shownName(w.get()), shown);
  // On the blank row current() is null. The empty string used then equals the empty toItem of that
  // row.
  QCOMPARE(w->current() ? w->current()->name() : QString(), toItem);
  // Stops the test here if nothing has the focus, since the next line uses the pointer.
  QVERIFY(QApplication::focusWidget());
  QCOMPARE(QApplication::focusWidget()->objectName(), toField);
}

// Types a whole new item: 5 in x, Tab, 6 in y, Tab. The first Tab creates the entity, the second
// passes the last field and opens another blank row.
void tst_viewKeys::tabInNewItemGoesToFreshNew() {
  viewsTestModel model;
  model.add(QStringLiteral("A"), 1, 1);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(activate(w.get()));
  // No item was chosen, so the window must have opened on the blank row. Otherwise the typing
  // below would change A.
  QVERIFY(w->inEntryMode());
  QTest::mouseClick(w->xEdit, Qt::LeftButton);
  QTest::keyClicks(w->xEdit, QStringLiteral("5"));
  QTest::keyClick(w->xEdit, Qt::Key_Tab);
  QCOMPARE(model.count(), 2); // leaving x created the item
  QTest::keyClicks(w->yEdit, QStringLiteral("6"));
  QTest::keyClick(w->yEdit, Qt::Key_Tab);
  QCoreApplication::processEvents();
  // A has index 0, so the new entity is at 1. Both numbers must be found in it, which shows that y
  // was written to the entity made on leaving x.
  auto *made = static_cast<viewsTestEntity *>(model.entityAt(1));
  QCOMPARE(made->x, 5.0);
  QCOMPARE(made->y, 6.0);
  // A fresh "<new>" row, not the first item.
  QVERIFY(!w->current());
  QCOMPARE(shownName(w.get()), QStringLiteral("<new>"));
  QCOMPARE(QApplication::focusWidget(), w->xEdit);
}

void tst_viewKeys::pageKeysCommitTheField() {
  viewsTestModel model;
  model.add(QStringLiteral("A"), 1, 1);
  model.add(QStringLiteral("B"), 2, 2);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(activate(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("A"));
  QTest::mouseClick(w->xEdit, Qt::LeftButton);
  // The typed 9 must replace the 1 already in the field. Without the selection it would be added
  // to it, giving 19 or 91.
  w->xEdit->selectAll();
  QTest::keyClicks(w->xEdit, QStringLiteral("9"));
  QTest::keyClick(w->xEdit, Qt::Key_PageDown);
  // Read from the entity and not from the field, which shows B by now. The 9 must have been stored
  // in A before the window moved on.
  QCOMPARE(model.named(QStringLiteral("A"))->x, 9.0);
  QCOMPARE(w->current(), model.named(QStringLiteral("B")));
}

ORMO_TEST(tst_viewKeys)
#include "tst_viewkeys.moc"
