#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

namespace {
int superposeCalls = 0;
bool countSuperpose(groupCombination *) {
  ++superposeCalls;
  return true;
}

// Two user loadcases, the three gravity loadcases and one swaycase, and one
// case in each case table.
struct caseFixture {
  document doc;
  groupLoadcase *l1, *l2;
  groupSwaycase *s1;
  groupCombination *combination;
  groupSwaycase *swaycase;
  groupMasscase *masscase;
  groupForcing *forcing;
  groupFootfall *footfall;

  caseFixture() {
    l1 = doc.loadcaseModel->createEntity(QStringLiteral("L1"));
    l2 = doc.loadcaseModel->createEntity(QStringLiteral("L2"));
    // A new document holds the three gravity loadcases already.
    s1 = doc.swaycaseModel->createEntity(QStringLiteral("S1"));
    swaycase = s1;
    combination = doc.combinationModel->createEntity(QStringLiteral("C1"));
    masscase = doc.masscaseModel->createEntity(QStringLiteral("M1"));
    forcing = doc.forcingModel->createEntity(QStringLiteral("F1"));
    footfall = doc.footfallModel->createEntity(QStringLiteral("W1"));
    doc.clearUndo();
  }

  modelBaseclass_statics *table(const QString &name) const {
    const QHash<QString, modelBaseclass_statics *> tables{{"combination", doc.combinationModel},
                                                          {"swaycase", doc.swaycaseModel},
                                                          {"masscase", doc.masscaseModel},
                                                          {"forcing", doc.forcingModel},
                                                          {"footfall", doc.footfallModel}};
    return tables.value(name);
  }

  // Announcements under a top-level row, not of top-level rows.
  static int childSignals(const QSignalSpy &spy) {
    int n = 0;
    for (const QList<QVariant> &args : spy)
      n += args[0].value<QModelIndex>().isValid() ? 1 : 0;
    return n;
  }

  // Child cell of the first case of a table.
  QModelIndex child(modelBaseclass_statics *m, int childRow, int column) const {
    return m->index(childRow, column, m->index(0, 0));
  }
};

} // namespace

// The child rows of the case tables: one per offered case under every
// case, ticked into the case with a factor.
class tst_caseFactorRows : public QObject {
  Q_OBJECT

private slots:
  void init() { superposeCalls = 0; }

