#include "ormotest.h"

#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "expr_document.h"
#include "expressions/absexpression.h"

#include <QSignalSpy>
#include <cstring>
#include <memory>

// The expression entity in the model: evaluation through the update
// machinery, renames, retries of unresolved names, freezing and wrappers.
class tst_expressionentity : public QObject {
  Q_OBJECT
  std::unique_ptr<exprTestDocument> doc;

  static std::vector<double> v(std::initializer_list<double> x) { return x; }

private slots:
  void init() {
    doc = std::make_unique<exprTestDocument>();
    QCoreApplication::processEvents(); // start from quiet update sets
    entityUpdater().flushPendingUpdates();
  }
  void cleanup() {
    doc.reset();
    QCoreApplication::processEvents();
  }

  void newExpressionIsEmptyAndValid() {
    absExpression e;
    QCOMPARE(e.typeCode(), int(entityType::typeExpression));
    QCOMPARE(e.typeName(), QStringLiteral("Expression"));
    QCOMPARE(e.name(), QString());
    QVERIFY(e.isValid());
    QVERIFY(e.values().empty());
    QCOMPARE(e.valueText(), QStringLiteral("Null"));
    absExpression named(QStringLiteral("width"));
    QCOMPARE(named.name(), QStringLiteral("width"));
  }

  void valuesBringAPendingExpressionUpToDate() {
    absExpression e;
    e.setFormula(QStringLiteral("  1+2  "));
    QCOMPARE(e.formulaText(), QStringLiteral("1+2"));
    QVERIFY(e.link->pending);
    QCOMPARE(e.values(), v({3})); // before the event loop runs
    QVERIFY(!e.link->pending);
    // Unchanged inputs report no change, so dependants are left alone.
    QVERIFY(!e.recompute());
    e.setFormula(QStringLiteral("1e6+234567, 0.1"));
    QCOMPARE(e.valueText(), QStringLiteral("1.23457e+06, 0.1"));
  }

  // Up to six numbers stay in the record, more go to a block of their own:
  // every size in turn, growing and shrinking across that border, keeps
  // each number, and the same numbers again are no change.
  void valuesOfEverySizeInTurn() {
    absExpression e;
    for (const char *text : {"1,2,3", "1,2,3,4,5,6,7,8,9", "4,5,6,7,8,9", "9,8,7,6,5,4,3", "",
                             "-1,2,3,4,5,6", "0.5"}) {
      std::vector<double> expected;
      for (const QString &part : QString::fromLatin1(text).split(',', Qt::SkipEmptyParts))
        expected.push_back(part.toDouble());
      e.setFormula(QString::fromLatin1(text));
      QCOMPARE(e.values(), expected);
      QCOMPARE(std::vector<double>(e.valueList().begin(), e.valueList().end()), expected);
      QVERIFY(!e.recompute());
    }
  }

  void changePropagatesToDependants() {
    absExpression a(QStringLiteral("a")), b(QStringLiteral("b"));
    doc->addExpression(&a);
    doc->addExpression(&b);
    a.setFormula(QStringLiteral("2"));
    b.setFormula(QStringLiteral("a * 10"));
    QCOMPARE(b.values(), v({20}));
    QSignalSpy changed(&entityUpdater(), &entityUpdate_t::signal_changed);
    a.setFormula(QStringLiteral("3"));
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(b.values(), v({30}));
    // A referenced expression that fails makes its dependant fail, and
    // neither keeps a value.
    a.setFormula(QStringLiteral("sqrt(-1)"));
    entityUpdater().flushPendingUpdates();
    QVERIFY(!a.isValid());
    QVERIFY(!b.isValid());
    QVERIFY(a.values().empty());
    QVERIFY(b.values().empty());
  }

  void selfReferenceIsInvalid() {
    absExpression a(QStringLiteral("a"));
    doc->addExpression(&a);
    a.setFormula(QStringLiteral("a + 1"));
    QVERIFY(a.isCompiled());
    a.values();
    QVERIFY(!a.isValid());
    QVERIFY(a.values().empty());
    // The value column names the way round.
    QCOMPARE(a.valueText(), QStringLiteral("Circular reference: a -> a"));
    // Two expressions naming each other.
    absExpression p(QStringLiteral("p")), q(QStringLiteral("q"));
    doc->addExpression(&p);
    doc->addExpression(&q);
    p.setFormula(QStringLiteral("1"));
    q.setFormula(QStringLiteral("p + 1"));
    p.setFormula(QStringLiteral("q + 1"));
    entityUpdater().flushPendingUpdates();
    QVERIFY(!p.isValid() && !q.isValid());
    QVERIFY(p.values().empty() && q.values().empty());
    QCOMPARE(p.errorText(), QStringLiteral("Circular reference: p -> q -> p"));
    QCOMPARE(q.errorText(), QStringLiteral("Circular reference: q -> p -> q"));
    // Once one names something else both are worked again.
    p.setFormula(QStringLiteral("5"));
    entityUpdater().flushPendingUpdates();
    QCOMPARE(q.values(), v({6}));
    QVERIFY(p.isValid() && q.isValid());
  }

