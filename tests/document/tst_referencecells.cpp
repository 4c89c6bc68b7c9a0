/*
 * Types texts into the reference cells of many tables and expects the same behaviour from each. A
 * data row carries a function instead of a cell, because the document that will hold the cell does
 * not exist until the test body runs. That function creates the entity to refer to and the holder,
 * and returns the table, holder and column. The test then works through setData and data with the
 * edit role, and watches both the shown text and the messages collected by the presenter.
 */
#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "models/modelcombination.h"
#include "models/modeldrawing.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmasscase.h"
#include "models/modelmiscshells.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"

#include <functional>

namespace {
// One reference column: the table, the row of an entity that holds the
// reference, and the entity named "Target" that it may refer to.
struct referenceCell_t {
  // Both pointers belong to the document passed to the maker, so the cell must not outlive it.
  modelBaseclass_statics *table = nullptr;
  abstractEntity *holder = nullptr;
  int column = 0;
};
using makeCell_t = std::function<referenceCell_t(document &)>;

// Takes the concrete model type and returns it as the base class. The caller creates "Target"
// itself, since its model differs from row to row.
template <typename M> referenceCell_t cell(M *table, const char *holder, int column) {
  return {table, table->createEntity(QString::fromLatin1(holder)), column};
}
} // namespace
// Needed for the addColumn and QFETCH of this type; it stands outside the unnamed namespace
// because the macro must be used at global scope.
Q_DECLARE_METATYPE(makeCell_t)

