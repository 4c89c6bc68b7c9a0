// The basic section generator: the six shape pages driven with keys (values
// read back in metres, shape names by the families' rules, Tab cycling),
// which page a record shows, and what Generate and Reset hand on.
#include "ormotest.h"
#include "scriptedpresenter.h"

#include "sections/basicgenerator.h"
#include "sections/basicgeneratorscenes.h"
#include "views/viewbaseclass.h"

#include <QApplication>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <cmath>
#include <memory>

namespace {
using gen = absSecType::generator_t;

// Most tests here drive a real, activated window with synthetic keys and clicks and compare what
// comes out. A record given to setGenerator fills the pages in millimetres; readFields takes a
// page's texts back into a record in metres, and a click on Generate sends a record out by signal.
// Slots ending in _data supply the rows for the slot of the same name. Key-driven tests need a
// fixed order: activate the window, show the page, then type, because the helpers check item focus
// as they go.
bool activate(QWidget *w) {
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w);
  // Activation may arrive after the call returns, so it is waited for; callers verify the result
  // because keys and focus checks depend on an active window.
  return QTest::qWaitForWindowActive(w);
}

// A property window that holds the generator as a composite field, as the
// section-type window does, so Tab and Shift+Tab reach the generator.
class hostWindow : public viewBaseclass {
public:
  // Builds the window around one generator, registered as a composite field and wired to the
  // window's focus signal, so the tests go through the same Tab route as a property window.
  hostWindow() : viewBaseclass(nullptr, nullptr, nullptr) {
    generator = new basicGeneratorWidget(this);
    compositeWidgets.push_back(generator);
    connect(this, &viewBaseclass::signal_advanceFocus, generator,
            &basicGeneratorWidget::slot_advanceFocus);
    layout->addWidget(generator, 0, 0);
    setLayout(layout);
    // The tests create this window on the stack, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // Owned by the window through Qt parenting; valid only while the window lives.
  basicGeneratorWidget *generator;
};

// Maps a row's page name to the view's scene. An unknown or empty name gives null, which
// pageForRecord uses as the expected scene when no page is to be shown; the other callers pass
// known names and dereference the result.
basicGeneratorScene *sceneByName(basicGeneratorView *v, const QString &name) {
  const QList<QPair<QString, basicGeneratorScene *>> all = {
      {"plate", v->scenePlate}, {"LT", v->sceneLT},     {"UB", v->sceneUB},
      {"RHS", v->sceneRHS},     {"oval", v->sceneOval}, {"ovalbar", v->sceneOvalBar}};
  for (const auto &p : all)
    if (p.first == name)
      return p.second;
  return nullptr;
}

// Types the texts into the shown page's fields with keys, moving on with Tab
// from the first field.
void typeFields(hostWindow &w, basicGeneratorScene *scene, const QStringList &texts) {
  basicGeneratorView *view = w.generator->view;
  view->setFocus(Qt::OtherFocusReason);
  // Keys sent to the view reach the scene's focus item, so both the view and the field need focus.
  scene->setFocusItem(scene->fields[0], Qt::OtherFocusReason);
  for (int i = 0; i < texts.size(); ++i) {
    QLineEdit *edit = scene->fields[std::size_t(i)]->lineEdit;
    // Confirms that the previous Tab landed on the right field before anything is typed into it.
    QCOMPARE(scene->focusItem(), scene->fields[std::size_t(i)]);
    // Emptying the field explicitly keeps this helper independent of whether focus selected the
    // text.
    edit->selectAll();
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClicks(view, texts[i]);
    // Shows that the field accepted every key, letters and signs included, so the bad texts in the
    // rows really reach the reading code.
    QCOMPARE(edit->text(), texts[i]);
    QTest::keyClick(view, Qt::Key_Tab);
  }
}

// The name has the form #rrggbb, so alpha plays no part in comparisons. The point must lie inside
// the image.
QString rgbAt(const QImage &image, QPoint p) {
  return QColor(image.pixel(p)).name();
}
} // namespace

class tst_basicGenerator : public QObject {
  Q_OBJECT
private slots:
  // Runs before the other slots and points the standard paths at test locations, away from the
  // user's own settings and data.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void fieldsOfEachPage_data();
  void fieldsOfEachPage();
  void shownValues_data();
  void shownValues();
  void typedValuesAndShapeNames_data();
  void typedValuesAndShapeNames();
  void tabCyclesThroughTheFields();
  void tabSelectsTheFieldText();
  void generateRefusesNoSection_data();
  void generateRefusesNoSection();
  void drawingAndFraming();
  void pageForRecord_data();
  void pageForRecord();
  void generateAndReset();
  void pageButtons();
};

