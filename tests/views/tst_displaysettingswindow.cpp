// The display settings window: the flag boxes bound to the settings rows,
// the five lists, every slider's formula both ways with its label, the page
// buttons, binding and unbinding, and how the main window makes and feeds it.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "entities/groupgroup.h"
#include "models/displaysettings.h"
#include "models/modelgroup.h"
#include "views/viewdisplaysettings.h"
#include "world/scene.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <memory>

namespace {
using W = viewDisplaySettings;

// Clicks a check box on its indicator (its middle may lie past its text).
void clickBox(QCheckBox *box) {
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// Members are destroyed in reverse order: the window first, then the settings it may be bound to,
// then the document both were built on. The constructor leaves the window unbound, so a test can
// set up the settings beforehand or leave out bind() to look at a window without any.
struct windowFixture {
  document doc;
  std::unique_ptr<displaySettings> settings;
  std::unique_ptr<W> window;
  windowFixture() {
    settings = std::make_unique<displaySettings>(worldSources(&doc), true);
    window = std::make_unique<W>(&doc, nullptr);
  }
  // Whatever update is already queued for the settings is handled before the window is attached,
  // so it cannot arrive later among the updates that a test counts.
  void bind() {
    deliver();
    window->slot_setDisplaySettings(settings.get());
  }
  // Delivers the settings update that the setters post.
  void deliver() { QCoreApplication::sendPostedEvents(settings.get(), 0); }
  // Reads the names through the view's own model and model column, so they come back filtered and
  // sorted as the view shows them. A view without a model gives an empty list, which
  // settingsThatGoAreLetGo relies on once the settings are destroyed.
  QStringList listed(int list) const {
    QStringList names;
    const QAbstractItemModel *m = window->listView(list)->model();
    for (int r = 0; m && r < m->rowCount(); ++r)
      names << m->index(r, window->listView(list)->modelColumn()).data().toString();
    return names;
  }
};
} // namespace

class tst_displaySettingsWindow : public QObject {
  Q_OBJECT
private slots:
  // Runs once before the other tests. geometryKeptOnClose removes and rewrites a stored setting,
  // so the standard paths must point to the test locations by then.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  // bind() is not called here, so the values, labels and check marks compared are the ones the
  // window is built with.
  void controls() {
    windowFixture f;
    W &w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Display settings (untitled.ormo) - ORMO"));
    QCOMPARE(w.minimumSize(), QSize(128, 128));
    // Wide enough for its columns side by side.
    QCOMPARE(w.sizeHint().height(), 360);
    QVERIFY(w.sizeHint().width() >= 512);
    QCOMPARE(w.focusProxy(), static_cast<QWidget *>(w.scrollArea()));
    // A child widget counts as visible only once its window is shown, so this has to come before
    // the isVisible() checks on boxes and sliders.
    w.show();
    for (int row = 0; row < W::boxCount; ++row) {
      QCheckBox *box = w.checkBox(row);
      QCOMPARE(box->text(), displaySettings::flagLabel(row));
      QVERIFY(box->isChecked());
      QCOMPARE(box->focusPolicy(), Qt::NoFocus);
      // "Axial forces" and "Torsions" are never shown.
      QCOMPARE(box->isVisible(), row != 18 && row != 20);
    }
    // A doubled ampersand is how Qt button text writes a literal one, since a single one marks a
    // shortcut key. text() returns the string with both.
    const QStringList pageTexts = {
        "Geometry\n&& Loads", "Groups\n&& Loadcases", "Results", "Combinations\n&& Natural Modes",
        "Scales\n&& Quality", "CAD\n&& Styles"};
    for (int p = 0; p < W::pageCount; ++p)
      QCOMPARE(w.pageButton(p)->text(), pageTexts[p]);
    const QStringList titles = {"Groups", "Loadcases", "Combinations", "Natural modes", "Styles"};
    for (int c = 0; c < W::listCount; ++c) {
      // The list must be a direct child of its group box; with another widget between them the
      // cast gives null and the next check stops the test.
      auto *box = qobject_cast<QGroupBox *>(w.listView(c)->parentWidget());
      QVERIFY(box);
      QCOMPARE(box->title(), titles[c]);
      QVERIFY(w.listView(c)->toolTip().startsWith("Restrict the drawing of"));
      QVERIFY(w.listView(c)->uniformItemSizes());
    }
    // The boxes of "Geometry / Loading" in the order of their rows.
    auto *geometry = qobject_cast<QGroupBox *>(w.checkBox(0)->parentWidget());
    // findChildren returns the boxes in the order the parent holds them, not by their place on the
    // screen, so the comparison below depends on the order in which they were added.
    QVERIFY(geometry);
    QCOMPARE(geometry->title(), QStringLiteral("Geometry / Loading"));
    QStringList inGeometry;
    for (QCheckBox *b : geometry->findChildren<QCheckBox *>())
      inGeometry << b->text();
    QCOMPARE(inGeometry, (QStringList{"Nodes", "Members", "Node loads", "Member loads",
                                      "Settlements", "Thermals", "LOFs"}));
    // One expected slider: its range and steps, the value it has before any settings are bound,
    // and the label that belongs to that value. The texts are read as UTF-8 because one of them is
    // the infinity sign.
    struct slider_t {
      int which, minimum, maximum, single, page, start;
      const char *tip;
      const char *label;
    };
    // The labels follow from the start values: section 1 reads 0.1 and zoom 10 reads 1.0, a tenth
    // each, while transition 1 reads 10 %.
    const slider_t sliders[] = {
        {W::sliderSections, 0, 25, 1, 5, 1, "Scale for member cross-section rendering", "0.1"},
        {W::sliderLoads, 1, 100, 1, 10, 1, "Scale for load rendering (non-linear)", "(log)"},
        {W::sliderStress, 1, 1000, 5, 50, 250, "Scale for stress rendering",
         "250 N/mm<sup>2</sup>"},
        {W::sliderTime, 0, 200, 1, 10, 0, "Speed of time", "0.00"},
        {W::sliderVisibility, 0, 100, 1, 10, 100, "Visibility range beyond which items are hidden.",
         "\u221E"},
        {W::sliderTransition, 0, 9, 1, 1, 1, "Range of transition from no fog to full fog.",
         "10 %"},
        {W::sliderQuality, 0, 4, 1, 1, 1, "Rendering quality", "Low"},
        {W::sliderZoom, 10, 100, 2, 10, 10, "Zoom factor", "1.0"}};
    for (const slider_t &s : sliders) {
      QSlider *slider = w.slider(s.which);
      QCOMPARE(slider->minimum(), s.minimum);
      QCOMPARE(slider->maximum(), s.maximum);
      QCOMPARE(slider->singleStep(), s.single);
      QCOMPARE(slider->pageStep(), s.page);
      QCOMPARE(slider->value(), s.start);
      QCOMPARE(slider->toolTip(), QString::fromUtf8(s.tip));
      QCOMPARE(w.valueLabel(s.which)->text(), QString::fromUtf8(s.label));
      QCOMPARE(slider->tickPosition(),
               s.which == W::sliderQuality ? QSlider::TicksBelow : QSlider::NoTicks);
      // The zoom slider stays hidden even in a shown window, yet it keeps a range, a label and its
      // link to the settings, which the "zoom 25" row tests.
      QCOMPARE(slider->isVisible(), s.which != W::sliderZoom);
    }
    // Without rich text the sup tags of the unit would appear as plain characters.
    QCOMPARE(w.valueLabel(W::sliderStress)->textFormat(), Qt::RichText);
    // "Highest" is the label of quality 4. Room for it is reserved from the start, so the label
    // fits at that setting too.
    QVERIFY(w.valueLabel(W::sliderQuality)->minimumWidth() >=
            w.valueLabel(W::sliderQuality)->fontMetrics().horizontalAdvance("Highest"));
    // Without settings every page is disabled.
    QVERIFY(!w.scrollArea()->isEnabled());
  }

