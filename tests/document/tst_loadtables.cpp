#include "ormotest.h"

#include "document/document.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"
#include "scriptedpresenter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <cstring>

namespace {
// The five load tables by name, with what the tests need of each: the first
// membership column, whether the load acts on a node, and the loadcase's
// count column of that kind.
struct kind_t {
  modelBaseclass_statics *model;
  int fixed;
  bool onNode;
  int countColumn;
};

kind_t kindOf(document &doc, const QString &name) {
  if (name == QLatin1String("node"))
    return {doc.nodeLoadModel, 9, true, 8};
  if (name == QLatin1String("dist"))
    return {doc.distLoadModel, 15, false, 9};
  if (name == QLatin1String("settlement"))
    return {doc.settlementModel, 9, true, 10};
  if (name == QLatin1String("thermal"))
    return {doc.thermalModel, 7, false, 11};
  return {doc.lofModel, 5, false, 12};
}

void addKindRows() {
  QTest::addColumn<QString>("kind");
  for (const char *k : {"node", "dist", "settlement", "lof", "thermal"})
    QTest::newRow(k) << QString::fromLatin1(k);
}

// A load of the kind on the named node or member (none for an empty name).
abstractEntity *makeLoad(document &doc, const QString &kind, const QString &name,
                         const QString &on) {
  objNode *n = static_cast<objNode *>(doc.nodeModel->findByName(on));
  objMember *m = static_cast<objMember *>(doc.memberModel->findByName(on));
  if (kind == QLatin1String("node")) {
    objNodeLoad *l = doc.nodeLoadModel->createEntity(name);
    l->setNode(n);
    return l;
  }
  if (kind == QLatin1String("settlement")) {
    objSettlement *l = doc.settlementModel->createEntity(name);
    l->setNode(n);
    return l;
  }
  if (kind == QLatin1String("dist")) {
    objDistLoad *l = doc.distLoadModel->createEntity(name);
    l->setMember(m);
    return l;
  }
  if (kind == QLatin1String("thermal")) {
    objThermal *l = doc.thermalModel->createEntity(name);
    l->setMember(m);
    return l;
  }
  objLOF *l = doc.lofModel->createEntity(name);
  l->setMember(m);
  return l;
}

// Nodes N0..N3 at x = 0, 2, 4, 6 and members M0..M3 of 2 m each
// (Mi from node i to node i+1, M3 from N3 back to N0 across 6 m).
void buildFrame(document &doc) {
  std::vector<objNode *> nodes;
  for (int i = 0; i < 4; ++i) {
    objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i));
    n->setPosition(vector3(2.0 * i, 0, 0));
    n->recompute();
    nodes.push_back(n);
  }
  for (int i = 0; i < 4; ++i) {
    objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i));
    m->setNodeA(nodes[std::size_t(i)]);
    m->setNodeB(nodes[std::size_t((i + 1) % 4)]);
    m->recompute();
  }
}

QString text(QAbstractItemModel *m, int row, int column) {
  return m->data(m->index(row, column), Qt::DisplayRole).toString();
}
} // namespace

class tst_loadTables : public QObject {
  Q_OBJECT

private slots:
  // A new document: the gravity loadcases in the special table, only blank
  // rows in the user table, and two columns for no loadcase in every load
  // table, which answer nothing and take no check.
  void newDocument_data() { addKindRows(); }
  void newDocument() {
    QFETCH(QString, kind);
    document doc;
    modelLoadcase *special = doc.specialLoadcaseModel;
    QCOMPARE(special->count(), 3);
    for (int axis = 0; axis < 3; ++axis) {
      QCOMPARE(text(special, axis, 0), modelLoadcase::gravityNames()[axis]);
      QCOMPARE(special->gravityLoadcase(axis), special->entityAt(axis));
    }
    QCOMPARE(doc.loadcaseModel->count(), 0);
    QCOMPARE(doc.loadcaseModel->rowCount(), 2);

    buildFrame(doc);
    const kind_t k = kindOf(doc, kind);
    makeLoad(doc, kind, QStringLiteral("L1"), QString());
    QCOMPARE(k.model->columnCount(), k.fixed + 2);
    for (int row : {0, 1, 2})
      for (int column : {k.fixed, k.fixed + 1}) {
        const QModelIndex cell = k.model->index(row, column);
        for (int role : {int(Qt::DisplayRole), int(Qt::CheckStateRole), int(Qt::BackgroundRole)})
          QVERIFY(!k.model->data(cell, role).isValid());
        QVERIFY(!k.model->setData(cell, int(Qt::Checked), Qt::CheckStateRole));
      }
    QCOMPARE(k.model->count(), 1);
  }

