#include "ormotest.h"

#include "document/analysisthread.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "document/lookup.h"
#include "fakeanalysismodule.h"
#include "entities/entitytype.h"
#include "expressions/absexpression.h"
#include "expressions/builtins.h"
#include "models/modelnode.h"
#include "models/modelmember.h"
#include "models/modeldof.h"
#include "models/modeldrawing.h"
#include "models/modelexpression.h"
#include "models/modelgroup.h"
#include "entities/objdistload.h"
#include "models/structuremodels.h"
#include "entities/objnode.h"
#include "fileformat/modelwriter.h"
#include "models_testmodel.h"
#include "scriptedpresenter.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// Counts the test entities alive, to see who deletes detached ones.
int liveEntities = 0;
class countedEntity : public modelTestEntity {
public:
  countedEntity(const QString &name, int typeCode) : modelTestEntity(name, typeCode) {
    ++liveEntities;
  }
  ~countedEntity() override { --liveEntities; }
};

// A test model whose entities are counted.
class countedModel : public modelTestModel {
public:
  explicit countedModel(document *doc) : modelTestModel(doc) {}
  modelTestEntity *add(const QString &name) {
    auto *e = new countedEntity(name, 17);
    appendEntity(e);
    return e;
  }
};

QStringList rowNames(const modelBaseclass_statics &m) {
  QStringList names;
  for (int i = 0; i < m.count(); ++i)
    names << m.entityAt(i)->name();
  return names;
}
} // namespace

class tst_document : public QObject {
  Q_OBJECT

private slots:
  void newDocumentIsEmptyAndOwnsItsModels() {
    document doc;
    QVERIFY(!doc.modified);
    QVERIFY(!doc.fileLoaded);
    QVERIFY(doc.selection.isEmpty());
    QVERIFY(!doc.canUndo());
    QVERIFY(!doc.resultsExist);
    std::vector<int> types;
    for (modelBaseclass_statics *m : doc.allModels) {
      types.push_back(m->typeCode());
      QCOMPARE(m->ownerDocument(), &doc);
      QVERIFY(!m->QObject::parent());
    }
    const std::vector<int> expected = {137, 128, 133, 135, 65,  19, 17, 129, 139, 131, 130, 132,
                                       20,  67,  67,  68,  21,  24, 22, 29,  30,  70,  71,  69,
                                       72,  73,  134, 136, 138, 49, 50, 51,  53,  52,  55,  54};
    QCOMPARE(types, expected);
    QCOMPARE(doc.timeExpression->name(), QString("sys:time"));
    QCOMPARE(doc.mouseRayExpression->formulaText(), QString("0,0,0,0,0,0"));
    if (doc.logWindow)
      QVERIFY(!doc.logWindow->testAttribute(Qt::WA_QuitOnClose));
  }

