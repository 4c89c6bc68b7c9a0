/*
 * Checks the item models for styles, sheets and title blocks by editing cells through setData and
 * reading them back through data. Each test builds its own document, so no state passes from one
 * test to the next. After an edit the tests compare the cell texts with the fields of the entity
 * behind the row, and where it matters also the undo list, the emitted signals and the messages
 * caught by the presenter. Slots ending in _data supply rows to the slot of the same name, which
 * runs once per row.
 */
#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "entities/absresource.h"
#include "entities/groupresult.h"
#include "entities/resultrows.h"
#include "models/modelmiscshells.h"
#include "models/modelloadcase.h"
#include "models/modelsheetshells.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>

// The tables of styles, sheets and title blocks.
class tst_sheetModels : public QObject {
  Q_OBJECT

  static quint32 packed(int a, int r, int g, int b) {
    // Alpha goes in the top byte, as in QRgb, so packed(128, 255, 0, 0) is 0x80FF0000. The casts
    // come before the shifts because an alpha of 128 or more would not fit a signed int once
    // shifted by 24.
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
  }

private slots:
  // Pins the defaults a style gets from createEntity with only a name, column by column. The other
  // style tests lean on these values: a refused edit there must leave exactly what is listed here.
  void newStyleValues() {
    document doc;
    modelStyle &m = *doc.styleModel;
    absStyle *s = m.createEntity(QStringLiteral("S"));
    const int row = m.rowOf(s);
    QCOMPARE(m.columnCount(), 11);
    QCOMPARE(m.data(m.index(row, 1), Qt::DisplayRole).toUInt(), packed(160, 0, 170, 255));
    QCOMPARE(m.data(m.index(row, 2), Qt::DisplayRole).toUInt(), packed(160, 255, 85, 127));
    for (int column = 3; column <= 5; ++column)
      QCOMPARE(m.data(m.index(row, column), Qt::EditRole).toUInt(), packed(255, 0, 0, 0));
    QCOMPARE(m.data(m.index(row, 6), Qt::DisplayRole).value<QFont>().family(),
             QStringLiteral("Helvetica"));
    // Lengths are compared as text because the fixed single decimal is part of what is checked: a
    // plain number 3 would turn into "3", not "3.0".
    QCOMPARE(m.data(m.index(row, 7), Qt::DisplayRole).toString(), QStringLiteral("0.5"));
    QCOMPARE(m.data(m.index(row, 8), Qt::DisplayRole).toString(), QStringLiteral("1.5"));
    QCOMPARE(m.data(m.index(row, 9), Qt::DisplayRole).toString(), QStringLiteral("3.0"));
    QCOMPARE(m.data(m.index(row, 10), Qt::DisplayRole).toString(), QString());
    for (int column = 1; column <= 10; ++column) {
      // An invalid QVariant tells a view that the model has nothing for that role, so these
      // columns must offer no icon, no check box and no separate sort key.
      for (int role : {int(Qt::DecorationRole), int(Qt::CheckStateRole), int(roleSortKey)})
        QVERIFY(!m.data(m.index(row, column), role).isValid());
    }
    // Both blank rows are empty in every column.
    for (int column = 1; column <= 10; ++column)
      QCOMPARE(m.data(m.index(m.count() + 1, column), Qt::DisplayRole).toString(), QString());
  }

