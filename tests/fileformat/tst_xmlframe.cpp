/*
 * Parses short XML texts with documentXmlHandler and compares the verdict, the handler's messages,
 * the boxes shown and the entities made with what is expected. The element kinds come from
 * probeKinds over a probeStore made afresh for each test or data row, so no entity carries over to
 * the next. Some tests go through read(), which returns a copy of the outcome; the others build
 * presenter and handler themselves and can still look at either after the parse.
 */
#include "ormotest.h"

#include "fileformat_probe.h"
#include "scriptedpresenter.h"

// The reading frame: root and version rules, dispatch by tag, common
// attributes, loading names, messages, unknown tags and refusals.
class tst_xmlframe : public QObject {
  Q_OBJECT

  struct read_t {
    bool ok = false;
    QStringList messages;
    QStringList boxes;
    int fileVersion = 0;
  };

  // The presenter is not passed to the handler, so it has to exist before parse() runs for its
  // texts to be caught. The store and the collected list belong to the caller, since tests look
  // into them after the handler is gone.
  static read_t read(const QByteArray &xml, probeStore &store,
                     ptrarray<abstractEntity> *collected) {
    scriptedPresenter presenter;
    documentXmlHandler handler(nullptr, collected, probeKinds(&store));
    read_t r;
    r.ok = handler.parse(xml);
    r.messages = handler.messages;
    r.boxes = presenter.texts();
    r.fileVersion = handler.fileVersion;
    return r;
  }

private slots:
  void readsElementsWithCommonAttributes() {
    probeStore store;
    ptrarray<abstractEntity> collected;
    // In the items element the XML parser turns &#38; into &, which leaves "a&#44;x,  b  ,c". The
    // list is split at its bare commas, and &#44; becomes a comma inside an item, so the first
    // item is "a,x" and not two items.
    const QByteArray xml = "<ormo version=\"0.20\">\n<!-- header -->\n"
                           "<Probe flags=\"LD\" keywords=\"steel,  beam ,\" name=\"  a&#45;1 \">\n"
                           "\t<value> 2.5 </value>\n</Probe>\n"
                           "<Probe name=\"b\">\n\t<value>1e-05</value>\n\t<target>a-1</target>\n"
                           "\t<items>a&#38;#44;x,  b  ,c</items>\n"
                           "\t<Part><text> inner </text></Part>\n"
                           "\t<value>7</value>\n</Probe>\n"
                           "<Probe>\n</Probe>\n"
                           "</ormo>\n";
    const read_t r = read(xml, store, &collected);
    QVERIFY2(r.ok, qPrintable(r.boxes.join('|')));
    QVERIFY(r.boxes.isEmpty());
    QCOMPARE(r.fileVersion, 20);
    QCOMPARE(int(collected.items.size()), 3);
    // The checks below pick entities by position, so the list has to keep the order of the file.
    QCOMPARE(collected.flags() & ptrarray<abstractEntity>::flagSorted, 0);
    auto *a = static_cast<probeEntity *>(collected.items[0]);
    auto *b = static_cast<probeEntity *>(collected.items[1]);
    QCOMPARE(a->name(), QStringLiteral("___a-1"));
    QCOMPARE(a->link->flags, QStringLiteral("LD"));
    // Keywords keep the blanks around them, and the trailing comma gives an empty third entry. The
    // items of b, in contrast, come back trimmed.
    QCOMPARE(a->link->keywords(), QStringList({"steel", "  beam ", ""}));
    QCOMPARE(a->value, 2.5);
    QVERIFY(a->link->pending); // marked changed when its element ended
    QCOMPARE(b->link->flags, QStringLiteral("U"));
    // Without the attribute: no keywords, as a new entity has.
    QVERIFY(b->link->keywords().isEmpty());
    // The reference resolves to the file's own entity through its loading name.
    QCOMPARE(b->target, a);
    QCOMPARE(b->items, QStringList({"a,x", "b", "c"}));
    QCOMPARE(b->partText, QStringLiteral("inner"));
    // The 7 stands after the nested Part and replaces the earlier 1e-05; a parse still inside Part
    // would have left the old value.
    QCOMPARE(b->value, 7.0); // the parse came back from the nested element
    // A nameless element gets no loading prefix.
    QVERIFY(!collected.items[2]->name().startsWith("___"));
  }

