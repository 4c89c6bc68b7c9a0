// The section property generator driver against a scripted module: what each
// kind hands over, how the answer is stored, every failure with its
// messages, and the wait for a polygon job on a pool thread.
#include "ormotest.h"
#include "scriptedpresenter.h"
#include "fakeanalysismodule.h"

#include "document/analysisthread.h"
#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/numeric.h"
#include "entities/abssectype.h"
#include "models/modelmaterial.h"
#include "models/modelsection.h"
#include "models/modelsectiontype.h"

#include <QElapsedTimer>
#include <QPolygonF>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {
using gen = absSecType::generator_t;
using output_t = analysis_interface::section_generator_output_t;

// A presenter that lets a test act when a box is shown.
class hookedPresenter : public scriptedPresenter {
public:
  // The base class settles the answer before the hook runs, so a hook can act on the rest of the
  // test but cannot change what the caller receives.
  answer_t show(kind_t kind, const QString &title, const QString &text, buttons_t buttons,
                answer_t defaultAnswer, QWidget *parent) override {
    const answer_t a = scriptedPresenter::show(kind, title, text, buttons, defaultAnswer, parent);
    if (onShow)
      onShow(kind, text);
    return a;
  }
  // May stay empty. The hooks set below capture test locals by reference, so they only work while
  // those locals exist.
  std::function<void(kind_t, const QString &)> onShow;
};

// The twelve numbers all differ, so two swapped fields would be noticed. Only Ixx has more than
// five significant figures, which makes it the one that shows rounding.
output_t sampleOutput() {
  output_t r;
  r.width = 0.1332;
  r.depth = 0.2032;
  r.Ixx = 1.234567e-5;
  r.Iyy = 3.0782e-6;
  r.J = 5.96e-8;
  r.area = 0.00321;
  r.Zxx = 2.3e-4;
  r.Zyy = 4.62e-5;
  r.Sxx = 2.58e-4;
  r.Syy = 7.07e-5;
  r.flange = 0.0096;
  r.web = 0.0058;
  return r;
}

// The tests compare whole texts, so a change of wording in the generator has to be repeated in
// these constants.
const QString notAvailable = QStringLiteral("Property generator module not available.");
const QString invalidShape = QStringLiteral("Property generator error - invalid shape specified");
const QString checkValues =
    QStringLiteral("Property generator error - please check submitted values");
const QString checkDrawing = QStringLiteral("Property generator error - please check drawing");
const QString cancelledText = QStringLiteral("Property generator cancelled");
const QString completed = QStringLiteral("Generation successfully completed");
const QString question = QStringLiteral(
    "The generation is taking a long time. Do you wish to wait for another 30 seconds?");

// Three corners and four corners, so the two can be told apart on arrival. The first corner is not
// repeated at the end of either polygon.
QList<QPolygonF> twoPolygons() {
  QPolygonF triangle({QPointF(0, 0), QPointF(0.1, 0), QPointF(0, 0.2)});
  QPolygonF quad({QPointF(0.1, 0), QPointF(0.3, 0), QPointF(0.3, 0.2), QPointF(0.1, 0.2)});
  return {triangle, quad};
}

// Gives the type values that a stored result must replace and a failure
// keep, and a library section link that the one detaches and the other keeps.
void dirty(document &doc, absSecType *t) {
  // The lookup lets a test call this more than once on one document: later calls link the section
  // made by the first instead of creating another of the same name.
  const QString name = QStringLiteral("UK-UB:lib");
  absSection *lib = static_cast<absSection *>(doc.sectionModel->findByName(name));
  if (!lib)
    lib = doc.sectionModel->createEntity(name);
  lib->Ixx = 1;
  lib->area = 2;
  t->setSection(lib);
  // Written after the link, so nothing setSection does can replace them. Callers set
  // generator.kind after this function for a like reason, since linking a library section resets
  // the kind.
  t->values[absSecType::valueD_t] = 7;
  t->values[absSecType::valueB_t] = 8;
}

