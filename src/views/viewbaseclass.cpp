#include "views/viewbaseclass.h"
#include "views/notvalid.h"

#include "document/document.h"
#include "entities/object.h"
#include "expressions/absexpression.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"
#include "models/modelroles.h"
#include "models/proxytranspose.h"
#include "models/sortfilterproxy.h"
#include "views/draggablewidget.h"
#include "views/inputwidgets.h"
#include "world/worldwidget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QListView>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDataWidgetMapper>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QShortcutEvent>
#include <QSignalMapper>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QWidgetAction>

#include <algorithm>

namespace {
modelBaseclass_statics *entityTable(QAbstractItemModel *model) {
  return qobject_cast<modelBaseclass_statics *>(model);
}

// Whether w is `ancestor` or lies inside it.
bool within(const QWidget *w, const QWidget *ancestor) {
  return w && ancestor && (w == ancestor || ancestor->isAncestorOf(w));
}

QString nameFlags(const abstractEntity *e) {
  return e && e->link ? e->link->flags : QString();
}
} // namespace

QString entityReferenceText(const abstractEntity *entity) {
  if (!entity)
    return QString();
  const char *kind = nullptr;
  switch (entity->typeCode()) {
  case 17:
    kind = "node";
    break;
  case 20:
    kind = "member";
    break;
  case 21:
    kind = "nload";
    break;
  case 22:
    kind = "settle";
    break;
  case 24:
    kind = "mload";
    break;
  case 49:
    kind = "point";
    break;
  case 50:
    kind = "line";
    break;
  case 51:
    kind = "circle";
    break;
  case 52:
    kind = "dim";
    break;
  case 53:
    kind = "plane";
    break;
  case 54:
    kind = "text";
    break;
  case 55:
    kind = "ink";
    break;
  default:
    return QString();
  }
  const QString name = entity->name();
  return QStringLiteral("%1\"%2\"").arg(QLatin1String(kind), name);
}

// ------------------------------------------------------------ construction

viewBaseclass::viewBaseclass(document *doc, QAbstractItemModel *model, QWidget *parent,
                             Qt::WindowFlags flags)
    : QWidget(parent, flags), doc(doc), model(model) {
  listAboutToChangeMapper = new QSignalMapper(this);
  listChangedMapper = new QSignalMapper(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  // The fields refuse drops, so that every drop reaches the window.
  setAcceptDrops(true);
  layout = new QGridLayout;
  layout->setSpacing(4);

  if (model) {
    sortProxy = new sortFilterProxy;
    sortProxy->setSourceModel(model);
    sortProxy->setFilterRole(roleFlags);
    sortProxy->setFilterRegularExpression(QRegularExpression(QStringLiteral("[^%1]").arg('V')));
    // The items present now come in plain sort-key order; later ones follow
    // in creation order.
    sortProxy->plainSort = true;
    sortProxy->setSortRole(roleSortKey);
    sortProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    sortProxy->sort(0, Qt::AscendingOrder);
    sortProxy->setDynamicSortFilter(true);
    sortProxy->plainSort = false;

    if (modelBaseclass_statics *table = entityTable(model)) {
      connect(table, &modelBaseclass_statics::signal_copyFrozen, sortProxy,
              &sortFilterProxy::slot_copyFrozen);
      connect(table, &modelBaseclass_statics::signal_getFrozenName, this,
              &viewBaseclass::slot_getFrozenName);
      // After the frozen values: the window moves on to the new item.
      connect(table, &modelBaseclass_statics::signal_copyFrozen, this,
              &viewBaseclass::slot_followCreated);
    }
    connect(sortProxy, &QAbstractItemModel::modelAboutToBeReset, this,
            &viewBaseclass::slot_modelAboutToBeReset);
    connect(sortProxy, &QAbstractItemModel::modelReset, this, &viewBaseclass::slot_modelReset,
            Qt::QueuedConnection);

    transposeProxy = new proxyTranspose;
    transposeProxy->setSourceModel(sortProxy);

    nameCombo = static_cast<QStringComboBox *>(makeComboBox(true, 0, sortProxy, 0));
    nameCombo->setFocusPolicy(Qt::ClickFocus);
    nameCombo->setCurrentIndex(-1);
    nameCombo->setToolTip(tr("The current object's name."));
    nameCombo->setWhatsThis(
        tr("The name of the object being viewed or edited in this window. A pre-existing object "
           "can be chosen from the drop-down menu or searched for by typing its name into the "
           "field. If the name <strong>&lt;new&gt;</strong> is chosen then a blank object is "
           "provided into which new data can be entered. In this case, entering a name first "
           "will create a blank object with that name, otherwise an automatically-generated "
           "name will be given to it."));
    nameCombo->setEnabled(true);

    auto makeStep = [this](const char *icon, const QString &tip, const QString &help) {
      auto *b = new QPushButton(this);
      b->setIcon(QIcon(QString::fromLatin1(icon)));
      b->setToolTip(tip);
      b->setWhatsThis(help);
      b->setAutoRepeat(true);
      b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      b->setFocusPolicy(Qt::NoFocus);
      b->setEnabled(true);
      return b;
    };
    QPushButton *previous =
        makeStep(":/action-1left.png", tr("Move to preceding item"),
                 tr("Move to the item before this one according to the order in the list of "
                    "names. When an editing window is opened, all existing items are sorted "
                    "alphabetically. When new items are added, they are appended to the list."));
    QPushButton *next =
        makeStep(":/action-1right.png", tr("Move to following item"),
                 tr("Move to the item after this one according to the order in the list of "
                    "names. When an editing window is opened, all existing items are sorted "
                    "alphabetically. When new items are added, they are appended to the list."));
    previous->setObjectName(QStringLiteral("previousButton"));
    next->setObjectName(QStringLiteral("nextButton"));

    headerLayout = new QGridLayout;
    headerLayout->addWidget(nameCombo, 0, 0);
    headerLayout->addWidget(previous, 0, 1);
    headerLayout->addWidget(next, 0, 2);

    mapper = new QDataWidgetMapper(this);
    mapper->setItemDelegate(makeStoredValueDelegate(mapper));
    mapper->setModel(sortProxy);
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, this, &viewBaseclass::slot_checkLast);
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, this,
            &viewBaseclass::slot_checkFreeze);
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, nameCombo,
            &QComboBox::setCurrentIndex);
    connect(nameCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &viewBaseclass::slot_userCurrentIndex);
    connect(nameCombo, &QComboBox::editTextChanged, this, &viewBaseclass::slot_currentNameChanged);
    connect(nameCombo->lineEdit(), &QLineEdit::textEdited, this, &viewBaseclass::slot_nameChanged);
    connect(nameCombo->lineEdit(), &QLineEdit::editingFinished, this,
            &viewBaseclass::slot_nameEdited);

    connect(transposeProxy, &QAbstractItemModel::rowsInserted, this,
            &viewBaseclass::slot_proxyRefreeze, Qt::QueuedConnection);
    connect(transposeProxy, &QAbstractItemModel::rowsRemoved, this,
            &viewBaseclass::slot_proxyRefreeze, Qt::QueuedConnection);
    // Items come and go as columns of the transposed model.
    connect(transposeProxy, &QAbstractItemModel::columnsInserted, this,
            &viewBaseclass::slot_proxyRefreeze, Qt::QueuedConnection);
    connect(transposeProxy, &QAbstractItemModel::columnsRemoved, this,
            &viewBaseclass::slot_proxyRefreeze, Qt::QueuedConnection);
    connect(transposeProxy, &QAbstractItemModel::modelReset, this,
            &viewBaseclass::slot_proxyRefreeze, Qt::QueuedConnection);
    connect(transposeProxy, &QAbstractItemModel::layoutChanged, this,
            &viewBaseclass::slot_proxyRefreeze, Qt::QueuedConnection);

    connect(previous, &QPushButton::clicked, this, &viewBaseclass::slot_toPrevious);
    connect(next, &QPushButton::clicked, this, &viewBaseclass::slot_toNext);

    renameEdit = new QLineEdit(this);
    renameEdit->setAlignment(Qt::AlignRight);
    renameAction = new QWidgetAction(this);
    renameAction->setDefaultWidget(renameEdit);
    mapper->addMapping(renameEdit, 0);

    auto makeAction = [this](const char *icon, const QString &text, const QString &status,
                             const QString &tip, void (viewBaseclass::*slot)(), bool enabled) {
      auto *a = new QAction(QIcon(QString::fromLatin1(icon)), text, this);
      a->setStatusTip(status);
      a->setToolTip(tip);
      a->setEnabled(enabled);
      connect(a, &QAction::triggered, this, slot);
      return a;
    };
    const QString where = tr("Find this item in the structure view");
    whereAction = makeAction(":/action-where.png", tr("Where?"), where, where,
                             &viewBaseclass::slot_whereItem, true);
    insertAction =
        makeAction(":/action-insert.png", tr("Insert"), tr("Insert a new item before this one"),
                   tr("Inserts a new item before this one"),
                   &viewBaseclass::slot_insertBeforeSelectedItem, true);
    const QString del = tr("Delete the item(s) selected within this window");
    deleteAction = makeAction(":/action-delete.png", tr("Delete"), del, del,
                              &viewBaseclass::slot_deleteSelectedItem, true);
    const QString sel = tr("Add this item to the current selection");
    selectAction = makeAction(":/action-blank.png", tr("Select"), sel, sel,
                              &viewBaseclass::slot_addToSelection, false);
    const QString desel = tr("Remove this item from the current selection");
    deselectAction = makeAction(":/action-blank.png", tr("Deselect"), desel, desel,
                                &viewBaseclass::slot_removeFromSelection, false);
    const QString app = tr("Apply this item to relevant items in the current selection");
    applyAction = makeAction(":/action-blank.png", tr("Apply"), app, app,
                             &viewBaseclass::slot_applyToSelection, false);
    const QString appx =
        tr("Exclusively apply this item to relevant items in the current selection");
    applyExclusivelyAction = makeAction(":/action-blank.png", tr("Apply Exclusively"), appx, appx,
                                        &viewBaseclass::slot_applyExclusivelyToSelection, false);
    const QString unapp = tr("Unapply this item to relevant items in the current selection");
    unapplyAction = makeAction(":/action-blank.png", tr("Unapply"), unapp, unapp,
                               &viewBaseclass::slot_unapplyToSelection, false);
    const QString snap =
        tr("Converts the parametric formula to fixed numbers and then removes the formula");
    removeParametricsAction = makeAction(":/action-blank.png", tr("Remove parametrics"), snap, snap,
                                         &viewBaseclass::slot_snapshot, true);

    renameMenu = new QMenu(tr("Rename"), this);
    renameMenu->addAction(renameAction);
    contextMenu = new QMenu(this);
    contextMenu->addAction(insertAction);
    contextMenu->addAction(deleteAction);
    contextMenu->addMenu(renameMenu);
    connect(contextMenu, &QMenu::aboutToShow, this, &viewBaseclass::slot_menuAboutToBeShown);
    connect(renameEdit, &QLineEdit::returnPressed, contextMenu, &QMenu::close);

    setFocusProxy(nameCombo);
    if (modelBaseclass_statics *table = entityTable(model))
      connect(table, &modelBaseclass_statics::signal_modelChanged, this,
              &viewBaseclass::slot_checkCurrentIndex);
    // After the Undo has ended, with the rows it put back or took out.
    if (doc)
      connect(doc, &document::signal_undone, this, &viewBaseclass::slot_showUndone,
              Qt::QueuedConnection);
  }

  connect(listAboutToChangeMapper, &QSignalMapper::mappedObject, this,
          [this](QObject *o) { slot_listViewAboutToChange(qobject_cast<QWidget *>(o)); });
  connect(listChangedMapper, &QSignalMapper::mappedObject, this,
          [this](QObject *o) { slot_listViewChanged(qobject_cast<QWidget *>(o)); });
  grabShortcut(QKeySequence(Qt::Key_Tab), Qt::WindowShortcut);
  grabShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Tab), Qt::WindowShortcut);
  grabShortcut(QKeySequence(Qt::Key_Backtab), Qt::WindowShortcut);
  installEventFilter(this);
}