  // Many model changes in one turn: one ensure-update, one modified signal,
  // one model update once the event loop has run.
  void modelChangesCoalesce() {
    document doc;
    QCoreApplication::processEvents();
    QSignalSpy ensure(&doc, &document::signal_ensureUpdate);
    QSignalSpy modifiedSpy(&doc, &document::signal_modifiedStatusChanged);
    QSignalSpy changed(&doc, &document::signal_modelChanged);
    for (int i = 0; i < 50; ++i)
      doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    QCOMPARE(ensure.count(), 1);
    QCOMPARE(modifiedSpy.count(), 1);
    QCOMPARE(modifiedSpy.at(0).at(0).toBool(), true);
    QVERIFY(!doc.updateDeadline.isForever());
    QCOMPARE(changed.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(doc.modelUpdatePending, 0);
    // a new burst: another ensure-update, no second modified signal
    doc.nodeModel->createEntity(QStringLiteral("N99"));
    QCOMPARE(ensure.count(), 2);
    QCOMPARE(modifiedSpy.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 2);
  }

  // Each model is refreshed once per report; only drawn entities regenerate
  // the 3D views, and not while a model update is pending.
  void changeReportsRefreshTheirModels() {
    document doc;
    QCoreApplication::processEvents();
    auto *n1 = doc.nodeModel->createEntity("N1");
    auto *n2 = doc.nodeModel->createEntity("N2");
    auto *st = doc.sectionTypeModel->createEntity("S1");
    QCoreApplication::processEvents();
    QSignalSpy nodeRefresh(doc.nodeModel, &QAbstractItemModel::dataChanged);
    QSignalSpy typeRefresh(doc.sectionTypeModel, &QAbstractItemModel::dataChanged);
    QSignalSpy rerender(&doc, &document::signal_rerender);
    ptrarray<abstractEntity> report;
    report.append(st);
    emit entityUpdater().signal_changed(report);
    QCOMPARE(typeRefresh.count(), 1);
    QCOMPARE(rerender.count(), 0); // a section type is not drawn
    report.append(n1);
    report.append(n2);
    emit entityUpdater().signal_changed(report);
    QCOMPARE(nodeRefresh.count(), 1);
    QCOMPARE(rerender.count(), 1);
    doc.slot_modelChanged();
    emit entityUpdater().signal_changed(report);
    QCOMPARE(rerender.count(), 1);
    QCoreApplication::processEvents();
  }

  void masterNodeAndMember() {
    document doc;
    auto *a = doc.nodeModel->createEntity("A");
    auto *b = doc.nodeModel->createEntity("B");
    auto *m = doc.memberModel->createEntity("M1");
    doc.clearUndo();
    qRegisterMetaType<const objNode *>();
    qRegisterMetaType<const objMember *>();
    QCoreApplication::processEvents();
    QSignalSpy masterNode(&doc, &document::signal_masterNodeChanged);
    QSignalSpy masterMember(&doc, &document::signal_masterMemberChanged);
    doc.select(m);
    doc.select(a);
    doc.select(b);
    doc.select(b); // already selected: nothing
    doc.deselect(b);
    QCOMPARE(int(doc.undoList.records.size()), 4);
    QCoreApplication::processEvents();
    QCOMPARE(masterNode.count(), 1); // one selection update for the burst
    QCOMPARE(masterNode.at(0).at(0).value<const objNode *>(), static_cast<const objNode *>(a));
    QCOMPARE(masterMember.at(0).at(0).value<const objMember *>(),
             static_cast<const objMember *>(m));
    doc.clearSelection();
    QCoreApplication::processEvents();
    QCOMPARE(masterNode.at(1).at(0).value<const objNode *>(), nullptr);
    QCOMPARE(masterMember.at(1).at(0).value<const objMember *>(), nullptr);
  }

  // Undo of selection records reselects without recording; an empty list
  // records nothing.
  void selectionUndo() {
    document doc;
    auto *a = doc.nodeModel->createEntity("A");
    auto *b = doc.nodeModel->createEntity("B");
    doc.clearUndo();
    QSignalSpy selectionChanged(&doc, &document::signal_selectionChanged);
    doc.selectList({a, b});
    doc.selectList({a});
    QCOMPARE(int(doc.undoList.records.size()), 1);
    QCOMPARE(selectionChanged.count(), 2);
    doc.clearSelection();
    doc.undo();
    QCOMPARE(doc.selection.items, (std::vector<abstractEntity *>{a, b}));
    QCOMPARE(int(doc.undoList.records.size()), 1);
    doc.undo();
    QVERIFY(doc.selection.isEmpty());
    QVERIFY(!doc.canUndo());
  }

  // A group with a nested group goes in one step; nothing is recorded
  // while undoing; the weight goes down by one per record.
  void groupsUndoWhole() {
    document doc;
    modelTestModel m(&doc);
    auto *e = m.createEntity("A");
    doc.clearUndo();
    doc.beginUndoGroup();
    m.setData(m.index(0, 1), 1.0, Qt::EditRole);
    doc.beginUndoGroup();
    m.setData(m.index(0, 1), 2.0, Qt::EditRole);
    doc.endUndoGroup();
    m.setData(m.index(0, 1), 3.0, Qt::EditRole);
    doc.endUndoGroup();
    m.setData(m.index(0, 1), 4.0, Qt::EditRole);
    QCOMPARE(doc.undoList.completeGroupCount, 1);
    const int weight = doc.undoList.undoWeight;
    doc.undo(); // the ungrouped edit
    QCOMPARE(e->value, 3.0);
    QCOMPARE(int(doc.undoList.records.size()), 7);
    doc.undo(); // the whole group
    QCOMPARE(e->value, 0.0);
    QVERIFY(!doc.canUndo());
    QCOMPARE(doc.undoList.undoWeight, weight - 8);
    QCOMPARE(doc.undoList.completeGroupCount, 0);
    QSignalSpy undoChanged(&doc, &document::signal_undoRecordChanged);
    doc.undo(); // empty: nothing, no signal
    QCOMPARE(undoChanged.count(), 0);
  }

  // A value record names its entity: after a deletion and its undo moved
  // rows, undo still changes the right entity; it restores the stored value,
  // not the rounded text.
  void valueUndoFollowsTheEntity() {
    document doc;
    modelTestModel m(&doc);
    auto *a = m.createEntity("A");
    auto *b = m.createEntity("B");
    m.createEntity("C");
    doc.clearUndo();
    m.setData(m.index(1, 1), 1.23456789, Qt::EditRole);
    m.setData(m.index(1, 1), 5.0, Qt::EditRole);
    QCOMPARE(doc.undoList.records.front().cellPath->role, int(roleExactValue));
    QVERIFY(m.removeRows(0, 1));
    QCOMPARE(m.rowOf(b), 0);
    doc.undo(); // the removal: A back in row 0
    QCOMPARE(rowNames(m), (QStringList{"A", "B", "C"}));
    QVERIFY(m.removeRows(0, 1));
    m.reinsertEntity(a); // put back by hand, as the last row
    QCOMPARE(rowNames(m), (QStringList{"B", "C", "A"}));
    doc.undo(); // the manual removal record: A already back, nothing moves
    doc.undo(); // 5.0 -> 1.23456789 on B, wherever it stands
    QCOMPARE(b->value, 1.23456789);
    QCOMPARE(a->value, 0.0);
  }

  // Removed rows come back where they were, however they were removed.
  void removalsReturnToTheirRows_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("block");
    QTest::newRow("block 1..2") << QList<int>{1, 2} << true;
    QTest::newRow("one by one ascending") << QList<int>{1, 1, 1} << false;
    QTest::newRow("one by one descending") << QList<int>{4, 2, 0} << false;
    QTest::newRow("first and last") << QList<int>{5, 0} << false;
  }
  void removalsReturnToTheirRows() {
    QFETCH(QList<int>, rows);
    QFETCH(bool, block);
    document doc;
    modelTestModel m(&doc);
    for (const char *n : {"A", "B", "C", "D", "E", "F"})
      m.createEntity(n);
    const QStringList before = rowNames(m);
    doc.clearUndo();
    doc.beginUndoGroup();
    if (block)
      QVERIFY(m.removeRows(rows.first(), rows.size()));
    else
      for (int r : rows)
        QVERIFY(m.detachEntity(m.entityAt(r)));
    doc.endUndoGroup();
    QCOMPARE(m.count(), 6 - int(rows.size()));
    doc.undo();
    QCOMPARE(rowNames(m), before);
    QCOMPARE(m.findByName("C"), m.entityAt(2));
  }