  void longChainSetLastFirst() {
    // Every input is still pending when the last link is read; the inputs
    // are brought up to date without nesting one evaluation per link.
    const int count = 20000;
    std::vector<std::unique_ptr<absExpression>> chain;
    for (int i = 0; i < count; ++i) {
      chain.emplace_back(new absExpression(QStringLiteral("c%1").arg(i)));
      doc->addExpression(chain.back().get());
    }
    for (int i = count - 1; i > 0; --i)
      chain[std::size_t(i)]->setFormula(QStringLiteral("var\"c%1\" + 1").arg(i - 1));
    chain.front()->setFormula(QStringLiteral("1"));
    QCOMPARE(chain.back()->values(), v({double(count)}));
    doc->clearTables();
  }

  void renameRewritesTextWithoutRecompiling() {
    exprTestNode node(QStringLiteral("A"), 1, 2, 3);
    doc->addEntity(QStringLiteral("node\""), &node);
    absExpression w(QStringLiteral("w"));
    doc->addExpression(&w);
    w.setFormula(QStringLiteral("4"));
    absExpression e;
    e.setFormula(QStringLiteral("node\"a\".x + w   *2"));
    QCOMPARE(e.values(), v({9}));
    const auto code = e.compiledCode();
    node.setName(QStringLiteral("B"));
    QCOMPARE(e.formulaText(), QStringLiteral("node\"B\".x + w   *2"));
    w.setName(QStringLiteral("width"));
    QCOMPARE(e.formulaText(), QStringLiteral("node\"B\".x + width   *2"));
    QVERIFY(e.compiledCode().size() == code.size());
    QCOMPARE(e.values(), v({9}));
    // A name that could not stand bare is written as a quoted reference,
    // so the text still reads back to the same formula.
    w.setName(QStringLiteral("net width"));
    QCOMPARE(e.formulaText(), QStringLiteral("node\"B\".x + var\"net width\"   *2"));
    w.setName(QStringLiteral("pi"));
    QCOMPARE(e.formulaText(), QStringLiteral("node\"B\".x + var\"pi\"   *2"));
    e.setFormula(e.formulaText());
    QVERIFY2(e.isCompiled(), qPrintable(e.errorText()));
    QCOMPARE(e.values(), v({9}));
    QVERIFY(updateQueue::instance().isChanged(&e)); // the tables hear of the new text
  }

  // A rename changes the name and nothing around it: renaming "a" away and
  // back used to take the blank after it along ("a + 1" came back "a+ 1").
  void renameKeepsTheFormulasSpacing() {
    absExpression a(QStringLiteral("a")), b(QStringLiteral("b"));
    doc->addExpression(&a);
    doc->addExpression(&b);
    a.setFormula(QStringLiteral("1"));
    b.setFormula(QStringLiteral("a + 1"));
    QCOMPARE(b.values(), v({2}));
    a.setName(QStringLiteral("x"));
    QCOMPARE(b.formulaText(), QStringLiteral("x + 1"));
    a.setName(QStringLiteral("a"));
    QCOMPARE(b.formulaText(), QStringLiteral("a + 1"));
    QCOMPARE(b.values(), v({2}));
  }

