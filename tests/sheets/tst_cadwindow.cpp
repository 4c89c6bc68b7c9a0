// The CAD window on a real main window: picks arrive as a sheet's 3D view
// delivers them (the snap, picked, then the click through the document and
// the shell), and the point and line tools build parametric objects in the
// document's tables; editing takes back the last click and is undone in one
// step; abandoning leaves nothing behind.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssheet.h"
#include "entities/geometry.h"
#include "entities/objcircle.h"
#include "entities/objink.h"
#include "expressions/absexpression.h"
#include "entities/objline.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objplane.h"
#include "entities/objpoint.h"
#include "entities/objtext.h"
#include "models/modeldrawing.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelsectiontype.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"
#include "scriptedpresenter.h"
#include "sheets/viewcad.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <cmath>
#include <memory>

namespace {
struct cad_t {
  std::unique_ptr<mainWindow> shell;
  viewCAD *cad = nullptr;
  QStringList statuses;
  QStringList readouts;

  cad_t() {
    shell = std::make_unique<mainWindow>();
    shell->setOpener(windowKind::selection, nullptr);
    shell->slot_fileNew();
    doc()->runWorldMenu = [](QMenu *, QAction *) {};
    cad = qobject_cast<viewCAD *>(shell->slot_openCADView());
    // The engine's messages; the position readout is tested on its own.
    QObject::connect(cad, &viewBaseclass::signal_statusMessage, [this](const QString &t) {
      if (!t.isEmpty() && !t.startsWith('('))
        statuses << t;
      else
        readouts << t;
    });
    QObject::connect(cad, &viewBaseclass::signal_statusNotice,
                     [this](const QString &t) { statuses << t; });
    cad->activateWindow();
    QApplication::setActiveWindow(cad);
  }
  document *doc() const { return shell->doc; }
  worldWidget *view() const { return shell->currentWorldWidget(); }

  static nearestSnap_t snapAt(abstractEntity *entity, const vector3 &at, int modifiers,
                              abstractEntity *second = nullptr) {
    nearestSnap_t snap;
    snap.identity = entity ? entity->identity : 0;
    snap.secondIdentity = second ? second->identity : 0;
    snap.position = at;
    snap.modifiers = modifiers;
    snap.mousePoint = vector3(at.x(), at.y(), 5);
    snap.mouseDirection = vector3(0, 0, -1);
    return snap;
  }
  // The pointer over the entity (or empty space) at x, y, looking down Z.
  // The view reports the pointer's ray first, as it does on every move: a
  // value typed afterwards stands where the pointer was.
  void move(abstractEntity *entity, double x, double y, int modifiers = 0,
            abstractEntity *second = nullptr) {
    emit view()->signal_worldApproximateMousePos(vector3(x, y, 5), vector3(0, 0, -1));
    nearestSnap_t snap = snapAt(entity, vector3(x, y, 0), modifiers, second);
    std::vector<abstractEntity::identity_t> ids;
    emit view()->signal_worldComplexPicked(snap, ids);
    emit view()->signal_worldPicked(snap);
  }
  // A click there: the pick, then the click, routed by the shell to the
  // window whose field kept the focus.
  void click(abstractEntity *entity, double x, double y, int buttons = Qt::LeftButton,
             int modifiers = 0, abstractEntity *second = nullptr) {
    emit qApp->focusChanged(cad->exprEdit, view());
    move(entity, x, y, modifiers, second);
    mouseClicked_t record;
    record.buttons = buttons;
    record.modifiers = modifiers;
    record.mousePoint = vector3(x, y, 5);
    record.mouseDirection = vector3(0, 0, -1);
    emit view()->signal_worldClicked(&record);
  }
  void chooseTool(int tool) { cad->toolActions[std::size_t(tool - 1)]->trigger(); }
  void type(const QString &text) {
    cad->exprEdit->setText(text);
    emit cad->exprEdit->returnPressed();
  }
  // A node in the first group, or in none when `grouped` is false.
  objNode *node(const QString &name, double x, double y, double z = 0, bool grouped = true) {
    objNode *n = doc()->nodeModel->createEntity(name);
    n->setPosition(vector3(x, y, z));
    if (grouped)
      n->joinGroup(static_cast<groupGroup *>(doc()->groupModel->rowEntity(0)));
    entityUpdater().flushPendingUpdates();
    return n;
  }
  objPoint *point(const QString &name, const QString &at) {
    objPoint *p = doc()->pointModel->createEntity(name);
    p->appendParameter(at, objectParametric::kindTyped);
    p->setDefinition(p->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    return p;
  }
  // In the XY plane, by default radius 2 about (1, 1, 0).
  objCircle *circle(const QString &name, const QString &centre = QStringLiteral("1,1,0"),
                    const QString &radius = QStringLiteral("2")) {
    objCircle *c = doc()->circleModel->createEntity(name);
    c->appendParameter(centre, objectParametric::kindPoint);
    c->appendParameter(radius, objectParametric::kindTyped);
    c->planeText() = QStringLiteral("plane\"plane:XY\"");
    c->setDefinition(c->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    return c;
  }
  objLine *axis(const char *name) const {
    return static_cast<objLine *>(doc()->lineModel->findByName(QString::fromLatin1(name)));
  }
  objectParametric *lastObject(int tool) const {
    modelBaseclass_statics *table = cad->toolModel(tool);
    return static_cast<objectParametric *>(table->rowEntity(table->count() - 1));
  }
  QString definitionOf(const objectParametric *o) const {
    return o && o->expression() ? o->expression()->formulaText() : QString();
  }
  std::size_t undoCount() const { return doc()->undoList.records.size(); }
  // What a save writes now.
  QByteArray savedText() const {
    entityUpdater().flushPendingUpdates();
    return composeModelText(modelElementKinds(doc()), defaultFlagsFilter(), false);
  }
};

QStringList comboTexts(const QComboBox *combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i)
    out << combo->itemText(i);
  return out;
}

// One step of a scripted construction: "move" (preview) or "click" on an
// entity named by "kind:name" ("" is empty space), at x, y; "+" in front of
// the verb holds Shift; "type" enters the text.
struct step_t {
  QString verb;
  QString target;
  double x = 0, y = 0;
};
} // namespace

Q_DECLARE_METATYPE(QList<step_t>)
Q_DECLARE_METATYPE(vector3)
Q_DECLARE_METATYPE(QList<vector3>)

class tst_cadWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void opening();
  void pointTool_data();
  void pointTool();
  void previewsRecordNoUndo();
  void workingPlanes();
  void refusedSteps();
  void lineTool_data();
  void lineTool();
  void chooserKeepsTheNearest_data();
  void chooserKeepsTheNearest();
  void editing();
  void moveLastWhileEditing();
  void undoRestoresTheWorkingPlane();
  void abandoningLeavesNothing();
  void windowLetsGoOfDeletedEntities();
  void laterSheetsAreHeard();
  void toolRules_data();
  void toolRules();
  void circleKinds_data();
  void circleKinds();
  void refusedWithoutValue_data();
  void refusedWithoutValue();
  void saveEndsTheConstruction();
  void textTool();
  void inkArcRunsThroughTheSideClicked_data();
  void inkArcRunsThroughTheSideClicked();
  void dimensionNamesThePicksItTakes_data();
  void dimensionNamesThePicksItTakes();
  void placementPointHoldsOneLevel_data();
  void placementPointHoldsOneLevel();
  void editingChangesOnlyWhatIsDone_data();
  void editingChangesOnlyWhatIsDone();
  void refusalStaysUntilTheNextClickOrKey();
  void undoAfterMergeAndEditReachesNothingFreed();

private:
  void run(cad_t &s, const QList<step_t> &steps);
  // Points A, B, P, circles C1, C2, nodes N1, N2 and the member M1 between
  // them, for the tool tables.
  void furnish(cad_t &s);
};

void tst_cadWindow::opening() {
  cad_t s;
  viewCAD *w = s.cad;
  QCOMPARE(
      w->windowTitle(),
      QStringLiteral("CAD (%1) - %2").arg(s.doc()->fileTitle, QCoreApplication::applicationName()));
  QCOMPARE(w->settingsGroup(), QStringLiteral("cad"));
  QCOMPARE(w->editedType(), 48);
  const QStringList planes = comboTexts(w->planeCombo);
  QVERIFY(planes.contains("<none>"));
  QVERIFY(planes.contains("plane:XY") && planes.contains("plane:XZ") &&
          planes.contains("plane:YZ"));
  QVERIFY(!planes.contains("<new>"));
  QCOMPARE(w->planeCombo->currentText(), QStringLiteral("plane:XY"));
  QVERIFY(w->workingPlane);
  const QStringList styles = comboTexts(w->styleCombo);
  QVERIFY(!styles.isEmpty());
  QVERIFY(!styles.contains("<new>") && !styles.contains("<none>"));
  QVERIFY(s.doc()->styleModel->currentEntity);
  QCOMPARE(w->styleCombo->currentText(), s.doc()->styleModel->currentEntity->name());
  QStringList tips;
  for (QAction *a : w->toolActions) {
    QVERIFY(a->isCheckable());
    QVERIFY(!a->isChecked());
    QVERIFY(!a->icon().isNull());
    tips << a->toolTip();
  }
  QCOMPARE(tips, QStringList({"Create construction points", "Create construction lines",
                              "Create construction circles", "Create construction planes",
                              "Add dimension", "Draw in ink", "Add text"}));
  QCOMPARE(w->tool, 0);
  QCOMPARE(w->planeCombo->toolTip(),
           QStringLiteral("The current plane in which 2D constructions will lie"));
  QCOMPARE(w->styleCombo->toolTip(),
           QStringLiteral("The current style in which CAD items will be created"));
  QCOMPARE(w->exprEdit->toolTip(),
           QStringLiteral("User-editable parameters can be entered or edited here."));
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->exprEdit));
  // Without a tool a click only beeps: nothing is made.
  const int points = s.doc()->pointModel->count();
  s.click(nullptr, 1, 1);
  QCOMPARE(s.doc()->pointModel->count(), points);
}

void tst_cadWindow::run(cad_t &s, const QList<step_t> &steps) {
  for (const step_t &st : steps) {
    const bool shift = st.verb.startsWith('+');
    const QString verb = shift ? st.verb.mid(1) : st.verb;
    if (verb == "type") {
      s.type(st.target);
      continue;
    }
    if (verb == "plane") {
      s.cad->planeCombo->setCurrentText(st.target);
      emit s.cad->planeCombo->activated(s.cad->planeCombo->currentIndex());
      continue;
    }
    abstractEntity *target = nullptr;
    if (!st.target.isEmpty()) {
      const QString kind = st.target.section(':', 0, 0), name = st.target.section(':', 1);
      target = s.doc()->findEntityByTypeName(kind, name);
      QVERIFY2(target, qPrintable(st.target));
    }
    const int modifiers = shift ? int(Qt::ShiftModifier) : 0;
    if (verb == "move")
      s.move(target, st.x, st.y, modifiers);
    else
      s.click(target, st.x, st.y, Qt::LeftButton, modifiers);
  }
}

