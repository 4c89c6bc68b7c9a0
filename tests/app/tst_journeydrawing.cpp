// Drawing on a sheet with the CAD window, as a person does: a tool chosen
// by its button, clicks in the sheet's 3D view, a text typed. A point, a
// line, a circle, a dimension of the circle and a text each show on the
// sheet, and show again after the drawing is saved by the File menu and
// opened again. A text made by clicks stands at its point on a sheet seen
// through a camera, on screen and in the sheet's PDF. Drawing objects with
// no style, opened by Edit... and left by Escape, then edited and undone,
// save as they were; those steps and a construction deleted with what it
// carries, once more with real keys and clicks under a window manager.

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/abssheet.h"
#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/objcircle.h"
#include "entities/objdimension.h"
#include "entities/objline.h"
#include "entities/objnode.h"
#include "entities/objpoint.h"
#include "entities/objtext.h"
#include "entities/vectors.h"
#include "expressions/absexpression.h"
#include "journey.h"
#include "models/displaysettings.h"
#include "models/modeldrawing.h"
#include "models/modelgroup.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"
#include "ormotest.h"
#include "pdfreader.h"
#include "reports/widgetreport.h"
#include "scriptedpresenter.h"
#include "sheets/viewcad.h"
#include "views/viewnode.h"
#include "windowmanager.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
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

// The box of the pixels that differ between two pictures of one size.
QRect changedBox(const QImage &a, const QImage &b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32),
               y = b.convertToFormat(QImage::Format_RGB32);
  QRect box;
  for (int row = 0; row < x.height(); ++row)
    for (int column = 0; column < x.width(); ++column)
      if (x.pixel(column, row) != y.pixel(column, row))
        box |= QRect(column, row, 1, 1);
  return box;
}

// Whether a text's drawn box stands at its point, scaled by k from the
// view: its first corner there, the letters just above it.
bool standsAt(const QRect &box, const QPoint &point, double k) {
  return !box.isEmpty() && std::abs(box.left() - k * point.x()) <= 2 * k &&
         k * point.y() >= box.bottom() && k * point.y() - box.bottom() <= 8 * k;
}

