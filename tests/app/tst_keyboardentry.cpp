// Keys as a person types them into the property windows of the real main
// window, each as the window system delivers it: a new window takes the name
// first, Tab leaves a field whose name list is open, a tick on "<new>" makes
// no load without its member, Tab passes frozen fields, and a menu's Alt key
// never types into a field.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "journey.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "views/viewloadbase.h"
#include "views/viewmember.h"
#include "views/viewnode.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <memory>

namespace {
using shell_t = appShell;

// Whether the completer's list of a combo is open.
bool listOpen(QComboBox *combo) {
  return combo->completer() && combo->completer()->popup() &&
         combo->completer()->popup()->isVisible();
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
};

ORMO_TEST(tst_keyboardEntry)
#include "tst_keyboardentry.moc"
