// The member intermediates page through the scriptable module: the table's
// headers, rows and units, the first fill's Mz, several curves, the picked
// point pressed and dragged on the diagram and held at the member's ends,
// a member choice selecting its member-force rows, and an empty page when
// the case, the row or the module is missing.
#include "ormotest.h"
#include "fakeanalysismodule.h"
#include "scriptedpresenter.h"

#include "document/analysisthread.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "models/modelloadcase.h"
#include "models/structuremodels.h"
#include "results/viewresult.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {
// Members M1 (N1-N2, 4 m) and M2 (N2-N3, 8 m); loadcase L1 has member-force
// rows of both, L2 of M1 only. The module's actions grow along the member:
// component c is 1000 (c + 1) (t - 0.25) N or N m, the stress 1000 times
// the axial force, the y and z displacements 0.002 t and -0.001 t m.
struct fixture_t {
  QTemporaryDir settingsDir;
  scriptedPresenter presenter;
  document doc;
  fakeAnalysisModule *module = new fakeAnalysisModule;
  std::vector<objNode *> nodes;
  std::vector<objMember *> members;
  groupLoadcase *l1 = nullptr, *l2 = nullptr;
  std::unique_ptr<viewResult> view;

  explicit fixture_t(bool withModule = true) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    if (withModule)
      doc.analysisWorker->analysisInterface = module;
    else {
      delete module;
      module = nullptr;
    }
    // A member is valid with an axis, a section type and a group.
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T"));
    type->setSection(static_cast<absSection *>(
        doc.sectionModel->findByName(QStringLiteral("Special: Rigid Link"))));
    const double x[3] = {0, 4, 12};
    for (int i = 0; i < 3; ++i) {
      nodes.push_back(doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1)));
      nodes.back()->setPosition(vector3(x[i], 0, 0));
      nodes.back()->joinGroup(g);
    }
    for (int i = 0; i < 2; ++i) {
      objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
      m->setNodeA(nodes[std::size_t(i)]);
      m->setNodeB(nodes[std::size_t(i) + 1]);
      memberAxis_t axis;
      axis.mode = memberAxis_t::modeZ;
      m->setAxis(axis);
      m->setSectionType(type);
      m->joinGroup(g);
      members.push_back(m);
    }
    entityUpdater().flushPendingUpdates();
    l1 = doc.loadcaseModel->createEntity(QStringLiteral("L1"));
    l2 = doc.loadcaseModel->createEntity(QStringLiteral("L2"));
    l1->solutionIndex = 0;
    l2->solutionIndex = 1;
    for (objMember *m : members)
      addRow(l1, m);
    addRow(l2, members[0]);
    if (withModule) {
      module->members = {{0, members[0]}, {1, members[1]}};
      module->stressPerAxial = 1000;
      module->stations = [this](int, int, double t, vector6 &f, vector6 &d) {
        for (int c = 0; c < 6; ++c)
          f[c] = zeroColumn == c ? 0.0 : 1000.0 * (c + 1) * (t - 0.25);
        d = vector6();
        d[1] = 0.002 * t;
        d[2] = -0.001 * t;
      };
    }
    doc.clearUndo();
  }
  ~fixture_t() {
    view.reset();
    // Taken back from the worker while the members its answers name still exist.
    doc.analysisWorker->analysisInterface = nullptr;
    delete module;
  }
  static void addRow(groupResult *c, objMember *m) {
    auto *f = new abstractFEM;
    f->member = m;
    f->actions.assign(11, vector6());
    f->deflections.assign(11, vector6());
    c->addMemberForce(f, true);
  }
  viewResult &open(const QString &caseName, const QString &member) {
    view = std::make_unique<viewResult>(&doc, 0);
    view->resize(900, 600);
    view->staticTabs->setCurrentIndex(4);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
      qWarning("not exposed");
    choose(caseName);
    view->memberCombo->setCurrentIndex(view->memberCombo->findText(member));
    return *view;
  }
  void choose(const QString &caseName) {
    view->sourceCombo->setCurrentText(QStringLiteral("Loadcases:"));
    const int row = view->caseCombo->findText(caseName);
    view->caseCombo->setCurrentIndex(row);
    emit view->caseCombo->activated(row);
  }
  QImage diagram() const { return view->diagramLabel->pixmap().toImage(); }
  // Sends a mouse event to the diagram at x (label coordinates), mid-height.
  void mouse(QEvent::Type type, int x, Qt::MouseButtons buttons = Qt::LeftButton) {
    const QPointF at(x, 47);
    QMouseEvent e(type, at, view->diagramLabel->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(view->diagramLabel, &e);
  }
  int zeroColumn = -1;
};