void tst_cadWindow::pointTool_data() {
  QTest::addColumn<QList<step_t>>("steps");
  QTest::addColumn<QString>("definition");
  QTest::addColumn<QStringList>("statuses");
  QTest::addColumn<QString>("position"); // empty: not checked
  const QStringList done{"Construction finished"};
  QTest::newRow("free click in plane XY")
      << QList<step_t>{{"click", "", 1234.5678, 2}}
      << "point:P(point:ixLN(1234.5678,2,5,0,0,-1,plane\"plane:XY\"))" << done << "1234.5678 2 0";
  QTest::newRow("free click without plane")
      << QList<step_t>{{"plane", "<none>", 0, 0}, {"click", "", 1234.5678, -0.1}}
      << "point:P(1234.5678,-0.1,5)" << done << "1234.5678 -0.1 5";
  QTest::newRow("node") << QList<step_t>{{"click", "Node:N1", 3, 4}}
                        << "point:P(node\"N1\".topoint)" << done << "3 4 0";
  QTest::newRow("point then point")
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"move", "", 7, 7}, {"click", "Point:B", 0, 1}}
      << "point:PP(point\"A\",point\"B\")"
      << QStringList{"More clicks necessary", "Construction finished"} << "";
  QTest::newRow("line ahead of its base point") << QList<step_t>{{"click", "Line:axis:X", 3, 0.5}}
                                                << "point:L(line\"axis:X\",3)" << done << "3 0 0";
  QTest::newRow("line behind its base point")
      << QList<step_t>{{"click", "Line:axis:X", -2.5, 0.5}} << "point:L(line\"axis:X\",-2.5)"
      << done << "-2.5 0 0";
  QTest::newRow("point then line")
      << QList<step_t>{{"click", "Point:B", 0, 1}, {"click", "Line:axis:X", 4, 0}}
      << "point:PL(point\"B\",line\"axis:X\",4)"
      << QStringList{"More clicks necessary", "Construction finished"} << "";
  QTest::newRow("circle towards the pointer") << QList<step_t>{{"click", "Circle:C1", 1, 5}}
                                              << "point:C(circle\"C1\",0,1,0)" << done << "1 3 0";
  QTest::newRow("Shift on a circle") << QList<step_t>{{"+click", "Circle:C1", 1, 3}}
                                     << "point:P(circle\"C1\".centre)" << done << "1 1 0";
  QTest::newRow("typed value") << QList<step_t>{{"type", "1,2,3", 0, 0}} << "point:I(1,2,3)" << done
                               << "1 2 3";
  QTest::newRow("typed distance along a line")
      << QList<step_t>{{"click", "Point:B", 0, 1},
                       {"move", "Line:axis:X", 4, 0},
                       {"type", "6", 0, 0}}
      << "point:PL(point\"B\",line\"axis:X\",6)"
      << QStringList{"More clicks necessary", "Construction finished"} << "";
}

void tst_cadWindow::pointTool() {
  QFETCH(QList<step_t>, steps);
  QFETCH(QString, definition);
  QFETCH(QStringList, statuses);
  QFETCH(QString, position);
  cad_t s;
  s.node(QStringLiteral("N1"), 3, 4);
  s.point(QStringLiteral("A"), QStringLiteral("1,0,0"));
  s.point(QStringLiteral("B"), QStringLiteral("0,1,0"));
  s.circle(QStringLiteral("C1"));
  const int before = s.doc()->pointModel->count();
  s.chooseTool(1);
  run(s, steps);
  QCOMPARE(s.doc()->pointModel->count(), before + 1);
  objectParametric *made = s.lastObject(1);
  QCOMPARE(s.definitionOf(made), definition);
  QCOMPARE(s.statuses, statuses);
  QVERIFY(!s.cad->constructed);
  QVERIFY(made->style);
  // The formulas taken from the picks are compiled and heard by what they
  // name, so a rename or a deletion reaches them.
  for (const objectParametric::parameter_t &q : made->parameters()) {
    if (!q.formula)
      continue;
    QVERIFY2(q.formula->isCompiled(), qPrintable(q.formula->errorText()));
    for (const absExpression::formulaSegment_t &segment : q.formula->formulaSegments())
      if (segment.entity)
        QVERIFY(segment.entity->hasDependant(q.formula));
  }
  if (!position.isEmpty()) {
    entityUpdater().flushPendingUpdates();
    const vector3 p = static_cast<objPoint *>(made)->pos;
    QCOMPARE(QStringLiteral("%1 %2 %3")
                 .arg(p.x(), 0, 'g', 10)
                 .arg(p.y(), 0, 'g', 10)
                 .arg(p.z(), 0, 'g', 10),
             position);
    if (position.startsWith("1234.5678"))
      QCOMPARE(p.x(), 1234.5678); // exactly: the number is written to read back
  }
}

// Pointer moves change only the tentative parameter and record no undo;
// the object under construction never enters a pick.
void tst_cadWindow::previewsRecordNoUndo() {
  cad_t s;
  s.point(QStringLiteral("A"), QStringLiteral("1,0,0"));
  s.chooseTool(2);
  const int lines = s.doc()->lineModel->count();
  s.move(nullptr, 5, 5); // nothing under construction: no preview
  QCOMPARE(s.doc()->lineModel->count(), lines);
  s.click(s.doc()->pointModel->findByName("A"), 1, 0);
  objectParametric *line = s.cad->constructed;
  QVERIFY(line);
  QCOMPARE(int(line->parameters().size()), 2); // one more than the picks
  QCOMPARE(int(s.cad->picks.size()), 1);
  const std::size_t undo = s.undoCount();
  const QString first = line->parameters().front().referenceText();
  for (int k = 0; k < 5; ++k)
    s.move(nullptr, 2 + k, 3);
  QCOMPARE(s.undoCount(), undo);
  QCOMPARE(line->parameters().front().referenceText(), first);
  QVERIFY(line->parameters().back().formulaText().contains("6,3,5"));
  // Over the line itself: it is left out of the pick, so the pointer counts.
  s.move(line, 9, 3);
  QVERIFY(line->parameters().back().formulaText().contains("9,3,5"));
  QCOMPARE(s.undoCount(), undo);
  // A click on the object itself is refused.
  QSignalSpy bad(s.cad, &viewBaseclass::signal_badClick);
  s.click(line, 9, 3);
  QCOMPARE(bad.count(), 1);
  QVERIFY(s.cad->constructed);
}

void tst_cadWindow::workingPlanes() {
  cad_t s;
  objPoint *a = s.point(QStringLiteral("A"), QStringLiteral("1,0,2"));
  s.chooseTool(1);
  // The readout: only while nothing is under construction, confined to the
  // working plane.
  QTRY_VERIFY(s.cad->isActiveWindow());
  s.move(nullptr, 1.23456, 2);
  QCOMPARE(s.readouts.last(), QStringLiteral("(1.235,2.000,0.000) confined to plane \"plane:XY\""));
  s.click(a, 1, 0);
  QCOMPARE(s.statuses.last(), QStringLiteral("More clicks necessary"));
  const int said = s.readouts.size();
  s.move(nullptr, 4, 5);
  QCOMPARE(s.readouts.size(), said); // nothing read out while constructing
  // The next free position lies in the plane parallel to XY through A.
  objectParametric *o = s.cad->constructed;
  QCOMPARE(o->parameters().back().formulaText(),
           QStringLiteral("point:ixLN(4,5,5,0,0,-1,plane:NP(plane\"plane:XY\",point\"A\"))"));
  s.click(nullptr, 4, 5);
  entityUpdater().flushPendingUpdates();
  // point:PP of A and the free position: the midpoint lies at A's height.
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));

  // Shift with the middle button on a line: the plane normal to the line.
  objLine *x = s.axis("axis:Z");
  s.click(x, 0, 0, Qt::MiddleButton, Qt::ShiftModifier);
  QCOMPARE(s.cad->workingLine, static_cast<const objLine *>(x));
  QVERIFY(!s.cad->workingPlane);
  QCOMPARE(s.cad->planeCombo->currentText(), QStringLiteral("<none>"));
  QCOMPARE(s.cad->planeLabel->text(), QStringLiteral("Line axis:Z"));
  s.move(nullptr, 2, 7);
  QCOMPARE(s.readouts.last(),
           QStringLiteral("(2.000,7.000,0.000) confined to plane normal to line \"axis:Z\""));
  // Shift with the middle button on empty space changes nothing.
  s.click(nullptr, 2, 7, Qt::MiddleButton, Qt::ShiftModifier);
  QCOMPARE(s.cad->workingLine, static_cast<const objLine *>(x));
  // Choosing a plane in the combo clears the line and its label.
  const int row = s.cad->planeCombo->findText(QStringLiteral("plane:XZ"));
  s.cad->planeCombo->setCurrentIndex(row);
  emit s.cad->planeCombo->activated(row);
  QVERIFY(!s.cad->workingLine);
  QCOMPARE(s.cad->planeLabel->text(), QString());
  QCOMPARE(s.cad->workingPlane->name(), QStringLiteral("plane:XZ"));
}

// Steps that cannot be computed are refused ("User data necessary") and
// change nothing: a ray through a circle's centre, a working plane that does
// not evaluate, a typed value the line tool has no use for.
void tst_cadWindow::refusedSteps() {
  cad_t s;
  objCircle *c = s.circle(QStringLiteral("C1"));
  s.chooseTool(1);
  s.click(c, 1, 1);
  QCOMPARE(s.statuses.last(), QStringLiteral("User data necessary"));
  objectParametric *o = s.cad->constructed;
  QVERIFY(o);
  QVERIFY(o->parameters().empty());
  s.click(c, 1, 4); // beside the centre it is fine
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));

  objPlane *broken = s.doc()->planeModel->createEntity(QStringLiteral("Broken"));
  broken->setDefinition(broken->constructionPrefix()); // "plane:()": no value
  entityUpdater().flushPendingUpdates();
  QTRY_VERIFY(s.cad->planeCombo->findText(QStringLiteral("Broken")) >= 0);
  s.cad->slot_planeChosen(static_cast<const objPlane *>(broken));
  s.click(nullptr, 2, 2);
  QCOMPARE(s.statuses.last(), QStringLiteral("User data necessary"));
  QVERIFY(s.cad->constructed->parameters().empty());
  s.cad->slot_abandonEdit();

  s.cad->slot_planeChosen(static_cast<const objPlane *>(nullptr));
  s.chooseTool(2);
  s.click(nullptr, 2, 2);
  QCOMPARE(s.statuses.last(), QStringLiteral("More clicks necessary"));
  s.type(QStringLiteral("30"));
  QCOMPARE(s.statuses.last(), QStringLiteral("User data necessary"));
}

