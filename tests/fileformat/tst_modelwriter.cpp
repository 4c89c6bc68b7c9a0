#include "ormotest.h"

#include "fileformat_probe.h"
#include "entities/vectors.h"
#include "scriptedpresenter.h"

#include <QRandomGenerator>
#include <cmath>
#include <cstring>

// The layout of the text and the conventions of the element writers.
class tst_modelwriter : public QObject {
  Q_OBJECT

  static QString text(const std::function<void(int, QTextStream &)> &sections, bool results) {
    // The writer calls sections with a section's index and the stream to write that section's
    // elements to; nullptr makes an empty function, which leaves the headings alone.
    QString s;
    QTextStream stream(&s);
    writeModelText(stream, sections, results);
    return s;
  }

private slots:
  void emptyModelLayout() {
    const QString s = text(nullptr, false);
    const QString head = "<ormo version=\"0.20\">\n<!-- ORMO " + programVersionText() +
                         "\n\n\tAll entities should be defined prior to any reference to them.\n"
                         "\tAll units are strictly S.I. - i.e. m, N, Nm, etc.\n-->\n";
    QVERIFY(s.startsWith(head));
    QVERIFY(s.endsWith("-->\n</ormo>\n"));
    QVERIFY(s.contains("\n<!-- Degrees of Freedom (DOF)\n\tRestraint axes are expressed in binary "
                       "in the axis order: Rz Ry Rz Z Y X, where 0 = released, 1 = restrained.\n"
                       "\tUndefined springs default to zero spring rate.\n-->\n"));
    QVERIFY(s.contains("\n\n<!-- Parametric points\n-->\n\n<!-- Parametric lines\n-->\n"));
    // Every section but the results, in table order.
    const auto &sections = modelFileSections();
    QCOMPARE(int(sections.size()), 36);
    int at = 0;
    for (int i = 0; i < 35; ++i) {
      // Searching on from the last hit proves the order as well as the presence: next > at fails
      // for a heading that is absent, where indexOf gives -1, and for one that stands too early.
      // The bound of 35 leaves out the last of the 36 sections.
      const int next = s.indexOf("\n<!-- " + sections[std::size_t(i)].title + "\n", at);
      QVERIFY2(next > at, qPrintable(sections[std::size_t(i)].title));
      at = next;
    }
    QVERIFY(!s.contains("<!-- Results"));
    QVERIFY(text(nullptr, true)
                .contains("\n<!-- Results\n\tComma-separated lists of "
                          "displacements, reactions, and member forces.\n-->\n"
                          "</ormo>\n"));
    // Gives the index in the same table that the section callback receives, so inserting a section
    // before these two shifts the numbers.
    QCOMPARE(modelFileSectionOf("Group"), 29);
    QCOMPARE(modelFileSectionOf("Node"), 17);
  }

  void openingTag_data() {
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Flags of U and keywords without text are left out of the tag. The next row shows that empty
    // flags are a different case: they are written, while an empty name is not.
    QTest::newRow("plain") << "U" << QStringList{""} << "n1"
                           << "<Probe name=\"n1\">\n";
    QTest::newRow("empty flags written") << "" << QStringList{} << ""
                                         << "<Probe flags=\"\">\n";
    // The blank in front of b is kept, the one behind c is dropped.
    QTest::newRow("flags and keywords") << "LD" << QStringList{"a", " b", "c "} << "x"
                                        << "<Probe flags=\"LD\" keywords=\"a, b,c\" "
                                           "name=\"x\">\n";
    // The name ends in the literal characters &lt; and the ampersand among them is escaped again,
    // to &amp;lt; so that unescaping once gives back what was typed.
    QTest::newRow("name escapes")
        << "U" << QStringList{} << "a-b,c&d<e>\"f&lt;"
        << "<Probe name=\"a&#45;b&#44;c&amp;d&lt;e&gt;&quot;f&amp;lt;\">\n";
    // Keywords are escaped twice, first for the list and then for XML. The comma in x,y becomes
    // &#44; so that it does not split the list, and the ampersand of that escape then becomes
    // &amp; which gives x&amp;#44;y. In a name the comma is escaped only once.
    QTest::newRow("attributes escaped fully")
        << "U\"<&" << QStringList{"q\"<&", "x,y"} << "n"
        << "<Probe flags=\"U&quot;&lt;&amp;\" keywords=\"q&quot;&lt;&amp;#38;,x&amp;#44;y\" "
           "name=\"n\">\n";
  }
  void openingTag() {
    QFETCH(QString, flags);
    QFETCH(QStringList, keywords);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    probeEntity p(name);
    p.link->flags = flags;
    p.link->setKeywords(keywords);
    QString s;
    QTextStream stream(&s);
    writeElementOpen(&p, stream);
    // The closing tag takes the name passed in, hence Other behind an opening Probe.
    writeElementClose(&p, stream, "Other");
    QCOMPARE(s, expected + "</Other>\n");
  }

