// The intersection snapper on a real main window: the view's complex pick
// (the snap and the identities under the cursor) is rewritten before the
// document and the CAD window hear it.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/objcircle.h"
#include "expressions/absexpression.h"
#include "entities/objline.h"
#include "entities/objnode.h"
#include "entities/objpoint.h"
#include "models/modeldrawing.h"
#include "models/modelgroup.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"
#include "sheets/viewcad.h"
#include "sheets/viewcadsnapper.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <cmath>
#include <memory>

namespace {
// The fixture owns a real main window with a new file and five curves, and plays the view's part
// by emitting its signals. A test calls pick() to get the rewritten snap, sends it on through
// signal_worldPicked when the document should take it up, and then calls click().
struct shell_t {
  std::unique_ptr<mainWindow> shell;
  shell_t() {
    shell = std::make_unique<mainWindow>();
    shell->setOpener(windowKind::selection, nullptr);
    shell->slot_fileNew();
    doc()->runWorldMenu = [](QMenu *, QAction *) {};
    // L1 along X through the origin, L2 along Y through x = 2, L3 parallel
    // to L1 at y = 1; C1 radius 2 about the origin, C2 radius 2 about x = 3.
    line("L1", "0,0,0", "1,0,0");
    line("L2", "2,0,0", "2,1,0");
    line("L3", "0,1,0", "1,1,0");
    circle("C1", "0,0,0");
    circle("C2", "3,0,0");
    entityUpdater().flushPendingUpdates();
  }
  document *doc() const { return shell->doc; }
  worldWidget *view() const { return shell->currentWorldWidget(); }
  // Both ends are expression texts and go in as parameters first; the definition is set last, from
  // the prefix the line gives once it has them.
  objLine *line(const QString &name, const QString &a, const QString &b) {
    objLine *l = doc()->lineModel->createEntity(name);
    l->appendParameter(a, objectParametric::kindPoint);
    l->appendParameter(b, objectParametric::kindPoint);
    l->setDefinition(l->constructionPrefix());
    return l;
  }
  // The radius is fixed at 2 and the plane at XY, so C1 crosses L1 at x = -2 and x = 2, the
  // numbers the table relies on.
  objCircle *circle(const QString &name, const QString &centre) {
    objCircle *c = doc()->circleModel->createEntity(name);
    c->appendParameter(centre, objectParametric::kindPoint);
    c->appendParameter(QStringLiteral("2"), objectParametric::kindTyped);
    c->planeText() = QStringLiteral("plane\"plane:XY\"");
    c->setDefinition(c->constructionPrefix());
    return c;
  }
  // Lines are asked first, then circles, nodes and points, so a name used twice yields the earlier
  // kind. pick() tests the result for null.
  abstractEntity *named(const QString &name) const {
    if (abstractEntity *l = doc()->lineModel->findByName(name))
      return l;
    if (abstractEntity *c = doc()->circleModel->findByName(name))
      return c;
    if (abstractEntity *n = doc()->nodeModel->findByName(name))
      return n;
    return doc()->pointModel->findByName(name);
  }
  // The view's complex pick: the entity under the pointer at x, y and the
  // named identities, as the view delivers them.
  nearestSnap_t pick(worldWidget *on, const QString &picked, double x, double y,
                     const QStringList &under, int modifiers = 0) {
    nearestSnap_t snap;
    abstractEntity *e = named(picked);
    snap.identity = e ? e->identity : 0;
    snap.position = vector3(x, y, 0);
    // The ray starts 5 above the XY plane and runs straight down, so it meets z = 0 exactly at the
    // snap position.
    snap.mousePoint = vector3(x, y, 5);
    snap.mouseDirection = vector3(0, 0, -1);
    snap.modifiers = modifiers;
    std::vector<abstractEntity::identity_t> ids;
    for (const QString &n : under)
      ids.push_back(named(n) ? named(n)->identity : 0);
    // The slots work on this local snap and are done when emit returns, so the returned copy holds
    // what they changed.
    emit on->signal_worldComplexPicked(snap, ids);
    return snap;
  }
  // A left click where the snap was taken.
  void click(const nearestSnap_t &snap) {
    // The record carries the button and the ray but no snap, so the snap must have gone out
    // through signal_worldPicked before. Its address holds good only while the signal is being
    // delivered.
    mouseClicked_t record;
    record.buttons = Qt::LeftButton;
    record.mousePoint = snap.mousePoint;
    record.mouseDirection = snap.mouseDirection;
    emit view()->signal_worldClicked(&record);
  }
};

QString triple(const vector3 &v) {
  // Tiny values are set to zero first, as -1e-12 could otherwise print as -0.0000 and fail against
  // 0.0000.
  auto r = [](double x) { return QString::number(std::abs(x) < 1e-9 ? 0.0 : x, 'f', 4); };
  return QStringLiteral("%1,%2,%3").arg(r(v.x()), r(v.y()), r(v.z()));
}
} // namespace

