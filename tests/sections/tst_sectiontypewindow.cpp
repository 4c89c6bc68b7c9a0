// The section-type window: locks that follow a library section or a
// generator, the keep question for an unsaved drawing, "Copy from", both
// generator tabs reaching the driver, Apply/Unapply/Select/Deselect in one
// undo step, clicks from the 3D view and the drag icon's name.
#include "ormotest.h"
#include "asg_fixture.h"
#include "scriptedpresenter.h"
#include "fakeanalysismodule.h"
#include "journey.h"

#include "document/analysisthread.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absmaterial.h"
#include "entities/absreport.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "fileformat/modelreader.h"
#include "fileformat/modelwriter.h"
#include "fileformat/propertyelements.h"
#include "fileformat/xmlhandler.h"
#include "model_sampler.h"
#include "models/modelasg.h"
#include "models/modelmaterial.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"
#include "sections/advancedgenerator.h"
#include "sections/advancedgeneratorscene.h"
#include "sections/basicgenerator.h"
#include "sections/viewsectiontype.h"
#include "views/draggablewidget.h"
#include "views/inputwidgets.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

using namespace asg;
using answer_t = messagePresenter::answer_t;

namespace {
// Nested inked circles whose whole mesh takes many seconds of a core, and
// the bound within which a stopped mesher's thread is idle: generous for
// a stop that ends it within moments, far below that whole mesh.
const int manyCircles = 300;
const int meshingEndMs = 5000;
const QString keepText = QStringLiteral(
    "The cross-section has been modified but not generated. Do you wish to keep the changes?");
const QString regenerate =
    QStringLiteral("The cross-section must be regenerated before the next analysis.");
const QString copyQuestion = QStringLiteral(
    "This action will replace the current cross-section geometry. Do you wish to do this?");
const QString libraryName = QStringLiteral("UK-UB:203x133x25");

struct fixture_t {
  document doc;
  absMaterial *steel = nullptr;
  absSection *library = nullptr;
  absSecType *beam = nullptr;
  absSecType *column = nullptr;

  fixture_t() {
    steel = doc.materialModel->createEntity(QStringLiteral("steel"));
    steel->E = 2.05e11;
    absSectionShape *shape = doc.sectionShapeModel->createEntity(QStringLiteral("I"));
    library = doc.sectionModel->createEntity(libraryName);
    library->link->flags = QStringLiteral("L");
    library->Ixx = 2.34e-5;
    library->area = 3.2e-3;
    library->setMaterial(steel);
    library->setShape(shape);
    beam = doc.sectionTypeModel->createEntity(QStringLiteral("beam"));
    column = doc.sectionTypeModel->createEntity(QStringLiteral("column"));
    for (absSecType *t : {beam, column}) {
      t->setIxx(1.5e-5);
      t->setArea(2.5e-3);
      t->setDepth(0.2);
    }
  }

  std::unique_ptr<viewSectionType> open(const QString &name = QStringLiteral("beam")) {
    return openWindow(doc, name);
  }

  static std::unique_ptr<viewSectionType> openWindow(document &doc, const QString &name) {
    std::unique_ptr<viewSectionType> w(new viewSectionType(&doc, nullptr));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    w->slot_setCurrentIndex(name);
    return w;
  }
};

QByteArray savedText(document &doc) {
  entityUpdater().flushPendingUpdates();
  return composeModelText(*documentElementKinds(&doc), defaultFlagsFilter(), doc.resultsExist);
}

// What a Generate stopped partway changed where it should change nothing:
// a message, a wait cursor left, the saved text, the types, the mark or
// the undo list.
QStringList changedByStoppedGenerate(const scriptedPresenter &presenter, document &doc,
                                     const QByteArray &before, int types) {
  QStringList changed;
  if (!presenter.texts().isEmpty())
    changed << QStringLiteral("told: ") + presenter.texts().join('|');
  if (presenter.cursorDepth != 0)
    changed << QStringLiteral("wait cursor depth %1").arg(presenter.cursorDepth);
  if (savedText(doc) != before)
    changed << QStringLiteral("the saved text");
  if (doc.sectionTypeModel->count() != types)
    changed
        << QStringLiteral("%1 types where %2 were").arg(doc.sectionTypeModel->count()).arg(types);
  if (doc.modified)
    changed << QStringLiteral("marked modified");
  if (doc.canUndo())
    changed << QStringLiteral("a step to undo");
  return changed;
}

// The model of every kind holding stored results of a loadcase and a
// combination, read as a file gives it, with a type "kept" of values of its
// own (Ixx 100, Iyy 200, J 300 cm4, A 40 cm2) used by member m2 beside
// "beam", linked to a library section; nothing to undo.
void loadModelWithResults(document &doc) {
  document maker;
  fillEveryKind(maker);
  absSecType *kept = maker.sectionTypeModel->createEntity(QStringLiteral("kept"));
  kept->setIxx(100e-8);
  kept->setIyy(200e-8);
  kept->setJ(300e-8);
  kept->setArea(40e-4);
  static_cast<objMember *>(maker.memberModel->findByName(QStringLiteral("m2")))
      ->setSectionType(kept);
  addSampleResults(maker);
  QByteArray text = savedText(maker);
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  QVERIFY(doc.loadFile(&buffer, true));
  entityUpdater().flushPendingUpdates();
  doc.clearUndo();
  QVERIFY(doc.resultsExist && !doc.modified);
}

// The Generator tab's record of a rectangular hollow section, in metres.
absSecType::generator_t hollowRectangle(double b, double d, double t1, double t2) {
  absSecType::generator_t g;
  g.kind = absSecType::generator_t::kindRectangular;
  g.params[8] = b;
  g.params[9] = d;
  g.params[10] = t1;
  g.params[11] = t2;
  return g;
}

// The Generator tab given the record, then its Generate button clicked.
void generateOnGeneratorTab(viewSectionType *w, const absSecType::generator_t &g) {
  w->basicGenerator()->view->setGenerator(g);
  for (QPushButton *b : w->basicGenerator()->findChildren<QPushButton *>())
    if (b->text() == QStringLiteral("Generate"))
      QTest::mouseClick(b, Qt::LeftButton);
}

// The same circle inked twice, once turning each way: the odd-even rule
// leaves nothing.
QString sameCircleTwice() {
  return drawing({element("C", {point(0, 0), point(0, 0, "5")}),
                  element("C", {point(0, 0), point(0, 0, "-5")}), element("K", {ref(0)}),
                  element("K", {ref(1)})});
}

QString rectangleDrawing(double w, double h) {
  return drawing({element("K", {point(0, 0), point(w, 0), point(w, h), point(0, h)})});
}

// The text a scene gives for a drawing once it has been read.
QString normalised(const QString &text) {
  advancedGeneratorScene scene(nullptr);
  scene.loadState(text);
  return scene.stateText();
}

QList<bool> geometricFieldsEnabled(viewSectionType *w) {
  QList<bool> on;
  for (int k = 4; k < 12; ++k)
    on << w->field(k)->isEnabled();
  return on;
}
const QList<bool> allOn(8, true), allOff(8, false);
} // namespace