  // The gravity loadcases stay in the special table: removing them is
  // refused, so nothing points at a deleted loadcase; a reset makes them anew.
  void gravityLoadcasesStay() {
    document doc;
    modelLoadcase *special = doc.specialLoadcaseModel;
    groupLoadcase *x = special->gravityLoadcase(0);
    QVERIFY(!special->removeRows(0, 1));
    QVERIFY(!special->detachEntity(x));
    QVERIFY(!special->removeRowList({special->index(2, 0)}));
    QVERIFY(!special->deleteEntity(x));
    QCOMPARE(special->count(), 3);
    QCOMPARE(special->gravityLoadcase(0), x);
    groupLoadcase *other = special->createEntity(QStringLiteral("Extra"));
    QVERIFY(special->removeRows(special->rowOf(other), 1));
    doc.reset();
    QCOMPARE(special->count(), 3);
    QVERIFY(special->gravityLoadcase(2));
    QCOMPARE(special->gravityLoadcase(2)->name(), QString("Gravity in Z"));
  }

  // Ticking adds the load to the loadcase and its count follows; ticking
  // again changes nothing; Undo takes the load out again.
  void ticking_data() { addKindRows(); }
  void ticking() {
    QFETCH(QString, kind);
    document doc;
    buildFrame(doc);
    const kind_t k = kindOf(doc, kind);
    groupLoadcase *lc = doc.loadcaseModel->createEntity(QStringLiteral("LC1"));
    makeLoad(doc, kind, QStringLiteral("L1"), QStringLiteral("M0"));
    doc.clearUndo();
    const QModelIndex cell = k.model->index(0, k.fixed);
    QCOMPARE(k.model->data(cell, Qt::DisplayRole).toString(), QString("LC1"));
    QCOMPARE(k.model->data(cell, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(k.model->setData(cell, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(k.model->data(cell, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(text(doc.loadcaseModel, 0, k.countColumn), QString("1"));
    QVERIFY(!k.model->setData(cell, int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(!k.model->setData(cell, 1, Qt::CheckStateRole)); // partly checked is no state
    QCOMPARE(text(doc.loadcaseModel, 0, k.countColumn), QString("1"));
    doc.undo();
    QCOMPARE(k.model->data(cell, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(text(doc.loadcaseModel, 0, k.countColumn), QString("0"));
    QVERIFY(!doc.canUndo());
    Q_UNUSED(lc);
  }

  // Membership columns run in the loadcases' name order, ignoring case; a
  // load made in the blank row joins the current loadcase only.
  void columnsFollowNameOrder() {
    document doc;
    buildFrame(doc);
    doc.loadcaseModel->createEntity(QStringLiteral("B"));
    groupLoadcase *a = doc.loadcaseModel->createEntity(QStringLiteral("a"));
    modelNodeLoad *loads = doc.nodeLoadModel;
    QCOMPARE(text(loads, 0, 9), QString("a"));
    QCOMPARE(text(loads, 0, 10), QString("B"));
    doc.loadcaseModel->currentEntity = a;
    QCOMPARE(loads->data(loads->index(0, 9), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(loads->data(loads->index(1, 10), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(loads->setData(loads->index(0, 0), QStringLiteral("P1"), Qt::EditRole));
    objNodeLoad *p = loads->container.at(0);
    QCOMPARE(p->loadcases.size(), 1);
    QVERIFY(p->loadcases.contains(a));
  }

  // Typed values are read in display units; texts that are no number are
  // refused and leave no undo record.
  void values_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("force kN") << "node" << 2 << QVariant("2.5004") << true << "2.500";
    QTest::newRow("force half N") << "node" << 2 << QVariant("-0.0005") << true << "-0.001";
    QTest::newRow("force number in N") << "node" << 4 << QVariant(12.5) << true << "0.013";
    QTest::newRow("force abc") << "node" << 3 << QVariant("abc") << false << "0.000";
    QTest::newRow("moment %") << "node" << 6 << QVariant("%") << false << "0.000";
    QTest::newRow("moment nan") << "node" << 6 << QVariant("nan") << false << "0.000";
    QTest::newRow("settlement mm") << "settlement" << 3 << QVariant("1.2345678") << true << "1.235";
    QTest::newRow("settlement number m") << "settlement" << 4 << QVariant(0.002) << true << "2.000";
    QTest::newRow("settlement ab%") << "settlement" << 5 << QVariant("ab%") << false << "0.000";
    QTest::newRow("lof mm") << "lof" << 2 << QVariant("12.36") << true << "12.4";
    QTest::newRow("lof number mm") << "lof" << 2 << QVariant(2) << true << "2.0";
    QTest::newRow("lof percent") << "lof" << 3 << QVariant("1.234") << true << "1.2";
    QTest::newRow("lof abc") << "lof" << 3 << QVariant("abc") << false << "0.0";
    QTest::newRow("thermal") << "thermal" << 2 << QVariant("12.25") << true << "12.3";
    QTest::newRow("thermal number") << "thermal" << 5 << QVariant(-0.25) << true << "-0.3";
    QTest::newRow("thermal huge") << "thermal" << 4 << QVariant("1e305") << false << "0.0";
    QTest::newRow("dist load A") << "dist" << 6 << QVariant("3") << true << "3.000";
    QTest::newRow("dist percent") << "dist" << 13 << QVariant("50%") << true << "50.0 %";
    QTest::newRow("dist percent space") << "dist" << 14 << QVariant("50 %") << true << "50.0 %";
    QTest::newRow("dist percent over") << "dist" << 13 << QVariant("150%") << true << "100.0 %";
    QTest::newRow("dist percent negative") << "dist" << 13 << QVariant("-5%") << true << "0.000";
    QTest::newRow("dist past the end") << "dist" << 13 << QVariant("2.5") << true << "2.000";
    QTest::newRow("dist fraction") << "dist" << 14 << QVariant("-0.25") << true << "25.0 %";
    QTest::newRow("dist %") << "dist" << 13 << QVariant("%") << false << "0.000";
    QTest::newRow("dist ab%") << "dist" << 13 << QVariant("ab%") << false << "0.000";
    QTest::newRow("dist ab") << "dist" << 14 << QVariant("ab") << false << "0.000";
  }
  void values() {
    QFETCH(QString, kind);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    scriptedPresenter presenter;
    document doc;
    buildFrame(doc);
    const kind_t k = kindOf(doc, kind);
    makeLoad(doc, kind, QStringLiteral("L1"), QStringLiteral("M0"));
    doc.clearUndo();
    QCOMPARE(k.model->setData(k.model->index(0, column), value, Qt::EditRole), accepted);
    QCOMPARE(text(k.model, 0, column), shown);
    QCOMPARE(doc.canUndo(), accepted);
  }

  // Undo puts back the stored value, not the text the cell showed.
  void undoRestoresStoredValues_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("typed");
    QTest::newRow("position past the end") << "dist" << 13 << 2.5 << "50%";
    QTest::newRow("fraction") << "dist" << 14 << -0.12345 << "1";
    QTest::newRow("settlement") << "settlement" << 2 << 0.0123456789 << "4";
    QTest::newRow("rotation") << "settlement" << 7 << -1.5e-7 << "4";
    QTest::newRow("node load") << "node" << 5 << 1234.5678 << "4";
    QTest::newRow("lof") << "lof" << 2 << 0.01234567 << "5";
    QTest::newRow("thermal") << "thermal" << 3 << 12.345 << "7";
    QTest::newRow("torsion") << "dist" << 11 << 1000.25 << "7";
  }
  void undoRestoresStoredValues() {
    QFETCH(QString, kind);
    QFETCH(int, column);
    QFETCH(double, stored);
    QFETCH(QString, typed);
    document doc;
    buildFrame(doc);
    const kind_t k = kindOf(doc, kind);
    makeLoad(doc, kind, QStringLiteral("L1"), QStringLiteral("M0"));
    const QModelIndex cell = k.model->index(0, column);
    // A value as a file may hold it, finer than the table rounds.
    QVERIFY(k.model->setData(cell, stored, roleExactValue));
    doc.clearUndo();
    QCOMPARE(k.model->data(cell, roleExactValue).toDouble(), stored);
    QVERIFY(k.model->setData(cell, typed, Qt::EditRole));
    QVERIFY(k.model->data(cell, roleExactValue).toDouble() != stored);
    doc.undo();
    QCOMPARE(k.model->data(cell, roleExactValue).toDouble(), stored);
  }

  // The shape and axis words, exactly as spelled, and what each shape ties.
  void distributedShapes() {
    document doc;
    buildFrame(doc);
    modelDistLoad *m = doc.distLoadModel;
    auto *l = static_cast<objDistLoad *>(makeLoad(doc, "dist", "D1", "M0"));
    auto set = [m](int column, const QString &v) {
      return m->setData(m->index(0, column), v, Qt::EditRole);
    };
    QCOMPARE(text(m, 1, 2), QString("Global"));
    QCOMPARE(text(m, 1, 3), QString("Trapezoial"));
    QVERIFY(set(2, "Local"));
    QVERIFY(l->localAxes);
    QVERIFY(set(2, "local"));
    QVERIFY(!l->localAxes);
    QVERIFY(set(5, "2"));
    QVERIFY(set(3, "udl"));
    QCOMPARE(text(m, 0, 3), QString("Trapezoial"));
    QCOMPARE(l->linearB[0], 0.0);
    QVERIFY(set(3, "UDL"));
    QCOMPARE(l->linearB[0], 2000.0);
    QVERIFY(set(5, "5"));
    QCOMPARE(l->linearB[0], 5000.0);
    QVERIFY(set(8, "7"));
    QCOMPARE(l->linearB[0], 5000.0);
    QVERIFY(set(11, "4"));
    QCOMPARE(l->torsionB, 4000.0);
    QVERIFY(set(3, "Triangle (A to 0)"));
    QCOMPARE(l->linearB[0], 0.0);
    QCOMPARE(l->torsionB, 4000.0);
    QVERIFY(set(11, "1"));
    QCOMPARE(l->torsionB, 0.0);
    QVERIFY(set(3, "Triangle (0 to B)"));
    QCOMPARE(l->linearA[0], 0.0);
    QVERIFY(set(6, "3"));
    QCOMPARE(l->linearA[1], 0.0);
    QVERIFY(set(9, "3"));
    QCOMPARE(l->linearB[1], 3000.0);
    QCOMPARE(text(m, 0, 3), QString("Triangle (0 to B)"));
  }

  // A typed value or shape changes the end the shape ties to it as well;
  // one Undo gives every stored number back to the bit, also ends stored
  // apart from what the shape takes (as a file stores them) and numbers
  // finer than the table rounds.
  void distributedEditUndo_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    const auto shape = [](int s) { return objDistLoad::shapeNames().at(s); };
    QTest::newRow("uniform, A") << 1 << 7 << "2";
    QTest::newRow("uniform, B") << 1 << 8 << "2";
    QTest::newRow("uniform, torsion A") << 1 << 11 << "2";
    QTest::newRow("falling, A") << 2 << 5 << "2";
    QTest::newRow("falling, torsion A") << 2 << 11 << "2";
    QTest::newRow("rising, B") << 3 << 10 << "2";
    QTest::newRow("rising, torsion B") << 3 << 12 << "2";
    QTest::newRow("trapezoid, finer neighbours") << 0 << 5 << "2";
    QTest::newRow("trapezoid to uniform") << 0 << 3 << shape(1);
    QTest::newRow("uniform to falling") << 1 << 3 << shape(2);
    QTest::newRow("falling to rising") << 2 << 3 << shape(3);
  }
  void distributedEditUndo() {
    QFETCH(int, shape);
    QFETCH(int, column);
    QFETCH(QString, typed);
    document doc;
    buildFrame(doc);
    modelDistLoad *m = doc.distLoadModel;
    auto *l = static_cast<objDistLoad *>(makeLoad(doc, "dist", "D1", "M0"));
    l->shape = shape;
    l->linearA = vector3(0.25, -0.0, 1000.4);
    l->linearB = vector3(-3.5, 0.75, 3000.6);
    l->torsionA = 0.4;
    l->torsionB = -7.3;
    l->update();
    doc.clearUndo();
    auto stored = [l] {
      QList<quint64> bits;
      for (double x : {l->linearA.x(), l->linearA.y(), l->linearA.z(), l->linearB.x(),
                       l->linearB.y(), l->linearB.z(), l->torsionA, l->torsionB}) {
        quint64 u;
        std::memcpy(&u, &x, sizeof u);
        bits.append(u);
      }
      bits.append(quint64(l->shape));
      return bits;
    };
    const QList<quint64> before = stored();
    QVERIFY(m->setData(m->index(0, column), typed, Qt::EditRole));
    QVERIFY(stored() != before);
    doc.undo();
    QVERIFY(!doc.canUndo());
    QCOMPARE(stored(), before);
  }

  // The reference column takes a name in any letter case; empty text clears.
  void referenceColumn_data() { addKindRows(); }
  void referenceColumn() {
    QFETCH(QString, kind);
    scriptedPresenter presenter;
    document doc;
    buildFrame(doc);
    const kind_t k = kindOf(doc, kind);
    makeLoad(doc, kind, QStringLiteral("L1"), QString());
    const QString name = k.onNode ? QStringLiteral("N2") : QStringLiteral("M2");
    QVERIFY(k.model->setData(k.model->index(0, 1), name.toLower(), Qt::EditRole));
    QCOMPARE(text(k.model, 0, 1), name);
    QVERIFY(!k.model->setData(k.model->index(0, 1), QStringLiteral("nowhere"), Qt::EditRole));
    QCOMPARE(text(k.model, 0, 1), name);
    QVERIFY(!k.model->setData(k.model->index(0, 1), name, Qt::CheckStateRole));
    QVERIFY(k.model->setData(k.model->index(0, 1), QString(), Qt::EditRole));
    QCOMPARE(text(k.model, 0, 1), QString());
  }

  // Loadcase cells: defaults, usage words, colours that must be numbers and
  // count columns that cannot be edited.
  void loadcaseCells() {
    document doc;
    modelLoadcase *m = doc.loadcaseModel;
    m->createEntity(QStringLiteral("LC1"));
    doc.clearUndo();
    QCOMPARE(text(m, 0, 1), QString("Analysis"));
    QCOMPARE(m->data(m->index(0, 2), Qt::DisplayRole).toBool(), true);
    const quint32 colours[] = {2149747490u, 2155674624u, 2154532387u, 2147483903u, 2158307882u};
    for (int c = 0; c < 5; ++c)
      QCOMPARE(m->data(m->index(0, 3 + c), Qt::DisplayRole).toUInt(), colours[c]);
    QCOMPARE(m->data(m->index(1, 2), Qt::DisplayRole).toBool(), true);
    QVERIFY(m->setData(m->index(0, 1), QStringLiteral("analysis"), Qt::EditRole));
    QCOMPARE(text(m, 0, 1), QString());
    QVERIFY(m->setData(m->index(0, 1), QStringLiteral("Ignore"), Qt::EditRole));
    QCOMPARE(m->container.at(0)->usage, 3);
    doc.clearUndo();
    for (const QVariant &bad : {QVariant("abc"), QVariant("-1x"), QVariant("")}) {
      QVERIFY(!m->setData(m->index(0, 4), bad, Qt::EditRole));
      QCOMPARE(m->data(m->index(0, 4), Qt::DisplayRole).toUInt(), colours[1]);
    }
    for (int c = 8; c <= 12; ++c) {
      QVERIFY(!m->setData(m->index(0, c), QStringLiteral("5"), Qt::EditRole));
      QCOMPARE(text(m, 0, c), QString("0"));
    }
    QVERIFY(!doc.canUndo());
    QVERIFY(m->setData(m->index(0, 7), QStringLiteral("4278190080"), Qt::EditRole));
    QCOMPARE(m->container.at(0)->lofColour.rgba(), 0xFF000000u);
  }

  // A user loadcase cannot take a special loadcase's name, ignoring case:
  // typed, it is refused; read, it is renamed.
  void specialNamesStaySpecial() {
    scriptedPresenter presenter;
    document doc;
    modelLoadcase *m = doc.loadcaseModel;
    QVERIFY(!m->setData(m->index(0, 0), QStringLiteral("gravity in x"), Qt::EditRole));
    QCOMPARE(m->count(), 0);
    QCOMPARE(presenter.shown.size(), 1);
    groupLoadcase *lc = m->createEntity(QStringLiteral("GRAVITY IN Y"));
    QVERIFY(lc->name().compare(QStringLiteral("Gravity in Y"), Qt::CaseInsensitive) != 0);
    QCOMPARE(doc.findCase(lc->name(), QString()), lc);
    QVERIFY(!m->setData(m->index(0, 0), QStringLiteral("Gravity in Z"), Qt::EditRole));
    auto *read = new groupLoadcase(QStringLiteral("gravity in z"));
    m->appendEntity(read);
    QVERIFY(read->name().compare(QStringLiteral("Gravity in Z"), Qt::CaseInsensitive) != 0);
    QCOMPARE(doc.findCase(read->name(), QString()), read);
    // The special table does not take a user loadcase's name either.
    QVERIFY(!doc.specialLoadcaseModel->setData(doc.specialLoadcaseModel->index(0, 0), lc->name(),
                                               Qt::EditRole));
  }

  // Loadcases relay changes of their results however they entered.
  void relayFromEveryPath() {
    document doc;
    modelLoadcase *m = doc.loadcaseModel;
    QVERIFY(m->setData(m->index(0, 0), QStringLiteral("Typed"), Qt::EditRole));
    groupLoadcase *typed = m->container.at(0);
    QSignalSpy changed(m, &modelBaseclass_statics::signal_modelChanged);
    typed->addReaction(new abstractReaction, true);
    QCOMPARE(changed.count(), 1);
    // Taken out and put back by Undo.
    doc.clearUndo();
    QVERIFY(m->removeRows(0, 1));
    doc.undo();
    QCOMPARE(m->container.at(0), typed);
    changed.clear();
    typed->addDisplacement(new abstractDisplacement, true);
    QCOMPARE(changed.count(), 1); // one connection, not two
    auto *appended = new groupLoadcase(QStringLiteral("Read"));
    m->appendEntity(appended);
    changed.clear();
    appended->addMemberForce(new abstractFEM, true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(doc.specialLoadcaseModel->gravityLoadcase(1));
  }

  // "Sort all": names follow the order of the nodes or members, a load
  // without one sorts first, names without the common pattern and loads in a
  // loadcase that is not sortable keep theirs; Undo brings all names back.
  void sortAll_data() { addKindRows(); }
  void sortAll() {
    QFETCH(QString, kind);
    scriptedPresenter presenter;
    document doc;
    buildFrame(doc);
    const kind_t k = kindOf(doc, kind);
    const QString p = k.onNode ? QStringLiteral("N") : QStringLiteral("M");
    groupLoadcase *fixed = doc.loadcaseModel->createEntity(QStringLiteral("Fixed"));
    fixed->sortable = false;
    struct load_t {
      const char *name;
      QString on;
    };
    const load_t loads[] = {{"L3", p + "2"},   {"L7", p + "1"},   {"L20", QString()},
                            {"L9", p + "3"},   {"L12", p + "0"},  {"L1", p + "0"},
                            {"Wind", p + "3"}, {"Wind2", p + "0"}};
    std::vector<abstractEntity *> made;
    for (const load_t &l : loads)
      made.push_back(makeLoad(doc, kind, QString::fromLatin1(l.name), l.on));
    // L1 belongs to a loadcase that is not sortable.
    QVERIFY(k.model->setData(k.model->index(5, k.fixed), int(Qt::Checked), Qt::CheckStateRole));
    doc.clearUndo();
    sortAllByName(k.model);
    QCOMPARE(presenter.cursorDepth, 0);
    const QStringList expected = {"L12", "L9", "L3", "L20", "L7", "L1", "Wind", "Wind2"};
    for (std::size_t i = 0; i < made.size(); ++i)
      QCOMPARE(made[i]->name(), expected[int(i)]);
    QCOMPARE(k.model->entityAtByName(0)->name(), QString("L1"));
    doc.undo();
    for (std::size_t i = 0; i < made.size(); ++i)
      QCOMPARE(made[i]->name(), QString::fromLatin1(loads[i].name));
  }

  // "Renumber all" numbers every pattern from 1, sortable or not.
  void renumberAll() {
    document doc;
    buildFrame(doc);
    groupLoadcase *fixed = doc.loadcaseModel->createEntity(QStringLiteral("Fixed"));
    fixed->sortable = false;
    std::vector<abstractEntity *> made;
    for (const char *n : {"L3", "L7", "L12", "L1a2", "Wind"})
      made.push_back(makeLoad(doc, "thermal", QString::fromLatin1(n), QStringLiteral("M0")));
    static_cast<objThermal *>(made[1])->joinLoadcase(fixed);
    doc.thermalModel->renumber();
    const QStringList expected = {"L1", "L2", "L3", "L1a2", "Wind"};
    for (std::size_t i = 0; i < made.size(); ++i)
      QCOMPARE(made[i]->name(), expected[int(i)]);
  }

  // Every table stays a sound item model through edits, creation, removal,
  // and a loadcase added and removed (a membership column each way).
  void itemModelTester_data() { addKindRows(); }
  void itemModelTester() {
    QFETCH(QString, kind);
    scriptedPresenter presenter;
    document doc;
    buildFrame(doc);
    const kind_t k = kindOf(doc, kind);
    QAbstractItemModelTester tester(k.model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester caseTester(doc.loadcaseModel,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    groupLoadcase *lc = doc.loadcaseModel->createEntity(QStringLiteral("LC1"));
    doc.loadcaseModel->currentEntity = lc;
    QCOMPARE(k.model->columnCount(), k.fixed + 3);
    makeLoad(doc, kind, QStringLiteral("A1"), QString());
    makeLoad(doc, kind, QStringLiteral("A2"), QString());
    QVERIFY(k.model->setData(k.model->index(1, 1), k.onNode ? "N1" : "M1", Qt::EditRole));
    QVERIFY(k.model->setData(k.model->index(0, 2), QStringLiteral("1"), Qt::EditRole));
    makeLoad(doc, kind, QStringLiteral("A5"), QStringLiteral("M0"));
    QVERIFY(k.model->setData(k.model->index(2, k.fixed), int(Qt::Checked), Qt::CheckStateRole));
    doc.loadcaseModel->createEntity(QStringLiteral("AA"));
    QCOMPARE(k.model->columnCount(), k.fixed + 4);
    QVERIFY(doc.loadcaseModel->setData(doc.loadcaseModel->index(0, 0), QStringLiteral("ZZ"),
                                       Qt::EditRole));
    QVERIFY(k.model->removeRows(0, 1));
    QVERIFY(doc.loadcaseModel->removeRows(0, 1));
    QCOMPARE(k.model->columnCount(), k.fixed + 3);
    doc.undo();
    doc.undo();
    doc.undo();
    QCOMPARE(k.model->columnCount(), k.fixed + 4);
    QCOMPARE(k.model->count(), 3);
    sortAllByName(k.model);
    k.model->renumber();
    doc.reset();
    QCOMPARE(k.model->columnCount(), k.fixed + 2);
  }
};

ORMO_TEST(tst_loadTables)
#include "tst_loadtables.moc"
