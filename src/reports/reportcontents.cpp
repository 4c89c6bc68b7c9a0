// The contents list of the Report Manager: instruction texts, item colours,
// the builders that copy a source page's selection into the list, moves,
// removal, and storing the whole list into the current report.
#include "reports/viewreport.h"

#include "entities/absreport.h"
#include "models/modelmiscshells.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QSortFilterProxyModel>
#include <algorithm>

namespace {

// The verb lines of the seven instructions, by kind.
const char *const verbs[7] = {"--> Set titles",
                              "--> Arrange loading by loadcases",
                              "--> Arrange amplitudes by modes",
                              "--> Arrange responses by footfalls",
                              "--> Arrange results by combinations",
                              "--> Filter by groups",
                              "--> Insert sheets"};

const QString nameJoin = QStringLiteral("\n  + ");

} // namespace

int viewReport::instructionKind(const QString &text) {
  if (!text.startsWith(QLatin1String("-->")))
    return -1;
  // Only the verb line decides: a name that holds one of the words changes
  // nothing.
  const QString verb = text.left(text.indexOf(QLatin1Char('\n')));
  static const std::pair<const char *, instruction_t> words[] = {
      {"group", instructionGroups},        {"loadcase", instructionLoading},
      {"mode", instructionAmplitudes},     {"footfall", instructionResponses},
      {"combination", instructionResults}, {"title", instructionTitles},
      {"sheet", instructionSheets}};
  for (const auto &w : words)
    if (verb.contains(QLatin1String(w.first), Qt::CaseInsensitive))
      return w.second;
  return -1;
}

QString viewReport::instructionText(instruction_t kind, const QString &names) {
  return QStringLiteral("%1\n    %2").arg(QLatin1String(verbs[kind]), names);
}

void viewReport::colourItem(QListWidgetItem *item) {
  static const QColor paleYellow(255, 255, 221), pink(255, 238, 238), lightGrey(238, 238, 238);
  const QString text = item->text();
  QColor background = Qt::white, foreground = Qt::black;
  if (text.startsWith(QLatin1String("-->"))) {
    switch (instructionKind(text)) {
    case instructionGroups:
    case instructionTitles:
      background = paleYellow;
      break;
    case instructionLoading:
    case instructionAmplitudes:
    case instructionResponses:
    case instructionResults:
      background = pink;
      break;
    default:
      break;
    }
  } else if (const int index = reportTableIndex(text); index >= 0) {
    foreground = QColor(reportTableNames[index].colour);
    if (text.startsWith(QLatin1String("//")))
      background = lightGrey;
  }
  item->setBackground(QBrush(background));
  item->setForeground(QBrush(foreground));
}

int viewReport::insertionRow() const {
  int row = -1;
  for (QListWidgetItem *item : contentsList->selectedItems()) {
    const int r = contentsList->row(item);
    if (row < 0 || r < row)
      row = r;
  }
  return row;
}

void viewReport::insertContentsItem(int *row, QListWidgetItem *item) {
  if (row && *row >= 0) {
    contentsList->insertItem(*row, item);
    ++*row;
  } else {
    contentsList->addItem(item);
  }
}

void viewReport::storeContents() {
  QStringList contents;
  contents.reserve(contentsList->count());
  for (int i = 0; i < contentsList->count(); ++i)
    contents << contentsList->item(i)->text();
  setCurrentData(modelReport::columnContents, contents);
}

void viewReport::storeAndShow(int row) {
  // Storing on "<new>" makes a report, and moving onto it fills the list
  // from it before its contents are stored: the list is filled again from
  // what the report holds, so the row is shown rather than an item that
  // may be gone, and the next edit keeps this one.
  storeContents();
  const auto *report = static_cast<const absReport *>(current());
  bool same = report && report->contents.size() == contentsList->count();
  for (int i = 0; same && i < contentsList->count(); ++i)
    same = contentsList->item(i)->text() == report->contents.at(i);
  if (report && !same)
    fillContents();
  if (QListWidgetItem *item = contentsList->item(row))
    contentsList->scrollToItem(item);
}

