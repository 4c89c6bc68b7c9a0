// A portal frame made by keyboard in the real main window, as a person
// builds it: four nodes, a section type, three members, supports from the DOF
// window, a loadcase with a node load and a member load, a combination of
// it. Saved by the File menu, closed and opened again: every value is back
// and nothing more.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "entities/vectors.h"
#include "journey.h"
#include "models/modelforcing.h"
#include "models/modelnaturalmode.h"
#include "models/modelmasscase.h"
#include "models/modelswaycase.h"
#include "models/modelloadcase.h"
#include "models/modelgroup.h"
#include "entities/groupswaycase.h"
#include "entities/groupdynamic.h"
#include "document/entityupdate.h"
#include "model_sampler.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "entities/objnode.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "sections/viewsectiontype.h"
#include "views/inputwidgets.h"
#include "views/viewcalculator.h"
#include "views/viewcases.h"
#include "views/viewcasewindows.h"
#include "views/viewdof.h"
#include "views/viewloadbase.h"
#include "views/viewmember.h"
#include "views/viewnode.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <memory>

namespace {
// The rows a person made, without the new model's own.
QStringList madeRows(const document *doc) {
  QStringList out;
  for (const QString &row : journey::tableRows(doc))
    if (row.startsWith(QLatin1String("Node")) || row.startsWith(QLatin1String("Member")) ||
        row.startsWith(QLatin1String("DOF")) ||
        row.startsWith(QLatin1String("SectionType: Frame")) ||
        row.startsWith(QLatin1String("Node-load")) ||
        row.startsWith(QLatin1String("Distributed")) ||
        row.startsWith(QLatin1String("Loadcase: Live")) ||
        row.startsWith(QLatin1String("Combination")))
      out << row;
  return out;
}

// In a factor table that has the caret on its first row: Tab to the row of
// the case, a tick by Space, then the factor typed; the caret then leaves
// the table by Tab.
bool tickAndFactor(QTableView *table, const QString &offered, const QString &factor) {
  const QModelIndex root = table->rootIndex();
  const QAbstractItemModel *m = table->model();
  int row = -1;
  for (int r = 0; r < m->rowCount(root) && row < 0; ++r)
    if (m->index(r, 0, root).data().toString() == offered)
      row = r;
  const auto inside = [table] {
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == table || table->isAncestorOf(focus));
  };
  if (row < 0 || !inside() || table->currentIndex() != m->index(0, 0, root))
    return false;
  journey::tab(row * m->columnCount(root));
  journey::key(Qt::Key_Space);
  journey::tab();
  journey::fill(factor);
  // Past the last cell: the window's next field, or the next item.
  const QPersistentModelIndex shown(root);
  for (int k = 0;
       k < m->rowCount(root) * m->columnCount(root) && inside() && table->rootIndex() == shown; ++k)
    journey::tab();
  return !inside() || table->rootIndex() != shown;
}
} // namespace

