// Drops onto the 3D view, through the document's drop slots with real
// tables: which drags the current pick refuses, what accepted drops set, and
// that a refused drop leaves nothing behind.

#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/grouploadcase.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QDropEvent>
#include <QMimeData>

namespace {
// Nodes A (0,0,0) and B (4,0,0), member M from A to B, loadcase LC, one load
// of each kind in LC (the node loads on A, the member loads on M), DOF
// "Pin" and section type "ST".
struct frame_t {
  explicit frame_t(document &doc) : doc(doc) {
    a = doc.nodeModel->createEntity(QStringLiteral("A"));
    b = doc.nodeModel->createEntity(QStringLiteral("B"));
    b->setPosition(vector3(4, 0, 0));
    m = doc.memberModel->createEntity(QStringLiteral("M"));
    m->setNodeA(a);
    m->setNodeB(b);
    lc = doc.loadcaseModel->createEntity(QStringLiteral("LC"));
    auto *nl = doc.nodeLoadModel->createEntity(QStringLiteral("NL"));
    nl->setNode(a);
    nl->joinLoadcase(lc);
    auto *st = doc.settlementModel->createEntity(QStringLiteral("SE"));
    st->setNode(a);
    st->joinLoadcase(lc);
    auto *dl = doc.distLoadModel->createEntity(QStringLiteral("DL"));
    dl->setMember(m);
    dl->joinLoadcase(lc);
    auto *lf = doc.lofModel->createEntity(QStringLiteral("LF"));
    lf->setMember(m);
    lf->joinLoadcase(lc);
    auto *th = doc.thermalModel->createEntity(QStringLiteral("TH"));
    th->setMember(m);
    th->joinLoadcase(lc);
    pin = doc.dofModel->createEntity(QStringLiteral("Pin"));
    type = doc.sectionTypeModel->createEntity(QStringLiteral("ST"));
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  // The current pick: node "A" or "B", or member "M" with a part.
  void pick(const QString &target, int part) {
    doc.currentPick.clear();
    doc.currentPick.entity = target == QLatin1String("M") ? static_cast<abstractEntity *>(m)
                                                          : doc.nodeModel->findByName(target);
    doc.currentPick.part = part;
  }
  // Rows of every table a drop may change.
  std::vector<int> counts() const {
    std::vector<int> n;
    for (modelBaseclass_statics *t : doc.allModels)
      n.push_back(t->count());
    return n;
  }
  document &doc;
  scriptedPresenter presenter; // a refused name must not wait for a box
  objNode *a, *b;
  objMember *m;
  groupLoadcase *lc;
  objDOF *pin;
  absSecType *type;
};

QMimeData *dragOf(const QString &format, const QString &name) {
  auto *data = new QMimeData;
  data->setData(format, name.toUtf8());
  data->setText(name);
  return data;
}

// Asks the document as the view would: first whether the drag is welcome,
// then drops it. Answers (accepted while moving, accepted on drop).
std::pair<bool, bool> dragAndDrop(document &doc, const QMimeData *data) {
  QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                      Qt::NoModifier);
  move.setAccepted(false);
  doc.slot_worldDragAcceptReject(&move);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                  Qt::NoModifier);
  drop.setAccepted(false);
  doc.slot_worldDragAndDrop(&drop);
  if (drop.isAccepted())
    [&] { QCOMPARE(drop.dropAction(), drop.proposedAction()); }();
  return {move.isAccepted(), drop.isAccepted()};
}

// The node or member a load acts on, and whether it is in the loadcase.
abstractEntity *loadTarget(abstractEntity *load) {
  switch (load->typeCode()) {
  case entityType::typeNodeLoad:
  case entityType::typeSettlement:
    return loadCells::reference(static_cast<nodeLoadBase *>(load));
  default:
    return loadCells::reference(static_cast<memberLoadBase *>(load));
  }
}
bool inLoadcase(abstractEntity *load, groupLoadcase *lc) {
  switch (load->typeCode()) {
  case entityType::typeNodeLoad:
  case entityType::typeSettlement:
    return static_cast<nodeLoadBase *>(load)->loadcases.contains(lc);
  default:
    return static_cast<memberLoadBase *>(load)->loadcases.contains(lc);
  }
}