void viewReport::fillContents() {
  contentsList->clear();
  if (const auto *report = static_cast<const absReport *>(current())) {
    for (const QString &text : report->contents) {
      auto *item = new chosenListWidget(text);
      colourItem(item);
      insertContentsItem(nullptr, item);
    }
  }
}

void viewReport::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
  fillContents();
}

void viewReport::slot_setItem() {
  const QList<QListWidgetItem *> chosen = tableList->selectedItems();
  if (chosen.isEmpty())
    return;
  int row = insertionRow();
  QListWidgetItem *last = nullptr;
  for (const QListWidgetItem *source : chosen) {
    last = new chosenListWidget(source->text());
    colourItem(last);
    insertContentsItem(&row, last);
  }
  storeAndShow(contentsList->row(last));
}

void viewReport::addInstruction(QListView *list, QSortFilterProxyModel *proxy, instruction_t kind) {
  if (!list || !proxy)
    return;
  // The selected rows by their cell in the shown column, in the order the
  // selection holds them (a row selected only in part counts too).
  QModelIndexList rows;
  for (const QModelIndex &index : list->selectionModel()->selectedIndexes())
    if (index.column() == list->modelColumn())
      rows << index;
  if (rows.isEmpty())
    return;
  int row = insertionRow();
  QString names;
  if (kind == instructionTitles) {
    names = proxy->data(rows.first(), Qt::DisplayRole).toString();
  } else if (rows.size() == proxy->rowCount()) {
    names = QStringLiteral("<all>");
  } else {
    QStringList chosen;
    for (const QModelIndex &index : rows)
      chosen << proxy->data(index, Qt::DisplayRole).toString();
    names = chosen.join(nameJoin);
  }
  auto *item = new chosenListWidget(instructionText(kind, names));
  colourItem(item);
  insertContentsItem(&row, item);
  storeAndShow(contentsList->row(item));
}

void viewReport::slot_setGroup() {
  addInstruction(groupListView, groupProxy, instructionGroups);
}

void viewReport::slot_setLoadcase() {
  addInstruction(loadcaseListView, loadcaseProxy, instructionLoading);
}

void viewReport::slot_setNaturalMode() {
  addInstruction(naturalModeListView, naturalModeProxy, instructionAmplitudes);
}

void viewReport::slot_setFootfall() {
  addInstruction(footfallListView, footfallProxy, instructionResponses);
}

void viewReport::slot_setCombination() {
  addInstruction(combinationListView, combinationProxy, instructionResults);
}

void viewReport::slot_setSheet() {
  addInstruction(sheetListView, sheetProxy, instructionSheets);
}

void viewReport::slot_setTitle() {
  addInstruction(titleListView, titleProxy, instructionTitles);
}

namespace {
// Moves the selected items of the list one row up (step -1) or down (+1)
// as a block; nothing moves when the block touches that end.
void moveSelected(QListWidget *list, int step) {
  QList<int> rows;
  for (QListWidgetItem *item : list->selectedItems())
    rows << list->row(item);
  if (rows.isEmpty())
    return;
  std::sort(rows.begin(), rows.end());
  if (step < 0 ? rows.first() == 0 : rows.last() == list->count() - 1)
    return;
  if (step > 0)
    std::reverse(rows.begin(), rows.end());
  list->clearSelection();
  for (int row : rows) {
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(row + step, item);
    item->setSelected(true);
    list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
  }
}
} // namespace

void viewReport::slot_itemUp() {
  if (contentsList->selectedItems().isEmpty())
    return;
  moveSelected(contentsList, -1);
  storeContents();
}

void viewReport::slot_itemDown() {
  if (contentsList->selectedItems().isEmpty())
    return;
  moveSelected(contentsList, 1);
  storeContents();
}

void viewReport::slot_removeItem() {
  const QList<QListWidgetItem *> chosen = contentsList->selectedItems();
  if (chosen.isEmpty())
    return;
  qDeleteAll(chosen);
  storeContents();
}

void viewReport::slot_clearItems() {
  contentsList->clear();
  storeContents();
}
