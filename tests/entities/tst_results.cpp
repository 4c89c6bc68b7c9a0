/*
 * Checks result rows, the binary block a load case writes and reads, and the tables and indexes
 * that hold the rows. Tests build rows on a small set of nodes and one member, write them to a
 * block and read it into a second case, where each row finds its subject by name through the
 * lookup. Damaged input is fed the same way and has to stop with a remark. The entities and the
 * lookup are made anew for each test, while the table factory is installed once and shared, so a
 * test that removes it must put it back.
 */
#include "ormotest.h"
#include "results_lookup.h"

#include "entities/abssectype.h"
#include "entities/grouploadcase.h"
#include "entities/resultrows.h"
#include "models/modelresults.h"

#include <QBuffer>
#include <QDataStream>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <memory>

namespace {
// Every stream here goes through this, for writing and for reading, so that the bytes do not
// depend on the default format of the Qt in use.
QDataStream &setUp(QDataStream &s) {
  s.setVersion(10);
  s.setByteOrder(QDataStream::BigEndian);
  return s;
}

// Frames one row as a block does: the type code, the fields the row writes itself, and a zero byte
// in place of a further field code.
QByteArray recordOf(const abstractEntity *row) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  setUp(out);
  out << qint32(row->typeCode());
  row->writeResult(out);
  out << qint8(0);
  return bytes;
}

vector6 six(double a, double b, double c, double d, double e, double f) {
  vector6 v;
  const double x[6] = {a, b, c, d, e, f};
  for (int i = 0; i < 6; ++i)
    v[i] = x[i];
  return v;
}
} // namespace

class tst_results : public QObject {
  Q_OBJECT
  std::unique_ptr<resultsTestLookup> lookup;
  // Kept in order of creation, which cleanup() relies on when it deletes from the back.
  std::vector<std::unique_ptr<abstractEntity>> owned;
  objNode *n1 = nullptr, *n2 = nullptr, *n3 = nullptr;
  objMember *m1 = nullptr;

  template <typename T> T *own(T *e) {
    owned.emplace_back(e);
    return e;
  }

  // A case holding a displacement at N1 and N2 and a member force on M1.
  void fill(groupLoadcase &lc) {
    // Rows are added with false and indexed together by indexAll() at the end. The case then holds
    // four rows: two displacements, one reaction and one member force.
    auto *d1 = new abstractDisplacement;
    d1->node = n1;
    d1->offset = vector3(0.001, 0, -0.002);
    lc.addDisplacement(d1, false);
    auto *d2 = new abstractDisplacement;
    d2->node = n2;
    lc.addDisplacement(d2, false);
    auto *r = new abstractReaction;
    r->node = n1;
    r->force = vector3(1000, 2000, -3000);
    lc.addReaction(r, false);
    auto *f = new abstractFEM;
    f->member = m1;
    for (int i = 0; i < 11; ++i) {
      // Station 10 carries the largest last component, 6 * 10 = 60, and a first deflection of
      // 0.01. The round trip test looks for both numbers.
      f->actions.push_back(six(-1000 + i, 2, 3, 4, 5, 6 * i));
      f->deflections.push_back(six(0.001 * i, 0, 0, 0, 0, 0.5));
    }
    lc.addMemberForce(f, false);
    lc.indexAll();
  }

  // A member-force block of one row whose stations arrive one per field,
  // force and deflection fields alternating.
  static QByteArray manyFieldBlock(int fields) {
    // Even fields have code 2 (forces), odd ones code 3 (deflections), each with a station count
    // of 1. Field i therefore becomes station i / 2 of its own list, and the row's single zero
    // byte comes after the last field.
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    setUp(out);
    out << qint32(201) << qint8(1) << QStringLiteral("M1");
    for (int i = 0; i < fields; ++i) {
      out << qint8(i % 2 == 0 ? 2 : 3) << qint32(1);
      for (int c = 0; c < 6; ++c)
        out << double((i * 7 + c * 3) % 23 - 11) * (c + 1);
    }
    out << qint8(0);
    return b;
  }