viewBaseclass::~viewBaseclass() {
  // Children die after this body; no focus change or model signal may reach
  // the members already gone. The views and the mapper let go of a model
  // that is destroyed.
  disconnect(qApp, nullptr, this, nullptr);
  if (model)
    disconnect(model, nullptr, this, nullptr);
  // A focused field loses the focus on its way out and ends its editing
  // (the name field would then act on this window after its members).
  for (QObject *child : findChildren<QObject *>())
    disconnect(child, nullptr, this, nullptr);
  delete transposeProxy;
  delete sortProxy;
}

// ------------------------------------------------------------ small helpers

int viewBaseclass::modelCount() const {
  const modelBaseclass_statics *table = entityTable(model);
  return table ? table->count() : (model ? model->rowCount() : 0);
}

abstractEntity *viewBaseclass::entityAtProxyRow(int row) const {
  if (!sortProxy || row < 0)
    return nullptr;
  const QModelIndex source = sortProxy->mapToSource(sortProxy->index(row, 0));
  modelBaseclass_statics *table = entityTable(model);
  if (!source.isValid() || !table)
    return nullptr;
  return table->rowEntity(source.row());
}

QComboBox *viewBaseclass::nameField() const {
  return nameCombo;
}

int viewBaseclass::nameRowInCombo(const QString &name, bool caseSensitive) const {
  if (!nameCombo)
    return -1;
  return nameCombo->findText(name, caseSensitive ? Qt::MatchExactly | Qt::MatchCaseSensitive
                                                 : Qt::MatchFixedString);
}

QModelIndex viewBaseclass::currentProxyIndex(int column) const {
  if (!mapper || !sortProxy || mapper->currentIndex() < 0)
    return QModelIndex();
  return sortProxy->index(mapper->currentIndex(), column);
}

QModelIndex viewBaseclass::currentSourceIndex(int column) const {
  const QModelIndex index = currentProxyIndex(column);
  return index.isValid() ? sortProxy->mapToSource(index) : QModelIndex();
}

void viewBaseclass::insertWhereAction() {
  if (!contextMenu)
    contextMenu = new QMenu(this);
  const QList<QAction *> actions = contextMenu->actions();
  contextMenu->insertAction(actions.isEmpty() ? nullptr : actions.first(), whereAction);
}

// ------------------------------------------------------------ virtual defaults

QString viewBaseclass::settingsGroup() const {
  return QString();
}

void viewBaseclass::selectionState(bool *anySelected, bool *allSelected) {
  bool any = false;
  bool all = true;
  if (doc && currentEntity)
    any = all = doc->isSelected(currentEntity);
  if (anySelected)
    *anySelected = any;
  if (allSelected)
    *allSelected = all;
}

int viewBaseclass::editedType() const {
  return 0;
}

bool viewBaseclass::objectClickedReference(QWidget *, const mouseClicked_t *,
                                           const nearestObject_t *, bool *) {
  return false;
}

bool viewBaseclass::dropOnField(QWidget *, const QMimeData *) {
  return false;
}

bool viewBaseclass::dropOnChildField(QWidget *child, const QMimeData *data) {
  if (!within(child, this))
    return false;
  return dropOnField(child, data);
}

// ------------------------------------------------------------ current item

void viewBaseclass::emitCurrentEntity(bool active) {
  if (announcedEntity && (!active || announcedEntity != currentEntity)) {
    emit signal_currentEntity(announcedEntity, false);
    announcedEntity = nullptr;
  }
  if (currentEntity && active && currentEntity != announcedEntity) {
    emit signal_currentEntity(currentEntity, true);
    announcedEntity = currentEntity;
  }
}