  // A formula that takes a compiled one's form is what compiling the same
  // text gives: text, segments, code, errors, references and values.
  void copiedFormulaIsTheCompiledText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("reference and bare name") << QStringLiteral("node\"a\".x + w   *2");
    QTest::newRow("call and list") << QStringLiteral("{sqrt(16), node\"A\".scaled(2)}, 1e3");
    QTest::newRow("unknown name") << QStringLiteral("later * 2");
    QTest::newRow("mistake") << QStringLiteral("1 a");
    QTest::newRow("empty") << QString();
  }
  void copiedFormulaIsTheCompiledText() {
    QFETCH(QString, text);
    exprTestNode node(QStringLiteral("A"), 1, 2, 3);
    doc->addEntity(QStringLiteral("node\""), &node);
    absExpression w(QStringLiteral("w"));
    doc->addExpression(&w);
    w.setFormula(QStringLiteral("4"));
    absExpression model, compiled, copied;
    model.setFormula(text);
    compiled.setFormula(text);
    copied.setFormulaCopied(model);
    QCOMPARE(copied.formulaText(), compiled.formulaText());
    QCOMPARE(copied.isCompiled(), compiled.isCompiled());
    QCOMPARE(copied.errorText(), compiled.errorText());
    QCOMPARE(copied.link->retry, compiled.link->retry);
    QCOMPARE(copied.link->pending, compiled.link->pending);
    const auto &segments = copied.formulaSegments(), &expected = compiled.formulaSegments();
    QCOMPARE(segments.size(), expected.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
      QCOMPARE(segments[k].kind, expected[k].kind);
      QCOMPARE(segments[k].text, expected[k].text);
      QCOMPARE(segments[k].entity, expected[k].entity);
      QCOMPARE(segments[k].bare, expected[k].bare);
    }
    const auto &code = copied.compiledCode(), &expectedCode = compiled.compiledCode();
    QCOMPARE(code.size(), expectedCode.size());
    for (qsizetype k = 0; k < code.size(); ++k) {
      QCOMPARE(code[k].kind, expectedCode[k].kind);
      QCOMPARE(std::memcmp(&code[k].number, &expectedCode[k].number, sizeof(double)), 0);
    }
    QCOMPARE(node.hasDependant(&copied), node.hasDependant(&compiled));
    QCOMPARE(w.hasDependant(&copied), w.hasDependant(&compiled));
    QCOMPARE(copied.values(), compiled.values());
    QCOMPARE(copied.valueText(), compiled.valueText());
    // The copy is a formula of its own: the model changing leaves it alone.
    model.setFormula(QStringLiteral("5"));
    QCOMPARE(copied.formulaText(), compiled.formulaText());
    node.setName(QStringLiteral("B"));
    QCOMPARE(copied.formulaText(), compiled.formulaText());
    doc->clearTables();
  }

  void unresolvedNameCompilesAfterItAppears() {
    absExpression e;
    e.setFormula(QStringLiteral("later * 2"));
    QVERIFY(!e.isCompiled());
    QCOMPARE(e.errorText(), QStringLiteral("Variable not found"));
    QVERIFY(e.link->retry);
    absExpression later(QStringLiteral("Later"));
    later.setFormula(QStringLiteral("21"));
    doc->addExpression(&later);
    QVERIFY(!e.isCompiled()); // not at once: 100 ms after the name appeared
    QTRY_VERIFY_WITH_TIMEOUT(e.isCompiled(), 2000);
    QCOMPARE(e.values(), v({42}));
    QVERIFY(later.hasDependant(&e));
  }

  void loadingLooksUpPrefixedNames() {
    absExpressionIntermediary::instance()->loading = true;
    exprTestNode node(QStringLiteral("___N1"), 5, 0, 0);
    doc->addEntity(QStringLiteral("node\""), &node);
    absExpression before, after;
    before.setFormula(QStringLiteral("node\"N1\".x"));
    after.setFormula(QStringLiteral("node\"N2\".x"));
    QVERIFY(before.isCompiled());
    QVERIFY(!after.isCompiled());
    absExpressionIntermediary::instance()->loading = false;
    exprTestNode n2(QStringLiteral("___N2"), 7, 0, 0);
    doc->addEntity(QStringLiteral("node\""), &n2);
    // After the read the names become final and the tables refresh.
    node.setName(QStringLiteral("N1"));
    n2.setName(QStringLiteral("N2"));
    before.refreshReferenceNames();
    after.refreshReferenceNames();
    QCOMPARE(before.formulaText(), QStringLiteral("node\"N1\".x"));
    QCOMPARE(after.formulaText(), QStringLiteral("node\"N2\".x"));
    // The formula that failed during the read compiles with the retry that
    // the renames armed.
    QTRY_VERIFY_WITH_TIMEOUT(after.isCompiled(), 2000);
    QCOMPARE(after.values(), v({7}));
    QCOMPARE(before.values(), v({5}));
  }

  void freezingKeepsEveryDigit() {
    exprTestNode node(QStringLiteral("N1"), 1234.5678, 0, 0);
    doc->addEntity(QStringLiteral("node\""), &node);
    absExpression e;
    e.setFormula(QStringLiteral("1/3, node\"N1\".x, -2e-7, 1e21"));
    const std::vector<double> before = e.values();
    e.removeParametrics();
    QCOMPARE(e.formulaText(), QStringLiteral("0.3333333333333333,1234.5678,-2e-07,1e+21"));
    QVERIFY(e.link->references.isEmpty());
    QCOMPARE(e.values(), before); // nothing moves
    absExpression empty;
    empty.removeParametrics();
    QCOMPARE(empty.formulaText(), QString());
  }

  void toggleWrapper_data() {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("toggled");
    QTest::newRow("wrap") << "x+1"
                          << "mload:swap(x+1)";
    QTest::newRow("unwrap") << "mload:swap(x+1)"
                            << "x+1";
    QTest::newRow("other case") << "MLOAD:SWAP(x)"
                                << "x";
    QTest::newRow("two wrappers") << "mload:swap(a)+mload:swap(b)"
                                  << "mload:swap(mload:swap(a)+mload:swap(b))";
    QTest::newRow("nested parentheses") << "mload:swap((a+b)*c)"
                                        << "(a+b)*c";
    QTest::newRow("empty inside") << "mload:swap()"
                                  << "";
  }

  void toggleWrapper() {
    QFETCH(QString, formula);
    QFETCH(QString, toggled);
    absExpression e;
    e.setFormula(formula);
    e.toggleWrapper(QStringLiteral("mload:swap("), QStringLiteral(")"));
    QCOMPARE(e.formulaText(), toggled);
  }

  void repointing() {
    exprTestNode oldNode(QStringLiteral("Old"), 1, 0, 0), newNode(QStringLiteral("New"), 2, 0, 0);
    doc->addEntity(QStringLiteral("node\""), &oldNode);
    absExpression e;
    e.setFormula(QStringLiteral("node\"old\".x * 10"));
    QCOMPARE(e.values(), v({10}));
    QVERIFY(e.replaceReferenceTo(&oldNode, &newNode));
    QCOMPARE(e.formulaText(), QStringLiteral("node\"New\".x * 10"));
    QVERIFY(!oldNode.hasDependant(&e));
    QVERIFY(newNode.hasDependant(&e));
    e.update();
    QCOMPARE(e.values(), v({20}));
    QVERIFY(!e.replaceReferenceTo(&oldNode, &newNode));
  }

  void parametricClosure() {
    exprTestNode a(QStringLiteral("A"), 0, 0, 0), b(QStringLiteral("B"), 0, 0, 0);
    doc->addEntity(QStringLiteral("node\""), &a);
    absExpression definitionOfB;
    definitionOfB.owner = &b;
    definitionOfB.link->parametricOwned = true;
    definitionOfB.setFormula(QStringLiteral("node\"A\" + 1"));
    std::vector<abstractEntity *> out;
    QVERIFY(!isParametricClosure({&a}, out));
    out.clear();
    QVERIFY(isParametricClosure({&a, &b}, out));
    QCOMPARE(out.size(), std::size_t(1));
    // A user (a member in the model) of A that is not a definition.
    absExpression user;
    user.setFormula(QStringLiteral("node\"A\""));
    out.clear();
    QVERIFY(!isParametricClosure({&a, &b}, out));
    std::vector<abstractEntity *> all;
    abstractEntity::collectDependants(&a, all);
    QCOMPARE(all.size(), std::size_t(2));
  }

  void namesWithQuotesAreRefused() {
    QCOMPARE(abstractEntity::nameProblem(QStringLiteral("Beam 1")), QString());
    QVERIFY(!abstractEntity::nameProblem(QStringLiteral("N\"1")).isEmpty());
    QVERIFY(!abstractEntity::nameProblem(QStringLiteral("N\t1")).isEmpty());
    QVERIFY(!abstractEntity::nameProblem(QStringLiteral("N\n1")).isEmpty());
    QCOMPARE(abstractEntity::sanitizedName(QStringLiteral("N\"1\"\n")), QStringLiteral("N'1' "));
    QCOMPARE(abstractEntity::sanitizedName(QStringLiteral("plain")), QStringLiteral("plain"));
  }
};

ORMO_TEST(tst_expressionentity)
#include "tst_expressionentity.moc"
