#include "fileformat/modelreader.h"
#include "entities/everycore.h"

#include "models/messagepresenter.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/groupresult.h"
#include "entities/object.h"
#include "entities/objparametric.h"
#include "entities/updatequeue.h"
#include "expressions/absexpression.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "models/modelbaseclass.h"
#include "models/modelcombination.h"
#include "models/modelloadcase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"

#include <QBuffer>
#include <QTextStream>
#include <algorithm>

namespace {
// The read's own changes are not news to anybody once it is over.
void discardChangedEntities() {
  updateQueue::instance().discardChanged();
}

// Names are looked up under the loading prefix while the flag is set, in
// the document being read; once the file is whole, a name it does not hold
// is looked up as written too.
class loadingScope {
public:
  explicit loadingScope(document *d, bool fileComplete = false) : work(d) {
    absExpressionIntermediary::instance()->loading = true;
    absExpressionIntermediary::instance()->fileComplete = fileComplete;
  }
  ~loadingScope() {
    absExpressionIntermediary::instance()->loading = false;
    absExpressionIntermediary::instance()->fileComplete = false;
  }
  void fileIsComplete() { absExpressionIntermediary::instance()->fileComplete = true; }
  loadingScope(const loadingScope &) = delete;
  loadingScope &operator=(const loadingScope &) = delete;

private:
  absExpressionIntermediary::workScope work;
};

// The read's drawing objects whose definition, built from their parameters,
// does not compile. Each table holds entities of one type, so the first row
// tells whether a table holds drawing objects.
std::vector<objectParametric *>
uncompiledRelinkedDefinitions(const std::vector<readRows_t> &added) {
  std::vector<objectParametric *> out;
  for (const readRows_t &t : added) {
    const int n = t.model->count();
    if (t.firstRow >= n || !dynamic_cast<objectParametric *>(t.model->entityAt(t.firstRow)))
      continue;
    for (int row = t.firstRow; row < n; ++row) {
      auto *o = static_cast<objectParametric *>(t.model->entityAt(row));
      if (o && o->hasUncompiledRelinkedDefinition())
        out.push_back(o);
    }
  }
  return out;
}

// Nothing a read does is undone step by step: a load replaces the model and
// a failed merge takes its entities out again.
class undoSuspension {
public:
  explicit undoSuspension(document *d) : doc(d) {
    if (doc)
      ++doc->undoList.suspendCount;
  }
  ~undoSuspension() {
    if (doc)
      --doc->undoList.suspendCount;
  }
  undoSuspension(const undoSuspension &) = delete;
  undoSuspension &operator=(const undoSuspension &) = delete;

private:
  document *doc;
};

} // namespace

modelFileReader::modelFileReader(document *d, std::vector<xmlElementKind> kinds)
    : modelFileReader(d, std::make_shared<const std::vector<xmlElementKind>>(std::move(kinds))) {}

modelFileReader::modelFileReader(document *d, sharedElementKinds kinds)
    : doc(d),
      kindList(kinds ? std::move(kinds) : std::make_shared<const std::vector<xmlElementKind>>()) {
  const std::vector<xmlElementKind> &list = *kindList;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].typeCode >= 0 && !kindByType.contains(list[i].typeCode))
      kindByType.insert(list[i].typeCode, int(i));
  for (const xmlElementKind &k : list)
    if (k.model)
      refreshModels.push_back(k.model);
}

const xmlElementKind *modelFileReader::kindOf(const abstractEntity *entity) const {
  const int i = entity ? kindByType.value(entity->typeCode(), -1) : -1;
  return i < 0 ? nullptr : &(*kindList)[std::size_t(i)];
}

modelFileRead_t modelFileReader::readBytes(const QByteArray &bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return read(&buffer);
}