  // The three values are the divisors of the stress worked out in
  // memberForceRoundTripsAndIndexes(). They differ, so a mixed-up modulus would change the result.
  absSecType *section() {
    absSecType *st = own(new absSecType(QStringLiteral("S1")));
    st->setArea(0.01);
    st->setZxx(0.001);
    st->setZyy(0.0005);
    return st;
  }

private slots:
  // Must run before a case is built, since the tables a case gets are chosen when it is
  // constructed.
  void initTestCase() { installResultTables(); }

  void init() {
    lookup = std::make_unique<resultsTestLookup>();
    n1 = own(new objNode(QStringLiteral("N1")));
    n2 = own(new objNode(QStringLiteral("N2")));
    n3 = own(new objNode(QStringLiteral("N3")));
    m1 = own(new objMember(QStringLiteral("M1")));
    m1->setNodeA(n1);
    m1->setNodeB(n2);
    lookup->addNode(n1);
    lookup->addNode(n2);
    lookup->addNode(n3);
    lookup->addMember(m1);
  }
  // Clearing a vector promises no order of destruction, so the loop empties it from the back
  // first. A section made inside a test goes before the member, and the member before its nodes.
  void cleanup() {
    // Members before nodes, as the document deletes them.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
      it->reset();
    owned.clear();
    lookup.reset();
  }

  void displacementRecordIsExact() {
    groupLoadcase lc(QStringLiteral("LC1"));
    auto *d = new abstractDisplacement;
    d->node = n1;
    d->offset = vector3(0.001, 0, -0.002);
    d->rotation = vector3(0, 0, 0.0005);
    lc.addDisplacement(d, false);
    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    setUp(out);
    // The name is spelled out as a byte length of 4 and two UTF-16 units. Code 2 is followed by
    // offset and rotation as six doubles, so the whole record takes 4 + 1 + 8 + 1 + 48 + 1 = 63
    // bytes.
    out << qint32(194) << qint8(1) << quint32(4) << quint16('N') << quint16('1') << qint8(2);
    for (double x : {0.001, 0.0, -0.002, 0.0, 0.0, 0.0005})
      out << x;
    out << qint8(0);
    QCOMPARE(recordOf(d), expected);
    // A case with one row adds nothing around it: the block is just the records one after another.
    QCOMPARE(lc.resultBlock(), expected);
  }

  void rowWithoutSubjectWritesOnlyItsCode_data() {
    QTest::addColumn<int>("kind");
    for (int k : {194, 199, 201, 203, 204, 205})
      QTest::newRow(qPrintable(QString::number(k))) << k;
  }
  void rowWithoutSubjectWritesOnlyItsCode() {
    QFETCH(int, kind);
    groupLoadcase lc(QStringLiteral("LC1"));
    std::unique_ptr<abstractResultRow> row;
    switch (kind) {
    case 194:
      row.reset(new abstractDisplacement);
      break;
    case 199:
      row.reset(new abstractReaction);
      break;
    case 201:
      row.reset(new abstractFEM);
      break;
    case 203:
      row.reset(new abstractOscillation);
      break;
    case 204:
      row.reset(new abstractFlexure);
      break;
    default: {
      // This kind needs two nodes. With one of them set, the row must still write no fields at
      // all.
      auto *f = new abstractFootfallResponse;
      f->node = n1; // the critical node is missing
      row.reset(f);
    }
    }
    // With the case set, a missing case cannot be what makes sanityMessages() non-empty below.
    row->resultCase = &lc;
    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    setUp(out);
    out << qint32(kind) << qint8(0);
    QCOMPARE(recordOf(row.get()), expected);
    QVERIFY(!row->sanityMessages().isEmpty());
  }

