#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QFile>

// The built-in template of a new model is written by the program's own
// writer: this test makes its content, and the shipped file must be exactly
// that text. To regenerate it after a deliberate change:
//   ORMO_WRITE_DEFAULT=resources/default.ormo build/tests/test_fileformat tst_defaultTemplate
static bool initTemplateResources() {
  Q_INIT_RESOURCE(resources);
  return true;
}

class tst_defaultTemplate : public QObject {
  Q_OBJECT

  // One group for analysis, steel (the default material), a circular
  // hollow section of it and the section type that members take.
  static QByteArray templateText() {
    document doc;
    groupGroup *group = doc.groupModel->createEntity("Structure");
    group->usage = groupGroup::usageAnalysis;
    absMaterial *steel = doc.materialModel->createEntity("Steel");
    steel->E = 2.1e11;
    steel->G = 8.1e10;
    steel->density = 7850;
    steel->alpha = 1.2e-5;
    steel->Py = 2.75e8;
    steel->link->flags = QStringLiteral("UD");
    absSection *chs = doc.sectionModel->createEntity("CHS 139.7x5.0");
    chs->setMaterial(steel);
    chs->setShape(static_cast<absSectionShape *>(doc.sectionShapeModel->findByName("Elliptical")));
    chs->area = 2.1159e-3;
    chs->Ixx = chs->Iyy = 4.8054e-6;
    chs->J = 9.6108e-6;
    chs->dX = chs->dY = 0.1397;
    chs->Zxx = chs->Zyy = 6.8796e-5;
    chs->Sxx = chs->Syy = 9.0762e-5;
    chs->flange = chs->web = 0.005;
    chs->D_t = chs->B_t = 27.94;
    absSecType *type = doc.sectionTypeModel->createEntity("Steel CHS 139.7x5.0");
    type->setSection(chs);
    type->setMaterial(steel);
    entityUpdater().flushPendingUpdates();
    return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
  }

  static QByteArray shipped() {
    QFile f(QStringLiteral(":/default.ormo"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

private slots:
  void initTestCase() { QVERIFY(initTemplateResources()); }

  void shippedFileIsTheWritersText() {
    const QByteArray text = templateText();
    const QByteArray target = qgetenv("ORMO_WRITE_DEFAULT");
    if (!target.isEmpty()) {
      QFile out(QString::fromLocal8Bit(target));
      QVERIFY(out.open(QIODevice::WriteOnly));
      QCOMPARE(out.write(text), qint64(text.size()));
    }
    QCOMPARE(shipped(), text);
  }

  // A new model from the template: unmodified, nothing to undo, no file;
  // the first node made in the tables is valid, and so is a member between
  // two of them on the template's section type.
  void newModelIsReadyToBuildOn() {
    scriptedPresenter presenter;
    document doc;
    doc.modified = true;
    QVERIFY(doc.newFromDefault());
    QVERIFY(presenter.shown.isEmpty());
    QVERIFY(!doc.modified);
    QVERIFY(!doc.canUndo());
    QVERIFY(!doc.fileLoaded);
    QCOMPARE(doc.groupModel->count(), 1);
    QVERIFY(doc.groupModel->currentEntity);
    QCOMPARE(doc.groupModel->currentEntity->usage, int(groupGroup::usageAnalysis));
    QCOMPARE(doc.materialModel->currentEntity,
             static_cast<absMaterial *>(doc.materialModel->findByName("Steel")));
    auto *type = static_cast<absSecType *>(doc.sectionTypeModel->findByName("Steel CHS 139.7x5.0"));
    QVERIFY(type && type->isValid());
    QVERIFY(type->section && type->material && type->shape);

    modelNode *nodes = doc.nodeModel;
    for (const char *name : {"N1", "N2"})
      QVERIFY(
          nodes->setData(nodes->index(nodes->count(), 0), QString::fromLatin1(name), Qt::EditRole));
    QVERIFY(nodes->setData(nodes->index(1, modelNode::columnX), 3.0, Qt::EditRole));
    modelMember *members = doc.memberModel;
    QVERIFY(members->setData(members->index(0, 0), QStringLiteral("M1"), Qt::EditRole));
    QVERIFY(members->setData(members->index(0, modelMember::columnNodeA), "N1", Qt::EditRole));
    QVERIFY(members->setData(members->index(0, modelMember::columnNodeB), "N2", Qt::EditRole));
    QVERIFY(members->setData(members->index(0, modelMember::columnMode), "Z", Qt::EditRole));
    QVERIFY(members->setData(members->index(0, modelMember::columnSectionType), type->name(),
                             Qt::EditRole));
    entityUpdater().flushPendingUpdates();
    for (int i = 0; i < 2; ++i)
      QVERIFY(nodes->entityAt(i)->isValid());
    QVERIFY(members->entityAt(0)->isValid());
  }
};

ORMO_TEST(tst_defaultTemplate)
#include "tst_defaulttemplate.moc"
