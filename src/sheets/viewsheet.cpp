// The sheet window (paper format, size and title block of a drawing sheet)
// and the title window (the lines of a title block and its logo).

#include "sheets/viewsheets.h"

#include "document/document.h"
#include "entities/abssheet.h"
#include "models/modelmiscshells.h"
#include "models/modelroles.h"
#include "models/modelsheetshells.h"
#include "models/sortfilterproxy.h"
#include "views/inputwidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace {
// User and library entities and "<none>", never "<new>".
QSortFilterProxyModel *offeredNames(QObject *owner, QAbstractItemModel *source, bool sorted) {
  auto *proxy = new QSortFilterProxyModel(owner);
  proxy->setDynamicSortFilter(true);
  if (source)
    proxy->setSourceModel(source);
  proxy->setFilterRole(roleFlags);
  proxy->setFilterRegularExpression(
      QRegularExpression(QStringLiteral("[%1%2%3]").arg('U').arg('L').arg('V')));
  if (sorted) {
    proxy->setSortRole(roleSortKey);
    proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    proxy->sort(0, Qt::AscendingOrder);
  }
  return proxy;
}

QString titled(const char *kind, const document *doc) {
  return QCoreApplication::translate("viewSheet", kind)
      .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName());
}
} // namespace

// ---------------------------------------------------------------- sheets

viewSheet::viewSheet(document *d, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(d, d ? d->sheetModel : nullptr, parent, flags) {
  setWindowTitle(titled("Sheet (%1) - %2", d));
  setWhatsThis(tr("<p>Sheets allow multiple views of the model to be set up, each with their own "
                  "display settings and viewpoints.</p><p>To include graphical views in a "
                  "printed report, sheets should be set up with appropriate views and then "
                  "inserted into the report with the report generator (via the Report menu in "
                  "the main window).</p>"));
  sizeCombo = makeComboBox(false, -1, nullptr, 0);
  makeTabStop(sizeCombo);
  sizeCombo->addItems(absSheet::paperFormatNames());
  sizeCombo->setToolTip(tr("Nominal paper size."));
  sizeCombo->setWhatsThis(
      tr("<p>The paper size is used to set the aspect ratio and relative scaling. When printing, "
         "a sheet is always scaled to fit the printable area but its aspect ratio will be "
         "preserved.</p><p>With custom sizes, if either the width or height is zero then the "
         "aspect ratio is considered to be variable and will follow the shape of the main "
         "window.</p>"));
  widthEdit = makeLineEdit(-1, Qt::AlignRight);
  widthEdit->setToolTip(tr("Nominal paper width in millimetres."));
  heightEdit = makeLineEdit(-1, Qt::AlignRight);
  heightEdit->setToolTip(tr("Nominal paper height in millimetres."));
  titlesProxy = offeredNames(this, d ? d->titleModel : nullptr, true);
  titlesCombo = makeComboBox(true, -1, titlesProxy, 0);
  makeTabStop(titlesCombo);
  titlesCombo->setToolTip(tr("Choice of titles for this sheet"));
  if (mapper) {
    mapper->addMapping(sizeCombo, modelSheet::columnFormat);
    mapper->addMapping(widthEdit, modelSheet::columnWidth);
    mapper->addMapping(heightEdit, modelSheet::columnHeight);
    mapper->addMapping(titlesCombo, modelSheet::columnTitle);
  }

  layout->addWidget(makeLabel(tr("Name"), Qt::AlignRight), 0, 0);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1, 1, 2);
  layout->addWidget(makeLabel(tr("Size"), Qt::AlignRight), 1, 0);
  layout->addWidget(sizeCombo, 1, 1, 1, 2);
  layout->addWidget(makeLabel(tr("Width"), Qt::AlignRight), 2, 0);
  layout->addWidget(widthEdit, 2, 1);
  layout->addWidget(makeLabel(tr("mm"), Qt::AlignLeft), 2, 2);
  layout->addWidget(makeLabel(tr("Height"), Qt::AlignRight), 3, 0);
  layout->addWidget(heightEdit, 3, 1);
  layout->addWidget(makeLabel(tr("mm"), Qt::AlignLeft), 3, 2);
  layout->addWidget(makeLabel(tr("Titles"), Qt::AlignRight), 4, 0);
  layout->addWidget(titlesCombo, 4, 1, 1, 2);

  finishView();
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
}

QString viewSheet::settingsGroup() const {
  return QStringLiteral("sheet");
}