  void memberForceRoundTripsAndIndexes() {
    // The stresses checked below are divided by the section's area and moduli, so the member needs
    // its section before the block is read.
    m1->setSectionType(section());
    groupLoadcase source(QStringLiteral("LC1"));
    fill(source);
    const QByteArray block = source.resultBlock();

    groupLoadcase copy(QStringLiteral("LC2"));
    QString remark;
    QVERIFY(copy.readResultBlock(block, nullptr, &remark));
    QVERIFY(remark.isEmpty());
    QCOMPARE(copy.displacementCount(), 2);
    QCOMPARE(copy.reactionCount(), 1);
    QCOMPARE(copy.memberForceCount(), 1);
    // Writing the copy again gives the same bytes, so neither the order of the rows nor a value
    // changed on the way.
    QCOMPARE(copy.resultBlock(), block);

    auto *f = copy.memberForces->findByEntity(m1);
    QVERIFY(f);
    QCOMPARE(f->resultCase, static_cast<groupResult *>(&copy));
    QCOMPARE(int(f->actions.size()), 11);
    QCOMPARE(f->deflections[10][0], 0.01);
    // Derived on reading: end rows, stresses and maxima.
    QCOMPARE(f->endA, copy.displacements->findByEntity(n1));
    QCOMPARE(f->endB, copy.displacements->findByEntity(n2));
    QCOMPARE(int(f->stress.size()), 11);
    // Station 0 holds -1000, 2, 3, 4, 5, 0. The axial part is 1000 / 0.01 = 100000, the fifth
    // component over Zyy is 5 / 0.0005 = 10000 and the sixth over Zxx is 0, which gives -110000.
    QCOMPARE(f->stress[0], -(1000 / 0.01 + 5 / 0.0005 + 0 / 0.001));
    QCOMPARE(f->maxActions[5], 60.0);
    // Sorted by subject, not by address: the sorted flag holds only for an
    // index of one row, which is sorted any way.
    const resultIndex &index = copy.memberForces->entityIndex;
    QCOMPARE(index.flags() & resultIndex::flagSorted,
             index.size() <= 1 ? int(resultIndex::flagSorted) : 0);
    QVERIFY(!copy.displacements->findByEntity(n3));
  }

  // A row read as many small fields ends as the same row read whole: every
  // station kept in order, the derived values those of the whole row.
  void manyFieldsOfOneRowReadBack() {
    m1->setSectionType(section());
    const int fields = 400;
    groupLoadcase lc(QStringLiteral("LC1"));
    QString remark;
    QVERIFY(lc.readResultBlock(manyFieldBlock(fields), nullptr, &remark));
    QVERIFY2(remark.isEmpty(), qPrintable(remark));
    QCOMPARE(lc.memberForceCount(), 1);
    abstractFEM *f = lc.memberForces->at(0);
    QCOMPARE(f->member, m1);
    QCOMPARE(int(f->actions.size()), fields / 2);
    QCOMPARE(int(f->deflections.size()), fields / 2);
    // Force station 1 came from field 2: (14 + 6) % 23 - 11 = 9, times 3 for the third component,
    // is 27. Deflection station 1 came from field 3: 21 - 11 = 10.
    QCOMPARE(f->actions[1][2], double((2 * 7 + 2 * 3) % 23 - 11) * 3);
    QCOMPARE(f->deflections[1][0], double((3 * 7) % 23 - 11));

    // The reference is computed once over all stations, so a value the reader carried along
    // wrongly from field to field would show up here.
    abstractFEM whole;
    whole.resultCase = &lc;
    whole.member = m1;
    whole.actions = f->actions;
    whole.computeExtremes();
    QCOMPARE(f->stress, whole.stress);
    QCOMPARE(f->maxActions, whole.maxActions);
    QCOMPARE(f->maxStress, whole.maxStress);

    // Written again as one field each, the row reads back the same.
    groupLoadcase copy(QStringLiteral("LC2"));
    QVERIFY(copy.readResultBlock(lc.resultBlock(), nullptr, nullptr));
    QCOMPARE(copy.memberForces->at(0)->actions, f->actions);
    QCOMPARE(copy.memberForces->at(0)->deflections, f->deflections);
  }

