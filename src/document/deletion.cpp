// Deleting entities: a set goes only together with everything that depends
// on it, as one undoable step.

#include "document/document.h"

#include "expressions/absexpression.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"

#include <QCoreApplication>
#include <QHash>

namespace {
// The deletion set: the set, then the expressions that belong to it.
std::vector<abstractEntity *> deletionSet(const std::vector<abstractEntity *> &set,
                                          const std::vector<abstractEntity *> &owned) {
  std::vector<abstractEntity *> all(set);
  all.insert(all.end(), owned.begin(), owned.end());
  return all;
}
} // namespace

void document::deleteSelection() {
  std::vector<abstractEntity *> outside;
  if (!isParametricClosure(selection.items.toVector(), outside)) {
    ptrarray<abstractEntity> report;
    report.items = outside;
    showDeletionFailureReport(report);
    return;
  }
  const std::vector<abstractEntity *> all = deletionSet(selection.items.toVector(), outside);
  clearSelection();
  removeEntities(all);
}

bool document::deleteEntities(const ptrarray<abstractEntity> &set) {
  std::vector<abstractEntity *> outside;
  if (!isParametricClosure(set.items.toVector(), outside)) {
    ptrarray<abstractEntity> report;
    report.items = outside;
    showDeletionFailureReport(report);
    return false;
  }
  const std::vector<abstractEntity *> all = deletionSet(set.items.toVector(), outside);
  deselectList(all);
  removeEntities(all);
  return true;
}

void document::slot_worldMenu_delete() {
  if (worldMenuEntities.items.empty())
    return;
  ptrarray<abstractEntity> set;
  set.items = selection.items;
  set.setFlags(0);
  abstractEntity *clicked = worldMenuEntities.items.front();
  if (clicked && !isSelected(clicked))
    set.items.push_back(clicked);
  deleteEntities(set);
}

void document::removeEntities(const std::vector<abstractEntity *> &entities) {
  if (entities.empty())
    return;
  beginUndoGroup();
  beginBulkUpdateStructure();
  // Each model takes out its own entities in one removal, in set order: one
  // row at a time would cost the whole table for every entity.
  std::vector<modelBaseclass_statics *> order;
  QHash<modelBaseclass_statics *, std::vector<abstractEntity *>> perModel;
  for (abstractEntity *e : entities) {
    modelBaseclass_statics *m = modelOf(e);
    if (!m)
      continue; // held by no model
    auto it = perModel.find(m);
    if (it == perModel.end()) {
      order.push_back(m);
      it = perModel.insert(m, {});
    }
    it->push_back(e);
  }
  for (modelBaseclass_statics *m : order)
    m->detachEntities(perModel.value(m));
  endBulkUpdateStructure();
  endUndoGroup();
}

QString document::entityListTableHtml(const QString &title, const QString &text,
                                      const std::vector<abstractEntity *> &entities) {
  QString rows;
  for (abstractEntity *e : entities)
    if (e)
      rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                  .arg(e->typeName().toHtmlEscaped(), e->name().toHtmlEscaped());
  return QStringLiteral("<hr><h2>%1</h2><p>%2</p><table>%3</table>")
      .arg(title.toHtmlEscaped(), text.toHtmlEscaped(), rows);
}

void document::showDeletionFailureReport(const ptrarray<abstractEntity> &outside) {
  // Expressions that belong to other entities are not listed: their owners are.
  std::vector<abstractEntity *> listed;
  for (abstractEntity *e : outside.items)
    if (e && !(e->link && e->link->parametricOwned))
      listed.push_back(e);
  deletionReportHtml = entityListTableHtml(
      QStringLiteral("Unselected items"),
      QStringLiteral("The following items need to be selected before deletion can occur."), listed);
  emit signal_openReport(QStringLiteral("Deletion failure report"), deletionReportHtml);
  messagePresenter::warn(
      QStringLiteral("<strong>Deletion failed.</strong><br>A report has been opened which lists "
                     "the items which are dependent upon those marked for deletion."),
      QCoreApplication::applicationName());
}