void viewBaseclass::refreshCurrent() {
  currentRow = -1;
  emitCurrentEntity(false);
  currentEntity = nullptr;
  if (model && sortProxy) {
    const QModelIndex source = currentSourceIndex(0);
    modelBaseclass_statics *table = entityTable(model);
    if (source.isValid() && source.row() < modelCount() && table) {
      currentRow = source.row();
      currentEntity = table->entityAt(currentRow);
      emitCurrentEntity(true);
    }
  }
  if (editors.isEmpty())
    return;
  const bool editable = !currentEntity || !nameFlags(currentEntity).contains(QLatin1Char('L'));
  for (QWidget *w : std::as_const(editors)) {
    if (auto *view = qobject_cast<QAbstractItemView *>(w);
        view && (w->inherits("QListWidget") || w->inherits("QTableWidget")))
      view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    else
      w->setEnabled(editable);
  }
}

bool viewBaseclass::setCurrentData(int column, const QVariant &value) {
  const QModelIndex index = currentProxyIndex(column);
  if (!index.isValid())
    return false;
  createdByWrite = nullptr;
  if (!sortProxy->setData(index, value, Qt::EditRole) && createdByWrite)
    withdrawCreated(createdByWrite);
  createdByWrite = nullptr;
  return true;
}

void viewBaseclass::slot_checkLast(int row) {
  entryMode = model && row == modelCount();
}

abstractEntity *viewBaseclass::slot_checkCurrentIndex() {
  if (currentEntity)
    return currentEntity;
  refreshCurrent();
  lastEntity = currentEntity;
  return currentEntity;
}

void viewBaseclass::slot_userCurrentIndex(int row) {
  slot_setCurrentIndex(row);
}

void viewBaseclass::slot_setCurrentIndex(const abstractEntity *entity) {
  if (entity)
    slot_setCurrentIndex(entity->name());
}

void viewBaseclass::slot_setCurrentIndex(const QString &name) {
  if (!nameCombo)
    return;
  slot_setCurrentIndex(nameRowInCombo(name, true));
}

void viewBaseclass::slot_setCurrentIndex(int row) {
  // While a field's value is being written, the rows may move under the
  // name list (an item made of "<new>" is announced above it), and the list
  // follows them here: the field being written is not written again (on
  // "<new>" that would make another item, and so on without end).
  if ((!sortProxy || !sortProxy->insideSetData) && !withdrawing)
    slot_submitCurrentField();
  currentRow = -1;
  if (model && nameCombo) {
    if (row >= 0) {
      mapper->setCurrentIndex(row);
    } else {
      int target = mapper->currentIndex();
      const QModelIndex source = currentSourceIndex(0);
      const QString name = pendingName;
      if (source.isValid() && !name.isEmpty() && source.row() == modelCount()) {
        setCurrentData(0, name);
        target = nameRowInCombo(name, false);
      }
      mapper->setCurrentIndex(target);
      entryMode = true;
    }
  }
  refreshCurrent();
  pendingName.clear();
  if (contextMenu)
    contextMenu->setEnabled(currentEntity != nullptr);
}

void viewBaseclass::slot_nameChanged(const QString &text) {
  pendingName = text;
}

void viewBaseclass::slot_currentNameChanged(const QString &) {}

void viewBaseclass::slot_nameEdited() {
  if (!nameMutex.tryLock())
    return;
  struct unlock_t {
    QMutex &m;
    ~unlock_t() { m.unlock(); }
  } unlock{nameMutex};

  if (!nameCombo || pendingName.isEmpty())
    return;
  const QString name = pendingName;
  const int found = nameRowInCombo(name, false);
  if (found == mapper->currentIndex())
    return;
  if (!currentEntity || found >= 0) {
    nameCombo->setCurrentIndex(found);
    return;
  }
  // A name that no item can take is refused before the question what to do
  // with it; the field shows the item's name again.
  if (const QString problem = abstractEntity::nameProblem(name); !problem.isEmpty()) {
    messagePresenter::warn(problem);
    pendingName.clear();
    const int row = mapper->currentIndex();
    nameCombo->setCurrentIndex(row);
    if (nameCombo->lineEdit() && nameCombo->currentText() != nameCombo->itemText(row))
      nameCombo->setEditText(nameCombo->itemText(row));
    keepCaretIn(nameCombo);
    return;
  }
  const messagePresenter::answer_t answer = messagePresenter::instance().show(
      messagePresenter::question, QString(),
      tr("The name '%1' does not exist. Do you wish to create a new item or to rename the "
         "current item?")
          .arg(name),
      messagePresenter::buttonsCreateRenameCancel, messagePresenter::answerCancel, this);
  if (answer == messagePresenter::answerNo) { // "Rename"
    setCurrentData(0, name);
    nameCombo->setCurrentIndex(mapper->currentIndex());
  } else if (answer == messagePresenter::answerYes) { // "Create"
    mapper->toLast();
    int target = -1;
    const QModelIndex source = currentSourceIndex(0);
    if (source.isValid() && source.row() == modelCount()) {
      setCurrentData(0, name);
      target = nameRowInCombo(name, false);
      entryMode = true;
    }
    mapper->setCurrentIndex(target);
  } else {
    pendingName.clear();
    nameCombo->setCurrentIndex(-1);
  }
  pendingName.clear();
}

void viewBaseclass::slot_modelAboutToBeReset() {
  // A bulk change has taken its rows out unannounced: the mapper's row may
  // name another item by now, or none. The window's own record of its item
  // still holds, as long as the table does.
  modelBaseclass_statics *table = entityTable(model);
  const bool held = currentEntity && table && table->rowOf(currentEntity) >= 0;
  rememberedName = held ? currentEntity->name() : QString();
  // The item this window deletes leaves its row to the one that follows.
  rememberedRow = deletedRow;
  rememberedOnNew =
      mapper && mapper->currentIndex() >= 0 && model && !currentEntity && deletedRow < 0;
  rememberedSource = frozenSource;
}

void viewBaseclass::slot_modelReset() {
  if (rememberedRow >= 0 && mapper && sortProxy) {
    mapper->setCurrentIndex(std::min(rememberedRow, sortProxy->rowCount() - 1));
    refreshCurrent();
    lastEntity = currentEntity;
  } else if (rememberedOnNew && mapper) {
    // Back on "<new>", whatever row the reset showed meanwhile: the values
    // frozen there are not that row's, and the refreeze that follows takes
    // them from their source again (or clears them when it has gone).
    lastRow = -1;
    lastEntity = nullptr;
    mapper->toLast();
    refreshCurrent();
    frozenSource = rememberedSource;
  } else {
    slot_setCurrentIndex(rememberedName);
    if (mapper && mapper->currentIndex() < 0)
      mapper->toLast();
  }
  rememberedName.clear();
  rememberedOnNew = false;
  rememberedSource = nullptr;
  rememberedRow = -1;
}

// ------------------------------------------------------------ membership lists

void viewBaseclass::slot_listViewAboutToChange(QWidget *w) {
  auto *list = qobject_cast<QListView *>(w);
  if (!list || !list->model())
    return;
  QList<int> hidden;
  const int rows = list->model()->rowCount(list->rootIndex());
  for (int r = 0; r < rows; ++r)
    if (list->isRowHidden(r))
      hidden.append(r);
  if (!hidden.isEmpty())
    hiddenListRows.insert(list, hidden);
}

void viewBaseclass::slot_listViewChanged(QWidget *w) {
  auto *list = qobject_cast<QListView *>(w);
  if (!list || !list->model())
    return;
  for (int r : hiddenListRows.value(list))
    list->setRowHidden(r, true);
}

// ------------------------------------------------------------ context menu and commands

void viewBaseclass::contextMenuEvent(QContextMenuEvent *event) {
  if (contextMenu)
    contextMenu->exec(event->globalPos());
  event->accept();
}

