// The advanced generator panel: the variables table and its naming rules,
// renames reaching every formula, wheel zoom about the pointer with its
// limits and constant line widths, and the layout without Generate and Reset.
#include "ormotest.h"
#include "asg_fixture.h"
#include "scriptedpresenter.h"

#include "sections/advancedgenerator.h"
#include "sections/advancedgeneratorscene.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>
#include <memory>

using namespace asg;

namespace {
// Messages are compared as whole strings, so the space at the end of this text is part of what is
// expected.
const QString cannotCreateInvalid = QStringLiteral(
    "The variable could not be created because the name was invalid. Names can "
    "only contain letters, numbers, and underscores, and must begin with a letter. ");
const QString cannotCreateTaken = QStringLiteral(
    "The variable could not be created because another variable already has that name");
const QString cannotRenameInvalid = QStringLiteral(
    "The variable could not be renamed because the new name was invalid. Names can only contain "
    "letters, numbers, and underscores, and must begin with a letter. ");
const QString cannotRenameTaken = QStringLiteral(
    "The variable could not be renamed because another variable already has that name");

// Returns a shown panel with the Generate and Reset buttons, owned by the caller. The window has
// to be active because the tests type into its fields and ask for the focus widget. A timeout
// gives just a warning, so on a system that refuses activation a later focus check is what fails.
std::unique_ptr<advancedGeneratorWidget> panel() {
  auto w = std::make_unique<advancedGeneratorWidget>(nullptr, true);
  w->resize(640, 480);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  if (!QTest::qWaitForWindowActive(w.get()))
    qWarning("the panel did not become active");
  return w;
}

// Selecting the old text first makes the typed text replace it, and Return commits it. With an
// empty text keyClicks() would type nothing, so Backspace deletes the selection instead.
void enter(QLineEdit *edit, const QString &text) {
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// The names of the table rows above the entry row, in form order.
QStringList rowNames(advancedGeneratorWidget *w) {
  QStringList names;
  auto *form = qobject_cast<QFormLayout *>(w->variablesBox->layout());
  for (int r = 0; r < form->rowCount(); ++r) {
    // The cast passes over labels that are not line edits, and the comparison below leaves out the
    // entry row's own name field.
    auto *edit = qobject_cast<QLineEdit *>(form->itemAt(r, QFormLayout::LabelRole)->widget());
    if (edit && edit != w->newNameEdit)
      names << edit->text();
  }
  return names;
}

// Sends a wheel event to the viewport, which is where a scroll area receives it. The delta is in
// eighths of a degree, so 120 is one notch of an ordinary wheel; a negative delta zooms out.
void wheel(advancedGeneratorView *view, int delta, const QPoint &at) {
  QWheelEvent e(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &e);
}
} // namespace

class tst_asgPanel : public QObject {
  Q_OBJECT
private slots:
  void newNames_data();
  void newNames();
  void renames_data();
  void renames();
  void renameReachesFormulas();
  void wheelZoom();
  void layoutWithoutButtons();
  void generateShowsTheMesh();
  void secondClickOnTheSameLine();
};

void tst_asgPanel::newNames_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("message"); // empty: created
  QTest::newRow("digit first") << "2w" << cannotCreateInvalid;
  QTest::newRow("minus") << "w-2" << cannotCreateInvalid;
  // The loaded drawing already has "w", and names that differ just in case count as the same.
  QTest::newRow("case-folded duplicate") << "W" << cannotCreateTaken;
  QTest::newRow("new") << "width" << QString();
  // Return in an empty entry field is ignored without a message, whereas an empty name in a rename
  // is reported as invalid.
  QTest::newRow("empty") << "" << QString();
}

void tst_asgPanel::newNames() {
  QFETCH(QString, typed);
  QFETCH(QString, message);
  scriptedPresenter presenter;
  auto w = panel();
  w->loadState(drawing({}, QStringLiteral("m;[;w;3;]")));
  QCOMPARE(rowNames(w.get()), QStringList{"w"});
  enter(w->newNameEdit, typed);
  // The entry field is cleared whether the name was accepted or refused.
  QCOMPARE(w->newNameEdit->text(), QString());
  if (!message.isEmpty()) {
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].title, QStringLiteral("Cannot create"));
    QCOMPARE(presenter.shown[0].text, message);
    QCOMPARE(presenter.shown[0].kind, messagePresenter::information);
    QCOMPARE(rowNames(w.get()), QStringList{"w"});
    return;
  }
  QVERIFY(presenter.shown.isEmpty());
  if (typed.isEmpty()) {
    QCOMPARE(rowNames(w.get()), QStringList{"w"});
    return;
  }
  // Above the entry row, with the formula "0", and its value field takes the focus.
  QCOMPARE(rowNames(w.get()), (QStringList{"w", typed}));
  QCOMPARE(w->variableRows.value(typed).valueEdit->text(), QStringLiteral("0"));
  QCOMPARE(w->scene()->formulas().value(typed), QStringLiteral("0"));
  // Compared with retries, since the focus may reach the new field only after events have been
  // processed.
  QTRY_COMPARE(QApplication::focusWidget(),
               static_cast<QWidget *>(w->variableRows.value(typed).valueEdit));
}

