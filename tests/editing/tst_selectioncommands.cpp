// The selection window's Transreplicate and quick-flip commands: every field
// message for its condition, the two questions, the engine's results, and
// success told only when something was moved or copied.
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "editing/viewselection.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "expressions/absexpression.h"
#include "models/modelexpression.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "scriptedpresenter.h"
#include "views/inputwidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <memory>

// Drives the real selection window against a small document and checks both what the user is told
// and what happens to the entities. A test builds a fixture, selects entities, picks pages, types
// into fields and presses the command. It then compares the texts held by the scripted presenter
// with computed positions, entity counts or the undo state. Questions are answered from a list set
// before the click, and the shown messages are cleared between steps so that a comparison sees one
// command alone. The metatype declaration lets vector3 be a column of the data tables.
Q_DECLARE_METATYPE(vector3)

namespace {
// The member order matters: the initialisers of the nodes and the member use the document and the
// group, so those must come first. The window holds a pointer to the document and is declared
// last, so it is destroyed before it.
struct fixture_t {
  scriptedPresenter presenter;
  document doc;
  groupGroup *g = doc.groupModel->createEntity("G");
  objNode *a = node("A", vector3(0, 0, 0));
  objNode *b = node("B", vector3(2, 0, 0));
  objMember *m = member("M1", a, b);
  std::unique_ptr<viewSelection> window;

  fixture_t() {
    // V is the one variable that exists. Rows naming W rely on it being absent, while the
    // parametric move row needs V to be found so that only the move itself is refused.
    absExpression *v = doc.expressionModel->createEntity("V");
    v->setFormula("{1,0,0}");
    entityUpdater().flushPendingUpdates();
    window = std::make_unique<viewSelection>(&doc, nullptr, nullptr, Qt::Dialog);
  }
  objNode *node(const QString &name, const vector3 &at) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(at);
    n->joinGroup(g);
    return n;
  }
  objMember *member(const QString &name, objNode *from, objNode *to) {
    objMember *mm = doc.memberModel->createEntity(name);
    mm->setNodeA(from);
    mm->setNodeB(to);
    mm->joinGroup(g);
    return mm;
  }
  // Fields by short key: "dX", "pivot2", "scaleY", ...
  void set(const QString &key, const QString &value) {
    // The maps are rebuilt on each call from the current window's widgets. A key found in neither
    // map makes the final at() throw, so a misspelt key stops the test instead of being ignored.
    viewSelection &w = *window;
    const std::map<QString, QLineEdit *> edits{{"dX", w.offsetX},
                                               {"dY", w.offsetY},
                                               {"dZ", w.offsetZ},
                                               {"distance", w.slideDistance},
                                               {"angle0", w.axisAngle[0]},
                                               {"angle2", w.axisAngle[2]},
                                               {"memberAngle", w.memberAxisAngle},
                                               {"scaleX", w.scaleFactorX},
                                               {"scaleY", w.scaleFactorY},
                                               {"scaleZ", w.scaleFactorZ}};
    // Combo boxes are given edit text, not an index, so names that are not in the list can be
    // entered just as a user might type them.
    const std::map<QString, QComboBox *> combos{{"from", w.nodeToNodeFrom},
                                                {"to", w.nodeToNodeTo},
                                                {"move", w.slideNode},
                                                {"slideFrom", w.slideFromNode},
                                                {"variable", w.translateVariable},
                                                {"pivot0", w.axisPivot[0]},
                                                {"pivot2", w.axisPivot[2]},
                                                {"memberPivot", w.memberAxisPivot},
                                                {"member", w.memberAxisMember},
                                                {"pmVariable", w.axisVariable[0]},
                                                {"pmPivot", w.axisVariablePivot[0]},
                                                {"scalePivot", w.scalePivot},
                                                {"flip0", w.flipPivot[0]},
                                                {"flip1", w.flipPivot[1]}};
    if (edits.count(key))
      edits.at(key)->setText(value);
    else
      combos.at(key)->setEditText(value);
  }
  // Page 0 applies nothing. Translation pages 1 to 4 are offset, node to node, slide and variable;
  // rotation pages 1 and 3 read axis fields 0 and 2, page 4 a member and page 5 a variable; scale
  // page 1 holds the factors.
  void pages(int translate, int rotate, int scale) {
    window->translateMethod->setCurrentIndex(translate);
    window->rotateMethod->setCurrentIndex(rotate);
    window->scaleMethod->setCurrentIndex(scale);
  }
  void copies(int n) {
    // A spin box signals only a real change, so setting n when it already holds n would count as
    // untouched. Going through n + 1 forces one: copies(0) on a box at 0 gives 1, then 0. This
    // needs n + 1 to lie within the box's range.
    window->copiesSpin->setValue(n + 1);
    window->copiesSpin->setValue(n);
  }
  void transreplicate() {
    auto *button = window->findChild<QPushButton *>(QString(), Qt::FindChildrenRecursively);
    // The button is recognised by its label, so changing that text in the window means changing it
    // here too.
    for (QPushButton *p : window->findChildren<QPushButton *>())
      if (p->text() == QLatin1String("Transreplicate"))
        button = p;
    QTest::mouseClick(button, Qt::LeftButton);
    // Pending updates are run here so that callers can compare computed positions straight after
    // the click.
    entityUpdater().flushPendingUpdates();
  }
};
} // namespace

