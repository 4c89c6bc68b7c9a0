#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "models/modeldrawing.h"
#include "models/modelmiscshells.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QFile>

// The built-in base library is written by the program's own writer: this
// test makes its content, and the shipped file must be exactly that text.
// To regenerate it after a deliberate change:
//   ORMO_WRITE_BASELIB=resources/base.lib.ormo build/tests/test_fileformat tst_baselibrary
static bool initLibraryResources() {
  Q_INIT_RESOURCE(resources);
  return true;
}

class tst_baselibrary : public QObject {
  Q_OBJECT

  // What every new model finds in its lists: the drawing style "Default"
  // and the unit section shape "Elliptical" (a cylinder that sections scale
  // to their depth and width), both library entities.
  static QByteArray libraryText() {
    document doc;
    // A new document holds the shipped library already (and the reset's
    // own library entities): start the lists empty.
    doc.resourceModel->clear();
    doc.sectionModel->clear();
    doc.styleModel->clear();
    doc.sectionShapeModel->clear();
    // The reset's reference geometry is made by the program, not shipped.
    doc.planeModel->clear();
    doc.circleModel->clear();
    doc.lineModel->clear();
    doc.pointModel->clear();
    absStyle *style = doc.styleModel->createEntity("Default");
    style->setDefaults();
    style->link->flags = QStringLiteral("L");
    absSectionShape *shape = doc.sectionShapeModel->createEntity("Elliptical");
    shape->cylinders.push_back({0.5, 0.5, 1.0});
    shape->link->flags = QStringLiteral("L");
    entityUpdater().flushPendingUpdates();
    return composeModelText(modelElementKinds(&doc), QRegularExpression(QStringLiteral("L")),
                            false);
  }

  static QByteArray shipped() {
    QFile f(QStringLiteral(":/base.lib.ormo"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private slots:
  void initTestCase() { QVERIFY(initLibraryResources()); }

  void shippedFileIsTheWritersText() {
    const QByteArray text = libraryText();
    const QByteArray target = qgetenv("ORMO_WRITE_BASELIB");
    if (!target.isEmpty()) {
      QFile out(QString::fromLocal8Bit(target));
      QVERIFY(out.open(QIODevice::WriteOnly));
      QCOMPARE(out.write(text), qint64(text.size()));
    }
    QCOMPARE(shipped(), text);
  }

  // Read in plain mode (no report, no renaming notice, nothing selected),
  // the library gives the two entities under their own names.
  void readsIntoADocumentSilently() {
    scriptedPresenter presenter;
    document doc;
    QFile f(QStringLiteral(":/base.lib.ormo"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    modelFileReader reader(&doc, modelElementKinds(&doc));
    const modelFileRead_t r = reader.read(&f);
    QVERIFY(r.ok);
    QVERIFY(r.messages.isEmpty());
    QVERIFY(presenter.shown.isEmpty());
    auto *style = static_cast<absStyle *>(doc.styleModel->findByName("Default"));
    auto *shape = static_cast<absSectionShape *>(doc.sectionShapeModel->findByName("Elliptical"));
    QVERIFY(style && shape);
    QCOMPARE(style->link->flags, QStringLiteral("L"));
    QCOMPARE(shape->cylinders.size(), std::size_t(1));
    QVERIFY(doc.selection.isEmpty());
  }
};

ORMO_TEST(tst_baselibrary)
#include "tst_baselibrary.moc"
