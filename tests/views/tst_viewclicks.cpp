// Filling fields from clicks in the 3D view, drops on windows, snap filters
// and the reference text of entities in formulas.
#include "ormotest.h"
#include "views_fixture.h"

#include "document/document.h"
#include "views/draggablewidget.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <memory>

// Lets a QVariant hold the type list that signal_worldSetSnapFilter carries. QSignalSpy stores
// signal arguments as QVariants, and value<std::vector<int>>() reads the list back from one.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {
// One entity at (0, 0) and a window over its model, not yet shown. Members are destroyed in
// reverse order, so the window goes before the model it was built on.
struct opened_t {
  viewsTestModel model;
  std::unique_ptr<viewsProbeWindow> window;
  viewsTestEntity *node = nullptr;
  opened_t() {
    node = model.add(QStringLiteral("N1"), 0, 0);
    window.reset(new viewsProbeWindow(&model));
    // The unique_ptr owns the window. If closing also deleted it, the pointer would delete it a
    // second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
  }
};
} // namespace

class tst_viewClicks : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { qRegisterMetaType<std::vector<int>>(); }
  void clickFillsField_data();
  void clickFillsField();
  void clickWithoutFocusIsBad();
  void dragEnterAcceptsOwnFormats_data();
  void dragEnterAcceptsOwnFormats();
  void dropOnlyOnTakingField();
  void snapFilterFollowsFocus();
  void dragIconSetsAndClearsFilter();
  void referenceText_data();
  void referenceText();
};

// "offered" tells whether the click got as far as the window's own objectClickedReference,
// "handled" what the slot reports to its caller. In these rows handled is true exactly where the
// focus moves on from x to y, so a click that was offered but leaves the focus in x reports false.
void tst_viewClicks::clickFillsField_data() {
  QTest::addColumn<int>("buttons");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("hit");
  QTest::addColumn<bool>("voidClicks");
  QTest::addColumn<bool>("clearAdvance");
  QTest::addColumn<bool>("offered");
  QTest::addColumn<bool>("handled");
  QTest::addColumn<QString>("focusAfter");
  // Qt Test wants each streamed value to have exactly the type of its column, so the Qt enums are
  // turned into int here.
  const int left = Qt::LeftButton, right = Qt::RightButton, shift = Qt::ShiftModifier;
  QTest::newRow("left click on an object")
      << left << 0 << true << false << false << true << true << "y";
  QTest::newRow("plain right click: the view's menu")
      << right << 0 << true << false << false << false << false << "x";
  QTest::newRow("modifier keeps focus")
      << left << shift << true << false << false << true << false << "x";
  // clearAdvance makes the probe window set *advance to false while it still takes the click. The
  // field gets its click, yet the focus stays in x and handled is false.
  QTest::newRow("window keeps focus") << left << 0 << true << false << true << true << false << "x";
  // The nearest entity is null and offersEmptyClicks is off, so the click is refused before the
  // window is asked. With the flag on, as in the next row, the same click goes through like one on
  // an object.
  QTest::newRow("empty space refused")
      << left << 0 << false << false << false << false << false << "x";
  QTest::newRow("empty space in a drawing window")
      << left << 0 << false << true << false << true << true << "y";
}

// Calls the slot with hand-made click and hit records, so no 3D view takes part. The probe window
// notes what it was offered, and the focus and the spy show the rest.
void tst_viewClicks::clickFillsField() {
  QFETCH(int, buttons);
  QFETCH(int, modifiers);
  QFETCH(bool, hit);
  QFETCH(bool, voidClicks);
  QFETCH(bool, clearAdvance);
  QFETCH(bool, offered);
  QFETCH(bool, handled);
  QFETCH(QString, focusAfter);
  opened_t o;
  viewsProbeWindow *w = o.window.get();
  w->offersEmptyClicks = voidClicks;
  w->clearAdvance = clearAdvance;
  QVERIFY(activate(w));
  // The slot works on the field that has the focus, so x must get it first. This needs an active
  // window, since QApplication::focusWidget() is null without one.
  QTest::mouseClick(w->xEdit, Qt::LeftButton);
  QSignalSpy bad(w, &viewBaseclass::signal_badClick);
  mouseClicked_t click;
  click.buttons = buttons;
  click.modifiers = modifiers;
  nearestObject_t nearest;
  nearest.entity = hit ? o.node : nullptr;
  bool wasHandled = false;
  w->slot_objectClickedReference(&click, &nearest, &wasHandled);
  QCOMPARE(w->offeredClicks > 0, offered);
  // clickedField stays null when nothing was offered, so it is compared only for offered clicks.
  if (offered)
    QCOMPARE(w->clickedField, static_cast<QWidget *>(w->xEdit));
  QCOMPARE(wasHandled, handled);
  // A click that is not offered gives exactly one bad-click signal. An offered one gives none,
  // even where handled is false.
  QCOMPARE(bad.count(), offered ? 0 : 1);
  QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
}