modelFileRead_t modelFileReader::read(QIODevice *device) {
  modelFileRead_t r;
  bool parsed = false;
  {
    // The text is unpacked chunk by chunk as the parser reads it: a load
    // holds the file's packed bytes and the model, never the whole text.
    modelSource_t source = openModelSource(device);
    if (!source.ok) {
      messagePresenter::warn(source.problem, QStringLiteral("ORMO file loading"));
      return r;
    }
    r.decoded = true;
    for (const xmlElementKind &k : *kindList) {
      const auto known = [&](const readRows_t &t) { return t.model == k.model; };
      if (k.model && k.newEntity && std::none_of(r.added.begin(), r.added.end(), known))
        r.added.push_back({k.model, k.model->count()});
    }
    undoSuspension noUndo(doc);
    loadingScope loading(doc);
    documentXmlHandler handler(doc, nullptr, kindList);
    handler.fileDefaultsWin = fileDefaultsWin;
    handler.leavesOutOtherKinds = leavesOutOtherKinds;
    {
      waitCursorScope wait;
      // The handler's own boxes are shown while the parse is suspended.
      parsed = handler.parse(source.text.get());
      // A formula that named an element further on in the file is compiled
      // again while the file's own names come first: a merge must not bind
      // it to an older entity of the same name.
      if (parsed) {
        loading.fileIsComplete();
        entityUpdater().processRetries();
      }
    }
    r.messages = handler.messages;
    r.newerFile = handler.newerFile();
    r.leftOut = handler.leftOutTags;
  }
  return finish(std::move(r), parsed);
}

modelFileRead_t modelFileReader::finish(modelFileRead_t r, bool parsed) {
  undoSuspension noUndo(doc);
  const updateQueue::changeRecordingPause unrecorded;
  // A drawing object's construction parameters have no owner to name their
  // document: compiled again here (their references renamed to the loading
  // names), they must find the read's entities, or they lose them and keep
  // the loading names once those are settled.
  const absExpressionIntermediary::workScope work(doc);
  {
    waitCursorScope wait;
    entityUpdater().flushPendingUpdates();
    entityUpdater().processRetries();
    entityUpdater().flushPendingUpdates();
    modelBaseclass_statics::refreshAll(refreshModels);
    // The modes' drawables come from the rows just read, and the linear
    // combinations, whose results a file never holds, are summed again;
    // modes first, since a combination amplifies by its mode's frequency.
    if (doc) {
      allocateAllModeResults(doc->naturalModeModel);
      // The global member forces were derived as the rows were read; the
      // members' axes are settled only now.
      for (const modelBaseclass_statics *m :
           {static_cast<const modelBaseclass_statics *>(doc->loadcaseModel),
            static_cast<const modelBaseclass_statics *>(doc->swaycaseModel),
            static_cast<const modelBaseclass_statics *>(doc->specialLoadcaseModel),
            static_cast<const modelBaseclass_statics *>(doc->combinationModel)})
        for (int i = 0, n = m ? m->count() : 0; i < n; ++i)
          if (auto *c = dynamic_cast<groupResult *>(m->entityAt(i)))
            c->rederiveGlobalEndForces();
      superposeAllCombinations(doc->combinationModel);
    }
  }
  if (!parsed) {
    // What a refused file created is taken out again, so that no entity
    // is left behind under its loading name.
    removeEntities(r.added);
    entityUpdater().flushPendingUpdates();
    discardChangedEntities();
    return r;
  }
  {
    waitCursorScope wait;
    // While the read's entities still carry their loading names, so that
    // the file's own are found before older ones of the same name; the
    // definitions built again are compiled as the file's formulas are, a
    // name the file does not hold (a construction plane) being the
    // document's own.
    if (doc) {
      {
        loadingScope loading(doc, true);
        doc->relinkAllDrawingArguments();
      }
      entityUpdater().processRetries();
    }
    const std::vector<objectParametric *> uncompiled =
        doc ? uncompiledRelinkedDefinitions(r.added) : std::vector<objectParametric *>();
    r.names = settleLoadingNames(r.added);
    // Renamed clashing entities are followed by compiled formulas alone: a
    // definition that does not compile is built again under the names its
    // parameters' entities took, as reopening the saved file builds it.
    for (objectParametric *o : uncompiled)
      if (o->definitionText(o->constructionPrefix()) != o->expressionText())
        o->setDefinition(o->constructionPrefix());
    entityUpdater().flushPendingUpdates();
    discardChangedEntities();
  }
  r.ok = true;
  return r;
}

