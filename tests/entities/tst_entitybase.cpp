/*
 * Tests what entities share through their base: the packed identity, the name with its sort key
 * and pattern, flags and rare fields, and the two-way links between an entity and its dependants.
 * The tests build small testEntity objects, change them through the public calls and read the
 * state back from the entity or its link record. Where a fast path exists, as for key comparison,
 * packed heads or the indexed dependant set, it is checked against a plain and slower equivalent.
 * Serials and the update queue are shared by the whole process, so tests that compare serials
 * depend on the exact order of creation and release.
 */
#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/entitycounts.h"
#include "entities/namecompare.h"
#include "testentity.h"

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <tuple>

class tst_entitybase : public QObject {
  Q_OBJECT
private slots:
  // The type sits in the top byte and the serial in the low 24 bits. A serial of 0 means no
  // identity, hence the check that it is above 0.
  void identityPacksTypeAndSerial() {
    testEntity n(QStringLiteral("N1"), 17);
    QCOMPARE(int(n.identity >> 24), 17);
    QCOMPARE(n.typeCode(), 17);
    QCOMPARE(int(n.identity & 0xFFFFFF), n.serial());
    QVERIFY(n.serial() > 0);
    QVERIFY(n.hasIdentity());
  }

  void releasedSerialsAreReusedLastFirst() {
    std::vector<std::unique_ptr<testEntity>> made;
    for (int i = 0; i < 10; ++i)
      made.emplace_back(new testEntity(QStringLiteral("E%1").arg(i)));
    const int s5 = made[5]->serial(), s9 = made[9]->serial();
    // The order of these two resets matters: released serials come back like a stack, so the one
    // freed last, s9, goes to the first new entity and s5 to the second.
    made[5].reset();
    made[9].reset();
    testEntity first, second, third;
    QCOMPARE(first.serial(), s9);
    QCOMPARE(second.serial(), s5);
    QVERIFY(third.serial() != s5 && third.serial() != s9);
  }

  // A bare row starts with type 0 and gets its type later. Setting the byte must leave the serial
  // bits alone, since the serial was already given out at construction.
  void resultRowsSetTheirTypeByte() {
    abstractEntity row;
    QCOMPARE(row.typeCode(), 0);
    QVERIFY(row.link == nullptr);
    const int s = row.serial();
    row.setTypeCode(194);
    QCOMPARE(row.typeCode(), 194);
    QCOMPARE(row.serial(), s);
    // Without a link record the base operations do nothing.
    row.update();
    row.setName(QStringLiteral("x"));
    QCOMPARE(row.name(), QString());
    QCOMPARE(row.pickLabel(0), QStringLiteral("Entity : "));
    QVERIFY(!row.isLibrary());
    QCOMPARE(updateQueue::instance().pendingCount(), 0);
  }

  // Counts by serial, and in a hash of their own for entities without one:
  // neither kind reads the other's count.
  void countsFollowEachEntity() {
    testEntity a(QStringLiteral("A")), b(QStringLiteral("B")), unnumbered(QStringLiteral("U"));
    const abstractEntity::identity_t kept = unnumbered.identity;
    // Clears the low 24 bits and keeps the type byte, which makes an entity without a serial that
    // the counts have to tell apart by other means.
    unnumbered.identity &= ~abstractEntity::identity_t(0xFFFFFF);
    entityCounts counts;
    for (const abstractEntity *e : {&a, &unnumbered, &a, &unnumbered, &unnumbered})
      counts.add(e);
    QCOMPARE(counts.value(&a), 2);
    QCOMPARE(counts.value(&b), 0);
    QCOMPARE(counts.value(&unnumbered), 3);
    // drop() returns the count that remains, so 3 becomes 2 here, while remove() below forgets the
    // entity whatever its count.
    QCOMPARE(counts.drop(&unnumbered), 2);
    QCOMPARE(counts.drop(&a), 1);
    QCOMPARE(counts.drop(&b), 0); // never counted: stays at none
    QCOMPARE(counts.value(&b), 0);
    counts.remove(&unnumbered);
    QCOMPARE(counts.value(&unnumbered), 0);
    QCOMPARE(counts.drop(&unnumbered), 0);
    QCOMPARE(counts.value(&a), 1);
    // The array is indexed by serial, so it must reach past the serial of the highest entity
    // counted, not just past the number of entities.
    const std::size_t capacity = counts.capacity();
    QVERIFY(capacity > std::size_t(a.serial()));
    counts.clear();
    QCOMPARE(counts.value(&a), 0);
    QCOMPARE(counts.value(&unnumbered), 0);
    // The array stays for the next selection, empty.
    QCOMPARE(counts.capacity(), capacity);
    // Counting b after the clear would bring back an old count of a if clear() had only reset a
    // size and left the values in place.
    counts.add(&b);
    QCOMPARE(counts.value(&a), 0);
    QCOMPARE(counts.value(&b), 1);
    counts.clear();
    QCOMPARE(counts.value(&b), 0);
    // The serial is put back before the destructor runs, so that it is released as usual and not
    // lost.
    unnumbered.identity = kept;
  }