  void versionRules_data() {
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("newerNotices");
    const QString unknownInfo =
        "The file contains information unknown to this version of ORMO. This information is "
        "ignored. Please check that what is loaded is valid.";
    // Three unknown children in two probes: a file that is refused stops at the first, so shade is
    // not reported there, while a newer file gives one general message for all three.
    const QByteArray childUnknown =
        "<Probe name=\"p\"><colour>1</colour><value>3</value><shade>2</shade></Probe>"
        "<Probe name=\"q\"><colour>1</colour></Probe>";
    // The probe p sits inside the unknown Gadget. For a newer file the test still expects to find
    // it, so ignoring an unknown top tag must not drop the known elements within.
    const QByteArray topUnknown = "<Gadget><Probe name=\"p\"/></Gadget><Gadget/><Widget/>";
    QTest::newRow("current, unknown top tag")
        << QByteArray("<ormo version=\"0.20\">") << topUnknown << false << 20
        << QStringList{"Unknown tag 'Gadget'"} << 0;
    // The version is a decimal number taken in hundredths: 0.2 and 0.20 both give 20, and 0.21
    // gives 21.
    QTest::newRow("0.2 is 20") << QByteArray("<ormo version=\"0.2\">") << childUnknown << false
                               << 20 << QStringList{"Unknown tag 'colour'"} << 0;
    // A missing version counts as 0, and so does an unreadable one. Neither is newer, so unknown
    // tags are refused as in a current file.
    QTest::newRow("no version is older") << QByteArray("<ormo>") << topUnknown << false << 0
                                         << QStringList{"Unknown tag 'Gadget'"} << 0;
    QTest::newRow("not a number") << QByteArray("<ormo version=\"abc\">") << childUnknown << false
                                  << 0 << QStringList{"Unknown tag 'colour'"} << 0;
    QTest::newRow("newer, unknown top tags")
        << QByteArray("<ormo version=\"0.21\">") << topUnknown << true << 21
        << QStringList{"Unrecognised tag 'Gadget' is ignored",
                       "Unrecognised tag 'Widget' is ignored"}
        << 1;
    QTest::newRow("newer, unknown children")
        << QByteArray("<ormo version=\"0.21\">") << childUnknown << true << 21
        << QStringList{unknownInfo} << 1;
    QTest::newRow("top tags are case-sensitive")
        << QByteArray("<ormo version=\"0.20\">") << QByteArray("<probe name=\"x\"/>") << false << 20
        << QStringList{"Unknown tag 'probe'"} << 0;
  }
  void versionRules() {
    QFETCH(QByteArray, root);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, version);
    QFETCH(QStringList, messages);
    QFETCH(int, newerNotices);
    probeStore store;
    const read_t r = read(root + body + "</ormo>", store, nullptr);
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.fileVersion, version);
    QCOMPARE(r.messages, messages);
    // This counts whole box texts equal to the notice, so an error box that merely contained it
    // would not be counted.
    QCOMPARE(r.boxes.count("This file is in a format newer than this version of ORMO."),
             newerNotices);
    if (!ok) {
      QCOMPARE(r.boxes.size(), 1);
      QVERIFY(r.boxes[0].startsWith("Parse error at line 1, column "));
      QVERIFY(r.boxes[0].endsWith("<br>" + messages.join("<br>")));
      // The refusal is one of the remarks: the box shows it once.
      QCOMPARE(r.boxes[0].count(messages.first()), 1);
    } else {
      // Every probe of the newer file was read past what was skipped.
      QVERIFY(store.find("___p"));
    }
  }

  void refusals_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("expected"); // a text the error box holds
    QTest::newRow("wrong root") << QByteArray("<model><Probe/></model>")
                                << "The file is not a ORMO file.";
    QTest::newRow("no element") << QByteArray("   ") << "Parse error at line";
    QTest::newRow("not well formed")
        << QByteArray("<ormo version=\"0.20\"><Probe name=\"x\"><value>1</valu></Probe></ormo>")
        << "Parse error at line 1";
    // The parser decodes the target to a name with a real b tag in it. The box shows rich text, so
    // the name must be escaped again before it goes in.
    QTest::newRow("reader refuses, content escaped")
        << QByteArray("<ormo version=\"0.20\"><Probe name=\"x\"><target>&lt;b&gt;y</target>"
                      "</Probe></ormo>")
        << "Cannot find '&lt;b&gt;y'";
  }
  void refusals() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, expected);
    probeStore store;
    scriptedPresenter presenter;
    documentXmlHandler handler(nullptr, nullptr, probeKinds(&store));
    QVERIFY(!handler.parse(xml));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].title, QStringLiteral("ORMO file loading"));
    QVERIFY2(presenter.shown[0].text.contains(expected), qPrintable(presenter.shown[0].text));
    QVERIFY(!presenter.shown[0].text.contains("<b>"));
  }

  // Unknown elements of a newer file are skipped, but not at any depth:
  // each open level costs memory, a million of them many times the text.
  void deepNestingEndsTheRead_data() {
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("ok");
    // The ormo and Probe elements take two levels themselves. With the limit of 64 that the
    // message names, 62 nested u elements just fit.
    QTest::newRow("at the limit") << maxElementDepth - 2 << true;
    QTest::newRow("past the limit") << 200 << false;
  }
  void deepNestingEndsTheRead() {
    QFETCH(int, levels);
    QFETCH(bool, ok);
    probeStore store;
    scriptedPresenter presenter;
    documentXmlHandler handler(nullptr, nullptr, probeKinds(&store));
    // The version has to be a newer one: in a current file the first unknown u would end the read
    // at any depth, and the limit would not be tested.
    const QByteArray xml = "<ormo version=\"0.99\"><Probe name=\"x\">" +
                           QByteArray("<u>").repeated(levels) +
                           QByteArray("</u>").repeated(levels) + "</Probe></ormo>";
    QCOMPARE(handler.parse(xml), ok);
    QCOMPARE(
        presenter.texts().join('\n').contains("The file nests its elements more than 64 deep."),
        !ok);
  }

  void messagesAreListedOnce() {
    probeStore store;
    const read_t r = read("<ormo version=\"0.30\"><Probe name=\"x\"><target>none</target>"
                          "<target>none</target><value>q</value></Probe>"
                          "<Probe name=\"y\"><value>q</value></Probe></ormo>",
                          store, nullptr);
    QVERIFY(r.ok); // a newer file may legitimately hold what this one cannot use
    // Repeats are dropped across elements too: the bad value q occurs in both probes but is listed
    // once, and the messages keep the order in which they first arose.
    QCOMPARE(r.messages, QStringList({"Cannot find 'none'", "Bad value 'q'"}));
  }

  void closingTagSeesLastChildAttributes() {
    probeStore store;
    scriptedPresenter presenter;
    documentXmlHandler handler(nullptr, nullptr, probeKinds(&store));
    QVERIFY(handler.parse(QByteArray("<ormo version=\"0.20\"><Probe name=\"x\" own=\"1\">"
                                     "<value unit=\"m\">1</value></Probe></ormo>")));
    auto *r = static_cast<probeReader *>(handler.reader("Probe"));
    // The reader is left with the attributes of the value child, not those of Probe itself. Code
    // that needs an element's own attributes must therefore take them before its children are
    // read.
    QCOMPARE(r->lastAttributes.value("unit").toString(), QStringLiteral("m"));
    QVERIFY(!r->lastAttributes.hasAttribute("own"));
  }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it; without that its meta-object code would be missing at link time.
ORMO_TEST(tst_xmlframe)
#include "tst_xmlframe.moc"
