/*
 * Works the tables of drawing objects as an editor would: text goes in through setData under the
 * edit role, comes back through data, and is compared with the entity behind the row. Each test
 * builds its own document, so no rows or styles carry over. A definition takes effect in two
 * steps, the edit and then the updater's pending run, so a computed value is read after
 * processPending.
 */
#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "models/modeldrawing.h"
#include "models/modelsheetshells.h"

// The tables of points, lines, circles and planes.
class tst_drawingModels : public QObject {
  Q_OBJECT

private slots:
  void shape_data() {
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("point") << 49 << "Point";
    QTest::newRow("line") << 50 << "Line";
    QTest::newRow("circle") << 51 << "Circle";
    QTest::newRow("plane") << 53 << "Plane";
  }
  void shape() {
    QFETCH(int, typeCode);
    QFETCH(QString, typeName);
    document doc;
    const std::vector<modelBaseclass_statics *> models = doc.modelsOfType(typeCode);
    QCOMPARE(models.size(), std::size_t(1));
    QCOMPARE(models[0]->typeName(), typeName);
    QCOMPARE(models[0]->topColumnCount(), 3);
    // A name typed into the blank row makes an object of the model's class.
    const int rows = models[0]->count();
    // The blank row's index is count(), one past the last entity. It is taken before the edit
    // because the new object then takes that same row while count() grows by one.
    QVERIFY(models[0]->setData(models[0]->index(rows, 0), QStringLiteral("New"), Qt::EditRole));
    QCOMPARE(models[0]->count(), rows + 1);
    abstractEntity *e = models[0]->entityAt(rows);
    QCOMPARE(e->typeCode(), typeCode);
    QCOMPARE(e->typeName(), typeName);
  }

  void definitionColumnShowsValuesAndEditsTheFormula() {
    document doc;
    modelPoint &m = *doc.pointModel;
    objPoint *p = m.createEntity(QStringLiteral("P"));
    const int row = m.rowOf(p);
    const QModelIndex definition = m.index(row, 1);
    QVERIFY(m.setData(definition, QStringLiteral("1,2.5,0"), Qt::EditRole));
    // The position and the shown value are read once the pending updates have run. The two roles
    // then differ: the display text "1, 2.5, 0" is built from the values, the edit text "1,2.5,0"
    // stays as typed.
    entityUpdater().processPending();
    QCOMPARE(m.data(definition, Qt::DisplayRole).toString(), QStringLiteral("1, 2.5, 0"));
    QCOMPARE(m.data(definition, Qt::EditRole).toString(), QStringLiteral("1,2.5,0"));
    QCOMPARE(p->pos, vector3(1, 2.5, 0));
    // Empty text removes the expression itself, so both roles read back empty.
    QVERIFY(m.setData(definition, QString(), Qt::EditRole));
    QVERIFY(!p->hasExpression());
    QCOMPARE(m.data(definition, Qt::DisplayRole).toString(), QString());
    QCOMPARE(m.data(definition, Qt::EditRole).toString(), QString());
  }

  void styleColumnFindsStylesIgnoringCase_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower case") << "default"
                                << "Default";
    QTest::newRow("unknown") << "no such style"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("none row") << "<none>"
                              << "";
  }
  void styleColumnFindsStylesIgnoringCase() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    scriptedPresenter presenter;
    document doc;
    QVERIFY(doc.styleModel->findByName(QStringLiteral("Default")));
    modelLine &m = *doc.lineModel;
    objLine *l = m.createEntity(QStringLiteral("L"));
    l->setStyle(static_cast<absStyle *>(doc.styleModel->findByName(QStringLiteral("Default"))));
    const QModelIndex style = m.index(m.rowOf(l), 2);
    // A name no style has is refused with a message; "<none>" clears.
    QVERIFY(!m.setData(style, QStringLiteral("placeholder"), Qt::EditRole));
    QCOMPARE(presenter.texts(), QStringList{"There is no style named \"placeholder\"."});
    QVERIFY(l->style);
    QVERIFY(m.setData(style, QStringLiteral("<none>"), Qt::EditRole));
    QVERIFY(!l->style);
    // The style is clear again here, so an unknown name has to leave it clear, while "default"
    // sets it and shows the stored spelling "Default".
    m.setData(style, typed, Qt::EditRole);
    QCOMPARE(m.data(style, Qt::DisplayRole).toString(), shown);
    QCOMPARE(l->style != nullptr, !shown.isEmpty());
  }

  void libraryRowsAreReadOnly() {
    document doc;
    modelPlane &m = *doc.planeModel;
    const QModelIndex definition = m.index(0, 1);
    const QString before = m.data(definition, Qt::EditRole).toString();
    QVERIFY(!m.setData(definition, QStringLiteral("0,0,1,0,0,0,0,0,0"), Qt::EditRole));
    QCOMPARE(m.data(definition, Qt::EditRole).toString(), before);
  }
};

ORMO_TEST(tst_drawingModels)
#include "tst_drawingmodels.moc"