void tst_cadWindow::lineTool_data() {
  QTest::addColumn<QList<step_t>>("steps");
  QTest::addColumn<QString>("definition");
  QTest::newRow("two points") << QList<step_t>{{"click", "Point:A", 1, 0},
                                               {"click", "Point:B", 0, 1}}
                              << "line:PP(point\"A\",point\"B\")";
  QTest::newRow("angle in an oriented plane")
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"move", "", 2, 1}, {"click", "", 2, 1}}
      << "line:PIN(point\"A\",45,plane:NP(plane\"plane:XY\",point\"A\"))";
  QTest::newRow("two lines, same sides")
      << QList<step_t>{{"click", "Line:axis:X", 2, 0}, {"click", "Line:axis:Y", 0, 3}}
      << "line:LL(line\"axis:X\",line\"axis:Y\",17)";
  QTest::newRow("two lines, Shift behind")
      << QList<step_t>{{"click", "Line:axis:X", 2, 0}, {"+click", "Line:axis:Y", 0, -3}}
      << "line:LL(line\"axis:X\",line\"axis:Y\",161)";
  QTest::newRow("first line behind")
      << QList<step_t>{{"click", "Line:axis:X", -2, 0}, {"click", "Line:axis:Y", 0, 3}}
      << "line:LL(line\"axis:X\",line\"axis:Y\",18)";
  QTest::newRow("member") << QList<step_t>{{"click", "Member:M1", 1, 0}}
                          << "line:L(member\"M1\".toline)";
}

void tst_cadWindow::lineTool() {
  QFETCH(QList<step_t>, steps);
  QFETCH(QString, definition);
  cad_t s;
  s.point(QStringLiteral("A"), QStringLiteral("1,0,0"));
  s.point(QStringLiteral("B"), QStringLiteral("0,1,0"));
  objNode *n1 = s.node(QStringLiteral("N1"), 0, 0);
  objNode *n2 = s.node(QStringLiteral("N2"), 2, 0);
  objMember *m = s.doc()->memberModel->createEntity(QStringLiteral("M1"));
  m->setNodeA(n1);
  m->setNodeB(n2);
  m->setSectionType(static_cast<absSecType *>(s.doc()->sectionTypeModel->rowEntity(0)));
  m->joinGroup(static_cast<groupGroup *>(s.doc()->groupModel->rowEntity(0)));
  memberAxis_t axis;
  axis.mode = memberAxis_t::modeZ;
  m->setAxis(axis);
  entityUpdater().flushPendingUpdates();
  s.chooseTool(2);
  run(s, steps);
  QCOMPARE(s.definitionOf(s.lastObject(2)), definition);
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
  entityUpdater().flushPendingUpdates();
  QVERIFY2(s.lastObject(2)->isValid(), qPrintable(s.lastObject(2)->expression()->errorText()));
}

// A tangent from a point to a circle: of the two, the line keeps the one
// nearer the click on the circle; the point's choice, which changes nothing,
// stays at the earlier value.
void tst_cadWindow::chooserKeepsTheNearest() {
  QFETCH(double, side);
  cad_t s;
  s.circle(QStringLiteral("C1")); // about (1, 1), radius 2
  objPoint *p = s.point(QStringLiteral("P"), QStringLiteral("1,7,0"));
  s.chooseTool(2);
  s.click(s.doc()->circleModel->findByName("C1"), 1 + 2 * side, 1);
  s.click(p, 1, 7);
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
  objectParametric *line = s.lastObject(2);
  QVERIFY(s.definitionOf(line).startsWith("line:CP(circle\"C1\",point\"P\","));
  QCOMPARE(line->parameters().back().choice, 1);
  entityUpdater().flushPendingUpdates();
  const objLine *l = static_cast<objLine *>(line);
  const double near =
      geometry::distancePointLine(l->point, l->direction, vector3(1 + 2 * side, 1, 0));
  const double far =
      geometry::distancePointLine(l->point, l->direction, vector3(1 - 2 * side, 1, 0));
  QVERIFY2(near < far, qPrintable(s.definitionOf(line)));
}

void tst_cadWindow::chooserKeepsTheNearest_data() {
  QTest::addColumn<double>("side");
  QTest::newRow("right") << 1.0;
  QTest::newRow("left") << -1.0;
}

// An edit: the tool checked, "Expr" showing the last formula, the object and
// what depends on it left out of picking, the last click released; the end
// pushes one undo record, and Undo gives back the former construction.
void tst_cadWindow::editing() {
  cad_t s;
  s.chooseTool(1);
  s.click(s.axis("axis:X"), 3, 0.5);
  objectParametric *p = s.lastObject(1);
  QCOMPARE(s.definitionOf(p), QStringLiteral("point:L(line\"axis:X\",3)"));
  // Three lines built on the point.
  std::vector<objLine *> dependants;
  for (int k = 0; k < 3; ++k) {
    objLine *l = s.doc()->lineModel->createEntity(QStringLiteral("D%1").arg(k));
    l->appendEmptyParameter(p);
    l->appendParameter(QStringLiteral("0,%1,1").arg(k), objectParametric::kindPoint);
    l->setDefinition(l->constructionPrefix());
    dependants.push_back(l);
  }
  entityUpdater().flushPendingUpdates();
  s.cad->slot_clearTool();

  QSignalSpy sets(s.cad, qOverload<ptrarray<abstractEntity>, bool>(&viewCAD::signal_ignoreEntity));
  s.shell->slot_openEditor(p);
  QCOMPARE(s.cad->constructed, p);
  QVERIFY(s.cad->toolActions[0]->isChecked());
  QCOMPARE(s.cad->tool, 1);
  QCOMPARE(s.cad->exprEdit->text(), QStringLiteral("3"));
  QCOMPARE(sets.count(), 1); // the dependants, as one set
  QVERIFY(s.view()->ignoreList.count(p->identity));
  for (objLine *l : dependants)
    QVERIFY(s.view()->ignoreList.count(l->identity));
  QCOMPARE(p->parameters().back().formulaText(), QStringLiteral("0,0,0"));
  QVERIFY(s.cad->picks.empty());

  const std::size_t undo = s.undoCount();
  s.move(s.axis("axis:X"), 5, 0);
  QCOMPARE(s.definitionOf(p), QStringLiteral("point:L(line\"axis:X\",5)"));
  s.click(s.axis("axis:X"), 7, 0);
  QCOMPARE(s.definitionOf(p), QStringLiteral("point:L(line\"axis:X\",7)"));
  QCOMPARE(s.undoCount(), undo + 1);
  QCOMPARE(int(s.doc()->undoList.records.front().kind), 8);
  QVERIFY(!s.cad->constructed);
  QVERIFY(s.view()->ignoreList.empty());
  s.doc()->undo();
  QCOMPARE(s.definitionOf(p), QStringLiteral("point:L(line\"axis:X\",3)"));
  entityUpdater().flushPendingUpdates();
  QCOMPARE(static_cast<objPoint *>(p)->pos.x(), 3.0);
}

void tst_cadWindow::moveLastWhileEditing() {
  cad_t s;
  s.point(QStringLiteral("A"), QStringLiteral("1,0,0"));
  s.point(QStringLiteral("B"), QStringLiteral("0,1,0"));
  s.chooseTool(1);
  s.click(s.doc()->pointModel->findByName("A"), 1, 0);
  s.click(s.doc()->pointModel->findByName("B"), 0, 1);
  objectParametric *p = s.lastObject(1);
  const QString former = s.definitionOf(p);
  QCOMPARE(former, QStringLiteral("point:PP(point\"A\",point\"B\")"));
  s.cad->slot_startEdit(p);
  QCOMPARE(int(s.cad->picks.size()), 1);
  // Shift with the right button takes the last pick back to the pointer.
  s.click(nullptr, 4, 4, Qt::RightButton, Qt::ShiftModifier);
  QCOMPARE(s.cad->constructed, p);
  // The new free position lies in the plane through the first point, as
  // the object stood when the gesture began.
  QCOMPARE(s.definitionOf(p),
           QStringLiteral("point:P(point:ixLN(4,4,5,0,0,-1,plane:NP(plane\"plane:"
                          "XY\",point\"A\")))"));
  // A plain right click abandons: the saved construction comes back.
  s.click(nullptr, 4, 4, Qt::RightButton);
  QVERIFY(!s.cad->constructed);
  QCOMPARE(s.definitionOf(p), former);
}

// A line at an angle in plane XY, edited into a line through two points:
// the edit drops its working plane, and Undo brings back both.
void tst_cadWindow::undoRestoresTheWorkingPlane() {
  cad_t s;
  objPoint *a = s.point(QStringLiteral("A"), QStringLiteral("1,0,0"));
  objPoint *b = s.point(QStringLiteral("B"), QStringLiteral("0,1,0"));
  s.chooseTool(2);
  s.click(a, 1, 0);
  s.move(nullptr, 2, 1);
  s.click(nullptr, 2, 1);
  objectParametric *line = s.lastObject(2);
  const QString former = s.definitionOf(line);
  QVERIFY(former.startsWith("line:PIN("));
  const QString plane = line->planeText();
  QVERIFY(!plane.isEmpty());

  s.cad->slot_startEdit(line);
  QCOMPARE(s.cad->exprEdit->text(), QStringLiteral("45"));
  QCOMPARE(line->planeText(), plane); // kept while the last click is taken back
  s.click(b, 0, 1);
  QCOMPARE(s.definitionOf(line), QStringLiteral("line:PP(point\"A\",point\"B\")"));
  QVERIFY(line->planeText().isEmpty());
  QCOMPARE(int(s.doc()->undoList.records.front().kind), 8);
  s.doc()->undo();
  QCOMPARE(s.definitionOf(line), former);
  QCOMPARE(line->planeText(), plane);
}

// Abandoning a new object removes it, and Undo afterwards changes nothing
// else: its creation record went with it.
void tst_cadWindow::abandoningLeavesNothing() {
  cad_t s;
  objPoint *a = s.point(QStringLiteral("A"), QStringLiteral("1,0,0"));
  objNode *n = s.doc()->nodeModel->createEntity(QStringLiteral("N1"));
  Q_UNUSED(n);
  const int points = s.doc()->pointModel->count();
  const std::size_t records = s.undoCount();
  s.chooseTool(1);
  s.click(a, 1, 0);
  QCOMPARE(s.doc()->pointModel->count(), points + 1);
  QTest::keyClick(s.cad->exprEdit, Qt::Key_Escape);
  QCOMPARE(s.doc()->pointModel->count(), points);
  QVERIFY(!s.cad->constructed);
  QCOMPARE(s.cad->tool, 1); // the tool stays
  // Nothing recorded: the next Undo takes back the node's creation.
  QCOMPARE(s.undoCount(), records);
  s.doc()->undo();
  QCOMPARE(s.doc()->nodeModel->count(), 0);
  QCOMPARE(s.doc()->pointModel->count(), points);

  // Another tool abandons as well; choosing the same tool keeps the object.
  s.click(a, 1, 0);
  objectParametric *o = s.cad->constructed;
  QVERIFY(o);
  s.chooseTool(1);
  QCOMPARE(s.cad->constructed, o);
  s.chooseTool(2);
  QVERIFY(!s.cad->constructed);
  QCOMPARE(s.doc()->pointModel->count(), points);
}