// The order of the tips is the order of the fields, which is also the Tab order and the order of
// the typed texts in the later rows.
void tst_basicGenerator::fieldsOfEachPage_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QStringList>("tips");
  QTest::newRow("plate") << "plate" << QStringList{"Width", "Thickness"};
  QTest::newRow("LT") << "LT"
                      << QStringList{"Top flange width", "Top flange thickness", "Total depth",
                                     "Web thickness", "Top flange offset from web centre"};
  QTest::newRow("UB") << "UB"
                      << QStringList{"Top flange width",
                                     "Top flange thickness",
                                     "Total depth",
                                     "Web thickness",
                                     "Bottom flange width",
                                     "Bottom flange thickness",
                                     "Top flange offset from web centre",
                                     "Bottom flange offset from web centre"};
  QTest::newRow("RHS") << "RHS"
                       << QStringList{"Total width (minor axis)", "Total depth (major axis)",
                                      "Side wall thickness", "Top and bottom wall thickness"};
  // Whole axes, as the dimension lines show and the record holds.
  QTest::newRow("oval") << "oval" << QStringList{"Major axis", "Minor axis", "Wall thickness"};
  QTest::newRow("ovalbar") << "ovalbar" << QStringList{"Major axis", "Minor axis"};
}

void tst_basicGenerator::fieldsOfEachPage() {
  QFETCH(QString, page);
  QFETCH(QStringList, tips);
  basicGeneratorView view;
  basicGeneratorScene *scene = sceneByName(&view, page);
  // Checked first, so that the indexing below stays within the fields.
  QCOMPARE(int(scene->fields.size()), tips.size());
  // One size for the whole page matters beyond looks: drawingAndFraming works out the drawing
  // scale from the first field alone.
  const QSizeF size = scene->fields[0]->size();
  for (int i = 0; i < tips.size(); ++i) {
    basicGeneratorLineEdit *f = scene->fields[std::size_t(i)];
    QCOMPARE(f->toolTip(), tips[i]);
    QCOMPARE(f->size(), size);
    // The mask drops the vertical flags, so only right alignment is compared.
    QCOMPARE(f->lineEdit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(f->lineEdit->contextMenuPolicy(), Qt::NoContextMenu);
    QVERIFY(!f->lineEdit->acceptDrops());
  }
  // Every field lies apart from the others.
  for (int i = 0; i < tips.size(); ++i)
    for (int j = i + 1; j < tips.size(); ++j)
      QVERIFY(!scene->fields[std::size_t(i)]->sceneBoundingRect().intersects(
          scene->fields[std::size_t(j)]->sceneBoundingRect()));
}

// The text is metres times 1000 with one decimal: 0.20326 m is 203.26 mm and shows as "203.3",
// while -0.005 m keeps its sign as "-5.0".
void tst_basicGenerator::shownValues_data() {
  QTest::addColumn<double>("metres");
  QTest::addColumn<QString>("text");
  QTest::newRow("203.2") << 0.2032 << "203.2";
  QTest::newRow("zero") << 0.0 << "0.0";
  QTest::newRow("negative") << -0.005 << "-5.0";
  QTest::newRow("rounded") << 0.20326 << "203.3";
}

void tst_basicGenerator::shownValues() {
  QFETCH(double, metres);
  QFETCH(QString, text);
  basicGeneratorView view;
  gen g;
  // With the same value in every parameter, each field must show the same text whichever parameter
  // it is bound to.
  for (double &p : g.params)
    p = metres;
  // Fills all six pages at once, not only the one that would be shown.
  view.setGenerator(g);
  for (basicGeneratorScene *s : std::initializer_list<basicGeneratorScene *>{
           view.scenePlate, view.sceneLT, view.sceneUB, view.sceneRHS, view.sceneOval,
           view.sceneOvalBar})
    for (basicGeneratorLineEdit *f : s->fields)
      QCOMPARE(f->lineEdit->text(), text);
  // Read back through the one decimal shown.
  gen back;
  // Reading takes the text, not the value behind it, so 0.20326 comes back as 0.2033. Parameter 8
  // belongs to the first field of this page.
  view.sceneRHS->readFields(back);
  QCOMPARE(back.params[8], text.toDouble() / 1000);
}

// Each row gives the parameter indices a page writes and, in parallel, the expected values in
// metres. The three open pages write all of 0 to 7, with zero where they have no field; the hollow
// rectangle writes 8 to 11 and both ovals 12 to 14.
void tst_basicGenerator::typedValuesAndShapeNames_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QStringList>("typed");
  QTest::addColumn<QList<int>>("indices");
  QTest::addColumn<QList<double>>("params");
  QTest::addColumn<QString>("shape");
  const QList<int> open = {0, 1, 2, 3, 4, 5, 6, 7};
  // A plate's thickness goes into parameters 1 and 2 alike, so 10 mm gives 0.01 twice.
  QTest::newRow("plate") << "plate" << QStringList{"200", "10"} << open
                         << QList<double>{0.2, 0.01, 0.01, 0, 0, 0, 0, 0} << "RHS";
  // Text that does not parse as a number reads as 0, including a decimal comma.
  QTest::newRow("plate not numbers") << "plate" << QStringList{"12,5", "abc"} << open
                                     << QList<double>{0, 0, 0, 0, 0, 0, 0, 0} << "RHS";
  // The fifth field goes to parameter 6, as 4 and 5 describe a bottom flange this page lacks. An
  // offset of 25 on a 200 flange, one eighth, still names an angle; 100, the middle, names a tee.
  QTest::newRow("LT at the boundary is an angle")
      << "LT" << QStringList{"200", "12", "300", "10", "25"} << open
      << QList<double>{0.2, 0.012, 0.3, 0.01, 0, 0, 0.025, 0} << "RSA";
  QTest::newRow("LT tee") << "LT" << QStringList{"200", "12", "300", "10", "100"} << open
                          << QList<double>{0.2, 0.012, 0.3, 0.01, 0, 0, 0.1, 0} << "TEE";
  // Both webs sit mid-flange here, 100 of 200 and 90 of 180. Below, offsets at the same edge name
  // a channel, and offsets at opposite edges name a zed.
  QTest::newRow("UB centred") << "UB"
                              << QStringList{"200", "12", "400", "8", "180", "10", "100", "90"}
                              << open
                              << QList<double>{0.2, 0.012, 0.4, 0.008, 0.18, 0.01, 0.1, 0.09}
                              << "UB";
  QTest::newRow("UB channel") << "UB" << QStringList{"200", "12", "400", "8", "180", "10", "0", "0"}
                              << open << QList<double>{0.2, 0.012, 0.4, 0.008, 0.18, 0.01, 0, 0}
                              << "RSC";
  QTest::newRow("UB zed") << "UB" << QStringList{"200", "12", "400", "8", "180", "10", "200", "0"}
                          << open << QList<double>{0.2, 0.012, 0.4, 0.008, 0.18, 0.01, 0.2, 0}
                          << "ZED";
  // 150 of 200 is 0.75 on both flanges, and the next row has 0.25; at these limits the name stays
  // UB.
  QTest::newRow("UB at three quarters is neither")
      << "UB" << QStringList{"200", "12", "400", "8", "200", "10", "150", "150"} << open
      << QList<double>{0.2, 0.012, 0.4, 0.008, 0.2, 0.01, 0.15, 0.15} << "UB";
  QTest::newRow("UB at one quarter is neither")
      << "UB" << QStringList{"200", "12", "400", "8", "200", "10", "50", "50"} << open
      << QList<double>{0.2, 0.012, 0.4, 0.008, 0.2, 0.01, 0.05, 0.05} << "UB";
  QTest::newRow("RHS") << "RHS" << QStringList{"100", "200", "5", "6.5"} << QList<int>{8, 9, 10, 11}
                       << QList<double>{0.1, 0.2, 0.005, 0.0065} << "RHS";
  QTest::newRow("oval") << "oval" << QStringList{"300", "200", "10"} << QList<int>{12, 13, 14}
                        << QList<double>{0.3, 0.2, 0.01} << "CHS";
  // A solid bar has no wall field, so the wall is set to the larger axis, 0.1 here. That is more
  // than half the smaller axis, which is how pageForRecord tells a bar from a hollow oval.
  QTest::newRow("oval bar") << "ovalbar" << QStringList{"100", "60"} << QList<int>{12, 13, 14}
                            << QList<double>{0.1, 0.06, 0.1} << "CHS";
  // With the axes swapped the wall is still 0.1, so it follows the larger value and not the first
  // field.
  QTest::newRow("oval bar minor larger")
      << "ovalbar" << QStringList{"60", "100"} << QList<int>{12, 13, 14}
      << QList<double>{0.06, 0.1, 0.1} << "CHS";
}