class tst_sectionTypeWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void titleTabsAndMenu();
  void shapeNamesShownWhole();
  void librarySectionLocks();
  void libraryChoiceStaysShown();
  void builtInLibraryChoice();
  void newNameByTabStaysOnTheNewType_data();
  void newNameByTabStaysOnTheNewType();
  void generatedTypeKeepsItsTab();
  void keepQuestion_data();
  void keepQuestion();
  void keepOnNewCreatesType();
  void copyFrom();
  void generateFromEitherTab();
  void failedGenerationKeepsKind_data();
  void failedGenerationKeepsKind();
  void failedBasicGenerationChangesNothing_data();
  void failedBasicGenerationChangesNothing();
  void ownModuleGenerates();
  void generatedShapeIsDrawn_data();
  void generatedShapeIsDrawn();
  void crossingBoundariesChangeNothing();
  void failedGenerationKeepsTheFile_data();
  void failedGenerationKeepsTheFile();
  void stoppedGenerationChangesNothing_data();
  void stoppedGenerationChangesNothing();
  void leavingStopsGeneration_data();
  void leavingStopsGeneration();
  void unmeshableDrawingChangesNothing_data();
  void unmeshableDrawingChangesNothing();
  void undoneGenerationGivesResultsBack_data();
  void undoneGenerationGivesResultsBack();
  void generationIsOneUndoStep_data();
  void generationIsOneUndoStep();
  void undoneGenerationShown_data();
  void undoneGenerationShown();
  void applyAndUnapplyInOneUndo();
  void selectDeselectAndState();
  void clickedMember();
  void dragIconName();
};

void tst_sectionTypeWindow::titleTabsAndMenu() {
  fixture_t f;
  f.doc.fileTitle = QStringLiteral("frame.ormo");
  auto w = f.open();
  QCOMPARE(w->windowTitle(), QStringLiteral("Section Type (frame.ormo) - ORMO"));
  QCOMPARE(w->settingsGroup(), QStringLiteral("sectiontype"));
  QCOMPARE(w->tabs()->count(), 3);
  QCOMPARE(w->tabs()->tabText(0), QStringLiteral("Geometrical properties"));
  QCOMPARE(w->tabs()->tabText(1), QStringLiteral("Generator"));
  QCOMPARE(w->tabs()->tabText(2), QStringLiteral("Advanced"));
  QCOMPARE(w->field(4)->toolTip(), QStringLiteral("Area moment of inertia (major axis)"));
  QCOMPARE(w->orientationField()->count(), 4);
  QCOMPARE(w->orientationField()->itemText(3), QStringLiteral("Flip-XY"));
  // Field k shows column table[k] + 1: Ixx (property 5) in column 6.
  QCOMPARE(viewSectionType::fieldColumn(4), 6);
  QCOMPARE(w->field(4)->text().toDouble(), 1500.0); // cm^4
  QCOMPARE(w->massField()->text(), f.doc.sectionTypeModel->index(0, 20).data().toString());
  QStringList items;
  for (QAction *a : w->selectionSubmenu()->actions())
    items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  QCOMPARE(items, (QStringList{"Select", "Deselect", "-", "Apply", "Unapply"}));
  QCOMPARE(w->selectionSubmenu()->title(), QStringLiteral("Selection"));
  // The advanced panel carries the template choice and both buttons.
  QVERIFY(w->advancedGenerator()->generateButton && w->advancedGenerator()->resetButton);
}

// The Shape combo is as wide as its longest name, even in the window at
// its smallest: no name is cut short.
void tst_sectionTypeWindow::shapeNamesShownWhole() {
  fixture_t f;
  for (const char *name : {"Rectangular hollow", "Circular hollow", "I-section"})
    f.doc.sectionShapeModel->createEntity(QString::fromLatin1(name));
  auto w = f.open();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QComboBox *shape = w->shapeField();
  shape->setCurrentIndex(shape->findText(QStringLiteral("Rectangular hollow")));
  QVERIFY(shape->currentIndex() >= 0);
  for (const QSize size : {w->size(), QSize(1, 1)}) {
    w->resize(size);
    QApplication::processEvents();
    QStyleOptionComboBox option;
    option.initFrom(shape);
    option.rect = shape->rect();
    const QRect text = shape->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, shape);
    for (int i = 0; i < shape->count(); ++i)
      QVERIFY2(shape->fontMetrics().horizontalAdvance(shape->itemText(i)) <= text.width(),
               qPrintable(QStringLiteral("%1 in %2 px").arg(shape->itemText(i)).arg(text.width())));
  }
}

void tst_sectionTypeWindow::librarySectionLocks() {
  fixture_t f;
  f.beam->generator.kind = absSecType::generator_t::kindOpen;
  auto w = f.open();
  QCOMPARE(geometricFieldsEnabled(w.get()), allOff); // generated
  QVERIFY(w->shapeField()->isEnabled());
  QVERIFY(w->tabs()->isTabEnabled(1) && w->tabs()->isTabEnabled(2));
  w->tabs()->setCurrentIndex(1);

  // Choosing a library section: kind None first, then the link, whose
  // material and shape follow.
  emit w->libraryField()->textActivated(libraryName);
  QCOMPARE(f.beam->generator.kind, 0);
  QCOMPARE(f.beam->section, f.library);
  QCOMPARE(f.beam->material, f.steel);
  QCOMPARE(f.beam->values[absSecType::valueIxx], 2.34e-5);
  QCOMPARE(geometricFieldsEnabled(w.get()), allOff);
  QVERIFY(!w->shapeField()->isEnabled());
  QVERIFY(!w->tabs()->isTabEnabled(1) && !w->tabs()->isTabEnabled(2));
  QCOMPARE(w->tabs()->currentIndex(), 0);
  QVERIFY(w->libraryField()->currentIndex() >= 0);
  for (int k = 0; k < 4; ++k)
    QVERIFY(!w->field(k)->isEnabled()); // the material's values

  // "<none>" clears the link and frees the fields again.
  emit w->libraryField()->textActivated(QStringLiteral("<none>"));
  QVERIFY(!f.beam->section);
  QCOMPARE(geometricFieldsEnabled(w.get()), allOn);
  QVERIFY(w->shapeField()->isEnabled());
  QVERIFY(w->tabs()->isTabEnabled(1) && w->tabs()->isTabEnabled(2));
  QCOMPARE(w->libraryField()->currentIndex(), -1);
}

// The library list keeps showing the chosen section once the document has
// handled the change (which rebuilds the tree), and again when the window
// comes back to the type.
void tst_sectionTypeWindow::libraryChoiceStaysShown() {
  fixture_t f;
  auto w = f.open();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  emit w->libraryField()->textActivated(libraryName);
  QCOMPARE(f.beam->section, f.library);
  QCOMPARE(w->libraryField()->currentText(), libraryName);
  QTest::qWait(300); // the model update
  QCOMPARE(w->libraryField()->currentText(), libraryName);
  w->slot_setCurrentIndex(QStringLiteral("column"));
  QCOMPARE(w->libraryField()->currentIndex(), -1);
  w->slot_setCurrentIndex(QStringLiteral("beam"));
  QCOMPARE(w->libraryField()->currentText(), libraryName);
  // A section whose label has one part sits right under it, with no
  // "<unnamed>" level between.
  absSection *special = f.doc.sectionModel->createEntity(QStringLiteral("Special: Link"));
  special->link->flags = QStringLiteral("L");
  QTest::qWait(300);
  QCOMPARE(w->libraryField()->currentText(), libraryName);
  QTreeWidgetItem *leaf = w->libraryTree()->findItem(QStringLiteral("Special: Link"), 0);
  QVERIFY(leaf && leaf->parent());
  QCOMPARE(leaf->parent()->text(0), QStringLiteral("Special"));
  QVERIFY(!leaf->parent()->parent());
  emit w->libraryField()->textActivated(QStringLiteral("Special: Link"));
  QTest::qWait(300);
  QCOMPARE(w->libraryField()->currentText(), QStringLiteral("Special: Link"));
}

