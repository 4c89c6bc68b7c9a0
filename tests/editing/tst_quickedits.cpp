// The quick edits of the Mobile tool bar and the quick copy: their
// messages when nothing qualifies, their edits through the tables, the
// selection they leave, one undo step each, and their commands in the shell.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "editing/editingopeners.h"
#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "scriptedpresenter.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <functional>

namespace {
using list_t = std::vector<abstractEntity *>;

// A document with one group and its own presenter, which records the messages so that no dialog
// has to be answered. The order of the fields matters: the presenter is there before the document
// and outlives it, and g is made from doc, so it must stay below it.
struct fixture_t {
  scriptedPresenter presenter;
  document doc;
  groupGroup *g = doc.groupModel->createEntity("G");

  objNode *node(const QString &name, const vector3 &at) {
    objNode *n = doc.nodeModel->createEntity(name);
    n->setPosition(at);
    n->joinGroup(g);
    return n;
  }
  // Flushes the queued updates, including those of nodes made just before, so that a test starts
  // from a settled structure instead of having leftovers of its setup run during the edit.
  objMember *member(const QString &name, objNode *a, objNode *b) {
    objMember *m = doc.memberModel->createEntity(name);
    m->setNodeA(a);
    m->setNodeB(b);
    m->joinGroup(g);
    entityUpdater().flushPendingUpdates();
    return m;
  }
  // Keeps the order of the selection, and the tests compare against it: an edit that selects the
  // right entities in another order fails.
  list_t selected() const { return doc.selection.items.toVector(); }
  // The counts of the structure tables, to see that nothing changed.
  std::vector<int> counts() const {
    // quickCopy() and copyInPlaceThenConsolidate() read this by position: nodes, members, node
    // loads, distributed loads, settlements, thermal loads, section types. Lack-of-fit loads,
    // groups and load cases are not counted, so a test that touches them has to check them itself.
    return {doc.nodeModel->count(),       doc.memberModel->count(),     doc.nodeLoadModel->count(),
            doc.distLoadModel->count(),   doc.settlementModel->count(), doc.thermalModel->count(),
            doc.sectionTypeModel->count()};
  }
};
} // namespace

