/*
 * Drives the formula cells of several tables through one set of cases. A case names its table by a
 * kind string, which table() turns into a model of a fresh document; the test then names an entity
 * in the blank row, types formulas into it and compares what the display and edit roles return.
 * Values are read after processPending, and undo is then stepped back through the edits. The
 * expression table differs from the others in having separate formula and value columns, so the
 * tests branch on that kind.
 */
#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "models/modeldrawing.h"
#include "models/modelexpression.h"

#include <QIcon>

// The formula cells of the drawing-object and expression tables: a formula
// is edited, its value text shown. One table of cases over both.
class tst_formulaCells : public QObject {
  Q_OBJECT

  static modelBaseclass_statics *table(document &doc, const QString &kind) {
    if (kind == QLatin1String("expression"))
      return doc.expressionModel;
    if (kind == QLatin1String("line"))
      return doc.lineModel;
    if (kind == QLatin1String("dimension"))
      return doc.dimensionModel;
    if (kind == QLatin1String("text"))
      return doc.textModel;
    if (kind == QLatin1String("ink"))
      return doc.inkModel;
    // A kind not matched above, "point" included, gets the point table, so a new kind needs its
    // own branch here to be tested at all.
    return doc.pointModel;
  }

private slots:
  // "typed" goes into "column"; "shown" is the display text expected after the update, "formula"
  // the edit text kept, and "valid" whether the entity evaluates without an error.
  void formulas_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("valid");
    QTest::newRow("point values") << "point" << 1 << "1,2.5,0"
                                  << "1, 2.5, 0"
                                  << "1,2.5,0" << true;
    QTest::newRow("point third") << "point" << 1 << "1/3"
                                 << "0.333333"
                                 << "1/3" << true;
    // Blanks are trimmed to an empty formula, yet the point still has an expression, whose value
    // shows as "Null". The cleared case below types nothing at all and loses the expression, so
    // its cell is empty.
    QTest::newRow("point blanks only") << "point" << 1 << "   "
                                       << "Null"
                                       << "" << true;
    QTest::newRow("point cleared") << "point" << 1 << ""
                                   << ""
                                   << "" << true;
    // A formula that can't be evaluated is still kept, trimmed, so that it can be corrected; the
    // cell shows the error text in place of a value.
    QTest::newRow("line unknown name") << "line" << 1 << " nosuch + 1 "
                                       << "Variable not found"
                                       << "nosuch + 1" << false;
    QTest::newRow("expression trimmed") << "expression" << 1 << "  2*pi "
                                        << "6.28319"
                                        << "2*pi" << true;
    QTest::newRow("expression third") << "expression" << 1 << "1/3"
                                      << "0.333333"
                                      << "1/3" << true;
    // Values are shown with six significant digits, so 1e7 turns into "1e+07" and 1/3 into
    // "0.333333", while the formula keeps its own spelling.
    QTest::newRow("expression large") << "expression" << 1 << "1e7"
                                      << "1e+07"
                                      << "1e7" << true;
    QTest::newRow("expression vector") << "expression" << 1 << "{1,2,3}"
                                       << "1, 2, 3"
                                       << "{1,2,3}" << true;
    QTest::newRow("expression unknown") << "expression" << 1 << "g2"
                                        << "Variable not found"
                                        << "g2" << false;
    // Column 3 edits the same formula as column 1, so the checks on both columns hold here too.
    QTest::newRow("expression column 3") << "expression" << 3 << "5"
                                         << "5"
                                         << "5" << true;
  }
  void formulas() {
    QFETCH(QString, kind);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, formula);
    QFETCH(bool, valid);
    document doc;
    modelBaseclass_statics *m = table(doc, kind);
    const int row = m->count();
    QVERIFY(m->setData(m->index(row, 0), QStringLiteral("F"), Qt::EditRole));
    abstractEntity *e = m->entityAt(row);
    QVERIFY(e);
    if (kind == QLatin1String("expression")) {
      // A new expression: an empty formula and the value "Null".
      QCOMPARE(m->data(m->index(row, 1), Qt::DisplayRole).toString(), QString());
      QCOMPARE(m->data(m->index(row, 2), Qt::DisplayRole).toString(), QStringLiteral("Null"));
    }
    // A first definition to replace (the cleared case removes it).
    const QString first =
        kind == QLatin1String("expression") ? QStringLiteral("7") : QStringLiteral("1,2,3");
    QVERIFY(m->setData(m->index(row, column), first, Qt::EditRole));
    // Counted after the first definition, so that the typed text alone accounts for the one record
    // expected further down.
    const std::size_t records = doc.undoList.records.size();
    QVERIFY(m->setData(m->index(row, column), typed, Qt::EditRole));
    entityUpdater().processPending();
    // The expression table shows its value in column 2, apart from the formula in column 1. The
    // other tables use column 1 for both, with the role telling them apart.
    const int valueColumn = kind == QLatin1String("expression") ? 2 : 1;
    QCOMPARE(m->data(m->index(row, valueColumn), Qt::DisplayRole).toString(), shown);
    QCOMPARE(m->data(m->index(row, column), Qt::EditRole).toString(), formula);
    if (kind == QLatin1String("expression")) {
      QCOMPARE(m->data(m->index(row, 1), Qt::DisplayRole).toString(), formula);
      // Column 3 joins the two: it shows the value and hands the formula to the editor.
      QCOMPARE(m->data(m->index(row, 3), Qt::DisplayRole).toString(), shown);
      QCOMPARE(m->data(m->index(row, 3), Qt::EditRole).toString(), formula);
    } else {
      // This goes by the typed text and not by the trimmed formula: three blanks leave an
      // expression with an empty formula, and only a truly empty text removes it.
      QCOMPARE(e->hasExpression(), !typed.isEmpty());
    }
    QCOMPARE(e->isValid(), valid);
    // The name cell carries an icon just when the entity is invalid, so a null icon has to match
    // "valid".
    QCOMPARE(m->data(m->index(row, 0), Qt::DecorationRole).value<QIcon>().isNull(), valid);
    // The same text again: no record, no change.
    QVERIFY(!m->setData(m->index(row, column), m->data(m->index(row, column), Qt::EditRole),
                        Qt::EditRole));
    // The typed edit added one record and the repeated one none. An extra record would make the
    // undo below step back over nothing and leave the typed formula in place.
    QCOMPARE(doc.undoList.records.size(), records + 1);
    doc.undo();
    entityUpdater().processPending();
    QCOMPARE(m->data(m->index(row, column), Qt::EditRole).toString(), first);
    QVERIFY(e->isValid());
    // Undone to no definition: the restored empty text removes it again.
    if (kind != QLatin1String("expression")) {
      // The first undo brought back "1,2,3"; this one takes back that first definition, leaving
      // the entity as it was when only its name had been typed.
      doc.undo();
      QVERIFY(!e->hasExpression());
      QCOMPARE(m->data(m->index(row, 1), Qt::DisplayRole).toString(), QString());
    }
  }

  // The shape of each table: columns, child rows, headers, flags and the
  // cells of the blank rows.
  void shapes_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("point") << "point";
    QTest::newRow("line") << "line";
    QTest::newRow("dimension") << "dimension";
    QTest::newRow("text") << "text";
    QTest::newRow("ink") << "ink";
    QTest::newRow("expression") << "expression";
  }
  void shapes() {
    QFETCH(QString, kind);
    document doc;
    modelBaseclass_statics *m = table(doc, kind);
    const bool expression = kind == QLatin1String("expression");
    QCOMPARE(m->columnCount(), expression ? 4 : 3);
    const int blank = m->count();
    QVERIFY(m->setData(m->index(blank, 0), QStringLiteral("E"), Qt::EditRole));
    QCOMPARE(m->rowCount(m->index(blank, 0)), 0);
    QVERIFY(!m->hasChildren(m->index(blank, 0)));
    const QStringList headers =
        expression ? QStringList{"Name", "Expression", "Value"} : QStringList{"1", "2", "3"};
    // The loop runs over the headers and not the columns, because the expression table has four
    // columns but three titles; its last column is checked for having none.
    for (int s = 0; s < headers.size(); ++s)
      QCOMPARE(m->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString(), headers[s]);
    if (expression) {
      QVERIFY(!m->headerData(3, Qt::Horizontal, Qt::DisplayRole).isValid());
      QVERIFY(!m->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
      QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
      const Qt::ItemFlags all = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
      // The first of these rows now holds the entity "E" and the other two lie past it. The flags
      // have to be the same for all three: the value in column 2 is computed and can't be edited,
      // the other columns can.
      for (int row : {blank, blank + 1, blank + 2}) {
        QCOMPARE(m->flags(m->index(row, 2)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        for (int column : {0, 1, 3})
          QCOMPARE(m->flags(m->index(row, column)), all);
      }
    }
    for (int row : {blank + 1, blank + 2})
      for (int column = 1; column < m->columnCount(); ++column) {
        QCOMPARE(m->data(m->index(row, column), Qt::DisplayRole).toString(), QString());
        QCOMPARE(m->data(m->index(row, column), Qt::EditRole).toString(), QString());
      }
    // An entity without a definition and the blank row after it return no value at all for these
    // roles, which is stricter than the empty text accepted above.
    for (int row : {blank, blank + 1})
      for (int column = 1; column < m->columnCount(); ++column)
        for (int role : {int(Qt::DecorationRole), int(Qt::BackgroundRole), int(Qt::ForegroundRole),
                         int(roleSortKey), int(roleFlags)})
          QVERIFY(!m->data(m->index(row, column), role).isValid());
    // Only the edit role edits.
    QVERIFY(!m->setData(m->index(blank, 1), QStringLiteral("1"), Qt::CheckStateRole));
  }

  // The named expressions of the system are never rows, and a reset makes
  // none of its own.
  void systemExpressionsAreNoRows() {
    document doc;
    QCOMPARE(doc.expressionModel->count(), 0);
    // The lookup by name has to miss them as well, so they are absent from the table and not
    // merely left out of its row count.
    for (const char *name : {"sys:time", "sys:mouse3d", "sys:mouseRay"})
      QVERIFY(!doc.expressionModel->findByName(QLatin1String(name)));
  }
};

ORMO_TEST(tst_formulaCells)
#include "tst_formulacells.moc"
