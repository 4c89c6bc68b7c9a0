#include "document/document.h"

#include "document/analysisinterface.h"
#include "document/analysisthread.h"
#include "document/entityupdate.h"
#include "document/groupingnotice.h"
#include "document/selectionorder.h"
#include "document/undo.h"
#include "entities/groupcombination.h"
#include "entities/entitytype.h"
#include "entities/prefetchahead.h"
#include "entities/updatequeue.h"
#include "expressions/absexpression.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"
#include "models/modelcombination.h"

#include <QApplication>
#include <QMenu>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace {
constexpr int modelUpdateDelayMs = 125;
} // namespace

bool document::analysisWorkspace_t::isEmpty() const {
  if (!index.empty())
    return false;
  for (const auto &l : lists)
    if (!l.empty())
      return false;
  return true;
}

// ---------------------------------------------------------------- construction

document::document(QObject *parent) : QObject(parent) {
  currentPick.clear();
  // The windows need a GUI application; without one (batch tools,
  // benchmarks) the document works without them.
  if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
    worldMenu = new QMenu;
    logWindow = newGroupingNoticeWindow();
  }

  createModels();

  analysisWorker = new analysisThread;
  // The worker's reports reach the log through the document.
  connect(analysisWorker, &analysisThread::signal_log, this, &document::slot_analysis_log);

  absExpressionIntermediary *intermediary = absExpressionIntermediary::instance();
  connect(intermediary, &absExpressionIntermediary::signal_findExpression, this,
          &document::slot_findExpression);
  connect(intermediary, &absExpressionIntermediary::signal_findEntity, this,
          &document::slot_findEntity);
  connect(intermediary, &absExpressionIntermediary::signal_findFunctionPtr, this,
          &document::slot_findFunctionPtr);
  connect(intermediary, &absExpressionIntermediary::signal_findHome, this,
          &document::slot_findHome);
  ++intermediary->homes;

  connectModels();

  connect(this, &document::signalqueue_internal_analysisResultsChanged, this,
          &document::slotqueue_internal_analysisResultsChanged, Qt::QueuedConnection);
  connect(this, &document::signal_selectionChanged, this,
          &document::slot_internal_selectionChanged);
  connect(&entityUpdater(), &entityUpdate_t::signal_changed, this,
          &document::slot_eventModelUpdate);

  // The system expressions belong to the document, not to the expression model.
  timeExpression = new absExpression(QStringLiteral("sys:time"));
  mouse3dExpression = new absExpression(QStringLiteral("sys:mouse3d"));
  mouseRayExpression = new absExpression(QStringLiteral("sys:mouseRay"));
  timeExpression->setFormula(QStringLiteral("0"));
  mouse3dExpression->setFormula(QStringLiteral("0,0,0"));
  mouseRayExpression->setFormula(QStringLiteral("0,0,0,0,0,0"));

  clockRunning = false;
  clockStopRequest = false;
  clock.start();

  reset();
  QTimer::singleShot(2000, this, &document::slot_sanityCheck);
}

document::~document() {
  slot_cancelAnalysis();
  currentPick.clear();
  viewedEntities.clear();
  locatedEntities.clear();
  selection.clear();
  selectionCount.clear();
  worldMenuCandidates.clear();
  worldMenuModel = nullptr;
  clearUndo();

  delete logWindow;
  logWindow = nullptr;
  delete analysisWorker;
  analysisWorker = nullptr;
  delete worldMenu;
  worldMenu = nullptr;
  clearAnalysisWorkspace();
  endSplitList();

  // The models go too, dependants before what they depend on, so that no
  // entity outlives the entities it refers to.
  disconnect(&entityUpdater(), nullptr, this, nullptr);
  for (modelBaseclass_statics *m : modelsInClearOrder())
    m->blockSignals(true);
  for (modelBaseclass_statics *m : modelsInClearOrder())
    delete m;
  allModels.clear();
  delete timeExpression;
  delete mouse3dExpression;
  delete mouseRayExpression;
  absExpressionIntermediary *intermediary = absExpressionIntermediary::instance();
  disconnect(intermediary, &absExpressionIntermediary::signal_findHome, this,
             &document::slot_findHome);
  --intermediary->homes;
}

// ---------------------------------------------------------------- bulk updates