  // Fields handed to a row one by one keep the derived values those of the
  // stations read so far, whatever the order of member and stations.
  void fieldByFieldKeepsExtremes_data() {
    QTest::addColumn<bool>("memberFirst");
    QTest::newRow("member first") << true;
    QTest::newRow("member last") << false;
  }
  void fieldByFieldKeepsExtremes() {
    QFETCH(bool, memberFirst);
    m1->setSectionType(section());
    groupLoadcase lc(QStringLiteral("LC1"));
    QByteArray bytes;
    {
      QDataStream out(&bytes, QIODevice::WriteOnly);
      setUp(out);
      // Odd stations are negative and grow in size (-1000, -3000, -5000), even ones lie at 0, 1000
      // and 2000 plus c. The extremes thus have to be updated as reading goes on.
      for (int i = 0; i < 6; ++i) {
        out << qint32(1);
        for (int c = 0; c < 6; ++c)
          out << double(i % 2 ? -1000 * i : 500 * i + c);
      }
      out << QStringLiteral("M1");
    }
    QDataStream in(bytes);
    setUp(in);
    abstractFEM f;
    f.resultCase = &lc;
    std::vector<quint8> codes(6, 2);
    // Code 1 is the member's name and code 2 a run of force stations. The bytes hold the name
    // last, which suits the "member last" order as it stands.
    codes.insert(memberFirst ? codes.begin() : codes.end(), 1);
    // The name takes the last 8 bytes: a length of 4 and two UTF-16 units. Its code is then
    // dropped, so the loop reads just the six stations from the main stream.
    if (memberFirst) {
      // The name comes last in the bytes: read it first from a copy.
      QDataStream names(bytes.mid(bytes.size() - 8));
      setUp(names);
      QVERIFY(readResultFieldAndUpdate(&f, names, nullptr, 1));
      codes.erase(codes.begin());
    }
    for (quint8 code : codes) {
      QVERIFY(readResultFieldAndUpdate(&f, in, nullptr, code));
      // Recomputed after each field from what the row holds so far. With the member last, f.member
      // is still null for the first six rounds, and the reference is computed without a member as
      // well.
      abstractFEM whole;
      whole.member = f.member;
      whole.actions = f.actions;
      whole.computeExtremes();
      QCOMPARE(f.stress, whole.stress);
      QCOMPARE(f.maxActions, whole.maxActions);
      QCOMPARE(f.maxStress, whole.maxStress);
    }
    QCOMPARE(int(f.actions.size()), 6);
    QCOMPARE(f.member, m1);
  }

  // Without the table layer a case keeps its results in plain tables: the
  // entities read, write and find them alone.
  void plainTablesWithoutTheTableLayer() {
    // The factory is consulted while a case is built, so both cases are made before it is
    // restored. The time step is added in between, which gives the copy plain step tables too.
    setResultTableFactory(nullptr);
    groupLoadcase source(QStringLiteral("LC1"));
    fill(source);
    groupLoadcase copy(QStringLiteral("LC2"));
    copy.timeStepIndex(0.5);
    // Restored ahead of the first check: a failing QVERIFY returns from the function at once and
    // would leave the later tests without the table layer.
    installResultTables();
    QVERIFY(!source.displacements->tableObject() && !source.memberForces->tableObject());
    const QByteArray block = source.resultBlock();
    QVERIFY(copy.readResultBlock(block, nullptr, nullptr));
    QCOMPARE(copy.resultBlock(), block);
    QCOMPARE(copy.memberForces->findByEntity(m1)->endB, copy.displacements->findByEntity(n2));
    int told = 0;
    // The removal is announced even though plain tables have no QObject to list, so a listener has
    // to accept an empty list.
    auto c = QObject::connect(resultNotifier::instance(), &resultNotifier::signal_stepTablesRemoved,
                              [&](groupResult *, QList<QObject *> tables) {
                                ++told;
                                QVERIFY(tables.isEmpty());
                              });
    copy.clearResults();
    // The lambda holds references to locals of this function and is tied to no receiver that would
    // end the connection, so it must be cut before they go out of scope.
    QObject::disconnect(c);
    QCOMPARE(told, 1);
    QVERIFY(!copy.hasResults());
    // A case built now gets the table layer's tables again.
    groupLoadcase later(QStringLiteral("LC3"));
    QVERIFY(qobject_cast<modelReaction *>(later.reactions->tableObject()));
  }