modelBaseclass_statics *loadTable(document &doc, const QString &format) {
  if (format.endsWith(QLatin1String("nodeload")))
    return doc.nodeLoadModel;
  if (format.endsWith(QLatin1String("settlement")))
    return doc.settlementModel;
  if (format.endsWith(QLatin1String("memberload")))
    return doc.distLoadModel;
  if (format.endsWith(QLatin1String("lof")))
    return doc.lofModel;
  return doc.thermalModel;
}

const QString nodeLoad = QStringLiteral("application/x-ormo-nodeload");
const QString settlement = QStringLiteral("application/x-ormo-settlement");
const QString dofNode = QStringLiteral("application/x-ormo-dof-node");
const QString memberLoad = QStringLiteral("application/x-ormo-memberload");
const QString lof = QStringLiteral("application/x-ormo-lof");
const QString thermal = QStringLiteral("application/x-ormo-thermal");
const QString dofMember = QStringLiteral("application/x-ormo-dof-member");
const QString sectype = QStringLiteral("application/x-ormo-sectype");
} // namespace

class tst_drops : public QObject {
  Q_OBJECT

private slots:
  // Refused drops change nothing: no new row anywhere, no undo record, no
  // changed cell, and the drop event is ignored. Some are refused while the
  // drag moves; an unknown name only when it lands.
  void refusedDropsLeaveNothing_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("welcome");
    QTest::newRow("node load over a member") << "M" << 1 << nodeLoad << "NL" << false;
    QTest::newRow("settlement over a member") << "M" << 1 << settlement << "SE" << false;
    QTest::newRow("distributed load over a node") << "B" << 0 << memberLoad << "DL" << false;
    QTest::newRow("thermal effect over a node") << "B" << 0 << thermal << "TH" << false;
    QTest::newRow("support over a member") << "M" << 1 << dofNode << "Pin" << false;
    QTest::newRow("release over a node") << "B" << 0 << dofMember << "Pin" << false;
    QTest::newRow("release over the middle of a member") << "M" << 0 << dofMember << "Pin" << false;
    QTest::newRow("section type over a node") << "B" << 0 << sectype << "ST" << false;
    QTest::newRow("foreign format") << "B" << 0 << "text/plain"
                                    << "NL" << false;
    QTest::newRow("nothing picked") << "" << 0 << nodeLoad << "NL" << false;
    QTest::newRow("unknown node load") << "B" << 0 << nodeLoad << "NX" << true;
    QTest::newRow("unknown lack-of-fit") << "M" << 0 << lof << "NL" << true;
    QTest::newRow("unknown support") << "B" << 0 << dofNode << "Nope" << true;
    QTest::newRow("unknown release") << "M" << 2 << dofMember << "Nope" << true;
    QTest::newRow("unknown section type") << "M" << 0 << sectype << "Nope" << true;
  }
  void refusedDropsLeaveNothing() {
    QFETCH(QString, target);
    QFETCH(int, part);
    QFETCH(QString, format);
    QFETCH(QString, name);
    QFETCH(bool, welcome);
    document doc;
    frame_t f(doc);
    // What an unknown name must not clear.
    f.b->setDOF(f.pin);
    f.m->setDofB(f.pin);
    f.m->setSectionType(f.type);
    entityUpdater().flushPendingUpdates();
    f.pick(target, part);
    const std::vector<int> before = f.counts();
    std::unique_ptr<QMimeData> data(dragOf(format, name));
    const auto answers = dragAndDrop(doc, data.get());
    QCOMPARE(answers.first, welcome);
    QVERIFY(!answers.second);
    QCOMPARE(f.counts(), before);
    QVERIFY(!doc.canUndo());
    QVERIFY(f.presenter.shown.isEmpty());
    QCOMPARE(f.b->dof, f.pin);
    QCOMPARE(f.m->dofB, f.pin);
    QVERIFY(!f.m->dofA);
    QCOMPARE(f.m->sectionType, f.type);
  }

  // A load is copied, the copy acts on the picked node or member and keeps
  // the loadcases; also onto the entity the dragged load already acts on.
  void loadDropMakesAnAttachedCopy_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("node load") << "B" << nodeLoad << "NL";
    QTest::newRow("node load, named in other case") << "B" << nodeLoad << "nl";
    QTest::newRow("node load onto its own node") << "A" << nodeLoad << "NL";
    QTest::newRow("settlement") << "B" << settlement << "SE";
    QTest::newRow("distributed load") << "M" << memberLoad << "DL";
    QTest::newRow("lack-of-fit") << "M" << lof << "LF";
    QTest::newRow("thermal effect") << "M" << thermal << "TH";
  }
  void loadDropMakesAnAttachedCopy() {
    QFETCH(QString, target);
    QFETCH(QString, format);
    QFETCH(QString, name);
    document doc;
    frame_t f(doc);
    f.pick(target, 0);
    modelBaseclass_statics *table = loadTable(doc, format);
    abstractEntity *original = table->findByName(name);
    abstractEntity *originalTarget = loadTarget(original);
    const int rows = table->count();
    std::unique_ptr<QMimeData> data(dragOf(format, name));
    QCOMPARE(dragAndDrop(doc, data.get()), std::make_pair(true, true));
    QCOMPARE(table->count(), rows + 1);
    abstractEntity *copy = table->entityAt(rows);
    QVERIFY(copy != original);
    QCOMPARE(loadTarget(copy), doc.currentPick.entity);
    QVERIFY(inLoadcase(copy, f.lc));
    QCOMPARE(loadTarget(original), originalTarget);
    // The copy's own row shows where it acts.
    QCOMPARE(table->index(rows, 1).data().toString(), doc.currentPick.entity->name());
    // One step takes it back.
    doc.undo();
    QCOMPARE(table->count(), rows);
    QVERIFY(!doc.canUndo());
  }

  // Two drops of one load: two copies with different names, each one step.
  void twoDropsOfOneLoadMakeTwoCopies() {
    document doc;
    frame_t f(doc);
    f.pick(QStringLiteral("B"), 0);
    std::unique_ptr<QMimeData> data(dragOf(nodeLoad, QStringLiteral("NL")));
    QVERIFY(dragAndDrop(doc, data.get()).second);
    QVERIFY(dragAndDrop(doc, data.get()).second);
    auto *table = doc.nodeLoadModel;
    QCOMPARE(table->count(), 3);
    abstractEntity *first = table->entityAt(1), *second = table->entityAt(2);
    QVERIFY(first->name().compare(second->name(), Qt::CaseInsensitive) != 0);
    QVERIFY(first->name().compare(QStringLiteral("NL"), Qt::CaseInsensitive) != 0);
    QCOMPARE(loadTarget(first), f.b);
    QCOMPARE(loadTarget(second), f.b);
    doc.undo();
    QCOMPARE(table->count(), 2);
    QCOMPARE(table->entityAt(1), first);
    doc.undo();
    QCOMPARE(table->count(), 1);
    QVERIFY(!doc.canUndo());
  }

  // A DOF becomes a support or the release at the picked end; a section
  // type the member's. Each is one undoable cell change.
  void cellDropsSetTheirCell_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("set"); // support, releaseA, releaseB, type
    QTest::newRow("support") << "B" << 0 << dofNode << "support";
    QTest::newRow("release near A") << "M" << 1 << dofMember << "releaseA";
    QTest::newRow("release near B") << "M" << 2 << dofMember << "releaseB";
    QTest::newRow("section type") << "M" << 0 << sectype << "type";
    QTest::newRow("section type over an end") << "M" << 2 << sectype << "type";
  }
  void cellDropsSetTheirCell() {
    QFETCH(QString, target);
    QFETCH(int, part);
    QFETCH(QString, format);
    QFETCH(QString, set);
    document doc;
    frame_t f(doc);
    f.pick(target, part);
    auto state = [&]() {
      return std::vector<abstractEntity *>{f.b->dof, f.m->dofA, f.m->dofB, f.m->sectionType};
    };
    const std::vector<int> before = f.counts();
    std::unique_ptr<QMimeData> data(dragOf(
        format, set == QLatin1String("type") ? QStringLiteral("st") : QStringLiteral("pin")));
    QCOMPARE(dragAndDrop(doc, data.get()), std::make_pair(true, true));
    std::vector<abstractEntity *> expected{nullptr, nullptr, nullptr, nullptr};
    const int slot = QStringList{"support", "releaseA", "releaseB", "type"}.indexOf(set);
    expected[std::size_t(slot)] = slot == 3 ? static_cast<abstractEntity *>(f.type) : f.pin;
    QCOMPARE(state(), expected);
    QCOMPARE(f.counts(), before);
    doc.undo();
    QCOMPARE(state(), std::vector<abstractEntity *>(4, nullptr));
    QVERIFY(!doc.canUndo());
  }
};

ORMO_TEST(tst_drops)
#include "tst_drops.moc"
