#pragma once
// The document: the one hub that holds a structural model for the life of
// the program. It owns the table models, the selection and the undo list;
// it turns the entity update object's reports and the models' change
// signals into one model update and one selection update per burst, answers
// the expression language's name questions, and clears stored results when
// the structure or its loading changes.

#include "document/pickrecords.h"
#include "document/undo.h"
#include "entities/entitycounts.h"
#include "entities/objparametric.h"
#include "entities/ptrarray.h"
#include "entities/vectors.h"
#include "expressions/evaluator.h"
#include "models/undorecorder.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QFile;
class QIODevice;
class QRegularExpression;
class QAction;
class QMenu;
class QTextBrowser;
class QTimer;
class abstractEntity;
class absExpression;
class absStyle;
class analysisThread;
class modelBaseclass_statics;
class modelASG;
class modelCamera;
class modelDistLoad;
class modelExpression;
class modelLoadcase;
class modelLOF;
class modelNodeLoad;
class modelReport;
class modelResource;
class modelSettlement;
class modelThermal;
class modelDOF;
class modelGroup;
class modelMaterial;
class modelMember;
class modelNode;
class modelSection;
class modelSectionShape;
class modelSectionType;
class objMember;
class objNode;
class objDOF;
class modelSwaycase;
class modelMasscase;
class modelNaturalMode;
class modelCombination;
class modelForcing;
class modelFootfall;
class modelTitle;
class modelSheet;
class modelStyle;
class modelPoint;
class modelLine;
class modelCircle;
class modelPlane;
class modelDimension;
class modelInk;
class modelText;
class groupCombination;
class groupFootfall;
class groupForcing;
class groupLoadcase;
class groupNaturalMode;
class groupResult;
class groupSwaycase;
class widgetReport;

// The entity last picked in a 3D view, with where and how it was picked.
struct nearestObject_t {
  abstractEntity *entity = nullptr;
  // The entity's identity when it was picked: drawables of results are
  // made again with their results, so a pick of one is checked by it.
  abstractEntity::identity_t identity = 0;
  vector3 position;
  matrix3x3 detail;
  int part = 0;
  // A second entity taking part in the snap (the other line of an
  // intersection), or null.
  abstractEntity *second = nullptr;
  QString text;
  void clear() {
    entity = nullptr;
    identity = 0;
    position = vector3();
    detail = matrix3x3();
    part = 0;
    second = nullptr;
    text.clear();
  }
};

class document : public QObject, public undoRecorder {
  Q_OBJECT
public:
  class event_modelUpdate : public QEvent {
  public:
    enum { eventType = 1003 };
    event_modelUpdate() : QEvent(QEvent::Type(eventType)) {}
  };
  class event_selectionUpdate : public QEvent {
  public:
    enum { eventType = 1004 };
    event_selectionUpdate() : QEvent(QEvent::Type(eventType)) {}
  };

  explicit document(QObject *parent = nullptr);
  ~document() override;

  // ------------------------------------------------------------ state
  bool modified = false;
  bool fileLoaded = false;
  // How many changes have marked the document modified, counted whether it
  // was marked already or not: a step taken back whole reads it to tell
  // whether anything but itself changed the model meanwhile.
  quint64 markCount() const { return marksTaken; }
  // Takes the mark off (a save, a load, or a step taken back whole that
  // found the document unmarked and nothing else marking it since).
  void clearModified();

