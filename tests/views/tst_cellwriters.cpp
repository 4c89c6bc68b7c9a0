// The model cell writers: a value goes through the table's own setData
// (checked, recorded for undo); an entity the table does not hold and a
// negative row write nothing.
#include "ormotest.h"

#include "document/document.h"
#include "entities/objnode.h"
#include "models/modelnode.h"
#include "scriptedpresenter.h"
#include "views/cellwriters.h"

#include <memory>

class tst_cellWriters : public QObject {
  Q_OBJECT
private slots:
  void writesThroughTheModel();
};

void tst_cellWriters::writesThroughTheModel() {
  scriptedPresenter presenter;
  document doc;
  objNode *n1 = doc.nodeModel->createEntity(QStringLiteral("N1"));
  objNode *n2 = doc.nodeModel->createEntity(QStringLiteral("N2"));
  doc.clearUndo();
  QVERIFY(setEntityCell(doc.nodeModel, n2, modelNode::columnX, 2.5));
  QCOMPARE(n2->coordinates().x(), 2.5);
  QVERIFY(doc.canUndo());
  QVERIFY(setModelCell(doc.nodeModel, 0, modelNode::columnY, 1.5));
  QCOMPARE(n1->coordinates().y(), 1.5);

  // A node of another document, and row -1 of a table with rows.
  document other;
  objNode *stranger = other.nodeModel->createEntity(QStringLiteral("N1"));
  QVERIFY(!setEntityCell(doc.nodeModel, stranger, modelNode::columnX, 7.0));
  QCOMPARE(stranger->coordinates().x(), 0.0);
  QCOMPARE(n1->coordinates().x(), 0.0);
  QVERIFY(!setModelCell(doc.nodeModel, -1, modelNode::columnX, 7.0));
  QVERIFY(!setEntityCell(doc.nodeModel, nullptr, modelNode::columnX, 7.0));
  QCOMPARE(n1->coordinates().x(), 0.0);
  // A column past the table's goes to the model, which declines it.
  QVERIFY(!setEntityCell(doc.nodeModel, n1, 999, 7.0));
}

ORMO_TEST(tst_cellWriters)
#include "tst_cellwriters.moc"
