// Drawing on a sheet with the CAD window, as a person does: a tool chosen
// by its button, clicks in the sheet's 3D view, a text typed. A point, a
// line, a circle, a dimension of the circle and a text each show on the
// sheet, and show again after the drawing is saved by the File menu and
// opened again.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "entities/objdimension.h"
#include "entities/objtext.h"
#include "entities/vectors.h"
#include "journey.h"
#include "models/modeldrawing.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "sheets/viewcad.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {
// The button of a tool (1 point, 2 line, 3 circle, 5 dimension, 7 text).
QToolButton *toolButton(viewCAD *cad, int tool) {
  for (QToolButton *b : cad->findChildren<QToolButton *>())
    if (b->defaultAction() == cad->toolActions[std::size_t(tool - 1)])
      return b;
  return nullptr;
}

// The area of the view around where a world point is drawn.
QRect around(worldWidget *view, const vector3 &at, int half = 10) {
  const QPoint p = journey::pointOf(view, at);
  return QRect(p - QPoint(half, half), p + QPoint(half, half));
}
} // namespace

class tst_journeyDrawing : public QObject {
  Q_OBJECT
private slots:
  // A dimension between two free places (clicks that meet nothing) asks
  // for its third click, where its line stands, and only then is finished:
  // it is drawn. No click says "Construction finished" before.
  void dimensionFromFreeClicks() {
    journeyStart start(QStringLiteral("d.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    const QImage empty = journey::grabView(view);
    auto *cad =
        journey::openByMenu<viewCAD>(main, QStringLiteral("Edit"), QStringLiteral("CAD..."));
    QVERIFY(cad);
    QStringList said;
    connect(cad, &viewBaseclass::signal_statusMessage, cad,
            [&said](const QString &text) { said << text; });
    QToolButton *b = toolButton(cad, 5);
    QVERIFY(b);
    journey::click(b, b->rect().center());
    const vector3 from(3, 2, 0), to(7, 2, 0), lineAt(5, 5, 0);
    const QStringList expected = {QStringLiteral("More clicks necessary"),
                                  QStringLiteral("More clicks necessary"),
                                  QStringLiteral("Construction finished")};
    for (const vector3 &place : {from, to, lineAt}) {
      journey::click(view, journey::pointOf(view, place));
      journey::settle();
    }
    QCOMPARE(said, expected);
    document *doc = main->doc;
    QCOMPARE(doc->dimensionModel->count(), 1);
    auto *d = static_cast<objDimension *>(doc->dimensionModel->entityAt(0));
    QVERIFY(d->isValid());
    QCOMPARE(d->kind, qint32(objDimension::kindLinear));
    QVERIFY(std::abs(d->value - 4.0) < 0.2);
    QVERIFY(journey::differingPixels(empty, journey::grabView(view), around(view, lineAt, 30)) > 4);
    QVERIFY(start.presenter.shown.isEmpty());
    doc->modified = false;
  }

  void drawingOnASheet() {
    journeyStart start(QStringLiteral("drawing.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    const QImage empty = journey::grabView(view);

    auto *cad =
        journey::openByMenu<viewCAD>(main, QStringLiteral("Edit"), QStringLiteral("CAD..."));
    QVERIFY(cad);
    auto use = [&](int tool) {
      QToolButton *b = toolButton(cad, tool);
      QVERIFY(b);
      journey::click(b, b->rect().center());
      QVERIFY(cad->toolActions[std::size_t(tool - 1)]->isChecked());
    };
    auto at = [&](const vector3 &place) {
      journey::click(view, journey::pointOf(view, place));
      journey::settle();
    };
    const vector3 pointAt(15, 12, 0), lineFrom(-20, 5, 0), lineTo(-8, 15, 0), centre(12, -10, 0),
        rim(16, -10, 0), dimensionAt(20, -17, 0), textAt(-18, -12, 0);

    // A point; a line by two clicks; a circle by its centre and a point of
    // its rim; a dimension of the circle; a text typed after its click.
    use(1);
    at(pointAt);
    use(2);
    at(lineFrom);
    at(lineTo);
    use(3);
    at(centre);
    at(rim);
    use(5);
    at(rim);
    at(dimensionAt);
    use(7);
    at(textAt);
    // The text takes the pointer's place when Return is pressed: the pointer
    // stays where it was clicked and the keyboard goes to the CAD window,
    // whose expression field the click has focused.
    QVERIFY(journey::activate(cad));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cad->exprEdit));
    journey::type(QStringLiteral("Hello"));
    journey::key(Qt::Key_Return);
    journey::settle();
    document *doc = main->doc;
    // The new model's axes and planes, and one of each drawn.
    QCOMPARE(doc->pointModel->count(), 2);
    QCOMPARE(doc->lineModel->count(), 4);
    QCOMPARE(doc->circleModel->count(), 1);
    QCOMPARE(doc->dimensionModel->count(), 1);
    QCOMPARE(doc->textModel->count(), 1);
    QCOMPARE(static_cast<objText *>(doc->textModel->entityAt(0))->text, QStringLiteral("Hello"));

    // Each shows where it was drawn.
    const struct {
      const char *what;
      QRect area;
    } places[] = {{"point", around(view, pointAt, 16)},
                  {"line", around(view, lineFrom, 6)},
                  {"circle", around(view, rim, 6)},
                  {"dimension", around(view, dimensionAt, 12)},
                  {"text", around(view, textAt, 16)}};
    const QImage drawn = journey::grabView(view);
    for (const auto &p : places)
      QVERIFY2(journey::differingPixels(empty, drawn, p.area) > 4, p.what);
    const QStringList rows = journey::tableRows(doc);

    // Saved by the menu, closed by a new model, opened by the menu.
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!doc->modified);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    QTRY_COMPARE(doc->circleModel->count(), 0);
    view = main->currentWorldWidget();
    QVERIFY(journey::waitForRest(view));
    QVERIFY(journey::differingPixels(empty, journey::grabView(view)) < 50);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    QCOMPARE(journey::tableRows(doc), rows);
    QCOMPARE(static_cast<objText *>(doc->textModel->entityAt(0))->text, QStringLiteral("Hello"));
    view = main->currentWorldWidget();
    QVERIFY(journey::waitForRest(view));
    const QImage reopened = journey::grabView(view);
    for (const auto &p : places)
      QVERIFY2(journey::differingPixels(empty, reopened, p.area) > 4, p.what);
    QVERIFY(start.presenter.shown.isEmpty());
    doc->modified = false;
  }
};

ORMO_TEST(tst_journeyDrawing)
#include "tst_journeydrawing.moc"