  // Both nodes are in the lookup and the block names N1, yet the row must land on the node called
  // ___n1: three underscores and the name in lower case.
  void readerPrefersTheLoadingName() {
    objNode *loading = own(new objNode(QStringLiteral("___n1")));
    lookup->addNode(loading);
    groupLoadcase lc(QStringLiteral("LC1"));
    auto *d = new abstractDisplacement;
    d->node = n1;
    lc.addDisplacement(d, false);
    groupLoadcase copy(QStringLiteral("LC2"));
    QVERIFY(copy.readResultBlock(lc.resultBlock(), nullptr, nullptr));
    QCOMPARE(copy.displacements->at(0)->node, loading);
  }

  void flexureStationsAppend() {
    abstractFlexure f;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    setUp(out);
    // Each field holds a count of 3 and 18 doubles, six per station. Reading two such fields must
    // give 6 stations, where replacing the first run would give 3.
    for (int k = 0; k < 2; ++k) {
      out << qint32(3);
      for (int i = 0; i < 18; ++i)
        out << double(i);
    }
    QDataStream in(bytes);
    setUp(in);
    QVERIFY(readResultFieldAndUpdate(&f, in, nullptr, 2));
    QVERIFY(readResultFieldAndUpdate(&f, in, nullptr, 2));
    QCOMPARE(int(f.stations.size()), 6);
    QVERIFY(!readResultFieldAndUpdate(&f, in, nullptr, 7));
  }

  // Damaged blocks: every prefix, flipped bytes and bad counts stop the
  // block with a remark; nothing crashes or allocates hugely, and only
  // complete rows are kept.
  void damagedBlocksStopWithARemark() {
    groupLoadcase source(QStringLiteral("LC1"));
    fill(source);
    const QByteArray block = source.resultBlock();
    for (int cut = 1; cut < block.size(); ++cut) {
      groupLoadcase lc(QStringLiteral("LC2"));
      QString remark;
      // A cut at a record boundary reads the rows before it completely; a
      // cut that takes only the last terminator reads every row.
      const bool complete = lc.readResultBlock(block.left(cut), nullptr, &remark);
      // The return value and the remark have to agree: a remark is left exactly when the block was
      // not read to its end.
      QCOMPARE(complete, remark.isEmpty());
      const int rows = lc.displacementCount() + lc.reactionCount() + lc.memberForceCount();
      // The full block has 4 rows. A shorter prefix must give fewer, except when just the final
      // zero byte is cut off, where the last row is already whole.
      QVERIFY(rows < 4 || (cut == block.size() - 1 && complete));
    }
    // The fixed seed makes each run damage the same bytes.
    QRandomGenerator rng(42);
    for (int round = 0; round < 300; ++round) {
      QByteArray bad = block;
      for (int k = 0; k < 4; ++k)
        bad[int(rng.bounded(bad.size()))] = char(rng.bounded(256));
      groupLoadcase lc(QStringLiteral("LC2"));
      QString remark;
      // Four overwritten bytes may still form a readable block, for instance when only a number
      // changed. A remark is therefore demanded only when reading fails.
      if (!lc.readResultBlock(bad, nullptr, &remark))
        QVERIFY(!remark.isEmpty());
    }
  }

