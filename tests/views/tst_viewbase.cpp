// The property window base driven as a user would: the name combo, the
// question for unknown names, the context menu's state and frozen fields.
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "views_fixture.h"

#include "models/sortfilterproxy.h"

#include <QApplication>
#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QMenu>
#include <memory>

namespace {
// Opens the window and waits until it has the keyboard.
bool showActive(QWidget *w) {
  return activate(w);
}

// Types a name into the name combo and leaves the field for x.
void typeName(viewsProbeWindow *w, const QString &name) {
  QLineEdit *line = w->nameField()->lineEdit();
  QTest::mouseClick(line, Qt::LeftButton);
  line->selectAll();
  QTest::keyClicks(line, name);
  // The completion list would take the next click for itself.
  if (QCompleter *completer = line->completer())
    completer->popup()->hide();
  QTest::mouseClick(w->xEdit, Qt::LeftButton);
  QCoreApplication::processEvents();
}
} // namespace

class tst_viewBase : public QObject {
  Q_OBJECT
private slots:
  void emptyModelOpensOnNew();
  void newNameCreatesItem();
  void existingNameInAnyCaseGoesThere();
  void unknownNameAsks_data();
  void unknownNameAsks();
  void libraryItemMenu();
  void frozenValueCarriesOver();
  void typingIntoNewFollowsTheNewItem();
  void deletingFrozenSourceClearsIt();
  void deletingAnotherItemKeepsNew();
  void deleteLeavesFollowingItem();
  void closingWhileTypingANameChangesNothing();
};

void tst_viewBase::emptyModelOpensOnNew() {
  viewsTestModel model;
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  QCOMPARE(shownName(w.get()), QStringLiteral("<new>"));
  QVERIFY(w->inEntryMode());
  QVERIFY(!w->current());
  w->slot_menuAboutToBeShown();
  QVERIFY(!w->insertAction->isEnabled());
  QVERIFY(!w->deleteAction->isEnabled());
  QVERIFY(!w->whereAction->isEnabled());
  QVERIFY(!w->renameMenu->menuAction()->isEnabled());
  // Without a selection submenu the selection commands never light up.
  QVERIFY(!w->selectAction->isEnabled());
}

void tst_viewBase::newNameCreatesItem() {
  viewsTestModel model;
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  scriptedPresenter presenter;
  typeName(w.get(), QStringLiteral("Beam"));
  QCOMPARE(model.count(), 1);
  QVERIFY(model.named(QStringLiteral("Beam")));
  QCOMPARE(w->current(), model.named(QStringLiteral("Beam")));
  QCOMPARE(shownName(w.get()), QStringLiteral("Beam"));
  QVERIFY(presenter.shown.isEmpty());
}

void tst_viewBase::existingNameInAnyCaseGoesThere() {
  viewsTestModel model;
  model.add(QStringLiteral("Alpha"), 1, 2);
  model.add(QStringLiteral("Beta"), 3, 4);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("Alpha"));
  scriptedPresenter presenter;
  typeName(w.get(), QStringLiteral("bETA"));
  QCOMPARE(w->current(), model.named(QStringLiteral("Beta")));
  QCOMPARE(model.count(), 2);
  QVERIFY(presenter.shown.isEmpty());
}

void tst_viewBase::unknownNameAsks_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("current");
  QTest::addColumn<QString>("refusal"); // in place of the question
  QTest::newRow("Create") << int(messagePresenter::answerYes) << QStringLiteral("Q")
                          << QStringList{QStringLiteral("A"), QStringLiteral("Q")}
                          << QStringLiteral("Q") << QString();
  QTest::newRow("Rename") << int(messagePresenter::answerNo) << QStringLiteral("Q")
                          << QStringList{QStringLiteral("Q")} << QStringLiteral("Q") << QString();
  QTest::newRow("Cancel") << int(messagePresenter::answerCancel) << QStringLiteral("Q")
                          << QStringList{QStringLiteral("A")} << QStringLiteral("A") << QString();
  // A name that would not read back the same from a saved file: refused
  // before any question.
  QTest::newRow("Rename to a blank")
      << int(messagePresenter::answerNo) << QStringLiteral(" ") << QStringList{QStringLiteral("A")}
      << QStringLiteral("A") << QStringLiteral("A name cannot be blank.");
}