// One rule for a reference typed into a cell, in every table that has a
// reference column: a name that names nothing is refused with a message and
// the reference kept; "<none>" (which every chooser offers) and an empty
// text clear it.
class tst_referenceCells : public QObject {
  Q_OBJECT
private slots:
  void oneRuleInEveryTable_data() {
    QTest::addColumn<makeCell_t>("make");
    // The noun the refusal message must use for the missing entity, as in "There is no node named
    // ...".
    QTest::addColumn<QString>("kind");
    auto row = [](const char *name, const QString &kind, makeCell_t make) {
      QTest::newRow(name) << make << kind;
    };
    row("node support", "DOF", [](document &d) {
      d.dofModel->createEntity("Target");
      return cell(d.nodeModel, "N", modelNode::columnSupport);
    });
    // The three columns share one kind of target. The column is captured by value because the
    // function runs long after this loop has ended.
    for (int column :
         {modelMember::columnNodeA, modelMember::columnNodeB, modelMember::columnAxisNode})
      row(qPrintable(QStringLiteral("member node %1").arg(column)), "node", [column](document &d) {
        d.nodeModel->createEntity("Target");
        return cell(d.memberModel, "M", column);
      });
    for (int column : {modelMember::columnDofA, modelMember::columnDofB})
      row(qPrintable(QStringLiteral("member DOF %1").arg(column)), "DOF", [column](document &d) {
        d.dofModel->createEntity("Target");
        return cell(d.memberModel, "M", column);
      });
    row("member section type", "section type", [](document &d) {
      d.sectionTypeModel->createEntity("Target");
      return cell(d.memberModel, "M", modelMember::columnSectionType);
    });
    row("section type material", "material", [](document &d) {
      d.materialModel->createEntity("Target");
      return cell(d.sectionTypeModel, "ST", modelSectionType::columnMaterial);
    });
    row("section type section", "section", [](document &d) {
      d.sectionModel->createEntity("Target");
      return cell(d.sectionTypeModel, "ST", modelSectionType::columnSection);
    });
    row("section type shape", "section shape", [](document &d) {
      d.sectionShapeModel->createEntity("Target");
      return cell(d.sectionTypeModel, "ST", modelSectionType::columnShape);
    });
    row("group texture", "resource", [](document &d) {
      d.resourceModel->createEntity("Target");
      // The column is a bare number here and in the combination, natural mode, forcing and
      // footfall rows, so a change in the column order of those tables has to be followed by hand.
      return cell(d.groupModel, "G", 5);
    });
    row("node load node", "node", [](document &d) {
      d.nodeModel->createEntity("Target");
      return cell(d.nodeLoadModel, "L", modelNodeLoad::columnNode);
    });
    row("distributed load member", "member", [](document &d) {
      d.memberModel->createEntity("Target");
      return cell(d.distLoadModel, "L", modelDistLoad::columnMember);
    });
    row("point style", "style", [](document &d) {
      d.styleModel->createEntity("Target");
      return cell(d.pointModel, "P", drawingCells::columnStyle);
    });
    row("combination natural mode", "natural mode", [](document &d) {
      d.naturalModeModel->createEntity("Target");
      return cell(d.combinationModel, "C", 2);
    });
    row("natural mode masscase", "masscase", [](document &d) {
      d.masscaseModel->createEntity("Target");
      return cell(d.naturalModeModel, "NM", 4);
    });
    row("forcing masscase", "masscase", [](document &d) {
      d.masscaseModel->createEntity("Target");
      return cell(d.forcingModel, "F", 3);
    });
    row("forcing group", "group", [](document &d) {
      d.groupModel->createEntity("Target");
      return cell(d.forcingModel, "F", 8);
    });
    row("footfall masscase", "masscase", [](document &d) {
      d.masscaseModel->createEntity("Target");
      return cell(d.footfallModel, "FF", 7);
    });
    row("footfall group", "group", [](document &d) {
      d.groupModel->createEntity("Target");
      return cell(d.footfallModel, "FF", 9);
    });
  }
  void oneRuleInEveryTable() {
    QFETCH(makeCell_t, make);
    QFETCH(QString, kind);
    scriptedPresenter presenter;
    document doc;
    const referenceCell_t c = make(doc);
    QVERIFY(c.holder);
    // The row is looked up through the holder. A plain QModelIndex does not follow moved rows,
    // which is fine as the steps below change cell contents and add or remove no entity.
    const QModelIndex at = c.table->index(c.table->rowOf(c.holder), c.column);
    QVERIFY(at.isValid());
    auto shown = [&] { return c.table->data(at, Qt::EditRole).toString(); };
    auto set = [&](const QString &text) { return c.table->setData(at, text, Qt::EditRole); };

    // Undo puts back what was there, without a message, in one step.
    const QString before = shown();
    QVERIFY(set("Target"));
    doc.undo();
    QCOMPARE(shown(), before);
    QVERIFY(presenter.shown.isEmpty());

    QVERIFY(set("target")); // letter case is ignored
    // The cell shows the entity's own spelling, not the one typed.
    QCOMPARE(shown(), QStringLiteral("Target"));
    QVERIFY(presenter.shown.isEmpty());

    // A refusal has three signs: setData returns false, the old reference stays and exactly one
    // message appears.
    QVERIFY(!set("Nothing"));
    QCOMPARE(shown(), QStringLiteral("Target"));
    QCOMPARE(presenter.texts(),
             QStringList{QStringLiteral("There is no %1 named \"Nothing\".").arg(kind)});

    QVERIFY(set("<none>"));
    QVERIFY(shown() != QStringLiteral("Target"));
    // The count is still the one message from the refusal, so clearing added none.
    QCOMPARE(presenter.shown.size(), 1);

    // Set again so that the empty text has a reference to clear; otherwise the next check would
    // pass on a cell already empty.
    QVERIFY(set("Target"));
    QCOMPARE(shown(), QStringLiteral("Target"));
    QVERIFY(set(QString()));
    QVERIFY(shown() != QStringLiteral("Target"));
    QCOMPARE(presenter.shown.size(), 1);
  }
};

// As the Q_OBJECT class is defined in this source file, its moc output is included right below.
ORMO_TEST(tst_referenceCells)
#include "tst_referencecells.moc"
