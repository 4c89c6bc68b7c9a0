#include "ormotest.h"

#include "fileformat/scramble.h"
#include "fileformat/stdiofile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

class tst_scramble : public QObject {
  Q_OBJECT
private slots:
  void roundTrip_data() {
    QTest::addColumn<int>("size");
    for (int n : {0, 1, 2, 3, 1000, 65535, 65536, 65537, 200000})
      QTest::newRow(qPrintable(QString::number(n))) << n;
  }
  void roundTrip() {
    QFETCH(int, size);
    QByteArray original(size, Qt::Uninitialized);
    QRandomGenerator rng(size);
    for (char &c : original)
      c = char(rng.bounded(256));
    QByteArray buf = original;
    auto *p = reinterpret_cast<unsigned char *>(buf.data());
    scrambleBuffer(p, std::size_t(buf.size()));
    QCOMPARE(buf.size(), original.size());
    if (size > 16)
      QVERIFY(buf != original);
    descrambleBuffer(p, std::size_t(buf.size()));
    QCOMPARE(buf, original);
    descrambleBuffer(p, std::size_t(buf.size()));
    scrambleBuffer(p, std::size_t(buf.size()));
    QCOMPARE(buf, original);
  }

  void singleByteIsMaskedWithTheSeed() {
    unsigned char b = 0x00;
    descrambleBuffer(&b, 1);
    QCOMPARE(int(b), 0x97); // low byte of the seed
  }

  void stdioRecordOpensNonAsciiNames() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("modèle-ß.ormox"));
    {
      stdioFile_t out(path, QStringLiteral("w"));
      QVERIFY(out.file);
      std::fputs("NODE 1\n", out.file);
      QVERIFY(out.close());
      QVERIFY(out.close()); // a second close does nothing
      QVERIFY(!out.file);
    }
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("NODE 1\n"));
    stdioFile_t missing(dir.filePath(QStringLiteral("none/x")), QStringLiteral("r"));
    QVERIFY(!missing.file);
    QVERIFY(missing.close());
  }
};

ORMO_TEST(tst_scramble)
#include "tst_scramble.moc"