class tst_quickEdits : public QObject {
  Q_OBJECT
private slots:
  // The number in "edit" picks the case of the switch in nothingToActOn(), so the two must be
  // changed together. "withNode" selects one node, which shows that a node does not pass for a
  // member.
  void nothingToActOn_data() {
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("withNode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString no = QStringLiteral("No action has been taken because ");
    QTest::newRow("supports") << 0 << false << "Setting support" << no + "no nodes are selected.";
    QTest::newRow("section types")
        << 1 << true << "Setting section type" << no + "no members are selected.";
    // One node is selected here, one short of the two that a member needs.
    QTest::newRow("add members") << 2 << true << "Adding members"
                                 << no + "at least two nodes must be selected.";
    QTest::newRow("split members")
        << 3 << true << "Splitting members" << no + "no members are selected.";
    QTest::newRow("member axes") << 4 << true << "Setting member axis"
                                 << no + "no members are selected.";
    // No node is selected, but nothingToActOn() selects the member for this row. With members
    // present, what is lacking is the node to point the axes to, hence the different message.
    QTest::newRow("axes to a node")
        << 5 << false << "Setting member axis to a node" << no + "no master node is selected.";
    QTest::newRow("copy") << 6 << false << "Copy" << no + "no nodes or members are selected.";
  }
  void nothingToActOn() {
    QFETCH(int, edit);
    QFETCH(bool, withNode);
    QFETCH(QString, title);
    QFETCH(QString, text);
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objMember *m = f.member("M1", a, f.node("B", vector3(1, 0, 0)));
    if (withNode)
      f.doc.select(a);
    // Without a selected member this row could not tell the message about the master node from the
    // one about missing members.
    if (edit == 5)
      f.doc.select(m);
    // Starts from an empty undo list, so that canUndo() at the end answers for the edit alone.
    f.doc.clearUndo();
    const std::vector<int> before = f.counts();
    const list_t selection = f.selected();
    switch (edit) {
    case 0:
      f.doc.slot_mobile_setSupports("<none>");
      break;
    case 1:
      f.doc.slot_mobile_setSectionTypes("<new>");
      break;
    case 2:
      f.doc.slot_mobile_addMembers();
      break;
    case 3:
      f.doc.slot_mobile_splitMembers();
      break;
    case 4:
      f.doc.slot_mobile_setMemberAxes("X");
      break;
    case 5:
      f.doc.slot_mobile_setMemberAxes("Node");
      break;
    default:
      f.doc.slot_mobile_selectionCopy();
      break;
    }
    // Exactly one message, as information, and then the proof that a refused edit leaves no trace:
    // same tables, same selection, no undo step, and the cursor depth back at zero.
    QCOMPARE(f.presenter.shown.size(), 1);
    QCOMPARE(f.presenter.shown[0].kind, messagePresenter::information);
    QCOMPARE(f.presenter.shown[0].title, title);
    QCOMPARE(f.presenter.shown[0].text, text);
    QCOMPARE(f.counts(), before);
    QCOMPARE(f.selected(), selection);
    QVERIFY(!f.doc.canUndo());
    QCOMPARE(f.presenter.cursorDepth, 0);
  }

  void supports() {
    fixture_t f;
    objDOF *fixed = f.doc.dofModel->createEntity("Fixed");
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *b = f.node("B", vector3(1, 0, 0));
    objNode *c = f.node("C", vector3(2, 0, 0));
    // C gets its support directly, before the undo list is cleared, so the undo further down has
    // an older value to bring back.
    c->setDOF(fixed);
    f.doc.selectList({a, b});
    f.doc.clearUndo();
    // Connected after the nodes are selected, so it counts only what the edit emits: one signal
    // for the two nodes together, not one per node.
    QSignalSpy selectionChanged(&f.doc, &document::signal_selectionChanged);
    f.doc.slot_mobile_setSupports("Fixed");
    QCOMPARE(a->dof, fixed);
    QCOMPARE(b->dof, fixed);
    QCOMPARE(selectionChanged.count(), 1);
    QCOMPARE(f.selected(), (list_t{a, b}));
    // selectList() adds to the selection here: A and B are still selected, which is why the next
    // edit is expected to clear all three nodes and not C alone.
    f.doc.selectList({c});
    f.doc.slot_mobile_setSupports("<none>");
    QVERIFY(!a->dof && !b->dof && !c->dof);
    f.doc.undo();
    QCOMPARE(c->dof, fixed);
    QCOMPARE(a->dof, fixed);
    QCOMPARE(f.presenter.cursorDepth, 0);
  }

  // "<new>" with several members selected must make one type that they share, not one type each,
  // and the making and the assigning must be a single undo step.
  void newSectionTypeForAll() {
    fixture_t f;
    absSecType *old = f.doc.sectionTypeModel->createEntity("Old");
    objNode *a = f.node("A", vector3(0, 0, 0));
    std::vector<objMember *> members;
    // The members M0 to M2 all start at A and end at N0 to N2, at (1,0,0), (1,1,0) and (1,2,0).
    // Each has the old type, so undo has something to restore.
    for (int i = 0; i < 3; ++i) {
      members.push_back(
          f.member(QString("M%1").arg(i), a, f.node(QString("N%1").arg(i), vector3(1, i, 0))));
      members.back()->setSectionType(old);
    }
    f.doc.selectList({members[0], members[1], members[2]});
    f.doc.clearUndo();
    const int types = f.doc.sectionTypeModel->count();
    QSignalSpy opened(&f.doc, &document::signal_openEditor);
    f.doc.slot_mobile_setSectionTypes("<new>");
    QCOMPARE(f.doc.sectionTypeModel->count(), types + 1);
    // The editor is asked for once, although three members were changed. The signal's first
    // argument is the new type, and the members are compared with that pointer.
    QCOMPARE(opened.count(), 1);
    auto *made = static_cast<absSecType *>(opened.at(0).at(0).value<abstractEntity *>());
    QVERIFY(made && made != old);
    for (objMember *m : members)
      QCOMPARE(m->sectionType, made);
    // One undo removes the type and gives all three members the old one back. The list is empty
    // afterwards, so no second step was recorded.
    f.doc.undo();
    QCOMPARE(f.doc.sectionTypeModel->count(), types);
    for (objMember *m : members)
      QCOMPARE(m->sectionType, old);
    QVERIFY(!f.doc.canUndo());
    // A named type, and a name that names none clears it.
    f.doc.slot_mobile_setSectionTypes("Old");
    QCOMPARE(members[1]->sectionType, old);
    f.doc.slot_mobile_setSectionTypes("<none>");
    QVERIFY(!members[1]->sectionType);
    // A name that names nothing is refused once and changes nothing.
    f.doc.clearUndo();
    f.doc.slot_mobile_setSectionTypes("Nothing");
    QCOMPARE(f.presenter.texts(), QStringList{"There is no section type named \"Nothing\"."});
    QVERIFY(!f.doc.canUndo());
  }

  // Nodes are joined in the order of selection, not by name or position: N1, N3, N2 gives the two
  // members N1-N3 and N3-N2. The selected member serves as the master whose properties the new
  // ones take.
  void addMembersBetweenSelectedNodes() {
    fixture_t f;
    objNode *n1 = f.node("N1", vector3(0, 0, 0));
    objNode *n2 = f.node("N2", vector3(2, 0, 0));
    objNode *n3 = f.node("N3", vector3(1, 1, 0));
    objDOF *pin = f.doc.dofModel->createEntity("Pin");
    absSecType *type = f.doc.sectionTypeModel->createEntity("T");
    groupGroup *other = f.doc.groupModel->createEntity("H");
    // The master's own end nodes are not selected, so they take no part in the chain. Its number 7
    // leaves 1 and 2 free for the new names.
    objMember *master =
        f.member("M7", f.node("X", vector3(5, 5, 5)), f.node("Y", vector3(6, 5, 5)));
    master->setDofA(pin);
    master->setSectionType(type);
    master->setAxis(memberAxis_t{memberAxis_t::modeZ, nullptr});
    // The second group besides the fixture's own, so that the new members must take over both: the
    // check below expects two.
    master->joinGroup(other);
    f.doc.selectList({n1, master, n3, n2});
    f.doc.clearUndo();
    f.doc.slot_mobile_addMembers();
    entityUpdater().flushPendingUpdates();
    // The master was made first and is row 0; the new members follow in the order they were made.
    const std::vector<objMember *> all = f.doc.memberModel->container.rows();
    QCOMPARE(all.size(), std::size_t(3));
    objMember *a = all[1], *b = all[2];
    QCOMPARE(a->nodeA, n1);
    QCOMPARE(a->nodeB, n3);
    QCOMPARE(b->nodeA, n3);
    QCOMPARE(b->nodeB, n2);
    // Named after the master, from its free numbers.
    QCOMPARE(a->name(), QStringLiteral("M1"));
    QCOMPARE(b->name(), QStringLiteral("M2"));
    for (objMember *m : {a, b}) {
      QCOMPARE(m->dofA, pin);
      QCOMPARE(m->sectionType, type);
      QCOMPARE(m->axis().mode, int(memberAxis_t::modeZ));
      QCOMPARE(m->groups.size(), 2);
    }
    // The nodes that were used have left the selection; the master stays, followed by the new
    // members.
    QCOMPARE(f.selected(), (list_t{master, a, b}));
    f.doc.undo();
    QCOMPARE(f.doc.memberModel->count(), 1);
    // The selection after undo is compared as a set: both lists are sorted by pointer, because
    // only the entities matter here and not their order.
    list_t again = f.selected();
    std::sort(again.begin(), again.end());
    list_t before{n1, master, n3, n2};
    std::sort(before.begin(), before.end());
    QCOMPARE(again, before);
  }

  void splitSelectedMembers() {
    fixture_t f;
    objMember *m1 = f.member("M1", f.node("A", vector3(0, 0, 0)), f.node("B", vector3(4, 0, 0)));
    objMember *m2 = f.member("M2", f.node("C", vector3(0, 4, 0)), f.node("D", vector3(4, 4, 0)));
    // Only 0.0015 long, this member must be left whole although it is selected. It is therefore
    // skipped in the length check and adds nothing to the counts.
    objMember *shortOne =
        f.member("M3", f.node("E", vector3(0, 9, 0)), f.node("F", vector3(0.0015, 9, 0)));
    objDistLoad *d = f.doc.distLoadModel->createEntity("D1");
    d->setMember(m1);
    d->setLinearA(vector3(0, 0, 1000));
    // A selected node among the members, which the split must pass over and keep selected.
    objNode *other = f.doc.nodeModel->container.findByName("A");
    f.doc.selectList({other, m2, m1, shortOne});
    f.doc.clearUndo();
    f.doc.slot_mobile_splitMembers();
    entityUpdater().flushPendingUpdates();
    // Three members and two splits make five, six nodes and two midpoints make eight, and the one
    // load on M1 becomes two. Each half of a member of length 4 is 2 long.
    QCOMPARE(f.doc.memberModel->count(), 5);
    for (objMember *m : f.doc.memberModel->container.rows())
      if (m != shortOne)
        QCOMPARE(m->length, 2.0);
    QCOMPARE(f.doc.nodeModel->count(), 8);
    QCOMPARE(f.doc.distLoadModel->count(), 2);
    // Added to the selection: per member its node, its load, its member.
    const std::vector<objNode *> nodes = f.doc.nodeModel->container.rows();
    const std::vector<objMember *> members = f.doc.memberModel->container.rows();
    // M2 was selected before M1, so its new node and member come first. It carries no load, so
    // only M1's part has a load between node and member.
    QCOMPARE(f.selected(), (list_t{other, m2, m1, shortOne, nodes[6], members[3], nodes[7],
                                   f.doc.distLoadModel->container.rows()[1], members[4]}));
    f.doc.undo();
    QCOMPARE(f.doc.memberModel->count(), 3);
    QCOMPARE(m1->nodeB->name(), QStringLiteral("B"));
    QCOMPARE(f.selected(), (list_t{other, m2, m1, shortOne}));
  }

  // The selected node acts as the reference for the selected members. It stands between them in
  // the selection, so the edit must not depend on the node coming first or last.
  void memberAxes() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *ref = f.node("R", vector3(0, 5, 0));
    objMember *m1 = f.member("M1", a, f.node("B", vector3(4, 0, 0)));
    objMember *m2 = f.member("M2", a, f.node("C", vector3(0, 0, 4)));
    f.doc.selectList({m1, ref, m2});
    f.doc.clearUndo();
    f.doc.slot_mobile_setMemberAxes("Node");
    QCOMPARE(m1->axis().mode, int(memberAxis_t::modeNode));
    QCOMPARE(m1->axis().node, ref);
    QCOMPARE(m2->axis().node, ref);
    // The new mode must also drop the reference: R is still selected, yet the axis may no longer
    // hold a pointer to it.
    f.doc.slot_mobile_setMemberAxes("X");
    QCOMPARE(m2->axis().mode, int(memberAxis_t::modeX));
    QVERIFY(!m2->axis().node);
    // Goes back one edit, to the axes that point to R, and not to those from before both edits.
    f.doc.undo();
    QCOMPARE(m2->axis().node, ref);
    QCOMPARE(f.selected(), (list_t{m1, ref, m2}));
  }

