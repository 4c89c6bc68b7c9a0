// The transfer format's tokens and lines: string lists, reals (written with
// the digits they need, read whatever their exponent's width), shared axis
// records, and which lines a file may hold.
#include "ormotest.h"

#include "app/appglobals.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "fileformat/stdiofile.h"
#include "legacy/transferformat.h"
#include "legacyfixture.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

// Feeds small literal texts to the transfer format's reader, and writes values out to compare the
// resulting text or read it back. The narrow tests cover one token at a time: string lists, reals,
// names and axis records. The last one, lines, loads whole files into a document and checks the
// verdict, the node count and the messages shown. Slots with a _data partner run once per row, and
// QFETCH finds the columns by the names declared there, so the two must stay in step.
class tst_transferFormat : public QObject {
  Q_OBJECT

  // Runs the reader over the text.
  template <typename F> static void readFrom(const QByteArray &text, F &&use) {
    // The reader works on a stdio stream, so the text takes a detour through a real file. The
    // directory goes away on return, so the callback must finish with the reader before it
    // returns. A failing QVERIFY here leaves only this helper, and one inside a callback leaves
    // only the callback; the calling slot runs on, though the failure is recorded.
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing flushes the buffered bytes; the stream opened next on the same path could otherwise
    // find the file still empty.
    f.close();
    stdioFile_t in(path, "r");
    QVERIFY(in.file);
    transferReader reader(in.file);
    use(reader);
  }

private slots:
  void stringLists_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QByteArray>("rest"); // what the reader leaves
    // Reading stops right after the last closing quote, so the blank before the 7 is still there
    // for the next token.
    QTest::newRow("one") << QByteArray(" 1 \"Frame\" 7") << QStringList{"Frame"}
                         << QByteArray(" 7");
    QTest::newRow("blanks inside")
        << QByteArray("1 \"a  b\"") << QStringList{"a  b"} << QByteArray();
    QTest::newRow("empty second item")
        << QByteArray(" 2 \"a\" \"\" 5") << QStringList{"a", ""} << QByteArray(" 5");
    QTest::newRow("seven") << QByteArray("7 \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" \"7\"")
                           << QStringList{"1", "2", "3", "4", "5", "6", "7"} << QByteArray();
    // Seven items are accepted, while 0 and 8 are refused as counts. The number itself is consumed
    // by then, but the blank and the item after it are not.
    QTest::newRow("count 0") << QByteArray(" 0 \"a\"") << QStringList() << QByteArray(" \"a\"");
    QTest::newRow("count 8") << QByteArray(" 8 \"a\"") << QStringList() << QByteArray(" \"a\"");
    QTest::newRow("no count") << QByteArray(" \"a\"") << QStringList() << QByteArray("\"a\"");
    // A list that breaks off yields nothing at all: the "a" already read is dropped, and the input
    // is used up to its end.
    QTest::newRow("unquoted item") << QByteArray(" 2 \"a\" b") << QStringList() << QByteArray();
    QTest::newRow("too few items") << QByteArray(" 2 \"a\"") << QStringList() << QByteArray();
    // The byte E4 stands for U+00E4, one byte per character; on its own it would not be valid
    // UTF-8.
    QTest::newRow("Latin-1") << QByteArray(" 1 \"Tr\xe4ger\"") << QStringList{"Tr\u00e4ger"}
                             << QByteArray();
    // The length 16 is given because a QByteArray built from a plain literal would end at the
    // first NUL. The "cd" after the NUL is dropped from the item but still read past, so the
    // second item and the rest are found in their places.
    QTest::newRow("a NUL ends the item")
        << QByteArray(" 2 \"ab\0cd\" \"\0\" 5", 16) << QStringList{"ab", ""} << QByteArray(" 5");
  }
  void stringLists() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QFETCH(QByteArray, rest);
    readFrom(text, [&](transferReader &r) {
      QCOMPARE(r.readStringList(), expected);
      QByteArray left;
      // An int holds the result so that EOF stays distinct from the byte FF.
      for (int c = r.get(); c != EOF; c = r.get())
        left += char(c);
      QCOMPARE(left, rest);
    });
  }

  // What the writer gives, the reader reads back; names the format cannot
  // carry are cleaned so that they still read back as one item.
  void stringListsRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    bool changed = false;
    const QString longName(300, QLatin1Char('x'));
    const QStringList written{
        "plain", "", transferName(QStringLiteral("say \"hi\" \u4e2d") + QChar(0) + "x", &changed),
        transferName(longName, nullptr)};
    QVERIFY(changed);
    // Double quotes would end the item early and become single ones; the character outside Latin-1
    // and the NUL turn into a question mark each.
    QCOMPARE(written[2], QStringLiteral("say 'hi' ??x"));
    // The 300 characters are cut to 254, and the null flag pointer passed for this name is
    // accepted.
    QCOMPARE(written[3].size(), 254);
    {
      stdioFile_t out(path, "w");
      writeStringList(out.file, written);
      // A number after the list proves that reading it back stops exactly at its end.
      std::fputs(" 9\n", out.file);
      QVERIFY(out.close());
    }
    readFrom(legacyFixture::read(path), [&](transferReader &r) {
      QCOMPARE(r.readStringList(), written);
      long next = 0;
      QVERIFY(r.readInt(next));
      QCOMPARE(next, 9L);
    });
  }

  void reals_data() {
    QTest::addColumn<double>("value");
    // True asks for a plus sign before values that are not negative; compare the rows for 1.0 and
    // zero.
    QTest::addColumn<bool>("sign");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0.0 << true << QByteArray("+0.000000e+00");
    QTest::newRow("negative") << -1000.0 << true << QByteArray("-1.000000e+03");
    QTest::newRow("small") << 1.87e-4 << true << QByteArray("+1.870000e-04");
    QTest::newRow("no sign") << 1.0 << false << QByteArray("1.000000e+00");
    QTest::newRow("three-digit exponent") << 1e-300 << true << QByteArray("+1.000000e-300");
    // Six decimals would lose these: only as many digits as reading back needs.
    QTest::newRow("eight digits") << 1234.5678 << true << QByteArray("+1.2345678e+03");
    QTest::newRow("a third") << 1.0 / 3 << true << QByteArray("+3.333333333333333e-01");
  }
  void reals() {
    QFETCH(double, value);
    QFETCH(bool, sign);
    QFETCH(QByteArray, text);
    // A double with 17 significant digits, a sign and a three-digit exponent takes 24 characters
    // plus the terminator, so 32 leaves room.
    char buffer[32];
    formatReal(buffer, value, sign);
    QCOMPARE(QByteArray(buffer), text);
    // The bracket directly after the digits must survive readReal, since expect looks for it next.
    readFrom(text + ")", [&](transferReader &r) {
      double back = -1;
      QVERIFY(r.readReal(back));
      // QCOMPARE allows doubles a small relative difference, so the exact digits are pinned by the
      // text comparison above.
      QCOMPARE(back, value);
      QVERIFY(r.expect(')', false));
    });
  }

  void realsRead_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("two-digit exponent") << QByteArray(" +2.5e-05") << true << 2.5e-5;
    QTest::newRow("three-digit exponent") << QByteArray(" +2.5e-005") << true << 2.5e-5;
    QTest::newRow("plain") << QByteArray("\n\t-3") << true << -3.0;
    // A value beyond the range of double is refused rather than read as infinity; "nan" is refused
    // too, although strtod would take it.
    QTest::newRow("overflow") << QByteArray(" 1e999") << false << 0.0;
    QTest::newRow("not a number") << QByteArray(" nan") << false << 0.0;
    QTest::newRow("exponent without digits") << QByteArray(" 1e") << false << 0.0;
  }
  void realsRead() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    readFrom(text, [&](transferReader &r) {
      double v = 0;
      QCOMPARE(r.readReal(v), ok);
      // The value in the refused rows is only a filler and is not compared.
      if (ok)
        QCOMPARE(v, value);
    });
  }

  // A library section's name split into a designation list and joined
  // again: the name comes back.
  void designations_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("no separator") << "UB 203x133x25"
                                  << QStringList{"UB 203x133x25", "Custom", "Custom"};
    // What precedes the dash becomes the first part and the rest the last one, with "Custom"
    // filling the middle. With a colon alone, as in "X:Y", it is the first part that is filled.
    QTest::newRow("dash") << "UB-406x178x54" << QStringList{"UB", "Custom", "406x178x54"};
    QTest::newRow("colon") << "X:Y" << QStringList{"Custom", "X", "Y"};
    QTest::newRow("both") << "CHS-48.3:3.2" << QStringList{"CHS", "48.3", "3.2"};
    QTest::newRow("none") << "" << QStringList{"Custom", "Custom", "Custom"};
  }
  void designations() {
    QFETCH(QString, name);
    QFETCH(QStringList, parts);
    QCOMPARE(padStringList(designationParts(name), 3, QStringLiteral("Custom")), parts);
    // Joining has to leave out the "Custom" fillers together with their separators: {"Custom",
    // "X", "Y"} gives "X:Y", and three fillers give an empty name.
    QCOMPARE(designationName(parts), name);
  }

  // Equal axes share a record: the same node, or the same flags and a
  // direction that coincides; a node axis never equals a direction axis.
  void axesAreShared() {
    legacyFixture f;
    objNode *n1 = f.doc.nodeModel->createEntity("1");
    objNode *n2 = f.doc.nodeModel->createEntity("2");
    // The numbers differ from the node names "1" and "2" on purpose of the check: the records
    // below must show 4 and 5, taken from this index.
    const transferIndex_t index{{n1, 4}, {n2, 5}};
    const QString path = f.dir.filePath("a.txt");
    stdioFile_t out(path, "w");
    transferAxisTable table;
    auto axis = [](vector3 d, const objNode *node = nullptr, bool global = true,
                   bool orthogonal = false) {
      transferAxis_t a;
      a.direction = d;
      a.node = node;
      a.global = global;
      a.orthogonal = orthogonal;
      a.defined = true;
      return a;
    };
    // This is 2 to the power -42, about 2.3e-13: large enough to make 1 + near a different double,
    // yet small enough for the directions to coincide.
    const double near = 1.0 / (1ull << 42);
    // The return value is the record's number, whether the record was just written or already
    // there.
    QCOMPARE(table.write(out.file, 'O', axis({0, 0, 1}), index), 1);
    QCOMPARE(table.write(out.file, 'O', axis({0, 0, 1 + near}), index), 1);
    QCOMPARE(table.write(out.file, 'O', axis({0, 0, 1}, nullptr, false), index), 2);
    QCOMPARE(table.write(out.file, 'O', axis({0, 0, 1}, nullptr, true, true), index), 3);
    QCOMPARE(table.write(out.file, 'O', axis({}, n1), index), 4);
    // Its direction is zero like that of the node axis before it, but without a node it needs a
    // record of its own.
    QCOMPARE(table.write(out.file, 'O', axis({}), index), 5);
    QCOMPARE(table.write(out.file, 'O', axis({}, n1), index), 4);
    QCOMPARE(table.write(out.file, 'O', axis({}, n2), index), 6);
    QCOMPARE(table.write(out.file, 'O', axis({0, 0, 1 + 2 * near}), index), 1);
    QVERIFY(out.close());
    // Nine calls leave six lines, as the three repeats wrote nothing. The letters follow the
    // flags: G or L for global or not, O or P for orthogonal or not.
    QCOMPARE(legacyFixture::read(path),
             QByteArray("O: 1 1 \"Axis 1\" (+0.000000e+00 +0.000000e+00 +1.000000e+00)   0 G P\n"
                        "O: 2 1 \"Axis 2\" (+0.000000e+00 +0.000000e+00 +1.000000e+00)   0 L P\n"
                        "O: 3 1 \"Axis 3\" (+0.000000e+00 +0.000000e+00 +1.000000e+00)   0 G O\n"
                        "O: 4 1 \"Axis 4\" (+0.000000e+00 +0.000000e+00 +0.000000e+00)   4 G P\n"
                        "O: 5 1 \"Axis 5\" (+0.000000e+00 +0.000000e+00 +0.000000e+00)   0 G P\n"
                        "O: 6 1 \"Axis 6\" (+0.000000e+00 +0.000000e+00 +0.000000e+00)   5 G P\n"));
  }

  // Which lines a file may hold: comments, blank and continuation lines and
  // unknown letters are passed over; a letter without its colon and index
  // refuses the file.
  void lines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("nodes");
    const QByteArray node = "N:  1 (+1.0e+00 +2.0e+00 +3.0e+00)  0\n\t0\n";
    // Only the appended node counts. The lines for 5 and 6 begin with a blank or a tab, which
    // makes them continuations, and Z is an unknown letter.
    QTest::newRow("comments, blanks, continuations, unknown letters")
        << QByteArray("# a comment\n\nV:3 1 \"ORMO-IV\"\n"
                      " N:  5 (+1 +2 +3) 0\n"
                      "\tN:  6 (+1 +2 +3) 0\n"
                      "Z:  4 anything at all\n") +
               node
        << true << 1;
    QTest::newRow("only comments") << QByteArray("# nothing\n\n# else\n") << true << 0;
    QTest::newRow("no colon") << QByteArray("V:3 1 \"ORMO-IV\"\nN 1 (+1 +2 +3) 0\n\t0\n") << false
                              << 0;
    QTest::newRow("index 0") << QByteArray("N:0 (+1 +2 +3) 0\n") << false << 0;
    QTest::newRow("blank before the colon") << QByteArray("N : 1 (+1 +2 +3) 0\n") << false << 0;
    QTest::newRow("CR LF line ends")
        << QByteArray("V:3 1 \"ORMO-IV\"\r\nN:  1 (+1 +2 +3)  0\r\n\t0\r\n") << true << 1;
    QTest::newRow("header without product") << QByteArray("V:3 0\n") << false << 0;
    // Before version 3 a node carries no group list; from 3 on the next
    // number is its group count.
    QTest::newRow("version 2 without group lists")
        << QByteArray("V:2 1 \"x\"\nN: 1 (+0 +0 +0) 0\nN: 2 (+1 +0 +0) 0\n") << true << 2;
    QTest::newRow("no header is version 1")
        << QByteArray("N: 1 (+0 +0 +0) 0\nN: 2 (+1 +0 +0) 0\n") << true << 2;
    // After the first node the reader needs a group count but meets the next "N:", so the whole
    // file is refused.
    QTest::newRow("version 3 without group lists")
        << QByteArray("V:3 1 \"x\"\nN: 1 (+0 +0 +0) 0\nN: 2 (+1 +0 +0) 0\n") << false << 0;
    QTest::newRow("three-digit exponents")
        << QByteArray("V:3 1 \"x\"\nN: 1 (+1.5e+000 -2.0e-001 +0.0e+000) 0\n\t0\n") << true << 1;
    // A file without a single byte is refused, unlike one that holds only comments.
    QTest::newRow("empty file") << QByteArray() << false << 0;
  }
  void lines() {
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QFETCH(int, nodes);
    legacyFixture f;
    QCOMPARE(f.load(text), accepted);
    // Refused rows expect 0 nodes, even where a node line came before the fault: nothing of such a
    // file stays in the document.
    QCOMPARE(f.doc.nodeModel->count(), nodes);
    QCOMPARE(f.presenter.texts(),
             accepted ? QStringList() : QStringList{"The file cannot be correctly imported"});
    if (accepted) {
      // Every node joins the default group when the file names none.
      auto *def = static_cast<groupGroup *>(f.doc.groupModel->findByName("Default"));
      QVERIFY(def);
      for (objNode *n : f.doc.nodeModel->container.rows())
        QVERIFY(n->groups.contains(def));
    }
  }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after it, or its
// meta-object is missing at link time.
ORMO_TEST(tst_transferFormat)
#include "tst_transferformat.moc"
