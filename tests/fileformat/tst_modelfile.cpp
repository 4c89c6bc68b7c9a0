/*
 * Checks how a model's text is stored, read back and saved. The reading tests build stored bytes
 * with encodeModelBytes, compressBlock or by hand and give them to two readers, one returning the
 * whole text and openModelSource, which hands it out in chunks, and the two must agree. The saving
 * tests write into a temporary directory and compare the resulting bytes, through Qt or zlib, with
 * the text that went in. A scriptedPresenter made before the save collects its messages, which
 * count as part of the result. The save fault is the one setting that could outlast a test, so
 * cleanup resets it.
 */
#include "ormotest.h"

#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "scriptedpresenter.h"

#include <QBuffer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <sys/mman.h>
#include <zlib.h>

// Lets storedForm_t travel through a QVariant, as test columns and QFETCH need. The macro
// specialises a Qt template, so it stands at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(storedForm_t)

// The stored forms of a model file and the verified save.
namespace {
// What a disc gives back in place of what was written.
enum damage_t { damagedHead, damagedLaterPiece, damagedCheck, cutShort, bytesAfter };
} // namespace

// A slot ending in _data fills the rows for the slot of the same name, which QTest then runs once
// per row. A failed QVERIFY or QCOMPARE only returns from the function it stands in.
class tst_modelfile : public QObject {
  Q_OBJECT

  static QByteArray emptyModelText() {
    // The real writer runs with no section callback and no results, which gives the full layout of
    // a model without elements. Tests call this repeatedly and compare the texts, so the writer
    // has to give the same text each time.
    QString s;
    QTextStream stream(&s);
    writeModelText(stream, nullptr, false);
    return s.toUtf8();
  }

  // A text of varied lines that packs about as tightly as a model's.
  static QByteArray variedText(qsizetype size) {
    // The counter and the product change from line to line, so the compressor finds repeats but no
    // single long run. The loop ends with the line that reaches the size, for which the 64 spare
    // bytes leave room, and the final resize cuts that line: the length is exact, but the text
    // need not be well-formed XML.
    QByteArray text;
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
      text += "<node name=\"N" + QByteArray::number(i) + "\" x=\"" +
              QByteArray::number(i * 0.618034, 'g', 9) + "\"/>\n";
    text.resize(size);
    return text;
  }

