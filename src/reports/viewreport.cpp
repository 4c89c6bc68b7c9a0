/*
 * Builds the window in which a report's contents are chosen, ordered and previewed, and wires its
 * controls together. The constructor sets up printers, preview pane and numbering controls, then
 * has one helper build the source pages and another the contents tab, and only then connects the
 * buttons those helpers made. A click on an editing button runs its edit and then marks the
 * preview as out of date; a new preview is made on request. The source lists show the document's
 * models through proxies, which the window owns and deletes after the lists.
 */
#include "reports/viewreport.h"

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "document/document.h"
#include "entities/abssheet.h"
#include "models/displaysettings.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelmiscshells.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "reports/reportgenerators.h"
#include "world/worldwidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Gives both printers the same page setup, so that the output format passed in is the only
// argument that differs between the two calls.
void setPrinterDefaults(QPrinter &printer, QPrinter::OutputFormat format) {
  printer.setOutputFormat(format);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  // Replaces the resolution that the ScreenResolution mode gave the printer when it was
  // constructed.
  printer.setResolution(600);
  printer.setColorMode(QPrinter::Color);
  printer.setCopyCount(1);
  printer.setCollateCopies(false);
  printer.setFullPage(false);
  printer.setPageOrder(QPrinter::FirstPageFirst);
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(0, 0);
  printer.setDocName(QString());
  printer.setOutputFileName(QString());
  printer.setCreator(QStringLiteral("Lumbrix %1 %2").arg(appName, versionString));
}

// The button is made without a parent; the layout it is added to hands it to the page. Refusing
// focus means a click leaves the keyboard in the field being edited.
QPushButton *makeArrowButton(const QString &toolTip) {
  auto *button = new QPushButton;
  button->setIcon(QIcon(QStringLiteral(":/action-forward.png")));
  button->setToolTip(toolTip);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

const char *const whatsThisText =
    "<p>Select tables in the left-pane and click the right-pointing arrow to add them to the list "
    "of contents. Groups can be transferred over, causing all subsequent output to be filtered "
    "according to whether the associated nodes and members are within those groups. Loadcases "
    "can be transferred over, causing following load and settlement tables to be separated "
    "accordingly. Combinations can be transferred over, causing following results tables to be "
    "separated accordingly.</p><p>If any contents are selected in the right-pane then the up and "
    "down arrows will move them up and down the list. The red button will remove them from the "
    "list.</p><p>Click the Preview button to see a print preview in the bottom pane. To print or "
    "export as a PDF file, access the File menu on the menu bar.</p>";

} // namespace