void document::beginBulkUpdateAll() {
  for (modelBaseclass_statics *m : allModels)
    m->beginBulkUpdate();
}

void document::endBulkUpdateAll(bool emitModelChanged) {
  for (modelBaseclass_statics *m : allModels)
    m->endBulkUpdate(emitModelChanged);
  emit signal_signalsUnblocked();
}

void document::beginBulkUpdateStructure() {
  for (modelBaseclass_statics *m : structureModels())
    m->beginBulkUpdate();
}

void document::endBulkUpdateStructure() {
  for (modelBaseclass_statics *m : structureModels())
    m->endBulkUpdate(true);
}

// ---------------------------------------------------------------- update events

void document::slot_modelChanged() {
  noteGroupingChange(*this, sender());
  // Marked at once: a change made while an update is still pending (right
  // after a load or a save) is a change all the same.
  markModified();
  postModelUpdate();
}

void document::slot_sheetViewChanged() {
  markModified();
}

void document::markModified() {
  ++marksTaken;
  if (!modified) {
    modified = true;
    emit signal_modifiedStatusChanged(true);
  }
}

void document::clearModified() {
  if (modified) {
    modified = false;
    emit signal_modifiedStatusChanged(false);
  }
}

void document::postModelUpdate() {
  if (modelUpdatePending != 0)
    return;
  modelUpdatePending = 1;
  updateDeadline = QDeadlineTimer(modelUpdateDelayMs);
  emit signal_ensureUpdate();
  QCoreApplication::postEvent(this, new event_modelUpdate, Qt::LowEventPriority);
}

void document::slot_internal_selectionChanged() {
  if (selectionUpdatePending != 0)
    return;
  selectionUpdatePending = 1;
  QCoreApplication::postEvent(this, new event_selectionUpdate, Qt::LowEventPriority);
}

void document::customEvent(QEvent *event) {
  const int type = int(event->type());
  if (type == event_modelUpdate::eventType) {
    if (modelUpdatePending != 1)
      return; // another model-update event has done the work
    entityUpdater().flushPendingUpdates();
    modelUpdatePending = 0;
    resultsNoticePending = false;
    emit signal_modelChanged();
  } else if (type == event_selectionUpdate::eventType) {
    if (selectionUpdatePending != 1)
      return;
    entityUpdater().flushPendingUpdates();
    selectionUpdatePending = 0;
    emit signal_rerender();
    emit signal_masterNodeChanged(
        reinterpret_cast<const objNode *>(lastSelectedOfType(entityType::typeNode)));
    emit signal_masterMemberChanged(
        reinterpret_cast<const objMember *>(lastSelectedOfType(entityType::typeMember)));
  }
}