// In a new model the library list offers the regions and their series;
// choosing a built-in section fills the values, the region's steel and the
// drawing shape of its kind.
void tst_sectionTypeWindow::builtInLibraryChoice() {
  document doc;
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("rafter"));
  std::unique_ptr<viewSectionType> w(new viewSectionType(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("rafter"));
  QStringList regions;
  for (int i = 0; i < w->libraryTree()->topLevelItemCount(); ++i)
    regions << w->libraryTree()->topLevelItem(i)->text(0);
  for (const char *region : {"GB", "EU", "US", "CA", "AU", "SA", "JP", "RU"})
    QVERIFY2(regions.contains(QLatin1String(region)), region);
  QTreeWidgetItem *ub = w->libraryTree()->findItem(QStringLiteral("GB-UB: UB 203x133x25"), 0);
  QVERIFY(ub && ub->parent() && ub->parent()->parent());
  QCOMPARE(ub->parent()->text(0), QStringLiteral("UB"));
  QCOMPARE(ub->parent()->parent()->text(0), QStringLiteral("GB"));

  emit w->libraryField()->textActivated(QStringLiteral("GB-UB: UB 203x133x25"));
  QTest::qWait(300);
  QVERIFY(type->section);
  QCOMPARE(w->libraryField()->currentText(), QStringLiteral("GB-UB: UB 203x133x25"));
  QVERIFY(std::abs(w->field(4)->text().toDouble() - 2340) < 23);   // Ixx, cm^4
  QVERIFY(std::abs(w->field(7)->text().toDouble() - 32.0) < 0.32); // area, cm^2
  QCOMPARE(w->materialField()->currentText(), QStringLiteral("GB: S355"));
  QCOMPARE(type->shape->name(), QStringLiteral("I-section"));
}

// A new name typed over a type whose material, or library section, locks
// fields after the name, Tab, and "Create": the window shows the type made,
// with the focus in one of its fields.
void tst_sectionTypeWindow::newNameByTabStaysOnTheNewType_data() {
  QTest::addColumn<bool>("library");
  QTest::newRow("material") << false;
  QTest::newRow("library section") << true;
}

void tst_sectionTypeWindow::newNameByTabStaysOnTheNewType() {
  QFETCH(bool, library);
  fixture_t f;
  if (library)
    f.beam->setSection(f.library);
  else
    f.beam->setMaterial(f.steel);
  auto w = f.open();
  QVERIFY(journey::activate(w.get()));
  QVERIFY(!w->field(0)->isEnabled());
  scriptedPresenter presenter;
  presenter.answers = {messagePresenter::answerYes}; // "Create"
  journey::focusField(w->nameField()->lineEdit());
  journey::key(Qt::Key_A, Qt::ControlModifier);
  journey::type(QStringLiteral("girder"));
  journey::tab();
  QCOMPARE(presenter.shown.size(), 1);
  absSecType *made = w->currentType();
  QVERIFY(made && made != f.beam);
  QCOMPARE(made->name(), QStringLiteral("girder"));
  QCOMPARE(w->nameField()->currentText(), QStringLiteral("girder"));
  const auto *focus = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  QVERIFY(focus && focus->isEnabled());
  bool ofTheWindow = false;
  for (int k = 0; k < 12; ++k)
    ofTheWindow = ofTheWindow || w->field(k) == focus;
  QVERIFY(ofTheWindow);
}

void tst_sectionTypeWindow::generatedTypeKeepsItsTab() {
  fixture_t f;
  f.beam->generator.kind = absSecType::generator_t::kindCustom;
  auto w = f.open();
  w->tabs()->setCurrentIndex(2);
  w->slot_setCurrentIndex(w->itemMapper()->currentIndex());
  QCOMPARE(w->tabs()->currentIndex(), 2);
  QCOMPARE(geometricFieldsEnabled(w.get()), allOff);
  // A type that is not generated goes back to the values.
  w->slot_setCurrentIndex(QStringLiteral("column"));
  QCOMPARE(w->tabs()->currentIndex(), 0);
  QCOMPARE(geometricFieldsEnabled(w.get()), allOn);
}

void tst_sectionTypeWindow::keepQuestion_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("toOtherItem");
  QTest::newRow("yes, leaving the tab") << int(messagePresenter::answerYes) << false;
  QTest::newRow("no, leaving the tab") << int(messagePresenter::answerNo) << false;
  QTest::newRow("yes, other item") << int(messagePresenter::answerYes) << true;
  QTest::newRow("no, other item") << int(messagePresenter::answerNo) << true;
}

void tst_sectionTypeWindow::keepQuestion() {
  QFETCH(int, answer);
  QFETCH(bool, toOtherItem);
  scriptedPresenter presenter;
  presenter.answers = {answer_t(answer)};
  fixture_t f;
  auto w = f.open();
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  panel->replaceDrawing(rectangleDrawing(100, 50));
  QTRY_VERIFY(panel->hasUnsavedChanges());
  const QString drawn = panel->stateText();
  if (toOtherItem)
    w->slot_setCurrentIndex(QStringLiteral("column"));
  else
    w->tabs()->setCurrentIndex(0);

  QVERIFY(!presenter.shown.isEmpty());
  QCOMPARE(presenter.shown[0].title, QStringLiteral("Advanced generator"));
  QCOMPARE(presenter.shown[0].text, keepText);
  QVERIFY(!panel->hasUnsavedChanges());
  if (answer == messagePresenter::answerYes) {
    QCOMPARE(presenter.texts(), (QStringList{keepText, regenerate}));
    QCOMPARE(f.beam->generator.kind, int(absSecType::generator_t::kindCustom));
    QCOMPARE(f.beam->generator.cad, drawn);
    for (int i = absSecType::valueIxx; i <= absSecType::valueSyy; ++i)
      QCOMPARE(f.beam->values[i], 0.0);
  } else {
    QCOMPARE(presenter.texts(), QStringList{keepText});
    QCOMPARE(f.beam->generator.kind, 0);
    QVERIFY(f.beam->generator.cad.isEmpty());
    QCOMPARE(f.beam->values[absSecType::valueIxx], 1.5e-5);
  }
  // The other item was not touched, and the drawing shown is the stored one.
  QCOMPARE(f.column->generator.kind, 0);
  QCOMPARE(f.column->values[absSecType::valueIxx], 1.5e-5);
  const absSecType *shown = toOtherItem ? f.column : f.beam;
  QCOMPARE(panel->stateText(), normalised(shown->generator.cad));
}

void tst_sectionTypeWindow::keepOnNewCreatesType() {
  scriptedPresenter presenter;
  presenter.answers = {messagePresenter::answerYes};
  fixture_t f;
  auto w = f.open();
  w->itemMapper()->toLast();
  QVERIFY(!w->current());
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  panel->replaceDrawing(rectangleDrawing(100, 50));
  QTRY_VERIFY(panel->hasUnsavedChanges());
  const QString drawn = panel->stateText();
  w->tabs()->setCurrentIndex(0);
  QCOMPARE(presenter.texts(), (QStringList{keepText, regenerate}));
  QCOMPARE(f.doc.sectionTypeModel->count(), 3);
  auto *created = static_cast<absSecType *>(f.doc.sectionTypeModel->entityAt(2));
  QCOMPARE(created->generator.kind, int(absSecType::generator_t::kindCustom));
  QCOMPARE(created->generator.cad, drawn);
  QCOMPARE(f.beam->generator.kind, 0);
}

