// The 3D view's context menu as the document builds it, the master of the
// selection, the protection of library and undeletable entities from every
// deletion, and the model check window.

#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "document/runcheck.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace {
// A small model for the tests: member M from node A to node B at (4, 0, 0), with a section type,
// and both nodes in group G. The support is created but assigned to no node, and the member gets
// no releases, so a test that needs them must set them itself. The struct only keeps pointers to
// entities made through the document's models, so it is useful only as long as that document.
struct frame_t {
  explicit frame_t(document &doc) {
    a = doc.nodeModel->createEntity(QStringLiteral("A"));
    b = doc.nodeModel->createEntity(QStringLiteral("B"));
    b->setPosition(vector3(4, 0, 0));
    m = doc.memberModel->createEntity(QStringLiteral("M"));
    m->setNodeA(a);
    m->setNodeB(b);
    support = doc.dofModel->createEntity(QStringLiteral("Pinned"));
    type = doc.sectionTypeModel->createEntity(QStringLiteral("UB"));
    m->setSectionType(type);
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    for (objNode *n : {a, b})
      n->joinGroup(g);
    // Updates are flushed before the undo list is cleared, so a test starts from a settled model
    // without the set-up steps in its undo list.
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  objNode *a, *b;
  objMember *m;
  objDOF *support;
  absSecType *type;
};

// An entry of a menu: its text, "-" for a separator; a submenu's entries
// follow in brackets; a disabled entry is marked with "~".
QStringList entries(const QMenu *menu) {
  QStringList out;
  for (QAction *a : menu->actions()) {
    if (a->isSeparator()) {
      out << QStringLiteral("-");
      continue;
    }
    out << (a->isEnabled() ? QString() : QStringLiteral("~")) + a->text();
    // The bracketed submenu is a list item of its own, after its parent's text. "Edit other" with
    // two nodes gives the two items "Edit other" and "[Node A...|Node B...]", which matters to
    // tests that pick entries by position.
    if (a->menu())
      out << QStringLiteral("[") + entries(a->menu()).join(QLatin1Char('|')) + QStringLiteral("]");
  }
  return out;
}

// Builds the menu of a clicked entity without showing it.
struct menuRun_t {
  int runs = 0;
  QStringList shown;
  QAction *title = nullptr;
  // Replaces the document's hook for running the menu. The lambda captures this object, so the
  // document may open a menu only while the object lives. The texts are copied during the run, and
  // a later menu overwrites them.
  explicit menuRun_t(document &doc) {
    doc.runWorldMenu = [this](QMenu *menu, QAction *titleEntry) {
      ++runs;
      shown = entries(menu);
      title = titleEntry;
    };
  }
};

// Searches depth first and returns the first entry whose whole text matches, or null. Callers
// trigger the result unchecked, so the text must be exact, dots included.
QAction *entryNamed(const QMenu *menu, const QString &text) {
  for (QAction *a : menu->actions()) {
    if (a->text() == text)
      return a;
    if (a->menu())
      if (QAction *found = entryNamed(a->menu(), text))
        return found;
  }
  return nullptr;
}
} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. Each run builds its own document, so flags and selections do not carry over.
class tst_worldMenu : public QObject {
  Q_OBJECT
private slots:
  void menuOfEachKind_data() {
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("libraryFlags"); // given to the section type
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QStringList>("expected");
    // The title entry is disabled, hence the "~"; its bold font is checked separately in the test.
    const QString bold = QStringLiteral("~Member M");
    QTest::newRow("member: null releases skipped")
        << "member"
        << "U" << false
        << QStringList{
               bold, "-",     "Edit...", "Edit other", "[Node A...|Node B...|SectionType UB...]",
               "-",  "Delete"};
    QTest::newRow("member: library section type disabled")
        << "member"
        << "L" << false
        << QStringList{
               bold, "-",     "Edit...", "Edit other", "[Node A...|Node B...|~SectionType UB...]",
               "-",  "Delete"};
    // Being selected adds a second separator and the Selection submenu after Delete; the entries
    // before them stay as for an unselected member.
    QTest::newRow("selected member: Selection submenu")
        << "member"
        << "U" << true
        << QStringList{
               bold, "-",      "Edit...", "Edit other", "[Node A...|Node B...|SectionType UB...]",
               "-",  "Delete", "-",       "Selection",  "[Manipulate...]"};
    QTest::newRow("node without support: no Edit other")
        << "node"
        << "U" << false << QStringList{"~Node A", "-", "Edit...", "-", "Delete"};
    QTest::newRow("library node: no edit, no delete")
        << "library node"
        << "U" << false << QStringList{"~Node A", "-", "~Edit...", "-", "~Delete"};
    QTest::newRow("undeletable node: edit, no delete")
        << "undeletable node"
        << "U" << false << QStringList{"~Node A", "-", "Edit...", "-", "~Delete"};
  }
  void menuOfEachKind() {
    QFETCH(QString, clicked);
    QFETCH(QString, libraryFlags);
    QFETCH(bool, selected);
    QFETCH(QStringList, expected);
    document doc;
    frame_t f(doc);
    f.type->link->flags = libraryFlags;
    // The cast gives both branches a common type, since a member pointer and a node pointer do not
    // convert to each other.
    abstractEntity *entity = clicked == "member" ? static_cast<abstractEntity *>(f.m) : f.a;
    // The flag is set before the menu is built, because the entries are enabled or disabled from
    // it: "L" disables both Edit... and Delete, "D" only Delete.
    if (clicked == "library node")
      f.a->link->flags = QStringLiteral("L");
    if (clicked == "undeletable node")
      f.a->link->flags = QStringLiteral("D");
    if (selected)
      doc.select(entity);
    menuRun_t run(doc);
    doc.worldContextMenu(entity);
    QCOMPARE(run.runs, 1);
    QCOMPARE(run.shown, expected);
    QCOMPARE(run.title, doc.worldMenu->actions().first());
    // Bold on the weight scale of today's fonts (75 was bold on the old one).
    QCOMPARE(run.title->font().weight(), QFont::Bold);
  }

