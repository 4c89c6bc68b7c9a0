// Sections as a person uses them in the real main window: a new model's
// Section Type window lists the built-in regions and their series, a
// section chosen from its library menu fills the type's values, a member of
// that type seen end-on shows the I outline, and the basic generator's
// Generate gives an I-section the values of the property module.

#include "app/mainwindow.h"
#include "appshell.h"
#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "entities/sectionproperties.h"
#include "entities/vectors.h"
#include "journey.h"
#include "models/messagepresenter.h"
#include "models/modelmember.h"
#include "models/modelsection.h"
#include "models/modelsectiontype.h"
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "sections/basicgenerator.h"
#include "sections/basicgeneratorscenes.h"
#include "sections/viewsectiontype.h"
#include "views/inputwidgets.h"
#include "views/viewmember.h"
#include "views/viewnode.h"
#include "world/worldwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>

namespace {
QString shown(const QTreeWidgetItem *item) {
  return widgetComboTreeDelegate::shownText(item->text(0));
}

// The shown entries under the item (the tree's top level for null).
QStringList entriesUnder(QTreeWidget *tree, QTreeWidgetItem *item) {
  QStringList out;
  const int n = item ? item->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < n; ++i)
    out << shown(item ? item->child(i) : tree->topLevelItem(i));
  return out;
}

QTreeWidgetItem *entryUnder(QTreeWidget *tree, QTreeWidgetItem *item, const QString &text) {
  const int n = item ? item->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem *child = item ? item->child(i) : tree->topLevelItem(i);
    if (shown(child) == text)
      return child;
  }
  return nullptr;
}

// In the open drop-down tree, the entry at the path of shown texts
// ("GB/UB/UB 203x133x25") as a person reaches it by keys: the arrows to
// each level's entry, Right to open a branch, Return to choose the leaf.
bool chooseInOpenTree(QTreeWidget *tree, const QStringList &path) {
  QTreeWidgetItem *level = nullptr;
  for (int k = 0; k < path.size(); ++k) {
    QTreeWidgetItem *target = entryUnder(tree, level, path[k]);
    if (!target)
      return false;
    for (int i = 0; i < 1000 && tree->currentItem() != target; ++i) {
      const QTreeWidgetItem *at = tree->currentItem();
      const bool above = at && tree->visualItemRect(target).top() < tree->visualItemRect(at).top();
      journey::key(above ? Qt::Key_Up : Qt::Key_Down);
    }
    if (tree->currentItem() != target)
      return false;
    if (k + 1 < path.size()) {
      journey::key(Qt::Key_Right);
      if (!target->isExpanded())
        return false;
    }
    level = target;
  }
  journey::key(Qt::Key_Return);
  journey::settle();
  return true;
}

// Rolls the wheel over the view's middle, three notches at once, as a
// person zooms in.
void rollWheel(worldWidget *view) {
  // The middle pixel: the wheel zooms towards the pointer.
  const QPointF at((view->width() - 1) / 2, (view->height() - 1) / 2);
  QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 3 * 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  journey::settle();
}

const double ub[] = {0.2032, 0.1332, 0.0057, 0.0078, 0.0076}; // UB 203x133x25, m

// The generator's tab clicked, then its three-plate section: the page the
// dimensions are typed into, and the Generate button.
basicGeneratorView *openThreePlates(viewSectionType *types, QPushButton *&generate) {
  QTabBar *tabs = types->tabs()->tabBar();
  journey::click(tabs, tabs->tabRect(1).center());
  if (types->tabs()->currentIndex() != 1)
    return nullptr;
  basicGeneratorWidget *generator = types->basicGenerator();
  QPushButton *threePlates = nullptr;
  for (QPushButton *b : generator->findChildren<QPushButton *>()) {
    if (b->toolTip() == QStringLiteral("Create a three-plate open section"))
      threePlates = b;
    if (b->text() == QStringLiteral("Generate"))
      generate = b;
  }
  if (!threePlates)
    return nullptr;
  journey::click(threePlates, threePlates->rect().center());
  return generator->view;
}
} // namespace