void tst_viewBase::unknownNameAsks() {
  QFETCH(int, answer);
  QFETCH(QString, typed);
  QFETCH(QStringList, names);
  QFETCH(QString, current);
  QFETCH(QString, refusal);
  viewsTestModel model;
  model.add(QStringLiteral("A"), 1, 2);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("A"));
  QVERIFY(w->current());
  scriptedPresenter presenter;
  presenter.answers << messagePresenter::answer_t(answer);
  typeName(w.get(), typed);
  QStringList messages{QStringLiteral("The name '%1' does not exist. Do you wish to create a new "
                                      "item or to rename the current item?")
                           .arg(typed)};
  if (!refusal.isEmpty())
    messages = QStringList{refusal};
  QCOMPARE(presenter.texts(), messages);
  QStringList have;
  for (abstractEntity *e : model.entityList())
    have << e->name();
  QCOMPARE(have, names);
  QVERIFY(w->current());
  QCOMPARE(w->current()->name(), current);
  QCOMPARE(shownName(w.get()), current);
}

void tst_viewBase::libraryItemMenu() {
  viewsTestModel model;
  viewsTestEntity *lib = model.add(QStringLiteral("Lib"), 1, 2);
  lib->link->flags = QStringLiteral("L");
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->slot_setCurrentIndex(QStringLiteral("Lib"));
  QCOMPARE(w->current(), lib);
  w->slot_menuAboutToBeShown();
  QVERIFY(!w->deleteAction->isEnabled());
  QVERIFY(!w->renameMenu->menuAction()->isEnabled());
  // No document: the items that need one stay off as well.
  QVERIFY(!w->whereAction->isEnabled());
  // Library items cannot be edited in the fields.
  QVERIFY(!w->xEdit->isEnabled());
}

void tst_viewBase::frozenValueCarriesOver() {
  viewsTestModel model;
  model.add(QStringLiteral("A"), 3, 1);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model, true));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("A"));
  QCOMPARE(w->xEdit->text(), QStringLiteral("3"));
  // To "<new>": the frozen x shows there, the free y does not.
  QTest::mouseClick(w->yEdit, Qt::LeftButton);
  QTest::keyClick(w->yEdit, Qt::Key_PageDown, Qt::ShiftModifier);
  QVERIFY(!w->current());
  QCOMPARE(w->xEdit->text(), QStringLiteral("3"));
  QCOMPARE(w->yEdit->text(), QString());
  // Typing y creates the item with the frozen x in it.
  QTest::keyClicks(w->yEdit, QStringLiteral("7"));
  QTest::keyClick(w->yEdit, Qt::Key_Tab);
  QCoreApplication::processEvents();
  QCOMPARE(model.count(), 2);
  auto *made = static_cast<viewsTestEntity *>(model.entityAt(1));
  QCOMPARE(made->x, 3.0);
  QCOMPARE(made->y, 7.0);
  // Tab past the last field went on to a fresh "<new>" row, again with x.
  QTRY_VERIFY(!w->current());
  QCOMPARE(shownName(w.get()), QStringLiteral("<new>"));
  QCOMPARE(w->xEdit->text(), QStringLiteral("3"));
  // The frozen field is skipped by Tab: the focus went to y.
  QCOMPARE(QApplication::focusWidget(), w->yEdit);
}

// A value typed into a field of "<new>" makes an item, announced at its own
// row with "<new>" below it: the window stays with the new item.
void tst_viewBase::typingIntoNewFollowsTheNewItem() {
  viewsTestModel model;
  model.add(QStringLiteral("A"), 3, 1);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  w->itemMapper()->toLast();
  QCOMPARE(shownName(w.get()), QStringLiteral("<new>"));
  QTest::mouseClick(w->xEdit, Qt::LeftButton);
  QTest::keyClicks(w->xEdit, QStringLiteral("5"));
  QTest::mouseClick(w->yEdit, Qt::LeftButton);
  QCoreApplication::processEvents();
  QCOMPARE(model.count(), 2);
  auto *made = static_cast<viewsTestEntity *>(model.entityAt(1));
  QCOMPARE(made->x, 5.0);
  QCOMPARE(w->current(), made);
  QCOMPARE(shownName(w.get()), made->name());
  QCOMPARE(w->xEdit->text(), QStringLiteral("5"));
  // The next value goes into the same item, not into another new one.
  QTest::keyClicks(w->yEdit, QStringLiteral("8"));
  QTest::mouseClick(w->xEdit, Qt::LeftButton);
  QCoreApplication::processEvents();
  QCOMPARE(model.count(), 2);
  QCOMPARE(made->y, 8.0);
}