void tst_asgPanel::renames_data() {
  QTest::addColumn<QString>("from");
  QTest::addColumn<QString>("to");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("rows");
  QTest::newRow("case only") << "width"
                             << "Width" << QString() << QStringList{"H", "Width"};
  QTest::newRow("taken") << "width"
                         << "h" << cannotRenameTaken << QStringList{"H", "width"};
  QTest::newRow("invalid") << "width"
                           << "_w" << cannotRenameInvalid << QStringList{"H", "width"};
  QTest::newRow("empty") << "width"
                         << "" << cannotRenameInvalid << QStringList{"H", "width"};
  QTest::newRow("renamed") << "width"
                           << "b2" << QString() << QStringList{"H", "b2"};
}

void tst_asgPanel::renames() {
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QString, message);
  QFETCH(QStringList, rows);
  scriptedPresenter presenter;
  auto w = panel();
  w->loadState(drawing({}, QStringLiteral("m;[;H;4;];[;width;2;]")));
  // Rows keep the order the drawing announced them in.
  QCOMPARE(rowNames(w.get()), (QStringList{"H", "width"}));
  enter(w->variableRows.value(from).nameEdit, to);
  QCOMPARE(rowNames(w.get()), rows);
  if (message.isEmpty()) {
    QVERIFY(presenter.shown.isEmpty());
  } else {
    QCOMPARE(presenter.texts(), QStringList{message});
    QCOMPARE(presenter.shown[0].title, QStringLiteral("Cannot rename"));
  }
  // A change of case alone is accepted without a message and shown in the row, but the scene keeps
  // the old key: for "width" to "Width" the formulas still contain "width" and not "Width". So
  // just the row tagged "renamed" expects the new name among them.
  const bool renamed = QTest::currentDataTag() == QByteArray("renamed");
  QCOMPARE(w->scene()->formulas().contains(to), renamed);
  QCOMPARE(w->scene()->formulas().contains(from), !renamed);
  // The row that changes case alone is left out by the message test: its field keeps the new
  // spelling.
  if (!renamed && !message.isEmpty())
    QCOMPARE(w->variableRows.value(from).nameEdit->text(), from); // the old name restored
}

void tst_asgPanel::renameReachesFormulas() {
  scriptedPresenter presenter;
  auto w = panel();
  w->loadState(drawing({element("C", {point(0, 0), point(0, 0, "r*2")})},
                       QStringLiteral("m;[;d;r+1;];[;r;5;]")));
  // The rename has to reach the other variable's formula, the text of the circle's step and the
  // visible value field. "r+1" becomes "radius+1" and "r*2" becomes "radius*2"; the row itself is
  // then found under its new name.
  enter(w->variableRows.value("r").nameEdit, QStringLiteral("radius"));
  QCOMPARE(w->scene()->formulas().value("d"), QStringLiteral("radius+1"));
  QCOMPARE(w->scene()->elementList().at(0).steps.at(1).text, QStringLiteral("radius*2"));
  QCOMPARE(w->variableRows.value("d").valueEdit->text(), QStringLiteral("radius+1"));
  // The rename changes no value: the radius is still 5 * 2.
  QCOMPARE(w->scene()->elementList().at(0).u, 10.0);
  // A new formula typed into a value field reaches the drawing.
  enter(w->variableRows.value("radius").valueEdit, QStringLiteral("7"));
  QCOMPARE(w->scene()->elementList().at(0).u, 14.0);
}

void tst_asgPanel::wheelZoom() {
  auto w = panel();
  advancedGeneratorView *view = w->view;
  advancedGeneratorScene *scene = w->scene();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  // A point away from the centre, so that zooming about the middle of the view would be noticed.
  const QPoint at(view->viewport()->width() / 4, view->viewport()->height() / 3);

  // The drawing point under the pointer stays under it.
  const QPointF before = view->mapToScene(at);
  wheel(view, 120, at);
  QCOMPARE(view->zoom, 1.25);
  // The shift in scene units times the zoom gives screen pixels. A little over one pixel is
  // allowed, because the view scrolls by whole pixels.
  QVERIFY(QLineF(view->mapToScene(at), before).length() * view->zoom < 1.5);
  // Line widths stay constant on screen.
  QCOMPARE(scene->pen(3).widthF() * view->zoom, 3.0);
  QCOMPARE(scene->pen(0).widthF() * view->zoom, 3.0);
  QCOMPARE(scene->referenceHighlightItem()->pen().widthF() * view->zoom, 4.0);
  QVERIFY(scene->pen(1).isCosmetic() && scene->pen(2).isCosmetic());

  // Half a notch in never zooms out; two halves make a notch.
  wheel(view, 60, at);
  QCOMPARE(view->zoom, 1.25);
  // The first 60 was kept without changing the zoom. Together with this one it makes 120, a full
  // notch, so the zoom goes from 1.25 to 1.5625.
  wheel(view, 60, at);
  QCOMPARE(view->zoom, 1.25 * 1.25);

  for (int i = 0; i < 40; ++i)
    wheel(view, 120, at);
  // 1.25 to the power 17 is about 44.4, so one more step is allowed and gives 55.5; the remaining
  // notches of the loop have no effect.
  QCOMPARE(view->zoom, std::pow(1.25, 18)); // the first step at or past 50
  for (int i = 0; i < 80; ++i)
    wheel(view, -120, at);
  // The lower limit works the same way: zooming stops at the first step at or below 0.01. The
  // second condition shows that it went no more than one step of 1/1.25 = 0.8 past it.
  QVERIFY(view->zoom <= 0.01 && view->zoom > 0.01 * 0.8);
  QCOMPARE(view->transform().m11(), view->zoom);
  QCOMPARE(scene->pen(3).widthF() * view->zoom, 3.0);
}

