/*
 * Checks how a proxy filters, orders and edits the rows of a table that ends in a blank row for
 * making entities. Tests of the blank row open their proxies through one shared setup, which sorts
 * once and then lets later rows gather at the end; tests of plain sorting set up their own proxy
 * and leave plainSort on. Writing to the blank row makes an entity, and the proxy's frozen cells
 * supply values which that write does not give. The filter tests run Qt's own proxy on the same
 * source and take its rows as the expected ones.
 */
#include "ormotest.h"

#include "document/document.h"

#include "models/sortfilterproxy.h"
#include "models_rowcheck.h"
#include "models_testmodel.h"
#include "testentity.h"

#include <QRegularExpression>
#include <QStandardItemModel>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

class tst_sortFilterProxy : public QObject {
  Q_OBJECT

  // Set up as a property window sets up its proxy.
  static std::unique_ptr<sortFilterProxy> openProxy(modelTestModel &m) {
    // The caller owns the proxy, which only points at the model. The tests declare the model
    // first, so it is destroyed after the proxy.
    auto p = std::make_unique<sortFilterProxy>();
    p->setSourceModel(&m);
    p->setFilterRole(roleFlags);
    // The pattern becomes [^V]: a row passes when its flags hold at least one character other than
    // V. "UV" passes through its U, while "V" and an empty text have no such character and are
    // hidden.
    p->setFilterRegularExpression(QRegularExpression(QStringLiteral("[^%1]").arg('V')));
    p->setSortRole(roleSortKey);
    p->setSortCaseSensitivity(Qt::CaseInsensitive);
    // On for the first sort alone, which orders the rows by their sort keys. Once it is off again,
    // rows added later go after the existing ones; left on, it would put a new "C" before an
    // earlier "Z".
    p->plainSort = true;
    p->sort(0, Qt::AscendingOrder);
    p->setDynamicSortFilter(true);
    p->plainSort = false;
    // With the proxy as receiver, Qt drops these connections when the proxy is destroyed, even if
    // the model lives on.
    QObject::connect(&m, &modelBaseclass_statics::signal_copyFrozen, p.get(),
                     &sortFilterProxy::slot_copyFrozen);
    QObject::connect(&m, &modelBaseclass_statics::signal_getFrozenName, p.get(),
                     &sortFilterProxy::slot_getFrozenName);
    return p;
  }
  // Reads column 0 of the top rows in the proxy's own order. The blank row is included, and an
  // unnamed entity gives an empty string.
  static QStringList shown(const QAbstractItemModel &p) {
    QStringList l;
    for (int r = 0; r < p.rowCount(); ++r)
      l << p.index(r, 0).data().toString();
    return l;
  }
  // The blank row is last only while the order is ascending. It moves down with each entity made,
  // so the tests ask for its index anew before a write.
  static QModelIndex newRow(const QAbstractItemModel &p, int column) {
    return p.index(p.rowCount() - 1, column);
  }
  // Stores one value under both the edit and the display role, so a frozen cell reads the same by
  // either.
  static frozenCell_t frozen(int column, const QVariant &edit, int count = 1) {
    frozenCell_t f;
    f.column = column;
    f.count = count;
    f.values.append(QMap<int, QVariant>{{int(Qt::EditRole), edit}, {int(Qt::DisplayRole), edit}});
    return f;
  }

private slots:
  // Compares three orders: the first sort of p, p after rows were added, and the first sort of a
  // proxy opened later on the same entities. Only the last one puts C before Z, and it puts b
  // before C because case is ignored.
  void newRowsSortLastInCreationOrder() {
    modelTestModel m;
    m.createEntity("b");
    m.createEntity("a");
    auto unnamed = new modelTestEntity(17); // flags "X", no name
    m.appendEntity(unnamed);
    // Has to exist before the rows below are added, since its mismatches are read after them.
    modelRowCheck rows(&m);
    auto p = openProxy(m);
    QCOMPARE(shown(*p), QStringList({"", "a", "b", "<new>"}));
    // Makes an entity and leaves a fresh blank row below it: the blank row was row 3 and is row 4
    // when "C" is written.
    QVERIFY(p->setData(newRow(*p, 0), "Z", Qt::EditRole));
    QVERIFY(p->setData(newRow(*p, 0), "C", Qt::EditRole));
    m.appendEntity(new modelTestEntity(17));
    QCOMPARE(shown(*p), QStringList({"", "a", "b", "Z", "C", "", "<new>"}));
    auto later = openProxy(m);
    QCOMPARE(shown(*later), QStringList({"", "", "a", "b", "C", "Z", "<new>"}));
    QCOMPARE(rows.mismatches, 0);
    // descending reverses the whole order
    p->sort(0, Qt::DescendingOrder);
    QCOMPARE(shown(*p), QStringList({"<new>", "", "C", "Z", "b", "a", ""}));
  }