  // The quick copy takes what a copy needs: with only a member selected,
  // the member, its end nodes and every load on them, copied in place and
  // selected alone; one undo takes the copy away.
  void quickCopy() {
    fixture_t f;
    objNode *a = f.node("A", vector3(0, 0, 0));
    objNode *b = f.node("B", vector3(3, 0, 0));
    objMember *m = f.member("M1", a, b);
    objNodeLoad *p = f.doc.nodeLoadModel->createEntity("P");
    p->setNode(b);
    objSettlement *s = f.doc.settlementModel->createEntity("S");
    s->setNode(a);
    objDistLoad *d = f.doc.distLoadModel->createEntity("D");
    d->setMember(m);
    objThermal *t = f.doc.thermalModel->createEntity("T");
    t->setMember(m);
    objNode *apart = f.node("Z", vector3(9, 9, 9));
    objNodeLoad *onApart = f.doc.nodeLoadModel->createEntity("Q");
    onApart->setNode(apart);
    // Q is selected but its node Z is not, and neither belongs to the member. The counts below
    // show that Q is then left out of the copy.
    f.doc.selectList({m, onApart});
    f.doc.clearUndo();
    const std::vector<int> before = f.counts();
    f.doc.slot_mobile_selectionCopy();
    entityUpdater().flushPendingUpdates();
    QVERIFY(f.presenter.shown.isEmpty());
    // Two end nodes, one member and one load of each of the four kinds: seven new entities, which
    // is also the size of the new selection. The last entry is unchanged, as a copy makes no
    // section type.
    const std::vector<int> expected{before[0] + 2, before[1] + 1, before[2] + 1, before[3] + 1,
                                    before[4] + 1, before[5] + 1, before[6]};
    QCOMPARE(f.counts(), expected);
    const list_t copies = f.selected();
    QCOMPARE(copies.size(), std::size_t(7));
    for (abstractEntity *e : copies)
      QVERIFY(e != m && e != a && e != b && e != p && e != s && e != d && e != t && e != onApart);
    // The newest member is the last row. Its nodes must be new ones at the same place, not the
    // nodes of the original.
    auto *mc = static_cast<objMember *>(f.doc.memberModel->container.rows().back());
    QVERIFY((mc->nodeA->computedPosition() - a->computedPosition()).length() == 0);
    QVERIFY(mc->nodeA != a && mc->nodeB != b);
    f.doc.undo();
    QCOMPARE(f.counts(), before);
    QCOMPARE(f.selected(), (list_t{m, onApart}));
  }