// Joins the rules into one string, filling in the font list where a rule names one. The class
// names here must match those written into the table HTML, such as dataSummary in the total rows,
// or those cells lose their formatting.
QString viewReport::previewStyleSheet() {
  const QString serif = QStringLiteral("TimesNewRomanPSMT,times new roman,times,serif");
  const QString sans = QStringLiteral("ArialMT,arial,helvetica,san-serif");
  struct rule_t {
    const char *text;
    int font; // 0 none, 1 serif, 2 sans
  };
  static const rule_t rules[] = {
      {" body { font-family:'%1'; }", 1},
      {" p, li { white-space: pre-wrap; margin-top:0px; margin-bottom:0px; margin-left:0px; "
       "margin-right:0px; -qt-block-indent:0; }",
       0},
      {" p.title { text-indent:0px; background-color:#dddddd; font-family:'%1'; font-size:12pt; "
       "font-weight:600; color:#000000; }",
       1},
      {" p.headNorm { text-indent:0px; font-family:'%1'; font-size:8pt; font-weight:600;  "
       "white-space:pre-wrap; }",
       2},
      {" p.dataNorm { text-indent:0px; font-family:'%1'; font-size:8pt; white-space:pre-wrap; }",
       2},
      {" th.spacing { padding-top:8px; padding-bottom:8px; }", 0},
      {" td.spacing { padding-bottom:8px; }", 0},
      {" th.headNorm { padding-left:4px; padding-right:4px; padding-top:0px; padding-bottom:0px; "
       "text-indent:0px; font-family:'%1'; font-size:8pt; font-weight:600;  white-space:pre-wrap; "
       "}",
       2},
      {" th.headSpace { padding-left:4px; padding-right:4px; padding-top:8px; padding-bottom:8px; "
       "text-indent:0px; font-family:'%1'; font-size:8pt; font-weight:600;  white-space:pre-wrap; "
       "}",
       2},
      {" th.headExplicit { padding-left:4px; padding-right:4px; padding-top:8px; "
       "padding-bottom:0px; text-indent:0px; font-family:'%1'; font-size:10pt; font-weight:600;  "
       "white-space:pre-wrap; }",
       2},
      {" td.dataNorm { padding-left:4px; padding-right:4px; text-indent:0px; font-family:'%1'; "
       "font-size:8pt; white-space:pre-wrap; }",
       2},
      {" td.dataNormRed { background-color:#ffdddd; padding-left:4px; padding-right:4px; "
       "text-indent:0px; font-family:'%1'; font-size:8pt; white-space:pre-wrap; }",
       2},
      {" td.dataSpace { padding-left:4px; padding-right:4px; padding-bottom:4px; "
       "margin-bottom:4px; text-indent:0px; font-family:'%1'; font-size:8pt; white-space:pre-wrap; "
       "}",
       2},
      {" td.dataSpaceRed { background-color:#ffdddd; padding-left:4px; padding-right:4px; "
       "padding-bottom:4px; margin-bottom:4px; text-indent:0px; font-family:'%1'; font-size:8pt; "
       "white-space:pre-wrap; }",
       2},
      {" td.dataSummary { padding-left:4px; padding-right:4px; padding-bottom:8px; "
       "margin-top:4px; text-indent:0px; font-family:'%1'; font-size:8pt; font-weight:bold; "
       "white-space:pre-wrap; }",
       2},
  };
  QString sheet;
  for (const rule_t &r : rules) {
    const QString text = QString::fromLatin1(r.text);
    // Only rules with a font have a place marker to fill; calling arg() on the others would just
    // raise a warning. The rule for td.dataNorm has font 2 and so gets the sans list.
    sheet += r.font == 0 ? text : text.arg(r.font == 1 ? serif : sans);
  }
  return sheet;
}