void tst_sectionTypeWindow::copyFrom() {
  scriptedPresenter presenter;
  fixture_t f;
  absASG *templ = f.doc.asgModel->createEntity(QStringLiteral("rect"));
  templ->setContent(rectangleDrawing(80, 40));
  auto w = f.open();
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  const QString before = panel->stateText();
  QComboBox *combo = w->templateField();
  QVERIFY(combo->findText("rect") >= 0);
  QCOMPARE(combo->findText("<new>"), -1);

  presenter.answers = {messagePresenter::answerNo};
  combo->setCurrentIndex(combo->findText("rect"));
  emit combo->textActivated(QStringLiteral("rect"));
  QCOMPARE(presenter.shown.size(), 1);
  QCOMPARE(presenter.shown[0].title, QStringLiteral("Copy cross-section"));
  QCOMPARE(presenter.shown[0].text, copyQuestion);
  QCOMPARE(panel->stateText(), before);
  QCOMPARE(combo->currentText(), QStringLiteral("rect"));

  presenter.answers = {messagePresenter::answerYes};
  emit combo->textActivated(QStringLiteral("rect"));
  QCOMPARE(panel->stateText(), normalised(templ->content));
  QCOMPARE(combo->currentIndex(), -1);
  // Copied as a change not yet kept.
  QTRY_VERIFY(panel->hasUnsavedChanges());
  // A name that finds nothing asks nothing.
  emit combo->textActivated(QStringLiteral("<none>"));
  QCOMPARE(presenter.shown.size(), 2);
}

void tst_sectionTypeWindow::generateFromEitherTab() {
  scriptedPresenter presenter;
  fixture_t f;
  fakeAnalysisModule module;
  module.values.Ixx = 4.5e-6;
  module.values.area = 1.2e-3;
  f.doc.analysisWorker->analysisInterface = &module;
  auto w = f.open();

  // The basic generator: a rectangular hollow section, stored in metres.
  w->tabs()->setCurrentIndex(1);
  const absSecType::generator_t g = hollowRectangle(0.2, 0.1, 0.008, 0.006);
  emit w->basicGenerator()->signal_generate(g);
  QCOMPARE(module.lastOperation, fakeAnalysisModule::rectangularHollow);
  QCOMPARE(module.arguments, (std::vector<double>{0.2, 0.1, 0.008, 0.006}));
  QCOMPARE(f.beam->generator.kind, int(absSecType::generator_t::kindRectangular));
  QCOMPARE(f.beam->generator.params[8], 0.2);
  QCOMPARE(f.beam->values[absSecType::valueIxx], 4.5e-6);
  QCOMPARE(w->tabs()->currentIndex(), 1);
  QCOMPARE(geometricFieldsEnabled(w.get()), allOff);

  // The advanced generator: the mesh of the drawing reaches the module, and
  // the generated drawing counts as kept (no question, nothing zeroed).
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  panel->replaceDrawing(rectangleDrawing(100, 50));
  QTRY_VERIFY(panel->hasUnsavedChanges());
  const QString drawn = panel->stateText();
  QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  QCOMPARE(module.lastOperation, fakeAnalysisModule::polygons);
  double area = 0;
  for (const auto &polygon : module.receivedPolygons) {
    QVERIFY(polygon.size() == 3 || polygon.size() == 4);
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const vector2 &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
      area += (a.x() * b.y() - b.x() * a.y()) / 2;
    }
  }
  QVERIFY(std::fabs(area - 0.1 * 0.05) < 1e-12);
  QCOMPARE(f.beam->generator.kind, int(absSecType::generator_t::kindCustom));
  QCOMPARE(f.beam->generator.cad, drawn);
  QCOMPARE(presenter.texts().last(), QStringLiteral("Generation successfully completed"));
  QVERIFY(!presenter.texts().contains(keepText));
  QCOMPARE(f.beam->values[absSecType::valueIxx], 4.5e-6);
  QCOMPARE(w->tabs()->currentIndex(), 2);
  w->tabs()->setCurrentIndex(0);
  QVERIFY(!presenter.texts().contains(keepText));
  QCOMPARE(f.beam->values[absSecType::valueArea], 1.2e-3);

  // Without the module: the driver's message.
  f.doc.analysisWorker->analysisInterface = nullptr;
  w->tabs()->setCurrentIndex(2);
  QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  QCOMPARE(presenter.texts().last(), QStringLiteral("Property generator module not available."));
}

// Without the module every generation fails: the type keeps its kind (a
// type made from "<new>" for it ends as None), its geometric fields stay
// open, and the drawing stays on the panel to be kept or not on leaving.
void tst_sectionTypeWindow::failedGenerationKeepsKind_data() {
  QTest::addColumn<bool>("onNew");
  QTest::newRow("existing type") << false;
  QTest::newRow("new type") << true;
}

void tst_sectionTypeWindow::failedGenerationKeepsKind() {
  QFETCH(bool, onNew);
  scriptedPresenter presenter;
  presenter.answers = {messagePresenter::answerOk, messagePresenter::answerNo};
  fixture_t f;
  f.doc.analysisWorker->analysisInterface = nullptr;
  auto w = f.open();
  if (onNew)
    w->itemMapper()->toLast();
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  panel->replaceDrawing(rectangleDrawing(100, 50));
  QTRY_VERIFY(panel->hasUnsavedChanges());
  QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  QCOMPARE(presenter.texts(), QStringList{"Property generator module not available."});
  // On "<new>" no type is made: the window stays on the blank row.
  QCOMPARE(f.doc.sectionTypeModel->count(), 2);
  absSecType *type = onNew ? nullptr : f.beam;
  QCOMPARE(w->current(), static_cast<abstractEntity *>(type));
  if (type) {
    QCOMPARE(type->generator.kind, int(absSecType::generator_t::kindNone));
    QVERIFY(type->generator.cad.isEmpty());
    QCOMPARE(geometricFieldsEnabled(w.get()), allOn);
  }
  QCOMPARE(w->tabs()->currentIndex(), 2);
  QTRY_VERIFY(panel->hasUnsavedChanges());
  // Leaving the tab asks about the drawing that was not generated.
  w->tabs()->setCurrentIndex(0);
  QCOMPARE(presenter.texts().last(), keepText);
  QCOMPARE(f.doc.sectionTypeModel->count(), 2);
  if (type)
    QCOMPARE(type->generator.kind, int(absSecType::generator_t::kindNone));
}

// A failed basic generation leaves the type as it was: its kind, its
// generator parameters, its values and the library section they came from.
void tst_sectionTypeWindow::failedBasicGenerationChangesNothing_data() {
  QTest::addColumn<bool>("withModule");
  QTest::addColumn<bool>("linked");
  QTest::newRow("no module") << false << false;
  QTest::newRow("refused") << true << false;
  QTest::newRow("refused, library section") << true << true;
}

void tst_sectionTypeWindow::failedBasicGenerationChangesNothing() {
  QFETCH(bool, withModule);
  QFETCH(bool, linked);
  scriptedPresenter presenter;
  fixture_t f;
  if (!withModule)
    f.doc.analysisWorker->analysisInterface = nullptr;
  if (linked)
    f.beam->setSection(f.library);
  f.beam->generator.params[8] = 0.3;
  const int kindBefore = f.beam->generator.kind;
  const std::vector<double> before(std::begin(f.beam->values), std::end(f.beam->values));
  auto w = f.open();
  w->tabs()->setCurrentIndex(1);
  absSecType::generator_t g;
  g.kind = absSecType::generator_t::kindOpen;
  g.params[2] = 0.2; // a depth without flanges or web: nothing to generate
  emit w->basicGenerator()->signal_generate(g);
  QCOMPARE(presenter.texts().last(),
           withModule ? QStringLiteral("Property generator error - please check submitted values")
                      : QStringLiteral("Property generator module not available."));
  QCOMPARE(f.beam->generator.kind, kindBefore);
  QCOMPARE(f.beam->generator.params[2], 0.0);
  QCOMPARE(f.beam->generator.params[8], 0.3);
  QCOMPARE(std::vector<double>(std::begin(f.beam->values), std::end(f.beam->values)), before);
  QCOMPARE(f.beam->section, linked ? f.library : nullptr);
}