  // Each "Edit..." entry opens its candidate by index; the list keeps null
  // entries for missing references, so indexes do not move.
  void editEntriesOpenTheirCandidates() {
    document doc;
    frame_t f(doc);
    f.b->setDOF(f.support);
    menuRun_t run(doc);
    doc.worldContextMenu(f.m);
    // The section type is at index 5 although it is only the fourth candidate with an entry, as
    // the two null places before it still count.
    const std::vector<abstractEntity *> candidates{f.m, f.a, f.b, nullptr, nullptr, f.type};
    QCOMPARE(doc.worldMenuCandidates, candidates);
    QSignalSpy open(&doc, &document::signal_openEditor);
    // The entries work after the hook has returned, so the menu must outlive its run.
    entryNamed(doc.worldMenu, QStringLiteral("SectionType UB..."))->trigger();
    entryNamed(doc.worldMenu, QStringLiteral("Edit..."))->trigger();
    QCOMPARE(open.count(), 2);
    QCOMPARE(open.at(0).at(0).value<abstractEntity *>(), f.type);
    QCOMPARE(open.at(1).at(0).value<abstractEntity *>(), f.m);
    // The node's menu offers its support.
    doc.worldContextMenu(f.b);
    // Positions 0 to 2 hold the title, a separator and Edit..., so the submenu's text and its
    // bracketed entries are at 3 and 4.
    QCOMPARE(run.shown.mid(3, 2), (QStringList{"Edit other", "[DOF Pinned...]"}));
  }

  // A support, a group and a null entity must neither run the hook nor leave a menu model behind.
  void kindsWithoutMenu() {
    document doc;
    frame_t f(doc);
    menuRun_t run(doc);
    doc.worldContextMenu(f.support);
    doc.worldContextMenu(doc.groupModel->entityAt(0));
    doc.worldContextMenu(nullptr);
    QCOMPARE(run.runs, 0);
    QVERIFY(!doc.worldMenuModel);
  }

  void menuDeleteAndManipulate() {
    scriptedPresenter presenter;
    document doc;
    frame_t f(doc);
    // Unlike A and B, this node belongs to no member and no group.
    objNode *c = doc.nodeModel->createEntity(QStringLiteral("C"));
    entityUpdater().flushPendingUpdates();
    doc.select(c);
    menuRun_t run(doc);
    doc.worldContextMenu(c);
    QSignalSpy selectionEditor(&doc, &document::signal_openSelectionEditor);
    entryNamed(doc.worldMenu, QStringLiteral("Manipulate..."))->trigger();
    QCOMPARE(selectionEditor.count(), 1);
    QCOMPARE(selectionEditor.at(0).at(0).toUInt(), 1u);
    entryNamed(doc.worldMenu, QStringLiteral("Delete"))->trigger();
    QCOMPARE(doc.nodeModel->rowOf(c), -1);
    // Its candidate list keeps the place of the departed entity.
    QCOMPARE(doc.worldMenuCandidates.size(), size_t(2));
    QVERIFY(!doc.worldMenuCandidates[0]);
  }