class tst_journeyPortal : public QObject {
  Q_OBJECT
private slots:
  void portalByKeyboard() {
    journeyStart start(QStringLiteral("portal.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    const QStringList before = journey::tableRows(main->doc);

    // Four nodes: a name, Tab, X, Tab, Y, Tab, Z, Tab.
    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::typeItems(nodes->nameField()->lineEdit(), {{"N1", "0", "0", "0"},
                                                        {"N2", "0", "4", "0"},
                                                        {"N3", "6", "4", "0"},
                                                        {"N4", "6", "0", "0"}});

    // A section type of steel with its values typed.
    auto *types = journey::openByMenu<viewSectionType>(main, QStringLiteral("Edit"),
                                                       QStringLiteral("Section types..."));
    QVERIFY(types);
    journey::type(QStringLiteral("Frame"));
    journey::tab();
    QVERIFY(journey::chooseInCombo(types->materialField(), QStringLiteral("Steel")));
    journey::focusField(types->field(4));
    for (const char *v : {"2000", "600", "1500", "60", "300", "150", "130", "80"})
      journey::fill(QString::fromLatin1(v));

    // Three members: name, Node A, Node B, major axis, section.
    auto *members =
        journey::openByMenu<viewMember>(main, QStringLiteral("Edit"), QStringLiteral("Members..."));
    QVERIFY(members);
    journey::typeItems(members->nameField()->lineEdit(), {{"M1", "N1", "N2", "Z", "Frame"},
                                                          {"M2", "N2", "N3", "Z", "Frame"},
                                                          {"M3", "N3", "N4", "Z", "Frame"}});

    // A fixed support: the DOF's six restraints ticked, the two feet
    // selected in the view, and "Apply to nodes" from the window's menu.
    auto *dofs =
        journey::openByMenu<viewDOF>(main, QStringLiteral("Edit"), QStringLiteral("DOFs..."));
    QVERIFY(dofs);
    journey::type(QStringLiteral("Fixed"));
    journey::tab();
    for (int k = 0; k < 6; ++k)
      journey::click(dofs->restraintBox(k), QPoint(5, 5));
    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    for (const vector3 &foot : {vector3(0, 0, 0), vector3(6, 0, 0)})
      journey::click(view, journey::pointOf(view, foot), Qt::LeftButton, Qt::ControlModifier);
    journey::settle();
    QCOMPARE(main->doc->selection.items.size(), 2);
    QVERIFY(journey::activate(dofs));
    QVERIFY(journey::chooseInContextMenu(dofs, QStringLiteral("Selection/Apply to nodes")));

    // A loadcase, a node load and a member load in it.
    auto *cases = journey::openByMenu<viewLoadcase>(main, QStringLiteral("Edit"),
                                                    QStringLiteral("Loadcases..."));
    QVERIFY(cases);
    journey::type(QStringLiteral("Live"));
    journey::tab();
    auto *nodeLoads = journey::openByMenu<viewNodeLoad>(main, QStringLiteral("Edit"),
                                                        QStringLiteral("Node loads..."));
    QVERIFY(nodeLoads);
    journey::type(QStringLiteral("P1"));
    journey::tab();
    journey::fill(QStringLiteral("N2"));
    journey::fill(QStringLiteral("10"));
    QVERIFY(journey::clickListTick(nodeLoads->loadcaseField(), QStringLiteral("Live")));
    auto *memberLoads = journey::openByMenu<viewDistLoad>(main, QStringLiteral("Edit"),
                                                          QStringLiteral("Member loads..."));
    QVERIFY(memberLoads);
    journey::type(QStringLiteral("W1"));
    journey::tab();
    journey::fill(QStringLiteral("M2"));
    for (const char *v : {"0", "-5", "0", "0", "-5"})
      journey::fill(QString::fromLatin1(v));
    QVERIFY(journey::clickListTick(memberLoads->loadcaseField(), QStringLiteral("Live")));

    // A combination of it: the loadcase ticked and its factor typed.
    auto *combos = journey::openByMenu<viewCombination>(main, QStringLiteral("Edit"),
                                                        QStringLiteral("Combinations..."));
    QVERIFY(combos);
    journey::type(QStringLiteral("ULS"));
    journey::tab();
    widgetTableView *terms = combos->factors();
    const QModelIndex live = terms->model()->index(0, 0, terms->rootIndex());
    QCOMPARE(live.data().toString(), QStringLiteral("Live"));
    QRect box = terms->visualRect(live);
    journey::click(terms->viewport(), QPoint(box.left() + box.height() / 2, box.center().y()));
    journey::click(terms->viewport(), terms->visualRect(live.siblingAtColumn(1)).center());
    journey::type(QStringLiteral("1.5"));
    journey::key(Qt::Key_Return);
    journey::settle();

    const QStringList expected = {
        QStringLiteral("DOF: Fixed | 63 | 0.000 | 0.000 | 0.000 | 0.000 | 0.000 | 0.000 | true | "
                       "true | true | true | true | true"),
        QStringLiteral(
            "Node: N1 | 0.0000 | 0.0000 | 0.0000 |  | Fixed | 0.0000 | 0.0000 | 0.0000 | "
            "Structure[2] |  | "),
        QStringLiteral("Node: N2 | 0.0000 | 4.0000 | 0.0000 |  |  | 0.0000 | 4.0000 | 0.0000 | "
                       "Structure[2] |  | "),
        QStringLiteral("Node: N3 | 6.0000 | 4.0000 | 0.0000 |  |  | 6.0000 | 4.0000 | 0.0000 | "
                       "Structure[2] |  | "),
        QStringLiteral(
            "Node: N4 | 6.0000 | 0.0000 | 0.0000 |  | Fixed | 6.0000 | 0.0000 | 0.0000 | "
            "Structure[2] |  | "),
        QStringLiteral("SectionType: Frame | 210 | 81 | 7850 | 12 | 275 | 2000 | 600 | 1500 | 60 | "
                       "300 | 150 | 130 | 80 | 0 | 0 | 0 | 0 | 0 | 0 | 47.1 | Steel |  |  | Normal "
                       "| None | 0.0 | 0.0 | 0.0 | 0.0 | 0.0 | 0.0 | 0.0 | 0.0 | 0.0 | 0.0 | 0.0 | "
                       "0.0 | 0.0 | 0.0 | 0.0"),
        QStringLiteral("Member: M1 | N1 | N2 | Z |  |  |  | Frame | Structure[2] |  | "),
        QStringLiteral("Member: M2 | N2 | N3 | Z |  |  |  | Frame | Structure[2] |  | "),
        QStringLiteral("Member: M3 | N3 | N4 | Z |  |  |  | Frame | Structure[2] |  | "),
        QStringLiteral("Loadcase: Live | Analysis | true | 2149747490 | 2155674624 | 2154532387 | "
                       "2147483903 | 2158307882 | 1 | 1 | 0 | 0 | 0"),
        QStringLiteral("Node-load: P1 | N2 | 10.000 | 0.000 | 0.000 | 0.000 | 0.000 | 0.000 |  | "
                       "Live[2] |  | "),
        QStringLiteral(
            "Distributed-load: W1 | M2 | Global | Trapezoial |  | 0.000 | -5.000 | 0.000 "
            "| 0.000 | -5.000 | 0.000 | 0.000 | 0.000 | 0.000 | 0.000 | Live[2] |  | "),
        QStringLiteral("Combination: ULS | false |  | 0.000 | 0.000 | 1.000"),
        QStringLiteral("Combination  > Live[2] | 1.500"),
        QStringLiteral("Combination  > Gravity in X[0] | 1.000"),
        QStringLiteral("Combination  > Gravity in Y[0] | 1.000"),
        QStringLiteral("Combination  > Gravity in Z[0] | 1.000"),
    };
    // The loadcase window, open all along, counts the two loads; the node
    // window's membership list shows groups alone.
    QCOMPARE(cases->countLabel(0)->text(), QStringLiteral("1"));
    QCOMPARE(cases->countLabel(1)->text(), QStringLiteral("1"));
    QListView *groups = nodes->groupField();
    QStringList shownGroups;
    for (int r = 0; r < groups->model()->rowCount(groups->rootIndex()); ++r) {
      const QString text =
          groups->model()->index(r, groups->modelColumn(), groups->rootIndex()).data().toString();
      if (!groups->isRowHidden(r) && !text.isEmpty())
        shownGroups << text;
    }
    QCOMPARE(shownGroups, QStringList{QStringLiteral("Structure")});
    const QStringList made = madeRows(main->doc);
    QCOMPARE(made, expected);
    // Nothing else appeared: the new model's rows and those typed.
    const QStringList all = journey::tableRows(main->doc);
    QCOMPARE(all.size(), before.size() + expected.size());
    for (const QString &row : before)
      QVERIFY2(all.contains(row), qPrintable(row));

    // Saved by the menu, closed by a new model, opened by the menu.
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!main->doc->modified);
    // The windows open name the saved file.
    for (QWidget *w :
         QList<QWidget *>{nodes, types, members, dofs, cases, nodeLoads, memberLoads, combos})
      QVERIFY2(w->windowTitle().contains(QLatin1String("(portal.ormo)")),
               qPrintable(w->windowTitle()));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    QTRY_VERIFY(!main->doc->nodeModel->count());
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    QCOMPARE(journey::tableRows(main->doc), all);
    QVERIFY(start.presenter.shown.isEmpty());

    // The windows show it again: the second member with its ends and type.
    members =
        journey::openByMenu<viewMember>(main, QStringLiteral("Edit"), QStringLiteral("Members..."));
    QVERIFY(members);
    journey::focusField(members->nameField()->lineEdit());
    journey::type(QStringLiteral("M2"));
    journey::key(Qt::Key_Return);
    journey::settle();
    QCOMPARE(members->nodeAField()->currentText(), QStringLiteral("N2"));
    QCOMPARE(members->nodeBField()->currentText(), QStringLiteral("N3"));
    QCOMPARE(members->sectionTypeField()->currentText(), QStringLiteral("Frame"));
    QCOMPARE(journey::tableRows(main->doc), all);

    // M2 made half as long again by the calculator: N3, then M2, picked in
    // the view; the hint's length link opens the calculator on 6 m; "* 1.5"
    // and "=>" move N3 alone to 9 m from N2, and one Undo takes it back.
    view = main->currentWorldWidget();
    QVERIFY(journey::waitForRest(view));
    for (const vector3 &at : {vector3(6, 4, 0), vector3(3, 4, 0)})
      journey::click(view, journey::pointOf(view, at), Qt::LeftButton, Qt::ControlModifier);
    journey::settle();
    QCOMPARE(main->doc->selection.items.size(), 2);
    QLabel *hint = nullptr;
    for (QLabel *label : view->findChildren<QLabel *>())
      if (label->isVisible() && label->text().contains(QLatin1String("memberLength")))
        hint = label;
    QVERIFY(hint);
    QVERIFY(hint->text().contains(QLatin1String(" 6.000 ")));
    journey::click(hint, QPoint(hint->width() / 3, hint->height() / 2));
    journey::settle();
    auto *calculator = journey::shownWindow<viewCalculator>();
    QVERIFY(calculator);
    QVERIFY(journey::activate(calculator));
    journey::type(QStringLiteral("*1.5"));
    journey::key(Qt::Key_Return);
    journey::key(Qt::Key_Return);
    journey::settle();
    auto *n3 = static_cast<objNode *>(main->doc->nodeModel->findByName(QStringLiteral("N3")));
    QVERIFY(n3);
    QCOMPARE(n3->coordinates(), vector3(9, 4, 0));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("Edit"), QStringLiteral("Undo")));
    journey::settle();
    QCOMPARE(n3->coordinates(), vector3(6, 4, 0));
    QCOMPARE(journey::tableRows(main->doc), all);
    QVERIFY(start.presenter.shown.isEmpty());