  // The models, owned by the document. Models whose entity classes the
  // program does not have yet are absent (null members would be lies).
  modelExpression *expressionModel = nullptr;
  modelResource *resourceModel = nullptr;
  modelGroup *groupModel = nullptr;
  modelDOF *dofModel = nullptr;
  modelNode *nodeModel = nullptr;
  modelMaterial *materialModel = nullptr;
  modelASG *asgModel = nullptr;
  modelSection *sectionModel = nullptr;
  modelSectionShape *sectionShapeModel = nullptr;
  modelSectionType *sectionTypeModel = nullptr;
  modelMember *memberModel = nullptr;
  modelLoadcase *loadcaseModel = nullptr;        // the user's loadcases
  modelLoadcase *specialLoadcaseModel = nullptr; // the gravity cases
  modelNodeLoad *nodeLoadModel = nullptr;
  modelDistLoad *distLoadModel = nullptr;
  modelSettlement *settlementModel = nullptr;
  modelLOF *lofModel = nullptr;
  modelThermal *thermalModel = nullptr;
  modelCamera *cameraModel = nullptr;
  modelReport *reportModel = nullptr;
  modelTitle *titleModel = nullptr;
  modelSheet *sheetModel = nullptr;
  modelSwaycase *swaycaseModel = nullptr;
  modelMasscase *masscaseModel = nullptr;
  modelNaturalMode *naturalModeModel = nullptr;
  modelCombination *combinationModel = nullptr;
  modelForcing *forcingModel = nullptr;
  modelFootfall *footfallModel = nullptr;
  modelStyle *styleModel = nullptr;
  modelPoint *pointModel = nullptr;
  modelLine *lineModel = nullptr;
  modelCircle *circleModel = nullptr;
  modelPlane *planeModel = nullptr;
  modelDimension *dimensionModel = nullptr;
  modelInk *inkModel = nullptr;
  modelText *textModel = nullptr;

  // Every model in construction order; every loop over the models walks it.
  std::vector<modelBaseclass_statics *> allModels;

  nearestObject_t currentPick;
  ptrarray<abstractEntity> viewedEntities;
  ptrarray<abstractEntity> selection; // in selection order
  ptrarray<abstractEntity> locatedEntities;

  analysisThread *analysisWorker = nullptr;
  // How often a stop request is repeated, 100 ms apart, before giving up.
  static int analysisStopPolls;
  QTimer *autoAnalysisTimer = nullptr;
  QTextBrowser *logWindow = nullptr;
  QString groupingNoticeText;
  bool resultsExist = false;
  bool analysisRequested = false;

  absExpression *timeExpression = nullptr;
  absExpression *mouse3dExpression = nullptr;
  absExpression *mouseRayExpression = nullptr;
  bool clockRunning = false;
  bool clockStopRequest = false;
  QElapsedTimer clock;

  int modelUpdatePending = 0;
  int selectionUpdatePending = 0;
  bool resultsNoticePending = false;

  // The undo list and its counters.
  struct undoList_t {
    // Where the records lie, in blocks of neighbours: recording or taking
    // back a step of 150,000 records asks the heap for memory per block, not
    // per record, and the blocks of a step taken back go back to the heap
    // (declared first: it outlives the list).
    undoRecordPool pool;
    undoRecordList records{undoRecordAllocator<undoRecord>(&pool)}; // newest first
    int undoWeight = 0;
    int openGroupDepth = 0;
    int completeGroupCount = 0;
    int suspendCount = 0; // while not 0, nothing is recorded
    // Begin markers of the groups still open, innermost last.
    std::vector<undoRecordList::iterator> openBegins;
  };
  undoList_t undoList;

  // The 3D view's context menu, rebuilt at every plain right click: the
  // table of the clicked kind (null: no menu is shown) and the entities its
  // "Edit..." entries open, by index (0 the clicked entity; a missing or
  // departed one stays as a null entry, so indexes never move).
  QMenu *worldMenu = nullptr;
  modelBaseclass_statics *worldMenuModel = nullptr;
  std::vector<abstractEntity *> worldMenuCandidates;
  // Runs the built menu with its title entry; replaceable so that the menu
  // can be read without blocking. By default modal at the mouse pointer.
  std::function<void(QMenu *menu, QAction *title)> runWorldMenu;

  // End of the current model-update burst; forever (no deadline) until the
  // first change.
  QDeadlineTimer updateDeadline{QDeadlineTimer::Forever};

  // Working storage of an analysis: filled only by an analysis module.
  struct analysisWorkspace_t {
    std::map<QString, int> index;
    std::vector<std::unique_ptr<QObject>> lists[6];
    bool isEmpty() const;
  };
  analysisWorkspace_t analysisWorkspace;

  // ------------------------------------------------------------ bulk updates
  void beginBulkUpdateAll();
  void endBulkUpdateAll(bool emitModelChanged);
  void beginBulkUpdateStructure();
  void endBulkUpdateStructure();