void tst_cadWindow::windowLetsGoOfDeletedEntities() {
  scriptedPresenter presenter;
  cad_t s;
  objPoint *a = s.point(QStringLiteral("A"), QStringLiteral("1,0,0"));
  objLine *l = s.doc()->lineModel->createEntity(QStringLiteral("L"));
  l->appendEmptyParameter(a);
  l->appendParameter(QStringLiteral("0,0,1"), objectParametric::kindPoint);
  l->setDefinition(l->constructionPrefix());
  objPlane *pl = s.doc()->planeModel->createEntity(QStringLiteral("P"));
  pl->appendEmptyParameter(s.axis("axis:X"));
  pl->appendEmptyParameter(s.axis("axis:Z"));
  pl->setDefinition(pl->constructionPrefix());
  entityUpdater().flushPendingUpdates();
  QTRY_VERIFY(s.cad->planeCombo->findText(QStringLiteral("P")) >= 0);

  s.cad->slot_planeChosen(static_cast<const objLine *>(l));
  ptrarray<abstractEntity> gone;
  gone.append(l);
  QVERIFY(s.doc()->deleteEntities(gone));
  QVERIFY(!s.cad->workingLine);
  QCOMPARE(s.cad->planeLabel->text(), QString());

  s.cad->slot_planeChosen(static_cast<const objPlane *>(pl));
  QCOMPARE(s.cad->planeCombo->currentText(), QStringLiteral("P"));
  gone.clear();
  gone.append(pl);
  QVERIFY(s.doc()->deleteEntities(gone));
  QVERIFY(!s.cad->workingPlane);

  // The object under construction leaving its table ends the construction.
  s.chooseTool(1);
  s.click(a, 1, 0);
  objectParametric *o = s.cad->constructed;
  QVERIFY(o);
  gone.clear();
  gone.append(o);
  QVERIFY(s.doc()->deleteEntities(gone));
  QVERIFY(!s.cad->constructed);
  s.move(nullptr, 1, 1);
  s.click(nullptr, 1, 1); // a new point, nothing dangling
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
}

void tst_cadWindow::laterSheetsAreHeard() {
  cad_t s;
  const std::size_t views = s.shell->sheetEntries.size();
  s.doc()->sheetModel->createEntity(QStringLiteral("Second"));
  emit s.doc()->signal_sheetsChanged();
  QTRY_COMPARE(s.shell->sheetEntries.size(), views + 1);
  worldWidget *later = s.shell->sheetEntries.back().world;
  s.chooseTool(1);
  s.click(s.doc()->pointModel->findByName("axis:origin"), 0, 0);
  QVERIFY(s.cad->constructed);
  QVERIFY(later->ignoreList.count(s.cad->constructed->identity));
  nearestSnap_t snap = cad_t::snapAt(nullptr, vector3(6, 1, 0), 0);
  emit later->signal_worldPicked(snap);
  QVERIFY(s.cad->constructed->parameters().back().formulaText().contains("6,1,5"));
}

// The circle, plane, dimension and ink tools, as the user clicks them. The
// definition is matched with "*" standing for any text; the choices of the
// parameters, joined by ",", against a regular expression.
void tst_cadWindow::toolRules_data() {
  QTest::addColumn<int>("tool");
  QTest::addColumn<QList<step_t>>("steps");
  QTest::addColumn<QString>("definition");
  QTest::addColumn<QStringList>("statuses");
  QTest::addColumn<QString>("choices");
  QTest::addColumn<double>("radius"); // a circle's radius, or 0: not checked
  const QString more = "More clicks necessary", done = "Construction finished",
                data = "User data necessary";
  const double nan = 0.0;
  QTest::newRow("circle about a centre in the working plane")
      << 3 << QList<step_t>{{"click", "Point:A", 1, 0}, {"move", "", 1, 2}, {"click", "", 1, 2}}
      << "circle:PIN(point\"A\",2,plane:NP(plane\"plane:XY\",point\"A\"))"
      << QStringList{more, done} << "" << 2.0;
  QTest::newRow("circle around a circle, touching another on its far side")
      << 3 << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"click", "Circle:C2", 8, 1}}
      << "circle:CC(circle\"C1\",circle\"C2\",19)" << QStringList{more, done} << "0,1" << 7.0;
  QTest::newRow("circle around a circle, touching another on its near side")
      << 3 << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"click", "Circle:C2", 6, 1}}
      << "circle:CC(circle\"C1\",circle\"C2\",35)" << QStringList{more, done} << "0,2" << 5.0;
  QTest::newRow("circle touching three references")
      << 3
      << QList<step_t>{{"click", "Line:axis:X", 2, 0},
                       {"click", "Line:axis:Y", 0, 2},
                       {"click", "Point:P", 4, 4}}
      << "circle:LLP(line\"axis:X\",line\"axis:Y\",point\"P\",*)" << QStringList{more, more, done}
      << "[12],[12],[12]" << 4 * (2 - std::sqrt(2.0));
  QTest::newRow("circle: a free click fixes the previewed radius")
      << 3
      << QList<step_t>{{"click", "Line:axis:X", 2, 0},
                       {"click", "Line:axis:Y", 0, 2},
                       {"move", "", 3, 3},
                       {"click", "", 3, 3}}
      << "circle:LLI(line\"axis:X\",line\"axis:Y\",1.757,*)" << QStringList{more, more, done}
      << "[12],[12],[12]" << 1.757;
  QTest::newRow("plane through three free points")
      << 4 << QList<step_t>{{"click", "", 0, 0}, {"click", "", 1, 0}, {"click", "", 0, 1}}
      << "plane:PPP(*)" << QStringList{more, more, done} << "" << nan;
  QTest::newRow("plane of a member")
      << 4 << QList<step_t>{{"click", "Member:M1", 1, 0}} << "plane:N(member\"M1\".toplane)"
      << QStringList{done} << "" << nan;
  QTest::newRow("plane normal to a line, Shift")
      << 4 << QList<step_t>{{"+click", "Line:axis:X", 3, 0}} << "plane:L(line\"axis:X\",3,0,0)"
      << QStringList{done} << "" << nan;
  QTest::newRow("plane through a line, then a point")
      << 4 << QList<step_t>{{"click", "Line:axis:X", 3, 0}, {"click", "Point:B", 0, 1}}
      << "plane:LP(line\"axis:X\",point\"B\")" << QStringList{more, done} << "" << nan;
  QTest::newRow("plane of a circle") << 4 << QList<step_t>{{"click", "Circle:C1", 3, 1}}
                                     << "plane:C(circle\"C1\")" << QStringList{done} << "" << nan;
  // States that would wait for a click no rule takes: each finishes or
  // refuses the pick.
  QTest::newRow("plane: a point, then a line without Shift finishes")
      << 4 << QList<step_t>{{"click", "Point:B", 0, 1}, {"click", "Line:axis:X", 3, 0}}
      << "plane:PL(point\"B\",line\"axis:X\")" << QStringList{more, done} << "" << nan;
  QTest::newRow("plane: a line, then a circle finishes")
      << 4 << QList<step_t>{{"click", "Line:axis:X", 3, 0}, {"click", "Circle:C1", 3, 1}}
      << "plane:LC(line\"axis:X\",circle\"C1\")" << QStringList{more, done} << "" << nan;
  QTest::newRow("plane: a first circle with Shift is refused")
      << 4 << QList<step_t>{{"+click", "Circle:C1", 3, 1}, {"click", "Circle:C1", 3, 1}}
      << "plane:C(circle\"C1\")" << QStringList{data, done} << "" << nan;
  QTest::newRow("dimension of a circle, then a free click")
      << 5 << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"click", "", 1, 4}}
      << "dim:CI(circle\"C1\",0,3,0,49)" << QStringList{more, done} << "1,0" << nan;
  QTest::newRow("dimension of the angle of two lines")
      << 5
      << QList<step_t>{{"click", "Line:axis:X", 2, 0},
                       {"click", "Line:axis:Y", 0, 2},
                       {"click", "", 1, 1}}
      << "dim:LLP(line\"axis:X\",line\"axis:Y\",point:ixLN(*)" << QStringList{more, more, done}
      << "[12],[12],[08]" << nan;
  QTest::newRow("dimension between two points")
      << 5
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"click", "Point:B", 0, 1}, {"click", "", 2, 2}}
      << "dim:PPP(point\"A\",point\"B\",*)" << QStringList{more, more, done} << "" << nan;
  QTest::newRow("ink: the same place twice ends it")
      << 6 << QList<step_t>{{"click", "", 0, 0}, {"click", "", 2, 0}, {"click", "", 2, 0}}
      << "ink:PP(*)" << QStringList{more, more, done} << "3,3" << nan;
  QTest::newRow("ink: an earlier vertex closes it")
      << 6
      << QList<step_t>{{"click", "", 0, 0},
                       {"click", "", 2, 0},
                       {"click", "", 2, 2},
                       {"click", "", 0, 0}}
      << "ink:PPPP(*)" << QStringList{more, more, more, done} << "3,3,3,3" << nan;
  QTest::newRow("ink: a circle first is whole at once")
      << 6 << QList<step_t>{{"click", "Circle:C1", 3, 1}} << "ink:C(circle\"C1\",1)"
      << QStringList{done} << "1" << nan;
  // From (3, 1) to (-1, 1) round C1: over the top or under the bottom, as
  // the click on the circle was; C1's normal is +Z, so the top is the way
  // the circle turns (choice 1).
  QTest::newRow("ink: an arc over the side clicked, top")
      << 6
      << QList<step_t>{{"click", "", 3, 1},
                       {"click", "Circle:C1", 1, 3},
                       {"move", "", -1, 1},
                       {"click", "", -1, 1},
                       {"click", "", -1, 1}}
      << "ink:PCP(*)" << QStringList{more, more, more, done} << "3,1,3" << nan;
  QTest::newRow("ink: an arc over the side clicked, bottom")
      << 6
      << QList<step_t>{{"click", "", 3, 1},
                       {"click", "Circle:C1", 1, -1},
                       {"move", "", -1, 1},
                       {"click", "", -1, 1},
                       {"click", "", -1, 1}}
      << "ink:PCP(*)" << QStringList{more, more, more, done} << "3,2,3" << nan;
}

void tst_cadWindow::furnish(cad_t &s) {
  s.point(QStringLiteral("A"), QStringLiteral("1,0,0"));
  s.point(QStringLiteral("B"), QStringLiteral("0,1,0"));
  s.point(QStringLiteral("P"), QStringLiteral("4,4,0"));
  s.circle(QStringLiteral("C1")); // about (1, 1), radius 2
  objCircle *c2 = s.doc()->circleModel->createEntity(QStringLiteral("C2"));
  c2->appendParameter(QStringLiteral("7,1,0"), objectParametric::kindPoint);
  c2->appendParameter(QStringLiteral("1"), objectParametric::kindTyped);
  c2->planeText() = QStringLiteral("plane\"plane:XY\"");
  c2->setDefinition(c2->constructionPrefix());
  objNode *n1 = s.node(QStringLiteral("N1"), 0, 0);
  objNode *n2 = s.node(QStringLiteral("N2"), 2, 0);
  objMember *m = s.doc()->memberModel->createEntity(QStringLiteral("M1"));
  m->setNodeA(n1);
  m->setNodeB(n2);
  m->setSectionType(static_cast<absSecType *>(s.doc()->sectionTypeModel->rowEntity(0)));
  m->joinGroup(static_cast<groupGroup *>(s.doc()->groupModel->rowEntity(0)));
  memberAxis_t axis;
  axis.mode = memberAxis_t::modeZ;
  m->setAxis(axis);
  entityUpdater().flushPendingUpdates();
}