// With no module attached, every document generates with the program's own:
// an I from the basic generator, a rectangle drawn in the advanced one.
void tst_sectionTypeWindow::ownModuleGenerates() {
  scriptedPresenter presenter;
  fixture_t f;
  auto w = f.open();
  w->tabs()->setCurrentIndex(1);
  absSecType::generator_t g;
  g.kind = absSecType::generator_t::kindOpen;
  const double b = 0.15, tf = 0.012, d = 0.3, tw = 0.008;
  const double params[8] = {b, tf, d, tw, b, tf, b / 2, b / 2};
  std::copy(std::begin(params), std::end(params), std::begin(g.params));
  emit w->basicGenerator()->signal_generate(g);
  QVERIFY(presenter.texts().isEmpty());
  QCOMPARE(f.beam->generator.kind, int(absSecType::generator_t::kindOpen));
  QCOMPARE(f.beam->generator.params[2], d);
  const double Ixx = (b * d * d * d - (b - tw) * std::pow(d - 2 * tf, 3)) / 12;
  QVERIFY(std::fabs(f.beam->values[absSecType::valueIxx] / Ixx - 1) < 1e-4);
  QCOMPARE(f.beam->values[absSecType::valueFlange], tf);
  QVERIFY(f.beam->values[absSecType::valueJ] > 0);

  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  panel->replaceDrawing(rectangleDrawing(100, 50));
  QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  QCOMPARE(presenter.texts().last(), QStringLiteral("Generation successfully completed"));
  QCOMPARE(f.beam->generator.kind, int(absSecType::generator_t::kindCustom));
  QCOMPARE(f.beam->values[absSecType::valueArea], 0.005);
  QCOMPARE(f.beam->values[absSecType::valueDepth], 0.05);
  // The series solution of a 2:1 rectangle: 0.2287 b d^3.
  QVERIFY(std::fabs(f.beam->values[absSecType::valueJ] / (0.2287 * 0.1 * 0.05 * 0.05 * 0.05) - 1) <
          0.002);
}

// Generate on the Generator tab of a new model: the type takes the built-in
// drawing shape of its family, and the file names it.
void tst_sectionTypeWindow::generatedShapeIsDrawn_data() {
  QTest::addColumn<double>("offset"); // of the web's centre from the flange's left end, mm
  QTest::addColumn<QString>("shape");
  QTest::newRow("angle") << 5.0 << "Angle";
  QTest::newRow("tee") << 50.0 << "Tee";
}

void tst_sectionTypeWindow::generatedShapeIsDrawn() {
  QFETCH(double, offset);
  QFETCH(QString, shape);
  scriptedPresenter presenter;
  document doc;
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("strut"));
  std::unique_ptr<viewSectionType> w(new viewSectionType(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("strut"));
  w->tabs()->setCurrentIndex(1);
  // Flange 100 by 10, depth 100, web 10.
  absSecType::generator_t g;
  g.kind = absSecType::generator_t::kindOpen;
  g.params[0] = 0.1;
  g.params[1] = 0.01;
  g.params[2] = 0.1;
  g.params[3] = 0.01;
  g.params[6] = offset / 1000;
  w->basicGenerator()->view->setGenerator(g);
  QPushButton *generate = nullptr;
  for (QPushButton *b : w->basicGenerator()->findChildren<QPushButton *>())
    if (b->text() == QStringLiteral("Generate"))
      generate = b;
  QVERIFY(generate);
  QTest::mouseClick(generate, Qt::LeftButton);
  QVERIFY2(presenter.texts().isEmpty(), qPrintable(presenter.texts().join('|')));
  QVERIFY(type->values[absSecType::valueArea] > 0);
  QVERIFY(type->shape);
  QCOMPARE(type->shape->name(), shape);
  QCOMPARE(w->shapeField()->currentText(), shape);
  QString text;
  QTextStream stream(&text);
  writeElement(stream, type);
  stream.flush();
  QVERIFY2(text.contains(QStringLiteral("<shape>%1</shape>").arg(shape)), qPrintable(text));
}

// A tee drawn as two plates, the web running into the flange: Generate says
// that the boundaries cross, and the type keeps its kind and values.
void tst_sectionTypeWindow::crossingBoundariesChangeNothing() {
  scriptedPresenter presenter;
  fixture_t f;
  const std::vector<double> before(std::begin(f.beam->values), std::end(f.beam->values));
  const int kind = f.beam->generator.kind;
  auto w = f.open();
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  auto plate = [](double x0, double y0, double x1, double y1) {
    return element("K", {point(x0, y0), point(x1, y0), point(x1, y1), point(x0, y1)});
  };
  panel->replaceDrawing(drawing({plate(-100, 160, 100, 180), plate(-5, 0, 5, 170)}));
  QTRY_VERIFY(panel->hasUnsavedChanges());
  QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  QCOMPARE(presenter.shown.size(), 1);
  QVERIFY2(presenter.texts().last().contains(QStringLiteral("K0 and K1 cross")),
           qPrintable(presenter.texts().last()));
  QCOMPARE(f.beam->generator.kind, kind);
  QVERIFY(f.beam->generator.cad.isEmpty());
  QCOMPARE(std::vector<double>(std::begin(f.beam->values), std::end(f.beam->values)), before);
  QCOMPARE(panel->scene()->selectedElements(), (QList<int>{0, 1}));
  // Drawn to touch, the same plates make the tee.
  panel->replaceDrawing(drawing({plate(-100, 160, 100, 180), plate(-5, 0, 5, 160)}));
  QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  QCOMPARE(presenter.texts().last(), QStringLiteral("Generation successfully completed"));
  QVERIFY(std::fabs(f.beam->values[absSecType::valueArea] - 0.0056) < 1e-9);
}

// A generation that fails on either tab is told and changes nothing: the
// saved file holds the type's values and the stored results as before, the model is not modified
// and no step is recorded. The Advanced tab once cleared the values and the results for good.
void tst_sectionTypeWindow::failedGenerationKeepsTheFile_data() {
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("text"); // drawn on the Advanced tab
  QTest::addColumn<bool>("onNew");   // on the "<new>" row rather than a type
  const QString zero =
      drawing({element("C", {point(0, 0), point(0, 0, "0")}), element("K", {ref(0)})});
  for (bool onNew : {false, true}) {
    const char *const where = onNew ? ", <new>" : "";
    QTest::addRow("empty drawing%s", where) << 2 << QString() << onNew;
    QTest::addRow("circle of radius 0%s", where) << 2 << zero << onNew;
    QTest::addRow("same circle twice%s", where) << 2 << sameCircleTwice() << onNew;
    QTest::addRow("Generator tab, refused%s", where) << 1 << QString() << onNew;
  }
}