// Two refusals while x holds the focus: a plain right click on an entity with
// offersPlainRightClicks off, then a null click record. Neither reaches objectClickedReference,
// and each adds one bad-click signal, so the spy counts 1 and then 2.
void tst_viewClicks::clickWithoutFocusIsBad() {
  opened_t o;
  viewsProbeWindow *w = o.window.get();
  w->offersPlainRightClicks = false;
  QVERIFY(activate(w));
  QTest::mouseClick(w->xEdit, Qt::LeftButton);
  QSignalSpy bad(w, &viewBaseclass::signal_badClick);
  mouseClicked_t click;
  click.buttons = Qt::RightButton;
  nearestObject_t nearest;
  nearest.entity = o.node;
  bool handled = false;
  w->slot_objectClickedReference(&click, &nearest, &handled);
  QCOMPARE(bad.count(), 1);
  QCOMPARE(w->offeredClicks, 0);
  // No click record at all.
  w->slot_objectClickedReference(nullptr, &nearest, &handled);
  QCOMPARE(bad.count(), 2);
  QVERIFY(!handled);
}

// Both accepted names begin with application/x-ormo-. The last row differs from the first only in
// letter case and is refused, so the comparison is case sensitive.
void tst_viewClicks::dragEnterAcceptsOwnFormats_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("node load") << "application/x-ormo-nodeload" << true;
  QTest::newRow("section type") << "application/x-ormo-sectype" << true;
  QTest::newRow("plain text") << "text/plain" << false;
  QTest::newRow("other program") << "application/x-other-nodeload" << false;
  QTest::newRow("letter case") << "Application/X-Ormo-nodeload" << false;
}

void tst_viewClicks::dragEnterAcceptsOwnFormats() {
  QFETCH(QString, format);
  QFETCH(bool, accepted);
  opened_t o;
  QMimeData data;
  data.setData(format, QByteArray("x"));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Starts from refused, so a true result can only come from the window's handling of the event.
  enter.setAccepted(false);
  // sendEvent delivers before it returns, so the answer can be read from the local event right
  // after.
  QCoreApplication::sendEvent(o.window.get(), &enter);
  QCOMPARE(enter.isAccepted(), accepted);
}

// The probe's dropOnField takes node loads on x alone. The refusals come first, so droppedOn must
// still be null after the window's own y and a field of another window, and is set only by the
// drop on x.
void tst_viewClicks::dropOnlyOnTakingField() {
  opened_t o;
  viewsProbeWindow *w = o.window.get();
  QMimeData data;
  data.setData(QStringLiteral("application/x-ormo-nodeload"), QByteArray("x"));
  QWidget elsewhere;
  auto *foreignField = new QLineEdit(&elsewhere);
  QVERIFY(!w->dropOnChildField(w->yEdit, &data));
  QVERIFY(!w->dropOnChildField(foreignField, &data));
  QVERIFY(!w->droppedOn);
  QVERIFY(w->dropOnChildField(w->xEdit, &data));
  QCOMPARE(w->droppedOn, static_cast<QWidget *>(w->xEdit));
}

