#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssectype.h"
#include "entities/abssheet.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdimension.h"
#include "entities/objline.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objpoint.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "model_sampler.h"
#include "models/modelcombination.h"
#include "models/modeldrawing.h"
#include "models/modelloads.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"
#include "views/consolidation.h"
#include "views/membershipops.h"

#include <QBuffer>
#include <QFile>

// Undo takes back exactly one step: save, step, Undo, save gives the same
// file, the order of every list included.
namespace {
QByteArray savedText(document &doc) {
  entityUpdater().flushPendingUpdates();
  return composeModelText(*documentElementKinds(&doc), defaultFlagsFilter(), doc.resultsExist);
}

// Two loadcases and a second-order combination of them, the one case
// holding results.
const char *const ulsModel =
    "<ormo version=\"0.20\">\n"
    "<Node name=\"n2\"><pos>0, 0, 3</pos></Node>\n"
    "<Loadcase name=\"dead\"><usage>Analysis</usage></Loadcase>\n"
    "<Loadcase name=\"live\"><usage>Analysis</usage></Loadcase>\n"
    "<Combination name=\"ULS\"><secondorder></secondorder>"
    "<case>dead,1.35</case><case>live,1.5</case></Combination>\n"
    "<Results name=\"ULS\"><binary>AAAAwgEAAAAEAG4AMgIAAAAAAAAAAAAAAAAAAAAAv2Bi"
    "TdLxqfwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA</binary></Results>\n"
    "</ormo>\n";

abstractEntity *find(document &doc, const QString &typeAndName);

// The model of every kind as a file gives it (its sheets' display settings
// follow their lists, as those of a model opened do), the same holding
// stored results of loadcases and a second-order combination ("statics"),
// and of a natural mode too ("results"), the portal with a second group
// "roof" holding nothing, the same with a point and a line drawn on it
// and its members given a section type ("portal drawn"), the same with node
// N2 and member M2, which they are built on, in no group ("portal drawn
// loose"), or the model above ("uls"); nothing to undo.
void loadFixture(document &doc, const QString &fixture) {
  document maker;
  if (fixture == QLatin1String("uls")) {
    // Read as it is.
  } else if (fixture.startsWith(QLatin1String("portal"))) {
    // The portal's members join the first group.
    if (maker.groupModel->count() == 0)
      maker.groupModel->createEntity(QStringLiteral("Structure"));
    addPortal(maker, 3);
    maker.groupModel->createEntity(QStringLiteral("roof"));
    if (fixture.startsWith(QLatin1String("portal drawn"))) {
      // A point on node N2 and a line along member M2, which a section type
      // makes valid.
      absSecType *type = maker.sectionTypeModel->createEntity(QStringLiteral("beam"));
      type->setE(2e11);
      type->setArea(0.01);
      for (int k = 0; k < maker.memberModel->count(); ++k)
        static_cast<objMember *>(maker.memberModel->entityAt(k))->setSectionType(type);
      objPoint *p = maker.pointModel->createEntity(QStringLiteral("P"));
      p->appendParameter(QStringLiteral("node\"N2\".topoint"), objectParametric::kindPoint);
      p->setDefinition(p->constructionPrefix());
      objLine *l = maker.lineModel->createEntity(QStringLiteral("L"));
      l->appendParameter(QStringLiteral("member\"M2\".toline"), objectParametric::kindLine);
      l->setDefinition(l->constructionPrefix());
      if (fixture.endsWith(QLatin1String("loose"))) {
        static_cast<objNode *>(find(maker, QStringLiteral("Node:N2")))->leaveAllGroups();
        static_cast<objMember *>(find(maker, QStringLiteral("Member:M2")))->leaveAllGroups();
      }
      entityUpdater().flushPendingUpdates();
    }
  } else if (fixture == QLatin1String("floor")) {
    // Group "floor" holds n1, n2, gdup at n2's place and member m1 from n1
    // to n2; a point, a line and a dimension are built on each of n2 and
    // gdup, the dimension on both.
    auto *floor =
        static_cast<groupGroup *>(maker.groupModel->createEntity(QStringLiteral("floor")));
    const struct {
      const char *name;
      double x;
    } nodes[] = {{"n1", 0}, {"n2", 5}, {"gdup", 5}};
    for (const auto &at : nodes) {
      objNode *n = maker.nodeModel->createEntity(QString::fromLatin1(at.name));
      n->setPosition(vector3(at.x, 0, 0));
      n->joinGroup(floor);
    }
    objMember *m = maker.memberModel->createEntity(QStringLiteral("m1"));
    m->setNodeA(static_cast<objNode *>(maker.nodeModel->findByName(QStringLiteral("n1"))));
    m->setNodeB(static_cast<objNode *>(maker.nodeModel->findByName(QStringLiteral("n2"))));
    m->joinGroup(floor);
    auto build = [](objectParametric *o, const QStringList &points) {
      for (const QString &p : points)
        o->appendParameter(p, objectParametric::kindPoint);
      o->setDefinition(o->constructionPrefix());
    };
    const QString n1 = QStringLiteral("node\"n1\".topoint");
    for (const QString &node : {QStringLiteral("n2"), QStringLiteral("gdup")}) {
      const QString on = QStringLiteral("node\"%1\".topoint").arg(node);
      build(maker.pointModel->createEntity(QStringLiteral("p") + node), {on});
      build(maker.lineModel->createEntity(QStringLiteral("l") + node), {n1, on});
    }
    build(maker.dimensionModel->createEntity(QStringLiteral("d")),
          {QStringLiteral("node\"gdup\".topoint"), QStringLiteral("node\"n2\".topoint"),
           QStringLiteral("2.5,1,0")});
    entityUpdater().flushPendingUpdates();
  } else {
    fillEveryKind(maker);
    addSampleViews(maker);
    addSampleDynamics(maker);
    if (fixture == QLatin1String("statics") || fixture == QLatin1String("results"))
      addSampleResults(maker);
    if (fixture == QLatin1String("results"))
      addSampleModeResults(maker);
  }
  QByteArray text = fixture == QLatin1String("uls") ? QByteArray(ulsModel) : savedText(maker);
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  QVERIFY(doc.loadFile(&buffer, true));
  entityUpdater().flushPendingUpdates();
  doc.clearUndo();
}

// The text of a document that read the text.
QByteArray readBack(QByteArray text) {
  document reader;
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  if (!reader.loadFile(&buffer, true))
    return QByteArray("not read");
  return savedText(reader);
}

// The first line where two saved texts part, with the line before it, for
// a failure message; empty when they are the same.
QByteArray whereTheyPart(const QByteArray &a, const QByteArray &b) {
  const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
  int i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i])
    ++i;
  if (i == x.size() && i == y.size())
    return QByteArray();
  return "line " + QByteArray::number(i + 1) + " after \"" + x.value(i - 1) + "\": \"" +
         x.value(i) + "\" against \"" + y.value(i) + '"';
}