// The document may be null: the base then gets no model, the title falls back to a default name
// and the source proxies get no source. The order of the steps below matters, as later ones use
// widgets made by earlier ones.
viewReport::viewReport(document *doc, mainWindow *mainWin, worldWidget *world, QWidget *parent,
                       Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->reportModel : nullptr, parent, flags), mainWin(mainWin),
      world(world) {
  const QString file =
      doc && !doc->fileTitle.isEmpty() ? doc->fileTitle : QStringLiteral("untitled.ormo");
  setWindowTitle(tr("Report Manager (%1) - %2").arg(file, QCoreApplication::applicationName()));
  setWhatsThis(tr(whatsThisText));

  previewValid = false;
  // Two separate printers, so that settings changed on one do not carry over to the other.
  printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
  setPrinterDefaults(*printer, QPrinter::NativeFormat);
  pdfPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
  setPrinterDefaults(*pdfPrinter, QPrinter::PdfFormat);

  // The world is read from the member at each call, not copied now, so a later change of that
  // member takes effect. Without a world or a sheet the result is a null image, which callers must
  // allow for. The member needs its "this" because the constructor's parameter has the same name.
  sheetRenderer = [this](absSheet *sheet, const QSize &size, int dpi) {
    if (!this->world || !sheet)
      return QImage();
    return this->world->renderToImage(static_cast<displaySettings *>(sheet->settings.get()),
                                      sheet->viewpoint().get(), sheet, size.width(), size.height(),
                                      dpi);
  };

  previewText = new reportPreviewPane(this);
  previewText->setAutoFormatting(QTextEdit::AutoNone);
  previewText->setLineWrapMode(QTextEdit::WidgetWidth);
  previewText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  previewText->setReadOnly(true);
  // A click on a link must not load something else in place of the report.
  previewText->setOpenLinks(false);
  previewText->document()->setUndoRedoEnabled(false);
  previewText->document()->setUseDesignMetrics(true);
  previewText->setContextMenuPolicy(Qt::PreventContextMenu);

  previewButton = new QPushButton(tr("Preview"), this);
  previewButton->setFocusPolicy(Qt::NoFocus);

  numberingCombo = new QComboBox(this);
  numberingCombo->addItems({tr("No numbering"), tr("Page X"), tr("Page X of N")});
  // Starts on the third entry, "Page X of N"; the index counts from zero, so reordering the
  // entries changes what this selects.
  numberingCombo->setCurrentIndex(2);
  numberingCombo->setToolTip(tr("Format of printed page numbers"));

  firstPageSpin = new QSpinBox(this);
  firstPageSpin->setRange(1, 9999);
  firstPageSpin->setValue(1);
  firstPageSpin->setToolTip(tr("Start page numbering with this value"));
  // PageUp and PageDown page through the reports here as in every other
  // field; the spin box would move the page number by ten.
  firstPageSpin->installEventFilter(this);

  // Creates sourceCombo and sourceStack, which are placed just below, and the transfer buttons
  // connected further down.
  buildSourcePages();

  auto *sourcesPane = new QWidget;
  auto *sourcesGrid = new QGridLayout(sourcesPane);
  sourcesGrid->setContentsMargins(0, 0, 0, 0);
  sourcesGrid->addWidget(sourceCombo, 0, 0);
  sourcesGrid->addWidget(sourceStack, 1, 0);

  // Runs after the numbering controls and the preview button exist, as it places them in its own
  // layout. It also creates the up, down and remove buttons, whose pointers the table below
  // copies.
  QWidget *tabs = buildContentsTab();

  // Connections: each edit runs before the invalidation it causes.
  const std::pair<QPushButton *, void (viewReport::*)()> edits[] = {
      {tableButton, &viewReport::slot_setItem},
      {groupButton, &viewReport::slot_setGroup},
      {loadcaseButton, &viewReport::slot_setLoadcase},
      {naturalModeButton, &viewReport::slot_setNaturalMode},
      {footfallButton, &viewReport::slot_setFootfall},
      {combinationButton, &viewReport::slot_setCombination},
      {titleButton, &viewReport::slot_setTitle},
      {sheetButton, &viewReport::slot_setSheet},
      {removeButton, &viewReport::slot_removeItem},
      {upButton, &viewReport::slot_itemUp},
      {downButton, &viewReport::slot_itemDown}};
  // Slots connected to the same signal run in the order of connection, so swapping these two lines
  // would invalidate the preview before the contents have changed.
  for (const auto &e : edits) {
    connect(e.first, &QPushButton::clicked, this, e.second);
    connect(e.first, &QPushButton::clicked, this, &viewReport::slot_invalidate);
  }
  // Moving to another report changes the contents shown, so it makes the preview stale just as an
  // edit does. The mapper is checked first, as it may be null.
  if (mapper)
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, this, &viewReport::slot_invalidate);
  // The tables are drawn from the model and its analysis results, so a change to either also makes
  // an existing preview stale.
  if (doc) {
    connect(doc, &document::signal_modelChanged, this, &viewReport::slot_invalidate);
    connect(doc, &document::signal_analysisResultsChanged, this, &viewReport::slot_invalidate);
  }
  connect(previewButton, &QPushButton::clicked, this, &viewReport::slot_preview);

  exportButton = new QPushButton(tr("Export..."), this);
  printButton = new QPushButton(tr("Print..."), this);
  for (QPushButton *b : {exportButton, printButton}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  connect(printButton, &QPushButton::clicked, this, &viewReport::slot_openPrintDialogue);
  connect(exportButton, &QPushButton::clicked, this, &viewReport::slot_exportPdf);

  auto *topRow = new QHBoxLayout;
  topRow->addWidget(makeLabel(tr("Name"), Qt::AlignCenter));
  // The header layout is inherited and may be absent; the name label and the buttons are placed
  // either way.
  if (headerLayout)
    topRow->addLayout(headerLayout);
  topRow->addSpacing(8);
  topRow->addWidget(exportButton);
  topRow->addWidget(printButton);

  auto *across = new QSplitter(Qt::Horizontal);
  across->addWidget(sourcesPane);
  across->addWidget(tabs);
  // Extra width is shared one to two, in favour of the contents tab.
  across->setStretchFactor(0, 1);
  across->setStretchFactor(1, 2);
  across->setChildrenCollapsible(false);
  auto *down = new QSplitter(Qt::Vertical);
  down->addWidget(across);
  down->addWidget(previewText);
  down->setStretchFactor(0, 1);
  down->setStretchFactor(1, 1);
  down->setChildrenCollapsible(false);
  layout->addLayout(topRow, 0, 0);
  layout->addWidget(down, 1, 0);
  // Row 1 holds the splitters and takes all spare height, so the top row stays as low as its
  // controls allow.
  layout->setRowStretch(1, 1);

  previewText->clear();
  // A default style sheet acts only on HTML set after it, so it has to be in place before the
  // first preview is written.
  previewText->document()->setDefaultStyleSheet(previewStyleSheet());
  // As printed: numbers never break inside a cell.
  previewText->setWordWrapMode(QTextOption::WordWrap);
  // Called directly once, since no signal has arrived yet to put the window in its state without a
  // preview.
  slot_invalidate();

  // A first size in which the preview's pages can be read: most of the
  // screen. A size the user saved replaces it as the window is finished.
  if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    // An available area of 1920 by 1080 gives 1280 by 900. On a small screen the size hint of 640
    // by 400 is the lower limit.
    const QRect area = screen->availableGeometry();
    resize(sizeHint().expandedTo(QSize(area.width() * 2 / 3, area.height() * 5 / 6)));
  }
  finishView();
  wrapToNextItem = false;
  // The push buttons refuse focus, so the name field is given it explicitly, if there is one.
  if (QComboBox *name = nameField())
    name->setFocus(Qt::OtherFocusReason);
}