// Circle 13 stands 2 wider about circle 2; circles 14 and 15 stand about
// where axis X crosses circle 7 and take circle 13's radius, as the circle
// tool makes them when 13 is picked with Shift. Answers a place of the rim
// of each of 13, 14 and 15 where no other circle or axis passes (nothing
// when they do not stand so).
std::vector<vector3> carriedCircles(document *doc) {
  auto *origin = static_cast<objPoint *>(doc->pointModel->findByName("axis:origin"));
  if (!origin || !doc->lineModel->findByName("axis:X"))
    return {};
  const QString xy = QStringLiteral("plane\"plane:XY\"");
  auto circle = [&](const QString &name, std::initializer_list<abstractEntity *> picks,
                    const QStringList &typed) {
    objCircle *c = doc->circleModel->createEntity(name);
    for (abstractEntity *e : picks)
      c->appendEmptyParameter(e);
    for (const QString &t : typed)
      c->appendParameter(t, objectParametric::kindTyped);
    c->setStyle(doc->styleModel->currentEntity);
    return c;
  };
  objCircle *c2 = circle("2", {origin}, {"4"});
  c2->planeText() = xy;
  objCircle *c7 = circle("7", {origin}, {"8"});
  c7->planeText() = xy;
  circle("13", {c2}, {"2"});
  for (int i = 0; i < 2; ++i) {
    objCircle *c = circle(i == 0 ? "14" : "15", {}, {});
    c->appendParameter(QStringLiteral("point:ixLC(line\"axis:X\",circle\"7\",%1)").arg(i),
                       objectParametric::kindPoint);
    c->appendParameter(QStringLiteral("circle\"13\".radius"), objectParametric::kindDerived);
    c->planeText() = xy;
  }
  for (objCircle *c : doc->circleModel->container.rows())
    c->setDefinition(c->constructionPrefix());
  entityUpdater().flushPendingUpdates();
  doc->clearUndo();
  std::vector<vector3> rims;
  for (const char *name : {"13", "14", "15"}) {
    auto *c = static_cast<objCircle *>(doc->circleModel->findByName(name));
    if (!c->isValid() || std::abs(std::abs(c->radius) - 6) > 1e-9)
      return {};
    rims.push_back(c->centre + (rims.empty() ? vector3(3, std::sqrt(27.0), 0) : vector3(0, 6, 0)));
  }
  return rims;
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
    auto *cad = journey::openCAD(main);
    QVERIFY(cad);
    QStringList said;
    journey::collectMessages(cad, said, /*everything=*/true);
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

  // A text typed into Expr and placed by a click on the front sheet, by
  // the top nodes of a truss, stands at its point on a second sheet seen
  // through a camera: on screen and in the picture of the PDF that Export
  // PDF... writes. The camera's right points towards +X (the eye is at
  // x = -8, z = 25, looking at (6, 1, 0)), so the first top node and the
  // text near it stand on the left of that picture.
  void textOnACameraSheet() {
    journeyStart start(QStringLiteral("camera.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    document *doc = main->doc;
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    for (int i = 0; i < 3; ++i)
      doc->nodeModel->createEntity(QStringLiteral("T%1").arg(i + 1))
          ->setPosition(vector3(3 + 3 * i, 4, 0));
    entityUpdater().flushPendingUpdates();
    // The new model's first view flies into place: its steps would go on
    // from wherever the view is set meanwhile.
    QVERIFY(journey::waitForRest(view));
    view->setView(vector3(6, 2, -30), vector3(6, 2, 0));
    QVERIFY(journey::waitForRest(view));

    auto *cad = journey::openCAD(main);
    QVERIFY(cad);
    QToolButton *b = toolButton(cad, 7);
    QVERIFY(b);
    journey::click(b, b->rect().center());
    journey::click(cad->exprEdit, cad->exprEdit->rect().center());
    journey::type(QStringLiteral("Truss T1"));
    journey::click(view, journey::pointOf(view, vector3(2.63, 4.85, 0)));
    journey::settle();
    QCOMPARE(doc->textModel->count(), 1);
    const auto *text = static_cast<objText *>(doc->textModel->entityAt(0));
    QCOMPARE(text->text, QStringLiteral("Truss T1"));
    QVERIFY2((text->pos - vector3(2.63, 4.85, 0)).length() < 0.1,
             qPrintable(QStringLiteral("placed at %1, %2, %3")
                            .arg(text->pos.x())
                            .arg(text->pos.y())
                            .arg(text->pos.z())));

    absCamera *camera = doc->cameraModel->createEntity(QStringLiteral("Side"));
    camera->setPosition(vector3(-8, 6, 25));
    camera->setFocus(vector3(6, 1, 0));
    doc->sheetModel->createUntyped(QStringLiteral("Side"));
    journey::settle();
    main->slot_setSheet(1);
    main->slot_chooseCamera(QStringLiteral("Side"));
    view = main->currentWorldWidget();
    // On A4 landscape paper: the view shows it between margins, the page
    // shows it alone.
    absSheet *side = main->sheetOf(view);
    side->paperWidth = 297;
    side->paperHeight = 210;
    view->setPaper(297, 210, side->name());
    QVERIFY(journey::waitForRest(view));
    QCOMPARE(view->viewpoint()->camera(), camera);
    QVERIFY(view->margins() != QPoint());
    const QPoint at = journey::pointOf(view, text->pos);
    QVERIFY(at.x() < journey::pointOf(view, vector3(6, 4, 0)).x());

    // What the text adds to the screen and to the exported page's picture.
    bool &shown = view->settings()->flag[displaySettings::text];
    exportDirectory = start.files.path();
    QImage screen[2], page[2];
    for (int i = 0; i < 2; ++i) {
      shown = i == 0;
      view->regenerateAll = true;
      screen[i] = journey::grabView(view);
      const QString file = start.files.filePath(QStringLiteral("side%1.pdf").arg(i));
      main->chooseFileName = [file](mainWindow::fileDialog_t, const QString &, const QString &,
                                    const QString &) { return file; };
      main->actionExportPDF->trigger();
      const pdfFile pdf(file);
      QCOMPARE(pdf.pages.size(), 1);
      QCOMPARE(pdf.pages[0].images.size(), 1);
      page[i] = pdf.pages[0].images[0].pixels;
    }
    shown = true;
    QVERIFY(!page[0].isNull() && page[0].size() == page[1].size());
    const QRect onScreen = changedBox(screen[0], screen[1]);
    QVERIFY2(standsAt(onScreen, at, 1.0), qPrintable(QStringLiteral("%1,%2 %3x%4 at %5,%6")
                                                         .arg(onScreen.x())
                                                         .arg(onScreen.y())
                                                         .arg(onScreen.width())
                                                         .arg(onScreen.height())
                                                         .arg(at.x())
                                                         .arg(at.y())));
    const double k = double(page[0].width()) / main->sheetSize(view).width();
    const QRect onPage = changedBox(page[0], page[1]);
    QVERIFY2(standsAt(onPage, at - view->margins(), k),
             qPrintable(QStringLiteral("%1,%2 %3x%4 k %5")
                            .arg(onPage.x())
                            .arg(onPage.y())
                            .arg(onPage.width())
                            .arg(onPage.height())
                            .arg(k)));
    QVERIFY(start.presenter.shown.isEmpty());
    doc->modified = false;
  }

  // Three nodes, the circle through them by three clicks without a working
  // plane; a node moved by the node window and the move undone by the Edit
  // menu; saved and opened again: the circle is there, through the three
  // nodes. By hand: through (0, 0), (6, 0) and (0, 4) the centre is (3, 2)
  // and the radius sqrt 13; with the third node at (0, 6), (3, 3) and
  // sqrt 18.
  void circleThroughThreeNodes() {
    journeyStart start(QStringLiteral("circle.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    document *doc = main->doc;
    auto *group = static_cast<groupGroup *>(doc->groupModel->rowEntity(0));
    const vector3 places[3] = {vector3(0, 0, 0), vector3(6, 0, 0), vector3(0, 4, 0)};
    for (int i = 0; i < 3; ++i) {
      objNode *n = doc->nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
      n->setPosition(places[i]);
      n->joinGroup(group);
    }
    entityUpdater().flushPendingUpdates();
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));

    auto *cad = journey::openCAD(main);
    QVERIFY(cad);
    QStringList said;
    journey::collectMessages(cad, said);
    QVERIFY(journey::chooseInCombo(cad->planeCombo, QStringLiteral("<none>")));
    QToolButton *b = toolButton(cad, 3);
    QVERIFY(b);
    journey::click(b, b->rect().center());
    for (const vector3 &at : places) {
      journey::click(view, journey::pointOf(view, at));
      journey::settle();
    }
    QCOMPARE(said.last(), QStringLiteral("Construction finished"));
    QCOMPARE(doc->circleModel->count(), 1);
    auto *circle = static_cast<objCircle *>(doc->circleModel->entityAt(0));
    const QString definition = circle->expression()->formulaText();
    QCOMPARE(
        definition,
        QStringLiteral("circle:PPP(node\"N1\".topoint,node\"N2\".topoint,node\"N3\".topoint)"));
    auto through = [](const objCircle *c, const vector3 &centre, double r) {
      return c->isValid() && (c->centre - centre).length() < 1e-9 &&
             std::abs(std::abs(c->radius) - r) < 1e-9;
    };
    QVERIFY(through(circle, vector3(3, 2, 0), std::sqrt(13.0)));

    // N3 moved to (0, 6): the circle follows; Undo brings both back.
    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::type(QStringLiteral("N3"));
    journey::key(Qt::Key_Return);
    journey::settle();
    journey::focusField(nodes->coordinateEdit(1));
    journey::fill(QStringLiteral("6"));
    journey::settle();
    entityUpdater().flushPendingUpdates();
    QVERIFY(through(circle, vector3(3, 3, 0), std::sqrt(18.0)));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("Edit"), QStringLiteral("Undo")));
    journey::settle();
    entityUpdater().flushPendingUpdates();
    QVERIFY(through(circle, vector3(3, 2, 0), std::sqrt(13.0)));

    // Saved, closed by a new model, opened again.
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!doc->modified);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    QTRY_COMPARE(doc->circleModel->count(), 0);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(doc->circleModel->count(), 1);
    circle = static_cast<objCircle *>(doc->circleModel->entityAt(0));
    QCOMPARE(circle->expression()->formulaText(), definition);
    QVERIFY(through(circle, vector3(3, 2, 0), std::sqrt(13.0)));
    for (const vector3 &at : places)
      QVERIFY(std::abs((at - circle->centre).length() - circle->radius) < 1e-9);
    QVERIFY(start.presenter.shown.isEmpty());
    doc->modified = false;
  }

  // File > Save while a circle is under way ends the construction and
  // keeps the circle tool armed, as Escape does: the next click on a node
  // is the first pick of a new circle, not a selection.
  void saveKeepsTheToolArmed() {
    journeyStart start(QStringLiteral("armed.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    document *doc = main->doc;
    objNode *node = doc->nodeModel->createEntity(QStringLiteral("N1"));
    node->setPosition(vector3(2, 3, 0));
    node->joinGroup(static_cast<groupGroup *>(doc->groupModel->rowEntity(0)));
    entityUpdater().flushPendingUpdates();
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    auto *cad = journey::openCAD(main);
    QVERIFY(cad);
    QStringList said;
    journey::collectMessages(cad, said);
    QToolButton *b = toolButton(cad, 3);
    QVERIFY(b);
    journey::click(b, b->rect().center());
    journey::click(view, journey::pointOf(view, vector3(8, 6, 0)));
    journey::settle();
    QCOMPARE(said, QStringList{"More clicks necessary"});
    QVERIFY(cad->constructed);

    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!doc->modified);
    QVERIFY(!cad->constructed);
    QVERIFY(cad->toolActions[2]->isChecked());
    // The construction window has the keyboard back, as after Escape.
    QTRY_VERIFY_WITH_TIMEOUT(cad->isActiveWindow(), 20000);
    journey::click(view, journey::pointOf(view, node->position()));
    journey::settle();
    QVERIFY(doc->selection.items.empty());
    QVERIFY(cad->constructed);
    QVERIFY2(cad->constructed->parameters().front().referenceText().contains("node\"N1\""),
             qPrintable(cad->constructed->parameters().front().referenceText()));
    QCOMPARE(said.last(), QStringLiteral("More clicks necessary"));
    QVERIFY(journey::activate(cad));
    journey::key(Qt::Key_Escape);
    QTRY_VERIFY(!cad->constructed);
    QVERIFY(start.presenter.shown.isEmpty());
    doc->modified = false;
  }

  // Circles 13, 14 and 15 carried by circles 2 and 7 (carriedCircles). The
  // three picked in the view, then right-click > Delete: all go in one step, without a
  // box; one Undo puts them back; saved and opened again they are the same.
  void constructionDeletedWithWhatItCarries() {
    journeyStart start(QStringLiteral("carried.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    document *doc = main->doc;
    const std::vector<vector3> rims = carriedCircles(doc);
    QCOMPARE(rims.size(), std::size_t(3));
    auto *c7 = static_cast<objCircle *>(doc->circleModel->findByName("7"));
    const QStringList before = journey::tableRows(doc);
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    for (const vector3 &at : rims) {
      journey::click(view, journey::pointOf(view, at));
      journey::settle();
    }
    QCOMPARE(doc->selection.items.size(), std::size_t(3));
    QVERIFY(journey::inMenu(
        [&] { journey::click(view, journey::pointOf(view, rims[1]), Qt::RightButton); },
        [] { return journey::chooseInOpenMenu(QStringLiteral("Delete")); }));
    journey::settle();
    QVERIFY2(start.presenter.shown.isEmpty(), qPrintable(start.presenter.texts().join('\n')));
    QVERIFY(!journey::shownWindow<widgetReport>());
    QCOMPARE(doc->circleModel->count(), 2);
    QVERIFY(c7->link->dependants.isEmpty());

    QVERIFY(journey::chooseMenu(main, QStringLiteral("Edit"), QStringLiteral("Undo")));
    journey::settle();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(journey::tableRows(doc), before);

    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!doc->modified);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    QTRY_COMPARE(doc->circleModel->count(), 0);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(journey::tableRows(doc), before);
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

    auto *cad = journey::openCAD(main);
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

  // A point, a line and a text drawn, saved, and read again from a file
  // that gives them no style and the point a typed definition without
  // construction parameters (as a file of an older kind does). Each opened
  // by Edit... from the view's menu and left by Escape, opened again and
  // finished by a click, then undone by the Edit menu: the file saved at
  // the end is the file saved at the start, byte for byte.
  void editLeftAndUndone() {
    journeyStart start(QStringLiteral("styles.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    auto *cad = journey::openCAD(main);
    QVERIFY(cad);
    auto at = [&](const vector3 &place, Qt::MouseButton button = Qt::LeftButton) {
      journey::click(view, journey::pointOf(view, place), button);
      journey::settle();
    };
    auto use = [&](int tool) {
      QToolButton *b = toolButton(cad, tool);
      QVERIFY(b);
      journey::click(b, b->rect().center());
    };
    const vector3 pointAt(15, 12, 0), lineFrom(-20, 5, 0), lineTo(-8, 15, 0), textAt(-18, -12, 0);
    use(1);
    at(pointAt);
    use(2);
    at(lineFrom);
    at(lineTo);
    use(7);
    at(textAt);
    QVERIFY(journey::activate(cad));
    journey::type(QStringLiteral("Hello"));
    journey::key(Qt::Key_Return);
    journey::settle();
    document *doc = main->doc;
    QCOMPARE(doc->textModel->count(), 1);
    // The window's close button (there is no window manager to draw one):
    // from here on a right click in the view opens the view's menu.
    auto closeCAD = [&] {
      if (auto *open = journey::shownWindow<viewCAD>())
        open->close();
      QVERIFY(journey::activate(main));
      journey::settle();
    };
    closeCAD();
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!doc->modified);

    // The file without styles, the point's definition typed.
    QFile file(start.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    if (!bytes.startsWith('<'))
      bytes = qUncompress(bytes);
    QString text = QString::fromUtf8(bytes);
    QVERIFY(text.contains(QLatin1String("<style>Default</style>")));
    text.remove(QRegularExpression(QStringLiteral("\t<style>Default</style>\n")));
    const QRegularExpression drawnPoint(
        QStringLiteral("(<Point [^>]*>\n)(?:\t<snap>[^\n]*\n)+(<Expression[^\n]*\n\t<formula>)"
                       "point:P\\(point:ixLN[^<]*(</formula>)"));
    QVERIFY(text.contains(drawnPoint));
    text.replace(drawnPoint, QStringLiteral("\\1\\2point:I(15&#44;12&#44;0)\\3"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    auto last = [](modelBaseclass_statics *table) {
      return static_cast<objectParametric *>(table->entityAt(table->count() - 1));
    };
    objectParametric *point = last(doc->pointModel);
    objectParametric *line = last(doc->lineModel);
    objectParametric *label = last(doc->textModel);
    QCOMPARE(point->expression()->formulaText(), QStringLiteral("point:I(15,12,0)"));
    QVERIFY(point->parameters().empty());
    for (objectParametric *o : {point, line, label})
      QVERIFY(!o->style);
    view = main->currentWorldWidget();
    QVERIFY(journey::waitForRest(view));
    // The program's own text of what it read.
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    journey::settle();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(before.size() > 0);
    const struct {
      objectParametric *object;
      vector3 place, finish;
    } edits[] = {{point, pointAt, vector3(16, 13, 0)},
                 {line, (lineFrom + lineTo) * 0.5, vector3(-6, 16, 0)},
                 {label, textAt, vector3(-17, -13, 0)}};
    for (const auto &e : edits) {
      const QString definition = e.object->expression()->formulaText();
      for (int round = 0; round < 2; ++round) {
        closeCAD();
        QVERIFY(
            journey::inMenu([&] { at(e.place, Qt::RightButton); },
                            [] { return journey::chooseInOpenMenu(QStringLiteral("Edit...")); }));
        journey::settle();
        cad = journey::awaitWindow<viewCAD>();
        QVERIFY(cad);
        QCOMPARE(cad->constructed, e.object);
        QVERIFY(!e.object->style);
        if (round == 0) {
          QVERIFY(journey::activate(cad));
          journey::key(Qt::Key_Escape);
          journey::settle();
          QVERIFY(!cad->constructed);
          QVERIFY(!e.object->style);
          QCOMPARE(e.object->expression()->formulaText(), definition);
          continue;
        }
        at(e.finish);
        QVERIFY(!cad->constructed);
        QVERIFY(!e.object->style);
        QVERIFY(e.object->expression()->formulaText() != definition);
        QVERIFY(journey::chooseMenu(main, QStringLiteral("Edit"), QStringLiteral("Undo")));
        journey::settle();
        QCOMPARE(e.object->expression()->formulaText(), definition);
      }
    }
    QVERIFY(!doc->canUndo());
    closeCAD();
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    journey::settle();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    QVERIFY(start.presenter.shown.isEmpty());
  }

  // A drawing object of a saved model opened by Edit... from the view's
  // menu: left by Escape, the model stays unmarked; opened again and
  // finished by a click, the model is marked modified (the title's "*"),
  // so File > New asks before it throws the edit away.
  void editMarksTheModel_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("point") << int(entityType::typePoint);
    QTest::newRow("line") << int(entityType::typeLine);
    QTest::newRow("text") << int(entityType::typeText);
  }
  void editMarksTheModel() {
    QFETCH(int, type);
    journeyStart start(QStringLiteral("mark.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    document *doc = main->doc;
    objectParametric *object = nullptr;
    vector3 place, finish;
    if (type == entityType::typePoint) {
      object = doc->pointModel->createEntity(QStringLiteral("P1"));
      object->appendParameter(QStringLiteral("15,12,0"), objectParametric::kindPoint);
      place = vector3(15, 12, 0);
      finish = vector3(16, 13, 0);
    } else if (type == entityType::typeLine) {
      object = doc->lineModel->createEntity(QStringLiteral("L1"));
      object->appendParameter(QStringLiteral("-20,5,0"), objectParametric::kindPoint);
      object->appendParameter(QStringLiteral("-8,15,0"), objectParametric::kindPoint);
      place = vector3(-14, 10, 0);
      finish = vector3(-6, 16, 0);
    } else {
      objText *label = doc->textModel->createEntity(QStringLiteral("T1"));
      label->appendParameter(QStringLiteral("-18,-12,0"), objectParametric::kindPoint);
      label->text = QStringLiteral("Hello");
      object = label;
      place = vector3(-18, -12, 0);
      finish = vector3(-17, -13, 0);
    }
    object->setDefinition(object->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    doc->clearUndo();
    QVERIFY2(object->isValid(), qPrintable(object->expression()->formulaText()));
    const QString definition = object->expression()->formulaText();
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!doc->modified);
    QVERIFY(!main->isWindowModified());
    for (int round = 0; round < 2; ++round) {
      // A right click in the view opens the view's menu once the
      // construction window is closed.
      if (auto *open = journey::shownWindow<viewCAD>())
        open->close();
      QVERIFY(journey::activate(main));
      journey::settle();
      QVERIFY(journey::inMenu(
          [&] {
            journey::click(view, journey::pointOf(view, place), Qt::RightButton);
            journey::settle();
          },
          [] { return journey::chooseInOpenMenu(QStringLiteral("Edit...")); }));
      journey::settle();
      auto *cad = journey::awaitWindow<viewCAD>();
      QVERIFY(cad);
      QCOMPARE(cad->constructed, object);
      if (round == 0) {
        QVERIFY(journey::activate(cad));
        journey::key(Qt::Key_Escape);
        journey::settle();
        QVERIFY(!cad->constructed);
        QCOMPARE(object->expression()->formulaText(), definition);
        QVERIFY(!doc->modified);
        QVERIFY(!main->isWindowModified());
        continue;
      }
      journey::click(view, journey::pointOf(view, finish));
      journey::settle();
      QVERIFY(!cad->constructed);
      QVERIFY(object->expression()->formulaText() != definition);
      QVERIFY(doc->canUndo());
      QVERIFY(doc->modified);
      QTRY_VERIFY(main->isWindowModified());
    }
    QVERIFY(start.presenter.shown.isEmpty());
    // New asks; its default answer, Cancel, keeps the edit.
    const QStringList edited = journey::tableRows(doc);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    journey::settle();
    QCOMPARE(start.presenter.texts(),
             QStringList{"The document has been modified.\nDo you want to save your changes?"});
    QCOMPARE(journey::tableRows(doc), edited);
    doc->modified = false;
  }

  // A new point (its first click on point P0, which asks for more) or a new
  // line (its first click free) left by Escape takes back its creation
  // whole: a saved model stays unmarked, with the undo list and the saved
  // file as before. A model marked before, or changed by a table edit
  // while the construction was under way, stays marked.
  void newConstructionLeftKeepsTheMark_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("marking"); // 0 none, 1 before, 2 meanwhile
    QTest::newRow("point, saved") << 1 << 0;
    QTest::newRow("line, saved") << 2 << 0;
    QTest::newRow("point, marked before") << 1 << 1;
    QTest::newRow("line, marked before") << 2 << 1;
    QTest::newRow("point, table edit meanwhile") << 1 << 2;
    QTest::newRow("line, table edit meanwhile") << 2 << 2;
  }
  void newConstructionLeftKeepsTheMark() {
    QFETCH(int, tool);
    QFETCH(int, marking);
    journeyStart start(QStringLiteral("left.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    document *doc = main->doc;
    const vector3 pointAt(15, 12, 0), lineFrom(-20, 5, 0);
    objPoint *p0 = doc->pointModel->createEntity(QStringLiteral("P0"));
    p0->appendParameter(QStringLiteral("15,12,0"), objectParametric::kindPoint);
    p0->setDefinition(p0->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    doc->clearUndo();
    QVERIFY(p0->isValid());
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    auto *cad = journey::openCAD(main);
    QVERIFY(cad);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!doc->modified);
    QFile file(start.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    auto tableEdit = [&](const QString &name) {
      objNode *node = doc->nodeModel->createEntity(name);
      node->setPosition(vector3(30, 30, 0));
      entityUpdater().flushPendingUpdates();
    };
    if (marking == 1)
      tableEdit(QStringLiteral("N1"));
    QCOMPARE(doc->modified, marking == 1);
    QTRY_COMPARE(main->isWindowModified(), marking == 1);
    const QStringList rows = journey::tableRows(doc);
    const std::size_t records = doc->undoList.records.size();

    QToolButton *b = toolButton(cad, tool);
    QVERIFY(b);
    journey::click(b, b->rect().center());
    journey::click(view, journey::pointOf(view, tool == 1 ? pointAt : lineFrom));
    journey::settle();
    QVERIFY(cad->constructed);
    QVERIFY(doc->modified);
    if (marking == 2)
      tableEdit(QStringLiteral("N2"));
    QVERIFY(journey::activate(cad));
    journey::key(Qt::Key_Escape);
    journey::settle();
    QVERIFY(!cad->constructed);
    QCOMPARE(doc->modified, marking != 0);
    QTRY_COMPARE(main->isWindowModified(), marking != 0);
    if (marking != 2) {
      QCOMPARE(journey::tableRows(doc), rows);
      QCOMPARE(doc->undoList.records.size(), records);
    }
    if (marking == 0) {
      QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
      journey::settle();
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), saved);
    }
    QVERIFY(start.presenter.shown.isEmpty());
    doc->modified = false;
  }
};

ORMO_TEST(tst_journeyDrawing)

// The same steps with real keys and clicks under a window manager (from the
// X server, through openbox, to the window that holds the keyboard).
class tst_journeyDrawingKeys : public QObject {
  Q_OBJECT

  // The entry of a menu of the menu bar, each chosen by a real click.
  static bool menu(mainWindow *main, const QString &title, const QString &entry) {
    QMenuBar *bar = main->menuBar();
    for (QAction *a : bar->actions())
      if (a->text().remove(QLatin1Char('&')) == title)
        return journey::inMenu([&] { windowManager::xClick(bar, bar->actionGeometry(a).center()); },
                               [&] { return windowManager::xChooseInOpenMenu(entry); });
    return false;
  }
  // The entry of the view's menu opened by a real right click at the place.
  static bool viewMenu(worldWidget *view, const vector3 &at, const QString &entry) {
    return journey::inMenu([&] { windowManager::xClick(view, journey::pointOf(view, at), 3); },
                           [&] { return windowManager::xChooseInOpenMenu(entry); });
  }
  static bool holdsKeys(const QWidget *window) {
    return QTest::qWaitFor(
        [window] {
          return windowManager::holdsKeyboard(window) &&
                 QGuiApplication::focusWindow() == window->windowHandle();
        },
        journey::patience);
  }
  // The start's main window once the window manager has framed it (null
  // when it has not).
  static mainWindow *framedMain(const journeyStart &start) {
    return start.main && windowManager::framed(start.main) ? start.main : nullptr;
  }
  // The main window's view once it has come to rest and the main window
  // holds the keyboard, as a person finds them before the first click (null
  // when they are not so).
  static worldWidget *readyView(mainWindow *main) {
    worldWidget *view = main->currentWorldWidget();
    return view && journey::waitForRest(view) && holdsKeys(main) ? view : nullptr;
  }
  static QByteArray bytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

private slots:
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !windowManager::managed())
      QSKIP("Runs under a window manager only (underwindowmanager.sh)");
  }

  // A point with a typed definition, a line and a text, none with a style,
  // each opened by Edit... from the view's menu and left by Escape, opened
  // again and finished by a click, then undone by Ctrl+Z: the file saved at
  // the end is the file saved at the start, byte for byte.
  void editLeftAndUndone() {
    journeyStart start(QStringLiteral("keys.ormo"));
    mainWindow *main = framedMain(start);
    QVERIFY(main);
    document *doc = main->doc;
    auto *point = static_cast<objectParametric *>(doc->pointModel->createEntity("P1"));
    point->setExpressionText(QStringLiteral("point:I(15,12,0)"));
    auto *line = static_cast<objectParametric *>(doc->lineModel->createEntity("L1"));
    line->appendParameter(QStringLiteral("-20,5,0"), objectParametric::kindPoint);
    line->appendParameter(QStringLiteral("-8,15,0"), objectParametric::kindPoint);
    line->setDefinition(line->constructionPrefix());
    auto *label = doc->textModel->createEntity("T1");
    label->appendParameter(QStringLiteral("-18,-12,0"), objectParametric::kindPoint);
    label->text = QStringLiteral("Hello");
    label->setDefinition(label->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    doc->clearUndo();
    for (objectParametric *o : {point, line, static_cast<objectParametric *>(label)})
      QVERIFY2(o->isValid() && !o->style, qPrintable(o->expression()->formulaText()));
    worldWidget *view = readyView(main);
    QVERIFY2(view, qPrintable(windowManager::keyboardHolder()));
    QVERIFY(menu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY_WITH_TIMEOUT(!doc->modified, journey::patience);
    const QByteArray before = bytes(start.path);
    QVERIFY(before.size() > 0);

    // The construction window closed as a person closes it, through the
    // window manager: a right click in the view then opens the view's menu.
    auto closeCAD = [&] {
      viewCAD *open = journey::shownWindow<viewCAD>();
      if (!open)
        return true;
      if (!windowManager::xKeys({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                 QString::number(open->winId())}) ||
          !holdsKeys(open) ||
          !windowManager::xKeys({QStringLiteral("key"), QStringLiteral("alt+F4")}))
        return false;
      return QTest::qWaitFor([] { return !journey::shownWindow<viewCAD>(); }, journey::patience) &&
             holdsKeys(main);
    };
    const struct {
      objectParametric *object;
      vector3 place, finish;
    } edits[] = {{point, vector3(15, 12, 0), vector3(16, 13, 0)},
                 {line, vector3(-14, 10, 0), vector3(-6, 16, 0)},
                 {label, vector3(-18, -12, 0), vector3(-17, -13, 0)}};
    for (const auto &e : edits) {
      const QString definition = e.object->expression()->formulaText();
      for (int round = 0; round < 2; ++round) {
        QVERIFY2(closeCAD(), qPrintable(windowManager::keyboardHolder()));
        QVERIFY(viewMenu(view, e.place, QStringLiteral("Edit...")));
        auto *cad = journey::awaitWindow<viewCAD>();
        QVERIFY(cad && windowManager::framed(cad));
        QCOMPARE(cad->constructed, e.object);
        QVERIFY(!e.object->style);
        if (round == 0) {
          QVERIFY2(holdsKeys(cad), qPrintable(windowManager::keyboardHolder()));
          QVERIFY(windowManager::xKeys({QStringLiteral("key"), QStringLiteral("Escape")}));
          QTRY_VERIFY_WITH_TIMEOUT(!cad->constructed, journey::patience);
          journey::settle();
          QVERIFY(!e.object->style);
          QCOMPARE(e.object->expression()->formulaText(), definition);
          continue;
        }
        QVERIFY(windowManager::xClick(view, journey::pointOf(view, e.finish)));
        QTRY_VERIFY_WITH_TIMEOUT(!cad->constructed, journey::patience);
        journey::settle();
        QVERIFY(!e.object->style);
        QVERIFY(e.object->expression()->formulaText() != definition);
        // The construction window has the keyboard back after the pick; its
        // Ctrl+Z is the Edit menu's Undo.
        QVERIFY2(holdsKeys(cad), qPrintable(windowManager::keyboardHolder()));
        QVERIFY(windowManager::xKeys({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
        QTRY_COMPARE_WITH_TIMEOUT(e.object->expression()->formulaText(), definition,
                                  journey::patience);
        journey::settle();
      }
    }
    QVERIFY(!doc->canUndo());
    QVERIFY2(closeCAD(), qPrintable(windowManager::keyboardHolder()));
    QVERIFY(menu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY_WITH_TIMEOUT(!doc->modified, journey::patience);
    journey::settle();
    QCOMPARE(bytes(start.path), before);
    QVERIFY2(start.presenter.shown.isEmpty(), qPrintable(start.presenter.texts().join('\n')));
  }

  // Circles 13, 14 and 15 carried by circles 2 and 7 (carriedCircles),
  // picked by clicks in the view, then right-click > Delete: all go in one
  // step, without a box; Ctrl+Z puts them back; saved, then a new model by
  // Ctrl+N and the file opened by Ctrl+O: the same.
  void constructionDeletedWithWhatItCarries() {
    journeyStart start(QStringLiteral("carriedkeys.ormo"));
    mainWindow *main = framedMain(start);
    QVERIFY(main);
    document *doc = main->doc;
    const std::vector<vector3> rims = carriedCircles(doc);
    QCOMPARE(rims.size(), std::size_t(3));
    const QStringList before = journey::tableRows(doc);
    worldWidget *view = readyView(main);
    QVERIFY2(view, qPrintable(windowManager::keyboardHolder()));
    for (const vector3 &at : rims) {
      const std::size_t picked = doc->selection.items.size();
      QVERIFY(windowManager::xClick(view, journey::pointOf(view, at)));
      QTRY_COMPARE_WITH_TIMEOUT(doc->selection.items.size(), picked + 1, journey::patience);
    }
    QVERIFY(viewMenu(view, rims[1], QStringLiteral("Delete")));
    journey::settle();
    QVERIFY2(start.presenter.shown.isEmpty(), qPrintable(start.presenter.texts().join('\n')));
    QVERIFY(!journey::shownWindow<widgetReport>());
    QCOMPARE(doc->circleModel->count(), 2);

    QVERIFY2(holdsKeys(main), qPrintable(windowManager::keyboardHolder()));
    QVERIFY(windowManager::xKeys({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
    QTRY_COMPARE_WITH_TIMEOUT(doc->circleModel->count(), 5, journey::patience);
    journey::settle();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(journey::tableRows(doc), before);

    QVERIFY(menu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY_WITH_TIMEOUT(!doc->modified, journey::patience);
    QVERIFY(holdsKeys(main));
    QVERIFY(windowManager::xKeys({QStringLiteral("key"), QStringLiteral("ctrl+n")}));
    QTRY_COMPARE_WITH_TIMEOUT(doc->circleModel->count(), 0, journey::patience);
    QVERIFY(holdsKeys(main));
    QVERIFY(windowManager::xKeys({QStringLiteral("key"), QStringLiteral("ctrl+o")}));
    QTRY_COMPARE_WITH_TIMEOUT(doc->circleModel->count(), 5, journey::patience);
    journey::settle();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(journey::tableRows(doc), before);
    QVERIFY2(start.presenter.shown.isEmpty(), qPrintable(start.presenter.texts().join('\n')));
    doc->modified = false;
  }
};

ORMO_TEST_UNDER_WINDOW_MANAGER(tst_journeyDrawingKeys)
#include "tst_journeydrawing.moc"