  // Whatever the program accepts as a name reads back whole: in attributes,
  // in reference children and inside comma-separated lists.
  void awkwardTextsRoundTrip() {
    // Among the names are separators, markup characters, text that already looks like an escape, a
    // double hyphen, which XML forbids inside comments, and letters outside ASCII.
    const QStringList names = {"a-b",     "c,d",  "e&f",       "g<h>", "i'j",
                               "k&#44;l", "m--n", "o &amp; p", "é,ß"};
    std::vector<std::unique_ptr<probeEntity>> written;
    for (const QString &n : names) {
      written.push_back(std::make_unique<probeEntity>(n));
      written.back()->link->setKeywords(QStringList{n, "x\"y", "<k>"});
      written.back()->link->flags = "U";
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
      // Each probe refers to the one before it and the first to none, so every reference points
      // back to an element already defined, as the file's heading demands.
      written[i]->target = i ? written[i - 1].get() : nullptr;
      written[i]->items = names;
    }
    const QString s = text(
        [&](int section, QTextStream &stream) {
          // The callback runs for each section, so without this test the probes would be written
          // many times over.
          if (section == modelFileSectionOf("Group"))
            for (const auto &p : written)
              writeProbe(stream, p.get());
        },
        false);
    // store and collected are declared before the handler, which is set up with pointers to them,
    // so they outlive it.
    probeStore store;
    scriptedPresenter presenter;
    ptrarray<abstractEntity> collected;
    documentXmlHandler handler(nullptr, &collected, probeKinds(&store));
    QVERIFY2(handler.parse(s.toUtf8()), qPrintable(presenter.texts().join('\n')));
    QCOMPARE(int(collected.items.size()), names.size());
    for (int i = 0; i < names.size(); ++i) {
      auto *p = static_cast<probeEntity *>(collected.items[std::size_t(i)]);
      // The name is compared through loadingName, while keywords and list items must come back
      // exactly as they were given.
      QCOMPARE(p->name(), loadingName(names[i]));
      QCOMPARE(p->link->keywords(), QStringList({names[i], "x\"y", "<k>"}));
      QCOMPARE(p->items, names);
      // Compares pointers: the reference must lead to the very object read before, not to one of
      // the same name.
      QCOMPARE(p->target, i ? collected.items[std::size_t(i - 1)] : nullptr);
    }
  }

  void numbersAreShortestRoundTrip() {
    QCOMPARE(fileNumber(1234.5678), QStringLiteral("1234.5678"));
    QCOMPARE(fileNumber(0.1), QStringLiteral("0.1"));
    QCOMPARE(fileNumber(2.1e11), QStringLiteral("2.1e+11"));
    QCOMPARE(fileVector(vector3(1, -2.5, 1e-5)), QStringLiteral("1, -2.5, 1e-05"));
    // The fixed seed gives the same 2000 values in each run. bounded leaves out its upper end, so
    // the powers of ten run from -12 to 11.
    QRandomGenerator rng(7);
    for (int i = 0; i < 2000; ++i) {
      const double v = (rng.generateDouble() - 0.5) * std::pow(10.0, rng.bounded(-12, 12));
      bool ok = false;
      QCOMPARE(fileDouble(fileNumber(v), &ok), v);
      QVERIFY(ok);
    }
    // Readers take the C locale whatever the user's.
    QLocale::setDefault(QLocale(QLocale::German));
    bool ok = false;
    // German has a decimal comma, so a reader that followed the default locale could not take this
    // as 2.5. The default is set to C right after, before ok is checked.
    QCOMPARE(fileDouble(" 2.5 ", &ok), 2.5);
    QLocale::setDefault(QLocale::c());
    QVERIFY(ok);
  }

  // The file reader's own number parsing gives what QString::toDouble gives
  // in the C locale, bit for bit, accepted or not.
  void numbersReadAsQtReadsThem_data() {
    QTest::addColumn<QString>("text");
    // Besides plain spellings the list goes to the limits of a double: 1.8e308 and 1e400 are too
    // large, 1e-400 is too small, 4e-320 is subnormal and 2.2250738585072014e-308 is the smallest
    // normal value. No outcome is stated here, since the test asks Qt for it.
    for (const char *t : {"0",
                          "-0",
                          "1.",
                          ".5",
                          "-.5e-3",
                          "1.e3",
                          "007",
                          "+1",
                          "1e5",
                          "1E+05",
                          "2.1e+11",
                          "1234.5678",
                          "0.1",
                          "1.7976931348623157e308",
                          "1.8e308",
                          "1e400",
                          "1e-400",
                          "4e-320",
                          "2.2250738585072014e-308",
                          "123456789012345678901234567890",
                          "\t3.25\n",
                          " 2 ",
                          "1e",
                          "e5",
                          "-",
                          "",
                          " ",
                          "--1",
                          "1 2",
                          "0x10",
                          "inf",
                          "-inf",
                          "nan",
                          "1,5",
                          "1e+",
                          "."})
      QTest::newRow(t) << QString::fromUtf8(t).replace("\\t", "\t").replace("\\n", "\n");
    QTest::newRow("long") << QString(70, QLatin1Char('9')) + QStringLiteral(".5");
    QTest::newRow("arabic digit") << QString(QChar(0x0661));
    QTest::newRow("full-width minus") << QString(QChar(0x2212)) + QStringLiteral("1");
  }