  void badCountsAndCodes_data() {
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("remarkPart");
    auto make = [](auto write) {
      QByteArray b;
      QDataStream out(&b, QIODevice::WriteOnly);
      setUp(out);
      write(out);
      return b;
    };
    // The counts and the text length are followed by no data, so they have to be checked before
    // memory is reserved for them.
    QTest::newRow("huge station count")
        << make([](QDataStream &o) { o << qint32(201) << qint8(2) << qint32(0x7FFFFFFF); })
        << "damaged";
    QTest::newRow("negative station count")
        << make([](QDataStream &o) { o << qint32(201) << qint8(3) << qint32(-5); }) << "damaged";
    QTest::newRow("huge text") << make([](QDataStream &o) {
      o << qint32(194) << qint8(1) << quint32(0x7FFFFFF0);
    }) << "damaged";
    // A known record follows the unknown one. The case must end up without results all the same,
    // as reading stops at code 195.
    QTest::newRow("unknown type code")
        << make([](QDataStream &o) { o << qint32(195) << qint8(0) << qint32(194) << qint8(0); })
        << "unknown result record type 195";
    // A field carries its code but no length, so a reader cannot tell how far to skip past a code
    // it does not know.
    QTest::newRow("unknown field code")
        << make([](QDataStream &o) { o << qint32(199) << qint8(9) << double(1) << qint8(0); })
        << "unknown field code 9";
  }
  void badCountsAndCodes() {
    QFETCH(QByteArray, block);
    QFETCH(QString, remarkPart);
    groupLoadcase lc(QStringLiteral("LC1"));
    QString remark;
    QVERIFY(!lc.readResultBlock(block, nullptr, &remark));
    QVERIFY2(remark.contains(remarkPart), qPrintable(remark));
    QVERIFY(!lc.hasResults());
  }

  void newCaseDefaults() {
    groupLoadcase lc(QStringLiteral("LC1"));
    QVERIFY(!lc.hasResults());
    QCOMPARE(lc.amplificationFactor(), 1.0);
    QCOMPARE(lc.solutionIndex, -1);
    QCOMPARE(lc.displacementColour.color.alpha(), 208);
    QCOMPARE(lc.displacementColour.color.name(), QStringLiteral("#d2691e"));
    // Both footfall tables use the same model class and are told apart by this number.
    QCOMPARE(
        qobject_cast<modelFootfallResponse *>(lc.resonanceFootfall->tableObject())->responseKind,
        1);
    QCOMPARE(
        qobject_cast<modelFootfallResponse *>(lc.transientFootfall->tableObject())->responseKind,
        0);
  }

  void timeSteps() {
    groupLoadcase lc(QStringLiteral("LC1"));
    QCOMPARE(lc.timeStepIndex(0.1), 0);
    // Times are matched exactly: a difference of 1e-10 makes a new step, while asking for 0.1
    // again finds step 0.
    QCOMPARE(lc.timeStepIndex(0.1000000001), 1);
    QCOMPARE(lc.timeStepIndex(0.1), 0);
    // NaN is not equal even to itself, so each call adds a step, and the total comes to 4.
    QCOMPARE(lc.timeStepIndex(qQNaN()), 2);
    QCOMPARE(lc.timeStepIndex(qQNaN()), 3);
    QCOMPARE(lc.timeStepCount(), 4);
    QCOMPARE(lc.stepDisplacements.size(), 4);
    QCOMPARE(lc.stepVelocities.size(), 4);
    QVERIFY(lc.hasResults()); // a step counts without rows

    auto *v = new abstractVelocity;
    // Steps 0 to 3 exist. A row that is not taken stays with the caller, hence the delete below;
    // the acceleration is accepted and gets its case set.
    lc.addStepVelocity(7, v); // no such step: not taken
    QVERIFY(!v->resultCase);
    delete v;
    auto *a = new abstractAcceleration;
    a->node = n1;
    lc.addStepAcceleration(1, a);
    QCOMPARE(a->resultCase, static_cast<groupResult *>(&lc));
    lc.indexStepAccelerations();
    QCOMPARE(lc.stepAccelerations[1]->findByEntity(n1), a);
  }