void tst_basicGenerator::typedValuesAndShapeNames() {
  QFETCH(QString, page);
  QFETCH(QStringList, typed);
  QFETCH(QList<int>, indices);
  QFETCH(QList<double>, params);
  QFETCH(QString, shape);
  hostWindow w;
  QVERIFY(activate(&w));
  basicGeneratorView *view = w.generator->view;
  basicGeneratorScene *scene = sceneByName(view, page);
  view->showScene(scene);
  typeFields(w, scene, typed);
  // Without this stop the test would go on to read fields that were only partly typed.
  if (QTest::currentTestFailed())
    return;
  gen g;
  for (double &p : g.params)
    p = 9; // parameters the page does not name stay as they were
  g.cad = QStringLiteral("kept");
  // Reads straight from the scene without Generate, so no check of the dimensions comes between;
  // that is why unusable values can be rows here.
  scene->readFields(g);
  // An absolute tolerance is used because QCOMPARE on doubles is relative and would reject a tiny
  // remainder where 0 is expected.
  for (int i = 0; i < indices.size(); ++i)
    QVERIFY2(std::fabs(g.params[indices[i]] - params[i]) < 1e-12,
             qPrintable(QStringLiteral("param %1 = %2").arg(indices[i]).arg(g.params[indices[i]])));
  for (int i = 0; i < gen::paramCount; ++i)
    if (!indices.contains(i))
      QCOMPARE(g.params[i], 9.0);
  QCOMPARE(g.shapeName, shape);
  // Reading a page sets dimensions and shape name but not the kind, which is still the default;
  // the kind appears only in the record that Generate emits.
  QCOMPARE(g.kind, int(gen::kindNone));
  QCOMPARE(g.cad, QStringLiteral("kept"));
}