  void numbersReadAsQtReadsThem() {
    QFETCH(QString, text);
    bool expectedOk = false;
    const double expected = text.toDouble(&expectedOk);
    // Starts as the opposite of the expected value, so a reader that leaves ok unset fails.
    bool ok = !expectedOk;
    const double v = fileDouble(text, &ok);
    QCOMPARE(ok, expectedOk);
    // QCOMPARE takes doubles that lie close together as equal, and 0 and -0 too; comparing the
    // bytes tells them apart.
    QVERIFY(std::memcmp(&v, &expected, sizeof v) == 0);
  }

  void numberListsNeedExactlyTheirCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ok");
    QTest::newRow("three") << "1, -2.5, 1e-05" << 3 << true;
    QTest::newRow("one") << " 7 " << 1 << true;
    QTest::newRow("too few") << "1, 2" << 3 << false;
    QTest::newRow("too many") << "1, 2, 3, 4" << 3 << false;
    QTest::newRow("trailing comma") << "1, 2, 3," << 3 << false;
    QTest::newRow("empty part") << "1,,3" << 3 << false;
    QTest::newRow("leading comma") << ",1,2" << 3 << false;
    QTest::newRow("empty") << "" << 1 << false;
    QTest::newRow("not finite") << "1, inf, 3" << 3 << false;
    QTest::newRow("word") << "1, x, 3" << 3 << false;
  }

  void numberListsNeedExactlyTheirCount() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(bool, ok);
    double v[4] = {0, 0, 0, 0};
    QCOMPARE(fileNumbers(text, count, v), ok);
    // Only the row three both succeeds and has three numbers, so the values are compared for that
    // row alone.
    if (ok && count == 3) {
      QCOMPARE(v[0], 1.0);
      QCOMPARE(v[1], -2.5);
      QCOMPARE(v[2], 1e-05);
    }
  }

  // Name lists read in place give the names the list split gives.
  void nameListItemsAsSplit_data() {
    QTest::addColumn<QString>("text");
    for (const char *t : {"", "  ", "a", "\n\t\ta, b,\n\t\tc\n\t", "a,,b", ",", "a,",
                          "a&#44;b, c&#38;d, &#38;#44;", " x y , z "})
      QTest::newRow(t) << QString::fromUtf8(t).replace("\\t", "\t").replace("\\n", "\n");
  }

  void nameListItemsAsSplit() {
    QFETCH(QString, text);
    QStringList items;
    // The callback gets a view, and toString copies the name so that the list does not depend on
    // the reader's text. finish has to follow the last add, because no comma marks the end of the
    // last name.
    nameListReader whole([&](QStringView name) { items << name.toString(); });
    whole.add(text);
    whole.finish();
    QCOMPARE(items, splitNameList(text));
    // The text may arrive in chunks cut anywhere, even inside a name or an
    // escape: the names are the same.
    for (qsizetype cut = 0; cut <= text.size(); ++cut)
      for (qsizetype size : {qsizetype(1), cut}) {
        // The first chunk has cut characters and the rest follows in steps of 1, then of cut. For
        // a,,b with cut and size 2 the chunks are "a," and ",b". The max with 1 keeps the loop
        // moving when cut is 0.
        QStringList chunked;
        nameListReader reader([&](QStringView name) { chunked << name.toString(); });
        reader.add(QStringView(text).left(cut));
        for (qsizetype at = cut; at < text.size(); at += std::max<qsizetype>(size, 1))
          reader.add(QStringView(text).mid(at, std::max<qsizetype>(size, 1)));
        reader.finish();
        QCOMPARE(chunked, items);
      }
  }

  void flagsFilterSelects() {
    const QRegularExpression filter = defaultFlagsFilter();
    probeEntity p("x");
    // The filter minds case, and LH passes although L alone does not.
    for (const auto &[flags, selected] : std::vector<std::pair<QString, bool>>{
             {"U", true}, {"LH", true}, {"L", false}, {"", false}, {"u", false}}) {
      p.link->flags = flags;
      QCOMPARE(selectedForWriting(&p, filter), selected);
    }
  }
};

ORMO_TEST(tst_modelwriter)
#include "tst_modelwriter.moc"