  // Lengths in mm to a tenth (halves away from zero), patterns of up to
  // eight lengths that add up to more than zero; a refused edit keeps the
  // old value and leaves no undo record.
  void styleLengthsAndPatterns_data() {
    // "shown" is the text expected after the attempt, whether or not it was accepted. For refused
    // rows it is therefore the old value: the default of a new style for columns 7 to 9, and the
    // "4, 1" set by the test body for column 10.
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    // 0.25 is exactly two and a half tenths, so it shows the rounding of a half: up to 0.3 here,
    // and for -0.05 below away from zero to -0.1.
    QTest::newRow("width quarter") << 7 << QVariant("0.25") << true << "0.3";
    // A negative width is accepted; among these columns only the pattern refuses negative lengths.
    QTest::newRow("width negative") << 7 << QVariant(-1) << true << "-1.0";
    QTest::newRow("gap half down") << 8 << QVariant("-0.05") << true << "-0.1";
    QTest::newRow("arrow letters") << 9 << QVariant("big") << false << "3.0";
    QTest::newRow("pattern spaced") << 10 << QVariant(" 2 , 1.25 ") << true << "2.0, 1.3";
    QTest::newRow("pattern eight")
        << 10 << QVariant("1,2,3,4,5,6,7,8") << true << "1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0";
    QTest::newRow("pattern nine") << 10 << QVariant("1,2,3,4,5,6,7,8,9") << false << "4.0, 1.0";
    QTest::newRow("pattern letters") << 10 << QVariant("2,x") << false << "4.0, 1.0";
    QTest::newRow("pattern negative") << 10 << QVariant("2,-1") << false << "4.0, 1.0";
    QTest::newRow("pattern two commas") << 10 << QVariant("2,,1") << false << "4.0, 1.0";
    QTest::newRow("pattern trailing comma") << 10 << QVariant("2,1,") << false << "4.0, 1.0";
    QTest::newRow("pattern empty") << 10 << QVariant("") << false << "4.0, 1.0";
    // The lengths are judged as rounded to a tenth: 0.04 becomes 0.0, so the total is zero and the
    // pattern is refused although the typed numbers add up to 0.04.
    QTest::newRow("pattern of no length") << 10 << QVariant("0, 0.04") << false << "4.0, 1.0";
    QTest::newRow("pattern not text") << 10 << QVariant(2.0) << false << "4.0, 1.0";
  }
  void styleLengthsAndPatterns() {
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    // Declared before the document so that it is destroyed after it. It collects messages, and the
    // check on it below demands that a refused length or pattern is turned down silently.
    scriptedPresenter presenter;
    document doc;
    modelStyle &m = *doc.styleModel;
    absStyle *s = m.createEntity(QStringLiteral("S"));
    const QModelIndex cell = m.index(m.rowOf(s), column);
    // Gives every row a known, non-empty pattern, so that a refused pattern edit can be told from
    // one that cleared the cell. The old text and the record count are read only after this, which
    // keeps this edit's own undo record out of the comparison.
    QVERIFY(m.setData(m.index(m.rowOf(s), 10), QStringLiteral("4, 1"), Qt::EditRole));
    const QString before = m.data(cell, Qt::DisplayRole).toString();
    const std::size_t records = doc.undoList.records.size();
    QCOMPARE(m.setData(cell, value, Qt::EditRole), accepted);
    QCOMPARE(m.data(cell, Qt::DisplayRole).toString(), shown);
    QCOMPARE(m.data(cell, Qt::EditRole).toString(), shown);
    QCOMPARE(doc.undoList.records.size(), records + (accepted ? 1 : 0));
    QVERIFY(presenter.shown.isEmpty());
    if (accepted) {
      // Undo is tried only after an accepted edit. A refused one leaves no record, so undo would
      // take back the "4, 1" from the set-up instead.
      doc.undo();
      QCOMPARE(m.data(cell, Qt::DisplayRole).toString(), before);
    }
  }

  // The total is stored beside the pattern, so both an edit and its undo have to update the two
  // together.
  void styleTotalFollowsPattern() {
    document doc;
    modelStyle &m = *doc.styleModel;
    absStyle *s = m.createEntity(QStringLiteral("S"));
    const QModelIndex cell = m.index(m.rowOf(s), 10);
    QVERIFY(m.setData(cell, QStringLiteral("2,1.25"), Qt::EditRole));
    QCOMPARE(s->pattern, QList<double>({2.0, 1.3}));
    // The total is that of the rounded lengths, 2.0 + 1.3, not the typed 3.25. QCOMPARE allows
    // doubles a tiny relative difference, so the error of the addition does not matter here, while
    // the comparison with 0.0 below has to match exactly.
    QCOMPARE(s->patternLength, 3.3);
    // Undo puts the empty pattern back, which cannot be typed.
    doc.undo();
    QVERIFY(s->pattern.isEmpty());
    QCOMPARE(s->patternLength, 0.0);
    QCOMPARE(m.data(cell, Qt::DisplayRole).toString(), QString());
  }