abstractEntity *find(document &doc, const QString &typeAndName) {
  const QString type = typeAndName.section(QLatin1Char(':'), 0, 0);
  const QString name = typeAndName.section(QLatin1Char(':'), 1);
  for (modelBaseclass_statics *m : doc.allModels)
    if (m->typeName() == type)
      if (abstractEntity *e = m->findByName(name))
        return e;
  return nullptr;
}

// Reads a model file of the tests' data, as File > Open would.
void loadDataFile(document &doc, const QString &name) {
  QFile file(QStringLiteral(ORMO_TEST_DATA_DIR "/") + name);
  QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
  QVERIFY(doc.loadFile(&file, true));
  entityUpdater().flushPendingUpdates();
  doc.clearUndo();
}

// The check cell of a membership column: the group's or loadcase's position
// in its table's name order after the table's first membership column.
QModelIndex membershipCell(modelBaseclass_statics *table, abstractEntity *item,
                           modelBaseclass_statics *followed, abstractEntity *owner) {
  int position = -1;
  for (int i = 0; i < followed->count(); ++i)
    if (followed->entityAtByName(i) == owner)
      position = i;
  return table->index(table->rowOf(item), table->followedColumnOffset() + position);
}
// A command of the Mobile bar on the selection ("clear selection", "add
// node", "add members", "copy"), or else a copy of `set` in place that
// consolidates; false when that copy is refused.
bool runMergingCommand(document &doc, const QString &command, ptrarray<abstractEntity> &set) {
  if (command == QLatin1String("clear selection"))
    doc.slot_mobile_selectionClear();
  else if (command == QLatin1String("add node"))
    doc.slot_mobile_addNodes();
  else if (command == QLatin1String("add members"))
    doc.slot_mobile_addMembers();
  else if (command == QLatin1String("copy"))
    doc.slot_mobile_selectionCopy();
  else
    return doc.transreplicate(1, true, false, false, false, false, vector3(), vector3(), vector3(),
                              vector3(), 0.0, vector3(1, 1, 1), vector3(), nullptr, nullptr,
                              nullptr, nullptr, set, nullptr, true);
  return true;
}
} // namespace