  void serialSpaceIsBounded() {
    // Moves the counter to the last serial that fits in 24 bits, so one more entity can be
    // numbered. The check below holds only if serials released by earlier tests are not handed out
    // first.
    abstractEntity::setNextSerial(abstractEntity::maxSerial);
    auto last = std::make_unique<testEntity>(QStringLiteral("last"));
    QCOMPARE(last->serial(), 0xFFFFFF);
    testEntity none(QStringLiteral("none"));
    QVERIFY(!none.hasIdentity()); // creation fails cleanly instead of spilling into the type
    QCOMPARE(none.typeCode(), 17);
    // Releasing the last serial makes room again: the next entity gets 0xFFFFFF back, although the
    // counter itself is exhausted.
    last.reset();
    testEntity reused(QStringLiteral("reused"));
    QCOMPARE(reused.serial(), 0xFFFFFF);
  }

  void doubleReleaseIsCaught() {
#ifdef QT_NO_DEBUG
    // Only builds without debug assertions get past the second release, so the refusal and its
    // warning can be tested there alone.
    auto e = std::make_unique<testEntity>();
    const int s = e->serial();
    QVERIFY(abstractEntity::releaseSerial(s));
    // The expected warning has to be announced before the call that prints it. Qt Test also fails
    // the function if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("released twice"));
    QVERIFY(!abstractEntity::releaseSerial(s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("released twice"));
    e.reset(); // its own release is the third: still refused
    // Two entities are needed: the first shows that the serial was queued at all, the second that
    // it was not queued again by the refused releases.
    testEntity reuse, next;
    QCOMPARE(reuse.serial(), s); // queued once only
    QVERIFY(next.serial() != s);
#else
    QSKIP("a double release asserts in debug builds");
#endif
  }

  void typeOnlyConstructor() {
    // Built from a type code alone, the entity has flags X and an empty name. Built from a name it
    // has flags U. The creation number rises with each entity, whatever serial it receives.
    testEntity e(17);
    QCOMPARE(e.link->flags, QStringLiteral("X"));
    QCOMPARE(e.name(), QString());
    QCOMPARE(e.link->firstNumber(), 0);
    testEntity f(QStringLiteral("N3"));
    QCOMPARE(f.link->flags, QStringLiteral("U"));
    QVERIFY(f.creationNumber > e.creationNumber);
  }

  // Each row gives a name, its sort key, the key with its numbers replaced by X, and the first
  // number. Keys start with a space, are in lower case and pad numbers to six digits, so that
  // plain text order puts N2 before N10.
  void sortKeys_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("first");
    QTest::newRow("N12") << "N12"
                         << " n+000012"
                         << " n+X" << 12;
    // Spaces in the name vanish from the key, so this row has the same key as N12.
    QTest::newRow("N 12") << "N 12"
                          << " n+000012"
                          << " n+X" << 12;
    QTest::newRow("n2") << "n2"
                        << " n+000002"
                        << " n+X" << 2;
    QTest::newRow("Beam-3a") << "Beam-3a"
                             << " beam-000003a"
                             << " beam-Xa" << 3;
    // Seven digits exceed the padding and are kept as they are, neither cut nor widened.
    QTest::newRow("A1234567") << "A1234567"
                              << " a+1234567"
                              << " a+X" << 1234567;
    QTest::newRow("x+5") << "x+5"
                         << " x+000005"
                         << " x+X" << 5;
    // A minus directly before a digit takes the place of the plus, as in N-1. Here spaces follow
    // it, so the minus stays as text and the number gets its own plus.
    QTest::newRow("C-  7") << "C-  7"
                           << " c-+000007"
                           << " c-+X" << 7;
    QTest::newRow("Node 1-2") << "Node 1-2"
                              << " node+000001-000002"
                              << " node+X-X" << 1;
    QTest::newRow("12") << "12"
                        << " +000012"
                        << " +X" << 12;
    QTest::newRow("N-1") << "N-1"
                         << " n-000001"
                         << " n-X" << 1;
    QTest::newRow("N0007") << "N0007"
                           << " n+000007"
                           << " n+X" << 7;
    QTest::newRow("no digits") << "Beam"
                               << " beam"
                               << " beam" << 0;
    QTest::newRow("empty") << ""
                           << " "
                           << " " << 0;
    // The key joins the digits across the space to 12, while the first number is read from the
    // name itself and stops at 1.
    QTest::newRow("digits across a space") << "N1 2b"
                                           << " n+000012b"
                                           << " n+Xb" << 1;
    QTest::newRow("capital beyond ASCII") << "\u00c9cole 3"
                                          << " \u00e9cole+000003"
                                          << " \u00e9cole+X" << 3;
    // The digits stay whole in the key, but the value does not fit an int, so the first number is
    // 0, the same as for a name without digits.
    QTest::newRow("too big") << "N99999999999"
                             << " n+99999999999"
                             << " n+X" << 0;
  }
  void sortKeys() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, pattern);
    QFETCH(int, first);
    testEntity e(name);
    QCOMPARE(e.nameSortKey(), key);
    QCOMPARE(e.link->pattern(), pattern);
    QVERIFY(e.link->hasPattern(pattern));
    QCOMPARE(e.link->firstNumber(), first);
    // The static functions must give the same results as the entity. A pattern can be had from a
    // finished key or straight from the name, and both ways have to agree.
    QCOMPARE(abstractEntity::sortKey(name), key);
    QCOMPARE(abstractEntity::namePattern(key), pattern);
    QCOMPARE(abstractEntity::keyPatternOf(name), pattern);
  }

  void sortKeyOrder() {
    QCOMPARE(abstractEntity::sortKey("Node 1"), abstractEntity::sortKey("node1"));
    QVERIFY(abstractEntity::sortKey("N2") < abstractEntity::sortKey("N10"));
    // A run of seven digits compares character by character.
    QVERIFY(abstractEntity::sortKey("A1234567") < abstractEntity::sortKey("A999999"));
    QCOMPARE(abstractEntity::sortKey("N0007"), abstractEntity::sortKey("N7"));
  }

  // Sorting compares keys without building them: the order must be the one
  // of the built keys for every pair, also where keys are prefixes of others.
  void sortKeyComparisonMatchesKeys() {
    // Includes names with equal keys (N2, n2 and N 2, or 1 and 01), a digit outside ASCII and the
    // empty name. These are the places where a comparison that walks both names could stray from
    // the built keys.
    const QStringList names{"N2",    "N10",  "n2",   "N 2",      "N-2",     "N+2",   "N",
                            "",      "N2a",  "N2 a", "A1234567", "A999999", "1",     "01",
                            "B-  7", "N1 2", "N12",  "x\u0663",  "Zeta",    "zeta9", "\u00c9cole"};
    for (const QString &a : names)
      for (const QString &b : names) {
        const QString ka = abstractEntity::sortKey(a), kb = abstractEntity::sortKey(b);
        const int expected = ka < kb ? -1 : (kb < ka ? 1 : 0);
        const int c = abstractEntity::compareSortKeys(a, b);
        // Only the sign of the comparison is fixed, so it is reduced to -1, 0 or 1 before it is
        // compared.
        QVERIFY2((c > 0) - (c < 0) == expected, qPrintable(a + " / " + b));
      }
  }

  // Packed heads of eight units and lengths order as the keys do, or tie
  // where both keys go on past the head alike: keys one unit short of it,
  // as long as it and one longer (" abcdefg" has eight), one the head of
  // another, units with the top bit set, nulls after a key's end.
  void packedKeyHeadsOrderAsKeys() {
    const QString null{QChar(QChar::Null)};
    const QStringList names{"",
                            "abcdef",
                            "abcdefg",
                            "abcdefgh",
                            "abcdefgi",
                            "abcdefgh1",
                            "abcdefgh2",
                            "abcdeg",
                            "abc",
                            "abc" + null,
                            "abc" + null + null,
                            "\u8000",
                            "a\u8000",
                            "a\uffef",
                            "\uffefbcdefgh",
                            "\uffefbcdefg",
                            "b",
                            "N12",
                            "N2"};
    // A 64-bit word holds four 16-bit units, so two words cover the first eight units of a key.
    constexpr qsizetype count = 2, head = 4 * count;
    struct packed_t {
      std::array<quint64, count> words;
      qsizetype length;
      // The words decide first and the length breaks ties. That is what separates "abc" from "abc"
      // followed by a null, whose words are equal if the unused units are zero.
      bool operator<(const packed_t &o) const {
        return std::tie(words, length) < std::tie(o.words, o.length);
      }
    };
    auto pack = [&](const QString &name) {
      // The words start with all bits set, so a unit that the packing forgets to write would show
      // up as a wrong order.
      packed_t p{{~quint64(0), ~quint64(0)}, 0};
      p.length = packSortKeyHead(name, p.words.data(), count);
      return p;
    };
    for (const QString &a : names) {
      const QString ka = abstractEntity::sortKey(a);
      const packed_t pa = pack(a);
      // The length stops at nine, meaning "longer than the head": the key of abcdefg has eight
      // units and gives 8, while those of abcdefgh and abcdefgh1 both give 9.
      QCOMPARE(pa.length, std::min(ka.size(), head + 1));
      for (const QString &b : names) {
        const QString kb = abstractEntity::sortKey(b);
        const packed_t pb = pack(b);
        const int keys = ka < kb ? -1 : (kb < ka ? 1 : 0);
        const int heads = pa < pb ? -1 : (pb < pa ? 1 : 0);
        // With both keys longer than eight units and equal heads, the packed form cannot decide
        // and must say equal. A caller then has to compare the full keys. In every other case the
        // packed order must be final.
        const bool tiePastHead =
            pa.length > head && pb.length > head && ka.left(head) == kb.left(head);
        QVERIFY2(heads == (tiePastHead ? 0 : keys), qPrintable(ka + " / " + kb));
      }
    }
  }

  // A name is held inline up to eleven units and in a text beyond: every
  // change between the two forms keeps the name, also when the new name is
  // a view of the old one.
  void namesAcrossTheInlineLimit() {
    // The lengths lie on both sides of the limit, with eleven units in abcdefghijk and twelve in
    // abcdefghijkl. The two loops below then run through every change from one to another.
    const QStringList names = {"",
                               "N1",
                               "___N12345",
                               "abcdefghijk",
                               "abcdefghijkl",
                               "a much longer name of a node",
                               "\u00c9cole \u00e9t\u00e9 3",
                               "x"};
    entityName name;
    for (const QString &a : names)
      for (const QString &b : names) {
        name = a;
        QCOMPARE(name.view(), QStringView(a));
        // The copy is taken before the name changes and checked afterwards, so a text shared by
        // mistake between the two would be noticed.
        const entityName copy = name;
        name = b;
        QCOMPARE(name.toString(), b);
        QCOMPARE(copy.toString(), a);
        // The source is a view into the name being assigned, so its old text must stay readable
        // until the new one is stored. Shortening abcdefghijkl by one also moves it from the
        // separate text to the inline form.
        name = name.view().mid(1); // the name's own text, shortened
        QCOMPARE(name.view(), QStringView(b).mid(1));
        name = copy;
        QCOMPARE(name.size(), a.size());
      }
    testEntity e("N1");
    e.setName(QStringLiteral("a name well beyond the inline room"));
    QCOMPARE(e.nameView(), QStringView(u"a name well beyond the inline room"));
    e.setName(QStringLiteral("N2"));
    QCOMPARE(e.name(), QStringLiteral("N2"));
  }

  // Names are stored simplified; a name that is simple already is kept as
  // given, so the check for it must agree with simplified() everywhere.
  void storedNamesAreSimplified_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "N1";
    QTest::newRow("one inner space") << "Node 1";
    QTest::newRow("two inner spaces") << "Node  1";
    QTest::newRow("leading") << " N1";
    QTest::newRow("trailing") << "N1 ";
    QTest::newRow("tab inside") << "N\t1";
    QTest::newRow("line feed at the end") << "N1\n";
    QTest::newRow("no-break space") << "N\u00a01";
    QTest::newRow("ideographic space at the start") << "\u3000N1";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("empty") << "";
    QTest::newRow("non-ASCII letters") << "\u00c9cole 3";
  }
  void storedNamesAreSimplified() {
    QFETCH(QString, name);
    // QString::simplified() is the reference: it trims both ends and turns each inner run of white
    // space, including tabs and no-break spaces, into one space.
    QCOMPARE(abstractEntity::simplifiedName(name), name.simplified());
    testEntity e(QStringLiteral("X"));
    e.setName(name);
    QCOMPARE(e.name(), name.simplified());
    // The pattern after a rename must equal that of an entity created with the simplified name, so
    // no trace of the earlier name X or of the raw spaces may remain.
    QCOMPARE(e.link->pattern(), [&] {
      testEntity fresh(name.simplified());
      return fresh.link->pattern();
    }());
  }

  void namesEqualIgnoringCaseAsQtCompares_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("same") << "N1"
                          << "N1";
    QTest::newRow("case") << "Beam 3"
                          << "bEAM 3";
    QTest::newRow("different") << "N1"
                               << "N2";
    QTest::newRow("lengths") << "N1"
                             << "N12";
    // The codes 0x40 and 0x60 differ by 0x20, just like a capital and its small letter. A
    // comparison that merely masks that bit would call these two equal, and likewise the brackets
    // in the next row.
    QTest::newRow("symbols next to letters") << "N@"
                                             << "N`";
    QTest::newRow("brackets next to letters") << "a["
                                              << "A{";
    // The underscore (0x5F) lies between Z and a. It sorts before a small a but after a capital A,
    // so this row shows which case the order folds to.
    QTest::newRow("underscore between the cases") << "N_"
                                                  << "na";
    QTest::newRow("prefix in another case") << "beam"
                                            << "BEAM 2";
    // U+212A folds to an ordinary k, and the long s in the next row to s. An ASCII name can thus
    // equal one that is not, and a shortcut for ASCII must not rule that out.
    QTest::newRow("Kelvin sign") << "\u212a1"
                                 << "k1";
    QTest::newRow("long s") << "\u017f2"
                            << "S2";
    QTest::newRow("accents") << "\u00c9cole"
                             << "\u00e9COLE";
    QTest::newRow("empty") << ""
                           << "";
  }
  void namesEqualIgnoringCaseAsQtCompares() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    const bool expected = QString::compare(a, b, Qt::CaseInsensitive) == 0;
    QCOMPARE(abstractEntity::namesEqualIgnoringCase(a, b), expected);
    QCOMPARE(abstractEntity::namesEqualIgnoringCase(b, a), expected);
    // The order as well: the sign both ways.
    auto sign = [](int d) { return d < 0 ? -1 : d > 0 ? 1 : 0; };
    const int order = sign(QString::compare(a, b, Qt::CaseInsensitive));
    QCOMPARE(sign(compareIgnoringCase(a, b)), order);
    // Swapping the arguments must flip the sign exactly, as sorting needs a consistent order.
    QCOMPARE(sign(compareIgnoringCase(b, a)), -order);
  }

  void renamingNotifiesOnRealChange() {
    testEntity n(QStringLiteral("N1"));
    testEntity expr(QStringLiteral("E"));
    // Makes expr a dependant of n, and expr records the renames it is told about.
    expr.setTarget(&n);
    n.setName(QStringLiteral("N1"));
    QVERIFY(expr.renamedSeen.empty());
    // The text passed in differs from the stored name, so dependants are told, although it
    // simplifies to N1 again. Passing the identical text above told nobody.
    n.setName(QStringLiteral(" N1 "));
    QCOMPARE(n.name(), QStringLiteral("N1"));
    QCOMPARE(int(expr.renamedSeen.size()), 1);
    n.setName(QStringLiteral("N2"));
    QCOMPARE(int(expr.renamedSeen.size()), 2);
    QCOMPARE(n.link->firstNumber(), 2);
  }

  // Flags are shared among entities: each holder keeps seeing its own text
  // while the others change theirs or go away. Patterns follow the name.
  void sharedFlagsAndDerivedPatterns() {
    auto a = std::make_unique<testEntity>(QStringLiteral("N1"));
    testEntity b(QStringLiteral("n 22"));
    QCOMPARE(a->link->pattern(), b.link->pattern());
    b.setName(QStringLiteral("Beam 3"));
    QCOMPARE(b.link->pattern(), QStringLiteral(" beam+X"));
    QCOMPARE(a->link->pattern(), QStringLiteral(" n+X"));
    // Both now hold the same flags text. Assigning new flags to a must give a another text and
    // leave the one that b still sees untouched.
    b.link->flags = a->link->flags;
    a->link->flags = QStringLiteral("UL");
    QCOMPARE(b.link->flags.get(), QStringLiteral("U"));
    // Once the last holder is gone, the same pattern is asked for again by c below. It must come
    // out right whether or not the shared text was kept.
    a.reset(); // the last holder of its pattern and flags
    testEntity c(QStringLiteral("N7"));
    QCOMPARE(c.link->pattern(), QStringLiteral(" n+X"));
    c.link->flags = QStringLiteral("UL");
    QCOMPARE(c.link->flags.get(), QStringLiteral("UL"));
    QCOMPARE(b.link->flags.get(), QStringLiteral("U"));
    b.link->flags = QString();
    QVERIFY(b.link->flags.isEmpty());
    // Comparing flags must also work when one side is empty.
    QVERIFY(b.link->flags != c.link->flags);
  }

  // Keywords and annotation share one block: it exists while either is set,
  // and clearing one leaves the other intact.
  void rareFieldsBlock_data() {
    QTest::addColumn<bool>("keywordsFirst");
    QTest::addColumn<bool>("clearKeywordsFirst");
    QTest::newRow("keywords set first, cleared first") << true << true;
    QTest::newRow("keywords set first, cleared last") << true << false;
    QTest::newRow("annotation set first, cleared first") << false << false;
    QTest::newRow("annotation set first, cleared last") << false << true;
  }

  void rareFieldsBlock() {
    QFETCH(bool, keywordsFirst);
    QFETCH(bool, clearKeywordsFirst);
    // The empty second entry matters: a list with an empty keyword in it is still a set value and
    // must come back with both entries.
    const QStringList keywords{QStringLiteral("steel"), QString()};
    const QString note = QStringLiteral("see drawing");
    testEntity e(QStringLiteral("N1"));
    QVERIFY(!e.link->holdsRareFields());
    // Setting empty values on a fresh entity must not create the block, so entities without these
    // fields do not pay for it.
    e.link->setKeywords(QStringList());
    e.link->setAnnotation(QString());
    QVERIFY(!e.link->holdsRareFields());
    if (keywordsFirst) {
      e.link->setKeywords(keywords);
      QVERIFY(e.link->annotation().isEmpty());
      e.link->setAnnotation(note);
    } else {
      e.link->setAnnotation(note);
      QVERIFY(e.link->keywords().isEmpty());
      e.link->setKeywords(keywords);
    }
    QVERIFY(e.link->holdsRareFields());
    QCOMPARE(e.link->keywords(), keywords);
    QCOMPARE(e.link->annotation(), note);

    testEntity copy(QStringLiteral("N2"));
    copy.link->setKeywords(e.link->keywords());
    copy.link->setAnnotation(e.link->annotation());
    // Whichever field is cleared first, the block must survive with the other value. Only the
    // second clearing may free it, which the two branches check in both orders.
    if (clearKeywordsFirst) {
      e.link->setKeywords(QStringList());
      QVERIFY(e.link->holdsRareFields());
      QCOMPARE(e.link->annotation(), note);
      e.link->setAnnotation(QString());
    } else {
      e.link->setAnnotation(QString());
      QVERIFY(e.link->holdsRareFields());
      QCOMPARE(e.link->keywords(), keywords);
      e.link->setKeywords(QStringList());
    }
    QVERIFY(!e.link->holdsRareFields());
    QVERIFY(e.link->keywords().isEmpty());
    QVERIFY(e.link->annotation().isEmpty());
    // The copy keeps its own values.
    QCOMPARE(copy.link->keywords(), keywords);
    QCOMPARE(copy.link->annotation(), note);
  }

  void libraryFlagAndTexts() {
    testEntity e(QStringLiteral("IPE 200"));
    QVERIFY(!e.isLibrary());
    e.link->flags = "UL";
    QVERIFY(e.isLibrary());
    // The library flag is a capital L anywhere in the flags; a small l does not count.
    e.link->flags = "l";
    QVERIFY(!e.isLibrary());
    QCOMPARE(e.typeAndName(), QStringLiteral("Node IPE 200"));
    QCOMPARE(e.pickLabel(0), QStringLiteral("Node : IPE 200"));
    QCOMPARE(e.entityInfoHtml(0), QStringLiteral("<b><u>Node : IPE 200</u></b>"));
    testEntity unnamed(17);
    QCOMPARE(unnamed.entityInfoHtml(0), QStringLiteral("<b><u>Node</u></b>"));
    // Names go into the HTML escaped, so this one is shown as typed and not read as an italic tag.
    testEntity html(QStringLiteral("<i>"));
    QCOMPARE(html.entityInfoHtml(0), QStringLiteral("<b><u>Node : &lt;i&gt;</u></b>"));
    // The static text functions accept a null entity and give a fixed word for it, so callers need
    // no check of their own.
    QCOMPARE(abstractEntity::nameText(nullptr), QByteArray("unknown"));
    QCOMPARE(abstractEntity::describeText(nullptr), QByteArray("Object unknown"));
    QCOMPARE(abstractEntity::describeText(&e), QByteArray("Node IPE 200"));
  }

  void referencesAreCounted() {
    testEntity support(QStringLiteral("S"));
    testEntity member(QStringLiteral("M"));
    member.addReference(&support);
    member.addReference(&support); // both ends share one support
    QVERIFY(support.hasDependant(&member));
    // The reference was added twice, so the first removal only lowers the count from 2 to 1 and
    // the support keeps its dependant. The second one ends the link on both sides.
    member.removeReference(&support);
    QVERIFY(support.hasDependant(&member));
    member.removeReference(&support);
    QVERIFY(!support.hasDependant(&member));
    QCOMPARE(member.link->references.size(), 0);
  }

  void replaceBySelfChangesNothing() {
    testEntity a(QStringLiteral("A")), m(QStringLiteral("M"));
    m.setTarget(&a);
    // Replacing a target by itself must neither raise the count nor drop the link on the way. The
    // single setTarget(nullptr) below then has to be enough to clear both sides.
    m.replaceReference(&a, &a);
    QCOMPARE(m.link->references.size(), 1);
    QVERIFY(a.hasDependant(&m));
    m.setTarget(nullptr);
    QVERIFY(!a.hasDependant(&m));
    QCOMPARE(m.link->references.size(), 0);
  }

  void unregisteringAnUnknownTargetStillDropsTheDependant() {
    testEntity a(QStringLiteral("A")), m(QStringLiteral("M"));
    a.addDependant(&m); // membership: dependant without reference
    // The member holds no reference to the group, so there is no count to lower, yet the group
    // must still forget it. Otherwise it would keep a pointer to an entity that may go away.
    m.removeReference(&a);
    QVERIFY(!a.hasDependant(&m));
  }

  void destructionClearsBothSides() {
    auto target = std::make_unique<testEntity>(QStringLiteral("T"));
    auto user = std::make_unique<testEntity>(QStringLiteral("U"));
    testEntity other(QStringLiteral("O"));
    user->addReference(target.get());
    user->addReference(target.get());
    user->addReference(&other);
    // Destroying the target removes it from its user completely, although it was referenced twice:
    // one entry remains, the one for the other entity.
    target.reset();
    QCOMPARE(user->link->references.size(), 1);
    QVERIFY(user->link->references.contains(&other));
    user.reset();
    QVERIFY(!other.hasDependant(nullptr));
    QVERIFY(other.link->dependants.isEmpty());
  }

  void unlinkAndRelink() {
    testEntity a(QStringLiteral("A")), m(QStringLiteral("M"));
    m.setTarget(&a);
    // Unlinking takes m out of the dependants of a but keeps its own list of references. That list
    // is what relinking uses to restore the other side.
    m.unlinkReferences();
    QVERIFY(!a.hasDependant(&m));
    QCOMPARE(m.link->references.size(), 1);
    m.relinkReferences();
    QVERIFY(a.hasDependant(&m));
    QVERIFY(m.link->pending);
    std::vector<abstractEntity *> list{&m, &a};
    // The list is searched in order for an entity that has the given dependant. Here m comes first
    // but has none, so a is found, and nothing is found for a itself.
    QCOMPARE(firstEntityWithDependant(list, &m), static_cast<abstractEntity *>(&a));
    QCOMPARE(firstEntityWithDependant(list, &a), static_cast<abstractEntity *>(nullptr));
    // Relinking left m waiting for an update, so the queue is worked off while both entities still
    // exist.
    entityUpdater().processPending();
  }

  void manyDependantsJoinAndLeave() {
    testEntity group(QStringLiteral("G"));
    std::vector<std::unique_ptr<testEntity>> members;
    for (int i = 0; i < 2000; ++i) {
      members.emplace_back(new testEntity(QStringLiteral("M%1").arg(i)));
      group.addDependant(members.back().get());
      // Adding the same member again must not create a second entry, so 2000 are counted and not
      // 4000.
      group.addDependant(members.back().get());
    }
    QCOMPARE(group.link->dependants.size(), 2000);
    for (int i = 0; i < 2000; i += 2)
      QVERIFY(group.removeDependant(members[std::size_t(i)].get()));
    QCOMPARE(group.link->dependants.size(), 1000);
    std::vector<abstractEntity *> left = group.link->dependants.toVector();
    QCOMPARE(int(left.size()), 1000);
    // With the even positions removed, the rest must keep the order in which they joined: place i
    // holds the member of index 2i + 1.
    for (int i = 0; i < 1000; ++i)
      QCOMPARE(left[std::size_t(i)],
               static_cast<abstractEntity *>(members[std::size_t(2 * i + 1)].get()));
    QVERIFY(!group.removeDependant(members[0].get()));
    for (auto &m : members)
      group.removeDependant(m.get()); // members leave their groups before they go
    QVERIFY(group.link->dependants.isEmpty());
  }

  // Joins and leaves in a fixed pseudo-random order, with rejoins of those
  // that left (so removed slots and reused last positions are met), around
  // and far above the size where the set starts indexing itself: the set
  // always matches a plain list in order and membership.
  void dependantSetMatchesAPlainList_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("steps");
    QTest::newRow("small") << 12 << 400;
    QTest::newRow("at the index size") << 17 << 2000;
    // About sixteen live of forty: in and out of the index, with compaction.
    QTest::newRow("across the index size") << 40 << 6000;
    QTest::newRow("large") << 3000 << 40000;
  }
  void dependantSetMatchesAPlainList() {
    QFETCH(int, count);
    QFETCH(int, steps);
    std::vector<std::unique_ptr<testEntity>> pool;
    for (int i = 0; i < count; ++i)
      pool.emplace_back(new testEntity(QStringLiteral("D%1").arg(i)));
    dependantSet set;
    std::vector<abstractEntity *> plain;
    // The standard fixes the output of this generator for a given seed, so a failure comes back at
    // the same step in each run.
    std::mt19937 random(7);
    for (int step = 0; step < steps; ++step) {
      abstractEntity *e = pool[random() % pool.size()].get();
      const auto at = std::find(plain.begin(), plain.end(), e);
      // An entity in the set leaves; one outside joins two times out of three and otherwise tests
      // a removal that must fail. Joins and leaves balance at two fifths of the pool, about 16 of
      // 40 or 1200 of 3000. The random call comes first, so each step draws exactly two numbers.
      const bool leave = random() % 3 == 0 || at != plain.end();
      if (leave) {
        QCOMPARE(set.remove(e), at != plain.end());
        if (at != plain.end())
          plain.erase(at);
      } else {
        QVERIFY(set.append(e));
        // A second append of the same entity must be refused and leave the set as it was, which
        // the size check after the branches confirms.
        QVERIFY(!set.append(e));
        plain.push_back(e);
      }
      QCOMPARE(set.size(), int(plain.size()));
      QVERIFY(set.toVector() == plain);
    }
    QVERIFY(set.toVector() == plain);
    QCOMPARE(set.size(), int(plain.size()));
    for (const auto &e : pool)
      QCOMPARE(set.contains(e.get()),
               std::find(plain.begin(), plain.end(), e.get()) != plain.end());
  }

  // A set filled without lookups (unchecked appends, or references that are
  // new to their entity) makes no index while it grows; the first lookup
  // makes it, and from then on lookups, holes and re-appends behave as in a
  // set indexed from the start.
  void lazyIndexAnswersLikeAPlainList_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("fill");
    // The counts lie below, around and far above the size where an index becomes worthwhile, and
    // each is filled in three ways.
    for (int count : {1, 16, 17, 40, 3000}) {
      for (const char *fill : {"appendNew", "append", "addReference"})
        QTest::addRow("%d by %s", count, fill) << count << QString::fromLatin1(fill);
    }
  }
  void lazyIndexAnswersLikeAPlainList() {
    QFETCH(int, count);
    QFETCH(QString, fill);
    testEntity target(QStringLiteral("T")); // outlives the entities referring to it
    std::vector<std::unique_ptr<testEntity>> pool;
    // The last five entities are left out while filling, so there are outsiders to look up, to
    // remove in vain and to append later.
    for (int i = 0; i < count + 5; ++i)
      pool.emplace_back(new testEntity(QStringLiteral("D%1").arg(i)));
    dependantSet &set = target.link->dependants;
    std::vector<abstractEntity *> plain;
    for (int i = 0; i < count; ++i) {
      testEntity *e = pool[std::size_t(i)].get();
      // The unchecked append relies on the caller knowing that the entity is new, which holds here
      // because each one is used once.
      if (fill == QLatin1String("appendNew"))
        set.appendNew(e);
      else if (fill == QLatin1String("append"))
        QVERIFY(set.append(e));
      else
        e->addReference(&target);
      plain.push_back(e);
    }
    const bool large = count > dependantSet::hashThreshold;
    // Checked appends look up each entry, and so index the set once it is
    // large before an append.
    QCOMPARE(set.isIndexed(),
             count > dependantSet::hashThreshold + 1 && fill == QLatin1String("append"));
    QCOMPARE(set.size(), count);

    // Returns a bool and leaves the checking to its callers, since QVERIFY returns without a value
    // and cannot be used in here. Its lookups are also the first ones for sets filled without any,
    // so they trigger the index.
    auto matches = [&]() {
      for (const auto &e : pool)
        if (set.contains(e.get()) !=
            (std::find(plain.begin(), plain.end(), e.get()) != plain.end()))
          return false;
      return set.toVector() == plain && set.size() == int(plain.size());
    };
    QVERIFY(matches());
    QCOMPARE(set.isIndexed(), large);
    QVERIFY(!set.contains(nullptr));

    // Holes: every third entry leaves, the outsiders are not found.
    for (std::size_t i = 0; i < plain.size(); i += 2) {
      QVERIFY(set.remove(plain[i]));
      QVERIFY(!set.remove(plain[i]));
      plain[i] = nullptr;
    }
    QVERIFY(!set.remove(pool.back().get()));
    plain.erase(std::remove(plain.begin(), plain.end(), nullptr), plain.end());
    QVERIFY(matches());

    // Those that left come back at the end, as do the outsiders.
    for (std::size_t i = 0; i < pool.size(); i += 2) {
      abstractEntity *e = pool[i].get();
      if (std::find(plain.begin(), plain.end(), e) == plain.end()) {
        set.appendNew(e);
        plain.push_back(e);
      }
    }
    QVERIFY(matches());
    QVERIFY(!set.append(plain.front()));

    // Everyone leaves; the set ends small, without index.
    for (abstractEntity *e : std::vector<abstractEntity *>(plain))
      QVERIFY(set.remove(e));
    plain.clear();
    QVERIFY(matches());
    QVERIFY(!set.isIndexed());
    QVERIFY(set.isEmpty());
  }

  // A removal first asked of a large set that was filled unlooked makes the
  // index once: deleting its many dependants one by one stays linear.
  void firstRemovalIndexesAFilledSet() {
    testEntity support(QStringLiteral("S"));
    std::vector<std::unique_ptr<testEntity>> nodes;
    for (int i = 0; i < 500; ++i) {
      nodes.emplace_back(new testEntity(QStringLiteral("N%1").arg(i)));
      nodes.back()->setTarget(&support);
    }
    QVERIFY(!support.link->dependants.isIndexed());
    // Destroying one node from the middle makes it leave its support. That removal is the first
    // lookup in the set, so the index appears here and not during the 500 calls of setTarget().
    nodes.erase(nodes.begin() + 250);
    QVERIFY(support.link->dependants.isIndexed());
    QCOMPARE(support.link->dependants.size(), 499);
    nodes.clear();
    QVERIFY(support.link->dependants.isEmpty());
    // The index is given up again as the set shrinks, so an emptied set does not hold on to its
    // memory.
    QVERIFY(!support.link->dependants.isIndexed());
  }
};

// A size of one word means that entries, count and index are kept elsewhere. Adding a data member
// to the set itself would enlarge every link record and fail to compile here.
static_assert(sizeof(dependantSet) == 8, "a dependant set is one word");

ORMO_TEST(tst_entitybase)
#include "tst_entitybase.moc"