  // A colour is a packed number; anything else is refused, never stored as
  // transparent black. A colour edit is one of looks: stored results stay.
  void styleColours_data() {
    // "stored" is the packed colour expected afterwards. Refused rows expect opaque black, the
    // default that newStyleValues finds in column 3.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quint32>("stored");
    const quint32 halfRed = packed(128, 255, 0, 0);
    QTest::newRow("packed") << QVariant(halfRed) << true << halfRed;
    // As a signed int, 0x80FF0000 is negative (-2130771968). The same 32 bits must still arrive,
    // so a negative number is not a reason to refuse.
    QTest::newRow("signed") << QVariant(int(halfRed)) << true << halfRed;
    // The text is "2164195328", which is above the largest int, so reading it as a signed 32-bit
    // number would fail.
    QTest::newRow("text number") << QVariant(QString::number(halfRed)) << true << halfRed;
    QTest::newRow("colour") << QVariant(QColor(255, 0, 0, 128)) << true << halfRed;
    QTest::newRow("letters") << QVariant("red") << false << packed(255, 0, 0, 0);
    // One more than the largest 32-bit value. Cutting it down to 32 bits would leave 0, which is
    // transparent black, so the range has to be checked before narrowing.
    QTest::newRow("too large") << QVariant(Q_INT64_C(0x100000000)) << false << packed(255, 0, 0, 0);
  }
  void styleColours() {
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(quint32, stored);
    document doc;
    modelStyle &m = *doc.styleModel;
    absStyle *s = m.createEntity(QStringLiteral("S"));
    auto *lc = static_cast<groupLoadcase *>(doc.loadcaseModel->createEntity("LC1"));
    // The load case gets a result and the document is marked as having results, so that clearing
    // them would be noticed. Without this the last two checks of the test would prove nothing.
    lc->addDisplacement(new abstractDisplacement, true);
    doc.resultsExist = true;
    QSignalSpy cleared(&doc, &document::signal_analysisCleared);
    QSignalSpy looks(&m, &modelBaseclass_statics::signal_appearanceChanged);
    const QModelIndex cell = m.index(m.rowOf(s), 3);
    QCOMPARE(m.setData(cell, value, Qt::EditRole), accepted);
    QCOMPARE(m.data(cell, Qt::DisplayRole).toUInt(), stored);
    QCOMPARE(s->inkColour.rgba(), stored);
    // The colour also keeps its alpha as a float from 0 to 1, about 0.502 for 128 out of 255. The
    // cast gives both sides of QCOMPARE the same type.
    QCOMPARE(s->inkColour.alpha, float(QColor::fromRgba(stored).alphaF()));
    QCOMPARE(looks.count(), accepted ? 1 : 0);
    // Runs whatever the edit has posted to the event loop, so that a clearing of results put off
    // until later would still be counted by the spy.
    QCoreApplication::processEvents();
    QCOMPARE(cleared.count(), 0);
    QVERIFY(lc->hasResults());
  }