  // Whether the zlib stream after the 4-byte length unpacks to the text,
  // chunk by chunk, with zlib alone.
  static bool streamHolds(const QByteArray &file, const char *text, qint64 size) {
    // Zeroed allocator pointers make zlib use its own. The size test comes first so that a file
    // too short for the length prefix returns before an inflater exists that would have to be
    // ended.
    z_stream zs{};
    if (file.size() < 4 || inflateInit(&zs) != Z_OK)
      return false;
    // All the input is handed over at once, so inflate can never wait for more: on a stream that
    // is cut short it runs out of progress and returns Z_BUF_ERROR, which ends the loop.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file.constData() + 4));
    zs.avail_in = uInt(file.size() - 4);
    std::vector<char> chunk(1 << 20);
    qint64 at = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
      zs.next_out = reinterpret_cast<Bytef *>(chunk.data());
      zs.avail_out = uInt(chunk.size());
      rc = inflate(&zs, Z_NO_FLUSH);
      // avail_out counts the room left, so the difference is what this call produced. The length
      // is tested before memcmp, which would otherwise read past the expected text when the stream
      // unpacks to more. Z_DATA_ERROR also replaces a Z_STREAM_END from the same call.
      const qint64 n = qint64(chunk.size() - zs.avail_out);
      if (at + n > size || std::memcmp(chunk.data(), text + at, std::size_t(n)) != 0)
        rc = Z_DATA_ERROR;
      at += n;
    }
    inflateEnd(&zs);
    // Z_STREAM_END means that the closing Adler-32 matched too. The other two conditions catch a
    // text that ends early and bytes left over behind the stream.
    return rc == Z_STREAM_END && at == size && zs.avail_in == 0;
  }

  // A file that cannot be opened gives an empty array, just as an empty file does; the callers
  // notice because they expect content.
  static QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private slots:
  // QTest calls a slot of this name after every test function and data row, also after a failed
  // one, so a fault set for one row cannot reach the next save.
  void cleanup() { setSaveFaultForTesting(nullptr); }

  void storedFormsReadBack_data() {
    QTest::addColumn<storedForm_t>("form");
    // The expected first bytes all differ. 0x3C is the '<' that opens plain text, and 0x00 is the
    // top byte of the big-endian length, which stays zero for a text below 16 MiB.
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
    // Must exist before the read, whose notices it collects: the old text row expects one although
    // that read succeeds.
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
    // 100 bytes are fewer than the text has, so the source must keep its place between reads. read
    // gives 0 at the end and -1 on an error; both end the loop, and the comparison then shows
    // whether text is missing.
    char chunk[100];
    for (qint64 n; (n = source.text->read(chunk, sizeof chunk)) > 0;)
      streamed.append(chunk, n);
    QCOMPARE(streamed, xml);
  }

  void damagedFilesSayWhy_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    // The arrays copied from good share its data until data() is called on them, which detaches
    // the copy, so good itself stays intact for the other rows.
    const QByteArray good = compressBlock(emptyModelText());
    QByteArray huge = good;
    qToBigEndian<quint32>(0xFFFFFFF0u, huge.data());
    QByteArray longer = good;
    // States one byte more than the stream unpacks to. The last row does the opposite: its stream
    // holds the 7 bytes of <ormo/> but its prefix says 5, so a reader that filled 5 bytes and
    // stopped would notice nothing.
    qToBigEndian<quint32>(quint32(emptyModelText().size() + 1), longer.data());
    const QString damaged = "The file is damaged: its compressed content cannot be unpacked.";
    QTest::newRow("empty") << QByteArray() << "The file is empty.";
    QTest::newRow("truncated") << good.left(good.size() / 2) << damaged;
    // The explicit size keeps the zero byte. Without it the array would end before its first byte
    // and repeat the empty row.
    QTest::newRow("too short for a length") << QByteArray("\x00\x01", 2) << damaged;
    QTest::newRow("absurd length") << huge << damaged;
    QTest::newRow("wrong length") << longer << damaged;
    // The prefix is right, 5 for hello, so only the missing zlib stream can give the damage away.
    QTest::newRow("not zlib") << QByteArray("\x00\x00\x00\x05hello", 9) << damaged;
    QTest::newRow("not XML inside")
        << compressBlock("PK not a model") << "The file is not a ORMO file.";
    // The leading C selects the old text form, and '!' is not a base64 character.
    QTest::newRow("old text, bad base64") << QByteArray("C!!!!") << damaged;
    QTest::newRow("scrambled garbage") << QByteArray("\xFE\x01\x02\x03\x04\x05", 6) << damaged;
    // A stored length far beyond what real models pack to is refused before
    // anything is unpacked (packed by zlib alone: the writer stores such a
    // text instead).
    const QByteArray zeros = qCompress("<" + QByteArray(refusedTextFloor, ' '), 9);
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
    // openModelSource has to find the same damage while opening, before any text is handed out,
    // and leaves text null.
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
    // Guards the test itself: unless the 1048589 bytes really pack beyond the bound, the reads
    // below would say nothing about the size floor.
    QVERIFY(xml.size() > bytes.size() * maxModelRatio);
    const modelText_t r = decodeModelBytes(bytes);
    QVERIFY2(r.ok, qPrintable(r.problem));
    QCOMPARE(r.xml, xml);
    const modelSource_t source = openModelSource(bytes);
    QVERIFY2(source.ok, qPrintable(source.problem));
    QCOMPARE(source.text->readAll(), xml);
  }

  // A text that packs more tightly than an open takes is stored in its
  // zlib stream instead, by the save and by a packed block alike: what is
  // written opens again.
  void tightestTextsOpenAgain() {
    // With its tags the text is 13 bytes longer than refusedTextFloor, so the leniency for small
    // texts does not apply to it.
    const QByteArray xml = "<ormo>" + QByteArray(refusedTextFloor, 'a') + "</ormo>";
    QTemporaryDir dir;
    const QString path = dir.filePath("tight.ormo");
    scriptedPresenter presenter;
    QVERIFY(saveModelText(path, xml));
    QVERIFY(presenter.shown.isEmpty());
    for (const QByteArray &bytes : {fileBytes(path), compressBlock(xml)}) {
      QVERIFY(streamHolds(bytes, xml.constData(), xml.size()));
      const modelText_t r = decodeModelBytes(bytes);
      QVERIFY2(r.ok, qPrintable(r.problem));
      QCOMPARE(r.xml.size(), xml.size());
      const modelSource_t source = openModelSource(bytes);
      QVERIFY2(source.ok, qPrintable(source.problem));
    }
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
    // The prefix counts the unpacked text, not the stream, in the layout qUncompress expects.
    QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(xml.size()));
    QCOMPARE(int(static_cast<unsigned char>(bytes.at(4))), 0x78); // zlib header
    QCOMPARE(qUncompress(bytes), xml);
    QVERIFY(xml.startsWith("<ormo version=\"0.20\">\n<!-- "));
    QCOMPARE(storedFormOf(bytes), storedForm_t::compressed);
  }

  // Texts are packed in pieces on every core, joined into one zlib stream
  // that any zlib reader unpacks, at the save's level and the retry's; a
  // text saved as it is written gives the same stream.
  void piecesJoinIntoOneStream_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("level");
    // The sizes sit on both sides of a 1 MiB boundary; 7 * piece / 2 is 3670016 bytes, three and a
    // half pieces. Level -1 is zlib's default level.
    const int piece = 1024 * 1024;
    for (int level : {9, -1}) {
      const QByteArray at = " at level " + QByteArray::number(level);
      QTest::newRow("empty" + at) << 0 << level;
      QTest::newRow("one byte" + at) << 1 << level;
      QTest::newRow("one piece" + at) << piece << level;
      QTest::newRow("one piece and a byte" + at) << piece + 1 << level;
      QTest::newRow("many pieces" + at) << 7 * piece / 2 << level;
    }
  }
  void piecesJoinIntoOneStream() {
    QFETCH(int, size);
    QFETCH(int, level);
    const QByteArray text = variedText(size);
    const QByteArray block = compressBlock(text, level);
    QCOMPARE(qFromBigEndian<quint32>(block.constData()), quint32(size));
    QCOMPARE(qUncompress(block), text);
    // Unlike qUncompress, this skips the stated length and insists that nothing follows the end of
    // the stream.
    QVERIFY(streamHolds(block, text.constData(), text.size()));
    // Allows 2 percent over a single stream. The rows of 0 and 1 byte are left out because the
    // integer limit gives them no slack: for a result of 13 bytes, 13 * 102 / 100 is 13 again, and
    // an equal block would fail the strict comparison.
    if (size > 1024) // packs about as tightly as one stream
      QVERIFY(block.size() < qCompress(text, level).size() * 102 / 100);
    // Only level 9 can match a saved file byte for byte, as the first attempt of a save packs at
    // that level.
    if (level == 9) {
      // Saved as it is written, in uneven chunks: the same block.
      QTemporaryDir dir;
      const QString path = dir.filePath("written.ormo");
      scriptedPresenter presenter;
      QVERIFY(saveComposedText(path, [&](QIODevice &out) {
        // 7777 does not divide 1 MiB, so a write can straddle two pieces: the 135th covers bytes
        // 1042118 to 1049894, across 1048576. An empty text makes no write at all and must still
        // give the empty block.
        for (qsizetype at = 0; at < text.size(); at += 7777)
          out.write(text.constData() + at, std::min<qsizetype>(7777, text.size() - at));
      }));
      QCOMPARE(fileBytes(path), block);
    }
  }

  // A text past 1 GiB is saved and verified without a copy of it; one past
  // what the 4-byte length can state is refused at once, the file as it was.
  // The texts are blank pages mapped without memory behind them.
  void textsPastOneGiB_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("saved");
    QTest::newRow("past 1 GiB") << (qint64(1) << 30) + (qint64(1) << 20) << true;
    // The cast precedes the addition so that the sum cannot wrap: it is 4294967296, the first
    // length that 32 bits cannot hold.
    QTest::newRow("past 4 GiB") << qint64(maxStoredTextLength) + 1 << false;
  }
  void textsPastOneGiB() {
    QFETCH(qint64, size);
    QFETCH(bool, saved);
    // Reading an untouched anonymous page gives zeros without taking memory for it, so only the
    // start of the mapping, written by memcpy below, needs any.
    void *pages = mmap(nullptr, std::size_t(size), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED)
      QSKIP("no address space for the text");
    // Declared before xml and so run after xml is gone. fromRawData copies nothing, which means
    // xml points into these pages for its whole life. The guard also runs when a failed check
    // returns early.
    const auto unmap = qScopeGuard([&] { munmap(pages, std::size_t(size)); });
    std::memcpy(pages, "<ormo>", 6);
    const QByteArray xml = QByteArray::fromRawData(static_cast<const char *>(pages), size);
    QTemporaryDir dir;
    const QString path = dir.filePath("large.ormo");
    {
      // The inner scope closes the file, and so flushes it, before the save looks at the path.
      QFile previous(path);
      QVERIFY(previous.open(QIODevice::WriteOnly));
      previous.write("previous content");
    }
    scriptedPresenter presenter;
    QCOMPARE(saveModelText(path, xml), saved);
    QCOMPARE(presenter.cursorDepth, 0);
    const QByteArray bytes = fileBytes(path);
    if (saved) {
      QVERIFY(presenter.shown.isEmpty());
      QCOMPARE(qFromBigEndian<quint32>(bytes.constData()), quint32(size));
      QVERIFY(streamHolds(bytes, xml.constData(), size));
    } else {
      QCOMPARE(presenter.shown.size(), 1);
      QCOMPARE(presenter.shown[0].kind, messagePresenter::critical);
      QCOMPARE(presenter.shown[0].text,
               "File could not be saved: the model's text is 4294967296 bytes long, more than "
               "the 4294967295 bytes a model file can hold. The file has not been changed.");
      QCOMPARE(bytes, QByteArray("previous content"));
    }
    // A temporary file left behind by a finished or a refused save would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"large.ormo"});
  }

  // Damage anywhere in what the disc gives back, in any piece of a text
  // packed in several, fails the attempt.
  void failedSavesLeaveThePreviousFile_data() {
    QTest::addColumn<int>("damagedAttempts"); // bit 0 first, bit 1 retry
    QTest::addColumn<int>("damage");
    QTest::addColumn<int>("size"); // of the text, 0 for an empty model
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const QString retried =
        "Difficulty was encountered saving the file, though it appears to have finally "
        "succeeded. Please check your disc and if the problem persists then please report it "
        "to Lumbrix Ltd. with a copy of this file.";
    const QString failed = "File could not be correctly saved. Please try a different disc.";
    const int warning = int(messagePresenter::warning);
    const int critical = int(messagePresenter::critical);
    // Just over three pieces of 1 MiB, so that damage can fall into a piece other than the first.
    const int pieces = 3 * 1024 * 1024 + 5;
    QTest::newRow("retry succeeds") << 1 << int(damagedHead) << 0 << true << warning << retried;
    QTest::newRow("both fail") << 3 << int(damagedHead) << 0 << false << critical << failed;
    QTest::newRow("later piece, retry succeeds")
        << 1 << int(damagedLaterPiece) << pieces << true << warning << retried;
    QTest::newRow("later piece") << 3 << int(damagedLaterPiece) << pieces << false << critical
                                 << failed;
    QTest::newRow("check value") << 3 << int(damagedCheck) << pieces << false << critical << failed;
    QTest::newRow("cut short") << 3 << int(cutShort) << pieces << false << critical << failed;
    QTest::newRow("bytes after the stream")
        << 3 << int(bytesAfter) << pieces << false << critical << failed;
  }
  void failedSavesLeaveThePreviousFile() {
    QFETCH(int, damagedAttempts);
    QFETCH(int, damage);
    QFETCH(int, size);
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
    // The values are captured by copy because the fault stays set after this function returns,
    // until cleanup. With damagedAttempts 1, attempt 0 matches 1 << 0 and is damaged while attempt
    // 1 is left alone; with 3 both are damaged.
    setSaveFaultForTesting([damagedAttempts, damage](QSaveFile &file, int attempt) {
      if (!(damagedAttempts & (1 << attempt)))
        return;
      // The disc gives back something else than was written.
      const qint64 end = file.pos();
      switch (damage) {
      case damagedHead:
        // Offset 6 lies behind the 4-byte length and the 2-byte zlib header. A deflate stream
        // starting with 0xFF names the reserved block type, so it fails at once.
        QVERIFY(file.seek(6));
        file.write("\xFF\xFF\xFF", 3);
        break;
      case damagedLaterPiece:
        // The text packs evenly, so three quarters into the file falls into the third piece of the
        // text.
        QVERIFY(file.seek(end * 3 / 4));
        file.write("\xFF\xFF\xFF", 3);
        break;
      case damagedCheck:
        // The last byte belongs to the Adler-32. The text still unpacks whole, so only the check
        // value can reveal this damage.
        QVERIFY(file.seek(end - 1));
        file.write("\x01", 1);
        break;
      case cutShort:
        // Takes off the 4-byte check value and one byte of compressed data.
        QVERIFY(file.resize(end - 5));
        break;
      case bytesAfter:
        // The length of 1 is needed: taken as a C string, the literal would be empty and nothing
        // written.
        file.write("\0", 1);
        break;
      }
    });
    scriptedPresenter presenter;
    const QByteArray xml = size ? variedText(size) : emptyModelText();
    QCOMPARE(saveModelText(path, xml), saved);
    // One message in every row: a warning when the retry succeeded, a critical one when both
    // attempts failed.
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
    // The directory missing is never created, so the save has nowhere to put its file. This gives
    // a warning, unlike the critical message for data that came back wrong.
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