QStringList columnHeaders(QTableWidget *t) {
  QStringList out;
  for (int c = 0; c < t->columnCount(); ++c)
    out << (t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text() : QString());
  return out;
}
QStringList rowHeaders(QTableWidget *t) {
  QStringList out;
  for (int r = 0; r < t->rowCount(); ++r)
    out << (t->verticalHeaderItem(r) ? t->verticalHeaderItem(r)->text() : QString());
  return out;
}
QList<int> selectedColumns(QTableWidget *t) {
  QList<int> out;
  for (const QModelIndex &i : t->selectionModel()->selectedColumns())
    out << i.column();
  std::sort(out.begin(), out.end());
  return out;
}
bool isWhite(const QImage &image, int x, int y) {
  return image.pixelColor(x, y) == QColor(Qt::white);
}
bool allWhite(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!isWhite(image, x, y))
        return false;
  return true;
}
} // namespace

class tst_intermediates : public QObject {
  Q_OBJECT
private slots:
  void firstFill();
  void severalCurves();
  void pressAndDrag();
  void memberChoiceSelectsItsRows();
  void emptyWithoutCaseRowOrModule();
};

void tst_intermediates::firstFill() {
  fixture_t f;
  viewResult &v = f.open(QStringLiteral("L1"), QStringLiteral("M1"));
  QVERIFY(v.staticTabs->isTabEnabled(4)); // a module is present
  QTableWidget *t = v.intermediateTable;
  QCOMPARE(t->rowCount(), 6);
  QCOMPARE(t->columnCount(), 9);
  QCOMPARE(columnHeaders(t),
           QStringList({" Axial\n(kN)", " Shear-Y\n(kN)", " Shear-Z\n(kN)", " Torsion\n(kNm)",
                        " My\n(kNm)", " Mz\n(kNm)", " Stress", " dy\n(mm)", " dz\n(mm)"}));
  QCOMPARE(rowHeaders(t),
           QStringList({"2.000m", "Node N1", "+  1.000m", "+  2.000m", "+  3.000m", "Node N2"}));
  // Row 1 at end A (t = 0), row 5 at end B; displacements in mm.
  QCOMPARE(t->item(1, 0)->text(), QStringLiteral("-0.250"));
  QCOMPARE(t->item(1, 5)->text(), QStringLiteral("-1.500"));
  QCOMPARE(t->item(5, 6)->text(), QStringLiteral("0.750")); // 1000 x 750 N x 1e-6
  QCOMPARE(t->item(5, 7)->text(), QStringLiteral("2.000"));
  QCOMPARE(t->item(5, 8)->text(), QStringLiteral("-1.000"));
  QCOMPARE(t->item(0, 0)->text(), QStringLiteral("0.250")); // the picked point, 0.5
  QCOMPARE(t->item(0, 3)->background().color(), QColor(255, 211, 0));
  QCOMPARE(t->item(1, 3)->background().style(), Qt::NoBrush);
  QCOMPARE(t->item(2, 2)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  QCOMPARE(t->item(2, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  QCOMPARE(selectedColumns(t), QList<int>{5});

  // Mz: positive (t > 0.25) below the axis, filled in hue 140.
  const QImage d = f.diagram();
  QCOMPARE(d.size(), QSize(511, 95));
  QVERIFY(!isWhite(d, 460, 62));
  QVERIFY(isWhite(d, 460, 32));
  QCOMPARE(d.pixelColor(460, 62).hsvHue() / 10, 14);
  QVERIFY(v.diagramLabel->toolTip().contains(QStringLiteral("M1")));
  QCOMPARE(v.diagramText, QStringLiteral("Mz=1.500"));

  // A redraw asks the module once, a press or drag step twice.
  const std::size_t before = f.module->calls.size();
  f.mouse(QEvent::MouseButtonPress, 256);
  QCOMPARE(f.module->calls.size(), before + 2);
  f.mouse(QEvent::MouseButtonRelease, 256, Qt::NoButton);
}

void tst_intermediates::severalCurves() {
  fixture_t f;
  f.zeroColumn = 4; // My: all zero, a flat curve
  viewResult &v = f.open(QStringLiteral("L1"), QStringLiteral("M1"));
  QTableWidget *t = v.intermediateTable;
  t->selectionModel()->select(QItemSelection(t->model()->index(0, 0), t->model()->index(5, 0)),
                              QItemSelectionModel::Select | QItemSelectionModel::Columns);
  t->selectionModel()->select(QItemSelection(t->model()->index(0, 4), t->model()->index(5, 4)),
                              QItemSelectionModel::Select | QItemSelectionModel::Columns);
  QCOMPARE(selectedColumns(t), QList<int>({0, 4, 5}));
  QCOMPARE(v.diagramText, QStringLiteral("Mz=1.500 Ax=0.250 My=0.000"));
  const QImage d = f.diagram();
  // Axial positive above the axis (hue 0), Mz below (hue 140).
  QVERIFY(!isWhite(d, 460, 32));
  QCOMPARE(d.pixelColor(460, 32).hsvHue(), 0);
  QVERIFY(!isWhite(d, 460, 62));

  // A rebuild selects every column chosen before.
  f.choose(QStringLiteral("L1"));
  QCOMPARE(selectedColumns(v.intermediateTable), QList<int>({0, 4, 5}));
}

void tst_intermediates::pressAndDrag() {
  fixture_t f;
  viewResult &v = f.open(QStringLiteral("L1"), QStringLiteral("M1"));
  QTableWidget *t = v.intermediateTable;
  struct step_t {
    QEvent::Type type;
    int x;
    const char *header; // row 0's header afterwards
    const char *axial;  // row 0's axial force afterwards
  };
  const step_t steps[] = {
      {QEvent::MouseButtonPress, 10, "0.000m", "-0.250"}, // end A
      {QEvent::MouseMove, 255, "1.996m", "0.249"},        // (255 - 10) / 491
      {QEvent::MouseMove, 505, "4.000m", "0.750"},        // held at end B
      {QEvent::MouseMove, 3, "0.000m", "-0.250"},         // held at end A
      {QEvent::MouseButtonRelease, 3, "0.000m", "-0.250"},
      {QEvent::MouseMove, 400, "0.000m", "-0.250"}, // released: nothing
      {QEvent::MouseButtonPress, 501, "4.000m", "0.750"},
  };
  for (const step_t &s : steps) {
    f.mouse(s.type, s.x, s.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
    QCOMPARE(t->verticalHeaderItem(0)->text(), QString::fromLatin1(s.header));
    QCOMPARE(t->item(0, 0)->text(), QString::fromLatin1(s.axial));
  }
  QCOMPARE(v.diagramPosition, 1.0);
  // Near end B both boxes end at the image's right edge: the value text box
  // is drawn in black within the last pixels.
  const QImage d = f.diagram();
  bool inked = false;
  for (int x = 490; x < 511; ++x)
    for (int y = 0; y < 20; ++y)
      inked = inked || d.pixelColor(x, y).value() < 128;
  QVERIFY(inked);
}

void tst_intermediates::memberChoiceSelectsItsRows() {
  fixture_t f;
  viewResult &v = f.open(QStringLiteral("L1"), QStringLiteral("M2"));
  for (int n : {0, 3}) {
    const QModelIndexList rows = v.tables[std::size_t(n)]->selectionModel()->selectedRows(1);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().data().toString(), QStringLiteral("M2"));
  }
  QCOMPARE(rowHeaders(v.intermediateTable).at(5), QStringLiteral("Node N3"));
  QCOMPARE(rowHeaders(v.intermediateTable).at(2), QStringLiteral("+  2.000m"));
}

void tst_intermediates::emptyWithoutCaseRowOrModule() {
  {
    // L2 has no member-force row of M2.
    fixture_t f;
    viewResult &v = f.open(QStringLiteral("L2"), QStringLiteral("M2"));
    QCOMPARE(v.intermediateTable->item(0, 0), nullptr);
    QVERIFY(allWhite(f.diagram()));
    QVERIFY(v.diagramLabel->toolTip().isEmpty());
    // Choosing L1 fills it, and going back empties it again.
    f.choose(QStringLiteral("L1"));
    QVERIFY(v.intermediateTable->item(0, 0));
    f.choose(QStringLiteral("L2"));
    QCOMPARE(v.intermediateTable->item(0, 0), nullptr);
    QVERIFY(allWhite(f.diagram()));
  }
  fixture_t f(false);
  viewResult &v = f.open(QStringLiteral("L1"), QStringLiteral("M1"));
  QVERIFY(!v.staticTabs->isTabEnabled(4));
  QCOMPARE(v.intermediateTable->item(0, 0), nullptr);
  QVERIFY(allWhite(f.diagram()));
}

ORMO_TEST(tst_intermediates)
#include "tst_intermediates.moc"