class tst_snapper : public QObject {
  Q_OBJECT
private slots:
  // Test mode moves Qt's standard locations to test directories, away from the user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void crossings_data();
  void crossings();
  void tipAndClick();
  void aNodeAtTheCrossingWins();
  void laterSheetsAreSnapped();
};

void tst_snapper::crossings_data() {
  QTest::addColumn<QString>("picked");
  QTest::addColumn<double>("x");
  QTest::addColumn<double>("y");
  QTest::addColumn<QStringList>("under");
  QTest::addColumn<QString>("second"); // empty: the snap is left alone
  QTest::addColumn<QString>("position");
  QTest::addColumn<QString>("description");
  // When this is empty the text is not compared, but crossings() still evaluates it if a second
  // entity is expected.
  QTest::addColumn<QString>("construction");
  // The circles have radius 2 and centres 3 apart, so they meet at x = 1.5 and y = ±sqrt(4 -
  // 2.25), about 1.3229 either way.
  const double s = std::sqrt(1.75);
  QTest::newRow("line with line") << "L1" << 1.9 << 0.0 << QStringList{"L1", "L2"} << "L2"
                                  << "2.0000,0.0000,0.0000"
                                  << "Intersection of lines L1 and L2"
                                  << "point:ixLL(line\"L1\",line\"L2\")";
  // The crossings at x = -2 and x = 2 are 3.8 and 0.2 away from the pointer; the nearer one is
  // solution 1.
  QTest::newRow("line with circle, far crossing") << "L1" << 1.8 << 0.0 << QStringList{"C1"} << "C1"
                                                  << "2.0000,0.0000,0.0000"
                                                  << "Intersection of line L1 and circle C1"
                                                  << "point:ixLC(line\"L1\",circle\"C1\",1)";
  QTest::newRow("line with circle, near crossing")
      << "L1" << -1.8 << 0.0 << QStringList{"C1"} << "C1"
      << "-2.0000,0.0000,0.0000"
      << "Intersection of line L1 and circle C1"
      << "point:ixLC(line\"L1\",circle\"C1\",0)";
  // Both crossings are 2 away, so distance does not decide and the lower solution index is
  // expected.
  QTest::newRow("equal crossings take solution 0")
      << "L1" << 0.0 << 0.0 << QStringList{"C1"} << "C1"
      << "-2.0000,0.0000,0.0000"
      << "Intersection of line L1 and circle C1"
      << "point:ixLC(line\"L1\",circle\"C1\",0)";
  // The second identity is still the entity that was not picked, here L1; only the description and
  // the construction put the line first.
  QTest::newRow("circle picked on a line: the line leads")
      << "C1" << 1.9 << 0.3 << QStringList{"L1"} << "L1"
      << "2.0000,0.0000,0.0000"
      << "Intersection of line L1 and circle C1"
      << "point:ixLC(line\"L1\",circle\"C1\",1)";
  QTest::newRow("circle with circle")
      << "C1" << 1.5 << 1.2 << QStringList{"C2"} << "C2" << triple(vector3(1.5, s, 0))
      << "Intersection of circles C1 and C2"
      << "";
  QTest::newRow("circle with circle, other crossing")
      << "C1" << 1.5 << -1.2 << QStringList{"C2"} << "C2" << triple(vector3(1.5, -s, 0))
      << "Intersection of circles C1 and C2"
      << "";
  // L2 and C1 both cross L1 at distance 1 from the pointer.
  QTest::newRow("a line wins a tie with a circle")
      << "L1" << 1.0 << 0.0 << QStringList{"C1", "L2"} << "L2"
      << "2.0000,0.0000,0.0000"
      << "Intersection of lines L1 and L2"
      << "point:ixLL(line\"L1\",line\"L2\")";
  // C1 crosses 0.1 away and L2 3.9 away, so distance decides before kind, and L2 standing first in
  // the list does not help it.
  QTest::newRow("a nearer circle beats a line")
      << "L1" << -1.9 << 0.0 << QStringList{"L2", "C1"} << "C1"
      << "-2.0000,0.0000,0.0000"
      << "Intersection of line L1 and circle C1"
      << "point:ixLC(line\"L1\",circle\"C1\",0)";
  QTest::newRow("the far crossing wins when alone")
      << "L3" << 0.0 << 1.0 << QStringList{"L2", "L1"} << "L2"
      << "2.0000,1.0000,0.0000"
      << "Intersection of lines L3 and L2"
      << "point:ixLL(line\"L3\",line\"L2\")";
  QTest::newRow("parallel lines") << "L1" << 1.0 << 0.0 << QStringList{"L3", "L1"} << ""
                                  << ""
                                  << ""
                                  << "";
  QTest::newRow("a picked point") << "axis:origin" << 0.0 << 0.0 << QStringList{"L1", "L2"} << ""
                                  << ""
                                  << ""
                                  << "";
  // The picked line may appear under the pointer more than once and must not be paired with
  // itself.
  QTest::newRow("only the picked line") << "L1" << 0.0 << 0.0 << QStringList{"L1", "L1"} << ""
                                        << ""
                                        << ""
                                        << "";
}

