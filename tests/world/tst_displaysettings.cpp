// The display options of a view: defaults, the token list it is stored as,
// coalesced change signals, and check states that stay with their entities.

#include "models/displaysettings.h"
#include "models_testmodel.h"
#include "ormotest.h"

#include <QSignalSpy>

namespace {
// Five lists, as the document would hand them in.
struct fixture_t {
  // One list model per kind, indexed by the displaySettings list constants. sources() hands out
  // pointers to these members, so a fixture must outlive the settings built on it; the tests
  // declare it first, and the settings are then destroyed before it.
  modelTestModel lists[displaySettings::listCount];
  displaySettings::sources_t sources() {
    displaySettings::sources_t s;
    for (int i = 0; i < displaySettings::listCount; ++i)
      s.models[i] = &lists[i];
    return s;
  }
  abstractEntity *add(int list, const QString &name) { return lists[list].createEntity(name); }
};

// Goes through the encoded text instead of the fields, so a test sees exactly what would be
// stored, in stored order.
QStringList tokensOf(const displaySettings &d) {
  return displaySettings::settingsTokens(d.toSettingsText());
}
} // namespace

// Qt Test calls each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own settings, so no state passes from one to the
// next.
class tst_displaysettings : public QObject {
  Q_OBJECT
private slots:
  void defaultTokenList() {
    displaySettings d(displaySettings::sources_t(), false);
    const QStringList expected = {"nodes",
                                  "supports",
                                  "members",
                                  "releases",
                                  "xsections",
                                  "memberaxes",
                                  "textures",
                                  "nodeloads",
                                  "memberloads",
                                  "settlements",
                                  "thermals",
                                  "lofs",
                                  "displacements",
                                  "reactions",
                                  "deflections",
                                  "ink",
                                  "dimensions",
                                  "text",
                                  "fog:100,1",
                                  "zoom:1",
                                  "sectionScale:1",
                                  "loadScale:0.0234375",
                                  "reactionScale:0.0234375",
                                  "shearScale:0.0234375",
                                  "bmScale:0.0234375",
                                  "settlementScale:10",
                                  "displacementScale:10",
                                  "stressScale:2.5e+08"};
    // The comparison covers order as well as content. Flags that are off leave no token: stresses
    // and the node labels are missing here, while the scalar values follow the flags.
    QCOMPARE(tokensOf(d), expected);
    // The byte form: a 32-bit count, then UTF-16 big-endian strings.
    const QByteArray bytes = QByteArray::fromBase64(d.toSettingsText().toLatin1());
    // The explicit length is needed because the literal contains zero bytes, at which a plain C
    // string would end. 0x1c is 28, the number of tokens expected above.
    QCOMPARE(bytes.left(4), QByteArray("\x00\x00\x00\x1c", 4));
    // The length prefix counts bytes, not characters: "nodes" has 5 UTF-16 units, hence 0x0a, and
    // its first unit is 00 'n'.
    QCOMPARE(bytes.mid(4, 6), QByteArray("\x00\x00\x00\x0a\x00n", 6));
  }

  void numbersAsSixDigits_data() {
    QTest::addColumn<double>("range");
    QTest::addColumn<QString>("token");
    // With six significant digits the exponent form starts at 1e6, and below 1e-4: 1.5e6 and 5e-5
    // take it, while 0.0001 stays plain.
    QTest::newRow("1.5e6") << 1.5e6 << "stressScale:1.5e+06";
    QTest::newRow("5e-5") << 0.00005 << "stressScale:5e-05";
    // Six digits would give 1.23457e+08, which reads back as 123457000, so the full digits must be
    // written instead.
    QTest::newRow("more digits where six lose the value") << 123456789.0 << "stressScale:123456789";
    QTest::newRow("ten") << 10.0 << "stressScale:10";
    QTest::newRow("plain") << 0.0001 << "stressScale:0.0001";
  }
  void numbersAsSixDigits() {
    QFETCH(double, range);
    QFETCH(QString, token);
    displaySettings d(displaySettings::sources_t(), false);
    d.stressRange = range;
    QVERIFY(tokensOf(d).contains(token));
  }

