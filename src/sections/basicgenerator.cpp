/*
 * Switches one graphics view between six shape pages and turns their fields into a single
 * generator record. setGenerator loads the pages from a given record and picks one by its kind and
 * parameter values; the pick slots only change the shown page, and generator() reads that page
 * back and derives the kind from it. The shown scene is therefore what says which shape is chosen,
 * and the record lags behind the fields until generator() runs. On Generate the widget asks the
 * shown page for a refusal first and emits the record only when there is none.
 */
#include "sections/basicgenerator.h"

#include "models/messagepresenter.h"
#include "sections/basicgeneratorscenes.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QGridLayout>
#include <QPushButton>
#include <algorithm>
#include <cmath>

// ------------------------------------------------------------ basicGeneratorView

basicGeneratorView::basicGeneratorView(QWidget *parent) : QGraphicsView(parent) {
  // Each page draws itself completely in its constructor, so its bounding rectangle can be
  // measured below.
  scenePlate = new basicGeneratorScenePlate(this);
  sceneLT = new basicGeneratorSceneLT(this);
  sceneUB = new basicGeneratorSceneUB(this);
  sceneRHS = new basicGeneratorSceneRHS(this);
  sceneOval = new basicGeneratorSceneOval(this);
  sceneOvalBar = new basicGeneratorSceneOvalBar(this);
  setScene(nullptr);

  // The minimum size fits the widest and the tallest page, so switching pages needs no new layout.
  // The 16 covers the margin of 4 that showScene adds on each side and leaves 8 over.
  double width = 0, height = 0;
  for (QGraphicsScene *s : std::initializer_list<QGraphicsScene *>{
           scenePlate, sceneLT, sceneUB, sceneRHS, sceneOval, sceneOvalBar}) {
    const QRectF r = s->itemsBoundingRect();
    width = std::max(width, r.width());
    height = std::max(height, r.height());
  }
  setMinimumSize(int(std::lround(width)) + 16, int(std::lround(height)) + 16);

  setAlignment(Qt::AlignCenter);
  setResizeAnchor(QGraphicsView::AnchorViewCenter);
  setFocusPolicy(Qt::StrongFocus);
  // No native window of its own: a native child makes the main window's
  // composed flushing (it holds the 3D views) fail, leaving it unpainted.
  setCacheMode(QGraphicsView::CacheNone);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                 QPainter::SmoothPixmapTransform);
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  setWindowTitle(tr("Section Generator"));
}

basicGeneratorView::~basicGeneratorView() {
  // The scenes are children of the view: let go of the shown one first.
  setScene(nullptr);
}

basicGeneratorScene *basicGeneratorView::shownScene() const {
  return qobject_cast<basicGeneratorScene *>(scene());
}

void basicGeneratorView::showScene(QGraphicsScene *s) {
  if (s == scene())
    return;
  setScene(s);
  if (!s)
    return;
  // The visible area is the drawing plus 4 units on each side: a page of 300 by 200 is framed as
  // 308 by 208.
  const QRectF r = s->itemsBoundingRect();
  const QRectF framed(r.x() - 4, r.y() - 4, r.width() + 8, r.height() + 8);
  setSceneRect(framed);
  centerOn(framed.center());
}

void basicGeneratorView::setGenerator(const absSecType::generator_t &g) {
  using gen = absSecType::generator_t;
  // Only the kind is taken over. The parameters go into the fields and reach the record when
  // generator() reads the shown page.
  record.kind = g.kind;
  for (basicGeneratorScene *s : std::initializer_list<basicGeneratorScene *>{
           scenePlate, sceneLT, sceneUB, sceneRHS, sceneOval, sceneOvalBar})
    s->loadFields(g);
  // About 9.1e-13 m, so a thickness that is zero but for rounding still counts as zero.
  const double tiny = std::ldexp(1.0, -40);
  QGraphicsScene *page = nullptr;
  switch (g.kind) {
  // The open shapes share one kind and are told apart by what is absent: no web thickness (3)
  // means a plate, a web but no bottom flange thickness (5) an angle or tee. The readFields
  // methods of those two pages zero these slots to match.
  case gen::kindOpen:
    if (std::fabs(g.params[3]) < tiny)
      page = scenePlate;
    else if (std::fabs(g.params[5]) < tiny)
      page = sceneLT;
    else
      page = sceneUB;
    break;
  case gen::kindRectangular:
    page = sceneRHS;
    break;
  case gen::kindElliptical:
    // A wall of at least half the smaller axis leaves no hole. With axes of 0.2 and 0.1 the limit
    // is 0.05, so a wall of 0.05 shows the solid page and 0.04 the hollow one.
    page = g.params[14] >= 0.5 * std::min(g.params[12], g.params[13])
               ? static_cast<QGraphicsScene *>(sceneOvalBar)
               : sceneOval;
    break;
  default:
    break; // None and Custom have no page
  }
  showScene(page);
}

absSecType::generator_t &basicGeneratorView::generator() {
  using gen = absSecType::generator_t;
  basicGeneratorScene *shown = shownScene();
  if (!shown) {
    // Without a page there are no fields to read: a custom kind is kept, and any other becomes
    // none.
    if (record.kind != gen::kindCustom)
      record.kind = gen::kindNone;
    return record;
  }
  // A page writes only its own slots: 0 to 7 for the open shapes, 8 to 11 for the rectangle, 12 to
  // 14 for the ovals. The other slots keep what an earlier read left there.
  shown->readFields(record);
  if (shown == scenePlate || shown == sceneLT || shown == sceneUB)
    record.kind = gen::kindOpen;
  else if (shown == sceneRHS)
    record.kind = gen::kindRectangular;
  else
    record.kind = gen::kindElliptical;
  // This is a reference to the member, so a later call, setGenerator or clear() changes what the
  // caller sees.
  return record;
}