class tst_undoExactness : public QObject {
  Q_OBJECT

private slots:
  // A deleted item comes back at its place in its model and in every list it
  // was taken from, and a sheet still names it as before.
  void deletionUndoneGivesTheSameFile_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("deleted");
    QTest::newRow("first member of a group") << "portal" << QStringList{"Member:M1"};
    QTest::newRow("two members of a group") << "portal" << QStringList{"Member:M2", "Member:M1"};
    QTest::newRow("first node load of two loadcases") << "every" << QStringList{"Node-load:nl1"};
    QTest::newRow("combination a sheet shows") << "every" << QStringList{"Combination:ULS"};
    QTest::newRow("style a sheet names") << "every" << QStringList{"Style:house"};
    const QStringList deadWithDependents{
        "Loadcase:dead",      "Node-load:nl1",      "Node-load:nl2",      "Distributed-load:dl1",
        "Settlement:st1",     "Combination:ULS",    "Swaycase:sway",      "Masscase:mass",
        "Natural-mode:first", "Forcing:walk, slow", "Footfall:footfall-a"};
    QTest::newRow("loadcase a sheet shows, with its loads") << "every" << deadWithDependents;
    // Every case holding results deleted: they come back, and a save
    // writes them.
    QTest::newRow("the one combination holding results") << "uls" << QStringList{"Combination:ULS"};
    QTest::newRow("loadcase holding results, with everything depending on it")
        << "statics" << deadWithDependents;
  }
  void deletionUndoneGivesTheSameFile() {
    QFETCH(QString, fixture);
    QFETCH(QStringList, deleted);
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, fixture);
    ptrarray<abstractEntity> set;
    for (const QString &name : deleted) {
      abstractEntity *e = find(doc, name);
      QVERIFY2(e, qPrintable(name));
      set.append(e);
    }
    const QByteArray before = savedText(doc);
    QVERIFY(doc.deleteEntities(set));
    QVERIFY(savedText(doc) != before);
    doc.undo();
    QCOMPARE(savedText(doc), before);
    QVERIFY(presenter.shown.isEmpty());
  }

  // A combination's own cell edited, or a combination made on the blank
  // row: undo gives back its stored results with the rest.
  void combinationEditUndoneKeepsResults_data() {
    QTest::addColumn<QString>("combination");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("name") << "ULS" << 0 << "ULS2";
    QTest::newRow("second order") << "ULS" << 1 << "false";
    QTest::newRow("natural mode") << "ULS" << 2 << "first";
    QTest::newRow("forcing frequency") << "ULS" << 3 << "2.5";
    QTest::newRow("damping") << "ULS" << 4 << "0.05";
    QTest::newRow("made on the blank row") << "" << 0 << "SLS";
  }
  void combinationEditUndoneKeepsResults() {
    QFETCH(QString, combination);
    QFETCH(int, column);
    QFETCH(QString, value);
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("results"));
    modelCombination *table = doc.combinationModel;
    const int row = combination.isEmpty() ? table->count()
                                          : table->rowOf(find(doc, "Combination:" + combination));
    const QByteArray before = savedText(doc);
    QVERIFY(before.contains("<Results name=\"ULS\">"));
    QVERIFY(table->setData(table->index(row, column), value, Qt::EditRole));
    doc.undo();
    QCOMPARE(savedText(doc), before);
    QVERIFY(presenter.shown.isEmpty());
  }

  // A membership ticked off or on, in a table or by the group and loadcase
  // windows' commands, comes back at its place in the list. The drawings
  // built on a node or member follow its groups: the text after the step is
  // the text it gives read back.
  void membershipUndoneGivesTheSameFile_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("command"); // -1: the table's tick, else membershipOps::command_t
    QTest::newRow("member out of its group") << "portal"
                                             << "Member:M1"
                                             << "Group:Structure" << -1;
    QTest::newRow("node out of its group") << "portal"
                                           << "Node:N2"
                                           << "Group:Structure" << -1;
    QTest::newRow("node load out of its loadcase") << "every"
                                                   << "Node-load:nl1"
                                                   << "Loadcase:dead" << -1;
    QTest::newRow("case out of a combination") << "every"
                                               << "Combination:ULS"
                                               << "Loadcase:dead" << -1;
    QTest::newRow("node of a drawn point out of its group") << "portal drawn"
                                                            << "Node:N2"
                                                            << "Group:Structure" << -1;
    QTest::newRow("member of a drawn line applied to another group exclusively")
        << "portal drawn"
        << "Member:M2"
        << "Group:roof" << int(membershipOps::command_t::applyExclusively);
    QTest::newRow("group unapplied") << "portal"
                                     << "Member:M1"
                                     << "Group:Structure" << int(membershipOps::command_t::unapply);
    QTest::newRow("other group applied exclusively")
        << "portal"
        << "Member:M1"
        << "Group:roof" << int(membershipOps::command_t::applyExclusively);
    QTest::newRow("loadcase unapplied")
        << "every"
        << "Node-load:nl1"
        << "Loadcase:dead" << int(membershipOps::command_t::unapply);
    QTest::newRow("other loadcase applied exclusively")
        << "every"
        << "Node-load:nl1"
        << "Loadcase:live, roof - west" << int(membershipOps::command_t::applyExclusively);
    const int apply = int(membershipOps::command_t::apply);
    const int only = int(membershipOps::command_t::applyExclusively);
    const int remove = int(membershipOps::command_t::unapply);
    QTest::newRow("drawn node removed") << "portal drawn"
                                        << "Node:N2"
                                        << "Group:Structure" << remove;
    QTest::newRow("drawn member removed") << "portal drawn"
                                          << "Member:M2"
                                          << "Group:Structure" << remove;
    QTest::newRow("drawn node in no group applied") << "portal drawn loose"
                                                    << "Node:N2"
                                                    << "Group:roof" << apply;
    QTest::newRow("drawn node in no group ticked") << "portal drawn loose"
                                                   << "Node:N2"
                                                   << "Group:roof" << -1;
    QTest::newRow("drawn member in no group applied exclusively") << "portal drawn loose"
                                                                  << "Member:M2"
                                                                  << "Group:Structure" << only;
  }
  void membershipUndoneGivesTheSameFile() {
    QFETCH(QString, fixture);
    QFETCH(QString, item);
    QFETCH(QString, owner);
    QFETCH(int, command);
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, fixture);
    abstractEntity *e = find(doc, item);
    abstractEntity *o = find(doc, owner);
    QVERIFY(e && o);
    const QByteArray before = savedText(doc);
    if (command >= 0) {
      doc.select(e);
      doc.clearUndo();
      const auto c = membershipOps::command_t(command);
      if (o->typeCode() == entityType::typeGroup)
        QCOMPARE(membershipOps::applyGroup(&doc, static_cast<groupGroup *>(o), c), 1);
      else
        QCOMPARE(membershipOps::applyLoadcase(&doc, static_cast<groupLoadcase *>(o), c), 1);
    } else if (e->typeCode() == entityType::typeCombination) {
      // The tick of the case's child row under the combination.
      const QModelIndex parent = doc.combinationModel->index(doc.combinationModel->rowOf(e), 0);
      QModelIndex tick;
      for (int r = 0; r < doc.combinationModel->rowCount(parent); ++r)
        if (doc.combinationModel->index(r, 0, parent).data().toString() == o->name())
          tick = doc.combinationModel->index(r, 0, parent);
      QVERIFY(tick.isValid());
      QVERIFY(doc.combinationModel->setData(tick, int(Qt::Unchecked), Qt::CheckStateRole));
    } else {
      modelBaseclass_statics *table = doc.modelOf(e);
      const QModelIndex cell = membershipCell(table, e, doc.modelOf(o), o);
      const bool ticked = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
      QVERIFY(table->setData(cell, int(ticked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole));
    }
    const QByteArray after = savedText(doc);
    QVERIFY(after != before);
    QCOMPARE(after, readBack(after));
    doc.undo();
    QCOMPARE(savedText(doc), before);
    QVERIFY(!doc.canUndo());
  }

  // Node vdup merged into N1, whose formula names N1 itself and so gives it
  // no value, by every command that merges: the variables and drawing
  // objects moved onto N1 read it again, so the text right after the merge
  // is the text it gives read afresh (none of them has a value), and one
  // Undo gives back the text before.
  void mergeIntoValuelessNodeEvaluatesWhatMoved_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("consolidation") << "clear selection" << QStringList{"Node:vdup"};
    QTest::newRow("consolidate all") << "consolidate all" << QStringList();
    QTest::newRow("add node") << "add node" << QStringList{"Node:vdup"};
    QTest::newRow("add members") << "add members" << QStringList{"Node:vdup", "Node:N3"};
    QTest::newRow("add members from the node kept")
        << "add members" << QStringList{"Node:N1", "Node:vdup", "Node:N3"};
    QTest::newRow("copy") << "copy" << QStringList{"Node:vdup"};
  }
  void mergeIntoValuelessNodeEvaluatesWhatMoved() {
    QFETCH(QString, command);
    QFETCH(QStringList, selected);
    scriptedPresenter presenter;
    document doc;
    loadDataFile(doc, QStringLiteral("merge-into-valueless-node.xml"));
    auto *n1 = static_cast<objNode *>(find(doc, QStringLiteral("Node:N1")));
    QVERIFY(n1 && !n1->isValid());
    for (const QString &name : selected) {
      abstractEntity *e = find(doc, name);
      QVERIFY2(e, qPrintable(name));
      doc.select(e);
    }
    const QByteArray before = savedText(doc);
    QVERIFY(
        before.contains("<formula>node&quot;vdup&quot;.pos</formula>\n\t<value>0, 0, 0</value>"));
    if (command == QLatin1String("clear selection"))
      doc.slot_mobile_selectionClear();
    else if (command == QLatin1String("consolidate all"))
      QCOMPARE(consolidateAll(nullptr, &doc, doc.nodeModel).merged, 1);
    else if (command == QLatin1String("add node"))
      doc.slot_mobile_addNodes();
    else if (command == QLatin1String("add members"))
      doc.slot_mobile_addMembers();
    else
      doc.slot_mobile_selectionCopy();
    QVERIFY2(!find(doc, QStringLiteral("Node:vdup")), "vdup not merged");
    QVERIFY(find(doc, QStringLiteral("Node:N1")) == n1);
    const QByteArray after = savedText(doc);
    QVERIFY(after.contains("<formula>node&quot;N1&quot;.pos</formula>"));
    QCOMPARE(whereTheyPart(after, readBack(after)), QByteArray());
    if (doc.canUndo()) {
      doc.undo();
      QCOMPARE(whereTheyPart(savedText(doc), before), QByteArray());
    }
  }

  // The group window's Apply (or Apply exclusively) of a group to node
  // vdup in no group, a member and a node already in it, then one Undo (or
  // Remove): vdup has no place again, so the formula of node n2, which reads
  // it, has no value and n2 stands at its coordinates; the lengths of the
  // members on n2 and the line along one are those of before, as the same
  // text read afresh gives them.
  void groupApplyUndoneEvaluatesWhatItReaches_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("removed");
    const int apply = int(membershipOps::command_t::apply);
    QTest::newRow("apply") << apply << false;
    QTest::newRow("apply exclusively") << int(membershipOps::command_t::applyExclusively) << false;
    QTest::newRow("apply, then remove") << apply << true;
  }
  void groupApplyUndoneEvaluatesWhatItReaches() {
    QFETCH(int, command);
    QFETCH(bool, removed);
    scriptedPresenter presenter;
    document doc;
    loadDataFile(doc, QStringLiteral("group-apply-undo-stale-lengths.xml"));
    for (const char *name : {"Node:vdup", "Member:m1", "Node:gdup_(4)"}) {
      abstractEntity *e = find(doc, QString::fromLatin1(name));
      QVERIFY2(e, name);
      doc.select(e);
    }
    doc.clearUndo();
    auto *group = static_cast<groupGroup *>(find(doc, QStringLiteral("Group:u49566")));
    QVERIFY(group);
    const QByteArray before = savedText(doc);
    QCOMPARE(whereTheyPart(before, readBack(before)), QByteArray());
    QVERIFY(membershipOps::applyGroup(&doc, group, membershipOps::command_t(command)) > 0);
    const QByteArray after = savedText(doc);
    QVERIFY(after != before);
    QCOMPARE(whereTheyPart(after, readBack(after)), QByteArray());
    if (removed) {
      QVERIFY(membershipOps::applyGroup(&doc, group, membershipOps::command_t::unapply) > 0);
      const QByteArray left = savedText(doc);
      QCOMPARE(whereTheyPart(left, readBack(left)), QByteArray());
      doc.undo();
    }
    doc.undo();
    QVERIFY(!doc.canUndo());
    QCOMPARE(whereTheyPart(savedText(doc), before), QByteArray());
  }

  // Coincident nodes n2 and gdup, both selected, merged by every command
  // that merges: the node merged away leaves the selection with the model,
  // so Add members then builds on nodes that stand in the model only, and
  // the text is what it gives read afresh. Undone back to the merge, the
  // text is the one before it: every drawing object names its node again.
  void mergedNodeLeavesTheSelection_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("gdupFirst");
    for (const char *command :
         {"clear selection", "add node", "add members", "copy", "copy consolidating"})
      for (const bool first : {false, true})
        QTest::addRow("%s%s", command, first ? ", gdup first" : "")
            << QString::fromLatin1(command) << first;
  }
  void mergedNodeLeavesTheSelection() {
    QFETCH(QString, command);
    QFETCH(bool, gdupFirst);
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("floor"));
    QStringList names{"Node:n2", "Node:gdup"};
    if (gdupFirst)
      std::swap(names[0], names[1]);
    ptrarray<abstractEntity> set;
    for (const QString &name : names) {
      abstractEntity *e = find(doc, name);
      QVERIFY2(e, qPrintable(name));
      doc.select(e);
      set.append(e);
    }
    const QByteArray before = savedText(doc);
    const std::size_t records = doc.undoList.records.size();
    QVERIFY(runMergingCommand(doc, command, set));
    QVERIFY2(!find(doc, QStringLiteral("Node:gdup")) || !find(doc, QStringLiteral("Node:n2")),
             "nothing merged");
    for (abstractEntity *e : doc.selection)
      QVERIFY2(doc.modelOf(e) && doc.modelOf(e)->rowOf(e) >= 0, qPrintable(e->name()));
    const QByteArray merged = savedText(doc);
    // Members from the selected nodes to n1, as a person would go on.
    doc.select(find(doc, QStringLiteral("Node:n1")));
    doc.slot_mobile_addMembers();
    const QByteArray after = savedText(doc);
    QCOMPARE(whereTheyPart(after, readBack(after)), QByteArray());
    doc.undo();
    QCOMPARE(whereTheyPart(savedText(doc), merged), QByteArray());
    // The selection of n1, then the merge.
    while (doc.undoList.records.size() > records)
      doc.undo();
    QCOMPARE(whereTheyPart(savedText(doc), before), QByteArray());
  }

  // Apply, Apply exclusively or Remove of a group, loadcase or style to
  // items that already stand so changes nothing and leaves nothing to undo.
  void commandChangingNothingRecordsNoStep_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("command");
    const int apply = int(membershipOps::command_t::apply);
    const int only = int(membershipOps::command_t::applyExclusively);
    const int remove = int(membershipOps::command_t::unapply);
    const QStringList inFloor{"Node:n1", "Member:m1"};
    QTest::newRow("group applied") << inFloor << "Group:floor" << apply;
    QTest::newRow("group applied exclusively") << inFloor << "Group:floor" << only;
    QTest::newRow("group removed")
        << QStringList{"Node:n-3", "Member:m2"} << "Group:floor" << remove;
    const QStringList inDead{"Node-load:nl2", "Distributed-load:dl1"};
    QTest::newRow("loadcase applied") << inDead << "Loadcase:dead" << apply;
    QTest::newRow("loadcase applied exclusively") << inDead << "Loadcase:dead" << only;
    QTest::newRow("loadcase removed") << inDead << "Loadcase:live, roof - west" << remove;
    QTest::newRow("style applied") << QStringList{"Point:styled"} << "Style:house" << apply;
    QTest::newRow("style applied exclusively")
        << QStringList{"Point:styled"} << "Style:house" << only;
    QTest::newRow("style removed") << QStringList{"Point:plain"} << "Style:house" << remove;
  }
  void commandChangingNothingRecordsNoStep() {
    QFETCH(QStringList, items);
    QFETCH(QString, owner);
    QFETCH(int, command);
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("every"));
    auto *house = static_cast<absStyle *>(find(doc, QStringLiteral("Style:house")));
    QVERIFY(house);
    for (const char *name : {"styled", "plain"}) {
      objPoint *p = doc.pointModel->createEntity(QString::fromLatin1(name));
      p->appendParameter(QStringLiteral("1,2,0"), objectParametric::kindPoint);
      p->setDefinition(p->constructionPrefix());
      p->setStyle(p->name() == QLatin1String("styled") ? house : nullptr);
    }
    for (const QString &item : items) {
      abstractEntity *e = find(doc, item);
      QVERIFY2(e, qPrintable(item));
      doc.select(e);
    }
    doc.clearUndo();
    const QByteArray before = savedText(doc);
    abstractEntity *o = find(doc, owner);
    QVERIFY(o);
    const auto c = membershipOps::command_t(command);
    int changed = -1;
    if (o->typeCode() == entityType::typeGroup)
      changed = membershipOps::applyGroup(&doc, static_cast<groupGroup *>(o), c);
    else if (o->typeCode() == entityType::typeLoadcase)
      changed = membershipOps::applyLoadcase(&doc, static_cast<groupLoadcase *>(o), c);
    else
      changed = membershipOps::applyStyle(&doc, static_cast<absStyle *>(o), c);
    QCOMPARE(changed, 0);
    QVERIFY(!doc.canUndo());
    QCOMPARE(savedText(doc), before);
  }

  // Pointing a member's axis at a node, by its cell or the Mobile bar, is
  // undone to the axis it had: Z, not an undefined node axis.
  void axisNodeUndoneGivesTheAxisBack_data() {
    QTest::addColumn<bool>("mobileBar");
    QTest::newRow("axis node cell") << false;
    QTest::newRow("Mobile bar") << true;
  }
  void axisNodeUndoneGivesTheAxisBack() {
    QFETCH(bool, mobileBar);
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("every"));
    auto *m1 = static_cast<objMember *>(find(doc, QStringLiteral("Member:m1")));
    QVERIFY(m1 && m1->axis().mode == memberAxis_t::modeZ);
    const QByteArray before = savedText(doc);
    if (mobileBar) {
      doc.select(m1);
      doc.select(find(doc, QStringLiteral("Node:n-3")));
      const QByteArray selected = savedText(doc);
      doc.slot_mobile_setMemberAxes(QStringLiteral("Node"));
      QCOMPARE(m1->axis().mode, int(memberAxis_t::modeNode));
      doc.undo();
      QCOMPARE(savedText(doc), selected);
    } else {
      const QModelIndex cell =
          doc.memberModel->index(doc.memberModel->rowOf(m1), modelMember::columnAxisNode);
      QVERIFY(doc.memberModel->setData(cell, QStringLiteral("n-3"), Qt::EditRole));
      QCOMPARE(m1->axis().mode, int(memberAxis_t::modeNode));
      doc.undo();
    }
    QCOMPARE(m1->axis().mode, int(memberAxis_t::modeZ));
    QVERIFY(m1->isValid());
    QCOMPARE(savedText(doc), before);
    QVERIFY(presenter.shown.isEmpty());
  }

  // Merging two coincident nodes that one member joins moves one end of it
  // onto the other node: undone, only that end goes back, the member joins
  // both nodes again.
  void mergeUndoneGivesTheMemberBothEnds() {
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("portal"));
    auto *n4 = static_cast<objNode *>(find(doc, QStringLiteral("Node:N4")));
    QVERIFY(n4);
    objNode *n5 = doc.nodeModel->createEntity(QStringLiteral("N5"));
    n5->copyValuesFrom(n4);
    objMember *m4 = doc.memberModel->createEntity(QStringLiteral("M4"));
    m4->setNodeA(n4);
    m4->setNodeB(n5);
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    doc.select(n4);
    doc.select(n5);
    const QByteArray selected = savedText(doc);
    doc.slot_mobile_selectionClear();
    QCOMPARE(doc.nodeModel->count(), 4);
    QCOMPARE(m4->nodeA, m4->nodeB);
    doc.undo();
    QCOMPARE(m4->nodeA, n4);
    QCOMPARE(m4->nodeB, n5);
    QCOMPARE(savedText(doc), selected);
    QVERIFY(presenter.shown.isEmpty());
  }

  // Coincident nodes merged under drawing objects, by every command that
  // merges: one Undo takes the whole merge back, and each drawing object
  // names the node it named before, the dimension on both nodes too.
  void mergeUnderDrawingsUndoneInOneStep_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("selected");
    const QStringList both{"Node:gdup", "Node:n2"};
    const QStringList floor{"Node:n1", "Node:n2", "Node:gdup", "Member:m1"};
    QTest::newRow("consolidation") << "clear selection" << both;
    QTest::newRow("consolidation, the other first")
        << "clear selection" << QStringList{"Node:n2", "Node:gdup"};
    QTest::newRow("add node") << "add node" << both;
    QTest::newRow("add members") << "add members" << QStringList{"Node:gdup", "Node:n1", "Node:n2"};
    QTest::newRow("copy in place") << "copy" << floor;
    QTest::newRow("copy that consolidates") << "copy consolidating" << floor;
  }
  void mergeUnderDrawingsUndoneInOneStep() {
    QFETCH(QString, command);
    QFETCH(QStringList, selected);
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("floor"));
    ptrarray<abstractEntity> set;
    for (const QString &name : selected) {
      abstractEntity *e = find(doc, name);
      QVERIFY2(e, qPrintable(name));
      doc.select(e);
      set.append(e);
    }
    const std::size_t records = doc.undoList.records.size();
    const QByteArray before = savedText(doc);
    QVERIFY(runMergingCommand(doc, command, set));
    QVERIFY2(!find(doc, QStringLiteral("Node:gdup")) || !find(doc, QStringLiteral("Node:n2")),
             "nothing merged");
    doc.undo();
    // Line by line: a failure shows the first line that differs.
    QCOMPARE(savedText(doc).split('\n'), before.split('\n'));
    QCOMPARE(doc.undoList.records.size(), records);
    QVERIFY(presenter.shown.isEmpty());
  }

  // A generated section type given a library section through its cell:
  // undo gives back the generator's kind, drawing and values.
  void librarySectionUndoneGivesTheGeneratorBack() {
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("every"));
    auto *custom = static_cast<absSecType *>(find(doc, QStringLiteral("SectionType:custom")));
    QVERIFY(custom);
    QCOMPARE(custom->generator.kind, int(absSecType::generator_t::kindCustom));
    const QByteArray before = savedText(doc);
    const QModelIndex cell = doc.sectionTypeModel->index(doc.sectionTypeModel->rowOf(custom),
                                                         modelSectionType::columnSection);
    QVERIFY(doc.sectionTypeModel->setData(cell, QStringLiteral("UB 203x133x25"), Qt::EditRole));
    QCOMPARE(custom->generator.kind, int(absSecType::generator_t::kindNone));
    doc.undo();
    QCOMPARE(custom->generator.kind, int(absSecType::generator_t::kindCustom));
    QVERIFY(!custom->section);
    QCOMPARE(savedText(doc), before);
    QVERIFY(presenter.shown.isEmpty());
  }

  // A section type of its own values given a material through its cell:
  // undo gives back the type's own material values, not the material's.
  void materialUndoneGivesTheOwnValuesBack() {
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("every"));
    auto *custom = static_cast<absSecType *>(find(doc, QStringLiteral("SectionType:custom")));
    QVERIFY(custom);
    QVERIFY(!custom->material);
    const QByteArray before = savedText(doc);
    const QModelIndex cell = doc.sectionTypeModel->index(doc.sectionTypeModel->rowOf(custom),
                                                         modelSectionType::columnMaterial);
    QVERIFY(doc.sectionTypeModel->setData(cell, QStringLiteral("steel"), Qt::EditRole));
    QVERIFY(custom->values[0] != 2e11);
    doc.undo();
    QVERIFY(!custom->material);
    QCOMPARE(custom->values[0], 2e11);
    QCOMPARE(savedText(doc), before);
    QVERIFY(presenter.shown.isEmpty());
  }

  // The paper's width, height and format change together: undoing an edit
  // of one gives back all three, the format's name included.
  void paperEditUndoneGivesTheFormatBack_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("width of A3") << "plan" << int(modelSheet::columnWidth) << "500";
    QTest::newRow("height of A3") << "plan" << int(modelSheet::columnHeight) << "100";
    QTest::newRow("format of custom")
        << "side, east-1" << int(modelSheet::columnFormat) << "A4 Portrait";
  }
  void paperEditUndoneGivesTheFormatBack() {
    QFETCH(QString, sheet);
    QFETCH(int, column);
    QFETCH(QString, value);
    scriptedPresenter presenter;
    document doc;
    loadFixture(doc, QStringLiteral("every"));
    abstractEntity *s = find(doc, QStringLiteral("Sheet:") + sheet);
    QVERIFY(s);
    const QModelIndex format = doc.sheetModel->index(doc.sheetModel->rowOf(s), 1);
    const QString formatBefore = format.data().toString();
    const QByteArray before = savedText(doc);
    QVERIFY(doc.sheetModel->setData(format.siblingAtColumn(column), value, Qt::EditRole));
    QVERIFY(format.data().toString() != formatBefore);
    doc.undo();
    QCOMPARE(format.data().toString(), formatBefore);
    QCOMPARE(savedText(doc), before);
  }
};
ORMO_TEST(tst_undoExactness)
#include "tst_undoexactness.moc"
