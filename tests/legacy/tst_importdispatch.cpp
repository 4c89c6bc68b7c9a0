// Which reader a load takes: native by the name's ending (compared with
// its case), foreign ones by their first byte; and what every load leaves.
#include "ormotest.h"

#include "legacyfixture.h"
#include "models/modelsheetshells.h"

class tst_importDispatch : public QObject {
  Q_OBJECT
private slots:
  void readerChosen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("message");
    const QByteArray transfer = "N: 1 (+1 +2 +3) 0\n";
    const QByteArray legacy = QByteArray("\x00\x08III-OMRO\x40\x00\x00\x01\x4b", 15);
    QTest::newRow("transfer") << "a.ormox" << transfer << true << "";
    QTest::newRow("transfer named legacy") << "a.b87" << transfer << true << "";
    QTest::newRow("transfer named with a comma") << "a,b87" << transfer << true << "";
    QTest::newRow("legacy named transfer") << "a.ormox" << legacy << true << "";
    QTest::newRow("legacy") << "a.b87" << legacy << true << "";
    // Endings are compared with their case: this one is native.
    QTest::newRow("capital ending") << "a.ORMOX" << transfer << false << "The file is damaged";
    QTest::newRow("empty foreign file")
        << "a.b87" << QByteArray() << false << "The file cannot be correctly imported";
  }
  void readerChosen() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loaded);
    QFETCH(QString, message);
    legacyFixture f;
    f.doc.modified = true;
    QCOMPARE(f.load(bytes, name), loaded);
    QCOMPARE(f.presenter.texts().join("|").left(message.size()), message);
    QVERIFY(!f.doc.modified);
    QVERIFY(!f.doc.canUndo());
    QCOMPARE(f.doc.fileName().isEmpty(), !loaded);
    if (loaded) {
      QCOMPARE(f.doc.sheetModel->count(), 1);
      QCOMPARE(f.doc.sheetModel->container.at(0)->name(), QStringLiteral("Untitled"));
    }
  }
};

ORMO_TEST(tst_importDispatch)
#include "tst_importdispatch.moc"