// The fields keep their texts, which reappear when a button shows their page again.
void basicGeneratorView::clear() {
  record.reset();
  showScene(nullptr);
}

void basicGeneratorView::advanceFocus(QWidget *, bool forward) {
  basicGeneratorScene *shown = shownScene();
  if (!shown)
    return;
  // From a button beside the page the keys go into the page: Tab gives the
  // view the focus, and with it the first field (Shift+Tab the last).
  if (!hasFocus()) {
    setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Done if the focus landed on a field; otherwise cycleFocus below has to choose one.
    if (hasFocus() && shown->focusItem())
      return;
  }
  shown->cycleFocus(forward);
}

void basicGeneratorView::slot_pickPlate() {
  showScene(scenePlate);
}
void basicGeneratorView::slot_pickLT() {
  showScene(sceneLT);
}
void basicGeneratorView::slot_pickUB() {
  showScene(sceneUB);
}
void basicGeneratorView::slot_pickRHS() {
  showScene(sceneRHS);
}
void basicGeneratorView::slot_pickOval() {
  showScene(sceneOval);
}
void basicGeneratorView::slot_pickOvalBar() {
  showScene(sceneOvalBar);
}

// ------------------------------------------------------------ basicGeneratorWidget

basicGeneratorWidget::basicGeneratorWidget(QWidget *parent) : QWidget(parent) {
  view = new basicGeneratorView(this);

  // Holding the slot as a member pointer lets one loop build and connect the six buttons. The view
  // must exist before that loop, as it receives their clicks.
  struct shapeButton_t {
    const char *icon;
    QString tip;
    void (basicGeneratorView::*slot)();
  };
  const shapeButton_t shapes[] = {
      {":/genPlate.png", tr("Create a plate section"), &basicGeneratorView::slot_pickPlate},
      {":/genLT.png", tr("Create an angle or tee section"), &basicGeneratorView::slot_pickLT},
      {":/genCI.png", tr("Create a three-plate open section"), &basicGeneratorView::slot_pickUB},
      {":/genRHS.png", tr("Create a rectangular hollow section"),
       &basicGeneratorView::slot_pickRHS},
      {":/genOval.png", tr("Create an oval hollow section"), &basicGeneratorView::slot_pickOval},
      {":/genOvalSolid.png", tr("Create an oval solid section"),
       &basicGeneratorView::slot_pickOvalBar},
  };
  auto *buttons = new QVBoxLayout;
  for (const shapeButton_t &s : shapes) {
    auto *b = new QPushButton(QIcon(QString::fromLatin1(s.icon)), QString(), this);
    b->setIconSize(QSize(24, 24));
    b->setToolTip(s.tip);
    connect(b, &QPushButton::clicked, view, s.slot);
    buttons->addWidget(b);
  }

  auto *generate = new QPushButton(tr("Generate"), this);
  generate->setToolTip(tr("Generate the section"));
  connect(generate, &QPushButton::clicked, this, &basicGeneratorWidget::slot_generator);
  auto *reset = new QPushButton(tr("Reset"), this);
  reset->setToolTip(tr("Discard the current values and reset to their previous values"));
  connect(reset, &QPushButton::clicked, this, &basicGeneratorWidget::slot_reset);
  auto *actions = new QHBoxLayout;
  actions->addWidget(generate);
  actions->addWidget(reset);

  // The view spans rows 0 and 1, and row 1 alone takes the spare height, so the shape buttons stay
  // together at the top while the view grows.
  auto *grid = new QGridLayout;
  grid->addLayout(buttons, 0, 0, Qt::AlignTop);
  grid->addWidget(view, 0, 1, 2, 1);
  grid->addLayout(actions, 2, 0, 1, 2, Qt::AlignLeft);
  grid->setRowStretch(0, 0);
  grid->setRowStretch(1, 1);
  grid->setRowStretch(2, 0);
  grid->setColumnStretch(0, 0);
  grid->setColumnStretch(1, 1);
  setLayout(grid);
}

basicGeneratorWidget::~basicGeneratorWidget() = default;

// Nothing is reloaded here: the fields get their earlier values when the record is next passed to
// setGenerator.
void basicGeneratorWidget::slot_reset() {
  emit signal_reset();
}

void basicGeneratorWidget::slot_generator() {
  // Dimensions that make no section are not handed on: the section type
  // keeps what it has.
  if (const basicGeneratorScene *shown = view->shownScene()) {
    const QString why = shown->refusal();
    if (!why.isEmpty()) {
      messagePresenter::warn(tr("These dimensions make no section. %1").arg(why),
                             tr("Section generator"));
      return;
    }
  }
  // With no page shown there is nothing to check, and the record goes out with kind none or
  // custom.
  emit signal_generate(view->generator());
}

void basicGeneratorWidget::slot_advanceFocus(QWidget *widget, bool forward) {
  view->advanceFocus(widget, forward);
}

void basicGeneratorWidget::enterEvent(QEnterEvent *event) {
  emit signal_mouseEntering();
  event->ignore();
}

void basicGeneratorWidget::leaveEvent(QEvent *event) {
  emit signal_mouseLeaving();
  event->ignore();
}

#include "moc_basicgenerator.cpp"