void tst_basicGenerator::tabCyclesThroughTheFields() {
  hostWindow w;
  QVERIFY(activate(&w));
  basicGeneratorView *view = w.generator->view;
  // Pages of two, eight and three fields, so wrapping is tried at different lengths.
  for (basicGeneratorScene *scene : std::initializer_list<basicGeneratorScene *>{
           view->scenePlate, view->sceneUB, view->sceneOval}) {
    view->showScene(scene);
    view->setFocus(Qt::OtherFocusReason);
    QVERIFY(QTest::qWaitFor([&] { return view->hasFocus(); }));
    // Removes the field focus so that the first Tab has to choose a starting field.
    scene->clearFocus();
    const int n = int(scene->fields.size());
    // Forward with no field focused: the first; then round and back to it.
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(scene->focusItem(), scene->fields[0]);
    for (int i = 1; i <= n; ++i) {
      // Odd steps use Tab and even ones Return, as both must move forward. At i == n the index
      // wraps to 0: on the plate page, Tab goes to field 1 and Return back to field 0.
      QTest::keyClick(view, i % 2 ? Qt::Key_Tab : Qt::Key_Return);
      QCOMPARE(scene->focusItem(), scene->fields[std::size_t(i % n)]);
    }
    // Backward from the first: the last.
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(scene->focusItem(), scene->fields.back());
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    // The smallest page has two fields, so n - 2 is never negative; there it is field 0.
    QCOMPARE(scene->focusItem(), scene->fields[std::size_t(n - 2)]);
    // Keys typed go to the focused field.
    QTest::keyClicks(view, QStringLiteral("42"));
    // Only the ending is checked, since replacing the old text is the subject of
    // tabSelectsTheFieldText.
    QVERIFY(scene->fields[std::size_t(n - 2)]->lineEdit->text().endsWith(QStringLiteral("42")));
    // Neither Tab nor Return may have closed the window or moved activation elsewhere.
    QVERIFY(w.isActiveWindow());
  }
}

// A field reached by Tab, or Shift+Tab, wrapping round or not, selects its
// text, so that the digits typed replace the value shown.
void tst_basicGenerator::tabSelectsTheFieldText() {
  hostWindow w;
  QVERIFY(activate(&w));
  basicGeneratorView *view = w.generator->view;
  basicGeneratorScene *scene = view->sceneUB;
  gen stored;
  stored.kind = gen::kindOpen;
  // Gives 10 to 80 mm, distinct and nonzero. Nonzero web and bottom flange thicknesses, parameters
  // 3 and 5, make this record open on the UB page.
  for (int i = 0; i < 8; ++i)
    stored.params[i] = 0.01 * (i + 1);
  view->setGenerator(stored);
  QCOMPARE(view->shownScene(), scene);
  view->setFocus(Qt::OtherFocusReason);
  QVERIFY(QTest::qWaitFor([&] { return view->hasFocus(); }));
  scene->clearFocus();
  const int n = int(scene->fields.size());
  // Asking for a selection first rules out an empty field, where the two texts would be equal with
  // nothing selected.
  const auto selected = [scene](int i) {
    const QLineEdit *edit = scene->fields[std::size_t(i)]->lineEdit;
    return edit->hasSelectedText() && edit->selectedText() == edit->text();
  };
  // Runs n + 1 Tabs: the first enters field 0 and the last wraps round to it again.
  for (int i = 0; i <= n; ++i) {
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(scene->focusItem(), scene->fields[std::size_t(i % n)]);
    QVERIFY2(selected(i % n), qPrintable(QString::number(i)));
  }
  QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
  QCOMPARE(scene->focusItem(), scene->fields.back());
  QVERIFY(selected(n - 1));
  QTest::keyClick(view, Qt::Key_Tab);
  QVERIFY(selected(0));
  // Nothing is deleted beforehand, unlike in typeFields, so "400" can stand alone only if the
  // selected "10.0" was replaced.
  QTest::keyClicks(view, QStringLiteral("400"));
  QCOMPARE(scene->fields[0]->lineEdit->text(), QStringLiteral("400"));
}

