// A two-storey, two-bay frame made three-dimensional by transreplication,
// as a person builds it in the real main window: variables typed into the
// Expressions window, a portal typed into the Node and Member windows, the
// second bay, the second storey and a copy along Z made by the selection
// window with the variables as the offsets; a title block named on "<new>"
// in the Titles window and its lines typed. Saved and opened again: every
// node where the variables put it, the title's lines in order, nothing lost.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "editing/viewselection.h"
#include "entities/abssheet.h"
#include "entities/objnode.h"
#include "journey.h"
#include "models/messagepresenter.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "models/modelsheetshells.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "sheets/viewsheets.h"
#include "views/inputwidgets.h"
#include "views/viewexpression.h"
#include "views/viewmember.h"
#include "views/viewnode.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

class tst_journeyFrame : public QObject {
  Q_OBJECT
private slots:
  void twoStoreysTwoBaysByTransreplication() {
    journeyStart start(QStringLiteral("frame.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    document *doc = main->doc;

    // The bay and the storey height, and the three offsets made of them:
    // each name typed on "<new>", then its formula.
    auto *expressions = journey::openByMenu<viewExpression>(main, QStringLiteral("Edit"),
                                                            QStringLiteral("Expressions..."));
    QVERIFY(expressions);
    QTableView *table = expressions->tableView();
    const struct {
      const char *name, *formula;
    } variables[] = {{"bay", "6"},
                     {"h", "4"},
                     {"across", "{bay,0,0}"},
                     {"up", "{0,h,0}"},
                     {"deep", "{0,0,bay}"}};
    for (const auto &v : variables) {
      const QModelIndex fresh =
          journey::cellOf(table, QStringLiteral("Name"), QStringLiteral("<new>"));
      QVERIFY(fresh.isValid());
      journey::click(table->viewport(), table->visualRect(fresh).center());
      journey::type(QString::fromLatin1(v.name));
      journey::key(Qt::Key_Return);
      journey::settle();
      const QModelIndex formula =
          journey::cellOf(table, QStringLiteral("Expression"), QString::fromLatin1(v.name));
      QVERIFY2(formula.isValid(), v.name);
      journey::click(table->viewport(), table->visualRect(formula).center());
      journey::type(QString::fromLatin1(v.formula));
      journey::key(Qt::Key_Return);
      journey::settle();
    }
    QCOMPARE(journey::cellOf(table, QStringLiteral("Expression"), QStringLiteral("across"))
                 .data()
                 .toString(),
             QStringLiteral("{bay,0,0}"));

    // The portal by keys: four nodes, three members of the model's first
    // section type.
    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::typeItems(nodes->nameField()->lineEdit(), {{"N1", "0", "0", "0"},
                                                        {"N2", "0", "4", "0"},
                                                        {"N3", "6", "4", "0"},
                                                        {"N4", "6", "0", "0"}});
    auto *members =
        journey::openByMenu<viewMember>(main, QStringLiteral("Edit"), QStringLiteral("Members..."));
    QVERIFY(members);
    const QString section = doc->sectionTypeModel->entityAt(0)->name();
    journey::typeItems(members->nameField()->lineEdit(), {{"M1", "N1", "N2", "Z", section},
                                                          {"M2", "N2", "N3", "Z", section},
                                                          {"M3", "N3", "N4", "Z", section}});
    journey::settle();
    QCOMPARE(doc->nodeModel->count(), 4);
    QCOMPARE(doc->memberModel->count(), 3);
    QCOMPARE(start.presenter.texts(), QStringList());

    // Each copy: everything selected by the Select menu, then one copy on
    // the "Parametric" translation by the variable.
    auto *selection = journey::openByMenu<viewSelection>(main, QStringLiteral("Select"),
                                                         QStringLiteral("Manipulate..."));
    QVERIFY(selection);
    QTabBar *pages = selection->tabs->tabBar();
    journey::click(pages, pages->tabRect(1).center());
    QCOMPARE(selection->tabs->currentIndex(), 1);
    QVERIFY(journey::chooseInCombo(selection->translateMethod, QStringLiteral("Parametric")));
    QPushButton *go = nullptr;
    for (QPushButton *b : selection->findChildren<QPushButton *>())
      if (b->text() == QLatin1String("Transreplicate"))
        go = b;
    QVERIFY(go);
    const QString sameCopies = QStringLiteral(
        "The number of copies has not been changed (it is 1)<br>Do you wish to proceed "
        "with this number?");
    const QString finished = QStringLiteral("Transreplication finished");
    const struct {
      const char *offset;
      int nodes, members;
    } copies[] = {{"across", 6, 5}, {"up", 9, 10}, {"deep", 18, 20}};
    bool first = true;
    for (const auto &c : copies) {
      QVERIFY(journey::activate(main));
      QVERIFY(journey::chooseMenu(main, QStringLiteral("Select"), QStringLiteral("All (visible)")));
      journey::settle();
      QCOMPARE(int(doc->selection.items.size()),
               doc->nodeModel->count() + doc->memberModel->count());
      QVERIFY(journey::activate(selection));
      journey::focusField(selection->translateVariable->lineEdit());
      journey::key(Qt::Key_A, Qt::ControlModifier);
      journey::fill(QString::fromLatin1(c.offset));
      if (first) {
        journey::focusField(selection->copiesSpin);
        journey::key(Qt::Key_A, Qt::ControlModifier);
        journey::type(QStringLiteral("1"));
        journey::tab();
      } else {
        start.presenter.answers << messagePresenter::answerYes;
      }
      journey::click(go, go->rect().center());
      journey::settle();
      QCOMPARE(start.presenter.texts(),
               first ? QStringList{finished} : QStringList({sameCopies, finished}));
      QCOMPARE(doc->nodeModel->count(), c.nodes);
      QCOMPARE(doc->memberModel->count(), c.members);
      start.presenter.shown.clear();
      first = false;
    }

    // The title block: named on "<new>" with Return, its two lines typed.
    auto *titles =
        journey::openByMenu<viewTitle>(main, QStringLiteral("Edit"), QStringLiteral("Titles..."));
    QVERIFY(titles);
    journey::focusField(titles->nameField()->lineEdit());
    journey::key(Qt::Key_PageDown, Qt::ShiftModifier);
    QVERIFY(!titles->current());
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("TB1"));
    journey::key(Qt::Key_Return);
    journey::settle();
    // A line row holds two lines: Tab goes on to the second.
    const QStringList lines = {QStringLiteral("Two-storey frame"),
                               QStringLiteral("Drawn by the engineer")};
    journey::type(lines[0]);
    journey::tab();
    journey::type(lines[1]);
    journey::key(Qt::Key_Return);
    journey::settle();

    // What the frame and the title must hold, now and after the reopen:
    // a node at every corner of the grid of the bays and storeys.
    auto places = [](document *d) {
      QStringList out;
      for (int r = 0; r < d->nodeModel->count(); ++r) {
        const vector3 p = static_cast<objNode *>(d->nodeModel->entityAt(r))->computedPosition();
        out << QStringLiteral("%1 %2 %3").arg(p.x()).arg(p.y()).arg(p.z());
      }
      out.sort();
      return out;
    };
    auto grid = [](const QList<double> &xs, const QList<double> &ys, const QList<double> &zs) {
      QStringList out;
      for (double x : xs)
        for (double y : ys)
          for (double z : zs)
            out << QStringLiteral("%1 %2 %3").arg(x).arg(y).arg(z);
      out.sort();
      return out;
    };
    auto check = [&](document *d) {
      QCOMPARE(d->memberModel->count(), 20);
      QCOMPARE(places(d), grid({0, 6, 12}, {0, 4, 8}, {0, 6}));
      QVERIFY(places(d).contains(QStringLiteral("12 8 6")));
      auto *title = static_cast<absTitle *>(d->titleModel->findByName(QStringLiteral("TB1")));
      QVERIFY(title);
      QCOMPARE(title->entries, lines);
    };
    check(doc);
    QCOMPARE(start.presenter.texts(), QStringList());
    const QStringList all = journey::tableRows(doc);

    QVERIFY(journey::activate(main));
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save")));
    QTRY_VERIFY(!main->doc->modified);
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    QTRY_VERIFY(!main->doc->nodeModel->count());
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open...")));
    journey::settle();
    check(main->doc);
    QCOMPARE(journey::tableRows(main->doc), all);
    QCOMPARE(start.presenter.texts(), QStringList());

    // The copies still follow the variable: a wider bay moves every copy
    // along X and Z by it, while the portal's typed nodes stay.
    expressions = journey::openByMenu<viewExpression>(main, QStringLiteral("Edit"),
                                                      QStringLiteral("Expressions..."));
    QVERIFY(expressions);
    table = expressions->tableView();
    const QModelIndex bay =
        journey::cellOf(table, QStringLiteral("Expression"), QStringLiteral("bay"));
    QVERIFY(bay.isValid());
    journey::click(table->viewport(), table->visualRect(bay).center());
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("7"));
    journey::key(Qt::Key_Return);
    journey::settle();
    QCOMPARE(places(main->doc), grid({0, 6, 13}, {0, 4, 8}, {0, 7}));
    QCOMPARE(start.presenter.texts(), QStringList());
    main->doc->modified = false;
  }
};

ORMO_TEST(tst_journeyFrame)
#include "tst_journeyframe.moc"
