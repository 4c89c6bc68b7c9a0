// A name that a transfer or legacy file brings enters the model as a model
// file's would: a control character (a byte below 32, or a C1 code that a
// UTF-8 name's bytes become when read as Latin-1) is replaced, with the
// model file's remark. So what the import gives saves, opens again and
// saves to the same text, for every kind of name either format carries.
#include "ormotest.h"

#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "legacybytes.h"
#include "legacyfixture.h"

namespace {
const QByteArray transferHead = "V:3 1 \"x\"\n";
// A section type record with the three name lists given.
QByteArray sectionTypeRecord(const QByteArray &material, const QByteArray &designation,
                             const QByteArray &shape) {
  return "T: 1 1 \"" + material + "\" 3 \"" + designation + "\" \"b\" \"c\" 1 \"" + shape +
         "\" U\n\t+1 +2 +3\n\t+4 +5 +6 +7 +8\n\t+9 +10 +11 +12 +13\n\t+0 +0 +0 +0\n";
}

// A legacy file of one node (in group 1, on the support named) and one load
// on it in loadcase 1, with the records given before them.
QByteArray legacyFile(const std::function<void(legacyBytes &)> &records,
                      const QByteArray &support = QByteArray()) {
  legacyBytes x = legacyBytes::header(331);
  records(x);
  x.record(2, 1).reals({0, 0, 0}).str(support).str("").integer(1).str("").str("").str("");
  x.end();
  x.record(7, 0).reals({1, 0, 0, -1, 0, 0, 0, 1}).end();
  return x.b;
}

// The list whose entities the model file writes under the tag.
modelBaseclass_statics *listOf(document &doc, const QString &tag) {
  for (const xmlElementKind &k : *documentElementKinds(&doc))
    if (k.tag == tag)
      return k.model;
  return nullptr;
}

QByteArray savedText(document &doc) {
  return composeModelText(*documentElementKinds(&doc), defaultFlagsFilter(), false);
}
} // namespace

class tst_importedNames : public QObject {
  Q_OBJECT
private slots:
  void importSaveOpen_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("stored"); // as the remark shows it
    QTest::addColumn<QString>("taken");  // as the remark shows it

    const QByteArray s = transferHead;
    QTest::newRow("transfer group") << "m.ormox" << s + "Q: 1 1 \"G\x01\" 1 255 +1\n"
                                    << "Group"
                                    << "G\\x01"
                                    << "G ";
    QTest::newRow("transfer loadcase") << "m.ormox" << s + "C: 1 1 \"Dead\x1f load\"\n"
                                       << "Loadcase"
                                       << "Dead\\x1f load"
                                       << "Dead  load";
    QTest::newRow("transfer support") << "m.ormox" << s + "S: 1 1 \"\x02Pin\" 42\n"
                                      << "DOF"
                                      << "\\x02Pin"
                                      << " Pin";
    QTest::newRow("transfer material") << "m.ormox"
                                       << s + sectionTypeRecord("St\x7f"
                                                                "eel",
                                                                "a", "Custom")
                                       << "Material"
                                       << "St\\x7feel"
                                       << "St eel";
    QTest::newRow("transfer section shape")
        << "m.ormox" << s + sectionTypeRecord("Custom", "a", "tube\x0b") << "SectionShape"
        << "tube\\x0b"
        << "tube ";
    QTest::newRow("transfer section designation")
        << "m.ormox" << s + sectionTypeRecord("Custom", "UB\x01", "Custom") << "Section"
        << "UB\\x01-b:c"
        << "UB -b:c";
    // A UTF-8 name read as Latin-1: "\xC3\x84" gives U+00C3 and the C1 code
    // U+0084.
    QTest::newRow("transfer UTF-8 group") << "m.ormox"
                                          << s + "Q: 1 1 \"\xC3\x84u\xC3\x9F"
                                                 "ere\" 1 255 +1\n"
                                          << "Group"
                                          << QString::fromUtf8("\xC3\x83\\x84u\xC3\x83\\x9f"
                                                               "ere")
                                          << QString::fromUtf8("\xC3\x83 u\xC3\x83 ere");

