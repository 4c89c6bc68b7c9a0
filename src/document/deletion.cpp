// Deleting entities: a set goes only together with everything that depends
// on it, as one undoable step. Library ("L") and undeletable ("D") entities
// never go: every deletion leaves them out and says which were kept.

#include "document/document.h"

#include "entities/entitytype.h"
#include "expressions/absexpression.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"
#include "models/modelsheetshells.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {
// The deletion set: the set, then the expressions that belong to it.
std::vector<abstractEntity *> deletionSet(const std::vector<abstractEntity *> &set,
                                          const std::vector<abstractEntity *> &owned) {
  std::vector<abstractEntity *> all(set);
  all.insert(all.end(), owned.begin(), owned.end());
  return all;
}

// The sheet a set that holds every sheet of the model keeps: the first one.
// A model is seen through a sheet, and a file without any opens with a new
// one, so a model that saved none would not open as it was saved.
const abstractEntity *lastSheetKept(const std::vector<abstractEntity *> &set,
                                    const modelBaseclass_statics *sheets) {
  if (!sheets || sheets->count() == 0)
    return nullptr;
  QSet<const abstractEntity *> taken;
  for (const abstractEntity *e : set)
    if (e && e->typeCode() == entityType::typeSheet && sheets->rowOf(e) >= 0)
      taken.insert(e);
  return taken.size() == sheets->count() ? sheets->entityAt(0) : nullptr;
}

// The set without its protected entities and the last sheet, which a message
// names.
std::vector<abstractEntity *> withoutProtected(const std::vector<abstractEntity *> &set,
                                               const modelBaseclass_statics *sheets) {
  const abstractEntity *sheet = lastSheetKept(set, sheets);
  std::vector<abstractEntity *> kept, rest;
  rest.reserve(set.size());
  for (abstractEntity *e : set)
    (document::deletionProtected(e) || (sheet && e == sheet) ? kept : rest).push_back(e);
  if (kept.empty())
    return rest;
  // A long list is cut short: the message must stay readable.
  const std::size_t shown = std::min<std::size_t>(kept.size(), 20);
  QStringList names;
  for (std::size_t i = 0; i < shown; ++i)
    names << kept[i]->typeAndName().toHtmlEscaped();
  if (kept.size() > shown)
    names << QStringLiteral("and %1 more").arg(kept.size() - shown);
  QString text =
      QStringLiteral("These items cannot be deleted and were kept: %1.").arg(names.join(", "));
  if (sheet)
    text += QStringLiteral(" A model keeps at least one sheet.");
  messagePresenter::warn(text, QCoreApplication::applicationName());
  return rest;
}
} // namespace

bool document::deletionProtected(const abstractEntity *entity) {
  if (!entity || !entity->link)
    return false;
  const QString &flags = entity->link->flags;
  return flags.contains(QLatin1Char('L')) || flags.contains(QLatin1Char('D'));
}

void document::deleteSelection() {
  const std::vector<abstractEntity *> set =
      withoutProtected(selection.items.toVector(), sheetModel);
  if (set.empty()) {
    emit signal_selectionChanged();
    return;
  }
  std::vector<abstractEntity *> outside;
  if (!isParametricClosure(set, outside)) {
    ptrarray<abstractEntity> report;
    report.items = outside;
    showDeletionFailureReport(set, report);
    return;
  }
  const std::vector<abstractEntity *> all = deletionSet(set, outside);
  deselectList(all);
  removeEntities(all);
}

bool document::deleteEntities(const ptrarray<abstractEntity> &requested) {
  const std::vector<abstractEntity *> set =
      withoutProtected(requested.items.toVector(), sheetModel);
  if (set.empty())
    return false;
  std::vector<abstractEntity *> outside;
  if (!isParametricClosure(set, outside)) {
    ptrarray<abstractEntity> report;
    report.items = outside;
    showDeletionFailureReport(set, report);
    return false;
  }
  const std::vector<abstractEntity *> all = deletionSet(set, outside);
  deselectList(all);
  removeEntities(all);
  return true;
}

void document::slot_worldMenu_delete() {
  if (worldMenuCandidates.empty())
    return;
  ptrarray<abstractEntity> set;
  set.items = selection.items;
  set.setFlags(0);
  abstractEntity *clicked = worldMenuCandidates.front();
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

void document::showDeletionFailureReport(const std::vector<abstractEntity *> &set,
                                         const ptrarray<abstractEntity> &outside) {
  // Expressions that belong to other entities are not listed: their owners are.
  ptrarray<abstractEntity> listed;
  for (abstractEntity *e : outside.items)
    if (e && !(e->link && e->link->parametricOwned))
      listed.append(e);
  widgetReport *report = reportWidget(QStringLiteral("Deletion failure report"));
  reportEntityList(
      report, QStringLiteral("Unselected items"),
      QStringLiteral("The following items need to be selected before deletion can occur."), listed);
  // What holds each of them to the set, so that the person sees why.
  const auto held = dependedUpon(set);
  QStringList dependencies;
  for (const abstractEntity *e : listed.items) {
    const auto found = held.find(e);
    if (found == held.end())
      continue;
    QStringList upon;
    for (const abstractEntity *d : found->second)
      upon << d->typeAndName();
    upon.sort();
    dependencies << QStringLiteral("%1 depends on %2").arg(e->typeAndName(), upon.join(", "));
  }
  reportNameList(report, QStringLiteral("Dependencies"),
                 QStringLiteral("Each item above depends on the selected items named with it."),
                 dependencies);
  messagePresenter::warn(
      QStringLiteral("<strong>Deletion failed.</strong><br>A report has been opened which lists "
                     "the items which are dependent upon those marked for deletion."),
      QCoreApplication::applicationName());
}