  // Renames made by renumbering and insert-before are recorded.
  void renumberingIsUndone() {
    document doc;
    modelTestModel m(&doc);
    for (const char *n : {"N2", "N5", "N9", "Top"})
      m.createEntity(n);
    doc.clearUndo();
    m.renumber();
    QCOMPARE(rowNames(m), (QStringList{"N1", "N2", "N3", "Top"}));
    doc.undo();
    QCOMPARE(rowNames(m), (QStringList{"N2", "N5", "N9", "Top"}));
    QCOMPARE(m.findByName("N5"), m.entityAt(1));
    m.insertNumbered(m.entityAt(1));
    QCOMPARE(m.count(), 5);
    doc.undo();
    QCOMPARE(rowNames(m), (QStringList{"N2", "N5", "N9", "Top"}));
    QVERIFY(!doc.canUndo());
  }

  // "Sort all" hands names out again; Undo gives every node its name back.
  void sortAllIsUndone() {
    document doc;
    modelNode &nodes = *doc.nodeModel;
    const double zs[] = {5, 1, 3};
    for (int i = 0; i < 3; ++i) {
      auto *n = nodes.createEntity(QStringLiteral("N%1").arg(i + 1));
      n->setPosition(vector3(0, 0, zs[i]));
    }
    QCoreApplication::sendPostedEvents();
    doc.clearUndo();
    nodes.sortAll(modelNode::sortXYZ);
    auto zOf = [&](const char *name) {
      return static_cast<objNode *>(nodes.findByName(QLatin1String(name)))->coordinates().z();
    };
    QCOMPARE(zOf("N1"), 1.0);
    QCOMPARE(zOf("N3"), 5.0);
    doc.undo();
    QCOMPARE(zOf("N1"), 5.0);
    QCOMPARE(zOf("N2"), 1.0);
    QCOMPARE(zOf("N3"), 3.0);
    QVERIFY(!doc.canUndo());
  }

