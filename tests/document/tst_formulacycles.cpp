#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupgroup.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objpoint.h"
#include "expressions/absexpression.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/xmlhandler.h"
#include "models/modeldrawing.h"
#include "models/modelexpression.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"
#include "scriptedpresenter.h"

#include <QBuffer>

// A formula that reaches its own item, directly or through what it reads, is
// refused: its item is not valid, takes nothing from it and says which way
// the formula comes back to it; read from a file the same, and stable.
class tst_formulaCycles : public QObject {
  Q_OBJECT

  // Nodes N1 (0,0,0), N2 (1,0,0), N3 (2,0,0) (a formula's value adds to
  // these), a load L1 on N1, a point P1 and the variables a and b, then the
  // row's formulas: "kind name: text".
  struct model {
    document doc;
    // A loaded model always has a sheet: one of its own keeps the text the
    // same through a load.
    void fill(const QStringList &formulas) {
      doc.sheetModel->createEntity("plan");
      groupGroup *group = doc.groupModel->createEntity("G");
      for (int k = 0; k < 3; ++k) {
        objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(k + 1));
        n->setPosition(vector3(k, 0, 0));
        n->joinGroup(group); // a node is valid in a group
      }
      objNodeLoad *load = doc.nodeLoadModel->createEntity("L1");
      load->setNode(node("N1"));
      doc.pointModel->createEntity("P1")->setExpressionText("1,2,3");
      doc.expressionModel->createEntity("a")->setFormula("1");
      doc.expressionModel->createEntity("b")->setFormula("2");
      entityUpdater().flushPendingUpdates();
      for (const QString &line : formulas) {
        const QString head = line.section(QLatin1Char(':'), 0, 0);
        const QString text = line.section(QLatin1Char(':'), 1).trimmed();
        if (head == QLatin1String("var a") || head == QLatin1String("var b"))
          variable(head.mid(4))->setFormula(text);
        else
          item(head)->setExpressionText(text);
      }
      entityUpdater().flushPendingUpdates();
    }
    objNode *node(const QString &name) {
      return static_cast<objNode *>(doc.nodeModel->findByName(name));
    }
    absExpression *variable(const QString &name) {
      return static_cast<absExpression *>(doc.expressionModel->findByName(name));
    }
    object *item(const QString &head) {
      const QString name = head.section(QLatin1Char(' '), 1);
      if (head.startsWith(QLatin1String("node")))
        return node(name);
      if (head.startsWith(QLatin1String("load")))
        return static_cast<object *>(doc.nodeLoadModel->findByName(name));
      return static_cast<object *>(doc.pointModel->findByName(name));
    }
    // The formula of "node N1", "load L1", "point P1" or "var a".
    const absExpression *formula(const QString &head) {
      if (head.startsWith(QLatin1String("var ")))
        return variable(head.mid(4));
      return item(head)->expression();
    }
    QByteArray text() {
      return composeModelText(modelElementKinds(&doc), defaultFlagsFilter(), false);
    }
    bool read(const QByteArray &bytes, bool merge) {
      QByteArray copy = bytes;
      QBuffer buffer(&copy);
      buffer.open(QIODevice::ReadOnly);
      const bool ok = merge ? doc.mergeFile(&buffer, true) : doc.readModelFile(&buffer, false);
      QCoreApplication::processEvents();
      entityUpdater().flushPendingUpdates();
      return ok;
    }
  };

  // What the row expects: each item named refused with its text, or valid,
  // and where the nodes stand.
  static void expect(model &m, const QStringList &refused, const QStringList &texts,
                     const QStringList &valid, const QList<double> &nodeX) {
    for (int k = 0; k < refused.size(); ++k) {
      const absExpression *f = m.formula(refused[k]);
      QVERIFY2(f, qPrintable(refused[k]));
      QVERIFY2(!f->isValid(), qPrintable(refused[k]));
      QVERIFY(f->values().empty());
      QCOMPARE(f->errorText(), texts[k]);
      QCOMPARE(f->valueText(), texts[k]);
      if (!refused[k].startsWith(QLatin1String("var ")))
        QVERIFY2(!m.item(refused[k])->isValid() || refused[k].startsWith(QLatin1String("load")),
                 qPrintable(refused[k]));
    }
    for (const QString &head : valid) {
      const absExpression *f = m.formula(head);
      QVERIFY2(f && f->isValid(), qPrintable(head + QLatin1String(": ") + f->valueText()));
    }
    for (int k = 0; k < nodeX.size(); ++k)
      QCOMPARE(m.node(QStringLiteral("N%1").arg(k + 1))->computedPosition().x(), nodeX[k]);
  }

  static void rows() {
    QTest::addColumn<QStringList>("formulas");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("valid");
    QTest::addColumn<QList<double>>("nodeX");
    const auto list = [](std::initializer_list<const char *> items) {
      QStringList l;
      for (const char *s : items)
        l << QString::fromUtf8(s);
      return l;
    };
    QTest::newRow("node naming itself")
        << list({"node N1: node\"N1\"+{1,0,0}"}) << list({"node N1"})
        << list({"Circular reference: Node N1 -> Node N1"}) << QStringList()
        << QList<double>{0, 1, 2};
    QTest::newRow("node naming its own position twice")
        << list({"node N1: node\"N1\".pos*2+{1,0,0}"}) << list({"node N1"})
        << list({"Circular reference: Node N1 -> Node N1"}) << QStringList()
        << QList<double>{0, 1, 2};
    QTest::newRow("two nodes naming each other")
        << list({"node N1: node\"N2\"+{1,0,0}", "node N2: node\"N1\"+{1,0,0}"})
        << list({"node N1", "node N2"})
        << list({"Circular reference: Node N1 -> Node N2 -> Node N1",
                 "Circular reference: Node N2 -> Node N1 -> Node N2"})
        << QStringList() << QList<double>{0, 1, 2};
    QTest::newRow("node through a variable")
        << list({"var a: node\"N1\".pos", "node N1: a+{0,0,1}"}) << list({"node N1", "var a"})
        << list({"Circular reference: Node N1 -> a -> Node N1",
                 "Circular reference: a -> Node N1 -> a"})
        << QStringList() << QList<double>{0, 1, 2};
    QTest::newRow("load naming itself")
        << list({"load L1: nload\"L1\""}) << list({"load L1"})
        << list({"Circular reference: Node-load L1 -> Node-load L1"}) << QStringList()
        << QList<double>{0, 1, 2};
    QTest::newRow("load naming its own node")
        << list({"load L1: node\"N1\".pos*1000, 0, 0, 0"}) << QStringList() << QStringList()
        << list({"load L1"}) << QList<double>{0, 1, 2};
    QTest::newRow("point defined through itself")
        << list({"point P1: point\"P1\"+{1,0,0}"}) << list({"point P1"})
        << list({"Circular reference: Point P1 -> Point P1"}) << QStringList()
        << QList<double>{0, 1, 2};
    QTest::newRow("variable naming itself")
        << list({"var a: a+1"}) << list({"var a"}) << list({"Circular reference: a -> a"})
        << QStringList() << QList<double>{0, 1, 2};
    QTest::newRow("two variables naming each other")
        << list({"var a: b+1", "var b: a+1"}) << list({"var a", "var b"})
        << list({"Circular reference: a -> b -> a", "Circular reference: b -> a -> b"})
        << QStringList() << QList<double>{0, 1, 2};
    QTest::newRow("chain of nodes")
        << list({"node N3: node\"N2\"+{1,0,0}", "node N2: node\"N1\"+{1,0,0}",
                 "point P1: node\"N3\""})
        << QStringList() << QStringList() << list({"node N2", "node N3", "point P1"})
        << QList<double>{0, 2, 5};
  }