  // A refused write must leave no trace: no entity, no undo record, and insideSetData back to
  // false. The 5 is a new value and is refused for its role alone.
  void writingBackTheShownTextIsRefused() {
    document doc;
    modelTestModel m(&doc);
    m.createEntity("A");
    // Drops what making "A" recorded, so that a record found at the end could only come from a
    // write that had to be refused.
    doc.clearUndo();
    auto p = openProxy(m);
    QVERIFY(!p->setData(p->index(0, 1), "0.000", Qt::EditRole));
    QVERIFY(!p->setData(newRow(*p, 1), "2.5", Qt::EditRole));
    QVERIFY(!p->setData(p->index(0, 1), "5", Qt::ToolTipRole));
    // The frozen value changes what the blank cell shows, so from here on 9 is the text that
    // counts as unchanged.
    p->frozenCells.append(frozen(1, QStringLiteral("9")));
    QCOMPARE(newRow(*p, 1).data(Qt::EditRole).toString(), QString("9"));
    QVERIFY(!p->setData(newRow(*p, 1), "9", Qt::EditRole));
    QCOMPARE(m.count(), 1);
    QVERIFY(doc.undoList.records.empty());
    QVERIFY(!p->insideSetData);
  }

  // Freezes a name, a number, a check state and child values, then writes to column 2 alone. That
  // one write must make one entity with all of them, in a single undo record, with the blanks
  // around the name trimmed.
  void frozenValuesGoIntoTheNextEntity() {
    document doc;
    modelTestModel m(&doc);
    m.childRows = 2;
    modelTestEntity *unnamed = new modelTestEntity(17);
    unnamed->value = 4;
    m.appendEntity(unnamed);
    auto p = openProxy(m);
    // Listens to the same model as p. The new entity must take 9 from the proxy written through,
    // not the 77 frozen here.
    auto other = openProxy(m);
    p->frozenCells.append(frozen(0, QStringLiteral(" E ")));
    p->frozenCells.append(frozen(1, QStringLiteral("9")));
    frozenCell_t check;
    check.column = 3;
    check.values.append(QMap<int, QVariant>{{int(Qt::CheckStateRole), int(Qt::Checked)}});
    p->frozenCells.append(check);
    // Values of a child block go to the child rows in order: 3 to row 0 and 8 to row 1. With
    // childRows at 2, the 99 has no row to go to and is left out.
    frozenCell_t factors;
    factors.childBlock = true;
    factors.column = 0;
    factors.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QStringLiteral("3")}});
    factors.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QStringLiteral("8")}});
    factors.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QStringLiteral("99")}});
    p->frozenCells.append(factors);
    other->frozenCells.append(frozen(1, QStringLiteral("77")));

    // the unnamed entity is an entity: its cells show its own values
    QCOMPARE(p->index(0, 1).data().toString(), QString("4.000"));
    // A plain index does not follow its row, so this one is used only before the write below moves
    // the blank row.
    const QModelIndex blankParent = newRow(*p, 0);
    QCOMPARE(p->index(1, 0, blankParent).data(Qt::EditRole).toString(), QString("8"));
    QVERIFY(p->setData(newRow(*p, 2), QStringList{"q"}, Qt::EditRole));
    QCOMPARE(m.count(), 2);
    modelTestEntity *e = m.container.at(1);
    QCOMPARE(e->name(), QString("E"));
    QCOMPARE(e->value, 9.0);
    QVERIFY(e->checked);
    QCOMPARE(e->list, QStringList({"q"}));
    QCOMPARE(e->factors, std::vector<double>({3.0, 8.0}));
    QCOMPARE(int(doc.undoList.records.size()), 1);
    QCOMPARE(doc.undoList.records.front().kind, undoRecord::kindAdded);

    // the next creation makes the frozen name unique
    QVERIFY(p->setData(newRow(*p, 1), "1", Qt::EditRole));
    QCOMPARE(m.container.at(2)->name(), QString("E_(2)"));
  }

  // The run starts at column 1 and has two values: 6 lands in column 1 and the list in column 2.
  // Column 3 is past the values, so its edit value stays invalid or empty.
  void runsCoverFollowingColumns() {
    modelTestModel m;
    auto p = openProxy(m);
    frozenCell_t run;
    run.column = 1;
    run.count = -1;
    run.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QStringLiteral("6")}});
    run.values.append(QMap<int, QVariant>{{int(Qt::EditRole), QVariant(QStringList{"r"})}});
    p->frozenCells.append(run);
    QCOMPARE(newRow(*p, 1).data(Qt::EditRole).toString(), QString("6"));
    QVERIFY(!newRow(*p, 3).data(Qt::EditRole).isValid() ||
            newRow(*p, 3).data(Qt::EditRole).toString().isEmpty());
    QVERIFY(p->setData(newRow(*p, 0), "R", Qt::EditRole));
    QCOMPARE(m.container.at(0)->value, 6.0);
    QCOMPARE(m.container.at(0)->list, QStringList({"r"}));
  }

  // No entity is made between a and b, yet b has the higher threshold, so constructing a proxy
  // itself moves the counter on. An entity made afterwards gets a number above both.
  void thresholdAdvancesTheCounter() {
    sortFilterProxy a, b;
    QVERIFY(b.creationThreshold > a.creationThreshold);
    testEntity e("x");
    QVERIFY(quint32(e.creationNumber) > b.creationThreshold);
  }

  // A proxy that sorts plainly (as a window's name lists do) shows the
  // names in their natural order after every kind of change of its table:
  // a sort reads the names once, and nothing it read outlives a change.
  void plainSortFollowsEveryChange_data() {
    QTest::addColumn<QString>("change");
    // Past 64 rows a sort may take the ranks of the last one again.
    QTest::addColumn<int>("extra");
    // Gives tables of 8 and of 78 entities, one on each side of the 64 rows.
    for (int extra : {0, 70})
      for (const char *c :
           {"reset", "one renamed", "all renamed", "one removed", "renamed quietly",
            "kept, all announced", "one renamed quietly, all announced", "emptied and put back",
            "emptied, renamed, put back", "put back in another order"})
        QTest::newRow(qPrintable(QStringLiteral("%1 +%2").arg(QLatin1String(c)).arg(extra)))
            << QString::fromLatin1(c) << extra;
  }
  // Every change starts from the same sorted proxy, and the result is checked against an order
  // worked out from the entities themselves. Since plainSort stays on, renamed and new rows must
  // move to their sorted places and not to the end.
  void plainSortFollowsEveryChange() {
    QFETCH(QString, change);
    QFETCH(int, extra);
    document doc;
    modelTestModel m(&doc);
    for (const char *n : {"N10", "n2", "M1", "N1", "b", "N 3", "a", "N02"})
      m.createEntity(QString::fromLatin1(n));
    // 37 and 70 have no common divisor, so K0 to K69 come up once each in mixed order: K0, K37,
    // K4, K41. With no extra rows the loop body, and its remainder by zero, is not reached.
    for (int i = 0; i < extra; ++i)
      m.createEntity(QStringLiteral("K%1").arg((i * 37) % extra));
    sortFilterProxy p;
    p.plainSort = true;
    p.setSourceModel(&m);
    p.setDynamicSortFilter(true);
    p.setFilterRole(roleFlags);
    p.setFilterRegularExpression(QRegularExpression(QStringLiteral("[^V]")));
    p.setSortRole(roleSortKey);
    p.setSortCaseSensitivity(Qt::CaseInsensitive);
    p.sort(0, Qt::AscendingOrder);
    QCOMPARE(shown(p).first(), QStringLiteral("a"));
    auto rename = [&m](int row, const QString &name) {
      QVERIFY(m.setData(m.index(row, 0), name, Qt::EditRole));
    };
    // Takes every entity out and puts it back in one insertion, as undoing
    // a deletion of everything does: in their rows or the other way round.
    auto emptyAndPutBack = [&m](const std::function<void(abstractEntity *)> &whileOut,
                                bool reversed) {
      std::vector<abstractEntity *> all = m.entityList();
      m.detachEntities(all);
      for (abstractEntity *e : all)
        whileOut(e);
      if (reversed)
        std::reverse(all.begin(), all.end());
      std::vector<modelBaseclass_statics::reinsertion_t> back;
      // The rows run up from 0 without gaps, so the table ends in the order of the list, reversed
      // or not.
      for (std::size_t i = 0; i < all.size(); ++i)
        back.push_back({all[i], nullptr, int(i)});
      m.reinsertEntitiesAt(back);
      QCOMPARE(m.entityList(), all);
    };
    if (change == "reset") {
      m.beginBulkUpdate();
      rename(0, "Z");
      rename(3, "N20");
      m.createEntity("c");
      m.endBulkUpdate(false);
    } else if (change == "one renamed") {
      rename(1, "N30");
    } else if (change == "all renamed") {
      {
        // Silences the model until all names are changed, so the proxy hears of them in one
        // announcement. Row 0 gets the highest number and the last row x1, which turns the table's
        // order round.
        const QSignalBlocker quiet(&m);
        for (int r = 0; r < m.count(); ++r)
          rename(r, QStringLiteral("x%1").arg(m.count() - r));
      }
      m.slot_emitAllChanged();
    } else if (change == "one removed") {
      QVERIFY(m.removeRows(2, 1));
    } else if (change == "renamed quietly") {
      // Told nobody: a sort the window asks for afterwards reads the name
      // anew.
      {
        const QSignalBlocker quiet(&m);
        // Row 6 is "a", the first name shown; as N5 it has to move in among the N names.
        rename(6, "N5");
      }
      p.invalidate();
    } else if (change == "kept, all announced") {
      m.slot_emitAllChanged();
    } else if (change == "one renamed quietly, all announced") {
      {
        const QSignalBlocker quiet(&m);
        rename(6, "N5");
      }
      m.slot_emitAllChanged();
    } else if (change == "emptied and put back") {
      emptyAndPutBack([](abstractEntity *) {}, false);
    } else if (change == "emptied, renamed, put back") {
      // The name changes while the entity is outside the table. It was shown first and must come
      // back as the last name.
      emptyAndPutBack(
          [](abstractEntity *e) {
            if (e->name() == QLatin1String("a"))
              e->setName(QStringLiteral("zz"));
          },
          false);
    } else {
      // The names stay the same but belong to other rows, so an order remembered by row number
      // would be wrong here.
      emptyAndPutBack([](abstractEntity *) {}, true);
    }
    // Lets queued work finish before the rows are read.
    QCoreApplication::processEvents();
    QStringList expected;
    for (int r = 0; r < m.count(); ++r)
      expected << m.container.at(unsigned(r))->name();
    // Names whose keys compare equal keep their order in the table, and the proxy has to settle
    // ties the same way.
    std::stable_sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
      return abstractEntity::compareSortKeys(a, b) < 0;
    });
    expected << QStringLiteral("<new>");
    QCOMPARE(shown(p), expected);
  }

  // A filter of one class of characters passes the rows the expression
  // passes (it is tested without the expression engine).
  void characterClassFilterAsTheExpression_data() {
    QTest::addColumn<QString>("pattern");
    for (const char *p : {"[^V]", "[UV]", "[ U%2]", "[^X]", "[a-c]", "[\\d]", "U"})
      QTest::newRow(p) << QString::fromLatin1(p);
  }
  // The item text equals the flags, so a failure shows which flags were treated differently. With
  // [^V], "UV" passes and "VV" does not; [a-c] is a range and passes only "b", not "-". The
  // pattern U is no class at all.
  void characterClassFilterAsTheExpression() {
    QFETCH(QString, pattern);
    QStandardItemModel source;
    for (const char *flags : {"U", "V", "X", "", "UV", "L D", "%", "2", "b", "-", "\n", "VV"}) {
      auto *item = new QStandardItem(QString::fromLatin1(flags));
      item->setData(QString::fromLatin1(flags), roleFlags);
      source.appendRow(item);
    }
    sortFilterProxy ours;
    QSortFilterProxyModel qt;
    // The cast gives both pointers one type, which the braced list needs.
    for (QSortFilterProxyModel *p : {static_cast<QSortFilterProxyModel *>(&ours), &qt}) {
      p->setSourceModel(&source);
      p->setFilterRole(roleFlags);
      p->setFilterRegularExpression(QRegularExpression(pattern));
    }
    QCOMPARE(shown(ours), shown(qt));
  }

  // The same over a table's rows, whose flags are read from the entities
  // (the blank rows and an entity without flags as well).
  void characterClassFilterOnTableRows_data() {
    QTest::addColumn<QString>("pattern");
    for (const char *p : {"[^V]", "[UV]", "[^X]", "[L]", "[a-c]"})
      QTest::newRow(p) << QString::fromLatin1(p);
  }
  void characterClassFilterOnTableRows() {
    QFETCH(QString, pattern);
    document doc;
    modelTestModel m(&doc);
    const QStringList flags{"U", "UL", "L", "", "UX", "V"};
    // Writes the flags straight into the entities. No signal is needed, as neither proxy is
    // attached yet.
    for (int i = 0; i < flags.size(); ++i)
      m.createEntity(QStringLiteral("E%1").arg(i))->link->flags = flags[i];
    sortFilterProxy ours;
    QSortFilterProxyModel qt;
    for (QSortFilterProxyModel *p : {static_cast<QSortFilterProxyModel *>(&ours), &qt}) {
      p->setSourceModel(&m);
      p->setFilterRole(roleFlags);
      p->setFilterRegularExpression(QRegularExpression(pattern));
    }
    QCOMPARE(shown(ours), shown(qt));
  }

  // Sorting values with NaN or missing ones keeps a consistent order.
  void plainSortToleratesNaN() {
    // Less-than is false for any comparison with NaN, so NaN would seem equal to both 1 and 3 and
    // the sort would have no consistent order. The ranking expected is the missing value, both
    // NaNs, then the numbers: missing, NaN, NaN, 1, 2, 3.
    QStandardItemModel source(6, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<QVariant> values{3.0, nan, 1.0, QVariant(), nan, 2.0};
    for (int i = 0; i < values.size(); ++i)
      source.setData(source.index(i, 0), values[i], Qt::UserRole);
    sortFilterProxy p;
    p.setSourceModel(&source);
    p.setSortRole(Qt::UserRole);
    p.plainSort = true;
    p.sort(0);
    QVERIFY(!p.index(0, 0).data(Qt::UserRole).isValid());
    QVERIFY(std::isnan(p.index(1, 0).data(Qt::UserRole).toDouble()));
    QVERIFY(std::isnan(p.index(2, 0).data(Qt::UserRole).toDouble()));
    QCOMPARE(p.index(3, 0).data(Qt::UserRole).toDouble(), 1.0);
    QCOMPARE(p.index(5, 0).data(Qt::UserRole).toDouble(), 3.0);
  }
};
ORMO_TEST(tst_sortFilterProxy)
#include "tst_sortfilterproxy.moc"