void document::slot_eventModelUpdate(ptrarray<abstractEntity> changed) {
  // Each model announces only the rows of its changed entities: one edit
  // costs one row, whatever the size of the tables and their views.
  std::unordered_map<int, std::vector<modelBaseclass_statics *>> byType;
  for (modelBaseclass_statics *m : allModels)
    byType[m->typeCode()].push_back(m);
  std::unordered_map<modelBaseclass_statics *, std::vector<int>> rows;
  // The rows of the model that took the last entity: a run of one type
  // fills one list without a map lookup per entity.
  modelBaseclass_statics *lastModel = nullptr;
  std::vector<int> *lastRows = nullptr;
  bool drawn = false;
  // A drag reports thousands of entities per pointer move, mostly of a few
  // types in runs: their memory is asked for ahead and the type looked up
  // once per run.
  const std::size_t n = changed.items.size();
  // A type of one table of which at least as many filed entities changed
  // as the table has rows (every row after an undo of deleting everything)
  // is announced whole, as more than half of its rows would be, and no row
  // is looked up per entity. Filed entities are those with a name key; an
  // entity is filed in one table at a time, so the count reaches the rows
  // only when every row changed, or when a counted entity stands in a table
  // of another document: a row announced that did not change costs a view
  // a second read, never a wrong picture. Only a table no larger than the
  // report can be reached: the entities of other types are looked up in the
  // same pass, and those of such a table wait for its count (a drag reading
  // thousands of entities of large tables reads each once).
  // Type codes are one byte (the top of every identity).
  std::array<bool, 256> candidate{};
  bool anyCandidate = false;
  if (n > 64)
    for (const auto &[type, models] : byType)
      if (models.size() == 1 && models.front()->count() > 0 &&
          std::size_t(models.front()->count()) <= n)
        anyCandidate = candidate[std::uint8_t(type)] = true;
  std::array<int, 256> filed{};
  std::array<bool, 256> world{};
  std::array<int, 256> waiting{};
  // The type of each entity when a table may be reached: those of a table
  // that was not are found again without reading every entity.
  std::vector<std::uint8_t> types;
  if (anyCandidate)
    types.resize(n);
  int lastType = -1;
  const std::vector<modelBaseclass_statics *> *models = nullptr;
  auto announceRow = [&](abstractEntity *e) {
    if (e->typeCode() != lastType) {
      lastType = e->typeCode();
      auto it = byType.find(lastType);
      models = it == byType.end() ? nullptr : &it->second;
    }
    if (!models)
      return;
    for (modelBaseclass_statics *m : *models) {
      const int row = m->rowOf(e);
      if (row >= 0) {
        if (m != lastModel) {
          lastModel = m;
          lastRows = &rows[m]; // stays valid while the map grows
        }
        lastRows->push_back(row);
        break;
      }
    }
    if (!drawn && e->isWorldObject())
      drawn = true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    prefetchEntitiesAhead(changed.items.data(), i, n, 4);
    abstractEntity *e = changed.items[i];
    if (!e)
      continue;
    if (anyCandidate) {
      const auto type = std::uint8_t(e->typeCode());
      types[i] = type;
      if (candidate[type]) {
        if (e->link && e->link->nameKey != 0)
          ++filed[type];
        if (!world[type] && e->isWorldObject())
          world[type] = true;
        ++waiting[type];
        continue;
      }
    }
    announceRow(e);
  }
  std::vector<modelBaseclass_statics *> wholeTables;
  std::array<bool, 256> whole{};
  if (anyCandidate) {
    for (const auto &[type, models] : byType) {
      const auto t = std::uint8_t(type);
      if (candidate[t] && filed[t] >= models.front()->count()) {
        whole[t] = true;
        wholeTables.push_back(models.front());
        drawn = drawn || world[t];
      }
    }
    // The entities of a table that was not reached (a part of a small
    // table) are looked up now.
    bool again = false;
    for (std::size_t t = 0; t < 256; ++t)
      again = again || (waiting[t] > 0 && !whole[t]);
    for (std::size_t i = 0; again && i < n; ++i)
      if (candidate[types[i]] && !whole[types[i]] && changed.items[i])
        announceRow(changed.items[i]);
  }
  for (modelBaseclass_statics *m : allModels) {
    if (std::find(wholeTables.begin(), wholeTables.end(), m) != wholeTables.end()) {
      m->slot_emitAllChanged(false);
      continue;
    }
    auto it = rows.find(m);
    if (it != rows.end())
      m->emitRowsChanged(it->second);
  }
  if (drawn && modelUpdatePending == 0)
    emit signal_rerender();
}

// ---------------------------------------------------------------- selection

bool document::isSelected(const abstractEntity *entity) const {
  return entity && selectionCount.value(entity) > 0;
}

void document::appendToSelection(abstractEntity *entity) {
  selection.items.push_back(entity);
  selection.setFlags(0);
  selectionCount.add(entity);
}

std::vector<abstractEntity *>
document::removeFromSelection(const std::vector<abstractEntity *> &entities) {
  // How many occurrences of each entity to take out, then one pass that
  // keeps the order of the rest.
  QHash<const abstractEntity *, int> toRemove;
  std::vector<abstractEntity *> removed;
  for (abstractEntity *e : entities) {
    if (!e)
      continue;
    const int available = selectionCount.value(e) - toRemove.value(e, 0);
    if (available <= 0)
      continue;
    ++toRemove[e];
    removed.push_back(e);
  }
  if (removed.empty())
    return removed;
  smallPtrVector<abstractEntity> kept;
  kept.reserve(selection.items.size());
  // The occurrence removed is the first one in selection order.
  for (abstractEntity *e : selection.items) {
    auto it = toRemove.find(e);
    if (it != toRemove.end() && it.value() > 0) {
      --it.value();
      selectionCount.drop(e);
      continue;
    }
    kept.push_back(e);
  }
  // Dropping elements keeps the array sorted and unique if it was.
  const int flags = selection.flags();
  selection.items.swap(kept);
  selection.setFlags(selection.items.empty() ? 3 : flags);
  return removed;
}

