// The style window: the colours, font, ink and dimension settings of one
// drawing style, and the commands that apply it to or remove it from the
// selected drawing objects.

#include "sheets/viewsheets.h"

#include "document/document.h"
#include "entities/abssheet.h"
#include "entities/entitytype.h"
#include "entities/objparametric.h"
#include "models/modeldrawing.h"
#include "models/modelsheetshells.h"
#include "views/colourchooser.h"
#include "views/inputwidgets.h"
#include "views/membershipops.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

// Hands out a reference to one function-local static, so assigning through it swaps the dialog for
// each later caller, slot_textFontClicked included. The default is built on the first call.
fontDialog_t &fontDialog() {
  static fontDialog_t dialog = [](const QFont &initial, QWidget *parent, const QString &title) {
    // A cancelled dialog gives back the initial font.
    return QFontDialog::getFont(nullptr, initial, parent, title);
  };
  return dialog;
}

namespace {
// One row per colour button. The literals stay untranslated here and go through tr() in the
// constructor; column is the modelStyle column that the swatch is read from and the chosen colour
// is written to. The position in the array ties everything together: colourEntries[k],
// colourButtons[k], the clicked connections and the k given to chooseColour must agree. Entry 2,
// for example, is ink, and slot_inkColourClicked passes 2.
struct colourEntry_t {
  const char *label;
  const char *tip;
  int column;
};
// Fixed, free, ink, dimension, text.
const colourEntry_t colourEntries[5] = {
    {"Fixed", "The rendered colour of constructions constrained by other constructions",
     modelStyle::columnConstruction},
    {"Free", "The rendered colour of constructions with a variable parameter",
     modelStyle::columnVariable},
    {"Colour", "The rendered colour of ink", modelStyle::columnInk},
    {"Colour", "The rendered colour of dimensions", modelStyle::columnDimension},
    {"Colour", "The rendered colour of text", modelStyle::columnText}};
} // namespace