  // ------------------------------------------------------------ undo
  void pushUndoAdded(modelBaseclass_statics *model, abstractEntity *entity) override;
  void pushUndoValueChange(QAbstractItemModel *model, const QModelIndex &index,
                           const QVariant &oldValue, int role) override;
  void pushUndoPlacedValueChange(QAbstractItemModel *model, const QModelIndex &index,
                                 const QVariant &oldValue, int role,
                                 std::vector<listPlace_t> places) override;
  // Places in ordered lists that the changes of the open undo group took
  // entities out of: undoing the group puts them back there.
  void pushUndoListPlaces(std::vector<listPlace_t> places);
  void pushUndoRename(modelBaseclass_statics *model, abstractEntity *entity,
                      const QString &oldName) override;
  void pushUndoRemoved(modelBaseclass_statics *model, abstractEntity *entity) override;
  void pushUndoRemovedAt(modelBaseclass_statics *model, abstractEntity *entity, int row,
                         abstractEntity *neighbour) override;
  void pushUndoMemberSwap(modelBaseclass_statics *model, objMember *member) override;
  void modelDestroyed(modelBaseclass_statics *model) override;
  void pushUndoSelected(abstractEntity *entity);
  // An edit of a drawing object ended: undoing it gives the object back the
  // given construction (deep copies are kept), its definition's text and
  // style as they were and, for a text, the string.
  void pushUndoParametric(objectParametric *object,
                          const std::vector<objectParametric::parameter_t> &parameters,
                          const QString &planeText, const QString &definition, absStyle *style,
                          const QString *string = nullptr);
  // A merge moves the entity's references from one entity to another;
  // recorded before the move, so that Undo knows which references it changed.
  void pushUndoReferenceMove(abstractEntity *entity, abstractEntity *from, abstractEntity *to);
  void pushUndoDeselected(abstractEntity *entity);
  void pushUndoSelectedList(const std::vector<abstractEntity *> &entities);
  void pushUndoDeselectedList(const std::vector<abstractEntity *> &entities);
  void beginUndoGroup() override;
  void endUndoGroup() override;
  // The cases holding stored results, table by table in row order.
  ptrarray<abstractEntity> casesHoldingResults() const;
  // Stored results cleared by the newest step go back with its undo; held
  // by nobody (no step, or recording suspended) they are deleted.
  void pushUndoResults(std::shared_ptr<undoResults_t> cleared);
  void undo();
  void clearUndo();
  bool canUndo() const { return !undoList.records.empty(); }

  // ------------------------------------------------------------ selection
  bool isSelected(const abstractEntity *entity) const;
  void select(abstractEntity *entity);
  void deselect(abstractEntity *entity);
  void selectList(const std::vector<abstractEntity *> &entities);
  void deselectList(const std::vector<abstractEntity *> &entities);
  void clearSelection();
  static void filterByType(int typeCode, const ptrarray<abstractEntity> &source,
                           ptrarray<abstractEntity> &out);
  void selectedOfType(int typeCode, ptrarray<abstractEntity> &out) const;
  // The entity nearest the end of the selection of that type, or null.
  abstractEntity *lastSelectedOfType(int typeCode) const;

  // Takes entities that are about to be deleted out of the selection, the
  // picks, the viewed and located sets, the context menu's list and every
  // undo record, so that no pointer to them is left behind.
  void forgetEntities(const std::vector<abstractEntity *> &entities);

  // ------------------------------------------------------------ lookup
  abstractEntity *findCase(const QString &name, const QString &alternativeName) const;
  abstractEntity *findEntityByTypeName(const QString &typeName, const QString &name) const;
  // The models whose type code is the given one, in the order of allModels.
  std::vector<modelBaseclass_statics *> modelsOfType(int typeCode) const;
  // The model that holds the entity, or null.
  modelBaseclass_statics *modelOf(const abstractEntity *entity) const;
  // After a read or merge: every drawing object finds its construction
  // arguments again (points, lines, circles, planes, dimensions, inks,
  // texts, each in row order), through the tables' name indexes.
  void relinkAllDrawingArguments();
  // Drawing parameters that picked an entity merged into another take it.
  void redirectDrawingParameters(const QHash<const abstractEntity *, abstractEntity *> &mergedInto);

