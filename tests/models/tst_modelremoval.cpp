#include "ormotest.h"

#include "document/document.h"

#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "models/modelmember.h"
#include "models_rowcheck.h"
#include "models_testmodel.h"
#include "scriptedpresenter.h"

#include <QSignalSpy>
#include <memory>

namespace {
// Counts how often its formula names were refreshed, and logs when.
class countingEntity : public modelTestEntity {
public:
  explicit countingEntity(const QString &name, QStringList *log = nullptr)
      : modelTestEntity(name, 17), log(log) {}
  void refreshReferenceNames() override {
    ++refreshes;
    if (log)
      *log << name();
  }
  int refreshes = 0;
  QStringList *log;
};

QStringList names(const modelTestModel &m) {
  QStringList out;
  for (const modelTestEntity *e : m.container.rows())
    out << e->name();
  return out;
}

void fill(modelTestModel &m, const QStringList &list) {
  for (const QString &n : list)
    m.createEntity(n);
}

// Counts its deletions, so that a leak or a second delete shows.
class dyingEntity : public modelTestEntity {
public:
  explicit dyingEntity(const QString &name) : modelTestEntity(name, 17) {}
  ~dyingEntity() override { ++deaths; }
  static int deaths;
};
int dyingEntity::deaths = 0;

int removalRecords(const document &doc) {
  int n = 0;
  for (const undoRecord &r : doc.undoList.records)
    n += r.kind == undoRecord::kindRemoved;
  return n;
}
} // namespace