  void boxesBoundToRows() {
    windowFixture f;
    // The two fields are written directly before binding, so the boxes can agree with them only if
    // binding reads the settings.
    f.settings->flag[displaySettings::nodes] = false;
    f.settings->flag[displaySettings::axials] = true;
    f.bind();
    W &w = *f.window;
    QVERIFY(w.scrollArea()->isEnabled());
    // A row number is not a flag number; flagOfRow() translates between them, and indexing flag by
    // the row itself would compare the wrong entries.
    for (int row = 0; row < W::boxCount; ++row)
      QCOMPARE(w.checkBox(row)->isChecked(), f.settings->flag[displaySettings::flagOfRow(row)]);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Each click is checked without deliver() in between: the flag is written during the click.
    // Row 2 goes from on to off, and row 0 from the off state set above to on, so both directions
    // are covered.
    clickBox(w.checkBox(2));
    QVERIFY(!f.settings->flag[displaySettings::members]);
    clickBox(w.checkBox(0));
    QVERIFY(f.settings->flag[displaySettings::nodes]);
    // Others follow the settings they show.
    f.settings->setData(f.settings->index(23, 0), true);
    // The change came from the model side, and the box shows it with no posted update delivered
    // first.
    QVERIFY(w.checkBox(23)->isChecked());
  }