  void burstGivesOneSignal() {
    displaySettings d(displaySettings::sources_t(), false);
    QSignalSpy spy(&d, &displaySettings::signal_settingsChanged);
    for (int row = 0; row < 10; ++row)
      QVERIFY(d.setData(d.index(row, 0), row % 2 == 0, Qt::CheckStateRole));
    // The settings post the notification to themselves, so ten accepted changes leave one pending
    // delivery. Emitting directly from setData would already have counted here.
    QCOMPARE(spy.count(), 0); // nothing before the event loop runs
    QCoreApplication::sendPostedEvents(&d, 0);
    QCOMPARE(spy.count(), 1);
    // A change after the delivery must post again. This fails if the pending mark is not cleared
    // once the signal has gone out.
    d.setQuality(1);
    QCoreApplication::sendPostedEvents(&d, 0);
    QCOMPARE(spy.count(), 2);
  }

  void qualityClamped_data() {
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("segments");
    QTest::addColumn<bool>("smoothLines");
    QTest::addColumn<bool>("multisample");
    QTest::addColumn<bool>("clip");
    // Quality is held to 0..4, so -3 becomes 0 and 9 becomes 4. Clipping replaces fog up to 2,
    // smooth lines belong to 3 alone, and multisampling to 4.
    QTest::newRow("below") << -3 << 0 << 9 << false << false << true;
    QTest::newRow("2") << 2 << 2 << 24 << false << false << true;
    QTest::newRow("3") << 3 << 3 << 24 << true << false << false;
    QTest::newRow("4") << 4 << 4 << 30 << false << true << false;
    QTest::newRow("above") << 9 << 4 << 30 << false << true << false;
  }
  void qualityClamped() {
    QFETCH(int, given);
    displaySettings d(displaySettings::sources_t(), false);
    d.setQuality(given);
    QTEST(int(d.quality), "stored");
    QTEST(d.circleSegments(), "segments");
    QTEST(d.smoothLines(), "smoothLines");
    QTEST(d.useMultisample(), "multisample");
    QTEST(d.clipInsteadOfFog(), "clip");
  }

  void tableShape() {
    fixture_t f;
    displaySettings d(f.sources(), true);
    // Column 0 holds the flags and the other five hold one list each. The row count is the larger
    // of the flag count and the longest list: 29 with empty lists, 40 once there are 40 groups.
    QCOMPARE(d.rowCount(), 29);
    QCOMPARE(d.columnCount(), 6);
    for (int i = 0; i < 40; ++i)
      f.add(displaySettings::listGroups, QStringLiteral("G%1").arg(i));
    QCOMPARE(d.rowCount(), 40);
    // Row 35 exists only because of the groups. In the flag column such a row reads as unchecked
    // and refuses writes, so it must not index past the flags.
    QCOMPARE(d.data(d.index(35, 0), Qt::CheckStateRole), QVariant(false));
    QVERIFY(!d.setData(d.index(35, 0), true, Qt::CheckStateRole));
    QCOMPARE(d.flagLabel(12), QStringLiteral("Node labels"));
    QCOMPARE(d.data(d.index(12, 0), Qt::CheckStateRole), QVariant(false)); // label-nodes
    QCOMPARE(d.data(d.index(15, 0), Qt::CheckStateRole), QVariant(true));  // displacements
  }