void tst_cadWindow::toolRules() {
  QFETCH(int, tool);
  QFETCH(QList<step_t>, steps);
  QFETCH(QString, definition);
  QFETCH(QStringList, statuses);
  QFETCH(QString, choices);
  QFETCH(double, radius);
  cad_t s;
  furnish(s);
  const int before = s.cad->toolModel(tool)->count();
  s.chooseTool(tool);
  run(s, steps);
  QCOMPARE(s.cad->toolModel(tool)->count(), before + 1);
  objectParametric *made = s.lastObject(tool);
  const QString text = s.definitionOf(made);
  QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(definition))
               .match(text)
               .hasMatch(),
           qPrintable(text));
  QCOMPARE(s.statuses, statuses);
  QVERIFY(!s.cad->constructed);
  entityUpdater().flushPendingUpdates();
  QVERIFY2(made->isValid(), qPrintable(text));
  if (!choices.isEmpty()) {
    QStringList got;
    for (const objectParametric::parameter_t &p : made->parameters())
      got << QString::number(p.choice);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(choices))
                 .match(got.join(','))
                 .hasMatch(),
             qPrintable(got.join(',')));
  }
  if (radius > 0)
    QVERIFY2(std::fabs(static_cast<objCircle *>(made)->radius - radius) < 1e-3,
             qPrintable(QString::number(static_cast<objCircle *>(made)->radius)));
}

// Every kind of circle the circle tool makes, made by its clicks, with the
// centre and radius worked by hand. C1 stands about (1, 1) with radius 2,
// C2 about (7, 1) with radius 1; A = (1, 0), B = (0, 1), P = (4, 4); L3 runs
// along X at y = 2 and L4 through (4, 0) and (0, 4). Where the clicks leave
// two circles open, each centre that fits is listed.
void tst_cadWindow::circleKinds_data() {
  QTest::addColumn<QList<step_t>>("steps");
  QTest::addColumn<QString>("definition");
  QTest::addColumn<QList<vector3>>("centres");
  QTest::addColumn<double>("radius");
  using v = vector3;
  const double r2 = std::sqrt(2.0);
  // Around the first circle C1: the centre stays (1, 1).
  QTest::newRow("around a circle, a typed increment")
      << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"type", "1.5"}}
      << "circle:CI(circle\"C1\",1.5)" << QList<v>{v(1, 1, 0)} << 3.5;
  QTest::newRow("around a circle, a free click 5 from its centre")
      << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"click", "", 1, 6}}
      << "circle:CI(circle\"C1\",3)" << QList<v>{v(1, 1, 0)} << 5.0;
  QTest::newRow("around a circle, touching a line")
      << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"click", "Line:axis:X", 4, 0}}
      << "circle:CL(circle\"C1\",line\"axis:X\")" << QList<v>{v(1, 1, 0)} << 1.0;
  QTest::newRow("around a circle, touching another on its near side")
      << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"click", "Circle:C2", 6, 1}}
      << "circle:CC(circle\"C1\",circle\"C2\",35)" << QList<v>{v(1, 1, 0)} << 5.0;
  QTest::newRow("around a circle, through a point")
      << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"click", "Point:P", 4, 4}}
      << "circle:CP(circle\"C1\",point\"P\")" << QList<v>{v(1, 1, 0)} << 3 * r2;
  QTest::newRow("around a circle, Shift on another adds the radii's difference")
      << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"+click", "Circle:C2", 7, 2}}
      << "circle:CI(circle\"C1\",circle\"C2\".radius-circle\"C1\".radius)" << QList<v>{v(1, 1, 0)}
      << 1.0;
  // About the centre A in the working plane XY.
  const QString xy = "plane:NP(plane\"plane:XY\",point\"A\")";
  QTest::newRow("about a centre, a typed radius")
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"type", "2.5"}}
      << "circle:PIN(point\"A\",2.5," + xy + ")" << QList<v>{v(1, 0, 0)} << 2.5;
  QTest::newRow("about a centre, touching a line")
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"click", "Line:axis:Y", 0, 3}}
      << "circle:PL(point\"A\",line\"axis:Y\")" << QList<v>{v(1, 0, 0)} << 1.0;
  QTest::newRow("about a centre, touching a circle on its near side")
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"click", "Circle:C2", 6, 1}}
      << "circle:PC(point\"A\",circle\"C2\",35)" << QList<v>{v(1, 0, 0)} << std::sqrt(37.0) - 1;
  QTest::newRow("about a centre, Shift on a circle takes its radius")
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"+click", "Circle:C2", 7, 2}}
      << "circle:PIN(point\"A\",circle\"C2\".radius," + xy + ")" << QList<v>{v(1, 0, 0)} << 1.0;
  QTest::newRow("about a centre, through a point")
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"click", "Point:B", 0, 1}}
      << "circle:PPN(point\"A\",point\"B\"," + xy + ")" << QList<v>{v(1, 0, 0)} << r2;
  // Two references and a radius.
  QTest::newRow("two points and a typed radius")
      << QList<step_t>{{"+click", "Point:A", 1, 0}, {"click", "Point:B", 0, 1}, {"type", "1"}}
      << "circle:PPIN(point\"A\",point\"B\",1," + xy + ",*)" << QList<v>{v(0, 0, 0), v(1, 1, 0)}
      << 1.0;
  // The free click at (2, 1) lies on the circle through A and B about (1, 1).
  QTest::newRow("two points and a free click fixing the radius")
      << QList<step_t>{{"+click", "Point:A", 1, 0},
                       {"click", "Point:B", 0, 1},
                       {"move", "", 2, 1},
                       {"click", "", 2, 1}}
      << "circle:PPIN(point\"A\",point\"B\",1.000," + xy + ",*)" << QList<v>{v(1, 1, 0)} << 1.0;
  QTest::newRow("a point, a line and a typed radius")
      << QList<step_t>{{"+click", "Point:B", 0, 1}, {"click", "Line:axis:X", 3, 0}, {"type", "1"}}
      << "circle:PLI(point\"B\",line\"axis:X\",1,*)" << QList<v>{v(1, 1, 0), v(-1, 1, 0)} << 1.0;
  QTest::newRow("two lines and a typed radius")
      << QList<step_t>{{"click", "Line:axis:X", 2, 0},
                       {"click", "Line:axis:Y", 0, 2},
                       {"type", "1"}}
      << "circle:LLI(line\"axis:X\",line\"axis:Y\",1,*)"
      << QList<v>{v(1, 1, 0), v(-1, 1, 0), v(1, -1, 0), v(-1, -1, 0)} << 1.0;
  QTest::newRow("two parallel lines and a free click between them")
      << QList<step_t>{{"click", "Line:axis:X", 3, 0},
                       {"click", "Line:L3", 3, 2},
                       {"click", "", 3, 1}}
      << "circle:LLP(line\"axis:X\",line\"L3\",point:ixLN(*)" << QList<v>{v(2, 1, 0), v(4, 1, 0)}
      << 1.0;
  // Three references. Through N1 (0, 0, 0), K2 (6, 0, 0) and K6 (0, 4, 5):
  // the centre (3, 2, 2.5) is 77/4 from each (squared) and in their plane.
  // Through N1, K3 = u = (6, 4, 0) and K4 = v = (0, 4, 3): with w = u x v =
  // (12, -18, 24), the centre (52 v - 25 u) x w / (2 |w|^2) = (75/29, 76/29,
  // 39/58), squared radius 1625/116 (the point (3, 2, 1.5), equally far
  // from all three, lies off their plane).
  QTest::newRow("three nodes, the first with Shift")
      << QList<step_t>{{"+click", "Node:N1", 0, 0},
                       {"click", "Node:K2", 6, 0},
                       {"click", "Node:K6", 0, 4}}
      << "circle:PPP(node\"N1\".topoint,node\"K2\".topoint,node\"K6\".topoint)"
      << QList<v>{v(3, 2, 2.5)} << std::sqrt(77.0) / 2;
  QTest::newRow("three nodes without a working plane")
      << QList<step_t>{{"plane", "<none>"},
                       {"click", "Node:N1", 0, 0},
                       {"click", "Node:K3", 6, 4},
                       {"click", "Node:K4", 0, 4}}
      << "circle:PPP(node\"N1\".topoint,node\"K3\".topoint,node\"K4\".topoint)"
      << QList<v>{v(75.0 / 29, 76.0 / 29, 39.0 / 58)} << std::sqrt(1625.0 / 116);
  // Through B (0, 1) and P (4, 4) touching X where clicked, at (2, 0): the
  // centre (2, k) has k^2 = 4 + (k - 1)^2, so k = 2.5.
  QTest::newRow("two points and a line")
      << QList<step_t>{{"+click", "Point:B", 0, 1},
                       {"click", "Point:P", 4, 4},
                       {"click", "Line:axis:X", 2, 0}}
      << "circle:PPL(point\"B\",point\"P\",line\"axis:X\",*)" << QList<v>{v(2, 2.5, 0)} << 2.5;
  // The circle inside the triangle of X, Y and L4: r = (4 + 4 - 4 sqrt 2) / 2.
  QTest::newRow("three lines") << QList<step_t>{{"click", "Line:axis:X", 1.2, 0},
                                                {"click", "Line:axis:Y", 0, 1.2},
                                                {"click", "Line:L4", 2, 2}}
                               << "circle:LLL(line\"axis:X\",line\"axis:Y\",line\"L4\",*)"
                               << QList<v>{v(4 - 2 * r2, 4 - 2 * r2, 0)} << 4 - 2 * r2;
  // The kinds with circles among their references, each made so that its
  // answer is T, the circle about O = (0, 0) with radius 5, clicked where T
  // meets each reference (the chooser keeps the solution through the
  // clicks). E1 = (3, 4), E2 = (-3, 4) and E3 = (4, -3) lie on T, 25 from O
  // squared. D1 about (10, 0) with radius 5 touches T outside at (5, 0):
  // |O D1| = 10 = 5 + 5; D2 about (0, -7) with radius 2 outside at (0, -5):
  // 7 = 5 + 2; D3 about (-3, 0) with radius 2 inside at (-5, 0): 3 = 5 - 2.
  // L5 (y = 5) touches T at (0, 5); L6 through E3 along (3, 4) at E3, which
  // is 5 from O (3 * 4 - 4 * (-3) = 25, over |(3, 4)| = 5).
  const step_t d1{"click", "Circle:D1", 5, 0}, d2{"click", "Circle:D2", 0, -5},
      d3{"click", "Circle:D3", -5, 0}, e1{"click", "Point:E1", 3, 4},
      e2{"click", "Point:E2", -3, 4}, e3{"click", "Point:E3", 4, -3}, l5{"click", "Line:L5", 0, 5},
      l6{"click", "Line:L6", 4, -3};
  // The first pick with Shift, which leaves the rows about a centre or
  // around a circle to the rows of two and three references.
  auto shifted = [](step_t st) {
    st.verb = "+" + st.verb;
    return st;
  };
  auto onT = [](const char *row, const QList<step_t> &steps, const QString &definition) {
    QTest::newRow(row) << steps << definition << QList<vector3>{vector3(0, 0, 0)} << 5.0;
  };
  const step_t five{"type", "5"};
  // A typed radius 5: T touches (or passes through) both references.
  onT("a point, a circle and a typed radius", {shifted(e1), d2, five},
      "circle:PCI(point\"E1\",circle\"D2\",5,*)");
  // The other circle of radius 5 through E1 touching D2 outside: its centre
  // is 5 from E1 and 7 from (0, -7), x^2 + y^2 = 6x + 8y = -14y, so (231/65,
  // -63/65); it touches D2 at (0, -7) + 2 (33, 56) / 65, clicked there with
  // the pointer left there for the typed radius.
  QTest::newRow("a point, a circle and a typed radius, the other solution")
      << QList<step_t>{shifted(e1), {"click", "Circle:D2", 66.0 / 65, -7 + 112.0 / 65}, five}
      << "circle:PCI(point\"E1\",circle\"D2\",5,*)" << QList<v>{v(231.0 / 65, -63.0 / 65, 0)}
      << 5.0;
  onT("a circle, a point and a typed radius", {shifted(d2), e1, five},
      "circle:CPI(circle\"D2\",point\"E1\",5,*)");
  onT("two circles and a typed radius", {shifted(d1), d2, five},
      "circle:CCI(circle\"D1\",circle\"D2\",5,*)");
  onT("a line, a point and a typed radius", {l5, e3, five},
      "circle:LPI(line\"L5\",point\"E3\",5,*)");
  onT("a circle, a line and a typed radius", {shifted(d3), l5, five},
      "circle:CLI(circle\"D3\",line\"L5\",5,*)");
  onT("a line, a circle and a typed radius", {l5, d2, five},
      "circle:LCI(line\"L5\",circle\"D2\",5,*)");
  // Shift on D1 after two references takes its radius, 5.
  onT("a point, a line and Shift on a circle for the radius", {shifted(e1), l5, shifted(d1)},
      "circle:PLI(point\"E1\",line\"L5\",circle\"D1\".radius,*)");
  // Three references, T touching or passing through each.
  onT("three circles", {shifted(d1), d2, d3},
      "circle:CCC(circle\"D1\",circle\"D2\",circle\"D3\",*)");
  onT("two circles and a point", {shifted(d1), d2, e1},
      "circle:CCP(circle\"D1\",circle\"D2\",point\"E1\",*)");
  onT("a circle, a point and a circle", {shifted(d1), e1, d2},
      "circle:CPC(circle\"D1\",point\"E1\",circle\"D2\",*)");
  onT("a point and two circles", {shifted(e1), d1, d2},
      "circle:PCC(point\"E1\",circle\"D1\",circle\"D2\",*)");
  onT("a circle and two points", {shifted(d1), e1, e2},
      "circle:CPP(circle\"D1\",point\"E1\",point\"E2\",*)");
  onT("a point, a circle and a point", {shifted(e1), d2, e2},
      "circle:PCP(point\"E1\",circle\"D2\",point\"E2\",*)");
  onT("two points and a circle", {shifted(e1), e2, d2},
      "circle:PPC(point\"E1\",point\"E2\",circle\"D2\",*)");
  onT("a line and two circles", {l5, d1, d2}, "circle:LCC(line\"L5\",circle\"D1\",circle\"D2\",*)");
  onT("a circle, a line and a circle", {shifted(d1), l5, d3},
      "circle:CLC(circle\"D1\",line\"L5\",circle\"D3\",*)");
  onT("two circles and a line", {shifted(d2), d3, l5},
      "circle:CCL(circle\"D2\",circle\"D3\",line\"L5\",*)");
  onT("a line, a point and a circle", {l5, e3, d3},
      "circle:LPC(line\"L5\",point\"E3\",circle\"D3\",*)");
  onT("a line, a circle and a point", {l5, d2, e3},
      "circle:LCP(line\"L5\",circle\"D2\",point\"E3\",*)");
  onT("a circle, a line and a point", {shifted(d1), l5, e2},
      "circle:CLP(circle\"D1\",line\"L5\",point\"E2\",*)");
  onT("a point, a line and a circle", {shifted(e3), l5, d3},
      "circle:PLC(point\"E3\",line\"L5\",circle\"D3\",*)");
  onT("a point, a circle and a line", {shifted(e2), d2, l5},
      "circle:PCL(point\"E2\",circle\"D2\",line\"L5\",*)");
  onT("a circle, a point and a line", {shifted(d3), e3, l5},
      "circle:CPL(circle\"D3\",point\"E3\",line\"L5\",*)");
  onT("a line and two points", {l5, e3, e2}, "circle:LPP(line\"L5\",point\"E3\",point\"E2\",*)");
  onT("a point, a line and a point", {shifted(e3), l5, e2},
      "circle:PLP(point\"E3\",line\"L5\",point\"E2\",*)");
  onT("a line, a point and a line", {l5, e2, l6},
      "circle:LPL(line\"L5\",point\"E2\",line\"L6\",*)");
  onT("a point and two lines", {shifted(e2), l5, l6},
      "circle:PLL(point\"E2\",line\"L5\",line\"L6\",*)");
  onT("two lines and a circle", {l5, l6, d3}, "circle:LLC(line\"L5\",line\"L6\",circle\"D3\",*)");
  onT("a line, a circle and a line", {l5, d3, l6},
      "circle:LCL(line\"L5\",circle\"D3\",line\"L6\",*)");
  onT("a circle and two lines", {shifted(d3), l5, l6},
      "circle:CLL(circle\"D3\",line\"L5\",line\"L6\",*)");
}

