/*
 * Builds a window of check boxes, name lists and sliders and keeps it in step with one
 * displaySettings model. The boxes reach the model through a data widget mapper, the lists read it
 * through filtering proxies, and the sliders call slots that write its fields. The model's change
 * signal returns to slot_settingsChanged, which moves the sliders with their signals blocked, so
 * the loop ends there. The widgets must exist before a model is bound, and binding first undoes
 * the previous binding, so it can be repeated with another model, the same one or null.
 */
#include "views/viewdisplaysettings.h"

#include "document/document.h"
#include "models/displaysettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSignalMapper>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
const char *const geometryKey = "displaysettings/geometry";
const char *const qualityNames[5] = {"Lowest", "Low", "Medium", "High", "Highest"};
const QString stressUnit = QStringLiteral("N/mm<sup>2</sup>");

// One row of the slider table in buildPages. The numbers are slider positions, not model values:
// each slot converts a position to its field's unit, and slot_settingsChanged converts it back.
struct sliderDesc_t {
  const char *label;
  int minimum, maximum, singleStep, pageStep, start;
  const char *tip;
  void (viewDisplaySettings::*slot)(int);
};

struct listDesc_t {
  const char *title;
  const char *tip;
};
// The order is tied to the model: entry c is bound to model column c + 1, and buildPages picks the
// boxes for its pages by the same index.
const listDesc_t listDescs[viewDisplaySettings::listCount] = {
    {"Groups", "Restrict the drawing of items to those within these groups"},
    {"Loadcases", "Restrict the drawing of loads to those within these cases"},
    {"Combinations", "Restrict the drawing of results to those within these combinations"},
    {"Natural modes", "Restrict the drawing of oscillations to those within these modes"},
    {"Styles", "Restrict the drawing of CAD items to those within these styles"}};

// A doubled ampersand shows as one on a button; a single one would be taken as a shortcut mark.
// The entries follow the order of the pages they scroll to.
const char *const pageTexts[viewDisplaySettings::pageCount] = {
    "Geometry\n&& Loads", "Groups\n&& Loadcases", "Results", "Combinations\n&& Natural Modes",
    "Scales\n&& Quality", "CAD\n&& Styles"};

// The slider position of a value, within the slider's range; a value that
// is no number takes the lowest.
void place(QSlider *slider, double position) {
  // Without the blocker, setValue would run the slider's slot and write the rounded position back.
  // A section scale of 1.23 sits at position 12 and would become 1.2 in the model.
  const QSignalBlocker quiet(slider);
  // The clamp is done in double, before the cast, because converting a double outside the range of
  // int is undefined.
  const double p = std::isfinite(position)
                       ? std::clamp(std::nearbyint(position), double(slider->minimum()),
                                    double(slider->maximum()))
                       : double(slider->minimum());
  slider->setValue(int(p));
}

QString oneDecimal(double v) {
  return QString::number(v, 'f', 1);
}
QString whole(double v) {
  // Rounding halves follows the current rounding mode, by default to the even neighbour: 2.5 gives
  // "2" and 3.5 gives "4".
  return QString::number(std::nearbyint(v), 'f', 0);
}
QString visibilityText(double distance) {
  // From 100 upwards the range counts as unlimited and shows the infinity sign; that is also what
  // the right end of the slider gives, since 10^(100/50) is 100.
  return distance < 100.0 ? QStringLiteral("%1 m").arg(oneDecimal(distance))
                          : QString(QChar(0x221E));
}
QString qualityText(int quality) {
  // The clamp keeps the array index valid for a quality outside 0 to 4.
  return QString::fromLatin1(qualityNames[std::clamp(quality, 0, 4)]);
}
// The slider of a non-linear scale: the fourth root of 1.6 times the scale.
double rootPosition(double scale) {
  // A scale of 0.0390625 gives 1.6 * scale = 0.0625, whose fourth root is 0.5, so position 50.
  // Scales above 0.625 pass 100 and are held at the slider's end by place(); a negative one gives
  // no number and lands at the minimum.
  return 100.0 * std::pow(1.6 * scale, 0.25);
}
// The inverse of rootPosition: 50 gives 0.0625 / 1.6 = 0.0390625. The sliders that use it start at
// 1, so the result stays above zero.
double fromRootPosition(int value) {
  return std::pow(value / 100.0, 4) / 1.6;
}
} // namespace