    // "Toggle member pins" on M2 and N3: the frame has no pin support, and
    // the box says so rather than blaming the selection.
    QWidget *pins = main->toolBarMobile->widgetForAction(main->actionMobileToggleMemberPins);
    QVERIFY(pins);
    journey::click(pins, pins->rect().center());
    journey::settle();
    QCOMPARE(start.presenter.shown.size(), 1);
    QCOMPARE(start.presenter.shown[0].title, QStringLiteral("Toggling member pins"));
    QVERIFY2(start.presenter.shown[0].text.contains(QLatin1String("no pin support")),
             qPrintable(start.presenter.shown[0].text));
    QCOMPARE(journey::tableRows(main->doc), all);
    main->doc->modified = false;
  }

  // The portal's nodes as the manual teaches them: N1 named, then only the
  // coordinates of each further node on "<new>" (X Tab Y Tab Z Tab) with
  // Name left frozen, so each takes the next name. N2's name typed where X
  // has the caret is refused with a message and makes nothing. A section
  // type filled by keys from "<new>": Tab into E, its value first, then the
  // others. Saved and opened again: four nodes, one section type, every
  // value where it was typed.
  void portalWithNameFrozen() {
    journeyStart start(QStringLiteral("frozen.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    const int types = main->doc->sectionTypeModel->count();

    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::type(QStringLiteral("N1"));
    journey::tab();
    for (int k = 0; k < 3; ++k)
      journey::fill(QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), nodes->coordinateEdit(0));
    journey::type(QStringLiteral("N2"));
    journey::tab();
    journey::settle(20);
    QCOMPARE(start.presenter.texts(), QStringList{QStringLiteral("\"N2\" is not a number.")});
    QCOMPARE(main->doc->nodeModel->count(), 1);
    QCOMPARE(QApplication::focusWidget(), nodes->coordinateEdit(0));
    const struct {
      const char *x, *y, *z;
    } corners[] = {{"0", "4", "0"}, {"6", "4", "0"}, {"6", "0", "0"}};
    for (const auto &c : corners)
      for (const char *v : {c.x, c.y, c.z})
        journey::fill(QString::fromLatin1(v));
    journey::settle();
    QVERIFY(nodes->inEntryMode());

    auto *sections = journey::openByMenu<viewSectionType>(main, QStringLiteral("Edit"),
                                                          QStringLiteral("Section types..."));
    QVERIFY(sections);
    QVERIFY(sections->inEntryMode());
    journey::tab();
    QCOMPARE(QApplication::focusWidget(), sections->field(0));
    const double values[12] = {205, 80, 7850, 12, 2000, 600, 1500, 60, 300, 150, 130, 80};
    journey::type(QStringLiteral("205"));
    journey::key(Qt::Key_Return);
    journey::settle();
    QCOMPARE(main->doc->sectionTypeModel->count(), types + 1);
    abstractEntity *made = sections->current();
    QVERIFY(made);
    const QString typeName = made->name();
    for (int k = 1; k < 12; ++k) {
      journey::focusField(sections->field(k));
      journey::fill(QString::number(values[k]));
    }
    journey::settle();
    QCOMPARE(main->doc->sectionTypeModel->count(), types + 1);
    QCOMPARE(start.presenter.shown.size(), 1);

    auto check = [&](document *doc) {
      QCOMPARE(doc->nodeModel->count(), 4);
      const double at[4][3] = {{0, 0, 0}, {0, 4, 0}, {6, 4, 0}, {6, 0, 0}};
      for (int k = 0; k < 4; ++k) {
        auto *n =
            static_cast<objNode *>(doc->nodeModel->findByName(QStringLiteral("N%1").arg(k + 1)));
        QVERIFY(n);
        QCOMPARE(n->coordinates(), vector3(at[k][0], at[k][1], at[k][2]));
      }
      QCOMPARE(doc->sectionTypeModel->count(), types + 1);
      abstractEntity *t = doc->sectionTypeModel->findByName(typeName);
      QVERIFY(t);
      const int row = doc->sectionTypeModel->rowOf(t);
      for (int k = 0; k < 12; ++k) {
        const QModelIndex cell = doc->sectionTypeModel->index(row, viewSectionType::fieldColumn(k));
        QVERIFY2(qFuzzyCompare(cell.data(Qt::EditRole).toDouble(), values[k]),
                 qPrintable(QStringLiteral("field %1: %2").arg(k).arg(cell.data().toString())));
      }
    };
    check(main->doc);
    const QStringList all = journey::tableRows(main->doc);

    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!main->doc->modified);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    QTRY_VERIFY(!main->doc->nodeModel->count());
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    check(main->doc);
    QCOMPARE(journey::tableRows(main->doc), all);
    QCOMPARE(start.presenter.shown.size(), 1);
    main->doc->modified = false;
  }

  // A swaycase, a mass-case, a natural mode and a forcing typed by keys on
  // the portal, each window staying on the case just named while its
  // fields, tick boxes and factor table are filled by Tab. Saved and opened:
  // the four cases with their terms, and no other.
  void dynamicCasesByKeyboard() {
    journeyStart start(QStringLiteral("dynamic.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    document *doc = main->doc;
    addPortal(*doc, 3);
    doc->loadcaseModel->createEntity(QStringLiteral("Live"));
    entityUpdater().flushPendingUpdates();
    const QString structure = doc->groupModel->rowEntity(0)->name();

    auto *sway = journey::openByMenu<viewSwaycase>(main, QStringLiteral("Edit"),
                                                   QStringLiteral("Swaycases..."));
    QVERIFY(sway);
    journey::type(QStringLiteral("SW1"));
    journey::tab();
    QVERIFY(journey::chooseInCombo(sway->combos[0], groupSwaycase::forceModeNames().value(1)));
    journey::tab();
    QVERIFY(journey::chooseInCombo(sway->combos[1], groupSwaycase::directionName(1)));
    journey::tab(3);
    QVERIFY(tickAndFactor(sway->factors(), QStringLiteral("Live"), QStringLiteral("0.25")));

    auto *mass = journey::openByMenu<viewMasscase>(main, QStringLiteral("Edit"),
                                                   QStringLiteral("Mass-cases..."));
    QVERIFY(mass);
    journey::type(QStringLiteral("MC1"));
    journey::key(Qt::Key_Return);
    QVERIFY(tickAndFactor(mass->factors(), QStringLiteral("Live"), QStringLiteral("2")));

    auto *mode = journey::openByMenu<viewNaturalMode>(main, QStringLiteral("Edit"),
                                                      QStringLiteral("Natural modes..."));
    QVERIFY(mode);
    journey::type(QStringLiteral("NM1"));
    journey::tab();
    journey::fill(QStringLiteral("3"));
    journey::fill(QStringLiteral("0.9"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(mode->masscaseCombo));
    QVERIFY(journey::chooseInCombo(mode->masscaseCombo, QStringLiteral("MC1")));

    auto *forcing = journey::openByMenu<viewForcing>(main, QStringLiteral("Edit"),
                                                     QStringLiteral("Forced dynamics..."));
    QVERIFY(forcing);
    journey::type(QStringLiteral("FD1"));
    journey::tab();
    for (const char *value : {"2", "0.5", "0", "10"})
      journey::fill(QString::fromLatin1(value));
    journey::fill(structure);
    QVERIFY(tickAndFactor(forcing->factors(), QStringLiteral("Live"), QStringLiteral("1.5")));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(forcing->dampingEdit));
    journey::fill(QStringLiteral("0.02"));
    journey::fill(QStringLiteral("1"));
    QVERIFY(journey::chooseInCombo(forcing->masscaseCombo, QStringLiteral("MC1")));
    QVERIFY(start.presenter.shown.isEmpty());

    const auto check = [&structure](document *d) {
      QCOMPARE(d->swaycaseModel->count(), 1);
      QCOMPARE(d->masscaseModel->count(), 1);
      QCOMPARE(d->naturalModeModel->count(), 1);
      QCOMPARE(d->forcingModel->count(), 1);
      auto *live = static_cast<groupResult *>(d->loadcaseModel->findByName(QStringLiteral("Live")));
      auto *sw = static_cast<groupSwaycase *>(d->swaycaseModel->findByName(QStringLiteral("SW1")));
      auto *mc = static_cast<groupMasscase *>(d->masscaseModel->findByName(QStringLiteral("MC1")));
      auto *nm =
          static_cast<groupNaturalMode *>(d->naturalModeModel->findByName(QStringLiteral("NM1")));
      auto *fd = static_cast<groupForcing *>(d->forcingModel->findByName(QStringLiteral("FD1")));
      QVERIFY(live && sw && mc && nm && fd);
      QCOMPARE(sw->terms.size(), 1);
      QCOMPARE(sw->terms.find(live)->factor, 0.25);
      QCOMPARE(sw->interpret, 1);
      QCOMPARE(sw->fromX, 1);
      QCOMPARE(mc->terms.size(), 1);
      QCOMPARE(mc->terms.find(live)->factor, 2.0);
      QCOMPARE(nm->modeNumber, 3u);
      QCOMPARE(nm->selfWeightFactor, 0.9);
      QCOMPARE(nm->masscase, mc);
      QCOMPARE(int(fd->records.size()), 1);
      QCOMPARE(fd->recordOf(live)->factor, 1.5);
      QCOMPARE(fd->baseFrequency, 2.0);
      QCOMPARE(fd->rmsWindow, 0.5);
      QCOMPARE(fd->recordUntil, 10.0);
      QVERIFY(fd->nodesGroup && fd->nodesGroup->name() == structure);
      QCOMPARE(fd->damping, 0.02);
      QCOMPARE(fd->masscase, mc);
    };
    check(doc);
    const QStringList all = journey::tableRows(doc);

    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!main->doc->modified);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    QTRY_VERIFY(!main->doc->nodeModel->count());
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    check(main->doc);
    QCOMPARE(journey::tableRows(main->doc), all);
    QVERIFY(start.presenter.shown.isEmpty());
  }
};

ORMO_TEST(tst_journeyPortal)
#include "tst_journeyportal.moc"