void tst_cadWindow::circleKinds() {
  QFETCH(QList<step_t>, steps);
  QFETCH(QString, definition);
  QFETCH(QList<vector3>, centres);
  QFETCH(double, radius);
  cad_t s;
  furnish(s);
  s.node(QStringLiteral("K2"), 6, 0);
  s.node(QStringLiteral("K3"), 6, 4);
  s.node(QStringLiteral("K4"), 0, 4, 3);
  s.node(QStringLiteral("K6"), 0, 4, 5);
  const char *lines[][3] = {{"L3", "0,2,0", "1,2,0"},
                            {"L4", "4,0,0", "0,4,0"},
                            {"L5", "0,5,0", "1,5,0"},
                            {"L6", "4,-3,0", "7,1,0"}};
  for (const auto &line : lines) {
    objLine *l = s.doc()->lineModel->createEntity(QString::fromLatin1(line[0]));
    l->appendParameter(QString::fromLatin1(line[1]), objectParametric::kindPoint);
    l->appendParameter(QString::fromLatin1(line[2]), objectParametric::kindPoint);
    l->setDefinition(l->constructionPrefix());
  }
  s.point(QStringLiteral("E1"), QStringLiteral("3,4,0"));
  s.point(QStringLiteral("E2"), QStringLiteral("-3,4,0"));
  s.point(QStringLiteral("E3"), QStringLiteral("4,-3,0"));
  s.circle(QStringLiteral("D1"), QStringLiteral("10,0,0"), QStringLiteral("5"));
  s.circle(QStringLiteral("D2"), QStringLiteral("0,-7,0"), QStringLiteral("2"));
  s.circle(QStringLiteral("D3"), QStringLiteral("-3,0,0"), QStringLiteral("2"));
  entityUpdater().flushPendingUpdates();
  const int before = s.doc()->circleModel->count();
  s.chooseTool(3);
  run(s, steps);
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
  QCOMPARE(s.doc()->circleModel->count(), before + 1);
  auto *made = static_cast<objCircle *>(s.lastObject(3));
  const QString text = s.definitionOf(made);
  QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(definition))
               .match(text)
               .hasMatch(),
           qPrintable(text));
  entityUpdater().flushPendingUpdates();
  QVERIFY2(made->isValid(), qPrintable(text));
  QVERIFY2(std::fabs(std::fabs(made->radius) - radius) < 1e-9,
           qPrintable(QString::number(made->radius, 'g', 17)));
  bool atOne = false;
  for (const vector3 &c : centres)
    atOne = atOne || (made->centre - c).length() < 1e-9;
  QVERIFY2(atOne, qPrintable(QStringLiteral("%1,%2,%3")
                                 .arg(made->centre.x())
                                 .arg(made->centre.y())
                                 .arg(made->centre.z())));
}

// A finishing click that leaves the object without a value finishes
// nothing: the person is told what it reads that is not valid, or that the
// construction has no solution, and the construction stays under way. The
// circle tool refuses a node that is not valid at its click.
void tst_cadWindow::refusedWithoutValue_data() {
  QTest::addColumn<int>("tool");
  QTest::addColumn<QList<step_t>>("steps");
  QTest::addColumn<QString>("said"); // the last message, "*" any text
  const QString more = "More clicks necessary";
  QTest::newRow("a circle through three points on a line")
      << 3
      << QList<step_t>{{"+click", "Node:N1", 0, 0},
                       {"click", "Node:N2", 2, 0},
                       {"click", "Node:K2", 6, 0}}
      << "Circle * not made: no circle passes through three points on one line";
  QTest::newRow("a line between nodes in no group")
      << 2 << QList<step_t>{{"click", "Node:G1", 0, 0}, {"click", "Node:G5", 6, 4}}
      << "Line * not made: Node G1 is not valid (In no group)";
  QTest::newRow("a circle on a node in no group")
      << 3 << QList<step_t>{{"click", "Node:G1", 0, 0}}
      << "Circle * not made: Node G1 is not valid (In no group)";
  QTest::newRow("a circle on a node in no group, then one of a group")
      << 3 << QList<step_t>{{"click", "Node:G1", 0, 0}, {"click", "Node:N1", 0, 0}} << more;
  QTest::newRow("a dimension between nodes in no group")
      << 5
      << QList<step_t>{{"click", "Node:G1", 0, 0}, {"click", "Node:G5", 6, 4}, {"click", "", 3, 5}}
      << "Dimension * not made: Node G1 is not valid (In no group)";
  QTest::newRow("a perpendicular to a member without section type or axis")
      << 2 << QList<step_t>{{"click", "Point:P", 4, 4}, {"click", "Member:M2", 1, 0}}
      << "Line * not made: Member M2 is not valid (Major axis not chosen, Section type not "
         "chosen)";
}

void tst_cadWindow::refusedWithoutValue() {
  QFETCH(int, tool);
  QFETCH(QList<step_t>, steps);
  QFETCH(QString, said);
  cad_t s;
  furnish(s);
  s.node(QStringLiteral("K2"), 6, 0);
  objNode *g1 = s.node(QStringLiteral("G1"), 0, 0, 0, false);
  objNode *g5 = s.node(QStringLiteral("G5"), 6, 4, 6, false);
  objMember *bare = s.doc()->memberModel->createEntity(QStringLiteral("M2"));
  bare->setNodeA(g1);
  bare->setNodeB(g5);
  bare->joinGroup(static_cast<groupGroup *>(s.doc()->groupModel->rowEntity(0)));
  entityUpdater().flushPendingUpdates();
  const int before = s.cad->toolModel(tool)->count();
  const QByteArray text = s.savedText();
  const std::size_t records = s.undoCount();
  s.chooseTool(tool);
  run(s, steps);
  QVERIFY(!s.statuses.contains("Construction finished"));
  QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(said))
               .match(s.statuses.last())
               .hasMatch(),
           qPrintable(s.statuses.last()));
  // Still under way: Escape leaves nothing behind.
  QVERIFY(s.cad->constructed);
  QTest::keyClick(s.cad->exprEdit, Qt::Key_Escape);
  QVERIFY(!s.cad->constructed);
  QCOMPARE(s.cad->toolModel(tool)->count(), before);
  // Nothing made, nothing recorded.
  QCOMPARE(s.undoCount(), records);
  QCOMPARE(s.savedText(), text);
}

