/*
 * Carries out batch commands on a table and builds the menu entries that start them. Copying
 * filters the document's selection by the kind the table acts on, orders the hits by name key and
 * hands them to the table one by one. Sorting and renumbering go to the table under a wait cursor,
 * and after a sort the window's proxy is ordered again.
 */
#include "views/loadwindowops.h"

#include "document/document.h"
#include "models/messagepresenter.h"
#include "models/modelloads.h"
#include "models/sortfilterproxy.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <algorithm>
#include <numeric>

namespace loadWindowOps {

int copyOntoSelection(document *doc, modelBaseclass_statics *loads, abstractEntity *load) {
  // The cast gives null for a null table as well as for one that is no loadTable_i, so the check
  // below covers both.
  auto *table = dynamic_cast<loadTable_i *>(loads);
  if (!doc || !table || !load)
    return 0;
  const int kind = table->targetTypeCode();
  const abstractEntity *own = table->targetOf(load);
  // The targets in natural name order, so that the copies are numbered in
  // the order a reader of the names expects.
  std::vector<abstractEntity *> targets;
  for (abstractEntity *e : doc->selection)
    if (e && e->typeCode() == kind && e != own)
      targets.push_back(e);
  std::vector<QString> keys;
  keys.reserve(targets.size());
  for (const abstractEntity *e : targets)
    keys.push_back(e->nameSortKey());
  std::vector<std::size_t> order(targets.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  // Sorting indices keeps targets and keys paired by position. Keys {b, a, b} give the order {1,
  // 0, 2}, equal keys staying in selection order.
  std::stable_sort(order.begin(), order.end(),
                   [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  int made = 0;
  for (std::size_t i : order)
    if (table->copyLoadOnto(load, targets[i]))
      ++made;
  return made;
}

void sortAll(modelBaseclass_statics *table, sortFilterProxy *windowProxy) {
  if (!table)
    return;
  waitCursorScope wait;
  sortAllByName(table);
  if (windowProxy) {
    // plainSort has to be set before invalidate, which already sorts again, and is cleared
    // afterwards so that it holds for this pass alone.
    windowProxy->plainSort = true;
    windowProxy->invalidate();
    windowProxy->sort(0, Qt::AscendingOrder);
    windowProxy->plainSort = false;
  }
}

void renumberAll(modelBaseclass_statics *table) {
  if (!table)
    return;
  waitCursorScope wait;
  table->renumber();
}

namespace {
// The action belongs to owner, not to the menu; with a null menu it is created but not listed.
QAction *addBlankAction(QMenu *menu, QObject *owner, const QString &text, const QString &tip) {
  auto *action = new QAction(QIcon(QStringLiteral(":/action-blank.png")), text, owner);
  action->setToolTip(tip);
  if (menu)
    menu->addAction(action);
  return action;
}
} // namespace

QAction *addSortAction(QMenu *menu, QObject *owner, const QString &toolTip) {
  return addBlankAction(menu, owner, QObject::tr("Sort all"), toolTip);
}

QAction *addRenumberAction(QMenu *menu, QObject *owner, const QString &toolTip) {
  return addBlankAction(menu, owner, QObject::tr("Renumber all"), toolTip);
}

} // namespace loadWindowOps