// The third column is the ending of the refusal message. Where several dimensions are wrong, the
// first one in field order is named. Limits are strict: a thickness equal to the depth, or to half
// the width, is refused.
void tst_basicGenerator::generateRefusesNoSection_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QStringList>("typed");
  QTest::addColumn<QString>("why"); // empty: generated
  QTest::newRow("plate") << "plate" << QStringList{"200", "10"} << QString();
  QTest::newRow("plate without thickness")
      << "plate" << QStringList{"200", "0"} << "Thickness must be at least 0.1 mm.";
  QTest::newRow("plate of letters")
      << "plate" << QStringList{"abc", "10"} << "Width must be at least 0.1 mm.";
  QTest::newRow("angle") << "LT" << QStringList{"100", "10", "100", "10", "5"} << QString();
  QTest::newRow("tee flange as deep as the tee")
      << "LT" << QStringList{"200", "300", "300", "10", "100"}
      << "Top flange thickness must be less than the total depth.";
  // Offsets run from the flange edge to the web's centre. A 10 web at 206 spans 201 to 211, past
  // the end of a 200 flange.
  QTest::newRow("tee web off its flange")
      << "LT" << QStringList{"200", "12", "300", "10", "206"}
      << "Top flange offset from web centre must place the web on the flange.";
  QTest::newRow("tee negative web") << "LT" << QStringList{"200", "12", "300", "-10", "100"}
                                    << "Web thickness must be at least 0.1 mm.";
  QTest::newRow("I") << "UB" << QStringList{"200", "12", "400", "8", "200", "12", "100", "100"}
                     << QString();
  // Every value here is below 0.1 mm, so the message names the first field.
  QTest::newRow("I appended to 0.0")
      << "UB"
      << QStringList{"0.0200", "0.012", "0.0400", "0.08", "0.0200", "0.012", "0.0100", "0.0100"}
      << "Top flange width must be at least 0.1 mm.";
  // Each flange is thinner than the depth, but 200 + 200 equals 400 and leaves no room for a web.
  QTest::newRow("I flanges deeper than the section")
      << "UB" << QStringList{"200", "200", "400", "8", "200", "200", "100", "100"}
      << "Top and bottom flange thicknesses together must be less than the total depth.";
  QTest::newRow("I without bottom flange")
      << "UB" << QStringList{"200", "12", "400", "8", "0", "0", "100", "0"}
      << "Bottom flange width must be at least 0.1 mm.";
  // An 8 web centred at -5 spans -9 to -1, wholly before the flange begins at 0.
  QTest::newRow("I bottom web off its flange")
      << "UB" << QStringList{"200", "12", "400", "8", "200", "12", "100", "-5"}
      << "Bottom flange offset from web centre must place the web on the flange.";
  QTest::newRow("box") << "RHS" << QStringList{"100", "200", "5", "6"} << QString();
  QTest::newRow("box of walls") << "RHS" << QStringList{"100", "200", "50", "6"}
                                << "Side wall thickness must be less than half the total width.";
  QTest::newRow("box deep walls")
      << "RHS" << QStringList{"100", "200", "5", "120"}
      << "Top and bottom wall thickness must be less than half the total depth.";
  QTest::newRow("box without depth") << "RHS" << QStringList{"100", "0", "5", "6"}
                                     << "Total depth (major axis) must be at least 0.1 mm.";
  QTest::newRow("oval") << "oval" << QStringList{"300", "200", "10"} << QString();
  // A wall of 100 is under half the major axis, 150, but equals half the minor axis, so the
  // smaller axis decides.
  QTest::newRow("oval filled") << "oval" << QStringList{"300", "200", "100"}
                               << "Wall thickness must be less than half of each axis.";
  QTest::newRow("oval bar") << "ovalbar" << QStringList{"100", "60"} << QString();
  QTest::newRow("oval bar flat") << "ovalbar" << QStringList{"100", "-60"}
                                 << "Minor axis must be at least 0.1 mm.";
}

