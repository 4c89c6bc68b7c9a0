// Keys as a person types them into the property windows of the real main
// window, each as the window system delivers it: a new window takes the name
// first, Tab leaves a field whose name list is open, a tick on "<new>" makes
// no load without its member, Tab passes frozen fields, a menu's Alt key
// never types into a field, and a variable renamed in the Expressions window
// shows at once in the node formula that uses it.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "expressions/absexpression.h"
#include "journey.h"
#include "models/modelexpression.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/sortfilterproxy.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "views/inputwidgets.h"
#include "views/viewbaseclass.h"
#include "views/viewexpression.h"
#include "views/viewloadbase.h"
#include "views/viewmember.h"
#include "views/viewnode.h"
#include "sections/viewsectiontype.h"
#include "sections/advancedgenerator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

namespace {
using shell_t = appShell;

// Whether the completer's list of a combo is open.
bool listOpen(QComboBox *combo) {
  return combo->completer() && combo->completer()->popup() &&
         combo->completer()->popup()->isVisible();
}

// Two nodes and a member, then the window an Edit menu entry opens.
viewBaseclass *openOnFrame(shell_t &s, const QString &entry) {
  s.node(QStringLiteral("N1"), 0, 0);
  s.node(QStringLiteral("N2"), 4, 0);
  if (!s.member(QStringLiteral("M1"), QStringLiteral("N1"), QStringLiteral("N2")))
    return nullptr;
  const QList<QWidget *> before = journey::topLevelWindows();
  if (!journey::chooseMenu(s.window.get(), QStringLiteral("Edit"), entry))
    return nullptr;
  journey::settle();
  viewBaseclass *w = nullptr;
  for (QWidget *t : journey::topLevelWindows())
    if (auto *v = qobject_cast<viewBaseclass *>(t); v && !before.contains(t))
      w = v;
  return w;
}

} // namespace