viewDisplaySettings::viewDisplaySettings(document *d, displaySettings *settings, QWidget *parent,
                                         Qt::WindowFlags flags)
    : QWidget(parent, flags), doc(d), mapper(new QDataWidgetMapper(this)),
      scroll(new QScrollArea(this)) {
  const QString file =
      doc && !doc->fileTitle.isEmpty() ? doc->fileTitle : QStringLiteral("untitled.ormo");
  // Both texts go in with one arg() call, so a "%1" or "%2" inside a file name is not mistaken for
  // a placeholder.
  setWindowTitle(tr("Display settings (%1) - %2").arg(file, QCoreApplication::applicationName()));
  setWhatsThis(tr("<p>Various options for turning on and off items in the graphical display, "
                  "choosing which loadcases and groups are visible, and adjusting scales and "
                  "rendering settings, are within this window.</p><p>The settings reflect those "
                  "of the currently visible sheet in the main window.</p>"));
  // The window hands its focus to the scroll area, and the boxes, lists, sliders and page buttons
  // refuse it, so the keyboard keeps scrolling the pages after a click on them.
  setFocusPolicy(Qt::NoFocus);
  scroll->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(scroll);
  setMinimumSize(128, 128);
  // Vertical orientation makes each model row a field, so box i maps to row i, and the mapper's
  // current index is a column.
  mapper->setOrientation(Qt::Vertical);
  mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
  buildPages();
  // This needs the boxes, lists and sliders that buildPages has just made; it also sets whether
  // the pages are enabled.
  slot_setDisplaySettings(settings);
  const QVariant geometry = QSettings().value(QLatin1String(geometryKey));
  if (geometry.isValid())
    restoreGeometry(geometry.toByteArray());
}

QSize viewDisplaySettings::sizeHint() const {
  // The pages scroll up and down, never across: wide enough for their
  // columns beside the page buttons, with room for the scroll bar.
  int width = 512;
  if (const QWidget *pages = scroll->widget()) {
    const int across = pages->sizeHint().width() + 2 * scroll->frameWidth() +
                       scroll->verticalScrollBar()->sizeHint().width();
    // The layout's own hint already includes the scroll area's hint, so that share is taken out
    // and replaced by the width the pages really need.
    width = std::max(width, QWidget::sizeHint().width() - scroll->sizeHint().width() + across);
  }
  return QSize(width, 360);
}

// The connections are cut while the window is still whole, so that no signal of a model that
// outlives it arrives during destruction.
viewDisplaySettings::~viewDisplaySettings() {
  if (model)
    disconnect(model, nullptr, this, nullptr);
}