  // Swapping a member's ends swaps its loads' ends; Undo swaps everything back.
  void memberEndSwapIsUndone() {
    document doc;
    auto *a = doc.nodeModel->createEntity(QStringLiteral("A"));
    auto *b = doc.nodeModel->createEntity(QStringLiteral("B"));
    // Only members between valid (grouped) nodes are swapped.
    auto *g = doc.groupModel->createEntity(QStringLiteral("G"));
    a->joinGroup(g);
    b->joinGroup(g);
    auto *release = doc.dofModel->createEntity(QStringLiteral("Pin"));
    auto *m = doc.memberModel->createEntity(QStringLiteral("M1"));
    m->setNodeA(a);
    m->setNodeB(b);
    m->setDofA(release);
    auto *load = new objDistLoad(QStringLiteral("L1"));
    load->setMember(m);
    load->linearA = vector3(0, -1000, 0);
    load->linearB = vector3(0, -3000, 0);
    doc.clearUndo();
    swapMemberEnds(doc.memberModel, m);
    QCOMPARE(m->nodeA, b);
    QCOMPARE(m->dofB, release);
    QCOMPARE(load->linearA.y(), -3000.0);
    QVERIFY(doc.canUndo());
    doc.undo();
    QCOMPARE(m->nodeA, a);
    QCOMPARE(m->nodeB, b);
    QCOMPARE(m->dofA, release);
    QVERIFY(m->dofB == nullptr);
    QCOMPARE(load->linearA.y(), -1000.0);
    QVERIFY(!doc.canUndo()); // the undo recorded nothing of its own
    // A member without both ends is left alone and nothing is recorded.
    auto *loose = doc.memberModel->createEntity(QStringLiteral("M2"));
    doc.clearUndo();
    swapMemberEnds(doc.memberModel, loose);
    QVERIFY(!doc.canUndo());
    delete load;
  }