  // ------------------------------------------------------------ reset
  void reset();
  // The gravity loadcases, kept by the special loadcase table (null once
  // removed, so never dangling).
  groupLoadcase *gravityX() const;
  groupLoadcase *gravityY() const;
  groupLoadcase *gravityZ() const;
  // Where the user's section libraries are looked for, and the libraries the
  // last reset read.
  QString libraryFolder = defaultLibraryFolder();
  QStringList librariesRead;
  static QString defaultLibraryFolder();
  // The libraries a reset reads, in order: the base library, the user's
  // libraries of the folder, then the built-in regional libraries that no
  // user library has replaced.
  static QStringList libraryReadingOrder(const QString &folder);
  // Whether a library file name names a region code ("GB") as a token.
  static bool nameClaimsRegion(const QString &fileName, const QString &code);
  // Reads a library into the open model: no report, no renaming, no selection.
  // `clean` tells whether the file was read whole in this program's format
  // with no remark, and each entity kept its own name.
  bool readLibraryFile(QIODevice *device, bool *clean = nullptr);

  // ------------------------------------------------------------ selection sets
  // Entities for pick identities: drawing objects, then nodes, members, loads.
  void entitiesFromIdentities(const std::vector<quint32> &identities,
                              ptrarray<abstractEntity> &out) const;
  void collectAllEntities(ptrarray<abstractEntity> &out) const;
  static void collectReferences(const ptrarray<abstractEntity> &set, ptrarray<abstractEntity> &out);
  void selectReferencedClosure();
  void selectDependantsClosure();
  static void collectDependantsOfType(ptrarray<abstractEntity> &out,
                                      const std::vector<abstractEntity *> &entities, int typeA,
                                      int typeB);

  // ------------------------------------------------------------ deletion
  // Library ("L") and undeletable ("D") entities are never deleted: every
  // deletion leaves them out and names them in a message.
  static bool deletionProtected(const abstractEntity *entity);
  void deleteSelection();
  bool deleteEntities(const ptrarray<abstractEntity> &set);
  void removeEntities(const std::vector<abstractEntity *> &entities);
  // Lists the entities outside the set that stand in the way of deleting
  // it, each with the members of the set it depends on.
  void showDeletionFailureReport(const std::vector<abstractEntity *> &set,
                                 const ptrarray<abstractEntity> &outside);

  // ------------------------------------------------------------ report window
  // The report window lives in the reports layer, above this one: that
  // layer installs how one is made, shown and filled (installReportWindow).
  struct reportWindowHooks_t {
    widgetReport *(*create)(document *doc, const QString &title, QWidget *parent) = nullptr;
    void (*showRaised)(widgetReport *window) = nullptr;
    void (*entityList)(widgetReport *window, const QString &title, const QString &text,
                       const ptrarray<abstractEntity> &entities) = nullptr;
    void (*nameMapping)(widgetReport *window, const QString &title, const QString &text,
                        const QMap<QString, QString> &map) = nullptr;
    void (*nameList)(widgetReport *window, const QString &title, const QString &text,
                     const QStringList &names) = nullptr;
  };
  static reportWindowHooks_t reportWindowHooks;
  // A new report window with the title, shown and raised: the one a
  // receiver of signal_openReportWidget supplies, else one without parent.
  // Null only while no report window is installed.
  widgetReport *reportWidget(const QString &title);
  // Appends a list of entities (type and name, sorted) to a report window.
  static void reportEntityList(widgetReport *window, const QString &title, const QString &text,
                               const ptrarray<abstractEntity> &entities);
  // Appends a list of texts (sorted) to a report window.
  static void reportNameList(widgetReport *window, const QString &title, const QString &text,
                             const QStringList &names);
  // Appends a table of names and what they became to a report window.
  static void reportNameMapping(widgetReport *window, const QString &title, const QString &text,
                                const QMap<QString, QString> &map);

  // ------------------------------------------------------------ quick edits
  static objDOF *findPinDOF(modelDOF *dofs);
  // Re-points every dependant of `from` to `to`, each move recorded for
  // undo. Every dependant is asked first, so a refusal changes nothing
  // (false).
  bool repointDependants(abstractEntity *from, abstractEntity *to);