  // A font must survive the trip through the cell whole, with size and italics. The test also
  // covers a font given as text and an edit that is refused.
  void styleFontsComeBackUnchanged() {
    document doc;
    modelStyle &m = *doc.styleModel;
    absStyle *s = m.createEntity(QStringLiteral("S"));
    const QModelIndex cell = m.index(m.rowOf(s), 6);
    QFont font(QStringLiteral("DejaVu Serif"), 14);
    font.setItalic(true);
    QVERIFY(m.setData(cell, font, Qt::EditRole));
    QCOMPARE(m.data(cell, Qt::DisplayRole).value<QFont>(), font);
    QCOMPARE(m.data(cell, Qt::EditRole).value<QFont>(), font);
    // The metrics are kept apart from the font and must follow it, so their height is compared
    // with metrics freshly made from the same font.
    QCOMPARE(s->textMetrics->height(), QFontMetrics(font).height());
    // A font's text converts; a text that is no font keeps the font.
    QFont bold(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    QVERIFY(m.setData(cell, bold.toString(), Qt::EditRole));
    QCOMPARE(s->textFont, bold);
    QVERIFY(!m.setData(cell, QString(), Qt::EditRole));
    QCOMPARE(s->textFont, bold);
    // One undo goes from the bold font straight to the first one, which also shows that the
    // refused empty text left no record in between.
    doc.undo();
    QCOMPARE(s->textFont, font);
  }

  // Paper formats by name, sizes in mm; "Custom" or any real change of a
  // size makes the sheet "Custom"; a name that is no format is refused.
  void sheetSizes_data() {
    // "format" is set first, then "value" is written to "column". "shown" lists the format, width
    // and height cells expected afterwards, in column order.
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("A3 Portrait") << "Window" << 1 << QVariant("A3 Portrait") << true
                                 << QStringList{"A3 Portrait", "297", "420"};
    QTest::newRow("Custom chosen")
        << "A4 Landscape" << 1 << QVariant("Custom") << true << QStringList{"Custom", "297", "210"};
    QTest::newRow("case differs") << "A4 Landscape" << 1 << QVariant("a3 portrait") << false
                                  << QStringList{"A4 Landscape", "297", "210"};
    // Typing the size that is already there returns false and keeps the named format, so merely
    // leaving an editor does not turn the sheet into "Custom".
    QTest::newRow("width again") << "A4 Landscape" << 2 << QVariant("297") << false
                                 << QStringList{"A4 Landscape", "297", "210"};
    QTest::newRow("width 300") << "A4 Landscape" << 2 << QVariant("300") << true
                               << QStringList{"Custom", "300", "210"};
    // The sign is dropped, so -150 gives a height of 150. The width stays at the 0 that a "Window"
    // sheet has.
    QTest::newRow("height -150") << "Window" << 3 << QVariant(-150) << true
                                 << QStringList{"Custom", "0", "150"};
    // Unlike the repeated width above, -210 over a height of 210 is accepted: the size ends up the
    // same, but the format still becomes "Custom".
    QTest::newRow("height -210") << "A4 Landscape" << 3 << QVariant("-210") << true
                                 << QStringList{"Custom", "297", "210"};
    QTest::newRow("letters") << "A4 Landscape" << 2 << QVariant("wide") << false
                             << QStringList{"A4 Landscape", "297", "210"};
    QTest::newRow("fraction") << "A4 Landscape" << 2 << QVariant("297.5") << false
                              << QStringList{"A4 Landscape", "297", "210"};
    QTest::newRow("empty") << "A4 Landscape" << 3 << QVariant("") << false
                           << QStringList{"A4 Landscape", "297", "210"};
  }
  void sheetSizes() {
    QFETCH(QString, format);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QStringList, shown);
    scriptedPresenter presenter;
    document doc;
    modelSheet &m = *doc.sheetModel;
    absSheet *s = m.createEntity(QStringLiteral("Sheet"));
    const int row = m.rowOf(s);
    // The return value is left unchecked. A new sheet already is "Window", as sheetTitleBlocks
    // shows, so for those rows this writes what is there. The spy is created afterwards so that
    // its first signal belongs to the edit under test.
    m.setData(m.index(row, 1), format, Qt::EditRole);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QCOMPARE(m.setData(m.index(row, column), value, Qt::EditRole), accepted);
    for (int c = 1; c <= 3; ++c)
      QCOMPARE(m.data(m.index(row, c), Qt::DisplayRole).toString(), shown[c - 1]);
    if (accepted) {
      // The format, width and height cells are told together.
      QVERIFY(!changed.isEmpty());
      // The arguments of dataChanged are the top left and bottom right cells, so a view repaints
      // all three columns even when only one was typed into.
      QCOMPARE(changed.first().at(0).toModelIndex(), m.index(row, 1));
      QCOMPARE(changed.first().at(1).toModelIndex(), m.index(row, 3));
    }
  }