  // The undo list owns detached entities: undoing a creation deletes the
  // entity, clearing deletes removed ones, and no pointer stays behind.
  void detachedEntitiesAreOwnedByTheList() {
    liveEntities = 0;
    {
      document doc;
      countedModel m(&doc);
      auto *a = m.add("A");
      auto *b = m.add("B");
      doc.clearUndo();
      auto *c = m.createEntity("C");
      QCOMPARE(liveEntities, 2); // made by the factory: not counted
      doc.select(c);
      doc.undo(); // the selection
      doc.undo(); // the creation: C is gone
      QCOMPARE(m.count(), 2);
      doc.select(a);
      doc.select(b);
      doc.currentPick.entity = a;
      doc.viewedEntities.append(a);
      doc.deselect(a);
      doc.beginUndoGroup();
      QVERIFY(m.detachEntity(a));
      doc.endUndoGroup();
      doc.select(a); // a detached entity in the selection (by some other way)
      QCOMPARE(liveEntities, 2);
      doc.clearUndo();
      QCOMPARE(liveEntities, 1);
      QCOMPARE(doc.selection.items, (std::vector<abstractEntity *>{b}));
      QVERIFY(!doc.currentPick.entity);
      QVERIFY(doc.viewedEntities.isEmpty());
    }
    QCOMPARE(liveEntities, 0);
  }

  // Trimming drops whole groups: what stays can be undone whole.
  void trimmingKeepsGroupsWhole() {
    document doc;
    modelTestModel m(&doc);
    for (int i = 0; i < 3; ++i)
      m.createEntity(QStringLiteral("E%1").arg(i));
    doc.clearUndo();
    doc.beginUndoGroup();
    QVERIFY(m.removeRows(0, 3));
    doc.endUndoGroup();
    doc.beginUndoGroup();
    for (int i = 0; i < 0x8000; ++i)
      doc.pushUndoValueChange(nullptr, QModelIndex(), QVariant(), 2); // kind 0, weight 1
    doc.endUndoGroup();
    QCOMPARE(doc.undoList.records.back().kind, undoRecord::kindGroupBegin);
    // crossing the trim threshold drops the first group as a unit
    while (doc.undoList.records.back().kind == undoRecord::kindGroupBegin &&
           doc.undoList.records.size() > 1 && doc.undoList.undoWeight < 0x20000)
      doc.pushUndoValueChange(nullptr, QModelIndex(), QVariant(), 2);
    for (const undoRecord &r : doc.undoList.records)
      QVERIFY(r.kind != undoRecord::kindRemoved);
    QCOMPARE(m.count(), 0);
  }

  void nameResolution() {
    document doc;
    auto *n1 = doc.nodeModel->createEntity("N1");
    const abstractEntity *found = nullptr;
    doc.slot_findEntity("node\"", "n1", &found);
    QCOMPARE(found, static_cast<abstractEntity *>(n1));
    doc.slot_findEntity("member\"", "n1", &found);
    QCOMPARE(found, nullptr);
    const abstractEntity *untouched = n1;
    doc.slot_findEntity("bogus\"", "n1", &untouched);
    QCOMPARE(untouched, static_cast<abstractEntity *>(n1));
    doc.slot_findEntity("var\"", "sys:mouseray", &found);
    QCOMPARE(found, static_cast<abstractEntity *>(doc.mouseRayExpression));
    const absExpression *expr = nullptr;
    doc.slot_findExpression("sys:time", &expr);
    QCOMPARE(expr, doc.timeExpression);

    evaluatorFunctionPtr f = nullptr;
    bool reference = false, mark = true;
    doc.slot_findFunctionPtr("dim\"", &f, &reference, &mark);
    QVERIFY(reference);
    QVERIFY(!mark);
    QVERIFY(!f);
    reference = false;
    doc.slot_findFunctionPtr("mload:swap(", &f, &reference, &mark);
    QVERIFY(f == &builtinMloadSwap);
    QVERIFY(!reference);
    f = nullptr;
    doc.slot_findFunctionPtr("bogus\"", &f, &reference, &mark);
    QVERIFY(!reference && !f);

    // through the compiler, which lower-cases what it reads
    absExpression e;
    e.setFormula(QStringLiteral("node\"N1\".pos"));
    QVERIFY2(e.errorText().isEmpty(), qPrintable(e.errorText()));

    QCOMPARE(doc.findEntityByTypeName("node", "N1"), static_cast<abstractEntity *>(n1));
    QCOMPARE(doc.findEntityByTypeName("Planet", "N1"), nullptr);
  }