void tst_snapper::crossings() {
  QFETCH(QString, picked);
  QFETCH(double, x);
  QFETCH(double, y);
  QFETCH(QStringList, under);
  QFETCH(QString, second);
  QFETCH(QString, position);
  QFETCH(QString, description);
  QFETCH(QString, construction);
  shell_t s;
  QVERIFY(qobject_cast<viewCADsnapper *>(s.shell->snapper));
  const nearestSnap_t snap = s.pick(s.view(), picked, x, y, under);
  // Without a crossing the snap must keep the position it was sent with and gain no second
  // identity or text. There is no construction to evaluate, so the test ends here.
  if (second.isEmpty()) {
    QCOMPARE(snap.secondIdentity, 0u);
    QCOMPARE(triple(snap.position), triple(vector3(x, y, 0)));
    QVERIFY(snap.description.isEmpty() && snap.constructionExpression.isEmpty());
    return;
  }
  QCOMPARE(snap.secondIdentity, s.named(second)->identity);
  QCOMPARE(triple(snap.position), position);
  QCOMPARE(snap.description, description);
  if (!construction.isEmpty())
    QCOMPARE(snap.constructionExpression, construction);
  // The construction text evaluates to the point shown.
  vector3 at;
  // The shell must still stand here, since the text names its entities. For the circle pairs this
  // is the only check of the construction.
  QVERIFY2(evaluateTempPoint(snap.constructionExpression, at),
           qPrintable(snap.constructionExpression));
  QCOMPARE(triple(at), position);
}