void viewBaseclass::slot_enableContextMenu() {
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void viewBaseclass::slot_disableContextMenu() {
  setContextMenuPolicy(Qt::NoContextMenu);
}

void viewBaseclass::slot_menuAboutToBeShown() {
  refreshCurrent();
  if (!contextMenu)
    return;
  contextMenu->setEnabled(true);
  const QString flags = nameFlags(currentEntity);
  const bool present = currentEntity && doc;
  const bool renamable = present && !flags.contains(QLatin1Char('L'));
  renameMenu->setEnabled(renamable);
  renameMenu->menuAction()->setEnabled(renamable);
  renameEdit->setEnabled(renamable);
  renameAction->setEnabled(renamable);
  whereAction->setEnabled(present);
  insertAction->setEnabled(present);
  deleteAction->setEnabled(renamable && !flags.contains(QLatin1Char('D')));
  contextMenu->removeAction(removeParametricsAction);
  if (renamable && currentEntity->hasExpression())
    contextMenu->insertAction(deleteAction, removeParametricsAction);
  bool any = false;
  bool all = true;
  if (selectionMenu && currentEntity)
    selectionState(&any, &all);
  const bool selecting = selectionMenu && currentEntity;
  selectAction->setEnabled(selecting && !all);
  deselectAction->setEnabled(selecting && any);
  const bool applying = selecting && doc && !doc->selection.isEmpty();
  applyAction->setEnabled(applying);
  applyExclusivelyAction->setEnabled(applying);
  unapplyAction->setEnabled(applying);
}

void viewBaseclass::slot_deleteSelectedItem() {
  if (!mapper)
    return;
  const int row = mapper->currentIndex();
  modelBaseclass_statics *table = entityTable(model);
  if (table && currentEntity) {
    abstractEntity *gone = currentEntity;
    emitCurrentEntity(false);
    currentEntity = nullptr;
    // The document deletes in a bulk update, which resets the table: the
    // reset, handled later, comes back to this row, not to "<new>".
    deletedRow = row;
    if (deleteEntity(doc, table, gone))
      lastEntity = nullptr;
    deletedRow = -1;
  }
  mapper->setCurrentIndex(row);
  // The row now holds the item that moved into it (or "<new>").
  refreshCurrent();
  lastEntity = currentEntity;
}

bool viewBaseclass::deleteEntity(document *doc, modelBaseclass_statics *table,
                                 abstractEntity *entity) {
  if (!table || !entity || table->rowOf(entity) < 0)
    return false;
  // The document's deletion: refused with its report while others depend on
  // the entity, otherwise one undo step with the selection following.
  if (doc) {
    ptrarray<abstractEntity> set;
    set.append(entity);
    return doc->deleteEntities(set);
  }
  // Others that depend on the entity would be left pointing at nothing.
  if (entity->link && entity->link->dependants.size() > 0) {
    QStringList names;
    for (abstractEntity *d : entity->link->dependants.toVector())
      names << d->typeAndName();
    messagePresenter::warn(tr("%1 cannot be deleted: %2 depend on it.")
                               .arg(entity->typeAndName(), names.join(QStringLiteral(", "))));
    return false;
  }
  table->removeRows(table->rowOf(entity), 1);
  return true;
}

QSortFilterProxyModel *viewBaseclass::makeNameListProxy(QAbstractItemModel *source,
                                                        const QString &letters) {
  auto *proxy = new QSortFilterProxyModel;
  if (source)
    proxy->setSourceModel(source);
  proxy->setFilterRole(roleFlags);
  proxy->setFilterRegularExpression(
      QRegularExpression(QStringLiteral("[%1]").arg(QRegularExpression::escape(letters))));
  proxy->setSortRole(roleSortKey);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy->sort(0, Qt::AscendingOrder);
  proxy->setDynamicSortFilter(true);
  return proxy;
}

void viewBaseclass::slot_insertBeforeSelectedItem() {
  modelBaseclass_statics *table = entityTable(model);
  if (table && currentEntity)
    slot_setCurrentIndex(table->insertNumbered(currentEntity));
}

void viewBaseclass::slot_snapshot() {
  if (currentEntity)
    currentEntity->removeParametrics();
}

void viewBaseclass::slot_whereItem() {
  if (currentEntity)
    emit signal_locateCurrentEntity(currentEntity);
}

void viewBaseclass::slot_takeMeThere() {
  slot_whereItem();
}

void viewBaseclass::slot_addToSelection() {
  if (doc && currentEntity)
    doc->select(currentEntity);
}

void viewBaseclass::slot_removeFromSelection() {
  if (doc && currentEntity)
    doc->deselect(currentEntity);
}

void viewBaseclass::slot_applyToSelection() {}
void viewBaseclass::slot_applyExclusivelyToSelection() {}
void viewBaseclass::slot_unapplyToSelection() {}

// ------------------------------------------------------------ closing and activation

void viewBaseclass::closeEvent(QCloseEvent *event) {
  emitCurrentEntity(false);
  currentEntity = nullptr;
  const QString group = settingsGroup();
  // A window closed unseen (the selection window goes with its model)
  // keeps the place and size last seen.
  if (!group.isEmpty() && isVisible())
    QSettings().setValue(group + QStringLiteral("/geometry"), saveGeometry());
  event->accept();
}

void viewBaseclass::changeEvent(QEvent *event) {
  if (event->type() == QEvent::ActivationChange) {
    emitCurrentEntity(isActiveWindow());
    event->accept();
    return;
  }
  QWidget::changeEvent(event);
}

// ------------------------------------------------------------ keyboard

bool viewBaseclass::event(QEvent *e) {
  int direction = 0; // 1 forward, -1 backward
  if (e->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(e);
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    if (((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !shift) ||
        k->key() == Qt::Key_Tab)
      direction = 1;
    else if (k->key() == Qt::Key_Backtab)
      direction = -1;
  } else if (e->type() == QEvent::Shortcut) {
    const QKeySequence seq = static_cast<QShortcutEvent *>(e)->key();
    if (seq == QKeySequence(Qt::Key_Tab))
      direction = 1;
    else if (seq == QKeySequence(Qt::Key_Backtab) || seq == QKeySequence(Qt::SHIFT | Qt::Key_Tab))
      direction = -1;
  }
  if (direction != 0 && focusWidget()) {
    e->accept();
    // An open name list keeps the field's keys and its focus-out (so its
    // text would never be written) until it closes.
    closeNameList();
    advanceFrom(focusWidget(), direction > 0);
    return true;
  }
  return QWidget::event(e);
}

void viewBaseclass::advanceFrom(QWidget *focus, bool forward) {
  for (QWidget *composite : compositeWidgets) {
    if (!within(focus, composite))
      continue;
    auto *table = qobject_cast<widgetTableView *>(composite);
    if (!table) {
      emit signal_advanceFocus(focus, forward);
      return;
    }
    if (table->advance(forward))
      return;
    // Past its last (or first) cell a table in the Tab chain is left for the
    // window's next field, the open cell's text written as the caret leaves
    // it; one outside the chain takes the caret round to its other end.
    if (!(table->focusPolicy() & Qt::TabFocus)) {
      table->slot_advanceFocus(focus, forward);
      return;
    }
    if (focus != table)
      table->setFocus(Qt::OtherFocusReason);
    break;
  }
  slot_advanceFocus(forward, true);
}

void viewBaseclass::makeTabStop(QWidget *field) {
  if (!field)
    return;
  // A tick box keeps to its click: the caret stays where it was.
  field->setFocusPolicy(qobject_cast<QAbstractButton *>(field) ? Qt::TabFocus : Qt::StrongFocus);
  // Clicked, a field takes the caret.
  displayWidgets.erase(std::remove(displayWidgets.begin(), displayWidgets.end(), field),
                       displayWidgets.end());
}

void viewBaseclass::setFieldOrder(std::initializer_list<QWidget *> fields) {
  QWidget *previous = nameCombo;
  for (QWidget *field : fields) {
    if (!field)
      continue;
    if (previous)
      setTabOrder(previous, field);
    previous = field;
  }
}

QComboBox *viewBaseclass::nameListOwner(const QObject *list) const {
  for (QComboBox *combo : findChildren<QComboBox *>()) {
    const QCompleter *completer = combo->completer();
    if (completer && (list ? completer->popup() == list : completer->popup()->isVisible()))
      return combo;
  }
  return nullptr;
}

void viewBaseclass::closeNameList() {
  QComboBox *combo = nameListOwner(nullptr);
  if (!combo)
    return;
  QCompleter *completer = combo->completer();
  QAbstractItemView *list = completer->popup();
  // A name chosen in the list is the field's text, as Return makes it.
  const QModelIndex chosen = list->currentIndex();
  if (chosen.isValid() && list->selectionModel() && list->selectionModel()->isSelected(chosen) &&
      combo->lineEdit()) {
    const QString text = chosen.data(completer->completionRole()).toString();
    combo->lineEdit()->setText(text);
    if (combo == nameCombo)
      pendingName = text;
  }
  list->hide();
}

QAction *viewBaseclass::addFormulaMark(QLineEdit *field) {
  QAction *mark =
      field->addAction(modelBaseclass_statics::markIcon(false), QLineEdit::TrailingPosition);
  mark->setVisible(false);
  return mark;
}

void viewBaseclass::markFormulaField(QAction *mark, QLineEdit *field, const QString &ownTip) {
  // An item taken out of its table meanwhile is no longer shown.
  const modelBaseclass_statics *table = entityTable(model);
  const auto *item =
      table && currentEntity && currentEntity->isWorldObject() && table->rowOf(currentEntity) >= 0
          ? static_cast<const object *>(currentEntity)
          : nullptr;
  const absExpression *formula = item ? item->expression() : nullptr;
  // Read as it stands: the update that changes it announces the row again.
  QString why;
  if (formula && !formula->isValid()) {
    why = formula->errorText();
    if (why.isEmpty())
      why = QStringLiteral("Evaluation error");
  }
  mark->setVisible(!why.isEmpty());
  mark->setToolTip(why);
  field->setToolTip(why.isEmpty() ? ownTip : why);
}

QStringList notValidReasons(const abstractEntity *entity) {
  QStringList lines;
  for (QString line : entity->sanityMessages())
    lines << line.remove(QRegularExpression(QStringLiteral("^ERR:")));
  if (lines.isEmpty())
    lines << QStringLiteral("Not complete yet");
  return lines;
}

namespace {
// What a person is told about an item marked not valid: its own reasons.
QString whyNotValid(const abstractEntity *entity) {
  return QStringLiteral("%1 is not valid:\n%2")
      .arg(entity->typeAndName(), notValidReasons(entity).join(QLatin1Char('\n')));
}
} // namespace

bool viewBaseclass::eventFilter(QObject *watched, QEvent *e) {
  // The name field shows the mark of an item that is not valid; resting on
  // it tells why.
  if (e->type() == QEvent::ToolTip && watched == nameCombo && currentEntity && entityTable(model) &&
      entityTable(model)->rowOf(currentEntity) >= 0 && !currentEntity->isValid()) {
    QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), whyNotValid(currentEntity),
                       nameCombo);
    return true;
  }
  // A press outside an open name list closes the list, the typed text kept,
  // and goes on to what lies under the pointer in this window: a button
  // clicked while the list is open ("Go") takes the field's text at once.
  if (e->type() == QEvent::MouseButtonPress && watched != this && nameListOwner(watched)) {
    auto *list = static_cast<QWidget *>(watched);
    auto *press = static_cast<QMouseEvent *>(e);
    const QPoint global = press->globalPosition().toPoint();
    if (!list->rect().contains(list->mapFromGlobal(global))) {
      closeNameList();
      QWidget *under = QApplication::widgetAt(global);
      // The toolkit drops the release of a press that closed a list: a
      // button is clicked at once.
      auto *button = qobject_cast<QAbstractButton *>(under);
      if (button && button->isEnabled() && within(button, this) &&
          press->button() == Qt::LeftButton) {
        button->click();
      } else if (under && under->isEnabled() && within(under, this)) {
        const QPoint local = under->mapFromGlobal(global);
        QMouseEvent replay(QEvent::MouseButtonPress, local, under->mapTo(under->window(), local),
                           global, press->button(), press->buttons(), press->modifiers(),
                           press->pointingDevice());
        QApplication::sendEvent(under, &replay);
      }
      return true;
    }
  }
  if (e->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, e);
  auto *k = static_cast<QKeyEvent *>(e);
  const int key = k->key();
  // Tab, or Return as in any field, that reaches an open name list itself
  // (no window shortcut took it): the list closes and the focus moves on.
  const bool enter =
      (key == Qt::Key_Return || key == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier);
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab || enter) && watched != this &&
      nameListOwner(watched)) {
    closeNameList();
    if (QWidget *focus = focusWidget(); focus && within(focus, this))
      advanceFrom(focus, key != Qt::Key_Backtab && !(k->modifiers() & Qt::ShiftModifier));
    return true;
  }
  if (watched == this && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                          key == Qt::Key_Backtab)) {
    if (!(k->modifiers() & Qt::ShiftModifier) || key == Qt::Key_Tab || key == Qt::Key_Backtab)
      return false;
  }
  if (mapper && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    slot_submitCurrentField();
    if (key == Qt::Key_PageUp) {
      if (shift)
        mapper->toFirst();
      else
        mapper->toPrevious();
    } else {
      if (shift)
        mapper->toLast();
      else
        mapper->toNext();
    }
    return true;
  }
  return QObject::eventFilter(watched, e);
}