  // A formula reads the names of its own document, whichever documents are
  // made or destroyed around it: each of three documents holds "span" = k,
  // node "n1" at (k,0,0), a variable "f" and node "n2" defined by span.
  void formulasReadTheirOwnDocument_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<std::vector<double>>("perUnit");
    QTest::newRow("variable") << "span*2" << std::vector<double>{2};
    QTest::newRow("node") << "node\"n1\".pos*3" << std::vector<double>{3, 0, 0};
    QTest::newRow("quoted variable") << "var\"span\"+span" << std::vector<double>{2};
  }
  void formulasReadTheirOwnDocument() {
    QFETCH(QString, formula);
    QFETCH(std::vector<double>, perUnit);
    struct held_t {
      absExpression *f;
      objNode *n2;
    };
    auto fill = [&](document &d, double k) {
      d.expressionModel->createEntity("span")->setFormula(QString::number(k));
      objNode *n1 = d.nodeModel->createEntity("n1");
      n1->setPosition(vector3(k, 0, 0));
      n1->joinGroup(d.groupModel->createEntity("G"));
      absExpression *f = d.expressionModel->createEntity("f");
      f->setFormula(formula);
      objNode *n2 = d.nodeModel->createEntity("n2");
      n2->setExpressionText(QStringLiteral("span,0,0"));
      return held_t{f, n2};
    };
    auto check = [&](const held_t &h, double k) {
      QVERIFY2(h.f->isValid(), qPrintable(h.f->errorText()));
      std::vector<double> expected = perUnit;
      for (double &v : expected)
        v *= k;
      QCOMPARE(h.f->values(), expected);
      QCOMPARE(h.n2->position().x(), k);
    };
    auto recompile = [&](const held_t &h) {
      h.f->setFormula(formula);
      h.n2->setExpressionText(QStringLiteral("span,0,0"));
    };
    document first;
    document a;
    const held_t inA = fill(a, 1);
    auto b = std::make_unique<document>();
    const held_t inB = fill(*b, 5);
    auto c = std::make_unique<document>();
    const held_t inC = fill(*c, 7);
    check(inA, 1);
    check(inB, 5);
    check(inC, 7);
    // compiled again while later documents live, then after they went
    recompile(inA);
    recompile(inB);
    check(inA, 1);
    check(inB, 5);
    c.reset();
    check(inA, 1);
    check(inB, 5);
    b.reset();
    recompile(inA);
    check(inA, 1);
    // a file read into the first document made, a later one alive
    document d;
    fill(d, 9);
    QTemporaryDir dir;
    QFile file(dir.filePath("a.ormo"));
    QVERIFY(a.writeModelFile(&file, false, defaultFlagsFilter()));
    scriptedPresenter presenter;
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(first.loadFile(&file, true));
    QVERIFY2(presenter.shown.isEmpty(), qPrintable(presenter.texts().join('\n')));
    check({static_cast<absExpression *>(first.expressionModel->findByName("f")),
           static_cast<objNode *>(first.nodeModel->findByName("n2"))},
          1);
    // a reset makes its axes from its own origin
    a.reset();
    auto *origin = a.pointModel->findByName(QStringLiteral("axis:origin"));
    auto *axis = static_cast<object *>(a.lineModel->findByName(QStringLiteral("axis:X")));
    QVERIFY(origin && axis && axis->expression());
    QVERIFY(axis->expression()->link->references.contains(origin));
  }

  // A document alone is the home of every formula it compiles, so the
  // compile asks no document for it; with a second one it asks again.
  void aLoneDocumentIsNotAskedForHome() {
    document only;
    only.expressionModel->createEntity("span")->setFormula("3");
    absExpression *f = only.expressionModel->createEntity("f");
    QSignalSpy asked(absExpressionIntermediary::instance(),
                     &absExpressionIntermediary::signal_findHome);
    f->setFormula("span*2");
    QCOMPARE(asked.count(), 0);
    QCOMPARE(f->values(), std::vector<double>{6});
    {
      document other;
      other.expressionModel->createEntity("span")->setFormula("5");
      asked.clear();
      f->setFormula("span*3");
      QVERIFY(asked.count() > 0);
      QCOMPARE(f->values(), std::vector<double>{9});
    }
    asked.clear();
    f->setFormula("span*4");
    QCOMPARE(asked.count(), 0);
    QCOMPARE(f->values(), std::vector<double>{12});
  }

  void lessByNameIsNatural() {
    modelTestEntity a("Beam10", 17), b("beam2", 17), c("Beam1", 17);
    std::vector<const abstractEntity *> v{&a, nullptr, &b, &c};
    std::sort(v.begin(), v.end(), lessByName);
    QCOMPARE(v, (std::vector<const abstractEntity *>{nullptr, &c, &b, &a}));
  }

  // A structural change clears stored results; a group change does not.
  void structuralChangesClearResults() {
    document doc;
    fakeAnalysisModule analysis;
    doc.analysisWorker->analysisInterface = &analysis;
    QCoreApplication::processEvents();
    QSignalSpy cleared(&doc, &document::signal_analysisCleared);
    QSignalSpy changed(&doc, &document::signal_modelChanged);
    doc.resultsExist = true;
    doc.groupModel->createEntity("G1");
    QCOMPARE(cleared.count(), 0);
    QVERIFY(doc.resultsExist);
    doc.nodeModel->createEntity("N1");
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!doc.resultsExist);
    QCOMPARE(analysis.solutionClears, 1);
    doc.nodeModel->createEntity("N2"); // nothing left to clear
    QCOMPARE(cleared.count(), 1);
    doc.analysisWorker->analysisInterface = nullptr;
    QCoreApplication::processEvents();
  }

  void analysisSlotsWithoutModule() {
    document doc;
    QSignalSpy log(&doc, &document::signal_analysis_log);
    QSignalSpy completed(&doc, &document::signal_analysis_completed);
    doc.slot_analyse();
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0).toInt(), -1);
    QMetaObject::invokeMethod(&doc, "slot_analyse_stage3");
    QCOMPARE(log.count(), 1);
    QVERIFY(log.at(0).at(0).toString().contains("This version of ORMO cannot perform analysis."));
    doc.slot_cancelAnalysis(); // no module: nothing
    QCOMPARE(log.count(), 1);
    // a busy module is asked to stop and waited for
    fakeAnalysisModule busy;
    busy.idle = false;
    busy.stopAfter = 2;
    doc.analysisWorker->analysisInterface = &busy;
    doc.slot_cancelAnalysis();
    QCOMPARE(log.count(), 2);
    QCOMPARE(busy.stopRequests.load(), 2);
    busy.idle = true;
    doc.analysisWorker->analysisInterface = nullptr;
  }

  void resultsNoticeIsQueuedOnce() {
    document doc;
    QCoreApplication::processEvents();
    QSignalSpy notice(&doc, &document::signal_analysisResultsChanged);
    for (int i = 0; i < 3; ++i)
      QMetaObject::invokeMethod(&doc, "slot_combinationsChanged");
    QCOMPARE(notice.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(notice.count(), 1);
    // absorbed by a pending model update
    QMetaObject::invokeMethod(&doc, "slot_combinationsChanged");
    doc.slot_modelChanged();
    QCoreApplication::processEvents();
    QCOMPARE(notice.count(), 1);
  }

  void bulkUpdateAllAnnouncesOnce() {
    document doc;
    QSignalSpy unblocked(&doc, &document::signal_signalsUnblocked);
    doc.beginBulkUpdateAll();
    doc.nodeModel->createEntity("N1");
    doc.endBulkUpdateAll(false);
    QCOMPARE(unblocked.count(), 1);
    QCoreApplication::processEvents();
  }
};
ORMO_TEST(tst_document)
#include "tst_document.moc"
