#include "ormotest.h"

#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/absresource.h"
#include "entities/abssection.h"
#include "entities/grouploadcase.h"
#include "entities/objnode.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmiscshells.h"
#include "models/modelsection.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
QStringList names(const modelBaseclass_statics *m) {
  QStringList out;
  for (int i = 0; i < m->count(); ++i)
    out << m->entityAt(i)->name();
  return out;
}

const QStringList allRegional = {":/10-gb.lib.ormo", ":/10-eu.lib.ormo", ":/10-us.lib.ormo",
                                 ":/10-ca.lib.ormo", ":/10-au.lib.ormo", ":/10-sa.lib.ormo",
                                 ":/10-jp.lib.ormo", ":/10-ru.lib.ormo"};
} // namespace

class tst_newmodel : public QObject {
  Q_OBJECT

private slots:
  void resetBuildsTheStartingContents() {
    document doc;
    doc.nodeModel->createEntity(QStringLiteral("N"));
    doc.loadcaseModel->createEntity(QStringLiteral("Wind"));
    doc.reset();

    QCOMPARE(names(doc.specialLoadcaseModel),
             QStringList({"Gravity in X", "Gravity in Y", "Gravity in Z"}));
    QCOMPARE(doc.gravityX(), doc.specialLoadcaseModel->entityAt(0));
    QCOMPARE(doc.gravityZ(), doc.specialLoadcaseModel->entityAt(2));
    QCOMPARE(doc.loadcaseModel->count(), 0);
    QCOMPARE(doc.nodeModel->count(), 0);
    QCOMPARE(names(doc.resourceModel), QStringList({"Texture: timber", "Texture: marble",
                                                    "Texture: leather", "Lumbrix logo"}));
    for (absResource *r : doc.resourceModel->container.rows())
      QCOMPARE(r->link->flags, QString("L"));

    auto *link = doc.sectionModel->container.findByName(QStringLiteral("Special: Rigid Link"));
    QVERIFY(link);
    QCOMPARE(link->specialKind, int(absSection::kindRigidLink));
    QCOMPARE(link->dX, 0.01);
    QCOMPARE(link->dY, 0.01);
    QCOMPARE(link->link->flags, QString("L"));
  }

  void resetEndsUnmodifiedWithNothingToUndo() {
    document doc;
    QVERIFY(!doc.modified);
    QVERIFY(!doc.canUndo());
    doc.nodeModel->createEntity(QStringLiteral("N"));
    QVERIFY(doc.modified);
    QSignalSpy modifiedSpy(&doc, &document::signal_modifiedStatusChanged);
    doc.reset();
    QVERIFY(!doc.modified);
    QVERIFY(!doc.fileLoaded);
    QVERIFY(!doc.canUndo());
    QVERIFY(!modifiedSpy.isEmpty());
    QCOMPARE(modifiedSpy.last().at(0).toBool(), false);
  }

  // Which libraries a reset reads for a folder holding the given files.
  void libraryOrder_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("builtInsRead");
    QTest::newRow("no folder") << QStringList() << allRegional;
    QStringList noGb = allRegional;
    noGb.removeAll(":/10-gb.lib.ormo");
    QTest::newRow("region in capitals") << QStringList{"my-GB.lib.ormo"} << noGb;
    QTest::newRow("region in small letters") << QStringList{"my-gb.lib.ormo"} << noGb;
    QTest::newRow("region first") << QStringList{"gb.lib.ormo"} << noGb;
    QTest::newRow("no region") << QStringList{"extra.lib.ormo"} << allRegional;
    // "africa." holds "ca." inside a word: no region is claimed.
    QTest::newRow("code inside a word") << QStringList{"africa.lib.ormo"} << allRegional;
    QStringList noUsCa = allRegional;
    noUsCa.removeAll(":/10-us.lib.ormo");
    noUsCa.removeAll(":/10-ca.lib.ormo");
    QTest::newRow("two regions") << QStringList{"b_CA.lib.ormo", "a-us.lib.ormo"} << noUsCa;
  }
  void libraryOrder() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, builtInsRead);
    QTemporaryDir dir;
    QString folder = dir.path() + "/libraries/";
    if (!files.isEmpty()) {
      QVERIFY(QDir().mkpath(folder));
      for (const QString &f : files) {
        QFile file(folder + f);
        QVERIFY(file.open(QIODevice::WriteOnly));
      }
    } else {
      folder = dir.path() + "/missing/";
    }
    const QStringList order = document::libraryReadingOrder(folder);
    QCOMPARE(order.first(), QString(":/base.lib.ormo"));
    QStringList users;
    QStringList builtIns;
    for (const QString &p : order.mid(1))
      (p.startsWith(":/") ? builtIns : users) << p;
    QCOMPARE(builtIns, builtInsRead);
    QStringList expectedUsers;
    QStringList sorted = files;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    for (const QString &f : sorted)
      expectedUsers << QDir(folder).filePath(f);
    QCOMPARE(users, expectedUsers);
    // User libraries come before every built-in regional one.
    if (!users.isEmpty())
      QVERIFY(order.indexOf(users.last()) < order.indexOf(builtIns.first()));
  }

  void userLibraryIsReadByReset() {
    scriptedPresenter presenter;
    QTemporaryDir dir;
    const QString folder = dir.path() + "/libraries/";
    QVERIFY(QDir().mkpath(folder));
    {
      document writer;
      absMaterial *steel = writer.materialModel->createEntity(QStringLiteral("Library steel"));
      steel->link->flags = QStringLiteral("UL");
      QFile file(folder + "my-EU.lib.ormo");
      QVERIFY(writer.writeModelFile(&file, false, QRegularExpression(QStringLiteral("U"))));
    }
    document doc;
    doc.libraryFolder = folder;
    doc.reset();
    QVERIFY(doc.librariesRead.contains(folder + "my-EU.lib.ormo"));
    absMaterial *read = doc.materialModel->container.findByName(QStringLiteral("Library steel"));
    QVERIFY(read);
    QCOMPARE(read->link->flags, QString("UL"));
    QVERIFY(!doc.modified);
    QVERIFY(!doc.fileLoaded);
    QVERIFY(!doc.canUndo());
    QVERIFY(presenter.shown.isEmpty());
  }
};

ORMO_TEST(tst_newmodel)
#include "tst_newmodel.moc"