void viewBaseclass::slot_advanceFocus(bool forward, bool changeItem) {
  QWidget *old = focusWidget();
  if (!old || old == this)
    return;
  setFocusProxy(nullptr);
  const int rowBefore = mapper ? mapper->currentIndex() : -1;
  refusedField = nullptr;
  focusNextPrevChild(forward);
  // The field's value was refused on the way out: the caret stays in it, on
  // the same item, for the text to be mended.
  if (refusedField && (refusedField == old || refusedField->isAncestorOf(old)) &&
      old->isEnabled() && within(old, this)) {
    refusedField = nullptr;
    old->setFocus(Qt::OtherFocusReason);
    setFocusProxy(old);
    selectFieldText(old);
    return;
  }
  // Leaving the name field may move the window to the item it names (one
  // made by "Create"): a focus lost on the way, as the fields it went to
  // follow the new item, sets out again from the name field, and is no
  // wrap past a last field.
  if (focusWidget() == this && mapper && mapper->currentIndex() != rowBefore && nameCombo &&
      nameCombo->isAncestorOf(old) && old->isEnabled()) {
    old->setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(forward);
  }
  if (focusWidget() == this && model && nameCombo) {
    if (wrapToNextItem && changeItem) {
      if (forward) {
        if (entryMode)
          mapper->toLast();
        else
          mapper->toNext();
      } else {
        mapper->toPrevious();
      }
      slot_checkCurrentIndex();
    }
    focusNextPrevChild(forward);
  }
  QWidget *now = focusWidget();
  if (now == this) {
    if (old->isEnabled() && old->focusPolicy() != Qt::NoFocus) {
      old->setFocus(Qt::OtherFocusReason);
      setFocusProxy(old);
    }
  } else if (now && now->isEnabled() && now->focusPolicy() != Qt::NoFocus) {
    setFocusProxy(now);
  }
  if (auto *line = qobject_cast<QLineEdit *>(focusWidget()))
    QTimer::singleShot(1, line, &QLineEdit::selectAll);
}

