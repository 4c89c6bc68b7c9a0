#include "csvexpect.h"
#include "filesizelimit.h"
#include "ormotest.h"
#include "scriptedpresenter.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/groupswaycase.h"
#include "entities/objresults.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelloadcase.h"
#include "models/modelroles.h"
#include "models/modelswaycase.h"
#include "models/rankedsortproxy.h"
#include "models/structuremodels.h"
#include "results/superposition.h"
#include "results/viewresult.h"
#include "views/inputwidgets.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <numeric>

namespace {
// The sort role of a result table's proxy, of either kind.
int sortRoleOf(const QAbstractProxyModel *p) {
  return dynamic_cast<const rowRanking &>(*p).sortRole();
}

// Nodes N1..N3 in a row, members M1 (N1-N2, section type T1) and M2 (N2-N3,
// T2), loadcases L1 and L2 with displacements, reactions and member forces,
// and combination C1 = 2 L1.
struct fixture_t {
  document doc;
  std::vector<objNode *> nodes;
  std::vector<objMember *> members;
  groupLoadcase *l1 = nullptr, *l2 = nullptr;
  groupCombination *comb = nullptr;

  explicit fixture_t(bool withCases = true) {
    installSuperposition();
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    for (int i = 0; i < 3; ++i) {
      objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
      n->setPosition(vector3(4.0 * i, 0, 0));
      n->joinGroup(g);
      nodes.push_back(n);
    }
    for (int i = 0; i < 2; ++i) {
      absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T%1").arg(2 - i));
      type->setSection(static_cast<absSection *>(
          doc.sectionModel->findByName(QStringLiteral("Special: Rigid Link"))));
      type->setArea(0.01);
      objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
      m->setNodeA(nodes[i]);
      m->setNodeB(nodes[i + 1]);
      memberAxis_t axis;
      axis.mode = memberAxis_t::modeZ;
      m->setAxis(axis);
      m->setSectionType(type);
      m->joinGroup(g);
      members.push_back(m);
    }
    entityUpdater().flushPendingUpdates();
    if (withCases) {
      l1 = doc.loadcaseModel->createEntity(QStringLiteral("L1"));
      l2 = doc.loadcaseModel->createEntity(QStringLiteral("L2"));
      fill(l1, 1.0);
      fill(l2, -3.0);
      comb = doc.combinationModel->createEntity(QStringLiteral("C1"));
      comb->setFactor(l1, 2, true);
    }
    doc.clearUndo();
  }
  ~fixture_t() { setSuperposeFunction(nullptr); }

  void fill(groupResult *lc, double s) {
    for (int i = 0; i < 3; ++i) {
      auto *d = new abstractDisplacement;
      d->node = nodes[i];
      d->offset = vector3(0.001 * s * (i + 1), -0.002 * s * i, 0);
      lc->addDisplacement(d, true);
    }
    auto *r = new abstractReaction;
    r->node = nodes[0];
    r->force = vector3(1000 * s, 0, 0);
    lc->addReaction(r, true);
    for (int i = 0; i < 2; ++i) {
      auto *f = new abstractFEM;
      f->member = members[i];
      for (int k = 0; k < 3; ++k)
        f->actions.push_back(vector6());
      f->actions[0][0] = 1000 * s * (i + 1);
      f->actions[2][0] = -500 * s * (i + 1);
      f->deflections.assign(3, vector6());
      f->globalEndForces[0] = 100 * s;
      lc->addMemberForce(f, true);
      f->computeExtremes();
    }
  }
};

QStringList columnTexts(QTableView *t, int column) {
  QStringList out;
  for (int r = 0; r < t->model()->rowCount(); ++r)
    out << t->model()->index(r, column).data().toString();
  return out;
}

// The title record, the empty line, then the records after the header
// (whose texts span several lines).
QStringList dataLines(const QString &text, QTableView *table) {
  int headerLines = 1;
  for (int c = 0; c < table->model()->columnCount(); ++c)
    if (!table->isColumnHidden(c))
      headerLines += table->model()->headerData(c, Qt::Horizontal).toString().count('\n');
  const QStringList all = text.split('\n');
  return all.mid(0, 2) + all.mid(2 + headerLines);
}

QPoint headerPoint(QTableView *t, int section) {
  QHeaderView *h = t->horizontalHeader();
  return QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
}
} // namespace