  void newEntriesAndCycles() {
    fixture_t f;
    displaySettings d(f.sources(), true);
    abstractEntity *g = f.add(displaySettings::listGroups, "G");
    abstractEntity *lc = f.add(displaySettings::listLoadcases, "L");
    abstractEntity *co = f.add(displaySettings::listCombinations, "C");
    // The entities were added after the settings were built, so these are the states given to
    // newcomers: groups fully checked (2), load cases shown, combinations hidden.
    QCOMPARE(d.groupState(g), 2);
    QVERIFY(d.isLoadcaseShown(lc));
    QVERIFY(!d.isCombinationShown(co));
    // Clicking a group cycles checked, partially checked, unchecked.
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
      // The value passed is not what gets stored: 2 is sent each time, yet the state steps 2, 1,
      // 0, 2.
      QVERIFY(d.setData(d.index(0, 1), 2, Qt::CheckStateRole));
      seen << d.data(d.index(0, 1), Qt::CheckStateRole).toInt();
    }
    QCOMPARE(seen, QList<int>({1, 0, 2}));
    QVERIFY(!d.setData(d.index(0, 1), 2, Qt::EditRole));
    // Row 3 is inside the 29-row table but beyond the single group, so the write must be refused.
    QVERIFY(!d.setData(d.index(3, 1), 2, Qt::CheckStateRole)); // no group there
  }

  // The fault: states followed row positions, so removing a group handed
  // its state to the group below.
  void removingAGroupKeepsItsNeighboursStates() {
    fixture_t f;
    displaySettings d(f.sources(), true);
    f.add(displaySettings::listGroups, "A");
    abstractEntity *b = f.add(displaySettings::listGroups, "B");
    abstractEntity *c = f.add(displaySettings::listGroups, "C");
    QVERIFY(d.setData(d.index(1, 1), 2, Qt::CheckStateRole)); // B: checked -> partial
    QVERIFY(d.setData(d.index(2, 1), 2, Qt::CheckStateRole)); // C -> partial
    QVERIFY(d.setData(d.index(2, 1), 2, Qt::CheckStateRole)); // C -> unchecked
    QCOMPARE(d.groupState(b), 1);
    // B and C now move up to rows 0 and 1, while b and c still point at living entities.
    QVERIFY(f.lists[displaySettings::listGroups].removeRows(0, 1)); // deletes A: no document
    QCOMPARE(d.groupState(b), 1);
    QCOMPARE(d.groupState(c), 0);
    // The same states read by row: B's 1 is now found at row 0 and C's 0 at row 1.
    QCOMPARE(d.data(d.index(0, 1), Qt::CheckStateRole).toInt(), 1);
    QCOMPARE(d.data(d.index(1, 1), Qt::CheckStateRole).toInt(), 0);
  }

  void roundTrip() {
    fixture_t f;
    displaySettings d(f.sources(), true);
    // The name itself contains a colon, so reading must split the token at the first colon only.
    f.add(displaySettings::listGroups, "G:1 with colon");
    f.add(displaySettings::listGroups, "Partial");
    f.add(displaySettings::listGroups, "Off");
    f.add(displaySettings::listLoadcases, "LC1");
    f.add(displaySettings::listCombinations, "Combo");
    f.add(displaySettings::listStyles, "Dashed");
    QVERIFY(d.setData(d.index(1, 1), 2, Qt::CheckStateRole)); // partial
    QVERIFY(d.setData(d.index(2, 1), 2, Qt::CheckStateRole));
    QVERIFY(d.setData(d.index(2, 1), 2, Qt::CheckStateRole)); // off
    QVERIFY(d.setData(d.index(0, 3), 2, Qt::CheckStateRole)); // combination on
    // One flag that is off by default is turned on and one that is on is turned off, so neither
    // can pass by keeping its default.
    d.flag[displaySettings::stresses] = true;
    d.flag[displaySettings::nodes] = false;
    d.zoomScale = 2.5;
    d.fogDistance = 30;
    d.fogCutoff = 0;
    d.setQuality(1);
    const QStringList tokens = tokensOf(d);
    // The digit in the token is not the check state: 1 stands for checked (state 2) and 0 for
    // partially checked (state 1).
    QVERIFY(tokens.contains("group,1:G:1 with colon"));
    QVERIFY(tokens.contains("group,0:Partial"));
    // An unchecked group is stored by its absence. The reader must therefore clear states first,
    // since a group otherwise starts checked; the state 0 expected further down depends on this.
    QVERIFY(!tokens.join('|').contains("Off"));

    // Built over the same lists, because tokens carry names that have to be matched to existing
    // entities.
    displaySettings back(f.sources(), true);
    back.fromSettingsText(d.toSettingsText());
    QCOMPARE(back.toSettingsText(), d.toSettingsText());
    QCOMPARE(back.groupState(f.lists[0].entityAt(0)), 2);
    QCOMPARE(back.groupState(f.lists[0].entityAt(1)), 1);
    QCOMPARE(back.groupState(f.lists[0].entityAt(2)), 0);
    QVERIFY(back.isCombinationShown(f.lists[2].entityAt(0)));
    QCOMPARE(int(back.quality), 3); // not stored
    QCOMPARE(back.fogCutoff, 0);
  }

  void readingAcceptsItsForms_data() {
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<bool>("nodes");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("fog");
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<int>("style");
    // Keys are matched without regard to case or surrounding blanks, and a blank before the number
    // is accepted. Fog keeps its defaults, 100 and 1, as no token sets it.
    QTest::newRow("capitals") << QStringList{" NODES ", "ZOOM: 2"} << true << 2.0 << 100.0 << 1
                              << 0;
    QTest::newRow("fog parts") << QStringList{"fog: 25 , 0"} << false << 1.0 << 25.0 << 0 << 0;
    // An unreadable number gives 0, not the default zoom of 1.
    QTest::newRow("bad number") << QStringList{"zoom:abc"} << false << 0.0 << 100.0 << 1 << 0;
    // An entity name that matches nothing and unknown keys are passed over without ending the
    // read, so the final "nodes" still takes effect.
    QTest::newRow("unknown skipped")
        << QStringList{"loadcase:Gone", "whatever", "colour:red", "nodes"} << true << 1.0 << 100.0
        << 1 << 0;
    QTest::newRow("checked style") << QStringList{"Style,1:S"} << false << 1.0 << 100.0 << 1 << 2;
    // Text other than a number after the comma still names the style, and gives the partial state.
    QTest::newRow("partial style") << QStringList{"style,x:S"} << false << 1.0 << 100.0 << 1 << 1;
  }
  void readingAcceptsItsForms() {
    QFETCH(QStringList, tokens);
    fixture_t f;
    abstractEntity *style = f.add(displaySettings::listStyles, "S");
    displaySettings d(f.sources(), true);
    d.fromSettingsText(displaySettings::settingsTextOf(tokens));
    QTEST(d.flag[displaySettings::nodes], "nodes");
    QVERIFY(!d.flag[displaySettings::members]); // every flag starts off
    QTEST(d.zoomScale, "zoom");
    QTEST(d.fogDistance, "fog");
    QTEST(int(d.fogCutoff), "cutoff");
    QTEST(d.styleState(style), "style");
  }

  void contourBands_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("hue");
    // Hue falls from 120 at zero to 0 at the stress range, 2.5e8 by default, and stays there
    // beyond it. Only the magnitude counts: -1.25e8 is half the range, so 120 * (1 - 0.5) = 60.
    QTest::newRow("zero") << 0.0 << 120;
    QTest::newRow("range") << 2.5e8 << 0;
    QTest::newRow("twice") << 5e8 << 0;
    QTest::newRow("negative half") << -1.25e8 << 60;
    // Not a number must still give a real hue; QColor reports -1 for a colour without one.
    QTest::newRow("nan") << std::nan("") << 0;
  }
  void contourBands() {
    QFETCH(double, value);
    displaySettings d(displaySettings::sources_t(), false);
    QTEST(d.contourColour(value).color.hue(), "hue");
  }

  void copyKeepsItsOwnClock() {
    displaySettings d(displaySettings::sources_t(), false);
    d.animationTime = 5;
    d.zoomScale = 3;
    // Options such as the zoom are carried over, but the animation time starts again from zero.
    displaySettings copy(d, false);
    QCOMPARE(copy.animationTime, 0.0);
    QCOMPARE(copy.zoomScale, 3.0);
  }
};

ORMO_TEST(tst_displaysettings)
#include "tst_displaysettings.moc"