void tst_sectionTypeWindow::failedGenerationKeepsTheFile() {
  QFETCH(int, tab);
  QFETCH(QString, text);
  QFETCH(bool, onNew);
  scriptedPresenter presenter;
  document doc;
  loadModelWithResults(doc);
  const QByteArray before = savedText(doc);
  QVERIFY(before.contains("<Results name=\"ULS\""));
  auto w = fixture_t::openWindow(doc, QStringLiteral("kept"));
  QCOMPARE(w->currentType()->name(), QStringLiteral("kept"));
  if (onNew) {
    w->itemMapper()->toLast();
    QVERIFY(!w->currentType());
  }
  w->tabs()->setCurrentIndex(tab);
  if (tab == 2) {
    advancedGeneratorWidget *panel = w->advancedGenerator();
    panel->replaceDrawing(text);
    QTest::mouseClick(panel->generateButton, Qt::LeftButton);
    QVERIFY(!presenter.texts().isEmpty());
    QCOMPARE(presenter.texts().last(),
             QStringLiteral("Property generator error - please check drawing"));
  } else {
    absSecType::generator_t g;
    g.kind = absSecType::generator_t::kindOpen;
    // A depth without flanges or web, which the tab's own check would stop
    // before the module: handed on as the tab hands on what it lets pass.
    g.params[2] = 0.2;
    emit w->basicGenerator()->signal_generate(g);
    QVERIFY(!presenter.texts().isEmpty());
    QCOMPARE(presenter.texts().last(),
             QStringLiteral("Property generator error - please check submitted values"));
  }
  QCOMPARE(savedText(doc), before);
  QVERIFY(!doc.modified);
  QVERIFY(!doc.canUndo());
}

// A Generate stopped while it meshes (its progress shows at once here) is
// as one that failed: the saved file holds the type's values and the stored
// results as before, no type is made, the model is not modified and no step
// is recorded; the drawing stays on the panel, not yet generated. The
// mesher is stopped with it: its thread is idle long before the whole mesh
// of many circles could be done, even after two stopped Generates. Seen,
// the progress box shows its title, its step and its Stop button, which a
// click stops.
void tst_sectionTypeWindow::stoppedGenerationChangesNothing_data() {
  QTest::addColumn<bool>("onNew");
  QTest::addColumn<int>("circles"); // nested, inked
  QTest::addColumn<int>("generates");
  QTest::addColumn<bool>("seen"); // the program's own box, its Stop clicked while it meshes
  QTest::newRow("existing type") << false << 1 << 1 << false;
  QTest::newRow("<new>") << true << 1 << 1 << false;
  QTest::newRow("many circles, stopped twice") << false << manyCircles << 2 << false;
  QTest::newRow("many circles, Stop clicked") << false << manyCircles << 1 << true;
  QTest::newRow("many circles, Stop clicked, <new>") << true << manyCircles << 1 << true;
}

void tst_sectionTypeWindow::stoppedGenerationChangesNothing() {
  QFETCH(bool, onNew);
  QFETCH(int, circles);
  QFETCH(int, generates);
  QFETCH(bool, seen);
  scriptedPresenter presenter;
  presenter.stopAfterQuestions = 0;
  presenter.seenProgress = seen;
  document doc;
  loadModelWithResults(doc);
  const QByteArray before = savedText(doc);
  const int types = doc.sectionTypeModel->count();
  auto w = fixture_t::openWindow(doc, QStringLiteral("kept"));
  if (onNew)
    w->itemMapper()->toLast();
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  panel->replaceDrawing(nestedInkedCircles(circles));
  QTRY_VERIFY(panel->hasUnsavedChanges());

  // The box as a person meets it, once it tells of the meshing: what it
  // shows, and then a click on its Stop button.
  QImage shot;
  QString title, label, buttonText;
  QRect labelPlace, buttonPlace;
  QTimer watch;
  watch.setInterval(20);
  connect(&watch, &QTimer::timeout, this, [&] {
    auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
    if (!box || box->labelText() != QStringLiteral("Meshing the drawing") || !shot.isNull())
      return;
    watch.stop();
    shot = box->grab().toImage();
    title = box->windowTitle();
    label = box->labelText();
    for (QLabel *l : box->findChildren<QLabel *>())
      if (l->isVisible() && l->text() == label)
        labelPlace = QRect(l->mapTo(box, QPoint()), l->size());
    for (QPushButton *b : box->findChildren<QPushButton *>())
      if (b->isVisible()) {
        buttonText = b->text();
        buttonPlace = QRect(b->mapTo(box, QPoint()), b->size());
        QTest::mouseClick(b, Qt::LeftButton);
      }
  });
  const int delay = advancedGeneratorScene::progressDelayMs;
  advancedGeneratorScene::progressDelayMs = 0;
  for (int k = 0; k < generates; ++k) {
    if (seen)
      watch.start();
    QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  }
  advancedGeneratorScene::progressDelayMs = delay;
  QVERIFY(advancedGeneratorScene::waitForMeshing(meshingEndMs));
  if (seen) {
    QVERIFY(!shot.isNull());
    QCOMPARE(title, QStringLiteral("Generator"));
    QCOMPARE(buttonText, QStringLiteral("Stop"));
    // Each drawn: dark pixels of its text on the box's light face.
    auto inked = [&](const QRect &place) {
      int dark = 0;
      for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
          dark += shot.valid(x, y) && QColor(shot.pixel(x, y)).lightness() < 100;
      return dark;
    };
    QVERIFY2(inked(labelPlace) > 20, qPrintable(QString::number(inked(labelPlace))));
    QVERIFY2(inked(buttonPlace) > 10, qPrintable(QString::number(inked(buttonPlace))));
    QVERIFY(!QApplication::activeModalWidget());
  }
  QCOMPARE(presenter.progressShown.size(), generates);
  QCOMPARE(presenter.progressEnded, generates);
  const QStringList changed = changedByStoppedGenerate(presenter, doc, before, types);
  QVERIFY2(changed.isEmpty(), qPrintable(changed.join(", ")));
  QVERIFY(panel->hasUnsavedChanges());
  QVERIFY(!panel->scene()->meshOverlayItem());
}

// The window closed, or the program leaving (its loop asked to quit, which
// closes every window), while a Generate meshes: the Generate ends as a
// stopped one, the window goes, the loop returns, nothing is told or
// stored, and the mesher's thread is idle long before the whole mesh could
// be done.
void tst_sectionTypeWindow::leavingStopsGeneration_data() {
  QTest::addColumn<bool>("quits"); // the program leaves, rather than the window closing
  QTest::newRow("window closed") << false;
  QTest::newRow("program leaving") << true;
}

void tst_sectionTypeWindow::leavingStopsGeneration() {
  QFETCH(bool, quits);
  scriptedPresenter presenter;
  document doc;
  loadModelWithResults(doc);
  const QByteArray before = savedText(doc);
  const int types = doc.sectionTypeModel->count();
  QPointer<viewSectionType> w = fixture_t::openWindow(doc, QStringLiteral("kept")).release();
  w->setAttribute(Qt::WA_DeleteOnClose); // as the program opens it
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  panel->replaceDrawing(nestedInkedCircles(manyCircles));
  QTRY_VERIFY(panel->hasUnsavedChanges());

  QTimer watch;
  watch.setInterval(20);
  connect(&watch, &QTimer::timeout, this, [&] {
    if (!presenter.progressSteps.contains(QStringLiteral("Meshing the drawing")))
      return;
    watch.stop();
    if (quits)
      QCoreApplication::quit();
    else if (w)
      w->close();
  });
  const int delay = advancedGeneratorScene::progressDelayMs;
  advancedGeneratorScene::progressDelayMs = 0;
  watch.start();
  if (quits) {
    QTimer::singleShot(0, this, [&] { QTest::mouseClick(panel->generateButton, Qt::LeftButton); });
    QCoreApplication::exec();
  } else {
    QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  }
  advancedGeneratorScene::progressDelayMs = delay;
  // The way out waits for a stopped mesher: it has ended by then.
  QVERIFY(advancedGeneratorScene::waitForMeshing(quits ? 0 : meshingEndMs));
  QTRY_VERIFY(!w);
  QCOMPARE(presenter.progressShown.size(), 1);
  QCOMPARE(presenter.progressEnded, 1);
  const QStringList changed = changedByStoppedGenerate(presenter, doc, before, types);
  QVERIFY2(changed.isEmpty(), qPrintable(changed.join(", ")));
}

