#include "ormotest.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/resultrows.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelloads.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"
#include "models/modelsheetshells.h"

namespace {
abstractEntity *create(document &doc, int typeCode, const QString &name) {
  switch (typeCode) {
  case entityType::typeSwaycase:
    return doc.swaycaseModel->createEntity(name);
  case entityType::typeNaturalMode:
    return doc.naturalModeModel->createEntity(name);
  case entityType::typeCombination:
    return doc.combinationModel->createEntity(name);
  case entityType::typeForcing:
    return doc.forcingModel->createEntity(name);
  case entityType::typeFootfall:
    return doc.footfallModel->createEntity(name);
  case entityType::typeMasscase:
    return doc.masscaseModel->createEntity(name);
  case entityType::typeSheet:
    return doc.sheetModel->createEntity(name);
  case entityType::typeStyle:
    return doc.styleModel->createEntity(name);
  case entityType::typeTitle:
    return doc.titleModel->createEntity(name);
  default:
    return nullptr;
  }
}
} // namespace

// The document owns the tables of the derived cases, sheets, styles and
// titles, and finds their entities by name.
class tst_caseTables : public QObject {
  Q_OBJECT

private slots:
  void casesAreFoundByName_data() {
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("swaycase") << int(entityType::typeSwaycase) << "Swaycase";
    QTest::newRow("natural mode") << int(entityType::typeNaturalMode) << "Natural-mode";
    QTest::newRow("combination") << int(entityType::typeCombination) << "Combination";
    QTest::newRow("forcing") << int(entityType::typeForcing) << "Forcing";
    QTest::newRow("footfall") << int(entityType::typeFootfall) << "Footfall";
  }
  void casesAreFoundByName() {
    QFETCH(int, typeCode);
    QFETCH(QString, typeName);
    document doc;
    const std::vector<modelBaseclass_statics *> models = doc.modelsOfType(typeCode);
    QCOMPARE(int(models.size()), 1);
    QCOMPARE(models[0]->typeName(), typeName);
    abstractEntity *created = create(doc, typeCode, QStringLiteral("Case 7"));
    QVERIFY(created);
    QCOMPARE(created->typeCode(), typeCode);
    QCOMPARE(doc.findCase(QStringLiteral("case 7"), QString()), created);
    QCOMPARE(doc.findCase(QStringLiteral("none"), QStringLiteral("Case 7")), created);
    QCOMPARE(doc.findEntityByTypeName(typeName, QStringLiteral("Case 7")), created);
    QCOMPARE(doc.modelOf(created), models[0]);
  }

  // A loadcase wins over a combination of the same name.
  void loadcasesComeFirst() {
    document doc;
    abstractEntity *c = doc.combinationModel->createEntity(QStringLiteral("X"));
    abstractEntity *l = doc.loadcaseModel->createEntity(QStringLiteral("X"));
    QVERIFY(c && l);
    QCOMPARE(doc.findCase(QStringLiteral("X"), QString()), l);
  }

  void plainEntitiesAreFoundByTypeName() {
    document doc;
    for (int type : {int(entityType::typeSheet), int(entityType::typeStyle),
                     int(entityType::typeTitle), int(entityType::typeMasscase)}) {
      abstractEntity *e = create(doc, type, QStringLiteral("One"));
      QVERIFY(e);
      QCOMPARE(doc.findEntityByTypeName(e->typeName(), QStringLiteral("one")), e);
    }
  }

  // Stored results of every case kind go when the analysis is cleared.
  void clearingTheAnalysisEmptiesEveryCase() {
    document doc;
    auto *c =
        static_cast<groupCombination *>(doc.combinationModel->createEntity(QStringLiteral("C1")));
    auto *n =
        static_cast<groupNaturalMode *>(doc.naturalModeModel->createEntity(QStringLiteral("N1")));
    auto *s = static_cast<groupSwaycase *>(doc.swaycaseModel->createEntity(QStringLiteral("S1")));
    c->addReaction(new abstractReaction, true);
    s->addReaction(new abstractReaction, true);
    n->addOscillation(new abstractOscillation);
    n->frequency = 3.0;
    doc.resultsExist = true;
    // a new swaycase makes stored results stale
    doc.swaycaseModel->createEntity(QStringLiteral("S2"));
    QVERIFY(!doc.resultsExist);
    QVERIFY(!c->hasResults());
    QVERIFY(!s->hasResults());
    QVERIFY(!n->hasResults());
    QCOMPARE(n->frequency, 0.0);
  }

  // Deleting a natural mode that a combination uses, through the document.
  void resetRemovesCasesThatReferToEachOther() {
    document doc;
    auto *c =
        static_cast<groupCombination *>(doc.combinationModel->createEntity(QStringLiteral("C1")));
    auto *n =
        static_cast<groupNaturalMode *>(doc.naturalModeModel->createEntity(QStringLiteral("N1")));
    auto *m = static_cast<groupMasscase *>(doc.masscaseModel->createEntity(QStringLiteral("M1")));
    auto *l = static_cast<groupLoadcase *>(doc.loadcaseModel->createEntity(QStringLiteral("L1")));
    c->setNaturalMode(n);
    c->setFactor(l, 1.0, false);
    n->setMasscase(m);
    m->setFactor(l, 1.0);
    doc.reset();
    // What stays is the new model's own: the gravity cases and library entities.
    for (modelBaseclass_statics *model : doc.allModels)
      if (model != doc.specialLoadcaseModel)
        for (int row = 0; row < model->count(); ++row)
          QVERIFY2(model->entityAt(row)->link->flags.contains(QLatin1Char('L')),
                   qPrintable(model->entityAt(row)->name()));
    QCOMPARE(doc.combinationModel->count(), 0);
    QCOMPARE(doc.naturalModeModel->count(), 0);
    QCOMPARE(doc.masscaseModel->count(), 0);
    QCOMPARE(doc.loadcaseModel->count(), 0);
  }
};

ORMO_TEST(tst_caseTables)
#include "tst_casetables.moc"