void tst_viewClicks::snapFilterFollowsFocus() {
  opened_t o;
  viewsProbeWindow *w = o.window.get();
  w->addSnapFilter(w->xEdit, 17, 20);
  w->addSnapFilter(w->xEdit, 21); // a second record of the field is never used
  QWidget other;
  auto *otherField = new QLineEdit(&other);
  other.show();
  QVERIFY(activate(w));
  // Puts the focus on y, which has no filter, before the spies exist. The click on x is then a
  // real change of focus, and both counts start at zero.
  QTest::mouseClick(w->yEdit, Qt::LeftButton);
  QSignalSpy set(w, &viewBaseclass::signal_worldSetSnapFilter);
  QSignalSpy cleared(w, &viewBaseclass::signal_worldClearSnapFilter);
  QTest::mouseClick(w->xEdit, Qt::LeftButton);
  QCOMPARE(set.count(), 1);
  // Argument 1 is the list of type codes. It holds 17 and 20 from the first record and not the 21
  // of the second.
  QCOMPARE(set.first().at(1).value<std::vector<int>>(), (std::vector<int>{17, 20}));
  QTest::mouseClick(w->yEdit, Qt::LeftButton);
  QCOMPARE(cleared.count(), 1);
  // Focus leaving for another window changes nothing.
  other.activateWindow();
  // Waits until the other window is really active, so the focus change has been delivered before
  // the counts are read again.
  QVERIFY(activate(&other));
  otherField->setFocus();
  QCOMPARE(set.count(), 1);
  QCOMPARE(cleared.count(), 1);
}

void tst_viewClicks::dragIconSetsAndClearsFilter() {
  opened_t o;
  viewsProbeWindow *w = o.window.get();
  // The window is the parent of both icons and deletes them with itself.
  auto *icon = new draggableNodeLoadWidget(QPixmap(8, 8), Qt::CopyAction, Qt::CopyAction, w);
  auto *bare = new draggableLOFWidget(QPixmap(8, 8), Qt::CopyAction, Qt::CopyAction, w);
  w->addSnapFilter(icon, 17);
  QSignalSpy set(w, &viewBaseclass::signal_worldSetSnapFilter);
  QSignalSpy cleared(w, &viewBaseclass::signal_worldClearSnapFilter);
  // invokeMethod finds the slot by the type names given in Q_ARG, so the argument is named as a
  // pointer to the base class, not to the icon's own class.
  QMetaObject::invokeMethod(w, "slot_dragStarted", Q_ARG(const draggableWidget *, icon));
  QCOMPARE(cleared.count(), 1);
  QCOMPARE(set.count(), 1);
  QCOMPARE(set.first().at(1).value<std::vector<int>>(), std::vector<int>{17});
  // This icon has no filter record. The start of a drag clears the old filter in either case and
  // sets a new one only for an icon with a record, so cleared goes to 2 and set stays at 1.
  QMetaObject::invokeMethod(w, "slot_dragStarted", Q_ARG(const draggableWidget *, bare));
  QCOMPARE(cleared.count(), 2);
  QCOMPARE(set.count(), 1);
  // The filter is cleared at the end of a drag even when nothing took the drop.
  QMetaObject::invokeMethod(w, "slot_dragFinished", Q_ARG(Qt::DropAction, Qt::IgnoreAction));
  QCOMPARE(cleared.count(), 3);
}

// The type code picks the word before the quoted name. The name has a space in it to show that the
// quotes keep it in one piece, and code 19 gives an empty text, without even the name.
void tst_viewClicks::referenceText_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::newRow("node") << 17 << "node\"N 1\"";
  QTest::newRow("member") << 20 << "member\"N 1\"";
  QTest::newRow("node load") << 21 << "nload\"N 1\"";
  QTest::newRow("settlement") << 22 << "settle\"N 1\"";
  QTest::newRow("member load") << 24 << "mload\"N 1\"";
  QTest::newRow("point") << 49 << "point\"N 1\"";
  QTest::newRow("dimension") << 52 << "dim\"N 1\"";
  QTest::newRow("ink") << 55 << "ink\"N 1\"";
  QTest::newRow("DOF has none") << 19 << "";
}

void tst_viewClicks::referenceText() {
  QFETCH(int, type);
  QFETCH(QString, text);
  // A plain abstractEntity with the code is enough here: the word does not depend on the entity's
  // C++ class.
  abstractEntity e(QStringLiteral("N 1"), type);
  QCOMPARE(entityReferenceText(&e), text);
  QCOMPARE(entityReferenceText(nullptr), QString());
}

ORMO_TEST(tst_viewClicks)
#include "tst_viewclicks.moc"