// A drawing the mesher cannot take is refused before any meshing: the
// saved file keeps the type's values and the stored results, the model is
// not modified and no step is recorded.
void tst_sectionTypeWindow::unmeshableDrawingChangesNothing_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("told");
  QTest::newRow("long and thin") << rectangleDrawing(70000, 10)
                                 << "more than 1024 times as long as they are wide";
  QTest::newRow("corner at 1e300")
      << drawing({element("K", {point(0, 0), point(100, 0), point(1e300, 50), point(0, 50)})})
      << "K0 has a point that is not a number or lies further than 1e+100";
}

void tst_sectionTypeWindow::unmeshableDrawingChangesNothing() {
  QFETCH(QString, text);
  QFETCH(QString, told);
  scriptedPresenter presenter;
  document doc;
  loadModelWithResults(doc);
  const QByteArray before = savedText(doc);
  auto w = fixture_t::openWindow(doc, QStringLiteral("kept"));
  w->tabs()->setCurrentIndex(2);
  advancedGeneratorWidget *panel = w->advancedGenerator();
  panel->replaceDrawing(text);
  QTest::mouseClick(panel->generateButton, Qt::LeftButton);
  QVERIFY(!presenter.texts().isEmpty());
  QVERIFY2(presenter.texts().last().contains(told), qPrintable(presenter.texts().last()));
  QCOMPARE(savedText(doc), before);
  QVERIFY(!doc.modified);
  QVERIFY(!doc.canUndo());
}

void tst_sectionTypeWindow::undoneGenerationGivesResultsBack_data() {
  QTest::addColumn<int>("tab");
  QTest::addColumn<bool>("keep"); // the drawing kept ungenerated on leaving the tab
  QTest::newRow("Generator tab") << 1 << false;
  QTest::newRow("Advanced tab") << 2 << false;
  QTest::newRow("drawing kept") << 2 << true;
}

// Generate (or keeping a drawing, which clears the values) clears the stored
// results of the loadcase and the combination; its Undo gives back the file
// as it was, results included.
void tst_sectionTypeWindow::undoneGenerationGivesResultsBack() {
  QFETCH(int, tab);
  QFETCH(bool, keep);
  scriptedPresenter presenter;
  presenter.answers = {messagePresenter::answerYes};
  document doc;
  loadModelWithResults(doc);
  const QByteArray before = savedText(doc);
  auto w = fixture_t::openWindow(doc, QStringLiteral("kept"));
  w->tabs()->setCurrentIndex(tab);
  if (tab == 2) {
    advancedGeneratorWidget *panel = w->advancedGenerator();
    // A disc 50 mm across.
    panel->replaceDrawing(
        drawing({element("C", {point(0, 0), point(0, 0, "25")}), element("K", {ref(0)})}));
    if (keep) {
      QTRY_VERIFY(panel->hasUnsavedChanges());
      w->tabs()->setCurrentIndex(0);
      QCOMPARE(presenter.texts(), (QStringList{keepText, regenerate}));
    } else {
      QTest::mouseClick(panel->generateButton, Qt::LeftButton);
      QVERIFY(!presenter.texts().isEmpty());
      QCOMPARE(presenter.texts().last(), QStringLiteral("Generation successfully completed"));
    }
  } else {
    const absSecType::generator_t g = hollowRectangle(0.2, 0.3, 0.01, 0.012);
    generateOnGeneratorTab(w.get(), g);
    QVERIFY2(presenter.texts().isEmpty(), qPrintable(presenter.texts().join('|')));
    QCOMPARE(w->currentType()->generator.kind, int(absSecType::generator_t::kindRectangular));
  }
  QVERIFY(!doc.resultsExist);
  QVERIFY(doc.modified);
  doc.undo();
  QCOMPARE(savedText(doc), before);
  QVERIFY(!doc.canUndo());
}

void tst_sectionTypeWindow::generationIsOneUndoStep_data() {
  QTest::addColumn<QString>("start");
  QTest::newRow("own values") << "beam";
  QTest::newRow("<new>") << "<new>";
}

// Generate on the Generator tab, then one Undo: the type is as it was, its
// properties and its generator record alike.
void tst_sectionTypeWindow::generationIsOneUndoStep() {
  QFETCH(QString, start);
  scriptedPresenter presenter;
  fixture_t f;
  auto w = f.open();
  if (start == QLatin1String("<new>"))
    w->slot_setCurrentIndex(w->nameField()->count() - 1);
  absSecType *type = w->currentType();
  QCOMPARE(type == nullptr, start == QLatin1String("<new>"));
  const int types = f.doc.sectionTypeModel->count();
  auto valuesOf = [](const absSecType *t) {
    return std::vector<double>(std::begin(t->values), std::end(t->values));
  };
  auto paramsOf = [](const absSecType *t) {
    return std::vector<double>(std::begin(t->generator.params), std::end(t->generator.params));
  };
  const std::vector<double> values = type ? valuesOf(type) : std::vector<double>();
  const std::vector<double> params = type ? paramsOf(type) : std::vector<double>();
  const int kind = type ? type->generator.kind : 0;
  absSection *section = type ? type->section : nullptr;

  w->tabs()->setCurrentIndex(1);
  const absSecType::generator_t g = hollowRectangle(0.2, 0.3, 0.01, 0.012);
  w->basicGenerator()->view->setGenerator(g);
  QPushButton *generate = nullptr;
  for (QPushButton *b : w->basicGenerator()->findChildren<QPushButton *>())
    if (b->text() == QStringLiteral("Generate"))
      generate = b;
  QVERIFY(generate);
  QTest::mouseClick(generate, Qt::LeftButton);
  QVERIFY2(presenter.texts().isEmpty(), qPrintable(presenter.texts().join('|')));
  absSecType *made = w->currentType();
  QVERIFY(made);
  QCOMPARE(made->generator.kind, int(absSecType::generator_t::kindRectangular));
  QCOMPARE(made->generator.params[9], 0.3);
  QVERIFY(made->values[absSecType::valueIxx] > 0 && !made->section);
  const QString name = made->name();

  f.doc.undo();
  QCOMPARE(f.doc.sectionTypeModel->count(), types);
  if (!type) {
    QVERIFY(!f.doc.sectionTypeModel->findByName(name));
    return;
  }
  QCOMPARE(type->generator.kind, kind);
  QCOMPARE(paramsOf(type), params);
  QCOMPARE(valuesOf(type), values);
  QCOMPARE(type->section, section);
}

void tst_sectionTypeWindow::undoneGenerationShown_data() {
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("start");
  QTest::newRow("Generator tab") << 1 << "beam";
  QTest::newRow("Advanced tab") << 2 << "beam";
  QTest::newRow("Advanced tab on <new>") << 2 << "<new>";
}