class tst_journeySections : public QObject {
  Q_OBJECT
private slots:
  void librarySectionSeenAndGenerated() {
    journeyStart start(QStringLiteral("beam.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;

    // Two nodes and a beam between them, its depth along Y.
    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::typeItems(nodes->nameField()->lineEdit(),
                       {{"N1", "0", "0", "0"}, {"N2", "2", "0", "0"}});

    // The section type: its library menu lists the regions and their
    // series; the beam is chosen by keys.
    auto *types = journey::openByMenu<viewSectionType>(main, QStringLiteral("Edit"),
                                                       QStringLiteral("Section types..."));
    QVERIFY(types);
    journey::type(QStringLiteral("Beam"));
    journey::tab();
    QComboBox *library = types->libraryField();
    QTreeWidget *tree = types->libraryTree();
    journey::click(library, library->rect().center());
    QTRY_VERIFY(tree->isVisible());
    const struct {
      const char *region;
      QStringList series;
    } regions[] = {
        {"GB", {"CHS", "L", "PFC", "RHS", "SHS", "UB", "UC"}},
        {"EU", {"CHS", "HEA", "HEB", "HEM", "IPE", "IPN", "L", "RHS", "SHS", "UPN"}},
        {"US", {"HP", "HSS", "W"}},
        {"CA", {"HSS", "W"}},
        {"AU", {"CHS", "UB", "UC"}},
        {"SA", {"CHS", "H", "I", "PFC"}},
        {"JP", {"H medium", "H narrow", "H wide", "L", "STK"}},
        {"RU", {"Б", "К", "Труба", "Уголок", "Ш"}},
    };
    for (const auto &r : regions) {
      QTreeWidgetItem *region = entryUnder(tree, nullptr, QString::fromUtf8(r.region));
      QVERIFY2(region, r.region);
      QStringList series = entriesUnder(tree, region);
      series.sort();
      QStringList expected = r.series;
      expected.sort();
      QCOMPARE(series, expected);
    }
    QVERIFY(chooseInOpenTree(tree, {"GB", "UB", "UB 203x133x25"}));
    QVERIFY(!tree->isVisible());
    QCOMPARE(library->currentText(), QStringLiteral("GB-UB: UB 203x133x25"));

    // The fourteen values are the library's, made by the property module
    // from the beam's dimensions; the window shows them.
    absSecType *beam = types->currentType();
    QVERIFY(beam && beam->section);
    QCOMPARE(beam->name(), QStringLiteral("Beam"));
    sectionProperties::output_t made;
    QVERIFY(sectionProperties::compute(
        sectionProperties::iSection(ub[0], ub[1], ub[2], ub[3], ub[4]), made));
    // The ratios: depth to flange, width to web.
    const double module[absSection::valueCount] = {
        made.Ixx, made.Iyy,    made.J,   made.area,     made.depth,    made.width, made.Zxx,
        made.Zyy, made.flange, made.web, ub[0] / ub[3], ub[1] / ub[2], made.Sxx,   made.Syy};
    for (int i = 0; i < absSection::valueCount; ++i) {
      const double value = beam->values[absSecType::valueIxx + i];
      QCOMPARE(value, beam->section->value(i));
      QVERIFY2(std::abs(value - module[i]) <= 1e-4 * std::abs(module[i]),
               qPrintable(QString::number(i)));
    }
    // Shown in cm4 and cm2, five figures.
    QVERIFY(std::abs(types->field(4)->text().toDouble() - made.Ixx * 1e8) <= 1e-4 * made.Ixx * 1e8);
    QVERIFY(std::abs(types->field(7)->text().toDouble() - made.area * 1e4) <=
            1e-4 * made.area * 1e4);
    QCOMPARE(types->materialField()->currentText(), QStringLiteral("GB: S355"));
    QCOMPARE(types->shapeField()->currentText(), QStringLiteral("I-section"));

    // The member of that type, its depth along Y.
    auto *members =
        journey::openByMenu<viewMember>(main, QStringLiteral("Edit"), QStringLiteral("Members..."));
    QVERIFY(members);
    journey::typeItems(members->nameField()->lineEdit(), {{"M1", "N1", "N2", "Y", "Beam"}});
    journey::settle();
    QVERIFY(journey::tableRows(main->doc).contains(
        QStringLiteral("Member: M1 | N1 | N2 | Y |  |  |  | Beam | Structure[2] |  | ")));

    worldWidget *view = main->currentWorldWidget();
    QVERIFY(view);
    QVERIFY(journey::waitForRest(view));
    // The member brought to the middle of the view by its window, looked
    // at along its length by the side view (a double click on the triad's
    // "Z"), and the wheel rolled until its end is near: N2's end, at x = 2,
    // since the side view looks from +X.
    journey::focusField(members->nameField()->lineEdit());
    journey::type(QStringLiteral("M1"));
    journey::key(Qt::Key_Return);
    journey::settle();
    QPushButton *where = nullptr;
    for (QPushButton *b : members->findChildren<QPushButton *>())
      if (b->toolTip() == QStringLiteral("Find this item in the structure view"))
        where = b;
    QVERIFY(where);
    journey::click(where, where->rect().center());
    QVERIFY(journey::waitForRest(view));
    const QPoint label = view->triadLabelPoints()[2]; // "Z"
    journey::click(view, label);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, label);
    QVERIFY(journey::waitForRest(view));
    const double end = 2, depth = ub[0], width = ub[1], flange = ub[3];
    const auto shownDepth = [view, end, depth] {
      return journey::pointOf(view, vector3(end, -depth / 2, 0)).y() -
             journey::pointOf(view, vector3(end, depth / 2, 0)).y();
    };
    for (int i = 0; i < 40 && shownDepth() < 80; ++i)
      rollWheel(view);
    QVERIFY(shownDepth() >= 80);
    QVERIFY(journey::waitForRest(view));

    // Its end: flanges across the width and the web between, with the
    // background beside the web (depth along Y, width along Z).
    const QImage seen = journey::grabView(view);
    const auto member = [&seen](const QPoint &at) {
      // Any pixel of the member's warm colour near the point.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const QRgb c = seen.pixel(at + QPoint(dx, dy));
          if (qRed(c) > qBlue(c) + 30)
            return true;
        }
      return false;
    };
    const double inFlange = depth / 2 - flange / 2, nearWeb = depth / 10;
    const struct {
      double y, z;
      bool drawn;
    } across[] = {
        {inFlange, 0, true},
        {inFlange, 0.4 * width, true},
        {inFlange, -0.4 * width, true},
        {-inFlange, 0, true},
        {-inFlange, 0.4 * width, true},
        {-inFlange, -0.4 * width, true},
        {nearWeb, 0, true},
        {-nearWeb, 0, true},
        {nearWeb, width / 4, false},
        {nearWeb, -width / 4, false},
        {-nearWeb, width / 4, false},
        {-nearWeb, -width / 4, false},
        {inFlange, 0.7 * width, false},
        {-inFlange, -0.7 * width, false},
        {0.65 * depth, 0, false},
        {-0.65 * depth, 0, false},
    };
    for (const auto &p : across)
      QVERIFY2(member(journey::pointOf(view, vector3(end, p.y, p.z))) == p.drawn,
               qPrintable(QStringLiteral("y %1 z %2").arg(p.y).arg(p.z)));

    // A plate girder by the basic generator: a new type, the three-plate
    // page, its eight dimensions typed, Generate.
    QVERIFY(journey::activate(types));
    journey::focusField(types->nameField()->lineEdit());
    // A new name over the shown one, and "Create" answered.
    journey::key(Qt::Key_A, Qt::ControlModifier);
    journey::type(QStringLiteral("Girder"));
    start.presenter.answers = {messagePresenter::answerYes};
    journey::tab();
    QCOMPARE(start.presenter.shown.size(), 1);
    QVERIFY(start.presenter.shown[0].text.startsWith(
        QStringLiteral("The name 'Girder' does not exist.")));
    QCOMPARE(types->nameField()->currentText(), QStringLiteral("Girder"));
    QPushButton *generate = nullptr;
    basicGeneratorView *page = openThreePlates(types, generate);
    QVERIFY(page && generate);
    QCOMPARE(page->shownScene(), static_cast<basicGeneratorScene *>(page->sceneUB));
    journey::click(page->viewport(),
                   page->mapFromScene(page->sceneUB->fields[0]->sceneBoundingRect().center()));
    for (const char *v : {"200", "12", "400", "8", "200", "12", "100", "100"})
      journey::fill(QString::fromLatin1(v));
    journey::click(generate, generate->rect().center());
    journey::settle();

    absSecType *girder = types->currentType();
    QVERIFY(girder && girder != beam);
    QCOMPARE(girder->name(), QStringLiteral("Girder"));
    QCOMPARE(girder->generator.kind, int(absSecType::generator_t::kindOpen));
    QCOMPARE(types->shapeField()->currentText(), QStringLiteral("I-section"));
    sectionPropertyModule own;
    sectionProperties::output_t expected;
    QVERIFY(own.generateOpenSection(expected, 0.2, 0.012, 0.4, 0.008, 0.2, 0.012, 0.1, 0.1));
    const double given[] = {expected.Ixx,    expected.Iyy,   expected.J,   expected.area,
                            expected.depth,  expected.width, expected.Zxx, expected.Zyy,
                            expected.flange, expected.web};
    for (int i = 0; i < 10; ++i) {
      const double value = girder->values[absSecType::valueIxx + i];
      QVERIFY2(std::abs(value - given[i]) <= 1e-4 * std::abs(given[i]),
               qPrintable(QString::number(i)));
    }
    // The module's Ixx is the plates' own.
    const double plates = (0.2 * std::pow(0.4, 3) - 0.192 * std::pow(0.376, 3)) / 12;
    QVERIFY(std::abs(girder->values[absSecType::valueIxx] - plates) <= 1e-4 * plates);
    QVERIFY(std::abs(types->field(4)->text().toDouble() - plates * 1e8) <= 1e-4 * plates * 1e8);
    QCOMPARE(start.presenter.shown.size(), 1);
    main->doc->modified = false;
  }

