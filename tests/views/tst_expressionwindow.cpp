// The expression window: what it lists, which cells edit, and references of
// clicked objects inserted into the formula being edited.
#include "ormotest.h"
#include "views_fixture.h"

#include "document/document.h"
#include "expressions/absexpression.h"
#include "models/modelexpression.h"
#include "models/sortfilterproxy.h"
#include "views/inputwidgets.h"
#include "views/viewexpression.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>

class tst_expressionWindow : public QObject {
  Q_OBJECT
private slots:
  // Closing a window stores its geometry: keep that away from the user's settings.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void titleAndColumns();
  void listsOnlyVisibleRows();
  void cellFlags();
  void clickInsertsReferenceAtCursor();
  void clickWithoutEditorInsertsNothing();
  void clockButtonSwitchesTheClock();
};

namespace {
// The window is returned unshown; a test that needs focus activates it. The unique_ptr deletes it,
// so closing must not.
std::unique_ptr<viewExpression> openWindow(document &doc) {
  std::unique_ptr<viewExpression> w(new viewExpression(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  return w;
}

// Reads column 0 through the proxy, so a position in this list is also a proxy row. The other
// tests find a row by name this way instead of relying on the order of creation.
QStringList shownNames(viewExpression *w) {
  QStringList names;
  sortFilterProxy *p = w->expressionProxy();
  for (int r = 0; r < p->rowCount(); ++r)
    names << p->index(r, 0).data().toString();
  return names;
}
} // namespace

void tst_expressionWindow::titleAndColumns() {
  document doc;
  doc.fileTitle = QStringLiteral("frame.ormo");
  auto w = openWindow(doc);
  QCOMPARE(w->windowTitle(), QStringLiteral("Expressions (frame.ormo) - ORMO"));
  QCOMPARE(w->settingsGroup(), QStringLiteral("expression"));
  // The column exists in the model but is kept out of the user's sight.
  QVERIFY(w->tableView()->isColumnHidden(modelExpression::columnEditValue));
  QVERIFY(!w->tableView()->verticalHeader()->isVisible());
}

void tst_expressionWindow::listsOnlyVisibleRows() {
  document doc;
  doc.expressionModel->createEntity(QStringLiteral("shown"));
  doc.expressionModel->createEntity(QStringLiteral("hidden"))->link->flags = QStringLiteral("V");
  doc.expressionModel->createEntity(QStringLiteral("used"))->link->flags = QStringLiteral("U");
  auto w = openWindow(doc);
  const QStringList names = shownNames(w.get());
  QVERIFY(names.contains(QStringLiteral("shown")));
  QVERIFY(names.contains(QStringLiteral("used")));
  QVERIFY(!names.contains(QStringLiteral("hidden")));
  QVERIFY(!names.contains(QStringLiteral("<none>")));
}

void tst_expressionWindow::cellFlags() {
  document doc;
  doc.expressionModel->createEntity(QStringLiteral("a"));
  // The "L" flag takes away every item flag, so such a row can be neither edited nor selected.
  doc.expressionModel->createEntity(QStringLiteral("lib"))->link->flags = QStringLiteral("L");
  auto w = openWindow(doc);
  sortFilterProxy *p = w->expressionProxy();
  const int a = shownNames(w.get()).indexOf(QStringLiteral("a"));
  const int lib = shownNames(w.get()).indexOf(QStringLiteral("lib"));
  // Name and formula, columns 0 and 1, can be edited; column 2 can be selected but not edited.
  QVERIFY(p->flags(p->index(a, 0)) & Qt::ItemIsEditable);
  QVERIFY(p->flags(p->index(a, 1)) & Qt::ItemIsEditable);
  QVERIFY(!(p->flags(p->index(a, 2)) & Qt::ItemIsEditable));
  QVERIFY(p->flags(p->index(a, 2)) & Qt::ItemIsSelectable);
  for (int c = 0; c < 3; ++c)
    QCOMPARE(int(p->flags(p->index(lib, c))), 0);
}

void tst_expressionWindow::clickInsertsReferenceAtCursor() {
  document doc;
  doc.expressionModel->createEntity(QStringLiteral("a"));
  // A bare entity on the stack is enough, since the inserted reference is built from its type and
  // name: type 17 with the name N7 gives node"N7". It is not part of the document.
  abstractEntity node(QStringLiteral("N7"), 17);
  auto w = openWindow(doc);
  // The reference goes into the editor that has the focus, and focus needs an active window.
  QVERIFY(activate(w.get()));
  widgetTableView *table = w->tableView();
  const int row = shownNames(w.get()).indexOf(QStringLiteral("a"));
  const QModelIndex cell = w->expressionProxy()->index(row, 1);
  table->setCurrentIndex(cell);
  table->edit(cell);
  // The editor is asked for by its cell first; if the table gives none there, any line edit inside
  // the table is taken.
  auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(cell));
  if (!editor)
    editor = table->findChild<QLineEdit *>();
  QVERIFY(editor);
  editor->setFocus();
  editor->clear();
  QTest::keyClicks(editor, QStringLiteral("2*+1"));
  // Two steps left from the end of "2*+1" put the cursor between the star and the plus, so the
  // result shows whether the text goes in at the cursor or at the end.
  QTest::keyClick(editor, Qt::Key_Left);
  QTest::keyClick(editor, Qt::Key_Left);
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  nearestObject_t nearest;
  nearest.entity = &node;
  bool handled = false;
  w->slot_objectClickedReference(&click, &nearest, &handled);
  QCOMPARE(editor->text(), QStringLiteral("2*node\"N7\"+1"));
  // The window keeps the focus in the formula.
  QVERIFY(!handled);
  QCOMPARE(QApplication::focusWidget(), editor);
  // A pick with its own text inserts that text instead.
  nearest.text = QStringLiteral("point:l(x)");
  // The entity is still set in the pick, so this shows that the pick's own text wins over a
  // reference made from the entity. It goes in at position 0, in front of the whole formula.
  editor->setCursorPosition(0);
  w->slot_objectClickedReference(&click, &nearest, &handled);
  QCOMPARE(editor->text(), QStringLiteral("point:l(x)2*node\"N7\"+1"));
}

void tst_expressionWindow::clickWithoutEditorInsertsNothing() {
  document doc;
  abstractEntity point(QStringLiteral("P1"), 49);
  auto w = openWindow(doc);
  mouseClicked_t click;
  nearestObject_t nearest;
  nearest.entity = &point;
  // Starts as true so that the check below can see the call clear it. With no cell being edited,
  // the click is refused and the focus does not move on.
  bool advance = true;
  QVERIFY(!w->objectClickedReference(w->tableView(), &click, &nearest, &advance));
  QVERIFY(!advance);
}

// The button starts the document's clock and asks it to stop; its label
// follows the clock's signals, so it changes only when the clock stops.
void tst_expressionWindow::clockButtonSwitchesTheClock() {
  document doc;
  auto w = openWindow(doc);
  QPushButton *button = w->findChild<QPushButton *>(QStringLiteral("clockButton"));
  QVERIFY(button);
  QCOMPARE(button->text(), QStringLiteral("Start clock"));
  // The clock runs as soon as the click returns, and the label has already changed with it.
  button->click();
  QVERIFY(doc.clockRunning);
  QCOMPARE(button->text(), QStringLiteral("Stop clock"));
  button->click();
  // The second click just records the request, so the label still offers to stop.
  QVERIFY(doc.clockStopRequest);
  QCOMPARE(button->text(), QStringLiteral("Stop clock"));
  // Runs one clock step directly instead of waiting for a timer. That step meets the stop request
  // and ends the clock, which changes the label back.
  QVERIFY(QMetaObject::invokeMethod(&doc, "slot_runTimeExpression", Qt::DirectConnection));
  QVERIFY(!doc.clockRunning);
  QCOMPARE(button->text(), QStringLiteral("Start clock"));
}

ORMO_TEST(tst_expressionWindow)
#include "tst_expressionwindow.moc"