// An Undo changes cells without this window's doing: the fields read the
// model again (a field holding the keyboard would otherwise keep, and later
// write back, the text that was undone), then the window derives from its
// item again what it shows beside the cells (locked fields, marks, pages),
// as coming back to the item does.
void viewBaseclass::slot_showUndone() {
  if (!mapper || !model || !sortProxy)
    return;
  for (QDataWidgetMapper *m : findChildren<QDataWidgetMapper *>())
    m->revert();
  int row = mapper->currentIndex();
  if (row < 0 && lastRow >= 0) {
    // The Undo took the item out: the window stays on its row, now the
    // next item's or "<new>", and freezes nothing from the item gone.
    row = std::min(lastRow, sortProxy->rowCount() - 1);
    lastRow = -1;
    lastEntity = nullptr;
  }
  if (row < 0)
    return;
  slot_setCurrentIndex(row);
  // Only the active window marks its item in the 3D view.
  emitCurrentEntity(isActiveWindow());
}

void viewBaseclass::caretToNameOnNew() {
  // An Undo that took the item away leaves the window on "<new>", where
  // only a name makes an item: the caret goes to the name, as after paging,
  // so that what is typed next names an item. Left in another field, the
  // name would land there: after the value shown again, unselected, or as
  // keys that pick an entry of a list.
  QWidget *focus = focusWidget();
  if (currentEntity || !nameCombo || !focus || focus == nameCombo || nameCombo->isAncestorOf(focus))
    return;
  nameCombo->setFocus(Qt::OtherFocusReason);
  setFocusProxy(nameCombo);
  if (QLineEdit *edit = nameCombo->lineEdit())
    edit->selectAll();
}

void viewBaseclass::slot_submitCurrentField() {
  QStringComboBox::submitField(focusWidget());
}

void viewBaseclass::slot_toNext() {
  slot_submitCurrentField();
  if (mapper)
    mapper->toNext();
}

void viewBaseclass::slot_toPrevious() {
  slot_submitCurrentField();
  if (mapper)
    mapper->toPrevious();
}

void viewBaseclass::slot_restoreFocus() {
  if (QWidget *w = focusWidget())
    w->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ clicks in the 3D view and drops

void viewBaseclass::slot_objectClickedReference(const mouseClicked_t *click,
                                                const nearestObject_t *nearest, bool *handled) {
  QWidget *focus = focusWidget();
  if (!focus) {
    emit signal_badClick();
    return;
  }
  const bool plainRight = click && (click->buttons & Qt::RightButton) && click->modifiers == 0;
  const bool found = nearest && nearest->entity;
  const bool may = click && within(focus, this) && (!plainRight || offersPlainRightClicks) &&
                   (found || offersEmptyClicks);
  if (may) {
    bool advance = true;
    if (objectClickedReference(focus, click, nearest, &advance)) {
      if (!advance || click->modifiers != 0) {
        focus->setFocus(Qt::OtherFocusReason);
        return;
      }
      slot_advanceFocus(true, focus != nameCombo);
      if (handled)
        *handled = true;
      return;
    }
  }
  emit signal_badClick();
  focus->setFocus(Qt::OtherFocusReason);
}

void viewBaseclass::dragEnterEvent(QDragEnterEvent *event) {
  const QStringList formats = event->mimeData()->formats();
  for (const QString &f : formats) {
    if (f.startsWith(QLatin1String("application/x-ormo-"), Qt::CaseSensitive)) {
      event->acceptProposedAction();
      return;
    }
  }
}

void viewBaseclass::dragMoveEvent(QDragMoveEvent *event) {
  event->acceptProposedAction();
}

void viewBaseclass::dropEvent(QDropEvent *event) {
  // The widget under the drop point; the window itself over its blank area.
  QWidget *target = childAt(event->position().toPoint());
  if (!target)
    target = this;
  if (dropOnChildField(target, event->mimeData()))
    event->acceptProposedAction();
}

void viewBaseclass::slot_dragStarted(const draggableWidget *icon) {
  emit signal_worldClearSnapFilter(this);
  for (const snapFilter_t &f : std::as_const(snapFilters)) {
    if (f.field == icon) {
      emit signal_worldSetSnapFilter(this, f.types);
      return;
    }
  }
}

void viewBaseclass::slot_dragFinished(Qt::DropAction) {
  emit signal_worldClearSnapFilter(this);
}

// ------------------------------------------------------------ field builders

void viewBaseclass::applyWidgetWidth(QWidget *widget, int widthChars) {
  const int chars = widthChars <= 0 ? 9 : widthChars;
  widget->setMinimumWidth(chars * widget->fontMetrics().averageCharWidth());
}

void viewBaseclass::fixHeight(QWidget *widget) {
  const int h = widget->sizeHint().height();
  widget->setMinimumHeight(h);
  widget->setMaximumHeight(h);
}

static void settleLineEdit(QLineEdit *edit, Qt::Alignment alignment) {
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  edit->setFocusPolicy(Qt::StrongFocus);
  edit->setAlignment(alignment);
  edit->setAcceptDrops(false);
  edit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

QLineEdit *viewBaseclass::makeLineEdit(int widthChars, Qt::Alignment alignment) {
  auto *edit = new QLineEdit(this);
  settleLineEdit(edit, alignment);
  fixHeight(edit);
  applyWidgetWidth(edit, widthChars);
  return edit;
}

QLineEdit *viewBaseclass::makeCursorLineEdit(int widthChars, Qt::Alignment alignment) {
  auto *edit = new cursorLineEdit(this);
  settleLineEdit(edit, alignment);
  fixHeight(edit);
  applyWidgetWidth(edit, widthChars);
  return edit;
}

QLineEdit *viewBaseclass::makeReadOnlyLineEdit(int widthChars, Qt::Alignment alignment) {
  QLineEdit *edit = makeLineEdit(widthChars, alignment);
  edit->setFocusPolicy(Qt::NoFocus);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  edit->setReadOnly(true);
  edit->setStyleSheet(QStringLiteral("QLineEdit { border:1px solid #cccccc; }"));
  displayWidgets.push_back(edit);
  return edit;
}

QLabel *viewBaseclass::makeLabel(const QString &text, Qt::Alignment alignment) {
  auto *label = new QLabel(text, this);
  label->setFocusPolicy(Qt::NoFocus);
  label->setAlignment(alignment);
  label->setMargin(0);
  label->setTextFormat(Qt::RichText);
  fixHeight(label);
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return label;
}

QCheckBox *viewBaseclass::makeCheckBox(const QString &text) {
  auto *box = new QCheckBox(text, this);
  box->setContextMenuPolicy(Qt::NoContextMenu);
  box->setFocusPolicy(Qt::NoFocus);
  box->setAcceptDrops(false);
  return box;
}

zeroSpinBox *viewBaseclass::makeZeroSpinBox() {
  auto *spin = new zeroSpinBox(this);
  spin->setContextMenuPolicy(Qt::NoContextMenu);
  spin->setFocusPolicy(Qt::StrongFocus);
  spin->setAcceptDrops(false);
  return spin;
}

QComboBox *viewBaseclass::makeComboBox(bool editable, int widthChars, QAbstractItemModel *source,
                                       int column) {
  auto *combo = new QStringComboBox(this);
  // Over a large table, measuring every entry's text for the width would
  // cost more than the rest of the window: a width in characters instead.
  constexpr int measuredRows = 2000;
  if (source && source->rowCount() > measuredRows) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(widthChars > 0 ? widthChars : 12);
  }
  combo->installEventFilter(this);
  combo->setContextMenuPolicy(Qt::NoContextMenu);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setFocusPolicy(editable ? Qt::ClickFocus : Qt::NoFocus);
  if (source) {
    combo->setModel(source);
    combo->setModelColumn(column);
  }
  combo->setEditable(editable);
  if (QLineEdit *line = combo->lineEdit())
    line->setAcceptDrops(false);
  if (QCompleter *completer = combo->completer()) {
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The name list, while open, holds the keys and the field's focus-out:
    // Tab closes it first (event, eventFilter).
    completer->popup()->installEventFilter(this);
    // A press outside the list goes on to its target from this window's
    // filter alone (eventFilter), not a second time from the toolkit.
    completer->popup()->setAttribute(Qt::WA_NoMouseReplay);
  }
  combo->setAcceptDrops(false);
  fixHeight(combo);
  applyWidgetWidth(combo, widthChars);
  combo->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
  if (!source || source->rowCount() <= measuredRows)
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
  if (!editable)
    displayWidgets.push_back(combo);
  return combo;
}

QAbstractItemDelegate *viewBaseclass::makeStoredValueDelegate(QObject *parent) {
  auto *delegate = new storedValueDelegate(parent);
  connect(delegate, &storedValueDelegate::signal_writing, this,
          [this] { createdByWrite = nullptr; });
  connect(delegate, &storedValueDelegate::signal_refused, this, &viewBaseclass::slot_writeRefused);
  return delegate;
}

widgetTableView *viewBaseclass::makeTableView(bool keepEditorOpen) {
  auto *table = new widgetTableView(this, keepEditorOpen);
  table->setContextMenuPolicy(Qt::NoContextMenu);
  table->setFocusPolicy(Qt::ClickFocus);
  table->setTabKeyNavigation(true);
  compositeWidgets.push_back(table);
  connect(this, &viewBaseclass::signal_advanceFocus, table, &widgetTableView::slot_advanceFocus);
  return table;
}

QListView *viewBaseclass::makeListView(int widthChars, QAbstractItemModel *source, int column,
                                       const QModelIndex &root) {
  auto *list = new widgetListView(this);
  list->setContextMenuPolicy(Qt::NoContextMenu);
  list->setViewMode(QListView::ListMode);
  list->setTextElideMode(Qt::ElideMiddle);
  list->setWrapping(false);
  list->setResizeMode(QListView::Adjust);
  list->setFocusPolicy(Qt::NoFocus);
  list->setUniformItemSizes(false);
  list->setAutoScroll(true);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  if (source) {
    list->setModel(source);
    if (root.isValid())
      list->setRootIndex(root);
    list->setModelColumn(column);
  }
  list->setAcceptDrops(false);
  list->setMinimumHeight(2 * list->fontMetrics().height());
  applyWidgetWidth(list, widthChars);
  list->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
  displayWidgets.push_back(list);
  if (source) {
    disconnect(source, nullptr, listAboutToChangeMapper, nullptr);
    disconnect(source, nullptr, listChangedMapper, nullptr);
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, listAboutToChangeMapper,
            qOverload<>(&QSignalMapper::map));
    connect(source, &QAbstractItemModel::modelAboutToBeReset, listAboutToChangeMapper,
            qOverload<>(&QSignalMapper::map));
    connect(source, &QAbstractItemModel::layoutChanged, listChangedMapper,
            qOverload<>(&QSignalMapper::map));
    connect(source, &QAbstractItemModel::modelReset, listChangedMapper,
            qOverload<>(&QSignalMapper::map));
    // A list marks its hidden rows in the model's first column: items made
    // or deleted (the columns of a transposed model) move that column's
    // cells, and the marks with them.
    connect(source, &QAbstractItemModel::columnsAboutToBeInserted, listAboutToChangeMapper,
            qOverload<>(&QSignalMapper::map));
    connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, listAboutToChangeMapper,
            qOverload<>(&QSignalMapper::map));
    connect(source, &QAbstractItemModel::columnsAboutToBeMoved, listAboutToChangeMapper,
            qOverload<>(&QSignalMapper::map));
    connect(source, &QAbstractItemModel::columnsInserted, listChangedMapper,
            qOverload<>(&QSignalMapper::map));
    connect(source, &QAbstractItemModel::columnsRemoved, listChangedMapper,
            qOverload<>(&QSignalMapper::map));
    connect(source, &QAbstractItemModel::columnsMoved, listChangedMapper,
            qOverload<>(&QSignalMapper::map));
    listAboutToChangeMapper->setMapping(source, list);
    listChangedMapper->setMapping(source, list);
  }
  return list;
}

