#include "ormotest.h"

#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

Q_DECLARE_METATYPE(storedForm_t)

// The stored forms of a model file and the verified save.
class tst_modelfile : public QObject {
  Q_OBJECT

  static QByteArray emptyModelText() {
    QString s;
    QTextStream stream(&s);
    writeModelText(stream, nullptr, false);
    return s.toUtf8();
  }

  static QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private slots:
  void cleanup() { setSaveFaultForTesting(nullptr); }

  void storedFormsReadBack_data() {
    QTest::addColumn<storedForm_t>("form");
    QTest::addColumn<int>("firstByte");
    QTest::addColumn<int>("notices");
    QTest::newRow("plain XML") << storedForm_t::plainXml << 0x3C << 0;
    QTest::newRow("old text") << storedForm_t::oldText << 0x43 << 1;
    QTest::newRow("scrambled") << storedForm_t::scrambled << 0xFE << 0;
    QTest::newRow("compressed") << storedForm_t::compressed << 0x00 << 0;
  }
  void storedFormsReadBack() {
    QFETCH(storedForm_t, form);
    QFETCH(int, firstByte);
    QFETCH(int, notices);
    const QByteArray xml = emptyModelText();
    QByteArray bytes = encodeModelBytes(xml, form);
    QCOMPARE(int(static_cast<unsigned char>(bytes.at(0))), firstByte);
    QCOMPARE(storedFormOf(bytes), form);
    scriptedPresenter presenter;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const modelText_t r = readModelText(&buffer);
    QVERIFY2(r.ok, qPrintable(r.problem));
    QCOMPARE(r.form, form);
    QCOMPARE(r.xml, xml);
    QCOMPARE(presenter.shown.size(), notices);
    if (notices)
      QVERIFY(presenter.shown[0].text.startsWith("This file is in an old format."));
    QCOMPARE(presenter.cursorDepth, 0);
    // The parse reads the same text chunk by chunk.
    const modelSource_t source = openModelSource(bytes);
    QVERIFY2(source.ok, qPrintable(source.problem));
    QCOMPARE(source.form, form);
    QCOMPARE(source.textSize, qint64(xml.size()));
    QByteArray streamed;
    char chunk[100];
    for (qint64 n; (n = source.text->read(chunk, sizeof chunk)) > 0;)
      streamed.append(chunk, n);
    QCOMPARE(streamed, xml);
  }