  void childRowsFollowTheOfferedCases_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("names");
    const QStringList loadAndSway{"L1", "L2", "S1"};
    QTest::newRow("combination") << "combination"
                                 << QStringList{"L1",           "L2",           "Gravity in X",
                                                "Gravity in Y", "Gravity in Z", "S1"};
    QTest::newRow("swaycase") << "swaycase" << QStringList{"L1", "L2"};
    QTest::newRow("masscase") << "masscase" << loadAndSway;
    QTest::newRow("forcing") << "forcing" << loadAndSway;
    QTest::newRow("footfall") << "footfall" << loadAndSway;
  }
  void childRowsFollowTheOfferedCases() {
    QFETCH(QString, table);
    QFETCH(QStringList, names);
    caseFixture f;
    modelBaseclass_statics *m = f.table(table);
    // every row, the blank rows too, lists the same cases in the same order
    QVERIFY(m->rowCount() >= 3);
    for (int row = 0; row < m->rowCount(); ++row) {
      const QModelIndex parent = m->index(row, 0);
      QCOMPARE(m->rowCount(parent), names.size());
      for (int i = 0; i < names.size(); ++i)
        QCOMPARE(m->index(i, 0, parent).data().toString(), names[i]);
    }
    QCOMPARE(m->headerData(0, Qt::Horizontal), QVariant("Loadcase"));
    QCOMPARE(m->headerData(1, Qt::Horizontal), QVariant("Factor"));
    QVERIFY(!m->headerData(0, Qt::Vertical).isValid());
  }

  // Adding and removing loadcases and swaycases announces child rows under
  // every row; the model tester checks every announcement against the
  // counts and data it sees, and a proxy follows without stale rows.
  void addingAndRemovingCasesAnnouncesChildRows_data() {
    QTest::addColumn<QString>("table");
    for (const char *t : {"combination", "swaycase", "masscase", "forcing", "footfall"})
      QTest::newRow(t) << t;
  }
  void addingAndRemovingCasesAnnouncesChildRows() {
    QFETCH(QString, table);
    caseFixture f;
    modelBaseclass_statics *m = f.table(table);
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(m);
    QAbstractItemModelTester proxyTester(&proxy,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    const bool offersSwaycases = table != "swaycase";
    const int before = m->rowCount(m->index(0, 0));
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);

    groupLoadcase *l3 = f.doc.loadcaseModel->createEntity(QStringLiteral("L3"));
    QVERIFY(l3);
    QCOMPARE(caseFixture::childSignals(inserted), m->rowCount());
    // a new loadcase comes after the loadcases, before gravity and swaycases
    for (int row = 0; row < m->rowCount(); ++row) {
      const QModelIndex parent = m->index(row, 0);
      QCOMPARE(m->rowCount(parent), before + 1);
      QCOMPARE(m->index(2, 0, parent).data().toString(), QStringLiteral("L3"));
      const QModelIndex proxyParent = proxy.mapFromSource(parent);
      QCOMPARE(proxy.rowCount(proxyParent), before + 1);
    }
    // a swaycase made from the blank row is announced as the last swaycase
    inserted.clear();
    // (the swaycase table's own rows are the template's, not the child rows')
    if (table == "swaycase")
      QVERIFY(f.doc.swaycaseModel->createEntity(QStringLiteral("S2")));
    else
      QVERIFY(f.doc.swaycaseModel->setData(f.doc.swaycaseModel->index(1, 0), "S2", Qt::EditRole));
    QCOMPARE(caseFixture::childSignals(inserted), offersSwaycases ? m->rowCount() : 0);
    const int withS2 = m->rowCount(m->index(0, 0));
    if (offersSwaycases)
      QCOMPARE(m->index(withS2 - 1, 0, m->index(0, 0)).data().toString(), QStringLiteral("S2"));

    QVERIFY(f.doc.loadcaseModel->removeRows(0, 1));
    QCOMPARE(caseFixture::childSignals(removed), m->rowCount());
    QCOMPARE(m->rowCount(m->index(0, 0)), withS2 - 1);
    QCOMPARE(m->index(0, 0, m->index(0, 0)).data().toString(), QStringLiteral("L2"));
    removed.clear();
    QVERIFY(f.doc.swaycaseModel->removeRows(0, 2));
    QCOMPARE(caseFixture::childSignals(removed), offersSwaycases ? m->rowCount() : 0);
    for (int k = 0; k < 3; ++k)
      f.doc.undo(); // the two swaycases, then the loadcase come back
    QCOMPARE(m->rowCount(m->index(0, 0)), withS2);
    for (int row = 0; row < m->rowCount(); ++row)
      QCOMPARE(proxy.rowCount(proxy.mapFromSource(m->index(row, 0))), withS2);
  }

  // A tick lists the case with factor 1.000 and enables its factor cell;
  // unticking removes the entry. The factor cell of a case not listed is
  // open where a typed factor lists the case, else disabled.
  void tickingListsTheCase_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("factorLists");
    for (const char *t : {"combination", "swaycase", "masscase"})
      QTest::newRow(t) << t << true;
    for (const char *t : {"forcing", "footfall"})
      QTest::newRow(t) << t << false;
  }
  void tickingListsTheCase() {
    QFETCH(QString, table);
    QFETCH(bool, factorLists);
    const Qt::ItemFlags unlisted =
        factorLists ? Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled
                    : Qt::ItemFlags(Qt::NoItemFlags);
    caseFixture f;
    modelBaseclass_statics *m = f.table(table);
    const QModelIndex tick = f.child(m, 1, 0), factor = f.child(m, 1, 1);
    QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(factor.data().toString(), QStringLiteral("1.000"));
    QCOMPARE(m->flags(factor), unlisted);
    QCOMPARE(int(m->flags(tick)),
             int(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    QCOMPARE(tick.data(roleSortKey), QVariant(f.l2->nameSortKey()));

    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    QVERIFY(m->setData(tick, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(factor.data().toString(), QStringLiteral("1.000"));
    QCOMPARE(int(m->flags(factor)),
             int(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled));
    // both cells of the row are refreshed
    bool bothCells = false;
    for (const QList<QVariant> &args : changed)
      bothCells |= args[0].value<QModelIndex>() == tick && args[1].value<QModelIndex>() == factor;
    QVERIFY(bothCells);
    // partially checked is no tick
    QVERIFY(!m->setData(tick, int(Qt::PartiallyChecked), Qt::CheckStateRole));

    QVERIFY(m->setData(factor, "2.5", Qt::EditRole));
    QVERIFY(m->setData(tick, int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(factor.data().toString(), QStringLiteral("1.000"));
    QCOMPARE(m->flags(factor), unlisted);
    // ticking again starts afresh
    QVERIFY(m->setData(tick, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(factor.data().toString(), QStringLiteral("1.000"));
    // the blank rows show the case unticked, its factor cell as above
    const QModelIndex blank = m->index(m->rowCount() - 2, 0);
    QCOMPARE(m->index(1, 0, blank).data().toString(), QStringLiteral("L2"));
    QCOMPARE(m->index(1, 1, blank).data().toString(), QStringLiteral("1.000"));
    QCOMPARE(m->flags(m->index(1, 1, blank)), unlisted);
  }

  // Factors show three decimals; each table rounds on entry as it says,
  // and undo brings back the stored value, not the shown text.
  void factorsAreShownRoundedAndUndoneExactly_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<double>("stored");
    QTest::newRow("combination") << "combination" << 2.346;
    QTest::newRow("swaycase") << "swaycase" << 2.3456;
    QTest::newRow("masscase") << "masscase" << 2.346;
    QTest::newRow("forcing") << "forcing" << 2.346;
    QTest::newRow("footfall") << "footfall" << 2.346;
  }
  void factorsAreShownRoundedAndUndoneExactly() {
    QFETCH(QString, table);
    QFETCH(double, stored);
    caseFixture f;
    modelBaseclass_statics *m = f.table(table);
    const QModelIndex tick = f.child(m, 0, 0), factor = f.child(m, 0, 1);
    QVERIFY(m->setData(tick, int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(m->setData(factor, "2.3456", Qt::EditRole));
    QCOMPARE(factor.data().toString(), QStringLiteral("2.346"));
    QCOMPARE(factor.data(roleExactValue).toDouble(), stored);
    QVERIFY(m->setData(factor, "-7", Qt::EditRole));
    f.doc.undo();
    QCOMPARE(factor.data(roleExactValue).toDouble(), stored);
    // undoing an untick puts the entry back whole
    QVERIFY(m->setData(tick, int(Qt::Unchecked), Qt::CheckStateRole));
    f.doc.undo();
    QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(factor.data(roleExactValue).toDouble(), stored);
    // undoing the first tick unlists the case again
    f.doc.undo();
    f.doc.undo();
    QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  }

  // The swaycase keeps the factor as typed; its three decimals round the
  // typed digits half away from zero, though 1.2345 is stored just below.
  void swaycaseFactorShowsTheTypedHalfRoundedUp() {
    caseFixture f;
    modelBaseclass_statics *m = f.table("swaycase");
    const QModelIndex tick = f.child(m, 0, 0), factor = f.child(m, 0, 1);
    QVERIFY(m->setData(tick, int(Qt::Checked), Qt::CheckStateRole));
    for (const char *typed : {"1.2345", "-1.2345"}) {
      QVERIFY(m->setData(factor, typed, Qt::EditRole));
      QCOMPARE(factor.data().toString(), QString::fromLatin1(typed).startsWith('-')
                                             ? QStringLiteral("-1.235")
                                             : QStringLiteral("1.235"));
      QCOMPARE(factor.data(roleExactValue).toDouble(), QString::fromLatin1(typed).toDouble());
    }
  }

  // A factor that does not parse is refused and leaves no undo record; so
  // does a child row's tick with a role or value that means nothing.
  void unreadableFactorsAreRefused_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariant>("value");
    for (const char *t : {"combination", "swaycase", "masscase", "forcing", "footfall"}) {
      QTest::addRow("%s letters", t) << t << QVariant("abc");
      QTest::addRow("%s empty", t) << t << QVariant("");
      QTest::addRow("%s infinite", t) << t << QVariant("inf");
    }
  }
  void unreadableFactorsAreRefused() {
    QFETCH(QString, table);
    QFETCH(QVariant, value);
    caseFixture f;
    modelBaseclass_statics *m = f.table(table);
    QVERIFY(m->setData(f.child(m, 0, 0), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(m->setData(f.child(m, 0, 1), "1.5", Qt::EditRole));
    f.doc.clearUndo();
    QVERIFY(!m->setData(f.child(m, 0, 1), value, Qt::EditRole));
    QCOMPARE(f.child(m, 0, 1).data().toString(), QStringLiteral("1.500"));
    QVERIFY(!f.doc.canUndo());
  }

  // Rewriting the stored factor changes nothing: no undo record, no
  // superposition, no stored results lost.
  void anUnchangedFactorKeepsResults() {
    caseFixture f;
    setSuperposeFunction(&countSuperpose);
    modelBaseclass_statics *m = f.doc.combinationModel;
    QVERIFY(m->setData(f.child(m, 0, 0), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(m->setData(f.child(m, 0, 1), "1.2345", Qt::EditRole));
    QCOMPARE(f.combination->terms.find(f.l1)->factor, 1.235);
    const int calls = superposeCalls;
    QVERIFY(calls >= 2);
    f.doc.clearUndo();
    f.combination->addReaction(new abstractReaction, true);
    QVERIFY(m->setData(f.child(m, 0, 1), "1.2349", Qt::EditRole));
    QCOMPARE(superposeCalls, calls);
    QVERIFY(f.combination->hasResults());
    QVERIFY(!f.doc.canUndo());
    // a swaycase factor written again keeps the document's results
    modelBaseclass_statics *s = f.doc.swaycaseModel;
    QVERIFY(s->setData(f.child(s, 0, 0), int(Qt::Checked), Qt::CheckStateRole));
    f.doc.resultsExist = true;
    QVERIFY(s->setData(f.child(s, 0, 1), "1.0000000000000001", Qt::EditRole));
    QVERIFY(!s->setData(f.child(s, 0, 1), "x", Qt::EditRole));
    QVERIFY(f.doc.resultsExist);
    QVERIFY(s->setData(f.child(s, 0, 1), "2", Qt::EditRole));
    QVERIFY(!f.doc.resultsExist);
    setSuperposeFunction(nullptr);
  }

  // A library case shows its child rows but changes none of them.
  void libraryCasesAreReadOnly_data() {
    QTest::addColumn<QString>("table");
    for (const char *t : {"combination", "swaycase", "masscase", "forcing", "footfall"})
      QTest::newRow(t) << t;
  }
  void libraryCasesAreReadOnly() {
    QFETCH(QString, table);
    caseFixture f;
    modelBaseclass_statics *m = f.table(table);
    m->entityAt(0)->link->flags = QStringLiteral("UL");
    QCOMPARE(int(m->flags(m->index(0, 1))), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    QCOMPARE(int(m->flags(f.child(m, 0, 0))), int(Qt::ItemIsEnabled));
    QCOMPARE(int(m->flags(f.child(m, 0, 1))), int(Qt::ItemIsEnabled));
    QVERIFY(!m->setData(f.child(m, 0, 0), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(f.child(m, 0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  }

  // The combination's own columns: a mode found by name in any letter
  // case, its amplification, second order.
  void combinationLinksModesAndAmplifies() {
    caseFixture f;
    setSuperposeFunction(&countSuperpose);
    auto *mode = f.doc.naturalModeModel->createEntity(QStringLiteral("Mode A"));
    mode->frequency = 4.0;
    modelBaseclass_statics *m = f.doc.combinationModel;
    QVERIFY(m->setData(m->index(0, 3), "2", Qt::EditRole));
    QVERIFY(m->setData(m->index(0, 4), "0.05", Qt::EditRole));
    QVERIFY(m->setData(m->index(0, 2), "mode a", Qt::EditRole));
    QCOMPARE(f.combination->naturalMode, mode);
    QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("Mode A"));
    QCOMPARE(m->index(0, 5).data().toString(), QStringLiteral("1.330"));
    QCOMPARE(superposeCalls, 3);
    // the amplification stays while second order is ticked
    QVERIFY(m->setData(m->index(0, 1), true, Qt::EditRole));
    QCOMPARE(m->index(0, 5).data().toString(), QStringLiteral("1.330"));
    QVERIFY(!m->setData(m->index(0, 3), "fast", Qt::EditRole));
    QVERIFY(!m->setData(m->index(0, 5), "2", Qt::EditRole));
    // a negligible mode frequency gives no amplification
    mode->frequency = 1e-14;
    f.combination->computeDynamicAmplification();
    QCOMPARE(f.combination->amplification, 1.0);
    QCOMPARE(f.combination->sanityMessages().size(), 1);
    // undamped resonance: no infinite factor, a message instead
    mode->frequency = 2.0;
    QVERIFY(m->setData(m->index(0, 4), "0", Qt::EditRole));
    QCOMPARE(m->index(0, 5).data().toString(), QStringLiteral("1.000"));
    QVERIFY(f.combination->sanityMessages().at(0).contains("Resonance"));
    // an unknown name is refused and keeps the mode; "<none>" clears it
    {
      scriptedPresenter presenter;
      QVERIFY(!m->setData(m->index(0, 2), "nothing", Qt::EditRole));
      QCOMPARE(f.combination->naturalMode, mode);
      QCOMPARE(presenter.texts(),
               QStringList{QStringLiteral("There is no natural mode named \"nothing\".")});
    }
    QVERIFY(m->setData(m->index(0, 2), "<none>", Qt::EditRole));
    QVERIFY(!f.combination->naturalMode);
    QCOMPARE(m->index(0, 2).data().toString(), QString());
    setSuperposeFunction(nullptr);
  }

  void forcingTickDefaults() {
    caseFixture f;
    modelBaseclass_statics *m = f.doc.forcingModel;
    auto row = [&](int childRow) {
      QStringList texts;
      for (int c = 1; c <= 7; ++c)
        texts << f.child(m, childRow, c).data().toString();
      return texts;
    };
    const QStringList unticked{"1.000", "", "0.000", "0.000", "0.000", "0.000", "1"};
    QCOMPARE(row(2), unticked);
    QCOMPARE(f.child(m, 2, 8).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // the alt. invert box of an unticked case is checkable but refuses
    QVERIFY(m->flags(f.child(m, 2, 8)) & Qt::ItemIsUserCheckable);
    QVERIFY(!m->setData(f.child(m, 2, 8), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(!m->setData(f.child(m, 2, 3), "2", Qt::EditRole));

    QVERIFY(m->setData(f.child(m, 2, 0), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(row(2), (QStringList{"1.000", "0.000", "0.000", "1.000", "0.000", "0.000", "1"}));
    QVERIFY(f.forcing->records.at(0).target == f.s1);
    QVERIFY(m->setData(f.child(m, 2, 8), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(m->setData(f.child(m, 2, 3), "0.12345", Qt::EditRole));
    QVERIFY(m->setData(f.child(m, 2, 7), "4", Qt::EditRole));
    QVERIFY(!m->setData(f.child(m, 2, 7), "2.5", Qt::EditRole));
    // undoing an untick brings the whole pattern back
    const QStringList pattern = row(2);
    QCOMPARE(pattern[2], QStringLiteral("0.123"));
    QVERIFY(m->setData(f.child(m, 2, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(row(2), unticked);
    f.doc.undo();
    QCOMPARE(row(2), pattern);
    QCOMPARE(f.child(m, 2, 8).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(f.child(m, 2, 0).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(f.child(m, 2, 9).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignHCenter | Qt::AlignVCenter));
  }

  void forcingBeginTimes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("shown");
    QTest::newRow("mixed separators") << "2, 5.5; 10" << true << "2.000; 5.500; 10.000";
    QTest::newRow("white space") << " 1\t2  3 " << true << "1.000; 2.000; 3.000";
    QTest::newRow("negative") << "-3" << true << "-3.000";
    QTest::newRow("exponent") << "1e3" << true << "1000.000";
    QTest::newRow("rounded") << "0.0004;0.0005" << true << "0.000; 0.001";
    QTest::newRow("empty") << "" << true << "0.000";
    QTest::newRow("letters") << "abc" << false << "7.000";
    QTest::newRow("two points") << "1.2.3" << false << "7.000";
    QTest::newRow("one bad part") << "1; x; 3" << false << "7.000";
  }
  void forcingBeginTimes() {
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, shown);
    caseFixture f;
    modelBaseclass_statics *m = f.doc.forcingModel;
    const QModelIndex begin = f.child(m, 0, 2);
    QVERIFY(m->setData(f.child(m, 0, 0), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(m->setData(begin, "7", Qt::EditRole));
    f.doc.clearUndo();
    QCOMPARE(m->setData(begin, typed, Qt::EditRole), taken);
    QCOMPARE(begin.data().toString(), shown);
    QCOMPARE(f.doc.canUndo(), taken);
    if (taken) {
      // the shown text reads back as the same times
      QVERIFY(!m->setData(begin, shown, Qt::EditRole) || begin.data().toString() == shown);
      f.doc.undo();
      QCOMPARE(begin.data().toString(), QStringLiteral("7.000"));
    }
  }

  void blankRowDefaults_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("top");
    QTest::newRow("forcing") << "forcing"
                             << QStringList{"1.00", "0.000", "M1", "1.000", "1.00", "0.00", "0.00"};
    QTest::newRow("footfall") << "footfall" << QStringList{"Floor (SCI)", "1.00",  "4.50", "100",
                                                           "24.00",       "0.000", "M1",   "1.000"};
  }
  void blankRowDefaults() {
    QFETCH(QString, table);
    QFETCH(QStringList, top);
    caseFixture f;
    f.doc.masscaseModel->currentEntity = f.masscase;
    modelBaseclass_statics *m = f.table(table);
    const QModelIndex blank = m->index(m->rowCount() - 2, 0);
    for (int c = 0; c < top.size(); ++c)
      QCOMPARE(m->index(blank.row(), c + 1).data().toString(), top[c]);
    QCOMPARE(m->index(0, 1, blank).data().toString(), QStringLiteral("1.000"));
    QCOMPARE(m->index(0, 0, blank).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    if (table == "forcing") {
      QStringList child;
      for (int c = 1; c <= 7; ++c)
        child << m->index(0, c, blank).data().toString();
      QCOMPARE(child, (QStringList{"1.000", "", "0.000", "1.000", "0.000", "0.000", "1"}));
    }
    // a case made from the blank row takes the current masscase only, and
    // ticking a blank row's child lists that case
    QVERIFY(m->setData(m->index(0, 0, blank), int(Qt::Checked), Qt::CheckStateRole));
    const int made = m->count() - 1;
    QCOMPARE(m->index(0, 0, m->index(made, 0)).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m->index(0, 1, m->index(made, 0)).data().toString(), QStringLiteral("1.000"));
    const int masscaseColumn = table == "forcing" ? 3 : 7;
    QCOMPARE(m->index(made, masscaseColumn).data().toString(), QStringLiteral("M1"));
    const int sustainOrHigh = table == "forcing" ? 4 : 3;
    QCOMPARE(m->index(made, sustainOrHigh).data().toString(), top[sustainOrHigh - 1]);
    // "<none>" clears the masscase
    QVERIFY(m->setData(m->index(made, masscaseColumn), "<none>", Qt::EditRole));
    QCOMPARE(m->index(made, masscaseColumn).data().toString(), QString());
    QVERIFY(m->setData(m->index(made, masscaseColumn), "m1", Qt::EditRole));
    QCOMPARE(m->index(made, masscaseColumn).data().toString(), QStringLiteral("M1"));
  }

  void footfallColumns() {
    caseFixture f;
    modelBaseclass_statics *m = f.doc.footfallModel;
    QVERIFY(m->setData(m->index(0, 1), "Stairs", Qt::EditRole));
    QCOMPARE(f.footfall->footfallType, 2u);
    QVERIFY(m->setData(m->index(0, 1), "stairs", Qt::EditRole));
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("Floor (SCI)"));
    QVERIFY(!m->setData(m->index(0, 4), "12.5", Qt::EditRole));
    QVERIFY(m->setData(m->index(0, 4), "120", Qt::EditRole));
    QCOMPARE(f.footfall->paceCount, 120);
    QCOMPARE(m->index(0, 9).data(), QVariant(-1));
    auto *g = f.doc.groupModel->createEntity(QStringLiteral("Floor"));
    QVERIFY(m->setData(m->index(0, 9), "floor", Qt::EditRole));
    QCOMPARE(f.footfall->nodesGroup, g);
    // a factor of an unticked case cannot be written
    QVERIFY(!m->setData(f.child(m, 0, 1), "2", Qt::EditRole));
    QVERIFY(!m->setData(m->index(0, 10), "2", Qt::EditRole));
  }

  void naturalModeColumns() {
    caseFixture f;
    modelBaseclass_statics *m = f.doc.naturalModeModel;
    auto *mode = f.doc.naturalModeModel->createEntity(QStringLiteral("N1"));
    mode->totalMass = 800;
    mode->effectiveMasses[0] = 600;
    mode->effectiveMasses[1] = 200;
    QCOMPARE(m->index(0, 7).data().toString(), QStringLiteral("800.0"));
    QCOMPARE(m->index(0, 8).data().toString(), QStringLiteral("75.0"));
    QCOMPARE(m->index(0, 9).data().toString(), QStringLiteral("25.0"));
    QCOMPARE(m->index(0, 10).data().toString(), QStringLiteral("0.0"));
    // whole mode numbers of 1 or more only, shown signed
    QVERIFY(m->setData(m->index(0, 2), "3", Qt::EditRole));
    QCOMPARE(m->index(0, 2).data(), QVariant(3));
    for (const char *bad : {"0", "-2", "1.5", "abc"})
      QVERIFY2(!m->setData(m->index(0, 2), bad, Qt::EditRole), bad);
    QVERIFY(!m->setData(m->index(0, 3), "heavy", Qt::EditRole));
    QVERIFY(m->setData(m->index(0, 3), "1.2346", Qt::EditRole));
    QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("1.235"));
    QCOMPARE(mode->selfWeightFactor, 1.2346);
    QCOMPARE(m->index(0, 3).data(roleExactValue).toDouble(), 1.2346);
    QVERIFY(!m->setData(m->index(0, 5), "2", Qt::EditRole));
    // a colour edit keeps the results; undo puts both colours back
    mode->flexureColour.setRgba(0xff00ff00u);
    mode->oscillationColour.setRgba(0xffff0000u);
    mode->frequency = 3.0;
    f.doc.resultsExist = true;
    f.doc.clearUndo();
    QVERIFY(m->setData(m->index(0, 1), 0xff0000ffu, Qt::EditRole));
    QCOMPARE(mode->flexureColour.rgba(), 0xff0000ffu);
    QVERIFY(f.doc.resultsExist);
    QCOMPARE(mode->frequency, 3.0);
    QVERIFY(!m->setData(m->index(0, 1), "blue", Qt::EditRole));
    f.doc.undo();
    QCOMPARE(mode->oscillationColour.rgba(), 0xffff0000u);
    QCOMPARE(mode->flexureColour.rgba(), 0xff00ff00u);
    QVERIFY(f.doc.resultsExist);
    // the same masscase in other letters keeps the results
    QVERIFY(m->setData(m->index(0, 4), "M1", Qt::EditRole));
    QVERIFY(!f.doc.resultsExist);
    mode->frequency = 3.0;
    f.doc.resultsExist = true;
    QVERIFY(m->setData(m->index(0, 4), "m1", Qt::EditRole));
    QVERIFY(f.doc.resultsExist);
    QCOMPARE(mode->frequency, 3.0);
    QVERIFY(m->setData(m->index(0, 4), "<none>", Qt::EditRole));
    QVERIFY(!mode->masscase);
  }
};

ORMO_TEST(tst_caseFactorRows)
#include "tst_casefactorrows.moc"
