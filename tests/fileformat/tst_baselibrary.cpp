#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "fileformat/modelreader.h"
#include "fileformat/xmlhandler.h"
#include "fileformat/modelwriter.h"
#include "models/modeldrawing.h"
#include "models/modelmiscshells.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QFile>
#include <cmath>

// The built-in base library is made by tools/makelibraries.cpp with the
// program's own writer: the shipped file, read into empty lists and written
// again, must give back exactly its own text, and its style is the default
// one.
static bool initLibraryResources() {
  Q_INIT_RESOURCE(resources);
  return true;
}

class tst_baselibrary : public QObject {
  Q_OBJECT

  // A document whose lists are empty of what the base library holds (a new
  // document holds the shipped libraries and the reset's own entities).
  static void emptyLists(document &doc) {
    doc.resourceModel->clear();
    doc.sectionModel->clear();
    doc.materialModel->clear();
    doc.styleModel->clear();
    doc.sectionShapeModel->clear();
    doc.planeModel->clear();
    doc.circleModel->clear();
    doc.lineModel->clear();
    doc.pointModel->clear();
  }

  // The text of the library entities of a document.
  static QByteArray libraryText(document &doc) {
    entityUpdater().flushPendingUpdates();
    return composeModelText(modelElementKinds(&doc), QRegularExpression(QStringLiteral("L")),
                            false);
  }

  // The shipped file read and written again.
  static QByteArray rewritten() {
    document doc;
    emptyLists(doc);
    QFile f(QStringLiteral(":/base.lib.ormo"));
    if (!f.open(QIODevice::ReadOnly))
      return QByteArray();
    modelFileReader reader(&doc, modelElementKinds(&doc));
    if (!reader.read(&f).ok)
      return QByteArray();
    return libraryText(doc);
  }

  // The element of the style "Default" made with the default looks.
  static QByteArray defaultStyleElement() {
    document doc;
    emptyLists(doc);
    absStyle *style = doc.styleModel->createEntity("Default");
    style->setDefaults();
    style->link->flags = QStringLiteral("L");
    return element(libraryText(doc), "<Style ");
  }

  static QByteArray element(const QByteArray &text, const char *start) {
    const int from = text.indexOf(start);
    const int to = text.indexOf("\n</", from);
    return from < 0 || to < 0 ? QByteArray() : text.mid(from, text.indexOf('\n', to + 1) - from);
  }

  static QByteArray shipped() {
    QFile f(QStringLiteral(":/base.lib.ormo"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private slots:
  void initTestCase() { QVERIFY(initLibraryResources()); }

  void shippedFileIsTheWritersText() {
    const QByteArray text = shipped();
    QVERIFY(text.startsWith("<ormo version=\"0.20\">\n<!-- ORMO v."));
    QCOMPARE(rewritten(), text);
    QVERIFY(!defaultStyleElement().isEmpty());
    QCOMPARE(element(text, "<Style "), defaultStyleElement());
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

  // Every kind the generators and the regional libraries draw has its
  // shape, found by the keyword the basic generator gives.
  void shapeForEveryKind_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("name");
    QTest::newRow("I") << "UB"
                       << "I-section";
    QTest::newRow("channel") << "RSC"
                             << "Channel";
    QTest::newRow("zed") << "ZED"
                         << "Zed";
    QTest::newRow("angle") << "ANGLE"
                           << "Angle";
    QTest::newRow("tee") << "TEE"
                         << "Tee";
    QTest::newRow("rectangular hollow") << "RHS"
                                        << "Rectangular hollow";
    QTest::newRow("circular hollow") << "CHS"
                                     << "Circular hollow";
  }
  void shapeForEveryKind() {
    QFETCH(QString, keyword);
    QFETCH(QString, name);
    document doc;
    const auto *shape = static_cast<const absSectionShape *>(
        findEntityByKeyword(doc.sectionShapeModel->container.rows(), keyword));
    QVERIFY(shape);
    QCOMPARE(shape->name(), name);
    QCOMPARE(shape->link->flags, QStringLiteral("L"));
    QVERIFY(!shape->surfaces.empty() || shape->cylinders.size() == 2);
    // Unit outlines: every corner within the unit square, z from 0 to 1.
    for (const absSectionShape::surface_t &s : shape->surfaces)
      for (const vector3 &c : s.corner)
        QVERIFY(std::abs(c.x()) <= 0.5 && std::abs(c.y()) <= 0.5 && (c.z() == 0 || c.z() == 1));
  }
};

ORMO_TEST(tst_baselibrary)
#include "tst_baselibrary.moc"