  // The title block by name ignoring case; "<none>" and empty text clear it,
  // a name no title has is refused with a message. A new sheet takes the
  // current title.
  void sheetTitleBlocks() {
    scriptedPresenter presenter;
    document doc;
    modelSheet &m = *doc.sheetModel;
    absTitle *title = doc.titleModel->createEntity(QStringLiteral("Main Title"));
    // count() is the number of real sheets, so this is the index of the first of the two blank
    // rows that follow them. It is read while no title is current, which is why its title cell is
    // still empty.
    const int blank = m.count();
    QCOMPARE(m.data(m.index(blank, 1), Qt::DisplayRole).toString(), QString());
    QCOMPARE(m.data(m.index(blank, 4), Qt::DisplayRole).toString(), QString());
    doc.titleModel->currentEntity = title;
    QCOMPARE(m.data(m.index(blank + 1, 4), Qt::DisplayRole).toString(),
             QStringLiteral("Main Title"));
    // Typing a name into the blank row creates the sheet. The row may then be elsewhere, so the
    // sheet is found by name and its row asked for again with rowOf.
    QVERIFY(m.setData(m.index(blank, 0), QStringLiteral("Plan"), Qt::EditRole));
    absSheet *s = static_cast<absSheet *>(m.findByName(QStringLiteral("Plan")));
    QVERIFY(s);
    QCOMPARE(s->titleBlock, title);
    const QModelIndex cell = m.index(m.rowOf(s), 4);
    QCOMPARE(m.data(m.index(m.rowOf(s), 1), Qt::DisplayRole).toString(), QStringLiteral("Window"));
    QCOMPARE(m.data(m.index(m.rowOf(s), 2), Qt::DisplayRole).toString(), QStringLiteral("0"));
    QVERIFY(m.setData(cell, QStringLiteral("<none>"), Qt::EditRole));
    QVERIFY(!s->titleBlock);
    // The name is matched ignoring case, but the cell then shows the title's own spelling because
    // the sheet points to the title and does not keep the typed text.
    QVERIFY(m.setData(cell, QStringLiteral("MAIN title"), Qt::EditRole));
    QCOMPARE(m.data(cell, Qt::DisplayRole).toString(), QStringLiteral("Main Title"));
    QVERIFY(presenter.shown.isEmpty());
    QVERIFY(!m.setData(cell, QStringLiteral("Other"), Qt::EditRole));
    QCOMPARE(presenter.texts(), QStringList{"There is no title named \"Other\"."});
    QCOMPARE(s->titleBlock, title);
    QVERIFY(m.setData(cell, QString(), Qt::EditRole));
    QVERIFY(!s->titleBlock);
    doc.undo();
    QCOMPARE(s->titleBlock, title);
    for (int column = 1; column <= 4; ++column) {
      QVERIFY(!m.data(m.index(m.rowOf(s), column), roleSortKey).isValid());
      QVERIFY(!m.data(m.index(m.rowOf(s), column), Qt::CheckStateRole).isValid());
    }
  }

  // Lines are child rows ending in an empty row; typing into that row
  // announces exactly one inserted child row, after it (the typed cell and a
  // view's caret on it stay in place). The tester watches a script of edits
  // and undo.
  void titleLines() {
    scriptedPresenter presenter;
    document doc;
    modelTitle &m = *doc.titleModel;
    // The tester listens to the model's signals for the whole test and reports a failure when they
    // disagree with the model's row counts or indexes, for example when rows appear without being
    // announced.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    absTitle *t = m.createEntity(QStringLiteral("T"));
    // A plain index does not follow rows that move. It can be reused below because the edits only
    // add or remove children of this title until the last step, which no longer uses it.
    const QModelIndex top = m.index(m.rowOf(t), 0);
    QCOMPARE(m.rowCount(top), 1);
    QCOMPARE(m.columnCount(top), 2);
    QCOMPARE(m.rowCount(m.index(m.count(), 0)), 1); // a blank row too
    QCOMPARE(m.flags(m.index(0, 1, top)),
             Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);

    QVERIFY(m.setData(m.index(0, 0, top), QStringLiteral("Project"), Qt::EditRole));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(0).toModelIndex(), top);
    // Arguments 1 and 2 are the first and last inserted rows. Both are 1: the typed row 0 becomes
    // a real line row and a new empty row comes after it.
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    QCOMPARE(inserted.first().at(2).toInt(), 1);
    QCOMPARE(t->entries, QStringList{"Project"});
    QCOMPARE(m.rowCount(top), 2);
    QCOMPARE(m.data(m.index(1, 0, top), Qt::DisplayRole).toString(), QString());

    // Each child row holds two lines, so row r and column c stand for entry 2 * r + c. Row 1,
    // column 1 is entry 3, and the skipped entries 1 and 2 are filled with empty text.
    QVERIFY(m.setData(m.index(1, 1, top), QStringLiteral("Bridge"), Qt::EditRole));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(t->entries, (QStringList{"Project", "", "", "Bridge"}));
    QVERIFY(m.setData(m.index(0, 1, top), QStringLiteral("B1"), Qt::EditRole));
    QCOMPARE(inserted.count(), 2); // an existing line: no row
    // Emptying a line keeps its place, otherwise the lines after it would move up. Four entries
    // still fill two rows, and the empty row makes three.
    QVERIFY(m.setData(m.index(0, 0, top), QString(), Qt::EditRole));
    QCOMPARE(t->entries.size(), 4);
    QCOMPARE(m.rowCount(top), 3);

