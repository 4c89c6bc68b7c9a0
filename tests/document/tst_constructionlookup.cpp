#include "ormotest.h"

#include "document/document.h"
#include "expressions/absexpression.h"
#include "expressions/builtins.h"
#include "expressions/constructions.h"

Q_DECLARE_METATYPE(evaluatorFunctionPtr)

// The document binds construction names through the construction tables,
// after its own fixed names; a name no table knows stays unbound.
class tst_constructionlookup : public QObject {
  Q_OBJECT

private slots:
  void binding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<evaluatorFunctionPtr>("function");
    QTest::newRow("typed point") << "point:i(" << &builtinPointP;
    QTest::newRow("point") << "point:p(" << &builtinPointP;
    QTest::newRow("intersection") << "point:ixln(" << &builtinPointIxln;
    QTest::newRow("line through a typed point") << "line:pi(" << &builtinLinePp;
    QTest::newRow("line through two points") << "line:pp(" << &builtinLinePp;
    QTest::newRow("tangent line") << "line:cin(" << &builtinLineCin;
    QTest::newRow("circle") << "circle:ppp(" << &builtinCirclePpp;
    QTest::newRow("plane of two lines") << "plane:ll(" << &builtinPlaneLl;
    QTest::newRow("fixed name first") << "mload:swap(" << &builtinMloadSwap;
    QTest::newRow("unknown kind word") << "curve:pp(" << evaluatorFunctionPtr(nullptr);
    QTest::newRow("unknown signature") << "point:q(" << evaluatorFunctionPtr(nullptr);
    QTest::newRow("without bracket") << "plane:ll" << evaluatorFunctionPtr(nullptr);
    QTest::newRow("capitals") << "plane:LL(" << evaluatorFunctionPtr(nullptr);
  }
  void binding() {
    QFETCH(QString, name);
    QFETCH(evaluatorFunctionPtr, function);
    document doc;
    evaluatorFunctionPtr f = nullptr;
    bool reference = false, mark = true;
    doc.slot_findFunctionPtr(name, &f, &reference, &mark);
    QVERIFY(f == function);
    QVERIFY(!reference);
    QVERIFY(!mark);
    // A function already bound is left alone.
    evaluatorFunctionPtr bound = &builtinFnSin;
    doc.slot_findFunctionPtr(QStringLiteral("point:pp("), &bound, &reference, &mark);
    QVERIFY(bound == &builtinFnSin);
  }

  // The definitions the new model's axes and planes are written with compile
  // and evaluate through the document.
  void axisDefinitions_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<std::vector<double>>("expected");
    QTest::newRow("origin") << "point:I(0,0,0)" << std::vector<double>{0, 0, 0};
    QTest::newRow("x axis") << "line:PI(point:I(0,0,0),1,0,0)"
                            << std::vector<double>{0, 0, 0, 1, 0, 0};
    QTest::newRow("xy plane") << "plane:LL(line:PI(point:I(0,0,0),1,0,0),"
                                 "line:PI(point:I(0,0,0),0,1,0))"
                              << std::vector<double>{0, 0, 1, 0, 0, 0, 1, 0, 0};
  }
  void axisDefinitions() {
    QFETCH(QString, formula);
    QFETCH(std::vector<double>, expected);
    document doc;
    absExpression e;
    e.setFormula(formula);
    QVERIFY2(e.errorText().isEmpty(), qPrintable(e.errorText()));
    QVERIFY(e.isValid());
    QCOMPARE(e.values(), expected);
  }

  void unknownConstructionIsReported() {
    document doc;
    absExpression e;
    e.setFormula(QStringLiteral("point:ixpp(0,0,0, 1,1,1)"));
    QCOMPARE(e.errorText(), QStringLiteral("Function not found"));
  }
};

ORMO_TEST(tst_constructionlookup)
#include "tst_constructionlookup.moc"