void viewDisplaySettings::buildPages() {
  // The index of a box is also its row in the model and the number used in the group() calls
  // below. Changing the order of the flags means changing those lists too.
  for (int i = 0; i < boxCount; ++i) {
    auto *box = new QCheckBox(displaySettings::flagLabel(i), this);
    box->setChecked(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAcceptDrops(false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    boxes[size_t(i)] = box;
  }
  // Adding a box to the layout moves it from the window into the group box, so a number may appear
  // in one group only.
  auto group = [this](const char *title, std::initializer_list<int> rows) {
    auto *g = new QGroupBox(tr(title));
    auto *l = new QVBoxLayout(g);
    for (int r : rows)
      l->addWidget(boxes[size_t(r)]);
    return g;
  };
  // "Axial forces" and "Torsions" stay bound but are never shown.
  boxes[18]->hide();
  boxes[20]->hide();

  QGroupBox *listBoxes[listCount];
  for (int c = 0; c < listCount; ++c) {
    auto *g = new QGroupBox(tr(listDescs[c].title));
    g->setToolTip(tr(listDescs[c].tip));
    auto *list = new QListView(g);
    list->setToolTip(tr(listDescs[c].tip));
    list->setFocusPolicy(Qt::NoFocus);
    list->setUniformItemSizes(true);
    auto *l = new QVBoxLayout(g);
    l->addWidget(list);
    lists[size_t(c)] = list;
    listBoxes[c] = g;
  }

  // All pages stand one above another in a single splitter. The page buttons scroll to a page
  // rather than swap it in, which is why slot_goToPage works with page positions.
  auto *splitter = new QSplitter(Qt::Vertical);
  splitter->setChildrenCollapsible(false);
  for (int p = 0; p < pageCount; ++p) {
    pages[size_t(p)] = new QWidget;
    splitter->addWidget(pages[size_t(p)]);
  }
  auto margins = [](QLayout *l) { l->setContentsMargins(4, 4, 4, 4); };

  auto *geometryGrid = new QGridLayout(pages[0]);
  margins(geometryGrid);
  geometryGrid->addWidget(group("Geometry / Loading", {0, 2, 7, 8, 9, 10, 11}), 0, 0);
  geometryGrid->addWidget(group("Conditions", {1, 3}), 1, 0);
  geometryGrid->addWidget(group("Visuals", {4, 5, 6, 12, 13, 14}), 0, 1, 2, 1,
                          Qt::AlignTop | Qt::AlignLeft);

  auto *groupsRow = new QHBoxLayout(pages[1]);
  margins(groupsRow);
  groupsRow->addWidget(listBoxes[0]);
  groupsRow->addWidget(listBoxes[1]);

  auto *resultsGrid = new QGridLayout(pages[2]);
  margins(resultsGrid);
  resultsGrid->addWidget(group("Member statics", {17, 19, 21, 22}), 0, 0, 2, 1);
  resultsGrid->addWidget(group("Nodal statics", {15, 16}), 0, 1);
  resultsGrid->addWidget(group("Dynamics", {23}), 1, 1);

  auto *casesRow = new QHBoxLayout(pages[3]);
  margins(casesRow);
  casesRow->addWidget(listBoxes[2]);
  casesRow->addWidget(listBoxes[3]);

  // The rows must stand in the order of the slider indexes, because row i configures sliders[i]
  // and startTexts[i] fills its label. A row out of place would connect a slider to another
  // setting's slot.
  static const sliderDesc_t descs[sliderCount] = {
      {"X-Sections", 0, 25, 1, 5, 1, "Scale for member cross-section rendering",
       &viewDisplaySettings::slot_setSectionScale},
      {"Loads", 1, 100, 1, 10, 1, "Scale for load rendering (non-linear)",
       &viewDisplaySettings::slot_setLoadScale},
      {"Settlements", 1, 100, 1, 5, 1, "Scale for settlement rendering",
       &viewDisplaySettings::slot_setSettlementScale},
      {"Displacements", 1, 100, 1, 5, 1, "Scale for displacement rendering",
       &viewDisplaySettings::slot_setDisplacementScale},
      {"Reaction", 1, 100, 1, 10, 1, "Scale for reaction rendering (non-linear)",
       &viewDisplaySettings::slot_setReactionScale},
      {"Shears", 1, 100, 1, 10, 1, "Scale for shear-force rendering (non-linear)",
       &viewDisplaySettings::slot_setShearScale},
      {"B.M.s", 1, 100, 1, 10, 1, "Scale for bending-moment rendering (non-linear)",
       &viewDisplaySettings::slot_setBMScale},
      {"Stress", 1, 1000, 5, 50, 250, "Scale for stress rendering",
       &viewDisplaySettings::slot_setStressScale},
      {"Time speed", 0, 200, 1, 10, 0, "Speed of time", &viewDisplaySettings::slot_setTimerScale},
      {"Visibility", 0, 100, 1, 10, 100, "Visibility range beyond which items are hidden.",
       &viewDisplaySettings::slot_setFogDistance},
      {"Transition", 0, 9, 1, 1, 1, "Range of transition from no fog to full fog.",
       &viewDisplaySettings::slot_setFogCutoff},
      {"Render quality", 0, 4, 1, 1, 1, "Rendering quality", &viewDisplaySettings::slot_setQuality},
      {"Zoom", 10, 100, 2, 10, 10, "Zoom factor", &viewDisplaySettings::slot_setZoomScale}};
  // What the value labels show before any settings are bound.
  const QString startTexts[sliderCount] = {
      oneDecimal(0.1),         QStringLiteral("(log)"),
      QStringLiteral("1"),     QStringLiteral("1"),
      QStringLiteral("(log)"), QStringLiteral("(log)"),
      QStringLiteral("(log)"), QStringLiteral("%1 %2").arg(250).arg(stressUnit),
      QStringLiteral("0.00"),  visibilityText(100.0),
      QStringLiteral("10 %"),  qualityText(1),
      oneDecimal(1.0)};

  auto *sliderGrid = new QGridLayout(pages[4]);
  margins(sliderGrid);
  for (int i = 0; i < sliderCount; ++i) {
    const sliderDesc_t &s = descs[i];
    auto *slider = new QSlider(Qt::Horizontal, this);
    // The range comes before the value, since a slider cuts a value to its current range: with the
    // default maximum of 99, the stress slider's start of 250 would be lost.
    slider->setRange(s.minimum, s.maximum);
    slider->setSingleStep(s.singleStep);
    slider->setPageStep(s.pageStep);
    slider->setValue(s.start);
    slider->setTracking(true);
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setToolTip(tr(s.tip));
    slider->setTickPosition(i == sliderQuality ? QSlider::TicksBelow : QSlider::NoTicks);
    // Connected after the start value is set, so that building the window calls none of the
    // setters.
    connect(slider, &QSlider::valueChanged, this, s.slot);
    auto *value = new QLabel(startTexts[i], this);
    if (i == sliderStress)
      value->setTextFormat(Qt::RichText);
    sliders[size_t(i)] = slider;
    valueLabels[size_t(i)] = value;
    // The zoom slider gets no place in the grid but is still updated with the rest. As a child of
    // the window it would appear over the other widgets if it were not hidden.
    if (i == sliderZoom) {
      slider->hide();
      value->hide();
      continue;
    }
    sliderGrid->addWidget(new QLabel(tr(s.label), this), i + 1, 0);
    sliderGrid->addWidget(slider, i + 1, 1);
    sliderGrid->addWidget(value, i + 1, 2);
  }
  // The widest quality name, so that the grid does not jump.
  QLabel *quality = valueLabels[sliderQuality];
  int widest = 0;
  for (const char *name : qualityNames)
    widest = std::max(widest, quality->fontMetrics().horizontalAdvance(QString::fromLatin1(name)));
  quality->setMinimumWidth(widest);

  auto *cadRow = new QHBoxLayout(pages[5]);
  margins(cadRow);
  cadRow->addWidget(group("CAD", {24, 25, 26, 27, 28}));
  cadRow->addWidget(listBoxes[4]);

  scroll->setWidgetResizable(true);
  scroll->setWidget(splitter);

  auto *grid = new QGridLayout(this);
  // The mapper turns the click of each button, which carries no page number, into a call of
  // slot_goToPage with that button's page.
  auto *goTo = new QSignalMapper(this);
  for (int p = 0; p < pageCount; ++p) {
    auto *button = new QPushButton(tr(pageTexts[p]), this);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, goTo, qOverload<>(&QSignalMapper::map));
    goTo->setMapping(button, p);
    grid->addWidget(button, p, 0);
    pageButtons[size_t(p)] = button;
  }
  connect(goTo, &QSignalMapper::mappedInt, this, &viewDisplaySettings::slot_goToPage);
  // The scroll area spans the rows of the buttons and row 6 below them, whose stretch takes the
  // spare height and keeps the buttons together at the top.
  grid->addWidget(scroll, 0, 1, 7, 1);
  grid->setRowStretch(6, 1);
  grid->setColumnStretch(1, 1);
}

// ---------------------------------------------------------------- binding

void viewDisplaySettings::unbind() {
  // Clearing the mapping leaves these click connections in place; if they stayed, each rebinding
  // would add one more submit per click.
  for (QCheckBox *box : boxes)
    disconnect(box, nullptr, mapper, nullptr);
  mapper->clearMapping();
  for (int c = 0; c < listCount; ++c) {
    // The view lets go of its proxy before the proxy is deleted. On the first call the pointers
    // are null, which delete accepts.
    lists[size_t(c)]->setModel(nullptr);
    delete proxies[size_t(c)];
    proxies[size_t(c)] = nullptr;
  }
}

void viewDisplaySettings::slot_setDisplaySettings(displaySettings *settings) {
  // Drops the change, reset and destroyed connections together. Rebinding the same model would
  // otherwise double them.
  if (model)
    disconnect(model, nullptr, this, nullptr);
  unbind();
  model = settings;
  if (settings) {
    mapper->setModel(settings);
    for (int i = 0; i < boxCount; ++i) {
      mapper->addMapping(boxes[size_t(i)], i);
      // The clicked signal comes from the user and not from setChecked, so loading the boxes from
      // the model does not submit them again. With manual submit, this is what writes a box to the
      // model.
      connect(boxes[size_t(i)], &QCheckBox::clicked, mapper, &QDataWidgetMapper::submit);
    }
    // The flags are in column 0, the first index of a vertical mapper; the columns after it hold
    // the names for the lists.
    mapper->toFirst();
    mapper->revert();
    for (int c = 0; c < listCount; ++c) {
      auto *proxy = new QSortFilterProxyModel(this);
      proxy->setSourceModel(settings);
      proxy->setFilterKeyColumn(c + 1);
      // The lists share the rows of one table and may differ in length. The pattern needs at least
      // one character, so rows with no text in this column are left out.
      proxy->setFilterRegularExpression(QRegularExpression(QStringLiteral(".+")));
      proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
      proxy->sort(c + 1, Qt::AscendingOrder);
      lists[size_t(c)]->setModel(proxy);
      lists[size_t(c)]->setModelColumn(c + 1);
      proxies[size_t(c)] = proxy;
    }
  }
  // With null this returns at once, and the sliders keep their last positions while the scroll
  // area is disabled below.
  slot_settingsChanged();
  if (settings) {
    connect(settings, &displaySettings::signal_settingsChanged, this,
            &viewDisplaySettings::slot_settingsChanged);
    connect(settings, &QAbstractItemModel::modelReset, this,
            &viewDisplaySettings::slot_reapplySettings);
    // Settings that go (their sheet deleted, a new model) are let go first.
    connect(settings, &QObject::destroyed, this, [this] {
      // By the time destroyed is emitted, the model is no more than a bare QObject, so this
      // touches the window's own widgets and proxies and reads nothing from the model.
      unbind();
      scroll->setEnabled(false);
    });
  }
  scroll->setEnabled(settings != nullptr);
}

// After a reset the same model is bound again from the start, which rebuilds the proxies and
// reloads the boxes, lists and sliders.
void viewDisplaySettings::slot_reapplySettings() {
  slot_setDisplaySettings(model);
}

// ---------------------------------------------------------------- refresh

void viewDisplaySettings::slot_settingsChanged() {
  if (!model)
    return;
  // Placing a slider never writes back: the model keeps its exact values.
  const displaySettings &s = *model;
  place(sliders[sliderQuality], s.quality);
  valueLabels[sliderQuality]->setText(qualityText(s.quality));
  // The scale is logarithmic: 1 m is position 0, 10 m is 50 and 100 m is 100. A distance of zero
  // gives minus infinity, which place() puts at the minimum.
  place(sliders[sliderVisibility], 50.0 * std::log10(s.fogDistance));
  valueLabels[sliderVisibility]->setText(visibilityText(s.fogDistance));
  place(sliders[sliderTransition], s.fogCutoff);
  valueLabels[sliderTransition]->setText(QStringLiteral("%1 %").arg(10 * s.fogCutoff));
  place(sliders[sliderZoom], 10.0 * s.zoomScale);
  valueLabels[sliderZoom]->setText(oneDecimal(s.zoomScale));
  place(sliders[sliderSections], 10.0 * s.sectionScale);
  valueLabels[sliderSections]->setText(oneDecimal(s.sectionScale));
  // These four sliders get no new label text; it stays "(log)" as set in buildPages.
  place(sliders[sliderLoads], rootPosition(s.loadScale));
  place(sliders[sliderReactions], rootPosition(s.reactionScale));
  place(sliders[sliderShears], rootPosition(s.shearScale));
  place(sliders[sliderMoments], rootPosition(s.bendingMomentScale));
  place(sliders[sliderSettlements], s.settlementScale);
  valueLabels[sliderSettlements]->setText(whole(s.settlementScale));
  place(sliders[sliderDisplacements], s.displacementScale);
  valueLabels[sliderDisplacements]->setText(whole(s.displacementScale));
  // The model's value is a million times the N/mm² shown: 250e6 sits at 250. The label is not
  // clamped, so 2000e6 reads 2000 with the slider at its end of 1000.
  place(sliders[sliderStress], s.stressRange / 1e6);
  valueLabels[sliderStress]->setText(
      QStringLiteral("%1 %2").arg(whole(s.stressRange * 1e-6), stressUnit));
  place(sliders[sliderTime], s.animationRate);
  // The label shows the square of the rate, which gives finer control at low speeds: position 50
  // reads 0.25 and 200 reads 4.00.
  const double rate = s.animationRate / 100.0;
  valueLabels[sliderTime]->setText(QString::number(rate * rate, 'f', 2));
}

void viewDisplaySettings::slot_goToPage(int index) {
  if (index < 0 || index >= pageCount)
    return;
  const QRect g = pages[size_t(index)]->geometry();
  // Centres the page in view: with top 600, bottom 799 and a scroll area 300 high, the value is
  // 699 - 150 = 549. The scroll bar cuts values beyond its ends, so the first and last pages may
  // sit off centre.
  scroll->verticalScrollBar()->setValue((g.top() + g.bottom()) / 2 - scroll->height() / 2);
}

// ---------------------------------------------------------------- setters

namespace {
// A value the file keeps: a change marks the model modified; the same value
// again (a slider put back where it was) changes nothing.
template <typename T, typename V>
void setStored(displaySettings &model, T displaySettings::*field, V given) {
  // Converting before comparing matters when the field is narrower than the given value:
  // unrounded, the same position could look like a change every time.
  const T value = T(given);
  if (model.*field == value)
    return;
  model.*field = value;
  model.postStoredUpdate();
}
} // namespace

// There is no null check here, so a caller must have made sure that a model is bound.
void viewDisplaySettings::changed() {
  model->postSettingsUpdate();
}

void viewDisplaySettings::slot_setQuality(int value) {
  if (model)
    model->setQuality(value);
}

void viewDisplaySettings::slot_setFogDistance(int value) {
  // The inverse of the placing in slot_settingsChanged: position 75 gives 10^1.5, about 31.6 m.
  if (model)
    setStored(*model, &displaySettings::fogDistance, std::pow(10.0, value / 50.0));
}

void viewDisplaySettings::slot_setFogCutoff(int value) {
  if (model)
    setStored(*model, &displaySettings::fogCutoff, value);
}

void viewDisplaySettings::slot_setZoomScale(int value) {
  if (model)
    setStored(*model, &displaySettings::zoomScale, value / 10.0);
}

void viewDisplaySettings::slot_setSectionScale(int value) {
  if (model)
    setStored(*model, &displaySettings::sectionScale, value / 10.0);
}

void viewDisplaySettings::slot_setLoadScale(int value) {
  if (model)
    setStored(*model, &displaySettings::loadScale, fromRootPosition(value));
}

void viewDisplaySettings::slot_setReactionScale(int value) {
  if (model)
    setStored(*model, &displaySettings::reactionScale, fromRootPosition(value));
}

void viewDisplaySettings::slot_setShearScale(int value) {
  if (model)
    setStored(*model, &displaySettings::shearScale, fromRootPosition(value));
}

void viewDisplaySettings::slot_setBMScale(int value) {
  if (model)
    setStored(*model, &displaySettings::bendingMomentScale, fromRootPosition(value));
}

void viewDisplaySettings::slot_setSettlementScale(int value) {
  if (model)
    setStored(*model, &displaySettings::settlementScale, value);
}

void viewDisplaySettings::slot_setDisplacementScale(int value) {
  if (model)
    setStored(*model, &displaySettings::displacementScale, value);
}

void viewDisplaySettings::slot_setStressScale(int value) {
  if (model)
    setStored(*model, &displaySettings::stressRange, value * 1e6);
}

void viewDisplaySettings::slot_setTimerScale(int value) {
  if (!model)
    return;
  // The raw position is stored, and the squaring happens where the rate is shown. This goes round
  // setStored, so the update is posted through changed() even when the value is the same.
  model->animationRate = value;
  changed();
  // With the clock stopped, the time update is called directly here.
  if (!model->isClockRunning())
    model->slot_updateTime();
}

void viewDisplaySettings::closeEvent(QCloseEvent *event) {
  // The window is made with the model and closed with it, often never
  // shown: only a place and size the person saw are kept.
  if (isVisible())
    QSettings().setValue(QLatin1String(geometryKey), saveGeometry());
  QWidget::closeEvent(event);
}

#include "moc_viewdisplaysettings.cpp"