// What a failed generation must leave as it was: the values and the
// library section they came from.
struct kept_t {
  std::vector<double> values;
  const absSection *section = nullptr;
  // Copies the numbers but keeps only the address of the section, so a relink is noticed while a
  // change inside the section is not.
  explicit kept_t(const absSecType *t)
      : values(std::begin(t->values), std::end(t->values)), section(t->section) {}
  // Exact comparison of doubles is intended: a failure may not rewrite the values, not even with
  // rounded ones. A NaN in the values would make this false, as NaN is unequal to itself.
  bool operator==(const kept_t &o) const { return values == o.values && section == o.section; }
};
} // namespace

class tst_propertyGenerator : public QObject {
  Q_OBJECT
private slots:
  // Qt Test calls this before each test function and each data row. The intervals are static and
  // some tests shorten them, so without this reset a later test would inherit them.
  void init() {
    absSecType::pollIntervalMs = 100;
    // The 30 seconds named in the question. Tests that leave this value alone expect no question,
    // even on a slow machine.
    absSecType::questionIntervalMs = 30000;
  }
  // init does not run after the last test, so the intervals are put back here once more.
  void cleanupTestCase() { init(); }
  void withoutModule();
  void argumentsByKind_data();
  void argumentsByKind();
  void storesTheTwelveValues();
  void failures_data();
  void failures();
  void polygonsRunOnThePool();
  void questionAtItsCadence();
  void noDoesNotEndTheWait();
  void windowsKeepPaintingDuringTheWait();
};

void tst_propertyGenerator::withoutModule() {
  document doc;
  // Not even the program's own generator.
  doc.analysisWorker->analysisInterface = nullptr;
  absSecType *t = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  // The first pass goes through the parameters, the second through the outlines; both must refuse
  // in the same way.
  for (int entry = 0; entry < 2; ++entry) {
    // A new presenter for each pass, so its list holds the messages of that pass alone.
    scriptedPresenter presenter;
    dirty(doc, t);
    const kept_t before(t);
    // A valid kind, so the missing module is the only reason left for the refusal.
    t->generator.kind = gen::kindOpen;
    if (entry == 0)
      t->generateFromParameters(&doc);
    else
      t->generateFromOutlines(&doc, twoPolygons());
    QCOMPARE(presenter.texts(), QStringList{notAvailable});
    QCOMPARE(presenter.shown[0].title, QString());
    QVERIFY(kept_t(t) == before);
    // Shows that dirty really made a link. Otherwise the comparison above could hold with no
    // section on either side.
    QVERIFY(t->section);
    // Zero means every wait cursor that was set has been taken off again, on the failing path too.
    QCOMPARE(presenter.cursorDepth, 0);
  }
}

void tst_propertyGenerator::argumentsByKind_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("operation");
  // The test numbers the parameters from 1, so an expected value is also the one-based position of
  // the parameter it came from.
  QTest::addColumn<std::vector<double>>("expected");
  QTest::newRow("open") << int(gen::kindOpen) << int(fakeAnalysisModule::openSection)
                        << std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8};
  QTest::newRow("rectangular") << int(gen::kindRectangular)
                               << int(fakeAnalysisModule::rectangularHollow)
                               << std::vector<double>{9, 10, 11, 12};
  // Whole axes in the record, semi-axes to the module; the wall as it is.
  QTest::newRow("elliptical") << int(gen::kindElliptical) << int(fakeAnalysisModule::elliptical)
                              << std::vector<double>{6.5, 7, 15};
}