  // Copied in place and consolidated, the whole frame is as it was: the
  // copies of nodes and members merge back and so do the copies of their
  // loads, which would otherwise act twice. One undo takes the
  // consolidation back.
  void copyInPlaceThenConsolidate() {
    fixture_t f;
    objNode *a = f.node("N1", vector3(0, 0, 0));
    objNode *b = f.node("N11", vector3(0, 0, 4));
    objMember *m = f.member("M1", a, b);
    groupLoadcase *dead = f.doc.loadcaseModel->createEntity("Dead");
    groupLoadcase *wind = f.doc.loadcaseModel->createEntity("Wind");
    objNodeLoad *p = f.doc.nodeLoadModel->createEntity("W1");
    p->setNode(b);
    p->setLinear(vector3(10000, 0, 0));
    p->joinLoadcase(wind);
    objSettlement *s = f.doc.settlementModel->createEntity("S1");
    s->setNode(a);
    s->setOffset(vector3(0, 0, -0.005));
    s->joinLoadcase(dead);
    objDistLoad *d = f.doc.distLoadModel->createEntity("D1");
    d->setMember(m);
    d->setLinearA(vector3(0, 0, -2000));
    d->setLinearB(vector3(0, 0, -2000));
    d->joinLoadcase(dead);
    // This load is in both load cases, so its copy must disappear from both when it is merged.
    d->joinLoadcase(wind);
    objLOF *lof = f.doc.lofModel->createEntity("F1");
    lof->setMember(m);
    lof->setDelta(0.002);
    lof->joinLoadcase(dead);
    objThermal *t = f.doc.thermalModel->createEntity("T1");
    t->setMember(m);
    t->setTa(20);
    t->joinLoadcase(dead);
    entityUpdater().flushPendingUpdates();
    // Reads the lists held by the load cases, which counts() does not cover. A merged load that
    // stayed listed in a case would show up here. Captured by reference, so each call sees the
    // current sizes.
    auto inCases = [&] {
      return std::vector<int>{wind->nodeLoads.size(),  wind->distLoads.size(),
                              dead->distLoads.size(),  dead->settlements.size(),
                              dead->lackOfFits.size(), dead->thermalEffects.size()};
    };
    const std::vector<int> before = f.counts(), casesBefore = inCases();
    f.doc.selectList({a, b, m, p, s, d, lof, t});
    f.doc.slot_mobile_selectionCopy();
    entityUpdater().flushPendingUpdates();
    const std::vector<int> copied = f.counts();
    // Makes sure that the copy really added something; otherwise the comparison with the counts
    // from before would prove nothing.
    QCOMPARE(copied[2], before[2] + 1);
    // Drops the copy's own step, so that the consolidation is the only one left and a single undo
    // must empty the list.
    f.doc.clearUndo();

    // Clearing the selection is what sets off the consolidation; the test makes no separate call
    // for it.
    f.doc.slot_mobile_selectionClear();
    entityUpdater().flushPendingUpdates();
    QCOMPARE(f.counts(), before);
    QCOMPARE(inCases(), casesBefore);
    QCOMPARE(f.doc.lofModel->count(), 1);
    // Equal counts do not tell which twin survived. Each original must still have a row in its
    // table, so it is the copies that go.
    for (abstractEntity *e : list_t{a, b, m, p, s, d, lof, t})
      QVERIFY(f.doc.modelOf(e)->rowOf(e) >= 0);
    QVERIFY(f.presenter.shown.isEmpty());

    f.doc.undo();
    QVERIFY(!f.doc.canUndo());
    QCOMPARE(f.counts(), copied);
    QCOMPARE(f.doc.lofModel->count(), 2);
  }