void tst_viewBase::deletingFrozenSourceClearsIt() {
  viewsTestModel model;
  viewsTestEntity *a = model.add(QStringLiteral("A"), 3, 1);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model, true));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("A"));
  w->itemMapper()->toLast();
  QCOMPARE(w->xEdit->text(), QStringLiteral("3"));
  model.removeRows(model.rowOf(a), 1);
  QTRY_COMPARE(w->xEdit->text(), QString());
  QVERIFY(w->proxy()->frozenCells.isEmpty());
}

// A window on "<new>" stays there when another item goes: the frozen values
// follow the item they came from, and the next value typed makes a new item
// instead of editing the one that moved into the row.
void tst_viewBase::deletingAnotherItemKeepsNew() {
  viewsTestModel model;
  viewsTestEntity *a = model.add(QStringLiteral("A"), 3, 1);
  viewsTestEntity *b = model.add(QStringLiteral("B"), 5, 2);
  model.add(QStringLiteral("C"), 7, 4);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model, true));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("A"));
  w->itemMapper()->toLast();
  QVERIFY(!w->current());
  QCOMPARE(w->xEdit->text(), QStringLiteral("3"));

  // The document deletes in a bulk update, which resets the table.
  model.beginBulkUpdate();
  model.removeRows(model.rowOf(b), 1);
  model.endBulkUpdate(true);
  QTest::qWait(50);
  QVERIFY(!w->current());
  QCOMPARE(shownName(w.get()), QStringLiteral("<new>"));
  QCOMPARE(w->xEdit->text(), QStringLiteral("3"));
  QCOMPARE(w->yEdit->text(), QString());

  // The source goes as well: "<new>" stays, its frozen values cleared.
  model.beginBulkUpdate();
  model.removeRows(model.rowOf(a), 1);
  model.endBulkUpdate(true);
  QTest::qWait(50);
  QVERIFY(!w->current());
  QCOMPARE(shownName(w.get()), QStringLiteral("<new>"));
  QCOMPARE(w->xEdit->text(), QString());
  QVERIFY(w->proxy()->frozenCells.isEmpty());

  QTest::mouseClick(w->yEdit, Qt::LeftButton);
  QTest::keyClicks(w->yEdit, QStringLiteral("9"));
  QTest::keyClick(w->yEdit, Qt::Key_Tab);
  QCoreApplication::processEvents();
  QCOMPARE(model.count(), 2);
  QCOMPARE(model.named(QStringLiteral("C"))->y, 4.0);
}

void tst_viewBase::deleteLeavesFollowingItem() {
  viewsTestModel model;
  model.add(QStringLiteral("A"), 1, 1);
  model.add(QStringLiteral("B"), 2, 2);
  std::unique_ptr<viewsProbeWindow> w(new viewsProbeWindow(&model));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->slot_setCurrentIndex(QStringLiteral("A"));
  w->slot_deleteSelectedItem();
  QCOMPARE(model.count(), 1);
  QCOMPARE(w->current(), model.named(QStringLiteral("B")));
  w->slot_deleteSelectedItem();
  QCOMPARE(model.count(), 0);
  QVERIFY(!w->current());
  QCOMPARE(shownName(w.get()), QStringLiteral("<new>"));
}

// A window closed while its name field holds typed text: the field loses
// the focus on its way out and ends its editing, which must not reach the
// window that is already half gone (nor create the typed item).
void tst_viewBase::closingWhileTypingANameChangesNothing() {
  viewsTestModel model;
  auto w = std::make_unique<viewsProbeWindow>(&model);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QVERIFY(showActive(w.get()));
  scriptedPresenter presenter;
  QLineEdit *line = w->nameField()->lineEdit();
  QTest::mouseClick(line, Qt::LeftButton);
  QTest::keyClicks(line, QStringLiteral("Beam"));
  if (QCompleter *completer = line->completer())
    completer->popup()->hide();
  QVERIFY(line->hasFocus());
  w.reset();
  QCOMPARE(model.count(), 0);
  QVERIFY(presenter.shown.isEmpty());
}

ORMO_TEST(tst_viewBase)
#include "tst_viewbase.moc"