  // ------------------------------------------------------------ transreplication
  // Moves (copies 0 or less) or copies the listed nodes, members and loads:
  // scaling about scaleOrigin, translation before and/or after a rotation
  // by angle degrees about axis through centre (reference perpendicular to
  // the axis); parametric copies (a variable given) follow their sources
  // through formulas. Appends what it creates to `created` when given;
  // merges coincident copies when asked. One undo group. The selection is
  // left alone. Defined with the selection editing (src/editing/). True
  // when it moved or copied something; false when it refused (with its
  // message) or found nothing to act on.
  bool transreplicate(int copies, bool translateBefore, bool scale, bool rotate,
                      bool translateAfter, bool rotateTranslationVector, vector3 translation,
                      vector3 centre, vector3 axis, vector3 reference, double angle,
                      vector3 scaleFactors, vector3 scaleOrigin, absExpression *translationVariable,
                      absExpression *rotationVariable, objNode *rotationNode,
                      objMember *rotationMember, const ptrarray<abstractEntity> &entities,
                      ptrarray<abstractEntity> *created, bool consolidate);
  // ------------------------------------------------------------ analysis results
  // Turns the analysis module's solution of a case into the case's result
  // rows, replacing what it had. One branch runs: natural mode, forcing,
  // footfall, or the static one when any static view (loadcase, swaycase,
  // combination) is given; nothing without a case or a module. Defined with
  // the results (src/results/collection.cpp).
  void collectAnalysisResults(groupResult *resultCase, groupLoadcase *loadcase,
                              groupSwaycase *swaycase, groupCombination *combination,
                              groupNaturalMode *naturalMode, groupForcing *forcing,
                              groupFootfall *footfall);
  // ------------------------------------------------------------ member splitting
  // Defined with the selection editing (src/editing/splitmember.cpp).
  // Splits the member at `fraction` of its length from end A (else from
  // end B): a new node there (fixed, or a formula over the end nodes when
  // parametric) and a second member from it to the old end B; the member
  // itself ends at the new node. Its distributed loads and thermal effects
  // are divided so that each piece carries what lay on it. Node loads stay
  // on their nodes, lacks of fit on the first piece. One undo group. Null
  // when nothing was split: no member, an end node missing or invalid, or
  // a piece shorter than 0.001 m. New members and loads are offered to
  // `created` (a load only when the one it was cut from is not listed), the
  // new node only when `addNodeToList`.
  objMember *splitMember(objMember *member, double fraction, bool fromEndA, bool parametric,
                         ptrarray<abstractEntity> *created, bool addNodeToList);
  // n fragments of equal length, cut one after the other from end A; stops
  // at the first cut that fails. One undo group.
  void splitMemberEqually(objMember *member, int n, bool parametric,
                          ptrarray<abstractEntity> *created, bool addNodeToList);
  // The analysis working set: each model member's pieces from end A to end
  // B (the member itself always last), and the nodes and members made for
  // them, which belong to no table, have no name, leave no undo record and
  // go when the analysis is cleared.
  using memberPieces_t = std::map<const objMember *, std::vector<objMember *>>;
  std::vector<objNode *> analysisNodes;
  std::vector<objMember *> analysisMembers;
  // Cuts the piece of the member that holds the point at `fraction` of the
  // member's length (nothing when the point lies within 0.0005 m of a
  // piece's end).
  void splitMemberPiece(objMember *member, double fraction, memberPieces_t &pieces);
  void clearAnalysisPieces();
  // A command that offers many splits' entities to one list announces it
  // first, so that each offer looks the list up through an index instead
  // of walking it; the list must only grow until the matching end.
  void beginSplitList(ptrarray<abstractEntity> *created);
  void endSplitList();

  // ------------------------------------------------------------ model file
  // Reads a model file into the document (import: a merge, whose entities
  // are then selected). False when the file could not be read; whatever
  // the read created is then taken out again. A model opened whole makes
  // its own default-marked entities current over those the new model had.
  bool readModelFile(QIODevice *device, bool import, bool opened = false);
  // Imports a native file into the open model. Only a read that succeeded
  // clears the stored results and marks the document modified.
  bool mergeFile(QIODevice *device, bool native);
  // Saves the entities whose flags match the filter to the file named by
  // the device (not open). The previous file stays untouched on failure.
  bool writeModelFile(QFile *device, bool includeResults, const QRegularExpression &flagsFilter);
  // Resets the document and reads the file into it: a native file by the
  // model file reader, any other by its first byte (0: the legacy binary
  // import, else the transfer import, through foreignFileHooks). On
  // success the undo list and the modified mark are clear and a file's path
  // becomes the current file; on failure the document is a new model with
  // no file, so that a later save cannot overwrite the file that failed.
  bool loadFile(QIODevice *device, bool native);