// Builds the fields, lays them out, calls finishView and only then sets the current row, because
// slot_setCurrentIndex touches all five colour buttons and the font button and needs them to
// exist. A null document gives the base class a null model, so the mapper, header layout and
// context menu are each tested before use.
viewStyle::viewStyle(document *d, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(d, d ? d->styleModel : nullptr, parent, flags) {
  setWindowTitle(
      tr("Style (%1) - %2").arg(d ? d->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(QStringLiteral("<p></p>"));

  // White and disabled is only the starting state; slot_setCurrentIndex paints the stored colours
  // and enables the buttons once there is a current style.
  for (int k = 0; k < 5; ++k) {
    auto *button = new QPushButton(colourSwatch(Qt::white), tr(colourEntries[k].label), this);
    button->setToolTip(tr(colourEntries[k].tip));
    button->setEnabled(false);
    // A click on the button leaves the keyboard focus in the field that has it.
    button->setFocusPolicy(Qt::NoFocus);
    colourButtons[std::size_t(k)] = button;
  }
  fontButton = new QPushButton(tr("Font"), this);
  fontButton->setToolTip(tr("The font for text"));
  fontButton->setEnabled(false);
  fontButton->setFocusPolicy(Qt::NoFocus);
  connect(colourButtons[0], &QPushButton::clicked, this,
          &viewStyle::slot_constructionColourClicked);
  connect(colourButtons[1], &QPushButton::clicked, this,
          &viewStyle::slot_constructionEditColourClicked);
  connect(colourButtons[2], &QPushButton::clicked, this, &viewStyle::slot_inkColourClicked);
  connect(colourButtons[3], &QPushButton::clicked, this, &viewStyle::slot_dimensionColourClicked);
  connect(colourButtons[4], &QPushButton::clicked, this, &viewStyle::slot_textColourClicked);
  connect(fontButton, &QPushButton::clicked, this, &viewStyle::slot_textFontClicked);

  widthEdit = makeLineEdit(-1, Qt::AlignRight);
  gapEdit = makeLineEdit(-1, Qt::AlignRight);
  arrowEdit = makeLineEdit(-1, Qt::AlignRight);
  patternEdit = makeLineEdit(-1, Qt::AlignRight);
  patternEdit->setToolTip(tr("A comma-separated list of millimetre lengths representing an "
                             "alternating dash-gap pattern"));
  // Only the four text fields go through the mapper. Colours and font have no mapped editor: their
  // slots write through setCurrentData, and slot_setCurrentIndex refreshes the swatches.
  if (mapper) {
    mapper->addMapping(widthEdit, modelStyle::columnInkWidth);
    mapper->addMapping(gapEdit, modelStyle::columnLeaderGap);
    mapper->addMapping(arrowEdit, modelStyle::columnArrowSize);
    mapper->addMapping(patternEdit, modelStyle::columnPattern);
  }

  // Returns the box together with its grid: the box goes into the window's layout further down,
  // while the grid takes the fields. The grid is constructed on the box, which therefore owns it.
  auto group = [this](const QString &title) {
    auto *box = new QGroupBox(title, this);
    auto *grid = new QGridLayout(box);
    return std::make_pair(box, grid);
  };
  auto [constructions, cg] = group(tr("Constructions"));
  cg->addWidget(colourButtons[0], 0, 0);
  cg->addWidget(colourButtons[1], 0, 1);
  auto [ink, ig] = group(tr("Ink"));
  ig->addWidget(makeLabel(tr("Width")), 0, 0);
  ig->addWidget(widthEdit, 0, 1);
  ig->addWidget(makeLabel(tr("mm")), 0, 2);
  ig->addWidget(colourButtons[2], 1, 0, 1, 3);
  ig->addWidget(makeLabel(tr("Pattern")), 2, 0);
  ig->addWidget(patternEdit, 2, 1, 1, 2);
  auto [dimensions, dg] = group(tr("Dimensions"));
  dg->addWidget(makeLabel(tr("Gap")), 0, 0);
  dg->addWidget(gapEdit, 0, 1);
  dg->addWidget(makeLabel(tr("mm")), 0, 2);
  dg->addWidget(makeLabel(tr("Arrow")), 1, 0);
  dg->addWidget(arrowEdit, 1, 1);
  dg->addWidget(makeLabel(tr("mm")), 1, 2);
  dg->addWidget(colourButtons[3], 2, 0, 1, 3);
  auto [text, tg] = group(tr("Text"));
  tg->addWidget(colourButtons[4], 0, 0);
  tg->addWidget(fontButton, 0, 1);

  layout->addWidget(makeLabel(tr("Name"), Qt::AlignRight), 0, 0);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1);
  layout->addWidget(constructions, 1, 0, 1, 2);
  layout->addWidget(ink, 2, 0, 1, 2);
  layout->addWidget(dimensions, 3, 0, 1, 2);
  layout->addWidget(text, 4, 0, 1, 2);

  selectUnstyledAction =
      new QAction(QIcon(QStringLiteral(":/action-blank.png")), tr("Select unstyled items"), this);
  selectUnstyledAction->setStatusTip(tr("Add unstyled items to the current selection"));
  selectUnstyledAction->setToolTip(selectUnstyledAction->statusTip());
  connect(selectUnstyledAction, &QAction::triggered, this, &viewStyle::slot_addUnstyledToSelection);
  deselectUnstyledAction =
      new QAction(QIcon(QStringLiteral(":/action-blank.png")), tr("Deselect unstyled items"), this);
  deselectUnstyledAction->setStatusTip(tr("Remove unstyled items from the current selection"));
  deselectUnstyledAction->setToolTip(deselectUnstyledAction->statusTip());
  connect(deselectUnstyledAction, &QAction::triggered, this,
          &viewStyle::slot_removeUnstyledFromSelection);
  // The two unstyled actions exist even without a context menu; just the submenu that shows them
  // depends on it.
  if (contextMenu) {
    selectionMenu = new QMenu(tr("Selection"), this);
    selectionMenu->addAction(selectAction);
    selectionMenu->addAction(deselectAction);
    selectionMenu->addAction(selectUnstyledAction);
    selectionMenu->addAction(deselectUnstyledAction);
    selectionMenu->addSeparator();
    selectionMenu->addAction(applyAction);
    selectionMenu->addAction(unapplyAction);
    contextMenu->addMenu(selectionMenu);
  }

  finishView();
  // Brings the colour and font buttons in line with the row the mapper already stands on. Without
  // a mapper the row is -1.
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
}

QString viewStyle::settingsGroup() const {
  return QStringLiteral("style");
}

// The base class moves first, since current() and currentProxyIndex() are read afterwards for the
// new row. With no current style the buttons are disabled but keep their last swatch, because the
// loop condition includes shown.
void viewStyle::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
  const bool shown = current() != nullptr;
  // The cell holds the colour as an unsigned 0xAARRGGBB number. fromRgba keeps the alpha, which
  // the plain QColor(QRgb) constructor would drop: 0x80FF0000 becomes red with alpha 128, not
  // opaque red.
  for (std::size_t k = 0; k < colourButtons.size() && shown; ++k)
    colourButtons[k]->setIcon(
        colourSwatch(QColor::fromRgba(currentProxyIndex(colourEntries[k].column).data().toUInt())));
  for (QPushButton *b : colourButtons)
    b->setEnabled(shown);
  fontButton->setEnabled(shown);
}

// Shared by the five colour slots; k must be 0 to 4, as it indexes both arrays unchecked. The
// leading :: picks the free function, which this member's name would otherwise hide. For k = 3 the
// dialog starts from the columnDimension value, and button 3 gets its new swatch only if
// setCurrentData returns true.
void viewStyle::chooseColour(int k, const QString &title) {
  if (!current())
    return;
  const int column = colourEntries[k].column;
  ::chooseColour(colourButtons[std::size_t(k)], this, currentProxyIndex(column).data().toUInt(),
                 title, [this, column](unsigned int rgba) { return setCurrentData(column, rgba); });
}

void viewStyle::slot_constructionColourClicked() {
  chooseColour(0, tr("Construction colour"));
}
// Shares its dialog title with the slot above; only the index separates the variable colour from
// the fixed one.
void viewStyle::slot_constructionEditColourClicked() {
  chooseColour(1, tr("Construction colour"));
}
void viewStyle::slot_inkColourClicked() {
  chooseColour(2, tr("ink colour"));
}
void viewStyle::slot_dimensionColourClicked() {
  chooseColour(3, tr("dimension colour"));
}
void viewStyle::slot_textColourClicked() {
  chooseColour(4, tr("text colour"));
}

// The cast relies on this window standing on the style table, whose entities are absStyle. A
// cancelled dialog returns the initial font, so setCurrentData is then called with the font the
// style already has.
void viewStyle::slot_textFontClicked() {
  auto *style = static_cast<absStyle *>(current());
  if (!style)
    return;
  setCurrentData(modelStyle::columnFont, fontDialog()(style->textFont, this, tr("Text font")));
}

namespace {
// The entities that refer to the style, taken from its link's dependants. A null style or one
// without a link gives an empty list.
std::vector<abstractEntity *> usersOf(const abstractEntity *style) {
  return style && style->link ? style->link->dependants.toVector()
                              : std::vector<abstractEntity *>();
}
} // namespace

void viewStyle::slot_addToSelection() {
  if (doc && current())
    doc->selectList(usersOf(current()));
}

void viewStyle::slot_removeFromSelection() {
  if (doc && current())
    doc->deselectList(usersOf(current()));
}

// Differs from slot_unapplyToSelection in the command alone; membershipOps does the work for both.
void viewStyle::slot_applyToSelection() {
  if (doc && current())
    membershipOps::applyStyle(doc, static_cast<absStyle *>(current()),
                              membershipOps::command_t::apply);
}

void viewStyle::slot_unapplyToSelection() {
  if (doc && current())
    membershipOps::applyStyle(doc, static_cast<absStyle *>(current()),
                              membershipOps::command_t::unapply);
}

// Walks the seven drawing tables one after another, skipping missing tables and null rows. If the
// second of three points has a style and the only line has none, the result is point one, point
// three, then the line.
std::vector<abstractEntity *> viewStyle::collectUnstyled() const {
  std::vector<abstractEntity *> out;
  if (!doc)
    return out;
  // The casts give the list a single element type, which the braces need to be deduced.
  for (modelBaseclass_statics *table : {static_cast<modelBaseclass_statics *>(doc->pointModel),
                                        static_cast<modelBaseclass_statics *>(doc->lineModel),
                                        static_cast<modelBaseclass_statics *>(doc->circleModel),
                                        static_cast<modelBaseclass_statics *>(doc->planeModel),
                                        static_cast<modelBaseclass_statics *>(doc->dimensionModel),
                                        static_cast<modelBaseclass_statics *>(doc->inkModel),
                                        static_cast<modelBaseclass_statics *>(doc->textModel)}) {
    if (!table)
      continue;
    const int n = table->count();
    for (int r = 0; r < n; ++r) {
      // Holds only while each table listed above contains objectParametric entities; a table of
      // another kind must not be added without changing this cast.
      auto *o = static_cast<objectParametric *>(table->rowEntity(r));
      if (o && !o->style)
        out.push_back(o);
    }
  }
  return out;
}

// Needs no current style, unlike slot_addToSelection, and collects the list afresh at each
// trigger.
void viewStyle::slot_addUnstyledToSelection() {
  if (doc)
    doc->selectList(collectUnstyled());
}

void viewStyle::slot_removeUnstyledFromSelection() {
  if (doc)
    doc->deselectList(collectUnstyled());
}