    // Undo takes each step back, the typed lines with their rows.
    doc.undo();
    QCOMPARE(t->entries, (QStringList{"Project", "B1", "", "Bridge"}));
    // These two undos take back "B1" and then "Bridge". The second also removes the two filler
    // entries, so a single entry and two rows remain.
    doc.undo();
    doc.undo();
    QCOMPARE(t->entries, QStringList{"Project"});
    QCOMPARE(m.rowCount(top), 2);
    doc.undo();
    QVERIFY(t->entries.isEmpty());
    QCOMPARE(m.rowCount(top), 1);
    // A line typed under "<new>" makes a title holding it.
    const int blank = m.count();
    // The parent is the first blank row, which has no title behind it yet. The edit must create
    // the title and store the line as entry 1, with entry 0 left empty. The blank rows move down
    // by one, so blank is then the new title's row.
    QVERIFY(m.setData(m.index(0, 1, m.index(blank, 0)), QStringLiteral("Client"), Qt::EditRole));
    QCOMPARE(m.count(), blank + 1);
    QCOMPARE(m.container.rows().back()->entries, (QStringList{"", "Client"}));
    QCOMPARE(m.rowCount(m.index(blank, 0)), 2);
    QCOMPARE(m.rowCount(m.index(blank + 1, 0)), 1);
    QVERIFY(presenter.shown.isEmpty());
  }

  // "cells" lists the texts row by row, two per row, including the empty row at the end. Three
  // lines need two rows plus the empty one, so six cells, the same as four lines.
  void titleRows_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("none") << QStringList() << QStringList{"", ""};
    QTest::newRow("three") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c", "", "", ""};
    QTest::newRow("four") << QStringList{"a", "b", "c", "d"}
                          << QStringList{"a", "b", "c", "d", "", ""};
  }
  void titleRows() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, cells);
    document doc;
    modelTitle &m = *doc.titleModel;
    absTitle *t = m.createEntity(QStringLiteral("T"));
    // Written straight into the entity, past setData, so nothing is announced or recorded for
    // undo. The row count and the cells must follow from the entries as they are when asked for.
    t->entries = entries;
    const QModelIndex top = m.index(m.rowOf(t), 0);
    QCOMPARE(m.rowCount(top) * 2, int(cells.size()));
    for (int i = 0; i < cells.size(); ++i) {
      // The row is i / 2 and the column i % 2, so cell 3 is row 1, column 1: "d" with four lines,
      // but empty with three.
      QCOMPARE(m.data(m.index(i / 2, i % 2, top), Qt::DisplayRole).toString(), cells[i]);
      QCOMPARE(m.data(m.index(i / 2, i % 2, top), Qt::EditRole).toString(), cells[i]);
    }
    QVERIFY(!m.data(m.index(0, 0, top), Qt::DecorationRole).isValid());
    QVERIFY(!m.setData(m.index(0, 0, top), QStringLiteral("x"), Qt::CheckStateRole));
  }

  // Column 1 of a title's own row holds its image, while column 1 of its child rows holds a line
  // of text. The image is found by resource name ignoring case, and an unknown name keeps the old
  // image and shows one message.
  void titleImageByName() {
    scriptedPresenter presenter;
    document doc;
    modelTitle &m = *doc.titleModel;
    absResource *logo = doc.resourceModel->createEntity(QStringLiteral("Logo"));
    absTitle *t = m.createEntity(QStringLiteral("T"));
    const QModelIndex cell = m.index(m.rowOf(t), 1);
    QVERIFY(m.setData(cell, QStringLiteral("LOGO"), Qt::EditRole));
    QCOMPARE(t->logo, logo);
    QCOMPARE(m.data(cell, Qt::DisplayRole).toString(), QStringLiteral("Logo"));
    QVERIFY(!m.setData(cell, QStringLiteral("nothing"), Qt::EditRole));
    QCOMPARE(t->logo, logo);
    QCOMPARE(presenter.shown.size(), 1);
    QVERIFY(m.setData(cell, QStringLiteral("<none>"), Qt::EditRole));
    QVERIFY(!t->logo);
    QCOMPARE(m.data(cell, Qt::DisplayRole).toString(), QString());
  }
};

// The class uses Q_OBJECT but is defined in a .cpp file, so the code moc generates for it has to
// be included here, after the full class definition.
ORMO_TEST(tst_sheetModels)
#include "tst_sheetmodels.moc"