    QTest::newRow("legacy group") << "m.b87" << legacyFile([](legacyBytes &x) {
      x.record(13, 1).str("G\x01").integer(0).end();
    }) << "Group"
                                  << "G\\x01"
                                  << "G ";
    QTest::newRow("legacy loadcase")
        << "m.b87"
        << legacyFile([](legacyBytes &x) { x.record(11, 1).str("Dead\x85").str("").end(); })
        << "Loadcase"
        << "Dead\\x85"
        << "Dead ";
    QTest::newRow("legacy restraint")
        << "m.b87"
        << legacyFile([](legacyBytes &x) { x.record(3, 0).str("P\x01").integer(7).end(); }, "P\x01")
        << "DOF"
        << "P\\x01"
        << "P ";
    QTest::newRow("legacy springs") << "m.b87" << legacyFile([](legacyBytes &x) {
      x.record(4, 0).str("K\x9f").reals({1, 2, 3, 4, 5, 6}).end();
    }) << "DOF"
                                    << "K\\x9f"
                                    << "K ";
    QTest::newRow("legacy section type") << "m.b87" << legacyFile([](legacyBytes &x) {
      x.record(6, 1)
          .str("UB\x01")
          .reals({205, 79, 54, 18700, 1020, 23, 69, 402, 177, 0, 928, 115, 10, 7, 275, 1, 2, 1040,
                  172})
          .str("UB 406")
          .str("")
          .end();
    }) << "SectionType"
                                         << "UB\\x01"
                                         << "UB ";
    QTest::newRow("legacy combination") << "m.b87" << legacyFile([](legacyBytes &x) {
      x.record(12, 0).str("ULS\x01").integer(1).integer(0).integer(1).reals({1.4, 0});
      x.integer(0).reals({0}).end();
    }) << "Combination"
                                        << "ULS\\x01"
                                        << "ULS ";
  }
  void importSaveOpen() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tag);
    QFETCH(QString, stored);
    QFETCH(QString, taken);
    legacyFixture imported;
    QVERIFY(imported.load(bytes, file));
    modelBaseclass_statics *list = listOf(imported.doc, tag);
    QVERIFY(list);
    // The entity holds it simplified, as every name.
    QVERIFY2(list->findByName(taken.simplified()), qPrintable(taken));
    // The model file's remark, in the box of a file's remarks.
    QCOMPARE(imported.presenter.texts().last(),
             QStringLiteral("Comments regarding this file:<br>%1 '%2' is renamed '%3': a name "
                            "cannot hold a double quote or a control character.")
                 .arg(tag, stored.toHtmlEscaped(), taken));

    const QString path = imported.dir.filePath(QStringLiteral("saved.ormo"));
    QFile saved(path);
    QVERIFY(imported.doc.writeModelFile(&saved, false, defaultFlagsFilter()));
    legacyFixture opened;
    QVERIFY(opened.load(legacyFixture::read(path), QStringLiteral("saved.ormo")));
    QVERIFY2(opened.presenter.shown.isEmpty(), qPrintable(opened.presenter.texts().join('\n')));
    QVERIFY(listOf(opened.doc, tag)->findByName(taken.simplified()));
    QCOMPARE(savedText(opened.doc), savedText(imported.doc));
  }

  // A name longer than the transfer format's items is cut to their length,
  // the rest of it passed over, and the remarks say so; the record reads
  // on after it.
  void cutNamesRemarked_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("tag");
    const QByteArray longName(10000, 'n');
    const QByteArray s = transferHead;
    QTest::newRow("loadcase") << s + "C: 1 1 \"" + longName + "\"\n"
                              << "Loadcase";
    QTest::newRow("group, its fields after it") << s + "Q: 1 1 \"" + longName + "\" 1 255 +1\n"
                                                << "Group";
    QTest::newRow("support, its bits after it") << s + "S: 1 1 \"" + longName + "\" 7\n"
                                                << "DOF";
    QTest::newRow("material, the lists after it")
        << s + sectionTypeRecord(longName, "a", "Custom") << "Material";
  }
  void cutNamesRemarked() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, tag);
    legacyFixture imported;
    QVERIFY(imported.load(bytes));
    const QString cut(254, QLatin1Char('n'));
    QVERIFY(listOf(imported.doc, tag)->findByName(cut));
    QCOMPARE(imported.presenter.texts().last(),
             QStringLiteral("Comments regarding this file:<br>%1 '%2' is cut to 254 characters: "
                            "the file holds no more of its name.")
                 .arg(tag, cut));
    if (tag == QLatin1String("Group"))
      QCOMPARE(imported.doc.groupModel->container.findByName(cut)->usage,
               int(groupGroup::usageAnalysis));
  }

  // What a legacy file brings beside names is taken as the model file reads
  // it back, so that the model saves and opens again as it was imported. A
  // title's lines are texts: kept but for the control characters, which a
  // model file cannot hold, and the spaces at their ends, which it does not
  // keep. Spring rates come in kN/m and kNm/rad; the model file holds them in
  // whole N/m and Nm/rad.
  void legacyValuesSaveAndOpen_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("written");
    QTest::newRow("title") << legacyFile([](legacyBytes &x) {
      x.record(1, 0).str(QByteArray(" Job\0001\x01", 7)).str("Frame\r\n\"A\"\tB");
      for (int i = 0; i < 6; ++i)
        x.str("");
      x.end();
    }) << QByteArrayList{"<entry>Job 1</entry>", "Frame  "};
    QTest::newRow("springs") << legacyFile([](legacyBytes &x) {
      x.record(4, 0).str("K").reals({0.503906, 2, 3, 0.0000015, 5, 6}).end();
    }) << QByteArrayList{"<kx>504</kx>", "<krx>2</krx>"};
  }
  void legacyValuesSaveAndOpen() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, written);
    legacyFixture imported;
    QVERIFY(imported.load(bytes, QStringLiteral("m.b87")));
    const QByteArray text = savedText(imported.doc);
    for (const QByteArray &w : written)
      QVERIFY2(text.contains(w), text.constData());

    const QString path = imported.dir.filePath(QStringLiteral("saved.ormo"));
    QFile saved(path);
    QVERIFY(imported.doc.writeModelFile(&saved, false, defaultFlagsFilter()));
    legacyFixture opened;
    QVERIFY(opened.load(legacyFixture::read(path), QStringLiteral("saved.ormo")));
    QCOMPARE(savedText(opened.doc), text);
  }
};

ORMO_TEST(tst_importedNames)
#include "tst_importednames.moc"