// ---------------------------------------------------------------- titles

viewTitle::viewTitle(document *d, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(d, d ? d->titleModel : nullptr, parent, flags) {
  setWindowTitle(titled("Titles (%1) - %2", d));
  setWhatsThis(tr("<p>Titles and an optional logo are used in the title block of print-outs.</p>"
                  "<p>Multiple titles can be created and applied to individual sheets or used "
                  "within reports.</p><p>As many lines as desired can be entered, new rows "
                  "appearing as the last one is used, but only the first four will typically "
                  "appear in title blocks.</p>"));
  linesTable = makeTableView(false);
  // The lines are the field after the name: Return there reaches them. With
  // no field to go to, a title named on "<new>" would move the window on to
  // a fresh "<new>", whose lines make another title.
  linesTable->setFocusPolicy(Qt::StrongFocus);
  linesTable->setModel(d ? d->titleModel : nullptr);
  linesTable->setSortingEnabled(false);
  linesTable->setColumnWidth(0, 96);
  linesTable->setColumnWidth(1, 256);
  linesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  linesTable->horizontalHeader()->setStretchLastSection(true);
  linesTable->horizontalHeader()->setMaximumHeight(16);
  linesTable->verticalHeader()->hide();
  linesTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
  linesTable->setTabKeyNavigation(true);
  linesTable->setSelectionMode(QAbstractItemView::NoSelection);
  linesTable->setToolTip(tr("Contents of the title block on printed/PDF output"));
  linesTable->setWhatsThis(
      tr("<p>Double-click to edit.</p><p>New rows will automatically appear as required.</p>"
         "<p>Only the first four lines will appear in the headings of printed/PDF output, the "
         "other lines being free for describing other attributes.</p>"));

  imageProxy = offeredNames(this, d ? d->resourceModel : nullptr, false);
  imageCombo = makeComboBox(true, -1, imageProxy, 0);
  // The logo after the lines: Tab reaches it as every field.
  makeTabStop(imageCombo);
  imageCombo->setToolTip(tr("Click to choose an image to use as a logo in printed headings"));
  imageCombo->setWhatsThis(
      tr("If an image can be chosen (see the <strong>Edit - Images...</strong> menu) then it "
         "will appear in the header of any printed sheets that use this set of titles."));
  if (mapper)
    mapper->addMapping(imageCombo, modelTitle::columnImage);
  editors << linesTable << imageCombo;

  layout->addWidget(makeLabel(tr("Name"), Qt::AlignCenter), 0, 0);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1, 1, 2);
  layout->addWidget(linesTable, 1, 0, 1, 3);
  layout->addWidget(makeLabel(tr("Title-block image"), Qt::AlignCenter), 2, 1, Qt::AlignRight);
  layout->addWidget(imageCombo, 2, 2);

  finishView();
  // A title made from "<new>" (its name typed there, or a line) moves the
  // window onto it without passing through slot_setCurrentIndex: the table
  // must follow, or the next line typed would make yet another title.
  if (mapper)
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, this, &viewTitle::rootLinesTable);
  slot_setCurrentIndex(0);
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
}

QString viewTitle::settingsGroup() const {
  return QStringLiteral("title");
}

void viewTitle::slot_setCurrentIndex(int row) {
  // The name takes the caret when the window goes to another title; a name
  // typed on "<new>" and left by Tab makes its title without moving the
  // window, and the caret stays in the lines it went on to.
  if (nameCombo && row >= 0 && (!mapper || row != mapper->currentIndex()))
    nameCombo->setFocus(Qt::OtherFocusReason);
  if (linesTable->selectionModel())
    linesTable->selectionModel()->clearSelection();
  viewBaseclass::slot_setCurrentIndex(row);
  rootLinesTable();
}

void viewTitle::rootLinesTable() {
  const QModelIndex proxyRow = mapper ? sortProxy->index(mapper->currentIndex(), 0) : QModelIndex();
  const QModelIndex root = sortProxy->mapToSource(proxyRow);
  if (root == linesTable->rootIndex())
    return;
  linesTable->setRootIndex(root);
  // The caret that came into the lines before they were the new title's
  // stands on its first line, ready for typing.
  QWidget *focus = QApplication::focusWidget();
  if (root.isValid() && focus && (focus == linesTable || linesTable->isAncestorOf(focus)))
    linesTable->setCurrentIndex(linesTable->model()->index(0, 0, root));
}