QAbstractButton *viewBaseclass::makeFreezeButton(QWidget *field, QDataWidgetMapper *fieldMapper,
                                                 bool checked, Qt::FocusPolicy freePolicy,
                                                 Qt::FocusPolicy frozenPolicy) {
  auto *button = new stickyWidget(this);
  button->setFocusPolicy(Qt::NoFocus);
  button->setChecked(checked);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(button, &QAbstractButton::toggled, this, &viewBaseclass::slot_freezeToggled);
  addFrozenField(button, field, fieldMapper, freePolicy, frozenPolicy);
  return button;
}

QAbstractButton *viewBaseclass::makeListFreezeButton(QListView *list, bool checked, int column,
                                                     int kind, Qt::FocusPolicy freePolicy,
                                                     Qt::FocusPolicy frozenPolicy) {
  auto *button = new stickyWidget(this);
  button->setFocusPolicy(Qt::NoFocus);
  button->setChecked(checked);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(button, &QAbstractButton::toggled, this, &viewBaseclass::slot_freezeToggled);
  freezeEntry_t record;
  record.field = list;
  record.button = button;
  record.freePolicy = freePolicy;
  record.frozenPolicy = frozenPolicy;
  auto *shown = list ? qobject_cast<QAbstractProxyModel *>(list->model()) : nullptr;
  record.proxy = shown ? qobject_cast<sortFilterProxy *>(shown->sourceModel()) : nullptr;
  if (record.proxy)
    record.proxy->heldTicksFrom = column;
  record.column = column;
  record.kind = kind;
  freezeList.append(record);
  return button;
}

void viewBaseclass::addFrozenField(QAbstractButton *button, QWidget *field,
                                   QDataWidgetMapper *fieldMapper, Qt::FocusPolicy freePolicy,
                                   Qt::FocusPolicy frozenPolicy) {
  freezeEntry_t record;
  record.field = field;
  record.button = button;
  record.freePolicy = freePolicy;
  record.frozenPolicy = frozenPolicy;
  record.mapper = fieldMapper;
  if (fieldMapper) {
    record.proxy = qobject_cast<sortFilterProxy *>(fieldMapper->model());
    record.column = field == nameCombo ? 0 : fieldMapper->mappedSection(field);
  }
  record.kind = 1;
  freezeList.append(record);
}

void viewBaseclass::addSnapFilter(QWidget *field, int type) {
  snapFilters.append({field, {type}});
}

void viewBaseclass::addSnapFilter(QWidget *field, int type1, int type2) {
  snapFilters.append({field, {type1, type2}});
}

void viewBaseclass::addSnapFilter(QWidget *field, int type1, int type2, int type3) {
  snapFilters.append({field, {type1, type2, type3}});
}

QPushButton *viewBaseclass::makeGotoButton() {
  auto *button = new QPushButton(this);
  button->setIcon(QIcon(QStringLiteral(":/action-goto.png")));
  button->setToolTip(tr("Find this item in the structure view"));
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QPushButton::clicked, this, &viewBaseclass::slot_takeMeThere);
  button->setWhatsThis(tr("Rotates the view so that this item is in the middle of the window"));
  return button;
}

void viewBaseclass::finishView() {
  setLayout(layout);
  const QString group = settingsGroup();
  if (!group.isEmpty()) {
    const QVariant geometry = QSettings().value(group + QStringLiteral("/geometry"));
    if (geometry.isValid())
      restoreGeometry(geometry.toByteArray());
  }
  slot_freezeToggled();
  // The window opens on "<new>" with the caret in its name: what a person
  // types first names the new item, and Tab goes on to the first free field
  // (a name typed into a number field would be lost).
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
  if (mapper) {
    mapper->toLast();
    slot_checkLast(mapper->currentIndex());
  }
  connect(qApp, &QApplication::focusChanged, this, &viewBaseclass::slot_focusChanged);
}