  // ------------------------------------------------------------ foreign files
  // The transfer and legacy binary formats (defined in src/legacy/). Each
  // importer reads into a reset document, accepts or rejects the file as a
  // whole and reports its own problems; a rejected file leaves the document
  // reset and gives false. The export writes the file named by the device
  // (not open) through a temporary file, so that a failed export leaves any
  // previous file as it was; false when it could not be written. Neither
  // changes the document's undo list or modified mark.
  bool importTransferFile(QIODevice *device);
  bool importLegacyFile(QIODevice *device);
  bool exportTransferFile(QFile *device);
  // The layers below the legacy one reach the formats through these, which
  // installLegacyFormats fills; while they are empty, foreign files are
  // refused.
  struct foreignFileHooks_t {
    bool (*importTransfer)(document *doc, QIODevice *device) = nullptr;
    bool (*importLegacy)(document *doc, QIODevice *device) = nullptr;
    bool (*exportTransfer)(document *doc, QFile *device) = nullptr;
  };
  static foreignFileHooks_t foreignFileHooks;
  // Fills a reset document from the built-in template ":/default.ormo" (a
  // group, steel, a section and its section type), so that the first nodes
  // and members made are valid. The document ends unmodified, with nothing
  // to undo and no file read. False when the template could not be read.
  bool newFromDefault();
  // Posts the model-update event (one at a time) and leaves the modified
  // mark alone; slot_modelChanged also marks the document modified.
  void postModelUpdate();

  // ------------------------------------------------------------ current file
  // The path of the open model's file, empty for a model without one.
  const QString &fileName() const { return currentFileName; }
  // Takes the path as the current file; the title becomes its last
  // component, or "untitled.ormo" for no path.
  void setFileName(const QString &path);
  // The file name shown in window titles: empty until first set.
  QString fileTitle;

  // ------------------------------------------------------------ analysis
  void clearAnalysisWorkspace();

signals:
  void signal_worldTooltip(QString text);
  void signal_worldStatustip(QString text);
  void signal_analysis_log(QString text);
  void signal_analysisResultsChanged();
  void signal_beginAnalysis();
  void signal_analysis_completed(int code);
  void signal_modelChanged();
  void signal_ensureUpdate();
  void signal_rerender();
  void signal_selectionChanged();
  void signal_analysisCleared();
  void signal_modifiedStatusChanged(bool modified);
  void signal_redrawViewHighlights();
  void signal_redrawRealTime();
  void signal_takeMeThere(vector3 position);
  void signal_sheetsChanged();
  void signal_undoRecordChanged();
  // An Undo has been applied: what shows the model shows it anew.
  void signal_undone();
  void signal_openEditor(abstractEntity *entity);
  void signal_openSelectionEditor(uint tab);
  void signal_signalsUnblocked();
  void signalqueue_internal_analysisResultsChanged();
  void signal_masterNodeChanged(const objNode *node);
  void signal_masterMemberChanged(const objMember *member);
  void signal_timeStarted();
  void signal_timeStopped();
  void signal_badClick();
  // Asks for a report window with this title: a receiver stores a new one.
  void signal_openReportWidget(const QString &title, widgetReport **window);

public slots:
  void slot_modelChanged();
  // A sheet's stored view changed (a display setting the file keeps, the
  // camera it looks through): a save writes it, so the model is marked;
  // the tables and the stored results stay as they are.
  void slot_sheetViewChanged();
  void slot_analyse();
  void slot_cancelAnalysis();
  void slot_analysis_log(QString text);
  void slot_analysis_finished();
  void slot_badClick();
  void slot_worldMenu_delete();
  void slot_mobile_consolidate(ptrarray<abstractEntity> list);
  void slot_mobile_addNodes();
  void slot_mobile_selectionClear();
  void slot_mobile_toggleMemberPins();
  void slot_mobile_polariseMembers();
  // The quick edits of the selection editing (src/editing/quickedits.cpp).
  void slot_mobile_selectionCopy();
  void slot_mobile_setSupports(QString name);
  void slot_mobile_setSectionTypes(QString name);
  void slot_mobile_addMembers();
  void slot_mobile_splitMembers();
  void slot_mobile_setMemberAxes(QString choice);