void tst_propertyGenerator::argumentsByKind() {
  QFETCH(int, kind);
  QFETCH(int, operation);
  QFETCH(std::vector<double>, expected);
  document doc;
  fakeAnalysisModule module;
  module.values = sampleOutput();
  doc.analysisWorker->analysisInterface = &module;
  absSecType *t = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  t->generator.kind = kind;
  // Parameter i holds i + 1. The open section thus hands over positions 1 to 8, the rectangular
  // one 9 to 12 and the elliptical one 13 to 15, where the axes 13 and 14 are halved to 6.5 and 7
  // and the wall stays 15.
  for (int i = 0; i < gen::paramCount; ++i)
    t->generator.params[i] = i + 1;
  scriptedPresenter presenter;
  t->generateFromParameters(&doc);
  QCOMPARE(int(module.lastOperation), operation);
  QCOMPARE(module.sectionCalls, 1);
  QCOMPARE(module.arguments, expected);
  // A parametric shape is computed directly on the calling thread, unlike the polygon jobs further
  // down.
  QCOMPARE(module.callThread.load(), QThread::currentThread());
  QVERIFY(presenter.shown.isEmpty()); // success is silent
  // The module is declared after the document and is destroyed before it, so the document must let
  // go of the pointer here. The later tests end the same way.
  doc.analysisWorker->analysisInterface = nullptr;
}

void tst_propertyGenerator::storesTheTwelveValues() {
  document doc;
  fakeAnalysisModule module;
  module.values = sampleOutput();
  doc.analysisWorker->analysisInterface = &module;
  absSecType *t = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  absMaterial *steel = doc.materialModel->createEntity(QStringLiteral("steel"));
  steel->density = 7850;
  QSignalSpy changed(doc.sectionTypeModel, &modelBaseclass_statics::signal_modelChanged);
  QSignalSpy rows(doc.sectionTypeModel, &QAbstractItemModel::dataChanged);
  scriptedPresenter presenter;

  for (int entry = 0; entry < 2; ++entry) {
    // The presenter is shared by both passes, so the boxes of the first are dropped before the
    // second.
    presenter.shown.clear();
    dirty(doc, t); // a library section also sets the kind to None
    // The material supplies the density from which the mass is derived once the new area is
    // stored.
    t->setMaterial(steel);
    t->generator.kind = gen::kindRectangular;
    if (entry == 0)
      t->generateFromParameters(&doc);
    else
      t->generateFromOutlines(&doc, twoPolygons());
    // Only the outlines entry reports success with a box.
    QCOMPARE(presenter.texts(), entry == 0 ? QStringList() : QStringList{completed});
    const double *v = t->values;
    QCOMPARE(v[absSecType::valueIxx], 1.2346e-5); // five significant figures
    QCOMPARE(v[absSecType::valueIyy], 3.0782e-6);
    QCOMPARE(v[absSecType::valueJ], 5.96e-8);
    QCOMPARE(v[absSecType::valueArea], 0.00321);
    QCOMPARE(v[absSecType::valueWidth], 0.1332);
    QCOMPARE(v[absSecType::valueDepth], 0.2032);
    QCOMPARE(v[absSecType::valueZxx], 2.3e-4);
    QCOMPARE(v[absSecType::valueZyy], 4.62e-5);
    QCOMPARE(v[absSecType::valueSxx], 2.58e-4);
    QCOMPARE(v[absSecType::valueSyy], 7.07e-5);
    QCOMPARE(v[absSecType::valueFlange], 0.0096);
    QCOMPARE(v[absSecType::valueWeb], 0.0058);
    // The module supplies no value for these two, so the 7 and 8 from dirty must become zero and
    // not survive beside the new section.
    QCOMPARE(v[absSecType::valueD_t], 0.0);
    QCOMPARE(v[absSecType::valueB_t], 0.0);
    QVERIFY(!t->section);
    QCOMPARE(t->material, steel); // only the library section detaches
    // The mass comes from density times area: 7850 x 0.00321 = 25.1985 kg/m, then rounded to five
    // figures like the other values.
    QCOMPARE(v[absSecType::valueMass], roundSignificant(7850 * 0.00321, 5));
    QVERIFY(changed.count() >= 1);
    QVERIFY(!rows.isEmpty());
    // The first argument of dataChanged is the top left index, so this checks that the last notice
    // points at the row of this very type.
    QCOMPARE(rows.last().at(0).toModelIndex().row(), doc.sectionTypeModel->rowOf(t));
  }
  doc.analysisWorker->analysisInterface = nullptr;
}

