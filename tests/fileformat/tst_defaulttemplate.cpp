#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/abssheet.h"
#include "entities/objmember.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "models/displaysettings.h"
#include "models/modelloadcase.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"
#include "world/scene.h"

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

  // The display options a person drawing on the new model's sheet needs to
  // see what the CAD window makes.
  static constexpr displaySettings::flag_t drawingFlags[] = {
      displaySettings::constructions, displaySettings::planes, displaySettings::ink,
      displaySettings::dimensions, displaySettings::text};

  // One group for analysis, steel (the default material), a circular
  // hollow section of it, the section type that members take and one sheet
  // that shows drawings.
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
    absSheet *sheet = doc.sheetModel->createEntity("Untitled");
    sheet->position = 0;
    auto settings = std::make_shared<displaySettings>(worldSources(&doc), true);
    for (displaySettings::flag_t f : drawingFlags)
      settings->flag[f] = true;
    sheet->settings = settings;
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
    // One sheet, drawing objects shown, and shown in every style, group
    // and loadcase of the new model.
    QCOMPARE(doc.sheetModel->count(), 1);
    auto *sheet = static_cast<absSheet *>(doc.sheetModel->entityAt(0));
    auto *settings = qobject_cast<displaySettings *>(sheet->settings.get());
    QVERIFY(settings);
    for (displaySettings::flag_t f : drawingFlags)
      QVERIFY2(settings->flag[f], qPrintable(displaySettings::flagWord(f)));
    QVERIFY(settings->flag[displaySettings::nodes] && settings->flag[displaySettings::members]);
    QVERIFY(doc.styleModel->count() > 0);
    for (int i = 0; i < doc.styleModel->count(); ++i)
      QCOMPARE(settings->styleState(doc.styleModel->entityAt(i)), 2);
    QCOMPARE(settings->groupState(doc.groupModel->entityAt(0)), 2);
    for (int i = 0; i < doc.loadcaseModel->count(); ++i)
      QVERIFY(settings->isLoadcaseShown(doc.loadcaseModel->entityAt(i)));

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