// Generate hands on only dimensions that make a section; others are
// refused with a message that says which, and nothing is handed on.
void tst_basicGenerator::generateRefusesNoSection() {
  QFETCH(QString, page);
  QFETCH(QStringList, typed);
  QFETCH(QString, why);
  // Collects messages in its shown list, where the test can read their kind, title and text.
  scriptedPresenter presenter;
  hostWindow w;
  QVERIFY(activate(&w));
  basicGeneratorWidget *widget = w.generator;
  basicGeneratorView *view = widget->view;
  QList<gen> emitted;
  // Sender and receiver share a thread, so the slot runs during the click and the list can be
  // checked straight after it.
  connect(widget, &basicGeneratorWidget::signal_generate, this,
          [&](const gen &g) { emitted << g; });
  basicGeneratorScene *scene = sceneByName(view, page);
  view->showScene(scene);
  typeFields(w, scene, typed);
  if (QTest::currentTestFailed())
    return;
  QPushButton *generate = nullptr;
  for (QPushButton *b : widget->findChildren<QPushButton *>())
    if (b->text() == QStringLiteral("Generate"))
      generate = b;
  QVERIFY(generate);
  QTest::mouseClick(generate, Qt::LeftButton);
  // An accepted section must give one emission and no message at all.
  if (why.isEmpty()) {
    QCOMPARE(presenter.shown.size(), 0);
    QCOMPARE(emitted.size(), 1);
    return;
  }
  QCOMPARE(emitted.size(), 0);
  QCOMPARE(presenter.shown.size(), 1);
  QCOMPARE(presenter.shown[0].kind, messagePresenter::warning);
  QCOMPARE(presenter.shown[0].title, QStringLiteral("Section generator"));
  QCOMPARE(presenter.shown[0].text, "These dimensions make no section. " + why);
}

// The pictures: gold shapes with crimson lines, hollow by the odd-even rule,
// centred in the view at one pixel per scene unit.
void tst_basicGenerator::drawingAndFraming() {
  basicGeneratorView view;
  // Uses the smallest allowed size, where the framing has the least room.
  view.resize(view.minimumSize());
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  // Positions are in drawing units, multiplied by the scale S to give scene units, with y growing
  // downwards.
  struct probe_t {
    basicGeneratorScene *scene;
    QPointF drawing; // drawing units
    bool gold;
  };
  // Points are chosen inside or outside the shape: for the UB, 0.1 from the centre lies in the
  // web, 0.6 beside it, and 0.6 at height -0.8 in the top flange. On the solid oval, (0.9, 0.9) is
  // outside because 0.81 + 0.81 exceeds 1.
  const probe_t probes[] = {
      {view.sceneUB, {0.1, 0}, true},        {view.sceneUB, {0.6, 0}, false},
      {view.sceneUB, {0.6, -0.8}, true},     {view.sceneLT, {0.1, 0.8}, true},
      {view.scenePlate, {0, 0}, true},       {view.sceneRHS, {0, 0}, false},
      {view.sceneRHS, {0.9, 0.5}, true},     {view.sceneOval, {0, 0}, false},
      {view.sceneOval, {0, 0.9}, true},      {view.sceneOvalBar, {0, 0}, true},
      {view.sceneOvalBar, {0.9, 0.9}, false}};
  for (const probe_t &p : probes) {
    view.showScene(p.scene);
    QCOMPARE(view.transform(), QTransform());
    const QRectF items = p.scene->itemsBoundingRect();
    // The scene rectangle is the items' bounds with a margin of 4 units on each side.
    QCOMPARE(view.sceneRect(), items.adjusted(-4, -4, 4, 4));
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    const QImage image = view.viewport()->grab().toImage();
    // Scene units per drawing unit, from the width of the total depth line.
    const double S =
        p.scene->fields[0]->size().height() / 0.3 > p.scene->fields[0]->size().width() / 0.9
            ? p.scene->fields[0]->size().height() / 0.3
            : p.scene->fields[0]->size().width() / 0.9;
    // S is the larger of height / 0.3 and width / 0.9, so a field fits a box of 0.9 by 0.3 drawing
    // units. A field of 54 by 15 would give max(50, 60) = 60.
    const QPoint at = view.mapFromScene(p.drawing * S);
    QVERIFY2((rgbAt(image, at) == QColor("gold").name()) == p.gold,
             qPrintable(QStringLiteral("%1 at %2,%3 of %4x%5 (%6)")
                            .arg(rgbAt(image, at))
                            .arg(at.x())
                            .arg(at.y())
                            .arg(image.width())
                            .arg(image.height())
                            .arg(p.scene->metaObject()->className())));
  }
  // Crimson outline: a pixel on the UB's top edge.
  view.showScene(view.sceneUB);
  QCoreApplication::processEvents();
  const QImage image = view.viewport()->grab().toImage();
  const QSizeF f = view.sceneUB->fields[0]->size();
  const double S = std::max(f.height() / 0.3, f.width() / 0.9);
  const QPoint edge = view.mapFromScene(QPointF(0.5, -1) * S);
  bool crimson = false;
  // Rounding to whole pixels can miss a thin line by one row, so the rows above and below are
  // tried too.
  for (int dy = -1; dy <= 1; ++dy) {
    const QColor c(image.pixel(edge + QPoint(0, dy)));
    // Wide limits accept crimson blended by antialiasing, while the green limit keeps out the gold
    // fill, whose green is high.
    crimson = crimson || (c.red() > 180 && c.green() < 80 && c.blue() < 110);
  }
  QVERIFY(crimson);
}