void document::select(abstractEntity *entity) {
  if (!entity || isSelected(entity))
    return;
  pushUndoSelected(entity);
  appendToSelection(entity);
  emit signal_selectionChanged();
}

void document::deselect(abstractEntity *entity) {
  if (!isSelected(entity))
    return;
  std::vector<listPlace_t> places = selectionOrder::placesOf(*this, {entity});
  pushUndoDeselected(entity);
  selectionOrder::keepWithDeselection(*this, std::move(places));
  removeFromSelection({entity});
  emit signal_selectionChanged();
}

void document::selectList(const std::vector<abstractEntity *> &entities) {
  std::vector<abstractEntity *> added;
  if (entities.size() > 64)
    added.reserve(entities.size());
  // The list comes in the order of a window's rows, not of memory: each
  // entity is asked for ahead of its serial being read.
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (i + prefetchEntityAhead < entities.size())
      prefetchMemory(entities[i + prefetchEntityAhead]);
    abstractEntity *e = entities[i];
    if (!e || isSelected(e))
      continue;
    appendToSelection(e);
    added.push_back(e);
  }
  selection.setFlags(selection.items.empty() ? 3 : 0);
  pushUndoSelectedList(added);
  emit signal_selectionChanged();
}

void document::deselectList(const std::vector<abstractEntity *> &entities) {
  std::vector<abstractEntity *> leaving;
  for (abstractEntity *e : entities)
    if (isSelected(e))
      leaving.push_back(e);
  std::vector<listPlace_t> places = selectionOrder::placesOf(*this, leaving);
  const std::vector<abstractEntity *> removed = removeFromSelection(entities);
  pushUndoDeselectedList(removed);
  selectionOrder::keepWithDeselection(*this, std::move(places));
  emit signal_selectionChanged();
}

void document::clearSelection() {
  const std::vector<abstractEntity *> all = selection.items.toVector();
  pushUndoDeselectedList(all);
  selection.clear();
  selection.setFlags(3);
  selectionCount.clear();
  emit signal_selectionChanged();
}

void document::filterByType(int typeCode, const ptrarray<abstractEntity> &source,
                            ptrarray<abstractEntity> &out) {
  for (abstractEntity *e : source.items)
    if (e && e->typeCode() == typeCode)
      out.append(e);
}

void document::selectedOfType(int typeCode, ptrarray<abstractEntity> &out) const {
  filterByType(typeCode, selection, out);
}

abstractEntity *document::lastSelectedOfType(int typeCode) const {
  // After selecting everything the last node may stand before 100,000
  // members: the entities further back are asked for ahead.
  const auto &items = selection.items;
  for (std::size_t i = items.size(); i-- > 0;) {
    if (i >= prefetchEntityAhead)
      prefetchMemory(items[i - prefetchEntityAhead]);
    if (items[i] && items[i]->typeCode() == typeCode)
      return items[i];
  }
  return nullptr;
}

// ---------------------------------------------------------------- reset

void document::reset() {
  // The default contents' formulas read this document's names.
  const absExpressionIntermediary::workScope work(this);
  modelUpdatePending = 0;
  slot_cancelAnalysis();
  currentPick.clear();
  viewedEntities.clear();
  locatedEntities.clear();
  selection.clear();
  selection.setFlags(3);
  selectionCount.clear();
  clearUndo();
  slot_clearAnalysis(false);
  clearAnalysisPieces(); // they point at the model's nodes
  for (modelBaseclass_statics *m : modelsInClearOrder())
    m->clear();
  resultsExist = false;
  slot_enableTimeExpression(false);
  createDefaultContents();
  slot_modelChanged();
  clearUndo();
  clearModified();
  fileLoaded = false;
}

// ---------------------------------------------------------------- analysis

int document::analysisStopPolls = 100;

