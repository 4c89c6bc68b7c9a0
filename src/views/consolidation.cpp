#include "views/consolidation.h"

#include "document/coincidence.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/entitytype.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"

#include <QCoreApplication>

namespace {
QString tr(const char *text) {
  return QCoreApplication::translate("consolidation", text);
}

// Without a document nothing is recorded: the same ask-first move.
bool repoint(document *doc, abstractEntity *from, abstractEntity *to) {
  if (doc)
    return doc->repointDependants(from, to);
  const std::vector<abstractEntity *> deps =
      from->link ? from->link->dependants.toVector() : std::vector<abstractEntity *>();
  for (abstractEntity *d : deps)
    if (!d || !d->canReplaceReferenceTo(from, to))
      return false;
  for (abstractEntity *d : deps)
    d->replaceReferenceTo(from, to);
  for (abstractEntity *d : deps)
    d->update(); // read `to` now, which may have no value
  return true;
}
} // namespace

consolidation_t consolidateAll(QWidget *window, document *doc, modelBaseclass_statics *table) {
  consolidation_t result;
  if (!table)
    return result;
  const bool members = table->typeCode() == entityType::typeMember;
  // The row of the later entity of each pair that could not merge.
  std::vector<std::size_t> failedRows;
  QStringList unmerged;
  {
    waitCursorScope wait;
    // Coincidence is judged on computed places: moves still pending count.
    entityUpdater().flushPendingUpdates();
    std::vector<abstractEntity *> work = table->entityList();
    std::vector<abstractEntity *> removed;
    // Candidates from a grid (members: by their pair of ends), in row
    // order; each pair is still judged by the entities' own tests.
    const coincidenceIndex index(work, members);
    std::vector<int> near;
    for (std::size_t i = 0; i < work.size(); ++i) {
      abstractEntity *a = work[i];
      if (!a)
        continue;
      index.candidatesAt(int(i), a, near);
      for (const int j : near) {
        if (j <= int(i) || !work[std::size_t(j)])
          continue;
        abstractEntity *b = work[std::size_t(j)];
        if (!a->isCoincident(b))
          continue;
        if (!a->canMergeWith(b) || !repoint(doc, b, a)) {
          failedRows.push_back(std::size_t(j));
          continue;
        }
        ++result.merged;
        removed.push_back(b);
        work[std::size_t(j)] = nullptr;
      }
    }
    // Named now, before the merged entities leave and the cleared undo list
    // frees them: an entity that could not merge with one may have merged
    // into another since, and is then neither in the model nor reported.
    std::vector<bool> named(work.size(), false);
    for (const std::size_t j : failedRows)
      if (work[j] && !named[j]) {
        named[j] = true;
        unmerged << work[j]->typeAndName();
      }
    // One removal for all: row by row would cost the table per entity.
    if (!removed.empty())
      table->detachEntities(removed);
    const int n = table->count();
    if (n > 0)
      emit table->dataChanged(table->index(0, 0), table->index(n - 1, 0));
    if (removed.empty())
      emit table->signal_modelChanged();
    if (doc && result.merged > 0)
      doc->clearUndo();
  }
  result.failures = int(failedRows.size());
  if (unmerged.isEmpty()) {
    messagePresenter::instance().show(
        messagePresenter::information, QString(),
        tr("Consolidation successful<br>%1 merged").arg(result.merged), messagePresenter::buttonsOk,
        messagePresenter::answerOk, window);
    return result;
  }
  if (document::reportWindowHooks.create) {
    widgetReport *report =
        document::reportWindowHooks.create(doc, tr("Consolidation failure report"), nullptr);
    document::reportNameList(
        report, members ? tr("Coincident members") : tr("Coincident nodes"),
        members ? tr("The following members are coincident but could not be consolidated.")
                : tr("The following nodes are coincident but could not be consolidated."),
        unmerged);
    if (document::reportWindowHooks.showRaised)
      document::reportWindowHooks.showRaised(report);
  }
  messagePresenter::instance().show(
      messagePresenter::warning, QString(),
      members ? tr("Some coincident members could not be consolidated.")
              : tr("Some coincident nodes could not be consolidated."),
      messagePresenter::buttonsOk, messagePresenter::answerOk, window);
  return result;
}