class tst_selectionCommands : public QObject {
  Q_OBJECT
private slots:
  void textToNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    // Empty and blank text read as a valid 0, which is why an empty offset field is later reported
    // as too small and not as an invalid value.
    QTest::newRow("empty") << "" << true << 0.0;
    QTest::newRow("blanks") << "   " << true << 0.0;
    QTest::newRow("number") << "2.5" << true << 2.5;
    QTest::newRow("exponent") << "-1e3" << true << -1000.0;
    QTest::newRow("comma") << "2,5" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
  }
  void textToNumber() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // The flag starts as the opposite of the expected result, so the check fails if the function
    // leaves it unwritten on either path.
    bool read = !ok;
    // The :: is required: inside this class the plain name means the test slot, which hides the
    // function under test.
    QCOMPARE(::textToNumber(text, &read), value);
    QCOMPARE(read, ok);
    QCOMPARE(::textToNumber(text, nullptr), value);
  }

  // Each field message for its condition, alone: one fault, one box, with
  // no question about the copies after it (-1: the number left untouched);
  // nothing moves.
  void fieldMessages_data() {
    QTest::addColumn<int>("translate");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("messages");
    const QString none = "No transreplication specified";
    // The copy count comes last so that it can default to 0, a move, but it is streamed before the
    // messages because values must follow the order of the columns.
    auto row = [&](const char *name, int t, int r, int s, const QStringList &fields,
                   const QStringList &messages, int copies = 0) {
      QTest::newRow(name) << t << r << s << fields << copies << messages;
    };
    row("offset not a number", 1, 0, 0, {"dX=1", "dY=abc"},
        {"Invalid value in translation offset"});
    row("empty offset", 1, 0, 0, {"dX=", "dY=", "dZ="}, {"Translation offset is too small"});
    // Neither value is 0 as typed, but at four decimals 0.00004 becomes 0.0000, so the offset is
    // judged after rounding.
    row("offset rounds to 0", 1, 0, 0, {"dX=0.00004", "dY=-0.00004", "dZ=0"},
        {"Translation offset is too small"});
    row("same node twice", 2, 0, 0, {"from=A", "to=a"}, {"Invalid node for translation"});
    row("unknown node", 2, 0, 0, {"from=A", "to=Q"}, {"Invalid node for translation"});
    row("slide by 0", 3, 0, 0, {"distance=0", "move=B", "slideFrom=A"},
        {"Invalid value in translation distance"});
    // A node and itself give no direction to slide along, so this is a fault of the node although
    // the distance is valid.
    row("slide from itself", 3, 0, 0, {"distance=1", "move=B", "slideFrom=B"},
        {"Invalid node for translation"});
    row("unknown variable", 4, 0, 0, {"variable=W"}, {"Invalid variable for translation"}, 1);
    // The variable exists and the copy count is 0, so the refusal comes from moving alone. The row
    // above asks for one copy to keep this message out of its way.
    row("parametric move", 4, 0, 0, {"variable=V"},
        {"Parametric transreplication only possible when copying, not moving"});
    row("angle not a number", 0, 1, 0, {"angle0=x", "pivot0=A"},
        {"Invalid value in rotation angle"});
    row("unknown pivot", 0, 3, 0, {"angle2=10", "pivot2=Q"}, {"Invalid node to rotate around"});
    row("unknown member", 0, 4, 0, {"memberAngle=10", "memberPivot=A", "member=Q"},
        {"Invalid member to rotate around"});
    row("unknown rotation variable", 0, 5, 0, {"pmVariable=W", "pmPivot=A"},
        {"Invalid value in rotation angle"});
    // The empty scaleY counts as 0 like the other two, so all three factors are 0.
    row("all factors 0", 0, 0, 1, {"scaleX=0", "scaleY=", "scaleZ=0", "scalePivot=A"},
        {"Invalid value in scaling factors"});
    row("unknown scale pivot", 0, 0, 1, {"scaleX=2", "scalePivot=Q"},
        {"Invalid node for scale origin"});
    row("nothing chosen", 0, 0, 0, {}, {none});
    row("nothing chosen, copies untouched", 0, 0, 0, {}, {none}, -1);
    row("typo, copies untouched", 1, 0, 0, {"dX=1", "dY=1..5"},
        {"Invalid value in translation offset"}, -1);
    // Translation, rotation and scale all hold bad text, yet only the translation message is
    // expected: the first fault ends the checking.
    row("two parts wrong", 1, 1, 1, {"dX=abc", "angle0=x", "scaleX=x", "scalePivot=A"},
        {"Invalid value in translation offset"});
  }
  void fieldMessages() {
    QFETCH(int, translate);
    QFETCH(int, rotate);
    QFETCH(int, scale);
    QFETCH(QStringList, fields);
    QFETCH(int, copies);
    QFETCH(QStringList, messages);
    fixture_t f;
    f.doc.selectList({f.a, f.b, f.m});
    // With the undo history emptied here, canUndo() being false at the end shows that the refused
    // command recorded nothing.
    f.doc.clearUndo();
    f.pages(translate, rotate, scale);
    // The key is the part before the first '=' and the value is all that follows, so "dX=" enters
    // an empty string.
    for (const QString &field : fields)
      f.set(field.section('=', 0, 0), field.section('=', 1));
    if (copies >= 0)
      f.copies(copies);
    f.transreplicate();
    // The whole list is compared, so a second message or a question about the copies would fail
    // the row as well.
    QCOMPARE(f.presenter.texts(), messages);
    QCOMPARE(f.presenter.shown.last().kind, messagePresenter::warning);
    QVERIFY(!f.doc.canUndo());
    QCOMPARE(f.b->computedPosition(), vector3(2, 0, 0));
  }

  void moves_data() {
    QTest::addColumn<int>("translate");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<vector3>("b");
    // B starts at (2, 0, 0). The offset 1.23456 is rounded to 1.2346, giving x = 3.2346; the empty
    // dY adds 0 and dZ takes z to -1.
    QTest::newRow("by offset") << 1 << QStringList{"dX=1.23456", "dY=", "dZ=-1"}
                               << vector3(3.2346, 0, -1);
    // The offset is C minus A, (0, 0, 3), added to B at (2, 0, 0).
    QTest::newRow("node to node") << 2 << QStringList{"from=A", "to=C"} << vector3(2, 0, 3);
    // The distance is measured from A, not added to B's present place: 5 puts B at x = 5, not 7.
    // In the next row -1 carries it past A to x = -1.
    QTest::newRow("slide") << 3 << QStringList{"distance=5", "move=B", "slideFrom=A"}
                           << vector3(5, 0, 0);
    QTest::newRow("slide backwards")
        << 3 << QStringList{"distance=-1", "move=B", "slideFrom=A"} << vector3(-1, 0, 0);
  }
  void moves() {
    QFETCH(int, translate);
    QFETCH(QStringList, fields);
    QFETCH(vector3, b);
    fixture_t f;
    f.node("C", vector3(0, 0, 3));
    // Only B is selected, so A has to stay at the origin even where the command names it as a
    // reference.
    f.doc.select(f.b);
    f.pages(translate, 0, 0);
    for (const QString &field : fields)
      f.set(field.section('=', 0, 0), field.section('=', 1));
    f.copies(0);
    f.transreplicate();
    QCOMPARE(f.presenter.texts(), QStringList{"Transreplication finished"});
    QCOMPARE(f.presenter.shown[0].kind, messagePresenter::information);
    QVERIFY((f.b->computedPosition() - b).length() < 1e-9);
    QCOMPARE(f.a->computedPosition(), vector3(0, 0, 0));
    QCOMPARE(f.presenter.cursorDepth, 0);
  }

  // Asked while the spin box is untouched since the last use; a change,
  // even back to the same number, spares the question once.
  void copiesQuestion() {
    fixture_t f;
    f.doc.select(f.b);
    f.pages(1, 0, 0);
    f.set("dX", "1");
    const QString question = "The number of copies has not been changed (it is 0)<br>Do you wish "
                             "to proceed with this number?";
    f.presenter.answers = {messagePresenter::answerCancel};
    f.transreplicate();
    QCOMPARE(f.presenter.texts(), QStringList{question});
    QCOMPARE(f.presenter.shown[0].kind, messagePresenter::question);
    QCOMPARE(f.b->computedPosition(), vector3(2, 0, 0));
    f.presenter.shown.clear();
    f.presenter.answers = {messagePresenter::answerYes};
    f.transreplicate();
    QCOMPARE(f.presenter.texts(), (QStringList{question, "Transreplication finished"}));
    QCOMPARE(f.b->computedPosition(), vector3(3, 0, 0));
    f.presenter.shown.clear();
    // A Yes is not remembered: the next run asks again. That run also moves B, from x = 3 to 4,
    // which is why the last check expects 5.
    f.presenter.answers = {messagePresenter::answerYes};
    f.transreplicate();
    QCOMPARE(f.presenter.texts().first(), question);
    f.presenter.shown.clear();
    // Setting the same number again counts as a change, so no answer is scripted for the run that
    // follows.
    f.copies(0);
    f.transreplicate();
    QCOMPARE(f.presenter.texts(), QStringList{"Transreplication finished"});
    QCOMPARE(f.b->computedPosition(), vector3(5, 0, 0));
  }

  void unselectedLoadsQuestion() {
    fixture_t f;
    objNodeLoad *p = f.doc.nodeLoadModel->createEntity("P");
    p->setNode(f.a);
    // The load P on A is left out of the selection, which is the condition for the question.
    f.doc.selectList({f.a, f.b, f.m});
    f.pages(1, 0, 0);
    f.set("dZ", "1");
    f.copies(1);
    const QString question = "You are copying nodes or members upon which there are unselected "
                             "loads. Do you wish to proceed without copying those loads?";
    f.presenter.answers = {messagePresenter::answerCancel};
    f.transreplicate();
    QCOMPARE(f.presenter.texts(), QStringList{question});
    QCOMPARE(f.doc.nodeModel->count(), 2);
    f.presenter.shown.clear();
    // The spin box is touched again so that the loads question is the only one asked in this run.
    f.copies(1);
    f.presenter.answers = {messagePresenter::answerYes};
    f.transreplicate();
    QCOMPARE(f.presenter.texts(), (QStringList{question, "Transreplication finished"}));
    // Two nodes become four and one member becomes two, while the load count stays at 1 because P
    // was not copied.
    QCOMPARE(f.doc.nodeModel->count(), 4);
    QCOMPARE(f.doc.memberModel->count(), 2);
    QCOMPARE(f.doc.nodeLoadModel->count(), 1);
  }

  // A refusal or nothing to act on never ends in a success message.
  void successOnlyWhenDone() {
    fixture_t f;
    f.doc.select(f.m); // a copy needs the end nodes too
    f.doc.clearUndo();
    f.pages(1, 0, 0);
    f.set("dZ", "1");
    f.copies(1);
    f.transreplicate();
    QCOMPARE(f.presenter.shown.size(), 1);
    QVERIFY(f.presenter.texts()[0].startsWith("Copy-transreplication cannot be performed"));
    f.presenter.shown.clear();
    QVERIFY(!f.doc.canUndo());
    f.doc.clearSelection();
    f.doc.clearUndo();
    // With 0 copies and an empty selection this is a move of nothing, a different path from the
    // refused copy above.
    f.copies(0);
    f.transreplicate();
    QCOMPARE(f.presenter.texts(),
             QStringList{"No action has been taken because no nodes are selected."});
    QCOMPARE(f.presenter.shown[0].title, QStringLiteral("Transreplication"));
    QVERIFY(!f.doc.canUndo());
  }

  void quickFlips_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<vector3>("b");
    QTest::newRow("X") << 0 << vector3(-2, 1, 1);
    QTest::newRow("Y") << 1 << vector3(2, -1, 1);
  }
  void quickFlips() {
    QFETCH(int, index);
    QFETCH(vector3, b);
    fixture_t f;
    // B is moved off the axes so that a flip along any axis changes its position and the wrong
    // axis would show.
    f.b->setPosition(vector3(2, 1, 1));
    objNode *c = f.node("C", vector3(0, 0, 0));
    // M1 is selected without its other end node A. That would refuse a copy, but a flip moves
    // nodes in place and goes through.
    f.doc.selectList({f.b, f.m});
    entityUpdater().flushPendingUpdates();
    f.doc.clearUndo();
    f.set(index ? "flip1" : "flip0", "C");
    // The slot is called by name, so its name and int argument must match the declaration; a
    // mismatch is found only at run time.
    QMetaObject::invokeMethod(f.window.get(), "slot_selectionQuickRep", Q_ARG(int, index));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(f.presenter.texts(), QStringList{"Transformation finished"});
    QCOMPARE(f.b->computedPosition(), b);
    QCOMPARE(c->computedPosition(), vector3());
    // A single undo must bring B back to (2, 1, 1), so the flip has to be one step in the history.
    f.doc.undo();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(f.b->computedPosition(), vector3(2, 1, 1));
    f.presenter.shown.clear();
    f.set("flip0", "Nowhere");
    QMetaObject::invokeMethod(f.window.get(), "slot_selectionQuickRep", Q_ARG(int, 0));
    QCOMPARE(f.presenter.texts(), QStringList{"Invalid node for mirror"});
    f.presenter.shown.clear();
    f.doc.clearSelection();
    // The pivot is valid again, so the empty selection is the only reason left for doing nothing.
    // The text is the same as for Transreplicate; the title tells the two commands apart.
    f.set("flip0", "C");
    QMetaObject::invokeMethod(f.window.get(), "slot_selectionQuickRep", Q_ARG(int, 0));
    QCOMPARE(f.presenter.texts(),
             QStringList{"No action has been taken because no nodes are selected."});
    QCOMPARE(f.presenter.shown[0].title, QStringLiteral("Transformation"));
  }

  // A pivot typed into a flip's field, its name list still open: Go, clicked
  // as the mouse gives it, takes the typed text without Return.
  void goTakesTheTypedPivot_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<vector3>("b");
    QTest::newRow("X") << 0 << vector3(-2, 1, 1);
    QTest::newRow("Z") << 2 << vector3(2, 1, -1);
  }
  void goTakesTheTypedPivot() {
    QFETCH(int, index);
    QFETCH(vector3, b);
    fixture_t f;
    f.b->setPosition(vector3(2, 1, 1));
    f.node("C", vector3(0, 0, 0));
    // C2 also begins with the typed letter. If the list's other entry were taken, the X flip would
    // put B at x = 2 * 5 - 2 = 8 instead of -2.
    f.node("C2", vector3(5, 5, 5));
    f.doc.select(f.b);
    entityUpdater().flushPendingUpdates();
    viewSelection &w = *f.window;
    // Keyboard focus and the completer's popup need a window that is shown and active, unlike the
    // other tests, which click a button without showing the window.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.tabs->setCurrentIndex(2);
    QComboBox *pivot = w.flipPivot[index];
    // Events go to the native window, not to the widget, so an open popup can take part in
    // handling them as it would for a user. The position must therefore be mapped into window
    // coordinates.
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, pivot->mapTo(&w, QPoint(5, 5)));
    QTRY_VERIFY(pivot->hasFocus());
    QTest::keyClick(w.windowHandle(), Qt::Key_C);
    QTRY_VERIFY(pivot->completer()->popup()->isVisible());
    // The Go of the pivot's row.
    auto *grid = qobject_cast<QGridLayout *>(pivot->parentWidget()->layout());
    QVERIFY(grid);
    int row = 0, column = 0, rows = 0, columns = 0;
    // The button is looked up through the layout: it is expected in column 2 of the row that holds
    // this pivot, so rearranging the grid breaks the lookup.
    grid->getItemPosition(grid->indexOf(pivot), &row, &column, &rows, &columns);
    auto *go = qobject_cast<QPushButton *>(grid->itemAtPosition(row, 2)->widget());
    QVERIFY(go);
    QCOMPARE(go->text(), QStringLiteral("Go"));
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, go->mapTo(&w, go->rect().center()));
    // The result is polled because a click on the native window may take effect only once events
    // have been processed.
    QTRY_COMPARE(f.presenter.texts(), QStringList{"Transformation finished"});
    entityUpdater().flushPendingUpdates();
    QCOMPARE(f.b->computedPosition(), b);
  }
};

ORMO_TEST(tst_selectionCommands)
#include "tst_selectioncommands.moc"