// Bounded: a module that never stops must not hang the program.
bool document::waitForAnalysisToStop() {
  analysis_interface *a = analysisWorker ? analysisWorker->analysisModule() : nullptr;
  if (!a)
    return true;
  for (int poll = 0; poll < analysisStopPolls; ++poll) {
    if (a->requestStop())
      return true;
    QThread::msleep(100);
  }
  messagePresenter::warn(QStringLiteral("The analysis did not stop when asked to."),
                         QCoreApplication::applicationName());
  return false;
}

void document::slot_clearAnalysis(bool emitCleared) {
  analysis_interface *a = analysisWorker ? analysisWorker->analysisModule() : nullptr;
  if (a && !a->isIdle())
    waitForAnalysisToStop();
  if (!resultsExist)
    return;
  // Kept for the undo of the change that made them stale; cleared by no
  // recorded change (a read, an undo) they are deleted.
  std::shared_ptr<undoResults_t> cleared;
  const bool keep = undoList.suspendCount == 0 && !undoList.records.empty();
  clearCaseResults(keep ? &cleared : nullptr);
  resultsExist = false;
  pushUndoResults(std::move(cleared));
  // The drawables of the results went with them.
  if (!livePick())
    currentPick.clear();
  if (a)
    a->clearSolution();
  clearAnalysisWorkspace();
  if (emitCleared)
    emit signal_analysisCleared();
  emit signal_modelChanged();
}

void document::slot_clearAnalysis() {
  slot_clearAnalysis(true);
}

void document::slot_combinationsChanged() {
  // A second-order combination's own change set its results aside: they go
  // with the change's undo step.
  std::shared_ptr<undoResults_t> aside;
  const bool keep = resultsExist && undoList.suspendCount == 0 && !undoList.records.empty();
  for (groupCombination *c : combinationModel->container.rows())
    if (std::unique_ptr<heldResults> held = c->takeAsideResults(); held && keep) {
      if (!aside)
        aside = std::make_shared<undoResults_t>();
      aside->cases.push_back(std::move(held));
    }
  if (aside)
    pushUndoResults(std::move(aside));
  if (resultsExist && !combinationsAllHaveResults()) {
    slot_clearAnalysis(true);
    return;
  }
  if (!resultsNoticePending) {
    resultsNoticePending = true;
    emit signalqueue_internal_analysisResultsChanged();
  }
}

void document::slotqueue_internal_analysisResultsChanged() {
  if (!resultsNoticePending)
    return;
  resultsNoticePending = false;
  if (modelUpdatePending == 0)
    emit signal_analysisResultsChanged();
}

void document::slot_autoAnalysis() {
  if (!analysisRequested && !resultsExist && modelUpdatePending == 0)
    emit signal_beginAnalysis();
}

void document::slot_analysis_completed(int) {
  analysisRequested = false;
  if (autoAnalysisTimer)
    autoAnalysisTimer->setInterval(resultsExist ? 200 : 3000);
}

void document::slot_analyse() {
  // No analysis module: the request completes at once.
  emit signal_analysis_completed(-1);
}

void document::slot_analyse_stage2() {}

void document::slot_analyse_stage3() {
  // A module reports for itself.
  if (analysisWorker && analysisWorker->analysisModule())
    return;
  emit signal_analysis_log(QStringLiteral(
      "<p style='font-weight:bold; color:red'>This version of ORMO cannot perform analysis.</p>"));
}

void document::slot_cancelAnalysis() {
  analysis_interface *a = analysisWorker ? analysisWorker->analysisModule() : nullptr;
  if (!a || a->isIdle())
    return;
  emit signal_analysis_log(QStringLiteral(
      "<p style='font-weight:bold; color:magenta'>Analysis has been requested to stop</p>"));
  waitForAnalysisToStop();
}

void document::slot_analysis_log(QString text) {
  emit signal_analysis_log(text);
}

void document::slot_analysis_finished() {
  emit signal_modelChanged();
}

void document::slot_badClick() {
  emit signal_badClick();
}

void document::slot_sheetsChanged() {
  emit signal_sheetsChanged();
}

void document::clearAnalysisWorkspace() {
  analysisWorkspace.index.clear();
  for (auto &l : analysisWorkspace.lists)
    std::vector<std::unique_ptr<QObject>>().swap(l);
  clearAnalysisPieces();
}

#include "moc_document.cpp"