void tst_propertyGenerator::failures_data() {
  QTest::addColumn<bool>("outlines");
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("result");
  QTest::addColumn<bool>("notFinite");
  QTest::addColumn<QStringList>("messages");
  const int open = gen::kindOpen;
  // The fake module would succeed here, so the refusal comes from the kind alone. It gives two
  // boxes: the invalid shape first, then the request to check the values.
  QTest::newRow("kind none") << false << int(gen::kindNone) << true << false
                             << QStringList{invalidShape, checkValues};
  QTest::newRow("kind custom") << false << int(gen::kindCustom) << true << false
                               << QStringList{invalidShape, checkValues};
  QTest::newRow("parameters refused")
      << false << open << false << false << QStringList{checkValues};
  // The module reports success, but one of its numbers is NaN. That counts as a failure and has
  // the same message as a refusal.
  QTest::newRow("parameters not finite")
      << false << open << true << true << QStringList{checkValues};
  // The outlines entry sends the user to the drawing, where the parameters entry sends them to the
  // values.
  QTest::newRow("polygons refused") << true << open << false << false << QStringList{checkDrawing};
  QTest::newRow("polygons not finite") << true << open << true << true << QStringList{checkDrawing};
}

void tst_propertyGenerator::failures() {
  QFETCH(bool, outlines);
  QFETCH(int, kind);
  QFETCH(bool, result);
  QFETCH(bool, notFinite);
  QFETCH(QStringList, messages);
  document doc;
  fakeAnalysisModule module;
  module.values = sampleOutput();
  // One bad number among the twelve is enough to reject the whole answer.
  if (notFinite)
    module.values.J = std::numeric_limits<double>::quiet_NaN();
  module.result = result;
  doc.analysisWorker->analysisInterface = &module;
  absSecType *t = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  dirty(doc, t);
  // Taken after dirty and before the call, so it records the linked library section and the two
  // marker values.
  const kept_t before(t);
  t->generator.kind = kind;
  scriptedPresenter presenter;
  if (outlines)
    t->generateFromOutlines(&doc, twoPolygons());
  else
    t->generateFromParameters(&doc);
  QCOMPARE(presenter.texts(), messages);
  for (const auto &s : presenter.shown)
    QCOMPARE(int(s.kind), int(messagePresenter::warning));
  QVERIFY(kept_t(t) == before);
  QCOMPARE(presenter.cursorDepth, 0);
  // A kind without a shape is turned away before the module is called at all.
  if (kind == gen::kindNone || kind == gen::kindCustom)
    QCOMPARE(module.sectionCalls, 0);
  doc.analysisWorker->analysisInterface = nullptr;
}