void viewBaseclass::slot_focusChanged(QWidget *, QWidget *now) {
  bool matched = false;
  for (const snapFilter_t &f : std::as_const(snapFilters)) {
    if (f.field == now) {
      emit signal_worldSetSnapFilter(this, f.types);
      matched = true;
      break;
    }
  }
  if (!matched) {
    if (!now)
      return;
    if (within(now, this))
      emit signal_worldClearSnapFilter(this);
  }
  if (!now || now == this || !now->isEnabled() || now->focusPolicy() == Qt::NoFocus ||
      !within(now, this))
    return;
  for (QWidget *d : displayWidgets)
    if (within(now, d))
      return;
  setFocusProxy(now);
}

// ------------------------------------------------------------ frozen fields

void viewBaseclass::slot_freezeToggled() {
  for (const freezeEntry_t &f : std::as_const(freezeList))
    if (f.field && f.button)
      f.field->setFocusPolicy(f.button->isChecked() ? f.frozenPolicy : f.freePolicy);
}

void viewBaseclass::slot_checkFreeze(int row) {
  abstractEntity *here = entityAtProxyRow(row);
  if (lastRow >= 0 && lastEntity && !here && row != lastRow) {
    const QModelIndex source = sortProxy->mapToSource(sortProxy->index(lastRow, 0));
    if (source.isValid() && source.row() < modelCount()) {
      freezeRow(lastRow);
      frozenSource = lastEntity;
    }
  } else if (here) {
    frozenSource = nullptr;
  }
  lastRow = row;
  lastEntity = here;
}

void viewBaseclass::freezeRow(int row) {
  if (row < 0)
    return;
  for (const freezeEntry_t &f : std::as_const(freezeList)) {
    if (!f.proxy)
      continue;
    QModelIndex parent;
    if (f.mapper)
      parent = f.mapper->rootIndex();
    else if (f.kind == 1)
      parent = f.proxy->index(row, 0);
    const QModelIndex cell = f.proxy->index(row, f.column, parent);
    if (f.button && f.button->isChecked()) {
      f.proxy->freezeCell(f.column, cell, f.kind);
      if (f.mapper)
        f.mapper->revert();
    } else {
      f.proxy->unfreezeCell(f.column, cell, f.kind);
    }
  }
}

void viewBaseclass::clearAllFrozen() {
  for (const freezeEntry_t &f : std::as_const(freezeList)) {
    if (!f.proxy)
      continue;
    f.proxy->unfreezeAll();
    if (f.mapper)
      f.mapper->revert();
  }
}

void viewBaseclass::slot_proxyRefreeze() {
  if (!model || !mapper)
    return;
  abstractEntity *here = entityAtProxyRow(mapper->currentIndex());
  modelBaseclass_statics *table = entityTable(model);
  if (frozenSource && !here && table && table->rowOf(frozenSource) >= 0) {
    const int r = nameRowInCombo(frozenSource->name(), true);
    if (r >= 0) {
      const QModelIndex source = sortProxy->mapToSource(sortProxy->index(r, 0));
      if (source.isValid() && source.row() < modelCount()) {
        freezeRow(r);
        return;
      }
    }
  }
  frozenSource = nullptr;
  clearAllFrozen();
}

// An item made from "<new>" is announced at its own row, so the mapper,
// standing on "<new>", moved down with it: it goes to the new item.
void viewBaseclass::slot_followCreated(int row) {
  if (!mapper || !sortProxy || !model)
    return;
  const QModelIndex source = currentSourceIndex(0);
  if (source.isValid() && source.row() < modelCount())
    return;
  const QModelIndex created = sortProxy->mapFromSource(model->index(row, 0));
  if (modelBaseclass_statics *table = entityTable(model)) {
    createdByWrite = table->rowEntity(row);
    sourceBeforeCreation = frozenSource;
  }
  if (created.isValid() && created.row() != mapper->currentIndex())
    mapper->setCurrentIndex(created.row());
}

// Text typed into a field is that field's own: a value the model refuses
// makes no item of "<new>" (the one the write made goes again), and is told
// on an existing item as on "<new>": the model's own box, or, for text in a
// value field that is not a number, the window's. The field keeps the caret
// on the same item, so that the next keys do not land in the field after it.
void viewBaseclass::slot_writeRefused(QWidget *field, const QString &text, bool told) {
  abstractEntity *made = createdByWrite;
  createdByWrite = nullptr;
  if ((made && !withdrawCreated(made)) || !field)
    return;
  bool number = false;
  text.trimmed().toDouble(&number);
  if (!told && qobject_cast<QLineEdit *>(field) && field != renameEdit &&
      !text.trimmed().isEmpty() && !number)
    messagePresenter::warn(tr("\"%1\" is not a number.").arg(text.trimmed()));
  keepCaretIn(field);
}

void viewBaseclass::keepCaretIn(QWidget *field) {
  // Tab stops at the field at once; Return, which moves on after the field
  // has been dealt with, is taken back a moment later.
  refusedField = field;
  QPointer<QWidget> keep(field);
  // A table's cell editor closes once it has written: its cell opens again.
  QPointer<QAbstractItemView> cells =
      field ? qobject_cast<QAbstractItemView *>(
                  field->parentWidget() ? field->parentWidget()->parentWidget() : nullptr)
            : nullptr;
  QPersistentModelIndex cell;
  if (cells && field->parentWidget() == cells->viewport())
    cell = cells->indexAt(field->geometry().center());
  else
    cells = nullptr;
  QTimer::singleShot(0, this, [this, keep, cells, cell] {
    if (keep && keep->isEnabled() && keep->isVisible() && isAncestorOf(keep)) {
      keep->setFocus(Qt::OtherFocusReason);
      selectFieldText(keep);
      return;
    }
    if (!cells || !cell.isValid() || !cells->isEnabled() || !cells->isVisible() ||
        !isAncestorOf(cells))
      return;
    cells->setFocus(Qt::OtherFocusReason);
    cells->setCurrentIndex(cell);
    if (!cells->indexWidget(cell))
      cells->edit(cell);
    if (QWidget *editor = cells->indexWidget(cell)) {
      editor->setFocus(Qt::OtherFocusReason);
      selectFieldText(editor);
    }
  });
}

void viewBaseclass::selectFieldText(QWidget *field) {
  if (auto *line = qobject_cast<QLineEdit *>(field))
    line->selectAll();
  else if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
    combo->lineEdit()->selectAll();
}

bool viewBaseclass::withdrawCreated(abstractEntity *made) {
  modelBaseclass_statics *table = entityTable(model);
  if (!made || !table || !mapper || table->rowOf(made) < 0)
    return false;
  // Only the item's creation itself is taken back: nothing recorded since.
  if (doc && (doc->undoList.records.empty() ||
              doc->undoList.records.front().kind != undoRecord::kindAdded ||
              doc->undoList.records.front().entity != made))
    return false;
  emitCurrentEntity(false);
  currentEntity = nullptr;
  lastRow = -1;
  lastEntity = nullptr;
  abstractEntity *source = sourceBeforeCreation;
  sourceBeforeCreation = nullptr;
  const int count = table->count();
  // The rows move under the name list again: no field is written meanwhile.
  withdrawing = true;
  if (doc)
    doc->undo();
  else
    deleteEntity(nullptr, table, made);
  mapper->toLast();
  withdrawing = false;
  refreshCurrent();
  lastEntity = currentEntity;
  if (table->count() != count - 1)
    return false;
  // "<new>" shows again what it showed before the write.
  frozenSource = source;
  slot_proxyRefreeze();
  return true;
}

void viewBaseclass::slot_getFrozenName(QString &name) {
  if (nameCombo && nameCombo->lineEdit() && isActiveWindow()) {
    const QString text = nameCombo->lineEdit()->text();
    // The "<new>" row shows its own label, which is no name.
    const bool label = mapper && text == nameCombo->itemText(mapper->currentIndex()) &&
                       !entityAtProxyRow(mapper->currentIndex());
    if (!text.isEmpty() && !label) {
      name = text;
      return;
    }
  }
  if (sortProxy)
    sortProxy->slot_getFrozenName(name);
}

#include "moc_viewbaseclass.cpp"