  // Name questions of the expression language. Each is answered only when
  // the compile asking is one of this document's formulas (or of none).
  void slot_findExpression(QString name, const absExpression **result);
  void slot_findEntity(QString prefix, QString name, const abstractEntity **result);
  void slot_findFunctionPtr(QString name, evaluatorFunctionPtr *function, bool *isReference,
                            bool *packArguments);
  // Sets the home to this document when it holds the formula.
  void slot_findHome(const absExpression *formula, QObject **home);

private slots:
  void slotqueue_internal_analysisResultsChanged();
  void slot_internal_selectionChanged();
  void slot_eventModelUpdate(ptrarray<abstractEntity> changed);
  void slot_clearAnalysis(bool emitCleared);
  void slot_clearAnalysis();
  void slot_autoAnalysis();
  void slot_analyse_stage2();
  void slot_analyse_stage3();
  void slot_analysis_completed(int code);
  void slot_combinationsChanged();
  void slot_sheetsChanged();

protected:
  void customEvent(QEvent *event) override;

private:
  friend class documentTestAccess;

  struct splitListIndex_t;
  splitListIndex_t *splitListIndex = nullptr;
  // Whether the split's created list holds the entity.
  bool splitListHolds(const ptrarray<abstractEntity> &created, const abstractEntity *entity);

  QString currentFileName;
  quint64 marksTaken = 0;
  // The one way the document is marked modified; counts each mark.
  void markModified();

  // Puts a zeroed record at the front, or null while recording is suspended.
  undoRecord *newUndoRecord();
  // Counts a pushed record, trims when due and tells the listeners.
  void finishPush(int weight, bool groupMarker);
  void trimUndo();
  // Deletes entities that only the undo list held, after scrubbing every
  // pointer to them.
  void releaseDetached(std::vector<std::pair<modelBaseclass_statics *, abstractEntity *>> &list);
  // Drops one record from the back of the list; entities it owned are
  // collected for release.
  void dropBackRecord(std::vector<std::pair<modelBaseclass_statics *, abstractEntity *>> &owned);
  // Takes out of the list the records that forgetEntities emptied and that
  // were steps of their own (outside every group).
  void dropEmptiedSteps(const std::vector<const undoRecord *> &emptied);

  // Selection membership, so that tests of large selections stay cheap.
  entityCounts selectionCount;
  void appendToSelection(abstractEntity *entity);
  // Removes one occurrence of each listed entity that is selected; returns
  // the ones removed, in list order.
  std::vector<abstractEntity *> removeFromSelection(const std::vector<abstractEntity *> &entities);
  void createModels();
  void connectModels();
  // The models in the order a reset clears them: dependants first.
  std::vector<modelBaseclass_statics *> modelsInClearOrder() const;
  // Node, member and the five load models: what deletions and
  // transformations change.
  std::vector<modelBaseclass_statics *> structureModels() const;
  // The contents every model starts from.
  void createDefaultContents();
  // The parametric origin, axes and coordinate planes of every new model.
  void createReferenceGeometry();
  // Empties every case; the results are handed back when kept is given.
  void clearCaseResults(std::shared_ptr<undoResults_t> *kept = nullptr);
  // The results an undone step had cleared, back in their cases.
  void putBackResults(const std::vector<std::shared_ptr<undoResults_t>> &cleared);
  bool combinationsAllHaveResults() const;
  // Asks a running analysis to stop every 100 ms, at most
  // analysisStopPolls times; false (with a message) when it did not stop.
  bool waitForAnalysisToStop();