void tst_asgPanel::layoutWithoutButtons() {
  advancedGeneratorWidget plain(nullptr, false);
  // Without the buttons these pointers are null, so code using them has to check first.
  QVERIFY(!plain.generateButton && !plain.resetButton);
  for (QPushButton *b : plain.findChildren<QPushButton *>())
    QVERIFY(b->text() != "Generate" && b->text() != "Reset");
  int row, column, rows, columns;
  plain.grid->getItemPosition(plain.grid->indexOf(plain.view), &row, &column, &rows, &columns);
  // The view starts at row 0, column 1 and spans two rows and two columns.
  QCOMPARE(QList<int>({row, column, rows, columns}), QList<int>({0, 1, 2, 2}));

  auto w = panel();
  QCOMPARE(w->generateButton->text(), QStringLiteral("Generate"));
  QCOMPARE(w->resetButton->text(), QStringLiteral("Reset"));
  QCOMPARE(w->generateButton->toolTip(), QStringLiteral("Generate the section"));
  QSignalSpy reset(w.get(), &advancedGeneratorWidget::signal_reset);
  QTest::mouseClick(w->resetButton, Qt::LeftButton);
  QCOMPARE(reset.size(), 1);
}

// Generate paints the mesh (red, edged in green) over the inked rectangle;
// the overlay grows with the zoom, the edges stay thin.
void tst_asgPanel::generateShowsTheMesh() {
  scriptedPresenter presenter;
  auto w = panel();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  w->loadState(
      drawing({element("K", {point(-50, -25), point(50, -25), point(50, 25), point(-50, 25)})}));
  w->view->centerOn(0, 0);
  auto redPixels = [&] {
    const QImage image = w->view->viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Counts nearly pure red, so the black ink and the green mesh edges are left out.
        const QColor c = image.pixelColor(x, y);
        n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
      }
    return n;
  };
  QCOMPARE(redPixels(), 0);
  QSignalSpy generated(w.get(), &advancedGeneratorWidget::signal_generate);
  QTest::mouseClick(w->generateButton, Qt::LeftButton);
  QCOMPARE(generated.size(), 1);
  const int shown = redPixels();
  // Most of the 100 by 50 pixels inside the ink: the edges take a few.
  QVERIFY2(shown > 2500 && shown <= 5200, qPrintable(QString::number(shown)));
  const QPoint centre(w->view->viewport()->width() / 2, w->view->viewport()->height() / 2);
  wheel(w->view, 120, centre);
  const int zoomed = redPixels();
  // One notch multiplies the area by 1.25 * 1.25 = 1.5625. The looser factor of 1.4 leaves room
  // for pixels taken by edges and rounding.
  QVERIFY2(zoomed > shown * 1.4, qPrintable(QString::number(zoomed)));
}

// With the line tool, a click on a line and a second click at the same spot,
// the pointer not moved, leave the line as the reference: the offset typed
// next makes the line parallel to it at that offset.
void tst_asgPanel::secondClickOnTheSameLine() {
  auto w = panel();
  w->loadState(QString());
  advancedGeneratorScene *scene = w->scene();
  scene->slot_setTool(1);
  advancedGeneratorView *view = w->view;
  const QPoint onX = view->mapFromScene(QPointF(40, 0));
  // Approaches from 3 pixels away so that the next move really changes the position and the scene
  // sees the pointer arrive on the line.
  QTest::mouseMove(view->viewport(), onX - QPoint(3, 0));
  QTest::mouseMove(view->viewport(), onX);
  QCOMPARE(scene->pointerStep().ref1, 0);
  for (int k = 0; k < 2; ++k)
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onX);
  enter(w->formulaEdit, QStringLiteral("5"));
  QCOMPARE(scene->elementList().size(), 3);
  const advancedGeneratorScene::element_t &made = scene->elementList().last();
  QCOMPARE(made.signature, QStringLiteral("EV"));
  QCOMPARE(made.steps.size(), 2);
  QCOMPARE(made.steps[0].ref1, 0);
  QCOMPARE(made.steps[1].text, QStringLiteral("5"));
  QVERIFY(scene->drawnElement().steps.isEmpty());
}

ORMO_TEST(tst_asgPanel)
#include "tst_asgpanel.moc"