  // The basic generator by keys alone, as a person fills a form: Tab into
  // each dimension (its text selected, so the digits typed replace it),
  // Generate. Then dimensions that make no section: refused with a
  // message, the type left as it was.
  void generatorTypedByKeys() {
    journeyStart start(QStringLiteral("girder.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    auto *types = journey::openByMenu<viewSectionType>(main, QStringLiteral("Edit"),
                                                       QStringLiteral("Section types..."));
    QVERIFY(types);
    journey::type(QStringLiteral("Girder"));
    journey::tab();
    absSecType *girder = types->currentType();
    QVERIFY(girder);
    QCOMPARE(girder->name(), QStringLiteral("Girder"));

    QPushButton *generate = nullptr;
    basicGeneratorView *page = openThreePlates(types, generate);
    QVERIFY(page && generate);
    basicGeneratorScene *scene = page->sceneUB;
    QCOMPARE(page->shownScene(), scene);
    const QStringList typed{"300", "15", "600", "10", "250", "20", "150", "125"};
    for (int i = 0; i < typed.size(); ++i) {
      journey::tab();
      QVERIFY2(page->hasFocus() && scene->focusItem() == scene->fields[std::size_t(i)],
               qPrintable(QString::number(i)));
      const QLineEdit *edit = scene->fields[std::size_t(i)]->lineEdit;
      QCOMPARE(edit->text(), QStringLiteral("0.0"));
      QCOMPARE(edit->selectedText(), edit->text());
      journey::type(typed[i]);
      QCOMPARE(edit->text(), typed[i]);
    }
    journey::click(generate, generate->rect().center());
    journey::settle();

    QCOMPARE(start.presenter.shown.size(), 0);
    QCOMPARE(types->currentType(), girder);
    QCOMPARE(girder->generator.kind, int(absSecType::generator_t::kindOpen));
    QCOMPARE(types->shapeField()->currentText(), QStringLiteral("I-section"));
    const double given[] = {0.3, 0.015, 0.6, 0.01, 0.25, 0.02, 0.15, 0.125};
    for (int i = 0; i < 8; ++i)
      QCOMPARE(girder->generator.params[i], given[i]);
    sectionPropertyModule own;
    sectionProperties::output_t expected;
    QVERIFY(own.generateOpenSection(expected, 0.3, 0.015, 0.6, 0.01, 0.25, 0.02, 0.15, 0.125));
    QVERIFY(std::abs(girder->values[absSecType::valueDepth] - 0.6) <= 1e-9);
    const double values[] = {expected.Ixx,    expected.Iyy,   expected.J,   expected.area,
                             expected.depth,  expected.width, expected.Zxx, expected.Zyy,
                             expected.flange, expected.web};
    for (int i = 0; i < 10; ++i)
      QVERIFY2(std::abs(girder->values[absSecType::valueIxx + i] - values[i]) <=
                   1e-4 * std::abs(values[i]),
               qPrintable(QString::number(i)));
    // Depth and width as the window shows them, in millimetres.
    QCOMPARE(types->field(8)->text().toDouble(), 600.0);
    QCOMPARE(types->field(9)->text().toDouble(), 300.0);

    // A total depth less than the two flanges: refused, nothing changed.
    double before[absSecType::valueCount];
    std::copy(std::begin(girder->values), std::end(girder->values), std::begin(before));
    const absSecType::generator_t recordBefore = girder->generator;
    journey::tab(3); // the first dimensions again, then the depth
    QCOMPARE(scene->focusItem(), scene->fields[2]);
    journey::type(QStringLiteral("30"));
    journey::click(generate, generate->rect().center());
    journey::settle();
    QCOMPARE(start.presenter.texts(),
             QStringList{"These dimensions make no section. Top and bottom flange thicknesses "
                         "together must be less than the total depth."});
    QCOMPARE(types->currentType(), girder);
    for (int i = 0; i < absSecType::valueCount; ++i)
      QCOMPARE(girder->values[i], before[i]);
    QCOMPARE(girder->generator.kind, recordBefore.kind);
    for (int i = 0; i < absSecType::generator_t::paramCount; ++i)
      QCOMPARE(girder->generator.params[i], recordBefore.params[i]);
    QCOMPARE(types->field(8)->text().toDouble(), 600.0);
    main->doc->modified = false;
  }

  // A box from the office's own library, chosen in the Section Type
  // window and given to a member; the model saved, opened on a machine
  // without that library and saved there, then opened where the library
  // is: the type is bound to the library's box and steel again, with every
  // value it had. Where the library is missing, one box says so, and the
  // window shows the box and the steel by their names.
  void userLibraryMissingOnAnotherMachine() {
    journeyStart start(QStringLiteral("office.ormo"));
    QVERIFY(start.main);
    mainWindow *main = start.main;
    const QString libraries = start.files.filePath(QStringLiteral("libraries/"));
    const QString noLibraries = start.files.filePath(QStringLiteral("elsewhere/"));
    QVERIFY(QDir().mkpath(libraries) && QDir().mkpath(noLibraries));
    {
      QFile library(libraries + QStringLiteral("office.lib.ormo"));
      QVERIFY(library.open(QIODevice::WriteOnly));
      library.write("<ormo version=\"0.20\">\n"
                    "<Material name=\"Office: S355\">\n\t<params>E=2.1e+11, G=8.1e+10, "
                    "density=7850, alpha=1.2e-05, Py=3.55e+08</params>\n</Material>\n"
                    "<Section name=\"Office-Boxes: B1\">\n\t<material>Office: S355</material>\n"
                    "\t<params>Ixx=2.6e-05, Iyy=8.7e-06, J=2.3e-05, area=0.0054, dX=0.2, dY=0.1, "
                    "Zxx=0.00026, Zyy=0.00017, flange=0.01, web=0.008, D_t=20, B_t=10, "
                    "Sxx=0.00033, Syy=0.0002</params>\n</Section>\n</ormo>\n");
    }
    main->doc->libraryFolder = libraries;
    QVERIFY(journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("New")));
    QVERIFY(main->doc->sectionModel->findByName(QStringLiteral("Office-Boxes: B1")));

    auto *nodes =
        journey::openByMenu<viewNode>(main, QStringLiteral("Edit"), QStringLiteral("Nodes..."));
    QVERIFY(nodes);
    journey::typeItems(nodes->nameField()->lineEdit(),
                       {{"N1", "0", "0", "0"}, {"N2", "3", "0", "0"}});
    auto *types = journey::openByMenu<viewSectionType>(main, QStringLiteral("Edit"),
                                                       QStringLiteral("Section types..."));
    QVERIFY(types);
    journey::type(QStringLiteral("Box"));
    journey::tab();
    QComboBox *library = types->libraryField();
    journey::click(library, library->rect().center());
    QTRY_VERIFY(types->libraryTree()->isVisible());
    QVERIFY(chooseInOpenTree(types->libraryTree(), {"Office", "Boxes", "B1"}));
    QCOMPARE(library->currentText(), QStringLiteral("Office-Boxes: B1"));
    QCOMPARE(types->materialField()->currentText(), QStringLiteral("Office: S355"));
    auto *members =
        journey::openByMenu<viewMember>(main, QStringLiteral("Edit"), QStringLiteral("Members..."));
    QVERIFY(members);
    journey::typeItems(members->nameField()->lineEdit(), {{"M1", "N1", "N2", "Y", "Box"}});
    journey::settle();
    absSecType *box =
        static_cast<absSecType *>(main->doc->sectionTypeModel->findByName(QStringLiteral("Box")));
    QVERIFY(box && box->section);
    const std::vector<double> values(std::begin(box->values), std::end(box->values));
    QCOMPARE(values[absSecType::valueSxx], 3.3e-4);
    QCOMPARE(values[absSecType::valueFlange], 0.01);
    QVERIFY2(start.presenter.shown.isEmpty(), qPrintable(start.presenter.texts().join('\n')));

    QString next = start.path;
    main->chooseFileName = [&next](mainWindow::fileDialog_t, const QString &, const QString &,
                                   const QString &) { return next; };
    auto saveAs = [&](const QString &name) {
      next = start.files.filePath(name);
      return journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Save As..."));
    };
    auto open = [&](const QString &name, const QString &folder) {
      main->doc->libraryFolder = folder;
      next = start.files.filePath(name);
      const bool chosen =
          journey::chooseMenu(main, QStringLiteral("File"), QStringLiteral("Open..."));
      journey::settle();
      return chosen;
    };
    // The type as it was: linked to the box and its steel by name, every
    // value the same, and the member of it.
    auto asSaved = [&] {
      auto *t =
          static_cast<absSecType *>(main->doc->sectionTypeModel->findByName(QStringLiteral("Box")));
      auto *m = static_cast<objMember *>(main->doc->memberModel->findByName(QStringLiteral("M1")));
      if (!t || !t->section || !t->material || !m || m->sectionType != t)
        return false;
      if (t->section->name() != QLatin1String("Office-Boxes: B1") ||
          t->material->name() != QLatin1String("Office: S355"))
        return false;
      for (int i = 0; i < absSecType::valueCount; ++i)
        if (t->values[i] != values[std::size_t(i)])
          return false;
      return true;
    };
    QVERIFY(saveAs(QStringLiteral("lib1.ormo")));

    QVERIFY(open(QStringLiteral("lib1.ormo"), noLibraries));
    QVERIFY(asSaved());
    QCOMPARE(start.presenter.shown.size(), 1);
    const QString remark = start.presenter.shown.first().text;
    QVERIFY2(remark.contains(QLatin1String("not present")) &&
                 remark.contains(QLatin1String("Office-Boxes: B1")) &&
                 remark.contains(QLatin1String("Office: S355")),
             qPrintable(remark));
    types = journey::openByMenu<viewSectionType>(main, QStringLiteral("Edit"),
                                                 QStringLiteral("Section types..."));
    QVERIFY(types);
    journey::focusField(types->nameField()->lineEdit());
    journey::type(QStringLiteral("Box"));
    journey::key(Qt::Key_Return);
    journey::settle();
    QCOMPARE(types->currentType(), main->doc->sectionTypeModel->findByName(QStringLiteral("Box")));
    QCOMPARE(types->libraryField()->currentText(), QStringLiteral("Office-Boxes: B1"));
    QCOMPARE(types->materialField()->currentText(), QStringLiteral("Office: S355"));
    QVERIFY(journey::activate(main));
    QVERIFY(saveAs(QStringLiteral("lib2.ormo")));

    QVERIFY(open(QStringLiteral("lib2.ormo"), libraries));
    QVERIFY(asSaved());
    auto *t =
        static_cast<absSecType *>(main->doc->sectionTypeModel->findByName(QStringLiteral("Box")));
    QVERIFY(main->doc->librariesRead.contains(libraries + QStringLiteral("office.lib.ormo")));
    QCOMPARE(static_cast<abstractEntity *>(t->section),
             main->doc->sectionModel->findByName(QStringLiteral("Office-Boxes: B1")));
    QCOMPARE(start.presenter.shown.size(), 1);
    main->doc->modified = false;
  }
};

ORMO_TEST(tst_journeySections)
#include "tst_journeysections.moc"