std::vector<abstractEntity *> modelFileRead_t::addedEntities() const {
  std::vector<abstractEntity *> out;
  for (const readRows_t &t : added)
    for (int row = t.firstRow, n = t.model->count(); row < n; ++row)
      out.push_back(t.model->entityAt(row));
  return out;
}

nameSettlement_t modelFileReader::settleLoadingNames(const std::vector<readRows_t> &added) {
  nameSettlement_t s;
  std::vector<abstractEntity *> merged;
  QHash<const abstractEntity *, abstractEntity *> mergedInto;
  for (const readRows_t &t : added) {
    for (int row = t.firstRow; row < t.model->count();) {
      abstractEntity *e = t.model->entityAt(row);
      settleLoadingName(e, s, merged, mergedInto);
      // A merged entity has left its row to the next one.
      if (t.model->entityAt(row) == e)
        ++row;
    }
  }
  // A merged entity left its list and nothing refers to it any more.
  if (doc && !merged.empty()) {
    doc->redirectDrawingParameters(mergedInto);
    doc->forgetEntities(merged);
  }
  for (abstractEntity *e : merged)
    delete e;
  return s;
}

void modelFileReader::settleLoadingName(
    abstractEntity *e, nameSettlement_t &s, std::vector<abstractEntity *> &merged,
    QHash<const abstractEntity *, abstractEntity *> &mergedInto) {
  if (!e || !e->link || !isLoadingName(e->link->name))
    return;
  const xmlElementKind *k = kindOf(e);
  if (!k || !k->settleName)
    return;
  const QString plain = e->link->name.view().mid(3).toString();
  abstractEntity *holder = nullptr;
  const bool own = k->settleName(e, plain, &holder);
  // Not recomputed: a label drawn under the loading name goes here.
  if (!holder)
    if (auto *o = dynamic_cast<object *>(e))
      o->invalidateLabel();
  // Described only when reported: most entities keep their own name.
  if (holder) {
    merged.push_back(e);
    mergedInto.insert(e, holder);
    s.consolidated.insert(e->typeAndText(plain), holder->typeAndName());
  } else if (!own) {
    s.renamed.insert(e->typeAndText(plain), e->typeAndName());
    s.anyRenamed = true;
  }
}

void modelFileReader::removeEntities(const std::vector<readRows_t> &added) {
  // Latest first: later entities may refer to earlier ones.
  std::vector<abstractEntity *> taken;
  for (auto t = added.rbegin(); t != added.rend(); ++t)
    for (int row = t->model->count(); row-- > t->firstRow;) {
      abstractEntity *e = t->model->entityAt(row);
      if (e && t->model->detachEntity(e))
        taken.push_back(e);
    }
  if (doc && !taken.empty())
    doc->forgetEntities(taken);
  // Taken out of a list, an entity has left the dependant sets of its
  // targets but still holds its own pointers to them (a node its groups, a
  // formula what it reads). Deleted like that, whichever goes first leaves
  // the other a pointer to freed memory. Linked again, every destructor
  // finds its dependants and clears their pointers, in any order.
  for (abstractEntity *e : taken)
    e->unlinkReferences();
  for (abstractEntity *e : taken)
    e->relinkReferences();
  for (abstractEntity *e : taken)
    delete e;
}

namespace {
constexpr int rowsPerTask = 2048;

void writeRows(const xmlElementKind &k, int from, int to, const QRegularExpression &flagsFilter,
               QTextStream &s) {
  for (int row = from; row < to; ++row) {
    const abstractEntity *e = k.model->entityAt(row);
    if (selectedForWriting(e, flagsFilter))
      k.write(s, e);
  }
  s.flush();
}
} // namespace

