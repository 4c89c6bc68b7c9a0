/*
 * Tests editing through modelTestModel: writes into existing cells, writes into a blank row, which
 * create an entity, and the ways of adding entities directly. An edit that changes a value is
 * announced and puts a record at the front of the document's undo list; a declined or unchanged
 * one must leave the list alone. Creation counts as one added record that covers the values set
 * along with it. Tests that count records either call clearUndo after set-up or reckon with the
 * records that set-up made.
 */
#include "ormotest.h"

#include "document/document.h"

#include "models_testmodel.h"

#include "models_rowcheck.h"
#include "scriptedpresenter.h"
#include <QSignalSpy>
#include <cstring>

class tst_modelEdit : public QObject {
  Q_OBJECT

  static int kindCount(const document &d, undoRecord::kind_t kind) {
    int n = 0;
    for (const undoRecord &r : d.undoList.records)
      n += r.kind == kind ? 1 : 0;
    return n;
  }

private slots:
  void nameIntoNewRowCreatesOnce() {
    document doc;
    modelTestModel m(&doc);
    m.childRows = 1;
    modelRowCheck rows(&m);
    m.createEntity("Beam");
    doc.clearUndo();
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy frozen(&m, &modelBaseclass_statics::signal_copyFrozen);
    // Row 1 is the first blank row. "beam" clashes with "Beam" because names are compared without
    // case, so it gets the suffix _(2).
    QVERIFY(m.setData(m.index(1, 0), "beam", Qt::EditRole));
    QCOMPARE(m.count(), 2);
    QCOMPARE(m.topRowCount(), 4);
    modelTestEntity *e = m.container.at(1);
    QCOMPARE(e->name(), QString("beam_(2)"));
    QCOMPARE(e->value, 2.5);                          // blank values copied
    QCOMPARE(e->factors, std::vector<double>({1.0})); // child block too
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 1); // at its own row, "<new>" below
    QCOMPARE(frozen.count(), 1);
    QCOMPARE(frozen.first().at(0).toInt(), 1);
    // Name, copied values and child block come under the single added record, so one undo step
    // covers the whole row.
    QCOMPARE(int(doc.undoList.records.size()), 1);
    QCOMPARE(doc.undoList.records.front().kind, undoRecord::kindAdded);
    QCOMPARE(doc.undoList.records.front().entity, e);
    QVERIFY(m.initialisingRows.empty());
    QCOMPARE(rows.mismatches, 0);
  }

  void emptyOrUnchangedBlankEditsCreateNothing_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty name") << 0 << QVariant(QString(""));
    // The blank row already holds 2.5, so writing it back is no change and creates nothing.
    QTest::newRow("blank value written back") << 1 << QVariant(QString("2.5"));
    QTest::newRow("emptied cell") << 3 << QVariant(QString(""));
    QTest::newRow("invalid value") << 1 << QVariant();
  }
  void emptyOrUnchangedBlankEditsCreateNothing() {
    QFETCH(int, column);
    QFETCH(QVariant, value);
    document doc;
    modelTestModel m(&doc);
    QVERIFY(!m.setData(m.index(0, column), value, Qt::EditRole));
    QCOMPARE(m.count(), 0);
    QVERIFY(doc.undoList.records.empty());
  }

  void valueIntoNewRowTakesFrozenName() {
    document doc;
    modelTestModel m(&doc);
    modelRowCheck rows(&m);
    // The slot fills in the name through the reference argument, so it has to run before setData
    // goes on; a direct connection in the same thread does that.
    connect(&m, &modelBaseclass_statics::signal_getFrozenName, this,
            [](QString &name) { name = QStringLiteral("Typed"); });
    QVERIFY(m.setData(m.index(0, 1), "7.25", Qt::EditRole));
    modelTestEntity *e = m.container.at(0);
    QCOMPARE(e->name(), QString("Typed"));
    QCOMPARE(e->value, 7.25);
    QCOMPARE(int(doc.undoList.records.size()), 1); // the added record only
    QCOMPARE(rows.announcements, 1);
    QCOMPARE(rows.mismatches, 0);
  }

  void checkStateOnNameCellCreatesWithoutApplying() {
    modelTestModel m;
    const int calls = m.setCellCalls;
    // A check state holds no name, so the entity gets the generated name "1"; creating it is
    // enough for setData to return true.
    QVERIFY(m.setData(m.index(0, 0), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(m.count(), 1);
    QCOMPARE(m.container.at(0)->name(), QString("1"));
    QVERIFY(m.setCellCalls > calls); // only the blank copies
    QVERIFY(!m.container.at(0)->checked);
  }

  void editsOfEntities() {
    document doc;
    modelTestModel m(&doc);
    modelTestEntity *e = m.createEntity("A");
    m.createEntity("B");
    doc.clearUndo();
    QSignalSpy data(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);

    QVERIFY(m.setData(m.index(0, 1), "3.5", Qt::EditRole));
    QCOMPARE(e->value, 3.5);
    QCOMPARE(e->recomputes, 1);
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.first().at(1).value<QModelIndex>(), m.index(0, 3)); // widened by the setter
    QCOMPARE(changed.count(), 1);
    const undoRecord &r = doc.undoList.records.front();
    QCOMPARE(r.kind, undoRecord::kindValue);
    // the stored value, not its display text, where the model offers it
    QCOMPARE(r.oldValue->toDouble(), 0.0);
    QCOMPARE(r.cellPath->row, 0);
    QCOMPARE(r.cellPath->column, 1);
    // The record keeps the role along with the old value, here the exact value role although the
    // edit came in as Qt::EditRole.
    QCOMPARE(r.cellPath->role, int(roleExactValue));

    // the same text is no change
    QVERIFY(!m.setData(m.index(0, 1), "3.500", Qt::EditRole));
    QVERIFY(!m.setData(m.index(0, 1), "1", Qt::DisplayRole));
    QCOMPARE(int(doc.undoList.records.size()), 1);
  }

  // A declined value leaves no record and reports failure.
  void declinedValueLeavesNoRecord() {
    document doc;
    modelTestModel m(&doc);
    modelTestEntity *e = m.createEntity("A");
    doc.clearUndo();
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    // A number out of range and a text that is no number fail alike: value stays 0 and no
    // recompute runs.
    QVERIFY(!m.setData(m.index(0, 1), "-4", Qt::EditRole));
    QVERIFY(!m.setData(m.index(0, 1), "abc", Qt::EditRole));
    QCOMPARE(e->value, 0.0);
    QCOMPARE(e->recomputes, 0);
    QVERIFY(doc.undoList.records.empty());
    QCOMPARE(changed.count(), 0);
  }

  // Two different lists both show as empty text; they still differ.
  void listsCompareByValue() {
    document doc;
    modelTestModel m(&doc);
    modelTestEntity *e = m.createEntity("A");
    e->list = QStringList{"x", "y"};
    doc.clearUndo();
    QVERIFY(m.setData(m.index(0, 2), QStringList{"z"}, Qt::EditRole));
    QCOMPARE(e->list, QStringList({"z"}));
    QVERIFY(!m.setData(m.index(0, 2), QStringList{"z"}, Qt::EditRole));
    QCOMPARE(doc.undoList.records.front().oldValue->toStringList(), QStringList({"x", "y"}));
    QVERIFY(!cellValuesEqual(QVariantList{1}, QVariantList{2}));
    QVERIFY(!cellValuesEqual(QStringList{"a"}, QString("a")));
    QVERIFY(cellValuesEqual(2, QString("2")));
  }

  // A number and a text are equal when the number's shortest text is the
  // text, whichever side each is on.
  void numberAgainstText_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("equal");
    QTest::newRow("whole") << 2000.0 << "2000" << true;
    QTest::newRow("shown with decimals") << 2000.0 << "2000.000" << false;
    QTest::newRow("fraction") << 0.5 << "0.5" << true;
    QTest::newRow("fraction with a zero") << 0.5 << "0.50" << false;
    QTest::newRow("exponent") << 1.5e20 << "1.5e+20" << true;
    // The last 0 belongs to the exponent: a comparison that strips trailing zeros would turn it
    // into 1e+2.
    QTest::newRow("exponent ending in zero") << 1e20 << "1e+20" << true;
    QTest::newRow("negative zero") << -0.0 << "0" << true;
    QTest::newRow("zero shown") << 0.0 << "0.000" << false;
    QTest::newRow("ten") << 10.0 << "10" << true;
  }
  void numberAgainstText() {
    QFETCH(double, number);
    QFETCH(QString, text);
    QFETCH(bool, equal);
    QCOMPARE(cellValuesEqual(number, text), equal);
    QCOMPARE(cellValuesEqual(text, number), equal);
  }

  void renames() {
    document doc;
    modelTestModel m(&doc);
    modelTestEntity *a = m.createEntity("Alpha");
    modelTestEntity *b = m.createEntity("Beta");
    doc.clearUndo();
    QVERIFY(!m.setData(m.index(0, 0), "Alpha", Qt::EditRole));
    // an empty name renames nothing but the row is refreshed
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    // This returns true although nothing is stored, and the one signal_modelChanged lets a view
    // drop the emptied text.
    QVERIFY(m.setData(m.index(0, 0), "", Qt::EditRole));
    QCOMPARE(a->name(), QString("Alpha"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(doc.undoList.records.empty());
    // blanks around the same name: set again, simplified back
    QVERIFY(m.setData(m.index(0, 0), " Alpha ", Qt::EditRole));
    QCOMPARE(a->name(), QString("Alpha"));
    // a case change of its own name is allowed
    QVERIFY(m.setData(m.index(0, 0), "ALPHA", Qt::EditRole));
    QCOMPARE(a->name(), QString("ALPHA"));
    // another entity's name gives way to a generated one
    QVERIFY(m.setData(m.index(1, 0), "alpha", Qt::EditRole));
    QCOMPARE(b->name(), QString("alpha_(2)"));
    // The lookup ignores case and follows the rename: the new name finds the entity and the old
    // one finds nothing.
    QCOMPARE(m.findByName("ALPHA_(2)"), b);
    QCOMPARE(m.findByName("alpha"), a);
    QVERIFY(m.findByName("Beta") == nullptr);
    QCOMPARE(doc.undoList.records.front().oldValue->toString(), QString("Beta"));
  }

  // A typed name that would not read back the same from a saved file is
  // refused with a message, on a rename and on "<new>", and the name stays.
  void oddTypedNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem"); // empty: taken
    const QString blank = QStringLiteral("A name cannot be blank.");
    QTest::newRow("one space") << QStringLiteral(" ") << blank;
    QTest::newRow("two spaces") << QStringLiteral("  ") << blank;
    QTest::newRow("no-break space") << QStringLiteral("\u00a0") << blank;
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << blank;
    QTest::newRow("ogham space") << QStringLiteral(" \u1680 ") << blank;
    QTest::newRow("U+FFFE") << QStringLiteral("a\ufffe")
                            << QStringLiteral("A name cannot contain the character U+FFFE.");
    // The escape takes exactly four hex digits, so this is U+FFFF followed by the letter b.
    QTest::newRow("U+FFFF") << QStringLiteral("\uffffb")
                            << QStringLiteral("A name cannot contain the character U+FFFF.");
    // A literal cannot name a lone surrogate, so the string is built from a QChar.
    QTest::newRow("lone high surrogate")
        << QString(QChar(0xd800)) << QStringLiteral("A name cannot contain the character U+D800.");
    QTest::newRow("lone low surrogate")
        << QStringLiteral("n") + QChar(0xdc01) + QStringLiteral("1")
        << QStringLiteral("A name cannot contain the character U+DC01.");
    // U+1FFFF takes two UTF-16 units, so the check has to join the pair before it judges the
    // character; U+1F600 below is also a pair, but a valid character, and is accepted.
    QTest::newRow("noncharacter beyond the first plane")
        << QStringLiteral("n\U0001FFFF")
        << QStringLiteral("A name cannot contain the character U+1FFFF.");
    QTest::newRow("surrogate pair") << QStringLiteral("n\U0001F600") << QString();
    QTest::newRow("bidi marks") << QStringLiteral("\u202en\u200e1") << QString();
  }
  void oddTypedNames() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    scriptedPresenter presenter;
    document doc;
    modelTestModel m(&doc);
    modelTestEntity *a = m.createEntity("Alpha");
    doc.clearUndo();
    QCOMPARE(m.setData(m.index(0, 0), name, Qt::EditRole), problem.isEmpty());
    QCOMPARE(a->name(), problem.isEmpty() ? name : QStringLiteral("Alpha"));
    QCOMPARE(doc.undoList.records.size(), std::size_t(problem.isEmpty() ? 1 : 0));
    QCOMPARE(presenter.texts(), problem.isEmpty() ? QStringList() : QStringList{problem});

    // On "<new>" a blank name makes an item named as one made from another
    // cell is; any other refused name makes nothing.
    presenter.shown.clear();
    const bool blank = abstractEntity::simplifiedName(name).isEmpty();
    // Row 1 is blank, as the model holds one entity. An accepted name is already borne by row 0 by
    // now, yet it still makes a second item.
    QCOMPARE(m.setData(m.index(1, 0), name, Qt::EditRole), problem.isEmpty() || blank);
    QCOMPARE(m.count(), problem.isEmpty() || blank ? 2 : 1);
    if (blank)
      QVERIFY(!abstractEntity::simplifiedName(m.container.at(1)->name()).isEmpty());
    QCOMPARE(presenter.texts(),
             problem.isEmpty() || blank ? QStringList() : QStringList{problem});
  }

  void validityChangeRefreshesNameCell() {
    modelTestModel m;
    modelTestEntity *e = m.createEntity("A");
    e->value = -1; // invalid
    QSignalSpy data(&m, &QAbstractItemModel::dataChanged);
    QVERIFY(m.setData(m.index(0, 1), "1", Qt::EditRole));
    // The first signal covers the edited cell, the second the name cell, because the step from -1
    // to 1 turns an invalid entity valid and that shows there.
    QCOMPARE(data.count(), 2);
    QCOMPARE(data.last().at(0).value<QModelIndex>(), m.index(0, 0));
  }

  void libraryEntitiesAreNotEdited() {
    modelTestModel m;
    modelTestEntity *e = m.createEntity("Lib");
    e->link->flags = QStringLiteral("UL");
    // setData refuses by itself, so a caller that does not look at flags() cannot change such an
    // entity either.
    QVERIFY(!m.setData(m.index(0, 1), "5", Qt::EditRole));
    QVERIFY(!m.setData(m.index(0, 0), "New", Qt::EditRole));
    QCOMPARE(e->value, 0.0);
  }

  void childCellsOfNewRowRecordNothing() {
    document doc;
    modelTestModel m(&doc);
    m.childRows = 2;
    // Child row 1 of the blank row is written: the new entity takes 1.0 for child row 0 from the
    // blank values and the typed 4.0 for row 1.
    QVERIFY(m.setData(m.index(1, 0, m.index(0, 0)), "4", Qt::EditRole));
    QCOMPARE(m.count(), 1);
    QCOMPARE(m.container.at(0)->factors, std::vector<double>({1.0, 4.0}));
    QCOMPARE(int(doc.undoList.records.size()), 1);
    QVERIFY(m.setData(m.index(0, 0, m.index(0, 0)), "6", Qt::EditRole));
    QCOMPARE(int(doc.undoList.records.size()), 2);
    // For a child cell the path holds the row of its parent as well, since the child's own row
    // does not tell which entity it belongs to.
    QCOMPARE(doc.undoList.records.front().cellPath->topLevel, false);
    QCOMPARE(doc.undoList.records.front().cellPath->parentRow, 0);
  }

  // A typed text gives the cell the number it reads as, to the bit, or is
  // declined when it reads as none (names and whole numbers are read the
  // short way).
  void typedNumbers_data() {
    QTest::addColumn<QString>("typed");
    // Several texts sit just past the 32-bit range: 4294967301 is 2^32 + 5 and would come out as 5
    // if a short reading wrapped round.
    for (const char *t : {"12", "007", " +5 ", "-5", "-0", "123456789", "2147483648", "4294967301",
                          "-2147483649", "1e3", "2.50", "N1", "name", "inf", "nan", "-", ""})
      QTest::newRow(*t ? t : "empty") << QString::fromLatin1(t);
  }
  void typedNumbers() {
    QFETCH(QString, typed);
    document doc;
    modelTestModel m(&doc);
    m.childRows = 1;
    m.createEntity("Beam");
    // 0.125 equals none of the typed numbers, so an accepted text is a real change and a declined
    // one is seen to leave the cell alone.
    m.container.at(0)->factors = {0.125};
    bool ok = false;
    const double expected = typed.toDouble(&ok);
    QCOMPARE(m.setData(m.index(0, 0, m.index(0, 0)), typed, Qt::EditRole), ok);
    const double stored = m.container.at(0)->factors.at(0);
    // Bytes are compared because == takes -0 and 0 as equal and a NaN as unequal to itself.
    if (ok)
      QCOMPARE(std::memcmp(&stored, &expected, sizeof stored), 0);
    else
      QCOMPARE(stored, 0.125);
  }

  void entityChanged() {
    modelTestModel m, other;
    m.childRows = 1;
    modelTestEntity *e = m.createEntity("A");
    modelTestEntity *foreign = other.createEntity("A");
    QSignalSpy data(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    // The foreign entity bears the same name as the one in the model, so it must be told apart by
    // identity, not by name.
    m.entityChanged(foreign, true);
    m.entityChanged(nullptr, true);
    QCOMPARE(data.count() + changed.count(), 0);
    m.entityChanged(e, false);
    // One signal covers the row and one its child block, as childRows is 1.
    QCOMPARE(data.count(), 2);
    QCOMPARE(changed.count(), 0);
    m.entityChanged(e, true);
    QCOMPARE(changed.count(), 1);
  }

  void creationPaths() {
    document doc;
    modelTestModel m(&doc);
    modelRowCheck rows(&m);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &modelBaseclass_statics::signal_modelChanged);
    m.createEntity("A");
    QCOMPARE(m.createEntity("A")->name(), QString("A_(2)"));
    QCOMPARE(int(doc.undoList.records.size()), 2);
    // taking over built entities records nothing and keeps names
    std::vector<modelTestEntity *> list{new modelTestEntity("A", 17), nullptr,
                                        new modelTestEntity("Q", 17)};
    m.appendList({});
    // An empty list announces nothing; the count of 2 comes from the two calls of createEntity.
    QCOMPARE(changed.count(), 2);
    m.appendList(list);
    // The null entry is skipped, so two entities follow the two created ones, and they are
    // announced as one block of rows 2 to 3.
    QCOMPARE(m.count(), 4);
    QCOMPARE(inserted.last().at(1).toInt(), 2);
    QCOMPARE(inserted.last().at(2).toInt(), 3);
    QCOMPARE(changed.count(), 3);
    QVERIFY(m.appendEntity(nullptr) == nullptr);
    QVERIFY(m.appendEntity(list[0]) == nullptr); // already held
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(int(doc.undoList.records.size()), 2);
    QCOMPARE(rows.mismatches, 0);
    // A model without a document still creates entities, having no undo list to write to.
    modelTestModel loose;
    QVERIFY(loose.createEntity("x"));
  }
};
ORMO_TEST(tst_modelEdit)
#include "tst_modeledit.moc"