class tst_keyboardEntry : public QObject {
  Q_OBJECT
private slots:
  // A new Node window takes the typed name first: "N1", Tab, 0, Tab, 0,
  // Tab, 0, Tab make one node "N1" at the origin, and a fresh "<new>".
  void newNodeTakesTheTypedName() {
    shell_t s;
    auto *w = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                            QStringLiteral("Nodes..."));
    QVERIFY(w);
    QVERIFY(w->inEntryMode());
    QVERIFY(!s.doc()->modified);
    journey::type(QStringLiteral("N1"));
    journey::tab();
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QCOMPARE(s.doc()->nodeModel->entityAt(0)->name(), QStringLiteral("N1"));
    for (int k = 0; k < 3; ++k) {
      journey::type(QStringLiteral("0"));
      journey::tab();
    }
    journey::settle();
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    auto *n = static_cast<objNode *>(s.doc()->nodeModel->entityAt(0));
    QCOMPARE(n->name(), QStringLiteral("N1"));
    QCOMPARE(n->coordinates(), vector3(0, 0, 0));
    QVERIFY(w->inEntryMode());
    QVERIFY(!w->current());
    QCOMPARE(QApplication::focusWidget(), w->coordinateEdit(0));
  }

  // Tab with the name list open still commits the typed name and moves on.
  void tabLeavesAnOpenNameList_data() {
    QTest::addColumn<bool>("memberWindow");
    QTest::newRow("Member window, Node A then Node B") << true;
    QTest::newRow("Node Load window, Node then Fx") << false;
  }
  void tabLeavesAnOpenNameList() {
    QFETCH(bool, memberWindow);
    shell_t s;
    for (const char *name : {"1", "13", "3", "4", "47", "7"})
      s.node(QString::fromLatin1(name), std::atof(name), 0);
    QComboBox *first = nullptr;
    QWidget *second = nullptr;
    if (memberWindow) {
      auto *m = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Members..."));
      QVERIFY(m);
      first = m->nodeAField();
      second = m->nodeBField();
    } else {
      auto *l = journey::openByMenu<viewNodeLoad>(s.window.get(), QStringLiteral("Edit"),
                                                  QStringLiteral("Node loads..."));
      QVERIFY(l);
      first = l->referenceField();
      second = l->valueField(0);
    }
    // From the name to the node field, as a person reaches it.
    journey::tab();
    QVERIFY(first->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == first);
    journey::type(memberWindow ? QStringLiteral("1") : QStringLiteral("4"));
    QVERIFY(listOpen(first));
    journey::tab();
    QVERIFY(!listOpen(first));
    QVERIFY(QApplication::focusWidget() == second ||
            second->isAncestorOf(QApplication::focusWidget()));
    journey::type(memberWindow ? QStringLiteral("3") : QStringLiteral("7"));
    journey::tab();
    journey::settle();
    if (memberWindow) {
      QCOMPARE(s.doc()->memberModel->count(), 1);
      auto *m = static_cast<objMember *>(s.doc()->memberModel->entityAt(0));
      QVERIFY(m->nodeA && m->nodeB);
      QCOMPARE(m->nodeA->name(), QStringLiteral("1"));
      QCOMPARE(m->nodeB->name(), QStringLiteral("3"));
    } else {
      QCOMPARE(s.doc()->nodeLoadModel->count(), 1);
      auto *l = static_cast<objNodeLoad *>(s.doc()->nodeLoadModel->entityAt(0));
      QVERIFY(l->node);
      QCOMPARE(l->node->name(), QStringLiteral("4"));
      QCOMPARE(first->currentText(), QStringLiteral("4"));
    }
    QVERIFY(s.presenter.shown.isEmpty());
  }

  // On a member load, Tab from "Fz @B" passes the frozen Torsion and the
  // formula field and goes on to the next load, "<new>" after the last (the
  // window's keyboard rules). A tick there makes no load without its
  // member: it waits, with the memberships carried over, for the member.
  void memberLoadTabAndTickOnNew() {
    shell_t s;
    s.node(QStringLiteral("N1"), 0, 0);
    s.node(QStringLiteral("N2"), 4, 0);
    QVERIFY(s.member(QStringLiteral("M1"), QStringLiteral("N1"), QStringLiteral("N2")));
    QVERIFY(s.loadcase(QStringLiteral("Wind")));
    QVERIFY(s.loadcase(QStringLiteral("Dead")));
    auto *w = journey::openByMenu<viewDistLoad>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Member loads..."));
    QVERIFY(w);
    journey::tab();
    journey::fill(QStringLiteral("M1"));
    QCOMPARE(s.doc()->distLoadModel->count(), 1);
    auto *first = static_cast<objDistLoad *>(s.doc()->distLoadModel->entityAt(0));
    QCOMPARE(w->current(), static_cast<abstractEntity *>(first));
    QVERIFY(journey::clickListTick(w->loadcaseField(), QStringLiteral("Wind")));
    QVERIFY(journey::listTicked(w->loadcaseField(), QStringLiteral("Wind")));

    journey::click(w->forceField(5), QPoint(5, 5));
    journey::fill(QStringLiteral("-5"));
    journey::settle();
    QCOMPARE(first->linearB.z(), -5000.0);
    QVERIFY(!w->current());
    QVERIFY(w->inEntryMode());
    QVERIFY(w->referenceField()->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == w->referenceField());

    QVERIFY(journey::listTicked(w->loadcaseField(), QStringLiteral("Wind")));
    QVERIFY(journey::clickListTick(w->loadcaseField(), QStringLiteral("Dead")));
    journey::settle();
    QCOMPARE(s.doc()->distLoadModel->count(), 1);
    QVERIFY(!s.doc()->modified || s.doc()->canUndo());
    QVERIFY(journey::listTicked(w->loadcaseField(), QStringLiteral("Dead")));
    journey::fill(QStringLiteral("M1"));
    journey::settle();
    QCOMPARE(s.doc()->distLoadModel->count(), 2);
    auto *second = static_cast<objDistLoad *>(s.doc()->distLoadModel->entityAt(1));
    QVERIFY(second->member);
    QCOMPARE(second->member->name(), QStringLiteral("M1"));
    QStringList joined;
    for (const groupLoadcase *c : second->loadcases)
      joined << c->name();
    joined.sort();
    QCOMPARE(joined, QStringList({QStringLiteral("Dead"), QStringLiteral("Wind")}));
  }

  // A number typed into a value field of "<new>", then Return: one item is
  // made, the window stands on it, and nothing ends. Every value field of
  // every property window that has one, each on a fresh "<new>".
  void valueOnNewMakesOneItem_data() {
    QTest::addColumn<QString>("entry");
    for (const char *entry :
         {"Nodes...",           "Members...",       "Section types...",   "DOFs...",
          "Node loads...",      "Member loads...",  "Settlements...",     "Lack of fit...",
          "Thermal effects...", "Groups...",        "Loadcases...",       "Swaycases...",
          "Mass-cases...",      "Natural modes...", "Forced dynamics...", "Footfall...",
          "Combinations...",    "Materials...",     "Cameras...",         "Cross-sections...",
          "Images...",          "Sheets...",        "Titles...",          "Styles...",
          "Expressions..."})
      QTest::newRow(entry) << entry;
  }
  void valueOnNewMakesOneItem() {
    QFETCH(QString, entry);
    shell_t s;
    viewBaseclass *w = openOnFrame(s, entry);
    QVERIFY(w);
    QVERIFY(journey::activate(w));
    QDataWidgetMapper *mapper = w->itemMapper();
    if (!mapper || !w->proxy())
      QSKIP("no item fields");
    auto *table = qobject_cast<modelBaseclass_statics *>(w->proxy()->sourceModel());
    QVERIFY(table);
    // The value fields: line edits the window maps, shown and open to typing.
    QList<QLineEdit *> fields;
    for (QLineEdit *line : w->findChildren<QLineEdit *>())
      if (mapper->mappedSection(line) > 0 && line->isVisible() && line->isEnabled() &&
          !line->isReadOnly() && line->focusPolicy() != Qt::NoFocus)
        fields << line;
    if (fields.isEmpty())
      QSKIP("no value field");
    for (QLineEdit *field : fields) {
      const int column = mapper->mappedSection(field);
      // A fresh "<new>", by the keys.
      journey::focusField(field);
      journey::key(Qt::Key_PageDown, Qt::ShiftModifier);
      journey::settle();
      QVERIFY(w->inEntryMode());
      QVERIFY(!w->current());
      const int count = table->count();
      // The items the window stands on meanwhile.
      QList<const abstractEntity *> shown;
      const QMetaObject::Connection watch = QObject::connect(
          w, &viewBaseclass::signal_currentEntity, [&shown](const abstractEntity *e, bool active) {
            if (active)
              shown << e;
          });
      journey::focusField(field);
      journey::key(Qt::Key_A, Qt::ControlModifier);
      journey::type(QStringLiteral("1"));
      journey::key(Qt::Key_Return);
      journey::settle(20);
      QVERIFY2(table->count() == count + 1, qPrintable(QStringLiteral("column %1").arg(column)));
      abstractEntity *made = table->entityAt(count);
      QVERIFY(made);
      // The window stood on the new item (Return past the last field goes
      // on to a fresh "<new>").
      QObject::disconnect(watch);
      QVERIFY2(shown.contains(made), qPrintable(QStringLiteral("column %1").arg(column)));
      QVERIFY(w->current() == made || w->inEntryMode());
    }
  }

  // Name frozen, N1 typed: "<new>" has the caret in X. A name typed there is
  // no coordinate: it is refused with a message, no node is made, the caret
  // stays in X, and the numbers typed next are N2's X, Y and Z.
  void nameTypedIntoCoordinateIsRefused() {
    shell_t s;
    auto *w = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                            QStringLiteral("Nodes..."));
    QVERIFY(w);
    journey::type(QStringLiteral("N1"));
    journey::tab();
    for (int k = 0; k < 3; ++k)
      journey::fill(QStringLiteral("0"));
    journey::settle();
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QVERIFY(w->inEntryMode());
    QCOMPARE(QApplication::focusWidget(), w->coordinateEdit(0));

    journey::type(QStringLiteral("N2"));
    journey::tab();
    journey::settle(20);
    QCOMPARE(s.presenter.texts(), QStringList{QStringLiteral("\"N2\" is not a number.")});
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QVERIFY(w->inEntryMode());
    QVERIFY(!w->current());
    QCOMPARE(QApplication::focusWidget(), w->coordinateEdit(0));
    QVERIFY(w->coordinateEdit(0)->text().isEmpty() || w->coordinateEdit(0)->hasSelectedText());

    for (const char *v : {"6", "0", "0"}) {
      journey::key(Qt::Key_A, Qt::ControlModifier);
      journey::type(QString::fromLatin1(v));
      journey::tab();
    }
    journey::settle();
    QCOMPARE(s.doc()->nodeModel->count(), 2);
    auto *n2 = static_cast<objNode *>(s.doc()->nodeModel->findByName(QStringLiteral("N2")));
    QVERIFY(n2);
    QCOMPARE(n2->coordinates(), vector3(6, 0, 0));
    QVERIFY(w->inEntryMode());
    QCOMPARE(s.presenter.shown.size(), 1);
  }

  // A node name that names nothing, typed into Node A of "<new>": refused
  // with its message, and no member is made.
  void memberNamedForNodeMakesNothing() {
    shell_t s;
    s.node(QStringLiteral("N1"), 0, 0);
    s.node(QStringLiteral("N2"), 4, 0);
    auto *w = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                              QStringLiteral("Members..."));
    QVERIFY(w);
    journey::tab();
    QVERIFY(w->nodeAField()->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == w->nodeAField());
    journey::type(QStringLiteral("M2"));
    journey::tab();
    journey::settle(20);
    QCOMPARE(s.presenter.texts(), QStringList{QStringLiteral("There is no node named \"M2\".")});
    QCOMPARE(s.doc()->memberModel->count(), 0);
    QVERIFY(w->inEntryMode());
    QVERIFY(!w->current());
    QVERIFY(w->nodeAField()->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == w->nodeAField());
    // The node named next makes the member.
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("N1"));
    journey::tab();
    journey::type(QStringLiteral("N2"));
    journey::tab();
    journey::settle();
    QCOMPARE(s.doc()->memberModel->count(), 1);
    auto *m = static_cast<objMember *>(s.doc()->memberModel->entityAt(0));
    QVERIFY(m->nodeA && m->nodeB);
    QCOMPARE(m->nodeA->name(), QStringLiteral("N1"));
    QCOMPARE(m->nodeB->name(), QStringLiteral("N2"));
  }

  // Text that is no number, typed into a value field of an existing item and
  // Return: the item keeps its value, the field shows it again, and the
  // window says why as it does on "<new>"; the caret stays in the field of
  // the same item.
  void refusedValueOnExistingItemIsTold_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("node X") << "Nodes..." << int(modelNode::columnX) << "h";
    QTest::newRow("node load Fx") << "Node loads..." << int(modelNodeLoad::columnForceX) << "bay*2";
    QTest::newRow("lack of fit") << "Lack of fit..." << int(modelLOF::columnDelta) << "5mm";
  }
  void refusedValueOnExistingItemIsTold() {
    QFETCH(QString, entry);
    QFETCH(int, column);
    QFETCH(QString, typed);
    shell_t s;
    for (const char *name : {"h", "bay"})
      s.doc()->expressionModel->createEntity(QString::fromLatin1(name))->setFormula("3");
    viewBaseclass *w = openOnFrame(s, entry);
    QVERIFY(w);
    QVERIFY(journey::activate(w));
    auto *table = qobject_cast<modelBaseclass_statics *>(w->proxy()->sourceModel());
    if (table->count() == 0)
      table->setData(table->index(0, 0), QStringLiteral("X1"), Qt::EditRole);
    abstractEntity *item = table->entityAt(0);
    w->slot_setCurrentIndex(item);
    auto *field = qobject_cast<QLineEdit *>(w->itemMapper()->mappedWidgetAt(column));
    QVERIFY(field);
    const QString stored = table->index(0, column).data(Qt::EditRole).toString();
    QCOMPARE(field->text(), stored);

    journey::focusField(field);
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(typed);
    journey::key(Qt::Key_Return);
    journey::settle(20);
    QCOMPARE(s.presenter.texts(),
             QStringList{QStringLiteral("\"%1\" is not a number.").arg(typed)});
    QCOMPARE(table->index(0, column).data(Qt::EditRole).toString(), stored);
    QCOMPARE(field->text(), stored);
    QCOMPARE(w->current(), item);
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(field->hasSelectedText());
  }

  // A name typed into "<new>" (its name list open on "S10") and Tab or
  // Return goes on to the reference field; a reference there that names
  // nothing is refused with its one message, the item keeps the typed name
  // and the caret stays in the reference; the reference typed next completes
  // the item.
  void typedNameStaysWhenReferenceIsRefused_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("kind");
    QTest::newRow("settlement, Tab") << "Settlements..." << int(Qt::Key_Tab) << "N99"
                                     << "N1"
                                     << "node";
    QTest::newRow("settlement, Return") << "Settlements..." << int(Qt::Key_Return) << "N99"
                                        << "N1"
                                        << "node";
    QTest::newRow("node load, Return") << "Node loads..." << int(Qt::Key_Return) << "N99"
                                       << "N1"
                                       << "node";
    QTest::newRow("lack of fit, Tab") << "Lack of fit..." << int(Qt::Key_Tab) << "M9"
                                      << "M1"
                                      << "member";
  }
  void typedNameStaysWhenReferenceIsRefused() {
    QFETCH(QString, entry);
    QFETCH(int, key);
    QFETCH(QString, bad);
    QFETCH(QString, good);
    QFETCH(QString, kind);
    shell_t s;
    s.node(QStringLiteral("N1"), 0, 0);
    s.node(QStringLiteral("N2"), 4, 0);
    QVERIFY(s.member(QStringLiteral("M1"), QStringLiteral("N1"), QStringLiteral("N2")));
    auto *w = journey::openByMenu<viewLoadBase>(s.window.get(), QStringLiteral("Edit"), entry);
    QVERIFY(w);
    auto *table = qobject_cast<modelBaseclass_statics *>(w->proxy()->sourceModel());
    table->setData(table->index(0, 0), QStringLiteral("S10"), Qt::EditRole);
    w->slot_setCurrentIndex(table->count());
    journey::settle();
    QVERIFY(w->inEntryMode());
    QComboBox *reference = w->referenceField();
    auto inReference = [reference] {
      return QApplication::focusWidget() == reference ||
             reference->isAncestorOf(QApplication::focusWidget());
    };
    journey::focusField(w->nameField());
    journey::type(QStringLiteral("S1"));
    QVERIFY(w->nameField()->completer()->popup()->isVisible());
    journey::key(key);
    journey::settle(20);
    QVERIFY(inReference());

    journey::type(bad);
    journey::key(key);
    journey::settle(20);
    QCOMPARE(s.presenter.texts(),
             QStringList{QStringLiteral("There is no %1 named \"%2\".").arg(kind, bad)});
    QCOMPARE(w->nameField()->currentText(), QStringLiteral("S1"));
    QVERIFY(inReference());

    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(good);
    journey::key(key);
    journey::settle(20);
    QCOMPARE(s.presenter.shown.size(), 1);
    QCOMPARE(table->count(), 2);
    const int row = table->rowOf(table->findByName(QStringLiteral("S1")));
    QVERIFY(row >= 0);
    QCOMPARE(table->index(row, modelNodeLoad::columnReference).data().toString(), good);
  }

  // A node name that names nothing, typed into a node field of an existing
  // member and Tab: refused with its message, and the window stays on that
  // member with the caret in the field.
  void refusedNodeKeepsTheMember_data() {
    QTest::addColumn<int>("end");
    QTest::newRow("node A") << 0;
    QTest::newRow("node B") << 1;
  }
  void refusedNodeKeepsTheMember() {
    QFETCH(int, end);
    shell_t s;
    s.node(QStringLiteral("N1"), 0, 0);
    s.node(QStringLiteral("N2"), 4, 0);
    s.node(QStringLiteral("N3"), 8, 0);
    objMember *m1 = s.member(QStringLiteral("M1"), QStringLiteral("N1"), QStringLiteral("N2"));
    QVERIFY(s.member(QStringLiteral("M2"), QStringLiteral("N2"), QStringLiteral("N3")));
    auto *w = journey::openByMenu<viewMember>(s.window.get(), QStringLiteral("Edit"),
                                              QStringLiteral("Members..."));
    QVERIFY(w);
    w->slot_setCurrentIndex(m1);
    QComboBox *field = end == 0 ? w->nodeAField() : w->nodeBField();
    journey::focusField(field->lineEdit());
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("N9"));
    journey::tab();
    journey::settle(20);
    QCOMPARE(s.presenter.texts(), QStringList{QStringLiteral("There is no node named \"N9\".")});
    QCOMPARE(w->current(), m1);
    QCOMPARE(field->currentText(), end == 0 ? QStringLiteral("N1") : QStringLiteral("N2"));
    QVERIFY(QApplication::focusWidget() == field ||
            field->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(m1->nodeA->name(), QStringLiteral("N1"));
    QCOMPARE(m1->nodeB->name(), QStringLiteral("N2"));
  }

  // With the focus in a property window, Alt and a menu's letter open that
  // menu of the main window; nothing is typed, nothing asked.
  void menuLetterNeverTypes() {
    shell_t s;
    auto *w = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                            QStringLiteral("Nodes..."));
    QVERIFY(w);
    QLineEdit *name = w->nameField()->lineEdit();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->nameField()));
    journey::key(Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(s.window->menuEdit->isVisible());
    journey::key(Qt::Key_Escape);
    journey::key(Qt::Key_Escape);
    QVERIFY(name->text().isEmpty() || name->text() == QStringLiteral("<new>"));
    QCOMPARE(s.doc()->nodeModel->count(), 0);
    QVERIFY(s.presenter.shown.isEmpty());
    QVERIFY(!s.doc()->modified);
  }
  // A variable renamed in the Expressions window while the Node window shows
  // the node whose P uses it: the P field shows the rewritten formula at
  // once, so that a Return there keeps the formula working.
  void renamedVariableShowsInNodeFormula() {
    shell_t s;
    s.node(QStringLiteral("N1"), 0, 0);
    objNode *n2 = s.node(QStringLiteral("N2"), 0, 0);
    auto *vars = journey::openByMenu<viewExpression>(s.window.get(), QStringLiteral("Edit"),
                                                     QStringLiteral("Expressions..."));
    QVERIFY(vars);
    QTableView *table = vars->tableView();
    auto clickCell = [table](const QString &header, const QString &name) {
      const QModelIndex cell = journey::cellOf(table, header, name);
      if (cell.isValid())
        journey::click(table->viewport(), table->visualRect(cell).center());
      return cell.isValid();
    };
    QVERIFY(clickCell(QStringLiteral("Name"), QStringLiteral("<new>")));
    journey::type(QStringLiteral("off"));
    journey::key(Qt::Key_Return);
    QVERIFY(clickCell(QStringLiteral("Expression"), QStringLiteral("off")));
    journey::type(QStringLiteral("{3, 4, 0}"));
    journey::key(Qt::Key_Return);

    auto *nodes = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::focusField(nodes->nameField());
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("N2"));
    journey::key(Qt::Key_Return);
    QLineEdit *p = nodes->parametricField();
    journey::click(p, p->rect().center());
    journey::type(QStringLiteral("node\"N1\"+off"));
    journey::key(Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([n2] { return n2->computedPosition() == vector3(3, 4, 0); }, 5000));

    QVERIFY(journey::activate(vars));
    QVERIFY(clickCell(QStringLiteral("Name"), QStringLiteral("off")));
    journey::key(Qt::Key_F2);
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("shift"));
    journey::key(Qt::Key_Return);
    journey::settle(50);
    QCOMPARE(n2->expressionText(), QStringLiteral("node\"N1\"+shift"));
    QCOMPARE(p->text(), QStringLiteral("node\"N1\"+shift"));
    QCOMPARE(n2->computedPosition(), vector3(3, 4, 0));
  }

  // Ctrl+Z in a property window is the Edit menu's Undo: it takes back the
  // last value typed. A field with typing of its own takes that back first.
  void undoKeyInPropertyWindow() {
    shell_t s;
    auto *w = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                            QStringLiteral("Nodes..."));
    QVERIFY(w);
    journey::type(QStringLiteral("N1"));
    journey::tab();
    for (int k = 0; k < 3; ++k)
      journey::fill(QStringLiteral("2"));
    journey::settle();
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QCOMPARE(QApplication::focusWidget(), w->coordinateEdit(0));
    journey::type(QStringLiteral("5"));
    journey::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->coordinateEdit(0)->text(), QString());
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    journey::key(Qt::Key_Z, Qt::ControlModifier);
    journey::settle();
    QVERIFY(w->isVisible());
    QCOMPARE(static_cast<objNode *>(s.doc()->nodeModel->entityAt(0))->coordinates(),
             vector3(2, 2, 0));
  }

  // In the section drawing Ctrl+Z is not the model's Undo: the drawing's
  // steps have an Undo button of their own.
  void undoKeyLeavesTheModelFromTheSectionDrawing() {
    shell_t s;
    auto *nodes = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                                QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::typeItems(nodes->nameField()->lineEdit(), {{"N1", "2", "2", "2"}});
    journey::settle();
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    auto *types = journey::openByMenu<viewSectionType>(s.window.get(), QStringLiteral("Edit"),
                                                       QStringLiteral("Section types..."));
    QVERIFY(types);
    QTabBar *pages = types->tabs()->tabBar();
    journey::click(pages, pages->tabRect(2).center());
    advancedGeneratorView *drawing = types->advancedGenerator()->view;
    QVERIFY(drawing && drawing->isVisible());
    journey::click(drawing->viewport(), drawing->viewport()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(drawing->hasFocus(), 10000);
    journey::key(Qt::Key_Z, Qt::ControlModifier);
    journey::settle();
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QCOMPARE(static_cast<objNode *>(s.doc()->nodeModel->entityAt(0))->coordinates(),
             vector3(2, 2, 2));
  }

  // In the Expressions window Return after a formula goes on to the Name
  // cell of the next row: `zeta Tab 3 Return alpha Tab 1 Return` makes two
  // variables, each with its formula.
  void returnAfterFormulaGoesToTheNextName() {
    shell_t s;
    auto *vars = journey::openByMenu<viewExpression>(s.window.get(), QStringLiteral("Edit"),
                                                     QStringLiteral("Expressions..."));
    QVERIFY(vars);
    QTableView *table = vars->tableView();
    const QModelIndex start =
        journey::cellOf(table, QStringLiteral("Name"), QStringLiteral("<new>"));
    QVERIFY(start.isValid());
    journey::click(table->viewport(), table->visualRect(start).center());
    for (const char *row : {"zeta", "alpha"}) {
      journey::type(QString::fromLatin1(row));
      journey::tab();
      journey::type(row[0] == 'z' ? QStringLiteral("3") : QStringLiteral("1"));
      journey::key(Qt::Key_Return);
      journey::settle();
      QCOMPARE(table->currentIndex().column(), 0);
      QCOMPARE(table->currentIndex().data().toString(), QStringLiteral("<new>"));
      auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
      QVERIFY(editor && table->viewport()->isAncestorOf(editor));
    }
    modelExpression *expressions = s.doc()->expressionModel;
    QCOMPARE(expressions->count(), 2);
    auto *zeta = static_cast<absExpression *>(expressions->findByName(QStringLiteral("zeta")));
    auto *alpha = static_cast<absExpression *>(expressions->findByName(QStringLiteral("alpha")));
    QVERIFY(zeta && alpha);
    QCOMPARE(expressions->index(expressions->rowOf(zeta), 1).data().toString(),
             QStringLiteral("3"));
    QCOMPARE(expressions->index(expressions->rowOf(alpha), 1).data().toString(),
             QStringLiteral("1"));
    // On a variable that was there, the next row is the one below it.
    const QModelIndex first = table->model()->index(0, 1);
    journey::click(table->viewport(), table->visualRect(first).center());
    journey::type(QStringLiteral("5"));
    journey::key(Qt::Key_Return);
    journey::settle();
    QCOMPARE(table->currentIndex(), table->model()->index(1, 0));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor && table->viewport()->isAncestorOf(editor));
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("5"));
    QCOMPARE(expressions->count(), 2);
  }

  // The File menu's keys work from a property or tool window as from the
  // main window: New and Open first ask about the unsaved model; New on a
  // saved one starts the new model and closes the window.
  void fileKeysFromToolWindows_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("modified");
    QTest::newRow("Ctrl+N in the Node window")
        << QStringLiteral("Nodes...") << int(Qt::Key_N) << true;
    QTest::newRow("Ctrl+O in the Expressions window")
        << QStringLiteral("Expressions...") << int(Qt::Key_O) << true;
    QTest::newRow("Ctrl+N on a saved model")
        << QStringLiteral("Nodes...") << int(Qt::Key_N) << false;
  }
  void fileKeysFromToolWindows() {
    QFETCH(QString, entry);
    QFETCH(int, key);
    QFETCH(bool, modified);
    shell_t s;
    s.node(QStringLiteral("N1"), 0, 0);
    s.doc()->modified = modified;
    QPointer<viewBaseclass> w =
        journey::openByMenu<viewBaseclass>(s.window.get(), QStringLiteral("Edit"), entry);
    QVERIFY(w);
    QVERIFY(w->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w);
    s.presenter.shown.clear();
    journey::key(key, Qt::ControlModifier);
    journey::settle();
    if (modified) {
      QCOMPARE(s.presenter.texts(),
               QStringList{QStringLiteral(
                   "The document has been modified.\nDo you want to save your changes?")});
      QCOMPARE(s.doc()->nodeModel->count(), 1);
      QVERIFY(w && w->isVisible());
    } else {
      QVERIFY(s.presenter.shown.isEmpty());
      QCOMPARE(s.doc()->nodeModel->count(), 0);
      QVERIFY(!w || !w->isVisible());
    }
  }

  // A name the model cannot take, typed on an existing item, is refused at
  // once: no question whether to create an item of it or rename.
  void badNameIsRefusedBeforeTheQuestion_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("told");
    QTest::newRow("blank, Return") << QStringLiteral("   ") << int(Qt::Key_Return)
                                   << QStringLiteral("A name cannot be blank.");
    QTest::newRow("double quote, Tab")
        << QStringLiteral("N\"2") << int(Qt::Key_Tab)
        << QStringLiteral("A name cannot contain a double quote (\").");
  }
  void badNameIsRefusedBeforeTheQuestion() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, told);
    shell_t s;
    objNode *n1 = s.node(QStringLiteral("N1"), 0, 0);
    auto *w = journey::openByMenu<viewNode>(s.window.get(), QStringLiteral("Edit"),
                                            QStringLiteral("Nodes..."));
    QVERIFY(w);
    journey::key(Qt::Key_PageUp);
    QCOMPARE(w->current(), n1);
    journey::focusField(w->nameField());
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(typed);
    journey::key(key);
    journey::settle();
    QCOMPARE(s.presenter.texts(), QStringList{told});
    QCOMPARE(s.doc()->nodeModel->count(), 1);
    QCOMPARE(n1->name(), QStringLiteral("N1"));
    QCOMPARE(w->current(), n1);
    QCOMPARE(w->nameField()->currentText(), QStringLiteral("N1"));
    QCOMPARE(QApplication::focusWidget(), w->nameField());
    QCOMPARE(w->nameField()->lineEdit()->selectedText(), QStringLiteral("N1"));
  }
};

ORMO_TEST(tst_keyboardEntry)
#include "tst_keyboardentry.moc"