  void clearResultsEmptiesAndDeletesStepTables() {
    groupLoadcase lc(QStringLiteral("LC1"));
    fill(lc);
    lc.timeStepIndex(0.5);
    // A QPointer turns null when its object is deleted, which lets the test tell whether the step
    // table still lives during the signal and after the call.
    QPointer<QObject> step = lc.stepDisplacements[0]->tableObject();
    auto *r = new abstractDisplacement;
    r->node = n1;
    lc.addStepDisplacement(0, r);
    auto *table = qobject_cast<modelDisplacement *>(lc.displacements->tableObject());
    QSignalSpy changed(table, &modelBaseclass_statics::signal_modelChanged);
    QSignalSpy removed(table, &QAbstractItemModel::rowsRemoved);
    bool aliveWhenTold = false;
    int told = 0;
    auto c = QObject::connect(resultNotifier::instance(), &resultNotifier::signal_stepTablesRemoved,
                              [&](groupResult *which, QList<QObject *> tables) {
                                ++told;
                                // One step has three tables, for displacement, velocity and
                                // acceleration. They must still exist here so that a listener can
                                // let go of them.
                                aliveWhenTold = which == &lc && tables.size() == 3 && step;
                              });
    lc.clearResults();
    QObject::disconnect(c);
    QCOMPARE(told, 1);
    QVERIFY(aliveWhenTold);
    // No event loop runs in between, so the step tables are deleted within clearResults() itself.
    QVERIFY(step.isNull());
    // Clearing a case does not send signal_modelChanged, unlike clear() on a single table in
    // tableCells(). The two displacement rows leave as one removed range.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(removed.count(), 1);
    // The tables that belong to the case itself are emptied and stay, so pointers to them remain
    // usable; only those of the steps are deleted.
    QVERIFY(lc.displacements && lc.reactions && lc.memberForces && lc.oscillations && lc.flexures &&
            lc.maximumResponses && lc.rmsResponses);
    QCOMPARE(lc.displacements->count(), 0);
    QCOMPARE(lc.memberForces->entityIndex.size(), 0);
    QCOMPARE(lc.timeStepCount(), 0);
    QVERIFY(lc.stepDisplacements.isEmpty() && lc.stepAccelerations.isEmpty());
    QVERIFY(!lc.hasResults());
  }

  void indexInsertKeepsOrderOnce() {
    groupLoadcase lc(QStringLiteral("LC1"));
    std::vector<abstractReaction *> rows;
    // The nodes come in an order other than that of their creation, so the index has to place rows
    // rather than just append them.
    for (objNode *n : {n3, n1, n2}) {
      auto *r = new abstractReaction;
      r->node = n;
      lc.addReaction(r, true);
      rows.push_back(r);
    }
    lc.addReaction(rows[0], true); // the table and the index take it once
    const resultIndex &ix = lc.reactions->entityIndex;
    QCOMPARE(ix.size(), 3);
    QCOMPARE(lc.reactions->count(), 3);
    // std::less orders unrelated pointers consistently, which the built-in < does not promise.
    for (int i = 1; i < ix.size(); ++i)
      QVERIFY(std::less<const void *>()(ix[i - 1]->subject(), ix[i]->subject()));
    QCOMPARE(lc.reactions->findByEntity(n2), rows[2]);
    groupLoadcase empty(QStringLiteral("LC2"));
    QVERIFY(!empty.reactions->findByEntity(n1));
  }

  void sanityMessages_data() {
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("reported");
    // The limit itself, 0.001, is still reported. NaN is not, as it compares false with any
    // number.
    QTest::newRow("0.001") << 0.001 << true;
    QTest::newRow("0.0011") << 0.0011 << false;
    QTest::newRow("NaN") << qQNaN() << false;
  }
  void sanityMessages() {
    QFETCH(double, frequency);
    QFETCH(bool, reported);
    abstractFootfallResponse f;
    f.node = n1;
    f.criticalNode = n2;
    f.criticalFrequency = frequency;
    QCOMPARE(f.sanityMessages().contains(QStringLiteral("ERR:Invalid critical frequency")),
             reported);
    QVERIFY(f.sanityMessages().contains(QStringLiteral("ERR:Invalid resultcase")));
    abstractResponse r;
    // The lists are compared as a whole, so the order of the messages counts too.
    QCOMPARE(r.sanityMessages(), QStringList({QStringLiteral("ERR:Invalid node"),
                                              QStringLiteral("ERR:Invalid resultcase"),
                                              QStringLiteral("ERR:Invalid time")}));
    abstractFEM fem;
    QVERIFY(!fem.isValid());
    QCOMPARE(fem.sanityMessages().first(), QStringLiteral("ERR:Invalid member"));
  }