// The web is tested before the bottom flange, so a bottom thickness of 0.01 does not stop a record
// without a web from being a plate. A web of 1e-12 already counts as one; 1e-13 does not.
void tst_basicGenerator::pageForRecord_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<double>("web");
  QTest::addColumn<double>("bottom");
  QTest::addColumn<double>("wall");
  QTest::addColumn<QString>("page");
  QTest::newRow("open, no web") << 1 << 0.0 << 0.01 << 0.0 << "plate";
  QTest::newRow("open, web 1e-13") << 1 << 1e-13 << 0.01 << 0.0 << "plate";
  QTest::newRow("open, web 1e-12, no bottom") << 1 << 1e-12 << 0.0 << 0.0 << "LT";
  QTest::newRow("open, web, no bottom") << 1 << 0.008 << 0.0 << 0.0 << "LT";
  QTest::newRow("open, web and bottom") << 1 << 0.008 << 0.01 << 0.0 << "UB";
  QTest::newRow("rectangular") << 2 << 0.0 << 0.0 << 0.0 << "RHS";
  // The axes set in the test are 0.1 and 0.06, so a wall of 0.03 is half the smaller one and fills
  // the section, while 0.0299 leaves a hollow.
  QTest::newRow("oval, wall fills") << 3 << 0.0 << 0.0 << 0.03 << "ovalbar";
  QTest::newRow("oval, hollow") << 3 << 0.0 << 0.0 << 0.0299 << "oval";
  // An empty page name stands for no scene, expected for None and Custom although both rows have a
  // web and a bottom flange.
  QTest::newRow("none") << 0 << 0.008 << 0.01 << 0.0 << "";
  QTest::newRow("custom") << 4 << 0.008 << 0.01 << 0.0 << "";
}

void tst_basicGenerator::pageForRecord() {
  QFETCH(int, kind);
  QFETCH(double, web);
  QFETCH(double, bottom);
  QFETCH(double, wall);
  QFETCH(QString, page);
  basicGeneratorView view;
  view.showScene(view.sceneRHS); // a page shown before must not stay for None
  gen g;
  g.kind = kind;
  g.params[0] = 0.2;
  g.params[1] = 0.012;
  g.params[3] = web;
  g.params[5] = bottom;
  g.params[12] = 0.1;
  g.params[13] = 0.06;
  g.params[14] = wall;
  view.setGenerator(g);
  // The cast gives both sides one pointer type for QCOMPARE and also carries null through.
  QCOMPARE(view.scene(), static_cast<QGraphicsScene *>(sceneByName(&view, page)));
  // Every page holds the record's values, whichever is shown.
  QCOMPARE(view.scenePlate->fields[0]->lineEdit->text(), QStringLiteral("200.0"));
  QCOMPARE(view.sceneUB->fields[1]->lineEdit->text(), QStringLiteral("12.0"));
  QCOMPARE(view.sceneOval->fields[1]->lineEdit->text(), QStringLiteral("60.0"));
  QCOMPARE(view.record.kind, kind);
}