void tst_propertyGenerator::polygonsRunOnThePool() {
  document doc;
  fakeAnalysisModule module;
  module.values = sampleOutput();
  // Nothing in this test sets the release flag, so the job ends through the stop request that the
  // No brings about.
  module.holdUntilReleased = true;
  module.result = true;
  // The module's answer after a stop is false, which leads to the cancelled text and leaves the
  // type as it was.
  module.cancelResult = false;
  doc.analysisWorker->analysisInterface = &module;
  absSecType *t = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  dirty(doc, t);
  const kept_t before(t);
  // Shortened so that the first question comes after about 20 ms instead of half a minute.
  absSecType::pollIntervalMs = 1;
  absSecType::questionIntervalMs = 20;
  hookedPresenter presenter;
  presenter.answers = {messagePresenter::answerNo};
  // Starts at -1 so that a question that never came cannot pass for a cursor depth of 0.
  int depthAtQuestion = -1;
  presenter.onShow = [&](messagePresenter::kind_t kind, const QString &) {
    if (kind == messagePresenter::question)
      depthAtQuestion = presenter.cursorDepth;
  };
  // Returns only after the job has ended, so the polygons the module received can be read
  // afterwards without a lock.
  t->generateFromOutlines(&doc, twoPolygons());

  QVERIFY(module.callThread.load() != nullptr);
  QVERIFY(module.callThread.load() != QThread::currentThread());
  QCOMPARE(module.stopRequests.load(), 1);
  // The worker is busy inside the module, so the stop has to come from the waiting thread.
  QCOMPARE(module.stopThread.load(), QThread::currentThread());
  // The parentheses around the list keep the macro from splitting it at the comma.
  QCOMPARE(presenter.texts(), (QStringList{question, cancelledText}));
  QCOMPARE(presenter.shown[0].title, QStringLiteral("Section generator"));
  QCOMPARE(int(presenter.shown[0].kind), int(messagePresenter::question));
  QCOMPARE(depthAtQuestion, 0); // the wait cursor is off while the user is asked
  QCOMPARE(presenter.cursorDepth, 0);
  QVERIFY(kept_t(t) == before);
  // The polygons arrive one sequence each, points in order, in metres.
  QCOMPARE(module.receivedPolygons.size(), std::size_t(2));
  // Three and four points, as drawn: no closing point is added to either polygon.
  QCOMPARE(module.receivedPolygons[0].size(), std::size_t(3));
  QCOMPARE(module.receivedPolygons[1].size(), std::size_t(4));
  QCOMPARE(module.receivedPolygons[0][2].y(), 0.2);
  QCOMPARE(module.receivedPolygons[1][2].x(), 0.3);
  doc.analysisWorker->analysisInterface = nullptr;
}

// The job ends on the third question: three questions, each a question
// interval after the one before; a short job asks nothing.
void tst_propertyGenerator::questionAtItsCadence() {
  document doc;
  fakeAnalysisModule module;
  module.values = sampleOutput();
  module.holdUntilReleased = true;
  doc.analysisWorker->analysisInterface = &module;
  absSecType *t = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  absSecType::pollIntervalMs = 2;
  absSecType::questionIntervalMs = 40;
  // No answers are queued. The stop count of 0 checked below shows that the unscripted reply
  // counts as going on waiting.
  hookedPresenter presenter;
  QList<qint64> asked;
  QElapsedTimer clock;
  // Started before the generation, so the first entry also includes the time up to the first
  // question.
  clock.start();
  presenter.onShow = [&](messagePresenter::kind_t kind, const QString &) {
    if (kind != messagePresenter::question)
      return;
    asked << clock.elapsed();
    // Releasing the job from inside the third question leaves it a full interval to return before
    // a fourth could be due.
    if (asked.size() == 3)
      module.released = true;
  };
  t->generateFromOutlines(&doc, twoPolygons());
  QCOMPARE(presenter.texts(), (QStringList{question, question, question, completed}));
  QCOMPARE(module.stopRequests.load(), 0);
  // Only lower limits are checked, because a loaded machine can make a wait longer but must not
  // make it shorter.
  QVERIFY2(asked[0] > 40, qPrintable(QString::number(asked[0])));
  for (int i = 1; i < asked.size(); ++i)
    QVERIFY2(asked[i] - asked[i - 1] > 40, qPrintable(QString::number(asked[i] - asked[i - 1])));

  presenter.shown.clear();
  module.holdUntilReleased = false;
  module.delayMs = 0;
  // Back to the long interval, so that even a delayed start of the short job does not lead to a
  // question.
  absSecType::questionIntervalMs = 30000;
  t->generateFromOutlines(&doc, twoPolygons());
  QCOMPARE(presenter.texts(), QStringList{completed});
  doc.analysisWorker->analysisInterface = nullptr;
}