QByteArray composeModelText(const std::vector<xmlElementKind> &kinds,
                            const QRegularExpression &flagsFilter, bool withResults) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  composeModelText(kinds, flagsFilter, withResults, buffer);
  return bytes;
}

void composeModelText(const std::vector<xmlElementKind> &kinds,
                      const QRegularExpression &flagsFilter, bool withResults, QIODevice &out) {
  // Values are brought up to date here, once: a writer reading a pending
  // formula's values would otherwise recompute from a worker thread.
  updateQueue::instance().flush();
  QHash<int, std::vector<const xmlElementKind *>> bySection;
  for (const xmlElementKind &k : kinds)
    if ((k.model && k.write) || k.writeSection)
      bySection[modelFileSectionOf(k.tag)].push_back(&k);
  QTextStream stream(&out);
  stream.setEncoding(QStringConverter::Utf8);
  writeModelText(
      stream,
      [&](int section, QTextStream &s) {
        const auto it = bySection.constFind(section);
        if (it == bySection.constEnd())
          return;
        for (const xmlElementKind *k : it.value()) {
          if (k->writeSection) {
            k->writeSection(s, flagsFilter);
            continue;
          }
          const int n = k->model->count();
          if (!k->writesConcurrently || n <= rowsPerTask) {
            writeRows(*k, 0, n, flagsFilter, s);
            continue;
          }
          // Long lists are written in runs of rows on every core, each into
          // its own bytes, then joined in row order.
          std::vector<QByteArray> runs(std::size_t((n + rowsPerTask - 1) / rowsPerTask));
          runOnEveryCore(qsizetype(runs.size()), [&](qsizetype i) {
            QTextStream run(&runs[std::size_t(i)]);
            run.setEncoding(QStringConverter::Utf8);
            // A filter of its own: a shared one compiles on first use.
            const QRegularExpression filter(flagsFilter.pattern(), flagsFilter.patternOptions());
            writeRows(*k, int(i) * rowsPerTask, std::min(n, int(i + 1) * rowsPerTask), filter, run);
          });
          s.flush();
          for (QByteArray &run : runs) {
            s.device()->write(run);
            run = QByteArray();
          }
        }
      },
      withResults);
}

void showReadNotices(document *doc, const modelFileRead_t &read,
                     const ptrarray<abstractEntity> &clearedResults) {
  const nameSettlement_t &names = read.names;
  if (doc && (!names.consolidated.isEmpty() || !names.renamed.isEmpty() ||
              !clearedResults.items.empty())) {
    widgetReport *report = doc->reportWidget(QStringLiteral("Import report"));
    document::reportNameMapping(
        report, QStringLiteral("Consolidated items"),
        QStringLiteral("The following items from the imported file have been consolidated with "
                       "the specified items in the original file."),
        names.consolidated);
    document::reportNameMapping(
        report, QStringLiteral("Renamed items"),
        QStringLiteral("The following items from the imported file have been renamed."),
        names.renamed);
    // Said before anything is saved: the file may have been their only source.
    document::reportEntityList(
        report, QStringLiteral("Cleared results"),
        QStringLiteral("The merge changes the structure, so the stored analysis results of the "
                       "following cases have been cleared; they will not be saved."),
        clearedResults);
  }
  if (names.anyRenamed)
    messagePresenter::inform(QStringLiteral(
        "Some imported objects have had to be renamed to avoid clashing with existing objects."));
}

void showReadComments(const modelFileRead_t &read) {
  showReadComments(read.messages);
}

void showReadComments(const QStringList &remarks) {
  if (!remarks.isEmpty())
    messagePresenter::inform(QStringLiteral("Comments regarding this file:<br>%1")
                                 .arg(remarks.join(QStringLiteral("<br>"))));
}