private slots:
  void cycleIsRefused_data() { rows(); }
  void cycleIsRefused() {
    QFETCH(QStringList, formulas);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, valid);
    QFETCH(QList<double>, nodeX);
    model m;
    m.fill(formulas);
    expect(m, refused, texts, valid, nodeX);
  }

  // A file holding such formulas reads back refused, the nodes where they
  // were saved; saved again it is the same text, and a merge the same.
  void fileKeepsCycleRefused_data() { rows(); }
  void fileKeepsCycleRefused() {
    QFETCH(QStringList, formulas);
    QFETCH(QStringList, refused);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, valid);
    QFETCH(QList<double>, nodeX);
    scriptedPresenter presenter;
    model first;
    first.fill(formulas);
    const QByteArray saved = first.text();
    model opened;
    QVERIFY(opened.read(saved, false));
    expect(opened, refused, texts, valid, nodeX);
    QCOMPARE(opened.text(), saved);
    model again;
    QVERIFY(again.read(opened.text(), false));
    expect(again, refused, texts, valid, nodeX);
    QCOMPARE(again.text(), saved);
    model merged;
    QVERIFY(merged.read(saved, true));
    expect(merged, refused, texts, valid, nodeX);
    QCOMPARE(merged.text(), saved);
  }

  // Once the cycle is broken the formulas are worked again; closing it
  // again refuses them again.
  void breakingTheCycleRestores() {
    model m;
    m.fill({"node N1: node\"N2\"+{1,0,0}", "node N2: node\"N1\"+{1,0,0}"});
    QVERIFY(!m.node("N1")->isValid());
    m.node("N2")->setExpressionText("{0,0,5}");
    entityUpdater().flushPendingUpdates();
    QVERIFY(m.node("N1")->isValid());
    QVERIFY(m.node("N2")->isValid());
    QCOMPARE(m.node("N2")->computedPosition(), vector3(1, 0, 5));
    QCOMPARE(m.node("N1")->computedPosition(), vector3(2, 0, 5));
    QCOMPARE(m.node("N1")->expression()->errorText(), QString());
    m.node("N2")->setExpressionText("node\"N1\"");
    entityUpdater().flushPendingUpdates();
    QVERIFY(!m.node("N1")->isValid());
    QVERIFY(!m.node("N2")->isValid());
    QCOMPARE(m.node("N1")->computedPosition(), vector3(0, 0, 0));
    // An item of the cycle that drops its formula frees the other.
    m.node("N2")->setExpressionText(QString());
    entityUpdater().flushPendingUpdates();
    QVERIFY(!m.node("N1")->expression()->reachesItself());
    QVERIFY(m.node("N1")->isValid());
    QCOMPARE(m.node("N1")->computedPosition(), vector3(2, 0, 0));
  }
};
ORMO_TEST(tst_formulaCycles)
#include "tst_formulacycles.moc"