// A No asks the module to cancel, but the wait goes on (and so do the
// questions) until the module returns; a true answer is still stored.
void tst_propertyGenerator::noDoesNotEndTheWait() {
  document doc;
  fakeAnalysisModule module;
  module.values = sampleOutput();
  module.holdUntilReleased = true;
  // The module keeps working after a stop request, so only the release flag can end the job.
  module.honoursCancel = false;
  module.cancelResult = true;
  doc.analysisWorker->analysisInterface = &module;
  absSecType *t = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  dirty(doc, t);
  absSecType::pollIntervalMs = 1;
  absSecType::questionIntervalMs = 15;
  hookedPresenter presenter;
  // One No for each of the two questions. The second question also releases the job through the
  // hook.
  presenter.answers = {messagePresenter::answerNo, messagePresenter::answerNo};
  int questions = 0;
  presenter.onShow = [&](messagePresenter::kind_t kind, const QString &) {
    // The counter goes up only for questions, since the test on its left cuts the expression short
    // for the completed box.
    if (kind == messagePresenter::question && ++questions == 2)
      module.released = true;
  };
  t->generateFromOutlines(&doc, twoPolygons());
  QCOMPARE(presenter.texts(), (QStringList{question, question, completed}));
  // Each No sends its own request, although the first had no effect.
  QCOMPARE(module.stopRequests.load(), 2);
  // The true answer is stored in spite of the cancelling, so the markers are replaced and the
  // library section is detached, as after an ordinary success.
  QCOMPARE(t->values[absSecType::valueIxx], 1.2346e-5);
  QVERIFY(!t->section);
  doc.analysisWorker->analysisInterface = nullptr;
}

namespace {
// Draws nothing and only counts paint events. Without signals or slots of its own it needs no
// Q_OBJECT.
class paintCounter : public QWidget {
public:
  int paints = 0;

protected:
  void paintEvent(QPaintEvent *) override { ++paints; }
};
} // namespace

// Timers fire and windows repaint while the job runs: the job here is only
// released by a timer after a repaint was seen.
void tst_propertyGenerator::windowsKeepPaintingDuringTheWait() {
  document doc;
  fakeAnalysisModule module;
  module.values = sampleOutput();
  module.holdUntilReleased = true;
  doc.analysisWorker->analysisInterface = &module;
  absSecType *t = doc.sectionTypeModel->createEntity(QStringLiteral("t"));
  absSecType::pollIntervalMs = 5;
  paintCounter window;
  window.resize(64, 64);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Handles the paint events still waiting from the first showing, so they are not taken for a
  // repaint during the job.
  QCoreApplication::processEvents();
  // -1 means that the single shot timer has not fired yet.
  int paintsBefore = -1;
  // Started here but due during the blocking call below, so it fires only if the wait handles
  // events. The count is taken before the update is asked for.
  QTimer::singleShot(20, &window, [&] {
    paintsBefore = window.paints;
    // update only schedules a repaint, which needs a further turn of the event loop. The test
    // therefore depends on the wait handling events more than once.
    window.update();
  });
  QTimer check;
  check.setInterval(5);
  // The test for -1 matters: zero or more paints are already above -1, so without it the job would
  // be released at the first tick, before any repaint was asked for.
  QObject::connect(&check, &QTimer::timeout, &window, [&] {
    if (paintsBefore >= 0 && window.paints > paintsBefore)
      module.released = true;
  });
  check.start();
  scriptedPresenter presenter;
  // If the wait did not run the event loop, neither timer would fire and nothing in this test
  // would release the job.
  t->generateFromOutlines(&doc, twoPolygons());
  QVERIFY(module.released.load());
  QCOMPARE(presenter.texts(), QStringList{completed});
  doc.analysisWorker->analysisInterface = nullptr;
}

ORMO_TEST(tst_propertyGenerator)
#include "tst_propertygenerator.moc"
