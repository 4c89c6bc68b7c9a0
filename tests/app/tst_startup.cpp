// The command line of the program and the OpenGL text of the about box.

#include "app/appglobals.h"
#include "app/startup.h"
#include "ormotest.h"

#include <QTemporaryDir>

// Runs readCommandLine and openGLVersionTextFor over tables of cases. initTestCase must come
// first, as it creates the two files that the accepted rows refer to; commandLine then turns the
// placeholders of a row into real paths, makes the call and compares all three parts of the
// result.
class tst_startup : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  QString existing, other;

private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    existing = dir.filePath("a.ormo");
    other = dir.filePath("b.ormo");
    // Opening for writing is enough to create each file, and nothing is written, so the accepted
    // rows hold for empty files too.
    for (const QString &name : {existing, other}) {
      QFile f(name);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
  }

  // Arguments after the program name; "@" stands for the existing file, "%"
  // for a second existing one, "?" for a missing one.
  void commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << QStringList{} << true << ""
                          << "";
    QTest::newRow("one file") << QStringList{"@"} << true << ""
                              << "@";
    QTest::newRow("switch") << QStringList{"-x"} << false << "Unrecognised command-line switch"
                            << "";
    QTest::newRow("switch after file")
        << QStringList{"@", "-x"} << false << "Unrecognised command-line switch"
        << "";
    QTest::newRow("two files") << QStringList{"@", "%"} << false
                               << "Unrecognised command-line argument"
                               << "";
    // A missing name does not use up the one file allowed: the existing name after it is taken,
    // and no message is left behind.
    QTest::newRow("missing then existing") << QStringList{"?", "@"} << true << ""
                                           << "@";
    QTest::newRow("missing") << QStringList{"?"} << false << "Bad filename"
                             << "";
    QTest::newRow("empty") << QStringList{""} << false << "Bad filename"
                           << "";
  }
  void commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    QFETCH(QString, file);
    // Other strings pass through unchanged, so "-x" and the empty argument reach readCommandLine
    // as they stand.
    auto place = [&](QString s) {
      return s == "@" ? existing : s == "%" ? other : s == "?" ? dir.filePath("missing.ormo") : s;
    };
    QStringList args{"ormo"};
    for (const QString &a : arguments)
      args << place(a);
    const commandLine_t r = readCommandLine(args);
    QCOMPARE(r.accepted, accepted);
    QCOMPARE(r.message, message);
    // A refused command line must give no file name, even in "switch after file", where a good
    // file came before the switch.
    QCOMPARE(r.fileName, accepted ? place(file) : QString());
  }

  void openGLText_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.1") << 1 << 1 << "1.1";
    QTest::newRow("1.3") << 1 << 3 << "1.3";
    QTest::newRow("2.0") << 2 << 0 << "2.0";
    // Versions above 2.1 are reported as 2.1, while 1.0, below the lowest accepted row, gives a
    // message that carries the number.
    QTest::newRow("4.5 holds 2.1") << 4 << 5 << "2.1";
    QTest::newRow("1.0") << 1 << 0 << "Unsupported mode (1.0)";
  }
  void openGLText() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, text);
    QCOMPARE(openGLVersionTextFor(major, minor), text);
  }
};

ORMO_TEST(tst_startup)
#include "tst_startup.moc"