// The Results Viewer: sources, cases and tables, sorting, the ties to the
// 3D view through the document, and the CSV export.
class tst_viewResult : public QObject {
  Q_OBJECT

private slots:
  void init() { presenter = std::make_unique<scriptedPresenter>(); }
  void cleanup() {
    presenter.reset();
    viewResult::setExportFileChooser(nullptr);
  }

  void windowAndFirstSource_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("cases"); // "c" combination, "l" loadcase, "s" swaycase
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("first");
    // Only sources that hold cases, and the specials, are offered.
    const QStringList statics{"Combinations:", "Loadcases:", "Swaycases:", "Specials:"};
    QTest::newRow("combination") << 0 << "cls" << statics << "Combinations:";
    QTest::newRow("loadcase") << 0 << "ls" << statics.mid(1) << "Loadcases:";
    QTest::newRow("swaycase") << 0 << "s" << statics.mid(2) << "Swaycases:";
    QTest::newRow("nothing") << 0 << "" << statics.mid(3) << "Specials:";
    QTest::newRow("modes") << 1 << "" << QStringList{"Natural modes:"} << "Natural modes:";
    QTest::newRow("forcings") << 2 << "" << QStringList{"Forcings:"} << "Forcings:";
    QTest::newRow("footfalls") << 3 << "" << QStringList{"Footfalls:"} << "Footfalls:";
  }
  void windowAndFirstSource() {
    QFETCH(int, mode);
    QFETCH(QString, cases);
    QFETCH(QStringList, offered);
    QFETCH(QString, first);
    fixture_t f(false);
    if (cases.contains('c'))
      f.doc.combinationModel->createEntity(QStringLiteral("C"));
    if (cases.contains('l'))
      f.doc.loadcaseModel->createEntity(QStringLiteral("L"));
    if (cases.contains('s'))
      f.doc.swaycaseModel->createEntity(QStringLiteral("S"));
    viewResult v(&f.doc, mode);
    QCOMPARE(v.windowTitle(), QStringLiteral("Results Viewer (%1) - ORMO").arg(f.doc.fileTitle));
    QStringList texts;
    for (int i = 0; i < v.sourceCombo->count(); ++i)
      texts << v.sourceCombo->itemText(i);
    QCOMPARE(texts, offered);
    QCOMPARE(v.sourceCombo->currentText(), first);
    QCOMPARE(v.modeStack->currentIndex(), mode);
    QCOMPARE(v.staticTabs->count(), 5);
    QVERIFY(!v.staticTabs->isTabEnabled(4));
    QCOMPARE(v.staticTabs->tabText(4), QStringLiteral("Member intermediates"));
    QCOMPARE(v.sortCombos[0]->count(), 2);
    QCOMPARE(v.sortCombos[3]->itemText(1), QStringLiteral("Grouped by section type"));
    QCOMPARE(v.sortCombos[2]->count(), 1);
    QCOMPARE(v.sortStack->currentIndex(), (QList<int>{0, 5, 6, 12}).at(mode));
    QVERIFY(v.rafPanel->isHidden());
    QCOMPARE(v.settingsGroup(), QStringLiteral("result"));
  }

  // A source whose last case is deleted is no longer offered: the first
  // that remains is shown with its cases; a new case brings it back.
  void sourceWithoutCasesGoes() {
    fixture_t f;
    viewResult v(&f.doc, 0);
    QCOMPARE(v.sourceCombo->currentText(), QStringLiteral("Combinations:"));
    QVERIFY(f.doc.deleteEntities(ptrarray<abstractEntity>({f.comb})));
    entityUpdater().flushPendingUpdates();
    v.slot_analysisResultsChanged();
    QStringList texts;
    for (int i = 0; i < v.sourceCombo->count(); ++i)
      texts << v.sourceCombo->itemText(i);
    QCOMPARE(texts, (QStringList{"Loadcases:", "Specials:"}));
    QCOMPARE(v.sourceCombo->currentText(), QStringLiteral("Loadcases:"));
    QCOMPARE(v.chosenCase, f.l1);
    QCOMPARE(v.tables[2]->model()->rowCount(), 3);
    f.doc.combinationModel->createEntity(QStringLiteral("C2"));
    v.slot_analysisResultsChanged();
    QCOMPARE(v.sourceCombo->itemText(0), QStringLiteral("Combinations:"));
    QCOMPARE(v.sourceCombo->currentText(), QStringLiteral("Loadcases:"));
    QCOMPARE(v.chosenCase, f.l1);
  }

  // Cases in natural order without blank rows; the row kept across sources;
  // the columns each static table shows; "RAF:" only for a factor not 1.
  void casesColumnsAndAmplification() {
    fixture_t f;
    for (const char *name : {"Sway 10", "Sway 2"})
      f.doc.swaycaseModel->createEntity(QString::fromLatin1(name));
    f.doc.combinationModel->createEntity(QStringLiteral("C2"));
    viewResult v(&f.doc, 0);
    QCOMPARE(v.chosenCase, f.comb);
    v.sourceCombo->setCurrentText(QStringLiteral("Swaycases:"));
    QCOMPARE(v.caseCombo->count(), 2);
    QCOMPARE(v.caseCombo->itemText(0), QStringLiteral("Sway 2"));
    // The second combination is followed by the second loadcase.
    v.sourceCombo->setCurrentText(QStringLiteral("Combinations:"));
    v.caseCombo->setCurrentIndex(1);
    emit v.caseCombo->activated(1);
    QCOMPARE(v.chosenCase->name(), QStringLiteral("C2"));
    v.sourceCombo->setCurrentText(QStringLiteral("Loadcases:"));
    QCOMPARE(v.chosenCase, f.l2);
    QCOMPARE(v.tables[2]->model()->rowCount(), 3);

    auto shown = [&](int n) {
      QList<int> out;
      for (int c = 0; c < v.tables[n]->model()->columnCount(); ++c)
        if (!v.tables[n]->isColumnHidden(c))
          out << c;
      return out;
    };
    QCOMPARE(shown(0), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    QCOMPARE(shown(3), (QList<int>{1, 2, 3, 12, 13, 14, 15, 16, 17}));
    QCOMPARE(shown(2), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(v.rafPanel->isHidden());

    f.comb->amplification = 1.35;
    v.sourceCombo->setCurrentText(QStringLiteral("Combinations:"));
    v.caseCombo->setCurrentIndex(0);
    emit v.caseCombo->activated(0);
    QCOMPARE(v.chosenCase, f.comb);
    QVERIFY(!v.rafPanel->isHidden());
    QCOMPARE(v.rafEdit->text(), QStringLiteral("1.35"));
  }

  // A combination whose cases hold unlike numbers of stations of a member
  // says so below the tables, naming the member.
  void unlikeStationsRemarked() {
    fixture_t f;
    viewResult v(&f.doc, 0);
    QCOMPARE(v.chosenCase, f.comb);
    QVERIFY(v.remarkLabel->isHidden());
    auto *row = static_cast<abstractFEM *>(f.l2->memberForces->findByEntity(f.members[0]));
    row->actions.resize(2);
    row->deflections.resize(2);
    f.comb->setFactor(f.l2, 1, true);
    emit v.caseCombo->activated(0);
    QVERIFY(!v.remarkLabel->isHidden());
    QVERIFY2(v.remarkLabel->text().contains(QLatin1String("member M1:")),
             qPrintable(v.remarkLabel->text()));
    QVERIFY(!v.remarkLabel->text().contains(QLatin1String("M2")));

    // A factor changed in the combination's table, as its window does it:
    // the new sums come with the remark while they are over unlike
    // stations, and without it once the unlike term drops out (factor 0).
    QObject::connect(&f.doc, &document::signal_analysisResultsChanged, &v,
                     &viewResult::slot_analysisResultsChanged);
    QObject::connect(&f.doc, &document::signal_modelChanged, &v,
                     &viewResult::slot_analysisResultsChanged);
    modelBaseclass_statics *table = f.doc.combinationModel;
    const QModelIndex l2Factor = table->index(1, 1, table->index(table->rowOf(f.comb), 0));
    QCOMPARE(l2Factor.siblingAtColumn(0).data().toString(), QStringLiteral("L2"));
    const QString remark = v.remarkLabel->text();
    for (const char *factor : {"3", "0"}) {
      QVERIFY(table->setData(l2Factor, QString::fromLatin1(factor), Qt::EditRole));
      entityUpdater().flushPendingUpdates();
      QCoreApplication::processEvents();
      const bool unlike = factor[0] != '0';
      const double end = 2 * 1000 + (unlike ? 3 * -3000 : 0);
      QCOMPARE(static_cast<const abstractFEM *>(f.comb->memberForces->findByEntity(f.members[0]))
                   ->actions.front()[0],
               end);
      QCOMPARE(v.remarkLabel->isHidden(), !unlike);
      QCOMPARE(v.remarkLabel->text(), unlike ? remark : QString());
    }
  }

  // Header clicks set the ascending and descending roles with the
  // indicator; grouping by section type; a rebuild keeps the sort column.
  void sorting() {
    fixture_t f;
    viewResult v(&f.doc, 0);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.staticTabs->setCurrentIndex(2);
    QTableView *t = v.tables[2];
    QTest::mouseClick(t->horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(t, 2));
    QCOMPARE(sortRoleOf(v.tableProxies[2]), int(roleSortAscending));
    QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 2);
    QTest::mouseClick(t->horizontalHeader()->viewport(), Qt::LeftButton, {}, headerPoint(t, 2));
    QCOMPARE(sortRoleOf(v.tableProxies[2]), int(roleSortDescending));
    QCOMPARE(columnTexts(t, 1), (QStringList{"N3", "N2", "N1"}));
    // Another case keeps the column and order.
    QSignalSpy sorts(v.tableProxies[2], &QAbstractItemModel::layoutChanged);
    v.sourceCombo->setCurrentText(QStringLiteral("Loadcases:"));
    // Each change of role or column sorts once (the role to ascending, the
    // name, the role back, the column): none is repeated.
    QCOMPARE(sorts.count(), 4);
    QCOMPARE(t->horizontalHeader()->sortIndicatorSection(), 2);
    QCOMPARE(t->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(sortRoleOf(v.tableProxies[2]), int(roleSortDescending));

    // Grouped by section type: T1 (M2) before T2 (M1).
    v.staticTabs->setCurrentIndex(3);
    QCOMPARE(v.sortStack->currentIndex(), 3);
    v.sortCombos[3]->setCurrentIndex(1);
    QCOMPARE(v.tables[3]->horizontalHeader()->sortIndicatorSection(), 2);
    QCOMPARE(sortRoleOf(v.tableProxies[3]), int(roleGroupedAscending));
    QCOMPARE(columnTexts(v.tables[3], 1).first(), QStringLiteral("M2"));
    // A rebuild returns to "By column only".
    v.sourceCombo->setCurrentText(QStringLiteral("Combinations:"));
    QCOMPARE(v.sortCombos[3]->currentIndex(), 0);
    QCOMPARE(sortRoleOf(v.tableProxies[3]), int(roleSortAscending));
  }

  // Through the document: selections highlight, hovering picks, leaving
  // clears, double-click locates, 3D clicks select or are refused.
  void tiedToTheDocument() {
    fixture_t f;
    viewResult v(&f.doc, 0);
    connect(&v, &viewBaseclass::signal_currentEntity, &f.doc, &document::slot_currentEntity);
    connect(&v, &viewBaseclass::signal_objectPicked, &f.doc, &document::slot_objectPicked);
    connect(&v, &viewBaseclass::signal_locateCurrentEntity, &f.doc, &document::slot_locateEntity);
    QSignalSpy tips(&f.doc, &document::signal_worldTooltip);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.staticTabs->setCurrentIndex(2);
    QTableView *t = v.tables[2];
    const QRect cell = t->visualRect(t->model()->index(1, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(t->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(f.doc.viewedEntities.items.size(), std::size_t(1));
    QCOMPARE(f.doc.viewedEntities.items[0], static_cast<abstractEntity *>(f.nodes[1]));
    // Clicking it again keeps it selected.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(t->selectionModel()->selectedRows().size(), 1);
    // The rows the change newly selected are highlighted, taking back the
    // earlier highlight and showing them in one redraw.
    QSignalSpy redraws(&f.doc, &document::signal_redrawViewHighlights);
    t->selectAll();
    QCOMPARE(f.doc.viewedEntities.items.size(), std::size_t(2));
    QCOMPARE(redraws.count(), 1);

    emit t->entered(t->model()->index(2, 1));
    QCOMPARE(f.doc.currentPick.entity, static_cast<abstractEntity *>(f.nodes[2]));
    QVERIFY(!tips.isEmpty() && !tips.last().at(0).toString().isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&v, &leave);
    QVERIFY(!f.doc.currentPick.entity);
    QVERIFY(tips.last().at(0).toString().isEmpty());

    emit t->doubleClicked(t->model()->index(0, 1));
    QCOMPARE(f.doc.locatedEntities.items.front(), static_cast<abstractEntity *>(f.nodes[0]));

    nearestObject_t nearest;
    bool advance = true;
    nearest.entity = f.nodes[2];
    QVERIFY(v.objectClickedReference(nullptr, nullptr, &nearest, &advance));
    QVERIFY(!advance);
    QCOMPARE(t->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(t->selectionModel()->selectedRows(1).first().data().toString(), QStringLiteral("N3"));
    nearest.entity = f.members[0];
    QVERIFY(!v.objectClickedReference(nullptr, nullptr, &nearest, &advance));
    // A drawn member force on the global member forces.
    v.staticTabs->setCurrentIndex(3);
    nearest.entity = f.comb->memberForceObjects[1];
    QVERIFY(v.objectClickedReference(nullptr, nullptr, &nearest, &advance));
    QCOMPARE(v.tables[3]->selectionModel()->selectedRows(1).first().data().toString(),
             QStringLiteral("M2"));
    QCOMPARE(v.memberCombo->currentText(), QStringLiteral("M2"));
  }

  // The chosen case deleted or superposed again: nothing held dangles.
  void letsGoOfDeletedCases() {
    fixture_t f;
    viewResult v(&f.doc, 0);
    QCOMPARE(v.tables[2]->model()->rowCount(), 3);
    f.comb->setFactor(f.l2, 1, true); // superposed again: new rows
    QCOMPARE(v.tables[2]->model()->rowCount(), 3);
    v.slot_analysisResultsChanged();
    QCOMPARE(v.tables[2]->model()->index(0, 2).data().toString(), QStringLiteral("-1.000"));
    f.doc.combinationModel->deleteEntity(f.comb);
    QVERIFY(!v.chosenCase);
    QCOMPARE(v.tables[2]->model()->rowCount(), 0);
    // "Combinations:" went with its last case: the first loadcase is shown.
    v.slot_analysisResultsChanged();
    QCOMPARE(v.sourceCombo->currentText(), QStringLiteral("Loadcases:"));
    QCOMPARE(v.chosenCase, f.l1);
  }

  // Forced dynamic results by time step: the box lists the chosen case's
  // times, the step tables follow it, a new case keeps the time nearest to
  // the one shown, and the CSV's "Time:" record carries it (empty without
  // steps).
  void forcingTimeSteps() {
    fixture_t f(false);
    auto forcing = [&](const char *name, const QList<double> &times) {
      groupForcing *c = f.doc.forcingModel->createEntity(QString::fromLatin1(name));
      for (double t : times) {
        auto *row = new abstractDisplacement;
        row->node = f.nodes[0];
        row->offset = vector3(t, 0, 0);
        c->addStepDisplacement(c->timeStepIndex(t), row);
      }
      c->indexAll();
      return c;
    };
    forcing("F1", {0.0, 0.25, 0.5});
    groupForcing *f2 = forcing("F2", {0.0, 0.1, 0.3, 0.6});
    forcing("F3", {});
    viewResult v(&f.doc, 2);
    v.forcedTabs->setCurrentIndex(3); // "Displacements", table 8
    QCOMPARE(v.caseCombo->currentText(), QStringLiteral("F1"));
    QCOMPARE(v.timeStepSpin->maximum(), 2);
    v.timeStepSpin->setValue(1);
    QCOMPARE(columnTexts(v.tables[8], 2), QStringList{"250.000"});
    auto timeRecord = [&v] {
      const QStringList records = QString::fromUtf8(v.csvText(8)).split('\n');
      return records.value(5);
    };
    QCOMPARE(timeRecord(), QStringLiteral("\"Time:\",0.250,\"s\""));

    const auto choose = [&v](const QString &name) {
      const int i = v.caseCombo->findText(name);
      v.caseCombo->setCurrentIndex(i);
      emit v.caseCombo->activated(i);
    };
    choose(f2->name());
    QCOMPARE(v.chosenCase, f2);
    QCOMPARE(v.timeStepSpin->value(), 2); // 0.3 s, the nearest to 0.25 s
    QCOMPARE(columnTexts(v.tables[8], 2), QStringList{"300.000"});
    choose(QStringLiteral("F3"));
    QCOMPARE(v.timeStepSpin->value(), 0);
    QCOMPARE(v.tables[8]->model()->rowCount(), 0);
    QCOMPARE(timeRecord(), QStringLiteral("\"Time:\",,\"s\""));
  }

  // Each footfall type is read whole in its field, from the narrowest window.
  void footfallTypeReadsWhole() {
    fixture_t f(false);
    const QStringList types = groupFootfall::footfallTypeNames();
    for (int t = 0; t < types.size(); ++t)
      f.doc.footfallModel->createEntity(QStringLiteral("F%1").arg(t))->footfallType = unsigned(t);
    viewResult v(&f.doc, 3);
    v.resize(v.minimumSizeHint());
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    auto *field = qobject_cast<QLineEdit *>(v.footfallMapper->mappedWidgetAt(1));
    QVERIFY(field);
    for (int t = 0; t < types.size(); ++t) {
      const int i = v.caseCombo->findText(QStringLiteral("F%1").arg(t));
      v.caseCombo->setCurrentIndex(i);
      emit v.caseCombo->activated(i);
      QCOMPARE(field->text(), types[t]);
      QVERIFY2(field->contentsRect().width() > field->fontMetrics().horizontalAdvance(types[t]),
               qPrintable(types[t]));
    }
  }

  void exportCsv() {
    fixture_t f;
    viewResult v(&f.doc, 0);
    QTemporaryDir dir;
    QString asked;
    viewResult::setExportFileChooser([&](QWidget *, const QString &folder) {
      asked = folder;
      return dir.filePath(QStringLiteral("out"));
    });
    v.staticTabs->setCurrentIndex(0);
    QTest::mouseClick(v.exportButton, Qt::LeftButton);
    QFile file(dir.filePath(QStringLiteral("out.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList lines = dataLines(text, v.tables[0]);
    QCOMPARE(lines[0],
             QStringLiteral("\"%1\",,\"Member end forces (local)\",,\"C1\"").arg(f.doc.fileTitle));
    QCOMPARE(lines[1], QString());
    QVERIFY(text.contains(QStringLiteral("\n\"Member\",\"Section\ntype\",\"Nodes\nA - B\",")));
    // Two records per member: end A, then end B.
    const QStringList a = lines[2].split(','), b = lines[3].split(',');
    QCOMPARE(a[0], QStringLiteral("\"M1\""));
    QCOMPARE(b[0], QString());
    QCOMPARE(a[3], QStringLiteral("2.000"));
    QCOMPARE(b[3], QStringLiteral("-1.000"));
    QCOMPARE(lines.size(), 8); // title, blank, 4 records, the two line ends
    QCOMPARE(lines[6], QString());
    QCOMPARE(lines[7], QString());
    QCOMPARE(v.exportFolder, QDir(dir.path()).absolutePath());
    QVERIFY(asked != v.exportFolder);

    // Nothing to export without a case.
    fixture_t empty(false);
    viewResult w(&empty.doc, 1);
    QVERIFY(!w.chosenCase);
    QTest::mouseClick(w.exportButton, Qt::LeftButton);
    QCOMPARE(presenter->texts().last(), QStringLiteral("There are no results to export"));
  }

  // A disc that fills during the export: the message, and the earlier file
  // as it was with no part left beside it; with room the export succeeds.
  void failedExportKeepsTheOldFile() {
    fixture_t f;
    viewResult v(&f.doc, 0);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.csv"));
    const QByteArray old(100, 'o');
    {
      QFile file(target);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(old);
    }
    viewResult::setExportFileChooser([&](QWidget *, const QString &) { return target; });
    v.staticTabs->setCurrentIndex(0);
    {
      fileSizeLimit limit(64);
      QTest::mouseClick(v.exportButton, Qt::LeftButton);
    }
    QCOMPARE(presenter->texts().value(0), QStringLiteral("The table could not be exported."));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    file.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.csv")});

    QTest::mouseClick(v.exportButton, Qt::LeftButton);
    QCOMPARE(presenter->texts().size(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), v.csvText(0));
  }

  void csvFields_data() {
    QTest::addColumn<QString>("nodeName");
    QTest::addColumn<QString>("field");
    QTest::newRow("name") << "N1"
                          << "\"N1\"";
    QTest::newRow("number") << "12"
                            << "12";
    QTest::newRow("quote") << "a\"b"
                           << "\"a\"\"b\"";
    QTest::newRow("blanks") << "a  b"
                            << "\"a b\"";
    QTest::newRow("signed decimal") << "-1.5e3"
                                    << "-1.5e3";
    // Read as 1000 with a group separator, yet bare it would be two fields.
    QTest::newRow("group separator") << "1,000"
                                     << "\"1,000\"";
  }
  void csvFields() {
    QFETCH(QString, nodeName);
    QFETCH(QString, field);
    fixture_t f;
    if (nodeName != f.nodes[0]->name())
      QVERIFY(f.doc.nodeModel->renameUnique(f.nodes[0], nodeName));
    viewResult v(&f.doc, 0);
    const QStringList lines = dataLines(QString::fromUtf8(v.csvText(2)), v.tables[2]);
    QCOMPARE(lines[2].left(field.size() + 1), field + QLatin1Char(','));
  }

  // Every table's records hold the texts it shows, field by field: forces,
  // reactions and displacements, amplified by the combination.
  void csvRecordsAreTheShownTexts() {
    fixture_t f;
    QVERIFY(f.doc.memberModel->renameUnique(f.members[0], QStringLiteral("M 1\u00c4")));
    viewResult v(&f.doc, 0);
    for (int n : {0, 1, 2, 3}) {
      QTableView *t = v.tables[n];
      QStringList expected;
      for (int r = 0; r < t->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->model()->columnCount(); ++c)
          if (!t->isColumnHidden(c))
            cells << t->model()->index(r, c).data().toString();
        expected << csvRecordsOf(cells);
      }
      QVERIFY2(!expected.isEmpty(), qPrintable(QString::number(n)));
      const QStringList lines = dataLines(QString::fromUtf8(v.csvText(n)), t);
      expected << QString() << QString(); // the line ends of the last record and the file
      QCOMPARE(lines.mid(2), expected);
    }
  }

  // The records follow the table as shown: its sort, without hidden rows.
  void csvFollowsTheTable() {
    fixture_t f;
    viewResult v(&f.doc, 0);
    QTableView *t = v.tables[2];
    t->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    t->setRowHidden(1, true);
    int at = 0; // column 1 among the shown columns
    for (int c = 0; c < 1; ++c)
      at += t->isColumnHidden(c) ? 0 : 1;
    QStringList expected, written;
    for (int r = 0; r < t->model()->rowCount(); ++r)
      if (!t->isRowHidden(r))
        expected << QLatin1Char('"') + t->model()->index(r, 1).data().toString() + QLatin1Char('"');
    QCOMPARE(expected.size(), 2);
    const QStringList lines = dataLines(QString::fromUtf8(v.csvText(2)), t);
    for (const QString &line : lines.mid(2, lines.size() - 4))
      written << line.split(',').value(at);
    QCOMPARE(written, expected);
  }

  // A long table is composed in blocks of rows side by side: the records
  // still follow the table's rows one for one.
  void csvOfALongTable() {
    document doc;
    groupLoadcase *lc = doc.loadcaseModel->createEntity(QStringLiteral("L1"));
    constexpr int count = 5000;
    for (int i = 0; i < count; ++i) {
      objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
      auto *d = new abstractDisplacement;
      d->node = n;
      d->offset = vector3(0.001 * (i % 7), -0.002 * (i % 13), 0);
      lc->addDisplacement(d, true);
    }
    doc.clearUndo();
    viewResult v(&doc, 0);
    QTableView *t = v.tables[2];
    t->horizontalHeader()->setSortIndicator(3, Qt::DescendingOrder);
    QStringList expected;
    for (int r = 0; r < t->model()->rowCount(); ++r) {
      QStringList fields;
      for (int c = 1; c < t->model()->columnCount(); ++c)
        if (!t->isColumnHidden(c)) {
          const QString text = t->model()->index(r, c).data().toString();
          fields << (c == 1 ? QLatin1Char('"') + text + QLatin1Char('"') : text);
        }
      expected << fields.join(QLatin1Char(','));
    }
    QCOMPARE(expected.size(), count);
    const QByteArray text = v.csvText(2);
    const QStringList lines = dataLines(QString::fromUtf8(text), t);
    QCOMPARE(lines.mid(2, count), expected);
    QCOMPARE(lines.mid(2 + count), (QStringList{QString(), QString()}));
    // Written in several pieces, which follow one another; a refused piece
    // ends the writing (the export then keeps no half-written file).
    std::vector<QByteArray> pieces;
    QVERIFY(v.writeCsv(2, [&pieces](QByteArrayView piece) {
      pieces.emplace_back(piece.toByteArray());
      return true;
    }));
    QVERIFY(pieces.size() > 3);
    QCOMPARE(std::accumulate(pieces.begin(), pieces.end(), QByteArray()), text);
    int asked = 0;
    QVERIFY(!v.writeCsv(2, [&asked](QByteArrayView) { return ++asked < 3; }));
    QCOMPARE(asked, 3);
  }

private:
  std::unique_ptr<scriptedPresenter> presenter;
};

ORMO_TEST(tst_viewResult)
#include "tst_viewresult.moc"