  void damagedFilesSayWhy_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QByteArray good = compressBlock(emptyModelText());
    QByteArray huge = good;
    qToBigEndian<quint32>(0xFFFFFFF0u, huge.data());
    QByteArray longer = good;
    qToBigEndian<quint32>(quint32(emptyModelText().size() + 1), longer.data());
    const QString damaged = "The file is damaged: its compressed content cannot be unpacked.";
    QTest::newRow("empty") << QByteArray() << "The file is empty.";
    QTest::newRow("truncated") << good.left(good.size() / 2) << damaged;
    QTest::newRow("too short for a length") << QByteArray("\x00\x01", 2) << damaged;
    QTest::newRow("absurd length") << huge << damaged;
    QTest::newRow("wrong length") << longer << damaged;
    QTest::newRow("not zlib") << QByteArray("\x00\x00\x00\x05hello", 9) << damaged;
    QTest::newRow("not XML inside")
        << compressBlock("PK not a model") << "The file is not a ORMO file.";
    QTest::newRow("old text, bad base64") << QByteArray("C!!!!") << damaged;
    QTest::newRow("scrambled garbage") << QByteArray("\xFE\x01\x02\x03\x04\x05", 6) << damaged;
    // A stored length far beyond what real models pack to is refused before
    // anything is unpacked.
    const QByteArray zeros = compressBlock("<" + QByteArray(refusedTextFloor, ' '));
    QTest::newRow("unpack ratio above the bound")
        << zeros
        << "The file is damaged: its compressed content claims to unpack to more than 200 times "
           "its size.";
    QByteArray longStream = compressBlock("<ormo/>");
    qToBigEndian<quint32>(5, longStream.data());
    QTest::newRow("longer than it says") << longStream << damaged;
  }
  void damagedFilesSayWhy() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const modelText_t r = decodeModelBytes(bytes);
    QVERIFY(!r.ok);
    QVERIFY(r.xml.isEmpty());
    QCOMPARE(r.problem, problem);
    const modelSource_t source = openModelSource(bytes);
    QVERIFY(!source.ok);
    QVERIFY(!source.text);
    QCOMPARE(source.problem, problem);
  }

  // Below the size floor a high ratio is no sign of damage: small texts of
  // little but blanks pack that tightly.
  void smallTightlyPackedTextsRead() {
    const QByteArray xml = "<ormo>" + QByteArray(1024 * 1024, ' ') + "</ormo>";
    const QByteArray bytes = compressBlock(xml);
    QVERIFY(xml.size() > bytes.size() * maxModelRatio);
    const modelText_t r = decodeModelBytes(bytes);
    QVERIFY2(r.ok, qPrintable(r.problem));
    QCOMPARE(r.xml, xml);
    const modelSource_t source = openModelSource(bytes);
    QVERIFY2(source.ok, qPrintable(source.problem));
    QCOMPARE(source.text->readAll(), xml);
  }

  void savedFileIsALengthAndAZlibStream() {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.ormo");
    const QByteArray xml = emptyModelText();
    scriptedPresenter presenter;
    QVERIFY(saveModelText(path, xml));
    QVERIFY(presenter.shown.isEmpty());
    QCOMPARE(presenter.cursorDepth, 0);
    const QByteArray bytes = fileBytes(path);
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(xml.size()));
    QCOMPARE(int(static_cast<unsigned char>(bytes.at(4))), 0x78); // zlib header
    QCOMPARE(qUncompress(bytes), xml);
    QVERIFY(xml.startsWith("<ormo version=\"0.20\">\n<!-- "));
    QCOMPARE(storedFormOf(bytes), storedForm_t::compressed);
  }

  void failedSavesLeaveThePreviousFile_data() {
    QTest::addColumn<int>("damagedAttempts"); // bit 0 first, bit 1 retry
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("retry succeeds")
        << 1 << true << int(messagePresenter::warning)
        << "Difficulty was encountered saving the file, though it appears to have finally "
           "succeeded. Please check your disc and if the problem persists then please report it "
           "to Lumbrix Ltd. with a copy of this file.";
    QTest::newRow("both fail") << 3 << false << int(messagePresenter::critical)
                               << "File could not be correctly saved. Please try a different disc.";
  }
  void failedSavesLeaveThePreviousFile() {
    QFETCH(int, damagedAttempts);
    QFETCH(bool, saved);
    QFETCH(int, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath("model.ormo");
    {
      QFile previous(path);
      QVERIFY(previous.open(QIODevice::WriteOnly));
      previous.write("previous content");
    }
    setSaveFaultForTesting([damagedAttempts](QSaveFile &file, int attempt) {
      if (damagedAttempts & (1 << attempt)) {
        // The disc gives back something else than was written.
        QVERIFY(file.seek(6));
        file.write("\xFF\xFF\xFF", 3);
      }
    });
    scriptedPresenter presenter;
    const QByteArray xml = emptyModelText();
    QCOMPARE(saveModelText(path, xml), saved);
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(int(presenter.shown[0].kind), kind);
    QCOMPARE(presenter.shown[0].text, message);
    QCOMPARE(presenter.cursorDepth, 0);
    if (saved)
      QCOMPARE(qUncompress(fileBytes(path)), xml);
    else
      QCOMPARE(fileBytes(path), QByteArray("previous content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"model.ormo"});
  }

  void unwritableTargetIsReported() {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/model.ormo");
    scriptedPresenter presenter;
    QVERIFY(!saveModelText(path, emptyModelText()));
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
    QVERIFY(presenter.shown[0].text.startsWith("Cannot write file " + path + ":\n"));
    QVERIFY(!QFile::exists(path));
  }
};

ORMO_TEST(tst_modelfile)
#include "tst_modelfile.moc"