// The document shows the description as the view's tip, names escaped; a
// click there with the point tool makes the intersection point.
void tst_snapper::tipAndClick() {
  shell_t s;
  s.line(QStringLiteral("<b>A"), QStringLiteral("0,0,0"), QStringLiteral("1,0,0"));
  entityUpdater().flushPendingUpdates();
  auto *cad = qobject_cast<viewCAD *>(s.shell->slot_openCADView());
  QVERIFY(cad);
  cad->toolActions[0]->trigger();
  QString status;
  QObject::connect(s.doc(), &document::signal_worldStatustip,
                   [&status](const QString &t) { status = t; });
  // The focus change is emitted by hand, from the expression field to the view, so the test does
  // not depend on the window system giving focus.
  emit qApp->focusChanged(cad->exprEdit, s.view());
  nearestSnap_t snap = s.pick(s.view(), "<b>A", 1.9, 0, {"L2"});
  QVERIFY(snap.secondIdentity);
  emit s.view()->signal_worldPicked(snap);
  QCOMPARE(s.view()->toolTip(),
           QStringLiteral("<html>Intersection of lines &lt;b&gt;A and L2</html>"));
  QCOMPARE(status, QStringLiteral("Intersection of lines <b>A and L2"));
  s.click(snap);
  // The new point is taken to be the last row, so nothing else may add points between the click
  // and this line.
  auto *made =
      static_cast<objPoint *>(s.doc()->pointModel->rowEntity(s.doc()->pointModel->count() - 1));
  // The formula holds the name unescaped, as does the status text; escaping belongs to the tool
  // tip's rich text alone.
  QCOMPARE(made->expression()->formulaText(),
           QStringLiteral("point:P(point:ixLL(line\"<b>A\",line\"L2\"))"));
  entityUpdater().flushPendingUpdates();
  QCOMPARE(triple(made->pos), QStringLiteral("2.0000,0.0000,0.0000"));
}

// A node standing where L1 and L2 cross is taken, not their crossing: a
// click there with the point tool builds on the node and follows it.
void tst_snapper::aNodeAtTheCrossingWins() {
  shell_t s;
  objNode *n = s.doc()->nodeModel->createEntity(QStringLiteral("N2"));
  n->setPosition(vector3(2, 0, 0));
  n->joinGroup(static_cast<groupGroup *>(s.doc()->groupModel->rowEntity(0)));
  entityUpdater().flushPendingUpdates();
  auto *cad = qobject_cast<viewCAD *>(s.shell->slot_openCADView());
  QVERIFY(cad);
  cad->toolActions[0]->trigger();
  emit qApp->focusChanged(cad->exprEdit, s.view());
  nearestSnap_t snap = s.pick(s.view(), "L1", 1.9, 0, {"L1", "L2", "N2"});
  // L1 was picked, yet the identity becomes the node's: L1 and L2 cross at (2, 0), where N2
  // stands, so the snap ends as a plain pick of the node.
  QCOMPARE(snap.identity, n->identity);
  QCOMPARE(snap.secondIdentity, 0u);
  QCOMPARE(triple(snap.position), QStringLiteral("2.0000,0.0000,0.0000"));
  QVERIFY(snap.description.isEmpty() && snap.constructionExpression.isEmpty());
  emit s.view()->signal_worldPicked(snap);
  s.click(snap);
  auto *made =
      static_cast<objPoint *>(s.doc()->pointModel->rowEntity(s.doc()->pointModel->count() - 1));
  QCOMPARE(made->expression()->formulaText(), QStringLiteral("point:P(node\"N2\".topoint)"));
  // Away from the crossing the node does not count.
  const nearestSnap_t away = s.pick(s.view(), "L3", 0.0, 1.0, {"L2", "N2"});
  // L3 and L2 cross at (2, 1), a distance of 1 from N2, so the crossing stands.
  QCOMPARE(away.secondIdentity, s.named("L2")->identity);
}

// A sheet added after the window was built must have its view's picks rewritten too, not just the
// views that stood at the start.
void tst_snapper::laterSheetsAreSnapped() {
  shell_t s;
  const std::size_t views = s.shell->sheetEntries.size();
  s.doc()->sheetModel->createEntity(QStringLiteral("Second"));
  emit s.doc()->signal_sheetsChanged();
  // The entry may appear only after events have run, so the count is polled; back() below takes
  // the new entry to be the last.
  QTRY_COMPARE(s.shell->sheetEntries.size(), views + 1);
  const nearestSnap_t snap = s.pick(s.shell->sheetEntries.back().world, "L1", 1.9, 0, {"L2"});
  QCOMPARE(snap.secondIdentity, s.named("L2")->identity);
}

ORMO_TEST(tst_snapper)
#include "tst_snapper.moc"