  void makeMasterMovesToTheEnd() {
    document doc;
    frame_t f(doc);
    doc.select(f.a);
    doc.select(f.b);
    doc.select(f.m);
    // Counted after the selecting, so that the comparison at the end shows that changing the
    // master adds no undo record.
    const int records = int(doc.undoList.records.size());
    QSignalSpy changed(&doc, &document::signal_selectionChanged);
    doc.makeMaster(f.a);
    // The last item is the master: A, B, M becomes B, M, A, with the order of the others kept.
    QCOMPARE(doc.selection.items.toVector(), (std::vector<abstractEntity *>{f.b, f.m, f.a}));
    doc.makeMaster(f.support); // not selected: joins as the master
    QCOMPARE(doc.lastSelected(), static_cast<abstractEntity *>(f.support));
    QVERIFY(doc.isSelected(f.support));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(int(doc.undoList.records.size()), records);
  }

  // No deletion removes a library or undeletable entity; the message names
  // what was kept, and the rest goes.
  void protectedEntitiesAreKept_data() {
    QTest::addColumn<int>("path");
    QTest::newRow("selection") << 0;
    QTest::newRow("set") << 1;
    QTest::newRow("context menu") << 2;
  }
  void protectedEntitiesAreKept() {
    QFETCH(int, path);
    scriptedPresenter presenter;
    document doc;
    doc.reset();
    std::vector<abstractEntity *> reference;
    for (modelBaseclass_statics *m : doc.allModels)
      for (int row = 0; row < m->count(); ++row)
        if (abstractEntity *e = m->entityAt(row); e && e->typeCode() >= 49 && e->typeCode() <= 55)
          reference.push_back(e);
    // The exact count keeps the later loop over these entities from passing on an empty list.
    QCOMPARE(int(reference.size()), 7);
    objNode *n = doc.nodeModel->createEntity(QStringLiteral("N"));
    entityUpdater().flushPendingUpdates();
    std::vector<abstractEntity *> all = reference;
    all.push_back(n);
    if (path == 0) {
      doc.selectList(all);
      doc.deleteSelection();
    } else if (path == 1) {
      // The call reports success even though it keeps the protected entities.
      QVERIFY(doc.deleteEntities(ptrarray<abstractEntity>(all)));
    } else {
      // Here the clicked node is outside the selection. The menu's Delete must still remove it and
      // also try the selected reference entities, or the message below would not name them.
      doc.selectList(reference);
      menuRun_t run(doc);
      doc.worldContextMenu(n);
      entryNamed(doc.worldMenu, QStringLiteral("Delete"))->trigger();
    }
    QCOMPARE(doc.nodeModel->rowOf(n), -1);
    for (abstractEntity *e : reference)
      QVERIFY(doc.modelOf(e)->rowOf(e) >= 0);
    // One message covers all seven kept entities, rather than one for each.
    QCOMPARE(presenter.shown.size(), 1);
    const QString text = presenter.shown.first().text;
    QVERIFY2(text.contains("cannot be deleted") && text.contains("axis:origin") &&
                 text.contains("plane:XY"),
             qPrintable(text));
  }

  void modelCheckWindow() {
    document doc;
    frame_t f(doc);
    runCheck window(&doc);
    QCOMPARE(window.sizeHint(), QSize(640, 400));
    QVERIFY(window.toPlainText().contains("The model will be checked"));
    QVERIFY(window.isReadOnly());
    // The report must replace the opening notice, not follow it, so the text is checked for both
    // its start and the notice's absence.
    window.slot_run();
    QVERIFY(window.toPlainText().startsWith("Model Check Report"));
    QVERIFY(!window.toPlainText().contains("The model will be checked"));
  }
};

ORMO_TEST(tst_worldMenu)
#include "tst_worldmenu.moc"
