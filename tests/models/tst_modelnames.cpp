/*
 * Checks how a test model hands out entity names on creation, renaming, numbered insertion and
 * renumbering. The model tests fill a fresh model by creating entities with given names, run an
 * operation, then compare the names in row order or the name a call gives. A taken name with one
 * run of digits is varied by its number, one with no digits or two runs by a "_(n)" suffix, and
 * lookups ignore letter case. Several tests depend on a cache of taken names, so the order of
 * creations and renames inside them is part of what they check.
 */
#include "ormotest.h"

#include "models_testmodel.h"
#include "testentity.h"

#include <QSignalSpy>

// Qt Test runs the private slots in turn; a slot ending in _data fills the table whose rows its
// namesake then runs once each. No member holds state, so a test can run alone.
class tst_modelNames : public QObject {
  Q_OBJECT

  static void fill(modelTestModel &m, const QStringList &names) {
    // Goes through createEntity, so a name already taken is changed on the way in: "Beam" four
    // times gives "Beam" up to "Beam_(4)". To get names literally, list each one where it is still
    // free.
    for (const QString &n : names)
      m.createEntity(n);
  }
  // Reads the container instead of the model's cells, so the blank rows after the entities do not
  // appear in the list.
  static QStringList rowNames(const modelTestModel &m) {
    QStringList l;
    for (modelTestEntity *e : m.container.rows())
      l << e->name();
    return l;
  }

private slots:
  void composing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading zeros") << "N007" << 8 << "N8";
    QTest::newRow("suffix kept") << "Beam12a" << 3 << "Beam3a";
    QTest::newRow("digits only") << "12" << 5 << "5";
    // Without digits there is no place to put the number, so the letters are dropped and the
    // number stands alone.
    QTest::newRow("no digits") << "Beam" << 4 << "4";
    // Everything from the first digit to the last is replaced, letters between included: in
    // "A1B2c" the stretch "1B2" becomes 7.
    QTest::newRow("two runs") << "A1B2c" << 7 << "A7c";
    QTest::newRow("largest") << "M1" << 2147483647 << "M2147483647";
    // Written as a subtraction because 2147483648 does not fit an int; the literal would get a
    // wider type and no longer match the int column.
    QTest::newRow("negative") << "N1" << -2147483647 - 1 << "N-2147483648";
    QTest::newRow("zero") << "N1" << 0 << "N0";
  }
  void composing() {
    QFETCH(QString, name);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(composeNumberedName(name, n), expected);
  }

  // The pattern is derived from the sort key, not from the name itself. It counts as numbered for
  // one digit run; two runs or none do not qualify, which is why such names get a suffix when
  // taken.
  void numberedPatterns() {
    QVERIFY(isNumberedPattern(abstractEntity::namePattern(abstractEntity::sortKey("M12"))));
    QVERIFY(!isNumberedPattern(abstractEntity::namePattern(abstractEntity::sortKey("A1B2"))));
    QVERIFY(!isNumberedPattern(abstractEntity::namePattern(abstractEntity::sortKey("Xenon"))));
  }

  void uniqueNames_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty, none") << QStringList() << ""
                                 << "1";
    QTest::newRow("empty, 1 and 2 taken") << QStringList{"1", "2"} << ""
                                          << "3";
    QTest::newRow("free kept as written") << QStringList{"a"} << "Beam"
                                          << "Beam";
    QTest::newRow("blanks simplified") << QStringList() << "  Big   beam "
                                       << "Big beam";
    QTest::newRow("plain taken") << QStringList{"Beam"} << "Beam"
                                 << "Beam_(2)";
    QTest::newRow("plain taken twice") << QStringList{"Beam", "Beam_(2)"} << "beam"
                                       << "beam_(3)";
    QTest::newRow("two digit runs") << QStringList{"A1B2"} << "A1B2"
                                    << "A1B2_(2)";
    // The search starts at 1, not at the requested number: with 1, 2 and 4 taken, a request for N4
    // goes back to N3.
    QTest::newRow("lowest free number") << QStringList{"N1", "N2", "N4"} << "N4"
                                        << "N3";
    // The held names decide which number is free, the request decides the spelling: "m4" finds M4
    // taken and comes out as "m3".
    QTest::newRow("case of request") << QStringList{"M1", "M2", "M4"} << "m4"
                                     << "m3";
    QTest::newRow("case ignored") << QStringList{"m1"} << "M1"
                                  << "M2";
    QTest::newRow("zeros dropped")
        << QStringList{"N001", "N002", "N003", "N004", "N005", "N006", "N007"} << "N007"
        << "N8";
    // N1 and N01 are different names but both stand for number 1, so the search has to pass the
    // repeated 1 and then 2 before it reaches 3.
    QTest::newRow("duplicate numbers skipped") << QStringList{"N1", "N01", "N2"} << "N1"
                                               << "N3";
  }
  void uniqueNames() {
    QFETCH(QStringList, present);
    QFETCH(QString, requested);
    QFETCH(QString, expected);
    modelTestModel m;
    fill(m, present);
    // Guards the fixture: had a present name been altered on creation, the expected result would
    // be measured against other names than the table shows.
    QCOMPARE(rowNames(m), present);
    QCOMPARE(m.uniqueName(requested), expected);
  }

  // The cache keeps up with creations: repeated requests give fresh numbers.
  void repeatedCreationsTakeSuccessiveNumbers() {
    modelTestModel m;
    fill(m, {"N1", "N3"});
    QCOMPARE(m.createEntity("N1")->name(), QString("N2"));
    QCOMPARE(m.createEntity("N1")->name(), QString("N4"));
    QCOMPARE(m.createEntity("N3")->name(), QString("N5"));
    // An empty request draws from the digits-only names, which the N names above do not use up.
    QCOMPARE(m.createEntity("")->name(), QString("1"));
    QCOMPARE(m.createEntity("")->name(), QString("2"));
    // a number freed by a rename is found again once the cache was dropped
    m.setData(m.index(1, 0), "Free", Qt::EditRole);
    // Row 1 was N3, so N1, N2, N4 and N5 remain and 3 is the lowest gap.
    QCOMPARE(m.createEntity("N1")->name(), QString("N3"));
  }

  // Names taken by number above, between and equal to the ones the cache
  // holds leave it in number order: later requests find the free numbers.
  void creationsKeepTheCacheInOrder_data() {
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("expected");
    // Starting from N1 and N5, the names N10, N3, N7 and N05 are free as text and kept as written.
    // The later N1 requests must step over 5, 7 and 10, giving N4, N6, N8, N9 and N11.
    QTest::newRow("above, between, equal")
        << QStringList{"N1", "N10", "N3", "N7", "N05", "N1", "N1", "N1", "N1", "N1"}
        << QStringList{"N2", "N10", "N3", "N7", "N05", "N4", "N6", "N8", "N9", "N11"};
    // N20 lands far above the gap being filled and must not move the search there: the next copies
    // are N4 and then, as 5 is taken, N6.
    QTest::newRow("ascending copies")
        << QStringList{"N5", "N5", "N20", "N5", "N5"} << QStringList{"N2", "N3", "N20", "N4", "N6"};
  }
  void creationsKeepTheCacheInOrder() {
    QFETCH(QStringList, requests);
    QFETCH(QStringList, expected);
    modelTestModel m;
    fill(m, {"N1", "N5"});
    QStringList got;
    for (const QString &r : requests)
      got << m.createEntity(r)->name();
    QCOMPARE(got, expected);
  }

  // A name known to be held (as the copies of one source after the first
  // take theirs) is not looked up again; the names equal the full search's.
  void creationBesideHeldName_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("gaps") << QStringList{"N1", "N3", "N7"}
                          << QStringList{"N3", "N3", "N7", "N3", "N3", "N3"};
    QTest::newRow("zeros and case")
        << QStringList{"N1", "N01", "n2", "N5"} << QStringList{"N01", "n2", "N5", "N01"};
    QTest::newRow("two patterns interleaved")
        << QStringList{"N5", "M2", "N6"} << QStringList{"N5", "M2", "N5", "M2", "N6"};
    QTest::newRow("plain and suffixed")
        << QStringList{"Beam", "Beam_(3)", "Col"} << QStringList{"Beam", "beam", "Col", "Beam_(3)"};
    QTest::newRow("blanks, two runs, digits only")
        << QStringList{"Big beam", "A1B2", "1", "2"}
        << QStringList{" Big  beam", "A1B2", "", "2", "A1B2"};
  }
  // Runs the same requests on two models in lockstep, one searching in full and one told that the
  // name is held. They have to agree after each step, since the next result depends on the names
  // given so far.
  void creationBesideHeldName() {
    QFETCH(QStringList, present);
    QFETCH(QStringList, requests);
    modelTestModel searched, trusted;
    fill(searched, present);
    fill(trusted, present);
    for (const QString &r : requests) {
      // An empty request has no name of its own to look up, so "1", the first digits-only name,
      // stands for it and must be present.
      const QString held = r.simplified().isEmpty() ? QString("1") : r.simplified();
      // The shortcut requires the name to be held already. Checking the searched model is enough
      // because both hold the same names at this point.
      QVERIFY2(searched.findByName(held), qPrintable(r));
      QCOMPARE(trusted.createEntityBesideHeld(r)->name(), searched.createEntity(r)->name());
    }
    QCOMPARE(rowNames(trusted), rowNames(searched));
  }

  // Copies of one name, as a file that repeats it gives them: each copy the
  // lowest free "_(n)", whatever came before.
  void copiesOfOneName_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << QStringList() << "Beam" << 4
                           << QStringList{"Beam", "Beam_(2)", "Beam_(3)", "Beam_(4)"};
    // With 3 and 5 taken, the copies get 2, 4 and 6, so the search resumes past held suffixes
    // instead of counting copies.
    QTest::newRow("gaps filled first") << QStringList{"Beam", "Beam_(3)", "Beam_(5)"} << "Beam" << 3
                                       << QStringList{"Beam_(2)", "Beam_(4)", "Beam_(6)"};
    QTest::newRow("case ignored") << QStringList{"beam", "BEAM_(2)"} << "Beam" << 2
                                  << QStringList{"Beam_(3)", "Beam_(4)"};
    QTest::newRow("other names apart") << QStringList{"Col", "Col_(2)", "Beam"} << "Beam" << 2
                                       << QStringList{"Beam_(2)", "Beam_(3)"};
    QTest::newRow("blanks simplified") << QStringList{"Big beam"} << " Big  beam" << 2
                                       << QStringList{"Big beam_(2)", "Big beam_(3)"};
  }
  void copiesOfOneName() {
    QFETCH(QStringList, present);
    QFETCH(QString, requested);
    QFETCH(int, copies);
    QFETCH(QStringList, expected);
    modelTestModel m;
    fill(m, present);
    QStringList got;
    for (int i = 0; i < copies; ++i)
      got << m.createEntity(requested)->name();
    QCOMPARE(got, expected);
    // The names a file reader settles on from its loading names are the same.
    modelTestModel r;
    fill(r, present);
    std::vector<modelTestEntity *> read;
    // All entities exist under prefixed names before the first gets its final one, so the renames
    // meet the same taken names as the direct creations did.
    for (int i = 0; i < copies; ++i)
      read.push_back(r.createEntity("___" + requested));
    got.clear();
    for (modelTestEntity *e : read) {
      // The result is not checked because false is normal here: it reports that the requested name
      // was taken and a variant was given.
      r.renameUnique(e, requested);
      got << e->name();
    }
    QCOMPARE(got, expected);
  }

  // A suffix given up by any change of the model is the next one handed out.
  void freedSuffixIsReused_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("removed") << 0;
    QTest::newRow("renamed by the reader") << 1;
    QTest::newRow("renamed in its cell") << 2;
    QTest::newRow("given a file name") << 3;
  }
  void freedSuffixIsReused() {
    QFETCH(int, how);
    modelTestModel m;
    fill(m, {"Beam", "Beam", "Beam", "Beam"});
    QCOMPARE(rowNames(m), QStringList({"Beam", "Beam_(2)", "Beam_(3)", "Beam_(4)"}));
    // The entity holding "Beam_(2)". Each case below makes it give up that name by another route,
    // after the creations have already used the suffixes up to 4.
    modelTestEntity *second = m.container.at(1);
    switch (how) {
    case 0:
      QVERIFY(m.removeRows(1, 1));
      break;
    case 1:
      QVERIFY(m.renameUnique(second, "Other"));
      break;
    case 2:
      QVERIFY(m.setData(m.index(1, 0), "Other", Qt::EditRole));
      break;
    default:
      QVERIFY(m.adoptName(second, "Other"));
      break;
    }
    QCOMPARE(m.createEntity("Beam")->name(), QString("Beam_(2)"));
    // Suffix 2 is taken again and 3 and 4 were never freed, so the next copy goes to 5.
    QCOMPARE(m.createEntity("Beam")->name(), QString("Beam_(5)"));
  }

  void renameUnique() {
    modelTestModel m;
    fill(m, {"A", "N1"});
    modelTestEntity *a = m.container.at(0);
    // The entity's own name counts as taken, so asking for it again yields a suffix and false.
    QVERIFY(!m.renameUnique(a, "A"));
    QCOMPARE(a->name(), QString("A_(2)"));
    QVERIFY(m.renameUnique(a, "Zed"));
    QCOMPARE(m.findByName("zed"), a);
    QVERIFY(m.findByName("A_(2)") == nullptr);
    // N1 is held by the other entity, so the next free number is used with the letter case of the
    // request.
    QVERIFY(!m.renameUnique(a, "n1"));
    QCOMPARE(a->name(), QString("n2"));
    QCOMPARE(m.findByName("N2"), a);
  }

  void insertBefore() {
    modelTestModel m;
    fill(m, {"N1", "N2", "N3", "N4", "Beam"});
    testEntity formula("F");
    modelTestEntity *n3 = m.container.at(2);
    formula.addReference(n3);
    // Created after the fill, so it counts only what insertNumbered emits. A name without a number
    // and a null entity must change nothing and emit nothing.
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    QCOMPARE(m.insertNumbered(m.container.at(4)), QString("Beam"));
    QCOMPARE(m.count(), 5);
    QVERIFY(m.insertNumbered(nullptr).isEmpty());
    QCOMPARE(changed.count(), 0);

    // The new entity takes the name N2 but is appended as the last row; the former N2, N3 and N4
    // each move up by one and keep their rows.
    QCOMPARE(m.insertNumbered(m.container.at(1)), QString("N2"));
    QCOMPARE(rowNames(m), QStringList({"N1", "N3", "N4", "N5", "Beam", "N2"}));
    QCOMPARE(m.container.at(5)->value, 2.5); // the blank-row values
    QCOMPARE(m.findByName("N4"), n3);
    // The referencing entity is told of the rename exactly once, although several names shift in
    // the same call.
    QCOMPARE(formula.renamedSeen, std::vector<abstractEntity *>({n3}));
    QVERIFY(changed.count() >= 1);
    // Formula goes out of scope before the model, so the reference is taken back while both still
    // exist.
    formula.removeReference(n3);
  }

  // Numbers above the insertion point all rise by one, even where a gap could have absorbed the
  // shift: N2 becomes N3 and N5 becomes N6.
  void insertBeforeKeepsGaps() {
    modelTestModel m;
    fill(m, {"N1", "N2", "N5"});
    m.insertNumbered(m.container.at(1));
    QCOMPARE(rowNames(m), QStringList({"N1", "N3", "N6", "N2"}));
  }

  // Each pattern is counted from 1 in order of its old numbers, not of its rows: N3, N7, N10
  // become N1, N2, N3, and m5 becomes m1 on its own. Names without a single digit run stay.
  void renumber() {
    modelTestModel m;
    fill(m, {"N3", "Beam", "N10", "A1B2", "N7", "m5"});
    QSignalSpy data(&m, &QAbstractItemModel::dataChanged);
    m.renumber();
    QCOMPARE(rowNames(m), QStringList({"N1", "Beam", "N3", "A1B2", "N2", "m1"}));
    // N3 belonged to row 0 before the call, so this fails if the lookup still uses the old names.
    QCOMPARE(m.findByName("n3"), m.container.at(2));
    QCOMPARE(m.findByName("M1"), m.container.at(5));
    QVERIFY(m.findByName("N10") == nullptr);
    QCOMPARE(data.count(), 1);
    // One signal covers the whole column down to the second blank row: six entities occupy rows 0
    // to 5, the blank rows 6 and 7.
    QCOMPARE(data.first().at(1).value<QModelIndex>(), m.index(7, 0));
  }

  void renumberEqualKeysKeepRowOrder() {
    modelTestModel m;
    fill(m, {"N01", "N1"}); // N1 is free ignoring zeros, so both exist
    QCOMPARE(rowNames(m), QStringList({"N01", "N1"}));
    m.renumber();
    QCOMPARE(rowNames(m), QStringList({"N1", "N2"}));
  }
};
// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the definition.
ORMO_TEST(tst_modelNames)
#include "tst_modelnames.moc"