  // Installed by the selection editing, the shell's quick-edit commands are
  // on and reach the document.
  void shellCommands() {
    // The settings path is redirected before the window is built, because it does not affect
    // settings objects that already exist.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    scriptedPresenter presenter;
    mainWindow main;
    installEditingWindows(main);
    main.slot_fileNew();
    // The casts give the list one element type, whatever action class each member is declared
    // with.
    for (QAction *action : {static_cast<QAction *>(main.actionMobileSelectionCopy),
                            static_cast<QAction *>(main.actionMobileAddMembers),
                            static_cast<QAction *>(main.actionMobileSplitMembers),
                            static_cast<QAction *>(main.actionMobileSetSupports),
                            static_cast<QAction *>(main.actionMobileSetSectionTypes),
                            static_cast<QAction *>(main.actionMobileSetMemberAxes)})
      QVERIFY(action->isEnabled());
    // Nothing is selected in the new document, so each trigger must end in its own message, in
    // this order. That shows the actions are connected through to the document.
    main.actionMobileSplitMembers->trigger();
    main.actionMobileAddMembers->trigger();
    main.actionMobileSelectionCopy->trigger();
    QCOMPARE(presenter.texts(),
             (QStringList{"No action has been taken because no members are selected.",
                          "No action has been taken because at least two nodes must be selected.",
                          "No action has been taken because no nodes or members are selected."}));
    document &doc = *main.doc;
    groupGroup *g = doc.groupModel->createEntity("G9");
    objNode *n = doc.nodeModel->createEntity("Q1");
    n->joinGroup(g);
    doc.select(n);
    // The menu is filled by this slot, so it is called by hand before the entries are read; no
    // menu is opened in the test.
    main.slot_popupMemberAxesAboutToShow();
    const QList<QAction *> axes = main.popupMemberAxes->actions();
    QCOMPARE(axes.size(), 4);
    main.slot_mobileSetMemberAxes(axes.at(0)); // "Node": no member selected
    QCOMPARE(presenter.texts().last(),
             QStringLiteral("No action has been taken because no members are selected."));
    main.slot_popupSupportsAboutToShow();
    QAction *noneEntry = nullptr;
    for (QAction *a : main.popupSupports->actions())
      if (a->text() == "<none>")
        noneEntry = a;
    QVERIFY(noneEntry);
    // From here on no edit may report anything; the same number is checked again after "<new>".
    const int shown = presenter.shown.size();
    main.slot_mobileSetSupports(noneEntry);
    QCOMPARE(presenter.shown.size(), shown);
    QVERIFY(doc.canUndo());
    // "<new>" makes one section type and asks the shell to open it, which
    // opens nothing while no section-type window is installed.
    objNode *n2 = doc.nodeModel->createEntity("Q2");
    n2->joinGroup(g);
    objMember *m = doc.memberModel->createEntity("QM");
    m->setNodeA(n);
    m->setNodeB(n2);
    doc.select(m);
    const int types = doc.sectionTypeModel->count();
    // An action that belongs to no menu: the slot has to work from its text alone.
    QAction newEntry("<new>");
    main.slot_mobileSetSectionTypes(&newEntry);
    QCOMPARE(doc.sectionTypeModel->count(), types + 1);
    QVERIFY(m->sectionType);
    QCOMPARE(presenter.shown.size(), shown);
  }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it.
ORMO_TEST(tst_quickEdits)
#include "tst_quickedits.moc"