class tst_modelRemoval : public QObject {
  Q_OBJECT

private slots:
  void removeRows_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("left");
    const QStringList all{"A", "B", "C", "D"};
    QTest::newRow("middle") << 1 << 2 << true << QStringList{"A", "D"};
    QTest::newRow("into blank rows") << 3 << 2 << false << all;
    QTest::newRow("blank row only") << 4 << 1 << false << all;
    QTest::newRow("negative row") << -1 << 2 << false << all;
    QTest::newRow("count 0") << 1 << 0 << true << all;
    QTest::newRow("all") << 0 << 4 << true << QStringList();
  }
  void removeRows() {
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, result);
    QFETCH(QStringList, left);
    document doc;
    modelTestModel m(&doc);
    fill(m, {"A", "B", "C", "D"});
    m.currentEntity = m.container.at(1);
    modelRowCheck check(&m);
    doc.clearUndo();
    QCOMPARE(m.removeRows(row, count), result);
    QCOMPARE(names(m), left);
    QCOMPARE(check.mismatches, 0);
    const int removed = 4 - int(left.size());
    QCOMPARE(removalRecords(doc), removed);
    QCOMPARE(check.announcements, removed ? 1 : 0);           // one block
    QCOMPARE(m.currentEntity != nullptr, left.contains("B")); // B was current
    QCOMPARE(m.findByName(QStringLiteral("D")) != nullptr, left.contains("D"));
  }

  // The rows named are the rows removed, whatever the order they come in.
  void removeRowList_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("ascending") << QList<int>{1, 2} << QStringList{"A", "D"};
    QTest::newRow("descending") << QList<int>{2, 1} << QStringList{"A", "D"};
    QTest::newRow("blank and repeated") << QList<int>{3, 4, 3, 9} << QStringList{"A", "B", "C"};
  }
  void removeRowList() {
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, left);
    modelTestModel m;
    fill(m, {"A", "B", "C", "D"});
    QModelIndexList list;
    for (int r : rows)
      list << m.index(r, 0);
    modelRowCheck check(&m);
    QVERIFY(m.removeRowList(list));
    QCOMPARE(names(m), left);
    QCOMPARE(check.mismatches, 0);
  }

  // Scattered rows go as contiguous blocks, highest first; the undo records
  // are those of removing the rows one by one, so undo restores the order.
  void removeRowListBlocks() {
    document doc;
    modelTestModel m(&doc);
    const QStringList all{"A", "B", "C", "D", "E", "F", "G", "H"};
    fill(m, all);
    doc.clearUndo();
    QModelIndexList list;
    for (int r : {3, 7, 0, 6, 1})
      list << m.index(r, 0);
    modelRowCheck check(&m);
    QList<QPair<int, int>> blocks;
    connect(&m, &QAbstractItemModel::rowsAboutToBeRemoved, &m,
            [&](const QModelIndex &, int first, int last) {
              blocks.append({first, last});
            });
    doc.beginUndoGroup();
    QVERIFY(m.removeRowList(list));
    doc.endUndoGroup();
    QCOMPARE(names(m), (QStringList{"C", "E", "F"}));
    QCOMPARE(check.mismatches, 0);
    QCOMPARE(blocks, (QList<QPair<int, int>>{{6, 7}, {3, 3}, {0, 1}}));
    // D went first from row 3 before E; H then stood in row 6 with nothing after it.
    std::vector<std::pair<int, QString>> recorded;
    for (const undoRecord &r : doc.undoList.records)
      if (r.kind == undoRecord::kindRemoved)
        recorded.emplace(recorded.begin(), r.row,
                         r.neighbour ? r.neighbour->name() : QStringLiteral("-"));
    const std::vector<std::pair<int, QString>> expected{
        {3, "E"}, {6, "-"}, {0, "B"}, {4, "-"}, {0, "C"}};
    QCOMPARE(recorded, expected);
    doc.undo();
    QCOMPARE(names(m), all);
  }

  // However many rows went and in whatever order, one undo puts each entity
  // back in its row; entities without a serial (the space used up) too.
  void undoPutsEveryRowBack_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("unnumbered");
    const QList<int> every{0, 1, 2, 3, 4, 5, 6, 7};
    const QList<int> everyLastFirst{7, 6, 5, 4, 3, 2, 1, 0};
    const QList<int> scattered{5, 0, 7, 2};
    QTest::newRow("every row") << every << false;
    QTest::newRow("every row, last first") << everyLastFirst << false;
    QTest::newRow("scattered") << scattered << false;
    QTest::newRow("every row, no serials") << every << true;
    QTest::newRow("scattered, some without serials") << scattered << true;
  }
  void undoPutsEveryRowBack() {
    QFETCH(QList<int>, rows);
    QFETCH(bool, unnumbered);
    document doc;
    modelTestModel m(&doc);
    const QStringList all{"A", "B", "C", "D", "E", "F", "G", "H"};
    fill(m, all);
    if (unnumbered)
      for (int r = 0; r < m.count(); r += rows.size() == all.size() ? 1 : 2) {
        modelTestEntity *e = m.container.at(unsigned(r));
        QVERIFY(abstractEntity::releaseSerial(e->serial()));
        e->identity &= ~abstractEntity::identity_t(abstractEntity::maxSerial);
      }
    doc.clearUndo();
    QModelIndexList list;
    for (int r : rows)
      list << m.index(r, 0);
    doc.beginUndoGroup();
    QVERIFY(m.removeRowList(list));
    doc.endUndoGroup();
    QCOMPARE(m.count(), all.size() - rows.size());
    modelRowCheck check(&m);
    doc.undo();
    QCOMPARE(names(m), all);
    QCOMPARE(check.mismatches, 0);
  }

  void detachAndReinsert() {
    document doc;
    modelTestModel m(&doc);
    fill(m, {"A", "B", "C"});
    modelTestEntity *a = m.container.at(0);
    modelTestEntity *b = m.container.at(1);
    b->addReference(a);
    m.currentEntity = b;
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    QVERIFY(m.detachEntity(b));
    QVERIFY(!m.currentEntity);
    QVERIFY(!a->hasDependant(b)); // unlinked from what it references
    QCOMPARE(changed.count(), 1);
    QVERIFY(!m.detachEntity(b)); // no longer held
    QCOMPARE(changed.count(), 1);
    m.reinsertEntity(b);
    QCOMPARE(names(m), (QStringList{"A", "C", "B"}));
    QVERIFY(a->hasDependant(b));
    QCOMPARE(m.findByName(QStringLiteral("b")), b);
  }

  void deleteAndClear() {
    modelTestModel m;
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    m.clear();
    QCOMPARE(changed.count(), 0); // an empty model stays silent
    fill(m, {"A", "B"});
    m.currentEntity = m.container.at(0);
    QVERIFY(m.deleteEntity(m.container.at(0)));
    QCOMPARE(names(m), QStringList{"B"});
    QVERIFY(!m.currentEntity);
    auto *loose = new modelTestEntity(QStringLiteral("loose"), 17);
    modelRowCheck check(&m);
    changed.clear();
    QVERIFY(m.deleteEntity(loose)); // deleted, no row announced
    QCOMPARE(check.announcements, 0);
    QCOMPARE(changed.count(), 1);
    m.clear();
    QCOMPARE(m.count(), 0);
    QCOMPARE(changed.count(), 2);
  }

  void mergeFrom() {
    modelTestModel own, other;
    fill(own, {"N1"});
    fill(other, {"N1", "N2"});
    modelTestEntity *o1 = other.container.at(0);
    modelTestEntity *o2 = other.container.at(1);
    own.mergeFrom(&other);
    QCOMPARE(names(own), (QStringList{"N1", "N2", "N3"}));
    QCOMPARE(own.container.at(1), o1);
    QCOMPARE(own.container.at(2), o2);
    QCOMPARE(other.count(), 0);
    QCOMPARE(own.findByName(QStringLiteral("N3")), o2);
    own.mergeFrom(nullptr);
    own.mergeFrom(&other); // empty
    QCOMPARE(own.count(), 3);
  }

  // Every entity is refreshed once, however many paths lead to it.
  void refreshAllVisitsOnce() {
    modelTestModel m;
    auto *a = new countingEntity(QStringLiteral("A"));
    auto *b = new countingEntity(QStringLiteral("B"));
    auto *c = new countingEntity(QStringLiteral("C"));
    auto *d = new countingEntity(QStringLiteral("D"));
    for (countingEntity *e : {a, b, c, d})
      m.appendEntity(e);
    b->addReference(a);
    c->addReference(a);
    d->addReference(b);
    d->addReference(c);
    a->addReference(d); // a cycle without a mark must end too
    m.refreshAll();
    for (countingEntity *e : {a, b, c, d})
      QCOMPARE(e->refreshes, 1);
  }

  // Roots in row order, each followed at once by its dependants in the
  // order they registered, depth first; an entity outside the table is
  // reached through what it reads, one marked as in a cycle is not.
  void refreshAllOrder() {
    QStringList log;
    modelTestModel m;
    std::vector<countingEntity *> rows;
    for (const char *name : {"A", "B", "C", "D"})
      rows.push_back(new countingEntity(QString::fromLatin1(name), &log));
    for (countingEntity *e : rows)
      m.appendEntity(e);
    countingEntity *a = rows[0], *b = rows[1], *c = rows[2], *d = rows[3];
    countingEntity outside(QStringLiteral("X"), &log);
    countingEntity cyclic(QStringLiteral("Y"), &log);
    cyclic.link->inCycle = true;
    c->addReference(a);
    b->addReference(a);
    outside.addReference(a);
    cyclic.addReference(a);
    d->addReference(c);
    m.refreshAll();
    QCOMPARE(log, QStringList({"A", "C", "D", "B", "X"}));
    QCOMPARE(cyclic.refreshes, 0);
    outside.unlinkReferences();
    cyclic.unlinkReferences();
  }

  void findByNameOrAliasAndAdoptName() {
    modelTestModel m;
    fill(m, {"___S1", "S1", "S2"});
    QCOMPARE(m.findByNameOrAlias("___s1", "S1"), m.container.at(0));
    QCOMPARE(m.findByNameOrAlias("___S2", "s2"), m.container.at(2));
    QVERIFY(!m.findByNameOrAlias("x", "y"));
    modelTestEntity *holder = nullptr;
    modelTestEntity *read = m.container.at(0);
    // Test entities never merge: a taken name gives way to a generated one.
    QVERIFY(!m.adoptName(read, QStringLiteral("S1"), &holder));
    QVERIFY(!holder);
    QCOMPARE(read->name(), QStringLiteral("S3"));
    QVERIFY(m.adoptName(read, QStringLiteral("Free"), &holder));
    QCOMPARE(m.findByName(QStringLiteral("free")), read);
  }

  void consolidateSectionTypes() {
    document doc;
    modelSectionType types(&doc, nullptr);
    modelMember members(&doc, nullptr);
    absSecType *holder = types.createEntity(QStringLiteral("UB"));
    absSecType *imported = types.createEntity(QStringLiteral("___UB"));
    objMember *m1 = members.createEntity(QStringLiteral("M1"));
    objMember *m2 = members.createEntity(QStringLiteral("M2"));
    m1->setSectionType(imported);
    m2->setSectionType(imported);
    doc.clearUndo();
    absSecType *got = nullptr;
    QVERIFY(types.adoptName(imported, QStringLiteral("UB"), &got));
    QCOMPARE(got, holder);
    QCOMPARE(m1->sectionType, holder);
    QCOMPARE(m2->sectionType, holder);
    QCOMPARE(types.count(), 1);
    QCOMPARE(removalRecords(doc), 1); // undoable
    types.reinsertEntity(imported);   // as undo would; the test owns nothing
  }

  // A referrer that cannot re-point stops the consolidation before any
  // referrer moved.
  void consolidateNeverHalfWay() {
    modelSectionType types(nullptr, nullptr);
    modelMember members(nullptr, nullptr);
    absSecType *holder = types.createEntity(QStringLiteral("UB"));
    absSecType *imported = types.createEntity(QStringLiteral("UB2"));
    objMember *m1 = members.createEntity(QStringLiteral("M1"));
    m1->setSectionType(imported);
    modelTestEntity stubborn(QStringLiteral("X"), 17);
    stubborn.addReference(imported);
    QVERIFY(!types.consolidate(holder, imported));
    QCOMPARE(m1->sectionType, imported);
    QCOMPARE(types.count(), 2);
    imported->setValue(absSecType::valueE, 2e11); // values differ: the holder refuses
    stubborn.removeReference(imported);
    QVERIFY(!types.consolidate(holder, imported));
    QCOMPARE(m1->sectionType, imported);
  }

  void typedNamesAreChecked() {
    scriptedPresenter presenter;
    modelTestModel m;
    fill(m, {"A"});
    QVERIFY(!m.setData(m.index(0, 0), QStringLiteral("a\"b"), Qt::EditRole));
    QVERIFY(!m.setData(m.index(1, 0), QStringLiteral("tab\there"), Qt::EditRole));
    QCOMPARE(names(m), QStringList{"A"});
    QCOMPARE(presenter.shown.size(), 2);
    QVERIFY(m.setData(m.index(0, 0), QStringLiteral("B"), Qt::EditRole));
  }

  // Every removed entity is deleted exactly once: by a model without a
  // document at once, else by the undo list or the model, whichever goes last.
  void removedEntitiesDeletedOnce_data() {
    QTest::addColumn<bool>("withDocument");
    QTest::addColumn<bool>("asList");
    QTest::addColumn<bool>("modelFirst");
    QTest::newRow("no document, rows") << false << false << true;
    QTest::newRow("no document, row list") << false << true << true;
    QTest::newRow("model goes before the undo list") << true << false << true;
    QTest::newRow("model goes before the undo list, row list") << true << true << true;
    QTest::newRow("undo list goes first") << true << false << false;
  }
  void removedEntitiesDeletedOnce() {
    QFETCH(bool, withDocument);
    QFETCH(bool, asList);
    QFETCH(bool, modelFirst);
    dyingEntity::deaths = 0;
    auto doc = withDocument ? std::make_unique<document>() : nullptr;
    auto m = std::make_unique<modelTestModel>(doc.get());
    for (const char *name : {"A", "B", "C", "D"})
      m->appendEntity(new dyingEntity(QString::fromLatin1(name)));
    if (asList)
      QVERIFY(m->removeRowList({m->index(2, 0), m->index(1, 0)}));
    else
      QVERIFY(m->removeRows(1, 2));
    QCOMPARE(dyingEntity::deaths, withDocument ? 0 : 2);
    if (modelFirst) {
      m.reset();
      QCOMPARE(dyingEntity::deaths, 4);
      if (doc) {
        doc->undo(); // nothing of the model is left to put back
        QCOMPARE(dyingEntity::deaths, 4);
      }
    } else {
      doc->clearUndo();
      QCOMPARE(dyingEntity::deaths, 2);
      m.reset();
    }
    doc.reset();
    QCOMPARE(dyingEntity::deaths, 4);
  }
};

ORMO_TEST(tst_modelRemoval)
#include "tst_modelremoval.moc"