void tst_basicGenerator::generateAndReset() {
  hostWindow w;
  QVERIFY(activate(&w));
  basicGeneratorWidget *widget = w.generator;
  basicGeneratorView *view = widget->view;
  QList<gen> emitted;
  connect(widget, &basicGeneratorWidget::signal_generate, this,
          [&](const gen &g) { emitted << g; });
  // The window's answer to Reset: reload the stored record.
  gen stored;
  stored.kind = gen::kindOpen;
  stored.params[0] = 0.2;
  stored.params[1] = 0.012;
  stored.params[2] = 0.4;
  stored.params[3] = 0.008;
  stored.params[4] = 0.18;
  stored.params[5] = 0.01;
  stored.params[6] = 0.1;
  stored.params[7] = 0.09;
  // The widget only announces Reset; restoring the values is left to the receiver, a part the test
  // plays here.
  connect(widget, &basicGeneratorWidget::signal_reset, this, [&] { view->setGenerator(stored); });
  view->setGenerator(stored);
  auto *generate = widget->findChild<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
  QPushButton *generateButton = nullptr, *resetButton = nullptr;
  for (QPushButton *b : widget->findChildren<QPushButton *>()) {
    if (b->text() == QStringLiteral("Generate"))
      generateButton = b;
    if (b->text() == QStringLiteral("Reset"))
      resetButton = b;
  }
  Q_UNUSED(generate);
  QVERIFY(generateButton && resetButton);
  QCOMPARE(generateButton->toolTip(), QStringLiteral("Generate the section"));
  QCOMPARE(resetButton->toolTip(),
           QStringLiteral("Discard the current values and reset to their previous values"));

  QTest::mouseClick(generateButton, Qt::LeftButton);
  QCOMPARE(emitted.size(), 1);
  QCOMPARE(emitted[0].kind, int(gen::kindOpen));
  QCOMPARE(emitted[0].shapeName, QStringLiteral("UB"));
  QCOMPARE(emitted[0].params[7], 0.09);

  // Another page, new values, then Reset: the stored record comes back.
  view->slot_pickRHS();
  typeFields(w, view->sceneRHS, {"100", "200", "5", "6"});
  QTest::mouseClick(generateButton, Qt::LeftButton);
  QCOMPARE(emitted.size(), 2);
  // The kind follows the page shown at the click, not the open record loaded before.
  QCOMPARE(emitted[1].kind, int(gen::kindRectangular));
  QCOMPARE(emitted[1].params[9], 0.2);
  QCOMPARE(emitted[1].params[6], 0.1); // from the earlier generation
  QCOMPARE(emitted[1].shapeName, QStringLiteral("RHS"));
  QTest::mouseClick(resetButton, Qt::LeftButton);
  QCOMPARE(view->scene(), static_cast<QGraphicsScene *>(view->sceneUB));
  // The stored record never set the hollow section's depth, so the typed 200 gives way to zero.
  QCOMPARE(view->sceneRHS->fields[1]->lineEdit->text(), QStringLiteral("0.0"));

  // No page: None, or Custom kept.
  gen custom;
  custom.kind = gen::kindCustom;
  view->setGenerator(custom);
  QTest::mouseClick(generateButton, Qt::LeftButton);
  // With no page shown there is nothing to read or check, so the record goes out with its kind
  // kept. The previous emission was rectangular, so this also proves that a new one arrived.
  QCOMPARE(emitted.last().kind, int(gen::kindCustom));
  // This 0.2 is the depth from the hollow section generated above; neither Reset nor loading the
  // custom record replaced it.
  QCOMPARE(emitted.last().params[9], 0.2); // left as they were
  // Unlike loading a record, clearing also drops the values kept from the last generation, as the
  // zero in the final check shows.
  view->clear();
  QVERIFY(!view->scene());
  QCOMPARE(view->sceneUB->fields[0]->lineEdit->text(), QStringLiteral("0.0"));
  QTest::mouseClick(generateButton, Qt::LeftButton);
  QCOMPARE(emitted.last().kind, int(gen::kindNone));
  QCOMPARE(emitted.last().params[9], 0.0);
}

void tst_basicGenerator::pageButtons() {
  basicGeneratorWidget widget;
  basicGeneratorView *view = widget.view;
  QList<QPushButton *> shapes;
  // The shape buttons carry icons and no caption, which sets them apart from Generate and Reset.
  for (QPushButton *b : widget.findChildren<QPushButton *>())
    if (b->text().isEmpty())
      shapes << b;
  QCOMPARE(shapes.size(), 6);
  const QStringList tips = {"Create a plate section",
                            "Create an angle or tee section",
                            "Create a three-plate open section",
                            "Create a rectangular hollow section",
                            "Create an oval hollow section",
                            "Create an oval solid section"};
  // Runs parallel to the tips and to the order in which the buttons are found, which is the order
  // of the widget's children.
  const QList<QGraphicsScene *> pages = {view->scenePlate, view->sceneLT,   view->sceneUB,
                                         view->sceneRHS,   view->sceneOval, view->sceneOvalBar};
  for (int i = 0; i < 6; ++i) {
    QCOMPARE(shapes[i]->toolTip(), tips[i]);
    QVERIFY(!shapes[i]->icon().isNull());
    QTest::mouseClick(shapes[i], Qt::LeftButton);
    QCOMPARE(view->scene(), pages[i]);
  }
  // The page already shown is not framed again.
  const QRectF moved(-1000, -1000, 50, 50);
  // A marker rectangle that framing would overwrite. The loop ended on the sixth page, so clicking
  // its button again must leave the marker in place.
  view->setSceneRect(moved);
  QTest::mouseClick(shapes[5], Qt::LeftButton);
  QCOMPARE(view->sceneRect(), moved);
  QCOMPARE(view->record.kind, int(gen::kindNone)); // a page switch generates nothing
}

ORMO_TEST(tst_basicGenerator)
#include "tst_basicgenerator.moc"