  void listsFilteredSortedAndFollowing() {
    windowFixture f;
    for (const char *name : {"b", "C", "a"})
      f.doc.groupModel->createEntity(QString::fromLatin1(name));
    f.bind();
    // Created as b, C, a and listed as a, b, C: the order ignores case. By character code the
    // capital C would come first.
    QCOMPARE(f.listed(0), (QStringList{"a", "b", "C"}));
    QCOMPARE(f.listed(2), QStringList());
    QCOMPARE(f.window->listView(0)->modelColumn(), 1);
    // A group added to the document resets the settings: the list follows.
    f.doc.groupModel->createEntity(QStringLiteral("B2"));
    // Ignoring case, "B2" comes after "b", its own beginning, and before "C".
    QCOMPARE(f.listed(0), (QStringList{"a", "b", "B2", "C"}));
    // Checking an entry in the list writes the settings.
    const QModelIndex first = f.window->listView(0)->model()->index(0, 1);
    // The index belongs to the list's model, where row 0 is "a" although it was created third. The
    // write must be mapped back through the sorting to reach that group and not "b".
    QVERIFY(f.window->listView(0)->model()->setData(first, Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(f.settings->groupState(f.doc.groupModel->findByName("a")), 1);
  }

  // Each row moves one slider to a value and names the settings field to read, the number expected
  // there and the label. The casts to int match the type declared for the first column.
  void slidersToSettings_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("label");
    const QString infinity(QChar(0x221E));
    // The distance is 10 to the power of value / 50: 0 gives 1 m, 50 gives 10 m and 75 gives
    // 10^1.5, about 31.6 m. At the top, 100 is stored as 100 but labelled as infinity.
    QTest::newRow("visibility 0") << int(W::sliderVisibility) << 0 << "fog" << 1.0 << "1.0 m";
    QTest::newRow("visibility 50") << int(W::sliderVisibility) << 50 << "fog" << 10.0 << "10.0 m";
    QTest::newRow("visibility 75")
        << int(W::sliderVisibility) << 75 << "fog" << std::pow(10.0, 1.5) << "31.6 m";
    QTest::newRow("visibility 100")
        << int(W::sliderVisibility) << 100 << "fog" << 100.0 << infinity;
    // The slider's number is stored unchanged and the label shows ten times it as a percentage: 9
    // gives 90 %.
    QTest::newRow("transition 9") << int(W::sliderTransition) << 9 << "cutoff" << 9.0 << "90 %";
    QTest::newRow("transition 0") << int(W::sliderTransition) << 0 << "cutoff" << 0.0 << "0 %";
    // The scale is (value / 100)^4 / 1.6, so 100 gives 1 / 1.6 = 0.625 and 50 gives 0.0625 / 1.6 =
    // 0.0390625. The reaction, shear and moment rows expect the same curve.
    QTest::newRow("loads 100") << int(W::sliderLoads) << 100 << "load" << 0.625 << "(log)";
    QTest::newRow("loads 50") << int(W::sliderLoads) << 50 << "load" << 0.0390625 << "(log)";
    QTest::newRow("reaction 50") << int(W::sliderReactions) << 50 << "reaction" << 0.0390625
                                 << "(log)";
    QTest::newRow("shears 100") << int(W::sliderShears) << 100 << "shear" << 0.625 << "(log)";
    QTest::newRow("B.M.s 50") << int(W::sliderMoments) << 50 << "moment" << 0.0390625 << "(log)";
    // The slider counts N/mm² and the setting holds a million times that: 250 becomes 2.5e8.
    QTest::newRow("stress 250") << int(W::sliderStress) << 250 << "stress" << 2.5e8
                                << "250 N/mm<sup>2</sup>";
    // The rate is stored as the slider's number, while the label divides it by 50: 200 reads 4.00.
    QTest::newRow("time 200") << int(W::sliderTime) << 200 << "rate" << 200.0 << "4.00";
    QTest::newRow("time 0") << int(W::sliderTime) << 0 << "rate" << 0.0 << "0.00";
    QTest::newRow("quality 4") << int(W::sliderQuality) << 4 << "quality" << 4.0 << "Highest";
    QTest::newRow("quality 0") << int(W::sliderQuality) << 0 << "quality" << 0.0 << "Lowest";
    QTest::newRow("sections 25") << int(W::sliderSections) << 25 << "section" << 2.5 << "2.5";
    QTest::newRow("settlements 40")
        << int(W::sliderSettlements) << 40 << "settlement" << 40.0 << "40";
    QTest::newRow("displacements 7")
        << int(W::sliderDisplacements) << 7 << "displacement" << 7.0 << "7";
    QTest::newRow("zoom 25") << int(W::sliderZoom) << 25 << "zoom" << 2.5 << "2.5";
  }
  void slidersToSettings() {
    QFETCH(int, which);
    QFETCH(int, value);
    QFETCH(QString, field);
    QFETCH(double, stored);
    QFETCH(QString, label);
    windowFixture f;
    // Every slider moves from elsewhere.
    f.settings->animationRate = 10;
    // A slider set to the value it already has emits no change and would write nothing. These
    // starting values keep each row's target different: fog 50 puts its slider near 85 and stress
    // 1e8 puts its slider at 100.
    f.settings->quality = 2;
    f.settings->fogDistance = 50;
    f.settings->stressRange = 1e8;
    f.bind();
    // The spy is attached after bind(), so signals sent while binding are not counted.
    QSignalSpy changed(f.settings.get(), &displaySettings::signal_settingsChanged);
    f.window->slider(which)->setValue(value);
    // The update is posted rather than sent directly, so it is pushed through here without running
    // an event loop. One slider move must produce exactly one signal.
    f.deliver();
    QCOMPARE(changed.count(), 1);
    const displaySettings &s = *f.settings;
    // The map is filled after the move, as it copies the fields. A key it does not hold reads as
    // 0.0, so the names in the data rows must match these exactly.
    const QMap<QString, double> fields = {{"fog", s.fogDistance},
                                          {"cutoff", double(s.fogCutoff)},
                                          {"load", s.loadScale},
                                          {"reaction", s.reactionScale},
                                          {"shear", s.shearScale},
                                          {"moment", s.bendingMomentScale},
                                          {"stress", s.stressRange},
                                          {"rate", double(s.animationRate)},
                                          {"quality", double(s.quality)},
                                          {"section", s.sectionScale},
                                          {"settlement", s.settlementScale},
                                          {"displacement", s.displacementScale},
                                          {"zoom", s.zoomScale}};
    // QCOMPARE on doubles allows a tiny relative difference, so values such as 10^1.5 need not
    // agree to the last bit.
    QCOMPARE(fields.value(field), stored);
    QCOMPARE(f.window->valueLabel(which)->text(), label);
    // By now the update has been delivered, so this also checks that the stored number converts
    // back to the same slider position: 75 to 31.6 m and back to 75.
    QCOMPARE(f.window->slider(which)->value(), value);
  }

  void sliderDrivenByTheMouse() {
    // A click on the groove right of the handle moves one page up.
    windowFixture f;
    f.bind();
    W &w = *f.window;
    w.resize(520, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Page 4 holds the scales; going there first brings the stress slider into view.
    QTest::mouseClick(w.pageButton(4), Qt::LeftButton);
    QSlider *stress = w.slider(W::sliderStress);
    QCOMPARE(stress->value(), 250);
    // At 250 of 1000 the handle is far left of this point, three pixels from the right end. The
    // page step of 50 takes the value to 300, stored as 3e8.
    QTest::mouseClick(stress, Qt::LeftButton, Qt::NoModifier,
                      QPoint(stress->width() - 3, stress->height() / 2));
    QCOMPARE(stress->value(), 300);
    // The field is compared before deliver() and the label after it: the setting changes with the
    // slider, and the label is read once the posted update has arrived.
    QCOMPARE(f.settings->stressRange, 3e8);
    f.deliver();
    QCOMPARE(w.valueLabel(W::sliderStress)->text(), QStringLiteral("300 N/mm<sup>2</sup>"));
    QVERIFY(!w.grab().isNull());
  }

  void settingsToSliders() {
    // Binding shows the stored values without ever writing them back.
    windowFixture f;
    // These stored values have no exact slider position, so any write back from a slider would
    // change them and show up in the last comparisons.
    f.settings->stressRange = 1.234e8;
    f.settings->loadScale = 0.0234375;
    f.settings->fogDistance = 0.0; // no number of a slider: the lowest
    f.settings->settlementScale = 500;
    f.bind();
    W &w = *f.window;
    QCOMPARE(w.slider(W::sliderStress)->value(), 123);
    QCOMPARE(w.valueLabel(W::sliderStress)->text(), QStringLiteral("123 N/mm<sup>2</sup>"));
    // The inverse of the load formula: 1.6 * 0.0234375 = 0.0375, whose fourth root is about
    // 0.44006, so the slider stands at 44. Converted back, 44 would give about 0.0234256 and not
    // the stored number.
    QCOMPARE(w.slider(W::sliderLoads)->value(),
             int(std::nearbyint(100 * std::pow(1.6 * 0.0234375, 0.25))));
    QCOMPARE(w.slider(W::sliderVisibility)->value(), 0);
    // 500 lies beyond the slider's end, so the handle stops at 100, while the label is made from
    // the stored value and still reads 500.
    QCOMPARE(w.slider(W::sliderSettlements)->value(), 100);
    QCOMPARE(w.valueLabel(W::sliderSettlements)->text(), QStringLiteral("500"));
    f.deliver();
    // Another change refreshes the window again: still nothing rounded.
    f.settings->postSettingsUpdate();
    f.deliver();
    // Moving a slider to show a value also signals a change. If the window took that for the
    // user's move, the stress would now be 1.23e8 and the settlement scale 100.
    QCOMPARE(f.settings->stressRange, 1.234e8);
    QCOMPARE(f.settings->loadScale, 0.0234375);
    QCOMPARE(f.settings->fogDistance, 0.0);
    QCOMPARE(f.settings->settlementScale, 500.0);
  }

  void timeSpeedStartsTheClock() {
    windowFixture f;
    f.bind();
    QVERIFY(!f.settings->isClockRunning());
    // The clock must be running as soon as the slider has moved; no posted update is delivered
    // before the check.
    f.window->slider(W::sliderTime)->setValue(100);
    QVERIFY(f.settings->isClockRunning());
  }

  void pageButtonsCentreTheirPage() {
    windowFixture f;
    f.bind();
    W &w = *f.window;
    // Small enough that the pages do not fit, which the check on the bar's maximum confirms;
    // without a scroll range each comparison below would hold trivially at 0.
    w.resize(400, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScrollBar *bar = w.scrollArea()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // The order jumps back and forth, so a click has to scroll both up and down.
    for (int p : {2, 0, 5, 4}) {
      QTest::mouseClick(w.pageButton(p), Qt::LeftButton);
      const QRect g = w.page(p)->geometry();
      // The bar's value is the content height at the top of the view, so centring means the page's
      // middle minus half the view. A page from 400 to 599 in a view 300 high wants 499 - 150 =
      // 349. Near either end the bar cannot go that far, hence the clamp.
      const int wanted = (g.top() + g.bottom()) / 2 - w.scrollArea()->height() / 2;
      QCOMPARE(bar->value(), std::clamp(wanted, 0, bar->maximum()));
    }
    const int at = bar->value();
    // The pages are numbered 0 to 5, so -1 and 6 are the nearest numbers outside. Both must leave
    // the bar where page 4 put it.
    QMetaObject::invokeMethod(&w, "slot_goToPage", Q_ARG(int, -1));
    QMetaObject::invokeMethod(&w, "slot_goToPage", Q_ARG(int, 6));
    QCOMPARE(bar->value(), at);
  }

  void settingsThatGoAreLetGo() {
    windowFixture f;
    f.doc.groupModel->createEntity(QStringLiteral("g"));
    f.bind();
    f.window->show();
    // Destroys the settings while the window is shown and still bound to them. The window has to
    // drop its pointer and its list models by itself, as no unbinding call is made.
    f.settings.reset();
    QVERIFY(!f.window->settings());
    QVERIFY(!f.window->scrollArea()->isEnabled());
    QCOMPARE(f.listed(0), QStringList());
    // Nothing reaches what is gone.
    f.window->slider(W::sliderLoads)->setValue(80);
    // The box lies inside the disabled scroll area, so the click does nothing, whereas setValue()
    // above still moves a disabled slider and sends its signal.
    clickBox(f.window->checkBox(0));
    f.window->slot_setDisplaySettings(nullptr);
    QVERIFY(!f.window->scrollArea()->isEnabled());
  }

  void geometryKeptOnClose() {
    // Removes a geometry left by an earlier run, so that the stored one can come only from the
    // close below.
    QSettings().remove("displaysettings/geometry");
    QSize chosen;
    {
      // The inner block destroys this first window before the second is made.
      windowFixture f;
      f.window->setGeometry(40, 50, 300, 260);
      f.window->show();
      // As shown (no smaller than the window opens, once the program's
      // window fitting is installed by an earlier test's main window).
      chosen = f.window->size();
      f.window->close();
      QVERIFY(QSettings().value("displaysettings/geometry").isValid());
      // The fixture's unique_ptr owns the window; if closing also deleted it, it would be
      // destroyed twice.
      QVERIFY(!f.window->testAttribute(Qt::WA_DeleteOnClose));
    }
    windowFixture again;
    // The size is compared before the window is shown, so it must have been restored on
    // construction.
    QCOMPARE(again.window->size(), chosen);
  }

  void shellMakesAndFeedsIt() {
    mainWindow shell;
    shell.slot_fileNew();
    auto *w = qobject_cast<W *>(shell.displaySettingsWindow.data());
    QVERIFY(w);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->settings(), shell.currentDisplaySettings());
    // Without this check the comparison above would also pass if both pointers were null.
    QVERIFY(w->settings());
    QVERIFY(shell.slot_openDisplaySettingsView());
    QVERIFY(w->isVisible());
    QVERIFY(w->scrollArea()->isEnabled());
    shell.close();
  }
};

ORMO_TEST(tst_displaySettingsWindow)
#include "tst_displaysettingswindow.moc"