  // ============================================================ picks, locates and drops
  // The document's side of the 3D view's traffic: what is under the cursor,
  // what property windows show and point out, the context menu's editors,
  // and drops of dragged items onto nodes and members.
public:
  // The drawn entity with that identity (nodes, members, loads, drawing
  // objects, drawable results), or null.
  abstractEntity *findWorldObject(abstractEntity::identity_t identity) const;
  // The current pick while it still exists: a drawable of results that was
  // made again since (or cleared) gives null.
  abstractEntity *livePick() const;
  // Any entity of the document with that identity, or null.
  abstractEntity *findEntityByIdentity(abstractEntity::identity_t identity) const;
  abstractEntity *lastSelected() const;
  // Moves the entity to the end of the selection (the master), selected or
  // not, without an undo record.
  void makeMaster(abstractEntity *entity);
  // Builds the context menu of a clicked entity and runs it when its kind
  // has one.
  void worldContextMenu(abstractEntity *entity);
  // Takes the entities out of the current pick and the viewed, located and
  // context-menu sets; true when any of them held one.
  bool forgetPicked(const std::vector<abstractEntity *> &entities);
  // How long a located entity stays pointed out, in ms.
  int locateLifetime = 2000;
  // Changes of the shown entities (slot_currentEntity) between these calls
  // are one step: the entries taken back leave in one pass at the end and
  // the views redraw once, so that a window taking back and showing many
  // rows costs linear work. Calls nest; the outermost end applies them.
  void beginViewedChanges();
  void endViewedChanges();
  // Whether a drag offering these formats would be applied to the current
  // pick (formats only: the dragged name is not looked at).
  bool dropAcceptable(const QMimeData *data) const;
  // Applies the dragged item to the current pick; false when nothing changed.
  bool dropOnPick(const QMimeData *data);

signals:
  void signal_objectClickedReference(const mouseClicked_t *click, const nearestObject_t *nearest);

public slots:
  void slot_worldPicked(nearestSnap_t snap);
  void slot_objectPicked(abstractEntity::identity_t identity);
  void slot_worldClicked(const mouseClicked_t *click);
  void slot_currentEntity(const abstractEntity *entity, bool shown);
  void slot_locateEntity(const abstractEntity *entity);
  void slot_popLocateEntity();
  void slot_worldMenu_openEditor();
  void slot_worldMenu_openSelectionEditor();
  void slot_worldDragAcceptReject(QDragMoveEvent *event);
  void slot_worldDragAndDrop(QDropEvent *event);

private:
  // One ticket per located entry, in the same order, so that each locate's
  // expiry takes its own entry even after others were purged.
  std::vector<quint64> locateTickets;
  quint64 nextLocateTicket = 0;
  void expireLocate(quint64 ticket);
  // The open batch of shown-entity changes: how often each entity is shown
  // (counted when the first is taken back), the first entries of each still
  // to drop, and whether anything changed.
  struct viewedBatch_t {
    int depth = 0;
    bool changed = false;
    bool counted = false;
    QHash<const abstractEntity *, int> counts, drops;
  } viewedBatch;
  void setPickTips(const QString &tooltip, const QString &statustip);
  // ============================================ model check and grouping notice
public:
  // The model check report (HTML): invalid entities, consolidation
  // candidates, identical entities, overlapping members and nodes and
  // members wrongly grouped, or that no problem was found.
  // The model check window (runCheck) shows it.
  QString modelCheckReport();
  // Whether member b lies on the line of member a and shares part of its
  // span (ends that merely touch do not).
  static bool membersOverlap(const objMember *a, const objMember *b);
  // The grouping notice for the model as it is: nodes and members outside
  // exactly one group, and removed ones still held by a group; empty when
  // there is nothing to say.
  QString groupingNotice() const;
  // Runs the grouping check when the model-update deadline lies before
  // `now` (milliseconds on the clock of QDeadlineTimer): the notice window
  // shows the notice when it changed, and the deadline is cleared, so a
  // burst of edits is checked once. True when the check ran.
  bool runGroupingCheck(qint64 now);

private slots:
  // Polls for a finished burst every 250 ms for the life of the document.
  void slot_sanityCheck();
  // ------------------------------------------------- clock, pointer expressions, calculator links
public:
  // The "sys:time" text after `elapsedMs` ms: seconds to one decimal, halves
  // rounded away from zero.
  static QString clockText(qint64 elapsedMs);
  // The clock's one single-shot tick (made on first use); ticks are chained.
  QTimer *clockTick = nullptr;

public slots:
  void slot_enableTimeExpression(bool on);
  void slot_worldApproximateMousePos(vector3 point, vector3 direction);
  void slot_mobileLinkActivated(QString link);
  void slot_calculatorFinished(QString link, abstractEntity *entity, double value);

signals:
  void signal_openCalculator(QString link, modelBaseclass_statics *model, abstractEntity *entity,
                             int column, double value);

private slots:
  void slot_runTimeExpression();

private:
  void armClockTick();
  void moveNodesByCoordinate(const QString &link, abstractEntity *entity, double value,
                             const std::vector<objNode *> &nodes);
  void moveNodesForLength(objMember *member, double value, std::vector<objNode *> nodes);
};