// Deleting the stack also deletes its pages, with their list views and arrow buttons, so nothing
// added after that may use them. Qt removes a deleted child from its parent, so the window does
// not delete the stack a second time.
viewReport::~viewReport() {
  // The lists go before the proxies they show.
  delete sourceStack;
  sourceStack = nullptr;
  for (QSortFilterProxyModel *p : {groupProxy, loadcaseProxy, naturalModeProxy, footfallProxy,
                                   combinationProxy, titleProxy, sheetProxy})
    delete p;
}

// Forwards to newTableProxy, which makes a new proxy for each call. Those kept in the window's
// members are deleted by its destructor; another caller has to see to its own.
QSortFilterProxyModel *viewReport::makeTableProxy(QAbstractItemModel *source, bool userOnly,
                                                  bool byName, int column) {
  return newTableProxy(source, userOnly, byName, column);
}

QString viewReport::settingsGroup() const {
  return QStringLiteral("report");
}

// Makes the eight source pages from one table and the combo box that switches between them. Page
// and combo entry are linked only by position, so a page added or moved in the table needs the
// same change in the combo's list.
void viewReport::buildSourcePages() {
  sourceStack = new QStackedWidget(this);
  sourceStack->setFocusPolicy(Qt::NoFocus);
  sourceStack->setContextMenuPolicy(Qt::PreventContextMenu);

  // The last three fields point to the window's member pointers, which lets a single loop fill in
  // a different set of members for each page. A null proxy field marks the page of data tables,
  // which has no model behind it.
  struct page_t {
    QAbstractItemModel *source;
    bool single;
    const char *header;
    const char *tip;
    QSortFilterProxyModel **proxy;
    QListView **list;
    QPushButton **button;
  };
  // Without a document each source is null, but the pages, lists and buttons are still created, so
  // the connections made later find their buttons.
  const bool any = doc != nullptr;
  // Positions count from zero: groups are 0, titles 5, tables 6 and sheets 7.
  const page_t pages[] = {
      {any ? doc->groupModel : nullptr, false, "<b>Filter</b> all tables according to:",
       "Set selected groups with which to filter the output", &groupProxy, &groupListView,
       &groupButton},
      {any ? doc->loadcaseModel : nullptr, false, "<b>Separate</b> loading tables for:",
       "Set selected loadcases by which to divide the applied loads and settlements",
       &loadcaseProxy, &loadcaseListView, &loadcaseButton},
      {any ? doc->naturalModeModel : nullptr, false, "<b>Separate</b> amplitude tables for:",
       "Set selected natural modes to be reported in amplitude tables", &naturalModeProxy,
       &naturalModeListView, &naturalModeButton},
      {any ? doc->footfallModel : nullptr, false, "<b>Separate</b> response tables for:",
       "Set selected footfalls to be reported in response tables", &footfallProxy,
       &footfallListView, &footfallButton},
      {any ? doc->combinationModel : nullptr, false, "<b>Separate</b> results tables for:",
       "Set selected combinations with which to divide the results", &combinationProxy,
       &combinationListView, &combinationButton},
      {any ? doc->titleModel : nullptr, true, "Choose a title for subsequent pages:",
       "Set a selected title for subsequent pages", &titleProxy, &titleListView, &titleButton},
      {nullptr, false, "Choose data tables to add to contents:",
       "Add selected tables to contents list", nullptr, nullptr, &tableButton},
      {any ? doc->sheetModel : nullptr, false, "Choose sheets to add scenes to contents:",
       "Add selected sheets to contents list", &sheetProxy, &sheetListView, &sheetButton},
  };
  for (const page_t &p : pages) {
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *header = new QLabel(tr(p.header));
    header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(header, 0, 0, 1, 2);
    *p.button = makeArrowButton(tr(p.tip));
    // The data tables come from a fixed list of names, so this page uses a plain list widget and
    // skips the proxy and view set up below.
    if (!p.proxy) {
      tableList = new QListWidget;
      // An item made with the list as its parent adds itself to it. The name is not translated,
      // unlike the tool tip, so its text is the same in every language.
      for (const reportTableName_t &t : reportTableNames) {
        auto *item = new QListWidgetItem(QString::fromLatin1(t.name), tableList);
        item->setData(Qt::ToolTipRole, tr(t.toolTip));
        item->setForeground(QBrush(QColor(t.colour)));
      }
      tableList->setFocusPolicy(Qt::NoFocus);
      tableList->setSelectionBehavior(QAbstractItemView::SelectRows);
      tableList->setSelectionMode(QAbstractItemView::ExtendedSelection);
      grid->addWidget(tableList, 1, 0);
      grid->addWidget(*p.button, 1, 1);
      sourceStack->addWidget(page);
      continue;
    }
    *p.proxy = makeTableProxy(p.source, true, true, 0);
    auto *list = new QListView;
    list->setUniformItemSizes(true);
    // The model has to be set before the selection is made, because setting a model gives the view
    // a new, empty selection.
    list->setModel(*p.proxy);
    list->setModelColumn(0);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(p.single ? QAbstractItemView::SingleSelection
                                    : QAbstractItemView::ExtendedSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // The lists start with everything selected, so one click on the arrow transfers all rows.
    // Titles are taken one at a time and start with none. Rows that appear later are not selected
    // by this.
    if (p.single)
      list->clearSelection();
    else
      list->selectAll();
    *p.list = list;
    // The fixed-size holder keeps the button at its natural size beside a list that grows with the
    // window.
    auto *column = new QWidget;
    auto *box = new QVBoxLayout(column);
    box->addWidget(*p.button);
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(list, 1, 0);
    grid->addWidget(column, 1, 1);
    sourceStack->addWidget(page);
  }
  sourceStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Opens on the titles page. The combo box below reads its starting entry from the stack, so
  // changing this number keeps the two in step.
  sourceStack->setCurrentIndex(5);

  sourceCombo = new QComboBox(this);
  sourceCombo->addItems({tr("Group filter"), tr("Loadcases"), tr("Natural modes"), tr("Footfalls"),
                         tr("Combinations"), tr("Titles"), tr("Tables (data)"),
                         tr("Sheets (graphics)")});
  sourceCombo->setCurrentIndex(sourceStack->currentIndex());
  // This signal comes only from a choice made by the user. Code that sets the combo's index must
  // switch the stack itself.
  connect(sourceCombo, qOverload<int>(&QComboBox::activated), sourceStack,
          &QStackedWidget::setCurrentIndex);
}

// Returns the tab widget without a parent; the splitter it is added to takes it over. The
// numbering combo, first page box and preview button must already exist, since they move from the
// window onto this page.
QWidget *viewReport::buildContentsTab() {
  auto *tabs = new QTabWidget;
  tabs->setFocusPolicy(Qt::NoFocus);
  tabs->setContextMenuPolicy(Qt::PreventContextMenu);
  auto *page = new QWidget;

  auto *listBox = new QVBoxLayout;
  listBox->setContentsMargins(0, 0, 0, 0);
  listBox->setSpacing(0);
  contentsList = new QListWidget;
  contentsList->setFocusPolicy(Qt::NoFocus);
  contentsList->setSelectionBehavior(QAbstractItemView::SelectItems);
  contentsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The order of the rows is the order of the report, so the list must not sort itself.
  contentsList->setSortingEnabled(false);
  // The list has no bottom border and the bar beneath it no top border, so the two look like one
  // box.
  contentsList->setStyleSheet(
      QStringLiteral("QListView { border:1px solid black; border-bottom:none; } "
                     "QListView::item:selected { background-color:gold; }"));
  contentsList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  listBox->addWidget(contentsList, 1);
  // This blank strip clears the selection when clicked, which gives a place to click even when
  // items fill the whole list.
  clearSelectionBar = new QPushButton;
  clearSelectionBar->setFlat(true);
  clearSelectionBar->setFocusPolicy(Qt::NoFocus);
  clearSelectionBar->setStyleSheet(QStringLiteral(
      "QPushButton { background-color:white; border:1px solid black; border-top:none; }"));
  clearSelectionBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  clearSelectionBar->setFixedHeight(24);
  listBox->addWidget(clearSelectionBar, 0);
  connect(clearSelectionBar, &QPushButton::clicked, contentsList, &QListWidget::clearSelection);

  auto *buttons = new QWidget;
  auto *buttonGrid = new QGridLayout(buttons);
  struct button_t {
    QPushButton **button;
    const char *icon;
    const char *tip;
  };
  const button_t buttonRows[] = {
      {&upButton, ":/action-up.png", "Move selected items (on right) up one place"},
      {&removeButton, ":/action-remove.png", "Remove selected items (on right)"},
      {&downButton, ":/action-down.png", "Move selected items (on right) down one place"}};
  // The loop count must match the number of rows in the table above. The row index is also the
  // grid position, so the remove button sits between up and down.
  for (int i = 0; i < 3; ++i) {
    auto *b = new QPushButton;
    b->setIcon(QIcon(QString::fromLatin1(buttonRows[i].icon)));
    b->setToolTip(tr(buttonRows[i].tip));
    b->setFocusPolicy(Qt::NoFocus);
    buttonGrid->addWidget(b, i, 0);
    *buttonRows[i].button = b;
  }
  buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  // Stretches of 1, 1 and 2 give the preview button about half of the row.
  auto *numberingRow = new QHBoxLayout;
  numberingRow->addWidget(numberingCombo, 1);
  numberingRow->addWidget(firstPageSpin, 1);
  numberingRow->addWidget(previewButton, 2);

  auto *grid = new QGridLayout(page);
  // The numbering row spans both columns; below it the move and remove buttons stand to the left
  // of the list.
  grid->addLayout(numberingRow, 0, 0, 1, 2);
  grid->addWidget(buttons, 1, 0);
  grid->addLayout(listBox, 1, 1);
  tabs->addTab(page, tr("Contents"));
  tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return tabs;
}

// Registers a function that makes a new window each time it is called. It captures nothing and
// reads the document and the offscreen world from the main window it is handed, so it uses those
// current at the moment of opening. The main window is also the parent and so owns the result.
void installReportManager(mainWindow &shell) {
  shell.setOpener(windowKind::report, [](mainWindow &m) -> QWidget * {
    return new viewReport(m.doc, &m, m.offscreenWorld, &m, Qt::Dialog);
  });
}

#include "moc_viewreport.cpp"