  void tableCells() {
    groupLoadcase lc(QStringLiteral("LC1"));
    auto *d = new abstractDisplacement;
    d->node = n1;
    d->offset = vector3(0.0012, -0.0005, 0);
    d->rotation = vector3(0, 0, 0.0001);
    lc.addDisplacement(d, true);
    auto *m = qobject_cast<modelDisplacement *>(lc.displacements->tableObject());
    QVERIFY(m);
    QCOMPARE(m->rowCount(), 1);
    QCOMPARE(m->columnCount(), 8);
    QCOMPARE(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("N1"));
    // Lengths are shown in thousandths with three decimals: 0.0012 becomes 1.200. The rotation of
    // 0.0001 is scaled alike, to 0.100.
    QCOMPARE(m->data(m->index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("1.200"));
    QCOMPARE(m->data(m->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("-0.500"));
    QCOMPARE(m->data(m->index(0, 7), Qt::DisplayRole).toString(), QStringLiteral("0.100"));
    // The sort value is the size without its sign and unscaled: -0.0005 sorts as 0.0005.
    QCOMPARE(m->data(m->index(0, 3), roleSortAscending).toDouble(), 0.0005);
    // Only column 0 is expected to carry the subject's address, while the identity can also be
    // asked for in a value column.
    QCOMPARE(m->data(m->index(0, 0), roleEntity).toULongLong(), quint64(quintptr(n1)));
    QVERIFY(!m->data(m->index(0, 1), roleEntity).isValid());
    QCOMPARE(m->data(m->index(0, 4), roleIdentity).toUInt(), n1->identity);
    QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Dx\n(mm)"));
    // 132 is Qt::AlignCenter, 0x80 + 0x04. Column 30 lies past the 8 columns and still gets an
    // alignment.
    QCOMPARE(m->headerData(30, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 132);
    QVERIFY(!m->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(!m->setData(m->index(0, 2), 5.0, Qt::EditRole));
    QSignalSpy changed(m, &modelBaseclass_statics::signal_modelChanged);
    m->clear();
    QCOMPARE(changed.count(), 1);
    // Clearing an empty table changes nothing and sends no second signal.
    m->clear();
    QCOMPARE(changed.count(), 1);
  }

  void memberForceCells_data() {
    QTest::addColumn<double>("fx");
    QTest::addColumn<QString>("text");
    QTest::newRow("tiny") << -0.0004 << QString();
    // Negative axial force means tension. The limit of 0.0005 counts as loaded, anything smaller
    // leaves the text empty.
    QTest::newRow("tension") << -0.0005 << QStringLiteral("Tension");
    QTest::newRow("compression") << 0.0005 << QStringLiteral("Compression");
  }
  void memberForceCells() {
    QFETCH(double, fx);
    QFETCH(QString, text);
    groupLoadcase lc(QStringLiteral("LC1"));
    auto *f = new abstractFEM;
    f->member = m1;
    // The second station is -3000 in all three cases while the expected text varies, so the text
    // has to follow the first station.
    f->actions = {six(fx, 0, 0, 0, 0, 0), six(-3000, 0, 0, 0, 0, 0)};
    f->deflections = {six(0, 0, 0.0125, 0, 0, 0)};
    lc.addMemberForce(f, true);
    auto *m = qobject_cast<modelMemberForce *>(lc.memberForces->tableObject());
    QVERIFY(m);
    QCOMPARE(m->data(m->index(0, 11), Qt::DisplayRole).toString(), text);
    QCOMPARE(m->data(m->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("N1\nN2"));
    // With a single deflection station the first and last are the same, so both lines show 0.0125
    // as 12.500.
    QCOMPARE(m->data(m->index(0, 20), Qt::DisplayRole).toString(),
             QStringLiteral("12.500\n12.500"));
    // Without stresses the stress cell is empty rather than read past the list.
    QCOMPARE(m->data(m->index(0, 10), Qt::DisplayRole).toString(), QString());
  }
};

ORMO_TEST(tst_results)
#include "tst_results.moc"