// File > Save while a circle is under way writes only what is finished:
// the construction ends first, and the file opens again the same.
void tst_cadWindow::saveEndsTheConstruction() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  cad_t s;
  furnish(s);
  s.node(QStringLiteral("K6"), 0, 4, 5);
  const int before = s.doc()->circleModel->count();
  s.chooseTool(3);
  run(s, {{"click", "Node:N1", 0, 0}, {"click", "Node:N2", 2, 0}, {"click", "Node:K6", 0, 4}});
  QCOMPARE(s.doc()->circleModel->count(), before + 2);
  QVERIFY(s.cad->constructed);
  QString name = dir.filePath(QStringLiteral("c.ormo"));
  QVERIFY(s.shell->saveFile(name));
  QVERIFY(!s.cad->constructed);
  QCOMPARE(s.doc()->circleModel->count(), before + 1);
  auto *kept = static_cast<objCircle *>(s.lastObject(3));
  const QString text = s.definitionOf(kept);
  QVERIFY2(text.startsWith("circle:PPN(node\"N1\".topoint,node\"N2\".topoint,"), qPrintable(text));
  // Opened again: the same circle, with its value.
  cad_t t;
  QVERIFY(t.shell->loadOrMergeFile(name, false));
  entityUpdater().flushPendingUpdates();
  QCOMPARE(t.doc()->circleModel->count(), before + 1);
  auto *read =
      static_cast<objCircle *>(t.doc()->circleModel->rowEntity(t.doc()->circleModel->count() - 1));
  QCOMPARE(t.definitionOf(read), text);
  QVERIFY(read->isValid());
  QCOMPARE(read->radius, 2.0);
}

// A text: a click with an empty "Expr" field is refused; the text typed then
// stands at the pointer. Edited, it follows the pointer until the click.
void tst_cadWindow::textTool() {
  cad_t s;
  s.chooseTool(7);
  s.click(nullptr, 2, 3);
  QCOMPARE(s.statuses, QStringList{"User data necessary"});
  auto *text = static_cast<objText *>(s.cad->constructed);
  QVERIFY(text);
  QVERIFY(text->text.isEmpty());
  emit s.view()->signal_worldApproximateMousePos(vector3(4, 5, 5), vector3(0, 0, -1));
  s.type(QStringLiteral("Hello"));
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
  QVERIFY(!s.cad->constructed);
  QCOMPARE(text->text, QStringLiteral("Hello"));
  QVERIFY(s.definitionOf(text).startsWith("text:P(point:ixLN(4,5,5,0,0,-1,"));
  entityUpdater().flushPendingUpdates();
  QCOMPARE(text->pos.x(), 4.0);
  QCOMPARE(text->pos.y(), 5.0);

  s.shell->slot_openEditor(text);
  QCOMPARE(s.cad->constructed, static_cast<objectParametric *>(text));
  QCOMPARE(s.cad->exprEdit->text(), QStringLiteral("Hello"));
  s.move(nullptr, 7, 8);
  QVERIFY(s.definitionOf(text).startsWith("text:P(point:ixLN(7,8,5,"));
  s.cad->exprEdit->setText(QStringLiteral("Moved"));
  s.click(nullptr, 7, 8);
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
  QCOMPARE(text->text, QStringLiteral("Moved"));
  QCOMPARE(int(s.doc()->undoList.records.front().kind), 8);
  // One Undo gives back both the place and the string.
  s.doc()->undo();
  QCOMPARE(text->text, QStringLiteral("Hello"));
  entityUpdater().flushPendingUpdates();
  QCOMPARE(text->pos.x(), 4.0);
}

// An arc of ink runs from the point before the circle to the point after
// it through the side of the circle that was clicked, whichever way round
// that is and in either order; the file keeps it. The circle K stands about
// N1 with radius 3 in plane XY; N7 is (3, 0), axis Y crosses K at (0, 3).
void tst_cadWindow::inkArcRunsThroughTheSideClicked_data() {
  QTest::addColumn<bool>("fromNode");    // N7 first, else the crossing first
  QTest::addColumn<vector3>("onCircle"); // where K is clicked
  QTest::addColumn<QString>("definition");
  const QString nodeFirst =
      "ink:PCP(node\"N7\".topoint,circle\"K\",point:ixLC(line\"axis:Y\",circle\"K\",1),%1)";
  const QString crossingFirst =
      "ink:PCP(point:ixLC(line\"axis:Y\",circle\"K\",1),circle\"K\",node\"N7\".topoint,%1)";
  QTest::newRow("short side, node first") << true << vector3(1.5, 2.6, 0) << nodeFirst.arg(787);
  QTest::newRow("short side, crossing first")
      << false << vector3(1.5, 2.6, 0) << crossingFirst.arg(803);
  QTest::newRow("long side, node first") << true << vector3(-2.6, -1.5, 0) << nodeFirst.arg(803);
  QTest::newRow("long side, crossing first")
      << false << vector3(-2.6, -1.5, 0) << crossingFirst.arg(787);
  QTest::newRow("long side just past the crossing, node first")
      << true << vector3(-0.3, 2.98, 0) << nodeFirst.arg(803);
  QTest::newRow("long side just past the node, node first")
      << true << vector3(2.98, -0.3, 0) << nodeFirst.arg(803);
}

void tst_cadWindow::inkArcRunsThroughTheSideClicked() {
  QFETCH(bool, fromNode);
  QFETCH(vector3, onCircle);
  QFETCH(QString, definition);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  cad_t s;
  s.node(QStringLiteral("N1"), 0, 0);
  objNode *n7 = s.node(QStringLiteral("N7"), 3, 0);
  objCircle *k = s.circle(QStringLiteral("K"), QStringLiteral("0,0,0"), QStringLiteral("3"));
  objLine *y = s.axis("axis:Y");
  QVERIFY(y);
  s.chooseTool(6);
  auto clickEnd = [&](bool node) {
    if (node)
      s.click(n7, 3, 0);
    else
      s.click(y, 0, 3, Qt::LeftButton, 0, k);
  };
  clickEnd(fromNode);
  s.click(k, onCircle.x(), onCircle.y());
  s.move(nullptr, fromNode ? 0 : 3, fromNode ? 3 : 0);
  clickEnd(!fromNode);
  clickEnd(!fromNode);
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
  auto *ink = static_cast<objInk *>(s.lastObject(6));
  QCOMPARE(s.definitionOf(ink), definition);
  entityUpdater().flushPendingUpdates();
  QVERIFY(ink->isValid());

  // The arc as the view draws it: turning right-handedly about the normal,
  // the other way for a negative radius (pinned by the sheet drawing test).
  auto throughClick = [&](const std::vector<objInk::element_t> &path) {
    if (path.size() != 3 || path[0].kind != 1 || path[1].kind != 2 || path[2].kind != 1)
      return false;
    const objInk::element_t &c = path[1];
    vector3 axis = c.b;
    axis.normalize();
    if (c.w < 0)
      axis = axis * -1.0;
    auto turn = [&](const vector3 &to) {
      const vector3 u = path[0].a - c.a, v = to - c.a;
      const double t = std::atan2(axis.dot(vector3::cross(v, u)), u.dot(v));
      return t < 0 ? t + 2 * M_PI : t;
    };
    return turn(onCircle) < turn(path[2].a);
  };
  QVERIFY(throughClick(ink->elements));

  // Saved and opened again: the same definition, drawn the same.
  QString name = dir.filePath(QStringLiteral("ink.ormo"));
  QVERIFY(s.shell->saveFile(name));
  cad_t t;
  QVERIFY(t.shell->loadOrMergeFile(name, false));
  entityUpdater().flushPendingUpdates();
  auto *read = static_cast<objInk *>(t.doc()->inkModel->rowEntity(t.doc()->inkModel->count() - 1));
  QCOMPARE(t.definitionOf(read), definition);
  QVERIFY(read->isValid());
  QVERIFY(read->elements == ink->elements);
}

// The dimension tool takes only picks that lead to a dimension: any other
// is refused with a message that names what it takes, and the construction
// goes on from where it stood.
void tst_cadWindow::dimensionNamesThePicksItTakes_data() {
  QTest::addColumn<QList<step_t>>("steps");
  QTest::addColumn<QString>("next");
  QTest::addColumn<QList<step_t>>("finish");
  QTest::addColumn<QString>("definition");
  const QList<step_t> secondLine{{"click", "Line:axis:Y", 0, 2}, {"click", "", 1, 1}};
  QTest::newRow("a line, then a point")
      << QList<step_t>{{"click", "Line:axis:X", 2, 0}, {"click", "Point:A", 1, 0}}
      << "a second line" << secondLine << "dim:LLP(line\"axis:X\",line\"axis:Y\",*)";
  QTest::newRow("a line, then a free click")
      << QList<step_t>{{"click", "Line:axis:X", 2, 0}, {"click", "", 3, 3}} << "a second line"
      << secondLine << "dim:LLP(line\"axis:X\",line\"axis:Y\",*)";
  QTest::newRow("a point, then a line")
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"click", "Line:axis:Y", 0, 2}} << "a point"
      << QList<step_t>{{"click", "Point:B", 0, 1}, {"click", "", 2, 2}}
      << "dim:PPP(point\"A\",point\"B\",*)";
  QTest::newRow("a circle, then a line")
      << QList<step_t>{{"click", "Circle:C1", 3, 1}, {"click", "Line:axis:Y", 0, 2}} << "a point"
      << QList<step_t>{{"click", "", 1, 4}} << "dim:CI(circle\"C1\",*)";
  QTest::newRow("two lines, then a circle") << QList<step_t>{{"click", "Line:axis:X", 2, 0},
                                                             {"click", "Line:axis:Y", 0, 2},
                                                             {"click", "Circle:C1", 3, 1}}
                                            << "a point" << QList<step_t>{{"click", "", 1, 1}}
                                            << "dim:LLP(line\"axis:X\",line\"axis:Y\",*)";
  QTest::newRow("a member first") << QList<step_t>{{"click", "Member:M1", 1, 0}}
                                  << "a point, a line or a circle"
                                  << QList<step_t>{{"click", "Point:A", 1, 0},
                                                   {"click", "Point:B", 0, 1},
                                                   {"click", "", 2, 2}}
                                  << "dim:PPP(point\"A\",point\"B\",*)";
}

void tst_cadWindow::dimensionNamesThePicksItTakes() {
  QFETCH(QList<step_t>, steps);
  QFETCH(QString, next);
  QFETCH(QList<step_t>, finish);
  QFETCH(QString, definition);
  cad_t s;
  furnish(s);
  const int before = s.cad->toolModel(5)->count();
  s.chooseTool(5);
  run(s, steps);
  QCOMPARE(s.statuses.last(),
           "Pick not taken: a dimension takes two points then a point or a line, a circle then a "
           "point, or two lines then a point. Next: " +
               next);
  QVERIFY(s.cad->constructed);
  run(s, finish);
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
  for (const QString &said : std::as_const(s.statuses))
    QVERIFY2(!said.contains("not made"), qPrintable(said));
  QCOMPARE(s.cad->toolModel(5)->count(), before + 1);
  objectParametric *made = s.lastObject(5);
  const QString text = s.definitionOf(made);
  QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(definition))
               .match(text)
               .hasMatch(),
           qPrintable(text));
  entityUpdater().flushPendingUpdates();
  QVERIFY(made->isValid());
}