// Generate on either generator tab, then one Undo while the window stays
// on the type: the type is as it was, drawing included, and the window
// shows it so at once, its fields open again for typing; a drawing made on
// the Advanced tab stays in its panel, not yet generated.
void tst_sectionTypeWindow::undoneGenerationShown() {
  QFETCH(int, tab);
  QFETCH(QString, start);
  scriptedPresenter presenter;
  fixture_t f;
  auto w = f.open(start);
  const bool onNew = start == QLatin1String("<new>");
  if (onNew)
    w->slot_setCurrentIndex(w->nameField()->count() - 1);
  const int types = f.doc.sectionTypeModel->count();
  const int records = int(f.doc.undoList.records.size());
  const std::vector<double> values(std::begin(f.beam->values), std::end(f.beam->values));
  const QString ixx = w->field(4)->text();
  QCOMPARE(geometricFieldsEnabled(w.get()), allOn);

  w->tabs()->setCurrentIndex(tab);
  QPushButton *generate = nullptr;
  if (tab == 1) {
    const absSecType::generator_t g = hollowRectangle(0.2, 0.3, 0.01, 0.012);
    w->basicGenerator()->view->setGenerator(g);
    for (QPushButton *b : w->basicGenerator()->findChildren<QPushButton *>())
      if (b->text() == QStringLiteral("Generate"))
        generate = b;
  } else {
    w->advancedGenerator()->replaceDrawing(rectangleDrawing(100, 50));
    generate = w->advancedGenerator()->generateButton;
  }
  QVERIFY(generate);
  QTest::mouseClick(generate, Qt::LeftButton);
  absSecType *type = w->currentType();
  QVERIFY(type);
  QVERIFY(type->values[absSecType::valueIxx] > 0 && !type->section);
  QVERIFY(type->generator.kind != absSecType::generator_t::kindNone);
  QCOMPARE(geometricFieldsEnabled(w.get()), allOff);
  if (tab == 2)
    QCOMPARE(type->values[absSecType::valueArea], 0.005);

  f.doc.undo();
  QCoreApplication::processEvents();
  QCOMPARE(int(f.doc.undoList.records.size()), records);
  QCOMPARE(f.doc.sectionTypeModel->count(), types);
  if (onNew) {
    QCOMPARE(w->currentType(), static_cast<absSecType *>(nullptr));
    QCOMPARE(w->nameField()->currentIndex(), w->nameField()->count() - 1);
    QVERIFY(w->inEntryMode());
  } else {
    QCOMPARE(w->currentType(), f.beam);
    QCOMPARE(f.beam->generator.kind, int(absSecType::generator_t::kindNone));
    QCOMPARE(f.beam->generator.cad, QString());
    QCOMPARE(std::vector<double>(std::begin(f.beam->values), std::end(f.beam->values)), values);
    QCOMPARE(w->field(4)->text(), ixx);
  }
  QCOMPARE(geometricFieldsEnabled(w.get()), allOn);
  if (tab == 2) {
    // The drawing made by hand is still in the panel, not yet generated.
    QCOMPARE(w->tabs()->currentIndex(), 2);
    QCOMPARE(w->advancedGenerator()->stateText(), normalised(rectangleDrawing(100, 50)));
    QVERIFY(w->advancedGenerator()->hasUnsavedChanges());
  }
}

void tst_sectionTypeWindow::applyAndUnapplyInOneUndo() {
  fixture_t f;
  objNode *node = f.doc.nodeModel->createEntity(QStringLiteral("n1"));
  objMember *m1 = f.doc.memberModel->createEntity(QStringLiteral("m1"));
  objMember *m2 = f.doc.memberModel->createEntity(QStringLiteral("m2"));
  objMember *m3 = f.doc.memberModel->createEntity(QStringLiteral("m3"));
  m1->setSectionType(f.beam);
  m3->setSectionType(f.beam);
  auto w = f.open(QStringLiteral("column"));
  f.doc.select(node);
  f.doc.select(m1);
  f.doc.select(m2);
  w->slot_applyToSelection();
  QCOMPARE(m1->sectionType, f.column);
  QCOMPARE(m2->sectionType, f.column);
  QCOMPARE(m3->sectionType, f.beam);
  f.doc.undo();
  QCOMPARE(m1->sectionType, f.beam);
  QCOMPARE(m2->sectionType, static_cast<absSecType *>(nullptr));

  // Unapply takes the type only from members that have it.
  f.doc.select(m3);
  w->slot_setCurrentIndex(QStringLiteral("beam"));
  w->slot_unapplyToSelection();
  QVERIFY(!m1->sectionType && !m3->sectionType);
  m2->setSectionType(f.column);
  f.doc.undo();
  QCOMPARE(m1->sectionType, f.beam);
  QCOMPARE(m3->sectionType, f.beam);
  QCOMPARE(m2->sectionType, f.column);
}

void tst_sectionTypeWindow::selectDeselectAndState() {
  fixture_t f;
  objMember *m1 = f.doc.memberModel->createEntity(QStringLiteral("m1"));
  objMember *m2 = f.doc.memberModel->createEntity(QStringLiteral("m2"));
  objMember *other = f.doc.memberModel->createEntity(QStringLiteral("m3"));
  m1->setSectionType(f.beam);
  m2->setSectionType(f.beam);
  other->setSectionType(f.column);
  auto w = f.open();
  bool any = true, all = false;
  w->selectionState(&any, &all);
  QVERIFY(!any && !all);
  f.doc.select(m1);
  w->selectionState(&any, &all);
  QVERIFY(any && !all);
  w->slot_addToSelection();
  QVERIFY(f.doc.isSelected(m2) && !f.doc.isSelected(other));
  w->selectionState(&any, &all);
  QVERIFY(any && all);
  w->slot_removeFromSelection();
  QVERIFY(!f.doc.isSelected(m1) && !f.doc.isSelected(m2));
  // A type without members: nothing selected, all (of none) selected.
  w->slot_setCurrentIndex(QStringLiteral("column"));
  other->setSectionType(nullptr);
  w->selectionState(&any, &all);
  QVERIFY(!any && all);
}

void tst_sectionTypeWindow::clickedMember() {
  fixture_t f;
  absSecType *source = f.doc.sectionTypeModel->createEntity(QStringLiteral("source"));
  source->setIxx(3.4567e-5);
  source->setDepth(0.3);
  source->setFlip(2);
  objMember *member = f.doc.memberModel->createEntity(QStringLiteral("m1"));
  member->setSectionType(source);
  f.beam->setMaterial(f.steel);
  auto w = f.open();
  mouseClicked_t click;
  nearestObject_t nearest;
  nearest.entity = member;
  bool advance = true;

  QVERIFY(w->objectClickedReference(w->field(4), &click, &nearest, &advance));
  QCOMPARE(f.beam->values[absSecType::valueIxx], 3.4567e-5);
  QVERIFY(w->objectClickedReference(w->field(8), &click, &nearest, &advance));
  QCOMPARE(f.beam->values[absSecType::valueDepth], 0.3);
  QVERIFY(w->objectClickedReference(w->orientationField(), &click, &nearest, &advance));
  QCOMPARE(f.beam->flip, 2);
  // The clicked type has no material: the material name written is empty.
  QVERIFY(w->objectClickedReference(w->materialField(), &click, &nearest, &advance));
  QVERIFY(!f.beam->material);
  // With the name focused the clicked member's type is shown.
  QVERIFY(w->objectClickedReference(w.get(), &click, &nearest, &advance));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(source));
  // A member without a type, or anything else, is not taken.
  member->setSectionType(nullptr);
  QVERIFY(!w->objectClickedReference(w->field(4), &click, &nearest, &advance));
  nearest.entity = f.beam;
  QVERIFY(!w->objectClickedReference(w->field(4), &click, &nearest, &advance));
}

void tst_sectionTypeWindow::dragIconName() {
  fixture_t f;
  auto w = f.open();
  QCOMPARE(w->dragIcon()->itemName, QStringLiteral("beam"));
  QCOMPARE(w->dragIcon()->mimeType(), QStringLiteral("application/x-ormo-sectype"));
  QCOMPARE(w->dragIcon()->defaultAction, Qt::LinkAction);
  w->slot_setCurrentIndex(QStringLiteral("column"));
  QCOMPARE(w->dragIcon()->itemName, QStringLiteral("column"));
  w->itemMapper()->toLast();
  QVERIFY(w->dragIcon()->itemName.isEmpty());
}

ORMO_TEST(tst_sectionTypeWindow)
#include "tst_sectiontypewindow.moc"
