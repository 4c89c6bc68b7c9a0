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
};

ORMO_TEST(tst_journeyPortal)
#include "tst_journeyportal.moc"