// The position a pick makes stands in the working plane (or its parallel
// through the object's first point or last line): however often the pointer
// moved before the click, it is one position of one level, never one
// nested inside the text of the one before.
void tst_cadWindow::placementPointHoldsOneLevel_data() {
  QTest::addColumn<int>("tool");
  QTest::addColumn<QList<step_t>>("start");
  QTest::addColumn<QString>("definition");
  QTest::newRow("angle dimension")
      << 5 << QList<step_t>{{"click", "Line:axis:X", 2, 0}, {"click", "Line:axis:Y", 0, 2}}
      << "dim:LLP(line\"axis:X\",line\"axis:Y\",point:ixLN(1.5,1.25,5,0,0,-1,"
         "plane:NL(plane\"plane:XY\",line\"axis:Y\")),*)";
  QTest::newRow("circle dimension")
      << 5 << QList<step_t>{{"click", "Circle:C1", 3, 1}} << "dim:C*(circle\"C1\",*)";
  QTest::newRow("circle around a circle")
      << 3 << QList<step_t>{{"click", "Circle:C1", 3, 1}} << "circle:C*(circle\"C1\",*)";
}

void tst_cadWindow::placementPointHoldsOneLevel() {
  QFETCH(int, tool);
  QFETCH(QList<step_t>, start);
  QFETCH(QString, definition);
  cad_t s;
  furnish(s);
  s.chooseTool(tool);
  run(s, start);
  for (int i = 0; i < 6; ++i) {
    s.move(nullptr, 1 + 0.1 * i, 1 + 0.05 * i);
    const QString last = s.cad->constructed->parameters().back().formulaText();
    QVERIFY2(last.count(QStringLiteral("point:ixLN(")) <= 1, qPrintable(last));
  }
  s.click(nullptr, 1.5, 1.25);
  QCOMPARE(s.statuses.last(), QStringLiteral("Construction finished"));
  const QString text = s.definitionOf(s.lastObject(tool));
  QVERIFY2(text.count(QStringLiteral("point:ixLN(")) <= 1, qPrintable(text));
  QVERIFY2(QRegularExpression(QRegularExpression::wildcardToRegularExpression(definition))
               .match(text)
               .hasMatch(),
           qPrintable(text));
}

// An object with no style, opened by Edit...: opening changes nothing;
// Escape leaves it exactly as it was and records nothing; a finished edit
// is one step, a style chosen while editing included, and one Undo gives
// back the saved text before it. Some definitions take no construction
// parameters (typed into their tables, or read so): they come back as they
// stood.
void tst_cadWindow::editingChangesOnlyWhatIsDone_data() {
  QTest::addColumn<int>("tool");
  QTest::addColumn<QList<step_t>>("made");
  QTest::addColumn<QString>("typed"); // a definition without parameters, or empty
  QTest::addColumn<QList<step_t>>("finish");
  QTest::newRow("point on a line") << 1 << QList<step_t>{{"click", "Line:axis:X", 3, 0.5}} << ""
                                   << QList<step_t>{{"click", "Line:axis:X", 5, 0.5}};
  QTest::newRow("point typed without parameters")
      << 1 << QList<step_t>{{"click", "", 1, 1}} << "point:I(0,0,0)"
      << QList<step_t>{{"click", "", 2, 2}};
  QTest::newRow("line at an angle")
      << 2 << QList<step_t>{{"click", "Point:A", 1, 0}, {"move", "", 2, 1}, {"click", "", 2, 1}}
      << "" << QList<step_t>{{"click", "", 3, 1}};
  QTest::newRow("circle about a point")
      << 3 << QList<step_t>{{"click", "Point:A", 1, 0}, {"move", "", 1, 2}, {"click", "", 1, 2}}
      << "" << QList<step_t>{{"click", "", 1, 3}};
  QTest::newRow("plane typed without parameters")
      << 4 << QList<step_t>{{"click", "Circle:C1", 3, 1}} << "plane:N(0,0,1,0,0,0,1,0,0)"
      << QList<step_t>{{"click", "Circle:C1", 3, 1}};
  QTest::newRow("dimension between two points")
      << 5
      << QList<step_t>{{"click", "Point:A", 1, 0}, {"click", "Point:B", 0, 1}, {"click", "", 2, 2}}
      << "" << QList<step_t>{{"click", "", 3, 3}};
  QTest::newRow("text") << 7 << QList<step_t>{{"click", "", 2, 3}, {"type", "Hello"}} << ""
                        << QList<step_t>{{"click", "", 7, 8}};
  QTest::newRow("text typed without parameters")
      << 7 << QList<step_t>{{"click", "", 2, 3}, {"type", "Hello"}} << "text:P(1,2,0)"
      << QList<step_t>{{"type", "Moved"}};
}

void tst_cadWindow::editingChangesOnlyWhatIsDone() {
  QFETCH(int, tool);
  QFETCH(QList<step_t>, made);
  QFETCH(QString, typed);
  QFETCH(QList<step_t>, finish);
  cad_t s;
  furnish(s);
  s.chooseTool(tool);
  run(s, made);
  QVERIFY(!s.cad->constructed);
  objectParametric *o = s.lastObject(tool);
  s.cad->slot_clearTool();
  if (!typed.isEmpty()) {
    o->parameters().clear();
    o->planeText().clear();
    o->setExpressionText(typed);
  }
  o->setStyle(nullptr);
  const QString definition = s.definitionOf(o);
  const QByteArray before = s.savedText();
  const std::size_t records = s.undoCount();
  auto *style = static_cast<absStyle *>(s.doc()->styleModel->findByName("Default"));
  QVERIFY(style);

  for (int round = 0; round < 3; ++round) {
    s.statuses.clear();
    s.shell->slot_openEditor(o);
    QCOMPARE(s.cad->constructed, o);
    QVERIFY(!o->style);
    QCOMPARE(s.definitionOf(o), definition);
    if (round == 0) {
      QTest::keyClick(s.cad->exprEdit, Qt::Key_Escape);
      QVERIFY(!s.cad->constructed);
      QVERIFY(!o->style);
      QCOMPARE(s.definitionOf(o), definition);
      QCOMPARE(s.undoCount(), records);
      QCOMPARE(s.savedText(), before);
      // The field emptied by the window holds no typing to take back:
      // Ctrl+Z there is the Edit menu's Undo.
      QVERIFY(!s.cad->exprEdit->isUndoAvailable());
      continue;
    }
    if (round == 2) {
      // A style chosen in the window while editing: part of the edit.
      const int row = s.cad->styleCombo->findText("Default");
      QVERIFY(row >= 0);
      s.cad->styleCombo->setCurrentIndex(row);
      emit s.cad->styleCombo->activated(row);
      QCOMPARE(o->style, style);
    }
    run(s, finish);
    QCOMPARE(s.statuses.value(s.statuses.size() - 1), QStringLiteral("Construction finished"));
    QVERIFY(!s.cad->constructed);
    QCOMPARE(o->style, round == 2 ? style : nullptr);
    QVERIFY(!s.cad->exprEdit->isUndoAvailable());
    QCOMPARE(s.undoCount(), records + 1);
    s.doc()->undo();
    QCOMPARE(s.undoCount(), records);
    QVERIFY(!o->style);
    QCOMPARE(s.definitionOf(o), definition);
    QCOMPARE(s.savedText(), before);
  }
}

// A refusal stays in the status bar while the pointer moves over the view;
// the next click or key lets it go.
void tst_cadWindow::refusalStaysUntilTheNextClickOrKey() {
  cad_t s;
  furnish(s);
  s.node(QStringLiteral("G1"), 0, 0, 0, false);
  s.node(QStringLiteral("G5"), 6, 4, 6, false);
  auto *bar = s.shell->statusBar();
  s.chooseTool(2);
  run(s, {{"click", "Node:G1", 0, 0}, {"click", "Node:G5", 6, 4}});
  const QString refusal = s.statuses.value(s.statuses.size() - 1);
  QVERIFY2(refusal.endsWith("not made: Node G1 is not valid (In no group)"), qPrintable(refusal));
  QCOMPARE(bar->currentMessage(), refusal);
  // The pointer over other items, and away from them.
  s.move(s.doc()->findEntityByTypeName("Point", "A"), 1, 0);
  s.move(nullptr, 9, 9);
  QCoreApplication::processEvents();
  QCOMPARE(bar->currentMessage(), refusal);
  QTest::keyClick(s.cad->exprEdit, Qt::Key_Shift);
  QVERIFY(bar->currentMessage().isEmpty());
  QTest::keyClick(s.cad->exprEdit, Qt::Key_Escape);
}

// A node gdup at n2's place with a point built on it; everything selected
// and consolidated from the Mobile bar, which one Undo takes back; then
// consolidated again, the point edited onto n1, and Undo until nothing is
// left: no Undo reaches a formula that the edit freed,
// and the model is as it was. Run in a child process, so that a crash
// fails this test alone.
void tst_cadWindow::undoAfterMergeAndEditReachesNothingFreed() {
  ORMO_RUN_IN_CHILD();
  cad_t s;
  objNode *n1 = s.node(QStringLiteral("n1"), 0, 0);
  s.node(QStringLiteral("n2"), 5, 0);
  s.node(QStringLiteral("gdup"), 5, 0);
  objPoint *p = s.doc()->pointModel->createEntity(QStringLiteral("gpDup"));
  p->appendParameter(QStringLiteral("node\"gdup\".topoint"), objectParametric::kindPoint);
  p->setDefinition(p->constructionPrefix());
  entityUpdater().flushPendingUpdates();
  s.doc()->clearUndo();
  const QByteArray before = s.savedText();
  std::vector<abstractEntity *> everything;
  for (modelBaseclass_statics *m : s.doc()->allModels)
    for (abstractEntity *e : m->entityList())
      everything.push_back(e);
  s.doc()->selectList(everything);
  // One Undo takes the whole consolidation back.
  const std::size_t selected = s.undoCount();
  s.shell->actionMobileSelectionClear->trigger();
  QCOMPARE(s.doc()->nodeModel->count(), 2);
  s.shell->actionUndo->trigger();
  QCOMPARE(s.undoCount(), selected);
  QCOMPARE(s.savedText(), before);
  s.shell->actionMobileSelectionClear->trigger();
  QCOMPARE(s.doc()->nodeModel->count(), 2);
  s.shell->slot_openEditor(p);
  QCOMPARE(s.cad->constructed, p);
  s.click(n1, 0, 0);
  QVERIFY(!s.cad->constructed);
  QCOMPARE(s.definitionOf(p), QStringLiteral("point:P(node\"n1\".topoint)"));
  for (int k = 0; s.doc()->canUndo() && k < 100; ++k)
    s.shell->actionUndo->trigger();
  QVERIFY(!s.doc()->canUndo());
  QCOMPARE(s.definitionOf(p), QStringLiteral("point:P(node\"gdup\".topoint)"));
  QCOMPARE(s.savedText(), before);
}

ORMO_TEST(tst_cadWindow)
#include "tst_cadwindow.moc"
